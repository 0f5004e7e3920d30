#pragma once
// Meshes of the kinds that furniture, plant and people models bring to the frame and plate
// methods, made by the test: surfaces without thickness (open sheets, sheets folded back onto
// themselves), walls that cross each other, and models of very many shells with open plates
// resting on them. Triangles of nine floats, millimetres.
#include <array>
#include <vector>

#include "Solids/RealShapes.h"

namespace solids {

// The surfaces, for the frame contours (a few large ones in the large table only).
const std::vector<SRealShape>& SurfaceShapes();

// The models of many shells, for the plate method (hundreds of shells in the large table).
const std::vector<SRealShape>& ShellShapes();

// n boxes 20 to 26 wide on a grid 35 apart, each with an open plate 12 x 8 standing on its top,
// its foot on the box's top face.
std::vector<float> ShellsWithPlates(int n);

// A box 60 x 40 x 10 with, standing on it, an open sheet bent into an arc of radius 25 over 150
// degrees, and a sheet folded back onto itself a hundredth apart (a hairpin 30 long): the
// sections of a cloth, a leaf.
std::vector<float> SheetsOnABox();

// A prism 20 high over a bow tie (a quadrilateral whose sides cross), its walls crossing each
// other and its ends fanned from a corner: every section crosses itself. By default the lobes
// are equal.
std::vector<float> BowTiePrism(const std::array<std::array<float, 2>, 4>& q = {{{0, 0}, {40, 30}, {40, 0}, {0, 30}}});

// Prisms over bow ties of unequal lobes (in one the larger lobe is wound inward: the model is
// wound inward as a whole), their crossings away from the middle of the box and from the
// diagonals through it, where the planes of the cuts pass.
const std::vector<SRealShape>& SelfCrossingPrisms();

}  // namespace solids
