// Fuzzes surface-preview's --grid reader: any bytes as a CSV table, read in blocks as a file is,
// under a byte limit of its own so that a run stays short. A table that is read must have the
// shape and coordinates that the reader promises, and when the preview takes it, the node must
// answer each value at the plug-in's own sample point. A refusal must be one line.
#include <cmath>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "tools/preview/inputs/grid_file.h"

namespace {

// The most bytes of one input, and the most values whose sample points a run checks.
constexpr long long kMostBytes = 1 << 16;
constexpr size_t kMostCheckedValues = 1 << 12;

void checkTable(const GridTable &table) {
    require(table.rows >= 2 && table.columns >= 2, "a table of fewer than 2 x 2 values");
    require(table.rows <= kMaxSamples && table.columns <= kMaxSamples,
            "a table beyond the sample limits");
    require(
        table.values.size() == static_cast<size_t>(table.rows) * static_cast<size_t>(table.columns),
        "values that are not rows x columns");
    if (table.coordinates)
        for (const double c : {table.xFirst, table.xLast, table.yFirst, table.yLast})
            require(std::isfinite(c), "a coordinate that is not finite");
}

void checkNode(const GridTable &table) {
    PreviewOptions options;
    options.gridFile = "fuzzed.csv";
    options.subdivisionsX = options.subdivisionsY = 1;
    std::string error;
    if (!applyGridTable(table, options, error)) {
        require(!error.empty() && error.find('\n') == std::string::npos,
                "a refusal that is not one line");
        return;
    }
    if (table.values.size() > kMostCheckedValues) return;
    const SurfaceFunction node = gridFunction(table, options);
    const double xSteps = table.columns - 1, ySteps = table.rows - 1;
    for (int i = 0; i < table.rows; ++i)
        for (int j = 0; j < table.columns; ++j) {
            // The sample point as the plug-in computes it.
            const double x = options.xMin + (j / xSteps) * (options.xMax - options.xMin);
            const double y = options.yMin + (i / ySteps) * (options.yMax - options.yMin);
            const double expected =
                table.values[static_cast<size_t>(i) * static_cast<size_t>(table.columns) +
                             static_cast<size_t>(j)];
            const double answered = node(x, y);
            require(answered == expected || (std::isnan(answered) && std::isnan(expected)),
                    "the node answers another value at a sample point");
        }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string text(reinterpret_cast<const char *>(data), size);
    GridTable table;
    std::string error;
    if (parseGridTable(text, table, error, kMostBytes)) {
        require(error.empty(), "a table read with an error");
        checkTable(table);
        checkNode(table);
    } else {
        require(!error.empty() && error.find('\n') == std::string::npos &&
                    error.find('\r') == std::string::npos,
                "a refusal that is not one line");
    }
    return 0;
}
