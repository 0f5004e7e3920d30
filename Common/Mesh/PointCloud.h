#pragma once
// Rigid fit, smoothing and merging of float point clouds. A rigid motion is a row-major 3 x 3
// rotation R and a translation T moving a point p to R p + T. Neighbour searches go through a
// 3D k-d tree built once per call.
#include <vector>

#include "Mesh/Pt3D.h"

namespace QOR {

// The rotation and shift that best carry source[i] onto target[i] (least squares, by the
// singular value decomposition of the cross-covariance; a reflection is turned into the
// nearest rotation). False for fewer than 3 pairs or a failed decomposition.
bool PtcCalcRT(const CPt3D<float>* source, const CPt3D<float>* target, int n, float* R, float* T);

// Every point replaced by the mean of its k nearest points (itself included), k limited to
// 3 .. n / 2; clouds of 5 points or fewer are copied. result must not overlap points.
void PtcFltMean(const CPt3D<float>* points, int n, int k, CPt3D<float>* result);

// The union of two overlapping clouds: mutual nearest neighbours fuse into their midpoint, the
// other points of the smaller cloud follow in order, then the unmatched points of the larger one.
void PtcMerge(const CPt3D<float>* first, int firstCount, const CPt3D<float>* second, int secondCount,
              std::vector<CPt3D<float>>* merged);

}  // namespace QOR
