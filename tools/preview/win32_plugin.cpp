// Loading the plug-in on Windows: LoadLibrary, which runs the plug-in's DllMain, and
// GetProcAddress. A plug-in that cannot bind shows a message box and refuses the load; while it
// loads, a hook on this thread reads any message box as it opens and presses its OK, so that the
// report reaches the error line and nothing waits for a click.
#include <windows.h>

#include <vector>

#include "tools/preview/plugin.h"
#include "tools/preview/win32_system_message.h"

namespace {

HHOOK boxWatcher = nullptr;
std::string boxCaption;
std::string boxText;

std::string windowText(HWND window) {
    std::vector<char> text(static_cast<size_t>(GetWindowTextLengthA(window)) + 1);
    GetWindowTextA(window, text.data(), static_cast<int>(text.size()));
    return text.data();
}

LRESULT CALLBACK watchMessageBoxes(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE) {
        HWND window = reinterpret_cast<HWND>(wParam);
        char windowClass[16] = "";
        GetClassNameA(window, windowClass, sizeof windowClass);
        if (lstrcmpA(windowClass, "#32770") == 0) {
            // The first box is the report; a second one (the unload after a refusal) repeats it.
            if (boxCaption.empty() && boxText.empty()) {
                boxCaption = windowText(window);
                HWND message = GetDlgItem(window, 0xFFFF);  // a message box's text control
                if (message != nullptr) boxText = windowText(message);
            }
            PostMessageA(window, WM_COMMAND, IDOK, 0);
        }
    }
    return CallNextHookEx(boxWatcher, code, wParam, lParam);
}

}  // namespace

std::string defaultPluginPath() {
    char self[MAX_PATH] = "";
    const DWORD length = GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string path(self, length);
    return path.substr(0, path.find_last_of("/\\") + 1) + "mydll.dll";
}

bool loadPlugin(Plugin &plugin, std::string &error) {
    char full[MAX_PATH] = "";
    if (GetFullPathNameA(plugin.path.c_str(), MAX_PATH, full, nullptr) == 0)
        lstrcpynA(full, plugin.path.c_str(), MAX_PATH);

    boxCaption.clear();
    boxText.clear();
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    boxWatcher = SetWindowsHookExA(WH_CBT, watchMessageBoxes, nullptr, GetCurrentThreadId());
    HMODULE module = LoadLibraryExA(full, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    const DWORD failure = GetLastError();
    if (boxWatcher != nullptr) UnhookWindowsHookEx(boxWatcher);
    boxWatcher = nullptr;
    const std::string report =
        boxCaption.empty() && boxText.empty() ? std::string() : oneLineReport(boxCaption, boxText);

    if (module == nullptr) {
        if (!report.empty())
            error = "the plug-in \"" + plugin.path +
                    "\" could not bind to this program and refused to load: " + report;
        else
            error = "cannot load the plug-in \"" + plugin.path + "\": " + systemMessage(failure);
        return false;
    }
    auto draw = reinterpret_cast<DrawSplineFunction>(
        reinterpret_cast<void *>(GetProcAddress(module, "drawSplineFunction")));
    if (draw == nullptr) {
        error = "the plug-in \"" + plugin.path + "\" has no drawSplineFunction";
        FreeLibrary(module);
        return false;
    }
    plugin.module = module;
    plugin.draw = draw;
    plugin.report = report;
    return true;
}

void unloadPlugin(Plugin &plugin) {
    if (plugin.module != nullptr) FreeLibrary(static_cast<HMODULE>(plugin.module));
    plugin.module = nullptr;
    plugin.draw = nullptr;
}
