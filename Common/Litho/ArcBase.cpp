/*
 * Builds the stand of an arc lithophane as strips, triangles and quads in the shared buffers. The
 * plan is worked out in 2D, where a point's y becomes the output z and the height is passed
 * separately. Two tests tell the caller beforehand whether the tab and the socket's hole fit; they
 * take their sizes from the same helpers as the drawing, so a change to the tab's shape reaches
 * both. The hole test and the drawing need the column count and radii the shell was drawn with, so
 * the shell comes first.
 */
#include "Litho/ArcBase.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "Geom2D/Ring2D.h"
#include "Geom2D/Triangulate.h"

namespace QOR {

namespace {

struct SArcTab {
    double w = 0;       // half-width
    double J = 0;       // round socket radius
    double front = 0;   // the front's nearest distance
    bool round = false, slot = false;
};

// For T = 3 and a diameter of 40, a round socket gives w = (6.6 + 40) / 2 = 23.3, the same as J =
// 3.3 + 20. A slot gives w = 26, which leaves 2 T = 6 of plate on either side of it. Without a
// socket, w is an eighth of the inner arc's chord.
SArcTab ArcTabShape(const SLithoParams& p, double C, double ri)
{
    SArcTab t;
    const double T = p.m_baseThick, lsd = p.m_socketDiameter;
    const double Wt = lsd > 0 ? T * (p.m_socketType == 0 ? 2.2 : 4.0) + lsd : std::sin(C / 2) * ri * 0.5;
    t.w = static_cast<float>(Wt) * 0.5f;
    t.J = 1.1 * T + lsd / 2;
    t.round = lsd > 0 && p.m_socketType == 0;
    t.slot = lsd > 0 && p.m_socketType == 1;
    // The round tab's corners lie J in front of the base length, at the ends of its half circle. A
    // slot reaches back to the base length itself at the bottom of its U.
    t.front = p.m_baseLength + (t.round ? t.J : 0);
    return t;
}

// The stand's centre and the points of the shell's bottom edge: the arc shell's frame, its n
// points from -C/2 to C/2 in n - 1 equal steps, the last exactly on +C/2.
struct SArcBaseFrame {
    float cx = 0, cy = 0;
    double a = 0, b = 0;
    int n = 2;
    SArcBaseFrame(double C, double R, int count)
        : cx(C >= std::numbers::pi ? static_cast<float>(R) : static_cast<float>(std::sin(C / 2) * R)),
          cy(C >= std::numbers::pi ? static_cast<float>(R) : static_cast<float>(std::cos(C / 2) * R)), a(-C / 2),
          b(C / 2), n(count)
    {
    }
    // An arc of 1.2 radians with n = 4 gives -0.6, -0.2, 0.2 and 0.6. Returning b itself for the
    // last point keeps rounding out of the arc's end.
    double Angle(int k) const { return k >= n - 1 ? b : a + static_cast<double>(k) * ((b - a) / (n - 1)); }
    CPt2D<double> At(double theta, double rho) const
    {
        // The casts and the float addition repeat the shell's own vertex arithmetic; plain doubles
        // would leave hairline gaps between band and shell. Theta 0 has the smallest z, and the
        // arc's ends have the largest.
        return CPt2D<double>(cx + static_cast<float>(std::sin(theta) * rho), cy - static_cast<float>(std::cos(theta) * rho));
    }
};

// The radius of the round socket's hole through the plate: the tube's outer wall with a tube.
double ArcHoleRadius(const SLithoParams& p, const SArcTab& t)
{
    // J less 0.1 T is the socket's radius plus T, so the tube's wall is as thick as the plate and
    // 0.1 T of plate remains outside it.
    return p.m_socketHeight > p.m_baseThick ? t.J - 0.1 * p.m_baseThick : p.m_socketDiameter / 2;
}

// Signed area by the shoelace sum, used for its sign: positive when the ring turns from +x towards
// +y, as (0,0), (1,0), (1,1), (0,1) does with area 1. An empty ring gives 0.
double ArcBaseArea(const std::vector<CPt2D<double>>& r)
{
    double a = 0;
    for (size_t i = 0, j = r.size() - 1; i < r.size(); j = i++)
        a += r[j].x * r[i].y - r[i].x * r[j].y;
    return a / 2;
}

}  // namespace

bool LithoArcTabFits(const SLithoParams& p, double C, double R, double ri)
{
    const SArcTab t = ArcTabShape(p, C, ri);
    const double cy = C >= std::numbers::pi ? R : R * std::cos(C / 2);
    // With R = 100, ri = 97 and a right angle, the inner ends lie at z = 3 * 0.707 = 2.12, and the
    // tab's front must be beyond that.
    const double endZ = cy - ri * std::cos(C / 2);
    const double halfChord = ri * std::sin(C / 2);
    return t.w < halfChord && t.front > endZ;
}

// Measures against the straight chords between the shell's points, not the true circle, because
// the plate's edge is made of those chords.
bool LithoArcHoleClear(const SLithoParams& p, double C, double R, int n, double ri)
{
    const SArcTab t = ArcTabShape(p, C, ri);
    if (!t.round || n < 2)
        return true;
    const SArcBaseFrame f(C, R, n);
    const double hx = f.cx, hy = p.m_baseLength + t.J, rh = ArcHoleRadius(p, t);
    CPt2D<double> q0 = f.At(f.Angle(0), ri);
    for (int k = 1; k < n; ++k) {
        const CPt2D<double> q1 = f.At(f.Angle(k), ri);
        // The distance of the hole's centre from the chord q0 q1.
        const double dx = q1.x - q0.x, dy = q1.y - q0.y, len2 = dx * dx + dy * dy;
        // Clamping keeps the nearest point on the chord itself; a chord of zero length is treated
        // as its first point.
        const double s = len2 > 0 ? std::clamp(((hx - q0.x) * dx + (hy - q0.y) * dy) / len2, 0.0, 1.0) : 0.0;
        // The negated test also turns down a hole that just touches the edge and a distance that
        // is not a number.
        if (!(std::hypot(q0.x + s * dx - hx, q0.y + s * dy - hy) > rh))
            return false;
        q0 = q1;
    }
    return true;
}

void DrawArcBase(const SLithoParams& p, double C, double R, int n, double rIn, double rOut, SLithoBuffers* out)
{
    if (!(p.m_baseLength > 0) || n < 2)
        return;
    const float T = static_cast<float>(p.m_baseThick);
    // Raises the heights, the second of each three floats. This must come before the stand's own
    // vertices are added, or they would be lifted too.
    for (size_t i = 1; i < out->vertices.size(); i += 3)
        out->vertices[i] += T;
    const double ri = rIn, ro = rOut;
    const SArcBaseFrame frame(C, R, n);
    const float cx = frame.cx;
    const double a = frame.a, b = frame.b;
    auto angle = [&](int k) { return frame.Angle(k); };
    auto at = [&](double theta, double rho) { return frame.At(theta, rho); };
    auto put = [&](const CPt2D<double>& q, float y) {
        out->Vertex(static_cast<float>(q.x), y, static_cast<float>(q.y), kLithoWhite);
    };

    // The band under the shell.
    out->Begin(LithoQuadStrip);
    // Outer wall, then underside. The band has no top, as the lifted shell stands there, and no
    // inner wall, as the plate joins it at ri.
    for (int k = 0; k < n; ++k) {
        put(at(angle(k), ro), 0.0f);
        put(at(angle(k), ro), T);
    }
    out->Begin(LithoQuadStrip);
    for (int k = 0; k < n; ++k) {
        put(at(angle(k), ri), 0.0f);
        put(at(angle(k), ro), 0.0f);
    }
    out->Begin(LithoQuadStrip);
    put(at(a, ri), 0.0f);
    put(at(a, ri), T);
    put(at(a, ro), 0.0f);
    put(at(a, ro), T);
    out->Begin(LithoQuadStrip);
    // Top and bottom are swapped against the other end, because the two end walls face opposite
    // ways.
    put(at(b, ri), T);
    put(at(b, ri), 0.0f);
    put(at(b, ro), T);
    put(at(b, ro), 0.0f);

    // The plate's outline: the inner arc from +C/2 down to -C/2, the front, back to +C/2.
    const SArcTab tab = ArcTabShape(p, C, ri);
    const double L = p.m_baseLength, lsd = p.m_socketDiameter, w = tab.w, J = tab.J;
    const double deg = std::numbers::pi / 180;
    std::vector<CPt2D<double>> outline;
    // Starts at n - 2 because the point at +C/2 is added last. With n = 4 the points 2, 1, 0 take
    // indices 0 to 2, so -C/2 sits at index n - 2.
    for (int k = n - 2; k >= 0; --k)
        outline.push_back(at(angle(k), ri));
    // Drops a point equal to the previous one, which would give an edge and a wall of no length.
    auto front = [&](double x, double y) {
        const CPt2D<double> q(x, y);
        if (outline.empty() || outline.back().x != q.x || outline.back().y != q.y)
            outline.push_back(q);
    };
    if (tab.slot) {
        front(cx - w, L + lsd);
        front(cx - lsd / 2, L + lsd);
        // The U runs from the left side at L + lsd / 2 back to L at i = 9 and out again on the
        // right; the straight sides up to L + lsd come from the points before and after.
        for (int i = 0; i <= 18; ++i)
            front(cx - lsd / 2 * std::cos(i * 10 * deg), L + lsd / 2 * (1 - std::sin(i * 10 * deg)));
        front(cx + lsd / 2, L + lsd);
        front(cx + w, L + lsd);
    } else if (tab.round) {
        // The tab's half-width is J: its corners are the half circle's ends.
        for (int i = 0; i <= 18; ++i)
            front(cx - J * std::cos(i * 10 * deg), L + J + J * std::sin(i * 10 * deg));
    } else {
        front(cx - w, L);
        front(cx + w, L);
    }
    outline.push_back(at(b, ri));
    const size_t frontFirst = static_cast<size_t>(n - 2);   // outline index of the arc's end at -C/2

    const bool tube = p.m_socketHeight > p.m_baseThick;
    const double rh = ArcHoleRadius(p, tab);   // J - 1.1 T without a tube
    std::vector<CPt2D<double>> hole;
    if (tab.round)
        for (int g = 0; g < 36; ++g)
            hole.push_back(CPt2D<double>(cx - rh * std::cos(g * 10 * deg), L + J + rh * std::sin(g * 10 * deg)));
    // Cuts the plate with an optional hole into triangles. The hole must turn against the outline
    // before the rims are joined into one polygon; a copy is reversed, since the strips below
    // still use the original order.
    auto face = [&](const std::vector<CPt2D<double>>& h) {
        CRing2D<double> ring;
        ring.SetORim(outline);
        if (!h.empty()) {
            std::vector<CPt2D<double>> hh = h;
            if ((ArcBaseArea(hh) > 0) == (ArcBaseArea(outline) > 0))
                std::reverse(hh.begin(), hh.end());
            ring.AddIRim(hh);
        }
        std::vector<CPt2D<double>> joined, tris;
        std::vector<CPt2D<int>> index;
        ring.CombineRim(&joined, &index);
        TriangulatePolygon(joined.data(), static_cast<int>(joined.size()), &tris);
        return tris;
    };
    // The top face turns so that it faces up; the bottom face is its reverse.
    std::vector<CPt2D<double>> tris = face(hole);
    // In the plan x cross z points down, so an outline of negative area faces up. The triangles
    // are taken to turn the same way as the outline.
    const bool up = ArcBaseArea(outline) < 0;
    auto faceOut = [&](float y, bool reverse) {
        if (tris.empty())
            return;
        out->Begin(LithoTriangles);
        if (reverse)
            for (size_t i = tris.size(); i-- > 0;)
                put(tris[i], y);
        else
            for (const CPt2D<double>& q : tris)
                put(q, y);
    };
    faceOut(T, !up);
    if (tab.round) {
        const float lsh = static_cast<float>(p.m_socketHeight);
        std::vector<CPt2D<double>> inner;
        for (int g = 0; g < 36; ++g)
            inner.push_back(CPt2D<double>(cx - lsd / 2 * std::cos(g * 10 * deg), L + J + lsd / 2 * std::sin(g * 10 * deg)));
        auto strip = [&](const std::vector<CPt2D<double>>& ca, float ya, const std::vector<CPt2D<double>>& cb, float yb) {
            out->Begin(LithoQuadStrip);
            // The 37th step returns to point 0 and closes the ring.
            for (int g = 0; g <= 36; ++g) {
                put(ca[size_t(g % 36)], ya);
                put(cb[size_t(g % 36)], yb);
            }
        };
        // The tube's inner wall runs from the floor to its top, its outer wall from the plate's
        // top. The underside is therefore cut again with the smaller inner circle, which closes
        // the tube's wall from below.
        if (tube) {
            strip(inner, 0.0f, inner, lsh);
            strip(hole, lsh, hole, T);
            strip(inner, lsh, hole, lsh);
            tris = face(inner);
        } else {
            strip(inner, 0.0f, inner, T);
        }
    }
    // Comes after the socket because a tube replaces tris; the top face needed the wider hole.
    faceOut(0.0f, up);

    // The front walls, from the arc's end at -C/2 round the front to the end at +C/2.
    out->Begin(LithoQuads);
    // The edges along the inner arc get no wall, since the band lies behind them.
    for (size_t s = frontFirst + 1; s < outline.size(); ++s) {
        const CPt2D<double>& q1 = outline[s];
        const CPt2D<double>& q0 = outline[s - 1];
        if (up) {
            put(q1, T);
            put(q0, T);
            put(q0, 0.0f);
            put(q1, 0.0f);
        } else {
            put(q0, T);
            put(q1, T);
            put(q1, 0.0f);
            put(q0, 0.0f);
        }
    }
}

}  // namespace QOR
