#include "Segment/Labeling.h"

#include "Foundation/SmallFunctions.h"
#include "Image/Region.h"
#include "Segment/LabelingReference.h"
#include "Segment/Reach.h"
#include "Foundation/Parallel.h"
#include "Foundation/Simd.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace QOR {

namespace {

// The number of runs of object pixels in the block, so that the run lists are allocated once:
// relocating lists of millions of runs while they grow costs more than this scan.
template <class T, class P>
size_t CountRuns(const T* src, int w, const SRegionPair& pair, const P& pred)
{
    size_t n = 0;
    for (int y = 0; y < pair.rows; ++y) {
        const T* s = src + size_t(pair.sy + y) * size_t(w) + size_t(pair.sx);
        bool inside = false;
        for (int x = 0; x < pair.cols; ++x) {
            const bool obj = pred(s[x]);
            n += obj && !inside;
            inside = obj;
        }
    }
    return n;
}

}  // namespace

template <class T, class L, class P>
int ImgLabelingReference(const T* src, int w, int h, const CRect<int>& region, L* dst, int dw, int dh,
                         const CRect<int>& dregion, P pred, int connectivity, int minSize, int maxSize,
                         std::vector<CRect<int>>* rects, std::vector<int>* counts)
{
    SRegionPair pair;
    if (!PairRegions(w, h, region, dw, dh, dregion, &pair)) {
        if (rects)
            rects->clear();
        if (counts)
            counts->clear();
        return 0;
    }
    const int cols = pair.cols;
    const int rows = pair.rows;
    const int c = EffectiveReach(connectivity, cols, rows);
    const int n = std::max(c, 1);  // rows above the current one that can touch it
    const std::vector<int> reach = RowReach(c, n);

    // Run i covers [runStart[i], runEnd[i]) of its row and has the provisional label i; the runs
    // of row y are rowFirstRun[y] .. rowFirstRun[y + 1] - 1.
    const size_t runCount = CountRuns(src, w, pair, pred);
    std::vector<int> runStart, runEnd;
    runStart.reserve(runCount);
    runEnd.reserve(runCount);
    std::vector<size_t> rowFirstRun(size_t(rows) + 1);
    std::vector<int> table;  // label-equivalence table: parent of each provisional label
    table.reserve(runCount);
    // window[j] is the first run of the row n - j rows above; window[n] that of the current row.
    std::vector<size_t> window(size_t(n) + 1, 0);

    for (int y = 0; y < rows; ++y) {
        const T* s = src + size_t(pair.sy + y) * size_t(w) + size_t(pair.sx);
        L* d = dst + size_t(pair.dy + y) * size_t(dw) + size_t(pair.dx);
        const size_t rowFirst = runStart.size();
        rowFirstRun[size_t(y)] = rowFirst;
        int x = 0;
        while (x < cols) {
            if (!pred(s[x])) {
                d[x] = L(0);
                ++x;
                continue;
            }
            const int start = x;
            do
                ++x;
            while (x < cols && pred(s[x]));
            const int label = static_cast<int>(table.size());
            table.push_back(label);
            runStart.push_back(start);
            runEnd.push_back(x);
            // With c >= 2 a run within reach of the previous run of the row joins its object.
            if (c >= 2 && size_t(label) > rowFirst && runEnd[size_t(label) - 1] - 1 >= start - c)
                UpdateTable(table, label, label - 1);
        }

        // Runs of both lists are sorted, so one forward pointer per row above finds the first
        // run that can reach each current run.
        const size_t rowEnd = runStart.size();
        for (int j = 0; j < n; ++j) {
            const int v = reach[size_t(n - j)];
            size_t a = window[size_t(j)];
            const size_t aEnd = window[size_t(j) + 1];
            for (size_t k = rowFirst; k < rowEnd; ++k) {
                const int64_t start = runStart[k], end = runEnd[k];
                while (a < aEnd && runEnd[a] + v <= start)
                    ++a;
                for (size_t r = a; r < aEnd && runStart[r] - v < end; ++r)
                    UpdateTable(table, static_cast<int>(k), static_cast<int>(r));
            }
        }
        for (int j = 0; j < n; ++j)
            window[size_t(j)] = window[size_t(j) + 1];
        window[size_t(n)] = rowEnd;
    }
    rowFirstRun[size_t(rows)] = runStart.size();

    // Roots become final indices in increasing order; a parent always precedes its children.
    int count = 0;
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = table[i] == static_cast<int>(i) ? count++ : table[size_t(table[i])];

    if (count > 0 && (minSize > 0 || maxSize > 0)) {
        const int64_t upper = maxSize <= 0 ? int64_t(cols) * rows : int64_t(maxSize);
        std::vector<int64_t> sizes(size_t(count), 0);
        for (size_t i = 0; i < table.size(); ++i)
            sizes[size_t(table[i])] += runEnd[i] - runStart[i];
        std::vector<int> slot(static_cast<size_t>(count));
        int kept = 0;
        for (size_t k = 0; k < sizes.size(); ++k)
            slot[k] = sizes[k] >= minSize && sizes[k] <= upper ? kept++ : -1;
        for (int& t : table)
            t = slot[size_t(t)];
        count = kept;
    }

    if (rects)
        rects->assign(size_t(count), CRect<int>(0, 0, 0, 0));
    if (counts)
        counts->assign(size_t(count), 0);
    for (int y = 0; y < rows; ++y) {
        L* d = dst + size_t(pair.dy + y) * size_t(dw) + size_t(pair.dx);
        for (size_t i = rowFirstRun[size_t(y)]; i < rowFirstRun[size_t(y) + 1]; ++i) {
            const int k = table[i];
            if (k < 0)
                continue;
            std::fill(d + runStart[i], d + runEnd[i], static_cast<L>(k + 1));
            if (rects)
                (*rects)[size_t(k)] |= CRect<int>(pair.dx + runStart[i], pair.dy + y, pair.dx + runEnd[i], pair.dy + y + 1);
            if (counts)
                (*counts)[size_t(k)] += runEnd[i] - runStart[i];
        }
    }
    return count;
}


