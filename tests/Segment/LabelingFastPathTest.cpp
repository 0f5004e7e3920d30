// The run-finding, threaded labeling against its plain one-pass form: labels, untouched pixels,
// rectangles and counts must agree over random sizes, regions (partly outside the images),
// destination corners, connectivities, size limits and tests that meet NaN, infinities,
// denormals, signed zeros and the type's extremes; on one thread and on several.
#include "Segment/Labeling.h"
#include "Segment/LabelingReference.h"
#include "Foundation/FastPathModes.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace QOR;
using namespace QOR::Testing;

namespace {

template <class T, class L, class P>
void CrossCheckLabeling(unsigned seed, int trials, int maxSide, P pred, T level, unsigned streak = 0)
{
    std::mt19937 rng(seed);
    for (int k = 0; k < trials; ++k) {
        const int w = 1 + int(rng() % unsigned(maxSide)), h = 1 + int(rng() % unsigned(maxSide));
        const int dw = 1 + int(rng() % unsigned(maxSide)), dh = 1 + int(rng() % unsigned(maxSide));
        const int l = int(rng() % unsigned(w + 4)) - 3, t = int(rng() % unsigned(h + 4)) - 3;
        const CRect<int> region(l, t, l + 1 + int(rng() % unsigned(w + 4)), t + 1 + int(rng() % unsigned(h + 4)));
        const CRect<int> dregion(int(rng() % unsigned(dw)) - 1, int(rng() % unsigned(dh)) - 1, dw + 2, dh + 2);
        // Object density from sparse to dense, with special samples mixed in.
        const unsigned density = 1 + rng() % 9, special = rng() % 3 * 5;
        // With a streak, a pixel repeats the one before it but once in `streak` on average, which
        // makes long runs and whole words of object or background.
        std::vector<T> src(std::size_t(w) * h);
        for (std::size_t i = 0; i < src.size(); ++i)
            src[i] = i % std::size_t(w) != 0 && streak > 0 && rng() % streak != 0
                         ? src[i - 1]
                         : (rng() % 100 < special ? SpecialSample<T>(rng) : (rng() % 10 < density ? level : T(0)));
        const int connectivity = int(rng() % 5) - 1;
        const int minSize = rng() % 3 == 0 ? int(rng() % 4) : 0, maxSize = rng() % 3 == 0 ? int(rng() % 12) : 0;
        const std::vector<L> background = [&] {
            std::vector<L> b(std::size_t(dw) * dh);
            for (L& v : b)
                v = L(rng() % 7 + 100);
            return b;
        }();
        std::vector<L> expected = background;
        std::vector<CRect<int>> expectedRects;
        std::vector<int> expectedCounts;
        const int expectedN = ImgLabelingReference(src.data(), w, h, region, expected.data(), dw, dh, dregion, pred,
                                                   connectivity, minSize, maxSize, &expectedRects, &expectedCounts);
        std::ostringstream what;
        what << "trial " << k << " " << w << "x" << h << " c " << connectivity << " sizes " << minSize << ".."
             << maxSize;
        for (const FastPathMode& m : kFastPathModes) {
            FastPathModeGuard guard(m);
            std::vector<L> got = background;
            std::vector<CRect<int>> rects;
            std::vector<int> counts;
            const int n = ImgLabeling(src.data(), w, h, region, got.data(), dw, dh, dregion, pred, connectivity,
                                      minSize, maxSize, &rects, &counts);
            ASSERT_EQ(n, expectedN) << what.str() << " threads " << m.threads;
            ASSERT_EQ(FirstDifference(got, expected), got.size()) << what.str() << " threads " << m.threads;
            ASSERT_EQ(counts, expectedCounts) << what.str();
            ASSERT_EQ(rects.size(), expectedRects.size()) << what.str();
            for (std::size_t i = 0; i < rects.size(); ++i)
                ASSERT_TRUE(rects[i] == expectedRects[i]) << what.str() << " object " << i;
        }
    }
}

}  // namespace

TEST(LabelingFastPath, MatchesThePlainForm)
{
    CrossCheckLabeling<float, int>(1, 200, 24, bind2nd(std::greater<float>(), 0.5f), 1.0f);
    CrossCheckLabeling<float, unsigned short>(2, 60, 24, bind2nd(std::equal_to<float>(), 0.0f), 0.0f);
    CrossCheckLabeling<unsigned char, int>(3, 60, 24, bind2nd(std::greater<unsigned char>(), 0), 255);
    CrossCheckLabeling<char, int>(4, 60, 24, bind2nd(std::less_equal<char>(), 0), -5);
    // Tall and wide enough for several row bands, and long runs.
    CrossCheckLabeling<float, int>(5, 6, 300, bind2nd(std::greater<float>(), 0.5f), 1.0f);
    // Long runs across words of 64 pixels, with and without size limits.
    CrossCheckLabeling<float, int>(6, 10, 700, bind2nd(std::greater<float>(), 0.5f), 1.0f, 400);
    CrossCheckLabeling<unsigned char, int>(7, 12, 200, bind2nd(std::greater<unsigned char>(), 0), 255, 30);
}
