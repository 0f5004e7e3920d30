/*
 * Draws a vase wall whose radius follows a spline through the knot scales, with the relief on the
 * outside or the inside. DrawVaseShell first fixes the shared frame, then the relief map, then the
 * levels and the column angles; the drawing steps only read these. Since the steps share the same
 * column count and the same edge radii, the strips of one step end on the points where the next
 * begins. The outer and inner variants differ by a sign on the thickness and by the order in which
 * corners are emitted, which keeps the faces turned the right way.
 */
#include "Litho/Vase.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "Geom2D/NCSpl.h"
#include "Geom2D/Pt2D.h"
#include "Litho/ArcShell.h"
#include "Litho/CurvedFrame.h"
#include "Litho/FlatShell.h"
#include "Litho/Hanger.h"

namespace QOR {

namespace {

// Rounds to the nearest whole count, so 2.6 gives 3 and 0.4 gives 0. NaN and negative values give
// 0, and the cap comes before the cast because converting a double beyond the range of int is
// undefined.
int VaseNear(double x)
{
    const double n = x + 0.5;
    if (!(n > 0))
        return 0;
    return n > 1e8 ? 100000000 : static_cast<int>(n);
}

// What every step of one vase shell shares. Key: C the arc in radians (2 pi when closed); Tb, Tp
// the border's and the plain wall's thickness; Rb the profile's base radius, Rm the mean radius;
// b the border size; u, t the angles inside the side borders; zb0, zt0 the heights inside the
// bottom and top borders, zb, zt the relief's; s0, s1 the relief's angles; cx, cy the axis's
// place in the output; rTop, rBot the profile's top and bottom radius; sg +1 outside, -1 inside.
struct SVaseShell {
    bool ext = false, closed = false, dark = false;
    double C = 0;
    SColor cB{}, white{};
    double Tb = 0, Tp = 0, Rb = 0, Rm = 0, b = 0, u = 0, t = 0, s0 = 0, s1 = 0, rTop = 0, rBot = 0, sg = 0;
    float zb0 = 0, zt0 = 0, zb = 0, zt = 0, cx = 0, cy = 0, H = 0;
    SLithoBuffers* out = nullptr;

