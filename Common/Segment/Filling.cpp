#include "Segment/Filling.h"

#include "Image/Region.h"
#include "Segment/Reach.h"

#include <algorithm>
#include <cstddef>
#include <deque>
#include <functional>
#include <vector>

namespace QOR {

template <class T, class Cmp>
void ImgFilling(T* pixels, int w, int h, const CRect<int>& region, T value, Cmp cmp, CPt2D<int> seed,
                int connectivity)
{
    const CRect<int> r = ClipToImage(w, h, region);
    if (!r.PtIn(seed))
        return;
    // A fill value that is not a boundary itself would let every filled pixel be filled again.
    if (!ComparePixels(cmp, value, value))
        return;
    const int c = EffectiveReach(connectivity, r.Width(), r.Height());
    const int n = c >= 2 ? c : 1;  // span reach and number of rows visited on each side
    const std::vector<int> rowReach = RowReach(c, n);
    auto at = [&](int x, int y) -> T& { return pixels[size_t(y) * size_t(w) + size_t(x)]; };

    std::deque<CPt2D<int>> queue;
    queue.push_back(seed);
    while (!queue.empty()) {
        const CPt2D<int> p = queue.front();
        queue.pop_front();
        if (ComparePixels(cmp, at(p.x, p.y), value))
            continue;
        T* row = &at(0, p.y);
        row[p.x] = value;

        // Extend the span; with n >= 2 a boundary run shorter than n pixels does not stop it.
        int m = p.x;
        for (;;) {
            const int lo = std::max(m - n, r.left);
            if (lo >= m)
                break;
            int leftmost = m;
            for (int x = m - 1; x >= lo; --x) {
                if (!ComparePixels(cmp, row[x], value)) {
                    row[x] = value;
                    leftmost = x;
                }
            }
            if (leftmost == m)
                break;
            m = leftmost;
        }
        int e = p.x;
        for (;;) {
            const int hi = std::min(e + n, r.right - 1);
            if (e >= hi)
                break;
            int rightmost = e;
            for (int x = e + 1; x <= hi; ++x) {
                if (!ComparePixels(cmp, row[x], value)) {
                    row[x] = value;
                    rightmost = x;
                }
            }
            if (rightmost == e)
                break;
            e = rightmost;
        }

        // Rows at dy = -1, +1, -2, +2, ...: one seed per run of fillable pixels, where runs closer
        // than the side reach share the seed of the first.
        for (int i = 1; i <= 2 * n; ++i) {
            const int dy = i % 2 ? -(i + 1) / 2 : i / 2;
            const int y = p.y + dy;
            if (y < r.top || y >= r.bottom)
                continue;
            const int v = rowReach[size_t(std::abs(dy))];
            const int gap = std::max(v, 1);
            const T* scan = &at(0, y);
            const int x1 = std::min(e + v, r.right - 1);
            int k = gap;
            for (int x = std::max(m - v, r.left); x <= x1; ++x) {
                if (ComparePixels(cmp, scan[x], value)) {
                    ++k;
                } else {
                    if (k >= gap)
                        queue.emplace_back(x, y);
                    k = 0;
                }
            }
        }
    }
}

template <class T, class P>
void ImgThinning(T* pixels, int w, int h, const CRect<int>& region, P isObject, T removed)
{
    const CRect<int> r = ClipToImage(w, h, region);
    if (r.IsEmpty() || isObject(removed))
        return;
    auto obj = [&](int x, int y) -> int {
        return r.PtIn(x, y) && isObject(pixels[size_t(y) * size_t(w) + size_t(x)]) ? 1 : 0;
    };
    // P2 .. P9: north, then clockwise on the screen.
    constexpr int kDx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
    constexpr int kDy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};

    // Only object pixels with a background neighbour can be removed (B <= 6), so the scan keeps
    // to those: the border list, which grows by the object neighbours of every removed pixel.
    // Marks are taken from the image as it stood before each subiteration, so the order in which
    // the list is walked changes nothing.
    const int W = r.Width();
    std::vector<unsigned char> listed(size_t(W) * size_t(r.Height()), 0);
    std::vector<CPt2D<int>> border;
    auto enlist = [&](int x, int y) {
        unsigned char& f = listed[size_t(y - r.top) * size_t(W) + size_t(x - r.left)];
        if (!f) {
            f = 1;
            border.emplace_back(x, y);
        }
    };
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            if (!obj(x, y))
                continue;
            for (int k = 0; k < 8; ++k)
                if (!obj(x + kDx[k], y + kDy[k])) {
                    enlist(x, y);
                    break;
                }
        }

    std::vector<CPt2D<int>> marked;
    bool changed = true;
    while (changed) {
        changed = false;
        for (int pass = 0; pass < 2; ++pass) {
            marked.clear();
            for (const CPt2D<int>& q : border) {
                if (!obj(q.x, q.y))
                    continue;
                int p[8];
                for (int k = 0; k < 8; ++k)
                    p[k] = obj(q.x + kDx[k], q.y + kDy[k]);
                int b = 0, a = 0;
                for (int k = 0; k < 8; ++k) {
                    b += p[k];
                    a += p[k] == 0 && p[(k + 1) % 8] == 1;
                }
                if (b < 2 || b > 6 || a != 1)
                    continue;
                const int p2 = p[0], p4 = p[2], p6 = p[4], p8 = p[6];
                const bool keep = pass == 0 ? (p2 * p4 * p6 != 0 || p4 * p6 * p8 != 0)
                                            : (p2 * p4 * p8 != 0 || p2 * p6 * p8 != 0);
                if (!keep)
                    marked.push_back(q);
            }
            for (const CPt2D<int>& q : marked)
                pixels[size_t(q.y) * size_t(w) + size_t(q.x)] = removed;
            for (const CPt2D<int>& q : marked)
                for (int k = 0; k < 8; ++k)
                    if (obj(q.x + kDx[k], q.y + kDy[k]))
                        enlist(q.x + kDx[k], q.y + kDy[k]);
            changed = changed || !marked.empty();
        }
        // Removed pixels leave the list.
        border.erase(std::remove_if(border.begin(), border.end(), [&](const CPt2D<int>& q) { return !obj(q.x, q.y); }),
                     border.end());
    }
}

#define QOR_FILLING(T, CMP) \
    template void ImgFilling<T, CMP<T>>(T*, int, int, const CRect<int>&, T, CMP<T>, CPt2D<int>, int);
QOR_FILLING(float, std::equal_to)
QOR_FILLING(float, std::greater_equal)
QOR_FILLING(float, std::less_equal)
QOR_FILLING(char, std::greater_equal)
QOR_FILLING(signed char, std::greater_equal)

template void ImgThinning<float, binder2nd<std::equal_to<float>>>(float*, int, int, const CRect<int>&,
                                                                   binder2nd<std::equal_to<float>>, float);

}  // namespace QOR
