#pragma once
// Whether triangles pass through a surface: a side of one triangle that goes through the inside of
// another from one side of it to the other. A corner in the other's plane counts as lying on the
// side its normal points to, so a surface that passes through a triangle at a vertex of its own
// crosses it there. Triangles that only touch (at a corner or a side they share, a corner or a side
// on the other's rim, faces lying against each other in one plane, a corner in the other's inside
// with the rest of its triangle on the side the normal points to) do not cross. Decided in double
// from the float or double corners; a sign that the rounding could have given counts as 0.
#include <cstdint>
#include <functional>
#include <vector>

#include "Mesh/TriMesh.h"

namespace QOR {

// True when a side of one triangle passes through the inside of the other.
template <class T>
bool TrianglesCross(const CPt3D<T>* a, const CPt3D<T>* b);

// The faces of a mesh binned by their boxes on a grid over the mesh's box, for the question
// whether triangles cross the surface. A triangle asks only the cells that its plane passes
// through within its box, so a long patch across the model meets the faces near it alone.
template <class T>
class CFaceGrid {
public:
    explicit CFaceGrid(const CMesh<T>& mesh);
    // True when the triangle (three corners) crosses a face of the mesh; only the faces that
    // counts says so of are asked when it is given.
    bool Crosses(const CPt3D<T>* tri, const std::function<bool(uint32_t face)>& counts = {}) const;

private:
    const CMesh<T>& m_mesh;
    double m_lo[3] = {0, 0, 0};
    double m_cell[3] = {1, 1, 1};
    int m_n[3] = {1, 1, 1};
    std::vector<uint32_t> m_start;   // cell c holds m_faces[m_start[c] .. m_start[c + 1])
    std::vector<uint32_t> m_faces;
    mutable std::vector<uint32_t> m_seen;   // the question that last met a face
    mutable uint32_t m_question = 0;

    int CellOf(int axis, double v) const;
};

// A planar patch (faces in one plane joined across their sides) that folds back over itself, as
// the end of a prism over a self-crossing outline fanned across the crossing gives it: its faces,
// wound both ways, overlap, and a cut through it meets a rim that runs back along itself. Every
// such patch is laid out again by the winding of its rim about each point: the rim's crossings
// become vertices (also on the faces beyond it that share the crossed sides; where the rim passes
// through a vertex of its own inside another of its sides, that vertex), and the patch
// becomes the triangles of the regions the rim winds about once, each wound as the rim winds
// about it (the lobes of a bow tie, touching at its crossing); where the rim winds none the
// patch's faces cancel. A patch whose rim runs along itself, touches itself between its
// vertices or winds twice about a point is left as it is, as is the mesh when a closed one would
// not stay closed. Returns the number of patches laid out; out receives the mesh so changed
// (colours, orientation flag and connector settings kept) and is untouched when 0.
template <class T>
int RefanFoldedPlanes(const CMesh<T>& mesh, CMesh<T>* out);

// The same for the faces of one cut's cap: those whose corners lie within tolerance of the plane
// through point with the normal (a slanted cut's points, rounded to the mesh's coordinates, are
// not exactly in one plane). A cap fanned across its section's crossing (CrossingCapFan) becomes
// the lobes it overlaps as, so that a later plane through it meets a section that does not run
// over itself. Returns the number of patches laid out; out as for RefanFoldedPlanes.
template <class T>
int RefanCapPlane(const CMesh<T>& mesh, const CPt3D<T>& normal, const CPt3D<T>& point, double tolerance, CMesh<T>* out);

// Where walls that pass through each other both have a side along the line of their crossing (a
// cut through that line gives each wall's faces a corner on it), the side is run twice each way:
// four faces meet there, and the part is not closed. Of the two faces of one wall on such a side,
// forming a convex quadrilateral in one plane, the other diagonal is taken instead (no other face
// has it), so each wall keeps its own sides; where the two make a triangle with a corner on its
// side (no other diagonal), a side of one is first turned with the face beyond it in its plane.
// Where no wall's two faces lie in one plane (a plane through the line meets both lobes: the faces
// of two caps and two walls), the two faces that bound one lobe's wedge about the side are given
// a vertex of their own halfway along it. Returns the number of sides so mended; the mesh is
// rebuilt (colours, orientation flag and connector settings kept) only when one was.
template <class T>
int TurnDoubledSides(CMesh<T>* mesh);

// The first crossing of two steps of a closed contour (a cut's section, its points in a plane) that
// is not at their ends, seen along the axis (0 x, 1 y, 2 z) dropped: steps i < j (step k runs from
// point k to k + 1), t the crossing's place along step i. Steps are looked at in the order of their
// smallest coordinate along the contour's longer extent, each against those that begin before it
// ends.
template <class T>
bool ContourCrossing(const std::vector<CPt3D<T>>& c, int axis, size_t* i, size_t* j, double* t);

// Whether a closed contour (a cut's section, its points in a plane), seen along the axis dropped,
// passes through a point of its own inside one of its steps: the point away from the step's ends
// and within a millionth of the contour's extent of it, its neighbours on either side of it. The
// section crosses itself at that point rather than between its points, as a cut through the point
// where a wall's side meets the line the walls of a self-crossing prism cross on gives it; a
// contour that only touches a step there does not count.
template <class T>
bool ContourPassesThroughItself(const std::vector<CPt3D<T>>& c, int axis);

// The cap of a contour that crosses itself (ContourCrossing, ContourPassesThroughItself), from its
// own points (three per triangle, appended to out): a fan from one of them whose triangles, wound
// both ways, overlap as the lobes of the section do (the walls of a prism over a self-crossing
// outline pass through each other there, and a cap through the crossing would need a corner no
// face of the parts has). The fan's triangles sum to the contour: each step is run once the other
// way, so the part closes. The steps on a line through the fan's point (its own sides) are taken
// by the first and last triangles, fanned from their far corner. Of the fans from up to 64 points
// the fattest is taken; false, out untouched, when none is without triangles of no area.
template <class T>
bool CrossingCapFan(const std::vector<CPt3D<T>>& c, int axis, std::vector<CPt3D<T>>* out);

}  // namespace QOR
