#pragma once
// Printing supports beside a flat or arc lithophane: a tent-shaped fin beside the left edge,
// joined to the lithophane only by small bridge blocks, and a second fin at the other end.
#include <vector>

#include "Litho/LithoBuffers.h"
#include "Litho/LithoParams.h"

namespace QOR {

class CFltImg;
class CNebFile;

// Builds both supports into buffers (appended to): the first fin in the plate frame (or placed
// at the arc's end for the arc shape), the second turned from it. photos gives the first photo's
// aspect (the model width); may be empty.
void BuildSupport(const SLithoParams& p, const std::vector<CFltImg>& photos, SLithoBuffers* out);

// Adds both supports to the document as one figure named "Support"; false when nothing was added.
bool DrawSupport(const SLithoParams& p, const std::vector<CFltImg>& photos, CNebFile* doc);

}  // namespace QOR
