// surface-preview: a host in miniature. Loads the plug-in as the host does, gives it a node that
// evaluates f(x, y) and the nine plot parameters, lets it draw into an off-screen GL context set
// up as a host's view, and writes the picture (PNG, SVG, PDF or EPS). Errors are one line on
// standard error.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "hostsim/picture.h"
#include "tools/preview/accuracy/accuracy_report.h"
#include "tools/preview/inputs/expression_function.h"
#include "tools/preview/inputs/grid_file.h"
#include "tools/preview/inputs/surface_function.h"
#include "tools/preview/options/preview_options.h"
#include "tools/preview/output/grid_export.h"
#include "tools/preview/output/output_file.h"
#include "tools/preview/output/picture_file.h"
#include "tools/preview/output/shell_quoting.h"
#include "tools/preview/output/vector_picture.h"
#include "tools/preview/run/exit_status.h"
#include "tools/preview/run/plugin_session.h"
#include "tools/preview/run/run_report.h"
#include "tools/preview/scene/drawn_surface.h"
#include "tools/preview/scene/preview_scene.h"
#include "tools/preview/window/preview_window.h"
#include "tools/utf8/utf8_arguments.h"

namespace {

int fail(int status, const std::string &line) {
    std::fprintf(stderr, "surface-preview: %s\n", line.c_str());
    return status;
}

// What the run tells besides its report: the drawn surface's warnings and what the plug-in
// reported while it loaded, on standard error.
void printWarnings(const PreviewOptions &options, const PreviewScene &scene,
                   const std::string &loadReport) {
    std::vector<std::string> warnings = surfaceWarnings(options, scene.drawnSurface);
    const std::string lean = leanWarning(scene.drawnSurface, scene.depthPerValue);
    if (!lean.empty()) warnings.push_back(lean);
    for (const std::string &line : warnings)
        std::fprintf(stderr, "surface-preview: warning: %s\n", line.c_str());
    if (!loadReport.empty())
        std::fprintf(stderr, "surface-preview: the plug-in reported while loading: %s\n",
                     loadReport.c_str());
}

// The report is the run's answer: one that could not be written (standard output full or gone)
// leaves the run failed, with `error` saying so.
bool reportWritten(std::FILE *report, std::string &error) {
    errno = 0;
    if (std::fflush(report) == 0 && std::ferror(report) == 0) return true;
    error = std::string("cannot write the report to ") +
            (report == stderr ? "standard error" : "standard output") +
            (errno != 0 ? std::string(": ") + std::strerror(errno) : "");
    return false;
}

// Draws the picture through the plug-in in an off-screen context of its own, both released
// before it returns, and writes it into `output` (not yet committed). `loadReport` gets what the
// plug-in reported while it loaded.
bool drawPicture(const PreviewOptions &options, const SurfaceFunction &function,
                 PreviewScene &scene, PendingFile &output, const std::string &commandLine,
                 std::string &loadReport, std::string &error) {
    PluginSession session(function);
    if (!session.load(options.plugin, error)) return false;
    OffscreenGl gl;
    if (!gl.create(error)) return false;
    scene = makePreviewScene(options, function);
    // The plate, the legend's boxes and its bar's steps come with the grid's cells.
    const long long polygons = scene.drawnSurface.drawnCells + 256;
    const auto render = [&](const std::function<void()> &frame, std::string &renderError) {
        return drawPictureFile(output, options.width, options.height, frame, polygons, commandLine,
                               renderError);
    };
    if (!session.draw(scene, options, render, error)) return false;
    loadReport = session.loadReport();
    return true;
}

// A vector file holds every cell of the grid as a polygon: one that would hold more than the
// limit is refused before anything is drawn. Empty when the output takes the options.
std::string vectorLimitError(const PreviewOptions &o) {
    const PictureFormat format = pictureFormatOf(o.output);
    if (format == PictureFormat::png) return {};
    const long long columns = static_cast<long long>(o.samplesX - 1) * o.subdivisionsX;
    const long long rows = static_cast<long long>(o.samplesY - 1) * o.subdivisionsY;
    if (columns * rows <= kMaxVectorCells) return {};
    return "--output \"" + o.output + "\": the grid drawn has " + std::to_string(columns) + " x " +
           std::to_string(rows) + " = " + std::to_string(columns * rows) +
           " cells; a vector picture (" + pictureFormatName(format) + ") takes at most " +
           std::to_string(kMaxVectorCells) +
           ", each cell a polygon of the file: use fewer samples or subdivisions, or a PNG";
}

// Two of the files named, however their paths are spelt, that are one file: the picture and the
// error map, a picture or the exported grid and the --grid table, the exported grid and a picture.
// Empty when every file is a file of its own.
std::string oneFileTwice(const PreviewOptions &options) {
    if (!options.errorMap.empty() && sameOutputFile(options.output, options.errorMap))
        return "--output \"" + options.output + "\" and --error-map \"" + options.errorMap +
               "\" are one file: give the error map a name of its own";
    // A picture written over the table it is drawn from would lose the data.
    for (const std::string *written : {&options.output, &options.errorMap})
        if (!options.gridFile.empty() && !written->empty() && *written != "-" &&
            sameOutputFile(*written, options.gridFile))
            return "\"" + *written + "\" is the --grid file \"" + options.gridFile +
                   "\": write the picture to another file";
    // The exported table is a file of its own, and never the table that it is drawn from.
    if (!options.exportGrid.empty()) {
        for (const std::string *picture : {&options.output, &options.errorMap})
            if (!picture->empty() && sameOutputFile(*picture, options.exportGrid))
                return "--export-grid \"" + options.exportGrid + "\" and \"" + *picture +
                       "\" are one file: give the grid a name of its own";
        if (!options.gridFile.empty() && sameOutputFile(options.exportGrid, options.gridFile))
            return "--export-grid \"" + options.exportGrid +
                   "\" is the --grid file: write the grid to another file";
    }
    return {};
}

// The surface to draw: the --grid table (whose shape sets the sample counts), or the function.
bool readSurfaceFunction(PreviewOptions &options, SurfaceFunction &function, std::string &error) {
    if (!options.gridFile.empty()) {
        GridTable table;
        if (!readGridFile(options.gridFile, table, error) || !applyGridTable(table, options, error))
            return false;
        function = gridFunction(table, options);
        return true;
    }
    return compileSurfaceFunction(options.function, function, error);
}

}  // namespace

