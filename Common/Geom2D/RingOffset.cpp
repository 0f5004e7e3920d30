#include "Geom2D/RingOffset.h"

#include "Geom2D/Crossing.h"
#include "Geom2D/Hull.h"
#include "Geom2D/Nearest.h"
#include "Geom2D/SegGrid.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <queue>
#include <tuple>

namespace QOR {

namespace {

// Below these sizes the plain scans are as fast as the indexed ones.
constexpr int kIndexedVertices = 64;
constexpr long long kIndexedPairs = 4096;

// A grid for the edges of a long outline: cells of about two mean edge lengths.
template <class T>
void GridOver(const CPt2D<T>* pts, int n, int items, CSegGrid* grid)
{
    const CRect<T> box = BoundingRect(pts, n);
    grid->Init(double(box.left), double(box.top), double(box.right), double(box.bottom), items, EdgeCellSize(pts, n));
}

// ---------------------------------------------------------------------------------------------
// Containment of many points in one polygon: the crossing-parity test of PointInPolygon over
// only the edges whose closed y range holds the point, found through horizontal strips. Every
// edge that can change the answer (and every edge ending at the point) is in the point's strip,
// so the codes are those of PointInPolygon.
template <class T>
class CPolyLocator {
public:
    CPolyLocator(const CPt2D<T>* poly, int n) : m_p(poly), m_n(n)
    {
        if (n < kIndexedVertices)
            return;
        const CRect<T> box = BoundingRect(poly, n);
        m_y0 = double(box.top);
        const double h = double(box.bottom) - m_y0;
        m_strips = std::clamp(n / 4, 1, 1 << 16);
        m_h = h > 0 && std::isfinite(h) ? h / m_strips : 0;
        if (!(m_h > 0))
            return;
        m_cells.assign(static_cast<size_t>(m_strips), {});
        for (int i = 0; i < n; ++i) {
            const CPt2D<T>& a = poly[i];
            const CPt2D<T>& q = poly[i + 1 < n ? i + 1 : 0];
            const int s0 = Strip(std::min(double(a.y), double(q.y)));
            const int s1 = Strip(std::max(double(a.y), double(q.y)));
            for (int s = s0; s <= s1; ++s)
                m_cells[s].push_back(i);
        }
        m_indexed = true;
    }

    int Code(const CPt2D<T>& p) const
    {
        if (!m_indexed)
            return PointInPolygon(p, m_p, m_n);
        if (!(p.y == p.y))
            return PointInPolygon(p, m_p, m_n);
        int right = 0, left = 0;
        for (int i : m_cells[Strip(double(p.y))])
            if (CountEdgeCrossing(p, m_p[i], m_p[i + 1 < m_n ? i + 1 : 0], &right, &left))
                return 3;
        return ParityCode(right, left);
    }

private:
    int Strip(double y) const
    {
        const double v = (y - m_y0) / m_h;
        if (!(v > 0))
            return 0;
        if (v >= m_strips - 1)
            return m_strips - 1;
        return static_cast<int>(v);
    }

