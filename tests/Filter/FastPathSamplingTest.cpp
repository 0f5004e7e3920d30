// Separable convolution, rotation and resampling: the vectorised and threaded kernels against
// their plain forms, bit for bit (any NaN matching any NaN), over random sizes, regions (partly outside the image), masks,
// angles and scales, with samples mixed with NaN, infinities, denormals, signed zeros and the
// type's extremes; with the dispatched and with the baseline vector instructions, on one thread
// and on several.
#include "Filter/Convolution.h"
#include "Filter/FilterReference.h"
#include "Filter/Resize.h"
#include "Filter/Rotate.h"
#include "Foundation/FastPathModes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace QOR;
using namespace QOR::Testing;

namespace {

template <class T>
std::vector<T> RandomSamples(std::size_t n, std::mt19937& rng, int specialPercent)
{
    std::vector<T> img(n);
    for (T& p : img) {
        if (int(rng() % 100) < specialPercent)
            p = SpecialSample<T>(rng);
        else if constexpr (std::is_floating_point_v<T>)
            p = std::uniform_real_distribution<T>(-300, 300)(rng);
        else
            p = T(rng() % 256);
    }
    return img;
}

CRect<int> RandomRegion(std::mt19937& rng, int w, int h)
{
    const int l = int(rng() % unsigned(w + 4)) - 3, t = int(rng() % unsigned(h + 4)) - 3;
    return CRect<int>(l, t, l + 1 + int(rng() % unsigned(w + 4)), t + 1 + int(rng() % unsigned(h + 4)));
}

// fast(img) and reference(img) from the same start must leave the same bytes, in every mode.
template <class T, class Fast, class Reference>
void CompareInPlace(const std::vector<T>& start, Fast fast, Reference reference, const std::string& what)
{
    std::vector<T> expected = start;
    testing::internal::CaptureStderr();
    reference(expected.data());
    const std::string expectedErrors = testing::internal::GetCapturedStderr();
    for (const FastPathMode& m : kFastPathModes) {
        FastPathModeGuard guard(m);
        std::vector<T> got = start;
        testing::internal::CaptureStderr();
        fast(got.data());
        const std::string errors = testing::internal::GetCapturedStderr();
        const std::size_t at = FirstDifference(got, expected);
        ASSERT_EQ(at, got.size()) << what << " baseline " << m.baseline << " threads " << m.threads << ": "
                                  << +got[at] << " for " << +expected[at];
        ASSERT_EQ(errors, expectedErrors) << what;
    }
}

template <class T>
void CrossCheckConvolution(unsigned seed, int trials, int maxW, int maxH, int maxTaps)
{
    std::mt19937 rng(seed);
    for (int k = 0; k < trials; ++k) {
        const int w = 1 + int(rng() % unsigned(maxW)), h = 1 + int(rng() % unsigned(maxH));
        const CRect<int> region = rng() % 4 == 0 ? CRect<int>(0, 0, w, h) : RandomRegion(rng, w, h);
        const int a = 1 + int(rng() % unsigned(maxTaps));
        const std::vector<float> mask = RandomSamples<float>(std::size_t(a), rng, rng() % 4 == 0 ? 20 : 0);
        const std::vector<T> img = RandomSamples<T>(std::size_t(w) * h, rng, int(rng() % 3) * 8);
        const bool columns = rng() % 2 != 0;
        std::ostringstream what;
        what << (columns ? "columns" : "rows") << " trial " << k << " " << w << "x" << h << " region "
             << region.left << "," << region.top << "," << region.right << "," << region.bottom << " taps " << a;
        CompareInPlace<T>(
            img,
            [&](T* p) {
                if (columns)
                    ImgConvY(p, w, h, region, mask.data(), a);
                else
                    ImgConvX(p, w, h, region, mask.data(), a);
            },
            [&](T* p) {
                if (columns)
                    ImgConvYReference(p, w, h, region, mask.data(), a);
                else
                    ImgConvXReference(p, w, h, region, mask.data(), a);
            },
            what.str());
        if (testing::Test::HasFatalFailure())
            return;
    }
}

}  // namespace

TEST(FastPathSampling, SeparableConvolution)
{
    CrossCheckConvolution<float>(21, 150, 50, 50, 12);
    CrossCheckConvolution<unsigned char>(22, 80, 50, 50, 12);
    // Wide and tall enough for several row bands and column strips, and long masks.
    CrossCheckConvolution<float>(23, 4, 300, 160, 32);
    CrossCheckConvolution<unsigned char>(24, 2, 300, 150, 20);
}

