#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "Foundation/Records.h"
#include "Mesh/Geom3D.h"

namespace QOR {

template <class T> class CRing3D;

// Connector kinds and outline shapes that a mesh carries for the caps of its cuts; the mesh
// only stores and copies them, the cutting code gives them their meaning.
enum EConnectorType : int {
    CONNECTOR_NONE = 0,
    CONNECTOR_TERRACE_PLUG = 1,
    CONNECTOR_TERRACE_DOWEL = 2,
    CONNECTOR_TERRACE_HOLE = 3,
    CONNECTOR_CLAW_PLUG = 4,
    CONNECTOR_CLAW_DOWEL = 5,
    CONNECTOR_CLAW_HOLE = 6,
    CONNECTOR_PYRAMID_PLUG = 7,
    CONNECTOR_PYRAMID_DOWEL = 8,
};
enum EConnectorShape : int {
    SHAPE_TRIANGLE = 0,
    SHAPE_SQUARE = 1,
    SHAPE_PENTAGON = 2,
    SHAPE_HEXAGON = 3,
    SHAPE_OCTAGON = 4,
    SHAPE_CIRCLE = 5,
    SHAPE_D = 6,
};

// Triangle mesh with welded vertices, one edge record per face side paired across faces,
// an orientation flag and a bounding box. Instances: float (used everywhere) and double.
//
// Records link each other by 32-bit indices into the mesh's own vectors (vertices, edges,
// faces); kNoFace marks an open side. An edge record holds only its face side and the face
// across it: its vertices are read from its face. The faces of each vertex form one flat list:
// vertexFaces[vertexFaceStart[v] .. vertexFaceStart[v + 1]) (FacesOf). Copies and moves keep
// every link valid; only a build, Clear or Swap changes the counts.
//
// After a build from a triangle list the vertices are sorted by z, then y, then x, and exactly
// equal positions are welded; faces keep the input order (less dropped ones); edge records are
// sorted by the pair (lower, higher) of their vertex indices, so twins are neighbours.
template <class T>
class CMesh {
public:
    static constexpr uint32_t kNoFace = UINT32_MAX;
    static constexpr uint32_t kNoEdge = UINT32_MAX;

    struct SVertex {
        CPt3D<T> pos;
        SColor color;

        bool operator==(const SVertex& b) const { return pos == b.pos; }
        bool operator<(const SVertex& b) const { return pos < b.pos; }
        bool operator<(const CPt3D<T>& p) const { return pos < p; }
    };

    // Edge k runs from vtx[k] to vtx[(k + 1) % 3].
    struct SFace {
        uint32_t vtx[3] = {0, 0, 0};
        uint32_t edge[3] = {kNoEdge, kNoEdge, kNoEdge};

        void SetVtx(uint32_t a, uint32_t b, uint32_t c) { vtx[0] = a; vtx[1] = b; vtx[2] = c; }
    };

    // One directed side of one face: corner = 3 * face + k names side k of the face, so its
    // vertices are read from the face (From, To); adjFace is the face across it, kNoFace for an
    // open side.
    struct SEdge {
        uint32_t corner = 0;
        uint32_t adjFace = kNoFace;

        void Set(uint32_t face, uint32_t side) { corner = 3 * face + side; }
        uint32_t Face() const { return corner / 3; }
        uint32_t Side() const { return corner % 3; }
        uint32_t From(const std::vector<SFace>& faces) const { return faces[corner / 3].vtx[corner % 3]; }
        uint32_t To(const std::vector<SFace>& faces) const
        {
            const uint32_t k = corner % 3;
            return faces[corner / 3].vtx[k == 2 ? 0 : k + 1];
        }
        bool IsOpen() const { return adjFace == kNoFace; }
        // The face across this side from face f (kNoFace when open).
        uint32_t Across(uint32_t f) const { return Face() == f ? adjFace : Face(); }
        // Same two vertices in either direction.
        bool SameEnds(const std::vector<SFace>& faces, const SEdge& e) const
        {
            const uint32_t a = From(faces), b = To(faces), c = e.From(faces), d = e.To(faces);
            return (a == c && b == d) || (a == d && b == c);
        }
        // IntsecSegPl on the positions (From, To).
        int IntsecPl(const CMesh& mesh, const CPt3D<T>& n, const CPt3D<T>& p, CPt3D<T>* x) const;
        // A per-vertex value (indexed like vertices) interpolated at the point x of this side.
        double GetQualAt(const CMesh& mesh, const std::vector<double>& quality, const CPt3D<T>& x) const;
    };

