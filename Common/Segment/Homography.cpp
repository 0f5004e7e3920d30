/*
 * Estimates homographies and fundamental matrices, triangulates points, intersects viewing rays
 * with a plane and recovers a rotation axis, each by way of a linear system. The point-pair
 * solvers share one path: normalise each array about its own centre, stack the equations into a
 * matrix, let NullVector pick the best solution, then fold centres and scales back into the
 * result. Camera centres and triangulation use NullVector on unnormalised rows, while the axis
 * solver builds normal equations and hands them to SolveLU. Exceptions from the decompositions are
 * caught and become a false return.
 */
#include "Segment/Homography.h"

#include "Foundation/MatrixStat.h"
#include "Geom2D/Polygon.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace QOR {

namespace {

constexpr double kSqrt2 = 1.4142135623730951;

// Rows of triangulation that leave more than one homogeneous point are refused below this
// ratio of the second smallest to the largest singular value.
constexpr double kRankTolerance = 1e-12;
// A unit homogeneous point whose w is this small lies beyond 1e12 world units: at infinity
// to rounding level.
constexpr double kInfinityW = 1e-12;

bool Finite(double v) { return std::isfinite(v); }

// Index of the smallest value, the lowest index on ties.
int SmallestIndex(const NRVec<double>& w)
{
    // The singular values are not assumed to be sorted, so the column to use has to be searched
    // for. The strict comparison keeps the first of equal values: 3, 0, 0 gives index 1.
    int best = 0;
    for (int i = 1; i < w.size(); ++i)
        if (w[i] < w[best]) best = i;
    return best;
}

// Centroid and scale of int points about their truncated integer mean; the differences stay
// integers and are divided by the double scale.
bool NormalizeIntPts(const CPt2D<int>* pts, int n, CPt2D<double>* out, CPt2D<int>* centre, double* scale)
{
    // Truncation leaves the points slightly off centre, which does no harm as long as the same c
    // is used to undo the shift later. Coordinate differences from c must fit an int.
    const CPt2D<int> c = Centroid(pts, n);
    double sum = 0;
    for (int i = 0; i < n; ++i) {
        const double dx = double(pts[i].x - c.x), dy = double(pts[i].y - c.y);
        sum += std::sqrt(dx * dx + dy * dy);
    }
    const double s = sum / (n * kSqrt2);
    // Written as a negated test so that a NaN scale is refused as well as zero. It stands before
    // the division, so out is untouched on failure.
    if (!(s > 0) || !Finite(s)) return false;
    for (int i = 0; i < n; ++i) out[i] = CPt2D<double>(double(pts[i].x - c.x) / s, double(pts[i].y - c.y) / s);
    *centre = c;
    *scale = s;
    return true;
}

bool NormalizeAny(const CPt2D<double>* pts, int n, CPt2D<double>* out, CPt2D<double>* centre, double* scale)
{
    // NormalizePts divides before the scale is tested, so out may hold NaN when this returns false
    // and must not be used then.
    NormalizePts(pts, out, n, centre, scale);
    return *scale > 0 && Finite(*scale);
}

bool NormalizeAny(const CPt2D<int>* pts, int n, CPt2D<double>* out, CPt2D<int>* centre, double* scale)
{
    return NormalizeIntPts(pts, n, out, centre, scale);
}

}  // namespace

bool NullVector(NRMat<double>& a, double* v, double* w2)
{
    const int rows = a.nrows(), cols = a.ncols();
    if (cols < 1) return false;
    try {
        NRVec<double> w(cols);
        NRMat<double> V(cols, cols);
        // Four point pairs give 8 equations for 9 unknowns, and eight pairs for F do the same. The
        // added zero rows constrain nothing but make the matrix square, so V has a full set of
        // columns to choose from.
        if (rows < cols) {
            NRMat<double> padded(0.0, cols, cols);
            for (int i = 0; i < rows; ++i)
                for (int j = 0; j < cols; ++j) padded[i][j] = a[i][j];
            NR::svdcmp(padded, w, V);
        } else {
            NR::svdcmp(a, w, V);
        }
        const int k = SmallestIndex(w);
        if (w2) {
            // A second value of -1 means none found yet. For singular values 5, 0, 2, 3 the
            // smallest is at index 1, the second smallest is 2 and the ratio is 0.4; for 4, 0, 0,
            // 1 it is 0, since two directions solve the system equally well.
            double largest = 0, second = -1;
            for (int i = 0; i < cols; ++i) {
                largest = std::max(largest, w[i]);
                if (i != k && (second < 0 || w[i] < second)) second = w[i];
            }
            *w2 = (largest > 0 && second > 0) ? second / largest : 0.0;
        }
        // Singular vectors are the columns of V, not its rows. v is written only here, so a failed
        // decomposition leaves it alone.
        for (int i = 0; i < cols; ++i) v[i] = V[i][k];
    } catch (...) {
        return false;
    }
    return true;
}

