// The vectorised and threaded kernels against their plain one-pixel-at-a-time forms, bit for
// bit: random image sizes, regions (partly outside the image), destination corners and windows,
// samples mixed with NaN of both signs and other payloads, infinities, denormals, zeros of both
// signs and the type's extremes; run with the dispatched and with the baseline vector
// instructions, on one thread and on several.
#include "Filter/FilterReference.h"
#include "Filter/MedianFilter.h"
#include "Filter/Morphology.h"
#include "Foundation/Parallel.h"
#include "Foundation/Simd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace QOR;

namespace {

// Each way the kernels can run; streamed: every destination written past the caches, as
// large ones are.
struct Mode {
    bool baseline;
    int threads;
    bool streamed = false;
};
const Mode kModes[] = {{false, 1}, {true, 1}, {false, 4, true}, {true, 3}};

struct ModeGuard {
    explicit ModeGuard(const Mode& m)
    {
        ForceSimdBaseline(m.baseline);
        SetMaxThreads(m.threads);
        SetStreamingBytes(m.streamed ? 0 : -1);
    }
    ~ModeGuard()
    {
        ForceSimdBaseline(false);
        SetMaxThreads(0);
        SetStreamingBytes(-1);
    }
};

template <class T>
T SpecialValue(std::mt19937& rng)
{
    if constexpr (std::is_same_v<T, float>) {
        const float specials[] = {std::numeric_limits<float>::quiet_NaN(),
                                  -std::numeric_limits<float>::quiet_NaN(),
                                  std::bit_cast<float>(0x7fa00001u),
                                  std::numeric_limits<float>::infinity(),
                                  -std::numeric_limits<float>::infinity(),
                                  std::numeric_limits<float>::denorm_min(),
                                  -3 * std::numeric_limits<float>::denorm_min(),
                                  0.0f,
                                  -0.0f,
                                  std::numeric_limits<float>::max(),
                                  std::numeric_limits<float>::lowest(),
                                  std::numeric_limits<float>::min()};
        return specials[rng() % std::size(specials)];
    } else {
        const T specials[] = {std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), T(0), T(1)};
        return specials[rng() % std::size(specials)];
    }
}

// Samples: a few distinct levels (many ties), spread values, and special values at a rate.
template <class T>
std::vector<T> Samples(std::size_t n, std::mt19937& rng, int specialPercent)
{
    std::vector<T> img(n);
    const bool fewLevels = rng() % 2 == 0;
    // Images of numbers without sign bits (camera frames) take their own fast path.
    const bool unsignedOnly = rng() % 3 == 0;
    for (T& p : img) {
        if (int(rng() % 100) < specialPercent) {
            p = SpecialValue<T>(rng);
        } else if (fewLevels) {
            p = T(int(rng() % 5) - 2);
        } else if constexpr (std::is_same_v<T, float>) {
            p = std::uniform_real_distribution<float>(-100.0f, 100.0f)(rng);
        } else if constexpr (std::is_same_v<T, unsigned char>) {
            p = T(rng() % 256);
        } else {
            p = T(int(rng() % 2001) - 1000);
        }
        if constexpr (std::is_same_v<T, float>) {
            if (unsignedOnly)
                p = std::fabs(p);
        }
    }
    return img;
}

// Percent of special values in a random image: none, some, many, mostly.
const int kSpecialRates[] = {0, 10, 30, 70};

struct Trial {
    int w, h, dw, dh;
    CRect<int> region, dregion;
    std::string Describe() const
    {
        std::ostringstream s;
        s << w << "x" << h << " region " << region.left << "," << region.top << "," << region.right << ","
          << region.bottom << " dst " << dw << "x" << dh << " at " << dregion.left << "," << dregion.top;
        return s.str();
    }
};

