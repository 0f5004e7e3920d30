#pragma once
// Signed Euclidean distance maps: every pixel of the source region receives 100 times its
// distance (truncated) to the nearest seed, positive on object pixels and negative on the
// others. Seeds are the object pixels with a side neighbour that is no object pixel or lies
// outside the region, and get 0. Maps are 64-bit signed integers (long on this platform).
#include "Geom2D/Rect.h"
#include "Foundation/Binder.h"

#include <cstdint>

namespace QOR {

// Eight-neighbour sequential vector propagation, two passes, working in the destination block
// itself. A region without any seed yields -trunc(100 * sqrt(2) * F) everywhere, F being
// max(16383, width, height) of the region: -2316906 for regions up to 16383 pixels a side.
// Regions follow Image/Region.h (source extent, destination corner).
template <class T, class P>
void ImgDistTrans(const T* src, int w, int h, const CRect<int>& region, int64_t* dst, int dw, int dh,
                  const CRect<int>& dregion, P isObject);

}  // namespace QOR
