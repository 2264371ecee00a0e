// PNG files of the picture: 8-bit RGB, no interlace, compressed by libpng on every build.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "hostsim/picture.h"

// A text chunk of the file: a keyword (1 to 79 Latin-1 characters) and its text.
struct PngText {
    std::string keyword;
    std::string text;
};

// Writes `picture` to `file` (open for binary writing), with `texts` as text chunks (tEXt for
// ASCII, iTXt for other text, taken as UTF-8) before the image data. Returns false with `error`
// set to a short reason when it cannot.
bool writePng(std::FILE *file, const Picture &picture, std::string &error,
              const std::vector<PngText> &texts = {});
