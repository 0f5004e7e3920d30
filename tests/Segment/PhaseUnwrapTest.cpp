#include "Segment/PhaseUnwrap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

using namespace QOR;

namespace {

constexpr double kUnwrapPiD = 3.141592653589793;

double Wrap(double p)
{
    return p - 2 * kUnwrapPiD * std::floor((p + kUnwrapPiD) / (2 * kUnwrapPiD));
}

std::vector<float> Image(int w, int h, const std::function<double(int, int)>& f)
{
    std::vector<float> img(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img[size_t(y * w + x)] = static_cast<float>(f(x, y));
    return img;
}

// out - truth is the same multiple of 2 pi at every pixel.
void ExpectUnwrapped(const std::vector<float>& out, const std::vector<float>& truth, double tol)
{
    const double offset = out[0] - truth[0];
    EXPECT_NEAR(std::remainder(offset, 2 * kUnwrapPiD), 0.0, tol);
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_NEAR(out[i] - truth[i], offset, tol) << i;
}

}  // namespace

TEST(PhaseUnwrap, LeftToRightTurnsSawtoothRowsIntoRamps)
{
    const int w = 40, h = 2;
    // Row 0: a sawtooth of period 10 (slope 2 pi / 10); row 1 the same, starting half a period on.
    const std::vector<float> truth = Image(w, h, [](int x, int y) { return 2 * kUnwrapPiD * (x + 5 * y) / 10.0 - 3.0; });
    const std::vector<float> wrapped = Image(w, h, [](int x, int y) { return Wrap(2 * kUnwrapPiD * (x + 5 * y) / 10.0 - 3.0); });
    std::vector<float> out(size_t(w * h));
    ImgPhaseUnwrapping_LToR(wrapped.data(), w, h, CRect<int>(0, 0, w, h), out.data(), w, h, CRect<int>(0, 0, w, h));
    for (int x = 1; x < w; ++x) {
        EXPECT_NEAR(out[size_t(x)] - out[size_t(x - 1)], 2 * kUnwrapPiD / 10, 1e-5);
        EXPECT_NEAR(out[size_t(w + x)] - out[size_t(w + x - 1)], 2 * kUnwrapPiD / 10, 1e-5);
    }
    // Rows are independent: each starts from its own wrapped value.
    EXPECT_EQ(out[0], wrapped[0]);
    EXPECT_EQ(out[size_t(w)], wrapped[size_t(w)]);
}

TEST(PhaseUnwrap, QualityGuidedUnwrapsAWrappedPlane)
{
    const int w = 23, h = 17;
    auto plane = [](int x, int y) { return 0.9 * x - 0.7 * y + 1.0; };
    const std::vector<float> truth = Image(w, h, plane);
    const std::vector<float> wrapped = Image(w, h, [&](int x, int y) { return Wrap(plane(x, y)); });
    const CRect<int> all(0, 0, w, h);
    std::vector<float> quality(size_t(w * h)), out(size_t(w * h), -99.0f);
    ImgPhaseGradVar(wrapped.data(), w, h, all, quality.data(), w, h, all);
    for (float q : quality)
        EXPECT_NEAR(q, 1.0f, 1e-5);  // a noise-free linear phase
    ImgPhaseUnwrapping_QG(wrapped.data(), w, h, all, quality.data(), w, h, all, out.data(), w, h, all);
    EXPECT_EQ(out[size_t((h / 2) * w + w / 2)], wrapped[size_t((h / 2) * w + w / 2)]);  // the seed
    ExpectUnwrapped(out, truth, 1e-4);

    // A quality map that marks a band as bad, a NaN among them: the order changes, the result not.
    std::vector<float> rough = quality;
    for (int y = 0; y < h; ++y)
        rough[size_t(y * w + 7)] = 0.01f * float(y);
    rough[size_t(3 * w + 3)] = std::nanf("");
    std::vector<float> out2(size_t(w * h));
    ImgPhaseUnwrapping_QG(wrapped.data(), w, h, all, rough.data(), w, h, all, out2.data(), w, h, all);
    ExpectUnwrapped(out2, truth, 1e-4);
}

TEST(PhaseUnwrap, QualityGuidedOrderDecidesAroundAnInconsistency)
{
    // Seed (1, 1) = 0. Pixel (0, 0) = 3 is reached either through (0, 1) = 2, giving 3, or through
    // (1, 0) = -2, giving 3 - 2 pi: the loop around them does not close.
    const int w = 3, h = 2;
    const std::vector<float> wrapped = {3.0f, -2.0f, 0.5f, 2.0f, 0.0f, 0.5f};
    const CRect<int> all(0, 0, w, h);
    struct Case { float left, up; double expect; };
    const Case cases[] = {
        {1.0f, 1.0f, 3.0},                // equal: left was queued first
        {0.5f, 1.0f, 3.0 - 2 * kUnwrapPiD},     // the upper neighbour is better
        {1.0f, 0.5f, 3.0},
        {std::nanf(""), 0.2f, 3.0 - 2 * kUnwrapPiD},  // NaN counts as the worst quality
    };
    for (const Case& c : cases) {
        std::vector<float> quality(size_t(w * h), 0.1f);
        quality[3] = c.left;
        quality[1] = c.up;
        std::vector<float> out(size_t(w * h));
        ImgPhaseUnwrapping_QG(wrapped.data(), w, h, all, quality.data(), w, h, all, out.data(), w, h, all);
        EXPECT_NEAR(out[0], c.expect, 1e-5) << c.left << " " << c.up;
        EXPECT_EQ(out[4], 0.0f);
    }
}

TEST(PhaseUnwrap, GradientVarianceOnThinRegionsAndNoise)
{
    const int w = 9, h = 7;
    const std::vector<float> ramp = Image(w, h, [](int x, int y) { return Wrap(1.3 * x + 0.4 * y); });
    for (const CRect<int>& r : {CRect<int>(2, 3, 3, h), CRect<int>(0, 4, w, 5)}) {
        std::vector<float> q(size_t(w * h), -1.0f);
        ImgPhaseGradVar(ramp.data(), w, h, r, q.data(), w, h, r);
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                EXPECT_NEAR(q[size_t(y * w + x)], 1.0f, 1e-5);
    }
    // A disturbed pixel lowers the quality of its neighbourhood only.
    std::vector<float> noisy = ramp;
    noisy[size_t(3 * w + 4)] += 1.5f;
    std::vector<float> q(size_t(w * h));
    ImgPhaseGradVar(noisy.data(), w, h, CRect<int>(0, 0, w, h), q.data(), w, h, CRect<int>(0, 0, w, h));
    EXPECT_LT(q[size_t(3 * w + 4)], 0.9f);
    EXPECT_NEAR(q[size_t(0 * w + 8)], 1.0f, 1e-5);
    for (float v : q) {
        EXPECT_GT(v, 0.0f);
        EXPECT_LE(v, 1.0f);
    }
}

TEST(PhaseUnwrap, MultiFrequencyRecoversTheHighestLevel)
{
    const int w = 30, h = 1;
    // Level 0 at frequency 1 needs no unwrapping (its phase stays within -pi .. pi).
    auto phase = [](int x) { return -3.0 + 6.0 * x / 29.0; };
    std::vector<std::vector<float>> levels;
    for (double f : {1.0, 4.0, 16.0})
        levels.push_back(Image(w, h, [&](int x, int) { return Wrap(f * phase(x)); }));
    const float* ptrs[3] = {levels[0].data(), levels[1].data(), levels[2].data()};
    std::vector<float> out(static_cast<size_t>(w));
    const CRect<int> r(0, 0, w, h);
    ImgPhaseUnwrapping_MF(ptrs, w, h, r, out.data(), w, h, r, 3, 4.0);
    for (int x = 0; x < w; ++x)
        EXPECT_NEAR(out[size_t(x)], 16 * phase(x), 1e-4) << x;
    // One level only copies it.
    ImgPhaseUnwrapping_MF(ptrs + 2, w, h, r, out.data(), w, h, r, 1, 4.0);
    EXPECT_EQ(out, levels[2]);

    // Halves round away from zero: B = (p - r U) / 2 pi = -0.5 gives k = -1, 0.5 gives k = 1.
    const float u0[2] = {0.0f, 0.0f};
    const float p1[2] = {-float(kUnwrapPiD), float(kUnwrapPiD)};
    const float* halves[2] = {u0, p1};
    float res[2];
    ImgPhaseUnwrapping_MF(halves, 2, 1, CRect<int>(0, 0, 2, 1), res, 2, 1, CRect<int>(0, 0, 2, 1), 2, 1.0);
    EXPECT_NEAR(res[0], -kUnwrapPiD + 2 * kUnwrapPiD, 1e-6);
    EXPECT_NEAR(res[1], kUnwrapPiD - 2 * kUnwrapPiD, 1e-6);
}

TEST(PhaseUnwrap, MappingBetweenReferenceImagesPlanesAndQuadrics)
{
    const int w = 12, h = 3;
    // Reference 1 phase 0.5 x + y, reference 2 the same shifted by 4 columns (0.5 x + 2 + y).
    const std::vector<float> ref1 = Image(w, h, [](int x, int y) { return 0.5 * x + y; });
    const std::vector<float> ref2 = Image(w, h, [](int x, int y) { return 0.5 * x + 2.0 + y; });
    // Object: at column x the phase of reference 1 at x - 1 (a quarter of the way up).
    const std::vector<float> obj = Image(w, h, [](int x, int y) { return 0.5 * (x + 1) + y; });
    const CRect<int> all(0, 0, w, h);
    std::vector<float> out(size_t(w * h), -5.0f);
    ImgPhaseMapping(ref1.data(), w, h, all, ref2.data(), w, h, all, obj.data(), w, h, all, out.data(), w, h, all);
    EXPECT_NEAR(out[size_t(w + 5)], 0.25, 1e-6);  // x1 = 6, x2 = 2: (5 - 6) / (2 - 6)
    EXPECT_EQ(out[size_t(w + 11)], 0.0f);         // 6.5 + 1 lies beyond reference 1's row
    // Equal to reference 1 at the own column gives 0, equal to reference 2 gives 1.
    std::vector<float> zero(size_t(w * h)), one(size_t(w * h));
    ImgPhaseMapping(ref1.data(), w, h, all, ref2.data(), w, h, all, ref1.data(), w, h, all, zero.data(), w, h, all);
    ImgPhaseMapping(ref1.data(), w, h, all, ref2.data(), w, h, all, ref2.data(), w, h, all, one.data(), w, h, all);
    for (int x = 4; x < 8; ++x) {
        EXPECT_NEAR(zero[size_t(x)], 0.0, 1e-6);
        EXPECT_NEAR(one[size_t(x)], 1.0, 1e-6);
    }

    // The same references as planes give the same heights.
    std::vector<float> planes(size_t(w * h), -5.0f);
    ImgPhaseMapping(obj.data(), w, h, all, planes.data(), w, h, all, 0.5, 1.0, 0.0, 0.5, 1.0, 2.0);
    EXPECT_NEAR(planes[size_t(w + 5)], 0.25, 1e-6);
    EXPECT_NEAR(planes[size_t(w + 11)], 0.25, 1e-6);
    std::vector<float> untouched(size_t(w * h), -5.0f);
    ImgPhaseMapping(obj.data(), w, h, all, untouched.data(), w, h, all, 0.0, 1.0, 0.0, 0.5, 1.0, 2.0);
    EXPECT_EQ(untouched, std::vector<float>(size_t(w * h), -5.0f));

    // Quadrics: reference 1 phase x^2, reference 2 x^2 + 10 (y terms 0). Object phase 25 at
    // x = 4: x1 = 5 (nearer than -5), x2 = sqrt(15).
    std::vector<float> quad(size_t(w * h), -5.0f);
    const std::vector<float> obj25(size_t(w * h), 25.0f);
    ImgPhaseMapping(obj25.data(), w, h, all, quad.data(), w, h, all, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 10);
    EXPECT_NEAR(quad[4], (4 - 5.0) / (std::sqrt(15.0) - 5.0), 1e-5);
    // A phase out of reach of reference 1's parabola: 0.
    const std::vector<float> negative(size_t(w * h), -1.0f);
    ImgPhaseMapping(negative.data(), w, h, all, quad.data(), w, h, all, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 10);
    EXPECT_EQ(quad[4], 0.0f);
    ImgPhaseMapping(negative.data(), w, h, all, untouched.data(), w, h, all, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 10);
    EXPECT_EQ(untouched, std::vector<float>(size_t(w * h), -5.0f));
}