// Points (0, 0) and (2, 0) have mean (1, 0) and distances 1 and 1, so the scale is 2 / (2 sqrt 2)
// = 0.707 and the results are -1.414 and 1.414 in x. Coinciding points give scale 0 and a division
// by zero, so callers must test the scale before using out.
void NormalizePts(const CPt2D<double>* pts, CPt2D<double>* out, int n, CPt2D<double>* centre, double* scale)
{
    const CPt2D<double> c = Centroid(pts, n);
    double sum = 0;
    for (int i = 0; i < n; ++i) sum += Distance(pts[i], c);
    *scale = sum / (n * kSqrt2);
    *centre = c;
    for (int i = 0; i < n; ++i) out[i] = CPt2D<double>((pts[i].x - c.x) / *scale, (pts[i].y - c.y) / *scale);
}

template <class TC>
bool CalcHomographyNorm(const CPt2D<double>* q1, const CPt2D<double>* q2, int n, const CPt2D<TC>& c1,
                        const CPt2D<TC>& c2, double* H, double s1, double s2)
{
    if (n < 4) return false;
    double h[9];
    try {
        NRMat<double> A(2 * n, 9);
        // Each pair gives two equations, linear in h, from multiplying out the projective
        // division: y1 times the third row of H minus the second row, and the first row minus x1
        // times the third, both applied to (x2, y2, 1). Keeping the denominator on the left is
        // what makes them linear.
        for (int i = 0; i < n; ++i) {
            const double x1 = q1[i].x, y1 = q1[i].y, x2 = q2[i].x, y2 = q2[i].y;
            double* r0 = A[2 * i];
            double* r1 = A[2 * i + 1];
            r0[0] = 0; r0[1] = 0; r0[2] = 0;
            r0[3] = -x2; r0[4] = -y2; r0[5] = -1;
            r0[6] = y1 * x2; r0[7] = y1 * y2; r0[8] = y1;
            r1[0] = x2; r1[1] = y2; r1[2] = 1;
            r1[3] = 0; r1[4] = 0; r1[5] = 0;
            r1[6] = -x1 * x2; r1[7] = -x1 * y2; r1[8] = -x1;
        }
        if (!NullVector(A, h)) return false;
    } catch (...) {
        return false;
    }
    // Undoes both normalisations, up to a common factor s2 / s1 that a homography may carry. With
    // h the identity, c1x = 10, s1 = 2, c2x = 3 and s2 = 4, the x part becomes (x2 + 17) / 2, so
    // x2 = 3 maps to 10 and x2 = 7 to 12.
    const double c1x = double(c1.x), c1y = double(c1.y), c2x = double(c2.x), c2y = double(c2.y);
    double R[9];
    R[0] = h[0] + c1x * h[6] / s1;
    R[1] = h[1] + c1x * h[7] / s1;
    R[3] = h[3] + c1y * h[6] / s1;
    R[4] = h[4] + c1y * h[7] / s1;
    R[6] = h[6] / s1;
    R[7] = h[7] / s1;
    // The third column needs the finished first two columns of R, so it must come last.
    R[2] = s2 * (h[2] + c1x * h[8] / s1) - c2x * R[0] - c2y * R[1];
    R[5] = s2 * (h[5] + c1y * h[8] / s1) - c2x * R[3] - c2y * R[4];
    R[8] = s2 * h[8] / s1 - c2x * R[6] - c2y * R[7];
    for (int i = 0; i < 9; ++i) H[i] = R[i];
    return true;
}

