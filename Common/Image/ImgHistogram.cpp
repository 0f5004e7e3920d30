#include "Image/ImgHistogram.h"

#include "Foundation/MatrixStat.h"
#include "Image/ImgStatistics.h"
#include "Image/PixelCast.h"
#include "Image/Region.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace QOR {

namespace {

// The bin of a scaled offset t = (v - lo) * s: trunc(t) held to 0..n-1; NaN goes to bin 0.
// Written as two selects so that the pixel loop has no data-dependent branch.
inline int BinOf(double t, double lastBin)
{
    t = t > 0 ? t : 0;
    t = t < lastBin ? t : lastBin;
    return static_cast<int>(t);
}

// The grey range [lo, hi] of a region and its 256-bin histogram; false for an empty region.
template <class T>
bool RegionHistogram256(const T* img, int w, int h, const CRect<int>& roi, T* lo, T* hi, int* bins)
{
    if (ClipToImage(w, h, roi).IsEmpty())
        return false;
    ImgMinMax(img, w, h, roi, lo, hi);
    std::fill(bins, bins + 256, 0);
    ImgHistogram(img, w, h, roi, *lo, *hi, bins, 256);
    return true;
}

}  // namespace

template <class T>
void ImgHistogram(const T* img, int w, int h, const CRect<int>& roi, T lo, T hi, int* bins, int n)
{
    const CRect<int> r = ClipToImage(w, h, roi);
    if (!(lo < hi) || n < 1)
        return;
    std::fill(bins, bins + n, 0);
    const double s = n / PixelDifference(hi, lo);
    const double lastBin = n - 1;
    if constexpr (sizeof(T) == 1) {
        // 256 possible values: map each once, then count through the table.
        std::array<int, 256> binOfValue;
        for (int v = 0; v < 256; ++v)
            binOfValue[size_t(v)] = BinOf(PixelDifference(T(v), lo) * s, lastBin);
        for (int y = r.top; y < r.bottom; ++y) {
            const T* row = img + ptrdiff_t(y) * w;
            for (int x = r.left; x < r.right; ++x)
                ++bins[binOfValue[static_cast<unsigned char>(row[x])]];
        }
    } else {
        // Bin indices of a run of pixels first (a loop the compiler vectorises), then counting.
        constexpr int kRun = 1024;
        int index[kRun];
        for (int y = r.top; y < r.bottom; ++y) {
            const T* row = img + ptrdiff_t(y) * w;
            for (int x0 = r.left; x0 < r.right; x0 += kRun) {
                const int count = std::min(kRun, r.right - x0);
                for (int i = 0; i < count; ++i)
                    index[i] = BinOf(PixelDifference(row[x0 + i], lo) * s, lastBin);
                for (int i = 0; i < count; ++i)
                    ++bins[index[i]];
            }
        }
    }
}

template <class T>
void ImgHistoEqu(T* img, int w, int h, const CRect<int>& roi, T lo, T hi, int n)
{
    const CRect<int> r = ClipToImage(w, h, roi);
    if (!(lo < hi) || n < 1 || r.IsEmpty())
        return;
    std::vector<int> bins(size_t(n), 0);
    ImgHistogram(img, w, h, roi, lo, hi, bins.data(), n);
    const double area = double(r.Width()) * double(r.Height());
    std::vector<double> cumulative(static_cast<size_t>(n));
    double running = 0;
    for (int i = 0; i < n; ++i) {
        running += bins[size_t(i)] / area;
        cumulative[size_t(i)] = running;
    }
    const double range = PixelDifference(hi, lo);
    const double factor = (n - 1) / range;
    for (int y = r.top; y < r.bottom; ++y) {
        T* row = img + ptrdiff_t(y) * w;
        for (int x = r.left; x < r.right; ++x) {
            if (std::isnan(row[x]))
                continue;
            const double t = factor * PixelDifference(row[x], lo);
            const int j = t >= n - 1 ? n - 1 : (t > 0 ? static_cast<int>(t) : 0);
            row[x] = static_cast<T>(cumulative[size_t(j)] * range + double(lo));
        }
    }
}

