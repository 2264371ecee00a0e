// Loading the plug-in: its module and its one export.
#include "hostsim/plugin.h"

#include "hostsim/plugin_module.h"

bool loadPlugin(Plugin &plugin, std::string &error) {
    void *module = openPluginModule(plugin.path, plugin.report, error);
    if (module == nullptr) return false;
    auto draw =
        reinterpret_cast<DrawSplineFunction>(pluginModuleExport(module, "drawSplineFunction"));
    // The module is closed again here, and plugin.module and plugin.draw keep their earlier
    // values; plugin.report may already be set.
    if (draw == nullptr) {
        error = "the plug-in \"" + plugin.path + "\" has no drawSplineFunction";
        closePluginModule(module);
        return false;
    }
    plugin.module = module;
    plugin.draw = draw;
    return true;
}

// `draw` points into the module's code, so it is cleared with the handle. A second call then does
// nothing.
void unloadPlugin(Plugin &plugin) {
    if (plugin.module != nullptr) closePluginModule(plugin.module);
    plugin.module = nullptr;
    plugin.draw = nullptr;
}
