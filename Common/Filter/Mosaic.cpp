/*
 * Replaces blocks of pixels by their mean, in place. Cells do not overlap and a cell is summed
 * completely before it is filled, so the means come from original pixels without a second buffer.
 */
#include "Filter/Mosaic.h"

#include "Image/PixelCast.h"
#include "Image/Region.h"

#include <algorithm>
#include <cstddef>

namespace QOR {

template <class T>
void ImgMosaic(T* img, int w, int h, const CRect<int>& region, int cw, int ch)
{
    const CRect<int> roi = ClipToImage(w, h, region);
    if (cw <= 1 && ch <= 1)
        return;
    const int cellW = cw > 0 ? cw : 1, cellH = ch > 0 ? ch : 1;
    const CRect<int> image(0, 0, w, h);
    // The counters are long long because adding a huge cell size to a position inside the image
    // would overflow int.
    for (long long top = roi.top; top < roi.bottom; top += cellH) {
        for (long long left = roi.left; left < roi.right; left += cellW) {
            const CRect<int> cell = image & CRect<int>(int(left), int(top), int(std::min<long long>(left + cellW, w)),
                                                       int(std::min<long long>(top + cellH, h)));
            double sum = 0;
            for (int y = cell.top; y < cell.bottom; ++y)
                for (int x = cell.left; x < cell.right; ++x)
                    sum += double(img[std::ptrdiff_t(y) * w + x]);
            // Cells start inside the clipped region, so they hold at least one pixel and the
            // divisor is not zero.
            const T mean = StorePixel<T>(sum / double((long long)cell.Width() * cell.Height()));
            for (int y = cell.top; y < cell.bottom; ++y)
                std::fill(img + std::ptrdiff_t(y) * w + cell.left, img + std::ptrdiff_t(y) * w + cell.right, mean);
        }
    }
}

template void ImgMosaic<float>(float*, int, int, const CRect<int>&, int, int);

}  // namespace QOR
