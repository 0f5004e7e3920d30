#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "Display/FltImg.h"
#include "Geom2D/Polygon.h"
#include "PMTestSupport.h"
#include "PhotoMagic/PMTracer.h"

using namespace QOR;
using namespace pm_test;

TEST(PMTracer, DiscAndRingKeepTheirAreas)
{
    // A bright disc of radius 60 and a ring of radii 70 and 35 on a dark photo.
    struct Case {
        double outer, inner;
    };
    for (const Case c : {Case{60, 0}, Case{70, 35}}) {
        SCOPED_TRACE(c.outer);
        CFltImg photo = DiscPhoto(200, 180, c.outer, c.inner, false);
        std::vector<std::vector<CPt2D<float>>> outlines;
        std::wstring said;
        ASSERT_TRUE(CalcBoundary(&photo, true, L"", SFontInfo(), nullptr, &outlines, Collect(&said)));
        EXPECT_TRUE(said.empty());
        ASSERT_EQ(outlines.size(), c.inner > 0 ? 2u : 1u);
        const double outerArea = std::abs(Area2(outlines[0].data(), int(outlines[0].size()))) / 2;
        // The traced line runs between the pixels and smoothing cuts in by under a pixel.
        EXPECT_NEAR(outerArea, M_PI * c.outer * c.outer, 2 * M_PI * c.outer * 1.0);
        if (c.inner > 0) {
            const double innerArea = std::abs(Area2(outlines[1].data(), int(outlines[1].size()))) / 2;
            EXPECT_NEAR(innerArea, M_PI * c.inner * c.inner, 2 * M_PI * c.inner * 1.0);
        }
    }
}

TEST(PMTracer, NothingToTraceSaysWhy)
{
    std::vector<std::vector<CPt2D<float>>> outlines(1, std::vector<CPt2D<float>>(3));
    std::wstring said;
    CFltImg uniform;
    uniform.Alloc(50, 40, 7.0f);
    EXPECT_FALSE(CalcBoundary(&uniform, true, L"", SFontInfo(), nullptr, &outlines, Collect(&said)));
    EXPECT_TRUE(outlines.empty());
    EXPECT_FALSE(said.empty());

    said.clear();
    EXPECT_FALSE(CalcBoundary(nullptr, true, L"", SFontInfo(), nullptr, &outlines, Collect(&said)));
    EXPECT_FALSE(said.empty());

    CBlockTextRaster raster;
    said.clear();
    EXPECT_FALSE(CalcBoundary(nullptr, false, L"", SFontInfo(), &raster, &outlines, Collect(&said)));
    EXPECT_FALSE(said.empty());
    said.clear();
    EXPECT_FALSE(CalcBoundary(nullptr, false, L"   ", SFontInfo(), &raster, &outlines, Collect(&said)));
    EXPECT_FALSE(said.empty());
}

TEST(PMTracer, TextTracesAtSize200AndDropsShortPolylines)
{
    CBlockTextRaster raster;
    std::vector<std::vector<CPt2D<float>>> outlines;
    SFontInfo font(12, 70, 90, 700, "Arial");
    ASSERT_TRUE(CalcBoundary(nullptr, false, L"IO", font, &raster, &outlines, SPMReport()));
    EXPECT_EQ(raster.lastSize, 200);
    // I gives one outline, O an outline with a hole.
    EXPECT_EQ(outlines.size(), 3u);
    for (const auto& o : outlines)
        EXPECT_GE(o.size(), 3u);

    // A photo of single bright pixels gives outlines of one or two points at most: all dropped.
    CFltImg dots;
    dots.Alloc(40, 40, 0.0f);
    dots.Data()[10 * 40 + 10] = 1;
    dots.Data()[30 * 40 + 25] = 1;
    std::wstring said;
    const bool traced = CalcBoundary(&dots, true, L"", SFontInfo(), nullptr, &outlines, Collect(&said));
    for (const auto& o : outlines)
        EXPECT_GE(o.size(), 3u);
    EXPECT_EQ(traced, !outlines.empty());
}
