// Milliseconds per draw under Mesa's llvmpipe (surfaceless EGL, the host's view, 800 x 600):
//   plot/...              one drawSplineFunction call with a trivial node: sampling, refinement
//                         when asked, drawing and release, as the host calls it;
//   surface_vs_floor/N    drawSurface on a grid of N x N cells, and the floor: the very same
//                         immediate-mode calls with every argument precomputed, nothing else. The
//                         two are drawn alternately, one pair per iteration, so that a busy machine
//                         slows both alike; the ratio is the median of the pairs' ratios.
// Each draw clears the framebuffer first and waits for the rasteriser (glFinish) after.
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "hostlink/host_interface.h"
#include "hostlink/host_table.h"
#include "hostsim/framebuffer.h"
#include "hostsim/host_calls.h"
#include "hostsim/host_view.h"
#include "hostsim/offscreen_context.h"
#include "plot/plot_entry.h"
#include "plot/surface_renderer.h"
#include "plot/value_grid.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;

// --- A host whose node is trivial -------------------------------------------------------------

double trivialNode(double x, double y) {
    return 0.25 * x * y;
}

char dummyFunction;

// The library is linked in, not loaded: its binder looks the host's functions up here.
void *benchLookup(void *, const char *name) {
    if (std::strcmp(name, "_parval") == 0) return reinterpret_cast<void *>(&hostParval);
    if (std::strcmp(name, "nodefunction") == 0) return reinterpret_cast<void *>(&hostNodefunction);
    return &dummyFunction;
}

Framebuffer framebuffer;

void ignoreReport(const char *) {}

// --- Drawing with the frame that every benchmark shares ----------------------------------------

void beginFrame() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void endFrame() {
    glFinish();
}

// The plots timed: every count of samples per direction with every subdivision count, the same
// in both directions. The summary prints them as a table of milliseconds per call.
constexpr int kTableSamples[] = {10, 25, 50, 100, 200};
constexpr int kTableSubdivisions[] = {1, 4, 10};

