/*
 * Computes small geometric quantities of points in space, thins polylines and cuts a mesh triangle
 * along a contour segment. The free helpers share no state and work only on their arguments.
 * SplitTri reads the mesh without changing it and appends its pieces to two coordinate arrays, one
 * for each side of the cut.
 */
#include "Mesh/Planar.h"

#include <cfloat>
#include <cmath>

#include "Mesh/TriMesh.h"

namespace QOR {

template <class T>
CCube<T> BoundingCube(const T* v, int n)
{
    if (n < 3) return CCube<T>();
    CCube<T> b(v[0], v[1], v[2], v[0], v[1], v[2]);
    // Testing i + 2 leaves out an incomplete last triple: with n = 8 the floats 3 to 5 count and 6
    // and 7 do not.
    for (int i = 3; i + 2 < n; i += 3) {
        const T x = v[i], y = v[i + 1], z = v[i + 2];
        if (x < b.x0) b.x0 = x;
        if (y < b.y0) b.y0 = y;
        if (z < b.z0) b.z0 = z;
        if (x > b.x1) b.x1 = x;
        if (y > b.y1) b.y1 = y;
        if (z > b.z1) b.z1 = z;
    }
    return b;
}

template <class T>
CPt3D<T> CrossProduct(const CPt3D<T>& a, const CPt3D<T>& b)
{
    // Each product is cast to T before the subtraction, so the rounding stays the same where float
    // expressions are evaluated in a wider type.
    return CPt3D<T>(T(T(a.y * b.z) - T(a.z * b.y)), T(T(a.z * b.x) - T(a.x * b.z)), T(T(a.x * b.y) - T(a.y * b.x)));
}

template <class T>
double DistPtPl(const CPt3D<T>& p, const CPt3D<T>& n, const CPt3D<T>& q)
{
    if (n == CPt3D<T>()) return 0;
    return DotProduct(p - q, n) / n.Norm();
}

template <class T>
double Area2(const CPt3D<T>& a, const CPt3D<T>& b, const CPt3D<T>& c)
{
    return CrossProduct(b - a, c - a).Norm();
}

template <class T>
CPt3D<T> MidPoint(const CPt3D<T>& a, const CPt3D<T>& b)
{
    const T half = T(0.5);
    return CPt3D<T>(T(T(a.x + b.x) * half), T(T(a.y + b.y) * half), T(T(a.z + b.z) * half));
}

template <class T, class S>
int ClosestPoint(const CPt3D<T>* pts, int n, const CPt3D<S>& p, double* d2)
{
    double best = DBL_MAX;
    int bestIndex = 0;
    for (int i = 0; i < n; ++i) {
        const T dx = T(pts[i].x - p.x), dy = T(pts[i].y - p.y), dz = T(pts[i].z - p.z);
        const double sq = double(T(T(T(dx * dx) + T(dy * dy)) + T(dz * dz)));
        // A NaN distance fails this test and its point is passed over; if all fail, index 0 and
        // DBL_MAX remain.
        if (sq <= best) {
            best = sq;
            bestIndex = i;
        }
    }
    if (d2) *d2 = best;
    return bestIndex;
}

template <class T>
void SimplifyPolyline(std::vector<CPt3D<T>>* pts, bool closed, double tol)
{
    const double pi = 3.141592653589793;
    std::vector<CPt3D<T>>& p = *pts;
    size_t i = 0;
    while (i < p.size() && p.size() > 2) {
        const size_t last = p.size() - 1;
        double angle = pi / 2;
        if (closed || (i > 0 && i < last)) {
            const CPt3D<T>& prev = p[i == 0 ? last : i - 1];
            const CPt3D<T>& next = p[i == last ? 0 : i + 1];
            const CPt3D<T> u = prev - p[i], w = next - p[i];
            // atan2 gives 0 to pi and stays accurate near both ends, where acos would not. A point
            // midway between its neighbours gives atan2(0, negative) = pi; a repeated point has a
            // zero side and gives atan2(0, 0) = 0.
            angle = std::atan2(CrossProduct(u, w).Norm(), DotProduct(u, w));
        }
        if (tol > pi - angle || tol > angle) {
            p.erase(p.begin() + std::ptrdiff_t(i));
            if (i > 0) --i;
        } else {
            ++i;
        }
    }
}

// idx.z is the face, idx.y the contour and idx.x the first point of the segment that crosses the
// face. The signs in side tell on which side each corner lies, 0 meaning on the plane. Each piece
// adds nine numbers to pos or neg; an index out of range adds nothing.
template <class T>
void CMesh<T>::SplitTri(const std::vector<std::vector<CPt3D<T>>>& contours, const CPt3D<int>& idx, const char* side,
                        std::vector<T>* pos, std::vector<T>* neg) const
{
    if (idx.z < 0 || size_t(idx.z) >= faces.size() || idx.y < 0 || size_t(idx.y) >= contours.size()) return;
    const std::vector<CPt3D<T>>& contour = contours[size_t(idx.y)];
    if (idx.x < 0 || size_t(idx.x) + 1 >= contour.size()) return;
    const SFace& f = faces[size_t(idx.z)];
    const CPt3D<T> P[3] = {Corner(f, 0), Corner(f, 1), Corner(f, 2)};
    CPt3D<T> X1 = contour[size_t(idx.x)], X2 = contour[size_t(idx.x) + 1];
    auto sign = [side](int k) { return side[k] > 0 ? 1 : (side[k] < 0 ? -1 : 0); };
    int a = -1;
    // Looks for the corner that stands alone on its side: signs +, -, - and +, 0, - both give
    // corner 0. Signs such as 0, +, + have none, and the face is then left without output.
    for (int k = 0; k < 3 && a < 0; ++k)
        if (sign(k) != 0 && sign(k) != sign((k + 1) % 3) && sign(k) != sign((k + 2) % 3)) a = k;
    if (a < 0) return;
    auto put = [&](int corner, const CPt3D<T>& p0, const CPt3D<T>& p1, const CPt3D<T>& p2) {
        std::vector<T>* out = side[corner] > 0 ? pos : neg;
        for (const CPt3D<T>* p : {&p0, &p1, &p2}) out->insert(out->end(), {p->x, p->y, p->z});
    };
    // The cut runs so that a piece (X1, X2, Q) keeps the face's orientation, and so does a piece
    // (X2, X1, R) on the other side. The corner standing farthest off the cut line decides: a
    // corner that lies on the plane but for rounding has its crossing on itself and shows no turn.
    const CPt3D<T> N = CrossProduct(P[1] - P[0], P[2] - P[0]);
    auto orient = [&](const CPt3D<T>& q, const CPt3D<T>& r1, const CPt3D<T>& r2) {
        double turn = 0;
        for (const CPt3D<T>* p : {&q, &r1, &r2}) {
            const double t = double(DotProduct(N, CrossProduct(X2 - X1, *p - X1))) * (p == &q ? 1 : -1);
            if (std::fabs(t) > std::fabs(turn)) turn = t;
        }
        if (turn < 0) std::swap(X1, X2);
    };
    const int b = (a + 1) % 3, c = (a + 2) % 3;
    // The plane only touches the edge opposite a, so the whole triangle goes to the side of a.
    if (sign(b) == 0 && sign(c) == 0) {
        put(a, P[0], P[1], P[2]);
    } else if (sign(b) == 0 || sign(c) == 0) {
        const int z = sign(b) == 0 ? b : c;
        const int z1 = (z + 1) % 3, z2 = (z + 2) % 3;
        // The cut runs from corner z to the opposite edge and leaves two triangles. Signs +, 0, -
        // give z = 1, so corner 2 goes with one piece and corner 0 with the other.
        orient(P[z1], P[z2], P[z2]);
        put(z1, X1, X2, P[z1]);
        put(z2, X2, X1, P[z2]);
    } else {
        // Once ordered, X1 lies on the edge from a to b and X2 on the edge from c to a. Corner a
        // keeps one triangle, and the four-sided rest is divided along the line from X2 to P[b].
        orient(P[a], P[b], P[c]);
        put(a, X1, X2, P[a]);
        put(b, X2, X1, P[b]);
        put(c, X2, P[b], P[c]);
    }
}

template void CMesh<float>::SplitTri(const std::vector<std::vector<CPt3D<float>>>&, const CPt3D<int>&, const char*,
                                     std::vector<float>*, std::vector<float>*) const;
template CCube<float> BoundingCube<float>(const float*, int);
template CPt3D<float> CrossProduct<float>(const CPt3D<float>&, const CPt3D<float>&);
template CPt3D<double> CrossProduct<double>(const CPt3D<double>&, const CPt3D<double>&);
template double DistPtPl<float>(const CPt3D<float>&, const CPt3D<float>&, const CPt3D<float>&);
template double Area2<float>(const CPt3D<float>&, const CPt3D<float>&, const CPt3D<float>&);
template CPt3D<float> MidPoint<float>(const CPt3D<float>&, const CPt3D<float>&);
template int ClosestPoint<float, float>(const CPt3D<float>*, int, const CPt3D<float>&, double*);
template void SimplifyPolyline<float>(std::vector<CPt3D<float>>*, bool, double);
template void SimplifyPolyline<double>(std::vector<CPt3D<double>>*, bool, double);
template void CMesh<double>::SplitTri(const std::vector<std::vector<CPt3D<double>>>&, const CPt3D<int>&, const char*,
                                      std::vector<double>*, std::vector<double>*) const;

}  // namespace QOR
