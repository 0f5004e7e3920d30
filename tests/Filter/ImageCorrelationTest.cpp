/*
 * Checks the grid correlation on textures with a known shift, and its refusal of unusable
 * arguments. Speckle makes both images from one formula, so the true displacement is known at each
 * node without a recorded result. ImgDICPtMapping then runs with the same arguments as ImgDIC, and
 * its point pairs are compared with the nodes that ImgDIC returned.
 */
#include "Filter/ImageCorrelation.h"

#include "FilterTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace QOR;

using test::Speckle;

TEST(ImageCorrelation, SubpixelShiftField)
{
    const int w = 160, h = 120;
    const CRect<int> all(0, 0, w, h);
    const auto img1 = Speckle(w, h, 1, 0);
    // Image 2 at x shows image 1 at x - 2.4: displacements of -2.4.
    const auto img2 = Speckle(w, h, 1, -2.4);
    std::vector<CPt2D<int>> pts;
    std::vector<float> dx, dy, scores;
    const CRect<int> r(10, 10, w - 10, h - 10);
    ASSERT_TRUE(ImgDIC(img1.data(), w, h, r, img2.data(), w, h, r, all, 9, 5, 4, &pts, &dx, &dy, &scores));
    ASSERT_EQ(dx.size(), 20u);
    // The diagonal refinement of a small subset lands within a fraction of a pixel at every node
    // and on the shift on average.
    double meanX = 0, meanY = 0;
    for (size_t k = 0; k < dx.size(); ++k) {
        EXPECT_NEAR(dx[k], -2.4f, 0.3f) << k;
        EXPECT_NEAR(dy[k], 0.0f, 0.3f) << k;
        EXPECT_GT(scores[k], 0.99f);
        meanX += dx[k] / 20.0;
        meanY += dy[k] / 20.0;
    }
    EXPECT_NEAR(meanX, -2.4, 0.05);
    EXPECT_NEAR(meanY, 0.0, 0.05);
    std::vector<CPt2D<double>> p1, p2;
    std::vector<float> averaged;
    ASSERT_TRUE(ImgDICPtMapping(img1.data(), w, h, r, img2.data(), w, h, r, all, 9, 5, 4, &p1, &p2, &averaged));
    ASSERT_EQ(p1.size(), 20u);
    for (size_t k = 0; k < p1.size(); ++k) {
        // The nodes are points of image 2, and adding the displacement gives the matching point of
        // image 1. A node at x = 50 maps to about 47.6 there, which is why p1 - p2 is negative.
        EXPECT_EQ(p2[k], CPt2D<double>(pts[k].x, pts[k].y));
        EXPECT_NEAR(p1[k].x - p2[k].x, -2.4, 0.3);
    }
}

TEST(ImageCorrelation, PreconditionsLeaveOutputs)
{
    const int w = 100, h = 80;
    const auto img = Speckle(w, h, 1, 0);
    const CRect<int> all(0, 0, w, h);
    struct Case {
        const char* name;
        CRect<int> r1, outer;
        int s, nx, ny;
    };
    const Case cases[] = {
        {"subset too large", all, all, 11, 5, 5},
        {"grid too narrow", all, all, 5, 2, 10},
        {"outer misses the region", all, CRect<int>(5, 5, w, h), 5, 5, 5},
        {"subset zero", all, all, 0, 5, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<CPt2D<int>> pts(1);
        // The 7 is a marker: a refused call must leave the caller's vector with its old size and
        // value.
        std::vector<float> dx(1, 7.0f), dy, scores;
        EXPECT_FALSE(ImgDIC(img.data(), w, h, c.r1, img.data(), w, h, all, c.outer, c.s, c.nx, c.ny, &pts, &dx, &dy, &scores));
        EXPECT_EQ(dx, std::vector<float>(1, 7.0f));
    }
}
