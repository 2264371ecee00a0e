// gl2ps over the off-screen context. The frame is recorded once through GL's feedback (its
// polygons and lines as GL lit, clipped and projected them, in window coordinates), put in the
// order a painter draws them, and handed to gl2ps, which writes them in that order.
//
// The order: a depth sort alone (gl2ps's simple sort) draws the plate, one large polygon, either
// over or under all of the surface; a split of every polygon by every other's plane (gl2ps's BSP
// sort) turns a curved surface's few thousand cells into a million pieces. The plate is the one
// plane that the surface crosses, so the plot's primitives are cut where they cross the plate's
// plane and drawn in three layers: the plate, what lies behind it (seenThroughPlate), what lies
// in front of it, each back to front. The legend follows, in its own order, and its text last.
#include "tools/preview/output/vector_picture.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <gl2ps.h>

#include "hostsim/framebuffer.h"
#include "hostsim/host_gl.h"
#include "hostsim/host_view.h"
#include "tools/preview/output/vector_text.h"

namespace {

// The plug-in draws its axes 3 pixels wide (its own glLineWidth, inside its call); GL's feedback
// carries no line width.
constexpr float kAxisLineWidth = 3.0f;

// Floats of feedback per cell: GL hands a quadrilateral over as two triangles, each a token, a
// count and three vertices of position and colour.
constexpr long long kFeedbackPerPolygon = 2LL * (2 + 3 * 7);
constexpr long long kMaxFeedbackFloats = 1LL << 28;  // GL takes the size as a GLint

struct Primitive {
    std::vector<GL2PSvertex> vertices;  // 2: a line; more: a polygon
    bool overlay = false;               // drawn after the overlay mark
    float depth = 0.0f;                 // the vertices' mean window depth
};

struct Recording {
    std::vector<Primitive> primitives;
    std::vector<VectorTextLine> text;
};

GL2PSvertex vertexAt(const std::vector<GLfloat> &buffer, size_t at) {
    GL2PSvertex v{};
    for (int k = 0; k < 3; ++k)
        v.xyz[k] = buffer[at + static_cast<size_t>(k)];
    for (int k = 0; k < 4; ++k)
        v.rgba[k] = buffer[at + 3 + static_cast<size_t>(k)];
    return v;
}

// Records `frame` through GL's feedback; false when it does not fit `floats`.
bool record(const std::function<void()> &frame, long long floats, Recording &recording) {
    std::vector<GLfloat> buffer(static_cast<size_t>(floats));
    glFeedbackBuffer(static_cast<GLsizei>(floats), GL_3D_COLOR, buffer.data());
    glRenderMode(GL_FEEDBACK);
    startVectorText();
    frame();
    const GLint used = glRenderMode(GL_RENDER);
    recording.text = takeVectorText();
    if (used < 0) return false;

    constexpr size_t kVertex = 7;
    bool overlay = false;
    const auto end = static_cast<size_t>(used);
    for (size_t at = 0; at < end;) {
        const auto token = static_cast<GLint>(buffer[at++]);
        Primitive p;
        p.overlay = overlay;
        if (token == GL_POLYGON_TOKEN) {
            const auto count = static_cast<size_t>(buffer[at++]);
            for (size_t k = 0; k < count; ++k, at += kVertex)
                p.vertices.push_back(vertexAt(buffer, at));
        } else if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
            p.vertices = {vertexAt(buffer, at), vertexAt(buffer, at + kVertex)};
            at += 2 * kVertex;
        } else if (token == GL_POINT_TOKEN || token == GL_BITMAP_TOKEN ||
                   token == GL_DRAW_PIXEL_TOKEN || token == GL_COPY_PIXEL_TOKEN) {
            at += kVertex;  // neither the plug-in nor the legend draws these
            continue;
        } else if (token == GL_PASS_THROUGH_TOKEN) {
            overlay = overlay || buffer[at] == kVectorOverlayToken;
            ++at;
            continue;
        } else {
            return false;  // a token that GL does not write: the buffer is not as recorded
        }
        if (p.vertices.size() >= 2) recording.primitives.push_back(std::move(p));
    }
    return true;
}

double coordinate(const GL2PSvertex &v, int axis) {
    return static_cast<double>(v.xyz[axis]);
}

// A function a x + b y + c z + d of a vertex's window coordinates.
struct Linear {
    double a = 0, b = 0, c = 0, d = 0;
    [[nodiscard]] double at(const GL2PSvertex &v) const {
        return a * coordinate(v, 0) + b * coordinate(v, 1) + c * coordinate(v, 2) + d;
    }
};

