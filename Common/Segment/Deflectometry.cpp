/*
 * Three independent surface measurements on image stacks. The merge projects two depth views onto
 * one world grid and blends them cell by cell by quality. The deflectometry routine takes two
 * fringe sets through phase, unwrapping, mask, tilt removal and gradients to the eigenvalues of
 * the slope matrix, using its five outputs as working buffers on the way, so the order of its
 * steps is fixed by what each buffer still holds. The white-light routine finds for each pixel the
 * frame of greatest brightness.
 */
#include "Segment/Deflectometry.h"

#include "Foundation/Binder.h"
#include "Foundation/Report.h"
#include "Geom2D/Fit.h"
#include "Geom2D/Polygon.h"
#include "Image/ImgHistogram.h"
#include "Image/PixelArith.h"
#include "Image/Region.h"
#include "Segment/Homography.h"
#include "Segment/Labeling.h"
#include "Segment/PhaseShift.h"
#include "Segment/PhaseUnwrap.h"
#include "Segment/SurfaceFit.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <vector>

namespace QOR {

namespace {

// Depth, quality and weight grids of one view resampled onto the merge grid.
struct SDeflectGrid {
    // Number of cells along each axis; world is the rectangle they cover on the plane and cw, ch
    // the size of one cell in world units.
    int w = 0, h = 0;
    CRect<double> world;
    double cw = 0, ch = 0;
};

// Spreads each accepted pixel over the four nearest cell centres with bilinear weights, then
// divides every cell by the weight it gathered. gridDepth and gridQuality hold the running sums
// until the last loop, and are cleared first, so they must not overlap the inputs.
template <class T>
void Resample(const T* depth, const T* quality, int w, int h, const CRect<int>& region, const double* camera, float t,
              const SDeflectGrid& grid, T* gridDepth, T* gridQuality)
{
    const size_t cells = size_t(grid.w) * size_t(grid.h);
    std::fill(gridDepth, gridDepth + cells, T(0));
    std::fill(gridQuality, gridQuality + cells, T(0));
    std::vector<double> weight(cells, 0.0);
    const CRect<int> r = ClipToImage(w, h, region);
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            const size_t k = size_t(y) * size_t(w) + size_t(x);
            const float q = static_cast<float>(quality[k]);
            // Written as a negated comparison so that a NaN quality is rejected too.
            if (!(q >= t))
                continue;
            const float z = static_cast<float>(depth[k]);
            double X = 0, Y = 0;
            if (!CalcXY3D<double>(camera, CPt2D<double>(x, y), z, &X, &Y))
                continue;
            // The half cell puts whole numbers at cell centres: X = left + 1.75 cw gives u = 1.25,
            // so column 1 gets 0.75 of the pixel and column 2 gets 0.25.
            const double u = (X - grid.world.left) / grid.cw - 0.5;
            const double v = (Y - grid.world.top) / grid.ch - 0.5;
            // Truncation toward zero: a position between -1 and 0 lands in cell 0.
            if (!(u > -1.0 && v > -1.0 && u < double(grid.w) && v < double(grid.h)))
                continue;
            const int m = static_cast<int>(u), n = static_cast<int>(v);
            // Both neighbours must exist, so pixels beyond the centres of the last column or row
            // are dropped, and a grid one cell wide or high stays empty.
            if (m < 0 || m + 1 >= grid.w || n < 0 || n + 1 >= grid.h)
                continue;
            // The four weights sum to 1 and stand in the same order as the cell indices in at. For
            // u between -1 and 0 they extrapolate: u = -0.25 gives 1.25 and -0.25 along x.
            const double wts[4] = {(m + 1 - u) * (n + 1 - v), (u - m) * (n + 1 - v), (m + 1 - u) * (v - n),
                                   (u - m) * (v - n)};
            const size_t at[4] = {size_t(n) * size_t(grid.w) + size_t(m), size_t(n) * size_t(grid.w) + size_t(m + 1),
                                  size_t(n + 1) * size_t(grid.w) + size_t(m),
                                  size_t(n + 1) * size_t(grid.w) + size_t(m + 1)};
            for (int c = 0; c < 4; ++c) {
                gridDepth[at[c]] = static_cast<T>(float(gridDepth[at[c]]) + static_cast<float>(double(z) * wts[c]));
                gridQuality[at[c]] =
                    static_cast<T>(float(gridQuality[at[c]]) + static_cast<float>(double(q) * wts[c]));
                weight[at[c]] += static_cast<float>(wts[c]);
            }
        }
    for (size_t k = 0; k < cells; ++k) {
        // Cells that were hardly touched become empty, since dividing by a tiny weight would
        // magnify rounding errors.
        if (weight[k] < 0.01) {
            gridDepth[k] = T(0);
            gridQuality[k] = T(0);
        } else {
            const float wk = static_cast<float>(weight[k]);
            gridDepth[k] = static_cast<T>(float(gridDepth[k]) / wk);
            gridQuality[k] = static_cast<T>(float(gridQuality[k]) / wk);
        }
    }
}

}  // namespace

