#include "Filter/ResizeCubic.h"

#include "Filter/FilterSupport.h"
#include "Image/ImgCopy.h"
#include "Filter/Resize.h"
#include "Image/PixelCast.h"

#include <algorithm>
#include <cstddef>
#include <type_traits>
#include <vector>

namespace QOR {

namespace {

// Where sample j of an axis of m samples enlarged to n samples (corner alignment) sits between
// source samples x0 and x0 + 1, with the four tap weights of the basis at its fraction.
struct SCubicTap {
    int x0;
    double weight[4];
};

SCubicTap CubicTap(int j, int m, int n, const double* basis)
{
    SCubicTap tap;
    double c;
    if (j < n - 1) {
        const double pos = j * (double(m - 1) / double(n - 1));
        tap.x0 = int(pos);
        c = pos - tap.x0;
    } else {
        tap.x0 = m - 2;  // the end position without a tap beyond the line
        c = 1;
    }
    const double c2 = c * c, c3 = c * c * c;
    for (int k = 0; k < 4; ++k)
        tap.weight[k] = basis[k] * c3 + basis[4 + k] * c2 + basis[8 + k] * c + basis[12 + k];
    return tap;
}

int ClampIndex(int i, int m)
{
    return i < 0 ? 0 : (i > m - 1 ? m - 1 : i);
}

// 6 (a - 2 b + c) in the pixel type's own arithmetic: exact integers for the integer types,
// single precision for float.
template <class T>
double SecondDifference6(T a, T b, T c)
{
    if constexpr (std::is_floating_point_v<T>)
        return double(T(6) * (a - T(2) * b + c));
    else
        return double(6 * (int(a) - 2 * int(b) + int(c)));
}

// The spline's fixed parts for m samples enlarged to n: the eliminated diagonal and the
// positions of the interior destination samples.
struct SSplinePlan {
    std::vector<double> diagonal;  // d_0 = 4, d_i = 4 - 1 / d_(i-1), m - 2 entries
    std::vector<int> pos;          // n entries, 1 .. n - 2 used
    std::vector<double> frac;

    SSplinePlan(int m, int n) : diagonal(static_cast<std::size_t>(m - 2)), pos(static_cast<std::size_t>(n)),
                                frac(static_cast<std::size_t>(n))
    {
        diagonal[0] = 4;
        for (int i = 1; i < m - 2; ++i)
            diagonal[i] = 4 - 1 / diagonal[i - 1];
        const double g = double(m - 1) / double(n - 1);
        for (int j = 1; j < n - 1; ++j) {
            const double x = j * g;
            pos[j] = int(x);
            frac[j] = x - pos[j];
        }
    }

    // Second derivatives of `lanes` lines at once, each solved on its own: s(l, k) gives sample
    // k of line l; rhs holds (m - 2) x lanes and M m x lanes entries, M[k * lanes + l] being
    // M_k of line l. Side by side the lines' divisions overlap instead of waiting on each other.
    template <class Sample>
    void Solve(int m, int lanes, Sample s, double* rhs, double* M) const
    {
        for (int l = 0; l < lanes; ++l)
            rhs[l] = SecondDifference6(s(l, 0), s(l, 1), s(l, 2));
        for (int i = 1; i < m - 2; ++i) {
            const double d = diagonal[i - 1];
            double* r = rhs + std::ptrdiff_t(i) * lanes;
            for (int l = 0; l < lanes; ++l)
                r[l] = SecondDifference6(s(l, i), s(l, i + 1), s(l, i + 2)) - r[l - lanes] / d;
        }
        std::fill(M + std::ptrdiff_t(m - 1) * lanes, M + std::ptrdiff_t(m) * lanes, 0.0);
        for (int k = m - 2; k >= 1; --k) {
            const double d = diagonal[k - 1];
            double* out = M + std::ptrdiff_t(k) * lanes;
            const double* r = rhs + std::ptrdiff_t(k - 1) * lanes;
            for (int l = 0; l < lanes; ++l)
                out[l] = (r[l] - out[l + lanes]) / d;
        }
        std::fill(M, M + lanes, 0.0);
    }

