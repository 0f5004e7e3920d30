#pragma once
// The jointed-plate generator: a mesh of planar polygon faces whose outer faces become flat
// plates cut from sheet material, with finger joints along every shared side and slot joints
// where a free side rests on another plate.
//
// Points are compared by exact float equality and ordered by z, then y, then x everywhere;
// only the weld after splitting oversized faces merges near-coincident points.
#include <deque>
#include <vector>

#include "Geom2D/Line2D.h"
#include "Geom2D/Ring2D.h"
#include "Mesh/Line3D.h"
#include "Mesh/Ring3D.h"

namespace QOR {

// Instance: float.
template <class T>
class CPolyMesh {
public:
    struct SFace;

    // One side of a face, from corner k to corner k + 1 of its face. start and end point into
    // the owning face's points, so moving *start moves the corner for both sides meeting there.
    struct SEdge {
        double startAngle = 0;   // the face's corner angle at start
        double endAngle = 0;     // the face's corner angle at end
        CPt3D<T>* start = nullptr;
        CPt3D<T>* end = nullptr;
        SFace* face = nullptr;        // owning face
        SFace* otherFace = nullptr;   // face across the side; null on an open boundary
        SEdge* partner = nullptr;     // the same side on otherFace; null when unpaired
        std::vector<CPt3D<T>> joint;  // polyline replacing the straight side, corners excluded

        SEdge() {}
        SEdge(double startAng, double endAng, CPt3D<T>* s, CPt3D<T>* e, SFace* f)
            : startAngle(startAng), endAngle(endAng), start(s), end(e), face(f) {}

        // Same end points, in the same or the reversed direction.
        bool operator==(const SEdge& b) const
        {
            return (*start == *b.start && *end == *b.end) || (*start == *b.end && *end == *b.start);
        }
        bool operator!=(const SEdge& b) const { return !(*this == b); }
        // The side before / after this one in its face, cyclically.
        SEdge* PreEdgeOnFace0() const;
        SEdge* NextEdgeOnFace0() const;
    };

    // An outer face (a plate, parent null) or a hole face of one.
    struct SFace {
        SFace* parent = nullptr;
        CPt3D<T> normal;                 // unit Newell normal; zero for a polygon without area
        std::vector<int> vertexIndex;    // per corner, index into the mesh's vertices
        std::vector<double> angle;       // per corner, interior angle in [0, 2 pi] (material side)
        std::vector<CPt3D<T>> points;    // corners; never resized after construction
        std::vector<SEdge*> edges;       // per corner k, the side from k to k + 1
        std::vector<SFace*> holes;       // hole faces of an outer face, in input order

        SFace() {}
        // vertices: the mesh's distinct corners in ascending order (SetMesh sorts them before it
        // makes the faces), in which each corner's index is found by binary search.
        SFace(const std::vector<CPt3D<T>>& pts, SFace* parentFace, const std::vector<CPt3D<T>>& vertices);
    };

    // One neighbour of a plate: its plate number and the shared side as it was before jointing.
    struct SNeiF {
        int faceIndex = -1;
        CPt3D<T> start, end;
    };

    double fingerWidth = 0;
    double tolerance = 0;
    CSize3D<double> sheet;   // usable width, usable height, signed thickness
    std::vector<CPt3D<T>> vertices;      // distinct corners, ascending (z, y, x)
    std::vector<SEdge> edges;
    std::vector<SFace> faces;
    std::vector<SFace*> vtxFace;         // per vertex: face with the largest corner angle there
    std::vector<int> vtxCorner;          // per vertex: that corner's index in that face
    std::vector<CPt3D<T>> vtxFinger;     // per vertex: largest finger placed there, as a vector
    std::deque<SEdge*> edgeQueue;        // sides to joint before all others
    std::vector<std::vector<SNeiF>> neighbours;   // per plate

    CPolyMesh() {}
    // Every link is a pointer into this object's own vectors, so a copy re-points them into
    // the copy's vectors; moving keeps the buffers and with them every link.
    CPolyMesh(const CPolyMesh& b);
    CPolyMesh& operator=(const CPolyMesh& b);
    CPolyMesh(CPolyMesh&&) noexcept = default;
    CPolyMesh& operator=(CPolyMesh&&) noexcept = default;

