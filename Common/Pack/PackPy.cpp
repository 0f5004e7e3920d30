// The raster nester: job set-up, bins, rasterisation, placement driver, final re-pack and results.
#include "Pack/PackPy.h"

#include "Filter/Morphology.h"
#include "Foundation/Report.h"
#include "Geom2D/Hull.h"
#include "Geom2D/Poly2D.h"
#include "Segment/DistTrans.h"
#include "Segment/Mask.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace QOR {

namespace {

// Rasters beyond this many cells are not allocated (a remnant outline of absurd extent).
constexpr long long kMaxRasterCells = 1LL << 30;

int ClampedCells(double v)
{
    return v >= 0 ? int(std::min(v, 1e9)) : 0;  // NaN gives 0
}

// The cells by which every part's raster grows for the clearance e: those whose square comes
// within e / 2 of a square of the part, a disc of radius e / 2 widened by one cell each way.
// Two grown rasters apart then hold the exact outlines at least e apart: the middle of two
// points less than e apart would lie in a cell both grow into. The grown raster reaches
// GrowthCells(e) beyond the part's own cells.
int GrowthCells(double e)
{
    return e > 0 ? int(std::min(e * 0.5, 1e9)) + 1 : 0;
}

template <class T>
bool FiniteRing(const CRing2D<T>& ring)
{
    for (const CPt2D<T>& p : ring.ORim())
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            return false;
    for (int k = 0; k < ring.CountIRim(); ++k)
        for (const CPt2D<T>& p : ring.IRim(k))
            if (!std::isfinite(p.x) || !std::isfinite(p.y))
                return false;
    return true;
}

// Marks with 2 every cell whose square (cell x spans x - 1/2 .. x + 1/2, as the mask samples
// cell centres) a rim edge of the ring passes through. The mask's raster lines step one cell at
// a time along an edge and miss the corners an edge cuts off between their steps; with these
// cells the part's cells hold the whole part, so that parts set on cells of their own cannot
// overlap.
template <class T>
void PackMarkCrossedCells(char* raster, int w, int h, const CRing2D<T>& ring)
{
    auto cell = [](double v) { return std::floor(v + 0.5); };
    auto mark = [&](double x, double y0, double y1) {
        const double c = cell(x);
        if (!(c >= 0 && c < w))
            return;
        const double r0 = std::max(cell(std::min(y0, y1)), 0.0), r1 = std::min(cell(std::max(y0, y1)), double(h - 1));
        for (double r = r0; r <= r1; ++r)
            raster[size_t(r) * size_t(w) + size_t(c)] = 2;
    };
    auto edge = [&](const CPt2D<T>& p, const CPt2D<T>& q) {
        const double x0 = std::min(double(p.x), double(q.x)), x1 = std::max(double(p.x), double(q.x));
        if (!std::isfinite(x0) || !std::isfinite(x1) || !std::isfinite(double(p.y)) || !std::isfinite(double(q.y)))
            return;
        const double dx = double(q.x) - double(p.x), dy = double(q.y) - double(p.y);
        auto yAt = [&](double x) { return dx == 0 ? double(p.y) : double(p.y) + dy * ((x - double(p.x)) / dx); };
        // Column by column: the stretch of the edge over the column's width.
        for (double c = cell(x0); c <= cell(x1) && c < w; ++c) {
            const double a = std::max(x0, c - 0.5), b = std::min(x1, c + 0.5);
            if (dx == 0)
                mark(c, double(p.y), double(q.y));
            else
                mark(c, yAt(a), yAt(b));
        }
    };
    auto rim = [&](const std::vector<CPt2D<T>>& r) {
        for (size_t i = 0; i < r.size(); ++i)
            edge(r[i], r[(i + 1) % r.size()]);
    };
    rim(ring.ORim());
    for (int k = 0; k < ring.CountIRim(); ++k)
        rim(ring.IRim(k));
}

// Fills with 1 every area of cells left 0 that lies in the ring's material. The mask fills an area
// only from a cell beside a rim cell whose other side is clear, so an area walled in by rim cells
// all round (between rims that cross, or two rims a cell apart) stays 0 and another part could be
// set on it. Cells a rim passes through are marked by then, so the rims cross no area of 0
// cells: the centre of any one of its cells tells on which side of them the whole area lies.
template <class T>
void PackFillEnclosedCells(char* raster, int w, int h, const CRing2D<T>& ring)
{
    const size_t cells = size_t(w) * size_t(h);
    constexpr char kSeen = 3;   // an area found outside the material, cleared again at the end
    std::vector<size_t> area, todo;
    for (size_t start = 0; start < cells; ++start) {
        if (raster[start] != 0)
            continue;
        area.clear();
        todo.assign(1, start);
        raster[start] = kSeen;
        while (!todo.empty()) {
            const size_t i = todo.back();
            todo.pop_back();
            area.push_back(i);
            const size_t x = i % size_t(w), y = i / size_t(w);
            auto visit = [&](size_t j) {
                if (raster[j] == 0) {
                    raster[j] = kSeen;
                    todo.push_back(j);
                }
            };
            if (x > 0)
                visit(i - 1);
            if (x + 1 < size_t(w))
                visit(i + 1);
            if (y > 0)
                visit(i - size_t(w));
            if (y + 1 < size_t(h))
                visit(i + size_t(w));
        }
        const CPt2D<T> centre(T(start % size_t(w)), T(start / size_t(w)));
        if (ring.PtIn(centre) == 1)
            for (size_t i : area)
                raster[i] = 1;
    }
    for (size_t i = 0; i < cells; ++i)
        if (raster[i] == kSeen)
            raster[i] = 0;
}

// Every point of a ring, holes included: where its rims cross, a hole reaches beyond the
// outline, and the part's extent is that of all its rims (its raster and its drawing hold them).
template <class T>
std::vector<CPt2D<T>> PackRingPoints(const CRing2D<T>& ring)
{
    std::vector<CPt2D<T>> points = ring.ORim();
    for (int k = 0; k < ring.CountIRim(); ++k)
        points.insert(points.end(), ring.IRim(k).begin(), ring.IRim(k).end());
    return points;
}

}  // namespace

