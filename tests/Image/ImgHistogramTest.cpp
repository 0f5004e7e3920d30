#include "Image/ImgHistogram.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numeric>
#include <string>
#include <vector>

using namespace QOR;

namespace {

// The bin each value falls in, through a histogram of that value alone.
template <class T>
int BinOf(T v, T lo, T hi, int n)
{
    std::vector<int> bins(size_t(n), 0);
    ImgHistogram(&v, 1, 1, CRect<int>(0, 0, 1, 1), lo, hi, bins.data(), n);
    for (int i = 0; i < n; ++i)
        if (bins[size_t(i)] == 1)
            return i;
    return -1;
}

}  // namespace

TEST(ImgHistogram, BinsOfBytesFloatsAndDoubles)
{
    EXPECT_EQ(BinOf<unsigned char>(255, 0, 255, 256), 255);
    EXPECT_EQ(BinOf<unsigned char>(254, 0, 255, 256), 254);
    EXPECT_EQ(BinOf<unsigned char>(0, 0, 255, 256), 0);
    EXPECT_EQ(BinOf<unsigned char>(10, 20, 30, 4), 0);
    struct Case { float v; int bin; };
    for (const Case& c : {Case{-3, 0}, Case{0, 0}, Case{0.25f, 1}, Case{0.999f, 3}, Case{1, 3}, Case{7, 3},
                          Case{3e38f, 3}, Case{std::numeric_limits<float>::quiet_NaN(), 0}}) {
        SCOPED_TRACE(c.v);
        EXPECT_EQ(BinOf<float>(c.v, 0, 1, 4), c.bin);
        EXPECT_EQ(BinOf<double>(c.v, 0, 1, 4), c.bin);
    }
    // Every pixel of the region counts once.
    std::vector<float> img(7 * 5);
    std::iota(img.begin(), img.end(), -10.0f);
    std::vector<int> bins(16, -1);
    ImgHistogram(img.data(), 7, 5, CRect<int>(1, 1, 6, 4), -5.0f, 20.0f, bins.data(), 16);
    EXPECT_EQ(std::accumulate(bins.begin(), bins.end(), 0), 15);
}

TEST(ImgHistogram, EmptyRangeLeavesTheBinsAlone)
{
    const std::vector<float> img = {1, 2, 3};
    for (float hi : {1.0f, 0.5f, std::numeric_limits<float>::quiet_NaN()}) {
        std::vector<int> bins = {4, 5, 6};
        ImgHistogram(img.data(), 3, 1, CRect<int>(0, 0, 3, 1), 1.0f, hi, bins.data(), 3);
        EXPECT_EQ(bins, (std::vector<int>{4, 5, 6}));
    }
    std::vector<int> none = {8};
    ImgHistogram(img.data(), 3, 1, CRect<int>(0, 0, 3, 1), 0.0f, 1.0f, none.data(), 0);
    EXPECT_EQ(none[0], 8);
}

TEST(ImgHistoEqu, HalfZerosHalfOnes)
{
    std::vector<float> img = {0, 1, 0, 1, 0, 1};
    ImgHistoEqu(img.data(), 6, 1, CRect<int>(0, 0, 6, 1), 0.0f, 1.0f, 256);
    EXPECT_EQ(img, (std::vector<float>{0.5f, 1, 0.5f, 1, 0.5f, 1}));
    std::vector<float> same = {0, 1};
    ImgHistoEqu(same.data(), 2, 1, CRect<int>(0, 0, 2, 1), 1.0f, 1.0f, 256);
    EXPECT_EQ(same, (std::vector<float>{0, 1}));
}

TEST(ImgClampExtreme, NothingToDoAndConstantRegions)
{
    std::vector<float> img = {5, 1, 9, 3};
    ImgClampExtreme(img.data(), 4, 1, CRect<int>(0, 0, 4, 1), 0.0, 0.0, static_cast<float*>(nullptr), static_cast<float*>(nullptr));
    EXPECT_EQ(img, (std::vector<float>{5, 1, 9, 3}));
    float lo = 0, hi = 0;
    ImgClampExtreme(img.data(), 4, 1, CRect<int>(0, 0, 4, 1), 0.0, 0.0, &lo, &hi);
    EXPECT_EQ(lo, 1.0f);
    EXPECT_EQ(hi, 9.0f);
    EXPECT_EQ(img, (std::vector<float>{5, 1, 9, 3}));
    std::vector<float> flat(6, 2.5f);
    ImgClampExtreme(flat.data(), 6, 1, CRect<int>(0, 0, 6, 1), 0.2, 0.2, &lo, &hi);
    EXPECT_EQ(lo, 2.5f);
    EXPECT_EQ(hi, 2.5f);
}

