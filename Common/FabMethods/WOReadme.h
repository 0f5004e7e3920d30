#pragma once
// The readme report of a fabrication export: method, unit, model size, sheet or printer settings,
// the chosen method's parameters, the info block and fixed notes on the output folders.
#include <string>

#include "FabMethods/WOModel.h"
#include "FabMethods/WOSettings.h"

namespace QOR {

// The report's text ("%g" for real values, decimals for integers and flags).
std::string WOReadmeText(const SWOSettings& s, const SWOModel& model);

// Writes the report as folder/(title + "_Readme.txt"), replacing an existing file; false with a
// message when it cannot be written.
bool SavePara(const SWOSettings& s, const SWOModel& model, const std::wstring& folder, const std::string& title);

}  // namespace QOR
