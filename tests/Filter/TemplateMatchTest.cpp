#include "Filter/TemplateMatch.h"

#include "Filter/FilterReference.h"
#include "FilterTestUtil.h"
#include "Foundation/FastPathModes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

using namespace QOR;

namespace {

// A smooth texture without repeats over a few hundred pixels.
std::vector<float> Texture(int w, int h, double phase = 0)
{
    std::vector<float> img(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img[size_t(y) * size_t(w) + size_t(x)] =
                float(100 + 40 * std::sin(0.21 * x + phase) * std::cos(0.17 * y) + 30 * std::sin(0.05 * x * 0.7 + 0.09 * y) +
                      20 * std::cos(0.013 * (x + 2 * y) * (x - y) * 0.1));
    return img;
}

template <class T>
std::vector<T> TemplateCrop(const std::vector<T>& img, int w, const CRect<int>& r)
{
    std::vector<T> out;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            out.push_back(img[size_t(y) * size_t(w) + size_t(x)]);
    return out;
}

}  // namespace

TEST(TemplateMatch, FindsCutOutPieceAtEveryGap)
{
    const int w = 120, h = 100;
    const auto mother = Texture(w, h);
    const CRect<int> piece(37, 21, 37 + 24, 21 + 18);
    const auto child = TemplateCrop(mother, w, piece);
    for (int gap : {0, 1, 2, 4, 7}) {
        SCOPED_TRACE(gap);
        CPt2D<int> pos(-1, -1);
        float score = -5;
        ASSERT_TRUE(ImgMatch(mother.data(), w, h, CRect<int>(0, 0, w, h), child.data(), 24, 18, CRect<int>(0, 0, 24, 18),
                             gap, gap, &pos, &score));
        EXPECT_EQ(pos, piece.LeftTop());
        EXPECT_NEAR(score, 1.0f, 1e-5);
    }
    // The short instance, with a child region inside a larger child image.
    const auto noise = test::RandomImage<short>(60, 50, 7, -3000, 3000);
    const auto sub = TemplateCrop(noise, 60, CRect<int>(10, 12, 30, 30));
    std::vector<short> childImg(size_t(24) * 20, 0);
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 20; ++x)
            childImg[size_t(y + 1) * 24 + size_t(x + 2)] = sub[size_t(y) * 20 + size_t(x)];
    CPt2D<int> pos;
    float score = 0;
    ASSERT_TRUE(ImgMatch(noise.data(), 60, 50, CRect<int>(0, 0, 60, 50), childImg.data(), 24, 20, CRect<int>(2, 1, 22, 19), 1,
                         1, &pos, &score));
    EXPECT_EQ(pos, CPt2D<int>(10, 12));
    EXPECT_NEAR(score, 1.0f, 1e-6);
}

TEST(TemplateMatch, DegenerateWindows)
{
    const auto mother = Texture(40, 30);
    // A constant child scores 0 everywhere: the first admissible position wins.
    const std::vector<float> flat(size_t(8) * 8, 3.0f);
    CPt2D<int> pos(-1, -1);
    float score = -5;
    ASSERT_TRUE(ImgMatch(mother.data(), 40, 30, CRect<int>(5, 4, 40, 30), flat.data(), 8, 8, CRect<int>(0, 0, 8, 8), 1, 1,
                         &pos, &score));
    EXPECT_EQ(pos, CPt2D<int>(5, 4));
    EXPECT_EQ(score, 0.0f);

    // Equal sizes: one position; a negated child scores -1 and still gets that position.
    std::vector<float> negated = mother;
    for (float& v : negated)
        v = -v;
    pos.SetPoint(-1, -1);
    ASSERT_TRUE(ImgMatch(mother.data(), 40, 30, CRect<int>(0, 0, 40, 30), negated.data(), 40, 30, CRect<int>(0, 0, 40, 30),
                         3, 3, &pos, &score));
    EXPECT_EQ(pos, CPt2D<int>(0, 0));
    EXPECT_NEAR(score, -1.0f, 1e-6);

    // A child larger than the mother, or empty: failure, outputs untouched.
    pos.SetPoint(-7, -7);
    score = 9;
    EXPECT_FALSE(ImgMatch(mother.data(), 40, 30, CRect<int>(0, 0, 20, 30), mother.data(), 40, 30, CRect<int>(0, 0, 21, 5),
                          1, 1, &pos, &score));
    EXPECT_FALSE(ImgMatch(mother.data(), 40, 30, CRect<int>(0, 0, 40, 30), mother.data(), 40, 30, CRect<int>(50, 0, 60, 5),
                          1, 1, &pos, &score));
    EXPECT_EQ(pos, CPt2D<int>(-7, -7));
    EXPECT_EQ(score, 9.0f);
}

