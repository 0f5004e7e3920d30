#pragma once
// Sub-pixel matching, rigid alignment and stitching of float images. A displacement d moves a
// child region into the mother image: child pixel (x, y) corresponds to mother position
// (x + d.x, y + d.y).
#include "Geom2D/Pt2D.h"
#include "Geom2D/Rect.h"

#include <vector>

namespace QOR {

// Copies the source rectangle rc (not clipped) moved by a fractional offset into the clipped
// destination region from its top-left corner, interpolating bilinearly (an integer offset is
// a plain copy). False, writing nothing, when the moved rectangle leaves the source image.
// Instance: float.
template <class T>
bool ImgCopySubpixel(const T* src, int w, int h, const CRect<int>& rc, T* dst, int dw, int dh, const CRect<int>& droi,
                     const CPt2D<float>* offset);

// Refines the displacement *d of the child region inside the mother region below one pixel:
// *score becomes the coefficient of the integer placement (d truncated), then each of n
// iterations tries the four diagonal neighbours at steps 1/2, 1/4, ... on bilinearly shifted
// copies of the mother and keeps a strictly better one. Returns without writing when the
// integer placement does not fit into the mother region. Instance: float.
template <class T>
void ImgMatchSubpixel(const T* mother, int w, int h, const CRect<int>& roi, const T* child, int cw, int ch,
                      const CRect<int>& croi, int iterations, CPt2D<float>* d, float* score);

// The translation (dx, dy), to a fraction of a pixel, and the brightness offset (image 1 minus
// image 2) of image 2's region within image 1's, from the best matched of nine patches a tenth of
// image 2's region in size (at its edges and middle). False, writing nothing, when the region of
// image 2 is too small for the patches (under 10 pixels, or patch positions spanning 2 pixels or
// fewer) or no patch fits into image 1's region. Instance: float.
template <class T>
bool ImgRigidAlign(const T* img1, int w1, int h1, const CRect<int>& roi1, const T* img2, int w2, int h2,
                   const CRect<int>& roi2, double* dx, double* dy, double* offset);

// Joins two overlapping images into a new float image of *ow x *oh pixels: the larger region
// (image 1 on equal areas) is copied, the other, less a one-pixel margin, is aligned to it, shifted
// by the fraction of the translation, corrected by the brightness offset and averaged in where
// the two overlap. Pixels covered by neither image are 0. False, outputs untouched, for an insert
// under 3 x 3 pixels or a failed alignment; "[ImgStitching] Insufficient memory." when the output
// cannot be had. Instance: float.
template <class T>
bool ImgStitching(const T* img1, int w1, int h1, const CRect<int>& roi1, const T* img2, int w2, int h2,
                  const CRect<int>& roi2, std::vector<float>* out, int* ow, int* oh);

}  // namespace QOR
