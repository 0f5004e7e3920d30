/*
 * Supplies the vector geometry for meshes: normals, angles, collinearity and area tests, nearest
 * points, bounding spheres, and cuts of segments and triangles by planes and boxes. Several
 * functions build on each other. The polygon test takes its normal from the Newell sum, and the
 * mesh test shoots rays and runs the polygon test on the triangles near each one. The 3D arc is
 * made by turning its points flat, calling the 2D routine and turning the result back.
 */
#include "Mesh/Geom3D.h"

#include <algorithm>
#include <cmath>

#include "Foundation/MatrixStat.h"
#include "Geom2D/Polygon.h"
#include "Geom2D/Raster.h"
#include "Mesh/Shape3D.h"
#include "Mesh/TriMesh.h"

namespace QOR {

template <class T>
CPt3D<T> Centroid(const CPt3D<T>* pts, int n)
{
    double sx = 0, sy = 0, sz = 0;
    for (int i = 0; i < n; ++i) {
        sx += pts[i].x;
        sy += pts[i].y;
        sz += pts[i].z;
    }
    return CPt3D<T>(T(sx / n), T(sy / n), T(sz / n));
}

// The arc tangent of cross length and dot product gives 0 to pi without normalising the inputs,
// and stays accurate near both ends, where an arc cosine does not. (1, 0, 0) and (1, 1, 0) have
// cross length 1 and dot product 1, hence pi / 4.
template <class T>
double Angle(const CPt3D<T>& a, const CPt3D<T>& b)
{
    const double ax = a.x, ay = a.y, az = a.z, bx = b.x, by = b.y, bz = b.z;
    const double cx = ay * bz - az * by, cy = az * bx - ax * bz, cz = ax * by - ay * bx;
    return std::atan2(std::sqrt(cx * cx + cy * cy + cz * cz), ax * bx + ay * by + az * bz);
}

// Not normalised: the length is twice the triangle's area and the direction follows the right-hand
// rule over a, b, c. (0, 0, 0), (2, 0, 0), (0, 3, 0) give (0, 0, 6).
template <class T>
CPt3D<T> NormalVector(const CPt3D<T>& a, const CPt3D<T>& b, const CPt3D<T>& c)
{
    const CPt3D<T> u = b - a, w = c - a;
    return CPt3D<T>(T(T(u.y * w.z) - T(u.z * w.y)), T(T(u.z * w.x) - T(u.x * w.z)), T(T(u.x * w.y) - T(u.y * w.x)));
}

// Adds one term per edge, from the previous vertex to the current one, so no single corner decides
// the direction and concave polygons work. For a planar polygon the length is twice the area: a
// unit square counter-clockwise in xy gives (0, 0, 2).
template <class T>
CPt3D<double> NewellNormal(const CPt3D<T>* pts, int n)
{
    CPt3D<double> s;
    for (int i = 0; i < n; ++i) {
        const CPt3D<T>& p = pts[(i + n - 1) % n];
        const CPt3D<T>& c = pts[i];
        s.x += T(T(p.y - c.y) * T(p.z + c.z));
        s.y += T(T(p.z - c.z) * T(p.x + c.x));
        s.z += T(T(p.x - c.x) * T(p.y + c.y));
    }
    return s;
}

// A polygon without area, or with no points, gives the zero vector, which callers must be ready
// for; RotateToXY then applies no rotation.
template <class T>
CPt3D<T> NormalVector(const CPt3D<T>* pts, int n)
{
    if (n < 1) return CPt3D<T>();
    const CPt3D<double> s = NewellNormal(pts, n);
    const double len = s.Norm();
    if (len == 0) return CPt3D<T>();
    return CPt3D<T>(T(s.x / len), T(s.y / len), T(s.z / len));
}

bool Collinear(const CPt3D<int>& a, const CPt3D<int>& b, const CPt3D<int>& c)
{
    const CPt3D<int> u = b - a, w = c - a;
    return u.y * w.z == u.z * w.y && u.z * w.x == u.x * w.z && u.x * w.y == u.y * w.x;
}

namespace {

// b - a exactly in double; false when the difference is not representable.
bool ExactDifference(double b, double a, double* d)
{
    // Recovers the rounding error of the sum from the share of s that came from each operand; it
    // is zero only when s is exact. The order of operations is the whole method, so the
    // expressions must not be simplified or compiled with relaxed floating-point rules.
    const double s = b + (-a);
    const double minusA = s - b;
    const double bPart = s - minusA;
    *d = s;
    return (b - bPart) + (-a - minusA) == 0;
}

// x y == z w exactly: the rounded products and their errors agree.
bool SameProduct(double x, double y, double z, double w)
{
    const double p = x * y, q = z * w;
    return p == q && std::fma(x, y, -p) == std::fma(z, w, -q);
}

}  // namespace

// Tests the cross product for zero without rounding. If a coordinate difference does not fit in a
// double, as with 1e30 and 1, the answer is false.
bool Collinear(const CPt3D<float>& a, const CPt3D<float>& b, const CPt3D<float>& c)
{
    double u[3], v[3];
    const float pa[3] = {a.x, a.y, a.z}, pb[3] = {b.x, b.y, b.z}, pc[3] = {c.x, c.y, c.z};
    for (int k = 0; k < 3; ++k)
        if (!ExactDifference(pb[k], pa[k], &u[k]) || !ExactDifference(pc[k], pa[k], &v[k]))
            return false;
    return SameProduct(u[1], v[2], u[2], v[1]) && SameProduct(u[2], v[0], u[0], v[2]) &&
           SameProduct(u[0], v[1], u[1], v[0]);
}

// The limit is compared with the length of the cross product, which is twice the triangle's area.
// The negated comparison makes a NaN count as below.
bool FloatAreaBelow(const CPt3D<float>& a, const CPt3D<float>& b, const CPt3D<float>& c, double least)
{
    const float u[3] = {b.x - a.x, b.y - a.y, b.z - a.z};
    const float w[3] = {c.x - a.x, c.y - a.y, c.z - a.z};
    const float n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
    return !(std::sqrt(double(n[0]) * n[0] + double(n[1]) * n[1] + double(n[2]) * n[2]) >= least);
}

// True when either precision falls short: rounding in float can flatten a thin facet that still
// has area in double, so a facet must pass both.
bool FacetAreaBelow(const CPt3D<float>& a, const CPt3D<float>& b, const CPt3D<float>& c, double least)
{
    const double u[3] = {double(b.x) - a.x, double(b.y) - a.y, double(b.z) - a.z};
    const double w[3] = {double(c.x) - a.x, double(c.y) - a.y, double(c.z) - a.z};
    const double n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
    return !(std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]) >= least) || FloatAreaBelow(a, b, c, least);
}

