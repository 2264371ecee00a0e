// Counting, protocol-checking definitions of the OpenGL 1.1 entry points that the plot calls,
// declared through the plot's own GL header so that they carry the names and the calling
// convention that the renderer's calls link to (and, on Windows, that an import table expects).
#include "tests/support/checking_gl.h"

#include "plot/gl_entry_points.h"

namespace {
CheckingGlCounts counts;

// A call that a context refuses between glBegin and glEnd.
void outsideBeginOnly() {
    ++counts.calls;
    if (counts.insideBegin) ++counts.protocolErrors;
}

void push(int &depth, int &deepest) {
    outsideBeginOnly();
    ++depth;
    if (depth > deepest) deepest = depth;
}

void pop(int &depth) {
    outsideBeginOnly();
    if (depth == 0) {
        ++counts.protocolErrors;
        return;
    }
    --depth;
}
}  // namespace

void resetCheckingGl() {
    counts = CheckingGlCounts{};
}

const CheckingGlCounts &checkingGlCounts() {
    return counts;
}

bool checkingGlClean() {
    return counts.protocolErrors == 0 && counts.matrixDepth == 0 && counts.attribDepth == 0 &&
           !counts.insideBegin && counts.deepestMatrix <= 1 && counts.deepestAttrib <= 1;
}

extern "C" {
void PLOT_GL_API glPushMatrix() {
    push(counts.matrixDepth, counts.deepestMatrix);
}
void PLOT_GL_API glPopMatrix() {
    pop(counts.matrixDepth);
}
void PLOT_GL_API glPushAttrib(PlotGlBitfield) {
    push(counts.attribDepth, counts.deepestAttrib);
}
void PLOT_GL_API glPopAttrib() {
    pop(counts.attribDepth);
}
void PLOT_GL_API glRotated(double, double, double, double) {
    outsideBeginOnly();
}
void PLOT_GL_API glTranslated(double, double, double) {
    outsideBeginOnly();
}
void PLOT_GL_API glEnable(PlotGlEnum) {
    outsideBeginOnly();
}
void PLOT_GL_API glDisable(PlotGlEnum) {
    outsideBeginOnly();
}
void PLOT_GL_API glLineWidth(float) {
    outsideBeginOnly();
}

void PLOT_GL_API glBegin(PlotGlEnum mode) {
    outsideBeginOnly();
    counts.insideBegin = true;
    if (mode == kGlPolygon)
        ++counts.polygons;
    else
        ++counts.otherPrimitives;
}

void PLOT_GL_API glEnd() {
    ++counts.calls;
    if (!counts.insideBegin) ++counts.protocolErrors;
    counts.insideBegin = false;
}

void PLOT_GL_API glColor3d(double, double, double) {
    ++counts.calls;
}
void PLOT_GL_API glColor4d(double, double, double, double) {
    ++counts.calls;
}
void PLOT_GL_API glNormal3d(double, double, double) {
    ++counts.calls;
}

void PLOT_GL_API glVertex3d(double, double, double) {
    ++counts.calls;
    ++counts.vertices;
    if (!counts.insideBegin) ++counts.protocolErrors;
}
}
