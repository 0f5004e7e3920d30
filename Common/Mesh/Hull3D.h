#pragma once
#include <vector>

#include "Geom2D/Pt2D.h"
#include "Mesh/Pt3D.h"

namespace QOR {

// out (resized to n) receives the polygon's points with the coordinate of the largest
// component of its Newell normal dropped: (x, y), else (y, z) when |nx| > |ny|, else (x, z).
// The projection never mirrors.
template <class T>
void ProjectToPlane(const CPt3D<T>* pts, int n, std::vector<CPt2D<T>>* out);

// Triangulates a planar polygon of n corners (no repeated closing corner) by ear clipping of
// its projection; indices receive three input indices per triangle, each triangle keeping the
// polygon's winding. Returns the triangle count: 0, indices untouched, for n < 3; 0 for a
// polygon of zero area. T = float or double.
template <class T>
int TriangulatePolygon(const CPt3D<T>* pts, int n, std::vector<int>* indices);

// The same with the triangles' own corners, three per triangle, in out (emptied first).
// T = float or double.
template <class T>
int TriangulatePolygon(const CPt3D<T>* pts, int n, std::vector<CPt3D<T>>* out);

// Convex hull of 3D points by incremental construction, exact tests on the given doubles.
// triangles (emptied first) receives three point indices per hull face, each face wound with
// its normal out of the hull; returns the face count, 0 when no hull can be built (fewer than
// 4 points, all collinear or coplanar, or an insertion that breaks the closed surface).
// T = double.
template <class T>
int ConvexHull(const CPt3D<T>* pts, int n, std::vector<int>* triangles);

}  // namespace QOR
