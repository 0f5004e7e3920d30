/*
 * Rates how corner-like each pixel is from smoothed products of its x and y differences, then
 * picks the peaks of such a strength map. The two functions share no state: the map written by the
 * first is the input of the second, so it can be thresholded repeatedly without being computed
 * again.
 */
#include "Filter/HarrisCorner.h"

#include "Filter/Convolution.h"
#include "Filter/LocalExtrema.h"
#include "Image/PixelArith.h"
#include "Image/Region.h"

#include <algorithm>
#include <cstddef>

namespace QOR {

template <class TS, class TD>
void ImgHarrisCornerStrength(const TS* src, int w, int h, const CRect<int>& roi, TD* dst, int dw, int dh,
                             const CRect<int>& droi, int n)
{
    const CRect<int> R = ClipToImage(w, h, roi);
    const CRect<int> D = ClipToImage(dw, dh, droi);
    if (R.IsEmpty() || D.IsEmpty())
        return;
    const int rw = R.Width(), rh = R.Height();
    const CRect<int> grid(0, 0, rw, rh);
    std::vector<float> Ix(size_t(rw) * size_t(rh), 0.0f), Iy(Ix.size(), 0.0f);
    ImgGradientX(src, w, h, R, Ix.data(), rw, rh, grid, 2);
    ImgGradientY(src, w, h, R, Iy.data(), rw, rh, grid, 2);
    // Sizes beyond twice the region act alike (the smoothing refuses them); bounding them keeps
    // the kernel small.
    int t = std::max(3, std::min(n, 2 * std::max(rw, rh) + 3));
    // An even size drops to the odd one below, 6 to 5; the result stays at least 3, as the
    // smallest even value here is 4.
    if (t % 2 == 0)
        --t;
    const int cols = std::min(rw, D.Width()), rows = std::min(rh, D.Height());
    const CRect<int> out(D.left, D.top, D.left + cols, D.top + rows);
    // The destination itself serves as the buffer for the mixed product. It has to be filled
    // before the next loop squares Ix and Iy in place, which loses their signs. The source is no
    // longer read from here on.
    for (int y = 0; y < rows; ++y) {
        TD* d = dst + size_t(D.top + y) * size_t(dw) + size_t(D.left);
        for (int x = 0; x < cols; ++x) {
            const size_t k = size_t(y) * size_t(rw) + size_t(x);
            d[x] = TD(Ix[k] * Iy[k]);
        }
    }
    for (size_t k = 0; k < Ix.size(); ++k) {
        Ix[k] = Ix[k] * Ix[k];
        Iy[k] = Iy[k] * Iy[k];
    }
    ImgFltGauss(Ix.data(), rw, rh, grid, t, t);
    ImgFltGauss(Iy.data(), rw, rh, grid, t, t);
    ImgFltGauss(dst, dw, dh, out, t, t);
    for (int y = 0; y < rows; ++y) {
        TD* d = dst + size_t(D.top + y) * size_t(dw) + size_t(D.left);
        for (int x = 0; x < cols; ++x) {
            const size_t k = size_t(y) * size_t(rw) + size_t(x);
            const float xy = float(d[x]);
            // Smoothing is what makes this differ from zero: for a single pixel's raw products
            // Ix^2 * Iy^2 equals (Ix * Iy)^2.
            const float det = Ix[k] * Iy[k] - xy * xy;
            const float trace = Ix[k] + Iy[k];
            // Smoothed values 4, 3 and xy = 2 give 8 - 0.05 * 49 = 5.55, a corner. A straight edge
            // with 10, 0 and 0 gives -5, and a flat area 0.
            d[x] = TD(double(det) - 0.05 * double(trace) * double(trace));
        }
    }
}

template <class T>
int ImgHarrisCorner(const T* strength, int w, int h, const CRect<int>& roi, int radius, float threshold,
                    std::vector<CPt2D<int>>* points)
{
    const CRect<int> R = ClipToImage(w, h, roi);
    points->clear();
    if (R.IsEmpty())
        return 0;
    const int rw = R.Width(), rh = R.Height();
    std::vector<char> maxima(size_t(rw) * size_t(rh), 0);
    // The marks are indexed from the region's corner, while the strength map and the reported
    // points use image coordinates, hence the offsets below.
    ImgLocalExtrema(strength, w, h, R, maxima.data(), rw, rh, CRect<int>(0, 0, rw, rh), radius, false);
    for (int y = R.top; y < R.bottom; ++y)
        for (int x = R.left; x < R.right; ++x)
            if (maxima[size_t(y - R.top) * size_t(rw) + size_t(x - R.left)] == 1 &&
                strength[size_t(y) * size_t(w) + size_t(x)] >= threshold)
                points->emplace_back(x, y);
    return static_cast<int>(points->size());
}

template void ImgHarrisCornerStrength<float, float>(const float*, int, int, const CRect<int>&, float*, int, int,
                                                    const CRect<int>&, int);
template int ImgHarrisCorner<float>(const float*, int, int, const CRect<int>&, int, float, std::vector<CPt2D<int>>*);

}  // namespace QOR