namespace {

// ---- Fast path. The same runs, joined by the same rules, give the same labels: a class's root
// is always its first run (joins keep the smaller root), and the roots are numbered in order.
// The test results are packed into bits once, on threads (64 pixels to a word, bit x % 64 of
// word x / 64 for pixel x); the runs are read off the words (a start is an object bit after a
// background bit, an end a background bit after an object bit), joined in one pass down the rows
// with an inline equivalence table, and the labels written on threads.

// The root of run k (parents always precede their children).
inline int RootOf(const int* table, int k)
{
    while (table[k] != k)
        k = table[k];
    return k;
}

// Joins the classes of runs i and j; every run on the two chains then points at the smaller root.
inline void JoinRuns(int* table, int i, int j)
{
    const int m = std::min(RootOf(table, i), RootOf(table, j));
    for (int k : {i, j}) {
        for (;;) {
            const int next = table[k];
            table[k] = m;
            if (next == k || k == m)
                break;
            k = next;
        }
    }
}

// The test results of a row as words of bits (words cover the pixels 0 .. cols, the bits from
// cols on clear); bytes is scratch of 64 * words bytes.
template <class T, class P>
void MaskBits(const T* s, int cols, const P& pred, int words, unsigned char* bytes, std::uint64_t* bits)
{
    for (int x = 0; x < cols; ++x)
        bytes[x] = pred(s[x]) ? 1 : 0;
    std::fill(bytes + cols, bytes + 64 * size_t(words), 0);
    for (int i = 0; i < 64 * words; i += 8) {
        std::uint64_t b;
        std::memcpy(&b, bytes + i, 8);
        // Byte k (0 or 1) to bit k of the top byte: the partial products never meet.
        const std::uint64_t packed = (b * 0x0102040810204080ull) >> 56;
        if (i % 64 == 0)
            bits[i / 64] = packed;
        else
            bits[i / 64] |= packed << (i % 64);
    }
}

// Start and end bits of word i of a row (background before pixel 0).
inline std::uint64_t StartBits(const std::uint64_t* bits, int i)
{
    const std::uint64_t before = (bits[i] << 1) | (i > 0 ? bits[i - 1] >> 63 : 0);
    return bits[i] & ~before;
}
inline std::uint64_t EndBits(const std::uint64_t* bits, int i)
{
    const std::uint64_t before = (bits[i] << 1) | (i > 0 ? bits[i - 1] >> 63 : 0);
    return ~bits[i] & before;
}

// The runs of a row of bits: starts and ends (background after the run) in order; their number.
inline int BitRuns(const std::uint64_t* bits, int words, int* start, int* end)
{
    int ns = 0, ne = 0;
    for (int i = 0; i < words; ++i) {
        for (std::uint64_t b = StartBits(bits, i); b; b &= b - 1)
            start[ns++] = 64 * i + std::countr_zero(b);
        for (std::uint64_t b = EndBits(bits, i); b; b &= b - 1)
            end[ne++] = 64 * i + std::countr_zero(b);
    }
    return ns;
}

// Counts of the starts or ends of a row at or before pixel x, from the bits of those and the
// counts before each word.
struct SBitTally {
    const std::uint64_t* bits;
    const int* before;
    int AtOrBefore(int x) const
    {
        if (x < 0)
            return 0;
        const std::uint64_t upTo = (std::uint64_t(2) << (x & 63)) - 1;  // all bits when x % 64 == 63
        return before[x >> 6] + std::popcount(bits[x >> 6] & upTo);
    }
};

// The start and end bits of a row and their counts before each word.
struct SRowTally {
    std::vector<std::uint64_t> starts, ends;
    std::vector<int> startsBefore, endsBefore;
    void Fill(const std::uint64_t* bits, int words)
    {
        starts.resize(size_t(words));
        ends.resize(size_t(words));
        startsBefore.resize(size_t(words));
        endsBefore.resize(size_t(words));
        int ns = 0, ne = 0;
        for (int i = 0; i < words; ++i) {
            starts[size_t(i)] = StartBits(bits, i);
            ends[size_t(i)] = EndBits(bits, i);
            startsBefore[size_t(i)] = ns;
            endsBefore[size_t(i)] = ne;
            ns += std::popcount(starts[size_t(i)]);
            ne += std::popcount(ends[size_t(i)]);
        }
    }
    SBitTally Starts() const { return {starts.data(), startsBefore.data()}; }
    SBitTally Ends() const { return {ends.data(), endsBefore.data()}; }
};

// Labels of the pixels of a row from its bits: background 0, run k (from 0) label[k + 1];
// with Keep, pixels of runs whose label is 0 keep their value.
template <bool Keep, class L>
void WriteLabels(const std::uint64_t* bits, int cols, const int* label, L* d)
{
    int k = 0;  // runs started so far
    for (int i = 0; 64 * i < cols; ++i) {
        const int x0 = 64 * i, n = std::min(64, cols - x0);
        const std::uint64_t m = bits[i], st = StartBits(bits, i);
        L* o = d + x0;
        if (st == 0 && (m == 0 || (!Keep && m == ~std::uint64_t(0)))) {
            // No run starts here: all background, or all the run going on.
            std::fill(o, o + n, static_cast<L>(m ? label[k] : 0));
            continue;
        }
        for (int b = 0; b < n; ++b) {
            const int on = int((m >> b) & 1);
            k += int((st >> b) & 1);
            const int l = label[k] & -on;
            if constexpr (Keep)
                o[b] = on && l <= 0 ? o[b] : static_cast<L>(l);
            else
                o[b] = static_cast<L>(l);
        }
    }
}

// Rows [first, last) of the region as bits, and their numbers of runs in runsOf[y + 1].
template <class T, class P>
void MaskRows(const T* src, int w, const SRegionPair& pair, const P& pred, int words, std::uint64_t* bitStore,
              size_t* runsOf, int first, int last)
{
    std::vector<unsigned char> bytes(64 * size_t(words));
    for (int y = first; y < last; ++y) {
        std::uint64_t* bits = bitStore + size_t(y) * size_t(words);
        MaskBits(src + size_t(pair.sy + y) * size_t(w) + size_t(pair.sx), pair.cols, pred, words, bytes.data(), bits);
        size_t runs = 0;
        for (int i = 0; i < words; ++i)
            runs += size_t(std::popcount(StartBits(bits, i)));
        runsOf[size_t(y) + 1] = runs;
    }
}
template <class T, class P>
QOR_TARGET_AVX2 void MaskRowsAvx2(const T* src, int w, const SRegionPair& pair, const P& pred, int words,
                                  std::uint64_t* bitStore, size_t* runsOf, int first, int last)
{
    MaskRows(src, w, pair, pred, words, bitStore, runsOf, first, last);
}
template <class T, class P>
void MaskRowsBaseline(const T* src, int w, const SRegionPair& pair, const P& pred, int words, std::uint64_t* bitStore,
                      size_t* runsOf, int first, int last)
{
    MaskRows(src, w, pair, pred, words, bitStore, runsOf, first, last);
}

// The joins of all runs, one pass down the rows: each row's runs are joined with those of the
// n rows above. Reach 0 or 1 (one row above): the runs above touching run [s, e) are those
// ending after s - v and starting before e + v, counted from the row above's bits. Larger
// reaches walk the runs of the rows above, kept in a ring. t receives the table.
inline void JoinRows(const std::uint64_t* bitStore, int words, int cols, int rows, int c, const size_t* rowFirstRun,
                     int* t)
{
    const int n = std::max(c, 1);
    const std::vector<int> reach = RowReach(c, n);
    const auto rowBits = [&](int y) { return bitStore + size_t(y) * size_t(words); };
    const bool tally = c <= 1;
    SRowTally tallies[2];
    const int ringRows = tally ? 0 : int(std::min<int64_t>(n, rows)) + 1;
    std::vector<std::vector<int>> ringStart(static_cast<size_t>(ringRows)), ringEnd(static_cast<size_t>(ringRows));
    std::vector<int> start(size_t(cols) + 2), end(size_t(cols) + 2);
    for (int y = 0; y < rows; ++y) {
        const size_t rowFirst = rowFirstRun[size_t(y)];
        const int count = BitRuns(rowBits(y), words, start.data(), end.data());
        for (int k = 0; k < count; ++k)
            t[rowFirst + size_t(k)] = int(rowFirst) + k;
        const int* s = start.data();
        const int* e = end.data();
        // The class of run k is followed by its root: each run above it touches joins its root
        // to that one, the smaller surviving, its own chain pointed at the survivor.
        const auto joinAbove = [&](int k, int r, int& root) {
            if (root < 0)
                root = RootOf(t, int(rowFirst) + k);
            int q = r;
            while (t[q] != q) {
                const int up = t[q];
                t[q] = t[up];  // halving: the chain shortens as it is walked
                q = up;
            }
            if (q == root)
                return;
            const int m = std::min(q, root);
            t[std::max(q, root)] = m;
            t[r] = m;
            root = m;
        };
        if (tally) {
            if (y > 0 && count > 0) {
                const SRowTally& above = tallies[(y - 1) & 1];
                const SBitTally aboveStarts = above.Starts(), aboveEnds = above.Ends();
                const int v = reach[1];
                const int aBase = int(rowFirstRun[size_t(y - 1)]);
                for (int k = 0; k < count; ++k) {
                    const int lo = aboveEnds.AtOrBefore(s[k] - v), hi = aboveStarts.AtOrBefore(e[k] + v - 1);
                    int root = -1;
                    for (int i = lo; i < hi; ++i)
                        joinAbove(k, aBase + i, root);
                    if (root >= 0)
                        t[rowFirst + size_t(k)] = root;
                }
            }
            if (y + 1 < rows)
                tallies[y & 1].Fill(rowBits(y), words);
            continue;
        }
        // The plain form's order: runs of one row within reach, then the runs of each row above.
        for (int k = 1; k < count; ++k)
            if (e[k - 1] - 1 >= s[k] - c)
                JoinRuns(t, int(rowFirst) + k, int(rowFirst) + k - 1);
        for (int j = 1; j <= n && j <= y; ++j) {
            const int v = reach[size_t(j)];
            const size_t slot = size_t((y - j) % ringRows);
            const int* as = ringStart[slot].data();
            const int* ae = ringEnd[slot].data();
            const int aCount = int(ringStart[slot].size());
            const int aBase = int(rowFirstRun[size_t(y - j)]);
            int a = 0;
            for (int k = 0; k < count; ++k) {
                const int64_t runStart = s[k], runEnd = e[k];
                while (a < aCount && ae[a] + v <= runStart)
                    ++a;
                int root = -1;
                for (int i = a; i < aCount && as[i] - v < runEnd; ++i)
                    joinAbove(k, aBase + i, root);
                if (root >= 0)
                    t[rowFirst + size_t(k)] = root;
            }
        }
        ringStart[size_t(y % ringRows)].assign(s, s + count);
        ringEnd[size_t(y % ringRows)].assign(e, e + count);
    }
}
QOR_TARGET_AVX2 void JoinRowsAvx2(const std::uint64_t* bitStore, int words, int cols, int rows, int c,
                                  const size_t* rowFirstRun, int* t)
{
    JoinRows(bitStore, words, cols, rows, c, rowFirstRun, t);
}
void JoinRowsBaseline(const std::uint64_t* bitStore, int words, int cols, int rows, int c, const size_t* rowFirstRun,
                      int* t)
{
    JoinRows(bitStore, words, cols, rows, c, rowFirstRun, t);
}

// The labels of rows [first, last) (see WriteLabels) from the final table t.
template <class L>
void LabelRows(const std::uint64_t* bitStore, int words, int cols, const size_t* rowFirstRun, const int* t,
               bool keepDropped, L* dst, std::ptrdiff_t dw, int first, int last)
{
    std::vector<int> label(size_t(cols) / 2 + 2);  // label[k] of the row's run k - 1; label[0] = 0
    for (int y = first; y < last; ++y) {
        const size_t at = rowFirstRun[size_t(y)], runs = rowFirstRun[size_t(y) + 1] - at;
        for (size_t k = 0; k < runs; ++k)
            label[k + 1] = t[at + k] + 1;
        const std::uint64_t* bits = bitStore + size_t(y) * size_t(words);
        if (keepDropped)
            WriteLabels<true>(bits, cols, label.data(), dst + y * dw);
        else
            WriteLabels<false>(bits, cols, label.data(), dst + y * dw);
    }
}
template <class L>
QOR_TARGET_AVX2 void LabelRowsAvx2(const std::uint64_t* bitStore, int words, int cols, const size_t* rowFirstRun,
                                   const int* t, bool keepDropped, L* dst, std::ptrdiff_t dw, int first, int last)
{
    LabelRows(bitStore, words, cols, rowFirstRun, t, keepDropped, dst, dw, first, last);
}
template <class L>
void LabelRowsBaseline(const std::uint64_t* bitStore, int words, int cols, const size_t* rowFirstRun, const int* t,
                       bool keepDropped, L* dst, std::ptrdiff_t dw, int first, int last)
{
    LabelRows(bitStore, words, cols, rowFirstRun, t, keepDropped, dst, dw, first, last);
}

}  // namespace

