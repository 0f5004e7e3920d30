#include "Filter/MedianFilter.h"

#include "Filter/BoxFrame.h"
#include "Filter/FilterReference.h"
#include "Foundation/Parallel.h"
#include "Foundation/Simd.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <iterator>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <type_traits>
#include <utility>
#include <cstddef>
#include <cstdint>
#include <vector>

#if QOR_HAVE_AVX2_CLONES
#include <immintrin.h>
#endif

namespace QOR {

namespace {

// Where the median of source pixel (x, y) of part goes: dst[(top + y - part.top) * dw + left + x - part.left].
template <class T>
struct SMedianOut {
    T* dst;
    int dw, left, top;
    T& At(const CRect<int>& part, int x, int y) const
    {
        return dst[std::ptrdiff_t(top + y - part.top) * dw + left + x - part.left];
    }
};

// Sixteen counts added to or taken from a running total.
template <class Count>
void AddCounts(Count* total, const Count* counts)
{
    for (int k = 0; k < 16; ++k)
        total[k] = Count(total[k] + counts[k]);
}
template <class Count>
void SubtractCounts(Count* total, const Count* counts)
{
    for (int k = 0; k < 16; ++k)
        total[k] = Count(total[k] - counts[k]);
}

// kStepAt[t][k] = 1 for k >= t: added to cumulative counts when a sample of bin t arrives.
struct SStepTable {
    std::uint16_t at[16][16];
    constexpr SStepTable() : at()
    {
        for (int t = 0; t < 16; ++t)
            for (int k = 0; k < 16; ++k)
                at[t][k] = k >= t ? 1 : 0;
    }
};
inline constexpr SStepTable kStepAt;

// Bytes: per column, over the window's rows, cumulative counts of the 16 coarse bins of 16
// values each and, within every coarse bin, cumulative counts of its 16 values; the columns move
// down a row at a time. Along a row the window's cumulative coarse counts slide with the
// columns, and those within a coarse bin are brought up to date only when the median falls in
// it. The median's bin and value are followed from pixel to pixel, so the cost per pixel does
// not depend on the window size. The image is swept in vertical strips so that the column counts
// stay in cache. Count must hold a window's samples.
template <class Count>
void MedianBytes(const unsigned char* src, int w, const CRect<int>& roi, const CRect<int>& part, int v, int hh,
                 const SMedianOut<unsigned char>& out)
{
    const SBoxReach reach(v, hh);
    constexpr int kStrip = 256;
    std::vector<Count> colCoarse, colFine;
    for (int stripLeft = part.left; stripLeft < part.right; stripLeft += kStrip) {
        const CRect<int> strip(stripLeft, part.top, std::min(stripLeft + kStrip, part.right), part.bottom);
        const int cFirst = reach.C0(strip.left, roi), cLast = reach.C1(strip.right - 1, roi);
        const std::size_t nc = std::size_t(cLast - cFirst + 1);
        colCoarse.assign(nc * 16, 0);
        colFine.assign(nc * 256, 0);
        const auto moveRow = [&](int r, bool add) {
            const unsigned char* row = src + std::ptrdiff_t(r) * w + cFirst;
            Count* coarse = colCoarse.data();
            Count* fine = colFine.data();
            for (std::size_t c = 0; c < nc; ++c, coarse += 16, fine += 256) {
                const unsigned value = row[c];
                Count* fineBin = fine + (value & 0xf0);
                const std::uint16_t* coarseStep = kStepAt.at[value >> 4];
                const std::uint16_t* fineStep = kStepAt.at[value & 15];
                for (int k = 0; k < 16; ++k) {
                    coarse[k] = Count(add ? coarse[k] + coarseStep[k] : coarse[k] - coarseStep[k]);
                    fineBin[k] = Count(add ? fineBin[k] + fineStep[k] : fineBin[k] - fineStep[k]);
                }
            }
        };
        const auto coarseOf = [&](int c) { return colCoarse.data() + std::size_t(c - cFirst) * 16; };

        Count kernel[16];           // window samples in coarse bins 0..k
        Count kernelFine[16][16];   // window samples of coarse bin j with values j*16 .. j*16+k
        int fineFirst[16], fineLast[16];  // columns summed in kernelFine[j]; none when last < first
        int r0 = reach.R0(strip.top, roi), r1 = reach.R1(strip.top, roi);
        for (int r = r0; r <= r1; ++r)
            moveRow(r, true);
        int bin = 0, value = 0;
        for (int y = strip.top; y < strip.bottom; ++y) {
            for (const int nr1 = reach.R1(y, roi); r1 < nr1;)
                moveRow(++r1, true);
            for (const int nr0 = reach.R0(y, roi); r0 < nr0;)
                moveRow(r0++, false);
            const int rows = r1 - r0 + 1;

            int c0 = reach.C0(strip.left, roi), c1 = reach.C1(strip.left, roi);
            std::fill(kernel, kernel + 16, Count(0));
            for (int c = c0; c <= c1; ++c)
                AddCounts(kernel, coarseOf(c));
            std::fill(fineFirst, fineFirst + 16, 0);
            std::fill(fineLast, fineLast + 16, -1);
            for (int x = strip.left; x < strip.right; ++x) {
                for (const int nc1 = reach.C1(x, roi); c1 < nc1;)
                    AddCounts(kernel, coarseOf(++c1));
                for (const int nc0 = reach.C0(x, roi); c0 < nc0;)
                    SubtractCounts(kernel, coarseOf(c0++));
                const long long order = (long long)(c1 - c0 + 1) * rows / 2;
                while ((long long)kernel[bin] <= order)
                    ++bin;
                while (bin > 0 && (long long)kernel[bin - 1] > order)
                    --bin;
                const long long below = bin > 0 ? (long long)kernel[bin - 1] : 0;

                // Start the bin afresh when that is cheaper than moving its columns along.
                Count* fine = kernelFine[bin];
                if (fineLast[bin] < c0 || (c1 - fineLast[bin]) + (c0 - fineFirst[bin]) > c1 - c0 + 1) {
                    std::fill(fine, fine + 16, Count(0));
                    fineFirst[bin] = c0;
                    fineLast[bin] = c0 - 1;
                }
                const Count* colFineBin = colFine.data() + std::size_t(bin) * 16;
                for (int c = fineLast[bin] + 1; c <= c1; ++c)
                    AddCounts(fine, colFineBin + std::size_t(c - cFirst) * 256);
                for (int c = fineFirst[bin]; c < c0; ++c)
                    SubtractCounts(fine, colFineBin + std::size_t(c - cFirst) * 256);
                fineFirst[bin] = c0;
                fineLast[bin] = c1;
                while (below + (long long)fine[value] <= order)
                    ++value;
                while (value > 0 && below + (long long)fine[value - 1] > order)
                    --value;
                out.At(part, x, y) = static_cast<unsigned char>(bin * 16 + value);
            }
        }
    }
}

// Unsigned keys in the order of the numbers; every NaN above +infinity.
inline std::uint32_t RankKey(float value)
{
    if (value != value)
        return 0xffffffffu;
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
    return (bits & 0x80000000u) ? ~bits : bits | 0x80000000u;
}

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

// Floats: the samples that a tile of windows reaches are ranked once (ties and NaN ordered too),
// and the window slides over the tile in a zigzag, keeping a histogram of the ranks of its
// samples with the count below the current median rank.
class CRankedTile {
public:
    // Ranks the samples of rect (rows of w floats).
    void Rank(const float* src, int w, const CRect<int>& rect)
    {
        m_rect = rect;
        const std::size_t n = std::size_t(rect.Width()) * std::size_t(rect.Height());
        m_pairs.resize(n);
        m_scratch.resize(n);
        std::size_t i = 0;
        for (int y = rect.top; y < rect.bottom; ++y) {
            const float* row = src + std::ptrdiff_t(y) * w;
            for (int x = rect.left; x < rect.right; ++x, ++i)
                m_pairs[i] = (std::uint64_t(SortKey(row[x])) << 32) | i;
        }
        for (int shift = 32; shift < 64; shift += 8)
            RadixPass(shift);
        m_rankOf.resize(n);
        m_sorted.resize(n);
        for (std::size_t r = 0; r < n; ++r) {
            const std::uint32_t index = std::uint32_t(m_pairs[r]);
            m_rankOf[index] = std::uint32_t(r);
            m_sorted[r] = src[std::ptrdiff_t(rect.top + int(index / std::uint32_t(rect.Width()))) * w + rect.left +
                              int(index % std::uint32_t(rect.Width()))];
        }
    }

