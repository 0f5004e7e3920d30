/*
 * Registers two point clouds by repeating one step: pair the points of the smaller cloud with
 * places on the larger, solve a rigid motion for those pairs, move the whole smaller cloud and
 * measure the error again. The larger cloud stays put, so its search tree is built once. Steps are
 * accumulated in double and copied to the float outputs after each accepted one; when the second
 * cloud was the one moving, the result is inverted at the end.
 */
#include "MeshImage/CloudRegistration.h"

#include <memory>
#include <vector>

#include "Foundation/MatrixStat.h"
#include "Geom2D/Rect.h"
#include "Image/ImgHistogram.h"
#include "Image/ImgStatistics.h"
#include "Mesh/Geom3D.h"
#include "Mesh/PointCloud.h"
#include "Mesh/Ring3D.h"

namespace QOR {

namespace {

constexpr int kHistogramBins = 1000;

// Writes the accumulated motion (double) into the float outputs.
void Store(const double* r, const double* t, float* R, float* T)
{
    for (int k = 0; k < 9; ++k) R[k] = float(r[k]);
    for (int k = 0; k < 3; ++k) T[k] = float(t[k]);
}

}  // namespace

double PtcICP(const CPt3D<float>* first, int firstCount, const CPt3D<float>* second, int secondCount,
              bool pointToPlane, double keepFraction, float* R, float* T)
{
    const bool firstFixed = firstCount > secondCount;
    const CPt3D<float>* fixed = firstFixed ? first : second;
    const int fixedCount = firstFixed ? firstCount : secondCount;
    const CPt3D<float>* moving = firstFixed ? second : first;
    const int count = firstFixed ? secondCount : firstCount;
    double r[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, t[3] = {0, 0, 0};
    // The identity goes out first, so that a return before the first accepted step still leaves a
    // defined motion in R and T.
    Store(r, t, R, T);
    if (count < 1 || fixedCount < 1) return -1;
    const std::unique_ptr<CKDNode<float, 3>> tree(ConstructKDTree(fixed, fixedCount));
    std::vector<CPt3D<float>> work(moving, moving + count), partner(static_cast<size_t>(count)), usedWork, usedPartner;
    std::vector<float> sqDist(static_cast<size_t>(count));
    std::vector<int> hist(kHistogramBins), ids;
    std::vector<double> idDists;
    const bool reject = keepFraction > 0 && keepFraction < 1;
    // These starting values only let the first pass through the loop test, since 1 - 0 > 0.
    double previous = 1, current = 0;
    // With previous 2.0 and current 1.9999 the gain of 0.0001 is below 0.00019999, so the loop
    // ends; with current 1.99 it goes on.
    for (int iteration = 0; iteration < 100 && previous - current > current * 0.0001; ++iteration) {
        for (int i = 0; i < count; ++i) {
            const CPt3D<float>& p = work[size_t(i)];
            if (!pointToPlane) {
                partner[size_t(i)] = fixed[tree->ClosestNode(&p.x)->id];
                continue;
            }
            ids.clear();
            idDists.clear();
            if (tree->ClosestPoints(&p.x, 3, &ids, &idDists) < 3) continue;
            const CPt3D<float> tri[3] = {fixed[ids[0]], fixed[ids[1]], fixed[ids[2]]};
            const CPt3D<float> normal = NormalVector(tri, 3);
            if (normal.x == 0 && normal.y == 0 && normal.z == 0) continue;
            // The foot of the moving point on the plane of its three partners.
            CPt3D<float> foot;
            // The line through p along the normal meets the plane at p's perpendicular foot, so
            // the pair distance is the distance to the plane.
            if (IntsecLnPl(normal, p, normal, tri[0], &foot) == 1) partner[size_t(i)] = foot;
        }
        for (int i = 0; i < count; ++i) sqDist[size_t(i)] = float((work[size_t(i)] - partner[size_t(i)]).NormSq());
        float threshold = 0;
        if (reject) {
            float lo = 0, hi = 0;
            const CRect<int> row(0, 0, count, 1);
            ImgMinMax(sqDist.data(), count, 1, row, &lo, &hi);
            std::fill(hist.begin(), hist.end(), 0);
            ImgHistogram(sqDist.data(), count, 1, row, lo, hi, hist.data(), kHistogramBins);
            threshold = Percentile(hist.data(), kHistogramBins, lo, hi, count, keepFraction);
        }
        usedWork.clear();
        usedPartner.clear();
        double before = 0;
        for (int i = 0; i < count; ++i) {
            // Written as a negated <= so that a NaN distance is dropped as well.
            if (reject && !(sqDist[size_t(i)] <= threshold)) continue;
            usedWork.push_back(work[size_t(i)]);
            usedPartner.push_back(partner[size_t(i)]);
            before += sqDist[size_t(i)];
        }
        if (usedWork.empty()) return -1;
        float rs[9], ts[3];
        if (!PtcCalcRT(usedWork.data(), usedPartner.data(), int(usedWork.size()), rs, ts)) return -1;
        auto move = [&rs, &ts](const CPt3D<float>& p) {
            return CPt3D<float>(rs[0] * p.x + rs[1] * p.y + rs[2] * p.z + ts[0], rs[3] * p.x + rs[4] * p.y + rs[5] * p.z + ts[1],
                                rs[6] * p.x + rs[7] * p.y + rs[8] * p.z + ts[2]);
        };
        // The motion was solved from the kept pairs only, but every point moves, because a pair
        // rejected now may be kept in a later step.
        for (CPt3D<float>& p : work) p = move(p);
        double after = 0;
        // usedWork still holds the positions before the step, so before and after compare the same
        // pairs with the same partners.
        for (size_t i = 0; i < usedWork.size(); ++i) after += (move(usedWork[i]) - usedPartner[i]).NormSq();
        before /= double(usedWork.size());
        after /= double(usedWork.size());
        // A step without gain, or with a NaN error, is not added to r and t; current takes the
        // error before it, so the returned value belongs to the motion already stored.
        if (!(before > after)) {
            previous = current = before;
            break;
        }
        double nr[9], nt[3];
        for (int a = 0; a < 3; ++a) {
            // The step is applied after the motion so far: rs (r p + t) + ts. The product needs
            // its own arrays because r and t are read for every row.
            for (int b = 0; b < 3; ++b) nr[3 * a + b] = rs[3 * a] * r[b] + rs[3 * a + 1] * r[3 + b] + rs[3 * a + 2] * r[6 + b];
            nt[a] = rs[3 * a] * t[0] + rs[3 * a + 1] * t[1] + rs[3 * a + 2] * t[2] + ts[a];
        }
        std::copy(nr, nr + 9, r);
        std::copy(nt, nt + 3, t);
        Store(r, t, R, T);
        previous = before;
        current = after;
    }
    if (firstFixed) {
        // The second cloud moved: its inverse motion carries the first onto the second.
        double inverse[9], shift[3];
        if (!MatInverse(r, inverse, 3)) return -1;
        MatProduct(inverse, 3, 3, t, 1, shift);
        // Solving q = r p + t for p gives the shift -inverse t; without rotation, t = (2, 0, 0)
        // becomes (-2, 0, 0).
        for (int k = 0; k < 3; ++k) shift[k] = -shift[k];
        Store(inverse, shift, R, T);
    }
    return current;
}

}  // namespace QOR
