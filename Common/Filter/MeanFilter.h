#pragma once
// Box mean and weighted mean over nx x ny windows. A window covers (n-1)/2 samples before its
// pixel and n/2 after it along each axis (even sizes reach one further right and down), shrinks
// to the region when larger than it, and is cut at the region's edges, so border pixels average
// fewer samples. Samples outside the region are never read. The result of source pixel (x, y)
// goes to the destination region's top-left corner plus (x, y) minus the source region's corner.
// Means are computed in double; integer destinations truncate, float ones round to nearest.
// Inside the region the sums run down the columns and along the rows (constant cost per pixel,
// with the round-off of running sums). Source, weights and destination must not share pixels:
// such a call is reported and writes nothing. nx <= 0 or ny <= 0 writes nothing.
#include "Geom2D/Rect.h"

namespace QOR {

// Instances: unsigned char -> unsigned char, int -> double, float -> float, double -> double.
template <class TS, class TD>
void ImgFltMean(const TS* src, int w, int h, const CRect<int>& region, TD* dst, int dw, int dh,
                const CRect<int>& dregion, int nx, int ny);

// The mean of every pixel of band with its v x hh window cut to region, each window summed
// sample by sample. The band must lie inside the region; dband gives the destination corner.
template <class TS, class TD>
void ImgFltMeanBorder(const TS* src, int w, int h, const CRect<int>& band, TD* dst, int dw, int dh,
                      const CRect<int>& dband, int v, int hh, const CRect<int>& region);

// Weighted mean: sum(sample * weight) / sum(weight) over the window, weights read from a float
// image aligned with the source through the weight region's corner. Where a window's weights
// sum to exactly zero the source pixel is copied. Only the part of the source region that has
// weights is filtered. Instances: unsigned char and float source and destination.
template <class TS, class TW, class TD>
void ImgFltMean(const TS* src, int w, int h, const CRect<int>& region, const TW* weights, int ww, int wh,
                const CRect<int>& wregion, TD* dst, int dw, int dh, const CRect<int>& dregion, int nx, int ny);

template <class TS, class TW, class TD>
void ImgFltMeanBorder(const TS* src, int w, int h, const CRect<int>& band, const TW* weights, int ww, int wh,
                      const CRect<int>& wband, TD* dst, int dw, int dh, const CRect<int>& dband, int v, int hh,
                      const CRect<int>& region);

}  // namespace QOR
