#pragma once
// A smooth height map inflated from a shape, as if the shape were a balloon blown up from the
// picture.
#include "Geom2D/Rect.h"

namespace QOR {

// Every pixel of the shape (pred true) gets the height of a circular cross-section whose radius is
// the shape's local half thickness, taken at the nearest point of its medial axis (ridges of the
// distance transform more than five pixels inside); the result, in pixels, is smoothed twice with
// the ISEF filter. A shape without such a ridge, or no shape, gives 0 over the destination. The
// destination is written over the source region's size from its region's corner; a smaller
// destination region writes nothing. "[ImgBalloon] Insufficient memory." when the working grids
// cannot be had. Instance: <float, float, binder2nd<std::greater<float>>>.
template <class TS, class TD, class P>
void ImgBalloon(const TS* src, int sw, int sh, const CRect<int>& sroi, TD* dst, int dw, int dh, const CRect<int>& droi,
                P pred);

}  // namespace QOR
