#pragma once
#include "Mesh/Pt3D.h"

namespace QOR {

// Iterative closest points: registers the smaller cloud to the larger one (the first moves
// when both are equal in size), point to point or point to the plane of the three nearest
// fixed points, at most 100 steps, until the mean squared pair distance improves by no more
// than a ten-thousandth of itself or a step stops improving it. With 0 < keepFraction < 1 only
// the pairs up to that percentile of the squared distances take part in a step.
// R (row-major 3 x 3) and T always carry the first cloud onto the second: second ~ R first + T.
// Returns the final mean squared pair distance, -1 for an empty cloud, when no pair is left or a
// step cannot be computed (R and T then hold the motion found so far for the moving cloud).
double PtcICP(const CPt3D<float>* first, int firstCount, const CPt3D<float>* second, int secondCount,
              bool pointToPlane, double keepFraction, float* R, float* T);

}  // namespace QOR