    // The ranks of the ranked rectangle, row after row; Stride() apart from row to row.
    const std::uint32_t* RankAt(int x, int y) const
    {
        return m_rankOf.data() + std::size_t(y - m_rect.top) * std::size_t(m_rect.Width()) + std::size_t(x - m_rect.left);
    }
    std::ptrdiff_t Stride() const { return m_rect.Width(); }
    float Value(std::uint32_t rank) const { return m_sorted[rank]; }
    std::size_t Count() const { return m_sorted.size(); }

private:
    static std::uint32_t SortKey(float value) { return RankKey(value); }

    void RadixPass(int shift)
    {
        std::size_t counts[257] = {};
        for (std::uint64_t p : m_pairs)
            ++counts[((p >> shift) & 0xff) + 1];
        for (int b = 0; b < 256; ++b)
            if (counts[b + 1] == m_pairs.size())
                return;  // every key shares this byte
        for (int b = 0; b < 256; ++b)
            counts[b + 1] += counts[b];
        for (std::uint64_t p : m_pairs)
            m_scratch[counts[(p >> shift) & 0xff]++] = p;
        m_pairs.swap(m_scratch);
    }

    CRect<int> m_rect;
    std::vector<std::uint64_t> m_pairs, m_scratch;
    std::vector<std::uint32_t> m_rankOf;
    std::vector<float> m_sorted;
};

class CRankWindow {
public:
    void Reset(std::size_t ranks)
    {
        m_count.assign(ranks, 0);
        m_block.assign(ranks / kBlock + 1, 0);
        m_median = 0;
        m_below = 0;
    }
    void Add(std::uint32_t rank)
    {
        ++m_count[rank];
        ++m_block[rank / kBlock];
        m_below += rank < m_median;
    }
    void Remove(std::uint32_t rank)
    {
        --m_count[rank];
        --m_block[rank / kBlock];
        m_below -= rank < m_median;
    }
    // The rank of the sample of order `order` (from 0) among the window's samples.
    std::uint32_t Select(long long order)
    {
        while (m_below > order) {
            if (m_median % kBlock == 0 && m_below - m_block[m_median / kBlock - 1] > order) {
                m_below -= m_block[m_median / kBlock - 1];
                m_median -= kBlock;
            } else {
                --m_median;
                m_below -= m_count[m_median];
            }
        }
        while (m_below + m_count[m_median] <= order) {
            if (m_median % kBlock == 0 && m_below + m_block[m_median / kBlock] <= order) {
                m_below += m_block[m_median / kBlock];
                m_median += kBlock;
            } else {
                m_below += m_count[m_median];
                ++m_median;
            }
        }
        return m_median;
    }

private:
    static constexpr std::uint32_t kBlock = 64;
    std::vector<std::uint8_t> m_count;  // ranks are distinct: 0 or 1
    std::vector<std::uint32_t> m_block;
    std::uint32_t m_median = 0;
    long long m_below = 0;  // samples of rank below m_median
};

void MedianFloats(const float* src, int w, const CRect<int>& roi, const CRect<int>& part, int v, int hh,
                  const SMedianOut<float>& out)
{
    const SBoxReach reach(v, hh);
    // A window wider (taller) than the part needs no wider (taller) tile.
    const int tileW = std::max(16, std::min(v, part.Width())), tileH = std::max(16, std::min(hh, part.Height()));
    CRankedTile ranked;
    CRankWindow window;
    for (int ty = part.top; ty < part.bottom; ty += tileH) {
        for (int tx = part.left; tx < part.right; tx += tileW) {
            const CRect<int> tile(tx, ty, std::min(tx + tileW, part.right), std::min(ty + tileH, part.bottom));
            ranked.Rank(src, w, CRect<int>(reach.C0(tile.left, roi), reach.R0(tile.top, roi),
                                           reach.C1(tile.right - 1, roi) + 1, reach.R1(tile.bottom - 1, roi) + 1));
            window.Reset(ranked.Count());
            int c0 = reach.C0(tile.left, roi), c1 = reach.C1(tile.left, roi);
            int r0 = reach.R0(tile.top, roi), r1 = reach.R1(tile.top, roi);
            const std::ptrdiff_t stride = ranked.Stride();
            const auto moveCol = [&](int c, bool add) {
                const std::uint32_t* rank = ranked.RankAt(c, r0);
                for (int r = r0; r <= r1; ++r, rank += stride) {
                    if (add)
                        window.Add(*rank);
                    else
                        window.Remove(*rank);
                }
            };
            const auto moveRow = [&](int r, bool add) {
                const std::uint32_t* rank = ranked.RankAt(c0, r);
                for (int c = c0; c <= c1; ++c, ++rank) {
                    if (add)
                        window.Add(*rank);
                    else
                        window.Remove(*rank);
                }
            };
            for (int r = r0; r <= r1; ++r)
                moveRow(r, true);
            bool rightward = true;
            for (int y = tile.top; y < tile.bottom; ++y) {
                SlideRange(
                    r0, r1, reach.R0(y, roi), reach.R1(y, roi), [&](int r) { moveRow(r, true); },
                    [&](int r) { moveRow(r, false); });
                for (int k = 0; k < tile.Width(); ++k) {
                    const int x = rightward ? tile.left + k : tile.right - 1 - k;
                    SlideRange(
                        c0, c1, reach.C0(x, roi), reach.C1(x, roi), [&](int c) { moveCol(c, true); },
                        [&](int c) { moveCol(c, false); });
                    const long long n = (long long)(c1 - c0 + 1) * (r1 - r0 + 1);
                    out.At(part, x, y) = ranked.Value(window.Select(n / 2));
                }
                rightward = !rightward;
            }
        }
    }
}

void MedianRect(const unsigned char* src, int w, const CRect<int>& roi, const CRect<int>& part, int v, int hh,
                const SMedianOut<unsigned char>& out)
{
    // Window counts in 16 bits while every window fits.
    if ((long long)v * hh <= 0xffff)
        MedianBytes<std::uint16_t>(src, w, roi, part, v, hh, out);
    else
        MedianBytes<std::uint32_t>(src, w, roi, part, v, hh, out);
}

void MedianRect(const float* src, int w, const CRect<int>& roi, const CRect<int>& part, int v, int hh,
                const SMedianOut<float>& out)
{
    MedianFloats(src, w, roi, part, v, hh, out);
}


// ---- Small windows (3 x 3, 5 x 5): compare-exchange networks, many pixels at once.
// Along an interior row every column of the window is sorted once, and each pixel merges the
// sorted columns of its window with a network pruned to the one output it needs (the sample of
// rank n/2). Samples are compared as keys of an integer type whose order is the order of the
// ranking: bytes as they are; floats as signed integers whose order is that of the numbers, -0
// below +0 as the ranking orders them, and every NaN above +infinity. A key maps back to the
// same float bits, but for NaN: a pixel whose median is NaN is taken again by the ranking's
// rule (its NaN samples in row order), so the payload is the one of that sample.

struct SCompare {
    int a, b, kind;  // kind 0: a gets the smaller, b the larger; 1: a the smaller only; 2: b the larger only
};

// 3 samples of a column sorted in place; afterwards the sorted order is wires [0, 2, 1].
inline constexpr SCompare kColumnSort3[] = {{1, 2, 0}, {0, 1, 0}, {2, 1, 0}};
inline constexpr int kColumnOrder3[] = {0, 2, 1};
// 5 samples of a column sorted in place; afterwards the sorted order is wires [0, 1, 3, 4, 2].
inline constexpr SCompare kColumnSort5[] = {{0, 1, 0}, {3, 4, 0}, {2, 3, 0}, {4, 3, 0}, {0, 2, 0}, {3, 2, 0}, {1, 4, 0}, {1, 3, 0}, {4, 2, 0}};
inline constexpr int kColumnOrder5[] = {0, 1, 3, 4, 2};
// The rank-12 sample of 5 sorted columns of 5 (wire c * 5 + r), in wire 14.
inline constexpr SCompare kMedianOf5x5[] = {{0, 5, 0}, {4, 9, 0}, {4, 5, 0}, {2, 7, 0}, {2, 4, 0}, {7, 5, 0}, {1, 6, 0}, {3, 8, 0}, {3, 6, 0}, {1, 2, 0}, {3, 4, 0}, {6, 7, 0}, {8, 5, 0}, {10, 15, 0}, {14, 19, 0}, {14, 15, 0}, {12, 17, 0}, {12, 14, 0}, {17, 15, 0}, {11, 16, 0}, {13, 18, 0}, {13, 16, 0}, {11, 12, 0}, {13, 14, 0}, {16, 17, 0}, {18, 15, 0}, {0, 10, 0}, {5, 15, 0}, {5, 10, 0}, {4, 14, 0}, {4, 5, 0}, {14, 10, 0}, {2, 12, 0}, {7, 17, 0}, {7, 12, 0}, {2, 4, 0}, {7, 5, 0}, {12, 14, 0}, {17, 10, 0}, {1, 11, 0}, {9, 19, 0}, {9, 11, 0}, {6, 16, 0}, {6, 9, 0}, {16, 11, 0}, {3, 13, 0}, {8, 18, 0}, {8, 13, 0}, {3, 6, 0}, {8, 9, 0}, {13, 16, 0}, {18, 11, 0}, {1, 2, 0}, {3, 4, 0}, {6, 7, 2}, {8, 5, 0}, {9, 12, 0}, {13, 14, 0}, {16, 17, 1}, {18, 10, 2}, {11, 15, 0}, {0, 20, 2}, {10, 20, 1}, {5, 10, 2}, {4, 24, 2}, {14, 24, 1}, {14, 10, 1}, {2, 22, 2}, {15, 22, 1}, {12, 15, 1}, {7, 12, 2}, {12, 14, 2}, {1, 21, 2}, {11, 21, 1}, {9, 11, 2}, {16, 11, 1}, {3, 23, 2}, {19, 23, 1}, {13, 19, 1}, {8, 13, 2}, {13, 16, 1}, {13, 14, 2}};
inline constexpr int kMedianWire5x5 = 14;


template <class K, int A, int B, int Kind>
[[gnu::always_inline]] inline void CompareExchange(K* w)
{
    const K a = w[A], b = w[B];
    if constexpr (Kind != 2)
        w[A] = b < a ? b : a;
    if constexpr (Kind != 1)
        w[B] = b < a ? a : b;
}

template <const auto& Net, class K, std::size_t... I>
[[gnu::always_inline]] inline void RunNetwork(K* w, std::index_sequence<I...>)
{
    (CompareExchange<K, Net[I].a, Net[I].b, Net[I].kind>(w), ...);
}

template <const auto& Net, class K>
[[gnu::always_inline]] inline void RunNetwork(K* w)
{
    RunNetwork<Net>(w, std::make_index_sequence<std::size(Net)>());
}

template <class T>
using KeyOf = std::conditional_t<std::is_same_v<T, float>, std::int32_t, unsigned char>;

// Key of a float whose NaN ranks above +infinity (whatever its sign): all such keys are above
// kKeyInfinity, and a median key above it means a NaN median.
constexpr std::int32_t kKeyInfinity = 0x7f800000;

// Keys of n samples.
template <class T>
[[gnu::always_inline]] inline void SampleKeys(const T* __restrict in, KeyOf<T>* __restrict out, int n)
{
    for (int i = 0; i < n; ++i) {
        if constexpr (std::is_same_v<T, float>) {
            const std::int32_t bits = std::bit_cast<std::int32_t>(in[i]);
            const std::int32_t magnitude = bits & 0x7fffffff;
            const std::int32_t b = magnitude > kKeyInfinity ? magnitude : bits;
            out[i] = b >= 0 ? b : b ^ 0x7fffffff;
        } else {
            out[i] = in[i];
        }
    }
}

#if QOR_HAVE_AVX2_CLONES
// 3 x 3 medians of the first pixels of a row from rows of numbers without sign bits (their bits
// are their keys), eight to a vector: each column of the window rows is sorted once, and the
// sorted columns of the next two pixels are shifted into place in registers instead of sorted
// again. The same selections as the plain loop of MedianRowSmall, so the same bits. Returns the
// count of pixels done (the rest is left to that loop); *highest gains the largest bits of the
// last row's samples read. The row two below the last (ahead, unless null) is asked for line by
// line along the way, so it is in the cache when its turn comes.
__attribute__((target("avx2"))) inline int MedianRow3NumbersAvx2(const float* r0, const float* r1, const float* r2,
                                                                  const float* ahead, int n, float* out,
                                                                  std::uint32_t* highest)
{
    if (n < 16)
        return 0;
    const __m256i* p0 = reinterpret_cast<const __m256i*>(r0);
    const __m256i* p1 = reinterpret_cast<const __m256i*>(r1);
    const __m256i* p2 = reinterpret_cast<const __m256i*>(r2);
    __m256i a = _mm256_loadu_si256(p0), b = _mm256_loadu_si256(p1), c = _mm256_loadu_si256(p2);
    __m256i top = c;
    __m256i l = _mm256_min_epi32(a, b), h = _mm256_max_epi32(a, b);
    __m256i lo = _mm256_min_epi32(l, c), t = _mm256_max_epi32(l, c);
    __m256i mid = _mm256_min_epi32(t, h), hi = _mm256_max_epi32(t, h);
    int i = 0;
    // The next block's columns i + 8 .. i + 15 exist while i + 15 <= n + 1.
    for (; i + 14 <= n; i += 8) {
        if (ahead && (i & 15) == 0)
            _mm_prefetch(reinterpret_cast<const char*>(ahead + i), _MM_HINT_T0);
        a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(r0 + i + 8));
        b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(r1 + i + 8));
        c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(r2 + i + 8));
        top = _mm256_max_epu32(top, c);
        l = _mm256_min_epi32(a, b);
        h = _mm256_max_epi32(a, b);
        const __m256i nlo = _mm256_min_epi32(l, c);
        t = _mm256_max_epi32(l, c);
        const __m256i nmid = _mm256_min_epi32(t, h), nhi = _mm256_max_epi32(t, h);
        // Columns i + 1 .. i + 8 and i + 2 .. i + 9 of each rank.
        const __m256i xlo = _mm256_permute2x128_si256(lo, nlo, 0x21);
        const __m256i xmid = _mm256_permute2x128_si256(mid, nmid, 0x21);
        const __m256i xhi = _mm256_permute2x128_si256(hi, nhi, 0x21);
        const __m256i lo1 = _mm256_alignr_epi8(xlo, lo, 4), lo2 = _mm256_alignr_epi8(xlo, lo, 8);
        const __m256i mid1 = _mm256_alignr_epi8(xmid, mid, 4), mid2 = _mm256_alignr_epi8(xmid, mid, 8);
        const __m256i hi1 = _mm256_alignr_epi8(xhi, hi, 4), hi2 = _mm256_alignr_epi8(xhi, hi, 8);
        // The largest of the smallest, the median of the medians, the smallest of the largest;
        // the median of those three.
        const __m256i ma = _mm256_max_epi32(_mm256_max_epi32(lo, lo1), lo2);
        const __m256i mc = _mm256_min_epi32(_mm256_min_epi32(hi, hi1), hi2);
        const __m256i mb = _mm256_max_epi32(_mm256_min_epi32(mid, mid1),
                                            _mm256_min_epi32(_mm256_max_epi32(mid, mid1), mid2));
        const __m256i med = _mm256_max_epi32(_mm256_min_epi32(ma, mb),
                                             _mm256_min_epi32(_mm256_max_epi32(ma, mb), mc));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), med);
        lo = nlo;
        mid = nmid;
        hi = nhi;
    }
    alignas(32) std::uint32_t lanes[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), top);
    for (std::uint32_t v : lanes)
        *highest = std::max(*highest, v);
    return i;
}
#endif

