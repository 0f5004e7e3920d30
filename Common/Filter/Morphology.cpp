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
};

// Windows up to this length are taken sample by sample, longer ones by van Herk / Gil-Werman
// blocks (three comparisons per sample whatever the length).
constexpr int kDirectLength = 8;

template <bool Maximum, class T>
struct SPick {
    // The value no sample beats; NaN samples count as it (the reference skips them but for the
    // first sample, which is put right afterwards).
    static constexpr T Identity()
    {
        if constexpr (std::numeric_limits<T>::has_infinity)
            return Maximum ? -std::numeric_limits<T>::infinity() : std::numeric_limits<T>::infinity();
        else
            return Maximum ? std::numeric_limits<T>::lowest() : std::numeric_limits<T>::max();
    }
    static T Pick(T a, T b) { return Maximum ? (b > a ? b : a) : (b < a ? b : a); }
    static T Clean(T v)
    {
        if constexpr (std::numeric_limits<T>::has_quiet_NaN)
            return v == v ? v : Identity();
        else
            return v;
    }
};

// a[i] = Pick(a[i], b[i]) and friends: the loops the vectoriser turns into lane-wise min / max.
template <bool Maximum, class T>
[[gnu::always_inline]] inline void PickInto(T* __restrict a, const T* __restrict b, int n)
{
    for (int i = 0; i < n; ++i)
        a[i] = SPick<Maximum, T>::Pick(a[i], b[i]);
}
template <bool Maximum, class T>
[[gnu::always_inline]] inline void PickCleanInto(T* __restrict a, const T* __restrict b, int n)
{
    for (int i = 0; i < n; ++i)
        a[i] = SPick<Maximum, T>::Pick(a[i], SPick<Maximum, T>::Clean(b[i]));
}
template <bool Maximum, class T>
[[gnu::always_inline]] inline void CleanCopy(T* __restrict a, const T* __restrict b, int n)
{
    for (int i = 0; i < n; ++i)
        a[i] = SPick<Maximum, T>::Clean(b[i]);
}
template <bool Maximum, class T>
[[gnu::always_inline]] inline void PickOf(T* __restrict out, const T* __restrict a, const T* __restrict b, int n)
{
    for (int i = 0; i < n; ++i)
        out[i] = SPick<Maximum, T>::Pick(a[i], b[i]);
}

