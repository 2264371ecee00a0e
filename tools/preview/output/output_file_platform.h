// What each platform's output file (posix_output_file.cpp, win32_output_file.cpp) gives the
// shared steps in output_file.cpp. Not for other callers: they use output_file.h.
#pragma once

#include <string>

#include "tools/preview/output/output_file.h"

// Whether `path` names an existing folder.
bool isFolder(const std::string &path);

// Whether `path` names something that a rename must not replace and that is written as it is
// (a device, a FIFO, a link); a missing name or a regular file is not.
bool writtenInPlace(const std::string &path);

// `pending` gets an unnamed file that holds the picture until it is committed to `path` (or to
// standard output). Returns false with `error` set when it cannot.
bool openBuffered(OutputKind kind, const std::string &path, PendingFile &pending,
                  std::string &error);

// `pending` gets a new file beside `path`, removed by a signal or Ctrl-C until it is committed.
bool openTemporary(const std::string &path, PendingFile &pending, std::string &error);

// Removes the temporary file of `pending`, which is closed.
void removeTemporary(PendingFile &pending);
