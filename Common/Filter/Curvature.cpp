/*
 * Differentiates the clipped source twice and turns the four second differences of each pixel into
 * two eigenvalues. Two heap grids hold the first differences and later the pure second ones, while
 * the destinations hold the mixed ones until the last loop overwrites them with the results. The
 * two destination areas therefore must not overlap.
 */
#include "Filter/Curvature.h"

#include "Foundation/Report.h"
#include "Image/PixelArith.h"
#include "Image/Region.h"

#include <cmath>
#include <cstddef>
#include <new>
#include <vector>

namespace QOR {

template <class TS, class TD>
void ImgCurvature(const TS* src, int sw, int sh, const CRect<int>& sroi, TD* dstMin, int w1, int h1,
                  const CRect<int>& roi1, TD* dstMax, int w2, int h2, const CRect<int>& roi2, int n)
{
    const CRect<int> S = ClipToImage(sw, sh, sroi);
    const CRect<int> D1 = ClipToImage(w1, h1, roi1);
    const CRect<int> D2 = ClipToImage(w2, h2, roi2);
    if (S.IsEmpty())
        return;
    const int W = S.Width(), H = S.Height();
    if (D1.Width() < W || D1.Height() < H || D2.Width() < W || D2.Height() < H)
        return;
    std::vector<float> gx, gy;
    try {
        // Both grids are allocated before any destination write, so running out of memory leaves
        // the destinations unchanged.
        gx.assign(size_t(W) * size_t(H), 0.0f);
        gy.assign(gx.size(), 0.0f);
    } catch (const std::bad_alloc&) {
        ReportError("ImgCurvature", "Insufficient memory.");
        return;
    }
    const CRect<int> grid(0, 0, W, H);
    ImgGradientX(src, sw, sh, S, gx.data(), W, H, grid, n);
    ImgGradientY(src, sw, sh, S, gy.data(), W, H, grid, n);
    // The mixed differences come first because the two in-place calls after them replace the first
    // differences they read.
    ImgGradientY(gx.data(), W, H, grid, dstMin, w1, h1, D1, n);  // Ixy
    ImgGradientX(gy.data(), W, H, grid, dstMax, w2, h2, D2, n);  // Iyx
    ImgGradientX(gx.data(), W, H, grid, n);                      // Ixx
    ImgGradientY(gy.data(), W, H, grid, n);                      // Iyy
    for (int y = 0; y < H; ++y) {
        TD* lo = dstMin + size_t(D1.top + y) * size_t(w1) + size_t(D1.left);
        TD* hi = dstMax + size_t(D2.top + y) * size_t(w2) + size_t(D2.left);
        for (int x = 0; x < W; ++x) {
            const size_t k = size_t(y) * size_t(W) + size_t(x);
            // Both mixed values are read here, before lo[x] and hi[x] are overwritten below.
            const float ixx = gx[k], iyy = gy[k], ixy = float(lo[x]), iyx = float(hi[x]);
            const float T = ixx + iyy;
            const float N = T * T - 4 * (ixx * iyy - ixy * iyx);
            // Clamping a negative discriminant avoids a NaN root. With ixx = iyy = 2 and ixy = iyx
            // = 1, T = 4, N = 16 - 12 = 4 and root = 2, giving 1 and 3.
            const double root = N <= 0 ? 0.0 : std::sqrt(double(N));
            lo[x] = TD(float(double(T) - root) * 0.5f);
            hi[x] = TD(float(double(T) + root) * 0.5f);
        }
    }
}

template void ImgCurvature<float, float>(const float*, int, int, const CRect<int>&, float*, int, int, const CRect<int>&,
                                         float*, int, int, const CRect<int>&, int);
template void ImgCurvature<long, float>(const long*, int, int, const CRect<int>&, float*, int, int, const CRect<int>&,
                                        float*, int, int, const CRect<int>&, int);

}  // namespace QOR
