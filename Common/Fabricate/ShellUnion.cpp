#include "Fabricate/ShellUnion.h"

#include "Geom2D/Polygon.h"
#include "Geom2D/Ring2D.h"
#include "Geom2D/Triangulate.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <numeric>
#include <set>
#include <tuple>
#include <utility>

namespace QOR {

namespace {

// The root of x in a forest of parent links, halving the path on the way.
int UnionRootOf(std::vector<int>* root, int x)
{
    std::vector<int>& r = *root;
    while (r[size_t(x)] != x)
        x = r[size_t(x)] = r[size_t(r[size_t(x)])];
    return x;
}

using V3 = std::array<double, 3>;
using P2 = CPt2D<double>;

constexpr double kUnionPi = 3.141592653589793;

V3 Sub(const V3& a, const V3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
V3 Cross(const V3& a, const V3& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double Dot(const V3& a, const V3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
double Len(const V3& a) { return std::sqrt(Dot(a, a)); }
double Cross2(const P2& a, const P2& b, const P2& c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); }

// Where a point of the cuts lies on one shell's surface: on a vertex (a), inside the side between
// vertices a < b, or inside face a. The point's key is the pair of its places on the two shells,
// so every face that meets it (the faces beside a side, the faces of both shells) names it alike.
struct SPlace {
    int kind = 2;   // 0 vertex, 1 side, 2 face
    int a = -1, b = -1;
};
using SPointKey = std::array<int, 6>;

std::pair<int, int> SideOf(int a, int b) { return a < b ? std::make_pair(a, b) : std::make_pair(b, a); }

// One end of the chord a face cuts from the other face's plane, with its parameter along the
// line of the two planes.
struct SChordEnd {
    V3 p;
    SPlace at;
    double s = 0;
};

// One face of a triangle's cut into pieces, its triangles as point ids.
struct SPiece {
    int tri;
    std::vector<std::array<int, 3>> tris;
};

// The solid angle of triangle abc seen from p, positive from the side its winding turns away from.
double SolidAngle(const V3& p, const V3& a, const V3& b, const V3& c)
{
    const V3 ra = Sub(a, p), rb = Sub(b, p), rc = Sub(c, p);
    const double la = Len(ra), lb = Len(rb), lc = Len(rc);
    const double num = Dot(ra, Cross(rb, rc));
    const double den = la * lb * lc + Dot(ra, rb) * lc + Dot(ra, rc) * lb + Dot(rb, rc) * la;
    return 2 * std::atan2(num, den);
}

class CShellUnion {
public:
    bool Run(const std::vector<float>& tri, std::vector<float>* out);

private:
    std::vector<V3> m_pos;           // the vertices, then the points the cuts make
    std::vector<std::array<float, 3>> m_vertexFloats;
    std::vector<std::array<int, 3>> m_tri;
    std::vector<V3> m_normal;        // unit normals
    std::vector<int> m_shell;
    std::vector<std::array<int, 3>> m_across;   // the face of the same shell across each side
    std::map<SPointKey, int> m_keyed;
    std::map<std::pair<int, int>, std::vector<int>> m_sidePoints;   // points inside a side
    std::vector<std::vector<std::pair<int, int>>> m_cuts;           // segments on each face
    std::vector<std::vector<int>> m_inner;                          // points inside each face
    std::set<std::pair<int, int>> m_blocked;                        // sides of pieces on a cut
    std::vector<SPiece> m_pieces;
    double m_tol = 0;
    double m_extent = 0;
    bool m_overlap = false;
    bool m_failed = false;

    bool Weld(const std::vector<float>& tri);
    bool FindShells();
    bool SharePlane() const;
    void Pairs();
    void Meet(int t, int u);
    void MeetInPlane(int t, int u);
    void ClipSide(int owner, int k, int other);
    int Point(const SPlace& f, const SPlace& g, const V3& at);
    void Note(const SPlace& f, int p);
    SPlace Side(int t, int k) const
    {
        const auto s = SideOf(m_tri[size_t(t)][size_t(k)], m_tri[size_t(t)][size_t(k + 1) % 3]);
        return {1, s.first, s.second};
    }
    // Side k of face t lies flat between t and the face across it (a diagonal of a larger
    // flat face): as a line within another shell's face in that plane it divides nothing.
    bool FlatSide(int t, int k) const;
    SPlace Vertex(int v) const { return {0, v, -1}; }
    SPlace Face(int t) const { return {2, t, -1}; }
    // The 2D frame of face t's plane in which its corners turn counter-clockwise.
    P2 Project(int t, const V3& p) const;
    // Face t as its cuts divide it: its boundary (counter-clockwise in its frame), its points in
    // that frame, the cuts inside it, and the outlines and holes they trace.
    struct SFaceCut {
        std::vector<int> rim;
        std::set<int> onRim;
        std::map<int, P2> at;
        std::vector<std::pair<int, int>> inside;
        std::vector<std::vector<int>> outers, holes;
    };
    bool FaceRim(int t, SFaceCut* f) const;
    bool InnerCuts(int t, SFaceCut* f);
    bool TraceFaces(SFaceCut* f) const;
    bool AddPieces(int t, SFaceCut* f);
    bool Cut(int t);
    bool Classify(const SPiece& piece, bool* keep) const;
    bool Check(const std::vector<float>& out) const;
};

bool CShellUnion::Weld(const std::vector<float>& tri)
{
    const size_t n = tri.size() / 9;
    using Key = std::array<float, 3>;
    std::vector<Key> corners(3 * n);
    for (size_t c = 0; c < 3 * n; ++c)
        for (size_t a = 0; a < 3; ++a) {
            const float v = tri[3 * c + a];
            if (!std::isfinite(v))
                return false;
            corners[c][a] = v == 0 ? 0.0f : v;   // -0 is 0
        }
    std::vector<uint32_t> order(3 * n);
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(), [&corners](uint32_t a, uint32_t b) { return corners[a] < corners[b]; });
    std::vector<int> id(3 * n);
    for (size_t i = 0; i < order.size(); ++i) {
        if (i == 0 || corners[order[i]] != corners[order[i - 1]]) {
            const Key& p = corners[order[i]];
            m_vertexFloats.push_back(p);
            m_pos.push_back({double(p[0]), double(p[1]), double(p[2])});
        }
        id[order[i]] = int(m_vertexFloats.size()) - 1;
    }
    float lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    for (size_t v = 0; v < m_vertexFloats.size(); ++v)
        for (size_t a = 0; a < 3; ++a) {
            lo[a] = v == 0 ? m_vertexFloats[v][a] : std::min(lo[a], m_vertexFloats[v][a]);
            hi[a] = v == 0 ? m_vertexFloats[v][a] : std::max(hi[a], m_vertexFloats[v][a]);
        }
    m_tri.reserve(n);
    for (size_t t = 0; t < n; ++t) {
        const std::array<int, 3> ids{id[3 * t], id[3 * t + 1], id[3 * t + 2]};
        if (ids[0] == ids[1] || ids[1] == ids[2] || ids[2] == ids[0])
            return false;
        m_tri.push_back(ids);
    }
    m_extent = std::max({double(hi[0]) - lo[0], double(hi[1]) - lo[1], double(hi[2]) - lo[2]});
    m_tol = 1e-9 * m_extent;
    for (const auto& t : m_tri) {
        const V3 n = Cross(Sub(m_pos[size_t(t[1])], m_pos[size_t(t[0])]), Sub(m_pos[size_t(t[2])], m_pos[size_t(t[0])]));
        const double l = Len(n);
        if (!(l > 1e-12 * m_extent * m_extent))
            return false;
        m_normal.push_back({n[0] / l, n[1] / l, n[2] / l});
    }
    return !m_tri.empty() && m_extent > 0;
}

// Shells are faces joined across their sides; each must be closed: every side run once each way.
bool CShellUnion::FindShells()
{
    // Every side with its face, ordered by the side's vertices.
    std::vector<std::tuple<int, int, int>> records;
    records.reserve(3 * m_tri.size());
    for (size_t t = 0; t < m_tri.size(); ++t)
        for (int k = 0; k < 3; ++k) {
            const auto sd = SideOf(m_tri[t][size_t(k)], m_tri[t][size_t(k + 1) % 3]);
            records.emplace_back(sd.first, sd.second, int(t));
        }
    std::sort(records.begin(), records.end());
    std::vector<int> root(m_tri.size());
    std::iota(root.begin(), root.end(), 0);
    auto find = [&root](int x) { return UnionRootOf(&root, x); };
    m_across.assign(m_tri.size(), {-1, -1, -1});
    std::vector<int> faces;
    for (size_t r0 = 0, r1 = 0; r0 < records.size(); r0 = r1) {
        const std::pair<int, int> side(std::get<0>(records[r0]), std::get<1>(records[r0]));
        faces.clear();
        for (r1 = r0; r1 < records.size() && std::get<0>(records[r1]) == side.first && std::get<1>(records[r1]) == side.second; ++r1)
            faces.push_back(std::get<2>(records[r1]));
        if (faces.size() < 2 || faces.size() % 2 != 0)
            return false;
        // Whether face t runs the side from its lower vertex to its higher one.
        auto forwards = [this, side](int t) {
            const auto& f = m_tri[size_t(t)];
            for (int k = 0; k < 3; ++k)
                if (f[size_t(k)] == side.first && f[size_t(k + 1) % 3] == side.second)
                    return true;
            return false;
        };
        // The face across the side from each: the other face, or where shells meet at the side
        // (blocks sharing an edge) the next face round the side on the material's side.
        std::vector<int> partner(faces.size(), -1);
        if (faces.size() == 2) {
            partner = {1, 0};
        } else {
            const V3 a = m_pos[size_t(side.first)];
            V3 d = Sub(m_pos[size_t(side.second)], a);
            const double dl = Len(d);
            d = {d[0] / dl, d[1] / dl, d[2] / dl};
            // Angle about the side, then faces lying on each other (blocks stacked face to face)
            // ordered as if a hair apart: the one whose material lies back first.
            std::vector<std::tuple<double, int, size_t>> round;
            std::vector<bool> materialTurnsUp(faces.size());
            V3 u0{0, 0, 0}, v0{0, 0, 0};
            for (size_t i = 0; i < faces.size(); ++i) {
                const auto& f = m_tri[size_t(faces[i])];
                int o = f[0];
                for (int v : f)
                    if (v != side.first && v != side.second)
                        o = v;
                V3 w = Sub(m_pos[size_t(o)], a);
                const double along = Dot(w, d);
                w = {w[0] - along * d[0], w[1] - along * d[1], w[2] - along * d[2]};
                const double wl = Len(w);
                if (!(wl > 0))
                    return false;
                w = {w[0] / wl, w[1] / wl, w[2] / wl};
                if (i == 0)
                    u0 = w, v0 = Cross(d, w);
                // The material lies behind the face: turning from it towards d x w enters it?
                materialTurnsUp[i] = Dot(Cross(d, w), m_normal[size_t(faces[i])]) < 0;
                round.push_back({std::atan2(Dot(w, v0), Dot(w, u0)), materialTurnsUp[i] ? 1 : 0, i});
            }
            std::sort(round.begin(), round.end());
            const size_t n = round.size();
            for (size_t r = 0; r < n; ++r) {
                const size_t i = std::get<2>(round[r]);
                const size_t next = std::get<2>(round[(r + (materialTurnsUp[i] ? 1 : n - 1)) % n]);
                partner[i] = int(next);
            }
            for (size_t i = 0; i < faces.size(); ++i)
                if (partner[size_t(partner[i])] != int(i))
                    return false;
        }
        for (size_t i = 0; i < faces.size(); ++i) {
            const int t = faces[i], u = faces[size_t(partner[i])];
            if (forwards(t) == forwards(u))
                return false;
            root[size_t(find(t))] = find(u);
            const auto& f = m_tri[size_t(t)];
            for (int k = 0; k < 3; ++k)
                if (SideOf(f[size_t(k)], f[size_t(k + 1) % 3]) == side)
                    m_across[size_t(t)][size_t(k)] = u;
        }
    }
    std::map<int, int> number;
    m_shell.resize(m_tri.size());
    for (size_t t = 0; t < m_tri.size(); ++t)
        m_shell[t] = number.emplace(find(int(t)), int(number.size())).first->second;
    return number.size() > 1;
}

bool CShellUnion::FlatSide(int t, int k) const
{
    const int u = m_across[size_t(t)][size_t(k)];
    if (u < 0 || !(Dot(m_normal[size_t(t)], m_normal[size_t(u)]) > 1 - 1e-12))
        return false;
    for (int v : m_tri[size_t(u)])
        if (std::fabs(Dot(m_normal[size_t(t)], Sub(m_pos[size_t(v)], m_pos[size_t(m_tri[size_t(t)][0])]))) > m_tol)
            return false;
    return true;
}

int CShellUnion::Point(const SPlace& f, const SPlace& g, const V3& at)
{
    if (f.kind == 0 && g.kind == 0 && f.a != g.a)
        m_failed = true;   // two vertices a rounding apart
    if (f.kind == 0)
        return f.a;
    if (g.kind == 0)
        return g.a;
    SPointKey key{f.kind, f.a, f.b, g.kind, g.a, g.b};
    if (std::make_tuple(g.kind, g.a, g.b) < std::make_tuple(f.kind, f.a, f.b))
        key = {g.kind, g.a, g.b, f.kind, f.a, f.b};
    const auto [it, fresh] = m_keyed.emplace(key, int(m_pos.size()));
    if (fresh)
        m_pos.push_back(at);
    return it->second;
}

void CShellUnion::Note(const SPlace& f, int p)
{
    if (f.kind == 1)
        m_sidePoints[{f.a, f.b}].push_back(p);
    else if (f.kind == 2)
        m_inner[size_t(f.a)].push_back(p);
}

P2 CShellUnion::Project(int t, const V3& p) const
{
    const V3& n = m_normal[size_t(t)];
    int axis = 0;
    for (int a = 1; a < 3; ++a)
        if (std::fabs(n[size_t(a)]) > std::fabs(n[size_t(axis)]))
            axis = a;
    const double x = p[size_t(axis + 1) % 3], y = p[size_t(axis + 2) % 3];
    return n[size_t(axis)] > 0 ? P2(x, y) : P2(y, x);
}

// Two faces of different shells whose boxes meet.
void CShellUnion::Meet(int t, int u)
{
    const auto& T = m_tri[size_t(t)];
    const auto& U = m_tri[size_t(u)];
    double dt[3], du[3];
    for (int k = 0; k < 3; ++k) {
        dt[k] = Dot(m_normal[size_t(u)], Sub(m_pos[size_t(T[size_t(k)])], m_pos[size_t(U[0])]));
        du[k] = Dot(m_normal[size_t(t)], Sub(m_pos[size_t(U[size_t(k)])], m_pos[size_t(T[0])]));
        if (std::fabs(dt[k]) <= m_tol)
            dt[k] = 0;
        if (std::fabs(du[k]) <= m_tol)
            du[k] = 0;
    }
    if (du[0] == 0 && du[1] == 0 && du[2] == 0) {
        MeetInPlane(t, u);
        return;
    }
    if (dt[0] == 0 && dt[1] == 0 && dt[2] == 0)
        return;   // t in u's plane but u not in t's: too thin a difference to cut by; left whole
    V3 dir = Cross(m_normal[size_t(t)], m_normal[size_t(u)]);
    const double dl = Len(dir);
    if (!(dl > 1e-12))
        return;
    dir = {dir[0] / dl, dir[1] / dl, dir[2] / dl};
    // The chord face f (corners F at distances d from the other plane) cuts from that plane.
    auto chord = [&](int f, const std::array<int, 3>& F, const double* d, SChordEnd* ends, SPlace* inside) {
        int count = 0;
        int zeros = 0;
        for (int k = 0; k < 3; ++k)
            zeros += d[k] == 0 ? 1 : 0;
        *inside = Face(f);
        for (int k = 0; k < 3; ++k) {
            if (d[k] == 0) {
                ends[count++] = {m_pos[size_t(F[size_t(k)])], Vertex(F[size_t(k)]), 0};
                if (zeros == 2 && d[(k + 1) % 3] == 0)
                    *inside = Side(f, k);
            }
            const double a = d[k], b = d[(k + 1) % 3];
            if ((a < 0 && b > 0) || (a > 0 && b < 0)) {
                // Taken from the side's lower vertex, so that both faces beside it make the same point.
                int ia = F[size_t(k)], ib = F[size_t(k + 1) % 3];
                double da = a, db = b;
                if (ib < ia)
                    std::swap(ia, ib), std::swap(da, db);
                const V3 pa = m_pos[size_t(ia)];
                const V3 pb = m_pos[size_t(ib)];
                const double r = da / (da - db);
                ends[count++] = {{pa[0] + r * (pb[0] - pa[0]), pa[1] + r * (pb[1] - pa[1]), pa[2] + r * (pb[2] - pa[2])},
                                 Side(f, k), 0};
            }
            if (count == 2)
                break;
        }
        if (count != 2)
            return false;   // the plane only touches the face at a corner
        for (int k = 0; k < 2; ++k)
            ends[k].s = Dot(dir, ends[k].p);
        if (ends[1].s < ends[0].s)
            std::swap(ends[0], ends[1]);
        return true;
    };
    SChordEnd te[2], ue[2];
    SPlace tin, uin;
    if (!chord(t, T, dt, te, &tin) || !chord(u, U, du, ue, &uin))
        return;
    const double lo = std::max(te[0].s, ue[0].s), hi = std::min(te[1].s, ue[1].s);
    if (!(hi - lo > m_tol))
        return;
    auto end = [&](const SChordEnd& a, const SChordEnd& b, bool low) {
        SPlace ft, fu;
        V3 at;
        if (std::fabs(a.s - b.s) <= m_tol)
            ft = a.at, fu = b.at, at = a.p;
        else if (low ? a.s > b.s : a.s < b.s)
            ft = a.at, fu = uin, at = a.p;
        else
            ft = tin, fu = b.at, at = b.p;
        const int p = Point(ft, fu, at);
        Note(ft, p);
        Note(fu, p);
        return p;
    };
    const int p = end(te[0], ue[0], true), q = end(te[1], ue[1], false);
    if (p != q) {
        m_cuts[size_t(t)].push_back({p, q});
        m_cuts[size_t(u)].push_back({p, q});
    }
}

// Side k of face owner clipped to face other, both in one plane: the piece inside goes on both
// faces' cuts.
void CShellUnion::ClipSide(int owner, int k, int other)
{
    int ia = m_tri[size_t(owner)][size_t(k)], ib = m_tri[size_t(owner)][size_t(k + 1) % 3];
    if (ib < ia)
        std::swap(ia, ib);
    const P2 a = Project(other, m_pos[size_t(ia)]), b = Project(other, m_pos[size_t(ib)]);
    const auto& O = m_tri[size_t(other)];
    P2 o[3];
    for (int j = 0; j < 3; ++j)
        o[j] = Project(other, m_pos[size_t(O[size_t(j)])]);
    double oa[3], ob[3];
    for (int j = 0; j < 3; ++j) {
        const P2& p = o[j];
        const P2& q = o[(j + 1) % 3];
        const double l = std::hypot(q.x - p.x, q.y - p.y);
        oa[j] = Cross2(p, q, a) / l;
        ob[j] = Cross2(p, q, b) / l;
        if (std::fabs(oa[j]) <= m_tol)
            oa[j] = 0;
        if (std::fabs(ob[j]) <= m_tol)
            ob[j] = 0;
    }
    double enter = 0, exit = 1;
    int enterSide = -1, exitSide = -1;
    for (int j = 0; j < 3; ++j) {
        if (oa[j] < 0 && ob[j] <= 0)
            return;
        if (oa[j] <= 0 && ob[j] < 0)
            return;
        if (oa[j] < 0) {
            const double r = oa[j] / (oa[j] - ob[j]);
            if (r > enter)
                enter = r, enterSide = j;
        } else if (ob[j] < 0) {
            const double r = oa[j] / (oa[j] - ob[j]);
            if (r < exit)
                exit = r, exitSide = j;
        }
    }
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    if (!((exit - enter) * length > m_tol))
        return;
    auto place = [&](double r, int fromSide) {
        std::vector<int> on;
        for (int j = 0; j < 3; ++j) {
            const double v = oa[j] + r * (ob[j] - oa[j]);
            if (j == fromSide || std::fabs(v) <= m_tol)
                on.push_back(j);
        }
        if (on.empty())
            return Face(other);
        if (on.size() == 1)
            return Side(other, on[0]);
        // Sides j and j + 1 meet at corner j + 1; sides 0 and 2 at corner 0.
        const int corner = on[0] == 0 && on[1] == 2 ? 0 : on[0] + 1;
        return Vertex(O[size_t(corner) % 3]);
    };
    const V3 pa = m_pos[size_t(ia)];
    const V3 pb = m_pos[size_t(ib)];
    int ends[2];
    for (int e = 0; e < 2; ++e) {
        const double r = e == 0 ? enter : exit;
        const SPlace fo = place(r, e == 0 ? enterSide : exitSide);
        const SPlace fs = r == 0 ? Vertex(ia) : r == 1 ? Vertex(ib) : SPlace{1, ia, ib};
        const V3 at{pa[0] + r * (pb[0] - pa[0]), pa[1] + r * (pb[1] - pa[1]), pa[2] + r * (pb[2] - pa[2])};
        ends[e] = Point(fs, fo, at);
        Note(fs, ends[e]);
        Note(fo, ends[e]);
    }
    if (ends[0] != ends[1]) {
        m_cuts[size_t(owner)].push_back({ends[0], ends[1]});
        m_cuts[size_t(other)].push_back({ends[0], ends[1]});
    }
}

void CShellUnion::MeetInPlane(int t, int u)
{
    for (int k = 0; k < 3; ++k) {
        if (!FlatSide(u, k))
            ClipSide(u, k, t);
        if (!FlatSide(t, k))
            ClipSide(t, k, u);
    }
    if (m_overlap)
        return;
    // The area the two faces share: u clipped to t in t's frame.
    std::vector<P2> poly;
    for (int k = 0; k < 3; ++k)
        poly.push_back(Project(t, m_pos[size_t(m_tri[size_t(u)][size_t(k)])]));
    P2 c[3];
    for (int k = 0; k < 3; ++k)
        c[k] = Project(t, m_pos[size_t(m_tri[size_t(t)][size_t(k)])]);
    for (int k = 0; k < 3 && !poly.empty(); ++k) {
        std::vector<P2> kept;
        for (size_t j = 0; j < poly.size(); ++j) {
            const P2& p = poly[j];
            const P2& q = poly[(j + 1) % poly.size()];
            const double sp = Cross2(c[k], c[(k + 1) % 3], p), sq = Cross2(c[k], c[(k + 1) % 3], q);
            if (sp >= 0)
                kept.push_back(p);
            if ((sp >= 0) != (sq >= 0)) {
                const double r = sp / (sp - sq);
                kept.emplace_back(p.x + r * (q.x - p.x), p.y + r * (q.y - p.y));
            }
        }
        poly.swap(kept);
    }
    double area = 0;
    for (size_t j = 0; j < poly.size(); ++j)
        area += Cross2(P2(0, 0), poly[j], poly[(j + 1) % poly.size()]);
    if (std::fabs(area) > m_tol * m_extent)
        m_overlap = true;
}

// Whether faces of two shells lie in one plane with boxes that meet: the quick answer for shells
// that only cross, before their faces are paired. Planes are ordered by their distance from the
// origin along the normal turned one way (its first clear component positive).
bool CShellUnion::SharePlane() const
{
    const size_t n = m_tri.size();
    std::vector<std::pair<double, int>> planes(n);
    std::vector<V3> normal(n);
    for (size_t t = 0; t < n; ++t) {
        V3 nt = m_normal[t];
        for (int a = 0; a < 3; ++a)
            if (std::fabs(nt[size_t(a)]) > 0.1) {
                if (nt[size_t(a)] < 0)
                    nt = {-nt[0], -nt[1], -nt[2]};
                break;
            }
        normal[t] = nt;
        planes[t] = {Dot(nt, m_pos[size_t(m_tri[t][0])]), int(t)};
    }
    std::sort(planes.begin(), planes.end());
    auto box = [this](int t, int a, bool hi) {
        double v = m_pos[size_t(m_tri[size_t(t)][0])][size_t(a)];
        for (int k = 1; k < 3; ++k)
            v = hi ? std::max(v, m_pos[size_t(m_tri[size_t(t)][size_t(k)])][size_t(a)])
                   : std::min(v, m_pos[size_t(m_tri[size_t(t)][size_t(k)])][size_t(a)]);
        return v;
    };
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n && planes[j].first - planes[i].first <= 2 * m_tol; ++j) {
            const int t = planes[i].second, u = planes[j].second;
            if (m_shell[size_t(t)] == m_shell[size_t(u)] || !(Dot(normal[size_t(t)], normal[size_t(u)]) > 1 - 1e-9))
                continue;
            bool meet = true;
            for (int a = 0; a < 3 && meet; ++a)
                meet = box(t, a, false) <= box(u, a, true) + m_tol && box(u, a, false) <= box(t, a, true) + m_tol;
            if (meet)
                return true;
        }
    return false;
}

// Every pair of faces of different shells whose boxes meet (a sweep along x).
void CShellUnion::Pairs()
{
    const size_t n = m_tri.size();
    std::vector<std::array<double, 6>> box(n);
    for (size_t t = 0; t < n; ++t) {
        auto& b = box[t];
        b = {1e300, 1e300, 1e300, -1e300, -1e300, -1e300};
        for (int k = 0; k < 3; ++k)
            for (int a = 0; a < 3; ++a) {
                const double v = m_pos[size_t(m_tri[t][size_t(k)])][size_t(a)];
                b[size_t(a)] = std::min(b[size_t(a)], v - m_tol);
                b[size_t(a) + 3] = std::max(b[size_t(a) + 3], v + m_tol);
            }
    }
    // Only faces within another shell's box take part (when the shells are few enough to ask).
    const int shells = 1 + *std::max_element(m_shell.begin(), m_shell.end());
    std::vector<std::array<double, 6>> shellBox(size_t(shells), {1e300, 1e300, 1e300, -1e300, -1e300, -1e300});
    for (size_t t = 0; t < n; ++t)
        for (int a = 0; a < 3; ++a) {
            auto& b = shellBox[size_t(m_shell[t])];
            b[size_t(a)] = std::min(b[size_t(a)], box[t][size_t(a)]);
            b[size_t(a) + 3] = std::max(b[size_t(a) + 3], box[t][size_t(a) + 3]);
        }
    auto meets = [](const std::array<double, 6>& a, const std::array<double, 6>& b) {
        return a[0] <= b[3] && b[0] <= a[3] && a[1] <= b[4] && b[1] <= a[4] && a[2] <= b[5] && b[2] <= a[5];
    };
    std::vector<int> order;
    for (size_t t = 0; t < n; ++t) {
        bool near = shells > 64;
        for (int k = 0; k < shells && !near; ++k)
            near = k != m_shell[t] && meets(box[t], shellBox[size_t(k)]);
        if (near)
            order.push_back(int(t));
    }
    std::sort(order.begin(), order.end(), [&box](int a, int b) { return box[size_t(a)][0] < box[size_t(b)][0]; });
    const size_t m = order.size();
    for (size_t i = 0; i < m && !m_failed; ++i) {
        const auto& a = box[size_t(order[i])];
        for (size_t j = i + 1; j < m && box[size_t(order[j])][0] <= a[3]; ++j) {
            const int t = order[i], u = order[j];
            const auto& b = box[size_t(u)];
            if (m_shell[size_t(t)] == m_shell[size_t(u)] || b[1] > a[4] || a[1] > b[4] || b[2] > a[5] || a[2] > b[5])
                continue;
            Meet(std::min(t, u), std::max(t, u));
        }
    }
}

// Face t's boundary counter-clockwise in its frame, with the points the cuts left on its sides,
// and every point of the face in that frame.
bool CShellUnion::FaceRim(int t, SFaceCut* f) const
{
    const auto& T = m_tri[size_t(t)];
    std::vector<int>& rim = f->rim;
    for (int k = 0; k < 3; ++k) {
        const int a = T[size_t(k)], b = T[size_t(k + 1) % 3];
        rim.push_back(a);
        const auto it = m_sidePoints.find(SideOf(a, b));
        if (it == m_sidePoints.end())
            continue;
        std::vector<int> on(it->second);
        std::sort(on.begin(), on.end());
        on.erase(std::unique(on.begin(), on.end()), on.end());
        const V3 d = Sub(m_pos[size_t(b)], m_pos[size_t(a)]);
        std::vector<std::pair<double, int>> along;
        for (int p : on)
            if (p != a && p != b)
                along.push_back({Dot(Sub(m_pos[size_t(p)], m_pos[size_t(a)]), d), p});
        std::sort(along.begin(), along.end());
        for (const auto& e : along)
            rim.push_back(e.second);
    }
    f->onRim = std::set<int>(rim.begin(), rim.end());
    if (f->onRim.size() != rim.size())
        return false;
    std::set<int> all(rim.begin(), rim.end());
    for (int p : m_inner[size_t(t)])
        all.insert(p);
    for (const auto& s : m_cuts[size_t(t)])
        all.insert(s.first), all.insert(s.second);
    for (int p : all)
        f->at[p] = Project(t, m_pos[size_t(p)]);
    return true;
}

// The cuts inside face t, split at every point on them; false where they disagree with its sides
// or cross each other.
bool CShellUnion::InnerCuts(int t, SFaceCut* f)
{
    const auto& T = m_tri[size_t(t)];
    const std::vector<int>& rim = f->rim;
    const std::set<int>& onRim = f->onRim;
    std::map<int, P2>& at = f->at;
    std::set<int> all;
    for (const auto& [p, q] : at)
        all.insert(p);
    std::set<std::pair<int, int>> rimSides;
    for (size_t k = 0; k < rim.size(); ++k)
        rimSides.insert(SideOf(rim[k], rim[(k + 1) % rim.size()]));
    // The cuts split at every point on them.
    std::set<std::pair<int, int>> cuts;
    for (const auto& s : m_cuts[size_t(t)]) {
        if (s.first == s.second)
            continue;
        const P2 a = at[s.first], b = at[s.second];
        const double l2 = (b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y);
        std::vector<std::pair<double, int>> along{{0.0, s.first}, {1.0, s.second}};
        for (int p : all) {
            if (p == s.first || p == s.second)
                continue;
            const P2 q = at[p];
            const double r = ((q.x - a.x) * (b.x - a.x) + (q.y - a.y) * (b.y - a.y)) / l2;
            if (r > 0 && r < 1 && std::fabs(Cross2(a, b, q)) <= m_tol * std::sqrt(l2))
                along.push_back({r, p});
        }
        std::sort(along.begin(), along.end());
        for (size_t k = 0; k + 1 < along.size(); ++k)
            cuts.insert(SideOf(along[k].second, along[k + 1].second));
    }
    std::vector<std::pair<int, int>>& inside = f->inside;
    for (const auto& c : cuts) {
        m_blocked.insert(c);
        if (rimSides.count(c))
            continue;
        // A cut along the boundary that is not one of its pieces: the points on the side disagree.
        if (onRim.count(c.first) && onRim.count(c.second)) {
            const P2 m((at[c.first].x + at[c.second].x) / 2, (at[c.first].y + at[c.second].y) / 2);
            for (size_t k = 0; k < 3; ++k) {
                const P2 p = at[T[k]], q = at[T[(k + 1) % 3]];
                if (std::fabs(Cross2(p, q, m)) <= m_tol * std::hypot(q.x - p.x, q.y - p.y))
                    return false;
            }
        }
        inside.push_back(c);
    }
    // Cuts that cross each other inside the face (three shells through one place) are not made.
    for (size_t i = 0; i < inside.size(); ++i)
        for (size_t j = i + 1; j < inside.size(); ++j) {
            const auto& c = inside[i];
            const auto& d = inside[j];
            if (c.first == d.first || c.first == d.second || c.second == d.first || c.second == d.second)
                continue;
            const P2 a = at[c.first], b = at[c.second], p = at[d.first], q = at[d.second];
            const double s1 = Cross2(a, b, p), s2 = Cross2(a, b, q), s3 = Cross2(p, q, a), s4 = Cross2(p, q, b);
            if (((s1 > 0 && s2 < 0) || (s1 < 0 && s2 > 0)) && ((s3 > 0 && s4 < 0) || (s3 < 0 && s4 > 0)))
                return false;
        }
    // Cuts that end inside the face (a face of another shell touching this one along a line)
    // divide nothing.
    for (bool pruned = true; pruned;) {
        pruned = false;
        std::map<int, int> degree;
        for (const auto& c : inside)
            ++degree[c.first], ++degree[c.second];
        for (size_t i = 0; i < inside.size(); ++i) {
            const auto& c = inside[i];
            if ((degree[c.first] == 1 && !onRim.count(c.first)) || (degree[c.second] == 1 && !onRim.count(c.second))) {
                inside.erase(inside.begin() + std::ptrdiff_t(i));
                pruned = true;
                break;
            }
        }
    }
    return true;
}

// The faces of the division of face t: its boundary and cuts traced into counter-clockwise
// outlines and clockwise holes.
bool CShellUnion::TraceFaces(SFaceCut* f) const
{
    const std::vector<int>& rim = f->rim;
    const std::vector<std::pair<int, int>>& inside = f->inside;
    std::map<int, P2>& at = f->at;
    std::vector<std::vector<int>>& outers = f->outers;
    std::vector<std::vector<int>>& holes = f->holes;
    // The faces of the division, traced keeping each on the left: the boundary runs one way, the
    // cuts both ways.
    std::vector<std::pair<int, int>> halves;
    for (size_t k = 0; k < rim.size(); ++k)
        halves.push_back({rim[k], rim[(k + 1) % rim.size()]});
    for (const auto& c : inside)
        halves.push_back(c), halves.push_back({c.second, c.first});
    std::map<int, std::vector<std::pair<double, int>>> leaving;   // angle, half
    for (size_t h = 0; h < halves.size(); ++h) {
        const P2 a = at[halves[h].first], b = at[halves[h].second];
        leaving[halves[h].first].push_back({std::atan2(b.y - a.y, b.x - a.x), int(h)});
    }
    for (auto& [p, list] : leaving)
        std::sort(list.begin(), list.end());
    std::vector<char> used(halves.size(), 0);
    for (size_t h0 = 0; h0 < halves.size(); ++h0) {
        if (used[h0])
            continue;
        std::vector<int> cycle;
        size_t h = h0;
        while (!used[h]) {
            used[h] = 1;
            cycle.push_back(halves[h].first);
            const int b = halves[h].second;
            const P2 pb = at[b], pa = at[halves[h].first];
            const double back = std::atan2(pa.y - pb.y, pa.x - pb.x);
            const auto& list = leaving[b];
            auto it = std::lower_bound(list.begin(), list.end(), std::make_pair(back, -1));
            const auto& next = it == list.begin() ? list.back() : *(it - 1);
            h = size_t(next.second);
            if (cycle.size() > halves.size())
                return false;
        }
        if (h != h0)
            return false;
        std::vector<P2> pts;
        for (int p : cycle)
            pts.push_back(at[p]);
        const double area = Area2(pts.data(), int(pts.size()));
        if (area == 0 || cycle.size() < 3)
            return false;
        // Area2 is negative for counter-clockwise turning.
        (area < 0 ? outers : holes).push_back(cycle);
    }
    return true;
}

// Each outline of face t's division with its holes, triangulated into a piece.
bool CShellUnion::AddPieces(int t, SFaceCut* f)
{
    std::map<int, P2>& at = f->at;
    const std::vector<std::vector<int>>& outers = f->outers;
    const std::vector<std::vector<int>>& holes = f->holes;
    std::vector<std::vector<std::vector<int>>> faceHoles(outers.size());
    for (const auto& hole : holes) {
        int best = -1;
        double bestArea = 0;
        for (size_t f = 0; f < outers.size(); ++f) {
            std::vector<P2> pts;
            for (int p : outers[f])
                pts.push_back(at[p]);
            const std::set<int> mine(outers[f].begin(), outers[f].end());
            int probe = -1;
            for (int p : hole)
                if (!mine.count(p)) {
                    probe = p;
                    break;
                }
            if (probe < 0 || PointInPolygon(at[probe], pts.data(), int(pts.size())) != 1)
                continue;
            const double area = std::fabs(Area2(pts.data(), int(pts.size())));
            if (best < 0 || area < bestArea)
                best = int(f), bestArea = area;
        }
        if (best < 0)
            return false;
        faceHoles[size_t(best)].push_back(hole);
    }
    for (size_t f = 0; f < outers.size(); ++f) {
        std::vector<P2> outline;
        std::vector<int> ids;
        double want = 0;
        if (faceHoles[f].empty()) {
            ids = outers[f];
            for (int p : ids)
                outline.push_back(at[p]);
            want = std::fabs(Area2(outline.data(), int(outline.size())));
        } else {
            std::vector<P2> o;
            for (int p : outers[f])
                o.push_back(at[p]);
            CRing2D<double> ring(o);
            want = std::fabs(Area2(o.data(), int(o.size())));
            for (const auto& hole : faceHoles[f]) {
                std::vector<P2> h;
                for (int p : hole)
                    h.push_back(at[p]);
                want -= std::fabs(Area2(h.data(), int(h.size())));
                ring.AddIRim(h);
            }
            std::vector<CPt2D<int>> index;
            ring.CombineRim(&outline, &index);
            for (const CPt2D<int>& r : index)
                ids.push_back(r.x == 0 ? outers[f][size_t(r.y)] : faceHoles[f][size_t(r.x - 1)][size_t(r.y)]);
            if (ids.size() != outline.size())
                return false;
        }
        std::vector<int> tris;
        if (TriangulatePolygon(outline.data(), int(outline.size()), &tris) <= 0)
            return false;
        SPiece piece{t, {}};
        double covered = 0;
        for (size_t k = 0; k + 2 < tris.size(); k += 3) {
            const int a = ids[size_t(tris[k])], b = ids[size_t(tris[k + 1])], c = ids[size_t(tris[k + 2])];
            const double area = -Area2(at[a], at[b], at[c]);
            if (!(area > 0) || a == b || b == c || c == a)
                return false;
            covered += area;
            piece.tris.push_back({a, b, c});
        }
        if (piece.tris.empty() || std::fabs(covered - want) > 1e-9 * std::max(want, m_tol * m_extent))
            return false;
        m_pieces.push_back(std::move(piece));
    }
    return true;
}

// The pieces of face t as its cuts divide it.
bool CShellUnion::Cut(int t)
{
    SFaceCut f;
    return FaceRim(t, &f) && InnerCuts(t, &f) && TraceFaces(&f) && AddPieces(t, &f);
}

// Whether the piece is kept: material behind it and none in front, counted by the winding
// numbers of all the other faces at a point inside it. Faces of other shells lying on it in its
// plane are its covers: seen from in front of it each counts half a turn one way, from behind
// the other.
bool CShellUnion::Classify(const SPiece& piece, bool* keep) const
{
    const int t = piece.tri;
    // The faces of other shells in t's plane (as Meet takes them): p must lie inside or outside
    // each, not on its boundary (a side between two of them, which no cut follows), so points
    // are tried across the piece's triangles until one does.
    std::vector<int> inPlane;
    for (size_t f = 0; f < m_tri.size(); ++f) {
        if (m_shell[f] == m_shell[size_t(t)])
            continue;
        bool in = true;
        for (int k = 0; k < 3 && in; ++k)
            in = std::fabs(Dot(m_normal[size_t(t)], Sub(m_pos[size_t(m_tri[f][size_t(k)])], m_pos[size_t(m_tri[size_t(t)][0])]))) <=
                 m_tol;
        if (in)
            inPlane.push_back(int(f));
    }
    static const double kWeights[4][3] = {{1.0 / 3, 1.0 / 3, 1.0 / 3}, {0.6, 0.2, 0.2}, {0.2, 0.6, 0.2}, {0.2, 0.2, 0.6}};
    V3 p{0, 0, 0};
    std::vector<std::pair<int, int>> covers;
    bool clear = false;
    for (size_t i = 0; i < piece.tris.size() && !clear; ++i)
        for (const auto& w : kWeights) {
            p = {0, 0, 0};
            for (int k = 0; k < 3; ++k)
                for (int a = 0; a < 3; ++a)
                    p[size_t(a)] += w[k] * m_pos[size_t(piece.tris[i][size_t(k)])][size_t(a)];
            const P2 p2 = Project(t, p);
            covers.clear();
            clear = true;
            for (int u : inPlane) {
                P2 c[3];
                for (int k = 0; k < 3; ++k)
                    c[k] = Project(t, m_pos[size_t(m_tri[size_t(u)][size_t(k)])]);
                const double turn = Cross2(c[0], c[1], c[2]) > 0 ? 1 : -1;
                double least = 1e300;
                for (int k = 0; k < 3; ++k) {
                    const P2& a = c[k];
                    const P2& b = c[(k + 1) % 3];
                    least = std::min(least, turn * Cross2(a, b, p2) / std::hypot(b.x - a.x, b.y - a.y));
                }
                if (least < -m_tol)
                    continue;
                if (least <= m_tol) {
                    clear = false;
                    break;
                }
                covers.push_back({u, Dot(m_normal[size_t(t)], m_normal[size_t(u)]) > 0 ? 1 : -1});
            }
            if (clear)
                break;
        }
    if (!clear)
        return false;
    double S = 0;
    int sigmas = 1;
    for (const auto& c : covers)
        sigmas += c.second;
    for (size_t f = 0; f < m_tri.size(); ++f) {
        if (int(f) == t || std::any_of(covers.begin(), covers.end(), [f](const auto& c) { return c.first == int(f); }))
            continue;
        const auto& F = m_tri[f];
        S += SolidAngle(p, m_pos[size_t(F[0])], m_pos[size_t(F[1])], m_pos[size_t(F[2])]);
    }
    const double front = (S - 2 * kUnionPi * sigmas) / (4 * kUnionPi), behind = (S + 2 * kUnionPi * sigmas) / (4 * kUnionPi);
    const double rf = std::round(front), rb = std::round(behind);
    if (std::fabs(front - rf) > 0.05 || std::fabs(behind - rb) > 0.05)
        return false;
    const bool bounds = rf <= 0 && rb > 0;
    if (!bounds && rf > 0 && rb <= 0)
        return false;   // material in front only: faces lying on each other facing both ways
    *keep = bounds;
    // Of faces lying on each other facing one way, the one of the first shell is kept.
    for (const auto& c : covers)
        if (c.second > 0 && m_shell[size_t(c.first)] < m_shell[size_t(t)])
            *keep = false;
    return true;
}

// The union is taken only as a closed surface: every side run once each way, no face of next to
// no area, enclosing a positive volume.
bool CShellUnion::Check(const std::vector<float>& out) const
{
    using Key = std::array<float, 3>;
    std::map<std::pair<Key, Key>, int> runs;
    const double least = 1e-12 * m_extent * m_extent;
    double volume = 0;
    for (size_t t = 0; t + 9 <= out.size(); t += 9) {
        const Key k[3] = {{out[t], out[t + 1], out[t + 2]}, {out[t + 3], out[t + 4], out[t + 5]}, {out[t + 6], out[t + 7], out[t + 8]}};
        if (k[0] == k[1] || k[1] == k[2] || k[2] == k[0])
            return false;
        const V3 a{k[0][0], k[0][1], k[0][2]}, b{k[1][0], k[1][1], k[1][2]}, c{k[2][0], k[2][1], k[2][2]};
        const V3 n = Cross(Sub(b, a), Sub(c, a));
        if (!(Len(n) >= least))
            return false;
        const float fx = (k[1][1] - k[0][1]) * (k[2][2] - k[0][2]) - (k[1][2] - k[0][2]) * (k[2][1] - k[0][1]);
        const float fy = (k[1][2] - k[0][2]) * (k[2][0] - k[0][0]) - (k[1][0] - k[0][0]) * (k[2][2] - k[0][2]);
        const float fz = (k[1][0] - k[0][0]) * (k[2][1] - k[0][1]) - (k[1][1] - k[0][1]) * (k[2][0] - k[0][0]);
        if (!(std::sqrt(double(fx) * fx + double(fy) * fy + double(fz) * fz) >= least))
            return false;
        volume += Dot(a, Cross(b, c)) / 6;
        for (int e = 0; e < 3; ++e)
            if (++runs[{k[e], k[(e + 1) % 3]}] > 1)
                return false;
    }
    for (const auto& [side, count] : runs) {
        const auto back = runs.find({side.second, side.first});
        if (back == runs.end() || back->second != count)
            return false;
    }
    return volume > 0;
}

bool CShellUnion::Run(const std::vector<float>& tri, std::vector<float>* out)
{
    if (tri.size() < 9 || !Weld(tri) || !FindShells() || !SharePlane())
        return false;
    const size_t n = m_tri.size();
    m_cuts.resize(n);
    m_inner.resize(n);
    Pairs();
    if (m_failed || !m_overlap)
        return false;
    std::vector<char> touched(n, 0);
    for (size_t t = 0; t < n; ++t) {
        touched[t] = !m_cuts[t].empty() || !m_inner[t].empty();
        for (int k = 0; k < 3 && !touched[t]; ++k)
            touched[t] = m_sidePoints.count(SideOf(m_tri[t][size_t(k)], m_tri[t][size_t(k + 1) % 3])) != 0;
        if (!touched[t])
            m_pieces.push_back({int(t), {m_tri[t]}});
        else if (!Cut(int(t)))
            return false;
    }
    // Pieces of one shell joined across sides that lie on no cut are one patch, kept or left out
    // together.
    std::vector<int> root(m_pieces.size());
    std::iota(root.begin(), root.end(), 0);
    auto find = [&root](int x) { return UnionRootOf(&root, x); };
    std::map<std::pair<int, int>, std::vector<int>> sides;
    for (size_t i = 0; i < m_pieces.size(); ++i)
        for (const auto& tr : m_pieces[i].tris)
            for (int k = 0; k < 3; ++k)
                sides[SideOf(tr[size_t(k)], tr[size_t(k + 1) % 3])].push_back(int(i));
    for (const auto& [side, list] : sides) {
        if (m_blocked.count(side))
            continue;
        for (size_t k = 1; k < list.size(); ++k)
            if (m_shell[size_t(m_pieces[size_t(list[k])].tri)] == m_shell[size_t(m_pieces[size_t(list[0])].tri)])
                root[size_t(find(list[k]))] = find(list[0]);
    }
    std::map<int, bool> kept;
    std::vector<float> united;
    for (size_t i = 0; i < m_pieces.size(); ++i) {
        const int patch = find(int(i));
        auto it = kept.find(patch);
        if (it == kept.end()) {
            bool keep = false;
            if (!Classify(m_pieces[size_t(patch)], &keep))
                return false;
            it = kept.emplace(patch, keep).first;
        }
        if (!it->second)
            continue;
        for (const auto& tr : m_pieces[i].tris)
            for (int v : tr) {
                if (size_t(v) < m_vertexFloats.size())
                    united.insert(united.end(), m_vertexFloats[size_t(v)].begin(), m_vertexFloats[size_t(v)].end());
                else
                    for (int a = 0; a < 3; ++a)
                        united.push_back(float(m_pos[size_t(v)][size_t(a)]));
            }
    }
    if (!Check(united))
        return false;
    out->swap(united);
    return true;
}

}  // namespace

bool UniteShellsSharingPlanes(const std::vector<float>& tri, std::vector<float>* out)
{
    CShellUnion job;
    return job.Run(tri, out);
}

}  // namespace QOR
