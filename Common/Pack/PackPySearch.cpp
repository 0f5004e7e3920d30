// Placement search of the raster nester on one free region: feasible positions, candidate
// corners and the gap score.
#include "Pack/PackPy.h"
#include "Pack/PackLabels.h"

#include <algorithm>

namespace QOR {

namespace {

// How many of the inclusive intervals contain x.
int ContainingSegm(const std::vector<SSegm>& list, int x)
{
    int n = 0;
    for (const SSegm& s : list)
        if (s.start <= x && x <= s.end)
            ++n;
    return n;
}

}  // namespace

bool SPyS::PackAt(const SPyP& part, int offset, std::vector<SSegm>* feasible) const
{
    const int line = rect.top + offset;
    const int maxX = rect.right - part.w;
    std::vector<SSegm> cur, next;
    cur.push_back(MakeRun(0, maxX, line));
    for (const SSegm& pr : part.runsByLen) {
        const int len = pr.end - pr.start;
        const std::pair<int, int> range = RowRange(line + pr.line);
        next.clear();
        size_t ci = 0;
        for (int k = range.first; k < range.second && ci < cur.size(); ++k) {
            const SSegm& f = segX[size_t(k)];
            if (f.end - f.start < len)
                continue;
            const int lo = std::max(f.start - pr.start, rect.left);
            const int hi = std::min(f.end - pr.end, maxX);
            if (lo > hi)
                continue;
            while (ci < cur.size() && cur[ci].end < lo)
                ++ci;
            for (size_t j = ci; j < cur.size() && cur[j].start <= hi; ++j)
                next.push_back(MakeRun(std::max(lo, cur[j].start), std::min(hi, cur[j].end), line));
        }
        cur.swap(next);
        if (cur.empty())
            return false;
    }
    if (feasible)
        feasible->swap(cur);
    return true;
}

bool SPyS::CanPack(const SPyP& part) const
{
    if (rect.bottom - rect.top < part.h || rect.right - rect.left < part.w)
        return false;
    const int d = (rect.bottom - rect.top) - part.h;
    const int mid = d / 2;
    if (PackAt(part, mid, nullptr))
        return true;
    for (int i = 1; i <= mid; ++i)
        if (PackAt(part, mid - i, nullptr) || PackAt(part, mid + i, nullptr))
            return true;
    return (d % 2 == 1) && PackAt(part, d, nullptr);
}

void SPyS::GetAllPackPos(const SPyP& part, std::vector<CPt2D<int>>* positions) const
{
    positions->clear();
    const int d = (rect.bottom - rect.top) - part.h;
    if (d < 0 || rect.right - rect.left < part.w)
        return;
    std::vector<std::vector<SSegm>> byOffset(size_t(d) + 1);
    bool any = false;
    for (int o = 0; o <= d; ++o)
        any = PackAt(part, o, &byOffset[size_t(o)]) || any;
    if (!any)
        return;
    auto bothEnds = [&](const std::vector<SSegm>& list) {
        for (const SSegm& s : list) {
            positions->emplace_back(s.start, s.line);
            if (s.end != s.start)
                positions->emplace_back(s.end, s.line);
        }
    };
    bothEnds(byOffset[0]);
    for (int o = 1; o < d; ++o) {
        const std::vector<SSegm>& above = byOffset[size_t(o - 1)];
        const std::vector<SSegm>& below = byOffset[size_t(o + 1)];
        for (const SSegm& s : byOffset[size_t(o)]) {
            if (ContainingSegm(above, s.start) + ContainingSegm(below, s.start) < 2)
                positions->emplace_back(s.start, s.line);
            if (s.end != s.start && ContainingSegm(above, s.end) + ContainingSegm(below, s.end) < 2)
                positions->emplace_back(s.end, s.line);
        }
    }
    if (d >= 1)
        bothEnds(byOffset[size_t(d)]);
}

void SPyS::XDist(const SPyP& part, double* left, double* right) const
{
    double ls = 0, rs = 0;
    for (int i = 0; i < part.h; ++i) {
        const std::pair<int, int> ext = part.rowExt[size_t(i)];
        if (ext.first >= ext.second)
            continue;
        const int a = part.x + ext.first, b = part.x + ext.second;
        const std::pair<int, int> range = RowRange(part.y + i);
        for (int k = range.first; k < range.second; ++k) {
            const SSegm& f = segX[size_t(k)];
            if (f.start <= a && a < f.end)
                ls += a - f.start;
            if (f.start < b && b <= f.end) {
                rs += f.end - b;
                break;
            }
        }
    }
    *left = part.h > 0 ? ls / part.h : 0;
    *right = part.h > 0 ? rs / part.h : 0;
}

void SPyS::YDist(const SPyP& part, double* top, double* bottom) const
{
    double ts = 0, bs = 0;
    for (int j = 0; j < part.w; ++j) {
        const std::pair<int, int> ext = part.colExt[size_t(j)];
        if (ext.first >= ext.second)
            continue;
        const int a = part.y + ext.first, b = part.y + ext.second;
        const std::pair<int, int> range = ColRange(part.x + j);
        for (int k = range.first; k < range.second; ++k) {
            const SSegm& f = segY[size_t(k)];
            if (f.start <= a && a < f.end)
                ts += a - f.start;
            if (f.start < b && b <= f.end) {
                bs += f.end - b;
                break;
            }
        }
    }
    *top = part.w > 0 ? ts / part.w : 0;
    *bottom = part.w > 0 ? bs / part.w : 0;
}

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

void SCurBest::Set(double s, const CRect<int>& pr, const CRect<int>& ur, const SPyP& p)
{
    score = s;
    partRect = pr;
    unionRect = ur;
    part = p;
    residual.clear();
}

void SCurBest::Set(double s, const CRect<int>& pr, const CRect<int>& ur, const SPyP& p, std::vector<int>* res)
{
    score = s;
    partRect = pr;
    unionRect = ur;
    part = p;
    residual.swap(*res);
}

}  // namespace QOR
