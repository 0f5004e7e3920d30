#include "Filter/MedianFilter.h"

#include "Filter/BoxFrame.h"
#include "Filter/FilterReference.h"
#include "Filter/MedianFilterParts.h"
#include "Foundation/Parallel.h"
#include "Foundation/Simd.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace QOR {

namespace MedianParts {
namespace {

// The medians of part pixel by pixel, each window's samples ranked on their own by the rule of
// the sliding forms (keys, ties in row order): for the thin bands around the interior of small
// windows, where sliding costs more than it saves.
template <class T>
void MedianDirect(const T* src, int w, const CRect<int>& roi, const CRect<int>& part, int v, int hh,
                  const SMedianOut<T>& out)
{
    const SBoxReach reach(v, hh);
    std::vector<std::uint64_t> keys(std::size_t(v) * std::size_t(hh));
    for (int y = part.top; y < part.bottom; ++y) {
        const int r0 = reach.R0(y, roi), r1 = reach.R1(y, roi);
        for (int x = part.left; x < part.right; ++x) {
            const int c0 = reach.C0(x, roi), c1 = reach.C1(x, roi);
            std::uint32_t n = 0;
            for (int r = r0; r <= r1; ++r)
                for (int c = c0; c <= c1; ++c, ++n)
                    keys[n] = (std::uint64_t(RankKey(src[std::ptrdiff_t(r) * w + c])) << 32) | n;
            // Keys are distinct (the sample's place is in them): a short window is simply sorted.
            if (n <= 9)
                for (std::uint32_t i = 1; i < n; ++i)
                    for (std::uint32_t j = i; j > 0 && keys[j] < keys[j - 1]; --j)
                        std::swap(keys[j], keys[j - 1]);
            else
                std::nth_element(keys.begin(), keys.begin() + n / 2, keys.begin() + n);
            const std::uint32_t at = std::uint32_t(keys[n / 2]), cols = std::uint32_t(c1 - c0 + 1);
            out.At(part, x, y) = src[std::ptrdiff_t(r0 + int(at / cols)) * w + c0 + int(at % cols)];
        }
    }
}

// The medians of part pixel by pixel from byte windows of at most 9 samples, each window's
// samples sorted on their own: for the thin bands around the interior of 3 x 3 windows. Bytes
// need no ranking keys: sorting them as they are keeps the bands from costing a tenth of the
// whole 3 x 3 median, as MedianDirect's keys would.
void MedianDirectBytes(const unsigned char* src, int w, const CRect<int>& roi, const CRect<int>& part, int v, int hh,
                       const SMedianOut<unsigned char>& out)
{
    const SBoxReach reach(v, hh);
    for (int y = part.top; y < part.bottom; ++y) {
        const int r0 = reach.R0(y, roi), r1 = reach.R1(y, roi);
        for (int x = part.left; x < part.right; ++x) {
            const int c0 = reach.C0(x, roi), c1 = reach.C1(x, roi);
            unsigned char samples[9];
            int n = 0;
            for (int r = r0; r <= r1; ++r)
                for (int c = c0; c <= c1; ++c) {
                    // Insertion: equal bytes are the same sample whatever their order.
                    const unsigned char value = src[std::ptrdiff_t(r) * w + c];
                    int j = n++;
                    for (; j > 0 && samples[j - 1] > value; --j)
                        samples[j] = samples[j - 1];
                    samples[j] = value;
                }
            out.At(part, x, y) = samples[n / 2];
        }
    }
}

template <int N, class T>
void MedianBandSmallBaseline(const T* src, int w, int x0, int x1, int ya, int yb, const SBandRows<T>& out)
{
    MedianBandSmall<N, T, false>(src, w, x0, x1, ya, yb, out);
}

// The interior of a 3 x 3 or 5 x 5 median by the networks, in row bands, then the border bands
// by the sliding histograms. False when the window is not one of those.
template <class T>
bool MedianSmall(const T* src, int w, const CRect<int>& roi, const CRect<int>& part, int v, int hh,
                 const SMedianOut<T>& out)
{
    if (v != hh || (v != 3 && v != 5))
        return false;
    const SBoxReach reach(v, hh);
    const CRect<int> interior(std::max(part.left, roi.left + reach.ax), std::max(part.top, roi.top + reach.ay),
                              std::min(part.right, roi.right - reach.bx), std::min(part.bottom, roi.bottom - reach.by));
    // The pixels of part left and right of the interior, in the rows [ya, yb), and above and
    // below it (whole rows). Floats: ranking a sliding tile costs more than ranking each window
    // of a thin band.
    const auto sides = [&](const CRect<int>& band) {
        if (band.IsEmpty())
            return;
        const SMedianOut<T> bandOut{out.dst, out.dw, out.left + band.left - part.left, out.top + band.top - part.top};
        if constexpr (std::is_same_v<T, float>)
            MedianDirect(src, w, roi, band, v, hh, bandOut);
        else if (v == 3)
            MedianDirectBytes(src, w, roi, band, v, hh, bandOut);
        else
            MedianRect(src, w, roi, band, v, hh, bandOut);
    };
    if (!interior.IsEmpty()) {
        const bool avx2 = UseAvx2();
        const SBandRows<T> rowOut{out, part, interior.left};
        // The side columns of a few rows right after those rows, while their samples are still
        // in the cache (a column on its own reads a new line of memory at every pixel).
        constexpr int kSideRows = 16;
        ForEachRowBand(interior.Height(), 32, [&](int a, int b) {
            for (int ya = interior.top + a; ya < interior.top + b; ya += kSideRows) {
                const int yb = std::min(ya + kSideRows, interior.top + b);
                if (v == 3)
                    (avx2 ? MedianBandSmallAvx2<3, T> : MedianBandSmallBaseline<3, T>)(src, w, interior.left,
                                                                                      interior.right, ya, yb, rowOut);
                else
                    (avx2 ? MedianBandSmallAvx2<5, T> : MedianBandSmallBaseline<5, T>)(src, w, interior.left,
                                                                                      interior.right, ya, yb, rowOut);
                sides(CRect<int>(part.left, ya, interior.left, yb));
                sides(CRect<int>(interior.right, ya, part.right, yb));
            }
        });
    }
    sides(CRect<int>(part.left, part.top, part.right, interior.IsEmpty() ? part.bottom : interior.top));
    if (!interior.IsEmpty())
        sides(CRect<int>(part.left, interior.bottom, part.right, part.bottom));
    return true;
}

// Runs rowOf(row, n, bytesRow, &state) (rowOfAvx2 where AVX2 is there and it is given) over the
// n-float rows of roi on row bands, each band with a State of its own, until a row is refused;
// then merge(state) for each band that got through, one at a time. bytes holds the roi's rows of
// bytes. False when a row or a merge was refused.
template <class State, class Merge>
bool RowsAsBytes(const float* src, int w, const CRect<int>& roi, unsigned char* bytes,
                 bool (*rowOf)(const float*, int, unsigned char*, State*),
                 bool (*rowOfAvx2)(const float*, int, unsigned char*, State*), Merge merge)
{
    const auto row = rowOfAvx2 && UseAvx2() ? rowOfAvx2 : rowOf;
    std::atomic<bool> ok{true};
    std::mutex merging;
    const int rw = roi.Width();
    ForEachRowBand(roi.Height(), 64, [&](int a, int b) {
        State state{};
        for (int y = roi.top + a; y < roi.top + b; ++y) {
            if (!ok.load(std::memory_order_relaxed))
                return;
            if (!row(src + std::ptrdiff_t(y) * w + roi.left, rw, bytes + std::size_t(y - roi.top) * std::size_t(rw),
                     &state)) {
                ok.store(false, std::memory_order_relaxed);
                return;
            }
        }
        std::lock_guard<std::mutex> lock(merging);
        if (!merge(state))
            ok.store(false, std::memory_order_relaxed);
    });
    return ok.load();
}

#if QOR_HAVE_AVX2_CLONES
#define QOR_MEDIAN_AVX2_ROW(f) f
#else
#define QOR_MEDIAN_AVX2_ROW(f) nullptr
#endif

// The levels of a plane that holds at most 256 distinct values, one for each byte k that
// int(value + 0.5) gives: whole numbers 0 ... 255 (a picture's bytes) or grey bytes weighted
// 0.299 0.587 0.114 in single precision. That byte never falls as the value rises,
// so with one value per byte the bytes rank as the values do; values of one byte that differ
// (-0 and +0 included), NaN and values outside [-0.5, 255.5) leave the floats to their own path.
// True with levels[k] the value of byte k (for the bytes that occur) and bytes the roi's bytes,
// rows of roi.Width(); the check and the conversion are one pass over the floats.
bool ByteLevelsOf(const float* src, int w, const CRect<int>& roi, float* levels, unsigned char* bytes)
{
    SSeenLevels merged;
    const auto merge = [&](const SSeenLevels& seen) {
        for (int k = 0; k < 256; ++k) {
            if (seen.level[k] == kUnseenLevel)
                continue;
            if (merged.level[k] != kUnseenLevel && merged.level[k] != seen.level[k])
                return false;
            merged.level[k] = seen.level[k];
        }
        return true;
    };
    const bool consistent =
        RowsAsBytes<SSeenLevels>(src, w, roi, bytes, RowBytes, QOR_MEDIAN_AVX2_ROW(RowBytesAvx2), merge);
    if (!consistent)
        return false;
    for (int k = 0; k < 256; ++k)
        levels[k] = std::bit_cast<float>(merged.level[k] == kUnseenLevel ? 0u : merged.level[k]);
    return true;
}

// The form every value of the region takes, with the region's bytes (rows of roi.Width());
// Table when some value takes neither form, or the region holds values only the whole-number
// form gives beside values only the grey form gives. Every value then has one level a byte: the
// form's level of its byte.
ELevelForm ByteFormOf(const float* src, int w, const CRect<int>& roi, unsigned char* bytes)
{
    unsigned all = 0;
    const bool taken = RowsAsBytes<unsigned>(src, w, roi, bytes, RowFormBytes, QOR_MEDIAN_AVX2_ROW(RowFormBytesAvx2),
                                             [&](unsigned forms) {
                                                 all |= forms;
                                                 return true;
                                             });
    if (!taken || all == (kOnlyWhole | kOnlyGrey))
        return ELevelForm::Table;
    return all == kOnlyGrey ? ELevelForm::Grey : ELevelForm::Whole;
}

#undef QOR_MEDIAN_AVX2_ROW

// Floats of at most one level a byte (see ByteLevelsOf) rank as their bytes do, so their
// medians are the levels of the bytes' medians: the byte kernels take four times as many
// samples per instruction, and their sliding histograms cost the same for any window. Windows
// of up to 3 x 3 samples keep the float networks, which take no longer than the conversions.
// The region is read once, into its bytes, before anything is written: the destination may be
// the source itself. The medians go through strips of bytes small enough to stay in cache
// before they become levels; part starts at roi's corner. False, with nothing written, when the
// float path must run.
bool MedianAsBytes(const float* src, int w, const CRect<int>& roi, const CRect<int>& part, int v, int hh,
                   const SMedianOut<float>& out)
{
    if ((long long)v * hh <= 9)
        return false;
    const int rw = roi.Width(), pw = part.Width();
    // Left uninitialised: the check writes every byte before any is read.
    const std::unique_ptr<unsigned char[]> bytes(new unsigned char[std::size_t(rw) * std::size_t(roi.Height())]);
    // Planes of a known form (nearly every picture's) are checked without a table first.
    const ELevelForm form = ByteFormOf(src, w, roi, bytes.get());
    float levels[256];
    if (form == ELevelForm::Table && !ByteLevelsOf(src, w, roi, levels, bytes.get()))
        return false;
    if (form != ELevelForm::Table)
        for (int k = 0; k < 256; ++k)
            levels[k] = form == ELevelForm::Grey ? GreyLevel(float(k)) : float(k);
#if QOR_HAVE_AVX2_CLONES
    const bool avx2 = UseAvx2();
#endif
    const CRect<int> byteRoi(0, 0, rw, roi.Height());
    const int stripRows = std::max(64, 2 * hh);
    ForEachRowBand(part.Height(), stripRows, [&](int a, int b) {
        // The width as a local of the band: byte stores may alias anything, and a captured width
        // would then be read again at every sample, which keeps the loop scalar.
        const int partWidth = pw;
        std::vector<unsigned char> medians(std::size_t(pw) * std::size_t(stripRows));
        for (int ya = part.top + a; ya < part.top + b; ya += stripRows) {
            const int yb = std::min(ya + stripRows, part.top + b);
            const CRect<int> stripPart(0, ya - roi.top, pw, yb - roi.top);
            const SMedianOut<unsigned char> stripOut{medians.data(), pw, 0, 0};
            if (!MedianSmall(bytes.get(), rw, byteRoi, stripPart, v, hh, stripOut))
                MedianRect(bytes.get(), rw, byteRoi, stripPart, v, hh, stripOut);
            for (int y = ya; y < yb; ++y) {
                const unsigned char* from = medians.data() + std::size_t(y - ya) * std::size_t(partWidth);
                float* to = &out.At(part, part.left, y);
#if QOR_HAVE_AVX2_CLONES
                if (avx2 && form != ELevelForm::Table) {
                    FormLevelsAvx2(from, partWidth, form, to);
                    continue;
                }
#endif
                for (int x = 0; x < partWidth; ++x)
                    to[x] = levels[from[x]];
            }
        }
    });
    return true;
}

}  // namespace
}  // namespace MedianParts