TEST(TemplateMatch, MotionFieldOfAShift)
{
    const int w = 160, h = 120;
    const auto img1 = Texture(w, h);
    // Image 2 at (x, y) equals image 1 at (x + 3, y - 2).
    std::vector<float> img2(img1.size(), 0.0f);
    for (int y = 2; y < h; ++y)
        for (int x = 0; x + 3 < w; ++x)
            img2[size_t(y) * w + size_t(x)] = img1[size_t(y - 2) * w + size_t(x + 3)];
    const CRect<int> r2(4, 6, w - 8, h - 4), r1(0, 0, w, h);
    std::vector<CPt2D<int>> pts, disp;
    std::vector<float> scores;
    ASSERT_TRUE(ImgMotion(img1.data(), w, h, r1, img2.data(), w, h, r2, 30, 30, 8, 8, 2, 2, 15, 15, 2, 2, 1, 1, 6, 5, &pts,
                          &disp, &scores));
    ASSERT_EQ(pts.size(), 30u);
    for (size_t k = 0; k < pts.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(disp[k], CPt2D<int>(3, -2));
        EXPECT_GT(scores[k], 0.999f);
        EXPECT_TRUE(r2.PtIn(pts[k]));
    }
    // Node centres: P = (148 - 6) / 12 = 11 columns in; steps of (148 - 6 - 22) / 5 + 1 = 25.
    EXPECT_EQ(pts[0], CPt2D<int>(4 + 11, 6 + (110 - 5) / 10));
    EXPECT_EQ(pts[1].x - pts[0].x, 25);

    // One node: its window is centred in the region and is its own gross window.
    ASSERT_TRUE(ImgMotion(img1.data(), w, h, r1, img2.data(), w, h, r2, 30, 30, 8, 8, 1, 1, 15, 15, 2, 2, 1, 1, 1, 1, &pts,
                          &disp, &scores));
    ASSERT_EQ(pts.size(), 1u);
    EXPECT_EQ(pts[0], CPt2D<int>(4 + 73, 6 + 54));
    EXPECT_EQ(disp[0], CPt2D<int>(3, -2));
}

TEST(TemplateMatch, EqualScoresPropagateInGrossOrder)
{
    // Flat images score 0 everywhere, so every search takes its area's top-left corner. Five
    // nodes in a row (centres 10, 31, 52, 73, 94), gross windows at nodes 0, 2 and 4: node 0's
    // search area is cut by the image's left edge, so its displacement differs from the others.
    // With local searches of distance 0 the displacements only spread: node 1 takes node 0's,
    // the seed queued first among equal scores.
    const std::vector<float> flat(size_t(105) * 30, 5.0f);
    const CRect<int> all(0, 0, 105, 30);
    std::vector<CPt2D<int>> pts, disp;
    std::vector<float> scores;
    ASSERT_TRUE(ImgMotion(flat.data(), 105, 30, all, flat.data(), 105, 30, all, 9, 9, 8, 8, 1, 1, 9, 9, 0, 0, 1, 1, 5, 1,
                          &pts, &disp, &scores));
    ASSERT_EQ(pts.size(), 5u);
    EXPECT_EQ(pts[1], CPt2D<int>(31, 14));
    const CPt2D<int> expected[5] = {{-6, -8}, {-6, -8}, {-8, -8}, {-8, -8}, {-8, -8}};
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(disp[size_t(k)], expected[k]) << k;
        EXPECT_EQ(scores[size_t(k)], 0.0f);
    }
}

TEST(TemplateMatch, ExtremeGapsAndDistances)
{
    const int w = 120, h = 100;
    const auto mother = Texture(w, h);
    const CRect<int> piece(37, 21, 37 + 24, 21 + 18);
    const auto child = TemplateCrop(mother, w, piece);
    CPt2D<int> pos(-1, -1);
    float score = -5;
    EXPECT_TRUE(ImgMatch(mother.data(), w, h, CRect<int>(0, 0, w, h), child.data(), 24, 18, CRect<int>(0, 0, 24, 18),
                         std::numeric_limits<int>::max(), std::numeric_limits<int>::max(), &pos, &score));
    EXPECT_GE(score, -1.0f);
    EXPECT_LE(score, 1.0f);
    // Search distances beyond the images search everything.
    std::vector<CPt2D<int>> pts, disp;
    std::vector<float> scores;
    const int big = std::numeric_limits<int>::max();
    ASSERT_TRUE(ImgMotion(mother.data(), w, h, CRect<int>(0, 0, w, h), child.data(), 24, 18, CRect<int>(0, 0, 24, 18), 24,
                          18, big, big, 1, 1, 10, 10, big, big, 1, 1, 1, 1, &pts, &disp, &scores));
    EXPECT_EQ(disp[0], CPt2D<int>(37, 21));
}

