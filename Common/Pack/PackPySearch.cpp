// Placement search of the raster nester on one free region: feasible positions, candidate
// corners and the gap score.
#include "Pack/PackPy.h"
#include "Pack/PackLabels.h"

#include <algorithm>

namespace QOR {

// Form with its own work buffers. The caller's list is replaced only when the offset is feasible
// and otherwise keeps its old content.
bool SPyS::PackAt(const SPyP& part, int offset, std::vector<SSegm>* feasible) const
{
    std::vector<SSegm> cur, next;
    if (!PackAt(part, offset, &cur, &next))
        return false;
    if (feasible)
        feasible->swap(cur);
    return true;
}

// Narrows the x positions of the part's left edge at one row offset, taking the part's runs in
// turn. cur holds the positions that suit the runs seen so far, as inclusive ranges, and next
// collects those that also suit the current run. On success the answer is in cur; on failure cur
// is empty. Both buffers are cleared here, so callers can reuse them from offset to offset.
bool SPyS::PackAt(const SPyP& part, int offset, std::vector<SSegm>* cur, std::vector<SSegm>* next) const
{
    const int line = rect.top + offset;
    const int maxX = rect.right - part.w;
    cur->clear();
    cur->push_back(MakeRun(0, maxX, line));
    for (const SSegm& pr : part.runsByLen) {
        const int len = pr.end - pr.start;
        const std::pair<int, int> range = RowRange(line + pr.line);
        next->clear();
        // The free runs of a row are sorted and apart: those ending before the first feasible x
        // could take the part's run and those starting after the last one are skipped unread.
        const int firstX = cur->front().start, lastX = cur->back().end;
        int k = int(std::partition_point(segX.begin() + range.first, segX.begin() + range.second,
                                         [&](const SSegm& f) { return f.end - pr.end < firstX; }) -
                    segX.begin());
        size_t ci = 0;
        for (; k < range.second && ci < cur->size(); ++k) {
            const SSegm& f = segX[size_t(k)];
            const int lo = std::max(f.start - pr.start, rect.left);
            // lo never falls as the free runs go right, so no later run can meet the feasible
            // positions either.
            if (lo > lastX)
                break;
            if (f.end - f.start < len)
                continue;
            // Free runs are half-open, x ranges inclusive. A free run 10 to 20 and a part run 2 to
            // 5 give lo = 10 - 2 = 8 and hi = 20 - 5 = 15; at x = 15 the part's run covers 17 to
            // 20 and just fits.
            const int hi = std::min(f.end - pr.end, maxX);
            if (lo > hi)
                continue;
            // A range ending before lo is finished, since later free runs have a larger lo. A
            // range reaching further is kept, because it can meet several free runs.
            while (ci < cur->size() && (*cur)[ci].end < lo)
                ++ci;
            // The output stays sorted and disjoint, as the next free run's lo lies above this
            // one's hi. The binary search in GetAllPackPos depends on that.
            for (size_t j = ci; j < cur->size() && (*cur)[j].start <= hi; ++j)
                next->push_back(MakeRun(std::max(lo, (*cur)[j].start), std::min(hi, (*cur)[j].end), line));
        }
        cur->swap(*next);
        if (cur->empty())
            return false;
    }
    return true;
}

// A necessary test only: a part that passes may still fit at no offset. CanPack and GetAllPackPos
// also need it to be sure that their slack d is not negative.
bool SPyS::CanPackBox(const SPyP& part) const
{
    if (rect.bottom - rect.top < part.h || rect.right - rect.left < part.w)
        return false;
    // A row of the part longer than every free run of the region fits nowhere in it.
    return part.runsByLen.empty() || part.runsByLen.front().end - part.runsByLen.front().start <= longestRun;
}

bool SPyS::CanPack(const SPyP& part) const
{
    if (!CanPackBox(part))
        return false;
    std::vector<SSegm> cur, next;
    const int d = (rect.bottom - rect.top) - part.h;
    const int mid = d / 2;
    if (PackAt(part, mid, &cur, &next))
        return true;
    // Offsets are tried from the middle outwards. For d = 5, mid is 2 and the order is 2, 1, 3, 0,
    // 4; the odd last offset 5 is out of reach of this loop and is left to the final line.
    for (int i = 1; i <= mid; ++i)
        if (PackAt(part, mid - i, &cur, &next) || PackAt(part, mid + i, &cur, &next))
            return true;
    return (d % 2 == 1) && PackAt(part, d, &cur, &next);
}

void SPyS::GetAllPackPos(const SPyP& part, std::vector<CPt2D<int>>* positions) const
{
    positions->clear();
    const int d = (rect.bottom - rect.top) - part.h;
    if (!CanPackBox(part))
        return;
    // The feasible ranges of every offset in one list: offset o's are [first[o], first[o + 1]).
    std::vector<SSegm> ranges, cur, next;
    // One entry more than there are offset bounds to open, so that offset d also has an end.
    std::vector<size_t> first(size_t(d) + 2, 0);
    for (int o = 0; o <= d; ++o) {
        if (PackAt(part, o, &cur, &next))
            ranges.insert(ranges.end(), cur.begin(), cur.end());
        // Written for infeasible offsets too, which gives them an empty range.
        first[size_t(o) + 1] = ranges.size();
    }
    if (ranges.empty())
        return;
    auto list = [&](int o) {
        return std::make_pair(ranges.begin() + long(first[size_t(o)]), ranges.begin() + long(first[size_t(o) + 1]));
    };
    // Whether one of the sorted, disjoint inclusive ranges of offset o contains x.
    auto inRange = [&](int o, int x) {
        const auto [b, e] = list(o);
        const auto it = std::upper_bound(b, e, x, [](int v, const SSegm& s) { return v < s.start; });
        return it != b && std::prev(it)->end >= x;
    };
    auto bothEnds = [&](int o) {
        const auto [b, e] = list(o);
        for (auto s = b; s != e; ++s) {
            positions->emplace_back(s->start, s->line);
            if (s->end != s->start)
                positions->emplace_back(s->end, s->line);
        }
    };
    bothEnds(0);
    for (int o = 1; o < d; ++o) {
        // A corner: free to move neither up nor down.
        const auto [b, e] = list(o);
        for (auto s = b; s != e; ++s) {
            // If this offset allows 3 to 7, the one above 3 to 7 and the one below 3 to 5, then x
            // = 3 can move both ways and is dropped, while x = 7 is blocked below and is kept.
            if (!inRange(o - 1, s->start) || !inRange(o + 1, s->start))
                positions->emplace_back(s->start, s->line);
            if (s->end != s->start && (!inRange(o - 1, s->end) || !inRange(o + 1, s->end)))
                positions->emplace_back(s->end, s->line);
        }
    }
    // With d = 0 the only offset was already reported as offset 0.
    if (d >= 1)
        bothEnds(d);
}

// Averages, over the rows of the placed part, the free space beside its outermost cells. Cells 12
// to 15 in a free run 10 to 20 give a = 12 and b = 16, so 2 on the left and 4 on the right. Empty
// rows and cells outside free space add nothing but still count in the divisor.
void SPyS::XDist(const SPyP& part, double* left, double* right) const
{
    // The free runs of a row are sorted and apart: the one holding a cell is found by its start.
    auto holding = [](const std::vector<SSegm>& list, std::pair<int, int> range, int at) -> const SSegm* {
        const auto first = list.begin() + range.first, last = list.begin() + range.second;
        const auto it = std::upper_bound(first, last, at, [](int v, const SSegm& f) { return v < f.start; });
        return it == first ? nullptr : &*std::prev(it);
    };
    double ls = 0, rs = 0;
    for (int i = 0; i < part.h; ++i) {
        const std::pair<int, int> ext = part.rowExt[size_t(i)];
        if (ext.first >= ext.second)
            continue;
        const int a = part.x + ext.first, b = part.x + ext.second;
        const std::pair<int, int> range = RowRange(part.y + i);
        if (const SSegm* f = holding(segX, range, a); f && a < f->end)
            ls += a - f->start;
        if (const SSegm* f = holding(segX, range, b - 1); f && b <= f->end)
            rs += f->end - b;
    }
    *left = part.h > 0 ? ls / part.h : 0;
    *right = part.h > 0 ? rs / part.h : 0;
}

void SPyS::YDist(const SPyP& part, double* top, double* bottom) const
{
    auto holding = [](const std::vector<SSegm>& list, std::pair<int, int> range, int at) -> const SSegm* {
        const auto first = list.begin() + range.first, last = list.begin() + range.second;
        const auto it = std::upper_bound(first, last, at, [](int v, const SSegm& f) { return v < f.start; });
        return it == first ? nullptr : &*std::prev(it);
    };
    double ts = 0, bs = 0;
    for (int j = 0; j < part.w; ++j) {
        const std::pair<int, int> ext = part.colExt[size_t(j)];
        if (ext.first >= ext.second)
            continue;
        const int a = part.y + ext.first, b = part.y + ext.second;
        const std::pair<int, int> range = ColRange(part.x + j);
        if (const SSegm* f = holding(segY, range, a); f && a < f->end)
            ts += a - f->start;
        if (const SSegm* f = holding(segY, range, b - 1); f && b <= f->end)
            bs += f->end - b;
    }
    *top = part.w > 0 ? ts / part.w : 0;
    *bottom = part.w > 0 ? bs / part.w : 0;
}

// Gaps 2, 4, 1 and 9 give (2 + 1) / 2 = 1.5 without repack, from the nearer side on each axis, and
// (1 + 2 + 4) / 3 with it, where only the widest gap is ignored.
double SPyS::Distance(bool repack, const SPyP& part) const
{
    double g[4];
    XDist(part, &g[0], &g[1]);
    YDist(part, &g[2], &g[3]);
    if (!repack)
        return (std::min(g[0], g[1]) + std::min(g[2], g[3])) * 0.5;
    std::sort(g, g + 4);
    return (g[0] + g[1] + g[2]) / 3.0;
}

void SCurBest::Set(double s, const CRect<int>& pr, const CRect<int>& ur, int c, const CPt2D<int>& p)
{
    score = s;
    partRect = pr;
    unionRect = ur;
    candidate = c;
    at = p;
    // Drops the list of the former best, which would not belong to this record.
    residual.clear();
}

void SCurBest::Set(double s, const CRect<int>& pr, const CRect<int>& ur, int c, const CPt2D<int>& p,
                   std::vector<int>* res)
{
    score = s;
    partRect = pr;
    unionRect = ur;
    candidate = c;
    at = p;
    // The caller gets the former best's list back in exchange, so it must refill res before
    // reading it.
    residual.swap(*res);
}

}  // namespace QOR
