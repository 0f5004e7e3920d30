#include "Filter/Rotate.h"

#include "Filter/DoubleLanes.h"
#include "Filter/FilterReference.h"
#include "Filter/FilterSupport.h"
#include "Foundation/Parallel.h"
#include "Foundation/Simd.h"
#include "Image/ImgCopy.h"
#include "Foundation/Report.h"
#include "Geom2D/Intersection.h"
#include "Geom2D/RectRot.h"
#include "Image/PixelCast.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

#if QOR_HAVE_AVX2_CLONES
#include <immintrin.h>
#endif

namespace QOR {

namespace {

// Destination pixel (D.left + j, D.top + i) takes the source pixel at origin + i * di + j * dj
// (steps in pixels: +-1 along a source row, +-sw along a source column). The region is walked in
// square tiles, and each tile in square blocks of block pixels a side: a quarter turn reads
// down source columns, and a block that spans many source rows (a power of two apart, as often)
// keeps evicting its own cache lines, so quarter turns use blocks of 16.
template <class TS, class TD>
void MovePixels(const TS* origin, std::ptrdiff_t di, std::ptrdiff_t dj, TD* dst, int dw, const CRect<int>& D,
                int block)
{
    constexpr int kTile = 64;
    // Bands of whole tile rows on the worker threads; every pixel is a plain copy, so the
    // result does not depend on the banding.
    const int tileRows = (D.Height() + kTile - 1) / kTile;
    ForEachRowBand(tileRows, 1, [&](int first, int last) {
        for (int i0 = first * kTile; i0 < std::min(last * kTile, D.Height()); i0 += kTile) {
            const int i1 = std::min(i0 + kTile, D.Height());
            for (int j0 = 0; j0 < D.Width(); j0 += kTile) {
                const int j1 = std::min(j0 + kTile, D.Width());
                for (int ib = i0; ib < i1; ib += block)
                    for (int jb = j0; jb < j1; jb += block) {
                        const int ie = std::min(ib + block, i1), je = std::min(jb + block, j1);
                        for (int i = ib; i < ie; ++i) {
                            TD* row = dst + std::ptrdiff_t(D.top + i) * dw + D.left;
                            const TS* p = origin + i * di + jb * dj;
                            if (dj == -1) {  // the half turn: a row read backwards
                                for (int j = jb; j < je; ++j)
                                    row[j] = p[jb - j];
                            } else {
                                for (int j = jb; j < je; ++j, p += dj)
                                    row[j] = *p;
                            }
                        }
                    }
            }
        }
    });
}

// The general-angle frame shared by both samplers: the inverse map, the turned outline and the
// row spans trimmed at both ends with valid(u, v). Each destination row y with pixels to write
// goes to rowSampler(y, kL, kR, u, v, c, s): pixels kL..kR of the row, the first at source
// position (u, v), each next one step (c, s) further by repeated addition. Rows depend on
// nothing but y: makeRowSampler() gives one sampler per band of rows, on threads when threaded.
// A sampler that holds rows back writes them in its Finish(), called at the end of its band.
template <class Valid, class MakeRowSampler>
void RotateRows(const CRect<int>& S, const CRect<int>& D, double angle, Valid valid, MakeRowSampler makeRowSampler,
                bool threaded)
{
    const CPt2D<double> cs((S.left + S.right - 1) / 2.0, (S.top + S.bottom - 1) / 2.0);
    const CPt2D<double> cd((D.left + D.right - 1) / 2.0, (D.top + D.bottom - 1) / 2.0);
    const double c = std::cos(angle), s = std::sin(angle);
    const auto sourceX = [&](int x, int y) { return c * (x - cd.x) - s * (y - cd.y) + cs.x; };
    const auto sourceY = [&](int x, int y) { return s * (x - cd.x) + c * (y - cd.y) + cs.y; };

    // The source region's outer border turned about its centre and moved to the destination's.
    CRectRot<double> outline(cs, double(S.Width()), double(S.Height()), 0.0);
    outline.Rotate(angle, cs);
    outline.SetCenter(cd);
    CPt2D<double> corner[4];
    outline.Corner(corner);
    CLine2D<double> edges[4];
    for (int k = 0; k < 4; ++k)
        edges[k].SetLine(corner[k], corner[(k + 1) % 4]);

    const auto rows = [&](int first, int last) {
        auto rowSampler = makeRowSampler();
        for (int y = D.top + first; y < D.top + last; ++y) {
            double meets[4];
            int found = 0;
            for (const CLine2D<double>& edge : edges) {
                CPt2D<double> p;
                const int code = IntsecSegLn(edge, &p, 0.0, 1.0, double(y));
                if (code == 1 || code == 3 || code == 5)
                    meets[found++] = p.x;
            }
            if (found < 2)
                continue;
            const auto [lo, hi] = std::minmax_element(meets, meets + found);
            // Limits kept within one pixel of the region before conversion to int.
            int kL = std::max(D.left, int(std::trunc(std::clamp(*lo, D.left - 1.0, double(D.right)))));
            int kR = std::min(int(std::trunc(std::clamp(*hi + 1, D.left - 1.0, double(D.right)))), D.right - 1);
            while (kR >= kL && !valid(sourceX(kR, y), sourceY(kR, y)))
                --kR;
            while (kL <= kR && !valid(sourceX(kL, y), sourceY(kL, y)))
                ++kL;
            if (kL > kR)
                continue;
            rowSampler(y, kL, kR, sourceX(kL, y), sourceY(kL, y), c, s);
        }
        if constexpr (requires { rowSampler.Finish(); })
            rowSampler.Finish();
    };
    if (threaded)
        ForEachRowBand(D.Height(), 16, rows);
    else
        rows(0, D.Height());
}

// A row sampler calling sample(u, v) pixel by pixel.
template <class TD, class Sample>
auto PixelByPixel(TD* dst, int dw, Sample sample)
{
    return [=](int y, int kL, int kR, double u, double v, double c, double s) {
        TD* row = dst + std::ptrdiff_t(y) * dw;
        for (int x = kL; x <= kR; ++x, u += c, v += s)
            row[x] = sample(u, v);
    };
}

// The plain bilinear sample at (u, v). Positions between the tested ends of a row come from
// repeated steps; the neighbourhood is held inside the region so that their rounding drift never
// reads outside it. Integer pixels truncate the value.
template <class TD, class TS>
inline TD LinearSample(const TS* src, int sw, const CRect<int>& S, double u, double v)
{
    const int iu = std::clamp(int(std::clamp(u, double(S.left), double(S.right))), S.left, S.right - 2);
    const int iv = std::clamp(int(std::clamp(v, double(S.top), double(S.bottom))), S.top, S.bottom - 2);
    const double fx = std::clamp(u - iu, 0.0, 1.0), fy = std::clamp(v - iv, 0.0, 1.0);
    const TS* p = src + std::ptrdiff_t(iv) * sw + iu;
    const double value = double(p[0]) * ((1 - fx) * (1 - fy)) + double(p[1]) * (fx * (1 - fy)) +
                         double(p[sw]) * ((1 - fx) * fy) + double(p[sw + 1]) * (fx * fy);
    return StorePixel<TD>(value);
}

// The bilinear sample of LinearSample, four pixels at a time: the four positions are stepped
// along the row one by one (the same repeated additions, in registers), then clamped, split and
// weighted in vector lanes with the plain form's operations in its order.
//
// The rows of a band are sampled in tiles of kLinearTileRows rows by kLinearTileWidth columns:
// a turned row crosses a new source row every pixel or two, so row by row every destination row
// walks across thousands of source rows (and pages) before the next one comes back to them; a
// tile reads a small turned parallelogram that stays in cache. Each row keeps its own running
// position from tile to tile, so every pixel sees the positions of the plain row-by-row walk.
// With AVX2, float rows that cover a tile's whole width go four at a time, a row to a lane
// (FourRowsAvx2): each lane's additions are its own row's, four rows' chains of additions run
// side by side instead of one after the other, and the source lines of the next tile are asked
// for while one tile is sampled (a turned row meets a new line every pixel or two, in an order
// the processor does not foresee).
typedef int IntLanes __attribute__((vector_size(16)));

inline DoubleLanes ClampLanes(DoubleLanes v, DoubleLanes lo, DoubleLanes hi)
{
    // std::clamp(v, lo, hi): v < lo ? lo : hi < v ? hi : v.
    return v < lo ? lo : (hi < v ? hi : v);
}

constexpr int kLinearTileRows = 32, kLinearTileWidth = 32;

template <class TS, class TD>
struct SLinearRows {
    const TS* src;
    int sw;
    CRect<int> S;
    TD* dst;
    int dw;

