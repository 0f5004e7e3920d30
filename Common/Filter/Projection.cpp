/*
 * Reduces image regions to one-dimensional profiles: row and column means, means along arbitrary
 * segments, and a Radon transform. ImgProjAny moves a segment step by step and has ImgLineSum clip
 * and sample it, dividing the sum by the returned count. ImgRadon works the other way round: it
 * distributes the source pixels over distance bins and afterwards weights the bins' means by the
 * length of their line through the region.
 */
#include "Filter/Projection.h"

#include "Filter/FilterSupport.h"
#include "Geom2D/Intersection.h"
#include "Image/PixelCast.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace QOR {

template <class T>
void ImgProjX(const T* img, int w, int h, const CRect<int>& region, std::vector<float>* profile)
{
    const CRect<int> roi = ClipToImage(w, h, region);
    // Emptied before the check, so an empty region does not leave an earlier profile behind.
    profile->clear();
    if (roi.IsEmpty())
        return;
    profile->resize(static_cast<std::size_t>(roi.Height()));
    for (int y = roi.top; y < roi.bottom; ++y) {
        const T* row = img + std::ptrdiff_t(y) * w;
        double sum = 0;
        for (int x = roi.left; x < roi.right; ++x)
            sum += double(row[x]);
        (*profile)[y - roi.top] = float(sum / double(roi.Width()));
    }
}

template <class T>
void ImgProjY(const T* img, int w, int h, const CRect<int>& region, std::vector<float>* profile)
{
    const CRect<int> roi = ClipToImage(w, h, region);
    profile->clear();
    if (roi.IsEmpty())
        return;
    // Column totals are gathered row by row, so memory is read in order instead of jumping a full
    // row per pixel.
    std::vector<double> sums(static_cast<std::size_t>(roi.Width()), 0.0);
    for (int y = roi.top; y < roi.bottom; ++y) {
        const T* row = img + std::ptrdiff_t(y) * w + roi.left;
        for (int i = 0; i < roi.Width(); ++i)
            sums[i] += double(row[i]);
    }
    profile->resize(sums.size());
    for (std::size_t i = 0; i < sums.size(); ++i)
        (*profile)[i] = float(sums[i] / double(roi.Height()));
}

template <class T>
int ImgLineSum(const T* img, int w, int h, const CRect<int>& region, const CPt2D<int>& start, const CPt2D<int>& end,
               double* sum)
{
    *sum = 0;
    const CRect<int> roi = ClipToImage(w, h, region);
    if (roi.IsEmpty())
        return 0;
    CLine2D<int> seg(start, end);
    // The box is given by its last pixels, hence the - 1: the clipped ends are read as pixels
    // below and must lie inside the region.
    if (!ClipSegToBox(CRect<int>(roi.left, roi.top, roi.right - 1, roi.bottom - 1), &seg))
        return 0;
    const auto pixel = [&](int x, int y) { return double(img[std::ptrdiff_t(y) * w + x]); };
    // A segment from (0, 0) to (3, 4) has length 5 and gets int(6.5) = 6 samples, with steps of
    // 0.6 and 0.8.
    const int count = int(seg.Length() + 1.5);
    double total = pixel(seg.start.x, seg.start.y);
    // A segment of one pixel ends here, which also keeps count - 1 from being a zero divisor
    // below.
    if (count < 2) {
        *sum = total;
        return 1;
    }
    const double stepX = double(seg.end.x - seg.start.x) / (count - 1);
    const double stepY = double(seg.end.y - seg.start.y) / (count - 1);
    // The first and last samples are read directly as whole pixels, so the loop covers just those
    // between them.
    for (int i = 1; i < count - 1; ++i) {
        const double px = seg.start.x + i * stepX, py = seg.start.y + i * stepY;
        // The samples lie on the clipped segment, inside the region; a neighbour of weight 0
        // is not read, so nothing past the region's last row or column is touched.
        const int ix = std::clamp(int(std::floor(px)), roi.left, roi.right - 1);
        const int iy = std::clamp(int(std::floor(py)), roi.top, roi.bottom - 1);
        const double fx = ix + 1 < roi.right ? px - ix : 0.0, fy = iy + 1 < roi.bottom ? py - iy : 0.0;
        const auto along = [&](int y) {
            return fx > 0 ? (1 - fx) * pixel(ix, y) + fx * pixel(ix + 1, y) : pixel(ix, y);
        };
        if (stepY == 0)
            total += along(iy);
        else
            total += fy > 0 ? (1 - fy) * along(iy) + fy * along(iy + 1) : along(iy);
    }
    // Read from the clipped end itself, free of the rounding in i * stepX and i * stepY.
    total += pixel(seg.end.x, seg.end.y);
    *sum = total;
    return count;
}

