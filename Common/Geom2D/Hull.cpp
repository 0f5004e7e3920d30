#include "Geom2D/Hull.h"

#include "Foundation/Report.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <type_traits>

namespace QOR {

namespace {

// Products of coordinate differences: 64-bit for int, double for float and double.
template <class T>
using Prod = std::conditional_t<std::is_integral_v<T>, long long, double>;
using LL = long long;
using I128 = __int128;

template <class T>
Prod<T> Cross(const CPt2D<T>& a, const CPt2D<T>& b)
{
    return Prod<T>(a.x) * Prod<T>(b.y) - Prod<T>(a.y) * Prod<T>(b.x);
}

template <class T>
Prod<T> SqLen(const CPt2D<T>& a)
{
    return Prod<T>(a.x) * Prod<T>(a.x) + Prod<T>(a.y) * Prod<T>(a.y);
}

template <class T>
struct SHullRec {
    int id;
    CPt2D<T> p;
};

}  // namespace

template <class T>
int ConvexHull(const CPt2D<T>* pts, int n, std::vector<int>* hull)
{
    hull->clear();
    if (n <= 0)
        return 0;
    std::vector<SHullRec<T>> rec(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        rec[i] = {i, pts[i]};
    int pivot = 0;
    for (int i = 1; i < n; ++i)
        if (rec[i].p.y < rec[pivot].p.y || (rec[i].p.y == rec[pivot].p.y && rec[i].p.x < rec[pivot].p.x))
            pivot = i;
    std::swap(rec[0], rec[pivot]);
    const CPt2D<T> P = rec[0].p;
    // Stable, so equal points keep their input order and the result does not depend on the library.
    std::stable_sort(rec.begin() + 1, rec.end(), [&P](const SHullRec<T>& X, const SHullRec<T>& Y) {
        const CPt2D<T> u = X.p - P, v = Y.p - P;
        const Prod<T> c = Cross(u, v);
        if (c != 0)
            return c > 0;
        return SqLen(u) < SqLen(v);
    });
    std::vector<int> stack;
    stack.reserve(static_cast<size_t>(n) + 1);
    stack.push_back(n - 1);
    stack.push_back(0);
    for (int k = 1; k < n; ++k) {
        const CPt2D<T>& p = rec[k].p;
        for (;;) {
            const CPt2D<T>& a = rec[stack[stack.size() - 2]].p;
            const CPt2D<T>& b = rec[stack.back()].p;
            if (Cross(p - a, b - a) < 0) {
                stack.push_back(k);
                break;
            }
            if (stack.size() > 2)
                stack.pop_back();
            else
                break;
        }
    }
    if (stack.size() > 2)
        stack.pop_back();
    if (stack.size() == 2 && rec[stack[0]].p == rec[stack[1]].p)
        stack.pop_back();
    for (int s : stack)
        hull->push_back(rec[s].id);
    return static_cast<int>(hull->size());
}

template <class T>
int ConvexHull(const CPt2D<T>* pts, int n, std::vector<CPt2D<T>>* hull)
{
    std::vector<int> ids;
    ConvexHull(pts, n, &ids);
    hull->clear();
    for (int id : ids)
        hull->push_back(pts[id]);
    return static_cast<int>(hull->size());
}

template <class T>
bool BoundingBox(const CPt2D<T>* pts, int n, double angle, CPt2D<double>* centre, CSize2D<double>* size)
{
    const double c = std::cos(angle), s = std::sin(angle);
    double umin = 0, umax = 0, vmin = 0, vmax = 0;
    for (int i = 0; i < n; ++i) {
        const double x = pts[i].x, y = pts[i].y;
        const double u = c * x - s * y, v = s * x + c * y;
        if (i == 0 || u < umin) umin = u;
        if (i == 0 || u > umax) umax = u;
        if (i == 0 || v < vmin) vmin = v;
        if (i == 0 || v > vmax) vmax = v;
    }
    const double um = (umin + umax) / 2, vm = (vmin + vmax) / 2;
    centre->x = c * um + s * vm;
    centre->y = c * vm - s * um;
    size->width = umax - umin;
    size->height = vmax - vmin;
    return true;
}

namespace {

// Hull points of any instance; the double instance goes through ConvexHullRing.
template <class T>
void HullPoints(const CPt2D<T>* pts, int n, std::vector<CPt2D<T>>* hull)
{
    if constexpr (std::is_same_v<T, double>) {
        CRing2D<double> ring;
        ConvexHullRing(pts, n, &ring);
        hull->swap(ring.ORim());
    } else {
        ConvexHull(pts, n, hull);
    }
}

}  // namespace

template <class T>
bool MinBoundingBox(const CPt2D<T>* pts, int n, CPt2D<double>* centre, CSize2D<double>* size, double* angle)
{
    std::vector<CPt2D<T>> h;
    HullPoints(pts, n, &h);
    const int m = static_cast<int>(h.size());
    if (m == 0)
        return false;
    if (m == 1) {
        *centre = CPt2D<double>(h[0].x, h[0].y);
        *size = CSize2D<double>(1, 1);
        *angle = 0;
        return true;
    }
    // Extreme vertices: lowest y (then lowest x), largest x (then lowest y), largest y (then
    // largest x), lowest x (then largest y).
    int cal[4] = {0, 0, 0, 0};
    for (int i = 1; i < m; ++i) {
        const CPt2D<T>& p = h[i];
        const CPt2D<T>* q = &h[cal[0]];
        if (p.y < q->y || (p.y == q->y && p.x < q->x)) cal[0] = i;
        q = &h[cal[1]];
        if (p.x > q->x || (p.x == q->x && p.y < q->y)) cal[1] = i;
        q = &h[cal[2]];
        if (p.y > q->y || (p.y == q->y && p.x > q->x)) cal[2] = i;
        q = &h[cal[3]];
        if (p.x < q->x || (p.x == q->x && p.y > q->y)) cal[3] = i;
    }
    const T bestInit = T((h[cal[2]].y - h[cal[0]].y + 1) * (h[cal[1]].x - h[cal[3]].x + 1) + 100);
    double best = double(bestInit);
    double theta = 0;
    double rem[4] = {0, 0, 0, 0};
    CPt2D<double> bestCentre;
    CSize2D<double> bestSize;
    double bestAngle = 0;
    // Each event advances one caliper; a bound on the events keeps bad input from looping.
    const long long maxEvents = 8LL * m + 16;
    long long events = 0;
    do {
        for (int k = 0; k < 4; ++k) {
            if (rem[k] > 0)
                continue;
            const CPt2D<T>& a = h[cal[k]];
            const CPt2D<T>& b = h[(cal[k] + 1) % m];
            const T dx = T(b.x - a.x), dy = T(b.y - a.y);
            double r;
            switch (k) {
            case 0: r = std::atan2(double(dy), double(dx)); break;
            case 1: r = std::atan2(double(T(-dx)), double(dy)); break;
            case 2: r = std::atan2(double(T(-dy)), double(T(-dx))); break;
            default: r = std::atan2(double(dx), double(T(-dy))); break;
            }
            if (r < 0)
                r += kTwoPi;
            rem[k] = r - theta;
        }
        double o = rem[0];
        for (int k = 1; k < 4; ++k)
            if (rem[k] < o)
                o = rem[k];
        theta += o;
        const double c = std::cos(theta), s = std::sin(theta);
        double umin = 0, umax = 0, vmin = 0, vmax = 0;
        for (int i = 0; i < m; ++i) {
            const double x = h[i].x, y = h[i].y;
            const double u = x * c + y * s, v = y * c - x * s;
            if (i == 0 || u < umin) umin = u;
            if (i == 0 || u > umax) umax = u;
            if (i == 0 || v < vmin) vmin = v;
            if (i == 0 || v > vmax) vmax = v;
        }
        const double area = (vmax - vmin) * (umax - umin);
        if (area < best) {
            best = area;
            const double um = (umin + umax) / 2, vm = (vmin + vmax) / 2;
            bestCentre = CPt2D<double>(um * c - vm * s, vm * c + um * s);
            bestSize = CSize2D<double>(umax - umin, vmax - vmin);
            bestAngle = theta;
        }
        for (int k = 0; k < 4; ++k) {
            rem[k] -= o;
            if (rem[k] <= 0)
                cal[k] = (cal[k] + 1) % m;
        }
    } while (theta < kHalfPi && ++events < maxEvents);
    if (bestAngle > 0) {
        std::swap(bestSize.width, bestSize.height);
        bestAngle = kHalfPi - bestAngle;
    }
    if (bestSize.width < bestSize.height) {
        std::swap(bestSize.width, bestSize.height);
        bestAngle += bestAngle < kPi / 4 ? kHalfPi : -kHalfPi;
    }
    *centre = bestCentre;
    *size = bestSize;
    *angle = bestAngle;
    return true;
}

namespace {

// Angle at vertex o between the directions to a and to b, in [0, pi].
template <class T>
double AngleAt(const CPt2D<T>& o, const CPt2D<T>& a, const CPt2D<T>& b)
{
    const CPt2D<T> u = a - o, v = b - o;
    const double cr = double(u.x) * double(v.y) - double(u.y) * double(v.x);
    const double dt = double(u.x) * double(v.x) + double(u.y) * double(v.y);
    return std::fabs(std::atan2(cr, dt));
}

template <class T>
void Circumcircle(const CPt2D<T>& a, const CPt2D<T>& b, const CPt2D<T>& c, CPt2D<double>* centre, double* r)
{
    const double bx = double(b.x) - double(a.x), by = double(b.y) - double(a.y);
    const double cx = double(c.x) - double(a.x), cy = double(c.y) - double(a.y);
    const double d = 2 * (bx * cy - by * cx);
    const double b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
    const double ux = (cy * b2 - by * c2) / d, uy = (bx * c2 - cx * b2) / d;
    *centre = CPt2D<double>(double(a.x) + ux, double(a.y) + uy);
    *r = std::sqrt(ux * ux + uy * uy);
}

}  // namespace

template <class T>
bool MinBoundingCircle(const CPt2D<T>* pts, int n, CPt2D<double>* centre, double* radius)
{
    std::vector<CPt2D<T>> h;
    HullPoints(pts, n, &h);
    const int m = static_cast<int>(h.size());
    if (m == 0)
        return false;
    if (m == 1) {
        *centre = CPt2D<double>(h[0].x, h[0].y);
        *radius = 1;
        return true;
    }
    auto diameter = [&](int d, int c) {
        *centre = CPt2D<double>((double(h[d].x) + double(h[c].x)) / 2, (double(h[d].y) + double(h[c].y)) / 2);
        *radius = Distance(h[d], h[c]) / 2;
    };
    if (m == 2) {
        diameter(0, 1);
        return true;
    }
    int d = 0, c = 1;
    // Each step replaces d or c by a vertex of a strictly smaller angle; the bound is a guard.
    for (int step = 0; step < 4 * m + 8; ++step) {
        int best = -1;
        double bestAngle = kTwoPi;
        for (int i = 0; i < m; ++i) {
            if (i == d || i == c)
                continue;
            const double a = AngleAt(h[i], h[d], h[c]);
            if (a < bestAngle) {
                bestAngle = a;
                best = i;
            }
        }
        if (best < 0 || bestAngle >= kHalfPi) {
            diameter(d, c);
            return true;
        }
        const double atD = AngleAt(h[d], h[best], h[c]);
        const double atC = AngleAt(h[c], h[d], h[best]);
        if (atD <= kHalfPi && atC <= kHalfPi) {
            Circumcircle(h[best], h[d], h[c], centre, radius);
            *radius = Distance(CPt2D<double>(h[best].x, h[best].y), *centre);
            return true;
        }
        if (atD > atC)
            d = best;
        else
            c = best;
    }
    diameter(d, c);
    return true;
}

template <class T>
int ConvexHullRing(const CPt2D<T>* pts, int n, CRing2D<T>* ring)
{
    std::vector<int> ids;
    ConvexHull(pts, n, &ids);
    std::vector<CPt2D<T>>& rim = ring->ORim();
    rim.clear();
    for (int id : ids)
        rim.push_back(pts[id]);
    return static_cast<int>(rim.size());
}

template <class T>
void KDTreePartition(const CKDNode<T, 2>* node, const CRect<T>& rect, std::vector<CLine2D<T>>* lines)
{
    if (!node)
        return;
    if (node->axis == 1) {
        const T Y = node->pt[1];
        lines->push_back(CLine2D<T>(rect.left, Y, rect.right, Y));
        KDTreePartition(node->left, CRect<T>(rect.left, rect.top, rect.right, Y), lines);
        KDTreePartition(node->right, CRect<T>(rect.left, Y, rect.right, rect.bottom), lines);
    } else {
        const T X = node->pt[0];
        lines->push_back(CLine2D<T>(X, rect.top, X, rect.bottom));
        KDTreePartition(node->left, CRect<T>(rect.left, rect.top, X, rect.bottom), lines);
        KDTreePartition(node->right, CRect<T>(X, rect.top, rect.right, rect.bottom), lines);
    }
}

// ---------------------------------------------------------------------------------------------
// Delaunay triangulation.
//
// The triangles are those of the lower convex hull of the points lifted onto the paraboloid
// z = x^2 + y^2, built here directly in the plane: a sweep in (x, y) order adds each point to the
// triangles of the hull edges it sees, and Lawson flips restore the empty-circle property. The
// orientation test is exact for int (64-bit) and float (exact products in double); the circle
// test is exact for int coordinates below 2^28 (128-bit) and in long double otherwise. Flips
// happen only on strictly convex quadrilaterals and only when the fourth point lies strictly
// inside, so cocircular points (grids) keep a valid triangulation without overlaps or gaps.
namespace {

template <class T>
struct SDelaunay {
    const CPt2D<T>* p = nullptr;  // sorted, distinct points
    std::vector<int> V;           // start vertex of each half-edge, three per triangle
    std::vector<int> H;           // twin half-edge, -1 on the hull
    std::vector<int> hullNext, hullPrev, hullEdge;
    std::vector<int> stack;
    long long flipBudget = 0;
    bool exactInt = false;

    static int Nxt(int e) { return e % 3 == 2 ? e - 2 : e + 1; }
    static int Prv(int e) { return e % 3 == 0 ? e + 2 : e - 1; }

    // Positive when a, b, c turn the way every triangle here turns: (b - a) x (c - a) < 0.
    int Orient(int a, int b, int c) const
    {
        const CPt2D<T>& A = p[a];
        const CPt2D<T>& B = p[b];
        const CPt2D<T>& C = p[c];
        if constexpr (std::is_integral_v<T>) {
            const I128 v = I128(LL(B.x) - A.x) * (LL(C.y) - A.y) -
                               I128(LL(B.y) - A.y) * (LL(C.x) - A.x);
            return v < 0 ? 1 : (v > 0 ? -1 : 0);
        } else {
            const double v = (double(B.x) - double(A.x)) * (double(C.y) - double(A.y)) -
                             (double(B.y) - double(A.y)) * (double(C.x) - double(A.x));
            return v < 0 ? 1 : (v > 0 ? -1 : 0);
        }
    }

    // True when d lies strictly inside the circle through the triangle a, b, c (Orient > 0).
    bool InCircle(int a, int b, int c, int d) const { return CircleSide(a, b, c, d) < 0; }

    // -1 when d lies strictly inside the circle through the triangle a, b, c (Orient > 0), 0 on
    // it, 1 outside.
    int CircleSide(int a, int b, int c, int d) const
    {
        const CPt2D<T>& A = p[a];
        const CPt2D<T>& B = p[b];
        const CPt2D<T>& C = p[c];
        const CPt2D<T>& D = p[d];
        if constexpr (std::is_integral_v<T>) {
            if (exactInt) {
                const I128 ax = LL(A.x) - D.x, ay = LL(A.y) - D.y;
                const I128 bx = LL(B.x) - D.x, by = LL(B.y) - D.y;
                const I128 cx = LL(C.x) - D.x, cy = LL(C.y) - D.y;
                const I128 a2 = ax * ax + ay * ay, b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
                const I128 det = ax * (by * c2 - b2 * cy) - ay * (bx * c2 - b2 * cx) + a2 * (bx * cy - by * cx);
                return det < 0 ? -1 : (det > 0 ? 1 : 0);
            }
        }
        using L = long double;
        const L ax = L(A.x) - L(D.x), ay = L(A.y) - L(D.y);
        const L bx = L(B.x) - L(D.x), by = L(B.y) - L(D.y);
        const L cx = L(C.x) - L(D.x), cy = L(C.y) - L(D.y);
        const L a2 = ax * ax + ay * ay, b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
        const L det = ax * (by * c2 - b2 * cy) - ay * (bx * c2 - b2 * cx) + a2 * (bx * cy - by * cx);
        // The triangles turn clockwise in the formula's sense, which flips the usual sign.
        return det < 0 ? -1 : (det > 0 ? 1 : 0);
    }

    void Link(int a, int b)
    {
        H[a] = b;
        if (b >= 0)
            H[b] = a;
        else
            hullEdge[V[a]] = a;
    }

    int AddTriangle(int a, int b, int c, int ha, int hb, int hc)
    {
        const int t = static_cast<int>(V.size());
        V.push_back(a);
        V.push_back(b);
        V.push_back(c);
        H.push_back(-1);
        H.push_back(-1);
        H.push_back(-1);
        Link(t, ha);
        Link(t + 1, hb);
        Link(t + 2, hc);
        return t;
    }

    // Flips edges from the stack until every one of them is locally Delaunay.
    void Legalize()
    {
        while (!stack.empty()) {
            const int e = stack.back();
            stack.pop_back();
            const int f = H[e];
            if (f < 0)
                continue;
            const int e1 = Nxt(e), e2 = Prv(e), f1 = Nxt(f), f2 = Prv(f);
            const int a = V[e], b = V[e1], c = V[e2], d = V[f2];
            if (flipBudget <= 0 || !InCircle(a, b, c, d))
                continue;
            if (Orient(a, d, c) <= 0 || Orient(d, b, c) <= 0)
                continue;
            --flipBudget;
            const int hbc = H[e1], hca = H[e2], had = H[f1], hdb = H[f2];
            V[e] = c; V[e1] = a; V[e2] = d;
            V[f] = d; V[f1] = b; V[f2] = c;
            Link(e, hca);
            Link(e1, had);
            H[e2] = f2;
            H[f2] = e2;
            Link(f, hdb);
            Link(f1, hbc);
            stack.push_back(e1);
            stack.push_back(f);
            stack.push_back(e);
            stack.push_back(f1);
        }
    }

    // Triangulates the m sorted distinct points; false when they are all collinear.
    bool Run(int m)
    {
        int k = 2;
        while (k < m && Orient(0, 1, k) == 0)
            ++k;
        if (k >= m)
            return false;
        V.reserve(static_cast<size_t>(6) * m);
        H.reserve(static_cast<size_t>(6) * m);
        hullNext.assign(m, -1);
        hullPrev.assign(m, -1);
        hullEdge.assign(m, -1);
        flipBudget = 64LL * m + 1024;
        // Fan from point k over the collinear chain 0 .. k - 1.
        const bool left = Orient(0, k - 1, k) > 0;
        int prevTri = -1;
        for (int i = 0; i + 1 < k; ++i) {
            const int a = left ? i : i + 1, b = left ? i + 1 : i;
            // Triangle (a, b, k): the chain edge a -> b, then b -> k and k -> a.
            const int t = AddTriangle(a, b, k, -1, -1, -1);
            if (prevTri >= 0) {
                // Shared side: k -> a of one triangle and b -> k of the next, by chain direction.
                if (left)
                    Link(t + 2, prevTri + 1);
                else
                    Link(t + 1, prevTri + 2);
            }
            prevTri = t;
        }
        // Hull order follows the half-edges with no twin.
        for (int e = 0; e < static_cast<int>(V.size()); ++e)
            if (H[e] < 0) {
                hullNext[V[e]] = V[Nxt(e)];
                hullPrev[V[Nxt(e)]] = V[e];
                hullEdge[V[e]] = e;
            }
        int last = k;
        const int hullGuard = m + 2;
        for (int i = k + 1; i < m; ++i) {
            // A hull edge a -> hullNext(a) is visible when i lies strictly on its outer side;
            // in (x, y) order the previous point always borders the visible chain.
            int start = -1;
            if (Orient(last, hullNext[last], i) < 0)
                start = last;
            else if (Orient(hullPrev[last], last, i) < 0)
                start = hullPrev[last];
            else {
                int s = hullNext[last];
                for (int g = 0; g < hullGuard && s != last; ++g, s = hullNext[s])
                    if (Orient(s, hullNext[s], i) < 0) {
                        start = s;
                        break;
                    }
                if (start < 0)
                    continue;  // only with inexact input; the point is left out
            }
            for (int g = 0; g < hullGuard && Orient(hullPrev[start], start, i) < 0; ++g)
                start = hullPrev[start];
            const int first = start;
            int a = start;
            for (int g = 0; g < hullGuard && Orient(a, hullNext[a], i) < 0; ++g) {
                const int b = hullNext[a];
                // Triangle (i, b, a) on the hull edge a -> b; its side a -> i meets the side
                // i -> a of the previous new triangle.
                const int prevSide = a == first ? -1 : hullEdge[i];
                const int t = AddTriangle(i, b, a, -1, hullEdge[a], prevSide);
                stack.push_back(t + 1);
                Legalize();
                a = b;
                if (a == first)
                    break;
            }
            hullNext[first] = i;
            hullPrev[i] = first;
            hullNext[i] = a;
            hullPrev[a] = i;
            last = i;
        }
        return true;
    }
};

}  // namespace

template <class T>
int DelaunayTriangulation(const CPt2D<T>* pts, int n, std::vector<int>* tris)
{
    tris->clear();
    if (n < 3)
        return 0;
    if (n == 3) {
        *tris = {0, 1, 2};
        return 1;
    }
    try {
        std::vector<int> order(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            order[i] = i;
        std::stable_sort(order.begin(), order.end(), [pts](int a, int b) {
            return pts[a].x < pts[b].x || (pts[a].x == pts[b].x && pts[a].y < pts[b].y);
        });
        std::vector<CPt2D<T>> sorted;
        std::vector<int> ids;
        sorted.reserve(static_cast<size_t>(n));
        ids.reserve(static_cast<size_t>(n));
        for (int i : order) {
            if (!(pts[i].x == pts[i].x) || !(pts[i].y == pts[i].y))
                continue;  // a coordinate that is not a number has no place in a triangulation
            if (!sorted.empty() && sorted.back() == pts[i])
                continue;
            sorted.push_back(pts[i]);
            ids.push_back(i);
        }
        const int m = static_cast<int>(sorted.size());
        if (m < 3)
            return 0;
        SDelaunay<T> dt;
        dt.p = sorted.data();
        if constexpr (std::is_integral_v<T>) {
            bool small = true;
            const T limit = T(1) << 28;
            for (const CPt2D<T>& q : sorted)
                small = small && (q.x < limit) && (q.x > -limit) && (q.y < limit) && (q.y > -limit);
            dt.exactInt = small;
        }
        if (!dt.Run(m))
            return 0;
        // Four points on one circle: the diagonal that keeps the triangle of the first three.
        if (n == 4 && m == 4 && dt.V.size() == 6) {
            auto has012 = [&](int t) {
                int mask = 0;
                for (int k = 0; k < 3; ++k)
                    mask |= 1 << ids[dt.V[3 * t + k]];
                return mask == 7;
            };
            if (!has012(0) && !has012(1)) {
                for (int e = 0; e < 6; ++e)
                    if (dt.H[e] >= 0) {
                        const int a = dt.V[e], b = dt.V[SDelaunay<T>::Nxt(e)], c = dt.V[SDelaunay<T>::Prv(e)];
                        const int d = dt.V[SDelaunay<T>::Prv(dt.H[e])];
                        // Only on one circle: otherwise the diagonal found is the only Delaunay one.
                        if (dt.CircleSide(a, b, c, d) == 0 && dt.Orient(a, d, c) > 0 && dt.Orient(d, b, c) > 0) {
                            // Cocircular: the flip keeps the triangulation valid.
                            dt.flipBudget = 0;
                            const int f = dt.H[e];
                            const int e1 = SDelaunay<T>::Nxt(e), e2 = SDelaunay<T>::Prv(e);
                            const int f1 = SDelaunay<T>::Nxt(f), f2 = SDelaunay<T>::Prv(f);
                            dt.V[e] = c; dt.V[e1] = a; dt.V[e2] = d;
                            dt.V[f] = d; dt.V[f1] = b; dt.V[f2] = c;
                        }
                        break;
                    }
            }
        }
        tris->resize(dt.V.size());
        for (size_t i = 0; i < dt.V.size(); ++i)
            (*tris)[i] = ids[dt.V[i]];
        return static_cast<int>(tris->size() / 3);
    } catch (const std::bad_alloc&) {
        tris->clear();
        ReportError("DelaunayTriangulation", "Insufficient memory.");
        return 0;
    }
}

template int ConvexHull<int>(const CPt2D<int>*, int, std::vector<int>*);
template int ConvexHull<float>(const CPt2D<float>*, int, std::vector<int>*);
template int ConvexHull<double>(const CPt2D<double>*, int, std::vector<int>*);
template int ConvexHull<int>(const CPt2D<int>*, int, std::vector<CPt2D<int>>*);
template int ConvexHull<float>(const CPt2D<float>*, int, std::vector<CPt2D<float>>*);
template bool BoundingBox<int>(const CPt2D<int>*, int, double, CPt2D<double>*, CSize2D<double>*);
template bool MinBoundingBox<int>(const CPt2D<int>*, int, CPt2D<double>*, CSize2D<double>*, double*);
template bool MinBoundingBox<float>(const CPt2D<float>*, int, CPt2D<double>*, CSize2D<double>*, double*);
template bool MinBoundingBox<double>(const CPt2D<double>*, int, CPt2D<double>*, CSize2D<double>*, double*);
template bool MinBoundingCircle<int>(const CPt2D<int>*, int, CPt2D<double>*, double*);
template bool MinBoundingCircle<float>(const CPt2D<float>*, int, CPt2D<double>*, double*);
template bool MinBoundingCircle<double>(const CPt2D<double>*, int, CPt2D<double>*, double*);
template int DelaunayTriangulation<int>(const CPt2D<int>*, int, std::vector<int>*);
template int DelaunayTriangulation<float>(const CPt2D<float>*, int, std::vector<int>*);
template int ConvexHullRing<double>(const CPt2D<double>*, int, CRing2D<double>*);
template void KDTreePartition<int>(const CKDNode<int, 2>*, const CRect<int>&, std::vector<CLine2D<int>>*);

}  // namespace QOR
