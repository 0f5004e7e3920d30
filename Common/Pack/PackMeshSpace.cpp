// Free voxel regions of the mesh nester: fit tests, candidate corners, cutting and relabelling.
#include "Pack/PackMesh.h"
#include "Pack/PackLabels.h"

#include <algorithm>

namespace QOR {

namespace {

// Orders runs by layer, then row, then x. RowRange depends on segX being kept in this order.
bool ByScan(const SSegm3D& a, const SSegm3D& b)
{
    if (a.c2 != b.c2)
        return a.c2 < b.c2;
    if (a.c1 != b.c1)
        return a.c1 < b.c1;
    return a.start < b.start;
}

// Both ends count as inside because PackAt returns inclusive corner ranges. A null list, used for
// a neighbour outside the search area, counts 0.
int Containing(const std::vector<SSegm3D>* list, int x)
{
    int n = 0;
    if (list)
        for (const SSegm3D& s : *list)
            if (s.start <= x && x <= s.end)
                ++n;
    return n;
}

// Runs of a w x h x d occupancy grid along y (cross x, z) and along z (cross x, y).
void RunsYZ(const std::vector<char>& g, int w, int h, int d, int x0, int y0, int z0, int zEnd,
            std::vector<SSegm3D>* yRuns, std::vector<SSegm3D>* zRuns)
{
    auto at = [&](int x, int y, int z) { return g[size_t(x) + size_t(w) * (size_t(y) + size_t(h) * size_t(z))]; };
    yRuns->clear();
    zRuns->clear();
    for (int z = 0; z < std::min(d, zEnd - z0); ++z)
        for (int x = 0; x < w; ++x)
            for (int y = 0; y < h; ++y)
                if (at(x, y, z)) {
                    // The innermost loop is along y, so the last run is the one ending at y and
                    // can simply grow. The outer order z, x matches the row number x + z * w used
                    // for idxY.
                    if (y > 0 && at(x, y - 1, z))
                        ++yRuns->back().end;
                    else
                        yRuns->emplace_back(y0 + y, y0 + y + 1, x0 + x, z0 + z);
                }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int z = 0; z < std::min(d, zEnd - z0); ++z)
                if (at(x, y, z)) {
                    if (z > 0 && at(x, y, z - 1))
                        ++zRuns->back().end;
                    else
                        zRuns->emplace_back(z0 + z, z0 + z + 1, x0 + x, y0 + y);
                }
}

// Index of runs by row: entry r = number of runs in rows before r.
template <class RowOf>
void BuildIndex(const std::vector<SSegm3D>& runs, int rows, RowOf rowOf, std::vector<int>* idx)
{
    // Counts are stored one entry late and then summed: runs in rows 0, 0 and 2 of 3 give 0, 2, 0,
    // 1 and then 0, 2, 2, 3, so row 1 is the empty range [2, 2). The ranges hold only if runs is
    // sorted by row.
    idx->assign(size_t(std::max(rows, 0)) + 1, 0);
    for (const SSegm3D& s : runs) {
        const int r = rowOf(s);
        if (r >= 0 && r < rows)
            ++(*idx)[size_t(r) + 1];
    }
    for (size_t r = 1; r < idx->size(); ++r)
        (*idx)[r] += (*idx)[r - 1];
}

}  // namespace

// ---- Part records -------------------------------------------------------------------------

void SMeshP::Swap(SMeshP& o)
{
    std::swap(index, o.index);
    std::swap(bin, o.bin);
    std::swap(x, o.x);
    std::swap(y, o.y);
    std::swap(z, o.z);
    std::swap(w, o.w);
    std::swap(h, o.h);
    std::swap(d, o.d);
    std::swap(volume, o.volume);
    std::swap(orientation, o.orientation);
    runsByLen.swap(o.runsByLen);
    runs.swap(o.runs);
    xRuns.swap(o.xRuns);
    yRuns.swap(o.yRuns);
    zRuns.swap(o.zRuns);
}

