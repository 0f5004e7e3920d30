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

int ConeNear(double x)
{
    const double n = x + 0.5;
    if (!(n > 0))
        return 0;
    return n > 1e8 ? 100000000 : static_cast<int>(n);
}

void DrawConeShell(const SLithoParams& p, bool ext, double A, double rT, double rB, float H, const float* image, int w,
                   int h, int* nCols, double* rIn, double* rOut, float* zIn, float* zOut, SLithoBuffers* out)
{
    const bool closed = A >= kLithoClosedAngle;
    const double C = closed ? 2 * std::numbers::pi : std::clamp(A, 0.0, 2 * std::numbers::pi);
    const bool dark = p.DarkBorder();
    const SColor cB = dark ? kLithoGrey : kLithoWhite;
    const SColor white = kLithoWhite;
    const double Tb = dark ? p.m_borderThick : 0.9 * p.m_minThick;
    const double Tp = dark ? p.m_maxThick : 0.9 * p.m_minThick;
    const double Rmax = std::max(rT, rB);
    double qT = rT, qB = rB;
    if (ext) {
        const double tT = dark ? p.m_borderThick * rT / Rmax : p.m_maxThick;
        const double tB = dark ? p.m_borderThick * rB / Rmax : p.m_maxThick;
        qT = rT - tT;
        qB = rB - tB;
    }
    const double Rm = ext ? (rT + rB) / 2 - (dark ? p.m_borderThick : p.m_maxThick) : (rT + rB) / 2;
    const double L = std::sqrt(static_cast<double>(H * H) + (qB - qT) * (qB - qT));
    const double nH = H / L, nV = (qB - qT) / L;
    const double sigma = ext ? 1.0 : -1.0;
    const double b = p.m_borderSize > 0 ? p.m_borderSize : 0;
    const double u = !closed && b > 0 ? -C / 2 + b / Rm : -C / 2;
    const double t = !closed && b > 0 ? C / 2 - b / Rm : C / 2;
    const double d = dark ? p.m_borderThick - p.m_maxThick : 0;
    const float zb0 = static_cast<float>(b), zt0 = static_cast<float>(H - b);
    const float zb = static_cast<float>(zb0 + d), zt = static_cast<float>(zt0 - d);
    const double s0 = dark && !closed ? u + d / Rm : u;
    const double s1 = dark && !closed ? t - d / Rm : t;
    const float cx = C >= std::numbers::pi ? static_cast<float>(Rmax) : static_cast<float>(Rmax * std::sin(C / 2));
    const float cy = C >= std::numbers::pi ? static_cast<float>(Rmax) : static_cast<float>(Rmax * std::cos(C / 2));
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
    // The point at angle theta on the reference line at height z, e off it along the normal.
    auto P = [&](double theta, float z, double e, const SColor& c) {
        const double rho = qB + z * (qT - qB) / H + sigma * e * nH;
        const float y = z + static_cast<float>(sigma * e * nV);
        out->Vertex(cx + static_cast<float>(rho * std::sin(theta)), y, cy - static_cast<float>(rho * std::cos(theta)), c);
    };
    auto pair = [&](bool firstA, auto&& a, auto&& bb) {
        if (firstA) {
            a();
            bb();
        } else {
            bb();
            a();
        }
    };

    if (!(s0 < s1) || !(zb < zt)) {
        out->Begin(LithoQuadStrip);
        for (double a : {-C / 2, C / 2}) {
            P(a, ext ? 0.0f : H, 0, cB);
            P(a, ext ? H : 0.0f, 0, cB);
        }
        return;
    }
    const int nx = ConeNear(Rm * (s1 - s0) / p.m_resolution);
    const int ny = ConeNear((zt - zb) / p.m_resolution);
    int K = 0, rows = 0;
    std::vector<float> v;
    const bool relief = image && w >= 2 && h >= 2 && nx >= 2 && ny >= 2;
    if (relief && !LithoCurvedMap(p, image, w, h, nx, ny, zt - zb, closed, &K, &rows, &v))
        return;
    const int n = relief ? K : 36;
    *nCols = n;
    const SLithoAngles theta{s0, s1, n, closed}, phi{u, t, n, closed}, alpha{-C / 2, C / 2, n, closed};
    const int points = closed ? n + 1 : n;
    std::vector<float> z;
    if (relief) {
        z.resize(static_cast<size_t>(rows));
        const float step = (zt - zb) / static_cast<float>(rows - 1);
        for (int i = 0; i < rows; ++i)
            z[size_t(i)] = i == rows - 1 ? zb : zt - static_cast<float>(i) * step;
    }

    if (relief) {
        const SLithoRelief wall = LithoReliefWalls(p, v, K);
        auto rel = [&](int i, int l, const SColor& c) { P(theta(l), z[size_t(i)], wall.tau[wall.At(i, l)], c); };
        LithoReliefBands(
            out, rows, points, ext,
            [&](int i, int l, bool coloured) { rel(i, l, coloured ? wall.colour[wall.At(i, l)] : white); },
            [&](int i, int l) { P(theta(l), z[size_t(i)], 0, wall.colour[wall.At(i, l)]); });
        const SColor cc = ext ? cB : white;
        out->Begin(LithoQuadStrip);
        for (int l = 0; l < points; ++l)
            pair(ext, [&] { rel(0, l, cc); }, [&] { P(phi(l), zt0, Tb, cc); });
        out->Begin(LithoQuadStrip);
        for (int l = 0; l < points; ++l)
            pair(!ext, [&] { rel(rows - 1, l, cc); }, [&] { P(phi(l), zb0, Tb, cc); });
        if (!closed) {
            out->Begin(LithoPolygon);
            P(u, ext ? zt0 : zb0, Tb, cc);
            for (int i = 0; i < rows; ++i)
                rel(ext ? i : rows - 1 - i, 0, cc);
            P(u, ext ? zb0 : zt0, Tb, cc);
            TriangulateSkirt(out);
            out->Begin(LithoPolygon);
            P(t, ext ? zb0 : zt0, Tb, cc);
            for (int i = 0; i < rows; ++i)
                rel(ext ? rows - 1 - i : i, K - 1, cc);
            P(t, ext ? zt0 : zb0, Tb, cc);
            TriangulateSkirt(out);
        }
    } else {
        out->Begin(LithoQuadStrip);
        for (int l = 0; l < points; ++l) {
            P(theta(l), ext ? zb : zt, Tp, white);
            P(theta(l), ext ? zt : zb, Tp, white);
        }
        if (dark) {
            const double mT = p.m_maxThick, bT = p.m_borderThick;
            out->Begin(LithoQuadStrip);
            for (int l = 0; l < points; ++l)
                pair(ext, [&] { P(theta(l), zt, mT, white); }, [&] { P(phi(l), zt0, bT, white); });
            out->Begin(LithoQuadStrip);
            for (int l = points - 1; l >= 0; --l)
                pair(ext, [&] { P(theta(l), zb, mT, white); }, [&] { P(phi(l), zb0, bT, white); });
            if (!closed) {
                out->Begin(LithoQuadStrip);
                pair(ext, [&] { P(s0, zb, mT, white); }, [&] { P(u, zb0, bT, white); });
                pair(ext, [&] { P(s0, zt, mT, white); }, [&] { P(u, zt0, bT, white); });
                out->Begin(LithoQuadStrip);
                pair(!ext, [&] { P(s1, zb, mT, white); }, [&] { P(t, zb0, bT, white); });
                pair(!ext, [&] { P(s1, zt, mT, white); }, [&] { P(t, zt0, bT, white); });
            }
        }
    }

    // Border bands on the relief side.
    if (b > 0) {
        const SColor cc = ext ? cB : white;
        out->Begin(LithoQuadStrip);
        for (int l = 0; l < points; ++l)
            pair(ext, [&] { P(phi(l), zt0, Tb, cc); }, [&] { P(alpha(l), H, Tb, cc); });
        out->Begin(LithoQuadStrip);
        for (int l = 0; l < points; ++l)
            pair(ext, [&] { P(alpha(l), 0.0f, Tb, cc); }, [&] { P(phi(l), zb0, Tb, cc); });
        if (!closed) {
            out->Begin(LithoQuadStrip);
            pair(ext, [&] { P(u, zb0, Tb, cc); }, [&] { P(-C / 2, 0.0f, Tb, cc); });
            pair(ext, [&] { P(u, zt0, Tb, cc); }, [&] { P(-C / 2, H, Tb, cc); });
            out->Begin(LithoQuadStrip);
            pair(ext, [&] { P(C / 2, 0.0f, Tb, cc); }, [&] { P(t, zb0, Tb, cc); });
            pair(ext, [&] { P(C / 2, H, Tb, cc); }, [&] { P(t, zt0, Tb, cc); });
        }
    }
    // Rims: the outer point first.
    out->Begin(LithoQuadStrip);
    for (int l = 0; l < points; ++l)
        pair(ext, [&] { P(alpha(l), H, Tb, white); }, [&] { P(alpha(l), H, 0, white); });
    if (LithoRevoOpenBottom(p, *rIn)) {
        out->Begin(LithoQuadStrip);
        for (int l = points - 1; l >= 0; --l)
            pair(ext, [&] { P(alpha(l), 0.0f, Tb, white); }, [&] { P(alpha(l), 0.0f, 0, white); });
    }
    // Side faces of an open shell.
    if (!closed) {
        if (ext || !relief || b > 0) {
            out->Begin(LithoQuadStrip);
            pair(ext, [&] { P(-C / 2, 0.0f, Tb, white); }, [&] { P(-C / 2, 0.0f, 0, white); });
            pair(ext, [&] { P(-C / 2, H, Tb, white); }, [&] { P(-C / 2, H, 0, white); });
            out->Begin(LithoQuadStrip);
            pair(!ext, [&] { P(C / 2, 0.0f, Tb, white); }, [&] { P(C / 2, 0.0f, 0, white); });
            pair(!ext, [&] { P(C / 2, H, Tb, white); }, [&] { P(C / 2, H, 0, white); });
        } else {
            out->Begin(LithoPolygon);
            P(-C / 2, H, Tb, white);
            for (int i = 0; i < rows; ++i)
                P(-C / 2, z[size_t(i)], 0, white);
            P(-C / 2, 0.0f, Tb, white);
            TriangulateSkirt(out);
            out->Begin(LithoPolygon);
            P(C / 2, 0.0f, Tb, white);
            for (int i = rows - 1; i >= 0; --i)
                P(C / 2, z[size_t(i)], 0, white);
            P(C / 2, H, Tb, white);
            TriangulateSkirt(out);
        }
    }
    // The smooth side.
    if (ext) {
        out->Begin(LithoQuadStrip);
        for (int l = 0; l < points; ++l) {
            P(alpha(l), H, 0, white);
            P(alpha(l), 0.0f, 0, white);
        }
    } else if (!relief) {
        out->Begin(LithoQuadStrip);
        for (int l = 0; l < points; ++l) {
            P(alpha(l), 0.0f, 0, white);
            P(alpha(l), H, 0, white);
        }
    } else if (b > 0) {
        out->Begin(LithoQuadStrip);
        for (int l = 0; l < points; ++l) {
            P(theta(l), zt, 0, cB);
            P(alpha(l), H, 0, cB);
        }
        out->Begin(LithoQuadStrip);
        for (int l = 0; l < points; ++l) {
            P(alpha(l), 0.0f, 0, cB);
            P(theta(l), zb, 0, cB);
        }
        if (!closed) {
            out->Begin(LithoPolygon);
            P(-C / 2, H, 0, cB);
            for (int i = 0; i < rows; ++i)
                P(s0, z[size_t(i)], 0, cB);
            P(-C / 2, 0.0f, 0, cB);
            TriangulateSkirt(out);
            out->Begin(LithoPolygon);
            P(C / 2, 0.0f, 0, cB);
            for (int i = rows - 1; i >= 0; --i)
                P(s1, z[size_t(i)], 0, cB);
            P(C / 2, H, 0, cB);
            TriangulateSkirt(out);
        }
    }
}

}  // namespace

void DrawConeExt(const SLithoParams& p, double A, double rT, double rB, float H, const float* image, int w, int h,
                 int* nCols, double* rIn, double* rOut, float* zIn, float* zOut, SLithoBuffers* out)
{
    DrawConeShell(p, true, A, rT, rB, H, image, w, h, nCols, rIn, rOut, zIn, zOut, out);
}

void DrawConeInt(const SLithoParams& p, double A, double rT, double rB, float H, const float* image, int w, int h,
                 int* nCols, double* rIn, double* rOut, float* zIn, float* zOut, SLithoBuffers* out)
{
    DrawConeShell(p, false, A, rT, rB, H, image, w, h, nCols, rIn, rOut, zIn, zOut, out);
}

}  // namespace QOR
