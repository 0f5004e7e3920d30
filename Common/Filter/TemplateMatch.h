#pragma once
// Template matching by the normalised cross-correlation coefficient, and block-motion fields.
// A displacement is a position in image 1 (the mother) minus the matching position in image 2
// (the child): image 2 content at p lies at p + displacement in image 1.
#include "Geom2D/Pt2D.h"
#include "Geom2D/Rect.h"

#include <vector>

namespace QOR {

// Finds the top-left corner, in mother coordinates, where the clipped child region best matches
// the clipped mother region. The coefficient is (X - mean_c * S1) / sqrt(Vm * Vc) over the
// sampled pixels, 0 where either window has no variance. The search is coarse to fine: every
// gap-th pixel first, the gaps halving (rounded up) from pass to pass, each finer pass searching
// one gap around the previous best, until a pass with both gaps 1. Ties keep the first candidate
// in row order. *score is the best coefficient of the last pass (-1 ... 1).
// Returns false, writing nothing, when the child region is empty or larger than the mother
// region in either direction. Gaps below 1 count as 1. Instances: short, float.
template <class T>
bool ImgMatch(const T* mother, int w, int h, const CRect<int>& roi, const T* child, int cw, int ch,
              const CRect<int>& croi, int gapX, int gapY, CPt2D<int>* pos, float* score);

// Block motion between two images: a grid of nWinX x nWinY windows laid on the region of image 2
// (node (i, j) at index j * nWinX + i), each window found in image 1. Up to three gross windows
// per axis are searched widely; from them the best-matched nodes spread their displacement to
// their neighbours, each neighbour refining it by a local search; nodes that grew from poorly
// supported gross windows are searched again from the well supported ones.
// Parameters: gross window width and height (clamped to 1 ... region size), gross search
// distances (>= 0), gross gaps (>= 1), the same six for the local searches, then nWinX, nWinY.
// The outputs receive, per node, the window centre in image 2, the displacement and the score.
// Returns false with the outputs untouched when the grid does not fit (nWinX < 1, nWinY < 1 or
// more windows than pixels along an axis), when no gross window can be searched, or when memory
// runs out (the first and last are reported). Instance: float.
template <class T>
bool ImgMotion(const T* img1, int w1, int h1, const CRect<int>& roi1, const T* img2, int w2, int h2,
               const CRect<int>& roi2, int grossW, int grossH, int grossDistX, int grossDistY, int grossGapX,
               int grossGapY, int localW, int localH, int localDistX, int localDistY, int localGapX, int localGapY,
               int nWinX, int nWinY, std::vector<CPt2D<int>>* points, std::vector<CPt2D<int>>* displacements,
               std::vector<float>* scores);

}  // namespace QOR
