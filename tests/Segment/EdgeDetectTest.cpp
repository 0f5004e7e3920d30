#include "Segment/EdgeDetect.h"
#include "Segment/EdgeDetectReference.h"

#include "Filter/PathTrace.h"
#include "Foundation/FastPathModes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

using namespace QOR;

namespace {

// A 100 x 40 image with a vertical step of height 100 between columns 49 and 50.
std::vector<float> Step()
{
    std::vector<float> img(size_t(100) * 40, 0.0f);
    for (int y = 0; y < 40; ++y)
        for (int x = 50; x < 100; ++x)
            img[size_t(y) * 100 + size_t(x)] = 100;
    return img;
}

}  // namespace

TEST(EdgeDetect, CannyMagnitudeOfAStep)
{
    struct Case {
        int size;
        double magnitude;
    };
    // The normalised magnitude of an ideal step of 100 for n = 3, 5, 7 and 9; sizes 1, 2, 4 act as 3.
    const Case cases[] = {{1, 96.95}, {2, 96.95}, {3, 96.95}, {4, 96.95}, {5, 102.28}, {6, 102.28}, {7, 103.49}, {9, 103.98}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        auto img = Step();
        ImgCannyEdge(img.data(), 100, 40, CRect<int>(0, 0, 100, 40), 20.0f, 20.0f, c.size);
        const int r = (c.size < 3 ? 3 : (c.size % 2 ? c.size : c.size - 1)) / 2;
        // Columns 49 and 50 carry equal magnitudes up to the round-off of the float passes, so
        // the maximum test keeps one or both of them.
        for (int y = 0; y < 40; ++y) {
            int onEdge = 0;
            for (int x = 0; x < 100; ++x) {
                const float v = img[size_t(y) * 100 + size_t(x)];
                const bool frame = x <= r || y <= r || x >= 99 - r || y >= 39 - r;
                if (!frame && (x == 49 || x == 50) && v != 0) {
                    // Rows near the region's top and bottom are smoothed by a cut column pass.
                    if (y > 2 * r && y < 39 - 2 * r) {
                        EXPECT_NEAR(v, c.magnitude, 0.01) << x << "," << y;
                    }
                    ++onEdge;
                } else {
                    EXPECT_EQ(v, 0.0f) << x << "," << y;
                }
            }
            const bool frameRow = y <= r || y >= 39 - r;
            EXPECT_TRUE(frameRow ? onEdge == 0 : onEdge >= 1) << y;
        }
    }
}

TEST(EdgeDetect, CannyHysteresisAndThresholds)
{
    struct Case {
        float low, high;
        float edge;  // value at columns 49 and 50 inside the frame
    };
    const Case cases[] = {
        {20, 50, 1.0f}, {60, 50, 102.28f}, {103, 200, 0.0f}, {20, std::numeric_limits<float>::quiet_NaN(), 102.28f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.low);
        auto img = Step();
        ImgCannyEdge(img.data(), 100, 40, CRect<int>(0, 0, 100, 40), c.low, c.high, 5);
        const float a = img[size_t(20) * 100 + 49], b = img[size_t(20) * 100 + 50];
        EXPECT_NEAR(std::max(a, b), c.edge, 0.01);
        EXPECT_TRUE(std::min(a, b) == 0 || std::fabs(std::min(a, b) - c.edge) < 0.01);
        EXPECT_EQ(img[size_t(20) * 100 + 48], 0.0f);
        EXPECT_EQ(img[size_t(2) * 100 + 49], 0.0f);  // the frame of r + 1
    }
    // Pixels outside the region are untouched.
    auto img = Step();
    ImgCannyEdge(img.data(), 100, 40, CRect<int>(30, 0, 70, 20), 20.0f, 50.0f, 5);
    EXPECT_EQ(img[size_t(30) * 100 + 50], 100.0f);
    EXPECT_EQ(std::max(img[size_t(10) * 100 + 49], img[size_t(10) * 100 + 50]), 1.0f);
    EXPECT_EQ(img[size_t(10) * 100 + 60], 0.0f);
}

TEST(EdgeDetect, FilterLargerThanTheRegion)
{
    // The passes refuse the kernel and the frame covers the region: all 0, whatever the size.
    for (int size : {41, 1001, std::numeric_limits<int>::max()}) {
        SCOPED_TRACE(size);
        auto a = Step(), b = Step();
        ImgCannyEdge(a.data(), 100, 40, CRect<int>(0, 0, 100, 40), 20.0f, 50.0f, size);
        ImgShenCastanEdge(b.data(), 100, 40, CRect<int>(0, 0, 100, 40), 20.0f, 50.0f, 0.5, size);
        EXPECT_EQ(a, std::vector<float>(a.size(), 0.0f));
        EXPECT_EQ(b, std::vector<float>(b.size(), 0.0f));
    }
}

