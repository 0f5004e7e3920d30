#include "Image/Halftone.h"

#include "Foundation/Report.h"
#include "Geom2D/Pt2D.h"

#include "Image/ImgAssign.h"
#include "Image/ImgStatistics.h"
#include "Image/PixelCast.h"
#include "Image/Region.h"

#include <cmath>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <vector>

namespace QOR {

namespace {

// Sets the clipped destination region, and the part of the destination the result will
// cover, to 0. The two are the same whenever the caller passes equal clipped sizes.
template <class T>
void ClearTarget(T* dst, int dw, int dh, const CRect<int>& droi, const SRegionPair& p, bool paired)
{
    const CRect<int> d = ClipToImage(dw, dh, droi);
    for (int y = d.top; y < d.bottom && d.left < d.right; ++y)
        for (T* q = dst + ptrdiff_t(y) * dw + d.left; q != dst + ptrdiff_t(y) * dw + d.right; ++q)
            *q = T(0);
    if (!paired)
        return;
    for (int k = 0; k < p.rows; ++k)
        for (T* q = dst + ptrdiff_t(p.dy + k) * dw + p.dx; q != dst + ptrdiff_t(p.dy + k) * dw + p.dx + p.cols; ++q)
            *q = T(0);
}

// One diffused share of an error: float rounds e * k / 16 to float; integer types truncate it.
template <class T, class E>
T Share(E e, int k)
{
    const double v = double(e) * k / 16;
    if constexpr (std::is_floating_point_v<T>)
        return static_cast<T>(v);
    else
        return StorePixel<T>(v);
}

}  // namespace

template <class T>
void ImgHalftoneDot(const T* src, int w, int h, const CRect<int>& roi, T* dst, int dw, int dh,
                    const CRect<int>& droi)
{
    T m, M;
    ImgMinMax(src, w, h, roi, &m, &M);
    SRegionPair p;
    const bool paired = PairRegions(w, h, roi, dw, dh, droi, &p);
    ClearTarget(dst, dw, dh, droi, p, paired);
    if (!paired)
        return;
    using Work = std::conditional_t<std::is_floating_point_v<T>, T, int>;
    Work threshold;
    if constexpr (std::is_floating_point_v<T>)
        threshold = (m + M) * T(0.5);
    else
        threshold = (int(m) + int(M)) / 2;
    for (int r = 0; r < p.rows; ++r) {
        const T* s = src + ptrdiff_t(p.sy + r) * w + p.sx;
        T* t = dst + ptrdiff_t(p.dy + r) * dw + p.dx;
        T* below = t + dw;
        const bool lastRow = r == p.rows - 1;
        for (int j = 0; j < p.cols; ++j) {
            const Work value = Work(s[j]) - Work(t[j]);
            const T out = value < threshold ? m : M;
            t[j] = out;
            // The error as the destination holds it: float, or a 16-bit value.
            const T e = static_cast<T>(Work(out) - value);
            const bool hasRight = j + 1 < p.cols;
            if (hasRight)
                t[j + 1] = static_cast<T>(t[j + 1] + Share<T>(e, 7));
            if (!lastRow) {
                below[j] = static_cast<T>(below[j] + Share<T>(e, 5));
                if (j > 0)
                    below[j - 1] = static_cast<T>(below[j - 1] + Share<T>(e, 3));
                if (hasRight)
                    below[j + 1] = static_cast<T>(below[j + 1] + Share<T>(e, 1));
            }
        }
    }
}

template <class T>
void ImgHalftoneLine(const T* src, int w, int h, const CRect<int>& roi, T* dst, int dw, int dh,
                     const CRect<int>& droi, bool flag, int b, int c)
{
    if (b < 1 || c < 1)
        return;
    T m, M;
    ImgMinMax(src, w, h, roi, &m, &M);
    SRegionPair p;
    const bool paired = PairRegions(w, h, roi, dw, dh, droi, &p);
    ClearTarget(dst, dw, dh, droi, p, paired);
    if (!paired || M == m)
        return;
    const T base = flag ? m : M;
    const T ink = flag ? M : m;
    // Column arithmetic in 64 bits: stripe and cell widths are taken as given.
    const int64_t width = p.cols;
    const int64_t half = c / 2;
    const int64_t period = int64_t(b) + c;
    for (int r = 0; r < p.rows; ++r) {
        const T* s = src + ptrdiff_t(p.sy + r) * w + p.sx;
        T* t = dst + ptrdiff_t(p.dy + r) * dw + p.dx;
        for (int64_t x = half; x < width; ++x)
            if ((x - half) % period < b)
                t[x] = base;
        // Cells: [0, half), then after every base stripe a cell of c columns, cut at the width.
        for (int64_t start = 0, end = std::min(half, width); start < width;
             start = end + b, end = std::min(start + c, width)) {
            const int n = int(end - start);
            if (n <= 0)
                continue;
            T sum = 0;
            for (int64_t x = start; x < end; ++x)
                sum += s[x];
            const T excess = sum - T(n) * m;
            // Held to [0, n], which changes no run (Y <= 0 and Y >= n fill alike) but keeps a NaN
            // cell sum from overflowing n - k.
            const int k = std::clamp(TruncInt32(double(excess) / double(T(M - m)) + 0.5), 0, n);
            const int run = flag ? k : n - k;
            int64_t best = start;
            if (run > 0 && run < n) {
                T bestCost = 0;
                for (int64_t first = start; first <= end - run - 1; ++first) {
                    T cost = 0;
                    for (int64_t x = start; x < end; ++x) {
                        const T value = (x >= first && x < first + run) ? ink : base;
                        cost += std::fabs(value - s[x]);
                    }
                    if (first == start || cost < bestCost) {
                        bestCost = cost;
                        best = first;
                    }
                }
            }
            for (int64_t x = start; x < end; ++x)
                t[x] = (x >= best && x < best + run) ? ink : base;
        }
    }
}

template void ImgHalftoneDot<float>(const float*, int, int, const CRect<int>&, float*, int, int,
                                    const CRect<int>&);
template void ImgHalftoneDot<short>(const short*, int, int, const CRect<int>&, short*, int, int,
                                    const CRect<int>&);
template void ImgHalftoneLine<float>(const float*, int, int, const CRect<int>&, float*, int, int,
                                     const CRect<int>&, bool, int, int);

}  // namespace QOR
