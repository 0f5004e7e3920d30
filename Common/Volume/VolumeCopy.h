#pragma once
// Fills, sections and grey-level maps of volumes.
//
// The conventions of every volume function:
// - A volume of w x h x d voxels is one contiguous caller-owned array; voxel (x, y, z) lies at
//   x + w * (y + h * z). w * h * d stays below 2^31; offsets are formed in 64 bits.
// - Regions are half-open CCube<int> boxes, clipped to their own volume before any voxel is
//   touched (Image/Region.h). A box that is empty after clipping reads and writes nothing.
// - Argument order: source and its extents and region, then destination and its extents and
//   region, then the operation's parameters, output pointers last.
// - The destination block has the extents of the clipped source region and starts at the
//   clipped destination region's minimum corner; the part of it that would fall outside the
//   destination volume is dropped, so nothing outside either array is touched.
// - Failures print "[Function] message" on standard error, then return false or 0.
#include "Geom2D/Rect.h"
#include "Mesh/Cube.h"

namespace QOR {

// Every voxel of the clipped region becomes value.
template <class T>
void ImgAssign3D(T* vol, int w, int h, int d, const CCube<int>& region, T value);

// Every voxel of the clipped region outside the inner box {x0 + xLow, y0 + yLow, z0 + zLow,
// x1 - xHigh, y1 - yHigh, z1 - zHigh} becomes value; negative widths count as 0, widths that
// add up to an extent or more cover the region along that axis.
template <class T>
void ImgAssignBorder3D(T* vol, int w, int h, int d, const CCube<int>& region, T value, int xLow, int yLow,
                       int zLow, int xHigh, int yHigh, int zHigh);

// Sections between a volume and a 2D image. The section region is in the plane's own (u, v)
// coordinates and clipped to the plane's extent; the image region is clipped to the image.
// A plane index n outside its axis copies nothing.
//   ImgCopyXZ_2D: plane y = n of the volume, pixel (u, v) is voxel (u, n, v), extent w by d.
//   ImgCopyYZ_2D: plane x = n, pixel (u, v) is voxel (n, u, v), extent h by d.
// The copied block has the size of the clipped section region, placed at the clipped image
// region's top-left corner.
template <class S, class D>
void ImgCopyXZ_2D(const S* vol, int w, int h, int d, const CRect<int>& region, int n, D* img, int dw, int dh,
                  const CRect<int>& imgRegion);
template <class S, class D>
void ImgCopyYZ_2D(const S* vol, int w, int h, int d, const CRect<int>& region, int n, D* img, int dw, int dh,
                  const CRect<int>& imgRegion);

// Image to volume: the block has the size of the clipped image region and goes to the clipped
// section region's top-left corner of plane z = n (pixel (u, v) to voxel (u, v, n)), y = n
// ((u, n, v)) or x = n ((n, u, v)) of the dw x dh x dd volume.
template <class S, class D>
void ImgCopy2D_XY(const S* img, int w, int h, const CRect<int>& imgRegion, D* vol, int dw, int dh, int dd,
                  const CRect<int>& region, int n);
template <class S, class D>
void ImgCopy2D_XZ(const S* img, int w, int h, const CRect<int>& imgRegion, D* vol, int dw, int dh, int dd,
                  const CRect<int>& region, int n);
template <class S, class D>
void ImgCopy2D_YZ(const S* img, int w, int h, const CRect<int>& imgRegion, D* vol, int dw, int dh, int dd,
                  const CRect<int>& region, int n);

// Rising linear map of the clipped source region into the destination: with u <= v the input
// bounds and lo <= hi the outputs (in either order given; v = u + 1 when they are equal),
// voxels up to u give lo, from v on give hi, and between them trunc(c * s + b) with
// s = (hi - lo) / (v - u), b = hi - v * s, stored by its low bits.
template <class S, class D>
void ImgLinear3D(const S* src, int w, int h, int d, const CCube<int>& region, D* dst, int dw, int dh, int dd,
                 const CCube<int>& dregion, S in1, S in2, D out1, D out2);

}  // namespace QOR
