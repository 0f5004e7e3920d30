/*
 * Packs rectangles into bins by keeping one list of free rectangles for all bins, sorted by
 * falling area. Pack enlarges the items by the part gap and adjusts the bin to match, may lay rows
 * of equally high items first, and then puts each remaining item where it cuts into the smallest
 * possible free space. After each placement the free rectangles it overlaps are replaced by their
 * remaining pieces, and the area order is restored because the searches are binary. The result
 * methods turn the enlarged coordinates back into real ones, so they need the gaps, bins and items
 * of the same Pack run.
 */
#include "Pack/PackRc.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace QOR {

namespace {

bool ByAreaDesc(const SRcS& a, const SRcS& b)
{
    return a.Area() > b.Area();
}

// Appends pieces (sorted largest first) and merges them behind older rectangles of equal area.
void MergeByArea(std::vector<SRcS>& list, std::vector<SRcS>& pieces)
{
    const size_t old = list.size();
    list.insert(list.end(), pieces.begin(), pieces.end());
    std::inplace_merge(list.begin(), list.begin() + long(old), list.end(), ByAreaDesc);
}

// Lexicographic order of two residual lists; a proper beginning is the smaller.
template <class V>
bool LexLess(const std::vector<V>& a, const std::vector<V>& b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end());
}

}  // namespace

// ---- Free rectangles ----------------------------------------------------------------------

void SRcS::ResidualSpaceSize(const std::vector<SRcS>& list, int a, const CRect<int>& rect, int bin,
                             std::vector<int>* out)
{
    // Only measures what a placement would leave and does not change the list. Pieces lying inside
    // one another are not filtered out here, unlike in UpdateSpaceList.
    out->clear();
    if (a < 0 || a >= int(list.size()))
        return;
    std::vector<CRect<int>> pieces;
    for (size_t i = size_t(a); i < list.size(); ++i) {
        if (list[i].bin != bin)
            continue;
        const int k = list[i].rect.Partition(rect, &pieces);
        // A negative result means that rect does not cut this free rectangle, which then counts
        // whole.
        if (k < 0)
            out->push_back(int(list[i].Area()));
        else
            for (const CRect<int>& p : pieces)
                out->push_back(p.Area());
    }
    // Largest first, so that the comparison in TrySpace starts with the biggest space left.
    std::sort(out->begin(), out->end(), std::greater<int>());
}

// Takes the bin's free rectangles that rect cuts out of the list and returns their pieces. Entries
// before index a are not looked at, so a must not lie behind the first overlapping one, or
// occupied space would stay listed as free.
void SRcS::RemoveOLSpace(std::vector<SRcS>& list, int a, const CRect<int>& rect, int bin, std::vector<SRcS>* out)
{
    out->clear();
    if (a < 0 || a >= int(list.size()))
        return;
    std::vector<CRect<int>> pieces;
    // Going backwards keeps the indexes still to be visited valid after an erase.
    for (int i = int(list.size()) - 1; i >= a; --i) {
        if (list[size_t(i)].bin != bin)
            continue;
        if (list[size_t(i)].rect.Partition(rect, &pieces) < 0)
            continue;
        list.erase(list.begin() + i);
        for (const CRect<int>& p : pieces)
            out->emplace_back(bin, p);
    }
    // UpdateSpaceList needs this order twice: a containing piece comes before the pieces inside
    // it, and the final merge expects sorted input.
    std::stable_sort(out->begin(), out->end(), ByAreaDesc);
}

void SRcS::UpdateSpaceList(std::vector<SRcS>& list, int a, const CRect<int>& rect, int bin)
{
    std::vector<SRcS> pieces;
    RemoveOLSpace(list, a, rect, bin, &pieces);
    // A piece inside an earlier new piece is not maximal.
    for (int i = int(pieces.size()) - 1; i > 0; --i)
        for (int j = 0; j < i; ++j)
            if ((pieces[size_t(i)].rect & pieces[size_t(j)].rect) == pieces[size_t(i)].rect) {
                // Only earlier pieces are compared, so of two identical pieces the later one goes
                // and one survives.
                pieces.erase(pieces.begin() + i);
                break;
            }
    // Nor is one inside an old rectangle; only old ones at least as large can hold it.
    for (int i = int(pieces.size()) - 1; i >= 0; --i) {
        const SRcS& p = pieces[size_t(i)];
        const auto end = std::partition_point(list.begin(), list.end(),
                                              [&](const SRcS& s) { return s.Area() >= p.Area(); });
        for (auto it = list.begin(); it != end; ++it)
            if (it->bin == bin && it->rect.RectIn(p.rect)) {
                // p refers to the erased element, so the loop has to be left at once.
                pieces.erase(pieces.begin() + i);
                break;
            }
    }
    MergeByArea(list, pieces);
}

