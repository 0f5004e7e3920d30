#pragma once
// Resampling of volumes (conventions in Volume/VolumeCopy.h, except that the extents of the
// clipped destination region are used, not only its corner). The source region is resampled
// to the destination region's extents by separable passes: passes from the source into the
// destination, then passes in place inside the destination region, so no volume-sized
// intermediate is made. Every value is computed in double, truncated toward zero and stored by
// its low 8 (16) bits: methods 3 and 4 can overshoot near steep edges and then wrap.
//
// One axis of S source samples from s0 to T targets (t = 0 .. T - 1):
//   copy (S = T); area average when shrinking (target t covers [s0 + t S / T, s0 + (t + 1) S / T));
//   linear when enlarging, corner-aligned (p = s0 + t (S - 1) / (T - 1)); cubic convolution
//   (methods 2, 3) from 4 samples, natural cubic spline (method 4) from 3 samples, else linear;
//   nearest (method 0): s0 + trunc(t S / T).
// A scratch allocation that fails throws std::bad_alloc out of these functions after releasing
// what was taken; the destination may then hold the passes already run. Callers catch it.
#include "Mesh/Cube.h"

#include <functional>

namespace QOR {

// Method codes: 0 nearest, 1 linear (area average when shrinking), 2 cubic B-spline, 3
// Catmull-Rom, 4 natural cubic spline. Another code writes nothing; so does a call whose source
// and destination share memory ("Source and destination overlap."). 8-bit volumes.
template <class T>
void ImgResize3D(const T* src, int w, int h, int d, const CCube<int>& region, T* dst, int dw, int dh, int dd,
                 const CCube<int>& dregion, int method);

// The plans of the single methods. ImgResize3DLinear exists for 8-bit and 16-bit volumes.
template <class T>
void ImgResize3DNearest(const T* src, int w, int h, int d, const CCube<int>& region, T* dst, int dw, int dh, int dd,
                        const CCube<int>& dregion);
template <class T>
void ImgResize3DLinear(const T* src, int w, int h, int d, const CCube<int>& region, T* dst, int dw, int dh, int dd,
                       const CCube<int>& dregion);
template <class T>
void ImgResize3DCubic(const T* src, int w, int h, int d, const CCube<int>& region, T* dst, int dw, int dh, int dd,
                      const CCube<int>& dregion, const double* basis);
template <class T>
void ImgResize3DSpline(const T* src, int w, int h, int d, const CCube<int>& region, T* dst, int dw, int dh, int dd,
                       const CCube<int>& dregion);

// Source-to-destination area passes (8-bit and 16-bit). Each does nothing unless its axes
// shrink and the other axes keep their extents: ResampleXYZ all three; ResampleXZ x and z with
// equal heights; ResampleYZ y and z with equal widths. The target block starts at the clipped
// destination region's corner.
template <class T>
void ResampleXYZ(const T* src, int w, int h, int d, const CCube<int>& region, T* dst, int dw, int dh, int dd,
                 const CCube<int>& dregion);
template <class T>
void ResampleXZ(const T* src, int w, int h, int d, const CCube<int>& region, T* dst, int dw, int dh, int dd,
                const CCube<int>& dregion);
template <class T>
void ResampleYZ(const T* src, int w, int h, int d, const CCube<int>& region, T* dst, int dw, int dh, int dd,
                const CCube<int>& dregion);

// ResampleXYZ of a whole w x h x d volume given row by row, into a whole nx x ny x nz volume
// (nothing unless all three axes shrink): row(y, z) is the row of voxels x = 0 .. w - 1 at (y,
// z), or null for a row of zeros, so that a volume made of a few distinct rows is never held.
// The values are ResampleXYZ's bit for bit; the target slices are shared out on the row-band
// threads, so row must answer from any thread. unsigned char.
template <class T>
void ResampleXYZRows(const std::function<const T*(int y, int z)>& row, int w, int h, int d, T* dst, int nx, int ny,
                     int nz);

// Along z only, source to destination (copy, linear or area average); nothing unless the widths
// and heights are equal.
template <class T>
void ResampleZ(const T* src, int w, int h, int d, const CCube<int>& region, T* dst, int dw, int dh, int dd,
               const CCube<int>& dregion);

// In place: the region's Sz slices from z0 on become newDepth slices from z0 on. Nothing when
// newDepth equals Sz, is below 1, or z0 + newDepth passes the volume's depth. The cubic pass
// (8-bit) acts only when 4 <= Sz < newDepth, the spline pass (8-bit) only when 3 <= Sz < newDepth.
template <class T>
void ResampleZInPlace(T* vol, int w, int h, int d, const CCube<int>& region, int newDepth);
template <class T>
void ResampleZCubicInPlace(T* vol, int w, int h, int d, const CCube<int>& region, int newDepth, const double* basis);
template <class T>
void ResampleZSplineInPlace(T* vol, int w, int h, int d, const CCube<int>& region, int newDepth);

}  // namespace QOR
