#pragma once
// The plain, one-pixel-at-a-time forms of the filters that have vectorised and threaded fast
// paths: the definition of their results, kept for the tests that compare the two bit for bit.
// Internal to the filter library and its tests; not part of the umbrella header.
#include "Geom2D/Pt2D.h"
#include "Geom2D/Rect.h"

namespace QOR {

// ImgErosion / ImgDilation (offset elements) one pixel and one offset at a time.
template <class T>
void ImgErosionReference(const T* src, int w, int h, const CRect<int>& region, T* dst, int dw, int dh,
                         const CRect<int>& dregion, const CPt2D<int>* element, int count);
template <class T>
void ImgDilationReference(const T* src, int w, int h, const CRect<int>& region, T* dst, int dw, int dh,
                          const CRect<int>& dregion, const CPt2D<int>* element, int count);

// ImgFltMedian with the sliding histograms over the whole region, borders and interior alike.
template <class T>
void ImgFltMedianReference(const T* src, int w, int h, const CRect<int>& region, T* dst, int dw, int dh,
                           const CRect<int>& dregion, int nx, int ny);

// ImgConvX / ImgConvY one line at a time, each sum in its own accumulator over the taps.
template <class T, class TM>
void ImgConvXReference(T* img, int w, int h, const CRect<int>& region, const TM* mask, int a);
template <class T, class TM>
void ImgConvYReference(T* img, int w, int h, const CRect<int>& region, const TM* mask, int a);

// ImgResizeLinear by its two passes through the destination (a pass along x from the source,
// then one along y in place).
template <class T1, class T2>
void ImgResizeLinearReference(const T1* src, int w, int h, const CRect<int>& region, T2* dst, int dw, int dh,
                              const CRect<int>& dregion);

// ImgRotateLinear / ImgRotateNearest one pixel at a time, rows in order on the calling thread.
template <class TS, class TD>
void ImgRotateLinearReference(const TS* src, int sw, int sh, const CRect<int>& sroi, TD* dst, int dw, int dh,
                              const CRect<int>& droi, double angle);
template <class TS, class TD>
void ImgRotateNearestReference(const TS* src, int sw, int sh, const CRect<int>& sroi, TD* dst, int dw, int dh,
                               const CRect<int>& droi, double angle);

// ImgMatch with every pass by the direct sums (the full-resolution pass otherwise goes through
// Fourier transforms where that pays).
template <class T>
bool ImgMatchReference(const T* mother, int w, int h, const CRect<int>& roi, const T* child, int cw, int ch,
                       const CRect<int>& croi, int gapX, int gapY, CPt2D<int>* pos, float* score);

}  // namespace QOR