TEST(ImgClampExtreme, ClampsBothEndsAndMeetsInTheMiddle)
{
    std::vector<float> img(100);
    std::iota(img.begin(), img.end(), 0.0f);
    float lo = 0, hi = 0;
    ImgClampExtreme(img.data(), 100, 1, CRect<int>(0, 0, 100, 1), 0.1, 0.1, &lo, &hi);
    EXPECT_LT(lo, hi);
    EXPECT_NEAR(lo, 10.0f, 1.0f);
    EXPECT_NEAR(hi, 89.0f, 1.0f);
    for (float v : img) {
        EXPECT_GE(v, lo);
        EXPECT_LE(v, hi);
    }
    EXPECT_EQ(img[50], 50.0f);
    // Crossing fractions: every pixel becomes the midpoint of the two percentiles.
    std::vector<float> cross(100);
    std::iota(cross.begin(), cross.end(), 0.0f);
    ImgClampExtreme(cross.data(), 100, 1, CRect<int>(0, 0, 100, 1), 0.7, 0.7, &lo, &hi);
    EXPECT_EQ(lo, hi);
    EXPECT_EQ(cross, std::vector<float>(100, lo));
}

TEST(ImgThre_TwoPeak, PeaksAndTies)
{
    // Values 0 (x50), 100 (x20) and the extremes: e is bin 0, g the bin of 100.
    std::vector<float> img(80, 0.0f);
    for (int i = 50; i < 70; ++i)
        img[size_t(i)] = 100.0f;
    for (int i = 70; i < 80; ++i)
        img[size_t(i)] = 255.0f;  // (255)^2 * 10 > (100)^2 * 20: bin 255 is the second peak
    EXPECT_FLOAT_EQ(ImgThre_TwoPeak(img.data(), 80, 1, CRect<int>(0, 0, 80, 1)), 255.0f * (255 * 0.5f / 256));
    // Main peak at bin 100, equal candidates at bins 0 and 200: the lower bin wins.
    std::vector<float> tie(41, 100.0f);
    for (int i = 0; i < 5; ++i) {
        tie[size_t(i)] = 0.0f;
        tie[size_t(5 + i)] = 200.0f;
    }
    tie[40] = 255.0f;
    EXPECT_FLOAT_EQ(ImgThre_TwoPeak(tie.data(), 41, 1, CRect<int>(0, 0, 41, 1)), 255.0f * (100 * 0.5f / 256));
    const std::vector<float> flat(9, 3.25f);
    EXPECT_EQ(ImgThre_TwoPeak(flat.data(), 9, 1, CRect<int>(0, 0, 9, 1)), 3.25f);
}

TEST(ImgThre_IterSel, SettlesBetweenTwoGroupsAndStops)
{
    std::vector<float> img(200);
    for (size_t i = 0; i < img.size(); ++i)
        img[i] = i < 120 ? 10.0f + float(i % 5) : 200.0f + float(i % 7);
    const float t = ImgThre_IterSel(img.data(), 200, 1, CRect<int>(0, 0, 200, 1));
    EXPECT_GT(t, 20.0f);
    EXPECT_LT(t, 200.0f);
    const std::vector<float> flat(9, -4.5f);
    EXPECT_EQ(ImgThre_IterSel(flat.data(), 9, 1, CRect<int>(0, 0, 9, 1)), -4.5f);
    EXPECT_EQ(ImgThre_IterSel(flat.data(), 9, 1, CRect<int>(9, 0, 12, 1)), 0.0f);
    // Random regions of many shapes all return within the value range.
    unsigned state = 12345;
    for (int k = 0; k < 50; ++k) {
        std::vector<float> r(64);
        for (float& v : r) {
            state = state * 1103515245u + 12345u;
            v = float(state >> 16) * (k % 3 == 0 ? 1e-6f : 1.0f);
        }
        const float tr = ImgThre_IterSel(r.data(), 64, 1, CRect<int>(0, 0, 64, 1));
        float lo = r[0], hi = r[0];
        for (float v : r) {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        EXPECT_GE(tr, lo);
        EXPECT_LE(tr, hi);
    }
}