TEST(EdgeDetect, HysteresisKeepsWeakPixelsTouchingStrongOnes)
{
    // 3 strong, 2 weak: a weak run touching a strong pixel diagonally survives; an isolated one goes.
    std::vector<float> img(size_t(12) * 6, 0.0f);
    auto at = [&](int x, int y) -> float& { return img[size_t(y) * 12 + size_t(x)]; };
    at(1, 1) = 3;
    at(2, 2) = 2;
    at(3, 2) = 2;
    at(8, 3) = 2;
    at(9, 3) = 2;
    EdgeHysteresis(img.data(), 12, 6, CRect<int>(0, 0, 12, 6));
    EXPECT_EQ(at(1, 1), 1.0f);
    EXPECT_EQ(at(2, 2), 1.0f);
    EXPECT_EQ(at(3, 2), 1.0f);
    EXPECT_EQ(at(8, 3), 0.0f);
    EXPECT_EQ(at(9, 3), 0.0f);
}

TEST(EdgeDetect, CannyOnADiscGivesOneClosedRing)
{
    const int n = 80;
    std::vector<float> img(size_t(n) * n, 0.0f);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            if (std::hypot(x - 39.5, y - 40.2) <= 22)
                img[size_t(y) * n + size_t(x)] = 200;
    ImgCannyEdge(img.data(), n, n, CRect<int>(0, 0, n, n), 20.0f, 50.0f, 5);
    std::vector<std::vector<CPt2D<double>>> rings;
    std::vector<bool> closed;
    ASSERT_EQ(ImgTracePath(img.data(), n, n, CRect<int>(0, 0, n, n), 1.0f, 0, &rings, &closed), 1);
    EXPECT_TRUE(closed[0]);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            if (img[size_t(y) * n + size_t(x)] != 0) {
                EXPECT_EQ(img[size_t(y) * n + size_t(x)], 1.0f);
                EXPECT_NEAR(std::hypot(x - 39.5, y - 40.2), 22, 1.6);
            }
}

TEST(EdgeDetect, ShenCastan)
{
    // The step is found next to its columns; strengths beyond 0.9 act as 0.9.
    auto a = Step(), b = Step();
    ImgShenCastanEdge(a.data(), 100, 40, CRect<int>(0, 0, 100, 40), 5.0f, 20.0f, 0.9, 5);
    ImgShenCastanEdge(b.data(), 100, 40, CRect<int>(0, 0, 100, 40), 5.0f, 20.0f, 3.0, 5);
    EXPECT_EQ(a, b);
    int edges = 0;
    for (int y = 5; y < 35; ++y)
        for (int x = 0; x < 100; ++x)
            if (a[size_t(y) * 100 + size_t(x)] != 0) {
                EXPECT_EQ(a[size_t(y) * 100 + size_t(x)], 1.0f);
                EXPECT_TRUE(x == 49 || x == 50) << x;
                ++edges;
            }
    EXPECT_GE(edges, 30);
    // Magnitude output: positive strengths on the crossing pixels only.
    auto m = Step();
    ImgShenCastanEdge(m.data(), 100, 40, CRect<int>(0, 0, 100, 40), 5.0f, 5.0f, 0.5, 5);
    EXPECT_GT(m[size_t(20) * 100 + 49] + m[size_t(20) * 100 + 50], 5.0f);
    EXPECT_EQ(m[size_t(20) * 100 + 30], 0.0f);
    // A negative strength smooths nothing: no crossing, nothing above a positive low threshold.
    auto z = Step();
    ImgShenCastanEdge(z.data(), 100, 40, CRect<int>(0, 0, 100, 40), 5.0f, 20.0f, -1.0, 5);
    EXPECT_EQ(z, std::vector<float>(z.size(), 0.0f));
}

// The fast Canny against its plain form, bit for bit: random sizes, regions, filter sizes and
// thresholds (hysteresis and strength output, a NaN threshold), pictures of discs with noise
// and special values, in every dispatch and thread mode.
TEST(EdgeDetect, CannyFastPathMatchesThePlainForm)
{
    std::mt19937 rng(31);
    auto uniform = [&](int a, int b) { return a + int(rng() % unsigned(b - a + 1)); };
    std::uniform_real_distribution<float> noise(-20.0f, 20.0f);
    for (int trial = 0; trial < 30; ++trial) {
        SCOPED_TRACE(trial);
        const int w = uniform(1, 90), h = uniform(1, 80);
        std::vector<float> img(size_t(w) * size_t(h));
        const int cx = uniform(0, w), cy = uniform(0, h), rad = uniform(2, 40);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                img[size_t(y) * size_t(w) + size_t(x)] =
                    ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= rad * rad ? 200.0f : 10.0f) + noise(rng);
        if (trial % 3 == 2)
            for (int k = 0; k < 4; ++k)
                img[rng() % img.size()] = Testing::SpecialSample<float>(rng);
        const CRect<int> roi(uniform(-3, 10), uniform(-3, 10), w - uniform(-3, 10), h - uniform(-3, 10));
        float low = float(uniform(1, 60)), high = low + float(uniform(-10, 60));
        if (trial % 7 == 6)
            high = std::numeric_limits<float>::quiet_NaN();
        const int size = uniform(0, 11);
        std::vector<float> want = img;
        ImgCannyEdgeReference(want.data(), w, h, roi, low, high, size);
        for (const Testing::FastPathMode& m : Testing::kFastPathModes) {
            SCOPED_TRACE(m.threads);
            Testing::FastPathModeGuard guard(m);
            std::vector<float> got = img;
            ImgCannyEdge(got.data(), w, h, roi, low, high, size);
            EXPECT_EQ(Testing::FirstDifference(got, want), got.size());
        }
    }
}
