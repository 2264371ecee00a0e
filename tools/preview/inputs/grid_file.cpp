// Reading a CSV table of values, and the node that answers them.
#include "tools/preview/inputs/grid_file.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>

namespace {

std::string trimmed(const std::string &text) {
    const std::string::size_type first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

bool toNumber(const std::string &cell, double &value) {
    if (cell.empty()) return false;
    char *end = nullptr;
    value = std::strtod(cell.c_str(), &end);
    return *end == '\0';
}

std::vector<std::string> cellsOf(const std::string &line) {
    std::vector<std::string> cells;
    std::string::size_type start = 0;
    for (;;) {
        const std::string::size_type comma = line.find(',', start);
        cells.push_back(trimmed(line.substr(start, comma - start)));
        if (comma == std::string::npos) return cells;
        start = comma + 1;
    }
}

std::string cells(size_t count) {
    return std::to_string(count) + (count == 1 ? " cell" : " cells");
}

std::string at(int row, int column) {
    return "row " + std::to_string(row) + ", column " + std::to_string(column);
}

// Whether coordinates go in equal steps from the first to the last and are not all the same.
bool equallySpaced(const std::vector<double> &c) {
    const double step = (c.back() - c.front()) / static_cast<double>(c.size() - 1);
    if (!(std::fabs(step) > 0.0)) return false;
    for (size_t k = 0; k < c.size(); ++k) {
        const double expected = c.front() + step * static_cast<double>(k);
        if (std::fabs(c[k] - expected) > 1e-6 * std::fabs(step)) return false;
    }
    return true;
}

std::string limitError(const std::string &axis, int samples, int subdivisions) {
    const std::string what = axis == "x" ? "columns" : "rows";
    if (samples > kMaxSamples)
        return std::to_string(samples) + " " + what + " of values; the limit is " +
               std::to_string(kMaxSamples) + " samples along " + axis;
    const long long refined = static_cast<long long>(samples - 1) * subdivisions + 1;
    if (refined <= kMaxRefinedPoints) return std::string();
    return std::to_string(samples) + " " + what + " of values with --subdivisions-" + axis + " " +
           std::to_string(subdivisions) + " give " + std::to_string(refined) +
           " refined points along " + axis + "; the limit is " + std::to_string(kMaxRefinedPoints) +
           ": use --subdivisions-" + axis + " " +
           std::to_string((kMaxRefinedPoints - 1) / (samples - 1));
}

}  // namespace

bool parseGridTable(const std::string &text, GridTable &table, std::string &error) {
    std::vector<std::vector<std::string>> lines;
    std::vector<int> lineNumbers;
    // A spreadsheet's UTF-8 byte order mark would make the first cell look like a label.
    const std::string bom = "\xEF\xBB\xBF";
    std::istringstream in(text.compare(0, bom.size(), bom) == 0 ? text.substr(bom.size()) : text);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (trimmed(line).empty()) continue;
        lines.push_back(cellsOf(line));
        lineNumbers.push_back(number);
    }
    if (lines.empty()) {
        error = "the file holds no values; at least 2 x 2 are needed";
        return false;
    }
    for (size_t r = 1; r < lines.size(); ++r)
        if (lines[r].size() != lines[0].size()) {
            error = "row " + std::to_string(lineNumbers[r]) + " has " + cells(lines[r].size()) +
                    ", row " + std::to_string(lineNumbers[0]) + " has " +
                    std::to_string(lines[0].size());
            return false;
        }
    double corner = 0.0;
    table.coordinates = !toNumber(lines[0][0], corner);
    const size_t skip = table.coordinates ? 1 : 0;
    std::vector<double> xs, ys;
    table.values.clear();
    for (size_t r = 0; r < lines.size(); ++r)
        for (size_t c = 0; c < lines[r].size(); ++c) {
            if (r < skip && c < skip) continue;
            double value = 0.0;
            if (!toNumber(lines[r][c], value)) {
                error = at(lineNumbers[r], static_cast<int>(c) + 1) + ": \"" + lines[r][c] +
                        "\" is not a number" +
                        (r < skip   ? " (the first row holds the x coordinates)"
                         : c < skip ? " (the first column holds the y coordinates)"
                                    : "");
                return false;
            }
            if (r < skip)
                xs.push_back(value);
            else if (c < skip)
                ys.push_back(value);
            else
                table.values.push_back(value);
        }
    table.rows = static_cast<int>(lines.size() - skip);
    table.columns = static_cast<int>(lines[0].size() - skip);
    if (table.rows < 2 || table.columns < 2) {
        error = std::to_string(table.columns) + " x " + std::to_string(table.rows) +
                " values (columns x rows); at least 2 x 2 are needed";
        return false;
    }
    if (table.coordinates) {
        for (const auto &axis : {std::make_pair("x", &xs), std::make_pair("y", &ys)})
            if (!equallySpaced(*axis.second)) {
                error = std::string("the ") + axis.first +
                        " coordinates are not equally spaced from the first to the last (the "
                        "plug-in samples at equal steps)";
                return false;
            }
        table.xFirst = xs.front();
        table.xLast = xs.back();
        table.yFirst = ys.front();
        table.yLast = ys.back();
    }
    return true;
}

