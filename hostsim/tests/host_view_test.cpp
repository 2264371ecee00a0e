// The host's view: the drawing framed in the picture, and the camera where its angles put it.
#include "hostsim/host_view.h"

#include <gtest/gtest.h>

#include <cmath>

#include "plot/surface_geometry.h"

namespace {

struct Pixel {
    double column, row;
};

Pixel project(const ViewMatrices &view, const ViewRequest &request, double x, double y, double z) {
    const double point[3] = {x, y, z};
    Pixel pixel;
    projectModelPoint(view, request.width, request.height, point, pixel.column, pixel.row);
    return pixel;
}

// A surface of 5 x 5 samples, z = a (x - 0.5) + b, in the plot's model.
std::vector<double> tiltedSurface(double a, double b) {
    std::vector<double> points;
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j)
            points.insert(points.end(), {j / 4.0, i / 4.0, a * (j / 4.0 - 0.5) + b});
    return points;
}

TEST(ComputeView, FramesTheWholeDrawingAndFillsThePicture) {
    const struct {
        double azimuth, elevation, zScale;
        int width, height;
        double tilt, lift;
    } cases[] = {
        {-35, 30, 1, 800, 600, 0.0, 0.0},   {-35, 30, 1, 800, 600, 4.0, -3.0},
        {120, 10, 0.2, 300, 900, 1.0, 0.5}, {0, 90, 1, 640, 480, 0.5, 0.0},
        {200, -90, 1, 100, 100, -1.0, 0.0}, {45, -20, 5, 1000, 200, 0.3, 0.1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "azimuth " << c.azimuth << ", elevation " << c.elevation);
        const ViewRequest request{c.azimuth, c.elevation, c.zScale,
                                  c.width,   c.height,    tiltedSurface(c.tilt, c.lift)};
        const ViewMatrices view = computeView(request);
        double left = 1e300, right = -1e300, top = 1e300, bottom = -1e300;
        auto include = [&](double x, double y, double z) {
            const Pixel p = project(view, request, x, y, z);
            ASSERT_TRUE(std::isfinite(p.column) && std::isfinite(p.row));
            left = std::min(left, p.column);
            right = std::max(right, p.column);
            top = std::min(top, p.row);
            bottom = std::max(bottom, p.row);
        };
        for (size_t i = 0; i < request.surfacePoints.size(); i += 3)
            include(request.surfacePoints[i], request.surfacePoints[i + 1],
                    request.surfacePoints[i + 2]);
        // The plate's corners, the ends of the axes and of the letters' strokes.
        for (const ModelPoint &corner : basePlateCorners)
            include(corner.x, corner.y, corner.z);
        for (const ModelSegment &segment : axisSegments) {
            include(segment.from.x, segment.from.y, segment.from.z);
            include(segment.to.x, segment.to.y, segment.to.z);
        }
        EXPECT_GE(left, 0.0);
        EXPECT_LE(right, c.width);
        EXPECT_GE(top, 0.0);
        EXPECT_LE(bottom, c.height);
        // Centred, and filling 90 % of the picture in one direction.
        EXPECT_NEAR(left + right, c.width, 0.02 * c.width);
        EXPECT_NEAR(top + bottom, c.height, 0.02 * c.height);
        const double fill = std::max((right - left) / c.width, (bottom - top) / c.height);
        EXPECT_NEAR(fill, 0.9, 0.01);
    }
}

