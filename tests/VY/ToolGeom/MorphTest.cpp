// Distance maps, the watershed, the five-point cross morphology and the detection parameters.
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "VY/VYCommandIds.h"
#include "VY/VYToolGeom.h"

namespace {

// Paints the union of the discs as 200 on 0, so a threshold of 127 splits object from background.
// The squared distance is compared with <=, so a pixel exactly r away belongs to the disc, which
// matches d <= r in the distance test.
std::vector<float> MorphDiscs(int w, int h, std::initializer_list<std::pair<double, double>> centres, double r)
{
    std::vector<float> img(size_t(w) * size_t(h), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (const auto& c : centres)
                if ((x - c.first) * (x - c.first) + (y - c.second) * (y - c.second) <= r * r)
                    img[size_t(y) * size_t(w) + size_t(x)] = 200;
    return img;
}

}  // namespace

TEST(VYMorph, DistanceMapOfADiscAndOfOnePixel)
{
    const int w = 61, h = 61;
    const double r = 20;
    const std::vector<float> disc = MorphDiscs(w, h, {{30, 30}}, r);
    std::vector<float> map(disc.size());
    ASSERT_TRUE(VYGeomDistance(disc.data(), w, h, 127, map.data()));
    // Inside, 100 x the distance to the rim; outside, minus 100 x the distance to it (within the
    // pixel grid's rounding of the rim).
    for (int y = 0; y < h; y += 3)
        for (int x = 0; x < w; x += 3) {
            const double d = std::hypot(x - 30.0, y - 30.0);
            const double expected = d <= r ? 100 * (r - d) : -100 * (d - r);
            // 160 allows 1.6 pixels, because the map holds 100 units per pixel.
            EXPECT_NEAR(map[size_t(y) * w + size_t(x)], expected, 160) << x << ' ' << y;
        }
    // The centre lies 20 pixels from the rim, ideally 2000. The loop would accept 1840 here, so
    // this bound is slightly tighter.
    EXPECT_GT(map[30 * w + 30], 1850);

    std::vector<float> dot(25, 0), out(25);
    dot[12] = 200;
    ASSERT_TRUE(VYGeomDistance(dot.data(), 5, 5, 127, out.data()));
    // The single object pixel is its own rim and reads 0. Outside it the hundredths are cut, not
    // rounded: a diagonal neighbour is 141.42 away and must read -141, a corner 282.84 and -282.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(out[size_t(y) * 5 + size_t(x)], -std::trunc(100 * std::hypot(x - 2.0, y - 2.0))) << x << ' ' << y;
}

// The centres are 28 apart and the radii 16, so on row 25 the discs share columns 36 to 40 and
// form one connected blob. Labeling by connectivity would count 1; the answer 2 needs the split at
// the neck.
TEST(VYMorph, WatershedSeparatesTwoTouchingDiscs)
{
    const int w = 80, h = 50;
    const std::vector<float> img = MorphDiscs(w, h, {{24, 25}, {52, 25}}, 16);
    std::vector<float> labels(img.size(), -1);
    ASSERT_EQ(VYGeomWatershed(img.data(), w, h, 127, 300, labels.data()), 2);
    const float left = labels[25 * w + 24], right = labels[25 * w + 52];
    EXPECT_GT(left, 0);
    EXPECT_GT(right, 0);
    EXPECT_NE(left, right);
    EXPECT_EQ(labels[0], 0);
    // Each basin is at least the minimum area; a minimum larger than either disc keeps one.
    int a = 0, b = 0;
    for (float v : labels) {
        a += v == left;
        b += v == right;
    }
    EXPECT_GE(a, 300);
    EXPECT_GE(b, 300);
    // 5000 exceeds even both discs together, about 1600 pixels, yet one object must remain.
    EXPECT_EQ(VYGeomWatershed(img.data(), w, h, 127, 5000, labels.data()), 1);
}

TEST(VYMorph, FivePointCrossAgainstADirectLoop)
{
    const int w = 17, h = 13;
    std::vector<float> img(size_t(w) * size_t(h));
    // A fixed seed makes every run use the same picture, and unsigned arithmetic wraps by
    // definition. The values are whole numbers from 0 to 255, exact in a float, so the images can
    // be compared for equality.
    unsigned seed = 7;
    for (float& v : img) {
        seed = seed * 1103515245u + 12345u;
        v = float((seed >> 16) % 256);
    }
    // Reference result: neighbours outside the image are skipped, not read as 0. The centre offset
    // is always inside, so best never keeps its start value.
    auto direct = [&](const std::vector<float>& src, int d, bool dilate) {
        std::vector<float> out(src.size());
        const int off[5][2] = {{d, 0}, {-d, 0}, {0, d}, {0, -d}, {0, 0}};
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                float best = dilate ? -1e30f : 1e30f;
                for (const auto& o : off) {
                    const int u = x + o[0], v = y + o[1];
                    if (u < 0 || u >= w || v < 0 || v >= h)
                        continue;
                    const float p = src[size_t(v) * w + size_t(u)];
                    best = dilate ? std::max(best, p) : std::min(best, p);
                }
                out[size_t(y) * w + size_t(x)] = best;
            }
        return out;
    };
    for (int d : {1, 3, 5}) {
        const std::vector<float> dil = direct(img, d, true), ero = direct(img, d, false);
        // The order must follow the four consecutive command ids counted up from
        // ToolMorphologyDilation: dilation, erosion, erosion then dilation, dilation then erosion.
        const std::vector<float> expected[4] = {dil, ero, direct(ero, d, true), direct(dil, d, false)};
        for (int k = 0; k < 4; ++k) {
            // -7 occurs in no expected image, so a pixel left unwritten shows up.
            std::vector<float> out(img.size(), -7);
            ASSERT_TRUE(VYMorphology(EVYCmd::ToolMorphologyDilation + k, img.data(), w, h, d, out.data()));
            EXPECT_EQ(out, expected[k]) << d << ' ' << EVYCmd::ToolMorphologyDilation + k;
        }
    }
    // One bright pixel dilated by 3: itself and the four pixels three steps away, nothing between.
    std::vector<float> dot(size_t(w) * h, 0), out(dot.size());
    dot[6 * w + 8] = 9;
    ASSERT_TRUE(VYMorphology(EVYCmd::ToolMorphologyDilation, dot.data(), w, h, 3, out.data()));
    int bright = 0;
    for (float v : out)
        bright += v == 9;
    EXPECT_EQ(bright, 5);
    EXPECT_EQ(out[6 * w + 11], 9);
    EXPECT_EQ(out[6 * w + 9], 0);
    EXPECT_FALSE(VYMorphology(EVYCmd::ToolReportStat, dot.data(), w, h, 3, out.data()));
}

