/*
 * Segment and line contacts are first decided by the signs of cross products or line values, and a
 * point is worked out once those signs report a contact. The segment-pair functions go through
 * SegSegContact, which asks ClassifySegSeg for the code and then copies an end point or solves for
 * the crossing. Rectangle tests run such a contact over the four edges from RectEdges and reduce
 * the hits to at most two points. The clips build on that result, and no state is kept between
 * calls.
 */
#include "Geom2D/Intersection.h"

#include <algorithm>
#include <cstdlib>

namespace QOR {

namespace {

template <class T>
double IxCross(const CPt2D<T>& u, const CPt2D<T>& v)
{
    // Components are widened before multiplying, so int products cannot overflow; a product above
    // 2^53 is rounded.
    return double(u.x) * double(v.y) - double(u.y) * double(v.x);
}

template <class T>
T AbsT(T v)
{
    return v < 0 ? -v : v;
}

// Half away from zero.
int IxRoundHalfAway(double v)
{
    // The cast truncates toward zero, so the half is added with the sign of v: 2.5 becomes 3 and
    // -2.5 becomes -3. The result must fit an int.
    return v > 0 ? int(v + 0.5) : int(v - 0.5);
}

// Row-major insertion sort of the at most four contacts of a rectangle test.
template <class T>
void SortContacts(CPt2D<T>* pts, int n)
{
    for (int i = 1; i < n; ++i)
        for (int j = i; j > 0 && pts[j] < pts[j - 1]; --j)
            std::swap(pts[j], pts[j - 1]);
}

// The contacts of the rectangle's edges (top, bottom, left, right) found by contact(edge, &q);
// of three or more only the first and the last in row-major order are kept. Returns 0 to 2.
template <class T, class Contact>
int RectContacts(const CRect<T>& r, CPt2D<T>* pts, Contact contact)
{
    // pts needs room for four, since a segment through two opposite corners touches every edge.
    CLine2D<T> edges[4];
    RectEdges(r, edges);
    int n = 0;
    for (const CLine2D<T>& e : edges) {
        CPt2D<T> q;
        if (contact(e, &q))
            pts[n++] = q;
    }
    // A corner is reported by both edges that meet there. The diagonal of the box (0, 0)-(10, 10)
    // gives (0, 0) twice and (10, 10) twice; sorting puts equal points side by side, so first and
    // last are the two different ends. Two contacts skip the sort and stay in edge order.
    if (n >= 3) {
        SortContacts(pts, n);
        pts[1] = pts[n - 1];
        n = 2;
    }
    return n;
}

template <class T>
int SegSegContact(const CLine2D<T>& s1, const CLine2D<T>& s2, CPt2D<T>* p)
{
    const int code = ClassifySegSeg(s1, s2);
    // A touching end is copied, not computed, so it carries no rounding. The tests run from the
    // lowest flag up: code 11, where both starts coincide, yields s1.start.
    if (code > 1) {
        if (code & 2)
            *p = s1.start;
        else if (code & 4)
            *p = s1.end;
        else if (code & 8)
            *p = s2.start;
        else
            *p = s2.end;
        return code;
    }
    if (code != 1)
        return code;
    // Solves s1.start + t r = s2.start + u s; crossing both sides with s removes u, crossing with
    // r removes t. For (0,0)-(4,4) and (0,4)-(4,0), det is -32 and both numerators are -16, so t =
    // u = 0.5 and the point is (2, 2).
    const CPt2D<T> r = s1.end - s1.start;
    const CPt2D<T> s = s2.end - s2.start;
    const CPt2D<T> w = s2.start - s1.start;
    const double det = IxCross(r, s);
    if (det == 0)
        return 0;
    const double t = IxCross(w, s) / det;
    const double u = IxCross(w, r) / det;
    // Written so that a parameter that is not a number (a NaN or infinite end) is no contact.
    if (!(t >= 0 && t <= 1 && u >= 0 && u <= 1))
        return 0;
    *p = CPt2D<T>(static_cast<T>(double(s1.start.x) + t * double(r.x)),
                  static_cast<T>(double(s1.start.y) + t * double(r.y)));
    return 1;
}

}  // namespace

template <class T>
double DistPtLn(const CPt2D<T>& p, double a, double b, double c)
{
    // With no normal there is no line, and the division below would be 0 / 0.
    if (a == 0 && b == 0)
        return 0;
    // Dividing by the normal's length turns the line value into a distance: (0, 0) against 3x + 4y
    // = 10 gives 10 / 5 = 2.
    return std::abs(a * double(p.x) + b * double(p.y) - c) / std::sqrt(a * a + b * b);
}

CPt2D<double> PerpendicularFoot(const CPt2D<double>& p, double a, double b, double c)
{
    if (a == 0 && b == 0)
        return CPt2D<double>();
    // Steps from p along the normal (a, b) until the line value is zero. For p = (0, 0) and x + y
    // = 4, t is 4 / 2 = 2 and the foot (2, 2).
    const double t = (c - a * p.x - b * p.y) / (a * a + b * b);
    return CPt2D<double>(p.x + t * a, p.y + t * b);
}

template <class T>
double DistPtSeg(const CPt2D<T>& p, const CLine2D<T>& s, std::type_identity_t<CPt2D<T>>* nearest)
{
    const CPt2D<T>& A = s.start;
    const CPt2D<T>& B = s.end;
    // Starting from A covers the degenerate segment, for which t would divide by zero.
    CPt2D<T> q = A;
    if (A != B) {
        const CPt2D<T> d = B - A;
        const CPt2D<T> v = p - A;
        const T t = (v.x * d.x + v.y * d.y) / (d.x * d.x + d.y * d.y);
        const CPt2D<T> F(A.x + t * d.x, A.y + t * d.y);
        // Judge along the axis in which the segment extends more.
        const bool alongX = AbsT(A.x - B.x) > AbsT(A.y - B.y);
        // Signed offsets of the foot from both ends; equal signs mean it lies beyond one of them.
        // With A = (0,0), B = (10,2) and p = (15,3), F is (15,3), fa = 15 and fb = 5, so B is
        // taken. The longer axis is used because the ends are sure to differ along it.
        const T fa = alongX ? F.x - A.x : F.y - A.y;
        const T fb = alongX ? F.x - B.x : F.y - B.y;
        if (fa * fb > 0)
            q = AbsT(fb) > AbsT(fa) ? A : B;
        else
            q = F;
    }
    if (nearest)
        *nearest = q;
    return Distance(p, q);
}

template <class T>
int ClassifySegSeg(const CLine2D<T>& s1, const CLine2D<T>& s2)
{
    const CPt2D<T>& A = s1.start;
    const CPt2D<T>& B = s1.end;
    const CPt2D<T>& C = s2.start;
    const CPt2D<T>& D = s2.end;
    if (A == B || C == D)
        return -2;
    const CPt2D<T> dc = D - C;
    // L and M tell on which side of the line C-D the points A and B lie; O and R below do the same
    // for C and D against A-B.
    const double L = IxCross(A - C, dc);
    const double M = IxCross(B - C, dc);
    if (L == 0 && M == 0) {
        using W = WideProduct<T>;
        // On a common line one coordinate is enough. A product <= 0 puts an end of s2 between A
        // and B or on one of them: for A = 0, B = 10, C = 4 it is -4 * 6 = -24.
        const bool alongX = AbsT(A.x - B.x) > AbsT(A.y - B.y);
        const W uA = alongX ? A.x : A.y, uB = alongX ? B.x : B.y;
        const W uC = alongX ? C.x : C.y, uD = alongX ? D.x : D.y;
        if ((uA - uC) * (uB - uC) <= 0 || (uA - uD) * (uB - uD) <= 0)
            return -1;
        return 0;
    }
    // Both ends strictly on one side rule out a contact; a zero product goes on, so touching
    // counts.
    if (L * M > 0)
        return 0;
    const CPt2D<T> ba = B - A;
    const double O = IxCross(C - A, ba);
    const double R = IxCross(D - A, ba);
    if (O * R > 0)
        return 0;
    // L and M are not both zero here, hence the else. For (0,0)-(4,0) and (2,0)-(2,3), L = -6, M =
    // 6, O = 0 and R = -12, giving 1 + 8 = 9.
    int code = 1;
    if (L == 0)
        code += 2;
    else if (M == 0)
        code += 4;
    if (O == 0)
        code += 8;
    else if (R == 0)
        code += 16;
    return code;
}

int Intersect(const CLine2D<double>& s1, const CLine2D<double>& s2, CPt2D<double>* p)
{
    return SegSegContact(s1, s2, p);
}

template <class T>
int IntsecSegSeg(const CLine2D<T>& s1, const CLine2D<T>& s2, CPt2D<T>* p)
{
    return SegSegContact(s1, s2, p);
}

int Intersect(double a1, double b1, double c1, double a2, double b2, double c2, CPt2D<double>* p)
{
    if ((a1 == 0 && b1 == 0) || (a2 == 0 && b2 == 0))
        return -2;
    // Cramer's rule: x + y = 2 and x - y = 0 give D = Dx = Dy = -2, the point (1, 1). When D is 0
    // the normals are parallel, and the other two determinants tell the same line from a separate
    // one.
    const double D = a1 * b2 - b1 * a2;
    const double Dx = c1 * b2 - b1 * c2;
    const double Dy = a1 * c2 - c1 * a2;
    if (D == 0)
        return (Dx == 0 && Dy == 0) ? -1 : 0;
    *p = CPt2D<double>(Dx / D, Dy / D);
    return 1;
}

template <class T>
int IntsecSegLn(const CLine2D<T>& s, CPt2D<T>* p, double a, double b, double c)
{
    const CPt2D<T>& P0 = s.start;
    const CPt2D<T>& P1 = s.end;
    if (P0 == P1 || (a == 0 && b == 0))
        return -2;
    // The signs of the two line values settle every case except the proper crossing, and an end
    // lying on the line is returned as it is, without rounding.
    const double f0 = a * double(P0.x) + b * double(P0.y) - c;
    const double f1 = a * double(P1.x) + b * double(P1.y) - c;
    if (f0 == 0 && f1 == 0)
        return -1;
    if (f0 * f1 > 0)
        return 0;
    if (f0 == 0) {
        *p = P0;
        return 3;
    }
    if (f1 == 0) {
        *p = P1;
        return 5;
    }
    // The segment's own line, in the form LineEqu gives it (64-bit products for int).
    using W = WideProduct<T>;
    W A = W(P1.y) - W(P0.y);
    W B = W(P0.x) - W(P1.x);
    const W C = W(P0.x) * W(P1.y) - W(P1.x) * W(P0.y);
    // P0 and P1 differ, so when P1 is the origin P0 is not, and (A, B) cannot become (0, 0). Its
    // sign and scale cancel in the quotients below.
    if (C == 0) {
        if (P1 != CPt2D<T>()) {
            A = -W(P1.y);
            B = W(P1.x);
        } else {
            A = -W(P0.y);
            B = W(P0.x);
        }
    }
    // Cramer's rule again. Segment (0,0)-(4,2) with the line x = 1 has A = -2, B = 4, C = 0, so d
    // = -4, x = 1 and y = 0.5; int rounds that to (1, 1).
    const double dA = double(A), dB = double(B), dC = double(C);
    const double d = dA * b - dB * a;
    if (d == 0)
        return (b * dC - dB * c == 0) ? -1 : 0;
    const double x = (b * dC - dB * c) / d;
    const double y = (dA * c - a * dC) / d;
    CPt2D<T> q;
    if constexpr (std::is_integral_v<T>)
        q = CPt2D<T>(IxRoundHalfAway(x), IxRoundHalfAway(y));
    else
        q = CPt2D<T>(static_cast<T>(x), static_cast<T>(y));
    // The sign test has already placed the crossing between the ends, so a point outside them
    // comes from rounding. A positive product means both ends lie on the same side of q; the code
    // stays 1 after the replacement.
    const bool alongX = AbsT(P0.x - P1.x) > AbsT(P0.y - P1.y);
    const W s0 = alongX ? P0.x : P0.y, s1 = alongX ? P1.x : P1.y, sq = alongX ? q.x : q.y;
    if ((s0 - sq) * (s1 - sq) > 0)
        q = Dist2(P0, q) < Dist2(P1, q) ? P0 : P1;
    *p = q;
    return 1;
}

template <class T>
void RectEdges(const CRect<T>& r, CLine2D<T>* edges)
{
    edges[0] = CLine2D<T>(r.left, r.top, r.right, r.top);
    edges[1] = CLine2D<T>(r.left, r.bottom, r.right, r.bottom);
    edges[2] = CLine2D<T>(r.left, r.top, r.left, r.bottom);
    edges[3] = CLine2D<T>(r.right, r.top, r.right, r.bottom);
}

template <class T>
int IntsecLnRc(const CLine2D<T>& s, const CRect<T>& r, CPt2D<T>* p1, CPt2D<T>* p2)
{
    CPt2D<T> pts[4];
    // The edge is passed first, so a corner lying on the segment is copied from the rectangle. An
    // edge collinear with the segment reports -1 or 0 and adds nothing; its neighbours supply the
    // corners.
    const int n = RectContacts(r, pts, [&s](const CLine2D<T>& e, CPt2D<T>* q) { return IntsecSegSeg(e, s, q) > 0; });
    // The nearer to the segment's start first; they change places only when strictly farther.
    if (n == 2 && Dist2(pts[0], s.start) > Dist2(pts[1], s.start))
        std::swap(pts[0], pts[1]);
    if (n >= 1)
        *p1 = pts[0];
    if (n == 2)
        *p2 = pts[1];
    return n;
}

template <class T>
bool IntsecLnRc(double a, double b, double c, const CRect<T>& r, CLine2D<T>* out)
{
    CPt2D<T> pts[4];
    const int n = RectContacts(r, pts, [=](const CLine2D<T>& e, CPt2D<T>* q) { return IntsecSegLn(e, q, a, b, c) > 0; });
    // A line through just one corner meets two edges at the same point, which leaves no segment.
    if (n != 2 || pts[0] == pts[1])
        return false;
    // Two contacts keep edge order, which sets the direction: x = 5 across (0, 0)-(10, 10) runs
    // from the top (5, 0) to the bottom (5, 10).
    out->SetLine(pts[0], pts[1]);
    return true;
}

template <class T>
bool ClipSegToBox(const CRect<T>& box, CLine2D<T>* s)
{
    auto inside = [&box](const CPt2D<T>& p) {
        return box.left <= p.x && p.x <= box.right && box.top <= p.y && p.y <= box.bottom;
    };
    const bool startIn = inside(s->start);
    const bool endIn = inside(s->end);
    if (startIn && endIn)
        return true;
    CPt2D<T> c[2];
    const int n = IntsecLnRc(*s, box, &c[0], &c[1]);
    if (n == 0 || (n == 1 && !startIn && !endIn))
        return false;
    // c[0] is the contact nearer the original start, so it replaces an outside start, while an
    // outside end takes the farther one, or the single one when the start is inside. In the box
    // (0, 0)-(10, 10), (-5,5)-(15,5) becomes (0,5)-(10,5), and (5,5)-(15,5) becomes (5,5)-(10,5).
    if (!startIn)
        s->start = c[0];
    if (!endIn)
        s->end = n == 1 ? c[0] : c[1];
    return true;
}

template <class T>
bool IntsecLnRc(const CRect<int>& r, CLine2D<T>* s)
{
    // The right and bottom of r are exclusive: a width of 10 from 0 gives the box 0 to 9, for
    // double segments too.
    return ClipSegToBox(CRect<T>(r.left, r.top, T(r.right - 1), T(r.bottom - 1)), s);
}

// The template bodies live in this file, so a further type needs its own instantiation here or its
// callers will not link.
template double DistPtLn<int>(const CPt2D<int>&, double, double, double);
template double DistPtLn<double>(const CPt2D<double>&, double, double, double);
template double DistPtSeg<float>(const CPt2D<float>&, const CLine2D<float>&, CPt2D<float>*);
template double DistPtSeg<double>(const CPt2D<double>&, const CLine2D<double>&, CPt2D<double>*);
template int IntsecSegSeg<int>(const CLine2D<int>&, const CLine2D<int>&, CPt2D<int>*);
template int IntsecSegSeg<float>(const CLine2D<float>&, const CLine2D<float>&, CPt2D<float>*);
template bool IntsecLnRc<int>(double, double, double, const CRect<int>&, CLine2D<int>*);
template bool IntsecLnRc<double>(double, double, double, const CRect<double>&, CLine2D<double>*);
template bool IntsecLnRc<int>(const CRect<int>&, CLine2D<int>*);
template bool IntsecLnRc<double>(const CRect<int>&, CLine2D<double>*);

#define QOR_INTERSECTION(T)                                                                     \
    template int ClassifySegSeg<T>(const CLine2D<T>&, const CLine2D<T>&);                       \
    template int IntsecSegLn<T>(const CLine2D<T>&, CPt2D<T>*, double, double, double);          \
    template int IntsecLnRc<T>(const CLine2D<T>&, const CRect<T>&, CPt2D<T>*, CPt2D<T>*);       \
    template bool ClipSegToBox<T>(const CRect<T>&, CLine2D<T>*);                                  \
    template void RectEdges<T>(const CRect<T>&, CLine2D<T>*);
QOR_INTERSECTION(int)
QOR_INTERSECTION(float)
QOR_INTERSECTION(double)
#undef QOR_INTERSECTION

}  // namespace QOR
