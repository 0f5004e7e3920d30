// The figures of the 3D report commands without a window: iso-contours on each plane set, the
// iso-surface of a ball turned into the figure's axes, the Volume sizes and spacing and the
// spacing answer.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <map>
#include <tuple>
#include <vector>

#include "Volume/IsoSurface.h"
#include "VY/VY3DReport.h"
#include "VY/VYTool.h"

using QOR::CImg3D;

namespace {

CImg3D<unsigned char> Report3DBall(int n, double r, unsigned char value)
{
    CImg3D<unsigned char> v(n, n, n, 0);
    const double c = (n - 1) / 2.0;
    for (int z = 0; z < n; ++z)
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
                if ((x - c) * (x - c) + (y - c) * (y - c) + (z - c) * (z - c) <= r * r)
                    v[x + n * (y + n * z)] = value;
    return v;
}

TEST(VY3DReport, ContourLoopsOnEachPlaneSet)
{
    // A 3 x 2 x 2 block (x 2..4, y 1..2, z 1..2) in a 7 x 5 x 4 volume with spacing 2, 3, 5.
    CImg3D<unsigned char> v(7, 5, 4, 0);
    for (int z = 1; z <= 2; ++z)
        for (int y = 1; y <= 2; ++y)
            for (int x = 2; x <= 4; ++x)
                v[x + 7 * (y + 5 * z)] = 100;
    v.SetXSpacing(2);
    v.SetYSpacing(3);
    v.SetZSpacing(5);
    struct Case {
        bool xy, xz, yz;
        int loops;
    };
    const Case cases[] = {{true, false, false, 2}, {false, true, false, 2}, {false, false, true, 3},
                          {true, true, true, 7},   {false, false, false, 0}};
    for (const Case& c : cases) {
        SVYBasicFigure f;
        VY3DContourFigure(v, 300, c.xy, c.xz, c.yz, &f);  // 300 acts as 44
        ASSERT_EQ(int(f.z.size()), c.loops);
        ASSERT_EQ(f.y.size(), f.z.size());
        ASSERT_EQ(f.x.size() % 3, 0u);
        for (size_t i = 0; i < f.z.size(); ++i) {
            EXPECT_EQ(f.z[i], 4.0f);
            const int start = std::bit_cast<int>(f.y[i]);
            const int next = i + 1 < f.y.size() ? std::bit_cast<int>(f.y[i + 1]) : int(f.x.size());
            EXPECT_EQ(start % 3, 0);
            EXPECT_GT(next, start) << "a loop holds vertices";
        }
        // Every vertex lies on the block's outline in figure units: x = 2..4 times 2, height
        // (4 - z) 5 for z = 1..2, depth y 3 for y = 1..2.
        for (size_t i = 0; i < f.x.size(); i += 3) {
            EXPECT_TRUE(f.x[i] >= 4 && f.x[i] <= 8) << f.x[i];
            EXPECT_TRUE(f.x[i + 1] == 10 || f.x[i + 1] == 15) << f.x[i + 1];
            EXPECT_TRUE(f.x[i + 2] == 3 || f.x[i + 2] == 6) << f.x[i + 2];
        }
    }
    // The threshold's low byte: -12 acts as 244, above every voxel.
    SVYBasicFigure none;
    VY3DContourFigure(v, -12, true, true, true, &none);
    EXPECT_TRUE(none.x.empty());
}

TEST(VY3DReport, IsoSurfaceOfBallIsClosedOutwardAndTurned)
{
    const int n = 32;
    const double r = 11;
    CImg3D<unsigned char> ball = Report3DBall(n, r, 200);  // 255 would be the missing value
    const double sx = 1, sy = 1, sz = 2;
    std::vector<float> tri;
    const int64_t count = QOR::ImgIsoSurface<unsigned char>(ball.Ptr(), n, n, n, QOR::CCube<int>(0, 0, 0, n, n, n), sx,
                                                        sy, sz, 100, 1, 0, &tri);
    ASSERT_GT(count, 0);
    ASSERT_EQ(count % 9, 0);
    std::vector<float> before = tri;
    VY3DTurnSurface(&tri, n, sz);
    for (size_t i = 0; i < tri.size(); i += 3) {
        ASSERT_EQ(tri[i], before[i]);
        ASSERT_FLOAT_EQ(tri[i + 1], float((n - 1) * sz - before[i + 2]));
        ASSERT_EQ(tri[i + 2], before[i + 1]);
    }
    // Every directed edge is matched by its opposite once: the surface is closed and consistently
    // wound; the signed volume is positive (outward) and near the ball's.
    std::map<std::tuple<float, float, float, float, float, float>, int> edges;
    double volume = 0;
    for (size_t t = 0; t < tri.size(); t += 9) {
        const float* p = tri.data() + t;
        for (int e = 0; e < 3; ++e) {
            const float* a = p + 3 * e;
            const float* b = p + 3 * ((e + 1) % 3);
            ++edges[{a[0], a[1], a[2], b[0], b[1], b[2]}];
        }
        volume += (p[0] * (p[4] * p[8] - p[5] * p[7]) - p[1] * (p[3] * p[8] - p[5] * p[6]) +
                   p[2] * (p[3] * p[7] - p[4] * p[6])) /
                  6;
    }
    for (const auto& [e, used] : edges) {
        ASSERT_EQ(used, 1);
        const auto back = std::make_tuple(std::get<3>(e), std::get<4>(e), std::get<5>(e), std::get<0>(e),
                                          std::get<1>(e), std::get<2>(e));
        ASSERT_EQ(edges.count(back), 1u);
    }
    const double ball3 = 4.0 / 3.0 * 3.141592653589793 * r * r * r * sx * sy * sz;
    EXPECT_GT(volume, 0);
    EXPECT_NEAR(volume / ball3, 1.0, 0.02);
}

TEST(VY3DReport, VolumeSizesSpacingAndSpacingAnswer)
{
    const int pow2[][2] = {{0, 1}, {1, 1}, {2, 2}, {3, 2}, {255, 128}, {256, 256}, {300, 256}, {65535, 32768}};
    for (const auto& p : pow2)
        EXPECT_EQ(VY3DPow2Below(p[0]), p[1]) << p[0];

    CImg3D<unsigned char> v(320, 240, 120, 0);
    v.SetXSpacing(0.5);
    v.SetYSpacing(2);
    v.SetZSpacing(3);
    SVY3DVolumeSend send;
    ASSERT_TRUE(VY3DVolumeSend(QOR::CRect<int>(10, 20, 310, 220), 0, 99, v, &send));
    EXPECT_EQ(send.size[0], 256);
    EXPECT_EQ(send.size[1], 128);
    EXPECT_EQ(send.size[2], 64);
    EXPECT_FLOAT_EQ(send.spacing[0], float(300 * 0.5 / 256));
    EXPECT_FLOAT_EQ(send.spacing[1], float(200 * 2.0 / 128));
    EXPECT_FLOAT_EQ(send.spacing[2], float(100 * 3.0 / 64));
    // Frames are clamped to the volume; an end before the start is refused.
    ASSERT_TRUE(VY3DVolumeSend(QOR::CRect<int>(0, 0, 320, 240), -5, 500, v, &send));
    EXPECT_EQ(send.start, 0);
    EXPECT_EQ(send.end, 119);
    EXPECT_EQ(send.size[2], 64);
    EXPECT_FALSE(VY3DVolumeSend(QOR::CRect<int>(0, 0, 320, 240), 50, 49, v, &send));
    EXPECT_FALSE(VY3DVolumeSend(QOR::CRect<int>(0, 0, 320, 240), 200, 300, v, &send));

    struct Case {
        const char* answer;
        double x, y, z;
    };
    const Case cases[] = {{"0 0.7 -2", 1, 0.7, 1}, {"1, 0.7, 2.8", 1, 0.7, 2.8}, {"3", 3, 1, 1}, {"a b c", 1, 1, 1}};
    for (const Case& c : cases) {
        double s[3];
        VY3DSpacingAnswer(VYAnswerTokens(c.answer), s);
        EXPECT_DOUBLE_EQ(s[0], c.x) << c.answer;
        EXPECT_DOUBLE_EQ(s[1], c.y) << c.answer;
        EXPECT_DOUBLE_EQ(s[2], c.z) << c.answer;
    }
}

}  // namespace
