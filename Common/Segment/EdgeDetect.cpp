#include "Segment/EdgeDetect.h"

#include "Filter/Convolution.h"
#include "Filter/Isef.h"
#include "Foundation/Binder.h"
#include "Foundation/Parallel.h"
#include "Foundation/Simd.h"
#include "Foundation/SmallFunctions.h"
#include "Image/ImgAssign.h"
#include "Image/ImgCopy.h"
#include "Image/Region.h"
#include "Segment/EdgeDetectReference.h"
#include "Segment/Filling.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace QOR {

namespace {

// Sizes beyond twice the region's longer side act alike (the passes refuse them and the frame
// covers the region); bounding them keeps the kernels small.
int FilterSize(int size, const CRect<int>& r)
{
    size = std::min(size, 2 * std::max(r.Width(), r.Height()) + 3);
    if (size < 3)
        return 3;
    return size % 2 == 0 ? size - 1 : size;
}

// A W x H working grid, element (x, y) at y * W + x.
struct SGrid {
    int W, H;
    std::vector<float> v;
    SGrid(int w, int h) : W(w), H(h), v(size_t(w) * size_t(h), 0.0f) {}
    float& operator()(int x, int y) { return v[size_t(y) * size_t(W) + size_t(x)]; }
    float operator()(int x, int y) const { return v[size_t(y) * size_t(W) + size_t(x)]; }
};

// Labels the region from the gradients: 3 strong, 2 weak maxima across the gradient direction, 0
// otherwise; the region's one-pixel frame becomes 0.
void CannyNonMaxSuppression(float* img, int w, int h, const CRect<int>& r, const SGrid& gx, const SGrid& gy,
                            const SGrid& M, float tL, float tH)
{
    const int W = r.Width(), H = r.Height();
    for (int y = 1; y <= H - 2; ++y) {
        float* row = img + size_t(r.top + y) * size_t(w) + size_t(r.left);
        for (int x = 1; x <= W - 2; ++x) {
            const float m = M(x, y);
            if (m < tL) {
                row[x] = 0;
                continue;
            }
            const float ax = std::fabs(gx(x, y)), ay = std::fabs(gy(x, y));
            const bool same = gx(x, y) * gy(x, y) > 0;
            float first, second;
            if (ay > ax) {
                const float wgt = ax / ay;
                first = M(x, y - 1) * (1 - wgt) + (same ? M(x - 1, y - 1) : M(x + 1, y - 1)) * wgt;
                second = M(x, y + 1) * (1 - wgt) + (same ? M(x + 1, y + 1) : M(x - 1, y + 1)) * wgt;
            } else {
                const float wgt = ay / ax;
                first = M(x + 1, y) * (1 - wgt) + (same ? M(x + 1, y + 1) : M(x + 1, y - 1)) * wgt;
                second = M(x - 1, y) * (1 - wgt) + (same ? M(x - 1, y - 1) : M(x - 1, y + 1)) * wgt;
            }
            const float E = m - first, F = m - second;
            const bool maximum = (E > 0 && F >= 0) || (E >= 0 && F > 0);
            row[x] = maximum ? (m > tH ? 3.0f : 2.0f) : 0.0f;
        }
    }
    ImgAssignBorder(img, w, h, r, 0.0f, 1, 1, 1, 1);
}

// The strength map of the zero crossings of the sign image B (1 where the smoothed value is below
// the pixel), then the labels of the region.
void ShenCastanZeroCrossing(float* img, int w, const CRect<int>& r, const SGrid& S, int n, float v, float low,
                            float high, SGrid* L)
{
    const int W = r.Width(), H = r.Height(), rad = n / 2;
    auto B = [&](int x, int y) { return img[size_t(r.top + y) * size_t(w) + size_t(r.left + x)]; };
    for (int y = rad; y <= H - 1 - rad; ++y) {
        for (int x = rad; x <= W - 1 - rad; ++x) {
            auto falls = [&](int xa, int ya, int xb, int yb) {
                // From the side marked 1 (a) to the side marked 0 (b) the smoothed value falls.
                return S(xa, ya) > S(x, y) && S(x, y) > S(xb, yb);
            };
            bool crossing = false;
            if (B(x - 1, y) == 1 && B(x + 1, y) == 0)
                crossing = falls(x - 1, y, x + 1, y);
            else if (B(x - 1, y) == 0 && B(x + 1, y) == 1)
                crossing = falls(x + 1, y, x - 1, y);
            if (!crossing) {
                if (B(x, y - 1) == 1 && B(x, y + 1) == 0)
                    crossing = falls(x, y - 1, x, y + 1);
                else if (B(x, y - 1) == 0 && B(x, y + 1) == 1)
                    crossing = falls(x, y + 1, x, y - 1);
            }
            if (!crossing)
                continue;
            double sum1 = 0, sum0 = 0;
            int n1 = 0, n0 = 0;
            for (int j = y - rad; j <= y + rad; ++j) {
                for (int i = x - rad; i <= x + rad; ++i) {
                    if (B(i, j) == 1) {
                        sum1 += S(i, j);
                        ++n1;
                    } else {
                        sum0 += S(i, j);
                        ++n0;
                    }
                }
            }
            (*L)(x, y) = float((n1 ? sum1 / n1 : 0.0) - (n0 ? sum0 / n0 : 0.0));
        }
    }
    const float lowBound = v * low, highBound = v * high;
    for (int y = 0; y < H; ++y) {
        float* row = img + size_t(r.top + y) * size_t(w) + size_t(r.left);
        for (int x = 0; x < W; ++x) {
            const float s = (*L)(x, y);
            row[x] = s < lowBound ? 0.0f : (s >= highBound ? 3.0f : 2.0f);
        }
    }
}

}  // namespace

