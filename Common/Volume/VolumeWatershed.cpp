#include "Volume/VolumeWatershed.h"
#include "Foundation/Binder.h"
#include "Foundation/Report.h"
#include "Image/Region.h"
#include "Mesh/Geom3D.h"
#include "Volume/VolumeLabeling.h"
#include "Volume/VolumeStatistics.h"
#include "Volume/VolumeSupport.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <new>
#include <queue>
#include <vector>

namespace QOR {

namespace {

// Highest value first; equal values leave in the order they entered.
class CFloodQueue {
public:
    void Push(long value, ptrdiff_t position) { m_heap.push(SEntry{value, m_order++, position}); }
    bool Empty() const { return m_heap.empty(); }
    ptrdiff_t Pop()
    {
        const ptrdiff_t p = m_heap.top().position;
        m_heap.pop();
        return p;
    }

private:
    struct SEntry {
        long value;
        uint64_t order;
        ptrdiff_t position;
        bool operator<(const SEntry& b) const { return value != b.value ? value < b.value : order > b.order; }
    };
    std::priority_queue<SEntry> m_heap;
    uint64_t m_order = 0;
};

struct SSeed {
    CPt3D<int> position;  // block coordinates
    int object = 0;
};

// The label block of the watershed: bw x bh x bd voxels whose values are those of the source
// from its corner (pair.sx, pair.sy, pair.sz); a position p is the offset x + bw (y + bh z).
struct SWatershedBlock {
    const long* src;
    int w, h;
    const SBoxPair& pair;
    int bw, bh, bd;
    ptrdiff_t strideY, strideZ;

