#pragma once
// Quarter turns and mirrors of volume regions (conventions in Volume/VolumeCopy.h). Voxels move
// without interpolation. 8-bit volumes.
#include "Mesh/Cube.h"

namespace QOR {

// Turns the source region about the x (axis 0), y (1) or z (2) axis by angle degrees, a multiple
// of 90 taken modulo 360, into the destination region, whose extents must be the turned source
// extents (equal for 0 and 180). Writing a destination voxel as (tx0 + X, ty0 + Y, tz0 + Z), it
// takes source voxel (sx0 + a, sy0 + b, sz0 + c) with, for 90 degrees,
//   z: a = Sx - 1 - Y, b = X, c = Z;  y: a = Z, b = Y, c = Sz - 1 - X;  x: a = X, b = Z, c = Sz - 1 - Y,
// and 180 and 270 as two and three such turns. Angle 0 copies the region whatever the axis.
// "[ImgRotate3D] Angle not supported." for other angles, "[ImgRotate3D] Improper image size."
// for extents that do not fit; another axis code with a turn writes nothing.
template <class T>
void ImgRotate3D(const T* src, int w, int h, int d, const CCube<int>& region, T* dst, int dw, int dh, int dd,
                 const CCube<int>& dregion, int axis, int angle);

// Mirrors the clipped region in place along x (axis below 1), y (1) or z (above 1).
template <class T>
void ImgFlip3D(T* vol, int w, int h, int d, const CCube<int>& region, int axis);

}  // namespace QOR