    const CPt2D<T>* m_p;
    int m_n;
    bool m_indexed = false;
    double m_y0 = 0, m_h = 0;
    int m_strips = 1;
    std::vector<std::vector<int>> m_cells;
};

// ---------------------------------------------------------------------------------------------
// The edges of a vertex array in a grid, for repeated crossing searches against it.
template <class T>
void EdgeGrid(const CPt2D<T>* pts, int n, bool closed, CSegGrid* grid)
{
    const int edges = n < 1 ? 0 : (closed && n > 1 ? n : n - 1);
    GridOver(pts, n, edges, grid);
    for (int j = 0; j < edges; ++j) {
        const CPt2D<T>& a = pts[j];
        const CPt2D<T>& b = pts[j + 1 < n ? j + 1 : 0];
        grid->Insert(j, double(a.x), double(a.y), double(b.x), double(b.y));
    }
}

// The crossings of two vertex arrays with the results of IntsecPyPy (same points, same order),
// testing only the edge pairs whose boxes can touch: the edges of B are looked up in a grid of
// A's edges (gridA, or one built here), and the pairs are then judged in the order of A's edges
// and B's. stopAtFirst ends at the first crossing, for callers that only ask whether there is one.
template <class T>
int CrossingsPyPy(const CPt2D<T>* A, int nA, bool closedA, const CPt2D<T>* B, int nB, bool closedB,
                  std::vector<CPt2D<T>>* out, std::vector<int>* edgesA, std::vector<int>* edgesB, bool stopAtFirst,
                  CSegGrid* gridA = nullptr)
{
    if (!gridA && static_cast<long long>(nA) * nB <= kIndexedPairs) {
        std::vector<CPt2D<T>> pts;
        std::vector<int> ea, eb;
        const int count = IntsecPyPy(A, nA, closedA, B, nB, closedB, &pts, &ea, &eb);
        if (out) out->swap(pts);
        if (edgesA) edgesA->swap(ea);
        if (edgesB) edgesB->swap(eb);
        return count;
    }
    if (out) out->clear();
    if (edgesA) edgesA->clear();
    if (edgesB) edgesB->clear();
    const int edgesOfB = nB < 1 ? 0 : (closedB && nB > 1 ? nB : nB - 1);
    CSegGrid local;
    if (!gridA) {
        EdgeGrid(A, nA, closedA, &local);
        gridA = &local;
    }
    std::vector<std::pair<int, int>> pairs;
    std::vector<int> cand;
    for (int j = 0; j < edgesOfB; ++j) {
        const CPt2D<T>& b0 = B[j];
        const CPt2D<T>& b1 = B[j + 1 < nB ? j + 1 : 0];
        cand.clear();
        gridA->Query(double(b0.x), double(b0.y), double(b1.x), double(b1.y), &cand);
        for (int i : cand)
            pairs.push_back({i, j});
    }
    std::sort(pairs.begin(), pairs.end());
    int count = 0;
    for (const auto& [i, j] : pairs) {
        CPt2D<T> q;
        if (!EdgesCross(A, nA, closedA, i, B, nB, closedB, j, &q))
            continue;
        if (out) out->push_back(q);
        if (edgesA) edgesA->push_back(i);
        if (edgesB) edgesB->push_back(j);
        ++count;
        if (stopAtFirst)
            return count;
    }
    return count;
}

// ---------------------------------------------------------------------------------------------
// Loop removal, the plain scan.
template <class T>
bool RemoveIntsecPlain(std::vector<CPt2D<T>>& V, bool closed)
{
    if (V.empty())
        return false;
    int N = static_cast<int>(V.size());
    CPt2D<T> prev = closed ? V[N - 1] : V[0];
    int e = closed ? 0 : 1;
    if (e >= N)
        return false;
    bool removed = false;
    while (e < N) {
        bool crossed = false;
        if (e + 2 < N) {
            const CLine2D<T> A(prev, V[e]);
            for (int f = e + 1; f <= N - 2; ++f) {
                if (e == 0 && f == N - 2)
                    continue;
                CPt2D<T> P;
                if (SegContact(A, CLine2D<T>(V[f], V[f + 1]), &P) != 1)
                    continue;
                removed = crossed = true;
                if (f - e > N / 2) {
                    std::vector<CPt2D<T>> loop(V.begin() + e, V.begin() + f + 1);
                    loop.push_back(P);
                    V.swap(loop);
                    prev = P;
                    e = 0;
                } else {
                    V.erase(V.begin() + e + 1, V.begin() + f + 1);
                    V[e] = P;
                }
                N = static_cast<int>(V.size());
                break;
            }
        }
        if (!crossed) {
            prev = V[e];
            ++e;
        }
    }
    return removed;
}

// Loop removal over a linked list of vertex slots with a grid of the edges still ahead of the
// scan: the same pairs in the same order as the plain scan, found without visiting the rest.
// Slots keep their order; removals only drop runs of slots, so slot order is vertex order.
template <class T>
class CLoopRemover {
public:
    // work < 0: no bound.
    CLoopRemover(std::vector<CPt2D<T>>& v, long long work) : m_v(v), m_work(work) {}

    // 1 when a loop was removed, 0 when none, -1 when the work ran out (m_v then as it was).
    int Run(bool closed)
    {
        const int n0 = static_cast<int>(m_v.size());
        if (n0 == 0)
            return 0;
        if (!Spend(kLoopIndexWork * n0))
            return -1;
        std::vector<CPt2D<T>> original;
        if (m_work >= 0)
            original = m_v;
        Build();
        CPt2D<T> prev = closed ? m_v[n0 - 1] : m_v[0];
        int cur = closed ? 0 : 1;
        if (cur >= n0)
            return 0;
        bool removed = false;
        std::vector<int> cand;
        while (cur >= 0) {
            bool crossed = false;
            const int pe = Position(cur);
            if (pe + 2 < m_count) {
                const CLine2D<T> A(prev, m_v[cur]);
                cand.clear();
                m_grid.Query(double(A.start.x), double(A.start.y), double(A.end.x), double(A.end.y), &cand);
                if (!Spend(1 + static_cast<long long>(cand.size()))) {
                    m_v.swap(original);
                    return -1;
                }
                std::sort(cand.begin(), cand.end());
                const int secondLast = m_prev[m_tail];
                for (int f : cand) {
                    if (f <= cur || f == m_tail || !m_alive[f])
                        continue;
                    if (pe == 0 && f == secondLast)
                        continue;
                    CPt2D<T> P;
                    if (SegContact(A, CLine2D<T>(m_v[f], m_v[m_next[f]]), &P) != 1)
                        continue;
                    removed = crossed = true;
                    if (Position(f) - pe > m_count / 2) {
                        // The loop from the current vertex to f, closed by P, is the whole result:
                        // drop the slots outside it and give P a new last slot. Slot f's edge now
                        // ends at P, a part of its old edge, so its grid cells still cover it.
                        for (int s = m_next[f];; s = m_next[s]) {
                            const bool last = s == m_tail;
                            Kill(s);
                            if (last)
                                break;
                        }
                        for (int s = m_head; s != cur; s = m_next[s])
                            Kill(s);
                        const int slot = static_cast<int>(m_v.size());
                        m_v.push_back(P);
                        m_alive.push_back(1);
                        m_next.push_back(cur);
                        m_prev.push_back(f);
                        ++m_count;
                        Add(slot, 1);
                        m_next[f] = slot;
                        m_prev[cur] = slot;
                        m_tail = slot;
                        m_head = cur;
                        prev = P;
                    } else {
                        for (int s = m_next[cur]; s != m_next[f];) {
                            const int nx = m_next[s];
                            Kill(s);
                            s = nx;
                        }
                        m_next[cur] = m_next[f];
                        m_prev[m_next[f]] = cur;
                        m_v[cur] = P;
                    }
                    break;
                }
            }
            if (!crossed) {
                prev = m_v[cur];
                cur = cur == m_tail ? -1 : m_next[cur];
            }
        }
        if (removed) {
            std::vector<CPt2D<T>> kept;
            kept.reserve(static_cast<size_t>(m_count));
            for (int s = 0; s < static_cast<int>(m_v.size()); ++s)
                if (m_alive[s])
                    kept.push_back(m_v[s]);
            m_v.swap(kept);
        }
        return removed ? 1 : 0;
    }

private:
    bool Spend(long long units)
    {
        if (m_work < 0)
            return true;
        if (units > m_work)
            return false;
        m_work -= units;
        return true;
    }