// A GL of single-precision matrices moves each point of the plug-in's frame along its depth by a
// multiple of the value: the view frames the points where that frame puts them.
TEST(ComputeView, FramesThePointsWhereThePluginFramePutsThem) {
    const ViewRequest request{-35, 30, 0.1, 400, 300, tiltedSurface(4.0, 6.0)};
    std::vector<double> frame = {1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 1, 1};
    frame[10] = -0.5;  // a value of 8 moves its point 4 plate sides
    const ViewMatrices view = computeView(request, frame);
    for (size_t i = 0; i < request.surfacePoints.size(); i += 3) {
        const Pixel p = project(view, request, request.surfacePoints[i],
                                request.surfacePoints[i + 1], request.surfacePoints[i + 2]);
        EXPECT_TRUE(p.column >= 0 && p.column <= 400 && p.row >= 0 && p.row <= 300)
            << p.column << ", " << p.row;
    }
    // The lean moves a point by many pixels against the exact frame.
    const ViewMatrices exact = computeView(request);
    double row = 0, column = 0;
    const double point[3] = {1.0, 0.0, 8.0};
    projectModelPoint(view, 400, 300, point, column, row);
    double exactColumn = 0, exactRow = 0;
    projectModelPoint(exact, 400, 300, point, exactColumn, exactRow);
    EXPECT_GT(std::hypot(column - exactColumn, row - exactRow), 20.0);
}

TEST(ComputeView, AzimuthAndElevationPlaceTheCamera) {
    ViewRequest request{0, 30, 1, 400, 400, tiltedSurface(0.0, 0.0)};
    // Azimuth 0: looking along +y; x runs to the right, values upwards, +y away (up the picture).
    ViewMatrices view = computeView(request);
    Pixel origin = project(view, request, 0.5, 0.5, 0.0);
    EXPECT_GT(project(view, request, 1.0, 0.5, 0.0).column, origin.column + 50);
    EXPECT_LT(project(view, request, 0.5, 0.5, 0.5).row, origin.row - 50);
    EXPECT_LT(project(view, request, 0.5, 1.0, 0.0).row, origin.row - 20);

    // Azimuth 90: the camera on the +x side; +y runs to the right.
    request.azimuth = 90;
    view = computeView(request);
    origin = project(view, request, 0.5, 0.5, 0.0);
    EXPECT_GT(project(view, request, 0.5, 1.0, 0.0).column, origin.column + 50);
    EXPECT_NEAR(project(view, request, 1.0, 0.5, 0.0).column, origin.column, 5.0);

    // Straight above: x to the right, y up the picture, the value axis seen end on.
    request.azimuth = 0;
    request.elevation = 90;
    view = computeView(request);
    origin = project(view, request, 0.5, 0.5, 0.0);
    EXPECT_GT(project(view, request, 1.0, 0.5, 0.0).column, origin.column + 50);
    EXPECT_LT(project(view, request, 0.5, 1.0, 0.0).row, origin.row - 50);

    // The vertical scale stretches the values against the plate: seen from the side, the z axis
    // grows twice as long as the x axis.
    request.elevation = 0;
    auto heightToWidth = [&](double zScale) {
        request.zScale = zScale;
        view = computeView(request);
        const Pixel o = project(view, request, 0.0, 0.0, 0.0);
        return (o.row - project(view, request, 0.0, 0.0, 1.0).row) /
               (project(view, request, 1.0, 0.0, 0.0).column - o.column);
    };
    const double unscaled = heightToWidth(1.0);
    EXPECT_NEAR(heightToWidth(2.0), 2.0 * unscaled, 0.05 * unscaled);
}

// The fitted scale stands what is drawn, the surface with the plate, axes and letters (0 to
// 1.3), 1.3 plate sides high.
TEST(FitZScale, WhatIsDrawnStandsAsHighAsTheAxesAndLetters) {
    const struct {
        double low, high, span;  // the span of what is drawn
    } cases[] = {
        {0.0, 0.0, 1.3},    // no surface: the axes and letters, unscaled
        {0.2, 1.1, 1.3},    // a surface within them, unscaled too
        {-0.5, 0.5, 1.8},   // below the plate, and under the letters' top
        {-9.0, 9.0, 18.0},  // x^2 - y^2 over -3..3
        {1e4, 2e4, 2e4},    // far above the plate: the plate still in
        {-3e38, -1e38, 3e38 + 1.3},
    };
    for (const auto &c : cases)
        EXPECT_NEAR(fitZScale(c.low, c.high), 1.3 / c.span, 1e-12 / c.span)
            << c.low << " to " << c.high;
}

}  // namespace
