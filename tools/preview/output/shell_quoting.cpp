// Shell quoting of the command line.
#include "tools/preview/output/shell_quoting.h"

#include <cstring>

std::string shellWord(const std::string &text) {
    const char *plain = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_@%+=:,./-";
    bool quote = text.empty();
    for (char c : text)
        quote = quote || std::strchr(plain, c) == nullptr || c == '\0';
    if (!quote) return text;
    std::string word = "'";
    for (char c : text)
        word += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return word + "'";
}

std::string shellCommandLine(int argc, const char *const *argv) {
    // The program by its name, not by the path it was started from: the picture may be made
    // again anywhere the program is.
    std::string line = "surface-preview";
    for (int i = 1; i < argc; ++i)
        line += " " + shellWord(argv[i]);
    return line;
}
