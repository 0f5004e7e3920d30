#include "Fabricate/GridCut.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "Fabricate/CutRegion.h"
#include "Fabricate/MeshSeparate.h"
#include "Fabricate/PlaneSplit.h"
#include "Foundation/Report.h"
#include "Geom2D/Hull.h"
#include "Mesh/Geom3D.h"
#include "Mesh/Planar.h"

namespace QOR {

namespace {

template <class T>
CPt3D<T> BoxCentre(const CMesh<T>& m)
{
    return CPt3D<T>((m.box.x0 + m.box.x1) / 2, (m.box.y0 + m.box.y1) / 2, (m.box.z0 + m.box.z1) / 2);
}

// The side of a cut plane that a piece lies on by construction: sign +1 the side the normal
// points to, -1 the other.
template <class T>
struct SCutSide {
    CPt3D<T> normal, point;
    int sign;
};

template <class T>
using CCutSides = std::vector<SCutSide<T>>;

template <class T>
CCutSides<T> WithSide(CCutSides<T> sides, const CPt3D<T>& normal, const CPt3D<T>& point, int sign)
{
    sides.push_back({normal, point, sign});
    return sides;
}

// How far p lies beyond the plane of a side, away from the piece (negative inside).
template <class T>
double Beyond(const SCutSide<T>& side, const CPt3D<T>& p)
{
    const CPt3D<T>& n = side.normal;
    const double d = (double(p.x - side.point.x) * double(n.x) + double(p.y - side.point.y) * double(n.y)) +
                     double(p.z - side.point.z) * double(n.z);
    return -side.sign * d / n.Norm();
}

// A plug stands out of its cap into the space of the part across the cut. When a later plane of
// the same grid or fan cuts through the plug, its far piece lands in the neighbouring piece as a
// body of its own, wholly beyond a plane that bounds that piece. Such bodies are dropped (the
// plug keeps its base and is only shortened); every other body stays. tol: the model's
// rounding.
template <class T>
void DropStrayBodies(const CCutSides<T>& sides, double tol, CMesh<T>* piece)
{
    if (sides.empty() || piece->vertices.empty()) return;
    bool pokesOut = false;
    for (const SCutSide<T>& side : sides)
        for (size_t i = 0; i < piece->vertices.size() && !pokesOut; ++i)
            pokesOut = Beyond(side, piece->vertices[i].pos) > tol;
    if (!pokesOut) return;
    std::vector<std::vector<T>> bodies;
    std::vector<std::vector<SColor>> colours;
    if (Separate(*piece, &bodies, piece->hasColor ? &colours : nullptr) < 2) return;
    std::vector<T> kept;
    std::vector<SColor> keptColours;
    bool dropped = false;
    for (size_t b = 0; b < bodies.size(); ++b) {
        const std::vector<T>& body = bodies[b];
        bool stray = false;
        for (const SCutSide<T>& side : sides) {
            stray = true;
            for (size_t i = 0; i + 2 < body.size() && stray; i += 3)
                stray = Beyond(side, CPt3D<T>(body[i], body[i + 1], body[i + 2])) >= -tol;
            if (stray) break;
        }
        if (stray) {
            dropped = true;
            continue;
        }
        kept.insert(kept.end(), body.begin(), body.end());
        if (b < colours.size()) keptColours.insert(keptColours.end(), colours[b].begin(), colours[b].end());
    }
    if (!dropped || kept.empty()) return;
    CMesh<T> rebuilt;
    const bool coloured = piece->hasColor && keptColours.size() * 3 == kept.size();
    if (!rebuilt.SetMesh(kept.data(), int(kept.size()), coloured ? keptColours.data() : nullptr)) return;
    rebuilt.SetNormalOutward(piece->normalOutward);
    TakeConnector(*piece, &rebuilt);
    piece->Swap(rebuilt);
}

// Only plugs stand out of a cap.
template <class T>
bool HasPlugs(const CMesh<T>& m)
{
    return (m.connType == CONNECTOR_TERRACE_PLUG || m.connType == CONNECTOR_CLAW_PLUG ||
            m.connType == CONNECTOR_PYRAMID_PLUG) && m.connParam != 0 && m.connSize > 0;
}

// A component of a fan's or a rectangle's plane normal, cos or sin of its angle, narrowed to T:
// one below the rounding of the other (a unit in the last place of 1), as the cosine of 90
// degrees is, is none, so that the plane is the axis plane it stands for rather than one tilted
// by 1e-16, which meets the vertices on it at points a hair beside them.
template <class T>
T FanComponent(double v)
{
    return std::fabs(v) < std::ldexp(1.0, -std::numeric_limits<T>::digits) ? T(0) : T(v);
}

template <class T>
double Rounding(const CMesh<T>& m)
{
    return 1e-6 * std::max({double(m.box.x1) - m.box.x0, double(m.box.y1) - m.box.y0, double(m.box.z1) - m.box.z0});
}

// A fan's axis (through centre along x, y or z), and what of a mesh lies within reach of it.
// Settle puts the mesh where it meets the axis onto it: the vertices within reach go onto it
// exactly, a side that passes within reach gets a vertex on it where it comes nearest, and a face
// that it pierces farther from the face's sides a vertex at the piercing. Every plane of the fan
// then meets the mesh near its axis only at those vertices, at a distance of exactly 0, all
// planes at the same ones. Otherwise each plane crosses such a side (of the model, of a cap across
// the axis, of a plug's wall) at a point of its own beside the axis, and the faces between those
// points, a hair apart along it, have next to no area or lie pressed together; a plane would part
// them into needles along the axis and break the rims of its cap there. The faces the moves
// leave with no area are folded.
template <class T>
class CFanAxis {
public:
    CFanAxis(int axis, const CPt3D<T>& centre, double reach)
        : m_u(axis == 0 ? &CPt3D<T>::y : &CPt3D<T>::x), m_w(axis == 2 ? &CPt3D<T>::y : &CPt3D<T>::z),
          m_a(axis == 0 ? &CPt3D<T>::x : (axis == 1 ? &CPt3D<T>::y : &CPt3D<T>::z)), m_cu(centre.*m_u),
          m_cw(centre.*m_w), m_reach(reach)
    {
    }
    // Settles the mesh in place.
    void Settle(CMesh<T>* m) const
    {
        CMesh<T> settled;
        if (NeedsPoints(*m) && Rebuild(*m, &settled)) m->Swap(settled);
        else SnapVertices(m);
    }
    // Settles a copy of the mesh into out. False, out untouched, when nothing lies within reach.
    bool Settle(const CMesh<T>& mesh, CMesh<T>* out) const
    {
        if (NeedsPoints(mesh)) return Rebuild(mesh, out);
        if (std::none_of(mesh.vertices.begin(), mesh.vertices.end(),
                         [&](const typename CMesh<T>::SVertex& v) { return Beside(v.pos); }))
            return false;
        *out = mesh;
        SnapVertices(out);
        return true;
    }

private:
    static constexpr uint32_t kNone = UINT32_MAX;

