/*
 * Checks that ImgProjAlign recovers a known shift between two rendered views and that ImgAllFocus
 * merges two partly blurred copies of one picture. Both tests draw their input from the same
 * texture function, so the true mapping and the sharp picture are known exactly. Flat input is the
 * failure case in both, and sentinel values show that the outputs are then left as they were.
 */
#include "Segment/ProjectiveAlign.h"

#include "Filter/Convolution.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace QOR;

namespace {

// A blocky texture with many corners, sampled at (x, y) mapped by an affine map.
float Texture(double x, double y)
{
    // Floor keeps the cells 7 wide across zero: x = -3 falls in cell -1, where a plain cast would
    // put it in cell 0 and double that cell. The shifted view samples down to y = -3, so negative
    // input does occur.
    const int cx = int(std::floor(x / 7)), cy = int(std::floor(y / 9));
    const unsigned hash = (unsigned(cx) * 73856093u) ^ (unsigned(cy) * 19349663u);
    return float((hash % 5) * 50) + float(20 * std::sin(0.3 * x + 0.2 * y));
}

std::vector<float> RenderProjected(int w, int h, double a, double b, double c, double d, double e, double f)
{
    std::vector<float> img(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img[size_t(y) * size_t(w) + size_t(x)] = Texture(a * x + b * y + c, d * x + e * y + f);
    return img;
}

}  // namespace

TEST(ProjectiveAlign, RecoversAMapAndRejectsFlatImages)
{
    const int w = 240, h = 210;
    const CRect<int> all(0, 0, w, h);
    const auto img1 = RenderProjected(w, h, 1, 0, 0, 0, 1, 0);
    // Image 2 at (x, y) shows image 1 at (x + 4, y - 3).
    const auto img2 = RenderProjected(w, h, 1, 0, 4, 0, 1, -3);
    double H[9] = {};
    ASSERT_TRUE(ImgProjAlign(img1.data(), w, h, all, img2.data(), w, h, all, H));
    for (const auto& p : {CPt2D<double>(50, 60), CPt2D<double>(180, 40), CPt2D<double>(120, 150)}) {
        // A homography is fixed only up to scale, hence the division by q. The point (50, 60) of
        // image 2 must land on (54, 57) of image 1.
        const double q = H[6] * p.x + H[7] * p.y + H[8];
        EXPECT_NEAR((H[0] * p.x + H[1] * p.y + H[2]) / q, p.x + 4, 0.05);
        EXPECT_NEAR((H[3] * p.x + H[4] * p.y + H[5]) / q, p.y - 3, 0.05);
    }
    // No texture: no corner strong enough, H untouched.
    const std::vector<float> flat(size_t(w) * h, 10.0f);
    double untouched[9] = {7, 7, 7, 7, 7, 7, 7, 7, 7};
    EXPECT_FALSE(ImgProjAlign(flat.data(), w, h, all, flat.data(), w, h, all, untouched));
    EXPECT_EQ(untouched[4], 7.0);
}

TEST(ProjectiveAlign, AllFocusTakesTheSharperImage)
{
    const int w = 240, h = 210;
    const CRect<int> all(0, 0, w, h);
    const auto sharp = RenderProjected(w, h, 1, 0, 0, 0, 1, 0);
    // Image 1 blurred on the left half, image 2 on the right half.
    auto img1 = sharp, img2 = sharp;
    ImgFltGauss(img1.data(), w, h, CRect<int>(0, 0, w / 2, h), 9, 9);
    ImgFltGauss(img2.data(), w, h, CRect<int>(w / 2, 0, w, h), 9, 9);
    std::vector<float> fused(size_t(w) * h, -1.0f);
    ASSERT_TRUE(ImgAllFocus(img1.data(), w, h, all, img2.data(), w, h, all, fused.data(), w, h, all));
    double errFused = 0, err1 = 0, err2 = 0;
    for (int y = 20; y < h - 20; ++y)
        for (int x = 20; x < w - 20; ++x) {
            const size_t k = size_t(y) * w + size_t(x);
            errFused += std::fabs(fused[k] - sharp[k]);
            err1 += std::fabs(img1[k] - sharp[k]);
            err2 += std::fabs(img2[k] - sharp[k]);
        }
    // An output equal to either input would carry that input's full error and miss the limit of
    // one half.
    EXPECT_LT(errFused, 0.5 * err1);
    EXPECT_LT(errFused, 0.5 * err2);
    // Where image 2 is far sharper, the output is image 2 exactly.
    int exact = 0;
    for (int y = 30; y < h - 30; ++y)
        for (int x = 30; x < w / 2 - 30; ++x)
            exact += fused[size_t(y) * w + size_t(x)] == img2[size_t(y) * w + size_t(x)];
    // Float equality accepts copied pixels, not blends. The window holds 150 x 60 = 9000 pixels,
    // so more than 4500 must match.
    EXPECT_GT(exact, (h - 60) * (w / 2 - 60) / 2);

    // A failed alignment leaves the destination untouched.
    const std::vector<float> flat(size_t(w) * h, 3.0f);
    std::fill(fused.begin(), fused.end(), -1.0f);
    EXPECT_FALSE(ImgAllFocus(flat.data(), w, h, all, flat.data(), w, h, all, fused.data(), w, h, all));
    EXPECT_EQ(fused, std::vector<float>(fused.size(), -1.0f));
}