Trial RandomTrial(std::mt19937& rng, int maxSide)
{
    Trial t;
    t.w = 1 + int(rng() % unsigned(maxSide));
    t.h = 1 + int(rng() % unsigned(maxSide));
    const int l = int(rng() % unsigned(t.w + 4)) - 2, tp = int(rng() % unsigned(t.h + 4)) - 2;
    t.region = CRect<int>(l, tp, l + 1 + int(rng() % unsigned(t.w + 2)), tp + 1 + int(rng() % unsigned(t.h + 2)));
    t.dw = 1 + int(rng() % unsigned(maxSide));
    t.dh = 1 + int(rng() % unsigned(maxSide));
    const int dl = int(rng() % unsigned(t.dw)), dt = int(rng() % unsigned(t.dh));
    t.dregion = CRect<int>(dl, dt, t.dw + 3, t.dh + 3);
    return t;
}

// Both outputs start from the same marked background, so unwritten pixels are compared too.
template <class T, class Fast, class Reference>
void CompareOnTrial(const Trial& t, const std::vector<T>& src, std::mt19937& rng, Fast fast, Reference reference,
                    const std::string& what)
{
    std::vector<T> background = Samples<T>(std::size_t(t.dw) * t.dh, rng, 0);
    std::vector<T> expected = background;
    reference(src.data(), expected.data());
    for (const Mode& m : kModes) {
        ModeGuard guard(m);
        std::vector<T> got = background;
        fast(src.data(), got.data());
        ASSERT_EQ(std::memcmp(got.data(), expected.data(), got.size() * sizeof(T)), 0)
            << what << " " << t.Describe() << " baseline " << m.baseline << " threads " << m.threads;
    }
}

// A rectangle of offsets [x0, x1] x [y0, y1] (not always around the origin), shuffled.
std::vector<CPt2D<int>> RandomRectangle(std::mt19937& rng, int maxSide)
{
    const int cols = 1 + int(rng() % unsigned(maxSide)), rows = 1 + int(rng() % unsigned(maxSide));
    const int x0 = -int(rng() % unsigned(cols + 2)), y0 = -int(rng() % unsigned(rows + 2));
    std::vector<CPt2D<int>> element;
    for (int dy = y0; dy < y0 + rows; ++dy)
        for (int dx = x0; dx < x0 + cols; ++dx)
            element.emplace_back(dx, dy);
    if (rng() % 3 != 0)
        std::shuffle(element.begin(), element.end(), rng);
    return element;
}

