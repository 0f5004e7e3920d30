#pragma once
// Triangle surfaces through unorganised point clouds: each point carries a tangent plane (a
// centre and a normal) and a disc radius; the signed distance to the nearest point's plane is
// sampled on a grid around the cloud and its zero level extracted as an iso-surface of a signed
// 8-bit volume (Volume/IsoSurface.h). Grid samples whose projection falls outside the nearest
// point's disc, or whose nearest point has no normal, are missing, so the surface stays open
// across gaps wider than the discs. Triangles face the side the normals point to.
#include "Foundation/KDTree.h"
#include "Mesh/Pt3D.h"

#include <vector>

namespace QOR {

// Points only: the plane of each point is fitted to its k nearest points (k raised to 3, the
// point itself included): the fit's centre replaces the point and its unit normal is oriented
// consistently through the neighbourhoods, starting from the highest point facing up. Radius =
// distance to the k-th nearest point times |factor|. Returns the number of floats written (nine
// per triangle), 0 for fewer than 3 points, a cloud flat along an axis or a failure.
int PtcToSurf(const CPt3D<float>* points, int n, int k, float factor, std::vector<float>* triangles);

// The same with given normals (any length; zero: a point without a plane).
int PtcToSurf(const CPt3D<float>* points, const CPt3D<float>* normals, int n, int k, float factor,
              std::vector<float>* triangles);

// The grid and the extraction: tree is a k-d tree over exactly these n points. The cell size is
// half the mean spacing of n points spread through the bounding box; the grid reaches three and
// a half cells beyond the box. A grid of 2^31 voxels or more, or one that cannot be held, gives
// "[SurfFromPtsNVs] Insufficient memory." and 0.
int SurfFromPtsNVs(const CPt3D<float>* points, const CPt3D<float>* normals, const float* radii, int n,
                   const CKDNode<float, 3>* tree, std::vector<float>* triangles);

}  // namespace QOR
