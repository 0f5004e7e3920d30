#include "Filter/LocalExtrema.h"
#include "Filter/Morphology.h"

#include "FilterTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace QOR;
using QOR::test::RandomImage;

namespace {

// The rule every pixel but the region's first obeys: no pixel of its window more extreme, no
// equal pixel of its window before it in row order.
template <class T>
std::vector<int> ExpectedExtrema(const std::vector<T>& img, int w, int h, int W, int H, bool minima)
{
    std::vector<int> marks(img.size(), 0);
    const int hw = W / 2, hh = H / 2;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const T c = img[y * w + x];
            bool extreme = true;
            for (int yy = std::max(0, y - hh); yy <= std::min(h - 1, y + hh) && extreme; ++yy) {
                for (int xx = std::max(0, x - hw); xx <= std::min(w - 1, x + hw); ++xx) {
                    const T q = img[yy * w + xx];
                    const bool before = yy < y || (yy == y && xx < x);
                    if ((minima ? q < c : q > c) || (q == c && before)) {
                        extreme = false;
                        break;
                    }
                }
            }
            marks[y * w + x] = extreme;
        }
    }
    // The first pixel against the W x H block starting at it, ties included.
    marks[0] = 1;
    for (int y = 0; y < std::min(H, h); ++y)
        for (int x = 0; x < std::min(W, w); ++x)
            if ((x || y) && (img[y * w + x] == img[0] || (minima ? img[y * w + x] < img[0] : img[y * w + x] > img[0])))
                marks[0] = 0;
    return marks;
}

}  // namespace

TEST(LocalExtrema, SinglePeakAndPlateaus)
{
    const int w = 30, h = 25;
    std::vector<float> img(w * h, 5.0f);
    img[12 * w + 14] = 9;
    std::vector<char> map(w * h, 7);
    EXPECT_EQ(ImgLocalExtrema(img.data(), w, h, CRect<int>(0, 0, w, h), map.data(), w, h, CRect<int>(0, 0, w, h), 13,
                              15, false),
              1);
    for (int i = 0; i < w * h; ++i)
        ASSERT_EQ(map[i], i == 12 * w + 14 ? 1 : 0) << i;

    // Two equal peaks three columns apart: the left one.
    img[12 * w + 17] = 9;
    EXPECT_EQ(ImgLocalExtrema(img.data(), w, h, CRect<int>(0, 0, w, h), map.data(), w, h, CRect<int>(0, 0, w, h), 13,
                              15, false),
              1);
    EXPECT_EQ(map[12 * w + 14], 1);
    EXPECT_EQ(map[12 * w + 17], 0);

    // A constant region has none.
    const std::vector<float> flat(w * h, 2.0f);
    EXPECT_EQ(ImgLocalExtrema(flat.data(), w, h, CRect<int>(0, 0, w, h), map.data(), w, h, CRect<int>(0, 0, w, h), 3,
                              3, true),
              0);
    EXPECT_EQ(map, std::vector<char>(w * h, 0));
}

TEST(LocalExtrema, TopLeftPixel)
{
    const int w = 8, h = 6;
    std::vector<double> ramp(w * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            ramp[y * w + x] = x + y;
    std::vector<unsigned char> map(w * h, 9);
    const CRect<int> all(0, 0, w, h);
    EXPECT_EQ(ImgLocalExtrema(ramp.data(), w, h, all, map.data(), w, h, all, 3, 3, true), 1);
    EXPECT_EQ(map[0], 1);
    ramp[1] = 0;  // the right neighbour ties: no minimum at all
    EXPECT_EQ(ImgLocalExtrema(ramp.data(), w, h, all, map.data(), w, h, all, 3, 3, true), 0);
    EXPECT_EQ(map, std::vector<unsigned char>(w * h, 0));
}

TEST(LocalExtrema, MatchesWindowRuleOnRandomImages)
{
    struct Case {
        int W, H, effW, effH;
    };
    const Case cases[] = {{3, 3, 3, 3}, {4, 5, 5, 5}, {1, 2, 3, 3}, {7, 3, 7, 3}, {13, 9, 13, 9}, {99, 99, 99, 99}};
    const int w = 37, h = 28;
    auto img = RandomImage<double>(w, h, 41, 0, 6);  // small integers: many ties
    for (const Case& c : cases) {
        for (bool minima : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.W << "x" << c.H << (minima ? " min" : " max"));
            std::vector<double> map(w * h, -1);
            const int count = ImgLocalExtrema(img.data(), w, h, CRect<int>(0, 0, w, h), map.data(), w, h,
                                              CRect<int>(0, 0, w, h), c.W, c.H, minima);
            const auto expected = ExpectedExtrema(img, w, h, c.effW, c.effH, minima);
            int marked = 0;
            for (int i = 0; i < w * h; ++i) {
                ASSERT_EQ(map[i], double(expected[i])) << i % w << "," << i / w;
                marked += expected[i];
            }
            EXPECT_EQ(count, marked);
        }
    }
}

TEST(LocalExtrema, DiscChecksTheRing)
{
    // Radius 2: the 3 x 3 square, then the four pixels two steps away along the axes.
    const int w = 9, h = 9;
    std::vector<float> img(w * h, 0.0f);
    img[4 * w + 4] = 5;
    img[4 * w + 6] = 6;  // two to the right: inside the disc, outside the square
    std::vector<char> map(w * h, 0);
    const CRect<int> all(0, 0, w, h);
    int count = ImgLocalExtrema(img.data(), w, h, all, map.data(), w, h, all, 2, false);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(map[4 * w + 4], 0);
    EXPECT_EQ(map[4 * w + 6], 1);

    // Equal marks in each other's ring: the one visited first keeps its mark.
    img[4 * w + 6] = 5;
    count = ImgLocalExtrema(img.data(), w, h, all, map.data(), w, h, all, 2, false);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(map[4 * w + 4], 1);
    EXPECT_EQ(map[4 * w + 6], 0);

    // A diagonal neighbour two away is outside the disc of radius 2.
    img[4 * w + 6] = 0;
    img[6 * w + 6] = 6;
    count = ImgLocalExtrema(img.data(), w, h, all, map.data(), w, h, all, 2, false);
    EXPECT_EQ(count, 2);
}

