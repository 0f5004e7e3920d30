/*
 * Cuts a mesh into parallel layers one sheet thickness apart and turns each layer into flat parts
 * with hidden square holes. Gen drives it: at each plane GenIRim turns the contours into regions,
 * BreakSlice cuts them to the sheet size, SortRing orders the pieces, and CollectDowelInfo surveys
 * them on a grid shared by all slices. GenDowel runs once after the last slice, as it needs
 * complete runs of layers. The steps share the output pointer and the survey arrays, which Gen
 * fills and releases, and runs refer to parts by index, so parts must not be reordered once
 * surveyed.
 */
#include "Fabricate/MeshStack.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <new>
#include <string>

#include "Fabricate/AxisSlicer.h"
#include "Foundation/Binder.h"
#include "Foundation/Report.h"
#include "Geom2D/Polygon.h"
#include "Geom2D/RingOffset.h"
#include "Geom2D/SimpleOutlines.h"
#include "Geom2D/Triangulate.h"
#include "Mesh/Geom3D.h"
#include "Segment/DistTrans.h"
#include "Segment/Mask.h"

namespace QOR {

namespace {

// Any axis other than 0 and 1 reads z, here and in the two box helpers below, so callers need a
// clamped axis to get a meaningful coordinate.
template <class T>
T Coord(const CPt3D<T>& p, int axis)
{
    return axis == 0 ? p.x : (axis == 1 ? p.y : p.z);
}

template <class T>
T BoxMin(const CCube<T>& b, int axis)
{
    return axis == 0 ? b.x0 : (axis == 1 ? b.y0 : b.z0);
}

template <class T>
T BoxMax(const CCube<T>& b, int axis)
{
    return axis == 0 ? b.x1 : (axis == 1 ? b.y1 : b.z1);
}

// Centroid comparison of the contour sort: z, then y, then x.
template <class T>
bool Greater(const CPt3D<T>& a, const CPt3D<T>& b)
{
    if (a.z != b.z) return a.z > b.z;
    if (a.y != b.y) return a.y > b.y;
    return a.x > b.x;
}

// Halves go away from zero on both sides of the origin: 2.5 gives 3 and -2.5 gives -3.
double RoundHalfAway(double v) { return std::round(v); }

// True when every point of the polyline and the middle of every edge lies in the material of the
// rims (outlines counter-clockwise, holes clockwise by Area2, material where the winding number
// is above 0) or within 2^-16 of their extent of one of their edges.
bool InMaterial(const std::vector<CPt2D<float>>& line, const std::vector<std::vector<CPt2D<float>>>& rims)
{
    if (line.empty() || rims.empty())
        return false;
    std::vector<CRect<float>> box(rims.size());
    CRect<float> all;
    for (size_t r = 0; r < rims.size(); ++r) {
        box[r] = BoundingRect(rims[r].data(), int(rims[r].size()));
        all |= box[r];
    }
    // The tolerance follows the size of the whole section: with an extent of 256 units it is 256 /
    // 65536, about 0.004.
    const double reach = std::ldexp(std::max(double(all.right) - all.left, double(all.bottom) - all.top), -16);
    auto holds = [&](double px, double py) {
        int winding = 0;
        for (size_t r = 0; r < rims.size(); ++r) {
            const CRect<float>& b = box[r];
            // The box is widened by the tolerance, so a point just outside a rim still reaches the
            // edge test below.
            if (px < b.left - reach || px > b.right + reach || py < b.top - reach || py > b.bottom + reach)
                continue;
            const std::vector<CPt2D<float>>& rim = rims[r];
            for (size_t k = 0; k < rim.size(); ++k) {
                const CPt2D<float>& a = rim[k];
                const CPt2D<float>& c = rim[(k + 1) % rim.size()];
                const double dx = double(c.x) - a.x, dy = double(c.y) - a.y, ll = dx * dx + dy * dy;
                // The foot of the perpendicular is clamped to the edge. An edge of zero length is
                // measured from its first point, which avoids a division by zero.
                const double t = ll > 0 ? std::clamp(((px - a.x) * dx + (py - a.y) * dy) / ll, 0.0, 1.0) : 0.0;
                if (std::hypot(a.x + t * dx - px, a.y + t * dy - py) <= reach)
                    return true;
            }
            // Points near an edge have already returned, so this test settles just those clearly
            // inside or outside the rim. An outline adds 1 and a hole takes 1 away: a point in a
            // hole of one outline ends at 0 and is not in the material.
            if (PointInPolygon(CPt2D<float>(float(px), float(py)), rim.data(), int(rim.size())) == 1)
                winding += Area2(rim.data(), int(rim.size())) > 0 ? 1 : -1;
        }
        return winding > 0;
    };
    for (size_t k = 0; k < line.size(); ++k) {
        if (!holds(line[k].x, line[k].y))
            return false;
        if (k + 1 < line.size() &&
            !holds(0.5 * (double(line[k].x) + line[k + 1].x), 0.5 * (double(line[k].y) + line[k + 1].y)))
            return false;
    }
    return true;
}

}  // namespace

void UniteShellSections(std::vector<std::vector<CPt2D<float>>>* polylines, std::vector<bool>* closed, bool byWinding)
{
    // Loops and open lines are copies. The caller's polylines keep their order and direction
    // unless the end of the function is reached.
    std::vector<std::vector<CPt2D<float>>> loops, open;
    for (size_t i = 0; i < polylines->size(); ++i) {
        std::vector<CPt2D<float>>& p = (*polylines)[i];
        if (i < closed->size() && (*closed)[i] && p.size() >= 3)
            loops.push_back(p);
        else
            open.push_back(p);
    }
    // A single loop has nothing to unite with, but by winding it can still swallow an open line,
    // so that combination goes on.
    if (loops.size() < 2 && !(byWinding && !loops.empty() && !open.empty()))
        return;
    // A loop lies inside another when none of its points lies outside and one lies inside (a
    // hole touching its outline at a pinch included; loops of shells that cross are inside none
    // of each other). By nesting, those inside an odd number turn as holes, the others as
    // outlines; by winding, only a loop inside none is turned, as an outline (no cavity's wall
    // lies outside every other loop: the section of a shell wound inside out).
    std::vector<CRect<float>> box(loops.size());
    for (size_t i = 0; i < loops.size(); ++i)
        box[i] = BoundingRect(loops[i].data(), int(loops[i].size()));
    std::vector<int> depth(loops.size(), 0);
    for (size_t i = 0; i < loops.size(); ++i)
        for (size_t j = 0; j < loops.size(); ++j) {
            // A loop can lie inside another just when its box does, which spares most pairs the
            // point tests.
            const CRect<float>& a = box[i];
            const CRect<float>& b = box[j];
            if (i == j || a.left < b.left || a.right > b.right || a.top < b.top || a.bottom > b.bottom)
                continue;
            bool outside = false, inside = false;
            for (size_t k = 0; k < loops[i].size() && !outside; ++k) {
                const int at = PointInPolygon(loops[i][k], loops[j].data(), int(loops[j].size()));
                outside = at == 0;
                inside = inside || at == 1;
            }
            // A loop whose points all lie on the other's rim has no point inside and is not
            // counted, so two identical loops are not nested in each other.
            depth[i] += inside && !outside ? 1 : 0;
        }
    // Three squares nested in each other have depths 0, 1 and 2. By nesting they turn as outline,
    // hole, outline; by winding the two inner ones keep the direction they came with.
    for (size_t i = 0; i < loops.size(); ++i)
        if ((!byWinding || depth[i] == 0) &&
            (Area2(loops[i].data(), int(loops[i].size())) > 0) != (depth[i] % 2 == 0))
            std::reverse(loops[i].begin(), loops[i].end());
    bool changed = loops.size() >= 2 && UniteRims(&loops);
    if (byWinding && !open.empty()) {
        // An open section that lies wholly in the material of the closed ones (on their rims
        // included: the walk over faces doubled in a shell stops where the copies part) adds
        // nothing to their union, and would cut through it.
        const size_t before = open.size();
        // This has to follow UniteRims, because InMaterial reads the direction of the loops to
        // tell outlines from holes.
        open.erase(std::remove_if(open.begin(), open.end(),
                                  [&loops](const std::vector<CPt2D<float>>& line) { return InMaterial(line, loops); }),
                   open.end());
        changed = changed || open.size() != before;
    }
    if (!changed)
        return;
    // The flags are rebuilt in the order of the new list, closed loops first and open lines after,
    // so that both vectors stay in step.
    closed->assign(loops.size(), true);
    closed->resize(loops.size() + open.size(), false);
    loops.insert(loops.end(), std::make_move_iterator(open.begin()), std::make_move_iterator(open.end()));
    polylines->swap(loops);
}

template <class T>
void SortContours(std::vector<std::vector<CPt3D<T>>>* contours)
{
    // Empty contours have to go first: the centroid below divides by the number of points.
    contours->erase(std::remove_if(contours->begin(), contours->end(),
                                   [](const std::vector<CPt3D<T>>& c) { return c.empty(); }),
                    contours->end());
    const size_t n = contours->size();
    std::vector<CPt3D<T>> centre(n);
    for (size_t i = 0; i < n; ++i) {
        // The sums run in double so that long contours with large coordinates don't lose digits
        // before the division.
        double sx = 0, sy = 0, sz = 0;
        for (const CPt3D<T>& p : (*contours)[i]) {
            sx += p.x;
            sy += p.y;
            sz += p.z;
        }
        const double m = double((*contours)[i].size());
        centre[i] = CPt3D<T>(T(sx / m), T(sy / m), T(sz / m));
    }
    // Exchange sort into ascending order. The centroids move along with their contours, otherwise
    // later comparisons would use the wrong ones. It takes a number of steps quadratic in the
    // contour count.
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n; ++j)
            if (Greater(centre[i], centre[j])) {
                (*contours)[i].swap((*contours)[j]);
                std::swap(centre[i], centre[j]);
            }
}

