// Batch > Filter without a window: the parameter answers and the per-entry filters against
// direct results on small images.
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "VY/VYBatchLogic.h"
#include "VY/VYCommandIds.h"

using QOR::CFltImg;

namespace {

CFltImg FilterTestImage(int w, int h, const std::vector<float>& v)
{
    CFltImg img(w, h);
    std::copy(v.begin(), v.end(), img.Data());
    return img;
}

// The samples of the nx x ny window of (x, y): (n - 1) / 2 before, n / 2 after, cut to the image.
std::vector<double> FilterWindow(const CFltImg& img, int x, int y, int nx, int ny)
{
    std::vector<double> out;
    for (int j = std::max(0, y - (ny - 1) / 2); j <= std::min(img.Height() - 1, y + ny / 2); ++j)
        for (int i = std::max(0, x - (nx - 1) / 2); i <= std::min(img.Width() - 1, x + nx / 2); ++i)
            out.push_back(img.Data()[j * img.Width() + i]);
    return out;
}

double FilterWindowMean(const std::vector<double>& s)
{
    double sum = 0;
    for (double v : s)
        sum += v;
    return sum / double(s.size());
}

const std::vector<float> kFilterValues = {3, -1, 7, 2, 0, 5, 9, -4, 1, 6, 8, 2, -3, 4, 4, 0, 11, 5, -2, 7};

}  // namespace

TEST(VYBatchFilter, AnswersParseAndRangesAreChecked)
{
    struct Case {
        const char* answer;
        bool ok;
        int nx, ny;
    };
    const Case sizes[] = {{"3", true, 3, 3}, {"1 7", true, 1, 7}, {"3 6 9", true, 3, 6}, {"31 1", true, 31, 1},
                          {"0 3", false, 0, 3}, {"32 3", false, 32, 3}, {"3 32", false, 3, 32}, {"mean", false, 0, 0}};
    for (const Case& c : sizes) {
        SCOPED_TRACE(c.answer);
        int nx = -1, ny = -1;
        EXPECT_EQ(VYParseFilterSize(c.answer, &nx, &ny), c.ok);
        EXPECT_EQ(nx, c.nx);
        EXPECT_EQ(ny, c.ny);
    }
    struct WeiCase {
        const char* answer;
        bool ok;
        int nx, ny, iterations;
    };
    // A single number leaves ny at 0, so it is refused, unlike the plain filter size.
    const WeiCase wei[] = {{"3", false, 3, 0, 1},          {"3 3", true, 3, 3, 1},    {"3 6 7", true, 3, 6, 7},
                           {"3 3 100", true, 3, 3, 100},   {"3 3 0", false, 3, 3, 0}, {"3 3 101", false, 3, 3, 101},
                           {"1 32 2", false, 1, 32, 2}};
    for (const WeiCase& c : wei) {
        SCOPED_TRACE(c.answer);
        int nx = -1, ny = -1, iterations = -1;
        EXPECT_EQ(VYParseMeanWeiAnswer(c.answer, &nx, &ny, &iterations), c.ok);
        EXPECT_EQ(nx, c.nx);
        EXPECT_EQ(ny, c.ny);
        EXPECT_EQ(iterations, c.iterations);
    }
}

TEST(VYBatchFilter, MeanMedianVarianceMatchDirectWindows)
{
    const CFltImg src = FilterTestImage(5, 4, kFilterValues);
    struct Size {
        int nx, ny;
    };
    for (const Size s : {Size{1, 1}, Size{3, 3}, Size{1, 3}, Size{4, 2}}) {
        SCOPED_TRACE(testing::Message() << s.nx << " x " << s.ny);
        CFltImg mean = src, variance = src;
        ASSERT_TRUE(VYBatchFilterImage(EVYCmd::BatchFilterMean, mean, s.nx, s.ny));
        ASSERT_TRUE(VYBatchFilterImage(EVYCmd::BatchFilterVariance, variance, s.nx, s.ny));
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x) {
                const std::vector<double> w = FilterWindow(src, x, y, s.nx, s.ny);
                const double m = FilterWindowMean(w);
                double squares = 0;
                for (double v : w)
                    squares += (v - m) * (v - m);
                const double var = w.size() > 1 ? squares / double(w.size() - 1) : 0.0;
                EXPECT_NEAR(mean.Data()[y * 5 + x], m, 1e-5) << x << "," << y;
                EXPECT_NEAR(variance.Data()[y * 5 + x], var, 1e-4) << x << "," << y;
            }
    }
    // 1 x 1 writes every value unchanged; the median of full 3 x 3 windows is their middle value.
    CFltImg same = src;
    ASSERT_TRUE(VYBatchFilterImage(EVYCmd::BatchFilterMean, same, 1, 1));
    EXPECT_TRUE(std::equal(same.Data(), same.Data() + 20, src.Data()));
    CFltImg median = src;
    ASSERT_TRUE(VYBatchFilterImage(EVYCmd::BatchFilterMedian, median, 3, 3));
    for (int y = 1; y < 3; ++y)
        for (int x = 1; x < 4; ++x) {
            std::vector<double> w = FilterWindow(src, x, y, 3, 3);
            std::nth_element(w.begin(), w.begin() + 4, w.end());
            EXPECT_EQ(median.Data()[y * 5 + x], float(w[4])) << x << "," << y;
        }
    CFltImg other = src, empty;
    EXPECT_FALSE(VYBatchFilterImage(EVYCmd::BatchFilterMeanWei, other, 3, 3));
    EXPECT_TRUE(std::equal(other.Data(), other.Data() + 20, src.Data()));
    EXPECT_FALSE(VYBatchFilterImage(EVYCmd::BatchFilterMean, empty, 3, 3));
}

