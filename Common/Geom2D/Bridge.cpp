/*
 * Joins the outlines of neighbouring parts by strips of uncut material, and prepares closed
 * outlines for cutting with tabs and leads. Gen drives the bridging: ScanForBridge turns pairs of
 * scan lines into scored candidates, and ApplyBridge merges outlines from the best score down.
 * Candidates name their crossings by ring, rim and edge index, so after a merge Update renames
 * what the remaining ones hold, and emptied rings stay in the list until Gen removes them.
 * OpenPolygon and GenLeadIO stand apart: they work on a plain vertex array and share the
 * scrap-side test.
 */
#include "Geom2D/Bridge.h"

#include "Geom2D/Crossing.h"
#include "Geom2D/Intersection.h"
#include "Geom2D/Nearest.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace QOR {

namespace {

template <class T>
const std::vector<CPt2D<T>>& RimOf(const CRing2D<T>& ring, int rim)
{
    return rim < 0 ? ring.ORim() : ring.IRim(rim);
}

// On a rim of 4 vertices edge 3 runs from vertex 3 back to vertex 0. k is not checked, so it must
// be a valid vertex index.
template <class T>
CLine2D<T> EdgeOf(const std::vector<CPt2D<T>>& rim, int k)
{
    const int n = static_cast<int>(rim.size());
    return CLine2D<T>(rim[k], rim[k + 1 < n ? k + 1 : 0]);
}

bool SameEdge(const SIntsec<double>& a, const SIntsec<double>& b)
{
    // Edge numbers restart on each rim, so ring and rim have to agree as well.
    return a.ring == b.ring && a.rim == b.rim && a.edge == b.edge;
}

// Edge k of a rim of n vertices after the rim is reversed.
int ReversedEdge(int k, int n)
{
    // Edge k joins vertices k and k + 1, which move to n - 1 - k and n - 2 - k, so it now starts
    // at n - 2 - k. With n = 4, edges 0, 1, 2 become 2, 1, 0; the closing edge 3 gives -1 and
    // stays edge 3.
    const int r = n - 2 - k;
    return r < 0 ? n - 1 : r;
}

// Reverses the rim; the bridge's two crossings on it keep naming their edges.
template <class T>
void Reverse(std::vector<CPt2D<T>>* rim, SIntsec<T>* a, SIntsec<T>* b)
{
    const int n = static_cast<int>(rim->size());
    std::reverse(rim->begin(), rim->end());
    a->edge = ReversedEdge(a->edge, n);
    b->edge = ReversedEdge(b->edge, n);
}

// The part of the rim outside the bridge, from the crossing `from` forwards to the crossing `to`:
// the rim is turned to start at from's edge (the edge indices follow), cut after to's edge, or
// given a copy of its first vertex when both lie on one edge, and then runs from from's point
// to to's point.
template <class T>
void KeepOutside(std::vector<CPt2D<T>>* rim, SIntsec<T>* from, SIntsec<T>* to)
{
    std::vector<CPt2D<T>>& R = *rim;
    const int n = static_cast<int>(R.size());
    std::rotate(R.begin(), R.begin() + from->edge, R.end());
    // The rotation lowers the indices by from's edge, modulo n. With n = 6, from on edge 4 and to
    // on edge 1, to becomes 1 - 4 + 6 = 3, and vertices 0 to 3 are kept.
    to->edge -= from->edge;
    if (to->edge < 0)
        to->edge += n;
    from->edge = 0;
    if (to->edge > 0)
        R.resize(static_cast<size_t>(to->edge) + 1);
    else
        R.push_back(R[0]);
    // The start vertex of from's edge lies behind from's point, on the part cut away, so its slot
    // takes the point. When both crossings share the edge, that vertex is still needed at the far
    // end, which is why its copy was appended first.
    R[0] = from->point;
    R.push_back(to->point);
}

}  // namespace

