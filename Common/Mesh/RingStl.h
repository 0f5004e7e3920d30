#pragma once
// Regions written as one binary STL file: every region extruded into a closed slab.
#include "Geom2D/Ring2D.h"

#include <vector>

namespace QOR {

// Writes the n regions as slabs from z = 0 to z = |thickness| (flat faces only, at z = 0, for
// thickness 0): top and bottom from the ear-clipped outline with the holes joined, and walls
// around the outer rim and every joined hole, all facing out, with unit normals. With turn set
// every point (x, y, z) is written at (x, z, -y), so the extrusion runs along +y. Every slab is
// written closed (each edge of its float corners once each way), every shell of it enclosing
// material, and without faces of no area (none whose doubled area is below 1e-12 of the square of
// the slab's largest extent, exactly or as a reader's float cross product gives it): a region is
// written straightened (every vertex within a millionth of the region's extent of the line
// through its neighbours dropped), else as given, else parted where its rims meet (a hole
// touching the outline or another hole, a vertex on another rim's edge or within that millionth
// of it, as a slot's corner a rounding away from the outline, rims that cross: SimplifyOutlines,
// PartTouchingOutlines; an outline pinched to a point
// becomes several slabs, a hole inside another hole goes, a hole reaching out of the outline
// takes away what it covers, CutCrossingRims, and a slot cut right across it leaves two slabs),
// whichever first is; one that is none of these is left out with a message. *slabs (may be null) receives the number of slabs
// written: more than the regions where a region falls apart into pieces where its rims meet.
// False, with no file, when nothing is written; false with a message when the file cannot be
// written (the file that was there is kept as it was).
// T = float, double.
// The regions that a laser cutting every rim of the region leaves, as SaveRingSTL parts a
// region where its rims meet: every vertex within tol of a side of a rim it is not an end of put
// into that side (a neck narrower than tol then pinches to a point), the rims made simple and
// apart (SimplifyOutlines, PartTouchingOutlines: the parts of no width go), holes that overlap
// or nest united, a hole reaching out of the outline taking away what it covers
// (CutCrossingRims), an outline pinched to a point giving several regions. Empty for a region of
// no area. T = float, double.
template <class T>
std::vector<CRing2D<T>> RingCutRegions(const CRing2D<T>& ring, double tol);

template <class T>
bool SaveRingSTL(const wchar_t* path, const CRing2D<T>* rings, int n, T thickness, bool turn, int* slabs = nullptr);

}  // namespace QOR
