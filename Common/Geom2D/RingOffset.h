#pragma once
// Offset curves, loop removal and the union of two polygons; the region members GenORim and
// GenIRim that build on them are declared with CRing2D.
//
// Offsetting moves every vertex along the normal of the chord between its two neighbours, so at
// a corner the result's sides lie closer than d to the source sides (d cos 45 deg at a right
// angle); the repairs that follow make the result usable as a rim.
#include "Geom2D/Ring2D.h"

#include <vector>

namespace QOR {

// The offset of the polyline (closed: polygon) with one point per input vertex. The normal of a
// chord (dx, dy) is (dy, -dx) for side false and (-dy, dx) for side true: for a polygon with
// positive Area2, false offsets inward. nDist >= 1 distances are spread evenly along the curve.
// Points that land nearer to a vertex outside their own neighbourhood are dropped, then loops
// are removed. Returns the size of out (cleared first). T = float, double.
template <class T>
int ShiftCurve(const CPt2D<T>* pts, int n, bool closed, const T* dist, int nDist, bool side,
               std::vector<CPt2D<T>>* out);

// The outline of the union of two closed polygons that nest or cross at exactly two points, in
// a. b is then unchanged (it lay inside a), holds the former a (a lay inside b) or is empty.
// False, both unchanged, for an empty polygon or another number of crossings. T = float, double.
template <class T>
bool MergePolygon(std::vector<CPt2D<T>>* a, std::vector<CPt2D<T>>* b);

// Removes the loops of a self-crossing polyline or polygon in place, scanning edge pairs in
// order; a loop holding more than half of the vertices becomes the whole (closed) result.
// True when a loop was removed. T = float, double.
template <class T>
bool RemoveIntsec(std::vector<CPt2D<T>>* v, bool closed);

// The work RemoveIntsecWithin may spend by default, counted as kLoopIndexWork units per vertex
// indexed (the sorting of the edge grid) and one per edge looked up and per candidate edge
// tested: an ordinary outline of about 10^5 vertices. Longer outlines are not indexed at all.
inline constexpr long long kLoopRemovalWork = 1LL << 21;
inline constexpr long long kLoopIndexWork = 8;

// RemoveIntsec within a budget of work: 1 when a loop was removed, 0 when none was found, -1
// when the budget ran out first, v then left as it was. T = float, double.
template <class T>
int RemoveIntsecWithin(std::vector<CPt2D<T>>* v, bool closed, long long work = kLoopRemovalWork);

}  // namespace QOR
