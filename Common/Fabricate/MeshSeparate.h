#pragma once
// Connected components of a triangle mesh (float or double), with cavities kept in the solid around them,
// the inside test of a point against a closed triangle soup, and the filling of holes.
#include <vector>

#include "Foundation/Records.h"
#include "Mesh/Cube.h"
#include "Mesh/TriMesh.h"

namespace QOR {

// Copies the seven connector settings of src onto dst (the spacing raised to at least 1).
template <class T>
void TakeConnector(const CMesh<T>& src, CMesh<T>* dst);

// Inside test of a point against a closed soup of n values with its box (minimum
// inclusive, maximum exclusive): 0 outside, 1 inside, 2 on a face, 3 on an edge, 4 on a vertex,
// -1 when every one of the 24 test rays was ambiguous.
template <class T>
int PointInSoup(const T* values, int n, const CCube<T>& box, const CPt3D<T>& point);

// Components across shared sides, numbered by their first face. Soups (and, for a coloured mesh,
// colours one per corner) receive every component's faces in face order. Returns the component
// count: 0 without vertices, 1 (outputs empty) for a single component.
template <class T>
int Separate(const CMesh<T>& mesh, std::vector<std::vector<T>>* soups,
             std::vector<std::vector<SColor>>* colors);

// The components as meshes with the source's connector settings. everyShell: every shell its own
// piece; otherwise a cavity wall (odd nesting depth) joins the component that directly encloses
// it, and a solid inside a cavity (even depth) is a piece again. An odd-depth shell without
// such a container is kept as its own piece. Returns the piece count; 1 with pieces empty for a
// single component, 0 without vertices.
template <class T>
int Separate(const CMesh<T>& mesh, std::vector<CMesh<T>>* pieces, bool everyShell);

// True when every side of a face is run once in each direction: a closed, consistently wound
// surface. (The mesh's edge records pair sides by their two vertices alone, so they would pass
// two faces that run a side the same way.)
template <class T>
bool SurfaceClosed(const CMesh<T>& mesh);

// Closes the holes of the mesh: open sides are chained into loops, each loop is filled by a
// triangulated patch wound against the loop, and the mesh is rebuilt, vertex colours kept.
// 0 no open side (mesh untouched), 1 all holes filled, 2 some loop could not be closed or
// filled (the others are), -1 the rebuild failed (message; the mesh keeps its content).
template <class T>
int Repair(CMesh<T>* mesh);

}  // namespace QOR
