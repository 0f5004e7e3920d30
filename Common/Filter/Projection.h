#pragma once
// Projections of a region: row and column means, means along swept segments, and the Radon
// transform. Coordinates inside a region are relative to its top-left pixel.
#include "Geom2D/Line2D.h"
#include "Geom2D/Rect.h"

#include <vector>

namespace QOR {

// One mean per region row (ProjX) or column (ProjY), summed in double, rounded to float. A region
// with no pixel leaves the profile empty. Instance: float.
template <class T>
void ImgProjX(const T* img, int w, int h, const CRect<int>& region, std::vector<float>* profile);
template <class T>
void ImgProjY(const T* img, int w, int h, const CRect<int>& region, std::vector<float>* profile);

// Samples along the segment from start to end, clipped to the region's pixels: c = int(L + 1.5)
// samples for a clipped length L, the end pixels and c - 2 interpolated samples at equal steps
// between them (linear along a row for a horizontal segment, bilinear otherwise). Returns c with
// their sum in *sum; 0 and a sum of 0 when the segment misses the region. Instance: float.
template <class T>
int ImgLineSum(const T* img, int w, int h, const CRect<int>& region, const CPt2D<int>& start, const CPt2D<int>& end,
               double* sum);

// out[k] = mean along segment k of n segments swept from first to last, each coordinate
// first + k (last - first) / (n - 1) rounded half away from zero; 0 where a segment misses the
// region. n = 1 measures the first segment only. Instance: float.
template <class T>
void ImgProjAny(const T* img, int w, int h, const CRect<int>& region, const CLine2D<int>& first,
                const CLine2D<int>& last, float* out, int n);

// Radon transform: destination row u holds the angle t = firstAngle + u * step (radians), one
// column per distance bin. A source pixel (x, y) of the region, W x H, lies at the bin coordinate
// (x - cx) sin t + (y - cy) cos t + b0 with (cx, cy) = ((W - 1) / 2, (H - 1) / 2) and
// b0 = (n - 1) / 2 for n bins, and is split linearly between the two bins around it. A bin
// holds its weighted mean times the chord of its line through the region, scaled by
// 2 / (W + H); bins that receive nothing (or only zeros) are 0. Integer destinations truncate
// and wrap. Overlapping source and destination are refused.
// Instances: <unsigned char, unsigned char>, <float, float>.
template <class TS, class TD>
void ImgRadon(const TS* src, int w, int h, const CRect<int>& region, TD* dst, int dw, int dh,
              const CRect<int>& dregion, double firstAngle, double step);

}  // namespace QOR