TEST(TemplateMatch, MotionFailuresLeaveOutputs)
{
    const auto img = Texture(50, 40);
    std::vector<CPt2D<int>> pts(2, CPt2D<int>(9, 9)), disp(2, CPt2D<int>(9, 9));
    std::vector<float> scores(2, 9.0f);
    struct Case {
        const char* name;
        CRect<int> r1;
        int nWinX, nWinY;
    };
    const Case cases[] = {
        {"more windows than columns", CRect<int>(0, 0, 50, 40), 51, 3},
        {"no window", CRect<int>(0, 0, 50, 40), 0, 3},
        {"no gross window fits image 1", CRect<int>(0, 0, 5, 5), 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(ImgMotion(img.data(), 50, 40, c.r1, img.data(), 50, 40, CRect<int>(0, 0, 50, 40), 20, 20, 4, 4, 1, 1, 9,
                               9, 1, 1, 1, 1, c.nWinX, c.nWinY, &pts, &disp, &scores));
        EXPECT_EQ(pts.size(), 2u);
        EXPECT_EQ(disp[1], CPt2D<int>(9, 9));
        EXPECT_EQ(scores[0], 9.0f);
    }
}

// The full-resolution pass by transforms against the direct sums: same position, same score bit
// for bit, on random sizes, regions and pictures made to be hard for it (noise, a cut-out piece
// among near matches, repeats that tie, flat patches, small ranges on a large offset, non-finite
// samples), in every dispatch and thread mode.
TEST(TemplateMatch, TransformPathGivesTheDirectResult)
{
    std::mt19937 rng(2024);
    auto uniform = [&](int lo, int hi) { return lo + int(rng() % unsigned(hi - lo + 1)); };
    for (int trial = 0; trial < 18; ++trial) {
        SCOPED_TRACE(trial);
        const int kind = trial % 6;
        const int w = uniform(110, 190), h = uniform(110, 170);
        const int cw = uniform(12, 32), ch = uniform(12, 30);
        std::vector<float> mother(size_t(w) * size_t(h));
        std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                float v = noise(rng);
                if (kind == 1 || kind == 4)
                    v = float(100 + 40 * std::sin(0.05 * x) * std::cos(0.07 * y)) + 3 * v;
                if (kind == 2)  // a pattern repeating every 23 x 17 pixels: exact ties
                    v = float(((x % 23) * 7 + (y % 17) * 13) % 31);
                if (kind == 3 && ((x / 40) + (y / 30)) % 2 == 0)  // flat patches
                    v = 5.0f;
                if (kind == 4)
                    v += 1.0e5f;
                mother[size_t(y) * size_t(w) + size_t(x)] = v;
            }
        if (kind == 5)
            for (int k = 0; k < 3; ++k)
                mother[rng() % mother.size()] = Testing::SpecialSample<float>(rng);
        const CRect<int> roi(uniform(-5, 8), uniform(-5, 8), w - uniform(-5, 8), h - uniform(-5, 8));
        // The child: a piece of the mother (kinds 1, 2, 4 and 5), a slightly changed one or noise.
        const int px = uniform(0, w - cw), py = uniform(0, h - ch);
        std::vector<float> child(size_t(cw) * size_t(ch));
        for (int y = 0; y < ch; ++y)
            for (int x = 0; x < cw; ++x) {
                float v = mother[size_t(py + y) * size_t(w) + size_t(px + x)];
                if (kind == 0 || kind == 3)
                    v += 0.3f * noise(rng);
                child[size_t(y) * size_t(cw) + size_t(x)] = v;
            }
        if (kind == 5)
            for (float& v : child)
                if (!std::isfinite(v))
                    v = 0;
        CPt2D<int> want(-1, -1);
        float wantScore = -5;
        ASSERT_TRUE(ImgMatchReference(mother.data(), w, h, roi, child.data(), cw, ch, CRect<int>(0, 0, cw, ch), 1, 1,
                                      &want, &wantScore));
        for (const Testing::FastPathMode& m : Testing::kFastPathModes) {
            Testing::FastPathModeGuard guard(m);
            CPt2D<int> pos(-1, -1);
            float score = -5;
            ASSERT_TRUE(
                ImgMatch(mother.data(), w, h, roi, child.data(), cw, ch, CRect<int>(0, 0, cw, ch), 1, 1, &pos, &score));
            EXPECT_EQ(pos, want);
            EXPECT_TRUE(Testing::SameSample(score, wantScore)) << score << " " << wantScore;
        }
    }
    // A short picture of noise with a piece cut out of it, and a constant child (every score 0).
    const int w = 256, h = 200;
    const auto noise = test::RandomImage<short>(w, h, 9, -30000, 30000);
    const auto piece = TemplateCrop(noise, w, CRect<int>(101, 77, 101 + 33, 77 + 29));
    const std::vector<short> flat(size_t(33) * 29, short(7));
    for (const std::vector<short>* child : {&piece, &flat}) {
        CPt2D<int> want, pos;
        float wantScore = 0, score = 0;
        ASSERT_TRUE(ImgMatchReference(noise.data(), w, h, CRect<int>(0, 0, w, h), child->data(), 33, 29,
                                      CRect<int>(0, 0, 33, 29), 1, 1, &want, &wantScore));
        ASSERT_TRUE(ImgMatch(noise.data(), w, h, CRect<int>(0, 0, w, h), child->data(), 33, 29, CRect<int>(0, 0, 33, 29),
                             1, 1, &pos, &score));
        EXPECT_EQ(pos, want);
        EXPECT_EQ(score, wantScore);
    }
}
