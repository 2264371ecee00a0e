// The pending output file on Windows: a new file beside the output, moved over it at the end;
// Ctrl-C, Ctrl-Break and closing the console remove it and end the program with
// STATUS_CONTROL_C_EXIT.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "hostsim/win32_system_message.h"
#include "tools/preview/output/output_file.h"
#include "tools/preview/output/output_file_platform.h"

namespace {

// The temporary files that the console handler removes, one slot per pending file (a run writes
// the picture and the error map at once), prepared before the file exists. The handler runs on a
// thread of its own while the file is open: the file is opened with FILE_SHARE_DELETE, so that it
// can be deleted then.
constexpr int kSlots = 4;
char temporaryToRemove[kSlots][MAX_PATH + 64];
volatile LONG slotInUse[kSlots] = {};

BOOL WINAPI removeTemporaryOnControl(DWORD) {
    for (int slot = 0; slot < kSlots; ++slot)
        if (slotInUse[slot] != 0) DeleteFileA(temporaryToRemove[slot]);
    // Ends the program with the status that tells an interrupted run (Wine's own handler ends it
    // with 0, as if it had succeeded). At once, as a signal's default action does: ExitProcess
    // would run the modules' detach and exit code on this thread while the main thread may be
    // drawing in OpenGL, which now and then ended the run with another status under Wine.
    TerminateProcess(GetCurrentProcess(), STATUS_CONTROL_C_EXIT);
    return TRUE;
}

void installControlHandler() {
    static bool installed = false;
    if (!installed) SetConsoleCtrlHandler(removeTemporaryOnControl, TRUE);
    installed = true;
}

void releaseSignalSlot(PendingFile &pending) {
    if (pending.signalSlot >= 0) slotInUse[pending.signalSlot] = 0;
    pending.signalSlot = -1;
}

std::string cannotWrite(const std::string &path, const std::string &reason) {
    return "cannot write \"" + path + "\": " + reason;
}

std::FILE *fileOfHandle(HANDLE handle, const char *mode) {
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY);
    if (descriptor < 0) {
        CloseHandle(handle);
        return nullptr;
    }
    std::FILE *file = _fdopen(descriptor, mode);
    if (file == nullptr) _close(descriptor);
    return file;
}

// Copies the buffered picture to `to`. Returns 0 or the errno of the failure.
int copyBuffered(std::FILE *buffer, std::FILE *to) {
    if (std::fflush(buffer) != 0) return errno;
    std::rewind(buffer);
    std::vector<char> block(1 << 16);
    size_t count;
    while ((count = std::fread(block.data(), 1, block.size(), buffer)) > 0)
        if (std::fwrite(block.data(), 1, count, to) != count) return errno != 0 ? errno : EIO;
    if (std::ferror(buffer)) return EIO;
    return std::fflush(to) == 0 ? 0 : errno;
}

// Whether `path` names a device such as NUL rather than a file on a disk.
bool isDevice(const std::string &path) {
    const HANDLE handle =
        CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    const bool device = GetFileType(handle) != FILE_TYPE_DISK;
    CloseHandle(handle);
    return device;
}

// The volume and file index of the file or folder `path` names ("-": standard output's), or
// false.
bool fileIdentity(const std::string &path, BY_HANDLE_FILE_INFORMATION &information) {
    if (path == "-")
        return GetFileInformationByHandle(GetStdHandle(STD_OUTPUT_HANDLE), &information) != 0;
    const HANDLE handle =
        CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);  // folders too
    if (handle == INVALID_HANDLE_VALUE) return false;
    const bool known = GetFileInformationByHandle(handle, &information) != 0;
    CloseHandle(handle);
    return known;
}

bool sameIdentity(const BY_HANDLE_FILE_INFORMATION &a, const BY_HANDLE_FILE_INFORMATION &b) {
    return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
           a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
}

