#pragma once
// Painting layers: a photo halftoned per colour channel into on/off cells, each on cell a box of
// the colour-layer thickness, fitting into pockets of a framed base plate.
#include "Image/Img2D.h"
#include "PhotoMagic/PMFigure.h"
#include "PhotoMagic/PMSettings.h"

#include <string>
#include <vector>

namespace QOR {

class CFltImg;
class CGLObject;

// The layer images, nx x ny cells from the photo's top row, 1 on and 0 off: one (grey photo) or
// three (red, green, blue; true colour).
struct SPMPainting {
    CImg2D<short> layer[3];
    bool colour = false;
    int nx = 0, ny = 0;
    bool Empty() const { return layer[0].IsEmpty(); }
};

// The gap that keeps two pockets meeting only at a corner apart, so that the base stays a
// 2-manifold solid (far below any nozzle).
inline constexpr double kPMPaintHair = 0.01;

// Derives PM_PAT_MY from the photo's proportions, resamples the photo to the cell grid and
// halftones every channel by error diffusion. False, the layers empty and the reason through the
// report, without a photo, for a pixel size too big for the model, or when resampling fails.
bool CalcPainting(SPMParams* p, const CFltImg* photo, SPMPainting* paint, const SPMReport& report);

// The figures: one box figure per layer that has an on cell ("White", or "Red", "Green",
// "Blue"), then the "Base" with a pocket under every on stripe. False when there are no layers.
bool DrawPainting(const SPMParams& p, const SPMPainting& paint, std::vector<SPMFigure>* figures);

// Writes every figure of the scene as <folder>/<photo name>_STL/<figure name>.stl, turned for
// printing face down: the figure named "Base" upside down and lifted by PM_PAT_CL, the others
// mirrored in y; the scene is turned back afterwards. Returns the files not written (the
// sub-folder's path when it cannot be made).
std::vector<std::wstring> SavePainting(const SPMParams& p, CGLObject* scene, CNebFile* doc, const std::wstring& folder,
                                       const std::wstring& photoName);

// Makes <folder>/<sub> when missing (default mode); its path, or empty when it cannot be made.
std::wstring PMMakeSubFolder(const std::wstring& folder, const std::wstring& sub);

}  // namespace QOR
