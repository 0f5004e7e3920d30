#include "FabMethods/WOSpin.h"

#include "FabMethods/WOSpring.h"
#include "Figure/NebFile.h"
#include "Foundation/Records.h"
#include "Foundation/Report.h"
#include "Foundation/SmallFunctions.h"
#include "Geom2D/Crossing.h"
#include "Geom2D/Polygon.h"
#include "Geom2D/Rect.h"
#include "Geom2D/Triangulate.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <limits>
#include <map>

namespace QOR {

namespace {

constexpr double kSpinPi = 3.141592653589793;

// a / b for a box extent that may be 0 (a flat model maps its whole extent to 0).
double WOSpinRatio(float a, float b) { return b != 0 ? double(a) / double(b) : 0.0; }

}  // namespace

bool CWOSpinMap::Init(const SWOSettings& s, const SWOModel& model)
{
    m_s = s;
    m_box = model.mesh.BoundingCube();
    m_scale = model.modelScale;
    m_P = (s.WO_MT + s.WO_SEP) / (2 * kSpinPi);
    m_vase.Clear();
    if (s.WO_SPS == 2) {
        const int K = std::clamp(s.WO_KNOT, 0, 7);
        const float dz = m_box.z1 - m_box.z0;
        for (int k = 0; k < K; ++k)
            m_vase.AddKnot(CPt2D<float>(K > 1 ? float(k) * dz / float(K - 1) : 0.0f,
                                        float(s.WO_TKT[k] * s.WO_MID * 0.5)));
        if (!m_vase.CalcNCSpl())
            return false;
    }
    if (s.WO_SPS == 4 && !(m_P > 0))
        return false;
    return true;
}

double CWOSpinMap::SpiralTheta(double L, double P)
{
    return std::sqrt(2 * (std::sqrt(1 + L * L / (P * P)) - 1));
}

float CWOSpinMap::CutHeight(float z) const
{
    // The sphere's latitude height as Map forms it, so that a plate and the body's cut edge it
    // meets have the same floats.
    if (m_s.WO_SPS == 3) {
        const CCube<float>& b = m_box;
        const float dz = b.z1 - b.z0;
        const double Rs = double(dz) * m_scale * 0.5;
        const double phi = (double(float(WOSpinRatio(z - b.z0, dz))) - 0.5) * m_s.WO_SPH * kSpinPi / 360;
        return float(double(b.Center().z) * m_scale + Rs * std::sin(phi));
    }
    return float(double(z) * m_scale);
}

bool CWOSpinMap::Map(int i, float x, float y, float z, CPt3D<float>* out) const
{
    const CCube<float>& b = m_box;
    const float dx = b.x1 - b.x0, dy = b.y1 - b.y0, dz = b.z1 - b.z0;
    const int ori = m_s.WO_ORI;
    const bool sinCos = ori == 2 || ori == 3;
    const double s = m_scale;
    double R = 0, t = 0, H = double(z) * s;
    if (m_s.WO_SPS == 4) {
        const CPt3D<float> c = b.Center();
        float along;
        double off;
        float E;
        switch (ori) {
        case 0: E = dy, along = b.y1 - y, off = WOSpinRatio(c.x - x, dx); break;
        case 1: E = dy, along = y - b.y0, off = WOSpinRatio(x - c.x, dx); break;
        case 2: E = dx, along = b.x1 - x, off = WOSpinRatio(c.y - y, dy); break;
        default: E = dx, along = x - b.x0, off = WOSpinRatio(y - c.y, dy); break;
        }
        const float sum = along + float(float(i + 1) * E);
        const double L = double(sum) * s + m_s.WO_SEP * i;
        t = SpiralTheta(L, m_P);
        R = m_P * t + off * m_s.WO_MT;
    } else {
        double a, bn;
        switch (ori) {
        case 0: a = WOSpinRatio(b.y1 - y, dy), bn = WOSpinRatio(b.x1 - x, dx); break;
        case 1: a = WOSpinRatio(y - b.y0, dy), bn = WOSpinRatio(x - b.x0, dx); break;
        case 2: a = WOSpinRatio(b.x1 - x, dx), bn = WOSpinRatio(b.y1 - y, dy); break;
        default: a = WOSpinRatio(x - b.x0, dx), bn = WOSpinRatio(y - b.y0, dy); break;
        }
        const int n = std::max(1, m_s.WO_RPT);
        double A = m_s.WO_ARA * kSpinPi / 180;
        // Copies whose arc is a whole number of steps 2 pi / n would meet face to face (the end
        // of copy i on the start of copy i + k): four faces on every edge there. Such an arc is
        // narrowed by a ten-thousandth, so that the copies cross or keep a hair apart instead.
        const double steps = A * n / (2 * kSpinPi);
        if (n > 1 && steps > 0.5 && std::fabs(steps - std::round(steps)) < 1e-6)
            A *= 1 - 1e-4;
        t = a * A + (i * 2 * kSpinPi / n - A / 2);
        const double w = bn * m_s.WO_MT;
        switch (m_s.WO_SPS) {
        case 0: R = m_s.WO_MID / 2 + w; break;
        case 1: R = m_s.WO_CBD / 2 + double(float(WOSpinRatio(z - b.z0, dz))) * (m_s.WO_CTD / 2 - m_s.WO_CBD / 2) + w; break;
        case 2: {
            const int K = m_vase.Count();
            const float q = dz != 0 ? (b.z1 - z) * float(K - 1) / dz : 0.0f;
            const int seg = int(q);
            CPt2D<float> p;
            if (!m_vase.GetPointAt(seg, double(q - float(seg)), &p))
                return false;
            R = double(p.y) + w;
            break;
        }
        case 3: {
            const double Rs = double(dz) * s * 0.5;
            const double phi = (double(float(WOSpinRatio(z - b.z0, dz))) - 0.5) * m_s.WO_SPH * kSpinPi / 360;
            R = Rs * std::cos(phi) + w;
            H = double(b.Center().z) * s + Rs * std::sin(phi);
            break;
        }
        default: return false;
        }
    }
    const double cx = R * std::cos(t), sy = R * std::sin(t);
    *out = sinCos ? CPt3D<float>(float(sy), float(cx), float(H)) : CPt3D<float>(float(cx), float(sy), float(H));
    return std::isfinite(out->x) && std::isfinite(out->y) && std::isfinite(out->z);
}

namespace {

using WOSpinLoops = std::vector<std::vector<CPt3D<float>>>;

// The body and its cut contours as the wrap takes them.
struct SWOSpinBody {
    const std::vector<float>* body;
    const WOSpinLoops* ends[2];   // cap, base
};

bool WOSpinWrap(const SWOSettings& s, const CWOSpinMap& map, const SWOSpinBody& in, std::vector<float>* wrapped,
                std::vector<std::vector<CPt2D<float>>>* contours)
{
    const std::vector<float>& body = *in.body;
    const size_t N = body.size() - body.size() % 9;
    for (int i = 0; i < s.WO_RPT; ++i) {
        float* out = wrapped->data() + size_t(i) * N;
        for (size_t k = 0; k < N; k += 3) {
            CPt3D<float> p;
            if (!map.Map(i, body[k], body[k + 1], body[k + 2], &p))
                return false;
            out[k] = p.x, out[k + 1] = p.y, out[k + 2] = p.z;
        }
    }
    for (int e = 0; e < 2; ++e) {
        const size_t n = in.ends[e]->size();
        for (int i = 0; i < s.WO_RPT; ++i)
            for (size_t k = 0; k < n; ++k) {
                const std::vector<CPt3D<float>>& src = (*in.ends[e])[k];
                std::vector<CPt2D<float>>& dst = contours[e][size_t(i) * n + k];
                for (size_t j = 0; j < src.size() && j < dst.size(); ++j) {
                    CPt3D<float> p;
                    if (!map.Map(i, src[j].x, src[j].y, src[j].z, &p))
                        return false;
                    dst[j] = CPt2D<float>(p.x, p.y);
                }
            }
    }
    return true;
}

// The map moves corners only, so every side of the body stays a straight chord of the bend: a
// long side along the bending direction cuts across it, out of the plate that must hold the
// cross-section (a block of a few large faces bent into a spiral). The longest side (mesh
// units) whose bend is at most 5 degrees; 0 when nothing bends.
double WOSpinLongestSide(const SWOSettings& s, const SWOModel& model, const CWOSpinMap& map)
{
    constexpr double kBend = 5 * kSpinPi / 180;
    const CCube<float> b = model.mesh.BoundingCube();
    const double along = s.WO_ORI <= 1 ? double(b.y1) - double(b.y0) : double(b.x1) - double(b.x0);
    const double dz = double(b.z1) - double(b.z0);
    const double sc = model.modelScale;
    double side = std::numeric_limits<double>::infinity();
    if (s.WO_SPS == 4) {
        // The turn per unit of arc length is at most 1 / r, and r is least where the first
        // copy starts, one extent along the spiral.
        const double r = map.SpiralP() * CWOSpinMap::SpiralTheta(along * sc, map.SpiralP());
        if (r > 0 && sc > 0)
            side = kBend * r / sc;
    } else {
        const double A = s.WO_ARA * kSpinPi / 180;
        if (A > 0)
            side = kBend * along / A;
        if (s.WO_SPS == 3 && s.WO_SPH > 0)
            side = std::min(side, kBend * dz * 360 / (s.WO_SPH * kSpinPi));
    }
    // Never finer than a thousandth of the model, which bounds the number of pieces.
    const double extent = std::max({along, dz, double(b.x1) - double(b.x0), double(b.y1) - double(b.y0)});
    return std::isfinite(side) && side > 0 ? std::max(side, 1e-3 * extent) : 0;
}

// The loops of the body's open sides at a cut (both ends within tol of height z), chained in
// the body's own direction, each repeating its first point at the end as the cut's contours
// do. The cut's contours are the section of the whole model: where a face of the model lies in
// the cut plane (a slot's floor) they take in the face, which went to the other side, and the
// plate would cover what the body leaves open. False (out untouched) when the sides do not
// chain into loops.
bool WOSpinOpenLoops(const std::vector<float>& body, float z, double tol, WOSpinLoops* out)
{
    using SKey = std::array<float, 3>;
    std::map<std::pair<SKey, SKey>, int> steps;   // step -> times run forwards less backwards
    const size_t N = body.size() - body.size() % 9;
    for (size_t t = 0; t < N; t += 9)
        for (int k = 0; k < 3; ++k) {
            const float* a = &body[t + 3 * size_t(k)];
            const float* b = &body[t + 3 * size_t((k + 1) % 3)];
            if (!(std::fabs(double(a[2]) - z) <= tol && std::fabs(double(b[2]) - z) <= tol))
                continue;
            const SKey ka{a[0], a[1], a[2]}, kb{b[0], b[1], b[2]};
            if (ka < kb)
                ++steps[{ka, kb}];
            else
                --steps[{kb, ka}];
        }
    std::map<SKey, SKey> next;
    for (const auto& [step, count] : steps) {
        if (count == 0)
            continue;
        const bool forwards = count > 0;
        if (std::abs(count) > 1 || !next.emplace(forwards ? step.first : step.second, forwards ? step.second : step.first).second)
            return false;
    }
    WOSpinLoops loops;
    while (!next.empty()) {
        std::vector<CPt3D<float>> loop;
        const SKey first = next.begin()->first;
        SKey at = first;
        do {
            const auto it = next.find(at);
            if (it == next.end())
                return false;
            loop.emplace_back(at[0], at[1], at[2]);
            at = it->second;
            next.erase(it);
        } while (at != first);
        loop.push_back(loop.front());
        loops.push_back(std::move(loop));
    }
    out->swap(loops);
    return true;
}

// The sides are measured along the bending directions only: the coordinates that the map takes
// straight (the radial one, and the height but on the sphere) are scaled down by 2^-24 for the
// halving and back after it, both exact in floats, so a side across the bend is not cut into
// collinear points. The exponents of the three scale factors.
struct SWOSpinBend {
    int e[3];
    CPt3D<float> To(const CPt3D<float>& p) const
    {
        return CPt3D<float>(std::ldexp(p.x, e[0]), std::ldexp(p.y, e[1]), std::ldexp(p.z, e[2]));
    }
    CPt3D<float> From(const CPt3D<float>& p) const
    {
        return CPt3D<float>(std::ldexp(p.x, -e[0]), std::ldexp(p.y, -e[1]), std::ldexp(p.z, -e[2]));
    }
};

SWOSpinBend WOSpinBendOf(const SWOSettings& s)
{
    const int flat = -24;
    const bool alongY = s.WO_ORI <= 1;
    return {{alongY ? flat : 0, alongY ? 0 : flat, s.WO_SPS == 3 ? 0 : flat}};
}

double WOSpinSide(const CPt3D<float>& a, const CPt3D<float>& b)
{
    const double dx = double(float(a.x - b.x)), dy = double(float(a.y - b.y)), dz = double(float(a.z - b.z));
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// A contour's step from a to b halved as the body's side on it is halved (DensifyTri: at the
// midpoint, rounded the same way, until no piece is longer than longest): the points after a,
// up to and without b. Points in the scaled frame.
void WOSpinHalveStep(const CPt3D<float>& a, const CPt3D<float>& b, double longest, int depth,
                     std::vector<CPt3D<float>>* out)
{
    if (depth > 40 || !(WOSpinSide(a, b) > longest))
        return;
    const CPt3D<float> m(float(a.x + b.x) * 0.5f, float(a.y + b.y) * 0.5f, float(a.z + b.z) * 0.5f);
    WOSpinHalveStep(a, m, longest, depth + 1, out);
    out->push_back(m);
    WOSpinHalveStep(m, b, longest, depth + 1, out);
}

// The body with every side longer than longest along the bend halved, and the contours with
// the same points. False when a side cannot be halved in floats.
bool WOSpinDensify(const SWOSettings& s, const std::vector<float>& body, const WOSpinLoops* const ends[2],
                   double longest, std::vector<float>* denseBody, WOSpinLoops denseEnds[2])
{
    const SWOSpinBend bend = WOSpinBendOf(s);
    const size_t N = body.size() - body.size() % 9;
    denseBody->reserve(N);
    std::vector<CPt3D<float>> pieces;
    for (size_t t = 0; t < N; t += 9) {
        const CPt3D<float> tri[3] = {bend.To(CPt3D<float>(body[t], body[t + 1], body[t + 2])),
                                     bend.To(CPt3D<float>(body[t + 3], body[t + 4], body[t + 5])),
                                     bend.To(CPt3D<float>(body[t + 6], body[t + 7], body[t + 8]))};
        if (!(WOSpinSide(tri[0], tri[1]) > longest) && !(WOSpinSide(tri[1], tri[2]) > longest) &&
            !(WOSpinSide(tri[2], tri[0]) > longest)) {
            denseBody->insert(denseBody->end(), body.begin() + std::ptrdiff_t(t), body.begin() + std::ptrdiff_t(t + 9));
            continue;
        }
        if (DensifyTri(tri, nullptr, &pieces, nullptr, longest) == 0)
            return false;
        for (const CPt3D<float>& q : pieces) {
            const CPt3D<float> p = bend.From(q);
            denseBody->insert(denseBody->end(), {p.x, p.y, p.z});
        }
    }
    for (int e = 0; e < 2; ++e)
        for (const std::vector<CPt3D<float>>& loop : *ends[e]) {
            std::vector<CPt3D<float>> dense;
            for (size_t j = 0; j < loop.size(); ++j) {
                const size_t from = dense.size();
                dense.push_back(bend.To(loop[j]));
                WOSpinHalveStep(dense[from], bend.To(loop[(j + 1) % loop.size()]), longest, 0, &dense);
                for (size_t k = from; k < dense.size(); ++k)
                    dense[k] = bend.From(dense[k]);
            }
            denseEnds[e].push_back(std::move(dense));
        }
    return true;
}

}  // namespace

bool WrapSpin(const SWOSettings& s, const SWOModel& model, std::vector<float>* wrapped,
              std::vector<std::vector<CPt2D<float>>>* contours)
{
    if (s.WO_RPT < 1)
        return true;
    CWOSpinMap map;
    if (!map.Init(s, model))
        return false;
    return WOSpinWrap(s, map, {&model.spinBody, {&model.spinTop, &model.spinBottom}}, wrapped, contours);
}

namespace {

struct SWOSpinFigure {
    std::vector<float>* x;
    std::vector<float>* starts;
    std::vector<float>* codes;

