#pragma once
// Rotation of a source region into a destination region, and in-place flips. Coordinates are
// absolute pixel coordinates; y grows downwards, so a positive angle turns the picture
// counter-clockwise on screen.
#include "Geom2D/Rect.h"

namespace QOR {

// The angle is in hundredths of a degree, taken modulo 36000 into 0 .. 35999. 0 copies the
// region; 9000, 18000 and 27000 move pixels exactly and need the destination region to have the
// source's size with width and height exchanged (9000, 27000) or equal (18000), else
// "[ImgRotate] pSrc & pDst image size not match" is printed and nothing is written. Any other
// angle samples the source turned about its centre, placed on the destination's centre, by
// bilinear interpolation (linear) or nearest neighbour; destination pixels outside the turned
// source keep their values. Overlapping source and destination are refused.
// Instances: char, unsigned char, float (source and destination of one type).
template <class TS, class TD>
void ImgRotate(const TS* src, int sw, int sh, const CRect<int>& sroi, TD* dst, int dw, int dh, const CRect<int>& droi,
               int angle, bool linear);

// The general-angle paths, angle in radians. A destination row is bounded by the turned
// outline of the source region and trimmed at both ends to pixels whose samples lie inside the
// source region (the whole 2 x 2 neighbourhood for Linear; the rounded position for Nearest);
// the source position then steps along the row. Integer pixels truncate the bilinear value.
// Rows go to row bands on threads; bilinear samples are formed four to a vector.
template <class TS, class TD>
void ImgRotateLinear(const TS* src, int sw, int sh, const CRect<int>& sroi, TD* dst, int dw, int dh,
                     const CRect<int>& droi, double angle);
template <class TS, class TD>
void ImgRotateNearest(const TS* src, int sw, int sh, const CRect<int>& sroi, TD* dst, int dw, int dh,
                      const CRect<int>& droi, double angle);

// Mirrors the clipped region in place: each row left to right (horizontal) or the rows top to
// bottom. Pixels outside the region are not touched. Instances: unsigned char, unsigned short,
// float.
template <class T>
void ImgFlip(T* img, int w, int h, const CRect<int>& region, bool horizontal);

}  // namespace QOR
