#pragma once
// Pixelation in place: the region is tiled from its top-left corner into cells of cw x ch pixels
// (a size below 1 counts as 1); each cell, cut to the whole image (not to the region, so cells
// on the region's right and bottom edges may reach beyond it), takes the mean of its pixels,
// summed in double. Nothing happens when cw <= 1 and ch <= 1. Instance: float.
#include "Geom2D/Rect.h"

namespace QOR {

template <class T>
void ImgMosaic(T* img, int w, int h, const CRect<int>& region, int cw, int ch);

}  // namespace QOR