template <class T>
CBridge<T>::SBri::SBri(const std::vector<CRing2D<T>>* rings, const SIntsec<T>* first, const SIntsec<T>* second)
{
    s[0] = first[0];
    s[2] = first[1];
    s[1] = second[0];
    s[3] = second[1];
    const double len = LenOfLongSide();
    double E = 1, D = 1;
    // Only a bridge with each foot on a single edge is rated by those edges; any other scores 1 /
    // len. Two edges 100 long with a bridge 10 long at their middles give 100 / (10 * 1) = 10;
    // shifted by 25 along both, D is 1.5 and the score falls to about 6.67.
    if (SameEdge(s[0], s[1]) && SameEdge(s[2], s[3])) {
        const CLine2D<T> eX = EdgeOf(RimOf((*rings)[s[0].ring], s[0].rim), s[0].edge);
        const CLine2D<T> eY = EdgeOf(RimOf((*rings)[s[2].ring], s[2].rim), s[2].edge);
        const double lx = eX.Length(), ly = eY.Length();
        E = std::min(lx, ly);
        D = 1 + Distance(MidPoint(s[0].point, s[1].point), eX.Center()) / lx +
            Distance(MidPoint(s[2].point, s[3].point), eY.Center()) / ly;
    }
    q = E / (len * D);
}

template <class T>
double CBridge<T>::SBri::LenOfLongSide() const
{
    return std::max(Distance(s[0].point, s[2].point), Distance(s[1].point, s[3].point));
}

template <class T>
bool CBridge<T>::SBri::Intsec(const SBri& other) const
{
    const CLine2D<T> mine[2] = {CLine2D<T>(s[0].point, s[2].point), CLine2D<T>(s[1].point, s[3].point)};
    const CLine2D<T> theirs[2] = {CLine2D<T>(other.s[0].point, other.s[2].point),
                                  CLine2D<T>(other.s[1].point, other.s[3].point)};
    for (const CLine2D<T>& a : mine)
        for (const CLine2D<T>& b : theirs)
            if (ClassifySegSeg(a, b) > 0)
                return true;
    return false;
}

// Works in place on the caller's vector through m_rings; m_ringBounds runs parallel to it by
// index. A width or length not above 0, NaN included, leaves the rings untouched.
template <class T>
int CBridge<T>::Gen(std::vector<CRing2D<T>>* rings, T w, T L)
{
    if (!(L > 0) || !(w > 0) || rings->empty())
        return 0;
    m_rings = rings;
    m_w = w;
    m_L = L;
    m_bounds = CRect<T>();
    m_ringBounds.assign(rings->size(), CRect<T>());
    m_candidates.clear();
    for (size_t i = 0; i < rings->size(); ++i) {
        m_ringBounds[i] = (*rings)[i].BoundingRect();
        // An empty box adds nothing; an empty layout takes the box as it is.
        m_bounds |= m_ringBounds[i];
    }
    if (ScanForBridge() == 0)
        return 0;
    ApplyBridge();
    // Emptied rings go only now, because candidates address rings by index while ApplyBridge runs.
    // Erasing from the back keeps the indices still to be visited valid.
    for (int i = static_cast<int>(rings->size()) - 1; i >= 0; --i)
        if ((*rings)[i].ORim().empty())
            rings->erase(rings->begin() + i);
    return 0;
}

