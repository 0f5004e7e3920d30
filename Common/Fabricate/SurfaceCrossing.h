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

}  // namespace QOR
