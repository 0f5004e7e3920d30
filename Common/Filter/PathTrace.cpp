/*
 * Follows thin strokes of equal-valued pixels and turns them into smoothed polylines. CollectPaths
 * scans the region for unvisited stroke pixels, lets WalkPath grow a path from such a seed to both
 * sides with NextPathPoint choosing the steps, and hands the result to RemoveNearbyShortPath.
 * SmoothTracedPaths then converts the integer paths to floating-point lines. The visited map in
 * SPathTracer is shared by the walks of one call: it keeps traced pixels from seeding again but
 * does not bar a moving walk from crossing them.
 */
#include "Filter/PathTrace.h"

#include "Foundation/Report.h"
#include "Geom2D/Nearest.h"
#include "Image/Region.h"
#include "Geom2D/PolyEdit.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <utility>

namespace QOR {

namespace {

constexpr double kVertexTolerance = 0.03490658503988659;  // 2 degrees

CRect<int> PathBounds(const std::vector<CPt2D<int>>& path)
{
    CRect<int> r(0, 0, 0, 0);
    if (path.empty())
        return r;
    // Starts from the first point, since growing the zero rectangle would pull the origin into the
    // bounds. The + 1 makes right and bottom exclusive.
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
    // Longest first, so that a path needs comparing only with those before it. The swaps exchange
    // the vectors' buffers, not their points.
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
        // A path spanning x = 10 to 20 has bounds 10 to 21, widened to 8 to 23, which admits
        // points up to x = 22.
        bounds[i].Inflate(2, 2);
    }
    std::vector<bool> removed(n, false);
    // Stopping at 1 keeps the first path and stops the unsigned index from wrapping. Going up from
    // the shortest path, those before j are not judged yet, so removed[k] needs no test.
    for (size_t j = n - 1; j >= 1; --j) {
        if (list[j].empty()) {
            removed[j] = true;
            continue;
        }
        // Takes back the widening: the margin belongs to the covering path, while the covered one
        // is judged by its own bounds.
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
            // Skips moving a path onto itself, which could lose its points.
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
        // Skipped before either list grows, so polylines and closed keep matching indices.
        if (path.size() < 2)
            continue;
        // Decided on the integer ends, before smoothing moves them. A path of two neighbours such
        // as (5, 5) and (6, 5) counts as closed too.
        const bool isClosed = std::abs(path.front().x - path.back().x) <= 1 && std::abs(path.front().y - path.back().y) <= 1;
        closed->push_back(isClosed);
        line.clear();
        for (const CPt2D<int>& p : path)
            line.emplace_back(T(p.x), T(p.y));
        // A pass reads line and writes smoothed; the swap makes the result the next pass's input
        // and reuses both buffers.
        for (int pass = 0; pass < passes; ++pass) {
            SmoothVertex(line.data(), int(line.size()), isClosed, 3, &smoothed);
            line.swap(smoothed);
        }
        ReduceVertex(&line, isClosed, kVertexTolerance);
        polylines->push_back(line);
    }
}

namespace {

// The state one call of the stroke tracer shares between its steps.
template <class T>
struct SPathTracer {
    const T* pixels;
    int w;
    CRect<int> r;  // clipped region
    T value;
    std::vector<bool> visited;  // one bit per region pixel

