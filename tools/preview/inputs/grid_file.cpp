// Reading a CSV table of values with libcsv, and the node that answers them.
#include "tools/preview/inputs/grid_file.h"

#include <csv.h>
#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

std::string cells(long long count) {
    return std::to_string(count) + (count == 1 ? " cell" : " cells");
}

std::string at(long long row, long long column) {
    return "row " + std::to_string(row) + ", column " + std::to_string(column);
}

// The shortest text that reads back as the same double.
std::string number(double value) {
    char text[32];
    for (int digits = 1;; ++digits) {
        const int length = std::snprintf(text, sizeof text, "%.*g", digits, value);
        if (length < 0 || digits == 17 || std::strtod(text, nullptr) == value) return text;
    }
}

// A cell as a message quotes it: on one line, and short.
std::string shown(const std::string &cell) {
    std::string text;
    for (const char c : cell) {
        const auto byte = static_cast<unsigned char>(c);
        text += byte < 0x20 || byte == 0x7f ? '?' : c;
    }
    if (text.size() <= 40) return text;
    size_t cut = 40;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return text.substr(0, cut) + "...";
}

// libcsv grows its buffer for the cell it reads through this: a cell longer than any number is
// refused there, so that one endless cell cannot take the memory.
void *boundedCellBuffer(void *buffer, size_t size) {
    if (size > static_cast<size_t>(kMaxGridCellBytes) + 1) return nullptr;
    return std::realloc(buffer, size);
}

// Whether the tab at `k` stands between two cells' text, not beside padding or a delimiter.
bool tabBetweenCells(const std::string &text, size_t k) {
    const auto cellText = [](char d) {
        return d != ' ' && d != '\t' && d != ',' && d != ';' && d != '\n' && d != '\r';
    };
    return text[k] == '\t' && k > 0 && k + 1 < text.size() && cellText(text[k - 1]) &&
           cellText(text[k + 1]);
}

// The delimiter of the table, from its first line that is not blank: a tab that stands between
// two cells, else a semicolon, else a comma. Tabs and spaces that pad cells around a comma or a
// semicolon do not count. Returns 0 while the first line has not ended within `text` and `final`
// is false.
unsigned char findDelimiter(const std::string &text, bool final) {
    bool quoted = false, tab = false, semicolon = false, content = false;
    for (size_t k = 0; k < text.size(); ++k) {
        const char c = text[k];
        if (c == '"') quoted = !quoted;
        if (quoted) continue;
        const bool blank = c == ' ' || c == '\t' || c == '\n' || c == '\r';
        if ((c == '\n' || c == '\r') && content) break;
        semicolon = semicolon || c == ';';
        tab = tab || tabBetweenCells(text, k);
        content = content || !blank;
        if (k + 1 == text.size() && !final) return 0;
    }
    if (text.empty() && !final) return 0;
    return tab ? CSV_TAB : semicolon ? ';' : CSV_COMMA;
}

// The table as libcsv hands it over, cell by cell and row by row, checked as it comes: it keeps
// the values and coordinates only, and stops at the first cell or row that cannot be drawn.
class GridReader {
  public:
    GridReader(GridTable &table, long long byteLimit) : table_(table), byteLimit_(byteLimit) {
        table_ = GridTable();
        csv_init(&parser_, CSV_STRICT | CSV_STRICT_FINI | CSV_REPALL_NL | CSV_APPEND_NULL);
        csv_set_realloc_func(&parser_, boundedCellBuffer);
        csv_set_blk_size(&parser_, 32);
    }
    ~GridReader() { csv_free(&parser_); }
    GridReader(const GridReader &) = delete;
    GridReader &operator=(const GridReader &) = delete;

    // Takes the next bytes of the file; false once the table is refused (see error()).
    bool feed(const char *bytes, size_t count);
    // After the last bytes: whether the whole is a table that can be drawn.
    bool finish();
    [[nodiscard]] const std::string &error() const { return error_; }