template <class T>
void EdgeHysteresis(T* img, int w, int h, const CRect<int>& roi)
{
    const CRect<int> r = ClipToImage(w, h, roi);
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (img[size_t(y) * size_t(w) + size_t(x)] >= T(3))
                ImgFilling(img, w, h, r, T(1), std::less_equal<T>(), CPt2D<int>(x, y), 1);
    for (int y = r.top; y < r.bottom; ++y) {
        T* row = img + size_t(y) * size_t(w);
        for (int x = r.left; x < r.right; ++x)
            if (row[x] == T(2))
                row[x] = T(0);
    }
}

namespace {

// The last step of both edge detectors: with high > low the marked pixels go through the
// hysteresis; otherwise every marked (non-zero) pixel of r takes strength(x, y), x and y
// relative to r.
template <class T, class Strength>
void FinishEdges(T* img, int w, int h, const CRect<int>& r, float low, float high, Strength strength)
{
    if (high > low) {
        EdgeHysteresis(img, w, h, r);
        return;
    }
    for (int y = 0; y < r.Height(); ++y) {
        T* row = img + size_t(r.top + y) * size_t(w) + size_t(r.left);
        for (int x = 0; x < r.Width(); ++x)
            if (row[x] != 0)
                row[x] = strength(x, y);
    }
}

}  // namespace

template <class T>
void ImgCannyEdgeReference(T* img, int w, int h, const CRect<int>& roi, float low, float high, int size)
{
    const CRect<int> r = ClipToImage(w, h, roi);
    if (r.IsEmpty())
        return;
    const int W = r.Width(), H = r.Height();
    const CRect<int> grid(0, 0, W, H);
    SGrid gx(W, H), gy(W, H), M(W, H);
    const int n = FilterSize(size, r), rad = n / 2;
    const double variance = double(n) * double(n) / 18.4;
    std::vector<float> G(static_cast<size_t>(n)), D(static_cast<size_t>(n));
    float sG = 0;
    for (int k = -rad; k <= rad; ++k) {
        G[size_t(k + rad)] = static_cast<float>(Gauss(k, variance));
        D[size_t(k + rad)] = static_cast<float>(GaussDx(k, variance));
        sG += G[size_t(k + rad)];
    }
    ImgCopy(img, w, h, r, gx.v.data(), W, H, grid);
    ImgConvX(gx.v.data(), W, H, grid, G.data(), n);
    ImgConvY(gx.v.data(), W, H, grid, G.data(), n);
    gy.v = gx.v;
    ImgConvX(gx.v.data(), W, H, grid, D.data(), n);
    ImgConvY(gy.v.data(), W, H, grid, D.data(), n);
    const float norm = sG * sG * 0.6f;
    const float tL = (norm * low) * (norm * low), tH = (norm * high) * (norm * high);
    for (size_t i = 0; i < M.v.size(); ++i)
        M.v[i] = gx.v[i] * gx.v[i] + gy.v[i] * gy.v[i];
    CannyNonMaxSuppression(img, w, h, r, gx, gy, M, tL, tH);
    ImgAssignBorder(img, w, h, r, 0.0f, rad + 1, rad + 1, rad + 1, rad + 1);
    FinishEdges(img, w, h, r, low, high, [&](int x, int y) { return std::sqrt(M(x, y)) / norm; });
}

