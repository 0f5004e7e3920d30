// The report rules without a window: statistics texts, the pixel value line, polar angles, the
// gradient grid and vectors, the mirrored vector component, the isohypse of a cone and the
// minimum path along a valley.
#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <map>
#include <utility>
#include <vector>

#include "Segment/Isohypse.h"
#include "Segment/Profile.h"
#include "VY/VYToolReport.h"

namespace {

TEST(VYToolReport, TextsAndPixelLine)
{
    EXPECT_EQ(VYStatText(5, 4, 7, 7, 7, 0), "W * H = 5 * 4\nRange = [7, 7]\nMean = 7\nStd Dev = 0");
    EXPECT_EQ(VYStatText3D(3, 2, 1, 0, 255, 127, 12.25),
              "Statistics of 3D data\nW * H * D = 3 * 2 * 1\nRange = [0, 255]\nMean = 127\nStd Dev = 12.2");
    const std::streamsize before = std::cout.precision();
    EXPECT_EQ(VYPixelValueLine(4, 4, 0.1f), "(4, 4) = 0.100000001490116119384765625\n");
    EXPECT_EQ(VYPixelValueLine(0, 3, -2.5f), "(0, 3) = -2.5\n");
    EXPECT_EQ(std::cout.precision(), before);
}

TEST(VYToolReport, PolarAnglesAndGradientGrid)
{
    std::vector<float> a;
    ASSERT_TRUE(VYPolarAngles(181, 360, &a));
    ASSERT_EQ(a.size(), 181u);
    EXPECT_EQ(a[0], 0.0f);
    EXPECT_NEAR(a[1], 2 * 3.14159265 / 180, 1e-6);
    EXPECT_NEAR(a[180], 2 * 3.14159265, 1e-5);
    EXPECT_FALSE(VYPolarAngles(1, 360, &a)) << "one pixel wide: no angle step";
    EXPECT_FALSE(VYPolarAngles(0, 360, &a));

    struct Case {
        int distance, w, h, d, nx, ny, x0, y0;
    };
    const Case cases[] = {{9, 100, 50, 9, 11, 5, 0, 2}, {100, 100, 50, 50, 2, 1, 0, 0}, {3, 10, 7, 3, 3, 2, 0, 0},
                          {5, 4, 9, 4, 1, 2, 0, 0}};
    for (const Case& c : cases) {
        const SVYGradientGrid g = VYGradientGridOf(c.distance, c.w, c.h);
        EXPECT_EQ(g.d, c.d);
        EXPECT_EQ(g.nx, c.nx);
        EXPECT_EQ(g.ny, c.ny);
        EXPECT_EQ(g.x0, c.x0);
        EXPECT_EQ(g.y0, c.y0);
    }
    // The plane 2x - 3y + 5: every block's vector is (2, 3).
    const int w = 20, h = 14;
    std::vector<float> img(w * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img[y * w + x] = float(2 * x - 3 * y + 5);
    std::vector<float> u, v;
    VYGradientVectors(img.data(), w, h, VYGradientGridOf(6, w, h), &u, &v);
    ASSERT_EQ(u.size(), 6u);
    for (size_t i = 0; i < u.size(); ++i) {
        EXPECT_NEAR(u[i], 2.0f, 1e-4);
        EXPECT_NEAR(v[i], 3.0f, 1e-4);
    }
    // Blocks of one pixel have no plane: zero vectors, no failure.
    VYGradientVectors(img.data(), w, h, VYGradientGridOf(1, w, h), &u, &v);
    ASSERT_EQ(u.size(), size_t(w * h));
    EXPECT_EQ(u[7], 0.0f);
    EXPECT_EQ(v[7], 0.0f);

    const std::vector<float> second = {0, 255, 100, 30};
    std::vector<float> mirrored;
    VYMirroredComponent(second.data(), second.size(), 0, 255, &mirrored);
    EXPECT_EQ(mirrored, (std::vector<float>{255, 0, 155, 225}));
}

TEST(VYToolReport, IsohypseOfConeIsClosedRing)
{
    const int n = 41;
    std::vector<float> cone(n * n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            cone[y * n + x] = 200.0f - 10.0f * float(std::hypot(x - 20.0, y - 20.0));
    std::vector<float> seg;
    const int count = QOR::ImgIsohypse<float>(cone.data(), n, n, QOR::CRect<int>(0, 0, n, n), 127.0f, 3, &seg);
    ASSERT_GT(count, 8);
    ASSERT_EQ(seg.size(), size_t(count) * 4);
    // Every end point is the start of exactly one segment: the segments chain into closed rings.
    std::map<std::pair<float, float>, int> starts, ends;
    for (size_t i = 0; i < seg.size(); i += 4) {
        ++starts[{seg[i], seg[i + 1]}];
        ++ends[{seg[i + 2], seg[i + 3]}];
        EXPECT_NEAR(std::hypot(seg[i] - 20.0, seg[i + 1] - 20.0), 7.3, 0.3);
    }
    EXPECT_EQ(starts, ends);
}

TEST(VYToolReport, MinPathFollowsTheValley)
{
    // A ramp rising to the right with a valley that wanders from column 12 to column 5.
    const int w = 20, h = 16;
    std::vector<float> img(w * h);
    std::vector<int> valley(h);
    for (int y = 0; y < h; ++y) {
        valley[size_t(y)] = 12 - y / 2;
        for (int x = 0; x < w; ++x)
            img[y * w + x] = float(x) + (x == valley[size_t(y)] ? -100.0f : 0.0f);
    }
    std::vector<int> path;
    QOR::ImgMinPathY<float>(img.data(), w, h, QOR::CRect<int>(0, 0, w, h), false, &path);
    EXPECT_EQ(path, valley);
}

}  // namespace
