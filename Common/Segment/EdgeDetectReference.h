#pragma once
// The plain form of the Canny detector, whose fast form works in row bands on threads with fewer
// working images: the definition of its results, kept for the tests that compare the two bit
// for bit. Internal to the segmentation library and its tests; not part of the umbrella header.
#include "Geom2D/Rect.h"

namespace QOR {

// ImgCannyEdge with three full working grids (gradients and magnitudes), the suppression on the
// calling thread and the hysteresis by EdgeHysteresis's seeded fills.
template <class T>
void ImgCannyEdgeReference(T* img, int w, int h, const CRect<int>& roi, float low, float high, int size);

}  // namespace QOR
