// The platform's part of loading the plug-in, one file per platform (posix_plugin.cpp,
// win32_plugin.cpp, which also define defaultPluginPath); plugin.cpp builds loadPlugin on it.
#pragma once

#include <string>

// Loads the module at `path` as the host does, running the plug-in's binding. Returns the module,
// with `report` set to what the plug-in reported while it loaded (in one line, or empty); or null
// with `error` set to one line (for a refused load, the line carries the report).
void *openPluginModule(const std::string &path, std::string &report, std::string &error);

// The module's export of that name, or null.
void *pluginModuleExport(void *module, const char *name);

void closePluginModule(void *module);
