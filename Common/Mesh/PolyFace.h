#pragma once
// Planar polygons with holes from and to triangles: the regions of coplanar faces of a mesh
// (CMesh::ExportPolyFace), and the grouping and triangulation of closed planar contours.
#include <vector>

#include "Geom2D/Ring2D.h"
#include "Mesh/Pt3D.h"

namespace QOR {

// Groups closed planar contours into regions with holes: every contour is projected by
// dropping the axis of the largest component of the Newell normal of the contour with the most
// points (z before y before x on ties), then the 2D contours are sorted by nesting
// (GenerateRing; closed holds one flag per contour). ringContours receives, per region, the
// contour index of each rim, the outer rim first. Nothing is written when there is no contour
// or that normal is zero (fewer than 3 points, or all collinear). T = float.
template <class T>
void ContoursToRings(const std::vector<std::vector<CPt3D<T>>>& contours, const std::vector<bool>& closed,
                     std::vector<CRing2D<T>>* rings, std::vector<std::vector<int>>* ringContours);

// Triangles covering the regions that the closed contours bound (holes left open), made of the
// contours' own points bit for bit, three per triangle, in out (emptied first). A region that
// cannot be triangulated gives nothing. Returns the triangle count. T = float.
template <class T>
int TriangulateRings(const std::vector<std::vector<CPt3D<T>>>& contours, std::vector<CPt3D<T>>* out);
// The same with the contours projected by dropping the given axis (0 x, 1 y, 2 z), for a caller
// that must know the plane the triangles are clipped in; nothing for another axis.
template <class T>
int TriangulateRings(const std::vector<std::vector<CPt3D<T>>>& contours, int axis, std::vector<CPt3D<T>>* out);

// The axis of n's largest component (z before y before x on ties): the axis that contours with
// that normal drop when they are projected. T = float, double.
template <class T>
int DominantAxis(const CPt3D<T>& n);

}  // namespace QOR
