#pragma once
// Pillars: a row of upright plates whose outlines are the stripes of a line halftone of a photo,
// standing in the holes of a base and a cap plate.
#include "Foundation/Records.h"
#include "Geom2D/Ring2D.h"
#include "PhotoMagic/PMFigure.h"
#include "PhotoMagic/PMPuzzle.h"
#include "PhotoMagic/PMSettings.h"

#include <functional>
#include <string>
#include <vector>

namespace QOR {

class CDispMgr;
class CFltImg;
class CShape;

// The pillars of the last drawing: outlines in model units (x right, y down from the pillar's
// top), the plate number each carries (its stripe's number, 1-based, also on the preview plate),
// and the base/cap plate: the rectangle around all footprints with a hole for each.
struct SPMPillars {
    std::vector<std::vector<CPt2D<float>>> outlines;
    std::vector<int> numbers;
    CRing2D<float> baseCap;
};

// Makes the text shape of a layout label (the program builds its text shape; may be empty:
// then the layout has no labels).
using PMLabelMaker = std::function<CShape*(const std::string& text, const CPt2D<double>& centre, bool turned,
                                           const SFontInfo& font)>;

// The pillar outlines, footprints, base and cap, and the preview as one Plate figure "PM_Model"
// (fig may be null). Random depths are drawn from rng. False, with the reason through the report,
// without a photo, when the pillar height or width is too small, or when no stripe gives a pillar.
bool DrawPillar(const SPMParams& p, const CFltImg* photo, PMRandom* rng, SPMPillars* pil, SPMFigure* fig,
                const SPMReport& report);

// The cap tab (on the first edge running along the picture's top from its left to its right side)
// and the base tab (on the first edge along its bottom from right to left) of one outline; ph the
// photo's height in pixels.
void InsertCapBase(const SPMParams& p, int ph, float xLeft, float xRight, std::vector<CPt2D<float>>* outline);

// Writes every pillar as <folder>/<photo>_STL/Pillar_<number>.stl (the number of its plate,
// zero-padded to the digits of the largest), the base/cap plate as BaseCap.stl, and the layout
// of all parts as <photo>_Pillar.dxf, .shp and .svg in the folder; the layout is left in *layout
// for the image window. Moves the base/cap region to its layout place. Returns the files not
// written; nothing is written without pillars.
std::vector<std::wstring> SavePillar(const SPMParams& p, SPMPillars* pil, const std::wstring& folder,
                                     const std::wstring& photoName, const PMLabelMaker& label, CDispMgr* layout);

}  // namespace QOR
