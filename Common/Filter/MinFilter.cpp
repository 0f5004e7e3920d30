#include "Filter/MinFilter.h"

#include "Image/Region.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace QOR {

namespace {

// Minimum over [i - before, i + after] of n values read at in[i * inStride], cut to 0 .. n - 1,
// written to out[i * outStride]. The line is padded with the type's maximum on both sides so
// that every window has the full length L; blocks of L values then give the minimum of any
// window as the smaller of a block's suffix minimum and the next block's prefix minimum.
template <class T>
void RunningMin(const T* in, size_t inStride, int n, int before, int after, T* out, size_t outStride,
                std::vector<T>& padded, std::vector<T>& prefix, std::vector<T>& suffix)
{
    // A window reaching past both ends of the line is cut to it anyway.
    before = std::min(before, n);
    after = std::min(after, n);
    const T far = std::numeric_limits<T>::max();
    const int length = before + after + 1;
    const int total = n + before + after;
    const int blocks = (total + length - 1) / length;
    const size_t size = size_t(blocks) * size_t(length);
    padded.assign(size, far);
    for (int i = 0; i < n; ++i)
        padded[size_t(before + i)] = in[size_t(i) * inStride];
    prefix.resize(size);
    suffix.resize(size);
    for (size_t b = 0; b < size; b += size_t(length)) {
        prefix[b] = padded[b];
        for (size_t k = 1; k < size_t(length); ++k)
            prefix[b + k] = std::min(prefix[b + k - 1], padded[b + k]);
        const size_t last = b + size_t(length) - 1;
        suffix[last] = padded[last];
        for (size_t k = last; k > b; --k)
            suffix[k - 1] = std::min(suffix[k], padded[k - 1]);
    }
    // Output i's window covers padded[i .. i + length - 1].
    for (int i = 0; i < n; ++i) {
        const size_t s = size_t(i), e = s + size_t(length) - 1;
        out[size_t(i) * outStride] = std::min(suffix[s], prefix[e]);
    }
}

}  // namespace

template <class T>
void ImgFltMin(const T* src, int w, int h, const CRect<int>& region, T* dst, int dw, int dh,
               const CRect<int>& dregion, int windowW, int windowH)
{
    if (windowW < 1 || windowH < 1)
        return;
    SRegionPair pair;
    if (!PairRegions(w, h, region, dw, dh, dregion, &pair))
        return;
    // The written block starts at the source region's corner; when the destination cuts it
    // short, windows still reach the region's source pixels beyond the block.
    const CRect<int> r = ClipToImage(w, h, region);
    const int width = r.Width(), cols = pair.cols;
    const int left = (windowW - 1) / 2, right = windowW / 2;
    const int up = (windowH - 1) / 2, down = windowH / 2;
    const int rows = std::min(r.Height(), pair.rows + down);
    std::vector<T> padded, prefix, suffix;

    // Row pass: the minima along every row the column windows reach, full region width.
    std::vector<T> rowMin(size_t(rows) * size_t(width));
    for (int y = 0; y < rows; ++y)
        RunningMin(src + size_t(r.top + y) * size_t(w) + size_t(r.left), 1, width, left, right,
                   &rowMin[size_t(y) * size_t(width)], 1, padded, prefix, suffix);

    // Column pass over the written columns, a strip of columns at a time gathered into
    // contiguous lines so that the walk down the rows stays in cache.
    constexpr int kStrip = 32;
    std::vector<T> strip(size_t(kStrip) * size_t(rows)), column(static_cast<size_t>(rows));
    for (int x0 = 0; x0 < cols; x0 += kStrip) {
        const int n = std::min(kStrip, cols - x0);
        for (int y = 0; y < rows; ++y) {
            const T* in = &rowMin[size_t(y) * size_t(width) + size_t(x0)];
            for (int k = 0; k < n; ++k)
                strip[size_t(k) * size_t(rows) + size_t(y)] = in[k];
        }
        for (int k = 0; k < n; ++k) {
            RunningMin(&strip[size_t(k) * size_t(rows)], 1, rows, up, down, column.data(), 1, padded, prefix, suffix);
            std::copy(column.begin(), column.begin() + pair.rows, &strip[size_t(k) * size_t(rows)]);
        }
        for (int y = 0; y < pair.rows; ++y) {
            T* out = dst + size_t(pair.dy + y) * size_t(dw) + size_t(pair.dx + x0);
            for (int k = 0; k < n; ++k)
                out[k] = strip[size_t(k) * size_t(rows) + size_t(y)];
        }
    }
}

template void ImgFltMin<int64_t>(const int64_t*, int, int, const CRect<int>&, int64_t*, int, int, const CRect<int>&,
                                 int, int);

}  // namespace QOR
