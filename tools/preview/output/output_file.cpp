// The output file's steps that every platform shares: which way a path is written, and the
// discarding of a pending file. The platform files (output_file_platform.h) do the rest.
#include "tools/preview/output/output_file.h"

#include <utility>

#include "tools/preview/output/output_file_platform.h"

bool openPendingFile(const std::string &path, PendingFile &pending, std::string &error) {
    pending = PendingFile{};
    pending.path = path;
    if (path == "-") return openBuffered(OutputKind::standardOutput, path, pending, error);
    if (isFolder(path)) {
        error = "cannot write \"" + path + "\": it is a folder";
        return false;
    }
    // Only a regular file is replaced; a rename would put a file in the place of anything else.
    if (writtenInPlace(path)) return openBuffered(OutputKind::inPlace, path, pending, error);
    return openTemporary(path, pending, error);
}

void discardPendingFile(PendingFile &pending) {
    // What a discarded file's close says does not matter: it is removed or left unused.
    if (pending.file != nullptr) (void)std::fclose(pending.file);
    pending.file = nullptr;
    if (pending.kind == OutputKind::replaced && !pending.temporary.empty())
        removeTemporary(pending);
    pending.temporary.clear();
}

PendingFile::PendingFile(PendingFile &&other) noexcept
    : path(std::move(other.path)),
      temporary(std::move(other.temporary)),
      kind(other.kind),
      file(other.file),
      signalSlot(other.signalSlot) {
    other.temporary.clear();
    other.file = nullptr;
    other.signalSlot = -1;
}

PendingFile &PendingFile::operator=(PendingFile &&other) noexcept {
    if (this == &other) return *this;
    discardPendingFile(*this);
    path = std::move(other.path);
    temporary = std::move(other.temporary);
    kind = other.kind;
    file = other.file;
    signalSlot = other.signalSlot;
    other.temporary.clear();
    other.file = nullptr;
    other.signalSlot = -1;
    return *this;
}

PendingFile::~PendingFile() {
    discardPendingFile(*this);
}
