// The pending output file on POSIX systems: mkstemp beside the output, rename over it; SIGINT,
// SIGTERM and SIGHUP remove the temporary file before the program ends.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

#include "tools/preview/output/output_file.h"
#include "tools/preview/output/output_file_platform.h"

namespace {

const int kCleanedSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The temporary files that a signal removes, one slot per pending file (a run writes the picture
// and the error map at once). Prepared before the file exists, so that the handler only reads
// them; the handler calls nothing but unlink and raise.
constexpr int kSlots = 4;
char temporaryToRemove[kSlots][4096];
volatile sig_atomic_t slotInUse[kSlots] = {};

void removeTemporaryAndEnd(int signal) {
    for (int slot = 0; slot < kSlots; ++slot)
        if (slotInUse[slot] != 0) unlink(temporaryToRemove[slot]);
    // SA_RESETHAND has given the signal its default action: raised again, it ends the program
    // as it would have without this handler (with the signal's exit status).
    (void)raise(signal);
}

void installSignalHandlers() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    for (int signal : kCleanedSignals) {
        struct sigaction previous;
        // A signal that the program was started to ignore (nohup, a background job) stays so.
        if (sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = removeTemporaryAndEnd;
        action.sa_flags = static_cast<int>(SA_RESETHAND);  // the flag is the sign bit of the int
        sigemptyset(&action.sa_mask);
        sigaction(signal, &action, nullptr);
    }
}

// Holds the signals off while the temporary file is made and handed to the handler.
struct SignalsHeld {
    sigset_t previous;
    SignalsHeld() {
        sigset_t held;
        sigemptyset(&held);
        for (int signal : kCleanedSignals)
            sigaddset(&held, signal);
        sigprocmask(SIG_BLOCK, &held, &previous);
    }
    ~SignalsHeld() { sigprocmask(SIG_SETMASK, &previous, nullptr); }
};

std::string cannotWrite(const std::string &path, const char *reason) {
    return "cannot write \"" + path + "\": " + reason;
}

// Copies the buffered picture to `descriptor`. Returns 0 or the errno of the failure.
int copyBuffered(std::FILE *buffer, int descriptor) {
    if (std::fflush(buffer) != 0) return errno;
    std::rewind(buffer);
    std::vector<char> block(1 << 16);
    size_t count;
    while ((count = std::fread(block.data(), 1, block.size(), buffer)) > 0) {
        for (size_t done = 0; done < count;) {
            const ssize_t written = write(descriptor, block.data() + done, count - done);
            if (written < 0 && errno == EINTR) continue;
            if (written < 0) return errno;
            done += static_cast<size_t>(written);
        }
    }
    return std::ferror(buffer) != 0 ? EIO : 0;
}

void releaseSignalSlot(PendingFile &pending) {
    if (pending.signalSlot >= 0) slotInUse[pending.signalSlot] = 0;
    pending.signalSlot = -1;
}

// The device and inode of the file `path` names ("-": standard output's), or false.
bool fileIdentity(const std::string &path, struct stat &status) {
    return path == "-" ? fstat(STDOUT_FILENO, &status) == 0 : stat(path.c_str(), &status) == 0;
}

bool sameIdentity(const struct stat &a, const struct stat &b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The folder part of `path` ("." for a bare name) and its last name.
void splitPath(const std::string &path, std::string &folder, std::string &name) {
    const std::string::size_type slash = path.rfind('/');
    folder = slash == std::string::npos ? std::string(".")
             : slash == 0               ? std::string("/")
                                        : path.substr(0, slash);
    name = slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool sameOutputFile(const std::string &a, const std::string &b) {
    if (a == "-" && b == "-") return true;
    struct stat first, second;
    const bool firstExists = fileIdentity(a, first), secondExists = fileIdentity(b, second);
    // A device named as such (/dev/null) takes both pictures as they come.
    if (firstExists && secondExists)
        return sameIdentity(first, second) && !(S_ISCHR(first.st_mode) && a != "-" && b != "-");
    if (firstExists || secondExists || a == "-" || b == "-") return false;
    // Neither exists yet: the same name in the same folder becomes one file.
    std::string folderA, nameA, folderB, nameB;
    splitPath(a, folderA, nameA);
    splitPath(b, folderB, nameB);
    return nameA == nameB && stat(folderA.c_str(), &first) == 0 &&
           stat(folderB.c_str(), &second) == 0 && sameIdentity(first, second);
}

bool isFolder(const std::string &path) {
    struct stat status;
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool writtenInPlace(const std::string &path) {
    struct stat status;
    return lstat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode);
}

// Standard output and outputs written in place get the picture only once it is complete: until
// then it goes to an unnamed file (tmpfile), which nothing has to remove.
bool openBuffered(OutputKind kind, const std::string &path, PendingFile &pending,
                  std::string &error) {
    // A target that exists and cannot be written is named now, before any work.
    struct stat status;
    if (kind == OutputKind::inPlace && stat(path.c_str(), &status) == 0 &&
        access(path.c_str(), W_OK) != 0) {
        error = cannotWrite(path, std::strerror(errno));
        return false;
    }
    pending.kind = kind;
    pending.file = std::tmpfile();
    if (pending.file == nullptr) {
        error = cannotWrite(path, std::strerror(errno));
        return false;
    }
    return true;
}

bool openTemporary(const std::string &path, PendingFile &pending, std::string &error) {
    const std::string::size_type slash = path.rfind('/');
    const std::string folder =
        slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string temporary = folder + "." + name + ".XXXXXX";
    std::vector<char> buffer(temporary.begin(), temporary.end());
    buffer.push_back('\0');

    installSignalHandlers();
    int descriptor;
    {
        const SignalsHeld held;
        descriptor = mkstemp(buffer.data());
        for (int slot = 0; slot < kSlots && descriptor >= 0 && pending.signalSlot < 0; ++slot) {
            if (slotInUse[slot] != 0 || buffer.size() > sizeof temporaryToRemove[slot]) continue;
            std::memcpy(temporaryToRemove[slot], buffer.data(), buffer.size());
            slotInUse[slot] = 1;
            pending.signalSlot = slot;
        }
    }
    if (descriptor < 0) {
        error = cannotWrite(path, std::strerror(errno));
        return false;
    }
    // mkstemp makes the file private; the output gets the usual permissions of a new file.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(descriptor, 0666 & ~mask);

    pending.kind = OutputKind::replaced;
    pending.temporary = buffer.data();
    pending.file = fdopen(descriptor, "wb");
    if (pending.file == nullptr) {
        error = cannotWrite(path, std::strerror(errno));
        close(descriptor);
        discardPendingFile(pending);
        return false;
    }
    return true;
}

void removeTemporary(PendingFile &pending) {
    if (!pending.temporary.empty()) unlink(pending.temporary.c_str());
    pending.temporary.clear();
    releaseSignalSlot(pending);
}

bool commitPendingFile(PendingFile &pending, std::string &error) {
    if (pending.kind != OutputKind::replaced) {
        // A FIFO's open waits for its reader; a device ignores O_TRUNC.
        const bool toStandardOutput = pending.kind == OutputKind::standardOutput;
        const int descriptor = toStandardOutput
                                   ? STDOUT_FILENO
                                   : open(pending.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        int failure = descriptor < 0 ? errno : copyBuffered(pending.file, descriptor);
        if (!toStandardOutput && descriptor >= 0 && close(descriptor) != 0 && failure == 0)
            failure = errno;
        // The buffer has been copied out or has failed already: its close adds nothing.
        (void)std::fclose(pending.file);
        pending.file = nullptr;
        if (failure == 0) return true;
        error = toStandardOutput
                    ? std::string("cannot write to standard output: ") + std::strerror(failure)
                    : cannotWrite(pending.path, std::strerror(failure));
        return false;
    }
    const bool closed = std::fclose(pending.file) == 0;
    pending.file = nullptr;
    if (!closed || std::rename(pending.temporary.c_str(), pending.path.c_str()) != 0) {
        error = cannotWrite(pending.path, std::strerror(errno));
        removeTemporary(pending);
        return false;
    }
    pending.temporary.clear();
    releaseSignalSlot(pending);
    return true;
}
