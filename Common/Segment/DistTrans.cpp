#include "Segment/DistTrans.h"

#include "Image/Region.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <vector>

namespace QOR {

namespace {

// A working vector packs the offset to the nearest seed found so far: |dx| in the low 32 bits,
// |dy| in the high 32 bits, so steps add 1, 2^32 or both. Offsets stay below 2^31 and squared
// lengths below 2^63.
using Vec = uint64_t;
constexpr Vec kStepX = 1;
constexpr Vec kStepY = Vec(1) << 32;
constexpr Vec kStepXY = kStepX + kStepY;

inline uint64_t Length2(Vec v)
{
    const uint64_t dx = v & 0xffffffffu, dy = v >> 32;
    return dx * dx + dy * dy;
}

// Keeps the shorter of the current choice and a candidate; equal lengths keep the current one.
struct SChoice {
    Vec v;
    uint64_t len;
    explicit SChoice(Vec own) : v(own), len(Length2(own)) {}
    void Offer(Vec c)
    {
        const uint64_t l = Length2(c);
        if (l < len) {
            v = c;
            len = l;
        }
    }
};

// The row scans of both passes: left to right taking the left neighbour, or right to left
// taking the right neighbour, each plus one horizontal step.
inline void ScanRowFromLeft(Vec* row, int from, int to)
{
    for (int x = from; x <= to; ++x) {
        const Vec c = row[x - 1] + kStepX;
        if (Length2(c) < Length2(row[x]))
            row[x] = c;
    }
}
inline void ScanRowFromRight(Vec* row, int from, int to)
{
    for (int x = from; x >= to; --x) {
        const Vec c = row[x + 1] + kStepX;
        if (Length2(c) < Length2(row[x]))
            row[x] = c;
    }
}

}  // namespace

template <class T, class P>
void ImgDistTrans(const T* src, int w, int h, const CRect<int>& region, int64_t* dst, int dw, int dh,
                  const CRect<int>& dregion, P isObject)
{
    SRegionPair pair;
    if (!PairRegions(w, h, region, dw, dh, dregion, &pair))
        return;
    const int cols = pair.cols, rows = pair.rows;
    const Vec farAxis = Vec(std::max({16383, cols, rows}));
    const Vec far = farAxis | (farAxis << 32);
    auto srcRow = [&](int y) { return src + size_t(pair.sy + y) * size_t(w) + size_t(pair.sx); };
    // The block is viewed as vectors while the transform runs.
    auto vecRow = [&](int y) { return reinterpret_cast<Vec*>(dst + size_t(pair.dy + y) * size_t(dw) + size_t(pair.dx)); };

    // Seeds: object pixels with a side neighbour outside the object or the block.
    const size_t width = static_cast<size_t>(cols);
    std::vector<unsigned char> above(width, 0), here(width, 0), below(width, 0);
    for (int x = 0; x < cols; ++x)
        here[size_t(x)] = isObject(srcRow(0)[x]) ? 1 : 0;
    for (int y = 0; y < rows; ++y) {
        if (y + 1 < rows) {
            const T* s = srcRow(y + 1);
            for (int x = 0; x < cols; ++x)
                below[size_t(x)] = isObject(s[x]) ? 1 : 0;
        } else {
            std::fill(below.begin(), below.end(), 0);
        }
        Vec* v = vecRow(y);
        for (int x = 0; x < cols; ++x) {
            const size_t i = size_t(x);
            const bool inner = here[i] && above[i] && below[i] && x > 0 && here[i - 1] && x + 1 < cols && here[i + 1];
            v[x] = here[i] && !inner ? 0 : far;
        }
        above.swap(here);
        here.swap(below);
    }

    // Forward pass: down the block, each row from the left with the upper candidates, then the
    // row scans both ways.
    for (int y = 0; y < rows; ++y) {
        Vec* v = vecRow(y);
        if (y > 0) {
            const Vec* up = vecRow(y - 1);
            // Candidates in the order left, up, up-left, up-right; the edge columns lack some.
            SChoice first(v[0]);
            first.Offer(up[0] + kStepY);
            if (cols > 1)
                first.Offer(up[1] + kStepXY);
            v[0] = first.v;
            Vec left = first.v;
            for (int x = 1; x + 1 < cols; ++x) {
                SChoice c(v[x]);
                c.Offer(left + kStepX);
                c.Offer(up[x] + kStepY);
                c.Offer(up[x - 1] + kStepXY);
                c.Offer(up[x + 1] + kStepXY);
                v[x] = left = c.v;
            }
            if (cols > 1) {
                SChoice last(v[cols - 1]);
                last.Offer(left + kStepX);
                last.Offer(up[cols - 1] + kStepY);
                last.Offer(up[cols - 2] + kStepXY);
                v[cols - 1] = last.v;
            }
        } else {
            ScanRowFromLeft(v, 1, cols - 1);
        }
        ScanRowFromRight(v, cols - 2, 0);
        if (cols >= 2)
            ScanRowFromLeft(v, cols - 1, cols - 1);
    }

    // Backward pass: up the block, each row from the right with the lower candidates, then the
    // row scans both ways.
    for (int y = rows - 1; y >= 0; --y) {
        Vec* v = vecRow(y);
        if (y + 1 < rows) {
            const Vec* down = vecRow(y + 1);
            // Candidates in the order right, down, down-left, down-right.
            const int end = cols - 1;
            SChoice first(v[end]);
            first.Offer(down[end] + kStepY);
            if (cols > 1)
                first.Offer(down[end - 1] + kStepXY);
            v[end] = first.v;
            Vec right = first.v;
            for (int x = end - 1; x > 0; --x) {
                SChoice c(v[x]);
                c.Offer(right + kStepX);
                c.Offer(down[x] + kStepY);
                c.Offer(down[x - 1] + kStepXY);
                c.Offer(down[x + 1] + kStepXY);
                v[x] = right = c.v;
            }
            if (cols > 1) {
                SChoice last(v[0]);
                last.Offer(right + kStepX);
                last.Offer(down[0] + kStepY);
                last.Offer(down[1] + kStepXY);
                v[0] = last.v;
            }
        } else {
            ScanRowFromRight(v, cols - 2, 0);
        }
        ScanRowFromLeft(v, 1, cols - 1);
        if (cols >= 2)
            ScanRowFromRight(v, 0, 0);
    }

    // Output: the signed length times 100, truncated.
    for (int y = 0; y < rows; ++y) {
        const T* s = srcRow(y);
        Vec* v = vecRow(y);
        int64_t* out = reinterpret_cast<int64_t*>(v);
        for (int x = 0; x < cols; ++x) {
            const int64_t d = static_cast<int64_t>(std::sqrt(double(Length2(v[x]))) * 100.0);
            out[x] = isObject(s[x]) ? d : -d;
        }
    }
}

#define QOR_DIST_TRANS(T, CMP)                                                                                     \
    template void ImgDistTrans<T, binder2nd<CMP<T>>>(const T*, int, int, const CRect<int>&, int64_t*, int, int, \
                                                     const CRect<int>&, binder2nd<CMP<T>>);
QOR_DIST_TRANS(unsigned short, std::less)
QOR_DIST_TRANS(char, std::equal_to)
QOR_DIST_TRANS(char, std::greater)
QOR_DIST_TRANS(signed char, std::equal_to)
QOR_DIST_TRANS(signed char, std::greater)
QOR_DIST_TRANS(float, std::greater)

}  // namespace QOR
