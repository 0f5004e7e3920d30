#pragma once
// Least-squares fits of planes, polynomial surfaces and a Gaussian peak to 3D points, and a
// Hough search for spheres in a point cloud. Sums run in array order, in double; a failed or
// singular solve gives false and leaves the outputs as stated.
#include <vector>

#include "Mesh/Pt3D.h"

namespace QOR {

// z = a x + b y + c; false for fewer than 3 points or when the normal equations are singular
// (all points on one line in x, y).
bool FitPlane(const CPt3D<float>* pts, int n, double* a, double* b, double* c);

// Total least squares: centre = the mean of the points (written whenever n >= 3), normal = the
// unit eigenvector of the scatter matrix's smallest eigenvalue. T = float, double.
template <class T>
bool FitPlane(const CPt3D<T>* pts, int n, CPt3D<T>* centre, CPt3D<T>* normal);

// z = sum c_k x^ex_k y^ey_k over the (m + 1)(m + 2) / 2 terms of total degree up to m (negative
// m taken as 0), by degree, within a degree by falling power of x. The three vectors are
// resized to the term count; false when the system is singular.
bool FitPolynomialSurf(const CPt3D<float>* pts, int n, int order, std::vector<double>* coefficients,
                       std::vector<int>* xExponents, std::vector<int>* yExponents);

// z = A exp(-(x - x0)^2 / (2 sx) - (y - y0)^2 / (2 sy)) by a fit of ln z; result = {A, x0, sx,
// y0, sy}. False for fewer than 5 points, a z <= 0 (with a message) or no peak along an axis.
bool FitGauss(const CPt3D<int>* pts, int n, double* result);

// Spheres of the given radius: centres voted on a grid of (nx, ny + 1, nz + 1) cells over the
// ranges. At most maxCount spheres of at least 4 votes, strongest first, centres and radii
// written to the first slots; overlapping weaker spheres are suppressed. Returns their number,
// 0 for a radius <= 0.
int HoughSphere(const CPt3D<float>* pts, int n, double xmin, double xmax, int nx, double ymin, double ymax, int ny,
                double zmin, double zmax, int nz, double radius, CPt3D<double>* centres, double* radii, int maxCount);

// The same over a range of radii in nr bins, centres on (nx + 1, ny + 1, nz + 1) cells, the
// votes of a radius bin weighted by the inverse of its radius. 0 for an empty range.
int HoughSphere(const CPt3D<float>* pts, int n, double xmin, double xmax, int nx, double ymin, double ymax, int ny,
                double zmin, double zmax, int nz, double rmin, double rmax, int nr, CPt3D<double>* centres,
                double* radii, int maxCount);

}  // namespace QOR
