#pragma once
// The extrusion relief: a photo's silhouette or a text extruded on a support and a base plate,
// pierced by a key-ring hole.
#include "Geom2D/Ring2D.h"
#include "PhotoMagic/PMFigure.h"
#include "PhotoMagic/PMSettings.h"
#include "PhotoMagic/PMTracer.h"

#include <string>
#include <vector>

namespace QOR {

class CFltImg;
class CGLObject;

// The 2D preparation, in pattern units (pixels of the traced image). contours are in image
// coordinates (y down); outline, regions, bounds and centre are final (y up, the bounds' left 0
// and top the lift). Every rim of outline and regions turns with kPMRimSign; the contours among
// the regions' rims are moved into place, each simple and meeting no other (SimplifyOutlines,
// PartTouchingOutlines).
struct SPMExtrusion {
    std::vector<std::vector<CPt2D<float>>> contours;
    std::vector<CPt2D<float>> outline;
    std::vector<CRing2D<float>> regions;
    CRect<float> bounds;
    CPt2D<float> centre;
};

// Rebuilds outline, regions, bounds and centre from the settings; with retrace it first traces
// the source again (photo or text by PM_EXT_PH). False, with the reason through the report, when
// no region results.
bool CalcExtrusion(const SPMParams& p, const SPMSource& source, bool retrace, SPMExtrusion* ext,
                   const SPMReport& report);

// The figures "Face", then "Support" and "Base" where they are made, appended to figures; stores
// the derived model size Y in p. False when there is nothing to draw.
bool DrawExtrusion(SPMParams* p, const SPMExtrusion& ext, std::vector<SPMFigure>* figures, const SPMReport& report);

// The parts of DrawExtrusion, at scale s (model units per pattern unit). DrawExtKeyH fills the
// hole polygon (36 points, pattern units) or leaves it empty, reporting a hole that fits nowhere.
// DrawExtBase is false, having said so and added nothing, when a face of the base cannot be
// triangulated; DrawExtrusion then draws the relief as without a base.
void DrawExtKeyH(const SPMParams& p, const SPMExtrusion& ext, double s, std::vector<CPt2D<float>>* hole,
                 const SPMReport& report);
void DrawExtFace(const SPMParams& p, const SPMExtrusion& ext, double s, const std::vector<CPt2D<float>>& hole,
                 std::vector<SPMFigure>* figures, const SPMReport& report);
void DrawExtSupt(const SPMParams& p, const SPMExtrusion& ext, double s, std::vector<SPMFigure>* figures);
bool DrawExtBase(const SPMParams& p, const SPMExtrusion& ext, double s, const std::vector<CPt2D<float>>& hole,
                 std::vector<SPMFigure>* figures, const SPMReport& report);

// Writes the scene as <folder>/<stem>_Extrusion.stl and the same name with the extension obj; the
// stem is the photo name, or "Text" in text mode. Returns the files that could not be written.
std::vector<std::wstring> SaveExtrusion(const CGLObject& scene, const std::wstring& folder, const std::wstring& stem);

}  // namespace QOR
