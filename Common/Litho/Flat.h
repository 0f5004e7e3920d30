#pragma once
// The flat lithophane: a plate whose front carries the photo relief, closed by side walls and a
// flat back or standing on its slanted foot, with an optional hanger and support.
#include <string>
#include <vector>

#include "Litho/LithoBuffers.h"
#include "Litho/LithoParams.h"

namespace QOR {

class CFltImg;
class CNebFile;

// Whether a photo can be used by the kernels: an empty photo (no pixels) stands for none; a
// photo with pixels needs them all finite. False with the reason in why.
bool LithoPhotoUsable(const CFltImg& photo, std::string* why);

// The kernels' common entry check: the record passes validation unchanged and every photo is
// usable; otherwise the reason goes through the report and false is returned.
bool LithoCheckInput(const SLithoParams& p, const std::vector<CFltImg>& photos, const SLithoReport& report);

// The flat driver (also the spiral's strip). Sets p->m_modelX to m_modelZ x w / h of the first
// photo (m_modelZ without one), appends the plate with DrawFlatExt, its side walls and either the
// foot (m_baseLength > 0, not the spiral) or the bottom wall and the flat back; then the hanger
// (m_hanger) into the buffers and the support (m_support) as a figure "Support" of doc (may be
// null: no support), neither for the spiral. False, nothing appended, for an invalid record or an
// unusable photo (not finite, or too thin to crop to the plate's aspect), reported.
bool DrawFlat(SLithoParams* p, const std::vector<CFltImg>& photos, CNebFile* doc, SLithoBuffers* out,
              const SLithoReport& report);

}  // namespace QOR
