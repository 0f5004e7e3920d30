#pragma once
// Non-rigid registration of two images and the warp that applies it. A pair of displacement maps
// (X, Y) gives, for each destination pixel (x, y), the source position (x + X, y + Y).
#include "Geom2D/Rect.h"

namespace QOR {

// Measures a dense displacement field from image 2 to image 1 (image 2 content at (x, y) lies at
// (x + X, y + Y) in image 1): a block-motion field on a grid of 150 nodes along the shorter side
// (proportionally more along the longer one; fewer when the region of image 2 has fewer pixels),
// smoothed by a 3 x 3 mean weighted by 1 / (1.01 - score), then resized linearly onto the x map
// over its region and the y map over its. False, maps untouched, when the motion field fails.
// Instance: <float, float>.
template <class T, class TM>
bool ImgElasAlign(const T* img1, int w1, int h1, const CRect<int>& roi1, const T* img2, int w2, int h2,
                  const CRect<int>& roi2, TM* mapX, int xw, int xh, const CRect<int>& xroi, TM* mapY, int yw, int yh,
                  const CRect<int>& yroi);

// Warps the source by the two maps (the maps' and the destination's clipped regions pair pixel by
// pixel from their top-left corners): nearest neighbour or bilinear sampling; destination pixels
// whose source lies outside the source region (bilinear: whose 2 x 2 block does) become 0.
// Instances: <unsigned char, float> (truncating), <float, float>.
template <class T, class TM>
void ImgElasDefm(const T* src, int w, int h, const CRect<int>& roi, const TM* mapX, int xw, int xh,
                 const CRect<int>& xroi, const TM* mapY, int yw, int yh, const CRect<int>& yroi, T* dst, int dw, int dh,
                 const CRect<int>& droi, bool linear);

}  // namespace QOR
