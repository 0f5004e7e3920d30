#pragma once
// Meshes whose plane sections bring what sections of downloaded meshes bring to the sheet methods
// (stacked slices, interlocked sheets, plates), made by the test: holes that overlap and nest
// (a scan whose inner and outer shells cross), loops of no width (the panels of zero thickness
// and faces lying in a slice plane of a game model), and outline vertices on one line within
// the rounding of floats (the short edge where two arcs of a CAD part meet). Triangles of nine
// floats, millimetres.
#include <vector>

#include "Solids/RealShapes.h"

namespace solids {

// The whole set; the caller leaves out the large ones in the small table.
const std::vector<SRealShape>& SectionShapes();

// ---- the makers ----

// A ball of radius 40 with three cavities: two balls of radius 16 that overlap each other, and a
// ball of radius 5 inside one of them. Closed (each shell once each way), but its shells cross,
// so its sections hold holes that overlap and a hole inside a hole.
std::vector<float> CrossingCavities();

// A box 60 x 30 x 20 beside panels of no thickness (each rectangle twice, once each way round):
// one standing upright across the slices, one lying at z = 6.4 in a slice plane of 3.2 mm
// sheets; a panel a hundred-thousandth of a millimetre thick and a small box floating apart.
// Closed; the panels' sections walk out and back.
std::vector<float> ZeroThicknessPanels();

// A plate 30 high on the outline of a CAD part's section: three vertices within a float's
// rounding of one line, on a side 46 long and 2 high (a cut-down piece of a rendered logo).
std::vector<float> NearlyStraightOutline();

}  // namespace solids
