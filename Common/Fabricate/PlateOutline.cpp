// Preparation of the plate polygons: splitting to the sheet with a weld of the new corners,
// the plates of no size, splitting of partly shared sides, and the plate order.
#include "Fabricate/PolyMesh.h"
#include "Fabricate/BoxGrid.h"
#include "Geom2D/Polygon.h"
#include "Geom2D/Rect.h"
#include "Mesh/Geom3D.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace QOR {

namespace {

constexpr double kAngleTol = 0.0003490658503988659;        // 0.02 degrees
constexpr double kParallel = 0.9996509341496012;           // 1 - kAngleTol
constexpr double kPiMinusTol = 3.1412435877393943;

template <class T>
CPt3D<double> OutlineToD(const CPt3D<T>& p)
{
    return CPt3D<double>(double(p.x), double(p.y), double(p.z));
}

// Angle at p between a - p and b - p.
template <class T>
double AngleAt(const CPt3D<T>& p, const CPt3D<T>& a, const CPt3D<T>& b)
{
    const CPt3D<double> u = OutlineToD(a) - OutlineToD(p), v = OutlineToD(b) - OutlineToD(p);
    const CPt3D<double> c(u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x);
    return std::atan2(c.Norm(), DotProduct(u, v));
}

template <class T>
double Dist(const CPt3D<T>& a, const CPt3D<T>& b)
{
    return (OutlineToD(a) - OutlineToD(b)).Norm();
}

// The angle at p when p lies in the inner part (1 % to 99 %) of the side from -> to, judged by
// its distance from `to`; 0 otherwise.
template <class T>
double InnerAngle(const CPt3D<T>& p, const CPt3D<T>& from, const CPt3D<T>& to)
{
    const double len = Dist(from, to), d = Dist(p, to);
    if (d >= 0.01 * len && d <= 0.99 * len) return AngleAt(p, from, to);
    return 0;
}

// The box of a rim grown by a thousandth of its diagonal: a point that counts as lying on one of
// its sides (angle within kAngleTol of a straight one) lies within side x tan(kAngleTol / 2) / 2,
// under a ten-thousandth of the side, of it.
template <class T>
SBox3D RimReach(const std::vector<CPt3D<T>>& rim)
{
    SBox3D box;
    for (const CPt3D<T>& p : rim) box.Add(p.x, p.y, p.z);
    return box.IsEmpty() ? box : box.Grown(1e-3 * box.Diagonal());
}

// The order in which swapping any later key smaller than the one at position i into i, for
// every i in turn, leaves n keys: ascending, and among equal keys the order that those swaps
// make. Position i takes the first smallest key of i .. n - 1, and the keys that jump on the way
// (each to the place of the next smaller one) move every other key only among the larger ones.
// Among the keys equal to v that order depends only on where the smaller keys lie between them:
// walking the input, a key equal to v joins the back of a queue, and each smaller key passed
// moves the queue's front to its back. The tallies of smaller keys come from a count of the
// keys placed so far (keys taken in ascending groups); a queue costs its length per turn taken,
// and groups of equal keys are small (a face and the same face reversed).
template <class K>
std::vector<size_t> SwapSortOrder(const std::vector<K>& key)
{
    const size_t n = key.size();
    std::vector<size_t> byKey(n);
    for (size_t i = 0; i < n; ++i) byKey[i] = i;
    std::stable_sort(byKey.begin(), byKey.end(), [&key](size_t a, size_t b) { return key[a] < key[b]; });
    // Fenwick tree over input positions: how many smaller keys lie before a position.
    std::vector<int> tree(n + 1, 0);
    auto add = [&tree, n](size_t pos) {
        for (size_t i = pos + 1; i <= n; i += i & (~i + 1)) ++tree[i];
    };
    auto before = [&tree](size_t pos) {   // smaller keys at positions < pos
        int c = 0;
        for (size_t i = pos; i > 0; i -= i & (~i + 1)) c += tree[i];
        return c;
    };
    std::vector<size_t> queue;
    for (size_t g = 0; g < n;) {
        size_t e = g + 1;
        while (e < n && !(key[byKey[g]] < key[byKey[e]])) ++e;
        if (e - g > 1) {
            // byKey[g .. e) are the equal keys in input order (the sort is stable).
            const int smaller = before(n);
            queue.clear();
            for (size_t k = g; k < e; ++k) {
                queue.push_back(byKey[k]);
                const int after = k + 1 < e ? before(byKey[k + 1]) : smaller;
                const size_t turns = size_t(after - before(byKey[k])) % queue.size();
                std::rotate(queue.begin(), queue.begin() + std::ptrdiff_t(turns), queue.end());
            }
            std::copy(queue.begin(), queue.end(), byKey.begin() + std::ptrdiff_t(g));
        }
        for (size_t k = g; k < e; ++k) add(byKey[k]);
        g = e;
    }
    return byKey;
}

}  // namespace

