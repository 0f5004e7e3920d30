// Randomized cross-check of the box filters (mean, weighted mean, variance) and the median
// against the filters written out plainly: small images, random regions, window sizes and
// destination corners, integer and float pixels (fractions, tiny and huge values, infinities,
// NaN). Border pixels are the window's samples summed one by one, row by row; interior pixels
// follow the running column and window sums; medians are selections over each window.
#include "Filter/MeanFilter.h"
#include "Filter/MedianFilter.h"
#include "Filter/VarianceFilter.h"
#include "Image/PixelCast.h"

#include "FilterTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>
#include <vector>

using namespace QOR;
using QOR::test::ClippedWindow;
using QOR::test::InInterior;
using QOR::test::WindowSamples;

namespace {

// One random call: source image and region, a destination image of its own size whose region
// has the clipped source region's size at some corner, and the window size asked for.
struct WindowTrial {
    int w, h;
    CRect<int> region, roi;  // as passed, and clipped to the image
    int dw, dh;
    CRect<int> dregion;
    int nx, ny;
    int v, hh;  // the effective window
};

class Random {
public:
    explicit Random(unsigned seed) : m_rng(seed) {}
    int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_rng); }
    double Real(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(m_rng); }
    bool Chance(double p) { return Real(0, 1) < p; }

    // Windows of any size on small images; on large ones, windows that keep the plain
    // reference quick.
    int WindowSize(bool small)
    {
        const int kind = Int(0, 19);
        if (kind == 0)
            return Int(-2, 0);  // writes nothing
        if (kind == 1)
            return small ? 1 << 30 : Int(41, 60);
        return kind < 15 ? Int(1, 8) : Int(9, 40);
    }

    WindowTrial NewTrial(int maxSide)
    {
        WindowTrial t;
        t.w = Chance(0.1) ? 1 : Int(1, maxSide);
        t.h = Chance(0.1) ? 1 : Int(1, maxSide);
        // Regions may reach beyond the image and are clipped.
        const int left = Int(-2, t.w - 1), top = Int(-2, t.h - 1);
        t.region = CRect<int>(left, top, Int(left + 1, t.w + 2), Int(top + 1, t.h + 2));
        t.roi = CRect<int>(0, 0, t.w, t.h) & t.region;
        t.dw = std::max(t.roi.Width(), 1) + Int(0, 4);
        t.dh = std::max(t.roi.Height(), 1) + Int(0, 4);
        const int dl = Int(0, t.dw - std::max(t.roi.Width(), 1)), dt = Int(0, t.dh - std::max(t.roi.Height(), 1));
        t.dregion = CRect<int>(dl, dt, dl + t.roi.Width(), dt + t.roi.Height());
        t.nx = WindowSize(maxSide <= 32);
        t.ny = WindowSize(maxSide <= 32);
        t.v = std::min(t.nx, t.roi.Width());
        t.hh = std::min(t.ny, t.roi.Height());
        return t;
    }

    // Float samples of one of several kinds: whole numbers (sums exact), fractions, mixtures
    // with values that spoil exactness locally, and infinities and NaN.
    std::vector<float> Floats(int n)
    {
        const int kind = Int(0, 4);
        std::vector<float> img(static_cast<std::size_t>(n));
        for (float& p : img) {
            p = float(Int(0, 255));
            if (kind == 1)
                p = float(Real(-1, 1));
            if (kind >= 2 && Chance(0.08)) {
                const float specials[] = {1e-30f, -3.5e-42f, 1e30f, -2.5f, 0.1f, 16777215.0f, -0.0f, 3e38f};
                p = specials[Int(0, 7)];
            }
            if (kind == 4 && Chance(0.03)) {
                const float specials[] = {std::numeric_limits<float>::infinity(),
                                          -std::numeric_limits<float>::infinity(),
                                          std::numeric_limits<float>::quiet_NaN()};
                p = specials[Int(0, 2)];
            }
        }
        return img;
    }

    std::vector<unsigned char> Bytes(int n)
    {
        const int top = Chance(0.3) ? 3 : 255;  // few values: many ties
        std::vector<unsigned char> img(static_cast<std::size_t>(n));
        for (unsigned char& p : img)
            p = static_cast<unsigned char>(Int(0, top));
        return img;
    }

