#include "Foundation/NR.h"

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <memory>

namespace QOR {
namespace NR {

namespace {

// |magnitude| carrying the sign of signSource, with +0 and -0 both counting as positive.
double WithSignOf(double magnitude, double signSource)
{
    return signSource >= 0.0 ? std::fabs(magnitude) : -std::fabs(magnitude);
}

// True when x does not change s: s + |x| == s in double precision.
bool Negligible(double x, double s)
{
    return s + std::fabs(x) == s;
}

// The larger of largest and |x|; a NaN is kept, so that it cannot vanish from a decomposition.
double LargerMagnitude(double largest, double x)
{
    const double magnitude = std::fabs(x);
    return (magnitude <= largest || std::isnan(largest)) ? largest : magnitude;
}

}  // namespace

void error(std::string const& message)
{
    std::cerr << message << std::endl;
    throw int(0);
}

double pythag(double a, double b)
{
    const double absA = std::fabs(a);
    const double absB = std::fabs(b);
    if (absA > absB) {
        const double ratio = absB / absA;
        return absA * std::sqrt(1.0 + ratio * ratio);
    }
    if (absB == 0.0) return 0.0;
    const double ratio = absA / absB;
    return absB * std::sqrt(1.0 + ratio * ratio);
}

// ---------------------------------------------------------------------------------------------
// Uniform generator

namespace {

constexpr int kRanMultiplier = 16807;
constexpr int kRanModulus = 2147483647;  // 2^31 - 1
constexpr int kRanQuotient = 127773;     // modulus / multiplier
constexpr int kRanRemainder = 2836;      // modulus % multiplier
constexpr int kRanTableSize = 32;
constexpr int kRanTableDivisor = 1 + (kRanModulus - 1) / kRanTableSize;  // 2^26
constexpr double kRanLargest = 0.9999999999999997;  // nearest double to 1 - 3e-16

// word = multiplier * word mod modulus, without overflow (Schrage's factorisation).
void RanStep(int& word)
{
    const int high = word / kRanQuotient;
    word = kRanMultiplier * (word - high * kRanQuotient) - kRanRemainder * high;
    if (word < 0) word += kRanModulus;
}

int g_ranLastOutput = 0;

}  // namespace

double ran1(int& idum)
{
    static NRVec<int> table(kRanTableSize);

    if (idum <= 0 || g_ranLastOutput == 0) {
        // The negated word taken modulo 2^31 - 1, so that INT_MIN and -(2^31 - 1) do not
        // overflow or seed the generator's fixed point 0.
        if (idum < 0) {
            const long long seed = -static_cast<long long>(idum) % kRanModulus;
            idum = seed != 0 ? static_cast<int>(seed) : 1;
        } else {
            idum = 1;
        }
        for (int step = kRanTableSize + 7; step >= 0; --step) {
            RanStep(idum);
            if (step < kRanTableSize) table[step] = idum;
        }
        g_ranLastOutput = table[0];
    }
    RanStep(idum);
    const int slot = g_ranLastOutput / kRanTableDivisor;
    g_ranLastOutput = table[slot];
    table[slot] = idum;
    const double result = g_ranLastOutput * (1.0 / kRanModulus);
    return result > kRanLargest ? kRanLargest : result;
}

// ---------------------------------------------------------------------------------------------
// LU decomposition

void ludcmp(NRMat<double>& a, NRVec<int>& indx, double& d)
{
    double minPivotMerit = 0.0;
    ludcmp(a, indx, d, minPivotMerit);
}

void ludcmp(NRMat<double>& a, NRVec<int>& indx, double& d, double& minPivotMerit)
{
    constexpr double kTinyPivot = 1.0e-20;
    const int n = a.nrows();
    d = 1.0;
    minPivotMerit = 0.0;

    // Implicit scaling: every row measured against its own largest magnitude.
    NRVec<double> rowScale(n);
    for (int i = 0; i < n; ++i) {
        double largest = 0.0;
        for (int j = 0; j < n; ++j) {
            const double magnitude = std::fabs(a[i][j]);
            if (magnitude > largest) largest = magnitude;
        }
        if (largest == 0.0) error("Singular matrix in routine ludcmp");
        rowScale[i] = 1.0 / largest;
    }

    for (int j = 0; j < n; ++j) {
        // Upper factor above the diagonal of column j.
        for (int i = 0; i < j; ++i) {
            double sum = a[i][j];
            for (int k = 0; k < i; ++k) sum -= a[i][k] * a[k][j];
            a[i][j] = sum;
        }
        // Candidates for the pivot, on and below the diagonal; among equal merits the last wins.
        double bestMerit = 0.0;
        int pivotRow = j;
        for (int i = j; i < n; ++i) {
            double sum = a[i][j];
            for (int k = 0; k < j; ++k) sum -= a[i][k] * a[k][j];
            a[i][j] = sum;
            const double merit = rowScale[i] * std::fabs(sum);
            if (merit >= bestMerit) {
                bestMerit = merit;
                pivotRow = i;
            }
        }
        if (pivotRow != j) {
            for (int k = 0; k < n; ++k) std::swap(a[pivotRow][k], a[j][k]);
            d = -d;
            rowScale[pivotRow] = rowScale[j];
        }
        indx[j] = pivotRow;
        if (j == 0 || bestMerit < minPivotMerit) minPivotMerit = bestMerit;
        if (a[j][j] == 0.0) a[j][j] = kTinyPivot;
        if (j != n - 1) {
            const double inversePivot = 1.0 / a[j][j];
            for (int i = j + 1; i < n; ++i) a[i][j] *= inversePivot;
        }
    }
}

void lubksb(NRMat<double> const& a, NRVec<int> const& indx, NRVec<double>& b)
{
    const int n = a.nrows();
    // Forward substitution; the sums start at the first non-zero entry of the permuted b.
    int firstNonZero = -1;
    for (int i = 0; i < n; ++i) {
        const int row = indx[i];
        double sum = b[row];
        b[row] = b[i];
        if (firstNonZero >= 0) {
            for (int j = firstNonZero; j < i; ++j) sum -= a[i][j] * b[j];
        } else if (sum != 0.0) {
            firstNonZero = i;
        }
        b[i] = sum;
    }
    for (int i = n - 1; i >= 0; --i) {
        double sum = b[i];
        for (int j = i + 1; j < n; ++j) sum -= a[i][j] * b[j];
        b[i] = sum / a[i][i];
    }
}

// ---------------------------------------------------------------------------------------------
// Gauss-Jordan elimination

void gaussj(NRMat<double>& a, NRMat<double>& b)
{
    const int n = a.nrows();
    const int m = b.ncols();
    NRVec<int> pivotRowOfStep(n);
    NRVec<int> pivotColOfStep(n);
    NRVec<int> columnUsed(0, n);

    for (int step = 0; step < n; ++step) {
        // Largest magnitude among unused rows and columns, row-major, last of equals wins;
        // a NaN never compares and is never chosen.
        double best = 0.0;
        int pivotRow = -1;
        int pivotCol = -1;
        for (int i = 0; i < n; ++i) {
            if (columnUsed[i]) continue;  // row i already holds a pivot
            for (int k = 0; k < n; ++k) {
                if (columnUsed[k]) continue;
                if (std::fabs(a[i][k]) >= best) {
                    best = std::fabs(a[i][k]);
                    pivotRow = i;
                    pivotCol = k;
                }
            }
        }
        if (pivotCol < 0) error("gaussj: Singular Matrix");
        columnUsed[pivotCol] = 1;

        // Bring the pivot onto the diagonal by a row interchange.
        if (pivotRow != pivotCol) {
            for (int k = 0; k < n; ++k) std::swap(a[pivotRow][k], a[pivotCol][k]);
            for (int k = 0; k < m; ++k) std::swap(b[pivotRow][k], b[pivotCol][k]);
        }
        pivotRowOfStep[step] = pivotRow;
        pivotColOfStep[step] = pivotCol;
        if (a[pivotCol][pivotCol] == 0.0) error("gaussj: Singular Matrix");

        // The pivot position takes the inverse's entry: start it at 1 and scale the row.
        const double inversePivot = 1.0 / a[pivotCol][pivotCol];
        a[pivotCol][pivotCol] = 1.0;
        for (int k = 0; k < n; ++k) a[pivotCol][k] *= inversePivot;
        for (int k = 0; k < m; ++k) b[pivotCol][k] *= inversePivot;

        for (int row = 0; row < n; ++row) {
            if (row == pivotCol) continue;
            const double factor = a[row][pivotCol];
            a[row][pivotCol] = 0.0;
            for (int k = 0; k < n; ++k) a[row][k] -= a[pivotCol][k] * factor;
            for (int k = 0; k < m; ++k) b[row][k] -= b[pivotCol][k] * factor;
        }
    }

    // The row interchanges of A act as column interchanges of its inverse: undo them backwards.
    for (int step = n - 1; step >= 0; --step) {
        const int c1 = pivotRowOfStep[step];
        const int c2 = pivotColOfStep[step];
        if (c1 == c2) continue;
        for (int k = 0; k < n; ++k) std::swap(a[k][c1], a[k][c2]);
    }
}

// ---------------------------------------------------------------------------------------------
// QR decomposition

void qrdcmp(NRMat<double>& a, NRVec<double>& h, NRVec<double>& r, bool& singular)
{
    const int n = a.nrows();
    singular = false;
    for (int k = 0; k < n - 1; ++k) {
        double scale = 0.0;
        for (int i = k; i < n; ++i) scale = LargerMagnitude(scale, a[i][k]);
        if (scale == 0.0) {
            singular = true;
            h[k] = 0.0;
            r[k] = 0.0;
            continue;
        }
        double normSq = 0.0;
        for (int i = k; i < n; ++i) {
            a[i][k] /= scale;
            normSq += a[i][k] * a[i][k];
        }
        // Adding sigma with the diagonal's sign avoids cancellation in u = x + sigma e_k.
        const double sigma = WithSignOf(std::sqrt(normSq), a[k][k]);
        a[k][k] += sigma;
        h[k] = sigma * a[k][k];  // = u^T u / 2
        r[k] = -scale * sigma;
        for (int j = k + 1; j < n; ++j) {
            double dot = 0.0;
            for (int i = k; i < n; ++i) dot += a[i][k] * a[i][j];
            const double tau = dot / h[k];
            for (int i = k; i < n; ++i) a[i][j] -= tau * a[i][k];
        }
    }
    if (n > 0) {
        r[n - 1] = a[n - 1][n - 1];
        if (r[n - 1] == 0.0) singular = true;
    }
}

// ---------------------------------------------------------------------------------------------
// Singular value decomposition (Golub-Reinsch)
//
// Householder reflections bring A to upper bidiagonal form with diagonal w and superdiagonal e,
// e[i] coupling w[i-1] and w[i] (e[0] = 0). A reflection P = 1 + U U^T / (D U_0) is kept as
// its vector U (in A: column i from the diagonal down for the left ones, row i from the
// superdiagonal rightwards for the right ones) and the value D it put on the bidiagonal. The right and then the
// left reflections are multiplied out into V and U, and implicit-shift QR sweeps then drive e
// to zero.

namespace {

// Householder vector of x = element(first .. end-1): x is divided by its largest magnitude
// (scale) and becomes u = x - g e_first, g = -sign(x_first) |x| being the value the reflection
// 1 + u u^T / h leaves in x's place, h = g u_first. A zero x gives scale 0 and is left alone.
struct Reflection {
    double scale = 0.0;
    double g = 0.0;
    double h = 0.0;
};

template <class Element>
Reflection MakeReflection(int first, int end, Element element)
{
    Reflection r;
    for (int k = first; k < end; ++k) r.scale = LargerMagnitude(r.scale, element(k));
    if (r.scale == 0.0) return r;
    double normSq = 0.0;
    for (int k = first; k < end; ++k) {
        element(k) /= r.scale;
        normSq += element(k) * element(k);
    }
    const double head = element(first);
    r.g = -WithSignOf(std::sqrt(normSq), head);
    r.h = head * r.g - normSq;
    element(first) = head - r.g;
    return r;
}

}  // namespace

void svdcmp(NRMat<double>& a, NRVec<double>& w, NRMat<double>& v)
{
    const int m = a.nrows();
    const int n = a.ncols();
    NRVec<double> e(n);
    double bound = 0.0;  // largest |w[i]| + |e[i]|, the scale of the negligibility tests

    // Bidiagonalisation.
    for (int i = 0; i < n; ++i) {
        w[i] = 0.0;
        if (i == 0) e[0] = 0.0;
        if (i < m) {
            auto column = [&](int k) -> double& { return a[k][i]; };
            const Reflection left = MakeReflection(i, m, column);
            if (left.scale != 0.0) {
                for (int j = i + 1; j < n; ++j) {
                    double dot = 0.0;
                    for (int k = i; k < m; ++k) dot += a[k][i] * a[k][j];
                    const double factor = dot / left.h;
                    for (int k = i; k < m; ++k) a[k][j] += factor * a[k][i];
                }
                for (int k = i; k < m; ++k) a[k][i] *= left.scale;
                w[i] = left.scale * left.g;
            }
        }
        if (i + 1 < n) {
            const int l = i + 1;
            e[l] = 0.0;
            if (i < m) {
                auto row = [&](int k) -> double& { return a[i][k]; };
                const Reflection right = MakeReflection(l, n, row);
                if (right.scale != 0.0) {
                    for (int j = i + 1; j < m; ++j) {
                        double dot = 0.0;
                        for (int k = l; k < n; ++k) dot += a[j][k] * a[i][k];
                        const double factor = dot / right.h;
                        for (int k = l; k < n; ++k) a[j][k] += factor * a[i][k];
                    }
                    for (int k = l; k < n; ++k) a[i][k] *= right.scale;
                    e[l] = right.scale * right.g;
                }
            }
        }
        bound = std::max(bound, std::fabs(w[i]) + std::fabs(e[i]));
    }

    // V = P_0 P_1 ... built from the innermost reflection outwards.
    for (int i = n - 1; i >= 0; --i) {
        const int l = i + 1;
        if (l < n && e[l] != 0.0 && i < m) {
            // Column i of V is still free: it holds U_k / (U_0 D) while row i's reflection is applied.
            for (int k = l; k < n; ++k) v[k][i] = (a[i][k] / a[i][l]) / e[l];
            for (int j = l; j < n; ++j) {
                double dot = 0.0;
                for (int k = l; k < n; ++k) dot += a[i][k] * v[k][j];
                for (int k = l; k < n; ++k) v[k][j] += dot * v[k][i];
            }
        }
        for (int k = l; k < n; ++k) v[i][k] = v[k][i] = 0.0;
        v[i][i] = 1.0;
    }

    // U = Q_0 Q_1 ..., formed in place over the left reflection vectors.
    for (int i = std::min(m, n) - 1; i >= 0; --i) {
        const int l = i + 1;
        for (int j = l; j < n; ++j) a[i][j] = 0.0;
        if (w[i] != 0.0) {
            const double inverseD = 1.0 / w[i];
            for (int j = l; j < n; ++j) {
                double dot = 0.0;
                for (int k = l; k < m; ++k) dot += a[k][i] * a[k][j];
                const double factor = (dot / a[i][i]) * inverseD;
                for (int k = i; k < m; ++k) a[k][j] += factor * a[k][i];
            }
            for (int k = i; k < m; ++k) a[k][i] *= inverseD;
        } else {
            for (int k = i; k < m; ++k) a[k][i] = 0.0;
        }
        a[i][i] += 1.0;
    }

    // Diagonalisation of the bidiagonal form, from the bottom value up.
    for (int k = n - 1; k >= 0; --k) {
        for (int sweep = 1;; ++sweep) {
            // Split point l: e[l] negligible (the block l..k stands alone), or w[l-1] negligible
            // (then e[l] can be chased away to the right). e[0] = 0 stops the search at l = 0.
            int l = k;
            bool cancelFirst = true;
            for (; l >= 0; --l) {
                if (l == 0 || Negligible(e[l], bound)) {
                    cancelFirst = false;
                    break;
                }
                if (Negligible(w[l - 1], bound)) break;
            }
            if (cancelFirst) {
                // Left rotations of rows (l-1, i) move e[l] along row l-1 until it vanishes.
                const int zeroRow = l - 1;
                double c = 0.0;
                double s = 1.0;
                for (int i = l; i <= k; ++i) {
                    const double f = s * e[i];
                    e[i] = c * e[i];
                    if (Negligible(f, bound)) break;
                    const double g = w[i];
                    const double hyp = pythag(f, g);
                    w[i] = hyp;
                    c = g / hyp;
                    s = -f / hyp;
                    for (int row = 0; row < m; ++row) {
                        const double y = a[row][zeroRow];
                        const double z = a[row][i];
                        a[row][zeroRow] = y * c + z * s;
                        a[row][i] = z * c - y * s;
                    }
                }
            }
            const double bottom = w[k];
            if (l == k) {
                if (bottom < 0.0) {
                    w[k] = -bottom;
                    for (int row = 0; row < n; ++row) v[row][k] = -v[row][k];
                }
                break;
            }
            if (sweep == 30) error("no convergence in 30 svdcmp iterations");

            // Shift: the eigenvalue of the bottom 2 x 2 of B^T B nearer its last diagonal entry.
            // With x = w[l], the sweep starts from the rotation of (x^2 - shift, x e[l+1]) / x.
            double x = w[l];
            const double y = w[k - 1];
            const double gAbove = e[k - 1];
            const double hBottom = e[k];
            const double t = ((y - bottom) * (y + bottom) + (gAbove - hBottom) * (gAbove + hBottom))
                             / (2.0 * hBottom * y);
            const double root = pythag(t, 1.0);
            double f = ((x - bottom) * (x + bottom) + hBottom * ((y / (t + WithSignOf(root, t))) - hBottom)) / x;

            // Chase the bulge down the bidiagonal with alternating right and left rotations.
            double c = 1.0;
            double s = 1.0;
            for (int j = l; j < k; ++j) {
                const int i = j + 1;
                double g = e[i];
                double yDiag = w[i];
                double h = s * g;  // bulge left in row j-1 by the previous left rotation
                g = c * g;
                double z = pythag(f, h);
                e[j] = z;
                c = f / z;
                s = h / z;
                f = x * c + g * s;
                g = g * c - x * s;
                h = yDiag * s;  // new bulge below the diagonal
                yDiag *= c;
                for (int row = 0; row < n; ++row) {
                    const double vj = v[row][j];
                    const double vi = v[row][i];
                    v[row][j] = vj * c + vi * s;
                    v[row][i] = vi * c - vj * s;
                }
                z = pythag(f, h);
                w[j] = z;
                if (z != 0.0) {
                    c = f / z;
                    s = h / z;
                }
                f = c * g + s * yDiag;
                x = c * yDiag - s * g;
                for (int row = 0; row < m; ++row) {
                    const double uj = a[row][j];
                    const double ui = a[row][i];
                    a[row][j] = uj * c + ui * s;
                    a[row][i] = ui * c - uj * s;
                }
            }
            e[l] = 0.0;
            e[k] = f;
            w[k] = x;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Jacobi eigenvalue method

namespace {

// Applies the plane rotation (s, tau = s / (1 + c)) to the pair m[i][j], m[k][l].
void Rotate(NRMat<double>& m, double s, double tau, int i, int j, int k, int l)
{
    const double g = m[i][j];
    const double h = m[k][l];
    m[i][j] = g - s * (h + g * tau);
    m[k][l] = h + s * (g - h * tau);
}

}  // namespace

void jacobi(NRMat<double>& a, NRVec<double>& d, NRMat<double>& v, int& nrot)
{
    const int n = d.size();
    NRVec<double> sweepStart(n);  // eigenvalue estimates at the start of the sweep
    NRVec<double> change(n);      // diagonal changes accumulated during the sweep
    for (int p = 0; p < n; ++p) {
        for (int q = 0; q < n; ++q) v[p][q] = 0.0;
        v[p][p] = 1.0;
        sweepStart[p] = d[p] = a[p][p];
        change[p] = 0.0;
    }
    nrot = 0;

    for (int sweep = 1; sweep <= 50; ++sweep) {
        double offSum = 0.0;
        for (int p = 0; p < n - 1; ++p)
            for (int q = p + 1; q < n; ++q) offSum += std::fabs(a[p][q]);
        if (offSum == 0.0) return;
        const double threshold = sweep < 4 ? 0.2 * offSum / (n * n) : 0.0;

        for (int p = 0; p < n - 1; ++p) {
            for (int q = p + 1; q < n; ++q) {
                const double hundredfold = 100.0 * std::fabs(a[p][q]);
                if (sweep > 4 && Negligible(hundredfold, std::fabs(d[p])) && Negligible(hundredfold, std::fabs(d[q]))) {
                    a[p][q] = 0.0;
                    continue;
                }
                if (std::fabs(a[p][q]) <= threshold) continue;

                const double diff = d[q] - d[p];
                double t;
                if (Negligible(hundredfold, std::fabs(diff))) {
                    t = a[p][q] / diff;  // first order in a tiny a[p][q]
                } else {
                    const double theta = 0.5 * diff / a[p][q];
                    t = 1.0 / (std::fabs(theta) + std::sqrt(1.0 + theta * theta));
                    if (theta < 0.0) t = -t;
                }
                const double c = 1.0 / std::sqrt(1.0 + t * t);
                const double s = t * c;
                const double tau = s / (1.0 + c);
                const double shift = t * a[p][q];
                change[p] -= shift;
                change[q] += shift;
                d[p] -= shift;
                d[q] += shift;
                a[p][q] = 0.0;
                for (int j = 0; j < p; ++j) Rotate(a, s, tau, j, p, j, q);
                for (int j = p + 1; j < q; ++j) Rotate(a, s, tau, p, j, j, q);
                for (int j = q + 1; j < n; ++j) Rotate(a, s, tau, p, j, q, j);
                for (int j = 0; j < n; ++j) Rotate(v, s, tau, j, p, j, q);
                ++nrot;
            }
        }
        // The sums of the changes refresh the estimates with less rounding than d's updates.
        for (int p = 0; p < n; ++p) {
            sweepStart[p] += change[p];
            d[p] = sweepStart[p];
            change[p] = 0.0;
        }
    }
    error("Too many iterations in routine jacobi");
}

// ---------------------------------------------------------------------------------------------
// Levenberg-Marquardt

void mrqcof(NRVec<double> const& x, NRVec<double> const& y, NRVec<double> const& sig,
            NRVec<double> const& p, NRVec<bool> const& mask, NRMat<double>& alpha,
            NRVec<double>& beta, double& chisq, ModelFunction funcs)
{
    const int nParams = p.size();
    int nFree = 0;
    for (int k = 0; k < nParams; ++k)
        if (mask[k]) ++nFree;
    for (int u = 0; u < nFree; ++u) {
        for (int v = 0; v <= u; ++v) alpha[u][v] = 0.0;
        beta[u] = 0.0;
    }
    chisq = 0.0;

    NRVec<double> dyda(nParams);
    const int nData = x.size();
    for (int i = 0; i < nData; ++i) {
        double model = 0.0;
        funcs(x[i], p, model, dyda);
        const double weight = 1.0 / (sig[i] * sig[i]);
        const double residual = y[i] - model;
        for (int k = 0, u = 0; k < nParams; ++k) {
            if (!mask[k]) continue;
            const double wt = dyda[k] * weight;
            for (int l = 0, v = 0; l <= k; ++l) {
                if (!mask[l]) continue;
                alpha[u][v++] += wt * dyda[l];
            }
            beta[u++] += residual * wt;
        }
        chisq += residual * residual * weight;
    }
    for (int u = 1; u < nFree; ++u)
        for (int v = 0; v < u; ++v) alpha[v][u] = alpha[u][v];
}

void covsrt(NRMat<double>& covar, NRVec<bool> const& mask, int nFree)
{
    const int nParams = covar.nrows();
    for (int i = nFree; i < nParams; ++i)
        for (int j = 0; j <= i; ++j) covar[i][j] = covar[j][i] = 0.0;
    // Move the k-th free parameter's row and column to its index, last free parameter first.
    int k = nFree - 1;
    for (int j = nParams - 1; j >= 0; --j) {
        if (!mask[j]) continue;
        for (int i = 0; i < nParams; ++i) std::swap(covar[i][k], covar[i][j]);
        for (int i = 0; i < nParams; ++i) std::swap(covar[k][i], covar[j][i]);
        --k;
    }
}

namespace {

// What mrqmin keeps from the first call of a fit to its last.
struct FitWorkArea {
    FitWorkArea(int nParams, int nFree)
        : trial(nParams), gradient(nParams), step(nParams), solution(nFree, 1), nFree(nFree) {}
    NRVec<double> trial;
    NRVec<double> gradient;
    NRVec<double> step;
    NRMat<double> solution;
    int nFree;
    double acceptedChisq = 0.0;
};

std::unique_ptr<FitWorkArea> g_fit;

}  // namespace

void mrqmin(NRVec<double> const& x, NRVec<double> const& y, NRVec<double> const& sig,
            NRVec<double>& p, NRVec<bool> const& mask, NRMat<double>& covar, NRMat<double>& alpha,
            double& chisq, ModelFunction funcs, double& lambda)
{
    const int nParams = p.size();
    if (lambda < 0.0) {
        // A fit abandoned after an error leaves its work area behind: start afresh.
        int nFree = 0;
        for (int k = 0; k < nParams; ++k)
            if (mask[k]) ++nFree;
        g_fit.reset();
        g_fit = std::make_unique<FitWorkArea>(nParams, nFree);
        lambda = 0.001;
        mrqcof(x, y, sig, p, mask, alpha, g_fit->gradient, chisq, funcs);
        g_fit->acceptedChisq = chisq;
        for (int k = 0; k < nParams; ++k) g_fit->trial[k] = p[k];
    }
    if (!g_fit) error("mrqmin: no fit started");
    FitWorkArea& fit = *g_fit;
    const int nFree = fit.nFree;

    // Damped system (alpha with its diagonal times 1 + lambda) solved for the step.
    NRMat<double> damped(nFree, nFree);
    for (int u = 0; u < nFree; ++u) {
        for (int v = 0; v < nFree; ++v) covar[u][v] = alpha[u][v];
        covar[u][u] = alpha[u][u] * (1.0 + lambda);
        for (int v = 0; v < nFree; ++v) damped[u][v] = covar[u][v];
        fit.solution[u][0] = fit.gradient[u];
    }
    gaussj(damped, fit.solution);
    for (int u = 0; u < nFree; ++u) {
        for (int v = 0; v < nFree; ++v) covar[u][v] = damped[u][v];
        fit.step[u] = fit.solution[u][0];
    }

    if (lambda == 0.0) {
        covsrt(covar, mask, nFree);
        covsrt(alpha, mask, nFree);
        g_fit.reset();
        return;
    }

    for (int k = 0, u = 0; k < nParams; ++k)
        if (mask[k]) fit.trial[k] = p[k] + fit.step[u++];
    mrqcof(x, y, sig, fit.trial, mask, covar, fit.step, chisq, funcs);
    if (chisq < fit.acceptedChisq) {
        lambda *= 0.1;
        fit.acceptedChisq = chisq;
        for (int u = 0; u < nFree; ++u) {
            for (int v = 0; v < nFree; ++v) alpha[u][v] = covar[u][v];
            fit.gradient[u] = fit.step[u];
        }
        for (int k = 0; k < nParams; ++k) p[k] = fit.trial[k];
    } else {
        lambda *= 10.0;
        chisq = fit.acceptedChisq;
    }
}

}  // namespace NR
}  // namespace QOR
