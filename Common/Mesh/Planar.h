#pragma once
// Small planar and vector helpers of the mesh code: the box of a coordinate array, cross
// product, point-plane distance, triangle area, midpoint, the nearest point of a set and the
// thinning of a 3D polyline. Float instances.
#include <vector>

#include "Mesh/Cube.h"

namespace QOR {

// Box of the points of a coordinate array of n floats (x, y, z triples): the first point
// seeds it, every further complete triple widens it; with 3 to 5 floats the box is the first
// point. The all-zero box for n < 3.
template <class T>
CCube<T> BoundingCube(const T* v, int n);

// a x b in T.
template <class T>
CPt3D<T> CrossProduct(const CPt3D<T>& a, const CPt3D<T>& b);

// Signed distance from p to the plane through q with normal n (any length), positive on the
// side n points to; 0 for a zero normal. Differences in T, the rest in double.
template <class T>
double DistPtPl(const CPt3D<T>& p, const CPt3D<T>& n, const CPt3D<T>& q);

// Twice the area of the triangle: |(b - a) x (c - a)|, the cross product in T, the length in
// double.
template <class T>
double Area2(const CPt3D<T>& a, const CPt3D<T>& b, const CPt3D<T>& c);

// ((a + b) 0.5) per coordinate in T.
template <class T>
CPt3D<T> MidPoint(const CPt3D<T>& a, const CPt3D<T>& b);

// Index of the point nearest to p, the last of equally near ones; the squared distance is
// summed in T and goes to *d2 when given. n <= 0 gives 0 and the largest double.
template <class T, class S>
int ClosestPoint(const CPt3D<T>* pts, int n, const CPt3D<S>& p, double* d2);

// Removes, in place, every corner whose angle between its two sides is within tol (radians)
// of straight (pi) or of a fold-back (0); after a removal the previous corner is judged again.
// A closed polyline's first and last corners see each other; an open polyline's ends count as
// right angles, so with tol < pi/2 they stay. Stops at 2 points. Repeated points go too.
template <class T>
void SimplifyPolyline(std::vector<CPt3D<T>>* pts, bool closed, double tol);

}  // namespace QOR