void SMeshP::CalcSegm(const char* grid, int lenX, int lenY, int lenZ)
{
    runs.clear();
    // The box can be a voxel smaller than the grid on an axis, and what lies beyond it is left
    // out; the row step must still be lenX.
    const int dd = std::min(d, lenZ), hh = std::min(h, lenY), ww = std::min(w, lenX);
    for (int zz = 0; zz < dd; ++zz)
        for (int yy = 0; yy < hh; ++yy) {
            const char* row = grid + size_t(lenX) * (size_t(yy) + size_t(lenY) * size_t(zz));
            for (int xx = 0; xx < ww; ++xx) {
                if (row[xx] <= 0)
                    continue;
                if (xx > 0 && row[xx - 1] > 0)
                    ++runs.back().end;
                else
                    runs.emplace_back(xx, xx + 1, yy, zz);
            }
        }
    volume = 0;
    for (const SSegm3D& s : runs)
        volume += s.end - s.start;
    // PackAt walks this copy and gives up at the first run without room, so the longest runs,
    // which are the hardest to place, come first. Update needs the scan order that runs keeps.
    runsByLen = runs;
    std::stable_sort(runsByLen.begin(), runsByLen.end(), CmpLen);
}

// ---- Free regions -------------------------------------------------------------------------

SMeshS::SMeshS(int b, int X, int Y, int Z) : bin(b), volume(double(X) * Y * Z), box(0, 0, 0, X, Y, Z)
{
    if (X <= 0 || Y <= 0 || Z <= 0) {
        volume = 0;
        return;
    }
    for (int z = 0; z < Z; ++z)
        for (int y = 0; y < Y; ++y)
            segX.emplace_back(0, X, y, z);
    for (int z = 0; z < Z; ++z)
        for (int x = 0; x < X; ++x)
            segY.emplace_back(0, Y, x, z);
    for (int y = 0; y < Y; ++y)
        for (int x = 0; x < X; ++x)
            segZ.emplace_back(0, Z, x, y);
    // Each row of the full box holds exactly one run, so entry r of the index is r.
    auto count = [](int rows, std::vector<int>* idx) {
        idx->resize(size_t(rows) + 1);
        for (int r = 0; r <= rows; ++r)
            (*idx)[size_t(r)] = r;
    };
    count(Y * Z, &idxX);
    count(X * Z, &idxY);
    count(X * Y, &idxZ);
}

void SMeshS::Swap(SMeshS& o)
{
    std::swap(bin, o.bin);
    std::swap(volume, o.volume);
    std::swap(box, o.box);
    idxX.swap(o.idxX);
    idxY.swap(o.idxY);
    idxZ.swap(o.idxZ);
    segX.swap(o.segX);
    segY.swap(o.segY);
    segZ.swap(o.segZ);
}

std::pair<int, int> SMeshS::RowRange(int y, int z) const
{
    if (y < box.y0 || y >= box.y1 || z < box.z0 || z >= box.z1)
        return {0, 0};
    // Rows count along y first: for a box with y from 2 to 6, y = 3 in the second layer is row 1 +
    // 1 * 4 = 5. An index that is still empty yields an empty range below.
    const size_t r = size_t(y - box.y0) + size_t(z - box.z0) * size_t(box.y1 - box.y0);
    if (r + 1 >= idxX.size())
        return {0, 0};
    return {idxX[r], idxX[r + 1]};
}

// Starts with one wide range of x corners and narrows it run by run: each part run must lie wholly
// inside one free run of its row, and only corners that suit all runs so far survive. On failure
// intervals is left untouched, so the lists in GetAllPackPos stay empty where the part does not
// fit.
bool SMeshS::PackAt(const SMeshP& part, int j, int i, std::vector<SSegm3D>* intervals) const
{
    const int y0 = box.y0 + j, z0 = box.z0 + i;
    const int maxX = box.x1 - part.w;
    std::vector<SSegm3D> cur, next;
    cur.emplace_back(0, maxX, y0, z0);
    for (const SSegm3D& s : part.runsByLen) {
        const int len = s.end - s.start;
        const std::pair<int, int> range = RowRange(y0 + s.c1, z0 + s.c2);
        next.clear();
        size_t ci = 0;
        for (int k = range.first; k < range.second && ci < cur.size(); ++k) {
            const SSegm3D& f = segX[size_t(k)];
            if (f.end - f.start < len)
                continue;
            // A free run [10, 30) and a part run [2, 7) allow the corners 8 to 23, both included:
            // 8 puts the run at 10 to 15 and 23 puts it at 25 to 30.
            const int lo = std::max(box.x0, f.start - s.start);
            const int hi = std::min(maxX, f.end - s.end);
            if (lo > hi)
                continue;
            // Free runs of a row come in rising x, so ranges ending before lo are finished with.
            // ci must not pass a range that still overlaps, as the next free run may meet it too.
            while (ci < cur.size() && cur[ci].end < lo)
                ++ci;
            for (size_t q = ci; q < cur.size() && cur[q].start <= hi; ++q)
                next.emplace_back(std::max(lo, cur[q].start), std::min(hi, cur[q].end), y0, z0);
        }
        cur.swap(next);
        if (cur.empty())
            return false;
    }
    if (intervals)
        intervals->swap(cur);
    return true;
}