    void Build()
    {
        const int n = static_cast<int>(m_v.size());
        m_count = n;
        m_head = 0;
        m_tail = n - 1;
        m_alive.assign(n, 1);
        m_next.resize(n);
        m_prev.resize(n);
        for (int s = 0; s < n; ++s) {
            m_next[s] = s + 1 < n ? s + 1 : 0;
            m_prev[s] = s > 0 ? s - 1 : n - 1;
        }
        // Room for one new slot per loop that becomes the whole result.
        m_tree.assign(static_cast<size_t>(2 * n) + 2, 0);
        for (int s = 0; s < n; ++s)
            Add(s, 1);
        GridOver(m_v.data(), n, n, &m_grid);
        for (int s = 0; s + 1 < n; ++s)
            m_grid.Insert(s, double(m_v[s].x), double(m_v[s].y), double(m_v[s + 1].x), double(m_v[s + 1].y));
    }
    void Kill(int s)
    {
        m_alive[s] = 0;
        --m_count;
        Add(s, -1);
    }
    void Add(int s, int d)
    {
        for (int i = s + 1; i < static_cast<int>(m_tree.size()); i += i & -i)
            m_tree[i] += d;
    }
    // Number of live slots before s: the vertex index of slot s.
    int Position(int s) const
    {
        int sum = 0;
        for (int i = s; i > 0; i -= i & -i)
            sum += m_tree[i];
        return sum;
    }

    std::vector<CPt2D<T>>& m_v;
    std::vector<char> m_alive;
    std::vector<int> m_next, m_prev, m_tree;
    int m_count = 0, m_head = 0, m_tail = 0;
    long long m_work;
    CSegGrid m_grid;
};

// ---------------------------------------------------------------------------------------------
// A 2D k-d tree over fixed points that can drop points and answers the nearest live point other
// than one excluded index, the smaller index among equally near ones.
template <class T>
class CLiveTree {
public:
    explicit CLiveTree(const std::vector<CPt2D<T>>& pts) : m_p(pts)
    {
        const int n = static_cast<int>(pts.size());
        m_order.resize(n);
        for (int i = 0; i < n; ++i)
            m_order[i] = i;
        m_live.assign(n, 1);
        m_count.assign(static_cast<size_t>(n) * 2 + 2, 0);
        m_nodeOf.assign(n, -1);
        Build(0, n, 0, 1);
    }
    void Drop(int id)
    {
        if (!m_live[id])
            return;
        m_live[id] = 0;
        for (int node = m_nodeOf[id]; node >= 1; node /= 2)
            --m_count[node];
    }
    // -1 when no live point other than `exclude` exists.
    int Nearest(const CPt2D<T>& q, int exclude, double* d2) const
    {
        int best = -1;
        double bestD = 0;
        Search(0, static_cast<int>(m_order.size()), 0, 1, q, exclude, &best, &bestD);
        *d2 = bestD;
        return best;
    }

private:
    // Node `node` covers m_order[lo, hi); its point sits at the middle; children 2 node, 2 node + 1.
    void Build(int lo, int hi, int depth, int node)
    {
        if (lo >= hi)
            return;
        if (node >= static_cast<int>(m_count.size()))
            m_count.resize(static_cast<size_t>(node) + 1, 0);
        const int mid = (lo + hi) / 2;
        const int axis = depth & 1;
        std::nth_element(m_order.begin() + lo, m_order.begin() + mid, m_order.begin() + hi, [&](int a, int b) {
            const T ca = axis ? m_p[a].y : m_p[a].x, cb = axis ? m_p[b].y : m_p[b].x;
            return ca < cb || (ca == cb && a < b);
        });
        m_count[node] = hi - lo;
        m_nodeOf[m_order[mid]] = node;
        Build(lo, mid, depth + 1, 2 * node);
        Build(mid + 1, hi, depth + 1, 2 * node + 1);
        // Subtree counts include the children's points.
    }
    void Search(int lo, int hi, int depth, int node, const CPt2D<T>& q, int exclude, int* best, double* bestD) const
    {
        if (lo >= hi || node >= static_cast<int>(m_count.size()) || m_count[node] <= 0)
            return;
        const int mid = (lo + hi) / 2;
        const int id = m_order[mid];
        const int axis = depth & 1;
        if (m_live[id] && id != exclude) {
            const double d = Dist2(m_p[id], q);
            if (*best < 0 || d < *bestD || (d == *bestD && id < *best)) {
                *best = id;
                *bestD = d;
            }
        }
        const double diff = axis ? double(q.y) - double(m_p[id].y) : double(q.x) - double(m_p[id].x);
        const bool leftFirst = diff <= 0;
        const int l0 = lo, l1 = mid, r0 = mid + 1, r1 = hi;
        if (leftFirst)
            Search(l0, l1, depth + 1, 2 * node, q, exclude, best, bestD);
        else
            Search(r0, r1, depth + 1, 2 * node + 1, q, exclude, best, bestD);
        // Equal distances must still be visited for the index tie, hence <=.
        if (*best < 0 || diff * diff <= *bestD * (1 + 1e-6) + 1e-300) {
            if (leftFirst)
                Search(r0, r1, depth + 1, 2 * node + 1, q, exclude, best, bestD);
            else
                Search(l0, l1, depth + 1, 2 * node, q, exclude, best, bestD);
        }
    }

