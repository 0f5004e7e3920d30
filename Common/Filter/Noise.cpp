/*
 * Measures the region's signal in a first pass and adds uniform noise scaled to it in a second, so
 * the noise cannot feed back into its own amplitude.
 */
#include "Filter/Noise.h"

#include "Foundation/NR.h"
#include "Image/Region.h"

#include <cmath>
#include <cstddef>

namespace QOR {

template <class T>
bool ImgNoise(T* img, int w, int h, const CRect<int>& region, double ratio, int& seed)
{
    const CRect<int> roi = ClipToImage(w, h, region);
    if (roi.IsEmpty())
        return false;
    double squares = 0;
    for (int y = roi.top; y < roi.bottom; ++y) {
        const T* row = img + std::ptrdiff_t(y) * w;
        for (int x = roi.left; x < roi.right; ++x)
            squares += double(T(row[x] * row[x]));
    }
    const double rms = std::sqrt(squares / (double(roi.Width()) * double(roi.Height())));
    // A root mean square of 10 and a ratio of 20 give 1.732 * 10 / 10 = 1.732.
    const double amplitude = std::sqrt(3.0) * rms / std::pow(10.0, ratio / 20);
    // Written as !(rms > 0) so that a NaN is refused too, before a pixel changes or seed is drawn
    // from.
    if (!(rms > 0) || !std::isfinite(amplitude))
        return false;
    for (int y = roi.top; y < roi.bottom; ++y) {
        T* row = img + std::ptrdiff_t(y) * w;
        for (int x = roi.left; x < roi.right; ++x)
            row[x] += T((2 * NR::ran1(seed) - 1) * amplitude);
    }
    return true;
}

template bool ImgNoise<float>(float*, int, int, const CRect<int>&, double, int&);

}  // namespace QOR
