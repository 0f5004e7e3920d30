#pragma once
// Meshes of the kinds that downloaded meshes bring, made by the test: rims that touch, a vertex
// on another rim's edge, several shells, a thin wall, edges shared by three or four faces, holes
// beside such edges, a helix, embossed text and long straight edges split by extra vertices.
// Triangles of nine floats, millimetres, wound outward where the shape is closed.
#include <string>
#include <vector>

namespace solids {

// What the input itself is: closed (every edge once each way), watertight (every edge as often
// each way, some by four faces: solids that touch along an edge) or open (edges without a
// partner: a T-junction, a fin, a missing face). A method may give open parts from an open
// input only with a word to the user.
enum class EInput { Closed, Watertight, Open };

struct SRealShape {
    std::string name;
    std::vector<float> tri;
    EInput input = EInput::Closed;
    // Only in the large table.
    bool large = false;
};

// The whole set (each shape below once); the caller leaves out the large ones in the small table.
const std::vector<SRealShape>& RealShapes();

// ---- the makers ----

// A solid of square columns on a grid: the cell (i, j) spans xs[i] .. xs[i + 1] by ys[j] ..
// ys[j + 1] and stands from z = 0 to heights[j * nx + i] (0: no column), nx = xs.size() - 1.
// Columns of different heights share their walls, every wall split at the heights met at its
// ends, so the solid is closed; columns that touch only at a corner share that vertical edge
// (four faces on one edge). Tops and walls keep every grid vertex: straight edges run through
// many collinear vertices.
std::vector<float> ColumnSolid(const std::vector<float>& xs, const std::vector<float>& ys,
                               const std::vector<float>& heights);

// The same from a picture of characters: '.' no column, '1' .. '9' a column of that many units,
// rows from the top (the first row lies at the largest y), square cells of the given size.
std::vector<float> ColumnSolidOf(const std::vector<std::string>& rows, float cell, float unit);

// A plate 60 x 40 x 20 whose square hole touches the outer rim at one point: the hole's corner
// sits on the corner of a notch cut into the outer rim (a vertex of both rims). Closed; the
// vertical edge through the point is shared by four faces.
std::vector<float> HoleTouchingRim();

// A plate 60 x 40 x 20 with a triangular hole whose apex lies on the middle of the outer rim's
// long side, which is not split there: the apex is a vertex on another rim's edge, the side wall
// meets the hole's walls in a T-junction (open along that vertical line, as meshes joined by
// hand are).
std::vector<float> HoleApexOnEdge();

// Four shells: two boxes apart, a box with a sealed cavity and a small box floating in the
// cavity, and two boxes set against each other so that the smaller one's corners lie on the
// larger one's face.
std::vector<float> SeveralShells();

// A cup 50 x 50 x 40 whose walls are 0.6 thick, on a floor 1.2 thick.
std::vector<float> ThinWalledCup();

// A box 40 x 30 x 20 with a fin: a flat triangle standing on one top edge, which three faces
// share. With holed, the box's top triangle beside that edge is missing as well.
std::vector<float> BoxWithFin(bool holed);

// A square tube 6 x 6 wound three times about the z axis at radius 30, rising 15 a turn, its
// ends capped; with fin, a flat triangle on one edge of its first turn (three faces on it).
std::vector<float> Helix(bool fin);

// Embossed text: the letters "W8X" (pixels of 2 mm, letters with holes and strokes that touch
// only at a corner) standing 3 mm on a plate 2 mm thick.
std::vector<float> EmbossedText();

// An L-shaped block of 3 mm cells, 60 x 36 x 12: every long straight edge of its outline and
// walls runs through the vertices of every cell it passes.
std::vector<float> SplitEdgesBlock();

// Two boxes pushed into each other without being joined (an L of two shells that overlap), as
// models put together from parts are.
std::vector<float> CrossingShells();

// ---- the shapes of sliced real meshes, for the sheet methods ----

// The sections the sheet methods cut from real meshes: a game model of many closed shells that
// cross each other (the sections' contours cross), a body with panels of no thickness (sections
// of no area), a head scan (long smooth outlines with ears and a nose, the neck closed flat) and a
// terrain (sections of many islands and holes).
const std::vector<SRealShape>& SheetShapes();

// A vehicle of nine closed shells pushed into each other without being joined: a body, a
// canopy, two wheels crossed by their spokes, and a fin through the canopy.
std::vector<float> ManyShelledVehicle();

// A box 100 x 20 x 20 raised 4 above the floor, with three rectangles of no thickness standing in
// planes of constant x (beside the box, under it, and from under it into it), each wound both
// ways as the repair closes a face alone, and a plate 0.05 thick from under the box into it.
std::vector<float> PanelsOfNoThickness();

// A height field of n x n samples 2 apart as a closed solid, as a modeller renders a terrain: each
// cell four faces about its middle, walls down to a flat floor at z = 0, heights of waves and a
// rough grain between 8 and 42.
std::vector<float> Terrain(int n, bool rough);

// A sphere of radius 40 with ears and a nose, in 72 x 40 faces, cut below its middle and closed
// flat there.
std::vector<float> HeadScan();

}  // namespace solids
