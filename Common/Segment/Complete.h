#pragma once
// Hole completion by inverse-squared-distance weighting of the known pixels around each hole.
#include "Geom2D/Rect.h"

namespace QOR {

// Within the clipped region, pixels whose mask is <= 0 are missing and those with mask > 0
// known (a NaN mask pixel is neither). Each 4-connected hole of missing pixels is filled from
// its rim, the known pixels with a hole pixel among their eight neighbours (inside the region):
// value = sum(rim / d^2) / sum(1 / d^2), d the distance in pixels. 8-bit data keep the integer
// part, float data the value rounded to float. Rim pixels are never hole pixels, so holes do not
// feed each other; a hole without rim stays as it is. Large holes are summed by FFT convolution
// (relative differences to the direct sums near 1e-12); the FFT plans are made on the calling
// thread, which is not to race with other FFTW planning.
template <class D, class M>
void ImgComplete(D* data, const M* mask, int w, int h, const CRect<int>& region);

}  // namespace QOR
