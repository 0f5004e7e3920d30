/*
 * Exercises the image-to-image operations of CFltImg: cropping, geometry, filters, joining,
 * inserting, blending, tone changes, fusion and alignment. Small synthetic pictures whose pixel
 * values encode their position go through an operation, and the result is compared with
 * hand-computed numbers or with a direct call to the underlying Img... function. Besides the float
 * data, the tests follow the state that travels with an image: colour planes, colour table,
 * display mode and limits. Refused calls are tested too, often with a check that the target still
 * holds its earlier content. Code that writes through Data() calls FloatDataChanged() afterwards,
 * so that cached display state is not taken as current.
 */
#include "Display/FltImg.h"
#include "DisplayTestSupport.h"
#include "Filter/ElasticAlign.h"
#include "Filter/MeanFilter.h"
#include "Filter/ProjectiveWarp.h"
#include "Segment/ProjectiveAlign.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace QOR;
using namespace QOR::Test;

namespace {

class FltImgOpsTest : public ::testing::Test {
protected:
    void SetUp() override { EnsureColorTables(); }
};

// A w x h colour picture whose pixel i is (i, 2i, 255 - i) (bytes wrap).
CFltImg ColourImage(int w, int h)
{
    // Green wraps first, from pixel 128 on (2 * 128 = 256 becomes 0), and red from pixel 256. The
    // small pictures stay below both; the 40 x 40 one used for elastic alignment does not.
    SDispPicture p(w, h);
    for (int i = 0; i < w * h; ++i) {
        p.rgb[size_t(3 * i)] = static_cast<unsigned char>(i);
        p.rgb[size_t(3 * i + 1)] = static_cast<unsigned char>(2 * i);
        p.rgb[size_t(3 * i + 2)] = static_cast<unsigned char>(255 - i);
    }
    CFltImg img;
    img.SetwxImage(p, false);
    return img;
}

// The value at (x, y) is y * w + x, so a result pixel tells which source pixel it came from.
CFltImg Ramp(int w, int h)
{
    std::vector<float> v(size_t(w) * size_t(h));
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = float(i);
    return MakeImage(w, h, v);
}

}  // namespace

TEST_F(FltImgOpsTest, CropClipsAndCarriesTheDisplaySettings)
{
    CFltImg src = Ramp(10, 8);
    // The mode has to be set before the limits, because SetDisplayLimit is ignored outside
    // FixedLimits.
    src.SetDisplayMode(CFltImg::FixedLimits);
    src.SetDisplayLimit(10.0f, 200.0f);
    CFltImg target(3, 3, 1.0f);
    // The right and bottom edges are exclusive and get clipped to 10 x 8, which leaves columns 7
    // to 9 and rows 6 to 7. The first pixel is therefore 6 * 10 + 7 = 67. The target's former 3 x
    // 3 size plays no part.
    ASSERT_TRUE(src.Crop(&target, CRect<int>(7, 6, 20, 20)));
    EXPECT_EQ(target.Width(), 3);
    EXPECT_EQ(target.Height(), 2);
    EXPECT_EQ(target.Data()[0], 67.0f);
    EXPECT_EQ(target.GetDisplayMode(), CFltImg::FixedLimits);
    float lo = 0, hi = 0;
    ASSERT_TRUE(target.GetDisplayLimit(&lo, &hi));
    EXPECT_EQ(lo, 10.0f);
    EXPECT_EQ(hi, 200.0f);

    CFltImg kept(2, 2, 5.0f);
    // A rectangle wholly outside the source is refused, and the target keeps both its size and its
    // data.
    EXPECT_FALSE(src.Crop(&kept, CRect<int>(20, 20, 30, 30)));
    EXPECT_EQ(kept.Width(), 2);
    EXPECT_EQ(kept.Data()[0], 5.0f);

    // Mode 0: the target's limits come from its own data.
    CFltImg linear = Ramp(10, 8);
    // The cropped pixels are 22, 23, 32 and 33, so the limits are 22 and 33 and not the 0 and 79
    // of the whole ramp.
    ASSERT_TRUE(linear.Crop(&target, CRect<int>(2, 2, 4, 4)));
    ASSERT_TRUE(target.GetDisplayLimit(&lo, &hi));
    EXPECT_EQ(lo, 22.0f);
    EXPECT_EQ(hi, 33.0f);

    // A colour picture keeps its colours and colour table; cropping in place works too.
    CFltImg colour = ColourImage(4, 3);
    // Source and target are the same object. The pixels that remain are 5, 6, 9 and 10 of the 4 x
    // 3 picture, which gives red 5 at the first one and green 2 * 10 = 20 at the last.
    ASSERT_TRUE(colour.Crop(&colour, CRect<int>(1, 1, 3, 3)));
    ASSERT_EQ(colour.Width(), 2);
    EXPECT_EQ(colour.GetColorTable(), CFltImg::kTrueColor);
    // The planes must be split out before Red(), Green() and Blue() are read.
    ASSERT_TRUE(colour.PII_to_RGB());
    EXPECT_EQ(colour.Red()[0], 5);
    EXPECT_EQ(colour.Green()[3], 20);
    EXPECT_EQ(colour.Blue()[3], 255 - 10);
}

