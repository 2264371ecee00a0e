// Draws a value grid as a lit, height-coloured surface over the unit square, then, unlit, a grey
// base plate, the axes and the axis letters. Leaves the caller's current matrix and every attribute
// group as it found them; calls no host function and touches no GL state when its storage fails.
#include "plot/surface_renderer.h"

#include "plot/gl_entry_points.h"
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

    // Strict comparisons, minimum first: a NaN never replaces either bound.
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
    const bool flat = range < kFlatRange;
    auto heightFraction = [&](double value) { return flat ? 0.5 : (value - minimum) / range; };

    glPushMatrix();
    glRotated(-90.0, 1.0, 0.0, 0.0);
    glTranslated(0.0, -1.0, 0.0);
    glPushAttrib(kGlAllAttribBits);
    glEnable(kGlLighting);
    glDisable(kGlCullFace);
    glDisable(kGlTexture2D);

    // One polygon per cell, corners (i, j), (i + 1, j), (i + 1, j + 1), (i, j + 1). The right edge
    // of a cell is the left edge of the next one, so its fractions and x carry over; every value
    // is still the one that its own formula gives.
    const double lastRow = rows - 1;
    const double lastColumn = columns - 1;
    for (int i = 0; i <= rows - 2; ++i) {
        const double *top = grid[i];
        const double *bottom = grid[i + 1];
        const double *topGradientX = gradientX[i];
        const double *topGradientY = gradientY[i];
        const double *bottomGradientX = gradientX[i + 1];
        const double *bottomGradientY = gradientY[i + 1];
        const double topY = i / lastRow;
        const double bottomY = (i + 1) / lastRow;

        double leftX = 0.0;  // 0 / (columns - 1)
        double topLeftT = heightFraction(top[0]);
        double bottomLeftT = heightFraction(bottom[0]);
        for (int j = 0; j <= columns - 2; ++j) {
            const double rightX = (j + 1) / lastColumn;
            const double bottomRightT = heightFraction(bottom[j + 1]);
            const double topRightT = heightFraction(top[j + 1]);
            glBegin(kGlPolygon);
            sendCorner(topLeftT, topGradientX[j], topGradientY[j], leftX, topY, top[j]);
            sendCorner(bottomLeftT, bottomGradientX[j], bottomGradientY[j], leftX, bottomY,
                       bottom[j]);
            sendCorner(bottomRightT, bottomGradientX[j + 1], bottomGradientY[j + 1], rightX,
                       bottomY, bottom[j + 1]);
            sendCorner(topRightT, topGradientX[j + 1], topGradientY[j + 1], rightX, topY,
                       top[j + 1]);
            glEnd();
            leftX = rightX;
            topLeftT = topRightT;
            bottomLeftT = bottomRightT;
        }
    }

    // The base plate, just above the model plane z = 0, and the axes with their letters, unlit.
    glDisable(kGlLighting);
    glBegin(kGlQuads);
    glColor4d(0.4, 0.4, 0.4, 0.5);
    glVertex3d(0.0, 1.0, 1e-8);
    glVertex3d(1.0, 1.0, 1e-8);
    glVertex3d(1.0, 0.0, 1e-8);
    glVertex3d(0.0, 0.0, 1e-8);
    glEnd();

    glLineWidth(3.0f);
    glBegin(kGlLines);
    glColor3d(0.4, 0.4, 0.4);
    // The axes from the origin.
    glVertex3d(0.0, 0.0, 0.0);
    glVertex3d(1.0, 0.0, 0.0);
    glVertex3d(0.0, 0.0, 0.0);
    glVertex3d(0.0, 1.0, 0.0);
    glVertex3d(0.0, 0.0, 0.0);
    glVertex3d(0.0, 0.0, 1.0);
    // X, flat beyond the end of the x axis.
    glVertex3d(1.1, 0.1, 0.0);
    glVertex3d(1.25, -0.1, 0.0);
    glVertex3d(1.1, -0.1, 0.0);
    glVertex3d(1.25, 0.1, 0.0);
    // Y, flat beyond the end of the y axis: the short arm, then the long stroke.
    glVertex3d(-0.075, 1.3, 0.0);
    glVertex3d(0.0, 1.2, 0.0);
    glVertex3d(-0.075, 1.1, 0.0);
    glVertex3d(0.075, 1.3, 0.0);
    // Z, upright above the end of the z axis: top bar, diagonal, bottom bar.
    glVertex3d(-0.075, 0.0, 1.3);
    glVertex3d(0.075, 0.0, 1.3);
    glVertex3d(0.075, 0.0, 1.3);
    glVertex3d(-0.075, 0.0, 1.1);
    glVertex3d(-0.075, 0.0, 1.1);
    glVertex3d(0.075, 0.0, 1.1);
    glEnd();

    glPopMatrix();
    glPopAttrib();
    freeGrid(gradientX, rows);
    freeGrid(gradientY, rows);
}
