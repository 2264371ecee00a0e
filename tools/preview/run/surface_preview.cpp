// surface-preview: a host in miniature. Loads the plug-in as the host does, gives it a node that
// evaluates f(x, y) and the nine plot parameters, lets it draw into an off-screen GL context set
// up as a host's view, and writes the picture as a PNG. Errors are one line on standard error.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "hostsim/framebuffer.h"
#include "hostsim/host_calls.h"
#include "hostsim/host_view.h"
#include "hostsim/offscreen_context.h"
#include "hostsim/plugin.h"
#include "hostsim/png_writer.h"
#include "tools/preview/accuracy/accuracy_report.h"
#include "tools/preview/inputs/grid_file.h"
#include "tools/preview/inputs/surface_function.h"
#include "tools/preview/options/preview_options.h"
#include "tools/preview/output/output_file.h"
#include "tools/preview/output/shell_quoting.h"
#include "tools/preview/run/run_report.h"
#include "tools/preview/scene/drawn_surface.h"
#include "tools/preview/scene/picture_legend.h"
#include "tools/preview/scene/preview_scene.h"
#include "tools/preview/window/preview_window.h"

namespace {

constexpr int kUsageError = 2;
constexpr int kRunError = 1;

int fail(int status, const std::string &line) {
    std::fprintf(stderr, "surface-preview: %s\n", line.c_str());
    return status;
}

}  // namespace

int main(int argc, char **argv) {
    const auto start = std::chrono::steady_clock::now();
    PreviewOptions options;
    const OptionsResult read = readPreviewOptions(
        argc, argv, options, surfaceFunctionHelp() + gridFileHelp() + exitStatusHelp());
    if (read.outcome == OptionsOutcome::help) {
        std::fputs(read.text.c_str(), stdout);
        return 0;
    }
    if (read.outcome == OptionsOutcome::error) return fail(kUsageError, read.text);

    HostCall call;
    std::string error;
    SurfaceFunction function;
    if (!options.gridFile.empty()) {
        GridTable table;
        if (!readGridFile(options.gridFile, table, error) || !applyGridTable(table, options, error))
            return fail(kUsageError, error);
        function = gridFunction(table, options);
    } else if (!compileSurfaceFunction(options.function, function, error)) {
        return fail(kUsageError, error);
    }
    call.node = function;
    if (options.window) return runPreviewWindow(options, function, argc, argv);

    PendingFile output;
    if (!openPendingFile(options.output, output, error)) return fail(kRunError, error);

    Plugin plugin;
    plugin.path = options.plugin.empty() ? defaultPluginPath() : options.plugin;
    if (!loadPlugin(plugin, error)) {
        discardPendingFile(output);
        return fail(kRunError, error);
    }

    OffscreenContext *context = createOffscreenContext(error);
    if (context == nullptr) {
        unloadPlugin(plugin);
        discardPendingFile(output);
        return fail(kRunError, error);
    }

    const PreviewScene scene = makePreviewScene(options, function);
    const DrawnSurface &drawnSurface = scene.drawnSurface;
    const double zScale = scene.zScale;
    const std::vector<double> &pluginFrame = scene.pluginFrame;
    setPreviewParameters(call, options);
    Picture picture;
    bool drawn = renderPicture(
        options.width, options.height, [&] { drawPreviewScene(scene, options, plugin.draw, call); },
        picture, error);
    destroyOffscreenContext(context);
    unloadPlugin(plugin);

    if (drawn && call.parvalCalls == 0) {
        // A plug-in that is loaded but did not bind stays inert: it never asks for a parameter.
        error = "the plug-in \"" + plugin.path + "\" " +
                (plugin.report.empty()
                     ? std::string("drew nothing: it never asked for its parameters")
                     : "could not bind to this program and drew nothing: " + plugin.report);
        drawn = false;
    } else if (drawn && call.strayCalls > 0) {
        error = "the plug-in \"" + plugin.path +
                "\" called _parval or nodefunction with a context, index, node or argument that "
                "it was never given";
        drawn = false;
    }
    if (drawn) {
        std::vector<std::string> warnings = surfaceWarnings(options, drawnSurface);
        const std::string lean = leanWarning(drawnSurface, pluginFrame[10]);
        if (!lean.empty()) warnings.push_back(lean);
        for (const std::string &line : warnings)
            std::fprintf(stderr, "surface-preview: warning: %s\n", line.c_str());
    }
    if (drawn && !plugin.report.empty())
        std::fprintf(stderr, "surface-preview: the plug-in reported while loading: %s\n",
                     plugin.report.c_str());
    if (!drawn) {
        discardPendingFile(output);
        return fail(kRunError, error);
    }
    if (!writePng(output.file, picture, error, {{"Command line", shellCommandLine(argc, argv)}})) {
        discardPendingFile(output);
        return fail(kRunError, "cannot write \"" + options.output + "\": " + error);
    }
    if (!commitPendingFile(output, error)) return fail(kRunError, error);
    // Standard output may carry the picture itself (-o -): the line then goes to standard error.
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    std::fprintf(
        reportStream(output), "surface-preview: %s\n",
        summaryLine(options, outputName(output), drawnSurface, zScale, seconds.count()).c_str());
    if ((options.accuracy || !options.errorMap.empty()) &&
        !reportAccuracy(options, function, argc, argv, reportStream(output), error))
        return fail(kRunError, error);
    return drawsNoSurface(drawnSurface) ? kNoSurfaceStatus : 0;
}
