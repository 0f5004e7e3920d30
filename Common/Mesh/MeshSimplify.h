#pragma once
// Quadric edge-collapse simplification: every vertex carries the sum of the squared-distance
// forms of the planes of its triangles, and an edge collapses to the point that minimises the
// summed form of its two ends. Cheap collapses go first: a pass takes every edge whose cached
// cost lies below a threshold that grows with the pass number, so no pass needs sorting.
// All working arrays belong to one CSimplM object: a simplification owns its object, and two
// simplifications share nothing.
#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "Mesh/LargeBuffer.h"

namespace QOR {
namespace Simplify {

struct vec3f {
    double x = 0, y = 0, z = 0;

    vec3f() = default;
    vec3f(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}
    vec3f operator+(const vec3f& b) const { return vec3f(x + b.x, y + b.y, z + b.z); }
    vec3f operator-(const vec3f& b) const { return vec3f(x - b.x, y - b.y, z - b.z); }
    vec3f operator*(double s) const { return vec3f(x * s, y * s, z * s); }
    double dot(const vec3f& b) const { return x * b.x + y * b.y + z * b.z; }
    vec3f cross(const vec3f& b) const { return vec3f(y * b.z - z * b.y, z * b.x - x * b.z, x * b.y - y * b.x); }
    double length() const;
};

// The upper triangle of a symmetric 4 x 4 matrix, row by row: m0 = aa, m1 = ab, m2 = ac,
// m3 = ad, m4 = bb, m5 = bc, m6 = bd, m7 = cc, m8 = cd, m9 = dd for the plane ax + by + cz + d = 0.
struct SymetricMatrix {
    double m[10] = {};

    SymetricMatrix() = default;
    SymetricMatrix(double a, double b, double c, double d)
        : m{a * a, a * b, a * c, a * d, b * b, b * c, b * d, c * c, c * d, d * d} {}
    double operator[](int i) const { return m[i]; }
    SymetricMatrix operator+(const SymetricMatrix& n) const
    {
        SymetricMatrix s;
        for (int i = 0; i < 10; ++i) s.m[i] = m[i] + n.m[i];
        return s;
    }
    SymetricMatrix& operator+=(const SymetricMatrix& n)
    {
        for (int i = 0; i < 10; ++i) m[i] += n.m[i];
        return *this;
    }
};

// The records the collapses visit all over the mesh are kept small, so that more of them stay in
// the cache: a vertex's form (CSimplM::quadrics) and a triangle's normal (CSimplM::normals) live
// in arrays of their own.
struct Vertex {
    vec3f pos;
    int refStart = 0;   // first of its references in refs
    int refCount = 0;
    int onBorder = 0;
    // The number of collapses done when a collapse last changed the vertex or a triangle of it.
    int changedAt = 0;
};

// Half a cache line, aligned to it, so that no triangle straddles two lines.
struct alignas(32) Tri {
    int corner[3] = {0, 0, 0};
    unsigned char removed = 0;
    unsigned char touched = 0;   // the number of the pass that changed it (CSimplM::pass)
    // Sides whose collapse would fold a triangle, as found after rejectedAt collapses. Folding
    // depends only on the triangles around the side's two ends, so the finding holds until a
    // collapse changes one of those ends (Vertex::changedAt): a pass skips such a side unformed.
    unsigned char rejected = 0;
    int rejectedAt = 0;
    // The collapse cost of each side j (corner j to corner j + 1), rounded down to a float: a
    // collapse renews only the two sides at its vertex, and a pass skips the sides too dear
    // without forming them again. The forms and positions of a side's ends change only by a
    // collapse, so the kept value stays at or below what calculate_error gives now; a side that
    // passes the threshold by it is formed again, and its exact cost decides.
    float sideCost[3] = {0, 0, 0};

    // The smallest kept cost of the sides 0-1, 1-2 and 2-0.
    float cost() const { return std::min(sideCost[0], std::min(sideCost[1], sideCost[2])); }
};
static_assert(sizeof(Tri) == 32, "two triangles a cache line");

// One use of a vertex: the triangle and which of its corners the vertex is, in one word.
struct TriRef {
    static constexpr size_t kMaxTriangles = size_t(1) << 30;
    unsigned packed = 0;

    TriRef() = default;
    TriRef(int tri, int corner) : packed(unsigned(tri) << 2 | unsigned(corner)) {}
    int tri() const { return int(packed >> 2); }
    int corner() const { return int(packed & 3u); }
};

class CSimplM {
public:
    // The large arrays sit on huge pages from their first byte to their last.
    LargeVector<Tri> triangles;
    LargeVector<Vertex> vertices;
    LargeVector<TriRef> refs;
    // Formed by update_mesh(0): each vertex's summed form, and each triangle's unit normal at the
    // start (zero for a triangle without area), beside triangles.
    LargeVector<SymetricMatrix> quadrics;
    LargeVector<vec3f> normals;