    bool IsPath(int x, int y) const { return pixels[size_t(y) * size_t(w) + size_t(x)] == value; }
    // Valid only for points inside the region. With left 10, top 20 and width 30, the pixel (12,
    // 21) has bit 1 * 30 + 2 = 32.
    size_t Bit(const CPt2D<int>& p) const { return size_t(p.y - r.top) * size_t(r.Width()) + size_t(p.x - r.left); }
    bool Visited(const CPt2D<int>& p) const { return visited[Bit(p)]; }
    void Mark(const CPt2D<int>& p) { visited[Bit(p)] = true; }
};

CPt2D<double> Unit(const CPt2D<int>& to, const CPt2D<int>& from)
{
    CPt2D<double> v(double(to.x - from.x), double(to.y - from.y));
    v.Normalize();
    return v;
}

double Dot(const CPt2D<double>& a, const CPt2D<double>& b)
{
    return a.x * b.x + a.y * b.y;
}

// Chooses the neighbour of p to continue the path whose end is the origin: the candidate whose
// best continuation within `depth` steps leads most nearly along the direction of travel, ties
// broken by the candidate's own step, then by scan order. *outDir receives the direction from
// the origin to the end of that continuation.
template <class T>
bool NextPathPoint(const SPathTracer<T>& t, const CPt2D<int>& p, const CPt2D<int>& origin,
                   const std::vector<CPt2D<int>>& exclusion, const CPt2D<double>& direction, int depth,
                   CPt2D<double>* outDir, CPt2D<int>* outPoint)
{
    // Ends the look-ahead; the level above then falls back to the straight direction to its own
    // candidate.
    if (depth <= 0)
        return false;
    // Without a direction the scores below all tie at 0 and the first candidate in scan order
    // wins. Visited pixels are then left out, so a fresh seed does not set off along a traced
    // stroke.
    const bool moving = direction.x != 0 || direction.y != 0;
    CPt2D<int> candidates[8];
    int count = 0;
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            const CPt2D<int> c(p.x + dx, p.y + dy);
            // The centre p is not skipped by the loops: callers must have put it in exclusion.
            // That also limits the candidates to the 8 the array can hold.
            if (!t.r.PtIn(c) || std::find(exclusion.begin(), exclusion.end(), c) != exclusion.end())
                continue;
            if (!t.IsPath(c.x, c.y) || (!moving && t.Visited(c)))
                continue;
            candidates[count++] = c;
        }
    }
    if (count == 0)
        return false;
    // At the top level a single candidate needs no look-ahead. Deeper levels must go on, because
    // their direction is what the candidates above are scored by.
    if (depth == 3 && count == 1) {
        *outPoint = candidates[0];
        *outDir = Unit(candidates[0], origin);
        return true;
    }
    // Barring the siblings as well makes the look-ahead leave this neighbourhood instead of
    // stepping sideways from one candidate to another.
    std::vector<CPt2D<int>> wider(exclusion);
    wider.insert(wider.end(), candidates, candidates + count);
    // Below -1, the least product of two unit vectors, so the first candidate is accepted even
    // when it leads straight back.
    double best1 = -2, best2 = -2;
    for (int i = 0; i < count; ++i) {
        const CPt2D<int>& c = candidates[i];
        CPt2D<double> reach;
        CPt2D<int> further;
        // A candidate with nothing beyond it is scored by its own position seen from the origin,
        // so a stroke's last pixels can still be reached.
        if (!NextPathPoint(t, c, origin, wider, direction, depth - 1, &reach, &further))
            reach = Unit(c, origin);
        const double s1 = Dot(reach, direction);
        const double s2 = Dot(Unit(c, p), direction);
        if (s1 > best1 || (s1 == best1 && s2 > best2)) {
            best1 = s1;
            best2 = s2;
            *outPoint = c;
            *outDir = reach;
        }
    }
    return true;
}

// Walks the stroke through the seed in both directions; returns the number of points.
template <class T>
int WalkPath(SPathTracer<T>* t, std::vector<CPt2D<int>>* path, const CPt2D<int>& seed)
{
    std::vector<CPt2D<int>>& P = *path;
    P.assign(1, seed);
    t->Mark(seed);
    int revisits = 0;
    std::vector<CPt2D<int>> exclusion;
    // Pass 0 extends the path from the seed to one side. The reversal then brings the seed's side
    // to the back, and pass 1 extends that end with the same code.
    for (int pass = 0; pass < 2;) {
        const size_t n = P.size();
        const CPt2D<int> c = P[n - 1];
        exclusion.assign(1, c);
        // Barring the previous point keeps the walk from stepping straight back.
        if (n >= 2)
            exclusion.push_back(P[n - 2]);
        CPt2D<double> direction(0, 0);
        // Sums the vectors from up to three earlier points to the current one, which evens out the
        // pixel staircase. For (0, 0), (1, 0), (2, 0), (3, 1) they are (1, 1), (2, 1), (3, 1),
        // together (6, 3).
        for (size_t i = 1; i <= std::min<size_t>(3, n - 1); ++i)
            direction += CPt2D<double>(double(c.x - P[n - 1 - i].x), double(c.y - P[n - 1 - i].y));
        direction.Normalize();
        CPt2D<double> reach;
        CPt2D<int> q;
        bool directionEnds = false;
        if (NextPathPoint(*t, c, c, exclusion, direction, 3, &reach, &q)) {
            // Counts consecutive steps onto traced pixels; a fresh pixel resets it, so a stroke
            // may cross another one and go on.
            revisits = t->Visited(q) ? revisits + 1 : 0;
            if (revisits > 3) {
                // The fourth visited pixel was not appended, so of the three already in the path
                // one stays as the junction.
                P.resize(P.size() > 2 ? P.size() - 2 : 1);  // give back the last two visited pixels
                directionEnds = true;
            } else {
                P.push_back(q);
                t->Mark(q);
                // P[0] is the far end of the path, which in the second pass is where the first one
                // stopped. The minimum of four points keeps the first steps, still close to the
                // start, from passing as a closed loop.
                if (n >= 4 && std::abs(q.x - P[0].x) <= 1 && std::abs(q.y - P[0].y) <= 1)
                    return static_cast<int>(P.size());  // the stroke has closed
            }
        } else {
            // A dead end right after three visited pixels gives back one of them.
            if (revisits == 3 && P.size() > 1)
                P.pop_back();
            directionEnds = true;
        }
        if (directionEnds) {
            // The count of revisits belongs to one end of the path and must start afresh for the
            // other.
            std::reverse(P.begin(), P.end());
            ++pass;
            revisits = 0;
        }
    }
    return static_cast<int>(P.size());
}

}  // namespace

