// The host-like view: matrices computed here, loaded with glLoadMatrixd.
#include "tests/e2e/host_view.h"

#include <cmath>

#if defined(_WIN32)
#include <windows.h>
#endif
#include <GL/gl.h>

namespace {

// out = a * b, column-major 4 x 4.
void multiply(const double *a, const double *b, double *out) {
    // Entry (row, column) sits at index column * 4 + row in all three arrays. `out` must not
    // overlap `a` or `b`, because entries are written while both inputs are still being read.
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row) {
            double sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += a[k * 4 + row] * b[column * 4 + k];
            out[column * 4 + row] = sum;
        }
}

// Fills all 16 entries of `m`. Dividing by 360 instead of 180 gives half the vertical angle in
// radians: 40 degrees makes f = 1 / tan(20 degrees), about 2.75. Depth -zNear maps to -1 and -zFar
// to +1 after the division by w, so the two must differ.
void perspective(double fovyDegrees, double aspect, double zNear, double zFar, double *m) {
    const double f = 1.0 / std::tan(fovyDegrees * 3.14159265358979323846 / 360.0);
    for (int k = 0; k < 16; ++k)
        m[k] = 0;
    m[0] = f / aspect;
    m[5] = f;
    m[10] = (zFar + zNear) / (zNear - zFar);
    // Makes clip w equal to -z in eye space, positive in front of the camera; projectToWindow
    // relies on that sign.
    m[11] = -1;
    m[14] = 2 * zFar * zNear / (zNear - zFar);
}

// Builds an orthonormal camera basis from cross products: f forward, s to the right, u upward.
// `up` need not be perpendicular to the view direction, but if it is parallel to it, or if eye
// equals centre, a length of zero turns the matrix into NaNs.
void lookAt(const double eye[3], const double centre[3], const double up[3], double *m) {
    double f[3] = {centre[0] - eye[0], centre[1] - eye[1], centre[2] - eye[2]};
    const double fl = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
    for (double &v : f)
        v /= fl;
    double s[3] = {f[1] * up[2] - f[2] * up[1], f[2] * up[0] - f[0] * up[2],
                   f[0] * up[1] - f[1] * up[0]};
    const double sl = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
    for (double &v : s)
        v /= sl;
    const double u[3] = {s[1] * f[2] - s[2] * f[1], s[2] * f[0] - s[0] * f[2],
                         s[0] * f[1] - s[1] * f[0]};
    // Each group of four is a column, so s, u and -f end up as the rows. The minus sign is there
    // because an OpenGL camera looks along its negative z axis.
    const double rotation[16] = {s[0], u[0], -f[0], 0, s[1], u[1], -f[1], 0,
                                 s[2], u[2], -f[2], 0, 0,    0,    0,     1};
    const double translation[16] = {1, 0, 0, 0, 0,       1,       0,       0,
                                    0, 0, 1, 0, -eye[0], -eye[1], -eye[2], 1};
    multiply(rotation, translation, m);
}

}  // namespace

HostView setHostView(int x, int y, int width, int height) {
    HostView view{{x, y, width, height}, {}, {}};
    glViewport(x, y, width, height);
    // glClear ignores the viewport but obeys the scissor box, so this confines the clearing to the
    // view's own rectangle.
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, width, height);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);

    // The cast keeps the aspect ratio from being an integer division: 640 by 480 gives 1.33, not
    // 1.
    perspective(40.0, static_cast<double>(width) / height, 0.5, 20.0, view.projection);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(view.projection);

    const double eye[3] = {1.9, 1.7, 2.6};
    const double centre[3] = {0.5, 0.25, 0.4};
    const double up[3] = {0, 1, 0};
    lookAt(eye, centre, up, view.modelview);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixd(view.modelview);

    // One white light from above and in front, in the frame's coordinates; the vertex colours
    // become the material's ambient and diffuse colour.
    const GLfloat direction[4] = {0.3f, 1.0f, 0.5f, 0.0f};
    const GLfloat white[4] = {0.8f, 0.8f, 0.8f, 1.0f};
    // OpenGL transforms a light position by the model-view matrix current at this call, so the
    // camera must be loaded first. The fourth component, 0, makes it a direction.
    glLightfv(GL_LIGHT0, GL_POSITION, direction);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
    glEnable(GL_LIGHT0);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glShadeModel(GL_SMOOTH);
    return view;
}

bool projectToWindow(const HostView &view, double x, double y, double z, double *windowX,
                     double *windowY) {
    double combined[16];
    multiply(view.projection, view.modelview, combined);
    const double point[4] = {x, y, z, 1};
    double clip[4];
    for (int row = 0; row < 4; ++row) {
        clip[row] = 0;
        for (int k = 0; k < 4; ++k)
            clip[row] += combined[k * 4 + row] * point[k];
    }
    // At or behind the camera plane the division would fail or mirror the point; the outputs then
    // stay unwritten. Points outside the viewport still return true.
    if (clip[3] <= 0) return false;
    *windowX = view.viewport[0] + (clip[0] / clip[3] + 1) * 0.5 * view.viewport[2];
    *windowY = view.viewport[1] + (clip[1] / clip[3] + 1) * 0.5 * view.viewport[3];
    return true;
}

// Mirrors the rotation and translation in the renderer's saveStateAndSetUpModelFrame, and must
// change with them. Model point (0, 0, 0), for example, is looked up at (0, 0, 1).
bool projectModelPoint(const HostView &view, double x, double y, double value, double *windowX,
                       double *windowY) {
    return projectToWindow(view, x, value, 1 - y, windowX, windowY);
}
