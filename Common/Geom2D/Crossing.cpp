/*
 * Finds where segments, infinite lines and vertex arrays cross, and uses that to classify
 * segments, arrays and rectangles against polygons and regions with holes. VisitEdges feeds
 * callbacks that collect, count or stop at a crossing, so the overloads share one set of rules.
 * Contact at a vertex counts only if the array changes sides there, and it is credited to the edge
 * that starts at that vertex. The classifiers judge end points and crossings first and turn to
 * bounding boxes only to tell whether a rectangle encloses an outline.
 */
#include "Geom2D/Crossing.h"

namespace QOR {

namespace {

// Cross product whose sign tells the side of the line through s0 and s1 on which w lies; 0 means
// on it, or that s0 and s1 coincide. The products are formed in double even for float points.
template <class T>
double SegSide(const CPt2D<T>& w, const CPt2D<T>& s0, const CPt2D<T>& s1)
{
    const CPt2D<T> u = w - s0;
    const CPt2D<T> v = s1 - s0;
    return double(u.x) * double(v.y) - double(u.y) * double(v.x);
}

// Decides whether the array passes through a line at vertex k, which the caller has found to lie
// on it. The side of the next vertex is compared with the last non-zero side before k, so a
// stretch along the line counts once, at its last vertex: sides 5, 0, 0, -3 fail at the first 0
// and pass at the second. A mere touch such as 5, 0, 4 gives a positive product and fails.
template <class T, class Side>
bool VertexRule(const CPt2D<T>* pts, int n, bool closed, int k, Side side)
{
    const int endVertex = k + 1 < n ? k + 1 : 0;
    const double next = side(pts[endVertex]);
    double prev = 0;
    if (closed) {
        // Walks backwards around the ring and stops before the end vertex, whose side is already
        // in next. If all the others lie on the line, prev stays 0 and nothing is crossed.
        for (int j = k == 0 ? n - 1 : k - 1; j != endVertex; j = j == 0 ? n - 1 : j - 1) {
            const double v = side(pts[j]);
            if (v != 0) {
                prev = v;
                break;
            }
        }
    } else {
        // An open array has nothing before vertex 0, so a contact at its first vertex is not a
        // crossing.
        for (int j = k - 1; j >= 0; --j) {
            const double v = side(pts[j]);
            if (v != 0) {
                prev = v;
                break;
            }
        }
    }
    return prev * next < 0;
}

template <class T>
CLine2D<T> CrossingEdgeOf(const CPt2D<T>* pts, int n, int k)
{
    return CLine2D<T>(pts[k], pts[k + 1 < n ? k + 1 : 0]);
}

// Visits the edges forwards (0 .. n - 2, then the closing edge) or backwards (the closing edge
// first); rec(k, edge) returns true to stop.
template <class T, class Rec>
void VisitEdges(const CPt2D<T>* pts, int n, bool closed, bool backward, Rec rec)
{
    if (n < 1)
        return;
    // A single point has no closing edge, so an array of one vertex has no edges at all.
    const bool hasClosing = closed && n > 1;
    if (!backward) {
        for (int k = 0; k + 1 < n; ++k)
            if (rec(k, CrossingEdgeOf(pts, n, k)))
                return;
        if (hasClosing)
            rec(n - 1, CrossingEdgeOf(pts, n, n - 1));
    } else {
        if (hasClosing && rec(n - 1, CrossingEdgeOf(pts, n, n - 1)))
            return;
        for (int k = n - 2; k >= 0; --k)
            if (rec(k, CrossingEdgeOf(pts, n, k)))
                return;
    }
}

// Calls found(point, k) for every crossing of the segment with the array.
template <class T, class Found>
void SegCrossings(const CLine2D<T>& s, const CPt2D<T>* pts, int n, bool closed, bool backward, Found found)
{
    VisitEdges(pts, n, closed, backward, [&](int k, const CLine2D<T>& edge) {
        CPt2D<T> q;
        const int code = SegContact(s, edge, &q);
        // Codes 1 and 9 are the only ones reported. For 9 the contact is the edge's start vertex,
        // passed on with its exact coordinates and only if the array changes sides there.
        if (code == 1)
            return found(q, k);
        if (code == 9 && VertexCrossesSeg(pts, n, closed, k, s.start, s.end))
            return found(pts[k], k);
        return false;
    });
}

template <class T, class Found>
void LineCrossings(double a, double b, double c, const CPt2D<T>* pts, int n, bool closed, bool backward,
                   Found found)
{
    // The same scheme as for a segment, except that IntsecSegLn marks contact at the edge's start
    // vertex with 3.
    VisitEdges(pts, n, closed, backward, [&](int k, const CLine2D<T>& edge) {
        CPt2D<T> q;
        const int code = IntsecSegLn(edge, &q, a, b, c);
        if (code == 1)
            return found(q, k);
        if (code == 3 && VertexCrossesLine(pts, n, closed, k, a, b, c))
            return found(pts[k], k);
        return false;
    });
}

template <class T>
void ClearOutputs(std::vector<CPt2D<T>>* out, std::vector<int>* edges)
{
    if (out)
        out->clear();
    if (edges)
        edges->clear();
}

template <class T>
void Append(std::vector<CPt2D<T>>* out, std::vector<int>* edges, const CPt2D<T>& p, int k)
{
    if (out)
        out->push_back(p);
    if (edges)
        edges->push_back(k);
}

// Picks the k-th crossing of a visit in the direction the sign of k gives.
template <class T, class Visit>
bool KthCrossing(int k, CPt2D<T>* p, int* edge, Visit visit)
{
    // k = 1 asks for the first crossing, k = -1 for the last, k = -2 for the last but one, counted
    // from the closing edge backwards. k = 0 finds nothing. *p and *edge are written only on a
    // hit.
    if (k == 0)
        return false;
    int remaining = k > 0 ? k : -k;
    bool hit = false;
    visit(k < 0, [&](const CPt2D<T>& q, int e) {
        // Returning false lets the walk go on, so the crossings before the wanted one are only
        // counted.
        if (--remaining > 0)
            return false;
        *p = q;
        if (edge)
            *edge = e;
        hit = true;
        return true;
    });
    return hit;
}

template <class T>
const CPt2D<T>* RimData(const std::vector<CPt2D<T>>& rim)
{
    return rim.data();
}

template <class T>
int RimSize(const std::vector<CPt2D<T>>& rim)
{
    return static_cast<int>(rim.size());
}

// Calls perRim(rimIndex, rim) for the outer rim (-1) and every non-empty hole; nothing when the
// outer rim is empty. perRim returns true to stop.
template <class T, class PerRim>
void VisitRims(const CRing2D<T>& region, PerRim perRim)
{
    if (region.ORim().empty())
        return;
    if (perRim(-1, region.ORim()))
        return;
    for (int i = 0; i < region.CountIRim(); ++i)
        if (!region.IRim(i).empty() && perRim(i, region.IRim(i)))
            return;
}

// Lists the crossings of every rim, crossings(rim, found) calling found(point, edge) for each,
// with the rim-and-edge pairs; both outputs cleared first and optional.
template <class T, class Crossings>
int RegionCrossings(const CRing2D<T>& region, std::vector<CPt2D<T>>* out, std::vector<CPt2D<int>>* rimEdge,
                    Crossings crossings)
{
    if (out)
        out->clear();
    if (rimEdge)
        rimEdge->clear();
    // Counted separately from the outputs, so the result is right even when both pointers are
    // null.
    int count = 0;
    VisitRims(region, [&](int rimIndex, const std::vector<CPt2D<T>>& rim) {
        crossings(rim, [&](const CPt2D<T>& q, int k) {
            if (out)
                out->push_back(q);
            if (rimEdge)
                rimEdge->push_back(CPt2D<int>(rimIndex, k));
            ++count;
            return false;
        });
        return false;
    });
    return count;
}

// True when the segment crosses any rim (the crossing rules of IntsecLnRg), without allocating.
template <class T>
bool SegCrossesRegion(const CLine2D<T>& s, const CRing2D<T>& region)
{
    bool any = false;
    VisitRims(region, [&](int, const std::vector<CPt2D<T>>& rim) {
        CPt2D<T> q;
        // Asking for the first crossing ends the walk of a rim at once, and returning any stops
        // the remaining rims too.
        any = IntsecLnPy(s, RimData(rim), RimSize(rim), true, 1, &q, static_cast<int*>(nullptr));
        return any;
    });
    return any;
}

// 0 when all four sides gave 0, 1 when all gave 1, else 2.
int CombineSideCodes(const int codes[4])
{
    // A mixture, or a side lying on the outline (3), gives 2. The callers return on the first side
    // that is 2 themselves, so that code does not arrive here.
    bool all0 = true, all1 = true;
    for (int k = 0; k < 4; ++k) {
        all0 = all0 && codes[k] == 0;
        all1 = all1 && codes[k] == 1;
    }
    return all0 ? 0 : all1 ? 1 : 2;
}

// The closed rectangle holds the inclusive box.
template <class T>
bool BoxWithin(const CRect<T>& box, const CRect<T>& r)
{
    // Equal sides count as within, so a box that fills the rectangle exactly passes.
    return r.left <= box.left && r.top <= box.top && box.right <= r.right && box.bottom <= r.bottom;
}

}  // namespace

// The side is the sign of a x + b y - c, which makes the line a x + b y = c.
template <class T>
bool VertexCrossesLine(const CPt2D<T>* pts, int n, bool closed, int k, double a, double b, double c)
{
    return VertexRule(pts, n, closed, k,
                      [=](const CPt2D<T>& w) { return a * double(w.x) + b * double(w.y) - c; });
}

// Sides are taken against the whole line through s0 and s1, not just the segment, so contact must
// be established first, as SegCrossings and EdgesCross do. Swapping s0 and s1 flips both signs and
// keeps the answer; coinciding points give false.
template <class T>
bool VertexCrossesSeg(const CPt2D<T>* pts, int n, bool closed, int k, const CPt2D<T>& s0, const CPt2D<T>& s1)
{
    return VertexRule(pts, n, closed, k, [&](const CPt2D<T>& w) { return SegSide(w, s0, s1); });
}

// Crossings come in edge order, not in order along the segment, and edges[i] is the start vertex
// of the edge that holds out[i].
template <class T>
int IntsecLnPy(const CLine2D<T>& s, const CPt2D<T>* pts, int n, bool closed, std::vector<CPt2D<T>>* out,
               std::vector<int>* edges)
{
    ClearOutputs(out, edges);
    int count = 0;
    SegCrossings(s, pts, n, closed, false, [&](const CPt2D<T>& q, int k) {
        Append(out, edges, q, k);
        ++count;
        return false;
    });
    return count;
}

template <class T>
int IntsecLnPy(double a, double b, double c, const CPt2D<T>* pts, int n, bool closed,
               std::vector<CPt2D<T>>* out, std::vector<int>* edges)
{
    ClearOutputs(out, edges);
    int count = 0;
    LineCrossings(a, b, c, pts, n, closed, false, [&](const CPt2D<T>& q, int k) {
        Append(out, edges, q, k);
        ++count;
        return false;
    });
    return count;
}

// Needs no vectors and stops at the wanted crossing, which is why the classifiers below use it
// with k = 1 as a plain yes-or-no test.
template <class T>
bool IntsecLnPy(const CLine2D<T>& s, const CPt2D<T>* pts, int n, bool closed, int k, CPt2D<T>* p, int* edge)
{
    return KthCrossing(k, p, edge, [&](bool backward, auto found) {
        SegCrossings(s, pts, n, closed, backward, found);
    });
}

template <class T>
bool IntsecLnPy(double a, double b, double c, const CPt2D<T>* pts, int n, bool closed, int k, CPt2D<T>* p,
                int* edge)
{
    return KthCrossing(k, p, edge, [&](bool backward, auto found) {
        LineCrossings(a, b, c, pts, n, closed, backward, found);
    });
}

template <class T>
int IntsecLnRg(const CLine2D<T>& s, const CRing2D<T>& region, std::vector<CPt2D<T>>* out,
               std::vector<CPt2D<int>>* rimEdge)
{
    return RegionCrossings(region, out, rimEdge, [&](const std::vector<CPt2D<T>>& rim, auto found) {
        SegCrossings(s, RimData(rim), RimSize(rim), true, false, found);
    });
}

// rimEdge pairs hold the rim index in x, with -1 for the outer rim, and the edge in y.
template <class T>
int IntsecLnRg(double a, double b, double c, const CRing2D<T>& region, std::vector<CPt2D<T>>* out,
               std::vector<CPt2D<int>>* rimEdge)
{
    return RegionCrossings(region, out, rimEdge, [&](const std::vector<CPt2D<T>>& rim, auto found) {
        LineCrossings(a, b, c, RimData(rim), RimSize(rim), true, false, found);
    });
}

// The form used by the bridge scan. out is required here, and each record carries ring 0, because
// a single region does not know its place in a list; the caller fills it in.
template <class T>
int IntsecLnRg(const CRing2D<T>& region, std::vector<SIntsec<T>>* out, double a, double b, double c)
{
    out->clear();
    VisitRims(region, [&](int rimIndex, const std::vector<CPt2D<T>>& rim) {
        LineCrossings(a, b, c, RimData(rim), RimSize(rim), true, false, [&](const CPt2D<T>& q, int k) {
            out->push_back(SIntsec<T>(0, rimIndex, k, q));
            return false;
        });
        return false;
    });
    return static_cast<int>(out->size());
}

// Decides one pair of edges by the contact code. Contacts that do not involve a start vertex,
// apart from code 1, give false. *q may be overwritten even when the result is false, so it has a
// meaning only after true.
template <class T>
bool EdgesCross(const CPt2D<T>* A, int nA, bool closedA, int i, const CPt2D<T>* B, int nB, bool closedB, int j,
                CPt2D<T>* q)
{
    const CLine2D<T> a = CrossingEdgeOf(A, nA, i);
    const CLine2D<T> b = CrossingEdgeOf(B, nB, j);
    const int code = SegContact(a, b, q);
    if (code == 1)
        return true;
    // A's start vertex lies on B's edge, so A has to change sides of that edge.
    if (code == 3) {
        *q = A[i];
        return VertexCrossesSeg(A, nA, closedA, i, b.start, b.end);
    }
    // The mirrored case, with B's start vertex on A's edge.
    if (code == 9) {
        *q = B[j];
        return VertexCrossesSeg(B, nB, closedB, j, a.start, a.end);
    }
    if (code == 11) {
        // Shared start vertex: each array must pass through the other's edge line.
        *q = A[i];
        // One test alone would take a touch for a crossing. Let A run through (-1,0), (0,0), (1,0)
        // and B through (-1,1), (0,0), (1,1): A changes sides of B's edge line, but B stays on one
        // side of A's, so the result is false.
        return VertexCrossesSeg(A, nA, closedA, i, a.start, b.end) &&
               VertexCrossesSeg(B, nB, closedB, j, b.start, a.end);
    }
    return false;
}

template <class T>
int IntsecPyPy(const CPt2D<T>* A, int nA, bool closedA, const CPt2D<T>* B, int nB, bool closedB,
               std::vector<CPt2D<T>>* out, std::vector<int>* edgesA, std::vector<int>* edgesB)
{
    ClearOutputs(out, edgesA);
    if (edgesB)
        edgesB->clear();
    int count = 0;
    // Each edge of A is tested against each edge of B, so the cost grows with nA * nB. Results are
    // ordered by A's edge and then by B's, and the three outputs stay parallel.
    VisitEdges(A, nA, closedA, false, [&](int i, const CLine2D<T>&) {
        VisitEdges(B, nB, closedB, false, [&](int j, const CLine2D<T>&) {
            CPt2D<T> q;
            if (EdgesCross(A, nA, closedA, i, B, nB, closedB, j, &q)) {
                Append(out, edgesA, q, i);
                if (edgesB)
                    edgesB->push_back(j);
                ++count;
            }
            return false;
        });
        return false;
    });
    return count;
}

// Returns 0 outside, 1 inside, 2 crossing the outline, and 3 when both ends lie on the outline and
// no crossing was found.
template <class T>
int LineInPolygon(const CLine2D<T>& s, const CPt2D<T>* poly, int n)
{
    const int cs = PointInPolygon(s.start, poly, n);
    const int ce = PointInPolygon(s.end, poly, n);
    // Ends on opposite sides settle the matter without a walk over the edges.
    if ((cs == 0 && ce == 1) || (cs == 1 && ce == 0))
        return 2;
    CPt2D<T> q;
    if (IntsecLnPy(s, poly, n, true, 1, &q, static_cast<int*>(nullptr)))
        return 2;
    // With no crossing, one end off the outline speaks for the whole segment, so an end on the
    // outline defers to the other.
    if (cs <= 1)
        return cs;
    return ce <= 1 ? ce : 3;
}

// Edges on the outline (3) set neither flag: an array with only such edges, or with no edges,
// gives 0. Edges found inside together with edges found outside give 2 even if no single edge
// crosses.
template <class T>
int PolyInPolygon(const CPt2D<T>* pts, int n, bool closed, const CPt2D<T>* poly, int m)
{
    bool inside = false, outside = false;
    auto judge = [&](const CLine2D<T>& edge) {
        const int code = LineInPolygon(edge, poly, m);
        inside = inside || code == 1;
        outside = outside || code == 0;
        return code == 2;
    };
    // VisitEdges offers no edge for a single point, so a closed one is judged as a segment of zero
    // length.
    if (closed && n == 1) {
        if (judge(CLine2D<T>(pts[0], pts[0])))
            return 2;
    } else {
        bool crossed = false;
        // The assignment both records the result and stops the walk at the first crossing edge.
        VisitEdges(pts, n, closed, false, [&](int, const CLine2D<T>& edge) { return crossed = judge(edge); });
        if (crossed)
            return 2;
    }
    if (!inside)
        return 0;
    return outside ? 2 : 1;
}

// Returns 0 apart, 1 rectangle inside, 2 crossing or mixed, and 3 when the rectangle holds the
// whole polygon.
template <class T>
int RectInPolygon(const CRect<T>& r, const CPt2D<T>* poly, int n)
{
    CLine2D<T> sides[4];
    RectEdges(r, sides);
    int codes[4];
    for (int k = 0; k < 4; ++k) {
        codes[k] = LineInPolygon(sides[k], poly, n);
        if (codes[k] == 2)
            return 2;
    }
    const int combined = CombineSideCodes(codes);
    // Four outside sides fit both a rectangle away from the polygon and one around it; the
    // polygon's bounding box tells them apart. A rectangle from 0 to 10 around a polygon spanning
    // 2 to 5 gives 3, one from 20 to 30 gives 0.
    if (combined == 0) {
        if (n < 1)
            return 0;
        return BoxWithin(BoundingRect(poly, n), r) ? 3 : 0;
    }
    return combined;
}

// The same steps and codes as LineInPolygon, with the region's own point test and with holes
// included in the crossing search.
template <class T>
int LineInRing(const CLine2D<T>& s, const CRing2D<T>& region)
{
    const int cs = region.PtIn(s.start);
    const int ce = region.PtIn(s.end);
    if ((cs == 0 && ce == 1) || (cs == 1 && ce == 0))
        return 2;
    if (SegCrossesRegion(s, region))
        return 2;
    if (cs <= 1)
        return cs;
    return ce <= 1 ? ce : 3;
}

// Returns the codes of RectInPolygon, and in addition 4 when the sides are inside the region but a
// hole lies within the rectangle.
template <class T>
int RectInRing(const CRect<T>& r, const CRing2D<T>& region)
{
    CLine2D<T> sides[4];
    RectEdges(r, sides);
    int codes[4];
    for (int k = 0; k < 4; ++k) {
        codes[k] = LineInRing(sides[k], region);
        if (codes[k] == 2)
            return 2;
    }
    const int combined = CombineSideCodes(codes);
    if (combined == 0)
        return BoxWithin(region.BoundingRect(), r) ? 3 : 0;
    if (combined == 1) {
        // Four inside sides do not rule out a hole enclosed by the rectangle, since such a hole
        // meets none of them. Empty holes are skipped, as they have no box to compare.
        for (int i = 0; i < region.CountIRim(); ++i) {
            const std::vector<CPt2D<T>>& rim = region.IRim(i);
            if (!rim.empty() && BoxWithin(BoundingRect(rim.data(), RimSize(rim)), r))
                return 4;
        }
        return 1;
    }
    return 2;
}

// The template bodies live in this source file, so other sources can link only to the instances
// listed here. A new function or coordinate type needs its own entry.
#define QOR_CROSSING(T)                                                                                     \
    template bool VertexCrossesLine<T>(const CPt2D<T>*, int, bool, int, double, double, double);           \
    template bool VertexCrossesSeg<T>(const CPt2D<T>*, int, bool, int, const CPt2D<T>&, const CPt2D<T>&);  \
    template bool EdgesCross<T>(const CPt2D<T>*, int, bool, int, const CPt2D<T>*, int, bool, int, CPt2D<T>*); \
    template int IntsecLnPy<T>(const CLine2D<T>&, const CPt2D<T>*, int, bool, std::vector<CPt2D<T>>*,      \
                               std::vector<int>*);                                                          \
    template int IntsecLnPy<T>(double, double, double, const CPt2D<T>*, int, bool, std::vector<CPt2D<T>>*, \
                               std::vector<int>*);                                                          \
    template bool IntsecLnPy<T>(const CLine2D<T>&, const CPt2D<T>*, int, bool, int, CPt2D<T>*, int*);      \
    template int IntsecLnRg<T>(double, double, double, const CRing2D<T>&, std::vector<CPt2D<T>>*,          \
                               std::vector<CPt2D<int>>*);                                                   \
    template int IntsecLnRg<T>(const CRing2D<T>&, std::vector<SIntsec<T>>*, double, double, double);      \
    template int IntsecPyPy<T>(const CPt2D<T>*, int, bool, const CPt2D<T>*, int, bool,                     \
                               std::vector<CPt2D<T>>*, std::vector<int>*, std::vector<int>*);               \
    template int LineInPolygon<T>(const CLine2D<T>&, const CPt2D<T>*, int);                                \
    template int PolyInPolygon<T>(const CPt2D<T>*, int, bool, const CPt2D<T>*, int);                       \
    template int RectInPolygon<T>(const CRect<T>&, const CPt2D<T>*, int);
QOR_CROSSING(float)
QOR_CROSSING(double)
#undef QOR_CROSSING

template bool IntsecLnPy<double>(double, double, double, const CPt2D<double>*, int, bool, int, CPt2D<double>*,
                                 int*);
// The segment form of IntsecLnRg and the two ring classifiers are instantiated for float only.
template int IntsecLnRg<float>(const CLine2D<float>&, const CRing2D<float>&, std::vector<CPt2D<float>>*,
                               std::vector<CPt2D<int>>*);
template int LineInRing<float>(const CLine2D<float>&, const CRing2D<float>&);
template int RectInRing<float>(const CRect<float>&, const CRing2D<float>&);

}  // namespace QOR