// The plane is a x + b y + c z = d, with normal p - q, through the midpoint. For p = (4, 0, 0) and
// q at the origin, a = 4 and d = 8, so x = 2. Equal points leave the outputs untouched.
bool BisectingPlane(const CPt3D<double>& p, const CPt3D<double>& q, double* a, double* b, double* c, double* d)
{
    if (p == q) return false;
    const CPt3D<double> diff = p - q, sum = p + q;
    *a = diff.x;
    *b = diff.y;
    *c = diff.z;
    *d = (sum.x * diff.x + sum.y * diff.y + sum.z * diff.z) / 2;
    return true;
}

namespace {

// Nearest point of the segment s-e to p: the foot of the perpendicular, or the nearer end
// when the foot lies beyond the segment on its dominant axis.
template <class T>
CPt3D<T> NearestOnSegment(const CPt3D<T>& p, const CPt3D<T>& s, const CPt3D<T>& e)
{
    if (s == e) return s;
    const double dx = double(T(e.x - s.x)), dy = double(T(e.y - s.y)), dz = double(T(e.z - s.z));
    const double t = (double(T(p.x - s.x)) * dx + double(T(p.y - s.y)) * dy + double(T(p.z - s.z)) * dz) /
                     (dx * dx + dy * dy + dz * dz);
    const CPt3D<T> f(T(s.x + dx * t), T(s.y + dy * t), T(s.z + dz * t));
    // The foot is placed on the axis where the segment is longest, since a short axis could lose
    // the order of the points to rounding.
    int k = std::fabs(dy) > std::fabs(dx) ? 1 : 0;
    if (std::fabs(dz) > std::fabs(k == 0 ? dx : dy)) k = 2;
    const double fk = k == 0 ? f.x : (k == 1 ? f.y : f.z);
    const double sk = k == 0 ? s.x : (k == 1 ? s.y : s.z);
    const double ek = k == 0 ? e.x : (k == 1 ? e.y : e.z);
    // Beyond the segment both differences have the same sign. On an axis from 0 to 10 with the
    // foot at 13 the product is 13 * 3, and the end is nearer.
    if ((fk - sk) * (fk - ek) > 0) return std::fabs(fk - ek) > std::fabs(fk - sk) ? s : e;
    return f;
}

}  // namespace

