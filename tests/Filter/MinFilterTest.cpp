/*
 * Checks ImgFltMin, a sliding-window minimum over a rectangle of an image, in three ways. Random
 * images and windows are compared with DirectMin, which rescans the whole window for each pixel.
 * Fixed cases then pin down the reach of even, zero and oversized windows. The last case writes a
 * block smaller than the source region.
 */
#include "Filter/MinFilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

using namespace QOR;

namespace {

// The direct window scan the running minimum must reproduce.
std::vector<int64_t> DirectMin(const std::vector<int64_t>& src, int w, const CRect<int>& r, int ww, int wh)
{
    std::vector<int64_t> out(size_t(r.Width()) * size_t(r.Height()));
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            // With ww and wh at least 1 the window holds (x, y) itself, so this start value is
            // always replaced.
            int64_t m = INT64_MAX;
            // The window is cut to r, not to the image, so pixels outside the region never count.
            // With wh = 4 and y = 5 it spans rows 4 to 7 before the cut.
            for (int v = std::max(r.top, y - (wh - 1) / 2); v <= std::min(r.bottom - 1, y + wh / 2); ++v)
                for (int u = std::max(r.left, x - (ww - 1) / 2); u <= std::min(r.right - 1, x + ww / 2); ++u)
                    m = std::min(m, src[size_t(v) * size_t(w) + size_t(u)]);
            out[size_t(y - r.top) * size_t(r.Width()) + size_t(x - r.left)] = m;
        }
    return out;
}

}  // namespace

TEST(MinFilter, MatchesTheDirectWindowScan)
{
    std::mt19937 rng(11);
    for (int trial = 0; trial < 60; ++trial) {
        const int w = 1 + int(rng() % 23), h = 1 + int(rng() % 19);
        std::vector<int64_t> src(size_t(w * h));
        for (int64_t& v : src)
            v = int64_t(rng() % 2001) - 1000;
        const int l = int(rng() % w), t = int(rng() % h);
        // Since l < w and t < h, both moduli are at least 1, and r is never empty and never leaves
        // the image.
        const CRect<int> r(l, t, l + 1 + int(rng() % (w - l)), t + 1 + int(rng() % (h - t)));
        const int ww = 1 + int(rng() % 9), wh = 1 + int(rng() % 9);
        SCOPED_TRACE(testing::Message() << w << "x" << h << " window " << ww << "x" << wh);
        // Destination: a larger image, the block written at (2, 3).
        const int dw = r.Width() + 4, dh = r.Height() + 5;
        std::vector<int64_t> dst(size_t(dw * dh), 77);
        // The destination rectangle is 2 columns and 2 rows larger than r. The filter must stop at
        // the size of r, leaving that margin at 77.
        ImgFltMin(src.data(), w, h, r, dst.data(), dw, dh, CRect<int>(2, 3, dw, dh), ww, wh);
        const std::vector<int64_t> expect = DirectMin(src, w, r, ww, wh);
        for (int y = 0; y < dh; ++y)
            for (int x = 0; x < dw; ++x) {
                const bool inside = x >= 2 && y >= 3 && x < 2 + r.Width() && y < 3 + r.Height();
                const int64_t want = inside ? expect[size_t(y - 3) * size_t(r.Width()) + size_t(x - 2)] : 77;
                ASSERT_EQ(dst[size_t(y * dw + x)], want) << x << "," << y;
            }
    }
}

TEST(MinFilter, EvenWindowsReachFurtherRightAndSmallWindowsDoNothing)
{
    // Row 0 1 2 3 4 5 with a 4-wide window: (4 - 2)/2 = 1 column left, 2 right.
    const std::vector<int64_t> src = {5, 4, 3, 2, 1, 0};
    std::vector<int64_t> dst(6, -1);
    ImgFltMin(src.data(), 6, 1, CRect<int>(0, 0, 6, 1), dst.data(), 6, 1, CRect<int>(0, 0, 6, 1), 4, 1);
    // Column 2 sees columns 1 to 4, whose minimum is 1; column 3 already reaches the 0 in column
    // 5.
    EXPECT_EQ(dst, (std::vector<int64_t>{3, 2, 1, 0, 0, 0}));
    std::vector<int64_t> same(6, -1);
    ImgFltMin(src.data(), 6, 1, CRect<int>(0, 0, 6, 1), same.data(), 6, 1, CRect<int>(0, 0, 6, 1), 0, 3);
    // A window width of 0 leaves the destination untouched, even though the height is valid.
    EXPECT_EQ(same, std::vector<int64_t>(6, -1));
    // A window far wider than the image is cut to it.
    ImgFltMin(src.data(), 6, 1, CRect<int>(0, 0, 6, 1), dst.data(), 6, 1, CRect<int>(0, 0, 6, 1), 1 << 30, 1 << 30);
    EXPECT_EQ(dst, std::vector<int64_t>(6, 0));
}

// A destination smaller than the region: windows still see the region's pixels beyond it.
TEST(MinFilter, CutDestinationStillSeesTheWholeRegion)
{
    const int w = 6, h = 6;
    std::vector<int64_t> src(size_t(w * h), 10);
    src[size_t(5 * w + 5)] = -3;  // bottom-right corner, outside the written 3 x 3 block
    std::vector<int64_t> dst(9, 0);
    ImgFltMin(src.data(), w, h, CRect<int>(0, 0, w, h), dst.data(), 3, 3, CRect<int>(0, 0, 3, 3), 7, 7);
    EXPECT_EQ(dst[8], -3);  // (2, 2) reaches (5, 5)
    EXPECT_EQ(dst[0], 10);  // (0, 0) reaches (3, 3) only
}
