/*
 * Projects thresholded images into sinograms and carves slices or voxel volumes from such
 * silhouettes. ImgRadonVH spreads each object pixel over two bins per angle, and ImgBackprojVH
 * reads the same bin geometry in reverse, starting from a full slice that each angle can only
 * lower. ImgBackprojVH3D does the carving for one perspective camera view and works in place, so a
 * caller sets the volume once and then applies the views one after another. The explicit instances
 * at the end are needed because the template bodies live here.
 */
#include "Filter/VisualHull.h"

#include "Filter/FilterSupport.h"
#include "Image/PixelCast.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace QOR {

template <class T, class Pred>
void ImgRadonVH(const T* src, int w, int h, const CRect<int>& region, T* dst, int dw, int dh,
                const CRect<int>& dregion, Pred object, double firstAngle, double step, T value)
{
    CRect<int> roi, droi;
    if (!SeparateRegions("ImgRadonVH", src, w, h, region, dst, dw, dh, dregion, &roi, &droi))
        return;
    const int W = roi.Width(), H = roi.Height();
    const int n = droi.Width();
    // The centres are half-integral for even sizes. With W = 5 and n = 5 the middle pixel x = 2
    // has offset 0 and lands on bin b0 = 2.
    const double cx = (W - 1) / 2.0, cy = (H - 1) / 2.0, b0 = (n - 1) / 2.0;
    std::vector<double> weights(static_cast<std::size_t>(n));
    for (int u = 0; u < droi.Height(); ++u) {
        const double t = firstAngle + u * step;
        const double sn = std::sin(t), cs = std::cos(t);
        // The weights are shared by all angles, so they must be cleared before each one.
        std::fill(weights.begin(), weights.end(), 0.0);
        for (int y = 0; y < H; ++y) {
            const T* row = src + std::ptrdiff_t(roi.top + y) * w + roi.left;
            // This is the bin coordinate of column 0. Moving one column right adds sn, and that
            // step sits in the loop header so that pixels skipped by continue still advance s.
            double s = (0 - cx) * sn + (y - cy) * cs + b0;
            for (int x = 0; x < W; ++x, s += sn) {
                if (!object(row[x]))
                    continue;
                // The upper limit keeps k + 1 inside the row. For s = 2.25, bin 2 gains 0.75 and
                // bin 3 gains 0.25; pixels projected outside the bins are dropped.
                if (s >= 0 && s < n - 1) {
                    const int k = int(s);
                    weights[k] += k + 1 - s;
                    weights[k + 1] += s - k;
                } else if (s == n - 1) {
                    // Exactly on the last bin there is no right neighbour, so the full weight goes
                    // to that bin.
                    weights[n - 1] += 1;
                }
            }
        }
        T* drow = dst + std::ptrdiff_t(droi.top + u) * dw + droi.left;
        // Weights above 1 are capped, so long chords through the object do not exceed value. With
        // value 200 a weight of 0.5 stores 100, while a weight of 7 stores 200.
        for (int k = 0; k < n; ++k)
            drow[k] = weights[k] > 1 ? value : StorePixel<T>(weights[k] * double(value));
    }
}

template <class T, class Pred>
void ImgBackprojVH(const T* sino, int w, int h, const CRect<int>& region, T* dst, int dw, int dh,
                   const CRect<int>& dregion, Pred object, const double* angles, T value)
{
    CRect<int> roi, droi;
    if (!SeparateRegions("ImgBackprojVH", sino, w, h, region, dst, dw, dh, dregion, &roi, &droi))
        return;
    // The fill has to come first: the loop over the angles only lowers pixels, so each one ends at
    // the strictest limit that any angle set.
    for (int y = droi.top; y < droi.bottom; ++y)
        std::fill(dst + std::ptrdiff_t(y) * dw + droi.left, dst + std::ptrdiff_t(y) * dw + droi.right, value);
    const int n = roi.Width();
    const int width = droi.Width();
    const double cxd = (width - 1) / 2.0, cyd = (droi.Height() - 1) / 2.0;
    const double radius = n / 2.0, center = (n - 1) / 2.0;
    // Columns of the current row: whether they qualify, and their bin coordinates.
    std::vector<double> coordinate(static_cast<std::size_t>(width));
    std::vector<char> qualifies(static_cast<std::size_t>(width));
    for (int p = 0; p < roi.Height(); ++p) {
        const T* bins = sino + std::ptrdiff_t(roi.top + p) * w + roi.left;
        const double sn = std::sin(angles[p]), cs = std::cos(angles[p]);
        for (int y = 0; y < droi.Height(); ++y) {
            const double dy = y - cyd;
            // Such a row misses the disc, and skipping it also keeps the square root below from a
            // negative argument.
            if (std::fabs(dy) > radius)
                continue;
            const double reach = std::sqrt(radius * radius - dy * dy);
            // The chord of the disc in this row, clamped to the slice. With cxd = 4.5 and reach =
            // 3 it spans 1.5 to 7.5, which gives columns 2 to 7.
            const int first = std::max(int(std::trunc(cxd - reach + 1)), 0);
            const int last = std::min(int(std::trunc(cxd + reach)), width - 1);
            bool any = false;
            // Columns outside the chord keep this 0 and are therefore cleared by the second loop.
            std::fill(qualifies.begin(), qualifies.end(), char(0));
            for (int x = first; x <= last; ++x) {
                const double s = (x - cxd) * sn + dy * cs + center;
                coordinate[x] = s;
                // Stopping short of n - 1 guarantees that bins[k + 1] exists when the pixel is
                // examined.
                qualifies[x] = s >= 0 && s < n - 1;
                any = any || qualifies[x];
            }
            // The chord is scanned completely before anything is written, because the second loop
            // would otherwise zero a row that this angle does not cover.
            if (!any)
                continue;
            T* row = dst + std::ptrdiff_t(droi.top + y) * dw + droi.left;
            for (int x = 0; x < width; ++x) {
                if (!qualifies[x]) {
                    row[x] = T(0);
                    continue;
                }
                const T c = row[x];
                // A pixel at 0 cannot be lowered further, so the bins need not be tested.
                if (!(c > 0))
                    continue;
                const double s = coordinate[x];
                const int k = int(s);
                const double f = s - k;
                const bool lower = object(bins[k]), upper = object(bins[k + 1]);
                // Both bins see the object, so this angle gives no reason to reduce the pixel.
                if (lower && upper)
                    continue;
                if (!lower && !upper) {
                    row[x] = T(0);
                    continue;
                }
                // The limit is the interpolation weight of the bin that holds the object. For s =
                // 2.25 and value 200, a lower bin alone allows 150 and an upper bin alone allows
                // 50.
                const double limited = (lower ? 1 - f : f) * double(value);
                // Taking the minimum keeps a tighter limit set by an earlier angle.
                if (limited < double(c))
                    row[x] = StorePixel<T>(limited);
            }
        }
    }
}