// The medians of n pixels of a row with an N x N window (N = 3 or 5), from the keys of its N
// rows (rows[r][c] the key of the window's row r at the pixel's first column plus c); planes is
// scratch. True when some median is a NaN (left as a NaN to be put right).
// S is the key type, or float for rows of numbers whose sign bits are all clear (no NaN): their
// bits are their keys.
template <int N, class T, class S, bool kAvx2 = false>
// For S = float, *lastRowSigns gains whether the window's last row holds a sign bit or NaN
// (the result is then to be thrown away).
[[gnu::always_inline]] inline bool MedianRowSmall(const S* const* rows, int n, T* out, std::vector<KeyOf<T>>& planes,
                                                  std::uint32_t* lastRowSigns = nullptr,
                                                  [[maybe_unused]] const S* ahead = nullptr)
{
    using K = KeyOf<T>;
    constexpr int kChunk = 512;
    constexpr std::size_t stride = kChunk + N - 1;
    planes.resize(std::size_t(N) * stride);
    K* plane[N];
    for (int r = 0; r < N; ++r)
        plane[r] = planes.data() + std::size_t(r) * stride;
    K nanSeen = 0;
    std::uint32_t signs = 0;
    if constexpr (N == 3 && std::is_same_v<T, float>) {
        // Floats of a 3 x 3 window: each pixel sorts its own three columns in registers, which
        // costs less than their trip through memory (bytes, 32 to a vector, do better with it).
        const auto lo = [](K a, K b) { return b < a ? b : a; };
        const auto hi = [](K a, K b) { return b < a ? a : b; };
        const S* r0 = rows[0];
        const S* r1 = rows[1];
        const S* r2 = rows[2];
        [[maybe_unused]] std::uint32_t highest = 0;
        int first = 0;
#if QOR_HAVE_AVX2_CLONES
        if constexpr (kAvx2 && std::is_same_v<S, float>)
            first = MedianRow3NumbersAvx2(r0, r1, r2, ahead, n, out, &highest);
#endif
        for (int i = first; i < n; ++i) {
            K s0[3], s1[3], s2[3];
            for (int c = 0; c < 3; ++c) {
                const K a = std::bit_cast<K>(r0[i + c]), b = std::bit_cast<K>(r1[i + c]), d = std::bit_cast<K>(r2[i + c]);
                const K l = lo(a, b), h = hi(a, b);
                s0[c] = lo(l, d);
                const K t = hi(l, d);
                s1[c] = lo(t, h);
                s2[c] = hi(t, h);
            }
            // The entering row's largest bits (one unsigned maximum a vector of pixels): above
            // those of +infinity when it holds a sign bit or NaN. Its last two samples follow the loop.
            if constexpr (std::is_same_v<S, float>)
                highest = std::max(highest, std::bit_cast<std::uint32_t>(r2[i]));
            const K a = hi(hi(s0[0], s0[1]), s0[2]);
            const K c = lo(lo(s2[0], s2[1]), s2[2]);
            const K b = hi(lo(s1[0], s1[1]), lo(hi(s1[0], s1[1]), s1[2]));
            const K med = hi(lo(a, b), lo(hi(a, b), c));
            if constexpr (std::is_same_v<S, float>) {
                out[i] = std::bit_cast<float>(med);
            } else if constexpr (std::is_same_v<T, float>) {
                nanSeen |= med > kKeyInfinity;
                out[i] = std::bit_cast<float>(med >= 0 ? med : med ^ 0x7fffffff);
            } else {
                out[i] = med;
            }
        }
        if constexpr (std::is_same_v<S, float>) {
            for (int i = n; i < n + 2; ++i)
                highest = std::max(highest, std::bit_cast<std::uint32_t>(r2[i]));
            *lastRowSigns |= signs | std::uint32_t(highest > 0x7f800000u);
        }
        return nanSeen != 0;
    }
    for (int cx = 0; cx < n; cx += kChunk) {
        const int m = std::min(kChunk, n - cx), nc = m + N - 1;
        // Sorted columns: plane r holds the rank-r sample of each column.
        for (int c = 0; c < nc; ++c) {
            K v[N];
            for (int r = 0; r < N; ++r)
                v[r] = std::bit_cast<K>(rows[r][cx + c]);
            if constexpr (std::is_same_v<S, float>)
                signs |= std::bit_cast<std::uint32_t>(rows[N - 1][cx + c]) > 0x7f800000u;
            if constexpr (N == 3) {
                RunNetwork<kColumnSort3>(v);
                for (int r = 0; r < N; ++r)
                    plane[r][c] = v[kColumnOrder3[r]];
            } else {
                RunNetwork<kColumnSort5>(v);
                for (int r = 0; r < N; ++r)
                    plane[r][c] = v[kColumnOrder5[r]];
            }
        }
        // Each pixel merges its N sorted columns.
        T* o = out + cx;
        for (int i = 0; i < m; ++i) {
            K med;
            if constexpr (N == 3) {
                // The largest of the columns' smallest, the median of their medians and the
                // smallest of their largest: the median is the median of these three.
                const auto lo = [](K a, K b) { return b < a ? b : a; };
                const auto hi = [](K a, K b) { return b < a ? a : b; };
                const K a = hi(hi(plane[0][i], plane[0][i + 1]), plane[0][i + 2]);
                const K c = lo(lo(plane[2][i], plane[2][i + 1]), plane[2][i + 2]);
                const K p = plane[1][i], q = plane[1][i + 1], r = plane[1][i + 2];
                const K b = hi(lo(p, q), lo(hi(p, q), r));
                med = hi(lo(a, b), lo(hi(a, b), c));
            } else {
                K v[N * N];
                for (int c = 0; c < N; ++c)
                    for (int r = 0; r < N; ++r)
                        v[c * N + r] = plane[r][i + c];
                RunNetwork<kMedianOf5x5>(v);
                med = v[kMedianWire5x5];
            }
            if constexpr (std::is_same_v<S, float>) {
                o[i] = std::bit_cast<float>(med);  // the bits of a number without sign
            } else if constexpr (std::is_same_v<T, float>) {
                nanSeen |= med > kKeyInfinity;
                o[i] = std::bit_cast<float>(med >= 0 ? med : med ^ 0x7fffffff);
            } else {
                o[i] = med;
            }
        }
    }
    if constexpr (std::is_same_v<S, float>)
        *lastRowSigns |= signs;
    return nanSeen != 0;
}