void SReBin::Rescale(double sx, double sy, const CPt2D<double>& centre)
{
    outline.Rescale(sx, sy, centre);
    // The integer rectangles are scaled about the centre cut to whole numbers, so 10.7 becomes 10,
    // while the outline uses the exact centre.
    const CPt2D<int> c(int(centre.x), int(centre.y));
    for (CRect<int>& r : rects)
        r.Rescale(sx, sy, c);
}

// ---- Records ------------------------------------------------------------------------------

void CPackRc::SRcP::Set(int i, int width, int height, bool rotationAllowed)
{
    // The items are sorted later; this index is the link back to the caller's sizes.
    index = i;
    // With rotation allowed an item is stored at least as wide as high: 30 by 50 becomes 50 by 30
    // with rotated set. The flag is relative to the input size, so each later turn has to toggle
    // it.
    if (rotationAllowed && width < height) {
        w = height;
        h = width;
        rotated = true;
    } else {
        w = width;
        h = height;
        rotated = false;
    }
}

void CPackRc::SCombineIdx::Set(int left, int hh, const std::vector<int>& idx)
{
    leftover = left;
    height = hh;
    members = idx;
}

// Puts the rows with the least leftover first, then the higher ones, then those with fewer
// members.
bool CPackRc::SCombineIdx::operator<(const SCombineIdx& o) const
{
    if (leftover != o.leftover)
        return leftover < o.leftover;
    if (height != o.height)
        return height > o.height;
    return members.size() < o.members.size();
}

// ---- Packing ------------------------------------------------------------------------------

void CPackRc::Pack(EPackSequence seq, int w, int h, bool rot, int b, int c, const CSize2D<int>* sizes, int n,
                   const std::vector<SReBin>* remnants)
{
    // Returns before any state is touched, so the results of an earlier run stay in place.
    if (!sizes || n <= 0)
        return;
    sequence = seq;
    rotation = rot;
    gapBin = std::max(b, 0);
    gapPart = std::max(c, 0);
    // Each item carries its gap on the right and bottom, and the last gap may reach into the
    // margin. With w = 100, gapBin = 5 and gapPart = 4, grow is -6 and binW 94, so an item of 90,
    // enlarged to 94, just fits. Clearing the lowest bit rounds down to an even number: gapPart =
    // 3 gives -7, then -8.
    const int grow = (gapPart - 2 * gapBin) & ~1;
    binW = w + grow;
    binH = h + grow;
    binCount = 0;
    // Only the pointer is kept. GetRemnantBin reads the sizes through it, so the array must live
    // until then.
    inputSizes = sizes;
    itemCount = n;
    freeList.clear();
    remnantBins.clear();
    // Comes before any new bin is made, so remnant bins take the first bin numbers.
    SetRemnantBin(remnants);
    PrepareSequence(sizes, n);
    if (sequence == ePackRows && remnantBins.empty())
        CombineItemOfSameH(0.2);
    for (SRcP& item : items) {
        // Already placed as a member of a row.
        if (item.bin >= 0)
            continue;
        int cost = -1;
        bool turned = false;
        const int k = FindBestSpace(&item, &cost, &turned);
        if (k < 0)
            continue;
        // Read before UpdateSpaceList, which takes entry k out of the list.
        item.bin = freeList[size_t(k)].bin;
        if (turned) {
            std::swap(item.w, item.h);
            // Toggled rather than set: an item already turned when it was stored is now back in
            // its input orientation.
            item.rotated = !item.rotated;
        }
        // cost is the index of the first free rectangle in this bin that the placement overlaps,
        // so the update can start there without missing one.
        SRcS::UpdateSpaceList(freeList, cost, CRect<int>(item.x, item.y, item.x + item.w, item.y + item.h), item.bin);
    }
}

