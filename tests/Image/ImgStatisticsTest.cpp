#include "Image/ImgStatistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace QOR;

TEST(ImgStatistics, OnePixelRegion)
{
    const std::vector<float> img = {4, 7.5f, 9, 1};
    const CRect<int> one(1, 0, 2, 1);
    float lo, hi, mean;
    double sd;
    ImgStatistics(img.data(), 2, 2, one, &lo, &hi, &mean, &sd);
    EXPECT_EQ(lo, 7.5f);
    EXPECT_EQ(hi, 7.5f);
    EXPECT_EQ(mean, 7.5f);
    EXPECT_EQ(sd, 0.0);
    EXPECT_EQ(ImgMedian(img.data(), 2, 2, one), 7.5f);
    EXPECT_EQ(ImgMean(img.data(), 2, 2, one), 7.5f);
    EXPECT_EQ(ImgStdDev(img.data(), 2, 2, one), 0.0);
}

TEST(ImgStatistics, RegionIsClippedToTheImage)
{
    std::vector<float> img(100, 1000.0f);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            img[size_t(y * 10 + x)] = float(x + 3 * y);
    const CRect<int> roi(-5, -5, 3, 3);
    EXPECT_EQ(ImgMin(img.data(), 10, 10, roi), 0.0f);
    EXPECT_EQ(ImgMax(img.data(), 10, 10, roi), 8.0f);
    EXPECT_EQ(ImgMean(img.data(), 10, 10, roi), 4.0f);
    EXPECT_EQ(ImgMedian(img.data(), 10, 10, roi), 4.0f);
}

TEST(ImgStatistics, MeanMedianAndSampleDeviation)
{
    const std::vector<float> img = {1, 2, 3, 4};
    const CRect<int> roi(0, 0, 4, 1);
    EXPECT_EQ(ImgMean(img.data(), 4, 1, roi), 2.5f);
    EXPECT_EQ(ImgMedian(img.data(), 4, 1, roi), 3.0f);  // the upper middle value
    EXPECT_DOUBLE_EQ(ImgStdDev(img.data(), 4, 1, roi), std::sqrt(5.0 / 3.0));
    float lo, hi, mean;
    double sd;
    ImgStatistics(img.data(), 4, 1, roi, &lo, &hi, &mean, &sd);
    EXPECT_EQ(lo, 1.0f);
    EXPECT_EQ(hi, 4.0f);
    EXPECT_EQ(mean, 2.5f);
    EXPECT_DOUBLE_EQ(sd, std::sqrt(5.0 / 3.0));
}

TEST(ImgStatistics, SquaresOfFloatsAreRoundedToFloat)
{
    const std::vector<float> twos(5, 2.0f);
    EXPECT_EQ(ImgStdDev(twos.data(), 5, 1, CRect<int>(0, 0, 5, 1)), 0.0);
    const std::vector<float> f(3, 0.1f);
    const double sdf = ImgStdDev(f.data(), 3, 1, CRect<int>(0, 0, 3, 1));
    EXPECT_NEAR(sdf, 2.48e-5, 0.05e-5);
    const std::vector<double> d(3, 0.1);
    EXPECT_EQ(ImgStdDev(d.data(), 3, 1, CRect<int>(0, 0, 3, 1)), 0.0);  // the negative residue is clamped
    double lo, hi, mean, sd;
    ImgStatistics(d.data(), 3, 1, CRect<int>(0, 0, 3, 1), &lo, &hi, &mean, &sd);
    EXPECT_EQ(sd, 0.0);
}

TEST(ImgStatistics, NaNIsPassedOverUnlessItComesFirst)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<float> first = {nan, 1, 5};
    float lo, hi;
    ImgMinMax(first.data(), 3, 1, CRect<int>(0, 0, 3, 1), &lo, &hi);
    EXPECT_TRUE(std::isnan(lo));
    EXPECT_TRUE(std::isnan(hi));
    const std::vector<float> later = {3, nan, 1, 5};
    ImgMinMax(later.data(), 4, 1, CRect<int>(0, 0, 4, 1), &lo, &hi);
    EXPECT_EQ(lo, 1.0f);
    EXPECT_EQ(hi, 5.0f);
    // The median sorts NaN after every number instead of running off the buffer.
    std::vector<float> many(201, nan);
    for (size_t i = 0; i < many.size(); i += 2)
        many[i] = float(i);
    EXPECT_EQ(ImgMedian(many.data(), 201, 1, CRect<int>(0, 0, 201, 1)), 200.0f);
}

