#pragma once
// Grey-level erosion and dilation.
#include "Geom2D/Pt2D.h"
#include "Geom2D/Rect.h"

namespace QOR {

// Minimum (erosion) or maximum (dilation) of the source pixels (x + dx, y + dy) over the count
// offsets of the element, for every pixel (x, y) of the source region; the element is not
// reflected. Offsets whose target lies outside the region are skipped; the first one that
// counts sets the output and later ones replace it only when strictly smaller (larger), so a
// NaN never wins after the first. A pixel with no offset inside the region is not written.
// The result of (x, y) goes to the destination region's corner plus its offset in the region.
// Overlapping source and destination are refused. An element whose offsets fill a rectangle
// (each once, in any order) takes running minima (maxima) along the columns and the rows, a few
// comparisons per pixel whatever its size, vectorised and on row bands of large images; pixels
// where the offsets' order matters (NaN, zeros of both signs) are then taken by the rule above,
// so the result is the same bits.
// Instances: ImgErosion<int>, ImgErosion<float>, ImgDilation<float>.
template <class T>
void ImgErosion(const T* src, int w, int h, const CRect<int>& region, T* dst, int dw, int dh,
                const CRect<int>& dregion, const CPt2D<int>* element, int count);
template <class T>
void ImgDilation(const T* src, int w, int h, const CRect<int>& region, T* dst, int dw, int dh,
                 const CRect<int>& dregion, const CPt2D<int>* element, int count);

// Copies the source region into the destination region, then stamps value on every pixel of the
// destination region within the disc of the radius around each source pixel equal to value:
// offsets with |dx|, |dy| <= trunc(radius) and dx^2 + dy^2 <= radius^2. Only source pixels seed
// discs. A radius of -1 or below (or NaN) leaves a plain copy. Instances: float, char.
template <class T>
void ImgDilation(const T* src, int w, int h, const CRect<int>& region, T* dst, int dw, int dh,
                 const CRect<int>& dregion, T value, double radius);

}  // namespace QOR
