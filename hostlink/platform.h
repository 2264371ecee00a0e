// What a platform gives the binder: the host's program, a lookup of its exports by exact name, and
// a report to the user that blocks until acknowledged. One implementation per platform file; only
// bindHostFunctions calls them.
#pragma once

// The program from which the host process was started, as the context of hostProgramExport.
void *hostProgram();

// The address that `program` itself exports under exactly `name`, or null.
void *hostProgramExport(void *program, const char *name);

// Shows the binding failure text under the caption "Error Loading DLL" and waits for the user.
void reportBindingFailure(const char *text);