TEST(ImgStatistics, SignedBytesCompareSigned)
{
    const std::vector<signed char> img = {-3, 5};
    signed char lo, hi;
    ImgMinMax(img.data(), 2, 1, CRect<int>(0, 0, 2, 1), &lo, &hi);
    EXPECT_EQ(lo, -3);
    EXPECT_EQ(hi, 5);
    const std::vector<short> s = {300, -300, 7};
    EXPECT_EQ(ImgMin(s.data(), 3, 1, CRect<int>(0, 0, 3, 1)), -300);

    // Plain char buffers are signed 8-bit as well, whatever the platform's char.
    const char plain[] = {5, char(0x80), char(0xFD), 7};
    char clo = 0, chi = 0;
    ImgMinMax(plain, 4, 1, CRect<int>(0, 0, 4, 1), &clo, &chi);
    EXPECT_EQ(static_cast<signed char>(clo), -128);
    EXPECT_EQ(static_cast<signed char>(chi), 7);
    const char frame[] = {char(-3), char(-3), char(-3), char(-2), char(-2), char(-2), char(-3), char(-3), char(-3),
                          char(-3)};
    EXPECT_EQ(static_cast<signed char>(ImgBoundaryMean(frame, 10, 1, CRect<int>(0, 0, 10, 1))), -2);
}

TEST(ImgStatistics, EmptyRegionGivesZeroWithoutReading)
{
    const CRect<int> outside(20, 20, 30, 30);
    const float* none = nullptr;  // nothing may be read
    float lo = 5, hi = 5, mean = 5;
    double sd = 5;
    ImgMinMax(none, 10, 10, outside, &lo, &hi);
    EXPECT_EQ(lo, 0.0f);
    EXPECT_EQ(hi, 0.0f);
    ImgStatistics(none, 10, 10, outside, &lo, &hi, &mean, &sd);
    EXPECT_EQ(mean, 0.0f);
    EXPECT_EQ(sd, 0.0);
    EXPECT_EQ(ImgMean(none, 10, 10, outside), 0.0f);
    EXPECT_EQ(ImgMedian(none, 10, 10, outside), 0.0f);
    EXPECT_EQ(ImgStdDev(none, 10, 10, CRect<int>(3, 3, 3, 9)), 0.0);
    EXPECT_EQ(ImgBoundaryMean(none, 10, 10, outside), 0.0f);
}

TEST(ImgBoundaryMean, FrameOfTheRegion)
{
    // 3 x 3: the 8 outer pixels.
    const std::vector<float> square = {1, 2, 3, 4, 100, 6, 7, 8, 9};
    EXPECT_EQ(ImgBoundaryMean(square.data(), 3, 3, CRect<int>(0, 0, 3, 3)), 5.0f);
    // One row: the row's mean.
    const std::vector<float> row = {1, 2, 3, 6};
    EXPECT_EQ(ImgBoundaryMean(row.data(), 4, 1, CRect<int>(0, 0, 4, 1)), 3.0f);
    // One column of three: (a + 2b + c) / 4.
    const std::vector<float> column = {1, 10, 3};
    EXPECT_EQ(ImgBoundaryMean(column.data(), 1, 3, CRect<int>(0, 0, 1, 3)), 6.0f);
    // Signed bytes truncate toward zero: -2.7 gives -2.
    const std::vector<signed char> bytes = {-3, -3, -3, -2, -2, -2, -3, -3, -3, -3};
    EXPECT_EQ(ImgBoundaryMean(bytes.data(), 10, 1, CRect<int>(0, 0, 10, 1)), -2);
}
