#pragma once
// Registration of 8-bit volumes: template matching by normalised cross-correlation and block
// motion fields. Regions are clipped to their volumes before use.
#include "Mesh/Cube.h"

#include <vector>

namespace QOR {

// Finds where the template region's minimum corner fits best inside the search region, by
// normalised cross-correlation over the template voxels taken every sx, sy, sz voxels, first
// over every such candidate, then coarse to fine around the best one with the steps halved
// (rounded up) until they are all 1. *position (search volume coordinates) and *score (-1 .. 1;
// constant data scores 0) receive the result. Nothing is written when either clipped region is
// empty or the search region is smaller than the template along an axis. A pass in which no
// candidate scores above -1 ends the search with the score -1 and the position of the pass
// before (the caller's on the first pass).
template <class T>
void ImgMatch3D(const T* search, int w, int h, int d, const CCube<int>& region, const T* templ, int tw, int th,
                int td, const CCube<int>& tregion, int sx, int sy, int sz, CPt3D<int>* position, float* score);

// Block motion field between two volumes: nWinX x nWinY x nWinZ blocks of volume 2 on a regular
// grid over region2 are located in volume 1. Up to 27 seed blocks are matched with the gross
// window, distance and gaps; the field then grows best-first from them with the local window,
// distance and gaps, and blocks whose seed reached few nodes are re-estimated from their
// neighbours. Outputs, in node order ix + nWinX (iy + nWinY iz): the block centres in volume 2,
// the motions (volume 1 position minus volume 2 position) and the scores. False with a message
// when a grid count is below 1 or above region2's extent, or memory runs out.
template <class T>
bool ImgMotion3D(const T* volume1, int w1, int h1, int d1, const CCube<int>& region1, const T* volume2, int w2,
                 int h2, int d2, const CCube<int>& region2, int grossX, int grossY, int grossZ, int grossDistX,
                 int grossDistY, int grossDistZ, int grossGapX, int grossGapY, int grossGapZ, int localX, int localY,
                 int localZ, int localDistX, int localDistY, int localDistZ, int localGapX, int localGapY,
                 int localGapZ, int nWinX, int nWinY, int nWinZ, std::vector<CPt3D<int>>* centres,
                 std::vector<CPt3D<int>>* motions, std::vector<float>* scores);

}  // namespace QOR
