#pragma once
// The photo jigsaw: relief pieces whose top follows the photo's brightness, cut by random
// spline tabs, with an optional chamfer along the bottom edge.
#include "Display/FltImg.h"
#include "Geom2D/NCSpl.h"
#include "Mesh/Pt3D.h"
#include "PhotoMagic/PMFigure.h"
#include "PhotoMagic/PMSettings.h"

#include <random>
#include <string>
#include <vector>

namespace QOR {

class CGLObject;

// The random patterns of the puzzle (and the pillars' random depths) come from a generator the
// caller owns: the panel seeds it once, tests seed it to repeat a pattern.
using PMRandom = std::mt19937;

// One computation: the working image (the photo shrunk to the resolution; empty when the photo
// is used at its size), its size, the cut lines (XS - 1 vertical, then YS - 1 horizontal; pixels,
// y down) and per piece, row by row from the top, the rim and the surface triangles (x in pixels,
// y flipped to grow upward, z the brightness scaled to 0..1).
struct SPMPuzzle {
    CFltImg work;
    int w = 0, h = 0;
    std::vector<std::vector<CPt2D<float>>> cuts;
    std::vector<std::vector<CPt3D<float>>> rims;
    std::vector<std::vector<CPt3D<float>>> surfaces;
    void Clear()
    {
        work.Free();
        w = h = 0;
        cuts.clear();
        rims.clear();
        surfaces.clear();
    }
};

// Derives PM_PUZ_MY, draws the corner and tab codes from rng (corners % 9, then horizontal edges
// % 4, then vertical edges % 4, row by row) and builds every piece. False, everything cleared and
// the reason through the report, without a photo, for a grid of fewer than 2 x 2 pixels, when
// shrinking fails, or when a piece cannot be triangulated (named by its number).
bool CalcPuzzle(SPMParams* p, const CFltImg* photo, PMRandom* rng, SPMPuzzle* puz, const SPMReport& report);

// Triangulates the outline over the image and appends its rim and surface to puz; false, nothing
// appended, when the triangulation fails.
bool CalcPuzSurf(const float* img, int w, int h, float low, float high, const std::vector<CPt2D<float>>& outline,
                 SPMPuzzle* puz);

// Appends the spline sampled with samples / (knots - 1) points a segment; reversed, the run
// starts at the last knot and stops short of the first.
void SplToPyln(CNCSpl<float>& spline, bool reverse, int samples, std::vector<CPt2D<float>>* out);

// One basic shape per piece, "Part_" and its zero-padded number: top, chamfer band, walls and
// bottom, coloured from the photo when it has true colour. False when there is no piece.
bool DrawPuzzle(const SPMParams& p, const SPMPuzzle& puz, const CFltImg* photo, std::vector<SPMFigure>* figures);

// Writes every figure of the scene as <photo>_STL/<name>.stl in place, the spread-out scene as
// <photo>_STL/AllInOne.stl and (true colour) <photo>_OBJ/AllInOne.obj, then (true colour) every
// figure as <photo>_OBJ/<name>.obj in place, and the cut drawing as <photo>_Pillar.dxf, .shp and
// .svg in the folder. Writes nothing for a scene without figures. Returns the files not written.
std::vector<std::wstring> SavePuzzle(const SPMParams& p, const SPMPuzzle& puz, bool trueColour, CGLObject* scene,
                                     CNebFile* doc, const std::wstring& folder, const std::wstring& photoName);

// "Part_" style numbers: n (1-based) zero-padded to the decimal digits of count.
std::string PMPartNumber(int n, int count);

}  // namespace QOR
