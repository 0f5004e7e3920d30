#include "Litho/ArcShell.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "Display/FltImg.h"
#include "Geom2D/Pt2D.h"
#include "Litho/ArcBase.h"
#include "Litho/CurvedFrame.h"
#include "Litho/Flat.h"
#include "Litho/Hanger.h"
#include "Litho/Support.h"

namespace QOR {

namespace {

constexpr double kArcTwoPi = 2 * std::numbers::pi;

// A grid count from a length and the pitch, kept within int range for absurd sizes.
int ArcGridCount(double length, double pitch)
{
    const double n = length / pitch + 0.5;
    if (!(n > 0))
        return 0;
    return n > 1e8 ? 100000000 : static_cast<int>(n);
}

// The shell's frame: the vertex of radius r at angle alpha and height y.
struct SArcFrame {
    float t = 0, u = 0;
    SLithoBuffers* out = nullptr;
    void P(double alpha, double r, float y, const SColor& c) const
    {
        out->Vertex(t + static_cast<float>(std::sin(alpha) * r), y, u - static_cast<float>(std::cos(alpha) * r), c);
    }
};

// What every step of one arc shell shares. Key: m the arc in radians, hs its half; Tb, Tp the
// border's and the plain wall's thickness; rS the smooth surface's radius, rB the border
// surface's, rLo, rHi the rim's inner and outer; bs the border size; phi0, phi1 the angles inside
// the side borders, th0, th1 the relief's; yb0, yb1 the heights inside the bottom and top
// borders, yr0, yr1 the relief's; f the frame that places the vertices.
struct SArcShell {
    bool ext = false, closed = false, dark = false, border = false;
    SColor cB{}, white{};
    double R = 0, m = 0, hs = 0, Tb = 0, Tp = 0, rS = 0, rB = 0, rLo = 0, rHi = 0, bs = 0;
    double phi0 = 0, phi1 = 0, th0 = 0, th1 = 0;
    float H = 0, yb0 = 0, yb1 = 0, yr0 = 0, yr1 = 0;
    SArcFrame f;
    SLithoBuffers* out = nullptr;
};

// The wall's columns and rows. Key: K, N the relief's columns and rows on the photo path (0
// without a photo), n the column count, points that with the seam; rho and colour the relief's
// radius and colour per cell, ys the rows' heights (top first); theta the relief's angles, phi
// those inside the side borders, psi the whole arc's.
struct SArcGrid {
    int n = 36, K = 0, N = 0, points = 0;
    std::vector<double> rho;
    std::vector<SColor> colour;
    std::vector<float> ys;
    SLithoAngles theta, phi, psi;
};

SArcShell ArcShellFrame(const SLithoParams& p, bool ext, double A, double R, float H, SLithoBuffers* out)
{
    SArcShell s;
    s.ext = ext;
    s.R = R;
    s.H = H;
    s.out = out;
    const bool dark = s.dark = p.DarkBorder();
    s.cB = dark ? kLithoGrey : kLithoWhite;
    s.white = kLithoWhite;
    const bool closed = s.closed = A >= kLithoClosedAngle;
    const double m = s.m = std::clamp(closed ? kArcTwoPi : A, 0.0, kArcTwoPi);
    const double hs = s.hs = m / 2;
    const double Tb = s.Tb = dark ? p.m_borderThick : 0.9 * p.m_minThick;
    s.Tp = dark ? p.m_maxThick : 0.9 * p.m_minThick;
    const double rS = s.rS = ext ? R - (dark ? p.m_borderThick : p.m_maxThick) : R;
    const double rB = s.rB = ext ? rS + Tb : R - Tb;
    s.rLo = ext ? rS : rB;
    s.rHi = ext ? rB : rS;

    const bool border = s.border = p.m_borderSize > 0;
    const double bs = s.bs = border ? p.m_borderSize : 0;
    double phi0 = -hs, phi1 = hs;
    if (!closed && border) {
        phi0 = -hs + bs / rS;
        phi1 = hs - bs / rS;
    }
    const float yb0 = border ? static_cast<float>(bs) : 0.0f;
    const float yb1 = border ? static_cast<float>(H - bs) : H;
    double th0 = phi0, th1 = phi1;
    float yr0 = yb0, yr1 = yb1;
    if (dark) {
        const double e = p.m_borderThick - p.m_maxThick;
        yr0 = static_cast<float>(yb0 + e);
        yr1 = static_cast<float>(yb1 - e);
        if (!closed) {
            th0 = phi0 + e / rS;
            th1 = phi1 - e / rS;
        }
    }
    s.phi0 = phi0;
    s.phi1 = phi1;
    s.yb0 = yb0;
    s.yb1 = yb1;
    s.th0 = th0;
    s.th1 = th1;
    s.yr0 = yr0;
    s.yr1 = yr1;
    s.f.out = out;
    s.f.t = m < std::numbers::pi ? static_cast<float>(std::sin(hs) * R) : static_cast<float>(R);
    s.f.u = m < std::numbers::pi ? static_cast<float>(std::cos(hs) * R) : static_cast<float>(R);
    return s;
}

// The relief map of the photo on the grid (U by S, see LithoCurvedMap), then the relief's radii,
// colours and row heights. False, with nothing written, when the crop is under 2 pixels.
bool ArcReliefMap(const SArcShell& s, const SLithoParams& p, const float* image, int w, int h, int U, int S,
                  double sideSign, int* nCols, SArcGrid* g)
{
    const bool closed = s.closed;
    const float yr0 = s.yr0, yr1 = s.yr1;
    int& K = g->K;
    int& N = g->N;
    std::vector<float> values;
    if (!LithoCurvedMap(p, image, w, h, U, S, yr1 - yr0, closed, &K, &N, &values))
        return false;
    *nCols = K;
    SLithoRelief relief = LithoReliefWalls(p, values, K);
    g->rho.resize(relief.tau.size());
    for (size_t k = 0; k < relief.tau.size(); ++k)
        g->rho[k] = s.rS + sideSign * relief.tau[k];
    g->colour = std::move(relief.colour);
    std::vector<float>& ys = g->ys;
    ys.resize(static_cast<size_t>(N));
    const float step = (yr1 - yr0) / static_cast<float>(N - 1);
    for (int i = 0; i < N; ++i)
        ys[size_t(i)] = i == N - 1 ? yr0 : yr1 - static_cast<float>(i) * step;
    g->n = K;
    g->theta = SLithoAngles{s.th0, s.th1, K, closed};
    g->phi = SLithoAngles{s.phi0, s.phi1, K, closed};
    return true;
}

// The relief wall, with the colour layer of an inside relief, its bands to the borders and, open,
// its ends.
void DrawArcReliefWall(const SArcShell& s, const SArcGrid& g)
{
    const bool ext = s.ext;
    const double R = s.R, rB = s.rB, phi0 = s.phi0, phi1 = s.phi1;
    const float yb0 = s.yb0, yb1 = s.yb1;
    const SColor white = s.white;
    const int K = g.K, N = g.N, points = g.points;
    const std::vector<SColor>& colour = g.colour;
    const SArcFrame& f = s.f;
    SLithoBuffers* out = s.out;
    auto at = [&](int i, int j) { return static_cast<size_t>(i) * static_cast<size_t>(K) + static_cast<size_t>(j % K); };
    auto relief = [&](int i, int j, const SColor& c) { f.P(g.theta(j), g.rho[at(i, j)], g.ys[size_t(i)], c); };
    const size_t cells = static_cast<size_t>(points) * static_cast<size_t>(N) * (ext ? 2 : 4);
    out->vertices.reserve(out->vertices.size() + 3 * cells + 3 * static_cast<size_t>(12 * points + 4 * N + 64));
    out->colours.reserve(out->colours.size() + cells + static_cast<size_t>(12 * points + 4 * N + 64));
    for (int i = 1; i < N; ++i) {
        out->Begin(LithoQuadStrip);
        for (int j = 0; j < points; ++j) {
            if (ext) {
                relief(i, j, colour[at(i, j)]);
                relief(i - 1, j, colour[at(i - 1, j)]);
            } else {
                relief(i - 1, j, white);
                relief(i, j, white);
            }
        }
        if (!ext) {
            out->Begin(LithoQuadStrip);
            for (int j = 0; j < points; ++j) {
                f.P(g.theta(j), R, g.ys[size_t(i)], colour[at(i, j)]);
                f.P(g.theta(j), R, g.ys[size_t(i - 1)], colour[at(i - 1, j)]);
            }
        }
    }
    const SColor cT = ext ? s.cB : white;
    out->Begin(LithoQuadStrip);
    for (int j = 0; j < points; ++j) {
        if (ext) {
            relief(0, j, cT);
            f.P(g.phi(j), rB, yb1, cT);
        } else {
            f.P(g.phi(j), rB, yb1, cT);
            relief(0, j, cT);
        }
    }
    out->Begin(LithoQuadStrip);
    for (int j = 0; j < points; ++j) {
        if (ext) {
            f.P(g.phi(j), rB, yb0, cT);
            relief(N - 1, j, cT);
        } else {
            relief(N - 1, j, cT);
            f.P(g.phi(j), rB, yb0, cT);
        }
    }
    if (!s.closed) {
        out->Begin(LithoPolygon);
        f.P(phi0, rB, ext ? yb1 : yb0, cT);
        for (int i = 0; i < N; ++i)
            relief(ext ? i : N - 1 - i, 0, cT);
        f.P(phi0, rB, ext ? yb0 : yb1, cT);
        TriangulateSkirt(out);
        out->Begin(LithoPolygon);
        f.P(phi1, rB, ext ? yb0 : yb1, cT);
        for (int i = 0; i < N; ++i)
            relief(ext ? N - 1 - i : i, K - 1, cT);
        f.P(phi1, rB, ext ? yb1 : yb0, cT);
        TriangulateSkirt(out);
    }
}

// The plain band without a photo at radius rP and, with a dark border, its steps up to the border.
void DrawArcPlainWall(const SArcShell& s, const SArcGrid& g, double sideSign, int* nCols)
{
    const bool ext = s.ext;
    const double rB = s.rB, th0 = s.th0, th1 = s.th1, phi0 = s.phi0, phi1 = s.phi1;
    const float yb0 = s.yb0, yb1 = s.yb1, yr0 = s.yr0, yr1 = s.yr1;
    const SColor white = s.white;
    const int points = g.points;
    const SArcFrame& f = s.f;
    SLithoBuffers* out = s.out;
    *nCols = 36;
    const double rP = s.rS + sideSign * s.Tp;
    out->Begin(LithoQuadStrip);
    for (int j = 0; j < points; ++j) {
        f.P(g.theta(j), rP, ext ? yr0 : yr1, white);
        f.P(g.theta(j), rP, ext ? yr1 : yr0, white);
    }
    if (s.dark) {
        auto pair = [&](double a, float ya, double b, float yb, bool plainFirst) {
            if (plainFirst == ext) {
                f.P(a, rP, ya, white);
                f.P(b, rB, yb, white);
            } else {
                f.P(b, rB, yb, white);
                f.P(a, rP, ya, white);
            }
        };
        out->Begin(LithoQuadStrip);
        for (int j = 0; j < points; ++j)
            pair(g.theta(j), yr1, g.phi(j), yb1, true);
        out->Begin(LithoQuadStrip);
        for (int j = points - 1; j >= 0; --j)
            pair(g.theta(j), yr0, g.phi(j), yb0, true);
        if (!s.closed) {
            out->Begin(LithoQuadStrip);
            pair(th0, yr0, phi0, yb0, true);
            pair(th0, yr1, phi0, yb1, true);
            out->Begin(LithoQuadStrip);
            pair(th1, yr0, phi1, yb0, false);
            pair(th1, yr1, phi1, yb1, false);
        }
    }
}

// Border bands on the border surface.
void DrawArcBorderBands(const SArcShell& s, const SArcGrid& g)
{
    const bool ext = s.ext;
    const double rB = s.rB, hs = s.hs, phi0 = s.phi0, phi1 = s.phi1;
    const float H = s.H, yb0 = s.yb0, yb1 = s.yb1;
    const int points = g.points;
    const SArcFrame& f = s.f;
    SLithoBuffers* out = s.out;
    const SColor cBand = ext ? s.cB : s.white;
    auto bandPair = [&](double a, float ya, double b, float yb) {
        if (ext) {
            f.P(a, rB, ya, cBand);
            f.P(b, rB, yb, cBand);
        } else {
            f.P(b, rB, yb, cBand);
            f.P(a, rB, ya, cBand);
        }
    };
    out->Begin(LithoQuadStrip);
    for (int j = 0; j < points; ++j)
        bandPair(g.phi(j), yb1, g.psi(j), H);
    out->Begin(LithoQuadStrip);
    for (int j = 0; j < points; ++j)
        bandPair(g.psi(j), 0.0f, g.phi(j), yb0);
    if (!s.closed) {
        out->Begin(LithoQuadStrip);
        bandPair(phi0, yb0, -hs, 0.0f);
        bandPair(phi0, yb1, -hs, H);
        out->Begin(LithoQuadStrip);
        bandPair(hs, 0.0f, phi1, yb0);
        bandPair(hs, H, phi1, yb1);
    }
}

// The top rim, the bottom one unless a base will close the shell, and an open arc's end faces.
void DrawArcRimsAndEnds(const SArcShell& s, const SLithoParams& p, const SArcGrid& g)
{
    const bool ext = s.ext;
    const double R = s.R, hs = s.hs, rB = s.rB, rLo = s.rLo, rHi = s.rHi;
    const float H = s.H;
    const SColor white = s.white;
    const int N = g.N, points = g.points;
    const SArcFrame& f = s.f;
    SLithoBuffers* out = s.out;
    // Rims.
    out->Begin(LithoQuadStrip);
    for (int j = 0; j < points; ++j) {
        f.P(g.psi(j), rHi, H, white);
        f.P(g.psi(j), rLo, H, white);
    }
    bool bottomRim = false;
    if (p.m_shape == LPArc)
        bottomRim = !(p.m_baseLength > 0 && p.m_arcAngle <= 300);   // a wider arc gets no base
    else if (p.m_shape == LPCylinder)
        bottomRim = LithoRevoOpenBottom(p, rLo);
    if (bottomRim) {
        out->Begin(LithoQuadStrip);
        for (int j = points - 1; j >= 0; --j) {
            f.P(g.psi(j), rHi, 0.0f, white);
            f.P(g.psi(j), rLo, 0.0f, white);
        }
    }

    // End faces of an open arc.
    if (!s.closed) {
        if (ext || !(g.K > 0) || s.border) {
            out->Begin(LithoQuadStrip);
            f.P(-hs, rHi, 0.0f, white);
            f.P(-hs, rLo, 0.0f, white);
            f.P(-hs, rHi, H, white);
            f.P(-hs, rLo, H, white);
            out->Begin(LithoQuadStrip);
            f.P(hs, rLo, 0.0f, white);
            f.P(hs, rHi, 0.0f, white);
            f.P(hs, rLo, H, white);
            f.P(hs, rHi, H, white);
        } else {
            out->Begin(LithoPolygon);
            f.P(-hs, rB, H, white);
            for (int i = 0; i < N; ++i)
                f.P(-hs, R, g.ys[size_t(i)], white);
            f.P(-hs, rB, 0.0f, white);
            TriangulateSkirt(out);
            out->Begin(LithoPolygon);
            f.P(hs, rB, 0.0f, white);
            for (int i = N - 1; i >= 0; --i)
                f.P(hs, R, g.ys[size_t(i)], white);
            f.P(hs, rB, H, white);
            TriangulateSkirt(out);
        }
    }
}

// The smooth surface.
void DrawArcSmoothSurface(const SArcShell& s, const SArcGrid& g)
{
    const double R = s.R, hs = s.hs, rS = s.rS, th0 = s.th0, th1 = s.th1;
    const float H = s.H, yr0 = s.yr0, yr1 = s.yr1;
    const SColor cB = s.cB, white = s.white;
    const int N = g.N, points = g.points;
    const SArcFrame& f = s.f;
    SLithoBuffers* out = s.out;
    if (s.ext) {
        out->Begin(LithoQuadStrip);
        for (int j = 0; j < points; ++j) {
            f.P(g.psi(j), rS, H, white);
            f.P(g.psi(j), rS, 0.0f, white);
        }
    } else if (!(g.K > 0)) {
        out->Begin(LithoQuadStrip);
        for (int j = 0; j < points; ++j) {
            f.P(g.psi(j), R, 0.0f, white);
            f.P(g.psi(j), R, H, white);
        }
    } else if (s.border) {
        out->Begin(LithoQuadStrip);
        for (int j = 0; j < points; ++j) {
            f.P(g.theta(j), R, yr1, cB);
            f.P(g.psi(j), R, H, cB);
        }
        out->Begin(LithoQuadStrip);
        for (int j = 0; j < points; ++j) {
            f.P(g.psi(j), R, 0.0f, cB);
            f.P(g.theta(j), R, yr0, cB);
        }
        if (!s.closed) {
            out->Begin(LithoPolygon);
            f.P(-hs, R, H, cB);
            for (int i = 0; i < N; ++i)
                f.P(th0, R, g.ys[size_t(i)], cB);
            f.P(-hs, R, 0.0f, cB);
            TriangulateSkirt(out);
            out->Begin(LithoPolygon);
            f.P(hs, R, 0.0f, cB);
            for (int i = N - 1; i >= 0; --i)
                f.P(th1, R, g.ys[size_t(i)], cB);
            f.P(hs, R, H, cB);
            TriangulateSkirt(out);
        }
    }
}

// The steps: the frame of the shell and its rim, the relief map, then the wall (relief or plain),
// the border bands, the rims and end faces, the smooth surface and the hangers.
void DrawArcShell(const SLithoParams& p, bool ext, double A, double R, float H, const float* image, int w, int h,
                  int* nCols, double* rimIn, double* rimOut, SLithoBuffers* out)
{
    const SArcShell s = ArcShellFrame(p, ext, A, R, H, out);
    const bool closed = s.closed;
    const double hs = s.hs, rS = s.rS, th0 = s.th0, th1 = s.th1;
    const float yr0 = s.yr0, yr1 = s.yr1;
    *rimIn = s.rLo;
    *rimOut = s.rHi;

    // No room for a relief: one strip on the smooth surface.
    if (!(th0 < th1) || !(yr0 < yr1)) {
        *nCols = 0;
        out->Begin(LithoQuadStrip);
        for (double a : {-hs, hs}) {
            s.f.P(a, rS, ext ? 0.0f : H, s.cB);
            s.f.P(a, rS, ext ? H : 0.0f, s.cB);
        }
        return;
    }
    const int U = ArcGridCount(rS * (th1 - th0), p.m_resolution);
    const int S = ArcGridCount(static_cast<float>(yr1 - yr0), p.m_resolution);
    const double sideSign = ext ? 1.0 : -1.0;

    SArcGrid g;
    g.theta = SLithoAngles{th0, th1, 36, closed};
    g.phi = SLithoAngles{s.phi0, s.phi1, 36, closed};
    if (image && w >= 2 && h >= 2 && U >= 2 && S >= 2) {
        if (!ArcReliefMap(s, p, image, w, h, U, S, sideSign, nCols, &g))
            return;
    }
    const int n = g.n;
    g.points = closed ? n + 1 : n;
    g.psi = SLithoAngles{-hs, hs, n, closed};

    if (g.K > 0)
        DrawArcReliefWall(s, g);
    else
        DrawArcPlainWall(s, g, sideSign, nCols);
    if (s.border)
        DrawArcBorderBands(s, g);
    DrawArcRimsAndEnds(s, p, g);
    DrawArcSmoothSurface(s, g);

    if (p.m_hanger) {
        const float sv = s.m < std::numbers::pi ? static_cast<float>(s.m * R) / 5 : static_cast<float>(R) / 3;
        const CPt2D<float> axis(s.f.t, s.f.u);
        DrawHanger(axis, 0, s.rLo, static_cast<float>(s.Tb), sv, H, out);
        if (closed) {
            DrawHanger(axis, -kArcTwoPi / 3, s.rLo, static_cast<float>(s.Tb), sv, H, out);
            DrawHanger(axis, kArcTwoPi / 3, s.rLo, static_cast<float>(s.Tb), sv, H, out);
        }
    }
}

}  // namespace

bool LithoRevoOpenBottom(const SLithoParams& p, double rimIn)
{
    return !p.m_solidBase &&
           (p.m_socketDiameter <= 0 || p.m_socketDiameter * 0.5 + p.m_baseThick >= 0.99 * rimIn);
}

void DrawArcExt(const SLithoParams& p, double A, double R, float H, const float* image, int w, int h, int* nCols,
                double* rimIn, double* rimOut, SLithoBuffers* out)
{
    DrawArcShell(p, true, A, R, H, image, w, h, nCols, rimIn, rimOut, out);
}

void DrawArcInt(const SLithoParams& p, double A, double R, float H, const float* image, int w, int h, int* nCols,
                double* rimIn, double* rimOut, SLithoBuffers* out)
{
    DrawArcShell(p, false, A, R, H, image, w, h, nCols, rimIn, rimOut, out);
}

bool DrawArc(const SLithoParams& p, const std::vector<CFltImg>& photos, CNebFile* doc, SLithoBuffers* out,
             const SLithoReport& report)
{
    if (!LithoCheckInput(p, photos, report))
        return false;
    SLithoParams q = p;
    const double A = p.m_arcAngle * std::numbers::pi / 180;
    const double H = p.m_baseLength > 0 ? p.m_modelZ - p.m_baseThick : p.m_modelZ;
    const CFltImg* photo = !photos.empty() && photos[0].Data() && photos[0].Width() > 0 ? &photos[0] : nullptr;
    const int w = photo ? photo->Width() : 0, h = photo ? photo->Height() : 0;
    const double R = photo ? w * H / (h * A) : H / A;
    const bool dark = p.DarkBorder();
    const double Tb = dark ? p.m_borderThick : 0.9 * p.m_minThick;
    if (!(R > std::max(p.m_exterior ? (dark ? p.m_borderThick : p.m_maxThick) : Tb, p.m_maxThick)) || !std::isfinite(R)) {
        report.Message(QOR_UI_TEXT("The arc's radius is too small for its wall."));
        return false;
    }
    bool base = p.m_baseLength > 0 && p.m_arcAngle <= 300;
    if (base) {
        const double ri = p.m_exterior ? R - (dark ? p.m_borderThick : p.m_maxThick) : R - Tb;
        if (!LithoArcTabFits(p, A, R, ri)) {
            q.m_baseLength = 0;   // the shell closes its own bottom
            base = false;
        }
    }
    const size_t floats = out->vertices.size(), prims = out->starts.size();
    int N = 0;
    double rIn = 0, rOut = 0;
    auto shell = [&] {
        (p.m_exterior ? DrawArcExt : DrawArcInt)(q, A, R, static_cast<float>(H), photo ? photo->Data() : nullptr, w, h,
                                                 &N, &rIn, &rOut, out);
    };
    shell();
    // The socket's hole must keep clear of the shell's bottom edge, whose points the shell sets;
    // when it does not, the shell is drawn again closing its own bottom.
    if (base && N >= 2 && !LithoArcHoleClear(q, A, R, N, rIn)) {
        out->Truncate(floats, prims);
        q.m_baseLength = 0;
        base = false;
        shell();
    }
    if (out->vertices.size() == floats) {
        report.Message(QOR_UI_TEXT("The photo is too narrow for the shape of the arc."));
        return false;
    }
    if (N < 2) {
        out->Truncate(floats, prims);
        report.Message(QOR_UI_TEXT("The border leaves no room for the photo."));
        return false;
    }
    if (base)
        DrawArcBase(q, A, R, N, rIn, rOut, out);
    else if (p.m_baseLength > 0 && p.m_arcAngle <= 300)
        report.Message(QOR_UI_TEXT("The base's front tab does not fit the arc: the arc stands without its base."));
    if (p.m_support && p.m_arcAngle <= 150 && doc)
        DrawSupport(p, photos, doc);
    return true;
}

}  // namespace QOR
