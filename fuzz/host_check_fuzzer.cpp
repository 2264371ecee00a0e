// host-check's reading of executables on arbitrary bytes: every input either gives a verdict or
// a HostFileError, never another exception, a crash or undefined behaviour. Seeds: a small ELF
// program and a small Windows program (a few lines of C built with gcc and i686-w64-mingw32-gcc)
// that export a few of the host's names, and a cut copy of the latter.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "tools/host-check/host_image.h"
#include "tools/host-check/host_verdict.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    try {
        const HostImage image = readHostImage(bytes);
        const std::vector<MissingRow> missing = missingHostRows(image);
        verdictText(missing);
        verdictJson(image, missing);
    } catch (const HostFileError &) {
        // A file that cannot be checked: host-check's exit status 2.
    }
    return 0;
}
