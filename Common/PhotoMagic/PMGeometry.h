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

// The segments a-b and c-d cross at a point inside both (touching or overlapping does not count).
bool PMSegsCross(const CPt2D<float>& a, const CPt2D<float>& b, const CPt2D<float>& c, const CPt2D<float>& d);

// An outer rim grown from inner by an offset can keep a thin tail that runs back across inner
// (where inner has a gap about twice the offset wide); a band between the two then cannot be
// capped. Each such stretch is cut off by the shortest chord, over a few vertices, that crosses
// neither rim. False when a crossing remains.
bool PMClearGrownRim(std::vector<CPt2D<float>>* outer, const std::vector<CPt2D<float>>& inner);

// A smoothed trace of a thin feature can cross itself: the part beyond a crossing turns against
// the rest and no cap can be clipped from it. A trace through pixel centres touches itself where
// the feature is one pixel wide: a vertex on another edge or vertex of the rim. The rim is cut at
// its crossings and touching points into simple loops; those turning as the whole rim are
// appended to *loops, the others (the twisted parts, and the parts of no width) dropped.
// A simple rim is appended as it is.
void PMUntwistRim(const std::vector<CPt2D<float>>& rim, std::vector<std::vector<CPt2D<float>>>* loops);

// Removes the specks among the outlines: those whose mean width (area over extent) is within
// 2^-14 of the largest coordinate, the precision below which the ear clipper counts an ear as a
// sliver. Any cap of such a speck falls flat once its corners are stored as floats.
void PMDropSpecks(std::vector<std::vector<CPt2D<float>>>* outlines);

// The simple outlines the generators build on, from a trace: each of at least 3 points is cut
// into its loops turning as it does (PMUntwistRim), then the specks go (PMDropSpecks); the
// outlines keep their order. An outline without area leaves no loop.
void PMSimplifyOutlines(std::vector<std::vector<CPt2D<float>>>* outlines);

// Outlines can meet where they are traced apart: two boundaries through one point (the loops
// PMUntwistRim cuts off at a touching point start there, the tips of two one-pixel spikes meet),
// or points that rounding moved onto another outline. The walls or seams built along them would
// share an edge there. Where a vertex lies on another outline, its corner is cut off 2^-12 of
// the largest coordinate from the point (the vertex dropped where an edge is shorter than twice
// that); at a point of both outlines the convex corner gives way before a reflex one, then the
// smaller outline (so a hole touching its outer rim gives way, not the rim). Where edges of two
// outlines cross, the smaller outline's edge loses both ends. Rounds of this, each followed by
// PMSimplifyOutlines, run until no two outlines meet (at most 64 rounds); the outlines keep
// their order and turning (one left without area goes).
void PMPartTouchingOutlines(std::vector<std::vector<CPt2D<float>>>* outlines);

// The outline of a rectangle with rounded corners (radius clamped to half of either side), each
// quarter arc of the segment count a quarter circle of that radius gets in the drawings.
std::vector<CPt2D<float>> PMRoundedRect(const CRect<double>& r, double radius);

// 36 points on the circle, point j at j x 10 degrees from (centre.x + r, centre.y).
std::vector<CPt2D<float>> PMCircle36(double cx, double cy, double r);

}  // namespace QOR
