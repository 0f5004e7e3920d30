#pragma once
// Seeded boundary fill and Zhang-Suen thinning, in place inside a clipped region.
#include "Geom2D/Rect.h"
#include "Foundation/Binder.h"

namespace QOR {

// Sets every pixel reachable from the seed without crossing a boundary pixel to value. A pixel
// is a boundary pixel when cmp(pixel, value) holds (filled pixels become boundary; a NaN pixel is
// always fillable); pixels outside the region count as boundary. Connectivity c: c <= 0 fills
// 4-connected, 1 8-connected, c >= 2 passes boundary runs shorter than c pixels. A seed outside
// the region, or a value that is not a boundary against itself (NaN), changes nothing.
template <class T, class Cmp>
void ImgFilling(T* pixels, int w, int h, const CRect<int>& region, T value, Cmp cmp, CPt2D<int> seed,
                int connectivity);

// Thins the object pixels (isObject(p) true) of the region to a skeleton one pixel wide; removed
// pixels take the value `removed`. Pixels outside the region count as background. A removal
// value that still passes the test changes nothing.
template <class T, class P>
void ImgThinning(T* pixels, int w, int h, const CRect<int>& region, P isObject, T removed);

}  // namespace QOR
