#pragma once
// Neighbourhood filters of volumes (conventions in Volume/VolumeCopy.h).
//
// Window: each size is first cut to the clipped region's extent along its axis (w' = min(w,
// extent)); the window of voxel x spans x - (w' - 1) / 2 .. x + w' / 2, so an even size reaches
// one voxel further toward the higher coordinates, and it shrinks to its part inside the region
// near the region's faces. Sums run in double through a plane of column sums, a row of sums and
// one running sum, so the cost per voxel does not grow with the window.
#include "Mesh/Cube.h"

namespace QOR {

// Box mean of the window: sum / count truncated toward zero, the low 8 or 16 bits kept for the
// small types. A window size below 1 writes nothing and returns false silently; source and
// destination sharing memory is refused ("Source and destination overlap."), and working sums
// that cannot be allocated give "[ImgFltMean3D] Insufficient memory.", both false. True otherwise,
// also for an empty region. Instances: unsigned char, unsigned short, long.
template <class T>
bool ImgFltMean3D(const T* src, int w, int h, int d, const CCube<int>& region, T* dst, int dw, int dh, int dd,
                  const CCube<int>& dregion, int wx, int wy, int wz);

// Local sample variance (divisor n - 1) of 8-bit voxels into 16 bits, truncated; 0 where the
// window holds one voxel. A window cut to a single voxel first sets the whole clipped destination
// region to 0. Failures as ImgFltMean3D.
bool ImgFltVariance3D(const unsigned char* src, int w, int h, int d, const CCube<int>& region, unsigned short* dst,
                      int dw, int dh, int dd, const CCube<int>& dregion, int wx, int wy, int wz);

// In-place convolution along z with n taps, tap 0 on the lowest slice (no reversal): the result
// of slices s .. s + n - 1 goes to slice s + (n - 1) / 2, truncated toward zero and stored by its
// low 8 bits. The first (n - 1) / 2 and last n / 2 slices of the region keep their values. Needs
// a clipped depth of n + (n - 1) / 2 slices, else "[ImgConvZ] Mask array size error." and false
// with the volume unchanged.
bool ImgConvZ(unsigned char* vol, int w, int h, int d, const CCube<int>& region, const float* kernel, int n);

}  // namespace QOR
