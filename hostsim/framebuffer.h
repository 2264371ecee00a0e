// Off-screen drawing into framebuffer objects of the current GL context: one to draw in, with
// colour and depth and optionally several samples per pixel, resolved into a plain one that is
// read back as a picture.
#pragma once

#include <functional>
#include <string>

#include "hostsim/picture.h"

struct Framebuffer {
    int width = 0;
    int height = 0;
    unsigned drawn = 0, drawnColour = 0, drawnDepth = 0;  // GL names
    unsigned resolved = 0, resolvedColour = 0;
};

// Makes a framebuffer of width x height with up to `samples` samples per pixel (0: one) and binds
// it for drawing. Returns false with `error` set to one line when the context cannot give one.
bool openFramebuffer(Framebuffer &framebuffer, int width, int height, int samples,
                     std::string &error);

// Reads what was drawn into `picture`. Returns false with `error` set when GL reported an error
// since the last check.
bool readFramebuffer(const Framebuffer &framebuffer, Picture &picture, std::string &error);

// Deletes the framebuffer and binds the context's own again.
void closeFramebuffer(Framebuffer &framebuffer);

// Opens a framebuffer of width x height with eight samples per pixel (or as many as the context
// has), calls `draw`, reads the result into `picture` and closes the framebuffer.
bool renderPicture(int width, int height, const std::function<void()> &draw, Picture &picture,
                   std::string &error);