    // Order of edge records by (lower, higher) vertex index.
    bool CmpEdge(const SEdge& a, const SEdge& b) const;

    bool hasColor = false;
    bool normalOutward = false;   // face normals (right-hand rule) point out of the solid
    CCube<T> box;
    std::vector<SVertex> vertices;
    std::vector<SEdge> edges;
    std::vector<SFace> faces;
    std::vector<uint32_t> vertexFaceStart;   // vertex count + 1 entries (none for an empty mesh)
    std::vector<uint32_t> vertexFaces;       // the faces of each vertex, in face order
    EConnectorType connType = CONNECTOR_NONE;
    EConnectorShape connShape = SHAPE_SQUARE;
    T connSize = 0;
    double connParam = 0;
    T connLength = 0;
    T connGap = 0;
    int connCount = 1;

    CMesh() = default;
    CMesh(const CMesh& other);
    CMesh(CMesh&& other) noexcept;
    CMesh(const T* xyz, int n);
    CMesh& operator=(const CMesh& other);
    CMesh& operator=(CMesh&& other) noexcept;

    // Build from a triangle list of n values (9 per triangle), colours one per corner or null.
    // False, with the mesh empty, when no triangle survives or memory runs out.
    bool SetMesh(const T* xyz, int n, const SColor* colors);
    // The same from n corner points, 3 per triangle.
    bool SetMesh(const CPt3D<T>* pts, int n, const SColor* colors);
    // n vertices kept in order (no weld) and m index triples; invalid triples are dropped.
    bool SetMesh(const CPt3D<T>* pts, int n, const CPt3D<int>* tri, int m);
    // Deep copy.
    void SetMesh(const CMesh& other);
    // The mesh that SetMesh(xyz, n, nullptr) builds, from its welded parts: distinct vertices in
    // the build's order (z, then y, then x) and the faces' vertex indices (edge fields ignored;
    // a face with an index out of range or repeated is dropped), both taken over (the lists are
    // left empty). Nothing is welded again; normalOutward is left false for the caller to set.
    bool SetWelded(std::vector<SVertex>* sorted, std::vector<SFace>* faceList);

    void Clear();
    void Swap(CMesh& other) noexcept;
    bool IsEmpty() const { return vertices.empty(); }
    bool HasColor() const { return hasColor; }
    int VertexCount() const { return int(vertices.size()); }
    int FaceCount() const { return int(faces.size()); }
    // The faces using vertex v, in face order (none when the lists are not built).
    std::span<const uint32_t> FacesOf(size_t v) const
    {
        if (v + 1 >= vertexFaceStart.size()) return {};
        return {vertexFaces.data() + vertexFaceStart[v], vertexFaces.data() + vertexFaceStart[v + 1]};
    }
    // Position of corner k of face f.
    const CPt3D<T>& Corner(const SFace& f, int k) const { return vertices[f.vtx[k]].pos; }
    CCube<T> BoundingCube() const { return box; }
    void SetConnector(EConnectorType type, EConnectorShape shape, T size, double param, T length, T gap, int count);
    void SetNormalOutward(bool b) { normalOutward = b; }
    // Closed mesh: the sign of the enclosed volume. Open mesh: the mean unit-normal z at the
    // highest vertex is greater than at the lowest one.
    bool IsNormalOutward() const;

    // Build steps. PrepareVertex sorts and welds `vertices` (one per corner on entry); when
    // cornerToVertex is given it receives the welded index of every corner, -1 for a corner
    // with a NaN coordinate, which is removed.
    void PrepareVertex(std::vector<int>* cornerToVertex = nullptr);
    // Writes the face of three vertex indices at *faceCursor and its three edge records at
    // *edgeCursor and advances both; a face with a repeated corner is dropped, and the edge and
    // face vectors give up their last 3 and 1 slots.
    bool PrepareEachFace(uint32_t a, uint32_t b, uint32_t c, SEdge** edgeCursor, SFace** faceCursor);
    // Sorts and pairs the edge records, links every face to its edges and lists the faces of
    // every vertex; false (mesh cleared) when there is no edge.
    bool PrepareEdge();
    void CalcBoundingCube();