// ---- Job set-up ---------------------------------------------------------------------------

template <class T>
void CPackPy<T>::SetPackingInfo(EPackSequence seq, int plateWidth, int plateHeight, int testAngles,
                                double toPlate, double toPart, const CRing2D<T>* rs, int n,
                                const std::vector<SReBin>* remnants, const std::vector<CRing2D<T>>* regions)
{
    if (std::isnan(toPlate) || std::isnan(toPart)) {
        ReportError("CPackPy::SetPackingInfo", "Invalid input parameters.");
        return;
    }
    const double d = std::max(toPlate, 0.0), e = std::max(toPart, 0.0);
    const long long minSide = 2LL * (long long)std::min(d, 1e9) + 1;
    // The working raster of a plate must be countable in int cells.
    const long long grow = 2LL * (std::max(int(e * 0.5 - 0.5), 0) - int(std::min(d, 1e9) + 0.5));
    const long long cells = (plateWidth + grow) * (plateHeight + grow);
    if (testAngles <= 0 || plateWidth < minSide || plateHeight < minSide || n < 0 || (n > 0 && !rs) ||
        !std::isfinite(e) || e > 1e6 || cells > 0x7fffffffLL) {
        ReportError("CPackPy::SetPackingInfo", "Invalid input parameters.");
        return;
    }
    for (int i = 0; rs && i < n; ++i)
        if (rs[i].ORim().empty()) {
            ReportError("CPackPy::SetPackingInfo", "Empty item detected.");
            return;
        }
    for (int i = 0; rs && i < n; ++i) {
        bool finite = FiniteRing(rs[i]);
        for (size_t k = 0; regions && k < regions[i].size(); ++k)
            finite = finite && FiniteRing(regions[i][k]) && !regions[i][k].ORim().empty();
        if (!finite) {
            ReportError("CPackPy::SetPackingInfo", "Invalid input parameters.");
            return;
        }
    }
    sequence = seq;
    testAngleCount = testAngles;
    partToPlate = d;
    partToPart = e;
    margin = int(d + 0.5);
    halfGap = GrowthCells(e);
    workW = plateWidth + 2 * (halfGap - margin);
    workH = plateHeight + 2 * (halfGap - margin);
    repack = 0;
    binCount = 0;
    nextPart = 0;
    totalArea = 0;
    rings = rs;
    drawnRegions = regions;
    ringCount = n;
    parts.clear();
    spaces.clear();
    spaceSerials.clear();
    freeSlots.clear();
    spaceOrder.clear();
    nextSerial = 0;
    frontSerial = 0;
    residual.clear();
    binAreas.clear();
    occupied.clear();
    remnantBins.clear();
    binUsages.clear();
    handedSizes.reset();
    rcPacker = CPackRc();
    if (rings && n > 0)
        PrepareSequence(remnants);
}

template <class T>
void CPackPy<T>::PrepareSequence(const std::vector<SReBin>* remnants)
{
    parts.assign(size_t(ringCount), SPyP());
    totalArea = 0;
    double boxSum = 0;
    for (int i = 0; i < ringCount; ++i) {
        const CRing2D<T>& ring = rings[i];
        CPt2D<double> centre;
        CSize2D<double> box;
        double angle = 0;
        const std::vector<CPt2D<T>> points = PackRingPoints(ring);
        MinBoundingBox<T>(points.data(), int(points.size()), &centre, &box, &angle);
        const int L = ClampedCells(box.width + 1.5), S = ClampedCells(box.height + 1.5);
        SPyP& p = parts[size_t(i)];
        p.Set(i, L, S, angle);
        const double area = PartArea(i);
        totalArea += area;
        p.area = ClampedCells(area + 0.5);
        p.boxProduct = area * box.width * box.height;
        boxSum += box.width * box.height;
    }
    if (totalArea > 0.9 * boxSum) {
        PackRc(remnants);
        return;
    }
    switch (sequence) {
    case ePackArea: std::sort(parts.begin(), parts.end(), SPyP::CmpA); break;
    case ePackIrregular: std::sort(parts.begin(), parts.end(), SPyP::CmpArcA); break;
    case ePackWidth: std::sort(parts.begin(), parts.end(), SPyP::CmpW); break;
    case ePackHeight: std::sort(parts.begin(), parts.end(), SPyP::CmpH); break;
    default: break;
    }
    SetRemnantBin(remnants);
}

