/*
 * Fits planes, polynomial surfaces and axis-parallel Gaussian peaks to image regions by linear
 * least squares, and subtracts or writes out fitted planes and surfaces. Each fit gathers normal
 * equations over the pixels of a clipped region and hands them to one shared solver, which rejects
 * nearly dependent systems. The public plane and polynomial fits are thin wrappers that choose
 * between a weighted and an unweighted pass of the same template. Plane and polynomial
 * coefficients refer to absolute image coordinates, so the removal functions can evaluate them
 * directly at x and y.
 */
#include "Segment/SurfaceFit.h"

#include "Foundation/NR.h"
#include "Foundation/Report.h"
#include "Image/Region.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <string>

namespace QOR {

namespace {

// Solves the square system in place in rhs. False when the decomposition fails or hides a
// vanishing pivot behind its tiny substitute (the rows are dependent but for rounding).
bool SolveNormalEquations(NRMat<double>& m, NRVec<double>& rhs)
{
    // Both the matrix and the right-hand side are overwritten: the first by its LU factors, the
    // second by the solution. An exception from the decomposition becomes a false return here, so
    // callers need to check only one result.
    try {
        const int n = m.nrows();
        NRVec<int> index(n);
        double parity = 0.0;
        double minPivotMerit = 0.0;
        NR::ludcmp(m, index, parity, minPivotMerit);
        // The limit grows with the size of the system: for n = 3 it is about 6.7e-16. The negated
        // comparison also refuses a NaN merit.
        if (!(minPivotMerit > n * DBL_EPSILON))
            return false;
        NR::lubksb(m, index, rhs);
        for (int i = 0; i < n; ++i)
            if (!std::isfinite(rhs[i]))
                return false;
        return true;
    } catch (...) {
        return false;
    }
}

// The weight of the sample at source offset (i, j) from the source region's corner: the pixel
// at the same offset in the clipped weight region, 0 outside it.
template <class W>
struct SWeightAt {
    // The pixels are borrowed, so the weight image must outlive the fit. The region r must already
    // be clipped to that image, because the access below relies on it.
    const W* pixels;
    int width;
    CRect<int> r;
    float operator()(int i, int j) const
    {
        // Only the upper limits are tested, since callers pass offsets from the source region's
        // corner, which are never negative. Samples beyond a smaller weight region thus drop out
        // of the fit.
        if (i >= r.Width() || j >= r.Height())
            return 0.0f;
        return static_cast<float>(pixels[size_t(r.top + j) * size_t(width) + size_t(r.left + i)]);
    }
};

// Every sample of an unweighted fit weighs 1.
struct SNoWeight {};

// Fits z = a x + b y + c by summing the 3 x 3 normal equations directly. The type of weightAt
// selects the weighted or plain branch at compile time, so the unweighted instance carries no
// weight lookups. The outputs are written only after a successful solve.
template <class T, class WA>
bool FitPlane(const T* src, int w, int h, const CRect<int>& region, const WA& weightAt, int step, double* a,
              double* b, double* c)
{
    constexpr bool kWeighted = !std::is_same_v<WA, SNoWeight>;
    if (step < 1) {
        ReportError("ImgFitPlane", "The sampling step must be at least 1.");
        return false;
    }
    const CRect<int> r = ClipToImage(w, h, region);
    // In the weighted branch n is the sum of the weights, not a count, hence a double.
    double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0, syy = 0, sz = 0, sxz = 0, syz = 0;
    // Sampling starts half a step inside the region: with step 4 and rows 0 to 9 the samples are
    // rows 2 and 6. A region too small for one sample leaves all sums at zero, and the determinant
    // test below then returns false.
    for (int y = r.top + step / 2; y < r.bottom; y += step) {
        const T* row = src + size_t(y) * size_t(w);
        for (int x = r.left + step / 2; x < r.right; x += step) {
            const float z = static_cast<float>(row[x]);
            if constexpr (kWeighted) {
                // The weight is looked up by offset from the region's corner, while the sums use
                // absolute x and y. The two regions may therefore lie at different places, and c
                // belongs to the image origin.
                const float wt = weightAt(x - r.left, y - r.top);
                const float fx = float(x), fy = float(y);
                n += wt;
                sx += wt * fx;
                sy += wt * fy;
                sxx += wt * fx * fx;
                sxy += wt * fx * fy;
                syy += wt * fy * fy;
                sz += wt * z;
                sxz += wt * fx * z;
                syz += wt * fy * z;
            } else {
                // The 64-bit products of two int coordinates cannot overflow and are exact before
                // the conversion to double.
                const long long ix = x, iy = y;
                n += 1;
                sx += double(ix);
                sy += double(iy);
                sxx += double(ix * ix);
                sxy += double(ix * iy);
                syy += double(iy * iy);
                sz += z;
                sxz += float(x) * z;
                syz += float(y) * z;
            }
        }
    }
    NRMat<double> m(3, 3);
    m[0][0] = sxx; m[0][1] = sxy; m[0][2] = sx;
    m[1][0] = sxy; m[1][1] = syy; m[1][2] = sy;
    m[2][0] = sx;  m[2][1] = sy;  m[2][2] = n;
    // An exactly singular system is refused before the solve. Samples in a single column are one
    // case: x = 5 with y = 0, 1, 2 gives sxx = 75, sx = 15 and n = 3, and the six products cancel
    // to 0. Nearly singular ones are left to the pivot test in the solver.
    const double det = m[0][0] * m[1][1] * m[2][2] + m[0][1] * m[1][2] * m[2][0] + m[0][2] * m[1][0] * m[2][1] -
                       m[0][2] * m[1][1] * m[2][0] - m[0][0] * m[1][2] * m[2][1] - m[0][1] * m[1][0] * m[2][2];
    if (det == 0)
        return false;
    NRVec<double> rhs(3);
    rhs[0] = sxz;
    rhs[1] = syz;
    rhs[2] = sz;
    if (!SolveNormalEquations(m, rhs))
        return false;
    *a = rhs[0];
    *b = rhs[1];
    *c = rhs[2];
    return true;
}

// The term order of a degree-d surface: by total degree, then by falling x exponent.
void FillExponents(int d, std::vector<int>* px, std::vector<int>* py)
{
    // Degree 2 gives the (x, y) exponents (0,0), (1,0), (0,1), (2,0), (1,1), (0,2). TermIndex
    // inverts this order, so the two must be changed together.
    px->clear();
    py->clear();
    for (int n = 0; n <= d; ++n)
        for (int p = n; p >= 0; --p) {
            px->push_back(p);
            py->push_back(n - p);
        }
}

int TermIndex(int p, int q)
{
    const int n = p + q;
    // The n(n + 1)/2 terms of lower total degree come first, then n - p steps within degree n. For
    // p = q = 1 that is 3 + 1 = 4, the slot of xy.
    return n * (n + 1) / 2 + (n - p);
}

// Powers 0..d of (v - centre) / scale for v = first, first + step, ... < end, one block of d + 1
// per value.
std::vector<double> PowerTable(int first, int end, int step, int d, double centre, double scale)
{
    // Entry i * (d + 1) + k holds power k of sample i, which is how the fit indexes it with its
    // stride. The start and step must match those of the loops that read the table.
    std::vector<double> table;
    for (int v = first; v < end; v += step) {
        const double u = (double(v) - centre) / scale;
        double p = 1.0;
        for (int k = 0; k <= d; ++k) {
            table.push_back(p);
            p *= u;
        }
    }
    return table;
}

// Fits a surface of the given total degree in centred, scaled coordinates and then expands the
// result into powers of x and y. The exponent lists are filled before the step and region are
// checked, so they can be set although the function returns false. The coefficients hold a fit
// only when it returns true.
template <class T, class WA>
bool FitPolynomial(const T* src, int w, int h, const CRect<int>& region, const WA& weightAt, int degree, int step,
                   std::vector<double>* coefficients, std::vector<int>* px, std::vector<int>* py)
{
    constexpr bool kWeighted = !std::is_same_v<WA, SNoWeight>;
    // This test comes before any output is touched, so a degree above the limit leaves all three
    // vectors as they were.
    if (degree > kMaxSurfaceDegree) {
        ReportError("ImgFitPolynomialSurf", "The degree is above " + std::to_string(kMaxSurfaceDegree) + ".");
        return false;
    }
    // A negative degree is treated as 0, which fits a constant. The number of terms is (d + 1)(d +
    // 2) / 2, so degree 3 has 10.
    const int d = std::max(degree, 0);
    const int terms = (d + 1) * (d + 2) / 2;
    FillExponents(d, px, py);
    coefficients->resize(size_t(terms));
    if (step < 1) {
        ReportError("ImgFitPolynomialSurf", "The sampling step must be at least 1.");
        return false;
    }
    const CRect<int> r = ClipToImage(w, h, region);
    if (r.IsEmpty())
        return false;

    // Centred and scaled coordinates u = (x - xc) / xs, v = (y - yc) / ys keep the powers near 1.
    const double xc = 0.5 * (double(r.left) + double(r.right - 1));
    const double yc = 0.5 * (double(r.top) + double(r.bottom - 1));
    // Half the extent maps the region to -1..1: columns 0 to 100 give xc = 50 and xs = 50. The
    // lower bound of 1 avoids dividing by zero when the region is one pixel wide.
    const double xs = std::max(1.0, 0.5 * double(r.Width() - 1));
    const double ys = std::max(1.0, 0.5 * double(r.Height() - 1));
    const int x0 = r.left + step / 2, y0 = r.top + step / 2;
    const std::vector<double> xPow = PowerTable(x0, r.right, step, d, xc, xs);
    const std::vector<double> yPow = PowerTable(y0, r.bottom, step, d, yc, ys);
    const size_t stride = size_t(d) + 1;

    NRMat<double> m(0.0, terms, terms);
    NRVec<double> rhs(0.0, terms);
    std::vector<double> term(static_cast<size_t>(terms));
    // The counters i and j number the samples and select the blocks of the power tables, while x
    // and y address the pixels.
    for (int y = y0, j = 0; y < r.bottom; y += step, ++j) {
        const T* row = src + size_t(y) * size_t(w);
        const double* yp = &yPow[size_t(j) * stride];
        for (int x = x0, i = 0; x < r.right; x += step, ++i) {
            const double* xp = &xPow[size_t(i) * stride];
            double wt = 1.0;
            double z = static_cast<float>(row[x]);
            if constexpr (kWeighted) {
                // The weight enters the right-hand side once through z and the matrix once through
                // tk; applying it again to either would solve a different problem.
                const float fw = weightAt(x - r.left, y - r.top);
                wt = fw;
                z = fw * static_cast<float>(row[x]);
            }
            for (int k = 0; k < terms; ++k)
                term[size_t(k)] = xp[(*px)[size_t(k)]] * yp[(*py)[size_t(k)]];
            for (int k = 0; k < terms; ++k) {
                double* mk = m[k];
                const double tk = kWeighted ? wt * term[size_t(k)] : term[size_t(k)];
                // Only the upper triangle is summed, as the matrix is symmetric. The solver needs
                // the full matrix, so the loop after the sampling mirrors it.
                for (int l = k; l < terms; ++l)
                    mk[l] += tk * term[size_t(l)];
                rhs[k] += z * term[size_t(k)];
            }
        }
    }
    for (int k = 0; k < terms; ++k)
        for (int l = 0; l < k; ++l)
            m[k][l] = m[l][k];
    if (!SolveNormalEquations(m, rhs))
        return false;

    // Back to powers of the image coordinates: each ((x - xc)/xs)^p ((y - yc)/ys)^q expands
    // binomially into the terms x^i y^j with i <= p and j <= q.
    std::vector<double> binom(stride * stride, 0.0);
    // Builds Pascal's triangle row by row, with C(n, k) at n * stride + k. Row 2 becomes 1, 2, 1.
    for (int n = 0; n <= d; ++n) {
        binom[size_t(n) * stride] = 1.0;
        for (int k = 1; k <= n; ++k)
            binom[size_t(n) * stride + size_t(k)] =
                binom[size_t(n - 1) * stride + size_t(k - 1)] + (k < n ? binom[size_t(n - 1) * stride + size_t(k)] : 0.0);
    }
    std::vector<double> out(size_t(terms), 0.0);
    for (int k = 0; k < terms; ++k) {
        const int p = (*px)[size_t(k)], q = (*py)[size_t(k)];
        // Takes the scaling out first, so that only the shift by xc and yc is left to expand.
        const double ck = rhs[k] / (std::pow(xs, p) * std::pow(ys, q));
        for (int i = 0; i <= p; ++i) {
            // This is the factor of x^i in (x - xc)^p. For p = 2 and xc = 50 the factors are 2500,
            // -100 and 1 for i = 0, 1, 2. With xc = 0 the term i = p still survives, because
            // std::pow(0, 0) is 1.
            const double xi = binom[size_t(p) * stride + size_t(i)] * std::pow(-xc, p - i);
            for (int j = 0; j <= q; ++j) {
                const double yj = binom[size_t(q) * stride + size_t(j)] * std::pow(-yc, q - j);
                // Several fitted terms add to the same power, hence the +=. As i + j never exceeds
                // p + q, the slot lies within the terms of degree d.
                out[size_t(TermIndex(i, j))] += ck * xi * yj;
            }
        }
    }
    *coefficients = std::move(out);
    return true;
}

// Combines a pixel v with the surface value s. For v = 10 and s = 4 a positive mode gives 6, mode
// 0 gives 4 (the surface itself), and a negative mode gives -6.
inline float ApplyMode(float v, double s, int mode)
{
    const float sf = static_cast<float>(s);
    if (mode > 0)
        return v - sf;
    if (mode == 0)
        return sf;
    return sf - v;
}

}  // namespace

template <class T>
bool ImgFitPlane(const T* src, int w, int h, const CRect<int>& region, int step, double* a, double* b, double* c)
{
    return FitPlane(src, w, h, region, SNoWeight{}, step, a, b, c);
}

template <class T, class W>
bool ImgFitPlane(const T* src, int w, int h, const CRect<int>& region, const W* weight, int ww, int wh,
                 const CRect<int>& wregion, int step, double* a, double* b, double* c)
{
    // The weight region is clipped to its own image, independently of the source region. Clipping
    // that moves its top-left corner also moves which weight meets which sample, since the two are
    // paired from their clipped corners.
    const SWeightAt<W> weightAt{weight, ww, ClipToImage(ww, wh, wregion)};
    return FitPlane(src, w, h, region, weightAt, step, a, b, c);
}

template <class T>
bool ImgFitPolynomialSurf(const T* src, int w, int h, const CRect<int>& region, int degree, int step,
                          std::vector<double>* coefficients, std::vector<int>* xExponents,
                          std::vector<int>* yExponents)
{
    return FitPolynomial(src, w, h, region, SNoWeight{}, degree, step, coefficients, xExponents, yExponents);
}

template <class T, class W>
bool ImgFitPolynomialSurf(const T* src, int w, int h, const CRect<int>& region, const W* weight, int ww, int wh,
                          const CRect<int>& wregion, int degree, int step, std::vector<double>* coefficients,
                          std::vector<int>* xExponents, std::vector<int>* yExponents)
{
    const SWeightAt<W> weightAt{weight, ww, ClipToImage(ww, wh, wregion)};
    return FitPolynomial(src, w, h, region, weightAt, degree, step, coefficients, xExponents, yExponents);
}

// Taking logarithms makes the Gaussian linear in five coefficients, so no iteration or starting
// guess is needed. There is no uv term, so the axes of the peak are parallel to the image axes.
// The five results are the amplitude, x centre, x variance, y centre and y variance, written only
// on success.
template <class T>
bool ImgFitGauss(const T* src, int w, int h, const CRect<int>& region, T threshold, double* params)
{
    const CRect<int> r = ClipToImage(w, h, region);
    // ln z = g0 + g1 u + g2 u^2 + g3 v + g4 v^2 with u, v taken from the region's centre: the
    // same peak as in image coordinates, with far better conditioned sums.
    const double xc = r.IsEmpty() ? 0.0 : double((r.left + r.right) / 2);
    const double yc = r.IsEmpty() ? 0.0 : double((r.top + r.bottom) / 2);
    NRMat<double> m(0.0, 5, 5);
    NRVec<double> rhs(0.0, 5);
    long long count = 0;
    for (int y = r.top; y < r.bottom; ++y) {
        const T* row = src + size_t(y) * size_t(w);
        const double v = double(y) - yc;
        for (int x = r.left; x < r.right; ++x) {
            const T z = row[x];
            // The logarithm needs a positive value, so zero and negative pixels are skipped even
            // when the threshold is lower. The negated test also drops NaN; a pixel equal to a
            // positive threshold is kept.
            if (z < threshold || !(z > 0))
                continue;
            const double u = double(x) - xc;
            const double basis[5] = {1.0, u, u * u, v, v * v};
            const double lz = std::log(double(z));
            for (int k = 0; k < 5; ++k) {
                for (int l = k; l < 5; ++l)
                    m[k][l] += basis[k] * basis[l];
                rhs[k] += lz * basis[k];
            }
            ++count;
        }
    }
    // An empty region ends here too, since its loops never run.
    if (count == 0) {
        ReportError("ImgFitGauss", "All data < threshold.");
        return false;
    }
    for (int k = 0; k < 5; ++k)
        for (int l = 0; l < k; ++l)
            m[k][l] = m[l][k];
    // The quadratics need at least three distinct columns and three distinct rows among the
    // accepted pixels; with fewer, u^2 or v^2 depends on the other terms and the solve fails.
    if (!SolveNormalEquations(m, rhs))
        return false;
    const double g0 = rhs[0], g1 = rhs[1], g2 = rhs[2], g3 = rhs[3], g4 = rhs[4];
    // A peak must curve downwards along both axes. Zero is refused as well, because the formulas
    // below divide by g2 and g4.
    if (g2 >= 0 || g4 >= 0)
        return false;
    // Completing the square gives these. With g1 = 1 and g2 = -0.125 the centre lies 4 to the
    // right of xc, the x variance is 4, and the x part multiplies the amplitude by exp(2).
    params[0] = std::exp(g0 - (g3 * g3 / g4 + g1 * g1 / g2) / 4);
    params[1] = xc - g1 / (2 * g2);
    params[2] = -1 / (2 * g2);
    params[3] = yc - g3 / (2 * g4);
    params[4] = -1 / (2 * g4);
    return true;
}

template <class T>
void ImgRemovePlane(T* img, int w, int h, const CRect<int>& region, double a, double b, double c, int mode)
{
    const CRect<int> r = ClipToImage(w, h, region);
    for (int y = r.top; y < r.bottom; ++y) {
        T* row = img + size_t(y) * size_t(w);
        // The plane is evaluated at absolute image coordinates, as FitPlane produces it, so the
        // region may differ from the one that was fitted.
        for (int x = r.left; x < r.right; ++x)
            row[x] = static_cast<T>(ApplyMode(static_cast<float>(row[x]), a * x + b * y + c, mode));
    }
}

template <class T>
void ImgRemovePolynomialSurf(T* img, int w, int h, const CRect<int>& region, const std::vector<double>& coefficients,
                             const std::vector<int>& xExponents, const std::vector<int>& yExponents, int mode)
{
    const size_t terms = coefficients.size();
    // Lists that are empty or differ in length leave the image untouched, as does a negative
    // exponent, which would give an infinite power at x = 0 or y = 0.
    if (terms == 0 || xExponents.size() != terms || yExponents.size() != terms)
        return;
    for (size_t k = 0; k < terms; ++k)
        if (xExponents[k] < 0 || yExponents[k] < 0)
            return;
    const CRect<int> r = ClipToImage(w, h, region);
    if (r.IsEmpty())
        return;
    // x^p(k) for every column and term, once; y^q(k) once per row.
    std::vector<double> xPow(size_t(r.Width()) * terms);
    // The powers of one column are stored side by side, so the inner sum runs through consecutive
    // entries.
    for (int x = r.left; x < r.right; ++x)
        for (size_t k = 0; k < terms; ++k)
            xPow[size_t(x - r.left) * terms + k] = std::pow(double(x), xExponents[k]);
    std::vector<double> yPow(terms);
    for (int y = r.top; y < r.bottom; ++y) {
        for (size_t k = 0; k < terms; ++k)
            yPow[k] = std::pow(double(y), yExponents[k]);
        T* row = img + size_t(y) * size_t(w);
        for (int x = r.left; x < r.right; ++x) {
            const double* xp = &xPow[size_t(x - r.left) * terms];
            double s = 0.0;
            // Each term carries its own exponents, so the sum does not depend on the order
            // FillExponents uses.
            for (size_t k = 0; k < terms; ++k)
                s += coefficients[k] * xp[k] * yPow[k];
            row[x] = static_cast<T>(ApplyMode(static_cast<float>(row[x]), s, mode));
        }
    }
}

// The template bodies are visible only in this source file, so callers elsewhere can link only to
// the float instances listed here; another pixel type needs its own line.
template bool ImgFitPlane<float>(const float*, int, int, const CRect<int>&, int, double*, double*, double*);
template bool ImgFitPlane<float, float>(const float*, int, int, const CRect<int>&, const float*, int, int,
                                        const CRect<int>&, int, double*, double*, double*);
template bool ImgFitPolynomialSurf<float>(const float*, int, int, const CRect<int>&, int, int, std::vector<double>*,
                                          std::vector<int>*, std::vector<int>*);
template bool ImgFitPolynomialSurf<float, float>(const float*, int, int, const CRect<int>&, const float*, int, int,
                                                 const CRect<int>&, int, int, std::vector<double>*, std::vector<int>*,
                                                 std::vector<int>*);
template bool ImgFitGauss<float>(const float*, int, int, const CRect<int>&, float, double*);
template void ImgRemovePlane<float>(float*, int, int, const CRect<int>&, double, double, double, int);
template void ImgRemovePolynomialSurf<float>(float*, int, int, const CRect<int>&, const std::vector<double>&,
                                             const std::vector<int>&, const std::vector<int>&, int);

}  // namespace QOR
