#include "Filter/Morphology.h"

#include "Filter/FilterSupport.h"
#include "Image/ImgCopy.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace QOR {

namespace {

template <bool Maximum, class T>
void OffsetMorphology(const char* function, const T* src, int w, int h, const CRect<int>& region, T* dst, int dw,
                      int dh, const CRect<int>& dregion, const CPt2D<int>* element, int count)
{
    CRect<int> roi, droi;
    if (count <= 0 || !SeparateRegions(function, src, w, h, region, dst, dw, dh, dregion, &roi, &droi))
        return;
    const CRect<int> out = WrittenRect(roi, dw, dh, droi);
    // Each offset as a step from the pixel's index, set up once.
    std::vector<std::ptrdiff_t> step(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k)
        step[k] = std::ptrdiff_t(element[k].y) * w + element[k].x;
    for (int y = roi.top; y < roi.top + out.Height(); ++y) {
        T* drow = dst + std::ptrdiff_t(out.top + y - roi.top) * dw + out.left;
        for (int x = roi.left; x < roi.left + out.Width(); ++x) {
            const std::ptrdiff_t at = std::ptrdiff_t(y) * w + x;
            bool found = false;
            T best{};
            for (int k = 0; k < count; ++k) {
                const long long tx = (long long)x + element[k].x, ty = (long long)y + element[k].y;
                if (tx < roi.left || tx >= roi.right || ty < roi.top || ty >= roi.bottom)
                    continue;
                const T v = src[at + step[k]];
                if (!found) {
                    best = v;
                    found = true;
                } else if (Maximum ? v > best : v < best) {
                    best = v;
                }
            }
            if (found)
                drow[x - roi.left] = best;
        }
    }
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
template void ImgDilation<char>(const char*, int, int, const CRect<int>&, char*, int, int, const CRect<int>&, char,
                                double);

}  // namespace QOR
