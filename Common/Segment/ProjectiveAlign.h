#pragma once
// Projective registration of two views of one scene, and focus fusion of two pictures taken at
// different focus settings.
#include "Geom2D/Rect.h"

namespace QOR {

// The homography (nine doubles, row-major, any scale) mapping image 2 coordinates onto image 1,
// fitted to the block-motion correspondences (a grid of 30 nodes along the shorter side) that
// correlate at 0.8 or better and lie in corner-rich areas of both images (Harris strength of at
// least 10000). False, H untouched, when the motion field fails, no correspondence qualifies or
// the fit fails (fewer than four pairs). Instance: float.
template <class T>
bool ImgProjAlign(const T* img1, int w1, int h1, const CRect<int>& roi1, const T* img2, int w2, int h2,
                  const CRect<int>& roi2, double* H);

// Aligns image 1 onto image 2 and writes, over the destination region, the sharper of the two
// at each pixel (by ISEF-smoothed 3 x 3 local variance): image 2 where it is more than twice as
// sharp, the aligned image 1 where that is more than twice as sharp, a sharpness-weighted mean
// elsewhere, and the aligned image 1 where neither has any variance. The three regions have one
// size. False, destination untouched, when the alignment fails or memory runs out ("[ImgAllFocus]
// Insufficient memory."). Instance: float.
template <class T>
bool ImgAllFocus(const T* img1, int w1, int h1, const CRect<int>& roi1, const T* img2, int w2, int h2,
                 const CRect<int>& roi2, T* dst, int dw, int dh, const CRect<int>& droi);

}  // namespace QOR