    // Access, measures and transforms; none changes the counts or the links.
    int GetCoord(std::vector<T>* xyz, std::vector<SColor>* colors) const;
    int GetVtx(std::vector<CPt3D<T>>* pts) const;
    int GetTriVtx(std::vector<CPt3D<T>>* pts) const;
    void SetVtx(const CPt3D<T>* pts, int n);
    void SetVtxColor(const SColor* colors, int n);
    void Offset(const CPt3D<T>& d);
    void Rescale(T s);
    void Reverse();
    void Rotate(double a, double b, double c);
    double Volume() const;

    // Plane sections. Contours are point lists; a closed one repeats its first point.
    int IntsecPlane(const CPt3D<T>& n, const CPt3D<T>& p, std::vector<std::vector<CPt3D<T>>>* contours,
                    std::vector<std::vector<int>>* edgeIds, std::vector<std::vector<int>>* faceIds) const;
    // Turns every contour of a section by the plane of normal n the way the faces it crosses wind
    // it (faceIds as IntsecPlane gives them, in step with the contours): with every shell wound
    // outward, counter-clockwise about n round material and clockwise round a cavity; where its
    // faces disagree, the way most of its length takes. A closed contour whose faces give it no
    // way (as long each way, as a walk over faces doubled in one shell can be) is emptied.
    // faceIds keep step.
    void TurnSectionByFaces(const CPt3D<T>& n, std::vector<std::vector<CPt3D<T>>>* contours,
                            std::vector<std::vector<int>>* faceIds) const;
    // The same section over the edges listed in candidates (ascending indices), which must list
    // every edge the plane crosses or touches: a series of planes each looks at a few edges
    // (AxisPlaneEdges). visited holds one zero per edge on entry and is left so.
    int IntsecPlane(const CPt3D<T>& n, const CPt3D<T>& p, const std::vector<int>& candidates,
                    std::vector<char>* visited, std::vector<std::vector<CPt3D<T>>>* contours,
                    std::vector<std::vector<int>>* edgeIds, std::vector<std::vector<int>>* faceIds) const;
    // The same section with the plane's distance of every vertex given (dist[v], indexed like
    // vertices, as IntsecSegPl measures n . (p - v), 0 for a vertex taken to lie on the plane):
    // the walk tells the sides of every edge by them, so it agrees with a caller that takes
    // vertices within the plane's rounding as on it.
    int IntsecPlane(const CPt3D<T>& n, const CPt3D<T>& p, const std::vector<T>& dist,
                    std::vector<std::vector<CPt3D<T>>>* contours, std::vector<std::vector<int>>* edgeIds,
                    std::vector<std::vector<int>>* faceIds) const;
    // For planes normal to axis 0, 1 or 2 at the ascending positions given, the candidate list of
    // each plane: the edges whose extent along the axis holds it, and every edge with a coordinate
    // that is not finite.
    void AxisPlaneEdges(int axis, const std::vector<T>& positions, std::vector<std::vector<int>>* lists) const;
    // dist (may be null): the vertices' plane distances, as IntsecPlane takes them.
    int TrackIntsec(const CPt3D<T>& n, const CPt3D<T>& p, const CPt3D<T>& x0, const SEdge* e0,
                    std::vector<char>* visited, std::vector<CPt3D<T>>* pts, std::vector<int>* edgeIds,
                    std::vector<int>* faceIds, const std::vector<T>* dist = nullptr) const;
    // Points every step on horizontal sections taken every step in z.
    int GetRegPtc(T step, std::vector<CPt3D<T>>* pts) const;

    // Shape changes that leave the mesh as it is and hand back a triangle soup (nine values per
    // triangle, colours one per corner when asked and the mesh has them), for SetMesh.
    // Every face split at side midpoints until no side is longer than maxLen. Fails at once
    // (0, message) for a length that is not positive, NaN, too small for the coordinates' precision
    // or that would give more triangles than a soup can count.
    int Densify(double maxLen, std::vector<T>* xyz, std::vector<SColor>* colors) const;
    // Quadric edge-collapse simplification toward max(target, 4) faces; new corners take the
    // colour of the nearest vertex. 0, soup empty, when nothing was reduced.
    int Simplify(int target, std::vector<T>* xyz, std::vector<SColor>* colors) const;