template <class T>
CMeshStack<T>& CMeshStack<T>::operator=(const CMesh<T>& mesh)
{
    // Assigning the object's own mesh part to itself is skipped, so SetMesh is not handed the mesh
    // it is about to replace.
    if (&mesh != static_cast<CMesh<T>*>(this))
        this->SetMesh(mesh);
    return *this;
}

template <class T>
CPt2D<T> CMeshStack<T>::Map(const CPt3D<T>& p) const
{
    // The product is formed in double and narrowed once. With axis 1 and scale 10 the point (1, 2,
    // 3) maps to (10, 30).
    return CPt2D<T>(T(double(Coord(p, AxisA())) * scale), T(double(Coord(p, AxisB())) * scale));
}

template <class T>
bool CMeshStack<T>::Gen(int axis_, bool hollow_, double scale_, double wallWidth_, double cellSize_,
                        const CSize3D<double>& sheet_, std::vector<CRing2D<T>>* parts, std::vector<CPt3D<int>>* index,
                        std::vector<T>* heights)
{
    parts->clear();
    index->clear();
    heights->clear();
    // The tests are written as "not greater than 0" so that a NaN fails them too. The outputs are
    // already cleared at this point.
    if (!(cellSize_ > 0) || !(wallWidth_ > 0) || !(scale_ > 0) || this->IsEmpty() || !(sheet_.width > 0) ||
        !(sheet_.height > 0) || !(sheet_.depth > 0))
        return false;
    // The axis is set before the extents are taken, because AxisA and AxisB depend on it.
    axis = axis_ <= 0 ? 0 : (axis_ >= 2 ? 2 : axis_);
    const CCube<T>& box = this->box;
    const double ea = double(BoxMax(box, AxisA())) - BoxMin(box, AxisA());
    const double eb = double(BoxMax(box, AxisB())) - BoxMin(box, AxisB());
    if (!std::isfinite(ea * scale_) || !std::isfinite(eb * scale_))
        return false;   // a scale beyond the float range leaves no grid to survey
    // A solid section gets at most about 1000 cells along each extent: an extent of 5000 with a
    // cell of 2 raises the cell to 5. A hollow one gets a cell no finer than a hundredth of the
    // wall: a wall of 10 with a cell of 0.05 raises it to 0.1.
    if (!hollow_) {
        for (double e : {ea, eb})
            if (cellSize_ * 1000 < e * scale_)
                cellSize_ = e * scale_ / 1000;
    } else if (cellSize_ * 100 < wallWidth_) {
        cellSize_ = wallWidth_ / 100;
    }
    // A thin wall on a large model would still ask for an enormous grid: enlarge the cell until
    // the grid holds at most kMaxSurveyCells.
    auto cellCount = [&](double c) { return (std::floor(ea * scale_ / c) + 2) * (std::floor(eb * scale_ / c) + 2); };
    if (cellCount(cellSize_) > double(kMaxSurveyCells)) {
        // The cell count falls with the square of the cell size, hence the root: four times the
        // bound doubles the cell. The two extra cells per direction can leave the count just above
        // the bound, and the minimum growth of 1 % then makes sure that the loop ends.
        while (cellCount(cellSize_) > double(kMaxSurveyCells))
            cellSize_ *= 1.0 + std::max(0.01, std::sqrt(cellCount(cellSize_) / double(kMaxSurveyCells)) - 1.0);
        ReportError("CMeshStack::Gen", "Dowel size enlarged to " + std::to_string(cellSize_) +
                                           " to keep the survey grid within bounds.");
    }
    hollow = hollow_;
    scale = scale_;
    wallWidth = wallWidth_;
    cellSize = cellSize_;
    sheet = sheet_;
    // BreakSlice, SortRing, CollectDowelInfo and GenDowel reach the caller's parts through this
    // pointer, so they can be called just between here and its reset.
    output = parts;

    // The pitch is converted from sheet units to mesh units: a sheet of 3 at scale 2 gives planes
    // 1.5 apart. A quotient that underflows to 0 is replaced by 1 so that the planes still
    // advance.
    T t = T(sheet.depth / scale);
    if (t == 0) t = 1;
    const T lo = BoxMin(box, axis);
    // The last plane stays at least half a pitch below the top. A box from 0 to 10 with pitch 3
    // has hi = 8.5 and is cut at 3 and 6; the plane at 9 is left out.
    const T hi = T(BoxMax(box, axis) - T(0.5) * t);
    // One extra cell covers the truncated fraction and another gives a margin: an extent of 10
    // with a cell of 4 gives 2 + 2 = 4 columns. CollectDowelInfo clips its rectangles to these
    // sizes.
    columns = int(ea * scale / cellSize) + 2;
    rows = int(eb * scale / cellSize) + 2;
    try {
        const size_t cells = size_t(columns) * size_t(rows);
        mask.assign(cells, 0);
        depth.assign(cells, 0);
        runs.assign(cells, {});
    } catch (const std::bad_alloc&) {
        mask.clear();
        depth.clear();
        runs.clear();
        output = nullptr;
        ReportError("CMeshStack::Gen", "Insufficient memory.");
        return false;
    }

    CAxisSlicer<T> slicer(*this, axis);
    std::vector<std::vector<CPt3D<T>>> contours;
    std::vector<CRing2D<T>> regions;
    int slice = 0;
    // The slice number advances at planes without material too, so a gap in the model breaks the
    // dowel runs there.
    for (T p = lo + t; p <= hi; ++slice) {
        slicer.Section(p, &contours, true);
        SortContours(&contours);
        GenIRim(contours, T(wallWidth), &regions, true);
        for (int n = 0; n < int(regions.size()); ++n) {
            // Copied before the region is broken, because BreakSlice may empty it and SortRing
            // needs the unbroken outline.
            const std::vector<CPt2D<T>> outline = regions[n].ORim();
            const int first = int(parts->size());
            BreakSlice(slice, regions[n]);
            const int added = int(parts->size()) - first;
            if (added < 2) {
                if (added == 1) index->push_back(CPt3D<int>(slice, n, -1));
            } else {
                // Must come before CollectDowelInfo, which stores part indices: swapping parts
                // afterwards would send the holes to the wrong pieces.
                SortRing(outline, first);
                for (int j = 0; j < added; ++j)
                    index->push_back(CPt3D<int>(slice, n, j));
            }
            CollectDowelInfo(slice, first);
            // One height per part, to match the entries just added to index; a region that yields
            // no part adds to neither.
            heights->insert(heights->end(), size_t(added), T(scale * p));
        }
        const T next = p + t;
        // In float, 16777216 + 1 is again 16777216; without this exit the loop would cut the same
        // plane forever.
        if (!(next > p)) break;   // the pitch vanishes against the coordinates
        p = next;
    }
    // The dowels have to wait for the last slice, as a run may continue up to it. The survey
    // arrays are of no use afterwards and give their memory back.
    GenDowel();
    mask.clear();
    mask.shrink_to_fit();
    depth.clear();
    depth.shrink_to_fit();
    runs.clear();
    runs.shrink_to_fit();
    output = nullptr;
    return !parts->empty();
}

