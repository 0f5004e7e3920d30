#pragma once
// Cone lithophane shells: a truncated cone whose wall follows the photo, the thickness measured
// square to the slant, relief outside (Ext) or inside (Int).
#include "Litho/LithoBuffers.h"
#include "Litho/LithoParams.h"

namespace QOR {

// The shell of arc angle A (350 degrees or more: closed, the seam column a copy of column 0),
// top radius rT, bottom radius rB and height H from the photo (row 0 at the top; may be null).
// Writes the bottom ring's inner and outer radius and height (*rIn, *rOut, *zIn, *zOut) first,
// then *nCols: 36 for the plain wall without a usable photo, else the relief's column count.
// With no room for a relief (border and ledge eat the height or the arc) one strip of four
// vertices is appended and *nCols is not written; nor is it when the crop is under 2 pixels
// (nothing appended). The bottom is closed unless the revolved base will close it.
void DrawConeExt(const SLithoParams& p, double A, double rT, double rB, float H, const float* image, int w, int h,
                 int* nCols, double* rIn, double* rOut, float* zIn, float* zOut, SLithoBuffers* out);
void DrawConeInt(const SLithoParams& p, double A, double rT, double rB, float H, const float* image, int w, int h,
                 int* nCols, double* rIn, double* rOut, float* zIn, float* zOut, SLithoBuffers* out);

}  // namespace QOR
