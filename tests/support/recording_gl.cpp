// Recording definitions of the OpenGL 1.1 entry points that the plot calls. They are declared
// through the plot's own GL header, so they carry exactly the names and the calling convention
// that the renderer's calls link to (stdcall names such as _glBegin@4 on Windows).
#include "tests/support/recording_gl.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ostream>

#include "plot/gl_entry_points.h"

namespace {
// Each GL entry point defined here turns its call into a GlCall and appends it to one process-wide
// list, so nothing is drawn and the list keeps the order of the calls. A test empties the list,
// runs the drawing code and compares the list with a stream that it builds through glCall, the
// builder that the recorder uses too. Calls match by the bits of their arguments, and a mismatch
// is printed as text through PrintTo. The list has no lock, so recording and reading must not
// overlap between threads.
std::vector<GlCall> calls;

void record(GlFunction function, std::initializer_list<double> arguments) {
    calls.push_back(glCall(function, arguments));
}

const char *functionName(GlFunction function) {
    switch (function) {
        case GlFunction::PushMatrix:
            return "glPushMatrix";
        case GlFunction::PopMatrix:
            return "glPopMatrix";
        case GlFunction::Rotated:
            return "glRotated";
        case GlFunction::Translated:
            return "glTranslated";
        case GlFunction::PushAttrib:
            return "glPushAttrib";
        case GlFunction::PopAttrib:
            return "glPopAttrib";
        case GlFunction::Enable:
            return "glEnable";
        case GlFunction::Disable:
            return "glDisable";
        case GlFunction::Begin:
            return "glBegin";
        case GlFunction::End:
            return "glEnd";
        case GlFunction::Color3d:
            return "glColor3d";
        case GlFunction::Color4d:
            return "glColor4d";
        case GlFunction::Normal3d:
            return "glNormal3d";
        case GlFunction::Vertex3d:
            return "glVertex3d";
        case GlFunction::LineWidth:
            return "glLineWidth";
    }
    // Reached only by a value that is none of the enumerators. With no default label in the
    // switch, a compiler that checks switches can point out a new enumerator that has no name yet.
    return "gl?";
}
}  // namespace

GlCall glCall(GlFunction function, std::initializer_list<double> arguments) {
    GlCall call{function, 0, {0.0, 0.0, 0.0, 0.0}};
    for (double argument : arguments) {
        // The array holds four arguments; a fifth is dropped here rather than written past its
        // end.
        if (call.argumentCount == 4) break;
        call.arguments[call.argumentCount++] = argument;
    }
    return call;
}

bool operator==(const GlCall &a, const GlCall &b) {
    if (a.function != b.function || a.argumentCount != b.argumentCount) return false;
    // Only the slots in use are compared; what the others hold does not matter.
    for (int k = 0; k < a.argumentCount; ++k) {
        const double x = a.arguments[k];
        const double y = b.arguments[k];
        if (std::isnan(x) && std::isnan(y))
            continue;  // NaN matches NaN: payloads are not part of the stream
        // The operator == on doubles would take 0.0 and -0.0 for equal, so the bytes are compared
        // instead.
        if (std::memcmp(&x, &y, sizeof x) != 0) return false;
    }
    return true;
}

std::string describeGlCall(const GlCall &call) {
    std::string text = functionName(call.function);
    text += '(';
    for (int k = 0; k < call.argumentCount; ++k) {
        char buffer[64];
        // 17 significant digits tell any two doubles apart. The longest text is 53 characters (a
        // separator of 2, two numbers of up to 24 each and 3 for the brackets and their space),
        // which fits the buffer.
        std::snprintf(buffer, sizeof buffer, "%s%.17g [%a]", k == 0 ? "" : ", ", call.arguments[k],
                      call.arguments[k]);
        text += buffer;
    }
    text += ')';
    return text;
}

void PrintTo(const GlCall &call, std::ostream *out) {
    *out << describeGlCall(call);
}

void clearRecordedGl() {
    calls.clear();
}

// The reference is to the live list: later GL calls show up in it and a clear empties it, so a
// test that needs two streams must copy the first.
const std::vector<GlCall> &recordedGl() {
    return calls;
}

extern "C" {
void PLOT_GL_API glPushMatrix() {
    record(GlFunction::PushMatrix, {});
}
void PLOT_GL_API glPopMatrix() {
    record(GlFunction::PopMatrix, {});
}
void PLOT_GL_API glRotated(double angle, double x, double y, double z) {
    record(GlFunction::Rotated, {angle, x, y, z});
}
void PLOT_GL_API glTranslated(double x, double y, double z) {
    record(GlFunction::Translated, {x, y, z});
}
void PLOT_GL_API glPushAttrib(PlotGlBitfield mask) {
    record(GlFunction::PushAttrib, {static_cast<double>(mask)});
}
void PLOT_GL_API glPopAttrib() {
    record(GlFunction::PopAttrib, {});
}
void PLOT_GL_API glEnable(PlotGlEnum capability) {
    record(GlFunction::Enable, {static_cast<double>(capability)});
}
void PLOT_GL_API glDisable(PlotGlEnum capability) {
    record(GlFunction::Disable, {static_cast<double>(capability)});
}
void PLOT_GL_API glBegin(PlotGlEnum mode) {
    record(GlFunction::Begin, {static_cast<double>(mode)});
}
void PLOT_GL_API glEnd() {
    record(GlFunction::End, {});
}
void PLOT_GL_API glColor3d(double red, double green, double blue) {
    record(GlFunction::Color3d, {red, green, blue});
}
void PLOT_GL_API glColor4d(double red, double green, double blue, double alpha) {
    record(GlFunction::Color4d, {red, green, blue, alpha});
}
void PLOT_GL_API glNormal3d(double x, double y, double z) {
    record(GlFunction::Normal3d, {x, y, z});
}
void PLOT_GL_API glVertex3d(double x, double y, double z) {
    record(GlFunction::Vertex3d, {x, y, z});
}
// The float is widened without rounding, so a width of 0.1f is recorded as the double nearest to
// nothing but itself, which differs from 0.1. Expected streams must start from the same float.
void PLOT_GL_API glLineWidth(float width) {
    record(GlFunction::LineWidth, {static_cast<double>(width)});
}
}
