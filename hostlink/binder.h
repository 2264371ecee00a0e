// The binder as the load-time entry runs it: the whole host function table, bound against the
// host's own program, with the platform's report of the failed rows.
#pragma once

// Binds all 977 rows; on failure shows the failure text (caption "Error Loading DLL") and waits
// for the user before it returns. Returns 1 when every row was bound, else 0.
int bindHostFunctions();
