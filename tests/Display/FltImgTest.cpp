/*
 * Tests how CFltImg turns float data into a display picture and keeps that picture up to date.
 * Values pass through limits chosen by the display mode, become an index from 0 to 255, and then a
 * colour from a table or from the image's true colour; Draw hands the result to a toolkit that
 * records what it is given. Limits, equalization table, picture and bitmap are cached behind
 * separate stale flags, and much of the code checks which operation raises which flag. The
 * remaining tests cover pictures read in as luminance, copies that share a picture, and storage
 * changes. Expected indices are often worked out again from the written rule, so a change of
 * rounding shows up.
 */
#include "Display/FltImg.h"
#include "DisplayTestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

using namespace QOR;
using namespace QOR::Test;

namespace {

class FltImgTest : public ::testing::Test {
protected:
    void SetUp() override { EnsureColorTables(); }
    // gtest builds a new fixture for each test, so the toolkit is also made anew and its counters
    // do not carry over from one test to another.
    FakeToolkit toolkit;
};

// GetwxImage brings the picture up to date before it is read. Only red is returned, which is
// enough for grey colours, and -1 lies outside the byte range, so a missing picture cannot pass
// for a level.
int GreyOf(CFltImg& img, int x, int y)
{
    const SDispPicture* p = img.GetwxImage();
    return p ? DisplayColour(*p, x, y).r : -1;
}

}  // namespace

TEST_F(FltImgTest, EmptyImageMapsAndDrawsNothing)
{
    CFltImg img;
    // Nothing to map counts as success, so a true result does not promise a picture; callers have
    // to test the pointer as well.
    EXPECT_TRUE(img.Flt_to_PII(nullptr));
    EXPECT_EQ(img.DisplayPicture(), nullptr);
    EXPECT_EQ(img.GetwxImage(), nullptr);
    img.Draw(nullptr, CRect<int>(0, 0, 10, 10));
    EXPECT_EQ(toolkit.draws, 0);
    // One zero dimension is enough to make the image empty.
    CFltImg bad(0, 5);
    EXPECT_TRUE(bad.IsEmpty());
}

TEST_F(FltImgTest, LinearStretchLimitsAndRounding)
{
    // Constant image: limits v, v + 1, every pixel index 0.
    CFltImg flat(3, 2, 7.5f);
    float lo = 0, hi = 0;
    ASSERT_TRUE(flat.GetDisplayLimit(&lo, &hi));
    EXPECT_EQ(lo, 7.5f);
    EXPECT_EQ(hi, 8.5f);
    EXPECT_EQ(GreyOf(flat, 2, 1), 0);

    // Fixed limits: at low 0, at high 255, between int((v - low) * 255 / (high - low) + 0.5).
    CFltImg img = MakeImage(5, 1, {10.0f, 200.0f, 50.0f, 9.0f, 1000.0f});
    img.SetDisplayMode(CFltImg::FixedLimits);
    img.SetDisplayLimit(10.0f, 200.0f);
    // The middle entry works out as 40 * 255 / 190 + 0.5 = 54.18, cut to 54. The values 9 and 1000
    // lie outside the limits and are held at 0 and 255.
    const int expected[] = {0, 255, int((40.0f) * (255.0f / 190.0f) + 0.5f), 0, 255};
    for (int x = 0; x < 5; ++x) {
        SCOPED_TRACE(x);
        EXPECT_EQ(GreyOf(img, x, 0), expected[x]);
        unsigned char r = 0, g = 0, b = 0;
        float v = 0;
        // GetPixelInfo has to report the same colour as the mapped picture.
        ASSERT_TRUE(img.GetPixelInfo(x, 0, &v, &r, &g, &b));
        EXPECT_EQ(r, expected[x]);
    }
    // A colour table maps the index.
    img.SetColorTable(9);
    // Pixel 1 holds 200, the high limit, so it takes the last entry of the table.
    const SColor c = DisplayColour(*img.GetwxImage(), 1, 0);
    EXPECT_EQ(c, SColorTable::ppCT[9][255]);
}

