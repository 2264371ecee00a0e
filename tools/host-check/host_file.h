// A host file opened for reads at any offset. Only a regular file is read: a directory, a device
// such as /dev/zero or a pipe has no size to check the headers' claims against.
#pragma once

#include <fstream>
#include <string>

#include "tools/host-check/byte_source.h"

class HostFile {
  public:
    // Throws HostFileError, with one line in host-check's words, when the file cannot be read.
    explicit HostFile(const std::string &name);
    HostFile(const HostFile &) = delete;
    HostFile &operator=(const HostFile &) = delete;

    // Reads through this object, which must outlive the source.
    ByteSource source();

  private:
    std::ifstream stream;
    uint64_t size = 0;
};
