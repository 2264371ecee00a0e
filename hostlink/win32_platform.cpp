// The binder's platform on Windows: the exports of the executable that started the process, by
// exact name, and a message box. Called by bindHostFunctions only.
#include <windows.h>

#include "hostlink/platform.h"

// With a null name, GetModuleHandleA always yields the process's executable: used untested.
void *hostProgram() {
    return GetModuleHandleA(nullptr);
}

void *hostProgramExport(void *program, const char *name) {
    return reinterpret_cast<void *>(GetProcAddress(static_cast<HMODULE>(program), name));
}

// Modal: returns when the user has pressed OK. No owner window, no icon; the result is ignored.
void reportBindingFailure(const char *text) {
    MessageBoxA(nullptr, text, "Error Loading DLL", MB_OK);
}
