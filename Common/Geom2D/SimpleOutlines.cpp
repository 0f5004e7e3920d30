#include "Geom2D/SimpleOutlines.h"

#include "Geom2D/Polygon.h"
#include "Geom2D/Rect.h"
#include "Geom2D/SegGrid.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

namespace QOR {

bool SegsCross(const CPt2D<float>& a, const CPt2D<float>& b, const CPt2D<float>& c, const CPt2D<float>& d)
{
    auto side = [](const CPt2D<float>& o, const CPt2D<float>& p, const CPt2D<float>& q) {
        return (double(p.x) - o.x) * (double(q.y) - o.y) - (double(p.y) - o.y) * (double(q.x) - o.x);
    };
    const double d1 = side(a, b, c), d2 = side(a, b, d), d3 = side(c, d, a), d4 = side(c, d, b);
    return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

namespace {

// v lies on the segment a-b, ends included (exact for points of a pixel grid).
bool OnSegExact(const CPt2D<float>& v, const CPt2D<float>& a, const CPt2D<float>& b)
{
    const double ex = double(b.x) - a.x, ey = double(b.y) - a.y;
    const double vx = double(v.x) - a.x, vy = double(v.y) - a.y;
    if (ex * vy - ey * vx != 0)
        return false;
    const double t = ex * vx + ey * vy;
    return t >= 0 && t <= ex * ex + ey * ey;
}

}  // namespace

void UntwistRim(const std::vector<CPt2D<float>>& rim, std::vector<std::vector<CPt2D<float>>>* loops, bool everyWay)
{
    const double turn = Area2(rim.data(), int(rim.size()));
    std::vector<std::vector<CPt2D<float>>> work = {rim};
    std::vector<int> ids;
    // A loop starts at its cut point, which (a crossing point rounded) may equal its neighbours.
    auto cutOff = [&work](std::vector<CPt2D<float>> loop) {
        loop.erase(std::unique(loop.begin(), loop.end()), loop.end());
        if (loop.size() > 1 && loop.front() == loop.back())
            loop.pop_back();
        work.push_back(std::move(loop));
    };
    while (!work.empty()) {
        std::vector<CPt2D<float>> o = std::move(work.back());
        work.pop_back();
        const int n = int(o.size());
        if (n < 3)
            continue;
        CSegGrid grid;
        const CRect<float> box = BoundingRect(o.data(), n);
        grid.Init(box.left, box.top, box.right, box.bottom, n, EdgeCellSize(o.data(), n));
        for (int j = 0; j < n; ++j) {
            const CPt2D<float>& a = o[size_t(j)];
            const CPt2D<float>& b = o[size_t((j + 1) % n)];
            grid.Insert(j, a.x, a.y, b.x, b.y);
        }
        // A vertex on another part of the rim (a one-pixel neck or spike of a pixel trace runs
        // out and back along itself): the rim is cut there into the loops that meet at it.
        int from = -1, to = -1;
        for (int k = 0; k < n && from < 0; ++k) {
            const CPt2D<float>& v = o[size_t(k)];
            ids.clear();
            grid.Query(v.x, v.y, v.x, v.y, &ids);
            for (int j : ids) {
                if (j == k || j == (k + n - 1) % n)
                    continue;
                const int j1 = (j + 1) % n;
                if (o[size_t(j)] == v || o[size_t(j1)] == v) {
                    from = k;
                    to = o[size_t(j)] == v ? j : j1;
                    break;
                }
                if (OnSegExact(v, o[size_t(j)], o[size_t(j1)])) {
                    // The touching point becomes a vertex of the edge it lies on.
                    o.insert(o.begin() + j + 1, v);
                    from = k > j ? k + 1 : k;
                    to = j + 1;
                    break;
                }
            }
        }
        if (from >= 0) {
            const int lo = std::min(from, to), hi = std::max(from, to);
            std::vector<CPt2D<float>> outer(o.begin() + hi, o.end());
            outer.insert(outer.end(), o.begin(), o.begin() + lo);
            cutOff(std::vector<CPt2D<float>>(o.begin() + lo, o.begin() + hi));
            cutOff(std::move(outer));
            continue;
        }
        int first = -1, second = -1;
        for (int i = 0; i < n && first < 0; ++i) {
            const CPt2D<float>& a = o[size_t(i)];
            const CPt2D<float>& b = o[size_t((i + 1) % n)];
            ids.clear();
            grid.Query(a.x, a.y, b.x, b.y, &ids);
            for (int j : ids)
                if (j > i + 1 && (j + 1) % n != i && SegsCross(a, b, o[size_t(j)], o[size_t((j + 1) % n)]) &&
                    (second < 0 || j < second))
                    second = j;
            if (second >= 0)
                first = i;
        }
        if (first < 0) {
            const double area = Area2(o.data(), n);
            if (everyWay ? area != 0 : area * turn > 0)
                loops->push_back(std::move(o));
            continue;
        }
        // The crossing point starts both loops: first + 1 .. second, and second + 1 .. first.
        const CPt2D<float>& a = o[size_t(first)];
        const CPt2D<float>& b = o[size_t(first + 1)];
        const CPt2D<float>& c = o[size_t(second)];
        const CPt2D<float>& d = o[size_t((second + 1) % n)];
        const double den = (double(b.x) - a.x) * (double(d.y) - c.y) - (double(b.y) - a.y) * (double(d.x) - c.x);
        const double t = ((double(c.x) - a.x) * (double(d.y) - c.y) - (double(c.y) - a.y) * (double(d.x) - c.x)) / den;
        const CPt2D<float> x(float(a.x + t * (double(b.x) - a.x)), float(a.y + t * (double(b.y) - a.y)));
        std::vector<CPt2D<float>> inner = {x}, outer = {x};
        inner.insert(inner.end(), o.begin() + first + 1, o.begin() + second + 1);
        outer.insert(outer.end(), o.begin() + second + 1, o.end());
        outer.insert(outer.end(), o.begin(), o.begin() + first + 1);
        cutOff(std::move(inner));
        cutOff(std::move(outer));
    }
}

namespace {

// The least mean width (area over extent) of an outline among outlines reaching this far from
// the origin: 2^-14 of the largest coordinate.
double OutlineSpeckWidth(double reach) { return reach * std::ldexp(1.0, -14); }

template <class T>
bool OutlineIsSpeck(const std::vector<CPt2D<T>>& o, double minWidth)
{
    const CRect<T> box = BoundingRect(o.data(), int(o.size()));
    const double extent = std::max(double(box.Width()), double(box.Height()));
    return std::abs(Area2(o.data(), int(o.size()))) <= 2 * minWidth * extent;
}

// The largest coordinate of a box, in magnitude.
template <class T>
double BoxReach(const CRect<T>& box)
{
    return std::max({std::abs(double(box.left)), std::abs(double(box.right)), std::abs(double(box.top)),
                     std::abs(double(box.bottom))});
}

template <class T>
double OutlinesReach(const std::vector<std::vector<CPt2D<T>>>& outlines)
{
    CRect<T> all;
    for (const std::vector<CPt2D<T>>& o : outlines)
        all |= BoundingRect(o.data(), int(o.size()));
    return BoxReach(all);
}

// Winding number about (px, py) of the rims whose edges from(id) -> to(id) the grid holds, by
// the edges that cross the ray from it towards +x (right: the rims' largest x), counted so that
// outlines (positive Area2) count +1 inside.
template <class From, class To>
int RimWinding(CSegGrid& grid, float right, const From& from, const To& to, double px, double py, std::vector<int>* ids)
{
    ids->clear();
    grid.Query(px, py, std::max(px, double(right)), py, ids);
    int w = 0;
    for (int j : *ids) {
        const CPt2D<float>& a = from(size_t(j));
        const CPt2D<float>& b = to(size_t(j));
        const double side = (double(b.x) - a.x) * (py - a.y) - (double(b.y) - a.y) * (px - a.x);
        if (a.y <= py) {
            if (b.y > py && side > 0)
                --w;
        } else if (b.y <= py && side < 0) {
            ++w;
        }
    }
    return w;
}

}  // namespace

template <class T>
bool IsSpeck(const std::vector<CPt2D<T>>& outline)
{
    return OutlineIsSpeck(outline, OutlineSpeckWidth(BoxReach(BoundingRect(outline.data(), int(outline.size())))));
}

template bool IsSpeck<float>(const std::vector<CPt2D<float>>&);
template bool IsSpeck<double>(const std::vector<CPt2D<double>>&);

void DropSpecks(std::vector<std::vector<CPt2D<float>>>* outlines)
{
    const double minWidth = OutlineSpeckWidth(OutlinesReach(*outlines));
    outlines->erase(std::remove_if(outlines->begin(), outlines->end(),
                                   [minWidth](const std::vector<CPt2D<float>>& o) { return OutlineIsSpeck(o, minWidth); }),
                    outlines->end());
}

template <class T>
void DropSpeckLoops(std::vector<std::vector<CPt2D<T>>>* loops, std::vector<bool>* closed, bool keepOpen)
{
    const double minWidth = OutlineSpeckWidth(OutlinesReach(*loops));
    size_t kept = 0;
    for (size_t i = 0; i < loops->size(); ++i) {
        const bool open = !(i < closed->size() && (*closed)[i]);
        if (!(open && keepOpen) && OutlineIsSpeck((*loops)[i], minWidth))
            continue;
        if (kept != i) {
            (*loops)[kept].swap((*loops)[i]);
            if (i < closed->size())
                (*closed)[kept] = (*closed)[i];
        }
        ++kept;
    }
    loops->resize(kept);
    closed->resize(kept);
}

template void DropSpeckLoops<float>(std::vector<std::vector<CPt2D<float>>>*, std::vector<bool>*, bool);
template void DropSpeckLoops<double>(std::vector<std::vector<CPt2D<double>>>*, std::vector<bool>*, bool);

void SimplifyOutlines(std::vector<std::vector<CPt2D<float>>>* outlines)
{
    std::vector<std::vector<CPt2D<float>>> simple;
    simple.reserve(outlines->size());
    for (const std::vector<CPt2D<float>>& o : *outlines)
        if (o.size() >= 3)
            UntwistRim(o, &simple);
    DropSpecks(&simple);
    outlines->swap(simple);
}

void PartTouchingOutlines(std::vector<std::vector<CPt2D<float>>>* outlines)
{
    std::vector<std::vector<CPt2D<float>>>& o = *outlines;
    std::vector<std::pair<size_t, size_t>> edgeOf;   // grid id -> (outline, first vertex of the edge)
    std::vector<int> ids;
    // What a vertex does: stays, gives its corner up (it lies on another outline), or goes (it
    // ends an edge that crosses one).
    enum : unsigned char { kStays, kCut, kGoes };
    for (int round = 0; round < 64; ++round) {
        CRect<float> box;
        edgeOf.clear();
        for (size_t a = 0; a < o.size(); ++a) {
            box |= BoundingRect(o[a].data(), int(o[a].size()));
            for (size_t k = 0; k < o[a].size(); ++k)
                edgeOf.emplace_back(a, k);
        }
        if (o.size() < 2 || edgeOf.empty())
            return;
        CSegGrid grid;
        grid.Init(box.left, box.top, box.right, box.bottom, int(edgeOf.size()));
        auto from = [&o](const std::pair<size_t, size_t>& e) -> const CPt2D<float>& { return o[e.first][e.second]; };
        auto to = [&o](const std::pair<size_t, size_t>& e) -> const CPt2D<float>& {
            return o[e.first][(e.second + 1) % o[e.first].size()];
        };
        for (size_t id = 0; id < edgeOf.size(); ++id)
            grid.Insert(int(id), from(edgeOf[id]).x, from(edgeOf[id]).y, to(edgeOf[id]).x, to(edgeOf[id]).y);
        std::vector<double> area(o.size());
        std::vector<std::vector<unsigned char>> fate(o.size());
        for (size_t a = 0; a < o.size(); ++a) {
            area[a] = std::abs(Area2(o[a].data(), int(o[a].size())));
            fate[a].assign(o[a].size(), kStays);
        }
        // The outline that gives way: the smaller, of equal ones the later.
        auto yields = [&area](size_t a, size_t b) { return area[a] < area[b] || (area[a] == area[b] && a > b); };
        auto mark = [&fate](size_t a, size_t k, unsigned char f) { fate[a][k] = std::max(fate[a][k], f); };
        // The corner turns as its outline does.
        auto convex = [&o](size_t a, size_t k) {
            const std::vector<CPt2D<float>>& r = o[a];
            const size_t n = r.size();
            return Area2(r[(k + n - 1) % n], r[k], r[(k + 1) % n]) * Area2(r.data(), int(n)) > 0;
        };
        bool met = false;
        for (size_t id = 0; id < edgeOf.size(); ++id) {
            const auto [a, k] = edgeOf[id];
            const CPt2D<float>& p0 = from(edgeOf[id]);
            const CPt2D<float>& p1 = to(edgeOf[id]);
            ids.clear();
            grid.Query(p0.x, p0.y, p1.x, p1.y, &ids);
            for (int j : ids) {
                const auto [b, l] = edgeOf[size_t(j)];
                if (b == a)
                    continue;
                const CPt2D<float>& q0 = from(edgeOf[size_t(j)]);
                const CPt2D<float>& q1 = to(edgeOf[size_t(j)]);
                if (q0 == p0 || q1 == p0) {
                    // A point of both: a convex corner gives way before a reflex one (its cut
                    // stays within its own outline), then the smaller outline.
                    met = true;
                    const size_t m = q0 == p0 ? l : (l + 1) % o[b].size();
                    const bool convexA = convex(a, k), convexB = convex(b, m);
                    if (convexA != convexB ? convexA : yields(a, b))
                        mark(a, k, kCut);
                    else
                        mark(b, m, kCut);
                } else if (OnSegExact(p0, q0, q1)) {
                    met = true;
                    mark(a, k, kCut);
                } else if (SegsCross(p0, p1, q0, q1)) {
                    met = true;
                    const size_t c = yields(a, b) ? a : b, e = c == a ? k : l;
                    mark(c, e, kGoes);
                    mark(c, (e + 1) % o[c].size(), kGoes);
                }
            }
        }
        if (!met)
            return;
        // A corner given up is cut off a few storing steps from the point (2^-12 of the largest
        // coordinate: the figure keeps 16 bits), so that the cut keeps clear of the other outline
        // once stored; the vertex is dropped where an edge is too short for that.
        const double reach = std::max({std::abs(box.left), std::abs(box.right), std::abs(box.top), std::abs(box.bottom)});
        const double cut = reach * std::ldexp(1.0, -12);
        for (size_t a = 0; a < o.size(); ++a) {
            const std::vector<CPt2D<float>>& rim = o[a];
            const size_t n = rim.size();
            std::vector<CPt2D<float>> kept;
            kept.reserve(n + 8);
            for (size_t k = 0; k < n; ++k) {
                if (fate[a][k] == kStays) {
                    kept.push_back(rim[k]);
                    continue;
                }
                if (fate[a][k] == kGoes)
                    continue;
                const CPt2D<float>& v = rim[k];
                const CPt2D<float>& prev = rim[(k + n - 1) % n];
                const CPt2D<float>& next = rim[(k + 1) % n];
                const double lp = std::hypot(double(prev.x) - v.x, double(prev.y) - v.y);
                const double ln = std::hypot(double(next.x) - v.x, double(next.y) - v.y);
                if (lp > 2 * cut && ln > 2 * cut) {
                    kept.emplace_back(float(v.x + (double(prev.x) - v.x) * cut / lp), float(v.y + (double(prev.y) - v.y) * cut / lp));
                    kept.emplace_back(float(v.x + (double(next.x) - v.x) * cut / ln), float(v.y + (double(next.y) - v.y) * cut / ln));
                }
            }
            o[a].swap(kept);
        }
        SimplifyOutlines(outlines);
    }
}

bool CutCrossingRims(std::vector<std::vector<CPt2D<float>>>* rims)
{
    std::vector<std::vector<CPt2D<float>>>& o = *rims;
    std::vector<std::pair<size_t, size_t>> edgeOf;   // grid id -> (rim, first vertex of the edge)
    std::vector<size_t> firstEdge(o.size(), 0);
    CRect<float> box;
    for (size_t a = 0; a < o.size(); ++a) {
        firstEdge[a] = edgeOf.size();
        if (o[a].size() < 3)
            continue;
        box |= BoundingRect(o[a].data(), int(o[a].size()));
        for (size_t k = 0; k < o[a].size(); ++k)
            edgeOf.emplace_back(a, k);
    }
    if (edgeOf.empty())
        return false;
    auto from = [&](size_t id) -> const CPt2D<float>& { return o[edgeOf[id].first][edgeOf[id].second]; };
    auto to = [&](size_t id) -> const CPt2D<float>& {
        const std::vector<CPt2D<float>>& r = o[edgeOf[id].first];
        return r[(edgeOf[id].second + 1) % r.size()];
    };
    CSegGrid grid;
    grid.Init(box.left, box.top, box.right, box.bottom, int(edgeOf.size()));
    for (size_t id = 0; id < edgeOf.size(); ++id)
        grid.Insert(int(id), from(id).x, from(id).y, to(id).x, to(id).y);

    // The crossing points on every edge, by their fraction of the way along it.
    std::vector<std::vector<std::pair<double, CPt2D<float>>>> cuts(edgeOf.size());
    std::vector<char> crossed(o.size(), 0);
    bool any = false;
    std::vector<int> ids;
    for (size_t id = 0; id < edgeOf.size(); ++id) {
        const CPt2D<float>& p0 = from(id);
        const CPt2D<float>& p1 = to(id);
        ids.clear();
        grid.Query(p0.x, p0.y, p1.x, p1.y, &ids);
        for (int j : ids) {
            const size_t q = size_t(j);
            if (q <= id || edgeOf[q].first == edgeOf[id].first)
                continue;
            const CPt2D<float>& q0 = from(q);
            const CPt2D<float>& q1 = to(q);
            if (!SegsCross(p0, p1, q0, q1))
                continue;
            const double ex = double(p1.x) - p0.x, ey = double(p1.y) - p0.y;
            const double fx = double(q1.x) - q0.x, fy = double(q1.y) - q0.y;
            const double dx = double(q0.x) - p0.x, dy = double(q0.y) - p0.y;
            const double den = ex * fy - ey * fx;
            const double t = (dx * fy - dy * fx) / den, u = (dx * ey - dy * ex) / den;
            const CPt2D<float> x(float(p0.x + t * ex), float(p0.y + t * ey));
            cuts[id].emplace_back(t, x);
            cuts[q].emplace_back(u, x);
            crossed[edgeOf[id].first] = crossed[edgeOf[q].first] = 1;
            any = true;
        }
    }
    if (!any)
        return false;

    // Winding number about every rim of a point, by the edges that cross the ray from it
    // towards +x, counted so that the outlines (positive Area2) count +1 inside.
    auto winding = [&](double px, double py) { return RimWinding(grid, box.right, from, to, px, py, &ids); };

    // The pieces of the crossed rims between their vertices and crossing points that bound the
    // material (material on the side an outline's inside lies, none on the other), told by
    // points a little to either side of each piece's middle on the rim's own edge.
    struct SPiece {
        CPt2D<float> a, b;
    };
    std::vector<SPiece> kept;
    for (size_t r = 0; r < o.size(); ++r) {
        if (!crossed[r])
            continue;
        for (size_t k = 0; k < o[r].size(); ++k) {
            const size_t id = firstEdge[r] + k;
            std::vector<std::pair<double, CPt2D<float>>>& c = cuts[id];
            std::sort(c.begin(), c.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
            const CPt2D<float>& p0 = from(id);
            const CPt2D<float>& p1 = to(id);
            const double ex = double(p1.x) - p0.x, ey = double(p1.y) - p0.y;
            const double len = std::sqrt(ex * ex + ey * ey);
            std::pair<double, CPt2D<float>> last(0.0, p0);
            for (size_t i = 0; i <= c.size(); ++i) {
                const std::pair<double, CPt2D<float>> next = i < c.size() ? c[i] : std::make_pair(1.0, p1);
                if (next.second == last.second)
                    continue;
                const double tm = 0.5 * (last.first + next.first);
                const double mx = p0.x + tm * ex, my = p0.y + tm * ey;
                const double off = 1e-4 * (next.first - last.first);   // of the edge's length
                const double nx = ey * off, ny = -ex * off;            // an outline's inside
                if (len > 0 && winding(mx + nx, my + ny) > 0 && winding(mx - nx, my - ny) <= 0)
                    kept.push_back({last.second, next.second});
                last = next;
            }
        }
    }
    auto before = [](const CPt2D<float>& p, const CPt2D<float>& q) { return p.x < q.x || (p.x == q.x && p.y < q.y); };
    std::sort(kept.begin(), kept.end(), [&before](const SPiece& x, const SPiece& y) {
        return before(x.a, y.a) || (x.a == y.a && before(x.b, y.b));
    });
    // Rims along one stretch that bound the material alike (a hole lying against the outline
    // from outside) give it once.
    kept.erase(std::unique(kept.begin(), kept.end(),
                           [](const SPiece& x, const SPiece& y) { return x.a == y.a && x.b == y.b; }),
               kept.end());

    // The loops: from each piece on to a piece that starts where it ends, at a point where
    // several do the one turning most as an outline does (the material's side), which keeps
    // the sides of a pinch apart.
    std::vector<char> used(kept.size(), 0);
    std::vector<std::vector<CPt2D<float>>> traced;
    for (size_t s = 0; s < kept.size(); ++s) {
        if (used[s])
            continue;
        std::vector<CPt2D<float>> loop;
        size_t cur = s;
        for (;;) {
            used[cur] = 1;
            loop.push_back(kept[cur].a);
            const CPt2D<float> node = kept[cur].b;
            if (node == kept[s].a)
                break;
            const double inX = double(node.x) - kept[cur].a.x, inY = double(node.y) - kept[cur].a.y;
            auto it = std::lower_bound(kept.begin(), kept.end(), node,
                                       [&before](const SPiece& x, const CPt2D<float>& p) { return before(x.a, p); });
            size_t best = kept.size();
            double bestTurn = 0;
            for (; it != kept.end() && it->a == node; ++it) {
                const size_t c = size_t(it - kept.begin());
                if (used[c])
                    continue;
                const double outX = double(it->b.x) - node.x, outY = double(it->b.y) - node.y;
                const double turn = std::atan2(inX * outY - inY * outX, inX * outX + inY * outY);
                if (best == kept.size() || turn < bestTurn) {
                    best = c;
                    bestTurn = turn;
                }
            }
            if (best == kept.size())
                return false;   // the boundary breaks off: leave the rims as they were
            cur = best;
        }
        if (loop.size() >= 3 && Area2(loop.data(), int(loop.size())) != 0)
            traced.push_back(std::move(loop));
    }
    std::vector<std::vector<CPt2D<float>>> out;
    out.reserve(o.size() + traced.size());
    for (size_t r = 0; r < o.size(); ++r)
        if (!crossed[r])
            out.push_back(std::move(o[r]));
    for (std::vector<CPt2D<float>>& loop : traced)
        out.push_back(std::move(loop));
    o.swap(out);
    return true;
}

void DropFoldsBack(std::vector<CPt2D<float>>* rim, double width)
{
    std::vector<CPt2D<float>>& r = *rim;
    const double kFoldBack = std::cos(M_PI / 6);
    // Distance from p to the segment a-b.
    auto apart = [](const CPt2D<float>& p, const CPt2D<float>& a, const CPt2D<float>& b) {
        const double ex = double(b.x) - a.x, ey = double(b.y) - a.y, px = double(p.x) - a.x, py = double(p.y) - a.y;
        const double ee = ex * ex + ey * ey;
        const double t = ee > 0 ? std::clamp((px * ex + py * ey) / ee, 0.0, 1.0) : 0.0;
        return std::hypot(px - t * ex, py - t * ey);
    };
    size_t i = 0, unchanged = 0;
    while (r.size() >= 3 && unchanged < r.size()) {
        const size_t n = r.size();
        const CPt2D<float>& a = r[(i + n - 1) % n];
        const CPt2D<float>& b = r[i % n];
        const CPt2D<float>& c = r[(i + 1) % n];
        const double ux = double(b.x) - a.x, uy = double(b.y) - a.y, vx = double(c.x) - b.x, vy = double(c.y) - b.y;
        const bool back = ux * vx + uy * vy < -kFoldBack * std::hypot(ux, uy) * std::hypot(vx, vy);
        if (b == a || b == c || (back && (apart(c, a, b) < width || apart(a, b, c) < width))) {
            r.erase(r.begin() + std::ptrdiff_t(i % n));
            i = (i % r.size() + r.size() - 1) % r.size();
            unchanged = 0;
        } else {
            i = (i + 1) % n;
            ++unchanged;
        }
    }
    if (r.size() < 3) r.clear();
}

namespace {

// Rims that run along each other the opposite way (outlines side by side, two holes sharing a
// side, a hole along its outline) have material on both sides of what they share, or on
// neither: the shared stretch bounds nothing. Where a vertex of one rim lies on another's edge
// (within 2^-20 of the rims' extent) that edge is split at it, the edges the two rims share
// the opposite way go, and the rest of the rims that lost one are chained into loops, appended
// after the rims left as they were. True when an edge went.
bool JoinRimsAlongEachOther(std::vector<std::vector<CPt2D<float>>>* rims)
{
    std::vector<std::vector<CPt2D<float>>>& o = *rims;
    if (o.size() < 2)
        return false;
    CRect<float> box;
    size_t points = 0;
    for (const std::vector<CPt2D<float>>& rim : o) {
        box |= BoundingRect(rim.data(), int(rim.size()));
        points += rim.size();
    }
    const double reach = std::ldexp(std::max(double(box.right) - box.left, double(box.bottom) - box.top), -20);
    std::vector<std::pair<size_t, size_t>> vertexOf;
    CSegGrid grid;
    grid.Init(box.left, box.top, box.right, box.bottom, int(points));
    for (size_t r = 0; r < o.size(); ++r)
        for (size_t k = 0; k < o[r].size(); ++k) {
            grid.Insert(int(vertexOf.size()), o[r][k].x, o[r][k].y, o[r][k].x, o[r][k].y);
            vertexOf.emplace_back(r, k);
        }
    // Each rim with the other rims' vertices on its edges put in.
    std::vector<std::vector<CPt2D<float>>> split(o.size());
    std::vector<int> ids;
    std::vector<std::pair<double, CPt2D<float>>> on;
    for (size_t r = 0; r < o.size(); ++r) {
        const std::vector<CPt2D<float>>& rim = o[r];
        for (size_t k = 0; k < rim.size(); ++k) {
            const CPt2D<float>& a = rim[k];
            const CPt2D<float>& b = rim[(k + 1) % rim.size()];
            split[r].push_back(a);
            ids.clear();
            grid.Query(a.x, a.y, b.x, b.y, &ids);
            const double dx = double(b.x) - a.x, dy = double(b.y) - a.y, ll = dx * dx + dy * dy;
            if (!(ll > 0))
                continue;
            on.clear();
            for (int id : ids) {
                const auto [other, i] = vertexOf[size_t(id)];
                if (other == r)
                    continue;
                const CPt2D<float>& v = o[other][i];
                if (v == a || v == b)
                    continue;
                const double t = ((double(v.x) - a.x) * dx + (double(v.y) - a.y) * dy) / ll;
                if (t > 0 && t < 1 && std::hypot(a.x + t * dx - v.x, a.y + t * dy - v.y) <= reach)
                    on.emplace_back(t, v);
            }
            std::sort(on.begin(), on.end(), [](const auto& u, const auto& w) { return u.first < w.first; });
            for (const auto& [t, v] : on)
                if (split[r].back() != v)
                    split[r].push_back(v);
        }
    }
    // The edges of every rim; those another rim runs the opposite way go.
    struct SEdge {
        CPt2D<float> a, b;
        size_t rim;
    };
    auto before = [](const CPt2D<float>& p, const CPt2D<float>& q) { return p.x != q.x ? p.x < q.x : p.y < q.y; };
    std::vector<SEdge> edges;
    for (size_t r = 0; r < split.size(); ++r)
        for (size_t k = 0; k < split[r].size(); ++k)
            if (split[r][k] != split[r][(k + 1) % split[r].size()])
                edges.push_back({split[r][k], split[r][(k + 1) % split[r].size()], r});
    // Sorted by the undirected edge, so that the two ways of one edge lie side by side.
    std::vector<size_t> order(edges.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    auto lowEnd = [&](const SEdge& e) { return before(e.a, e.b) ? e.a : e.b; };
    auto highEnd = [&](const SEdge& e) { return before(e.a, e.b) ? e.b : e.a; };
    std::sort(order.begin(), order.end(), [&](size_t i, size_t j) {
        const CPt2D<float> li = lowEnd(edges[i]), lj = lowEnd(edges[j]);
        if (li != lj)
            return before(li, lj);
        const CPt2D<float> hi = highEnd(edges[i]), hj = highEnd(edges[j]);
        return hi != hj ? before(hi, hj) : i < j;
    });
    std::vector<char> gone(edges.size(), 0), lost(o.size(), 0);
    for (size_t s = 0; s < order.size();) {
        size_t e = s;
        while (e < order.size() && lowEnd(edges[order[e]]) == lowEnd(edges[order[s]]) &&
               highEnd(edges[order[e]]) == highEnd(edges[order[s]]))
            ++e;
        // Pairs of opposite ways from different rims go, one pair at a time.
        for (size_t i = s; i < e; ++i)
            for (size_t j = i + 1; j < e && !gone[order[i]]; ++j) {
                const SEdge& u = edges[order[i]];
                const SEdge& w = edges[order[j]];
                if (gone[order[j]] || u.rim == w.rim || u.a != w.b)
                    continue;
                gone[order[i]] = gone[order[j]] = 1;
                lost[u.rim] = lost[w.rim] = 1;
            }
        s = e;
    }
    if (std::find(lost.begin(), lost.end(), 1) == lost.end())
        return false;
    // The edges left of the rims that lost one, chained from end to start.
    std::vector<size_t> rest;
    for (size_t i = 0; i < edges.size(); ++i)
        if (!gone[i] && lost[edges[i].rim])
            rest.push_back(i);
    std::sort(rest.begin(), rest.end(), [&](size_t i, size_t j) {
        return edges[i].a != edges[j].a ? before(edges[i].a, edges[j].a) : i < j;
    });
    std::vector<char> used(edges.size(), 0);
    auto next = [&](const CPt2D<float>& at) -> size_t {
        auto it = std::lower_bound(rest.begin(), rest.end(), at,
                                   [&](size_t i, const CPt2D<float>& p) { return before(edges[i].a, p); });
        for (; it != rest.end() && edges[*it].a == at; ++it)
            if (!used[*it])
                return *it;
        return edges.size();
    };
    std::vector<std::vector<CPt2D<float>>> out;
    for (size_t r = 0; r < o.size(); ++r)
        if (!lost[r])
            out.push_back(std::move(o[r]));
    for (size_t first : rest) {
        if (used[first])
            continue;
        std::vector<CPt2D<float>> loop;
        size_t at = first;
        while (at < edges.size() && !used[at]) {
            used[at] = 1;
            loop.push_back(edges[at].a);
            if (edges[at].b == edges[first].a)
                break;
            at = next(edges[at].b);
        }
        if (loop.size() >= 3 && Area2(loop.data(), int(loop.size())) != 0)
            out.push_back(std::move(loop));
    }
    o.swap(out);
    return true;
}

}  // namespace

bool UniteRims(std::vector<std::vector<CPt2D<float>>>* rims)
{
    std::vector<std::vector<CPt2D<float>>>& o = *rims;
    o.erase(std::remove_if(o.begin(), o.end(), [](const std::vector<CPt2D<float>>& r) { return r.size() < 3; }),
            o.end());
    if (o.size() < 2)
        return false;
    bool changed = CutCrossingRims(rims);
    // Winding number of a point about every rim, by the edges crossing the ray towards +x.
    std::vector<std::pair<size_t, size_t>> edgeOf;
    CRect<float> box;
    for (size_t a = 0; a < o.size(); ++a) {
        box |= BoundingRect(o[a].data(), int(o[a].size()));
        for (size_t k = 0; k < o[a].size(); ++k)
            edgeOf.emplace_back(a, k);
    }
    auto from = [&](size_t id) -> const CPt2D<float>& { return o[edgeOf[id].first][edgeOf[id].second]; };
    auto to = [&](size_t id) -> const CPt2D<float>& {
        const std::vector<CPt2D<float>>& r = o[edgeOf[id].first];
        return r[(edgeOf[id].second + 1) % r.size()];
    };
    CSegGrid grid;
    grid.Init(box.left, box.top, box.right, box.bottom, int(edgeOf.size()));
    for (size_t id = 0; id < edgeOf.size(); ++id)
        grid.Insert(int(id), from(id).x, from(id).y, to(id).x, to(id).y);
    std::vector<int> ids;
    auto winding = [&](double px, double py) { return RimWinding(grid, box.right, from, to, px, py, &ids); };
    const double off = 1e-3;   // of the edge's length, on the side an outline's inside lies
    // The other rims with an edge within reach of (px, py), ascending, into *along; *same the
    // same for those whose edge runs the way (ex, ey) does.
    std::vector<int> nearIds;
    auto alongOthers = [&](size_t r, double px, double py, double reach, double ex, double ey,
                           std::vector<size_t>* along, std::vector<size_t>* same) {
        along->clear();
        same->clear();
        nearIds.clear();
        grid.Query(px - reach, py, px + reach, py, &nearIds);
        grid.Query(px, py - reach, px, py + reach, &nearIds);
        for (int id : nearIds) {
            const size_t other = edgeOf[size_t(id)].first;
            if (other == r)
                continue;
            const CPt2D<float>& a = from(size_t(id));
            const CPt2D<float>& b = to(size_t(id));
            const double dx = double(b.x) - a.x, dy = double(b.y) - a.y, ll = dx * dx + dy * dy;
            const double t = ll > 0 ? std::clamp(((px - a.x) * dx + (py - a.y) * dy) / ll, 0.0, 1.0) : 0.0;
            if (std::hypot(a.x + t * dx - px, a.y + t * dy - py) > reach)
                continue;
            along->push_back(other);
            if (dx * ex + dy * ey > 0)
                same->push_back(other);
        }
        for (std::vector<size_t>* list : {along, same}) {
            std::sort(list->begin(), list->end());
            list->erase(std::unique(list->begin(), list->end()), list->end());
        }
    };
    std::vector<char> keep(o.size(), 1);
    std::vector<std::pair<double, size_t>> byLength;
    std::vector<std::vector<size_t>> alongEdge, sameEdge;
    std::vector<size_t> copies, meet;
    for (size_t r = 0; r < o.size(); ++r) {
        const std::vector<CPt2D<float>>& rim = o[r];
        byLength.clear();
        for (size_t k = 0; k < rim.size(); ++k) {
            const CPt2D<float>& p = rim[k];
            const CPt2D<float>& q = rim[(k + 1) % rim.size()];
            byLength.emplace_back(-std::hypot(double(q.x) - p.x, double(q.y) - p.y), k);
        }
        std::sort(byLength.begin(), byLength.end());
        // The probes tell only where no other rim's edge runs between them: a rim lying along
        // another there (the sections of two shells with a face in one plane, one shorter than
        // the other) is told at its longest edge clear of the others. Copies of the rim (rims
        // lying along it at every edge) count as one rim: it is told at its longest edge clear
        // of all but them, and goes where a copy ahead of it runs the same way there.
        alongEdge.assign(rim.size(), {});
        sameEdge.assign(rim.size(), {});
        copies.clear();
        for (size_t i = 0; i < byLength.size(); ++i) {
            const size_t k = byLength[i].second;
            const CPt2D<float>& p = rim[k];
            const CPt2D<float>& q = rim[(k + 1) % rim.size()];
            alongOthers(r, 0.5 * (double(p.x) + q.x), 0.5 * (double(p.y) + q.y), -2 * off * byLength[i].first,
                        double(q.x) - p.x, double(q.y) - p.y, &alongEdge[k], &sameEdge[k]);
            if (i == 0) {
                copies = alongEdge[k];
            } else {
                meet.clear();
                std::set_intersection(copies.begin(), copies.end(), alongEdge[k].begin(), alongEdge[k].end(),
                                      std::back_inserter(meet));
                copies.swap(meet);
            }
            if (alongEdge[k].empty())
                break;   // a clear edge: no copies
        }
        size_t edge = byLength.front().second;
        bool told = false, ahead = false;
        for (const auto& [negLength, k] : byLength) {
            if (alongEdge[k].size() > copies.size())
                continue;   // another rim than the copies runs along this edge (or it was not looked at)
            if (!alongEdge[k].empty() || copies.empty()) {
                edge = k;
                told = true;
                ahead = !sameEdge[k].empty() && sameEdge[k].front() < r;
                break;
            }
        }
        const CPt2D<float>& p = rim[edge];
        const CPt2D<float>& q = rim[(edge + 1) % rim.size()];
        const double ex = double(q.x) - p.x, ey = double(q.y) - p.y;
        const double mx = 0.5 * (double(p.x) + q.x), my = 0.5 * (double(p.y) + q.y);
        keep[r] = winding(mx + ey * off, my - ex * off) > 0 && winding(mx - ey * off, my + ex * off) <= 0 &&
                  !(told && ahead);
    }
    if (std::find(keep.begin(), keep.end(), 0) == keep.end())
        return JoinRimsAlongEachOther(rims) || changed;
    std::vector<std::vector<CPt2D<float>>> out;
    for (size_t r = 0; r < o.size(); ++r)
        if (keep[r])
            out.push_back(std::move(o[r]));
    o.swap(out);
    JoinRimsAlongEachOther(rims);
    return true;
}

template <class T>
void CutAtRepeatedPoints(std::vector<std::vector<CPt2D<T>>>* rims, std::vector<bool>* closed)
{
    std::vector<std::vector<CPt2D<T>>> out;
    std::vector<bool> outClosed;
    out.reserve(rims->size());
    std::vector<std::pair<CPt2D<T>, size_t>> order;
    for (size_t r = 0; r < rims->size(); ++r) {
        std::vector<CPt2D<T>>& rim = (*rims)[r];
        bool isClosed = r < closed->size() && (*closed)[r];
        if (!isClosed && rim.size() >= 4) {
            // A walk that came back through the pinch it started beside stops there.
            isClosed = std::find(rim.begin() + 1, rim.end() - 1, rim.front()) != rim.end() - 1 ||
                       std::find(rim.begin() + 1, rim.end() - 1, rim.back()) != rim.end() - 1;
        }
        if (!isClosed) {
            out.push_back(std::move(rim));
            outClosed.push_back(false);
            continue;
        }
        rim.erase(std::unique(rim.begin(), rim.end()), rim.end());
        while (rim.size() > 1 && rim.front() == rim.back())
            rim.pop_back();
        std::vector<std::vector<CPt2D<T>>> work = {std::move(rim)};
        while (!work.empty()) {
            std::vector<CPt2D<T>> loop = std::move(work.back());
            work.pop_back();
            const size_t n = loop.size();
            order.clear();
            for (size_t i = 0; i < n; ++i)
                order.emplace_back(loop[i], i);
            std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
                return a.first.x != b.first.x ? a.first.x < b.first.x
                                              : a.first.y != b.first.y ? a.first.y < b.first.y : a.second < b.second;
            });
            size_t i = n, j = n;
            for (size_t k = 1; k < n && i == n; ++k)
                if (order[k].first == order[k - 1].first) {
                    i = order[k - 1].second;
                    j = order[k].second;
                }
            if (i == n) {
                if (n >= 3 && Area2(loop.data(), int(n)) != 0) {
                    out.push_back(std::move(loop));
                    outClosed.push_back(true);
                }
                continue;
            }
            // The loop from i to j and the rest, each starting after the point both pass (so that
            // neither starts on the other) and ending on it; both may be cut further.
            std::vector<CPt2D<T>> inner(loop.begin() + std::ptrdiff_t(i) + 1, loop.begin() + std::ptrdiff_t(j) + 1);
            std::vector<CPt2D<T>> outer(loop.begin() + std::ptrdiff_t(j) + 1, loop.end());
            outer.insert(outer.end(), loop.begin(), loop.begin() + std::ptrdiff_t(i) + 1);
            work.push_back(std::move(inner));
            work.push_back(std::move(outer));
        }
    }
    rims->swap(out);
    closed->swap(outClosed);
}

template void CutAtRepeatedPoints<float>(std::vector<std::vector<CPt2D<float>>>*, std::vector<bool>*);
template void CutAtRepeatedPoints<double>(std::vector<std::vector<CPt2D<double>>>*, std::vector<bool>*);

}  // namespace QOR