TEST(VYMorph, DetectionParameters)
{
    // The fourth row shows the normalizing: 12.345 is printed with one decimal, and the last two
    // numbers 5 and -1 become 1 and 0. A second number of 2 is refused while 3 passes.
    const struct {
        const char* answer;
        bool ok;
        const char* text;
    } cases[] = {
        {"50 7 20 1 0", true, "50 7 20 1 0"}, {"40 9 15 0 1", true, "40 9 15 0 1"},
        {"50 8 20 1 1", true, "50 8 20 1 1"}, {"0 7 20 1 0", true, "0 7 20 1 0"},
        {"12.345 3 1 5 -1", true, "12.3 3 1 1 0"}, {"50 2 20 1 0", false, ""},
        {"50 7 0 1 0", false, ""}, {"-1 7 20 1 0", false, ""}, {"", false, ""},
    };
    for (const auto& c : cases) {
        QOR::CToken tokens;
        tokens.AddLine(c.answer);
        SVYDetectionPara p;
        // A marker value: a refused answer must leave the caller's structure as it was.
        p.threshold = 99;
        EXPECT_EQ(VYReadDetectionPara(tokens, &p), c.ok) << c.answer;
        if (c.ok)
            EXPECT_EQ(VYDetectionParaText(p), c.text);
        else
            EXPECT_EQ(p.threshold, 99);
    }
}
