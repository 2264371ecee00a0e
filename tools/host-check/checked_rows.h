// The host function table as host-check reads it: every row with both platforms' lookup names,
// taken from the library's own table file, so that the check and the binder cannot drift apart.
#pragma once

#include "hostlink/host_table.h"

struct CheckedRow {
    const char *windowsName;  // what GetProcAddress is asked for in a Windows host
    const char *elfName;      // what the ELF build looks up in a Linux host
    const char *listed;       // the name that the failure text lists
};

inline constexpr CheckedRow checkedRows[] = {
#define HOST_ROW(name) {name, name, name},
#define HOST_ROW_AS(name, listed) {name, name, listed},
#define HOST_ROW_DECORATED(msvcName, itaniumName, listed) {msvcName, itaniumName, listed},
#include "hostlink/host_functions.def"
#undef HOST_ROW
#undef HOST_ROW_AS
#undef HOST_ROW_DECORATED
};

static_assert(sizeof checkedRows / sizeof checkedRows[0] == hostRowCount,
              "host-check reads every row of the host function table");
