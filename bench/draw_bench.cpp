// Milliseconds per draw under Mesa's llvmpipe (surfaceless EGL, a host-like view, 800 x 600):
//   plot/...     one drawSplineFunction call with a trivial node: sampling, refinement when asked,
//                drawing and release, as the host calls it;
//   surface/N    drawSurface alone on a grid of N x N cells;
//   floor/N      the very same immediate-mode calls with every argument precomputed, nothing else.
// Each iteration clears the framebuffer, draws and waits for the rasteriser (glFinish). Runs are
// repeated and interleaved at random; the ratio of each surface median to its floor median from
// the same run is printed at the end.
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "hostlink/host_interface.h"
#include "hostlink/host_table.h"
#include "plot/plot_entry.h"
#include "plot/surface_renderer.h"
#include "plot/value_grid.h"
#include "tests/e2e/host_view.h"
#include "tests/e2e/offscreen_gl.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;

// --- A host whose node is trivial -------------------------------------------------------------

double parameters[9];

double benchParval(int index, void *) {
    return parameters[index - 1];
}

double trivialNode(double x, double y) {
    return 0.25 * x * y;
}

double benchNodefunction(linkedlist *, double x, double y, double, double, double, double, double,
                         double, double, double) {
    return trivialNode(x, y);
}

char dummyFunction;

void *benchLookup(void *, const char *name) {
    if (std::strcmp(name, "_parval") == 0) return reinterpret_cast<void *>(&benchParval);
    if (std::strcmp(name, "nodefunction") == 0) return reinterpret_cast<void *>(&benchNodefunction);
    return &dummyFunction;
}

void ignoreReport(const char *) {}

// --- Drawing with the frame that every benchmark shares ----------------------------------------

void beginFrame() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void endFrame() {
    glFinish();
}

void BM_Plot(benchmark::State &state) {
    const double samples = static_cast<double>(state.range(0));
    const double subdivisions = static_cast<double>(state.range(1));
    const double values[9] = {1, 0, 1, samples, subdivisions, 0, 1, samples, subdivisions};
    std::memcpy(parameters, values, sizeof parameters);
    for (auto _ : state) {
        beginFrame();
        drawSplineFunction(0, 0, 0, 0, 0, 0, nullptr);
        endFrame();
    }
}

// A grid of `cells` x `cells` cells holding the trivial node's values over the unit square.
double **nodeGrid(int cells) {
    double **grid = allocateGrid(cells + 1, cells + 1);
    for (int i = 0; i <= cells; ++i)
        for (int j = 0; j <= cells; ++j)
            grid[i][j] =
                trivialNode(static_cast<double>(j) / cells, static_cast<double>(i) / cells);
    return grid;
}

void BM_Surface(benchmark::State &state) {
    const int cells = static_cast<int>(state.range(0));
    double **grid = nodeGrid(cells);
    for (auto _ : state) {
        beginFrame();
        drawSurface(grid, cells + 1, cells + 1);
        endFrame();
    }
    freeGrid(grid, cells + 1);
}

// The arguments of drawSurface's calls for one grid, worked out before the timing: per node its
// colour, normal and position, kept together, which the floor sends corner by corner like the
// renderer.
struct PrecomputedNode {
    double green, blue, normalX, normalY, x, y, z;
};
struct PrecomputedSurface {
    int rows = 0, columns = 0;
    std::vector<PrecomputedNode> nodes;  // row after row
};

PrecomputedSurface precompute(double *const *grid, int rows, int columns) {
    PrecomputedSurface s;
    s.rows = rows;
    s.columns = columns;
    double minimum = grid[0][0], maximum = grid[0][0];
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j) {
            minimum = std::fmin(minimum, grid[i][j]);
            maximum = std::fmax(maximum, grid[i][j]);
        }
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j) {
            const int jl = j == 0 ? 0 : j - 1, jr = j == columns - 1 ? j : j + 1;
            const int il = i == 0 ? 0 : i - 1, ir = i == rows - 1 ? i : i + 1;
            const double t = (grid[i][j] - minimum) / (maximum - minimum);
            s.nodes.push_back({t * t, t, (grid[i][jr] - grid[i][jl]) / ((jr - jl) * columns),
                               (grid[ir][j] - grid[il][j]) / ((ir - il) * columns),
                               static_cast<double>(j) / (columns - 1),
                               static_cast<double>(i) / (rows - 1), grid[i][j]});
        }
    return s;
}

void sendNode(const PrecomputedNode &node) {
    glColor3d(0.0, node.green, node.blue);
    glNormal3d(node.normalX, node.normalY, 1.0);
    glVertex3d(node.x, node.y, node.z);
}

