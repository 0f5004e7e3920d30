// Depth to 3D surfaces: the calibration test of a camera record, the one-view quad strips (their
// starts counted in floats and the X, Z, Y order against the camera's geometry), the two-view
// quads of well-measured cells and the reading of the grid answer.
#include <bit>
#include <cstdint>
#include <cwchar>
#include <utility>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "VY/VYMetro3DLogic.h"

namespace {

// A camera at height D above the origin looking straight down: pixel (u, v) sees the point of
// height Z at X = (u - cx)(D - Z) / f, Y = (v - cy)(D - Z) / f.
struct SDownCamera {
    double f = 100, cx = 4, cy = 3, D = 50;
    double P[12] = {};
    SDownCamera()
    {
        const double m[12] = {f, 0, -cx, cx * D, 0, f, -cy, cy * D, 0, 0, -1, D};
        for (int i = 0; i < 12; ++i)
            P[i] = m[i];
    }
    double X(double u, double z) const { return (u - cx) * (D - z) / f; }
    double Y(double v, double z) const { return (v - cy) * (D - z) / f; }
};

int32_t StartOf(float f) { return std::bit_cast<int32_t>(f); }

}  // namespace

TEST(VYMetroDepth, CalibratedWhenTheLastMatrixElementIsNotZero)
{
    double P[12] = {};
    EXPECT_FALSE(VYCameraCalibrated(P));
    P[0] = 1;
    EXPECT_FALSE(VYCameraCalibrated(P));
    P[11] = -2;
    EXPECT_TRUE(VYCameraCalibrated(P));
    EXPECT_FALSE(VYCameraCalibrated(nullptr));
}

TEST(VYMetroDepth, OneViewStripsOfAPlane)
{
    const SDownCamera cam;
    const int w = 8, h = 6;
    const float z0 = 10;
    std::vector<float> depth(size_t(w) * h, z0);

    struct SCase {
        QOR::CRect<int> rect;
        int strips;
        int left, top, cols;
    };
    const SCase cases[] = {
        {{2, 1, 5, 2}, 0, 2, 1, 3},     // one row: no strip
        {{2, 1, 5, 3}, 1, 2, 1, 3},     // 3 x 2: one strip of six vertices
        {{2, 1, 5, 4}, 2, 2, 1, 3},     // 3 x 3: a second strip starts at 18 floats
        {{-3, 4, 2, 99}, 1, 0, 4, 2},   // clipped to the image: 2 x 2
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.strips);
        SVYMetroFigure fig;
        ASSERT_TRUE(VYDepthTo3DOneView(depth.data(), w, h, c.rect, cam.P, &fig));
        ASSERT_EQ(int(fig.starts.size()), c.strips);
        ASSERT_EQ(int(fig.codes.size()), c.strips);
        ASSERT_EQ(int(fig.vertices.size()), c.strips * c.cols * 6);
        for (int s = 0; s < c.strips; ++s) {
            EXPECT_EQ(StartOf(fig.starts[size_t(s)]), s * c.cols * 6);
            EXPECT_EQ(fig.codes[size_t(s)], 9.0f);
            for (int k = 0; k < c.cols; ++k)
                for (int half = 0; half < 2; ++half) {
                    const float* v = &fig.vertices[size_t((s * c.cols * 2 + k * 2 + half) * 3)];
                    const int u = c.left + k, row = c.top + s + half;
                    EXPECT_NEAR(v[0], cam.X(u, z0), 1e-4);
                    EXPECT_EQ(v[1], z0);  // the height is the second coordinate
                    EXPECT_NEAR(v[2], cam.Y(row, z0), 1e-4);
                }
        }
    }
    // An empty rectangle after clipping is refused and leaves the figure as it was.
    SVYMetroFigure fig;
    fig.codes = {1.0f};
    EXPECT_FALSE(VYDepthTo3DOneView(depth.data(), w, h, {9, 0, 12, 4}, cam.P, &fig));
    EXPECT_EQ(fig.codes.size(), 1u);
}

