#include "Segment/Watershed.h"

#include "Image/Region.h"
#include "Segment/Labeling.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <queue>
#include <vector>

namespace QOR {

namespace {

// Largest key first; among equal keys the one inserted first.
class CFloodQueue {
public:
    void Push(int64_t key, size_t pos) { heap.push({key, counter++, pos}); }
    bool Empty() const { return heap.empty(); }
    size_t Pop()
    {
        const size_t pos = heap.top().pos;
        heap.pop();
        return pos;
    }

private:
    struct SEntry {
        int64_t key;
        uint64_t order;
        size_t pos;
        bool operator<(const SEntry& b) const { return key < b.key || (key == b.key && order > b.order); }
    };
    std::priority_queue<SEntry> heap;
    uint64_t counter = 0;
};

}  // namespace

template <class S, class D>
int ImgWatershed(const S* dist, int w, int h, const CRect<int>& region, D* out, int dw, int dh,
                 const CRect<int>& dregion, int grouping, int minArea)
{
    const CRect<int> outRegion = ClipToImage(dw, dh, dregion);
    if (outRegion.IsEmpty())
        return 0;
    for (int y = outRegion.top; y < outRegion.bottom; ++y)
        std::fill(out + size_t(y) * size_t(dw) + size_t(outRegion.left),
                  out + size_t(y) * size_t(dw) + size_t(outRegion.right), D(0));
    SRegionPair pair;
    if (!PairRegions(w, h, region, dw, dh, dregion, &pair))
        return 0;
    const int cols = pair.cols, rows = pair.rows;
    const size_t count = size_t(cols) * size_t(rows);
    // Positions are block indices y * cols + x; the block has the same offset in map and output.
    auto distAt = [&](size_t pos) -> int64_t {
        return dist[size_t(pair.sy + int(pos / size_t(cols))) * size_t(w) + size_t(pair.sx) + pos % size_t(cols)];
    };
    // Object, seed and region numbers are kept in a 32-bit working image rather than in the float
    // output, so that no count is limited by the precision of a float.
    std::vector<int> lab(count);
    const CRect<int> block(0, 0, cols, rows);

    // 1. Objects: 4-connected components of the pixels at distance >= 0.
    const int objects = ImgLabeling(dist, w, h, region, lab.data(), cols, rows, block,
                                    bind2nd(std::greater_equal<S>(), S(0)), 0, 0, 0, nullptr, nullptr);

    // 2. Local maxima keep their object number; each object collects their bounding rectangle.
    std::vector<CRect<int>> maxRect(size_t(objects) + 1);
    for (int y = 0; y < rows; ++y) {
        const int sy = pair.sy + y;
        for (int x = 0; x < cols; ++x) {
            const size_t pos = size_t(y) * size_t(cols) + size_t(x);
            const int64_t d = distAt(pos);
            if (d < 0)
                continue;
            const int sx = pair.sx + x;
            int64_t highest = d;
            for (int j = std::max(sy - 1, 0); j <= std::min(sy + 1, h - 1); ++j)
                for (int i = std::max(sx - 1, 0); i <= std::min(sx + 1, w - 1); ++i)
                    highest = std::max<int64_t>(highest, dist[size_t(j) * size_t(w) + size_t(i)]);
            if (d < highest)
                lab[pos] = 0;
            else
                maxRect[size_t(lab[pos])] |= CRect<int>(x, y, x + 1, y + 1);
        }
    }

    // 3. Seeds: the highest pixel of each group of maxima, numbered object by object and within
    // an object in reverse group order. Seeds are marked negative until all objects are done, so
    // that a seed number never passes for the number of an object still to be grouped.
    std::vector<size_t> seedPos(1, 0);
    std::vector<int> lastSeed(size_t(objects) + 1, 0);
    CFloodQueue queue;
    int seeds = 0;
    for (int k = 1; k <= objects; ++k) {
        const CRect<int>& r = maxRect[size_t(k)];
        lastSeed[size_t(k)] = seeds;
        if (r.IsEmpty())
            continue;
        std::vector<unsigned int> groups(size_t(r.Width()) * size_t(r.Height()));
        std::vector<CRect<int>> groupRect;
        const int n = ImgLabeling(lab.data(), cols, rows, r, groups.data(), r.Width(), r.Height(),
                                  CRect<int>(0, 0, r.Width(), r.Height()), bind2nd(std::equal_to<int>(), k),
                                  grouping, 0, 0, &groupRect, nullptr);
        seeds += n;
        seedPos.resize(size_t(seeds) + 1);
        for (int g = 0; g < n; ++g) {
            const CRect<int>& gr = groupRect[size_t(g)];
            int64_t best = -1;
            size_t bestPos = 0;
            for (int y = gr.top; y < gr.bottom; ++y) {
                for (int x = gr.left; x < gr.right; ++x) {
                    if (groups[size_t(y) * size_t(r.Width()) + size_t(x)] != unsigned(g + 1))
                        continue;
                    const size_t pos = size_t(r.top + y) * size_t(cols) + size_t(r.left + x);
                    const int64_t d = distAt(pos);
                    if (d > best) {
                        if (best >= 0)
                            lab[bestPos] = 0;
                        lab[pos] = -(seeds - g);
                        best = d;
                        bestPos = pos;
                    } else {
                        lab[pos] = 0;
                    }
                }
            }
            seedPos[size_t(seeds - g)] = bestPos;
            queue.Push(best, bestPos);
        }
        lastSeed[size_t(k)] = seeds;
    }
    for (int s = 1; s <= seeds; ++s)
        lab[seedPos[size_t(s)]] = s;

    auto forNeighbours = [&](size_t pos, auto&& visit) {
        const size_t x = pos % size_t(cols);
        if (x > 0)
            visit(pos - 1);
        if (x + 1 < size_t(cols))
            visit(pos + 1);
        if (pos >= size_t(cols))
            visit(pos - size_t(cols));
        if (pos + size_t(cols) < count)
            visit(pos + size_t(cols));
    };

    // 4, 5. First flood: every seed's basin, counted.
    std::vector<int64_t> area(size_t(seeds) + 1, 1);
    while (!queue.Empty()) {
        const size_t p = queue.Pop();
        const int s = lab[p];
        forNeighbours(p, [&](size_t q) {
            if (distAt(q) >= 0 && lab[q] <= 0) {
                lab[q] = s;
                ++area[size_t(s)];
                queue.Push(distAt(q), q);
            }
        });
    }

    // 6, 7. Final seeds: per object those whose basin reaches the minimum area, or the object's
    // largest basin when none does.
    std::fill(lab.begin(), lab.end(), 0);
    std::vector<size_t> finalPos(1, 0);
    for (int k = 1; k <= objects; ++k) {
        const int first = lastSeed[size_t(k - 1)] + 1, last = lastSeed[size_t(k)];
        int64_t largest = 0;
        for (int s = first; s <= last; ++s)
            largest = std::max(largest, area[size_t(s)]);
        const int64_t needed = std::min<int64_t>(minArea, largest);
        for (int s = first; s <= last; ++s) {
            if (area[size_t(s)] >= needed) {
                finalPos.push_back(seedPos[size_t(s)]);
                lab[seedPos[size_t(s)]] = static_cast<int>(finalPos.size() - 1);
                queue.Push(distAt(seedPos[size_t(s)]), seedPos[size_t(s)]);
            }
        }
    }
    const int regions = static_cast<int>(finalPos.size() - 1);

    // 8. Second flood. A pixel reached from two regions takes the one whose seed lies nearer the
    // direction of the distance gradient; ties go to the label met later.
    const int queued = regions + 1;
    while (!queue.Empty()) {
        const size_t p = queue.Pop();
        int firstLabel = 0, secondLabel = 0;
        forNeighbours(p, [&](size_t q) {
            if (distAt(q) < 0)
                return;
            const int v = lab[q];
            if (v == queued)
                return;
            if (v != 0) {
                if (firstLabel == 0)
                    firstLabel = v;
                else if (v != firstLabel)
                    secondLabel = v;
            } else {
                lab[q] = queued;
                queue.Push(distAt(q), q);
            }
        });
        if (firstLabel == 0)
            continue;
        if (secondLabel == 0) {
            lab[p] = firstLabel;
            continue;
        }
        const size_t x = p % size_t(cols), y = p / size_t(cols);
        auto slope = [&](size_t i, size_t n, size_t step) -> double {
            if (n == 1)
                return 0.0;
            if (i == 0)
                return 2.0 * double(distAt(p + step) - distAt(p));
            if (i == n - 1)
                return 2.0 * double(distAt(p) - distAt(p - step));
            return double(distAt(p + step) - distAt(p - step));
        };
        const CPt2D<double> gradient(slope(x, size_t(cols), 1), slope(y, size_t(rows), size_t(cols)));
        auto angleTo = [&](int label) {
            const size_t s = finalPos[size_t(label)];
            const CPt2D<double> toSeed(double(s % size_t(cols)) - double(x), double(s / size_t(cols)) - double(y));
            return std::fabs(Angle(gradient, CPt2D<double>(0, 0), toSeed));
        };
        lab[p] = angleTo(firstLabel) < angleTo(secondLabel) ? firstLabel : secondLabel;
    }

    for (int y = 0; y < rows; ++y) {
        D* o = out + size_t(pair.dy + y) * size_t(dw) + size_t(pair.dx);
        const int* l = lab.data() + size_t(y) * size_t(cols);
        for (int x = 0; x < cols; ++x)
            o[x] = l[x] == queued ? D(0) : static_cast<D>(l[x]);
    }
    return regions;
}

template int ImgWatershed<long, float>(const long*, int, int, const CRect<int>&, float*, int, int,
                                       const CRect<int>&, int, int);

}  // namespace QOR