    // Simplifies the loaded mesh in place until at most target triangles remain or 100 passes
    // are done; verbose prints one progress line every fifth pass. Throws bad_alloc (also for
    // TriRef::kMaxTriangles triangles or more).
    void simplify_mesh(int target, double aggressiveness, bool verbose);
    // Pass 0: quadrics, normals, costs and border marks; every fifth pass: drops removed
    // triangles and rebuilds the reference lists.
    void update_mesh(int iteration);
    // The cost of collapsing the edge (id1, id2) and the point p it collapses to; finite for
    // finite positions.
    double calculate_error(int id1, int id2, vec3f& p) const;
    // True when moving va to p would fold or flip one of its triangles; marks in del the
    // triangles that the collapse towards i1 removes, and adds to sideOthers the corner after
    // va in each triangle that stays.
    bool flipped(const vec3f& p, int i1, const Vertex& va, std::vector<int>& del);
    // The costs calculate_error gives the sides from i0 to others[0 .. n), bit for bit, through
    // calculate_errors.
    void side_costs(int i0, const int* others, size_t n, double* costs);
    // True when collapsing the edge (i0, i1) would leave the surface other than a 2-manifold:
    // the two ends share a neighbour that is not the opposite corner of a triangle of the edge
    // (the link condition), or a triangle would land on another one with the same corners.
    bool breaks_manifold(int i0, int i1);
    // Re-points v's triangles to i0, or removes those marked in del; marks every corner of
    // them changed by the collapse under way. A collapse calls it for i0 itself first, after
    // FormSidesAt.
    void update_triangles(int i0, const Vertex& v, const std::vector<int>& del, int& removedCount);
    // Drops removed triangles and vertices no triangle uses; corners renumbered.
    void compact_mesh();
    // error[k] = calculate_error(id1[k], id2[k], p) for k < n, several at once where the
    // processor can, without the points.
    void calculate_errors(const int* id1, const int* id2, size_t n, double* error) const;
    static double vertex_error(const SymetricMatrix& q, double x, double y, double z);
    // No side with an end on the border (a side only one triangle uses) collapses: the border
    // stays as it was, vertex for vertex.
    bool keepBorder = false;

private:
    // Fetches the form of vertex i ahead of a calculate_error.
    void PrefetchForm(int i) const
    {
        const char* q = reinterpret_cast<const char*>(&quadrics[size_t(i)]);
        __builtin_prefetch(q);
        __builtin_prefetch(q + sizeof(SymetricMatrix) - 1);
    }
    // Renews the kept costs of the two sides at corner c of a triangle whose corner c alone moved
    // or changed its form, in a collapse.
    void UpdateCostsAt(Tri& t, int c);
    // The cost of the side from the collapsed vertex i0 to other, kept in sideMemo for the
    // collapse under way.
    double SideCostAt(int i0, int other);
    std::vector<std::pair<int, double>> sideMemo;
    // Starts sideMemo for the collapse into i0 (moved, its form summed): with AVX2, the sides to
    // the vertices in sideOthers, formed four at a time.
    void FormSidesAt(int i0);
    std::vector<double> sideCosts;
    // The vertices the collapse under way joins to i0, as flipped found them: in a closed fan
    // each neighbour follows the centre in exactly one triangle. One missed (at a border) is
    // formed when asked for; one found twice is formed twice alike.
    std::vector<int> sideOthers;
    // side_costs' sides for calculate_errors, filled up to whole groups of four.
    std::vector<int> sideStarts, sideEnds;
    std::vector<double> sideErrors;
    bool avx2 = false;
    // Notes that collapsing side j of t would fold a triangle.
    void Reject(Tri& t, int j) const;
    std::vector<int> del0, del1;
    int collapses = 0;   // done so far by simplify_mesh
    unsigned char pass = 1;   // the number of simplify_mesh's pass under way, from 1
    // Vertex marks of breaks_manifold: a vertex carries the current stamp (or the one after it)
    // when it was marked by this call.
    std::vector<unsigned> linkMark;
    unsigned linkStamp = 0;
};

}  // namespace Simplify

// Simplifies a triangle soup (nine coordinates a triangle) in place as CMesh::Simplify does the
// mesh that SetMesh builds from it, to at most int(fraction * n) triangles of its n usable ones
// (corners welded where exactly equal; a triangle with a NaN corner or two corners alike is not
// usable): the same triangles, without the mesh's records, and the soup released once welded.
// Returns the coordinates left; 0 with the soup emptied when there is nothing to simplify or too
// little memory ("[SimplifySoup] Insufficient memory.").
template <class T>
int SimplifySoup(std::vector<T>* xyz, double fraction);

// The same with the soup kept: reduced receives the triangles left. 0 with reduced emptied when
// nothing was simplified (also when int(fraction * n) is 0) or too little memory.
template <class T>
int SimplifySoup(const std::vector<T>& xyz, double fraction, std::vector<T>* reduced);

// The same with the border kept as it is (CSimplM::keepBorder): pieces cut from one surface and
// simplified apart still meet edge to edge where they were cut. Returns the coordinates left, 0
// with reduced emptied when nothing was simplified, -1 with the message when memory ran out.
// T = float.
template <class T>
int SimplifySoupKeepingBorder(const std::vector<T>& xyz, double fraction, std::vector<T>* reduced);

}  // namespace QOR