TEST(LocalExtrema, MinMaxPosTakesFirst)
{
    const float img[6] = {3, 1, 1, 7, 7, 0};
    CPt2D<int> pos(-1, -1);
    EXPECT_EQ(ImgMaxPos(img, 3, 2, CRect<int>(0, 0, 3, 2), &pos), 7);
    EXPECT_EQ(pos, CPt2D<int>(0, 1));
    EXPECT_EQ(ImgMinPos(img, 3, 2, CRect<int>(0, 0, 3, 1), &pos), 1);
    EXPECT_EQ(pos, CPt2D<int>(1, 0));
}

TEST(Morphology, OffsetElements)
{
    const int w = 6, h = 5;
    const std::vector<float> flat(w * h, 4.0f);
    const CPt2D<int> cross[5] = {{0, 0}, {-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    std::vector<float> out(w * h, -1);
    const CRect<int> roi(1, 1, 5, 4);
    ImgErosion(flat.data(), w, h, roi, out.data(), w, h, roi, cross, 5);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            EXPECT_EQ(out[y * w + x], roi.PtIn(x, y) ? 4.0f : -1.0f);

    // Reaching only outside a 3-wide region: nothing written.
    const CPt2D<int> far[1] = {{5, 0}};
    std::vector<float> untouched(w * h, -1);
    ImgDilation(flat.data(), w, h, CRect<int>(0, 0, 3, 5), untouched.data(), w, h, CRect<int>(0, 0, 3, 5), far, 1);
    EXPECT_EQ(untouched, std::vector<float>(w * h, -1));

    // Repeated offsets change nothing; the element is not reflected.
    const auto src = RandomImage<int>(w, h, 42, -50, 50);
    const CPt2D<int> right[1] = {{1, 0}}, twice[2] = {{1, 0}, {1, 0}};
    std::vector<int> a(w * h, 0), b(w * h, 0);
    ImgErosion(src.data(), w, h, CRect<int>(0, 0, w, h), a.data(), w, h, CRect<int>(0, 0, w, h), right, 1);
    ImgErosion(src.data(), w, h, CRect<int>(0, 0, w, h), b.data(), w, h, CRect<int>(0, 0, w, h), twice, 2);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a[0], src[1]);
    EXPECT_EQ(a[w - 1], 0);  // its target is outside: not written

    // A NaN met first stays; one met later never wins.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float line[3] = {nan, 2, 1};
    const CPt2D<int> pair[2] = {{0, 0}, {1, 0}};
    float res[3] = {0, 0, 0};
    ImgDilation(line, 3, 1, CRect<int>(0, 0, 3, 1), res, 3, 1, CRect<int>(0, 0, 3, 1), pair, 2);
    EXPECT_TRUE(std::isnan(res[0]));
    EXPECT_EQ(res[1], 2);
    const CPt2D<int> swapped[2] = {{1, 0}, {0, 0}};
    ImgDilation(line, 3, 1, CRect<int>(0, 0, 3, 1), res, 3, 1, CRect<int>(0, 0, 3, 1), swapped, 2);
    EXPECT_EQ(res[0], 2);
}

TEST(Morphology, DiscStamps)
{
    struct Case {
        double radius;
        int stamped;
    };
    const Case cases[] = {{1, 5}, {1.5, 9}, {2, 13}, {0.5, 1}, {-0.5, 1}, {-1, 0}};
    const int w = 11, h = 11;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radius);
        std::vector<char> src(w * h, 0), dst(w * h, 3);
        src[5 * w + 5] = 1;
        ImgDilation(src.data(), w, h, CRect<int>(0, 0, w, h), dst.data(), w, h, CRect<int>(0, 0, w, h), char(1),
                    c.radius);
        int ones = 0;
        for (char v : dst) {
            EXPECT_TRUE(v == 0 || v == 1);
            ones += v == 1;
        }
        EXPECT_EQ(ones, c.radius <= -1 ? 1 : c.stamped);  // -1: a plain copy still holds the seed
    }
    // A seed at the region's corner stamps only the quarter inside; NaN never matches.
    std::vector<float> fsrc(w * h, 0.0f), fdst(w * h, -1.0f);
    fsrc[2 * w + 2] = 1;
    fsrc[8 * w + 8] = std::numeric_limits<float>::quiet_NaN();
    const CRect<int> roi(2, 2, 9, 9);
    ImgDilation(fsrc.data(), w, h, roi, fdst.data(), w, h, roi, 1.0f, 2.0);
    int ones = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            ones += fdst[y * w + x] == 1.0f;
    EXPECT_EQ(ones, 6);  // (0,0), (1,0), (2,0), (0,1), (1,1), (0,2)
    EXPECT_EQ(fdst[0], -1.0f);
    ImgDilation(fsrc.data(), w, h, roi, fdst.data(), w, h, roi, std::numeric_limits<float>::quiet_NaN(), 3.0);
    EXPECT_TRUE(std::isnan(fdst[8 * w + 8]));  // copied, not stamped
    EXPECT_EQ(fdst[7 * w + 8], 0.0f);
}
