// The rules of the CT commands and the transforms they run: angle counts and refused steps, the
// slice file names, and Radon and back projection of a disc phantom.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "Display/FFTRecon.h"
#include "Filter/Projection.h"
#include "VY/VYToolGeom.h"

TEST(VYCT, AngleCountsAndRefusedSteps)
{
    const struct {
        double step;
        int count;  // 0: refused
    } cases[] = {{1, 180}, {0.7, 257}, {180, 1}, {2, 90}, {0, 0}, {-1, 0}, {200, 0}, {1e-9, 0}, {NAN, 0},
                 {INFINITY, 0}, {180.0 / 65536, 65536}, {180.0 / 65537.5, 0}};
    for (const auto& c : cases) {
        int n = -7;
        EXPECT_EQ(VYCTAngleCount(c.step, &n), c.count > 0) << c.step;
        if (c.count > 0) {
            EXPECT_EQ(n, c.count) << c.step;
        }
    }
}

TEST(VYCT, SliceNamesAndAngles)
{
    EXPECT_EQ(VYCTSliceName(37, 0), "FBP_01.flt");
    EXPECT_EQ(VYCTSliceName(37, 36), "FBP_37.flt");
    EXPECT_EQ(VYCTSliceName(9, 0), "FBP_1.flt");
    EXPECT_EQ(VYCTSliceName(9, 8), "FBP_9.flt");
    EXPECT_EQ(VYCTSliceName(10, 9), "FBP_10.flt");
    EXPECT_EQ(VYCTSliceName(100, 0), "FBP_001.flt");
    EXPECT_EQ(VYCTSliceName(100, 99), "FBP_100.flt");
    const std::vector<double> a = VYCTAngles(90, 10);
    ASSERT_EQ(a.size(), 90u);
    EXPECT_NEAR(a[0], 10 * M_PI / 180, 1e-12);
    EXPECT_NEAR(a[1] - a[0], 2 * M_PI / 180, 1e-12);
    EXPECT_NEAR(a[89], 188 * M_PI / 180, 1e-12);
}

namespace {

// A w x w image with a disc of radius r and value 1 centred at ((w - 1) / 2, (w - 1) / 2).
std::vector<float> CTDisc(int w, double r)
{
    std::vector<float> img(size_t(w) * size_t(w), 0);
    const double c = (w - 1) / 2.0;
    for (int y = 0; y < w; ++y)
        for (int x = 0; x < w; ++x)
            if ((x - c) * (x - c) + (y - c) * (y - c) <= r * r)
                img[size_t(y) * size_t(w) + size_t(x)] = 1;
    return img;
}

}  // namespace

TEST(VYCT, RadonOfADiscIsTheSameAtEveryAngleAndBackProjects)
{
    const int w = 64, n = 90;
    const std::vector<float> disc = CTDisc(w, 18);
    std::vector<float> sino(size_t(w) * n, 0);
    int count = 0;
    ASSERT_TRUE(VYCTAngleCount(2, &count));
    ASSERT_EQ(count, n);
    QOR::ImgRadon<float, float>(disc.data(), w, w, QOR::CRect<int>(0, 0, w, w), sino.data(), w, n,
                                QOR::CRect<int>(0, 0, w, n), 0.0, 2 * M_PI / 180);
    // Every row against row 0: the disc looks alike from every side.
    float peak = 0;
    for (int x = 0; x < w; ++x)
        peak = std::max(peak, sino[size_t(x)]);
    ASSERT_GT(peak, 0);
    for (int u = 1; u < n; ++u)
        for (int x = 0; x < w; ++x)
            EXPECT_NEAR(sino[size_t(u) * w + size_t(x)], sino[size_t(x)], 0.08 * peak) << u << ' ' << x;

    // Each filter reconstructs the disc with a small RMS error inside it.
    const std::vector<double> angles = VYCTAngles(n, 0);
    for (int filter = 0; filter <= 4; ++filter) {
        std::vector<float> slice(size_t(w) * w, -1);
        QOR::ImgFBP<float, float>(sino.data(), w, n, QOR::CRect<int>(0, 0, w, n), slice.data(), w, w,
                                  QOR::CRect<int>(0, 0, w, w), angles.data(), filter);
        const std::vector<float> inner = CTDisc(w, 12), outside = CTDisc(w, 24);
        double sum = 0, sum2 = 0, out = 0;
        int k = 0, m = 0;
        for (size_t i = 0; i < slice.size(); ++i) {
            if (inner[i] > 0) {
                sum += slice[i];
                sum2 += double(slice[i]) * slice[i];
                ++k;
            } else if (outside[i] == 0) {
                out += std::fabs(slice[i]);
                ++m;
            }
        }
        const double mean = sum / k, rms = std::sqrt(std::max(0.0, sum2 / k - mean * mean));
        // The disc's value 1 comes back flat inside, and near zero well outside the disc.
        EXPECT_NEAR(mean, 1, 0.15) << filter;
        EXPECT_LT(rms, 0.1 * mean) << filter;
        EXPECT_LT(out / m, 0.15 * mean) << filter;
    }
}