template <class T>
void CMeshStack<T>::GenIRim(const std::vector<std::vector<CPt3D<T>>>& contours, T width,
                            std::vector<CRing2D<T>>* regions, bool byWinding)
{
    regions->clear();
    // Contours closing within a small fraction of the model count as closed: a whole-model
    // threshold would close open sections across the model.
    const CCube<T>& b = this->box;
    const double g = 1e-3 * std::max({double(b.x1) - b.x0, double(b.y1) - b.y0, double(b.z1) - b.z0});
    std::vector<std::vector<CPt2D<T>>> polylines;
    std::vector<bool> closed;
    for (const std::vector<CPt3D<T>>& c : contours) {
        if (c.empty()) continue;
        const double gap = Distance(c.front(), c.back());
        const bool isClosed = gap < g;
        // A closed contour ends near its first point, and that last point is dropped below. It
        // therefore needs four points to leave a triangle, while an open one needs three.
        if (int(c.size()) < (isClosed ? 4 : 3)) continue;
        const size_t n = isClosed ? c.size() - 1 : c.size();
        std::vector<CPt2D<T>> poly(n);
        for (size_t i = 0; i < n; ++i)
            poly[i] = Map(c[i]);
        // An outline's Area2 is positive: it runs clockwise about the axis seen from its plus
        // side, against a contour round material. Along y the map (x, z) shows the plane from
        // its minus side, where that contour already runs the outlines' way.
        if (byWinding && axis != 1)
            std::reverse(poly.begin(), poly.end());
        // The two vectors are filled together, as the calls below pair each polyline with the flag
        // at the same index.
        polylines.push_back(std::move(poly));
        closed.push_back(isClosed);
    }
    // A section through a pinch of the mesh passes a point twice: its loops, cut there, nest as
    // outline and hole instead of one rim touching itself. Loops of no width make no part.
    CutAtRepeatedPoints(&polylines, &closed);
    DropSpeckLoops(&polylines, &closed, hollow);
    UniteShellSections(&polylines, &closed, byWinding);
    std::vector<std::vector<int>> groups;
    GenerateRing(&polylines, closed, regions, &groups);
    if (!hollow) return;
    for (size_t r = 0; r < regions->size(); ++r) {
        CRing2D<T>& region = (*regions)[r];
        // Small holes are removed first, so that a region with no other holes still gets its wall.
        // A region that keeps a hole is not hollowed further.
        region.RemoveSmallIRim(0.01);
        if (region.CountIRim() == 0) {
            // The first entry of a region's group is taken as the polyline of its outer rim and
            // looks up whether that was closed. Without an entry the rim counts as closed.
            const bool outerClosed = r < groups.size() && !groups[r].empty() ? bool(closed[size_t(groups[r][0])]) : true;
            region.GenIRim(width, outerClosed, nullptr);
        }
    }
    // The section of an open surface that doubles back on itself gives no wall: no part.
    regions->erase(std::remove_if(regions->begin(), regions->end(),
                                  [](const CRing2D<T>& region) { return IsSpeck(region.ORim()); }),
                   regions->end());
}

