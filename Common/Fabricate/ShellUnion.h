#pragma once
// The union of closed shells that overlap face to face in a plane (two blocks standing on one
// floor): every face is cut where the other shells' faces cross or touch it, and a piece is kept
// where material lies behind it and none in front, counted by the winding number of the other
// shells; of faces lying on each other in one plane and facing one way one is kept.
#include <vector>

namespace QOR {

// The union of the shells of a triangle soup (nine floats a triangle, corners joined where their
// floats are equal; where shells share a side, its faces are paired round it by where the
// material lies) when faces of two shells overlap in one plane, facing one way (blocks on one
// floor) or against each other (blocks stacked face to face); true with the united triangles
// in out. False, out untouched, when no faces of two shells overlap so, or when the union cannot
// be made exactly closed and clean (a shell not closed, lines of crossing that cross within one
// face, a winding that is not a whole number, a piece that rounds to no area): the caller keeps
// the shells as they were.
bool UniteShellsSharingPlanes(const std::vector<float>& tri, std::vector<float>* out);

}  // namespace QOR
