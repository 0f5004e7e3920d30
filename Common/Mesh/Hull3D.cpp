/*
 * Flattens and triangulates planar 3D polygons, and builds the convex hull of a point set by
 * adding one point at a time. The polygon routines drop one coordinate and pass the result to the
 * planar triangulator, whose indices are valid for the 3D corners too. The hull starts as a
 * two-sided triangle that the first point off its plane opens into a tetrahedron. Each further
 * point removes the faces it sees and joins the rim of the hole to itself, and a count check then
 * stops the build if the surface is no longer closed.
 */
#include "Mesh/Hull3D.h"

#include <cmath>
#include <new>

#include "Foundation/Report.h"
#include "Geom2D/Triangulate.h"
#include "Mesh/Geom3D.h"

namespace QOR {

// Drops the axis in which the Newell normal is largest, so a polygon with area never collapses to
// a line. The kept coordinates are copied unrotated and the normal's sign is ignored, so the
// winding may come out mirrored: normals (0, 0, 1) and (0, 0, -1) both keep (x, y). A zero normal
// also keeps (x, y).
template <class T>
void ProjectToPlane(const CPt3D<T>* pts, int n, std::vector<CPt2D<T>>* out)
{
    out->resize(size_t(n > 0 ? n : 0));
    CPt3D<double> normal = NewellNormal(pts, n);
    const double len = normal.Norm();
    if (len > 0) normal = CPt3D<double>(normal.x / len, normal.y / len, normal.z / len);
    const double nx = normal.x, ny = normal.y, nz = normal.z;
    const double ax = std::fabs(nx), ay = std::fabs(ny), az = std::fabs(nz);
    for (int i = 0; i < n; ++i) {
        const CPt3D<T>& p = pts[i];
        if (az >= ax && az >= ay) (*out)[size_t(i)] = CPt2D<T>(p.x, p.y);
        else if (ax > ay) (*out)[size_t(i)] = CPt2D<T>(p.y, p.z);
        else (*out)[size_t(i)] = CPt2D<T>(p.x, p.z);
    }
}

// With fewer than three corners this returns 0 and leaves indices as they were, unlike the
// overload that writes points, which empties its output first.
template <class T>
int TriangulatePolygon(const CPt3D<T>* pts, int n, std::vector<int>* indices)
{
    if (n < 3) return 0;
    std::vector<CPt2D<T>> flat;
    ProjectToPlane(pts, n, &flat);
    return TriangulatePolygon(flat.data(), n, indices);
}

template <class T>
int TriangulatePolygon(const CPt3D<T>* pts, int n, std::vector<CPt3D<T>>* out)
{
    out->clear();
    if (n <= 2) return 0;
    std::vector<int> indices;
    if (TriangulatePolygon(pts, n, &indices) == 0) return 0;
    out->reserve(indices.size());
    for (int i : indices) out->push_back(pts[i]);
    return int(out->size() / 3);
}

namespace {

// The hull under construction. Records live in pools and are never moved; the three order
// lists hold the live records in list order.
class CHullBuilder {
public:
    explicit CHullBuilder(const CPt3D<double>* pts) : m_pts(pts) {}

    bool Seed(int n);
    // Offers point p; false when the surface stops being a closed triangulation.
    bool Offer(int p);
    void Write(std::vector<int>* triangles) const;
    int FaceCount() const { return int(m_faceOrder.size()); }

private:
    // duplicate holds the edge from this vertex to the point being added, or -1 while there is
    // none. onHull is a mark used within CleanUp to find vertices that still have an edge.
    struct SVertex { int point; int duplicate = -1; bool onHull = false; };
    // adj holds the faces on either side, -1 until set. newFace is the face built on this edge in
    // the current round, waiting to replace the visible neighbour.
    struct SEdge { int end[2]; int adj[2] = {-1, -1}; int newFace = -1; bool remove = false; };
    struct SFace { int edge[3]; int vtx[3]; bool visible = false; };