TEST(FastPathSampling, ColumnPassOverSeveralGroupsOfStrips)
{
    // A long mask keeps few column strips to a group: several groups, several blocks of rows,
    // a last strip and a last block cut short.
    std::mt19937 rng(26);
    const int w = 700, h = 250, a = 120;
    const CRect<int> region(3, 2, w - 1, h);
    const std::vector<float> mask = RandomSamples<float>(std::size_t(a), rng, 0);
    const std::vector<float> img = RandomSamples<float>(std::size_t(w) * h, rng, 4);
    CompareInPlace<float>(
        img, [&](float* p) { ImgConvY(p, w, h, region, mask.data(), a); },
        [&](float* p) { ImgConvYReference(p, w, h, region, mask.data(), a); }, "long mask, columns");
}

TEST(FastPathSampling, GaussianMatchesThePlainPasses)
{
    // The smoothing is the two passes with its own kernel: one image, every mode.
    std::mt19937 rng(25);
    const int w = 70, h = 45;
    const std::vector<float> img = RandomSamples<float>(std::size_t(w) * h, rng, 5);
    for (const int n : {2, 3, 15}) {
        for (const FastPathMode& m : kFastPathModes) {
            FastPathModeGuard guard(m);
            std::vector<float> fast = img, plain = img;
            ImgFltGauss(fast.data(), w, h, CRect<int>(0, 0, w, h), n, n);
            // The taps, read back from an impulse at p along a row: pixel q receives tap p - q + d.
            const int d = (n - 1) / 2, p = n + d;
            std::vector<float> impulse(std::size_t(3 * n), 0.0f), taps(static_cast<std::size_t>(n));
            impulse[std::size_t(p)] = 1.0f;
            ImgFltGauss(impulse.data(), 3 * n, 1, CRect<int>(0, 0, 3 * n, 1), n, 1);
            for (int t = 0; t < n; ++t)
                taps[std::size_t(t)] = impulse[std::size_t(p + d - t)];
            ImgConvXReference(plain.data(), w, h, CRect<int>(0, 0, w, h), taps.data(), n);
            ImgConvYReference(plain.data(), w, h, CRect<int>(0, 0, w, h), taps.data(), n);
            EXPECT_EQ(FirstDifference(fast, plain), fast.size()) << n;
        }
    }
}

namespace {

// Source and destination regions of random sizes (the destination partly outside its image), so
// that the clipped sizes enlarge, shrink or keep each axis.
template <class T1, class T2>
void CrossCheckLinearResize(unsigned seed, int trials, int maxSide)
{
    std::mt19937 rng(seed);
    for (int k = 0; k < trials; ++k) {
        const int w = 1 + int(rng() % unsigned(maxSide)), h = 1 + int(rng() % unsigned(maxSide));
        const int dw = 1 + int(rng() % unsigned(2 * maxSide)), dh = 1 + int(rng() % unsigned(2 * maxSide));
        const CRect<int> region = RandomRegion(rng, w, h), dregion = RandomRegion(rng, dw, dh);
        const std::vector<T1> src = RandomSamples<T1>(std::size_t(w) * h, rng, int(rng() % 3) * 8);
        const std::vector<T2> background = RandomSamples<T2>(std::size_t(dw) * dh, rng, 0);
        std::ostringstream what;
        what << "resize trial " << k << " " << w << "x" << h << " region " << region.left << "," << region.top << ","
             << region.right << "," << region.bottom << " to " << dw << "x" << dh << " region " << dregion.left << ","
             << dregion.top << "," << dregion.right << "," << dregion.bottom;
        CompareInPlace<T2>(
            background,
            [&](T2* d) { ImgResizeLinear(src.data(), w, h, region, d, dw, dh, dregion); },
            [&](T2* d) { ImgResizeLinearReference(src.data(), w, h, region, d, dw, dh, dregion); }, what.str());
        if (testing::Test::HasFatalFailure())
            return;
    }
}

}  // namespace

TEST(FastPathSampling, LinearResize)
{
    CrossCheckLinearResize<float, float>(31, 150, 25);
    CrossCheckLinearResize<unsigned char, unsigned char>(32, 40, 25);
    CrossCheckLinearResize<char, char>(33, 30, 25);
    CrossCheckLinearResize<unsigned short, unsigned short>(34, 30, 25);
    CrossCheckLinearResize<int, float>(35, 30, 25);
    // Single rows and columns widened, and images tall enough for several row bands.
    CrossCheckLinearResize<float, float>(36, 40, 2);
    CrossCheckLinearResize<float, float>(37, 3, 120);
}

