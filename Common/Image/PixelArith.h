#pragma once
// Point operations and simple differences on image regions. Regions follow the rules of
// Image/Region.h; values are computed in double and stored by the rule of Image/PixelCast.h
// unless a function says otherwise.
#include "Geom2D/Rect.h"

namespace QOR {

// Bilinear sample at (x, y). Column and row are x and y truncated toward zero and must lie in
// the clipped region, else false with *value untouched. A position in the region's last column
// (row) ignores its x (y) fraction, so nothing beyond the region is read; a fraction may be
// negative (x in (-1, 0) samples column 0 and extrapolates). unsigned short truncates the result.
template <class T>
bool ImgGetSubpixel(const T* src, int w, int h, const CRect<int>& roi, double x, double y, T* value);

// destination = a * source + b * destination. unsigned char results are clamped to 0..255 and
// rounded half up; float results are rounded to the nearest float.
template <class S, class D>
void ImgBlend(const S* src, int w, int h, const CRect<int>& roi, D* dst, int dw, int dh, const CRect<int>& droi,
              double a, double b);

// Differences along rows (X) or columns (Y) over a span n (below 1 taken as 1):
// out[i] = in[i + n/2] - in[i - (n+1)/2], and 0 at the first (n+1)/2 and the last n/2 positions.
// Not divided by n. In place every difference uses the values the image held before the call.
template <class T>
void ImgGradientX(T* img, int w, int h, const CRect<int>& roi, int n);
template <class T>
void ImgGradientY(T* img, int w, int h, const CRect<int>& roi, int n);
// Source to destination; for long sources the difference is taken in 64-bit integers.
template <class S, class D>
void ImgGradientX(const S* src, int w, int h, const CRect<int>& roi, D* dst, int dw, int dh,
                  const CRect<int>& droi, int n);
template <class S, class D>
void ImgGradientY(const S* src, int w, int h, const CRect<int>& roi, D* dst, int dw, int dh,
                  const CRect<int>& droi, int n);

// Limits every pixel to [min(a, b), max(a, b)]; NaN stays.
template <class T>
void ImgClamp(T* img, int w, int h, const CRect<int>& roi, T a, T b);

// Maps the input range between a and b onto the output range between c and d, increasing,
// clamped at both ends. Equal input ends become lo, lo + 1 (added in the source type).
template <class S, class D>
void ImgLinear(const S* src, int w, int h, const CRect<int>& roi, D* dst, int dw, int dh, const CRect<int>& droi,
               S a, S b, D c, D d);

// Gamma curve between the source region's own minimum and maximum. Nothing is written for
// gamma 1 or a flat region. Source and destination may be the same image.
template <class S, class D>
void ImgGamma(const S* src, int w, int h, const CRect<int>& roi, D* dst, int dw, int dh, const CRect<int>& droi,
              double gamma);

}  // namespace QOR