    bool OnAxis(const CPt3D<T>& p) const { return p.*m_u == m_cu && p.*m_w == m_cw; }
    // The coordinates across the axis, from it.
    std::array<double, 2> Across(const CPt3D<T>& p) const { return {double(p.*m_u) - m_cu, double(p.*m_w) - m_cw}; }
    // True when p lies within reach of the axis but not on it.
    bool Beside(const CPt3D<T>& p) const
    {
        if (OnAxis(p)) return false;
        const std::array<double, 2> d = Across(p);
        return d[0] * d[0] + d[1] * d[1] <= m_reach * m_reach;
    }
    // The point on the axis at the given coordinate along it.
    CPt3D<T> AxisPoint(double along) const
    {
        CPt3D<T> p;
        p.*m_u = m_cu;
        p.*m_w = m_cw;
        p.*m_a = T(along);
        return p;
    }
    // p, or its point on the axis when it lies within reach.
    CPt3D<T> Settled(const CPt3D<T>& p) const { return Beside(p) ? AxisPoint(double(p.*m_a)) : p; }
    // Where the side from a to b (neither on the axis) comes nearest the axis, as the fraction t
    // of the way, when that lies between its ends and within reach but not on the axis. A side
    // that crosses the axis exactly (of a face that holds it) is left to the planes, which all
    // cross it at that point; parted here, the sectors of crossing shells whose side holds the
    // axis came out open.
    bool SidePoint(const CPt3D<T>& a, const CPt3D<T>& b, double* t) const
    {
        if (OnAxis(a) || OnAxis(b)) return false;
        const std::array<double, 2> pa = Across(a), pb = Across(b);
        for (size_t k = 0; k < 2; ++k)
            if ((pa[k] > m_reach && pb[k] > m_reach) || (pa[k] < -m_reach && pb[k] < -m_reach)) return false;
        const double du = pb[0] - pa[0], dw = pb[1] - pa[1], dd = du * du + dw * dw;
        if (!(dd > 0)) return false;
        *t = -(pa[0] * du + pa[1] * dw) / dd;
        if (!(*t > 0 && *t < 1)) return false;
        const double qu = pa[0] + *t * du, qw = pa[1] + *t * dw, d2 = qu * qu + qw * qw;
        return d2 > 0 && d2 <= m_reach * m_reach;
    }
    // True when the axis pierces the face of these corners (none on the axis): seen along the
    // axis, the face holds it. w receives the corners' weights at the piercing.
    bool Pierces(const CPt3D<T> (&p)[3], double (&w)[3]) const
    {
        if (OnAxis(p[0]) || OnAxis(p[1]) || OnAxis(p[2])) return false;
        const std::array<double, 2> q[3] = {Across(p[0]), Across(p[1]), Across(p[2])};
        auto cross = [&](size_t i, size_t j) { return q[i][0] * q[j][1] - q[i][1] * q[j][0]; };
        w[0] = cross(1, 2);
        w[1] = cross(2, 0);
        w[2] = cross(0, 1);
        return (w[0] > 0 && w[1] > 0 && w[2] > 0) || (w[0] < 0 && w[1] < 0 && w[2] < 0);
    }
    // True when a side or a face of the mesh, its vertices settled, is to get a vertex on the axis.
    bool NeedsPoints(const CMesh<T>& mesh) const
    {
        for (const typename CMesh<T>::SFace& face : mesh.faces) {
            const CPt3D<T> p[3] = {Settled(mesh.vertices[face.vtx[0]].pos), Settled(mesh.vertices[face.vtx[1]].pos),
                                   Settled(mesh.vertices[face.vtx[2]].pos)};
            double t = 0, w[3];
            for (size_t k = 0; k < 3; ++k)
                if (SidePoint(p[k], p[(k + 1) % 3], &t)) return true;
            if (Pierces(p, w)) return true;
        }
        return false;
    }
    // Puts the vertices within reach onto the axis and folds the faces left with no area.
    void SnapVertices(CMesh<T>* m) const
    {
        // Only the faces of moved vertices can lose their area.
        std::vector<uint32_t> touched;
        for (size_t v = 0; v < m->vertices.size(); ++v) {
            CPt3D<T>& pos = m->vertices[v].pos;
            if (!Beside(pos)) continue;
            pos = Settled(pos);
            for (uint32_t f : m->FacesOf(v)) touched.push_back(f);
        }
        if (touched.empty()) return;
        std::sort(touched.begin(), touched.end());
        touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
        m->CalcBoundingCube();
        FoldFlatFaces(m, false, &touched);
    }
    // The settled mesh, built anew with the vertices on the axis that its sides and faces get.
    bool Rebuild(const CMesh<T>& mesh, CMesh<T>* out) const;