TEST_F(FltImgTest, NaNMapsToIndexZeroInEveryMode)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (int mode = 0; mode < 3; ++mode) {
        SCOPED_TRACE(mode);
        CFltImg img = MakeImage(4, 1, {1.0f, 5.0f, 9.0f, 3.0f});
        img.Data()[0] = nan;
        // The NaN was written through Data(), so the image has to be told that its limits and
        // picture are out of date.
        img.FloatDataChanged();
        img.SetDisplayMode(CFltImg::EDisplayMode(mode));
        // This takes effect only in the FixedLimits pass of the loop; the other two modes derive
        // their range from data that contains the NaN.
        img.SetDisplayLimit(0.0f, 10.0f);
        img.SetColorTable(7);
        const SDispPicture* p = img.GetwxImage();
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(DisplayColour(*p, 0, 0), SColorTable::ppCT[7][0]);
        unsigned char r = 1, g = 1, b = 1;
        ASSERT_TRUE(img.GetPixelInfo(0, 0, nullptr, &r, &g, &b));
        EXPECT_EQ(SColor(r, g, b), SColorTable::ppCT[7][0]);
    }
}

TEST_F(FltImgTest, InfiniteMaximumShowsBlack)
{
    CFltImg img = MakeImage(3, 1, {1.0f, std::numeric_limits<float>::infinity(), 2.0f});
    img.SetColorTable(9);
    const SDispPicture* p = img.GetwxImage();
    ASSERT_NE(p, nullptr);
    // Literal black is expected for every pixel, the finite ones included, and not a colour looked
    // up in table 9. GetPixelInfo must agree with the picture.
    for (unsigned char byte : p->rgb)
        EXPECT_EQ(byte, 0);
    unsigned char r = 9, g = 9, b = 9;
    ASSERT_TRUE(img.GetPixelInfo(0, 0, nullptr, &r, &g, &b));
    EXPECT_EQ(SColor(r, g, b), SColor(0, 0, 0));
}