// Each array gets its own centre and scale, and the point type picks the NormalizeAny overload.
// The centres keep that type on their way into CalcHomographyNorm, so an integer mean is undone
// exactly as it was applied.
template <class T1, class T2>
bool CalcHomography(const CPt2D<T1>* pts1, const CPt2D<T2>* pts2, int n, double* H)
{
    if (n < 4) return false;
    try {
        std::vector<CPt2D<double>> q1(static_cast<size_t>(n)), q2(static_cast<size_t>(n));
        CPt2D<T1> c1;
        CPt2D<T2> c2;
        double s1 = 0, s2 = 0;
        // Points that all coincide leave no scale: nothing to solve.
        if (!NormalizeAny(pts1, n, q1.data(), &c1, &s1) || !NormalizeAny(pts2, n, q2.data(), &c2, &s2))
            return false;
        return CalcHomographyNorm(q1.data(), q2.data(), n, c1, c2, H, s1, s2);
    } catch (...) {
        return false;
    }
}

bool CalcFundamentalMatNorm(const CPt2D<double>* q1, const CPt2D<double>* q2, int n, const CPt2D<double>& c1,
                            const CPt2D<double>& c2, double* F, double s1, double s2)
{
    if (n < 8) return false;
    double f[9];
    try {
        NRMat<double> A(n, 9);
        // One equation per pair: the nine products of (x1, y1, 1) and (x2, y2, 1), in the
        // row-major order of F.
        for (int i = 0; i < n; ++i) {
            const double x1 = q1[i].x, y1 = q1[i].y, x2 = q2[i].x, y2 = q2[i].y;
            double* r = A[i];
            r[0] = x1 * x2; r[1] = x1 * y2; r[2] = x1;
            r[3] = y1 * x2; r[4] = y1 * y2; r[5] = y1;
            r[6] = x2; r[7] = y2; r[8] = 1;
        }
        if (!NullVector(A, f)) return false;

        // Rank 2: the smallest singular value of F' set to zero.
        NRMat<double> U(3, 3), V(3, 3);
        // The least-squares solution generally has rank 3, and its epipolar lines would then not
        // meet in one point. svdcmp replaces U by the left singular vectors, and the product U w
        // V^T is rebuilt without the smallest term.
        NRVec<double> w(3);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) U[i][j] = f[3 * i + j];
        NR::svdcmp(U, w, V);
        w[SmallestIndex(w)] = 0;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                double s = 0;
                for (int k = 0; k < 3; ++k) s += U[i][k] * w[k] * V[j][k];
                f[3 * i + j] = s;
            }
    } catch (...) {
        return false;
    }
    // Applies the transposed normalisation of the first points from the left, scaled by s1, then
    // that of the second from the right, scaled by s2. The order matters: the third row must use
    // the old f[2] and f[5], and the last f[8] needs the new f[6] and f[7]. Both factors are
    // invertible, so the rank stays 2.
    f[6] = s1 * f[6] - c1.x * f[0] - c1.y * f[3];
    f[7] = s1 * f[7] - c1.x * f[1] - c1.y * f[4];
    f[8] = s1 * f[8] - c1.x * f[2] - c1.y * f[5];
    f[2] = s2 * f[2] - c2.x * f[0] - c2.y * f[1];
    f[5] = s2 * f[5] - c2.x * f[3] - c2.y * f[4];
    f[8] = s2 * f[8] - c2.x * f[6] - c2.y * f[7];
    for (int i = 0; i < 9; ++i) F[i] = f[i];
    return true;
}

template <class T1, class T2>
bool CalcFundamentalMat(const CPt2D<T1>* pts1, const CPt2D<T2>* pts2, int n, double* F)
{
    if (n < 8) return false;
    try {
        std::vector<CPt2D<double>> p1(static_cast<size_t>(n)), p2(static_cast<size_t>(n));
        // Integer input is converted first, so its mean is not truncated here, unlike in
        // CalcHomography.
        for (int i = 0; i < n; ++i) {
            p1[i] = CPt2D<double>(double(pts1[i].x), double(pts1[i].y));
            p2[i] = CPt2D<double>(double(pts2[i].x), double(pts2[i].y));
        }
        std::vector<CPt2D<double>> q1(p1.size()), q2(p2.size());
        CPt2D<double> c1, c2;
        double s1 = 0, s2 = 0;
        if (!NormalizeAny(p1.data(), n, q1.data(), &c1, &s1) || !NormalizeAny(p2.data(), n, q2.data(), &c2, &s2))
            return false;
        return CalcFundamentalMatNorm(q1.data(), q2.data(), n, c1, c2, F, s1, s2);
    } catch (...) {
        return false;
    }
}

