// A small host for the plug-in: loads mydll from its plug-in folder, as the host does, calls
// drawSplineFunction once for a 3 x 2 plot and prints what happened. The lacking build exports
// only some of the host's functions and shows the plug-in refusing (Windows) or staying inert
// (Linux); there, a watcher presses OK on each "Error Loading DLL" box and prints its text.
//   host_smoke [plug-in folder]      (default: the current folder)
// Exits with 0 when the plug-in behaved as it should with this host.
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/host_calls.h"

#ifdef _WIN32
#include <windows.h>

#include "tests/support/host_box_watcher.h"
#else
#include <dlfcn.h>
#endif

namespace {

using DrawSplineFunction = double (*)(int, int, int, int, int, int, void *);

#ifdef HOST_SMOKE_LACKING
constexpr bool lacking = true;
#else
constexpr bool lacking = false;
#endif

// Calls the plot once; true when it read its parameters and sampled the node through this host.
bool drawOnce(DrawSplineFunction draw) {
    resetHostCalls();
    const double result = draw(0, 0, 0, 0, 0, 0, hostCallContext());
    std::printf(
        "host-smoke: drawSplineFunction returned %g after %d parameter reads and %d node "
        "evaluations\n",
        result, hostCalls.parval, hostCalls.nodefunction);
    return result == 0.0 && hostCalls.parval == plotParameterReads &&
           hostCalls.nodefunction == plotSamples && hostCalls.foreignContext == 0;
}

}  // namespace

int main(int argc, char **argv) {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::printf("host-smoke: a host that exports %s of the host functions\n",
                lacking ? "only some" : "all 977");
#ifdef _WIN32
    std::string folder;
    if (argc > 1) {
        folder = argv[1];
    } else {
        char current[MAX_PATH];
        folder.assign(current, GetCurrentDirectoryA(MAX_PATH, current));
    }
    const std::string path = folder + "\\mydll.dll";
    std::printf("host-smoke: LoadLibrary(%s)\n", path.c_str());
    startBoxWatcher();
    HMODULE library = LoadLibraryA(path.c_str());
    const DWORD error = GetLastError();
    const std::vector<std::string> boxes = stopBoxWatcher();
    for (const std::string &text : boxes) {
        std::printf("host-smoke: message box \"Error Loading DLL\", OK pressed:\n%s", text.c_str());
    }
    if (library == nullptr) {
        std::printf("host-smoke: the load was refused (error %lu) after %zu message boxes\n",
                    static_cast<unsigned long>(error), boxes.size());
        return lacking && boxes.size() == 2 && error == ERROR_DLL_INIT_FAILED ? 0 : 1;
    }
    std::printf("host-smoke: loaded, %zu message boxes\n", boxes.size());
    auto draw = reinterpret_cast<DrawSplineFunction>(
        reinterpret_cast<void *>(GetProcAddress(library, "drawSplineFunction")));
    const bool drew = draw != nullptr && drawOnce(draw);
    FreeLibrary(library);
    return !lacking && boxes.empty() && drew ? 0 : 1;
#else
    const std::string path = std::string(argc > 1 ? argv[1] : ".") + "/mydll.so";
    std::printf("host-smoke: dlopen(%s)\n", path.c_str());
    void *library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        std::printf("host-smoke: %s\n", dlerror());
        return 1;
    }
    auto draw = reinterpret_cast<DrawSplineFunction>(dlsym(library, "drawSplineFunction"));
    if (draw == nullptr) return 1;
    std::printf("host-smoke: loaded\n");
    const bool drew = drawOnce(draw);
    if (lacking) std::printf("host-smoke: the binding failed, so the plug-in stays inert\n");
    dlclose(library);
    return drew != lacking ? 0 : 1;
#endif
}
