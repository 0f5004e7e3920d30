#pragma once
// Digital image correlation: a block-motion field refined to a fraction of a pixel at every node.
// Points are node centres in image 2; a displacement leads from a point of image 2 to its match in
// image 1 (image 2 content at p lies at p + d in image 1). Node (i, j) has index j * nx + i.
#include "Geom2D/Pt2D.h"
#include "Geom2D/Rect.h"

#include <vector>

namespace QOR {

// The motion field of an nx x ny grid over the regions (gross windows of 8s, local windows of 2s
// searched within s / 2, full resolution), each node then refined with a square subset of
// 2 (s / 2) + 1 pixels around its point, matched below one pixel within the outer region of image
// 1. False, outputs untouched, unless nx >= 3, ny >= 3, s >= 1, the outer region holds image 1's
// region and that region is at least 8s wide and high, or when the motion field fails.
// Instance: float.
template <class T>
bool ImgDIC(const T* img1, int w1, int h1, const CRect<int>& roi1, const T* img2, int w2, int h2,
            const CRect<int>& roi2, const CRect<int>& outer, int s, int nx, int ny, std::vector<CPt2D<int>>* points,
            std::vector<float>* dx, std::vector<float>* dy, std::vector<float>* scores);

// Matching points of two pictures on the correlation grid: image 2 points are the node centres,
// image 1 points those moved by the displacements smoothed over 3 x 3 nodes with the weight
// c / (1.0001 - c) of each node's score c (0 below 0). scores (may be null) receive the node
// scores box-averaged over 3 x 3 nodes. False, outputs untouched, when the correlation fails.
// Instance: <float, double>.
template <class T, class TP>
bool ImgDICPtMapping(const T* img1, int w1, int h1, const CRect<int>& roi1, const T* img2, int w2, int h2,
                     const CRect<int>& roi2, const CRect<int>& outer, int s, int nx, int ny,
                     std::vector<CPt2D<TP>>* points1, std::vector<CPt2D<TP>>* points2, std::vector<float>* scores);

// The weight of a correlation score in the smoothing of displacements: 0 below 0, else
// c / (1.0001 - c) in single precision.
float CorrelationWeight(float c);

}  // namespace QOR