template <class T>
void CPackPy<T>::PackRc(const std::vector<SReBin>* remnants)
{
    if (remnants) {
        // The rectangle packer opens the remnant bins as bins 0 .. k - 1: the copies say so.
        remnantBins = *remnants;
        for (size_t i = 0; i < remnantBins.size(); ++i)
            remnantBins[i].bin = int(i);
    }
    // Each part's rectangle is the box of the part turned as it is placed (its holes included),
    // as GetPackedInfo's callers draw it.
    auto sizes = std::make_shared<std::vector<CSize2D<int>>>(size_t(ringCount));
    for (int i = 0; i < ringCount; ++i) {
        SPyP& p = parts[size_t(i)];
        CRing2D<T> turned = rings[p.index];
        turned.Rotate(-p.boxAngle, CPt2D<T>(0, 0));
        const CRect<T> box = turned.BoundingRect();
        p.w = ClampedCells(double(box.right - box.left) + 1.5);
        p.h = ClampedCells(double(box.bottom - box.top) + 1.5);
        (*sizes)[size_t(i)] = CSize2D<int>(p.w, p.h);
    }
    handedSizes = sizes;
    const int extra = 2 * (margin - halfGap);
    // Whole cells between the boxes, at least the clearance.
    rcPacker.Pack(ePackRows, workW + extra, workH + extra, true, int(partToPlate), int(std::ceil(std::min(partToPart, 1e9))),
                  handedSizes->data(), ringCount, remnants);
    std::vector<CPt2D<int>> binOf, pos;
    std::vector<bool> rot;
    rcPacker.GetPackedInfo(&binOf, &pos, &rot);
    if (binOf.empty())
        return;
    binCount = rcPacker.GetNumBin();
    occupied.assign(size_t(binCount), CRect<int>());
    for (size_t k = 0; k < binOf.size(); ++k) {
        SPyP& p = parts[size_t(binOf[k].x)];
        const int L = p.w, S = p.h;
        p.bin = binOf[k].y;
        p.x = pos[k].x;
        p.y = pos[k].y;
        p.w = rot[k] ? S : L;
        p.h = rot[k] ? L : S;
        p.testAngle = rot[k] ? kHalfPi : 0.0;
        if (p.bin >= 0)
            occupied[size_t(p.bin)] |= p.BoundingRect();
    }
    binAreas.assign(size_t(binCount), (long long)(workW + extra) * (workH + extra));
    for (CRect<int>& r : occupied)
        if (!r.IsEmpty())
            r.Inflate(halfGap, halfGap);
    CalcUsage();
}

template <class T>
void CPackPy<T>::MergeSpaces(std::vector<SPyS>& fresh)
{
    for (SPyS& s : fresh)
        AddSpace(&s, false);
}

template <class T>
int CPackPy<T>::AddSpace(SPyS* space, bool front)
{
    int slot = 0;
    if (!freeSlots.empty()) {
        slot = freeSlots.back();
        freeSlots.pop_back();
    } else {
        slot = int(spaces.size());
        spaces.emplace_back();
        spaceSerials.push_back(0);
    }
    spaces[size_t(slot)] = SPyS();
    spaces[size_t(slot)].Swap(*space);
    spaceSerials[size_t(slot)] = front ? --frontSerial : nextSerial++;
    spaceOrder.insert(SSpaceKey{spaces[size_t(slot)].area, spaceSerials[size_t(slot)], slot});
    return slot;
}

template <class T>
void CPackPy<T>::RemoveSpace(int slot)
{
    SPyS& s = spaces[size_t(slot)];
    spaceOrder.erase(SSpaceKey{s.area, spaceSerials[size_t(slot)], slot});
    s = SPyS();
    s.area = -1;
    freeSlots.push_back(slot);
}

template <class T>
void CPackPy<T>::RemoveSpacesOf(const std::function<bool(int bin)>& closed)
{
    std::vector<int> slots;
    for (const SSpaceKey& key : spaceOrder)
        if (closed(spaces[size_t(key.slot)].bin))
            slots.push_back(key.slot);
    for (int slot : slots)
        RemoveSpace(slot);
}

template <class T>
void CPackPy<T>::SetRemnantBin(const std::vector<SReBin>* remnants)
{
    if (!remnants)
        return;
    if (remnants != &remnantBins)
        remnantBins = *remnants;
    std::vector<SPyS> fresh;
    for (SReBin& r : remnantBins) {
        SPyS s;
        RasterBin(r.outline, &s);
        s.bin = binCount;
        r.bin = binCount;
        ++binCount;
        binAreas.push_back(s.area);
        occupied.emplace_back();
        fresh.push_back(std::move(s));
    }
    std::stable_sort(fresh.begin(), fresh.end(), SPyS::CmpA);
    MergeSpaces(fresh);
}

