#pragma once
// Engraving a small black-and-white picture (as a rule a rendered text) into the largest
// planar face of a mesh.
#include "Mesh/TriMesh.h"

namespace QOR {

// Every set pixel (value > 0) of the w x h raster (row by row, top row first) becomes a square
// pit, an inverted pyramid half a pit side deep, sunk into the largest planar region of the
// mesh (CMesh::ExportPolyFace); the rest of that face is re-triangulated around the pits and the
// mesh is rebuilt from the new triangles, new points taking the colour of the nearest old
// vertex. The picture is turned by a half turn when the face's normal has nx + ny < 0 and laid
// across when the face and the picture are not both landscape or both portrait; it is placed
// at the point deepest inside the face on the first grid (3 to 99 cells per pixel) on which it
// keeps two cells from the edge. When it fits on none, the face is only re-triangulated.
// False, mesh unchanged, for an empty raster (null, a side below 1 or no set pixel), a mesh
// without a planar region, or when memory runs out ("[CMesh::Imprint] Insufficient memory").
// Built for float and double meshes; the double mesh computes in double throughout, except
// that its coplanarity bound is the single-precision 0.999 of the float mesh.
template <class T>
bool Imprint(CMesh<T>* mesh, const char* raster, int w, int h);

}  // namespace QOR
