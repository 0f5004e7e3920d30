#pragma once
// Resampling through a homography: nine doubles in row-major order, at any scale, mapping each
// destination pixel (x, y) to the source position ((H0 x + H1 y + H2) / q, (H3 x + H4 y + H5) / q),
// q = H6 x + H7 y + H8.
#include "Geom2D/Rect.h"

namespace QOR {

// Every pixel of the destination region is written: the nearest source pixel (linear false) or
// the bilinear sample of the 2 x 2 block (linear true, from the first to the last pixel centre
// of the region, the last column and row included) when it lies in the source region, else 0
// (also where q is exactly 0). Instances: unsigned char (truncating), float.
template <class T>
void ImgProjDefm(const T* src, int w, int h, const CRect<int>& roi, T* dst, int dw, int dh, const CRect<int>& droi,
                 const double* H, bool linear);

}  // namespace QOR