namespace {

template <class T>
void CrossCheckRotation(unsigned seed, int trials, int maxSide)
{
    std::mt19937 rng(seed);
    for (int k = 0; k < trials; ++k) {
        const int w = 1 + int(rng() % unsigned(maxSide)), h = 1 + int(rng() % unsigned(maxSide));
        const int dw = 1 + int(rng() % unsigned(maxSide)), dh = 1 + int(rng() % unsigned(maxSide));
        const CRect<int> region = RandomRegion(rng, w, h), dregion = RandomRegion(rng, dw, dh);
        const std::vector<T> src = RandomSamples<T>(std::size_t(w) * h, rng, int(rng() % 3) * 8);
        const std::vector<T> background = RandomSamples<T>(std::size_t(dw) * dh, rng, 0);
        // Any angle, near-quarter turns and tiny ones (steps that nearly follow the axes).
        const double angles[] = {std::uniform_real_distribution<double>(-7, 7)(rng), 1e-7, 3.14159265358979 / 2 + 1e-9,
                                 -0.3};
        const double angle = angles[rng() % std::size(angles)];
        const bool linear = rng() % 3 != 0;
        std::ostringstream what;
        what << (linear ? "linear" : "nearest") << " rotation trial " << k << " " << w << "x" << h << " to " << dw
             << "x" << dh << " angle " << angle;
        CompareInPlace<T>(
            background,
            [&](T* d) {
                if (linear)
                    ImgRotateLinear(src.data(), w, h, region, d, dw, dh, dregion, angle);
                else
                    ImgRotateNearest(src.data(), w, h, region, d, dw, dh, dregion, angle);
            },
            [&](T* d) {
                if (linear)
                    ImgRotateLinearReference(src.data(), w, h, region, d, dw, dh, dregion, angle);
                else
                    ImgRotateNearestReference(src.data(), w, h, region, d, dw, dh, dregion, angle);
            },
            what.str());
        if (testing::Test::HasFatalFailure())
            return;
    }
}

}  // namespace

TEST(FastPathSampling, RotationOfWholePicturesFourRowsAtOnce)
{
    // Bilinear turns of whole float pictures, where rows covering whole tiles go four at a time:
    // odd and even sizes, a destination larger or smaller than the source and a region inside
    // the picture (rows that start and end within tiles), angles of every quadrant and one a
    // hair off a quarter turn.
    struct Case {
        int w, h, dw, dh;
        CRect<int> region, dregion;
        double angle;
    };
    const Case cases[] = {
        {97, 83, 97, 83, CRect<int>(0, 0, 97, 83), CRect<int>(0, 0, 97, 83), 0.5235987755982988},
        {130, 70, 151, 133, CRect<int>(0, 0, 130, 70), CRect<int>(0, 0, 151, 133), -0.3},
        {160, 160, 120, 110, CRect<int>(5, 9, 150, 157), CRect<int>(3, 2, 118, 110), 2.5},
        {128, 96, 96, 128, CRect<int>(0, 0, 128, 96), CRect<int>(0, 0, 96, 128), 1.5707963267948966 + 1e-9},
        {101, 140, 140, 101, CRect<int>(0, 0, 101, 140), CRect<int>(0, 0, 140, 101), -2.2},
    };
    std::mt19937 rng(47);
    for (const Case& c : cases) {
        const std::vector<float> src = RandomSamples<float>(std::size_t(c.w) * c.h, rng, 2);
        const std::vector<float> background = RandomSamples<float>(std::size_t(c.dw) * c.dh, rng, 0);
        std::ostringstream what;
        what << c.w << "x" << c.h << " to " << c.dw << "x" << c.dh << " angle " << c.angle;
        CompareInPlace<float>(
            background,
            [&](float* d) { ImgRotateLinear(src.data(), c.w, c.h, c.region, d, c.dw, c.dh, c.dregion, c.angle); },
            [&](float* d) {
                ImgRotateLinearReference(src.data(), c.w, c.h, c.region, d, c.dw, c.dh, c.dregion, c.angle);
            },
            what.str());
    }
}

TEST(FastPathSampling, Rotation)
{
    CrossCheckRotation<float>(41, 150, 30);
    CrossCheckRotation<unsigned char>(42, 50, 30);
    CrossCheckRotation<char>(43, 50, 30);
    // Tall enough for several row bands.
    CrossCheckRotation<float>(44, 4, 140);
    // Many tiles of rows and columns in each band, and bands that end inside a tile.
    CrossCheckRotation<float>(45, 3, 400);
    CrossCheckRotation<unsigned char>(46, 2, 400);
}
