#pragma once
// Phase unwrapping and phase-to-height mapping. Phases are floats in radians; wrapped phases lie
// in -pi .. pi. The wrap of a difference d (formed in float) adds 2 pi when d <= -pi and takes
// 2 pi off when d > pi, once. Outputs are written from their regions' top-left corners over the
// source region's size; a second input image (quality, second reference, object phase) is read
// at the same offset in its own region. Regions are clipped to their images first; where an
// output or second input is too small, only the part all of them cover is processed.
#include "Geom2D/Rect.h"

namespace QOR {

// Each row on its own, left to right: the first pixel is copied, each next one is the previous
// output plus the wrapped difference of the two inputs.
template <class T>
void ImgPhaseUnwrapping_LToR(const T* src, int w, int h, const CRect<int>& region, T* dst, int dw, int dh,
                             const CRect<int>& dregion);

// Quality-guided flood from the region's centre pixel (W/2, H/2), which keeps its wrapped value:
// pixels are taken highest quality first (equal qualities in the order they were reached; a NaN
// quality counts as the lowest) and pass their value on to their unvisited neighbours left,
// right, up, down. Every pixel of the region is reached; the quality decides only the order.
template <class T>
void ImgPhaseUnwrapping_QG(const T* src, int w, int h, const CRect<int>& region, const T* quality, int qw, int qh,
                           const CRect<int>& qregion, T* dst, int dw, int dh, const CRect<int>& dregion);

// Phase-gradient variance quality 1 / (Vx + Vy + 1) in (0, 1]: Vx and Vy are the 3 x 3 local
// sample variances of the wrapped horizontal and vertical differences (the last column or row
// repeating its neighbour's). A direction in which the region is one pixel thin has no
// differences and contributes no variance. The output region serves as scratch.
template <class T>
void ImgPhaseGradVar(const T* src, int w, int h, const CRect<int>& region, T* dst, int dw, int dh,
                     const CRect<int>& dregion);

// Temporal unwrapping of n wrapped phase maps taken at frequencies growing by the ratio r from
// one level to the next: level 0 is copied as already unwrapped, and each further level's
// wrapped phase p becomes p - 2 pi k, k the rounding (half away from zero) of (p - r U) / (2 pi)
// with U the output so far. The levels share w, h and region. Nothing for n < 1.
template <class T>
void ImgPhaseUnwrapping_MF(const T* const* levels, int w, int h, const CRect<int>& region, T* dst, int dw, int dh,
                           const CRect<int>& dregion, int n, double ratio);

// Height from an unwrapped object phase between reference surfaces at height 0 (reference 1) and
// 1 (reference 2): in row y, x1 and x2 are where the references carry the object phase of pixel
// x, and the output is (x - x1) / (x2 - x1), 0.5 when x1 = x2. x and y count from the region's
// top-left pixel.
// Reference images: the crossing in the row of the reference with the smallest value step (the
// first on ties), interpolated linearly; 0 when either row has no crossing or the region is
// narrower than two columns.
template <class T>
void ImgPhaseMapping(const T* ref1, int w, int h, const CRect<int>& region, const T* ref2, int w2, int h2,
                     const CRect<int>& region2, const T* object, int ow, int oh, const CRect<int>& oregion, T* dst,
                     int dw, int dh, const CRect<int>& dregion);
// Reference planes: reference k has the phase ak x + bk y + ck. Nothing when a1 or a2 is 0.
template <class T>
void ImgPhaseMapping(const T* object, int w, int h, const CRect<int>& region, T* dst, int dw, int dh,
                     const CRect<int>& dregion, double a1, double b1, double c1, double a2, double b2, double c2);
// Reference quadrics: reference 1 has the phase P0 x^2 + P1 y^2 + P2 xy + P3 x + P4 y + P5,
// reference 2 the same with P6 .. P11. Of the two solutions the one nearer x counts (the second
// on equal distances); 0 where either has none. Nothing when P0 or P6 is 0.
template <class T>
void ImgPhaseMapping(const T* object, int w, int h, const CRect<int>& region, T* dst, int dw, int dh,
                     const CRect<int>& dregion, double P0, double P1, double P2, double P3, double P4, double P5,
                     double P6, double P7, double P8, double P9, double P10, double P11);

}  // namespace QOR
