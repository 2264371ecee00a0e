// --export-grid: the grid that the plug-in draws (refined, as drawn) as a CSV table in the layout
// that --grid reads: "y\x" in the corner, the x of the columns as the first row, the y of the
// rows as the first column, each value in the shortest form that reads back as the same double,
// so that drawing the table unrefined gives the same picture.
#pragma once

#include <string>

#include "tools/preview/options/preview_options.h"
#include "tools/preview/output/output_file.h"
#include "tools/preview/scene/drawn_surface.h"

// The table's text: x from options.xMin to options.xMax and y likewise, at the grid's equal
// steps. Empty when the plug-in draws no grid (its refinement is refused).
std::string gridExportText(const DrawnSurface &surface, const PreviewOptions &options);

// Writes the table into `file` and commits it. Returns false with `error` set to one line naming
// the file when it cannot, or when there is no grid to write; the file is then discarded.
bool writeGridExport(PendingFile &file, const DrawnSurface &surface, const PreviewOptions &options,
                     std::string &error);