// ---- Bins ---------------------------------------------------------------------------------

template <class T>
int CPackPy<T>::GenNewBin()
{
    SPyS fresh(binCount, workW, workH);
    if (sequence == ePackInputClose) {
        RemoveSpacesOf([](int) { return true; });
        residual.clear();
    } else if (openBins > 0) {
        // The bins before the last openBins - 1 close: their free room is forgotten.
        const int first = binCount - (openBins - 1);
        RemoveSpacesOf([first](int bin) { return bin < first; });
        residual.erase(std::remove_if(residual.begin(), residual.end(), [first](const SRcS& r) { return r.bin < first; }),
                       residual.end());
    }
    const int extra = 2 * (margin - halfGap);
    binAreas.push_back((long long)(workW + extra) * (workH + extra));
    const int bin = binCount++;
    residual.insert(residual.begin(), SRcS(bin, CRect<int>(0, 0, workW, workH)));
    occupied.emplace_back();
    return AddSpace(&fresh, true);
}

template <class T>
void CPackPy<T>::UndoLastBin()
{
    if (parts.empty() || binCount == 0)
        return;
    const int last = binCount - 1;
    for (SPyP& p : parts)
        if (p.bin == last)
            p.bin = -1;
    RemoveSpacesOf([last](int bin) { return bin == last; });
    residual.erase(std::remove_if(residual.begin(), residual.end(), [&](const SRcS& s) { return s.bin == last; }),
                   residual.end());
    if (!binAreas.empty())
        binAreas.pop_back();
    if (!occupied.empty())
        occupied.pop_back();
    --binCount;
}

// ---- Rasterisation ------------------------------------------------------------------------

template <class T>
void CPackPy<T>::RasterItem(const CRing2D<T>& ring, double angle, SPyP* part)
{
    CRing2D<T> turned = ring;
    turned.Rotate(angle - part->boxAngle, CPt2D<T>(0, 0));
    const CRect<T> box = turned.BoundingRect();
    const T ew = box.right - box.left, eh = box.bottom - box.top;
    const int g = halfGap;
    part->w = ClampedCells(double(ew) + 1.5) + 2 * g;
    part->h = ClampedCells(double(eh) + 1.5) + 2 * g;
    part->testAngle = angle;
    // A rotation that cannot fit the working raster gets no raster at all.
    if (part->w > workW || part->h > workH) {
        part->runs.clear();
        part->runsByLen.clear();
        part->rowExt.clear();
        part->colExt.clear();
        part->area = 0;
        return;
    }
    const int nw = ClampedCells(double(ew) + 2) + 2 * g, nh = ClampedCells(double(eh) + 2) + 2 * g;
    const CRect<int> roi(0, 0, nw, nh);
    scratch.raster.assign(size_t(nw) * size_t(nh), 0);
    auto rasterRing = [&](const CRing2D<T>& rim, char* raster) {
        ImgMaskRing<char, T>(raster, nw, nh, roi, rim);
        PackMarkCrossedCells(raster, nw, nh, rim);
        PackFillEnclosedCells(raster, nw, nh, rim);
    };
    int count = 0;
    const CRing2D<T>* drawn = DrawnRegions(part->index, &count);
    if (!drawn) {
        turned.Offset(T(g) - box.left, T(g) - box.top);
        rasterRing(turned, scratch.raster.data());
    }
    // What is drawn takes the cells: the regions, turned and moved as the ring is, each masked
    // on its own (the mask clears its raster) and gathered.
    for (int k = 0; drawn && k < count; ++k) {
        CRing2D<T> region = drawn[k];
        region.Rotate(angle - part->boxAngle, CPt2D<T>(0, 0));
        region.Offset(T(g) - box.left, T(g) - box.top);
        scratch.dilation.assign(scratch.raster.size(), 0);
        rasterRing(region, scratch.dilation.data());
        for (size_t i = 0; i < scratch.raster.size(); ++i)
            scratch.raster[i] = std::max(scratch.raster[i], scratch.dilation[i]);
    }
    if (g >= 1) {
        scratch.dilation.resize(scratch.raster.size());
        ImgDilation<char>(scratch.raster.data(), nw, nh, roi, scratch.dilation.data(), nw, nh, roi, char(2),
                          partToPart * 0.5);
        // The 3 x 3 square: every cell the disc's squares touch.
        ImgDilation<char>(scratch.dilation.data(), nw, nh, roi, scratch.raster.data(), nw, nh, roi, char(2),
                          std::sqrt(2.0));
    }
    part->CalcSegm(scratch.raster.data(), nw, nh);
}

template <class T>
const CRing2D<T>* CPackPy<T>::DrawnRegions(int index, int* count) const
{
    *count = 0;
    if (!drawnRegions || index < 0 || index >= ringCount || drawnRegions[index].empty())
        return nullptr;
    *count = int(drawnRegions[index].size());
    return drawnRegions[index].data();
}