    // The rows waiting for their tile.
    struct SPendingRow {
        int y, k, kR;  // the row, its next pixel and its last one
        double u, v;   // the source position of pixel k
    };
    std::vector<SPendingRow> pending;
    double c = 0, s = 0;

    // Takes row y (pixels kL..kR, the first at (u, v), each next one step further); true when a
    // tile's worth of rows waits for Flush().
    bool Add(int y, int kL, int kR, double u, double v, double stepU, double stepV)
    {
        c = stepU;
        s = stepV;
        pending.push_back({y, kL, kR, u, v});
        return int(pending.size()) >= kLinearTileRows;
    }

    // kQuads: four rows that cover a whole tile's width go through FourRowsAvx2.
    template <bool kQuads>
    void Flush()
    {
        if (pending.empty())
            return;
        int left = pending.front().k, right = pending.front().kR;
        for (const SPendingRow& r : pending) {
            left = std::min(left, r.k);
            right = std::max(right, r.kR);
        }
        const std::size_t rows = pending.size();
        for (int x0 = left; x0 <= right; x0 += kLinearTileWidth) {
            const int x1 = x0 + kLinearTileWidth - 1;
            for (std::size_t i = 0; i < rows;) {
#if QOR_HAVE_AVX2_CLONES
                if constexpr (kQuads) {
                    const auto whole = [&](const SPendingRow& r) { return r.k == x0 && r.kR >= x1; };
                    if (i + 4 <= rows && whole(pending[i]) && whole(pending[i + 1]) && whole(pending[i + 2]) &&
                        whole(pending[i + 3])) {
                        FourRowsAvx2(&pending[i], x0);
                        i += 4;
                        continue;
                    }
                }
#endif
                SPendingRow& r = pending[i++];
                const int last = std::min(r.kR, x1);
                if (r.k <= last) {
                    Span(r.y, r.k, last, r.u, r.v);
                    r.k = last + 1;
                }
            }
        }
        pending.clear();
    }

#if QOR_HAVE_AVX2_CLONES
    // Pixels x0 .. x0 + kLinearTileWidth - 1 of four rows, a row to a lane: each lane steps its
    // own row's position by the same repeated additions as Span, and samples as LinearSample
    // does, operation for operation. The clamps are minima and maxima: positions are never NaN,
    // and the clamped fractions are never -0 (a position is never -0, and x - x is +0), so
    // they give std::clamp's values. Float pixels only, and sources whose pixel indices fit in
    // 32 bits.
    __attribute__((target("avx2"))) void FourRowsAvx2(SPendingRow* quad, int x0)
    {
        constexpr int n = kLinearTileWidth;
        __m256d U = _mm256_setr_pd(quad[0].u, quad[1].u, quad[2].u, quad[3].u);
        __m256d V = _mm256_setr_pd(quad[0].v, quad[1].v, quad[2].v, quad[3].v);
        const __m256d C = _mm256_set1_pd(c), Sn = _mm256_set1_pd(s);
        const __m256d left = _mm256_set1_pd(S.left), right = _mm256_set1_pd(S.right);
        const __m256d top = _mm256_set1_pd(S.top), bottom = _mm256_set1_pd(S.bottom);
        const __m256d zero = _mm256_setzero_pd(), one = _mm256_set1_pd(1.0);
        const __m128i iLeft = _mm_set1_epi32(S.left), iRight = _mm_set1_epi32(S.right - 2);
        const __m128i iTop = _mm_set1_epi32(S.top), iBottom = _mm_set1_epi32(S.bottom - 2);
        const __m128i stride = _mm_set1_epi32(sw);
        // First every column's neighbourhoods and fractions, then the samples: the loads of
        // many columns are then under way at once.
        alignas(32) int at[n][4];
        alignas(32) double fxs[n][4], fys[n][4];
        for (int k = 0; k < n; ++k) {
            // std::clamp(u, left, right), truncated, then held to the columns and rows a 2 x 2
            // neighbourhood may start at.
            __m128i iu = _mm256_cvttpd_epi32(_mm256_min_pd(_mm256_max_pd(U, left), right));
            __m128i iv = _mm256_cvttpd_epi32(_mm256_min_pd(_mm256_max_pd(V, top), bottom));
            iu = _mm_min_epi32(_mm_max_epi32(iu, iLeft), iRight);
            iv = _mm_min_epi32(_mm_max_epi32(iv, iTop), iBottom);
            _mm256_store_pd(fxs[k], _mm256_min_pd(_mm256_max_pd(_mm256_sub_pd(U, _mm256_cvtepi32_pd(iu)), zero), one));
            _mm256_store_pd(fys[k], _mm256_min_pd(_mm256_max_pd(_mm256_sub_pd(V, _mm256_cvtepi32_pd(iv)), zero), one));
            _mm_store_si128(reinterpret_cast<__m128i*>(at[k]), _mm_add_epi32(_mm_mullo_epi32(iv, stride), iu));
            U = _mm256_add_pd(U, C);
            V = _mm256_add_pd(V, Sn);
        }
        // The lines of the tile column after this one, asked for while this one is sampled.
        {
            const __m256d lastU = _mm256_set1_pd(S.right - 1), lastV = _mm256_set1_pd(S.bottom - 1);
            __m256d ua = U, va = V;
            for (int k = 0; k < n; k += 2) {
                const __m128i ahead = _mm_add_epi32(
                    _mm_mullo_epi32(_mm256_cvttpd_epi32(_mm256_min_pd(_mm256_max_pd(va, top), lastV)), stride),
                    _mm256_cvttpd_epi32(_mm256_min_pd(_mm256_max_pd(ua, left), lastU)));
                alignas(16) int lanes[4];
                _mm_store_si128(reinterpret_cast<__m128i*>(lanes), ahead);
                for (int r = 0; r < 4; ++r)
                    _mm_prefetch(reinterpret_cast<const char*>(src + lanes[r]), _MM_HINT_T0);
                ua = _mm256_add_pd(ua, _mm256_add_pd(C, C));
                va = _mm256_add_pd(va, _mm256_add_pd(Sn, Sn));
            }
        }
        float* out[4];
        for (int r = 0; r < 4; ++r)
            out[r] = dst + std::ptrdiff_t(quad[r].y) * dw + x0;
        // A lane's pixel and its right neighbour as one 8-byte load; two lanes to a vector.
        const auto pairs = [](const float* a, const float* b) {
            return _mm_castpd_ps(_mm_loadh_pd(_mm_castsi128_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a))),
                                              reinterpret_cast<const double*>(b)));
        };
        for (int k = 0; k < n; k += 4) {
            __m128 column[4];
            for (int j = 0; j < 4; ++j) {
                const int* i = at[k + j];
                const float *q0 = src + i[0], *q1 = src + i[1], *q2 = src + i[2], *q3 = src + i[3];
                const __m128 upper01 = pairs(q0, q1), upper23 = pairs(q2, q3);
                const __m128 lower01 = pairs(q0 + sw, q1 + sw), lower23 = pairs(q2 + sw, q3 + sw);
                const __m256d p00 = _mm256_cvtps_pd(_mm_shuffle_ps(upper01, upper23, _MM_SHUFFLE(2, 0, 2, 0)));
                const __m256d p01 = _mm256_cvtps_pd(_mm_shuffle_ps(upper01, upper23, _MM_SHUFFLE(3, 1, 3, 1)));
                const __m256d p10 = _mm256_cvtps_pd(_mm_shuffle_ps(lower01, lower23, _MM_SHUFFLE(2, 0, 2, 0)));
                const __m256d p11 = _mm256_cvtps_pd(_mm_shuffle_ps(lower01, lower23, _MM_SHUFFLE(3, 1, 3, 1)));
                const __m256d fx = _mm256_load_pd(fxs[k + j]), fy = _mm256_load_pd(fys[k + j]);
                const __m256d gx = _mm256_sub_pd(one, fx), gy = _mm256_sub_pd(one, fy);
                __m256d value = _mm256_mul_pd(p00, _mm256_mul_pd(gx, gy));
                value = _mm256_add_pd(value, _mm256_mul_pd(p01, _mm256_mul_pd(fx, gy)));
                value = _mm256_add_pd(value, _mm256_mul_pd(p10, _mm256_mul_pd(gx, fy)));
                value = _mm256_add_pd(value, _mm256_mul_pd(p11, _mm256_mul_pd(fx, fy)));
                column[j] = _mm256_cvtpd_ps(value);
            }
            _MM_TRANSPOSE4_PS(column[0], column[1], column[2], column[3]);
            for (int r = 0; r < 4; ++r)
                _mm_storeu_ps(out[r] + k, column[r]);
        }
        alignas(32) double u[4], v[4];
        _mm256_store_pd(u, U);
        _mm256_store_pd(v, V);
        for (int r = 0; r < 4; ++r) {
            quad[r].u = u[r];
            quad[r].v = v[r];
            quad[r].k = x0 + n;
        }
    }
