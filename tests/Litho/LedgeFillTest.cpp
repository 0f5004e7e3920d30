// The ledge fill (hole completion) that the dark border uses: the fast path gives the bits of
// the plain weighted sums, whatever the instruction set and the thread count.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "Foundation/Parallel.h"
#include "Foundation/Simd.h"
#include "Segment/Complete.h"

using namespace QOR;

TEST(LedgeFill, FastPathGivesThePlainSums)
{
    const int w = 121, h = 87, band = 7;
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> u(-50, 200);
    std::vector<float> data(size_t(w) * h);
    for (float& v : data)
        v = u(rng);
    // One hole: a band inside a one-pixel frame, as the ledge marks it.
    std::vector<signed char> mask(data.size(), 1);
    auto inBand = [&](int x, int y) {
        const bool frame = x == 0 || y == 0 || x == w - 1 || y == h - 1;
        return !frame && (x <= band || y <= band || x >= w - 1 - band || y >= h - 1 - band);
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (inBand(x, y))
                mask[size_t(y) * w + size_t(x)] = 0;

    // The plain sums: every known pixel next to the hole, in row order, weighted by 1 / d^2.
    std::vector<float> expected = data;
    struct SRim { int x, y; double v; };
    std::vector<SRim> rim;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (inBand(x, y))
                continue;
            bool touches = false;
            for (int j = std::max(0, y - 1); j <= std::min(h - 1, y + 1); ++j)
                for (int i = std::max(0, x - 1); i <= std::min(w - 1, x + 1); ++i)
                    touches = touches || inBand(i, j);
            if (touches)
                rim.push_back({x, y, double(data[size_t(y) * w + size_t(x)])});
        }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (!inBand(x, y))
                continue;
            double num = 0, den = 0;
            for (const SRim& p : rim) {
                const double dx = double(x - p.x), dy = double(y - p.y);
                const double d2 = dx * dx + dy * dy;
                num += p.v / d2;
                den += 1.0 / d2;
            }
            expected[size_t(y) * w + size_t(x)] = static_cast<float>(num / den);
        }

    for (bool baseline : {true, false})
        for (int threads : {1, 3}) {
            SCOPED_TRACE(std::string(baseline ? "baseline " : "best ") + std::to_string(threads));
            ForceSimdBaseline(baseline);
            SetMaxThreads(threads);
            std::vector<float> filled = data;
            ImgComplete(filled.data(), mask.data(), w, h, CRect<int>(0, 0, w, h));
            EXPECT_EQ(std::memcmp(filled.data(), expected.data(), filled.size() * sizeof(float)), 0);
        }
    ForceSimdBaseline(false);
    SetMaxThreads(0);
}
