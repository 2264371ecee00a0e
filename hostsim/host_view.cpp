// The host's view of the plot, computed in double and loaded into GL as whole matrices.
#include "hostsim/host_view.h"

#include <algorithm>
#include <cmath>

#include "hostsim/host_gl.h"
#include "plot/surface_geometry.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kFieldOfViewY = 30.0;  // degrees, before the zoom that frames the drawing
constexpr double kFill = 0.9;           // share of the picture's width or height that it takes

struct Vector {
    double x, y, z;
};

Vector operator-(Vector a, Vector b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vector operator+(Vector a, Vector b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vector operator*(double s, Vector a) {
    return {s * a.x, s * a.y, s * a.z};
}
double dot(Vector a, Vector b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vector cross(Vector a, Vector b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
Vector normalised(Vector a) {
    return (1.0 / std::sqrt(dot(a, a))) * a;
}

// The plug-in puts model (x, y, z) at (x, z, 1 - y) in the frame that it is given; the frame
// scales the vertical axis by s.
// (x, y, z) to (x, z, 1 - y), exactly.
constexpr double kExactPluginFrame[16] = {1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 1, 1};

Vector worldOfModel(const double *frame, double x, double y, double z, double zScale) {
    const double f[3] = {frame[0] * x + frame[4] * y + frame[8] * z + frame[12],
                         frame[1] * x + frame[5] * y + frame[9] * z + frame[13],
                         frame[2] * x + frame[6] * y + frame[10] * z + frame[14]};
    return {f[0], zScale * f[1], f[2]};
}

void transform(const double m[16], const double in[4], double out[4]) {
    for (int r = 0; r < 4; ++r)
        out[r] = m[r] * in[0] + m[4 + r] * in[1] + m[8 + r] * in[2] + m[12 + r] * in[3];
}

}  // namespace

double fitZScale(double low, double high) {
    double bottom = low, top = high;
    for (const ModelPoint &corner : basePlateCorners)
        bottom = std::min(bottom, corner.z), top = std::max(top, corner.z);
    for (const ModelSegment &segment : axisSegments) {
        bottom = std::min({bottom, segment.from.z, segment.to.z});
        top = std::max({top, segment.from.z, segment.to.z});
    }
    return kFittedHeight / (top - bottom);
}

ViewMatrices computeView(const ViewRequest &request, const std::vector<double> &pluginFrame) {
    const double azimuth = request.azimuth * kPi / 180.0;
    const double elevation = request.elevation * kPi / 180.0;
    const double s = request.zScale;
    ViewMatrices view{};
    for (size_t i = 0; i < 16; ++i)
        view.pluginFrame[i] = pluginFrame.size() == 16 ? pluginFrame[i] : kExactPluginFrame[i];
    const double *frame = view.pluginFrame;

    std::vector<Vector> points;
    for (const ModelPoint &corner : basePlateCorners)
        points.push_back(worldOfModel(frame, corner.x, corner.y, corner.z, s));
    for (const ModelSegment &segment : axisSegments) {
        points.push_back(worldOfModel(frame, segment.from.x, segment.from.y, segment.from.z, s));
        points.push_back(worldOfModel(frame, segment.to.x, segment.to.y, segment.to.z, s));
    }
    for (size_t i = 0; i + 2 < request.surfacePoints.size(); i += 3) {
        const double *p = &request.surfacePoints[i];
        if (std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]))
            points.push_back(worldOfModel(frame, p[0], p[1], p[2], s));
    }
    Vector low = points[0], high = points[0];
    for (const Vector &p : points) {
        low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    }
    const Vector centre = 0.5 * (low + high);
    double radius = 0.0;
    for (const Vector &p : points)
        radius = std::max(radius, std::sqrt(dot(p - centre, p - centre)));

    // Towards the camera: azimuth 0 puts it on the side of row 0 (model y = 0, world z = 1),
    // positive azimuths move it towards +x.
    const Vector back = {std::sin(azimuth) * std::cos(elevation), std::sin(elevation),
                         std::cos(azimuth) * std::cos(elevation)};
    const Vector forward = -1.0 * back;
    // Straight above or below, the picture's "up" is the model's +y as the azimuth turns it.
    const Vector up0 = std::fabs(back.y) > 0.99999
                           ? Vector{-std::sin(azimuth), 0.0, -std::cos(azimuth)}
                           : Vector{0.0, 1.0, 0.0};
    const Vector right = normalised(cross(forward, up0));
    const Vector up = cross(right, forward);
    const double tanY = std::tan(kFieldOfViewY * kPi / 360.0);
    const double distance = radius / std::sin(kFieldOfViewY * kPi / 360.0);
    const Vector eye = centre + distance * back;

    const Vector rows[3] = {right, up, back};
    for (int r = 0; r < 3; ++r) {
        view.modelView[0 + r] = rows[r].x;
        view.modelView[4 + r] = rows[r].y * s;  // the frame's vertical scale
        view.modelView[8 + r] = rows[r].z;
        view.modelView[12 + r] = -dot(rows[r], eye);
    }
    view.modelView[15] = 1.0;
    for (int i = 0; i < 16; ++i)
        view.camera[i] = view.modelView[i];
    for (int r = 0; r < 3; ++r)
        view.camera[4 + r] = rows[r].y;

    const double aspect = static_cast<double>(request.width) / request.height;
    const double zNear = distance - radius * 1.05;
    const double zFar = distance + radius * 1.05;
    const double f = 1.0 / tanY;
    double *p = view.projection;
    p[0] = f / aspect;
    p[5] = f;
    p[10] = (zFar + zNear) / (zNear - zFar);
    p[11] = -1.0;
    p[14] = 2.0 * zFar * zNear / (zNear - zFar);

    // Pan and zoom in the picture's plane: the drawing's extent, centred, fills kFill of the
    // picture in its tighter direction.
    double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
    for (const Vector &point : points) {
        const Vector q = point - eye;
        const double depth = dot(q, forward);
        const double x = p[0] * dot(q, right) / depth;
        const double y = p[5] * dot(q, up) / depth;
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    const double span = std::max(maxX - minX, maxY - minY);
    const double zoom = span > 1e-12 ? 2.0 * kFill / span : 1.0;
    const double panX = 0.5 * (minX + maxX), panY = 0.5 * (minY + maxY);
    for (int column = 0; column < 4; ++column) {
        double *c = &p[static_cast<size_t>(column) * 4];
        c[0] = zoom * (c[0] - panX * c[3]);
        c[1] = zoom * (c[1] - panY * c[3]);
    }
    return view;
}

void projectModelPoint(const ViewMatrices &view, int width, int height, const double point[3],
                       double &column, double &row) {
    // Unscaled here: the model-view matrix holds the vertical scale.
    const Vector world = worldOfModel(view.pluginFrame, point[0], point[1], point[2], 1.0);
    const double in[4] = {world.x, world.y, world.z, 1.0};
    double eye[4], clip[4];
    transform(view.modelView, in, eye);
    transform(view.projection, eye, clip);
    column = (clip[0] / clip[3] + 1.0) * 0.5 * width;
    row = (1.0 - clip[1] / clip[3]) * 0.5 * height;
}

std::vector<double> measurePluginFrame() {
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glRotated(-90.0, 1.0, 0.0, 0.0);
    glTranslated(0.0, -1.0, 0.0);
    std::vector<double> frame(16);
    glGetDoublev(GL_MODELVIEW_MATRIX, frame.data());
    glPopMatrix();
    return frame;
}

void clearPicture(int width, int height) {
    glViewport(0, 0, width, height);
    glClearColor(kBackground[0], kBackground[1], kBackground[2], 1.0f);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void applyView(const ViewMatrices &view, const Viewport &viewport, bool blending) {
    glViewport(viewport.x, viewport.y, viewport.width, viewport.height);
    // Only the viewport's part of the framebuffer is cleared: a picture may hold several views.
    glEnable(GL_SCISSOR_TEST);
    glScissor(viewport.x, viewport.y, viewport.width, viewport.height);
    glClearColor(kBackground[0], kBackground[1], kBackground[2], 1.0f);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);

    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(view.projection);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixd(view.camera);

    // One white light from above, a little towards the front, fixed in the scene whatever its
    // vertical scale; it shines on the vertex colours through colour material. The plug-in's
    // normals are not unit length.
    const GLfloat direction[4] = {0.3f, 1.0f, 0.6f, 0.0f};
    const GLfloat ambient[4] = {0.35f, 0.35f, 0.35f, 1.0f};
    const GLfloat diffuse[4] = {0.7f, 0.7f, 0.7f, 1.0f};
    const GLfloat none[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    glLightfv(GL_LIGHT0, GL_POSITION, direction);
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    glLightfv(GL_LIGHT0, GL_SPECULAR, none);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, none);
    glEnable(GL_LIGHT0);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_NORMALIZE);
    glShadeModel(GL_SMOOTH);
    glLoadMatrixd(view.modelView);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    if (blending) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        glDisable(GL_BLEND);
    }
}
