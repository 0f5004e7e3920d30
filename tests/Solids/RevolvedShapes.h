#pragma once
// Surfaces of revolution of the kind scans and turned models bring: rows of vertices a hair
// beside the planes through their axis, and such a surface open at a ring (a stem's hole) as a
// maker repairs it before cutting. Triangles of nine floats, millimetres, wound outward.
#include <array>
#include <vector>

#include "Solids/RealShapes.h"

namespace solids {

// The profile (radius, height along the axis; radius 0 for a pole), bottom first, turned about
// the y axis (axis 1) or the z axis (axis 2) in the given number of steps, whose angles were
// computed with pi rounded to 3.1416 as the generators of such files do: the meridians meant for
// a quarter or a sixth of a turn lie a few millionths of their radius beside the planes of those
// angles through the axis. A profile that ends at a radius above 0 leaves that ring open.
std::vector<float> RevolvedSurface(const std::vector<std::array<double, 2>>& profile, int meridians, int axis);

// The profile of an apple about 100 mm wide: a pole at the bottom, a dimple at the top that
// runs down to the ring of a stem's hole (radius 1.7); with closedTop the hole is closed by a
// pole instead.
std::vector<std::array<double, 2>> AppleProfile(bool closedTop);

// The closed apple as it is, and the apple open at its top with an open stem (two holes, each a
// ring of vertices a hair beside the planes through the axis) after Mesh > Repair (turned
// outward when its volume came out negative), about the y axis in 36 steps and about the z axis
// in 24, as the split sweep cuts them.
const std::vector<SRealShape>& RevolvedShapes();

}  // namespace solids
