/*
 * Builds the mesh of a lithophane that closes on itself round a vertical axis: a cylinder, a cone
 * or a vase, with its base. DrawRevo checks that the wall fits, has LithoPanorama join the photos
 * into one picture shaped like the unrolled wall, and passes it to the shell function of the
 * shape. That function reports its rim count, radii and lower edges, which DrawRevoBase needs to
 * fit the plate. The base comes last because it first lifts what the buffer holds by its own
 * thickness. In the plan, 2D y becomes the mesh's z, while mesh y is height.
 */
#include "Litho/Revolved.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "Display/FltImg.h"
#include "Filter/Resize.h"
#include "Geom2D/Ring2D.h"
#include "Geom2D/Triangulate.h"
#include "Image/ImgStatistics.h"
#include "Litho/ArcShell.h"
#include "Litho/Cone.h"
#include "Litho/Vase.h"
#include "Litho/Flat.h"

namespace QOR {

namespace {

constexpr double kRevoTwoPi = 2 * std::numbers::pi;
// The largest panorama or photo buffer the driver allocates, in pixels (1 GB of floats).
constexpr int64_t kRevoMaxPixels = int64_t(1) << 28;

// Rounds halves up, 2.5 to 3. The cast cuts toward zero, so this is rounding to the nearest only
// for values from 0 up, which is what the callers pass.
int64_t RevoNear(double x) { return static_cast<int64_t>(x + 0.5); }

// The shoelace sum: positive for a counter-clockwise outline with y pointing up. The square (0,0),
// (1,0), (1,1), (0,1) gives +1, and -1 when listed backwards. j trails i by one and starts at the
// last point, which closes the outline.
double RevoSignedArea(const std::vector<CPt2D<double>>& r)
{
    double a = 0;
    for (size_t i = 0, j = r.size() - 1; i < r.size(); j = i++)
        a += r[j].x * r[i].y - r[i].x * r[j].y;
    return a / 2;
}

// The fan from the outline's mean point, when every triangle of it turns as the outline does and
// stands clear of its base: a disc of many rim points rounded to floats has runs of three exactly
// in line, where a triangulation of the rim alone can be left with a face of no area. Empty when
// the outline is not star-shaped from that point so.
std::vector<CPt2D<double>> RevoFan(const std::vector<CPt2D<double>>& rim)
{
    std::vector<CPt2D<double>> tris;
    const size_t n = rim.size();
    if (n < 3)
        return tris;
    // Summed as floats because the mesh stores the rim that way.
    double mx = 0, my = 0;
    for (const CPt2D<double>& q : rim) {
        mx += static_cast<float>(q.x);
        my += static_cast<float>(q.y);
    }
    // The centre as the float the vertex buffer will hold, so that the test below is the faces' own.
    const CPt2D<double> m(static_cast<float>(mx / double(n)), static_cast<float>(my / double(n)));
    // Multiplying by the turning makes the cross product positive for a good triangle, whichever
    // way the outline runs.
    const double turning = RevoSignedArea(rim) > 0 ? 1 : -1;
    tris.reserve(3 * n);
    for (size_t k = 0; k < n; ++k) {
        const CPt2D<double> a(static_cast<float>(rim[k].x), static_cast<float>(rim[k].y));
        const CPt2D<double> b(static_cast<float>(rim[(k + 1) % n].x), static_cast<float>(rim[(k + 1) % n].y));
        const double ux = a.x - m.x, uy = a.y - m.y, vx = b.x - m.x, vy = b.y - m.y;
        // The cross product is the longest side times the height above it. Asking for more than
        // 1e-6 of that side squared means a height over a millionth of the side, 0.00005 mm on a
        // 50 mm side, whatever the size of the model. The negated test also refuses NaN, and one
        // bad triangle drops the whole fan.
        const double cross = (ux * vy - uy * vx) * turning;
        const double longest = std::max({ux * ux + uy * uy, vx * vx + vy * vy, (b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y)});
        if (!(cross > 1e-6 * longest))
            return {};
        tris.insert(tris.end(), {m, rim[k], rim[(k + 1) % n]});
    }
    return tris;
}

// Appends the face of the outline with its holes at height y, triangulated in its own turning.
void RevoFace(const CRing2D<double>& ring, float y, SLithoBuffers* out)
{
    // A fan from the centre would cover holes, so it is tried only for a full disc. If it comes
    // back empty, the general triangulation takes over.
    if (ring.CountIRim() == 0) {
        const std::vector<CPt2D<double>> fan = RevoFan(ring.ORim());
        if (!fan.empty()) {
            out->Begin(LithoTriangles);
            for (const CPt2D<double>& q : fan)
                out->Vertex(static_cast<float>(q.x), y, static_cast<float>(q.y), kLithoWhite);
            return;
        }
    }
    // Joins the outline and its holes into one polygon; the holes must already turn against the
    // outline, which addHoles in DrawRevoBase sees to.
    std::vector<CPt2D<double>> outline;
    std::vector<CPt2D<int>> index;
    ring.CombineRim(&outline, &index);
    std::vector<CPt2D<double>> tris;
    TriangulatePolygon(outline.data(), static_cast<int>(outline.size()), &tris);
    // Leaving before Begin keeps an empty primitive out of the buffers.
    if (tris.empty())
        return;
    out->Begin(LithoTriangles);
    for (const CPt2D<double>& q : tris)
        out->Vertex(static_cast<float>(q.x), y, static_cast<float>(q.y), kLithoWhite);
}

}  // namespace

bool LithoPanorama(const SLithoParams& p, const std::vector<CFltImg>& photos, double rc, double hu, CFltImg* pano)
{
    // Points into the caller's photos and leaves out those without pixels, so the divisions by
    // count and height below have no zero divisor.
    std::vector<const CFltImg*> used;
    for (const CFltImg& photo : photos)
        if (photo.Data() && photo.Width() > 0 && photo.Height() > 0)
            used.push_back(&photo);
    // The unrolled wall's width over its height. A radius of 25 and a height of 50 give 3.14.
    // Zero, negative, NaN and infinite ratios are all turned away.
    const double k = kRevoTwoPi * rc / hu;
    if (used.empty() || !(k > 0) || !std::isfinite(k))
        return false;
    const int64_t n = static_cast<int64_t>(used.size());
    // The grey range is taken over all the photos together, since the blank parts of the panorama
    // are filled from one of its ends.
    float lo = 0, hi = 0;
    int64_t heights = 0;
    for (size_t i = 0; i < used.size(); ++i) {
        const CFltImg& ph = *used[i];
        float a = 0, b = 0;
        ImgMinMax(ph.Data(), ph.Width(), ph.Height(), CRect<int>(0, 0, ph.Width(), ph.Height()), &a, &b);
        lo = i == 0 ? a : std::min(lo, a);
        hi = i == 0 ? b : std::max(hi, b);
        heights += ph.Height();
    }
    // Photos of one flat grey still need two different ends, so that the fill can differ from the
    // picture.
    if (lo == hi)
        hi = lo + 1;
    // The common height is the mean of the photo heights, and v is the total width once they are
    // all scaled to it. Two photos 400 wide and 300 high give w = 300 and v = 800.
    const int64_t w = RevoNear(static_cast<double>(heights) / static_cast<double>(n));
    int64_t v = 0;
    for (const CFltImg* ph : used)
        v += RevoNear(static_cast<double>(w * ph->Width()) / ph->Height());
    const double cw = static_cast<double>(w) * k;
    // The bound keeps the rounding to a 64-bit integer in range, and as a negated test it stops
    // NaN too.
    if (v < 1 || !(cw < 4e18))
        return false;
    const int64_t Cw = RevoNear(cw);
    int64_t Wp = 0, Hp = 0, r = 1, g = 0, P = 0, ph = 0;
    // Too wide for the wall: the photos set the width and the picture grows in height. Three 400
    // by 300 photos at ratio 3.14 make v = 1200 against 942, so Hp = 382. With a fixed aspect the
    // photos stay 300 high, otherwise they are stretched to 382.
    if (v > Cw) {
        Wp = v;
        Hp = RevoNear(static_cast<double>(v) / k);
        P = v;
        ph = p.m_fixedAspect ? w : Hp;
    } else {
        // Room to spare: the row of photos repeats r times and the rest is shared out as gaps. One
        // 400 by 300 photo at ratio 3.14 has Cw = 942, so r = 2, g = (942 - 800) / 2 = 71 and the
        // copies start at 0 and 471. Whole-number division can leave a few blank columns at the
        // end.
        r = Cw / v;
        g = (Cw - r * v) / (r * n);
        P = v + n * g;
        Wp = Cw;
        Hp = w;
        ph = w;
    }
    // Dividing the limit and not multiplying the sides avoids overflow. It also keeps both sides
    // within int for Alloc.
    if (Wp < 1 || Hp < 1 || ph < 1 || Wp > kRevoMaxPixels / Hp)
        return false;
    const bool dark = p.DarkBorder();
    CFltImg& out = *pano;
    // Blank parts get the thick end of the grey range beside a dark border and the thin end
    // otherwise. In a positive, dark pixels are thick, so lo is the thick end; in a negative it is
    // hi.
    out.Alloc(static_cast<int>(Wp), static_cast<int>(Hp), p.m_positive == dark ? lo : hi);
    float* dst = out.Data();
    std::vector<float> work;
    int64_t x0 = 0;
    // Centres the photos in height: 300 rows in 382 leave 41 blank above.
    const int64_t top = (Hp - ph) / 2;
    for (const CFltImg* photo : used) {
        // With a fixed aspect the width follows the height, multiplied before dividing so that
        // little is lost to truncation. Otherwise the photos get equal shares of the period, which
        // swallow the gaps.
        const int64_t M = p.m_fixedAspect ? ph * photo->Width() / photo->Height() : P / n;
        if (M >= 1 && M <= kRevoMaxPixels / ph) {
            work.assign(static_cast<size_t>(M * ph), 0.0f);
            ImgResize(photo->Data(), photo->Width(), photo->Height(), CRect<int>(0, 0, photo->Width(), photo->Height()),
                      work.data(), static_cast<int>(M), static_cast<int>(ph),
                      CRect<int>(0, 0, static_cast<int>(M), static_cast<int>(ph)), 1);
            // The photo is resized once and copied into each repeat, one period P apart. Rows and
            // columns beyond the panorama are cut off, as rounding can push a copy slightly over
            // the edge.
            for (int64_t j = 0; j < r; ++j) {
                const int64_t left = x0 + j * P;
                for (int64_t y = 0; y < ph; ++y) {
                    const int64_t row = top + y;
                    if (row < 0 || row >= Hp)
                        continue;
                    // Inverted photos are turned by half a turn.
                    const float* src = work.data() + (p.m_upright ? y : ph - 1 - y) * M;
                    float* d = dst + row * Wp;
                    for (int64_t x = 0; x < M && left + x < Wp; ++x)
                        d[left + x] = src[p.m_upright ? x : M - 1 - x];
                }
            }
        }
        // Moves on even when a photo was skipped for its size, so the next ones keep their places.
        // Stretched shares have no gap to add.
        x0 += M + (p.m_fixedAspect ? g : 0);
    }
    return true;
}

void DrawRevoBase(const SLithoParams& p, int n, double rIn, double rOut, float zIn, float zOut, SLithoBuffers* out)
{
    // The socket needs its radius plus a wall of base thickness inside 99% of the inner radius: 10
    // + 4 = 14 calls for an inner radius above 14.14. With neither a solid base nor room for the
    // socket, nothing is drawn and nothing is lifted.
    const bool socket = p.m_socketDiameter > 0 && p.m_socketDiameter * 0.5 + p.m_baseThick < 0.99 * rIn;
    if (n < 2 || !(p.m_solidBase || socket))
        return;
    // A cone is centred by its wider end. The axis stands at x = z = c, and the points below are
    // set round it.
    const double D = p.m_shape == LPCone ? std::max(p.m_topDiameter, p.m_bottomDiameter) : p.m_modelDiameter;
    const float c = static_cast<float>(D / 2);
    const float Tbase = static_cast<float>(p.m_baseThick);
    const float zTop = zIn + Tbase;
    const float zOutTop = zOut + Tbase;
    // The plate's underside. With both edges at 0 and a thickness of 4 it is 0 and the plate fills
    // 0 to 4. If the inner edge lies more than a thickness above the outer, say 6 over 0, the
    // underside drops to the lifted outer edge at 4, so that the plate still meets the wall.
    const float zLow = zIn - zOut > p.m_baseThick ? zOut + Tbase : zIn;
    // Vertices are x, y, z triples, so starting at 1 with steps of 3 lifts only the heights.
    for (size_t i = 1; i < out->vertices.size(); i += 3)
        out->vertices[i] += Tbase;

    // The modulo makes point n the very same floats as point 0, so the strip closes without a
    // slit.
    auto shell = [&](int k, double rho) {
        const double theta = -std::numbers::pi + static_cast<double>(k % n) * (kRevoTwoPi / n);
        return CPt2D<double>(c + static_cast<float>(std::sin(theta) * rho), c - static_cast<float>(std::cos(theta) * rho));
    };
    auto plate = [&](double phi, double r) {
        return CPt2D<double>(c + static_cast<float>(r * std::cos(phi)), c + static_cast<float>(r * std::sin(phi)));
    };
    // The outer skirt between the plate's underside and the shell's lifted outer edge; it vanishes
    // when the two are at one height.
    if (zOutTop > zLow) {
        out->Begin(LithoQuadStrip);
        for (int k = 0; k <= n; ++k) {
            const CPt2D<double> q = shell(k, rOut);
            out->Vertex(static_cast<float>(q.x), zLow, static_cast<float>(q.y), kLithoWhite);
            out->Vertex(static_cast<float>(q.x), zOutTop, static_cast<float>(q.y), kLithoWhite);
        }
    }
    // A is the plate's upper face at the inner radius, B the lower face at the outer radius. Their
    // rims are walked in opposite directions, so that one face looks up and the other down.
    CRing2D<double> A, B;
    std::vector<CPt2D<double>> rim;
    for (int k = n - 1; k >= 0; --k)
        rim.push_back(shell(k, rIn));
    A.SetORim(rim);
    rim.clear();
    for (int k = 0; k < n; ++k)
        rim.push_back(shell(k, rOut));
    B.SetORim(rim);

    // The holes as listed (turning like the plate's angles), A's and B's one to one.
    std::vector<std::vector<CPt2D<double>>> holesA, holesB;
    // A socket no taller than the plate is just a hole through it; a taller one gets a tube
    // standing on the plate.
    const bool tube = p.m_socketHeight > p.m_baseThick;
    if (!p.m_solidBase) {
        // Reaching this branch means the socket fits, or the function would have returned above.
        const double rs = p.m_socketDiameter / 2, Rt = p.m_socketDiameter / 2 + p.m_baseThick;
        std::vector<CPt2D<double>> hole, tubeCircle;
        for (int k = 0; k < 36; ++k) {
            hole.push_back(plate(k * kRevoTwoPi / 36, rs));
            tubeCircle.push_back(plate(k * kRevoTwoPi / 36, Rt));
        }
        holesB.push_back(hole);
        if (tube) {
            const float lsh = static_cast<float>(p.m_socketHeight);
            auto ring = [&](const std::vector<CPt2D<double>>& a, float ya, const std::vector<CPt2D<double>>& b, float yb) {
                out->Begin(LithoQuadStrip);
                for (int k = 0; k <= 36; ++k) {
                    const CPt2D<double>& qa = a[size_t(k % 36)];
                    const CPt2D<double>& qb = b[size_t(k % 36)];
                    out->Vertex(static_cast<float>(qa.x), ya, static_cast<float>(qa.y), kLithoWhite);
                    out->Vertex(static_cast<float>(qb.x), yb, static_cast<float>(qb.y), kLithoWhite);
                }
            };
            // Outer wall, inner wall and top ring of the tube. Its height counts from the
            // underside: a plate of 0 to 4 and a socket height of 10 give an outer wall from 4 to
            // 10 and an inner wall from 10 down to 0. The upper face is therefore cut at the
            // tube's outer circle and the lower face at the hole.
            ring(tubeCircle, zTop, tubeCircle, lsh + zLow);
            ring(hole, lsh + zLow, hole, zLow);
            ring(tubeCircle, lsh + zLow, hole, lsh + zLow);
            holesA.push_back(tubeCircle);
        } else {
            holesA.push_back(hole);
        }
        // Three windows between the tube and the wall, when the wall leaves room for them.
        if (1.01 * Rt < 0.99 * rIn) {
            // The inner arc leaves 1 radian between neighbouring windows at radius 1.01 Rt, the
            // outer arc Rt / rIn radians at 0.99 rIn. Both come to about Rt, so for Rt = 14 the
            // spokes are some 14 mm wide at either end. The second arc runs back against the
            // first, so the 24 points close into one outline.
            std::vector<CPt2D<double>> window;
            for (int i = 0; i < 12; ++i)
                window.push_back(plate(-(0.5 + i * (kRevoTwoPi / 3 - 1) / 11), 1.01 * Rt));
            for (int i = 0; i < 12; ++i)
                window.push_back(plate(-kRevoTwoPi / 3 + Rt / (2 * rIn) + i * (kRevoTwoPi - 3 * Rt / rIn) / 33, 0.99 * rIn));
            // The window is stored and then turned by a third of a turn in place, so the next pass
            // stores the turned copy.
            for (int turn = 0; turn < 3; ++turn) {
                holesA.push_back(window);
                holesB.push_back(window);
                for (CPt2D<double>& q : window) {
                    const double dx = q.x - c, dy = q.y - c;
                    q = CPt2D<double>(c + 0.8660254037844388 * dy - 0.4999999999999998 * dx,
                                      c - 0.4999999999999998 * dy - 0.8660254037844388 * dx);
                }
            }
        }
    }
    // Holes turn against their outline for the triangulation.
    auto addHoles = [](CRing2D<double>* ring, const std::vector<std::vector<CPt2D<double>>>& holes) {
        // A and B turn opposite ways, so the same hole is reversed for just one of them. It is
        // reversed in a copy, because the side walls below need both lists in matching order.
        const bool outerCcw = RevoSignedArea(ring->ORim()) > 0;
        for (std::vector<CPt2D<double>> h : holes) {
            if ((RevoSignedArea(h) > 0) == outerCcw)
                std::reverse(h.begin(), h.end());
            ring->AddIRim(h);
        }
    };
    addHoles(&A, holesA);
    addHoles(&B, holesB);
    RevoFace(A, zTop, out);
    RevoFace(B, zLow, out);
    // Closes the sides of the openings between the two faces. With a tube, entry 0 is skipped: its
    // circles differ above and below, and the tube's own walls already join them. A solid base has
    // no entries.
    for (size_t i = tube ? 1 : 0; i < holesA.size(); ++i) {
        const std::vector<CPt2D<double>>& a = holesA[i];
        const std::vector<CPt2D<double>>& b = holesB[i];
        out->Begin(LithoQuads);
        const size_t m = a.size();
        for (size_t j = 1; j <= m; ++j) {
            const CPt2D<double>& a0 = a[j - 1];
            const CPt2D<double>& a1 = a[j % m];
            const CPt2D<double>& b0 = b[j - 1];
            const CPt2D<double>& b1 = b[j % m];
            out->Vertex(static_cast<float>(a0.x), zTop, static_cast<float>(a0.y), kLithoWhite);
            out->Vertex(static_cast<float>(b0.x), zLow, static_cast<float>(b0.y), kLithoWhite);
            out->Vertex(static_cast<float>(b1.x), zLow, static_cast<float>(b1.y), kLithoWhite);
            out->Vertex(static_cast<float>(a1.x), zTop, static_cast<float>(a1.y), kLithoWhite);
        }
    }
}

bool DrawRevo(const SLithoParams& p, const std::vector<CFltImg>& photos, SLithoBuffers* out,
              const SLithoReport& report)
{
    // The checks up to the shell call add nothing to out, so a refusal there leaves it as it was.
    if (!LithoCheckInput(p, photos, report))
        return false;
    if (p.m_shape != LPCylinder && p.m_shape != LPCone && p.m_shape != LPVase) {
        report.Message(QOR_UI_TEXT("The revolved lithophane is a cylinder, a cone or a vase."));
        return false;
    }
    const bool cone = p.m_shape == LPCone, vase = p.m_shape == LPVase;
    // Keeps the loop inside the seven scales and the mean's divisor above 0.
    const int knots = std::clamp(p.m_knotCount, 1, 7);
    // Starting at 1 means the smallest scale used for the clearance test is never above 1.
    double knotSum = 0, knotMin = 1;
    for (int k = 0; k < knots; ++k) {
        knotSum += p.m_knotScale[k];
        knotMin = std::min(knotMin, p.m_knotScale[k]);
    }
    const bool dark = p.DarkBorder();
    const bool base = p.m_solidBase || p.m_socketDiameter > 0;
    // The base lifts the shell by its thickness, so the shell is that much shorter: 50 - 4 = 46 by
    // default. Borders of 2 at top and bottom then leave 42 for the photo.
    const double Hs = base ? p.m_modelZ - p.m_baseThick : p.m_modelZ;
    double Hu = p.m_borderSize > 0 ? Hs - 2 * p.m_borderSize : Hs;
    if (Hu < 0)
        Hu = 1;
    // On an exterior relief the given diameter includes the thickest part of the wall, so that is
    // taken off to reach the radius the picture wraps round. By default a cylinder has 25 - 4 =
    // 21.
    const double wall = p.m_exterior ? (dark ? p.m_borderThick : p.m_maxThick) : 0;
    const double R = p.m_modelDiameter / 2;
    const double rT = p.m_topDiameter / 2, rB = p.m_bottomDiameter / 2;
    // One mean radius stands for the whole height when the photos are fitted: half way between a
    // cone's ends, or scaled by the mean of a vase's control points.
    const double Rc = cone ? (p.m_topDiameter + p.m_bottomDiameter) / 4 - wall
                           : vase ? (R - wall) * knotSum / knots : R - wall;
    // The wall, measured square to the slant, must stay clear of the axis at both ends.
    const double thickest = std::max({dark ? p.m_borderThick : 0.9 * p.m_minThick, p.m_maxThick});
    // A level cut through a slanted wall is longer than its thickness. Radii of 20 and 30 over a
    // height of 46 give a factor of 1.023, so a 4 mm wall needs 4.09 mm at the narrow end.
    const double slant = cone ? std::hypot(Hs, rB - rT) / Hs : 1;
    // The vase's figure already has the wall taken off, so it is compared with 0, the others with
    // the wall itself.
    const double narrowest = cone ? std::min(rT, rB) : vase ? (R - wall) * knotMin - (p.m_exterior ? 0 : thickest) : R;
    if (!(narrowest > (vase ? 0 : thickest * slant))) {
        report.Message(cone ? QOR_UI_TEXT("Cone diameters are too small.") : QOR_UI_TEXT("Model diameter is too small."));
        return false;
    }
    CFltImg pano;
    const bool anyPhoto = std::any_of(photos.begin(), photos.end(), [](const CFltImg& ph) { return ph.Data() && ph.Width() > 0; });
    if (anyPhoto && !LithoPanorama(p, photos, Rc, Hu, &pano)) {
        report.Message(QOR_UI_TEXT("Insufficient memory."));
        return false;
    }
    // The sizes before drawing show whether the shell added anything, and are where Truncate goes
    // back to.
    const size_t floats = out->vertices.size(), prims = out->starts.size();
    int N = 0;
    // Filled in by the shell function for the base. Only the cone sets zIn and zOut; a cylinder
    // and a vase keep both lower edges at 0.
    double rIn = 0, rOut = 0;
    float zIn = 0, zOut = 0;
    // Without a photo the shell function gets a null picture with sizes of 0.
    const float* src = anyPhoto ? pano.Data() : nullptr;
    const int w = anyPhoto ? pano.Width() : 0, h = anyPhoto ? pano.Height() : 0;
    if (vase)
        (p.m_exterior ? DrawVaseExt : DrawVaseInt)(p, kRevoTwoPi, R, static_cast<float>(Hs), src, w, h, &N, &rIn, &rOut,
                                                   out);
    else if (cone)
        (p.m_exterior ? DrawConeExt : DrawConeInt)(p, kRevoTwoPi, rT, rB, static_cast<float>(Hs), src, w, h, &N, &rIn,
                                                   &rOut, &zIn, &zOut, out);
    else
        (p.m_exterior ? DrawArcExt : DrawArcInt)(p, kRevoTwoPi, R, static_cast<float>(Hs), src, w, h, &N, &rIn, &rOut,
                                                 out);
    if (out->vertices.size() == floats) {
        report.Message(QOR_UI_TEXT("The photos are too narrow for the shape of the shell."));
        return false;
    }
    // Something was drawn, but a ring of fewer than two points cannot carry a base. The buffers go
    // back to their earlier sizes, so the caller's content survives the refusal.
    if (N < 2) {
        out->Truncate(floats, prims);
        report.Message(QOR_UI_TEXT("The border leaves no room for the photo."));
        return false;
    }
    // Runs only after the shell has succeeded, since it uses the shell's rim count and radii and
    // moves its vertices.
    DrawRevoBase(p, N, rIn, rOut, zIn, zOut, out);
    return true;
}

}  // namespace QOR
