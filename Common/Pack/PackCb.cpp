/*
 * Packs cuboids one after another into equal bins, keeping the free cuboids of every opened bin in
 * a single list sorted by volume, largest first. Pack orders the items, lets FindBestSpace choose
 * a position for each, then cuts the taken cuboid out of the list before the next item is looked
 * at. Searches rely on that order for their binary searches and early stops, so whatever changes
 * the list must restore it. List indices hold only until the next change.
 */
#include "Pack/PackCb.h"

#include <algorithm>
#include <cstdlib>

namespace QOR {

namespace {

bool ByVolumeDesc(const SCbS& a, const SCbS& b)
{
    return a.Volume() > b.Volume();
}

// Bounds are inclusive, so two equal cuboids contain each other; the callers use this to drop
// duplicates too.
bool Inside(const CCube<int>& inner, const CCube<int>& outer)
{
    return inner.x0 >= outer.x0 && inner.y0 >= outer.y0 && inner.z0 >= outer.z0 && inner.x1 <= outer.x1 &&
           inner.y1 <= outer.y1 && inner.z1 <= outer.z1;
}

}  // namespace

// ---- Free cuboids -------------------------------------------------------------------------

void SCbS::ResidualSpaceSize(const std::vector<SCbS>& list, int a, const CCube<int>& cube, int bin,
                             std::vector<double>* out)
{
    // Gives the volumes that would be left, largest first, if cube were taken from the bin,
    // without changing the list. A negative Partition result counts as a cuboid left whole.
    // Entries before a are not looked at.
    out->clear();
    if (a < 0 || a >= int(list.size()))
        return;
    std::vector<CCube<int>> pieces;
    for (size_t i = size_t(a); i < list.size(); ++i) {
        if (list[i].bin != bin)
            continue;
        if (list[i].cube.Partition(cube, &pieces) < 0)
            out->push_back(list[i].Volume());
        else
            for (const CCube<int>& p : pieces)
                out->push_back(double(p.Width()) * double(p.Height()) * double(p.Depth()));
    }
    std::sort(out->begin(), out->end(), std::greater<double>());
}

void SCbS::RemoveOLSpace(std::vector<SCbS>& list, int a, const CCube<int>& cube, int bin, std::vector<SCbS>* out)
{
    out->clear();
    if (a < 0 || a >= int(list.size()))
        return;
    std::vector<CCube<int>> pieces;
    // Going backwards keeps the indices still to be visited valid when an entry is erased.
    for (int i = int(list.size()) - 1; i >= a; --i) {
        if (list[size_t(i)].bin != bin || list[size_t(i)].cube.Partition(cube, &pieces) < 0)
            continue;
        list.erase(list.begin() + i);
        for (const CCube<int>& p : pieces)
            out->emplace_back(bin, p);
    }
    std::stable_sort(out->begin(), out->end(), ByVolumeDesc);
}

// Replaces the free cuboids cut by cube with their remaining pieces. Entries before a must not
// overlap cube, since they are left as they are.
void SCbS::UpdateSpaceList(std::vector<SCbS>& list, int a, const CCube<int>& cube, int bin)
{
    std::vector<SCbS> pieces;
    RemoveOLSpace(list, a, cube, bin, &pieces);
    // The pieces are sorted by volume, so a container of piece i can only stand before it or tie
    // with it. Of two equal pieces the earlier one stays.
    for (int i = int(pieces.size()) - 1; i > 0; --i)
        for (int j = 0; j < i; ++j)
            if (Inside(pieces[size_t(i)].cube, pieces[size_t(j)].cube)) {
                pieces.erase(pieces.begin() + i);
                break;
            }
    for (int i = int(pieces.size()) - 1; i >= 0; --i) {
        const SCbS& p = pieces[size_t(i)];
        // Only entries at least as large as the piece can contain it, and they form the front of
        // the sorted list.
        const auto end = std::partition_point(list.begin(), list.end(),
                                              [&](const SCbS& s) { return s.Volume() >= p.Volume(); });
        for (auto it = list.begin(); it != end; ++it)
            if (it->bin == bin && Inside(p.cube, it->cube)) {
                pieces.erase(pieces.begin() + i);
                break;
            }
    }
    const size_t old = list.size();
    list.insert(list.end(), pieces.begin(), pieces.end());
    // Both halves are already sorted, so a merge is enough to restore the order.
    std::inplace_merge(list.begin(), list.begin() + long(old), list.end(), ByVolumeDesc);
}

// ---- Packing ------------------------------------------------------------------------------

void CPackCb::SCbP::Set(int i, int a, int b, int c)
{
    index = i;
    w = std::max(a, b);
    h = std::min(a, b);
    d = c;
}

void CPackCb::Pack(EPackSequence seq, int W, int H, int D, const CSize3D<int>* sizes, int n)
{
    if (!sizes || n <= 0)
        return;
    // The settings must be stored first: PrepareSequence reads the sequence and GenNewBin the bin
    // sizes.
    sequence = seq;
    binW = W;
    binH = H;
    binD = D;
    binCount = 0;
    freeList.clear();
    PrepareSequence(sizes, n);
    for (SCbP& item : items) {
        int cost = -1;
        const int k = FindBestSpace(&item, &cost);
        // An item too big for an empty bin keeps bin -1 and the others are still packed.
        if (k < 0)
            continue;
        // The bin is read before UpdateSpaceList, which may move or erase entry k. The cost index
        // is a valid start because no earlier free cuboid of this bin meets the placed item.
        item.bin = freeList[size_t(k)].bin;
        SCbS::UpdateSpaceList(freeList, cost,
                              CCube<int>(item.x, item.y, item.z, item.x + item.w, item.y + item.h, item.z + item.d),
                              item.bin);
    }
}

void CPackCb::PrepareSequence(const CSize3D<int>* sizes, int n)
{
    items.assign(size_t(n), SCbP());
    totalVolume = 0;
    for (int i = 0; i < n; ++i) {
        SCbP& it = items[size_t(i)];
        it.Set(i, std::abs(sizes[i].width), std::abs(sizes[i].height), std::abs(sizes[i].depth));
        totalVolume += double(it.d) * it.h * it.w;
    }
    auto vol = [](const SCbP& a) { return double(a.w) * a.h * a.d; };
    switch (sequence) {
    // The footprint is computed in 64 bits, as a product of two ints may overflow.
    case ePackArea:
        std::sort(items.begin(), items.end(),
                  [](const SCbP& a, const SCbP& b) { return (long long)a.w * a.h > (long long)b.w * b.h; });
        break;
    case ePackVolume:
        std::sort(items.begin(), items.end(), [&](const SCbP& a, const SCbP& b) { return vol(a) > vol(b); });
        break;
    case ePackWidth:
        std::sort(items.begin(), items.end(), [](const SCbP& a, const SCbP& b) {
            return a.w != b.w ? a.w > b.w : a.d != b.d ? a.d > b.d : a.h > b.h;
        });
        break;
    case ePackHeight:
        std::sort(items.begin(), items.end(), [](const SCbP& a, const SCbP& b) {
            return a.h != b.h ? a.h > b.h : a.d != b.d ? a.d > b.d : a.w > b.w;
        });
        break;
    case ePackDepth:
        std::sort(items.begin(), items.end(), [](const SCbP& a, const SCbP& b) {
            return a.d != b.d ? a.d > b.d : a.h != b.h ? a.h > b.h : a.w > b.w;
        });
        break;
    // Any other sequence keeps the items in the order given.
    default:
        break;
    }
}

int CPackCb::GenNewBin()
{
    // A whole bin is at least as large as any free cuboid, so the front keeps the list sorted. All
    // older indices shift by one.
    freeList.insert(freeList.begin(), SCbS(binCount, CCube<int>(0, 0, 0, binW, binH, binD)));
    ++binCount;
    return 0;
}

// Returns the index of the smallest free cuboid that takes the item in either orientation, opening
// a bin if there is none, or -1 if even an empty bin is too small.
int CPackCb::FindSmallestPossibleSpace(const SCbP& item)
{
    if (binD < item.d)
        return -1;
    // A 7 x 3 footprint fits a 4 x 8 bin only turned: 3 <= 4 and 7 <= 8.
    if (!(item.w <= binW && item.h <= binH) && !(item.h <= binW && item.w <= binH))
        return -1;
    const double volume = double(item.w) * item.h * item.d;
    const auto first = std::partition_point(freeList.begin(), freeList.end(),
                                            [&](const SCbS& s) { return s.Volume() >= volume; });
    // Starts at the last entry with enough volume and walks towards larger ones, so the first fit
    // is the smallest.
    for (long i = long(first - freeList.begin()) - 1; i >= 0; --i) {
        const CCube<int>& c = freeList[size_t(i)].cube;
        if (c.Depth() >= item.d && ((c.Width() >= item.w && c.Height() >= item.h) ||
                                    (c.Width() >= item.h && c.Height() >= item.w)))
            return int(i);
    }
    return GenNewBin();
}

// Tries the item in the floor corners of space a, in both orientations. The cost is the index of
// the largest free cuboid a position would cut; a smaller volume there is better. Returns true
// only if the best position so far was beaten.
bool CPackCb::TrySpace(int a, SCbP* item, int* cost, bool* turned, std::vector<double>* bestResidual) const
{
    const SCbS& space = freeList[size_t(a)];
    const CCube<int>& c = space.cube;
    if (item->d > c.Depth())
        return false;
    struct SCand {
        CCube<int> cube;
        bool turned;
        int overlap;
    };
    SCand cands[8];
    int nc = 0;
    auto corners = [&](int w, int h, bool t) {
        if (c.Width() < w || c.Height() < h)
            return;
        const int z0 = c.z0, z1 = c.z0 + item->d;
        const CCube<int> tl(c.x0, c.y0, z0, c.x0 + w, c.y0 + h, z1);
        const CCube<int> tr(c.x1 - w, c.y0, z0, c.x1, c.y0 + h, z1);
        const CCube<int> bl(c.x0, c.y1 - h, z0, c.x0 + w, c.y1, z1);
        const CCube<int> br(c.x1 - w, c.y1 - h, z0, c.x1, c.y1, z1);
        cands[nc++] = {tl, t, a};
        // When the item fills the width or height, corners coincide and are listed once.
        if (tr != tl)
            cands[nc++] = {tr, t, a};
        if (bl != tl)
            cands[nc++] = {bl, t, a};
        if (br != tr && br != bl)
            cands[nc++] = {br, t, a};
    };
    corners(item->w, item->h, false);
    if (item->w != item->h)
        corners(item->h, item->w, true);
    if (nc == 0)
        return false;
    double m = -1;
    for (int i = 0; i < nc; ++i) {
        // The list runs from large to small, so the first overlap is the largest cuboid cut.
        // Without one, the cost stays at a itself.
        for (int j = 0; j < a; ++j) {
            const SCbS& s = freeList[size_t(j)];
            if (s.bin == space.bin && !(s.cube & cands[i].cube).IsEmpty()) {
                cands[i].overlap = j;
                break;
            }
        }
        const double v = freeList[size_t(cands[i].overlap)].Volume();
        if (m < 0 || v < m)
            m = v;
    }
    if (*cost >= 0 && freeList[size_t(*cost)].Volume() < m)
        return false;
    bool improved = false;
    std::vector<double> residual;
    for (int i = 0; i < nc; ++i) {
        if (freeList[size_t(cands[i].overlap)].Volume() != m)
            continue;
        SCbS::ResidualSpaceSize(freeList, cands[i].overlap, cands[i].cube, space.bin, &residual);
        bool better = *cost < 0 || freeList[size_t(*cost)].Volume() > m;
        // On equal cost the lexicographically larger residual list wins: {60, 10} beats {50, 40},
        // favouring one big remaining space.
        if (!better && freeList[size_t(*cost)].Volume() == m)
            better = std::lexicographical_compare(bestResidual->begin(), bestResidual->end(), residual.begin(),
                                                  residual.end());
        if (better) {
            *cost = cands[i].overlap;
            bestResidual->swap(residual);
            item->x = cands[i].cube.x0;
            item->y = cands[i].cube.y0;
            item->z = cands[i].cube.z0;
            *turned = cands[i].turned;
            improved = true;
        }
    }
    return improved;
}

int CPackCb::FindBestSpace(SCbP* item, int* cost)
{
    *cost = -1;
    bool turned = false;
    std::vector<double> bestResidual;
    const int a = FindSmallestPossibleSpace(*item);
    if (a < 0)
        return -1;
    int result = -1;
    int lower = 0;
    for (int i = a; i >= lower; --i) {
        if (TrySpace(i, item, cost, &turned, &bestResidual))
            result = i;
        // A position in space i cuts at least space i, so spaces larger than the best cost cannot
        // win. With volumes {100, 60, 60, 30} and cost 2, lower becomes 1 and entry 0 is skipped.
        if (*cost > lower) {
            int j = *cost;
            const double v = freeList[size_t(j)].Volume();
            while (j > 0 && freeList[size_t(j - 1)].Volume() == v)
                --j;
            lower = j;
        }
    }
    // The swap waits until the search ends, because turned is relative to the item's original w
    // and h.
    if (result >= 0 && turned)
        std::swap(item->w, item->h);
    return result;
}

// ---- Results ------------------------------------------------------------------------------

void CPackCb::GetPackedInfo(std::vector<CPt2D<int>>* binOf, std::vector<CCube<int>>* cubes) const
{
    if (binOf)
        binOf->resize(items.size());
    if (cubes)
        cubes->resize(items.size());
    // Entries follow the packing order, so the stored index is needed to get back to the input.
    // Unplaced items show bin -1 and a cuboid at the origin.
    for (size_t k = 0; k < items.size(); ++k) {
        const SCbP& it = items[k];
        if (binOf)
            (*binOf)[k] = CPt2D<int>(it.index, it.bin);
        if (cubes)
            (*cubes)[k] = CCube<int>(it.x, it.y, it.z, it.x + it.w, it.y + it.h, it.z + it.d);
    }
}

void CPackCb::GetPackedCb(std::vector<std::vector<CCube<int>>>* perBin) const
{
    perBin->assign(size_t(std::max(binCount, 0)), {});
    for (const SCbP& it : items)
        if (it.bin >= 0 && it.bin < binCount)
            (*perBin)[size_t(it.bin)].emplace_back(it.x, it.y, it.z, it.x + it.w, it.y + it.h, it.z + it.d);
}

double CPackCb::GetUsage() const
{
    if (binCount == 0 || binW == 0 || binH == 0 || binD == 0)
        return 0;
    double placed = 0;
    for (const SCbP& it : items)
        if (it.bin >= 0)
            placed += double(it.w) * it.h * it.d;
    // The product is formed in double, which avoids int overflow. Two 10 x 10 x 10 bins holding a
    // volume of 500 give 0.25.
    return placed / (double(binCount) * binW * binH * binD);
}

}  // namespace QOR
