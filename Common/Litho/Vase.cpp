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

int VaseNear(double x)
{
    const double n = x + 0.5;
    if (!(n > 0))
        return 0;
    return n > 1e8 ? 100000000 : static_cast<int>(n);
}

void DrawVaseShell(const SLithoParams& p, bool ext, double A, double R, float H, const float* image, int w, int h,
                   int* nCols, double* rInB, double* rOutB, SLithoBuffers* out)
{
    const int knots = p.m_knotCount;
    if (knots < 2 || knots > 7)
        return;
    const bool closed = A >= kLithoClosedAngle;
    const double C = closed ? 2 * std::numbers::pi : std::clamp(A, 0.0, 2 * std::numbers::pi);
    const bool dark = p.DarkBorder();
    const SColor cB = dark ? kLithoGrey : kLithoWhite;
    const SColor white = kLithoWhite;
    const double Tb = dark ? p.m_borderThick : 0.9 * p.m_minThick;
    const double Tp = dark ? p.m_maxThick : 0.9 * p.m_minThick;
    const double Rb = ext ? R - (dark ? p.m_borderThick : p.m_maxThick) : R;
    double sum = 0;
    for (int k = 0; k < knots; ++k)
        sum += p.m_knotScale[k];
    const double Rm = Rb * sum / knots;
    const double b = p.m_borderSize > 0 ? p.m_borderSize : 0;
    const double u = !closed && b > 0 ? -C / 2 + b / Rm : -C / 2;
    const double t = !closed && b > 0 ? C / 2 - b / Rm : C / 2;
    const double d = dark ? p.m_borderThick - p.m_maxThick : 0;
    const float zb0 = static_cast<float>(b), zt0 = static_cast<float>(H - b);
    const float zb = static_cast<float>(zb0 + d), zt = static_cast<float>(zt0 - d);
    const double s0 = dark && !closed ? u + d / Rm : u;
    const double s1 = dark && !closed ? t - d / Rm : t;
    const float cx = C >= std::numbers::pi ? static_cast<float>(R) : static_cast<float>(R * std::sin(C / 2));
    const float cy = C >= std::numbers::pi ? static_cast<float>(R) : static_cast<float>(R * std::cos(C / 2));
    const double rTop = p.m_knotScale[0] * Rb, rBot = p.m_knotScale[knots - 1] * Rb;
    const double sg = ext ? 1.0 : -1.0;

    CNCSpl<float> profile;
    for (int k = 0; k < knots; ++k)
        profile.AddKnot(CPt2D<float>(static_cast<float>(k * p.m_modelZ / (knots - 1)), static_cast<float>(p.m_knotScale[k] * Rb)));

    auto P = [&](double theta, double rho, float z, const SColor& c) {
        out->Vertex(cx + static_cast<float>(rho * std::sin(theta)), z, cy - static_cast<float>(rho * std::cos(theta)), c);
    };
    if (!(s0 < s1) || !(zb < zt)) {
        out->Begin(LithoQuadStrip);
        for (double a : {-C / 2, C / 2}) {
            P(a, Rb, ext ? 0.0f : H, cB);
            P(a, Rb, ext ? H : 0.0f, cB);
        }
        return;
    }
    const int nx = VaseNear(Rm * (s1 - s0) / p.m_resolution);
    const int ny = VaseNear((zt - zb) / p.m_resolution);
    int K = 0, rows = 0;
    std::vector<float> v;
    const bool relief = image && w >= 2 && h >= 2 && nx >= 2 && ny >= 2;
    if (relief && !LithoCurvedMap(p, image, w, h, nx, ny, zt - zb, closed, &K, &rows, &v))
        return;
    const int n = relief ? K : 36;
    const int levels = relief ? rows : 36;
    // Levels from zt down to zb and their profile radii; the ends are the knots' own radii.
    std::vector<float> z(static_cast<size_t>(levels));
    std::vector<double> r(static_cast<size_t>(levels));
    const float step = (zt - zb) / static_cast<float>(levels - 1);
    for (int i = 0; i < levels; ++i) {
        z[size_t(i)] = i == levels - 1 ? zb : zt - static_cast<float>(i) * step;
        const int segment = i * (knots - 1) / (levels - 1);
        const double fraction = static_cast<double>(i) * (knots - 1) / (levels - 1) - segment;
        CPt2D<float> q(0, static_cast<float>(Rb));
        profile.GetPointAt(segment, fraction, &q);
        r[size_t(i)] = i == 0 ? rTop : i == levels - 1 ? rBot : static_cast<double>(q.y);
    }
    *nCols = n;
    const SLithoAngles theta{s0, s1, n, closed}, phi{u, t, n, closed}, alpha{-C / 2, C / 2, n, closed};
    const int points = closed ? n + 1 : n;

    if (relief) {
        const SLithoRelief wall = LithoReliefWalls(p, v, K);
        auto rel = [&](int i, int l, const SColor& c) {
            P(theta(l), r[size_t(i)] + sg * wall.tau[wall.At(i, l)], z[size_t(i)], c);
        };
        LithoReliefBands(
            out, rows, points, ext,
            [&](int i, int l, bool coloured) { rel(i, l, coloured ? wall.colour[wall.At(i, l)] : white); },
            [&](int i, int l) { P(theta(l), r[size_t(i)], z[size_t(i)], wall.colour[wall.At(i, l)]); });
        const SColor cc = ext ? cB : white;
        out->Begin(LithoQuadStrip);
        for (int l = 0; l < points; ++l) {
            if (ext) {
                rel(0, l, cc);
                P(phi(l), rTop + Tb, zt0, cc);
            } else {
                P(phi(l), rTop - Tb, zt0, cc);
                rel(0, l, cc);
            }
        }
        out->Begin(LithoQuadStrip);
        for (int l = 0; l < points; ++l) {
            if (ext) {
                P(phi(l), rBot + Tb, zb0, cc);
                rel(rows - 1, l, cc);
            } else {
                rel(rows - 1, l, cc);
                P(phi(l), rBot - Tb, zb0, cc);
            }
        }
    } else {
        for (int i = 1; i < levels; ++i) {
            out->Begin(LithoQuadStrip);
            for (int l = 0; l < points; ++l) {
                const int first = ext ? i : i - 1, second = ext ? i - 1 : i;
                P(theta(l), r[size_t(first)] + sg * Tp, z[size_t(first)], white);
                P(theta(l), r[size_t(second)] + sg * Tp, z[size_t(second)], white);
            }
        }
        if (dark) {
            const double mT = p.m_maxThick, bT = p.m_borderThick;
            out->Begin(LithoQuadStrip);
            for (int l = 0; l < points; ++l) {
                if (ext) {
                    P(theta(l), rTop + mT, zt, white);
                    P(phi(l), rTop + bT, zt0, white);
                } else {
                    P(phi(l), rTop - bT, zt0, white);
                    P(theta(l), rTop - mT, zt, white);
                }
            }
            out->Begin(LithoQuadStrip);
            for (int l = points - 1; l >= 0; --l) {
                if (ext) {
                    P(theta(l), rBot + mT, zb, white);
                    P(phi(l), rBot + bT, zb0, white);
                } else {
                    P(phi(l), rBot - bT, zb0, white);
                    P(theta(l), rBot - mT, zb, white);
                }
            }
        }
    }

    if (b > 0) {
        out->Begin(LithoQuadStrip);
        for (int l = 0; l < points; ++l) {
            if (ext) {
                P(phi(l), rTop + Tb, zt0, cB);
                P(alpha(l), rTop + Tb, H, cB);
            } else {
                P(alpha(l), rTop - Tb, H, white);
                P(phi(l), rTop - Tb, zt0, white);
            }
        }
        out->Begin(LithoQuadStrip);
        for (int l = 0; l < points; ++l) {
            if (ext) {
                P(alpha(l), rBot + Tb, 0.0f, cB);
                P(phi(l), rBot + Tb, zb0, cB);
            } else {
                P(phi(l), rBot - Tb, zb0, white);
                P(alpha(l), rBot - Tb, 0.0f, white);
            }
        }
    }
    out->Begin(LithoQuadStrip);
    for (int l = 0; l < points; ++l) {
        P(alpha(l), ext ? rTop + Tb : rTop, H, white);
        P(alpha(l), ext ? rTop : rTop - Tb, H, white);
    }
    *rInB = ext ? rBot : rBot - Tb;
    *rOutB = ext ? rBot + Tb : rBot;
    if (LithoRevoOpenBottom(p, *rInB)) {
        out->Begin(LithoQuadStrip);
        for (int l = points - 1; l >= 0; --l) {
            P(alpha(l), *rOutB, 0.0f, white);
            P(alpha(l), *rInB, 0.0f, white);
        }
    }
    const bool bands = zt < H || zb > 0;   // bands of no height would be zero-area faces
    if (ext) {
        for (int i = 1; i < levels; ++i) {
            out->Begin(LithoQuadStrip);
            for (int l = 0; l < points; ++l) {
                P(alpha(l), r[size_t(i - 1)], z[size_t(i - 1)], white);
                P(alpha(l), r[size_t(i)], z[size_t(i)], white);
            }
        }
        if (b > 0) {
            out->Begin(LithoQuadStrip);
            for (int l = 0; l < points; ++l) {
                P(alpha(l), rTop, H, white);
                P(alpha(l), rTop, zt, white);
            }
            out->Begin(LithoQuadStrip);
            for (int l = 0; l < points; ++l) {
                P(alpha(l), rBot, zb, white);
                P(alpha(l), rBot, 0.0f, white);
            }
        }
    } else {
        if (!relief)
            for (int i = 1; i < levels; ++i) {
                out->Begin(LithoQuadStrip);
                for (int l = 0; l < points; ++l) {
                    P(alpha(l), r[size_t(i)], z[size_t(i)], white);
                    P(alpha(l), r[size_t(i - 1)], z[size_t(i - 1)], white);
                }
            }
        if (bands) {
            out->Begin(LithoQuadStrip);
            for (int l = 0; l < points; ++l) {
                P(theta(l), rTop, zt, cB);
                P(alpha(l), rTop, H, cB);
            }
            out->Begin(LithoQuadStrip);
            for (int l = 0; l < points; ++l) {
                P(alpha(l), rBot, 0.0f, cB);
                P(theta(l), rBot, zb, cB);
            }
        }
    }
    if (p.m_hanger) {
        const float sv = C < std::numbers::pi ? static_cast<float>(C * R) / 5 : static_cast<float>(R) / 3;
        const CPt2D<float> axis(cx, cy);
        const double rh = ext ? rTop : rTop - Tb;
        DrawHanger(axis, 0, rh, static_cast<float>(Tb), sv, H, out);
        if (closed) {
            DrawHanger(axis, -2.0943951023931953, rh, static_cast<float>(Tb), sv, H, out);
            DrawHanger(axis, 2.0943951023931953, rh, static_cast<float>(Tb), sv, H, out);
        }
    }
}

}  // namespace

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