template <class T>
void CMeshStack<T>::BreakSlice(int slice, CRing2D<T>& region)
{
    // The number bounds the depth of the recursion. A region that reaches it goes to the output at
    // whatever size it has.
    BreakSlice(slice, region, 64);
}

template <class T>
void CMeshStack<T>::BreakSlice(int slice, CRing2D<T>& region, int depthLeft)
{
    const CRect<T> r = region.BoundingRect();
    const double rw = double(r.right) - r.left, rh = double(r.bottom) - r.top;
    const double W = sheet.width, H = sheet.height;
    std::vector<CRing2D<T>> pieces;
    // Either orientation will do, so a piece may need a quarter turn to lie on the sheet.
    const bool fits = (rw <= W && rh <= H) || (rw <= H && rh <= W);
    if (!fits && depthLeft > 0) {
        // The cut falls on a grid of half the sheet's shorter side m, nearest the region's middle;
        // odd slices use a grid shifted by m / 4, so the joints of neighbouring layers don't line
        // up. With m = 100 and a region from 0 to 260, t is 2.6: an even slice cuts at 3 * 50 =
        // 150, an odd one at 2.5 * 50 = 125. A region that doesn't fit is longer than m, and the
        // cut lies within m / 4 of its middle, so it always passes through the region.
        const double m = std::min(W, H);
        const bool vertical = rw > rh;
        const double t = double(vertical ? T(r.left + r.right) : T(r.top + r.bottom)) / m;
        const double k = slice % 2 == 0 ? RoundHalfAway(t) : RoundHalfAway(t - 0.5) + 0.5;
        const double c = k * m / 2;
        region.Split(vertical ? 1 : 0, vertical ? 0 : 1, c, &pieces);
    }
    // Taken when no cut was tried or Split left the region its outer rim. Swap hands the rims over
    // and leaves the region with the content of the new, empty part.
    if (!region.ORim().empty()) {
        output->emplace_back();
        output->back().Swap(region);
    }
    for (CRing2D<T>& piece : pieces)
        BreakSlice(slice, piece, depthLeft - 1);
}

