#pragma once
// Meshes of the kinds that models repaired before a cut bring: height fields open at their rim
// (a terrain's surface without walls) after Mesh > Repair, and models of shells pushed into each
// other with fins of two faces lying back to back (a sheet Repair closed), a part mirrored inside
// out and coordinates a hair apart near the origin, as converted game models hold them.
// Triangles of nine floats, millimetres.
#include <vector>

#include "Solids/RealShapes.h"

namespace solids {

// An open height field of n x n cells of the given size whose rim lies at z = rim: with wave,
// a surface that rises by amplitude above the rim on one side and falls below it on the other;
// otherwise a dome that rises from the rim by amplitude, with a grain. Normals up.
std::vector<float> HeightFieldSurface(int n, float cell, float rim, float amplitude, bool wave);

// A plane of shells about the origin: a fuselage and a wing through it (faces split into cells,
// every coordinate a hair off its value), two tailplanes, one of them mirrored inside out, and
// three fins of two faces back to back, one standing in the fuselage, two apart.
std::vector<float> PlaneOfShells();

// The shapes as a maker cuts them, each after Mesh > Repair when it is not closed (turned
// outward when its volume came out negative): the wavy field, whose rim no patch can close
// without crossing it, stays open; the dome closes flat beneath it; the plane is watertight (its
// fins run their diagonals twice each way). Every cut of the dome or the plane must give closed
// parts.
const std::vector<SRealShape>& RepairedShapes();

}  // namespace solids
