// The PE32 reader: the rows' lookups in a Windows program's exports (loader_rules.h).
#pragma once

#include "tools/host-check/file_spans.h"
#include "tools/host-check/host_image.h"

// Throws HostFileError when the file is not a PE32 program (or, with `anyModule`, a PE32 module)
// that the loader could map, or when its export tables lie outside the image.
HostImage readPe(FileSpans &file, bool anyModule);
