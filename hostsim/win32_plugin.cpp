// The plug-in's module on Windows: LoadLibrary, which runs the plug-in's DllMain, and
// GetProcAddress. A plug-in that cannot bind shows a message box and refuses the load; its boxes
// are read and dismissed while it loads, so that the report reaches the error line and nothing
// waits for a click.
#include <windows.h>

#include "hostsim/plugin.h"
#include "hostsim/plugin_module.h"
#include "hostsim/plugin_report.h"
#include "hostsim/win32_message_boxes.h"
#include "hostsim/win32_system_message.h"

std::string defaultPluginPath() {
    char self[MAX_PATH] = "";
    const DWORD length = GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string path(self, length);
    return path.substr(0, path.find_last_of("/\\") + 1) + "mydll.dll";
}

void *openPluginModule(const std::string &path, std::string &report, std::string &error) {
    char full[MAX_PATH] = "";
    if (GetFullPathNameA(path.c_str(), MAX_PATH, full, nullptr) == 0)
        lstrcpynA(full, path.c_str(), MAX_PATH);

    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    beginReadingMessageBoxes();
    HMODULE module = LoadLibraryExA(full, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    const DWORD failure = GetLastError();
    const std::vector<MessageBoxText> boxes = endReadingMessageBoxes();
    // The first box is the report; a second one (the unload after a refusal) repeats it.
    report = boxes.empty() || (boxes[0].caption.empty() && boxes[0].text.empty())
                 ? std::string()
                 : oneLineReport(boxes[0].caption, boxes[0].text);
    if (module != nullptr) return module;
    if (!report.empty())
        error = "the plug-in \"" + path +
                "\" could not bind to this program and refused to load: " + report;
    else
        error = "cannot load the plug-in \"" + path + "\": " + systemMessage(failure, path);
    return nullptr;
}

void *pluginModuleExport(void *module, const char *name) {
    return reinterpret_cast<void *>(GetProcAddress(static_cast<HMODULE>(module), name));
}

void closePluginModule(void *module) {
    FreeLibrary(static_cast<HMODULE>(module));
}
