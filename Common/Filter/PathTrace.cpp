#include "Filter/PathTrace.h"

#include "Geom2D/Nearest.h"
#include "Geom2D/PolyEdit.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <utility>

namespace QOR {

namespace {

constexpr double kVertexTolerance = 0.03490658503988659;  // 2 degrees

CRect<int> PathBounds(const std::vector<CPt2D<int>>& path)
{
    CRect<int> r(0, 0, 0, 0);
    if (path.empty())
        return r;
    r.SetRect(path[0].x, path[0].y, path[0].x + 1, path[0].y + 1);
    for (const CPt2D<int>& p : path) {
        r.left = std::min(r.left, p.x);
        r.top = std::min(r.top, p.y);
        r.right = std::max(r.right, p.x + 1);
        r.bottom = std::max(r.bottom, p.y + 1);
    }
    return r;
}

// Whether every point of `inner` has a point of `outer` within 2 pixels.
bool Covers(const std::vector<CPt2D<int>>& outer, const std::vector<CPt2D<int>>& inner)
{
    for (const CPt2D<int>& p : inner) {
        double d2 = 0;
        ClosestPoint(outer.data(), int(outer.size()), p, &d2);
        if (d2 > 4.0)
            return false;
    }
    return true;
}

}  // namespace

void RemoveNearbyShortPath(std::vector<std::vector<CPt2D<int>>>* paths)
{
    std::vector<std::vector<CPt2D<int>>>& list = *paths;
    const size_t n = list.size();
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n; ++j)
            if (list[j].size() > list[i].size())
                std::swap(list[i], list[j]);
    if (n < 2)
        return;
    // A path can only be covered by one whose bounds, widened by 2, hold its own bounds: a cheap
    // test that skips the point-by-point search for far-apart paths.
    std::vector<CRect<int>> bounds(n);
    for (size_t i = 0; i < n; ++i) {
        bounds[i] = PathBounds(list[i]);
        bounds[i].Inflate(2, 2);
    }
    std::vector<bool> removed(n, false);
    for (size_t j = n - 1; j >= 1; --j) {
        if (list[j].empty()) {
            removed[j] = true;
            continue;
        }
        CRect<int> own = bounds[j];
        own.Deflate(2, 2);
        for (size_t k = 0; k < j && !removed[j]; ++k) {
            const CRect<int>& b = bounds[k];
            if (own.left < b.left || own.top < b.top || own.right > b.right || own.bottom > b.bottom)
                continue;
            removed[j] = Covers(list[k], list[j]);
        }
    }
    size_t kept = 0;
    for (size_t i = 0; i < n; ++i)
        if (!removed[i]) {
            if (kept != i)
                list[kept] = std::move(list[i]);
            ++kept;
        }
    list.resize(kept);
}

template <class T>
void SmoothTracedPaths(const std::vector<std::vector<CPt2D<int>>>& paths, int passes,
                       std::vector<std::vector<CPt2D<T>>>* polylines, std::vector<bool>* closed)
{
    polylines->clear();
    closed->clear();
    std::vector<CPt2D<T>> line, smoothed;
    for (const std::vector<CPt2D<int>>& path : paths) {
        if (path.size() < 2)
            continue;
        const bool isClosed = std::abs(path.front().x - path.back().x) <= 1 && std::abs(path.front().y - path.back().y) <= 1;
        closed->push_back(isClosed);
        line.clear();
        for (const CPt2D<int>& p : path)
            line.emplace_back(T(p.x), T(p.y));
        for (int pass = 0; pass < passes; ++pass) {
            SmoothVertex(line.data(), int(line.size()), isClosed, 3, &smoothed);
            line.swap(smoothed);
        }
        ReduceVertex(&line, isClosed, kVertexTolerance);
        polylines->push_back(line);
    }
}

template void SmoothTracedPaths<float>(const std::vector<std::vector<CPt2D<int>>>&, int,
                                       std::vector<std::vector<CPt2D<float>>>*, std::vector<bool>*);
template void SmoothTracedPaths<double>(const std::vector<std::vector<CPt2D<int>>>&, int,
                                        std::vector<std::vector<CPt2D<double>>>*, std::vector<bool>*);

}  // namespace QOR
