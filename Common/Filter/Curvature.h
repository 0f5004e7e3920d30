#pragma once
// Principal curvatures of the grey-value surface of an image.
#include "Geom2D/Rect.h"

namespace QOR {

// The smaller and the larger eigenvalue of [[Ixx, Ixy], [Iyx, Iyy]], the repeated span-n row and
// column differences of the source region (Image/PixelArith.h), each written over the source
// region's size from its destination region's corner; both get (Ixx + Iyy) / 2 where the
// eigenvalues are not real. A destination region smaller than the source region after clipping
// writes nothing; "[ImgCurvature] Insufficient memory." when the working grids cannot be had.
// Instances: <float, float>, <long, float>.
template <class TS, class TD>
void ImgCurvature(const TS* src, int sw, int sh, const CRect<int>& sroi, TD* dstMin, int w1, int h1,
                  const CRect<int>& roi1, TD* dstMax, int w2, int h2, const CRect<int>& roi2, int n);

}  // namespace QOR