template <class T, class L, class P>
int ImgLabeling(const T* src, int w, int h, const CRect<int>& region, L* dst, int dw, int dh,
                const CRect<int>& dregion, P pred, int connectivity, int minSize, int maxSize,
                std::vector<CRect<int>>* rects, std::vector<int>* counts)
{
    SRegionPair pair;
    if (!PairRegions(w, h, region, dw, dh, dregion, &pair)) {
        if (rects)
            rects->clear();
        if (counts)
            counts->clear();
        return 0;
    }
    const int cols = pair.cols;
    const int rows = pair.rows;
    const int c = EffectiveReach(connectivity, cols, rows);
    const int words = cols / 64 + 1;  // pixels 0 .. cols: a run's end may be cols
    const bool avx2 = UseAvx2();

    // The test results as bits and the number of runs of each row, on threads, so that the
    // table is allocated once at its size. Row y's runs are rowFirstRun[y] .. rowFirstRun[y + 1] - 1.
    const std::unique_ptr<std::uint64_t[]> bitStore(new std::uint64_t[size_t(words) * size_t(rows)]);
    std::vector<size_t> rowFirstRun(size_t(rows) + 1, 0);
    ForEachRowBand(rows, 64, [&](int first, int last) {
        (avx2 ? MaskRowsAvx2<T, P> : MaskRowsBaseline<T, P>)(src, w, pair, pred, words, bitStore.get(),
                                                              rowFirstRun.data(), first, last);
    });
    for (int y = 0; y < rows; ++y)
        rowFirstRun[size_t(y) + 1] += rowFirstRun[size_t(y)];
    const size_t runCount = rowFirstRun[size_t(rows)];
    // Every entry is written by the joins: no need to clear them first.
    const std::unique_ptr<int[]> tableStore(new int[runCount]);
    int* const t = tableStore.get();
    (avx2 ? JoinRowsAvx2 : JoinRowsBaseline)(bitStore.get(), words, cols, rows, c, rowFirstRun.data(), t);

    // Roots become final indices in increasing order; a parent always precedes its children.
    int count = 0;
    for (size_t i = 0; i < runCount; ++i)
        t[i] = t[i] == static_cast<int>(i) ? count++ : t[size_t(t[i])];

    const auto rowBits = [&](int y) { return bitStore.get() + size_t(y) * size_t(words); };
    std::vector<int> start(size_t(cols) + 2), end(size_t(cols) + 2);
    const bool sizeLimits = count > 0 && (minSize > 0 || maxSize > 0);
    if (sizeLimits) {
        const int64_t upper = maxSize <= 0 ? int64_t(cols) * rows : int64_t(maxSize);
        std::vector<int64_t> sizes(size_t(count), 0);
        for (int y = 0; y < rows; ++y) {
            const int runs = BitRuns(rowBits(y), words, start.data(), end.data());
            const int* label = t + rowFirstRun[size_t(y)];
            for (int k = 0; k < runs; ++k)
                sizes[size_t(label[k])] += end[size_t(k)] - start[size_t(k)];
        }
        std::vector<int> slot(static_cast<size_t>(count));
        int kept = 0;
        for (size_t k = 0; k < sizes.size(); ++k)
            slot[k] = sizes[k] >= minSize && sizes[k] <= upper ? kept++ : -1;
        for (size_t i = 0; i < runCount; ++i)
            t[i] = slot[size_t(t[i])];
        count = kept;
    }

    // The labels, on threads: run k's label is its class's index plus one; background pixels
    // get 0 and pixels of dropped objects stay as they were.
    L* const dstBlock = dst + size_t(pair.dy) * size_t(dw) + size_t(pair.dx);
    ForEachRowBand(rows, 64, [&](int first, int last) {
        (avx2 ? LabelRowsAvx2<L> : LabelRowsBaseline<L>)(bitStore.get(), words, cols, rowFirstRun.data(), t, sizeLimits,
                                                        dstBlock, dw, first, last);
    });
    if (rects || counts) {
        if (rects)
            rects->assign(size_t(count), CRect<int>(0, 0, 0, 0));
        if (counts)
            counts->assign(size_t(count), 0);
        for (int y = 0; y < rows; ++y) {
            const int runs = BitRuns(rowBits(y), words, start.data(), end.data());
            const int* label = t + rowFirstRun[size_t(y)];
            for (int i = 0; i < runs; ++i) {
                const int k = label[i];
                if (k < 0)
                    continue;
                const int rs = start[size_t(i)], re = end[size_t(i)];
                if (rects)
                    (*rects)[size_t(k)] |= CRect<int>(pair.dx + rs, pair.dy + y, pair.dx + re, pair.dy + y + 1);
                if (counts)
                    (*counts)[size_t(k)] += re - rs;
            }
        }
    }
    return count;
}