#endif

    // Pixels kL..kR of row y, the first at (u, v); leaves (u, v) at the position after kR.
    void Span(int y, int kL, int kR, double& u, double& v)
    {
        const int n = kR - kL + 1;
        TD* row = dst + std::ptrdiff_t(y) * dw + kL;
        const DoubleLanes left = Broadcast(S.left), right = Broadcast(S.right);
        const DoubleLanes top = Broadcast(S.top), bottom = Broadcast(S.bottom);
        const DoubleLanes zero = Broadcast(0), one = Broadcast(1);
        const IntLanes iLeft = {S.left, S.left, S.left, S.left};
        const IntLanes iRight = iLeft + (S.Width() - 2), iTop = {S.top, S.top, S.top, S.top};
        const IntLanes iBottom = iTop + (S.Height() - 2);
        int k = 0;
        for (; k + 4 <= n; k += 4) {
            const double u1 = u + c, v1 = v + s, u2 = u1 + c, v2 = v1 + s, u3 = u2 + c, v3 = v2 + s;
            const DoubleLanes U = {u, u1, u2, u3}, V = {v, v1, v2, v3};
            u = u3 + c;
            v = v3 + s;
            IntLanes iu = __builtin_convertvector(ClampLanes(U, left, right), IntLanes);
            IntLanes iv = __builtin_convertvector(ClampLanes(V, top, bottom), IntLanes);
            iu = iu < iLeft ? iLeft : (iRight < iu ? iRight : iu);
            iv = iv < iTop ? iTop : (iBottom < iv ? iBottom : iv);
            const DoubleLanes fx = ClampLanes(U - __builtin_convertvector(iu, DoubleLanes), zero, one);
            const DoubleLanes fy = ClampLanes(V - __builtin_convertvector(iv, DoubleLanes), zero, one);
            DoubleLanes p00, p01, p10, p11;
            for (int l = 0; l < 4; ++l) {
                const TS* p = src + std::ptrdiff_t(iv[l]) * sw + iu[l];
                p00[l] = double(p[0]);
                p01[l] = double(p[1]);
                p10[l] = double(p[sw]);
                p11[l] = double(p[sw + 1]);
            }
            const DoubleLanes value =
                p00 * ((one - fx) * (one - fy)) + p01 * (fx * (one - fy)) + p10 * ((one - fx) * fy) + p11 * (fx * fy);
            if constexpr (std::is_same_v<TD, float>) {
                StoreLanes(row + k, value);
            } else {
                for (int l = 0; l < 4; ++l)
                    row[k + l] = StorePixel<TD>(value[l]);
            }
        }
        for (; k < n; ++k, u += c, v += s)
            row[k] = LinearSample<TD>(src, sw, S, u, v);
    }
};

