// The reader's one way into a file on disk, in standard C++ only, so that the same code builds for
// Windows: std::filesystem tells what the path is, std::ifstream reads spans of it. Names are
// UTF-8.
#include "tools/host-check/host_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "tools/host-check/host_image.h"

namespace {

size_t readFromFile(void *context, uint64_t offset, uint8_t *buffer, size_t count) {
    auto &stream = *static_cast<std::ifstream *>(context);
    stream.clear();
    stream.seekg(static_cast<std::streamoff>(offset));
    stream.read(reinterpret_cast<char *>(buffer), static_cast<std::streamsize>(count));
    return static_cast<size_t>(stream.gcount());
}

std::string reasonOf(const std::error_code &error) {
    if (error == std::errc::no_such_file_or_directory) return "no such file";
    if (error == std::errc::permission_denied) return "permission denied";
    return "cannot read it: " + error.message();
}

}  // namespace

HostFile::HostFile(const std::string &name) {
    // The name is UTF-8 on both platforms; a plain string would be read in the code page of
    // std::filesystem's locale on Windows, which changes what lies beyond ASCII.
    const std::filesystem::path path = std::filesystem::u8path(name);
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (error) throw HostFileError(reasonOf(error));
    if (std::filesystem::is_directory(status))
        throw HostFileError("a directory, not a program: name the host's executable file");
    if (!std::filesystem::is_regular_file(status))
        throw HostFileError(
            "not a regular file (a device, a pipe or a socket): save the program "
            "to a file and check that");
    size = std::filesystem::file_size(path, error);
    if (error) throw HostFileError(reasonOf(error));
    errno = 0;
    stream.open(path, std::ios::binary);
    if (!stream) {
        if (errno == EACCES) throw HostFileError("permission denied");
        throw HostFileError(std::string("cannot open it") +
                            (errno != 0 ? std::string(": ") + std::strerror(errno) : ""));
    }
}

ByteSource HostFile::source() {
    return {size, readFromFile, &stream};
}
