#pragma once
// Statistics of the voxels of a volume region, clipped to the volume first (Volume/VolumeCopy.h
// states the conventions). One pass in memory order; sums are accumulated in double and the
// voxel count is formed in 64 bits. A region without voxels after clipping reads nothing: the
// minimum, maximum and mean are 0, the variance and standard deviation 0.
#include "Mesh/Cube.h"

namespace QOR {

// The largest voxel.
template <class T>
T ImgMax3D(const T* vol, int w, int h, int d, const CCube<int>& region);

// Minimum and maximum, both starting from the region's first voxel.
template <class T>
void ImgMinMax3D(const T* vol, int w, int h, int d, const CCube<int>& region, T* minimum, T* maximum);

// The mean truncated toward zero (the low bits kept for the small types).
template <class T>
T ImgMean3D(const T* vol, int w, int h, int d, const CCube<int>& region);

// Sample variance, divisor n - 1: (sum c^2 - (sum c)^2 / n) / (n - 1), 0 for fewer than two
// voxels and instead of a negative rounding result.
template <class T>
double ImgVariance3D(const T* vol, int w, int h, int d, const CCube<int>& region);

// Minimum, maximum, truncated mean and sample standard deviation in one pass.
template <class T>
void ImgStatistics3D(const T* vol, int w, int h, int d, const CCube<int>& region, T* minimum, T* maximum, T* mean,
                     double* stdDev);

}  // namespace QOR
