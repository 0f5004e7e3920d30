/*
 * Computes pixel values from other pixel values: interpolation at a point, blending, differences,
 * limiting, and straight or curved remapping. The functions with a source and a destination let
 * PairRegions line up the two regions and return without writing when it yields false; the loops
 * then walk p.rows by p.cols pixels from (sx, sy) and (dx, dy). Row offsets are widened to
 * ptrdiff_t before the multiplication, so large images do not overflow int. Where an output needs
 * neighbours or the region's extremes, these are gathered before the pixels they depend on are
 * overwritten, which is what lets the gradients and the gamma curve run in place.
 */
#include "Image/PixelArith.h"

#include "Foundation/Parallel.h"
#include "Image/ImgStatistics.h"
#include "Image/PixelCast.h"
#include "Image/Region.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace QOR {

template <class T>
bool ImgGetSubpixel(const T* src, int w, int h, const CRect<int>& roi, double x, double y, T* value)
{
    const CRect<int> r = ClipToImage(w, h, roi);
    // NaN and coordinates beyond 32 bits become INT32_MIN here, so the bounds test below turns
    // them away and they never form a pointer.
    const int ix = TruncInt32(x);
    const int iy = TruncInt32(y);
    if (ix < r.left || ix >= r.right || iy < r.top || iy >= r.bottom)
        return false;
    const T* p = src + ptrdiff_t(iy) * w + ix;
    // In the last column p[1] would lie outside the region, and in the last row p[w] would, so
    // each of these cases gets a formula that leaves that neighbour out.
    const bool lastCol = ix == r.right - 1;
    const bool lastRow = iy == r.bottom - 1;
    if (lastCol && lastRow) {
        *value = p[0];
        return true;
    }
    double v;
    if (lastCol) {
        v = double(p[0]) * ((iy + 1) - y) + double(p[w]) * (y - iy);
    } else if (lastRow) {
        v = double(p[0]) * ((ix + 1) - x) + double(p[1]) * (x - ix);
    } else {
        // fx and fy weigh the right and lower neighbours, gx and gy the pixel itself. At x = 2.25,
        // ix is 2, fx 0.25 and gx 0.75; at x = -0.25, ix is 0, fx -0.25 and gx 1.25, which still
        // add up to 1.
        const double fx = x - ix, fy = y - iy;
        const double gx = (ix + 1) - x, gy = (iy + 1) - y;
        v = double(p[0]) * gx * gy + double(p[1]) * fx * gy + double(p[w]) * gx * fy + double(p[w + 1]) * fx * fy;
    }
    if constexpr (std::is_integral_v<T>) {
        // The weights add up to 1 only to rounding: a result a few units in the last place off a
        // whole number (a flat neighbourhood) is that number before it is truncated.
        const double whole = std::round(v);
        // The tolerance is 1e-9 up to a magnitude of 1 and grows with the value above it. At 40000
        // it is 0.00004, so 39999.99999 becomes 40000 while 39999.9 is left to be truncated to
        // 39999.
        if (std::fabs(v - whole) <= 1e-9 * std::max(1.0, std::fabs(whole)))
            v = whole;
    }
    *value = StorePixel<T>(v);
    return true;
}

template <class S, class D>
void ImgBlend(const S* src, int w, int h, const CRect<int>& roi, D* dst, int dw, int dh, const CRect<int>& droi,
              double a, double b)
{
    SRegionPair p;
    if (!PairRegions(w, h, roi, dw, dh, droi, &p))
        return;
    for (int k = 0; k < p.rows; ++k) {
        const S* s = src + ptrdiff_t(p.sy + k) * w + p.sx;
        D* t = dst + ptrdiff_t(p.dy + k) * dw + p.dx;
        for (int i = 0; i < p.cols; ++i) {
            // The old destination pixel is part of the sum, so the destination must hold valid
            // data beforehand. The weights are free and need not add up to 1.
            const double m = double(s[i]) * a + double(t[i]) * b;
            if constexpr (std::is_floating_point_v<D>) {
                t[i] = static_cast<D>(m);
            } else {
                // The limits are tested before the 0.5 is added, so the sum is at most 255.5 and
                // truncates to 255 at most; without them 256 would wrap to 0. A NaN fails both
                // tests and is stored as 0.
                if (m < 0)
                    t[i] = 0;
                else if (m > 255)
                    t[i] = 255;
                else
                    t[i] = StorePixel<D>(m + 0.5);
            }
        }
    }
}

