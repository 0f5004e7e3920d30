#pragma once
// Vase lithophane shells: a surface of revolution whose radius follows a natural cubic spline
// through the knot radii from top to bottom, relief outside (Ext) or inside (Int).
#include "Litho/LithoBuffers.h"
#include "Litho/LithoParams.h"

namespace QOR {

// The shell of arc angle A (350 degrees or more: closed, the seam column a copy of column 0),
// profile radius R and height H from the photo (row 0 at the top; may be null). Writes *nCols
// (36 on the plain path, else the relief's columns) and the bottom ring's radii *rInB and *rOutB.
// With no room for a relief (one strip of four vertices), a crop under 2 pixels (nothing) or a
// profile of fewer than two knots (nothing) the outputs are not written. The bottom is closed
// unless the revolved base will close it; an open arc leaves its side edges open.
void DrawVaseExt(const SLithoParams& p, double A, double R, float H, const float* image, int w, int h, int* nCols,
                 double* rInB, double* rOutB, SLithoBuffers* out);
void DrawVaseInt(const SLithoParams& p, double A, double R, float H, const float* image, int w, int h, int* nCols,
                 double* rInB, double* rOutB, SLithoBuffers* out);

}  // namespace QOR
