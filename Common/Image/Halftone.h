#pragma once
// Halftone screens: two-level pictures whose two values are the minimum m and the maximum M
// of the source region. The result for the clipped source region is written from the top-left
// corner of the clipped destination region; source and destination must be distinct buffers.
#include "Geom2D/Rect.h"

namespace QOR {

// Error diffusion with the weights 7, 5, 3 and 1 sixteenths, rows top-down, left to right,
// errors at the region's edges dropped. The running error lives in the destination pixels,
// which start at 0. Threshold (m + M) / 2: float in float, short truncated in int.
template <class T>
void ImgHalftoneDot(const T* src, int w, int h, const CRect<int>& roi, T* dst, int dw, int dh,
                    const CRect<int>& droi);

// Line screen along the columns: from the left edge a first cell of c/2 columns, then
// alternately a base stripe of b columns and a cell of c columns. Base stripes get the base
// value; each cell row gets one run of ink whose length keeps the cell's mean, placed where
// it best matches the source. flag true: base m, ink M (dark lines on a bright picture);
// flag false: base M, ink m. b or c below 1 leaves the destination untouched; a constant
// source leaves the destination region at 0.
template <class T>
void ImgHalftoneLine(const T* src, int w, int h, const CRect<int>& roi, T* dst, int dw, int dh,
                     const CRect<int>& droi, bool flag, int b, int c);

}  // namespace QOR
