// surface-preview: a host in miniature. Loads the plug-in as the host does, gives it a node that
// evaluates f(x, y) and the nine plot parameters, lets it draw into an off-screen GL context set
// up as a host's view, and writes the picture as a PNG. Errors are one line on standard error.
#include <cmath>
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
#include "tools/preview/output_file.h"
#include "tools/preview/preview_options.h"
#include "tools/preview/surface_function.h"

namespace {

constexpr int kUsageError = 2;
constexpr int kRunError = 1;

int fail(int status, const std::string &line) {
    std::fprintf(stderr, "surface-preview: %s\n", line.c_str());
    return status;
}

// The surface at the sample points, in the plot's model: column j at x = j / (Nx - 1), row i at
// y = i / (Ny - 1), the value as the plug-in will sample it. The view is framed around them.
std::vector<double> sampledSurface(const PreviewOptions &o, const SurfaceFunction &f) {
    std::vector<double> points;
    points.reserve(static_cast<size_t>(o.samplesX) * static_cast<size_t>(o.samplesY) * 3);
    for (int i = 0; i < o.samplesY; ++i) {
        const double v = static_cast<double>(i) / (o.samplesY - 1);
        const double y = o.yMin + v * (o.yMax - o.yMin);
        for (int j = 0; j < o.samplesX; ++j) {
            const double u = static_cast<double>(j) / (o.samplesX - 1);
            points.insert(points.end(), {u, v, f(o.xMin + u * (o.xMax - o.xMin), y)});
        }
    }
    return points;
}

}  // namespace

int main(int argc, char **argv) {
    PreviewOptions options;
    const OptionsResult read = readPreviewOptions(argc, argv, options, surfaceFunctionHelp());
    if (read.outcome == OptionsOutcome::help) {
        std::fputs(read.text.c_str(), stdout);
        return 0;
    }
    if (read.outcome == OptionsOutcome::error) return fail(kUsageError, read.text);

    HostCall call;
    std::string error;
    SurfaceFunction function;
    if (!compileSurfaceFunction(options.function, function, error)) return fail(kUsageError, error);
    call.node = function;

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

    std::vector<double> surface = sampledSurface(options, function);
    long notFinite = 0;
    for (size_t i = 2; i < surface.size(); i += 3)
        notFinite += !std::isfinite(surface[i]);
    const ViewMatrices view = computeView({options.azimuth, options.elevation, options.zScale,
                                           options.width, options.height, std::move(surface)});

    // The node's handle is its address, as the host hands out its nodes.
    setPlotParameters(call, reinterpret_cast<uintptr_t>(&call.node), options.xMin, options.xMax,
                      options.samplesX, options.subdivisionsX, options.yMin, options.yMax,
                      options.samplesY, options.subdivisionsY);
    Picture picture;
    bool drawn = renderPicture(
        options.width, options.height,
        [&] {
            applyView(view, {0, 0, options.width, options.height}, true);
            drawThroughPlugin(plugin.draw, call);
        },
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
    if (drawn && notFinite > 0)
        std::fprintf(stderr,
                     "surface-preview: warning: the function is not a finite number at %ld of %ld "
                     "sample points; the plug-in draws no surface there, and none at all when it "
                     "refines the grid\n",
                     notFinite, static_cast<long>(options.samplesX) * options.samplesY);
    if (drawn && !plugin.report.empty())
        std::fprintf(stderr, "surface-preview: the plug-in reported while loading: %s\n",
                     plugin.report.c_str());
    if (!drawn) {
        discardPendingFile(output);
        return fail(kRunError, error);
    }
    if (!writePng(output.file, picture, error)) {
        discardPendingFile(output);
        return fail(kRunError, "cannot write \"" + options.output + "\": " + error);
    }
    if (!commitPendingFile(output, error)) return fail(kRunError, error);
    std::printf("surface-preview: wrote %s (%d x %d)\n", options.output.c_str(), options.width,
                options.height);
    return 0;
}