// How much farther than a polygon's plane a vertex lies (window depth): > 0 behind it. False
// when the polygon is seen edge on.
bool depthPlaneOf(const Primitive &p, Linear &behind) {
    const GL2PSvertex &p0 = p.vertices[0];
    for (size_t i = 1; i + 1 < p.vertices.size(); ++i) {
        const GL2PSvertex &p1 = p.vertices[i], &p2 = p.vertices[i + 1];
        const double ux = coordinate(p1, 0) - coordinate(p0, 0),
                     uy = coordinate(p1, 1) - coordinate(p0, 1),
                     uz = coordinate(p1, 2) - coordinate(p0, 2);
        const double vx = coordinate(p2, 0) - coordinate(p0, 0),
                     vy = coordinate(p2, 1) - coordinate(p0, 1),
                     vz = coordinate(p2, 2) - coordinate(p0, 2);
        const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
        if (nz == 0.0) continue;
        // z - (a x + b y + c) with the plane z = a x + b y + c.
        const double a = -nx / nz, b = -ny / nz;
        behind = {-a, -b, 1.0,
                  -(coordinate(p0, 2) - a * coordinate(p0, 0) - b * coordinate(p0, 1))};
        return true;
    }
    return false;
}

double signedArea(const Primitive &p) {
    double area = 0.0;
    for (size_t k = 0; k < p.vertices.size(); ++k) {
        const GL2PSvertex &u = p.vertices[k], &w = p.vertices[(k + 1) % p.vertices.size()];
        area += coordinate(u, 0) * coordinate(w, 1) - coordinate(w, 0) * coordinate(u, 1);
    }
    return 0.5 * area;
}

// The plate: the largest translucent polygon of the plot (a piece of it, as GL hands it over).
int plateOf(const std::vector<Primitive> &primitives) {
    int plate = -1;
    double largest = 0.0;
    for (size_t i = 0; i < primitives.size(); ++i) {
        const Primitive &p = primitives[i];
        if (p.overlay || p.vertices.size() < 3 || p.vertices[0].rgba[3] >= 1.0f) continue;
        if (std::abs(signedArea(p)) > largest) {
            largest = std::abs(signedArea(p));
            plate = static_cast<int>(i);
        }
    }
    return plate;
}

GL2PSvertex between(const GL2PSvertex &u, const GL2PSvertex &w, double t) {
    GL2PSvertex v{};
    const auto f = static_cast<float>(t);
    for (int k = 0; k < 3; ++k)
        v.xyz[k] = u.xyz[k] + f * (w.xyz[k] - u.xyz[k]);
    for (int k = 0; k < 4; ++k)
        v.rgba[k] = u.rgba[k] + f * (w.rgba[k] - u.rgba[k]);
    return v;
}

// The part of `p` where `sign` * f >= 0 (a line: the segment, a polygon: the clipped polygon);
// window position, depth and colour are affine across a primitive, so the cut interpolates them
// linearly.
Primitive sideOf(const Primitive &p, const Linear &f, double sign) {
    Primitive out;
    out.overlay = p.overlay;
    const size_t n = p.vertices.size();
    const bool closed = n > 2;
    for (size_t k = 0; k < (closed ? n : 1); ++k) {
        const GL2PSvertex &u = p.vertices[k], &w = p.vertices[(k + 1) % n];
        const double du = sign * f.at(u), dw = sign * f.at(w);
        if (du >= 0.0) out.vertices.push_back(u);
        if ((du < 0.0) != (dw < 0.0)) out.vertices.push_back(between(u, w, du / (du - dw)));
        if (!closed && dw >= 0.0) out.vertices.push_back(w);
    }
    return out;
}

bool drawable(const Primitive &p) {
    if (p.vertices.size() == 2) return true;
    return p.vertices.size() >= 3 && std::abs(signedArea(p)) > 1e-6;
}

// The inside of a convex polygon's outline on the picture, one function per edge (> 0: inside).
std::vector<Linear> insideOf(const Primitive &p) {
    std::vector<Linear> edges;
    const double orientation = signedArea(p) > 0.0 ? 1.0 : -1.0;
    for (size_t k = 0; k < p.vertices.size(); ++k) {
        const GL2PSvertex &u = p.vertices[k], &w = p.vertices[(k + 1) % p.vertices.size()];
        const double ex = coordinate(w, 0) - coordinate(u, 0),
                     ey = coordinate(w, 1) - coordinate(u, 1);
        edges.push_back({-ey * orientation, ex * orientation, 0.0,
                         (ey * coordinate(u, 0) - ex * coordinate(u, 1)) * orientation});
    }
    return edges;
}