  private:
    static void onCell(void *data, size_t size, void *self) {
        static_cast<GridReader *>(self)->cell(static_cast<const char *>(data), size);
    }
    static void onRowEnd(int terminator, void *self) {
        static_cast<GridReader *>(self)->rowEnd(terminator);
    }
    bool start(unsigned char delimiter);
    bool consume(const char *bytes, size_t count);
    bool parse(const char *bytes, size_t count);
    void cell(const char *data, size_t size);
    void rowEnd(int terminator);
    bool toNumber(std::string text, double &value) const;
    bool withinLimits(long long column, long long skip);
    void keep(const std::string &text, bool isNumber, double value, long long column);
    // Where the reading stands: the cell that libcsv is reading now.
    [[nodiscard]] std::string here() const {
        return at(cellsInRow_ > 0 ? recordLine_ : line_, cellsInRow_ + 1);
    }
    void fail(const std::string &line) {
        if (error_.empty()) error_ = line;
    }

    GridTable &table_;
    long long byteLimit_;
    csv_parser parser_{};
    std::string start_;  // the first bytes, held until the first line shows the delimiter
    bool started_ = false, byteOrderMarkChecked_ = false;
    unsigned char delimiter_ = CSV_COMMA;
    long long bytes_ = 0;
    std::string error_;
    long long line_ = 1, recordLine_ = 1;  // the file's line now, and the line of this record
    bool afterCarriageReturn_ = false;
    long long cellsInRow_ = 0, firstRowCells_ = 0, firstRowLine_ = 0, records_ = 0;
    std::vector<double> xs_, ys_;
};

bool GridReader::toNumber(std::string text, double &value) const {
    const std::string::size_type first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return false;
    text = text.substr(first, text.find_last_not_of(" \t") - first + 1);
    // A decimal comma, where the comma does not separate cells.
    if (delimiter_ != CSV_COMMA && text.find('.') == std::string::npos &&
        text.find(',') == text.rfind(',')) {
        const std::string::size_type comma = text.find(',');
        if (comma != std::string::npos) text[comma] = '.';
    }
    char *end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size();
}

void GridReader::cell(const char *data, size_t size) {
    if (!error_.empty()) return;
    if (cellsInRow_ == 0) recordLine_ = line_;
    const long long column = ++cellsInRow_;
    if (records_ > 0 && column > firstRowCells_) return;  // counted, told at the row's end
    const std::string text(data, size);
    double value = 0.0;
    const bool isNumber = toNumber(text, value);
    if (records_ == 0 && column == 1) {
        table_.coordinates = !isNumber;
        if (!isNumber) return;
    }
    if (withinLimits(column, table_.coordinates ? 1 : 0)) keep(text, isNumber, value, column);
}

// Whether the cell in `column` still lies within the largest table; otherwise the reading fails.
bool GridReader::withinLimits(long long column, long long skip) {
    if (records_ == 0 && column - skip > kMaxSamples) {
        fail("row " + std::to_string(recordLine_) + " has more than " +
             std::to_string(kMaxSamples) + " columns of values; the limit is " +
             std::to_string(kMaxSamples) + " samples along x");
        return false;
    }
    if (column == 1 && records_ - skip >= kMaxSamples) {
        fail("row " + std::to_string(recordLine_) + ": more than " + std::to_string(kMaxSamples) +
             " rows of values; the limit is " + std::to_string(kMaxSamples) + " samples along y");
        return false;
    }
    return true;
}

// Keeps the cell as a coordinate or a value, or fails when it cannot be one.
void GridReader::keep(const std::string &text, bool isNumber, double value, long long column) {
    const bool xCoordinate = table_.coordinates && records_ == 0;
    const bool yCoordinate = table_.coordinates && column == 1;
    if (!isNumber) {
        fail(at(recordLine_, column) + ": \"" + shown(text) + "\" is not a number" +
             (xCoordinate   ? " (the first row holds the x coordinates)"
              : yCoordinate ? " (the first column holds the y coordinates)"
                            : ""));
        return;
    }
    if ((xCoordinate || yCoordinate) && !std::isfinite(value)) {
        fail(at(recordLine_, column) + ": the " + (xCoordinate ? "x" : "y") + " coordinate " +
             shown(text) + " is not a finite number");
        return;
    }
    if (xCoordinate)
        xs_.push_back(value);
    else if (yCoordinate)
        ys_.push_back(value);
    else
        table_.values.push_back(value);
}