    long Source(int x, int y, int z) const { return src[VoxelOffset(w, h, pair.sx + x, pair.sy + y, pair.sz + z)]; }
    CPt3D<int> Coords(ptrdiff_t p) const { return CPt3D<int>(int(p % bw), int((p / bw) % bh), int(p / strideZ)); }
    // Face neighbours in the order x - 1, x + 1, y - 1, y + 1, z - 1, z + 1; -1 outside.
    ptrdiff_t Neighbour(const CPt3D<int>& c, ptrdiff_t p, int k) const
    {
        switch (k) {
        case 0: return c.x > 0 ? p - 1 : -1;
        case 1: return c.x + 1 < bw ? p + 1 : -1;
        case 2: return c.y > 0 ? p - strideY : -1;
        case 3: return c.y + 1 < bh ? p + strideY : -1;
        case 4: return c.z > 0 ? p - strideZ : -1;
        default: return c.z + 1 < bd ? p + strideZ : -1;
        }
    }
    long SourceAt(ptrdiff_t p) const
    {
        const CPt3D<int> c = Coords(p);
        return Source(c.x, c.y, c.z);
    }
    // The value's gradient at c: central differences inside, doubled one-sided ones at the
    // block's faces, 0 along an axis one voxel long.
    CPt3D<double> Gradient(const CPt3D<int>& c) const
    {
        auto axis = [&](int pos, int extent, const CPt3D<int>& step) -> double {
            if (extent <= 1)
                return 0.0;
            auto value = [&](int delta) {
                return double(Source(c.x + step.x * delta, c.y + step.y * delta, c.z + step.z * delta));
            };
            if (pos == 0)
                return 2.0 * (value(1) - value(0));
            if (pos == extent - 1)
                return 2.0 * (value(0) - value(-1));
            return value(1) - value(-1);
        };
        return CPt3D<double>(axis(c.x, bw, CPt3D<int>(1, 0, 0)), axis(c.y, bh, CPt3D<int>(0, 1, 0)),
                             axis(c.z, bd, CPt3D<int>(0, 0, 1)));
    }
};

// The second flood: from the survivors' seeds (labels 1 .. queued - 1 in labels, the rest 0),
// every reached voxel of the objects joins the basin of its labelled face neighbour; between
// two basins, the one whose seed lies closer to the direction of the gradient.
void FloodFromSurvivors(const SWatershedBlock& block, const std::vector<CPt3D<int>>& survivor, unsigned short queued,
                        CFloodQueue& queue, std::vector<unsigned short>& labels)
{
    while (!queue.Empty()) {
        const ptrdiff_t p = queue.Pop();
        const CPt3D<int> c = block.Coords(p);
        int a = 0, b = 0;
        for (int k = 0; k < 6; ++k) {
            const ptrdiff_t q = block.Neighbour(c, p, k);
            if (q < 0 || block.SourceAt(q) < 0)
                continue;
            const unsigned short v = labels[size_t(q)];
            if (v == queued)
                continue;
            if (v == 0) {
                labels[size_t(q)] = queued;
                queue.Push(block.SourceAt(q), q);
            } else if (a == 0) {
                a = v;
            } else if (v != a) {
                b = v;
            }
        }
        if (a == 0)
            continue;
        if (b == 0) {
            labels[size_t(p)] = static_cast<unsigned short>(a);
            continue;
        }
        const CPt3D<double> g = block.Gradient(c);
        auto towards = [&](int label) {
            const CPt3D<int>& s = survivor[size_t(label)];
            return CPt3D<double>(double(s.x - c.x), double(s.y - c.y), double(s.z - c.z));
        };
        labels[size_t(p)] = static_cast<unsigned short>(Angle(g, towards(b)) > Angle(g, towards(a)) ? a : b);
    }
}

}  // namespace

int ImgWatershed3D(const long* src, int w, int h, int d, const CCube<int>& region, unsigned short* dst, int dw, int dh,
                   int dd, const CCube<int>& dregion, int connectivity, int minVolume)
{
    SBoxPair pair;
    if (!PairBoxes(w, h, d, region, dw, dh, dd, dregion, &pair))
        return 0;
    // The work is done in a label block of its own and copied to the destination at the end,
    // so that a failure leaves the destination as it was.
    const int bw = pair.cols, bh = pair.rows, bd = pair.slices;
    const CCube<int> blockBox(0, 0, 0, bw, bh, bd);
    const CCube<int> srcBox(pair.sx, pair.sy, pair.sz, pair.sx + bw, pair.sy + bh, pair.sz + bd);
    const SWatershedBlock block{src, w, h, pair, bw, bh, bd, bw, ptrdiff_t(bw) * bh};
    auto source = [&block](int x, int y, int z) { return block.Source(x, y, z); };

    try {
        std::vector<unsigned short> labels(size_t(bw) * size_t(bh) * size_t(bd));
        auto at = [&](int x, int y, int z) -> unsigned short& { return labels[size_t(VoxelOffset(bw, bh, x, y, z))]; };

        // Objects.
        const int objects = ImgLabeling3D(src, w, h, d, srcBox, labels.data(), bw, bh, bd, blockBox,
                                          bind2nd(std::greater_equal<long>(), 0L), 0, 0, 0, nullptr, nullptr);
        if (objects < 0)
            return -1;

        // Local maxima: at least the largest value of their 3 x 3 x 3 neighbourhood.
        std::vector<CCube<int>> maximaBox(static_cast<size_t>(objects));
        for (int z = 0; z < bd; ++z)
            for (int y = 0; y < bh; ++y)
                for (int x = 0; x < bw; ++x) {
                    const long v = source(x, y, z);
                    if (v < 0)
                        continue;
                    const int sx = pair.sx + x, sy = pair.sy + y, sz = pair.sz + z;
                    if (v >= ImgMax3D(src, w, h, d, CCube<int>(sx - 1, sy - 1, sz - 1, sx + 2, sy + 2, sz + 2)))
                        maximaBox[size_t(at(x, y, z) - 1)] |= CCube<int>(x, y, z, x + 1, y + 1, z + 1);
                    else
                        at(x, y, z) = 0;
                }

        // Seeds: one per group of maxima, the first voxel of the group's highest value.
        std::vector<SSeed> seeds(1);  // ids from 1
        std::vector<int> groupsOf(static_cast<size_t>(objects), 0);
        CFloodQueue queue;
        std::vector<unsigned short> groups;
        std::vector<CCube<int>> groupBoxes;
        int64_t total = 0;
        for (int j = 0; j < objects; ++j) {
            const CCube<int>& mb = maximaBox[size_t(j)];
            if (mb.IsEmpty())
                continue;
            const int gw = mb.Width(), gh = mb.Height(), gd = mb.Depth();
            groups.assign(size_t(gw) * size_t(gh) * size_t(gd), 0);
            const int k = ImgLabeling3D(labels.data(), bw, bh, bd, mb, groups.data(), gw, gh, gd,
                                        CCube<int>(0, 0, 0, gw, gh, gd),
                                        bind2nd(std::equal_to<unsigned short>(), (unsigned short)(j + 1)), connectivity,
                                        0, 0, &groupBoxes, nullptr);
            if (k < 0 || total + k >= 65535) {
                ReportError("ImgWatershed3D", "The number of seeds has exceeded the capacity of T2");
                return -1;
            }
            total += k;
            groupsOf[size_t(j)] = k;
            seeds.resize(size_t(total) + 1);
            for (int g = 0; g < k; ++g) {
                const CCube<int>& gb = groupBoxes[size_t(g)];
                bool found = false;
                long best = 0;
                CPt3D<int> seed;
                for (int z = gb.z0; z < gb.z1; ++z)
                    for (int y = gb.y0; y < gb.y1; ++y)
                        for (int x = gb.x0; x < gb.x1; ++x) {
                            if (groups[size_t(VoxelOffset(gw, gh, x, y, z))] != g + 1)
                                continue;
                            const CPt3D<int> p(mb.x0 + x, mb.y0 + y, mb.z0 + z);
                            const long v = source(p.x, p.y, p.z);
                            if (!found || v > best) {
                                if (found)
                                    at(seed.x, seed.y, seed.z) = 0;
                                found = true;
                                best = v;
                                seed = p;
                            } else {
                                at(p.x, p.y, p.z) = 0;
                            }
                        }
                // Ids run downwards within an object: T, T - 1, ... in group order.
                SSeed& s = seeds[size_t(total - g)];
                s.position = seed;
                s.object = j;
            }
        }
        // The seed ids are written only now: written earlier they could pose as another object's
        // label inside that object's maxima box.
        for (int j = 0, last = 0; j < objects; ++j) {
            last += groupsOf[size_t(j)];
            for (int g = 0; g < groupsOf[size_t(j)]; ++g) {
                const SSeed& s = seeds[size_t(last - g)];
                at(s.position.x, s.position.y, s.position.z) = static_cast<unsigned short>(last - g);
                queue.Push(source(s.position.x, s.position.y, s.position.z),
                           VoxelOffset(bw, bh, s.position.x, s.position.y, s.position.z));
            }
        }

        // First pass: every seed's basin.
        std::vector<int64_t> basin(seeds.size(), 1);
        while (!queue.Empty()) {
            const ptrdiff_t p = queue.Pop();
            const CPt3D<int> c = block.Coords(p);
            const unsigned short id = labels[size_t(p)];
            for (int k = 0; k < 6; ++k) {
                const ptrdiff_t q = block.Neighbour(c, p, k);
                if (q < 0 || labels[size_t(q)] != 0 || block.SourceAt(q) < 0)
                    continue;
                labels[size_t(q)] = id;
                ++basin[id];
                queue.Push(block.SourceAt(q), q);
            }
        }
        std::fill(labels.begin(), labels.end(), (unsigned short)0);

        // Survivors, object by object, seeds in increasing id order.
        std::vector<CPt3D<int>> survivor(1);
        for (int j = 0, last = 0; j < objects; ++j) {
            const int k = groupsOf[size_t(j)];
            last += k;
            if (k == 0)
                continue;
            int64_t largest = 0;
            for (int id = last - k + 1; id <= last; ++id)
                largest = std::max(largest, basin[size_t(id)]);
            const int64_t cutoff = std::min<int64_t>(minVolume, largest);
            for (int id = last - k + 1; id <= last; ++id) {
                if (basin[size_t(id)] < cutoff)
                    continue;
                const CPt3D<int>& s = seeds[size_t(id)].position;
                survivor.push_back(s);
                at(s.x, s.y, s.z) = static_cast<unsigned short>(survivor.size() - 1);
                queue.Push(source(s.x, s.y, s.z), VoxelOffset(bw, bh, s.x, s.y, s.z));
            }
        }
        const int K = int(survivor.size()) - 1;
        const unsigned short queued = static_cast<unsigned short>(K + 1);

        // Second pass.
        FloodFromSurvivors(block, survivor, queued, queue, labels);

        for (int z = 0; z < bd; ++z)
            for (int y = 0; y < bh; ++y)
                std::copy_n(&at(0, y, z), bw, dst + VoxelOffset(dw, dh, pair.dx, pair.dy + y, pair.dz + z));
        return K;
    } catch (const std::bad_alloc&) {
        ReportError("ImgWatershed3D", "Insufficient memory.");
        return -1;
    }
}

}  // namespace QOR
