#pragma once
// Convex hull, bounding boxes and circle, Delaunay triangles and the k-d partition of point sets.
// Points are in image coordinates (y down); an angle a names the direction (cos a, -sin a).
// Box and circle results are double whatever the point type. float members take coordinate
// differences in float and products in double; int members differences in int, products in
// 64 bits.
#include "Foundation/KDTree.h"
#include "Geom2D/Line2D.h"
#include "Geom2D/Ring2D.h"

#include <vector>

namespace QOR {

// Graham scan: the input indices of the hull vertices (hull cleared first), starting with the
// vertex before the pivot (lowest y, then lowest x) and running with negative Area2. Points on
// hull edges are left out; collinear input gives its two end points, equal points one.
// Returns the hull size. T = int, float, double.
template <class T>
int ConvexHull(const CPt2D<T>* pts, int n, std::vector<int>* hull);
// The same as points in hull order. T = int, float.
template <class T>
int ConvexHull(const CPt2D<T>* pts, int n, std::vector<CPt2D<T>>* hull);

// The box whose first side runs along the angle: its centre and size (along, across). T = int.
template <class T>
bool BoundingBox(const CPt2D<T>* pts, int n, double angle, CPt2D<double>* centre, CSize2D<double>* size);

// The minimum-area rotated box by rotating calipers: long side first (width >= height), the
// long side's angle in [-pi/4, 3pi/4). One point gives size (1, 1). False, outputs untouched,
// for no points. T = int, float, double.
template <class T>
bool MinBoundingBox(const CPt2D<T>* pts, int n, CPt2D<double>* centre, CSize2D<double>* size, double* angle);

// The smallest enclosing circle of the hull vertices; one point gives radius 1. False, outputs
// untouched, for no points. T = int, float, double.
template <class T>
bool MinBoundingCircle(const CPt2D<T>* pts, int n, CPt2D<double>* centre, double* radius);

// Delaunay triangles as index triples, each with (b - a) x (c - a) < 0 (clockwise on the
// screen); 3 points give (0, 1, 2) whatever their positions. Any number of cocircular points
// (a regular grid) still gives a gap-free, overlap-free triangulation. Returns the triangle
// count. T = int, float.
template <class T>
int DelaunayTriangulation(const CPt2D<T>* pts, int n, std::vector<int>* tris);

// Replaces the outer rim of the region by the convex hull of the points, in hull order; the
// holes stay. Returns the hull size. T = double.
template <class T>
int ConvexHullRing(const CPt2D<T>* pts, int n, CRing2D<T>* ring);

// Appends the split lines of the subtree within rect, in preorder: a node splitting along y
// adds the horizontal line at its y, one splitting along x the vertical line at its x.
// T = int.
template <class T>
void KDTreePartition(const CKDNode<T, 2>* node, const CRect<T>& rect, std::vector<CLine2D<T>>* lines);

}  // namespace QOR