    // Angle 0 is the middle of the arc, at the smallest depth cy - rho, and a growing theta moves
    // towards larger x. Height goes out as the second coordinate.
    void P(double theta, double rho, float z, const SColor& c) const
    {
        out->Vertex(cx + static_cast<float>(rho * std::sin(theta)), z, cy - static_cast<float>(rho * std::cos(theta)), c);
    }
};

// The wall's columns and levels: theta the relief's angles, phi those inside the side borders,
// alpha the whole arc's; points the column count with the seam; z and r the levels' heights (top
// first) and profile radii; K, rows the relief's columns and rows.
struct SVaseGrid {
    SLithoAngles theta, phi, alpha;
    int points = 0, levels = 0, K = 0, rows = 0;
    bool relief = false;
    std::vector<float> z;
    std::vector<double> r;
};

SVaseShell VaseShellFrame(const SLithoParams& p, bool ext, double A, double R, float H, SLithoBuffers* out)
{
    SVaseShell s;
    s.ext = ext;
    s.H = H;
    s.out = out;
    const int knots = p.m_knotCount;
    // From kLithoClosedAngle on, the arc counts as a full turn whatever the exact angle, so both
    // ends fall on one seam.
    const bool closed = s.closed = A >= kLithoClosedAngle;
    const double C = s.C = closed ? 2 * std::numbers::pi : std::clamp(A, 0.0, 2 * std::numbers::pi);
    const bool dark = s.dark = p.DarkBorder();
    s.cB = dark ? kLithoGrey : kLithoWhite;
    s.white = kLithoWhite;
    // Without a dark border Tb and Tp are equal, so the plain wall runs into the border without a
    // step.
    s.Tb = dark ? p.m_borderThick : 0.9 * p.m_minThick;
    s.Tp = dark ? p.m_maxThick : 0.9 * p.m_minThick;
    // Rb is the radius of the smooth face before scaling. Outside, R includes the thickness, which
    // is taken off here; inside, R is the smooth face itself and the wall grows towards the axis.
    const double Rb = s.Rb = ext ? R - (dark ? p.m_borderThick : p.m_maxThick) : R;
    double sum = 0;
    for (int k = 0; k < knots; ++k)
        sum += p.m_knotScale[k];
    // The mean radius turns lengths into angles for all heights at once. With Rb = 50 and scales
    // 1, 0.8 and 1.2, Rm is 50 and a 5 mm border takes 0.1 radian.
    const double Rm = s.Rm = Rb * sum / knots;
    const double b = s.b = p.m_borderSize > 0 ? p.m_borderSize : 0;
    // A closed vase has no side borders, so its angles inside them are those of the whole turn.
    const double u = s.u = !closed && b > 0 ? -C / 2 + b / Rm : -C / 2;
    const double t = s.t = !closed && b > 0 ? C / 2 - b / Rm : C / 2;
    // The height by which a dark border stands above the thickest relief. The relief is set back
    // by the same distance, so a border of 5 and a wall of 3 are joined over 2 mm of height, a
    // 45-degree slope.
    const double d = dark ? p.m_borderThick - p.m_maxThick : 0;
    const float zb0 = s.zb0 = static_cast<float>(b), zt0 = s.zt0 = static_cast<float>(H - b);
    s.zb = static_cast<float>(zb0 + d);
    s.zt = static_cast<float>(zt0 - d);
    s.s0 = dark && !closed ? u + d / Rm : u;
    s.s1 = dark && !closed ? t - d / Rm : t;
    // Below half a circle, the arc's ends at radius R land on x = 0 and depth 0 (the left one) or
    // depth 0 alone (the right one). From half a circle on, the axis lies at R, so a circle of
    // radius R touches x = 0 and its middle touches depth 0.
    s.cx = C >= std::numbers::pi ? static_cast<float>(R) : static_cast<float>(R * std::sin(C / 2));
    s.cy = C >= std::numbers::pi ? static_cast<float>(R) : static_cast<float>(R * std::cos(C / 2));
    // Knot 0 is the top of the vase and the last knot its bottom.
    s.rTop = p.m_knotScale[0] * Rb;
    s.rBot = p.m_knotScale[knots - 1] * Rb;
    s.sg = ext ? 1.0 : -1.0;
    return s;
}

// Levels from zt down to zb and their profile radii; the ends are the knots' own radii.
void VaseLevels(const SVaseShell& s, const SLithoParams& p, SVaseGrid* g)
{
    const int knots = p.m_knotCount;
    const double Rb = s.Rb;
    const float zb = s.zb, zt = s.zt;
    const int levels = g->levels;
    // The knots are spread evenly over the model height with the scaled radius as the second
    // coordinate. Only that radius is read back; the heights come from zt and zb.
    CNCSpl<float> profile;
    for (int k = 0; k < knots; ++k)
        profile.AddKnot(CPt2D<float>(static_cast<float>(k * p.m_modelZ / (knots - 1)), static_cast<float>(p.m_knotScale[k] * Rb)));
    std::vector<float>& z = g->z;
    std::vector<double>& r = g->r;
    z.resize(static_cast<size_t>(levels));
    r.resize(static_cast<size_t>(levels));
    // Needs at least two levels, here and in the divisions below.
    const float step = (zt - zb) / static_cast<float>(levels - 1);
    for (int i = 0; i < levels; ++i) {
        // The last level takes zb itself, not the summed steps, so that rounding opens no crack
        // against the bottom band.
        z[size_t(i)] = i == levels - 1 ? zb : zt - static_cast<float>(i) * step;
        // Spreads the levels evenly over the spline's segments. With 4 knots and 36 levels, level
        // 20 gives 60 / 35: segment 1, fraction 0.71. The last level yields a segment past the
        // end, which does no harm because its radius is replaced by rBot.
        const int segment = i * (knots - 1) / (levels - 1);
        const double fraction = static_cast<double>(i) * (knots - 1) / (levels - 1) - segment;
        // The point starts with the base radius, which stands if the spline writes nothing to it.
        CPt2D<float> q(0, static_cast<float>(Rb));
        profile.GetPointAt(segment, fraction, &q);
        r[size_t(i)] = i == 0 ? s.rTop : i == levels - 1 ? s.rBot : static_cast<double>(q.y);
    }
}

// The relief wall from the map v and its bands to the top and bottom borders.
void DrawVaseReliefWall(const SVaseShell& s, const SLithoParams& p, const std::vector<float>& v, const SVaseGrid& g)
{
    const bool ext = s.ext;
    const double Tb = s.Tb, rTop = s.rTop, rBot = s.rBot, sg = s.sg;
    const float zb0 = s.zb0, zt0 = s.zt0;
    const SColor white = s.white;
    const int rows = g.rows, points = g.points;
    const std::vector<float>& z = g.z;
    const std::vector<double>& r = g.r;
    SLithoBuffers* out = s.out;
    auto P = [&s](double theta, double rho, float zz, const SColor& c) { s.P(theta, rho, zz, c); };
    const SLithoRelief wall = LithoReliefWalls(p, v, g.K);
    // A point on the relief face: the profile radius of row i, moved by the local thickness
    // outwards or inwards according to sg.
    auto rel = [&](int i, int l, const SColor& c) {
        P(g.theta(l), r[size_t(i)] + sg * wall.tau[wall.At(i, l)], z[size_t(i)], c);
    };
    // The first function supplies points of the relief face, white or in the photo's colour, and
    // the second points of the smooth face at the bare profile radius, in that colour.
    LithoReliefBands(
        out, rows, points, ext,
        [&](int i, int l, bool coloured) { rel(i, l, coloured ? wall.colour[wall.At(i, l)] : white); },
        [&](int i, int l) { P(g.theta(l), r[size_t(i)], z[size_t(i)], wall.colour[wall.At(i, l)]); });
    // The joining strips carry the border colour only on the outer relief; on the inner one they
    // stay white.
    const SColor cc = ext ? s.cB : white;
    // Joins the first relief row to the lower edge of the top border. The two points of each pair
    // change places between outside and inside, as the face is seen from the other side.
    out->Begin(LithoQuadStrip);
    for (int l = 0; l < points; ++l) {
        if (ext) {
            rel(0, l, cc);
            P(g.phi(l), rTop + Tb, zt0, cc);
        } else {
            P(g.phi(l), rTop - Tb, zt0, cc);
            rel(0, l, cc);
        }
    }
    // The same join at the bottom, with the border point first on the outside because the border
    // now lies below the relief.
    out->Begin(LithoQuadStrip);
    for (int l = 0; l < points; ++l) {
        if (ext) {
            P(g.phi(l), rBot + Tb, zb0, cc);
            rel(rows - 1, l, cc);
        } else {
            rel(rows - 1, l, cc);
            P(g.phi(l), rBot - Tb, zb0, cc);
        }
    }
}

// The plain wall without a photo and, with a dark border, its steps up to the border.
void DrawVasePlainWall(const SVaseShell& s, const SLithoParams& p, const SVaseGrid& g)
{
    const bool ext = s.ext;
    const double Tp = s.Tp, rTop = s.rTop, rBot = s.rBot, sg = s.sg;
    const float zb0 = s.zb0, zt0 = s.zt0, zb = s.zb, zt = s.zt;
    const SColor white = s.white;
    const int levels = g.levels, points = g.points;
    const std::vector<float>& z = g.z;
    const std::vector<double>& r = g.r;
    SLithoBuffers* out = s.out;
    auto P = [&s](double theta, double rho, float zz, const SColor& c) { s.P(theta, rho, zz, c); };
    for (int i = 1; i < levels; ++i) {
        out->Begin(LithoQuadStrip);
        for (int l = 0; l < points; ++l) {
            // For i = 1 the outside emits level 1 and then level 0, the inside level 0 and then
            // level 1; the swap turns the face over.
            const int first = ext ? i : i - 1, second = ext ? i - 1 : i;
            P(g.theta(l), r[size_t(first)] + sg * Tp, z[size_t(first)], white);
            P(g.theta(l), r[size_t(second)] + sg * Tp, z[size_t(second)], white);
        }
    }
    // Without a dark border the wall already ends at the border's height, angle and thickness, and
    // these strips would have no area.
    if (s.dark) {
        const double mT = p.m_maxThick, bT = p.m_borderThick;
        out->Begin(LithoQuadStrip);
        for (int l = 0; l < points; ++l) {
            if (ext) {
                P(g.theta(l), rTop + mT, zt, white);
                P(g.phi(l), rTop + bT, zt0, white);
            } else {
                P(g.phi(l), rTop - bT, zt0, white);
                P(g.theta(l), rTop - mT, zt, white);
            }
        }
        out->Begin(LithoQuadStrip);
        // The pairs keep the top strip's order of wall and border, but here the border is below
        // the wall, so the columns run backwards to keep the facing.
        for (int l = points - 1; l >= 0; --l) {
            if (ext) {
                P(g.theta(l), rBot + mT, zb, white);
                P(g.phi(l), rBot + bT, zb0, white);
            } else {
                P(g.phi(l), rBot - bT, zb0, white);
                P(g.theta(l), rBot - mT, zb, white);
            }
        }
    }
}

// The top and bottom border bands.
void DrawVaseBorderBands(const SVaseShell& s, const SVaseGrid& g)
{
    const bool ext = s.ext;
    const double Tb = s.Tb, rTop = s.rTop, rBot = s.rBot;
    const float zb0 = s.zb0, zt0 = s.zt0, H = s.H;
    const SColor cB = s.cB, white = s.white;
    const int points = g.points;
    SLithoBuffers* out = s.out;
    auto P = [&s](double theta, double rho, float zz, const SColor& c) { s.P(theta, rho, zz, c); };
    // The bands keep the radius of the top or bottom knot over their whole height, as the profile
    // spans only the levels between zt and zb. On an open arc the edge towards the wall uses phi
    // and the far edge alpha, so the band widens to the full arc at the rim.
    out->Begin(LithoQuadStrip);
    for (int l = 0; l < points; ++l) {
        if (ext) {
            P(g.phi(l), rTop + Tb, zt0, cB);
            P(g.alpha(l), rTop + Tb, H, cB);
        } else {
            P(g.alpha(l), rTop - Tb, H, white);
            P(g.phi(l), rTop - Tb, zt0, white);
        }
    }
    out->Begin(LithoQuadStrip);
    for (int l = 0; l < points; ++l) {
        if (ext) {
            P(g.alpha(l), rBot + Tb, 0.0f, cB);
            P(g.phi(l), rBot + Tb, zb0, cB);
        } else {
            P(g.phi(l), rBot - Tb, zb0, white);
            P(g.alpha(l), rBot - Tb, 0.0f, white);
        }
    }
}

// The top rim, then the bottom ring's radii and, unless the revolved base closes it, its rim.
void DrawVaseRims(const SVaseShell& s, const SLithoParams& p, const SVaseGrid& g, double* rInB, double* rOutB)
{
    const bool ext = s.ext;
    const double Tb = s.Tb, rTop = s.rTop, rBot = s.rBot;
    const float H = s.H;
    const SColor white = s.white;
    const int points = g.points;
    SLithoBuffers* out = s.out;
    auto P = [&s](double theta, double rho, float zz, const SColor& c) { s.P(theta, rho, zz, c); };
    // A flat ring across the border's thickness. With rTop = 50 and Tb = 3 it spans 50 to 53
    // outside and 47 to 50 inside.
    out->Begin(LithoQuadStrip);
    for (int l = 0; l < points; ++l) {
        P(g.alpha(l), ext ? rTop + Tb : rTop, H, white);
        P(g.alpha(l), ext ? rTop : rTop - Tb, H, white);
    }
    *rInB = ext ? rBot : rBot - Tb;
    *rOutB = ext ? rBot + Tb : rBot;
    // Asks with the inner radius just stored. The columns run backwards compared with the top rim,
    // which makes this ring face down.
    if (LithoRevoOpenBottom(p, *rInB)) {
        out->Begin(LithoQuadStrip);
        for (int l = points - 1; l >= 0; --l) {
            P(g.alpha(l), *rOutB, 0.0f, white);
            P(g.alpha(l), *rInB, 0.0f, white);
        }
    }
}

// The smooth side, with the bands above and below the relief.
void DrawVaseSmoothSide(const SVaseShell& s, const SVaseGrid& g)
{
    const double rTop = s.rTop, rBot = s.rBot;
    const float zb = s.zb, zt = s.zt, H = s.H;
    const SColor cB = s.cB, white = s.white;
    const int levels = g.levels, points = g.points;
    const std::vector<float>& z = g.z;
    const std::vector<double>& r = g.r;
    SLithoBuffers* out = s.out;
    auto P = [&s](double theta, double rho, float zz, const SColor& c) { s.P(theta, rho, zz, c); };
    const bool bands = zt < H || zb > 0;   // bands of no height would be zero-area faces
    if (s.ext) {
        for (int i = 1; i < levels; ++i) {
            out->Begin(LithoQuadStrip);
            for (int l = 0; l < points; ++l) {
                P(g.alpha(l), r[size_t(i - 1)], z[size_t(i - 1)], white);
                P(g.alpha(l), r[size_t(i)], z[size_t(i)], white);
            }
        }
        if (s.b > 0) {
            out->Begin(LithoQuadStrip);
            for (int l = 0; l < points; ++l) {
                P(g.alpha(l), rTop, H, white);
                P(g.alpha(l), rTop, zt, white);
            }
            out->Begin(LithoQuadStrip);
            for (int l = 0; l < points; ++l) {
                P(g.alpha(l), rBot, zb, white);
                P(g.alpha(l), rBot, 0.0f, white);
            }
        }
    } else {
        // With a relief, the smooth face was already handed to LithoReliefBands, so drawing it
        // here would double it.
        if (!g.relief)
            for (int i = 1; i < levels; ++i) {
                out->Begin(LithoQuadStrip);
                for (int l = 0; l < points; ++l) {
                    P(g.alpha(l), r[size_t(i)], z[size_t(i)], white);
                    P(g.alpha(l), r[size_t(i - 1)], z[size_t(i - 1)], white);
                }
            }
        // The inside shell's smooth face is the one seen from outside, so its bands take the
        // border colour. They start from theta at the wall and open to the whole arc at the rims.
        if (bands) {
            out->Begin(LithoQuadStrip);
            for (int l = 0; l < points; ++l) {
                P(g.theta(l), rTop, zt, cB);
                P(g.alpha(l), rTop, H, cB);
            }
            out->Begin(LithoQuadStrip);
            for (int l = 0; l < points; ++l) {
                P(g.alpha(l), rBot, 0.0f, cB);
                P(g.theta(l), rBot, zb, cB);
            }
        }
    }
}

// The steps: the frame of the shell, the relief map and the profile's levels, then the wall
// (relief or plain), the border bands, the rims, the smooth side and the hangers.
void DrawVaseShell(const SLithoParams& p, bool ext, double A, double R, float H, const float* image, int w, int h,
                   int* nCols, double* rInB, double* rOutB, SLithoBuffers* out)
{
    const int knots = p.m_knotCount;
    // Checked before the frame is built, since the frame reads the last knot's scale and the
    // levels divide by knots - 1.
    if (knots < 2 || knots > 7)
        return;
    const SVaseShell s = VaseShellFrame(p, ext, A, R, H, out);
    const bool closed = s.closed;
    const double C = s.C, s0 = s.s0, s1 = s.s1;
    const float zb = s.zb, zt = s.zt;
    // When the borders leave no room, a single sheet at the base radius stands in for the wall.
    // With H = 100, b = 48 and a 2 mm step, zb and zt are both 50 and this branch is taken. The
    // negated tests also catch NaN.
    if (!(s0 < s1) || !(zb < zt)) {
        out->Begin(LithoQuadStrip);
        for (double a : {-C / 2, C / 2}) {
            s.P(a, s.Rb, ext ? 0.0f : H, s.cB);
            s.P(a, s.Rb, ext ? H : 0.0f, s.cB);
        }
        return;
    }
    // One column per resolution step along the mean circumference: a closed wall with Rm = 50 at
    // 0.5 gives 628.
    const int nx = VaseNear(s.Rm * (s1 - s0) / p.m_resolution);
    const int ny = VaseNear((zt - zb) / p.m_resolution);
    SVaseGrid g;
    int K = 0, rows = 0;
    std::vector<float> v;
    // An image or a grid under two points in either direction falls back to the plain wall.
    g.relief = image && w >= 2 && h >= 2 && nx >= 2 && ny >= 2;
    // Runs before anything is emitted, so a failed map leaves the buffers as they were. From here
    // on the K and rows it returned set the grid, not nx and ny.
    if (g.relief && !LithoCurvedMap(p, image, w, h, nx, ny, zt - zb, closed, &K, &rows, &v))
        return;
    g.K = K;
    g.rows = rows;
    const int n = g.relief ? K : 36;
    g.levels = g.relief ? rows : 36;
    VaseLevels(s, p, &g);
    *nCols = n;
    // All three ranges are cut into the same number of columns, so column l of one can be paired
    // with column l of another in a strip. On a closed shell one more point returns to the seam.
    g.theta = {s0, s1, n, closed};
    g.phi = {s.u, s.t, n, closed};
    g.alpha = {-C / 2, C / 2, n, closed};
    g.points = closed ? n + 1 : n;

    if (g.relief)
        DrawVaseReliefWall(s, p, v, g);
    else
        DrawVasePlainWall(s, p, g);
    // With no border size, the bands' two edges coincide and would have no area.
    if (s.b > 0)
        DrawVaseBorderBands(s, g);
    DrawVaseRims(s, p, g, rInB, rOutB);
    DrawVaseSmoothSide(s, g);
    if (p.m_hanger) {
        // The size is a fifth of the arc's length below half a circle, else a third of the radius:
        // 20 for 1 radian at R = 100, and also 20 for a closed R = 60.
        const float sv = C < std::numbers::pi ? static_cast<float>(C * R) / 5 : static_cast<float>(R) / 3;
        const CPt2D<float> axis(s.cx, s.cy);
        const double rh = ext ? s.rTop : s.rTop - s.Tb;
        DrawHanger(axis, 0, rh, static_cast<float>(s.Tb), sv, H, out);
        // A closed vase gets two more hangers a third of a turn to either side, so it hangs from
        // three evenly spaced points.
        if (closed) {
            DrawHanger(axis, -2.0943951023931953, rh, static_cast<float>(s.Tb), sv, H, out);
            DrawHanger(axis, 2.0943951023931953, rh, static_cast<float>(s.Tb), sv, H, out);
        }
    }
}

}  // namespace

// *nCols, *rInB and *rOutB keep what the caller put there when the shell stops early: a knot count
// out of range, borders that leave no wall, or a failed map. Set them before the call.
void DrawVaseExt(const SLithoParams& p, double A, double R, float H, const float* image, int w, int h, int* nCols,
                 double* rInB, double* rOutB, SLithoBuffers* out)
{
    DrawVaseShell(p, true, A, R, H, image, w, h, nCols, rInB, rOutB, out);
}

void DrawVaseInt(const SLithoParams& p, double A, double R, float H, const float* image, int w, int h, int* nCols,
                 double* rInB, double* rOutB, SLithoBuffers* out)
{
    DrawVaseShell(p, false, A, R, H, image, w, h, nCols, rInB, rOutB, out);
}

}  // namespace QOR
