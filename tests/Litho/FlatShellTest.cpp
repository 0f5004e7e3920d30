// The relief side of a flat plate: thickness map, colours, crop, border paths.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <utility>
#include <vector>

#include "Litho/FlatShell.h"
#include "LithoTestUtil.h"

using namespace QOR;
using litho_test::Photo;

namespace {

// The expected depth of a map value by the thickness mapping.
float ExpectedDepth(const SLithoParams& p, float v, float lo, float hi)
{
    const float s = (v - lo) / (hi - lo);
    const float range = static_cast<float>(p.m_maxThick - p.m_minThick);
    return p.m_positive ? s * range - static_cast<float>(p.m_maxThick) : -s * range - static_cast<float>(p.m_minThick);
}

// Pixel (i, j) of strip primitive i (1 .. rows - 1): vertex 2j is pixel (i, j), 2j + 1 pixel (i - 1, j).
float StripDepth(const SLithoBuffers& b, int strip, int k)
{
    return b.vertices[size_t(FloatToIndex(b.starts[size_t(strip)])) + size_t(3 * k + 2)];
}

}  // namespace

TEST(FlatShell, ThicknessFollowsThePhoto)
{
    // Plates sized so that the grid is the photo's own size (20 x 15): no resampling.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(0, 255);
    const CFltImg photo = Photo(20, 15, [&](int, int) { return u(rng); });
    float lo = 1e9f, hi = -1e9f;
    for (int i = 0; i < 300; ++i) {
        lo = std::min(lo, photo.Data()[i]);
        hi = std::max(hi, photo.Data()[i]);
    }
    struct Case { const char* what; double border; bool bright; float W, H; };
    const Case cases[] = {
        {"no border", 0, false, 2.0f, 1.5f},
        {"bright border", 0.5, true, 3.0f, 2.5f},
        {"dark border", 0.5, false, 4.6f, 4.1f},
    };
    for (const Case& c : cases)
        for (bool positive : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (positive ? " positive" : " negative"));
            SLithoParams p;
            p.m_borderSize = c.border;
            p.m_brightBorder = c.bright;
            p.m_positive = positive;
            SLithoBuffers b;
            float level = 0;
            DrawFlatExt(p, c.W, c.H, &level, photo.Data(), 20, 15, kLithoWhite, &b);
            litho_test::ExpectWellFormed(b);
            const bool dark = c.border > 0 && !c.bright;
            EXPECT_FLOAT_EQ(level, dark ? -4.0f : static_cast<float>(-0.9 * 0.8));
            // 14 relief strips of 40 vertices, 4 skirts, the band when there is a border.
            ASSERT_EQ(b.codes.size(), 14u + 4u + (c.border > 0 ? 1u : 0u));
            for (int i = 1; i < 15; ++i)
                for (int j = 0; j < 20; ++j) {
                    for (int k : {0, 1}) {
                        const int row = i - k;
                        const bool frame = row == 0 || row == 14 || j == 0 || j == 19;
                        const float v = photo.Data()[row * 20 + j];
                        const float z = StripDepth(b, i - 1, 2 * j + k);
                        if (dark && frame)
                            EXPECT_NEAR(z, -3.2f, 1e-5f);   // the dark border's ledge frame
                        else
                            EXPECT_NEAR(z, ExpectedDepth(p, v, lo, hi), 1e-5f) << i << " " << j;
                        EXPECT_LE(z, -0.8f + 1e-5f);
                        EXPECT_GE(z, -3.2f - 1e-5f);
                    }
                }
        }
}