template <class TS, class TD>
QOR_TARGET_AVX2 void LinearFlushAvx2(SLinearRows<TS, TD>& rows)
{
    rows.template Flush<false>();
}
#if QOR_HAVE_AVX2_CLONES
QOR_TARGET_AVX2 void LinearFlushAvx2Quads(SLinearRows<float, float>& rows)
{
    rows.Flush<true>();
}
#endif
template <class TS, class TD>
void LinearFlushBaseline(SLinearRows<TS, TD>& rows)
{
    rows.template Flush<false>();
}

// The row sampler of the fast bilinear path: rows gathered into tiles, written when a tile's
// worth waits and when the band ends (Finish).
template <class TS, class TD>
struct SLinearTiles {
    SLinearRows<TS, TD> rows;
    bool avx2;

    void operator()(int y, int kL, int kR, double u, double v, double c, double s)
    {
        if (rows.Add(y, kL, kR, u, v, c, s))
            Finish();
    }
    void Finish()
    {
#if QOR_HAVE_AVX2_CLONES
        if constexpr (std::is_same_v<TS, float> && std::is_same_v<TD, float>) {
            // The quads index pixels in 32 bits.
            if (avx2 && (long long)rows.S.bottom * rows.sw <= std::numeric_limits<int>::max()) {
                LinearFlushAvx2Quads(rows);
                return;
            }
        }
#endif
        if (avx2)
            LinearFlushAvx2(rows);
        else
            LinearFlushBaseline(rows);
    }
};