// Sweeps the layout with horizontal and then vertical line pairs and leaves m_candidates sorted by
// rising score, so ApplyBridge finds the best one at the back.
template <class T>
int CBridge<T>::ScanForBridge()
{
    const T w = m_w;
    const T l = m_bounds.left, t = m_bounds.top, r = m_bounds.right, b = m_bounds.bottom;
    // The lines keep a margin of 2 w on each side, so a layout no more than 4 w wide or high gets
    // no bridge.
    if (l + 2 * w >= r - 2 * w || t + 2 * w >= b - 2 * w)
        return 0;
    // Lines over a layout of infinite size would never end.
    if (!std::isfinite(l) || !std::isfinite(t) || !std::isfinite(r) || !std::isfinite(b))
        return 0;
    std::vector<SIntsec<T>> first, second, found;
    const std::vector<CRing2D<T>>& rings = *m_rings;
    // Stable sorts: crossings at equal coordinates keep the ring order, whatever the library.
    auto collect = [&](double a, double bb, T lo, T hi, bool horizontal) {
        first.clear();
        second.clear();
        for (int i = 0; i < static_cast<int>(rings.size()); ++i) {
            const CRect<T>& box = m_ringBounds[i];
            // A ring that begins at or beyond the line cannot pass through it, so its edges need
            // no walk. The test against hi does the same from the far side.
            if ((horizontal ? box.top : box.left) < lo) {
                IntsecLnRg(rings[i], &found, a, bb, double(lo));
                for (SIntsec<T>& x : found) {
                    // IntsecLnRg sees one region and records ring 0, so the real index is filled
                    // in here; reduction and pairing depend on it.
                    x.ring = i;
                    first.push_back(x);
                }
            }
            if ((horizontal ? box.bottom : box.right) > hi) {
                IntsecLnRg(rings[i], &found, a, bb, double(hi));
                for (SIntsec<T>& x : found) {
                    x.ring = i;
                    second.push_back(x);
                }
            }
        }
        if (horizontal) {
            std::stable_sort(first.begin(), first.end(), typename SIntsec<T>::CmpX());
            std::stable_sort(second.begin(), second.end(), typename SIntsec<T>::CmpX());
        } else {
            std::stable_sort(first.begin(), first.end(), typename SIntsec<T>::CmpY());
            std::stable_sort(second.begin(), second.end(), typename SIntsec<T>::CmpY());
        }
        // The order matters: this step reads list neighbours as neighbours along the line, so it
        // needs sorted input, and PairUp takes the reduced entries two by two.
        RemoveUnfeasible(&first);
        RemoveUnfeasible(&second);
        PairUp(&first, &second, horizontal);
    };
    // A width below the resolution of the coordinates would leave the lines in place.
    if (t + 4 * w <= b - 2 * w)
        for (T y = t + 3 * w; y + w <= b - 2 * w && y + 2 * w > y; y += 2 * w)
            collect(0, 1, y - w / 2, y + w / 2, true);
    // With l = 0, r = 40 and w = 2 the centre x runs 6, 10, 14 up to 34, and each step lays its
    // two lines at x - 1 and x + 1.
    if (l + 4 * w <= r - 2 * w)
        for (T x = l + 3 * w; x + w <= r - 2 * w && x + 2 * w > x; x += 2 * w)
            collect(1, 0, x - w / 2, x + w / 2, false);
    std::stable_sort(m_candidates.begin(), m_candidates.end(), typename SBri::CmpQ());
    return static_cast<int>(m_candidates.size());
}

// Expects crossings sorted along the line. Parts A and B side by side give A A B B: the first two
// share a ring and lie on the outer rim, so the first is dropped, leaving A B B, and A B stays as
// the gap. Two hole crossings of one ring bound an empty stretch of that hole and go together.
template <class T>
void CBridge<T>::RemoveUnfeasible(std::vector<SIntsec<T>>* list)
{
    std::vector<SIntsec<T>>& v = *list;
    size_t i = 0;
    while (i + 1 < v.size()) {
        if (v[i].ring == v[i + 1].ring) {
            if (v[i].rim == -1 || v[i + 1].rim == -1)
                v.erase(v.begin() + static_cast<std::ptrdiff_t>(i));
            else
                v.erase(v.begin() + static_cast<std::ptrdiff_t>(i), v.begin() + static_cast<std::ptrdiff_t>(i) + 2);
        } else {
            i += 2;
        }
    }
    // A crossing without a partner remains at the end, such as the far side of B in A B B.
    if (v.size() % 2 != 0)
        v.pop_back();
}

