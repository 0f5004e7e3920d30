/*
 * Checks the two curvature images of ImgCurvature on surfaces whose second derivatives are known.
 * For x * x the larger is 2, along x, and the smaller is 0, along y; a constant image gives 0 in
 * both.
 */
#include "Filter/Curvature.h"

#include <gtest/gtest.h>

#include <vector>

using namespace QOR;

TEST(Curvature, ParabolaAndConstant)
{
    const int w = 20, h = 12;
    const CRect<int> all(0, 0, w, h);
    std::vector<float> img(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img[size_t(y) * w + size_t(x)] = float(x * x);
    // Zero is an expected result, so -1 marks pixels that were not written.
    std::vector<float> lo(img.size(), -1.0f), hi(img.size(), -1.0f);
    ImgCurvature(img.data(), w, h, all, lo.data(), w, h, all, hi.data(), w, h, all, 1);
    // The outer two rows and columns are left unchecked.
    for (int y = 2; y < h - 2; ++y)
        for (int x = 2; x < w - 2; ++x) {
            EXPECT_EQ(hi[size_t(y) * w + size_t(x)], 2.0f) << x << "," << y;
            EXPECT_EQ(lo[size_t(y) * w + size_t(x)], 0.0f) << x << "," << y;
        }
    // The long instance, with destinations placed elsewhere in larger images.
    std::vector<long> flat(size_t(w) * h, 12345);
    std::vector<float> big(size_t(30) * 20, -1.0f), big2(size_t(30) * 20, -1.0f);
    // The second destination fits exactly: 10 + 20 = 30 columns and 8 + 12 = 20 rows.
    ImgCurvature(flat.data(), w, h, all, big.data(), 30, 20, CRect<int>(5, 4, 30, 20), big2.data(), 30, 20,
                 CRect<int>(10, 8, 30, 20), 2);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            EXPECT_EQ(big[size_t(y + 4) * 30 + size_t(x + 5)], 0.0f);
            EXPECT_EQ(big2[size_t(y + 8) * 30 + size_t(x + 10)], 0.0f);
        }
    EXPECT_EQ(big[0], -1.0f);
    // A destination smaller than the source region is refused.
    std::vector<float> small(size_t(10) * 10, -1.0f);
    // One destination that is too small is enough for refusal, even though the other fits.
    ImgCurvature(img.data(), w, h, all, small.data(), 10, 10, CRect<int>(0, 0, 10, 10), hi.data(), w, h, all, 1);
    EXPECT_EQ(small, std::vector<float>(small.size(), -1.0f));
}