template <class TS, class TD>
bool RotateRegions(const char* function, const TS* src, int sw, int sh, const CRect<int>& sroi, TD* dst, int dw,
                   int dh, const CRect<int>& droi, CRect<int>* S, CRect<int>* D)
{
    return SeparateRegions(function, src, sw, sh, sroi, dst, dw, dh, droi, S, D);
}

// Whether the whole 2 x 2 neighbourhood of (u, v) lies inside S.
inline bool LinearValid(const CRect<int>& S, double u, double v)
{
    const double fu = std::floor(u), fv = std::floor(v);
    return S.left <= fu && fu + 1 < S.right && S.top <= fv && fv + 1 < S.bottom;
}

template <class TS, class TD>
void RotateLinear(const TS* src, int sw, int sh, const CRect<int>& sroi, TD* dst, int dw, int dh,
                  const CRect<int>& droi, double angle, bool plain)
{
    CRect<int> S, D;
    if (!RotateRegions("ImgRotateLinear", src, sw, sh, sroi, dst, dw, dh, droi, &S, &D))
        return;
    if (S.Width() < 2 || S.Height() < 2)
        return;  // no pixel has a 2 x 2 neighbourhood inside the region
    const auto valid = [&](double u, double v) { return LinearValid(S, u, v); };
    if (plain) {
        RotateRows(
            S, D, angle, valid,
            [&] { return PixelByPixel(dst, dw, [&](double u, double v) { return LinearSample<TD>(src, sw, S, u, v); }); },
            false);
        return;
    }
    const bool avx2 = UseAvx2();
    RotateRows(
        S, D, angle, valid,
        [&] { return SLinearTiles<TS, TD>{SLinearRows<TS, TD>{src, sw, S, dst, dw, {}, 0, 0}, avx2}; }, true);
}

