// The output file, written whole or not at all: the picture goes to a new file in the same
// folder, which takes the output's name only once it is complete. One file per platform.
#pragma once

#include <cstdio>
#include <string>

struct PendingFile {
    std::string path;       // the name asked for
    std::string temporary;  // the file being written, beside it
    std::FILE *file = nullptr;
};

// Creates the temporary file beside `path`. Returns false with `error` set to one line (naming
// the path) when the folder cannot take it.
bool openPendingFile(const std::string &path, PendingFile &pending, std::string &error);

// Closes the temporary file and gives it the output's name, replacing a file of that name.
// On failure the temporary file is removed and `error` is set.
bool commitPendingFile(PendingFile &pending, std::string &error);

// Closes and removes the temporary file; the output, if it exists, stays as it was.
void discardPendingFile(PendingFile &pending);
