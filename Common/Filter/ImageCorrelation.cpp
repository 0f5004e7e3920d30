/*
 * Measures how a pattern has shifted between two images on a grid of points. A whole-pixel search
 * gives each point a displacement and a score, a subpixel match refines them, and the mapping
 * function smooths the field and turns it into point pairs. The score links the stages: it becomes
 * the weight with which a point counts in the smoothing.
 */
#include "Filter/ImageCorrelation.h"

#include "Filter/MeanFilter.h"
#include "Filter/Stitch.h"
#include "Filter/TemplateMatch.h"
#include "Image/Region.h"

#include <cstddef>

namespace QOR {

float CorrelationWeight(float c)
{
    // The weight climbs steeply near a perfect score: 0.5 gives about 1, 0.9 about 9 and 1 about
    // 10000, where the extra 0.0001 avoids a division by zero.
    return c < 0 ? 0.0f : c / (1.0001f - c);
}

template <class T>
bool ImgDIC(const T* img1, int w1, int h1, const CRect<int>& roi1, const T* img2, int w2, int h2,
            const CRect<int>& roi2, const CRect<int>& outer, int s, int nx, int ny, std::vector<CPt2D<int>>* points,
            std::vector<float>* dx, std::vector<float>* dy, std::vector<float>* scores)
{
    const CRect<int> R1 = ClipToImage(w1, h1, roi1);
    const CRect<int> O = ClipToImage(w1, h1, outer);
    const CRect<int> R2 = ClipToImage(w2, h2, roi2);
    // The first region must lie inside the outer one and hold a window of 8 * s each way: with s =
    // 10 a width of 80 passes and 79 fails.
    if (nx < 3 || ny < 3 || s < 1 || (R1 & O) != R1 || R1.Width() / 8 < s || R1.Height() / 8 < s)
        return false;
    std::vector<CPt2D<int>> pts, disp;
    std::vector<float> score;
    if (!ImgMotion(img1, w1, h1, R1, img2, w2, h2, R2, 8 * s, 8 * s, R1.Width() / 3, R1.Height() / 3, 5, 5, 2 * s,
                   2 * s, s / 2, s / 2, 1, 1, nx, ny, &pts, &disp, &score))
        return false;
    std::vector<float> xs(pts.size()), ys(pts.size());
    for (size_t k = 0; k < pts.size(); ++k) {
        const CPt2D<int> p = pts[k];
        // An odd window centred on the point, 11 pixels wide for s = 10, cut at the second
        // region's edges.
        const CRect<int> subset = CRect<int>(p.x - s / 2, p.y - s / 2, p.x + s / 2 + 1, p.y + s / 2 + 1) & R2;
        // The whole-pixel displacement is the starting value; the match works on it in place.
        CPt2D<float> d(float(disp[k].x), float(disp[k].y));
        ImgMatchSubpixel(img1, w1, h1, O, img2, w2, h2, subset, 8, &d, &score[k]);
        xs[k] = d.x;
        ys[k] = d.y;
    }
    // The caller's lists change only here, so a failed call leaves them as they were.
    points->swap(pts);
    dx->swap(xs);
    dy->swap(ys);
    scores->swap(score);
    return true;
}

template <class T, class TP>
bool ImgDICPtMapping(const T* img1, int w1, int h1, const CRect<int>& roi1, const T* img2, int w2, int h2,
                     const CRect<int>& roi2, const CRect<int>& outer, int s, int nx, int ny,
                     std::vector<CPt2D<TP>>* points1, std::vector<CPt2D<TP>>* points2, std::vector<float>* scores)
{
    std::vector<CPt2D<int>> pts;
    std::vector<float> dx, dy, score;
    if (!ImgDIC(img1, w1, h1, roi1, img2, w2, h2, roi2, outer, s, nx, ny, &pts, &dx, &dy, &score))
        return false;
    const size_t count = pts.size();
    const CRect<int> grid(0, 0, nx, ny);
    std::vector<float> weight(count), smoothX(count), smoothY(count);
    for (size_t k = 0; k < count; ++k)
        weight[k] = CorrelationWeight(score[k]);
    // The lists are read as nx by ny images, so they must hold one entry per grid point in row
    // order. Weighting lets well-matched neighbours outvote a poor point.
    ImgFltMean(dx.data(), nx, ny, grid, weight.data(), nx, ny, grid, smoothX.data(), nx, ny, grid, 3, 3);
    ImgFltMean(dy.data(), nx, ny, grid, weight.data(), nx, ny, grid, smoothY.data(), nx, ny, grid, 3, 3);
    if (scores) {
        std::vector<float> averaged(count);
        ImgFltMean(score.data(), nx, ny, grid, averaged.data(), nx, ny, grid, 3, 3);
        scores->swap(averaged);
    }
    points1->resize(count);
    points2->resize(count);
    for (size_t k = 0; k < count; ++k) {
        // The grid point belongs to the second image and its partner in the first is displaced:
        // (40, 30) with a shift of (1.25, -0.5) pairs with (41.25, 29.5).
        const CPt2D<int> p = pts[k];
        (*points2)[k] = CPt2D<TP>(TP(p.x), TP(p.y));
        (*points1)[k] = CPt2D<TP>(TP(float(p.x) + smoothX[k]), TP(float(p.y) + smoothY[k]));
    }
    return true;
}

template bool ImgDIC<float>(const float*, int, int, const CRect<int>&, const float*, int, int, const CRect<int>&,
                            const CRect<int>&, int, int, int, std::vector<CPt2D<int>>*, std::vector<float>*,
                            std::vector<float>*, std::vector<float>*);
template bool ImgDICPtMapping<float, double>(const float*, int, int, const CRect<int>&, const float*, int, int,
                                             const CRect<int>&, const CRect<int>&, int, int, int,
                                             std::vector<CPt2D<double>>*, std::vector<CPt2D<double>>*,
                                             std::vector<float>*);

}  // namespace QOR
