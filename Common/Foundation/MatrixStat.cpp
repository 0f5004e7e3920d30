/*
 * Computes histogram percentiles, dense vector and matrix operations, inverses and sparse
 * least-squares solutions on flat caller-owned arrays. Both inverses copy their input into NR
 * matrices in double, leave the decomposition to NR and turn a thrown failure into a false result.
 * CGLS checks the sparse description first, then iterates with a product by A and a product by its
 * transpose, which walk the same index layout. No function here keeps state between calls. The
 * templates are defined in this source file, so the explicit instantiations at the end are what
 * other source files can link to.
 */
#include "Foundation/MatrixStat.h"

#include "Foundation/NR.h"
#include "Foundation/SmallFunctions.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <iostream>
#include <limits>
#include <vector>

namespace QOR {

template <class T>
T Percentile(const int* hist, int nBins, T min, T max, int total, double fraction)
{
    if (nBins < 2) return min;  // a single bin is centred on min; no width to divide
    const T span = max - min;   // formed in T: float precision for the float instance
    const double width = static_cast<double>(span) / (nBins - 1);
    const double low = static_cast<double>(min);

    // A NaN fraction fails both comparisons and so counts as 0.
    const double f = fraction > 1.0 ? 1.0 : (fraction >= 0.0 ? fraction : 0.0);
    // Rounded to the nearest whole sample: total 10 with fraction 0.25 gives 2.5 + 0.5, hence 3.
    // The 64-bit type keeps 2 * target from overflowing when total is near INT_MAX.
    const long long target = static_cast<long long>(total * f + 0.5);

    double result;
    // The walk starts at the end with fewer samples to pass: with total 10, target 3 counts up
    // from the first bin, while target 8 removes bins from the last one downwards.
    if (2 * target < total) {
        int i = 0;
        long long sum = 0;
        while (i < nBins && sum < target) sum += hist[i++];
        if (i == nBins)
            result = static_cast<double>(max) - width / 2;
        else
            result = low + i * width - (sum > target ? width / 2 : 0.0);
    } else {
        int k = nBins - 1;
        long long remaining = total;
        while (k >= 0 && remaining > target) remaining -= hist[k--];
        if (k == -1)
            result = low + width / 2;
        else
            result = low + k * width + (remaining < target ? width / 2 : 0.0);
    }
    return static_cast<T>(result);
}

template <class T>
T NormSq(const T* v, int n)
{
    // Accumulates in T, so a float sum keeps float precision and range, unlike Distance, which
    // sums in double.
    T sum = 0;
    for (int i = 0; i < n; ++i) sum += v[i] * v[i];
    return sum;
}

template <class T>
double Distance(const T* a, const T* b, int n)
{
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
        const T diff = a[i] - b[i];
        const T square = diff * diff;
        sum += static_cast<double>(square);
    }
    return std::sqrt(sum);
}

template <class T>
T Determinant(const T* m)
{
    // The three products along the falling diagonals minus the three along the rising ones.
    // Regrouping the terms can change the rounding of the result.
    return (m[2] * m[3] * m[7] + (m[1] * m[5] * m[6] + m[0] * m[4] * m[8])) - m[4] * m[2] * m[6]
           - m[3] * m[1] * m[8] - m[5] * m[0] * m[7];
}

template <class T1, class T2>
void MatTranspose(const T1* src, int rows, int cols, T2* dst)
{
    // The stride of dst is rows, not cols: for a 2 x 3 source, element (0, 2) moves from index 2
    // to index 4.
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j) dst[j * rows + i] = static_cast<T2>(src[i * cols + j]);
}

template <class T>
void MatProduct(const T* A, int rows, int inner, const T* B, int cols, T* C)
{
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < cols; ++j) {
            T sum = 0;
            for (int k = 0; k < inner; ++k) sum += A[i * inner + k] * B[k * cols + j];
            C[i * cols + j] = sum;
        }
    }
}