// Walks the gaps of both lines in step. A gap becomes a candidate when the same two rims bound it
// on both lines and at least one of them is an outer rim.
template <class T>
void CBridge<T>::PairUp(std::vector<SIntsec<T>>* firstIn, std::vector<SIntsec<T>>* secondIn, bool horizontal)
{
    std::vector<SIntsec<T>>& first = *firstIn;
    std::vector<SIntsec<T>>& second = *secondIn;
    size_t c = 0;
    while (c + 1 < first.size() && c + 1 < second.size()) {
        const bool match = first[c].ring == second[c].ring && first[c].rim == second[c].rim &&
                           first[c + 1].ring == second[c + 1].ring && first[c + 1].rim == second[c + 1].rim;
        const auto erasePair = [c](std::vector<SIntsec<T>>& v) {
            v.erase(v.begin() + static_cast<std::ptrdiff_t>(c), v.begin() + static_cast<std::ptrdiff_t>(c) + 2);
        };
        if (match && (first[c].rim == -1 || first[c + 1].rim == -1)) {
            m_candidates.push_back(SBri(m_rings, &first[c], &second[c]));
            c += 2;
        } else if (match) {
            erasePair(first);
            erasePair(second);
        } else {
            // The gaps differ, so the one ending first is dropped and c stays, as the next gap
            // moves into its place. With ends at 10 on the first line and 25 on the second, the
            // first line's gap goes; equal ends drop the second's.
            const T endFirst = horizontal ? first[c + 1].point.x : first[c + 1].point.y;
            const T endSecond = horizontal ? second[c + 1].point.x : second[c + 1].point.y;
            if (endSecond > endFirst)
                erasePair(first);
            else
                erasePair(second);
        }
    }
}

template <class T>
void CBridge<T>::ApplyBridge()
{
    std::vector<CRing2D<T>>& rings = *m_rings;
    while (!m_candidates.empty()) {
        SBri bri = m_candidates.back();
        m_candidates.pop_back();
        // The scan pairs different rings only, so equal indices mean earlier merges have already
        // joined these parts.
        if (bri.s[0].ring == bri.s[2].ring)
            continue;
        if (bri.LenOfLongSide() > double(m_L))
            continue;
        const int ringX = bri.s[0].ring, ringY = bri.s[2].ring;
        const int rimX = bri.s[0].rim, rimY = bri.s[2].rim;
        std::vector<CPt2D<T>>& X = rimX < 0 ? rings[ringX].ORim() : rings[ringX].IRim(rimX);
        std::vector<CPt2D<T>>& Y = rimY < 0 ? rings[ringY].ORim() : rings[ringY].IRim(rimY);
        // JoinRim may move the four points in bri.s, and the intersection test below has to see
        // the bridge as it was really applied.
        JoinRim(&X, &Y, bri.s);
        Update(X, ringX, ringY, rimX, rimY);
        // Candidates meeting the new bridge are dropped. Erasing from the back keeps the unvisited
        // indices valid, and the score order survives.
        for (int k = static_cast<int>(m_candidates.size()) - 1; k >= 0; --k)
            if (m_candidates[k].Intsec(bri))
                m_candidates.erase(m_candidates.begin() + k);
    }
}

template <class T>
void CBridge<T>::JoinRim(std::vector<CPt2D<T>>* xIn, std::vector<CPt2D<T>>* yIn, SIntsec<T>* s)
{
    std::vector<CPt2D<T>>& X = *xIn;
    std::vector<CPt2D<T>>& Y = *yIn;
    const int n = static_cast<int>(X.size()), m = static_cast<int>(Y.size());
    if (n < 2 || m < 2)
        return;
    // Crossings are sorted along their scan line, so this vector is (positive, 0) for a horizontal
    // pair and (0, positive) for a vertical one.
    const CPt2D<T> along = s[2].point - s[0].point;
    const bool horizontal = along.x > along.y;
    const int e0 = s[0].edge, e2 = s[2].edge;
    // Copied before any reversal, after which e0 and e2 would name other edges.
    const CLine2D<T> edgeX = EdgeOf(X, e0), edgeY = EdgeOf(Y, e2);
    const CPt2D<T>& x0 = X[e0];
    const CPt2D<T>& x1 = X[e0 + 1 < n ? e0 + 1 : 0];
    // For a horizontal bridge X must run towards smaller y here, so that going forwards from s[0]
    // leads around the part to s[1] and not across the bridge's foot. Y has to run the opposite
    // way.
    if (horizontal ? x1.y > x0.y : x1.x > x0.x)
        Reverse(&X, &s[0], &s[1]);
    const CPt2D<T>& y0 = Y[e2];
    const CPt2D<T>& y1 = Y[e2 + 1 < m ? e2 + 1 : 0];
    if (horizontal ? y0.y > y1.y : y0.x > y1.x)
        Reverse(&Y, &s[2], &s[3]);
    // Must precede KeepOutside, which writes the points into the rims and changes the edge indices
    // compared there.
    NormalToEdge(horizontal, edgeX, edgeY, s);
    KeepOutside(&X, &s[0], &s[1]);
    KeepOutside(&Y, &s[3], &s[2]);
    // Squares spanning x 0 to 10 and 14 to 24, both y 0 to 10, bridged at y = 4 and 6, give
    // (10,4), (10,0), (0,0), (0,10), (10,10), (10,6) from X, then (14,6), (14,10), (24,10),
    // (24,0), (14,0), (14,4) from Y. The joint and the closing edge are the bridge's long sides.
    X.insert(X.end(), Y.begin(), Y.end());
    Y.clear();
}

