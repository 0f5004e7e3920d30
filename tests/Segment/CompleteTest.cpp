#include "Segment/Complete.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

using namespace QOR;

namespace {

// The weighted mean at (x, y) over the given rim pixels, as the completion defines it.
double RimMean(const std::vector<float>& data, int w, const std::vector<std::pair<int, int>>& rim, int x, int y)
{
    double num = 0, den = 0;
    for (auto [rx, ry] : rim) {
        const double d2 = double(x - rx) * (x - rx) + double(y - ry) * (y - ry);
        num += double(data[size_t(ry * w + rx)]) / d2;
        den += 1.0 / d2;
    }
    return num / den;
}

}  // namespace

TEST(Complete, SingleHoleWeightsSidesAndCorners)
{
    std::vector<float> data = {40, 10, 40,  //
                               10, 99, 10,  //
                               40, 10, 40};
    std::vector<float> mask(9, 1.0f);
    mask[4] = 0.0f;
    ImgComplete(data.data(), mask.data(), 3, 3, CRect<int>(0, 0, 3, 3));
    EXPECT_FLOAT_EQ(data[4], 20.0f);  // (4 * 10 + 4 * 40 / 2) / (4 + 4 / 2)

    // 8-bit data keep the integer part: midway between 10 and 11 is 10.
    std::vector<unsigned char> bytes = {10, 0, 11};
    const std::vector<float> m = {1, 0, 1};
    ImgComplete(bytes.data(), m.data(), 3, 1, CRect<int>(0, 0, 3, 1));
    EXPECT_EQ(bytes[1], 10);
}

TEST(Complete, UniformRimFillsBytesWithItsValue)
{
    // The weighted mean of a rim all 10 is 10; rounding in the sums must not truncate it to 9,
    // neither in the direct sums (small hole) nor in the convolutions (large hole).
    for (int side : {20, 260}) {
        SCOPED_TRACE(side);
        const int w = side + 4, h = side + 4;
        std::vector<unsigned char> data(size_t(w * h), 10);
        std::vector<float> mask(size_t(w * h), 1.0f);
        for (int y = 2; y < 2 + side; ++y)
            for (int x = 2; x < 2 + side; ++x) {
                mask[size_t(y * w + x)] = 0.0f;
                data[size_t(y * w + x)] = 0;
            }
        ImgComplete(data.data(), mask.data(), w, h, CRect<int>(0, 0, w, h));
        EXPECT_EQ(data, std::vector<unsigned char>(size_t(w * h), 10));
    }
}

TEST(Complete, NothingToFillAndHolesWithoutRim)
{
    std::vector<float> data = {1, 2, 3, 4};
    const std::vector<float> known(4, 0.5f);
    ImgComplete(data.data(), known.data(), 2, 2, CRect<int>(0, 0, 2, 2));
    EXPECT_EQ(data, (std::vector<float>{1, 2, 3, 4}));
    const std::vector<char> missing(4, 0);
    ImgComplete(data.data(), missing.data(), 2, 2, CRect<int>(0, 0, 2, 2));
    EXPECT_EQ(data, (std::vector<float>{1, 2, 3, 4}));
    // A NaN mask pixel is neither a hole nor a rim pixel.
    std::vector<float> d3 = {5, 0, 7};
    const std::vector<float> m3 = {std::nanf(""), 0, 1};
    ImgComplete(d3.data(), m3.data(), 3, 1, CRect<int>(0, 0, 3, 1));
    EXPECT_EQ(d3, (std::vector<float>{5, 7, 7}));
    // Mask bytes are signed: 0x80 is missing, whatever the platform's char.
    std::vector<float> d4 = {2, 9, 4};
    const std::vector<char> m4 = {1, char(0x80), 1};
    ImgComplete(d4.data(), m4.data(), 3, 1, CRect<int>(0, 0, 3, 1));
    EXPECT_EQ(d4, (std::vector<float>{2, 3, 4}));
}

TEST(Complete, RimComesFromInsideTheRegionOnly)
{
    // The hole at column 1 touches the region's left edge; column 0 lies outside the region.
    std::vector<float> data = {1000, 0, 8,  //
                               1000, 0, 8};
    const std::vector<signed char> mask = {1, 0, 1,  //
                                           1, 0, 1};
    ImgComplete(data.data(), mask.data(), 3, 2, CRect<int>(1, 0, 3, 2));
    EXPECT_EQ(data, (std::vector<float>{1000, 8, 8, 1000, 8, 8}));
}

TEST(Complete, HolesMeetingAtACornerAreFilledApart)
{
    std::mt19937 rng(5);
    const int w = 6, h = 6;
    std::vector<float> data(size_t(w * h));
    for (float& v : data)
        v = float(rng() % 100);
    std::vector<float> mask(size_t(w * h), 1.0f);
    mask[size_t(2 * w + 2)] = 0.0f;
    mask[size_t(3 * w + 3)] = 0.0f;
    const std::vector<float> before = data;
    ImgComplete(data.data(), mask.data(), w, h, CRect<int>(0, 0, w, h));
    auto ring = [](int cx, int cy) {
        std::vector<std::pair<int, int>> rim;
        for (int y = cy - 1; y <= cy + 1; ++y)
            for (int x = cx - 1; x <= cx + 1; ++x)
                if ((x != cx || y != cy) && !(x == 5 - cx && y == 5 - cy))
                    rim.emplace_back(x, y);
        return rim;
    };
    EXPECT_FLOAT_EQ(data[size_t(2 * w + 2)], float(RimMean(before, w, ring(2, 2), 2, 2)));
    EXPECT_FLOAT_EQ(data[size_t(3 * w + 3)], float(RimMean(before, w, ring(3, 3), 3, 3)));
}

TEST(Complete, LargeHolesKeepTheWeightedMean)
{
    // A 300 x 300 hole: its sums go through the convolution path.
    const int w = 320, h = 310, x0 = 9, y0 = 4, side = 300;
    std::vector<float> data(size_t(w * h));
    std::vector<float> mask(size_t(w * h), 1.0f);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            data[size_t(y * w + x)] = float(50.0 + 40.0 * std::sin(x * 0.05) * std::cos(y * 0.07));
    for (int y = y0; y < y0 + side; ++y)
        for (int x = x0; x < x0 + side; ++x)
            mask[size_t(y * w + x)] = 0.0f;
    const std::vector<float> before = data;
    ImgComplete(data.data(), mask.data(), w, h, CRect<int>(0, 0, w, h));
    std::vector<std::pair<int, int>> rim;
    for (int y = y0 - 1; y <= y0 + side; ++y)
        for (int x = x0 - 1; x <= x0 + side; ++x)
            if (y == y0 - 1 || y == y0 + side || x == x0 - 1 || x == x0 + side)
                rim.emplace_back(x, y);
    std::mt19937 rng(11);
    for (int k = 0; k < 120; ++k) {
        const int x = x0 + int(rng() % side), y = y0 + int(rng() % side);
        const double expected = RimMean(before, w, rim, x, y);
        ASSERT_NEAR(data[size_t(y * w + x)], expected, 2e-7 * std::fabs(expected)) << x << "," << y;
    }
    // Known pixels keep their values.
    for (size_t i = 0; i < data.size(); ++i) {
        if (mask[i] > 0) {
            ASSERT_EQ(data[i], before[i]);
        }
    }
}
