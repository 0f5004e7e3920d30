#pragma once
// Which rings of a plane cut are cut: only those inside a region polygon drawn in the cut plane,
// or every ring but those whose cut would only chop off residual bits. A ring is left whole by
// moving whole pieces of a trial split to the other side of the plane (negating the sides of
// their vertices), so both faces of the ring lie on one side.
//
// Pieces are the components of both halves of a trial split (positive-side pieces first; an index
// below the positive count is a positive-side piece). A ring pair holds the two pieces that touch
// the ring's outer contour, -1 where none was found; -1 never indexes a piece, and a ring without
// two pieces is always cut.
#include <cstdint>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include "Geom2D/Ring2D.h"
#include "Mesh/TriMesh.h"

namespace QOR {

// Keeps the cut of the rings whose outer contour lies inside the region (n points in the cut
// plane); the others go to removed, and pieces change side as needed. False when no ring lies
// inside the region.
template <class T>
bool RemoveOuter(const CMesh<T>& mesh, std::type_identity_t<const CPt3D<T>*> region, int regionCount, int positiveCount,
                 const std::vector<CMesh<T>>& pieces, const std::vector<std::vector<CPt3D<T>>>& contours,
                 const std::vector<std::vector<int>>& groups, const std::vector<std::pair<int, int>>& pairs,
                 std::vector<int>* removed, std::vector<char>* sides);

// Keeps the cut of the main ring (the one whose smaller piece is largest) and of rings whose
// pieces are not small, and drops rings whose pieces would have to change side while below 0.7
// times the box volume of the main ring's smaller piece.
template <class T>
void RemoveResidual(const CMesh<T>& mesh, int positiveCount, const std::vector<CMesh<T>>& pieces,
                    const std::vector<CRing2D<T>>& rings, const std::vector<std::pair<int, int>>& pairs,
                    std::vector<int>* removed, std::vector<char>* sides);

// The positions of the mesh's vertices with their indices, in increasing position order (z,
// then y, then x; one position by index). A mesh that was moved or scaled after its build may
// hold its vertices in another order: neighbours swap where a coordinate they differed in meets.
template <class T>
std::vector<std::pair<CPt3D<T>, uint32_t>> VerticesByPosition(const CMesh<T>& mesh);

// Every point of every list with the index of its list, in increasing position order (as
// VerticesByPosition); an empty list adds nothing.
template <class T>
std::vector<std::pair<CPt3D<T>, uint32_t>> PointsByPosition(const std::vector<std::span<const CPt3D<T>>>& lists);

// The indices (from VerticesByPosition or PointsByPosition) held at a vertex position of the
// piece, ascending, each once.
template <class T>
void TouchedIds(const std::vector<std::pair<CPt3D<T>, uint32_t>>& byPosition, const CMesh<T>& piece,
                std::vector<uint32_t>* ids);

// Negates the side of every mesh vertex (byPosition from VerticesByPosition) at a position that
// the piece also has; vertices the cut created are ignored, 0 stays 0.
template <class T>
void ReverseVertexSign(const std::vector<std::pair<CPt3D<T>, uint32_t>>& byPosition, const CMesh<T>& piece,
                       std::vector<char>* sides);

// 1 when the closed contour lies inside the region polygon, both projected on the coordinate
// plane nearest to the region; 2 when it crosses it; 0 otherwise.
template <class T>
int RegionContains(const CPt3D<T>* contour, int n, bool closed, std::type_identity_t<const CPt3D<T>*> region,
                   int regionCount);

}  // namespace QOR