namespace {

// ---- The fast Canny -----------------------------------------------------------------------
//
// The same arithmetic as ImgCannyEdgeReference, with two gradient images instead of three
// working grids (the magnitudes are formed row by row where the suppression needs them, by the
// same expression), the suppression in row bands on threads, and the hysteresis as one search
// per strong component.

// A working image without the zero fill (every element is written before it is read).
struct SCannyBuffer {
    std::unique_ptr<float[]> v;
    explicit SCannyBuffer(size_t n) : v(new float[n]) {}
    float* data() { return v.get(); }
};

inline void CannyMagnitudeRow(const float* gx, const float* gy, int W, float* M)
{
    for (int x = 0; x < W; ++x)
        M[x] = gx[x] * gx[x] + gy[x] * gy[x];
}

// Rows [y0, y1) (1 <= y0, y1 <= H - 1) of the suppression into out (the region's first pixel,
// rows stride apart); the gradient rows are those of gxAll and gyAll less base (W wide).
struct SCannyNoVectorRow {
    int operator()(const float*, const float*, const float*, const float*, const float*, int, float, float, void*) const
    {
        return 1;
    }
};

template <class Out, class VectorRow = SCannyNoVectorRow>
void CannySuppressRows(Out* out, size_t stride, int W, const float* gxAll, const float* gyAll, int base, int y0, int y1,
                       float tL, float tH, VectorRow vectorRow = VectorRow())
{
    std::vector<float> ring(3 * size_t(W));
    float* above = ring.data();
    float* here = above + W;
    float* below = here + W;
    const auto gxRow = [&](int y) { return gxAll + size_t(y - base) * size_t(W); };
    const auto gyRow = [&](int y) { return gyAll + size_t(y - base) * size_t(W); };
    CannyMagnitudeRow(gxRow(y0 - 1), gyRow(y0 - 1), W, above);
    CannyMagnitudeRow(gxRow(y0), gyRow(y0), W, here);
    for (int y = y0; y < y1; ++y) {
        CannyMagnitudeRow(gxRow(y + 1), gyRow(y + 1), W, below);
        const float* gx = gxRow(y);
        const float* gy = gyRow(y);
        Out* row = out + size_t(y) * stride;
        // The vector form takes the pixels it can (eight at a time); the rest here.
        for (int x = vectorRow(above, here, below, gx, gy, W, tL, tH, row); x <= W - 2; ++x) {
            // Eight pixels below the low threshold at once (the most of a picture).
            if (x + 8 <= W - 1) {
                int busy = 0;
                for (int j = 0; j < 8; ++j)
                    busy |= int(!(here[x + j] < tL));
                if (busy == 0) {
                    std::fill(row + x, row + x + 8, Out(0));
                    x += 7;
                    continue;
                }
            }
            const float m = here[x];
            if (m < tL) {
                row[x] = Out(0);
                continue;
            }
            const float ax = std::fabs(gx[x]), ay = std::fabs(gy[x]);
            const bool same = gx[x] * gy[x] > 0;
            float first, second;
            if (ay > ax) {
                const float wgt = ax / ay;
                first = above[x] * (1 - wgt) + (same ? above[x - 1] : above[x + 1]) * wgt;
                second = below[x] * (1 - wgt) + (same ? below[x + 1] : below[x - 1]) * wgt;
            } else {
                const float wgt = ay / ax;
                first = here[x + 1] * (1 - wgt) + (same ? below[x + 1] : above[x + 1]) * wgt;
                second = here[x - 1] * (1 - wgt) + (same ? above[x - 1] : below[x - 1]) * wgt;
            }
            const float E = m - first, F = m - second;
            const bool maximum = (E > 0 && F >= 0) || (E >= 0 && F > 0);
            row[x] = maximum ? (m > tH ? Out(3) : Out(2)) : Out(0);
        }
        float* recycled = above;
        above = here;
        here = below;
        below = recycled;
    }
}

// ---- The gradients in one pass: the four convolution passes of the plain form (smoothing along
// x then y, then the derivative along x and, on a copy, along y) row band by row band, each
// band smoothing the rows its derivatives reach. Every value is the convolution's own: the
// tap-ordered sum in double from 0, rounded to float; the first and last n / 2 pixels of a line
// keep their values. Only for regions the passes take (n + n / 2 samples along both axes).

constexpr int kCannyChunk = 32;  // output rows per step of a band

// One row of a pass along x over a line of float values held in double: out = in convolved with
// the n taps m, each sum rounded to float (and held in Out).
template <class Out>
inline void CannyPassX(const double* in, int W, const double* m, int n, double* acc, Out* out)
{
    const int rad = n / 2, windows = W - n + 1;
    // Sixteen sums held side by side over all taps, then the rest one by one.
    int i = 0;
    for (; i + 16 <= windows; i += 16) {
        double a[16] = {};
        for (int t = 0; t < n; ++t) {
            const double mt = m[t];
            const double* p = in + i + t;
            for (int j = 0; j < 16; ++j)
                a[j] += mt * p[j];
        }
        for (int j = 0; j < 16; ++j)
            acc[i + j] = a[j];
    }
    for (; i < windows; ++i) {
        double a = 0.0;
        for (int t = 0; t < n; ++t)
            a += m[t] * in[i + t];
        acc[i] = a;
    }
    for (int x = 0; x < rad; ++x)
        out[x] = Out(in[x]);
    for (int k = 0; k < windows; ++k)
        out[rad + k] = Out(float(acc[k]));
    for (int x = rad + windows; x < W; ++x)
        out[x] = Out(in[x]);
}

// One row of a pass along y: out = the n rows from first (W apart) convolved with the taps m.
// The sums are rounded to float in a loop of their own, as CannyPassX does: GCC 12 at -O3,
// vectorising the rounding into the loop of the sums, stored some lanes of a double row
// unrounded.
template <class Out>
inline void CannyPassY(const double* first, int W, const double* m, int n, double* acc, Out* out)
{
    int x = 0;
    for (; x + 16 <= W; x += 16) {
        double a[16] = {};
        for (int t = 0; t < n; ++t) {
            const double mt = m[t];
            const double* p = first + size_t(t) * size_t(W) + size_t(x);
            for (int j = 0; j < 16; ++j)
                a[j] += mt * p[j];
        }
        for (int j = 0; j < 16; ++j)
            acc[x + j] = a[j];
    }
    for (; x < W; ++x) {
        double a = 0.0;
        for (int t = 0; t < n; ++t)
            a += m[t] * first[size_t(t) * size_t(W) + size_t(x)];
        acc[x] = a;
    }
    for (x = 0; x < W; ++x)
        out[x] = Out(float(acc[x]));
}

// Rows [y0, y1) of the gradients from the region of img, row q at (q - base) * W of gx and gy.
// The smoothed rows are kept in double (their float values), converted once.
#if QOR_HAVE_AVX2_CLONES
// The two passes with sixteen sums in four vectors: the same products and additions in the same
// order as CannyPassX / CannyPassY.
QOR_TARGET_AVX2 inline void CannyStore4(__m256d v, double* out) { _mm256_storeu_pd(out, _mm256_cvtps_pd(_mm256_cvtpd_ps(v))); }
QOR_TARGET_AVX2 inline void CannyStore4(__m256d v, float* out) { _mm_storeu_ps(out, _mm256_cvtpd_ps(v)); }

template <class Out>
QOR_TARGET_AVX2 void CannyPassXAvx2(const double* in, int W, const double* m, int n, double* acc, Out* out)
{
    const int rad = n / 2, windows = W - n + 1;
    int i = 0;
    for (; i + 16 <= windows; i += 16) {
        __m256d a0 = _mm256_setzero_pd(), a1 = a0, a2 = a0, a3 = a0;
        for (int t = 0; t < n; ++t) {
            const __m256d mt = _mm256_set1_pd(m[t]);
            const double* p = in + i + t;
            a0 = _mm256_add_pd(a0, _mm256_mul_pd(mt, _mm256_loadu_pd(p)));
            a1 = _mm256_add_pd(a1, _mm256_mul_pd(mt, _mm256_loadu_pd(p + 4)));
            a2 = _mm256_add_pd(a2, _mm256_mul_pd(mt, _mm256_loadu_pd(p + 8)));
            a3 = _mm256_add_pd(a3, _mm256_mul_pd(mt, _mm256_loadu_pd(p + 12)));
        }
        CannyStore4(a0, out + rad + i);
        CannyStore4(a1, out + rad + i + 4);
        CannyStore4(a2, out + rad + i + 8);
        CannyStore4(a3, out + rad + i + 12);
    }
    for (; i < windows; ++i) {
        double a = 0.0;
        for (int t = 0; t < n; ++t)
            a += m[t] * in[i + t];
        out[rad + i] = Out(float(a));
    }
    for (int x = 0; x < rad; ++x)
        out[x] = Out(in[x]);
    for (int x = rad + windows; x < W; ++x)
        out[x] = Out(in[x]);
    (void)acc;
}

template <class Out>
QOR_TARGET_AVX2 void CannyPassYAvx2(const double* first, int W, const double* m, int n, double* acc, Out* out)
{
    int x = 0;
    for (; x + 16 <= W; x += 16) {
        __m256d a0 = _mm256_setzero_pd(), a1 = a0, a2 = a0, a3 = a0;
        for (int t = 0; t < n; ++t) {
            const __m256d mt = _mm256_set1_pd(m[t]);
            const double* p = first + size_t(t) * size_t(W) + size_t(x);
            a0 = _mm256_add_pd(a0, _mm256_mul_pd(mt, _mm256_loadu_pd(p)));
            a1 = _mm256_add_pd(a1, _mm256_mul_pd(mt, _mm256_loadu_pd(p + 4)));
            a2 = _mm256_add_pd(a2, _mm256_mul_pd(mt, _mm256_loadu_pd(p + 8)));
            a3 = _mm256_add_pd(a3, _mm256_mul_pd(mt, _mm256_loadu_pd(p + 12)));
        }
        CannyStore4(a0, out + x);
        CannyStore4(a1, out + x + 4);
        CannyStore4(a2, out + x + 8);
        CannyStore4(a3, out + x + 12);
    }
    for (; x < W; ++x) {
        double a = 0.0;
        for (int t = 0; t < n; ++t)
            a += m[t] * first[size_t(t) * size_t(W) + size_t(x)];
        out[x] = Out(float(a));
    }
    (void)acc;
}
#endif

// A band's working rows for the gradients (made once per band).
struct SCannyWork {
    std::vector<double> acc, line, s1, s2;
    SCannyWork(int W, int rad)
        : acc(static_cast<size_t>(W)), line(static_cast<size_t>(W)), s1(size_t(kCannyChunk + 4 * rad) * size_t(W)),
          s2(size_t(kCannyChunk + 2 * rad) * size_t(W))
    {
    }
};

template <bool kAvx2>
void CannyGradientRowsBody(const float* img, int w, const CRect<int>& r, const double* G, const double* D, int n,
                           int y0, int y1, int base, float* gx, float* gy, SCannyWork& work)
{
    const auto passX = [](const double* in, int width, const double* taps, int count, double* sums, auto* out) {
#if QOR_HAVE_AVX2_CLONES
        if constexpr (kAvx2) {
            CannyPassXAvx2(in, width, taps, count, sums, out);
            return;
        }
#endif
        CannyPassX(in, width, taps, count, sums, out);
    };
    const auto passY = [](const double* first, int width, const double* taps, int count, double* sums, auto* out) {
#if QOR_HAVE_AVX2_CLONES
        if constexpr (kAvx2) {
            CannyPassYAvx2(first, width, taps, count, sums, out);
            return;
        }
#endif
        CannyPassY(first, width, taps, count, sums, out);
    };
    const int W = r.Width(), H = r.Height(), rad = n / 2;
    std::vector<double>& acc = work.acc;
    std::vector<double>& line = work.line;
    std::vector<double>& s1 = work.s1;
    std::vector<double>& s2 = work.s2;
    for (int c0 = y0; c0 < y1; c0 += kCannyChunk) {
        const int c1 = std::min(c0 + kCannyChunk, y1);
        const int s2lo = std::max(c0 - rad, 0), s2hi = std::min(c1 + rad, H);
        const int s1lo = std::max(s2lo - rad, 0), s1hi = std::min(s2hi + rad, H);
        const auto s1Row = [&](int q) { return s1.data() + size_t(q - s1lo) * size_t(W); };
        const auto s2Row = [&](int q) { return s2.data() + size_t(q - s2lo) * size_t(W); };
        for (int q = s1lo; q < s1hi; ++q) {
            const float* src = img + size_t(r.top + q) * size_t(w) + size_t(r.left);
            for (int x = 0; x < W; ++x)
                line[size_t(x)] = double(src[x]);
            passX(line.data(), W, G, n, acc.data(), s1Row(q));
        }
        for (int q = s2lo; q < s2hi; ++q) {
            if (q >= rad && q <= H - 1 - rad)
                passY(s1Row(q - rad), W, G, n, acc.data(), s2Row(q));
            else
                std::copy(s1Row(q), s1Row(q) + W, s2Row(q));
        }
        for (int q = c0; q < c1; ++q) {
            float* gxq = gx + size_t(q - base) * size_t(W);
            float* gyq = gy + size_t(q - base) * size_t(W);
            passX(s2Row(q), W, D, n, acc.data(), gxq);
            if (q >= rad && q <= H - 1 - rad) {
                passY(s2Row(q - rad), W, D, n, acc.data(), gyq);
            } else {
                const double* from = s2Row(q);
                for (int x = 0; x < W; ++x)
                    gyq[x] = float(from[x]);
            }
        }
    }
}

#if QOR_HAVE_AVX2_CLONES
QOR_TARGET_AVX2 void CannyGradientRowsAvx2(const float* img, int w, const CRect<int>& r, const double* G,
                                           const double* D, int n, int y0, int y1, int base, float* gx, float* gy,
                                           SCannyWork& work)
{
    CannyGradientRowsBody<true>(img, w, r, G, D, n, y0, y1, base, gx, gy, work);
}
#endif

void CannyGradientRows(const float* img, int w, const CRect<int>& r, const double* G, const double* D, int n, int y0,
                       int y1, int base, float* gx, float* gy, bool avx2, SCannyWork& work)
{
#if QOR_HAVE_AVX2_CLONES
    if (avx2) {
        CannyGradientRowsAvx2(img, w, r, G, D, n, y0, y1, base, gx, gy, work);
        return;
    }
#endif
    (void)avx2;
    CannyGradientRowsBody<false>(img, w, r, G, D, n, y0, y1, base, gx, gy, work);
}

// Blocks of a row tested at once for a strong pixel (value >= 3).
constexpr int kCannyBlock = 16;

inline bool CannyAnyStrongBody(const float* p)
{
    int any = 0;
    for (int j = 0; j < kCannyBlock; ++j)
        any |= int(p[j] >= 3.0f);
    return any != 0;
}

// The weak pixels left (2) become 0.
inline void CannyDropWeakBody(float* row, int n)
{
    for (int x = 0; x < n; ++x)
        row[x] = row[x] == 2.0f ? 0.0f : row[x];
}

#if QOR_HAVE_AVX2_CLONES
QOR_TARGET_AVX2 bool CannyAnyStrongAvx2(const float* p)
{
    return CannyAnyStrongBody(p);
}
QOR_TARGET_AVX2 void CannyDropWeakAvx2(float* row, int n)
{
    CannyDropWeakBody(row, n);
}
#endif

inline bool CannyAnyStrong(const float* p, bool avx2)
{
#if QOR_HAVE_AVX2_CLONES
    if (avx2)
        return CannyAnyStrongAvx2(p);
#endif
    (void)avx2;
    return CannyAnyStrongBody(p);
}

inline void CannyDropWeak(float* row, int n, bool avx2)
{
#if QOR_HAVE_AVX2_CLONES
    if (avx2) {
        CannyDropWeakAvx2(row, n);
        return;
    }
#endif
    (void)avx2;
    CannyDropWeakBody(row, n);
}

// EdgeHysteresis by one depth-first search per strong component: a fill from each strong pixel
// sets its 8-connected component of fillable pixels (those not at or below 1), which is what the
// seeded fills do in any order.
void CannyHysteresis(float* img, int w, int h, const CRect<int>& roi)
{
    using T = float;
    const CRect<int> r = ClipToImage(w, h, roi);
    const auto fillable = [](T v) { return !ComparePixels(std::less_equal<T>(), v, T(1)); };
    std::vector<CPt2D<int>> stack;
    const bool avx2 = UseAvx2();
    for (int y = r.top; y < r.bottom; ++y) {
        T* row = img + size_t(y) * size_t(w);
        for (int x = r.left; x < r.right; ++x) {
            if (x % kCannyBlock == 0 && x + kCannyBlock <= r.right && !CannyAnyStrong(row + x, avx2)) {
                x += kCannyBlock - 1;  // a block without a strong pixel
                continue;
            }
            if (!(row[x] >= T(3)))
                continue;
            row[x] = T(1);
            stack.emplace_back(x, y);
            while (!stack.empty()) {
                const CPt2D<int> p = stack.back();
                stack.pop_back();
                for (int ny = std::max(p.y - 1, r.top); ny <= std::min(p.y + 1, r.bottom - 1); ++ny) {
                    T* nrow = img + size_t(ny) * size_t(w);
                    for (int nx = std::max(p.x - 1, r.left); nx <= std::min(p.x + 1, r.right - 1); ++nx)
                        if (fillable(nrow[nx])) {
                            nrow[nx] = T(1);
                            stack.emplace_back(nx, ny);
                        }
                }
            }
        }
    }
    for (int y = r.top; y < r.bottom; ++y)
        CannyDropWeak(img + size_t(y) * size_t(w) + size_t(r.left), r.Width(), avx2);
}

// The hysteresis on a W x H label grid (0, 2 weak, 3 strong; the region's frame and border 0):
// what CannyHysteresis makes of the same labels in the region, 1 on edges, 0 elsewhere.
void CannyHysteresisLabels(unsigned char* labels, int W, int H)
{
    std::vector<int> stack;
    const size_t count = size_t(W) * size_t(H);
    for (size_t i = 0; i < count; ++i) {
        // Eight labels at once: none strong (3) in most of a picture.
        if (i % 8 == 0 && i + 8 <= count) {
            std::uint64_t word;
            std::memcpy(&word, labels + i, 8);
            // A byte is 3 when its two low bits are set (labels are 0 ... 3).
            if ((word & (word >> 1) & 0x0101010101010101ull) == 0) {
                i += 7;
                continue;
            }
        }
        if (labels[i] != 3)
            continue;
        labels[i] = 1;
        stack.push_back(int(i % size_t(W)));
        stack.push_back(int(i / size_t(W)));
        while (!stack.empty()) {
            const int py = stack.back();
            stack.pop_back();
            const int px = stack.back();
            stack.pop_back();
            for (int ny = std::max(py - 1, 0); ny <= std::min(py + 1, H - 1); ++ny) {
                unsigned char* nrow = labels + size_t(ny) * size_t(W);
                for (int nx = std::max(px - 1, 0); nx <= std::min(px + 1, W - 1); ++nx)
                    if (nrow[nx] > 1) {
                        nrow[nx] = 1;
                        stack.push_back(nx);
                        stack.push_back(ny);
                    }
            }
        }
    }
}

#if QOR_HAVE_AVX2_CLONES
// Pixels 1, 2, ... of a label row eight at a time, as the scalar suppression forms them (both
// directions' weights and neighbours formed, the one of the pixel's direction kept). Returns
// the first pixel left.
struct SCannyLabelRowAvx2 {
    QOR_TARGET_AVX2 int operator()(const float* above, const float* here, const float* below, const float* gx,
                                   const float* gy, int W, float tL, float tH, void* outRow) const
    {
        unsigned char* row = static_cast<unsigned char*>(outRow);
        const __m256 zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1.0f), low = _mm256_set1_ps(tL);
        const __m256 high = _mm256_set1_ps(tH), two = _mm256_set1_ps(2.0f), three = _mm256_set1_ps(3.0f);
        const __m256 sign = _mm256_set1_ps(-0.0f);
        int x = 1;
        for (; x + 8 <= W - 1; x += 8) {
            const __m256 m = _mm256_loadu_ps(here + x);
            const __m256 quiet = _mm256_cmp_ps(m, low, _CMP_LT_OQ);
            if (_mm256_movemask_ps(quiet) == 0xFF) {
                std::memset(row + x, 0, 8);
                continue;
            }
            const __m256 vx = _mm256_loadu_ps(gx + x), vy = _mm256_loadu_ps(gy + x);
            const __m256 ax = _mm256_andnot_ps(sign, vx), ay = _mm256_andnot_ps(sign, vy);
            const __m256 same = _mm256_cmp_ps(_mm256_mul_ps(vx, vy), zero, _CMP_GT_OQ);
            const __m256 vert = _mm256_cmp_ps(ay, ax, _CMP_GT_OQ);
            const __m256 wgt = _mm256_blendv_ps(_mm256_div_ps(ay, ax), _mm256_div_ps(ax, ay), vert);
            const __m256 omw = _mm256_sub_ps(one, wgt);
            const __m256 aL = _mm256_loadu_ps(above + x - 1), aC = _mm256_loadu_ps(above + x),
                         aR = _mm256_loadu_ps(above + x + 1);
            const __m256 bL = _mm256_loadu_ps(below + x - 1), bC = _mm256_loadu_ps(below + x),
                         bR = _mm256_loadu_ps(below + x + 1);
            const __m256 hL = _mm256_loadu_ps(here + x - 1), hR = _mm256_loadu_ps(here + x + 1);
            const __m256 a1 = _mm256_blendv_ps(hR, aC, vert);
            const __m256 b1 = _mm256_blendv_ps(_mm256_blendv_ps(aR, bR, same), _mm256_blendv_ps(aR, aL, same), vert);
            const __m256 a2 = _mm256_blendv_ps(hL, bC, vert);
            const __m256 b2 = _mm256_blendv_ps(_mm256_blendv_ps(bL, aL, same), _mm256_blendv_ps(bL, bR, same), vert);
            const __m256 first = _mm256_add_ps(_mm256_mul_ps(a1, omw), _mm256_mul_ps(b1, wgt));
            const __m256 second = _mm256_add_ps(_mm256_mul_ps(a2, omw), _mm256_mul_ps(b2, wgt));
            const __m256 E = _mm256_sub_ps(m, first), F = _mm256_sub_ps(m, second);
            const __m256 maximum = _mm256_or_ps(
                _mm256_and_ps(_mm256_cmp_ps(E, zero, _CMP_GT_OQ), _mm256_cmp_ps(F, zero, _CMP_GE_OQ)),
                _mm256_and_ps(_mm256_cmp_ps(E, zero, _CMP_GE_OQ), _mm256_cmp_ps(F, zero, _CMP_GT_OQ)));
            __m256 label = _mm256_blendv_ps(two, three, _mm256_cmp_ps(m, high, _CMP_GT_OQ));
            label = _mm256_and_ps(label, _mm256_andnot_ps(quiet, maximum));
            const __m256i ints = _mm256_cvttps_epi32(label);
            const __m128i packed16 = _mm_packs_epi32(_mm256_castsi256_si128(ints), _mm256_extracti128_si256(ints, 1));
            const __m128i packed8 = _mm_packus_epi16(packed16, packed16);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(row + x), packed8);
        }
        return x;
    }
};
#endif

