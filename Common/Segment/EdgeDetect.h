#pragma once
// Two-dimensional edge detectors that overwrite the clipped region of a float image with an edge
// map: 1 on edge pixels and 0 elsewhere after hysteresis between the low and the high threshold
// (weak pixels survive only when 8-connected to a strong one), or, when high does not exceed low
// (a NaN threshold included), the edge strength on the candidate pixels and 0 elsewhere.
// Pixels outside the region are untouched. The filter size n is 3 below 3, else the largest odd
// number not above it.
#include "Geom2D/Rect.h"

namespace QOR {

// Canny: sampled Gaussian smoothing and derivative kernels of n taps (variance n^2 / 18.4, not
// normalised), non-maximum suppression across the gradient direction, magnitudes in the units of
// the thresholds (the kernels' gain removed). The outer n / 2 + 1 pixels of the region are 0.
template <class T>
void ImgCannyEdge(T* img, int w, int h, const CRect<int>& roi, float low, float high, int size);

// Shen-Castan: ISEF smoothing of the given strength (clamped to 0 ... 0.9), zero crossings of the
// band-limited Laplacian (smoothed minus original), each scored by the difference of the smoothed
// means of its two sides over an n x n window, in the units of the thresholds.
template <class T>
void ImgShenCastanEdge(T* img, int w, int h, const CRect<int>& roi, float low, float high, double strength, int size);

// The hysteresis both detectors share, on labels 3 (strong), 2 (weak) and 0: every strong pixel
// and every pixel above 1 8-connected to one becomes 1, the remaining weak pixels 0.
template <class T>
void EdgeHysteresis(T* img, int w, int h, const CRect<int>& roi);

}  // namespace QOR