void CPackRc::SetRemnantBin(const std::vector<SReBin>* remnants)
{
    if (!remnants)
        return;
    remnantBins = *remnants;
    for (SReBin& r : remnantBins) {
        for (CRect<int>& rc : r.rects) {
            // The shift is built into the rectangle here, so positions in remnant bins need no
            // margin added later. With gapBin = 5 and gapPart = 4, 0 to 100 becomes 5 to 99; an
            // item of 90, enlarged to 94, really covers 5 to 95.
            rc = CRect<int>(rc.left + gapBin, rc.top + gapBin, rc.right + gapPart - gapBin,
                            rc.bottom + gapPart - gapBin);
            freeList.emplace_back(binCount, rc);
        }
        // All rectangles of one remnant share a number, and a remnant without rectangles uses one
        // up too.
        r.bin = binCount++;
    }
    std::stable_sort(freeList.begin(), freeList.end(), ByAreaDesc);
}

void CPackRc::PrepareSequence(const CSize2D<int>* sizes, int n)
{
    items.assign(size_t(n), SRcP());
    totalArea = 0;
    for (int i = 0; i < n; ++i) {
        // Grown sizes in 64 bits, held below the int limit (such an item fits no bin anyway).
        const int gw = int(std::min<long long>(gapPart + std::llabs((long long)sizes[i].width), 0x3fffffff));
        const int gh = int(std::min<long long>(gapPart + std::llabs((long long)sizes[i].height), 0x3fffffff));
        items[size_t(i)].Set(i, gw, gh, rotation);
        totalArea += double(gw) * double(gh);
    }
    switch (sequence) {
    case ePackArea:
        std::sort(items.begin(), items.end(),
                  [](const SRcP& a, const SRcP& b) { return (long long)a.w * a.h > (long long)b.w * b.h; });
        break;
    case ePackWidth:
        std::sort(items.begin(), items.end(),
                  [](const SRcP& a, const SRcP& b) { return a.w != b.w ? a.w > b.w : a.h > b.h; });
        break;
    case ePackHeight:
    // Rows need this order as well: CombineItemOfSameH expects equal heights side by side, and
    // CalcIdx expects falling widths among them.
    case ePackRows:
        std::sort(items.begin(), items.end(),
                  [](const SRcP& a, const SRcP& b) { return a.h != b.h ? a.h > b.h : a.w > b.w; });
        break;
    // Other sequences keep the order of the input.
    default:
        break;
    }
}

// Fills rows greedily from lengths sorted in falling order. For a row of 100, tolerance 0.2 and
// lengths 60, 50, 30, 25, the first row takes 60, skips 50 and takes 30; its leftover 10 is within
// 20, so it is kept. The next try takes 50 and 25, leaves 25 and is rejected.
void CPackRc::CalcIdx(int h, int rowLength, double tolerance, const std::vector<int>& lengths,
                      std::vector<SCombineIdx>* out)
{
    out->clear();
    if (lengths.empty())
        return;
    const int threshold = int(rowLength * tolerance);
    const int shortest = lengths.back();
    std::vector<char> taken(lengths.size(), 0);
    std::vector<int> members;
    for (size_t i = 0; i < lengths.size(); ++i) {
        if (taken[i])
            continue;
        members.clear();
        int remaining = rowLength;
        for (size_t j = i; j < lengths.size(); ++j) {
            if (!taken[j] && lengths[j] <= remaining) {
                members.push_back(int(j));
                remaining -= lengths[j];
            }
            // Not even the shortest length fits any more.
            if (remaining < shortest)
                break;
        }
        if (remaining <= threshold && !members.empty()) {
            SCombineIdx row;
            row.Set(remaining, h, members);
            out->push_back(std::move(row));
            // Members are marked only when the row is accepted, so those of a rejected row can
            // still join rows started later.
            for (int m : members)
                taken[size_t(m)] = 1;
        }
    }
}