// `colour` seen through the plate: what blending the plate over it gives.
void throughPlate(GL2PSvertex &v, const GL2PSrgba plate) {
    const float alpha = plate[3];
    for (int k = 0; k < 3; ++k)
        v.rgba[k] = alpha * plate[k] + (1.0f - alpha) * v.rgba[k];
}

float meanDepth(const Primitive &p) {
    float sum = 0.0f;
    for (const GL2PSvertex &v : p.vertices)
        sum += v.xyz[2];
    return sum / static_cast<float>(p.vertices.size());
}

void sortBackToFront(std::vector<Primitive> &layer) {
    for (Primitive &p : layer)
        p.depth = meanDepth(p);
    std::stable_sort(layer.begin(), layer.end(),
                     [](const Primitive &l, const Primitive &r) { return l.depth > r.depth; });
}

// Cuts what lies behind the plate by one of its pieces: the parts within the piece go to `out` in
// the colour seen through the plate; the parts outside it are returned, for the next piece.
std::vector<Primitive> seenThroughPiece(const Primitive &piece, const GL2PSrgba colour,
                                        std::vector<Primitive> behind,
                                        std::vector<Primitive> &out) {
    const std::vector<Linear> edges = insideOf(piece);
    std::vector<Primitive> outside;
    for (Primitive &p : behind) {
        Primitive inside = std::move(p);
        for (const Linear &edge : edges) {
            Primitive part = sideOf(inside, edge, -1.0);
            if (drawable(part)) outside.push_back(std::move(part));
            inside = sideOf(inside, edge, 1.0);
            if (!drawable(inside)) break;
        }
        if (!drawable(inside)) continue;
        for (GL2PSvertex &v : inside.vertices)
            throughPlate(v, colour);
        out.push_back(std::move(inside));
    }
    return outside;
}

// What lies behind the translucent plate, drawn after the plate made opaque: each part within the
// plate's outline in the colour that blending the plate over it gives, the rest as it is. So
// every reader shows the plate as GL blends it, PostScript (which has no transparency) included.
// GL hands the plate over as pieces (triangles), each convex.
std::vector<Primitive> seenThroughPlate(std::vector<Primitive> behind,
                                        std::vector<Primitive> &plate) {
    GL2PSrgba colour;
    for (int k = 0; k < 4; ++k)
        colour[k] = plate.front().vertices[0].rgba[k];
    for (Primitive &piece : plate)
        for (GL2PSvertex &v : piece.vertices) {
            for (int k = 0; k < 3; ++k)
                v.rgba[k] = kBackground[k];
            throughPlate(v, colour);
            v.rgba[3] = 1.0f;
        }
    std::vector<Primitive> out;
    for (const Primitive &piece : plate)
        behind = seenThroughPiece(piece, colour, std::move(behind), out);
    for (Primitive &p : behind)
        out.push_back(std::move(p));
    return out;
}

// Puts a primitive into the plate (lying in its plane, with its alpha), or behind it, or in front,
// cut in two by the plate's plane when it reaches across.
void placeByPlate(Primitive p, const Linear &behindPlate, GLfloat plateAlpha,
                  std::vector<Primitive> &plate, std::vector<Primitive> &behind,
                  std::vector<Primitive> &front) {
    // Window depth is a float: a vertex this close to the plate's plane lies in it.
    constexpr double kInPlane = 1e-6;
    double nearest = 1e300, farthest = -1e300;
    for (const GL2PSvertex &v : p.vertices) {
        nearest = std::min(nearest, behindPlate.at(v));
        farthest = std::max(farthest, behindPlate.at(v));
    }
    const bool inPlane = nearest >= -kInPlane && farthest <= kInPlane;
    if (inPlane && p.vertices.size() > 2 && p.vertices[0].rgba[3] == plateAlpha) {
        plate.push_back(std::move(p));
    } else if (farthest <= kInPlane) {
        front.push_back(std::move(p));
    } else if (nearest >= -kInPlane) {
        behind.push_back(std::move(p));
    } else {
        for (const double sign : {1.0, -1.0}) {
            Primitive part = sideOf(p, behindPlate, sign);
            if (drawable(part)) (sign > 0 ? behind : front).push_back(std::move(part));
        }
    }
}

