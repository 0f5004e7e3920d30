#pragma once
// Watershed split of touching objects on a signed distance map (ImgDistTrans: object pixels
// >= 0, background < 0).
#include "Geom2D/Rect.h"

namespace QOR {

// Seeds are the highest pixel of each group of local maxima (3 x 3 window over the whole map) of
// every 4-connected object, the groups joined with connectivity `grouping` (0 four-, 1 eight-
// connected, c >= 2 within c pixels). Basins grow from them by a priority flood in decreasing
// distance (first in, first out among equal distances); seeds whose basin stays below minArea
// pixels are dropped, except the largest basin of each object. A pixel between two regions goes
// to the one whose seed lies most nearly along the distance gradient. The output region gets 0
// for background and unreached pixels and 1..n elsewhere, as D. Returns n.
template <class S, class D>
int ImgWatershed(const S* dist, int w, int h, const CRect<int>& region, D* out, int dw, int dh,
                 const CRect<int>& dregion, int grouping, int minArea);

}  // namespace QOR