    const std::vector<CPt2D<T>>& m_p;
    std::vector<int> m_order;
    std::vector<char> m_live;
    std::vector<int> m_count;
    std::vector<int> m_nodeOf;
};

}  // namespace

template <class T>
bool RemoveIntsec(std::vector<CPt2D<T>>* v, bool closed)
{
    if (static_cast<int>(v->size()) < kIndexedVertices)
        return RemoveIntsecPlain(*v, closed);
    CLoopRemover<T> remover(*v, -1);
    return remover.Run(closed) > 0;
}

template <class T>
int RemoveIntsecWithin(std::vector<CPt2D<T>>* v, bool closed, long long work)
{
    // The plain scan's pairs are bounded by its vertex count.
    if (static_cast<int>(v->size()) < kIndexedVertices)
        return RemoveIntsecPlain(*v, closed) ? 1 : 0;
    CLoopRemover<T> remover(*v, std::max(work, 0LL));
    return remover.Run(closed);
}

namespace {

// The offset curve. keepFar = 0 is the nearest-vertex filter as defined; keepFar > 0 also keeps
// a point whose nearest vertex, though outside its own neighbourhood, lies at least keepFar
// times the offset distance away: on a staircase of pixel steps the chord normals tilt, so
// the nearest vertex of a point at the full distance may sit a few steps along the outline.
template <class T>
int OffsetCurve(const CPt2D<T>* pts, int n, bool closed, const T* dist, int nDist, bool side, double keepFar,
                std::vector<CPt2D<T>>* out)
{
    out->clear();
    if (n <= 0)
        return 0;
    std::unique_ptr<CKDNode<T, 2>> tree(ConstructKDTree(pts, n));
    CPt2D<T> prev = closed ? pts[n - 1] : pts[0];
    CPt2D<T> last(0, 0);
    const double turn = side ? -kHalfPi : kHalfPi;
    for (int i = 0; i < n; ++i) {
        const CPt2D<T> next = i < n - 1 ? pts[i + 1] : (closed ? pts[0] : pts[n - 1]);
        if (next == prev)
            continue;
        CPt2D<T> r = next;
        r.Rotate(turn, prev);
        const CPt2D<T> S = pts[i];
        const CPt2D<T> E = S + (r - prev);
        double D;
        if (nDist == 1) {
            D = double(dist[0]);
        } else {
            const double w = double(i) * (nDist - 1) / (n - 1);
            const int k = static_cast<int>(w);
            D = k + 1 >= nDist ? double(dist[nDist - 1]) : double(dist[k]) * (k + 1 - w) + double(dist[k + 1]) * (w - k);
        }
        CPt2D<T> P = last;
        if (S != E) {
            const double t = D / Distance(E, S);
            P = CPt2D<T>(static_cast<T>((1 - t) * double(S.x) + t * double(E.x)),
                         static_cast<T>((1 - t) * double(S.y) + t * double(E.y)));
            last = P;
        }
        const T q[2] = {P.x, P.y};
        const CKDNode<T, 2>* nearest = tree->ClosestNode(q);
        const int j = nearest->id;
        bool keep = i - 2 < j && j < i + 2;
        if (!keep && keepFar > 0)
            keep = Distance(P, pts[j]) >= keepFar * std::fabs(D);
        if (keep)
            out->push_back(P);
        prev = pts[i];
    }
    RemoveIntsec(out, closed);
    return static_cast<int>(out->size());
}

}  // namespace

template <class T>
int ShiftCurve(const CPt2D<T>* pts, int n, bool closed, const T* dist, int nDist, bool side, std::vector<CPt2D<T>>* out)
{
    return OffsetCurve(pts, n, closed, dist, nDist, side, 0.0, out);
}

template <class T>
bool MergePolygon(std::vector<CPt2D<T>>* a, std::vector<CPt2D<T>>* b)
{
    std::vector<CPt2D<T>>& A = *a;
    std::vector<CPt2D<T>>& B = *b;
    if (A.empty() || B.empty())
        return false;
    const int nA = static_cast<int>(A.size()), nB = static_cast<int>(B.size());
    const CRect<T> boxA = BoundingRect(A.data(), nA), boxB = BoundingRect(B.data(), nB);
    // Boxes apart: no edge of one lies in the other and the outlines cannot cross.
    if (boxA.right < boxB.left || boxB.right < boxA.left || boxA.bottom < boxB.top || boxB.bottom < boxA.top)
        return false;
    if (PolyInPolygon(B.data(), nB, true, A.data(), nA) == 1)
        return true;
    if (PolyInPolygon(A.data(), nA, true, B.data(), nB) == 1) {
        A.swap(B);
        return true;
    }
    std::vector<CPt2D<T>> P;
    std::vector<int> ea, eb;
    if (CrossingsPyPy(A.data(), nA, true, B.data(), nB, true, &P, &ea, &eb, false) != 2)
        return false;
    CPt2D<T> P0 = P[0], P1 = P[1];
    int a0 = ea[0], a1 = ea[1], b0 = eb[0], b1 = eb[1];
    if (a0 == a1) {
        if (Dist2(P1, A[a0]) < Dist2(P0, A[a0])) {
            if (b1 != 0)
                std::rotate(B.begin(), B.begin() + b1, B.end());
            const int oldB0 = b0, oldB1 = b1;
            b0 = 0;
            b1 = oldB0 - oldB1 + nB;
            std::swap(P0, P1);
        }
    } else if (b0 == b1) {
        if (Dist2(P1, B[b0]) < Dist2(P0, B[b0])) {
            std::reverse(B.begin(), B.end());
            b0 = nB - 2 - b0;
            if (b0 < 0)
                b0 = nB - 1;
            b1 = b0;
        }
    } else if (b1 < b0) {
        if (b0 != 0)
            std::rotate(B.begin(), B.begin() + b0, B.end());
        b1 = b1 - b0 + nB;
        b0 = 0;
    }
    b1 %= nB;
    // Which side of the other polygon each middle stretch lies on.
    auto stretchInside = [](const std::vector<CPt2D<T>>& X, int x0, int x1, const std::vector<CPt2D<T>>& Y) {
        const int nX = static_cast<int>(X.size()), nY = static_cast<int>(Y.size());
        if (x0 < x1) {
            for (int k = x0 + 1; k <= x1; ++k) {
                const int code = PointInPolygon(X[k], Y.data(), nY);
                if (code == 0 || code == 1)
                    return code == 1;
            }
            return true;
        }
        if (x0 == x1)
            return PointInPolygon(X[(x0 + 1) % nX], Y.data(), nY) != 1;
        return true;
    };
    const bool aIn = stretchInside(A, a0, a1, B);
    const bool bIn = stretchInside(B, b0, b1, A);
    std::vector<CPt2D<T>> na, nb;
    if (!aIn) {
        na.push_back(P0);
        for (int k = a0 + 1; k <= a1; ++k)
            na.push_back(A[k]);
        na.push_back(P1);
    } else {
        na.push_back(P1);
        for (int k = a1 + 1; k < nA; ++k)
            na.push_back(A[k]);
        for (int k = 0; k <= a0; ++k)
            na.push_back(A[k]);
        na.push_back(P0);
    }
    if (!bIn) {
        for (int k = b0 + 1; k <= b1; ++k)
            nb.push_back(B[k]);
    } else {
        for (int k = b1 + 1; k < nB; ++k)
            nb.push_back(B[k]);
        for (int k = 0; k <= b0; ++k)
            nb.push_back(B[k]);
    }
    if (aIn == bIn)
        std::reverse(nb.begin(), nb.end());
    na.insert(na.end(), nb.begin(), nb.end());
    A.swap(na);
    B.clear();
    return true;
}

template <class T>
bool CRing2D<T>::GenORim(T d)
{
    orim.clear();
    std::vector<std::vector<CPt2D<T>>> list;
    for (const std::vector<CPt2D<T>>& H : irims) {
        // An empty hole has nothing to grow; taking it along would force the hull of step 6.
        if (H.empty())
            continue;
        if (!(d > 0)) {
            list.push_back(H);
            continue;
        }
        const int nh = static_cast<int>(H.size());
        std::vector<CPt2D<T>> P;
        ShiftCurve(H.data(), nh, true, &d, 1, Area2(H.data(), nh) > 0, &P);
        const CPolyLocator<T> locator(H.data(), nh);
        P.erase(std::remove_if(P.begin(), P.end(), [&](const CPt2D<T>& p) { return locator.Code(p) != 0; }), P.end());
        if (P.size() >= 3)
            list.push_back(std::move(P));
    }
    for (size_t n = 0; n < list.size();) {
        bool merged = false;
        for (size_t i = n + 1; i < list.size(); ++i)
            if (MergePolygon(&list[n], &list[i])) {
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
                merged = true;
                break;
            }
        n = merged ? 0 : n + 1;
    }
    if (list.empty())
        return false;
    if (list.size() == 1) {
        orim.swap(list[0]);
        return true;
    }
    std::vector<CPt2D<T>> all;
    for (const std::vector<CPt2D<T>>& L : list)
        all.insert(all.end(), L.begin(), L.end());
    if constexpr (std::is_same_v<T, double>) {
        ConvexHullRing(all.data(), static_cast<int>(all.size()), this);
    } else {
        ConvexHull(all.data(), static_cast<int>(all.size()), &orim);
    }
    if (!irims.empty() && Area2(irims[0].data(), static_cast<int>(irims[0].size())) *
                                  Area2(orim.data(), static_cast<int>(orim.size())) < 0)
        std::reverse(orim.begin(), orim.end());
    return true;
}

namespace {

// The near list of the wall: offset segments k that pass closer than 0.8 d to some vertex of
// the source rim, found through a k-d tree of the source vertices. With window > 0 a vertex
// within window steps along the rim (cyclically for a closed rim) of the source vertices
// nearest to the segment's ends is the segment's own neighbourhood and does not count.
template <class T>
std::vector<int> NearSegments(const std::vector<CPt2D<T>>& O, bool closed, const CPt2D<T>* src, int n, T d, int window)
{
    std::vector<int> nearList;
    const int m = static_cast<int>(O.size());
    const int segs = closed ? m : m - 1;
    std::unique_ptr<CKDNode<T, 2>> tree(ConstructKDTree(src, n));
    const double limit = 0.8 * double(d);
    std::vector<int> ids;
    auto own = [&](int id, int base) {
        int gap = id > base ? id - base : base - id;
        if (closed)
            gap = std::min(gap, n - gap);
        return gap <= window;
    };
    for (int k = 0; k < segs; ++k) {
        const CLine2D<T> seg(O[k], O[k + 1 < m ? k + 1 : 0]);
        const double half = seg.Length() / 2;
        const double reach = (half + limit) * (1 + 1e-9) + 1e-9;
        const double c[2] = {(double(seg.start.x) + double(seg.end.x)) / 2, (double(seg.start.y) + double(seg.end.y)) / 2};
        const T q[2] = {static_cast<T>(c[0]), static_cast<T>(c[1])};
        ids.clear();
        // The rounded centre may sit slightly off; widen the search by a little more.
        tree->NearbyPoints(q, reach * reach * (1 + 1e-6) + 1e-6, &ids);
        int ia = -1, ib = -1;
        if (window > 0) {
            const T pa[2] = {seg.start.x, seg.start.y}, pb[2] = {seg.end.x, seg.end.y};
            ia = tree->ClosestNode(pa)->id;
            ib = tree->ClosestNode(pb)->id;
        }
        for (int id : ids) {
            if (window > 0 && (own(id, ia) || own(id, ib)))
                continue;
            if (DistPtSeg(src[id], seg, static_cast<CPt2D<T>*>(nullptr)) < limit) {
                nearList.push_back(k);
                break;
            }
        }
    }
    return nearList;
}

// The pairing of the wall: repeatedly the start S_i and end E_j (i != j, each unused) at the
// smallest squared distance, the smaller i and then the smaller j on ties. The nearest unused
// end of every start sits in a queue; an entry whose end has been taken is renewed.
template <class T>
std::vector<CPt2D<int>> PairNearSegments(const std::vector<CPt2D<T>>& O, const std::vector<int>& nearList)
{
    const int K = static_cast<int>(nearList.size());
    const int m = static_cast<int>(O.size());
    std::vector<CPt2D<T>> S(static_cast<size_t>(K)), E(static_cast<size_t>(K));
    std::vector<int> endIndex(static_cast<size_t>(K));
    for (int k = 0; k < K; ++k) {
        S[k] = O[nearList[k]];
        endIndex[k] = nearList[k] + 1 == m ? 0 : nearList[k] + 1;
        E[k] = O[endIndex[k]];
    }
    std::vector<CPt2D<int>> intervals;
    if (K < 2)
        return intervals;
    CLiveTree<T> ends(E);
    using Entry = std::tuple<double, int, int>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue;
    for (int i = 0; i < K; ++i) {
        double d2;
        const int j = ends.Nearest(S[i], i, &d2);
        if (j >= 0)
            queue.emplace(d2, i, j);
    }
    std::vector<char> endUsed(static_cast<size_t>(K), 0);
    while (!queue.empty()) {
        const auto [d2, i, j] = queue.top();
        queue.pop();
        if (endUsed[j]) {
            double nd;
            const int nj = ends.Nearest(S[i], i, &nd);
            if (nj >= 0)
                queue.emplace(nd, i, nj);
            continue;
        }
        endUsed[j] = 1;
        ends.Drop(j);
        intervals.push_back(CPt2D<int>(std::min(nearList[i], endIndex[j]), std::max(nearList[i], endIndex[j])));
    }
    return intervals;
}

// True when the rim has an inside corner of the wall (a reflex vertex for the inward offset)
// turning more than 45 degrees between two edges longer than d. There the chord normals of
// coarse edges leave the wall far from the asked distance, and the near test flags both offset
// segments beside the corner, which would cut the corner vertex away.
template <class T>
bool HasSharpInsideCorner(const std::vector<CPt2D<T>>& rim, bool closed, double area2, T d)
{
    const int n = static_cast<int>(rim.size());
    const double dd = double(d);
    for (int i = closed ? 0 : 1; i < (closed ? n : n - 1); ++i) {
        const CPt2D<T>& P = rim[i == 0 ? n - 1 : i - 1];
        const CPt2D<T>& V = rim[i];
        const CPt2D<T>& N = rim[i + 1 < n ? i + 1 : 0];
        const CPt2D<T> u = V - P, w = N - V;
        const double lu = u.Norm(), lw = w.Norm();
        if (!(lu > dd) || !(lw > dd))
            continue;
        const double cr = double(u.x) * double(w.y) - double(u.y) * double(w.x);
        const double dt = double(u.x) * double(w.x) + double(u.y) * double(w.y);
        if (cr * area2 > 0 && std::fabs(std::atan2(cr, dt)) > kPi / 4)
            return true;
    }
    return false;
}

// The rim with extra vertices on every edge longer than the spacing, so that each offset vertex
// moves along its own edge's normal.
template <class T>
std::vector<CPt2D<T>> Densify(const std::vector<CPt2D<T>>& rim, bool closed, double spacing)
{
    const int n = static_cast<int>(rim.size());
    const double perimeter = Length(rim.data(), n, closed);
    // At most about 32 thousand vertices, whatever the ratio of the outline to d: the searches of
    // the offset grow faster than the count (a million took minutes along straight edges). Past
    // that the spacing grows, and sharp corners keep the plain offset's corner rule.
    if (perimeter / spacing > double(1 << 15))
        spacing = perimeter / double(1 << 15);
    std::vector<CPt2D<T>> out;
    for (int i = 0; i < n; ++i) {
        out.push_back(rim[i]);
        if (i + 1 == n && !closed)
            break;
        const CPt2D<T>& a = rim[i];
        const CPt2D<T>& b = rim[i + 1 < n ? i + 1 : 0];
        const double len = Distance(a, b);
        if (!(len > spacing))
            continue;
        const int m = static_cast<int>(std::ceil(len / spacing));
        for (int k = 1; k < m; ++k) {
            const double t = double(k) / m;
            out.push_back(CPt2D<T>(static_cast<T>(double(a.x) + (double(b.x) - double(a.x)) * t),
                                   static_cast<T>(double(a.y) + (double(b.y) - double(a.y)) * t)));
        }
    }
    return out;
}

}  // namespace

template <class T>
bool CRing2D<T>::GenIRim(T d, bool closed, CPt2D<T>* endPoint)
{
    irims.clear();
    const int n = static_cast<int>(orim.size());
    if (n < 3)
        return false;
    double a;
    if (!closed && endPoint) {
        orim.push_back(*endPoint);
        a = Area2(orim.data(), n + 1);
        orim.pop_back();
    } else {
        a = Area2(orim.data(), n);
    }
    // Sharp inside corners between long edges: offset a densified copy of the rim instead, which
    // gives the wall at distance d along every edge; other rims keep the plain construction.
    std::vector<CPt2D<T>> dense;
    const CPt2D<T>* src = orim.data();
    int ns = n;
    if (d > 0 && HasSharpInsideCorner(orim, closed, a, d)) {
        dense = Densify(orim, closed, double(d) / 4);
        src = dense.data();
        ns = static_cast<int>(dense.size());
    }
    // The steps of the wall for one offset filter and near test; the rims that remain.
    std::unique_ptr<CSegGrid> outerGrid;
    auto build = [&](double keepFar, int window) {
        std::vector<std::vector<CPt2D<T>>> rims;
        std::vector<CPt2D<T>> O;
        OffsetCurve(src, ns, closed, &d, 1, a < 0, keepFar, &O);
        if (closed) {
            const CPolyLocator<T> locator(orim.data(), n);
            O.erase(std::remove_if(O.begin(), O.end(), [&](const CPt2D<T>& p) { return locator.Code(p) == 0; }), O.end());
        }
        if (O.size() < 3)
            return rims;
        const std::vector<int> nearList = NearSegments(O, closed, src, ns, d, window);
        if (!closed)
            for (int k = ns - 1; k >= 0; --k)
                O.push_back(src[k]);
        std::vector<CPt2D<int>> iv = PairNearSegments(O, nearList);
        // Clean-up: a later interval nested in an earlier one moves in front of it; two that
        // overlap are both dropped.
        for (size_t k = 0; k < iv.size();) {
            bool again = false;
            for (size_t j = k + 1; j < iv.size(); ++j) {
                const bool firstIn = iv[j].x > iv[k].x && iv[j].x < iv[k].y;
                const bool lastIn = iv[j].y > iv[k].x && iv[j].y < iv[k].y;
                if (firstIn && lastIn) {
                    std::swap(iv[k], iv[j]);
                    again = true;
                    break;
                }
                if (firstIn || lastIn) {
                    iv.erase(iv.begin() + static_cast<std::ptrdiff_t>(j));
                    iv.erase(iv.begin() + static_cast<std::ptrdiff_t>(k));
                    again = true;
                    break;
                }
            }
            if (!again)
                ++k;
        }
        const T twoD = d + d;
        if (iv.size() >= 2) {
            for (size_t k = 0; k + 1 < iv.size(); ++k) {
                const int f = iv[k].x, l = iv[k].y;
                if (f < 0 || l >= static_cast<int>(O.size()) || f > l)
                    continue;
                if (Distance(O[f], O[l]) > double(twoD))
                    continue;
                if (l - f >= 2)
                    rims.emplace_back(O.begin() + f, O.begin() + l + 1);
                O.erase(O.begin() + f, O.begin() + l + 1);
                for (size_t j = k + 1; j < iv.size(); ++j) {
                    if (iv[j].x > f) iv[j].x -= l - f + 1;
                    if (iv[j].y > f) iv[j].y -= l - f + 1;
                }
            }
        }
        if (O.size() >= 3)
            rims.push_back(std::move(O));
        for (size_t k = 0; k < rims.size();) {
            std::vector<CPt2D<T>>& rim = rims[k];
            RemoveIntsec(&rim, true);
            if (rim.size() >= 3 && !outerGrid && static_cast<long long>(n) * static_cast<long long>(rim.size()) > kIndexedPairs) {
                outerGrid = std::make_unique<CSegGrid>();
                EdgeGrid(orim.data(), n, closed, outerGrid.get());
            }
            if (rim.size() < 3 || CrossingsPyPy(orim.data(), n, closed, rim.data(), static_cast<int>(rim.size()), true,
                                                static_cast<std::vector<CPt2D<T>>*>(nullptr), nullptr, nullptr, true,
                                                outerGrid.get()) > 0) {
                rims.erase(rims.begin() + static_cast<std::ptrdiff_t>(k));
                continue;
            }
            ++k;
        }
        return rims;
    };
    irims = build(0, 0);
    // A closed rim whose wall was lost entirely: on pixel staircases the tilted chord normals
    // drop long runs of points and bring offset segments within 0.8 d of the outline's own
    // corners, so the cut-down wall crosses the outline. Build it again keeping points that lie
    // far enough from every vertex, and judging nearness only against vertices beyond the
    // segment's own stretch of outline (pinches stay detected).
    if (irims.empty() && closed && d > 0) {
        const double step = EdgeCellSize(src, ns) / 2;
        const double reach = step > 0 ? std::ceil(3 * double(d) / step) + 1 : 1;
        irims = build(0.8, static_cast<int>(std::min(reach, double(ns / 4 + 1))));
    }
    // Judged before an open rim's band moves into the outer rim, so that a built band counts as
    // success and only a band whose every piece was removed as failure.
    const bool built = !irims.empty();
    if (!closed && built) {
        size_t best = 0;
        T bestArea = 0;
        for (size_t k = 0; k < irims.size(); ++k) {
            const CRect<T> box = QOR::BoundingRect(irims[k].data(), static_cast<int>(irims[k].size()));
            const T area = box.Width() * box.Height();
            if (area > bestArea) {
                bestArea = area;
                best = k;
            }
        }
        orim = irims[best];
        irims.erase(irims.begin() + static_cast<std::ptrdiff_t>(best));
    }
    return built;
}

template int ShiftCurve<float>(const CPt2D<float>*, int, bool, const float*, int, bool, std::vector<CPt2D<float>>*);
template int ShiftCurve<double>(const CPt2D<double>*, int, bool, const double*, int, bool, std::vector<CPt2D<double>>*);
template bool MergePolygon<float>(std::vector<CPt2D<float>>*, std::vector<CPt2D<float>>*);
template bool MergePolygon<double>(std::vector<CPt2D<double>>*, std::vector<CPt2D<double>>*);
template bool RemoveIntsec<float>(std::vector<CPt2D<float>>*, bool);
template bool RemoveIntsec<double>(std::vector<CPt2D<double>>*, bool);
template int RemoveIntsecWithin<float>(std::vector<CPt2D<float>>*, bool, long long);
template int RemoveIntsecWithin<double>(std::vector<CPt2D<double>>*, bool, long long);
template bool CRing2D<float>::GenORim(float);
template bool CRing2D<double>::GenORim(double);
template bool CRing2D<float>::GenIRim(float, bool, CPt2D<float>*);
template bool CRing2D<double>::GenIRim(double, bool, CPt2D<double>*);

}  // namespace QOR
