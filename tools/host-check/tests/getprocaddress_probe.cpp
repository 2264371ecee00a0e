// Asks the Windows loader itself about a host file: loads it as a module and looks every row of
// the host function table up in it with GetProcAddress, by the name that the library's binder
// asks for; prints each name that the loader does not find, one a line, in table order.
//   getprocaddress_probe HOST.exe
#include <windows.h>

#include <cstdio>

#include "tools/host-check/checked_rows.h"

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fputs("usage: getprocaddress_probe HOST.exe\n", stderr);
        return 2;
    }
    HMODULE module = LoadLibraryExA(argv[1], nullptr, 0);
    if (module == nullptr) {
        std::fprintf(stderr, "getprocaddress_probe: cannot load %s: error %lu\n", argv[1],
                     GetLastError());
        return 2;
    }
    for (const CheckedRow &row : checkedRows)
        if (GetProcAddress(module, row.windowsName) == nullptr)
            std::printf("%s\n", row.windowsName);
    return 0;
}
