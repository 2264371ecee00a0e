// An off-screen OpenGL context for the end-to-end programs and the benchmarks: a compatibility
// context (so the fixed-function calls of the plug-in work) made current on the calling thread,
// with a framebuffer object of RGBA8 colour and 24-bit depth bound for drawing and reading.
// Linux: Mesa's surfaceless EGL platform. Windows: WGL on a hidden window.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Opens the context and its framebuffer; on failure returns false with the reason in `error`.
bool openOffscreenGl(int width, int height, std::string *error);

// Releases the framebuffer and the context.
void closeOffscreenGl();

// "vendor | renderer | version" of the current context.
std::string offscreenGlDescription();

// The framebuffer's RGBA pixels, bottom row first (glReadPixels).
std::vector<uint8_t> readOffscreenPixels();

// The address of an OpenGL function that is not part of OpenGL 1.1, or null.
void *offscreenGlFunction(const char *name);

// Makes the framebuffer object the drawing and reading target of the current context; called by
// the platform files once their context is current. False when the framebuffer is incomplete.
bool bindOffscreenFramebuffer(int width, int height, std::string *error);
void releaseOffscreenFramebuffer();
