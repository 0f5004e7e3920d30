#include "Litho/ArcShell.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "Display/FltImg.h"
#include "Filter/Resize.h"
#include "Geom2D/Pt2D.h"
#include "Image/ImgStatistics.h"
#include "Litho/ArcBase.h"
#include "Litho/CurvedFrame.h"
#include "Litho/Flat.h"
#include "Litho/FlatShell.h"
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

int ArcNear(double x) { return static_cast<int>(x + 0.5); }

// The shell's frame: the vertex of radius r at angle alpha and height y.
struct SArcFrame {
    float t = 0, u = 0;
    SLithoBuffers* out = nullptr;
    void P(double alpha, double r, float y, const SColor& c) const
    {
        out->Vertex(t + static_cast<float>(std::sin(alpha) * r), y, u - static_cast<float>(std::cos(alpha) * r), c);
    }
};

void DrawArcShell(const SLithoParams& p, bool ext, double A, double R, float H, const float* image, int w, int h,
                  int* nCols, double* rimIn, double* rimOut, SLithoBuffers* out)
{
    const bool dark = p.DarkBorder();
    const SColor cB = dark ? kLithoGrey : kLithoWhite;
    const SColor white = kLithoWhite;
    const bool closed = A >= kLithoClosedAngle;
    const double m = std::clamp(closed ? kArcTwoPi : A, 0.0, kArcTwoPi);
    const double hs = m / 2;
    const double Tb = dark ? p.m_borderThick : 0.9 * p.m_minThick;
    const double Tp = dark ? p.m_maxThick : 0.9 * p.m_minThick;
    const double rS = ext ? R - (dark ? p.m_borderThick : p.m_maxThick) : R;
    const double rB = ext ? rS + Tb : R - Tb;
    const double rLo = ext ? rS : rB, rHi = ext ? rB : rS;
    *rimIn = rLo;
    *rimOut = rHi;

    const bool border = p.m_borderSize > 0;
    const double bs = border ? p.m_borderSize : 0;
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
    SArcFrame f;
    f.out = out;
    f.t = m < std::numbers::pi ? static_cast<float>(std::sin(hs) * R) : static_cast<float>(R);
    f.u = m < std::numbers::pi ? static_cast<float>(std::cos(hs) * R) : static_cast<float>(R);

    // No room for a relief: one strip on the smooth surface.
    if (!(th0 < th1) || !(yr0 < yr1)) {
        *nCols = 0;
        out->Begin(LithoQuadStrip);
        for (double a : {-hs, hs}) {
            f.P(a, rS, ext ? 0.0f : H, cB);
            f.P(a, rS, ext ? H : 0.0f, cB);
        }
        return;
    }
    const int U = ArcGridCount(rS * (th1 - th0), p.m_resolution);
    const int S = ArcGridCount(static_cast<float>(yr1 - yr0), p.m_resolution);
    const float Df = static_cast<float>(p.m_maxThick - p.m_minThick);
    const double sideSign = ext ? 1.0 : -1.0;

    int n = 36;
    int K = 0, N = 0;   // the relief's columns and rows on the photo path
    std::vector<double> rho;
    std::vector<SColor> colour;
    std::vector<float> ys;
    SLithoAngles theta{th0, th1, 36, closed}, phi{phi0, phi1, 36, closed};
    if (image && w >= 2 && h >= 2 && U >= 2 && S >= 2) {
        // Crop about the centre to the grid's aspect.
        int left = 0, right = w, top = 0, bottom = h;
        if (static_cast<float>(U) / static_cast<float>(S) >= static_cast<float>(w) / static_cast<float>(h)) {
            const float hc = static_cast<float>(w) * static_cast<float>(S) / static_cast<float>(U);
            top = ArcNear(static_cast<float>((h - hc) * 0.5f));
            bottom = ArcNear(static_cast<float>((hc + h) * 0.5f));
        } else {
            const float wc = static_cast<float>(h) * static_cast<float>(U) / static_cast<float>(S);
            left = ArcNear(static_cast<float>((w - wc) * 0.5f));
            right = ArcNear(static_cast<float>((wc + w) * 0.5f));
        }
        left = std::max(left, 0);
        top = std::max(top, 0);
        right = std::min(right, w);
        bottom = std::min(bottom, h);
        if (right - left < 2 || bottom - top < 2)
            return;
        const CRect<int> crop(left, top, right, bottom);
        std::vector<float> owned;
        const float* map = image + static_cast<size_t>(top) * static_cast<size_t>(w) + static_cast<size_t>(left);
        int stride = w;
        K = right - left;
        N = bottom - top;
        if (K > U || dark) {
            const int c = K > U ? U : K;
            const int r = K > U ? S : N;
            owned.resize(static_cast<size_t>(c) * static_cast<size_t>(r));
            ImgResize(image, w, h, crop, owned.data(), c, r, CRect<int>(0, 0, c, r), 1);
            map = owned.data();
            stride = K = c;
            N = r;
        }
        float lo = 0, hi = 0;
        ImgMinMax(map, stride, N, CRect<int>(0, 0, K, N), &lo, &hi);
        if (lo == hi)
            hi = lo + 1;
        *nCols = K;
        if (dark) {
            const float pitch = static_cast<float>(yr1 - yr0) / static_cast<float>(N);
            const int ledge = static_cast<int>(0.5 * Df / pitch);
            EdgeToLedge(p, owned.data(), K, N, lo, hi, ledge, closed);
        }
        rho.resize(static_cast<size_t>(K) * static_cast<size_t>(N));
        colour.resize(rho.size());
        const float span = hi - lo;
        for (int i = 0; i < N; ++i) {
            const float* row = map + static_cast<size_t>(i) * static_cast<size_t>(stride);
            for (int j = 0; j < K; ++j) {
                const float v = (row[j] - lo) / span;
                const double o = p.m_positive ? p.m_maxThick - static_cast<double>(v * Df)
                                              : p.m_minThick + static_cast<double>(v * Df);
                const size_t k = static_cast<size_t>(i) * static_cast<size_t>(K) + static_cast<size_t>(j);
                rho[k] = rS + sideSign * o;
                colour[k] = LithoReliefColour(p.m_backlightColor, p.m_filamentColor[0], p.m_positive ? v : 1 - v);
            }
        }
        ys.resize(static_cast<size_t>(N));
        const float step = (yr1 - yr0) / static_cast<float>(N - 1);
        for (int i = 0; i < N; ++i)
            ys[size_t(i)] = i == N - 1 ? yr0 : yr1 - static_cast<float>(i) * step;
        n = K;
        theta = SLithoAngles{th0, th1, K, closed};
        phi = SLithoAngles{phi0, phi1, K, closed};
    }
    const int points = closed ? n + 1 : n;
    const SLithoAngles psi{-hs, hs, n, closed};
    const bool photo = K > 0;

    if (photo) {
        auto at = [&](int i, int j) { return static_cast<size_t>(i) * static_cast<size_t>(K) + static_cast<size_t>(j % K); };
        auto relief = [&](int i, int j, const SColor& c) { f.P(theta(j), rho[at(i, j)], ys[size_t(i)], c); };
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
                    f.P(theta(j), R, ys[size_t(i)], colour[at(i, j)]);
                    f.P(theta(j), R, ys[size_t(i - 1)], colour[at(i - 1, j)]);
                }
            }
        }
        const SColor cT = ext ? cB : white;
        out->Begin(LithoQuadStrip);
        for (int j = 0; j < points; ++j) {
            if (ext) {
                relief(0, j, cT);
                f.P(phi(j), rB, yb1, cT);
            } else {
                f.P(phi(j), rB, yb1, cT);
                relief(0, j, cT);
            }
        }
        out->Begin(LithoQuadStrip);
        for (int j = 0; j < points; ++j) {
            if (ext) {
                f.P(phi(j), rB, yb0, cT);
                relief(N - 1, j, cT);
            } else {
                relief(N - 1, j, cT);
                f.P(phi(j), rB, yb0, cT);
            }
        }
        if (!closed) {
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
    } else {
        *nCols = 36;
        const double rP = rS + sideSign * Tp;
        out->Begin(LithoQuadStrip);
        for (int j = 0; j < points; ++j) {
            f.P(theta(j), rP, ext ? yr0 : yr1, white);
            f.P(theta(j), rP, ext ? yr1 : yr0, white);
        }
        if (dark) {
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
                pair(theta(j), yr1, phi(j), yb1, true);
            out->Begin(LithoQuadStrip);
            for (int j = points - 1; j >= 0; --j)
                pair(theta(j), yr0, phi(j), yb0, true);
            if (!closed) {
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
    const SColor cBand = ext ? cB : white;
    auto bandPair = [&](double a, float ya, double b, float yb) {
        if (ext) {
            f.P(a, rB, ya, cBand);
            f.P(b, rB, yb, cBand);
        } else {
            f.P(b, rB, yb, cBand);
            f.P(a, rB, ya, cBand);
        }
    };
    if (border) {
        out->Begin(LithoQuadStrip);
        for (int j = 0; j < points; ++j)
            bandPair(phi(j), yb1, psi(j), H);
        out->Begin(LithoQuadStrip);
        for (int j = 0; j < points; ++j)
            bandPair(psi(j), 0.0f, phi(j), yb0);
        if (!closed) {
            out->Begin(LithoQuadStrip);
            bandPair(phi0, yb0, -hs, 0.0f);
            bandPair(phi0, yb1, -hs, H);
            out->Begin(LithoQuadStrip);
            bandPair(hs, 0.0f, phi1, yb0);
            bandPair(hs, H, phi1, yb1);
        }
    }

    // Rims.
    out->Begin(LithoQuadStrip);
    for (int j = 0; j < points; ++j) {
        f.P(psi(j), rHi, H, white);
        f.P(psi(j), rLo, H, white);
    }
    bool bottomRim = false;
    if (p.m_shape == LPArc)
        bottomRim = !(p.m_baseLength > 0 && p.m_arcAngle <= 300);   // a wider arc gets no base
    else if (p.m_shape == LPCylinder)
        bottomRim = LithoRevoOpenBottom(p, rLo);
    if (bottomRim) {
        out->Begin(LithoQuadStrip);
        for (int j = points - 1; j >= 0; --j) {
            f.P(psi(j), rHi, 0.0f, white);
            f.P(psi(j), rLo, 0.0f, white);
        }
    }

    // End faces of an open arc.
    if (!closed) {
        if (ext || !photo || border) {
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
                f.P(-hs, R, ys[size_t(i)], white);
            f.P(-hs, rB, 0.0f, white);
            TriangulateSkirt(out);
            out->Begin(LithoPolygon);
            f.P(hs, rB, 0.0f, white);
            for (int i = N - 1; i >= 0; --i)
                f.P(hs, R, ys[size_t(i)], white);
            f.P(hs, rB, H, white);
            TriangulateSkirt(out);
        }
    }

    // The smooth surface.
    if (ext) {
        out->Begin(LithoQuadStrip);
        for (int j = 0; j < points; ++j) {
            f.P(psi(j), rS, H, white);
            f.P(psi(j), rS, 0.0f, white);
        }
    } else if (!photo) {
        out->Begin(LithoQuadStrip);
        for (int j = 0; j < points; ++j) {
            f.P(psi(j), R, 0.0f, white);
            f.P(psi(j), R, H, white);
        }
    } else if (border) {
        out->Begin(LithoQuadStrip);
        for (int j = 0; j < points; ++j) {
            f.P(theta(j), R, yr1, cB);
            f.P(psi(j), R, H, cB);
        }
        out->Begin(LithoQuadStrip);
        for (int j = 0; j < points; ++j) {
            f.P(psi(j), R, 0.0f, cB);
            f.P(theta(j), R, yr0, cB);
        }
        if (!closed) {
            out->Begin(LithoPolygon);
            f.P(-hs, R, H, cB);
            for (int i = 0; i < N; ++i)
                f.P(th0, R, ys[size_t(i)], cB);
            f.P(-hs, R, 0.0f, cB);
            TriangulateSkirt(out);
            out->Begin(LithoPolygon);
            f.P(hs, R, 0.0f, cB);
            for (int i = N - 1; i >= 0; --i)
                f.P(th1, R, ys[size_t(i)], cB);
            f.P(hs, R, H, cB);
            TriangulateSkirt(out);
        }
    }

    if (p.m_hanger) {
        const float sv = m < std::numbers::pi ? static_cast<float>(m * R) / 5 : static_cast<float>(R) / 3;
        const CPt2D<float> axis(f.t, f.u);
        DrawHanger(axis, 0, rLo, static_cast<float>(Tb), sv, H, out);
        if (closed) {
            DrawHanger(axis, -kArcTwoPi / 3, rLo, static_cast<float>(Tb), sv, H, out);
            DrawHanger(axis, kArcTwoPi / 3, rLo, static_cast<float>(Tb), sv, H, out);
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