bool CalcCameraCenter(const double* P, double* C)
{
    try {
        // The fourth row stays zero and adds no constraint; the solution is the homogeneous point
        // that P projects to (0, 0, 0).
        NRMat<double> A(0.0, 4, 4);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 4; ++j) A[i][j] = P[4 * i + j];
        double c[4];
        if (!NullVector(A, c)) return false;
        for (int i = 0; i < 4; ++i) C[i] = c[i];
    } catch (...) {
        return false;
    }
    return true;
}

// Builds F = [e]x P2 P1+, where e is the image of the first camera's centre in the second view and
// P1+ the pseudo-inverse. P1+ lifts an image point to a point on its ray, P2 projects that, and
// the cross product with e gives the epipolar line. Coincident centres make e, and with it F,
// vanish up to rounding.
template <class T>
bool CalcFundamentalMat(const T* P1, const T* P2, T* F)
{
    // Without a centre or a pseudo-inverse of P1 the epipolar relation has no defined input.
    double C[4];
    if (!CalcCameraCenter(P1, C)) return false;
    double P1inv[12];
    if (!MatInverse<double>(P1, P1inv, 3, 4)) return false;
    double e[3];
    MatProduct<double>(P2, 3, 4, C, 1, e);
    const double ex[9] = {0, -e[2], e[1], e[2], 0, -e[0], -e[1], e[0], 0};
    double exP2[12], result[9];
    MatProduct<double>(ex, 3, 3, P2, 4, exP2);
    MatProduct<double>(exP2, 3, 4, P1inv, 3, result);
    for (int i = 0; i < 9; ++i) F[i] = result[i];
    return true;
}

// Fixing z leaves two linear equations in X and Y, solved by Cramer's rule. With P = [I | 0],
// image point (0.5, 0.25) and z = 2, the matrix is -1 on the diagonal, b = (-1, -0.5) and det = 1,
// giving X = 1 and Y = 0.5.
template <class T>
bool CalcXY3D(const T* P, const CPt2D<T>& pt, T z, T* X, T* Y)
{
    const T u = pt.x, v = pt.y;
    // Formed in the point type; the determinant and quotients in double.
    const T A11 = T(u * P[8] - P[0]), A12 = T(u * P[9] - P[1]);
    const T A21 = T(v * P[8] - P[4]), A22 = T(v * P[9] - P[5]);
    const T b1 = T((P[2] - u * P[10]) * z + P[3] - u * P[11]);
    const T b2 = T((P[6] - v * P[10]) * z + P[7] - v * P[11]);
    const double det = double(A11) * double(A22) - double(A12) * double(A21);
    // Only an exact zero is refused; a ray almost parallel to the plane still yields a result,
    // possibly a very distant one.
    if (det == 0) return false;
    const double x = (double(A22) * double(b1) - double(A12) * double(b2)) / det;
    const double y = (double(A11) * double(b2) - double(A21) * double(b1)) / det;
    *X = T(x);
    *Y = T(y);
    return true;
}

