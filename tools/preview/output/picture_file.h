// The one way a picture becomes a file: a PNG that carries the command line that makes it again
// (its "Command line" text chunk), written whole or not at all through a pending file.
#pragma once

#include <string>

#include "hostsim/picture.h"
#include "tools/preview/output/output_file.h"

// Writes `picture` with `commandLine` into `file` and commits it. Returns false with `error` set
// to one line naming the output when it cannot; the file is then discarded.
bool writePictureFile(PendingFile &file, const Picture &picture, const std::string &commandLine,
                      std::string &error);

// Opens `path` and writes the picture there as writePictureFile does.
bool savePictureFile(const std::string &path, const Picture &picture,
                     const std::string &commandLine, std::string &error);