bool readGridFile(const std::string &path, GridTable &table, std::string &error) {
    const std::string shown = "--grid \"" + path + "\": ";
    errno = 0;
    std::FILE *file = std::fopen(path.c_str(), "rb");
    std::string text;
    if (file != nullptr) {
        char block[65536];
        size_t got = 0;
        while ((got = std::fread(block, 1, sizeof block, file)) > 0)
            text.append(block, got);
        if (std::ferror(file) == 0) errno = 0;
        std::fclose(file);
    }
    if (file == nullptr || errno != 0) {
        error = shown + "cannot read it: " + (errno != 0 ? std::strerror(errno) : "cannot open");
        return false;
    }
    if (!parseGridTable(text, table, error)) {
        error = shown + error;
        return false;
    }
    return true;
}

bool applyGridTable(const GridTable &table, PreviewOptions &options, std::string &error) {
    const std::string shown = "--grid \"" + options.gridFile + "\": ";
    for (const std::string &problem : {limitError("x", table.columns, options.subdivisionsX),
                                       limitError("y", table.rows, options.subdivisionsY)})
        if (!problem.empty()) {
            error = shown + problem;
            return false;
        }
    if (table.coordinates && options.rangesGiven) {
        error = shown + "the file gives its coordinates; leave out the x and y ranges";
        return false;
    }
    if (table.coordinates) {
        options.xMin = table.xFirst;
        options.xMax = table.xLast;
        options.yMin = table.yFirst;
        options.yMax = table.yLast;
    }
    if (options.xMin == options.xMax || options.yMin == options.yMax) {
        error = shown +
                "the x and y ranges must not be empty: the node tells the samples "
                "apart by their x and y";
        return false;
    }
    options.samplesX = table.columns;
    options.samplesY = table.rows;
    options.function = "grid " + options.gridFile;
    return true;
}

SurfaceFunction gridFunction(const GridTable &table, const PreviewOptions &o) {
    auto values = std::make_shared<const std::vector<double>>(table.values);
    const int rows = table.rows, columns = table.columns;
    const double x0 = o.xMin, x1 = o.xMax, y0 = o.yMin, y1 = o.yMax;
    // The plug-in's points are x0 + (j / (columns - 1)) * (x1 - x0): the index back, rounded.
    auto index = [](double at, double first, double last, int count) {
        // floor(v + 0.5), not round: the host program exports a function of that name.
        const double step = std::floor((at - first) / (last - first) * (count - 1) + 0.5);
        return step < 0.0 ? 0 : step > count - 1 ? count - 1 : static_cast<int>(step);
    };
    return [values, rows, columns, x0, x1, y0, y1, index](double x, double y) {
        const int i = index(y, y0, y1, rows), j = index(x, x0, x1, columns);
        return (*values)[static_cast<size_t>(i) * static_cast<size_t>(columns) +
                         static_cast<size_t>(j)];
    };
}

std::string gridFileHelp() {
    return "\nGRID FILES\n"
           "  --grid FILE.csv draws a table of values: rows along y, columns along x, cells\n"
           "  separated by commas. When the top-left cell is not a number (empty, or a label\n"
           "  such as y\\x), the first row holds the x of the columns and the first column the\n"
           "  y of the rows, equally spaced; otherwise the x and y ranges are the options'.\n"
           "  The table's shape gives the samples, so --samples-x and -y are refused with it.\n";
}
