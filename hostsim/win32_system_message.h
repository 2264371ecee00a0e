// Windows error codes as the one-line text the preview reports.
#pragma once

#include <windows.h>

#include <string>

// The system's message for `code`, without its trailing full stop and line break; "error N" when
// the system has none.
std::string systemMessage(DWORD code);