void BM_Plot(benchmark::State &state) {
    const int samples = static_cast<int>(state.range(0));
    const int subdivisions = static_cast<int>(state.range(1));
    HostCall call;
    call.node = trivialNode;
    setPlotParameters(call, 1, 0, 1, samples, subdivisions, 0, 1, samples, subdivisions);
    for (auto _ : state) {
        beginFrame();
        drawThroughPlugin(drawSplineFunction, call);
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

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void BM_SurfaceVersusFloor(benchmark::State &state) {
    const int cells = static_cast<int>(state.range(0));
    double **grid = nodeGrid(cells);
    const PrecomputedSurface floor = precompute(grid, cells + 1, cells + 1);
    using Clock = std::chrono::steady_clock;
    auto timed = [](auto draw) {
        const Clock::time_point start = Clock::now();
        beginFrame();
        draw();
        endFrame();
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    };
    std::vector<double> surfaceTimes, floorTimes, ratios;
    bool surfaceFirst = true;
    for (auto _ : state) {
        double surfaceTime = 0, floorTime = 0;
        auto drawSurfaceOnce = [&] {
            surfaceTime = timed([&] { drawSurface(grid, cells + 1, cells + 1); });
        };
        auto drawFloorOnce = [&] { floorTime = timed([&] { drawPrecomputed(floor); }); };
        if (surfaceFirst) {
            drawSurfaceOnce();
            drawFloorOnce();
        } else {
            drawFloorOnce();
            drawSurfaceOnce();
        }
        surfaceFirst = !surfaceFirst;
        state.SetIterationTime(surfaceTime / 1000.0);
        surfaceTimes.push_back(surfaceTime);
        floorTimes.push_back(floorTime);
        ratios.push_back(surfaceTime / floorTime);
    }
    freeGrid(grid, cells + 1);
    state.counters["surface_ms"] = median(surfaceTimes);
    state.counters["floor_ms"] = median(floorTimes);
    state.counters["ratio"] = median(ratios);
}

BENCHMARK(BM_Plot)
    ->Name("plot")
    ->ArgNames({"samples", "subdivisions"})
    ->ArgsProduct({{kTableSamples, kTableSamples + std::size(kTableSamples)},
                   {kTableSubdivisions, kTableSubdivisions + std::size(kTableSubdivisions)}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(7)
    ->ReportAggregatesOnly();
BENCHMARK(BM_SurfaceVersusFloor)
    ->Name("surface_vs_floor")
    ->ArgName("cells")
    ->Arg(49)
    ->Arg(245)
    ->Arg(490)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MinTime(4.0);

// Keeps what the summary needs: the median time of each plot, the counters of each pair.
class SummaryReporter : public benchmark::ConsoleReporter {
  public:
    std::map<std::string, double> plotMedians;  // ms per call, by run name
    std::map<std::string, std::map<std::string, double>> pairs;

    void ReportRuns(const std::vector<Run> &runs) override {
        for (const Run &run : runs) {
            const std::string name = run.run_name.function_name + "/" + run.run_name.args;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                plotMedians[name] = run.GetAdjustedRealTime();
            if (run.run_type == Run::RT_Iteration &&
                run.run_name.function_name == "surface_vs_floor")
                for (const auto &counter : run.counters)
                    pairs[name][counter.first] = counter.second;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

// Whether the floor draws exactly the picture that drawSurface draws for the same grid, so that
// both do the same work.
bool floorDrawsTheSamePicture(int cells) {
    double **grid = nodeGrid(cells);
    std::string error;
    Picture surface, floor;
    beginFrame();
    drawSurface(grid, cells + 1, cells + 1);
    endFrame();
    bool read = readFramebuffer(framebuffer, surface, error);
    beginFrame();
    drawPrecomputed(precompute(grid, cells + 1, cells + 1));
    endFrame();
    read = readFramebuffer(framebuffer, floor, error) && read;
    freeGrid(grid, cells + 1);
    return read && floor.rgb == surface.rgb;
}

}  // namespace

int main(int argc, char **argv) {
    std::string error;
    OffscreenContext *context = createOffscreenContext(error);
    if (context == nullptr || !openFramebuffer(framebuffer, kWidth, kHeight, 0, error)) {
        std::fprintf(stderr, "no OpenGL context: %s\n", error.c_str());
        return 1;
    }
    bindHostTable(benchLookup, nullptr, ignoreReport);
    // The host's view at its usual angles, without blending, as the end-to-end host draws.
    applyView(computeView({-35, 30, 1, kWidth, kHeight, {}}), {0, 0, kWidth, kHeight}, false);

    int count = argc;
    benchmark::Initialize(&count, argv);
    if (benchmark::ReportUnrecognizedArguments(count, argv)) return 1;
    std::printf("OpenGL: %s, %d x %d\n", currentGlDescription().c_str(), kWidth, kHeight);

    for (int cells : {49, 245})
        if (!floorDrawsTheSamePicture(cells)) {
            std::fprintf(stderr, "the floor's picture differs from drawSurface's at %d cells\n",
                         cells);
            return 1;
        }

    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\ndrawSurface against the floor, medians of pairs drawn alternately:\n");
    for (const char *cells : {"49", "245", "490"}) {
        const auto pair = reporter.pairs.find(std::string("surface_vs_floor/cells:") + cells);
        if (pair == reporter.pairs.end()) continue;
        const double ratio = pair->second.at("ratio");
        const bool bounded = std::strcmp(cells, "49") != 0;
        std::printf("  %3s x %-3s cells: drawSurface %8.3f ms, floor %8.3f ms, ratio %.3f%s\n",
                    cells, cells, pair->second.at("surface_ms"), pair->second.at("floor_ms"), ratio,
                    !bounded        ? ""
                    : ratio <= 1.10 ? " (within 1.10)"
                                    : " (ABOVE 1.10)");
    }
    std::printf("drawSplineFunction, median of 7 runs:\n");
    const char *plots[][2] = {{"plot/samples:50/subdivisions:1", "50 x 50 samples (49 x 49 cells)"},
                              {"plot/samples:50/subdivisions:10",
                               "50 x 50 samples, 10 x 10 subdivisions (490 x 490 cells)"},
                              {"plot/samples:200/subdivisions:4",
                               "200 x 200 samples, 4 x 4 subdivisions (796 x 796 cells)"}};
    for (const auto &plot : plots) {
        const auto found = reporter.plotMedians.find(plot[0]);
        if (found == reporter.plotMedians.end()) continue;
        std::printf("  %-58s %8.3f ms", plot[1], found->second);
        const auto pair = reporter.pairs.find("surface_vs_floor/cells:490");
        if (std::strstr(plot[0], "subdivisions:10") != nullptr && pair != reporter.pairs.end())
            std::printf(", %.3f x the floor of 490 x 490 cells",
                        found->second / pair->second.at("floor_ms"));
        std::printf("\n");
    }
    std::printf(
        "drawSplineFunction, ms per call (median of 7 runs), samples per direction "
        "against subdivisions per direction:\n  %7s",
        "samples");
    for (int subdivisions : kTableSubdivisions)
        std::printf(" %10d", subdivisions);
    std::printf("\n");
    for (int samples : kTableSamples) {
        std::printf("  %7d", samples);
        for (int subdivisions : kTableSubdivisions) {
            const auto found =
                reporter.plotMedians.find("plot/samples:" + std::to_string(samples) +
                                          "/subdivisions:" + std::to_string(subdivisions));
            if (found == reporter.plotMedians.end())
                std::printf(" %10s", "-");
            else
                std::printf(" %10.3f", found->second);
        }
        std::printf("\n");
    }
    closeFramebuffer(framebuffer);
    destroyOffscreenContext(context);
    return 0;
}
