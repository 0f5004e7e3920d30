#pragma once
// Line profiles, top-to-bottom minimum-cost paths and the Mandelbrot test image.
// Regions are clipped to their images first (Image/Region.h).
#include "Geom2D/Rect.h"

#include <vector>

namespace QOR {

// The pixel values along the raster line from p1 to p2 (image coordinates), clipped to the
// region. values is resized to the number of samples; points (may be null) receives their
// positions. Returns the count, 0 (values emptied) when the segment misses the region.
// T = float, unsigned char.
template <class T>
int ImgLineData(const T* src, int w, int h, const CRect<int>& region, const CPt2D<int>& p1, const CPt2D<int>& p2,
                std::vector<T>* values, std::vector<CPt2D<int>>* points);

// The top-to-bottom path of least accumulated cost through the region, moving at most one
// column per row: path[i] is the absolute column in row top + i. The cost region is replaced by
// the accumulated costs. Predecessors are chosen strictly: on equal costs the straight step
// wins, then the left one; the end is the leftmost cheapest column of the last row.
// closed asks for a path whose ends meet (first and last columns at most one apart, for seams
// around a closed surface): when the traced ends lie two or more columns apart, the path is
// traced again from the bottom at its first column; if its ends still do not meet, its upper
// part is bent towards the last column so that it starts exactly there.
// A region one column wide gives a straight path and leaves the costs alone; an empty region an
// empty path. T = float, double.
template <class T>
void ImgMinPathY(T* cost, int w, int h, const CRect<int>& region, bool closed, std::vector<int>* path);

// Escape-time counts of the Mandelbrot set for the window [reMin, reMax] x [imMin, imMax]:
// region column i and row j stand for c = reMin + (reMax - reMin) i / W + (imMin + (imMax -
// imMin) j / H) i. A bound not above its minimum is widened to minimum + 1. z starts at c; each
// pixel receives the number of iterations taken while |z|^2 < 4, at most N (0 where |c| >= 2,
// 0 everywhere for N <= 0). Returns min(N, smallest count written).
template <class T>
int ImgMandelbrot(T* img, int w, int h, const CRect<int>& region, double reMin, double imMin, double reMax,
                  double imMax, int limit);

}  // namespace QOR
