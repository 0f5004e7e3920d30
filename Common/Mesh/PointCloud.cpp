/*
 * Fits, smooths and merges float point clouds with three independent functions that keep no state
 * between calls. The rigid fit centres both clouds and takes the rotation from a singular value
 * decomposition. Smoothing and merging build k-d trees local to the call and use the node ids they
 * return as indices into the input arrays. Sums are formed in double and rounded to float when
 * results are stored.
 */
#include "Mesh/PointCloud.h"

#include <algorithm>
#include <memory>

#include "Foundation/NR.h"
#include "Mesh/Ring3D.h"

namespace QOR {

bool PtcCalcRT(const CPt3D<float>* source, const CPt3D<float>* target, int n, float* R, float* T)
{
    // This also keeps the divisions by n below away from zero.
    if (n < 3) return false;
    double cs[3] = {}, ct[3] = {};
    for (int i = 0; i < n; ++i) {
        cs[0] += source[i].x;
        cs[1] += source[i].y;
        cs[2] += source[i].z;
        ct[0] += target[i].x;
        ct[1] += target[i].y;
        ct[2] += target[i].z;
    }
    for (int k = 0; k < 3; ++k) {
        cs[k] /= n;
        ct[k] /= n;
    }
    try {
        NRMat<double> h(0.0, 3, 3), v(3, 3);
        for (int i = 0; i < n; ++i) {
            const double s[3] = {source[i].x - cs[0], source[i].y - cs[1], source[i].z - cs[2]};
            const double t[3] = {target[i].x - ct[0], target[i].y - ct[1], target[i].z - ct[2]};
            // Row a belongs to the source and column b to the target, so with h = U W V^T the
            // rotation from source to target is V U^T.
            for (int a = 0; a < 3; ++a)
                for (int b = 0; b < 3; ++b) h[a][b] += s[a] * t[b];
        }
        NRVec<double> w(3);
        NR::svdcmp(h, w, v);   // h now holds U
        double r[9];
        auto rotation = [&] {
            for (int a = 0; a < 3; ++a)
                for (int b = 0; b < 3; ++b) r[3 * a + b] = v[a][0] * h[b][0] + v[a][1] * h[b][1] + v[a][2] * h[b][2];
        };
        rotation();
        const double det = r[0] * (r[4] * r[8] - r[5] * r[7]) - r[1] * (r[3] * r[8] - r[5] * r[6]) +
                           r[2] * (r[3] * r[7] - r[4] * r[6]);
        if (det < 0) {
            for (int a = 0; a < 3; ++a) v[a][2] = -v[a][2];
            rotation();
        }
        // R and T are written only from here on, so a false return leaves the caller's arrays
        // untouched.
        for (int k = 0; k < 9; ++k) R[k] = float(r[k]);
        // T = ct - R cs carries the source centroid exactly onto the target centroid, up to
        // rounding; it uses the double r, not the rounded R.
        for (int a = 0; a < 3; ++a)
            T[a] = float(ct[a] - (r[3 * a] * cs[0] + r[3 * a + 1] * cs[1] + r[3 * a + 2] * cs[2]));
        return true;
    } catch (...) {
        return false;
    }
}

void PtcFltMean(const CPt3D<float>* points, int n, int k, CPt3D<float>* result)
{
    if (n <= 5) {
        for (int i = 0; i < n; ++i) result[i] = points[i];
        return;
    }
    // At least 6 points remain here, so n / 2 is at least 3 and both limits can hold: with n = 20,
    // k = 50 becomes 10 and k = 1 becomes 3.
    k = std::min(k, n / 2);
    k = std::max(k, 3);
    const std::unique_ptr<CKDNode<float, 3>> tree(ConstructKDTree(points, n));
    std::vector<int> ids;
    std::vector<double> dists;
    for (int i = 0; i < n; ++i) {
        ids.clear();
        dists.clear();
        tree->ClosestPoints(&points[i].x, k, &ids, &dists);
        double sx = 0, sy = 0, sz = 0;
        for (const int id : ids) {
            sx += points[id].x;
            sy += points[id].y;
            sz += points[id].z;
        }
        result[i] = CPt3D<float>(float(sx / k), float(sy / k), float(sz / k));
    }
}

void PtcMerge(const CPt3D<float>* first, int firstCount, const CPt3D<float>* second, int secondCount,
              std::vector<CPt3D<float>>* merged)
{
    merged->clear();
    // On equal counts the second cloud takes the larger role, so the first one's points lead the
    // output.
    const bool firstLarger = firstCount > secondCount;
    const CPt3D<float>* large = firstLarger ? first : second;
    const CPt3D<float>* small = firstLarger ? second : first;
    const int nl = std::max(0, firstLarger ? firstCount : secondCount);
    const int ns = std::max(0, firstLarger ? secondCount : firstCount);
    std::vector<char> matched(size_t(nl), 0);
    // A non-empty smaller cloud implies a non-empty larger one, so neither tree is built over zero
    // points.
    if (ns > 0) {
        const std::unique_ptr<CKDNode<float, 3>> largeTree(ConstructKDTree(large, nl));
        const std::unique_ptr<CKDNode<float, 3>> smallTree(ConstructKDTree(small, ns));
        for (int i = 0; i < ns; ++i) {
            const CPt3D<float>& s = small[i];
            const int j = largeTree->ClosestNode(&s.x)->id;
            const CPt3D<float>& l = large[j];
            // Small x = 0, 1 against large x = 0.9, 5: 0 picks 0.9, whose nearest is 1, so 0 is
            // kept as is; 1 and 0.9 pick each other and give 0.95; 5 is appended last. No distance
            // limit applies.
            if (smallTree->ClosestNode(&l.x)->id == i) {
                merged->emplace_back(float((double(s.x) + l.x) / 2), float((double(s.y) + l.y) / 2),
                                     float((double(s.z) + l.z) / 2));
                matched[size_t(j)] = 1;
            } else {
                merged->push_back(s);
            }
        }
    }
    for (int j = 0; j < nl; ++j)
        if (!matched[size_t(j)]) merged->push_back(large[j]);
}

}  // namespace QOR