template <class T>
void ShortenPartlyOLEdge(std::vector<CPt3D<T>>* A, std::vector<CPt3D<T>>* B)
{
    if (A->size() < 2 || B->size() < 2) return;
    for (size_t i = 0; i < A->size(); ++i) {
        const CPt3D<T> a = (*A)[i], b = (*A)[(i + 1) % A->size()];
        if (a == b) continue;
        const CPt3D<double> d1 = OutlineToD(b - a) * (1 / Dist(a, b));
        for (size_t j = 0; j < B->size(); ++j) {
            const CPt3D<T> c = (*B)[j], e = (*B)[(j + 1) % B->size()];
            if (c == e || (a == c && b == e) || (a == e && b == c)) continue;
            const CPt3D<double> d2 = OutlineToD(e - c) * (1 / Dist(c, e));
            if (std::fabs(DotProduct(d1, d2)) < kParallel) continue;
            const double ta = InnerAngle(a, c, e);
            const double tb = InnerAngle(b, c, e);
            // The inner part of a -> b, measured from b as for c -> e from e.
            const double tc = InnerAngle(c, a, b);
            const double te = InnerAngle(e, a, b);
            bool offLine = false;
            for (double th : {ta, tb, tc, te})
                if (th > kAngleTol && th < kPiMinusTol) offLine = true;
            if (offLine) continue;
            const bool inA = ta >= kPiMinusTol, inB = tb >= kPiMinusTol;
            const bool inC = tc >= kPiMinusTol, inE = te >= kPiMinusTol;
            if (inA && inB) {
                const bool bFirst = (OutlineToD(c) - OutlineToD(b)).NormSq() <= (OutlineToD(c) - OutlineToD(a)).NormSq();
                B->insert(B->begin() + std::ptrdiff_t(j + 1), bFirst ? b : a);
                B->insert(B->begin() + std::ptrdiff_t(j + 2), bFirst ? a : b);
                j += 2;
            } else if (inA || inB) {
                B->insert(B->begin() + std::ptrdiff_t(j + 1), inA ? a : b);
                ++j;
            }
            if (inC && inE) {
                const bool eFirst = (OutlineToD(a) - OutlineToD(e)).NormSq() <= (OutlineToD(a) - OutlineToD(c)).NormSq();
                A->insert(A->begin() + std::ptrdiff_t(i + 1), eFirst ? e : c);
                A->insert(A->begin() + std::ptrdiff_t(i + 2), eFirst ? c : e);
                i += 2;
            } else if (inC || inE) {
                A->insert(A->begin() + std::ptrdiff_t(i + 1), inC ? c : e);
                ++i;
            }
        }
    }
}

template <class T>
bool RimOfNoSize(const std::vector<CPt3D<T>>& rim, double modelExtent)
{
    if (rim.size() < 3) return true;
    std::vector<CPt2D<T>> flat;
    RotateToXY(rim.data(), int(rim.size()), &flat, static_cast<T*>(nullptr), static_cast<T*>(nullptr));
    const CRect<T> b = BoundingRect(flat.data(), int(flat.size()));
    const double extent = std::max(double(b.right) - double(b.left), double(b.bottom) - double(b.top));
    return !(std::fabs(Area2(flat.data(), int(flat.size()))) > 2 * std::ldexp(modelExtent, -14) * extent);
}

template <class T>
void DropPlatesOfNoSize(std::vector<CRing3D<T>>* rings)
{
    std::vector<CPt3D<T>> corners;
    for (const CRing3D<T>& ring : *rings) corners.insert(corners.end(), ring.oRim.begin(), ring.oRim.end());
    if (corners.empty()) return;
    const CCube<T> model = BoundingCube(corners.data(), int(corners.size()));
    const double extent = std::max({double(model.x1 - model.x0), double(model.y1 - model.y0), double(model.z1 - model.z0)});
    size_t kept = 0;
    for (size_t i = 0; i < rings->size(); ++i) {
        CRing3D<T>& ring = (*rings)[i];
        // A ring of fewer corners stays: SetMesh passes it over.
        if (ring.oRim.size() >= 3) {
            if (RimOfNoSize(ring.oRim, extent)) continue;
            std::vector<std::vector<CPt3D<T>>> holes;
            for (std::vector<CPt3D<T>>& hole : ring.iRims)
                if (hole.size() < 3 || !RimOfNoSize(hole, extent)) holes.push_back(std::move(hole));
            ring.iRims.swap(holes);
        }
        if (kept != i) (*rings)[kept].Swap(ring);
        ++kept;
    }
    rings->resize(kept);
}

template <class T>
void SortRingsByCentroid(std::vector<CRing3D<T>>* rings)
{
    rings->erase(std::remove_if(rings->begin(), rings->end(), [](const CRing3D<T>& r) { return r.oRim.empty(); }),
                 rings->end());
    const size_t n = rings->size();
    std::vector<CPt3D<T>> centre(n);
    for (size_t i = 0; i < n; ++i) {
        double x = 0, y = 0, z = 0;
        for (const CPt3D<T>& p : (*rings)[i].oRim) {
            x += p.x;
            y += p.y;
            z += p.z;
        }
        const double m = double((*rings)[i].oRim.size());
        centre[i] = CPt3D<T>(T(x / m), T(y / m), T(z / m));
    }
    const std::vector<size_t> order = SwapSortOrder(centre);
    std::vector<CRing3D<T>> sorted(n);
    for (size_t k = 0; k < n; ++k)
        sorted[k].Swap((*rings)[order[k]]);
    rings->swap(sorted);
}

