#pragma once
// Nearest points: in an array, between arrays, on polyline and region edges, and along a
// closed outline by arc length.
#include "Foundation/KDTree.h"
#include "Geom2D/Ring2D.h"

namespace QOR {

// A new 2D k-d tree over the points, ids = array indices; null for n <= 0. The caller deletes
// the root. T = int, float, double.
template <class T>
CKDNode<T, 2>* ConstructKDTree(const CPt2D<T>* points, int n);

// Index of the point nearest to q, the later one among equally near points; d2 (may be null)
// receives the squared distance (64-bit for int). n <= 0 gives 0 and the largest double.
// T = int, float, double.
template <class T>
int ClosestPoint(const CPt2D<T>* pts, int n, const CPt2D<T>& q, double* d2);

// The closest pair of distinct points of one array (i = j = 0 for fewer than two points).
// T = float.
template <class T>
void ClosestPointPair(const CPt2D<T>* pts, int n, int* i, int* j);

// The closest pair between two arrays, ia indexing a and ib indexing b; both untouched when the
// smaller array is empty. T = float, double.
template <class T>
void ClosestPointPair(const CPt2D<T>* a, int na, const CPt2D<T>* b, int nb, int* ia, int* ib);

// The edge of the polyline (closed: with its closing edge) holding the point nearest to q, the
// first among equally near edges; foot and dist receive that point and its distance. With one
// vertex: 0 and that vertex; -1 (outputs untouched) for n < 1. T = float, double.
template <class T>
int ClosestEdgePoint(const CPt2D<T>* pts, int n, bool closed, const CPt2D<T>& q, CPt2D<T>* foot, double* dist);

// The nearest point on any rim of the region: returns (rim code, edge) with the rim code 0 for
// the outer rim and k + 1 for hole k. A region without vertices sets dist to -1, leaves foot
// and returns (-1, -1). T = float.
template <class T>
CPt2D<int> ClosestEdgePoint(const CRing2D<T>& region, const CPt2D<T>& q, CPt2D<T>* foot, double* dist);

// The point at arc length s along the closed outline from vertex 0: forwards for s >= 0,
// backwards over the closing edge first for s < 0. Returns the forward index of the edge
// holding it, or of the vertex when it lands exactly on one; -1 (p untouched) when |s|
// exceeds the perimeter. T = double.
template <class T>
int GetEdgePoint(const CPt2D<T>* pts, int n, double s, CPt2D<T>* p);

}  // namespace QOR
