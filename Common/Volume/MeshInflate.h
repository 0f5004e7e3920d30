#pragma once
// Offsetting a closed triangle soup through a voxel model: the soup is voxelised, its signed
// distance map smoothed, and the iso-surface at the offset level taken back to mesh units.
#include <vector>

namespace QOR {

// Offsets the closed soup of n floats (nine per triangle) outward by a positive distance or
// inward by a negative one (mesh units), on a grid of resolution voxels along the largest
// extent of the soup's box (grown by a positive distance). The result is emptied first and
// receives the new soup, welded and reduced to one hundredth of its faces; the count of its
// floats is returned. On success the input array holds the soup in grid coordinates
// (x' = (x - ox) G + margin); on failure it is left as it was and the result is empty, 0:
//   "[InflateMesh] The entire mesh is a point." when every vertex coincides,
//   "[InflateMesh] The mesh has a coordinate that is not a number or infinite.",
//   "[InflateMesh] The resolution is too low." when an axis gets fewer than 3 voxels or the
//   distance rounds to 0 hundredths of a voxel (also for a distance that is not finite),
//   "[InflateMesh] Insufficient memory." when the scratch volumes cannot be held (or would
//   count 2^31 voxels or more),
//   and 0 without a message when the offset surface is empty (deflated past the middle).
// Instance: float.
template <class T>
int InflateMesh(T* triangles, int n, T distance, int resolution, std::vector<T>* result);

}  // namespace QOR
