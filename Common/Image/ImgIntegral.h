#pragma once
// Summed-area tables (integral images): the value at (x, y) is the sum of the source over the
// rectangle from the region's top-left pixel to (x, y), both included. Sums run in single
// precision along each row, plus the table value directly above. Regions follow
// Image/Region.h; an empty region writes nothing. Instances: float -> float.
#include "Geom2D/Rect.h"

namespace QOR {

template <class S, class D>
void ImgIntegral(const S* src, int w, int h, const CRect<int>& region, D* dst, int dw, int dh,
                 const CRect<int>& dregion);

// The same table, and in the same pass the table of the squared values (each square formed in
// single precision) into a second destination at the same offset in its own region.
template <class S, class D>
void ImgIntegral(const S* src, int w, int h, const CRect<int>& region, D* dst, int dw, int dh,
                 const CRect<int>& dregion, D* squares, int sw, int sh, const CRect<int>& sregion);

}  // namespace QOR
