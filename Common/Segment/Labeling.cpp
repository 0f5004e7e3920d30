#include "Segment/Labeling.h"

#include "Foundation/SmallFunctions.h"
#include "Image/Region.h"
#include "Segment/LabelingReference.h"
#include "Segment/Reach.h"
#include "Foundation/Parallel.h"

#include <algorithm>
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
// The runs are found row by row on threads (the test results as bytes, then the runs read off
// them without branches), joined in one pass with an inline equivalence table, and written back
// on threads.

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

// The test results of row y as bytes 0 / 1 in mask row y (cols + 1 bytes, the last 0), and the
// number of runs they hold.
template <class T, class P>
int MaskRow(const T* s, int cols, const P& pred, unsigned char* obj)
{
    for (int x = 0; x < cols; ++x)
        obj[x] = pred(s[x]) ? 1 : 0;
    obj[cols] = 0;
    int runs = obj[0];
    for (int x = 1; x < cols; ++x)
        runs += obj[x] & (obj[x - 1] ^ 1);
    return runs;
}

// The runs of a mask row into start and end (a run starts where an object pixel follows
// background and ends where background follows an object pixel: candidates are stored at every
// pixel and kept by the counts), and 0 into the background pixels of the destination row.
template <class L>
void RowRuns(const unsigned char* obj, int cols, int* start, int* end, L* d)
{
    int ns = 0, ne = 0;
    unsigned char previous = 0;
    int x = 0;
    while (x <= cols) {
        // Eight pixels like the one before them hold no start or end.
        if (x + 8 <= cols) {
            std::uint64_t word;
            std::memcpy(&word, obj + x, 8);
            if (word == (previous ? 0x0101010101010101ull : 0ull)) {
                x += 8;
                continue;
            }
        }
        const int stop = std::min(x + 8, cols + 1);
        for (; x < stop; ++x) {
            const unsigned char o = obj[x];
            start[ns] = x;
            end[ne] = x;
            ns += o & (previous ^ 1);
            ne += previous & (o ^ 1);
            previous = o;
        }
    }
    for (x = 0; x < cols; ++x)
        d[x] = obj[x] ? d[x] : L(0);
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
    const int n = std::max(c, 1);  // rows above the current one that can touch it
    const std::vector<int> reach = RowReach(c, n);

    // The runs of every row, on threads: first the number of runs of each row, then the runs
    // at their places in one list, row y's runs being
    // rowFirstRun[y] .. rowFirstRun[y + 1] - 1.
    const size_t stride = size_t(cols) + 1;
    std::vector<size_t> rowFirstRun(size_t(rows) + 1, 0);
    ForEachRowBand(rows, 64, [&](int first, int last) {
        std::vector<unsigned char> mask(stride);
        for (int y = first; y < last; ++y)
            rowFirstRun[size_t(y) + 1] = size_t(
                MaskRow(src + size_t(pair.sy + y) * size_t(w) + size_t(pair.sx), cols, pred, mask.data()));
    });
    for (int y = 0; y < rows; ++y)
        rowFirstRun[size_t(y) + 1] += rowFirstRun[size_t(y)];
    // Every entry is written below: no need to clear them first.
    const std::unique_ptr<int[]> runStart(new int[rowFirstRun[size_t(rows)]]), runEnd(new int[rowFirstRun[size_t(rows)]]);
    ForEachRowBand(rows, 64, [&](int first, int last) {
        std::vector<unsigned char> mask(stride);
        // Room for the candidate stored past the last run of a row.
        std::vector<int> start(stride + 1), end(stride + 1);
        for (int y = first; y < last; ++y) {
            MaskRow(src + size_t(pair.sy + y) * size_t(w) + size_t(pair.sx), cols, pred, mask.data());
            RowRuns(mask.data(), cols, start.data(), end.data(),
                    dst + size_t(pair.dy + y) * size_t(dw) + size_t(pair.dx));
            const size_t at = rowFirstRun[size_t(y)], count = rowFirstRun[size_t(y) + 1] - at;
            std::copy_n(start.data(), count, runStart.get() + at);
            std::copy_n(end.data(), count, runEnd.get() + at);
        }
    });

    const size_t runCount = rowFirstRun[size_t(rows)];
    // Joins by the plain form's rules: runs of one row within reach (c >= 2), then the runs of
    // each row above within its reach.
    std::vector<int> table;  // filled, not cleared first
    table.reserve(runCount);
    for (size_t i = 0; i < runCount; ++i)
        table.push_back(int(i));
    int* t = table.data();
    for (int y = 0; y < rows; ++y) {
        const size_t rowFirst = rowFirstRun[size_t(y)], rowEnd = rowFirstRun[size_t(y) + 1];
        if (c >= 2)
            for (size_t k = rowFirst + 1; k < rowEnd; ++k)
                if (runEnd[k - 1] - 1 >= runStart[k] - c)
                    JoinRuns(t, int(k), int(k - 1));
        for (int j = 1; j <= n && j <= y; ++j) {
            const int v = reach[size_t(j)];
            size_t a = rowFirstRun[size_t(y - j)];
            const size_t aEnd = rowFirstRun[size_t(y - j) + 1];
            for (size_t k = rowFirst; k < rowEnd; ++k) {
                const int64_t start = runStart[k], end = runEnd[k];
                while (a < aEnd && runEnd[a] + v <= start)
                    ++a;
                // The class of run k is followed by its root: each run above it touches joins its
                // root to that one, the smaller surviving, its own chain pointed at the survivor.
                int root = -1;
                for (size_t r = a; r < aEnd && runStart[r] - v < end; ++r) {
                    if (root < 0)
                        root = RootOf(t, int(k));
                    int q = int(r);
                    while (t[q] != q) {
                        const int up = t[q];
                        t[q] = t[up];  // halving: the chain shortens as it is walked
                        q = up;
                    }
                    if (q == root)
                        continue;
                    const int m = std::min(q, root);
                    t[std::max(q, root)] = m;
                    t[r] = m;
                    root = m;
                }
                if (root >= 0)
                    t[k] = root;
            }
        }
    }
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
    ForEachRowBand(rows, 64, [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            L* d = dst + size_t(pair.dy + y) * size_t(dw) + size_t(pair.dx);
            for (size_t i = rowFirstRun[size_t(y)]; i < rowFirstRun[size_t(y) + 1]; ++i)
                if (const int k = table[i]; k >= 0)
                    std::fill(d + runStart[i], d + runEnd[i], static_cast<L>(k + 1));
        }
    });
    if (rects || counts) {
        for (int y = 0; y < rows; ++y) {
            for (size_t i = rowFirstRun[size_t(y)]; i < rowFirstRun[size_t(y) + 1]; ++i) {
                const int k = table[i];
                if (k < 0)
                    continue;
                if (rects)
                    (*rects)[size_t(k)] |=
                        CRect<int>(pair.dx + runStart[i], pair.dy + y, pair.dx + runEnd[i], pair.dy + y + 1);
                if (counts)
                    (*counts)[size_t(k)] += runEnd[i] - runStart[i];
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
