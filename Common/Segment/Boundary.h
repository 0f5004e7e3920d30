#pragma once
// Measures and outlines of the object pixels (pred(p) true) of a clipped region. Points are
// image positions (column, row), y pointing down; pixels outside the region never count.
// Tracing directions 0..7 are north, north-east, east, ..., north-west: clockwise on the screen.
#include "Geom2D/Rect.h"
#include "Foundation/Binder.h"

#include <vector>

namespace QOR {

// Mean column and row of the object pixels; false, outputs unchanged, when there is none.
template <class T, class P>
bool ImgCentroid(const T* pixels, int w, int h, const CRect<int>& region, P pred, double* x, double* y);

// Length of the ordered boundary, closed: 1 per axis step, sqrt(2) per diagonal step; 1.0 for
// fewer than two boundary points (also for no object).
template <class T, class P>
double ImgPerimeter(const T* pixels, int w, int h, const CRect<int>& region, P pred);

// The outer boundary, by 8-connected contour following, of the object holding the first object
// pixel in scan order: clockwise on the screen from that pixel, first step searched from east,
// the start not repeated at the end; pixels of one-pixel-wide parts appear once per visit.
// Returns the point count (0, vector emptied, for no object).
template <class T, class P>
int ImgBoundaryOrdered(const T* pixels, int w, int h, const CRect<int>& region, P pred,
                       std::vector<CPt2D<int>>* points);

// All ordered boundaries: the outer boundary first, then the outline of every hole and of every
// other object of the region, ordered by the scan position of each outline's first pixel.
// Returns their number (1 with one empty boundary for no object).
template <class T, class P>
int ImgAllBoundaryOrdered(const T* pixels, int w, int h, const CRect<int>& region, P pred,
                          std::vector<std::vector<CPt2D<int>>>* boundaries);

// Every object pixel with a west, east, north or south neighbour that is no object pixel or lies
// outside the region, in scan order. Returns the count.
template <class T, class P>
int ImgBoundaryUnordered(const T* pixels, int w, int h, const CRect<int>& region, P pred,
                         std::vector<CPt2D<int>>* points);

// Every object pixel whose object 8-neighbours all lie strictly on one side of a line through it
// (an isolated pixel included), in scan order: a superset of the corners of the convex hull of
// the object pixels. Returns the count.
template <class T, class P>
int ImgOuterCorners(const T* pixels, int w, int h, const CRect<int>& region, P pred,
                    std::vector<CPt2D<int>>* points);

}  // namespace QOR
