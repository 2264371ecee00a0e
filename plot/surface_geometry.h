// What the surface renderer draws besides the surface, in the plot's model coordinates (x and y
// over the unit square, z the grid value): the base plate and the line segments of the axes and
// of the axis letters. Data only, so that a tool that frames the drawing reads the very numbers
// that the renderer sends.
#pragma once

struct ModelPoint {
    double x, y, z;
};

struct ModelSegment {
    ModelPoint from, to;
};

// The base plate's corners in drawing order: the unit square just above the model plane z = 0.
inline constexpr ModelPoint basePlateCorners[] = {
    {0.0, 1.0, 1e-8},
    {1.0, 1.0, 1e-8},
    {1.0, 0.0, 1e-8},
    {0.0, 0.0, 1e-8},
};

// Drawn as lines in this order, each from `from` to `to`: the three axes from the origin; X and Y
// flat in the plane z = 0 beyond the ends of their axes; Z upright in the plane y = 0 above its.
inline constexpr ModelSegment axisSegments[] = {
    {{0.0, 0.0, 0.0}, {1.0, 0.0, 0.0}},       // x axis
    {{0.0, 0.0, 0.0}, {0.0, 1.0, 0.0}},       // y axis
    {{0.0, 0.0, 0.0}, {0.0, 0.0, 1.0}},       // z axis
    {{1.1, 0.1, 0.0}, {1.25, -0.1, 0.0}},     // X, first stroke
    {{1.1, -0.1, 0.0}, {1.25, 0.1, 0.0}},     // X, second stroke
    {{-0.075, 1.3, 0.0}, {0.0, 1.2, 0.0}},    // Y, the short arm to the middle of the long stroke
    {{-0.075, 1.1, 0.0}, {0.075, 1.3, 0.0}},  // Y, the long stroke
    {{-0.075, 0.0, 1.3}, {0.075, 0.0, 1.3}},  // Z, top bar
    {{0.075, 0.0, 1.3}, {-0.075, 0.0, 1.1}},  // Z, diagonal
    {{-0.075, 0.0, 1.1}, {0.075, 0.0, 1.1}},  // Z, bottom bar
};
