// The output file, written whole or not at all: a regular file (or a new one) is written as a
// new file in the same folder, which takes the output's name only once it is complete and which
// a signal or Ctrl-C removes. What a rename must not replace (a device, a FIFO, a symbolic link,
// whose target is written) is written in place, and "-" is standard output: both get the
// picture at the end, from an unnamed temporary file. One file per platform.
#pragma once

#include <cstdio>
#include <string>

enum class OutputKind {
    replaced,        // through the temporary file and the rename
    inPlace,         // written as it is at the end, through a link
    standardOutput,  // "-"
};

// Discards itself (closed, its temporary file removed) unless it was committed.
struct PendingFile {
    std::string path;       // the name asked for
    std::string temporary;  // the file being written, beside it (replaced only, until committed)
    OutputKind kind = OutputKind::replaced;
    std::FILE *file = nullptr;
    int signalSlot = -1;  // the platform's record of the temporary file for a signal, or -1

    PendingFile() = default;
    PendingFile(const PendingFile &) = delete;
    PendingFile &operator=(const PendingFile &) = delete;
    PendingFile(PendingFile &&other) noexcept;
    PendingFile &operator=(PendingFile &&other) noexcept;
    ~PendingFile();
};

// Opens the file that the picture is written to ("-": standard output). Returns false with
// `error` set to one line (naming the path) when the output cannot take it.
bool openPendingFile(const std::string &path, PendingFile &pending, std::string &error);

// Finishes the output: the temporary file takes the output's name (replacing a file of that
// name), or the picture is copied to the output written in place or to standard output. On
// failure the temporary file is removed and `error` is set.
bool commitPendingFile(PendingFile &pending, std::string &error);

// Closes and removes the temporary file; the output, if it exists, stays as it was. Does nothing
// to a file that is committed or discarded already.
void discardPendingFile(PendingFile &pending);

// Whether the outputs `a` and `b` name the same file however they are spelt ("-" is standard
// output): the same existing file, or the same name in the same folder for one that does not
// exist yet (names compared as the platform's file system compares them).
bool sameOutputFile(const std::string &a, const std::string &b);

// How the messages name the output.
inline std::string outputName(const PendingFile &pending) {
    return pending.kind == OutputKind::standardOutput ? "standard output" : pending.path;
}

// Where the program's report of a good run goes: standard error when the picture takes
// standard output.
inline std::FILE *reportStream(const PendingFile &pending) {
    return pending.kind == OutputKind::standardOutput ? stderr : stdout;
}
