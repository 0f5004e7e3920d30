/*
 * Computes a moving-window variance from two running sums per window, the samples and their
 * squares, so the pixels are not revisited to obtain the mean first. ImgFltVariance handles the
 * interior, where the full window fits, and hands the remaining bands to ImgFltVarianceBorder,
 * where the sample count changes with the cut window. Both turn their sums into a result through
 * SampleVariance.
 */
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
    // Samples 1, 2 and 3 give sum 6 and squares 14, so (14 - 36 / 3) / 2 = 1.
    double var = (squares - sum * sum / double(n)) / double(n - 1);
    // In a nearly constant window the two terms almost cancel, and rounding can leave a tiny
    // negative difference.
    if (var < 0)
        var = 0;
    return StorePixel<TD>(var);
}

}  // namespace

template <class TS, class TD>
void ImgFltVariance(const TS* src, int w, int h, const CRect<int>& region, TD* dst, int dw, int dh,
                    const CRect<int>& dregion, int nx, int ny)
{
    CRect<int> roi, droi;
    if (nx <= 0 || ny <= 0 ||
        !SeparateRegions("ImgFltVariance", src, w, h, region, dst, dw, dh, dregion, &roi, &droi))
        return;
    const CRect<int> out = WrittenRect(roi, dw, dh, droi);
    const int v = std::min(nx, roi.Width()), hh = std::min(ny, roi.Height());
    const long long n = (long long)v * hh;
    // This also catches a larger window over a region of one pixel, because v and hh are already
    // cut to the region.
    if (n == 1) {
        for (int y = out.top; y < out.bottom; ++y)
            std::fill(dst + std::ptrdiff_t(y) * dw + out.left, dst + std::ptrdiff_t(y) * dw + out.right, TD(0));
        return;
    }
    BoxInteriorSums<2>(
        roi, BoxInterior(roi, out, v, hh), v, hh,
        [&](int x, int y, double* values) {
            const double s = double(src[std::ptrdiff_t(y) * w + x]);
            values[0] = s;
            values[1] = s * s;
        },
        [&](int x, int y, const double* sums) {
            dst[std::ptrdiff_t(out.top + y - roi.top) * dw + out.left + x - roi.left] =
                SampleVariance<TD>(sums[0], sums[1], n);
        });
    // The whole roi goes along as the last argument, so windows are cut at the region's edge and
    // not at the band's.
    ForEachBorderBand(roi, v, hh, [&](const CRect<int>& band) {
        ImgFltVarianceBorder(src, w, h, band, dst, dw, dh, Moved(band, roi, droi), v, hh, roi);
    });
}

template <class TS, class TD>
void ImgFltVarianceBorder(const TS* src, int w, int h, const CRect<int>& band, TD* dst, int dw, int dh,
                          const CRect<int>& dband, int v, int hh, const CRect<int>& region)
{
    SBorderBand f;
    if (!BorderBand("ImgFltVarianceBorder", src, w, h, band, dst, dw, dh, dband, v, hh, region, kAnywhere, &f))
        return;
    BoxBandSums<2>(
        f.part, f.roi, v, hh,
        [&](const CRect<int>& rect, long long terms) {
            // Samples and squares must both pass, since the variance subtracts one sum from the
            // other.
            const SSampleRange range = SampleRange(src, w, rect);
            return range.SumsExact(terms) && (range * range).SumsExact(terms);
        },
        [&](int x, int y, double* values) {
            const double s = double(src[std::ptrdiff_t(y) * w + x]);
            values[0] = s;
            values[1] = s * s;
        },
        [&](int x, int y, const double* sums, long long n) {
            // Here n is the count of the cut window, not v * hh, so the divisor follows the
            // window's real size.
            dst[std::ptrdiff_t(f.out.top + y - f.part.top) * dw + f.out.left + x - f.part.left] =
                SampleVariance<TD>(sums[0], sums[1], n);
        });
}

template void ImgFltVariance<float, float>(const float*, int, int, const CRect<int>&, float*, int, int,
                                           const CRect<int>&, int, int);
template void ImgFltVarianceBorder<float, float>(const float*, int, int, const CRect<int>&, float*, int, int,
                                                 const CRect<int>&, int, int, const CRect<int>&);

}  // namespace QOR
