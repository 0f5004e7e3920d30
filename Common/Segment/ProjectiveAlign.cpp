/*
 * Registers two images by a homography and, on top of that, fuses them into one picture that
 * favours the locally sharper source. Block motion supplies candidate point pairs, a correlation
 * and corner filter thins them, and the survivors go to the homography fit. The fusion runs that
 * registration first, warps image 1 into a float buffer, and compares smoothed local variances of
 * the buffer and image 2 pixel by pixel. The destination is written in the last loop, after each
 * step that can return false.
 */
#include "Segment/ProjectiveAlign.h"

#include "Filter/HarrisCorner.h"
#include "Filter/Isef.h"
#include "Filter/ProjectiveWarp.h"
#include "Filter/TemplateMatch.h"
#include "Filter/VarianceFilter.h"
#include "Foundation/Report.h"
#include "Image/Region.h"
#include "Segment/Homography.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

namespace QOR {

namespace {

// The largest Harris strength (filter size 9) of the image over the area; false when the area is
// under 19 x 19 pixels.
template <class T>
bool MaxCornerStrength(const T* img, int w, int h, const CRect<int>& area, float* maximum)
{
    if (area.Width() < 19 || area.Height() < 19)
        return false;
    // The buffer has the area's own size, so the strengths go to a region starting at (0, 0) while
    // the image is still read at the area's absolute position.
    std::vector<float> strength(size_t(area.Width()) * size_t(area.Height()), 0.0f);
    ImgHarrisCornerStrength(img, w, h, area, strength.data(), area.Width(), area.Height(),
                            CRect<int>(0, 0, area.Width(), area.Height()), 9);
    *maximum = *std::max_element(strength.begin(), strength.end());
    return true;
}

}  // namespace

template <class T>
bool ImgProjAlign(const T* img1, int w1, int h1, const CRect<int>& roi1, const T* img2, int w2, int h2,
                  const CRect<int>& roi2, double* H)
{
    const CRect<int> R1 = ClipToImage(w1, h1, roi1);
    const CRect<int> R2 = ClipToImage(w2, h2, roi2);
    if (R1.IsEmpty())
        return false;
    const int W = R1.Width(), Ht = R1.Height();
    // The shorter side keeps 30 nodes and the longer one gets proportionally more: a 600 x 400
    // region gives 45 x 30. The product is formed in 64 bits so that a large side cannot overflow
    // it.
    int nWinX = 30, nWinY = 30;
    if (Ht < W)
        nWinX = int(int64_t(30) * W / Ht);
    else if (W < Ht)
        nWinY = int(int64_t(30) * Ht / W);
    std::vector<CPt2D<int>> points, disp;
    std::vector<float> scores;
    if (!ImgMotion(img1, w1, h1, R1, img2, w2, h2, R2, W / 10, Ht / 10, W / 20, Ht / 20, W / 500, Ht / 500, W / 30,
                   Ht / 30, W / 600, Ht / 600, W / 1000, Ht / 1000, nWinX, nWinY, &points, &disp, &scores))
        return false;
    // Each tested area is 2 * hx + 19 pixels wide: W = 600 gives hx = 10 and 39 pixels. With hx =
    // 0 it is exactly the 19 that MaxCornerStrength needs, so clipping at a region edge then
    // discards the point.
    const int hx = W / 60, hy = Ht / 60;
    std::vector<CPt2D<int>> pts1, pts2;
    for (size_t k = 0; k < points.size(); ++k) {
        // Written as a negated comparison so that a NaN score is rejected as well.
        if (!(scores[k] >= 0.8f))
            continue;
        const CPt2D<int> p = points[k], d = disp[k];
        CRect<int> area2(p.x - hx - 9, p.y - hy - 9, p.x + hx + 10, p.y + hy + 10);
        CRect<int> area1 = area2;
        // The match in image 1 lies at p + d, so the shift must come before the clip to R1.
        area1.Offset(d);
        area1 &= R1;
        area2 &= R2;
        float m1 = 0, m2 = 0;
        if (!MaxCornerStrength(img1, w1, h1, area1, &m1) || !(m1 >= 10000))
            continue;
        if (!MaxCornerStrength(img2, w2, h2, area2, &m2) || !(m2 >= 10000))
            continue;
        // Image 1 points go first and image 2 points second, which makes the fitted matrix map
        // image 2 onto image 1.
        pts1.push_back(p + d);
        pts2.push_back(p);
    }
    if (pts1.empty())
        return false;
    // The fit goes into a local array, so H keeps its old values when the fit fails.
    double fitted[9];
    if (!CalcHomography(pts1.data(), pts2.data(), int(pts1.size()), fitted))
        return false;
    std::copy(fitted, fitted + 9, H);
    return true;
}

template <class T>
bool ImgAllFocus(const T* img1, int w1, int h1, const CRect<int>& roi1, const T* img2, int w2, int h2,
                 const CRect<int>& roi2, T* dst, int dw, int dh, const CRect<int>& droi)
{
    const CRect<int> R1 = ClipToImage(w1, h1, roi1);
    const CRect<int> R2 = ClipToImage(w2, h2, roi2);
    const CRect<int> Rd = ClipToImage(dw, dh, droi);
    double H[9];
    if (!ImgProjAlign(img1, w1, h1, R1, img2, w2, h2, R2, H))
        return false;
    // The caller passes one size; only the part all three regions share is fused.
    const int W = std::min({R1.Width(), R2.Width(), Rd.Width()});
    const int Ht = std::min({R1.Height(), R2.Height(), Rd.Height()});
    if (W <= 0 || Ht <= 0)
        return false;
    std::vector<float> aligned, a, b;
    try {
        aligned.resize(size_t(W) * size_t(Ht));
        a.resize(aligned.size());
        b.resize(aligned.size());
    } catch (const std::bad_alloc&) {
        ReportError("ImgAllFocus", "Insufficient memory.");
        return false;
    }
    // Image 1 seen in the destination's frame, warped into a buffer whose pixel (i, j) stands for
    // destination pixel (Rd.left + i, Rd.top + j): the homography is moved by that corner.
    const double L = Rd.left, Tp = Rd.top;
    // This is H times a translation by (L, Tp). With H the identity and the corner at (10, 5), the
    // last column becomes (10, 5, 1), so buffer pixel (0, 0) samples image 1 at (10, 5).
    const double Hb[9] = {H[0], H[1], H[0] * L + H[1] * Tp + H[2], H[3], H[4], H[3] * L + H[4] * Tp + H[5],
                          H[6], H[7], H[6] * L + H[7] * Tp + H[8]};
    const CRect<int> grid(0, 0, W, Ht);
    ImgProjDefm(img1, w1, h1, R1, aligned.data(), W, Ht, grid, Hb, true);
    const CRect<int> R2used(R2.left, R2.top, R2.left + W, R2.top + Ht);
    ImgFltVariance(img2, w2, h2, R2used, a.data(), W, Ht, grid, 3, 3);
    ImgFltVariance(aligned.data(), W, Ht, grid, b.data(), W, Ht, grid, 3, 3);
    // Both variance maps are smoothed in place with the same factor, which keeps them comparable.
    ImgFltISEF(a.data(), W, Ht, grid, 0.97);
    ImgFltISEF(b.data(), W, Ht, grid, 0.97);
    for (int y = 0; y < Ht; ++y) {
        T* out = dst + size_t(Rd.top + y) * size_t(dw) + size_t(Rd.left);
        const T* second = img2 + size_t(R2.top + y) * size_t(w2) + size_t(R2.left);
        for (int x = 0; x < W; ++x) {
            const size_t k = size_t(y) * size_t(W) + size_t(x);
            const float s = aligned[k], t = float(second[x]);
            const float va = a[k], vb = b[k];
            float v = s;
            // With va = 9 and vb = 4 image 2 is taken, as 9 > 8; with va = 6 and vb = 4 the result
            // is (4s + 6t) / 10. The test for a zero sum prevents 0 / 0.
            if (va > 2 * vb)
                v = t;
            else if (vb <= 2 * va && va + vb != 0)  // both flat: keep the aligned image 1
                v = (vb * s + va * t) / (va + vb);
            out[x] = T(v);
        }
    }
    return true;
}

template bool ImgProjAlign<float>(const float*, int, int, const CRect<int>&, const float*, int, int, const CRect<int>&,
                                  double*);
template bool ImgAllFocus<float>(const float*, int, int, const CRect<int>&, const float*, int, int, const CRect<int>&,
                                 float*, int, int, const CRect<int>&);

}  // namespace QOR
