#pragma once
// Depth image of a triangle list seen along one of the six axis directions.
#include "Geom2D/Rect.h"

namespace QOR {

// Renders the complete triangles among the n floats (x, y, z per vertex, nine per triangle; a
// remainder is ignored, though a trailing whole vertex still counts for the bounding box) into
// the clipped region of dst. View code and image axes (u to the right, v upward):
//   0: u = y, v = z, depth x - x0      1: u = y, v = z, depth x1 - x
//   2: u = x, v = z, depth y - y0      3: u = x, v = z, depth y1 - y
//   4: u = x, v = y, depth z - z0      5: u = x, v = y, depth z1 - z
// with (x0, y0, z0, x1, y1, z1) the bounding box. The box's projection fills the region with
// independent scales on the two axes; each pixel keeps the largest depth on its ray (0 means
// no surface). Finally, when the covered depths differ, every pixel is lowered by the smallest
// covered depth, so the lowest visible point and the uncovered pixels hold 0. A mesh without
// extent along an image axis writes only zeros; an unknown view code clears the region with a
// message.
template <class T>
void ImgMeshToDepth(T* dst, int w, int h, const CRect<int>& region, const float* triangles, int n, int view);

}  // namespace QOR
