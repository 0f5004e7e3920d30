/*
 * Registers two images by a dense displacement field and warps an image by such a field.
 * ImgElasAlign measures block motion on a coarse grid, smooths it with the match scores as weights
 * and enlarges it into two maps. ImgElasDefm reads maps of the same convention: each destination
 * pixel adds its displacement to its own coordinates and samples the source there. Maps measured
 * from images 1 and 2 therefore pull image 1 onto the layout of image 2.
 */
#include "Filter/ElasticAlign.h"

#include "Filter/MeanFilter.h"
#include "Filter/Resize.h"
#include "Filter/TemplateMatch.h"
#include "Image/Region.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstddef>
#include <vector>

namespace QOR {

template <class T, class TM>
bool ImgElasAlign(const T* img1, int w1, int h1, const CRect<int>& roi1, const T* img2, int w2, int h2,
                  const CRect<int>& roi2, TM* mapX, int xw, int xh, const CRect<int>& xroi, TM* mapY, int yw, int yh,
                  const CRect<int>& yroi)
{
    const CRect<int> R1 = ClipToImage(w1, h1, roi1);
    const CRect<int> R2 = ClipToImage(w2, h2, roi2);
    if (R1.IsEmpty() || R2.IsEmpty())
        return false;
    const int W = R1.Width(), H = R1.Height(), M = std::max(W, H);
    // 150 nodes along the shorter side; a region of image 2 with fewer pixels gets a grid that
    // fits it instead of no field at all.
    const int nodes = std::min(150, std::min(R2.Width(), R2.Height()));
    // The longer side gets proportionally more nodes: a 1200 x 600 region with 150 nodes gives 300
    // x 150. The proportions come from region 1 but the caps from region 2, and the lower bound of
    // 1 keeps the grid from becoming empty.
    int nWinX = nodes, nWinY = nodes;
    if (H < W)
        nWinX = int(int64_t(nodes) * W / H);
    else if (W < H)
        nWinY = int(int64_t(nodes) * H / W);
    nWinX = std::max(1, std::min(nWinX, R2.Width()));
    nWinY = std::max(1, std::min(nWinY, R2.Height()));
    std::vector<CPt2D<int>> points, disp;
    std::vector<float> scores;
    // The search distances scale with the longer side: M = 1200 gives 120, 30, 60, 2, 40 and 1.
    // Below 1000 the division yields 0, which this floor lifts to 1, while the last M / 1000 pair
    // stays 0.
    const int localDist = std::max(M / 1000, 1);
    if (!ImgMotion(img1, w1, h1, R1, img2, w2, h2, R2, M / 10, M / 10, M / 40, M / 20, M / 500, M / 500, M / 30, M / 30,
                   localDist, localDist, M / 1000, M / 1000, nWinX, nWinY, &points, &disp, &scores))
        return false;
    const size_t count = disp.size();
    std::vector<float> gx(count), gy(count), weight(count), smoothed(count);
    for (size_t k = 0; k < count; ++k) {
        gx[k] = float(disp[k].x);
        gy[k] = float(disp[k].y);
        // A good match dominates its neighbours: score 1 weighs 100, score 0.5 about 1.96 and
        // score 0 about 0.99. The extra 0.01 keeps the divisor above zero at a score of 1.
        weight[k] = 1.0f / (1.01f - scores[k]);
    }
    const CRect<int> grid(0, 0, nWinX, nWinY);
    // Filtering goes into a separate buffer, then swaps. After the first swap smoothed holds the
    // raw x field, which is no longer needed and is overwritten by the y pass.
    ImgFltMean(gx.data(), nWinX, nWinY, grid, weight.data(), nWinX, nWinY, grid, smoothed.data(), nWinX, nWinY, grid, 3, 3);
    gx.swap(smoothed);
    ImgFltMean(gy.data(), nWinX, nWinY, grid, weight.data(), nWinX, nWinY, grid, smoothed.data(), nWinX, nWinY, grid, 3, 3);
    gy.swap(smoothed);
    // The values stay displacements in pixels; no factor is applied for the change from grid to
    // map size. Both failure returns lie above, before the first write to a map.
    ImgResize(gx.data(), nWinX, nWinY, grid, mapX, xw, xh, xroi, 1);
    ImgResize(gy.data(), nWinX, nWinY, grid, mapY, yw, yh, yroi, 1);
    return true;
}

namespace {

// The unnamed pointer only selects the overload by pixel type and is not read, so callers pass
// null.
inline float StoreWarped(double v, float*)
{
    return static_cast<float>(v);
}
inline unsigned char StoreWarped(double v, unsigned char*)
{
    // A bilinear mix of bytes stays within 0 to 255, so the cast cannot wrap; it drops the
    // fraction, turning 12.9 into 12.
    return static_cast<unsigned char>(static_cast<int>(v));
}

}  // namespace

template <class T, class TM>
void ImgElasDefm(const T* src, int w, int h, const CRect<int>& roi, const TM* mapX, int xw, int xh,
                 const CRect<int>& xroi, const TM* mapY, int yw, int yh, const CRect<int>& yroi, T* dst, int dw, int dh,
                 const CRect<int>& droi, bool linear)
{
    const CRect<int> Rs = ClipToImage(w, h, roi);
    const CRect<int> RX = ClipToImage(xw, xh, xroi);
    const CRect<int> RY = ClipToImage(yw, yh, yroi);
    const CRect<int> Rd = ClipToImage(dw, dh, droi);
    // The maps must cover the destination region; only the part all three share is written.
    const int cols = std::min({Rd.Width(), RX.Width(), RY.Width()});
    const int rows = std::min({Rd.Height(), RX.Height(), RY.Height()});
    for (int j = 0; j < rows; ++j) {
        const TM* mx = mapX + size_t(RX.top + j) * size_t(xw) + size_t(RX.left);
        const TM* my = mapY + size_t(RY.top + j) * size_t(yw) + size_t(RY.left);
        const int y = Rd.top + j;
        T* out = dst + size_t(y) * size_t(dw);
        for (int i = 0; i < cols; ++i) {
            const int x = Rd.left + i;
            // Displacements add to absolute image coordinates, although the maps are indexed from
            // their region corners. The source is still being read while rows are written, so dst
            // must not overlap src.
            const float sx = float(x) + float(mx[i]), sy = float(y) + float(my[i]);
            T value = T(0);
            if (!linear) {
                // Range tests run on doubles before any conversion to an integer, so a huge or NaN
                // displacement fails them and leaves 0. Halves round up: 2.5 becomes 3.
                const double fx = std::floor(double(sx) + 0.5), fy = std::floor(double(sy) + 0.5);
                if (fx >= Rs.left && fx < Rs.right && fy >= Rs.top && fy < Rs.bottom)
                    value = src[size_t(fy) * size_t(w) + size_t(fx)];
            } else {
                // floor instead of a cast, because a cast would turn -0.7 into 0 and make it look
                // inside the region.
                const double fx = std::floor(double(sx)), fy = std::floor(double(sy));
                // The whole 2 x 2 block must fit even when a fraction is 0: with Rs.right = 100,
                // sx = 99 gives 0, while nearest sampling still returns column 99.
                if (fx >= Rs.left && fx + 1 < Rs.right && fy >= Rs.top && fy + 1 < Rs.bottom) {
                    const int ix = int(fx), iy = int(fy);
                    const double ax = double(sx) - ix, ay = double(sy) - iy;
                    const T* s0 = src + size_t(iy) * size_t(w) + size_t(ix);
                    const T* s1 = s0 + size_t(w);
                    const double v = double(s0[0]) * (1 - ax) * (1 - ay) + double(s0[1]) * ax * (1 - ay) +
                                     double(s1[0]) * (1 - ax) * ay + double(s1[1]) * ax * ay;
                    value = StoreWarped(v, static_cast<T*>(nullptr));
                }
            }
            out[x] = value;
        }
    }
}

template bool ImgElasAlign<float, float>(const float*, int, int, const CRect<int>&, const float*, int, int,
                                         const CRect<int>&, float*, int, int, const CRect<int>&, float*, int, int,
                                         const CRect<int>&);
template void ImgElasDefm<unsigned char, float>(const unsigned char*, int, int, const CRect<int>&, const float*, int,
                                                int, const CRect<int>&, const float*, int, int, const CRect<int>&,
                                                unsigned char*, int, int, const CRect<int>&, bool);
template void ImgElasDefm<float, float>(const float*, int, int, const CRect<int>&, const float*, int, int,
                                        const CRect<int>&, const float*, int, int, const CRect<int>&, float*, int, int,
                                        const CRect<int>&, bool);

}  // namespace QOR
