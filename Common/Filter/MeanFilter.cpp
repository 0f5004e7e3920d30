/*
 * Averages boxes in two parts: pixels whose window fits whole go through BoxInteriorSums, and the
 * bands around them through the ImgFltMeanBorder forms, where windows are cut at the region. Each
 * form supplies callbacks that load one pixel's values and store a result from the sums; the
 * weighted ones carry two sums, of sample times weight and of weight alone. ImgFltMean settles the
 * region and the window size and hands them to the bands, so that both parts use the same windows.
 */
#include "Filter/MeanFilter.h"

#include "Filter/BoxFrame.h"
#include "Image/PixelCast.h"

#include <cstddef>
#include <vector>

namespace QOR {

template <class TS, class TD>
void ImgFltMean(const TS* src, int w, int h, const CRect<int>& region, TD* dst, int dw, int dh,
                const CRect<int>& dregion, int nx, int ny)
{
    CRect<int> roi, droi;
    if (nx <= 0 || ny <= 0 || !SeparateRegions("ImgFltMean", src, w, h, region, dst, dw, dh, dregion, &roi, &droi))
        return;
    const CRect<int> out = WrittenRect(roi, dw, dh, droi);
    const int v = std::min(nx, roi.Width()), hh = std::min(ny, roi.Height());
    // Interior windows all hold v * hh samples, so one divisor serves them. The product is formed
    // in long long because it can exceed an int.
    const double count = double((long long)v * hh);
    BoxInteriorSums<1>(
        roi, BoxInterior(roi, out, v, hh), v, hh,
        [&](int x, int y, double* values) { values[0] = double(src[std::ptrdiff_t(y) * w + x]); },
        [&](int x, int y, const double* sums) {
            // The callbacks get source image coordinates: with roi.left 10 and out.left 3, x = 12
            // goes to column 5.
            dst[std::ptrdiff_t(out.top + y - roi.top) * dw + out.left + x - roi.left] = StorePixel<TD>(sums[0] / count);
        });
    // The bands are given the whole roi besides their own rectangle, since the windows of band
    // pixels reach into the interior.
    ForEachBorderBand(roi, v, hh, [&](const CRect<int>& band) {
        ImgFltMeanBorder(src, w, h, band, dst, dw, dh, Moved(band, roi, droi), v, hh, roi);
    });
}

template <class TS, class TD>
void ImgFltMeanBorder(const TS* src, int w, int h, const CRect<int>& band, TD* dst, int dw, int dh,
                      const CRect<int>& dband, int v, int hh, const CRect<int>& region)
{
    SBorderBand f;
    if (!BorderBand("ImgFltMeanBorder", src, w, h, band, dst, dw, dh, dband, v, hh, region, kAnywhere, &f))
        return;
    BoxBandSums<1>(
        f.part, f.roi, v, hh,
        [&](const CRect<int>& rect, long long terms) { return SampleRange(src, w, rect).SumsExact(terms); },
        [&](int x, int y, double* values) { values[0] = double(src[std::ptrdiff_t(y) * w + x]); },
        [&](int x, int y, const double* sums, long long n) {
            // Here n is the number of samples left in the cut window: a 3 x 3 window on the
            // region's corner holds 4, and dividing by 9 would pull the edge towards 0.
            dst[std::ptrdiff_t(f.out.top + y - f.part.top) * dw + f.out.left + x - f.part.left] =
                StorePixel<TD>(sums[0] / double(n));
        });
}

template <class TS, class TW, class TD>
void ImgFltMean(const TS* src, int w, int h, const CRect<int>& region, const TW* weights, int ww, int wh,
                const CRect<int>& wregion, TD* dst, int dw, int dh, const CRect<int>& dregion, int nx, int ny)
{
    CRect<int> roi, droi;
    const CRect<int> wroi = ClipToImage(ww, wh, wregion);
    if (nx <= 0 || ny <= 0 || wroi.IsEmpty() ||
        !SeparateRegions("ImgFltMean", src, w, h, region, dst, dw, dh, dregion, &roi, &droi))
        return;
    // Only the part of the source region that has weights.
    roi.right = std::min(roi.right, roi.left + ww - wroi.left);
    // The trimming goes by the edge of the weight image, not by that of wregion: with ww = 100 and
    // wroi.left = 90 at most 10 columns remain. It must come before out, v and hh, which are taken
    // from the trimmed region.
    roi.bottom = std::min(roi.bottom, roi.top + wh - wroi.top);
    const CRect<int> out = WrittenRect(roi, dw, dh, droi);
    // SeparateRegions was given only the source and the destination, so the weights need their own
    // test against the pixels to be written.
    if (PixelsOverlap(weights, ww, Moved(roi, roi, wroi), dst, dw, out)) {
        ReportOverlap("ImgFltMean");
        return;
    }
    const int v = std::min(nx, roi.Width()), hh = std::min(ny, roi.Height());
    // The weight of source pixel (x, y) lies at (x + ox, y + oy).
    const int ox = wroi.left - roi.left, oy = wroi.top - roi.top;
    BoxInteriorSums<2>(
        roi, BoxInterior(roi, out, v, hh), v, hh,
        [&](int x, int y, double* values) {
            const double weight = double(weights[std::ptrdiff_t(y + oy) * ww + x + ox]);
            values[0] = double(src[std::ptrdiff_t(y) * w + x]) * weight;
            values[1] = weight;
        },
        [&](int x, int y, const double* sums) {
            // A zero sum of weights has no mean, hence the copy. Otherwise samples 10 and 20 with
            // weights 1 and 3 give 70 / 4 = 17.5, stored as 17 in a byte image.
            dst[std::ptrdiff_t(out.top + y - roi.top) * dw + out.left + x - roi.left] =
                sums[1] != 0 ? StorePixel<TD>(sums[0] / sums[1]) : ConvertPixel<TS, TD>(src[std::ptrdiff_t(y) * w + x]);
        });
    ForEachBorderBand(roi, v, hh, [&](const CRect<int>& band) {
        ImgFltMeanBorder(src, w, h, band, weights, ww, wh, Moved(band, roi, wroi), dst, dw, dh, Moved(band, roi, droi), v,
                         hh, roi);
    });
}

template <class TS, class TW, class TD>
void ImgFltMeanBorder(const TS* src, int w, int h, const CRect<int>& band, const TW* weights, int ww, int wh,
                      const CRect<int>& wband, TD* dst, int dw, int dh, const CRect<int>& dband, int v, int hh,
                      const CRect<int>& region)
{
    // The corners of the two clipped bands fix which weight belongs to which sample, here and in
    // the callbacks.
    const CRect<int> b = ClipToImage(w, h, band);
    const CRect<int> wb = ClipToImage(ww, wh, wband);
    if (b.IsEmpty() || wb.IsEmpty())
        return;
    // Samples are read only where the weight image has their weights.
    const int ox = wb.left - b.left, oy = wb.top - b.top;
    SBorderBand f;
    // The last rectangle is the weight image seen in source coordinates: with ox = -5 and ww = 20,
    // source columns 5 to 24 have weights.
    if (!BorderBand("ImgFltMeanBorder", src, w, h, band, dst, dw, dh, dband, v, hh, region,
                    CRect<int>(-ox, -oy, ww - ox, wh - oy), &f))
        return;
    // The test covers f.roi and not just the band, because windows read weights beyond the band's
    // own pixels.
    if (PixelsOverlap(weights, ww, Moved(f.roi, b, wb), dst, dw, f.out)) {
        ReportOverlap("ImgFltMeanBorder");
        return;
    }
    BoxBandSums<2>(
        f.part, f.roi, v, hh,
        [&](const CRect<int>& rect, long long terms) {
            // Two sums are kept, so the range of the weights and that of the products must both
            // pass.
            const SSampleRange weightRange = SampleRange(weights, ww, Moved(rect, b, wb));
            return weightRange.SumsExact(terms) && (SampleRange(src, w, rect) * weightRange).SumsExact(terms);
        },
        [&](int x, int y, double* values) {
            const double weight = double(weights[std::ptrdiff_t(y + oy) * ww + x + ox]);
            values[0] = double(src[std::ptrdiff_t(y) * w + x]) * weight;
            values[1] = weight;
        },
        [&](int x, int y, const double* sums, long long) {
            // The sample count goes unused, as the divisor is the sum of the weights.
            TD& pixel = dst[std::ptrdiff_t(f.out.top + y - f.part.top) * dw + f.out.left + x - f.part.left];
            pixel = sums[1] != 0 ? StorePixel<TD>(sums[0] / sums[1])
                                 : ConvertPixel<TS, TD>(src[std::ptrdiff_t(y) * w + x]);
        });
}

// The border forms are instantiated as well, so a band can be filtered on its own from other
// sources.
#define QOR_MEAN(TS, TD)                                                                                       \
    template void ImgFltMean<TS, TD>(const TS*, int, int, const CRect<int>&, TD*, int, int, const CRect<int>&, int, \
                                     int);                                                                     \
    template void ImgFltMeanBorder<TS, TD>(const TS*, int, int, const CRect<int>&, TD*, int, int,               \
                                           const CRect<int>&, int, int, const CRect<int>&);

QOR_MEAN(unsigned char, unsigned char)
QOR_MEAN(int, double)
QOR_MEAN(float, float)
QOR_MEAN(double, double)
#undef QOR_MEAN

#define QOR_WEIGHTED_MEAN(TS, TD)                                                                              \
    template void ImgFltMean<TS, float, TD>(const TS*, int, int, const CRect<int>&, const float*, int, int,     \
                                            const CRect<int>&, TD*, int, int, const CRect<int>&, int, int);     \
    template void ImgFltMeanBorder<TS, float, TD>(const TS*, int, int, const CRect<int>&, const float*, int, int, \
                                                  const CRect<int>&, TD*, int, int, const CRect<int>&, int, int, \
                                                  const CRect<int>&);

QOR_WEIGHTED_MEAN(unsigned char, unsigned char)
QOR_WEIGHTED_MEAN(float, float)
#undef QOR_WEIGHTED_MEAN

}  // namespace QOR