// The ranking's sample for a float window whose median is NaN: with m numbers among its n
// samples, the NaN of order n/2 - m in row order.
float NaNMedian(const float* src, int w, int x, int y, int v, int hh)
{
    const SBoxReach reach(v, hh);
    const long long n = (long long)v * hh;
    long long numbers = 0;
    for (int r = y - reach.ay; r <= y + reach.by; ++r)
        for (int c = x - reach.ax; c <= x + reach.bx; ++c)
            numbers += !std::isnan(src[std::ptrdiff_t(r) * w + c]);
    long long k = n / 2 - numbers;
    for (int r = y - reach.ay; r <= y + reach.by; ++r) {
        for (int c = x - reach.ax; c <= x + reach.bx; ++c) {
            const float s = src[std::ptrdiff_t(r) * w + c];
            if (std::isnan(s) && k-- == 0)
                return s;
        }
    }
    return std::numeric_limits<float>::quiet_NaN();  // not reached: the median is a NaN sample
}

#if QOR_HAVE_AVX2_CLONES
// The running merge of the sorted columns of 3 x 3 byte windows, 32 pixels to a vector: the
// largest of the columns' smallest, the smallest of their largest, and the smaller and larger of
// the first two medians (then the median of the three).
struct SMedian3Merge {
    __m256i lo, hi, mn, mx;
};

