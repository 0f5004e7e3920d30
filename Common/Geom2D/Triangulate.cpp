#include "Geom2D/Triangulate.h"

#include "Geom2D/Crossing.h"
#include "Geom2D/Nearest.h"
#include "Geom2D/Polygon.h"
#include "Geom2D/PolygonIndex.h"
#include "Geom2D/SegGrid.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <climits>
#include <cstring>
#include <functional>
#include <memory>
#include <string_view>
#include <unordered_map>

namespace QOR {

namespace {

// Cross product of two coordinate differences: differences in T, products in double.
template <class T>
double CrossD(const CPt2D<T>& a, const CPt2D<T>& b)
{
    return double(a.x) * double(b.y) - double(a.y) * double(b.x);
}

int Sign(double v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

// The edge index of ear clipping: which vertices' edges a diagonal is tested against. It gives
// the candidates CSegGrid would give with every edge registered as it comes (cells of about one
// vertex each; an edge too long to sample in a list every query returns; the newest, unmerged
// registrations found through the box of cells around a query's ends; every id when a query has
// more samples than a quarter of the merged registrations), so the ears are the same. CSegGrid
// keeps every registration in one sorted array, where a vertex whose edge grew many times fills
// its cells with copies of itself; here a cell lists every id once, ids of removed vertices leave
// the lists as queries pass them, and only the count of the registrations is kept.
class CEarEdgeGrid : private CSegGridCells {
public:
    // A grid of about `items` cells over the box. live: the clipper's live flags (0 removed).
    void Init(double x0, double y0, double x1, double y1, int items, const char* live)
    {
        m_live = live;
        InitCells(x0, y0, x1, y1, items);
        m_limit = std::max(64, items / 8);
        // A box of extreme shape has far more cells than items: its cells are then hashed.
        const uint64_t cells = uint64_t(m_nx) * uint64_t(m_ny);
        m_dense = cells <= 8 * uint64_t(std::max(items, 1)) + 4096;
        m_head.assign(m_dense ? size_t(cells) : 0, -1);
        m_seen.assign(m_dense ? size_t(cells) : 0, 0u);
        m_sparse.clear();
        m_entries.clear();
        m_entries.reserve(size_t(std::max(items, 1)) * 2);
        m_free = -1;
        m_tail.clear();
        m_merged = 0;
        m_large.clear();
        m_inLarge.assign(size_t(std::max(items, 0)), 0);
        m_stamp.assign(size_t(std::max(items, 0)), 0u);
        m_round = 0;
    }

    // Registers id along the segment.
    void Insert(int id, double xa, double ya, double xb, double yb)
    {
        const int samples = Samples(xa, ya, xb, yb);
        if (samples < 0 || samples > m_limit) {
            if (!m_inLarge[size_t(id)]) {
                m_inLarge[size_t(id)] = 1;
                m_large.push_back(id);
            }
            return;
        }
        int lastC = -1, lastR = -1;
        for (int k = 0; k <= samples; ++k) {
            const double t = samples == 0 ? 0 : double(k) / samples;
            const int c = Col(xa + (xb - xa) * t), r = Row(ya + (yb - ya) * t);
            if (c != lastC || r != lastR)
                m_tail.push_back({c, r, id});
            lastC = c;
            lastR = r;
        }
    }

    // Appends the live candidate ids of the segment, each once; false, with nothing appended,
    // when every id is a candidate.
    bool Query(double xa, double ya, double xb, double yb, std::vector<int>* ids)
    {
        if (++m_round == 0) {
            std::fill(m_stamp.begin(), m_stamp.end(), 0u);
            std::fill(m_seen.begin(), m_seen.end(), 0u);
            for (auto& cell : m_sparse)
                cell.second.seen = 0;
            m_round = 1;
        }
        if (m_tail.size() > 64 && double(m_tail.size()) * m_tail.size() > double(m_merged))
            Merge();
        const int samples = Samples(xa, ya, xb, yb);
        if (samples < 0 || samples > static_cast<int>(m_merged / 4 + 16))
            return false;
        for (size_t i = 0; i < m_large.size();) {
            const int id = m_large[i];
            if (m_live[id] == 0) {
                m_large[i] = m_large.back();
                m_large.pop_back();
                continue;
            }
            Take(id, ids);
            ++i;
        }
        if (!m_tail.empty()) {
            const int c0 = std::max(std::min(Col(xa), Col(xb)) - 1, 0), c1 = std::min(std::max(Col(xa), Col(xb)) + 1, m_nx - 1);
            const int r0 = std::max(std::min(Row(ya), Row(yb)) - 1, 0), r1 = std::min(std::max(Row(ya), Row(yb)) + 1, m_ny - 1);
            for (const STailEntry& e : m_tail)
                if (e.col >= c0 && e.col <= c1 && e.row >= r0 && e.row <= r1 && m_live[e.id] != 0)
                    Take(e.id, ids);
        }
        int lastC = INT_MIN, lastR = INT_MIN;
        for (int k = 0; k <= samples; ++k) {
            const double t = samples == 0 ? 0 : double(k) / samples;
            const int c = Col(xa + (xb - xa) * t), r = Row(ya + (yb - ya) * t);
            if (c == lastC && r == lastR)
                continue;
            lastC = c;
            lastR = r;
            for (int rr = std::max(r - 1, 0); rr <= std::min(r + 1, m_ny - 1); ++rr)
                for (int cc = std::max(c - 1, 0); cc <= std::min(c + 1, m_nx - 1); ++cc)
                    Walk(cc, rr, ids);
        }
        return true;
    }

private:
    struct SEntry {
        int id;
        int next;   // the cell's next entry, -1 at the end
    };
    struct STailEntry {
        int col, row, id;
    };
    struct SSparseCell {
        int head = -1;
        unsigned seen = 0;
    };

    void Take(int id, std::vector<int>* ids)
    {
        if (m_stamp[size_t(id)] != m_round) {
            m_stamp[size_t(id)] = m_round;
            ids->push_back(id);
        }
    }

    // The cell's first entry and its visit stamp; null when a sparse grid has no such cell
    // (and create is false).
    int* Head(int c, int r, unsigned** seen, bool create)
    {
        const uint64_t key = Key(c, r);
        if (m_dense) {
            *seen = &m_seen[size_t(key)];
            return &m_head[size_t(key)];
        }
        auto found = m_sparse.find(key);
        if (found == m_sparse.end()) {
            if (!create)
                return nullptr;
            found = m_sparse.emplace(key, SSparseCell()).first;
        }
        *seen = &found->second.seen;
        return &found->second.head;
    }

    // Takes the live ids of a cell once a query, dropping those of removed vertices.
    void Walk(int c, int r, std::vector<int>* ids)
    {
        unsigned* seen = nullptr;
        int* link = Head(c, r, &seen, false);
        if (!link || *seen == m_round)
            return;
        *seen = m_round;
        while (*link >= 0) {
            SEntry& e = m_entries[size_t(*link)];
            if (m_live[e.id] == 0) {
                const int dropped = *link;
                *link = e.next;
                e.next = m_free;
                m_free = dropped;
                continue;
            }
            Take(e.id, ids);
            link = &e.next;
        }
    }

    // The newest registrations join the cells' lists, each id once in a cell.
    void Merge()
    {
        m_merged += m_tail.size();
        for (const STailEntry& t : m_tail) {
            if (m_live[t.id] == 0)
                continue;
            unsigned* seen = nullptr;
            int* head = Head(t.col, t.row, &seen, true);
            bool listed = false;
            for (int e = *head; e >= 0 && !listed; e = m_entries[size_t(e)].next)
                listed = m_entries[size_t(e)].id == t.id;
            if (listed)
                continue;
            int e = m_free;
            if (e >= 0) {
                m_free = m_entries[size_t(e)].next;
                m_entries[size_t(e)] = {t.id, *head};
            } else {
                e = static_cast<int>(m_entries.size());
                m_entries.push_back({t.id, *head});
            }
            *head = e;
        }
        m_tail.clear();
    }

    const char* m_live = nullptr;
    int m_limit = 64;
    bool m_dense = true;
    std::vector<int> m_head;         // dense cells: first entry, -1 for none
    std::vector<unsigned> m_seen;    // dense cells: the query that last walked the cell
    std::unordered_map<uint64_t, SSparseCell> m_sparse;
    std::vector<SEntry> m_entries;
    int m_free = -1;                 // first entry free to be taken again
    std::vector<STailEntry> m_tail;  // registrations not yet merged
    size_t m_merged = 0;             // registrations merged so far, copies counted
    std::vector<int> m_large;        // ids of segments too long to sample
    std::vector<char> m_inLarge;
    std::vector<unsigned> m_stamp;
    unsigned m_round = 0;
};

// Ear clipping over a doubly linked list of live vertices. The list gives the same neighbours as
// walking the live flags; the grid narrows the scan of live edges against a diagonal.
template <class T>
class CEarClipper {
public:
    CEarClipper(const CPt2D<T>* pts, int n, int s, bool slivers) : m_p(pts), m_n(n), m_s(s)
    {
        m_live.assign(n, 1);
        m_ear.assign(n, 0);
        m_prev.resize(n);
        m_next.resize(n);
        m_pos.resize(n);
        for (int i = 0; i < n; ++i) {
            m_prev[i] = i == 0 ? n - 1 : i - 1;
            m_next[i] = i + 1 == n ? 0 : i + 1;
        }
        // A sliver ear's apex lies closer to its base than a coordinate's last few bits: stored
        // as float (or with fewer bits) its corners fall on one line, a triangle of zero area.
        // Such ears wait until no other is left; clipping a neighbour usually fattens them.
        const CRect<T> box = BoundingRect(pts, n);
        const double reach = std::max({std::abs(double(box.left)), std::abs(double(box.right)), std::abs(double(box.top)),
                                       std::abs(double(box.bottom))});
        m_sliverHeight2 = slivers ? reach * reach * std::ldexp(1.0, -28) : -1;
        const double w = double(box.right) - double(box.left), h = double(box.bottom) - double(box.top);
        m_sliverRank = 4 * (w * w + h * h) + 1;
        m_useGrid = n >= 48;
        if (m_useGrid) {
            m_grid.Init(double(box.left), double(box.top), double(box.right), double(box.bottom), n, m_live.data());
            for (int i = 0; i < n; ++i)
                RegisterEdge(i);
        }
    }

    int Run(std::vector<int>* tris)
    {
        // First pass; a spike's removal sends the pass back to its previous vertex.
        for (int i = 0; i < m_n; ++i) {
            double score = 0;
            m_ear[i] = EarTest(i, &score);
            if (m_live[i] == 2) {
                const int p = m_prev[i];
                Unlink(i);
                if (p < i) {
                    Dequeue(p);
                    i = p - 1;
                }
                continue;
            }
            if (m_ear[i])
                Enqueue(i, score);
        }
        while (!m_queue.empty()) {
            const auto first = m_queue.begin();
            const int v = first->second;
            m_queue.erase(first);
            m_ear[v] = 0;
            const int p = m_prev[v], q = m_next[v];
            if (p == q || p == v)
                break;
            tris->push_back(p);
            tris->push_back(v);
            tris->push_back(q);
            Unlink(v);
            Dequeue(p);
            Dequeue(q);
            for (int w : {p, q}) {
                double score = 0;
                m_ear[w] = EarTest(w, &score);
                if (m_ear[w])
                    Enqueue(w, score);
            }
        }
        std::vector<int> rest;
        for (int i = 0; i < m_n && rest.size() < 4; ++i)
            if (m_live[i] == 1)
                rest.push_back(i);
        if (rest.size() == 3)
            tris->insert(tris->end(), rest.begin(), rest.end());
        m_stoppedEarly = rest.size() > 3;
        return static_cast<int>(tris->size() / 3);
    }

    // More than three vertices were left without an ear (a self-touching polygon).
    bool StoppedEarly() const { return m_stoppedEarly; }
    // The bound below which an ear is a sliver: c * c <= this * longest side squared, with c
    // twice the ear's area.
    double SliverHeight2() const { return m_sliverHeight2; }

private:
    void RegisterEdge(int j)
    {
        const CPt2D<T>& a = m_p[j];
        const CPt2D<T>& b = m_p[m_next[j]];
        m_grid.Insert(j, double(a.x), double(a.y), double(b.x), double(b.y));
    }

    void Unlink(int v)
    {
        m_live[v] = 0;
        const int p = m_prev[v], q = m_next[v];
        m_next[p] = q;
        m_prev[q] = p;
        if (m_useGrid && p != v)
            RegisterEdge(p);
    }

    void Enqueue(int v, double score) { m_pos[v] = m_queue.insert(std::make_pair(score, v)); }
    void Dequeue(int v)
    {
        if (m_ear[v]) {
            m_queue.erase(m_pos[v]);
            m_ear[v] = 0;
        }
    }

    // The ear test of v; may drop v as a duplicate or mark it as a spike (flag 2).
    bool EarTest(int v, double* score)
    {
        if (m_live[v] == 0)
            return false;
        const int p = m_prev[v], q = m_next[v];
        if (p == q || p == v)
            return false;
        const CPt2D<T>& P = m_p[p];
        const CPt2D<T>& Q = m_p[q];
        const CPt2D<T>& W = m_p[v];
        const double c = CrossD(Q - P, W - P);
        if (c == 0) {
            if (W == P || W == Q) {
                Unlink(v);
                return false;
            }
            const double pq = Dist2(P, Q);
            if (Dist2(W, P) > pq || Dist2(W, Q) > pq)
                m_live[v] = 2;
            return false;
        }
        if (!ConeTest(p, q) || !ConeTest(q, p))
            return false;
        const CLine2D<T> diag(P, Q);
        auto blocks = [&](int j) {
            const int k = m_next[j];
            if (j == p || j == q || k == p || k == q || k == j)
                return false;
            const int code = ClassifySegSeg(diag, CLine2D<T>(m_p[j], m_p[k]));
            return code > 0 && (code & 6) == 0;
        };
        m_ids.clear();
        if (m_useGrid && m_grid.Query(double(P.x), double(P.y), double(Q.x), double(Q.y), &m_ids)) {
            for (int j : m_ids)
                if (blocks(j))
                    return false;
        } else {
            int j = v;
            do {
                if (blocks(j))
                    return false;
                j = m_next[j];
            } while (j != v);
        }
        *score = Dist2(W, P) + Dist2(Q, P) + Dist2(W, Q);
        const double longest = std::max({Dist2(W, P), Dist2(Q, P), Dist2(W, Q)});
        // Among slivers the fattest goes first: its neighbours' ears then span more of the rim.
        if (c * c <= m_sliverHeight2 * longest)
            *score = m_sliverRank * (2 - c * c / (m_sliverHeight2 * longest));
        return true;
    }

    // The diagonal a -> b leaves a into the polygon's inside.
    bool ConeTest(int a, int b) const
    {
        const int a0 = m_prev[a], a1 = m_next[a];
        const CPt2D<T>& A = m_p[a];
        const CPt2D<T>& B = m_p[b];
        int turn = Sign(CrossD(m_p[a1] - m_p[a0], A - m_p[a0]));
        if (turn == 0) {
            const double d01 = Dist2(m_p[a0], m_p[a1]);
            turn = d01 > Dist2(A, m_p[a1]) && d01 > Dist2(A, m_p[a0]) ? 1 : 0;
        }
        if (turn == 0)
            return false;
        const CPt2D<T> ab = B - A;
        int c = m_prev[a];
        while (c != a && CrossD(m_p[c] - A, ab) == 0)
            c = m_prev[c];
        int d = m_next[a];
        while (d != a && CrossD(m_p[d] - A, ab) == 0)
            d = m_next[d];
        if (c == a || d == a || c == d)
            return false;
        const int h = m_s * Sign(CrossD(m_p[c] - A, ab));
        const int m = m_s * Sign(CrossD(m_p[d] - B, A - B));
        if (m_s * turn > 0)
            return h > 0 && m > 0;
        return !(h < 0 && m < 0);
    }

    const CPt2D<T>* m_p;
    int m_n;
    int m_s;
    std::vector<char> m_live, m_ear;
    std::vector<int> m_prev, m_next;
    std::multimap<double, int> m_queue;
    std::vector<std::multimap<double, int>::iterator> m_pos;
    double m_sliverHeight2 = 0;   // squared apex height below which an ear is a sliver
    double m_sliverRank = 0;      // slivers score between this and twice this: above every other ear
    bool m_stoppedEarly = false;
    bool m_useGrid = false;
    CEarEdgeGrid m_grid;
    std::vector<int> m_ids;
};

// Twice the signed area of a b c, differences and products in double: the differences of float
// corners are exact, so the sign of a sliver's area is its corners' own (differences in float
// can turn a nearly straight corner over).
template <class T>
double TriCross(const CPt2D<T>& a, const CPt2D<T>& b, const CPt2D<T>& c)
{
    const double ux = double(b.x) - double(a.x), uy = double(b.y) - double(a.y);
    const double vx = double(c.x) - double(a.x), vy = double(c.y) - double(a.y);
    return ux * vy - uy * vx;
}

template <class T>
double LongestSide2(const CPt2D<T>& a, const CPt2D<T>& b, const CPt2D<T>& c)
{
    return std::max({Dist2(a, b), Dist2(b, c), Dist2(c, a)});
}

// The square of the sine of the smallest angle of the triangle a b c: twice its area squared
// over the squares of its two longer sides (which meet at that angle, never above 60 degrees),
// products of the float sides in double, so that a sliver's angle of 1e-9 comes out as such.
template <class T>
double SmallestAngleSine2(const CPt2D<T>& a, const CPt2D<T>& b, const CPt2D<T>& c)
{
    const double cross = TriCross(a, b, c);
    double s0 = Dist2(a, b), s1 = Dist2(b, c), s2 = Dist2(c, a);
    // The two longer sides: drop the shortest.
    if (s0 < s1) std::swap(s0, s1);
    if (s1 < s2) std::swap(s1, s2);
    if (s0 < s1) std::swap(s0, s1);
    const double product = s0 * s1;
    return product > 0 ? cross * cross / product : 0.0;
}

// Ear clipping must take an ear whose apex lies nearly on its base when no other is left: the
// triangle of a vertex nearly on the line of its neighbours, or of a rim that turns back on
// itself for a step within the rounding of its points; and it fans from a corner nearly in line
// with a straight run of the rim (whose points lie exactly on one line, so that no two of its
// sides form a triangle) onto the whole run, a fan of needles. Two passes turn diagonals as
// Lawson's flips turn them: the diagonal of two triangles that form a convex quadrilateral goes
// to its other two corners when that raises what the pass raises, and the four sides round a
// turned diagonal are looked at again, so that a fan gives way triangle by triangle from its
// end. The first pass starts from the needles (a smallest angle below 2^-14) and raises the
// smaller of the pair's smallest angles where one of them is a needle (the Delaunay choice); the
// second starts from the triangles whose apex height over their longest side is within the
// clipper's bound (sliverHeight2, that height squared) and raises the smaller of the pair's
// heights where one of them is that low, no angle falling below 2^-20 or the pair's own. Each
// turn raises the sorted list of what its pass raises, so the passes end; they are bounded all
// the same. The triangles keep their turning and their number.
template <class T>
void TurnSliverDiagonals(const CPt2D<T>* p, double sliverHeight2, std::vector<int>* tris)
{
    std::vector<int>& t = *tris;
    const size_t count = t.size() / 3;
    // The squares of the sines of 2^-14 and 2^-20.
    constexpr double kThinSine2 = 1.0 / (16384.0 * 16384.0);
    constexpr double kNeedleSine2 = kThinSine2 / 4096;
    auto heightOf = [&](int a, int b, int c) {
        const double cross = TriCross(p[a], p[b], p[c]);
        const double longest = LongestSide2(p[a], p[b], p[c]);
        return longest > 0 ? cross * cross / longest : 0.0;
    };
    auto angleOf = [&](int a, int b, int c) { return SmallestAngleSine2(p[a], p[b], p[c]); };
    auto corner = [&](size_t k, int j) { return t[3 * k + size_t(j)]; };
    auto low = [&](size_t k) { return heightOf(corner(k, 0), corner(k, 1), corner(k, 2)) <= sliverHeight2; };
    auto needle = [&](size_t k) { return angleOf(corner(k, 0), corner(k, 1), corner(k, 2)) < kThinSine2; };
    double turning = 0;
    bool any = false;
    for (size_t k = 0; k < count; ++k) {
        turning += TriCross(p[corner(k, 0)], p[corner(k, 1)], p[corner(k, 2)]);
        any = any || low(k) || needle(k);
    }
    if (!any || turning == 0)
        return;
    // The turning of the triangles, as the cross product gives it.
    const int s = turning > 0 ? 1 : -1;
    auto key = [](int a, int b) { return uint64_t(uint32_t(a)) << 32 | uint32_t(b); };
    // A side that two triangles run the same way (a polygon that touches itself) takes part in
    // no turn.
    constexpr size_t kTwice = SIZE_MAX;
    std::unordered_map<uint64_t, size_t> sideOf;
    sideOf.reserve(3 * count);
    for (size_t k = 0; k < count; ++k)
        for (int e = 0; e < 3; ++e) {
            const auto [at, fresh] = sideOf.emplace(key(corner(k, e), corner(k, (e + 1) % 3)), k);
            if (!fresh)
                at->second = kTwice;
        }
    auto owns = [&](size_t f) {
        for (int e = 0; e < 3; ++e) {
            const auto at = sideOf.find(key(corner(f, e), corner(f, (e + 1) % 3)));
            if (at == sideOf.end() || at->second != f)
                return false;
        }
        return true;
    };
    // One pass from the triangles that seed picks; turn decides a pair k u with corners a b c
    // and b a d into a d c and d b c.
    auto pass = [&](const std::function<bool(size_t)>& seed,
                    const std::function<bool(size_t, size_t, int, int, int, int)>& turn) {
        // The sides to look at, as directed sides of their triangles (a side may be listed twice).
        std::vector<uint64_t> queue;
        for (size_t k = count; k-- > 0;)
            if (seed(k))
                for (int e = 2; e >= 0; --e)
                    queue.push_back(key(corner(k, e), corner(k, (e + 1) % 3)));
        size_t turnsLeft = 32 * count + 64;
        while (!queue.empty() && turnsLeft > 0) {
            const uint64_t side = queue.back();
            queue.pop_back();
            const int a = int(uint32_t(side >> 32)), b = int(uint32_t(side));
            const auto own = sideOf.find(side);
            const auto across = sideOf.find(key(b, a));
            if (own == sideOf.end() || across == sideOf.end() || own->second == kTwice || across->second == kTwice)
                continue;
            const size_t k = own->second, u = across->second;
            if (k == u || !owns(k) || !owns(u))
                continue;
            int c = -1, d = -1;
            for (int j = 0; j < 3; ++j) {
                if (corner(k, j) != a && corner(k, j) != b)
                    c = corner(k, j);
                if (corner(u, j) != a && corner(u, j) != b)
                    d = corner(u, j);
            }
            if (c < 0 || d < 0 || d == c || sideOf.count(key(c, d)) || sideOf.count(key(d, c)))
                continue;
            // The new triangles a d c and d b c, both turning as the polygon: a convex quadrilateral.
            if (!(s * TriCross(p[a], p[d], p[c]) > 0) || !(s * TriCross(p[d], p[b], p[c]) > 0))
                continue;
            if (!turn(k, u, a, b, c, d))
                continue;
            --turnsLeft;
            for (size_t f : {k, u})
                for (int e = 0; e < 3; ++e)
                    sideOf.erase(key(corner(f, e), corner(f, (e + 1) % 3)));
            t[3 * k] = a, t[3 * k + 1] = d, t[3 * k + 2] = c;
            t[3 * u] = d, t[3 * u + 1] = b, t[3 * u + 2] = c;
            for (size_t f : {k, u})
                for (int e = 0; e < 3; ++e)
                    sideOf[key(corner(f, e), corner(f, (e + 1) % 3))] = f;
            // The quadrilateral's four sides a d, d b, b c, c a, as their triangles run them.
            for (const uint64_t next : {key(a, d), key(d, b), key(b, c), key(c, a)})
                queue.push_back(next);
        }
    };
    // A gain within the rounding of the measures is none.
    auto gains = [](double after, double before) { return after > before * (1 + 1e-9); };
    pass(needle, [&](size_t k, size_t u, int a, int b, int c, int d) {
        const double before = std::min(angleOf(corner(k, 0), corner(k, 1), corner(k, 2)),
                                       angleOf(corner(u, 0), corner(u, 1), corner(u, 2)));
        return before < kThinSine2 && gains(std::min(angleOf(a, d, c), angleOf(d, b, c)), before);
    });
    pass(low, [&](size_t k, size_t u, int a, int b, int c, int d) {
        const double before = std::min(heightOf(corner(k, 0), corner(k, 1), corner(k, 2)),
                                       heightOf(corner(u, 0), corner(u, 1), corner(u, 2)));
        if (!(before <= sliverHeight2) || !gains(std::min(heightOf(a, d, c), heightOf(d, b, c)), before))
            return false;
        const double angle = std::min(angleOf(corner(k, 0), corner(k, 1), corner(k, 2)),
                                      angleOf(corner(u, 0), corner(u, 1), corner(u, 2)));
        return std::min(angleOf(a, d, c), angleOf(d, b, c)) >= std::min(angle, kNeedleSine2);
    });
}

}  // namespace

template <class T>
int TriangulatePolygon(const CPt2D<T>* pts, int n, std::vector<int>* tris)
{
    tris->clear();
    if (n < 3)
        return 0;
    const double a2 = Area2(pts, n);
    if (a2 == 0 || !(a2 == a2))
        return 0;
    const int s = a2 > 0 ? 1 : -1;
    CEarClipper<T> clipper(pts, n, s, true);
    const int count = clipper.Run(tris);
    if (clipper.StoppedEarly()) {
        // In a self-touching polygon the order of the ears decides how far clipping gets: slivers
        // kept for last can leave it stuck where clipping them in turn would not.
        std::vector<int> plain;
        CEarClipper<T> again(pts, n, s, false);
        if (again.Run(&plain) > count)
            tris->swap(plain);
    }
    TurnSliverDiagonals(pts, clipper.SliverHeight2(), tris);
    return static_cast<int>(tris->size() / 3);
}

template <class T>
int TriangulatePolygon(const CPt2D<T>* pts, int n, std::vector<CPt2D<T>>* tris)
{
    std::vector<int> ids;
    const int count = TriangulatePolygon(pts, n, &ids);
    tris->clear();
    tris->reserve(ids.size());
    for (int id : ids)
        tris->push_back(pts[id]);
    return count;
}

bool FindPreNeighbour(const char* live, int n, int i, int* prev)
{
    for (int j = i == 0 ? n - 1 : i - 1; j != i; j = j == 0 ? n - 1 : j - 1)
        if (live[j]) {
            *prev = j;
            return true;
        }
    return false;
}

bool FindNeighbour(const char* live, int n, int i, int* prev, int* next)
{
    int p = i;
    for (int j = i == 0 ? n - 1 : i - 1; j != i; j = j == 0 ? n - 1 : j - 1)
        if (live[j]) {
            p = j;
            break;
        }
    int q = p;
    for (int j = i + 1 == n ? 0 : i + 1; j != p && j != i; j = j + 1 == n ? 0 : j + 1)
        if (live[j]) {
            q = j;
            break;
        }
    *prev = p;
    *next = q;
    return p != q;
}

void RemovePos(std::multimap<double, int>* queue, int i)
{
    for (auto it = queue->begin(); it != queue->end(); ++it)
        if (it->second == i) {
            queue->erase(it);
            return;
        }
}

template <class T>
int TriangulateBand(const CPt2D<T>* A, int nA, const CPt2D<T>* B, int nB, bool closed, std::vector<int>* tris)
{
    tris->clear();
    if (nA < 1 || nB < 1)
        return 0;
    std::unique_ptr<CKDNode<T, 2>> tree(ConstructKDTree(B, nB));
    std::vector<int> match(static_cast<size_t>(nA));
    for (int j = 0; j < nA; ++j) {
        const T q[2] = {A[j].x, A[j].y};
        match[j] = tree->ClosestNode(q)->id;
    }
    auto bIndex = [&](int k) { return nA + k % nB; };
    for (int j = 0; j < nA; ++j) {
        int j1 = j + 1;
        if (j == nA - 1) {
            if (!closed)
                break;
            j1 = 0;
        }
        int k = match[j];
        int e = match[j1];
        if (e < k)
            e += nB;
        bool switched = false;
        while (!switched && k < e && Dist2(B[(k + 1) % nB], A[j]) < Dist2(B[(k + 1) % nB], A[j1])) {
            tris->insert(tris->end(), {bIndex(k), j, bIndex(k + 1)});
            ++k;
        }
        tris->insert(tris->end(), {bIndex(k), j, j1});
        while (k < e) {
            tris->insert(tris->end(), {bIndex(k), j1, bIndex(k + 1)});
            ++k;
        }
    }
    return static_cast<int>(tris->size() / 3);
}

namespace {

// The loops whose boxes may hold a given box. A box is registered in the grid cells it covers
// when they are few, otherwise in a list every query returns; a query looks at the cell of the
// box's first corner, which lies in every box holding it. Boxes that are not finite go to the
// list too. Every candidate is still tested exactly by the caller.
template <class T>
class CBoxHolders {
public:
    CBoxHolders(const std::vector<CRect<T>>& box, const std::vector<char>& use)
    {
        double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
        int count = 0;
        for (size_t i = 0; i < box.size(); ++i)
            if (use[i] && Finite(box[i])) {
                x0 = std::min(x0, double(box[i].left));
                y0 = std::min(y0, double(box[i].top));
                x1 = std::max(x1, double(box[i].right));
                y1 = std::max(y1, double(box[i].bottom));
                ++count;
            }
        m_x0 = x0;
        m_y0 = y0;
        GridShape(x1 - x0, y1 - y0, count, &m_nx, &m_ny);
        m_sx = m_nx > 1 ? m_nx / (x1 - x0) : 0;
        m_sy = m_ny > 1 ? m_ny / (y1 - y0) : 0;
        std::vector<int> first(static_cast<size_t>(m_nx) * m_ny + 1, 0);
        auto cells = [&](const CRect<T>& b, auto visit) {
            const int c0 = Col(b.left), c1 = Col(b.right), r0 = Row(b.top), r1 = Row(b.bottom);
            for (int r = r0; r <= r1; ++r)
                for (int c = c0; c <= c1; ++c)
                    visit(static_cast<size_t>(r) * m_nx + c);
        };
        auto gridded = [&](const CRect<T>& b) {
            return Finite(b) && (int64_t(Col(b.right)) - Col(b.left) + 1) * (int64_t(Row(b.bottom)) - Row(b.top) + 1) <= kMaxCells;
        };
        for (size_t i = 0; i < box.size(); ++i)
            if (use[i] && gridded(box[i]))
                cells(box[i], [&](size_t cell) { ++first[cell + 1]; });
        for (size_t c = 1; c < first.size(); ++c)
            first[c] += first[c - 1];
        m_first = first;
        m_ids.resize(static_cast<size_t>(first.back()));
        for (size_t i = 0; i < box.size(); ++i) {
            if (!use[i])
                continue;
            if (gridded(box[i]))
                cells(box[i], [&](size_t cell) { m_ids[static_cast<size_t>(first[cell]++)] = static_cast<int>(i); });
            else
                m_large.push_back(static_cast<int>(i));
        }
    }