double DistPtSeg(const CPt3D<float>& p, const CLine3D<float>& seg, CPt3D<float>* nearest)
{
    const CPt3D<float> q = NearestOnSegment(p, seg.start, seg.end);
    if (nearest) *nearest = q;
    return Distance(p, q);
}

double DistPtSeg(const CPt3D<double>& p, const CPt3D<double>& start, const CPt3D<double>& end, CPt3D<double>* nearest)
{
    const CPt3D<double> q = NearestOnSegment(p, start, end);
    if (nearest) *nearest = q;
    return Distance(p, q);
}

// Starts from a sphere across two points found far apart and grows it for each point left outside.
// The result holds the points up to rounding but need not be the smallest. n counts values, three
// to a point.
template <class T>
void BoundingSphere(const T* values, int n, CPt3D<double>* centre, double* radius)
{
    const int count = n / 3;
    if (count < 1) {
        *centre = CPt3D<double>();
        *radius = 0;
        return;
    }
    auto point = [values](int i) { return CPt3D<T>(values[3 * i], values[3 * i + 1], values[3 * i + 2]); };
    auto farthestFrom = [&](const CPt3D<T>& a) {
        int best = 0;
        T bestD = -1;
        for (int i = 0; i < count; ++i) {
            const CPt3D<T> d = point(i) - a;
            const T sq = T(T(T(d.x * d.x) + T(d.y * d.y)) + T(d.z * d.z));
            if (sq > bestD) {
                bestD = sq;
                best = i;
            }
        }
        return point(best);
    };
    const CPt3D<T> a = farthestFrom(point(0));
    const CPt3D<T> b = farthestFrom(a);
    CPt3D<double> c(double(T(a.x + b.x)) / 2, double(T(a.y + b.y)) / 2, double(T(a.z + b.z)) / 2);
    double r = Distance(c, CPt3D<double>(a.x, a.y, a.z));
    for (int i = 0; i < count; ++i) {
        const CPt3D<double> p(values[3 * i], values[3 * i + 1], values[3 * i + 2]);
        const double d = Distance(p, c);
        if (d <= r) continue;
        // The new sphere just spans the old one and the point. With r = 3 and d = 5 the radius
        // becomes 4, f is 0.8 and the centre moves 1 towards the point.
        const double f = (r + d) / (2 * d);
        c = CPt3D<double>(p.x + f * (c.x - p.x), p.y + f * (c.y - p.y), p.z + f * (c.z - p.z));
        r = (r + d) / 2;
    }
    *centre = c;
    *radius = r;
}

// Clips the segment in place; the upper planes lie at x1 - 1 and so on because the box is
// half-open. A box from 0 to 10 cuts a segment along x from -5 to 20 down to 0 to 9. On false the
// segment is unchanged.
bool IntsecLnCube(const CCube<int>& box, CLine3D<float>* seg)
{
    const CPt3D<float> lo(float(box.x0), float(box.y0), float(box.z0));
    const CPt3D<float> hi(float(box.x1 - 1), float(box.y1 - 1), float(box.z1 - 1));
    auto inside = [&](const CPt3D<float>& p) {
        return lo.x <= p.x && p.x <= hi.x && lo.y <= p.y && p.y <= hi.y && lo.z <= p.z && p.z <= hi.z;
    };
    const bool startIn = inside(seg->start), endIn = inside(seg->end);
    if (startIn && endIn) return true;
    std::vector<CPt3D<float>> hits;
    const CPt3D<float> ends[2] = {seg->start, seg->end};
    for (int face = 0; face < 6; ++face) {
        const int axis = face / 2;
        const CPt3D<float> normal(axis == 0 ? 1.0f : 0.0f, axis == 1 ? 1.0f : 0.0f, axis == 2 ? 1.0f : 0.0f);
        const CPt3D<float>& onPlane = face % 2 ? hi : lo;
        CPt3D<float> x;
        const int r = IntsecSegPl(ends, normal, onPlane, &x);
        if (r != 1 && r != 3 && r != 5) continue;
        // The hit's own axis is not checked, as rounding could put it just off the face it was
        // computed on.
        const bool within = (axis == 0 || (lo.x <= x.x && x.x <= hi.x)) && (axis == 1 || (lo.y <= x.y && x.y <= hi.y)) &&
                            (axis == 2 || (lo.z <= x.z && x.z <= hi.z));
        if (within) hits.push_back(x);
    }
    if (hits.size() > 2) {
        std::sort(hits.begin(), hits.end());
        hits = {hits.front(), hits.back()};
    }
    if (hits.size() == 2) {
        auto sq = [&](const CPt3D<float>& p) { return (p - seg->start).NormSq(); };
        if (sq(hits[1]) < sq(hits[0])) std::swap(hits[0], hits[1]);
    }
    // One hit with both ends outside is a mere touch and counts as a miss.
    if (hits.empty() || (hits.size() == 1 && !startIn && !endIn)) return false;
    if (!startIn) seg->start = hits[0];
    if (!endIn) seg->end = hits.size() == 2 ? hits[1] : hits[0];
    return true;
}

