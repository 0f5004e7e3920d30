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
    const CRect<int> roi = ClipToImage(w, h, region);
    const CRect<int> droi = ClipToImage(dw, dh, dregion);
    if (nx <= 0 || ny <= 0 || roi.IsEmpty() || droi.IsEmpty())
        return;
    const CRect<int> out = WrittenRect(roi, dw, dh, droi);
    if (PixelsOverlap(src, w, roi, dst, dw, out)) {
        ReportOverlap("ImgFltMean");
        return;
    }
    const int width = roi.Width();
    const int v = std::min(nx, width), hh = std::min(ny, roi.Height());
    const SBoxReach reach(v, hh);
    const double count = double((long long)v * hh);

    std::vector<double> colSum(static_cast<std::size_t>(width), 0.0);
    for (int r = roi.top; r < roi.top + hh; ++r) {
        const TS* row = src + std::ptrdiff_t(r) * w + roi.left;
        for (int c = 0; c < width; ++c)
            colSum[c] += double(row[c]);
    }
    // Interior pixels whose results land inside the destination image.
    const int yFirst = roi.top + reach.ay, xFirst = roi.left + reach.ax;
    const int yLast = std::min(roi.bottom - 1 - reach.by, roi.top + out.Height() - 1);
    const int xLast = std::min(roi.right - 1 - reach.bx, roi.left + out.Width() - 1);
    for (int y = yFirst; y <= yLast; ++y) {
        if (y > yFirst) {
            const TS* enter = src + std::ptrdiff_t(y + reach.by) * w + roi.left;
            const TS* leave = src + std::ptrdiff_t(y - reach.ay - 1) * w + roi.left;
            for (int c = 0; c < width; ++c)
                colSum[c] += double(enter[c]) - double(leave[c]);
        }
        TD* drow = dst + std::ptrdiff_t(out.top + y - roi.top) * dw + out.left;
        double sum = 0;
        for (int c = 0; c < v; ++c)
            sum += colSum[c];
        for (int x = xFirst; x <= xLast; ++x) {
            const int i = x - roi.left;
            if (x > xFirst)
                sum += colSum[i + reach.bx] - colSum[i - reach.ax - 1];
            drow[i] = StorePixel<TD>(sum / count);
        }
    }
    ForEachBorderBand(roi, v, hh, [&](const CRect<int>& band) {
        CRect<int> dband = band;
        dband.Offset(droi.left - roi.left, droi.top - roi.top);
        ImgFltMeanBorder(src, w, h, band, dst, dw, dh, dband, v, hh, roi);
    });
}

template <class TS, class TD>
void ImgFltMeanBorder(const TS* src, int w, int h, const CRect<int>& band, TD* dst, int dw, int dh,
                      const CRect<int>& dband, int v, int hh, const CRect<int>& region)
{
    const CRect<int> b = ClipToImage(w, h, band);
    const CRect<int> db = ClipToImage(dw, dh, dband);
    const CRect<int> roi = ClipToImage(w, h, region);
    if (v <= 0 || hh <= 0 || b.IsEmpty() || db.IsEmpty() || (b & roi) != b)
        return;
    const CRect<int> out = WrittenRect(b, dw, dh, db);
    if (PixelsOverlap(src, w, roi, dst, dw, out)) {
        ReportOverlap("ImgFltMeanBorder");
        return;
    }
    const CRect<int> part(b.left, b.top, b.left + out.Width(), b.top + out.Height());
    BoxBandSums<1>(
        part, roi, v, hh,
        [&](const CRect<int>& rect, long long terms) { return SampleRange(src, w, rect).SumsExact(terms); },
        [&](int x, int y, double* values) { values[0] = double(src[std::ptrdiff_t(y) * w + x]); },
        [&](int x, int y, const double* sums, long long n) {
            dst[std::ptrdiff_t(out.top + y - b.top) * dw + out.left + x - b.left] = StorePixel<TD>(sums[0] / double(n));
        });
}

