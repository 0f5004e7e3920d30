/*
 * Estimates how blocks of one volume are displaced in another by normalised correlation. A matcher
 * scans candidate positions coarsely, then halves its strides around the best one until they reach
 * one voxel. The motion search lays a grid of nodes over the second region, finds seed motions
 * with wide search boxes, and spreads them to face neighbours best score first, refining each with
 * a small local search. Nodes held by seeds that won too few nodes are then recomputed from the
 * rest in a second spread. Motions point from volume2 to volume1.
 */
#include "Volume/VolumeRegistration.h"
#include "Foundation/Report.h"
#include "Image/Region.h"
#include "Volume/VolumeSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <queue>
#include <vector>

namespace QOR {

namespace {

// One pass of the correlation search over the candidates K.x0 + a sx ... (a sx below K's
// extents). Returns true when a candidate scored above -1 and was written.
template <class T>
bool MatchPass(const T* search, int w, int h, const T* templ, int tw, int th, const CCube<int>& T0, int tx, int ty,
               int tz, const CCube<int>& K, int sx, int sy, int sz, CPt3D<int>* position, float* score)
{
    *score = -1.0f;
    // The strides thin out the template samples as well as the candidates. With tx = 8 and sx = 3
    // the samples lie at offsets 0, 3 and 6, so nx = 3 and the last one stays inside the template.
    const int nx = (tx - 1) / sx + 1, ny = (ty - 1) / sy + 1, nz = (tz - 1) / sz + 1;
    const double n = double(nx) * ny * nz;
    double sumT = 0, sumT2 = 0;
    for (int k = 0; k < nz; ++k)
        for (int j = 0; j < ny; ++j) {
            const T* row = templ + VoxelOffset(tw, th, T0.x0, T0.y0 + j * sy, T0.z0 + k * sz);
            for (int i = 0; i < nx; ++i) {
                const double t = double(row[ptrdiff_t(i) * sx]);
                sumT += t;
                sumT2 += t * t;
            }
        }
    // The template sums are the same for every candidate, so they are taken once, before the
    // search loops.
    const double meanT = sumT / n;
    // This is the sum of squared deviations, not divided by n. varS and the numerator below are
    // left undivided too, so the factor cancels in r.
    const double varT = sumT2 - sumT * meanT;
    bool written = false;
    for (int c = 0; c * sz < K.z1 - K.z0; ++c)
        for (int b = 0; b * sy < K.y1 - K.y0; ++b)
            for (int a = 0; a * sx < K.x1 - K.x0; ++a) {
                const int px = K.x0 + a * sx, py = K.y0 + b * sy, pz = K.z0 + c * sz;
                double sumS = 0, sumS2 = 0, sumST = 0;
                for (int k = 0; k < nz; ++k)
                    for (int j = 0; j < ny; ++j) {
                        const T* row = search + VoxelOffset(w, h, px, py + j * sy, pz + k * sz);
                        const T* trow = templ + VoxelOffset(tw, th, T0.x0, T0.y0 + j * sy, T0.z0 + k * sz);
                        for (int i = 0; i < nx; ++i) {
                            const double s = double(row[ptrdiff_t(i) * sx]);
                            sumS += s;
                            sumS2 += s * s;
                            sumST += s * double(trow[ptrdiff_t(i) * sx]);
                        }
                    }
                const double varS = sumS2 - sumS * sumS / n;
                // A flat template or flat block has no defined correlation and scores 0. That
                // still beats the starting -1, so a constant volume yields its first candidate
                // rather than no match.
                const double r = varT <= 0 || varS <= 0 ? 0.0 : (sumST - meanT * sumS) / std::sqrt(varS * varT);
                // The strict comparison keeps the first of equal candidates in z, y, x order.
                if (r > double(*score)) {
                    *position = CPt3D<int>(px, py, pz);
                    *score = float(r);
                    written = true;
                }
            }
    return written;
}

// Node positions along one axis and the nodes that start the search there. Blocks of any size are
// centred on the same positions, so gross and local blocks of one node share a centre up to
// rounding.
struct SAxisGrid {
    int start = 0;   // region2's minimum plus the margin
    // Fractional on purpose: BlockStart rounds each product separately, so rounding errors do not
    // add up along the axis.
    float gap = 1;   // node spacing
    std::vector<int> seeds;

