// Run maps of the raster nester: part rasters and connected free regions.
#include "Pack/PackPy.h"
#include "Pack/PackLabels.h"

#include <algorithm>

namespace QOR {

namespace {

// Row first, then start within the row. Everything that looks runs up through idxX relies on segX
// being in this order.
bool ByLineStart(const SSegm& a, const SSegm& b)
{
    return a.line != b.line ? a.line < b.line : a.start < b.start;
}

}  // namespace

// ---- Part records -------------------------------------------------------------------------

void SPyP::Set(int i, int width, int height, double angle)
{
    index = i;
    // Example: a 30 by 50 box at angle 0 gives w = 50, h = 30 and boxAngle pi/2. The test is
    // strict, so a square keeps its angle.
    w = std::max(width, height);
    h = std::min(width, height);
    boxAngle = width < height ? angle + kHalfPi : angle;
}

// Needs w and h set beforehand, since they bound the scan and size the extent tables. Earlier runs
// and extents are discarded, so a record can be refilled.
void SPyP::CalcSegm(const char* raster, int stride, int rows)
{
    runs.clear();
    rowExt.assign(size_t(std::max(h, 0)), std::make_pair(0, 0));
    colExt.assign(size_t(std::max(w, 0)), std::make_pair(0, 0));
    area = 0;
    // Rows of the box below the end of the raster are not read; they have no runs and keep the
    // empty extent (0, 0).
    const int hh = std::min(h, rows);
    for (int y = 0; y < hh; ++y) {
        const char* row = raster + size_t(y) * size_t(stride);
        const size_t first = runs.size();
        for (int x = 0; x < w; ++x) {
            if (row[x] <= 0)
                continue;
            // A filled left neighbour means the last run ends exactly at x, so it grows by one
            // cell. Example: cells 0 1 1 0 1 give the runs [1, 3) and [4, 5).
            if (x > 0 && row[x - 1] > 0)
                ++runs.back().end;
            else
                runs.push_back(MakeRun(x, x + 1, y));
        }
        // The extent reaches from the first run to the last and ignores gaps between them: runs
        // [1, 3) and [4, 5) give (1, 5).
        if (runs.size() > first)
            rowExt[size_t(y)] = std::make_pair(runs[first].start, runs.back().end);
    }
    for (int x = 0; x < w; ++x) {
        int y0 = -1, y1 = -1;
        for (int y = 0; y < hh; ++y)
            if (raster[size_t(y) * size_t(stride) + size_t(x)] > 0) {
                if (y0 < 0)
                    y0 = y;
                y1 = y + 1;
            }
        if (y0 >= 0)
            colExt[size_t(x)] = std::make_pair(y0, y1);
    }
    for (const SSegm& s : runs)
        area += s.end - s.start;
    // runs stays in row order, left to right, which SPyS::Update depends on. The copy has the
    // longest run in front, with equal lengths in row order.
    runsByLen = runs;
    std::stable_sort(runsByLen.begin(), runsByLen.end(), CmpLen);
}

// ---- Free regions -------------------------------------------------------------------------

SPyS::SPyS(int b, int width, int height) : bin(b), area(width * height), rect(0, 0, width, height)
{
    if (width <= 0 || height <= 0)
        return;
    // Every row is one run over the full width, so row y owns exactly run y and the index is the
    // identity, with a closing entry at the end. The columns below work the same way.
    segX.reserve(size_t(height));
    idxX.resize(size_t(height) + 1);
    for (int y = 0; y < height; ++y) {
        segX.push_back(MakeRun(0, width, y));
        idxX[size_t(y)] = y;
    }
    idxX[size_t(height)] = height;
    segY.reserve(size_t(width));
    idxY.resize(size_t(width) + 1);
    for (int x = 0; x < width; ++x) {
        segY.push_back(MakeRun(0, height, x));
        idxY[size_t(x)] = x;
    }
    idxY[size_t(width)] = width;
    longestRun = width;
}

// The result is half open. The size test makes an index that was never built, or that belongs to
// another box, read as empty instead of out of bounds. Example: with rect.top = 10, row 12 lies
// between entries 2 and 3.
std::pair<int, int> SPyS::RowRange(int y) const
{
    if (y < rect.top || y >= rect.bottom || idxX.size() != size_t(rect.bottom - rect.top + 1))
        return {0, 0};
    return {idxX[size_t(y - rect.top)], idxX[size_t(y - rect.top + 1)]};
}

std::pair<int, int> SPyS::ColRange(int x) const
{
    if (x < rect.left || x >= rect.right || idxY.size() != size_t(rect.right - rect.left + 1))
        return {0, 0};
    return {idxY[size_t(x - rect.left)], idxY[size_t(x - rect.left + 1)]};
}

// Rows are packed without padding here: width is also the stride. The raster is scanned twice, by
// rows for segX and by columns for segY, so that each list comes out sorted by its own line.
void SPyS::CalcSegm(const char* raster, int width, int height)
{
    segX.clear();
    segY.clear();
    idxX.assign(size_t(std::max(height, 0)) + 1, 0);
    idxY.assign(size_t(std::max(width, 0)) + 1, 0);
    for (int y = 0; y < height; ++y) {
        // Noted before the row's runs are added, so a row without free cells gets the same value
        // as the next entry and an empty range.
        idxX[size_t(y)] = int(segX.size());
        const char* row = raster + size_t(y) * size_t(width);
        for (int x = 0; x < width; ++x) {
            if (row[x] <= 0)
                continue;
            if (x > 0 && row[x - 1] > 0)
                ++segX.back().end;
            else
                segX.push_back(MakeRun(x, x + 1, y));
        }
    }
    idxX[size_t(std::max(height, 0))] = int(segX.size());
    for (int x = 0; x < width; ++x) {
        idxY[size_t(x)] = int(segY.size());
        for (int y = 0; y < height; ++y) {
            if (raster[size_t(y) * size_t(width) + size_t(x)] <= 0)
                continue;
            if (y > 0 && raster[size_t(y - 1) * size_t(width) + size_t(x)] > 0)
                ++segY.back().end;
            else
                segY.push_back(MakeRun(y, y + 1, x));
        }
    }
    idxY[size_t(std::max(width, 0))] = int(segY.size());
    area = 0;
    for (const SSegm& s : segX)
        area += s.end - s.start;
    FindLongestRun();
    // The box stays the whole raster, not the tight box of the free cells: the index tables have
    // one entry per raster row and column plus one, and RowRange and ColRange compare their size
    // with the box.
    rect = (!segX.empty() && !segY.empty()) ? CRect<int>(0, 0, width, height) : CRect<int>();
}

void SPyS::FindLongestRun()
{
    // A region without runs ends at 0, unlike the default, which rejects nothing.
    longestRun = 0;
    for (const SSegm& s : segX)
        longestRun = std::max(longestRun, s.end - s.start);
}

// Needs segX sorted by line and rect already set. If no runs are left, the old index stays as it
// was; Labeling then returns before reading it.
void SPyS::GenIdxX()
{
    FindLongestRun();
    if (segX.empty())
        return;
    const int rows = rect.bottom - rect.top;
    idxX.assign(size_t(rows) + 1, int(segX.size()));
    // Entry k: the first run whose line is at least top + k.
    size_t r = 0;
    for (int k = 0; k <= rows; ++k) {
        while (r < segX.size() && segX[r].line < rect.top + k)
            ++r;
        idxX[size_t(k)] = int(r);
    }
}

// Reads the rows through RowRange, so GenIdxX must have run for the current segX and rect.
void SPyS::GenSegYFromX()
{
    const int w = rect.right - rect.left, h = rect.bottom - rect.top;
    segY.clear();
    idxY.assign(size_t(std::max(w, 0)) + 1, 0);
    if (w <= 0 || h <= 0)
        return;
    // Row by row, the columns a row covers and the row above does not start a column run there,
    // those the row above covers and this one does not end theirs: the work follows the runs,
    // not the cells of the region's box.
    std::vector<int> startRow(size_t(w), 0);
    // Finished column runs in the order of the row that ended them, mixed across columns; they are
    // sorted into columns at the end.
    std::vector<SSegm> ended;
    // The parts of the runs [a0, a1) not covered by the runs [b0, b1), one call per stretch.
    auto difference = [this](std::pair<int, int> a, std::pair<int, int> b, auto&& stretch) {
        int k = b.first;
        for (int i = a.first; i < a.second; ++i) {
            int from = segX[size_t(i)].start;
            const int to = segX[size_t(i)].end;
            while (k < b.second && segX[size_t(k)].end <= from)
                ++k;
            // q starts at k and k itself stays, because one b run may cover several a runs.
            // Example: a = [2, 10) and b = [4, 6) yield the stretches [2, 4) and [6, 10).
            for (int q = k; q < b.second && segX[size_t(q)].start < to; ++q) {
                if (segX[size_t(q)].start > from)
                    stretch(from, segX[size_t(q)].start);
                from = std::max(from, segX[size_t(q)].end);
            }
            if (from < to)
                stretch(from, to);
        }
    };
    std::pair<int, int> above(0, 0);
    // One step past the last row, with an empty row, closes the column runs that reach the bottom
    // of the box. A column filled in rows 3 to 5 is closed at y = 6 as [3, 6).
    for (int y = rect.top; y <= rect.bottom; ++y) {
        const std::pair<int, int> row = y < rect.bottom ? RowRange(y) : std::pair<int, int>(0, 0);
        difference(above, row, [&](int a, int b) {
            for (int x = a; x < b; ++x)
                ended.push_back(MakeRun(startRow[size_t(x - rect.left)], y, x));
        });
        difference(row, above, [&](int a, int b) {
            for (int x = a; x < b; ++x)
                startRow[size_t(x - rect.left)] = y;
        });
        above = row;
    }
    // By column, each column's runs in the order they ended, which is the order of their starts.
    for (const SSegm& s : ended)
        ++idxY[size_t(s.line - rect.left) + 1];
    // Counts were stored one place up, so the running sum turns them into first positions: counts
    // 2, 0, 1 become 0, 2, 2, 3.
    for (int x = 0; x < w; ++x)
        idxY[size_t(x) + 1] += idxY[size_t(x)];
    segY.resize(ended.size());
    // A copy, because the write positions advance while idxY must keep the start of each column.
    std::vector<int> fill(idxY.begin(), idxY.end() - 1);
    for (const SSegm& s : ended)
        segY[size_t(fill[size_t(s.line - rect.left)]++)] = s;
}

// Trims the free runs under each part run, then splits what is left into connected regions. Only
// segX, its index and longestRun are renewed in this object; area, rect and the column runs keep
// their old values, so callers go on with the regions in out.
void SPyS::Update(const SPyP& part, std::vector<SPyS>* out)
{
    std::vector<SSegm> aside;
    bool removed = false;
    // Part runs of one row must come left to right. Example: cutting [20, 30) from [0, 100) sets
    // [0, 20) aside and leaves [30, 100) in place, where a later cut [50, 60) finds it; cuts
    // further left would miss the piece set aside.
    for (const SSegm& pr : part.runs) {
        const int row = part.y + pr.line;
        const int c0 = part.x + pr.start, c1 = part.x + pr.end;
        const std::pair<int, int> range = RowRange(row);
        int k = range.first;
        while (k < range.second && segX[size_t(k)].end <= c0)
            ++k;
        if (k >= range.second)
            continue;
        // The reference and the idxX ranges hold only while segX keeps its size. Therefore used-up
        // runs are just marked with -1 and split-off pieces wait in aside until the loop is done.
        SSegm& f = segX[size_t(k)];
        // The four cases need the part run to lie inside the free run. One that sticks out matches
        // none of them and cuts nothing, so the part must have been found to fit at (x, y).
        if (c0 == f.start && c1 == f.end) {
            f.start = f.end = -1;
            removed = true;
        } else if (c0 == f.start && c1 < f.end) {
            f.start = c1;
        } else if (c0 > f.start && c1 == f.end) {
            f.end = c0;
        } else if (c0 > f.start && c1 < f.end) {
            aside.push_back(MakeRun(f.start, c0, f.line));
            f.start = c1;
        }
    }
    if (removed)
        segX.erase(std::remove_if(segX.begin(), segX.end(), [](const SSegm& s) { return s.start == -1 && s.end == -1; }),
                   segX.end());
    if (!aside.empty()) {
        std::sort(aside.begin(), aside.end(), ByLineStart);
        const size_t old = segX.size();
        segX.insert(segX.end(), aside.begin(), aside.end());
        // Trimming and erasing keep segX in order, so merging the sorted pieces is enough to
        // restore the order GenIdxX needs.
        std::inplace_merge(segX.begin(), segX.begin() + long(old), segX.end(), ByLineStart);
    }
    GenIdxX();
    Labeling(out);
}

// Connects runs row by row, each row against the one above, and then collects the runs of each
// class into a region. idxX must be current: a run outside every row range would keep label -1,
// which is later used as an index.
void SPyS::Labeling(std::vector<SPyS>* out)
{
    out->clear();
    if (segX.empty())
        return;
    std::vector<int> table;
    for (SSegm& s : segX)
        s.label = -1;
    std::pair<int, int> prev = RowRange(rect.top);
    for (int k = prev.first; k < prev.second; ++k)
        LabelIfUnjoined(segX[size_t(k)], table);
    for (int y = rect.top + 1; y < rect.bottom; ++y) {
        const std::pair<int, int> cur = RowRange(y);
        for (int q = cur.first; q < cur.second; ++q) {
            JoinOverlappingRuns(segX, q, prev, table);
            LabelIfUnjoined(segX[size_t(q)], table);
        }
        // An empty row also becomes prev, so runs above and below a gap are never compared.
        prev = cur;
    }
    // Consecutive region numbers in the order of each region's smallest label (its root).
    std::vector<int> number;
    const int regions = NumberLabelClasses(table, &number);
    out->resize(size_t(regions));
    for (SPyS& s : *out) {
        s.bin = bin;
        s.area = 0;
        s.rect = CRect<int>();
    }
    for (const SSegm& run : segX) {
        SPyS& s = (*out)[size_t(number[size_t(run.label)])];
        // Ends are exclusive, hence line + 1. The union gives each region its tight box, usually
        // smaller than the box of this one.
        s.rect |= CRect<int>(run.start, run.line, run.end, run.line + 1);
        s.area += run.end - run.start;
        // Runs are appended in the order of segX, so each region's list is already sorted by line
        // and start.
        s.segX.push_back(MakeRun(run.start, run.end, run.line));
    }
    for (SSegm& s : segX)
        s.label = -1;
    std::stable_sort(out->begin(), out->end(), CmpA);
    for (SPyS& s : *out) {
        // The row index comes first because GenSegYFromX looks its rows up through it.
        s.GenIdxX();
        s.GenSegYFromX();
    }
}

void SPyS::ToPolygon(std::vector<CPt2D<int>>* out) const
{
    out->clear();
    if (segX.empty())
        return;
    int cur = 0;
    // States 0 to 2 search the row above for a run crossing the left edge, lying within, or
    // crossing the right edge; 3 to 5 search the row below for right edge, within, left edge.
    // Points are cells, so a right end is e - 1. Example: two rows of [0, 4) give (0, 0), (3, 0),
    // (3, 1), (0, 1).
    int state = 0;
    int scanFrom = -1;  // overrides the scan start while the current run stays
    out->emplace_back(segX[0].start, segX[0].line);
    const CPt2D<int> first = out->back();
    // The trace starts at the first run of the top row, so only steps that go up or reach a left
    // end are tested for closing. The repeated point is dropped.
    auto closed = [&]() {
        if (out->size() > 1 && out->back() == first) {
            out->pop_back();
            return true;
        }
        return false;
    };
    // Each run is entered at most a few times; the bound only guards against malformed runs.
    const size_t limit = segX.size() * 8 + 16;
    for (size_t step = 0; step < limit; ++step) {
        const SSegm c = segX[size_t(cur)];
        const int s = c.start, e = c.end, L = c.line;
        if (state <= 2) {
            const std::pair<int, int> up = RowRange(L - 1);
            const int from = scanFrom >= 0 ? std::max(scanFrom, up.first) : up.first;
            int found = -1;
            if (state == 0) {
                for (int k = from; k < up.second; ++k)
                    if (segX[size_t(k)].end > s) {
                        // The first run ending beyond s decides: if it does not also start before
                        // s, none crosses the left edge, since later runs start further right.
                        found = segX[size_t(k)].start < s ? k : -1;
                        break;
                    }
                if (found < 0) {
                    state = 1;
                    continue;
                }
                out->emplace_back(s, L - 1);
                // The upper run juts out to the left, so the trace goes on leftwards along its
                // underside. State 4 looks down from there, and starting left of the run just left
                // keeps it from being entered again.
                scanFrom = cur - 1;
                cur = found;
                state = 4;
                if (closed())
                    return;
                continue;
            }
            if (state == 1) {
                for (int k = from; k < up.second; ++k)
                    if (segX[size_t(k)].start >= s && segX[size_t(k)].end <= e) {
                        found = k;
                        break;
                    }
                if (found < 0) {
                    state = 2;
                    continue;
                }
                const int fs = segX[size_t(found)].start;
                // The top edge is followed to the column where the upper run begins; with equal
                // starts that corner would only lie on a straight left side.
                if (s < fs)
                    out->emplace_back(fs, L);
                out->emplace_back(fs, L - 1);
                if (closed())
                    return;
                cur = found;
                scanFrom = -1;
                state = 0;
                continue;
            }
            for (int k = from; k < up.second; ++k)
                if (segX[size_t(k)].end > e) {
                    found = segX[size_t(k)].start < e ? k : -1;
                    break;
                }
            if (found < 0) {
                out->emplace_back(e - 1, L);
                // Nothing lies above the rest of the run, so its right end is reached and the
                // search turns to the row below, where a start meant for the row above has no
                // meaning.
                scanFrom = -1;
                state = 3;
                continue;
            }
            const int fs = segX[size_t(found)].start;
            out->emplace_back(fs, L);
            out->emplace_back(fs, L - 1);
            if (closed())
                return;
            cur = found;
            scanFrom = -1;
            state = 0;
            continue;
        }
        const std::pair<int, int> down = RowRange(L + 1);
        // Downward searches go from right to left, the mirror image of the upward ones, to keep
        // the trace clockwise.
        const int from = scanFrom >= 0 ? std::min(scanFrom, down.second - 1) : down.second - 1;
        int found = -1;
        if (state == 3) {
            for (int k = from; k >= down.first; --k)
                if (segX[size_t(k)].start < e) {
                    found = segX[size_t(k)].end > e ? k : -1;
                    break;
                }
            if (found < 0) {
                state = 4;
                continue;
            }
            out->emplace_back(e - 1, L + 1);
            // The lower run juts out to the right; its top side is followed next, looking up only
            // at runs right of the one just left.
            scanFrom = cur + 1;
            cur = found;
            state = 1;
            continue;
        }
        if (state == 4) {
            for (int k = from; k >= down.first; --k)
                if (segX[size_t(k)].start >= s && segX[size_t(k)].end <= e) {
                    found = k;
                    break;
                }
            if (found < 0) {
                state = 5;
                continue;
            }
            const int fe = segX[size_t(found)].end;
            if (fe < e)
                out->emplace_back(fe - 1, L);
            out->emplace_back(fe - 1, L + 1);
            // The trace goes down the right side of the run found, so its right edge is examined
            // first.
            cur = found;
            scanFrom = -1;
            state = 3;
            continue;
        }
        for (int k = from; k >= down.first; --k)
            if (segX[size_t(k)].start < s) {
                found = segX[size_t(k)].end > s ? k : -1;
                break;
            }
        if (found < 0) {
            // Nothing is left below, so the bottom is done at the left end and the trace climbs
            // again. A single run closes here: [2, 6) on row 3 gives (2, 3) and (5, 3).
            out->emplace_back(s, L);
            scanFrom = -1;
            state = 0;
            if (closed())
                return;
            continue;
        }
        const int fe = segX[size_t(found)].end;
        out->emplace_back(fe - 1, L);
        out->emplace_back(fe - 1, L + 1);
        cur = found;
        scanFrom = -1;
        state = 3;
    }
}

void SPyS::Swap(SPyS& o)
{
    // Exchanges the vectors' buffers without copying runs. A field added to the region must be
    // added here too, or it stays behind with the wrong runs.
    std::swap(bin, o.bin);
    std::swap(area, o.area);
    std::swap(rect, o.rect);
    std::swap(longestRun, o.longestRun);
    idxX.swap(o.idxX);
    idxY.swap(o.idxY);
    segX.swap(o.segX);
    segY.swap(o.segY);
}

}  // namespace QOR
