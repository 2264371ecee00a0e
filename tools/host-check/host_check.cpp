// host-check: will the plug-in load into this host? Reads the host executable's exports without
// running it and prints what the load-failure box would list with a count (exit 1), or that every
// host function is there (exit 0). A file that cannot be checked gets one line on standard error
// and exit 2.
//   host-check [--json] [--any-module] HOST
#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "tools/host-check/host_file.h"
#include "tools/host-check/host_image.h"
#include "tools/host-check/host_verdict.h"
#include "tools/utf8/utf8_arguments.h"

namespace {

const int cannotCheck = 2;

const char usage[] = "usage: host-check [--json] [--any-module] HOST   (host-check --help)\n";

const char help[] =
    R"(usage: host-check [--json] [--any-module] HOST

Tells, without running it, whether the plug-in would load into the host executable HOST: it
looks up the library's 977 host functions in HOST as the platform's loader does when the library
binds them, and prints what the load-failure box would list, or that every one is present.

HOST is a 32-bit Windows program (PE32 .exe) for mydll.dll, or an ELF program for mydll.so.
  Windows: a name is found when GetProcAddress finds it: a binary search of the export name
    table as it is stored (a table out of order is reported, with the host functions that the
    search misses), then the name's ordinal, which must index the export address table (a bad
    entry costs that name alone); a forwarded export counts as found, with a warning that names
    the module and function it forwards to.
  ELF: a name is found when the dynamic loader finds it among the program's own dynamic symbols
    (its symbol hash table, the default version), defined in the program. A static program loads
    no plug-in: every function is reported missing, with a line that says so.
Only the headers and the tables that the loader reads are read, never the whole file.

  --json        the verdict as one line of JSON: format, present, missing rows, warnings
  --any-module  read a library (DLL, shared object) as if it were the host's executable
  --help        this text

Exit status: 0 every host function present; 1 some missing (the list, then a count line;
warnings on standard error); 2 the file cannot be checked (one line on standard error: not an
executable, truncated, or a table outside the file or its image) or a bad command line.
)";

}  // namespace

int main(int argc, char **argv) {
#ifdef _WIN32
    // The same bytes on both platforms: lines end in a line feed alone, which the console and
    // the text tools of Windows read as well, and a verdict saved on one machine compares equal
    // with one saved on the other.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#endif
    std::string utf8Error;
    if (!argumentsAreUtf8(utf8Error)) {
        std::fprintf(stderr, "host-check: %s\n", utf8Error.c_str());
        return 2;
    }
    bool json = false;
    bool anyModule = false;
    bool bad = false;
    std::string path;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            std::fputs(help, stdout);
            return 0;
        }
        if (argument == "--json" && !json) {
            json = true;
        } else if (argument == "--any-module" && !anyModule) {
            anyModule = true;
        } else if (path.empty() && !argument.empty() && argument[0] != '-') {
            path = argument;
        } else {
            bad = true;
        }
    }
    if (bad || path.empty()) {
        std::fputs(usage, stderr);
        return cannotCheck;
    }

    try {
        HostFile file(path);
        const HostImage image = readHostImage(file.source(), anyModule);
        const std::vector<MissingRow> missing = missingHostRows(image);
        if (json) {
            const std::string verdict = verdictJson(image, missing);
            std::fwrite(verdict.data(), 1, verdict.size(), stdout);
        } else {
            for (const std::string &warning : verdictWarnings(image))
                std::fprintf(stderr, "host-check: %s: warning: %s\n", path.c_str(),
                             warning.c_str());
            const std::string verdict = verdictText(missing);
            std::fwrite(verdict.data(), 1, verdict.size(), stdout);
        }
        if (std::fflush(stdout) != 0) {
            std::fprintf(stderr, "host-check: cannot write the verdict\n");
            return cannotCheck;
        }
        return missing.empty() ? 0 : 1;
    } catch (const HostFileError &error) {
        std::fprintf(stderr, "host-check: %s: %s\n", path.c_str(), error.what());
    } catch (const std::bad_alloc &) {
        std::fprintf(stderr, "host-check: %s: not enough memory to read the file\n", path.c_str());
    } catch (const std::exception &) {
        std::fprintf(stderr, "host-check: %s: the file cannot be read\n", path.c_str());
    }
    return cannotCheck;
}