int main(int argc, char **argv) {
    const auto start = std::chrono::steady_clock::now();
    std::string error;
    if (!argumentsAreUtf8(error)) return fail(kExitUsage, error);
    PreviewOptions options;
    const OptionsResult read = readPreviewOptions(
        argc, argv, options, surfaceFunctionHelp() + gridFileHelp() + exitStatusHelp());
    if (read.outcome == OptionsOutcome::help) {
        std::fputs(read.text.c_str(), stdout);
        return kExitSuccess;
    }
    if (read.outcome == OptionsOutcome::error) return fail(kExitUsage, read.text);
    const std::string clash = oneFileTwice(options);
    if (!clash.empty()) return fail(kExitUsage, clash);

    SurfaceFunction function;
    if (!readSurfaceFunction(options, function, error)) return fail(kExitUsage, error);
    if (options.window) return runPreviewWindow(options, function, argc, argv);

    const std::string tooLarge = vectorLimitError(options);
    if (!tooLarge.empty()) return fail(kExitUsage, tooLarge);

    // Every output is opened before any work, so that one that cannot be written is told first;
    // each is discarded unless it is written whole.
    PendingFile output, errorMap, gridExport;
    if (!openPendingFile(options.output, output, error)) return fail(kExitFailure, error);
    if (!options.errorMap.empty() && !openPendingFile(options.errorMap, errorMap, error))
        return fail(kExitFailure, error);
    if (!options.exportGrid.empty() && !openPendingFile(options.exportGrid, gridExport, error))
        return fail(kExitFailure, error);

    const std::string commandLine = shellCommandLine(argc, argv);
    PreviewScene scene;
    std::string loadReport;
    if (!drawPicture(options, function, scene, output, commandLine, loadReport, error))
        return fail(kExitFailure, error);
    printWarnings(options, scene, loadReport);

    if (!commitPendingFile(output, error)) return fail(kExitFailure, error);
    if (!options.exportGrid.empty() &&
        !writeGridExport(gridExport, scene.drawnSurface, options, error))
        return fail(kExitFailure, error);
    // Standard output may carry the picture itself (-o -): the line then goes to standard error.
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    std::FILE *report = reportStream(output) == stderr ? stderr : reportStream(errorMap);
    std::fprintf(
        report, "surface-preview: %s\n",
        summaryLine(options, outputName(output), scene.drawnSurface, scene.zScale, seconds.count())
            .c_str());
    bool compared = true;
    if ((options.accuracy || !options.errorMap.empty()) &&
        !reportAccuracy(options, scene.drawnSurface, function, argc, argv, report, errorMap,
                        compared, error))
        return fail(kExitFailure, error);
    if (!reportWritten(report, error)) return fail(kExitFailure, error);
    return drawsNoSurface(scene.drawnSurface) || !compared ? kExitNothingDrawn : kExitSuccess;
}
