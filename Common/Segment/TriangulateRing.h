#pragma once
// Height-map triangulation of a planar region with holes.
#include "Geom2D/Ring2D.h"
#include "Mesh/Pt3D.h"
#include "Mesh/Ring3D.h"

#include <vector>

namespace QOR {

// Covers the region (image coordinates) with triangles lifted onto the height image: two
// triangles per 2 x 2 cell of pixel centres whose corners all lie strictly inside the region
// (three inside corners give one), and ear-clipped strips between the region's rims and the
// traced boundary of those pixels. Every vertex is (x, y, height of the nearest pixel of the
// clipped region); all triangles turn the same way, with a positive (p2 - p1) x (p3 - p1) in
// (x, y). Where a traced boundary would cross a rim (spikes about a pixel wide), inside pixels
// next to others are handed to the strips until the triangles cover the region's area once.
// rims is replaced by the ring's rims lifted the same way. The ring is not changed.
// Returns the triangle count (three points each in triangles); 0 for an empty region, when a
// strip cannot be triangulated (earlier strip triangles stay, no grid and no rims follow) or when
// memory runs out ("[ImgTriangulateRing] Insufficient memory.", triangles emptied).
template <class H, class V>
int ImgTriangulateRing(const H* heights, int w, int h, const CRect<int>& region, const CRing2D<V>& ring,
                       CRing3D<V>* rims, std::vector<CPt3D<V>>* triangles);

}  // namespace QOR