private:
    std::mt19937 m_rng;
};

// The K channel sums of every pixel of the region, as the box filters define them: the interior
// from running column sums (updated by the entering minus the leaving sample) and running window
// sums (updated by the entering minus the leaving column sum); everything else summed directly.
template <int K>
struct SumsAt {
    std::array<double, K> sums;
    long long count;
};

template <int K, class Load>
std::vector<SumsAt<K>> BoxSums(const CRect<int>& roi, int v, int hh, Load&& load)
{
    const int W = roi.Width(), H = roi.Height();
    std::vector<SumsAt<K>> out(std::size_t(W) * H);
    const auto at = [&](int x, int y) -> SumsAt<K>& { return out[std::size_t(y - roi.top) * W + x - roi.left]; };
    const int ax = (v - 1) / 2, bx = v / 2, ay = (hh - 1) / 2, by = hh / 2;
    std::vector<std::array<double, K>> col(std::size_t(W), std::array<double, K>{});
    for (int c = 0; c < W; ++c)
        for (int r = roi.top; r < roi.top + hh; ++r) {
            const auto s = load(roi.left + c, r);
            for (int k = 0; k < K; ++k)
                col[c][k] += s[k];
        }
    for (int y = roi.top + ay; y <= roi.bottom - 1 - by; ++y) {
        if (y > roi.top + ay) {
            for (int c = 0; c < W; ++c) {
                const auto enter = load(roi.left + c, y + by), leave = load(roi.left + c, y - ay - 1);
                for (int k = 0; k < K; ++k)
                    col[c][k] += enter[k] - leave[k];
            }
        }
        std::array<double, K> s{};
        for (int c = 0; c < v; ++c)
            for (int k = 0; k < K; ++k)
                s[k] += col[c][k];
        for (int x = roi.left + ax; x <= roi.right - 1 - bx; ++x) {
            const int i = x - roi.left;
            if (x > roi.left + ax)
                for (int k = 0; k < K; ++k)
                    s[k] += col[i + bx][k] - col[i - ax - 1][k];
            at(x, y) = {s, (long long)v * hh};
        }
    }
    for (int y = roi.top; y < roi.bottom; ++y) {
        for (int x = roi.left; x < roi.right; ++x) {
            if (InInterior(x, y, v, hh, roi))
                continue;
            const auto win = ClippedWindow(x, y, v, hh, roi);
            std::array<double, K> s{};
            for (int r = win.r0; r <= win.r1; ++r)
                for (int c = win.c0; c <= win.c1; ++c) {
                    const auto a = load(c, r);
                    for (int k = 0; k < K; ++k)
                        s[k] += a[k];
                }
            at(x, y) = {s, (long long)(win.c1 - win.c0 + 1) * (win.r1 - win.r0 + 1)};
        }
    }
    return out;
}

template <class T>
bool SamePixel(T a, T b)
{
    if constexpr (std::is_floating_point_v<T>) {
        if (std::isnan(a) || std::isnan(b))
            return std::isnan(a) && std::isnan(b);
        return std::memcmp(&a, &b, sizeof(T)) == 0;
    } else {
        return a == b;
    }
}

// The destination after a call must equal `sentinel` everywhere except at the pixels of the
// clipped region's results, which must equal expected(x, y) for source pixel (x, y).
template <class TD, class Expected>
void ExpectResults(const WindowTrial& t, const std::vector<TD>& dst, TD sentinel, bool written, Expected&& expected)
{
    for (int y = 0; y < t.dh; ++y) {
        for (int x = 0; x < t.dw; ++x) {
            const int sx = x - t.dregion.left + t.roi.left, sy = y - t.dregion.top + t.roi.top;
            const bool inside = written && t.dregion.PtIn(x, y);
            const TD want = inside ? expected(sx, sy) : sentinel;
            const TD got = dst[std::size_t(y) * t.dw + x];
            ASSERT_TRUE(SamePixel(got, want)) << "destination (" << x << ", " << y << "): " << +got << " instead of "
                                              << +want;
        }
    }
}

