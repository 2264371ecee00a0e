// The pending output file on Windows: a new file beside the output, moved over it at the end.
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "hostsim/win32_system_message.h"
#include "tools/preview/output_file.h"

namespace {

// Writes an output so that its path gets the new contents only once they are complete. Opening
// creates a uniquely named temporary file in the output's folder, and the caller writes through
// the stream left in `PendingFile`. It then either commits, which closes the stream and moves the
// file into place, or discards, which deletes it. Failures of opening and committing come back as
// one message naming the output, not the temporary file.
std::string cannotWrite(const std::string &path, const std::string &reason) {
    return "cannot write \"" + path + "\": " + reason;
}

}  // namespace

bool openPendingFile(const std::string &path, PendingFile &pending, std::string &error) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    // INVALID_FILE_ATTRIBUTES has every bit set, so without the first test a path that does not
    // exist yet would pass for a folder.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        error = cannotWrite(path, "it is a folder");
        return false;
    }
    const std::string::size_type slash = path.find_last_of("/\\");
    const std::string folder =
        slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        // For `out/a.png`, process 1234 and the first attempt this is `out/.a.png.1234-0`. Staying
        // in the same folder lets the commit be a rename.
        const std::string temporary = folder + "." + name + "." +
                                      std::to_string(GetCurrentProcessId()) + "-" +
                                      std::to_string(attempt);
        // _O_EXCL makes creation fail when the name is taken, so an existing file is never
        // overwritten; only that failure tries the next number.
        const int descriptor = _open(temporary.c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY,
                                     _S_IREAD | _S_IWRITE);
        if (descriptor < 0) {
            if (errno == EEXIST) continue;
            error = cannotWrite(path, std::strerror(errno));
            return false;
        }
        pending.path = path;
        pending.temporary = temporary;
        pending.file = _fdopen(descriptor, "wb");
        if (pending.file == nullptr) {
            // The message is built before the clean-up calls, which may change `errno`.
            error = cannotWrite(path, std::strerror(errno));
            _close(descriptor);
            DeleteFileA(temporary.c_str());
            return false;
        }
        return true;
    }
    error = cannotWrite(path, "no free temporary name beside it");
    return false;
}

bool commitPendingFile(PendingFile &pending, std::string &error) {
    // Closing flushes buffered data, so a late write error can first show here and must stop the
    // move.
    const bool closed = std::fclose(pending.file) == 0;
    pending.file = nullptr;
    if (!closed) {
        error = cannotWrite(pending.path, std::strerror(errno));
    } else if (!MoveFileExA(pending.temporary.c_str(), pending.path.c_str(),
                            MOVEFILE_REPLACE_EXISTING)) {
        error = cannotWrite(pending.path, systemMessage(GetLastError(), pending.path));
    } else {
        return true;
    }
    // Both failures end here, and the output's previous file has not been replaced.
    DeleteFileA(pending.temporary.c_str());
    return false;
}

void discardPendingFile(PendingFile &pending) {
    if (pending.file != nullptr) std::fclose(pending.file);
    pending.file = nullptr;
    if (!pending.temporary.empty()) DeleteFileA(pending.temporary.c_str());
}
