/*
 * Runs the fill functions for 2D images (rectangle, border bands, rounded corners, circle,
 * ellipse) on small row-major buffers that start at zero. A test fills one constant into a region,
 * then compares the pixels with an expectation worked out separately, either as a coordinate
 * condition or as a set of points that Marked collects from the buffer. Regions are half-open: the
 * right and bottom edges are not part of them. Several cases hang over the image or use extreme
 * sizes, so they pin clipping as well as shape.
 */
#include "Image/ImgAssign.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace QOR;

namespace {

using PixelSet = std::set<std::pair<int, int>>;

// The pixels of a w x h byte image that hold the value.
PixelSet Marked(const std::vector<unsigned char>& img, int w, int h, unsigned char value = 1)
{
    PixelSet out;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (img[size_t(y * w + x)] == value)
                out.insert({x, y});
    return out;
}

}  // namespace

TEST(ImgAssign, FillsTheClippedRegionOnly)
{
    std::vector<float> img(6 * 4, 0.0f);
    // Clipping leaves columns 4 and 5 and rows 0 and 1, four pixels in all; the negative top must
    // not shift the fill downwards.
    ImgAssign(img.data(), 6, 4, CRect<int>(4, -2, 9, 2), 3.5f);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(img[size_t(y * 6 + x)], (x >= 4 && y < 2) ? 3.5f : 0.0f);
}

TEST(ImgAssignBorder, BandsFollowTheWidths)
{
    // A negative width counts as zero, so the first case has no left band. Bands wider than the
    // region are cut to it: 6 + 6 rows on a height of 10 overlap in rows 4 and 5, and a left width
    // of 20 fills all 10 columns.
    struct Case { int left, top, right, bottom; std::vector<int> rows, cols; };
    // rows: fully set rows; cols: set columns (over the rows between the bands).
    const Case cases[] = {
        {-3, 2, 0, 2, {0, 1, 8, 9}, {}},
        {1, 0, 2, 0, {}, {0, 8, 9}},
        {0, 6, 0, 6, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {}},  // top + bottom exceed the height
        {20, 0, 0, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.left) + " " + std::to_string(c.top) + " " + std::to_string(c.right) + " " +
                     std::to_string(c.bottom));
        std::vector<unsigned char> img(100, 0);
        ImgAssignBorder(img.data(), 10, 10, CRect<int>(0, 0, 10, 10), (unsigned char)1, c.left, c.top, c.right,
                        c.bottom);
        // A set absorbs pixels that belong to both a row band and a column band, so full rows and
        // full columns can be added without handling the corners.
        PixelSet expected;
        for (int y : c.rows)
            for (int x = 0; x < 10; ++x)
                expected.insert({x, y});
        for (int x : c.cols)
            for (int y = 0; y < 10; ++y)
                expected.insert({x, y});
        EXPECT_EQ(Marked(img, 10, 10), expected);
    }
    // Extreme widths neither overflow nor reach outside the region.
    std::vector<long> big(64, 0);
    // 2 + 2147483647 does not fit in an int, so the widths have to be limited to the region before
    // they are added to an edge. Each band alone then covers the 4 x 4 region.
    ImgAssignBorder(big.data(), 8, 8, CRect<int>(2, 2, 6, 6), 5L, 2147483647, 2147483647, 2147483647, 2147483647);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(big[size_t(y * 8 + x)], (x >= 2 && x < 6 && y >= 2 && y < 6) ? 5L : 0L);
}

TEST(ImgAssignRoundCorner, SetsOnlyPixelsBeyondTheCornerCircles)
{
    std::vector<unsigned char> img(25, 0);
    ImgAssignRoundCorner(img.data(), 5, 5, CRect<int>(0, 0, 5, 5), (unsigned char)1, 10.0);  // radius becomes 2
    // With radius 2 the four corner circles share the centre (2, 2). Pixel (1, 0) lies sqrt(5),
    // about 2.24, away and is set; (2, 0) at exactly 2 and (1, 1) at about 1.41 are not.
    const PixelSet expected = {{0, 0}, {1, 0}, {0, 1}, {3, 0}, {4, 0}, {4, 1},
                               {0, 3}, {0, 4}, {1, 4}, {4, 3}, {3, 4}, {4, 4}};
    EXPECT_EQ(Marked(img, 5, 5), expected);
    for (double radius : {0.0, -3.0}) {
        std::vector<unsigned char> untouched(25, 0);
        ImgAssignRoundCorner(untouched.data(), 5, 5, CRect<int>(0, 0, 5, 5), (unsigned char)1, radius);
        EXPECT_TRUE(Marked(untouched, 5, 5).empty());
    }
}