    // The spline's value at destination j (1 .. n - 2) from the samples and second derivatives
    // at pos[j] and pos[j] + 1.
    double Value(int j, double s0, double s1, double M0, double M1) const
    {
        const double t = frac[j], a = 1 - t;
        return ((a * a * a - a) * M0 + (t * t * t - t) * M1) / 6 + (s0 * a + s1 * t);
    }
};

}  // namespace

template <class T>
void ResampleXCubicInPlace(T* img, int w, int h, const CRect<int>& region, int newWidth, const double* basis)
{
    const CRect<int> roi = ClipToImage(w, h, region);
    const int m = roi.Width(), n = newWidth;
    if (roi.IsEmpty() || !(4 <= m && m < n) || (long long)roi.left + n > w)
        return;
    std::vector<SCubicTap> taps(static_cast<std::size_t>(n));
    for (int j = 0; j < n; ++j)
        taps[j] = CubicTap(j, m, n, basis);
    std::vector<T> line(static_cast<std::size_t>(m));
    for (int y = roi.top; y < roi.bottom; ++y) {
        T* row = img + std::ptrdiff_t(y) * w + roi.left;
        std::copy(row, row + m, line.begin());
        for (int j = n - 1; j >= 0; --j) {
            const SCubicTap& tap = taps[j];
            double value = 0;
            for (int k = 0; k < 4; ++k)
                value += tap.weight[k] * double(line[ClampIndex(tap.x0 - 1 + k, m)]);
            row[j] = StorePixel<T>(value);
        }
    }
}

template <class T>
void ResampleYCubicInPlace(T* img, int w, int h, const CRect<int>& region, int newHeight, const double* basis)
{
    const CRect<int> roi = ClipToImage(w, h, region);
    const int m = roi.Height(), n = newHeight, width = roi.Width();
    if (roi.IsEmpty() || !(4 <= m && m < n) || (long long)roi.top + n > h)
        return;
    const auto imageRow = [&](int i) { return img + std::ptrdiff_t(roi.top + i) * w + roi.left; };
    // Copies of the four source rows in use, slot r % 4 holding row r; rows are saved from the
    // bottom up as the destination rows are produced from the bottom up, before they are written.
    std::vector<T> saved(static_cast<std::size_t>(4) * width);
    int lowestSaved = m;
    for (int i = n - 1; i >= 0; --i) {
        const SCubicTap tap = CubicTap(i, m, n, basis);
        const int first = ClampIndex(tap.x0 - 1, m);
        while (lowestSaved > first) {
            --lowestSaved;
            const T* row = imageRow(lowestSaved);
            std::copy(row, row + width, saved.begin() + std::ptrdiff_t(lowestSaved % 4) * width);
        }
        const T* rows[4];
        for (int k = 0; k < 4; ++k)
            rows[k] = saved.data() + std::ptrdiff_t(ClampIndex(tap.x0 - 1 + k, m) % 4) * width;
        T* out = imageRow(i);
        for (int c = 0; c < width; ++c) {
            double value = 0;
            for (int k = 0; k < 4; ++k)
                value += tap.weight[k] * double(rows[k][c]);
            out[c] = StorePixel<T>(value);
        }
    }
}

template <class T>
void ResampleXSplineInPlace(T* img, int w, int h, const CRect<int>& region, int newWidth)
{
    const CRect<int> roi = ClipToImage(w, h, region);
    const int m = roi.Width(), n = newWidth;
    if (roi.IsEmpty() || !(3 <= m && m < n) || (long long)roi.left + n > w)
        return;
    const SSplinePlan plan(m, n);
    // Rows in groups solved side by side.
    constexpr int kGroup = 8;
    std::vector<double> rhs(static_cast<std::size_t>(m - 2) * kGroup), M(static_cast<std::size_t>(m) * kGroup);
    for (int y0 = roi.top; y0 < roi.bottom; y0 += kGroup) {
        const int rows = std::min(kGroup, roi.bottom - y0);
        T* base = img + std::ptrdiff_t(y0) * w + roi.left;
        plan.Solve(m, rows, [&](int l, int k) { return base[std::ptrdiff_t(l) * w + k]; }, rhs.data(), M.data());
        for (int l = 0; l < rows; ++l) {
            // From the right end down: the samples still needed lie at or left of the output.
            T* row = base + std::ptrdiff_t(l) * w;
            row[n - 1] = row[m - 1];
            for (int j = n - 2; j >= 1; --j) {
                const int p = plan.pos[j];
                row[j] = StorePixel<T>(plan.Value(j, double(row[p]), double(row[p + 1]), M[std::size_t(p) * rows + l],
                                                  M[std::size_t(p + 1) * rows + l]));
            }
        }
    }
}

template <class T>
void ResampleYSplineInPlace(T* img, int w, int h, const CRect<int>& region, int newHeight)
{
    const CRect<int> roi = ClipToImage(w, h, region);
    const int m = roi.Height(), n = newHeight;
    if (roi.IsEmpty() || !(3 <= m && m < n) || (long long)roi.top + n > h)
        return;
    const SSplinePlan plan(m, n);
    // Columns in blocks of neighbours solved side by side, then the rows produced from the
    // bottom up, so that memory is read and written along the rows.
    constexpr int kBlock = 16;
    std::vector<double> rhs(static_cast<std::size_t>(m - 2) * kBlock), M(static_cast<std::size_t>(m) * kBlock);
    for (int x0 = roi.left; x0 < roi.right; x0 += kBlock) {
        const int cols = std::min(kBlock, roi.right - x0);
        T* base = img + std::ptrdiff_t(roi.top) * w + x0;
        const auto at = [&](int k, int c) -> T& { return base[std::ptrdiff_t(k) * w + c]; };
        plan.Solve(m, cols, [&](int c, int k) { return at(k, c); }, rhs.data(), M.data());
        for (int c = 0; c < cols; ++c)
            at(n - 1, c) = at(m - 1, c);
        for (int j = n - 2; j >= 1; --j) {
            const int p = plan.pos[j];
            for (int c = 0; c < cols; ++c)
                at(j, c) = StorePixel<T>(plan.Value(j, double(at(p, c)), double(at(p + 1, c)),
                                                    M[std::size_t(p) * cols + c], M[std::size_t(p + 1) * cols + c]));
        }
    }
}

template <class T1, class T2>
void ImgResizeCubic(const T1* src, int w, int h, const CRect<int>& region, T2* dst, int dw, int dh,
                    const CRect<int>& dregion, const double* basis)
{
    CRect<int> roi, droi;
    if (!SeparateRegions("ImgResizeCubic", src, w, h, region, dst, dw, dh, dregion, &roi, &droi))
        return;
    const int srcW = roi.Width(), srcH = roi.Height(), dstW = droi.Width(), dstH = droi.Height();
    const bool alongX = 4 <= srcW && srcW < dstW, alongY = 4 <= srcH && srcH < dstH;
    if (alongX && alongY) {
        CRect<int> mid(droi.left, droi.top, droi.left + srcW, droi.top + srcH);
        ImgCopy(src, w, h, roi, dst, dw, dh, mid);
        ResampleXCubicInPlace(dst, dw, dh, mid, dstW, basis);
        mid.right = droi.left + dstW;
        ResampleYCubicInPlace(dst, dw, dh, mid, dstH, basis);
    } else if (alongY) {
        const CRect<int> mid(droi.left, droi.top, droi.right, droi.top + srcH);
        ResampleX(src, w, h, roi, dst, dw, dh, mid);
        ResampleYCubicInPlace(dst, dw, dh, mid, dstH, basis);
    } else if (alongX) {
        const CRect<int> mid(droi.left, droi.top, droi.left + srcW, droi.bottom);
        ResampleY(src, w, h, roi, dst, dw, dh, mid);
        ResampleXCubicInPlace(dst, dw, dh, mid, dstW, basis);
    } else {
        ImgResizeLinear(src, w, h, roi, dst, dw, dh, droi);
    }
}

template <class T1, class T2>
void ImgResizeSpline(const T1* src, int w, int h, const CRect<int>& region, T2* dst, int dw, int dh,
                     const CRect<int>& dregion)
{
    CRect<int> roi, droi;
    if (!SeparateRegions("ImgResizeSpline", src, w, h, region, dst, dw, dh, dregion, &roi, &droi))
        return;
    const int srcW = roi.Width(), srcH = roi.Height(), dstW = droi.Width(), dstH = droi.Height();
    const bool alongX = 3 <= srcW && srcW < dstW, alongY = 3 <= srcH && srcH < dstH;
    if (alongX && alongY) {
        CRect<int> mid(droi.left, droi.top, droi.left + srcW, droi.top + srcH);
        ImgCopy(src, w, h, roi, dst, dw, dh, mid);
        ResampleYSplineInPlace(dst, dw, dh, mid, dstH);
        mid.bottom = droi.top + dstH;
        ResampleXSplineInPlace(dst, dw, dh, mid, dstW);
    } else if (alongY) {
        const CRect<int> mid(droi.left, droi.top, droi.right, droi.top + srcH);
        ResampleX(src, w, h, roi, dst, dw, dh, mid);
        ResampleYSplineInPlace(dst, dw, dh, mid, dstH);
    } else if (alongX) {
        const CRect<int> mid(droi.left, droi.top, droi.left + srcW, droi.bottom);
        ResampleY(src, w, h, roi, dst, dw, dh, mid);
        ResampleXSplineInPlace(dst, dw, dh, mid, dstW);
    } else {
        ImgResizeLinear(src, w, h, roi, dst, dw, dh, droi);
    }
}

#define QOR_RESIZE_CUBIC(T1, T2)                                                                               \
    template void ImgResizeCubic<T1, T2>(const T1*, int, int, const CRect<int>&, T2*, int, int, const CRect<int>&, \
                                         const double*);                                                       \
    template void ImgResizeSpline<T1, T2>(const T1*, int, int, const CRect<int>&, T2*, int, int, const CRect<int>&);

QOR_RESIZE_CUBIC(char, char)
QOR_RESIZE_CUBIC(unsigned char, unsigned char)
QOR_RESIZE_CUBIC(unsigned short, unsigned short)
QOR_RESIZE_CUBIC(unsigned char, float)
QOR_RESIZE_CUBIC(int, float)
QOR_RESIZE_CUBIC(float, float)
#undef QOR_RESIZE_CUBIC

#define QOR_RESIZE_CUBIC_IN_PLACE(T)                                                                           \
    template void ResampleXCubicInPlace<T>(T*, int, int, const CRect<int>&, int, const double*);              \
    template void ResampleYCubicInPlace<T>(T*, int, int, const CRect<int>&, int, const double*);              \
    template void ResampleXSplineInPlace<T>(T*, int, int, const CRect<int>&, int);                             \
    template void ResampleYSplineInPlace<T>(T*, int, int, const CRect<int>&, int);

QOR_RESIZE_CUBIC_IN_PLACE(char)
QOR_RESIZE_CUBIC_IN_PLACE(unsigned char)
QOR_RESIZE_CUBIC_IN_PLACE(unsigned short)
QOR_RESIZE_CUBIC_IN_PLACE(float)
#undef QOR_RESIZE_CUBIC_IN_PLACE

}  // namespace QOR
