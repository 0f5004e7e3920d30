/*
 * Turns lines, circles and arcs into chains of points: integer pixels for drawing, double vertices
 * for outlines. The clipped line forms cut the segment to the pixel box first, then pass its ends
 * to the Bresenham walk or to RealWalk. The arc forms take their step count from ArcSegmentCount;
 * the bulge and via forms then rotate one point repeatedly, while the ellipse advances a parameter
 * angle. Nothing is kept between calls, and results go to the caller's arguments.
 */
#include "Geom2D/Raster.h"

#include "Geom2D/Intersection.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace QOR {

namespace {

// The cast truncates toward zero, so the half is added with the sign of v: 2.5 gives int(3.0) = 3,
// -2.5 gives int(-3.0) = -3. The result must fit an int.
int RoundHalfAway(double v)
{
    return v > 0 ? int(v + 0.5) : int(v - 0.5);
}

int RoundHalfAway(float v)
{
    return v > 0 ? int(v + 0.5f) : int(v - 0.5f);
}

// The walk of the float and double forms between already clipped end points.
template <class T>
int RealWalk(const CPt2D<T>& p1, const CPt2D<T>& p2, std::vector<CPt2D<int>>* pts)
{
    const int X1 = RoundHalfAway(p1.x), Y1 = RoundHalfAway(p1.y);
    const int X2 = RoundHalfAway(p2.x), Y2 = RoundHalfAway(p2.y);
    const int adx = std::abs(X2 - X1), ady = std::abs(Y2 - Y1);
    const int n = std::max(adx, ady);
    pts->assign(static_cast<size_t>(n) + 1, CPt2D<int>(X1, Y1));
    // Both ends round to the same pixel; leaving here also keeps a zero n out of the divisions
    // below.
    if (n == 0)
        return 1;
    if (adx >= ady) {
        const int sx = X1 < X2 ? 1 : -1;
        const T t = (p2.y - p1.y) / T(n);
        // The sum starts at the unrounded end, so its fraction is kept: (0, 0) to (4, 2) has t =
        // 0.5 and gives y = 0, 1, 1, 2, 2, where the Bresenham walk gives 0, 0, 1, 1, 2.
        double y = double(p1.y);
        for (int k = 1; k <= n; ++k) {
            y += double(t);
            (*pts)[k] = CPt2D<int>(X1 + k * sx, RoundHalfAway(y));
        }
    } else {
        const int sy = Y1 < Y2 ? 1 : -1;
        const T t = (p2.x - p1.x) / T(n);
        double x = double(p1.x);
        for (int k = 1; k <= n; ++k) {
            x += double(t);
            (*pts)[k] = CPt2D<int>(RoundHalfAway(x), Y1 + k * sy);
        }
    }
    return n + 1;
}

template <class T>
CRect<T> PixelBox(const CRect<int>& r)
{
    // A rectangle one pixel wide becomes a box with left == right, so emptiness has to be tested
    // on r, not on this box.
    return CRect<T>(T(r.left), T(r.top), T(r.right - 1), T(r.bottom - 1));
}

}  // namespace

int LinePoints(const CPt2D<int>& p1, const CPt2D<int>& p2, std::vector<CPt2D<int>>* pts)
{
    const int dx = std::abs(p2.x - p1.x), dy = std::abs(p2.y - p1.y);
    const int n = std::max(dx, dy) + 1;
    pts->assign(static_cast<size_t>(n), p1);
    const int sx = p1.x < p2.x ? 1 : -1;
    const int sy = p1.y < p2.y ? 1 : -1;
    int x = p1.x, y = p1.y, e = 0;
    for (int i = 1; i < n; ++i) {
        if (dx >= dy) {
            x += sx;
            e += dy;
            // e is the minor distance still owed, in 1/dx of a pixel. Taking dx off after a minor
            // step keeps 2 * e within (-dx, dx].
            if (2 * e > dx) {
                y += sy;
                e -= dx;
            }
        } else {
            y += sy;
            e += dx;
            if (2 * e > dy) {
                x += sx;
                e -= dy;
            }
        }
        (*pts)[i] = CPt2D<int>(x, y);
    }
    return n;
}