// Column off (0, 1, 2) of the windows: p <= q its sorted pair, t its third sample.
template <int kOff>
__attribute__((target("avx2"), always_inline)) inline void MergeColumn3(SMedian3Merge& m, __m256i p, __m256i q,
                                                                       __m256i t)
{
    const __m256i lo = _mm256_min_epu8(p, t), hi = _mm256_max_epu8(q, t);
    const __m256i mid = _mm256_max_epu8(p, _mm256_min_epu8(q, t));
    if constexpr (kOff == 0) {
        m.lo = lo;
        m.hi = hi;
        m.mn = mid;
    } else if constexpr (kOff == 1) {
        m.lo = _mm256_max_epu8(m.lo, lo);
        m.hi = _mm256_min_epu8(m.hi, hi);
        m.mx = _mm256_max_epu8(m.mn, mid);
        m.mn = _mm256_min_epu8(m.mn, mid);
    } else {
        m.lo = _mm256_max_epu8(m.lo, lo);
        m.hi = _mm256_min_epu8(m.hi, hi);
        m.mn = _mm256_max_epu8(m.mn, _mm256_min_epu8(m.mx, mid));
    }
}

// Column kOff of the windows of rows a, b, c (m0) and b, c, d (m1, when kTwo), 32 pixels.
template <int kOff, bool kTwo>
__attribute__((target("avx2"), always_inline)) inline void Median3Column(SMedian3Merge& m0, SMedian3Merge& m1,
                                                                        const unsigned char* a, const unsigned char* b,
                                                                        const unsigned char* c, const unsigned char* d)
{
    const auto at = [](const unsigned char* p) { return reinterpret_cast<const __m256i*>(p + kOff); };
    const __m256i B = _mm256_loadu_si256(at(b)), C = _mm256_loadu_si256(at(c));
    const __m256i p = _mm256_min_epu8(B, C), q = _mm256_max_epu8(B, C);
    MergeColumn3<kOff>(m0, p, q, _mm256_loadu_si256(at(a)));
    if constexpr (kTwo)
        MergeColumn3<kOff>(m1, p, q, _mm256_loadu_si256(at(d)));
}

