// The ELF reader: the rows' lookups in a program's dynamic symbols (loader_rules.h).
#pragma once

#include "tools/host-check/file_spans.h"
#include "tools/host-check/host_image.h"

// Throws HostFileError when the file is not an ELF program (or, with `anyModule`, a shared
// object) whose headers and loaded segments lie in the file, or when its tables lie outside the
// loaded image. A static program gets every row missing and a warning that says why.
HostImage readElf(FileSpans &file, bool anyModule);