template <class T>
int LinePoints(const CPt2D<T>& p1, const CPt2D<T>& p2, const CRect<int>& r, std::vector<CPt2D<int>>* pts)
{
    pts->clear();
    if (r.IsEmpty())
        return 0;
    CLine2D<T> s(p1, p2);
    if (!ClipSegToBox(PixelBox<T>(r), &s))
        return 0;
    if constexpr (std::is_integral_v<T>)
        return LinePoints(s.start, s.end, pts);
    else
        return RealWalk(s.start, s.end, pts);
}

template <class T>
int LinePoints(CLine2D<T>& s, const CRect<int>& r, std::vector<CPt2D<int>>* pts)
{
    pts->clear();
    if (r.IsEmpty() || !IntsecLnRc(r, &s))
        return 0;
    return RealWalk(s.start, s.end, pts);
}

int CirclePoints(const CPt2D<int>& c, int radius, std::vector<CPt2D<int>>* pts)
{
    pts->clear();
    if (radius <= 0)
        return 0;
    // First octant as offsets from the centre; d stays x^2 + y^2 - r^2.
    std::vector<CPt2D<int>> oct;
    // At each y, b is 2y + 2 and cc is 4y + 3, so both must advance together with y.
    int x = radius, y = 0, d = 0, b = 2, cc = 3;
    for (;;) {
        oct.push_back(CPt2D<int>(x, y));
        // e sums the errors x^2 + y^2 - r^2 of the two candidates (x, y + 1) and (x - 1, y + 1);
        // above 0 the inner one is taken. For radius 3, e = -3 at (3, 0) keeps x, e = 3 at (3, 1)
        // leads to (2, 2), and there nx = 1 ends the octant.
        const int e = 2 * d + cc - 2 * x;
        const int nx = e > 0 ? x - 1 : x;
        if (y >= nx)
            break;
        d = e <= 0 ? d + b - 1 : d + b - 2 * x;
        ++y;
        cc += 4;
        b += 2;
        x = nx;
    }
    std::vector<CPt2D<int>>& out = *pts;
    out.reserve(oct.size() * 8);
    for (const CPt2D<int>& o : oct)
        out.push_back(CPt2D<int>(c.x + o.x, c.y + o.y));
    // A last pixel on the diagonal is its own mirror image and would otherwise be listed twice.
    const size_t skipDiagonal = oct.back().x == oct.back().y ? 1 : 0;
    for (size_t i = oct.size() - skipDiagonal; i-- > 0;)
        out.push_back(CPt2D<int>(c.x + oct[i].y, c.y + oct[i].x));
    // Each mirror pass runs backwards to keep the chain connected and skips the last pixel, which
    // lies on the mirror axis; the second pass also skips the start pixel. Radius 3 grows from 5
    // to 9 to 16 pixels.
    for (size_t i = out.size() - 1; i-- > 0;)
        out.push_back(CPt2D<int>(2 * c.x - out[i].x, out[i].y));
    for (size_t i = out.size() - 1; i-- > 1;)
        out.push_back(CPt2D<int>(out[i].x, 2 * c.y - out[i].y));
    return static_cast<int>(out.size());
}

int ArcSegmentCount(double angle, double radius)
{
    const double a = std::abs(angle);
    // The angle term stands first because std::max returns its first argument when the comparison
    // fails, so a NaN radius leaves the angle rule in force.
    const double v = std::max(72 * a / kTwoPi, a * radius / 100);
    if (!(v > 0))
        return 0;
    // The cap precedes the cast, since a huge or infinite v does not fit an int.
    if (!(v < kMaxArcSegments))
        return kMaxArcSegments;
    // Rounds up: half a turn at radius 2000 has the terms 36 and 62.8, hence 63 segments.
    const int n = int(v);
    return v > n ? n + 1 : n;
}

