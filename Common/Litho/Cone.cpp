/*
 * Appends a truncated cone's wall to an SLithoBuffers as quad strips and polygons, with the relief
 * on the outer or the inner face. ConeShellFrame derives the shared measures once, and the drawing
 * steps place their vertices through SConeShell::P, which turns an angle, a height and an offset
 * along the wall normal into a point. Offset 0 is the smooth face and positive offsets lead to the
 * relief side. Ext and Int share the code, with the vertex order swapped for the mirrored side.
 * DrawConeShell must fill the SConeGrid before the drawing steps, because neighbouring strips meet
 * only by using the same columns and rows.
 */
#include "Litho/Cone.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "Litho/ArcShell.h"
#include "Litho/CurvedFrame.h"
#include "Litho/FlatShell.h"

namespace QOR {

namespace {

// Rounds a cell count to the nearest whole number, kept within 0 to 100000000 so that the cast to
// int cannot overflow: 1.5 gives 2 and 1.4 gives 1.
int ConeNear(double x)
{
    const double n = x + 0.5;
    // Written as a negated test so that a NaN, which fails every comparison, also gives 0.
    if (!(n > 0))
        return 0;
    return n > 1e8 ? 100000000 : static_cast<int>(n);
}

// Calls a and bb in that order when firstA, else bb and a.
template <class FA, class FB>
void ConeInOrder(bool firstA, FA&& a, FB&& bb)
{
    // Swapping the two points of each pair turns a quad strip's faces the other way, which lets
    // one loop serve both Ext and Int.
    if (firstA) {
        a();
        bb();
    } else {
        bb();
        a();
    }
}

// What every step of one cone shell shares. Key: C the arc in radians (2 pi when closed); Tb, Tp
// the border's and the plain wall's thickness; Rm the mean radius; qT, qB the reference line's top
// and bottom radius; nH, nV the wall normal's radial and vertical parts; sigma +1 outside, -1
// inside; b the border size; u, t the angles inside the side borders; d the dark border's step;
// zb0, zt0 the heights inside the top and bottom borders, zb, zt the relief's; s0, s1 the relief's
// angles; cx, cy the axis's place in the output.
struct SConeShell {
    bool ext = false, closed = false, dark = false;
    double C = 0;
    SColor cB{}, white{};
    double Tb = 0, Tp = 0, Rm = 0, qT = 0, qB = 0, nH = 0, nV = 0, sigma = 0, b = 0, u = 0, t = 0;
    float zb0 = 0, zt0 = 0, zb = 0, zt = 0;
    double s0 = 0, s1 = 0;
    float cx = 0, cy = 0, H = 0;
    // Borrowed from the caller, who keeps ownership.
    SLithoBuffers* out = nullptr;