    T CPt3D<T>::*m_u;   // the two coordinates across the axis
    T CPt3D<T>::*m_w;
    T CPt3D<T>::*m_a;   // the one along it
    T m_cu, m_cw;
    double m_reach;
};

template <class T>
bool CFanAxis<T>::Rebuild(const CMesh<T>& mesh, CMesh<T>* out) const
{
    const size_t vertexCount = mesh.vertices.size();
    std::vector<CPt3D<T>> pos(vertexCount);
    std::vector<SColor> colour(vertexCount);
    std::vector<char> moved(vertexCount, 0);
    for (size_t v = 0; v < vertexCount; ++v) {
        pos[v] = Settled(mesh.vertices[v].pos);
        colour[v] = mesh.vertices[v].color;
        moved[v] = !(pos[v] == mesh.vertices[v].pos);
    }
    // The vertex on the axis of every side that passes within reach, by the side's vertices
    // (the lower first, so that both faces along it get the same point).
    std::unordered_map<uint64_t, uint32_t> sidePoint;
    auto pointOn = [&](uint32_t a, uint32_t b) -> uint32_t {
        if (b < a) std::swap(a, b);
        double t = 0;
        if (!SidePoint(pos[a], pos[b], &t)) return kNone;
        const auto [at, fresh] = sidePoint.emplace(uint64_t(a) << 32 | b, uint32_t(pos.size()));
        if (fresh) {
            pos.push_back(AxisPoint(double(pos[a].*m_a) + t * (double(pos[b].*m_a) - double(pos[a].*m_a))));
            colour.push_back(colour[t < 0.5 ? a : b]);
        }
        return at->second;
    };
    // The faces left as they are first, in their order, then the changed ones, which alone the
    // fold looks at.
    std::vector<CPt3D<T>> kept, made;
    std::vector<SColor> keptColours, madeColours;
    auto put = [&](std::vector<CPt3D<T>>* to, std::vector<SColor>* toColours, uint32_t a, uint32_t b, uint32_t c) {
        for (uint32_t v : {a, b, c}) {
            to->push_back(pos[v]);
            toColours->push_back(colour[v]);
        }
    };
    auto make = [&](uint32_t a, uint32_t b, uint32_t c) { put(&made, &madeColours, a, b, c); };
    for (const typename CMesh<T>::SFace& face : mesh.faces) {
        const uint32_t* v = face.vtx;
        const uint32_t s[3] = {pointOn(v[0], v[1]), pointOn(v[1], v[2]), pointOn(v[2], v[0])};
        const int splits = (s[0] != kNone) + (s[1] != kNone) + (s[2] != kNone);
        if (splits == 0) {
            const CPt3D<T> p[3] = {pos[v[0]], pos[v[1]], pos[v[2]]};
            double w[3];
            if (Pierces(p, w)) {
                const uint32_t e = uint32_t(pos.size());
                pos.push_back(AxisPoint((w[0] * double(p[0].*m_a) + w[1] * double(p[1].*m_a) + w[2] * double(p[2].*m_a)) /
                                        (w[0] + w[1] + w[2])));
                const size_t nearest = w[0] / w[1] >= 1 ? (w[0] / w[2] >= 1 ? 0 : 2) : (w[1] / w[2] >= 1 ? 1 : 2);
                colour.push_back(colour[v[nearest]]);
                make(v[0], v[1], e);
                make(v[1], v[2], e);
                make(v[2], v[0], e);
            } else if (moved[v[0]] || moved[v[1]] || moved[v[2]]) {
                make(v[0], v[1], v[2]);
            } else {
                put(&kept, &keptColours, v[0], v[1], v[2]);
            }
        } else if (splits == 1) {
            const int k = s[0] != kNone ? 0 : (s[1] != kNone ? 1 : 2);
            const uint32_t a = v[k], b = v[(k + 1) % 3], c = v[(k + 2) % 3];
            make(a, s[k], c);
            make(s[k], b, c);
        } else if (splits == 2) {
            // Sides b-c and c-a are split: the corner at c is cut off.
            const int k = s[0] == kNone ? 0 : (s[1] == kNone ? 1 : 2);
            const uint32_t a = v[k], b = v[(k + 1) % 3], c = v[(k + 2) % 3];
            const uint32_t sb = s[(k + 1) % 3], sc = s[(k + 2) % 3];
            make(sb, c, sc);
            make(a, b, sb);
            make(a, sb, sc);
        } else {
            // A face within reach of the axis all round: its corners cut off, the middle a face of
            // no area along the axis, which the fold takes away.
            make(s[2], v[0], s[0]);
            make(s[0], v[1], s[1]);
            make(s[1], v[2], s[2]);
            make(s[0], s[1], s[2]);
        }
    }
    const uint32_t keptFaces = uint32_t(kept.size() / 3);
    kept.insert(kept.end(), made.begin(), made.end());
    keptColours.insert(keptColours.end(), madeColours.begin(), madeColours.end());
    CMesh<T> settled;
    if (!settled.SetMesh(kept.data(), int(kept.size()), mesh.hasColor ? keptColours.data() : nullptr)) return false;
    settled.SetNormalOutward(mesh.normalOutward);
    TakeConnector(mesh, &settled);
    std::vector<uint32_t> madeFaces;
    for (uint32_t f = keptFaces; f < uint32_t(settled.faces.size()); ++f) madeFaces.push_back(f);
    FoldFlatFaces(&settled, false, &madeFaces);
    out->Swap(settled);
    return true;
}

// Cuts work, which lies between planes lo - 1 and hi, by planes lo .. hi - 1 into slots lo .. hi:
// the middle plane first, then each side by its own planes, so that every level of the halving
// passes over the part once (n planes cost log n passes, not n). A plane that does not divide
// the part leaves it wholly to the side its centre lies on (the lower side when the centre is on
// the plane, unshifted point).
template <class T>
bool CutRange(CMesh<T>* work, const CCutSides<T>& workSides, const CPt3D<T>& normal,
              const std::vector<CPt3D<T>>& points, const std::vector<CPt3D<T>>& unshifted, size_t lo, size_t hi,
              bool closed, std::vector<T>* connectorOut, std::vector<CMesh<T>>* slots,
              std::vector<CCutSides<T>>* slotSides)
{
    if (work->vertices.empty()) return true;
    if (lo == hi) {
        (*slots)[lo].Swap(*work);
        (*slotSides)[lo] = workSides;
        return true;
    }
    const size_t m = lo + (hi - lo) / 2;
    CMesh<T> above, below;
    bool failed = false;
    if (Split(*work, normal, points[m], false, true, closed, true, nullptr, 0, &above, &below, connectorOut,
              &failed)) {
        work->Clear();
        return CutRange(&below, WithSide(workSides, normal, points[m], -1), normal, points, unshifted, lo, m, closed,
                        connectorOut, slots, slotSides) &&
               CutRange(&above, WithSide(workSides, normal, points[m], 1), normal, points, unshifted, m + 1, hi,
                        closed, connectorOut, slots, slotSides);
    }
    // A plane that divides the part but whose cut failed is no plane beside the part:
    // keeping the part whole would merge two cells without a word.
    if (failed) return false;
    if (DotProduct(normal, BoxCentre(*work) - unshifted[m]) <= 0)
        return CutRange(work, workSides, normal, points, unshifted, lo, m, closed, connectorOut, slots, slotSides);
    return CutRange(work, workSides, normal, points, unshifted, m + 1, hi, closed, connectorOut, slots, slotSides);
}

// Cuts m by parallel planes in increasing order: slot j receives the part below plane j, the last
// slot the part beyond the last plane. A plane that does not divide the part it meets leaves that
// part to the side its centre lies on (on the plane: below; unshifted point). slotSides receives
// the sides of every slot: those of m (mSides) and of the planes that cut it off. False when a
// cut failed (the split told why): the slots are then not to be used.
template <class T>
bool CutAlong(const CMesh<T>& m, const CCutSides<T>& mSides, const CPt3D<T>& normal,
              const std::vector<CPt3D<T>>& points, const std::vector<CPt3D<T>>& unshifted, bool closed,
              std::vector<T>* connectorOut, std::vector<CMesh<T>>* slots, std::vector<CCutSides<T>>* slotSides)
{
    slots->assign(points.size() + 1, CMesh<T>());
    slotSides->assign(points.size() + 1, mSides);
    if (m.vertices.empty()) return true;
    CMesh<T> work = m;
    return CutRange(&work, mSides, normal, points, unshifted, 0, points.size(), closed, connectorOut, slots,
                    slotSides);
}

// The length of the mesh across planes of the normal (the spread of normal . vertex, in double).
template <class T>
double Across(const CMesh<T>& m, const CPt3D<T>& normal)
{
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    for (const auto& v : m.vertices) {
        const double d = double(v.pos.x) * normal.x + double(v.pos.y) * normal.y + double(v.pos.z) * normal.z;
        lo = std::min(lo, d);
        hi = std::max(hi, d);
    }
    return hi - lo;
}

// True when a cut of a module piece made progress: every part lies within the piece's box (but
// for the play of its connectors), and none is the piece again (as long across the cut, with as
// many faces or more).
template <class T>
bool ModuleCutDivides(const CMesh<T>& piece, const CPt3D<T>& normal, const std::vector<CMesh<T>>& parts)
{
    const double length = Across(piece, normal);
    const double room = Rounding(piece) + std::fabs(double(piece.connLength)) + std::fabs(double(piece.connGap));
    const CCube<T>& b = piece.box;
    for (const CMesh<T>& part : parts) {
        if (part.vertices.empty()) continue;
        const CCube<T>& p = part.box;
        const bool inside = p.x0 >= b.x0 - room && p.y0 >= b.y0 - room && p.z0 >= b.z0 - room &&
                            p.x1 <= b.x1 + room && p.y1 <= b.y1 + room && p.z1 <= b.z1 + room;
        if (!inside || (part.faces.size() >= piece.faces.size() && !(Across(part, normal) < length))) return false;
    }
    return true;
}

}  // namespace

template <class T>
int GridCut(const CMesh<T>& mesh, int nx, int ny, int nz, bool stagger, bool closed,
            const std::vector<T>& offsets, std::vector<CMesh<T>>* pieces, std::vector<CPt3D<int>>* indices,
            std::type_identity_t<std::vector<T>*> connectorOut)
{
    pieces->clear();
    indices->clear();
    const int cx = std::max(1, nx), cy = std::max(1, ny), cz = std::max(1, nz);
    if (nx <= 1 && ny <= 1 && nz <= 1) return 0;
    if (mesh.vertices.empty()) return 0;
    const CCube<T>& box = mesh.box;
    const T dx = (box.x1 - box.x0) / T(cx), dy = (box.y1 - box.y0) / T(cy), dz = (box.z1 - box.z0) / T(cz);
    std::vector<T> shiftX(size_t(cx - 1), T(0)), shiftY(size_t(cy - 1), T(0)), shiftZ(size_t(cz - 1), T(0));
    if (!stagger && offsets.size() == size_t(cx + cy + cz - 3)) {
        size_t k = 0;
        for (T& s : shiftX) s = offsets[k++] * dx;
        for (T& s : shiftY) s = offsets[k++] * dy;
        for (T& s : shiftZ) s = offsets[k++] * dz;
    }
    const CPt3D<T> centre = BoxCentre(mesh);
    const size_t dowelsBefore = connectorOut ? connectorOut->size() : 0;
    auto failed = [&]() {
        pieces->clear();
        indices->clear();
        if (connectorOut) connectorOut->resize(dowelsBefore);
        return -1;
    };
    // Layers.
    std::vector<CMesh<T>> layers;
    std::vector<CCutSides<T>> layerSides(1);
    if (nz <= 1) {
        layers.resize(1);
        layers[0] = mesh;
    } else {
        std::vector<CPt3D<T>> pts, plain;
        for (int j = 1; j < cz; ++j) {
            const T z = box.z0 + T(j) * dz;
            plain.emplace_back(centre.x, centre.y, z);
            pts.emplace_back(centre.x, centre.y, z + shiftZ[size_t(j - 1)]);
        }
        if (!CutAlong(mesh, CCutSides<T>(), CPt3D<T>(0, 0, 1), pts, plain, closed, connectorOut, &layers, &layerSides))
            return failed();
    }
    // Columns of every layer, numbered per layer from 0.
    std::vector<std::vector<CMesh<T>>> columns(layers.size());
    std::vector<std::vector<CCutSides<T>>> columnSides(layers.size());
    for (size_t l = 0; l < layers.size(); ++l) {
        if (ny <= 1) {
            columns[l].resize(1);
            columns[l][0].Swap(layers[l]);
            columnSides[l].assign(1, layerSides[l]);
            continue;
        }
        const bool shifted = stagger && l % 2 == 1;
        std::vector<CPt3D<T>> pts, plain;
        const int planes = shifted ? cy : cy - 1;
        for (int j = 1; j <= planes; ++j) {
            const T y = shifted ? box.y0 + T(j) * dy - dy / 2 : box.y0 + T(j) * dy;
            plain.emplace_back(centre.x, y, centre.z);
            const T s = size_t(j - 1) < shiftY.size() ? shiftY[size_t(j - 1)] : T(0);
            pts.emplace_back(centre.x, y + s, centre.z);
        }
        if (!CutAlong(layers[l], layerSides[l], CPt3D<T>(0, 1, 0), pts, plain, closed, connectorOut, &columns[l],
                      &columnSides[l]))
            return failed();
    }
    std::vector<CCutSides<T>> pieceSides;
    for (size_t l = 0; l < columns.size(); ++l)
        for (size_t c = 0; c < columns[l].size(); ++c) {
            if (nx <= 1) {
                pieces->push_back(std::move(columns[l][c]));
                pieceSides.push_back(columnSides[l][c]);
                indices->emplace_back(0, int(c), int(l));
                continue;
            }
            const bool shifted = stagger && (c + l) % 2 == 1;
            const int planes = shifted ? cx : cx - 1;
            std::vector<CPt3D<T>> pts, plain;
            for (int i = 1; i <= planes; ++i) {
                const T x = shifted ? box.x0 + T(i) * dx - dx / 2 : box.x0 + T(i) * dx;
                plain.emplace_back(x, centre.y, centre.z);
                const T s = size_t(i - 1) < shiftX.size() ? shiftX[size_t(i - 1)] : T(0);
                pts.emplace_back(x + s, centre.y, centre.z);
            }
            std::vector<CMesh<T>> cells;
            std::vector<CCutSides<T>> cellSides;
            if (!CutAlong(columns[l][c], columnSides[l][c], CPt3D<T>(1, 0, 0), pts, plain, closed, connectorOut, &cells,
                          &cellSides))
                return failed();
            for (size_t k = 0; k < cells.size(); ++k) {
                pieces->push_back(std::move(cells[k]));
                pieceSides.push_back(std::move(cellSides[k]));
                indices->emplace_back(int(k), int(c), int(l));
            }
        }
    if (closed && HasPlugs(mesh))
        for (size_t i = 0; i < pieces->size(); ++i) DropStrayBodies(pieceSides[i], Rounding(mesh), &(*pieces)[i]);
    // Empty cells go; the last piece takes the slot with its own index.
    for (size_t i = 0; i < pieces->size();) {
        if (!(*pieces)[i].vertices.empty()) {
            ++i;
            continue;
        }
        if (i + 1 != pieces->size()) {
            (*pieces)[i].Swap(pieces->back());
            (*indices)[i] = indices->back();
        }
        pieces->pop_back();
        indices->pop_back();
    }
    return int(pieces->size());
}

// The planes of a fan and what its cuts share (RadialCut).
template <class T>
struct SFan {
    const CFanAxis<T>* axis = nullptr;
    std::vector<CPt3D<T>> normals;   // of planes 0 .. n - 1
    CPt3D<T> centre;
    bool closed = true;
    std::vector<T>* connectorOut = nullptr;
    std::vector<CMesh<T>>* slots = nullptr;
    std::vector<CCutSides<T>>* slotSides = nullptr;
};

// Cuts work, the part of a half of the fan between its planes lo and hi (plane n: plane 0 from the
// half's far side), by the planes between them into slots base + lo .. base + hi - 1 (slot
// base + k between planes k and k + 1): the middle plane first, then each side by its own planes.
// Every level of the halving passes over the half once, and a part meets log n planes rather than
// up to n: each plane it meets crosses the faces the earlier ones left beside their rims, and a
// part cut off one sector after the other would carry ever more of them. later: the side of a
// plane (+1, -1) the half's later sectors lie on. The part is settled onto the axis before its
// cut. A plane that does not divide the part leaves it wholly to the side its box's centre lies
// on (the later one when on the plane). False when a cut failed (the split told why).
template <class T>
bool CutFan(const SFan<T>& fan, CMesh<T>* work, const CCutSides<T>& sides, int lo, int hi, int later, size_t base)
{
    if (work->vertices.empty()) return true;
    if (hi - lo == 1) {
        (*fan.slots)[base + size_t(lo)].Swap(*work);
        (*fan.slotSides)[base + size_t(lo)] = sides;
        return true;
    }
    const int m = lo + (hi - lo) / 2;
    const CPt3D<T>& normal = fan.normals[size_t(m)];
    fan.axis->Settle(work);
    CMesh<T> pos, neg;
    bool failed = false;
    if (Split(*work, normal, fan.centre, false, true, fan.closed, true, nullptr, 0, &pos, &neg, fan.connectorOut,
              &failed)) {
        work->Clear();
        CMesh<T>* before = later > 0 ? &neg : &pos;
        CMesh<T>* after = later > 0 ? &pos : &neg;
        return CutFan(fan, before, WithSide(sides, normal, fan.centre, -later), lo, m, later, base) &&
               CutFan(fan, after, WithSide(sides, normal, fan.centre, later), m, hi, later, base);
    }
    if (failed) return false;
    if (later * DotProduct(normal, BoxCentre(*work) - fan.centre) < 0) return CutFan(fan, work, sides, lo, m, later, base);
    return CutFan(fan, work, sides, m, hi, later, base);
}

template <class T>
int RadialCut(const CMesh<T>& mesh, int axis, int n, double start, const CPt3D<T>& centre, bool closed,
              std::vector<CMesh<T>>* pieces, std::type_identity_t<std::vector<T>*> connectorOut)
{
    pieces->clear();
    if (n < 1 || mesh.vertices.empty()) return 0;
    pieces->resize(size_t(2 * n));
    const size_t dowelsBefore = connectorOut ? connectorOut->size() : 0;
    // The sides of the planes that bound each piece (for DropStrayBodies).
    std::vector<CCutSides<T>> pieceSides(size_t(2 * n));
    // The model and every part of it are settled onto the axis before each cut (CFanAxis), within
    // ten times the model's rounding: the faces that planes a hair apart leave between the
    // crossings beside the axis then keep an area well above what counts as none.
    const CFanAxis<T> fanAxis(axis, centre, 10 * Rounding(mesh));
    SFan<T> fan;
    fan.axis = &fanAxis;
    fan.centre = centre;
    fan.closed = closed;
    fan.connectorOut = connectorOut;
    fan.slots = pieces;
    fan.slotSides = &pieceSides;
    for (int k = 0; k < n; ++k) {
        const double theta = k * M_PI / n + start;
        const T c = FanComponent<T>(std::cos(theta)), s = FanComponent<T>(std::sin(theta));
        fan.normals.push_back(axis == 0 ? CPt3D<T>(0, c, s) : (axis == 1 ? CPt3D<T>(c, 0, s) : CPt3D<T>(c, s, 0)));
    }
    CMesh<T> settled;
    const CMesh<T>& model = fanAxis.Settle(mesh, &settled) ? settled : mesh;
    // The first plane parts the two halves; the sectors of the first follow its normal.
    CCutSides<T> sides1, sides2;
    CMesh<T> half1, half2;
    bool failed = false;
    if (Split(model, fan.normals[0], centre, false, true, closed, true, nullptr, 0, &half1, &half2, connectorOut,
              &failed)) {
        sides1 = WithSide(sides1, fan.normals[0], centre, 1);
        sides2 = WithSide(sides2, fan.normals[0], centre, -1);
    } else if (!failed) {
        if (DotProduct(fan.normals[0], BoxCentre(model) - centre) <= 0) half2 = model;
        else half1 = model;
    }
    // A cut that fails (the split told why) fails the whole fan: keeping the part whole would
    // merge two sectors without a word.
    failed = failed || !CutFan(fan, &half1, sides1, 0, n, 1, 0) || !CutFan(fan, &half2, sides2, 0, n, -1, size_t(n));
    if (failed) {
        pieces->clear();
        if (connectorOut) connectorOut->resize(dowelsBefore);
        return -1;
    }
    if (closed && HasPlugs(mesh))
        for (size_t i = 0; i < pieces->size(); ++i) DropStrayBodies(pieceSides[i], Rounding(mesh), &(*pieces)[i]);
    pieces->erase(std::remove_if(pieces->begin(), pieces->end(), [](const CMesh<T>& m) { return m.vertices.empty(); }),
                  pieces->end());
    if (pieces->size() == 1) pieces->clear();
    return int(pieces->size());
}

template <class T>
double SplitTest(const CMesh<T>& mesh, const CPt3D<T>& normal, const CPt3D<T>& point)
{
    std::vector<std::vector<CPt3D<T>>> contours;
    if (mesh.IntsecPlane(normal, point, &contours, nullptr, nullptr) <= 0) return 0;
    std::vector<CMesh<T>> pieces;
    if (Split(mesh, normal, point, false, true, true, false, nullptr, 0, &pieces, nullptr) < 2) return 0;
    std::vector<double> area(contours.size(), 0.0);
    // Every contour point with its contour, sorted: a piece finds the contours it touches from
    // its vertices (a cut through thousands of shells has thousands of contours and pieces).
    std::vector<std::span<const CPt3D<T>>> lists;
    for (size_t c = 0; c < contours.size(); ++c) {
        std::vector<CPt2D<T>> flat;
        RotateToXY(contours[c].data(), int(contours[c].size()), &flat, static_cast<T*>(nullptr),
                   static_cast<T*>(nullptr));
        CPt2D<double> centre;
        CSize2D<double> size;
        double angle = 0;
        if (MinBoundingBox(flat.data(), int(flat.size()), &centre, &size, &angle)) area[c] = size.width * size.height;
        lists.emplace_back(contours[c]);
    }
    const std::vector<std::pair<CPt3D<T>, uint32_t>> points = PointsByPosition(lists);
    double score = 0;
    bool any = false;
    std::vector<uint32_t> touched;
    for (const CMesh<T>& piece : pieces) {
        if (piece.vertices.empty()) continue;
        TouchedIds(points, piece, &touched);
        // Summed in contour order.
        double sum = 0;
        for (uint32_t c : touched) sum += area[c];
        if (sum == 0) continue;
        const double ratio = piece.Volume() / sum;
        if (!any || ratio < score) score = ratio;
        any = true;
    }
    return score;
}

template <class T>
int Module(const CMesh<T>& mesh, bool natural, bool cylinder, const CSize3D<T>& volume,
           std::vector<CMesh<T>>* pieces, std::type_identity_t<std::vector<T>*> connectorOut,
           std::vector<std::vector<int>>* paths,
           std::vector<int>* unfit, int maxDepth)
{
    pieces->clear();
    if (connectorOut) connectorOut->clear();
    if (paths) paths->clear();
    if (unfit) unfit->clear();
    if (!(volume.width > 0 && volume.depth > 0 && (cylinder || volume.height > 0))) return 0;
    if (mesh.vertices.empty()) return 0;
    struct SWork { CMesh<T> mesh; std::vector<int> path; };
    std::vector<SWork> work(1);
    work[0].mesh = mesh;
    std::vector<std::vector<int>> outPaths;
    std::vector<char> outFits;
    auto output = [&](SWork& w, bool fits) {
        pieces->push_back(std::move(w.mesh));
        outPaths.push_back(std::move(w.path));
        outFits.push_back(fits ? 1 : 0);
    };
    while (!work.empty()) {
        SWork m = std::move(work.back());
        work.pop_back();
        const CCube<T>& box = m.mesh.box;
        T rx, ry;
        if (cylinder) {
            CPt2D<double> c;
            double r = 0;
            if (!m.mesh.MinBoundingCircleXY(&c, &r)) r = 0;
            rx = ry = T(2 * r / volume.width);
        } else {
            rx = (box.x1 - box.x0) / volume.width;
            ry = (box.y1 - box.y0) / volume.height;
        }
        const T rz = (box.z1 - box.z0) / volume.depth;
        int axis = 0;
        T worst = rx;
        if (ry > worst) { axis = 1; worst = ry; }
        if (rz > worst) { axis = 2; worst = rz; }
        if (worst <= 1) {
            output(m, true);
            continue;
        }
        if (int(m.path.size()) >= maxDepth) {
            output(m, false);
            continue;
        }
        const CPt3D<T> centre = BoxCentre(m.mesh);
        CPt3D<T> normal, first, step, middle = centre;
        CPt2D<double> rc;
        CSize2D<double> rs;
        double angle = 0;
        if (cylinder && axis != 2 && m.mesh.MinBoundingBoxXY(&rc, &rs, &angle)) {
            const double ca = std::cos(angle), sa = std::sin(angle);
            normal = CPt3D<T>(FanComponent<T>(ca), FanComponent<T>(-sa), 0);
            first = CPt3D<T>(T(rc.x - 0.15 * rs.width * ca), T(rc.y + 0.15 * rs.width * sa), centre.z);
            step = CPt3D<T>(T(normal.x * 0.3 * rs.width / 6), T(normal.y * 0.3 * rs.width / 6), 0);
            middle = CPt3D<T>(T(rc.x), T(rc.y), centre.z);
        } else {
            const T extent = axis == 0 ? box.x1 - box.x0 : (axis == 1 ? box.y1 - box.y0 : box.z1 - box.z0);
            normal = CPt3D<T>(axis == 0 ? T(1) : T(0), axis == 1 ? T(1) : T(0), axis == 2 ? T(1) : T(0));
            first = centre - CPt3D<T>(normal.x * T(0.15) * extent, normal.y * T(0.15) * extent, normal.z * T(0.15) * extent);
            const T s = T(0.3) * extent / 6;
            step = CPt3D<T>(normal.x * s, normal.y * s, normal.z * s);
        }
        double bestScore = 0;
        CPt3D<T> cut = middle;
        for (int k = 0; k < 7; ++k) {
            const CPt3D<T> candidate(first.x + T(k) * step.x, first.y + T(k) * step.y, first.z + T(k) * step.z);
            const double score = SplitTest(m.mesh, normal, candidate);
            if (score > bestScore) {
                bestScore = score;
                cut = candidate;
            }
        }
        // A cut that leaves a part beyond the piece's box, or the piece itself again, has not
        // divided it: it is made again through every ring (a ring kept whole as residual may
        // have been the piece's length), and when that does not divide it either, the piece is
        // output as it is.
        std::vector<CMesh<T>> parts;
        const size_t dowelsBefore = connectorOut ? connectorOut->size() : 0;
        int count = 0;
        for (const bool allRings : {false, true}) {
            count = Split(m.mesh, normal, cut, natural, allRings, true, true, nullptr, 0, &parts, connectorOut);
            if (count < 2 || ModuleCutDivides(m.mesh, normal, parts)) break;
            count = 0;
            parts.clear();
            if (connectorOut) connectorOut->resize(dowelsBefore);
        }
        if (count < 2) {
            output(m, false);
            continue;
        }
        for (size_t p = 0; p < parts.size(); ++p) {
            SWork w;
            w.mesh.Swap(parts[p]);
            w.path = m.path;
            w.path.push_back(int(p));
            work.push_back(std::move(w));
        }
    }
    // Descending path order (every output has a path of its own; the uncut model alone has the
    // empty one), sorted once: a model of thousands of shells gives thousands of modules.
    {
        std::vector<size_t> order(pieces->size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return outPaths[b] < outPaths[a]; });
        std::vector<CMesh<T>> sortedPieces(order.size());
        std::vector<std::vector<int>> sortedPaths(order.size());
        std::vector<char> sortedFits(order.size());
        for (size_t i = 0; i < order.size(); ++i) {
            sortedPieces[i].Swap((*pieces)[order[i]]);
            sortedPaths[i].swap(outPaths[order[i]]);
            sortedFits[i] = outFits[order[i]];
        }
        pieces->swap(sortedPieces);
        outPaths.swap(sortedPaths);
        outFits.swap(sortedFits);
    }
    int tooLarge = 0;
    for (size_t i = 0; i < outFits.size(); ++i)
        if (!outFits[i]) {
            ++tooLarge;
            if (unfit) unfit->push_back(int(i));
        }
    if (tooLarge > 0)
        ReportError("CMesh::Module", std::to_string(tooLarge) + " piece(s) still do not fit the printer volume.");
    if (paths) paths->swap(outPaths);
    return int(pieces->size());
}

#define QOR_GRID_CUT(T)                                                                                 \
    template int GridCut<T>(const CMesh<T>&, int, int, int, bool, bool, const std::vector<T>&,            \
                            std::vector<CMesh<T>>*, std::vector<CPt3D<int>>*, std::vector<T>*);            \
    template int RadialCut<T>(const CMesh<T>&, int, int, double, const CPt3D<T>&, bool, std::vector<CMesh<T>>*, \
                              std::vector<T>*);                                                            \
    template double SplitTest<T>(const CMesh<T>&, const CPt3D<T>&, const CPt3D<T>&);                      \
    template int Module<T>(const CMesh<T>&, bool, bool, const CSize3D<T>&, std::vector<CMesh<T>>*,        \
                           std::vector<T>*, std::vector<std::vector<int>>*, std::vector<int>*, int);
QOR_GRID_CUT(float)
QOR_GRID_CUT(double)
#undef QOR_GRID_CUT

}  // namespace QOR
