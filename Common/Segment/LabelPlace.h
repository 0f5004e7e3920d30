#pragma once
// Where a text label goes inside a region with holes: the deepest point at which a label box of
// the wanted size fits, found on a raster of the region (one pixel per ring unit, the longer
// side capped at about 1000 pixels) from its signed distance map and minimum filters of that
// map over the label's box.
#include "Geom2D/Ring2D.h"

namespace QOR {

// Returns the label's centre in the ring's coordinates. length is the label's length in units
// of its height (the number of characters; below 1 taken as 1). size: in, the wanted height in
// ring units; out, the height that fits, at least 1. vertical: out, true when the label fits
// better turned by a quarter turn. A region under 5 raster pixels across gives size 1 and the
// centre of its bounding rectangle (vertical untouched); when the buffers cannot be allocated
// the same centre is returned with a message, size and vertical untouched. T = float.
template <class T>
CPt2D<double> GetBestTextPos(const CRing2D<T>& ring, int length, int* size, bool* vertical);

}  // namespace QOR