// The folder part of `path` ("." for a bare name; a drive's own folder as "C:") and its last
// name.
void splitPath(const std::string &path, std::string &folder, std::string &name) {
    const std::string::size_type slash = path.find_last_of("/\\:");
    folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
    name = slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool sameOutputFile(const std::string &a, const std::string &b) {
    if (a == "-" && b == "-") return true;
    // A device (NUL) takes both pictures as they come.
    if (a != "-" && b != "-" && isDevice(a) && isDevice(b)) return false;
    BY_HANDLE_FILE_INFORMATION first, second;
    const bool firstExists = fileIdentity(a, first), secondExists = fileIdentity(b, second);
    if (firstExists && secondExists) return sameIdentity(first, second);
    if (firstExists || secondExists || a == "-" || b == "-") return false;
    // Neither exists yet: the same name in the same folder becomes one file, and the file
    // system takes names without regard to case.
    std::string folderA, nameA, folderB, nameB;
    splitPath(a, folderA, nameA);
    splitPath(b, folderB, nameB);
    return lstrcmpiA(nameA.c_str(), nameB.c_str()) == 0 && fileIdentity(folderA, first) &&
           fileIdentity(folderB, second) && sameIdentity(first, second);
}

bool isFolder(const std::string &path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Standard output and outputs written in place get the picture only once it is complete: until
// then it goes to a file in the temporary folder that the system deletes when it is closed, by
// the program or by its end.
bool openBuffered(OutputKind kind, const std::string &path, PendingFile &pending,
                  std::string &error) {
    installControlHandler();  // nothing to remove, but an interrupted run still says so
    char folder[MAX_PATH] = "";
    char name[MAX_PATH] = "";
    if (GetTempPathA(MAX_PATH, folder) == 0 || GetTempFileNameA(folder, "spv", 0, name) == 0) {
        error = cannotWrite(path, "no temporary file: " + systemMessage(GetLastError(), folder));
        return false;
    }
    const HANDLE handle =
        CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        error = cannotWrite(path, "no temporary file: " + systemMessage(GetLastError(), name));
        DeleteFileA(name);
        return false;
    }
    pending.kind = kind;
    pending.file = fileOfHandle(handle, "w+b");
    if (pending.file == nullptr) {
        error = cannotWrite(path, std::strerror(errno));
        return false;
    }
    return true;
}

// Whether `path` is something that a rename must not replace: a symbolic link (or another
// reparse point) or a device such as NUL.
bool writtenInPlace(const std::string &path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        return true;
    return isDevice(path);
}

bool openTemporary(const std::string &path, PendingFile &pending, std::string &error) {
    const std::string::size_type slash = path.find_last_of("/\\");
    const std::string folder =
        slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    installControlHandler();
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        const std::string temporary = folder + "." + name + "." +
                                      std::to_string(GetCurrentProcessId()) + "-" +
                                      std::to_string(attempt);
        for (int slot = 0; slot < kSlots && pending.signalSlot < 0; ++slot) {
            if (slotInUse[slot] != 0 || temporary.size() >= sizeof temporaryToRemove[slot])
                continue;
            std::memcpy(temporaryToRemove[slot], temporary.c_str(), temporary.size() + 1);
            slotInUse[slot] = 1;
            pending.signalSlot = slot;
        }
        const HANDLE handle = CreateFileA(temporary.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE,
                                          nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            releaseSignalSlot(pending);
            const DWORD failure = GetLastError();
            if (failure == ERROR_FILE_EXISTS) continue;
            error = cannotWrite(path, systemMessage(failure, path));
            return false;
        }
        pending.kind = OutputKind::replaced;
        pending.temporary = temporary;
        pending.file = fileOfHandle(handle, "wb");
        if (pending.file == nullptr) {
            error = cannotWrite(path, std::strerror(errno));
            discardPendingFile(pending);
            return false;
        }
        return true;
    }
    error = cannotWrite(path, "no free temporary name beside it");
    return false;
}

void removeTemporary(PendingFile &pending) {
    if (!pending.temporary.empty()) DeleteFileA(pending.temporary.c_str());
    pending.temporary.clear();
    releaseSignalSlot(pending);
}

bool commitPendingFile(PendingFile &pending, std::string &error) {
    if (pending.kind != OutputKind::replaced) {
        const bool toStandardOutput = pending.kind == OutputKind::standardOutput;
        std::FILE *to = stdout;
        if (toStandardOutput)
            _setmode(_fileno(stdout), _O_BINARY);  // no CR before each LF of the picture
        else
            to = std::fopen(pending.path.c_str(), "wb");
        int failure = to == nullptr ? errno : copyBuffered(pending.file, to);
        if (!toStandardOutput && to != nullptr && std::fclose(to) != 0 && failure == 0)
            failure = errno;
        std::fclose(pending.file);
        pending.file = nullptr;
        if (failure == 0) return true;
        error = toStandardOutput
                    ? std::string("cannot write to standard output: ") + std::strerror(failure)
                    : cannotWrite(pending.path, std::strerror(failure));
        return false;
    }
    const bool closed = std::fclose(pending.file) == 0;
    pending.file = nullptr;
    if (!closed) {
        error = cannotWrite(pending.path, std::strerror(errno));
    } else if (!MoveFileExA(pending.temporary.c_str(), pending.path.c_str(),
                            MOVEFILE_REPLACE_EXISTING)) {
        error = cannotWrite(pending.path, systemMessage(GetLastError(), pending.path));
    } else {
        pending.temporary.clear();
        releaseSignalSlot(pending);
        return true;
    }
    removeTemporary(pending);
    return false;
}