template <class T>
void CPolyMesh<T>::PartitionFace(const CSize2D<T>& size, std::vector<CRing3D<T>>* rings)
{
    std::vector<CRing3D<T>> out;
    out.reserve(rings->size());
    bool split = false;
    std::vector<CRing3D<T>> pieces;
    for (CRing3D<T>& r : *rings) {
        r.Partition(size, &pieces);
        if (pieces.empty()) {
            out.emplace_back();
            out.back().Swap(r);
        } else {
            for (CRing3D<T>& p : pieces) {
                out.emplace_back();
                out.back().Swap(p);
            }
            split = true;
        }
    }
    rings->swap(out);
    if (!split) return;

    // Cuts through one polygon make corners that should coincide but may differ in the last
    // bits: weld points closer than a millionth of the model to the smallest of them.
    CCube<T> box;
    std::vector<CPt3D<T>> all;
    for (const CRing3D<T>& r : *rings) {
        const CCube<T> b = r.BoundingCube();
        if (b.x1 > b.x0 && b.y1 > b.y0 && b.z1 > b.z0) box |= b;
        all.insert(all.end(), r.oRim.begin(), r.oRim.end());
        for (const auto& hole : r.iRims) all.insert(all.end(), hole.begin(), hole.end());
    }
    if (all.empty()) return;
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    const std::unique_ptr<CKDNode<T, 3>> tree(ConstructKDTree(all.data(), int(all.size())));
    if (!tree) return;
    const double extent = std::max({double(box.x1 - box.x0), double(box.y1 - box.y0), double(box.z1 - box.z0)});
    const double r = 1e-6 * extent;
    std::vector<int> found;
    auto weld = [&](std::vector<CPt3D<T>>& rim) {
        for (CPt3D<T>& p : rim) {
            found.clear();
            const T q[3] = {p.x, p.y, p.z};
            if (tree->NearbyPoints(q, r * r, &found) > 1)
                p = all[size_t(*std::min_element(found.begin(), found.end()))];   // ids follow the order
        }
    };
    for (CRing3D<T>& ring : *rings) {
        weld(ring.oRim);
        for (auto& hole : ring.iRims) weld(hole);
    }
}

template <class T>
void CPolyMesh<T>::ShortenPartlyOLEdge(std::vector<CRing3D<T>>* rings)
{
    const size_t n = rings->size();
    if (n < 2) return;
    // Only rims whose reaches meet can split each other's sides (a point counts as on a side
    // only within the angle tolerance, a lens far thinner than a thousandth of the side), so
    // each rim is compared with the rims listed near it, in the order of the pairs i < j; the
    // reaches follow the rims as the splits add points.
    std::vector<SBox3D> reach(n);
    for (size_t i = 0; i < n; ++i) reach[i] = RimReach((*rings)[i].oRim);
    CBoxGrid grid;
    grid.Build(reach);
    std::vector<int> near;
    for (size_t i = 0; i < n; ++i) {
        std::vector<CPt3D<T>>& a = (*rings)[i].oRim;
        if (a.size() < 2) continue;
        SBox3D asked = reach[i];
        grid.Query(asked, &near);
        for (size_t k = 0; k < near.size(); ++k) {
            const size_t j = size_t(near[k]);
            if (j <= i || !reach[i].Meets(reach[j])) continue;
            std::vector<CPt3D<T>>& b = (*rings)[j].oRim;
            const size_t sizeA = a.size(), sizeB = b.size();
            QOR::ShortenPartlyOLEdge(&a, &b);
            if (b.size() != sizeB) {
                reach[j] = RimReach(b);
                grid.Update(int(j), reach[j]);
            }
            if (a.size() != sizeA) {
                reach[i] = RimReach(a);
                grid.Update(int(i), reach[i]);
                if (!asked.Holds(reach[i])) {
                    // The rim reaches further now: the rims after j listed near it again.
                    asked = reach[i];
                    grid.Query(asked, &near);
                    near.erase(near.begin(), std::upper_bound(near.begin(), near.end(), int(j)));
                    k = size_t(-1);
                }
            }
        }
    }
}

template void ShortenPartlyOLEdge<float>(std::vector<CPt3D<float>>*, std::vector<CPt3D<float>>*);
template bool RimOfNoSize<float>(const std::vector<CPt3D<float>>&, double);
template void DropPlatesOfNoSize<float>(std::vector<CRing3D<float>>*);
template void SortRingsByCentroid<float>(std::vector<CRing3D<float>>*);
template void CPolyMesh<float>::PartitionFace(const CSize2D<float>&, std::vector<CRing3D<float>>*);
template void CPolyMesh<float>::ShortenPartlyOLEdge(std::vector<CRing3D<float>>*);

}  // namespace QOR
