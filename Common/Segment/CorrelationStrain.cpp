/*
 * Turns the displacements that ImgDIC finds between two pictures into five maps with one node per
 * d x d pixels. The node arrays of n x m cover only the widened mask area A, the maps the whole
 * image as K x L, and G places the nodes in them. Strains are differences of the smoothed
 * displacements, so the order is smooth, difference, scale, smooth again, and last cut to the mask
 * and take the ranges.
 */
#include "Segment/CorrelationStrain.h"

#include "Filter/ImageCorrelation.h"
#include "Filter/MeanFilter.h"
#include "Filter/Morphology.h"
#include "Filter/Resize.h"
#include "Foundation/Binder.h"
#include "Image/PixelArith.h"
#include "Segment/BoundingShape.h"

#include <algorithm>
#include <cstddef>
#include <functional>

namespace QOR {

// maps, minima and maxima need room for five entries. The false returns come before the first
// write to them, so a failure leaves them as they were.
template <class T>
bool ImgDICStrain(const T* img1, const T* img2, const T* mask, int w, int h, int s, int d, int passes,
                  std::vector<float>* maps, float* minima, float* maxima)
{
    if (d < 1 || w < 1 || h < 1)
        return false;
    const int K = w / d, L = h / d;
    const CRect<int> all(0, 0, w, h);
    CRect<int> A = ImgBoundingRect(mask, w, h, all, binder2nd(std::greater<T>(), T(0)));
    if (A.IsEmpty())
        return false;
    A.Inflate(d, d);
    A &= all;
    const int n = A.Width() / d, m = A.Height() / d;
    std::vector<CPt2D<int>> points;
    std::vector<float> dx, dy, scores;
    if (!ImgDIC(img1, w, h, A, img2, w, h, A, all, s, n, m, &points, &dx, &dy, &scores))
        return false;
    for (int i = 0; i < 5; ++i)
        maps[i].assign(size_t(K) * size_t(L), 0.0f);
    const CRect<int> grid(0, 0, n, m);
    std::vector<float> maskGrid(size_t(n) * size_t(m), 0.0f), weight(maskGrid.size());
    ImgResize(mask, w, h, A, maskGrid.data(), n, m, grid, 1);
    // Integer division keeps G inside the maps: with w = 100, d = 8 and A from x = 13 to 100, K is
    // 12, n is 10 and G covers columns 1 to 10.
    const CRect<int> G(A.left / d, A.top / d, A.left / d + n, A.top / d + m);
    for (size_t k = 0; k < maskGrid.size(); ++k) {
        if (maskGrid[k] <= 0) {
            weight[k] = 0;
            maskGrid[k] = 0;
        } else {
            weight[k] = CorrelationWeight(scores[k]);
            maskGrid[k] = 1;
        }
    }
    float* map0 = maps[0].data();
    float* map1 = maps[1].data();
    float* map2 = maps[2].data();
    float* map3 = maps[3].data();
    float* map4 = maps[4].data();
    ImgFltMean(dx.data(), n, m, grid, weight.data(), n, m, grid, map0, K, L, G, 3, 3);
    ImgFltMean(dy.data(), n, m, grid, weight.data(), n, m, grid, map1, K, L, G, 3, 3);
    ImgGradientY(map0, K, L, G, map4, K, L, G, 2);
    // map3 is only scratch here, for the x gradient of the y displacement; the shear sum must be
    // done before eyy overwrites it.
    ImgGradientX(map1, K, L, G, map3, K, L, G, 2);
    // A stretch of 1 % changes the displacement by 0.02 d pixels across the two-node span; times
    // 500 / d this gives 10 thousandths.
    const float perStep = 500.0f / float(d);
    for (int y = G.top; y < G.bottom; ++y)
        for (int x = G.left; x < G.right; ++x) {
            const size_t k = size_t(y) * size_t(K) + size_t(x);
            map4[k] = (map4[k] + map3[k]) * 500.0f / float(d);
        }
    ImgGradientX(map0, K, L, G, map2, K, L, G, 2);
    ImgGradientY(map1, K, L, G, map3, K, L, G, 2);
    for (int y = G.top; y < G.bottom; ++y)
        for (int x = G.left; x < G.right; ++x) {
            const size_t k = size_t(y) * size_t(K) + size_t(x);
            map2[k] *= perStep;
            map3[k] *= perStep;
        }
    std::vector<float> smoothed(maps[0].size());
    for (int i = 2; i < 5; ++i) {
        for (int pass = 0; pass < passes; ++pass) {
            ImgFltMean(maps[i].data(), K, L, G, maskGrid.data(), n, m, grid, smoothed.data(), K, L, G, 3, 3);
            for (int y = G.top; y < G.bottom; ++y)
                for (int x = G.left; x < G.right; ++x)
                    maps[i][size_t(y) * size_t(K) + size_t(x)] = smoothed[size_t(y) * size_t(K) + size_t(x)];
        }
    }
    const CPt2D<int> cross[5] = {{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    std::vector<float> dilated(maskGrid.size(), 0.0f);
    ImgDilation(maskGrid.data(), n, m, grid, dilated.data(), n, m, grid, cross, 5);
    for (int i = 0; i < 5; ++i) {
        float lo = 10, hi = -10;
        for (int y = G.top; y < G.bottom; ++y) {
            for (int x = G.left; x < G.right; ++x) {
                float& v = maps[i][size_t(y) * size_t(K) + size_t(x)];
                if (dilated[size_t(y - G.top) * size_t(n) + size_t(x - G.left)] > 0) {
                    lo = std::min(lo, v);
                    hi = std::max(hi, v);
                } else {
                    v = 0;
                }
            }
        }
        // Only ends that point away from zero shrink: -20 to 30 becomes -14 to 21. A range of 5 to
        // 6 would become 5 to 4.2, which the test below turns into 5 to 6.
        if (i >= 2) {
            if (lo < 0)
                lo *= 0.7f;
            if (hi > 0)
                hi *= 0.7f;
        }
        if (!(hi > lo))
            hi = lo + 1;
        minima[i] = lo;
        maxima[i] = hi;
    }
    return true;
}

template bool ImgDICStrain<float>(const float*, const float*, const float*, int, int, int, int, int,
                                  std::vector<float>*, float*, float*);

}  // namespace QOR
