#pragma once
// Contour lines of an image at a level.
#include "Geom2D/Rect.h"

#include <vector>

namespace QOR {

// Marching squares over the cells of four neighbouring pixel centres inside the region: a pixel
// counts as above when its value is greater than the level, and each cell crossed by the level
// adds one segment per crossing pair (two in a saddle cell, split by the mean of its corners) as
// four floats x1, y1, x2, y2 in image coordinates, the crossings interpolated linearly along the
// cell edges. Each segment keeps the pixels above the level on its left on the screen, and
// neighbouring cells share their crossing points exactly, so the segments chain into closed
// rings (or lines ending at the region's edge); rings around a peak run counter-clockwise on the
// screen. Cells with a NaN corner and zero-length segments add nothing. The int argument
// selects nothing. The list is replaced; returns the number of segments.
template <class T>
int ImgIsohypse(const T* pixels, int w, int h, const CRect<int>& region, float level, int unused,
                std::vector<float>* segments);

}  // namespace QOR