// Places rows of equally high items before the single items are packed. Both row directions are
// worked out in full and only one is used. Items in no row keep their bin unset and go through the
// normal search in Pack.
void CPackRc::CombineItemOfSameH(double tolerance)
{
    const int shortSide = std::min(binW, binH);
    const int longSide = std::max(binW, binH);
    // With tolerance 0.2 this is a tenth of the short side; lower items are not put in rows.
    const int minH = int(shortSide * 0.5 * tolerance);
    std::vector<SCombineIdx> passRows[2];
    const int rowLen[2] = {shortSide, longSide};
    std::vector<int> widths;
    std::vector<SCombineIdx> found;
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t s = 0; s < items.size();) {
            size_t e = s + 1;
            while (e < items.size() && items[e].h == items[s].h)
                ++e;
            const int h = items[s].h;
            if (h >= minH && h <= shortSide) {
                widths.clear();
                for (size_t k = s; k < e; ++k)
                    widths.push_back(items[k].w);
                CalcIdx(h, rowLen[pass], tolerance, widths, &found);
                for (SCombineIdx& row : found) {
                    // CalcIdx numbers the members within their height group; adding the group's
                    // start gives indexes into items.
                    for (int& m : row.members)
                        m += int(s);
                    passRows[pass].push_back(std::move(row));
                }
            }
            s = e;
        }
    }
    int pass;
    if (!rotation) {
        // Without turning, rows may only run along x: the pass whose row length is the width.
        pass = binW <= binH ? 0 : 1;
    } else {
        // Compares the total row length of both passes: 5 rows of 600 make 3000 and win over 2
        // rows of 1000, provided the first item is no wider than the short side.
        const bool useA = double(passRows[0].size()) * shortSide >= double(passRows[1].size()) * longSide &&
                          (items.empty() || items[0].w <= shortSide);
        pass = useA ? 0 : 1;
    }
    std::vector<SCombineIdx>& rows = passRows[pass];
    if (rows.empty())
        return;
    std::stable_sort(rows.begin(), rows.end());
    // True when the chosen row length is the bin's width. For a square bin, pass 0 runs along x
    // and pass 1 along y.
    const bool alongX = pass == 0 ? binW <= binH : binW > binH;
    const int stackLen = alongX ? binH : binW;
    std::vector<char> placed(rows.size(), 0);
    int bin = -1;
    int offset = stackLen;  // the current bin starts full
    size_t r = 0;
    while (r < rows.size()) {
        if (placed[r]) {
            ++r;
            continue;
        }
        size_t k = r;
        // Looks for the first waiting row that still fits the current bin, so a lower row can fill
        // the rest before a new bin is opened.
        while (k < rows.size() && (placed[k] || rows[k].height > stackLen - offset))
            ++k;
        if (k == rows.size()) {
            // The row at r fits an empty bin, since only heights up to the short side were
            // admitted. That is why the loop always advances.
            GenNewBin();
            bin = binCount - 1;
            offset = 0;
            k = r;
        }
        const SCombineIdx& row = rows[k];
        int sum = 0;
        for (int m : row.members) {
            SRcP& item = items[size_t(m)];
            item.bin = bin;
            // Kept because the swap below changes item.w, while the sum along the row needs the
            // old value.
            const int width = item.w;
            if (alongX) {
                item.x = sum;
                item.y = offset;
            } else {
                item.x = offset;
                item.y = sum;
                std::swap(item.w, item.h);
                item.rotated = !item.rotated;
            }
            sum += width;
        }
        // Covers only the summed widths, so the unfilled end of the row stays free for single
        // items.
        const CRect<int> rowRect = alongX ? CRect<int>(0, offset, sum, offset + row.height)
                                          : CRect<int>(offset, 0, offset + row.height, sum);
        SRcS::UpdateSpaceList(freeList, 0, rowRect, bin);
        offset += row.height;
        placed[k] = 1;
        // Otherwise a later row was placed and r still waits; row k is skipped when r gets there.
        if (k == r)
            ++r;
    }
}

// Puts the whole bin at the front of the list and returns its index, 0. All indexes taken earlier
// move up by one.
int CPackRc::GenNewBin()
{
    freeList.insert(freeList.begin(), SRcS(binCount, CRect<int>(0, 0, binW, binH)));
    ++binCount;
    return 0;
}

// Returns the index of the smallest free rectangle that holds the item in an allowed orientation,
// opening a new bin if there is none. An item that fits an empty bin in no allowed way gets -1 and
// opens nothing.
int CPackRc::FindSmallestPossibleSpace(const SRcP& item)
{
    const bool plain = item.w <= binW && item.h <= binH;
    const bool turned = item.h <= binW && item.w <= binH;
    if (!plain && (!rotation || !turned))
        return -1;
    const long long area = (long long)item.w * item.h;
    const auto first = std::partition_point(freeList.begin(), freeList.end(),
                                            [&](const SRcS& s) { return s.Area() >= area; });
    // Rectangles smaller than the item are ruled out by area. For an item of area 600 and free
    // areas 5000, 900 and 400, the scan starts at 900 and moves towards the larger ones.
    for (long i = long(first - freeList.begin()) - 1; i >= 0; --i) {
        const CRect<int>& r = freeList[size_t(i)].rect;
        if ((r.Width() >= item.w && r.Height() >= item.h) ||
            (rotation && r.Width() >= item.h && r.Height() >= item.w))
            return int(i);
    }
    return GenNewBin();
}