template <class TS, class TW, class TD>
void ImgFltMean(const TS* src, int w, int h, const CRect<int>& region, const TW* weights, int ww, int wh,
                const CRect<int>& wregion, TD* dst, int dw, int dh, const CRect<int>& dregion, int nx, int ny)
{
    CRect<int> roi = ClipToImage(w, h, region);
    const CRect<int> wroi = ClipToImage(ww, wh, wregion);
    const CRect<int> droi = ClipToImage(dw, dh, dregion);
    if (nx <= 0 || ny <= 0 || roi.IsEmpty() || wroi.IsEmpty() || droi.IsEmpty())
        return;
    // Only the part of the source region that has weights.
    roi.right = std::min(roi.right, roi.left + ww - wroi.left);
    roi.bottom = std::min(roi.bottom, roi.top + wh - wroi.top);
    const CRect<int> wused(wroi.left, wroi.top, wroi.left + roi.Width(), wroi.top + roi.Height());
    const CRect<int> out = WrittenRect(roi, dw, dh, droi);
    if (PixelsOverlap(src, w, roi, dst, dw, out) || PixelsOverlap(weights, ww, wused, dst, dw, out)) {
        ReportOverlap("ImgFltMean");
        return;
    }
    const int width = roi.Width();
    const int v = std::min(nx, width), hh = std::min(ny, roi.Height());
    const SBoxReach reach(v, hh);
    const auto srcRow = [&](int y) { return src + std::ptrdiff_t(y) * w + roi.left; };
    const auto wgtRow = [&](int y) { return weights + std::ptrdiff_t(wroi.top + y - roi.top) * ww + wroi.left; };

    std::vector<double> colProd(static_cast<std::size_t>(width), 0.0), colWgt(static_cast<std::size_t>(width), 0.0);
    for (int r = roi.top; r < roi.top + hh; ++r) {
        const TS* s = srcRow(r);
        const TW* g = wgtRow(r);
        for (int c = 0; c < width; ++c) {
            colProd[c] += double(s[c]) * double(g[c]);
            colWgt[c] += double(g[c]);
        }
    }
    const int yFirst = roi.top + reach.ay, xFirst = roi.left + reach.ax;
    const int yLast = std::min(roi.bottom - 1 - reach.by, roi.top + out.Height() - 1);
    const int xLast = std::min(roi.right - 1 - reach.bx, roi.left + out.Width() - 1);
    for (int y = yFirst; y <= yLast; ++y) {
        if (y > yFirst) {
            const TS* se = srcRow(y + reach.by);
            const TW* ge = wgtRow(y + reach.by);
            const TS* sl = srcRow(y - reach.ay - 1);
            const TW* gl = wgtRow(y - reach.ay - 1);
            for (int c = 0; c < width; ++c) {
                colProd[c] += double(se[c]) * double(ge[c]) - double(sl[c]) * double(gl[c]);
                colWgt[c] += double(ge[c]) - double(gl[c]);
            }
        }
        const TS* s = srcRow(y);
        TD* drow = dst + std::ptrdiff_t(out.top + y - roi.top) * dw + out.left;
        double prod = 0, wgt = 0;
        for (int c = 0; c < v; ++c) {
            prod += colProd[c];
            wgt += colWgt[c];
        }
        for (int x = xFirst; x <= xLast; ++x) {
            const int i = x - roi.left;
            if (x > xFirst) {
                prod += colProd[i + reach.bx] - colProd[i - reach.ax - 1];
                wgt += colWgt[i + reach.bx] - colWgt[i - reach.ax - 1];
            }
            drow[i] = wgt != 0 ? StorePixel<TD>(prod / wgt) : ConvertPixel<TS, TD>(s[i]);
        }
    }
    ForEachBorderBand(roi, v, hh, [&](const CRect<int>& band) {
        CRect<int> wband = band, dband = band;
        wband.Offset(wroi.left - roi.left, wroi.top - roi.top);
        dband.Offset(droi.left - roi.left, droi.top - roi.top);
        ImgFltMeanBorder(src, w, h, band, weights, ww, wh, wband, dst, dw, dh, dband, v, hh, roi);
    });
}

template <class TS, class TW, class TD>
void ImgFltMeanBorder(const TS* src, int w, int h, const CRect<int>& band, const TW* weights, int ww, int wh,
                      const CRect<int>& wband, TD* dst, int dw, int dh, const CRect<int>& dband, int v, int hh,
                      const CRect<int>& region)
{
    const CRect<int> b = ClipToImage(w, h, band);
    const CRect<int> wb = ClipToImage(ww, wh, wband);
    const CRect<int> db = ClipToImage(dw, dh, dband);
    CRect<int> roi = ClipToImage(w, h, region);
    if (v <= 0 || hh <= 0 || b.IsEmpty() || wb.IsEmpty() || db.IsEmpty())
        return;
    // Samples are read only where the weight image has their weights.
    const int ox = wb.left - b.left, oy = wb.top - b.top;
    roi &= CRect<int>(-ox, -oy, ww - ox, wh - oy);
    if ((b & roi) != b)
        return;
    const CRect<int> out = WrittenRect(b, dw, dh, db);
    const CRect<int> wused(roi.left + ox, roi.top + oy, roi.right + ox, roi.bottom + oy);
    if (PixelsOverlap(src, w, roi, dst, dw, out) || PixelsOverlap(weights, ww, wused, dst, dw, out)) {
        ReportOverlap("ImgFltMeanBorder");
        return;
    }
    const CRect<int> part(b.left, b.top, b.left + out.Width(), b.top + out.Height());
    BoxBandSums<2>(
        part, roi, v, hh,
        [&](const CRect<int>& rect, long long terms) {
            CRect<int> wrect = rect;
            wrect.Offset(ox, oy);
            const SSampleRange weightRange = SampleRange(weights, ww, wrect);
            return weightRange.SumsExact(terms) && (SampleRange(src, w, rect) * weightRange).SumsExact(terms);
        },
        [&](int x, int y, double* values) {
            const double weight = double(weights[std::ptrdiff_t(y + oy) * ww + x + ox]);
            values[0] = double(src[std::ptrdiff_t(y) * w + x]) * weight;
            values[1] = weight;
        },
        [&](int x, int y, const double* sums, long long) {
            TD& pixel = dst[std::ptrdiff_t(out.top + y - b.top) * dw + out.left + x - b.left];
            pixel = sums[1] != 0 ? StorePixel<TD>(sums[0] / sums[1])
                                 : ConvertPixel<TS, TD>(src[std::ptrdiff_t(y) * w + x]);
        });
}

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