template <class T>
double CPackPy<T>::PartArea(int index) const
{
    int count = 0;
    const CRing2D<T>* drawn = DrawnRegions(index, &count);
    if (!drawn)
        return rings[index].Area();
    double area = 0;
    for (int k = 0; k < count; ++k)
        area += drawn[k].Area();
    return area;
}

template <class T>
void CPackPy<T>::RasterBin(const CRing2D<double>& outline, SPyS* space)
{
    const CRect<double> box = outline.BoundingRect();
    const int w0 = ClampedCells(box.right - box.left + 1), h0 = ClampedCells(box.bottom - box.top + 1);
    CRing2D<double> moved = outline;
    const int grow = halfGap - margin;
    int width = w0, height = h0;
    if (grow >= 1) {
        moved.Offset(grow - box.left, grow - box.top);
        width += 2 * grow;
        height += 2 * grow;
    } else {
        moved.Offset(-box.left, -box.top);
    }
    if (outline.ORim().empty() || (long long)width * height > kMaxRasterCells) {
        *space = SPyS();
        return;
    }
    const CRect<int> roi(0, 0, width, height);
    scratch.raster.assign(size_t(width) * size_t(height), 0);
    ImgMaskRing<char, double>(scratch.raster.data(), width, height, roi, moved);
    if (margin != halfGap) {
        scratch.distance.resize(scratch.raster.size());
        ImgDistTrans(scratch.raster.data(), width, height, roi, scratch.distance.data(), width, height, roi,
                     binder2nd<std::greater<char>>(std::greater<char>(), char(0)));
        const int64_t limit = 100LL * (margin - halfGap);
        for (size_t i = 0; i < scratch.raster.size(); ++i)
            scratch.raster[i] = scratch.distance[i] >= limit ? 1 : 0;
    }
    space->CalcSegm(scratch.raster.data(), width, height);
}

// ---- Placement ----------------------------------------------------------------------------

template <class T>
int CPackPy<T>::FindBestSpace(const CRing2D<T>& ring, SPyP* part, std::vector<SPyP>* candidates)
{
    candidates->clear();
    std::vector<SPyP> fallback;
    // The smallest region that holds the part at some rotation, and the rotations it holds.
    auto best = spaceOrder.end();
    auto before = [](SpaceIt a, SpaceIt b) { return *a < *b; };
    for (int i = 0; i < testAngleCount; ++i) {
        RasterItem(ring, i * kTwoPi / testAngleCount, part);
        if (part->w > workW || part->h > workH)
            continue;
        if (best == spaceOrder.end())
            fallback.push_back(*part);
        if (spaceOrder.empty())
            continue;
        // The last region of at least the part's area.
        const auto end = spaceOrder.upper_bound(SSpaceKey{part->area, LLONG_MAX, INT_MAX});
        if (end == spaceOrder.begin())
            continue;
        const auto k = std::prev(end);
        if (best != spaceOrder.end() && before(k, best))
            continue;
        if (k == best) {
            candidates->push_back(*part);
            continue;
        }
        const auto j = FirstSpaceHolding(*part, k, best);
        if (j != spaceOrder.end()) {
            candidates->clear();
            best = j;
            candidates->push_back(*part);
        } else if (best != spaceOrder.end()) {
            candidates->push_back(*part);
        }
    }
    if (best != spaceOrder.end())
        return best->slot;
    if (!fallback.empty()) {
        candidates->swap(fallback);
        return GenNewBin();
    }
    return -1;
}

template <class T>
typename CPackPy<T>::SpaceIt CPackPy<T>::FirstSpaceHolding(const SPyP& part, SpaceIt from, SpaceIt best) const
{
    // From the smallest region of enough area towards the larger ones, down to (not including)
    // best. Sheets of thousands of small parts hold thousands of fragments that cannot take
    // the part: after a bounded number of tries only the largest regions are tried, so that a
    // part's search stays bounded however full the open sheets are.
    const auto none = spaceOrder.end();
    int tries = 0, visited = 0;
    auto j = from;
    for (;; --j) {
        if (best != none && !(*best < *j))
            return none;
        if (tries == kSpacesTried || visited == kSpacesVisited)
            break;
        ++visited;
        const SPyS& space = spaces[size_t(j->slot)];
        if (space.CanPackBox(part)) {
            ++tries;
            if (space.CanPack(part))
                return j;
        }
        if (j == spaceOrder.begin())
            return none;
    }
    // The largest regions, smallest of them first, down to the one the bounded walk ended on.
    std::vector<SpaceIt> largest;
    for (auto q = spaceOrder.begin(); q != none && int(largest.size()) < kLargestSpacesTried; ++q) {
        if (*j < *q)
            break;
        largest.push_back(q);
    }
    for (size_t q = largest.size(); q-- > 0;) {
        if (best != none && !(*best < *largest[q]))
            return none;
        if (spaces[size_t(largest[q]->slot)].CanPack(part))
            return largest[q];
    }
    return none;
}