// Tries the item in the corners of free rectangle a, in up to two orientations. The cost of a
// candidate is the largest free rectangle of the bin that it cuts, and a smaller one is better.
// The item's position, cost, turned and bestResidual change only when a candidate beats the best
// so far.
bool CPackRc::TrySpace(int a, SRcP* item, int* cost, bool* turned, std::vector<int>* bestResidual) const
{
    const SRcS& space = freeList[size_t(a)];
    const CRect<int>& r = space.rect;
    struct SCand {
        CRect<int> rect;
        bool turned;
        int overlap;
    };
    SCand cands[8];
    int nc = 0;
    auto corners = [&](int w, int h, bool t) {
        if (r.Width() < w || r.Height() < h)
            return;
        const CRect<int> tl(r.left, r.top, r.left + w, r.top + h);
        const CRect<int> tr(r.right - w, r.top, r.right, r.top + h);
        const CRect<int> bl(r.left, r.bottom - h, r.left + w, r.bottom);
        const CRect<int> br(r.right - w, r.bottom - h, r.right, r.bottom);
        // Starts with a as the overlap, since the candidate lies inside that rectangle. Only
        // earlier entries, which are at least as large, can replace it.
        cands[nc++] = {tl, t, a};
        // Corners coincide when the item is as wide or as high as the space; testing for that
        // avoids scoring a position twice.
        if (tr != tl)
            cands[nc++] = {tr, t, a};
        if (bl != tl)
            cands[nc++] = {bl, t, a};
        if (br != tr && br != bl)
            cands[nc++] = {br, t, a};
    };
    corners(item->w, item->h, false);
    if (rotation && item->w != item->h)
        corners(item->h, item->w, true);
    if (nc == 0)
        return false;
    long long m = -1;
    for (int i = 0; i < nc; ++i) {
        for (int j = 0; j < a; ++j) {
            const SRcS& s = freeList[size_t(j)];
            if (s.bin == space.bin && !(s.rect & cands[i].rect).IsEmpty()) {
                cands[i].overlap = j;
                break;
            }
        }
        const long long c = freeList[size_t(cands[i].overlap)].Area();
        if (m < 0 || c < m)
            m = c;
    }
    // The best so far cuts only a smaller rectangle, so no candidate here can win or tie.
    if (*cost >= 0 && freeList[size_t(*cost)].Area() < m)
        return false;
    bool improved = false;
    std::vector<int> residual;
    for (int i = 0; i < nc; ++i) {
        if (freeList[size_t(cands[i].overlap)].Area() != m)
            continue;
        SRcS::ResidualSpaceSize(freeList, cands[i].overlap, cands[i].rect, space.bin, &residual);
        bool better = *cost < 0 || freeList[size_t(*cost)].Area() > m;
        // On equal cost the lexicographically larger residual list wins: 500, 100 beats 400, 300
        // because its biggest space left is larger.
        if (!better && freeList[size_t(*cost)].Area() == m)
            better = LexLess(*bestResidual, residual);
        if (better) {
            *cost = cands[i].overlap;
            bestResidual->swap(residual);
            item->x = cands[i].rect.left;
            item->y = cands[i].rect.top;
            *turned = cands[i].turned;
            improved = true;
        }
    }
    return improved;
}

// Searches from the smallest rectangle that fits towards larger ones. It returns the index of the
// space used, while cost gives the first rectangle that has to be cut; the two can differ.
int CPackRc::FindBestSpace(SRcP* item, int* cost, bool* turned)
{
    *cost = -1;
    *turned = false;
    std::vector<int> bestResidual;
    const int a = FindSmallestPossibleSpace(*item);
    if (a < 0)
        return -1;
    int result = -1;
    int lower = 0;
    for (int i = a; i >= lower; --i) {
        if (TrySpace(i, item, cost, turned, &bestResidual))
            result = i;
        // A candidate in space i costs at least the area of i, so spaces larger than the present
        // cost cannot win. For areas 900, 700, 700, 400 and cost index 2, j goes back to 1: equal
        // areas are still tried, 900 is not.
        if (*cost > lower) {
            int j = *cost;
            const long long area = freeList[size_t(j)].Area();
            while (j > 0 && freeList[size_t(j - 1)].Area() == area)
                --j;
            lower = j;
        }
    }
    return result;
}

