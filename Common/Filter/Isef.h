#pragma once
// Infinite symmetric exponential filter (ISEF): in place, a causal and an anti-causal
// first-order recursion along every row of the region, then along every column. The strength
// b is clamped to [0, 1]: 0 leaves the region unchanged, 1 makes it 0. Each pass convolves a
// line with (1-b)/(1+b) * b^|d|; samples outside the region are never read and the weight lost
// at the ends is not renormalised. Values are computed in double; unsigned char results are
// truncated after each pass, float results rounded. Instances: unsigned char, float.
#include "Geom2D/Rect.h"

namespace QOR {

template <class T>
void ImgFltISEF(T* img, int w, int h, const CRect<int>& region, double b);

}  // namespace QOR
