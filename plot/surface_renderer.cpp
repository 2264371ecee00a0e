// Draws a value grid as a lit, height-coloured surface over the unit square, then, unlit, a grey
// base plate, the axes and the axis letters. Leaves the caller's current matrix and every attribute
// group as it found them; calls no host function and touches no GL state when its storage fails.
#include "plot/surface_renderer.h"

#include "plot/gl_entry_points.h"
#include "plot/surface_geometry.h"
#include "plot/value_grid.h"

namespace {

// Ranges below this are drawn as flat: every vertex then gets the middle colour.
constexpr double kFlatRange = 0.00001;

// Differences across neighbouring columns (gradientX) and rows (gradientY). Both are divided by
// the column count, the row direction included: that scaling is what the lit surface is tuned to.
void fillGradients(double *const *grid, int rows, int columns, double **gradientX,
                   double **gradientY) {
    const double divisor = columns;
    const double centralDivisor = 2.0 * divisor;  // exact: 2 * columns fits a double
    for (int i = 0; i < rows; ++i) {
        const double *row = grid[i];
        double *gradient = gradientX[i];
        gradient[0] = (row[1] - row[0]) / divisor;
        gradient[columns - 1] = (row[columns - 1] - row[columns - 2]) / divisor;
        for (int j = 1; j <= columns - 2; ++j)
            gradient[j] = (row[j + 1] - row[j - 1]) / centralDivisor;
    }
    for (int j = 0; j < columns; ++j) {
        gradientY[0][j] = (grid[1][j] - grid[0][j]) / divisor;
        gradientY[rows - 1][j] = (grid[rows - 1][j] - grid[rows - 2][j]) / divisor;
    }
    for (int i = 1; i <= rows - 2; ++i) {
        const double *above = grid[i - 1];
        const double *below = grid[i + 1];
        double *gradient = gradientY[i];
        for (int j = 0; j < columns; ++j)
            gradient[j] = (below[j] - above[j]) / centralDivisor;
    }
}

// One corner's three calls. The colour is (0, t * t, t) for the height fraction t of its node.
inline void sendCorner(double t, double normalX, double normalY, double x, double y, double z) {
    glColor3d(0.0, t * t, t);
    glNormal3d(normalX, normalY, 1.0);
    glVertex3d(x, y, z);
}

// The grid's value range, as the vertex colours use it.
struct HeightScale {
    double minimum;
    double range;  // maximum - minimum
    bool flat;     // range below kFlatRange
};

// Strict comparisons, minimum first: a NaN never replaces either bound.
HeightScale findHeightScale(double *const *grid, int rows, int columns) {
    double minimum = grid[0][0];
    double maximum = grid[0][0];
    for (int i = 0; i < rows; ++i) {
        const double *row = grid[i];
        for (int j = 0; j < columns; ++j) {
            const double value = row[j];
            if (value < minimum) minimum = value;
            if (value > maximum) maximum = value;
        }
    }
    const double range = maximum - minimum;
    return {minimum, range, range < kFlatRange};
}

double heightFraction(const HeightScale &scale, double value) {
    return scale.flat ? 0.5 : (value - scale.minimum) / scale.range;
}

// One row of grid nodes as the cells read it: the values, their differences and the model y.
struct NodeRow {
    const double *values;
    const double *gradientX;
    const double *gradientY;
    double y;
};

// The cells between two neighbouring node rows, left to right, one polygon each with corners
// (top, j), (bottom, j), (bottom, j + 1), (top, j + 1). The right edge of a cell is the left edge
// of the next one, so its fractions and x carry over; every value is still the one that its own
// formula gives.
void drawCellRow(const NodeRow &top, const NodeRow &bottom, int columns, const HeightScale &scale) {
    const double lastColumn = columns - 1;
    double leftX = 0.0;  // 0 / (columns - 1)
    double topLeftT = heightFraction(scale, top.values[0]);
    double bottomLeftT = heightFraction(scale, bottom.values[0]);
    for (int j = 0; j <= columns - 2; ++j) {
        const double rightX = (j + 1) / lastColumn;
        const double bottomRightT = heightFraction(scale, bottom.values[j + 1]);
        const double topRightT = heightFraction(scale, top.values[j + 1]);
        glBegin(kGlPolygon);
        sendCorner(topLeftT, top.gradientX[j], top.gradientY[j], leftX, top.y, top.values[j]);
        sendCorner(bottomLeftT, bottom.gradientX[j], bottom.gradientY[j], leftX, bottom.y,
                   bottom.values[j]);
        sendCorner(bottomRightT, bottom.gradientX[j + 1], bottom.gradientY[j + 1], rightX, bottom.y,
                   bottom.values[j + 1]);
        sendCorner(topRightT, top.gradientX[j + 1], top.gradientY[j + 1], rightX, top.y,
                   top.values[j + 1]);
        glEnd();
        leftX = rightX;
        topLeftT = topRightT;
        bottomLeftT = bottomRightT;
    }
}

// The lit surface: one row of cells per pair of neighbouring node rows, from row 0 on.
void drawCells(double *const *grid, int rows, int columns, double *const *gradientX,
               double *const *gradientY, const HeightScale &scale) {
    const double lastRow = rows - 1;
    for (int i = 0; i <= rows - 2; ++i) {
        const NodeRow top = {grid[i], gradientX[i], gradientY[i], i / lastRow};
        const NodeRow bottom = {grid[i + 1], gradientX[i + 1], gradientY[i + 1], (i + 1) / lastRow};
        drawCellRow(top, bottom, columns, scale);
    }
}

// Saves the caller's matrix and attributes, puts model (x, y, z) at (x, z, 1 - y) and sets the
// surface's own state: lit, both faces, no texture.
void saveStateAndSetUpModelFrame() {
    glPushMatrix();
    glRotated(-90.0, 1.0, 0.0, 0.0);
    glTranslated(0.0, -1.0, 0.0);
    glPushAttrib(kGlAllAttribBits);
    glEnable(kGlLighting);
    glDisable(kGlCullFace);
    glDisable(kGlTexture2D);
}

// The base plate, then the axes and their letters, all unlit and grey.
void drawPlateAndAxes() {
    glDisable(kGlLighting);
    glBegin(kGlQuads);
    glColor4d(0.4, 0.4, 0.4, 0.5);
    for (const ModelPoint &corner : basePlateCorners)
        glVertex3d(corner.x, corner.y, corner.z);
    glEnd();

    glLineWidth(3.0f);
    glBegin(kGlLines);
    glColor3d(0.4, 0.4, 0.4);
    for (const ModelSegment &segment : axisSegments) {
        glVertex3d(segment.from.x, segment.from.y, segment.from.z);
        glVertex3d(segment.to.x, segment.to.y, segment.to.z);
    }
    glEnd();
}

}  // namespace

void drawSurface(double *const *grid, int rows, int columns) {
    double **gradientX = allocateGrid(rows, columns);
    if (gradientX == nullptr) return;
    double **gradientY = allocateGrid(rows, columns);
    if (gradientY == nullptr) {
        freeGrid(gradientX, rows);
        return;
    }
    fillGradients(grid, rows, columns, gradientX, gradientY);
    const HeightScale scale = findHeightScale(grid, rows, columns);

    saveStateAndSetUpModelFrame();
    drawCells(grid, rows, columns, gradientX, gradientY, scale);
    drawPlateAndAxes();
    glPopMatrix();
    glPopAttrib();

    freeGrid(gradientX, rows);
    freeGrid(gradientY, rows);
}