// ---- Results ------------------------------------------------------------------------------

bool CPackRc::IsRemnant(int bin) const
{
    for (const SReBin& r : remnantBins)
        if (r.bin == bin)
            return true;
    return false;
}

// The lists follow the packing order, not the input order. Each binOf entry holds the input index
// in x and the bin in y, so the other two lists must be read beside it. A null output is skipped.
void CPackRc::GetPackedInfo(std::vector<CPt2D<int>>* binOf, std::vector<CPt2D<int>>* positions,
                            std::vector<bool>* rotated) const
{
    if (binOf)
        binOf->resize(items.size());
    if (positions)
        positions->resize(items.size());
    if (rotated)
        rotated->resize(items.size());
    for (size_t k = 0; k < items.size(); ++k) {
        const SRcP& it = items[k];
        if (binOf)
            (*binOf)[k] = CPt2D<int>(it.index, it.bin);
        if (positions) {
            // Only a filler position; the negative bin is what marks the item as unplaced.
            if (it.bin < 0)
                (*positions)[k] = CPt2D<int>(gapBin, gapBin);
            else if (IsRemnant(it.bin))
                (*positions)[k] = CPt2D<int>(it.x, it.y);
            else
                (*positions)[k] = CPt2D<int>(it.x + gapBin, it.y + gapBin);
        }
        if (rotated)
            (*rotated)[k] = it.rotated;
    }
}

double CPackRc::GetUsage() const
{
    if (binW == 0 || binH == 0 || binCount == 0)
        return 0;
    double placed = 0;
    for (const SRcP& it : items)
        if (it.bin >= 0)
            placed += double(it.w) * double(it.h);
    // Undoes the growth from Pack: w = 100, gapBin = 5 and gapPart = 3 gave binW 92, and extra = 2
    // * (5 - 1) = 8 leads back to 100. The items keep their gaps here, so these count as used.
    const int extra = 2 * (gapBin - gapPart / 2);
    return placed / (double(binCount) * double(binW + extra) * double(binH + extra));
}

void CPackRc::IsRemnantBin(std::vector<bool>* flags) const
{
    flags->assign(size_t(std::max(binCount, 0)), false);
    for (const SReBin& r : remnantBins)
        if (r.bin >= 0 && r.bin < binCount)
            (*flags)[size_t(r.bin)] = true;
}

// A remnant bin reports the rounded bounding box of its outline, whatever lies in it. Other bins
// report the box around their items plus the margins. For an unknown bin, size is left alone.
bool CPackRc::GetTightFitBinSize(int bin, CSize2D<int>* size) const
{
    if (bin < 0 || bin >= binCount)
        return false;
    for (const SReBin& r : remnantBins)
        if (r.bin == bin) {
            const CRect<double> box = r.outline.BoundingRect();
            size->width = int(box.Width() + 0.5);
            size->height = int(box.Height() + 0.5);
            return true;
        }
    CRect<int> box;
    for (const SRcP& it : items)
        if (it.bin == bin)
            box |= CRect<int>(it.x, it.y, it.x + it.w, it.y + it.h);
    // An item of 90 with gapBin = 5 and gapPart = 4 has a box of 94; adding 6 gives 100, the item
    // with a margin of 5 on both sides.
    const int extra = 2 * (gapBin - gapPart / 2);
    size->width = box.Width() + extra;
    size->height = box.Height() + extra;
    return true;
}

