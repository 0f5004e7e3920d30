#include "Volume/VolumeLabeling.h"
#include "Foundation/Parallel.h"
#include "Foundation/Report.h"
#include "Foundation/Simd.h"
#include "Foundation/SmallFunctions.h"
#include "Image/Region.h"
#include "Volume/VolumeReference.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <queue>
#include <string>

namespace QOR {

namespace {

inline int64_t LabelVoxelIndex(int x, int y, int z, int w, int h)
{
    return int64_t(x) + int64_t(w) * (int64_t(y) + int64_t(h) * int64_t(z));
}

int FloorSqrt(int64_t v)
{
    if (v <= 0)
        return 0;
    int64_t r = static_cast<int64_t>(std::sqrt(double(v)));
    while (r * r > v)
        --r;
    while ((r + 1) * (r + 1) <= v)
        ++r;
    return static_cast<int>(r);
}

// Resolves the table entries from `from` on: a root takes the next value of *counter, any
// other entry the (already resolved) value of the entry it points to.
void ResolveTable(std::vector<int>& table, int from, int* counter)
{
    const int n = static_cast<int>(table.size());
    for (int i = from; i < n; ++i) {
        if (table[size_t(i)] == i)
            table[size_t(i)] = (*counter)++;
        else
            table[size_t(i)] = table[size_t(table[size_t(i)])];
    }
}

// Merges every pair of runs of two rows (each sorted by start, disjoint) whose x ranges come
// within reach: l.start < k.end + reach and l.end > k.start - reach.
void JoinRows(std::vector<int>& table, const std::vector<SSegm>& runs, size_t prevBegin, size_t prevEnd,
              size_t curBegin, size_t curEnd, int reach)
{
    size_t first = prevBegin;
    for (size_t l = curBegin; l < curEnd; ++l) {
        const SSegm& cur = runs[l];
        while (first < prevEnd && int64_t(runs[first].end) + reach <= cur.start)
            ++first;
        for (size_t k = first; k < prevEnd && int64_t(runs[k].start) - reach < cur.end; ++k)
            if (runs[k].label != cur.label)
                UpdateTable(table, cur.label, runs[k].label);
    }
}


// ---- Rows as bits: the predicate of every voxel of the region evaluated in a vectorised pass
// on the row-band threads, the runs then read off the bits.

// Start and end (first voxel after) bits of word i of a row.
inline std::uint64_t LabelStartBits(const std::uint64_t* bits, int i)
{
    const std::uint64_t before = (bits[i] << 1) | (i > 0 ? bits[i - 1] >> 63 : 0);
    return bits[i] & ~before;
}
inline std::uint64_t LabelEndBits(const std::uint64_t* bits, int i)
{
    const std::uint64_t before = (bits[i] << 1) | (i > 0 ? bits[i - 1] >> 63 : 0);
    return ~bits[i] & before;
}

// Rows first .. last - 1 as bits; runCounts (may be null) receives each row's number of runs.
template <class S, class P>
inline void LabelMaskRowsBody(const S* src, int w, int h, const CCube<int>& R, const P& pred, int words,
                              std::uint64_t* bitStore, std::uint32_t* runCounts, int first, int last)
{
    const int cols = R.Width(), rows = R.Height();
    std::vector<unsigned char> bytes(64 * size_t(words), 0);
    for (int r = first; r < last; ++r) {
        const int z = R.z0 + r / rows, y = R.y0 + r % rows;
        const S* row = src + LabelVoxelIndex(R.x0, y, z, w, h);
        for (int x = 0; x < cols; ++x)
            bytes[size_t(x)] = pred(row[x]) ? 1 : 0;
        std::uint64_t* bits = bitStore + size_t(r) * size_t(words);
        for (int i = 0; i < 64 * words; i += 8) {
            std::uint64_t b;
            std::memcpy(&b, bytes.data() + i, 8);
            // Byte k (0 or 1) to bit k of the top byte: the partial products never meet.
            const std::uint64_t packed = (b * 0x0102040810204080ull) >> 56;
            if (i % 64 == 0)
                bits[i / 64] = packed;
            else
                bits[i / 64] |= packed << (i % 64);
        }
        if (runCounts) {
            std::uint32_t n = 0;
            for (int i = 0; i < words; ++i)
                n += std::uint32_t(std::popcount(LabelStartBits(bits, i)));
            runCounts[r] = n;
        }
    }
}
template <class S, class P>
void LabelMaskRows(const S* src, int w, int h, const CCube<int>& R, const P& pred, int words, std::uint64_t* bitStore,
                   std::uint32_t* runCounts, int first, int last)
{
    LabelMaskRowsBody(src, w, h, R, pred, words, bitStore, runCounts, first, last);
}
#if QOR_HAVE_AVX2_CLONES
template <class S, class P>
QOR_TARGET_AVX2 void LabelMaskRowsAvx2(const S* src, int w, int h, const CCube<int>& R, const P& pred, int words,
                                       std::uint64_t* bitStore, std::uint32_t* runCounts, int first, int last)
{
    LabelMaskRowsBody(src, w, h, R, pred, words, bitStore, runCounts, first, last);
}
#endif

// Every row of R as bits, words 64-bit words a row, on the row-band threads; runCounts (may be
// null) receives each row's number of runs, and one entry more.
template <class S, class P>
void LabelMaskVolume(const S* src, int w, int h, const CCube<int>& R, const P& pred, int words,
                     std::vector<std::uint64_t>* bitStore, std::vector<std::uint32_t>* runCounts)
{
    const size_t rowCount = size_t(R.Depth()) * size_t(R.Height());
    bitStore->resize(rowCount * size_t(words));
    std::uint64_t* bits = bitStore->data();
    std::uint32_t* counted = nullptr;
    if (runCounts) {
        runCounts->assign(rowCount + 1, 0);
        counted = runCounts->data();
    }
    const bool avx2 = UseAvx2();
    ForEachRowBand(R.Depth() * R.Height(), 32, [&](int first, int last) {
#if QOR_HAVE_AVX2_CLONES
        if (avx2) {
            LabelMaskRowsAvx2(src, w, h, R, pred, words, bits, counted, first, last);
            return;
        }
#endif
        (void)avx2;
        LabelMaskRows(src, w, h, R, pred, words, bits, counted, first, last);
    });
}

// ---- Face and full connectivity: every run of the region is one node of a union-find forest,
// the runs numbered in raster order and a tree's root always its lowest node, so that the root
// of a component is its first run and numbering the roots in order numbers the components in
// the raster order of their first voxels, whatever the order the unions came in.

// The runs of the region's rows, row r = (z - R.z0) * R.Height() + (y - R.y0) holding the runs
// rowFirst[r] .. rowFirst[r + 1] - 1, each the voxels start <= x < end (volume coordinates).
struct SLabelForest {
    std::vector<std::uint32_t> rowFirst;
    std::unique_ptr<int[]> start, end;
    std::unique_ptr<std::uint32_t[]> parent;
};

inline std::uint32_t LabelForestRoot(std::uint32_t* parent, std::uint32_t x)
{
    while (parent[x] != x) {
        parent[x] = parent[parent[x]];   // path halving
        x = parent[x];
    }
    return x;
}

inline void LabelForestUnite(std::uint32_t* parent, std::uint32_t a, std::uint32_t b)
{
    const std::uint32_t ra = LabelForestRoot(parent, a), rb = LabelForestRoot(parent, b);
    // Linking a root to itself changes nothing: no test needed.
    parent[std::max(ra, rb)] = std::min(ra, rb);
}

// The start bits of the rows of one slice, words + 1 a row (the last one zero), and per word the
// number of the row's starts in the words before it: the index in its row of the run at a voxel.
struct SLabelSliceStarts {
    std::vector<std::uint64_t> bits;
    std::vector<std::uint32_t> before;
};

inline void LabelSetSliceStarts(SLabelSliceStarts& s, const std::uint64_t* slice, int rows, int words)
{
    const size_t stride = size_t(words) + 1;
    for (int j = 0; j < rows; ++j) {
        const std::uint64_t* row = slice + size_t(j) * size_t(words);
        std::uint64_t* bits = s.bits.data() + size_t(j) * stride;
        std::uint32_t* before = s.before.data() + size_t(j) * stride;
        std::uint32_t n = 0;
        for (int i = 0; i < words; ++i) {
            bits[i] = LabelStartBits(row, i);
            before[i] = n;
            n += std::uint32_t(std::popcount(bits[i]));
        }
        bits[words] = 0;
        before[words] = n;
    }
}

// The index in its row of the last run starting at or before x (0 <= x <= 64 words).
inline std::uint32_t LabelRunAt(const std::uint64_t* starts, const std::uint32_t* before, int x)
{
    const size_t w = size_t(x >> 6);
    return before[w] + std::uint32_t(std::popcount(starts[w] & (~std::uint64_t(0) >> (63 - (x & 63))))) - 1;
}

// One row of a forest join: its runs' first index, its bits, start bits and start counts.
struct SLabelJoinRow {
    std::uint32_t first;
    const std::uint64_t* bits;
    const std::uint64_t* starts;
    const std::uint32_t* before;
};

// Unites the runs of row a with those of the earlier row b that overlap them in x (reach 0) or
// touch them diagonally as well (reach 1); the lower root becomes the root of both trees. The
// pairs come from the bits, not from walking the runs: with reach 0 each stretch of a & b lies
// in one run of each row, and a pair overlaps exactly when a stretch lies in both. With reach 1
// each stretch of a & (b widened by one voxel) lies in one run of a, and the runs of b it
// touches are the last one starting at most one voxel after its first voxel, those starting one
// voxel after another of its voxels, and one ending just before it.
inline void LabelForestJoin(std::uint32_t* parent, const SLabelJoinRow& a, const SLabelJoinRow& b, int words,
                            int reach)
{
    std::uint64_t carry = 0;
    for (int i = 0; i < words; ++i) {
        std::uint64_t both = a.bits[i] & b.bits[i];
        if (reach > 0)
            both = a.bits[i] & (b.bits[i] | (b.bits[i] << 1) | (b.bits[i] >> 1) | (i > 0 ? b.bits[i - 1] >> 63 : 0) |
                                (i + 1 < words ? b.bits[i + 1] << 63 : 0));
        const std::uint64_t first = both & ~((both << 1) | carry);
        carry = both >> 63;
        std::uint64_t touch = first;
        if (reach > 0)
            touch |= ((b.starts[i] >> 1) | (b.starts[i + 1] << 63)) & both;
        for (; touch; touch &= touch - 1) {
            const int x = 64 * i + std::countr_zero(touch);
            LabelForestUnite(parent, a.first + LabelRunAt(a.starts, a.before, x),
                             b.first + LabelRunAt(b.starts, b.before, x + reach));
        }
        if (reach > 0)
            for (std::uint64_t after = first & LabelEndBits(b.bits, i); after; after &= after - 1) {
                const int x = 64 * i + std::countr_zero(after);
                LabelForestUnite(parent, a.first + LabelRunAt(a.starts, a.before, x),
                                 b.first + LabelRunAt(b.starts, b.before, x - 1));
            }
    }
}

// Slices first .. last - 1 of the region (counted from R.z0): their runs read off the bits and
// united within each slice and with the slice before, but for the first slice's, which wait for
// the joins across slabs. boundary: only those joins, of slice first with slice first - 1, the
// runs being read already. starts: two slices' scratch of the calling thread.
inline void LabelForestSlabBody(SLabelForest& f, const CCube<int>& R, const std::uint64_t* bitStore, int words, int c,
                                int first, int last, bool boundary, SLabelSliceStarts* starts)
{
    const int rows = R.Height();
    const size_t stride = size_t(words) + 1;
    std::uint32_t* parent = f.parent.get();
    auto sliceBits = [&](int k) { return bitStore + size_t(k) * size_t(rows) * size_t(words); };
    auto joinRow = [&](const SLabelSliceStarts& s, int k, int j) {
        const size_t r = size_t(k) * size_t(rows) + size_t(j);
        return SLabelJoinRow{f.rowFirst[r], bitStore + r * size_t(words), s.bits.data() + size_t(j) * stride,
                             s.before.data() + size_t(j) * stride};
    };
    if (boundary)
        LabelSetSliceStarts(starts[(first - 1) & 1], sliceBits(first - 1), rows, words);
    for (int k = first; k < last; ++k) {
        const SLabelSliceStarts& cur = starts[k & 1];
        const SLabelSliceStarts& prev = starts[(k - 1) & 1];
        LabelSetSliceStarts(starts[k & 1], sliceBits(k), rows, words);
        const bool withBefore = boundary || k > first;
        for (int j = 0; j < rows; ++j) {
            const SLabelJoinRow a = joinRow(cur, k, j);
            if (!boundary) {
                std::uint32_t s = a.first, e = a.first;
                for (int i = 0; i < words; ++i) {
                    const int x0 = R.x0 + 64 * i;
                    for (std::uint64_t st = a.starts[i]; st; st &= st - 1) {
                        f.start[s] = x0 + std::countr_zero(st);
                        parent[s] = s;
                        ++s;
                    }
                    for (std::uint64_t en = LabelEndBits(a.bits, i); en; en &= en - 1)
                        f.end[e++] = x0 + std::countr_zero(en);
                }
                // The last run reaches the row's end when no end bit closed it.
                if (e < s)
                    f.end[e] = R.x1;
                if (j > 0)
                    LabelForestJoin(parent, a, joinRow(cur, k, j - 1), words, c);
            }
            if (!withBefore)
                continue;
            LabelForestJoin(parent, a, joinRow(prev, k - 1, j), words, c);
            if (c == 1 && j > 0)
                LabelForestJoin(parent, a, joinRow(prev, k - 1, j - 1), words, 1);
            if (c == 1 && j + 1 < rows)
                LabelForestJoin(parent, a, joinRow(prev, k - 1, j + 1), words, 1);
        }
    }
}
void LabelForestSlab(SLabelForest& f, const CCube<int>& R, const std::uint64_t* bitStore, int words, int c, int first,
                     int last, bool boundary, SLabelSliceStarts* starts)
{
    LabelForestSlabBody(f, R, bitStore, words, c, first, last, boundary, starts);
}
#if QOR_HAVE_AVX2_CLONES
// With the processor's population count, which the run indices lean on.
QOR_TARGET_AVX2 void LabelForestSlabAvx2(SLabelForest& f, const CCube<int>& R, const std::uint64_t* bitStore,
                                         int words, int c, int first, int last, bool boundary,
                                         SLabelSliceStarts* starts)
{
    LabelForestSlabBody(f, R, bitStore, words, c, first, last, boundary, starts);
}
#endif

// Eight copies of value at p, in one store.
inline void LabelStore8(unsigned short* p, unsigned short value)
{
    unsigned short chunk[8];
    std::fill(chunk, chunk + 8, value);
    std::memcpy(p, chunk, sizeof chunk);
}

// The first cols voxels of row r, each run's label + 1 and 0 between, into row (which holds cols
// + 8 entries). Runs and gaps are a few voxels long, so rather than loops of varying length and
// calls that fill each is written in stores of eight from its start on: what a store puts beyond
// its stretch, the next stretch overwrites.
void LabelWriteRow(const SLabelForest& f, const CCube<int>& R, size_t r, const std::uint32_t* label, int cols,
                   unsigned short* row)
{
    int x = 0;   // the voxels before x are written
    for (std::uint32_t i = f.rowFirst[r], iEnd = f.rowFirst[r + 1]; i < iEnd; ++i) {
        const int s = f.start[i] - R.x0, e = std::min(f.end[i] - R.x0, cols);
        if (s >= cols)
            break;
        for (; x < s; x += 8)
            LabelStore8(row + x, 0);
        const unsigned short value = static_cast<unsigned short>(label[i] + 1);
        for (x = s; x < e; x += 8)
            LabelStore8(row + x, value);
        x = e;
    }
    for (; x < cols; x += 8)
        LabelStore8(row + x, 0);
}

// Labeling3D for connectivity c <= 1 from the rows as bits, with runCounts[r] the number of runs
// of row r: the runs are read off the bits and united slab by slab of slices on the row-band
// threads, the slabs then joined across their first slices on this one; results as Labeling3D's.
// False, with nothing written, when the region holds too many runs to number in 32 bits (the
// caller then takes the set-based form).
bool LabelByForest(const CCube<int>& R, const SBoxPair& pair, const std::vector<std::uint64_t>& bitStore, int words,
                   std::vector<std::uint32_t>& runCounts, unsigned short* dst, int dw, int dh, int connectivity,
                   int minSize, int maxSize, std::vector<CCube<int>>* cubes, std::vector<int>* counts, int* labels)
{
    const int c = connectivity >= 1 ? 1 : 0;
    const int rows = R.Height(), slices = R.Depth();
    const size_t rowCount = size_t(rows) * size_t(slices);

    SLabelForest f;
    f.rowFirst.swap(runCounts);
    std::uint64_t total = 0;
    for (size_t r = 0; r < rowCount; ++r) {
        const std::uint32_t n = f.rowFirst[r];
        f.rowFirst[r] = std::uint32_t(total);
        total += n;
        if (total >= std::numeric_limits<std::uint32_t>::max())
            return false;
    }
    f.rowFirst[rowCount] = std::uint32_t(total);
    f.start.reset(new int[size_t(total) + 1]);
    f.end.reset(new int[size_t(total) + 1]);
    f.parent.reset(new std::uint32_t[size_t(total) + 1]);

    // Runs and unions slab by slab; each slab's first slice waits for the joins below.
    const bool avx2 = UseAvx2();
    auto slab = [&](int first, int last, bool boundary, SLabelSliceStarts* starts) {
#if QOR_HAVE_AVX2_CLONES
        if (avx2) {
            LabelForestSlabAvx2(f, R, bitStore.data(), words, c, first, last, boundary, starts);
            return;
        }
#endif
        (void)avx2;
        LabelForestSlab(f, R, bitStore.data(), words, c, first, last, boundary, starts);
    };
    auto sliceStarts = [&] {
        SLabelSliceStarts s;
        s.bits.resize(size_t(rows) * (size_t(words) + 1));
        s.before.resize(s.bits.size());
        return s;
    };
    // About two slabs a thread: each slab more is one more slice joined on this thread alone.
    std::vector<unsigned char> slabStart(size_t(slices), 0);
    ForEachRowBand(slices, std::max(2, slices / (2 * MaxThreads())), [&](int first, int last) {
        SLabelSliceStarts starts[2] = {sliceStarts(), sliceStarts()};
        slabStart[size_t(first)] = 1;
        slab(first, last, false, starts);
    });
    SLabelSliceStarts starts[2] = {sliceStarts(), sliceStarts()};
    for (int k = 1; k < slices; ++k)
        if (slabStart[size_t(k)])
            slab(k, k + 1, true, starts);

    // Roots numbered in order; every other run takes its root's number, its parent lying lower
    // and so already resolved.
    std::uint32_t* label = f.parent.get();
    std::uint32_t n = 0;
    for (std::uint32_t i = 0; i < std::uint32_t(total); ++i)
        label[i] = label[i] == i ? n++ : label[label[i]];

    // Size limits: kept components move down over the dropped ones, in order.
    std::vector<int> newLabel;
    int kept = int(std::min<std::uint32_t>(n, std::numeric_limits<int>::max()));
    if (n > 0 && (minSize > 0 || maxSize > 0)) {
        std::vector<int64_t> size(size_t(n), 0);
        for (std::uint32_t i = 0; i < std::uint32_t(total); ++i)
            size[label[i]] += f.end[i] - f.start[i];
        const int64_t upper = maxSize > 0 ? int64_t(maxSize) : int64_t(R.Width()) * R.Height() * R.Depth();
        newLabel.assign(size_t(n), -1);
        kept = 0;
        for (size_t i = 0; i < size_t(n); ++i)
            if (size[i] >= minSize && size[i] <= upper)
                newLabel[i] = kept++;
    }
    if (kept > 65535) {
        ReportError("ImgLabeling3D", "The number of labels " + std::to_string(kept) +
                                         " exceeds the capacity of the 16-bit label volume (65535).");
        *labels = -1;
        return true;
    }
    auto finalLabel = [&](std::uint32_t i) { return newLabel.empty() ? int(label[i]) : newLabel[label[i]]; };

    const int offX = pair.dx - pair.sx, offY = pair.dy - pair.sy, offZ = pair.dz - pair.sz;
    if (cubes || counts) {
        if (cubes)
            cubes->assign(size_t(kept), CCube<int>());
        if (counts)
            counts->assign(size_t(kept), 0);
        for (size_t r = 0; r < rowCount; ++r) {
            const int z = R.z0 + int(r / size_t(rows)), y = R.y0 + int(r % size_t(rows));
            for (std::uint32_t i = f.rowFirst[r]; i < f.rowFirst[r + 1]; ++i) {
                const int l = finalLabel(i);
                if (l < 0)
                    continue;
                if (counts)
                    (*counts)[size_t(l)] += f.end[i] - f.start[i];
                if (cubes)
                    (*cubes)[size_t(l)] |=
                        CCube<int>(f.start[i] + offX, y + offY, z + offZ, f.end[i] + offX, y + offY + 1, z + offZ + 1);
            }
        }
    }

    // The block row by row: the gaps between runs are the background, 0; the runs of dropped
    // components stay unwritten.
    ForEachRowBand(pair.slices, 1, [&](int first, int last) {
        const int cols = pair.cols;
        std::vector<unsigned short> rowBuffer(size_t(cols) + 8);
        for (int k = first; k < last; ++k)
            for (int j = 0; j < pair.rows; ++j) {
                const size_t r = size_t(k) * size_t(rows) + size_t(j);
                unsigned short* out = dst + LabelVoxelIndex(pair.dx, pair.dy + j, pair.dz + k, dw, dh);
                const std::uint32_t iEnd = f.rowFirst[r + 1];
                if (newLabel.empty()) {
                    LabelWriteRow(f, R, r, label, cols, rowBuffer.data());
                    std::memcpy(out, rowBuffer.data(), size_t(cols) * sizeof(unsigned short));
                    continue;
                }
                int x = 0;   // block columns from here on not written yet
                for (std::uint32_t i = f.rowFirst[r]; i < iEnd && x < cols; ++i) {
                    const int s = std::min(f.start[i] - R.x0, cols), e = std::min(f.end[i] - R.x0, cols);
                    std::fill(out + x, out + s, static_cast<unsigned short>(0));
                    const int l = newLabel[label[i]];
                    if (l >= 0)
                        std::fill(out + s, out + e, static_cast<unsigned short>(l + 1));
                    x = e;
                }
                std::fill(out + x, out + cols, static_cast<unsigned short>(0));
            }
    });
    *labels = kept;
    return true;
}

}  // namespace

void CSCon::Add(const SSegm& run)
{
    rect |= CRect<int>(run.start, run.line, run.end, run.line + 1);
    runs.push_back(run);
}

bool CSCon::IsContact(const CSCon& other, int reach) const
{
    const int a = FloorSqrt(reach);
    CRect<int> grown = rect;
    grown.Inflate(a, a);
    if ((grown & other.rect).IsEmpty())
        return false;
    if (reach <= 1) {
        for (const SSegm& p : other.runs)
            for (const SSegm& q : runs)
                if (std::abs(p.line - q.line) <= reach && p.start < q.end + reach && p.end > q.start - reach)
                    return true;
        return false;
    }
    for (const SSegm& p : other.runs)
        for (const SSegm& q : runs) {
            const int64_t dy = int64_t(p.line) - q.line;
            const int64_t e = reach - dy * dy;
            if (e < 0)
                continue;
            const int64_t g = e >= 2 ? FloorSqrt(e) : e;
            if (p.start < q.end + g && p.end > q.start - g)
                return true;
        }
    return false;
}

namespace {

// The 2D components of slice z (its runs, labelled in table from s0 on) become connection sets
// with the ids s0 .. the count returned - 1; table then maps each of those ids to itself.
int SetsOfSlice(const std::vector<SSegm>& runs, int z, int s0, std::vector<int>& table, std::vector<CSCon>& sets)
{
    int counter = s0;
    ResolveTable(table, s0, &counter);
    for (const SSegm& run : runs) {
        const int id = table[size_t(run.label)];
        if (id >= static_cast<int>(sets.size())) {
            sets.emplace_back();
            CSCon& set = sets.back();
            set.z = z;
            set.id = id;
            set.Add(run);
        } else {
            sets[size_t(id)].Add(run);
        }
    }
    table.resize(size_t(counter));
    for (int i = s0; i < counter; ++i)
        table[size_t(i)] = i;
    return counter;
}

// The joins of the sets of the slice just made (sets s0 on) with those of the K slices above
// it (K = c for c >= 1, else 1): sets that touch within the reach of their slice distance join
// in table. c is the connectivity, cPlus max(c, 0), r2 = c * c for c >= 1.
void JoinSliceSets(const std::vector<CSCon>& sets, const std::vector<int>& maxBottom,
                   const std::vector<size_t>& sliceStart, int s0, int c, int cPlus, int64_t r2, std::vector<int>& table)
{
    const int K = c >= 1 ? c : 1;
    const size_t sliceIndex = sliceStart.size() - 1;
    for (int delta = 1; delta <= K && size_t(delta) <= sliceIndex; ++delta) {
        const int64_t reach64 = c >= 2 ? r2 - int64_t(delta) * delta : cPlus;
        const int reach = static_cast<int>(reach64);
        const int a = FloorSqrt(reach);
        const size_t qBegin = sliceStart[sliceIndex - size_t(delta)];
        const size_t qEnd = sliceStart[sliceIndex - size_t(delta) + 1];
        for (size_t p = size_t(s0); p < sets.size(); ++p) {
            const int64_t above = int64_t(sets[p].rect.top) - a;
            const size_t qFirst = size_t(
                std::upper_bound(maxBottom.begin() + std::ptrdiff_t(qBegin),
                                 maxBottom.begin() + std::ptrdiff_t(qEnd), above,
                                 [](int64_t v, int bottom) { return v < int64_t(bottom); }) -
                maxBottom.begin());
            for (size_t q = qFirst; q < qEnd; ++q) {
                if (int64_t(sets[q].rect.top) >= int64_t(sets[p].rect.bottom) + a)
                    break;
                if (sets[p].id != sets[q].id && sets[p].IsContact(sets[q], reach))
                    UpdateTable(table, sets[p].id, sets[q].id);
            }
        }
    }
}

// The new label of each of the n components (-1 for one the size limits drop), the kept ones
// numbered in order; *n becomes the count kept.
std::vector<int> KeptLabels(const std::vector<CSCon>& sets, const std::vector<int>& table, const CCube<int>& R,
                            int minSize, int maxSize, int* n)
{
    std::vector<int> newLabel(static_cast<size_t>(*n));
    for (int i = 0; i < *n; ++i)
        newLabel[size_t(i)] = i;
    if (*n > 0 && (minSize > 0 || maxSize > 0)) {
        std::vector<int64_t> size(size_t(*n), 0);
        for (const CSCon& set : sets)
            for (const SSegm& run : set.runs)
                size[size_t(table[size_t(set.id)])] += run.end - run.start;
        const int64_t upper = maxSize > 0 ? int64_t(maxSize) : int64_t(R.Width()) * R.Height() * R.Depth();
        int kept = 0;
        for (int i = 0; i < *n; ++i) {
            if (size[size_t(i)] < minSize || size[size_t(i)] > upper)
                newLabel[size_t(i)] = -1;
            else
                newLabel[size_t(i)] = kept++;
        }
        *n = kept;
    }
    return newLabel;
}

// Background voxels of the destination block become 0, as the bit rows of R say.
void ClearBackgroundByBits(const SBoxPair& pair, const CCube<int>& R, const std::vector<std::uint64_t>& bitStore,
                           int words, unsigned short* dst, int dw, int dh)
{
    ForEachRowBand(pair.slices, 1, [&](int first, int last) {
        for (int k = first; k < last; ++k)
            for (int j = 0; j < pair.rows; ++j) {
                const std::uint64_t* bits =
                    bitStore.data() + (size_t(k) * size_t(R.Height()) + size_t(j)) * size_t(words);
                unsigned short* out = dst + LabelVoxelIndex(pair.dx, pair.dy + j, pair.dz + k, dw, dh);
                for (int i = 0; 64 * i < pair.cols; ++i) {
                    const int x0 = 64 * i, n = std::min(64, pair.cols - x0);
                    const std::uint64_t m = bits[i];
                    if (m == 0)
                        std::fill(out + x0, out + x0 + n, static_cast<unsigned short>(0));
                    else if (m != ~std::uint64_t(0))
                        for (int b = 0; b < n; ++b)
                            if (!((m >> b) & 1))
                                out[x0 + b] = 0;
                }
            }
    });
}

// The labelling by runs and slice sets; reference = true evaluates the predicate voxel by voxel
// as it scans (the plain form), false takes the rows as bits first and, for face and full
// connectivity, hands them to the run forest. Letters: R the region clipped to the volume, c the
// connectivity, cPlus max(c, 0), K the rows and slices a run reaches back (c for c >= 1, else 1),
// r2 = c * c the squared reach of c >= 1.
template <class S, class P>
int Labeling3D(const S* src, int w, int h, int d, const CCube<int>& region, unsigned short* dst, int dw, int dh,
               int dd, const CCube<int>& dregion, P pred, int connectivity, int minSize, int maxSize,
               std::vector<CCube<int>>* cubes, std::vector<int>* counts, bool reference)
{
    if (cubes)
        cubes->clear();
    if (counts)
        counts->clear();
    SBoxPair pair;
    if (!PairBoxes(w, h, d, region, dw, dh, dd, dregion, &pair))
        return 0;
    const CCube<int> R = ClipToVolume(w, h, d, region);

    const int c = connectivity;
    const int cPlus = std::max(c, 0);
    const int K = c >= 1 ? c : 1;
    const int64_t r2 = c >= 1 ? int64_t(c) * c : 0;

    try {
        std::vector<int> table;
        std::vector<CSCon> sets;
        std::vector<int> maxBottom;  // per set: the largest bottom row of its slice's sets up to it
        std::vector<size_t> sliceStart;  // first set of each slice of R, plus the end
        std::vector<SSegm> runs;
        std::vector<size_t> rowStart(size_t(R.y1 - R.y0) + 1);
        int counter = 0;
        const int words = (R.Width() + 63) / 64;
        std::vector<std::uint64_t> bitStore;
        if (!reference) {
            std::vector<std::uint32_t> runCounts;
            LabelMaskVolume(src, w, h, R, pred, words, &bitStore, c <= 1 ? &runCounts : nullptr);
            int labels = 0;
            if (c <= 1 && LabelByForest(R, pair, bitStore, words, runCounts, dst, dw, dh, c, minSize, maxSize, cubes,
                                        counts, &labels))
                return labels;
        }

        for (int z = R.z0; z < R.z1; ++z) {
            runs.clear();
            const int s0 = static_cast<int>(sets.size());
            for (int y = R.y0; y < R.y1; ++y) {
                const size_t rowFirst = runs.size();
                rowStart[size_t(y - R.y0)] = rowFirst;
                if (!reference) {
                    const std::uint64_t* bits =
                        bitStore.data() + (size_t(z - R.z0) * size_t(R.Height()) + size_t(y - R.y0)) * size_t(words);
                    for (int i = 0; i < words; ++i) {
                        std::uint64_t st = LabelStartBits(bits, i), en = LabelEndBits(bits, i);
                        while (st | en) {
                            // Starts and ends alternate; the next event in x is the lower bit.
                            const int bs = st ? std::countr_zero(st) : 64, be = en ? std::countr_zero(en) : 64;
                            if (be < bs) {
                                runs.back().end = R.x0 + 64 * i + be;
                                en &= en - 1;
                                continue;
                            }
                            const int x = R.x0 + 64 * i + bs;
                            st &= st - 1;
                            int label = -1;
                            if (c >= 2 && runs.size() > rowFirst && runs.back().end - 1 >= x - cPlus)
                                label = runs.back().label;
                            if (label < 0) {
                                label = counter++;
                                table.push_back(label);
                            }
                            // Until its end bit is met, the run reaches the row's end.
                            runs.push_back(SSegm{x, R.x1, y, label});
                        }
                    }
                }
                const S* row = src + LabelVoxelIndex(0, y, z, w, h);
                bool inRun = false;
                for (int x = reference ? R.x0 : R.x1; x < R.x1; ++x) {
                    if (!pred(row[x])) {
                        inRun = false;
                        continue;
                    }
                    if (!inRun) {
                        inRun = true;
                        int label = -1;
                        if (c >= 2 && runs.size() > rowFirst) {
                            for (int xb = x - 2; xb >= std::max(x - cPlus, R.x0); --xb)
                                if (pred(row[xb])) {
                                    label = runs.back().label;
                                    break;
                                }
                        }
                        if (label < 0) {
                            label = counter++;
                            table.push_back(label);
                        }
                        runs.push_back(SSegm{x, x + 1, y, label});
                    }
                    runs.back().end = x + 1;
                }
                // Row joins with the K rows above.
                for (int delta = 1; delta <= K && y - delta >= R.y0; ++delta) {
                    const int reach = c >= 2 ? FloorSqrt(r2 - int64_t(delta) * delta) : cPlus;
                    const size_t prevBegin = rowStart[size_t(y - delta - R.y0)];
                    const size_t prevEnd = rowStart[size_t(y - delta + 1 - R.y0)];
                    JoinRows(table, runs, prevBegin, prevEnd, rowFirst, runs.size(), reach);
                }
            }
            counter = SetsOfSlice(runs, z, s0, table, sets);
            sliceStart.push_back(size_t(s0));
            // Sets of a slice are ordered by their top row; the running maximum of their bottom
            // rows lets the slice joins skip, by bisection, the sets that end above a set's reach.
            for (size_t i = size_t(s0); i < sets.size(); ++i)
                maxBottom.push_back(i == size_t(s0) ? sets[i].rect.bottom
                                                    : std::max(maxBottom.back(), sets[i].rect.bottom));
            JoinSliceSets(sets, maxBottom, sliceStart, s0, c, cPlus, r2, table);
        }
        sliceStart.push_back(sets.size());

        // Final resolution: labels 0 .. n - 1 in the raster order of the components' first voxels.
        counter = 0;
        ResolveTable(table, 0, &counter);
        int n = counter;

        // Size limits: kept components move down over the dropped ones, in order.
        const std::vector<int> newLabel = KeptLabels(sets, table, R, minSize, maxSize, &n);
        if (n > 65535) {
            ReportError("ImgLabeling3D", "The number of labels " + std::to_string(n) +
                                             " exceeds the capacity of the 16-bit label volume (65535).");
            return -1;
        }
        if (cubes)
            cubes->assign(size_t(n), CCube<int>());
        if (counts)
            counts->assign(size_t(n), 0);

        // Background voxels of the block become 0; passing voxels are written from the runs.
        if (!reference)
            ClearBackgroundByBits(pair, R, bitStore, words, dst, dw, dh);
        for (int k = 0; reference && k < pair.slices; ++k)
            for (int j = 0; j < pair.rows; ++j) {
                const S* row = src + LabelVoxelIndex(pair.sx, pair.sy + j, pair.sz + k, w, h);
                unsigned short* out = dst + LabelVoxelIndex(pair.dx, pair.dy + j, pair.dz + k, dw, dh);
                for (int i = 0; i < pair.cols; ++i)
                    if (!pred(row[i]))
                        out[i] = 0;
            }
        const int offX = pair.dx - pair.sx, offY = pair.dy - pair.sy, offZ = pair.dz - pair.sz;
        for (const CSCon& set : sets) {
            const int label = newLabel[size_t(table[size_t(set.id)])];
            if (label < 0)
                continue;
            const int zd = set.z + offZ;
            const bool sliceIn = set.z - R.z0 < pair.slices;
            for (const SSegm& run : set.runs) {
                if (counts)
                    (*counts)[size_t(label)] += run.end - run.start;
                if (!sliceIn || run.line - R.y0 >= pair.rows)
                    continue;
                const int x0 = run.start + offX;
                const int x1 = std::min(run.end, R.x0 + pair.cols) + offX;
                unsigned short* out = dst + LabelVoxelIndex(0, run.line + offY, zd, dw, dh);
                for (int x = x0; x < x1; ++x)
                    out[x] = static_cast<unsigned short>(label + 1);
            }
            if (cubes) {
                CRect<int> r = set.rect;
                r.Offset(offX, offY);
                (*cubes)[size_t(label)] |= CCube<int>(r, zd, zd + 1);
            }
        }
        return n;
    } catch (const std::bad_alloc&) {
        if (cubes)
            cubes->clear();
        if (counts)
            counts->clear();
        ReportError("ImgLabeling3D", "Insufficient memory.");
        return -1;
    }
}

}  // namespace

template <class S, class P>
int ImgLabeling3D(const S* src, int w, int h, int d, const CCube<int>& region, unsigned short* dst, int dw, int dh,
                  int dd, const CCube<int>& dregion, P pred, int connectivity, int minSize, int maxSize,
                  std::vector<CCube<int>>* cubes, std::vector<int>* counts)
{
    return Labeling3D(src, w, h, d, region, dst, dw, dh, dd, dregion, pred, connectivity, minSize, maxSize, cubes,
                      counts, false);
}

template <class S, class P>
int ImgLabeling3DReference(const S* src, int w, int h, int d, const CCube<int>& region, unsigned short* dst, int dw,
                           int dh, int dd, const CCube<int>& dregion, P pred, int connectivity, int minSize,
                           int maxSize, std::vector<CCube<int>>* cubes, std::vector<int>* counts)
{
    return Labeling3D(src, w, h, d, region, dst, dw, dh, dd, dregion, pred, connectivity, minSize, maxSize, cubes,
                      counts, true);
}

template <class T, class Cmp>
void ImgFilling3D(T* volume, int w, int h, int d, const CCube<int>& region, T value, Cmp pred, CPt3D<int> seed,
                  int gap)
{
    const CCube<int> R = ClipToVolume(w, h, d, region);
    if (R.IsEmpty() || !R.PtIn(seed))
        return;
    auto isWall = [&](T v) { return ComparePixels(pred, v, value); };
    // A value that is no wall against itself would be filled again and again.
    if (!isWall(value))
        return;
    const int f = std::max(gap, 0);
    const int step = gap >= 2 ? gap : 1;
    const int64_t r2 = gap >= 1 ? int64_t(gap) * gap : 0;

    std::queue<CPt3D<int>> queue;
    queue.push(seed);
    while (!queue.empty()) {
        const CPt3D<int> p = queue.front();
        queue.pop();
        T* row = volume + LabelVoxelIndex(0, p.y, p.z, w, h);
        if (isWall(row[p.x]))
            continue;
        row[p.x] = value;
        int o = p.x;
        for (;;) {
            const int lo = std::max(o - step, R.x0);
            int leftmost = -1;
            for (int x = o - 1; x >= lo; --x)
                if (!isWall(row[x])) {
                    row[x] = value;
                    leftmost = x;
                }
            if (leftmost < 0)
                break;
            o = leftmost;
        }
        int t = p.x;
        for (;;) {
            const int hi = std::min(t + step, R.x1 - 1);
            int rightmost = -1;
            for (int x = t + 1; x <= hi; ++x)
                if (!isWall(row[x])) {
                    row[x] = value;
                    rightmost = x;
                }
            if (rightmost < 0)
                break;
            t = rightmost;
        }
        for (int u = 0; u <= 2 * step; ++u) {
            const int omega = u % 2 == 0 ? u / 2 : -(u + 1) / 2;
            const int z = p.z + omega;
            if (z < R.z0 || z >= R.z1)
                continue;
            int E;
            if (gap >= 2)
                E = FloorSqrt(r2 - int64_t(omega) * omega);
            else
                E = (omega == 0 || gap == 1) ? 1 : 0;
            for (int i = u == 0 ? 1 : 0; i <= 2 * E; ++i) {
                const int beta = i % 2 == 0 ? i / 2 : -(i + 1) / 2;
                const int y = p.y + beta;
                if (y < R.y0 || y >= R.y1)
                    continue;
                const int D = gap >= 2 ? FloorSqrt(r2 - int64_t(beta) * beta - int64_t(omega) * omega) : f;
                const int need = std::max(D, 1);
                const T* scan = volume + LabelVoxelIndex(0, y, z, w, h);
                int walls = need;
                const int xEnd = std::min(t + D, R.x1 - 1);
                for (int x = std::max(o - D, R.x0); x <= xEnd; ++x) {
                    if (isWall(scan[x])) {
                        ++walls;
                        continue;
                    }
                    if (walls >= need)
                        queue.push(CPt3D<int>(x, y, z));
                    walls = 0;
                }
            }
        }
    }
}

template <class T, class P>
int ImgBoundaryUnordered3D(const T* volume, int w, int h, int d, const CCube<int>& region, P pred,
                           std::vector<CPt3D<int>>* points)
{
    points->clear();
    const CCube<int> R = ClipToVolume(w, h, d, region);
    if (R.IsEmpty())
        return 0;
    const int64_t sliceSize = int64_t(w) * h;
    for (int z = R.z0; z < R.z1; ++z)
        for (int y = R.y0; y < R.y1; ++y) {
            const T* row = volume + LabelVoxelIndex(0, y, z, w, h);
            for (int x = R.x0; x < R.x1; ++x) {
                if (!pred(row[x]))
                    continue;
                const bool boundary = x - 1 < R.x0 || !pred(row[x - 1]) || x + 1 >= R.x1 || !pred(row[x + 1]) ||
                                      y - 1 < R.y0 || !pred(row[x - w]) || y + 1 >= R.y1 || !pred(row[x + w]) ||
                                      z - 1 < R.z0 || !pred(row[x - sliceSize]) || z + 1 >= R.z1 ||
                                      !pred(row[x + sliceSize]);
                if (boundary)
                    points->push_back(CPt3D<int>(x, y, z));
            }
        }
    return static_cast<int>(points->size());
}

template int ImgLabeling3DReference<unsigned char, binder2nd<std::greater<unsigned char>>>(
    const unsigned char*, int, int, int, const CCube<int>&, unsigned short*, int, int, int, const CCube<int>&,
    binder2nd<std::greater<unsigned char>>, int, int, int, std::vector<CCube<int>>*, std::vector<int>*);
template int ImgLabeling3DReference<long, binder2nd<std::greater_equal<long>>>(
    const long*, int, int, int, const CCube<int>&, unsigned short*, int, int, int, const CCube<int>&,
    binder2nd<std::greater_equal<long>>, int, int, int, std::vector<CCube<int>>*, std::vector<int>*);

// The labelling command, the watershed's objects and its seeds.
template int ImgLabeling3D<unsigned char, binder2nd<std::greater<unsigned char>>>(
    const unsigned char*, int, int, int, const CCube<int>&, unsigned short*, int, int, int, const CCube<int>&,
    binder2nd<std::greater<unsigned char>>, int, int, int, std::vector<CCube<int>>*, std::vector<int>*);
template int ImgLabeling3D<long, binder2nd<std::greater_equal<long>>>(
    const long*, int, int, int, const CCube<int>&, unsigned short*, int, int, int, const CCube<int>&,
    binder2nd<std::greater_equal<long>>, int, int, int, std::vector<CCube<int>>*, std::vector<int>*);
template int ImgLabeling3D<unsigned short, binder2nd<std::equal_to<unsigned short>>>(
    const unsigned short*, int, int, int, const CCube<int>&, unsigned short*, int, int, int, const CCube<int>&,
    binder2nd<std::equal_to<unsigned short>>, int, int, int, std::vector<CCube<int>>*, std::vector<int>*);

template void ImgFilling3D<unsigned char, std::equal_to<unsigned char>>(unsigned char*, int, int, int,
                                                                         const CCube<int>&, unsigned char,
                                                                         std::equal_to<unsigned char>, CPt3D<int>,
                                                                         int);
template void ImgFilling3D<unsigned char, std::greater_equal<unsigned char>>(unsigned char*, int, int, int,
                                                                              const CCube<int>&, unsigned char,
                                                                              std::greater_equal<unsigned char>,
                                                                              CPt3D<int>, int);
template void ImgFilling3D<unsigned char, std::less_equal<unsigned char>>(unsigned char*, int, int, int,
                                                                           const CCube<int>&, unsigned char,
                                                                           std::less_equal<unsigned char>,
                                                                           CPt3D<int>, int);
template void ImgFilling3D<char, std::greater_equal<char>>(char*, int, int, int, const CCube<int>&, char,
                                                            std::greater_equal<char>, CPt3D<int>, int);

template int ImgBoundaryUnordered3D<unsigned char, binder2nd<std::greater<unsigned char>>>(
    const unsigned char*, int, int, int, const CCube<int>&, binder2nd<std::greater<unsigned char>>,
    std::vector<CPt3D<int>>*);

}  // namespace QOR
