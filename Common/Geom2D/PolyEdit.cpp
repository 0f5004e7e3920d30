/*
 * Adds, removes and averages vertices of polylines. DensifyVertex and SmoothVertex read an array
 * and fill a separate vector, which must not own that array. ReduceVertex and StraightenVertex
 * unlink indices from a linked list while the points stay put, then move the survivors forward in
 * their old order. RemoveSpike erases from the vector directly and has to correct its index as it
 * goes. The functions share no state, so they can be chained in any order.
 */
#include "Geom2D/PolyEdit.h"

#include <algorithm>

namespace QOR {

template <class T>
void DensifyVertex(const CPt2D<T>* pts, int n, bool closed, double spacing, std::vector<CPt2D<T>>* out)
{
    out->clear();
    if (spacing < 0 || n <= 0)
        return;
    int first = 0;
    // A closed polyline starts from its last vertex, so the closing edge is the first one
    // subdivided and vertex 0 is written as its end.
    CPt2D<T> prev = pts[n - 1];
    if (!closed) {
        out->push_back(pts[0]);
        prev = pts[0];
        first = 1;
    }
    for (int i = first; i < n; ++i) {
        const CPt2D<T>& cur = pts[i];
        if (prev != cur && spacing > 0) {
            const double len = Distance(prev, cur);
            // The edge ends up in m + 1 equal pieces, which is len / spacing rounded to the
            // nearest whole number, at least 1. Length 10 with spacing 4 gives int(2.5 - 0.5) = 2
            // new points at t = 1/3 and 2/3. An edge shorter than half the spacing gives a value
            // between -0.5 and 0, which truncates to 0.
            const int m = static_cast<int>(len / spacing - 0.5);
            for (int k = 1; k <= m; ++k) {
                const double t = double(k) / (m + 1);
                out->push_back(CPt2D<T>(static_cast<T>(double(prev.x) * (1 - t) + double(cur.x) * t),
                                        static_cast<T>(double(prev.y) * (1 - t) + double(cur.y) * t)));
            }
        }
        out->push_back(cur);
        prev = cur;
    }
}

template <class T>
void ReduceVertex(std::vector<CPt2D<T>>* pts, bool closed, double tolerance)
{
    std::vector<CPt2D<T>>& v = *pts;
    const int n = static_cast<int>(v.size());
    if (n < 3)
        return;
    // A doubly linked list over the indices keeps each removal O(1); -1 ends the list.
    std::vector<int> next(n), prev(n);
    for (int i = 0; i < n; ++i) {
        next[i] = i + 1 < n ? i + 1 : -1;
        prev[i] = i - 1;
    }
    int head = 0, tail = n - 1, count = n;
    std::vector<char> alive(n, 1);
    int cur = head;
    while (cur >= 0 && count >= 3) {
        double angle;
        if (!closed && (cur == head || cur == tail)) {
            // Half pi is as far as possible from both limits, so the ends stay for every tolerance
            // up to pi/2.
            angle = kHalfPi;
        } else {
            // The list itself does not wrap, so a closed outline joins head and tail here.
            const int p = cur == head ? tail : prev[cur];
            const int q = cur == tail ? head : next[cur];
            const CPt2D<T> a = v[p] - v[cur];
            const CPt2D<T> b = v[q] - v[cur];
            // The absolute angle lies in 0 to pi: 0 for a spike that folds back, pi for a straight
            // run. A vertex equal to a neighbour yields an atan2 of zeros, thus 0 or pi, and goes
            // with any positive tolerance.
            angle = std::abs(std::atan2(double(a.x) * double(b.y) - double(a.y) * double(b.x),
                                        double(a.x) * double(b.x) + double(a.y) * double(b.y)));
        }
        if (tolerance > angle || tolerance > kPi - angle) {
            const int p = prev[cur], q = next[cur];
            if (p >= 0) next[p] = q; else head = q;
            if (q >= 0) prev[q] = p; else tail = p;
            alive[cur] = 0;
            --count;
            // The vertex before the gap has a new neighbour, so its angle has changed; without
            // one, the new head is next.
            cur = p >= 0 ? p : head;
        } else {
            cur = next[cur];
        }
    }
    size_t out = 0;
    for (int i = 0; i < n; ++i)
        if (alive[i])
            v[out++] = v[i];
    v.resize(out);
}

template <class T>
void SmoothVertex(const CPt2D<T>* pts, int n, bool closed, int window, std::vector<CPt2D<T>>* out)
{
    out->assign(pts, pts + std::max(n, 0));
    const int e = closed ? 0 : 1;
    // Leaves the plain copy when there is nothing to average: an empty input, or an open polyline
    // of at most two points, which are both ends.
    if (2 * e >= n)
        return;
    int w = std::max(window, 3);
    if (w % 2 == 0)
        ++w;
    // The window reaches h points to each side: a window of 4 is raised to 5, so h = 2. On an open
    // polyline, vertex 1 then averages indices 0, 0, 1, 2, 3, since the clamp repeats the end;
    // dividing by w stays right because repeats count too.
    const int h = w / 2;
    for (int g = e; g <= n - 1 - e; ++g) {
        double sx = 0, sy = 0;
        for (int pos = g - h; pos <= g + h; ++pos) {
            int k;
            // The remainder of a negative number is negative or zero in C++, hence the added n:
            // pos = -1 with n = 5 gives 4.
            if (closed)
                k = ((pos % n) + n) % n;
            else
                k = std::clamp(pos, 0, n - 1);
            sx += double(pts[k].x);
            sy += double(pts[k].y);
        }
        (*out)[g] = CPt2D<T>(static_cast<T>(sx / w), static_cast<T>(sy / w));
    }
}

template <class T>
void RemoveSpike(std::vector<CPt2D<T>>* pts, int span)
{
    std::vector<CPt2D<T>>& v = *pts;
    int count = static_cast<int>(v.size());
    if (count < 4)
        return;
    // At most half the outline is searched, so the candidate never comes round to i itself and a
    // cut never takes more than half the vertices.
    int d = std::min(span, count / 2);
    for (int i = 0; i < count; ++i) {
        if (d <= 0)
            continue;
        int h = -1;
        double best = 0;
        for (int k = 1; k <= d; ++k) {
            const int j = (i + k) % count;
            const double dist = Dist2(v[i], v[j]);
            // Among equal distances the candidate latest in cyclic order wins.
            if (h < 0 || dist <= best) {
                best = dist;
                h = j;
            }
        }
        if (h == (i + 1) % count)
            continue;
        if (h > i) {
            v.erase(v.begin() + i + 1, v.begin() + h);
        } else {
            // The excursion runs over the end of the array, so it is erased in two parts, the tail
            // first while h is still a valid index. Vertex i moves down by the h vertices removed
            // before it: with 8 vertices, i = 6 and h = 1, vertices 7 and 0 go and i becomes 5.
            v.erase(v.begin() + i + 1, v.end());
            v.erase(v.begin(), v.begin() + h);
            i -= h;
        }
        count = static_cast<int>(v.size());
        if (count < 4)
            return;
        d = std::min(d, count / 2);
    }
}

template <class T>
void StraightenVertex(std::vector<CPt2D<T>>* pts, bool closed, double tol)
{
    std::vector<CPt2D<T>>& v = *pts;
    const int n = static_cast<int>(v.size());
    if (n < 3) {
        if (closed)
            v.clear();
        return;
    }
    // A doubly linked ring over the indices keeps each removal O(1).
    std::vector<int> next(n), prev(n);
    for (int i = 0; i < n; ++i) {
        next[i] = i + 1 < n ? i + 1 : 0;
        prev[i] = i > 0 ? i - 1 : n - 1;
    }
    std::vector<char> alive(n, 1);
    int head = 0, count = n;
    const double tol2 = tol * tol;
    bool dropped = true;
    while (dropped && count >= 3) {
        dropped = false;
        // One pass visits the vertices alive at its start. The successor is read before the vertex
        // can be unlinked, so the walk goes on correctly after a removal.
        int cur = head;
        for (int seen = 0, total = count; seen < total && count >= 3; ++seen) {
            const int following = next[cur];
            const bool end = !closed && (cur == 0 || cur == n - 1);
            if (!end) {
                const CPt2D<T>& p = v[prev[cur]];
                const CPt2D<T>& w = v[cur];
                const CPt2D<T>& q = v[next[cur]];
                const double dx = double(q.x) - double(p.x), dy = double(q.y) - double(p.y);
                // The foot is clamped to the segment, which protects the tips of spikes: for p =
                // (0, 0), q = (4, 0), w = (10, 0), t = 2.5 becomes 1 and the distance is 6,
                // whereas the unbounded line would give 0 and drop w.
                const double wx = double(w.x) - double(p.x), wy = double(w.y) - double(p.y);
                const double len2 = dx * dx + dy * dy;
                // The distance to the segment p q (to p itself when p and q coincide).
                const double t = len2 > 0 ? std::clamp((wx * dx + wy * dy) / len2, 0.0, 1.0) : 0.0;
                const double ex = wx - t * dx, ey = wy - t * dy;
                if (ex * ex + ey * ey <= tol2) {
                    next[prev[cur]] = next[cur];
                    prev[next[cur]] = prev[cur];
                    alive[cur] = 0;
                    --count;
                    // The next pass starts at head, so head must stay on a live vertex.
                    if (cur == head)
                        head = following;
                    dropped = true;
                }
            }
            cur = following;
        }
    }
    if (closed && count < 3) {
        v.clear();
        return;
    }
    size_t out = 0;
    for (int i = 0; i < n; ++i)
        if (alive[i])
            v[out++] = v[i];
    v.resize(out);
}

template void StraightenVertex<float>(std::vector<CPt2D<float>>*, bool, double);
template void StraightenVertex<double>(std::vector<CPt2D<double>>*, bool, double);
template void DensifyVertex<float>(const CPt2D<float>*, int, bool, double, std::vector<CPt2D<float>>*);
template void ReduceVertex<int>(std::vector<CPt2D<int>>*, bool, double);
template void ReduceVertex<float>(std::vector<CPt2D<float>>*, bool, double);
template void ReduceVertex<double>(std::vector<CPt2D<double>>*, bool, double);
template void SmoothVertex<float>(const CPt2D<float>*, int, bool, int, std::vector<CPt2D<float>>*);
template void SmoothVertex<double>(const CPt2D<double>*, int, bool, int, std::vector<CPt2D<double>>*);
template void RemoveSpike<double>(std::vector<CPt2D<double>>*, int);

}  // namespace QOR
