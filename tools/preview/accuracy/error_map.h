// The heat map of --error-map: the absolute error at each refined point as a square of
// `cellSize` pixels (x to the right, y upwards: the first row of the grid at the bottom), and
// beside it a colour bar from the smallest error (black) through red and yellow to the largest
// (white), with both numbers. Points without a finite error are grey.
#pragma once

#include <string>

#include "hostsim/picture.h"
#include "tools/preview/accuracy/refinement_accuracy.h"

// Pixels per refined point: the map's longer side at least 400 pixels, one pixel a point at
// least.
int errorMapCellSize(int rows, int columns);

// The picture is (columns * cellSize + kErrorMapExtraWidth) wide and
// (max(rows * cellSize, kErrorMapMinimumHeight) + kErrorMapExtraHeight) high.
constexpr int kErrorMapExtraWidth = 130;
constexpr int kErrorMapExtraHeight = 34;
constexpr int kErrorMapMinimumHeight = 120;

// The map of the report's errors, `caption` above it.
Picture errorMapPicture(const AccuracyReport &report, const std::string &caption);