// An output size below 1 returns without a write or a report. The other failures report an error
// and zero both output grids, but leave *world unchanged.
template <class T>
void ImgMergeTwoViewSurf(const T* depth1, const T* quality1, int w1, int h1, const CRect<int>& region1,
                         const T* depth2, const T* quality2, int w2, int h2, const CRect<int>& region2, T* outDepth,
                         T* outQuality, int ow, int oh, CRect<double>* world, const double* camera1,
                         const double* camera2, float t)
{
    if (ow < 1 || oh < 1)
        return;
    const size_t cells = size_t(ow) * size_t(oh);
    auto fail = [&](const char* message) {
        ReportError("ImgMergeTwoViewSurf", message);
        std::fill(outDepth, outDepth + cells, T(0));
        std::fill(outQuality, outQuality + cells, T(0));
    };
    const CRect<int> r1 = ClipToImage(w1, h1, region1), r2 = ClipToImage(w2, h2, region2);
    if (r1.IsEmpty() || r2.IsEmpty())
        return fail("A view has no pixels.");
    CPt2D<double> corners[8];
    const CRect<int>* regions[2] = {&r1, &r2};
    const double* cameras[2] = {camera1, camera2};
    for (int view = 0; view < 2; ++view) {
        const CRect<int>& r = *regions[view];
        // The rectangle's right and bottom are exclusive, hence the - 1. The corners are projected
        // at depth 0, so a pixel with another depth can fall outside the grid and is then skipped
        // by Resample.
        const CPt2D<double> px[4] = {CPt2D<double>(r.left, r.top), CPt2D<double>(r.right - 1, r.top),
                                     CPt2D<double>(r.left, r.bottom - 1), CPt2D<double>(r.right - 1, r.bottom - 1)};
        for (int c = 0; c < 4; ++c)
            if (!CalcXY3D<double>(cameras[view], px[c], 0.0, &corners[4 * view + c].x, &corners[4 * view + c].y))
                return fail("A view corner does not meet the plane Z = 0.");
    }
    SDeflectGrid grid;
    grid.w = ow;
    grid.h = oh;
    grid.world = BoundingRect(corners, 8);
    grid.cw = (grid.world.right - grid.world.left) / ow;
    grid.ch = (grid.world.bottom - grid.world.top) / oh;
    // The negated test also catches a NaN cell size; the isfinite calls catch an infinite one.
    if (!(grid.cw > 0 && grid.ch > 0) || !std::isfinite(grid.cw) || !std::isfinite(grid.ch))
        return fail("The views cover no area of the plane Z = 0.");
    *world = grid.world;

    // View 1 goes to temporary grids and view 2 straight into the outputs, so the loop below only
    // has to work view 1 in. The outputs are cleared before view 2 is read and must not share
    // memory with depth2 or quality2.
    std::vector<T> depth(cells), quality(cells);
    Resample(depth1, quality1, w1, h1, region1, camera1, t, grid, depth.data(), quality.data());
    Resample(depth2, quality2, w2, h2, region2, camera2, t, grid, outDepth, outQuality);
    for (size_t k = 0; k < cells; ++k) {
        const float z1 = depth[k], q1 = quality[k], z2 = outDepth[k], q2 = outQuality[k];
        // View 1 has nothing usable here, so the cell keeps what view 2 left in it.
        if (q1 < t)
            continue;
        // View 1 alone counts where view 2 is below t or has less than half its quality: q1 = 5
        // against q2 = 2 replaces, q1 = 3 against q2 = 2 blends.
        if (q2 < t || q1 > 2 * q2) {
            outDepth[k] = static_cast<T>(z1);
            outQuality[k] = static_cast<T>(q1);
            continue;
        }
        // With t at or below 0 two empty cells get this far; their zero sum must not become a
        // divisor.
        if (q1 + q2 == 0)
            continue;
        // Both values are means weighted by quality: z1 = 10, q1 = 3 and z2 = 5, q2 = 2 give depth
        // 8 and quality 13 / 5 = 2.6.
        outDepth[k] = static_cast<T>((z2 * q2 + z1 * q1) / (q1 + q2));
        outQuality[k] = static_cast<T>((q1 * q1 + q2 * q2) / (q1 + q2));
    }
}

