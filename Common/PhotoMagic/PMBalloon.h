#pragma once
// The balloon: a photo's silhouette inflated into a cushion with a mirrored back.
#include "Geom2D/Rect.h"
#include "Mesh/Cube.h"
#include "Mesh/Pt3D.h"
#include "Mesh/Ring3D.h"
#include "PhotoMagic/PMFigure.h"
#include "PhotoMagic/PMSettings.h"

#include <string>
#include <vector>

namespace QOR {

class CFltImg;
class CGLObject;

// The inflated pieces in pixels of the sampled photo (x right, y up, z the inflation height):
// the rims and the surface triangles (three points each) of every region, and their box.
struct SPMBalloon {
    std::vector<CRing3D<float>> rims;
    std::vector<std::vector<CPt3D<float>>> surfaces;
    CCube<float> box;
    CSize2D<int> grid;   // the size the photo was sampled at
};

// Derives the model size Z from the photo's proportions (stored in p), samples the photo at the
// resolution (shrinking only), inflates the pixels above its mid level (the background when the
// border is brighter), traces their outlines as simple loops without specks (SimplifyOutlines)
// that meet nowhere (PartTouchingOutlines) and triangulates every region over the height map.
// False, with the reason through the report, when nothing results; a region that cannot be
// triangulated is left out and reported.
bool CalcBalloon(SPMParams* p, const CFltImg* photo, SPMBalloon* bal, const SPMReport& report);

// The front, the mirrored back and the seams of every piece as one basic shape "PM_Model":
// width model size X, depth the inflation times the expansion plus 0.1 on either side. The
// coordinates are the stored ones (PMStored): faces that storing would leave without area are
// left out or split with a neighbour (PMSplitFlatFaces), and a seam quad that is no longer one
// is drawn as its triangles, after the back. False when there is nothing to draw.
bool DrawBalloon(const SPMParams& p, const SPMBalloon& bal, SPMFigure* fig);

// Writes the scene as <folder>/<photo name>_Balloon.stl; returns the files not written.
std::vector<std::wstring> SaveBalloon(const CGLObject& scene, const std::wstring& folder, const std::wstring& photoName);

}  // namespace QOR