template <class TS, class TD>
void RotateNearest(const TS* src, int sw, int sh, const CRect<int>& sroi, TD* dst, int dw, int dh,
                   const CRect<int>& droi, double angle, bool threaded)
{
    CRect<int> S, D;
    if (!RotateRegions("ImgRotateNearest", src, sw, sh, sroi, dst, dw, dh, droi, &S, &D))
        return;
    const auto valid = [&](double u, double v) {
        const double ru = std::trunc(u > 0 ? u + 0.5 : u - 0.5), rv = std::trunc(v > 0 ? v + 0.5 : v - 0.5);
        return S.left <= ru && ru < S.right && S.top <= rv && rv < S.bottom;
    };
    const auto sample = [&](double u, double v) {
        const int x = std::clamp(int(std::clamp(u + 0.5, double(S.left), double(S.right))), S.left, S.right - 1);
        const int y = std::clamp(int(std::clamp(v + 0.5, double(S.top), double(S.bottom))), S.top, S.bottom - 1);
        return ConvertPixel<TS, TD>(src[std::ptrdiff_t(y) * sw + x]);
    };
    RotateRows(S, D, angle, valid, [&] { return PixelByPixel(dst, dw, sample); }, threaded);
}

}  // namespace

template <class TS, class TD>
void ImgRotateLinear(const TS* src, int sw, int sh, const CRect<int>& sroi, TD* dst, int dw, int dh,
                     const CRect<int>& droi, double angle)
{
    RotateLinear(src, sw, sh, sroi, dst, dw, dh, droi, angle, false);
}

template <class TS, class TD>
void ImgRotateLinearReference(const TS* src, int sw, int sh, const CRect<int>& sroi, TD* dst, int dw, int dh,
                              const CRect<int>& droi, double angle)
{
    RotateLinear(src, sw, sh, sroi, dst, dw, dh, droi, angle, true);
}

template <class TS, class TD>
void ImgRotateNearest(const TS* src, int sw, int sh, const CRect<int>& sroi, TD* dst, int dw, int dh,
                      const CRect<int>& droi, double angle)
{
    RotateNearest(src, sw, sh, sroi, dst, dw, dh, droi, angle, true);
}

