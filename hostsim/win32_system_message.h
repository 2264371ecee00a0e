// Windows error codes as the one-line text the preview reports.
#pragma once

#include <windows.h>

#include <string>

// The system's message for `code`, without its trailing full stop and line break; "error N" when
// the system has none. Several messages name the file they are about with an insert ("Bad EXE
// format for %1"): `file` is put there, in quotes; other inserts are left out.
std::string systemMessage(DWORD code, const std::string &file);
