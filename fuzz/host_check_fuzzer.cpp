// host-check's reading of executables on arbitrary bytes, as a program and as any module: every
// input either gives a verdict or a HostFileError, never another exception, a crash, undefined
// behaviour or a read outside the bytes. Seeds: a small ELF program and a small Windows program
// (a few lines of C built with gcc and i686-w64-mingw32-gcc) that export a few of the host's
// names, a cut copy of the latter, and hand-made Windows hosts (an unsorted name table, a bad
// ordinal, forwarders).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "tools/host-check/byte_source.h"
#include "tools/host-check/host_image.h"
#include "tools/host-check/host_verdict.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    for (const bool anyModule : {false, true}) {
        try {
            const HostImage image = readHostImage(memorySource(bytes), anyModule);
            const std::vector<MissingRow> missing = missingHostRows(image);
            verdictText(missing);
            verdictJson(image, missing);
        } catch (const HostFileError &) {
            // A file that cannot be checked: host-check's exit status 2.
        }
    }
    return 0;
}
