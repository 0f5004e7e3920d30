#pragma once
// The one tracer of the photo-magic generators: a photo or a line of text to closed outlines.
#include "Foundation/Records.h"
#include "Geom2D/Pt2D.h"
#include "PhotoMagic/PMFigure.h"

#include <string>
#include <vector>

namespace QOR {

class CFltImg;

// What is traced: the first photo (may be null) or the text in the font through the raster.
struct SPMSource {
    const CFltImg* photo = nullptr;
    std::wstring text;
    SFontInfo font{12, 70, 90, 700, "Arial"};
    IPMTextRaster* raster = nullptr;
};

// Photo mode traces the photo's float plane at the midpoint of its lowest and highest value;
// text mode renders the text at size 200 in the font (its point size is not used) and traces the
// glyph raster at 50. Five smoothing passes; outlines of fewer than 3 points are dropped, one
// that crosses or touches itself is cut into its loops turning as it does (UntwistRim), specks go
// (DropSpecks); the outlines keep their order. Points are pixels, x right, y down, closed without a repeated point.
// The list is replaced; false, list empty and the reason through the report, when no outline
// results (no photo, empty text, a uniform photo, a text of blanks).
bool CalcBoundary(const CFltImg* photo, bool photoMode, const std::wstring& text, const SFontInfo& font,
                  IPMTextRaster* raster, std::vector<std::vector<CPt2D<float>>>* outlines, const SPMReport& report);

}  // namespace QOR