bool IntsecTriPl(const CPt3D<double>* tri, const CPt3D<double>& normal, const CPt3D<double>& point,
                 CLine3D<float>* section)
{
    CPt3D<float> found[2];
    int count = 0;
    auto edgeHit = [&](int a, int b, CPt3D<float>* hit) {
        const CPt3D<double> seg[2] = {tri[a], tri[b]};
        CPt3D<double> x;
        if (IntsecSegPl(seg, normal, point, &x) < 1) return false;
        *hit = CPt3D<float>(float(x.x), float(x.y), float(x.z));
        return true;
    };
    CPt3D<float> hit;
    if (edgeHit(0, 1, &hit)) found[count++] = hit;
    if (edgeHit(1, 2, &hit)) found[count++] = hit;
    if (count == 0) return false;
    if (edgeHit(2, 0, &hit)) {
        if (count == 1) {
            // With corner 1 on the plane the first two edges both give that corner, at distance 0,
            // so the hit on the third edge replaces the copy.
            found[count++] = hit;
        } else if (Distance(hit, found[0]) > Distance(found[1], found[0])) {
            found[1] = hit;   // a corner on the plane was met twice: take the far point
        }
    }
    if (count < 2) return false;
    section->SetLine(found[0], found[1]);
    return true;
}

namespace {

// The projection that drops the axis of the largest normal component (z first on ties).
template <class T>
CPt2D<T> Project(const CPt3D<T>& p, const CPt3D<T>& n)
{
    const T ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    if (az >= ax && az >= ay) return CPt2D<T>(p.x, p.y);
    if (ax > ay) return CPt2D<T>(p.y, p.z);
    return CPt2D<T>(p.x, p.z);
}

}  // namespace

// Returns -2 for an empty polygon, a plane code of 0 or less as it comes, and 0 for a hit outside
// the polygon. Otherwise the two codes are packed into one: plane code 3 with where = 2 gives 2 +
// 3 = 5.
template <class T>
int IntsecSegPy3D(const CPt3D<T>& start, const CPt3D<T>& end, const CPt3D<T>* poly, int count, CPt3D<T>* point)
{
    if (count < 1) return -2;
    const CPt3D<T> n = NormalVector(poly, count);
    const CPt3D<T> seg[2] = {start, end};
    const int code = IntsecSegPl(seg, n, poly[0], point);
    if (code <= 0) return code;
    std::vector<CPt2D<T>> projected(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) projected[size_t(i)] = Project(poly[i], n);
    const int where = PointInPolygon(Project(*point, n), projected.data(), count);
    if (where <= 0) return 0;
    const int base = code == 1 ? 1 : (code == 3 ? 2 : 3);
    return base + 3 * (where - 1);
}