template <class T, class L, class P>
int ImgBiggestObj(const T* src, int w, int h, const CRect<int>& region, L* dst, int dw, int dh,
                  const CRect<int>& dregion, P pred, int connectivity, CRect<int>* rect)
{
    std::vector<CRect<int>> rs;
    std::vector<int> cs;
    const int n = ImgLabeling(src, w, h, region, dst, dw, dh, dregion, pred, connectivity, 0, 0, &rs, &cs);
    if (n == 0) {
        if (rect)
            *rect = CRect<int>(0, 0, 0, 0);
        return 0;
    }
    size_t best = 0;
    for (size_t k = 1; k < cs.size(); ++k) {
        if (cs[k] > cs[best])
            best = k;
    }
    // Only the labelled block is rewritten; pixels beyond it were never labelled.
    SRegionPair pair;
    PairRegions(w, h, region, dw, dh, dregion, &pair);
    const L label = static_cast<L>(best + 1);
    for (int y = 0; y < pair.rows; ++y) {
        L* d = dst + size_t(pair.dy + y) * size_t(dw) + size_t(pair.dx);
        for (int x = 0; x < pair.cols; ++x)
            d[x] = d[x] == label ? L(1) : L(0);
    }
    if (rect)
        *rect = rs[best];
    return cs[best];
}