template <class T>
SPyP CPackPy<T>::FindBestPosition(int space, std::vector<SPyP>* candidates)
{
    const SPyS& region = spaces[size_t(space)];
    const int bin = region.bin;
    const CRect<int>& taken = occupied[size_t(bin)];
    SCurBest best;
    std::vector<CPt2D<int>> positions;
    std::vector<std::pair<long long, int>> byGrowth;
    std::vector<int> res;
    for (size_t c = 0; c < candidates->size(); ++c) {
        SPyP& rot = (*candidates)[c];
        region.GetAllPackPos(rot, &positions);
        auto unionArea = [&](const CPt2D<int>& p) {
            const CRect<int> ur = CRect<int>(p.x, p.y, p.x + rot.w, p.y + rot.h) | taken;
            return (long long)ur.Width() * ur.Height();
        };
        // A region of thousands of corners: only those that grow the occupied box least are
        // measured, the earlier first among equals, so that a part's work stays bounded.
        if (positions.size() > size_t(kPositionsScored)) {
            byGrowth.clear();
            for (size_t k = 0; k < positions.size(); ++k)
                byGrowth.emplace_back(unionArea(positions[k]), int(k));
            std::nth_element(byGrowth.begin(), byGrowth.begin() + (kPositionsScored - 1), byGrowth.end());
            byGrowth.resize(size_t(kPositionsScored));
            auto inOrder = [](const std::pair<long long, int>& a, const std::pair<long long, int>& b) {
                return a.second < b.second;
            };
            std::sort(byGrowth.begin(), byGrowth.end(), inOrder);
            std::vector<CPt2D<int>> kept;
            for (const std::pair<long long, int>& g : byGrowth)
                kept.push_back(positions[size_t(g.second)]);
            positions.swap(kept);
        }
        for (const CPt2D<int>& p : positions) {
            rot.x = p.x;
            rot.y = p.y;
            const CRect<int> pr = rot.BoundingRect();
            const CRect<int> ur = pr | taken;
            const double d = region.Distance(repack != 0, rot);
            const double s = d * double((long long)ur.Width() * ur.Height());
            const double bestS = best.score * double((long long)best.unionRect.Width() * best.unionRect.Height());
            if (best.candidate < 0 || bestS > s) {
                best.Set(d, pr, ur, int(c), p);
            } else if (bestS == s) {
                if (best.residual.empty())
                    SRcS::ResidualSpaceSize(residual, 0, best.partRect, bin, &best.residual);
                SRcS::ResidualSpaceSize(residual, 0, pr, bin, &res);
                if (std::lexicographical_compare(best.residual.begin(), best.residual.end(), res.begin(), res.end()))
                    best.Set(d, pr, ur, int(c), p, &res);
            }
        }
    }
    if (best.candidate < 0)
        return SPyP();  // bin -1: nothing placed
    SPyP out = std::move((*candidates)[size_t(best.candidate)]);
    out.x = best.at.x;
    out.y = best.at.y;
    out.bin = bin;
    return out;
}

template <class T>
void CPackPy<T>::UpdateSpaceList(int space, SPyP* part)
{
    const CRect<int> pr = part->BoundingRect();
    occupied[size_t(part->bin)] |= pr;
    std::vector<SPyS> pieces;
    spaces[size_t(space)].Update(*part, &pieces);
    RemoveSpace(space);
    MergeSpaces(pieces);
    SRcS::UpdateSpaceList(residual, 0, pr, part->bin);
}

template <class T>
void CPackPy<T>::Pack(int n)
{
    if (!rings || ringCount <= 0 || workW <= 0 || workH <= 0 || testAngleCount <= 0 || n <= 0 || parts.empty() ||
        HandedOver())
        return;
    const int end = int(std::min<long long>((long long)nextPart + n, ringCount));
    std::vector<SPyP> candidates;
    for (int k = nextPart; k < end; ++k) {
        SPyP& p = parts[size_t(k)];
        if (p.bin != -1)
            continue;
        const int s = FindBestSpace(rings[p.index], &p, &candidates);
        if (s < 0)
            continue;
        SPyP placed = FindBestPosition(s, &candidates);
        if (placed.bin < 0)
            continue;
        p = std::move(placed);
        UpdateSpaceList(s, &p);
        // The placed part keeps its box, bin and angle; its raster is made again if the last
        // bin is re-packed. Tens of thousands of parts would otherwise hold theirs to the end.
        std::vector<SSegm>().swap(p.runs);
        std::vector<SSegm>().swap(p.runsByLen);
        std::vector<std::pair<int, int>>().swap(p.rowExt);
        std::vector<std::pair<int, int>>().swap(p.colExt);
    }
    nextPart = end;
    if (nextPart != ringCount)
        return;
    if (repack || (binCount > 0 && RemnantRecord(binCount - 1) >= 0)) {
        CalcUsage();
        return;
    }
    // Final re-pack of the last bin's parts with the tighter score; a trial that needs no more
    // bins than the packer replaces its layout.
    CPackPy trial(*this);
    trial.UndoLastBin();
    trial.repack = 1;
    trial.nextPart = 0;
    trial.Pack(ringCount);
    if (trial.binCount <= binCount)
        Swap(trial);
    repack = 0;
    CalcUsage();
}

