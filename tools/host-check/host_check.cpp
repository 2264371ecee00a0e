// host-check: will the plug-in load into this host? Reads the host executable's exports without
// running it and prints what the load-failure box would list (exit 1), or that every host function
// is there (exit 0). A file that cannot be checked gets one line on standard error and exit 2.
//   host-check [--json] HOST
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/host-check/host_image.h"
#include "tools/host-check/host_verdict.h"

namespace {

const int cannotCheck = 2;

// The whole file, or a HostFileError that says why it cannot be read.
std::vector<uint8_t> readFile(const std::string &path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw HostFileError(std::string("cannot open: ") + std::strerror(errno));
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                               std::istreambuf_iterator<char>());
    if (file.bad()) throw HostFileError("cannot read the file");
    return bytes;
}

}  // namespace

int main(int argc, char **argv) {
    bool json = false;
    std::string path;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--json" && !json) {
            json = true;
        } else if (path.empty() && !argument.empty() && argument[0] != '-') {
            path = argument;
        } else {
            path.clear();
            break;
        }
    }
    if (path.empty()) {
        std::fputs("usage: host-check [--json] HOST\n", stderr);
        return cannotCheck;
    }

    try {
        const HostImage image = readHostImage(readFile(path));
        const std::vector<MissingRow> missing = missingHostRows(image);
        const std::string verdict = json ? verdictJson(image, missing) : verdictText(missing);
        std::fwrite(verdict.data(), 1, verdict.size(), stdout);
        return missing.empty() ? 0 : 1;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "host-check: %s: %s\n", path.c_str(), error.what());
        return cannotCheck;
    }
}
