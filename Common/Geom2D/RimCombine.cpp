#include "Geom2D/RimCombine.h"

#include "Geom2D/Crossing.h"
#include "Geom2D/Nearest.h"

#include <algorithm>
#include <cmath>

namespace QOR {

namespace {

// Cross product of coordinate differences: differences in T, products in double.
template <class T>
double RimCross(const CPt2D<T>& a, const CPt2D<T>& b)
{
    return double(a.x) * double(b.y) - double(a.y) * double(b.x);
}

int SignOf(double v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

// Common start of both methods: the outline is the outer rim with pairs (0, k). Returns the
// orientation sign s of the outer rim, or 0 when there is nothing to join.
template <class T>
int StartOutline(const CRing2D<T>& ring, std::vector<CPt2D<T>>* outline, std::vector<CPt2D<int>>* index)
{
    const std::vector<CPt2D<T>>& orim = ring.ORim();
    if (outline != &orim)
        *outline = orim;
    const int n = static_cast<int>(orim.size());
    index->resize(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k)
        (*index)[k] = CPt2D<int>(0, k);
    if (n == 0 || ring.CountIRim() == 0)
        return 0;
    return SignOf(Area2(orim.data(), n));
}

// Splices hole m in after outline vertex i: V, H_j, ..., H_j, V, the hole turning against the
// outer rim; the pairs name the stored hole vertices.
template <class T>
void Splice(const CRing2D<T>& ring, int s, int i, int m, int j, std::vector<CPt2D<T>>* outline,
            std::vector<CPt2D<int>>* index)
{
    const std::vector<CPt2D<T>>& hole = ring.IRim(m);
    const int cnt = static_cast<int>(hole.size());
    const bool reversed = Area2(hole.data(), cnt) * s > 0;
    if (reversed)
        j = cnt - 1 - j;
    std::vector<CPt2D<T>> pts;
    std::vector<CPt2D<int>> ids;
    pts.reserve(static_cast<size_t>(cnt) + 2);
    ids.reserve(static_cast<size_t>(cnt) + 2);
    for (int step = 0; step <= cnt; ++step) {
        const int k = (j + step) % cnt;                 // position in the (possibly reversed) copy
        const int stored = reversed ? cnt - 1 - k : k;  // index in the region's hole
        pts.push_back(hole[stored]);
        ids.push_back(CPt2D<int>(m + 1, stored));
    }
    pts.push_back((*outline)[i]);
    ids.push_back((*index)[i]);
    outline->insert(outline->begin() + i + 1, pts.begin(), pts.end());
    index->insert(index->begin() + i + 1, ids.begin(), ids.end());
}

// The first copy k of the repeated outline vertex V whose wedge holds H: P is the nearest vertex
// before k that differs from V, C the last vertex from k on that lies on the line P -> V and N
// the one after it; the wedge holds H when H lies inside both turns at a convex C, or inside
// either at a reflex one. -1 when no copy holds H or a copy has no usable neighbourhood.
template <class T>
int WedgeCopy(const std::vector<CPt2D<T>>& out, const CPt2D<T>& V, const CPt2D<T>& H, int s)
{
    const int n = static_cast<int>(out.size());
    for (int k = 0; k < n; ++k) {
        if (out[k] != V)
            continue;
        if (n < 3)
            return -1;
        int pIdx = -1;
        for (int off = n - 1; off >= 2; --off)
            if (out[(k + off) % n] != V) {
                pIdx = (k + off) % n;
                break;
            }
        if (pIdx < 0)
            return -1;
        const CPt2D<T> P = out[pIdx];
        CPt2D<T> C = V, N = V;
        double cr = 0;
        for (int l = 1; l <= n - 2; ++l) {
            N = out[(k + l) % n];
            cr = RimCross(N - P, C - P);
            if (cr != 0)
                break;
            C = N;
        }
        if (cr == 0)
            return -1;
        const double A = s * cr;
        const double B1 = s * RimCross(H - P, C - P);
        const double B2 = s * RimCross(N - H, C - H);
        if ((A > 0 && B1 > 0 && B2 > 0) || (A <= 0 && (B1 > 0 || B2 > 0)))
            return k;
    }
    return -1;
}

}  // namespace

template <class T>
int IntsecHLnPy(const CPt2D<T>* pts, int n, bool closed, std::vector<CPt2D<T>>* out, std::vector<int>* edges,
                T x0, T x1, T y)
{
    out->clear();
    if (edges)
        edges->clear();
    if (x0 == x1 || n < 1)
        return 0;
    const T lo = std::min(x0, x1), hi = std::max(x0, x1);
    const int count = closed && n > 1 ? n : n - 1;
    for (int k = 0; k < count; ++k) {
        const CPt2D<T>& a = pts[k];
        const CPt2D<T>& b = pts[k + 1 < n ? k + 1 : 0];
        if (a == b || (a.y > y && b.y > y) || (a.y < y && b.y < y))
            continue;
        T x;
        if (a.y == y)
            x = a.x;
        else if (b.y == y)
            continue;
        else
            x = T((y - b.y) * (a.x - b.x) / (a.y - b.y) + b.x);
        if (x >= lo && x <= hi) {
            out->push_back(CPt2D<T>(x, y));
            if (edges)
                edges->push_back(k);
        }
    }
    return static_cast<int>(out->size());
}

template <class T>
void CRing2D<T>::CombineRim(std::vector<CPt2D<T>>* outline, std::vector<CPt2D<int>>* index) const
{
    if (!CombineRim_Algo1(outline, index))
        CombineRim_Algo2(outline, index);
}

template <class T>
bool CRing2D<T>::CombineRim_Algo1(std::vector<CPt2D<T>>* outline, std::vector<CPt2D<int>>* index) const
{
    const int s = StartOutline(*this, outline, index);
    if (s == 0)
        return true;
    CRing2D<T> work(*this);
    const int holes = CountIRim();
    std::vector<char> joined(static_cast<size_t>(holes), 0);
    std::vector<CPt2D<T>> list;
    for (int round = 0; round < holes; ++round) {
        list.clear();
        for (int m = 0; m < holes; ++m)
            if (!joined[m])
                list.insert(list.end(), IRim(m).begin(), IRim(m).end());
        if (list.empty())
            return true;
        std::vector<CPt2D<T>>& out = *outline;
        const int n = static_cast<int>(out.size());
        int i = 0, li = 0;
        ClosestPointPair(out.data(), n, list.data(), static_cast<int>(list.size()), &i, &li);
        int m = 0;
        for (; m < holes; ++m) {
            if (joined[m])
                continue;
            const int cnt = static_cast<int>(IRim(m).size());
            if (li < cnt)
                break;
            li -= cnt;
        }
        const int j = li;
        const CPt2D<T> H = IRim(m)[j];
        if (std::count(IRim(m).begin(), IRim(m).end(), H) > 1)
            return false;
        const CPt2D<T> V = out[i];
        if (std::count(out.begin(), out.end(), V) >= 2) {
            i = WedgeCopy(out, V, H, s);
            if (i < 0)
                return false;
        }
        // The bridge must not cross any rim of the working region (contacts at its ends do not count).
        const CLine2D<T> bridge(out[i], H);
        std::vector<CPt2D<T>> hits;
        const std::vector<CPt2D<T>>& wo = work.ORim();
        if (IntsecLnPy(bridge, wo.data(), static_cast<int>(wo.size()), true, &hits, nullptr) > 0)
            return false;
        for (int h = 0; h < work.CountIRim(); ++h) {
            const std::vector<CPt2D<T>>& rim = work.IRim(h);
            if (!rim.empty() && IntsecLnPy(bridge, rim.data(), static_cast<int>(rim.size()), true, &hits, nullptr) > 0)
                return false;
        }
        Splice(*this, s, i, m, j, outline, index);
        joined[m] = 1;
        work.ORim() = *outline;
        work.IRim(m).clear();
    }
    return true;
}

template <class T>
void CRing2D<T>::CombineRim_Algo2(std::vector<CPt2D<T>>* outline, std::vector<CPt2D<int>>* index) const
{
    const int s = StartOutline(*this, outline, index);
    if (s == 0)
        return;
    const CRect<T> box = BoundingRect();
    const int holes = CountIRim();
    std::vector<char> joined(static_cast<size_t>(holes), 0);
    std::vector<CPt2D<T>> hits;
    std::vector<int> hitEdges;
    for (int round = 0; round < holes; ++round) {
        T bestX = T(box.left - 1);
        int hm = -1, hj = -1;
        for (int m = 0; m < holes; ++m) {
            if (joined[m])
                continue;
            const std::vector<CPt2D<T>>& rim = IRim(m);
            for (int k = 0; k < static_cast<int>(rim.size()); ++k)
                if (rim[k].x > bestX) {
                    bestX = rim[k].x;
                    hm = m;
                    hj = k;
                }
        }
        if (hm < 0)
            return;
        const CPt2D<T> M = IRim(hm)[hj];
        std::vector<CPt2D<T>>& out = *outline;
        const int n = static_cast<int>(out.size());
        if (IntsecHLnPy(out.data(), n, true, &hits, &hitEdges, M.x, T(box.right + 1), M.y) == 0) {
            joined[hm] = 1;  // no outline edge to the right: the hole is left out
            continue;
        }
        auto startOf = [&](int e) { return out[e]; };
        auto endOf = [&](int e) { return out[e + 1 < n ? e + 1 : 0]; };
        CPt2D<T> I = hits[0];
        int e = hitEdges[0];
        for (size_t c = 1; c < hits.size(); ++c) {
            const int f = hitEdges[c];
            bool choose;
            if (startOf(f) == endOf(e) && endOf(f) == startOf(e)) {
                const double cr = s * RimCross(endOf(f) - startOf(f), M - startOf(f));
                choose = cr < 0 || (cr == 0 && hits[c].x < I.x);
            } else if (I == startOf(e) && startOf(f) == startOf(e)) {
                choose = false;
            } else {
                choose = hits[c].x < I.x;
            }
            if (choose) {
                I = hits[c];
                e = f;
            }
        }
        int target;
        if (I == startOf(e)) {
            target = e;
        } else {
            const int pIdx = endOf(e).x > startOf(e).x ? (e + 1 < n ? e + 1 : 0) : e;
            const CPt2D<T> P = out[pIdx];
            const CPt2D<T> tri[3] = {M, I, P};
            target = pIdx;
            double bestAngle = 0;
            bool found = false;
            for (int k = 0; k < n; ++k) {
                const CPt2D<T>& Vk = out[k];
                const int code = PointInPolygon(Vk, tri, 3);
                if (code != 1 && code != 2)
                    continue;
                const CPt2D<T>& Vp = out[k == 0 ? n - 1 : k - 1];
                const CPt2D<T>& Vn = out[k + 1 < n ? k + 1 : 0];
                if (!(s * RimCross(Vk - Vp, Vn - Vp) > 0))
                    continue;
                const CPt2D<T> u = Vk - M, w = I - M;
                const double ang = std::fabs(std::atan2(RimCross(u, w), double(u.x) * double(w.x) + double(u.y) * double(w.y)));
                if (!found || ang < bestAngle || (ang == bestAngle && Vk.x < out[target].x)) {
                    found = true;
                    bestAngle = ang;
                    target = k;
                }
            }
        }
        // A target that an earlier bridge repeated: the copy whose wedge holds M, or the bridge
        // would leave the outline through another hole's bridge.
        if (std::count(out.begin(), out.end(), out[target]) >= 2) {
            const int k = WedgeCopy(out, out[target], M, s);
            if (k >= 0)
                target = k;
        }
        Splice(*this, s, target, hm, hj, outline, index);
        joined[hm] = 1;
    }
}

template int IntsecHLnPy<float>(const CPt2D<float>*, int, bool, std::vector<CPt2D<float>>*, std::vector<int>*, float,
                                float, float);
template int IntsecHLnPy<double>(const CPt2D<double>*, int, bool, std::vector<CPt2D<double>>*, std::vector<int>*,
                                 double, double, double);
template void CRing2D<float>::CombineRim(std::vector<CPt2D<float>>*, std::vector<CPt2D<int>>*) const;
template void CRing2D<double>::CombineRim(std::vector<CPt2D<double>>*, std::vector<CPt2D<int>>*) const;
template bool CRing2D<float>::CombineRim_Algo1(std::vector<CPt2D<float>>*, std::vector<CPt2D<int>>*) const;
template bool CRing2D<double>::CombineRim_Algo1(std::vector<CPt2D<double>>*, std::vector<CPt2D<int>>*) const;
template void CRing2D<float>::CombineRim_Algo2(std::vector<CPt2D<float>>*, std::vector<CPt2D<int>>*) const;
template void CRing2D<double>::CombineRim_Algo2(std::vector<CPt2D<double>>*, std::vector<CPt2D<int>>*) const;

}  // namespace QOR