TEST_F(FltImgTest, EqualizationTable)
{
    CFltImg img = MakeImage(10, 1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    img.SetDisplayMode(CFltImg::Equalized);
    ASSERT_NE(img.GetwxImage(), nullptr);
    float lo = 0, hi = 0;
    ASSERT_TRUE(img.GetDisplayLimit(&lo, &hi));
    EXPECT_EQ(lo, 0.0f);
    EXPECT_EQ(hi, 9.0f);
    const std::vector<unsigned char>& table = img.EqualizationTable();
    ASSERT_EQ(table.size(), 256u);
    EXPECT_EQ(table[0], 0);
    // Each value in its own bin; the running fraction is summed in tenths, as the table does.
    double sum = 0;
    // The fraction is added up step by step because many entries sit right on a rounding edge: one
    // tenth gives 25.5 + 0.5. Working with count / 10.0 could differ in the last bit and land on
    // the neighbouring integer.
    for (int k = 0; k < 256; ++k) {
        for (int v = 0; v < 10; ++v)
            if (std::min(255, int((v - 0.0) * (256.0 / 9.0))) == k)
                sum += 1.0 / 10;
        // Entry 0 is left out because it is fixed at 0, although its bin already holds one tenth
        // of the pixels.
        if (k > 0) {
            EXPECT_EQ(table[size_t(k)], int(sum * 255 + 0.5)) << k;
        }
    }
    EXPECT_EQ(table[28], 51);  // bins 0 and 28 hold the first two values
    // Value 9 would fall in bin 256 and is held in bin 255, so the full sum is reached only at the
    // last entry.
    EXPECT_EQ(table[255], 255);
    // Many pixels at the minimum still leave entry 0 at 0.
    CFltImg dark = MakeImage(10, 1, {0, 0, 0, 0, 0, 0, 0, 0, 0, 5});
    dark.SetDisplayMode(CFltImg::Equalized);
    // Nine of the ten pixels share bin 0, so the running fraction there is already 0.9. They must
    // still display as black.
    ASSERT_NE(dark.GetwxImage(), nullptr);
    EXPECT_EQ(dark.EqualizationTable()[0], 0);
    EXPECT_EQ(GreyOf(dark, 0, 0), 0);
}

TEST_F(FltImgTest, TrueColorRenderingKeepsHue)
{
    CFltImg img(1, 1, 255.0f);
    const unsigned char rgb[3] = {200, 100, 0};
    ASSERT_TRUE(img.SetTrueColor(rgb, 3));
    // Three bytes per pixel are required. The wrong count is refused and the colour set before
    // stays in force.
    EXPECT_FALSE(img.SetTrueColor(rgb, 2));
    EXPECT_EQ(img.GetColorTable(), CFltImg::kTrueColor);
    img.SetDisplayMode(CFltImg::FixedLimits);
    img.SetDisplayLimit(0.0f, 255.0f);
    const SDispPicture* p = img.GetwxImage();
    ASSERT_NE(p, nullptr);
    // The colour is scaled by index over luminance: 255 / 118.5 is about 2.152, so (200, 100, 0)
    // becomes (430, 215, 0), with red held at 255.
    EXPECT_EQ(DisplayColour(*p, 0, 0), SColor(255, 215, 0));
    // A black true colour shows the grey index itself.
    CFltImg grey(1, 1, 100.0f);
    const unsigned char black[3] = {0, 0, 0};
    ASSERT_TRUE(grey.SetTrueColor(black, 3));
    grey.SetDisplayMode(CFltImg::FixedLimits);
    grey.SetDisplayLimit(0.0f, 255.0f);
    EXPECT_EQ(DisplayColour(*grey.GetwxImage(), 0, 0), SColor(100, 100, 100));
}

TEST_F(FltImgTest, PicturesEnterAsLuminance)
{
    CFltImg img;
    // All four pixels are grey, so no true colour is stored and the grey table 0 is chosen. The
    // limits are fixed at 0 to 255 and not stretched to the data, so the picture shows with its
    // own levels.
    img.SetwxImage(MakePicture(2, 2, {{0, 0, 0}, {255, 255, 255}, {10, 10, 10}, {90, 90, 90}}), false);
    EXPECT_EQ(img.GetColorTable(), 0);
    EXPECT_EQ(img.GetDisplayMode(), CFltImg::FixedLimits);
    float lo = 0, hi = 0;
    ASSERT_TRUE(img.GetDisplayLimit(&lo, &hi));
    EXPECT_EQ(lo, 0.0f);
    EXPECT_EQ(hi, 255.0f);
    EXPECT_FALSE(img.IsDisplayStale());  // shown as loaded, without a second mapping
    EXPECT_FALSE(img.HasTrueColor());
    EXPECT_NEAR(img.Data()[3], 90.0f, 1e-4);

    CFltImg colour;
    colour.SetwxImage(MakePicture(2, 1, {{200, 100, 0}, {1, 2, 3}}), true);
    EXPECT_TRUE(colour.HasTrueColor());
    EXPECT_EQ(colour.GetColorTable(), CFltImg::kTrueColor);
    // For (200, 100, 0) the weighted sum is 58.7 + 59.8 = 118.5. The float is kept as it is,
    // without rounding to a level.
    EXPECT_EQ(colour.Data()[0], Luminance(200, 100, 0));
    // The planes are split out only when asked for.
    EXPECT_TRUE(colour.Red().IsEmpty());
    ASSERT_TRUE(colour.PII_to_RGB());
    EXPECT_EQ(colour.Red()[0], 200);
    EXPECT_EQ(colour.Blue()[1], 3);
    // A colour pixel read back keeps its colour.
    unsigned char r = 0, g = 0, b = 0;
    ASSERT_TRUE(colour.GetPixelInfo(1, 0, nullptr, &r, &g, &b));
    EXPECT_EQ(SColor(r, g, b), SColor(1, 2, 3));

    // An invalid picture changes nothing.
    SDispPicture broken;
    broken.width = 3;
    colour.SetwxImage(broken, false);
    EXPECT_EQ(colour.Width(), 2);
}

// A grey colour's value is its level exactly, bit for bit: the weighted sum is off by a rounding
// error at 35 levels (37 among them, just below it), which the integer writers cut to the level
// below and a threshold at the level leaves out. Every other colour keeps the weighted sum:
// every red and green with blues at the ends, in the middle and next to or equal to the others.
TEST(Luminance, GreyIsItsLevelAndColoursTheWeightedSum)
{
    // The counter is an int because an unsigned char could never reach 256 and the loop would not
    // end.
    for (int v = 0; v < 256; ++v) {
        const auto k = static_cast<unsigned char>(v);
        // Comparing the bits allows no tolerance and would even tell -0 from 0.
        ASSERT_EQ(std::bit_cast<std::uint32_t>(Luminance(k, k, k)), std::bit_cast<std::uint32_t>(float(v))) << v;
    }
    for (int r = 0; r < 256; ++r)
        for (int g = 0; g < 256; ++g)
            for (const int b : {0, 1, 128, 254, 255, r, g, (r + 1) & 255, (g + 255) & 255}) {
                // Grey triples turn up here whenever r equals g and the blue matches; the loop
                // above has its own rule for them.
                if (r == g && g == b)
                    continue;
                // The order of the additions is part of the rule: green plus red first, then blue.
                // Float addition is not associative, so another order can change the last bit and
                // fail the comparison.
                const float weighted = (0.587f * float(g) + 0.299f * float(r)) + 0.114f * float(b);
                const float got = Luminance(static_cast<unsigned char>(r), static_cast<unsigned char>(g),
                                            static_cast<unsigned char>(b));
                if (std::bit_cast<std::uint32_t>(got) != std::bit_cast<std::uint32_t>(weighted))
                    FAIL() << r << " " << g << " " << b << ": " << got << " against " << weighted;
            }
}

TEST_F(FltImgTest, ColorTableAndLimitRules)
{
    CFltImg img = MakeImage(2, 1, {0.0f, 1.0f});
    img.SetColorTable(-1);
    EXPECT_EQ(img.GetColorTable(), 0);
    img.SetColorTable(14);
    // A negative number selects table 0; it does not leave table 14 in place.
    img.SetColorTable(-3);
    EXPECT_EQ(img.GetColorTable(), 0);
    img.Alloc(2, 1, SColor(10, 20, 30));
    EXPECT_EQ(img.GetColorTable(), CFltImg::kTrueColor);
    // The true colour table means nothing without true colour, so removing the colour also resets
    // the table to 0.
    img.RemoveTrueColor();
    EXPECT_EQ(img.GetColorTable(), 0);

    float lo = 0, hi = 0;
    img.SetDisplayLimit(3.0f, 4.0f);  // not in mode 2
    ASSERT_TRUE(img.GetDisplayLimit(&lo, &hi));
    EXPECT_NE(lo, 3.0f);
    // The GetDisplayLimit call just above brought the limits up to date in mode 0, so mode 2 takes
    // over usable ones. The image called stale below skips that step and therefore has none to
    // give.
    img.SetDisplayMode(CFltImg::FixedLimits);
    // Equal limits would make the scale divide by zero, so the pair is ignored and the earlier
    // limits stay.
    img.SetDisplayLimit(5.0f, 5.0f);
    ASSERT_TRUE(img.GetDisplayLimit(&lo, &hi));
    EXPECT_NE(lo, 5.0f);

    // Data changed in mode 0, then mode 2: the limits stay stale and cannot be had.
    CFltImg stale = MakeImage(2, 1, {0.0f, 1.0f});
    stale.SetDisplayMode(CFltImg::FixedLimits);
    EXPECT_FALSE(stale.GetDisplayLimit(&lo, &hi));
    unsigned char r;
    EXPECT_FALSE(stale.GetPixelInfo(0, 0, nullptr, &r, &r, &r));

    SColor custom[256];
    for (int k = 0; k < 256; ++k)
        custom[k] = SColor(255, (unsigned char)k, 0);
    CFltImg ct = MakeImage(2, 1, {0.0f, 1.0f});
    ct.SetColorTable(custom);
    EXPECT_EQ(ct.GetColorTable(), CFltImg::kCustomTable);
    // The larger value 1 maps to index 255, so the green of the custom entry is 255 as well.
    EXPECT_EQ(DisplayColour(*ct.GetwxImage(), 1, 0), SColor(255, 255, 0));
}

TEST_F(FltImgTest, StaleFlagsFollowEachOperation)
{
    // One row per operation: what it does to a freshly drawn image, and which stale flags must be
    // up afterwards.
    struct Case {
        const char* name;
        void (*op)(CFltImg&);
        bool limit, equ, display, bitmap;
    };
    // A stale picture does not raise the bitmap flag by itself, as the SetColorTable row shows, so
    // code that reuses the bitmap has to look at both. The mask colour touches the bitmap alone,
    // and choosing table 0 again changes nothing.
    const Case cases[] = {
        {"FloatDataChanged", [](CFltImg& i) { i.FloatDataChanged(); }, true, true, true, true},
        {"Alloc", [](CFltImg& i) { i.Alloc(4, 4); }, true, true, true, true},
        {"RemoveTrueColor", [](CFltImg& i) { i.RemoveTrueColor(); }, false, false, true, false},
        {"SetColorTable", [](CFltImg& i) { i.SetColorTable(3); }, false, false, true, false},
        {"SetColorTable same", [](CFltImg& i) { i.SetColorTable(0); }, false, false, false, false},
        {"SetMaskColor", [](CFltImg& i) { i.SetMaskColor(SColor(1, 2, 3)); }, false, false, false, true},
        {"SetDisplayMode 1", [](CFltImg& i) { i.SetDisplayMode(CFltImg::Equalized); }, false, true, true, false},
        {"SetDisplayMode 2", [](CFltImg& i) { i.SetDisplayMode(CFltImg::FixedLimits); }, false, false, true,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFltImg img = MakeImage(4, 4, {1.0f, 2.0f, 3.0f});
        // Drawing once computes limits, picture and bitmap, so each flag seen after the operation
        // was raised by that operation.
        img.Draw(nullptr, CRect<int>(0, 0, 4, 4));
        ASSERT_FALSE(img.IsDisplayStale());
        ASSERT_FALSE(img.IsBitmapStale());
        ASSERT_FALSE(img.IsLimitStale());
        c.op(img);
        EXPECT_EQ(img.IsLimitStale(), c.limit);
        // Only true is checked. A false in this column means that nothing is claimed about the
        // equalization flag.
        if (c.equ) {
            EXPECT_TRUE(img.IsEqualizationStale());
        }
        EXPECT_EQ(img.IsDisplayStale(), c.display);
        EXPECT_EQ(img.IsBitmapStale(), c.bitmap);
    }
    // Mode 2 keeps its limits through a data change; leaving it marks them stale.
    CFltImg fixed = MakeImage(2, 1, {0.0f, 1.0f});
    fixed.SetDisplayMode(CFltImg::FixedLimits);
    fixed.SetDisplayLimit(0.0f, 2.0f);
    fixed.FloatDataChanged();
    EXPECT_FALSE(fixed.IsLimitStale());
    fixed.SetDisplayMode(CFltImg::Linear);
    EXPECT_TRUE(fixed.IsLimitStale());
}

TEST_F(FltImgTest, DrawMapsAtMostAtTheDrawingSize)
{
    std::vector<float> values(100 * 80);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = float(i % 100);
    CFltImg img = MakeImage(100, 80, values);
    // The rectangle is 50 x 40, half the image in each direction, and the picture is made at that
    // size. Its corner (5, 6) is where the bitmap is placed.
    img.Draw(nullptr, CRect<int>(5, 6, 55, 46));
    ASSERT_NE(img.DisplayPicture(), nullptr);
    EXPECT_EQ(img.DisplayPicture()->width, 50);
    EXPECT_EQ(img.DisplayPicture()->height, 40);
    EXPECT_EQ(toolkit.lastX, 5);
    EXPECT_EQ(toolkit.lastY, 6);
    // Every second column: display column 10 shows source column 20.
    EXPECT_EQ(DisplayColour(*img.DisplayPicture(), 10, 0).r, int(20.0f * (255.0f / 99.0f) + 0.5f));

    // The picture from the smaller drawing has too little detail for this size, so it has to be
    // mapped again.
    img.Draw(nullptr, CRect<int>(0, 0, 100, 80));
    EXPECT_EQ(img.DisplayPicture()->width, 100);
    const SDispPicture* full = img.DisplayPicture();
    const int made = toolkit.bitmapsMade;
    // Pictures are not made larger than the image, so the 100 x 80 one already has all there is.
    // The enlargement to 200 x 160 happens in the bitmap.
    img.Draw(nullptr, CRect<int>(0, 0, 200, 160));
    EXPECT_EQ(img.DisplayPicture(), full);  // kept, only the bitmap rebuilt
    EXPECT_EQ(toolkit.bitmapsMade, made + 1);
    EXPECT_EQ(toolkit.lastDrawn.width, 200);
    img.Draw(nullptr, CRect<int>(0, 0, 200, 160));
    EXPECT_EQ(toolkit.bitmapsMade, made + 1);  // cached
    EXPECT_EQ(toolkit.draws, 4);
    img.Draw(nullptr, CRect<int>(10, 10, 10, 20));  // empty rectangle
    // Four calls have drawn so far, the cached one among them; the rectangle of zero width adds
    // none.
    EXPECT_EQ(toolkit.draws, 4);
}

TEST_F(FltImgTest, CopiesShareThePictureUntilOneWrites)
{
    CFltImg a = MakeImage(2, 1, {0.0f, 1.0f});
    const SDispPicture* pa = a.GetwxImage();
    CFltImg b(a);
    // The pointers are equal, so copying the image does not map the data a second time.
    EXPECT_EQ(b.DisplayPicture(), pa);
    b.SetColorTable(4);
    const SDispPicture* pb = b.GetwxImage();
    ASSERT_NE(pb, nullptr);
    EXPECT_NE(pb, pa);
    // a still shows white at its maximum, so the new table of b was not written into the shared
    // picture.
    EXPECT_EQ(DisplayColour(*a.DisplayPicture(), 1, 0), SColor(255, 255, 255));
    a = *&a;  // self-assignment keeps everything
    EXPECT_EQ(a.Width(), 2);
}

TEST_F(FltImgTest, StorageOperations)
{
    CFltImg img(3, 2, 4.0f);
    img.SetMaskColor(SColor(1, 1, 1));
    std::vector<float> v(6, 2.0f);
    // Six values cannot fill 2 x 2 pixels, so the call leaves both sides as they are.
    img.Swap(v, 2, 2);  // wrong count
    EXPECT_EQ(img.Width(), 3);
    img.Swap(v, 3, 2);
    // Swap exchanges the contents: the vector receives the old pixels and the image the new ones.
    // The mask set above is dropped along with the old data.
    EXPECT_EQ(v[0], 4.0f);
    EXPECT_EQ(img.Data()[0], 2.0f);
    EXPECT_FALSE(img.HasMask());

    CImg3D<unsigned char> vol(3, 2, 2);
    // A slice has 3 * 2 = 6 voxels, so index 6 is the first voxel of slice 1.
    vol[6] = 77;
    img.Alloc(3, 2, SColor(10, 20, 30));
    img.CopyXYSliceIn3D(vol, 1);  // same size: true colour stays
    EXPECT_TRUE(img.HasTrueColor());
    EXPECT_EQ(img.Data()[0], 77.0f);
    CImg3D<unsigned char> other(4, 1, 1);
    // A slice of another size reallocates the image, and planes of the old size would no longer
    // match it, so the true colour goes.
    img.CopyXYSliceIn3D(other, 0);
    EXPECT_FALSE(img.HasTrueColor());
    EXPECT_EQ(img.Width(), 4);

    CImg2D<float> plane(2, 2, 9.0f);
    CFltImg fromPlane;
    fromPlane = plane;
    EXPECT_EQ(fromPlane.Width(), 2);
    EXPECT_EQ(fromPlane.Data()[3], 9.0f);
    fromPlane.Free();
    EXPECT_TRUE(fromPlane.IsEmpty());
    EXPECT_EQ(fromPlane.DisplayPicture(), nullptr);
}

// The mapping's select-based index against the rule written out, over special values and row
// lengths that are not multiples of the vector width, at full and reduced size.
TEST_F(FltImgTest, MappingMatchesTheIndexRule)
{
    const float inf = std::numeric_limits<float>::infinity();
    // The list covers NaN, infinities, denormals, both limits and their near neighbours. The value
    // 15 gives 5 * 25.5 + 0.5 = 128 exactly, right on an integer edge.
    const float specials[] = {std::numeric_limits<float>::quiet_NaN(), -inf, inf, 1e-40f, -1e-40f, 10.0f, 20.0f,
                              10.000001f, 19.99999f, 15.0f, 3.4e38f, -3.4e38f};
    // Width 1 has room for the first three special values only; from width 5 on there are at least
    // 15 pixels, so all twelve are used.
    for (int w : {1, 5, 7, 13}) {
        SCOPED_TRACE(w);
        CFltImg img(w, 3);
        // The filler climbs from near 10 in steps of 0.37. In the widest image it reaches 10 +
        // 0.37 * 28 = 20.36, so it crosses the high limit too.
        for (int i = 0; i < w * 3; ++i)
            img.Data()[i] = i < 12 ? specials[i] : 10.0f + 0.37f * float(i % 29);
        img.FloatDataChanged();
        img.SetDisplayMode(CFltImg::FixedLimits);
        img.SetDisplayLimit(10.0f, 20.0f);
        const float scale = 255.0f / 10.0f;
        for (bool reduced : {false, true}) {
            // Only the width is halved, rounded up; the three rows stay, so y needs no conversion
            // below. For width 1 both passes are the same size.
            const CRect<int> rect(0, 0, reduced ? (w + 1) / 2 : w, 3);
            ASSERT_TRUE(img.Flt_to_PII(&rect));
            const SDispPicture* p = img.DisplayPicture();
            for (int y = 0; y < 3; ++y)
                for (int j = 0; j < p->width; ++j) {
                    // For width 5 shown in 3 columns the step is 1.667, so display columns 0, 1
                    // and 2 read source columns 0, 1 and 3.
                    const int x = int(j * (double(w) / p->width));
                    const float v = img.Data()[y * w + x];
                    int c;
                    // NaN has to be caught first. Each comparison with it is false, so it would
                    // fall through to the last branch, where converting it to int is undefined.
                    if (std::isnan(v) || v <= 10.0f)
                        c = 0;
                    else if (v >= 20.0f)
                        c = 255;
                    else
                        c = int((v - 10.0f) * scale + 0.5f);
                    EXPECT_EQ(DisplayColour(*p, j, y).r, c) << x << " " << y << " " << v;
                }
        }
    }
}