template <class T>
void CBridge<T>::Update(const std::vector<CPt2D<T>>& merged, int ringX, int ringY, int rimX, int rimY)
{
    std::vector<CRing2D<T>>& rings = *m_rings;
    // Turning, reversing and joining renumbered the edges, so each record on either rim looks up
    // its edge again by the nearest point. This has to come before moveRing, as the records are
    // matched by their old ring and rim.
    for (SBri& c : m_candidates)
        for (SIntsec<T>& x : c.s)
            if ((x.ring == ringX && x.rim == rimX) || (x.ring == ringY && x.rim == rimY)) {
                CPt2D<T> foot;
                double dist;
                const int e = ClosestEdgePoint(merged.data(), static_cast<int>(merged.size()), true, x.point, &foot, &dist);
                if (e >= 0)
                    x.edge = e;
            }
    // Ring `from` goes into ring `to`: its holes are appended to those of `to`, and its records
    // follow, its outer rim becoming rim `outerRim` of `to`.
    auto moveRing = [&](int from, int to, int outerRim) {
        // Taken before the holes are added: if ring `to` had 2 holes, hole 1 of `from` becomes rim
        // 3.
        const int before = rings[to].CountIRim();
        for (int h = 0; h < rings[from].CountIRim(); ++h)
            rings[to].AddIRim(&rings[from].IRim(h));
        rings[from].RemoveIRim(-1);
        for (SBri& c : m_candidates)
            for (SIntsec<T>& x : c.s)
                if (x.ring == from) {
                    x.ring = to;
                    x.rim = x.rim < 0 ? outerRim : x.rim + before;
                }
    };
    if (rimY < 0) {
        // Ring Y was joined through its outer rim: its holes and records move to ring X.
        moveRing(ringY, ringX, rimX);
    } else if (rimX < 0) {
        // A part bridged into a hole of another: the merged outline becomes that hole.
        rings[ringY].IRim(rimY).swap(rings[ringX].ORim());
        // An empty outer rim is the mark by which Gen drops a ring.
        rings[ringX].ORim().clear();
        moveRing(ringX, ringY, rimY);
    }
}

template <class T>
void CBridge<T>::NormalToEdge(bool horizontal, CLine2D<T> edgeX, CLine2D<T> edgeY, SIntsec<T>* s)
{
    // A foot spread over two edges has no single direction to be square to, so the bridge stays as
    // scanned.
    if (s[0].edge != s[1].edge || s[2].edge != s[3].edge)
        return;
    // The edge's deviation from being square to the bridge, the same for either direction of the
    // edge: for a horizontal bridge, edges at 80 and at -100 degrees both give -10.
    auto normalAngle = [horizontal](const CLine2D<T>& e) {
        const double a = e.Angle();
        if (horizontal)
            return a >= 0 ? a - kHalfPi : a + kHalfPi;
        if (a > kHalfPi)
            return a - kPi;
        if (a < -kHalfPi)
            return a + kPi;
        return a;
    };
    // The mean serves both edges: deviations of -10 and 0 degrees turn the bridge by -5. A turn of
    // one degree or less is not worth making.
    const double f = (normalAngle(edgeX) + normalAngle(edgeY)) / 2;
    if (std::fabs(f) <= kPi / 180)
        return;
    CPt2D<T> out[4];
    for (int side = 0; side < 2; ++side) {
        CLine2D<T> line(s[side].point, s[side + 2].point);
        line.Rotate(f, line.Center());
        double a, b, c;
        if (!line.LineEqu(&a, &b, &c))
            return;
        if (IntsecSegLn(edgeX, &out[side], a, b, c) <= 0 || IntsecSegLn(edgeY, &out[side + 2], a, b, c) <= 0)
            return;
    }
    // Written only once all four points are found, so a side that misses an edge leaves the bridge
    // unchanged.
    for (int k = 0; k < 4; ++k)
        s[k].point = out[k];
}