TEST(VYBatchFilter, WeightedMeanRepeatsOverThePreviousPass)
{
    const CFltImg src = FilterTestImage(5, 4, kFilterValues);
    // Uniform weights give the box mean; each pass filters the previous pass's result.
    const std::vector<float> ones(20, 2.0f);
    CFltImg once = src, twice = src, boxTwice = src;
    ASSERT_TRUE(VYBatchFilterMeanWeighted(once, ones.data(), 3, 3, 1));
    ASSERT_TRUE(VYBatchFilterMeanWeighted(twice, ones.data(), 3, 3, 2));
    ASSERT_TRUE(VYBatchFilterImage(EVYCmd::BatchFilterMean, boxTwice, 3, 3));
    for (int i = 0; i < 20; ++i)
        EXPECT_NEAR(once.Data()[i], FilterWindowMean(FilterWindow(src, i % 5, i / 5, 3, 3)), 1e-5) << i;
    ASSERT_TRUE(VYBatchFilterImage(EVYCmd::BatchFilterMean, boxTwice, 3, 3));
    for (int i = 0; i < 20; ++i)
        EXPECT_NEAR(twice.Data()[i], boxTwice.Data()[i], 1e-5) << i;

    // A weight of zero everywhere but one pixel: every window holding it takes its value.
    std::vector<float> spot(20, 0.0f);
    spot[7] = 1.0f;  // (2, 1)
    CFltImg spotted = src;
    ASSERT_TRUE(VYBatchFilterMeanWeighted(spotted, spot.data(), 3, 3, 1));
    EXPECT_EQ(spotted.Data()[1 * 5 + 1], src.Data()[7]);
    EXPECT_EQ(spotted.Data()[2 * 5 + 3], src.Data()[7]);
    EXPECT_EQ(spotted.Width(), 5);
    EXPECT_EQ(spotted.Height(), 4);
    CFltImg none = src;
    EXPECT_FALSE(VYBatchFilterMeanWeighted(none, nullptr, 3, 3, 1));
}

TEST(VYBatchFilter, SinCosSmoothsPhasesAcrossTheWrap)
{
    // A smooth ramp inside (-pi, pi] comes back nearly unchanged away from its ends.
    // (Pass k reaches k pixels in from the border, where the cut windows lean inwards.)
    std::vector<float> ramp(64);
    for (int i = 0; i < 64; ++i)
        ramp[size_t(i)] = -1.0f + 0.05f * float(i % 8) + 0.1f * float(i / 8);
    CFltImg smooth = FilterTestImage(8, 8, ramp);
    ASSERT_TRUE(VYBatchFilterSinCos(smooth, 3));
    for (int y = 3; y < 5; ++y)
        for (int x = 3; x < 5; ++x)
            EXPECT_NEAR(smooth.Data()[y * 8 + x], ramp[size_t(y * 8 + x)], 1e-4) << x << "," << y;

    // 3.1 and -3.1 side by side lie close together on the circle: they average towards +-pi.
    std::vector<float> wrap(16);
    for (int i = 0; i < 16; ++i)
        wrap[size_t(i)] = ((i % 4) + (i / 4)) % 2 ? 3.1f : -3.1f;
    CFltImg wrapped = FilterTestImage(4, 4, wrap);
    ASSERT_TRUE(VYBatchFilterSinCos(wrapped, 1));
    for (int i = 0; i < 16; ++i)
        EXPECT_GT(std::fabs(wrapped.Data()[i]), 3.0f) << i;
    CFltImg empty;
    EXPECT_FALSE(VYBatchFilterSinCos(empty, 1));
}