template <class TS, class TD>
void ImgRotateNearestReference(const TS* src, int sw, int sh, const CRect<int>& sroi, TD* dst, int dw, int dh,
                               const CRect<int>& droi, double angle)
{
    RotateNearest(src, sw, sh, sroi, dst, dw, dh, droi, angle, false);
}

template <class TS, class TD>
void ImgRotate(const TS* src, int sw, int sh, const CRect<int>& sroi, TD* dst, int dw, int dh, const CRect<int>& droi,
               int angle, bool linear)
{
    const CRect<int> S = ClipToImage(sw, sh, sroi);
    const CRect<int> D = ClipToImage(dw, dh, droi);
    int a = angle % 36000;
    if (a < 0)
        a += 36000;
    const bool quarter = a == 9000 || a == 27000;
    if ((quarter && CSize2D<int>(S.Width(), S.Height()) != CSize2D<int>(D.Height(), D.Width())) ||
        (a == 18000 && S.Size() != D.Size())) {
        ReportError("ImgRotate", "pSrc & pDst image size not match");
        return;
    }
    CRect<int> clippedS, clippedD;
    if (!SeparateRegions("ImgRotate", src, sw, sh, S, dst, dw, dh, D, &clippedS, &clippedD))
        return;
    switch (a) {
    case 0:
        ImgCopy(src, sw, sh, S, dst, dw, dh, D);
        break;
    case 9000:  // the rightmost source column becomes the top row, read top-down
        MovePixels(src + std::ptrdiff_t(S.top) * sw + (S.right - 1), -1, sw, dst, dw, D, 16);
        break;
    case 18000:
        MovePixels(src + std::ptrdiff_t(S.bottom - 1) * sw + (S.right - 1), -sw, -1, dst, dw, D, 64);
        break;
    case 27000:  // the leftmost source column becomes the top row, read bottom-up
        MovePixels(src + std::ptrdiff_t(S.bottom - 1) * sw + S.left, 1, -sw, dst, dw, D, 16);
        break;
    default: {
        const double theta = a * 3.141592653589793 / 18000;
        if (linear)
            ImgRotateLinear(src, sw, sh, S, dst, dw, dh, D, theta);
        else
            ImgRotateNearest(src, sw, sh, S, dst, dw, dh, D, theta);
        break;
    }
    }
}

template <class T>
void ImgFlip(T* img, int w, int h, const CRect<int>& region, bool horizontal)
{
    const CRect<int> R = ClipToImage(w, h, region);
    if (R.IsEmpty())
        return;
    if (horizontal) {
        for (int y = R.top; y < R.bottom; ++y) {
            T* row = img + std::ptrdiff_t(y) * w;
            std::reverse(row + R.left, row + R.right);
        }
    } else {
        for (int i = 0; i < R.Height() / 2; ++i) {
            T* a = img + std::ptrdiff_t(R.top + i) * w + R.left;
            T* b = img + std::ptrdiff_t(R.bottom - 1 - i) * w + R.left;
            std::swap_ranges(a, a + R.Width(), b);
        }
    }
}

#define QOR_ROTATE(T)                                                                                          \
    template void ImgRotate<T, T>(const T*, int, int, const CRect<int>&, T*, int, int, const CRect<int>&, int, bool); \
    template void ImgRotateLinear<T, T>(const T*, int, int, const CRect<int>&, T*, int, int, const CRect<int>&,  \
                                        double);                                                               \
    template void ImgRotateNearest<T, T>(const T*, int, int, const CRect<int>&, T*, int, int, const CRect<int>&, \
                                         double);                                                               \
    template void ImgRotateLinearReference<T, T>(const T*, int, int, const CRect<int>&, T*, int, int,           \
                                                 const CRect<int>&, double);                                   \
    template void ImgRotateNearestReference<T, T>(const T*, int, int, const CRect<int>&, T*, int, int,          \
                                                  const CRect<int>&, double);

QOR_ROTATE(char)
QOR_ROTATE(unsigned char)
QOR_ROTATE(float)
#undef QOR_ROTATE

template void ImgFlip<unsigned char>(unsigned char*, int, int, const CRect<int>&, bool);
template void ImgFlip<unsigned short>(unsigned short*, int, int, const CRect<int>&, bool);
template void ImgFlip<float>(float*, int, int, const CRect<int>&, bool);

}  // namespace QOR
