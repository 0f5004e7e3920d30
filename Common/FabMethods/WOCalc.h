#pragma once
// The data the Plate, Relief and Spin previews need, computed from the model mesh: the plate
// faces, the relief depth and height maps, and the spin body between the cap and base cuts.
// All in mesh coordinates; the previews and writers apply the model scale.
#include "FabMethods/WOModel.h"
#include "FabMethods/WOSettings.h"

namespace QOR {

// The plate faces: with reset the ratio goes back to 1 and a model of 1000 or more planar
// faces is simplified to 100 triangles; without, a ratio below 1 simplifies to that fraction of
// the faces. The ratio afterwards is the kept fraction (the caller shows ValToStr of it).
// False, plate faces empty, with "Failed to simplify the mesh." when simplification fails.
bool CalcPlateMesh(SWOModel* model, bool reset, const SWOReport& report);

// The relief resolution m for a face count: trunc(sqrt(faces / 2)) held to 400 .. 2000.
int ReliefResolution(int faceCount);
// The map size (m + 6) x (q + 6) for the view's width and height; false when the view has no
// width (or is so narrow that the map would be absurdly tall), sizes untouched.
bool ReliefMapSize(int faceCount, float width, float height, int* mapWidth, int* mapHeight);

// Depth maps of the model along the relief direction (a double-sided relief: map 0 along the
// axis's positive direction, map 1 along its negative one), 3-pixel zero border, relief
// rectangles cleared. False with a message, maps freed, for a model without extent across the
// view or when memory runs out.
bool CalcReliefODmap(const SWOSettings& s, SWOModel* model, const SWOReport& report);
// Height maps from the depth maps: the bury offset subtracted (clamped at 0), the outline
// smoothed by 5 x 5 means, the relief rectangles set (for a double-sided relief their union),
// inverted for a negative relief. False for an empty depth map or when memory runs out.
bool CalcReliefPDmap(const SWOSettings& s, SWOModel* model, const SWOReport& report);
// Every non-empty height map in use becomes its maximum minus itself.
void InvertReliefPDmap(const SWOSettings& s, SWOModel* model);

// The spin body: the model cut below the cap line (WO_SC percent under the top) and above the
// base line (WO_SB percent over the bottom), with the contours of each cut made. The model's
// shells of no volume are left out (ShellsForCut) and counted in spinFlatShells.
void CalcSpin(const SWOSettings& s, SWOModel* model);

}  // namespace QOR
