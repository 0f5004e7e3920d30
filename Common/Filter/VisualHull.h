#pragma once
// Shape from silhouettes. An object pixel is one that passes the threshold test (pixel greater
// than, or less than, the bound threshold; each comparison is its own instance). The projection
// geometry is the Radon transform's (Filter/Projection.h): for a region W x H and n bins, pixel
// (x, y) of the region lies at the bin coordinate (x - cx) sin t + (y - cy) cos t + (n - 1) / 2,
// (cx, cy) = ((W - 1) / 2, (H - 1) / 2).
#include "Geom2D/Pt2D.h"
#include "Geom2D/Rect.h"
#include "Mesh/Cube.h"
#include "Foundation/Binder.h"

namespace QOR {

// One destination row per angle firstAngle + u * step, one column per bin: each object pixel is
// split linearly between the two bins around its coordinate; a bin becomes value where its weight
// exceeds 1, else weight * value (integers truncated). Every bin of every row is written.
// Overlapping source and destination are refused.
// Instances: unsigned char and float with binder2nd of std::greater and std::less.
template <class T, class Pred>
void ImgRadonVH(const T* src, int w, int h, const CRect<int>& region, T* dst, int dw, int dh,
                const CRect<int>& dregion, Pred object, double firstAngle, double step, T value);

// Rebuilds a slice from binary projections: the destination region is filled with value; then
// each sinogram row p (angle angles[p]) carves the disc of diameter n (the bin count) about the
// region's centre: a pixel whose two bins hold no object becomes 0, one with only the lower
// (upper) bin an object is limited to (1 - f) value (f value), f the fraction of its bin
// coordinate; the rest of a carved row becomes 0. Rows outside the disc, or with no pixel whose
// bin coordinate lies in [0, n - 1), stay. Pixels never grow. Same instances as ImgRadonVH.
template <class T, class Pred>
void ImgBackprojVH(const T* sino, int w, int h, const CRect<int>& region, T* dst, int dw, int dh,
                   const CRect<int>& dregion, Pred object, const double* angles, T value);

// Carves a voxel volume (column fastest, then row, then slice; 0 is empty) with one camera view:
// voxel (k, j, i) stands for the world point x = x0 + (x1 - x0) k / vw, z = z0 + (z1 - z0)
// (vh - 1 - j) / vh, y = y0 + (y1 - y0) i / vd of the box, turned by angle about the vertical
// axis through (axis.x, axis.y) = (x, z) and projected by the 3 x 4 row-major camera matrix; a
// set voxel that lands outside the image or on a pixel that is not object is cleared. The value
// argument has no effect. Instances: float image with binder2nd of std::greater and std::less.
template <class Pred>
void ImgBackprojVH3D(const float* img, int w, int h, unsigned char* vol, int vw, int vh, int vd,
                     const CCube<double>& box, const double* camera, Pred object, CPt2D<double> axis, double angle,
                     unsigned char value);

}  // namespace QOR