template <class T>
void ImgClampExtreme(T* img, int w, int h, const CRect<int>& roi, double lowFraction, double highFraction,
                     T* lower, T* upper)
{
    const CRect<int> r = ClipToImage(w, h, roi);
    const double p = lowFraction > 0 ? std::min(lowFraction, 1.0) : 0.0;
    const double q = 1 - (highFraction > 0 ? std::min(highFraction, 1.0) : 0.0);
    if (!lower && !upper && 1 - q + p == 0)
        return;
    std::array<int, 256> bins;
    T m, M;
    if (!RegionHistogram256(img, w, h, roi, &m, &M, bins.data())) {
        if (lower)
            *lower = T(0);
        if (upper)
            *upper = T(0);
        return;
    }
    T lowLimit = m, highLimit = M;
    if (M > m) {
        const int total = r.Width() * r.Height();
        const T L = Percentile<T>(bins.data(), 256, m, M, total, p);
        const T H = Percentile<T>(bins.data(), 256, m, M, total, q);
        if (L < H) {
            lowLimit = L;
            highLimit = H;
        } else {
            lowLimit = highLimit = T((L + H) * T(0.5));
        }
        for (int y = r.top; y < r.bottom; ++y) {
            T* row = img + ptrdiff_t(y) * w;
            for (int x = r.left; x < r.right; ++x) {
                if (row[x] < lowLimit)
                    row[x] = lowLimit;
                else if (row[x] > highLimit)
                    row[x] = highLimit;
            }
        }
    }
    if (lower)
        *lower = lowLimit;
    if (upper)
        *upper = highLimit;
}

template <class T>
T ImgThre_TwoPeak(const T* img, int w, int h, const CRect<int>& roi)
{
    std::array<int, 256> bins;
    T m, M;
    if (!RegionHistogram256(img, w, h, roi, &m, &M, bins.data()))
        return T(0);
    if (!(M > m))
        return m;
    int e = 0;
    for (int i = 1; i < 256; ++i)
        if (bins[size_t(i)] > bins[size_t(e)])
            e = i;
    int g = 0;
    int64_t best = 0;
    for (int i = 0; i < 256; ++i) {
        const int64_t score = int64_t(i - e) * int64_t(i - e) * bins[size_t(i)];
        if (score > best) {
            best = score;
            g = i;
        }
    }
    return static_cast<T>(double(m) + (double(M) - double(m)) * ((g + e) * 0.5 / 256));
}

template <class T>
T ImgThre_IterSel(const T* img, int w, int h, const CRect<int>& roi)
{
    std::array<int, 256> bins;
    T m, M;
    if (!RegionHistogram256(img, w, h, roi, &m, &M, bins.data()))
        return T(0);
    if (!(M > m))
        return m;
    const double d = (double(M) - double(m)) / 256;
    T t = static_cast<T>(double(m) + 128 * d);
    if (std::fabs(double(t) - double(m)) <= d)
        return t;
    // Rounding can make the threshold cycle between a few values; stop at the first repeat
    // and after a bounded number of rounds.
    constexpr int kMaxRounds = 1000;
    std::vector<T> seen{t};
    for (int round = 0; round < kMaxRounds; ++round) {
        const double rel = double(T(t - m)) / d;
        const int i = rel >= 256 ? 256 : (rel > -1 ? static_cast<int>(rel) : -1);
        double lowSum = 0, lowCount = 0, highSum = 0, highCount = 0;
        for (int j = 0; j < 256; ++j) {
            const double grey = double(m) + j * d;
            if (j < i) {
                lowSum += bins[size_t(j)] * grey;
                lowCount += bins[size_t(j)];
            } else if (j > i) {
                highSum += bins[size_t(j)] * grey;
                highCount += bins[size_t(j)];
            }
        }
        const double lowMean = (i <= 0 || lowCount == 0) ? double(m) : lowSum / lowCount;
        const double highMean = (i >= 255 || highCount == 0) ? double(M) : highSum / highCount;
        const T next = static_cast<T>((lowMean + highMean) * 0.5);
        if (!(std::fabs(double(next) - double(t)) > d))
            return next;
        if (std::find(seen.begin(), seen.end(), next) != seen.end())
            return next;
        seen.push_back(next);
        t = next;
    }
    return t;
}

template void ImgHistogram<unsigned char>(const unsigned char*, int, int, const CRect<int>&, unsigned char,
                                          unsigned char, int*, int);
template void ImgHistogram<float>(const float*, int, int, const CRect<int>&, float, float, int*, int);
template void ImgHistogram<double>(const double*, int, int, const CRect<int>&, double, double, int*, int);
template void ImgHistoEqu<float>(float*, int, int, const CRect<int>&, float, float, int);
template void ImgClampExtreme<float>(float*, int, int, const CRect<int>&, double, double, float*, float*);
template float ImgThre_TwoPeak<float>(const float*, int, int, const CRect<int>&);
template float ImgThre_IterSel<float>(const float*, int, int, const CRect<int>&);

}  // namespace QOR
