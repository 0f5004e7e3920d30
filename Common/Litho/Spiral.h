#pragma once
// The spiral lithophane: the flat lithophane of the first photo, triangulated as the scene does,
// cut into small triangles and rolled up into an Archimedean spiral standing on its long edge.
#include <string>
#include <vector>

#include "Litho/LithoBuffers.h"
#include "Litho/LithoParams.h"

namespace QOR {

class CFltImg;

// The spiral's numbers for a model diameter D and wall thickness t: h = t / 4 (the radius grows
// by h per radian), the outer end's angle and the arc length up to it.
struct SLithoSpiral {
    float h = 0;
    double thetaEnd = 0;
    float sEnd = 0;
};
SLithoSpiral LithoSpiralPlan(double D, double t);

// Replaces nothing: appends one triangle list (code 5) of the bent strip and writes the strip's
// length read-out ("  " and the length) to *arcLength. The strip passes through a scratch figure
// document and scene of its own; no host document is touched. False, with the reason and nothing
// appended, for an invalid record or photo, a strip longer than the spiral holds ("Model
// diameter is too small.") or a strip that cannot be cut.
bool DrawSpiral(const SLithoParams& p, const std::vector<CFltImg>& photos, std::string* arcLength, SLithoBuffers* out,
                const SLithoReport& report);

}  // namespace QOR