template <class T, bool Dilate>
void CrossCheckMorphology(unsigned seed, int trials, int maxSide, int maxWindow)
{
    std::mt19937 rng(seed);
    for (int k = 0; k < trials; ++k) {
        const Trial t = RandomTrial(rng, maxSide);
        const std::vector<T> src = Samples<T>(std::size_t(t.w) * t.h, rng, kSpecialRates[rng() % 4]);
        const std::vector<CPt2D<int>> e = RandomRectangle(rng, maxWindow);
        const int n = int(e.size());
        const auto fast = [&](const T* s, T* d) {
            if constexpr (Dilate)
                ImgDilation(s, t.w, t.h, t.region, d, t.dw, t.dh, t.dregion, e.data(), n);
            else
                ImgErosion(s, t.w, t.h, t.region, d, t.dw, t.dh, t.dregion, e.data(), n);
        };
        const auto reference = [&](const T* s, T* d) {
            if constexpr (Dilate)
                ImgDilationReference(s, t.w, t.h, t.region, d, t.dw, t.dh, t.dregion, e.data(), n);
            else
                ImgErosionReference(s, t.w, t.h, t.region, d, t.dw, t.dh, t.dregion, e.data(), n);
        };
        std::ostringstream what;
        what << (Dilate ? "dilation" : "erosion") << " trial " << k << " element " << e.front().x << ","
             << e.front().y << " of " << n;
        CompareOnTrial<T>(t, src, rng, fast, reference, what.str());
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

template <class T>
void CrossCheckMedian(unsigned seed, int trials, int maxSide)
{
    std::mt19937 rng(seed);
    for (int k = 0; k < trials; ++k) {
        const Trial t = RandomTrial(rng, maxSide);
        const std::vector<T> src = Samples<T>(std::size_t(t.w) * t.h, rng, kSpecialRates[rng() % 4]);
        // Mostly the network sizes, sometimes others (and oblong ones) that take the histograms.
        const int sizes[] = {3, 5, 3, 5, 1, 2, 4, 6};
        const int nx = sizes[rng() % 8], ny = rng() % 4 == 0 ? sizes[rng() % 8] : nx;
        std::ostringstream what;
        what << "median trial " << k << " window " << nx << "x" << ny;
        CompareOnTrial<T>(
            t, src, rng,
            [&](const T* s, T* d) { ImgFltMedian(s, t.w, t.h, t.region, d, t.dw, t.dh, t.dregion, nx, ny); },
            [&](const T* s, T* d) { ImgFltMedianReference(s, t.w, t.h, t.region, d, t.dw, t.dh, t.dregion, nx, ny); },
            what.str());
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

}  // namespace

TEST(FastPathCrossCheck, MedianOfSmallWindows)
{
    CrossCheckMedian<unsigned char>(11, 150, 30);
    CrossCheckMedian<float>(12, 200, 30);
    // Tall enough for several row bands.
    CrossCheckMedian<unsigned char>(13, 3, 200);
    CrossCheckMedian<float>(14, 3, 200);
}

TEST(FastPathCrossCheck, MedianOfNumbersWithoutSignBitsInVectorBlocks)
{
    // 3 x 3 medians of rows without sign bits, wide enough for whole blocks of pixels and a
    // cut one: spread values, many ties, and images where a few rows hold a negative number,
    // -0 or NaN (those rows and their neighbours take the ranked keys instead).
    std::mt19937 rng(15);
    for (const int w : {17, 18, 24, 25, 40, 301}) {
        for (int kind = 0; kind < 3; ++kind) {
            const int h = 9 + int(rng() % 20);
            std::vector<float> src(std::size_t(w) * h);
            for (float& p : src)
                p = kind == 1 ? float(rng() % 4) : std::uniform_real_distribution<float>(0.0f, 50.0f)(rng);
            if (kind == 2)
                for (int k = 0; k < 3; ++k)
                    src[rng() % src.size()] = k == 0 ? -1.0f : (k == 1 ? -0.0f : std::numeric_limits<float>::quiet_NaN());
            const CRect<int> all(0, 0, w, h);
            std::vector<float> expected(src.size(), 7.0f);
            ImgFltMedianReference(src.data(), w, h, all, expected.data(), w, h, all, 3, 3);
            for (const Mode& m : kModes) {
                ModeGuard guard(m);
                std::vector<float> got(src.size(), 7.0f);
                ImgFltMedian(src.data(), w, h, all, got.data(), w, h, all, 3, 3);
                ASSERT_EQ(std::memcmp(got.data(), expected.data(), got.size() * sizeof(float)), 0)
                    << "width " << w << " kind " << kind << " baseline " << m.baseline << " threads " << m.threads;
            }
        }
    }
}

TEST(FastPathCrossCheck, MedianOfBytesInVectorBlocks)
{
    // 3 x 3 byte medians of rows two at a time, 32 pixels to a vector: interiors just wide
    // enough for one vector, a whole number of vectors and a cut one (the last vector moved
    // back), and band heights that leave a single row; spread bytes and few levels.
    std::mt19937 rng(17);
    for (const int w : {34, 35, 49, 66, 67, 101}) {
        for (const int h : {3, 4, 7, 20, 37}) {
            std::vector<unsigned char> src(std::size_t(w) * h);
            const bool few = rng() % 2 == 0;
            for (unsigned char& p : src)
                p = static_cast<unsigned char>(few ? rng() % 3 : rng() % 256);
            const CRect<int> all(0, 0, w, h);
            std::vector<unsigned char> expected(src.size(), 7);
            ImgFltMedianReference(src.data(), w, h, all, expected.data(), w, h, all, 3, 3);
            for (const Mode& m : kModes) {
                ModeGuard guard(m);
                std::vector<unsigned char> got(src.size(), 7);
                ImgFltMedian(src.data(), w, h, all, got.data(), w, h, all, 3, 3);
                ASSERT_EQ(got, expected) << w << "x" << h << " baseline " << m.baseline << " threads " << m.threads;
            }
        }
    }
}

TEST(FastPathCrossCheck, MedianOfWholeNumbersAsBytes)
{
    // Floats that are all whole numbers 0 ... 255 take the byte kernels for windows above 9
    // samples; one sample that is no byte (-0 among them) sends the image back to the float path.
    // Both give the plain form's bits, over random regions and destinations.
    const float notBytes[] = {-0.0f, 0.5f, 254.5f, 256.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(),
                              std::numeric_limits<float>::infinity(), std::numeric_limits<float>::denorm_min()};
    const int windows[][2] = {{7, 7}, {5, 5}, {6, 6}, {9, 3}, {9, 9}, {31, 1}, {2, 17}, {5, 6}};
    std::mt19937 rng(16);
    for (int k = 0; k < 112; ++k) {
        // Besides random trials, whole tall images: their rows go through several strips.
        Trial t = RandomTrial(rng, 40);
        if (k >= 96)
            t = Trial{37 + k % 5, 290 + k, 37 + k % 5, 290 + k, CRect<int>(0, 0, 37 + k % 5, 290 + k),
                      CRect<int>(0, 0, 37 + k % 5, 290 + k)};
        std::vector<float> src(std::size_t(t.w) * t.h);
        // Few levels: mostly zeros, so many medians are 0.
        const bool fewLevels = k % 3 == 0;
        for (float& p : src)
            p = float(fewLevels ? (rng() % 5 < 3 ? 0 : rng() % 4) : rng() % 256);
        // One sample that is no byte, or (few levels) every 0 as -0, which the medians then show.
        const bool spoiled = k % 4 == 1 || (fewLevels && k % 4 == 2);
        if (k % 4 == 1)
            src[rng() % src.size()] = notBytes[rng() % std::size(notBytes)];
        else if (spoiled)
            for (float& p : src)
                p = p == 0.0f ? -0.0f : p;
        const int nx = windows[k % 8][0], ny = windows[k % 8][1];
        std::ostringstream what;
        what << "whole-number trial " << k << " window " << nx << "x" << ny
             << (k % 4 == 1 ? " with one other value" : spoiled ? " with zeros as -0" : "");
        CompareOnTrial<float>(
            t, src, rng,
            [&](const float* s, float* d) { ImgFltMedian(s, t.w, t.h, t.region, d, t.dw, t.dh, t.dregion, nx, ny); },
            [&](const float* s, float* d) {
                ImgFltMedianReference(s, t.w, t.h, t.region, d, t.dw, t.dh, t.dregion, nx, ny);
            },
            what.str());
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

TEST(FastPathCrossCheck, MedianOfGreyLuminancesAsBytes)
{
    // Grey bytes through the weights 0.299 0.587 0.114 in single precision (the intensity
    // commands' default), some a little off the whole number: one level a byte, which the byte
    // kernels take from 5 x 5 windows up. Two values that round to one byte (the level and its
    // whole number) send the image back to the float path. Both give the plain form's bits.
    float level[256];
    for (int k = 0; k < 256; ++k)
        level[k] = (0.587f * float(k) + 0.299f * float(k)) + 0.114f * float(k);
    const int windows[][2] = {{5, 5}, {3, 3}, {5, 3}, {4, 6}, {11, 11}};
    std::mt19937 rng(23);
    for (int k = 0; k < 60; ++k) {
        const Trial t = RandomTrial(rng, 40);
        std::vector<float> src(std::size_t(t.w) * t.h);
        for (float& p : src)
            p = level[240 + rng() % 16];  // 244, 246, 249 and 253 are off their whole numbers
        const bool spoiled = k % 3 == 1;
        if (spoiled)
            src[rng() % src.size()] = 246.0f;
        const int nx = windows[k % 5][0], ny = windows[k % 5][1];
        std::ostringstream what;
        what << "luminance trial " << k << " window " << nx << "x" << ny << (spoiled ? " with a whole 246" : "");
        CompareOnTrial<float>(
            t, src, rng,
            [&](const float* s, float* d) { ImgFltMedian(s, t.w, t.h, t.region, d, t.dw, t.dh, t.dregion, nx, ny); },
            [&](const float* s, float* d) {
                ImgFltMedianReference(s, t.w, t.h, t.region, d, t.dw, t.dh, t.dregion, nx, ny);
            },
            what.str());
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

TEST(FastPathCrossCheck, MedianInPlaceGivesTheBitsOfACopy)
{
    // The median written over its own plane against the plain form from a copy: planes of one
    // level a byte (whole numbers, grey luminances, some bytes' levels whole and others' grey,
    // levels of neither kind), the same with one sample that is no byte or a second level of a
    // byte, and floats with special values; windows under and over the byte paths' threshold,
    // wider or taller than the plane; tall planes whose rows go through several strips.
    float luminance[256];
    for (int k = 0; k < 256; ++k)
        luminance[k] = (0.587f * float(k) + 0.299f * float(k)) + 0.114f * float(k);
    enum class EPlane { Whole, Luminance, WholeWithNaN, LuminanceWithWhole, MixedLevels, QuarterLevels, Floats };
    struct Case {
        EPlane plane;
        int w, h, nx, ny;
    };
    const Case cases[] = {
        {EPlane::Whole, 37, 29, 5, 5},        {EPlane::Whole, 41, 300, 7, 3},     {EPlane::Whole, 12, 9, 3, 3},
        {EPlane::Luminance, 53, 271, 5, 5},   {EPlane::Luminance, 20, 18, 31, 1}, {EPlane::Luminance, 6, 5, 9, 9},
        {EPlane::WholeWithNaN, 33, 140, 5, 5}, {EPlane::LuminanceWithWhole, 29, 31, 4, 6},
        {EPlane::Floats, 31, 150, 5, 5},      {EPlane::Floats, 17, 23, 2, 17},    {EPlane::Whole, 1, 1, 5, 5},
        {EPlane::MixedLevels, 45, 130, 5, 5}, {EPlane::QuarterLevels, 26, 70, 5, 5},
    };
    std::mt19937 rng(68);
    for (const Case& c : cases) {
        const std::size_t n = std::size_t(c.w) * std::size_t(c.h);
        std::vector<float> plane = c.plane == EPlane::Floats ? Samples<float>(n, rng, 10) : std::vector<float>(n);
        if (c.plane != EPlane::Floats)
            for (float& p : plane) {
                // Mixed: the bytes 240 ... 255, 244 and 246 whole, 249 and 253 as luminances.
                const int byte = c.plane == EPlane::MixedLevels ? 240 + int(rng() % 16) : int(rng() % 256);
                if (c.plane == EPlane::QuarterLevels)
                    p = float(byte) + 0.25f;
                else if (c.plane == EPlane::Whole || c.plane == EPlane::WholeWithNaN ||
                         (c.plane == EPlane::MixedLevels && byte < 248))
                    p = float(byte);
                else
                    p = luminance[byte];
            }
        if (c.plane == EPlane::WholeWithNaN)
            plane[rng() % n] = std::numeric_limits<float>::quiet_NaN();
        if (c.plane == EPlane::LuminanceWithWhole)
            plane[rng() % n] = 246.0f;  // the luminance of 246 is not 246
        std::vector<float> expected(n);
        const CRect<int> all(0, 0, c.w, c.h);
        ImgFltMedianReference(plane.data(), c.w, c.h, all, expected.data(), c.w, c.h, all, c.nx, c.ny);
        for (const Mode& m : kModes) {
            ModeGuard guard(m);
            std::vector<float> got = plane;
            ImgFltMedianInPlace(got.data(), c.w, c.h, c.nx, c.ny);
            ASSERT_EQ(std::memcmp(got.data(), expected.data(), n * sizeof(float)), 0)
                << "plane " << int(c.plane) << " " << c.w << "x" << c.h << " window " << c.nx << "x" << c.ny
                << " baseline " << m.baseline << " threads " << m.threads;
        }
    }
}

TEST(FastPathCrossCheck, MedianNaNPayloadIsTheRankedSample)
{
    // A 3 x 3 window with six NaN of different payloads: the median is the second NaN in row
    // order (three numbers rank below the NaN).
    const int w = 3, h = 3;
    const float q = std::numeric_limits<float>::quiet_NaN();
    const float a = std::bit_cast<float>(0x7fc00001u), b = std::bit_cast<float>(0xffc00002u);
    const std::vector<float> src = {q, 1.0f, a, b, 2.0f, q, 3.0f, a, b};
    for (const Mode& m : kModes) {
        ModeGuard guard(m);
        std::vector<float> got(9, 0.0f);
        ImgFltMedian(src.data(), w, h, CRect<int>(0, 0, w, h), got.data(), w, h, CRect<int>(0, 0, w, h), 3, 3);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(got[4]), 0x7fc00001u);
    }
}

TEST(FastPathCrossCheck, ErosionAndDilationOfRectangles)
{
    // Small windows (sample by sample) and long ones (running blocks).
    CrossCheckMorphology<float, false>(1, 150, 30, 6);
    CrossCheckMorphology<float, true>(2, 150, 30, 6);
    CrossCheckMorphology<int, false>(3, 100, 30, 6);
    CrossCheckMorphology<float, false>(4, 60, 40, 14);
    CrossCheckMorphology<float, true>(5, 60, 40, 14);
    CrossCheckMorphology<int, false>(6, 40, 40, 14);
    // Images tall enough for several row bands.
    CrossCheckMorphology<float, false>(7, 4, 300, 12);
    CrossCheckMorphology<float, true>(8, 4, 300, 5);
}

TEST(FastPathCrossCheck, MorphologyOrderOfOffsetsWithNaNAndSignedZeros)
{
    // 3 x 3 windows whose first offset lands on NaN, or that hold zeros of both signs: the
    // offsets' order decides, as in the plain rule.
    const int w = 7, h = 5;
    std::vector<float> src(std::size_t(w) * h, 1.0f);
    src[2 * w + 3] = std::numeric_limits<float>::quiet_NaN();
    src[1 * w + 1] = -0.0f;
    src[1 * w + 2] = 0.0f;
    src[3 * w + 5] = 0.0f;
    src[3 * w + 6] = -0.0f;
    std::vector<CPt2D<int>> e;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            e.emplace_back(dx, dy);
    std::swap(e[0], e[4]);  // the centre first
    const CRect<int> all(0, 0, w, h);
    for (const Mode& m : kModes) {
        ModeGuard guard(m);
        std::vector<float> got(src.size(), 7.0f), want(src.size(), 7.0f);
        ImgErosion(src.data(), w, h, all, got.data(), w, h, all, e.data(), int(e.size()));
        ImgErosionReference(src.data(), w, h, all, want.data(), w, h, all, e.data(), int(e.size()));
        EXPECT_EQ(std::memcmp(got.data(), want.data(), got.size() * sizeof(float)), 0);
        EXPECT_TRUE(std::isnan(got[2 * w + 3]));                          // NaN centre first
        EXPECT_FALSE(std::isnan(got[2 * w + 2]));                         // NaN later: skipped
        EXPECT_TRUE(std::signbit(got[1 * w + 1]));                        // -0 is the centre
        EXPECT_FALSE(std::signbit(got[1 * w + 2]));                       // +0 is the centre
    }
}
