#pragma once
// The check every fabrication export makes before it writes anything.
#include <string>

#include "FabMethods/WOModel.h"
#include "FabMethods/WOSettings.h"

namespace QOR {

// Why an export of the method s.WO_METHOD would make nothing from the model (an untranslated
// message), or empty when there is something to make. Every method leaves the model's shells
// of no volume out (or cuts nothing but slivers of no width through them), so a model without
// faces, or all of whose shells enclose no volume and hold no material beside their faces
// (sheets drawn on both sides), makes nothing. Null makes nothing and says nothing.
std::string WONothingToMake(const SWOSettings& s, const SWOModel& model);

}  // namespace QOR