// The suppression of a chunk in its vectorised forms.
inline void CannySuppressLabelsBody(unsigned char* labels, int W, const float* gx, const float* gy, int base, int y0,
                                    int y1, float tL, float tH)
{
    CannySuppressRows(labels, size_t(W), W, gx, gy, base, y0, y1, tL, tH);
}
#if QOR_HAVE_AVX2_CLONES
QOR_TARGET_AVX2 void CannySuppressLabelsAvx2(unsigned char* labels, int W, const float* gx, const float* gy, int base,
                                             int y0, int y1, float tL, float tH)
{
    CannySuppressRows(labels, size_t(W), W, gx, gy, base, y0, y1, tL, tH, SCannyLabelRowAvx2());
}
#endif
void CannySuppressLabels(unsigned char* labels, int W, const float* gx, const float* gy, int base, int y0, int y1,
                         float tL, float tH, bool avx2)
{
#if QOR_HAVE_AVX2_CLONES
    if (avx2) {
        CannySuppressLabelsAvx2(labels, W, gx, gy, base, y0, y1, tL, tH);
        return;
    }
#endif
    (void)avx2;
    CannySuppressLabelsBody(labels, W, gx, gy, base, y0, y1, tL, tH);
}

}  // namespace

template <class T>
void ImgCannyEdge(T* img, int w, int h, const CRect<int>& roi, float low, float high, int size)
{
    const CRect<int> r = ClipToImage(w, h, roi);
    if (r.IsEmpty())
        return;
    const int W = r.Width(), H = r.Height();
    const CRect<int> grid(0, 0, W, H);
    const size_t count = size_t(W) * size_t(H);
    const int n = FilterSize(size, r), rad = n / 2;
    const double variance = double(n) * double(n) / 18.4;
    std::vector<float> G(static_cast<size_t>(n)), D(static_cast<size_t>(n));
    float sG = 0;
    for (int k = -rad; k <= rad; ++k) {
        G[size_t(k + rad)] = static_cast<float>(Gauss(k, variance));
        D[size_t(k + rad)] = static_cast<float>(GaussDx(k, variance));
        sG += G[size_t(k + rad)];
    }
    const float norm = sG * sG * 0.6f;
    const float tL = (norm * low) * (norm * low), tH = (norm * high) * (norm * high);
    const bool passesFit = W - n >= rad && H - n >= rad;
    const bool avx2 = UseAvx2();
    const std::vector<double> Gd(G.begin(), G.end()), Dd(D.begin(), D.end());
    if (passesFit && high > low && W >= 3 && H >= 3) {
        // Gradients, magnitudes and suppression chunk by chunk in the row bands, into labels;
        // then the labels into the region and the hysteresis.
        std::vector<unsigned char> labels(count, 0);
        ForEachRowBand(H - 2, kCannyChunk, [&](int first, int last) {
            std::vector<float> gxl(size_t(kCannyChunk + 2) * size_t(W)), gyl(gxl.size());
            SCannyWork work(W, rad);
            for (int c0 = first + 1; c0 < last + 1; c0 += kCannyChunk) {
                const int c1 = std::min(c0 + kCannyChunk, last + 1);
                CannyGradientRows(img, w, r, Gd.data(), Dd.data(), n, c0 - 1, c1 + 1, c0 - 1, gxl.data(), gyl.data(),
                                  avx2, work);
                CannySuppressLabels(labels.data(), W, gxl.data(), gyl.data(), c0 - 1, c0, c1, tL, tH, avx2);
            }
        });
        ImgAssignBorder(labels.data(), W, H, grid, (unsigned char)0, rad + 1, rad + 1, rad + 1, rad + 1);
        CannyHysteresisLabels(labels.data(), W, H);
        ForEachRowBand(H, 64, [&](int first, int last) {
            for (int y = first; y < last; ++y) {
                float* row = img + size_t(r.top + y) * size_t(w) + size_t(r.left);
                const unsigned char* l = labels.data() + size_t(y) * size_t(W);
                for (int x = 0; x < W; ++x)
                    row[x] = l[x] == 1 ? 1.0f : 0.0f;
            }
        });
        return;
    }
    SCannyBuffer gx(count), gy(count);
    if (passesFit) {
        ForEachRowBand(H, kCannyChunk, [&](int first, int last) {
            SCannyWork work(W, rad);
            CannyGradientRows(img, w, r, Gd.data(), Dd.data(), n, first, last, 0, gx.data(), gy.data(), avx2, work);
        });
    } else {
        // The passes refuse the region along one axis (with their message) and leave it.
        ImgCopy(img, w, h, r, gx.data(), W, H, grid);
        ImgConvX(gx.data(), W, H, grid, G.data(), n);
        ImgConvY(gx.data(), W, H, grid, G.data(), n);
        std::copy(gx.data(), gx.data() + count, gy.data());
        ImgConvX(gx.data(), W, H, grid, D.data(), n);
        ImgConvY(gy.data(), W, H, grid, D.data(), n);
    }
    if (H >= 3 && W >= 3)
        ForEachRowBand(H - 2, 16, [&](int first, int last) {
            CannySuppressRows(img + size_t(r.top) * size_t(w) + size_t(r.left), size_t(w), W, gx.data(), gy.data(), 0,
                              first + 1, last + 1, tL, tH);
        });
    ImgAssignBorder(img, w, h, r, 0.0f, 1, 1, 1, 1);
    ImgAssignBorder(img, w, h, r, 0.0f, rad + 1, rad + 1, rad + 1, rad + 1);
    if (high > low) {
        CannyHysteresis(img, w, h, r);
        return;
    }
    const float* gxv = gx.data();
    const float* gyv = gy.data();
    FinishEdges(img, w, h, r, low, high, [&](int x, int y) {
        const size_t i = size_t(y) * size_t(W) + size_t(x);
        return std::sqrt(gxv[i] * gxv[i] + gyv[i] * gyv[i]) / norm;
    });
}