// frames holds 2 n images of w x h back to back, the x set before the y set. The five outputs must
// be separate buffers of ow x oh. At the end they hold the x gradient of the x phase, the y
// gradient of the y phase, the smaller and the larger eigenvalue, and the product of the two.
template <class TS, class TD>
void ImgDeflectometry(const TS* frames, int w, int h, const CRect<int>& region, TD** outputs, int ow, int oh,
                      const CRect<int>& oregion, bool useShifts, const float* shifts, int n, int span, bool useMask)
{
    if (!useShifts && n != 4 && n != 5) {
        ReportError("ImgDeflectometry", "Without shifts the fringe sets must hold four or five frames.");
        return;
    }
    TD* out[5] = {outputs[0], outputs[1], outputs[2], outputs[3], outputs[4]};
    const CRect<int> o = ClipToImage(ow, oh, oregion);
    const CRect<int> src = ClipToImage(w, h, region);
    if (o.IsEmpty() || src.IsEmpty())
        return;
    // The part of the output region the frames fill.
    const CRect<int> used(o.left, o.top, std::min(o.right, o.left + src.Width()), std::min(o.bottom, o.top + src.Height()));

    // x set: wrapped phase, background and modulation, then quality and unwrapping.
    const float xs = ImgPhaseShifting(frames, w, h, region, out[2], ow, oh, oregion, out[4], ow, oh, oregion, out[3], ow,
                                      oh, oregion, useShifts, shifts, n);
    if (useShifts && xs == 0.0f) {
        ReportError("ImgDeflectometry", "The phase shifts do not determine the phase.");
        return;
    }
    // The background in out[4] is not used further, so the buffer takes the quality map that
    // guides the unwrapping.
    ImgPhaseGradVar(out[2], ow, oh, used, out[4], ow, oh, used);
    ImgPhaseUnwrapping_QG(out[2], ow, oh, used, out[4], ow, oh, used, out[0], ow, oh, used);
    // y set.
    const TS* yFrames = frames + size_t(n) * size_t(w) * size_t(h);
    // This call returns the phase only, so out[3] still holds the modulation of the x set, from
    // which the mask is made below.
    ImgPhaseShifting(yFrames, w, h, region, out[2], ow, oh, oregion, useShifts, shifts, n);
    ImgPhaseGradVar(out[2], ow, oh, used, out[4], ow, oh, used);
    ImgPhaseUnwrapping_QG(out[2], ow, oh, used, out[4], ow, oh, used, out[1], ow, oh, used);

    // Mask: the largest 8-connected object brighter than the two-peak threshold of the modulation.
    const TD threshold = ImgThre_TwoPeak(out[3], ow, oh, used);
    ImgBiggestObj(out[3], ow, oh, used, out[4], ow, oh, used, bind2nd(std::greater<TD>(), threshold), 1, nullptr);

    // Tilt removal with the mask as weights: x phase = plane - value, y phase = value - plane.
    double a = 0, b = 0, c = 0;
    // The mask in out[4] must be ready by now, as it supplies the weights. When no plane can be
    // fitted the phase stays as it is.
    if (ImgFitPlane(out[0], ow, oh, used, out[4], ow, oh, used, 1, &a, &b, &c))
        ImgRemovePlane(out[0], ow, oh, used, a, b, c, -1);
    if (ImgFitPlane(out[1], ow, oh, used, out[4], ow, oh, used, 1, &a, &b, &c))
        ImgRemovePlane(out[1], ow, oh, used, a, b, c, 1);

    // Slopes and cross slopes.
    ImgGradientY(out[0], ow, oh, used, out[2], ow, oh, used, span);
    // Works in place and destroys the x phase, so the cross gradient into out[2] has to be taken
    // first; the y phase below follows the same order.
    ImgGradientX(out[0], ow, oh, used, span);
    ImgGradientX(out[1], ow, oh, used, out[3], ow, oh, used, span);
    ImgGradientY(out[1], ow, oh, used, span);

    for (int y = used.top; y < used.bottom; ++y)
        for (int x = used.left; x < used.right; ++x) {
            const size_t k = size_t(y) * size_t(ow) + size_t(x);
            // out[4] is not reset here because its mask value is already not positive.
            if (useMask && !(out[4][k] > 0)) {
                out[0][k] = out[1][k] = out[2][k] = out[3][k] = TD(0);
                continue;
            }
            // All four gradients are read before any write, since out[2] and out[3] are inputs and
            // results at once.
            const float A = out[0][k], B = out[1][k], C = out[2][k], D = out[3][k];
            // Discriminant of the matrix with rows (A, C) and (D, B). A = 3, B = 1, C = D = 1
            // gives 16 - 8 = 8, eigenvalues of about 0.59 and 3.41, and the product 2, which is
            // the determinant.
            const float delta = (A + B) * (A + B) - 4 * (A * B - C * D);
            // Cross slopes of opposite sign can make the discriminant negative; both eigenvalues
            // then become the mean (A + B) / 2.
            const float root = delta > 0 ? std::sqrt(delta) : 0.0f;
            const float small = (A + B - root) / 2, large = (A + B + root) / 2;
            out[2][k] = static_cast<TD>(small);
            out[3][k] = static_cast<TD>(large);
            out[4][k] = static_cast<TD>(large * small);
        }
}