__attribute__((target("avx2"), always_inline)) inline __m256i Median3Of(const SMedian3Merge& m)
{
    return _mm256_max_epu8(_mm256_min_epu8(m.lo, m.mn), _mm256_min_epu8(_mm256_max_epu8(m.lo, m.mn), m.hi));
}

// 3 x 3 byte medians of n >= 32 pixels of one row (kTwo false: o0 from rows a, b, c; d and o1
// unused) or of two (o0 from rows a, b, c and o1 from b, c, d); row pointers are at the column
// left of the first pixel. Each column of a window is sorted (the pair b, c once for both rows), and the median
// is the median of the largest smallest, the median of the medians and the smallest largest of
// the columns: the selections of MedianRowSmall, so the same bytes. The last vector is moved
// back to end at the row's end, writing some medians twice.
template <bool kTwo>
__attribute__((target("avx2"))) void Median3BytesAvx2(const unsigned char* a, const unsigned char* b,
                                                       const unsigned char* c, const unsigned char* d, int n,
                                                       unsigned char* o0, unsigned char* o1)
{
    for (int x = 0;; x += 32) {
        if (x + 32 > n)
            x = n - 32;
        SMedian3Merge m0, m1;
        Median3Column<0, kTwo>(m0, m1, a + x, b + x, c + x, d + x);
        Median3Column<1, kTwo>(m0, m1, a + x, b + x, c + x, d + x);
        Median3Column<2, kTwo>(m0, m1, a + x, b + x, c + x, d + x);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(o0 + x), Median3Of(m0));
        if constexpr (kTwo)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(o1 + x), Median3Of(m1));
        if (x + 32 >= n)
            break;
    }
}
#endif

// Rows ya..yb-1, columns x0..x1-1 of the interior of an N x N median; out(y) gives the
// destination of (x0, y). Float rows are turned into keys once, into a ring of N rows.
template <int N, class T, bool kAvx2, class Out>
[[gnu::always_inline]] inline void MedianBandSmall(const T* src, int w, int x0, int x1, int ya, int yb, Out&& out)
{
    using K = KeyOf<T>;
    constexpr int reach = (N - 1) / 2;
    const int n = x1 - x0, nc = n + N - 1;
    // Float rows that need keys (a sign bit or NaN among them) go into the ring, made when
    // the first such row comes.
    std::vector<K> planes, ring;
    const auto ringRow = [&](int r) { return ring.data() + std::size_t(((r % N) + N) % N) * std::size_t(nc); };
    const auto keyRow = [&](int r) -> const K* {
        if constexpr (std::is_same_v<T, float>)
            return ringRow(r);
        else
            return src + std::ptrdiff_t(r) * w + (x0 - reach);
    };
    const auto loadRow = [&](int r) {
        if constexpr (std::is_same_v<T, float>) {
            if (ring.empty())
                ring.resize(std::size_t(N) * std::size_t(nc));
            SampleKeys<T>(src + std::ptrdiff_t(r) * w + (x0 - reach), ringRow(r), nc);
        }
    };
    // Rows of floats with a sign bit set or NaN, for rows of floats.
    int ringRows[N], signs[N];
    for (int k = 0; k < N; ++k)
        ringRows[k] = std::numeric_limits<int>::min();
    const auto slot = [](int r) { return ((r % N) + N) % N; };
    const auto signsOf = [&](int r) {
        if constexpr (std::is_same_v<T, float>) {
            const T* row = src + std::ptrdiff_t(r) * w + (x0 - reach);
            std::uint32_t any = 0;
            for (int i = 0; i < nc; ++i)
                any |= std::bit_cast<std::uint32_t>(row[i]) > 0x7f800000u;
            signs[slot(r)] = any != 0;
        }
    };
#if QOR_HAVE_AVX2_CLONES
    if constexpr (N == 3 && kAvx2 && std::is_same_v<T, unsigned char>) {
        if (n >= 32) {
            const auto row = [&](int r) { return src + std::ptrdiff_t(r) * w + (x0 - 1); };
            int y = ya;
            for (; y + 1 < yb; y += 2)
                Median3BytesAvx2<true>(row(y - 1), row(y), row(y + 1), row(y + 2), n, out(y), out(y + 1));
            if (y < yb)
                Median3BytesAvx2<false>(row(y - 1), row(y), row(y + 1), row(y + 1), n, out(y), out(y));
            return;
        }
    }
#endif
    for (int r = ya - reach; r < ya + reach; ++r)
        signsOf(r);
    const K* rows[N];
    for (int y = ya; y < yb; ++y) {
        T* o = out(y);
        // (Rows are asked for ahead only by the vector blocks of 3 x 3 floats, a line at a time
        // between their other work: a whole row asked for at once stalls the processor.)
        if constexpr (std::is_same_v<T, float>) {
            int any = 0;
            for (int r = y - reach; r < y + reach; ++r)
                any |= signs[slot(r)];
            if (!any) {
                // Optimistic: the entering row is looked at while it is sorted into the columns.
                const float* numbers[N];
                for (int r = 0; r < N; ++r)
                    numbers[r] = src + std::ptrdiff_t(y - reach + r) * w + (x0 - reach);
                std::uint32_t entering = 0;
                // The row two below the entering one, fetched while this row is formed.
                const float* ahead =
                    y + reach + 2 < yb + reach ? src + std::ptrdiff_t(y + reach + 2) * w + (x0 - reach) : nullptr;
                MedianRowSmall<N, T, float, kAvx2>(numbers, n, o, planes, &entering, ahead);
                signs[slot(y + reach)] = entering != 0;
                if (!entering)
                    continue;
            } else {
                signsOf(y + reach);
            }
            for (int r = y - reach; r <= y + reach; ++r) {
                if (ringRows[slot(r)] != r) {
                    loadRow(r);
                    ringRows[slot(r)] = r;
                }
            }
        }
        for (int r = 0; r < N; ++r)
            rows[r] = keyRow(y - reach + r);
        if (MedianRowSmall<N, T>(rows, n, o, planes)) {
            if constexpr (std::is_same_v<T, float>) {
                for (int x = x0; x < x1; ++x)
                    if (std::isnan(o[x - x0]))
                        o[x - x0] = NaNMedian(src, w, x, y, N, N);
            }
        }
    }
}