TEST(FlatShell, UniformPhotoAndColours)
{
    const CFltImg flat = Photo(20, 15, [](int, int) { return 7.0f; });
    for (bool positive : {true, false}) {
        SLithoParams p;
        p.m_borderSize = 0;
        p.m_positive = positive;
        SLithoBuffers b;
        float level = 0;
        DrawFlatExt(p, 2.0f, 1.5f, &level, flat.Data(), 20, 15, SColor{255, 0, 0}, &b);
        for (int strip = 0; strip < 14; ++strip)
            for (int k = 0; k < 40; ++k)
                ASSERT_EQ(StripDepth(b, strip, k), positive ? -3.2f : -0.8f);
        // A uniform map has s = 0: no light through a positive plate, full light through a negative one.
        EXPECT_EQ(b.colours[0], positive ? (SColor{0, 0, 0}) : (SColor{255, 128, 128}));
    }
    // The colour formula: white light, red filament.
    EXPECT_EQ(LithoReliefColour(kLithoWhite, SColor{255, 0, 0}, 1.0f), (SColor{255, 128, 128}));
    EXPECT_EQ(LithoReliefColour(kLithoWhite, SColor{255, 0, 0}, 0.5f), (SColor{128, 64, 64}));
    EXPECT_EQ(LithoReliefColour(SColor{200, 100, 0}, kLithoWhite, 0.25f), (SColor{50, 25, 0}));
}

TEST(FlatShell, CropsAboutTheCentre)
{
    // A 400 x 100 photo on a square 100 x 100 grid uses columns 150 to 249: the values outside
    // would stretch the normalisation.
    const CFltImg wide = Photo(400, 100, [](int x, int) { return x >= 150 && x < 250 ? float(x) : 1e6f; });
    SLithoParams p;
    p.m_borderSize = 0;
    SLithoBuffers b;
    float level = 0;
    DrawFlatExt(p, 10.0f, 10.0f, &level, wide.Data(), 400, 100, kLithoWhite, &b);
    ASSERT_EQ(b.codes.size(), 99u + 4u);
    for (int j = 0; j < 100; ++j)
        EXPECT_NEAR(StripDepth(b, 0, 2 * j), ExpectedDepth(p, float(150 + j), 150, 249), 1e-5f);

    // 2 x 1000 on a grid 100 x 10: the crop is under 2 pixels high, nothing is appended.
    const CFltImg tall = Photo(2, 1000, [](int, int y) { return float(y); });
    SLithoBuffers none;
    level = 0;
    DrawFlatExt(p, 10.0f, 1.0f, &level, tall.Data(), 2, 1000, kLithoWhite, &none);
    EXPECT_TRUE(none.Empty());
    EXPECT_TRUE(none.starts.empty());
    EXPECT_FLOAT_EQ(level, static_cast<float>(-0.9 * 0.8));
}

