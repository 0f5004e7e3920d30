// The region rules every source-to-destination filter keeps: a destination smaller than the
// source region receives what fits and nothing beyond its buffer (checked by the address
// sanitizer), and a call whose source and destination share pixels is refused.
#include "Filter/Filter.h"

#include "FilterTestUtil.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace QOR;
using QOR::test::RandomImage;

namespace {

const CRect<int> kSrcRoi(0, 0, 12, 10);
const CPt2D<int> kCross[5] = {{0, 0}, {-1, 0}, {1, 0}, {0, -1}, {0, 1}};
const float kMask[9] = {1, 2, 1, 2, 4, 2, 1, 2, 1};

// Calls that write from a 12 x 10 float source into a float destination of the given size.
struct Call {
    const char* name;
    std::function<void(const float* src, float* dst, int dw, int dh, const CRect<int>& droi)> run;
};

std::vector<Call> Calls()
{
    static const std::vector<float> weights(12 * 10, 1.0f);
    return {
        {"ImgFltMean", [](const float* s, float* d, int dw, int dh, const CRect<int>& r) {
             ImgFltMean(s, 12, 10, kSrcRoi, d, dw, dh, r, 5, 3);
         }},
        {"ImgFltMean", [](const float* s, float* d, int dw, int dh, const CRect<int>& r) {
             ImgFltMean(s, 12, 10, kSrcRoi, weights.data(), 12, 10, kSrcRoi, d, dw, dh, r, 3, 3);
         }},
        {"ImgFltMedian", [](const float* s, float* d, int dw, int dh, const CRect<int>& r) {
             ImgFltMedian(s, 12, 10, kSrcRoi, d, dw, dh, r, 4, 4);
         }},
        {"ImgFltVariance", [](const float* s, float* d, int dw, int dh, const CRect<int>& r) {
             ImgFltVariance(s, 12, 10, kSrcRoi, d, dw, dh, r, 3, 5);
         }},
        {"ImgConv", [](const float* s, float* d, int dw, int dh, const CRect<int>& r) {
             ImgConv(s, 12, 10, kSrcRoi, d, dw, dh, r, kMask, 3, 3);
         }},
        {"ImgErosion", [](const float* s, float* d, int dw, int dh, const CRect<int>& r) {
             ImgErosion(s, 12, 10, kSrcRoi, d, dw, dh, r, kCross, 5);
         }},
        {"ImgDilation", [](const float* s, float* d, int dw, int dh, const CRect<int>& r) {
             ImgDilation(s, 12, 10, kSrcRoi, d, dw, dh, r, 5.0f, 2.0);
         }},
        {"ImgRadon", [](const float* s, float* d, int dw, int dh, const CRect<int>& r) {
             ImgRadon(s, 12, 10, kSrcRoi, d, dw, dh, r, 0.0, 0.3);
         }},
        {"ImgRadonVH", [](const float* s, float* d, int dw, int dh, const CRect<int>& r) {
             ImgRadonVH(s, 12, 10, kSrcRoi, d, dw, dh, r, binder2nd(std::greater<float>(), 4.0f), 0.0, 0.3, 1.0f);
         }},
        {"ImgResize", [](const float* s, float* d, int dw, int dh, const CRect<int>& r) {
             ImgResize(s, 12, 10, kSrcRoi, d, dw, dh, r, 3);
         }},
        {"ImgRotate", [](const float* s, float* d, int dw, int dh, const CRect<int>& r) {
             ImgRotate(s, 12, 10, kSrcRoi, d, dw, dh, r, 1234, true);
         }},
    };
}

}  // namespace

TEST(RegionRules, SmallDestinationStaysInsideItsBuffer)
{
    const auto src = RandomImage<float>(12, 10, 81, 0, 9);
    for (const Call& c : Calls()) {
        SCOPED_TRACE(c.name);
        // An exact-size buffer: any write past the 5 x 4 image is caught by the sanitizer.
        std::vector<float> dst(5 * 4, -1);
        c.run(src.data(), dst.data(), 5, 4, CRect<int>(1, 1, 5, 4));
        EXPECT_EQ(dst[0], -1);  // outside the destination region's corner
    }
}

TEST(RegionRules, SharedPixelsAreRefused)
{
    for (const Call& c : Calls()) {
        SCOPED_TRACE(c.name);
        auto img = RandomImage<float>(12, 10, 82, 0, 9);
        const auto before = img;
        testing::internal::CaptureStderr();
        c.run(img.data(), img.data(), 12, 10, CRect<int>(2, 1, 12, 10));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string("[") + c.name + "] Source and destination overlap.\n");
        EXPECT_EQ(img, before);
    }
    // The map of the local extrema and the source.
    std::vector<double> img = RandomImage<double>(8, 8, 83, 0, 9);
    const auto before = img;
    testing::internal::CaptureStderr();
    EXPECT_EQ(ImgLocalExtrema(img.data(), 8, 8, CRect<int>(0, 0, 8, 8), img.data(), 8, 8, CRect<int>(0, 0, 8, 8), 3, 3,
                              false),
              0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[ImgLocalExtrema] Source and destination overlap.\n");
    EXPECT_EQ(img, before);
}