TEST(ImgAssignRoundCorner, RegionSmallerThanTheCornersStaysInside)
{
    // The corner squares come from the image's size (radius 10 on 40 x 40 gives 11 x 11),
    // here larger than the 4 x 3 region: only the region may change.
    std::vector<float> img(40 * 40, 0.0f);
    // The region reaches one column and one row past the image, so just 3 x 2 pixels, x 37 to 39
    // and y 38 to 39, may change.
    ImgAssignRoundCorner(img.data(), 40, 40, CRect<int>(37, 38, 41, 41), 1.0f, 10.0);
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x) {
            if (img[size_t(y * 40 + x)] != 0.0f) {
                // ASSERT leaves the test at the first stray pixel, so a large overrun does not
                // print hundreds of failures.
                ASSERT_TRUE(x >= 37 && y >= 38) << x << "," << y;
            }
        }
    }
}

TEST(ImgAssignCircle, InsideAndOutsideShareTheRim)
{
    std::vector<unsigned char> inside(25, 0), outside(25, 0);
    ImgAssignCircle(inside.data(), 5, 5, CRect<int>(0, 0, 5, 5), (unsigned char)1, 2.0, 2.0, 1.0, true);
    ImgAssignCircle(outside.data(), 5, 5, CRect<int>(0, 0, 5, 5), (unsigned char)1, 2.0, 2.0, 1.0, false);
    // The four neighbours lie at distance 1, exactly on the rim, and so belong to both modes; the
    // diagonals at about 1.41 are outside.
    const PixelSet disc = {{2, 2}, {1, 2}, {3, 2}, {2, 1}, {2, 3}};
    EXPECT_EQ(Marked(inside, 5, 5), disc);
    PixelSet allButCentre;
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            if (x != 2 || y != 2)
                allButCentre.insert({x, y});
    EXPECT_EQ(Marked(outside, 5, 5), allButCentre);
}

TEST(ImgAssignCircle, CircleMissingTheRegion)
{
    std::vector<signed char> inside(16, 0), outside(16, 0);
    const CRect<int> roi(0, 0, 2, 2);
    // No pixel of the region is near the circle, so inside mode sets nothing and outside mode sets
    // the whole 2 x 2 region, but not the rest of the image.
    ImgAssignCircle(inside.data(), 4, 4, roi, (signed char)-1, 30.0, 30.0, 2.0, true);
    ImgAssignCircle(outside.data(), 4, 4, roi, (signed char)-1, 30.0, 30.0, 2.0, false);
    EXPECT_EQ(inside, std::vector<signed char>(16, 0));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(outside[size_t(y * 4 + x)], (x < 2 && y < 2) ? -1 : 0);
    // Huge and non-finite centres neither crash nor write outside the region.
    ImgAssignCircle(inside.data(), 4, 4, roi, (signed char)5, 1e300, -1e300, 1e300, true);
    ImgAssignCircle(inside.data(), 4, 4, roi, (signed char)5, std::nan(""), 0.0, 1.0, false);
    // Only columns 2 and 3, which lie outside the region, are compared; the values inside it are
    // left open for such centres.
    for (int y = 0; y < 4; ++y)
        for (int x = 2; x < 4; ++x)
            EXPECT_EQ(inside[size_t(y * 4 + x)], 0);
}

TEST(ImgAssignEllipse, OutsideModeReachesBeyondTheBoundingBox)
{
    // The image extends past the ellipse's box on the right, above and below, so outside mode has
    // pixels there to fill.
    const int w = 14, h = 10;
    const CEllipse<double> ellipse(5.0, 4.0, 10.0, 6.0, 0.0);  // x in [0, 10], y in [1, 7], foci (1, 4), (9, 4)
    std::vector<unsigned char> inside(size_t(w * h), 0), outside(size_t(w * h), 0);
    ImgAssignEllipse(inside.data(), w, h, CRect<int>(0, 0, w, h), (unsigned char)1, ellipse, true);
    ImgAssignEllipse(outside.data(), w, h, CRect<int>(0, 0, w, h), (unsigned char)1, ellipse, false);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // PtIn gives 0 outside, 1 inside and another value on the curve. The two conditions
            // below therefore overlap just on the curve, as with the circle's rim.
            const int code = ellipse.PtIn(double(x), double(y));
            SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
            EXPECT_EQ(inside[size_t(y * w + x)], code != 0 ? 1 : 0);
            EXPECT_EQ(outside[size_t(y * w + x)], code != 1 ? 1 : 0);
        }
    EXPECT_EQ(outside[size_t(9 * w + 13)], 1);  // beyond the bounding box
    // The distances to the foci are 9 + 1 = 10, the full major axis, so the point is exactly on
    // the curve without rounding.
    EXPECT_EQ(inside[size_t(4 * w + 10)], 1);   // (10, 4) lies on the curve: set in both modes
    EXPECT_EQ(outside[size_t(4 * w + 10)], 1);
    EXPECT_EQ(outside[size_t(4 * w + 5)], 0);  // the centre
}
