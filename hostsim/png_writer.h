// PNG files of the picture: 8-bit RGB, no interlace, compressed by libpng on every build.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "hostsim/picture.h"

// Writes `picture` to `file` (open for binary writing). Returns false with `error` set to a short
// reason when it cannot.
bool writePng(std::FILE *file, const Picture &picture, std::string &error);
