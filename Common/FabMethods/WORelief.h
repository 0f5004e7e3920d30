#pragma once
// The Relief method: the height maps of the model (WOCalc) as a printable relief, without base
// (the height field cut 1 % of the thickness above its floor and closed by a flat cap) or with
// a base plate, border, engraving or back side (one basic-shape figure).
//
// The relief frame (u, v, w) by WO_RDIR: +-X (y, z, x), +-Y (x, z, y), +-Z (x, y, z); the
// +-Y frame is mirrored, so its primitives take the reverse vertex order.
#include <string>

#include "FabMethods/WOModel.h"
#include "FabMethods/WOSettings.h"
#include "FabMethods/WOSheetExport.h"

namespace QOR {

class CNebFile;

// The three "Relief size" read-outs (X, Y, Z), ValToStr of the relief's extents.
struct SWOReliefSize {
    std::string text[3];
};

// The relief without base into the (cleared) document; false when the map cannot make one
// (an empty or outside region, no positive pixel, no thickness) or the cut fails.
bool DrawRelief_NoBase(const SWOSettings& s, const SWOModel& model, CNebFile* doc, SWOReliefSize* size);
// The relief with base as one basic-shape figure; false when a map cannot make one, the ring
// around the region cannot be triangulated whole, or the document refuses the figure.
bool DrawRelief_Base(const SWOSettings& s, const SWOModel& model, CNebFile* doc, SWOReliefSize* size);

// The preview: blanks the info block; an empty region gives "Failed to generate relief." on the
// canvas with the document untouched; otherwise the document is cleared (its view kept) and
// filled by the builder the settings choose (without base for a single-sided positive relief
// without base thickness). A failed builder leaves it empty with the message. False when
// nothing was drawn; model->openSolid then holds the message, and is cleared on success.
bool DrawRelief(const SWOSettings& s, SWOModel* model, CNebFile* doc, SWOReliefSize* size, const SWOReport& report);

// The document's scene as folder/Relief.stl; nothing is written for an empty scene (noted as a
// failure together with any other write failure), nor after a preview that generated no relief
// (model.openSolid set; a note says so).
bool SaveRelief(const SWOModel& model, CNebFile* doc, const std::wstring& folder, SWOExportResult* result);

}  // namespace QOR
