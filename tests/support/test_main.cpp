// The main of every GoogleTest program. On Windows the standard output is switched to binary
// first: in text mode each line of the case list (--gtest_list_tests) would end in \r\n, which
// CTest's discovery of the cases takes into their names.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#endif

int main(int argc, char **argv) {
#ifdef _WIN32
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