template <class T>
void CMeshStack<T>::SortRing(const std::vector<CPt2D<T>>& outline, int first) const
{
    std::vector<CRing2D<T>>& parts = *output;
    const int count = int(parts.size()) - first;
    // One or two pieces stay as BreakSlice appended them.
    if (count < 3) return;
    // The key is the index of the first outline corner that the piece still has, compared exactly.
    // A piece from the middle that has no corner of the outline keeps the key no and sorts to the
    // end.
    const int no = int(outline.size());
    std::vector<int> key(size_t(count), no);
    for (int k = 0; k < count; ++k) {
        const std::vector<CPt2D<T>>& rim = parts[size_t(first + k)].ORim();
        for (int i = 0; i < no && key[k] == no; ++i)
            if (std::find(rim.begin(), rim.end(), outline[size_t(i)]) != rim.end())
                key[k] = i;
    }
    for (int i = 0; i < count; ++i)
        for (int j = i + 1; j < count; ++j)
            if (key[i] > key[j]) {
                std::swap(key[i], key[j]);
                parts[size_t(first + i)].Swap(parts[size_t(first + j)]);
            }
    // Pieces of an outline that runs the other way round are reversed, so the order has the same
    // sense for every region.
    if (Area2(outline.data(), no) < 0)
        std::reverse(parts.begin() + first, parts.end());
    // The start is the piece whose middle rim point has the smallest x. Rotating keeps the cyclic
    // order: A, B, C, D with x of 5, 2, 7, 4 become B, C, D, A.
    int best = 0;
    T bestX = 0;
    for (int k = 0; k < count; ++k) {
        const std::vector<CPt2D<T>>& rim = parts[size_t(first + k)].ORim();
        if (rim.empty()) continue;
        const T x = rim[rim.size() / 2].x;
        if (k == 0 || x < bestX) {
            best = k;
            bestX = x;
        }
    }
    std::rotate(parts.begin() + first, parts.begin() + first + best, parts.end());
}

