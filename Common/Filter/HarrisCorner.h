#pragma once
// Harris corner strength and corner picking.
#include "Geom2D/Pt2D.h"
#include "Geom2D/Rect.h"

#include <vector>

namespace QOR {

// Strength det(A) - 0.05 trace(A)^2 of the structure tensor A: products of the span-2 row and
// column differences, Gaussian-smoothed over t x t (t = n raised to 3 and made odd by lowering).
// Written from the destination region's corner over the source region's size. Instance:
// <float, float>.
template <class TS, class TD>
void ImgHarrisCornerStrength(const TS* src, int w, int h, const CRect<int>& roi, TD* dst, int dw, int dh,
                             const CRect<int>& droi, int n);

// The points of the strength map (image coordinates, row order) that are local maxima within
// the radius (a disc) and reach the threshold; the list is replaced. Returns its length.
// Instance: float.
template <class T>
int ImgHarrisCorner(const T* strength, int w, int h, const CRect<int>& roi, int radius, float threshold,
                    std::vector<CPt2D<int>>* points);

}  // namespace QOR