bool SMeshS::CanPack(const SMeshP& part, bool floorPlacement) const
{
    // Besides being a cheap first test, this keeps the loop bounds below from going negative.
    if (box.x1 - box.x0 < part.w || box.y1 - box.y0 < part.h || box.z1 - box.z0 < part.d)
        return false;
    const int zMax = floorPlacement ? 0 : box.z1 - box.z0 - part.d;
    for (int i = 0; i <= zMax; ++i)
        for (int j = 0; j <= box.y1 - box.y0 - part.h; ++j)
            if (PackAt(part, j, i, nullptr))
                return true;
    return false;
}

void SMeshS::GetAllPackPos(int occupiedTop, const SMeshP& part, bool floorPlacement,
                           std::vector<CPt3D<int>>* positions) const
{
    positions->clear();
    // A part is lifted neither above the top of the occupied box nor out of the region. With
    // occupiedTop 12, a region from z = 4 to 30 and a part of depth 20, f is min(8, 6) = 6.
    const int f = std::min(occupiedTop - box.z0, box.z1 - box.z0 - part.d);
    const int ny = box.y1 - box.y0 - part.h + 1;
    if (f < -1 || ny <= 0 || box.x1 - box.x0 < part.w || box.z1 - box.z0 < part.d)
        return;
    const int nz = floorPlacement ? 1 : f + 1;
    if (nz <= 0)
        return;
    std::vector<std::vector<SSegm3D>> ranges(size_t(ny) * size_t(nz));
    auto at = [&](int j, int i) -> const std::vector<SSegm3D>* {
        if (j < 0 || j >= ny || i < 0 || i >= nz)
            return nullptr;
        return &ranges[size_t(j) + size_t(i) * size_t(ny)];
    };
    for (int i = 0; i < nz; ++i)
        for (int j = 0; j < ny; ++j)
            PackAt(part, j, i, &ranges[size_t(j) + size_t(i) * size_t(ny)]);
    for (int i = 0; i < nz; ++i)
        for (int j = 0; j < ny; ++j)
            for (const SSegm3D& r : *at(j, i)) {
                // Only the ends of a range are candidates, since the part cannot slide further
                // along x there; a range of a single corner must be taken once, not twice.
                for (int e = 0; e < (r.end != r.start ? 2 : 1); ++e) {
                    const int x = e == 0 ? r.start : r.end;
                    const int cy = Containing(at(j - 1, i), x) + Containing(at(j + 1, i), x);
                    const int cz = Containing(at(j, i - 1), x) + Containing(at(j, i + 1), x);
                    // When x is also a valid corner on both sides in y, or on both sides in z, the
                    // part could slide either way, so the position is no corner and is dropped.
                    if (cy <= 1 && cz <= 1)
                        positions->emplace_back(x, r.c1, r.c2);
                }
            }
}

// Cuts the runs in place while idxX still describes the old layout, so segX must not grow or
// shrink until the loop ends: used-up runs are marked -1 and split-off pieces wait in added. The
// index is rebuilt before Labeling, which reads rows through it.
void SMeshS::Update(const SMeshP& part, bool floorPlacement, std::vector<SMeshS>* newRegions)
{
    std::vector<SSegm3D> added;
    bool removed = false;
    for (const SSegm3D& s : part.runs) {
        const int a = part.x + s.start, b = part.x + s.end;
        const std::pair<int, int> range = RowRange(part.y + s.c1, part.z + s.c2);
        int k = range.first;
        while (k < range.second && segX[size_t(k)].end <= a)
            ++k;
        if (k >= range.second)
            continue;
        SSegm3D& f = segX[size_t(k)];
        if (f.start == a && f.end == b) {
            f.start = f.end = -1;
            removed = true;
        } else if (f.start == a && f.end > b) {
            f.start = b;
        } else if (f.start < a && f.end == b) {
            f.end = a;
        } else if (f.start < a && f.end > b) {
            // The left piece is set aside and the right one keeps the slot, because part.runs
            // comes in rising x. Cutting [5, 9) from [0, 20) leaves [9, 20) in place, where a
            // later [12, 15) of the same row is found.
            added.emplace_back(f.start, a, f.c1, f.c2);
            f.start = b;
        }
    }
    if (removed)
        segX.erase(std::remove_if(segX.begin(), segX.end(),
                                  [](const SSegm3D& s) { return s.start == -1 && s.end == -1; }),
                   segX.end());
    // The cuts leave segX in scan order, so only the new pieces need sorting before the merge.
    if (!added.empty()) {
        std::sort(added.begin(), added.end(), ByScan);
        const size_t old = segX.size();
        segX.insert(segX.end(), added.begin(), added.end());
        std::inplace_merge(segX.begin(), segX.begin() + long(old), segX.end(), ByScan);
    }
    GenIdxX();
    Labeling(floorPlacement, newRegions);
}