template <class T>
void CMeshStack<T>::CollectDowelInfo(int slice, int first)
{
    const CCube<T>& box = this->box;
    const T ox = T(-scale * BoxMin(box, AxisA())), oy = T(-scale * BoxMin(box, AxisB()));
    for (int k = first; k < int(output->size()); ++k) {
        // Works on a copy, since the part itself must keep its sheet coordinates. The shift and
        // the rescale put the box minimum at 0 and make one cell one unit; OneDowel undoes both.
        CRing2D<T> grid = (*output)[size_t(k)];
        grid.Offset(ox, oy);
        grid.Rescale(1.0 / cellSize, 1.0 / cellSize, CPt2D<T>(0, 0));
        const CRect<T> b = grid.BoundingRect();
        // Right and bottom are exclusive. A part from 3 to 7.5 cells gets the columns 3 to 8, as
        // far as the grid has them.
        const CRect<int> rect =
            CRect<int>(int(b.left), int(b.top), int(b.right) + 2, int(b.bottom) + 2) & CRect<int>(0, 0, columns, rows);
        if (rect.left >= rect.right || rect.top >= rect.bottom) continue;
        ImgMaskRing<char, T>(mask.data(), columns, rows, rect, grid);
        ImgDistTrans(mask.data(), columns, rows, rect, depth.data(), columns, rows, rect,
                     binder2nd<std::equal_to<char>>(std::equal_to<char>(), char(1)));
        for (int y = rect.top; y < rect.bottom; ++y)
            for (int x = rect.left; x < rect.right; ++x) {
                const size_t cell = size_t(x) + size_t(y) * size_t(columns);
                const int64_t d = depth[cell];
                if (d <= 50) continue;
                std::vector<SRun>& list = runs[cell];
                // A run grows just when its last slice is the one before this. A cell deep enough
                // in slices 4, 5 and 7 gives the runs 4 to 5 and 7 to 7. Each step adds exactly
                // one part, so parts[i] belongs to slice slices.x + i, on which GenDowel relies.
                if (list.empty() || list.back().slices.y != slice - 1) {
                    SRun run;
                    run.depthSum = d;
                    run.slices = CPt2D<int>(slice, slice);
                    run.parts.push_back(k);
                    list.push_back(std::move(run));
                } else {
                    SRun& run = list.back();
                    run.depthSum += d;
                    run.slices.y = slice;
                    run.parts.push_back(k);
                }
            }
    }
}