    // Empties the mesh; keeps fingerWidth, tolerance and sheet.
    void Clear();
    // Builds the mesh from planar polygons (outer rims of more than two points, holes likewise).
    // False, the mesh cleared, when no face can be made or a corner is not finite.
    bool SetMesh(const std::vector<CRing3D<T>>& rings);
    // Dihedral angle of the two faces along e and its partner p, as seen from the material for
    // a positive thickness (convex < pi, concave > pi), the complement for a negative one.
    double CalcFaceAngle(const SEdge* e, const SEdge* p) const;
    // Fills the neighbour lists, one per plate.
    void CalcNeiFidx();
    // The neighbour lists as plate numbers and shared sides, one list per plate.
    void GetNeiFidx(std::vector<std::vector<int>>* indices, std::vector<std::vector<CLine3D<T>>>* segments) const;
    // Number of plates (outer faces).
    int CountPlates() const;

    // The generator: splits oversized polygons, merges partly shared sides, orders them, builds
    // the mesh, cuts finger joints along shared sides and slot joints on free sides, and
    // replaces rings by the plates (outline with joints, holes, slots) in sheet units; ring i
    // is plate i of the neighbour lists. On failure (settings out of range, a coordinate that is
    // not finite, a finger width below a 100000th of the longest side, no plate) rings is left
    // unchanged and false returned.
    bool GenJoint(std::vector<CRing3D<T>>* rings, double scale, double fingerWidthIn, double toleranceIn,
                  const CSize3D<double>& sheetIn);
    // Fills the joints of e and its partner p with gap offset l and finger offset h.
    void CalcJoint(double l, double h, SEdge* e, SEdge* p);
    // Trims joint points that coincide with e's corners, or moves a right-angle corner onto them.
    void RemoveCorner(SEdge* e, bool keepStart, bool keepEnd);

    // Splits rings larger than size (mesh units) and welds near-coincident corners. The
    // coordinates must be finite.
    void PartitionFace(const CSize2D<T>& size, std::vector<CRing3D<T>>* rings);
    // Splits partly overlapping collinear sides of the outer rims of every pair of rings.
    void ShortenPartlyOLEdge(std::vector<CRing3D<T>>* rings);

    // One ring per exported plate (outline with joints, holes, then slots); free sides resting
    // on other plates get slots. A plate whose outline collapses is left out, and the neighbour
    // lists are renumbered so that list i and every plate number name output ring i.
    void ExportFace(std::vector<CRing3D<T>>* rings);
    // Tenons on the free sides named by records (ring, rim or -1, first point), slots in the
    // plates they rest on; normals holds each ring's plate normal.
    void GenMTJoint(std::vector<CPt3D<int>>* records, const std::vector<CPt3D<T>>& normals,
                    std::vector<CRing3D<T>>* rings) const;
    // Tenon profile and slot corners of one free side over the stretches (pairs of 2D points).
    void GenMTVertex(const CLine2D<T>& seg, const CLine3D<T>& side, const CPt3D<T>& outward,
                     const CPt3D<T>& otherNormal, const std::vector<CPt2D<T>>& stretches,
                     std::vector<CPt3D<T>>* slots, std::vector<CPt3D<T>>* tenons) const;
    // End points of the stretches of seg over the region, each at least the thickness away from
    // the region's boundary in its middle; true when they form one or more pairs.
    bool IntsecLnRing(const CLine2D<T>& seg, const CRing2D<T>& region, std::vector<CPt2D<T>>* out) const;

private:
    void CopyFrom(const CPolyMesh& b);
};

// Splits collinear sides of two closed polygons that overlap only partly at each other's end
// points, so the shared part becomes a side of both. Instance: float.
template <class T>
void ShortenPartlyOLEdge(std::vector<CPt3D<T>>* a, std::vector<CPt3D<T>>* b);

// Removes rings with an empty outer rim and orders the rest by the mean of their outer-rim
// corners, ascending in (z, y, x). Instance: float.
template <class T>
void SortRingsByCentroid(std::vector<CRing3D<T>>* rings);

// True when the planar rim, turned into its own plane, is on average no wider (area over
// extent) than 2^-14 of the model's largest extent: a plate of no size, no part that can be cut,
// whose joints would be fingers wider than itself (a microscopic face of the mesh, a side face
// between corners a float's rounding apart, a piece cut a hair wide from a face split to the
// sheet, an outline the joints' loops took away). Instance: float.
template <class T>
bool RimOfNoSize(const std::vector<CPt3D<T>>& rim, double modelExtent);

// Removes the rings whose outer rim is of no size (RimOfNoSize over the extent of all their
// corners), and the holes of no size, which cut nothing away. The other rings keep their order.
// Instance: float.
template <class T>
void DropPlatesOfNoSize(std::vector<CRing3D<T>>* rings);

// Removes the loops where a planar polyline crosses itself, in place; true when anything was
// removed. Instance: float.
template <class T>
bool RemoveSelfIntsec(std::vector<CPt3D<T>>* pts, bool closed);

}  // namespace QOR
