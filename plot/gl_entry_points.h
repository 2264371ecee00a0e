// The OpenGL 1.1 entry points and constants that the renderer uses, declared here rather than
// through <GL/gl.h>: on Windows that header marks every function dllimport, so calls would go
// only through opengl32's import pointers. Declared plainly, a call links to the opengl32 thunk in
// the module and to the recording implementation in the tests, with the same stdcall names.
#pragma once

#if defined(_WIN32)
#define PLOT_GL_API __stdcall
#else
#define PLOT_GL_API
#endif

using PlotGlEnum = unsigned int;
using PlotGlBitfield = unsigned int;

constexpr PlotGlEnum kGlLines = 0x0001;
constexpr PlotGlEnum kGlQuads = 0x0007;
constexpr PlotGlEnum kGlPolygon = 0x0009;
constexpr PlotGlEnum kGlCullFace = 0x0B44;
constexpr PlotGlEnum kGlLighting = 0x0B50;
constexpr PlotGlEnum kGlTexture2D = 0x0DE1;
// Every attribute group that OpenGL 1.1 defines.
constexpr PlotGlBitfield kGlAllAttribBits = 0x000FFFFF;

extern "C" {
void PLOT_GL_API glPushMatrix();
void PLOT_GL_API glPopMatrix();
void PLOT_GL_API glRotated(double angle, double x, double y, double z);
void PLOT_GL_API glTranslated(double x, double y, double z);
void PLOT_GL_API glPushAttrib(PlotGlBitfield mask);
void PLOT_GL_API glPopAttrib();
void PLOT_GL_API glEnable(PlotGlEnum capability);
void PLOT_GL_API glDisable(PlotGlEnum capability);
void PLOT_GL_API glBegin(PlotGlEnum mode);
void PLOT_GL_API glEnd();
void PLOT_GL_API glColor3d(double red, double green, double blue);
void PLOT_GL_API glColor4d(double red, double green, double blue, double alpha);
void PLOT_GL_API glNormal3d(double x, double y, double z);
void PLOT_GL_API glVertex3d(double x, double y, double z);
void PLOT_GL_API glLineWidth(float width);
}
