#include "Filter/ElasticAlign.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace QOR;

namespace {

float Surface(double x, double y)
{
    return float(100 + 40 * std::sin(0.21 * x) * std::cos(0.17 * y) + 30 * std::sin(0.035 * x + 0.09 * y) +
                 25 * std::cos(0.11 * x - 0.005 * y * y));
}

std::vector<float> Sampled(int w, int h, double dx)
{
    std::vector<float> img(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img[size_t(y) * size_t(w) + size_t(x)] = Surface(x - dx, y);
    return img;
}

}  // namespace

TEST(ElasticAlign, ShiftedImageGivesAConstantField)
{
    // Image 2 is image 1 shifted right by 5 pixels: image 2 at (x, y) is image 1 at (x - 5, y).
    const int w = 200, h = 200;
    const auto img1 = Sampled(w, h, 0), img2 = Sampled(w, h, 5);
    const CRect<int> all(0, 0, w, h);
    std::vector<float> mx(size_t(w) * h, 9.0f), my(size_t(w) * h, 9.0f);
    ASSERT_TRUE(ImgElasAlign(img1.data(), w, h, all, img2.data(), w, h, all, mx.data(), w, h, all, my.data(), w, h, all));
    for (int y = 30; y < h - 30; y += 7)
        for (int x = 30; x < w - 30; x += 7) {
            EXPECT_NEAR(mx[size_t(y) * w + size_t(x)], -5.0f, 1e-3) << x << "," << y;
            EXPECT_NEAR(my[size_t(y) * w + size_t(x)], 0.0f, 1e-3) << x << "," << y;
        }
    // Warping image 1 by the maps reproduces image 2 away from the borders.
    std::vector<float> warped(size_t(w) * h, -1.0f);
    ImgElasDefm(img1.data(), w, h, all, mx.data(), w, h, all, my.data(), w, h, all, warped.data(), w, h, all, true);
    for (int y = 30; y < h - 30; y += 5)
        for (int x = 30; x < w - 30; x += 5)
            EXPECT_NEAR(warped[size_t(y) * w + size_t(x)], img2[size_t(y) * w + size_t(x)], 1e-2);

    // Identical images: zero maps.
    ASSERT_TRUE(ImgElasAlign(img1.data(), w, h, all, img1.data(), w, h, all, mx.data(), w, h, all, my.data(), w, h, all));
    for (size_t i = 0; i < mx.size(); ++i) {
        ASSERT_EQ(mx[i], 0.0f);
        ASSERT_EQ(my[i], 0.0f);
    }
}

TEST(ElasticAlign, SmallImagesUseAGridThatFits)
{
    // 120 x 90 is smaller than the 150-node grid; identical images still align.
    const int w = 120, h = 90;
    const auto img = Sampled(w, h, 0);
    const CRect<int> all(0, 0, w, h);
    std::vector<float> mx(size_t(w) * h, 9.0f), my(size_t(w) * h, 9.0f);
    ASSERT_TRUE(ImgElasAlign(img.data(), w, h, all, img.data(), w, h, all, mx.data(), w, h, all, my.data(), w, h, all));
    EXPECT_EQ(mx, std::vector<float>(mx.size(), 0.0f));
    EXPECT_EQ(my, std::vector<float>(my.size(), 0.0f));
    // An empty region fails and leaves the maps.
    std::fill(mx.begin(), mx.end(), 9.0f);
    EXPECT_FALSE(ImgElasAlign(img.data(), w, h, CRect<int>(200, 0, 300, 10), img.data(), w, h, all, mx.data(), w, h, all,
                              my.data(), w, h, all));
    EXPECT_EQ(mx[0], 9.0f);
}

TEST(ElasticAlign, WarpSampling)
{
    const int w = 4, h = 3;
    const std::vector<float> src = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    const CRect<int> all(0, 0, w, h);
    const std::vector<float> zero(12, 0.0f);
    std::vector<float> dst(12, -1.0f);
    ImgElasDefm(src.data(), w, h, all, zero.data(), w, h, all, zero.data(), w, h, all, dst.data(), w, h, all, false);
    EXPECT_EQ(dst, src);
    ImgElasDefm(src.data(), w, h, all, zero.data(), w, h, all, zero.data(), w, h, all, dst.data(), w, h, all, true);
    EXPECT_EQ(dst, (std::vector<float>{1, 2, 3, 0, 5, 6, 7, 0, 0, 0, 0, 0}));  // the last column and row lack a block
    // -0.3: column 0 by nearest neighbour, nothing bilinear; a half step interpolates.
    const std::vector<float> mx = {-0.3f, 0.5f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    ImgElasDefm(src.data(), w, h, all, mx.data(), w, h, all, zero.data(), w, h, all, dst.data(), w, h, all, false);
    EXPECT_EQ(dst[0], 1.0f);
    ImgElasDefm(src.data(), w, h, all, mx.data(), w, h, all, zero.data(), w, h, all, dst.data(), w, h, all, true);
    EXPECT_EQ(dst[0], 0.0f);
    EXPECT_EQ(dst[1], 2.5f);
    // The byte instance truncates.
    const std::vector<unsigned char> bytes = {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21};
    std::vector<unsigned char> out(12, 99);
    ImgElasDefm(bytes.data(), w, h, all, mx.data(), w, h, all, zero.data(), w, h, all, out.data(), w, h, all, true);
    EXPECT_EQ(out[1], 11);
}

TEST(ElasticAlign, KnownDisplacementsWarpImage1OntoImage2)
{
    // Image 1 is a textured scene displaced by a known integer field d: image 1 at (x, y) shows the
    // scene at (x, y) + d, so the scene of image 2 at (x, y) lies at (x, y) - d in image 1 and the maps
    // hold about -d. Warping image 1 by them brings it onto image 2; warping by the negated maps
    // moves it further away.
    struct SCase {
        const char* name;
        double ax, ay;  // constant part of d
        double bx, by;  // amplitude of the bend: dx = ax + bx sin(0.033 y), dy = ay + by cos(0.033 x)
    };
    const SCase cases[] = {
        {"right 2", 2, 0, 0, 0},
        {"up 3", 0, -3, 0, 0},
        {"left 1, down 2", -1, 2, 0, 0},
        {"bent by up to 2", 0, 0, 2, 1.5},
    };
    const int n = 96;
    auto scene = [](int x, int y) {
        return float(100 + 60 * std::sin(x * 0.11) * std::cos(y * 0.13) + 40 * std::sin((x + 2 * y) * 0.05) +
                     30 * std::sin(x * 0.9 + y * 0.4) * std::cos(y * 0.7));
    };
    const CRect<int> all(0, 0, n, n);
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<float> img1(n * n), img2(n * n), mx(n * n), my(n * n), out(n * n);
        std::vector<int> dx(n * n), dy(n * n);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                const size_t i = size_t(y) * n + size_t(x);
                dx[i] = int(std::lround(c.ax + c.bx * std::sin(y * 0.033)));
                dy[i] = int(std::lround(c.ay + c.by * std::cos(x * 0.033)));
                img1[i] = scene(x + dx[i], y + dy[i]);
                img2[i] = scene(x, y);
            }
        ASSERT_TRUE(ImgElasAlign(img1.data(), n, n, all, img2.data(), n, n, all, mx.data(), n, n, all, my.data(), n, n,
                                 all));
        // Mean absolute differences to image 2 inside a margin of 8 pixels.
        auto error = [&](const std::vector<float>& img) {
            double sum = 0;
            for (int y = 8; y < n - 8; ++y)
                for (int x = 8; x < n - 8; ++x)
                    sum += std::fabs(img[size_t(y) * n + size_t(x)] - img2[size_t(y) * n + size_t(x)]);
            return sum / double((n - 16) * (n - 16));
        };
        double mapError = 0;
        for (int y = 8; y < n - 8; ++y)
            for (int x = 8; x < n - 8; ++x) {
                const size_t i = size_t(y) * n + size_t(x);
                mapError += std::fabs(mx[i] + float(dx[i])) + std::fabs(my[i] + float(dy[i]));
            }
        EXPECT_LT(mapError / double((n - 16) * (n - 16)), 0.25);
        const double before = error(img1);
        ASSERT_GT(before, 5.0);
        for (bool linear : {false, true}) {
            ImgElasDefm(img1.data(), n, n, all, mx.data(), n, n, all, my.data(), n, n, all, out.data(), n, n, all, linear);
            EXPECT_LT(error(out), 0.1 * before) << "linear " << linear;
        }
        for (size_t i = 0; i < mx.size(); ++i) {
            mx[i] = -mx[i];
            my[i] = -my[i];
        }
        ImgElasDefm(img1.data(), n, n, all, mx.data(), n, n, all, my.data(), n, n, all, out.data(), n, n, all, true);
        EXPECT_GT(error(out), before);
    }
}