template <class T>
void ImgFltMedian(const T* src, int w, int h, const CRect<int>& region, T* dst, int dw, int dh,
                  const CRect<int>& dregion, int nx, int ny)
{
    CRect<int> roi, droi;
    if (nx <= 0 || ny <= 0 || !SeparateRegions("ImgFltMedian", src, w, h, region, dst, dw, dh, dregion, &roi, &droi))
        return;
    const CRect<int> out = WrittenRect(roi, dw, dh, droi);
    const int v = std::min(nx, roi.Width()), hh = std::min(ny, roi.Height());
    // The sliding windows cut themselves at the region's edges, so the interior and the border
    // bands are one sweep.
    const CRect<int> part(roi.left, roi.top, roi.left + out.Width(), roi.top + out.Height());
    const MedianParts::SMedianOut<T> target{dst, dw, out.left, out.top};
    if constexpr (std::is_same_v<T, float>) {
        if (MedianParts::MedianAsBytes(src, w, roi, part, v, hh, target))
            return;
    }
    if (!MedianParts::MedianSmall(src, w, roi, part, v, hh, target))
        MedianParts::MedianRect(src, w, roi, part, v, hh, target);
}

void ImgFltMedianInPlace(float* plane, int w, int h, int nx, int ny)
{
    if (!plane || w <= 0 || h <= 0 || nx <= 0 || ny <= 0)
        return;
    const CRect<int> all(0, 0, w, h);
    const int v = std::min(nx, w), hh = std::min(ny, h);
    if (MedianParts::MedianAsBytes(plane, w, all, all, v, hh, MedianParts::SMedianOut<float>{plane, w, 0, 0}))
        return;
    const std::vector<float> source(plane, plane + std::size_t(w) * std::size_t(h));
    ImgFltMedian<float>(source.data(), w, h, all, plane, w, h, all, nx, ny);
}

