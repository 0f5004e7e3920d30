#pragma once
// Matrix and histogram functions on plain arrays owned and sized by the caller.
// A matrix is stored row after row: element (i, j) of an r x c matrix lies at i*c + j.
// Output arrays must not overlap the inputs.

namespace QOR {

// The value below which the given fraction (limited to 0..1) of the total samples of a histogram
// lies. The nBins bins are centred on min + k*w with w = (max - min) / (nBins - 1), so the first
// bin is centred on min and the last on max. Fewer than two bins give min.
template <class T>
T Percentile(const int* hist, int nBins, T min, T max, int total, double fraction);

// Sum of the squares of the n values (0 when n <= 0).
template <class T>
T NormSq(const T* v, int n);

// Euclidean distance of two n-vectors; each squared difference is formed in T, summed in double.
template <class T>
double Distance(const T* a, const T* b, int n);

// Determinant of the 3 x 3 matrix m (nine elements, row after row).
template <class T>
T Determinant(const T* m);

// dst (cols x rows) = transpose of src (rows x cols).
template <class T1, class T2>
void MatTranspose(const T1* src, int rows, int cols, T2* dst);

// C (rows x cols) = A (rows x inner) * B (inner x cols), accumulated in T.
template <class T>
void MatProduct(const T* A, int rows, int inner, const T* B, int cols, T* C);

// Inverse of the n x n matrix A by LU decomposition in double. False, with Ainv untouched, for a
// singular matrix: a row of zeros, or a pivot that vanishes to rounding level against its row.
template <class T>
bool MatInverse(const T* A, T* Ainv, int n);

// cols x rows pseudo-inverse of the rows x cols matrix A by singular value decomposition, the
// singular values below 1e-6 dropped. False, with Ainv untouched, when the decomposition fails or
// more than |rows - cols| singular values are below 1e-6.
template <class T>
bool MatInverse(const T* A, T* Ainv, int rows, int cols);

// Least squares min |A x - b| by conjugate gradients on the normal equations, for a sparse
// nRow x nCol matrix: values row after row; pnIdx holds the nRow row counts, then one column
// index per value. x starts at 0. *iter: in the iteration limit, out the iteration counter
// (the limit plus one when the limit stopped it); *err: in the tolerance on
// |A x - b| / nRow, out the last error. Writes one "iter = k\terr = e" line per iteration
// on standard output. A description that fails CheckIndexAndDim is reported and leaves x = 0,
// *iter = 0 and *err = the largest float.
template <class T>
void CGLS(const T* A, const int* pnIdx, int nRow, int nCol, const T* b, T* x, int* iter, T* err);

}  // namespace QOR