template <class T>
void CMeshStack<T>::GenDowel()
{
    // The distance kept between dowels, in cells: a fifth of the sheet's shorter side, rounded, at
    // least 1. A side of 100 with a cell of 4 gives 5.
    int s = int(T(std::min(sheet.width, sheet.height)) * 0.2 / cellSize + 0.5);
    if (s < 1) s = 1;
    std::vector<SDowel> candidates;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x)
            for (const SRun& run : runs[size_t(x) + size_t(y) * size_t(columns)])
                if (run.slices.y - run.slices.x > 5)
                    candidates.emplace_back(run.depthSum / (run.slices.y - run.slices.x + 1), CPt2D<int>(x, y),
                                            run.slices, run.parts);
    // Deepest first; being stable, the sort leaves equal depths in grid order, so the same input
    // gives the same dowels.
    std::stable_sort(candidates.begin(), candidates.end(), CmpDist());

    struct SBox {
        int x0, y0, z0, x1, y1, z1;
    };
    // Each placed dowel blocks 2s + 1 cells each way around its own, with all upper bounds
    // exclusive.
    std::vector<SBox> boxes;
    // Candidates still to examine, the next one at the back.
    std::vector<SDowel> pending(candidates.rbegin(), candidates.rend());
    while (!pending.empty()) {
        SDowel d = std::move(pending.back());
        pending.pop_back();
        const int first = d.slices.x, last = d.slices.y;
        // Tested again because the trimming below can shorten a run too far.
        if (last - first <= 5) continue;
        const int x = d.cell.x, y = d.cell.y;
        const SBox* hit = nullptr;
        for (const SBox& b : boxes)
            if (b.x0 <= x && x < b.x1 && b.y0 <= y && y < b.y1 && b.z0 < last && first + 1 < b.z1) {
                hit = &b;
                break;
            }
        if (hit) {
            // The run is cut back to what lies beyond the box. A box from slice 8 to exclusive 11
            // splits a run 0 to 20 into 0 to 8 and 10 to 20. Both just miss the overlap test
            // against that box, so the same box can't hit them again and the loop ends. A run that
            // reaches past the box at neither end matches no branch and is dropped.
            const int z0 = hit->z0, z1 = hit->z1;
            if (first + 1 < z0 && z1 < last) {
                // The upper piece is built while d still has all its parts; the lower one then
                // cuts them down. Each list is trimmed to its new slices so that indices and
                // slices still agree.
                SDowel upper(d.key, d.cell, CPt2D<int>(z1 - 1, last),
                             std::vector<int>(d.parts.begin() + (z1 - 1 - first), d.parts.end()));
                d.slices = CPt2D<int>(first, z0);
                d.parts.resize(size_t(z0 - first + 1));
                pending.push_back(std::move(d));
                pending.push_back(std::move(upper));
            } else if (first + 1 < z0 && last <= z1) {
                d.slices = CPt2D<int>(first, z0);
                d.parts.resize(size_t(z0 - first + 1));
                pending.push_back(std::move(d));
            } else if (first + 1 >= z0 && z1 < last) {
                d.parts.erase(d.parts.begin(), d.parts.begin() + (z1 - 1 - first));
                d.slices = CPt2D<int>(z1 - 1, last);
                pending.push_back(std::move(d));
            }
            continue;
        }
        boxes.push_back({x - s, y - s, first + 2, x + s + 1, y + s + 1, last - 1});
        CPt2D<T> square[4];
        OneDowel(d, square);
        // The first and last slice of the run get no hole, which closes the dowel off at both
        // ends.
        for (size_t k = 1; k + 1 < d.parts.size(); ++k)
            (*output)[size_t(d.parts[k])].AddIRim(square, 4);
    }
}

