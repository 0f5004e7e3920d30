#pragma once
// Rasterisation of 3D segments and triangle soups into volumes. Coordinates are voxel
// coordinates: voxel (i, j, k) is the one whose centre is the integer point (i, j, k); rounding
// is half away from zero. Regions are clipped to their volume before use.
#include "Mesh/Cube.h"
#include "Mesh/Line3D.h"
#include "Mesh/Pt3D.h"

#include <vector>

namespace QOR {

// Draws the segment, clipped in place to the region's voxel centres, as one voxel per slab of
// its driving axis (x, then y, then z on ties), both rounded ends included. A segment that
// misses the region draws nothing and stays unchanged.
template <class T>
void ImgMaskLine3D(T* volume, int w, int h, int d, const CCube<int>& region, CLine3D<float>* segment, T value);

// The voxels ImgMaskLine3D draws for the segment (clipped the same way), appended to voxels in
// drawing order; a voxel can be listed twice.
void Line3DVoxels(int w, int h, int d, const CCube<int>& region, CLine3D<float>* segment,
                  std::vector<CPt3D<int>>* voxels);

// Voxelises the soup of n floats (floor(n / 9) triangles, 9 floats each) into the region: the
// region is cleared, voxels crossed by a triangle become 2 and, with fill, the empty voxels
// that no outside corner of the region reaches through face neighbours become 1 (every empty
// voxel when no corner lies outside). A soup without a whole triangle is not read at all and
// leaves the region cleared.
template <class T>
void ImgMaskMesh(T* volume, int w, int h, int d, const CCube<int>& region, const float* triangles, int n, bool fill);

}  // namespace QOR