namespace {

// The difference of two samples: 64-bit integers wrap instead of overflowing; everything
// else is taken in double.
template <class S>
double SampleDifference(S hi, S lo)
{
    // The subtraction is done unsigned, where wrapping is defined, and then read back as signed: 3
    // - 5 gives 2^64 - 2, which is -2 as int64_t. Going through double first would lose low digits
    // of 64-bit samples beyond 2^53.
    if constexpr (std::is_integral_v<S>)
        return double(static_cast<int64_t>(static_cast<uint64_t>(hi) - static_cast<uint64_t>(lo)));
    else
        return double(hi) - double(lo);
}

// out[i] = next[i] - prev[i] for i < count, by the storing rule.
template <class S, class D>
void DiffRuns(const S* prev, const S* next, D* out, int count)
{
    for (int i = 0; i < count; ++i)
        out[i] = StorePixel<D>(SampleDifference(next[i], prev[i]));
}

}  // namespace

// Both gradients: with a = (n + 1) / 2 and b = n / 2 (a + b = n), position i of a line of L
// samples gets in[i + b] - in[i - a] for a <= i < L - b, and 0 elsewhere.
template <class S, class D>
void ImgGradientX(const S* src, int w, int h, const CRect<int>& roi, D* dst, int dw, int dh,
                  const CRect<int>& droi, int n)
{
    SRegionPair p;
    if (!PairRegions(w, h, roi, dw, dh, droi, &p))
        return;
    // The line length is that of the clipped source region, not p.cols. If fewer columns are
    // written, the last of them still use source pixels further right, and the zeros stay tied to
    // the end of the source line.
    const int width = ClipToImage(w, h, roi).Width();
    const int span = std::max(n, 1);
    const int a = (span + 1) / 2;
    // Each row is computed aside before it is written, so source and destination may coincide.
    std::vector<D> line(size_t(width), D(0));
    for (int k = 0; k < p.rows; ++k) {
        const S* in = src + ptrdiff_t(p.sy + k) * w + p.sx;
        if (span < width)
            DiffRuns(in, in + span, line.data() + a, width - span);
        std::copy(line.begin(), line.begin() + p.cols, dst + ptrdiff_t(p.dy + k) * dw + p.dx);
    }
}

template <class S, class D>
void ImgGradientY(const S* src, int w, int h, const CRect<int>& roi, D* dst, int dw, int dh,
                  const CRect<int>& droi, int n)
{
    SRegionPair p;
    if (!PairRegions(w, h, roi, dw, dh, droi, &p))
        return;
    // The full source height counts here, as the width does in ImgGradientX: rows below the last
    // one written may still be needed as the lower sample.
    const int height = ClipToImage(w, h, roi).Height();
    const int span = std::max(n, 1);
    const int a = (span + 1) / 2;
    const int b = span / 2;
    // Strips of columns are gathered first (row by row, cache-friendly), so every difference
    // reads the values from before any write, also when source and destination coincide.
    constexpr int kStrip = 64;
    // Holds the region's full height for up to 64 columns, so memory grows with the height but not
    // with the width.
    std::vector<S> strip(size_t(height) * kStrip);
    std::vector<D> zeros(kStrip, D(0));
    for (int x0 = 0; x0 < p.cols; x0 += kStrip) {
        // The last strip may be narrower: 150 columns give strips of 64, 64 and 22. Rows are
        // packed cols apart, not kStrip apart, and the reads below must use the same step.
        const int cols = std::min(kStrip, p.cols - x0);
        for (int y = 0; y < height; ++y)
            std::copy_n(src + ptrdiff_t(p.sy + y) * w + p.sx + x0, cols, strip.begin() + ptrdiff_t(y) * cols);
        for (int k = 0; k < p.rows; ++k) {
            D* out = dst + ptrdiff_t(p.dy + k) * dw + p.dx + x0;
            // This test also keeps k - a and k + b inside the strip. If the span reaches the
            // height, a >= height - b and every row gets zeros.
            if (k < a || k >= height - b)
                std::copy_n(zeros.begin(), cols, out);
            else
                DiffRuns(strip.data() + ptrdiff_t(k - a) * cols, strip.data() + ptrdiff_t(k + b) * cols, out, cols);
        }
    }
}

