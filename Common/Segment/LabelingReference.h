#pragma once
// The plain form of ImgLabeling (one pass over the pixels, runs joined as they are found): the
// definition of its results, kept for the tests that compare the fast path with it. Internal to
// the segmentation library and its tests; not part of the umbrella header.
#include "Geom2D/Rect.h"

#include <vector>

namespace QOR {

template <class T, class L, class P>
int ImgLabelingReference(const T* src, int w, int h, const CRect<int>& region, L* dst, int dw, int dh,
                         const CRect<int>& dregion, P pred, int connectivity, int minSize, int maxSize,
                         std::vector<CRect<int>>* rects, std::vector<int>* counts);

}  // namespace QOR
