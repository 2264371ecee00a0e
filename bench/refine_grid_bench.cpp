// Nanoseconds per output value of refineGrid, beside
//   gsl        GSL's natural cubic spline doing the same row-then-column refinement;
//   plain      the same refinement written plainly: each line's sweeps and pieces one after the
//              other, every t = j / s formed where it is used;
//   structure  the structure floor: refineGrid's heap calls and its gathers and scatters through
//              the row pointers, with each line's spline replaced by a copy of its knots (it is
//              refineGrid's code built again around copyResample); what the way of refining costs
//              before any arithmetic;
//   write      the write floor: the output grid allocated and each value written once.
// Every figure is taken twice in one run: first with the C library's heap as it starts, which
// hands freed memory back to the system (so each call's output may page-fault afresh), then with
// its trim and mmap thresholds raised so that freed memory is kept for reuse.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "heap/heap.h"
#include "plot/grid_refinement.h"
#include "plot/natural_spline.h"
#include "plot/value_grid.h"
#include "tests/support/gsl_spline.h"
#include "tests/support/spline_formulas.h"

namespace {

struct Size {
    int rows, columns, rowSubdivisions, columnSubdivisions;
    std::string name() const {
        return std::to_string(rows) + "x" + std::to_string(columns) + "/" +
               std::to_string(rowSubdivisions) + "x" + std::to_string(columnSubdivisions);
    }
    int64_t outputValues() const {
        return static_cast<int64_t>(refinedCount(rows, rowSubdivisions)) *
               refinedCount(columns, columnSubdivisions);
    }
};

const Size kSizes[] = {{50, 50, 10, 10}, {100, 100, 8, 8}, {500, 500, 4, 4}, {2000, 2000, 2, 2}};

constexpr int kMethodCount = 5;
const char *const kMethods[kMethodCount] = {"refineGrid", "gsl", "plain", "structure", "write"};
const char *const kHeaps[] = {"default heap", "raised thresholds"};

// A smooth surface with some roughness, like a sampled function.
double **sampleGrid(const Size &size) {
    double **grid = allocateGrid(size.rows, size.columns);
    for (int i = 0; i < size.rows; ++i)
        for (int k = 0; k < size.columns; ++k)
            grid[i][k] = std::sin(0.05 * k) * std::cos(0.07 * i) + 1e-3 * ((i * 31 + k * 17) % 13);
    return grid;
}

// The same refinement with GSL: one natural spline per line, evaluated with an accelerator at
// every output position, rows first, then every output column through a gathered copy.
double **gslRefine(double *const *grid, int rows, int columns, int rowSubdivisions,
                   int columnSubdivisions) {
    const int outputRows = refinedCount(rows, rowSubdivisions);
    const int outputColumns = refinedCount(columns, columnSubdivisions);
    double **output = allocateGrid(outputRows, outputColumns);
    if (output == nullptr) return nullptr;

    // The counts as sizes, for the vectors' lengths and indexes.
    const size_t rowCount = static_cast<size_t>(rows);
    const size_t outputRowCount = static_cast<size_t>(outputRows);
    const size_t outputColumnCount = static_cast<size_t>(outputColumns);
    const size_t rowStep = static_cast<size_t>(rowSubdivisions);
    std::vector<double> columnPositions(outputColumnCount), rowPositions(outputRowCount);
    for (size_t k = 0; k < outputColumnCount; ++k)
        columnPositions[k] = static_cast<double>(k) / columnSubdivisions;
    for (size_t j = 0; j < outputRowCount; ++j)
        rowPositions[j] = static_cast<double>(j) / rowSubdivisions;

    GslNaturalSpline rowSpline(columns);
    for (size_t i = 0; i < rowCount; ++i) {
        rowSpline.fit(grid[i]);
        double *knotRow = output[i * rowStep];
        for (size_t k = 0; k < outputColumnCount; ++k)
            knotRow[k] = rowSpline.at(columnPositions[k]);
    }

    GslNaturalSpline columnSpline(rows);
    std::vector<double> column(rowCount);
    for (size_t k = 0; k < outputColumnCount; ++k) {
        for (size_t i = 0; i < rowCount; ++i)
            column[i] = output[i * rowStep][k];
        columnSpline.fit(column.data());
        for (size_t j = 0; j < outputRowCount; ++j)
            output[j][k] = columnSpline.at(rowPositions[j]);
    }
    return output;
}

// The resampling written as its steps read: the forward sweep, the back substitution, then the
// pieces with each t formed where it is used; with resampleSpline's heap calls.
double *plainResample(const double *y, const SplineFactors *factors, int s) {
    const int n = factors->pointCount;
    double *r = allocateDoubles(n);
    double *D = allocateDoubles(n);
    double *result = allocateDoubles(static_cast<int64_t>(n - 1) * s + 1);
    resampleByTheFormulas(y, *factors, s, r, D, result);
    heapRelease(r);
    heapRelease(D);
    return result;
}

// refineGrid's steps written plainly around plainResample: the same heap calls in the same order,
// every column gathered and scattered from the first row to the last. Gives up on an exhausted
// heap.
double **plainRefine(double *const *grid, int rows, int columns, int rowSubdivisions,
                     int columnSubdivisions) {
    const int outputRows = refinedCount(rows, rowSubdivisions);
    const int outputColumns = refinedCount(columns, columnSubdivisions);
    double **output = allocateGrid(outputRows, outputColumns);
    SplineFactors *rowFactors = createSplineFactors(columns);
    for (int i = 0; i < rows; ++i) {
        double *&knotRow = output[static_cast<size_t>(i) * static_cast<size_t>(rowSubdivisions)];
        heapRelease(knotRow);
        knotRow = plainResample(grid[i], rowFactors, columnSubdivisions);
    }
    freeSplineFactors(rowFactors);
    SplineFactors *columnFactors = createSplineFactors(rows);
    double *scratch = allocateDoubles(rows);
    for (int k = 0; k < outputColumns; ++k) {
        for (int i = 0; i < rows; ++i)
            scratch[i] = output[static_cast<size_t>(i) * static_cast<size_t>(rowSubdivisions)][k];
        double *samples = plainResample(scratch, columnFactors, rowSubdivisions);
        for (int j = 0; j < outputRows; ++j)
            output[j][k] = samples[j];
        heapRelease(samples);
    }
    heapRelease(scratch);
    freeSplineFactors(columnFactors);
    return output;
}

}  // namespace

