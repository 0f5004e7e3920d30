#include "Image/ImgStatistics.h"

#include "Image/PixelCast.h"
#include "Image/Region.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <type_traits>
#include <vector>

namespace QOR {

namespace {

// The square of a pixel as it enters the sum of squares: float squares are rounded to float.
template <class T>
double Square(T v)
{
    if constexpr (std::is_same_v<T, float>)
        return double(v * v);
    else
        return double(v) * double(v);
}

// The running minimum and maximum: strict tests, so ties and NaN change nothing.
template <class T>
void TakeMinMax(T v, T* lo, T* hi)
{
    if (*lo > v)
        *lo = v;
    if (v > *hi)
        *hi = v;
}

template <class T>
T MeanToPixel(double mean)
{
    return StorePixel<T>(mean);
}

}  // namespace

template <class T>
void ImgMinMax(const T* img, int w, int h, const CRect<int>& roi, T* minimum, T* maximum)
{
    // Plain char pixels compare as signed 8-bit values, also where char itself is unsigned.
    if constexpr (std::is_same_v<T, char>) {
        ImgMinMax(reinterpret_cast<const signed char*>(img), w, h, roi, reinterpret_cast<signed char*>(minimum),
                  reinterpret_cast<signed char*>(maximum));
        return;
    }
    const CRect<int> r = ClipToImage(w, h, roi);
    if (r.IsEmpty()) {
        *minimum = T(0);
        *maximum = T(0);
        return;
    }
    T lo = img[ptrdiff_t(r.top) * w + r.left];
    T hi = lo;
    for (int y = r.top; y < r.bottom; ++y) {
        const T* row = img + ptrdiff_t(y) * w;
        for (int x = r.left; x < r.right; ++x)
            TakeMinMax(row[x], &lo, &hi);
    }
    *minimum = lo;
    *maximum = hi;
}

template <class T>
T ImgMin(const T* img, int w, int h, const CRect<int>& roi)
{
    T lo, hi;
    ImgMinMax(img, w, h, roi, &lo, &hi);
    return lo;
}

template <class T>
T ImgMax(const T* img, int w, int h, const CRect<int>& roi)
{
    T lo, hi;
    ImgMinMax(img, w, h, roi, &lo, &hi);
    return hi;
}

template <class T>
T ImgMean(const T* img, int w, int h, const CRect<int>& roi)
{
    const CRect<int> r = ClipToImage(w, h, roi);
    if (r.IsEmpty())
        return T(0);
    double sum = 0;
    for (int y = r.top; y < r.bottom; ++y) {
        const T* row = img + ptrdiff_t(y) * w;
        for (int x = r.left; x < r.right; ++x)
            sum += double(row[x]);
    }
    return MeanToPixel<T>(sum / (double(r.Width()) * double(r.Height())));
}

template <class T>
T ImgMedian(const T* img, int w, int h, const CRect<int>& roi)
{
    const CRect<int> r = ClipToImage(w, h, roi);
    if (r.IsEmpty())
        return T(0);
    std::vector<T> values;
    values.reserve(size_t(r.Width()) * size_t(r.Height()));
    for (int y = r.top; y < r.bottom; ++y) {
        const T* row = img + ptrdiff_t(y) * w;
        values.insert(values.end(), row + r.left, row + r.right);
    }
    // A strict weak order even with NaN present (plain < is not one, and selection would
    // then run past the buffer); without NaN it is the ordinary less-than.
    auto less = [](T a, T b) {
        if constexpr (std::is_floating_point_v<T>)
            return a < b || (std::isnan(b) && !std::isnan(a));
        else
            return a < b;
    };
    const auto mid = values.begin() + ptrdiff_t(values.size() / 2);
    std::nth_element(values.begin(), mid, values.end(), less);
    return *mid;
}

template <class T>
double ImgStdDev(const T* img, int w, int h, const CRect<int>& roi)
{
    const CRect<int> r = ClipToImage(w, h, roi);
    if (r.IsEmpty())
        return 0;
    double sum = 0, sumSq = 0;
    for (int y = r.top; y < r.bottom; ++y) {
        const T* row = img + ptrdiff_t(y) * w;
        for (int x = r.left; x < r.right; ++x) {
            sum += double(row[x]);
            sumSq += Square(row[x]);
        }
    }
    const double n = double(r.Width()) * double(r.Height());
    if (n < 2)
        return 0;
    double v = (sumSq - sum * sum / n) / (n - 1);
    if (v < 0)
        v = 0;
    return std::sqrt(v);
}

template <class T>
void ImgStatistics(const T* img, int w, int h, const CRect<int>& roi, T* minimum, T* maximum, T* mean,
                   double* stdDev)
{
    const CRect<int> r = ClipToImage(w, h, roi);
    if (r.IsEmpty()) {
        *minimum = *maximum = *mean = T(0);
        *stdDev = 0;
        return;
    }
    T lo = img[ptrdiff_t(r.top) * w + r.left];
    T hi = lo;
    double sum = 0, sumSq = 0;
    for (int y = r.top; y < r.bottom; ++y) {
        const T* row = img + ptrdiff_t(y) * w;
        for (int x = r.left; x < r.right; ++x) {
            const T v = row[x];
            TakeMinMax(v, &lo, &hi);
            sum += double(v);
            sumSq += Square(v);
        }
    }
    const double n = double(r.Width()) * double(r.Height());
    *minimum = lo;
    *maximum = hi;
    *mean = MeanToPixel<T>(sum / n);
    double sd = 0;
    if (n >= 2) {
        const double t = sumSq - sum * sum / n;
        if (t > 0)
            sd = std::sqrt(t / (n - 1));
    }
    *stdDev = sd;
}

template <class T>
T ImgBoundaryMean(const T* img, int w, int h, const CRect<int>& roi)
{
    if constexpr (std::is_same_v<T, char>)
        return static_cast<char>(ImgBoundaryMean(reinterpret_cast<const signed char*>(img), w, h, roi));
    const CRect<int> r = ClipToImage(w, h, roi);
    if (r.IsEmpty())
        return T(0);
    const int width = r.Width(), height = r.Height();
    double sum = 0;
    const T* top = img + ptrdiff_t(r.top) * w;
    const T* bottom = img + ptrdiff_t(r.bottom - 1) * w;
    for (int x = r.left; x < r.right; ++x)
        sum += double(top[x]) + double(bottom[x]);
    for (int y = r.top + 1; y <= r.bottom - 2; ++y) {
        const T* row = img + ptrdiff_t(y) * w;
        sum += double(row[r.left]) + double(row[r.right - 1]);
    }
    const double divisor = 2.0 * (double(width) + double(std::max(0, height - 2)));
    return MeanToPixel<T>(sum / divisor);
}

void ArrayMinMax(const std::vector<float>& v, float* minimum, float* maximum)
{
    ImgMinMax<float>(v.data(), int(v.size()), 1, CRect<int>(0, 0, int(v.size()), 1), minimum, maximum);
}

template void ImgMinMax<float>(const float*, int, int, const CRect<int>&, float*, float*);
template void ImgMinMax<signed char>(const signed char*, int, int, const CRect<int>&, signed char*, signed char*);
template void ImgMinMax<char>(const char*, int, int, const CRect<int>&, char*, char*);
template void ImgMinMax<double>(const double*, int, int, const CRect<int>&, double*, double*);
// The 8-bit gamma curve and the 16-bit dot screen span the region's own range.
template void ImgMinMax<short>(const short*, int, int, const CRect<int>&, short*, short*);
template void ImgMinMax<unsigned char>(const unsigned char*, int, int, const CRect<int>&, unsigned char*,
                                       unsigned char*);

template short ImgMin<short>(const short*, int, int, const CRect<int>&);
template float ImgMin<float>(const float*, int, int, const CRect<int>&);
template float ImgMax<float>(const float*, int, int, const CRect<int>&);
template float ImgMean<float>(const float*, int, int, const CRect<int>&);
template float ImgMedian<float>(const float*, int, int, const CRect<int>&);
template double ImgStdDev<float>(const float*, int, int, const CRect<int>&);
template double ImgStdDev<double>(const double*, int, int, const CRect<int>&);
template void ImgStatistics<float>(const float*, int, int, const CRect<int>&, float*, float*, float*, double*);
template void ImgStatistics<double>(const double*, int, int, const CRect<int>&, double*, double*, double*,
                                    double*);
template signed char ImgBoundaryMean<signed char>(const signed char*, int, int, const CRect<int>&);
template char ImgBoundaryMean<char>(const char*, int, int, const CRect<int>&);
template float ImgBoundaryMean<float>(const float*, int, int, const CRect<int>&);

}  // namespace QOR