// The n frames lie back to back. Height is a frame index, fractional when refined, not a length;
// contrast is the brightest minus the darkest value of the pixel.
template <class T, class TH, class TC>
void ImgWhiteLightVSI(const T* frames, int w, int h, const CRect<int>& region, TH* height, int hw, int hh,
                      const CRect<int>& hregion, TC* contrast, int cw, int ch, const CRect<int>& cregion, int n,
                      bool refine)
{
    if (n < 1)
        return;
    SRegionPair hp, cp;
    if (!PairRegions(w, h, region, hw, hh, hregion, &hp) || !PairRegions(w, h, region, cw, ch, cregion, &cp))
        return;
    const int cols = std::min(hp.cols, cp.cols), rows = std::min(hp.rows, cp.rows);
    const size_t plane = size_t(w) * size_t(h);
    std::vector<double> coefficients;
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < cols; ++i) {
            const T* p = frames + size_t(hp.sy + j) * size_t(w) + size_t(hp.sx + i);
            T hi = p[0], lo = p[0];
            int peak = 0;
            for (int k = 1; k < n; ++k) {
                const T v = p[plane * size_t(k)];
                // The strict comparison keeps the first of equally bright frames: a plateau over
                // frames 4 and 5 gives peak 4.
                if (v > hi) {
                    hi = v;
                    peak = k;
                }
                if (v < lo)
                    lo = v;
            }
            double at = peak;
            // The parabola needs a neighbour on both sides, so a peak in the first or last frame
            // stays a whole number.
            if (refine && peak > 0 && peak < n - 1) {
                const CPt2D<double> pts[3] = {CPt2D<double>(peak - 1, double(p[plane * size_t(peak - 1)])),
                                              CPt2D<double>(peak, double(hi)),
                                              CPt2D<double>(peak + 1, double(p[plane * size_t(peak + 1)]))};
                if (FitPolynomialCurve(pts, 3, 2, &coefficients) && coefficients[2] != 0) {
                    // Values 10, 20, 16 in frames 4, 5, 6 put the vertex at about 5.21. An exact
                    // fit lies within half a frame of the peak, so the test below only rejects a
                    // numerically poor one.
                    const double vertex = coefficients[1] / (-2 * coefficients[2]);
                    if (std::fabs(vertex - peak) < 1)
                        at = vertex;
                }
            }
            height[size_t(hp.dy + j) * size_t(hw) + size_t(hp.dx + i)] = static_cast<TH>(at);
            contrast[size_t(cp.dy + j) * size_t(cw) + size_t(cp.dx + i)] = static_cast<TC>(double(hi) - double(lo));
        }
}

// The template bodies stand in this source file, so another pixel type needs its own instantiation
// here.
template void ImgMergeTwoViewSurf<float>(const float*, const float*, int, int, const CRect<int>&, const float*,
                                         const float*, int, int, const CRect<int>&, float*, float*, int, int,
                                         CRect<double>*, const double*, const double*, float);
template void ImgDeflectometry<float, float>(const float*, int, int, const CRect<int>&, float**, int, int,
                                             const CRect<int>&, bool, const float*, int, int, bool);
template void ImgWhiteLightVSI<unsigned char, float, float>(const unsigned char*, int, int, const CRect<int>&, float*,
                                                            int, int, const CRect<int>&, float*, int, int,
                                                            const CRect<int>&, int, bool);
template void ImgWhiteLightVSI<unsigned short, float, float>(const unsigned short*, int, int, const CRect<int>&,
                                                             float*, int, int, const CRect<int>&, float*, int, int,
                                                             const CRect<int>&, int, bool);
template void ImgWhiteLightVSI<short, float, float>(const short*, int, int, const CRect<int>&, float*, int, int,
                                                    const CRect<int>&, float*, int, int, const CRect<int>&, int, bool);

}  // namespace QOR
