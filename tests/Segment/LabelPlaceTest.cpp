#include "Segment/LabelPlace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace QOR;

namespace {

std::vector<CPt2D<float>> Rect(float l, float t, float r, float b)
{
    return {CPt2D<float>(l, t), CPt2D<float>(r, t), CPt2D<float>(r, b), CPt2D<float>(l, b)};
}

CRing2D<float> RectRing(float l, float t, float r, float b)
{
    return CRing2D<float>(Rect(l, t, r, b));
}

}  // namespace

TEST(LabelPlace, TinyRegionGivesItsCentre)
{
    const CRing2D<float> ring = RectRing(10, 20, 13, 70);  // 3 x 50 units
    int size = 12;
    bool vertical = true;
    const CPt2D<double> p = GetBestTextPos(ring, 3, &size, &vertical);
    EXPECT_EQ(size, 1);
    EXPECT_TRUE(vertical);  // untouched
    EXPECT_DOUBLE_EQ(p.x, 11.5);
    EXPECT_DOUBLE_EQ(p.y, 45.0);
    CRing2D<float> empty;
    EXPECT_EQ(GetBestTextPos(empty, 1, &size, &vertical).x, 0.0);
    // Extents that are not numbers give the tiny-region answer instead of an int conversion.
    const CRing2D<float> broken = RectRing(0, 0, std::nanf(""), 40);
    size = 12;
    GetBestTextPos(broken, 2, &size, &vertical);
    EXPECT_EQ(size, 1);
    // A ring far beyond the int range is still rasterised at 1000 pixels.
    const CRing2D<float> huge = RectRing(0, 0, 4e12f, 2e12f);
    size = int(1e9);
    const CPt2D<double> p2 = GetBestTextPos(huge, 1, &size, &vertical);
    EXPECT_EQ(huge.PtIn(CPt2D<float>(float(p2.x), float(p2.y))), 1);
}

TEST(LabelPlace, RefinementKeepsTheWantedSizeAtTheCentre)
{
    // 200 x 100 units: a 3-character label of height 20 fits, horizontally, at mid-height. All
    // positions along the long side are equally deep; the first one (leftmost) wins.
    const CRing2D<float> ring = RectRing(0, 0, 200, 100);
    int size = 20;
    bool vertical = true;
    const CPt2D<double> p = GetBestTextPos(ring, 3, &size, &vertical);
    EXPECT_FALSE(vertical);
    EXPECT_NEAR(size, 20, 2);  // half sizes are whole pixels: 3P/4 rounds down
    EXPECT_NEAR(p.y, 50, 2);
    EXPECT_GE(p.x, 1.5 * size);
    EXPECT_LE(p.x, 100);
    EXPECT_EQ(ring.PtIn(CPt2D<float>(float(p.x), float(p.y))), 1);
}

TEST(LabelPlace, LargeRingsAreRasterisedAtAThousandPixels)
{
    // 1500 x 600 units become 1000 x 400 pixels; the result is a pixel centre of that raster.
    const CRing2D<float> ring = RectRing(0, 0, 1500, 600);
    int size = 100;
    bool vertical = true;
    const CPt2D<double> p = GetBestTextPos(ring, 2, &size, &vertical);
    const double F = (1000 - 1.1) / 1500, G = (400 - 1.1) / 600;
    const double i = p.x * F - 0.45, j = p.y * G - 0.45;
    EXPECT_NEAR(i, std::round(i), 1e-6);
    EXPECT_NEAR(j, std::round(j), 1e-6);
    EXPECT_NEAR(p.y, 300, 3);
    EXPECT_GE(p.x, size);
    EXPECT_NEAR(size, 100, 4);
}

TEST(LabelPlace, HoleAndNarrowStrip)
{
    // A square frame: 100 x 100 with a 60 x 60 hole; the label sits in the material.
    CRing2D<float> frame = RectRing(0, 0, 100, 100);
    frame.AddIRim(Rect(20, 20, 80, 80));
    int size = 6;
    bool vertical = false;
    const CPt2D<double> p = GetBestTextPos(frame, 2, &size, &vertical);
    EXPECT_EQ(frame.PtIn(CPt2D<float>(float(p.x), float(p.y))), 1);
    EXPECT_GE(size, 1);

    // A tall narrow strip takes a long label turned by a quarter turn.
    const CRing2D<float> strip = RectRing(0, 0, 30, 300);
    size = 12;
    vertical = false;
    const CPt2D<double> q = GetBestTextPos(strip, 6, &size, &vertical);
    EXPECT_TRUE(vertical);
    EXPECT_NEAR(q.x, 15, 3);
    EXPECT_EQ(strip.PtIn(CPt2D<float>(float(q.x), float(q.y))), 1);
}

TEST(LabelPlace, TooLargeLabelsShrink)
{
    const CRing2D<float> ring = RectRing(0, 0, 60, 40);
    int size = 100;  // far taller than the region
    bool vertical = true;
    GetBestTextPos(ring, 1, &size, &vertical);
    EXPECT_LT(size, 40);
    EXPECT_GE(size, 1);

    // No box of half size 2 fits a 6-unit wide sliver: the deepest pixel, not turned.
    const CRing2D<float> sliver = RectRing(0, 0, 6, 80);
    size = 30;
    vertical = true;
    const CPt2D<double> p = GetBestTextPos(sliver, 4, &size, &vertical);
    EXPECT_FALSE(vertical);
    EXPECT_NEAR(p.x, 3, 1.5);
    EXPECT_GE(size, 1);
    EXPECT_LE(size, 3);

    // A label length below 1 counts as 1 and still yields a sound answer.
    size = 10;
    const CPt2D<double> z = GetBestTextPos(ring, 0, &size, &vertical);
    EXPECT_EQ(ring.PtIn(CPt2D<float>(float(z.x), float(z.y))), 1);
}
