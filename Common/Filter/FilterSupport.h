#pragma once
// Helpers shared by the filter sources; not part of the umbrella header.
#include "Geom2D/Rect.h"
#include "Image/Region.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace QOR {

// True when the pixels of region ra of image a (rows of aw elements of aSize bytes) and those of
// region rb of image b share memory. Both regions must already be clipped; an empty one shares
// nothing. Two views of one buffer with the same row length and element size are compared pixel
// by pixel, so disjoint regions of one image do not count as overlapping.
bool PixelsOverlap(const void* a, int aw, std::size_t aSize, const CRect<int>& ra, const void* b, int bw,
                   std::size_t bSize, const CRect<int>& rb);

template <class A, class B>
bool PixelsOverlap(const A* a, int aw, const CRect<int>& ra, const B* b, int bw, const CRect<int>& rb)
{
    return PixelsOverlap(a, aw, sizeof(A), ra, b, bw, sizeof(B), rb);
}

// "[function] Source and destination overlap." on standard error.
void ReportOverlap(const char* function);

// The destination pixels a source-to-destination filter writes: the clipped destination region's
// top-left corner with the clipped source region's size, cut at the destination image's edges.
inline CRect<int> WrittenRect(const CRect<int>& roi, int dw, int dh, const CRect<int>& droi)
{
    const int cols = std::min(roi.Width(), dw - droi.left);
    const int rows = std::min(roi.Height(), dh - droi.top);
    return CRect<int>(droi.left, droi.top, droi.left + std::max(cols, 0), droi.top + std::max(rows, 0));
}

// The clipped regions of a source-to-destination call; false when either is empty, or when the
// source pixels share memory with the destination pixels the call may write (then reported).
template <class S, class D>
bool SeparateRegions(const char* function, const S* src, int w, int h, const CRect<int>& region, const D* dst, int dw,
                     int dh, const CRect<int>& dregion, CRect<int>* roi, CRect<int>* droi)
{
    *roi = ClipToImage(w, h, region);
    *droi = ClipToImage(dw, dh, dregion);
    if (roi->IsEmpty() || droi->IsEmpty())
        return false;
    if (PixelsOverlap(src, w, *roi, dst, dw, *droi | WrittenRect(*roi, dw, dh, *droi))) {
        ReportOverlap(function);
        return false;
    }
    return true;
}

// r moved as `from`'s top-left corner moves onto `to`'s.
inline CRect<int> Moved(CRect<int> r, const CRect<int>& from, const CRect<int>& to)
{
    r.Offset(to.left - from.left, to.top - from.top);
    return r;
}

// What decides whether sums of a set of samples come out exact in any order of addition: the
// smallest weight 2^minLsb among their last significant bits and their largest magnitude.
// Every sample is a multiple of 2^minLsb, so as long as no partial sum or difference of `terms`
// samples needs more than 53 significant bits above it, double sums carry no rounding.
struct SSampleRange {
    int minLsb = 1 << 20;  // no non-zero sample yet
    double maxAbs = 0;
    bool finite = true;

    void Add(float value)
    {
        const std::uint32_t bits = std::bit_cast<std::uint32_t>(value) & 0x7fffffffu;
        if (bits == 0)
            return;
        if (bits >= 0x7f800000u) {
            finite = false;
            return;
        }
        // The implicit bit bounds the count of trailing zeros for normal numbers.
        const int exponent = int(bits >> 23);
        minLsb = std::min(minLsb, std::max(exponent, 1) - 150 + std::countr_zero(bits | 0x800000u));
        maxAbs = std::max(maxAbs, double(std::bit_cast<float>(bits)));
    }
    void Add(double value)
    {
        const std::uint64_t bits = std::bit_cast<std::uint64_t>(value) & ~(std::uint64_t(1) << 63);
        if (bits == 0)
            return;
        if (bits >= (std::uint64_t(0x7ff) << 52)) {
            finite = false;
            return;
        }
        const int exponent = int(bits >> 52);
        minLsb = std::min(minLsb, std::max(exponent, 1) - 1075 + std::countr_zero(bits | (std::uint64_t(1) << 52)));
        maxAbs = std::max(maxAbs, std::bit_cast<double>(bits));
    }
    // Every value of an integer type: whole numbers up to the type's largest magnitude.
    template <class T>
    static SSampleRange OfType()
    {
        static_assert(std::is_integral_v<T>);
        SSampleRange r;
        r.minLsb = 0;
        r.maxAbs = -double(std::numeric_limits<T>::min()) > double(std::numeric_limits<T>::max())
                       ? -double(std::numeric_limits<T>::min())
                       : double(std::numeric_limits<T>::max());
        return r;
    }
    // The range of the products of a sample of a and a sample of b.
    friend SSampleRange operator*(const SSampleRange& a, const SSampleRange& b)
    {
        SSampleRange r;
        r.minLsb = a.minLsb + b.minLsb;
        r.maxAbs = a.maxAbs * b.maxAbs;
        r.finite = a.finite && b.finite;
        return r;
    }
    bool SumsExact(long long terms) const;
};

// The range of the samples of rect: read from the pixels for floating-point types, taken from
// the type for integer ones.
template <class T>
SSampleRange SampleRange(const T* img, int w, const CRect<int>& rect)
{
    if constexpr (std::is_integral_v<T>) {
        return SSampleRange::OfType<T>();
    } else {
        SSampleRange r;
        for (int y = rect.top; y < rect.bottom; ++y) {
            const T* row = img + std::ptrdiff_t(y) * w;
            for (int x = rect.left; x < rect.right; ++x)
                r.Add(row[x]);
        }
        return r;
    }
}

}  // namespace QOR
