// Natural cubic spline through equally spaced knots (knot i at parameter i), sampled at a fixed
// number of equal steps per knot interval. The matrix of the spline's tridiagonal system depends
// only on the knot count, so it is factorised once into a SplineFactors record that every line of
// that length shares.
#pragma once

// The factorised system for lines of `pointCount` knots. Filled completely on creation and never
// changed afterwards, so any number of resamplings may read one record.
struct SplineFactors {
    int pointCount;       // n, the knot count of every line that the record serves
    double *multipliers;  // n - 1 values: m[i] = 1 / p[i], the elimination factor of row i
    double *pivots;       // n values: p[i], the diagonal of the upper triangular factor
};

// A new record for lines of `pointCount` (>= 2) knots, or null when the heap is exhausted.
SplineFactors *createSplineFactors(int pointCount);

// Releases the record's multipliers, then its pivots, then the record itself.
void freeSplineFactors(SplineFactors *factors);

// The spline through `knots` (factors->pointCount values) sampled `subdivisions` (>= 1) times per
// interval: a new heap array of (pointCount - 1) * subdivisions + 1 doubles that the caller
// releases with heapRelease (directly or as a row of a value grid), or null when the heap is
// exhausted or that length does not fit a 32-bit count. Asks the heap for the right-hand side (n
// doubles), the derivatives (n doubles) and the result, in that order, and releases the first
// two before it returns; on a failure it releases what it got, in the order it got it.
double *resampleSpline(const double *knots, const SplineFactors *factors, int subdivisions);
