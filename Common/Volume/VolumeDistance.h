#pragma once
// Ball dilation of a value in a signed 8-bit volume and the signed Euclidean distance map of an
// 8-bit volume. Regions follow the volume rules of VolumeLabeling.h: clipped to their volumes,
// the destination block at the clipped destination region's minimum corner.
#include "Mesh/Cube.h"
#include "Foundation/Binder.h"

namespace QOR {

// Copies the source region into the destination region, then writes value into every voxel of
// the clipped destination region within radius (a^2 + b^2 + c^2 <= radius^2, surface included)
// of a source voxel equal to value. Written voxels do not spread further; a negative radius
// leaves the plain copy.
void ImgDilation3D(const char* src, int w, int h, int d, const CCube<int>& region, char* dst, int dw, int dh, int dd,
                   const CCube<int>& dregion, char value, double radius);

// Signed distance map in hundredths of an x voxel: object voxels (pred true) hold +trunc(100 L),
// every other voxel -trunc(100 L), L the distance to the object's outermost voxel layer (whose
// voxels hold 0), the z offsets weighted by zWeight. Distances are propagated as packed offset
// vectors in the destination itself, 10 bits per axis while no extent exceeds 1024 voxels and
// 21 bits beyond; a region with an extent above 2097151 voxels is refused with a message
// (result false, nothing written). Regions thinner than 3 voxels along an axis are propagated
// with bounds-checked sweeps so that their distances come out right as well.
template <class P>
bool ImgDistTrans3D(const unsigned char* src, int w, int h, int d, const CCube<int>& region, long* dst, int dw,
                    int dh, int dd, const CCube<int>& dregion, P pred, double zWeight);

}  // namespace QOR
