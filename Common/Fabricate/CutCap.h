#pragma once
// Caps that close the two parts of a cut along its contours, and the connectors on them: a plug
// on one part with its socket in the other, a hole in each part with one dowel piece, or a hole
// in the first part only. The mesh's connector settings (TriMesh.h) choose the kind:
// connType the kind, connShape the outline, connSize the outline width, connParam the ratio of
// depth to width (its sign picks the part that carries a plug), connLength the tolerance, connGap
// the far-end flare of Terrace and Claw kinds, connCount the spacing of centres in sizes (1:
// automatic).
//
// The tolerance rule: the outlines of sockets and holes grow by the tolerance and those of plugs
// and dowels shrink by it (every outline point moves by it from the connector's centre),
// whichever part carries the plug. A positive tolerance thus always gives play (twice the
// tolerance between a socket or hole and what fits it), a negative one always an interference
// fit, and 0 makes the counterparts the same outline.
//
// The first part lies on the side the cut normal points to. Soups hold nine values per triangle.
// Every function has a float and a double instance.
#include <array>
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

#include "Geom2D/Rect.h"
#include "Geom2D/Ring2D.h"
#include "Mesh/TriMesh.h"

namespace QOR {

// Contours of a cut, one point list each; CContourList is the float form.
template <class T>
using CContourSet = std::vector<std::vector<CPt3D<T>>>;
using CContourList = CContourSet<float>;

// Point pairs (from, to) of a weld, sorted by from.
template <class T>
using CWeldList = std::vector<std::pair<CPt3D<T>, CPt3D<T>>>;

// A part's triangles that its soup does not hold (a cut that keeps them elsewhere), for the
// crossing tests of sockets and holes, which must see the whole part. Visit calls visit with the
// nine values of every such triangle whose box may meet the box lo..hi (more may be named, some
// twice) until visit returns true; true when it did. The connector functions take a pair of
// them (first part, second part), or null when the soups hold everything.
template <class T>
class CHeldTriangles {
public:
    virtual ~CHeldTriangles() = default;
    virtual bool Visit(const T* lo, const T* hi, const std::function<bool(const T*)>& visit) = 0;
};

// True when the mesh's connector settings ask for connectors on its cuts.
template <class T>
bool HasConnectors(const CMesh<T>& mesh);

// The distance within which cap points are welded and triangles count as near the cut plane:
// 1e-6 of the mesh's extent.
template <class T>
double CapTolerance(const CMesh<T>& mesh);

// The first step of CloseCutPlane: the cap contours, each input contour's distinct points (a
// repeated closing point ignored), a point within 1e-6 of the mesh's extent of the previous one
// kept welded to it, contours of fewer than 3 points left out. Welds that chain or meet join
// their points into one, held by one of them: welded receives every other point with the one
// that holds it, and the contours take that one in their places too, so that the caps and the
// parts agree. kept (may be null) receives the input index of every cap contour.
template <class T>
void CapContours(const CMesh<T>& mesh, const CContourSet<T>& input, CContourSet<T>* contours, CWeldList<T>* welded,
                 std::vector<int>* kept = nullptr);

// Which way the faces that a cut contour crosses are wound about it: per contour +1 when the
// side their normals point away from (the inside of a solid wound outward) lies left of the
// contour's direction seen from the side the normal points to, -1 when it lies right, 0 when
// the faces do not tell. faces: per contour the face of every step (step k runs from point k to
// point k + 1). The caps use it where shells overlap or nest in ways the nesting of the
// contours alone cannot tell (a solid inside another, a cavity's wall at the rim).
template <class T>
std::vector<signed char> ContourTurns(const CMesh<T>& mesh, const CPt3D<T>& normal, const CContourSet<T>& contours,
                                      const std::vector<std::vector<int>>& faces);

// The point that a weld list moves p to (following chains of welds): false when it does not
// move p.
template <class T>
bool WeldedPoint(const CWeldList<T>& welded, const CPt3D<T>& p, CPt3D<T>* to);

// Moves every point of the soup that the weld list moves.
template <class T>
void WeldSoup(const CWeldList<T>& welded, std::vector<T>* soup);

// The rest of CloseCutPlane once the welds are applied to the soups: connectors when asked for
// (held: the parts' triangles beside the soups, or null), then the caps, appended to the soups.
// mended (optional) is set when a cap triangle cancelled a soup triangle or a soup triangle of no
// area lay near the plane (FlipFlatTriangles). turns (may be null): ContourTurns of the cap
// contours. Where they disagree with the nesting (a contour that runs as a solid's rim inside
// another solid's rim, as overlapping shells give), every contour is turned as its faces ask
// and a contour is a hole only of the rim around it that runs the other way; elsewhere the
// caps follow the nesting alone. fanned (optional) is set when a contour that crosses itself
// was capped by a fan of its points (CrossingCapFan), left as it is otherwise.
template <class T>
bool CapCut(const CMesh<T>& mesh, bool connectors, const CPt3D<T>& normal, const CContourSet<T>& contours,
            std::vector<T>* first, std::vector<T>* second, std::type_identity_t<std::vector<T>*> dowel,
            std::type_identity_t<CHeldTriangles<T>* const*> held, bool* mended,
            const std::vector<signed char>* turns = nullptr, bool* fanned = nullptr);

// Closes both parts: the region that the cut contours bound (a repeated closing point is
// ignored) is triangulated once per part with opposite orientation and appended to the soups,
// after the connectors when asked for. False, with a message, when a cap cannot be triangulated
// (the parts would stay open); connector faces already appended stay. An empty contour list
// adds nothing and is true. turns (may be null): ContourTurns of the input contours (CapCut);
// fanned: as for CapCut.
template <class T>
bool CloseCutPlane(const CMesh<T>& mesh, bool connectors, const CPt3D<T>& normal,
                   const CContourSet<T>& contours, std::vector<T>* first, std::vector<T>* second,
                   std::type_identity_t<std::vector<T>*> dowel, const std::vector<signed char>* turns = nullptr,
                   bool* fanned = nullptr);

// Places connectors on every ring of the cut face (cap frame: the cut normal turned onto +z),
// appends their faces to the soups (the dowel piece, when a dowel soup is given, to it) and
// their outlines to the cap contour lists (cleared first). held: as for CapCut.
template <class T>
void GenConnector(const CMesh<T>& mesh, const CPt3D<T>& normal, const CContourSet<T>& contours,
                  CContourSet<T>* firstCap, CContourSet<T>* secondCap, std::vector<T>* first,
                  std::vector<T>* second, std::type_identity_t<std::vector<T>*> dowel,
                  std::type_identity_t<CHeldTriangles<T>* const*> held = nullptr);

// Connectors on one ring given in the cap frame; inverse maps the frame back (row-major 3 x 3),
// z0 is the ring's height in the frame, heights (null for a planar ring) hold one height per rim
// vertex. The keep-out outline of every connector is added to the ring as a hole. others (may be
// null): rings of the same cap that overlap this one (shells that cross); no connector's keep-out
// outline meets their material. soupIndex (may be null): the two soups' own triangles binned, for
// GenConnFace.
template <class T>
void GenConnOneRing(const CMesh<T>& mesh, const CPt3D<T>& unitNormal, const T* inverse, T z0,
                    CRing2D<T>* ring, std::vector<std::vector<T>>* heights, CContourSet<T>* firstCap,
                    CContourSet<T>* secondCap, std::vector<T>* first, std::vector<T>* second,
                    std::type_identity_t<std::vector<T>*> dowel,
                    std::type_identity_t<CHeldTriangles<T>* const*> held = nullptr,
                    const std::vector<CRing2D<T>>* others = nullptr,
                    std::type_identity_t<CHeldTriangles<T>* const*> soupIndex = nullptr);

// Connector positions in the cells of a w x h placement mask (0 outside, 2 rim, 1 inside), far
// from the ring's border and from each other; placed holds (x, y, size) of connectors placed
// before on this ring, rect the scaled ring's box whose corner maps cell (0, 0).
template <class T>
void GenConnPos(const CMesh<T>& mesh, const char* mask, int w, int h, T size, const CRect<T>& rect,
                const std::vector<CPt3D<T>>& placed, std::vector<CPt2D<int>>* positions);

// A lattice of inside cells two cells apart; the mask's chosen cells are set to 0.
template <class T>
void GenSurfPos(char* mask, int w, int h, T step, const CRect<T>& rect, std::vector<CPt2D<int>>* positions);

// Height at a point of a curved ring: the inverse-square-distance mean of its rim heights.
template <class T>
T GetSurfZ(const CPt2D<T>& point, const CRing2D<T>& ring, const std::vector<std::vector<T>>& heights);

// The walls and far end of one connector from its outline at the cut: a plug or dowel half
// (solid) or a socket or hole, reaching depth along the unit normal. A hole whose walls or far
// rim would cross the soup, or the part's triangles that held names (when given), or that a side
// of one of them would pass through, is not made. False when nothing was added. soupIndex (may
// be null): the soup's triangles binned by their boxes, asked instead of every triangle of the
// soup (the outcome is the same).
template <class T>
bool GenConnFace(const CMesh<T>& mesh, bool solid, T depth, const CPt3D<T>& unitNormal,
                 const CPt3D<T>& centre, std::vector<CPt3D<T>>& outline, std::vector<T>* soup,
                 std::type_identity_t<CHeldTriangles<T>*> held = nullptr,
                 std::type_identity_t<CHeldTriangles<T>*> soupIndex = nullptr);

// A triangle's corners turned so that the smallest comes first, keeping the winding: the same
// for one triangle whichever corner a list starts it at (the caps compare triangles so).
template <class T>
std::array<CPt3D<T>, 3> TurnedTri(const CPt3D<T>& a, const CPt3D<T>& b, const CPt3D<T>& c);

// True when the segment crosses one of the complete triangles of the soup of n values.
template <class T>
bool IntsecSegTriList(const CPt3D<T>* segment, const T* values, int n);

}  // namespace QOR
