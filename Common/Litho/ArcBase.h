#pragma once
// The stand under an arc lithophane: a band under the shell's bottom edge and a plate on the
// concave side reaching to a front tab, which may hold a round light socket (with a tube when it
// is higher than the plate) or a U-shaped slot.
#include "Litho/LithoBuffers.h"
#include "Litho/LithoParams.h"

namespace QOR {

// Whether the tab of the stand fits an arc of angle C (radians) whose shell's inner bottom edge
// has radius ri: narrower than the inner arc's chord and in front of the arc's ends. A tab that
// does not fit would make the plate's outline cross itself.
bool LithoArcTabFits(const SLithoParams& p, double C, double R, double ri);

// Whether the round socket's hole through the plate (true without one) keeps clear of the
// plate's inner edge, the shell's bottom edge of radius ri in n points over the arc of angle C and
// radius R. A short base length puts the hole behind the middle of a flat arc, where the plate's
// outline would cross itself although the tab stands in front of the arc's ends.
bool LithoArcHoleClear(const SLithoParams& p, double C, double R, int n, double ri);

// Lifts every vertex already in the buffers by m_baseThick and appends the stand of the arc shell
// of angle C and radius R with n columns (n >= 2; nothing otherwise) whose bottom edge runs from
// radius rIn to rOut: the values the shell kernel returned, so that the band meets it vertex for
// vertex. Nothing for m_baseLength <= 0. All white.
void DrawArcBase(const SLithoParams& p, double C, double R, int n, double rIn, double rOut, SLithoBuffers* out);

}  // namespace QOR