void GridReader::rowEnd(int terminator) {
    if (!error_.empty()) return;
    // The line feed of a CR LF pair ends no line of its own.
    const bool secondHalf = terminator == CSV_LF && afterCarriageReturn_ && cellsInRow_ == 0;
    afterCarriageReturn_ = terminator == CSV_CR;
    if (secondHalf) return;
    if (cellsInRow_ > 0) {
        if (records_ == 0) {
            firstRowCells_ = cellsInRow_;
            firstRowLine_ = recordLine_;
        } else if (cellsInRow_ != firstRowCells_) {
            fail("row " + std::to_string(recordLine_) + " has " + cells(cellsInRow_) + ", row " +
                 std::to_string(firstRowLine_) + " has " + std::to_string(firstRowCells_));
            return;
        }
        ++records_;
        cellsInRow_ = 0;
    }
    if (terminator == CSV_LF || terminator == CSV_CR) ++line_;
}

bool GridReader::parse(const char *bytes, size_t count) {
    if (csv_parse(&parser_, bytes, count, onCell, onRowEnd, this) != count && error_.empty()) {
        if (csv_error(&parser_) == CSV_EPARSE)
            fail(here() +
                 ": a stray quote (a quoted cell ends at its closing quote, and a quote inside "
                 "it is doubled)");
        else
            fail(here() + ": a cell longer than " + std::to_string(kMaxGridCellBytes) +
                 " bytes, which no number needs");
    }
    return error_.empty();
}

bool GridReader::consume(const char *bytes, size_t count) {
    const void *nul = std::memchr(bytes, '\0', count);
    const size_t before =
        nul == nullptr ? count : static_cast<size_t>(static_cast<const char *>(nul) - bytes);
    if (!parse(bytes, before)) return false;
    if (nul != nullptr) fail(here() + ": a NUL byte, which no text table holds");
    return error_.empty();
}

bool GridReader::feed(const char *bytes, size_t count) {
    if (!error_.empty()) return false;
    if (bytes_ + static_cast<long long>(count) > byteLimit_) {
        fail("larger than " + std::to_string(byteLimit_) +
             " bytes, more than the largest table takes; it was not read further");
        return false;
    }
    bytes_ += static_cast<long long>(count);
    if (started_) return consume(bytes, count);
    start_.append(bytes, count);
    // A spreadsheet's UTF-8 byte order mark would make the first cell look like a label.
    const std::string mark = "\xEF\xBB\xBF";
    if (!byteOrderMarkChecked_) {
        if (start_.size() < mark.size() && mark.compare(0, start_.size(), start_) == 0) return true;
        if (start_.compare(0, mark.size(), mark) == 0) start_.erase(0, mark.size());
        byteOrderMarkChecked_ = true;
    }
    // The first line shows the delimiter; a first line longer than the largest table's decides
    // with what it has.
    const size_t longest = static_cast<size_t>(kMaxGridCellBytes) * (kMaxSamples + 1);
    return start(findDelimiter(start_, start_.size() > longest));
}

bool GridReader::start(unsigned char delimiter) {
    if (delimiter == 0) return true;
    delimiter_ = delimiter;
    csv_set_delim(&parser_, delimiter);
    started_ = true;
    std::string held;
    held.swap(start_);
    return consume(held.data(), held.size());
}