template <class T>
void ImgProjAny(const T* img, int w, int h, const CRect<int>& region, const CLine2D<int>& first,
                const CLine2D<int>& last, float* out, int n)
{
    if (n < 1)
        return;
    const double from[4] = {double(first.start.x), double(first.start.y), double(first.end.x), double(first.end.y)};
    const double to[4] = {double(last.start.x), double(last.start.y), double(last.end.x), double(last.end.y)};
    double at[4], step[4];
    // The four end coordinates move independently, so the segment may turn and change length
    // during the sweep. One segment needs no step, and n - 1 would be 0.
    for (int i = 0; i < 4; ++i) {
        at[i] = from[i];
        step[i] = n > 1 ? (to[i] - from[i]) / (n - 1) : 0.0;
    }
    for (int k = 0; k < n; ++k) {
        if (k > 0)
            for (int i = 0; i < 4; ++i)
                at[i] += step[i];
        // Rounding applies to the copy, not to the running position. From 0 to 10 with n = 5 the
        // step is 2.5, and the positions become 0, 3, 5, 8, 10.
        const CPt2D<int> a(int(std::round(at[0])), int(std::round(at[1])));
        const CPt2D<int> b(int(std::round(at[2])), int(std::round(at[3])));
        double sum = 0;
        const int count = ImgLineSum(img, w, h, region, a, b, &sum);
        // The count is that of the clipped part, so pixels cut off by the region do not dilute the
        // mean.
        out[k] = count > 0 ? float(sum / count) : 0.0f;
    }
}

template <class TS, class TD>
void ImgRadon(const TS* src, int w, int h, const CRect<int>& region, TD* dst, int dw, int dh,
              const CRect<int>& dregion, double firstAngle, double step)
{
    CRect<int> roi, droi;
    if (!SeparateRegions("ImgRadon", src, w, h, region, dst, dw, dh, dregion, &roi, &droi))
        return;
    const int W = roi.Width(), H = roi.Height();
    const int n = droi.Width();
    // The region's centre falls on the middle of the bins at every angle: 5 bins give b0 = 2,
    // while 4 give 1.5, halfway between two bins.
    const double cx = (W - 1) / 2.0, cy = (H - 1) / 2.0, b0 = (n - 1) / 2.0;
    const double scale = 2.0 / double(W + H);
    // Spans the pixel centres, so a row of W pixels has a chord of W - 1.
    const CRect<double> pixels(0, 0, W - 1, H - 1);
    std::vector<double> sums(static_cast<std::size_t>(n)), weights(static_cast<std::size_t>(n));
    for (int u = 0; u < droi.Height(); ++u) {
        const double t = firstAngle + u * step;
        const double sn = std::sin(t), cs = std::cos(t);
        // The bins are reused for the next angle and must start from zero.
        std::fill(sums.begin(), sums.end(), 0.0);
        std::fill(weights.begin(), weights.end(), 0.0);
        for (int y = 0; y < H; ++y) {
            const TS* row = src + std::ptrdiff_t(roi.top + y) * w + roi.left;
            // Distance bin of the row's first pixel; moving one pixel right adds sn. At angle 0 it
            // is y - cy + b0, so whole image rows fall into the bins.
            double s = (0 - cx) * sn + (y - cy) * cs + b0;
            for (int x = 0; x < W; ++x, s += sn) {
                const double v = double(row[x]);
                // The upper limit keeps k + 1 within the bins. A pixel at s = 2.25 gives 0.75 of
                // its value to bin 2 and 0.25 to bin 3; pixels outside the range are dropped.
                if (s >= 0 && s < n - 1) {
                    const int k = int(s);
                    const double f = s - k;
                    sums[k] += v * (1 - f);
                    sums[k + 1] += v * f;
                    weights[k] += 1 - f;
                    weights[k + 1] += f;
                } else if (s == n - 1) {
                    // Exactly on the last bin there is no neighbour to share with, so the bin
                    // takes the full weight.
                    sums[n - 1] += v;
                    weights[n - 1] += 1;
                }
            }
        }
        TD* drow = dst + std::ptrdiff_t(droi.top + u) * dw + droi.left;
        for (int k = 0; k < n; ++k) {
            // A zero sum gives 0 whatever the chord, and a bin without weight would divide by
            // zero.
            if (sums[k] == 0 || !(weights[k] > 0)) {
                drow[k] = TD(0);
                continue;
            }
            // The bin's line, laid through the region and clipped to its pixel centres.
            CLine2D<double> line(-H, k - b0 + cy, W + H - 1, k - b0 + cy);
            // Before the turn the line is level, k - b0 away from the centre, and extends H beyond
            // the region on both sides so that it still spans it when rotated.
            line.Rotate(t, CPt2D<double>(cx, cy));
            double a, b, c;
            CLine2D<double> chord;
            double length = (W + H) / 2.0;
            // If no chord is found, length stays at the mean side (W + H) / 2, which cancels scale
            // and leaves the plain weighted mean.
            if (line.LineEqu(&a, &b, &c) && IntsecLnRc(a, b, c, pixels, &chord))
                length = chord.Length();
            // For a 5 x 5 region at angle 0 the chord is 4 and scale 0.2, so the bin stores 0.8
            // times its mean.
            drow[k] = StorePixel<TD>(length * sums[k] * scale / weights[k]);
        }
    }
}

template void ImgProjX<float>(const float*, int, int, const CRect<int>&, std::vector<float>*);
template void ImgProjY<float>(const float*, int, int, const CRect<int>&, std::vector<float>*);
template int ImgLineSum<float>(const float*, int, int, const CRect<int>&, const CPt2D<int>&, const CPt2D<int>&,
                               double*);
template void ImgProjAny<float>(const float*, int, int, const CRect<int>&, const CLine2D<int>&, const CLine2D<int>&,
                                float*, int);
template void ImgRadon<unsigned char, unsigned char>(const unsigned char*, int, int, const CRect<int>&,
                                                     unsigned char*, int, int, const CRect<int>&, double, double);
template void ImgRadon<float, float>(const float*, int, int, const CRect<int>&, float*, int, int, const CRect<int>&,
                                     double, double);

}  // namespace QOR
