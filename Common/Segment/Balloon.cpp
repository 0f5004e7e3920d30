/*
 * Inflates a shape by turning each pixel's distance from the shape's edge into a rounded height.
 * The distance transform feeds the curvature filter, strongly negative minimum curvature marks the
 * ridge pixels, and a k-d tree gives every shape pixel the distance value of its nearest ridge
 * pixel as a radius. The destination holds these radii first and the heights afterwards, each
 * smoothed in place, so the passes must keep their order. Distances count 100 per pixel until the
 * heights are converted.
 */
#include "Segment/Balloon.h"

#include "Filter/Curvature.h"
#include "Filter/Isef.h"
#include "Foundation/Binder.h"
#include "Foundation/KDTree.h"
#include "Foundation/Report.h"
#include "Geom2D/Nearest.h"
#include "Image/Region.h"
#include "Segment/DistTrans.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <vector>

namespace QOR {

template <class TS, class TD, class P>
void ImgBalloon(const TS* src, int sw, int sh, const CRect<int>& sroi, TD* dst, int dw, int dh, const CRect<int>& droi,
                P pred)
{
    const CRect<int> S = ClipToImage(sw, sh, sroi);
    const CRect<int> D = ClipToImage(dw, dh, droi);
    if (S.IsEmpty())
        return;
    const int W = S.Width(), H = S.Height();
    if (D.Width() < W || D.Height() < H)
        return;
    const CRect<int> grid(0, 0, W, H);
    const CRect<int> out(D.left, D.top, D.left + W, D.top + H);
    std::vector<long> dist;
    std::vector<float> cmin, cmax;
    try {
        dist.assign(size_t(W) * size_t(H), 0);
        cmin.assign(dist.size(), 0.0f);
        cmax.assign(dist.size(), 0.0f);
    } catch (const std::bad_alloc&) {
        ReportError("ImgBalloon", "Insufficient memory.");
        return;
    }
    ImgDistTrans(src, sw, sh, S, dist.data(), W, H, grid, pred);
    ImgCurvature(dist.data(), W, H, grid, cmin.data(), W, H, grid, cmax.data(), W, H, grid, 2);
    std::vector<CPt2D<int>> seeds;
    // This loop reads the source for the last time, before anything is written to dst.
    for (int j = 0; j < H; ++j) {
        for (int i = 0; i < W; ++i) {
            const size_t k = size_t(j) * size_t(W) + size_t(i);
            const bool seed = pred(src[size_t(S.top + j) * size_t(sw) + size_t(S.left + i)]) && dist[k] > 500 &&
                              cmin[k] < -200;
            cmin[k] = seed ? 1.0f : 0.0f;
            if (seed)
                seeds.emplace_back(i, j);
        }
    }
    auto at = [&](int i, int j) -> TD& { return dst[size_t(D.top + j) * size_t(dw) + size_t(D.left + i)]; };
    if (seeds.empty()) {
        for (int j = 0; j < H; ++j)
            for (int i = 0; i < W; ++i)
                at(i, j) = TD(0);
        return;
    }
    std::unique_ptr<CKDNode<int, 2>> tree(ConstructKDTree(seeds.data(), int(seeds.size())));
    for (int j = 0; j < H; ++j) {
        for (int i = 0; i < W; ++i) {
            const long d = dist[size_t(j) * size_t(W) + size_t(i)];
            // Pixels off the shape carry 100, one pixel's distance, through the first smoothing
            // and become 0 only in the height pass.
            if (d <= 0) {
                at(i, j) = TD(100);
                continue;
            }
            const int q[2] = {i, j};
            // The node's id serves as an index into seeds, so seeds must not be reordered while
            // the tree is in use.
            const CPt2D<int> s = seeds[size_t(tree->ClosestNode(q)->id)];
            const long ds = dist[size_t(s.y) * size_t(W) + size_t(s.x)];
            // The radius is never less than the pixel's own distance.
            at(i, j) = TD(float(ds > d ? ds : d));
        }
    }
    // The strength grows with the width of the whole destination image: 0.75 below 100, 0.85 at
    // 150, 0.95 from 200.
    double strength = 0.95;
    if (dw < 100)
        strength = 0.75;
    else if (dw < 200)
        strength = 0.75 + 0.002 * (dw - 100);
    ImgFltISEF(dst, dw, dh, out, strength);
    for (int j = 0; j < H; ++j) {
        for (int i = 0; i < W; ++i) {
            const long d = dist[size_t(j) * size_t(W) + size_t(i)];
            TD& v = at(i, j);
            if (d <= 0) {
                v = TD(0);
                continue;
            }
            // The height of a circle of radius E at depth F from its rim, flat once F reaches E.
            // With E = 1000 and F = 400 the root is sqrt(1000000 - 360000) = 800, a height of 8
            // pixels.
            const float E = float(v), F = float(d);
            const float height = F >= E ? E : std::sqrt(E * E - (F - E) * (F - E));
            v = TD(double(height) * 0.01);
        }
    }
    ImgFltISEF(dst, dw, dh, out, 0.8);
}

template void ImgBalloon<float, float, binder2nd<std::greater<float>>>(const float*, int, int, const CRect<int>&,
                                                                        float*, int, int, const CRect<int>&,
                                                                        binder2nd<std::greater<float>>);

}  // namespace QOR
