// Lets another test compare its verdict with what the library reported in a module-load test:
// when MODULE_LOAD_REPORT names a file, the report (empty for a good load) is written there byte
// for byte. A report that cannot be written fails the test: the comparison would otherwise read
// whatever an earlier run left there.
#pragma once

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

inline void saveReportWhenAsked(const std::string &report) {
    const char *path = std::getenv("MODULE_LOAD_REPORT");
    if (path == nullptr) return;
    std::FILE *file = std::fopen(path, "wb");
    if (file == nullptr) {
        ADD_FAILURE() << "cannot write the report to " << path << ": " << std::strerror(errno);
        return;
    }
    const bool written = std::fwrite(report.data(), 1, report.size(), file) == report.size();
    if (std::fclose(file) != 0 || !written)
        ADD_FAILURE() << "the report was not written whole to " << path;
}