    const CPt3D<double>* m_pts;
    // Records refer to each other by pool index, which stays valid when a vector grows; a
    // reference does not. Dropped records stay in the pool and only leave the order lists.
    std::vector<SVertex> m_vertices;
    std::vector<SEdge> m_edges;
    std::vector<SFace> m_faces;
    std::vector<int> m_vertexOrder, m_edgeOrder, m_faceOrder;

    const CPt3D<double>& PointOf(int vertex) const { return m_pts[m_vertices[size_t(vertex)].point]; }
    int NewVertex(int point);
    int NewEdge(int a, int b);
    int NewFace(int a, int b, int c, int e0, int e1, int e2);
    double Det(const SFace& f, const CPt3D<double>& p) const;
    bool Sees(const SFace& f, const CPt3D<double>& p) const;
    void ConeFace(int edge, int apex);
    void CleanUp();
};

int CHullBuilder::NewVertex(int point)
{
    m_vertices.push_back({point});
    m_vertexOrder.push_back(int(m_vertices.size() - 1));
    return int(m_vertices.size() - 1);
}

int CHullBuilder::NewEdge(int a, int b)
{
    SEdge e;
    e.end[0] = a;
    e.end[1] = b;
    m_edges.push_back(e);
    m_edgeOrder.push_back(int(m_edges.size() - 1));
    return int(m_edges.size() - 1);
}

int CHullBuilder::NewFace(int a, int b, int c, int e0, int e1, int e2)
{
    SFace f;
    f.vtx[0] = a;
    f.vtx[1] = b;
    f.vtx[2] = c;
    f.edge[0] = e0;
    f.edge[1] = e1;
    f.edge[2] = e2;
    m_faces.push_back(f);
    m_faceOrder.push_back(int(m_faces.size() - 1));
    return int(m_faces.size() - 1);
}

// (A - p) . ((B - p) x (C - p)): negative when p lies on the outer side of the face.
double CHullBuilder::Det(const SFace& f, const CPt3D<double>& p) const
{
    const CPt3D<double> a = PointOf(f.vtx[0]) - p, b = PointOf(f.vtx[1]) - p, c = PointOf(f.vtx[2]) - p;
    return a.x * (b.y * c.z - b.z * c.y) + a.y * (b.z * c.x - b.x * c.z) + a.z * (b.x * c.y - b.y * c.x);
}

// A point on the face's plane sees it; a point equal to one of its corners never does.
bool CHullBuilder::Sees(const SFace& f, const CPt3D<double>& p) const
{
    // Without this test a corner offered again would give a determinant of 0, count as seeing its
    // own faces and tear them out.
    for (int k = 0; k < 3; ++k)
        if (PointOf(f.vtx[k]) == p) return false;
    return Det(f, p) / 6 <= 0;
}

bool CHullBuilder::Seed(int n)
{
    auto collinear = [&](int i, int j, int k) {
        const CPt3D<double> u = m_pts[j] - m_pts[i], w = m_pts[k] - m_pts[i];
        return u.y * w.z - u.z * w.y == 0 && u.z * w.x - u.x * w.z == 0 && u.x * w.y - u.y * w.x == 0;
    };
    // Looks for three points not on one line, using exact zero tests. Starting k at j + 1 misses
    // nothing, since the points skipped between i and j equal point i.
    int si = -1, sj = -1, sk = -1;
    for (int i = 0; i < n && si < 0; ++i)
        for (int j = i + 1; j < n && si < 0; ++j) {
            if (m_pts[i] == m_pts[j]) continue;
            int k = j + 1;
            while (k < n && collinear(i, j, k)) ++k;
            if (k < n) {
                si = i;
                sj = j;
                sk = k;
            } else {
                break;   // every later point lies on the line through i and j
            }
        }
    if (si < 0) return false;
    const int a = NewVertex(si), b = NewVertex(sj), c = NewVertex(sk);
    const int eab = NewEdge(a, b), ebc = NewEdge(b, c), eca = NewEdge(c, a);
    const int f0 = NewFace(a, b, c, eab, ebc, eca);
    // The same triangle with opposite winding, so the two faces form a closed surface without
    // volume. A point off the plane sees exactly one of them, which makes all three edges rim
    // edges.
    const int f1 = NewFace(c, b, a, ebc, eab, eca);
    for (int e : {eab, ebc, eca}) {
        m_edges[size_t(e)].adj[0] = f0;
        m_edges[size_t(e)].adj[1] = f1;
    }
    // The first point off the seed plane makes the first tetrahedron.
    for (int p = 0; p < n; ++p)
        if (Det(m_faces[size_t(f0)], m_pts[p]) != 0) return Offer(p);
    return false;
}

// Builds the triangle between a rim edge, which has exactly one visible neighbour, and the apex.
// The two rim edges meeting at a vertex share one side edge through duplicate: the first call
// creates it, the second finds it.
void CHullBuilder::ConeFace(int edge, int apex)
{
    // Pools grow below: take copies, not references.
    const int a = m_edges[size_t(edge)].end[0], b = m_edges[size_t(edge)].end[1];
    const int adj0 = m_edges[size_t(edge)].adj[0], adj1 = m_edges[size_t(edge)].adj[1];
    int side[2];
    const int ends[2] = {a, b};
    for (int s = 0; s < 2; ++s) {
        if (m_vertices[size_t(ends[s])].duplicate < 0) {
            const int made = NewEdge(ends[s], apex);
            m_vertices[size_t(ends[s])].duplicate = made;
        }
        side[s] = m_vertices[size_t(ends[s])].duplicate;
    }
    const SFace seen = m_faces[size_t(m_faces[size_t(adj0)].visible ? adj0 : adj1)];
    // The new face runs along the edge in the same direction as the visible face it replaces, so
    // it stays opposite to the surviving neighbour and the winding remains outward. The modulo
    // catches the wrap from the third corner to the first.
    bool aBeforeB = false;
    for (int k = 0; k < 3; ++k) aBeforeB |= seen.vtx[k] == a && seen.vtx[(k + 1) % 3] == b;
    const int f = aBeforeB ? NewFace(a, b, apex, edge, side[1], side[0]) : NewFace(b, a, apex, edge, side[0], side[1]);
    for (int s = 0; s < 2; ++s) {
        SEdge& se = m_edges[size_t(side[s])];
        if (se.adj[0] < 0) se.adj[0] = f;
        else if (se.adj[1] < 0) se.adj[1] = f;
    }
    m_edges[size_t(edge)].newFace = f;
}

// Visibility is computed for all live faces before any edge is examined, because an edge is
// classified by both its neighbours. A point that sees no face lies inside and changes nothing.
bool CHullBuilder::Offer(int p)
{
    const CPt3D<double>& q = m_pts[p];
    bool any = false;
    for (int f : m_faceOrder) {
        SFace& face = m_faces[size_t(f)];
        face.visible = Sees(face, q);
        any |= face.visible;
    }
    if (any) {
        const int apex = NewVertex(p);
        // ConeFace appends side edges to this list while the loop runs. They must not be visited,
        // as their second face may still be -1; ed is not used after that call either, since the
        // pool may have moved.
        const size_t oldEdges = m_edgeOrder.size();
        for (size_t i = 0; i < oldEdges; ++i) {
            const int e = m_edgeOrder[i];
            const SEdge& ed = m_edges[size_t(e)];
            const bool v0 = m_faces[size_t(ed.adj[0])].visible, v1 = m_faces[size_t(ed.adj[1])].visible;
            if (v0 && v1) m_edges[size_t(e)].remove = true;
            else if (v0 || v1) ConeFace(e, apex);
        }
        CleanUp();
    }
    const long long v = (long long)m_vertexOrder.size(), e = (long long)m_edgeOrder.size(),
                    f = (long long)m_faceOrder.size();
    // Euler's formula for a closed triangulated surface: a tetrahedron has v = 4, e = 6, f = 4. If
    // rounding made every face visible, nothing would be left and 0 == -4 fails.
    return f == 2 * v - 4 && 3 * f == 2 * e;
}

// Edges go first: they need the visible flags to swap in their new faces, and they mark the
// vertices still in use. The vertex pass then drops unmarked ones and resets duplicate, which
// would otherwise link the next point to an edge of this one.
void CHullBuilder::CleanUp()
{
    std::vector<int> edges;
    edges.reserve(m_edgeOrder.size());
    for (int e : m_edgeOrder) {
        SEdge& ed = m_edges[size_t(e)];
        if (ed.remove) continue;
        if (ed.newFace >= 0) {
            for (int& a : ed.adj)
                if (a >= 0 && m_faces[size_t(a)].visible) a = ed.newFace;
            ed.newFace = -1;
        }
        m_vertices[size_t(ed.end[0])].onHull = true;
        m_vertices[size_t(ed.end[1])].onHull = true;
        edges.push_back(e);
    }
    m_edgeOrder.swap(edges);
    std::vector<int> faces;
    faces.reserve(m_faceOrder.size());
    for (int f : m_faceOrder)
        if (!m_faces[size_t(f)].visible) faces.push_back(f);
    m_faceOrder.swap(faces);
    std::vector<int> vertices;
    vertices.reserve(m_vertexOrder.size());
    for (int v : m_vertexOrder) {
        SVertex& vx = m_vertices[size_t(v)];
        if (vx.onHull) vertices.push_back(v);
        vx.onHull = false;
        vx.duplicate = -1;
    }
    m_vertexOrder.swap(vertices);
}

void CHullBuilder::Write(std::vector<int>* triangles) const
{
    triangles->resize(3 * m_faceOrder.size());
    size_t i = 0;
    for (int f : m_faceOrder)
        for (int k = 0; k < 3; ++k) (*triangles)[i++] = m_vertices[size_t(m_faces[size_t(f)].vtx[k])].point;
}

}  // namespace

// Returns the number of triangles and writes three indices into pts for each, wound
// counter-clockwise seen from outside. Fewer than four points, a collinear or coplanar set, or a
// failed count check gives 0 and an empty list. Each point is tested against all current faces, so
// time grows with points times faces.
template <class T>
int ConvexHull(const CPt3D<T>* pts, int n, std::vector<int>* triangles)
{
    triangles->clear();
    if (!pts || n < 4) return 0;
    try {
        CHullBuilder hull(pts);
        if (!hull.Seed(n)) return 0;
        // The seed points are offered again as well; the corner test in Sees keeps them from
        // removing the faces around them.
        for (int p = 0; p < n; ++p)
            if (!hull.Offer(p)) return 0;
        hull.Write(triangles);
        return hull.FaceCount();
    } catch (const std::bad_alloc&) {
        triangles->clear();
        ReportError("ConvexHull", "Insufficient memory.");
        return 0;
    }
}

template int TriangulatePolygon<float>(const CPt3D<float>*, int, std::vector<int>*);
template int TriangulatePolygon<float>(const CPt3D<float>*, int, std::vector<CPt3D<float>>*);
template int TriangulatePolygon<double>(const CPt3D<double>*, int, std::vector<int>*);
template int TriangulatePolygon<double>(const CPt3D<double>*, int, std::vector<CPt3D<double>>*);
// Only double can be instantiated, because CHullBuilder keeps a pointer to the caller's double
// points instead of a converted copy.
template int ConvexHull<double>(const CPt3D<double>*, int, std::vector<int>*);
template void ProjectToPlane<float>(const CPt3D<float>*, int, std::vector<CPt2D<float>>*);
template void ProjectToPlane<double>(const CPt3D<double>*, int, std::vector<CPt2D<double>>*);

}  // namespace QOR
