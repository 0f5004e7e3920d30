#pragma once
// Solids of the kinds CAD libraries and furniture models bring to the spin, spring and plate
// methods, made by the test: a spur gear with a stepped rim and hub and lightening holes (many
// narrow flank faces, outlines that run close by themselves once jointed into plates), an auger
// whose flight winds round its core as a twisted extrusion (helical sections that fork and
// rejoin), and a hammer of two shells pushed into each other whose handle alone reaches the base
// line (a cross-section of little radial extent far from the spin's axis). Triangles of nine
// floats, millimetres, wound outward.
#include <vector>

#include "Solids/RealShapes.h"

namespace solids {

// The CAD shapes of the spin, spring and plate sweep; the caller leaves out the large ones in the
// small table.
const std::vector<SRealShape>& CadShapes();

// A spur gear of the given teeth and module (involute flanks of 20 degrees pressure angle, nine
// points each), its rim 8 high, its web 6 with five round lightening holes, its hub 12 round a
// bore; the rim's inner circle has circleSides sides, the hub's half, the bore's a quarter and
// the holes' a third as many. Closed.
std::vector<float> SpurGear(int teeth, double module, int circleSides);

// An auger as CAD libraries extrude it: the section of a core of radius core with one flight
// blade reaching out to radius, twisted by a turn every pitch over the length, in slices of a
// fifth of a pitch, flat ends. Closed.
std::vector<float> TwistedAuger(double radius, double core, double pitch, double length);

// A hammer of two closed shells that overlap: a head 20 x 100 x 20 standing from z = 5 and a
// handle 8 wide across it from z = 0 to 10, reaching 100 out to one side.
std::vector<float> OverlappingHammer();

}  // namespace solids