    // The point at angle theta on the reference line at height z, e off it along the normal.
    void P(double theta, float z, double e, const SColor& c) const
    {
        // The reference radius runs linearly from qB at z = 0 to qT at z = H. With qB = 50, qT =
        // 30 and H = 100 the normal is about (0.98, 0.20), so e = 2 outside adds 1.96 to the
        // radius and 0.39 to the height.
        const double rho = qB + z * (qT - qB) / H + sigma * e * nH;
        const float y = z + static_cast<float>(sigma * e * nV);
        out->Vertex(cx + static_cast<float>(rho * std::sin(theta)), y, cy - static_cast<float>(rho * std::cos(theta)), c);
    }
};

// The columns and rows of the wall: theta the relief's angles, phi those inside the side borders,
// alpha the whole arc's; points the column count with the seam; z the rows' heights (top first).
struct SConeGrid {
    SLithoAngles theta, phi, alpha;
    // For the plain wall K and rows stay 0 and z stays empty, so only relief code may index by
    // them.
    int points = 0, rows = 0, K = 0;
    bool relief = false;
    std::vector<float> z;
};

// Derives the measures in dependency order: the reference radii first, then the normal and mean
// radius that come from them, then the border's and the relief's limits.
SConeShell ConeShellFrame(const SLithoParams& p, bool ext, double A, double rT, double rB, float H, SLithoBuffers* out)
{
    SConeShell s;
    s.ext = ext;
    s.H = H;
    s.out = out;
    // An arc just short of a full turn is widened to exactly 2 pi, so the seam columns coincide
    // instead of leaving a slit.
    const bool closed = s.closed = A >= kLithoClosedAngle;
    const double C = s.C = closed ? 2 * std::numbers::pi : std::clamp(A, 0.0, 2 * std::numbers::pi);
    const bool dark = s.dark = p.DarkBorder();
    s.cB = dark ? kLithoGrey : kLithoWhite;
    s.white = kLithoWhite;
    s.Tb = dark ? p.m_borderThick : 0.9 * p.m_minThick;
    s.Tp = dark ? p.m_maxThick : 0.9 * p.m_minThick;
    const double Rmax = std::max(rT, rB);
    double qT = rT, qB = rB;
    // For Ext the given radii bound the outside, so the reference line moves inward. A dark border
    // scales the shift with the radius: rT = 30, rB = 60 and a border thickness of 3 give shifts
    // of 1.5 and 3, hence qT = 28.5 and qB = 57.
    if (ext) {
        const double tT = dark ? p.m_borderThick * rT / Rmax : p.m_maxThick;
        const double tB = dark ? p.m_borderThick * rB / Rmax : p.m_maxThick;
        qT = rT - tT;
        qB = rB - tB;
    }
    s.qT = qT;
    s.qB = qB;
    const double Rm = s.Rm = ext ? (rT + rB) / 2 - (dark ? p.m_borderThick : p.m_maxThick) : (rT + rB) / 2;
    const double L = std::sqrt(static_cast<double>(H * H) + (qB - qT) * (qB - qT));
    // The wall's direction turned by a right angle. A cone that narrows upward has nV > 0, so its
    // outer face is shifted up as well as out.
    s.nH = H / L;
    s.nV = (qB - qT) / L;
    s.sigma = ext ? 1.0 : -1.0;
    const double b = s.b = p.m_borderSize > 0 ? p.m_borderSize : 0;
    // Dividing by the mean radius turns a border length into an angle: 5 at radius 50 is 0.1
    // radian. A closed shell has no side borders, so u and t stay at the ends of the arc.
    const double u = s.u = !closed && b > 0 ? -C / 2 + b / Rm : -C / 2;
    const double t = s.t = !closed && b > 0 ? C / 2 - b / Rm : C / 2;
    // The relief area shrinks by as much as the dark border stands above the thickest wall. With
    // thicknesses 5 and 3, b = 5 and H = 100, d is 2: the border ends at heights 5 and 95, the
    // relief at 7 and 93.
    const double d = dark ? p.m_borderThick - p.m_maxThick : 0;
    const float zb0 = s.zb0 = static_cast<float>(b), zt0 = s.zt0 = static_cast<float>(H - b);
    s.zb = static_cast<float>(zb0 + d);
    s.zt = static_cast<float>(zt0 - d);
    s.s0 = dark && !closed ? u + d / Rm : u;
    s.s1 = dark && !closed ? t - d / Rm : t;
    // Puts the leftmost point of the widest ring at x = 0: below half a turn that is the end of
    // the arc, from half a turn on it is a full Rmax from the axis.
    s.cx = C >= std::numbers::pi ? static_cast<float>(Rmax) : static_cast<float>(Rmax * std::sin(C / 2));
    s.cy = C >= std::numbers::pi ? static_cast<float>(Rmax) : static_cast<float>(Rmax * std::cos(C / 2));
    return s;
}

// The relief wall from the map v, its top and bottom bands to the borders and, open, its ends.
void DrawConeReliefWall(const SConeShell& s, const SLithoParams& p, const std::vector<float>& v, const SConeGrid& g)
{
    const bool ext = s.ext;
    const double Tb = s.Tb, u = s.u, t = s.t;
    const float zb0 = s.zb0, zt0 = s.zt0;
    const int rows = g.rows, points = g.points, K = g.K;
    SLithoBuffers* out = s.out;
    auto P = [&s](double theta, float z, double e, const SColor& c) { s.P(theta, z, e, c); };
    const SLithoRelief wall = LithoReliefWalls(p, v, K);
    // Reads thickness and colour through At, which wraps the seam column to column 0, while the
    // angle comes from the column set itself.
    auto rel = [&](int i, int l, const SColor& c) { P(g.theta(l), g.z[size_t(i)], wall.tau[wall.At(i, l)], c); };
    // Ext colours the relief points. Int leaves them white and colours the smooth face behind,
    // which is drawn in the same row bands.
    LithoReliefBands(
        out, rows, points, ext,
        [&](int i, int l, bool coloured) { rel(i, l, coloured ? wall.colour[wall.At(i, l)] : s.white); },
        [&](int i, int l) { P(g.theta(l), g.z[size_t(i)], 0, wall.colour[wall.At(i, l)]); });
    const SColor cc = ext ? s.cB : s.white;
    // Joins relief row 0 to the border's inner edge. Without a border zt0 equals H, so this band
    // runs right up to the top rim.
    out->Begin(LithoQuadStrip);
    for (int l = 0; l < points; ++l)
        ConeInOrder(ext, [&] { rel(0, l, cc); }, [&] { P(g.phi(l), zt0, Tb, cc); });
    out->Begin(LithoQuadStrip);
    // The border now lies below the relief instead of above it, so the pair order is the opposite
    // of the top band's.
    for (int l = 0; l < points; ++l)
        ConeInOrder(!ext, [&] { rel(rows - 1, l, cc); }, [&] { P(g.phi(l), zb0, Tb, cc); });
    // Each end face follows every row of the relief's outermost column between two border corners.
    // The two ends run in opposite row directions, and Int reverses both, to keep the facing.
    if (!s.closed) {
        out->Begin(LithoPolygon);
        P(u, ext ? zt0 : zb0, Tb, cc);
        for (int i = 0; i < rows; ++i)
            rel(ext ? i : rows - 1 - i, 0, cc);
        P(u, ext ? zb0 : zt0, Tb, cc);
        TriangulateSkirt(out);
        out->Begin(LithoPolygon);
        P(t, ext ? zb0 : zt0, Tb, cc);
        // An open shell has no seam copy, so its last column is K - 1.
        for (int i = 0; i < rows; ++i)
            rel(ext ? rows - 1 - i : i, K - 1, cc);
        P(t, ext ? zt0 : zb0, Tb, cc);
        TriangulateSkirt(out);
    }
}

// The plain wall without a photo and, with a dark border, its steps up to the border.
void DrawConePlainWall(const SConeShell& s, const SLithoParams& p, const SConeGrid& g)
{
    const bool ext = s.ext;
    const double Tp = s.Tp, u = s.u, t = s.t, s0 = s.s0, s1 = s.s1;
    const float zb0 = s.zb0, zt0 = s.zt0, zb = s.zb, zt = s.zt;
    const SColor white = s.white;
    const int points = g.points;
    SLithoBuffers* out = s.out;
    auto P = [&s](double theta, float z, double e, const SColor& c) { s.P(theta, z, e, c); };
    out->Begin(LithoQuadStrip);
    for (int l = 0; l < points; ++l) {
        P(g.theta(l), ext ? zb : zt, Tp, white);
        P(g.theta(l), ext ? zt : zb, Tp, white);
    }
    // Without a dark border theta equals phi, zb and zt equal zb0 and zt0, and Tp equals Tb, so
    // the wall already meets the border and needs no steps.
    if (s.dark) {
        const double mT = p.m_maxThick, bT = p.m_borderThick;
        out->Begin(LithoQuadStrip);
        for (int l = 0; l < points; ++l)
            ConeInOrder(ext, [&] { P(g.theta(l), zt, mT, white); }, [&] { P(g.phi(l), zt0, bT, white); });
        out->Begin(LithoQuadStrip);
        // Running the columns backwards reverses the facing, so the pair order can stay as in the
        // top step.
        for (int l = points - 1; l >= 0; --l)
            ConeInOrder(ext, [&] { P(g.theta(l), zb, mT, white); }, [&] { P(g.phi(l), zb0, bT, white); });
        if (!s.closed) {
            out->Begin(LithoQuadStrip);
            ConeInOrder(ext, [&] { P(s0, zb, mT, white); }, [&] { P(u, zb0, bT, white); });
            ConeInOrder(ext, [&] { P(s0, zt, mT, white); }, [&] { P(u, zt0, bT, white); });
            out->Begin(LithoQuadStrip);
            ConeInOrder(!ext, [&] { P(s1, zb, mT, white); }, [&] { P(t, zb0, bT, white); });
            ConeInOrder(!ext, [&] { P(s1, zt, mT, white); }, [&] { P(t, zt0, bT, white); });
        }
    }
}

// Border bands on the relief side.
void DrawConeBorderBands(const SConeShell& s, const SConeGrid& g)
{
    const bool ext = s.ext;
    const double C = s.C, Tb = s.Tb, u = s.u, t = s.t;
    const float zb0 = s.zb0, zt0 = s.zt0, H = s.H;
    const int points = g.points;
    SLithoBuffers* out = s.out;
    auto P = [&s](double theta, float z, double e, const SColor& c) { s.P(theta, z, e, c); };
    const SColor cc = ext ? s.cB : s.white;
    out->Begin(LithoQuadStrip);
    // Column l of phi is paired with column l of alpha. On an open shell the strip therefore
    // narrows towards the relief, and its ends are slanted at the corners.
    for (int l = 0; l < points; ++l)
        ConeInOrder(ext, [&] { P(g.phi(l), zt0, Tb, cc); }, [&] { P(g.alpha(l), H, Tb, cc); });
    out->Begin(LithoQuadStrip);
    for (int l = 0; l < points; ++l)
        ConeInOrder(ext, [&] { P(g.alpha(l), 0.0f, Tb, cc); }, [&] { P(g.phi(l), zb0, Tb, cc); });
    // One quad a side fills what the slanted ends of the top and bottom bands leave. On a closed
    // shell phi equals alpha and nothing is left to fill.
    if (!s.closed) {
        out->Begin(LithoQuadStrip);
        ConeInOrder(ext, [&] { P(u, zb0, Tb, cc); }, [&] { P(-C / 2, 0.0f, Tb, cc); });
        ConeInOrder(ext, [&] { P(u, zt0, Tb, cc); }, [&] { P(-C / 2, H, Tb, cc); });
        out->Begin(LithoQuadStrip);
        ConeInOrder(ext, [&] { P(C / 2, 0.0f, Tb, cc); }, [&] { P(t, zb0, Tb, cc); });
        ConeInOrder(ext, [&] { P(C / 2, H, Tb, cc); }, [&] { P(t, zt0, Tb, cc); });
    }
}

// The top rim, the bottom one unless the revolved base closes it, and an open shell's sides.
void DrawConeRimsAndSides(const SConeShell& s, const SLithoParams& p, const SConeGrid& g, double rIn)
{
    const bool ext = s.ext, closed = s.closed;
    const double C = s.C, Tb = s.Tb, b = s.b;
    const float H = s.H;
    const SColor white = s.white;
    const int points = g.points, rows = g.rows;
    SLithoBuffers* out = s.out;
    auto P = [&s](double theta, float z, double e, const SColor& c) { s.P(theta, z, e, c); };
    // Rims: the outer point first.
    out->Begin(LithoQuadStrip);
    // Both edges are taken at z = H, but P shifts the outer offset in height too, so the rim is
    // square to the slant and not level.
    for (int l = 0; l < points; ++l)
        ConeInOrder(ext, [&] { P(g.alpha(l), H, Tb, white); }, [&] { P(g.alpha(l), H, 0, white); });
    if (LithoRevoOpenBottom(p, rIn)) {
        out->Begin(LithoQuadStrip);
        for (int l = points - 1; l >= 0; --l)
            ConeInOrder(ext, [&] { P(g.alpha(l), 0.0f, Tb, white); }, [&] { P(g.alpha(l), 0.0f, 0, white); });
    }
    // Side faces of an open shell.
    if (!closed) {
        // Here the smooth face has a straight end edge with vertices only at its top and bottom,
        // so one quad fits it.
        if (ext || !g.relief || b > 0) {
            out->Begin(LithoQuadStrip);
            ConeInOrder(ext, [&] { P(-C / 2, 0.0f, Tb, white); }, [&] { P(-C / 2, 0.0f, 0, white); });
            ConeInOrder(ext, [&] { P(-C / 2, H, Tb, white); }, [&] { P(-C / 2, H, 0, white); });
            out->Begin(LithoQuadStrip);
            ConeInOrder(!ext, [&] { P(C / 2, 0.0f, Tb, white); }, [&] { P(C / 2, 0.0f, 0, white); });
            ConeInOrder(!ext, [&] { P(C / 2, H, Tb, white); }, [&] { P(C / 2, H, 0, white); });
        } else {
            // An Int relief without a border has a smooth face cut into row bands. The side must
            // take a vertex at every row height, or its edge would not match theirs.
            out->Begin(LithoPolygon);
            P(-C / 2, H, Tb, white);
            for (int i = 0; i < rows; ++i)
                P(-C / 2, g.z[size_t(i)], 0, white);
            P(-C / 2, 0.0f, Tb, white);
            TriangulateSkirt(out);
            out->Begin(LithoPolygon);
            P(C / 2, 0.0f, Tb, white);
            for (int i = rows - 1; i >= 0; --i)
                P(C / 2, g.z[size_t(i)], 0, white);
            P(C / 2, H, Tb, white);
            TriangulateSkirt(out);
        }
    }
}

// The smooth side.
void DrawConeSmoothSide(const SConeShell& s, const SConeGrid& g)
{
    const double C = s.C, s0 = s.s0, s1 = s.s1;
    const float zb = s.zb, zt = s.zt, H = s.H;
    const SColor cB = s.cB, white = s.white;
    const int points = g.points, rows = g.rows;
    SLithoBuffers* out = s.out;
    auto P = [&s](double theta, float z, double e, const SColor& c) { s.P(theta, z, e, c); };
    // The smooth side is the plain inner face, so a single strip over the full height covers it.
    if (s.ext) {
        out->Begin(LithoQuadStrip);
        for (int l = 0; l < points; ++l) {
            P(g.alpha(l), H, 0, white);
            P(g.alpha(l), 0.0f, 0, white);
        }
    } else if (!g.relief) {
        out->Begin(LithoQuadStrip);
        for (int l = 0; l < points; ++l) {
            P(g.alpha(l), 0.0f, 0, white);
            P(g.alpha(l), H, 0, white);
        }
    } else if (s.b > 0) {
        // The relief bands already closed the middle of this face, from s0 to s1 and zb to zt.
        // Only the frame around it remains, in the border's colour.
        out->Begin(LithoQuadStrip);
        for (int l = 0; l < points; ++l) {
            P(g.theta(l), zt, 0, cB);
            P(g.alpha(l), H, 0, cB);
        }
        out->Begin(LithoQuadStrip);
        for (int l = 0; l < points; ++l) {
            P(g.alpha(l), 0.0f, 0, cB);
            P(g.theta(l), zb, 0, cB);
        }
        if (!s.closed) {
            out->Begin(LithoPolygon);
            P(-C / 2, H, 0, cB);
            // The inner edge repeats the row heights so that it meets the ends of the relief's
            // bands vertex for vertex.
            for (int i = 0; i < rows; ++i)
                P(s0, g.z[size_t(i)], 0, cB);
            P(-C / 2, 0.0f, 0, cB);
            TriangulateSkirt(out);
            out->Begin(LithoPolygon);
            P(C / 2, 0.0f, 0, cB);
            for (int i = rows - 1; i >= 0; --i)
                P(s1, g.z[size_t(i)], 0, cB);
            P(C / 2, H, 0, cB);
            TriangulateSkirt(out);
        }
    }
}

// The steps: the frame of the shell, the bottom ring, then the wall (relief or plain), the border
// bands, the rims and sides, and the smooth side.
void DrawConeShell(const SLithoParams& p, bool ext, double A, double rT, double rB, float H, const float* image, int w,
                   int h, int* nCols, double* rIn, double* rOut, float* zIn, float* zOut, SLithoBuffers* out)
{
    const SConeShell s = ConeShellFrame(p, ext, A, rT, rB, H, out);
    const bool closed = s.closed;
    const double C = s.C, Tb = s.Tb, nH = s.nH, nV = s.nV, qB = s.qB, Rm = s.Rm;
    const double s0 = s.s0, s1 = s.s1;
    const float zb = s.zb, zt = s.zt;
    // The ring holds the radii and heights that P gives at z = 0 for offsets 0 and Tb. It is
    // written before the early returns, so the caller gets it in those cases too.
    if (ext) {
        *rIn = qB;
        *rOut = qB + Tb * nH;
        *zIn = 0;
        *zOut = static_cast<float>(Tb * nV);
    } else {
        *rIn = rB - Tb * nH;
        *rOut = rB;
        *zIn = -static_cast<float>(Tb * nV);
        *zOut = 0;
    }

    // The negated tests also catch NaN. For example H = 10 with b = 5 puts both limits at height 5
    // and leaves no room.
    if (!(s0 < s1) || !(zb < zt)) {
        out->Begin(LithoQuadStrip);
        for (double a : {-C / 2, C / 2}) {
            s.P(a, ext ? 0.0f : H, 0, s.cB);
            s.P(a, ext ? H : 0.0f, 0, s.cB);
        }
        return;
    }
    // Counts grid cells from the arc length at the mean radius: 2 radians at radius 50 with a
    // resolution of 0.5 ask for 200 columns.
    const int nx = ConeNear(Rm * (s1 - s0) / p.m_resolution);
    const int ny = ConeNear((zt - zb) / p.m_resolution);
    SConeGrid g;
    int K = 0, rows = 0;
    std::vector<float> v;
    // A photo or grid under 2 by 2 falls back to the plain wall. The limit on ny also keeps
    // LithoCurvedMap from dividing by zero rows.
    g.relief = image && w >= 2 && h >= 2 && nx >= 2 && ny >= 2;
    if (g.relief && !LithoCurvedMap(p, image, w, h, nx, ny, zt - zb, closed, &K, &rows, &v))
        return;
    g.K = K;
    g.rows = rows;
    // K can be smaller than nx, because the map is never enlarged, so the columns must follow K
    // and not the requested grid.
    const int n = g.relief ? K : 36;
    *nCols = n;
    // The three sets share one count, which lets the strips join their columns index by index.
    g.theta = {s0, s1, n, closed};
    g.phi = {s.u, s.t, n, closed};
    g.alpha = {-C / 2, C / 2, n, closed};
    g.points = closed ? n + 1 : n;
    if (g.relief) {
        g.z.resize(static_cast<size_t>(rows));
        // The map has at least 2 rows whenever LithoCurvedMap succeeds, so the divisor is at least
        // 1.
        const float step = (zt - zb) / static_cast<float>(rows - 1);
        // The last row takes zb itself, since summed float steps could miss it and open a gap to
        // the bottom band.
        for (int i = 0; i < rows; ++i)
            g.z[size_t(i)] = i == rows - 1 ? zb : zt - static_cast<float>(i) * step;
    }

    if (g.relief)
        DrawConeReliefWall(s, p, v, g);
    else
        DrawConePlainWall(s, p, g);
    if (s.b > 0)
        DrawConeBorderBands(s, g);
    DrawConeRimsAndSides(s, p, g, *rIn);
    DrawConeSmoothSide(s, g);
}

}  // namespace

// The relief grows outward from a smooth face set inside the given radii.
void DrawConeExt(const SLithoParams& p, double A, double rT, double rB, float H, const float* image, int w, int h,
                 int* nCols, double* rIn, double* rOut, float* zIn, float* zOut, SLithoBuffers* out)
{
    DrawConeShell(p, true, A, rT, rB, H, image, w, h, nCols, rIn, rOut, zIn, zOut, out);
}

// The smooth face lies on rT and rB themselves, and the thickness grows inward from there.
void DrawConeInt(const SLithoParams& p, double A, double rT, double rB, float H, const float* image, int w, int h,
                 int* nCols, double* rIn, double* rOut, float* zIn, float* zOut, SLithoBuffers* out)
{
    DrawConeShell(p, false, A, rT, rB, H, image, w, h, nCols, rIn, rOut, zIn, zOut, out);
}

}  // namespace QOR
