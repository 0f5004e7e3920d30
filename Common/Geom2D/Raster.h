#pragma once
// Raster lines and circles (integer pixel chains) and vertex chains standing in for arcs.
// A positive angle step turns counter-clockwise on the screen (y grows downwards).
#include "Geom2D/Line2D.h"

#include <vector>

namespace QOR {

// Bresenham walk from p1 to p2, both included: max(|dx|, |dy|) + 1 points; on an exact half
// the minor coordinate does not step yet. pts is resized. Returns the count.
int LinePoints(const CPt2D<int>& p1, const CPt2D<int>& p2, std::vector<CPt2D<int>>* pts);

// The segment clipped to the pixels of r ([left, right - 1] x [top, bottom - 1]) and then
// rasterised: int by the Bresenham walk, float and double by a walk along the major axis with
// the minor coordinate summed and rounded half away from zero (ends rounded the same way).
// pts is emptied first; 0 when the segment misses r or only touches it from outside.
// T = int, float, double.
template <class T>
int LinePoints(const CPt2D<T>& p1, const CPt2D<T>& p2, const CRect<int>& r, std::vector<CPt2D<int>>* pts);
// The same, leaving the clipped segment in s. T = double.
template <class T>
int LinePoints(CLine2D<T>& s, const CRect<int>& r, std::vector<CPt2D<int>>* pts);

// The pixels of a circle, each once, 8-connected, starting at (cx + r, cy) and going towards
// increasing y first (clockwise on the screen). 0 and an empty pts for radius <= 0.
int CirclePoints(const CPt2D<int>& c, int radius, std::vector<CPt2D<int>>* pts);

// Segments for an arc: ceil(max(72 |angle| / 2pi, |angle| radius / 100)), that is at least one
// per 5 degrees and one per 100 units of arc. 0 for a zero or undefined angle; capped at
// kMaxArcSegments so that absurd radii cannot ask for unbounded memory.
inline constexpr int kMaxArcSegments = 1000000;
int ArcSegmentCount(double angle, double radius);

// Points of an elliptic arc given the drawing-file way: axis is the major semi-axis from the
// centre, ratio = minor / major, start and end are parameter angles (sweep reduced to
// [0, 2pi)). pts is resized to segments + 1, both ends included; untouched for an empty sweep.
// T = double.
template <class T>
void EllipseArc(const CPt2D<T>& centre, const CPt2D<T>& axis, double ratio, double start, double end,
                std::vector<CPt2D<T>>* pts);

// The vertices strictly between p1 and p2 of the arc with the given bulge (tan of a quarter of
// the included angle; positive turns counter-clockwise on the screen). pts is emptied first.
// Returns their number. An arc that would take kMaxArcSegments segments or more (over 10^8
// units of arc) lies beyond any drawing and is drawn straight: a bulge of 10^12 on a chord of
// 10 asks for a near-full circle of radius 2.5 * 10^12. T = double.
template <class T>
int GenBulgeVertex(const CPt2D<T>& p1, const CPt2D<T>& p2, double bulge, std::vector<CPt2D<T>>* pts);
// A closed outline with a bulge per vertex: each vertex followed by the arc vertices to the next
// one (the last vertex's arc runs to the first). 0 when the lists differ in length or are empty.
template <class T>
int GenBulgeVertex(const std::vector<CPt2D<T>>& vertices, const std::vector<double>& bulges,
                   std::vector<CPt2D<T>>* out);

// The arc about centre from `from` to `to` that passes `via`: the vertices after from, ending
// with to itself. pts is emptied first. Returns their number. T = double.
template <class T>
int GenArcVertex(const CPt2D<T>& centre, const CPt2D<T>& from, const CPt2D<T>& via, const CPt2D<T>& to,
                 std::vector<CPt2D<T>>* pts);

// Crossing of two lines rounded half away from zero: -2 when a line has a = b = 0, -1 the same
// line, 0 parallel (or a crossing beyond the int range), 1 with p written.
int Intersect(double a1, double b1, double c1, double a2, double b2, double c2, CPt2D<int>* p);

// Walks cyclically from index k + 1, writing each visited index to next, until a non-zero flag
// or back at k. True when it stopped at another index than k.
bool FindNextNeighbour(const char* flags, int n, int k, int* next);

}  // namespace QOR