template <int N, class T, class Out>
QOR_TARGET_AVX2 void MedianBandSmallAvx2(const T* src, int w, int x0, int x1, int ya, int yb, const Out& out)
{
    MedianBandSmall<N, T, true>(src, w, x0, x1, ya, yb, out);
}
template <int N, class T, class Out>
void MedianBandSmallBaseline(const T* src, int w, int x0, int x1, int ya, int yb, const Out& out)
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
        const auto rowOut = [&](int y) { return &out.At(part, interior.left, y); };
        // The side columns of a few rows right after those rows, while their samples are still
        // in the cache (a column on its own reads a new line of memory at every pixel).
        constexpr int kSideRows = 16;
        ForEachRowBand(interior.Height(), 32, [&](int a, int b) {
            for (int ya = interior.top + a; ya < interior.top + b; ya += kSideRows) {
                const int yb = std::min(ya + kSideRows, interior.top + b);
                if (v == 3)
                    (avx2 ? MedianBandSmallAvx2<3, T, decltype(rowOut)>
                          : MedianBandSmallBaseline<3, T, decltype(rowOut)>)(src, w, interior.left, interior.right, ya,
                                                                             yb, rowOut);
                else
                    (avx2 ? MedianBandSmallAvx2<5, T, decltype(rowOut)>
                          : MedianBandSmallBaseline<5, T, decltype(rowOut)>)(src, w, interior.left, interior.right, ya,
                                                                             yb, rowOut);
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

constexpr std::uint32_t kUnseenLevel = 0xffffffffu;  // a NaN, which no accepted value is

// The byte int(value + 0.5) of a value in [-0.5, 255.5); false for other values and NaN.
inline bool ByteOfValue(float value, int* byte)
{
    const float shifted = value + 0.5f;
    if (!(shifted >= 0.0f && shifted < 256.0f))
        return false;
    *byte = int(shifted);
    return true;
}

// The bits of each byte's level as a band has met them, kUnseenLevel for a byte not met yet.
struct SSeenLevels {
    std::uint32_t level[256];
    SSeenLevels() { std::fill(std::begin(level), std::end(level), kUnseenLevel); }
};

// Stores the byte int(value + 0.5) of n values, checking each value against the level seen of
// its byte and taking levels met for the first time; false at a value outside [-0.5, 255.5) or
// NaN, or a second value of one byte.
bool RowBytes(const float* row, int n, unsigned char* bytes, SSeenLevels* seen)
{
    for (int x = 0; x < n; ++x) {
        const float value = row[x];
        int byte = 0;
        if (!ByteOfValue(value, &byte))
            return false;
        std::uint32_t& level = seen->level[byte];
        const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
        if (level != bits) {
            if (level != kUnseenLevel)
                return false;
            level = bits;
        }
        bytes[x] = static_cast<unsigned char>(byte);
    }
    return true;
}

#if QOR_HAVE_AVX2_CLONES
// As RowBytes; eight values whose levels are all known already pass at once.
QOR_TARGET_AVX2 bool RowBytesAvx2(const float* row, int n, unsigned char* bytes, SSeenLevels* seen)
{
    const __m256 half = _mm256_set1_ps(0.5f), zero = _mm256_setzero_ps(), top = _mm256_set1_ps(256.0f);
    int x = 0;
    for (; x + 8 <= n; x += 8) {
        const __m256 value = _mm256_loadu_ps(row + x);
        const __m256 shifted = _mm256_add_ps(value, half);
        const __m256 inRange =
            _mm256_and_ps(_mm256_cmp_ps(shifted, zero, _CMP_GE_OQ), _mm256_cmp_ps(shifted, top, _CMP_LT_OQ));
        // Lanes out of range (NaN among them) read entry 0; the range mask sends them on.
        const __m256i index = _mm256_cvttps_epi32(_mm256_and_ps(shifted, inRange));
        const __m256i level = _mm256_i32gather_epi32(reinterpret_cast<const int*>(seen->level), index, 4);
        const __m256i same = _mm256_cmpeq_epi32(level, _mm256_castps_si256(value));
        if (_mm256_movemask_ps(inRange) != 0xff || _mm256_movemask_epi8(same) != -1) {
            if (!RowBytes(row + x, 8, bytes + x, seen))
                return false;
            continue;
        }
        // The eight indices, each 0 ... 255, narrowed to bytes.
        const __m128i words = _mm_packus_epi32(_mm256_castsi256_si128(index), _mm256_extracti128_si256(index, 1));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(bytes + x), _mm_packus_epi16(words, words));
    }
    return RowBytes(row + x, n - x, bytes + x, seen);
}
#endif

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

// Two forms of levels known without a table: whole numbers (a picture's bytes as numbers) and
// grey bytes through the standard colour-to-intensity weights, (0.587 k + 0.299 k) + 0.114 k in
// single precision, as the intensity commands give a picture's grey pixels at their default
// weights. The forms differ only at the bytes whose weighted sum is not the whole number.
enum class ELevelForm { Table, Whole, Grey };

inline float GreyLevel(float k)
{
    return (0.587f * k + 0.299f * k) + 0.114f * k;
}

// Bits of *forms: a value that only the whole-number form gives, one that only the grey form gives.
constexpr unsigned kOnlyWhole = 1, kOnlyGrey = 2;

// Stores the byte int(value + 0.5) of n values and adds to *forms what they say of the forms;
// false at a value that neither form gives (NaN, -0 and values out of range among them).
bool RowFormBytes(const float* row, int n, unsigned char* bytes, unsigned* forms)
{
    for (int x = 0; x < n; ++x) {
        const float value = row[x];
        int byte = 0;
        if (!ByteOfValue(value, &byte))
            return false;
        const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
        const bool whole = bits == std::bit_cast<std::uint32_t>(float(byte));
        const bool grey = bits == std::bit_cast<std::uint32_t>(GreyLevel(float(byte)));
        if (!whole && !grey)
            return false;
        *forms |= whole == grey ? 0u : whole ? kOnlyWhole : kOnlyGrey;
        bytes[x] = static_cast<unsigned char>(byte);
    }
    return true;
}

#if QOR_HAVE_AVX2_CLONES
// The bytes of eight values as RowFormBytes takes them, each lane's findings added to the
// masks: a value neither form gives (out of range and NaN among them), one only the whole-number
// form gives, one only the grey form gives.
QOR_TARGET_AVX2 inline __m256i FormBytesOfEight(const float* at, __m256* neither, __m256* onlyWhole, __m256* onlyGrey)
{
    const __m256 zero = _mm256_setzero_ps();
    const __m256 shifted = _mm256_add_ps(_mm256_loadu_ps(at), _mm256_set1_ps(0.5f));
    const __m256 inRange = _mm256_and_ps(_mm256_cmp_ps(shifted, zero, _CMP_GE_OQ),
                                         _mm256_cmp_ps(shifted, _mm256_set1_ps(256.0f), _CMP_LT_OQ));
    const __m256i index = _mm256_cvttps_epi32(shifted);
    const __m256 level = _mm256_cvtepi32_ps(index);
    const __m256 grey = _mm256_add_ps(
        _mm256_add_ps(_mm256_mul_ps(_mm256_set1_ps(0.587f), level), _mm256_mul_ps(_mm256_set1_ps(0.299f), level)),
        _mm256_mul_ps(_mm256_set1_ps(0.114f), level));
    const __m256i bits = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    const __m256 whole =
        _mm256_and_ps(inRange, _mm256_castsi256_ps(_mm256_cmpeq_epi32(bits, _mm256_castps_si256(level))));
    const __m256 greyLanes =
        _mm256_and_ps(inRange, _mm256_castsi256_ps(_mm256_cmpeq_epi32(bits, _mm256_castps_si256(grey))));
    const __m256 allLanes = _mm256_castsi256_ps(_mm256_set1_epi32(-1));
    *neither = _mm256_or_ps(*neither, _mm256_xor_ps(_mm256_or_ps(whole, greyLanes), allLanes));
    *onlyWhole = _mm256_or_ps(*onlyWhole, _mm256_andnot_ps(greyLanes, whole));
    *onlyGrey = _mm256_or_ps(*onlyGrey, _mm256_andnot_ps(whole, greyLanes));
    return index;
}

// As RowFormBytes, 32 values at a time; the findings are looked at once a row.
QOR_TARGET_AVX2 bool RowFormBytesAvx2(const float* row, int n, unsigned char* bytes, unsigned* forms)
{
    __m256 neither = _mm256_setzero_ps(), onlyWhole = neither, onlyGrey = neither;
    int x = 0;
    for (; x + 32 <= n; x += 32) {
        const __m256i i0 = FormBytesOfEight(row + x, &neither, &onlyWhole, &onlyGrey);
        const __m256i i1 = FormBytesOfEight(row + x + 8, &neither, &onlyWhole, &onlyGrey);
        const __m256i i2 = FormBytesOfEight(row + x + 16, &neither, &onlyWhole, &onlyGrey);
        const __m256i i3 = FormBytesOfEight(row + x + 24, &neither, &onlyWhole, &onlyGrey);
        // Narrowed within each 128-bit half, then the four-byte groups put back in order.
        const __m256i narrowed = _mm256_packus_epi16(_mm256_packus_epi32(i0, i1), _mm256_packus_epi32(i2, i3));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(bytes + x),
                            _mm256_permutevar8x32_epi32(narrowed, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7)));
    }
    if (_mm256_movemask_ps(neither) != 0)
        return false;
    *forms |= (_mm256_movemask_ps(onlyWhole) != 0 ? kOnlyWhole : 0u) |
              (_mm256_movemask_ps(onlyGrey) != 0 ? kOnlyGrey : 0u);
    return RowFormBytes(row + x, n - x, bytes + x, forms);
}