namespace {

// The point at distance len from a towards b; a itself when the two coincide.
CPt2D<double> Toward(const CPt2D<double>& a, const CPt2D<double>& b, double len)
{
    // len is not limited to d, so the point may lie beyond b; the leads rely on that.
    const double d = Distance(a, b);
    if (!(d > 0))
        return a;
    return CPt2D<double>(a.x + (b.x - a.x) * len / d, a.y + (b.y - a.y) * len / d);
}

// The tabs on an edge of length C: the smallest k >= 1 with (C - k tab) / (k + 1) <= maxPiece,
// found from its estimate; 0 for an edge too long to count them (an infinite one).
int TabCount(double C, double tab, double maxPiece)
{
    // The condition solved for k. With C = 100, tab = 2 and maxPiece = 30 it is 70 / 32, rounded
    // up to 3, giving pieces of 94 / 4 = 23.5, where 2 tabs would leave 32. The range check comes
    // before the cast, which is undefined for values an int cannot hold.
    const double estimate = std::ceil((C - maxPiece) / (tab + maxPiece));
    if (!(estimate < double(INT_MAX / 2)))
        return 0;
    int k = std::max(1, static_cast<int>(estimate));
    // The estimate may be one off through rounding: the defining test decides.
    while (k > 1 && (C - (k - 1) * tab) / k <= maxPiece)
        --k;
    while ((C - k * tab) / (k + 1) > maxPiece)
        ++k;
    return k;
}

bool OnScrapSide(const CPt2D<double>& p, const CPt2D<double>* pts, int n, bool outer)
{
    // A code other than 0 or 1 fails for both kinds of outline, so a point on the outline itself
    // is not scrap.
    const int code = PointInPolygon(p, pts, n);
    return outer ? code == 0 : code == 1;
}

}  // namespace

int OpenPolygon(const CPt2D<double>* pts, int n, double tab, double maxPiece, bool outer, double leadIn,
                double leadOut, std::vector<std::vector<CPt2D<double>>>* paths)
{
    paths->clear();
    if (!(tab > 0) || !(maxPiece > 0) || n < 1)
        return 0;
    const bool leads = leadIn > 0 || leadOut > 0;
    std::vector<CPt2D<double>> cur;
    double run = 0;
    // The extra step returns to vertex 0 to cover the closing edge.
    for (int step = 0; step <= n; ++step) {
        const CPt2D<double> V = pts[step < n ? step : 0];
        const double C = cur.empty() ? 0 : Distance(V, cur.back());
        if (cur.size() >= 2) {
            const CPt2D<double> last = cur.back();
            const double turn = Angle(cur[cur.size() - 2], last, V);
            // run grows by this edge only if it continues the previous one nearly straight; a
            // sharper corner sets it back to 0.
            run = kPi - std::fabs(turn) < 0.17453292519943295 ? run + C : 0;
        } else {
            run = 0;
        }
        int k = 0;
        double piece = 0;
        if (C > tab + maxPiece) {
            k = TabCount(C, tab, maxPiece);
            piece = (C - k * tab) / (k + 1);
        } else if (C > tab && run > tab + maxPiece) {
            k = 1;
            piece = (C - tab) / 2;
        }
        if (k > 0) {
            const CPt2D<double> last = cur.back();
            for (int j = 0; j < k; ++j) {
                // E ends a cut and E2 starts the next, a tab further on. With pieces of 23.5 and
                // tabs of 2 on an edge of 100, E falls at 23.5, 49 and 74.5, and E2 at 25.5, 51
                // and 76.5.
                const CPt2D<double> E = Toward(last, V, j * tab + (j + 1) * piece);
                const CPt2D<double> E2 = Toward(last, V, (j + 1) * (piece + tab));
                const CPt2D<double> B = cur.back();
                cur.push_back(E);
                CPt2D<double> probe;
                if (leads) {
                    const CPt2D<double> d = B - E;
                    const CPt2D<double> normal(E.x + d.y, E.y - d.x);
                    // A short step square to the cut finds the scrap side; if it lands elsewhere
                    // it is mirrored in E. Both leads take their direction from it, so it is
                    // needed even when only leadIn is set.
                    probe = normal == E ? CPt2D<double>(E.x + 0.001 * maxPiece, E.y) : Toward(E, normal, 0.001 * maxPiece);
                    if (!OnScrapSide(probe, pts, n, outer))
                        probe = CPt2D<double>(2 * E.x - probe.x, 2 * E.y - probe.y);
                    if (leadOut > 0)
                        cur.push_back(Toward(E, probe, leadOut));
                }
                paths->push_back(std::move(cur));
                // A moved-from vector has an unspecified content, so it is cleared before reuse.
                cur.clear();
                if (leadIn > 0) {
                    const CPt2D<double> moved = probe + (E2 - E);
                    cur.push_back(Toward(E2, moved, leadIn));
                }
                cur.push_back(E2);
            }
            run = 0;
        }
        cur.push_back(V);
    }
    if (paths->empty())
        return 0;
    // The last piece ends at vertex 0, where the first path begins. Without its repeated end
    // vertex it goes in front of that path, so the number of paths equals the number of tabs.
    if (cur.size() > 1) {
        cur.pop_back();
        std::vector<CPt2D<double>>& firstPath = paths->front();
        firstPath.insert(firstPath.begin(), cur.begin(), cur.end());
    }
    return static_cast<int>(paths->size());
}

