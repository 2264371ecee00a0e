// The pending output file on POSIX systems: mkstemp beside the output, rename over it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "tools/preview/output_file.h"

namespace {

// Writes the output in two steps, so a reader of the output's name sees the old file or the
// complete new one. openPendingFile makes the temporary file and fills the PendingFile; the caller
// then writes to its stream and ends with commitPendingFile or discardPendingFile. Both of these
// close the stream and set it to null.
std::string cannotWrite(const std::string &path, const char *reason) {
    return "cannot write \"" + path + "\": " + reason;
}

}  // namespace

bool openPendingFile(const std::string &path, PendingFile &pending, std::string &error) {
    struct stat status;
    // A failed stat is no error, since the output need not exist yet. A folder is refused here
    // because the rename would fail on it only after the picture was drawn.
    if (stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
        error = cannotWrite(path, "it is a folder");
        return false;
    }
    const std::string::size_type slash = path.rfind('/');
    const std::string folder =
        slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // "out/a.png" gives "out/.a.png.XXXXXX"; a bare "a.png" gives ".a.png.XXXXXX" in the current
    // folder. Staying in one folder keeps the rename within one file system.
    std::string temporary = folder + "." + name + ".XXXXXX";
    // mkstemp writes the name it chose over the six X's, so it needs a writable, null-terminated
    // copy.
    std::vector<char> buffer(temporary.begin(), temporary.end());
    buffer.push_back('\0');
    const int descriptor = mkstemp(buffer.data());
    if (descriptor < 0) {
        error = cannotWrite(path, std::strerror(errno));
        return false;
    }
    // mkstemp makes the file private; the output gets the usual permissions of a new file.
    const mode_t mask = umask(0);
    // The mask can only be read by replacing it, so the old one is put back at once. A mask of 022
    // gives the file 0644.
    umask(mask);
    fchmod(descriptor, 0666 & ~mask);

    pending.path = path;
    pending.temporary = buffer.data();
    pending.file = fdopen(descriptor, "wb");
    if (pending.file == nullptr) {
        // The error text is taken first, as close and unlink may change errno. Without a stream
        // the descriptor still has to be closed here.
        error = cannotWrite(path, std::strerror(errno));
        close(descriptor);
        unlink(pending.temporary.c_str());
        return false;
    }
    return true;
}

bool commitPendingFile(PendingFile &pending, std::string &error) {
    // Closing flushes the last buffered bytes, so a full disk may show only now. A failed close
    // skips the rename and leaves the existing output alone.
    const bool closed = std::fclose(pending.file) == 0;
    pending.file = nullptr;
    if (!closed || std::rename(pending.temporary.c_str(), pending.path.c_str()) != 0) {
        error = cannotWrite(pending.path, std::strerror(errno));
        unlink(pending.temporary.c_str());
        return false;
    }
    return true;
}

void discardPendingFile(PendingFile &pending) {
    // A PendingFile that was never opened has a null stream and an empty temporary name, so
    // nothing happens.
    if (pending.file != nullptr) std::fclose(pending.file);
    pending.file = nullptr;
    if (!pending.temporary.empty()) unlink(pending.temporary.c_str());
}
