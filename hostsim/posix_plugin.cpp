// The plug-in's module on ELF systems: dlopen, which runs the plug-in's binding at once, and
// dlsym. The plug-in reports a failed binding on standard error and stays loaded: that report is
// caught in a temporary file while the plug-in loads.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "hostsim/plugin.h"
#include "hostsim/plugin_module.h"
#include "hostsim/plugin_report.h"

namespace {

// Runs `load` with standard error going into a temporary file, and returns what was written.
// Standard error's flushes and the temporary file's close have no failure that could be reported
// anywhere: their results are left unread.
template <typename Load>
std::string capturingStandardError(Load load) {
    (void)std::fflush(stderr);
    std::FILE *capture = std::tmpfile();
    const int saved = capture != nullptr ? dup(STDERR_FILENO) : -1;
    if (saved < 0 || dup2(fileno(capture), STDERR_FILENO) < 0) {
        if (saved >= 0) close(saved);
        if (capture != nullptr) (void)std::fclose(capture);
        load();
        return {};
    }
    load();
    (void)std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);

    std::string written;
    std::rewind(capture);
    std::vector<char> buffer(4096);
    size_t count;
    while ((count = std::fread(buffer.data(), 1, buffer.size(), capture)) > 0)
        written.append(buffer.data(), count);
    (void)std::fclose(capture);
    return written;
}

}  // namespace

std::string defaultPluginPath() {
    std::vector<char> self(4096);
    const ssize_t length = readlink("/proc/self/exe", self.data(), self.size() - 1);
    if (length <= 0) return "./mydll.so";
    std::string path(self.data(), static_cast<size_t>(length));
    return path.substr(0, path.rfind('/') + 1) + "mydll.so";
}

void *openPluginModule(const std::string &path, std::string &report, std::string &error) {
    // A name without a slash would be looked up on the library path, not taken as a file.
    const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
    void *module = nullptr;
    const std::string written =
        capturingStandardError([&] { module = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL); });
    if (module == nullptr) {
        // dlerror's text starts with the file's name, which the line already gives.
        std::string reason = dlerror();
        if (reason.rfind(file + ": ", 0) == 0) reason.erase(0, file.size() + 2);
        error = "cannot load the plug-in \"" + path + "\": " + reason;
        return nullptr;
    }
    // The first line of the report is its caption.
    const std::string::size_type end = written.find('\n');
    report = end == std::string::npos
                 ? oneLineReport(std::string(), written)
                 : oneLineReport(written.substr(0, end), written.substr(end + 1));
    return module;
}

void *pluginModuleExport(void *module, const char *name) {
    return dlsym(module, name);
}

void closePluginModule(void *module) {
    dlclose(module);
}