bool Writes(const WindowTrial& t) { return t.nx > 0 && t.ny > 0 && !t.roi.IsEmpty(); }

std::string Describe(const WindowTrial& t)
{
    std::ostringstream s;
    s << "image " << t.w << "x" << t.h << " region " << t.region.left << "," << t.region.top << "," << t.region.right
      << "," << t.region.bottom << " destination " << t.dw << "x" << t.dh << " at " << t.dregion.left << ","
      << t.dregion.top << " window " << t.nx << "x" << t.ny;
    return s.str();
}

template <class TS, class TD>
void CheckMean(const WindowTrial& t, const std::vector<TS>& src)
{
    const TD sentinel = TD(77);
    std::vector<TD> dst(std::size_t(t.dw) * t.dh, sentinel);
    ImgFltMean(src.data(), t.w, t.h, t.region, dst.data(), t.dw, t.dh, t.dregion, t.nx, t.ny);
    if (!Writes(t))
        return ExpectResults(t, dst, sentinel, false, [](int, int) { return TD(); });
    const auto sums = BoxSums<1>(t.roi, t.v, t.hh, [&](int x, int y) {
        return std::array<double, 1>{double(src[std::size_t(y) * t.w + x])};
    });
    ExpectResults(t, dst, sentinel, true, [&](int x, int y) {
        const auto& s = sums[std::size_t(y - t.roi.top) * t.roi.Width() + x - t.roi.left];
        return StorePixel<TD>(s.sums[0] / double(s.count));
    });
}

template <class T>
void CheckWeightedMean(const WindowTrial& t, const std::vector<T>& src, const std::vector<float>& weights, int ww,
                       const CRect<int>& wregion)
{
    const T sentinel = T(77);
    std::vector<T> dst(std::size_t(t.dw) * t.dh, sentinel);
    ImgFltMean(src.data(), t.w, t.h, t.region, weights.data(), ww, int(weights.size()) / ww, wregion, dst.data(), t.dw,
               t.dh, t.dregion, t.nx, t.ny);
    if (!Writes(t))
        return ExpectResults(t, dst, sentinel, false, [](int, int) { return T(); });
    const auto weightOf = [&](int x, int y) {
        return double(weights[std::size_t(wregion.top + y - t.roi.top) * ww + wregion.left + x - t.roi.left]);
    };
    const auto sums = BoxSums<2>(t.roi, t.v, t.hh, [&](int x, int y) {
        const double weight = weightOf(x, y);
        return std::array<double, 2>{double(src[std::size_t(y) * t.w + x]) * weight, weight};
    });
    ExpectResults(t, dst, sentinel, true, [&](int x, int y) {
        const auto& s = sums[std::size_t(y - t.roi.top) * t.roi.Width() + x - t.roi.left];
        return s.sums[1] != 0 ? StorePixel<T>(s.sums[0] / s.sums[1]) : src[std::size_t(y) * t.w + x];
    });
}

void CheckVariance(const WindowTrial& t, const std::vector<float>& src)
{
    const float sentinel = 77;
    std::vector<float> dst(std::size_t(t.dw) * t.dh, sentinel);
    ImgFltVariance(src.data(), t.w, t.h, t.region, dst.data(), t.dw, t.dh, t.dregion, t.nx, t.ny);
    if (!Writes(t))
        return ExpectResults(t, dst, sentinel, false, [](int, int) { return 0.0f; });
    const auto sums = BoxSums<2>(t.roi, t.v, t.hh, [&](int x, int y) {
        const double s = double(src[std::size_t(y) * t.w + x]);
        return std::array<double, 2>{s, s * s};
    });
    ExpectResults(t, dst, sentinel, true, [&](int x, int y) {
        const auto& s = sums[std::size_t(y - t.roi.top) * t.roi.Width() + x - t.roi.left];
        if ((long long)t.v * t.hh == 1 || s.count < 2)
            return 0.0f;
        const double var = (s.sums[1] - s.sums[0] * s.sums[0] / double(s.count)) / double(s.count - 1);
        return var < 0 ? 0.0f : float(var);
    });
}

