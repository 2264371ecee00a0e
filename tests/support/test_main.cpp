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
    // Under Wine a process now and then crashes while it ends, its tests already passed, even
    // after TerminateProcess. So the outcome is written as the program's last line, which CTest
    // takes as the result in place of the exit status (discover_gtests, tests/CMakeLists.txt):
    // a crash before it still fails. Then the process ends at once, without the run-time's and
    // the DLLs' teardown, which no test checks (a test that needs a DLL's detach unloads it
    // itself). The case list of --gtest_list_tests is left as it is.
    if (!GTEST_FLAG_GET(list_tests))
        std::printf("test outcome: %s\n", status == 0 ? "passed" : "failed");
    std::fflush(stdout);
    std::fflush(stderr);
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
#endif
    return status;
}
