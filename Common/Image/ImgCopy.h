#pragma once
// Typed copies and conversions between pixel types. Regions follow the rules of
// Image/Region.h; each element is converted as Image/PixelCast.h says (plain, never saturated).
// The signed 8-bit pixel type is `signed char`; plain `char` pixels are read as signed 8-bit too.
#include "Geom2D/Rect.h"
#include "Mesh/Cube.h"

namespace QOR {

// Copies the clipped source region into the destination from the clipped destination
// region's top-left corner, converting every element from S to D.
template <class S, class D>
void ImgCopy(const S* src, int w, int h, const CRect<int>& roi, D* dst, int dw, int dh, const CRect<int>& droi);

// The same for a box of a volume: voxel (x, y, z) lies at (z * h + y) * w + x.
template <class S, class D>
void ImgCopy3D(const S* src, int w, int h, int d, const CCube<int>& box, D* dst, int dw, int dh, int dd,
               const CCube<int>& dbox);

// Copies the clipped region of slice z of a volume into a 2D image, as ImgCopy does.
// A slice index outside 0 <= z < d copies nothing.
template <class S, class D>
void ImgCopyXY_2D(const S* vol, int w, int h, int d, const CRect<int>& roi, int z, D* dst, int dw, int dh,
                  const CRect<int>& droi);

}  // namespace QOR
