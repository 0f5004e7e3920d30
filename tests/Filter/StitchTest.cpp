/*
 * Tests the stitching functions from the bottom up: a bilinear copy at a fractional offset,
 * subpixel refinement of a match, rigid alignment of two images, and joining them into one
 * picture. The matching and joining tests sample or crop one smooth formula, so the true shift is
 * known beforehand and can be compared with what comes back. Outputs hold marker values before
 * calls expected to fail, which shows that a refusal leaves them as they were.
 */
#include "Filter/Stitch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace QOR;

namespace {

// Being a formula, the surface can be sampled at fractional positions without interpolating, so
// the reference images carry no resampling error of their own.
double StitchSurface(double x, double y)
{
    return 100 + 40 * std::sin(0.21 * x) * std::cos(0.17 * y) + 30 * std::sin(0.035 * x + 0.09 * y) +
           25 * std::cos(0.11 * x - 0.05 * y * y * 0.1);
}

// The surface sampled at (x + sx, y + sy).
std::vector<float> StitchSampled(int w, int h, double sx, double sy)
{
    std::vector<float> img(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img[size_t(y) * size_t(w) + size_t(x)] = float(StitchSurface(x + sx, y + sy));
    return img;
}

// Returns the rows of r packed without gaps, so the result is as wide as r; r is not clipped and
// has to lie inside img.
std::vector<float> Crop(const std::vector<float>& img, int w, const CRect<int>& r)
{
    std::vector<float> out;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            out.push_back(img[size_t(y) * size_t(w) + size_t(x)]);
    return out;
}

}  // namespace

TEST(Stitch, ShiftedCopy)
{
    const std::vector<float> src = {0, 2, 4, 6, 10, 12, 14, 16, 20, 22, 24, 26};  // 4 x 3
    std::vector<float> dst(4, -1.0f);
    const CRect<int> rc(0, 0, 2, 2), dr(0, 0, 2, 2);
    struct Case {
        float ox, oy;
        bool ok;
        std::vector<float> expected;
    };
    // The four neighbours are mixed bilinearly: offset (0.5, 0.5) gives (0 + 2 + 10 + 12) / 4 = 6
    // first. Offset 2 still ends on column 3, the last one; 2.5 would need a column 4, and 1.5
    // down would need a row 3.
    const Case cases[] = {
        {1, 1, true, {12, 14, 22, 24}},           {0.5f, 0, true, {1, 3, 11, 13}},
        {0, 0.5f, true, {5, 7, 15, 17}},          {0.5f, 0.5f, true, {6, 8, 16, 18}},
        {2, 0, true, {4, 6, 14, 16}},             // touches the right edge exactly
        {2.5f, 0, false, {}},                     {-0.25f, 0, false, {}},
        {0, 1.5f, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ox << "," << c.oy);
        std::fill(dst.begin(), dst.end(), -1.0f);
        const CPt2D<float> off(c.ox, c.oy);
        ASSERT_EQ(ImgCopySubpixel(src.data(), 4, 3, rc, dst.data(), 2, 2, dr, &off), c.ok);
        if (c.ok)
            EXPECT_EQ(dst, c.expected);
        else
            EXPECT_EQ(dst, std::vector<float>(4, -1.0f));
    }
}

TEST(Stitch, SubpixelMatchRecoversFractionalShifts)
{
    const int w = 90, h = 80;
    const auto mother = StitchSampled(w, h, 0, 0);
    const CRect<int> childRect(0, 0, 30, 30);
    for (const auto& shift : {CPt2D<double>(20.25, 15.5), CPt2D<double>(33.7, 21.125), CPt2D<double>(10.0, 40.0)}) {
        SCOPED_TRACE(testing::Message() << shift.x << "," << shift.y);
        // Child (x, y) is the surface at (x + shift): d should come out as the shift.
        const auto child = StitchSampled(30, 30, shift.x, shift.y);
        // d is both start and result. Rounding puts the start at most half a pixel off per axis,
        // and the refinement has to close the rest within 8 iterations.
        CPt2D<float> d(float(std::round(shift.x)), float(std::round(shift.y)));  // as the integer match gives it
        float score = -5;
        ImgMatchSubpixel(mother.data(), w, h, CRect<int>(0, 0, w, h), child.data(), 30, 30, childRect, 8, &d, &score);
        EXPECT_NEAR(d.x, shift.x, 0.02);
        EXPECT_NEAR(d.y, shift.y, 0.02);
        EXPECT_GT(score, 0.999f);
    }
    // No iterations: only the integer placement is scored.
    const auto child = Crop(mother, w, CRect<int>(5, 6, 35, 36));
    // The child was cut at (5, 6), so a score near 1 shows that 5.9 is truncated to 5, not rounded
    // to 6; d itself comes back unchanged.
    CPt2D<float> d(5.9f, 6.2f);
    float score = -5;
    ImgMatchSubpixel(mother.data(), w, h, CRect<int>(0, 0, w, h), child.data(), 30, 30, childRect, 0, &d, &score);
    EXPECT_EQ(d, CPt2D<float>(5.9f, 6.2f));
    EXPECT_NEAR(score, 1.0f, 1e-6);
    // A placement outside the mother region leaves both outputs.
    d.SetPoint(70, 70);
    score = -5;
    ImgMatchSubpixel(mother.data(), w, h, CRect<int>(0, 0, w, h), child.data(), 30, 30, childRect, 8, &d, &score);
    EXPECT_EQ(d, CPt2D<float>(70, 70));
    EXPECT_EQ(score, -5.0f);
}

TEST(Stitch, RigidAlignment)
{
    const int w = 140, h = 120;
    auto img1 = StitchSampled(w, h, 0, 0);
    // Image 2 at (x, y) equals image 1 at (x + 3, y - 2).
    const auto img2 = Crop(img1, w, CRect<int>(3, 0, 3 + 120, 100));
    // The crop is moved two rows down, so rows 0 and 1 hold zeros that are not picture; the region
    // passed for image 2 starts at row 2 to keep them out.
    std::vector<float> shifted(size_t(120) * 102, 0.0f);
    for (int y = 2; y < 102; ++y)
        for (int x = 0; x < 120; ++x)
            shifted[size_t(y) * 120 + size_t(x)] = img2[size_t(y - 2) * 120 + size_t(x)];
    double dx = 0, dy = 0, offset = 9;
    ASSERT_TRUE(ImgRigidAlign(img1.data(), w, h, CRect<int>(0, 0, w, h), shifted.data(), 120, 102,
                              CRect<int>(0, 2, 120, 102), &dx, &dy, &offset));
    EXPECT_DOUBLE_EQ(dx, 3.0);
    EXPECT_DOUBLE_EQ(dy, -2.0);
    EXPECT_EQ(offset, 0.0);
    // The offset is image 1 minus image 2, so brightening image 1 by 5 gives +5; adding to floats
    // rounds, hence the tolerance.
    for (float& v : img1)
        v += 5;
    ASSERT_TRUE(ImgRigidAlign(img1.data(), w, h, CRect<int>(0, 0, w, h), shifted.data(), 120, 102,
                              CRect<int>(0, 2, 120, 102), &dx, &dy, &offset));
    EXPECT_NEAR(offset, 5.0, 1e-4);
    // Regions too small for the patches.
    dx = 77;
    EXPECT_FALSE(ImgRigidAlign(img1.data(), w, h, CRect<int>(0, 0, w, h), shifted.data(), 120, 102,
                               CRect<int>(0, 0, 9, 50), &dx, &dy, &offset));
    EXPECT_FALSE(ImgRigidAlign(img1.data(), w, h, CRect<int>(0, 0, 5, 5), shifted.data(), 120, 102,
                               CRect<int>(0, 0, 120, 102), &dx, &dy, &offset));
    EXPECT_EQ(dx, 77.0);
}

TEST(Stitch, OverlappingCropsReproduceTheOriginal)
{
    const int W = 130, H = 80;
    const auto original = StitchSampled(W, H, 0, 0);
    // Crop 1 has 80 * 60 = 4800 pixels against 70 * 60 = 4200, so it is the base in both orders
    // and the output starts at its corner.
    const CRect<int> a(0, 0, 80, 60), b(50, 10, 120, 70);
    auto crop1 = Crop(original, W, a);
    const auto crop2 = Crop(original, W, b);
    // Either order: the larger crop is the base.
    for (int order = 0; order < 2; ++order) {
        SCOPED_TRACE(order);
        std::vector<float> out;
        int ow = 0, oh = 0;
        const bool ok = order == 0 ? ImgStitching(crop1.data(), 80, 60, CRect<int>(0, 0, 80, 60), crop2.data(), 70, 60,
                                                  CRect<int>(0, 0, 70, 60), &out, &ow, &oh)
                                   : ImgStitching(crop2.data(), 70, 60, CRect<int>(0, 0, 70, 60), crop1.data(), 80, 60,
                                                  CRect<int>(0, 0, 80, 60), &out, &ow, &oh);
        ASSERT_TRUE(ok);
        ASSERT_EQ(ow, 119);  // the insert loses its one-pixel margin
        ASSERT_EQ(oh, 69);
        for (int y = 0; y < oh; ++y) {
            for (int x = 0; x < ow; ++x) {
                const bool inBase = a.PtIn(x, y), inInsert = x >= 51 && x < 119 && y >= 11 && y < 69;
                const float expected = inBase || inInsert ? original[size_t(y) * W + size_t(x)] : 0.0f;
                ASSERT_EQ(out[size_t(y) * size_t(ow) + size_t(x)], expected) << x << "," << y;
            }
        }
    }
    // A genuine zero of the base inside the overlap is averaged, not replaced.
    crop1[size_t(30) * 80 + 60] = 0;
    std::vector<float> out;
    int ow = 0, oh = 0;
    ASSERT_TRUE(ImgStitching(crop1.data(), 80, 60, CRect<int>(0, 0, 80, 60), crop2.data(), 70, 60, CRect<int>(0, 0, 70, 60),
                             &out, &ow, &oh));
    EXPECT_FLOAT_EQ(out[size_t(30) * size_t(ow) + 60], original[size_t(30) * W + 60] / 2);
    // Equal areas keep image 1 as the base; a tiny insert fails and leaves the outputs.
    out.assign(3, 7.0f);
    ow = oh = -1;
    EXPECT_FALSE(ImgStitching(crop1.data(), 80, 60, CRect<int>(0, 0, 80, 60), crop2.data(), 70, 60, CRect<int>(0, 0, 2, 60),
                              &out, &ow, &oh));
    EXPECT_EQ(out.size(), 3u);
    EXPECT_EQ(ow, -1);
}

TEST(Stitch, NonFiniteOffsetsAreRefused)
{
    const std::vector<float> src(16, 1.0f);
    std::vector<float> dst(4, -1.0f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Comparisons with NaN are false, so a range test that only looks for values too small or too
    // large lets it through.
    const CPt2D<float> offsets[] = {{nan, 0}, {0, std::numeric_limits<float>::infinity()}};
    for (const auto& off : offsets)
        EXPECT_FALSE(ImgCopySubpixel(src.data(), 4, 4, CRect<int>(0, 0, 2, 2), dst.data(), 2, 2, CRect<int>(0, 0, 2, 2), &off));
    EXPECT_EQ(dst, std::vector<float>(4, -1.0f));
    CPt2D<float> d(nan, 1);
    float score = 3;
    ImgMatchSubpixel(src.data(), 4, 4, CRect<int>(0, 0, 4, 4), src.data(), 4, 4, CRect<int>(0, 0, 2, 2), 4, &d, &score);
    // 3e9 is finite but beyond the range of a 32-bit int, so it must be refused before any
    // conversion; score keeps its 3 through both calls.
    d.SetPoint(3e9f, 0);
    ImgMatchSubpixel(src.data(), 4, 4, CRect<int>(0, 0, 4, 4), src.data(), 4, 4, CRect<int>(0, 0, 2, 2), 4, &d, &score);
    EXPECT_EQ(score, 3.0f);
}