// Collects the bins whose remaining free space reaches minRatio of the bin area, in a form that
// can be passed to Pack as remnants.
int CPackRc::GetRemnantBin(double minRatio, std::vector<SReBin>* out) const
{
    out->clear();
    if (freeList.empty())
        return 0;
    const double ratio = std::clamp(minRatio, 0.0, 1.0);
    const int half2 = 2 * (gapPart / 2);
    const long long threshold = (long long)(double(binH) * double(binW) * ratio);
    std::vector<CPt2D<int>> binOf, positions;
    std::vector<bool> rotated;
    GetPackedInfo(&binOf, &positions, &rotated);
    std::vector<CRect<int>> picked, cut, pieces;
    for (int n = 0; n < binCount; ++n) {
        const bool remnant = IsRemnant(n);
        picked.clear();
        // The list is sorted by area, so the largest rectangle is taken first and later ones only
        // if they overlap none already picked.
        for (const SRcS& s : freeList) {
            if (s.bin != n)
                continue;
            bool clash = false;
            for (const CRect<int>& p : picked)
                if (!(p & s.rect).IsEmpty()) {
                    clash = true;
                    break;
                }
            if (!clash)
                picked.push_back(s.rect);
        }
        // Back to real coordinates: an ordinary bin's rectangles reach the real border or the
        // neighbouring item; a remnant bin's rectangles undo the shift they entered with.
        for (CRect<int>& r : picked) {
            if (remnant) {
                r = CRect<int>(r.left - gapBin, r.top - gapBin, r.right - gapPart + gapBin,
                               r.bottom - gapPart + gapBin);
                continue;
            }
            // With gapBin = 5, gapPart = 4 and binW = 94, an item enlarged to 40 at x = 0 really
            // covers 5 to 41. The free space from 40 to 94 becomes 40 + 5 - 4 = 41 to 94 + 10 - 4
            // = 100.
            r.left = r.left > 0 ? r.left + gapBin - half2 : 0;
            r.top = r.top > 0 ? r.top + gapBin - half2 : 0;
            r.right = r.right == binW ? r.right + 2 * gapBin - half2 : r.right + gapBin;
            r.bottom = r.bottom == binH ? r.bottom + 2 * gapBin - half2 : r.bottom + gapBin;
        }
        long long sum = 0;
        // Widening can make picked rectangles overlap by the gap. The area is summed over trimmed
        // copies so that shared space counts once, while the record keeps the full rectangles.
        cut = picked;
        for (size_t i = 0; i < cut.size(); ++i) {
            for (size_t j = 0; j < i && !cut[i].IsEmpty(); ++j) {
                const int k = cut[i].Partition(picked[j], &pieces);
                // Only one piece is kept, so the sum can fall short of the real free area but not
                // exceed it.
                if (k > 0)
                    cut[i] = pieces[0];
                else if (k == 0)
                    cut[i] = CRect<int>();
            }
            if (!cut[i].IsEmpty())
                sum += (long long)cut[i].Width() * cut[i].Height();
        }
        if (sum < threshold)
            continue;
        SReBin rec;
        rec.bin = n;
        rec.rects = picked;
        const SReBin* source = nullptr;
        for (const SReBin& r : remnantBins)
            if (r.bin == n)
                source = &r;
        if (source) {
            rec.name = source->name;
            // Keeps what the outline already holds, so the items added below join the earlier
            // contents.
            rec.outline = source->outline;
        } else {
            const double wr = binW + 2 * gapBin - half2, hr = binH + 2 * gapBin - half2;
            std::vector<CPt2D<double>> rim = {{0, 0}, {wr - 1, 0}, {wr - 1, hr - 1}, {0, hr - 1}};
            rec.outline.SetRing(&rim);
        }
        for (size_t k = 0; k < items.size(); ++k) {
            if (binOf[k].y != n || !inputSizes)
                continue;
            const CSize2D<int>& in = inputSizes[items[k].index];
            double sw = std::abs(in.width), sh = std::abs(in.height);
            // The input size is unturned, so the flag decides which side runs along x.
            if (rotated[k])
                std::swap(sw, sh);
            const double x = positions[k].x, y = positions[k].y;
            // Adds the item's real footprint, without gaps, as an inner ring of the outline.
            rec.outline.AddIRim(std::vector<CPt2D<double>>{{x, y}, {x + sw, y}, {x + sw, y + sh}, {x, y + sh}});
        }
        out->push_back(std::move(rec));
    }
    return int(out->size());
}

// Exchanges the whole state, including the pointer to the input sizes. Positions make sense only
// with the gaps and bin size they were made with, so a new field has to be swapped here too.
void CPackRc::Swap(CPackRc& o)
{
    std::swap(sequence, o.sequence);
    std::swap(binW, o.binW);
    std::swap(binH, o.binH);
    std::swap(rotation, o.rotation);
    std::swap(gapBin, o.gapBin);
    std::swap(gapPart, o.gapPart);
    std::swap(binCount, o.binCount);
    std::swap(totalArea, o.totalArea);
    std::swap(inputSizes, o.inputSizes);
    std::swap(itemCount, o.itemCount);
    items.swap(o.items);
    freeList.swap(o.freeList);
    remnantBins.swap(o.remnantBins);
}

}  // namespace QOR
