#pragma once
// The mask-strap stacker of the NEB window's Help menu, free of the toolkit so tests and
// benchmarks call it without a window.
#include <vector>

namespace QOR {
class CNebFile;
}  // namespace QOR

// The model point (x, y) for a tube through a strap given as a triangle soup (nine floats per
// triangle, model coordinates): the point deepest inside the first ring of the strap's cut at
// mid-height; (0, 0) when the cut gives no contour of more than two points.
void StrapTubePosition(const std::vector<float>& soup, float* x, float* y);

// n copies of the strap stacked along the model's z axis, each s above the top of the one
// below, as BasicShape figures of a fresh document (the copies coloured by entries 1, 2, ... of
// the high-contrast table, wrapping after 255), and with r > 0 a cylinder of radius r at the
// model point (tx, ty) from the first strap's bottom to the last one's top. A negative n gives
// no figure. False, *out untouched, when the copies cannot be held (sizes are counted in 64 bits
// and every block is allocated before anything is handed over).
bool StackMaskStraps(const std::vector<float>& soup, int n, float s, float r, float tx, float ty,
                     QOR::CNebFile* out);
