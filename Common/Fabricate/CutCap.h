#pragma once
// Caps that close the two parts of a cut along its contours, and the connectors on them: a plug
// on one part with its socket in the other, a hole in each part with one dowel piece, or a hole
// in the first part only. The mesh's connector settings (TriMesh.h) choose the kind:
// connType the kind, connShape the outline, connSize the outline width, connParam the ratio of
// depth to width (its sign picks the part that carries a plug), connLength the tolerance (the
// outlines of sockets and holes grow by it, those of plugs and dowels shrink by it), connGap the far-end
// flare of Terrace and Claw kinds, connCount the spacing of centres in sizes (1: automatic).
//
// The first part lies on the side the cut normal points to. Soups hold nine floats per triangle.
#include <vector>

#include "Geom2D/Rect.h"
#include "Geom2D/Ring2D.h"
#include "Mesh/TriMesh.h"

namespace QOR {

using CContourList = std::vector<std::vector<CPt3D<float>>>;

// Closes both parts: the region that the cut contours bound (a repeated closing point is
// ignored) is triangulated once per part with opposite orientation and appended to the soups,
// after the connectors when asked for. False, with a message, when a cap cannot be triangulated
// (the parts would stay open); connector faces already appended stay. An empty contour list
// adds nothing and is true.
bool CloseCutPlane(const CMesh<float>& mesh, bool connectors, const CPt3D<float>& normal,
                   const CContourList& contours, std::vector<float>* first, std::vector<float>* second,
                   std::vector<float>* dowel);

// Places connectors on every ring of the cut face (cap frame: the cut normal turned onto +z),
// appends their faces to the soups (the dowel piece, when a dowel soup is given, to it) and
// their outlines to the cap contour lists (cleared first).
void GenConnector(const CMesh<float>& mesh, const CPt3D<float>& normal, const CContourList& contours,
                  CContourList* firstCap, CContourList* secondCap, std::vector<float>* first,
                  std::vector<float>* second, std::vector<float>* dowel);

// Connectors on one ring given in the cap frame; inverse maps the frame back (row-major 3 x 3),
// z0 is the ring's height in the frame, heights (null for a planar ring) hold one height per rim
// vertex. The keep-out outline of every connector is added to the ring as a hole.
void GenConnOneRing(const CMesh<float>& mesh, const CPt3D<float>& unitNormal, const float* inverse, float z0,
                    CRing2D<float>* ring, std::vector<std::vector<float>>* heights, CContourList* firstCap,
                    CContourList* secondCap, std::vector<float>* first, std::vector<float>* second,
                    std::vector<float>* dowel);

// Connector positions in the cells of a w x h placement mask (0 outside, 2 rim, 1 inside), far
// from the ring's border and from each other; placed holds (x, y, size) of connectors placed
// before on this ring, rect the scaled ring's box whose corner maps cell (0, 0).
void GenConnPos(const CMesh<float>& mesh, const char* mask, int w, int h, float size, const CRect<float>& rect,
                const std::vector<CPt3D<float>>& placed, std::vector<CPt2D<int>>* positions);

// A lattice of inside cells two cells apart; the mask's chosen cells are set to 0.
void GenSurfPos(char* mask, int w, int h, float step, const CRect<float>& rect, std::vector<CPt2D<int>>* positions);

// Height at a point of a curved ring: the inverse-square-distance mean of its rim heights.
float GetSurfZ(const CPt2D<float>& point, const CRing2D<float>& ring, const std::vector<std::vector<float>>& heights);

// The walls and far end of one connector from its outline at the cut: a plug or dowel half
// (solid) or a socket or hole, reaching depth along the unit normal. A hole whose walls or far
// rim would cross the soup is not made. False when nothing was added.
bool GenConnFace(const CMesh<float>& mesh, bool solid, float depth, const CPt3D<float>& unitNormal,
                 const CPt3D<float>& centre, std::vector<CPt3D<float>>& outline, std::vector<float>* soup);

// True when the segment crosses one of the complete triangles of the soup of n floats.
bool IntsecSegTriList(const CPt3D<float>* segment, const float* values, int n);

}  // namespace QOR
