// PNG files of the picture: 8-bit RGB, no interlace. One file per build writes them: libpng
// where the build has it, the stored encoder below where it does not.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "hostsim/picture.h"

// Writes `picture` to `file` (open for binary writing). Returns false with `error` set to a short
// reason when it cannot.
bool writePng(std::FILE *file, const Picture &picture, std::string &error);

// The whole PNG file of `picture`, its image data in stored (uncompressed) deflate blocks: a
// valid file that any PNG reader takes, only larger than a compressed one.
std::vector<unsigned char> encodeStoredPng(const Picture &picture);