TEST(FlatShell, PlainPlatesAndBorders)
{
    struct Case { const char* what; bool photo; float W; double border; bool bright; size_t prims; float plate; };
    const Case cases[] = {
        {"no photo, dark", false, 10, 2, false, 1 + 4 + 1, -3.2f},
        {"no photo, bright", false, 10, 2, true, 1 + 1, static_cast<float>(-0.9 * 0.8)},
        {"no photo, no border", false, 10, 0, false, 1, static_cast<float>(-0.9 * 0.8)},
        {"plate under 1.5 grid steps", true, 0.14f, 0, false, 1, static_cast<float>(-0.9 * 0.8)},
    };
    const CFltImg photo = Photo(8, 8, [](int x, int y) { return float(x * y); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SLithoParams p;
        p.m_borderSize = c.border;
        p.m_brightBorder = c.bright;
        SLithoBuffers b;
        float level = 0;
        DrawFlatExt(p, c.W, c.W, &level, c.photo ? photo.Data() : nullptr, 8, 8, kLithoWhite, &b);
        litho_test::ExpectWellFormed(b);
        ASSERT_EQ(b.codes.size(), c.prims);
        EXPECT_EQ(b.vertices[2], c.plate);
        EXPECT_EQ(b.colours[0], kLithoWhite);
    }
    // A border too wide for the plate: one quad strip at the border level, in the border colour.
    SLithoParams p;
    p.m_borderSize = 6;
    SLithoBuffers b;
    float level = 0;
    DrawFlatExt(p, 10, 10, &level, photo.Data(), 8, 8, kLithoWhite, &b);
    ASSERT_EQ(b.codes.size(), 1u);
    ASSERT_EQ(b.vertices.size(), 12u);
    EXPECT_EQ(b.vertices[2], -4.0f);
    EXPECT_EQ(b.colours[0], kLithoGrey);
}

TEST(FlatShell, LedgeRampsFromTheEdge)
{
    SLithoParams p;
    std::vector<float> map(40 * 30, 10.0f);
    EdgeToLedge(p, map.data(), 40, 30, 0.0f, 10.0f, 5, false);
    EXPECT_EQ(map[0], 0.0f);
    EXPECT_EQ(map[39], 0.0f);
    EXPECT_EQ(map[15 * 40], 0.0f);   // left column
    EXPECT_EQ(map[15 * 40 + 20], 10.0f);   // kept middle
    // Inside the frame the ledge rises from the edge value towards the kept pixels.
    EXPECT_GT(map[15 * 40 + 3], 0.0f);
    EXPECT_LT(map[15 * 40 + 1], map[15 * 40 + 5]);
    // Wrapped: left and right columns stay.
    std::vector<float> wrapped(40 * 30, 10.0f);
    EdgeToLedge(p, wrapped.data(), 40, 30, 0.0f, 10.0f, 5, true);
    EXPECT_EQ(wrapped[15 * 40], 10.0f);
    EXPECT_EQ(wrapped[0], 0.0f);
    // Too wide a ledge: only the frame.
    std::vector<float> small(10 * 10, 10.0f);
    p.m_positive = false;
    EdgeToLedge(p, small.data(), 10, 10, 0.0f, 10.0f, 4, false);
    EXPECT_EQ(small[0], 10.0f);
    std::vector<float> small2(10 * 10, 5.0f);
    EdgeToLedge(p, small2.data(), 10, 10, 0.0f, 10.0f, 4, false);
    EXPECT_EQ(small2[0], 10.0f);
    EXPECT_EQ(small2[11], 5.0f);
}

TEST(FlatShell, SkirtTrianglesCoverThePolygonInItsTurning)
{
    // A skirt in the plane y = 0: corner A (10, 0, 0), a jagged chain below the line from 10 to 0,
    // corner B (0, 0, 0). Its triangles must tile it exactly (the same area), each turning as the
    // polygon does, none of no area; a chain that doubles back is left to the general path.
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> depth(0.2f, 3.0f);
    for (int n : {2, 3, 5, 200}) {
        SCOPED_TRACE(n);
        SLithoBuffers b;
        b.Begin(LithoPolygon);
        std::vector<std::pair<double, double>> ring = {{10, 0}};
        b.Vertex(10, 0, 0, kLithoWhite);
        for (int k = 0; k < n; ++k) {
            const float x = 10.0f - 10.0f * float(k) / float(n - 1);
            const float z = -depth(rng);
            b.Vertex(x, 0, z, kLithoWhite);
            ring.emplace_back(x, z);
        }
        b.Vertex(0, 0, 0, kLithoWhite);
        ring.emplace_back(0, 0);
        double area = 0;
        for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++)
            area += ring[j].first * ring[i].second - ring[i].first * ring[j].second;
        ASSERT_TRUE(TriangulateSkirt(&b));
        litho_test::ExpectWellFormed(b);
        ASSERT_EQ(b.codes.back(), float(LithoTriangles));
        ASSERT_EQ(b.vertices.size(), 9u * size_t(n));   // n + 2 corners: n triangles
        double sum = 0;
        for (size_t t = 0; t < b.vertices.size(); t += 9) {
            const double ax = b.vertices[t], az = b.vertices[t + 2], bx = b.vertices[t + 3], bz = b.vertices[t + 5],
                         cx = b.vertices[t + 6], cz = b.vertices[t + 8];
            const double cross = (bx - ax) * (cz - az) - (bz - az) * (cx - ax);
            EXPECT_GT(cross * area, 0);
            sum += cross;
        }
        EXPECT_NEAR(sum, area, 1e-9 * std::fabs(area) + 1e-6);
    }
    SLithoBuffers back;
    back.Begin(LithoPolygon);
    for (const float x : {10.0f, 8.0f, 9.0f, 2.0f, 0.0f})
        back.Vertex(x, 0, x == 10.0f || x == 0.0f ? 0.0f : -1.0f, kLithoWhite);
    const std::vector<float> kept = back.vertices;
    EXPECT_FALSE(TriangulateSkirt(&back));
    EXPECT_EQ(back.vertices, kept);
    EXPECT_EQ(back.codes.back(), float(LithoPolygon));
}
