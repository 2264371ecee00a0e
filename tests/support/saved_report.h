// Lets another test compare its verdict with what the library reported in a module-load test:
// when MODULE_LOAD_REPORT names a file, the report (empty for a good load) is written there byte
// for byte.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

inline void saveReportWhenAsked(const std::string &report) {
    const char *path = std::getenv("MODULE_LOAD_REPORT");
    if (path == nullptr) return;
    std::FILE *file = std::fopen(path, "wb");
    if (file == nullptr) return;
    std::fwrite(report.data(), 1, report.size(), file);
    std::fclose(file);
}
