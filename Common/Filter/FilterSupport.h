#pragma once
// Helpers shared by the filter sources; not part of the umbrella header.
#include "Geom2D/Rect.h"
#include "Image/ImgCopy.h"
#include "Image/Region.h"

#include <algorithm>
#include <cstddef>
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

// A region copied (and converted) through the image library's copy. The plain `char` of the
// filters is copied as the library's signed 8-bit type (same size and bits).
template <class S, class D>
void CopyRegion(const S* src, int w, int h, const CRect<int>& roi, D* dst, int dw, int dh, const CRect<int>& droi)
{
    if constexpr (std::is_same_v<S, char> && std::is_same_v<D, char>)
        ImgCopy(reinterpret_cast<const signed char*>(src), w, h, roi, reinterpret_cast<signed char*>(dst), dw, dh,
                droi);
    else
        ImgCopy(src, w, h, roi, dst, dw, dh, droi);
}

// Tracks whether sums of a set of doubles come out exact in any order of addition: every value
// is a multiple of the smallest power of two among their last significant bits, and no partial
// sum or difference of up to `terms` values leaves the 53-bit significand.
class CExactSums {
public:
    void Add(double value);
    bool Exact(long long terms) const;

private:
    int m_minLsb = 1 << 20;
    double m_maxAbs = 0;
    bool m_finite = true;
};

}  // namespace QOR
