#include "Filter/VarianceFilter.h"

#include "Filter/BoxFrame.h"
#include "Image/PixelCast.h"

#include <cstddef>
#include <vector>

namespace QOR {

namespace {

// (sum of squares - sum^2 / n) / (n - 1), never below 0; 0 for a single sample.
template <class TD>
TD SampleVariance(double sum, double squares, long long n)
{
    if (n <= 1)
        return TD(0);
    double var = (squares - sum * sum / double(n)) / double(n - 1);
    if (var < 0)
        var = 0;
    return StorePixel<TD>(var);
}

}  // namespace

template <class TS, class TD>
void ImgFltVariance(const TS* src, int w, int h, const CRect<int>& region, TD* dst, int dw, int dh,
                    const CRect<int>& dregion, int nx, int ny)
{
    const CRect<int> roi = ClipToImage(w, h, region);
    const CRect<int> droi = ClipToImage(dw, dh, dregion);
    if (nx <= 0 || ny <= 0 || roi.IsEmpty() || droi.IsEmpty())
        return;
    const CRect<int> out = WrittenRect(roi, dw, dh, droi);
    if (PixelsOverlap(src, w, roi, dst, dw, out)) {
        ReportOverlap("ImgFltVariance");
        return;
    }
    const int width = roi.Width();
    const int v = std::min(nx, width), hh = std::min(ny, roi.Height());
    const long long n = (long long)v * hh;
    if (n == 1) {
        for (int y = out.top; y < out.bottom; ++y)
            std::fill(dst + std::ptrdiff_t(y) * dw + out.left, dst + std::ptrdiff_t(y) * dw + out.right, TD(0));
        return;
    }
    const SBoxReach reach(v, hh);

    std::vector<double> colSum(static_cast<std::size_t>(width), 0.0), colSq(static_cast<std::size_t>(width), 0.0);
    for (int r = roi.top; r < roi.top + hh; ++r) {
        const TS* row = src + std::ptrdiff_t(r) * w + roi.left;
        for (int c = 0; c < width; ++c) {
            const double s = double(row[c]);
            colSum[c] += s;
            colSq[c] += s * s;
        }
    }
    const int yFirst = roi.top + reach.ay, xFirst = roi.left + reach.ax;
    const int yLast = std::min(roi.bottom - 1 - reach.by, roi.top + out.Height() - 1);
    const int xLast = std::min(roi.right - 1 - reach.bx, roi.left + out.Width() - 1);
    for (int y = yFirst; y <= yLast; ++y) {
        if (y > yFirst) {
            const TS* enter = src + std::ptrdiff_t(y + reach.by) * w + roi.left;
            const TS* leave = src + std::ptrdiff_t(y - reach.ay - 1) * w + roi.left;
            for (int c = 0; c < width; ++c) {
                const double a = double(enter[c]), b = double(leave[c]);
                colSum[c] += a - b;
                colSq[c] += a * a - b * b;
            }
        }
        TD* drow = dst + std::ptrdiff_t(out.top + y - roi.top) * dw + out.left;
        double sum = 0, sq = 0;
        for (int c = 0; c < v; ++c) {
            sum += colSum[c];
            sq += colSq[c];
        }
        for (int x = xFirst; x <= xLast; ++x) {
            const int i = x - roi.left;
            if (x > xFirst) {
                sum += colSum[i + reach.bx] - colSum[i - reach.ax - 1];
                sq += colSq[i + reach.bx] - colSq[i - reach.ax - 1];
            }
            drow[i] = SampleVariance<TD>(sum, sq, n);
        }
    }
    ForEachBorderBand(roi, v, hh, [&](const CRect<int>& band) {
        CRect<int> dband = band;
        dband.Offset(droi.left - roi.left, droi.top - roi.top);
        ImgFltVarianceBorder(src, w, h, band, dst, dw, dh, dband, v, hh, roi);
    });
}

template <class TS, class TD>
void ImgFltVarianceBorder(const TS* src, int w, int h, const CRect<int>& band, TD* dst, int dw, int dh,
                          const CRect<int>& dband, int v, int hh, const CRect<int>& region)
{
    const CRect<int> b = ClipToImage(w, h, band);
    const CRect<int> db = ClipToImage(dw, dh, dband);
    const CRect<int> roi = ClipToImage(w, h, region);
    if (v <= 0 || hh <= 0 || b.IsEmpty() || db.IsEmpty() || (b & roi) != b)
        return;
    const CRect<int> out = WrittenRect(b, dw, dh, db);
    if (PixelsOverlap(src, w, roi, dst, dw, out)) {
        ReportOverlap("ImgFltVarianceBorder");
        return;
    }
    const CRect<int> part(b.left, b.top, b.left + out.Width(), b.top + out.Height());
    BoxBandSums<2>(
        part, roi, v, hh,
        [&](const CRect<int>& rect, long long terms) {
            const SSampleRange range = SampleRange(src, w, rect);
            return range.SumsExact(terms) && (range * range).SumsExact(terms);
        },
        [&](int x, int y, double* values) {
            const double s = double(src[std::ptrdiff_t(y) * w + x]);
            values[0] = s;
            values[1] = s * s;
        },
        [&](int x, int y, const double* sums, long long n) {
            dst[std::ptrdiff_t(out.top + y - b.top) * dw + out.left + x - b.left] =
                SampleVariance<TD>(sums[0], sums[1], n);
        });
}

template void ImgFltVariance<float, float>(const float*, int, int, const CRect<int>&, float*, int, int,
                                           const CRect<int>&, int, int);
template void ImgFltVarianceBorder<float, float>(const float*, int, int, const CRect<int>&, float*, int, int,
                                                 const CRect<int>&, int, int, const CRect<int>&);

}  // namespace QOR
