#pragma once
// Fills of one value into chosen pixels of a region, in place. The region is clipped to the
// image first; an empty clipped region changes nothing. Pixel (x, y) stands at the integer
// point (x, y) in every shape test (no half-pixel offset).
#include "Geom2D/Ellipse.h"
#include "Geom2D/Rect.h"

namespace QOR {

// Every pixel of the clipped region becomes value.
template <class T>
void ImgAssign(T* img, int w, int h, const CRect<int>& roi, T value);

// Bands of the given widths (negative taken as 0) along the four edges of the clipped region
// become value. The left and right bands cover only the rows between the top and bottom bands.
template <class T>
void ImgAssignBorder(T* img, int w, int h, const CRect<int>& roi, T value, int left, int top, int right,
                     int bottom);

// The pixels of the region's four corners outside quarter circles become value. The radius is
// limited to half the image's smaller side (integer division); the n x n corner squares, n = 1 +
// floor(radius), are placed from the region's corners, and only their pixels inside the region
// are written. A radius <= 0 changes nothing.
template <class T>
void ImgAssignRoundCorner(T* img, int w, int h, const CRect<int>& roi, T value, double radius);

// inside true: the pixels within distance r of (cx, cy) become value; inside false: those at
// distance r or more (a pixel at exactly r is set in both modes). A negative radius is an empty
// circle: nothing is inside it.
template <class T>
void ImgAssignCircle(T* img, int w, int h, const CRect<int>& roi, T value, double cx, double cy, double r,
                     bool inside);

// inside true: the pixels the ellipse holds or passes through become value; inside false: the
// pixels it does not hold inside (outside or on the curve).
template <class T>
void ImgAssignEllipse(T* img, int w, int h, const CRect<int>& roi, T value, const CEllipse<double>& ellipse,
                      bool inside);

}  // namespace QOR
