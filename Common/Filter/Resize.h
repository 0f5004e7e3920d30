#pragma once
// Resampling of a source region onto a destination region of another size. Both regions are
// clipped to their images first; sizes and scales come from the clipped regions. Values are
// computed in double from the samples (char signed) and stored by the image rule: float
// destinations get the nearest float, integer ones the value truncated toward zero with only its
// low 8 or 16 bits kept (no saturation). Source and destination are distinct buffers: a call
// whose regions share pixels is reported and writes nothing. An empty region writes nothing.
//
// Type pairs (T1 -> T2) of every source-to-destination function: char, unsigned char and
// unsigned short to themselves, unsigned char, int and float to float. In-place kernels: char,
// unsigned char, unsigned short, float.
#include "Geom2D/Rect.h"

namespace QOR {

// Method codes: 0 nearest neighbour, 1 linear (area average along a shrinking axis), 2 cubic
// B-spline convolution, 3 Catmull-Rom convolution, 4 natural cubic spline. Equal clipped sizes
// copy whatever the code; another code with different sizes writes nothing.
template <class T1, class T2>
void ImgResize(const T1* src, int w, int h, const CRect<int>& region, T2* dst, int dw, int dh,
               const CRect<int>& dregion, int method);

// Method 0: destination index j takes source index trunc(j * src / dst) from the region's first
// index (no half-pixel offset), the same scale for enlarging and shrinking.
template <class T1, class T2>
void ImgResizeNearest(const T1* src, int w, int h, const CRect<int>& region, T2* dst, int dw, int dh,
                      const CRect<int>& dregion);

// Method 1: an axis that shrinks is area-averaged from the source first, an axis that grows is
// interpolated linearly second, in place in the destination region (corner alignment: the first
// and last samples stay on the first and last). Both shrinking: one pass of ResampleXY. Both
// growing: each destination row at once from the two widened source rows it needs, on row bands
// on threads, with the values of the two passes.
template <class T1, class T2>
void ImgResizeLinear(const T1* src, int w, int h, const CRect<int>& region, T2* dst, int dw, int dh,
                     const CRect<int>& dregion);

// Area average over both axes at once; acts only when both axes shrink.
template <class T1, class T2>
void ResampleXY(const T1* src, int w, int h, const CRect<int>& region, T2* dst, int dw, int dh,
                const CRect<int>& dregion);

// Along x only: every source row becomes a row of the destination region's width, written from
// the destination region's corner, one destination row per source row (rows that would fall
// below the destination image are dropped). Equal widths copy.
template <class T1, class T2>
void ResampleX(const T1* src, int w, int h, const CRect<int>& region, T2* dst, int dw, int dh,
               const CRect<int>& dregion);

// Along y only: the destination region's height in rows of the source region's width (columns
// beyond the destination image are dropped). Equal heights copy.
template <class T1, class T2>
void ResampleY(const T1* src, int w, int h, const CRect<int>& region, T2* dst, int dw, int dh,
               const CRect<int>& dregion);

// In place: every row of the clipped region, from its left edge on, becomes the row resampled
// from the region's width to newWidth (linear when growing, area average when shrinking; samples
// beyond a shrunk row stay). Nothing happens when newWidth equals the width, is below 1, or
// would cross the image's right edge.
template <class T>
void ResampleXInPlace(T* img, int w, int h, const CRect<int>& region, int newWidth);

// The same along y, from the region's top row on, within the image's height.
template <class T>
void ResampleYInPlace(T* img, int w, int h, const CRect<int>& region, int newHeight);

}  // namespace QOR
