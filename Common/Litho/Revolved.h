#pragma once
// Revolved lithophanes (cylinder, cone, vase): the panorama of all photos around the shell, the
// shell kernel of the shape, and the base with its light socket under it.
#include <string>
#include <vector>

#include "Litho/LithoBuffers.h"
#include "Litho/LithoParams.h"

namespace QOR {

class CFltImg;

// The panorama of the photos around a shell of circumference radius rc and photo height hu: all
// photos share one grey range and one height, repeated around the shell with even gaps (or once,
// when they are wider than the circumference); the background stands at the full thickness
// beside a dark border, else at the thinnest. False, pano untouched, when it would not fit in
// memory or the shell has no circumference.
bool LithoPanorama(const SLithoParams& p, const std::vector<CFltImg>& photos, double rc, double hu, CFltImg* pano);

// The base under a closed revolved shell of n columns whose bottom rings lie at radii rIn and
// rOut and heights zIn and zOut: a solid plate (m_solidBase), or one with a light socket of
// m_socketDiameter, its tube up to m_socketHeight and three windows, when the socket fits inside
// the shell (see LithoRevoOpenBottom); otherwise nothing. Lifts every vertex already in the
// buffers by m_baseThick. Nothing for n < 2.
void DrawRevoBase(const SLithoParams& p, int n, double rIn, double rOut, float zIn, float zOut, SLithoBuffers* out);

// The revolved driver (shapes 6 cylinder, 7 cone, 8 vase). False, with the reason through the
// report and nothing appended, for an invalid record, an unusable photo, a size the shell cannot
// be built from (no room for a relief inside the border, a wall wider than the radius, a photo
// set too thin for the shell's aspect) or a panorama too large for memory.
bool DrawRevo(const SLithoParams& p, const std::vector<CFltImg>& photos, SLithoBuffers* out,
              const SLithoReport& report);

}  // namespace QOR
