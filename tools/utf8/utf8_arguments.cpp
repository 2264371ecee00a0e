// Windows: the process's code page, and the command line as Windows keeps it (in UTF-16).
#include "tools/utf8/utf8_arguments.h"

#ifdef _WIN32
#include <windows.h>
#endif

bool argumentsAreUtf8(std::string &error) {
#ifdef _WIN32
    const UINT codePage = GetACP();
    if (codePage == CP_UTF8) return true;
    for (const wchar_t *c = GetCommandLineW(); *c != L'\0'; ++c)
        if (*c > 0x7F) {
            error = "this Windows reads the command line in code page " + std::to_string(codePage) +
                    ", which may change characters beyond ASCII; UTF-8 arguments need Windows "
                    "10 version 1903 or later";
            return false;
        }
#else
    (void)error;
#endif
    return true;
}