// The levels of n bytes of a form, as the table of that form holds them.
QOR_TARGET_AVX2 void FormLevelsAvx2(const unsigned char* from, int n, ELevelForm form, float* to)
{
    const __m256 g = _mm256_set1_ps(0.587f), r = _mm256_set1_ps(0.299f), b = _mm256_set1_ps(0.114f);
    int x = 0;
    for (; x + 8 <= n; x += 8) {
        const __m128i eight = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(from + x));
        __m256 level = _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(eight));
        if (form == ELevelForm::Grey)
            level = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(g, level), _mm256_mul_ps(r, level)),
                                  _mm256_mul_ps(b, level));
        _mm256_storeu_ps(to + x, level);
    }
    for (; x < n; ++x)
        to[x] = form == ELevelForm::Grey ? GreyLevel(float(from[x])) : float(from[x]);
}
#endif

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
    const SMedianOut<T> target{dst, dw, out.left, out.top};
    if constexpr (std::is_same_v<T, float>) {
        if (MedianAsBytes(src, w, roi, part, v, hh, target))
            return;
    }
    if (!MedianSmall(src, w, roi, part, v, hh, target))
        MedianRect(src, w, roi, part, v, hh, target);
}

void ImgFltMedianInPlace(float* plane, int w, int h, int nx, int ny)
{
    if (!plane || w <= 0 || h <= 0 || nx <= 0 || ny <= 0)
        return;
    const CRect<int> all(0, 0, w, h);
    const int v = std::min(nx, w), hh = std::min(ny, h);
    if (MedianAsBytes(plane, w, all, all, v, hh, SMedianOut<float>{plane, w, 0, 0}))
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
    MedianRect(src, w, roi, part, v, hh, SMedianOut<T>{dst, dw, out.left, out.top});
}

template <class T>
void ImgFltMedianBorder(const T* src, int w, int h, const CRect<int>& band, T* dst, int dw, int dh,
                        const CRect<int>& dband, int v, int hh, const CRect<int>& region)
{
    SBorderBand f;
    if (BorderBand("ImgFltMedianBorder", src, w, h, band, dst, dw, dh, dband, v, hh, region, kAnywhere, &f))
        MedianRect(src, w, f.roi, f.part, v, hh, SMedianOut<T>{dst, dw, f.out.left, f.out.top});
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
