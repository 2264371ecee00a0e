// Measured data instead of a function: a CSV table whose values the node answers at the plug-in's
// sample points, so that the plug-in refines the user's own data.
//
// Rows run along y and columns along x. The first row and the first column hold coordinates
// exactly when the top-left cell is not a number (empty, or a label such as "y\x"): the first
// row's other cells are then the x of the columns, the first column's the y of the rows, and
// they must be finite and equally spaced, as the plug-in samples at equal steps. Otherwise every
// cell is a value and the x and y ranges are the options' (or the defaults).
//
// The file is CSV as spreadsheets write it (libcsv, strict): cells may be quoted, with quotes
// inside doubled; lines end in LF, CRLF or CR; spaces around a cell and blank lines are ignored.
// The delimiter is found from the first line: a tab between two cells, else a semicolon, else a
// comma. With a tab or a semicolon a cell may use a decimal comma (1,5). "nan" and "inf" are
// taken as values. A file with a NUL byte is not a table.
//
// Reading is bounded by what the largest table needs: it stops at the first row or column past
// the preview's limits, at a cell longer than any number, and after kMaxGridFileBytes, so that
// an endless stream or a huge file is refused with one line before it fills the memory.
#pragma once

#include <string>
#include <vector>

#include "tools/preview/inputs/surface_function.h"
#include "tools/preview/options/preview_options.h"

// The longest cell, quotes and spaces left out: a double written with every digit takes 24.
constexpr int kMaxGridCellBytes = 100;
// The largest file: the largest table (a row and a column of coordinates around the most values)
// with 64 bytes a cell.
constexpr long long kMaxGridFileBytes = 64LL * (kMaxSamples + 1) * (kMaxSamples + 1);

struct GridTable {
    int rows = 0, columns = 0;   // of values, coordinates left out
    std::vector<double> values;  // row by row
    bool coordinates = false;
    double xFirst = 0.0, xLast = 0.0, yFirst = 0.0, yLast = 0.0;  // when coordinates is true
};

// Reads the table from `text`, which may hold at most `byteLimit` bytes. On failure returns
// false with `error` set to one line (without the file's name) that gives the row and column
// (counted from 1 as the file's lines and cells).
bool parseGridTable(const std::string &text, GridTable &table, std::string &error,
                    long long byteLimit = kMaxGridFileBytes);

// Reads and parses the file (or stream) at `path`; `error` then starts with --grid and its name.
bool readGridFile(const std::string &path, GridTable &table, std::string &error);

// Makes the options draw the table: its shape as the sample counts, its coordinates as the
// ranges, and "grid FILE" in place of the function's text in the caption and the summary.
// Returns false with one line in `error` when the table does not fit the preview's limits or the
// ranges do not give the plug-in finite sample points that the node can tell apart.
bool applyGridTable(const GridTable &table, PreviewOptions &options, std::string &error);

// The node of the table: at the plug-in's sample point (x of column j, y of row i) it answers
// value [i][j]. Points between samples go to the nearest one.
SurfaceFunction gridFunction(const GridTable &table, const PreviewOptions &options);

// What --help says about --grid files.
std::string gridFileHelp();
