#pragma once
// Cubic resampling along axes that enlarge: four-tap cubic convolution with a basis matrix, and
// the natural cubic spline. Regions, storing, instances and the refusal of overlapping buffers
// are those of Filter/Resize.h; an axis that does not qualify goes through the linear and area
// average kernels there.
#include "Geom2D/Rect.h"

namespace QOR {

// Basis matrices, 16 doubles in row-major order: rows hold the coefficients of c^3, c^2, c and
// 1, column k the tap at x0 - 1 + k. The B-spline smooths and never overshoots; Catmull-Rom
// passes through the samples and can overshoot.
inline constexpr double kCubicBSplineBasis[16] = {-1.0 / 6, 0.5,  -0.5, 1.0 / 6, 0.5,     -1.0,    0.5, 0.0,
                                                  -0.5,     0.0,  0.5,  0.0,     1.0 / 6, 2.0 / 3, 1.0 / 6, 0.0};
inline constexpr double kCatmullRomBasis[16] = {-0.5, 1.5, -1.5, 0.5, 1.0, -2.5, 2.0, -0.5,
                                                -0.5, 0.0, 0.5,  0.0, 0.0, 1.0,  0.0, 0.0};

// An axis qualifies when it enlarges from at least 4 samples. Both: the source is copied to the
// destination's corner, then x and y are enlarged in place (x first). One: the other axis goes
// through ResampleX or ResampleY from the source first. Neither: ImgResizeLinear.
template <class T1, class T2>
void ImgResizeCubic(const T1* src, int w, int h, const CRect<int>& region, T2* dst, int dw, int dh,
                    const CRect<int>& dregion, const double* basis);

// In place: every row of the clipped region, width m, becomes newWidth samples from its left
// edge, sample j taken at j (m - 1) / (newWidth - 1) with the weights of the basis matrix (the
// last one at m - 2 with fraction 1); taps beyond the row repeat its edge samples. Acts only
// when 4 <= m < newWidth and the row fits in the image.
template <class T>
void ResampleXCubicInPlace(T* img, int w, int h, const CRect<int>& region, int newWidth, const double* basis);
template <class T>
void ResampleYCubicInPlace(T* img, int w, int h, const CRect<int>& region, int newHeight, const double* basis);

// Natural cubic spline (unit knot spacing, zero second derivative at both ends) along axes that
// enlarge from at least 3 samples. Both: the source is copied to the destination's corner, then
// y and x are enlarged in place (y first). One or neither: as ImgResizeCubic.
template <class T1, class T2>
void ImgResizeSpline(const T1* src, int w, int h, const CRect<int>& region, T2* dst, int dw, int dh,
                     const CRect<int>& dregion);

// In place: every row of the clipped region, width m, becomes newWidth samples of its spline
// (first and last samples kept). Acts only when 3 <= m < newWidth and the row fits in the image.
template <class T>
void ResampleXSplineInPlace(T* img, int w, int h, const CRect<int>& region, int newWidth);
template <class T>
void ResampleYSplineInPlace(T* img, int w, int h, const CRect<int>& region, int newHeight);

}  // namespace QOR
