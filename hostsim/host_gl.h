// OpenGL for the host's own drawing set-up: the 1.1 functions from the platform's GL library; the
// framebuffer-object functions (GL 3.0) are looked up at run time on every platform.
#pragma once

#if defined(_WIN32)
#include <windows.h>
#endif
#include <GL/gl.h>
#include <GL/glext.h>

#if !defined(APIENTRY)
#define APIENTRY
#endif
