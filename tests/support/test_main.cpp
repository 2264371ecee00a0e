// The main of every GoogleTest program. On Windows the standard output is switched to binary
// first: in text mode each line of the case list (--gtest_list_tests) would end in \r\n, which
// CTest's discovery of the cases takes into their names.
#include <gtest/gtest.h>

#include <cstdio>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#endif

int main(int argc, char **argv) {
#ifdef _WIN32
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();
#ifdef _WIN32
    // Under Wine a process now and then crashes while it ends, its tests already passed. The
    // outcome is known here: the process ends at once with it, without the run-time's and the
    // DLLs' teardown, which no test checks (a test that needs a DLL's detach unloads it itself).
    std::fflush(stdout);
    std::fflush(stderr);
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
#endif
    return status;
}
