#pragma once
// Dense numerical routines in double precision on two small owning containers.
// Indexing is 0-based and unchecked; no routine tests the shapes of its containers.
// Hard failures write a bare message line on standard error and throw int(0): callers
// catch every exception around these calls and turn it into their own failure result.
#include <algorithm>
#include <cstddef>
#include <new>
#include <string>
#include <utility>

namespace QOR {

// A vector of n elements that owns them. Construction by size leaves them uninitialised.
template <class T>
class NRVec {
public:
    NRVec() = default;
    explicit NRVec(int n) : m_n(n), m_v(new T[Count(n)]) {}
    NRVec(const T& value, int n) : NRVec(n) { std::fill(m_v, m_v + m_n, value); }
    NRVec(const NRVec& other) : NRVec(other.m_n) { std::copy(other.m_v, other.m_v + m_n, m_v); }
    NRVec(NRVec&& other) noexcept { swap(other); }
    NRVec& operator=(NRVec other) noexcept { swap(other); return *this; }
    ~NRVec() { delete[] m_v; }

    T& operator[](int i) { return m_v[i]; }
    const T& operator[](int i) const { return m_v[i]; }
    int size() const { return m_n; }

    void swap(NRVec& other) noexcept { std::swap(m_n, other.m_n); std::swap(m_v, other.m_v); }

private:
    static std::size_t Count(int n)
    {
        if (n < 0) throw std::bad_array_new_length();
        return static_cast<std::size_t>(n);
    }

    int m_n = 0;
    T* m_v = nullptr;
};

// A rows x cols matrix that owns its elements: one block, row after row; M[i][j] is entry j
// of row i, and row 0's pointer is the block start.
template <class T>
class NRMat {
public:
    NRMat() = default;
    NRMat(int rows, int cols) : m_rows(rows), m_cols(cols) { Allocate(); }
    NRMat(const T& value, int rows, int cols) : NRMat(rows, cols) { std::fill(Begin(), End(), value); }
    NRMat(const NRMat& other) : NRMat(other.m_rows, other.m_cols) { std::copy(other.Begin(), other.End(), Begin()); }
    NRMat(NRMat&& other) noexcept { swap(other); }
    NRMat& operator=(NRMat other) noexcept { swap(other); return *this; }
    ~NRMat()
    {
        if (m_v) {
            delete[] m_v[0];
            delete[] m_v;
        }
    }

    T* operator[](int i) { return m_v[i]; }
    const T* operator[](int i) const { return m_v[i]; }
    int nrows() const { return m_rows; }
    int ncols() const { return m_cols; }

    void swap(NRMat& other) noexcept
    {
        std::swap(m_rows, other.m_rows);
        std::swap(m_cols, other.m_cols);
        std::swap(m_v, other.m_v);
    }

private:
    void Allocate()
    {
        if (m_rows < 0 || m_cols < 0) throw std::bad_array_new_length();
        if (m_rows == 0) return;  // no row 0 to hold the block
        m_v = new T*[static_cast<std::size_t>(m_rows)];
        try {
            m_v[0] = new T[static_cast<std::size_t>(m_rows) * static_cast<std::size_t>(m_cols)];
        } catch (...) {
            delete[] m_v;
            m_v = nullptr;
            throw;
        }
        for (int i = 1; i < m_rows; ++i) m_v[i] = m_v[i - 1] + m_cols;
    }
    T* Begin() const { return m_v ? m_v[0] : nullptr; }
    T* End() const { return m_v ? m_v[0] + static_cast<std::size_t>(m_rows) * m_cols : nullptr; }

    int m_rows = 0;
    int m_cols = 0;
    T** m_v = nullptr;
};

namespace NR {

// Model of a fit: from the abscissa x and the K parameters, the model value y and the K
// partial derivatives of y by the parameters (those of fixed parameters are ignored).
using ModelFunction = void (*)(double x, NRVec<double> const& p, double& y, NRVec<double>& dyda);

// Writes the message and a line end on standard error, flushes, throws int(0).
[[noreturn]] void error(std::string const& message);

// sqrt(a*a + b*b) without destructive overflow or underflow.
double pythag(double a, double b);

// Uniform deviate in (0, 1): minimal-standard generator with a 32-entry shuffle table shared
// by the whole process. A word of 0 or below (and any word on the very first call) re-seeds.
double ran1(int& idum);

// Crout LU decomposition with partial pivoting and implicit row scaling, in place.
// indx[j] is the row exchanged with row j at step j; d the parity (+1 / -1).
// A row of zeros throws before anything changes; an exactly zero pivot is replaced by 1e-20.
void ludcmp(NRMat<double>& a, NRVec<int>& indx, double& d);
// The same, also handing back the smallest pivot merit met (a pivot's magnitude over the
// largest magnitude of its original row), taken before a zero pivot is replaced: 0 for a
// matrix that is singular, about the rounding level for one that is singular in all but noise.
void ludcmp(NRMat<double>& a, NRVec<int>& indx, double& d, double& minPivotMerit);
// Solves A x = b in place in b from the factors of ludcmp.
void lubksb(NRMat<double> const& a, NRVec<int> const& indx, NRVec<double>& b);

// Gauss-Jordan elimination with full pivoting: a becomes its inverse, b (n x m, m may be 0)
// the solutions.
void gaussj(NRMat<double>& a, NRMat<double>& b);

// Householder QR of an n x n matrix in place: R's diagonal in r, its strict upper triangle in a,
// reflection k = 1 - u_k u_k^T / h[k] with u_k column k of a from row k down.
void qrdcmp(NRMat<double>& a, NRVec<double>& h, NRVec<double>& r, bool& singular);

// a (m x n) = U diag(w) V^T; a receives U, w the n singular values (>= 0, unsorted), v V itself.
void svdcmp(NRMat<double>& a, NRVec<double>& w, NRMat<double>& v);

// Cyclic Jacobi eigenvalues (d, unsorted; its size is n) and unit eigenvectors (columns of v)
// of a symmetric matrix; reads the diagonal and the strict upper triangle, which it reduces.
void jacobi(NRMat<double>& a, NRVec<double>& d, NRMat<double>& v, int& nrot);

// Curvature matrix alpha (leading F x F), gradient beta (leading F) and chi-square at p, over
// the free parameters in index order.
void mrqcof(NRVec<double> const& x, NRVec<double> const& y, NRVec<double> const& sig,
            NRVec<double> const& p, NRVec<bool> const& mask, NRMat<double>& alpha,
            NRVec<double>& beta, double& chisq, ModelFunction funcs);

// One Levenberg-Marquardt iteration. First call of a fit with lambda < 0, then calls with the
// lambda and matrices left by the previous call, and a last call with lambda == 0, which turns
// covar into the covariance and alpha into the curvature of all K parameters. One fit at a time.
void mrqmin(NRVec<double> const& x, NRVec<double> const& y, NRVec<double> const& sig,
            NRVec<double>& p, NRVec<bool> const& mask, NRMat<double>& covar, NRMat<double>& alpha,
            double& chisq, ModelFunction funcs, double& lambda);

// Spreads the leading F x F block of covar (free parameters in order) over all K parameters;
// rows and columns of fixed parameters become zero.
void covsrt(NRMat<double>& covar, NRVec<bool> const& mask, int nFree);

}  // namespace NR
}  // namespace QOR