template <class T>
void CMeshStack<T>::OneDowel(const SDowel& dowel, CPt2D<T>* square) const
{
    const double c = cellSize;
    const int i = dowel.cell.x, j = dowel.cell.y;
    // The corner of the survey grid in sheet units. With a cell size of 4.7 and this corner at x =
    // 10, column 3 spans 24.1 to 28.8.
    const CPt2D<T> o(T(scale * BoxMin(this->box, AxisA())), T(scale * BoxMin(this->box, AxisB())));
    square[0] = CPt2D<T>(T(i * c), T(j * c)) + o;
    square[1] = CPt2D<T>(T((i + 1) * c), T(j * c)) + o;
    square[2] = CPt2D<T>(T((i + 1) * c), T((j + 1) * c)) + o;
    square[3] = CPt2D<T>(T(i * c), T((j + 1) * c)) + o;
}

template <class T>
void CMeshStack<T>::GenORim(const std::vector<std::vector<CPt3D<T>>>& contours, T width,
                            std::vector<CRing2D<T>>* regions)
{
    regions->clear();
    std::vector<std::vector<CPt2D<T>>> outlines;
    for (const std::vector<CPt3D<T>>& c : contours) {
        if (c.size() <= 2) continue;
        std::vector<CPt2D<T>> poly(c.size());
        for (size_t i = 0; i < c.size(); ++i)
            poly[i] = CPt2D<T>(T(double(c[i].x) * scale), T(double(c[i].y) * scale));
        const int n = int(poly.size());
        std::vector<CPt2D<T>> frame;
        // The direction of the shift depends on which way the contour runs, so that the frame lies
        // on the same side for both.
        ShiftCurve(poly.data(), n, true, &width, 1, Area2(poly.data(), n) >= 0, &frame);
        // Tested before either list grows, which keeps outlines[i] the frame of regions[i].
        if (frame.size() < 3) continue;
        outlines.push_back(std::move(frame));
        regions->emplace_back();
        regions->back().AddIRim(&poly);
    }
    // Frames that merge become one region that collects the contours of both as inner rims. The
    // region merged away stays in the list, empty, so callers have to expect empty entries.
    for (size_t i = 0; i < regions->size(); ++i) {
        if (outlines[i].empty()) continue;
        for (size_t j = i + 1; j < regions->size(); ++j) {
            if (!MergePolygon(&outlines[i], &outlines[j])) continue;
            outlines[j].clear();
            CRing2D<T>& rj = (*regions)[j];
            for (int h = 0; h < rj.CountIRim(); ++h)
                (*regions)[i].AddIRim(&rj.IRim(h));
            rj.Clear();
            // The grown outline may now meet one that was passed over before: if 0 meets 2 and
            // just 2 meets 1, then 1 is found in the second scan.
            j = i;   // scan again from i + 1
        }
        (*regions)[i].SetORim(&outlines[i]);
    }
}

// GenIRim passes its polylines to UniteShellSections, which takes float points, so the class can't
// be instantiated for double as it stands.
template void SortContours<float>(std::vector<std::vector<CPt3D<float>>>*);
template class CMeshStack<float>;

}  // namespace QOR
