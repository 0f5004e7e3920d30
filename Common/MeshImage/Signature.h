#pragma once
// A faint relief of a small black-and-white picture pressed into a mesh's surface.
#include "Mesh/TriMesh.h"

namespace QOR {

// Presses the set pixels (value > 0) of the w x h raster (row by row) into the mesh, seen along
// its thinnest box axis: the vertices under the picture move against their unit normals by at
// most 1e-4 of the largest box extent, with a bell-shaped profile over each blob of the picture
// (8-connected). The place is drawn at random, with a generator seeded by seed, among the
// positions where the picture lies well inside the silhouette; when 100 draws find none, the
// deepest point is used and the picture is clipped at the border. The vertex, edge and face
// structure, the box and the orientation flag stay. False, nothing moved, for an empty raster,
// a mesh that is flat in two axes, a grid that would be too large or no room for the picture,
// or when memory runs out ("[CMesh::Signature] Insufficient memory").
// Built for float and double meshes; both size the grid, place the picture and shape the bell
// in single precision, the double mesh moves its vertices in double.
template <class T>
bool Signature(CMesh<T>* mesh, const char* raster, int w, int h, unsigned int seed);
// The same seeded with the current time, so that two runs normally choose different places.
template <class T>
bool Signature(CMesh<T>* mesh, const char* raster, int w, int h);

}  // namespace QOR