template <class T>
int CollectPaths(const T* pixels, int w, int h, const CRect<int>& roi, T value,
                 std::vector<std::vector<CPt2D<int>>>* paths)
{
    SPathTracer<T> t{pixels, w, ClipToImage(w, h, roi), value, {}};
    paths->clear();
    const CRect<int>& r = t.r;
    if (r.IsEmpty())
        return 0;
    try {
        // Sized to the clipped region, which is why Bit subtracts the region's corner. On failure
        // the list has already been emptied.
        t.visited.assign(size_t(r.Width()) * size_t(r.Height()), false);
    } catch (const std::bad_alloc&) {
        ReportError("ImgTracePath", "Insufficient memory.");
        return 0;
    }
    // A hundredth of the shorter side, rounded, plus 2: a region of 640 x 480 gives 530 / 100 + 2
    // = 7, and small regions stay at 4.
    const int minLength = std::max(4, (std::min(r.Width(), r.Height()) + 50) / 100 + 2);
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) {
            const CPt2D<int> seed(x, y);
            if (!t.IsPath(x, y) || t.Visited(seed))
                continue;
            paths->emplace_back();
            // A dropped walk leaves its pixels marked, so the scan does not start again from them.
            if (WalkPath(&t, &paths->back(), seed) < minLength)
                paths->pop_back();
        }
    }
    RemoveNearbyShortPath(paths);
    return static_cast<int>(paths->size());
}

template <class T, class TP>
int ImgTracePath(const T* pixels, int w, int h, const CRect<int>& roi, T value, int passes,
                 std::vector<std::vector<CPt2D<TP>>>* polylines, std::vector<bool>* closed)
{
    std::vector<std::vector<CPt2D<int>>> paths;
    CollectPaths(pixels, w, h, roi, value, &paths);
    SmoothTracedPaths(paths, passes, polylines, closed);
    return static_cast<int>(polylines->size());
}

// The templates are defined in this source file, so other pixel types need their own instantiation
// here to link.
template int CollectPaths<unsigned short>(const unsigned short*, int, int, const CRect<int>&, unsigned short,
                                          std::vector<std::vector<CPt2D<int>>>*);
template int CollectPaths<float>(const float*, int, int, const CRect<int>&, float,
                                 std::vector<std::vector<CPt2D<int>>>*);
template int ImgTracePath<unsigned short, double>(const unsigned short*, int, int, const CRect<int>&, unsigned short, int,
                                                  std::vector<std::vector<CPt2D<double>>>*, std::vector<bool>*);
template int ImgTracePath<float, double>(const float*, int, int, const CRect<int>&, float, int,
                                         std::vector<std::vector<CPt2D<double>>>*, std::vector<bool>*);
template void SmoothTracedPaths<float>(const std::vector<std::vector<CPt2D<int>>>&, int,
                                       std::vector<std::vector<CPt2D<float>>>*, std::vector<bool>*);
template void SmoothTracedPaths<double>(const std::vector<std::vector<CPt2D<int>>>&, int,
                                        std::vector<std::vector<CPt2D<double>>>*, std::vector<bool>*);

}  // namespace QOR
