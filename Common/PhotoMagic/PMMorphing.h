#pragma once
// Morphing: a solid showing the first picture seen from the front and the second from the side,
// the intersection of the two silhouettes extruded across each other.
#include "Foundation/Records.h"
#include "Mesh/Cube.h"
#include "Mesh/Pt3D.h"
#include "PhotoMagic/PMFigure.h"
#include "PhotoMagic/PMSettings.h"

#include <functional>
#include <string>
#include <vector>

namespace QOR {

class CFltImg;
class CGLObject;

// Progress of a long computation: step of max with a message; returns false when the user
// cancelled. Empty: never cancelled.
struct SPMProgress {
    std::function<bool(int step, int max, const std::wstring& message)> update;
    bool Update(int step, int max, const std::wstring& message) const { return !update || update(step, max, message); }
};

// The morph in voxel units (x along the first picture's columns, y along the second's, z up):
// the whole soup (nine floats a triangle) and its box; for a text morph also the letters above
// their cuts, the cut lines (closed, counter-clockwise seen from above) and the base outline.
struct SPMMorph {
    std::vector<float> soup, upper;
    std::vector<std::vector<CPt3D<float>>> baselines;
    std::vector<CPt2D<float>> baseOutline;
    CCube<float> box;
    bool text = false;
};

// One pair of a text morph: text 1's part and text 2's part (one letter on the side with fewer
// letters, a chunk of the other), and the blanks before it in text 1 and in text 2, which move
// the pair along x and along y.
struct SPMLetterPair {
    std::wstring part1, part2;
    int blanks1 = 0, blanks2 = 0;
};

// Pairs the letters of the two texts (upper-cased, trimmed): each letter of the text with fewer
// letters takes round(k x ratio) letters of the other so far, blanks inside a chunk kept.
std::vector<SPMLetterPair> PMPairLetters(const std::wstring& text1, const std::wstring& text2);

// The text morph: every pair rendered at size 200, carved, placed along the diagonal, cut at the
// baseline (PM_MOR_TB percent of its height) and joined by a base outline; progress "Letter n"
// per character of the shorter text. A cancel or a failure keeps the letters done, without base
// outline. False, with the reason through the report, for an empty text, a missing raster, a
// cancel or a failure.
bool MorphText(SPMParams* p, const std::wstring& text1, const std::wstring& text2, const SFontInfo& font,
               IPMTextRaster* raster, SPMMorph* morph, const SPMProgress& progress, const SPMReport& report);

// The sampling gap of a photo morph: 1 + the integer part of (w1 h1 w2 h2)^(1/4) / 100.
int PMMorphGap(int w1, int h1, int w2, int h2);

// The photo morph: carves the two photos' silhouettes (PM_MOR_POS: the object is what differs
// from the border), builds the surface and simplifies each of its bodies to a tenth (a body that
// would no longer enclose its volume keeps its carved faces); steps "Step 1" to "Step 3"
// of 3 through the progress, a cancel leaving the soup as far as it came. Sets the box and the
// derived sizes PM_MOR_MX and PM_MOR_MY. False, with the reason through the report, for a missing
// photo, a photo without an object, when memory runs out, or when cancelled.
bool MorphPhoto(SPMParams* p, const CFltImg* photo1, const CFltImg* photo2, SPMMorph* morph,
                const SPMProgress& progress, const SPMReport& report);

// The morph the settings ask for: the two photos (PM_MOR_PH) or the two texts; the results are
// emptied first.
bool CalcMorphing(SPMParams* p, const CFltImg* photo1, const CFltImg* photo2, const std::wstring& text1,
                  const std::wstring& text2, const SFontInfo& font, IPMTextRaster* raster, SPMMorph* morph,
                  const SPMProgress& progress, const SPMReport& report);

// The preview: the soup (a text morph with a base: the letters above their cuts) scaled to the
// model sizes as one basic shape "Text" (white, yellow for text), and for a text morph with a base
// thickness the "Base": walls under the cuts, the base top, side and bottom. False when the soup
// is empty.
bool DrawMorphing(const SPMParams& p, const SPMMorph& morph, std::vector<SPMFigure>* figures);

// Writes the scene as <folder>/<base>_Morphing.stl, and in text mode also as .obj; returns the
// files not written.
std::vector<std::wstring> SaveMorphing(const CGLObject& scene, const std::wstring& folder, const std::wstring& base,
                                       bool textMode);

}  // namespace QOR