template <class T>
void ImgGradientX(T* img, int w, int h, const CRect<int>& roi, int n)
{
    // Both type arguments are spelled out to pick the source-to-destination form, which gets the
    // same image and region twice and relies on its row buffer.
    ImgGradientX<T, T>(img, w, h, roi, img, w, h, roi, n);
}

template <class T>
void ImgGradientY(T* img, int w, int h, const CRect<int>& roi, int n)
{
    ImgGradientY<T, T>(img, w, h, roi, img, w, h, roi, n);
}

template <class T>
void ImgClamp(T* img, int w, int h, const CRect<int>& roi, T a, T b)
{
    const CRect<int> r = ClipToImage(w, h, roi);
    if (r.IsEmpty())
        return;
    // Sorting the limits makes their order irrelevant; with lo above hi the tests below would push
    // every pixel to one of the ends.
    const T lo = std::min(a, b), hi = std::max(a, b);
    for (int y = r.top; y < r.bottom; ++y) {
        T* row = img + ptrdiff_t(y) * w;
        for (int x = r.left; x < r.right; ++x) {
            if (row[x] < lo)
                row[x] = lo;
            else if (row[x] > hi)
                row[x] = hi;
        }
    }
}

template <class S, class D>
void ImgLinear(const S* src, int w, int h, const CRect<int>& roi, D* dst, int dw, int dh, const CRect<int>& droi,
               S a, S b, D c, D d)
{
    SRegionPair p;
    if (!PairRegions(w, h, roi, dw, dh, droi, &p))
        return;
    const S lo = std::min(a, b);
    S hi = std::max(a, b);
    // Equal ends would make the slope a division by zero. If both are 65535 in unsigned short, hi
    // wraps to 0, but v <= lo then catches every pixel and all become outLo.
    if (lo == hi)
        hi = static_cast<S>(lo + 1);  // wraps at the top of an integer type
    // The output ends are sorted too, so passing 255 and 0 gives the same rising map as 0 and 255,
    // not an inverted one.
    const D outLo = std::min(c, d), outHi = std::max(c, d);
    // Mapping 1000..3000 onto 0..255 gives slope 0.1275 and offset 255 - 382.5 = -127.5. A pixel
    // of 2000 becomes 127.5, stored as 127 in an unsigned char.
    const double slope = PixelDifference(outHi, outLo) / PixelDifference(hi, lo);
    const double offset = double(outHi) - double(hi) * slope;
    for (int k = 0; k < p.rows; ++k) {
        const S* s = src + ptrdiff_t(p.sy + k) * w + p.sx;
        D* t = dst + ptrdiff_t(p.dy + k) * dw + p.dx;
        for (int i = 0; i < p.cols; ++i) {
            const S v = s[i];
            // Pixels at or beyond the ends take the output ends directly, free of rounding. NaN
            // fails both tests and goes through the formula: it stays NaN in float and becomes 0
            // in unsigned char.
            if (v <= lo)
                t[i] = outLo;
            else if (v >= hi)
                t[i] = outHi;
            else
                t[i] = StorePixel<D>(double(v) * slope + offset);
        }
    }
}

