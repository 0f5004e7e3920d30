#pragma once
// Outlines of the objects of an image (the pixels above a threshold) and of their holes, as
// smoothed polylines.
#include "Geom2D/Pt2D.h"
#include "Geom2D/Rect.h"

#include <vector>

namespace QOR {

// Traces the outer outline of every 8-connected object (pixel > threshold; char pixels compare
// as signed) and of every hole (8-connected background enclosed by an object) in the clipped
// region. The region is framed by a one-pixel band holding the mean of its border pixels, so
// the image border counts as object when that mean is above the threshold; the outline of
// whatever component owns that frame is left out. Outlines within 2 pixels of a longer one are
// dropped (Filter/PathTrace.h), the rest smoothed `passes` times and cleared of needless
// vertices. Points are relative to the region's top-left corner. The result list is emptied
// first; returns its length. "[ImgTraceBoundary] Insufficient memory." and 0 when the working
// images cannot be had. Instances: <char, float>, <float, float>, <float, double>.
template <class TS, class TP>
int ImgTraceBoundary(const TS* src, int w, int h, const CRect<int>& roi, TS threshold, int passes,
                     std::vector<std::vector<CPt2D<TP>>>* polylines);

}  // namespace QOR
