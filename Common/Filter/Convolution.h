#pragma once
// Convolutions with float masks. Masks are applied without mirroring: tap t of an a-tap mask
// multiplies the sample at offset t - (a-1)/2 from the pixel computed, so an even mask has its
// extra tap to the right (or below). Sums are formed in double in tap order; unsigned char
// results are truncated toward zero (low 8 bits kept), float results rounded to nearest.
#include "Geom2D/Rect.h"

namespace QOR {

// In place along the rows (X) or the columns (Y) of the region, holding only (a-1)/2 pending
// results (row pass) or rows (column pass); every output is the correlation of the unfiltered
// line. The first (a-1)/2 and the last a/2 pixels of every line keep their values. A region
// shorter than a + (a-1)/2 along the pass, or a < 1, prints "[ImgConvX] Mask array size error."
// ("[ImgConvY] ..." for columns) and changes nothing.
// Rows (X) and column strips (Y) go to row bands on threads, four sums to a vector, each in
// its tap order, so the values do not depend on the thread count or the instruction set.
// Instances: <unsigned char, float>, <float, float>.
template <class T, class TM>
void ImgConvX(T* img, int w, int h, const CRect<int>& region, const TM* mask, int a);
template <class T, class TM>
void ImgConvY(T* img, int w, int h, const CRect<int>& region, const TM* mask, int a);

// Separable Gaussian smoothing in place: a row pass with nx taps when nx > 1, then a column pass
// with ny taps when ny > 1. Tap i of an n-tap kernel is Gauss(i - (n-1)/2, n*n/18.4) (variance
// n^2/18.4), normalised in float to sum 1. Instances: unsigned char, float.
template <class T>
void ImgFltGauss(T* img, int w, int h, const CRect<int>& region, int nx, int ny);

// 2D correlation of the source region with an mw x mh mask (row-major, anchored at column
// (mw-1)/2 and row (mh-1)/2) into the destination region. Only pixels whose whole mask window
// lies inside the source region are written; the bands of (mw-1)/2 columns left, mw/2 right,
// (mh-1)/2 rows above and mh/2 below stay untouched. A non-positive mask size or a source region
// smaller than the mask prints "[ImgConv] Mask array size error." and writes nothing.
// Overlapping source and destination are refused. Instance: <float, float>.
template <class TS, class TD>
void ImgConv(const TS* src, int w, int h, const CRect<int>& region, TD* dst, int dw, int dh,
             const CRect<int>& dregion, const float* mask, int mw, int mh);

}  // namespace QOR
