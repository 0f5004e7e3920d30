#pragma once
// Median over nx x ny windows, with the window placement, cutting and destination addressing of
// the box mean (Filter/MeanFilter.h). The result is the sample of rank n/2 (counted from 0) in
// ascending order of the n samples of the window: the median for odd n, the upper of the two
// middle samples for even n. Float NaN samples rank above every number (several NaN in the
// order of the rows), -0 below +0. The interior of 3 x 3 and 5 x 5 windows takes compare-exchange
// networks over the window's sorted columns, many pixels at once and on row bands of large
// images, and their thin border bands sort each window on its own (but 5 x 5 bytes). Other
// windows slide over the image instead of being sorted one by one: bytes keep column
// histograms, so their cost per pixel does not depend on the window size; floats keep a
// histogram of ranks, whose cost per pixel grows with the window's height only.
// Float images of at most one level a byte (8-bit pictures as whole numbers, or grey bytes
// weighted 0.299 0.587 0.114 in single precision) take the byte paths for windows of more than
// 9 samples. Every path gives the same bits. Overlapping source and destination are refused;
// nx <= 0 or ny <= 0 writes nothing.
#include "Geom2D/Rect.h"

namespace QOR {

// Instances: unsigned char, float.
template <class T>
void ImgFltMedian(const T* src, int w, int h, const CRect<int>& region, T* dst, int dw, int dh,
                  const CRect<int>& dregion, int nx, int ny);

// The median of the whole w x h plane written over the plane itself: the bits ImgFltMedian gives
// from a copy of it. A plane of at most one level a byte is read once into bytes, without a copy
// of the floats.
void ImgFltMedianInPlace(float* plane, int w, int h, int nx, int ny);

// The median of every pixel of band with its v x hh window cut to region. The band must lie
// inside the region; dband gives the destination corner.
template <class T>
void ImgFltMedianBorder(const T* src, int w, int h, const CRect<int>& band, T* dst, int dw, int dh,
                        const CRect<int>& dband, int v, int hh, const CRect<int>& region);

}  // namespace QOR
