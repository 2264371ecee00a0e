// The plot entry: reads the nine parameters of the host's call, samples the node on a grid,
// refines the grid when asked, draws it and releases every grid before it returns. Returns 0.0 on
// every path and reports nothing; keeps no state between calls. All of it runs in the plug-in's
// own floating-point environment, and the host gets its own back, as it was, on return.
#include "plot/plot_entry.h"

#include <cstdint>

#include "hostlink/host_table.h"
#include "plot/float_environment.h"
#include "plot/grid_refinement.h"
#include "plot/surface_renderer.h"
#include "plot/value_grid.h"

namespace {

// Truncates a count parameter toward zero into `count`, raised to `lowerBound` when below it.
// Returns false, and the call then draws nothing, when the value is NaN or its truncation lies
// above the 32-bit range; a value whose truncation lies below the range gets the lower bound.
bool convertCount(double value, int lowerBound, int *count) {
    if (!(value < 2147483648.0)) return false;  // NaN fails this too
    if (value <= -2147483649.0) {
        *count = lowerBound;
        return true;
    }
    const int truncated = static_cast<int>(value);  // in range: the cast truncates toward zero
    *count = truncated < lowerBound ? lowerBound : truncated;
    return true;
}

// The node handle in parameter 1: the value truncated toward zero to 64 bits, of which the
// pointer-wide low part is the handle. NaN and values beyond the 64-bit range give handle 0.
linkedlist *convertHandle(double value) {
    // [-2^63, 2^63) holds exactly the doubles whose truncation fits a signed 64-bit integer.
    if (!(value >= -9223372036854775808.0 && value < 9223372036854775808.0)) return nullptr;
    const auto truncated = static_cast<uint64_t>(static_cast<int64_t>(value));
    return reinterpret_cast<linkedlist *>(static_cast<uintptr_t>(truncated));
}

// The whole plot, in the plug-in's environment.
void plotCall(void *callContext) {
    // An inert library, whose binding failed where the loader could not refuse it, does nothing.
    if (!hostFunctionsBound()) return;

    const ParvalFunction parval = boundParval();
    const double nodeParameter = parval(1, callContext);
    const double x0 = parval(2, callContext);
    const double x1 = parval(3, callContext);
    const double columnParameter = parval(4, callContext);
    const double columnSubdivisionParameter = parval(5, callContext);
    const double y0 = parval(6, callContext);
    const double y1 = parval(7, callContext);
    const double rowParameter = parval(8, callContext);
    const double rowSubdivisionParameter = parval(9, callContext);

    linkedlist *node = convertHandle(nodeParameter);
    int columns = 0;
    int columnSubdivisions = 0;
    int rows = 0;
    int rowSubdivisions = 0;
    if (!convertCount(columnParameter, 2, &columns) ||
        !convertCount(columnSubdivisionParameter, 1, &columnSubdivisions) ||
        !convertCount(rowParameter, 2, &rows) ||
        !convertCount(rowSubdivisionParameter, 1, &rowSubdivisions))
        return;

    double **samples = allocateGrid(rows, columns);
    if (samples == nullptr) return;

    // Rows run along y and columns along x, x fastest. Each coordinate is the first end value plus
    // the index's fraction of the whole range, in that order of operations, so the last sample
    // lies at x0 + 1 * (x1 - x0), which need not be x1 to the last bit.
    const double rowSteps = rows - 1;
    const double columnSteps = columns - 1;
    for (int i = 0; i < rows; ++i) {
        const double y = y0 + (i / rowSteps) * (y1 - y0);
        double *row = samples[i];
        for (int j = 0; j < columns; ++j) {
            const double x = x0 + (j / columnSteps) * (x1 - x0);
            row[j] =
                forwardToImportedNodefunction(node, x, y, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0);
        }
    }

    if (rowSubdivisions > 1 || columnSubdivisions > 1) {
        // A refinement that fails draws nothing: the coarse samples are not drawn in its place.
        double **refined = refineGrid(samples, rows, columns, rowSubdivisions, columnSubdivisions);
        if (refined != nullptr) {
            const int refinedRows = refinedCount(rows, rowSubdivisions);
            const int refinedColumns = refinedCount(columns, columnSubdivisions);
            drawSurface(refined, refinedRows, refinedColumns);
            freeGrid(refined, refinedRows);
        }
    } else {
        drawSurface(samples, rows, columns);
    }
    freeGrid(samples, rows);
}

}  // namespace

double drawSplineFunction(int, int, int, int, int, int, void *callContext) {
    // The host's environment may trap on an infinity or a NaN, round otherwise or flush small
    // values to zero: the plot's arithmetic, and the GL calls that carry its results, are fixed to
    // the last bit only in the default one. The host's comes back with its own flags, none of the
    // plot's.
    FloatEnvironment hostEnvironment;
    enterPluginEnvironment(&hostEnvironment);
    plotCall(callContext);
    restoreFloatEnvironment(&hostEnvironment);
    return 0.0;
}
