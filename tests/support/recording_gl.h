// A recording OpenGL for the tests: it defines the OpenGL 1.1 entry points that the plot calls,
// in place of libGL or opengl32, and keeps every call with its arguments, so a test can compare
// the stream call for call and bit for bit.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <string>
#include <vector>

enum class GlFunction : uint8_t {
    PushMatrix,
    PopMatrix,
    Rotated,
    Translated,
    PushAttrib,
    PopAttrib,
    Enable,
    Disable,
    Begin,
    End,
    Color3d,
    Color4d,
    Normal3d,
    Vertex3d,
    LineWidth,
};

// One call. Every argument is kept as a double: enumerants, the attribute mask and the float line
// width all convert exactly.
struct GlCall {
    GlFunction function;
    int argumentCount;
    double arguments[4];
};

// The call `function` with these arguments, for writing expected streams.
GlCall glCall(GlFunction function, std::initializer_list<double> arguments = {});

// Same function and the same argument bits, so 0.0 differs from -0.0; any NaN matches any NaN.
bool operator==(const GlCall &a, const GlCall &b);
inline bool operator!=(const GlCall &a, const GlCall &b) {
    return !(a == b);
}

// "glVertex3d(0.5 [0x1p-1], ...)": decimal and hexadecimal, so that a last-bit difference shows.
std::string describeGlCall(const GlCall &call);
void PrintTo(const GlCall &call, std::ostream *out);  // GoogleTest's printer

// Forgets the calls recorded so far.
void clearRecordedGl();

// The calls since the last clear, in order.
const std::vector<GlCall> &recordedGl();