template <class T>
void CheckMedian(const WindowTrial& t, const std::vector<T>& src)
{
    const T sentinel = T(77);
    std::vector<T> dst(std::size_t(t.dw) * t.dh, sentinel);
    ImgFltMedian(src.data(), t.w, t.h, t.region, dst.data(), t.dw, t.dh, t.dregion, t.nx, t.ny);
    if (!Writes(t))
        return ExpectResults(t, dst, sentinel, false, [](int, int) { return T(); });
    ExpectResults(t, dst, sentinel, true, [&](int x, int y) {
        auto samples = WindowSamples(src.data(), t.w, ClippedWindow(x, y, t.v, t.hh, t.roi));
        // NaN ranks above every number.
        const auto less = [](T a, T b) {
            if constexpr (std::is_floating_point_v<T>)
                return std::isnan(b) ? !std::isnan(a) : a < b;
            else
                return a < b;
        };
        std::nth_element(samples.begin(), samples.begin() + samples.size() / 2, samples.end(), less);
        const T m = samples[samples.size() / 2];
        // -0 and +0 are equal to the selection: either may come out.
        const T got = dst[std::size_t(t.dregion.top + y - t.roi.top) * t.dw + t.dregion.left + x - t.roi.left];
        return (m == 0 && got == 0) ? got : m;
    });
}

void BoxTrial(Random& rnd, const WindowTrial& t)
{
    const int n = t.w * t.h;
    const auto floats = rnd.Floats(n);
    const auto bytes = rnd.Bytes(n);
    CheckMean<float, float>(t, floats);
    CheckMean<unsigned char, unsigned char>(t, bytes);
    std::vector<double> doubles(floats.begin(), floats.end());
    for (double& d : doubles)
        d += rnd.Chance(0.5) ? 1.0 / 3 : 0.0;
    CheckMean<double, double>(t, doubles);
    std::vector<int> ints(static_cast<std::size_t>(n));
    for (int& i : ints)
        i = rnd.Chance(0.1) ? (rnd.Chance(0.5) ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min())
                            : rnd.Int(-1000, 1000);
    CheckMean<int, double>(t, ints);
    CheckVariance(t, floats);

    // Weights in an image of their own, their region at another corner.
    const int ww = std::max(t.roi.Width(), 1) + rnd.Int(0, 3), wh = std::max(t.roi.Height(), 1) + rnd.Int(0, 3);
    const int wl = rnd.Int(0, ww - std::max(t.roi.Width(), 1)), wt = rnd.Int(0, wh - std::max(t.roi.Height(), 1));
    const CRect<int> wregion(wl, wt, wl + t.roi.Width(), wt + t.roi.Height());
    auto weights = rnd.Floats(ww * wh);
    for (float& x : weights)
        if (rnd.Chance(0.3))
            x = 0;
    CheckWeightedMean<float>(t, floats, weights, ww, wregion);
    // Byte quotients stay in range with weights that are not negative.
    for (float& x : weights)
        x = rnd.Chance(0.3) ? 0.0f : float(rnd.Int(0, 3)) * (rnd.Chance(0.5) ? 1.0f : 0.37f);
    CheckWeightedMean<unsigned char>(t, bytes, weights, ww, wregion);
}

void MedianTrial(Random& rnd, const WindowTrial& t)
{
    CheckMedian<float>(t, rnd.Floats(t.w * t.h));
    CheckMedian<unsigned char>(t, rnd.Bytes(t.w * t.h));
}

// Many small images, then a few large enough for several tiles and strips of the sliding sums.
template <class Run>
void RunTrials(unsigned seed, Run&& run)
{
    Random rnd(seed);
    for (int trial = 0; trial < 406; ++trial) {
        const WindowTrial t = rnd.NewTrial(trial < 400 ? 22 : 300);
        SCOPED_TRACE(testing::Message() << "trial " << trial << ": " << Describe(t));
        run(rnd, t);
        if (testing::Test::HasFatalFailure())
            return;
    }
}

}  // namespace

TEST(WindowCrossCheck, BoxFiltersMatchPlainSums)
{
    RunTrials(20240611, BoxTrial);
}

TEST(WindowCrossCheck, MediansMatchSelections)
{
    RunTrials(777, MedianTrial);
}