void SMeshS::GenIdxX()
{
    const int ny = box.y1 - box.y0, nz = box.z1 - box.z0;
    BuildIndex(segX, ny * nz, [&](const SSegm3D& s) { return (s.c1 - box.y0) + (s.c2 - box.z0) * ny; }, &idxX);
}

// Joins each run to the overlapping runs of the row before and the layer before; later neighbours
// join when their own turn comes. Regions therefore connect through voxel faces, not through edges
// or corners.
void SMeshS::Labeling(bool floorPlacement, std::vector<SMeshS>* newRegions)
{
    newRegions->clear();
    if (segX.empty())
        return;
    std::vector<int> table;
    for (SSegm3D& s : segX)
        s.label = -1;
    for (int z = box.z0; z < box.z1; ++z)
        for (int y = box.y0; y < box.y1; ++y) {
            const std::pair<int, int> cur = RowRange(y, z);
            if (cur.first == cur.second)
                continue;
            const std::pair<int, int> prevRow = y > box.y0 ? RowRange(y - 1, z) : std::make_pair(0, 0);
            const std::pair<int, int> prevLayer = z > box.z0 ? RowRange(y, z - 1) : std::make_pair(0, 0);
            for (int q = cur.first; q < cur.second; ++q) {
                JoinOverlappingRuns(segX, q, prevRow, table);
                JoinOverlappingRuns(segX, q, prevLayer, table);
                LabelIfUnjoined(segX[size_t(q)], table);
            }
        }
    std::vector<int> number;
    const int count = NumberLabelClasses(table, &number);
    newRegions->resize(size_t(count));
    for (SMeshS& s : *newRegions) {
        s.bin = bin;
        s.volume = 0;
        s.box = CCube<int>();
    }
    // Runs are handed out in scan order, so each new segX is already sorted as GenIdxX needs it.
    // segY and segZ stay empty until Distance has them built.
    for (const SSegm3D& run : segX) {
        SMeshS& s = (*newRegions)[size_t(number[size_t(run.label)])];
        s.box |= CCube<int>(run.start, run.c1, run.c2, run.end, run.c1 + 1, run.c2 + 1);
        s.volume += run.end - run.start;
        s.segX.emplace_back(run.start, run.end, run.c1, run.c2);
    }
    for (SSegm3D& s : segX)
        s.label = -1;
    std::stable_sort(newRegions->begin(), newRegions->end(), CmpV);
    // Row numbers depend on the finished box, so the index can be built only after all runs are
    // in.
    for (SMeshS& s : *newRegions)
        s.GenIdxX();
    // Parts stand on the bin floor (z = 0, the axis they are turned about): a region that does
    // not reach it can take no part.
    if (floorPlacement)
        newRegions->erase(std::remove_if(newRegions->begin(), newRegions->end(),
                                         [](const SMeshS& s) { return s.box.z0 > 0; }),
                          newRegions->end());
}

// ---- Gap measures -------------------------------------------------------------------------

void SMeshS::GenSegYZFromX(std::vector<char>& grid, int binDepth, int occupiedTop)
{
    const int w = box.x1 - box.x0, h = box.y1 - box.y0, d = box.z1 - box.z0;
    segY.clear();
    segZ.clear();
    if (w <= 0 || h <= 0 || d <= 0)
        return;
    // In a region that reaches the bin top, the space above occupiedTop is open and not a gap, so
    // it is cut off: z from 0 to 50 in a bin of depth 50 with occupiedTop 20 gives zEnd 20.
    const int zEnd = box.z1 == binDepth ? std::max(box.z0, std::min(box.z1, occupiedTop)) : box.z1;
    grid.assign(size_t(w) * size_t(h) * size_t(d), 0);
    for (const SSegm3D& s : segX)
        for (int x = s.start; x < s.end; ++x)
            grid[size_t(x - box.x0) + size_t(w) * (size_t(s.c1 - box.y0) + size_t(h) * size_t(s.c2 - box.z0))] = 1;
    RunsYZ(grid, w, h, d, box.x0, box.y0, box.z0, zEnd, &segY, &segZ);
    BuildIndex(segY, w * d, [&](const SSegm3D& s) { return (s.c1 - box.x0) + (s.c2 - box.z0) * w; }, &idxY);
    BuildIndex(segZ, w * h, [&](const SSegm3D& s) { return (s.c1 - box.x0) + (s.c2 - box.y0) * w; }, &idxZ);
}

