#pragma once
// Joining the holes of a region to its outer rim by bridges (the CRing2D::CombineRim members),
// and the horizontal ray crossings that the rightmost-hole method casts.
#include "Geom2D/Ring2D.h"

#include <vector>

namespace QOR {

// Crossings of the horizontal line at y, between x0 and x1 (ends included), with the polyline
// (closed: with its closing edge). A crossing at an edge's start vertex counts for that edge; an
// edge ending on the line counts only through the next edge, and an edge along the line once,
// at its start. out and edges (may be null) are cleared first. T = float, double.
template <class T>
int IntsecHLnPy(const CPt2D<T>* pts, int n, bool closed, std::vector<CPt2D<T>>* out, std::vector<int>* edges,
                T x0, T x1, T y);

}  // namespace QOR
