/*
 * Turns a photo's float plane or a rendered line of text into closed outlines. Both modes end in
 * the same boundary tracer and the same simplification; they differ in pixel type and in how the
 * threshold is found.
 */
#include "PhotoMagic/PMTracer.h"

#include "Display/FltImg.h"
#include "Geom2D/SimpleOutlines.h"
#include "Image/ImgStatistics.h"
#include "PhotoMagic/PMGeometry.h"
#include "Segment/BoundaryTrace.h"

namespace QOR {

bool CalcBoundary(const CFltImg* photo, bool photoMode, const std::wstring& text, const SFontInfo& font,
                  IPMTextRaster* raster, std::vector<std::vector<CPt2D<float>>>* outlines, const SPMReport& report)
{
    outlines->clear();
    if (photoMode) {
        if (!photo || photo->Width() <= 0 || photo->Height() <= 0 || !photo->Data()) {
            report.Say(QOR_UI_TEXT(L"No photo is loaded."));
            return false;
        }
        const int w = photo->Width(), h = photo->Height();
        const CRect<int> region(0, 0, w, h);
        float lo = 0, hi = 0;
        ImgMinMax(photo->Data(), w, h, region, &lo, &hi);
        // Values from 10 to 200 are split at 105, so the level follows the photo's own range and
        // not a fixed brightness.
        const float threshold = (lo + hi) * 0.5f;
        if (lo < hi)   // a uniform photo has no boundary
            ImgTraceBoundary<float, float>(photo->Data(), w, h, region, threshold, 5, outlines);
    } else {
        if (text.empty()) {
            report.Say(QOR_UI_TEXT(L"The text is empty."));
            return false;
        }
        CImg2D<char> image;
        // The order of the tests matters: the raster is checked before it is called, and the image
        // is looked at only after it has been filled.
        if (!raster || !raster->GetTextImage(text, font, 200, &image) || !image.Ptr()) {
            report.Say(QOR_UI_TEXT(L"The text cannot be rendered."));
            return false;
        }
        ImgTraceBoundary<char, float>(image.Ptr(), image.Width(), image.Height(),
                                      CRect<int>(0, 0, image.Width(), image.Height()), char(50), 5, outlines);
    }
    // The walls and caps are built on simple rims: a twist that smoothing left in a thin
    // feature goes (the outlines keep their order).
    SimplifyOutlines(outlines);
    // Tested after the simplification, which can drop outlines too; a uniform photo, which skipped
    // the tracing, also ends here.
    if (outlines->empty()) {
        report.Say(photoMode ? QOR_UI_TEXT(L"The photo shows no outline.") : QOR_UI_TEXT(L"The text shows no outline."));
        return false;
    }
    return true;
}

}  // namespace QOR