TEST(VYMetroDepth, OneViewFollowsTheDepth)
{
    const SDownCamera cam;
    const int w = 4, h = 3;
    std::vector<float> depth = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    SVYMetroFigure fig;
    ASSERT_TRUE(VYDepthTo3DOneView(depth.data(), w, h, {0, 0, w, h}, cam.P, &fig));
    ASSERT_EQ(fig.vertices.size(), size_t(2 * w * 2 * 3));
    // Strip 2, column 3, lower vertex: pixel (3, 2) of depth 11.
    const float* v = &fig.vertices[size_t((w * 2 + 3 * 2 + 1) * 3)];
    EXPECT_NEAR(v[0], cam.X(3, 11), 1e-4);
    EXPECT_EQ(v[1], 11.0f);
    EXPECT_NEAR(v[2], cam.Y(2, 11), 1e-4);
}

TEST(VYMetroDepth, TwoViewQuadsOfWellMeasuredCells)
{
    const int wg = 3, hg = 2;
    const std::vector<float> surface = {1, 2, 3, 4, 5, 6};
    std::vector<float> quality(6, 50);
    const QOR::CRect<double> bounds(-1, 10, 3, 12);  // dx = 2, dy = 2

    SVYMetroFigure fig;
    ASSERT_TRUE(VYDepthTo3DTwoViewQuads(surface.data(), quality.data(), wg, hg, bounds, 30, &fig));
    ASSERT_EQ(fig.starts.size(), 1u);
    EXPECT_EQ(StartOf(fig.starts[0]), 0);
    EXPECT_EQ(fig.codes, std::vector<float>{8.0f});
    const std::vector<float> both = {-1, 1, 10, 1, 2, 10, 1, 5, 12, -1, 4, 12,
                                     1,  2, 10, 3, 3, 10, 3, 6, 12, 1,  5, 12};
    EXPECT_EQ(fig.vertices, both);

    // A corner below the threshold drops the cell on its right only.
    quality[2] = 29;
    ASSERT_TRUE(VYDepthTo3DTwoViewQuads(surface.data(), quality.data(), wg, hg, bounds, 30, &fig));
    EXPECT_EQ(fig.vertices, std::vector<float>(both.begin(), both.begin() + 12));

    // A threshold above every quality, or a grid of one row: no quad, one empty primitive still.
    for (const auto& [h, t] : {std::pair{hg, 99.0f}, std::pair{1, 30.0f}}) {
        ASSERT_TRUE(VYDepthTo3DTwoViewQuads(surface.data(), quality.data(), wg, h, bounds, t, &fig));
        EXPECT_TRUE(fig.vertices.empty());
        EXPECT_EQ(fig.starts.size(), 1u);
        EXPECT_EQ(fig.codes.size(), 1u);
    }

    // A grid whose figure would pass the bound is refused before any pixel is read.
    EXPECT_FALSE(VYDepthTo3DTwoViewQuads(nullptr, nullptr, 4000, 4000, bounds, 30, &fig));
}

TEST(VYMetroDepth, GridAnswer)
{
    struct SCase {
        const wchar_t* answer;
        bool ok;
        int wg, hg;
        float t;
    };
    const SCase cases[] = {
        {L"640 480 30", true, 640, 480, 30},
        {L"  512\t512 12.5 ", true, 512, 512, 12.5f},
        {L"64 32", true, 64, 32, 0},
        {L"", false, 0, 0, 0},
        {L"0 480 30", false, 0, 480, 30},
        {L"640 -1", false, 640, -1, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::string(c.answer, c.answer + std::wcslen(c.answer)));
        int wg = 7, hg = 7;
        float t = 7;
        EXPECT_EQ(VYDepthTo3DParseGrid(c.answer, &wg, &hg, &t), c.ok);
        EXPECT_EQ(wg, c.wg);
        EXPECT_EQ(hg, c.hg);
        EXPECT_EQ(t, c.t);
    }
    // The default answer offers the depth images' size with the threshold 30.
    EXPECT_EQ(VYDepthTo3DDefaultGrid(512, 512), L"512 512 30");
    EXPECT_EQ(VYDepthTo3DDefaultGrid(640, 480), L"640 480 30");
}