// Voxels are only ever cleared, so calls for several views leave the intersection of their
// silhouettes. The volume must hold nonzero voxels beforehand, as nothing here sets them.
template <class Pred>
void ImgBackprojVH3D(const float* img, int w, int h, unsigned char* vol, int vw, int vh, int vd,
                     const CCube<double>& box, const double* camera, Pred object, CPt2D<double> axis, double angle,
                     unsigned char /*value*/)
{
    if (w < 1 || h <= 0 || vw <= 0 || vh <= 0 || vd <= 0)
        return;
    const double* P = camera;
    const double cs = std::cos(angle), sn = std::sin(angle);
    const double ySteps = (box.y1 - box.y0) / vd;
    // y is advanced by addition once per slice, so it has to stay in step with i.
    double y = box.y0;
    for (int i = 0; i < vd; ++i, y += ySteps) {
        for (int j = 0; j < vh; ++j) {
            // Rows run against z: with z0 = 0, z1 = 4 and vh = 4, row 0 lies at z = 3 and row 3 at
            // z = 0.
            const double z = box.z0 + (box.z1 - box.z0) * (vh - 1 - j) / vh;
            unsigned char* row = vol + (std::ptrdiff_t(i) * vh + j) * vw;
            for (int k = 0; k < vw; ++k) {
                if (row[k] == 0)
                    continue;
                const double x = box.x0 + (box.x1 - box.x0) * k / vw;
                // The rotation mixes x and z about the axis and leaves y alone, which is why y can
                // be fixed for the whole slice.
                const double X = axis.x + (x - axis.x) * cs - (z - axis.y) * sn;
                const double Z = axis.y + (x - axis.x) * sn + (z - axis.y) * cs;
                const double e = P[8] * X + P[9] * y + P[10] * Z + P[11];
                // The projection is undefined for a zero denominator, so the voxel is kept as it
                // is.
                if (e == 0)
                    continue;
                // Image column and row, truncated toward zero; beyond the image (or NaN) clears.
                const double u = (P[0] * X + P[1] * y + P[2] * Z + P[3]) / e + 0.5;
                const double v = (P[4] * X + P[5] * y + P[6] * Z + P[7]) / e + 0.5;
                // The bounds are tested before the conversion to int, so the index stays inside
                // the image. A u of -0.4 still passes and truncates to column 0.
                if (!(u > -1 && u < w && v > -1 && v < h) || !object(img[std::ptrdiff_t(int(v)) * w + int(u)]))
                    row[k] = 0;
            }
        }
    }
}

// Each use emits both 2D functions for one pixel type and one comparison; a new combination needs
// a further line below.
#define QOR_VISUAL_HULL(T, CMP)                                                                                \
    template void ImgRadonVH<T, binder2nd<CMP<T>>>(const T*, int, int, const CRect<int>&, T*, int, int,         \
                                                   const CRect<int>&, binder2nd<CMP<T>>, double, double, T);    \
    template void ImgBackprojVH<T, binder2nd<CMP<T>>>(const T*, int, int, const CRect<int>&, T*, int, int,      \
                                                      const CRect<int>&, binder2nd<CMP<T>>, const double*, T);

QOR_VISUAL_HULL(unsigned char, std::greater)
QOR_VISUAL_HULL(unsigned char, std::less)
QOR_VISUAL_HULL(float, std::greater)
QOR_VISUAL_HULL(float, std::less)
#undef QOR_VISUAL_HULL

template void ImgBackprojVH3D<binder2nd<std::greater<float>>>(const float*, int, int, unsigned char*, int, int, int,
                                                              const CCube<double>&, const double*,
                                                              binder2nd<std::greater<float>>, CPt2D<double>, double,
                                                              unsigned char);
template void ImgBackprojVH3D<binder2nd<std::less<float>>>(const float*, int, int, unsigned char*, int, int, int,
                                                           const CCube<double>&, const double*,
                                                           binder2nd<std::less<float>>, CPt2D<double>, double,
                                                           unsigned char);

}  // namespace QOR
