#pragma once
// Rectangular minimum filter. A window of ww x wh spans columns x - (ww - 1)/2 .. x + ww/2 and
// rows y - (wh - 1)/2 .. y + wh/2 (an even width reaches one column further right than left),
// cut to the source region. Regions follow Image/Region.h.
#include "Geom2D/Rect.h"

namespace QOR {

// The smallest source value (signed comparison) in the window of every pixel of the source
// region, written at the same offset from the destination region's corner. Nothing happens for
// a window below 1 x 1. Separable: a van Herk running minimum along the rows, then along the
// columns, a few comparisons per pixel whatever the window. Source and destination must not
// overlap. T = int64_t.
template <class T>
void ImgFltMin(const T* src, int w, int h, const CRect<int>& region, T* dst, int dw, int dh,
               const CRect<int>& dregion, int windowW, int windowH);

}  // namespace QOR