    // Surface measures (float instance). One unit normal per vertex, the mean of the unit face
    // normals around it weighted by the corner angles; (0, 0, 0) for a vertex without faces.
    // False, out empty, for a mesh without faces.
    bool CalcVertexNormal(std::vector<CPt3D<T>>* out) const;
    // One value per vertex: the mean angle between its normal and the directions to the
    // centroids of its faces; pi/2 on a flat surface, more at a ridge or tip, less in a valley.
    bool CalcVertexQuality(std::vector<double>* out) const;
    // Distances of every step-th vertex (step < 1 counts as 1) to the surface of other, searched
    // among the faces around the nearest vertex of other that has faces; dist and dist2 receive
    // the distances and their squares. Returns their mean; -1, outputs untouched, when either
    // mesh has no vertices or other has no faces.
    double DistToMesh(const CMesh& other, int step, std::vector<double>* dist, std::vector<double>* dist2) const;
    // The smallest rotated rectangle and circle around the vertices' (x, y).
    bool MinBoundingBoxXY(CPt2D<double>* centre, CSize2D<double>* size, double* angle) const;
    bool MinBoundingCircleXY(CPt2D<double>* centre, double* radius) const;

    // Splits face idx.z along the cut segment from contours[idx.y][idx.x] to the next contour
    // point. side labels the face's corners: > 0 on the positive side, 0 on the cut, < 0 on the
    // negative side. The pieces keep the face's orientation and go, as nine values each, to pos
    // or neg by the side of the corner they hold. Nothing is written when no corner stands alone
    // on its side or an index is out of range. Float instance.
    void SplitTri(const std::vector<std::vector<CPt3D<T>>>& contours, const CPt3D<int>& idx, const char* side,
                  std::vector<T>* pos, std::vector<T>* neg) const;

    // The planar regions of the surface (float instance): neighbouring faces whose unit normals
    // lie within about 2.6 degrees of the region's first face (dot product >= 0.999) are merged;
    // the region's boundary sides form its loops, the loop of the largest area seen along that
    // normal is the outer rim, the others are holes, and corners within 0.1 degree of straight
    // are removed. A region whose outer rim keeps fewer than 3 corners is left out. out is
    // replaced; with maxCount > 0 the export stops after that many regions. Returns their number.
    int ExportPolyFace(std::vector<CRing3D<T>>* out, int maxCount) const;

    // Files.
    // Reads an STL file straight into the mesh: the same mesh as ReadSTL followed by SetMesh,
    // but a binary file is welded while it is read, without holding its whole triangle list.
    // On failure (message) the mesh keeps its content.
    bool ReadSTL(const wchar_t* path);
    bool SaveOBJ(const wchar_t* path) const;
    bool SaveSTL(const wchar_t* path) const;
    unsigned int GetSTLFileSize() const { return 84u + 50u * unsigned(faces.size()); }

    // Fills count triangles (three corners each) into corners; false when they cannot be read.
    using CornerReader = bool (*)(void* context, CPt3D<T>* corners, size_t count);

private:
    // Builds the mesh from nTri triangles pulled block by block from the reader, welding as
    // they come; false (mesh empty) when a block cannot be read or no triangle survives.
    bool BuildFromCornerBlocks(size_t nTri, CornerReader read, void* context);
    bool BuildFromCorners(const CPt3D<T>* corners, int count, const SColor* colors);
    void ResetConnector();
    int EdgeIndex(const SEdge* e) const { return int(e - edges.data()); }
    const SEdge* Twin(const SEdge* e) const;
};

// Splits one triangle (three corners, colours three or null) at side midpoints until no side is
// longer than maxLen, with an explicit stack, depth first. pts (and ptsColors when given with
// colours) receive three points per piece, each piece wound as the triangle. Returns the
// number of points; 0 with a message, outputs empty, when memory runs out or a long side can
// no longer be halved in T.
template <class T>
int DensifyTri(const CPt3D<T>* tri, const SColor* triColors, std::vector<CPt3D<T>>* pts,
               std::vector<SColor>* ptsColors, double maxLen);

}  // namespace QOR
