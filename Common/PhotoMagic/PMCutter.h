#pragma once
// The cookie cutter: a blade along a photo's or a text's outline, on a wall, on a flange, with an
// optional base plate carrying the picture as a raised stamp and pierced by holes.
#include "Geom2D/Ring2D.h"
#include "PhotoMagic/PMTracer.h"
#include "PhotoMagic/PMFigure.h"
#include "PhotoMagic/PMSettings.h"

#include <string>
#include <vector>

namespace QOR {

class CGLObject;

// Traces the cutter's source (photo or text by PM_CUT_PH) into outlines; false, with the reason
// through the report, when none results.
bool CalcCutter(const SPMParams& p, const SPMSource& source, std::vector<std::vector<CPt2D<float>>>* outlines,
                const SPMReport& report);

// The cutter as one basic shape "PM_Model" with a colour per vertex: walls, base-hole and pattern
// walls, then the caps. Width PM_CUT_W across the outline; the flange lies on y = 0. False, nothing
// drawn and the reason through the report, when there is no outline or an offset fails; a cap
// that cannot be triangulated ends the caps (the solid stays open there) and is reported.
bool DrawCutter(const SPMParams& p, const std::vector<std::vector<CPt2D<float>>>& outlines, SPMFigure* fig,
                const SPMReport& report);

// Circular holes through the base plate inside the area A: their walls go to fig, their rims become
// holes of the plate region they lie in and of the last region of rings (the bottom face).
// "No space for base holes." through the report when none fits.
void DrawCutterBaseHole(const SPMParams& p, const CRect<float>& A, std::vector<CRing2D<float>>* rings,
                        std::vector<CRing2D<float>>* plates, SPMFigure* fig, const SPMReport& report);

// Writes the scene as <folder>/<photo name>_Cutter.stl and the same name with the extension obj
// (the photo name also in text mode); returns the files not written.
std::vector<std::wstring> SaveCutter(const CGLObject& scene, const std::wstring& folder, const std::wstring& photoName);

}  // namespace QOR
