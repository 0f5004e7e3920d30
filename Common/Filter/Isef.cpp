/*
 * Smooths a region by sending each row, then each column of the row results, through one line
 * routine that adds a forward and a backward recursion. The two scratch vectors serve all lines of
 * a pass and hold one entry per sample, so they are resized between the passes.
 */
#include "Filter/Isef.h"

#include "Image/PixelCast.h"
#include "Image/Region.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace QOR {

namespace {

// One line of n samples, `step` elements apart, filtered in place.
template <class T>
void IsefLine(T* line, std::ptrdiff_t step, int n, double g, double a1, double a2, std::vector<double>& causal,
              std::vector<double>& anti)
{
    causal[0] = a1 * double(line[0]);
    for (int k = 1; k < n; ++k)
        causal[k] = g * causal[k - 1] + a1 * double(line[k * step]);
    // Both recursions must finish before the samples are overwritten below. This one starts from
    // a2 = g * a1, so that adding anti[k + 1] counts sample k only once: with g = 0.5 a lone 9
    // leaves about 3 in place and 1.5 on either side.
    anti[n - 1] = a2 * double(line[(n - 1) * step]);
    for (int k = n - 2; k >= 0; --k)
        anti[k] = g * anti[k + 1] + a2 * double(line[k * step]);
    for (int k = 0; k < n - 1; ++k)
        line[k * step] = StorePixel<T>(causal[k] + anti[k + 1]);
    // No sample follows the last one, so it has no backward part.
    line[(n - 1) * step] = StorePixel<T>(causal[n - 1]);
}

}  // namespace

template <class T>
void ImgFltISEF(T* img, int w, int h, const CRect<int>& region, double b)
{
    const CRect<int> roi = ClipToImage(w, h, region);
    if (roi.IsEmpty())
        return;
    const double g = !(b > 0) ? 0.0 : (b > 1 ? 1.0 : b);  // NaN counts as 0
    const double a1 = (1 - g) / (1 + g);
    const double a2 = g * a1;
    const int width = roi.Width(), height = roi.Height();
    std::vector<double> causal(static_cast<std::size_t>(width)), anti(static_cast<std::size_t>(width));
    for (int y = roi.top; y < roi.bottom; ++y)
        IsefLine(img + std::ptrdiff_t(y) * w + roi.left, 1, width, g, a1, a2, causal, anti);
    causal.resize(std::size_t(height));
    anti.resize(std::size_t(height));
    for (int x = roi.left; x < roi.right; ++x)
        IsefLine(img + std::ptrdiff_t(roi.top) * w + x, w, height, g, a1, a2, causal, anti);
}

template void ImgFltISEF<unsigned char>(unsigned char*, int, int, const CRect<int>&, double);
template void ImgFltISEF<float>(float*, int, int, const CRect<int>&, double);

}  // namespace QOR
