#pragma once
// Balloon lithophane shells: the inflated pieces of the balloon profile as a closed hollow
// cushion, front photo on the front half and back photo on the back, relief on the outer skin
// (Ext) or the inner skin (Int), joined by straight inner rims and bulging outer rims.
#include <vector>

#include "Litho/BalloonProfile.h"
#include "Litho/LithoBuffers.h"
#include "Litho/LithoParams.h"
#include "Mesh/Pt3D.h"

namespace QOR {

// Appends n points of a rim profile from P0 to P1 (same x and y, P0 the higher z): a 20-degree
// arc bulging to the left of the walk from P0 towards P2 (only P2's x and y count); P0 first, P1
// last, the points between at 10 - 20 i / (n - 1) degrees on the arc.
void BalloonSide(const CPt3D<float>* p, int n, std::vector<CPt3D<float>>* out);

// The smallest extra space the shells are drawn with, in millimetres: a smaller LP_BAES (0 by
// default) is drawn as this, so the hollow's rim keeps a band and the cushion stays closed.
inline constexpr double kBalloonMinSpace = 0.01;

// The shells of every piece of the profile (built by CalcBln). Repeated boundary points are left
// out of the rims. Nothing is appended without pieces.
void DrawBlnExt(const SLithoParams& p, const SLithoBalloon& balloon, SLithoBuffers* out);
void DrawBlnInt(const SLithoParams& p, const SLithoBalloon& balloon, SLithoBuffers* out);

// DrawBlnExt or DrawBlnInt by m_exterior. False, with the reason and nothing appended, for an
// invalid record or a profile without pieces or with photo grids not of the template's size.
bool DrawBln(const SLithoParams& p, const SLithoBalloon& balloon, SLithoBuffers* out, const SLithoReport& report);

}  // namespace QOR