namespace {

// Sums of the free gaps before and after each part run inside the free run holding it; the
// smaller sum. rowOf maps an absolute part run to its row in the region's index.
template <class RowOf>
double GapSum(const std::vector<SSegm3D>& partRuns, int shift, int dc1, int dc2, const std::vector<SSegm3D>& free,
              const std::vector<int>& idx, RowOf rowOf)
{
    // Each side is summed over all runs before the minimum is taken: gaps of 2 and 5 before and of
    // 4 and 0 after give min(7, 4) = 4. A run that no free run holds adds nothing.
    double before = 0, after = 0;
    for (const SSegm3D& s : partRuns) {
        const int a = s.start + shift, b = s.end + shift;
        const int r = rowOf(s.c1 + dc1, s.c2 + dc2);
        if (r < 0 || size_t(r) + 1 >= idx.size())
            continue;
        for (int k = idx[size_t(r)]; k < idx[size_t(r) + 1]; ++k)
            if (free[size_t(k)].start <= a && b <= free[size_t(k)].end) {
                before += a - free[size_t(k)].start;
                after += free[size_t(k)].end - b;
                break;
            }
    }
    return std::min(before, after);
}

}  // namespace

double SMeshS::XDist(const SMeshP& part) const
{
    const int ny = box.y1 - box.y0;
    return GapSum(part.runs, part.x, part.y, part.z, segX, idxX, [&](int y, int z) {
        return (y < box.y0 || y >= box.y1 || z < box.z0 || z >= box.z1) ? -1 : (y - box.y0) + (z - box.z0) * ny;
    });
}

// The part's y runs have x and z as cross coordinates, so part.x and part.z are the shifts, and
// rows are numbered as in idxY. A row outside the box gives -1, which GapSum skips.
double SMeshS::YDist(const SMeshP& part) const
{
    const int nx = box.x1 - box.x0;
    return GapSum(part.yRuns, part.y, part.x, part.z, segY, idxY, [&](int x, int z) {
        return (x < box.x0 || x >= box.x1 || z < box.z0 || z >= box.z1) ? -1 : (x - box.x0) + (z - box.z0) * nx;
    });
}

double SMeshS::ZDist(const SMeshP& part) const
{
    const int nx = box.x1 - box.x0;
    return GapSum(part.zRuns, part.z, part.x, part.y, segZ, idxZ, [&](int x, int y) {
        return (x < box.x0 || x >= box.x1 || y < box.y0 || y >= box.y1) ? -1 : (x - box.x0) + (y - box.y0) * nx;
    });
}

double SMeshS::Distance(std::vector<char>& grid, int binDepth, int occupiedTop, SMeshP& part)
{
    if (part.w <= 0 || part.h <= 0 || part.d <= 0)
        return 0;
    if (segY.empty() && segZ.empty())
        GenSegYZFromX(grid, binDepth, occupiedTop);
    if (part.yRuns.empty() && part.zRuns.empty() && !part.runs.empty()) {
        // The part's own runs along y and z, relative to its box like its x runs.
        std::vector<char> g(size_t(part.w) * size_t(part.h) * size_t(part.d), 0);
        for (const SSegm3D& s : part.runs)
            for (int x = s.start; x < s.end; ++x)
                g[size_t(x) + size_t(part.w) * (size_t(s.c1) + size_t(part.h) * size_t(s.c2))] = 1;
        RunsYZ(g, part.w, part.h, part.d, 0, 0, 0, part.d, &part.yRuns, &part.zRuns);
        part.xRuns = part.runs;
    }
    // Each term is a mean gap per cell of the face across its axis: for a 4 x 5 x 2 box an XDist
    // of 30 adds 30 * 4 / 40 = 3, which is 30 / (5 * 2).
    return (XDist(part) * part.w + YDist(part) * part.h + ZDist(part) * part.d) /
           (double(part.w) * part.h * part.d);
}

}  // namespace QOR
