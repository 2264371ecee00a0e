// The load-time entry of mydll.dll, linked into the module only. The run-time start-up calls it
// for every loader notification; each call runs the whole binding and returns its result, which
// the loader heeds for the process attach alone (0 refuses the load).
#include <windows.h>

#include "hostlink/binder.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) {
    return bindHostFunctions();
}