template <class T>
bool MatInverse(const T* A, T* Ainv, int n)
{
    if (n <= 0) return true;
    // NR::error throws an int for a row of zeros, and the allocations can throw too; the handler
    // below reports either as false.
    try {
        NRMat<double> lu(n, n);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) lu[i][j] = static_cast<double>(A[i * n + j]);
        NRVec<int> permutation(n);
        double parity = 1.0;
        double minPivotMerit = 0.0;
        NR::ludcmp(lu, permutation, parity, minPivotMerit);
        // The decomposition hides a vanishing pivot behind a tiny substitute; its inverse would
        // be garbage. A merit at rounding level means the rows are dependent but for noise.
        if (!(minPivotMerit > n * DBL_EPSILON)) return false;

        NRMat<double> inverse(n, n);
        NRVec<double> column(n);
        for (int c = 0; c < n; ++c) {
            for (int r = 0; r < n; ++r) column[r] = r == c ? 1.0 : 0.0;
            // lubksb applies the row permutation itself and overwrites column with the solution,
            // so the unit vector goes in unpermuted and has to be rebuilt for each c.
            NR::lubksb(lu, permutation, column);
            for (int r = 0; r < n; ++r) inverse[r][c] = column[r];
        }
        // Ainv is written only after every column is solved, which keeps it untouched on failure.
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < n; ++c) Ainv[r * n + c] = static_cast<T>(inverse[r][c]);
        return true;
    } catch (...) {
        return false;
    }
}

template <class T>
bool MatInverse(const T* A, T* Ainv, int rows, int cols)
{
    constexpr double kSmallSingularValue = 1e-6;
    if (rows <= 0 || cols <= 0) return true;
    try {
        NRMat<double> u(rows, cols);
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < cols; ++j) u[i][j] = static_cast<double>(A[i * cols + j]);
        NRVec<double> w(cols);
        NRMat<double> v(cols, cols);
        // Replaces u by the left factor U and fills w with non-negative singular values in no
        // guaranteed order, so the code below tests each one instead of looking only at the last.
        NR::svdcmp(u, w, v);

        int small = 0;
        for (int j = 0; j < cols; ++j)
            if (w[j] < kSmallSingularValue) ++small;
        // A wide matrix has at least cols - rows zero singular values: a 2 x 5 one has three,
        // which |2 - 5| = 3 just allows. A square matrix is allowed none.
        if (small > std::abs(rows - cols)) return false;

        // V diag(1/w) with the small singular values dropped, then times U^T.
        NRMat<double> vOverW(cols, cols);
        for (int i = 0; i < cols; ++i)
            for (int j = 0; j < cols; ++j) vOverW[i][j] = w[j] < kSmallSingularValue ? 0.0 : v[i][j] / w[j];
        for (int i = 0; i < cols; ++i) {
            for (int k = 0; k < rows; ++k) {
                double sum = 0.0;
                // Reading u as [k][j] supplies U^T without a separate transpose.
                for (int j = 0; j < cols; ++j) sum += vOverW[i][j] * u[k][j];
                Ainv[i * rows + k] = static_cast<T>(sum);
            }
        }
        return true;
    } catch (...) {
        return false;
    }
}

namespace {

// out (nRow) = A v, each row's terms summed in storage order.
template <class T>
void SparseProduct(const T* A, const int* pnIdx, int nRow, const std::vector<T>& v, std::vector<T>& out)
{
    // Column indices follow the nRow counts. Two rows with values in columns {0, 2} and {1} give
    // pnIdx = 2, 1, 0, 2, 1. A and column advance together across row ends and are not reset per
    // row.
    const int* column = pnIdx + nRow;
    for (int i = 0; i < nRow; ++i) {
        T sum = 0;
        for (int e = 0; e < pnIdx[i]; ++e, ++A, ++column) sum += *A * v[*column];
        out[i] = sum;
    }
}

// out (nCol) = A^T v, each value's term added to its column, rows in order.
template <class T>
void SparseTransposedProduct(const T* A, const int* pnIdx, int nRow, const std::vector<T>& v, std::vector<T>& out)
{
    // The terms are added in scattered order, so out must start at zero; a column without values
    // stays 0.
    std::fill(out.begin(), out.end(), T(0));
    const int* column = pnIdx + nRow;
    for (int i = 0; i < nRow; ++i)
        for (int e = 0; e < pnIdx[i]; ++e, ++A, ++column) out[*column] += *A * v[i];
}

template <class T>
T SumOfSquares(const std::vector<T>& v)
{
    return NormSq(v.data(), static_cast<int>(v.size()));
}

}  // namespace

