#include "FabMethods/WOSpring.h"

#include "FabMethods/WOInfo.h"
#include "Fabricate/MeshSeparate.h"
#include "Figure/NebFile.h"
#include "Foundation/Records.h"
#include "Foundation/Report.h"
#include "Foundation/SmallFunctions.h"
#include "Geom2D/Crossing.h"
#include "Geom2D/Line2D.h"
#include "Geom2D/Nearest.h"
#include "Geom2D/Triangulate.h"
#include "Mesh/Geom3D.h"
#include "Mesh/StlFile.h"
#include "Scene/Axis.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>

namespace QOR {

void SpringSide(const CPt3D<float>* p, int n, std::vector<CPt3D<float>>* out)
{
    if (n < 1)
        return;
    const CPt3D<float>& A = p[0];
    const CPt3D<float>& B = p[1];
    const CPt3D<float>& C = p[2];
    const float h = float((A.z - B.z) / std::sqrt(2.0));
    const double ux = double(B.x) - A.x, uy = double(B.y) - A.y, uz = double(B.z) - A.z;
    const double vx = double(C.x) - A.x, vy = double(C.y) - A.y, vz = double(C.z) - A.z;
    double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
    if (len > 0)
        nx /= len, ny /= len, nz /= len;
    else
        nx = ny = nz = 0;
    const CPt3D<float> M(float((double(A.x) + B.x) / 2), float((double(A.y) + B.y) / 2),
                         float((double(A.z) + B.z) / 2));
    const double q = 0.7071067811865476 * h;
    const CPt3D<float> Q(float(M.x + nx * q), float(M.y + ny * q), float(M.z + nz * q));
    const double step = n > 1 ? (3.141592653589793 / 2) / (n - 1) : 0;
    const CLine2D<float> toMid(CPt2D<float>(Q.x, Q.y), CPt2D<float>(M.x, M.y));
    for (int k = 0; k < n; ++k) {
        if (k == 0) {
            out->push_back(A);
            continue;
        }
        if (k == n - 1) {
            out->push_back(B);
            continue;
        }
        const double a = 0.7853981633974483 - k * step;
        CPt2D<float> xy(Q.x, Q.y);
        toMid.GetPointAt(h * std::cos(a), &xy);   // a wall without a normal stays on its line
        out->push_back(CPt3D<float>(xy.x, xy.y, float(Q.z + h * std::sin(a))));
    }
}

namespace {

constexpr int kSpringProfile = 10;

void WOSpringPut(const CPt3D<float>& p, std::vector<float>* x)
{
    x->insert(x->end(), {p.x, p.z, p.y});
}

void WOSpringBegin(std::vector<float>* x, std::vector<float>* starts, std::vector<float>* codes, float code)
{
    starts->push_back(IndexToFloat(int(x->size())));
    codes->push_back(code);
}

// Where a coil stands in its spring: the rows of the wall height table.
enum EWOCoil { WOCoilOnly, WOCoilFirst, WOCoilLast, WOCoilMiddle };

// The band between the outer points and the inner points (running backwards) zipped as a strip:
// triangles (indices into outer followed by inner) in the turning of the polygon outer + inner,
// each step taking the shorter new side, so every side of both rims and the two ends is one
// triangle's. Used where ear clipping leaves part of a band that touches or crosses itself.
void WOSpringZip(const std::vector<CPt2D<float>>& o2, const std::vector<CPt2D<float>>& i2, std::vector<int>* tris)
{
    tris->clear();
    const int n = int(o2.size()), m = int(i2.size());
    // The inner rim forwards: B(j) is inner point m - 1 - j.
    auto B = [&](int j) { return i2[size_t(m - 1 - j)]; };
    auto bIndex = [&](int j) { return n + m - 1 - j; };
    int i = 0, j = 0;
    while (i < n - 1 || j < m - 1) {
        bool advanceA = j == m - 1;
        if (i < n - 1 && j < m - 1)
            advanceA = Dist2(o2[size_t(i) + 1], B(j)) <= Dist2(o2[size_t(i)], B(j + 1));
        if (advanceA) {
            tris->insert(tris->end(), {i, i + 1, bIndex(j)});
            ++i;
        } else {
            tris->insert(tris->end(), {i, bIndex(j + 1), bIndex(j)});
            ++j;
        }
    }
}

// The coil's face: its points (3D and 2D, same order) and triangles; false when it cannot be
// triangulated. Ear clipping must cover every point: one left out (a band that touches itself)
// would leave a hole in the face that the walls run round; such a band is zipped instead.
bool WOSpringFace(const std::vector<CPt3D<float>>& outer, const std::vector<CPt3D<float>>& inner,
                  std::vector<CPt3D<float>>* face, std::vector<int>* tris)
{
    std::vector<CPt2D<float>> o2(outer.size()), i2(inner.size());
    for (size_t k = 0; k < outer.size(); ++k)
        o2[k] = CPt2D<float>(outer[k].x, outer[k].y);
    for (size_t k = 0; k < inner.size(); ++k)
        i2[k] = CPt2D<float>(inner[k].x, inner[k].y);
    face->clear();
    tris->clear();
    auto clip = [](const std::vector<CPt3D<float>>& pts, std::vector<int>* t) {
        std::vector<CPt2D<float>> p2(pts.size());
        for (size_t k = 0; k < pts.size(); ++k)
            p2[k] = CPt2D<float>(pts[k].x, pts[k].y);
        return pts.size() >= 3 && TriangulatePolygon(p2.data(), int(p2.size()), t) > 0 &&
               t->size() == 3 * (pts.size() - 2);
    };
    if (inner.size() >= 2 && !outer.empty()) {
        const int m = int(inner.size()) / 2;
        const int k = ClosestPoint(o2.data(), int(o2.size()), i2[size_t(m)], nullptr);
        CLine2D<float> cut(o2[size_t(k)], i2[size_t(m)]);
        cut.SetLength(0.99 * cut.Length(), 1);
        CPt2D<float> hit;
        if (!IntsecLnPy(cut, o2.data(), int(o2.size()), false, 1, &hit, nullptr) &&
            !IntsecLnPy(cut, i2.data(), int(i2.size()), false, 1, &hit, nullptr)) {
            std::vector<CPt3D<float>> one(outer.begin(), outer.begin() + k + 1);
            one.insert(one.end(), inner.begin() + m, inner.end());
            std::vector<CPt3D<float>> two(outer.begin() + k, outer.end());
            two.insert(two.end(), inner.begin(), inner.begin() + m + 1);
            std::vector<int> t1, t2;
            if (clip(one, &t1) && clip(two, &t2)) {
                *face = one;
                face->insert(face->end(), two.begin(), two.end());
                *tris = t1;
                for (int v : t2)
                    tris->push_back(v + int(one.size()));
                return true;
            }
        }
    }
    std::vector<CPt3D<float>> all(outer);
    all.insert(all.end(), inner.begin(), inner.end());
    if (!clip(all, tris)) {
        if (inner.empty() || outer.empty() || all.size() < 3)
            return false;
        WOSpringZip(o2, i2, tris);
    }
    *face = all;
    return true;
}

// A coil's start and end caps.
using WOSpringCoilCaps = std::array<std::vector<CPt3D<float>>, 2>;

// The caps of one spring's coils, as polygons. Where the first coil meets a middle one, the
// first coil's end (down to the flat bottom) holds the middle coil's start (half the thickness
// either side of the rising edge) under the same top edge: the face between them is the first
// cap with the second cut out of it. Likewise the last coil's start over a middle coil's end,
// which share the bottom edge. A cap whose coil's neighbour was left out stays whole.
void WOSpringCaps(int count, const std::vector<char>& built,
                  std::vector<WOSpringCoilCaps>* coilCaps, std::vector<float>* x,
                  std::vector<float>* starts, std::vector<float>* codes)
{
    constexpr size_t K = kSpringProfile;
    auto whole = [](const std::vector<CPt3D<float>>& cap) { return cap.size() == 2 * K; };
    // The cap's points from a + 1 round to a (indices mod 2K).
    auto around = [](const std::vector<CPt3D<float>>& cap, size_t a, std::vector<CPt3D<float>>* out) {
        for (size_t k = 1; k <= 2 * K; ++k)
            out->push_back(cap[(a + k) % (2 * K)]);
    };
    auto put = [&](const std::vector<CPt3D<float>>& poly) {
        if (poly.empty())
            return;
        WOSpringBegin(x, starts, codes, 10);
        for (const CPt3D<float>& p : poly)
            WOSpringPut(p, x);
    };
    // The face between two paths of 2K points with the same ends, the first walked forwards and
    // the second backwards round it: a ladder of triangles between corresponding points (the
    // nested profiles are scaled copies of each other about their shared end).
    std::vector<float> ladder;
    auto rungs = [&](const std::vector<CPt3D<float>>& u0, const std::vector<CPt3D<float>>& u1) {
        auto tri = [&](const CPt3D<float>& a, const CPt3D<float>& b, const CPt3D<float>& c) {
            if (a == b || b == c || c == a)
                return;
            WOSpringPut(a, &ladder);
            WOSpringPut(b, &ladder);
            WOSpringPut(c, &ladder);
        };
        for (size_t j = 0; j + 1 < u0.size(); ++j) {
            tri(u0[j], u0[j + 1], u1[j + 1]);
            tri(u0[j], u1[j + 1], u1[j]);
        }
    };
    for (int d = 0; d + 1 < count; ++d) {
        auto& caps = (*coilCaps)[size_t(d)];
        auto& next = (*coilCaps)[size_t(d) + 1];
        if (!built[size_t(d)] || !built[size_t(d) + 1] || !whole(caps[1]) || !whole(next[0]) || count < 3)
            continue;
        std::vector<CPt3D<float>> u0, u1;
        if (d == 0) {
            // End cap: outer profile top to bottom, inner bottom to top; start cap: outer bottom
            // to top, inner top to bottom. The shared top edge drops out.
            u0 = caps[1];
            around(next[0], K - 1, &u1);
            std::reverse(u1.begin(), u1.end());
        } else if (d == count - 2) {
            u0 = next[0];
            around(caps[1], K - 1, &u1);
            std::reverse(u1.begin(), u1.end());
        } else {
            continue;
        }
        rungs(u0, u1);
        caps[1].clear();
        next[0].clear();
    }
    if (!ladder.empty()) {
        WOSpringBegin(x, starts, codes, 5);
        x->insert(x->end(), ladder.begin(), ladder.end());
    }
    for (int d = 0; d < count; ++d) {
        auto& caps = (*coilCaps)[size_t(d)];
        put(caps[0]);
        put(caps[1]);
    }
}

}  // namespace

void SpringFigure(const SWOSettings& s, const std::vector<CRing3D<float>>& springs,
                  const std::vector<std::vector<CPt2D<int>>>& coilCounts, std::vector<float>* x,
                  std::vector<float>* starts, std::vector<float>* codes, int* skipped)
{
    const float pitch = float(s.WO_SGT + s.WO_SGS);
    const double half = s.WO_SGT / 2;
    int left = 0;
    for (size_t si = 0; si < springs.size() && si < coilCounts.size(); ++si) {
        const std::vector<CPt2D<int>>& counts = coilCounts[si];
        const CRing3D<float>& ring = springs[si];
        const std::vector<CPt3D<float>>& O = ring.ORim();
        static const std::vector<CPt3D<float>> kNoRim;
        const std::vector<CPt3D<float>>& I = ring.CountIRim() > 0 ? ring.IRim(0) : kNoRim;
        const int count = int(counts.size());
        // Per coil: built, and its start and end caps.
        std::vector<char> built(size_t(count), 0);
        std::vector<WOSpringCoilCaps> coilCaps(static_cast<size_t>(count));
        // Every coil's rims first (the inner one running backwards), untangled: where two coils
        // meet, each one's end profile is turned by the other's neighbouring point as that coil
        // keeps it, so both profiles are the same points.
        std::vector<std::vector<CPt3D<float>>> outers(static_cast<size_t>(count)), inners(static_cast<size_t>(count));
        std::vector<int64_t> outerStart(static_cast<size_t>(count)), innerStart(static_cast<size_t>(count));
        {
            int64_t c = 0, c2 = 0;
            for (int d = 0; d < count; ++d) {
                const int64_t nx = std::max(0, counts[size_t(d)].x), ny = std::max(0, counts[size_t(d)].y);
                const bool last = d == count - 1;
                auto segment = [last](const std::vector<CPt3D<float>>& rim, int64_t from, int64_t n) {
                    std::vector<CPt3D<float>> seg;
                    const int64_t size = int64_t(rim.size());
                    for (int64_t k = from; k < from + n + (last ? 0 : 1) && k < size; ++k)
                        if (k >= 0)
                            seg.push_back(rim[size_t(k)]);
                    return seg;
                };
                std::vector<CPt3D<float>>& outer = outers[size_t(d)];
                std::vector<CPt3D<float>>& inner = inners[size_t(d)];
                outer = segment(O, c, nx);
                if (!I.empty())
                    inner = segment(I, c2, ny);
                outerStart[size_t(d)] = c;
                innerStart[size_t(d)] = c2;
                c += nx;
                c2 += ny;
                // The loops a rim crosses are cut out, but never at its ends: the first point is
                // where the coil below ends and the last where the next one begins, and the walls
                // of the two meet there.
                for (std::vector<CPt3D<float>>* rim : {&outer, &inner}) {
                    std::vector<CPt3D<float>> untangled(*rim);
                    if (RemoveSelfIntsec(&untangled, false) && untangled.size() >= 2 &&
                        untangled.front() == rim->front() && untangled.back() == rim->back())
                        rim->swap(untangled);
                }
                std::reverse(inner.begin(), inner.end());
            }
        }
        for (int d = 0; d < count; ++d) {
            const int64_t nx = std::max(0, counts[size_t(d)].x);
            const bool last = d == count - 1;
            const EWOCoil kind = count == 1 ? WOCoilOnly : d == 0 ? WOCoilFirst : last ? WOCoilLast : WOCoilMiddle;
            const std::vector<CPt3D<float>>& outer = outers[size_t(d)];
            const std::vector<CPt3D<float>>& inner = inners[size_t(d)];
            const int64_t cStart = outerStart[size_t(d)], c2Start = innerStart[size_t(d)];

            std::vector<CPt3D<float>> face;
            std::vector<int> tris;
            if (!WOSpringFace(outer, inner, &face, &tris)) {
                ++left;
                continue;
            }
            // Faces: the top as clipped, the bottom reversed.
            const float z0 = face[0].z;
            WOSpringBegin(x, starts, codes, 5);
            for (int v : tris) {
                const CPt3D<float>& p = face[size_t(v)];
                const float z = (kind == WOCoilOnly || kind == WOCoilLast) ? z0 + pitch : float(p.z + half);
                WOSpringPut(CPt3D<float>(p.x, p.y, z), x);
            }
            for (auto it = tris.rbegin(); it != tris.rend(); ++it) {
                const CPt3D<float>& p = face[size_t(*it)];
                const float z = (kind == WOCoilOnly || kind == WOCoilFirst) ? z0 : float(p.z - half);
                WOSpringPut(CPt3D<float>(p.x, p.y, z), x);
            }

            // Side walls and end caps.
            std::vector<CPt3D<float>> caps[2];
            const bool ringWall = kind == WOCoilOnly && inner.empty() && outer.size() > 2;
            for (int e = 0; e < 2; ++e) {
                const std::vector<CPt3D<float>>& P = e == 0 ? outer : inner;
                const int n = int(P.size());
                if (n == 0)
                    continue;
                const float r = e == 0 ? P.front().z : P.back().z;
                auto topZ = [&](const CPt3D<float>& p) {
                    return (kind == WOCoilOnly || kind == WOCoilLast) ? r + pitch : float(p.z + half);
                };
                auto top = [&](const CPt3D<float>& p) { return CPt3D<float>(p.x, p.y, topZ(p)); };
                std::vector<CPt3D<float>> profiles;
                profiles.reserve(size_t(n) * kSpringProfile);
                for (int k = 0; k < n; ++k) {
                    const CPt3D<float>& pk = P[size_t(k)];
                    CPt3D<float> abc[3];
                    abc[0] = top(pk);
                    float bz;
                    switch (kind) {
                    // A's height less the pitch is r but for the rounding of the two sums: r
                    // itself, the height of the flat bottom face the wall meets.
                    case WOCoilOnly:
                    case WOCoilFirst: bz = r; break;
                    default: bz = float(pk.z - half); break;
                    }
                    abc[1] = CPt3D<float>(pk.x, pk.y, bz);
                    bool found = false;
                    if (k < n - 1) {
                        abc[2] = top(P[size_t(k) + 1]);
                        found = true;
                    } else if (e == 0 && d + 1 < count && cStart + nx + 1 < int64_t(O.size())) {
                        // A wall's last profile stands where the next coil's first does, turned
                        // by the same neighbour (only its plan position sets the profile's plane),
                        // so the two profiles lie in one plane and the junction face joins them.
                        const std::vector<CPt3D<float>>& next = outers[size_t(d) + 1];
                        const CPt3D<float>& q = next.size() >= 2 ? next[1] : O[size_t(cStart + nx + 1)];
                        abc[2] = CPt3D<float>(q.x, q.y, float(q.z + half));
                        found = true;
                    } else if (e == 1 && d > 0 && c2Start - 1 >= 0 && c2Start - 1 < int64_t(I.size())) {
                        const std::vector<CPt3D<float>>& before = inners[size_t(d) - 1];
                        const CPt3D<float>& q = before.size() >= 2 ? before[1] : I[size_t(c2Start - 1)];
                        abc[2] = CPt3D<float>(q.x, q.y, float(q.z + half));
                        found = true;
                    }
                    if (!found) {
                        const CPt3D<float> prev = k > 0 ? top(P[size_t(k) - 1]) : abc[0];
                        abc[2] = CPt3D<float>(2 * abc[0].x - prev.x, 2 * abc[0].y - prev.y, 2 * abc[0].z - prev.z);
                    }
                    const size_t at = profiles.size();
                    SpringSide(abc, kSpringProfile, &profiles);
                    // End caps: the first point's profile (i = 0) and the last's (i = 1); a
                    // single point counts as a first point only.
                    for (int i = 0; i < 2; ++i) {
                        if ((i == 0 && k != 0) || (i == 1 && (k != n - 1 || n == 1)))
                            continue;
                        // list 0 the coil's start cap, 1 its end cap (the inner rim runs
                        // backwards). A middle coil meets middle coils without a cap; its caps
                        // towards the first and last coils go into their junction faces. A band
                        // without an inner rim closes its ring with a wall instead.
                        const int list = e == 0 ? i : 1 - i;
                        bool wanted = !ringWall;
                        if (kind == WOCoilMiddle)
                            wanted = (list == 0 && d == 1) || (list == 1 && d == count - 2);
                        if (!wanted)
                            continue;
                        std::vector<CPt3D<float>>& cap = caps[n == 1 ? 0 : list];
                        if (list == e)
                            cap.insert(cap.end(), profiles.rbegin(), profiles.rbegin() + kSpringProfile);
                        else
                            cap.insert(cap.end(), profiles.begin() + std::ptrdiff_t(at), profiles.end());
                    }
                }
                const size_t nProfiles = profiles.size() / kSpringProfile;
                auto strip = [&](size_t from, size_t to) {
                    WOSpringBegin(x, starts, codes, 9);
                    for (int j = 0; j < kSpringProfile; ++j) {
                        WOSpringPut(profiles[to * kSpringProfile + size_t(j)], x);
                        WOSpringPut(profiles[from * kSpringProfile + size_t(j)], x);
                    }
                };
                for (size_t k = 0; k + 1 < nProfiles; ++k)
                    strip(k, k + 1);
                if (ringWall && nProfiles > 2)
                    strip(nProfiles - 1, 0);
            }
            built[size_t(d)] = 1;
            coilCaps[size_t(d)][0].swap(caps[0]);
            coilCaps[size_t(d)][1].swap(caps[1]);
        }
        WOSpringCaps(count, built, &coilCaps, x, starts, codes);
    }
    if (skipped)
        *skipped = left;
}

double WOSpringLeast(const SWOModel& model)
{
    const double least = kWOSpringLeast * double(model.spring.BoundingCube().MaxDim()) * model.modelScale;
    if (!(least > 0) || !std::isfinite(least))
        return 0;
    const double step = std::pow(10.0, std::floor(std::log10(least)) - 1);
    return std::ceil(least / step) * step;
}

bool DrawSpring(const SWOSettings& s, SWOModel* model, CNebFile* doc, const SWOReport& report)
{
    if (model->spring.VertexCount() == 0)
        return false;
    const double least = WOSpringLeast(*model);
    const std::pair<const char*, double> layers[2] = {{kWOSpringThicknessLeast, s.WO_SGT},
                                                      {kWOSpringSeparationLeast, s.WO_SGS}};
    for (const auto& [rule, value] : layers)
        if (value < least) {
            report.Box(FillIn(report.Tr(rule), {WOValToStr(least)}));
            model->info = UpdateInfo(s.WO_UNIT, -1, -1, -1);
            return false;
        }
    model->info = UpdateInfo(s.WO_UNIT, -1, -1, -1);
    std::vector<CRing3D<float>> springs;
    std::vector<std::vector<CPt2D<int>>> counts;
    if (!model->spring.Gen(model->modelScale, s.WO_SGW, s.WO_SGT, s.WO_SGS, &springs, &counts)) {
        report.Canvas(QOR_UI_TEXT("Failed to generate spring."));
        return false;
    }
    report.Canvas("");
    CNebFile scratch;
    scratch.CopySetting(*doc);
    doc->Clear(true);
    std::vector<float> x, starts, codes;
    int skipped = 0;
    SpringFigure(s, springs, counts, &x, &starts, &codes, &skipped);
    model->openSolid.clear();
    if (skipped > 0) {
        model->openSolid = FillIn(report.Tr(QOR_UI_TEXT("The spring is not closed: %s coil(s) could not be built.")), {std::to_string(skipped)});
        report.Canvas(model->openSolid);
    }
    // Every bit kept: the document's rounding would merge the close points of a coil's fine detail
    // into faces of no area and edges of four faces.
    if (x.empty() || !doc->AppendFloatFigure(NebBasicShape, x, starts, codes, {}, "", true))
        return false;
    doc->EnableEdge(false);
    doc->EnableSurf(true);
    doc->SetSurfColorTable(-1);
    const float grey[3] = {0.85f, 0.85f, 0.85f};
    doc->SetSurfColor(grey);
    doc->CopySetting(scratch);
    return true;
}

namespace {

// A face of the mesh of next to no area, as the sweep of printable solids counts them: twice its
// area, exactly or as a reader's float cross product gives it, below 1e-12 of the mesh's largest
// extent squared.
bool WOAnyFaceOfNoArea(const CMesh<float>& mesh)
{
    const CCube<float>& b = mesh.box;
    const double extent = std::max({double(b.x1) - b.x0, double(b.y1) - b.y0, double(b.z1) - b.z0});
    const double least = 1e-12 * extent * extent;
    for (const auto& f : mesh.faces) {
        if (FacetAreaBelow(mesh.vertices[f.vtx[0]].pos, mesh.vertices[f.vtx[1]].pos, mesh.vertices[f.vtx[2]].pos,
                           least))
            return true;
    }
    return false;
}

}  // namespace

bool SaveSceneSTL(CNebFile* doc, const std::wstring& path, bool* closed, bool rounded)
{
    if (closed)
        *closed = true;
    CAxis axis;
    axis.SynNebFile(doc);
    if (!axis.SaveSTL(path.c_str()))
        return false;
    // The document keeps its floats to fewer bits: where two faces met at a sliver, the rounding
    // can put its corners on one line, or within the rounding of one. Such faces are folded into
    // their neighbours and the file written again. Figures that keep every bit are folded where
    // corners lie on one line, and within that rounding only where that closes the surface without
    // leaving a face of next to no area: folding a sliver that is not flat can leave a thinner one.
    std::vector<float> tri;
    CMesh<float> mesh;
    if (!ReadSTL(path.c_str(), &tri) || !mesh.SetMesh(tri.data(), int(tri.size()), nullptr))
        return true;
    bool folded = FoldFlatFaces(&mesh, rounded) > 0;
    bool shut = SurfaceClosed(mesh);
    if (!rounded && !shut) {
        // The mesh as read, built again from the facets.
        CMesh<float> slivers;
        if (slivers.SetMesh(tri.data(), int(tri.size()), nullptr) && FoldFlatFaces(&slivers, true) > 0 &&
            SurfaceClosed(slivers) && !WOAnyFaceOfNoArea(slivers)) {
            mesh.Swap(slivers);
            folded = shut = true;
        }
    }
    if (closed)
        *closed = shut;
    if (!folded)
        return true;
    mesh.GetCoord(&tri, nullptr);
    return SaveSTL(path.c_str(), tri.data(), int(tri.size()));
}

bool SaveSpring(const SWOModel& model, CNebFile* doc, const std::wstring& folder, SWOExportResult* result)
{
    const std::wstring path = WideFromPath(PathFromWide(folder) / "Spring.stl");
    if (!model.openSolid.empty())
        result->notes.push_back(model.openSolid);
    bool closed = true;
    if (SaveSceneSTL(doc, path, &closed, false)) {
        if (!closed)
            result->open.push_back("Spring");
        return true;
    }
    result->failed.push_back(WideToUtf8(path));
    return false;
}

}  // namespace QOR
