#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "GLContext.h"
#include "Shape/GluTess.h"

using namespace QOR;
using shape_test::CaptureFeedback;
using shape_test::MakeGLCurrent;
using shape_test::SFbPolygon;

namespace {

struct SContours {
    std::vector<std::vector<double>> rims;  // x, y, z triples
};

void DrawContours(void* user)
{
    auto* c = static_cast<SContours*>(user);
    int n = 0;
    for (const auto& rim : c->rims)
        n += static_cast<int>(rim.size());
    CgluTess::BeginPolygon(n);
    for (auto& rim : c->rims)
        CgluTess::DrawContour(rim.data(), static_cast<int>(rim.size() / 3));
    CgluTess::EndPolygon();
}

std::vector<double> TessSquare(double x0, double y0, double side, bool reverse)
{
    std::vector<double> xyz = {x0, y0, 0, x0 + side, y0, 0, x0 + side, y0 + side, 0, x0, y0 + side, 0};
    if (reverse)
        xyz = {x0, y0, 0, x0, y0 + side, 0, x0 + side, y0 + side, 0, x0 + side, y0, 0};
    return xyz;
}

double TessTotalArea(const std::vector<SFbPolygon>& polygons)
{
    double sum = 0;
    for (const SFbPolygon& p : polygons)
        sum += p.Area();
    return sum;
}

}  // namespace

TEST(Tessellator, HoleIsLeftEmptyWhateverTheOrientation)
{
    if (!MakeGLCurrent(256, 256))
        GTEST_SKIP() << "no OpenGL context";
    for (bool reverse : {false, true}) {
        SCOPED_TRACE(reverse);
        SContours c;
        c.rims.push_back(TessSquare(10, 10, 100, false));
        c.rims.push_back(TessSquare(40, 40, 20, reverse));
        const auto triangles = CaptureFeedback(&DrawContours, &c);
        ASSERT_FALSE(triangles.empty());
        EXPECT_NEAR(TessTotalArea(triangles), 100.0 * 100.0 - 20.0 * 20.0, 1e-2);
        EXPECT_EQ(CgluTess::CombinedCount(), 0u);
    }
}

TEST(Tessellator, SelfCrossingOutlineFillsEvenOdd)
{
    if (!MakeGLCurrent(256, 256))
        GTEST_SKIP() << "no OpenGL context";
    // A bow tie: two triangles of area 50 * 50 / 2 meeting at a crossing the tessellator adds.
    SContours c;
    c.rims.push_back({0, 0, 0, 100, 100, 0, 100, 0, 0, 0, 100, 0});
    const auto triangles = CaptureFeedback(&DrawContours, &c);
    EXPECT_NEAR(TessTotalArea(triangles), 2 * 100.0 * 50.0 / 2, 1e-2);
}

// A star polygon with many crossings makes the tessellator add many vertices during one
// polygon. The store must not move the earlier ones while it grows (the sanitizer build turns
// a moved vertex into a reported use after free).
TEST(Tessellator, ManyCrossingsKeepCombinedVerticesValid)
{
    if (!MakeGLCurrent(256, 256))
        GTEST_SKIP() << "no OpenGL context";
    const int n = 61, step = 29;
    SContours c;
    std::vector<double> star;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * ((i * step) % n) / n;
        star.insert(star.end(), {128 + 100 * std::cos(a), 128 + 100 * std::sin(a), 0.0});
    }
    c.rims.push_back(star);
    const auto triangles = CaptureFeedback(&DrawContours, &c);
    ASSERT_GT(triangles.size(), 100u);
    for (const SFbPolygon& t : triangles)
        for (double v : t.xy) {
            EXPECT_GE(v, 27.0);
            EXPECT_LE(v, 229.0);
        }
    // The even-odd area of a star lies inside the circle.
    const double area = TessTotalArea(triangles);
    EXPECT_GT(area, 0.0);
    EXPECT_LT(area, M_PI * 100 * 100);
    EXPECT_EQ(CgluTess::CombinedCount(), 0u);
}

TEST(Tessellator, UninitializeThenUseAgain)
{
    if (!MakeGLCurrent(256, 256))
        GTEST_SKIP() << "no OpenGL context";
    CgluTess::Uninitialize();
    SContours c;
    c.rims.push_back(TessSquare(0, 0, 10, false));
    EXPECT_NEAR(TessTotalArea(CaptureFeedback(&DrawContours, &c)), 100.0, 1e-3);
    CgluTess::Initialize();
    CgluTess::SetNormal(0, 0, 1);
    EXPECT_NEAR(TessTotalArea(CaptureFeedback(&DrawContours, &c)), 100.0, 1e-3);
}
