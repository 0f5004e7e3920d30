#pragma once
// Edits of the vertex list of a polyline or polygon. A polyline is an array or vector of
// points with a closed flag: when set, the last vertex joins the first (never stored twice).
#include "Geom2D/Pt2D.h"

#include <vector>

namespace QOR {

// Copies the polyline into out with evenly spaced vertices inserted into every edge: an edge
// of length L gets int(L / spacing - 0.5) of them. A closed result starts with the vertices
// of the closing edge. A negative spacing gives an empty out; a spacing of 0 inserts nothing.
// T = float.
template <class T>
void DensifyVertex(const CPt2D<T>* pts, int n, bool closed, double spacing, std::vector<CPt2D<T>>* out);

// Removes, in place, every vertex at which the angle between the rays to its neighbours is
// below tolerance (a spike) or above pi - tolerance (nearly straight); after a removal the
// previous vertex is judged again. The ends of an open polyline count as pi/2. Stops at 2
// vertices. T = int, float, double.
template <class T>
void ReduceVertex(std::vector<CPt2D<T>>* pts, bool closed, double tolerance);

// Removes, in place, every vertex that lies within tol of the segment between its neighbours
// (or of the neighbour itself when the two coincide): near-duplicate points and the zigzag that
// rounding leaves along a straight side. The vertices are judged in order against their current
// neighbours, over and over until a pass removes none; the ends of an open polyline stay. Fewer
// than 3 vertices left of a closed polyline: empty. T = float, double.
template <class T>
void StraightenVertex(std::vector<CPt2D<T>>* pts, bool closed, double tol);

// out = the points, each replaced by the mean of the window (raised to an odd number >= 3)
// centred on it, taken from the unchanged input; a closed curve wraps, an open one keeps its
// ends and clamps the window to them. T = float, double.
template <class T>
void SmoothVertex(const CPt2D<T>* pts, int n, bool closed, int window, std::vector<CPt2D<T>>* out);

// Cuts, in place, short excursions out of a closed outline: from each vertex, the nearest of
// the next span vertices (at most half the count) becomes its successor when it is not already.
// T = double.
template <class T>
void RemoveSpike(std::vector<CPt2D<T>>* pts, int span);

}  // namespace QOR