    // First voxel of the block of size b of node i.
    int BlockStart(int i, int b) const { return start - b / 2 + static_cast<int>(float(i) * gap + 0.5f); }
};

// Needs 1 <= nodes <= extent, which ImgMotion3D checks first. For extent 100 and 5 nodes, margin =
// 95 / 10 = 9 and gap = 77 / 4 + 1 = 20.25. The nodes then lie at 9, 29, 50, 70 and 90 from the
// origin, with equal margins at both ends.
SAxisGrid AxisGrid(int origin, int extent, int nodes)
{
    SAxisGrid g;
    const int margin = (extent - nodes) / (2 * nodes);
    g.start = origin + margin;
    g.gap = float(extent - nodes - 2 * margin) / float(std::max(nodes - 1, 1)) + 1.0f;
    // Picks at most three seeds, roughly at one sixth, one half and five sixths of the axis. Nine
    // nodes give first = 1, step = 3 and seeds 1, 4, 7; a single node gives seed 0. With three
    // axes there are at most 27 seeds, so their numbers fit the unsigned char labels.
    const int first = static_cast<int>((nodes - 3) / 6.0 + 0.5);
    const int step = first < nodes / 2 ? nodes / 2 - first : 1;
    for (int i = first; i < nodes; i += step)
        g.seeds.push_back(i);
    return g;
}

}  // namespace

// Leaves position and score untouched when a clipped region is empty or the template does not fit,
// so callers can preset both. Otherwise position becomes the minimum corner of the best placement
// in search coordinates.
template <class T>
void ImgMatch3D(const T* search, int w, int h, int d, const CCube<int>& region, const T* templ, int tw, int th,
                int td, const CCube<int>& tregion, int sx, int sy, int sz, CPt3D<int>* position, float* score)
{
    const CCube<int> S = ClipToVolume(w, h, d, region);
    const CCube<int> T0 = ClipToVolume(tw, th, td, tregion);
    if (S.IsEmpty() || T0.IsEmpty())
        return;
    const int tx = T0.Width(), ty = T0.Height(), tz = T0.Depth();
    if (S.Width() < tx || S.Height() < ty || S.Depth() < tz)
        return;
    // Holds the minimum corners at which the whole template stays inside S. A search width of 10
    // and a template width of 4 give 7 corners.
    const CCube<int> K(S.x0, S.y0, S.z0, S.x1 - tx + 1, S.y1 - ty + 1, S.z1 - tz + 1);
    sx = std::max(sx, 1);
    sy = std::max(sy, 1);
    sz = std::max(sz, 1);
    CCube<int> range = K;
    // Each pass resets the score, because values from differently thinned samples are not
    // comparable. The reported score therefore belongs to the last pass run.
    for (;;) {
        if (!MatchPass(search, w, h, templ, tw, th, T0, tx, ty, tz, range, sx, sy, sz, position, score))
            return;
        if (sx == 1 && sy == 1 && sz == 1)
            return;
        // Rounding up keeps a stride from reaching 0 and leaves 1 at 1: 5 becomes 3, then 2, then
        // 1. The loop ends when all three axes are at 1.
        sx = (sx + 1) / 2;
        sy = (sy + 1) / 2;
        sz = (sz + 1) / 2;
        const CPt3D<int> p = *position;
        // One new stride to either side of the best corner, clipped to K. Unclipped, this gives
        // three candidates per axis.
        range = K & CCube<int>(p.x - sx, p.y - sy, p.z - sz, p.x + sx + 1, p.y + sy + 1, p.z + sz + 1);
    }
}

// The three output vectors must not be null. They are indexed by node as x + nWinX * (y + nWinY *
// z). Returns false after a report when a node count is out of range or memory runs out. A true
// result does not mean every node was matched: one without a match keeps the motion it inherited,
// or zero.
template <class T>
bool ImgMotion3D(const T* volume1, int w1, int h1, int d1, const CCube<int>& region1, const T* volume2, int w2,
                 int h2, int d2, const CCube<int>& region2, int grossX, int grossY, int grossZ, int grossDistX,
                 int grossDistY, int grossDistZ, int grossGapX, int grossGapY, int grossGapZ, int localX, int localY,
                 int localZ, int localDistX, int localDistY, int localDistZ, int localGapX, int localGapY,
                 int localGapZ, int nWinX, int nWinY, int nWinZ, std::vector<CPt3D<int>>* centres,
                 std::vector<CPt3D<int>>* motions, std::vector<float>* scores)
{
    const CCube<int> R1 = ClipToVolume(w1, h1, d1, region1);
    const CCube<int> R2 = ClipToVolume(w2, h2, d2, region2);
    const int nCw = std::max(R2.Width(), 0), nCh = std::max(R2.Height(), 0), nCd = std::max(R2.Depth(), 0);
    if (nWinX < 1 || nWinX > nCw || nWinY < 1 || nWinY > nCh || nWinZ < 1 || nWinZ > nCd) {
        ReportError("ImgMotion3D", "Error: nWinX<1 || nWinX>nCw || nWinY<1 || nWinY>nCh || nWinZ<1 || nWinZ>nCd");
        return false;
    }
    // The check above guarantees nCw, nCh and nCd are at least 1, as std::clamp needs a lower
    // bound no greater than the upper.
    grossX = std::clamp(grossX, 1, nCw);
    grossY = std::clamp(grossY, 1, nCh);
    grossZ = std::clamp(grossZ, 1, nCd);
    localX = std::clamp(localX, 1, nCw);
    localY = std::clamp(localY, 1, nCh);
    localZ = std::clamp(localZ, 1, nCd);
    grossDistX = std::max(grossDistX, 0);
    grossDistY = std::max(grossDistY, 0);
    grossDistZ = std::max(grossDistZ, 0);
    localDistX = std::max(localDistX, 0);
    localDistY = std::max(localDistY, 0);
    localDistZ = std::max(localDistZ, 0);
    grossGapX = std::max(grossGapX, 1);
    grossGapY = std::max(grossGapY, 1);
    grossGapZ = std::max(grossGapZ, 1);
    localGapX = std::max(localGapX, 1);
    localGapY = std::max(localGapY, 1);
    localGapZ = std::max(localGapZ, 1);

    const size_t nodes = size_t(nWinX) * size_t(nWinY) * size_t(nWinZ);
    std::vector<unsigned char> label, state;
    std::vector<bool> outlier;
    try {
        centres->assign(nodes, CPt3D<int>());
        motions->assign(nodes, CPt3D<int>());
        scores->assign(nodes, 0.0f);
        label.assign(nodes, 0);
        state.assign(nodes, 0);
        outlier.assign(nodes, false);
    } catch (const std::bad_alloc&) {
        ReportError("ImgMotion3D", "Insufficient memory.");
        return false;
    }
    enum { kUntouched = 0, kQueued = 1, kDone = 2 };

    const SAxisGrid gx = AxisGrid(R2.x0, nCw, nWinX), gy = AxisGrid(R2.y0, nCh, nWinY), gz = AxisGrid(R2.z0, nCd, nWinZ);
    auto block = [&](int ix, int iy, int iz, int bx, int by, int bz) {
        const int x = gx.BlockStart(ix, bx), y = gy.BlockStart(iy, by), z = gz.BlockStart(iz, bz);
        return CCube<int>(x, y, z, x + bx, y + by, z + bz);
    };
    // Tests the conditions under which ImgMatch3D would return without searching.
    auto fits = [](const CCube<int>& outer, const CCube<int>& inner) {
        return !inner.IsEmpty() && outer.Width() >= inner.Width() && outer.Height() >= inner.Height() &&
               outer.Depth() >= inner.Depth();
    };

    // Best-first queue: higher key first, first in among equal keys.
    struct SEntry {
        float key;
        uint64_t order;
        size_t node;
        // std::priority_queue pops the largest entry, so the smaller insertion number must compare
        // as larger on a tie. This makes the visiting order, and with it the result, repeatable.
        bool operator<(const SEntry& b) const { return key != b.key ? key < b.key : order > b.order; }
    };
    std::priority_queue<SEntry> queue;
    uint64_t inserted = 0;
    auto push = [&](size_t node, float key) { queue.push(SEntry{key, inserted++, node}); };

    // Seeds, numbered from 1 in visiting order.
    std::vector<size_t> seedNodes;
    for (int iz : gz.seeds)
        for (int iy : gy.seeds)
            for (int ix : gx.seeds) {
                const size_t node = size_t(ix) + size_t(nWinX) * (size_t(iy) + size_t(nWinY) * size_t(iz));
                seedNodes.push_back(node);
                // The number counts skipped seeds too, so seed s always owns label s + 1.
                const int number = int(seedNodes.size());
                const CCube<int> B = block(ix, iy, iz, grossX, grossY, grossZ);
                CCube<int> box = B;
                // Centres the search at the same place relative to R1 as the block has in R2. With
                // R1.x0 = 10 and R2.x0 = 0, a block at 5 is searched for around 15, and the stored
                // motion includes that 10.
                box.Offset(R1.x0 - R2.x0, R1.y0 - R2.y0, R1.z0 - R2.z0);
                box.Inflate(grossDistX, grossDistY, grossDistZ);
                box &= R1;
                const CCube<int> tb = B & R2;
                if (!fits(box, tb))
                    continue;
                CPt3D<int> pos(tb.x0, tb.y0, tb.z0);
                float score = -1.0f;
                ImgMatch3D(volume1, w1, h1, d1, box, volume2, w2, h2, d2, tb, grossGapX, grossGapY, grossGapZ, &pos,
                           &score);
                (*motions)[node] = CPt3D<int>(pos.x - tb.x0, pos.y - tb.y0, pos.z - tb.z0);
                (*scores)[node] = score;
                label[node] = static_cast<unsigned char>(number);
                state[node] = kQueued;
                push(node, score);
            }

    // Visits each reached node once, best key first. The first run refines every node it pops; the
    // second refines and overwrites only outliers, while the others just hand on their motion.
    auto propagate = [&](bool second) {
        while (!queue.empty()) {
            const size_t node = queue.top().node;
            queue.pop();
            const int ix = int(node % size_t(nWinX));
            const int iy = int((node / size_t(nWinX)) % size_t(nWinY));
            const int iz = int(node / (size_t(nWinX) * size_t(nWinY)));
            const CCube<int> L = block(ix, iy, iz, localX, localY, localZ);
            if (!second)
                (*centres)[node] = CPt3D<int>((L.x0 + L.x1) / 2, (L.y0 + L.y1) / 2, (L.z0 + L.z1) / 2);
            if (!second || outlier[node]) {
                const CPt3D<int> m = (*motions)[node];
                CCube<int> shifted = L;
                shifted.Offset(m.x, m.y, m.z);
                // Clipping in volume1 and again after shifting back leaves only the part of the
                // block that lies inside both regions under motion m.
                shifted &= R1;
                CCube<int> box = shifted;
                box.Inflate(localDistX, localDistY, localDistZ);
                box &= R1;
                CCube<int> tb = shifted;
                tb.Offset(-m.x, -m.y, -m.z);
                tb &= R2;
                if (fits(box, tb)) {
                    // Starts at the inherited motion, so m survives unchanged if the match writes
                    // nothing.
                    CPt3D<int> pos(tb.x0 + m.x, tb.y0 + m.y, tb.z0 + m.z);
                    float score = (*scores)[node];
                    ImgMatch3D(volume1, w1, h1, d1, box, volume2, w2, h2, d2, tb, localGapX, localGapY, localGapZ,
                               &pos, &score);
                    (*motions)[node] = CPt3D<int>(pos.x - tb.x0, pos.y - tb.y0, pos.z - tb.z0);
                    (*scores)[node] = score;
                }
            }
            state[node] = kDone;
            const int nbx[6] = {ix - 1, ix + 1, ix, ix, ix, ix};
            const int nby[6] = {iy, iy, iy - 1, iy + 1, iy, iy};
            const int nbz[6] = {iz, iz, iz, iz, iz - 1, iz + 1};
            for (int k = 0; k < 6; ++k) {
                if (nbx[k] < 0 || nbx[k] >= nWinX || nby[k] < 0 || nby[k] >= nWinY || nbz[k] < 0 || nbz[k] >= nWinZ)
                    continue;
                const size_t nb = size_t(nbx[k]) + size_t(nWinX) * (size_t(nby[k]) + size_t(nWinY) * size_t(nbz[k]));
                // The label travels with the motion, which lets the counts below tell how many
                // nodes each seed ended up holding.
                auto take = [&] {
                    (*motions)[nb] = (*motions)[node];
                    (*scores)[nb] = (*scores)[node];
                    label[nb] = label[node];
                };
                if (state[nb] == kQueued) {
                    // A waiting neighbour switches to the better motion but keeps its place in the
                    // queue, since std::priority_queue cannot change a key. Nodes already done are
                    // not reopened.
                    if ((!second || outlier[nb]) && (*scores)[nb] < (*scores)[node])
                        take();
                } else if (state[nb] == kUntouched) {
                    if (!second || outlier[nb])
                        take();
                    state[nb] = kQueued;
                    push(nb, (*scores)[nb]);
                }
            }
        }
    };
    propagate(false);

    // Nodes whose seed reached fewer than the average share are outliers; so are nodes that no
    // seed reached at all (label 0).
    const size_t seeds = seedNodes.size();
    // Every axis has at least one seed, so the divisor is not 0, and seeds never outnumber nodes,
    // so the average is at least 1. A 5 x 5 x 5 grid with 27 seeds gives 125 / 27 = 4.
    const size_t average = nodes / seeds;
    std::vector<size_t> count(seeds + 1, 0);
    for (size_t i = 0; i < nodes; ++i)
        ++count[label[i]];
    for (size_t i = 0; i < nodes; ++i)
        outlier[i] = label[i] == 0 || count[label[i]] < average;
    // The first run leaves reached nodes as kDone, which would stop the second at its starting
    // nodes.
    std::fill(state.begin(), state.end(), (unsigned char)kUntouched);
    // Restarts only from seeds that kept an average share. A seed that was skipped has count 0 and
    // cannot qualify.
    for (size_t s = 0; s < seeds; ++s)
        if (count[s + 1] >= average) {
            state[seedNodes[s]] = kQueued;
            push(seedNodes[s], (*scores)[seedNodes[s]]);
        }
    propagate(true);
    return true;
}

// The template bodies live in this source file, so another voxel type needs its own instantiation
// here to link.
template void ImgMatch3D<unsigned char>(const unsigned char*, int, int, int, const CCube<int>&, const unsigned char*,
                                        int, int, int, const CCube<int>&, int, int, int, CPt3D<int>*, float*);
template bool ImgMotion3D<unsigned char>(const unsigned char*, int, int, int, const CCube<int>&, const unsigned char*,
                                         int, int, int, const CCube<int>&, int, int, int, int, int, int, int, int,
                                         int, int, int, int, int, int, int, int, int, int, int, int, int,
                                         std::vector<CPt3D<int>>*, std::vector<CPt3D<int>>*, std::vector<float>*);

}  // namespace QOR
