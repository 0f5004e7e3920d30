/*
 * Fits lines, circles, conics, polynomials and bell curves to point arrays by least squares, and
 * finds lines and circles by letting points vote in a parameter grid. Apart from the line fit in
 * normal form, which takes an eigenvector, the least-squares fits sum power products of the
 * coordinates into normal equations and solve them through SolveLU; the bell curve first becomes a
 * parabola fit. Functions share no state and answer through output pointers. Some outputs are
 * written before the last check, so callers must test the return value before reading them.
 */
#include "Geom2D/Fit.h"

#include "Foundation/NR.h"
#include "Foundation/Report.h"

#include <algorithm>
#include <climits>

namespace QOR {

namespace {

// Solves the square system in place in rhs; false when the solver gives up (it has printed
// its own line).
bool SolveLU(NRMat<double>& m, NRVec<double>& rhs)
{
    // ludcmp overwrites m with its factors and records the row swaps in index, which lubksb needs
    // to put rhs in the same order. Callers therefore cannot use m afterwards, and rhs holds the
    // solution only on true.
    try {
        NRVec<int> index(m.nrows());
        double parity = 0;
        NR::ludcmp(m, index, parity);
        NR::lubksb(m, index, rhs);
        return true;
    } catch (...) {
        return false;
    }
}

template <class T>
double Square(T v)
{
    // Widening before the multiplication keeps integer squares exact: 50000 * 50000 = 2500000000
    // no longer fits a 32-bit int.
    if constexpr (std::is_integral_v<T>)
        return double(static_cast<long long>(v) * v);
    else
        return double(v) * double(v);
}

// A bin count weighted and rounded, kept within int.
int WeightedCount(int count, double weight)
{
    const double w = count * weight + 0.5;
    // Written as a negation so that NaN also ends here; converting NaN or an out-of-range double
    // to int is undefined.
    if (!(w >= 0))
        return 0;
    return w < INT_MAX ? int(w) : INT_MAX;
}

}  // namespace

// Minimises the vertical distances to y = slope * x + intercept, so x and y are not
// interchangeable and a vertical line has no answer.
template <class T>
bool FitLine(const CPt2D<T>* pts, int n, double* slope, double* intercept)
{
    if (n < 2)
        return false;
    double sxx = 0, sx = 0, sxy = 0, sy = 0;
    for (int i = 0; i < n; ++i) {
        const double x = double(pts[i].x), y = double(pts[i].y);
        sxx += x * x;
        sx += x;
        sxy += x * y;
        sy += y;
    }
    // Equality means that all x agree: for x = 2, 2 it compares 2 * 8 with 4 * 4. The comparison
    // is exact, so nearly equal x values go on to the solver.
    if (n * sxx == sx * sx)
        return false;
    NRMat<double> m(2, 2);
    m[0][0] = sxx; m[0][1] = sx;
    m[1][0] = sx;  m[1][1] = n;
    NRVec<double> r(2);
    r[0] = sxy;
    r[1] = sy;
    if (!SolveLU(m, r))
        return false;
    *slope = r[0];
    *intercept = r[1];
    return true;
}

// Minimises the perpendicular distances to a x + b y = c, so vertical lines work too. The best
// line passes through the mean point, and its unit normal (a, b) is the direction in which the
// points scatter least.
template <class T>
bool FitLine(const CPt2D<T>* pts, int n, double* a, double* b, double* c)
{
    if (n < 2)
        return false;
    double mx = 0, my = 0;
    for (int i = 0; i < n; ++i) {
        mx += double(pts[i].x);
        my += double(pts[i].y);
    }
    mx /= n;
    my /= n;
    double sxx = 0, sxy = 0, syy = 0;
    for (int i = 0; i < n; ++i) {
        const double dx = double(pts[i].x) - mx, dy = double(pts[i].y) - my;
        sxx += dx * dx;
        sxy += dx * dy;
        syy += dy * dy;
    }
    try {
        NRMat<double> s(2, 2), v(2, 2);
        s[0][0] = sxx; s[0][1] = sxy;
        s[1][0] = sxy; s[1][1] = syy;
        NRVec<double> d(2);
        int rotations = 0;
        NR::jacobi(s, d, v, rotations);
        // The eigenvalues come unsorted, with the eigenvectors in the columns of v; the smaller
        // one belongs to the normal. For (0,0) and (2,0) the scatter is 2 along x and 0 along y,
        // giving the normal (0,1) up to sign and c = 0.
        const int k = d[1] > d[0] ? 0 : 1;
        *a = v[0][k];
        *b = v[1][k];
        *c = *a * mx + *b * my;
        return true;
    } catch (...) {
        return false;
    }
}

// Solves x^2 + y^2 = A x + B y + C, which is linear in its unknowns, instead of minimising true
// distances to the circle. The centre is then (A/2, B/2).
template <class T>
bool FitCircle(const CPt2D<T>* pts, int n, CPt2D<double>* centre, double* radius)
{
    if (n < 3)
        return false;
    double sxx = 0, sxy = 0, sx = 0, syy = 0, sy = 0, sxg = 0, syg = 0, sg = 0;
    for (int i = 0; i < n; ++i) {
        const double x = double(pts[i].x), y = double(pts[i].y);
        const double xx = Square(pts[i].x), yy = Square(pts[i].y);
        const double g = xx + yy;
        sxx += xx;
        sxy += x * y;
        sx += x;
        syy += yy;
        sy += y;
        sxg += x * g;
        syg += y * g;
        sg += g;
    }
    const double M[3][3] = {{sxx, sxy, sx}, {sxy, syy, sy}, {sx, sy, double(n)}};
    const double det = M[0][0] * (M[1][1] * M[2][2] - M[1][2] * M[2][1]) -
                       M[0][1] * (M[1][0] * M[2][2] - M[1][2] * M[2][0]) +
                       M[0][2] * (M[1][0] * M[2][1] - M[1][1] * M[2][0]);
    // The determinant vanishes for collinear points or fewer than three distinct ones, which fix
    // no circle.
    if (det == 0)
        return false;
    NRMat<double> m(3, 3);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m[i][j] = M[i][j];
    NRVec<double> r(3);
    r[0] = sxg;
    r[1] = syg;
    r[2] = sg;
    if (!SolveLU(m, r))
        return false;
    const double A = r[0], B = r[1], C = r[2];
    *centre = CPt2D<double>(A / 2, B / 2);
    // Completing the square gives the squared radius: A = 2, B = 2, C = 0 means centre (1,1) and
    // r2 = 2. It must be checked before the root is taken.
    const double r2 = (A * A + B * B) / 4 + C;
    *radius = r2;
    if (r2 < 0)
        return false;
    *radius = std::sqrt(r2);
    return true;
}

// Fits A x^2 + B xy + C y^2 + D x + E y = 1, with k in the order CEllipse::SetEqu reads. The
// constant 1 on the right is why r sums phi alone, and a conic through the origin has no such
// form.
template <class T>
bool FitEllipse(const CPt2D<T>* pts, int n, double* k)
{
    if (n < 5)
        return false;
    NRMat<double> m(0.0, 5, 5);
    NRVec<double> r(0.0, 5);
    for (int i = 0; i < n; ++i) {
        const double x = double(pts[i].x), y = double(pts[i].y);
        const double phi[5] = {x * x, x * y, y * y, x, y};
        for (int a = 0; a < 5; ++a) {
            for (int b = 0; b < 5; ++b)
                m[a][b] += phi[a] * phi[b];
            r[a] += phi[a];
        }
    }
    if (!SolveLU(m, r))
        return false;
    for (int a = 0; a < 5; ++a)
        k[a] = r[a];
    // A positive discriminant marks an ellipse; parabolas and hyperbolas give false with k already
    // filled. The circle x^2 + y^2 = 4 has A = C = 0.25, B = 0 and yields 0.25.
    return 4 * k[0] * k[2] - k[1] * k[1] > 0;
}

// Coefficient k belongs to x^k, lowest power first. A negative order is treated as 0 and fits a
// constant; the vector is resized even when the solve fails.
template <class T>
bool FitPolynomialCurve(const CPt2D<T>* pts, int n, int order, std::vector<double>* coefficients)
{
    const int m = std::max(order, 0) + 1;
    coefficients->resize(static_cast<size_t>(m));
    NRMat<double> a(0.0, m, m);
    NRVec<double> r(0.0, m);
    std::vector<double> p(static_cast<size_t>(m));
    for (int i = 0; i < n; ++i) {
        const double x = double(pts[i].x), y = double(pts[i].y);
        for (int k = 0; k < m; ++k)
            p[k] = std::pow(x, k);
        for (int k = 0; k < m; ++k) {
            for (int l = k; l < m; ++l)
                a[k][l] += p[k] * p[l];
            r[k] += p[k] * y;
        }
    }
    // Only the upper triangle was summed; the matrix is symmetric, and the solver reads all of it.
    for (int k = 0; k < m; ++k)
        for (int l = 0; l < k; ++l)
            a[k][l] = a[l][k];
    if (!SolveLU(a, r))
        return false;
    for (int k = 0; k < m; ++k)
        (*coefficients)[k] = r[k];
    return true;
}

// The logarithm of a bell curve is a parabola c0 + c1 x + c2 x^2, so the errors are minimised in
// ln y, not in y. With c = {0, 2, -0.5} the centre is 2, the variance 1 and the amplitude exp(2).
template <class T>
bool FitGauss(const CPt2D<T>* pts, int n, double* amplitude, double* centre, double* variance)
{
    if (n < 3)
        return false;
    std::vector<CPt2D<double>> logs(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        if (!(pts[i].y > 0)) {
            ReportError("FitCauss", "y coord must be > 0.");
            return false;
        }
        logs[i] = CPt2D<double>(double(pts[i].x), std::log(double(pts[i].y)));
    }
    std::vector<double> c;
    if (!FitPolynomialCurve(logs.data(), n, 2, &c))
        return false;
    // A parabola that does not open downwards has no peak, and c2 = 0 would divide by zero below.
    if (c[2] >= 0)
        return false;
    *amplitude = std::exp(c[0] - 0.25 * c[1] * c[1] / c[2]);
    *centre = -0.5 * c[1] / c[2];
    *variance = -0.5 / c[2];
    return true;
}

template <class T>
int HoughLine(const CPt2D<T>* pts, int n, double a0, double a1, int nA, double d0, double d1, int nD,
              double* angle, double* dist)
{
    nA = std::max(nA, 1);
    nD = std::max(nD, 1);
    const double da = (a1 - a0) / nA;
    const double dd = (d1 - d0) / nD;
    std::vector<int> hist(static_cast<size_t>(nD));
    int best = 0;
    for (int k = 0; k < nA; ++k) {
        const double theta = a0 + (k + 0.5) * da;
        const double ct = std::cos(theta), st = std::sin(theta);
        std::fill(hist.begin(), hist.end(), 0);
        for (int i = 0; i < n; ++i) {
            const double rho = double(pts[i].x) * ct + double(pts[i].y) * st;
            // The range is half open, and the min catches a quotient rounded up to nD. With d0 =
            // 0, d1 = 10, nD = 5, a distance of 7 falls in bin 3, whose middle, 7, is reported.
            if (d0 <= rho && rho < d1)
                ++hist[std::min(int((rho - d0) / dd), nD - 1)];
        }
        const int bin = static_cast<int>(std::max_element(hist.begin(), hist.end()) - hist.begin());
        // Strictly greater, so on equal votes the earliest angle stays.
        if (hist[bin] > best) {
            best = hist[bin];
            *angle = theta;
            *dist = (bin + 0.5) * dd + d0;
        }
    }
    return best >= 2 ? best : 0;
}

template <class T>
int HoughCircle(const CPt2D<T>* pts, int n, double x0, double x1, int nx, double y0, double y1, int ny, double r0,
                double r1, int nr, CPt2D<double>* centre, double* radius)
{
    if (!(r0 < r1) || !(r1 > 0))
        return 0;
    nx = std::max(nx, 1);
    ny = std::max(ny, 1);
    nr = std::max(nr, 1);
    const double dx = (x1 - x0) / nx, dy = (y1 - y0) / ny, dr = (r1 - r0) / nr;
    const double u = r0 + dr / 2;
    const double r0sq = r0 * r0, r1sq = r1 * r1;
    std::vector<int> hist(static_cast<size_t>(nr));
    int best = 0;
    // The grid has ny + 1 rows and nx + 1 columns; only the points are read, never beyond them.
    for (int j = 0; j <= ny; ++j) {
        const double cy = y0 + (j + 0.5) * dy;
        int reachable = 0;
        for (int i = 0; i < n; ++i) {
            const double ey = cy - double(pts[i].y);
            if (ey * ey < r1sq)
                ++reachable;
        }
        // For r0 >= 0 no bin weight exceeds 1, so a row cannot score more than its reachable
        // points; skipping it leaves the result unchanged.
        if (reachable <= best)
            continue;
        for (int i = 0; i <= nx; ++i) {
            const double cx = x0 + (i + 0.5) * dx;
            std::fill(hist.begin(), hist.end(), 0);
            for (int p = 0; p < n; ++p) {
                const double ex = cx - double(pts[p].x), ey = cy - double(pts[p].y);
                const double d2 = ex * ex + ey * ey;
                if (r0sq <= d2 && d2 < r1sq)
                    ++hist[std::min(int((std::sqrt(d2) - r0) / dr), nr - 1)];
            }
            int bin = 0, top = -1;
            for (int b = 0; b < nr; ++b) {
                // Larger circles collect more chance votes, so counts are scaled by the first
                // bin's middle radius over this bin's. With r0 = 10, dr = 2, bin 3 has weight
                // 11/17, and 34 votes count as 22. The returned score is this weighted count.
                const int w = WeightedCount(hist[b], u / (b * dr + u));
                if (w > top) {
                    top = w;
                    bin = b;
                }
            }
            if (top > best) {
                best = top;
                *centre = CPt2D<double>(cx, cy);
                *radius = (bin + 0.5) * dr + r0;
            }
        }
    }
    return best >= 3 ? best : 0;
}

// The template bodies live here, so other source files can link only to the instances listed; a
// new coordinate type needs its own line.
template bool FitLine<double>(const CPt2D<double>*, int, double*, double*);
template bool FitLine<double>(const CPt2D<double>*, int, double*, double*, double*);
template bool FitCircle<int>(const CPt2D<int>*, int, CPt2D<double>*, double*);
template bool FitCircle<double>(const CPt2D<double>*, int, CPt2D<double>*, double*);
template bool FitEllipse<int>(const CPt2D<int>*, int, double*);
template bool FitPolynomialCurve<int>(const CPt2D<int>*, int, int, std::vector<double>*);
template bool FitPolynomialCurve<double>(const CPt2D<double>*, int, int, std::vector<double>*);
template bool FitGauss<int>(const CPt2D<int>*, int, double*, double*, double*);
template int HoughLine<double>(const CPt2D<double>*, int, double, double, int, double, double, int, double*,
                               double*);
template int HoughCircle<int>(const CPt2D<int>*, int, double, double, int, double, double, int, double, double, int,
                              CPt2D<double>*, double*);

}  // namespace QOR
