/*
 * Runs the image correlation on a speckle image and a copy that is identical, shifted or
 * stretched, and compares the displacement and strain maps with the known motion. One rectangular
 * mask and reference image serve all cases, and an all-zero mask must make the call fail.
 */
#include "Segment/CorrelationStrain.h"

#include "Geom2D/Rect.h"

#include "Filter/FilterTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace QOR;

using test::Speckle;

namespace {

// The right and bottom edges are exclusive: (50, 40, 150, 120) sets 100 x 80 pixels to 1.
std::vector<float> Mask(int w, int h, const CRect<int>& r)
{
    std::vector<float> m(size_t(w) * size_t(h), 0.0f);
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            m[size_t(y) * size_t(w) + size_t(x)] = 1;
    return m;
}

}  // namespace

TEST(CorrelationStrain, IdenticalShiftedAndStretched)
{
    const int w = 200, h = 160, d = 10;
    // At a step of 10 this covers map columns 5 to 14 and rows 4 to 11 of a 20 x 16 map.
    const auto mask = Mask(w, h, CRect<int>(50, 40, 150, 120));
    const auto img1 = Speckle(w, h, 1, 0);
    struct Case {
        const char* name;
        double stretch, shift;
        float dispX, exx;
        float tolerance;
    };
    // A 1 % stretch is expected as -10: the strain map is scaled by 1000 and has the opposite sign
    // to the stretch.
    const Case cases[] = {
        {"identical", 1, 0, 0, 0, 0.01f},
        {"moved 3 right", 1, -3, -3, 0, 0.05f},
        {"stretched 1 % along x", 1.01, 0, 0, -10, 3.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto img2 = Speckle(w, h, c.stretch, c.shift);
        std::vector<float> maps[5];
        float lo[5], hi[5];
        ASSERT_TRUE(ImgDICStrain(img1.data(), img2.data(), mask.data(), w, h, 7, d, 3, maps, lo, hi));
        for (int i = 0; i < 5; ++i)
            ASSERT_EQ(maps[i].size(), size_t(w / d) * size_t(h / d));
        const int K = w / d;
        // Well inside the mask, away from its border; the strain on average.
        double meanExx = 0;
        for (int y = 7; y <= 9; ++y) {
            for (int x = 8; x <= 11; ++x) {
                const size_t k = size_t(y) * size_t(K) + size_t(x);
                // Under a stretch the displacement varies with position, so no single dispX could
                // match.
                if (c.stretch == 1) {
                    EXPECT_NEAR(maps[0][k], c.dispX, c.tolerance) << x << "," << y;
                }
                EXPECT_NEAR(maps[1][k], 0.0f, 0.05f);
                EXPECT_NEAR(maps[2][k], c.exx, c.tolerance) << x << "," << y;
                // Three rows of four cells give the 12; averaging permits a bound of 1.0 where
                // single cells need 3.0.
                meanExx += maps[2][k] / 12.0;
                EXPECT_NEAR(maps[3][k], 0.0f, 1.5f);
                EXPECT_NEAR(maps[4][k], 0.0f, 1.5f);
            }
        }
        EXPECT_NEAR(meanExx, c.exx, 1.0);
        // Far outside the mask the maps are 0.
        EXPECT_EQ(maps[0][0], 0.0f);
        EXPECT_EQ(maps[2][size_t(15) * K + 1], 0.0f);
        // Identical images must report the range 0 to 1 for each map, not a collapsed 0 to 0.
        if (c.shift == 0 && c.stretch == 1) {
            for (int i = 0; i < 5; ++i) {
                EXPECT_EQ(lo[i], 0.0f) << i;
                EXPECT_EQ(hi[i], 1.0f) << i;
            }
        }
    }
    // A mask without positive pixels fails.
    const std::vector<float> empty(size_t(w) * h, 0.0f);
    std::vector<float> maps[5];
    float lo[5], hi[5];
    EXPECT_FALSE(ImgDICStrain(img1.data(), img1.data(), empty.data(), w, h, 7, d, 3, maps, lo, hi));
}
