#include "Filter/Morphology.h"

#include "Filter/FilterReference.h"
#include "Filter/FilterSupport.h"
#include "Foundation/Parallel.h"
#include "Foundation/Simd.h"
#include "Image/ImgCopy.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <vector>

#if QOR_HAVE_AVX2_CLONES
#include <immintrin.h>
#endif

namespace QOR {

namespace {

// The reference rule for one pixel: the first offset inside the region sets the result, later
// ones replace it only when strictly smaller (Maximum: larger). False when no offset counts.
template <bool Maximum, class T>
bool PixelMorphology(const T* src, int w, const CRect<int>& roi, int x, int y, const CPt2D<int>* element, int count,
                     T* result)
{
    bool found = false;
    T best{};
    for (int k = 0; k < count; ++k) {
        const long long tx = (long long)x + element[k].x, ty = (long long)y + element[k].y;
        if (tx < roi.left || tx >= roi.right || ty < roi.top || ty >= roi.bottom)
            continue;
        const T v = src[std::ptrdiff_t(ty) * w + std::ptrdiff_t(tx)];
        if (!found) {
            best = v;
            found = true;
        } else if (Maximum ? v > best : v < best) {
            best = v;
        }
    }
    *result = best;
    return found;
}

template <bool Maximum, class T>
void ReferenceMorphology(const char* function, const T* src, int w, int h, const CRect<int>& region, T* dst, int dw,
                         int dh, const CRect<int>& dregion, const CPt2D<int>* element, int count)
{
    CRect<int> roi, droi;
    if (count <= 0 || !SeparateRegions(function, src, w, h, region, dst, dw, dh, dregion, &roi, &droi))
        return;
    const CRect<int> out = WrittenRect(roi, dw, dh, droi);
    for (int y = roi.top; y < roi.top + out.Height(); ++y) {
        T* drow = dst + std::ptrdiff_t(out.top + y - roi.top) * dw + out.left;
        for (int x = roi.left; x < roi.left + out.Width(); ++x) {
            T best;
            if (PixelMorphology<Maximum>(src, w, roi, x, y, element, count, &best))
                drow[x - roi.left] = best;
        }
    }
}

// The element as a rectangle of offsets [x0, x1] x [y0, y1], each offset once, in any order;
// false for any other element (or one too far out for the fast path's arithmetic).
bool RectangleElement(const CPt2D<int>* element, int count, int* x0, int* x1, int* y0, int* y1)
{
    constexpr int kFar = 1 << 24;
    int ax = element[0].x, bx = ax, ay = element[0].y, by = ay;
    for (int k = 0; k < count; ++k) {
        const CPt2D<int>& e = element[k];
        if (e.x < -kFar || e.x > kFar || e.y < -kFar || e.y > kFar)
            return false;
        ax = std::min(ax, e.x);
        bx = std::max(bx, e.x);
        ay = std::min(ay, e.y);
        by = std::max(by, e.y);
    }
    const long long cols = (long long)bx - ax + 1, rows = (long long)by - ay + 1;
    if (cols * rows != count)
        return false;
    std::vector<unsigned char> seen(static_cast<std::size_t>(count), 0);
    for (int k = 0; k < count; ++k) {
        unsigned char& s = seen[std::size_t((long long)(element[k].y - ay) * cols + (element[k].x - ax))];
        if (s)
            return false;
        s = 1;
    }
    *x0 = ax;
    *x1 = bx;
    *y0 = ay;
    *y1 = by;
    return true;
}

// What the running minimum (maximum) of a rectangle works with: the samples of the region, the
// destination, the rectangle and the source pixels whose windows are not empty.
template <class T>
struct SRectJob {
    const T* src;
    int w;
    CRect<int> roi;
    T* dst;
    int dw;
    CRect<int> out;  // the destination pixels of the region's written block
    int x0, x1, y0, y1;
    CRect<int> live;  // source pixels with a non-empty window that are written
    bool stream = false;  // float rows written by non-temporal stores
};


// Windows up to this length are taken sample by sample, longer ones by van Herk / Gil-Werman
// blocks (three comparisons per sample whatever the length).
constexpr int kDirectLength = 8;

template <bool Maximum, class T>
struct SPick {
    // The value no sample beats.
    static constexpr T Identity()
    {
        if constexpr (std::numeric_limits<T>::has_infinity)
            return Maximum ? -std::numeric_limits<T>::infinity() : std::numeric_limits<T>::infinity();
        else
            return Maximum ? std::numeric_limits<T>::lowest() : std::numeric_limits<T>::max();
    }
    // The sample b when it beats a: a NaN sample never does (the reference skips NaN but for a
    // window's first sample, which the repair pass puts right).
    static T Pick(T a, T b) { return Maximum ? (b > a ? b : a) : (b < a ? b : a); }
};

// True for a float NaN or zero (of either sign): the samples whose order may matter.
template <class T>
[[gnu::always_inline]] inline std::uint32_t NaNOrZero(T v)
{
    if constexpr (std::is_same_v<T, float>)
        return (std::bit_cast<std::uint32_t>(v) & 0x7fffffffu) - 1u >= 0x7f800000u;
    else
        return 0;
}

// f(std::integral_constant<int, N>()) with N the length, from first up to kDirectLength (longer
// lengths as kDirectLength): the short windows' loops with their length known to the compiler.
template <int First, class F>
[[gnu::always_inline]] inline void WithShortLength(int length, F&& f)
{
    if constexpr (First < kDirectLength) {
        if (length > First) {
            WithShortLength<First + 1>(length, f);
            return;
        }
    }
    f(std::integral_constant<int, First>());
}

// out[i] = Pick over the N lines of line[k][i]: the vertical pass of short windows. Returns
// whether the last line holds a NaN or a zero, looked at on the way.
template <bool Maximum, int N, class T>
[[gnu::always_inline]] inline std::uint32_t PickRows(T* __restrict out, const T* const* rows, int n)
{
    const T* r[N];
    for (int k = 0; k < N; ++k)
        r[k] = rows[k];
    std::uint32_t last = 0;
    for (int i = 0; i < n; ++i) {
        T m = SPick<Maximum, T>::Identity();
        for (int k = 0; k < N; ++k)
            m = SPick<Maximum, T>::Pick(m, r[k][i]);
        out[i] = m;
        last |= NaNOrZero(r[N - 1][i]);
    }
    return last;
}
template <bool Maximum, class T>
[[gnu::always_inline]] inline std::uint32_t PickRows(T* out, const T* const* rows, int count, int n)
{
    switch (count) {
    case 1: return PickRows<Maximum, 1>(out, rows, n);
    case 2: return PickRows<Maximum, 2>(out, rows, n);
    case 3: return PickRows<Maximum, 3>(out, rows, n);
    case 4: return PickRows<Maximum, 4>(out, rows, n);
    case 5: return PickRows<Maximum, 5>(out, rows, n);
    case 6: return PickRows<Maximum, 6>(out, rows, n);
    case 7: return PickRows<Maximum, 7>(out, rows, n);
    default: return PickRows<Maximum, 8>(out, rows, n);
    }
}

// The vertical pass of two neighbouring rows of whole windows of N >= 3 rows: out0[i] over rows[0 ..
// N - 1], out1[i] over rows[1 .. N], the N - 1 rows they share picked once. The order of the
// picks differs from PickRows; it does not matter but where the repair pass puts it right (NaN
// and zeros of both signs). *hazards0 and *hazards1 tell whether rows[N - 1] and rows[N] hold
// a NaN or a zero.
template <bool Maximum, int N, class T>
[[gnu::always_inline]] inline void PickRowsPair(T* __restrict out0, T* __restrict out1, const T* const* rows, int n,
                                                std::uint32_t* hazards0, std::uint32_t* hazards1)
{
    const T* r[N + 1];
    for (int k = 0; k <= N; ++k)
        r[k] = rows[k];
    std::uint32_t h0 = 0, h1 = 0;
    for (int i = 0; i < n; ++i) {
        T m = SPick<Maximum, T>::Identity();
        for (int k = 1; k < N; ++k)
            m = SPick<Maximum, T>::Pick(m, r[k][i]);
        out0[i] = SPick<Maximum, T>::Pick(m, r[0][i]);
        out1[i] = SPick<Maximum, T>::Pick(m, r[N][i]);
        h0 |= NaNOrZero(r[N - 1][i]);
        h1 |= NaNOrZero(r[N][i]);
    }
    *hazards0 = h0;
    *hazards1 = h1;
}
template <bool Maximum, class T>
[[gnu::always_inline]] inline void PickRowsPair(T* out0, T* out1, const T* const* rows, int count, int n,
                                                std::uint32_t* hazards0, std::uint32_t* hazards1)
{
    WithShortLength<3>(count, [&](auto length) {
        PickRowsPair<Maximum, decltype(length)::value>(out0, out1, rows, n, hazards0, hazards1);
    });
}

// out[i] = Pick of line[i .. i + N - 1]: the horizontal pass of short windows.
template <bool Maximum, int N, class T>
[[gnu::always_inline]] inline void PickAlong(T* __restrict out, const T* __restrict line, int n)
{
    for (int i = 0; i < n; ++i) {
        T m = line[i];
        for (int k = 1; k < N; ++k)
            m = SPick<Maximum, T>::Pick(m, line[i + k]);
        out[i] = m;
    }
}
template <bool Maximum, class T>
[[gnu::always_inline]] inline void PickAlong(T* out, const T* line, int length, int n)
{
    WithShortLength<1>(length, [&](auto n1) { PickAlong<Maximum, decltype(n1)::value>(out, line, n); });
}

#if QOR_HAVE_AVX2_CLONES
// PickAlong for floats, eight to a vector (the picks of SPick, same bits), the output written
// past the caches (non-temporal stores) from its first 32-byte boundary on.
template <bool Maximum, int N>
__attribute__((target("avx2"))) void PickAlongStreamAvx2(float* out, const float* line, int n)
{
    int i = 0;
    while (i < n && (reinterpret_cast<std::uintptr_t>(out + i) & 31) != 0)
        ++i;
    PickAlong<Maximum, N>(out, line, i);
    for (; i + 8 <= n; i += 8) {
        __m256 m = _mm256_loadu_ps(line + i);
        for (int k = 1; k < N; ++k) {
            const __m256 b = _mm256_loadu_ps(line + i + k);  // Pick(m, b): b when it beats m
            m = Maximum ? _mm256_max_ps(b, m) : _mm256_min_ps(b, m);
        }
        _mm256_stream_ps(out + i, m);
    }
    PickAlong<Maximum, N>(out + i, line + i, n - i);
}
#endif

// The horizontal pass of short windows (PickAlong) into the destination row out: for float
// rows of a large destination through PickAlongStreamAvx2 (the job's stream flag), else
// PickAlong.
template <bool Maximum, class T>
[[gnu::always_inline]] inline void PickAlongInto(T* out, const T* line, int length, int n, bool stream)
{
#if QOR_HAVE_AVX2_CLONES
    if constexpr (std::is_same_v<T, float>) {
        if (stream) {
            WithShortLength<1>(length,
                               [&](auto n1) { PickAlongStreamAvx2<Maximum, decltype(n1)::value>(out, line, n); });
            return;
        }
    }
#endif
    PickAlong<Maximum>(out, line, length, n);
}

// a[i] = Pick(a[i], b[i]) and a[i] = Pick(b[i], c[i]).
template <bool Maximum, class T>
[[gnu::always_inline]] inline void PickInto(T* __restrict a, const T* __restrict b, int n)
{
    for (int i = 0; i < n; ++i)
        a[i] = SPick<Maximum, T>::Pick(a[i], b[i]);
}
template <bool Maximum, class T>
[[gnu::always_inline]] inline void PickOf(T* __restrict out, const T* __restrict a, const T* __restrict b, int n)
{
    for (int i = 0; i < n; ++i)
        out[i] = SPick<Maximum, T>::Pick(a[i], b[i]);
}

// Flags of a source row's samples that make the order of the offsets matter for floats: NaN
// (the first offset inside the region decides whether the result is NaN) and zeros of both
// signs (the first of equal extremes is kept).
enum : std::uint8_t { kRowScanned = 1, kRowNaN = 2, kRowNegativeZero = 4, kRowPositiveZero = 8 };

// cheap: whether the row has a NaN or a zero at all, when already known (else -1).
template <class T>
[[gnu::always_inline]] inline std::uint8_t RowHazards(const T* row, int n, int cheap = -1)
{
    if constexpr (std::is_same_v<T, float>) {
        // One cheap look for NaN or zero first; the signs of zeros only when there are some.
        std::uint32_t any = cheap >= 0 ? std::uint32_t(cheap) : 0;
        if (cheap < 0)
            for (int i = 0; i < n; ++i)
                any |= NaNOrZero(row[i]);
        if (!any)
            return kRowScanned;
        std::uint32_t nan = 0, neg = 0, pos = 0;
        for (int i = 0; i < n; ++i) {
            const std::uint32_t bits = std::bit_cast<std::uint32_t>(row[i]);
            nan |= (bits & 0x7fffffffu) > 0x7f800000u;
            neg |= bits == 0x80000000u;
            pos |= bits == 0;
        }
        return std::uint8_t(kRowScanned | (nan ? kRowNaN : 0) | (neg ? kRowNegativeZero : 0) |
                            (pos ? kRowPositiveZero : 0));
    } else {
        return kRowScanned;
    }
}

// Rows first..last-1 of the live pixels (source rows), all live columns. flags[r - roi.top]
// receives the hazards of every source row r read.
template <bool Maximum, class T>
[[gnu::always_inline]] inline void RectMorphologyRows(const SRectJob<T>& job, int first, int last, std::uint8_t* flags)
{
    using P = SPick<Maximum, T>;
    const CRect<int>& roi = job.roi;
    const int ww = job.x1 - job.x0 + 1, wh = job.y1 - job.y0 + 1;
    const int xa = job.live.left, xb = job.live.right;
    // Columns the windows of the live pixels reach: line[i] holds column xa + x0 + i.
    const int lineLeft = xa + job.x0, lineLength = xb - xa + ww - 1;
    const int colLo = std::max(lineLeft, roi.left), colHi = std::min(lineLeft + lineLength, roi.right);
    const int nc = colHi - colLo;
    std::vector<T> line(static_cast<std::size_t>(lineLength), P::Identity()), doubled;
    T* column = line.data() + (colLo - lineLeft);
    const auto srcRow = [&](int r) { return job.src + std::ptrdiff_t(r) * job.w + colLo; };

    // Van Herk blocks down the columns: rows [B, B + wh) as suffixes, the next block as prefixes.
    std::vector<T> suffix, prefix, identity;
    long long block = std::numeric_limits<long long>::min();
    const auto floorDiv = [](long long a, long long b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
    const auto scan = [&](int r) {
        if (!flags[r - roi.top])
            flags[r - roi.top] = RowHazards(srcRow(r), nc);
    };
    const auto pickRow = [&](T* to, int r) {
        if (r >= roi.top && r < roi.bottom) {
            PickInto<Maximum>(to, srcRow(r), nc);
            scan(r);
        }
    };

    const T* rows[kDirectLength + 1];
    const int n = xb - xa;
    const auto rowOut = [&](int y) {
        return job.dst + std::ptrdiff_t(job.out.top + y - roi.top) * job.dw + job.out.left + (xa - roi.left);
    };
    std::vector<T> pairLine;
    for (int y = first; y < last; ++y) {
        const int s = y + job.y0;  // the window's first row
        if (wh <= kDirectLength) {
            // Two rows whose windows lie whole inside the region share all their rows but one.
            if (wh >= 3 && ww <= kDirectLength && y + 1 < last && s >= roi.top && y + 1 + job.y1 < roi.bottom) {
                if (pairLine.empty())
                    pairLine = line;
                for (int r = s; r <= s + wh; ++r)
                    rows[r - s] = srcRow(r);
                T* column1 = pairLine.data() + (colLo - lineLeft);
                std::uint32_t hazards0 = 0, hazards1 = 0;
                PickRowsPair<Maximum>(column, column1, rows, wh, nc, &hazards0, &hazards1);
                for (int r = s; r < s + wh - 1; ++r)
                    scan(r);
                for (int k = 0; k < 2; ++k) {
                    const int r = s + wh - 1 + k;
                    if (!flags[r - roi.top])
                        flags[r - roi.top] = RowHazards(srcRow(r), nc, (k == 0 ? hazards0 : hazards1) != 0);
                }
                PickAlongInto<Maximum>(rowOut(y), line.data(), ww, n, job.stream);
                PickAlongInto<Maximum>(rowOut(y + 1), pairLine.data(), ww, n, job.stream);
                ++y;
                continue;
            }
            const int r0 = std::max(s, roi.top), r1 = std::min(y + job.y1, roi.bottom - 1);
            for (int r = r0; r <= r1; ++r)
                rows[r - r0] = srcRow(r);
            const std::uint32_t lastHazards = PickRows<Maximum>(column, rows, r1 - r0 + 1, nc);
            for (int r = r0; r < r1; ++r)
                scan(r);
            if (!flags[r1 - roi.top])
                flags[r1 - roi.top] = RowHazards(srcRow(r1), nc, lastHazards != 0);
        } else {
            // Only the block rows inside the region are kept (rows outside count as the
            // identity), so a window far taller than the region costs no more memory than it.
            const long long b = floorDiv(s, wh) * wh;
            const auto clampRow = [&](long long v, int hi) { return int(std::clamp<long long>(v, 0, hi)); };
            const int sLo = clampRow(roi.top - b, wh), sHi = clampRow(roi.bottom - b, wh);
            const int pLo = clampRow(roi.top - (b + wh), wh - 1), pHi = clampRow(roi.bottom - (b + wh), wh - 1);
            if (b != block) {
                block = b;
                suffix.resize(std::size_t(std::max(sHi - sLo, 0)) * std::size_t(nc));
                prefix.resize(std::size_t(std::max(pHi - pLo, 0)) * std::size_t(nc));
                identity.assign(std::size_t(nc), P::Identity());
                for (int i = sHi - 1; i >= sLo; --i) {
                    T* to = suffix.data() + std::size_t(i - sLo) * std::size_t(nc);
                    if (i < sHi - 1)
                        std::copy(to + nc, to + 2 * nc, to);
                    else
                        std::fill(to, to + nc, P::Identity());
                    pickRow(to, int(b + i));
                }
                for (int i = pLo; i < pHi; ++i) {
                    T* to = prefix.data() + std::size_t(i - pLo) * std::size_t(nc);
                    if (i > pLo)
                        std::copy(to - nc, to, to);
                    else
                        std::fill(to, to + nc, P::Identity());
                    pickRow(to, int(b + wh + i));
                }
            }
            // Rows k.. of the block, and rows ..j of the next one.
            const auto suffixRow = [&](int k) -> const T* {
                if (k >= sHi || sLo >= sHi)
                    return identity.data();
                return suffix.data() + std::size_t(std::max(k, sLo) - sLo) * std::size_t(nc);
            };
            const auto prefixRow = [&](int j) -> const T* {
                if (pHi <= pLo || j < pLo)
                    return identity.data();
                return prefix.data() + std::size_t(std::min(j, pHi - 1) - pLo) * std::size_t(nc);
            };
            const int k = int(s - block);
            const T* suf = suffixRow(k);
            if (k == 0)
                std::copy(suf, suf + nc, column);
            else
                PickOf<Maximum>(column, suf, prefixRow(k - 1), nc);
        }

        T* drow = rowOut(y);
        if (ww <= kDirectLength) {
            PickAlongInto<Maximum>(drow, line.data(), ww, n, job.stream);
        } else {
            // Doubling: after the steps 1, 2, 4 .. below p, doubled[i] covers line[i .. i + p - 1];
            // a window of ww is two such spans, overlapping.
            doubled.resize(2 * line.size());
            const T* cur = line.data();
            T* next = doubled.data();
            int p = 1;
            for (; 2 * p <= ww; p *= 2) {
                PickOf<Maximum>(next, cur, cur + p, lineLength - 2 * p + 1);
                cur = next;
                next = next == doubled.data() ? doubled.data() + line.size() : doubled.data();
            }
            PickOf<Maximum>(drow, cur, cur + (ww - p), n);
        }
    }
}

template <bool Maximum, class T>
QOR_TARGET_AVX2 void RectMorphologyRowsAvx2(const SRectJob<T>& job, int first, int last, std::uint8_t* flags)
{
    RectMorphologyRows<Maximum>(job, first, last, flags);
}
template <bool Maximum, class T>
void RectMorphologyRowsBaseline(const SRectJob<T>& job, int first, int last, std::uint8_t* flags)
{
    RectMorphologyRows<Maximum>(job, first, last, flags);
}

// Puts right the pixels of rows first..last-1 where the order of the offsets matters, as told
// by the flags of the source rows their windows read.
template <bool Maximum, class T>
void RepairOrder(const SRectJob<T>& job, const std::uint8_t* flags, const CPt2D<int>* element, int count, int first,
                 int last)
{
    const CRect<int>& roi = job.roi;
    const CPt2D<int> e0 = element[0];
    for (int y = first; y < last; ++y) {
        std::uint8_t hazards = 0;
        for (int r = std::max(y + job.y0, roi.top); r <= std::min(y + job.y1, roi.bottom - 1); ++r)
            hazards |= flags[r - roi.top];
        const bool zeros = (hazards & kRowNegativeZero) && (hazards & kRowPositiveZero);
        if (!(hazards & kRowNaN) && !zeros)
            continue;
        T* drow = job.dst + std::ptrdiff_t(job.out.top + y - roi.top) * job.dw + job.out.left;
        const bool rowInside = y + e0.y >= roi.top && y + e0.y < roi.bottom;
        for (int x = job.live.left; x < job.live.right; ++x) {
            const bool inside = rowInside && x + e0.x >= roi.left && x + e0.x < roi.right;
            if (inside) {
                const T v = job.src[std::ptrdiff_t(y + e0.y) * job.w + x + e0.x];
                if (v != v) {
                    drow[x - roi.left] = v;
                    continue;
                }
                if (!(zeros && drow[x - roi.left] == T(0)))
                    continue;
            }
            T best;
            if (PixelMorphology<Maximum>(job.src, job.w, roi, x, y, element, count, &best))
                drow[x - roi.left] = best;
        }
    }
}

template <bool Maximum, class T>
void OffsetMorphology(const char* function, const T* src, int w, int h, const CRect<int>& region, T* dst, int dw,
                      int dh, const CRect<int>& dregion, const CPt2D<int>* element, int count)
{
    SRectJob<T> job;
    if (count <= 0 || !RectangleElement(element, count, &job.x0, &job.x1, &job.y0, &job.y1)) {
        ReferenceMorphology<Maximum>(function, src, w, h, region, dst, dw, dh, dregion, element, count);
        return;
    }
    CRect<int> droi;
    if (!SeparateRegions(function, src, w, h, region, dst, dw, dh, dregion, &job.roi, &droi))
        return;
    job.src = src;
    job.w = w;
    job.dst = dst;
    job.dw = dw;
    job.out = WrittenRect(job.roi, dw, dh, droi);
    const CRect<int>& roi = job.roi;
    // Written pixels whose window meets the region.
    job.live = CRect<int>(std::max(roi.left, roi.left - job.x1), std::max(roi.top, roi.top - job.y1),
                          std::min(roi.left + job.out.Width(), roi.right - job.x0),
                          std::min(roi.top + job.out.Height(), roi.bottom - job.y0));
    if (job.live.IsEmpty())
        return;
    const bool avx2 = UseAvx2();
    job.stream = avx2 && std::is_same_v<T, float> &&
                 StreamDestination((long long)job.out.Width() * job.out.Height() * (long long)sizeof(T));
    // Van Herk blocks span wh rows: bands of several blocks keep the work per band fair.
    const int minRows = std::max(64, 4 * (job.y1 - job.y0 + 1));
    ForEachRowBand(job.live.Height(), minRows, [&](int a, int b) {
        const int first = job.live.top + a, last = job.live.top + b;
        // The hazards of the source rows this band reads.
        std::vector<std::uint8_t> flags(static_cast<std::size_t>(roi.Height()), 0);
        if (avx2)
            RectMorphologyRowsAvx2<Maximum>(job, first, last, flags.data());
        else
            RectMorphologyRowsBaseline<Maximum>(job, first, last, flags.data());
#if QOR_HAVE_AVX2_CLONES
        // The band's non-temporal stores are ordered before what follows (the repair reads
        // them; the caller's threads read them after the bands).
        if (job.stream)
            _mm_sfence();
#endif
        RepairOrder<Maximum>(job, flags.data(), element, count, first, last);
    });
}

}  // namespace

template <class T>
void ImgErosion(const T* src, int w, int h, const CRect<int>& region, T* dst, int dw, int dh,
                const CRect<int>& dregion, const CPt2D<int>* element, int count)
{
    OffsetMorphology<false>("ImgErosion", src, w, h, region, dst, dw, dh, dregion, element, count);
}

template <class T>
void ImgDilation(const T* src, int w, int h, const CRect<int>& region, T* dst, int dw, int dh,
                 const CRect<int>& dregion, const CPt2D<int>* element, int count)
{
    OffsetMorphology<true>("ImgDilation", src, w, h, region, dst, dw, dh, dregion, element, count);
}

template <class T>
void ImgErosionReference(const T* src, int w, int h, const CRect<int>& region, T* dst, int dw, int dh,
                         const CRect<int>& dregion, const CPt2D<int>* element, int count)
{
    ReferenceMorphology<false>("ImgErosion", src, w, h, region, dst, dw, dh, dregion, element, count);
}

template <class T>
void ImgDilationReference(const T* src, int w, int h, const CRect<int>& region, T* dst, int dw, int dh,
                          const CRect<int>& dregion, const CPt2D<int>* element, int count)
{
    ReferenceMorphology<true>("ImgDilation", src, w, h, region, dst, dw, dh, dregion, element, count);
}

template <class T>
void ImgDilation(const T* src, int w, int h, const CRect<int>& region, T* dst, int dw, int dh,
                 const CRect<int>& dregion, T value, double radius)
{
    CRect<int> roi, droi;
    if (!SeparateRegions("ImgDilation", src, w, h, region, dst, dw, dh, dregion, &roi, &droi))
        return;
    ImgCopy(src, w, h, roi, dst, dw, dh, droi);
    if (!(radius > -1))
        return;
    // Reach in whole pixels, no further than the destination region can use.
    const int reach = int(std::min(std::trunc(radius), double(droi.Width() + droi.Height())));
    const double limit = radius * radius;
    // Half-width of the disc on each row offset: dx^2 + dy^2 <= radius^2 for |dx| <= halfWidth.
    std::vector<int> halfWidth(static_cast<std::size_t>(2 * reach + 1), -1);
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = 0; dx <= reach && double((long long)dx * dx + (long long)dy * dy) <= limit; ++dx)
            halfWidth[dy + reach] = dx;
    const int cols = std::min(roi.Width(), droi.Width()), rows = std::min(roi.Height(), droi.Height());
    for (int j = 0; j < rows; ++j) {
        const T* srow = src + std::ptrdiff_t(roi.top + j) * w + roi.left;
        const int y = droi.top + j;
        for (int i = 0; i < cols; ++i) {
            if (!(srow[i] == value))
                continue;
            const int x = droi.left + i;
            for (int dy = std::max(-reach, droi.top - y); dy <= std::min(reach, droi.bottom - 1 - y); ++dy) {
                const int half = halfWidth[dy + reach];
                if (half < 0)
                    continue;
                const int x0 = std::max(x - half, droi.left), x1 = std::min(x + half, droi.right - 1);
                T* drow = dst + std::ptrdiff_t(y + dy) * dw;
                std::fill(drow + x0, drow + x1 + 1, value);
            }
        }
    }
}

template void ImgErosion<int>(const int*, int, int, const CRect<int>&, int*, int, int, const CRect<int>&,
                              const CPt2D<int>*, int);
template void ImgErosion<float>(const float*, int, int, const CRect<int>&, float*, int, int, const CRect<int>&,
                                const CPt2D<int>*, int);
template void ImgDilation<float>(const float*, int, int, const CRect<int>&, float*, int, int, const CRect<int>&,
                                 const CPt2D<int>*, int);
template void ImgDilation<float>(const float*, int, int, const CRect<int>&, float*, int, int, const CRect<int>&,
                                 float, double);
#define QOR_MORPHOLOGY_REFERENCE(T)                                                                         \
    template void ImgErosionReference<T>(const T*, int, int, const CRect<int>&, T*, int, int, const CRect<int>&,  \
                                         const CPt2D<int>*, int);                                                 \
    template void ImgDilationReference<T>(const T*, int, int, const CRect<int>&, T*, int, int, const CRect<int>&, \
                                          const CPt2D<int>*, int);
QOR_MORPHOLOGY_REFERENCE(int)
QOR_MORPHOLOGY_REFERENCE(float)
#undef QOR_MORPHOLOGY_REFERENCE
template void ImgDilation<char>(const char*, int, int, const CRect<int>&, char*, int, int, const CRect<int>&, char,
                                double);

}  // namespace QOR
