// Counting, protocol-checking definitions of the OpenGL 1.1 entry points that the plot calls.
#include "tests/reliability/checking_gl.h"

#if defined(_WIN32)
#include <windows.h>
#endif
#include <GL/gl.h>

namespace {
// Shared by every entry point below; totals and depths carry over from one drawing to the next
// until resetCheckingGl.
CheckingGlCounts counts;

// A call that a context refuses between glBegin and glEnd.
void outsideBeginOnly() {
    ++counts.calls;
    if (counts.insideBegin) ++counts.protocolErrors;
}

// The deepest value never falls on a pop: push, push, pop, pop ends at depth 0 but leaves deepest
// at 2, which checkingGlClean rejects.
void push(int &depth, int &deepest) {
    outsideBeginOnly();
    ++depth;
    if (depth > deepest) deepest = depth;
}

void pop(int &depth) {
    outsideBeginOnly();
    // An unmatched pop leaves the depth at 0 rather than -1, so a later push cannot cancel it out.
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

// Also true straight after a reset, when nothing has been drawn.
bool checkingGlClean() {
    return counts.protocolErrors == 0 && counts.matrixDepth == 0 && counts.attribDepth == 0 &&
           !counts.insideBegin && counts.deepestMatrix <= 1 && counts.deepestAttrib <= 1;
}

extern "C" {
void APIENTRY glPushMatrix() {
    push(counts.matrixDepth, counts.deepestMatrix);
}
void APIENTRY glPopMatrix() {
    pop(counts.matrixDepth);
}
void APIENTRY glPushAttrib(GLbitfield) {
    push(counts.attribDepth, counts.deepestAttrib);
}
void APIENTRY glPopAttrib() {
    pop(counts.attribDepth);
}
void APIENTRY glRotated(GLdouble, GLdouble, GLdouble, GLdouble) {
    outsideBeginOnly();
}
void APIENTRY glTranslated(GLdouble, GLdouble, GLdouble) {
    outsideBeginOnly();
}
void APIENTRY glEnable(GLenum) {
    outsideBeginOnly();
}
void APIENTRY glDisable(GLenum) {
    outsideBeginOnly();
}
void APIENTRY glLineWidth(GLfloat) {
    outsideBeginOnly();
}

void APIENTRY glBegin(GLenum mode) {
    // Must run before the flag is set, or each glBegin would count itself as nested.
    outsideBeginOnly();
    counts.insideBegin = true;
    if (mode == GL_POLYGON)
        ++counts.polygons;
    else
        ++counts.otherPrimitives;
}

void APIENTRY glEnd() {
    ++counts.calls;
    if (!counts.insideBegin) ++counts.protocolErrors;
    // Cleared even after an error, so one stray glEnd counts once.
    counts.insideBegin = false;
}

// Colours and normals are legal on both sides of glBegin, so they are only counted.
void APIENTRY glColor3d(GLdouble, GLdouble, GLdouble) {
    ++counts.calls;
}
void APIENTRY glColor4d(GLdouble, GLdouble, GLdouble, GLdouble) {
    ++counts.calls;
}
void APIENTRY glNormal3d(GLdouble, GLdouble, GLdouble) {
    ++counts.calls;
}

void APIENTRY glVertex3d(GLdouble, GLdouble, GLdouble) {
    ++counts.calls;
    ++counts.vertices;
    if (!counts.insideBegin) ++counts.protocolErrors;
}
}
