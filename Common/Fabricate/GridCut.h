#pragma once
// A model cut into many printable pieces by repeated capped plane splits (PlaneSplit.h), with the
// connectors the mesh's settings ask for: an axis-aligned grid of cells (optionally staggered like
// brickwork), sectors about an axis, or modules that fit a printer volume.
#include <type_traits>
#include <vector>

#include "Mesh/TriMesh.h"

namespace QOR {

// nx x ny x nz cells over the bounding box. offsets (cell units; X planes, then Y, then Z) shift
// the inner planes when it holds exactly nx + ny + nz - 3 values and stagger is off; with stagger,
// odd layers have one column more, shifted by half a cell, and pieces of odd column + layer one
// more, shifted likewise. indices receive (x, y, z) of every piece's cell. Cells the model does
// not reach give no piece. Returns the number of pieces; 0 when no count exceeds 1; -1, lists
// empty, when a cut failed (PlaneSplit.h: the split tells why).
template <class T>
int GridCut(const CMesh<T>& mesh, int nx, int ny, int nz, bool stagger, bool closed,
            const std::vector<T>& offsets, std::vector<CMesh<T>>* pieces, std::vector<CPt3D<int>>* indices,
            std::type_identity_t<std::vector<T>*> connectorOut);

// 2n sectors cut by n planes through centre that hold the axis (0 x, 1 y, otherwise z), the
// first at start (radians), the others every pi / n; each half is halved again and again, so a
// sector meets about log2 n planes. Before each cut the part is settled onto the axis within
// 1e-5 of the model's largest extent: vertices that near it are put onto it, and sides and faces
// that pass that near it get a vertex on it, so that every plane meets the part there at the
// same points and the sectors share them. Empty sectors are left out. Returns the
// number of pieces; 0, list empty, when the model was not divided or n < 1; -1, list empty, when
// a cut failed (PlaneSplit.h: the split tells why).
template <class T>
int RadialCut(const CMesh<T>& mesh, int axis, int n, double start, const CPt3D<T>& centre, bool closed,
              std::vector<CMesh<T>>* pieces, std::type_identity_t<std::vector<T>*> connectorOut);

// Score of a cut: the smallest ratio, over the pieces of the split, of a piece's volume to the
// summed minimum-rectangle areas of the cut contours it touches; 0 when the plane does not
// divide the mesh.
template <class T>
double SplitTest(const CMesh<T>& mesh, const CPt3D<T>& normal, const CPt3D<T>& point);

// Cuts until every piece fits the printer volume (w, h, d; a cylinder of diameter w and height d
// when cylinder is set), each cut across the axis that overflows most, at the best scoring of 7
// planes about the centre, dropping residual cuts. A cut divides a piece only when each of its
// parts lies within the piece's box and none is the piece again (as long across the plane, with
// as many faces); one that does not is made again through every ring, so every cut kept makes
// progress. Pieces come in descending order of their paths (per cut, the piece index among its
// parts; the uncut model has the empty path). A piece that no plane divides, or that is still too
// large after maxDepth cuts, is output as it is and listed in unfit (ascending indices into
// pieces), with a message. Returns the number of pieces; 0 with empty outputs for a volume that
// is not positive.
template <class T>
int Module(const CMesh<T>& mesh, bool natural, bool cylinder, const CSize3D<T>& volume,
           std::vector<CMesh<T>>* pieces, std::type_identity_t<std::vector<T>*> connectorOut,
           std::vector<std::vector<int>>* paths,
           std::vector<int>* unfit = nullptr, int maxDepth = 24);

}  // namespace QOR
