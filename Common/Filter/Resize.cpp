/*
 * Resamples a rectangle of one image onto a rectangle of another by nearest pixel, by linear
 * interpolation or by area average, and hands cubic and spline requests to their own kernels.
 * ImgResize picks the method, and the source-to-destination functions clip their regions again, so
 * each can also be called directly. Linear resizing that grows both axes goes through EnlargeBoth,
 * which builds column tables once and lets bands of rows widen and blend source rows. Other linear
 * cases take one area pass or two one-axis passes, the destination itself holding the intermediate
 * image. That works only because a shrinking axis goes first and the in-place kernels choose their
 * writing direction.
 */
#include "Filter/Resize.h"

#include "Filter/DoubleLanes.h"
#include "Filter/FilterReference.h"
#include "Filter/FilterSupport.h"
#include "Foundation/Parallel.h"
#include "Foundation/Simd.h"
#include "Image/ImgCopy.h"
#include "Filter/ResizeAxis.h"
#include "Filter/ResizeCubic.h"
#include "Image/PixelCast.h"

#include <algorithm>
#include <cstring>
#include <cstddef>
#include <vector>

namespace QOR {

template <class T1, class T2>
void ImgResize(const T1* src, int w, int h, const CRect<int>& region, T2* dst, int dw, int dh,
               const CRect<int>& dregion, int method)
{
    CRect<int> roi, droi;
    // False means an empty region or regions sharing pixels. From here on only the clipped roi and
    // droi count; region and dregion may still reach outside the images.
    if (!SeparateRegions("ImgResize", src, w, h, region, dst, dw, dh, dregion, &roi, &droi))
        return;
    // Tested before the method is looked at, so a B-spline request at equal size returns the
    // pixels unsmoothed.
    if (roi.Size() == droi.Size()) {
        ImgCopy(src, w, h, roi, dst, dw, dh, droi);
        return;
    }
    switch (method) {
    case 0:
        ImgResizeNearest(src, w, h, roi, dst, dw, dh, droi);
        break;
    case 1:
        ImgResizeLinear(src, w, h, roi, dst, dw, dh, droi);
        break;
    // The two codes differ only in the basis matrix. An axis that does not grow, or has fewer than
    // 4 source samples, is resampled linearly or by area average there instead.
    case 2:
    case 3:
        ImgResizeCubic(src, w, h, roi, dst, dw, dh, droi, method == 2 ? kCubicBSplineBasis : kCatmullRomBasis);
        break;
    // The spline needs only 3 source samples along a growing axis; other axes fall back as for the
    // cubic codes.
    case 4:
        ImgResizeSpline(src, w, h, roi, dst, dw, dh, droi);
        break;
    default:
        break;
    }
}

template <class T1, class T2>
void ImgResizeNearest(const T1* src, int w, int h, const CRect<int>& region, T2* dst, int dw, int dh,
                      const CRect<int>& dregion)
{
    CRect<int> roi, droi;
    if (!SeparateRegions("ImgResizeNearest", src, w, h, region, dst, dw, dh, dregion, &roi, &droi))
        return;
    if (roi.Size() == droi.Size()) {
        ImgCopy(src, w, h, roi, dst, dw, dh, droi);
        return;
    }
    const int srcW = roi.Width(), srcH = roi.Height(), dstW = droi.Width(), dstH = droi.Height();
    // Column steps: destination column j reads left + trunc(j * sx), walked by increments.
    const double sx = double(srcW) / double(dstW), sy = double(srcH) / double(dstH);
    // Entry 0 stays 0, so the first pixel reads the region's left column. For 3 columns to 7 the
    // source offsets are 0 0 0 1 1 2 2, stored as the steps 0 0 0 1 0 1 0.
    std::vector<int> step(static_cast<std::size_t>(dstW), 0);
    int previous = 0;
    for (int j = 1; j < dstW; ++j) {
        // j * sx is below srcW in exact arithmetic; the clamp keeps a product rounded upward from
        // stepping past the last column.
        const int at = std::min(int(j * sx), srcW - 1);
        step[j] = at - previous;
        previous = at;
    }
    for (int i = 0; i < dstH; ++i) {
        // Each row's position is computed afresh rather than accumulated, so rounding does not
        // build up down the image; the clamp guards the last row as it does the last column.
        const int y = std::min(int(roi.top + i * sy), roi.bottom - 1);
        const T1* s = src + std::ptrdiff_t(y) * w + roi.left;
        T2* d = dst + std::ptrdiff_t(droi.top + i) * dw + droi.left;
        for (int j = 0; j < dstW; ++j) {
            s += step[j];
            d[j] = ConvertPixel<T1, T2>(*s);
        }
    }
}

namespace {

// ---- Fast path of the linear resampling that enlarges both axes. The plain form widens every
// source row into the destination (ResampleX) and then interpolates the rows in place from the
// bottom up (ResampleYInPlace); here each destination row is interpolated at once from two
// widened rows held aside, which are the same values the plain form stores and reads back.
// Rows are then independent: bands of them go to the threads. Positions, fractions and
// indices come from the same axis maps, once per column and once per row.

typedef float FloatLanes8 __attribute__((vector_size(32)));
// A shuffle mask must have as many lanes as the vector it picks from, and lanes of the same width:
// eight 32-bit integers for eight floats.
typedef int IndexLanes8 __attribute__((vector_size(32)));

// Column tables filled once by EnlargeBoth and only read by the bands. i0 and i1 are indices in
// the full image row, the region's left edge included, so they apply to a pointer to the row's
// start.
struct SEnlargeColumns {
    std::vector<int> i0, i1;
    std::vector<double> f, g;  // p - i0 and 1 - (p - i0) of each destination column
    // Destination columns 8b .. 8b + 7 read only the eight source samples from first[b] (-1
    // when they reach further): their two taps are lanes lane0[b] and lane1[b] of those.
    std::vector<int> first;
    // Offsets from first[b], thus 0 to 7 in a usable block. Where first[b] is -1 the entries may
    // be partly filled and must not be read.
    std::vector<int> lane0, lane1;  // eight to a block
};

// Lane k of the result is lane idx[k] of v (idx in 0 .. 7).
[[gnu::always_inline]] inline FloatLanes8 PickLanes(const FloatLanes8& v, const IndexLanes8& idx)
{
#if defined(__clang__)
    // Clang has no variable-index shuffle builtin; it turns this loop into its own permute.
    FloatLanes8 r;
    // The mask keeps the index inside the vector, matching __builtin_shuffle, which takes its
    // indices modulo the lane count.
    for (int k = 0; k < 8; ++k)
        r[k] = v[idx[k] & 7];
    return r;
#else
    return __builtin_shuffle(v, idx);
#endif
}

// Widens one source row to n columns in up to three stages that share j, each continuing where the
// last one stopped. All compute s[i1] * f + s[i0] * g in double, with the terms in the same order,
// so the stage that handles a column is meant to make no difference to its value.
template <class T1, class T2>
inline void WidenRow(const T1* s, const SEnlargeColumns& cols, T2* out, int n)
{
    const int* i0 = cols.i0.data();
    const int* i1 = cols.i1.data();
    const double* f = cols.f.data();
    const double* g = cols.g.data();
    int j = 0;
    if constexpr (std::is_same_v<T1, float> && std::is_same_v<T2, float>) {
        // Eight columns from eight neighbouring samples: the taps picked by lane, in double.
        for (; j + 8 <= n; j += 8) {
            // The first block that does not fit ends this stage for the whole row, even if later
            // blocks would fit; the four-wide loop takes over from the same j.
            const int from = cols.first[std::size_t(j / 8)];
            if (from < 0)
                break;
            FloatLanes8 v;
            // Loads eight floats without requiring alignment. The load may run past the region's
            // right edge but not past the image row, because first[b] is set only when from + 8 <=
            // w.
            std::memcpy(&v, s + from, sizeof v);
            IndexLanes8 lane0, lane1;
            std::memcpy(&lane0, cols.lane0.data() + j, sizeof lane0);
            std::memcpy(&lane1, cols.lane1.data() + j, sizeof lane1);
            const FloatLanes8 a = PickLanes(v, lane0);
            const FloatLanes8 b = PickLanes(v, lane1);
            // Eight doubles do not fit one DoubleLanes, so each set of taps is split into a low
            // and a high half before widening.
            const DoubleLanes aLow = __builtin_convertvector(__builtin_shufflevector(a, a, 0, 1, 2, 3), DoubleLanes);
            const DoubleLanes aHigh = __builtin_convertvector(__builtin_shufflevector(a, a, 4, 5, 6, 7), DoubleLanes);
            const DoubleLanes bLow = __builtin_convertvector(__builtin_shufflevector(b, b, 0, 1, 2, 3), DoubleLanes);
            const DoubleLanes bHigh = __builtin_convertvector(__builtin_shufflevector(b, b, 4, 5, 6, 7), DoubleLanes);
            StoreLanes(out + j, bLow * LoadLanes(f + j) + aLow * LoadLanes(g + j));
            StoreLanes(out + j + 4, bHigh * LoadLanes(f + j + 4) + aHigh * LoadLanes(g + j + 4));
        }
    }
    // Also serves unsigned char and int sources with float output: the taps are gathered one by
    // one, and only the arithmetic is done four at a time.
    if constexpr (std::is_same_v<T2, float>) {
        for (; j + 4 <= n; j += 4) {
            const DoubleLanes b{double(s[i1[j]]), double(s[i1[j + 1]]), double(s[i1[j + 2]]), double(s[i1[j + 3]])};
            const DoubleLanes a{double(s[i0[j]]), double(s[i0[j + 1]]), double(s[i0[j + 2]]), double(s[i0[j + 3]])};
            StoreLanes(out + j, b * LoadLanes(f + j) + a * LoadLanes(g + j));
        }
    }
    // Finishes the last columns of a float row, and does the entire row for integer destinations,
    // whose values go through StorePixel.
    for (; j < n; ++j)
        out[j] = StorePixel<T2>(double(s[i1[j]]) * f[j] + double(s[i0[j]]) * g[j]);
}

// Mixes two widened rows, f being the weight of the lower row b and g that of the upper row a.
// With a = 10, b = 20, f = 0.25 the result is 12.5, kept by a float destination and stored as 12
// by an integer one.
template <class T2>
inline void BlendRows(const T2* a, const T2* b, double f, double g, T2* out, int n)
{
    int x = 0;
    if constexpr (std::is_same_v<T2, float>) {
        const DoubleLanes fl = Broadcast(f), gl = Broadcast(g);
        for (; x + 4 <= n; x += 4)
            StoreLanes(out + x, LoadLanes(b + x) * fl + LoadLanes(a + x) * gl);
    }
    for (; x < n; ++x)
        out[x] = StorePixel<T2>(double(b[x]) * f + double(a[x]) * g);
}

// What every band needs, shared without locking because only dst is written and each band writes
// its own rows. cols and ys point to locals of EnlargeBoth, so a job must not outlive that call.
template <class T1, class T2>
struct SEnlargeJob {
    const T1* src;
    int w;
    CRect<int> roi;
    T2* dst;
    int dw;
    CRect<int> droi;
    const SEnlargeColumns* cols;
    // Counts rows as if the widened image lay in the destination from droi.top on; EnlargeRows
    // converts such an index back to a source row.
    const CAxisMap* ys;
};

// Destination rows [first, last) of the region.
template <class T1, class T2>
void EnlargeRows(const SEnlargeJob<T1, T2>& job, int first, int last)
{
    // The row cache below belongs to one call, so bands share no mutable state; the price is that
    // a band widens its first rows again even if its neighbour already has them. The cached rows
    // are of type T2, so integer destinations truncate after widening and again after blending, as
    // the two-pass form does.
    const int n = job.droi.Width(), top = job.droi.top;
    // Widened source rows: slot k holds row held[k] (an index of the intermediate rows).
    std::vector<T2> rows(2 * std::size_t(n));
    // -1 marks an empty slot. Real indices start at droi.top, which is not negative after
    // clipping, so they never match it, and empty slots are filled first.
    int held[2] = {-1, -1};
    // Returns the widened row r, computing it only when neither slot holds it. The pointer is good
    // until that slot is reused. With rows 5 and 6 held, a request for 6 finds it and one for 7
    // overwrites 5.
    const auto widened = [&](int r) -> const T2* {
        for (int k = 0; k < 2; ++k)
            if (held[k] == r)
                return rows.data() + std::size_t(k) * n;
        // Replace the slot holding the lower row: rows only move down.
        const int k = held[0] < held[1] ? 0 : 1;
        held[k] = r;
        T2* out = rows.data() + std::size_t(k) * n;
        // r - top is the row's offset within the region. The pointer is left at column 0 of the
        // image, since the column tables already include roi.left.
        const T1* s = job.src + std::ptrdiff_t(job.roi.top + (r - top)) * job.w;
        // The next source row is asked for while this one is widened.
        if (job.roi.top + (r - top) + 1 < job.roi.bottom) {
            // One request per 64 bytes. The test above keeps the last row of the region from
            // asking for a row beyond it.
            const char* next = reinterpret_cast<const char*>(s + job.w + job.roi.left);
            for (std::size_t b = 0; b < std::size_t(job.roi.Width()) * sizeof(T1); b += 64)
                __builtin_prefetch(next + b);
        }
        WidenRow(s, *job.cols, out, n);
        return out;
    };
    const auto blend = [&](int i, T2* out) {
        const SAxisSample r = job.ys->At(i);
        // Order matters: r.i0 is fetched first, and fetching r.i1 then replaces the slot with the
        // smaller index, which is an earlier row, so a stays valid.
        const T2* a = widened(r.i0);
        const T2* b = widened(r.i1);
        const double f = r.p - r.i0;
        BlendRows(a, b, f, 1 - f, out, n);
    };
    std::vector<T2> second;
    for (int i = first; i < last; ++i) {
        T2* out = job.dst + std::ptrdiff_t(top + i) * job.dw + job.droi.left;
        const SAxisSample r = job.ys->At(i);
        // For i = 0, r.i1 equals top only when the source region has a single row. Both taps are
        // then that row and the ordinary blend applies.
        if (i != 0 || r.i1 == top) {
            blend(i, out);
            continue;
        }
        // The plain form writes the rows from the bottom up, so its first row (fraction 0) reads
        // as its second tap the finished second row, not the widened one: the same value times
        // 0 unless that is infinite or NaN. The second row is formed first for it.
        second.resize(std::size_t(n));
        // Row 1 exists: the source has at least two rows here and the destination has more. Both
        // of its taps stay cached, so widened(r.i0) below costs no new widening.
        blend(1, second.data());
        const double f = r.p - r.i0;
        BlendRows(widened(r.i0), second.data(), f, 1 - f, out, n);
    }
}

// The two wrappers run the same body. EnlargeBoth calls this one only when UseAvx2() is true, and
// that condition has to stay with any new caller.
template <class T1, class T2>
QOR_TARGET_AVX2 void EnlargeRowsAvx2(const SEnlargeJob<T1, T2>& job, int first, int last)
{
    EnlargeRows(job, first, last);
}
template <class T1, class T2>
void EnlargeRowsBaseline(const SEnlargeJob<T1, T2>& job, int first, int last)
{
    EnlargeRows(job, first, last);
}

// Both axes must be strictly larger in the destination. Only then are i0 and i1 of the axis map
// two neighbouring taps; for other axes they bound an averaging interval, and blending them would
// give wrong values. The regions must already be clipped, as nothing here checks them.
template <class T1, class T2>
void EnlargeBoth(const T1* src, int w, const CRect<int>& roi, T2* dst, int dw, const CRect<int>& droi)
{
    const int srcW = roi.Width(), srcH = roi.Height(), dstW = droi.Width(), dstH = droi.Height();
    // The starts differ on purpose: source columns for x, destination rows for y, as in the
    // two-pass form. The start is part of p and so of its rounding, and another start could change
    // the last bits of the fractions. With roi.left = 10 and 3 columns to 5, column 3 has p =
    // 11.5, taps 11 and 12, and f = 0.5.
    const CAxisMap xs(roi.left, srcW, dstW), ys(droi.top, srcH, dstH);
    SEnlargeColumns cols;
    cols.i0.resize(std::size_t(dstW));
    cols.i1.resize(std::size_t(dstW));
    cols.f.resize(std::size_t(dstW));
    cols.g.resize(std::size_t(dstW));
    for (int j = 0; j < dstW; ++j) {
        const SAxisSample c = xs.At(j);
        cols.i0[std::size_t(j)] = c.i0;
        cols.i1[std::size_t(j)] = c.i1;
        cols.f[std::size_t(j)] = c.p - c.i0;
        cols.g[std::size_t(j)] = 1 - (c.p - c.i0);
    }
    // Whole blocks only. With dstW = 20 there are two, and columns 16 to 19 go to the later loops
    // of WidenRow.
    const int blocks = dstW / 8;
    cols.first.assign(std::size_t(blocks), -1);
    cols.lane0.resize(8 * std::size_t(blocks));
    cols.lane1.resize(8 * std::size_t(blocks));
    for (int b = 0; b < blocks; ++b) {
        const int from = cols.i0[std::size_t(8 * b)];
        // Eight samples must remain in the image row; the sum is widened so that it cannot
        // overflow. At a scale of 0.5 with from = 10, the offsets are 0 0 1 1 2 2 3 3 and 1 1 2 2
        // 3 3 4 4, so the block fits if w is at least 18.
        bool near = (long long)from + 8 <= w;
        for (int k = 0; k < 8 && near; ++k) {
            const int o0 = cols.i0[std::size_t(8 * b + k)] - from, o1 = cols.i1[std::size_t(8 * b + k)] - from;
            // At scales just under 1 eight columns can span nine samples, the last offset being 8;
            // such a block is refused even in the middle of a row.
            near = o0 >= 0 && o0 < 8 && o1 >= 0 && o1 < 8;
            cols.lane0[std::size_t(8 * b + k)] = o0;
            cols.lane1[std::size_t(8 * b + k)] = o1;
        }
        if (near)
            cols.first[std::size_t(b)] = from;
    }
    const SEnlargeJob<T1, T2> job{src, w, roi, dst, dw, droi, &cols, &ys};
    // Asked once, before the bands start, so all of them take the same path.
    const bool avx2 = UseAvx2();
    ForEachRowBand(dstH, 32, [&](int first, int last) {
        if (avx2)
            EnlargeRowsAvx2(job, first, last);
        else
            EnlargeRowsBaseline(job, first, last);
    });
}

}  // namespace

template <class T1, class T2>
void ImgResizeLinear(const T1* src, int w, int h, const CRect<int>& region, T2* dst, int dw, int dh,
                     const CRect<int>& dregion)
{
    CRect<int> roi, droi;
    if (!SeparateRegions("ImgResizeLinear", src, w, h, region, dst, dw, dh, dregion, &roi, &droi))
        return;
    // Strict on both axes. If one size is unchanged, the two-pass form handles it, its pass for
    // that axis being a plain copy or no work at all.
    if (roi.Width() < droi.Width() && roi.Height() < droi.Height()) {
        EnlargeBoth(src, w, roi, dst, dw, droi);
        return;
    }
    ImgResizeLinearReference(src, w, h, roi, dst, dw, dh, droi);
}

// The two-pass form, whose results the fast path reproduces. In each branch the intermediate
// rectangle fits inside the destination region, because an axis is left at source size only if it
// does not shrink. Integer destinations truncate the intermediate values too: 10 and 11 blended at
// one half are stored as 10 before the second pass.
template <class T1, class T2>
void ImgResizeLinearReference(const T1* src, int w, int h, const CRect<int>& region, T2* dst, int dw, int dh,
                              const CRect<int>& dregion)
{
    CRect<int> roi, droi;
    if (!SeparateRegions("ImgResizeLinear", src, w, h, region, dst, dw, dh, dregion, &roi, &droi))
        return;
    const int srcW = roi.Width(), srcH = roi.Height(), dstW = droi.Width(), dstH = droi.Height();
    if (srcW > dstW && srcH > dstH) {
        ResampleXY(src, w, h, roi, dst, dw, dh, droi);
    } else if (srcH > dstH) {
        // Only y shrinks: average y from the source, then widen x in place.
        const CRect<int> mid(droi.left, droi.top, droi.left + srcW, droi.bottom);
        // srcW is at most dstW here, so mid stays inside droi. With equal widths the second call
        // returns at once.
        ResampleY(src, w, h, roi, dst, dw, dh, mid);
        ResampleXInPlace(dst, dw, dh, mid, dstW);
    } else {
        // Reached when y grows or keeps its size, whatever x does; ResampleX averages,
        // interpolates or copies as the widths require, and srcH rows fit in the region.
        const CRect<int> mid(droi.left, droi.top, droi.right, droi.top + srcH);
        ResampleX(src, w, h, roi, dst, dw, dh, mid);
        ResampleYInPlace(dst, dw, dh, mid, dstH);
    }
}

template <class T1, class T2>
void ResampleXY(const T1* src, int w, int h, const CRect<int>& region, T2* dst, int dw, int dh,
                const CRect<int>& dregion)
{
    CRect<int> roi, droi;
    if (!SeparateRegions("ResampleXY", src, w, h, region, dst, dw, dh, dregion, &roi, &droi))
        return;
    const int srcW = roi.Width(), srcH = roi.Height(), dstW = droi.Width(), dstH = droi.Height();
    // Needed because direct callers may pass other sizes, for which the map's indices would not
    // describe intervals to average.
    if (!(srcW > dstW && srcH > dstH))
        return;
    const CAxisMap xs(roi.left, srcW, dstW), ys(roi.top, srcH, dstH);
    const double sx = xs.Scale(), sy = ys.Scale();
    std::vector<SAxisSample> columns(static_cast<std::size_t>(dstW));
    for (int j = 0; j < dstW; ++j)
        columns[j] = xs.At(j);
    // The share of source sample k covered by the interval. For 5 samples to 2 the scale is 2.5:
    // the first interval weighs samples 0, 1, 2 by 1, 1, 0.5, the second weighs 2, 3, 4 by 0.5, 1,
    // 1, each set adding up to the scale. When an interval ends exactly on a sample boundary, its
    // last index gets weight 0.
    const auto weight = [](const SAxisSample& a, double scale, int k) {
        if (k == a.i0)
            return a.i0 + 1 - a.p;
        return k == a.i1 ? a.p + scale - a.i1 : 1.0;
    };
    // Every column's weights once (the same values the sums take at each pixel).
    std::vector<std::size_t> firstWeight(static_cast<std::size_t>(dstW) + 1, 0);
    // Running offsets into one flat array: the weights of column j lie from firstWeight[j] up to
    // firstWeight[j + 1]. In the 5 to 2 case the offsets are 0, 3, 6.
    for (int j = 0; j < dstW; ++j)
        firstWeight[j + 1] = firstWeight[j] + static_cast<std::size_t>(columns[j].i1 - columns[j].i0 + 1);
    std::vector<double> columnWeights(firstWeight.back());
    for (int j = 0; j < dstW; ++j)
        for (int x = columns[j].i0; x <= columns[j].i1; ++x)
            columnWeights[firstWeight[j] + static_cast<std::size_t>(x - columns[j].i0)] = weight(columns[j], sx, x);
    // The sum of all weights of one pixel, the same everywhere, so it serves as the divisor.
    const double area = sx * sy;
    // Destination rows are independent: bands of them on the worker threads, each pixel summed
    // in the same order as on one thread.
    ForEachRowBand(dstH, 4, [&](int firstRow, int lastRow) {
        for (int i = firstRow; i < lastRow; ++i) {
            const SAxisSample row = ys.At(i);
            T2* d = dst + std::ptrdiff_t(droi.top + i) * dw + droi.left;
            for (int j = 0; j < dstW; ++j) {
                const SAxisSample& col = columns[j];
                const double* wx = columnWeights.data() + firstWeight[j];
                double sum = 0;
                for (int y = row.i0; y <= row.i1; ++y) {
                    // The row and column weights are multiplied together before the sample.
                    // Regrouping the product could change the last bits of the sum, and truncation
                    // can turn that into a different integer.
                    const double wy = weight(row, sy, y);
                    const T1* s = src + std::ptrdiff_t(y) * w;
                    for (int x = col.i0; x <= col.i1; ++x)
                        sum += double(s[x]) * (wy * wx[x - col.i0]);
                }
                d[j] = StorePixel<T2>(sum / area);
            }
        }
    });
}

template <class T1, class T2>
void ResampleX(const T1* src, int w, int h, const CRect<int>& region, T2* dst, int dw, int dh,
               const CRect<int>& dregion)
{
    CRect<int> roi, droi;
    if (!SeparateRegions("ResampleX", src, w, h, region, dst, dw, dh, dregion, &roi, &droi))
        return;
    const int srcW = roi.Width(), dstW = droi.Width();
    if (srcW == dstW) {
        ImgCopy(src, w, h, roi, dst, dw, dh, droi);
        return;
    }
    const CAxisMap xs(roi.left, srcW, dstW);
    std::vector<SAxisSample> columns(static_cast<std::size_t>(dstW));
    for (int j = 0; j < dstW; ++j)
        columns[j] = xs.At(j);
    // The height of droi is not used to limit the rows; callers give their intermediate rectangle
    // the source's row count.
    const int rows = std::min(roi.Height(), dh - droi.top);
    for (int i = 0; i < rows; ++i) {
        const T1* s = src + std::ptrdiff_t(roi.top + i) * w;
        T2* d = dst + std::ptrdiff_t(droi.top + i) * dw + droi.left;
        for (int j = 0; j < dstW; ++j)
            d[j] = StorePixel<T2>(xs.Value(s, 1, columns[j]));
    }
}

template <class T1, class T2>
void ResampleY(const T1* src, int w, int h, const CRect<int>& region, T2* dst, int dw, int dh,
               const CRect<int>& dregion)
{
    CRect<int> roi, droi;
    if (!SeparateRegions("ResampleY", src, w, h, region, dst, dw, dh, dregion, &roi, &droi))
        return;
    const int srcH = roi.Height(), dstH = droi.Height();
    if (srcH == dstH) {
        ImgCopy(src, w, h, roi, dst, dw, dh, droi);
        return;
    }
    // Positions are absolute image rows, so the column pointer below starts at image row 0 and
    // Value steps down it by w.
    const CAxisMap ys(roi.top, srcH, dstH);
    const int cols = std::min(roi.Width(), dw - droi.left);
    for (int i = 0; i < dstH; ++i) {
        const SAxisSample row = ys.At(i);
        T2* d = dst + std::ptrdiff_t(droi.top + i) * dw + droi.left;
        for (int c = 0; c < cols; ++c)
            d[c] = StorePixel<T2>(ys.Value(src + roi.left + c, w, row));
    }
}

template <class T>
void ResampleXInPlace(T* img, int w, int h, const CRect<int>& region, int newWidth)
{
    const CRect<int> roi = ClipToImage(w, h, region);
    const int m = roi.Width();
    // The new width may exceed the region but not the image row. The sum is formed in long long so
    // that a huge newWidth cannot overflow and pass the test.
    if (roi.IsEmpty() || newWidth < 1 || newWidth == m || (long long)roi.left + newWidth > w)
        return;
    const CAxisMap xs(roi.left, m, newWidth);
    std::vector<SAxisSample> columns(static_cast<std::size_t>(newWidth));
    for (int j = 0; j < newWidth; ++j)
        columns[j] = xs.At(j);
    // Growing rows are written from the right end, shrinking ones from the left, so every sample
    // still needed is read before its place is written.
    for (int y = roi.top; y < roi.bottom; ++y) {
        T* row = img + std::ptrdiff_t(y) * w;
        // Growing 3 to 5, column 4 reads sample 2, column 3 reads 1 and 2, and no read lies right
        // of the output except at column 0. There the second tap is already rewritten, but its
        // fraction is 0. Shrinking, the first sample read is never left of the output: for 5 to 2,
        // column 1 reads 2 to 4 after column 0 was written.
        if (xs.Enlarge()) {
            for (int j = newWidth - 1; j >= 0; --j)
                row[roi.left + j] = StorePixel<T>(xs.Value(row, 1, columns[j]));
        } else {
            for (int j = 0; j < newWidth; ++j)
                row[roi.left + j] = StorePixel<T>(xs.Value(row, 1, columns[j]));
        }
    }
}

template <class T>
void ResampleYInPlace(T* img, int w, int h, const CRect<int>& region, int newHeight)
{
    const CRect<int> roi = ClipToImage(w, h, region);
    const int m = roi.Height();
    if (roi.IsEmpty() || newHeight < 1 || newHeight == m || (long long)roi.top + newHeight > h)
        return;
    const CAxisMap ys(roi.top, m, newHeight);
    // Builds one output row. Each column reads only its own samples and stores after the value is
    // complete, so output row i may itself be one of the rows being read.
    const auto produce = [&](int i) {
        const SAxisSample row = ys.At(i);
        T* d = img + std::ptrdiff_t(roi.top + i) * w;
        for (int x = roi.left; x < roi.right; ++x)
            d[x] = StorePixel<T>(ys.Value(img + x, w, row));
    };
    // Same rule as along x: from the bottom up when growing and from the top down when shrinking,
    // so rows are read before they are overwritten.
    if (ys.Enlarge()) {
        for (int i = newHeight - 1; i >= 0; --i)
            produce(i);
    } else {
        for (int i = 0; i < newHeight; ++i)
            produce(i);
    }
}

// The templates are defined in this source file, so other sources can link only against the pairs
// instantiated here; a new pair needs its own line.
#define QOR_RESIZE(T1, T2)                                                                                     \
    template void ImgResize<T1, T2>(const T1*, int, int, const CRect<int>&, T2*, int, int, const CRect<int>&, int); \
    template void ImgResizeNearest<T1, T2>(const T1*, int, int, const CRect<int>&, T2*, int, int, const CRect<int>&); \
    template void ImgResizeLinear<T1, T2>(const T1*, int, int, const CRect<int>&, T2*, int, int, const CRect<int>&); \
    template void ImgResizeLinearReference<T1, T2>(const T1*, int, int, const CRect<int>&, T2*, int, int,        \
                                                   const CRect<int>&);                                          \
    template void ResampleXY<T1, T2>(const T1*, int, int, const CRect<int>&, T2*, int, int, const CRect<int>&);  \
    template void ResampleX<T1, T2>(const T1*, int, int, const CRect<int>&, T2*, int, int, const CRect<int>&);   \
    template void ResampleY<T1, T2>(const T1*, int, int, const CRect<int>&, T2*, int, int, const CRect<int>&);

// int occurs only as a source type. The destination types of these pairs are exactly those of the
// in-place list below, since the linear two-pass form runs the in-place kernels on the
// destination.
QOR_RESIZE(char, char)
QOR_RESIZE(unsigned char, unsigned char)
QOR_RESIZE(unsigned short, unsigned short)
QOR_RESIZE(unsigned char, float)
QOR_RESIZE(int, float)
QOR_RESIZE(float, float)
#undef QOR_RESIZE

#define QOR_RESIZE_IN_PLACE(T)                                                                                 \
    template void ResampleXInPlace<T>(T*, int, int, const CRect<int>&, int);                                   \
    template void ResampleYInPlace<T>(T*, int, int, const CRect<int>&, int);

QOR_RESIZE_IN_PLACE(char)
QOR_RESIZE_IN_PLACE(unsigned char)
QOR_RESIZE_IN_PLACE(unsigned short)
QOR_RESIZE_IN_PLACE(float)
#undef QOR_RESIZE_IN_PLACE

}  // namespace QOR