    // Calls visit(id) for every candidate holder of the box: all loops when the box is not finite.
    template <class Visit>
    void Candidates(const CRect<T>& b, int n, Visit visit) const
    {
        if (!Finite(b)) {
            for (int i = 0; i < n; ++i)
                visit(i);
            return;
        }
        const size_t cell = static_cast<size_t>(Row(b.top)) * m_nx + Col(b.left);
        for (int k = m_first[cell]; k < m_first[cell + 1]; ++k)
            visit(m_ids[static_cast<size_t>(k)]);
        for (int id : m_large)
            visit(id);
    }

private:
    static constexpr int64_t kMaxCells = 16;

    static bool Finite(const CRect<T>& b)
    {
        return std::isfinite(b.left) && std::isfinite(b.top) && std::isfinite(b.right) && std::isfinite(b.bottom);
    }
    // Monotonic in the coordinate, so a point between a box's sides falls between its cells.
    int Col(double x) const { return GridSlot((x - m_x0) * m_sx, m_nx); }
    int Row(double y) const { return GridSlot((y - m_y0) * m_sy, m_ny); }

    double m_x0 = 0, m_y0 = 0, m_sx = 0, m_sy = 0;
    int m_nx = 1, m_ny = 1;
    std::vector<int> m_first;
    std::vector<int> m_ids;
    std::vector<int> m_large;
};


// Loops of this many vertices and more are tested through an index of their edges; smaller
// ones edge by edge, which costs no more.
constexpr int kIndexedLoop = 16;

// A loop whose vertices all lie on one level (one y) has no point strictly inside: every point
// of it is a vertex or outside, so it holds nothing.
template <class T>
bool AllLevel(const std::vector<CPt2D<T>>& L)
{
    for (const CPt2D<T>& p : L)
        if (!(p.y == L[0].y))
            return false;
    return true;
}

// The containment tests against one holding loop, edge by edge or through its index, with the
// work each costs (edges and vertices of the holder looked at, as GenerateRing counts them).
template <class T>
class CHolderTest {
public:
    CHolderTest(const std::vector<CPt2D<T>>& loop) : m_loop(loop)
    {
        if (static_cast<int>(loop.size()) >= kIndexedLoop)
            m_index = std::make_unique<CPolygonIndex<T>>(loop.data(), static_cast<int>(loop.size()));
    }
    int RectIn(const CRect<T>& r) const
    {
        if (m_index)
            return m_index->RectIn(r);
        m_work += 12.0 * Size();
        return RectInPolygon(r, m_loop.data(), Size());
    }
    int PtIn(const CPt2D<T>& p) const
    {
        if (m_index)
            return m_index->PtIn(p);
        m_work += Size();
        return PointInPolygon(p, m_loop.data(), Size());
    }
    bool Crosses(const CLine2D<T>& s) const
    {
        if (m_index)
            return m_index->Crosses(s);
        m_work += Size();
        CPt2D<T> q;
        return IntsecLnPy(s, m_loop.data(), Size(), true, 1, &q, static_cast<int*>(nullptr));
    }
    double TakeWork() const
    {
        const double w = m_index ? m_index->TakeWork() : m_work;
        m_work = 0;
        return w;
    }

private:
    int Size() const { return static_cast<int>(m_loop.size()); }
    const std::vector<CPt2D<T>>& m_loop;
    std::unique_ptr<CPolygonIndex<T>> m_index;
    mutable double m_work = 0;
};

}  // namespace

template <class T>
bool GenerateRing(std::vector<std::vector<CPt2D<T>>>* loops, const std::vector<bool>& flags,
                  std::vector<CRing2D<T>>* regions, std::vector<std::vector<int>>* loopLists, double* budget)
{
    regions->clear();
    if (loopLists)
        loopLists->clear();
    const int n = static_cast<int>(loops->size());
    if (n != static_cast<int>(flags.size()))
        return true;
    std::vector<CRect<T>> box(static_cast<size_t>(n));
    std::vector<char> used(static_cast<size_t>(n), 0), holder(static_cast<size_t>(n), 0);
    for (int i = 0; i < n; ++i) {
        const std::vector<CPt2D<T>>& L = (*loops)[i];
        used[i] = !L.empty();
        holder[i] = used[i] && flags[i] && !AllLevel(L);
        if (used[i])
            box[i] = BoundingRect(L.data(), static_cast<int>(L.size()));
    }
    // Copies: loops equal vertex for vertex, bit for bit, with the same flag hold and lie in the
    // same loops, so each kind is tested once, through its first loop (stacked copies of one
    // outline are common in drawings, and would cost a test for every pair of them).
    std::vector<int> kindOf(static_cast<size_t>(n), -1);
    std::vector<int> first;               // per kind: its first loop
    std::vector<std::vector<int>> members;   // per kind: its loops, in order
    {
        std::unordered_multimap<uint64_t, int> byHash;
        for (int i = 0; i < n; ++i) {
            if (!used[i])
                continue;
            const std::vector<CPt2D<T>>& L = (*loops)[i];
            const std::string_view bytes(reinterpret_cast<const char*>(L.data()), L.size() * sizeof(CPt2D<T>));
            const uint64_t key = std::hash<std::string_view>()(bytes) * 2 + (holder[i] ? 1 : 0);
            int kind = -1;
            const auto [lo, hi] = byHash.equal_range(key);
            for (auto it = lo; it != hi && kind < 0; ++it) {
                const std::vector<CPt2D<T>>& M = (*loops)[first[it->second]];
                if (holder[first[it->second]] == holder[i] && M.size() == L.size() &&
                    std::memcmp(M.data(), L.data(), bytes.size()) == 0)
                    kind = it->second;
            }
            if (kind < 0) {
                kind = static_cast<int>(first.size());
                first.push_back(i);
                members.emplace_back();
                byHash.emplace(key, kind);
            }
            kindOf[i] = kind;
            members[kind].push_back(i);
        }
    }
    auto within = [](const CRect<T>& a, const CRect<T>& b) {
        return a.left >= b.left && a.top >= b.top && a.right <= b.right && a.bottom <= b.bottom;
    };
    // The work is counted in candidate looks and in the edges and vertices of the holding loops
    // the containment tests look at; over is set once the budget has run out.
    bool over = false;
    auto spend = [&](double cost) {
        if (budget && !over) {
            *budget -= cost;
            over = *budget < 0;
        }
        return !over;
    };
    std::vector<std::unique_ptr<CHolderTest<T>>> tests(static_cast<size_t>(n));
    // inside(j, b): loop j lies inside loop b, as PolyInPolygon(J, B) == 1: some edge of J
    // inside B, none outside or crossing (LineInPolygon's codes 1, 0 and 2), unless the box
    // alone settles it (RectInPolygon 1). An edge with an end outside B is outside or crossing,
    // and an edge with an end inside is inside unless it crosses; so J lies inside exactly when
    // no vertex is outside, one is inside and no edge crosses. The vertices are located first:
    // an outline lying on B or outside it is rejected before any crossing is looked for.
    auto inside = [&](int j, int b) {
        const std::vector<CPt2D<T>>& J = (*loops)[j];
        const int nJ = static_cast<int>(J.size());
        if (!tests[b]) {
            tests[b] = std::make_unique<CHolderTest<T>>((*loops)[b]);
        }
        const CHolderTest<T>& B = *tests[b];
        const int code = B.RectIn(box[j]);
        if (!spend(B.TakeWork()) || code != 2)
            return !over && code == 1;
        bool in = false;
        for (int k = 0; k < nJ; ++k) {
            const int c = B.PtIn(J[k]);
            if (!spend(B.TakeWork()) || c == 0)
                return false;
            in = in || c == 1;
        }
        if (!in)
            return false;
        for (int k = 0; k < nJ; ++k) {
            const bool crosses = B.Crosses(CLine2D<T>(J[k], J[k + 1 < nJ ? k + 1 : 0]));
            if (!spend(B.TakeWork()) || crosses)
                return false;
        }
        return true;
    };
    // holdersOf[kind]: the kinds whose loops hold its loops; selfHeld: its copies hold each
    // other (never for a real outline, whose vertices lie on itself).
    const int kinds = static_cast<int>(first.size());
    std::vector<std::vector<int>> holdersOf(static_cast<size_t>(kinds));
    std::vector<char> selfHeld(static_cast<size_t>(kinds), 0);
    std::vector<char> firstHolder(static_cast<size_t>(n), 0);
    for (int k = 0; k < kinds; ++k)
        firstHolder[first[k]] = holder[first[k]];
    const CBoxHolders<T> holders(box, firstHolder);
    for (int k = 0; k < kinds && !over; ++k) {
        const int j = first[k];
        if (holder[j] && members[k].size() > 1 && spend(1) && inside(j, j))
            selfHeld[k] = 1;
        holders.Candidates(box[j], n, [&](int b) {
            if (over || b == j || !firstHolder[b] || !spend(1))
                return;
            if (within(box[j], box[b]) && inside(j, b))
                holdersOf[k].push_back(kindOf[b]);
        });
    }
    if (over)
        return false;
    // Every loop of a kind lies in as many loops: the loops of the kinds holding it, and its
    // own copies when they hold each other.
    std::vector<size_t> depthOf(static_cast<size_t>(kinds), 0);
    for (int k = 0; k < kinds; ++k) {
        for (const int h : holdersOf[k])
            depthOf[k] += members[h].size();
        if (selfHeld[k])
            depthOf[k] += members[k].size() - 1;
    }
    std::vector<int> regionOf(static_cast<size_t>(n), -1);
    for (int i = 0; i < n; ++i) {
        if (!used[i] || depthOf[kindOf[i]] % 2 != 0)
            continue;
        regionOf[i] = static_cast<int>(regions->size());
        regions->emplace_back();
        regions->back().SetRing(&(*loops)[i]);
        (*loops)[i].clear();
        if (loopLists)
            loopLists->push_back({i});
    }
    // A hole belongs to the first region, by loop order, one level up that holds it: the first
    // loop of the holding kinds of one depth less (a region's own copies lie as deep as it).
    for (int i = 0; i < n; ++i) {
        if (!used[i] || depthOf[kindOf[i]] % 2 == 0)
            continue;
        const size_t depth = depthOf[kindOf[i]];
        int firstHolding = n;
        for (const int h : holdersOf[kindOf[i]])
            if (depthOf[h] + 1 == depth && depthOf[h] % 2 == 0)
                firstHolding = std::min(firstHolding, first[h]);
        if (firstHolding == n)
            continue;
        (*regions)[regionOf[firstHolding]].AddIRim(&(*loops)[i]);
        if (loopLists)
            (*loopLists)[regionOf[firstHolding]].push_back(i);
    }
    return true;
}

template int TriangulatePolygon<float>(const CPt2D<float>*, int, std::vector<int>*);
template int TriangulatePolygon<double>(const CPt2D<double>*, int, std::vector<int>*);
template int TriangulatePolygon<float>(const CPt2D<float>*, int, std::vector<CPt2D<float>>*);
template int TriangulatePolygon<double>(const CPt2D<double>*, int, std::vector<CPt2D<double>>*);
template int TriangulateBand<float>(const CPt2D<float>*, int, const CPt2D<float>*, int, bool, std::vector<int>*);
template int TriangulateBand<double>(const CPt2D<double>*, int, const CPt2D<double>*, int, bool, std::vector<int>*);
template bool GenerateRing<float>(std::vector<std::vector<CPt2D<float>>>*, const std::vector<bool>&,
                                  std::vector<CRing2D<float>>*, std::vector<std::vector<int>>*, double*);
template bool GenerateRing<double>(std::vector<std::vector<CPt2D<double>>>*, const std::vector<bool>&,
                                   std::vector<CRing2D<double>>*, std::vector<std::vector<int>>*, double*);

}  // namespace QOR
