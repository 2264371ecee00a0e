// The picture: drawn into a multisampled framebuffer object of the current GL context and read
// back as RGB rows, the top row first.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;  // width * height * 3 bytes, the top row first
};

// Binds a framebuffer of width x height, calls `draw`, and reads the result into `picture`.
// Returns false with `error` set when the context cannot give such a framebuffer.
bool renderPicture(int width, int height, const std::function<void()> &draw, Picture &picture,
                   std::string &error);
