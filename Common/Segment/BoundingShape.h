#pragma once
// Shapes enclosing the object pixels (pred(p) true) of a clipped region, in image coordinates.
// Hulls, boxes and circles are taken over the outer corner pixels (ImgOuterCorners), which hold
// every hull vertex of the object pixels; sizes are measured between pixel centres.
#include "Geom2D/Rect.h"
#include "Foundation/Binder.h"

#include <vector>

namespace QOR {

// The smallest rectangle (exclusive right and bottom) holding every object pixel;
// (0, 0, 0, 0) when there is none.
template <class T, class P>
CRect<int> ImgBoundingRect(const T* pixels, int w, int h, const CRect<int>& region, P pred);

// The convex hull vertices (hull replaced). Returns their number; 0, hull unchanged, for no
// object pixel.
template <class T, class P>
int ImgConvexHull(const T* pixels, int w, int h, const CRect<int>& region, P pred, std::vector<CPt2D<int>>* hull);

// The box whose first side runs along the angle (radians, counter-clockwise on the screen).
// False, outputs unchanged, for no object pixel.
template <class T, class P>
bool ImgBoundingBox(const T* pixels, int w, int h, const CRect<int>& region, P pred, double angle,
                    CPt2D<double>* centre, CSize2D<double>* size);

// The minimum-area box: long side first, its angle in [-pi/4, 3pi/4); a single pixel gives size
// 1 x 1 and angle 0. False, outputs unchanged, for no object pixel.
template <class T, class P>
bool ImgMinBoundingBox(const T* pixels, int w, int h, const CRect<int>& region, P pred, CPt2D<double>* centre,
                       CSize2D<double>* size, double* angle);

// The smallest enclosing circle; a single pixel gives radius 1. False, outputs unchanged, for no
// object pixel.
template <class T, class P>
bool ImgMinBoundingCircle(const T* pixels, int w, int h, const CRect<int>& region, P pred, CPt2D<double>* centre,
                          double* radius);

// The ordered outer boundary (ImgBoundaryOrdered) without the points on straight runs: a point
// stays where the outline turns or turns back. Returns the vertex count; a trace of at most two
// points is returned whole; 0, polygon emptied, for no object pixel.
template <class T, class P>
int ImgMinBoundingPolygon(const T* pixels, int w, int h, const CRect<int>& region, P pred,
                          std::vector<CPt2D<int>>* polygon);

}  // namespace QOR