template <class S, class D>
void ImgGamma(const S* src, int w, int h, const CRect<int>& roi, D* dst, int dw, int dh, const CRect<int>& droi,
              double gamma)
{
    // This holds for a separate destination as well: it keeps its old content, and a caller who
    // wants a copy has to make it.
    if (gamma == 1)
        return;
    SRegionPair p;
    if (!PairRegions(w, h, roi, dw, dh, droi, &p))
        return;
    S lo, hi;
    // The extremes must be taken before the first write, since in place the curve would otherwise
    // change while it is applied.
    ImgMinMax(src, w, h, roi, &lo, &hi);
    // Written as a negation so that NaN extremes, which arise when the region's first pixel is
    // NaN, also end here.
    if (!(lo < hi))
        return;
    // Integer pixels take their curve from a table of every possible value (the same formula);
    // rows are bent on a few threads, each row alike whatever its band.
    std::vector<D> table;
    if constexpr (!std::is_floating_point_v<S>) {
        if constexpr (sizeof(S) == 1) {
            // Entries are indexed from lo. With lo 10, hi 210 and gamma 0.5, the value 60 is 50
            // above lo: 50 / 200 = 0.25, its root 0.5 times 200 is 100, so table[50] is 110.
            const int range = int(hi) - int(lo);
            table.resize(size_t(range) + 1);
            for (int v = int(lo); v <= int(hi); ++v) {
                const double curve = std::pow(double(v - int(lo)) / range, gamma) * range;
                // The sum is kept modulo the type's range, as the storing rule says.
                table[size_t(v - int(lo))] =
                    static_cast<D>(static_cast<uint32_t>(lo) + static_cast<uint32_t>(TruncInt32(curve)));
            }
        }
    }
    // Each call bends rows first to last - 1. What the calls share (table, lo, hi, p) is complete
    // by now and only read.
    ForEachRowBand(p.rows, 16, [&](int first, int last) {
        for (int k = first; k < last; ++k) {
            const S* s = src + ptrdiff_t(p.sy + k) * w + p.sx;
            D* t = dst + ptrdiff_t(p.dy + k) * dw + p.dx;
            for (int i = 0; i < p.cols; ++i) {
                if constexpr (std::is_floating_point_v<S>) {
                    // Range, offset and final sum are formed in S, and only the power is taken in
                    // double. For float, the curve is rounded to single precision before lo is
                    // added back.
                    const S range = hi - lo;
                    const S rel = s[i] - lo;
                    const float curve =
                        static_cast<float>(std::pow(double(rel) / double(range), gamma) * double(range));
                    t[i] = static_cast<D>(curve + lo);
                } else if constexpr (sizeof(S) == 1) {
                    t[i] = table[size_t(int(s[i]) - int(lo))];
                } else {
                    const int range = int(hi) - int(lo);
                    const double curve = std::pow(double(int(s[i]) - int(lo)) / range, gamma) * range;
                    t[i] = static_cast<D>(static_cast<uint32_t>(lo) + static_cast<uint32_t>(TruncInt32(curve)));
                }
            }
        }
    });
}

// The template bodies are visible only in this source file, so callers can link just the type
// combinations listed from here on; a new combination needs its own line.
template bool ImgGetSubpixel<unsigned short>(const unsigned short*, int, int, const CRect<int>&, double, double,
                                             unsigned short*);
template bool ImgGetSubpixel<float>(const float*, int, int, const CRect<int>&, double, double, float*);

template void ImgBlend<unsigned char, unsigned char>(const unsigned char*, int, int, const CRect<int>&,
                                                     unsigned char*, int, int, const CRect<int>&, double, double);
template void ImgBlend<float, float>(const float*, int, int, const CRect<int>&, float*, int, int,
                                     const CRect<int>&, double, double);

template void ImgGradientX<float>(float*, int, int, const CRect<int>&, int);
template void ImgGradientY<float>(float*, int, int, const CRect<int>&, int);
template void ImgGradientX<float, float>(const float*, int, int, const CRect<int>&, float*, int, int,
                                         const CRect<int>&, int);
template void ImgGradientY<float, float>(const float*, int, int, const CRect<int>&, float*, int, int,
                                         const CRect<int>&, int);
// long has 4 bytes on Windows and 8 on most 64-bit Unix systems; SampleDifference widens either to
// 64 bits before subtracting.
template void ImgGradientX<long, float>(const long*, int, int, const CRect<int>&, float*, int, int,
                                        const CRect<int>&, int);
template void ImgGradientY<long, float>(const long*, int, int, const CRect<int>&, float*, int, int,
                                        const CRect<int>&, int);

template void ImgClamp<float>(float*, int, int, const CRect<int>&, float, float);

template void ImgLinear<unsigned short, unsigned char>(const unsigned short*, int, int, const CRect<int>&,
                                                       unsigned char*, int, int, const CRect<int>&, unsigned short,
                                                       unsigned short, unsigned char, unsigned char);
template void ImgLinear<float, unsigned char>(const float*, int, int, const CRect<int>&, unsigned char*, int, int,
                                              const CRect<int>&, float, float, unsigned char, unsigned char);
template void ImgLinear<float, float>(const float*, int, int, const CRect<int>&, float*, int, int,
                                      const CRect<int>&, float, float, float, float);

template void ImgGamma<unsigned char, unsigned char>(const unsigned char*, int, int, const CRect<int>&,
                                                     unsigned char*, int, int, const CRect<int>&, double);
template void ImgGamma<float, float>(const float*, int, int, const CRect<int>&, float*, int, int,
                                     const CRect<int>&, double);

}  // namespace QOR
