/*
 * Screens a region with lines at a free angle: it is turned into a work buffer, screened along the
 * columns there and turned back by the opposite angle. Both buffers live for one call, and a
 * quarter turn needs neither.
 */
#include "Filter/HalftoneAngled.h"

#include "Filter/Rotate.h"
#include "Foundation/Report.h"
#include "Geom2D/Pt2D.h"
#include "Image/Halftone.h"
#include "Image/Region.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

namespace QOR {

template <class T>
void ImgHalftoneLine(const T* src, int w, int h, const CRect<int>& roi, T* dst, int dw, int dh,
                     const CRect<int>& droi, bool flag, int b, int c, double angle)
{
    if (b < 1 || c < 1)
        return;
    const CRect<int> S = ClipToImage(w, h, roi);
    const CRect<int> D = ClipToImage(dw, dh, droi);
    if (S.IsEmpty())
        return;
    // Hundredths of a degree, rounded half away from zero; whole turns change nothing, so the
    // angle is reduced first and stays within int.
    const double hundredths = std::fmod(angle * 18000 / kPi, 36000.0);
    if (!std::isfinite(hundredths))
        return;
    const int t = static_cast<int>(std::lround(hundredths));
    // The remainder is zero for either sign of t, so 90, 270, -90 and -270 degrees are all
    // screened directly, without resampling.
    if ((t - 9000) % 18000 == 0) {
        ImgHalftoneLine(src, w, h, S, dst, dw, dh, D, flag, b, c);
        return;
    }
    const double a = angle - kHalfPi;
    const double W = S.Width(), H = S.Height();
    // Bounding box of the turned region, rounded to whole pixels. At angle 0 a region 200 wide and
    // 100 high gives G = 100 and F = 200.
    const int64_t G = int64_t(std::fabs(std::sin(a)) * H + std::fabs(std::cos(a)) * W + 0.5);
    const int64_t F = int64_t(std::fabs(std::cos(a)) * H + std::fabs(std::sin(a)) * W + 0.5);
    std::vector<T> work, screened;
    try {
        // Box corners the turned region does not reach keep its first pixel, so the screen meets a
        // tone of the image there.
        work.assign(size_t(G * F), src[ptrdiff_t(S.top) * w + S.left]);
        screened.assign(size_t(G * F), T(0));
    } catch (const std::bad_alloc&) {
        ReportError("ImgHalftoneLine", "Insufficient memory.");
        return;
    }
    const CRect<int> area(0, 0, int(G), int(F));
    ImgRotate(src, w, h, S, work.data(), int(G), int(F), area, 9000 - t, true);
    ImgHalftoneLine(work.data(), int(G), int(F), area, screened.data(), int(G), int(F), area, flag, b, c);
    ImgRotate(screened.data(), int(G), int(F), area, dst, dw, dh, D, t - 9000, false);
}

template void ImgHalftoneLine<float>(const float*, int, int, const CRect<int>&, float*, int, int,
                                     const CRect<int>&, bool, int, int, double);

}  // namespace QOR