// Rows first..last-1 of the live pixels (source rows), all live columns.
template <bool Maximum, class T>
[[gnu::always_inline]] inline void RectMorphologyRows(const SRectJob<T>& job, int first, int last)
{
    using P = SPick<Maximum, T>;
    const CRect<int>& roi = job.roi;
    const int ww = job.x1 - job.x0 + 1, wh = job.y1 - job.y0 + 1;
    const int xa = job.live.left, xb = job.live.right;
    // Columns the windows of the live pixels reach: line[i] holds column xa + x0 + i.
    const int lineLeft = xa + job.x0, lineLength = xb - xa + ww - 1;
    const int colLo = std::max(lineLeft, roi.left), colHi = std::min(lineLeft + lineLength, roi.right);
    const int nc = colHi - colLo;
    std::vector<T> line(static_cast<std::size_t>(lineLength), P::Identity());
    T* column = line.data() + (colLo - lineLeft);
    const auto srcRow = [&](int r) { return job.src + std::ptrdiff_t(r) * job.w + colLo; };

    // Van Herk blocks down the columns: rows [B, B + wh) as suffixes, the next block as prefixes.
    std::vector<T> suffix, prefix;
    long long block = std::numeric_limits<long long>::min();
    const auto floorDiv = [](long long a, long long b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
    const auto rowInto = [&](T* to, int r, bool pick) {
        if (r < roi.top || r >= roi.bottom) {
            if (!pick)
                std::fill(to, to + nc, P::Identity());
        } else if (pick) {
            PickCleanInto<Maximum>(to, srcRow(r), nc);
        } else {
            CleanCopy<Maximum>(to, srcRow(r), nc);
        }
    };

    // Row results, then the horizontal pass straight into the destination.
    std::vector<T> hsuffix, hprefix;
    for (int y = first; y < last; ++y) {
        const int s = y + job.y0;  // the window's first row
        if (wh <= kDirectLength) {
            const int r0 = std::max(s, roi.top), r1 = std::min(y + job.y1, roi.bottom - 1);
            CleanCopy<Maximum>(column, srcRow(r0), nc);
            for (int r = r0 + 1; r <= r1; ++r)
                PickCleanInto<Maximum>(column, srcRow(r), nc);
        } else {
            const long long b = floorDiv(s, wh) * wh;
            if (b != block) {
                block = b;
                suffix.resize(std::size_t(wh) * std::size_t(nc));
                prefix.resize(std::size_t(wh) * std::size_t(nc));
                for (int i = wh - 1; i >= 0; --i) {
                    T* to = suffix.data() + std::size_t(i) * std::size_t(nc);
                    if (i == wh - 1) {
                        rowInto(to, int(b + i), false);
                    } else {
                        std::copy(to + nc, to + 2 * nc, to);
                        rowInto(to, int(b + i), true);
                    }
                }
                for (int i = 0; i < wh - 1; ++i) {
                    T* to = prefix.data() + std::size_t(i) * std::size_t(nc);
                    if (i == 0) {
                        rowInto(to, int(b + wh), false);
                    } else {
                        std::copy(to - nc, to, to);
                        rowInto(to, int(b + wh + i), true);
                    }
                }
            }
            const int k = int(s - block);
            const T* suf = suffix.data() + std::size_t(k) * std::size_t(nc);
            if (k == 0)
                std::copy(suf, suf + nc, column);
            else
                PickOf<Maximum>(column, suf, prefix.data() + std::size_t(k - 1) * std::size_t(nc), nc);
        }

        T* drow = job.dst + std::ptrdiff_t(job.out.top + y - roi.top) * job.dw + job.out.left + (xa - roi.left);
        const int n = xb - xa;
        if (ww <= kDirectLength) {
            std::copy(line.data(), line.data() + n, drow);
            for (int k = 1; k < ww; ++k)
                PickInto<Maximum>(drow, line.data() + k, n);
        } else {
            // Blocks of ww along the line: out[i] = Pick(suffix[i], prefix[i + ww - 1]).
            hsuffix.resize(line.size());
            hprefix.resize(line.size());
            for (int b = 0; b < lineLength; b += ww) {
                const int e = std::min(b + ww, lineLength);
                hprefix[std::size_t(b)] = line[std::size_t(b)];
                for (int i = b + 1; i < e; ++i)
                    hprefix[std::size_t(i)] = P::Pick(hprefix[std::size_t(i - 1)], line[std::size_t(i)]);
                hsuffix[std::size_t(e - 1)] = line[std::size_t(e - 1)];
                for (int i = e - 2; i >= b; --i)
                    hsuffix[std::size_t(i)] = P::Pick(line[std::size_t(i)], hsuffix[std::size_t(i + 1)]);
            }
            for (int i = 0; i < n; ++i)
                drow[i] = i % ww == 0 ? hsuffix[std::size_t(i)]
                                      : P::Pick(hsuffix[std::size_t(i)], hprefix[std::size_t(i + ww - 1)]);
        }
    }
}

template <bool Maximum, class T>
QOR_TARGET_AVX2 void RectMorphologyRowsAvx2(const SRectJob<T>& job, int first, int last)
{
    RectMorphologyRows<Maximum>(job, first, last);
}
template <bool Maximum, class T>
void RectMorphologyRowsBaseline(const SRectJob<T>& job, int first, int last)
{
    RectMorphologyRows<Maximum>(job, first, last);
}

// Samples that make the order of the offsets matter for floats: NaN (the first offset inside
// the region decides whether the result is NaN) and zeros of both signs (the first of the equal
// extremes is kept).
struct SOrderHazards {
    bool nan = false, negativeZero = false, positiveZero = false;
};
template <class T>
SOrderHazards FindOrderHazards(const T* src, int w, const CRect<int>& rect)
{
    SOrderHazards f;
    if constexpr (std::is_floating_point_v<T>) {
        for (int y = rect.top; y < rect.bottom; ++y) {
            const T* row = src + std::ptrdiff_t(y) * w + rect.left;
            int nan = 0, neg = 0, pos = 0;
            for (int i = 0; i < rect.Width(); ++i) {
                const std::uint32_t bits = std::bit_cast<std::uint32_t>(row[i]);
                nan |= (bits & 0x7fffffffu) > 0x7f800000u;
                neg |= bits == 0x80000000u;
                pos |= bits == 0;
            }
            f.nan |= nan != 0;
            f.negativeZero |= neg != 0;
            f.positiveZero |= pos != 0;
        }
    }
    return f;
}

// Puts right the pixels of rows first..last-1 where the order of the offsets matters.
template <bool Maximum, class T>
void RepairOrder(const SRectJob<T>& job, const CPt2D<int>* element, int count, int first, int last)
{
    const CRect<int> read = CRect<int>(job.live.left + job.x0, first + job.y0, job.live.right + job.x1,
                                       last + job.y1) &
                            job.roi;
    const SOrderHazards hazards = FindOrderHazards(job.src, job.w, read);
    const bool zeros = hazards.negativeZero && hazards.positiveZero;
    if (!hazards.nan && !zeros)
        return;
    const CRect<int>& roi = job.roi;
    const CPt2D<int> e0 = element[0];
    for (int y = first; y < last; ++y) {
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
    // Van Herk blocks span wh rows: bands of several blocks keep the work per band fair.
    const int minRows = std::max(64, 4 * (job.y1 - job.y0 + 1));
    ForEachRowBand(job.live.Height(), minRows, [&](int a, int b) {
        const int first = job.live.top + a, last = job.live.top + b;
        if (avx2)
            RectMorphologyRowsAvx2<Maximum>(job, first, last);
        else
            RectMorphologyRowsBaseline<Maximum>(job, first, last);
        RepairOrder<Maximum>(job, element, count, first, last);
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