template <class T>
void EllipseArc(const CPt2D<T>& centre, const CPt2D<T>& axis, double ratio, double start, double end,
                std::vector<CPt2D<T>>* pts)
{
    // An end below start wraps through zero: 350 to 10 degrees sweeps 20. Start 0 with end kTwoPi
    // reduces to 0, which leaves pts as it was.
    const double sweep = ReduceAngle(end - start);
    const double u = axis.Norm();
    // y is negated because it grows downwards while rho counts counter-clockwise on the screen.
    const double rho = std::atan2(-axis.y, axis.x);
    const int n = ArcSegmentCount(sweep, u);
    if (n == 0)
        return;
    pts->resize(static_cast<size_t>(n) + 1);
    const double cr = std::cos(rho), sr = std::sin(rho);
    const double step = sweep / n;
    double t = start;
    for (int k = 0; k <= n; ++k) {
        const double ct = std::cos(t), st = std::sin(t);
        (*pts)[k] = CPt2D<T>(centre.x + u * (cr * ct - ratio * sr * st), centre.y - u * (ratio * cr * st + sr * ct));
        t += step;
    }
}

template <class T>
int GenBulgeVertex(const CPt2D<T>& p1, const CPt2D<T>& p2, double bulge, std::vector<CPt2D<T>>* pts)
{
    pts->clear();
    const double theta = 4 * std::atan(std::abs(bulge));
    if (bulge == 0 || theta == 0 || p1 == p2)
        return 0;
    const CPt2D<T> m = MidPoint(p1, p2);
    const double h = Distance(p1, p2) / 2;
    const double dist = std::abs(h / std::tan(theta / 2));
    // For a positive bulge the centre lies left of the chord seen from p1 while the arc is under
    // half a turn, and right of it beyond; a negative bulge swaps the sides. At half a turn dist
    // is practically 0, so the direction no longer matters.
    const double turn = (kPi - theta) * bulge;
    CPt2D<T> side = p2;
    side.Rotate(turn > 0 ? kHalfPi : turn < 0 ? kThreeHalfPi : 0, m);
    CPt2D<T> dir = side - m;
    dir.Normalize();
    const CPt2D<T> centre = m + dir * dist;
    const int g = ArcSegmentCount(theta, Distance(p1, centre));
    // A single segment has no inner vertices. A NaN bulge ends here too, as its count is 0.
    if (g <= 1 || g >= kMaxArcSegments)
        return 0;
    double step = theta / g;
    if (bulge < 0)
        step = -step;
    double sn, cs;
    RotationSinCos(step, &sn, &cs);
    CPt2D<T> p = p1;
    pts->reserve(static_cast<size_t>(g) - 1);
    // Neither end is written: bulge 1 from (0, 0) to (10, 0) takes 36 steps about (5, 0) and
    // yields 35 vertices, passing close to (5, 5).
    for (int k = 1; k < g; ++k) {
        p.RotateSinCos(sn, cs, centre);
        pts->push_back(p);
    }
    return g - 1;
}

template <class T>
int GenBulgeVertex(const std::vector<CPt2D<T>>& vertices, const std::vector<double>& bulges,
                   std::vector<CPt2D<T>>* out)
{
    // Emptied before vertices is read, so the two must be different vectors.
    out->clear();
    if (vertices.empty() || vertices.size() != bulges.size())
        return 0;
    std::vector<CPt2D<T>> arc;
    const size_t n = vertices.size();
    for (size_t i = 0; i < n; ++i) {
        out->push_back(vertices[i]);
        if (bulges[i] != 0) {
            // The call clears arc first, so an arc it declines leaves nothing to insert and the
            // edge stays straight.
            GenBulgeVertex(vertices[i], vertices[i + 1 < n ? i + 1 : 0], bulges[i], &arc);
            out->insert(out->end(), arc.begin(), arc.end());
        }
    }
    return static_cast<int>(out->size());
}

