// Fuzzes the grid refinement and the spline resampler under it: grids and lines of any doubles,
// longer than 64 and subdivided more than 64 times, with the output's size bounded so that a run
// stays short, and a heap that fails at a fuzzed
// allocation. Every run checks the results against the properties that hold for any input and
// ends with no block of the heap left allocated.
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "heap/heap.h"
#include "plot/grid_refinement.h"
#include "plot/natural_spline.h"
#include "plot/value_grid.h"
#include "tests/support/double_bits.h"
#include "tests/support/test_heap.h"

namespace {

using Line = std::vector<double>;

// The most values that one resampled line or one refined grid may have: a run's work. A line of
// up to 512 knots may still be subdivided 32 times.
constexpr int64_t kMostOutputValues = 1 << 12;

// Halves the counts (of at least 2) and subdivisions (of at least 1) of two directions until
// (rows - 1) * rowSubdivisions + 1 by (columns - 1) * columnSubdivisions + 1 values are at most
// kMostOutputValues: in the longer direction, the subdivisions or the count, whichever is greater.
void boundOutput(int &rows, int &columns, int &rowSubdivisions, int &columnSubdivisions) {
    for (;;) {
        const int64_t outputRows = (rows - 1) * int64_t{rowSubdivisions} + 1;
        const int64_t outputColumns = (columns - 1) * int64_t{columnSubdivisions} + 1;
        if (outputRows * outputColumns <= kMostOutputValues) return;
        const bool alongRows = outputColumns >= outputRows;
        int &count = alongRows ? columns : rows;
        int &subdivisions = alongRows ? columnSubdivisions : rowSubdivisions;
        if (subdivisions >= count || count == 2)
            subdivisions = subdivisions / 2 < 1 ? 1 : subdivisions / 2;
        else
            count = count / 2 < 2 ? 2 : count / 2;
    }
}

bool allModerate(const Line &values) {
    for (double v : values)
        if (!isModerate(v)) return false;
    return true;
}

// Checks one resampled line of knots `y` refined `s` times: its length, the last sample copied,
// the knots reproduced and every sample finite when no intermediate can overflow, and every sample
// but the last non-finite when a knot is.
void checkResampled(const double *samples, const Line &y, int s) {
    const int64_t n = static_cast<int64_t>(y.size());
    const int64_t length = (n - 1) * s + 1;
    require(allocatedBytes(samples) == static_cast<size_t>(length) * sizeof(double),
            "resampled line has (n - 1) * s + 1 values");
    require(sameBits(samples[length - 1], y[static_cast<size_t>(n - 1)]),
            "last sample is the last knot, copied");

    bool anyNonFinite = false;
    for (double v : y)
        anyNonFinite = anyNonFinite || !std::isfinite(v);
    if (allModerate(y)) {
        for (int64_t i = 0; i < n; ++i)
            require(samples[i * s] == y[static_cast<size_t>(i)], "knot reproduced");
        for (int64_t j = 0; j < length; ++j)
            require(std::isfinite(samples[j]), "moderate knots give finite samples");
    } else if (anyNonFinite) {
        for (int64_t j = 0; j + 1 < length; ++j)
            require(!std::isfinite(samples[j]), "a non-finite knot reaches every sample");
    }
}

void fuzzResample(FuzzedDataProvider &input) {
    const int n = input.ConsumeIntegralInRange(2, 512);
    int s = input.ConsumeIntegralInRange(1, 512);
    if ((n - 1) * int64_t{s} + 1 > kMostOutputValues)
        s = static_cast<int>((kMostOutputValues - 1) / (n - 1));
    const int failAt = input.ConsumeIntegralInRange(0, 7);
    Line y(static_cast<size_t>(n));
    for (double &v : y)
        v = fuzzedDouble(input);

    resetTestHeap();
    failTestHeapAt(failAt);
    SplineFactors *factors = createSplineFactors(n);
    double *samples = factors != nullptr ? resampleSpline(y.data(), factors, s) : nullptr;
    const bool failed = failAt > 0 && testHeapAllocations() >= failAt;
    failTestHeapAt(0);

    require(failed || samples != nullptr, "no allocation failed, yet the resampling did");
    if (failed) require(samples == nullptr, "a failed allocation gave a result");
    if (samples != nullptr) {
        require(factors->pointCount == n, "the record serves lines of its knot count");
        checkResampled(samples, y, s);
        heapRelease(samples);
    }
    if (factors != nullptr) freeSplineFactors(factors);
    require(testHeapLiveBlocks() == 0, "the spline left blocks allocated");
}

void fuzzRefine(FuzzedDataProvider &input) {
    int rows = input.ConsumeIntegralInRange(2, 160);
    int columns = input.ConsumeIntegralInRange(2, 160);
    int rowSubdivisions = input.ConsumeIntegralInRange(1, 160);
    int columnSubdivisions = input.ConsumeIntegralInRange(1, 160);
    boundOutput(rows, columns, rowSubdivisions, columnSubdivisions);
    const int failAt = input.ConsumeIntegralInRange(0, 1100);
    std::vector<Line> values(static_cast<size_t>(rows), Line(static_cast<size_t>(columns)));
    std::vector<double *> grid(static_cast<size_t>(rows));
    for (int i = 0; i < rows; ++i) {
        for (double &v : values[static_cast<size_t>(i)])
            v = fuzzedDouble(input);
        grid[static_cast<size_t>(i)] = values[static_cast<size_t>(i)].data();
    }
    const std::vector<Line> original = values;

    resetTestHeap();
    failTestHeapAt(failAt);
    double **refined = refineGrid(grid.data(), rows, columns, rowSubdivisions, columnSubdivisions);
    const bool failed = failAt > 0 && testHeapAllocations() >= failAt;
    failTestHeapAt(0);

    for (int i = 0; i < rows; ++i)
        for (int k = 0; k < columns; ++k)
            require(sameBits(values[static_cast<size_t>(i)][static_cast<size_t>(k)],
                             original[static_cast<size_t>(i)][static_cast<size_t>(k)]),
                    "the input grid is left unchanged");
    require(failed || refined != nullptr, "no allocation failed, yet the refinement did");
    if (failed) {
        require(refined == nullptr, "a failed allocation gave a grid");
        require(testHeapLiveBlocks() == 0, "a failed refinement left blocks allocated");
        return;
    }

    const int ro = (rows - 1) * rowSubdivisions + 1;
    const int co = (columns - 1) * columnSubdivisions + 1;
    require(refinedCount(rows, rowSubdivisions) == ro, "refinedCount of the rows");
    require(refinedCount(columns, columnSubdivisions) == co, "refinedCount of the columns");
    require(allocatedBytes(refined) == static_cast<size_t>(ro) * sizeof(double *),
            "the grid has Ro rows");
    for (int j = 0; j < ro; ++j)
        require(allocatedBytes(refined[j]) == static_cast<size_t>(co) * sizeof(double),
                "every row has Co values");
    require(sameBits(refined[ro - 1][co - 1],
                     values[static_cast<size_t>(rows - 1)][static_cast<size_t>(columns - 1)]),
            "the bottom-right value is copied");

    bool moderate = true;
    bool nonFiniteInside = false;
    for (int i = 0; i < rows; ++i) {
        moderate = moderate && allModerate(values[static_cast<size_t>(i)]);
        for (int k = 0; k + 1 < columns; ++k)
            nonFiniteInside =
                nonFiniteInside ||
                (i + 1 < rows &&
                 !std::isfinite(values[static_cast<size_t>(i)][static_cast<size_t>(k)]));
    }
    if (moderate) {
        for (int i = 0; i < rows; ++i)
            for (int k = 0; k < columns; ++k)
                require(refined[i * rowSubdivisions][k * columnSubdivisions] ==
                            values[static_cast<size_t>(i)][static_cast<size_t>(k)],
                        "every input sample reappears at its place");
        for (int j = 0; j < ro; ++j)
            for (int l = 0; l < co; ++l)
                require(std::isfinite(refined[j][l]), "moderate input gives finite output");
    }
    if (nonFiniteInside) {
        for (int j = 0; j + 1 < ro; ++j)
            for (int l = 0; l + 1 < co; ++l)
                require(!std::isfinite(refined[j][l]),
                        "a non-finite sample off the last row and column reaches every value "
                        "off the last output row and column");
    }

    // The last output row is the row pass's resampling of the last input row, and the last output
    // column the column pass's resampling of the last input column, bit for bit.
    SplineFactors *alongRows = createSplineFactors(columns);
    SplineFactors *alongColumns = createSplineFactors(rows);
    require(alongRows != nullptr && alongColumns != nullptr, "spline records for the check");
    Line lastColumn(static_cast<size_t>(rows));
    for (int i = 0; i < rows; ++i)
        lastColumn[static_cast<size_t>(i)] =
            values[static_cast<size_t>(i)][static_cast<size_t>(columns - 1)];
    double *lastRow =
        resampleSpline(values[static_cast<size_t>(rows - 1)].data(), alongRows, columnSubdivisions);
    double *lastCol = resampleSpline(lastColumn.data(), alongColumns, rowSubdivisions);
    require(lastRow != nullptr && lastCol != nullptr, "resampling for the check");
    for (int l = 0; l < co; ++l)
        require(sameBits(refined[ro - 1][l], lastRow[l]),
                "last row is the last input row's spline");
    for (int j = 0; j < ro; ++j)
        require(sameBits(refined[j][co - 1], lastCol[j]),
                "last column is the last input column's spline");
    heapRelease(lastRow);
    heapRelease(lastCol);
    freeSplineFactors(alongRows);
    freeSplineFactors(alongColumns);

    freeGrid(refined, ro);
    require(testHeapLiveBlocks() == 0, "the refinement left blocks allocated");
}

void fuzzRefinedCount(FuzzedDataProvider &input) {
    const int count = input.ConsumeIntegralInRange(1, INT_MAX);
    const int subdivisions = input.ConsumeIntegralInRange(1, INT_MAX);
    const int64_t exact = (static_cast<int64_t>(count) - 1) * subdivisions + 1;
    const int expected = exact > INT_MAX ? -1 : static_cast<int>(exact);
    require(refinedCount(count, subdivisions) == expected, "refinedCount is (n - 1) * s + 1 or -1");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzedDataProvider input(data, size);
    switch (input.ConsumeIntegralInRange(0, 7)) {
        case 0:
            fuzzRefinedCount(input);
            break;
        case 1:
            fuzzResample(input);
            break;
        default:
            fuzzRefine(input);
            break;
    }
    return 0;
}