template <class T>
void ImgFltMedianReference(const T* src, int w, int h, const CRect<int>& region, T* dst, int dw, int dh,
                           const CRect<int>& dregion, int nx, int ny)
{
    CRect<int> roi, droi;
    if (nx <= 0 || ny <= 0 || !SeparateRegions("ImgFltMedian", src, w, h, region, dst, dw, dh, dregion, &roi, &droi))
        return;
    const CRect<int> out = WrittenRect(roi, dw, dh, droi);
    const int v = std::min(nx, roi.Width()), hh = std::min(ny, roi.Height());
    const CRect<int> part(roi.left, roi.top, roi.left + out.Width(), roi.top + out.Height());
    MedianParts::MedianRect(src, w, roi, part, v, hh, MedianParts::SMedianOut<T>{dst, dw, out.left, out.top});
}

template <class T>
void ImgFltMedianBorder(const T* src, int w, int h, const CRect<int>& band, T* dst, int dw, int dh,
                        const CRect<int>& dband, int v, int hh, const CRect<int>& region)
{
    SBorderBand f;
    if (BorderBand("ImgFltMedianBorder", src, w, h, band, dst, dw, dh, dband, v, hh, region, kAnywhere, &f))
        MedianParts::MedianRect(src, w, f.roi, f.part, v, hh, MedianParts::SMedianOut<T>{dst, dw, f.out.left, f.out.top});
}

#define QOR_MEDIAN(T)                                                                                          \
    template void ImgFltMedian<T>(const T*, int, int, const CRect<int>&, T*, int, int, const CRect<int>&, int, int); \
    template void ImgFltMedianBorder<T>(const T*, int, int, const CRect<int>&, T*, int, int, const CRect<int>&, int, \
                                        int, const CRect<int>&);                                                     \
    template void ImgFltMedianReference<T>(const T*, int, int, const CRect<int>&, T*, int, int, const CRect<int>&, int, \
                                           int);

QOR_MEDIAN(unsigned char)
QOR_MEDIAN(float)
#undef QOR_MEDIAN

}  // namespace QOR
