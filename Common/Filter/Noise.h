#pragma once
// Uniform noise for a wanted signal-to-noise ratio, in place. The signal is the region's root
// mean square s (squares formed in the pixel type, summed in double); noise uniform in (-A, A)
// has the root mean square A / sqrt(3), so A = sqrt(3) * s / 10^(ratio / 20) gives the ratio in
// decibels. One draw of NR::ran1(seed) per pixel, row by row, so the same seed on equal images
// adds the same noise. False, image unchanged, for a region with no pixel, no signal (s = 0)
// or no finite amplitude. Instance: float.
#include "Geom2D/Rect.h"

namespace QOR {

template <class T>
bool ImgNoise(T* img, int w, int h, const CRect<int>& region, double ratio, int& seed);

}  // namespace QOR