// ---- Results ------------------------------------------------------------------------------

template <class T>
int CPackPy<T>::RemnantRecord(int bin) const
{
    for (size_t i = 0; i < remnantBins.size(); ++i)
        if (remnantBins[i].bin == bin)
            return int(i);
    return -1;
}

template <class T>
int CPackPy<T>::PositionOffset(int bin) const
{
    return (RemnantRecord(bin) >= 0 && halfGap < margin) ? halfGap : margin;
}

template <class T>
void CPackPy<T>::CalcUsage()
{
    if (parts.empty() || binCount == 0 || workW == 0 || workH == 0)
        return;
    binUsages.assign(size_t(binCount), 0.0);
    binAreas.resize(size_t(binCount), 0);
    for (const SReBin& r : remnantBins) {
        if (r.bin < 0 || r.bin >= binCount)
            continue;
        const std::vector<CPt2D<double>>& rim = r.outline.ORim();
        if (!rim.empty())
            binAreas[size_t(r.bin)] = std::llabs((long long)(Area2(rim.data(), int(rim.size())) * 0.5));
        for (int k = 0; k < r.outline.CountIRim(); ++k) {
            const std::vector<CPt2D<double>>& hole = r.outline.IRim(k);
            if (!hole.empty())
                binUsages[size_t(r.bin)] += double(std::llabs((long long)(Area2(hole.data(), int(hole.size())) * 0.5)));
        }
    }
    for (const SPyP& p : parts)
        if (p.bin >= 0 && p.bin < binCount)
            binUsages[size_t(p.bin)] += PartArea(p.index);
    for (int b = 0; b < binCount; ++b)
        if (binAreas[size_t(b)] > 0)
            binUsages[size_t(b)] /= double(binAreas[size_t(b)]);
}

template <class T>
double CPackPy<T>::GetUsage(std::vector<int>* counts, std::vector<double>* usages) const
{
    if (counts)
        counts->assign(size_t(std::max(binCount, 0)), 0);
    if (usages)
        *usages = binUsages;
    if (parts.empty() || binCount == 0 || workW == 0 || workH == 0)
        return 0;
    double placed = 0;
    for (const SPyP& p : parts) {
        if (p.bin < 0 || p.bin >= binCount)
            continue;
        if (counts)
            ++(*counts)[size_t(p.bin)];
        placed += PartArea(p.index);
    }
    const int extra = 2 * (margin - halfGap);
    return placed / (double(workW + extra) * double(workH + extra) * binCount);
}

template <class T>
void CPackPy<T>::GetPackedInfo(std::vector<CPt2D<int>>* binOf, std::vector<CPt2D<int>>* positions,
                               std::vector<double>* angles) const
{
    if (binOf)
        binOf->resize(parts.size());
    if (positions)
        positions->resize(parts.size());
    if (angles)
        angles->resize(parts.size());
    for (size_t k = 0; k < parts.size(); ++k) {
        const SPyP& p = parts[k];
        if (binOf)
            (*binOf)[k] = CPt2D<int>(p.index, p.bin);
        if (angles)
            (*angles)[k] = p.testAngle - p.boxAngle;
        if (!positions)
            continue;
        if (HandedOver()) {
            (*positions)[k] = CPt2D<int>(p.x, p.y);
            continue;
        }
        const int o = PositionOffset(p.bin);
        CPt2D<int> pos(p.x + o, p.y + o);
        // In a remnant bin the raster starts at the outline's bounding-box corner: report the
        // position in the outline's own coordinates, where GetRemnantBin puts the holes.
        const int rec = p.bin >= 0 ? RemnantRecord(p.bin) : -1;
        if (rec >= 0 && !remnantBins[size_t(rec)].outline.ORim().empty()) {
            const CRect<double> box = remnantBins[size_t(rec)].outline.BoundingRect();
            pos += CPt2D<int>(int(std::lround(box.left)), int(std::lround(box.top)));
        }
        (*positions)[k] = pos;
    }
}

template <class T>
void CPackPy<T>::IsRemnantBin(std::vector<bool>* flags) const
{
    flags->assign(size_t(std::max(binCount, 0)), false);
    for (const SReBin& r : remnantBins)
        if (r.bin >= 0 && r.bin < binCount)
            (*flags)[size_t(r.bin)] = true;
}