#define QOR_LABELING(T, L, CMP)                                                                                \
    template int ImgLabeling<T, L, binder2nd<CMP<T>>>(const T*, int, int, const CRect<int>&, L*, int, int,        \
                                                      const CRect<int>&, binder2nd<CMP<T>>, int, int, int,       \
                                                      std::vector<CRect<int>>*, std::vector<int>*);              \
    template int ImgLabelingReference<T, L, binder2nd<CMP<T>>>(const T*, int, int, const CRect<int>&, L*, int,    \
                                                               int, const CRect<int>&, binder2nd<CMP<T>>, int,   \
                                                               int, int, std::vector<CRect<int>>*,               \
                                                               std::vector<int>*);
// Signed 8-bit pixels come as char (the system's buffers) and as signed char (the typed images).
#define QOR_LABELING_S8(L, CMP)  \
    QOR_LABELING(char, L, CMP)   \
    QOR_LABELING(signed char, L, CMP)

QOR_LABELING_S8(int, std::greater)
QOR_LABELING_S8(int, std::equal_to)
QOR_LABELING_S8(int, std::less_equal)
QOR_LABELING_S8(unsigned int, std::less_equal)
QOR_LABELING(unsigned char, int, std::greater)
QOR_LABELING(long, int, std::greater_equal)
QOR_LABELING(long, float, std::greater_equal)
QOR_LABELING(int, unsigned int, std::equal_to)
QOR_LABELING(float, int, std::less)
QOR_LABELING(float, int, std::greater)
QOR_LABELING(float, int, std::equal_to)
QOR_LABELING(float, int, std::less_equal)
QOR_LABELING(float, float, std::greater)
QOR_LABELING(float, unsigned short, std::equal_to)
QOR_LABELING(float, unsigned int, std::less_equal)

#define QOR_BIGGEST_OBJ(T, L, CMP)                                                                               \
    template int ImgBiggestObj<T, L, binder2nd<CMP<T>>>(const T*, int, int, const CRect<int>&, L*, int, int,    \
                                                        const CRect<int>&, binder2nd<CMP<T>>, int, CRect<int>*);
QOR_BIGGEST_OBJ(float, int, std::equal_to)
QOR_BIGGEST_OBJ(float, float, std::greater)

}  // namespace QOR