// What the structure floor calls in place of resampleSpline: a resampling's heap calls with its
// arithmetic replaced by a copy, every sample of a piece the knot at its start.
double *copyResample(const double *y, const SplineFactors *factors, int s) {
    const int n = factors->pointCount;
    double *r = allocateDoubles(n);
    double *D = allocateDoubles(n);
    double *result = allocateDoubles(static_cast<int64_t>(n - 1) * s + 1);
    for (int i = 0; i < n - 1; ++i)
        for (int j = 0; j < s; ++j)
            result[static_cast<size_t>(i) * static_cast<size_t>(s) + static_cast<size_t>(j)] = y[i];
    result[static_cast<size_t>(n - 1) * static_cast<size_t>(s)] = y[n - 1];
    heapRelease(r);
    heapRelease(D);
    return result;
}

// refineGrid's code around copyResample (see CMakeLists.txt).
double **structureFloorRefine(double *const *grid, int rows, int columns, int rowSubdivisions,
                              int columnSubdivisions);

namespace {

// The least any refinement must do: allocate the output grid and write every value once.
double **writeFloor(double *const *, int rows, int columns, int rowSubdivisions,
                    int columnSubdivisions) {
    const int outputRows = refinedCount(rows, rowSubdivisions);
    const int outputColumns = refinedCount(columns, columnSubdivisions);
    double **output = allocateGrid(outputRows, outputColumns);
    if (output == nullptr) return nullptr;
    for (int j = 0; j < outputRows; ++j) {
        double *row = output[j];
        for (int k = 0; k < outputColumns; ++k)
            row[k] = static_cast<double>(k);
    }
    return output;
}

using Refiner = double **(*)(double *const *, int, int, int, int);

// Minor page faults of the process so far: pages that the heap took afresh from the system.
long pageFaults() {
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

void runRefiner(benchmark::State &state, Refiner refine, Size size) {
    double **input = sampleGrid(size);
    const int outputRows = refinedCount(size.rows, size.rowSubdivisions);
    // One call before timing, so that the heap has grown to what a call needs: the figures are
    // of calls in a running process, not of the first one.
    freeGrid(refine(input, size.rows, size.columns, size.rowSubdivisions, size.columnSubdivisions),
             outputRows);
    const long faultsBefore = pageFaults();
    for (auto _ : state) {
        double **output =
            refine(input, size.rows, size.columns, size.rowSubdivisions, size.columnSubdivisions);
        if (output == nullptr) {
            state.SkipWithError("the refinement gave no grid");
            break;
        }
        benchmark::DoNotOptimize(output[outputRows - 1][0]);
        benchmark::ClobberMemory();
        freeGrid(output, outputRows);
    }
    const double faults = static_cast<double>(pageFaults() - faultsBefore);
    freeGrid(input, size.rows);
    state.counters["faults"] = benchmark::Counter(faults, benchmark::Counter::kAvgIterations);
    state.counters["per value"] = benchmark::Counter(
        static_cast<double>(size.outputValues()),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Where each registered benchmark's figure goes in the closing table.
struct Cell {
    int size, method, heap;
};
std::map<std::string, Cell> cells;

void registerAll(int heap) {
    const Refiner refiners[kMethodCount] = {refineGrid, gslRefine, plainRefine,
                                            structureFloorRefine, writeFloor};
    for (int s = 0; s < 4; ++s)
        for (int m = 0; m < kMethodCount; ++m) {
            const std::string name = std::string(kMethods[m]) + "/" + kSizes[s].name() + "/" +
                                     (heap == 0 ? "default" : "raised");
            cells[name] = {s, m, heap};
            benchmark::RegisterBenchmark(name.c_str(), runRefiner, refiners[m], kSizes[s])
                ->Unit(benchmark::kMillisecond);
        }
}

// Prints as the console does and keeps each benchmark's CPU time per output value for the
// closing table of figures and ratios.
class TableReporter : public benchmark::ConsoleReporter {
  public:
    TableReporter() {
        std::fill(&perValue[0][0][0], &perValue[0][0][0] + 4 * kMethodCount * 2, NAN);
    }

    void ReportRuns(const std::vector<Run> &runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            // One figure per benchmark: its run, or with repetitions the median of its runs.
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.error_occurred || (run.run_type != Run::RT_Iteration && !median)) continue;
            auto cell = cells.find(run.run_name.function_name);
            if (cell == cells.end()) continue;
            const Cell &c = cell->second;
            const double seconds =
                run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            perValue[c.size][c.method][c.heap] =
                seconds * 1e9 / static_cast<double>(kSizes[c.size].outputValues());
        }
    }

    void printTable() const {
        std::printf(
            "\nCPU ns per output value, and ratios (targets: gsl/refine >= 2.5 at 50x50 and "
            "100x100, >= 2 at 500x500, >= 1.8 at 2000x2000; refine/structure <= 1.5)\n");
        std::printf("%-14s %-18s %8s %8s %8s %9s %8s %14s %11s %17s\n", "size", "heap", "refine",
                    "gsl", "plain", "structure", "write", "gsl/refine", "plain/refine",
                    "refine/structure");
        const double targets[4] = {2.5, 2.5, 2.0, 1.8};
        for (int s = 0; s < 4; ++s)
            for (int h = 0; h < 2; ++h) {
                const double refine = perValue[s][0][h], gsl = perValue[s][1][h],
                             plain = perValue[s][2][h], structure = perValue[s][3][h],
                             write = perValue[s][4][h];
                if (std::isnan(refine)) continue;
                const double gslRatio = gsl / refine, structureRatio = refine / structure;
                std::printf(
                    "%-14s %-18s %8.2f %8.2f %8.2f %9.2f %8.2f %10.2f %-3s %11.2f %13.2f %-3s\n",
                    kSizes[s].name().c_str(), kHeaps[h], refine, gsl, plain, structure, write,
                    gslRatio, verdict(gslRatio >= targets[s], gslRatio), plain / refine,
                    structureRatio, verdict(structureRatio <= 1.5, structureRatio));
            }
    }

  private:
    static const char *verdict(bool met, double ratio) {
        return std::isnan(ratio) ? "" : met ? "ok" : "OFF";
    }

    double perValue[4][kMethodCount][2];  // [size][method][heap]
};

// Whether the plain version gives refineGrid's grid to the bit, so that both do the same work.
bool plainGivesTheSameBits(const Size &size) {
    double **input = sampleGrid(size);
    double **fast =
        refineGrid(input, size.rows, size.columns, size.rowSubdivisions, size.columnSubdivisions);
    double **plain =
        plainRefine(input, size.rows, size.columns, size.rowSubdivisions, size.columnSubdivisions);
    const int outputRows = refinedCount(size.rows, size.rowSubdivisions);
    const size_t rowBytes =
        static_cast<size_t>(refinedCount(size.columns, size.columnSubdivisions)) * sizeof(double);
    bool same = true;
    for (int j = 0; j < outputRows; ++j)
        same = same && std::memcmp(fast[j], plain[j], rowBytes) == 0;
    freeGrid(fast, outputRows);
    freeGrid(plain, outputRows);
    freeGrid(input, size.rows);
    return same;
}

}  // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    for (const Size &size : {Size{50, 50, 10, 10}, Size{37, 61, 3, 70}})
        if (!plainGivesTheSameBits(size)) {
            std::fprintf(stderr, "the plain version's grid differs from refineGrid's at %s\n",
                         size.name().c_str());
            return 1;
        }
    TableReporter reporter;

    // The heap as the process starts: glibc gives freed memory at the top of its heap back to
    // the system, so a new output grid is faulted in page by page on every call. This must run
    // first: setting a threshold also ends glibc's own adjustment of them.
    registerAll(0);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::ClearRegisteredBenchmarks();

    // Freed memory kept for the next call.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    registerAll(1);
    benchmark::RunSpecifiedBenchmarks(&reporter);

    reporter.printTable();
    benchmark::Shutdown();
    return 0;
}