template <class T>
bool Calc3DFrom2D(const T* P, const CPt2D<T>* pts, int n, CPt3D<T>* pt, double* err)
{
    if (n < 2) return false;
    double X[4];
    double w2 = 0;
    try {
        NRMat<double> A(2 * n, 4);
        // Each view adds two rows, u times the third row of its camera minus the first, and v
        // times the third minus the second. Both vanish on a point that projects exactly to (u,
        // v).
        for (int k = 0; k < n; ++k) {
            const T* Pk = P + 12 * k;
            for (int j = 0; j < 4; ++j) {
                A[2 * k][j] = pts[k].x * Pk[8 + j] - Pk[j];
                A[2 * k + 1][j] = pts[k].y * Pk[8 + j] - Pk[4 + j];
            }
        }
        if (!NullVector(A, X, &w2)) return false;
    } catch (...) {
        return false;
    }
    // Rays that do not fix one point, or a point at infinity, are not a measurement.
    if (!(w2 > kRankTolerance) || !(std::fabs(X[3]) > kInfinityW)) return false;
    double sum = 0;
    // Projects the homogeneous point before it is divided by X[3]; the common factor cancels in
    // the quotients, so the residuals are in pixels either way.
    for (int k = 0; k < n; ++k) {
        const T* Pk = P + 12 * k;
        const double d = Pk[8] * X[0] + Pk[9] * X[1] + Pk[10] * X[2] + Pk[11] * X[3];
        // On the principal plane of a view that saw it at a finite pixel: inconsistent.
        if (d == 0) return false;
        const double du = pts[k].x - (Pk[0] * X[0] + Pk[1] * X[1] + Pk[2] * X[2] + Pk[3] * X[3]) / d;
        const double dv = pts[k].y - (Pk[4] * X[0] + Pk[5] * X[1] + Pk[6] * X[2] + Pk[7] * X[3]) / d;
        sum += du * du + dv * dv;
    }
    const double x = X[0] / X[3], y = X[1] / X[3], z = X[2] / X[3];
    if (!Finite(x) || !Finite(y) || !Finite(z)) return false;
    pt->SetPoint(T(x), T(y), T(z));
    if (err) *err = sum / n;
    return true;
}

template <class T>
bool Calc3DFrom2D(const T* P1, const T* P2, const CPt2D<T>& p1, const CPt2D<T>& p2, CPt3D<T>* pt, double* err)
{
    // The n-view form expects the matrices back to back, 12 values each, so both are copied into
    // one block.
    T P[24];
    for (int i = 0; i < 12; ++i) {
        P[i] = P1[i];
        P[12 + i] = P2[i];
    }
    const CPt2D<T> pts[2] = {p1, p2};
    return Calc3DFrom2D(P, pts, 2, pt, err);
}

namespace {

// Solves the n x n system M x = r in place in r; false when M is singular to rounding level.
bool SolveLU(NRMat<double>& M, NRVec<double>& r)
{
    try {
        NRVec<int> indx(M.nrows());
        double d = 0, merit = 0;
        NR::ludcmp(M, indx, d, merit);
        // The negated comparison also turns away a NaN merit.
        if (!(merit > 1e-12)) return false;
        NR::lubksb(M, indx, r);
    } catch (...) {
        return false;
    }
    // Back substitution has already overwritten r, so on a false return its contents are no longer
    // the right-hand side.
    for (int i = 0; i < r.size(); ++i)
        if (!Finite(r[i])) return false;
    return true;
}

}  // namespace

