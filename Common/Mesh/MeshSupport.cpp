/*
 * Estimates how much support volume a triangle soup would need with each of its six axis
 * directions facing down, and returns the quarter or half turn, in radians, to the cheapest. Each
 * sampled triangle sends a line through its centroid along an axis. Crossings collects where that
 * line meets the soup, in order, and the parity of the triangle's own place in that list tells
 * which side of it is open. The open gap, weighted by projected area, goes into one of six sums,
 * and the smallest sum picks the angles.
 */
#include "Mesh/MeshSupport.h"

#include "Mesh/Geom3D.h"
#include "Mesh/Pt3D.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace QOR {

namespace {

float Coord(const CPt3D<float>& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

void SetCoord(CPt3D<float>* p, int axis, float v)
{
    if (axis == 0) p->x = v;
    else if (axis == 1) p->y = v;
    else p->z = v;
}

CPt3D<float> Corner(const float* t) { return CPt3D<float>(t[0], t[1], t[2]); }

// The crossings of the segment from start to end (parallel to axis) with every triangle of the
// soup, without exact duplicates, ordered along the axis.
void Crossings(const float* triangles, int count, const CPt3D<float>& start, const CPt3D<float>& end, int axis,
               std::vector<CPt3D<float>>* out)
{
    out->clear();
    const float lo[3] = {std::min(start.x, end.x), std::min(start.y, end.y), std::min(start.z, end.z)};
    const float hi[3] = {std::max(start.x, end.x), std::max(start.y, end.y), std::max(start.z, end.z)};
    for (int i = 0; i < count; ++i) {
        const float* t = triangles + 9 * size_t(i);
        bool beyond = false;
        // A triangle is skipped only when all three corners lie strictly beyond the same bound;
        // one that merely touches the segment's box still gets the exact test.
        for (int a = 0; a < 3 && !beyond; ++a)
            beyond = (t[a] < lo[a] && t[3 + a] < lo[a] && t[6 + a] < lo[a]) ||
                     (t[a] > hi[a] && t[3 + a] > hi[a] && t[6 + a] > hi[a]);
        if (beyond)
            continue;
        const CPt3D<float> poly[3] = {Corner(t), Corner(t + 3), Corner(t + 6)};
        CPt3D<float> point;
        if (IntsecSegPy3D(start, end, poly, 3, &point) > 0)
            out->push_back(point);
    }
    // unique drops only neighbouring equals, so the full sort must come first. A line through an
    // edge shared by two triangles can hit the same point twice, and a leftover duplicate would
    // shift the parity the caller relies on.
    std::sort(out->begin(), out->end());
    out->erase(std::unique(out->begin(), out->end()), out->end());
    std::stable_sort(out->begin(), out->end(),
                     [axis](const CPt3D<float>& a, const CPt3D<float>& b) { return Coord(a, axis) < Coord(b, axis); });
}

}  // namespace

template <class T>
void CalcRotMeshMinSupt(const T* triangles, int n, double threshold, double* angleX, double* angleY)
{
    *angleX = 0;
    *angleY = 0;
    // n counts coordinates, nine a triangle; an incomplete triangle at the end is ignored.
    if (n < 9 || !triangles)
        return;
    const int count = n / 9;
    // A coordinate that is not a number would make the crossing orders meaningless.
    for (size_t i = 0; i < size_t(count) * 9; ++i)
        if (!std::isfinite(triangles[i]))
            return;
    float lo[3], hi[3];
    for (int a = 0; a < 3; ++a) lo[a] = hi[a] = triangles[a];
    for (size_t i = 0; i < size_t(count) * 9; ++i) {
        const int a = int(i % 3);
        lo[a] = std::min(lo[a], triangles[i]);
        hi[a] = std::max(hi[a], triangles[i]);
    }
    const double t = std::fabs(threshold);
    // Only the triangles that cast lines are thinned out, the crossings still test them all: n =
    // 25000 gives step 18, every second triangle.
    const size_t step = n <= 10000 ? 9 : 9 * size_t(n / 10000);

    // Low and high side sums of z, y and x: S0 -z, S1 +z, S2 -y, S3 +y, S4 -x, S5 +x.
    double sums[6] = {0, 0, 0, 0, 0, 0};
    const int axes[3] = {2, 1, 0};
    std::vector<CPt3D<float>> hits;
    for (size_t off = 0; off + 9 <= size_t(n); off += step) {
        const CPt3D<float> A = Corner(triangles + off), B = Corner(triangles + off + 3), C = Corner(triangles + off + 6);
        const CPt3D<float> e1 = B - A, e2 = C - A;
        const CPt3D<float> N(e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x);
        // J is twice the triangle's area. A triangle without area keeps a zero normal, and the
        // angle test below then skips it.
        const double J = std::sqrt(double(N.x) * N.x + double(N.y) * N.y + double(N.z) * N.z);
        const CPt3D<float> u = J > 0 ? CPt3D<float>(float(N.x / J), float(N.y / J), float(N.z / J)) : N;
        const CPt3D<float> c(float((double(A.x) + B.x + C.x) / 3), float((double(A.y) + B.y + C.y) / 3),
                             float((double(A.z) + B.z + C.z) / 3));
        for (int s = 0; s < 3; ++s) {
            const int a = axes[s];
            const float ua = std::fabs(Coord(u, a));
            // The angle is 0 for a triangle parallel to the axis and pi/2 for one square to it;
            // the negated comparison also skips a NaN.
            if (!(std::asin(ua) > t))
                continue;
            CPt3D<float> start = c, end = c;
            SetCoord(&start, a, lo[a] - 1);
            SetCoord(&end, a, hi[a] + 1);
            Crossings(triangles, count, start, end, a, &hits);
            if (hits.empty())
                continue;
            size_t k = 0;
            float nearest = 0;
            // The hit nearest the centroid stands for the triangle itself, so k is the number of
            // crossings below it.
            for (size_t i = 0; i < hits.size(); ++i) {
                const float dx = hits[i].x - c.x, dy = hits[i].y - c.y, dz = hits[i].z - c.z;
                const float d2 = dx * dx + dy * dy + dz * dz;
                if (i == 0 || d2 <= nearest)
                    k = i, nearest = d2;
            }
            const float ca = Coord(c, a);
            // An even k means the line is outside the solid just below. With hits at 0, 2, 5 and 7
            // and the centroid at 5, k = 2 and the gap is 5 - 2 = 3; with k = 0 it reaches down to
            // the mesh's lowest bound.
            if (k % 2 == 0) {
                const float lower = k == 0 ? lo[a] : Coord(hits[k - 1], a);
                const float height = ca - lower;
                // ua * J is twice the projected area, a factor common to all six sums, so it does
                // not affect their comparison.
                sums[2 * s] += double(ua) * (double(height) * J);
            }
            if ((hits.size() - k) % 2 == 1) {
                const float upper = k + 1 == hits.size() ? hi[a] : Coord(hits[k + 1], a);
                const float height = upper - ca;
                sums[2 * s + 1] += double(ua) * (double(height) * J);
            }
        }
    }

    int best = 0;
    for (int i = 1; i < 6; ++i)
        if (sums[i] < sums[best])
            best = i;
    // A turn must save more than one percent: against sums[0] = 100, a best of 99.5 leaves both
    // angles 0.
    if (!(sums[best] < 0.99 * sums[0]))
        return;
    const double pi = 3.14159265358979323846, halfPi = pi / 2;
    const double rotX[6] = {0, pi, halfPi, -halfPi, 0, 0};
    const double rotY[6] = {0, 0, 0, 0, -halfPi, halfPi};
    *angleX = rotX[best];
    *angleY = rotY[best];
}

// The template's body is visible only here, so callers elsewhere can link only against the types
// instantiated on this line.
template void CalcRotMeshMinSupt<float>(const float*, int, double, double*, double*);

}  // namespace QOR
