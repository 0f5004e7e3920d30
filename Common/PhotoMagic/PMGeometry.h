#pragma once
// Small 2D helpers the photo-magic generators share.
#include "Geom2D/Ring2D.h"

#include <vector>

namespace QOR {

// The turning of rims the generators build walls on: every rim (outer and hole) of a region has
// Area2 of this sign; a lined key-ring hole the other.
inline constexpr int kPMRimSign = 1;

// Reverses the rim, keeping its first point, unless its Area2 has the sign (rims of fewer than
// 3 points stay).
void PMOrient(std::vector<CPt2D<float>>* rim, int sign);
// Every rim of the region to kPMRimSign.
void PMOrientRegion(CRing2D<float>* region);

// The region's holes bridged to its outer rim and ear-clipped: index triples into *outline,
// turning as the outer rim. False unless the triangles cover the whole region (every edge of
// the bridged outline bounds one): a cap with a part left over leaves its solid open.
bool PMTriangulateRegion(const CRing2D<float>& region, std::vector<CPt2D<float>>* outline, std::vector<int>* tris);

// An outer rim grown from inner by an offset can keep a thin tail that runs back across inner
// (where inner has a gap about twice the offset wide); a band between the two then cannot be
// capped. Each such stretch is cut off by the shortest chord, over a few vertices, that crosses
// neither rim. False when a crossing remains.
bool PMClearGrownRim(std::vector<CPt2D<float>>* outer, const std::vector<CPt2D<float>>& inner);

// The outline of a rectangle with rounded corners (radius clamped to half of either side), each
// quarter arc of the segment count a quarter circle of that radius gets in the drawings.
std::vector<CPt2D<float>> PMRoundedRect(const CRect<double>& r, double radius);

// 36 points on the circle, point j at j x 10 degrees from (centre.x + r, centre.y).
std::vector<CPt2D<float>> PMCircle36(double cx, double cy, double r);

}  // namespace QOR