bool GenLeadIO(const CPt2D<double>* pts, int n, bool outer, double leadIn, double leadOut, CPt2D<double>* in,
               CPt2D<double>* out)
{
    if ((!(leadIn > 0) && !(leadOut > 0)) || n < 1)
        return false;
    const CPt2D<double> V = pts[0];
    int prevIdx = -1, nextIdx = -1;
    // Copies of vertex 0 on either side are skipped, as they give no direction.
    for (int k = n - 1; k >= 1; --k)
        if (pts[k] != V) {
            prevIdx = k;
            break;
        }
    for (int k = 1; k < n; ++k)
        if (pts[k] != V) {
            nextIdx = k;
            break;
        }
    if (prevIdx < 0 || nextIdx < 0 || pts[prevIdx] == pts[nextIdx])
        return false;
    const CPt2D<double> u = pts[prevIdx] - V, w = pts[nextIdx] - V;
    // Signed angle from the previous edge to the next one. The first attempt splits this corner
    // into thirds, the second the remaining angle around V: at 90 degrees the leads stand 30 from
    // their edges, or else 90 within the other 270.
    const double theta = std::atan2(u.x * w.y - u.y * w.x, u.x * w.x + u.y * w.y);
    const CPt2D<double> in0 = Toward(V, pts[prevIdx], std::max(0.0, leadIn));
    const CPt2D<double> out0 = Toward(V, pts[nextIdx], std::max(0.0, leadOut));
    auto attempt = [&](double turnIn, double turnOut, CPt2D<double>* pi, CPt2D<double>* po) {
        *pi = in0;
        *po = out0;
        pi->Rotate(turnIn, V);
        po->Rotate(turnOut, V);
        // A lead with no length stays at V and is not tested.
        return (!(leadIn > 0) || OnScrapSide(*pi, pts, n, outer)) && (!(leadOut > 0) || OnScrapSide(*po, pts, n, outer));
    };
    CPt2D<double> pi, po;
    if (!attempt(-theta / 3, theta / 3, &pi, &po)) {
        const double U = theta > 0 ? kTwoPi - theta : (theta < 0 ? -(kTwoPi + theta) : 0);
        if (!attempt(U / 3, -U / 3, &pi, &po))
            return false;
    }
    *in = pi;
    *out = po;
    return true;
}

template class CBridge<double>;

}  // namespace QOR
