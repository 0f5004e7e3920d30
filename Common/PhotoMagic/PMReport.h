#pragma once
// The parameter report written beside an exported photo-magic model.
#include "PhotoMagic/PMSettings.h"

#include <string>

namespace QOR {

// The report's base name: "Text" for Extrusion and Morphing in text mode, else the photo name.
std::string PMReportBase(const SPMParams& p, const std::string& photoName);

// The report of the current method: the heading and the method's labelled values, each line
// ended by a line feed. Faces are those of the extrusion and morphing fonts.
std::string PMReportText(const SPMParams& p, const std::string& extFace, const std::string& morFace);

// Writes the report as <folder>/<base>_Extrusion.txt (that ending for every method), replacing
// an earlier file. False, with a message, when the file cannot be written.
bool SavePara(const std::wstring& folder, const SPMParams& p, const std::string& photoName,
              const std::string& extFace, const std::string& morFace);

}  // namespace QOR
