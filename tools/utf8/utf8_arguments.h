// The program reads its arguments, and names its files, in UTF-8 on both platforms. Linux hands
// the bytes over as they were typed. The Windows build's manifest (utf8_code_page.manifest) makes
// UTF-8 the code page of its process, which Windows 10 since version 1903 honours (and Wine); an
// older Windows converts the command line to its own code page and loses what that cannot hold
// (π becomes p), so there the program refuses a command line beyond ASCII instead of drawing,
// reading or writing something else.
#pragma once

#include <string>

// Whether the arguments reached main as UTF-8, as typed. Otherwise false with one line in
// `error`. Called first, before anything reads an argument.
bool argumentsAreUtf8(std::string &error);
