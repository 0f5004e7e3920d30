#pragma once
// Outlines made simple and apart, so that walls and caps can be built on them: rims cut into
// loops where they cross or touch themselves, specks dropped, and outlines that meet parted
// where they meet.
#include "Geom2D/Pt2D.h"

#include <vector>

namespace QOR {

// The segments a-b and c-d cross at a point inside both (touching or overlapping does not count).
bool SegsCross(const CPt2D<float>& a, const CPt2D<float>& b, const CPt2D<float>& c, const CPt2D<float>& d);

// A rim can cross itself (a smoothed trace of a thin feature: the part beyond a crossing turns
// against the rest and no cap can be clipped from it) or touch itself (a trace through pixel
// centres where the feature is one pixel wide, a section through a pinch of a mesh): a vertex on
// another edge or vertex of the rim. The rim is cut at its crossings and touching points into
// simple loops; those turning as the whole rim are appended to *loops, the others (the twisted
// parts, and the parts of no width) dropped. A simple rim is appended as it is. With everyWay
// the loops turning the other way are appended too (all that a cut along the rim takes away).
void UntwistRim(const std::vector<CPt2D<float>>& rim, std::vector<std::vector<CPt2D<float>>>* loops,
                bool everyWay = false);

// Removes the specks among the outlines: those whose mean width (area over extent) is within
// 2^-14 of the largest coordinate, the precision below which the ear clipper counts an ear as a
// sliver. Any cap of such a speck falls flat once its corners are stored as floats.
void DropSpecks(std::vector<std::vector<CPt2D<float>>>* outlines);

// True when the outline is a speck by DropSpecks' measure, its own coordinates giving the
// largest. T = float, double.
template <class T>
bool IsSpeck(const std::vector<CPt2D<T>>& outline);

// The simple outlines that walls and caps are built on, from a trace or a section: each of at
// least 3 points is cut into its loops turning as it does (UntwistRim), then the specks go
// (DropSpecks); the outlines keep their order. An outline without area leaves no loop.
void SimplifyOutlines(std::vector<std::vector<CPt2D<float>>>* outlines);

// Outlines can meet where they are traced or cut apart: two boundaries through one point (the
// loops UntwistRim cuts off at a touching point start there, the tips of two one-pixel spikes
// meet, a hole of a section touches its outline), or points that rounding moved onto another
// outline. The walls or seams built along them would share an edge there. Where a vertex lies
// on another outline, its corner is cut off 2^-12 of the largest coordinate from the point (the
// vertex dropped where an edge is shorter than twice that); at a point of both outlines the convex corner gives way before a reflex one, then the
// smaller outline (so a hole touching its outer rim gives way, not the rim). Where edges of two
// outlines cross, the smaller outline's edge loses both ends. Rounds of this, each followed by
// SimplifyOutlines, run until no two outlines meet (at most 64 rounds); the outlines keep
// their order and turning (one left without area goes).
void PartTouchingOutlines(std::vector<std::vector<CPt2D<float>>>* outlines);

// Rims that cross each other (a hole or slot reaching out of the outline it was cut into, holes
// overlapping at more than two points) made into the rims of the material they leave: outlines
// turn counter-clockwise (positive Area2), holes clockwise, and a point is material where the
// outlines around it outnumber the holes (its winding number is above 0), as a laser cutting
// every rim leaves it. Each rim must be simple. The rims that cross none stay as they are, in
// their order; the others are replaced, after them, by the loops that bound the material (apart
// where the material pinches to a point), each turning as outline or hole. False, nothing
// changed, when no two rims cross properly (touching does not count) or the boundary cannot be
// followed round.
bool CutCrossingRims(std::vector<std::vector<CPt2D<float>>>* rims);

// Drops the corners where a closed rim turns back along itself (a spike narrower than width at
// its foot: turned back within 30 degrees, its way back within width of its way out; a laser
// would cut a sharper tooth that narrow as one slit), stepping back after each, so that the whole
// spike goes; a rim left with fewer than 3 points is cleared.
void DropFoldsBack(std::vector<CPt2D<float>>* rim, double width);

// The rims of the material that simple rims leave, turned as CutCrossingRims takes them
// (outlines counter-clockwise, holes clockwise, material where the winding number is above 0):
// the rims that cross are traced round the material (CutCrossingRims), then every rim that bounds
// no material goes (a hole inside another hole, a loop inside an outline turning the same way, a
// hole outside every outline), told beside the middle of its longest edge that no other rim runs
// along (copies of a rim count as one, the first kept). Last, rims that share a stretch of edge
// the opposite way (outlines side by side, holes side by side, a hole along its outline; a vertex
// within 2^-20 of the rims' extent of another rim's edge counts as on it) are joined round it, the
// stretch gone. The rims that stay keep their order, the traced and joined loops after them. True
// when a rim changed or went.
bool UniteRims(std::vector<std::vector<CPt2D<float>>>* rims);

// A closed rim that passes through one point twice (a section through a pinch of a mesh chains a
// hole touching the outline into it, or two lobes meeting at a corner) is cut there into its
// loops, whichever way each turns, so that nesting tells the holes from the outlines. An open
// polyline (flag false) that passes through one of its ends on the way is closed between its
// ends first: a section's walk stops where it comes back to the pinch it started beside. Other
// open polylines stay as they are; in the closed rims consecutive repeated points are merged and
// loops of fewer than 3 points or without area go. The rims keep their order, a cut rim's loops in its place (the one holding
// its first point first), and closed keeps step with them. T = float, double.
template <class T>
void CutAtRepeatedPoints(std::vector<std::vector<CPt2D<T>>>* rims, std::vector<bool>* closed);

// A section's loops (closed loops and open polylines, closed keeping step) without the specks
// among them, as DropSpecks measures them over all the loops: a section through faces lying in
// its plane, or through a sheet of no thickness, walks out and back a hair apart, a loop no part
// can be cut or printed from and no cap can be clipped from. With keepOpen the open polylines
// stay whatever their width: the sections of open surfaces, which the caller gives a wall
// around. T = float, double.
template <class T>
void DropSpeckLoops(std::vector<std::vector<CPt2D<T>>>* loops, std::vector<bool>* closed, bool keepOpen);

}  // namespace QOR
