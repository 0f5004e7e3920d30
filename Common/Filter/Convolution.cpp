#include "Filter/Convolution.h"

#include "Filter/FilterSupport.h"
#include "Foundation/Report.h"
#include "Foundation/SmallFunctions.h"
#include "Image/PixelCast.h"

#include <cstddef>
#include <vector>

namespace QOR {

namespace {

// acc[i] += mask[t] * line[t * step + i] for every tap t in order and i < n: each acc[i] is the
// tap-ordered sum of one output, and neighbouring outputs are formed side by side.
template <class T, class TM>
void AddTaps(const T* line, std::ptrdiff_t step, const TM* mask, int a, double* acc, int n)
{
    for (int t = 0; t < a; ++t) {
        const double m = double(mask[t]);
        const T* p = line + t * step;
        for (int i = 0; i < n; ++i)
            acc[i] += m * double(p[i]);
    }
}

// Whether a line of `length` samples takes an a-tap mask: a + (a-1)/2 samples at least.
bool MaskFits(int length, int a)
{
    return a >= 1 && (long long)length - a >= (a - 1) / 2;
}

// The normalised n-tap Gaussian kernel: variance n^2/18.4, taps summed and divided in float.
std::vector<float> GaussKernel(int n)
{
    std::vector<float> taps(static_cast<std::size_t>(n));
    const double variance = double(n) * n / 18.4;
    for (int i = 0; i < n; ++i)
        taps[i] = float(Gauss(double(i - (n - 1) / 2), variance));
    float sum = 0;
    for (float t : taps)
        sum += t;
    for (float& t : taps)
        t /= sum;
    return taps;
}

}  // namespace

template <class T, class TM>
void ImgConvX(T* img, int w, int h, const CRect<int>& region, const TM* mask, int a)
{
    const CRect<int> roi = ClipToImage(w, h, region);
    if (!MaskFits(roi.Width(), a)) {
        ReportError("ImgConvX", "Mask array size error.");
        return;
    }
    // Window s (samples s .. s+a-1) goes to pixel s + (a-1)/2. All windows of a row are summed
    // before any pixel of it is written, so each reads the unfiltered row.
    const int d = (a - 1) / 2;
    const int windows = roi.Width() - a + 1;
    std::vector<double> sums(static_cast<std::size_t>(windows));
    for (int y = roi.top; y < roi.bottom; ++y) {
        T* row = img + std::ptrdiff_t(y) * w + roi.left;
        std::fill(sums.begin(), sums.end(), 0.0);
        AddTaps(row, 1, mask, a, sums.data(), windows);
        for (int i = 0; i < windows; ++i)
            row[d + i] = StorePixel<T>(sums[i]);
    }
}

template <class T, class TM>
void ImgConvY(T* img, int w, int h, const CRect<int>& region, const TM* mask, int a)
{
    const CRect<int> roi = ClipToImage(w, h, region);
    const int height = roi.Height();
    if (!MaskFits(height, a)) {
        ReportError("ImgConvY", "Mask array size error.");
        return;
    }
    const int width = roi.Width();
    if (width <= 0)
        return;
    const int d = (a - 1) / 2;
    const auto row = [&](int j) { return img + std::ptrdiff_t(roi.top + j) * w + roi.left; };
    std::vector<double> acc(static_cast<std::size_t>(width));
    const auto sumWindow = [&](int j) {
        std::fill(acc.begin(), acc.end(), 0.0);
        AddTaps(row(j), w, mask, a, acc.data(), width);
    };
    if (d == 0) {
        // One or two taps: a row's window reads only rows not yet written.
        for (int j = 0; j + a / 2 < height; ++j) {
            sumWindow(j);
            T* out = row(j);
            for (int c = 0; c < width; ++c)
                out[c] = StorePixel<T>(acc[c]);
        }
        return;
    }
    // Pending results of the last d windows, a ring of d rows; image row j receives window j - d.
    std::vector<T> ring(std::size_t(d) * width);
    for (int j = 0; j + a / 2 < height; ++j) {
        T* pending = ring.data() + std::size_t(j % d) * width;
        const bool fits = j + a <= height;
        if (fits)
            sumWindow(j);
        if (j >= d)
            std::copy(pending, pending + width, row(j));
        if (fits)
            for (int c = 0; c < width; ++c)
                pending[c] = StorePixel<T>(acc[c]);
    }
}

template <class T>
void ImgFltGauss(T* img, int w, int h, const CRect<int>& region, int nx, int ny)
{
    const CRect<int> roi = ClipToImage(w, h, region);
    // A kernel is built only for a pass that can run; the passes report the others.
    const float none = 0;
    if (nx > 1) {
        const std::vector<float> kernel = MaskFits(roi.Width(), nx) ? GaussKernel(nx) : std::vector<float>();
        ImgConvX(img, w, h, roi, kernel.empty() ? &none : kernel.data(), nx);
    }
    if (ny > 1) {
        const std::vector<float> kernel = MaskFits(roi.Height(), ny) ? GaussKernel(ny) : std::vector<float>();
        ImgConvY(img, w, h, roi, kernel.empty() ? &none : kernel.data(), ny);
    }
}

template <class TS, class TD>
void ImgConv(const TS* src, int w, int h, const CRect<int>& region, TD* dst, int dw, int dh,
             const CRect<int>& dregion, const float* mask, int mw, int mh)
{
    const CRect<int> roi = ClipToImage(w, h, region);
    const CRect<int> droi = ClipToImage(dw, dh, dregion);
    if (mw <= 0 || mh <= 0 || roi.Width() < mw || roi.Height() < mh) {
        ReportError("ImgConv", "Mask array size error.");
        return;
    }
    // Written: the destination pixels whose windows lie inside both regions' common extent.
    CRect<int> clippedSource, clippedDestination;
    if (!SeparateRegions("ImgConv", src, w, h, roi, dst, dw, dh, droi, &clippedSource, &clippedDestination))
        return;
    const int ax = (mw - 1) / 2, ay = (mh - 1) / 2;
    const int extentW = std::min(roi.Width(), droi.Width()), extentH = std::min(roi.Height(), droi.Height());
    const CRect<int> out(droi.left + ax, droi.top + ay, droi.left + extentW - mw / 2, droi.top + extentH - mh / 2);
    if (out.IsEmpty())
        return;
    const int n = out.Width();
    std::vector<double> acc(static_cast<std::size_t>(n));
    for (int y = out.top; y < out.bottom; ++y) {
        // Source pixel of destination (out.left, y), moved to the mask's first sample.
        const TS* first = src + std::ptrdiff_t(roi.top + y - droi.top - ay) * w + roi.left + out.left - droi.left - ax;
        std::fill(acc.begin(), acc.end(), 0.0);
        for (int r = 0; r < mh; ++r)
            AddTaps(first + std::ptrdiff_t(r) * w, 1, mask + std::ptrdiff_t(r) * mw, mw, acc.data(), n);
        TD* drow = dst + std::ptrdiff_t(y) * dw + out.left;
        for (int i = 0; i < n; ++i)
            drow[i] = StorePixel<TD>(acc[i]);
    }
}

template void ImgConvX<unsigned char, float>(unsigned char*, int, int, const CRect<int>&, const float*, int);
template void ImgConvY<unsigned char, float>(unsigned char*, int, int, const CRect<int>&, const float*, int);
template void ImgConvX<float, float>(float*, int, int, const CRect<int>&, const float*, int);
template void ImgConvY<float, float>(float*, int, int, const CRect<int>&, const float*, int);
template void ImgFltGauss<unsigned char>(unsigned char*, int, int, const CRect<int>&, int, int);
template void ImgFltGauss<float>(float*, int, int, const CRect<int>&, int, int);
template void ImgConv<float, float>(const float*, int, int, const CRect<int>&, float*, int, int, const CRect<int>&,
                                    const float*, int, int);

}  // namespace QOR
