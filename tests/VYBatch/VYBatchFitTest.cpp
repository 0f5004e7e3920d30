// Batch > Fitting and the stacks of Batch > Report without a window: a tilted plane with noise
// removed by each way of fitting, the failures, and the slices a stack takes.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "VY/VYBatchLogic.h"

using QOR::CFltImg;

namespace {

constexpr double kFitA = 0.75, kFitB = -1.25, kFitC = 40.0;

// The tilted plane with a small deterministic ripple; inside the box (right and bottom
// exclusive) a bump the fits that leave it out must not see.
CFltImg FitTestImage(int w, int h, const QOR::CRect<int>& bump)
{
    CFltImg img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double ripple = 0.01 * (((x * 7 + y * 13) % 5) - 2);
            float v = float(kFitA * x + kFitB * y + kFitC + ripple);
            if (bump.PtIn(x, y))
                v += 100.0f;
            img.Data()[y * w + x] = v;
        }
    return img;
}

double FitLargestResidual(const CFltImg& img, const QOR::CRect<int>& skip)
{
    double worst = 0;
    for (int y = 0; y < img.Height(); ++y)
        for (int x = 0; x < img.Width(); ++x)
            if (!skip.PtIn(x, y))
                worst = std::max(worst, double(std::fabs(img.Data()[y * img.Width() + x])));
    return worst;
}

}  // namespace

TEST(VYBatchFit, EachWayOfFittingRemovesOrOutputsTheTiltedPlane)
{
    const int w = 24, h = 18;
    const QOR::CRect<int> bump(16, 10, 22, 16), none(0, 0, 0, 0);
    const std::vector<float> weight = [&] {
        std::vector<float> v(size_t(w) * h, 1.0f);
        for (int y = bump.top; y < bump.bottom; ++y)
            for (int x = bump.left; x < bump.right; ++x)
                v[size_t(y) * w + x] = 0.0f;
        return v;
    }();
    struct Case {
        const char* name;
        SVYBatchPlaneFit fit;
        const float* weight;
    };
    SVYBatchPlaneFit inner{EVYBatchFitSource::Inner, QOR::CRect<int>(-5, -5, 12, 9), {}, true};
    SVYBatchPlaneFit outer{EVYBatchFitSource::Outer, bump, {}, true};
    SVYBatchPlaneFit weighted{EVYBatchFitSource::Weight, none, {}, true};
    SVYBatchPlaneFit points{EVYBatchFitSource::Points, none, {{1.2, 1.4}, {20.3, 2.0}, {3.0, 15.6}, {50, 50}}, true};
    const Case cases[] = {{"inner", inner, nullptr}, {"outer", outer, nullptr}, {"weight", weighted, weight.data()},
                          {"points", points, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFltImg img = FitTestImage(w, h, bump);
        ASSERT_TRUE(VYBatchFitPlaneImage(img, c.fit, c.weight));
        EXPECT_LT(FitLargestResidual(img, bump), 0.2);
        // The whole image changed: the bump is left standing alone.
        EXPECT_NEAR(img.Data()[12 * w + 18], 100.0, 0.2);

        SVYBatchPlaneFit output = c.fit;
        output.remove = false;
        CFltImg plane = FitTestImage(w, h, bump);
        ASSERT_TRUE(VYBatchFitPlaneImage(plane, output, c.weight));
        EXPECT_NEAR(plane.Data()[12 * w + 18], kFitA * 18 + kFitB * 12 + kFitC, 0.2);
        EXPECT_NEAR(plane.Data()[0], kFitC, 0.2);
    }
}

TEST(VYBatchFit, FailedFitsLeaveTheImageAlone)
{
    const CFltImg small = FitTestImage(6, 4, QOR::CRect<int>());
    struct Case {
        const char* name;
        SVYBatchPlaneFit fit;
    };
    const Case cases[] = {
        {"rectangle wholly outside", {EVYBatchFitSource::Inner, QOR::CRect<int>(10, 10, 20, 20), {}, true}},
        {"outer with nothing outside", {EVYBatchFitSource::Outer, QOR::CRect<int>(-1, -1, 100, 100), {}, true}},
        {"a point outside", {EVYBatchFitSource::Points, {}, {{1, 1}, {4, 2}, {9, 3}}, true}},
        {"collinear points", {EVYBatchFitSource::Points, {}, {{0, 0}, {1, 1}, {2, 2}}, true}},
        {"no weight", {EVYBatchFitSource::Weight, {}, {}, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFltImg img = small;
        EXPECT_FALSE(VYBatchFitPlaneImage(img, c.fit, nullptr));
        EXPECT_EQ(std::vector<float>(img.Data(), img.Data() + 24), std::vector<float>(small.Data(), small.Data() + 24));
    }
    // The outer fit of the same small image takes every pixel when the rectangle misses it.
    CFltImg img = small;
    EXPECT_TRUE(VYBatchFitPlaneImage(img, {EVYBatchFitSource::Outer, QOR::CRect<int>(10, 10, 20, 20), {}, true}, nullptr));
}

TEST(VYBatchReportStack, SlicesOfTheFirstSizeStackUpToTheLimit)
{
    QOR::CImg3D<float> stack;
    CFltImg a(3, 2, 1.0f), b(3, 2, 2.0f), other(2, 3, 5.0f), empty;
    EXPECT_EQ(VYBatchStackAppend(stack, empty, UINT64_MAX), 0);
    EXPECT_EQ(VYBatchStackAppend(stack, a, UINT64_MAX), 1);
    EXPECT_EQ(VYBatchStackAppend(stack, other, UINT64_MAX), 0);
    EXPECT_EQ(VYBatchStackAppend(stack, b, UINT64_MAX), 1);
    ASSERT_EQ(stack.Depth(), 2);
    EXPECT_EQ(stack.Width(), 3);
    EXPECT_EQ(stack.Ptr()[6], 2.0f);
    // Three slices of 24 bytes need 72: a limit of 71 refuses the third and keeps the stack.
    EXPECT_EQ(VYBatchStackAppend(stack, a, 71), -1);
    EXPECT_EQ(stack.Depth(), 2);
    EXPECT_EQ(VYBatchStackAppend(stack, a, 72), 1);
    EXPECT_GT(VYBatchStackLimit(), uint64_t(0));
}
