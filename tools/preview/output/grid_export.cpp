// The drawn grid as text, numbers by std::to_chars (the shortest round trip).
#include "tools/preview/output/grid_export.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

// Turns a drawn surface into a CSV table and puts it into a pending output file. The whole table
// is built in memory first, so a surface without a usable grid shows up as an empty string before
// anything is written. The finished text then goes out in one write, after which the pending file
// is either committed or discarded.
void appendNumber(std::string &out, double value) {
    if (std::isnan(value)) {
        out += "nan";
        return;
    }
    // The shortest form of a double takes at most 24 characters, as in -2.2250738585072014e-308,
    // so the conversion cannot run out of room. No terminator is written, hence the append up to
    // end.ptr.
    char digits[32];
    const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, end.ptr);
}

// The k-th of `count` equal steps from `first` to `last`, the ends exactly.
double coordinate(double first, double last, int k, int count) {
    // Returned as given, since the formula's rounding could miss it. With -3 to 3 and 97 points, k
    // = 1 gives -3 + 6 / 96 = -2.9375.
    if (k == count - 1) return last;
    return first + (last - first) * static_cast<double>(k) / static_cast<double>(count - 1);
}

}  // namespace

std::string gridExportText(const DrawnSurface &s, const PreviewOptions &o) {
    // The size check keeps the row-by-row index i * columns + j below inside values.
    if (s.rows < 2 || s.columns < 2 ||
        s.values.size() != static_cast<size_t>(s.rows) * static_cast<size_t>(s.columns))
        return {};
    std::string out = "y\\x";
    for (int j = 0; j < s.columns; ++j) {
        out += ',';
        appendNumber(out, coordinate(o.xMin, o.xMax, j, s.columns));
    }
    out += '\n';
    for (int i = 0; i < s.rows; ++i) {
        appendNumber(out, coordinate(o.yMin, o.yMax, i, s.rows));
        for (int j = 0; j < s.columns; ++j) {
            out += ',';
            appendNumber(out, s.values[static_cast<size_t>(i) * static_cast<size_t>(s.columns) +
                                       static_cast<size_t>(j)]);
        }
        out += '\n';
    }
    return out;
}

bool writeGridExport(PendingFile &file, const DrawnSurface &surface, const PreviewOptions &options,
                     std::string &error) {
    const std::string text = gridExportText(surface, options);
    if (text.empty()) {
        error = "--export-grid \"" + file.path +
                "\": the plug-in draws no grid in this run (its refinement is refused)";
        discardPendingFile(file);
        return false;
    }
    // The stream may still hold buffered text after this, so a full disk can first show in the
    // commit, whose result is returned.
    if (std::fwrite(text.data(), 1, text.size(), file.file) != text.size()) {
        error = "cannot write \"" + file.path + "\"";
        discardPendingFile(file);
        return false;
    }
    return commitPendingFile(file, error);
}
