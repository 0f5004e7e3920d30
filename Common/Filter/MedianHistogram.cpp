// The sliding histograms of the median filter, for windows the networks do not take and for
// the reference: bytes by column histograms, floats by a histogram of ranks.
#include "Filter/MedianFilterParts.h"

#include "Filter/BoxFrame.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace QOR::MedianParts {

namespace {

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

}  // namespace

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

}  // namespace QOR::MedianParts
