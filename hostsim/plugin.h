// The plug-in, loaded the way the host loads it: the module by its path, its one export by name.
// One file per platform opens the module; what the plug-in reports while it loads is kept, not
// printed.
#pragma once

#include <string>

#include "hostsim/draw_spline_function.h"

struct Plugin {
    std::string path;
    void *module = nullptr;
    DrawSplineFunction draw = nullptr;
    std::string report;  // the plug-in's load-time report in one line, or empty
};

// The plug-in that the build puts beside this program.
std::string defaultPluginPath();

// Loads the module at plugin.path and finds drawSplineFunction. Returns false with `error` set
// to one line when the module cannot be loaded (a refused load included: the line then carries
// the plug-in's report) or has no such export.
bool loadPlugin(Plugin &plugin, std::string &error);

void unloadPlugin(Plugin &plugin);