TEST_F(FltImgOpsTest, ResizeRotateRadialKeepColourPlanes)
{
    CFltImg colour = ColourImage(4, 2);
    CFltImg big;
    ASSERT_TRUE(colour.Resize(&big, 8, 4, 0));
    // The planes are read here without a PII_to_RGB call, so Resize itself has to leave them
    // filled in the target.
    ASSERT_EQ(big.Red().Width(), 8);
    EXPECT_EQ(big.Red()[1], 0);  // nearest: column 1 reads column 0
    EXPECT_EQ(big.Red()[2], 1);
    EXPECT_EQ(big.GetColorTable(), CFltImg::kTrueColor);
    // A zero width is refused.
    EXPECT_FALSE(colour.Resize(&big, 0, 4, 0));

    CFltImg turned(2, 4);
    // Angles are in hundredths of a degree, so 9000 is a quarter turn. Rotate draws into the
    // target at the size it already has, which is why turned is made 2 x 4 beforehand and why an
    // empty target is refused below.
    ASSERT_TRUE(colour.Rotate(&turned, 9000, true));
    ASSERT_TRUE(turned.HasTrueColor());
    EXPECT_EQ(turned.Red().Width(), 2);
    // Every byte of the source appears once in the quarter turn.
    int sum = 0;
    for (int i = 0; i < 8; ++i)
        sum += turned.Red()[i];
    EXPECT_EQ(sum, 0 + 1 + 2 + 3 + 4 + 5 + 6 + 7);
    CFltImg empty;
    EXPECT_FALSE(colour.Rotate(&empty, 9000, true));
    // In place a half turn reverses the pixel order; a quarter turn of a 4 x 2 image cannot fit
    // and leaves it as it was.
    CFltImg self = Ramp(4, 2);
    ASSERT_TRUE(self.Rotate(&self, 18000, false));
    EXPECT_EQ(self.Data()[0], 7.0f);
    // The call returns true although no pixel moves, so its result does not tell a caller that the
    // image was turned. The 7 is still there from the half turn before.
    ASSERT_TRUE(self.Rotate(&self, 9000, false));
    EXPECT_EQ(self.Data()[0], 7.0f);
    EXPECT_EQ(self.Width(), 4);

    CFltImg wide = Ramp(100, 50), out;
    // With true the output grows by the factor 1 + 0.25: 100 becomes 125, and 50 becomes 62.5,
    // which ends up as 63. With false the source size is kept.
    ASSERT_TRUE(wide.Radial(&out, CPt2D<double>(50, 25), 0.25, true));
    EXPECT_EQ(out.Width(), 125);
    EXPECT_EQ(out.Height(), 63);
    ASSERT_TRUE(wide.Radial(&out, CPt2D<double>(50, 25), 0.25, false));
    EXPECT_EQ(out.Width(), 100);
    EXPECT_EQ(out.Height(), 50);
}