template <class T>
int GenArcVertex(const CPt2D<T>& centre, const CPt2D<T>& from, const CPt2D<T>& via, const CPt2D<T>& to,
                 std::vector<CPt2D<T>>* pts)
{
    pts->clear();
    // Both angles are positive clockwise on the screen; rotation steps count counter-clockwise.
    const double theta = Angle(from, centre, to);
    // Seen from a point on the short arc, from and to span an angle of opposite sign to theta;
    // from the long arc, the same sign. With centre (0, 0), from (10, 0) and to (0, 10), theta is
    // pi/2: via (7, 7) gives a sweep of -pi/2, via (-10, 0) gives 3pi/2.
    const double phi = Angle(from, via, to);
    double sweep;
    if (theta * phi <= 0)
        sweep = -theta;
    else if (theta > 0)
        sweep = kTwoPi - theta;
    else
        sweep = -(kTwoPi + theta);   // the long way clockwise, so the arc still ends at to
    const int n = ArcSegmentCount(sweep, Distance(from, centre));
    if (n > 1) {
        double sn, cs;
        RotationSinCos(sweep / n, &sn, &cs);
        CPt2D<T> p = from;
        pts->reserve(static_cast<size_t>(n));
        for (int k = 1; k < n; ++k) {
            p.RotateSinCos(sn, cs, centre);
            pts->push_back(p);
        }
    }
    // Stored as given, so rounding gathered by the repeated rotation cannot shift the end. When
    // from equals to, this is the only vertex.
    pts->push_back(to);
    return static_cast<int>(pts->size());
}

int Intersect(double a1, double b1, double c1, double a2, double b2, double c2, CPt2D<int>* p)
{
    CPt2D<double> q;
    const int code = Intersect(a1, b1, c1, a2, b2, c2, &q);
    if (code != 1)
        return code;
    // Tested before the casts, which need values in range; the negated form rejects NaN as well.
    if (!(std::abs(q.x) < INT_MAX) || !(std::abs(q.y) < INT_MAX))
        return 0;
    *p = CPt2D<int>(RoundHalfAway(q.x), RoundHalfAway(q.y));
    return 1;
}

bool FindNextNeighbour(const char* flags, int n, int k, int* next)
{
    if (n <= 0)
        return false;
    int i = k;
    for (int step = 0; step < n; ++step) {
        // A k outside the array, such as -1, starts the walk at 0; it then never meets k, and the
        // step limit ends the search after n flags.
        i = i < 0 || i >= n - 1 ? 0 : i + 1;
        *next = i;
        if (i == k)
            return false;
        if (flags[i])
            return true;
    }
    return false;
}

// The template bodies live here, so other sources can link only the types listed.
template int LinePoints<int>(const CPt2D<int>&, const CPt2D<int>&, const CRect<int>&, std::vector<CPt2D<int>>*);
template int LinePoints<float>(const CPt2D<float>&, const CPt2D<float>&, const CRect<int>&,
                               std::vector<CPt2D<int>>*);
template int LinePoints<double>(const CPt2D<double>&, const CPt2D<double>&, const CRect<int>&,
                                std::vector<CPt2D<int>>*);
template int LinePoints<double>(CLine2D<double>&, const CRect<int>&, std::vector<CPt2D<int>>*);
template void EllipseArc<double>(const CPt2D<double>&, const CPt2D<double>&, double, double, double,
                                 std::vector<CPt2D<double>>*);
template int GenBulgeVertex<double>(const CPt2D<double>&, const CPt2D<double>&, double,
                                    std::vector<CPt2D<double>>*);
template int GenBulgeVertex<double>(const std::vector<CPt2D<double>>&, const std::vector<double>&,
                                    std::vector<CPt2D<double>>*);
template int GenArcVertex<double>(const CPt2D<double>&, const CPt2D<double>&, const CPt2D<double>&,
                                  const CPt2D<double>&, std::vector<CPt2D<double>>*);

}  // namespace QOR
