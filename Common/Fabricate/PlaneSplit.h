#pragma once
// The plane split engine: a mesh (float or double) cut by a plane (a normal and a point on it) into the
// triangle soups of its two sides, the first on the side the normal points to. The mesh itself is
// never changed. Front ends turn the soups into two capped meshes or into separated pieces.
//
// Options of every form: natural follows a seam of low vertex quality near the plane instead of
// the plane (NaturalSeam.h); allRings false drops cuts that would only chop off residual bits;
// a region polygon (regionCount points in the cut plane, null for none) limits the cut to the
// rings inside it (CutRegion.h).
//
// A vertex within the plane's rounding of it lies on it (side 0). The plane cut splits every face
// whose corners lie on both sides at the crossings of its sides, each computed once for the two
// faces along it, and puts a face in the plane with the part its material lies in; its contours
// are the first part's open rims on the plane, chained as its faces run them (rims that touch
// kept apart), so the caps close exactly what the faces leave open, whatever lies in the plane.
// A natural cut distributes the faces along its seam's contour steps.
//
// Failures: a plane that misses the mesh or leaves one side empty gives "not cut" (false, or 1
// piece) without a message. A cap that cannot be triangulated (a section that crosses itself) or
// a region that holds no ring makes the cut fail with a message: false with *failed set, or -1
// pieces; nothing half-made is handed out.
#include <type_traits>
#include <vector>

#include "Fabricate/CutCap.h"
#include "Mesh/TriMesh.h"

namespace QOR {

using CIndexLists = std::vector<std::vector<int>>;

// Sides of the vertices (+1, -1, 0 on the plane within its rounding) and the plane contours,
// walked by the same sides, with the edge of every contour point and the face of every contour
// step; contours of fewer than 3 steps are dropped, and rings that are not to be cut are
// removed, their pieces' sides flipped. False for a mesh without vertices, when memory runs out
// or when the region holds no ring.
template <class T>
bool SplitVtx_PL(const CMesh<T>& mesh, const CPt3D<T>& normal, const CPt3D<T>& point, bool allRings,
                 std::type_identity_t<const CPt3D<T>*> region, int regionCount, std::vector<char>* sides,
                 CContourSet<T>* contours,
                 CIndexLists* edges, CIndexLists* faces);

// Distributes the faces over the two soups, splitting the faces the contour steps cross (the
// natural cut's distribution along its seam). A face
// that straddles the plane without a contour step goes to degenerate; without a degenerate list
// such a face makes the call fail.
template <class T>
bool SplitFace(const CMesh<T>& mesh, const std::vector<char>& sides, const CContourSet<T>& contours,
               const CIndexLists& faces, std::vector<T>* first, std::vector<T>* second,
               std::vector<int>* degenerate);

// Snaps the listed faces to the side of their two like corners: the odd corner moves to the
// nearest point already in the other soup when that lies within 1e-6 of the mesh's extent.
// A face that cannot be snapped makes the call false, however small: leaving it out would open
// the parts.
template <class T>
bool DegenerateFace(const CMesh<T>& mesh, const std::vector<char>& sides, const std::vector<int>& degenerate,
                    std::vector<T>* first, std::vector<T>* second);

// Engine: the two soups and the cut contours (the first part's open rims, or the seams of a
// natural cut). True when both soups are non-empty. contourFaces (may be null) receives the face
// of every contour step.
template <class T>
bool Split(const CMesh<T>& mesh, const CPt3D<T>& normal, const CPt3D<T>& point, bool natural,
           bool allRings, std::type_identity_t<const CPt3D<T>*> region, int regionCount, std::vector<T>* first,
           std::vector<T>* second, CContourSet<T>* contours, bool* failed = nullptr,
           CIndexLists* contourFaces = nullptr);

// Two meshes, capped when closed (with connectors when connector is set; the dowel piece goes to
// connectorOut, which may be null), with the source's orientation flag, connector settings and,
// for a coloured mesh, the colour of the nearest source vertex. Both are emptied first and stay
// empty unless the result is true.
template <class T>
bool Split(const CMesh<T>& mesh, const CPt3D<T>& normal, const CPt3D<T>& point, bool natural,
           bool allRings, bool closed, bool connector, std::type_identity_t<const CPt3D<T>*> region, int regionCount,
           CMesh<T>* first, CMesh<T>* second, std::type_identity_t<std::vector<T>*> connectorOut,
           bool* failed = nullptr);

// The components of both halves, first side first. Returns their number; 1, list empty, when the
// mesh was not cut; -1, list empty, when the cut failed.
template <class T>
int Split(const CMesh<T>& mesh, const CPt3D<T>& normal, const CPt3D<T>& point, bool natural,
          bool allRings, bool closed, bool connector, std::type_identity_t<const CPt3D<T>*> region, int regionCount,
          std::vector<CMesh<T>>* pieces, std::type_identity_t<std::vector<T>*> connectorOut);

}  // namespace QOR