template <class T1, class T2>
bool CalcRevoAxis(const CPt3D<T1>* before, const CPt3D<T1>* after, int n, double angle, CPt3D<T2>* dir,
                  CPt3D<T2>* pt)
{
    const double c = std::cos(angle), s = std::sin(angle), D = 1 - c;
    NRMat<double> M(0.0, 3, 3);
    NRVec<double> r(0.0, 3);
    // Differences between points cancel the unknown position of the axis and leave only its
    // direction. Every pair is used, so the work grows with the square of n. Fewer than two
    // points, or an angle of 0, leave M zero and thus singular.
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) {
            const double x = double(before[j].x) - double(before[i].x);
            const double y = double(before[j].y) - double(before[i].y);
            const double z = double(before[j].z) - double(before[i].z);
            const double ex = double(after[j].x) - double(after[i].x);
            const double ey = double(after[j].y) - double(after[i].y);
            const double ez = double(after[j].z) - double(after[i].z);
            // The rotation formula c v + s (a x v) + (1 - c) a (a . v), linearised for an axis a
            // near (0, 1, 0): products of the small a.x and a.z are dropped and a.y counts as 1
            // inside products. An axis tilted far from y therefore gets a poor direction.
            const double A[3][3] = {{D * y, s * z, -s * y}, {D * x - s * z, 0, D * z + s * x}, {s * y, -s * x, D * y}};
            const double b[3] = {ex - c * x, ey - y, ez - c * z};
            for (int k = 0; k < 3; ++k) {
                // Only the upper triangle is summed; the loop after the pairs mirrors it.
                for (int u = 0; u < 3; ++u)
                    for (int v = u; v < 3; ++v) M[u][v] += A[k][u] * A[k][v];
                for (int u = 0; u < 3; ++u) r[u] += A[k][u] * b[k];
            }
        }
    for (int u = 1; u < 3; ++u)
        for (int v = 0; v < u; ++v) M[u][v] = M[v][u];
    if (!SolveLU(M, r)) return false;
    CPt3D<double> a(r[0], r[1], r[2]);
    if (!(a.Norm() > 0)) return false;
    a.Normalize();
    dir->SetPoint(T2(a.x), T2(a.y), T2(a.z));

    // The full rotation matrix about the unit axis just found, without the small-tilt
    // approximation.
    const double R[9] = {c + a.x * a.x * D,       a.x * a.y * D - a.z * s, a.x * a.z * D + a.y * s,
                         a.x * a.y * D + a.z * s, c + a.y * a.y * D,       a.y * a.z * D - a.x * s,
                         a.x * a.z * D - a.y * s, a.y * a.z * D + a.x * s, c + a.z * a.z * D};
    const double g0[3] = {R[0] - 1, R[3], R[6]};
    const double g2[3] = {R[2], R[5], R[8] - 1};
    NRMat<double> N(0.0, 2, 2);
    NRVec<double> q(0.0, 2);
    for (int i = 0; i < n; ++i) {
        const double p[3] = {double(before[i].x), double(before[i].y), double(before[i].z)};
        double b[3];
        for (int k = 0; k < 3; ++k)
            b[k] = R[3 * k] * p[0] + R[3 * k + 1] * p[1] + R[3 * k + 2] * p[2];
        b[0] -= double(after[i].x);
        b[1] -= double(after[i].y);
        b[2] -= double(after[i].z);
        N[0][0] += g0[0] * g0[0] + g0[1] * g0[1] + g0[2] * g0[2];
        N[0][1] += g0[0] * g2[0] + g0[1] * g2[1] + g0[2] * g2[2];
        N[1][1] += g2[0] * g2[0] + g2[1] * g2[1] + g2[2] * g2[2];
        q[0] += g0[0] * b[0] + g0[1] * b[1] + g0[2] * b[2];
        q[1] += g2[0] * b[0] + g2[1] * b[1] + g2[2] * b[2];
    }
    N[1][0] = N[0][1];
    if (!SolveLU(N, q)) return false;
    pt->SetPoint(T2(q[0]), T2(0), T2(q[1]));
    return true;
}

// The template bodies live in this source file, so a further point type needs its own
// instantiation here or its callers will not link.
template bool CalcHomography<int, int>(const CPt2D<int>*, const CPt2D<int>*, int, double*);
template bool CalcHomography<double, double>(const CPt2D<double>*, const CPt2D<double>*, int, double*);
template bool CalcHomographyNorm<int>(const CPt2D<double>*, const CPt2D<double>*, int, const CPt2D<int>&,
                                      const CPt2D<int>&, double*, double, double);
template bool CalcHomographyNorm<double>(const CPt2D<double>*, const CPt2D<double>*, int, const CPt2D<double>&,
                                         const CPt2D<double>&, double*, double, double);
template bool CalcFundamentalMat<double>(const double*, const double*, double*);
template bool CalcFundamentalMat<double, double>(const CPt2D<double>*, const CPt2D<double>*, int, double*);
template bool CalcXY3D<float>(const float*, const CPt2D<float>&, float, float*, float*);
template bool CalcXY3D<double>(const double*, const CPt2D<double>&, double, double*, double*);
template bool Calc3DFrom2D<double>(const double*, const double*, const CPt2D<double>&, const CPt2D<double>&,
                                   CPt3D<double>*, double*);
template bool Calc3DFrom2D<double>(const double*, const CPt2D<double>*, int, CPt3D<double>*, double*);
template bool CalcRevoAxis<double, double>(const CPt3D<double>*, const CPt3D<double>*, int, double, CPt3D<double>*,
                                           CPt3D<double>*);

}  // namespace QOR