// Numbers 24 segments from p: six faces with four sideways steps each. The end lies 1 beyond the
// face and is shifted by 1 along another axis, so the ray runs slightly askew. k = 9 is group 2, s
// = 1, ending at (p.x, y0 - 1, p.z + 1).
template <class T>
CLine3D<T> RayEnd(int k, const CCube<T>& b, const CPt3D<T>& p)
{
    static const signed char side[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    const int group = k / 4, s = k % 4;
    const T u = T(side[s][0]), v = T(side[s][1]);
    CPt3D<T> e;
    switch (group) {
    case 0: e = CPt3D<T>(p.x + u, p.y + v, b.z0 - 1); break;
    case 1: e = CPt3D<T>(p.x + u, p.y + v, b.z1 + 1); break;
    case 2: e = CPt3D<T>(p.x + u, b.y0 - 1, p.z + v); break;
    case 3: e = CPt3D<T>(p.x + u, b.y1 + 1, p.z + v); break;
    case 4: e = CPt3D<T>(b.x0 - 1, p.y + u, p.z + v); break;
    default: e = CPt3D<T>(b.x1 + 1, p.y + u, p.z + v); break;
    }
    return CLine3D<T>(p, e);
}

// Counts the triangles a ray crosses; an odd count gives 1, inside, which assumes a closed mesh
// within the box. Codes 2, 5 and 8 of the polygon test end the search at once as 2, 3 and 4, and
// -1 means that all 24 rays were ambiguous.
int PointInMesh(const float* values, int n, const CCube<float>& box, const CPt3D<int>& point)
{
    const CPt3D<float> p(float(point.x), float(point.y), float(point.z));
    if (!(box.x0 <= p.x && p.x < box.x1 && box.y0 <= p.y && p.y < box.y1 && box.z0 <= p.z && p.z < box.z1)) return 0;
    const int triangles = n / 9;
    for (int k = 0; k < 24; ++k) {
        const CLine3D<float> ray = RayEnd(k, box, p);
        const CCube<float> rb = ray.BoundingCube();
        int crossings = 0;
        bool ambiguous = false;
        for (int t = 0; t < triangles && !ambiguous; ++t) {
            const float* c = values + 9 * t;
            auto allBeyond = [&](int axis, float lo, float hi) {
                const bool below = c[axis] < lo && c[3 + axis] < lo && c[6 + axis] < lo;
                const bool above = c[axis] > hi && c[3 + axis] > hi && c[6 + axis] > hi;
                return below || above;
            };
            if (allBeyond(0, rb.x0, rb.x1) || allBeyond(1, rb.y0, rb.y1) || allBeyond(2, rb.z0, rb.z1)) continue;
            const CPt3D<float> tri[3] = {{c[0], c[1], c[2]}, {c[3], c[4], c[5]}, {c[6], c[7], c[8]}};
            CPt3D<float> x;
            switch (IntsecSegPy3D(ray.start, ray.end, tri, 3, &x)) {
            case 1: ++crossings; break;
            case 2: return 2;
            case 5: return 3;
            case 8: return 4;
            // Such a hit cannot be counted reliably as one crossing, so this ray is given up and
            // the next k tried.
            case 3: case 4: case 6: case 7: case 9: ambiguous = true; break;
            default: break;
            }
        }
        if (!ambiguous) return crossings % 2;
    }
    return -1;
}

template <class T>
void RotateToXY(const CPt3D<T>* pts, int n, std::vector<CPt2D<T>>* out, T* mat, T* z)
{
    // The unit Newell normal rounded to T.
    const CPt3D<T> normal = NormalVector(pts, n);
    // The axis is the cross product of the normal with z, divided by its length s. Close to the z
    // axis that direction is poorly determined, so x is used, which also turns a downward normal
    // up. A zero normal leaves axis and angle at 0, hence the identity.
    double ux = 0, uy = 0, uz = 0;
    const double s = std::sqrt(double(normal.x) * normal.x + double(normal.y) * normal.y);
    if (std::fabs(double(normal.z)) > 1e6 * std::fabs(double(normal.x)) &&
        std::fabs(double(normal.z)) > 1e6 * std::fabs(double(normal.y))) {
        ux = 1;
    } else if (s > 0) {
        ux = normal.y / s;
        uy = -normal.x / s;
    }
    const double angle = std::atan2(s, double(normal.z));
    const T c = T(std::cos(angle)), sn = T(std::sin(angle)), t = T(1 - c);
    const T X = T(ux), Y = T(uy), Z = T(uz);
    // Rotation about the unit axis by the angle. Normal (1, 0, 0) gives axis (0, -1, 0) and 90
    // degrees, so (x, y, z) goes to (-z, y, x) and the normal to +z.
    const T m[9] = {T(X * X * t + c),     T(X * Y * t - Z * sn), T(X * Z * t + Y * sn),
                    T(X * Y * t + Z * sn), T(Y * Y * t + c),     T(Y * Z * t - X * sn),
                    T(X * Z * t - Y * sn), T(Y * Z * t + X * sn), T(Z * Z * t + c)};
    if (mat)
        for (int i = 0; i < 9; ++i) mat[i] = m[i];
    out->resize(size_t(n > 0 ? n : 0));
    double zSum = 0;
    for (int i = 0; i < n; ++i) {
        const CPt3D<T>& p = pts[i];
        (*out)[size_t(i)] = CPt2D<T>(T(T(m[0] * p.x + m[1] * p.y) + m[2] * p.z), T(T(m[3] * p.x + m[4] * p.y) + m[5] * p.z));
        zSum += T(T(m[6] * p.x + m[7] * p.y) + m[8] * p.z);
    }
    if (z && n > 0) *z = T(zSum / n);
}

// Turns the four points flat, builds the arc with the 2D overload and lifts it back with the
// inverse matrix at the points' mean height. Without an inverse it returns 0 and an empty arc.
int GenArcVertex(const CPt3D<double>& centre, const CPt3D<double>& start, const CPt3D<double>& through,
                 const CPt3D<double>& end, std::vector<CPt3D<double>>* arc)
{
    arc->clear();
    const CPt3D<double> four[4] = {centre, start, through, end};
    std::vector<CPt2D<double>> flat;
    double m[9], inverse[9], z = 0;
    RotateToXY(four, 4, &flat, m, &z);
    if (!MatInverse(m, inverse, 3)) return 0;
    std::vector<CPt2D<double>> arc2D;
    GenArcVertex(flat[0], flat[1], flat[2], flat[3], &arc2D);
    for (const CPt2D<double>& q : arc2D)
        arc->push_back(CPt3D<double>(inverse[0] * q.x + inverse[1] * q.y + inverse[2] * z,
                                     inverse[3] * q.x + inverse[4] * q.y + inverse[5] * z,
                                     inverse[6] * q.x + inverse[7] * q.y + inverse[8] * z));
    return int(arc->size());
}

// The template bodies are in this source file, so only the types listed here can be linked from
// elsewhere.
template double Angle<float>(const CPt3D<float>&, const CPt3D<float>&);
template double Angle<double>(const CPt3D<double>&, const CPt3D<double>&);
template CPt3D<float> Centroid<float>(const CPt3D<float>*, int);
template CPt3D<double> Centroid<double>(const CPt3D<double>*, int);
template CPt3D<int> NormalVector<int>(const CPt3D<int>&, const CPt3D<int>&, const CPt3D<int>&);
template CPt3D<float> NormalVector<float>(const CPt3D<float>&, const CPt3D<float>&, const CPt3D<float>&);
template CPt3D<double> NormalVector<double>(const CPt3D<double>&, const CPt3D<double>&, const CPt3D<double>&);
template CPt3D<float> NormalVector<float>(const CPt3D<float>*, int);
template CPt3D<double> NormalVector<double>(const CPt3D<double>*, int);
template CPt3D<double> NewellNormal<float>(const CPt3D<float>*, int);
template CPt3D<double> NewellNormal<double>(const CPt3D<double>*, int);
template void BoundingSphere<float>(const float*, int, CPt3D<double>*, double*);
template void RotateToXY<float>(const CPt3D<float>*, int, std::vector<CPt2D<float>>*, float*, float*);
template void RotateToXY<double>(const CPt3D<double>*, int, std::vector<CPt2D<double>>*, double*, double*);
template int IntsecSegPy3D<float>(const CPt3D<float>&, const CPt3D<float>&, const CPt3D<float>*, int, CPt3D<float>*);
template int IntsecSegPy3D<double>(const CPt3D<double>&, const CPt3D<double>&, const CPt3D<double>*, int,
                                   CPt3D<double>*);
template CLine3D<float> RayEnd<float>(int, const CCube<float>&, const CPt3D<float>&);
template CLine3D<double> RayEnd<double>(int, const CCube<double>&, const CPt3D<double>&);

}  // namespace QOR