template <class T>
void ImgShenCastanEdge(T* img, int w, int h, const CRect<int>& roi, float low, float high, double strength, int size)
{
    const CRect<int> r = ClipToImage(w, h, roi);
    if (r.IsEmpty())
        return;
    const int W = r.Width(), H = r.Height();
    const CRect<int> grid(0, 0, W, H);
    SGrid S(W, H), L(W, H);
    const int n = FilterSize(std::max(3, size), r);
    ImgCopy(img, w, h, r, S.v.data(), W, H, grid);
    const double b = std::min(0.9, std::max(0.0, strength));
    ImgFltISEF(S.v.data(), W, H, grid, b);
    const float v = 1 - float(b);
    for (int y = 0; y < H; ++y) {
        float* row = img + size_t(r.top + y) * size_t(w) + size_t(r.left);
        for (int x = 0; x < W; ++x)
            row[x] = S(x, y) < row[x] ? 1.0f : 0.0f;
    }
    ShenCastanZeroCrossing(img, w, r, S, n, v, low, high, &L);
    FinishEdges(img, w, h, r, low, high, [&](int x, int y) { return L(x, y) / v; });
}

template void ImgCannyEdge<float>(float*, int, int, const CRect<int>&, float, float, int);
template void ImgCannyEdgeReference<float>(float*, int, int, const CRect<int>&, float, float, int);
template void ImgShenCastanEdge<float>(float*, int, int, const CRect<int>&, float, float, double, int);
template void EdgeHysteresis<float>(float*, int, int, const CRect<int>&);

}  // namespace QOR
