// The command line of a run as a shell takes it back: what a picture's file carries, so that the
// picture can be made again.
#pragma once

#include <string>

// "surface-preview" and argv[1..argc-1], each argument quoted for a POSIX shell where it needs it.
std::string shellCommandLine(int argc, const char *const *argv);

// `text` as one shell word: as it is when it holds only characters that no shell treats
// specially, in single quotes otherwise (a single quote in it as '\'').
std::string shellWord(const std::string &text);