bool GridReader::finish() {
    if (!error_.empty()) return false;
    if (!started_ && !start(findDelimiter(start_, true))) return false;
    if (csv_fini(&parser_, onCell, onRowEnd, this) != 0)
        fail(here() + ": a quote that is never closed");
    if (!error_.empty()) return false;
    if (records_ == 0) {
        error_ = "the file holds no values; at least 2 x 2 are needed";
        return false;
    }
    const long long skip = table_.coordinates ? 1 : 0;
    table_.rows = static_cast<int>(records_ - skip);
    table_.columns = static_cast<int>(firstRowCells_ - skip);
    if (table_.rows < 2 || table_.columns < 2) {
        error_ = std::to_string(table_.columns) + " x " + std::to_string(table_.rows) +
                 " values (columns x rows); at least 2 x 2 are needed";
        return false;
    }
    if (!table_.coordinates) return true;
    for (const auto &axis : {std::make_pair("x", &xs_), std::make_pair("y", &ys_)}) {
        const std::vector<double> &c = *axis.second;
        // A span wider than a double holds is told with the plug-in's sample points.
        if (!std::isfinite(c.back() - c.front())) continue;
        const double step = (c.back() - c.front()) / static_cast<double>(c.size() - 1);
        bool equal = std::fabs(step) > 0.0 && std::isfinite(step);
        for (size_t k = 0; equal && k < c.size(); ++k)
            equal = std::fabs(c[k] - (c.front() + step * static_cast<double>(k))) <=
                    1e-6 * std::fabs(step);
        if (!equal) {
            error_ = std::string("the ") + axis.first +
                     " coordinates are not equally spaced from the first to the last (the "
                     "plug-in samples at equal steps)";
            return false;
        }
    }
    table_.xFirst = xs_.front();
    table_.xLast = xs_.back();
    table_.yFirst = ys_.front();
    table_.yLast = ys_.back();
    return true;
}

std::string limitError(const std::string &axis, int samples, int subdivisions) {
    const std::string what = axis == "x" ? "columns" : "rows";
    if (samples > kMaxSamples)
        return std::to_string(samples) + " " + what + " of values; the limit is " +
               std::to_string(kMaxSamples) + " samples along " + axis;
    const long long refined = static_cast<long long>(samples - 1) * subdivisions + 1;
    if (refined <= kMaxRefinedPoints) return {};
    return std::to_string(samples) + " " + what + " of values with --subdivisions-" + axis + " " +
           std::to_string(subdivisions) + " give " + std::to_string(refined) +
           " refined points along " + axis + "; the limit is " + std::to_string(kMaxRefinedPoints) +
           ": use --subdivisions-" + axis + " " +
           std::to_string((kMaxRefinedPoints - 1) / (samples - 1));
}

// The plug-in's sample point k of `count` from `first` to `last`, as it computes it.
double samplePoint(int k, int count, double first, double last) {
    return first + (k / static_cast<double>(count - 1)) * (last - first);
}

// The index of the sample nearest to `at`: the plug-in's point k gives k back.
int sampleIndex(double at, double first, double last, int count) {
    // floor(v + 0.5), not round: the host program exports a function of that name.
    const double step = std::floor((at - first) / (last - first) * (count - 1) + 0.5);
    return !(step >= 0.0) ? 0 : step > count - 1 ? count - 1 : static_cast<int>(step);
}

// Why the node could not answer the plug-in's points along an axis, or nothing when it can:
// every point must be finite and give its own index back.
std::string rangeError(const char *axis, int count, double first, double last) {
    const std::string range = number(first) + " to " + number(last);
    if (!std::isfinite(last - first))
        return std::string("the ") + axis + " range " + range +
               " is wider than a double holds: the plug-in's sample points would not be finite";
    for (int k = 0; k < count; ++k)
        if (sampleIndex(samplePoint(k, count, first, last), first, last, count) != k)
            return std::string("the ") + axis + " range " + range + " is too narrow for " +
                   std::to_string(count) +
                   " samples: the plug-in's sample points fall together, and the node tells "
                   "them apart by their " +
                   axis;
    return {};
}

}  // namespace

