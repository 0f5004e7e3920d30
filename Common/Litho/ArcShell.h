#pragma once
// Arc and cylinder lithophane shells: a band of a circular cylinder about the vertical axis whose
// wall follows the photo, relief outside (Ext) or inside (Int), with border, rims, end faces and
// hangers, and the arc driver that stands an arc on its base.
#include <numbers>
#include <string>
#include <vector>

#include "Litho/LithoBuffers.h"
#include "Litho/LithoParams.h"

namespace QOR {

class CFltImg;
class CNebFile;

// An arc angle of 350 degrees or more (in radians) is a full turn. Computed as the arc driver
// converts the typed degrees, so that a typed 350 is closed and not one unit in the last place short.
inline constexpr double kLithoClosedAngle = 350 * std::numbers::pi / 180;

// Whether a revolved shell closes its own bottom: no solid base, and no light socket that fits
// inside the bottom ring of inner radius rimIn (the revolved base's test, negated).
bool LithoRevoOpenBottom(const SLithoParams& p, double rimIn);

// The shell of arc angle A (radians; 350 degrees or more is closed: a full turn whose seam
// column is an exact copy of column 0), outer radius R and height H (mm) from the photo (row 0 at
// the top; may be null). Writes *rimIn and *rimOut (the rim's radii) first, then *nCols: 0 when
// the border leaves no room for a relief (one strip of four vertices is appended), 36 for the
// plain band without a usable photo, else the relief's column count; when the photo's crop to
// the grid's aspect is under 2 pixels nothing is appended and *nCols is not written. The bottom
// rim is drawn unless a base will close the shell (the arc's base from 300 degrees down, the
// revolved base by LithoRevoOpenBottom).
void DrawArcExt(const SLithoParams& p, double A, double R, float H, const float* image, int w, int h, int* nCols,
                double* rimIn, double* rimOut, SLithoBuffers* out);
void DrawArcInt(const SLithoParams& p, double A, double R, float H, const float* image, int w, int h, int* nCols,
                double* rimIn, double* rimOut, SLithoBuffers* out);

// The arc driver (shape 1): the radius keeps the first photo's aspect on the arc, the shell
// stands on the arc base when m_baseLength > 0 and the arc is at most 300 degrees, unless the
// base's tab or its socket's hole would cross the shell (then the shell closes its own bottom and
// the report says so once). False, with the reason through the report and nothing appended, for
// an invalid record or an unusable photo.
bool DrawArc(const SLithoParams& p, const std::vector<CFltImg>& photos, CNebFile* doc, SLithoBuffers* out,
             const SLithoReport& report);

}  // namespace QOR