TEST_F(FltImgOpsTest, FiltersRunOnEveryPlane)
{
    CFltImg colour = ColourImage(6, 5);
    CFltImg mean;
    ASSERT_TRUE(colour.FltMean(&mean, nullptr, 3, 3));
    std::vector<float> expected(30);
    // The float plane is compared with a direct call over the full rectangle. Equality is exact
    // because both sides are expected to do the same arithmetic.
    ImgFltMean<float, float>(colour.Data(), 6, 5, CRect<int>(0, 0, 6, 5), expected.data(), 6, 5,
                             CRect<int>(0, 0, 6, 5), 3, 3);
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(mean.Data()[i], expected[size_t(i)]);
    ASSERT_TRUE(mean.HasTrueColor());
    // Index 7 is pixel (1, 1) of a picture 6 wide, the first one with a full 3 x 3 neighbourhood.
    // The nine reds add up to 63, and 63 / 9 = 7 without remainder, so the check does not depend
    // on how the byte is rounded.
    EXPECT_EQ(mean.Red()[7], (0 + 1 + 2 + 6 + 7 + 8 + 12 + 13 + 14) / 9);

    const std::vector<float> weights(30, 1.0f);
    CFltImg weighted;
    // Equal weights must reduce the weighted mean to the plain one.
    ASSERT_TRUE(colour.FltMean(&weighted, weights.data(), 3, 3));
    EXPECT_EQ(weighted.Red()[7], mean.Red()[7]);

    CFltImg median;
    ASSERT_TRUE(colour.FltMedian(&median, 3, 3));
    // The neighbourhood sorts to 0, 1, 2, 6, 7, 8, 12, 13, 14, whose middle value is 7.
    EXPECT_EQ(median.Red()[7], 7);

    // A flat colour stays flat through the smoothing filters, in every plane.
    CFltImg flatColour;
    flatColour.Alloc(8, 8, SColor(40, 80, 120));
    // These filters work in place, unlike FltMean and FltMedian, which write to a target.
    ASSERT_TRUE(flatColour.FltGauss(3, 3));
    ASSERT_TRUE(flatColour.FltISEF(0.0));
    EXPECT_TRUE(flatColour.HasTrueColor());
    EXPECT_EQ(flatColour.Green()[27], 80);
    ASSERT_TRUE(colour.FltGauss(3, 3));
    ASSERT_TRUE(colour.HasTrueColor());
    EXPECT_EQ(colour.Red().Width(), 6);
    CFltImg empty;
    EXPECT_FALSE(empty.FltGauss(3, 3));
    EXPECT_FALSE(empty.FltMean(&mean, nullptr, 3, 3));
}