bool parseGridTable(const std::string &text, GridTable &table, std::string &error,
                    long long byteLimit) {
    GridReader reader(table, byteLimit);
    const char *bytes = text.data();
    size_t left = text.size();
    // In blocks, as a file comes: a NUL byte is looked for in each before libcsv reads it.
    while (left > 0) {
        const size_t block = left < 65536 ? left : 65536;
        if (!reader.feed(bytes, block)) break;
        bytes += block;
        left -= block;
    }
    if (left > 0 || !reader.finish()) {
        error = reader.error();
        return false;
    }
    return true;
}

bool readGridFile(const std::string &path, GridTable &table, std::string &error) {
    const std::string name = "--grid \"" + path + "\": ";
    struct stat status {};
    if (stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
        error = name + "is a folder, not a file";
        return false;
    }
    if (stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
        static_cast<long long>(status.st_size) > kMaxGridFileBytes) {
        error = name + "larger than " + std::to_string(kMaxGridFileBytes) +
                " bytes, more than the largest table takes; it was not read";
        return false;
    }
    errno = 0;
    std::unique_ptr<std::FILE, int (*)(std::FILE *)> file(std::fopen(path.c_str(), "rb"),
                                                          std::fclose);
    if (file == nullptr) {
        error = name + "cannot read it: " + (errno != 0 ? std::strerror(errno) : "cannot open");
        return false;
    }
    GridReader reader(table, kMaxGridFileBytes);
    std::vector<char> block(65536);
    size_t got = 0;
    bool going = true;
    while (going && (got = std::fread(block.data(), 1, block.size(), file.get())) > 0)
        going = reader.feed(block.data(), got);
    if (going && std::ferror(file.get()) != 0) {
        error = name + "cannot read it: " + (errno != 0 ? std::strerror(errno) : "read error");
        return false;
    }
    if (!going || !reader.finish()) {
        error = name + reader.error();
        return false;
    }
    return true;
}

bool applyGridTable(const GridTable &table, PreviewOptions &options, std::string &error) {
    const std::string shownName = "--grid \"" + options.gridFile + "\": ";
    for (const std::string &problem : {limitError("x", table.columns, options.subdivisionsX),
                                       limitError("y", table.rows, options.subdivisionsY)})
        if (!problem.empty()) {
            error = shownName + problem;
            return false;
        }
    if (table.coordinates && options.rangesGiven) {
        error = shownName + "the file gives its coordinates; leave out the x and y ranges";
        return false;
    }
    if (table.coordinates) {
        options.xMin = table.xFirst;
        options.xMax = table.xLast;
        options.yMin = table.yFirst;
        options.yMax = table.yLast;
    }
    if (options.xMin == options.xMax || options.yMin == options.yMax) {
        error = shownName +
                "the x and y ranges must not be empty: the node tells the samples "
                "apart by their x and y";
        return false;
    }
    for (const std::string &problem : {rangeError("x", table.columns, options.xMin, options.xMax),
                                       rangeError("y", table.rows, options.yMin, options.yMax)})
        if (!problem.empty()) {
            error = shownName + problem;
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
    return [values, rows, columns, x0, x1, y0, y1](double x, double y) {
        const int i = sampleIndex(y, y0, y1, rows), j = sampleIndex(x, x0, x1, columns);
        return (*values)[static_cast<size_t>(i) * static_cast<size_t>(columns) +
                         static_cast<size_t>(j)];
    };
}

std::string gridFileHelp() {
    return "\nGRID FILES\n"
           "  --grid FILE.csv draws a table of values: rows along y, columns along x. Cells\n"
           "  are separated by commas, semicolons or tabs (found from the first line) and\n"
           "  may be quoted; with semicolons or tabs a decimal comma may be used (1,5). When\n"
           "  the top-left cell is not a number (empty, or a label such as y\\x), the first\n"
           "  row holds the x of the columns and the first column the y of the rows, finite\n"
           "  and equally spaced; otherwise the x and y ranges are the options'. The table's\n"
           "  shape gives the samples, so --samples-x and -y are refused with it.\n";
}
