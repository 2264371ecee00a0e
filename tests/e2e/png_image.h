// Writes an RGBA picture as an RGB PNG file, uncompressed (stored deflate blocks), so that the
// end-to-end programs can leave what they rendered for a person to look at without any image
// library.
#pragma once

#include <cstdint>
#include <vector>

// `pixels` holds `height` rows of `width` RGBA pixels, bottom row first as glReadPixels gives them.
// Returns false when the file cannot be written.
bool writePng(const char *path, int width, int height, const std::vector<uint8_t> &pixels);
