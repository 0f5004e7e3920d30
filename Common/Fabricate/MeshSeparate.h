#pragma once
// Connected components of a triangle mesh (float or double), with cavities kept in the solid around them,
// the inside test of a point against a closed triangle soup, and the filling of holes.
#include <vector>

#include "Foundation/Records.h"
#include "Foundation/Report.h"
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

// Folds faces of no area away: a face whose middle corner lies on the line through its other two
// (with slivers, also one nearer to it than the rounding of the mesh's coordinates, four of
// their last bits at the largest coordinate), between them, and the face across its long side
// become two faces that meet at the middle corner, so every side stays paired and the surface
// keeps its shape. A fold that would make a face of no area, turn a face over or join two
// vertices already joined is not made. Returns the number of faces folded; the mesh is rebuilt
// (colours, orientation flag and connector settings kept) only when one was. Slivers are for
// parts as written: folding them moves edges that a later cut of the part would meet. among
// (may be null): the only faces that may have no area (ascending indices), as a cut tells the
// faces it made; the others are taken to have some and are not looked at.
template <class T>
int FoldFlatFaces(CMesh<T>* mesh, bool slivers = false, const std::vector<uint32_t>* among = nullptr);

// Removes the faces of next to no area (doubled area below 1e-12 of the mesh's largest extent
// squared, as a slicer sees them) that cuts leave where a plane passes a hair beside vertices or
// crosses earlier caps and connectors near their rims. Such a face loses a side shorter than
// 1e-5 of the extent, the shortest that can go: its ends become one vertex at the place of one
// of them, and the face across that side goes with it. Otherwise it is folded with the face
// across its longest side (as FoldFlatFaces folds). A merge or fold that would turn a face over, leave
// another such face, pinch the surface (the two ends have other neighbours in common) or meet a
// side that is not run once each way is not made. Returns the number of merges and folds; the
// mesh is rebuilt (colours, orientation flag and connector settings kept) only when one was made.
template <class T>
int FoldTinyFaces(CMesh<T>* mesh);

// What ShellsForCut changed.
struct SCutShells {
    int flat = 0;     // shells of no volume left out
    int turned = 0;   // shells wound inward, not a cavity's wall, turned outward
    // The cut goes through out (empty when every shell was flat), not through the mesh.
    bool changed = false;
};

// The mesh made ready for a cut (a cut through these shells leaves caps of no area or wound the
// wrong way). Shells are faces joined across their sides, however many meet on one; a shell is
// closed when each of its sides is run as often one way as the other. A closed shell that
// encloses no volume (faces back to back: a sheet closed by Repair, a model drawn double-sided;
// or walls nearer each other than a millionth of the mesh's extent) is left out. A closed shell
// wound inward that lies in no shell wound outward (no cavity's wall: a part mirrored in the
// model) is turned round. A flat end folded over itself is laid out first (RefanFoldedPlanes,
// with out only). out (may be null) receives the mesh so changed (colours, orientation
// flag and connector settings kept) when something changed, and is left empty otherwise, also
// when every shell is flat; changed says which of the two the cut goes through.
template <class T>
SCutShells ShellsForCut(const CMesh<T>& mesh, CMesh<T>* out);
// The faces of the shells ShellsForCut leaves out as of no volume, ascending indices; returns the
// number of those shells.
template <class T>
int FlatShellFaces(const CMesh<T>& mesh, std::vector<uint32_t>* faces);
// Turns round the closed shells of the mesh wound inward that lie in no shell wound outward (as
// ShellsForCut does, leaving every other shell as it is), as a cap can close a sheet of an open
// model beneath it. Returns their number; the mesh is rebuilt (colours, orientation flag and
// connector settings kept) only when there was one.
template <class T>
int TurnInsideOutShells(CMesh<T>* mesh);

// What the panels tell the user when a cut left shells of no volume out.
inline constexpr const char* kFlatShellsLeftOut =
    QOR_UI_TEXT("Shells of no volume (faces lying back to back) were left out of the cut.");

// Closes the holes of the mesh: the sides that a pair of vertices is run once more one way than
// the other (an open side, also one beside an edge of three faces) are chained into loops as the
// faces run them, each loop is filled by a triangulated patch wound against the loop, and the
// mesh is rebuilt, vertex colours kept. A patch triangle that would lie against a face the other
// way round removes that loose face instead. A patch that would pass through the surface
// (TrianglesCross with a face) is not added: its loop stays open. 0 no side run more one way than
// the other (mesh untouched), 1 all holes filled and the mesh closed (SurfaceClosed), 2 some loop
// could not be closed or filled without crossing the surface (the others are), or the mesh is
// still not closed (an edge of more than two faces, a face turned the wrong way), -1 the rebuild
// failed (message; the mesh keeps its content).
template <class T>
int Repair(CMesh<T>* mesh);

}  // namespace QOR
