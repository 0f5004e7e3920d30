#pragma once
// Local sample variance (sum of squares - sum^2 / n) / (n - 1) over nx x ny windows, with the
// window placement, cutting and destination addressing of the box mean (Filter/MeanFilter.h).
// Sums are accumulated in double; results are rounded to float, a negative result (round-off)
// is stored as 0 and a window of one sample gives 0. A 1 x 1 window fills the written part of
// the destination region with 0. Overlapping source and destination are refused.
#include "Geom2D/Rect.h"

namespace QOR {

// Instance: float -> float.
template <class TS, class TD>
void ImgFltVariance(const TS* src, int w, int h, const CRect<int>& region, TD* dst, int dw, int dh,
                    const CRect<int>& dregion, int nx, int ny);

// The variance of every pixel of band with its v x hh window cut to region, summed sample by
// sample. The band must lie inside the region; dband gives the destination corner.
template <class TS, class TD>
void ImgFltVarianceBorder(const TS* src, int w, int h, const CRect<int>& band, TD* dst, int dw, int dh,
                          const CRect<int>& dband, int v, int hh, const CRect<int>& region);

}  // namespace QOR