template <class T>
bool CPackPy<T>::GetTightFitBinSize(int bin, CSize2D<int>* size) const
{
    if (bin < 0 || bin >= binCount)
        return false;
    if (HandedOver()) {
        rcPacker.GetTightFitBinSize(bin, size);
        return true;
    }
    const int rec = RemnantRecord(bin);
    if (rec >= 0) {
        const CRect<double> box = remnantBins[size_t(rec)].outline.BoundingRect();
        size->width = int(box.Width() + 0.5);
        size->height = int(box.Height() + 0.5);
        return true;
    }
    const CRect<int>& r = occupied[size_t(bin)];
    const int extra = 2 * (margin - halfGap);
    size->width = r.Width() + extra;
    size->height = r.Height() + extra;
    return true;
}

template <class T>
int CPackPy<T>::GetRemnantBin(double minRatio, std::vector<SReBin>* out) const
{
    out->clear();
    const double r = std::clamp(minRatio, 0.0, 1.0);
    if (HandedOver())
        return rcPacker.GetRemnantBin(r, out);
    std::vector<CPt2D<int>> binOf, positions;
    std::vector<double> angles;
    GetPackedInfo(&binOf, &positions, &angles);
    if (spaceOrder.empty())
        return 0;
    const long long threshold = (long long)(double(workH) * (double(workW) * r));
    const int extra = 2 * (margin - halfGap);
    const double wp = workW + extra, hp = workH + extra;
    for (const SSpaceKey& key : spaceOrder) {
        const SPyS& s = spaces[size_t(key.slot)];
        if (s.area < threshold)
            break;
        bool have = false;
        for (const SReBin& o : *out)
            have = have || o.bin == s.bin;
        if (have)
            continue;
        SReBin rec;
        rec.bin = s.bin;
        const int src = RemnantRecord(s.bin);
        if (src >= 0) {
            rec.name = remnantBins[size_t(src)].name;
            rec.outline = remnantBins[size_t(src)].outline;
        } else {
            std::vector<CPt2D<double>> rim = {{0, 0}, {wp - 1, 0}, {wp - 1, hp - 1}, {0, hp - 1}};
            rec.outline.SetRing(&rim);
        }
        std::vector<CPoly2D<double>> holes;
        for (size_t k = 0; k < parts.size(); ++k) {
            if (binOf[k].y != s.bin)
                continue;
            // The outline goes where the placed ring's box (its holes included) was put.
            CPoly2D<double> poly;
            for (const CPt2D<T>& q : rings[binOf[k].x].ORim())
                poly.AddVertex(CPt2D<double>(double(q.x), double(q.y)));
            CPoly2D<double> all;
            for (const CPt2D<T>& q : PackRingPoints(rings[binOf[k].x]))
                all.AddVertex(CPt2D<double>(double(q.x), double(q.y)));
            poly.Rotate(angles[k], CPt2D<double>(0, 0));
            all.Rotate(angles[k], CPt2D<double>(0, 0));
            const CRect<double> box = all.BoundingRect();
            poly.Offset(positions[k].x - box.left, positions[k].y - box.top);
            holes.push_back(std::move(poly));
        }
        for (size_t i = 0; i < holes.size(); ++i) {
            bool nested = false;
            for (size_t j = 0; j < holes.size() && !nested; ++j)
                nested = j != i && holes[j].PtIn(holes[i].Vertex(0)) != 0;
            if (!nested)
                rec.outline.AddIRim(holes[i].VtxVec());
        }
        out->push_back(std::move(rec));
    }
    // The residual rectangles in plate coordinates, like the outline.
    const int shift = margin - halfGap;
    for (SReBin& rec : *out)
        for (const SRcS& rc : residual)
            if (rc.bin == rec.bin) {
                CRect<int> q = rc.rect;
                q.Offset(shift, shift);
                rec.rects.push_back(q);
            }
    return int(out->size());
}

template <class T>
void CPackPy<T>::Swap(CPackPy& o)
{
    std::swap(sequence, o.sequence);
    std::swap(repack, o.repack);
    std::swap(workW, o.workW);
    std::swap(workH, o.workH);
    std::swap(testAngleCount, o.testAngleCount);
    std::swap(openBins, o.openBins);
    std::swap(partToPlate, o.partToPlate);
    std::swap(partToPart, o.partToPart);
    std::swap(margin, o.margin);
    std::swap(halfGap, o.halfGap);
    std::swap(binCount, o.binCount);
    std::swap(nextPart, o.nextPart);
    std::swap(totalArea, o.totalArea);
    std::swap(rings, o.rings);
    std::swap(drawnRegions, o.drawnRegions);
    std::swap(ringCount, o.ringCount);
    parts.swap(o.parts);
    spaces.swap(o.spaces);
    spaceSerials.swap(o.spaceSerials);
    freeSlots.swap(o.freeSlots);
    spaceOrder.swap(o.spaceOrder);
    std::swap(nextSerial, o.nextSerial);
    std::swap(frontSerial, o.frontSerial);
    residual.swap(o.residual);
    binAreas.swap(o.binAreas);
    occupied.swap(o.occupied);
    remnantBins.swap(o.remnantBins);
    binUsages.swap(o.binUsages);
    rcPacker.Swap(o.rcPacker);
    handedSizes.swap(o.handedSizes);
}

template class CPackPy<float>;
template class CPackPy<double>;

}  // namespace QOR
