/*
 * Prepares everything the balloon shells are drawn from: two photo grids, a template grid of the
 * same size, and the inflated, triangulated pieces of the template's bright area. CalcBln works in
 * a fixed order: it measures the threshold on the whole template, crops the images, picks one grid
 * size, resizes to it, and only then inflates and traces. Rings and triangles are filled in the
 * last loop, after the last possible failure, so a failed call leaves no pieces, though its images
 * may be half made.
 */
#include "Litho/BalloonProfile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>

#include "Filter/Morphology.h"
#include "Foundation/Binder.h"
#include "Geom2D/Triangulate.h"
#include "Image/ImgStatistics.h"
#include "Segment/Balloon.h"
#include "Segment/BoundaryTrace.h"
#include "Segment/TriangulateRing.h"

namespace QOR {

namespace {

// The centre crop of a w x h image to the aspect q (width / height), bounds rounded as
// trunc(x + 0.5); the end is exclusive.
CRect<int> BalloonCentreCrop(int w, int h, float q)
{
    // Exactly one axis is cut. A 400 x 300 image and q = 1 give columns 50 to 350 and all rows.
    if (static_cast<float>(w) / static_cast<float>(h) <= q)
        return CRect<int>(0, static_cast<int>((h - w / q) * 0.5 + 0.5), w, static_cast<int>((w / q + h) * 0.5 + 0.5));
    return CRect<int>(static_cast<int>((w - h * q) * 0.5 + 0.5), 0, static_cast<int>((h * q + w) * 0.5 + 0.5), h);
}

bool BalloonUsable(const CFltImg& img) { return img.Data() && img.Width() >= 2 && img.Height() >= 2; }

// A grid count from a length and the pitch, kept within a sane range for absurd values.
int64_t BalloonGridCount(double length, double pitch)
{
    // Rounds to the nearest count: 100 mm at a pitch of 0.3 gives 333. The negated test also turns
    // NaN into 0, and the cap keeps the products W * H and W * tallest in CalcBln within 64 bits.
    const double n = length / pitch + 0.5;
    if (!(n > 0))
        return 0;
    return n > 1e9 ? int64_t(1000000000) : static_cast<int64_t>(n);
}

}  // namespace

void SLithoBalloon::Clear()
{
    m_blnTemplate.Free();
    m_blnPhoto1.Free();
    m_blnPhoto2.Free();
    m_blnRings.clear();
    m_blnTriangles.clear();
}

bool CalcBln(const SLithoParams& p, const CFltImg& tmpl, const CRect<int>& templateRect,
             const std::vector<CFltImg>& photos, SLithoBalloon* out, const SLithoReport& report)
{
    // This frees the old images first, so neither the template nor the photos passed in may belong
    // to *out.
    out->Clear();
    auto stop = [&](const char* why) {
        report.Message(why);
        return false;
    };
    const std::string rule = LithoBrokenRule(p);
    if (!rule.empty()) {
        report.Message(FillIn(report.Tr(QOR_UI_TEXT("Invalid lithophane setting: %s")), {report.Tr(rule.c_str())}));
        return false;
    }
    if (templateRect.IsEmpty())
        return stop(QOR_UI_TEXT("The balloon template has no selected region."));
    if (!BalloonUsable(tmpl))
        return stop(QOR_UI_TEXT("The balloon template is too small."));
    // Entries without data or width are passed over silently; one that has pixels but is under 2 x
    // 2 stops the whole call.
    for (const CFltImg& photo : photos)
        if (photo.Data() && photo.Width() > 0 && !BalloonUsable(photo))
            return stop(QOR_UI_TEXT("A photo is too small for the balloon."));

    // Only the grey values of the template count.
    out->m_blnTemplate = tmpl;
    out->m_blnTemplate.RemoveTrueColor();
    const int tw = out->m_blnTemplate.Width(), th = out->m_blnTemplate.Height();
    const CRect<int> whole(0, 0, tw, th);
    float lo = 0, hi = 0;
    ImgMinMax(out->m_blnTemplate.Data(), tw, th, whole, &lo, &hi);
    // The threshold and the border mean come from the uncropped template, so the selected region
    // does not shift what counts as bright.
    const float t = (lo + hi) * 0.5f;
    const float borderMean = ImgBoundaryMean(out->m_blnTemplate.Data(), tw, th, whole);

    const int photoCount = static_cast<int>(std::count_if(photos.begin(), photos.end(), BalloonUsable));
    const bool withPhotos = photoCount > 0;
    if (withPhotos) {
        const float a = static_cast<float>(tw) / static_cast<float>(th);
        CFltImg* targets[2] = {&out->m_blnPhoto1, &out->m_blnPhoto2};
        int taken = 0;
        for (const CFltImg& photo : photos) {
            // The first usable photo becomes the front and the second the back; further ones are
            // ignored.
            if (!BalloonUsable(photo) || taken == 2)
                continue;
            CFltImg grey = photo;
            grey.RemoveTrueColor();
            const CRect<int> crop = BalloonCentreCrop(grey.Width(), grey.Height(), a);
            if (crop.IsEmpty() || !grey.Crop(targets[taken], crop))
                return stop(QOR_UI_TEXT("A photo cannot be cropped to the template's shape."));
            ++taken;
        }
    }

    // Cut the working images: the template to its region, the photos to the region's aspect.
    const float d = static_cast<float>(templateRect.Width()) / static_cast<float>(templateRect.Height());
    CFltImg* working[3] = {&out->m_blnTemplate, &out->m_blnPhoto1, &out->m_blnPhoto2};
    for (int i = 0; i < 3; ++i) {
        CFltImg& img = *working[i];
        // The photos are filled in order, so the first empty image ends the list.
        if (img.IsEmpty())
            break;
        const CRect<int> all(0, 0, img.Width(), img.Height());
        // Photos are cut about their own centre, wherever the region lies in the template. For a
        // 400 x 200 template with a 100 x 100 region, a 600 x 600 photo becomes 600 x 300 above
        // and 300 x 300 here.
        const CRect<int> cut = i == 0 ? templateRect : BalloonCentreCrop(img.Width(), img.Height(), d);
        if (cut.left == all.left && cut.top == all.top && cut.right == all.right && cut.bottom == all.bottom)
            continue;
        if (cut.IsEmpty() || !img.Crop(&img, cut))
            return stop(i == 0 ? QOR_UI_TEXT("The template's region cannot be cut out.") : QOR_UI_TEXT("A photo cannot be cropped to the template's region."));
    }

    // The grid, never taller than the tallest working image.
    int64_t W = BalloonGridCount(p.m_modelX, p.m_resolution), H = BalloonGridCount(p.m_modelZ, p.m_resolution);
    int tallest = 0;
    for (const CFltImg* img : working)
        tallest = std::max(tallest, img->IsEmpty() ? 0 : img->Height());
    // Caps the rows at the available detail and keeps the aspect: a 1000 x 2000 grid with a
    // tallest image of 500 rows becomes 250 x 500. H cannot be 0 here, since tallest is at least
    // 0.
    if (tallest < H) {
        W = W * tallest / H;
        H = tallest;
    }
    if (W < 2 || H < 2)
        return stop(QOR_UI_TEXT("The balloon grid is too small."));
    // With both sides at least 2, this limit also guarantees that W and H fit in an int.
    if (W * H > (int64_t(1) << 27))
        return stop(QOR_UI_TEXT("Insufficient memory."));
    const int gw = static_cast<int>(W), gh = static_cast<int>(H);
    const CRect<int> grid(0, 0, gw, gh);

    if (!out->m_blnTemplate.Resize(&out->m_blnTemplate, gw, gh, 1))
        return stop(QOR_UI_TEXT("The template cannot be resized to the balloon grid."));
    if (!withPhotos) {
        // The template's mask, widened by 3 cells.
        CFltImg mask;
        mask.Alloc(gw, gh);
        const float* src = out->m_blnTemplate.Data();
        float* m = mask.Data();
        for (size_t i = 0; i < size_t(gw) * size_t(gh); ++i)
            m[i] = src[i] > t ? 1.0f : 0.0f;
        out->m_blnPhoto1.Alloc(gw, gh);
        // Outline points are read from truncated cells that may lie just outside the bright area;
        // the widening lets them read the same 1 as the inside.
        ImgDilation(mask.Data(), gw, gh, grid, out->m_blnPhoto1.Data(), gw, gh, grid, 1.0f, 3.0);
    } else if (!out->m_blnPhoto1.Resize(&out->m_blnPhoto1, gw, gh, 1)) {
        return stop(QOR_UI_TEXT("A photo cannot be resized to the balloon grid."));
    }
    // The copy has to come before the flip below, so that with a single photo the back keeps it
    // unflipped. The mask made without photos is not flipped at all, as it must stay aligned with
    // the outlines.
    if (photoCount < 2)
        out->m_blnPhoto2 = out->m_blnPhoto1;
    else if (!out->m_blnPhoto2.Resize(&out->m_blnPhoto2, gw, gh, 1))
        return stop(QOR_UI_TEXT("A photo cannot be resized to the balloon grid."));
    if (withPhotos)
        out->m_blnPhoto1.Flip(true);

    // The inflated heights, the outlines and one triangulated region per outline with its holes.
    std::vector<float> heights(size_t(gw) * size_t(gh), 0.0f);
    // Inflation, tracing and the mask share the threshold t; a different value in one of them
    // would part the heights from the outlines.
    ImgBalloon(out->m_blnTemplate.Data(), gw, gh, grid, heights.data(), gw, gh, grid, bind2nd(std::greater<float>(), t));
    std::vector<std::vector<CPt2D<float>>> loops;
    ImgTraceBoundary(out->m_blnTemplate.Data(), gw, gh, grid, t, 5, &loops);
    // When the template's border is bright on average, the shape runs to the edge, so the grid's
    // frame is added as an outline of its own.
    if (borderMean > t) {
        const float r = static_cast<float>(gw - 1), b = static_cast<float>(gh - 1);
        loops.push_back({{0, 0}, {r, 0}, {r, b}, {0, b}});
    }
    std::vector<CRing2D<float>> regions;
    GenerateRing(&loops, std::vector<bool>(loops.size(), true), &regions, nullptr);
    for (const CRing2D<float>& region : regions) {
        CRing3D<float> rims;
        std::vector<CPt3D<float>> triangles;
        // A region that yields no triangles is left out of both lists, which keeps rings and
        // triangles paired by index.
        if (ImgTriangulateRing(heights.data(), gw, gh, grid, region, &rims, &triangles) <= 0)
            continue;
        out->m_blnRings.push_back(std::move(rims));
        out->m_blnTriangles.push_back(std::move(triangles));
    }
    // The result is true even if no piece was found; DrawBln reports that case.
    return true;
}

}  // namespace QOR
