// Measured data instead of a function: a CSV table whose values the node answers at the plug-in's
// sample points, so that the plug-in refines the user's own data.
//
// Rows run along y and columns along x. The first row and the first column hold coordinates
// exactly when the top-left cell is not a number (empty, or a label such as "y\x"): the first
// row's other cells are then the x of the columns, the first column's the y of the rows, and
// they must be equally spaced, as the plug-in samples at equal steps. Otherwise every cell is a
// value and the x and y ranges are the options' (or the defaults). Cells are separated by
// commas; spaces around a cell and blank lines are ignored; "nan" and "inf" are taken as numbers.
#pragma once

#include <string>
#include <vector>

#include "tools/preview/inputs/surface_function.h"
#include "tools/preview/options/preview_options.h"

struct GridTable {
    int rows = 0, columns = 0;   // of values, coordinates left out
    std::vector<double> values;  // row by row
    bool coordinates = false;
    double xFirst = 0.0, xLast = 0.0, yFirst = 0.0, yLast = 0.0;  // when coordinates is true
};

// Reads the table from `text`. On failure returns false with `error` set to one line (without
// the file's name) that gives the row and column (counted from 1 as the file's lines and cells).
bool parseGridTable(const std::string &text, GridTable &table, std::string &error);

// Reads and parses the file; `error` then starts with --grid and the file's name.
bool readGridFile(const std::string &path, GridTable &table, std::string &error);

// Makes the options draw the table: its shape as the sample counts, its coordinates as the
// ranges, and "grid FILE" in place of the function's text in the caption and the summary.
// Returns false with one line in `error` when the table does not fit the preview's limits or its
// coordinates cannot be used.
bool applyGridTable(const GridTable &table, PreviewOptions &options, std::string &error);

// The node of the table: at the plug-in's sample point (x of column j, y of row i) it answers
// value [i][j]. Points between samples go to the nearest one.
SurfaceFunction gridFunction(const GridTable &table, const PreviewOptions &options);

// What --help says about --grid files.
std::string gridFileHelp();
