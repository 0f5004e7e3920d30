#pragma once
// Least-squares fits of lines, circles, an ellipse, polynomials and a Gaussian to point sets,
// and Hough votes for the strongest line or circle. Sums run in array order, in double; the
// normal equations are solved with the NR routines and a failed solve gives false.
// Outputs are written only on success unless stated.
#include "Geom2D/Pt2D.h"

#include <vector>

namespace QOR {

// y = slope x + intercept; false for fewer than 2 points or when all x are equal. T = double.
template <class T>
bool FitLine(const CPt2D<T>* pts, int n, double* slope, double* intercept);

// Orthogonal fit a x + b y = c: (a, b) the unit normal, the scatter eigenvector of the smaller
// eigenvalue (the second one when they are equal); false for fewer than 2 points. T = double.
template <class T>
bool FitLine(const CPt2D<T>* pts, int n, double* a, double* b, double* c);

// Algebraic circle x^2 + y^2 = A x + B y + C; false for fewer than 3 points or a singular
// system. When the squared radius comes out negative the centre is written, the radius output
// holds that negative square and the result is false. T = int (products in 64 bits), double.
template <class T>
bool FitCircle(const CPt2D<T>* pts, int n, CPt2D<double>* centre, double* radius);

// The conic A x^2 + B xy + C y^2 + D x + E y = 1 into k[0..4] (written whenever solved); true
// when it is an ellipse (4AC - B^2 > 0). False for fewer than 5 points. T = int.
template <class T>
bool FitEllipse(const CPt2D<T>* pts, int n, double* k);

// y = c0 + c1 x + ... + cm x^m (order m, negative taken as 0); coefficients lowest power
// first. The vector is resized to m + 1 even when the solve fails. T = int, double.
template <class T>
bool FitPolynomialCurve(const CPt2D<T>* pts, int n, int order, std::vector<double>* coefficients);

// y = amplitude exp(-(x - centre)^2 / (2 variance)) through a parabola fit of ln y; false for
// fewer than 3 points, a y <= 0 (with a message) or no peak. T = int.
template <class T>
bool FitGauss(const CPt2D<T>* pts, int n, double* amplitude, double* centre, double* variance);

// Strongest line x cos(angle) + y sin(angle) = dist over nA angle cells of [a0, a1) (their
// centres) and nD distance bins of [d0, d1). Returns its votes, or 0 below 2 votes (the outputs
// then still hold the best line found, untouched when nothing voted). T = double.
template <class T>
int HoughLine(const CPt2D<T>* pts, int n, double a0, double a1, int nA, double d0, double d1, int nD,
              double* angle, double* dist);

// Strongest circle with its centre on the cell centres of the x and y ranges (nx + 1 columns and
// ny + 1 rows, the last half a cell beyond x1 and y1) and its radius in nr bins of [r0, r1); a
// bin's votes are weighted by the ratio of the first bin's radius to its own. Returns the
// weighted votes, or 0 below 3 (outputs as for HoughLine); 0 at once when r0 >= r1 or r1 <= 0.
// T = int.
template <class T>
int HoughCircle(const CPt2D<T>* pts, int n, double x0, double x1, int nx, double y0, double y1, int ny, double r0,
                double r1, int nr, CPt2D<double>* centre, double* radius);

}  // namespace QOR