template <class T>
void CGLS(const T* A, const int* pnIdx, int nRow, int nCol, const T* b, T* x, int* iter, T* err)
{
    int limit = *iter;
    // A negative limit counts by its magnitude; INT_MIN has no positive counterpart in int and
    // becomes INT_MAX.
    if (limit < 0) limit = limit == INT_MIN ? INT_MAX : -limit;
    const T tolerance = std::fabs(*err);

    // The sizes the description implies, checked as a whole before any element is touched.
    long long stored = 0;
    if (nRow > 0 && pnIdx)
        for (int i = 0; i < nRow; ++i) stored += pnIdx[i];
    // Tests that the values plus the row counts fit an int, so that the sum for nIdxSize cannot
    // overflow. A total that does not fit is passed on as -1.
    const bool fitsInt = stored >= 0 && stored <= static_cast<long long>(INT_MAX) - (nRow > 0 ? nRow : 0);
    const int nMatASize = fitsInt ? static_cast<int>(stored) : -1;
    const int nIdxSize = (nRow > 0 ? nRow : 0) + (fitsInt ? nMatASize : 0);
    if (!CheckIndexAndDim(nMatASize, pnIdx, nIdxSize, nRow, nCol, nRow, nCol)) {
        for (int j = 0; j < nCol; ++j) x[j] = 0;
        *iter = 0;
        *err = std::numeric_limits<T>::max();
        return;
    }

    std::vector<T> solution(nCol, T(0));
    // With x starting at 0, the residual b - A x is b itself.
    std::vector<T> residual(b, b + nRow);
    std::vector<T> gradient(nCol);
    std::vector<T> direction(nCol);
    std::vector<T> image(nRow);  // A * direction
    std::vector<T> fitted(nRow);
    SparseTransposedProduct(A, pnIdx, nRow, residual, gradient);
    direction = gradient;
    SparseProduct(A, pnIdx, nRow, direction, image);

    T error = std::numeric_limits<T>::max();
    int k = 0;
    while (error > tolerance) {
        // Reaching the limit adds one more to k: a limit of 5 returns 6, which tells it apart from
        // convergence in the fifth iteration.
        if (k >= limit) {
            ++k;
            break;
        }
        ++k;
        const T gamma = SumOfSquares(gradient);
        const T delta = SumOfSquares(image);
        // A zero image would make alpha a division by zero; the solution stays as the previous
        // iteration left it.
        if (delta == 0) break;
        const T alpha = gamma / delta;
        for (int j = 0; j < nCol; ++j) solution[j] += alpha * direction[j];

        // The error comes from A x - b computed afresh, not from the updated residual, so rounding
        // drift in the recurrence does not affect the stopping test.
        SparseProduct(A, pnIdx, nRow, solution, fitted);
        for (int i = 0; i < nRow; ++i) fitted[i] -= b[i];
        // The norm is divided by nRow, not by its square root: differences 3 and 4 over two rows
        // give 5 / 2 = 2.5.
        error = static_cast<T>(std::sqrt(static_cast<double>(SumOfSquares(fitted))) / nRow);
        std::cout << "iter = " << k << "\terr = " << error << std::endl;
        if (gamma == 0 || error <= tolerance) break;

        // Needs the image of the direction just used, so it must come before direction and image
        // are renewed below.
        for (int i = 0; i < nRow; ++i) residual[i] -= alpha * image[i];
        SparseTransposedProduct(A, pnIdx, nRow, residual, gradient);
        // gamma still holds the squared norm of the old gradient, which the line above has
        // overwritten.
        const T beta = SumOfSquares(gradient) / gamma;
        for (int j = 0; j < nCol; ++j) direction[j] = gradient[j] + beta * direction[j];
        SparseProduct(A, pnIdx, nRow, direction, image);
    }
    for (int j = 0; j < nCol; ++j) x[j] = solution[j];
    *iter = k;
    *err = error;
}

// The instances the library uses.
template float Percentile<float>(const int*, int, float, float, int, double);
template double Percentile<double>(const int*, int, double, double, int, double);
template float NormSq<float>(const float*, int);
template double Distance<float>(const float*, const float*, int);
template float Determinant<float>(const float*);
template double Determinant<double>(const double*);
template void MatTranspose<float, float>(const float*, int, int, float*);
template void MatProduct<float>(const float*, int, int, const float*, int, float*);
template void MatProduct<double>(const double*, int, int, const double*, int, double*);
template bool MatInverse<float>(const float*, float*, int);
template bool MatInverse<double>(const double*, double*, int);
// The rectangular overload exists for double only; using any template here with another type needs
// its own line in this list, or linking fails.
template bool MatInverse<double>(const double*, double*, int, int);
template void CGLS<float>(const float*, const int*, int, int, const float*, float*, int*, float*);

}  // namespace QOR
