// The binder's platform on ELF systems: the dynamic exports of the main program, and only those,
// by exact name; the failure report goes to standard error. Called by bindHostFunctions only.
#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <signal.h>  // NOLINT(modernize-deprecated-headers): POSIX's sigset_t and pthread_sigmask
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "hostlink/platform.h"

// The handle of the main program. dlopen(NULL) needs no closing: the main program stays loaded.
void *hostProgram() {
    return dlopen(nullptr, RTLD_LAZY);
}

// dlsym on the main program's handle searches the whole global scope, the C library and libGL
// included, so an address is kept only when it lies in the main program's link map at a symbol
// that the program defines there. A symbol that the program merely uses can still carry an
// address of its own there (the PLT entry that stands for an imported function whose address the
// program takes): such a symbol is undefined (SHN_UNDEF) and is refused.
void *hostProgramExport(void *program, const char *name) {
    void *address = dlsym(program, name);
    if (address == nullptr) return nullptr;
    link_map *programMap = nullptr;
    if (dlinfo(program, RTLD_DI_LINKMAP, &programMap) != 0) return nullptr;

    Dl_info info;
    void *map = nullptr;
    if (dladdr1(address, &info, &map, RTLD_DL_LINKMAP) == 0 || map != programMap) return nullptr;
    void *entry = nullptr;
    if (dladdr1(address, &info, &entry, RTLD_DL_SYMENT) == 0 || entry == nullptr) return nullptr;
    const auto *symbol = static_cast<const ElfW(Sym) *>(entry);
    if (symbol->st_shndx == SHN_UNDEF || info.dli_saddr != address) return nullptr;
    return address;
}

namespace {

// Writes `length` bytes to standard error's file descriptor, past the host's stdio stream, whose
// buffer and error state stay as they are. A short write goes on with the rest; an error (a
// reader that has gone among them) ends the report quietly.
void writeToStandardError(const char *bytes, size_t length) {
    while (length > 0) {
        const ssize_t written = write(STDERR_FILENO, bytes, length);
        if (written < 0) {
            if (errno == EINTR) continue;
            return;
        }
        bytes += written;
        length -= static_cast<size_t>(written);
    }
}

}  // namespace

// The caption, one line feed, then the text byte for byte. Nothing waits for the user here: an
// ELF loader cannot refuse the library, which stays loaded and inert instead.
//
// The report must never end the host: when standard error is a pipe whose reader has gone, a write
// raises SIGPIPE, whose default action ends the process. So SIGPIPE is blocked on this thread
// around the writes, a SIGPIPE that they left pending is taken off again, and the thread's mask is
// restored; the host's signal dispositions are never touched. A SIGPIPE that was already pending
// before is the host's and stays pending.
void reportBindingFailure(const char *text) {
    static const char caption[] = "Error Loading DLL\n";
    const int savedErrno = errno;
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    sigset_t previousMask;
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &previousMask);
    sigset_t pending;
    sigpending(&pending);
    const bool pendingBefore = sigismember(&pending, SIGPIPE) == 1;

    writeToStandardError(caption, sizeof caption - 1);
    writeToStandardError(text, std::strlen(text));

    if (!pendingBefore) {
        const timespec noWait = {0, 0};
        sigtimedwait(&pipeSignal, nullptr, &noWait);
    }
    pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
    errno = savedErrno;
}
