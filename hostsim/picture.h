// A picture read back from the off-screen framebuffer: RGB rows, the top row first, as a PNG
// file and a person's eye take them.
#pragma once

#include <vector>

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;  // width * height * 3 bytes, the top row first
};