    void Begin(float code)
    {
        starts->push_back(IndexToFloat(int(x->size())));
        codes->push_back(code);
    }
    void Put(double px, float h, double py) { x->insert(x->end(), {float(px), h, float(py)}); }
    void Put(const CPt2D<float>& p, float h) { x->insert(x->end(), {p.x, h, p.y}); }
};

// The regions of the loops ear-clipped at h, laid turning as the plate's ring does (reversed for
// the base). Returns the number of regions that could not be covered whole.
int WOSpinRegions(std::vector<std::vector<CPt2D<float>>> loops, float h, bool base, SWOSpinFigure* f)
{
    int left = 0;
    // Twice the least area of a face: 1e-12 of the square of the plate's extent.
    double extent = 0;
    for (const std::vector<CPt2D<float>>& loop : loops)
        if (!loop.empty()) {
            const CRect<float> box = BoundingRect(loop.data(), int(loop.size()));
            extent = std::max({extent, double(box.right) - double(box.left), double(box.bottom) - double(box.top)});
        }
    const double least = 1e-12 * extent * extent;
    std::vector<CRing2D<float>> regions;
    GenerateRing(&loops, std::vector<bool>(loops.size(), true), &regions, nullptr);
    for (const CRing2D<float>& region : regions) {
        std::vector<CPt2D<float>> joined;
        std::vector<CPt2D<int>> index;
        region.CombineRim(&joined, &index);
        std::vector<int> tris;
        if (joined.size() < 3 || TriangulatePolygon(joined.data(), int(joined.size()), &tris) <= 0 || tris.empty()) {
            ++left;
            continue;
        }
        // A region the clipping covered only in part leaves the solid open: counted, kept.
        double covered = 0, want = std::fabs(Area2(region.ORim().data(), int(region.ORim().size())));
        for (int k = 0; k < region.CountIRim(); ++k)
            want -= std::fabs(Area2(region.IRim(k).data(), int(region.IRim(k).size())));
        for (size_t k = 0; k + 2 < tris.size(); k += 3)
            covered += std::fabs(Area2(joined[size_t(tris[k])], joined[size_t(tris[k + 1])], joined[size_t(tris[k + 2])]));
        if (std::fabs(covered - want) > 1e-4 * std::max(1.0, want))
            ++left;
        // The triangles turn as the region's outer rim does, and an island (the hole of a
        // cross-section inside the plate's ring) comes from a rim that may run either way:
        // every region is laid turning as the plate's ring does (Area2 < 0: counter-clockwise
        // with y up), then reversed for the base.
        if ((Area2(region.ORim().data(), int(region.ORim().size())) > 0) != base)
            std::reverse(tris.begin(), tris.end());
        // A triangle of next to no area as a reader of the file computes it (the float cross
        // product of its sides from its first corner) covers a slit of no width, where a
        // cross-section touches itself: left out, and the region counted as open.
        bool slit = false;
        f->Begin(5);
        for (size_t k = 0; k + 2 < tris.size(); k += 3) {
            const CPt2D<float>& a = joined[size_t(tris[k])];
            const CPt2D<float>& b = joined[size_t(tris[k + 1])];
            const CPt2D<float>& c = joined[size_t(tris[k + 2])];
            const float cross = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
            if (!(std::fabs(double(cross)) >= least)) {
                slit = true;
                continue;
            }
            f->Put(a, h), f->Put(b, h), f->Put(c, h);
        }
        left += slit ? 1 : 0;
    }
    return left;
}

// True when the first n loops, the body's cross-sections as its faces run them, are not the
// holes of the plate's face: one crosses another or the plate's own rims (the rest),
// or one lies inside another without turning against it (the cross-section of a shell inside
// another's, as shells that overlap give). The rims of one cross-section nest turning in turn: a
// hole against its outline, an island in the hole as the outline. The plate's regions would
// cover such a cross-section with plate, against the body's faces that end there.
bool WOSpinSectionsOverlap(const std::vector<std::vector<CPt2D<float>>>& loops, size_t n)
{
    const size_t all = loops.size();
    std::vector<CRect<float>> box(all);
    for (size_t k = 0; k < all; ++k)
        box[k] = BoundingRect(loops[k].data(), int(loops[k].size()));
    // depth: how many cross-sections hold each one.
    std::vector<int> depth(n, 0);
    for (size_t a = 0; a < n; ++a)
        for (size_t b = 0; b < all; ++b) {
            if (a == b || loops[a].size() < 3 || loops[b].size() < 3 || box[a].right < box[b].left ||
                box[b].right < box[a].left || box[a].bottom < box[b].top || box[b].bottom < box[a].top)
                continue;
            const int in = PolyInPolygon(loops[a].data(), int(loops[a].size()), true, loops[b].data(), int(loops[b].size()));
            if (in == 2)
                return true;
            if (in == 1 && b < n)
                ++depth[a];
        }
    // The loops no cross-section holds are outlines: every loop turns as its depth says.
    double outline = 0;
    for (size_t k = 0; k < n; ++k) {
        const double turn = Area2(loops[k].data(), int(loops[k].size()));
        if (turn == 0)
            continue;
        const double outer = depth[k] % 2 == 0 ? turn : -turn;
        if (outline == 0)
            outline = outer;
        else if ((outline > 0) != (outer > 0))
            return true;
    }
    return false;
}

// The inner face at h: the annulus (or spiral band) of the plate's own loops, the last
// plateLoops of loops, less the body's cross-sections (the others). Where the cross-sections
// touch or cross each other (shells that overlap) that face has no triangulation; when the
// cross-sections run as the body's faces run them (bodyWise), the plate's face is then laid whole
// and each cross-section is closed by a face of its own, so the body and the plate are closed
// solids that meet face to face. left counts regions that stay open.
void WOSpinInnerFace(std::vector<std::vector<CPt2D<float>>> loops, size_t plateLoops, float h, bool base,
                     bool bodyWise, SWOSpinFigure* f, int* left, bool* apart)
{
    const size_t xs = f->x->size(), ss = f->starts->size(), cs = f->codes->size();
    const bool overlap = bodyWise && plateLoops <= loops.size() && WOSpinSectionsOverlap(loops, loops.size() - plateLoops);
    const int open = overlap ? 0 : WOSpinRegions(loops, h, base, f);
    if (!overlap && (open == 0 || !bodyWise || plateLoops > loops.size())) {
        *left += open;
        return;
    }
    f->x->resize(xs);
    f->starts->resize(ss);
    f->codes->resize(cs);
    *apart = true;
    const size_t body = loops.size() - plateLoops;
    int stillOpen = WOSpinRegions(std::vector<std::vector<CPt2D<float>>>(loops.begin() + std::ptrdiff_t(body), loops.end()),
                                  h, base, f);
    for (size_t k = 0; k < body; ++k) {
        // The loop runs as the body's triangles run it before the document turns them over
        // (ReadTri): laid as they are, its face's triangles run it as the document's body does
        // not.
        std::vector<CPt2D<float>> rim(loops[k]);
        while (rim.size() > 1 && rim.front() == rim.back())
            rim.pop_back();
        std::vector<int> tris;
        if (rim.size() < 3 || TriangulatePolygon(rim.data(), int(rim.size()), &tris) <= 0 ||
            tris.size() != 3 * (rim.size() - 2)) {
            ++stillOpen;
            continue;
        }
        f->Begin(5);
        for (int v : tris)
            f->Put(rim[size_t(v)], h);
    }
    *left += stillOpen;
}

}  // namespace

void SpinPlate(const SWOSettings& s, const SWOModel& model, const CWOSpinMap& map, int end,
               std::vector<std::vector<CPt2D<float>>>* contours, std::vector<float>* x, std::vector<float>* starts,
               std::vector<float>* codes, int* regionsLeft, bool bodyWise, bool* apart)
{
    const size_t bodyLoops = contours->size();
    bool closedApart = false;
    const std::vector<std::vector<CPt3D<float>>>& cuts = end == 0 ? model.spinTop : model.spinBottom;
    if (cuts.empty() || cuts[0].empty())
        return;
    const float h = map.CutHeight(cuts[0][0].z);
    const float top = end == 0 ? float(h + s.WO_SCT) : h;
    const float bottom = end == 0 ? float(top - s.WO_SCT) : float(h - s.WO_SBT);
    SWOSpinFigure f{x, starts, codes};
    if (s.WO_SPS == 4) {
        const CCube<float> b = model.mesh.BoundingCube();
        const double sc = model.modelScale;
        const double P = map.SpiralP();
        const double hw = 0.52 * s.WO_MT;
        const double E = s.WO_ORI <= 1 ? b.y1 - b.y0 : b.x1 - b.x0;
        const double ext = 0.02 * sc * E;
        const int n = std::max(1, s.WO_RPT);
        std::vector<CPt2D<float>> outline(size_t(72) * size_t(n));
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < 36; ++j) {
                const double u = j / 35.0 + i;
                double L = (u + 1) * sc * E;
                if (n != 1)
                    L += s.WO_SEP * (i < n - 1 ? u : double(i));
                if (i == 0 && j == 0)
                    L -= ext;
                if (i == n - 1 && j == 35)
                    L += ext;
                const double theta = CWOSpinMap::SpiralTheta(L, P), r = P * theta;
                const double c = std::cos(theta), sn = std::sin(theta);
                const bool swap = s.WO_ORI == 2 || s.WO_ORI == 3;
                auto at = [&](double rr) {
                    return swap ? CPt2D<float>(float(sn * rr), float(c * rr)) : CPt2D<float>(float(c * rr), float(sn * rr));
                };
                const size_t k = size_t(i) * 36 + size_t(j);
                outline[k] = at(r - hw);
                outline[outline.size() - 1 - k] = at(r + hw);
            }
        if (s.WO_ORI <= 1)
            std::reverse(outline.begin(), outline.end());
        // Where one copy's stretch ends the next begins at the same point: kept once, so that
        // no wall quad or outline edge has zero length.
        outline.erase(std::unique(outline.begin(), outline.end()), outline.end());
        while (outline.size() > 1 && outline.back() == outline.front())
            outline.pop_back();
        f.Begin(8);
        for (size_t k = 0; k < outline.size(); ++k) {
            const CPt2D<float>& p = outline[k];
            const CPt2D<float>& q = outline[(k + 1) % outline.size()];
            f.Put(p, bottom), f.Put(p, top), f.Put(q, top), f.Put(q, bottom);
        }
        f.Begin(10);
        if (end == 0)
            for (auto it = outline.rbegin(); it != outline.rend(); ++it)
                f.Put(*it, top);
        else
            for (const CPt2D<float>& p : outline)
                f.Put(p, bottom);
        contours->push_back(outline);
    } else {
        float lo = std::numeric_limits<float>::max(), hi = 0;
        for (const std::vector<CPt2D<float>>& c : *contours)
            for (const CPt2D<float>& p : c) {
                const float r2 = p.x * p.x + p.y * p.y;
                lo = std::min(lo, r2), hi = std::max(hi, r2);
            }
        if (lo > hi)
            return;
        const double rmin = std::sqrt(double(lo)), rmax = std::sqrt(double(hi));
        const double step = 0.08726646259971647;
        // The circles are drawn as 72 sides, and so are the cross-sections as bent: a side of
        // the outer circle runs cos(2.5 degrees) of the radius out at its middle, a cross-section's
        // side across the bend comes nearer the axis than its ends. Where the plate's rims would
        // cut into the cross-sections so (a section of little radial extent far from the axis)
        // they go out of the way: the outer circle's corners so far that its sides' middles lie
        // at its radius, the inner circle inside the sections' sides.
        double ri = rmin - 0.02 * (rmax - rmin), ro = rmax + 0.02 * (rmax - rmin);
        if (ro * std::cos(step / 2) < rmax)
            ro /= std::cos(step / 2);
        double sideMin = rmin;
        for (const std::vector<CPt2D<float>>& c : *contours)
            for (size_t k = 0; k < c.size(); ++k) {
                const CPt2D<float>& b = c[(k + 1) % c.size()];
                const double ax = c[k].x, ay = c[k].y, dx = double(b.x) - ax, dy = double(b.y) - ay;
                const double len2 = dx * dx + dy * dy;
                const double t = len2 > 0 ? std::clamp(-(ax * dx + ay * dy) / len2, 0.0, 1.0) : 0.0;
                sideMin = std::min(sideMin, std::hypot(ax + t * dx, ay + t * dy));
            }
        if (sideMin <= ri)
            ri = std::max(sideMin - 0.02 * (rmax - rmin), 0.5 * sideMin);
        std::vector<CPt2D<float>> inner, outer;
        f.Begin(9);
        for (int k = 0; k <= 72; ++k) {
            const double t = (k % 72) * step;
            f.Put(ri * std::cos(t), top, ri * std::sin(t));
            f.Put(ri * std::cos(t), bottom, ri * std::sin(t));
            if (k < 72)
                inner.emplace_back(float(ri * std::cos(t)), float(ri * std::sin(t)));
        }
        f.Begin(9);
        for (int k = 0; k <= 72; ++k) {
            const double t = (k % 72) * step;
            f.Put(ro * std::cos(t), bottom, ro * std::sin(t));
            f.Put(ro * std::cos(t), top, ro * std::sin(t));
            if (k < 72)
                outer.emplace_back(float(ro * std::cos(t)), float(ro * std::sin(t)));
        }
        f.Begin(9);
        for (int k = 0; k <= 72; ++k) {
            const double t = (k % 72) * step;
            if (end == 1) {
                f.Put(ri * std::cos(t), bottom, ri * std::sin(t));
                f.Put(ro * std::cos(t), bottom, ro * std::sin(t));
            } else {
                f.Put(ro * std::cos(t), top, ro * std::sin(t));
                f.Put(ri * std::cos(t), top, ri * std::sin(t));
            }
        }
        contours->push_back(inner);
        contours->push_back(outer);
    }
    WOSpinInnerFace(*contours, contours->size() - bodyLoops, h, end == 1, bodyWise, &f, regionsLeft, &closedApart);
    if (apart)
        *apart = closedApart;
}

bool DrawSpin(const SWOSettings& s, SWOModel* model, CNebFile* doc, const SWOReport& report)
{
    CNebFile scratch;
    scratch.CopySetting(*doc);
    doc->Clear(true);
    model->openSolid.clear();
    model->spinApart = false;
    const int copies = std::max(0, s.WO_RPT);
    CWOSpinMap map;
    const bool mapped = map.Init(s, *model) && s.WO_SPS >= 0 && s.WO_SPS <= 4;
    const double longest = mapped ? WOSpinLongestSide(s, *model, map) : 0;
    std::vector<float> denseBody;
    WOSpinLoops denseEnds[2];
    SWOSpinBody in{&model->spinBody, {&model->spinTop, &model->spinBottom}};
    std::vector<float> wrapped;
    std::vector<std::vector<CPt2D<float>>> contours[2];
    WOSpinLoops openEnds[2];
    // The ends' loops run as the body's faces run them (its open sides, chained).
    bool bodyWise[2] = {false, false};
    try {
        // Within the tolerance that the cut heights snap to (CalcSpin).
        const CCube<float> box = model->mesh.BoundingCube();
        const double tol = 1e-4 * (double(box.z1) - double(box.z0));
        for (int e = 0; e < 2; ++e)
            if (!in.ends[e]->empty() && !(*in.ends[e])[0].empty() &&
                WOSpinOpenLoops(model->spinBody, (*in.ends[e])[0][0].z, tol, &openEnds[e]) && !openEnds[e].empty())
                in.ends[e] = &openEnds[e];
        for (int e = 0; e < 2; ++e)
            bodyWise[e] = in.ends[e] == &openEnds[e];
        if (longest > 0 && WOSpinDensify(s, model->spinBody, in.ends, longest, &denseBody, denseEnds))
            in = {&denseBody, {&denseEnds[0], &denseEnds[1]}};
        const size_t N = in.body->size() - in.body->size() % 9;
        const uint64_t total = uint64_t(copies) * uint64_t(N);
        // The document counts a figure's floats in an int.
        if (total > uint64_t(std::numeric_limits<int>::max()) / 2)
            throw std::bad_alloc();
        wrapped.assign(size_t(total), 0.0f);
        for (int e = 0; e < 2; ++e) {
            const size_t n = in.ends[e]->size();
            contours[e].resize(size_t(copies) * n);
            for (int i = 0; i < copies; ++i)
                for (size_t k = 0; k < n; ++k)
                    contours[e][size_t(i) * n + k].resize((*in.ends[e])[k].size());
        }
    } catch (const std::bad_alloc&) {
        report.Box(QOR_UI_TEXT("Insufficient memory."));
        return false;
    }
    if (!mapped || (copies > 0 && !WOSpinWrap(s, map, in, &wrapped, contours))) {
        model->openSolid = QOR_UI_TEXT("Failed to generate spin.");
        report.Canvas(model->openSolid);
        return false;
    }
    // The body and the plates keep every bit of their floats, and the plates' rims at the cuts
    // are the body's cut points mapped alike: the document's rounding would merge the close
    // points of fine detail (a fillet, a thin wall, the tip of a thin cross-section) into faces
    // of no area, edges of more than two faces and rims that turn back on themselves.
    if (!wrapped.empty() && doc->ReadTri(wrapped.data(), int(wrapped.size()), nullptr)) {
        doc->EnableEdge(false);
        doc->EnableSurf(true);
        doc->SetSurfColorTable(-1);
        const float white[3] = {1, 1, 1};
        doc->SetSurfColor(white);
        doc->SetNebName("Body");
    }
    int left = 0;
    for (int e = 0; e < 2; ++e) {
        if (contours[e].empty())
            continue;
        std::vector<float> x, starts, codes;
        bool apart = false;
        SpinPlate(s, *model, map, e, &contours[e], &x, &starts, &codes, &left, bodyWise[e], &apart);
        model->spinApart = model->spinApart || apart;
        if (x.empty())
            continue;
        if (!doc->AppendFloatFigure(NebBasicShape, x, starts, codes, {}, e == 0 ? "Cap" : "Base", true))
            return false;
        doc->EnableEdge(false);
        doc->EnableSurf(true);
        doc->SetSurfColorTable(-1);
        const float grey[3] = {0.8f, 0.8f, 0.85f};
        doc->SetSurfColor(grey);
    }
    if (left > 0) {
        model->openSolid = FillIn(report.Tr(QOR_UI_TEXT("The spin plates are not closed: %s region(s) left out.")), {std::to_string(left)});
        report.Canvas(model->openSolid);
    } else {
        report.Canvas("");
    }
    doc->CopySetting(scratch);
    return true;
}

bool SaveSpin(const SWOModel& model, CNebFile* doc, const std::wstring& folder, SWOExportResult* result)
{
    const std::wstring path = WideFromPath(PathFromWide(folder) / "Spin.stl");
    if (!model.openSolid.empty())
        result->notes.push_back(model.openSolid);
    if (model.spinFlatShells > 0)
        result->notes.push_back(kWOFlatShellsLeftOut);
    // Every shell of no volume: nothing is left to write.
    if (model.spinFlatShells > 0 && model.spinBody.empty())
        return false;
    bool closed = true;
    if (SaveSceneSTL(doc, path, &closed, false)) {
        if (!closed)
            result->open.push_back("Spin");
        return true;
    }
    result->failed.push_back(WideToUtf8(path));
    return false;
}

}  // namespace QOR