void drawPrecomputed(const PrecomputedSurface &s) {
    glPushMatrix();
    glRotated(-90.0, 1.0, 0.0, 0.0);
    glTranslated(0.0, -1.0, 0.0);
    glPushAttrib(0x000FFFFF);
    glEnable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glDisable(GL_TEXTURE_2D);
    const size_t columns = static_cast<size_t>(s.columns);
    for (size_t i = 0; i + 1 < static_cast<size_t>(s.rows); ++i) {
        const PrecomputedNode *top = &s.nodes[i * columns];
        const PrecomputedNode *bottom = top + columns;
        for (size_t j = 0; j + 1 < columns; ++j) {
            glBegin(GL_POLYGON);
            sendNode(top[j]);
            sendNode(bottom[j]);
            sendNode(bottom[j + 1]);
            sendNode(top[j + 1]);
            glEnd();
        }
    }
    glDisable(GL_LIGHTING);
    glBegin(GL_QUADS);
    glColor4d(0.4, 0.4, 0.4, 0.5);
    glVertex3d(0.0, 1.0, 1e-8);
    glVertex3d(1.0, 1.0, 1e-8);
    glVertex3d(1.0, 0.0, 1e-8);
    glVertex3d(0.0, 0.0, 1e-8);
    glEnd();
    glLineWidth(3.0f);
    glBegin(GL_LINES);
    glColor3d(0.4, 0.4, 0.4);
    static const double segments[20][3] = {
        {0, 0, 0},        {1, 0, 0},       {0, 0, 0},        {0, 1, 0},        {0, 0, 0},
        {0, 0, 1},        {1.1, 0.1, 0},   {1.25, -0.1, 0},  {1.1, -0.1, 0},   {1.25, 0.1, 0},
        {-0.075, 1.3, 0}, {0, 1.2, 0},     {-0.075, 1.1, 0}, {0.075, 1.3, 0},  {-0.075, 0, 1.3},
        {0.075, 0, 1.3},  {0.075, 0, 1.3}, {-0.075, 0, 1.1}, {-0.075, 0, 1.1}, {0.075, 0, 1.1},
    };
    for (const auto &p : segments)
        glVertex3d(p[0], p[1], p[2]);
    glEnd();
    glPopMatrix();
    glPopAttrib();
}

void BM_Floor(benchmark::State &state) {
    const int cells = static_cast<int>(state.range(0));
    double **grid = nodeGrid(cells);
    const PrecomputedSurface surface = precompute(grid, cells + 1, cells + 1);
    freeGrid(grid, cells + 1);
    for (auto _ : state) {
        beginFrame();
        drawPrecomputed(surface);
        endFrame();
    }
}

BENCHMARK(BM_Plot)
    ->Name("plot")
    ->ArgNames({"samples", "subdivisions"})
    ->Args({50, 1})
    ->Args({50, 10})
    ->Args({200, 4})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Surface)
    ->Name("surface")
    ->Arg(49)
    ->Arg(245)
    ->Arg(490)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Floor)
    ->Name("floor")
    ->Arg(49)
    ->Arg(245)
    ->Arg(490)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Keeps the median of every benchmark (or its single run) for the ratios.
class MedianReporter : public benchmark::ConsoleReporter {
  public:
    std::map<std::string, double> medians;  // milliseconds per iteration, by run name

    void ReportRuns(const std::vector<Run> &runs) override {
        for (const Run &run : runs) {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (median || (run.run_type == Run::RT_Iteration && run.repetitions <= 1))
                medians[run.run_name.function_name + "/" + run.run_name.args] =
                    run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

// Whether the floor draws exactly the picture that drawSurface draws for the same grid, so that
// both do the same work.
bool floorDrawsTheSamePicture(int cells) {
    double **grid = nodeGrid(cells);
    beginFrame();
    drawSurface(grid, cells + 1, cells + 1);
    endFrame();
    const std::vector<uint8_t> surface = readOffscreenPixels();
    beginFrame();
    drawPrecomputed(precompute(grid, cells + 1, cells + 1));
    endFrame();
    freeGrid(grid, cells + 1);
    return readOffscreenPixels() == surface;
}

}  // namespace

int main(int argc, char **argv) {
    std::string error;
    if (!openOffscreenGl(kWidth, kHeight, &error)) {
        std::fprintf(stderr, "no OpenGL context: %s\n", error.c_str());
        return 1;
    }
    bindHostTable(benchLookup, nullptr, ignoreReport);
    setHostView(0, 0, kWidth, kHeight);

    // Defaults that give medians from interleaved repetitions; the command line may override them.
    std::vector<char *> arguments(argv, argv + argc);
    char repetitions[] = "--benchmark_repetitions=7";
    char interleaving[] = "--benchmark_enable_random_interleaving=true";
    char aggregates[] = "--benchmark_report_aggregates_only=true";
    arguments.insert(arguments.begin() + 1, {repetitions, interleaving, aggregates});
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data())) return 1;
    std::printf("OpenGL: %s, %d x %d\n", offscreenGlDescription().c_str(), kWidth, kHeight);

    for (int cells : {49, 245})
        if (!floorDrawsTheSamePicture(cells)) {
            std::fprintf(stderr, "the floor's picture differs from drawSurface's at %d cells\n",
                         cells);
            return 1;
        }

    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\nms per call (median) and ratio to the floor of the same run:\n");
    for (const char *cells : {"49", "245", "490"}) {
        const auto surface = reporter.medians.find(std::string("surface/") + cells);
        const auto floor = reporter.medians.find(std::string("floor/") + cells);
        if (surface == reporter.medians.end() || floor == reporter.medians.end()) continue;
        const double ratio = surface->second / floor->second;
        std::printf("  %s x %s cells: drawSurface %8.3f ms, floor %8.3f ms, ratio %.3f%s\n", cells,
                    cells, surface->second, floor->second, ratio,
                    std::strcmp(cells, "49") == 0
                        ? ""
                        : (ratio <= 1.10 ? " (within 1.10)" : " (ABOVE 1.10)"));
    }
    const char *plots[][2] = {{"plot/samples:50/subdivisions:1", "49 x 49 cells"},
                              {"plot/samples:50/subdivisions:10", "490 x 490 cells"},
                              {"plot/samples:200/subdivisions:4", "796 x 796 cells"}};
    for (const auto &plot : plots) {
        const auto found = reporter.medians.find(plot[0]);
        if (found == reporter.medians.end()) continue;
        std::printf("  drawSplineFunction %-34s %8.3f ms (%s)", plot[0], found->second, plot[1]);
        if (std::strcmp(plot[1], "490 x 490 cells") == 0) {
            const auto floor = reporter.medians.find("floor/490");
            if (floor != reporter.medians.end())
                std::printf(", %.3f x floor/490", found->second / floor->second);
        }
        std::printf("\n");
    }
    closeOffscreenGl();
    return 0;
}
