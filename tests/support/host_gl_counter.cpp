// OpenGL entry points that a Linux test host exports in place of libGL's: the plug-in's calls to
// them (unversioned references, bound to the program's definitions first) are only counted.
// There is no rendering context; nothing is drawn.
#include <GL/gl.h>

int hostGlCalls;

extern "C" {
void glPushMatrix() {
    ++hostGlCalls;
}
void glPopMatrix() {
    ++hostGlCalls;
}
void glRotated(GLdouble, GLdouble, GLdouble, GLdouble) {
    ++hostGlCalls;
}
void glTranslated(GLdouble, GLdouble, GLdouble) {
    ++hostGlCalls;
}
void glPushAttrib(GLbitfield) {
    ++hostGlCalls;
}
void glPopAttrib() {
    ++hostGlCalls;
}
void glEnable(GLenum) {
    ++hostGlCalls;
}
void glDisable(GLenum) {
    ++hostGlCalls;
}
void glBegin(GLenum) {
    ++hostGlCalls;
}
void glEnd() {
    ++hostGlCalls;
}
void glColor3d(GLdouble, GLdouble, GLdouble) {
    ++hostGlCalls;
}
void glColor4d(GLdouble, GLdouble, GLdouble, GLdouble) {
    ++hostGlCalls;
}
void glNormal3d(GLdouble, GLdouble, GLdouble) {
    ++hostGlCalls;
}
void glVertex3d(GLdouble, GLdouble, GLdouble) {
    ++hostGlCalls;
}
void glLineWidth(GLfloat) {
    ++hostGlCalls;
}
}