TEST_F(FltImgOpsTest, JoinPlacesTheSecondImageBesideTheFirst)
{
    CFltImg a = Ramp(100, 50), b(100, 30, 7.0f), out;
    // With false the second image goes below the first, so the heights add up to 80 and its first
    // pixel sits at index 50 * 100. That needs equal widths.
    ASSERT_TRUE(out.Join(a, b, false));
    EXPECT_EQ(out.Width(), 100);
    EXPECT_EQ(out.Height(), 80);
    EXPECT_EQ(out.Data()[50 * 100], 7.0f);
    // Side by side the heights must agree; 50 against 30 is refused and the earlier result stays.
    EXPECT_FALSE(out.Join(a, b, true));
    EXPECT_EQ(out.Height(), 80);

    // Colour beside grey: black planes under the grey half, colour table of the colour source.
    CFltImg colour = ColourImage(2, 2), grey(3, 2, 9.0f);
    // Each joined row has two colour pixels followed by three grey ones. Index 1 is thus still
    // colour, while 3 and 4 lie in the grey half.
    ASSERT_TRUE(out.Join(colour, grey, true));
    ASSERT_TRUE(out.HasTrueColor());
    EXPECT_EQ(out.GetColorTable(), CFltImg::kTrueColor);
    EXPECT_EQ(out.Width(), 5);
    EXPECT_EQ(out.Red()[1], 1);
    EXPECT_EQ(out.Green()[3], 0);
    EXPECT_EQ(out.Data()[4], 9.0f);

    // Both fixed with equal limits: the result takes them.
    CFltImg p(2, 1, 1.0f), q(2, 1, 2.0f);
    for (CFltImg* img : {&p, &q}) {
        img->SetDisplayMode(CFltImg::FixedLimits);
        img->SetDisplayLimit(-5.0f, 5.0f);
    }
    CFltImg fixed;
    ASSERT_TRUE(fixed.Join(p, q, true));
    float lo = 0, hi = 0;
    EXPECT_EQ(fixed.GetDisplayMode(), CFltImg::FixedLimits);
    ASSERT_TRUE(fixed.GetDisplayLimit(&lo, &hi));
    EXPECT_EQ(lo, -5.0f);

    // Joining into one of the sources works on the values as they were.
    ASSERT_TRUE(p.Join(p, p, true));
    // Both halves come from the old two pixels, so the width is 2 + 2. If p were resized before it
    // was read, the values would be lost.
    EXPECT_EQ(p.Width(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(p.Data()[i], 1.0f);
}

TEST_F(FltImgOpsTest, InsertAndBlend)
{
    CFltImg colour = ColourImage(4, 4);
    CFltImg grey(2, 2, 50.0f);
    ASSERT_TRUE(colour.Insert(grey, 3, 3));  // only one pixel lands
    // Index 15 is pixel (3, 3). A grey source blackens the planes where it lands, so red drops
    // from 15 to 0, while its neighbour 14 is left alone.
    EXPECT_EQ(colour.Data()[15], 50.0f);
    EXPECT_EQ(colour.Red()[15], 0);
    EXPECT_EQ(colour.Red()[14], 14);
    EXPECT_FALSE(colour.Insert(grey, 4, 0));

    CFltImg target(3, 1, 1.0f);
    CFltImg small = ColourImage(1, 1);
    // A colour source gives a grey target its planes. They are black outside the inserted pixel,
    // whose own colour is (0, 0, 255).
    ASSERT_TRUE(target.Insert(small, 1, 0));
    ASSERT_TRUE(target.HasTrueColor());
    EXPECT_EQ(target.Blue()[1], 255);
    EXPECT_EQ(target.Blue()[0], 0);
    EXPECT_EQ(target.GetColorTable(), CFltImg::kTrueColor);

    const SDispPicture picture = MakePicture(2, 1, {{255, 0, 255}, {10, 20, 30}});
    CFltImg keyed(2, 1, 3.0f), all(2, 1, 3.0f);
    // The last three arguments are a key colour: picture pixels equal to it are skipped, so pixel
    // 0 keeps its 3.
    ASSERT_TRUE(keyed.Insert(picture, 0, 0, 255, 0, 255));
    EXPECT_EQ(keyed.Data()[0], 3.0f);
    EXPECT_EQ(keyed.Data()[1], Luminance(10, 20, 30));
    // A red of -1 turns the key off, and every pixel is written.
    ASSERT_TRUE(all.Insert(picture, 0, 0, -1, 0, 0));
    EXPECT_EQ(all.Data()[0], Luminance(255, 0, 255));
    EXPECT_EQ(all.Red()[0], 255);
    EXPECT_FALSE(all.Insert(SDispPicture(), 0, 0, -1, -1, -1));

    CFltImg over(2, 1, 200.0f), src(1, 1, 100.0f);
    // The first weight belongs to the source and the second to this image, as the 1.0 and 0.0
    // further down show. Here 0.5 * 100 + 0.5 * 200 = 150, and pixel 0 is not covered.
    ASSERT_TRUE(over.Blend(src, 1, 0, 0.5, 0.5));
    EXPECT_EQ(over.Data()[1], 150.0f);
    EXPECT_EQ(over.Data()[0], 200.0f);
    // Source pixel 0 lands on pixel 1: 200 + 150 = 350. The float data is not capped at 255.
    ASSERT_TRUE(over.Blend(over, 1, 0, 1.0, 1.0));  // the source read before it changes
    EXPECT_EQ(over.Data()[1], 350.0f);

    // A colour source turns this image's display colours into its true colour.
    CFltImg base(2, 1, 0.0f);
    // With limits 0 to 255 the value 0 displays as black, which is the colour pixel 1 must get.
    base.SetDisplayMode(CFltImg::FixedLimits);
    base.SetDisplayLimit(0.0f, 255.0f);
    CFltImg red;
    red.SetwxImage(MakePicture(1, 1, {{200, 0, 0}}), false);
    ASSERT_TRUE(base.Blend(red, 0, 0, 1.0, 0.0));
    ASSERT_TRUE(base.HasTrueColor());
    EXPECT_EQ(base.Red()[0], 200);
    EXPECT_EQ(base.Red()[1], 0);
}

TEST_F(FltImgOpsTest, GammaFlipBorderComplete)
{
    CFltImg grey = MakeImage(3, 1, {0.0f, 50.0f, 100.0f});
    // One gamma per channel needs true colour, so a grey image refuses it.
    EXPECT_FALSE(grey.Gamma(1.0, 1.0, 1.0));
    // The curve runs over the image's own range 0 to 100: (50 / 100)^2 * 100 = 25.
    ASSERT_TRUE(grey.Gamma(2.0));
    EXPECT_EQ(grey.Data()[1], 25.0f);

    CFltImg colour = ColourImage(3, 1);
    ASSERT_TRUE(colour.Gamma(1.0, 1.0, 1.0));
    EXPECT_EQ(colour.Red()[2], 2);
    EXPECT_EQ(colour.Data()[2], Luminance(2, 4, 253));
    ASSERT_TRUE(colour.Gamma(1.0, 2.0, 1.0));
    // Pixel 2 has green 4, and 255 * (4 / 255)^2 is about 0.06, which is cut to 0.
    EXPECT_EQ(colour.Green()[2], int(255 * std::pow(4 / 255.0, 2.0)));

    CFltImg fixed = MakeImage(3, 1, {1.0f, 2.0f, 3.0f});
    fixed.SetDisplayMode(CFltImg::FixedLimits);
    fixed.SetDisplayLimit(0.0f, 4.0f);
    // Mapping the picture first clears its stale flag, so the flag seen after Flip can only come
    // from Flip.
    ASSERT_NE(fixed.GetwxImage(), nullptr);
    ASSERT_TRUE(fixed.Flip(true));
    EXPECT_EQ(fixed.Data()[0], 3.0f);
    EXPECT_TRUE(fixed.IsDisplayStale());
    float lo = 0, hi = 0;
    ASSERT_TRUE(fixed.GetDisplayLimit(&lo, &hi));
    EXPECT_EQ(hi, 4.0f);

    CFltImg framed(9, 9, 1.0f);
    framed.Border(1, SColor(100, 100, 100));
    EXPECT_EQ(framed.Data()[0], Luminance(100, 100, 100));
    EXPECT_EQ(framed.Data()[4 * 9 + 4], 1.0f);
    framed.Border(7, SColor(0, 0, 0));  // unknown type: nothing
    EXPECT_EQ(framed.Data()[0], Luminance(100, 100, 100));

    CFltImg holes = MakeImage(5, 1, {10.0f, 0.0f, 0.0f, 0.0f, 10.0f});
    CFltImg mask = MakeImage(5, 1, {1.0f, 0.0f, 0.0f, 0.0f, 1.0f});
    // A nonzero mask marks pixels to keep, and the zeros between them are filled from those. With
    // 10 at both ends the middle must come out near 10. The mask has to match the image in size.
    ASSERT_TRUE(holes.Complete(mask));
    EXPECT_NEAR(holes.Data()[2], 10.0f, 1e-4);
    EXPECT_FALSE(holes.Complete(CFltImg(4, 1)));
}

TEST_F(FltImgOpsTest, AllFocusAndElasticAlignment)
{
    // The pattern changes from each pixel to the next (0, 80, 160, 20, ...), so there is texture
    // everywhere, while the other image has none. The fusion must therefore pick textured at each
    // pixel.
    CFltImg textured(16, 16), flat(16, 16, 100.0f);
    for (int i = 0; i < 256; ++i)
        textured.Data()[i] = float(((i * 37) % 11) * 20);
    textured.FloatDataChanged();
    CFltImg fused;
    ASSERT_TRUE(fused.AllFocus(flat, textured));
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(fused.Data()[i], textured.Data()[i]) << i;
    CFltImg both;
    ASSERT_TRUE(both.AllFocus(flat, flat));  // no texture anywhere: their mean
    EXPECT_EQ(both.Data()[0], 100.0f);
    CFltImg other(3, 3);
    EXPECT_FALSE(fused.AllFocus(flat, other));

    // The float plane and each colour plane of a go through the one field that brings b onto a.
    constexpr int n = 40;
    // b holds a moved by one column, with the last column repeated at the right edge.
    CFltImg a = ColourImage(n, n), b(n, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            b.Data()[y * n + x] = a.Data()[y * n + std::min(n - 1, x + 1)];
    b.FloatDataChanged();
    const CRect<int> all(0, 0, n, n);
    std::vector<float> mapX(n * n), mapY(n * n), expected(n * n);
    std::vector<unsigned char> expectedRed(n * n);
    // The red plane is handed to ImgElasDefm by pointer below, so it has to be split out first.
    ASSERT_TRUE(a.PII_to_RGB());
    const bool found = ImgElasAlign<float, float>(a.Data(), n, n, all, b.Data(), n, n, all, mapX.data(), n, n, all,
                                                  mapY.data(), n, n, all);
    ASSERT_TRUE(found);
    ImgElasDefm<float, float>(a.Data(), n, n, all, mapX.data(), n, n, all, mapY.data(), n, n, all, expected.data(), n,
                              n, all, false);
    ImgElasDefm<unsigned char, float>(a.Red().Ptr(), n, n, all, mapX.data(), n, n, all, mapY.data(), n, n, all,
                                      expectedRed.data(), n, n, all, false);
    CFltImg aligned;
    ASSERT_TRUE(aligned.ElasAlign(a, b, false));
    ASSERT_EQ(aligned.Width(), n);
    ASSERT_TRUE(aligned.HasTrueColor());
    EXPECT_EQ(aligned.GetColorTable(), CFltImg::kTrueColor);
    for (int i = 0; i < n * n; ++i) {
        // Exact equality holds only if ElasAlign finds the same field with the same settings and
        // applies it once per plane.
        ASSERT_EQ(aligned.Data()[i], expected[size_t(i)]) << i;
        ASSERT_EQ(aligned.Red()[i], expectedRed[size_t(i)]) << i;
    }
    EXPECT_FALSE(aligned.ElasAlign(textured, other, true));
    EXPECT_EQ(aligned.Width(), n);  // unchanged by the refusal
}

TEST_F(FltImgOpsTest, ProjectiveWarpAndAlignment)
{
    CFltImg colour = ColourImage(6, 4);
    colour.SetDisplayMode(CFltImg::FixedLimits);
    colour.SetDisplayLimit(0.0f, 100.0f);
    const double shift[9] = {1, 0, 2, 0, 1, 0, 0, 0, 1};  // target (x, y) reads source (x + 2, y)
    CFltImg target(6, 4, 9.0f);
    // Target column 5 would read source column 7, beyond the last column 5, so value and colour
    // become 0. Pixel (1, 1) reads (3, 1), whose red is 6 + 3 = 9. The target's existing size sets
    // the output size, so an empty one is refused.
    ASSERT_TRUE(colour.ProjDefm(&target, shift, false));
    EXPECT_EQ(target.Data()[0], colour.Data()[2]);
    EXPECT_EQ(target.Data()[5], 0.0f);  // maps outside
    ASSERT_TRUE(target.HasTrueColor());
    EXPECT_EQ(target.Red()[6 + 1], 6 + 3);
    EXPECT_EQ(target.Red()[5], 0);
    EXPECT_EQ(target.GetColorTable(), CFltImg::kTrueColor);
    EXPECT_EQ(target.GetDisplayMode(), CFltImg::FixedLimits);
    CFltImg empty;
    EXPECT_FALSE(colour.ProjDefm(&empty, shift, false));
    ASSERT_TRUE(colour.ProjDefm(&colour, shift, false));  // in place, on a copy
    EXPECT_EQ(colour.Red()[0], 2);

    // The alignment warps a by exactly the map the registration finds.
    constexpr int n = 64;
    CFltImg a(n, n), b(n, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Blocks of 6 x 6 pixels carry one of ten levels from 0 to 225; the block at x = 6, y
            // = 0 has 7 * 25 = 175.
            const float v = float(((x / 6) * 7 + (y / 6) * 13) % 10) * 25.0f;
            a.Data()[y * n + x] = v;
            b.Data()[y * n + x] = float(((std::min(n - 1, x + 1) / 6) * 7 + (y / 6) * 13) % 10) * 25.0f;
        }
    a.FloatDataChanged();
    b.FloatDataChanged();
    const CRect<int> all(0, 0, n, n);
    double H[9];
    const bool found = ImgProjAlign<float>(a.Data(), n, n, all, b.Data(), n, n, all, H);
    CFltImg aligned(1, 1, 5.0f);
    // The test does not demand that a map is found. It demands that ProjAlign agrees with the
    // direct call, and that on failure the target keeps its single 5.
    ASSERT_EQ(aligned.ProjAlign(a, b, true), found);
    if (found) {
        std::vector<float> expected(n * n);
        ImgProjDefm<float>(a.Data(), n, n, all, expected.data(), n, n, all, H, true);
        for (int i = 0; i < n * n; ++i)
            ASSERT_EQ(aligned.Data()[i], expected[size_t(i)]) << i;
    } else {
        EXPECT_EQ(aligned.Data()[0], 5.0f);
    }
    CFltImg other(3, 3);
    EXPECT_FALSE(aligned.ProjAlign(a, other, true));
}