// The primitives in the order to draw them, as described at the top of this file.
std::vector<Primitive> painterOrder(std::vector<Primitive> primitives) {
    std::vector<Primitive> behind, plate, front, overlay;
    const int plateIndex = plateOf(primitives);
    Linear behindPlate;
    const bool split =
        plateIndex >= 0 && depthPlaneOf(primitives[static_cast<size_t>(plateIndex)], behindPlate);
    const GLfloat plateAlpha =
        plateIndex >= 0 ? primitives[static_cast<size_t>(plateIndex)].vertices[0].rgba[3] : 1.0f;
    for (Primitive &p : primitives) {
        if (p.overlay) {
            overlay.push_back(std::move(p));
            continue;
        }
        if (split)
            placeByPlate(std::move(p), behindPlate, plateAlpha, plate, behind, front);
        else
            front.push_back(std::move(p));
    }
    if (split) behind = seenThroughPlate(std::move(behind), plate);
    sortBackToFront(behind);
    sortBackToFront(front);
    std::vector<Primitive> ordered;
    for (std::vector<Primitive> *layer : {&plate, &behind, &front, &overlay})
        for (Primitive &p : *layer)
            ordered.push_back(std::move(p));
    return ordered;
}

GLint formatOf(VectorFormat format) {
    switch (format) {
        case VectorFormat::svg:
            return GL2PS_SVG;
        case VectorFormat::pdf:
            return GL2PS_PDF;
        case VectorFormat::eps:
            return GL2PS_EPS;
    }
    return GL2PS_SVG;
}

void addPrimitive(Primitive &p) {
    if (p.vertices.size() == 2) {
        gl2psAddPolyPrimitive(GL2PS_LINE, 2, p.vertices.data(), 0, 0.0f, 0.0f, 0, 0, kAxisLineWidth,
                              GL2PS_LINE_CAP_BUTT, GL2PS_LINE_JOIN_MITER, 0);
        return;
    }
    // A fan of triangles, as gl2ps takes GL's polygons.
    for (size_t k = 1; k + 1 < p.vertices.size(); ++k) {
        GL2PSvertex triangle[3] = {p.vertices[0], p.vertices[k], p.vertices[k + 1]};
        gl2psAddPolyPrimitive(GL2PS_TRIANGLE, 3, triangle, 0, 0.0f, 0.0f, 0, 0, 1.0f,
                              GL2PS_LINE_CAP_BUTT, GL2PS_LINE_JOIN_MITER, 0);
    }
}

}  // namespace

bool writeVectorPicture(std::FILE *stream, VectorFormat format, int width, int height,
                        const std::function<void()> &frame, long long expectedPolygons,
                        const std::string &title, std::string &error) {
    Framebuffer framebuffer;
    if (!openFramebuffer(framebuffer, width, height, 0, error)) return false;
    Recording recording;
    bool recorded = false;
    for (long long floats = 65536 + kFeedbackPerPolygon * expectedPolygons;
         !recorded && floats <= kMaxFeedbackFloats; floats *= 2) {
        recording = Recording();
        recorded = record(frame, floats, recording);
    }
    if (!recorded) {
        closeFramebuffer(framebuffer);
        error = "the drawing does not fit GL's feedback buffer";
        return false;
    }
    std::vector<Primitive> ordered = painterOrder(std::move(recording.primitives));

    const bool svg = format == VectorFormat::svg;
    const std::string fileTitle = vectorTextFor(title, svg);
    GLint viewport[4] = {0, 0, width, height};
    const GLint options = GL2PS_SILENT | GL2PS_DRAW_BACKGROUND |
                          (format == VectorFormat::pdf ? GL2PS_COMPRESS : GL2PS_NONE);
    // gl2ps takes the background from the clear colour and writes alpha when GL blends.
    glClearColor(kBackground[0], kBackground[1], kBackground[2], 1.0f);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    GLint state =
        gl2psBeginPage(fileTitle.c_str(), "surface-preview", viewport, formatOf(format),
                       GL2PS_NO_SORT, options, GL_RGBA, 0, nullptr, 0, 0, 0, 4096, stream, "");
    if (state == GL2PS_SUCCESS) {
        for (Primitive &p : ordered)
            addPrimitive(p);
        // SVG's readers find the font by its family name, PDF's and PostScript's by its
        // PostScript name.
        const char *font = svg ? "DejaVu Sans" : "DejaVuSans";
        for (const VectorTextLine &line : recording.text) {
            GL2PSvertex at{};
            at.xyz[0] = line.x;
            at.xyz[1] = line.y;
            at.rgba[3] = 1.0f;
            gl2psForceRasterPos(&at);
            GL2PSrgba ink = {line.ink.red, line.ink.green, line.ink.blue, 1.0f};
            const std::string text = vectorTextFor(line.text, svg);
            gl2psTextOptColor(text.c_str(), font, static_cast<GLshort>(std::lround(line.emSize)),
                              GL2PS_TEXT_BL, 0.0f, ink);
        }
        state = gl2psEndPage();
    }
    closeFramebuffer(framebuffer);
    if (state == GL2PS_SUCCESS || state == GL2PS_NO_FEEDBACK) return true;
    error = "gl2ps could not write the vector picture";
    return false;
}
