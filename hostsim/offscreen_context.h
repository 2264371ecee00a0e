// A GL context with no window on the screen, current on the calling thread. One file per platform
// makes it: EGL without a surface on Linux, WGL on a hidden window on Windows.
#pragma once

#include <string>

struct OffscreenContext;

// A new compatibility context (the plug-in draws with fixed-function calls), current on this
// thread; or null with `error` set to one line.
OffscreenContext *createOffscreenContext(std::string &error);

// Releases the context and whatever was made for it (the EGL display excepted).
void destroyOffscreenContext(OffscreenContext *offscreen);

// A GL function of the current context by name, or null.
void *offscreenGlFunction(const char *name);

// "vendor | renderer | version" of the current context.
std::string currentGlDescription();
