/*
 * Turns a mesh into flat sheet parts that slot into one another: layers across the height and
 * upright sheets, which stand parallel or fan out as spokes. Generate first sections the layers,
 * because the upright sections need layerOffsets to record in crossPts where their outlines meet a
 * layer. The slots then go into the upright parts, and the depth left for the layer at such a
 * crossing is stored in crossDepths, which the layer slots read afterwards. Last come hollowing
 * and breaking to sheet size. Both families work in one scaled frame turned by tilt about y, so a
 * height in an upright part compares directly with a layer's offset.
 */
#include "Fabricate/MeshHash.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "Fabricate/MeshStack.h"
#include "Geom2D/Crossing.h"
#include "Geom2D/PolyEdit.h"
#include "Geom2D/Polygon.h"
#include "Geom2D/SimpleOutlines.h"
#include "Geom2D/Triangulate.h"
#include "Mesh/Geom3D.h"
#include "Mesh/Ring3D.h"

namespace QOR {

namespace {

// Intersections of a line with the rims of a part. A negative rim means the outer one, otherwise
// it is an inner rim's index. The ring field serves two purposes here: PairIntsec keeps the
// partner's index in it, and the slot methods then overwrite it in the middle list with the index
// of a crossing in crossPts, -1 for none.
template <class T>
using Records = std::vector<SIntsec<T>>;

// Replaces the rim vertices after e1 up to and including e2 by the four slot points; returns
// the change of the vertex count, or INT_MIN (rim unchanged) for edges out of order or range.
template <class T>
int InsertSlot(std::vector<CPt2D<T>>* rim, int e1, int e2, const CPt2D<T>* pts)
{
    // Edge i starts at vertex i, so the points go in behind the start of e1 and replace the
    // vertices up to the start of e2. With e1 = 5 and e2 = 7, vertices 6 and 7 go, four come, and
    // the result is 2. With e1 = e2 nothing is erased and the result is 4.
    if (e1 < 0 || e2 < e1 || e2 >= int(rim->size())) return INT_MIN;
    rim->erase(rim->begin() + e1 + 1, rim->begin() + e2 + 1);
    rim->insert(rim->begin() + e1 + 1, pts, pts + 4);
    return 4 - (e2 - e1);
}

// Shifts by delta the edges above e of the records from position `from` on that lie on the rim.
template <class T>
void ShiftEdges(Records<T>* list, size_t from, int rim, int e, int delta)
{
    // Edge e keeps its number because its start vertex stays in place; the ones above it move with
    // the vertices behind the slot. Without this, later slots on the same rim would be inserted at
    // stale positions.
    for (size_t k = from; k < list->size(); ++k) {
        SIntsec<T>& r = (*list)[k];
        if (r.rim == rim && r.edge > e) r.edge += delta;
    }
}

// Null for an index past the inner rims, so callers have to test the result before they use it.
template <class T>
std::vector<CPt2D<T>>* RimOf(CRing2D<T>* part, int rim)
{
    if (rim < 0) return &part->ORim();
    return rim < part->CountIRim() ? &part->IRim(rim) : nullptr;
}

template <class T>
const std::vector<CPt2D<T>>* RimOf(const CRing2D<T>& part, int rim)
{
    if (rim < 0) return &part.ORim();
    return rim < part.CountIRim() ? &part.IRim(rim) : nullptr;
}

// Rotates the rim so that its first vertex is the first one with the largest coordinate
// (x when byX, else y).
template <class T>
void StartAtLargest(std::vector<CPt2D<T>>* rim, bool byX)
{
    if (rim->empty()) return;
    size_t best = 0;
    for (size_t i = 1; i < rim->size(); ++i)
        if (byX ? (*rim)[i].x > (*rim)[best].x : (*rim)[i].y > (*rim)[best].y) best = i;
    std::rotate(rim->begin(), rim->begin() + long(best), rim->end());
}

template <class T>
double Sign(T v)
{
    return v > 0 ? 1.0 : (v < 0 ? -1.0 : 0.0);
}

// Every piece of the region cut by the line, the rest left in the region included; empty when
// the line cuts nothing.
template <class T>
std::vector<CRing2D<T>> SplitAll(CRing2D<T> region, double a, double b, double c)
{
    // region is a copy, so the caller's part stays whole. The remainder is added only when
    // something was split off, which lets callers read an empty result as "not cut" rather than
    // "nothing left".
    std::vector<CRing2D<T>> pieces;
    region.Split(a, b, c, &pieces);
    if (!pieces.empty() && !region.ORim().empty()) pieces.push_back(std::move(region));
    return pieces;
}

// The middle of the bounding box along the horizontal axis decides on which side of a cutting line
// a piece lies, since after a cut its edge lies on that line itself.
template <class T>
T CentreU(const CRing2D<T>& r)
{
    const CRect<T> b = r.BoundingRect();
    return (b.left + b.right) / 2;
}

}  // namespace

template <class T>
CMeshHash<T>::~CMeshHash()
{
    ClearTree();
}

// The pointer is set to null as well as freed, because FindSurfIntsec builds a new tree when it
// finds none. A tree left over from an earlier run would answer with indices into a crossPts that
// has since been refilled.
template <class T>
void CMeshHash<T>::ClearTree()
{
    delete crossTree;
    crossTree = nullptr;
}

// Results and settings of the previous mesh are dropped first, even on self-assignment; the
// geometry is copied only from a different object.
template <class T>
CMeshHash<T>& CMeshHash<T>::operator=(const CMesh<T>& mesh)
{
    Reset();
    if (&mesh != static_cast<CMesh<T>*>(this))
        this->SetMesh(mesh);
    return *this;
}

// Drops the pointers to the caller's lists without touching the lists, which this class does not
// own, and empties the working data that one run builds up.
template <class T>
void CMeshHash<T>::Reset()
{
    hollow = true;
    radial = false;
    layers = sheets = 0;
    scale = wallWidth = tolerance = 0;
    sheet = CSize3D<double>();
    centre = CPt2D<double>(0, 0);
    vParts = nullptr;
    vPlace = nullptr;
    vOffsets = nullptr;
    vAngles = nullptr;
    hParts = nullptr;
    hPlace = nullptr;
    hOffsets = nullptr;
    ClearTree();
    midU.clear();
    planeOffsets.clear();
    layerOffsets.clear();
    planeAngles.clear();
    crossPts.clear();
    crossDepths.clear();
}

// Height at which layer k crosses the z axis. The box height, widened by the rise of a tilted
// plane across the box, is divided into count + 1 steps, so an untilted layer does not fall on the
// bottom or the top. With no tilt, a height of 100 and 4 layers, the step is 20 and the layers lie
// 20, 40, 60 and 80 above z0.
template <class T>
double CMeshHash<T>::HorizontalLevel(int k, int count, double a) const
{
    const CCube<T>& b = this->box;
    const double ex = double(b.x1) - b.x0, ez = double(b.z1) - b.z0, t = std::tan(a);
    const double step = (ez + std::fabs(t) * ex) / (count + 1);
    double h = b.z0 + step + k * step;
    if (a > 0) h -= t * ex;
    return h;
}

// The counterpart of HorizontalLevel for upright planes: the x at which plane i crosses the x
// axis. The width is widened by the sideways run of a tilted plane over the box height; 3 untilted
// planes over a width of 80 stand 20, 40 and 60 from x0.
template <class T>
double CMeshHash<T>::VerticalPosition(int i, int count, double a) const
{
    const CCube<T>& b = this->box;
    const double ex = double(b.x1) - b.x0, ez = double(b.z1) - b.z0, t = std::tan(a);
    const double step = (ex + std::fabs(t) * ez) / (count + 1);
    double x = b.x0 + step + i * step;
    if (a < 0) x += t * ez;
    return x;
}

// Cuts the mesh with one plane and builds flat regions from the contours, in the coordinates that
// map gives. Beside the regions it reports whether the outer contour of each was closed and the
// horizontal range of the section, from which VerticalRegions takes the middle. out is reused
// between planes, so its lists are emptied first.
template <class T>
template <class F>
void CMeshHash<T>::Section(const CPt3D<T>& normal, const CPt3D<T>& point, F map, bool banded, SSection* out) const
{
    out->regions.clear();
    out->outerClosed.clear();
    std::vector<std::vector<CPt3D<T>>> contours;
    std::vector<std::vector<int>> faceIds;
    this->IntsecPlane(normal, point, &contours, nullptr, &faceIds);
    // Each contour turns as its faces wind it, counter-clockwise about the normal round material;
    // a closed one they give no way is emptied, and the sort drops it.
    this->TurnSectionByFaces(normal, &contours, &faceIds);
    SortContours(&contours);
    const CCube<T>& b = this->box;
    const double extent = std::max({double(b.x1) - b.x0, double(b.y1) - b.y0, double(b.z1) - b.z0});
    const double g = 0.001 * extent;
    // An outline's Area2 is positive: seen from the normal's side, with the map's axes right-
    // handed about it, it runs clockwise, against a contour round material. A map that shows
    // the plane from behind (mirrored) already has the contours running the outlines' way.
    bool mirrored = false;
    {
        const CPt3D<double> n(normal.x, normal.y, normal.z);
        auto cross = [](const CPt3D<double>& a, const CPt3D<double>& c) {
            return CPt3D<double>(a.y * c.z - a.z * c.y, a.z * c.x - a.x * c.z, a.x * c.y - a.y * c.x);
        };
        // u and v span the plane and form a right-handed set with the normal. The helper axis
        // changes when the normal is close to z, where the cross product would shrink towards
        // zero. Both vectors are as long as the model's extent, so the differences of the mapped
        // points stay well above the rounding of T.
        CPt3D<double> u = cross(n, std::fabs(n.z) < 0.9 ? CPt3D<double>(0, 0, 1) : CPt3D<double>(1, 0, 0));
        const double lu = u.Norm();
        if (lu > 0) {
            u = CPt3D<double>(u.x / lu * extent, u.y / lu * extent, u.z / lu * extent);
            const CPt3D<double> v = cross(n, u);
            auto at = [&](const CPt3D<double>& d) {
                return map(CPt3D<T>(T(point.x + d.x), T(point.y + d.y), T(point.z + d.z)));
            };
            const CPt2D<T> o = at(CPt3D<double>()), pu = at(u), pv = at(v);
            mirrored = (double(pu.x) - o.x) * (double(pv.y) - o.y) - (double(pu.y) - o.y) * (double(pv.x) - o.x) < 0;
        }
    }
    std::vector<std::vector<CPt2D<T>>> polys;
    std::vector<bool> closed;
    out->uMin = out->uMax = contours.empty() ? T(0) : map(contours[0][0]).x;
    for (const std::vector<CPt3D<T>>& c : contours) {
        // A contour counts as closed when its ends are nearer than a thousandth of the largest box
        // side. Its last point then repeats the first and is left out below, so a closed contour
        // needs 4 points to have 3 distinct ones, while an open one needs 3.
        const bool isClosed = Distance(c.front(), c.back()) < g;
        if (int(c.size()) < (isClosed ? 4 : 3)) continue;
        const size_t n = isClosed ? c.size() - 1 : c.size();
        std::vector<CPt2D<T>> poly(n);
        for (size_t i = 0; i < n; ++i) {
            poly[i] = map(c[i]);
            out->uMin = std::min(out->uMin, poly[i].x);
            out->uMax = std::max(out->uMax, poly[i].x);
        }
        if (!mirrored)
            std::reverse(poly.begin(), poly.end());
        polys.push_back(std::move(poly));
        closed.push_back(isClosed);
    }
    // A section through a pinch of the mesh passes a point twice: its loops, cut there, nest as
    // outline and hole instead of one rim touching itself. Loops of no width make no part.
    CutAtRepeatedPoints(&polys, &closed);
    DropSpeckLoops(&polys, &closed, banded);
    UniteShellSections(&polys, &closed, true);
    std::vector<std::vector<int>> groups;
    GenerateRing(&polys, closed, &out->regions, &groups);
    for (size_t r = 0; r < out->regions.size(); ++r)
        out->outerClosed.push_back(r < groups.size() && !groups[r].empty() ? bool(closed[size_t(groups[r][0])]) : true);
}

// Checks and stores the settings. The tests come before Reset, so a rejected call leaves the
// stored state as it was; written as !(x > 0), they turn away NaN too. Layer and sheet counts are
// raised to at least 1 and the tilt is limited to 45 degrees either way, which keeps its tangent
// within 1.
template <class T>
bool CMeshHash<T>::Start(bool hollow_, int layers_, int sheets_, double tilt_, double scale_, double wallWidth_,
                         double tolerance_, const CSize3D<double>& sheet_)
{
    if (!(wallWidth_ > 0) || !(scale_ > 0) || this->IsEmpty() || !(sheet_.width > 0) || !(sheet_.height > 0) ||
        !(sheet_.depth > 0))
        return false;
    const double T3 = sheet_.depth;
    // The slot methods use half the sheet depth less the tolerance as half the slot width, which
    // has to stay positive. For a depth of 3, a tolerance of 2 becomes 1.47 and leaves a half
    // width of 0.03; -2 becomes -1.47, for a half width of 2.97.
    if (std::fabs(tolerance_) >= 0.5 * T3) tolerance_ = Sign(tolerance_) * 0.49 * T3;
    Reset();
    hollow = hollow_;
    layers = std::max(layers_, 1);
    sheets = std::max(sheets_, 1);
    tilt = std::clamp(tilt_, -M_PI / 4, M_PI / 4);
    scale = scale_;
    wallWidth = wallWidth_;
    tolerance = tolerance_;
    sheet = sheet_;
    return true;
}

template <class T>
bool CMeshHash<T>::GenOrtho(bool hollow_, int layers_, int sheets_, double tilt_, double scale_, double wallWidth_,
                            double tolerance_, const CSize3D<double>& sheet_, std::vector<CRing2D<T>>* vParts_,
                            std::vector<CPt3D<int>>* vPlace_, std::vector<T>* vOffsets_,
                            std::vector<CRing2D<T>>* hParts_, std::vector<CPt3D<int>>* hPlace_,
                            std::vector<T>* hOffsets_)
{
    return Generate(false, hollow_, layers_, sheets_, tilt_, scale_, wallWidth_, tolerance_, sheet_,
                    CPt2D<double>(0, 0), vParts_, vPlace_, vOffsets_, nullptr, hParts_, hPlace_, hOffsets_);
}

template <class T>
bool CMeshHash<T>::GenRadial(bool hollow_, int layers_, int sheets_, double tilt_, double scale_, double wallWidth_,
                             double tolerance_, const CSize3D<double>& sheet_, const CPt2D<double>& centre_,
                             std::vector<CRing2D<T>>* vParts_, std::vector<CPt3D<int>>* vPlace_,
                             std::vector<T>* vOffsets_, std::vector<double>* vAngles_,
                             std::vector<CRing2D<T>>* hParts_, std::vector<CPt3D<int>>* hPlace_,
                             std::vector<T>* hOffsets_)
{
    return Generate(true, hollow_, layers_, sheets_, tilt_, scale_, wallWidth_, tolerance_, sheet_, centre_, vParts_,
                    vPlace_, vOffsets_, vAngles_, hParts_, hPlace_, hOffsets_);
}

// Common body of GenOrtho and GenRadial. The caller's lists are emptied before the settings are
// checked, so false comes with empty lists. Their addresses are kept in members while the steps
// run and set to null at the end, so no pointer to a caller's list outlives the call. vAngles_ may
// be null only when radial_ is false.
template <class T>
bool CMeshHash<T>::Generate(bool radial_, bool hollow_, int layers_, int sheets_, double tilt_, double scale_,
                            double wallWidth_, double tolerance_, const CSize3D<double>& sheet_,
                            const CPt2D<double>& centre_, std::vector<CRing2D<T>>* vParts_,
                            std::vector<CPt3D<int>>* vPlace_, std::vector<T>* vOffsets_,
                            std::vector<double>* vAngles_, std::vector<CRing2D<T>>* hParts_,
                            std::vector<CPt3D<int>>* hPlace_, std::vector<T>* hOffsets_)
{
    vParts_->clear();
    vPlace_->clear();
    vOffsets_->clear();
    if (radial_)
        vAngles_->clear();
    hParts_->clear();
    hPlace_->clear();
    hOffsets_->clear();
    if (!Start(hollow_, layers_, sheets_, tilt_, scale_, wallWidth_, tolerance_, sheet_))
        return false;
    if (radial_) {
        radial = true;
        centre = centre_;
        vAngles = vAngles_;
    }
    vParts = vParts_;
    vPlace = vPlace_;
    vOffsets = vOffsets_;
    hParts = hParts_;
    hPlace = hPlace_;
    hOffsets = hOffsets_;
    // The order of the steps matters. The upright sections need the layer offsets, and spokes have
    // to lose their hub before they are slotted. VSlot writes the crossing depths that the layer
    // slots read. Hollowing follows the slotted outlines, and breaking comes last because the slot
    // methods expect parts that have not yet been divided to sheet size.
    HConto();
    if (radial_) {
        VContoRadial();
        CutVContoRadial();
    } else {
        VContoOrtho();
    }
    CutVIRimForAsm();
    VSlot();
    if (radial_)
        HSlotRadial();
    else
        HSlotOrtho();
    HIRim();
    BreakHConto();
    BreakVConto();
    ClearTree();
    vParts = hParts = nullptr;
    vPlace = hPlace = nullptr;
    vOffsets = hOffsets = nullptr;
    vAngles = nullptr;
    return true;
}

// ---- Sections -------------------------------------------------------------------------------

template <class T>
void CMeshHash<T>::HConto()
{
    // The layer frame has x * ca + z * sa as its first axis and y as its second. c2 is the centre
    // of the box in that frame, handed to GenIRim for contours that are not closed.
    layerOffsets.assign(size_t(layers), 0);
    const double a = tilt, ca = std::cos(a), sa = std::sin(a);
    const CPt3D<T> normal(T(-sa), 0, T(ca));
    const CCube<T>& b = this->box;
    const double cx = (double(b.x0) + b.x1) / 2, cy = (double(b.y0) + b.y1) / 2, cz = (double(b.z0) + b.z1) / 2;
    CPt2D<T> c2(T((cx * ca + cz * sa) * scale), T(cy * scale));
    auto map = [&](const CPt3D<T>& p) {
        return CPt2D<T>(T((p.x * ca + p.z * sa) * scale), T(p.y * scale));
    };
    SSection sec;
    for (int k = 0; k < layers; ++k) {
        const double h = HorizontalLevel(k, layers, a);
        // Distance of the plane from the origin along its normal, scaled: the point (0, 0, h)
        // times the normal gives h * ca. Upright parts use this same quantity as their vertical
        // coordinate, so a layer appears in them as the horizontal line y = offset.
        const T offset = T(h * scale * ca);
        Section(normal, CPt3D<T>(0, 0, T(h)), map, true, &sec);
        int placed = 0;
        for (size_t j = 0; j < sec.regions.size(); ++j) {
            CRing2D<T>& region = sec.regions[j];
            if (hollow) region.RemoveSmallIRim(0.01);
            if (!sec.outerClosed[j]) region.GenIRim(T(wallWidth), false, &c2);
            // Repeated because GenIRim may just have added inner rims that are too small to keep.
            if (hollow) region.RemoveSmallIRim(0.01);
            // The section of an open surface that doubles back on itself gives no wall: no part.
            if (IsSpeck(region.ORim())) continue;
            hParts->push_back(std::move(region));
            // The place holds the layer, the number of the region within it and -1 for "not
            // broken". placed advances only for regions that are kept, so the numbers have no
            // gaps; BreakParts later replaces the -1 in parts that end up in several pieces.
            hPlace->emplace_back(k, placed++, -1);
            hOffsets->push_back(offset);
        }
        layerOffsets[size_t(k)] = offset;
    }
}

// Turns the regions of one upright plane into parts and records where their outlines cross the
// layers. d is the plane's offset, and angle is its direction when it is a spoke. The parallel
// lists for parts, places, offsets, angles and midU each grow by one entry per kept region, which
// the later edits depend on.
template <class T>
void CMeshHash<T>::VerticalRegions(int plane, T d, SSection& sec, const CPt2D<T>& c2_, double angle, bool spoke)
{
    const T mid = (sec.uMin + sec.uMax) / 2;
    const double cs = std::cos(angle), sn = std::sin(angle);
    CPt2D<T> c2 = c2_;
    std::vector<CPt2D<T>> hits;
    std::vector<CPt3D<T>> crossings;
    int placed = 0;
    for (size_t j = 0; j < sec.regions.size(); ++j) {
        CRing2D<T>& region = sec.regions[j];
        if (hollow) region.RemoveSmallIRim(0.01);
        const CRect<T> r = region.BoundingRect();
        const std::vector<CPt2D<T>>& o = region.ORim();
        // The crossings are taken from the outline before GenIRim gives the region a wall, so they
        // mark the model's surface. An inner edge made by hollowing has no entry in crossPts, and
        // VSlot_Z relies on that to tell the two sides of a wall apart. They are stored only once
        // the region is known to be kept.
        crossings.clear();
        for (T h : layerOffsets) {
            if (!(r.top <= h && h <= r.bottom)) continue;
            IntsecLnPy(0.0, 1.0, double(h), o.data(), int(o.size()), bool(sec.outerClosed[j]), &hits, nullptr);
            for (const CPt2D<T>& q : hits) {
                // Turns the flat position back into the shared frame: d along the plane's normal
                // and q.x along the spoke. At an angle of 90 degrees, with d = 5 and q.x = 2, the
                // point is (-2, 5, h).
                if (spoke)
                    crossings.emplace_back(T(d * cs - q.x * sn), T(d * sn + q.x * cs), h);
                else
                    crossings.emplace_back(d, q.x, h);
            }
        }
        if (hollow && region.CountIRim() == 0) region.GenIRim(T(wallWidth), sec.outerClosed[j], &c2);
        // The section of an open surface that doubles back on itself gives no wall: no part.
        if (IsSpeck(region.ORim())) continue;
        crossPts.insert(crossPts.end(), crossings.begin(), crossings.end());
        vParts->push_back(std::move(region));
        vPlace->emplace_back(plane, placed++, -1);
        vOffsets->push_back(d);
        if (spoke && vAngles) vAngles->push_back(double(float(angle)));
        midU.push_back(mid);
    }
}

// Sections the parallel upright sheets. Their parts have y as the horizontal axis and the height
// in the tilted frame as the vertical one. planeOffsets gets a value for each plane, with or
// without parts, because the layer slots go through it by plane.
template <class T>
void CMeshHash<T>::VContoOrtho()
{
    planeOffsets.assign(size_t(sheets), 0);
    crossPts.clear();
    const double a = tilt, ca = std::cos(a), sa = std::sin(a);
    const CPt3D<T> normal(T(ca), 0, T(sa));
    const CCube<T>& b = this->box;
    const double cx = (double(b.x0) + b.x1) / 2, cy = (double(b.y0) + b.y1) / 2, cz = (double(b.z0) + b.z1) / 2;
    const CPt2D<T> c2(T(cy * scale), T((cz * ca - cx * sa) * scale));
    auto map = [&](const CPt3D<T>& p) { return CPt2D<T>(T(p.y * scale), T((p.z * ca - p.x * sa) * scale)); };
    SSection sec;
    for (int i = 0; i < sheets; ++i) {
        const double x = VerticalPosition(i, sheets, a);
        const T d = T(x * scale * ca);
        Section(normal, CPt3D<T>(T(x), 0, 0), map, hollow, &sec);
        VerticalRegions(i, d, sec, c2, 0, false);
        planeOffsets[size_t(i)] = d;
    }
}

// Sections the spokes, which all pass through the centre. A plane reaches out on both sides of it,
// so half a turn is enough: 4 sheets stand at 0, 45, 90 and 135 degrees.
template <class T>
void CMeshHash<T>::VContoRadial()
{
    planeOffsets.assign(size_t(sheets), 0);
    planeAngles.assign(size_t(sheets), 0);
    crossPts.clear();
    const double a = tilt, ca = std::cos(a), sa = std::sin(a);
    const CCube<T>& b = this->box;
    // centre is given in scaled units, so it is divided by scale to get a point of the mesh, at
    // half the height of its box. cnv is that point's coordinate along the first axis of the layer
    // frame.
    const CPt3D<T> C(T(centre.x / scale), T(centre.y / scale), T((double(b.z0) + b.z1) / 2));
    const double cnv = C.x * ca + C.z * sa;   // C . n_v
    SSection sec;
    for (int i = 0; i < sheets; ++i) {
        const double th = i * M_PI / sheets, ct = std::cos(th), st = std::sin(th);
        const CPt3D<T> normal(T(ca * ct), T(st), T(sa * ct));
        auto map = [&](const CPt3D<T>& p) {
            return CPt2D<T>(T((p.y * ct - (p.x * ca + p.z * sa) * st) * scale), T((p.z * ca - p.x * sa) * scale));
        };
        const T d = T(scale * (cnv * ct + C.y * st));
        const CPt2D<T> c2(T((-st * cnv + ct * C.y) * scale), T((-C.x * sa + C.z * ca) * scale));
        Section(normal, C, map, hollow, &sec);
        VerticalRegions(i, d, sec, c2, th, true);
        planeOffsets[size_t(i)] = d;
        planeAngles[size_t(i)] = th;
    }
}

// ---- Vertical part edits --------------------------------------------------------------------

template <class T>
void CMeshHash<T>::EraseVertical(int i)
{
    vParts->erase(vParts->begin() + i);
    vPlace->erase(vPlace->begin() + i);
    vOffsets->erase(vOffsets->begin() + i);
    if (radial && vAngles && i < int(vAngles->size())) vAngles->erase(vAngles->begin() + i);
    if (i < int(midU.size())) midU.erase(midU.begin() + i);
}

// Adds a part that comes from the part at index like, with the same place, offset, angle and
// middle. The ring is swapped in rather than copied, so the caller's ring is empty afterwards.
// Adding can move the list's storage, which makes references to existing parts invalid.
template <class T>
void CMeshHash<T>::AppendVertical(CRing2D<T>* part, int like)
{
    const CPt3D<int> place = (*vPlace)[size_t(like)];
    const T offset = (*vOffsets)[size_t(like)];
    vParts->emplace_back();
    vParts->back().Swap(*part);
    vPlace->push_back(place);
    vOffsets->push_back(offset);
    if (radial && vAngles && like < int(vAngles->size())) vAngles->push_back(double((*vAngles)[size_t(like)]));
    if (like < int(midU.size())) midU.push_back(T(midU[size_t(like)]));
}

// Removes the hub, where the spokes would run into one another, and keeps what lies beyond it on
// either side. A part whose box does not reach the hub is left as it is.
template <class T>
void CMeshHash<T>::CutVContoRadial()
{
    // Neighbouring spokes are pi / sheets apart in angle, so at radius r their middles are about r
    // * pi / sheets apart. That equals the sheet depth at sheets * depth / pi, and the factor 1.2
    // leaves a gap. With 12 sheets of depth 3 the radius is about 13.75, where the middles are 3.6
    // apart.
    const double R = 1.2 * sheets * sheet.depth / M_PI;
    const CCube<T>& b = this->box;
    const T cn = T(centre.x * std::cos(tilt) + ((double(b.z0) + b.z1) / 2) * scale * std::sin(tilt));
    // count covers the parts that were there at the start. Kept pieces are appended behind them
    // and are not cut again; erasing a part brings the next one to index i, so count drops and i
    // stays.
    int count = int(vParts->size());
    for (int i = 0; i < count;) {
        const double th = (*vAngles)[size_t(i)];
        const double uc = std::cos(th) * centre.y - std::sin(th) * cn;
        const double lo = uc - R, hi = uc + R;
        const CRect<T> r = (*vParts)[size_t(i)].BoundingRect();
        if (!(r.left < hi && lo < r.right)) {
            ++i;
            continue;
        }
        std::vector<CRing2D<T>> kept;
        auto keepBeyondHub = [&](const CRing2D<T>& piece) {
            for (CRing2D<T>& q : SplitAll(piece, 1, 0, hi))
                if (CentreU(q) > hi) kept.push_back(std::move(q));
        };
        std::vector<CRing2D<T>> P = SplitAll((*vParts)[size_t(i)], 1, 0, lo);
        if (P.empty()) {
            keepBeyondHub((*vParts)[size_t(i)]);
        } else {
            for (CRing2D<T>& p : P) {
                if (CentreU(p) < lo) kept.push_back(std::move(p));
                else keepBeyondHub(p);
            }
        }
        // Appending comes before erasing, since AppendVertical reads the place, offset and angle
        // of part i.
        for (CRing2D<T>& q : kept)
            AppendVertical(&q, i);
        EraseVertical(i);
        --count;
    }
}

template <class T>
void CMeshHash<T>::CutVIRimForAsm()
{
    // A layer that passes through a closed window of an upright part could not be slid into place.
    // Such a part is divided into two along two bridges, one from the top of the window to the
    // outline and one from its bottom, so that the window opens. Windows that neither edge of a
    // layer's slot band crosses stay closed.
    const double half = 0.5 * sheet.depth;
    for (size_t i = 0; i < vParts->size(); ++i) {
        for (int k = 0; k < (*vParts)[i].CountIRim();) {
            CRing2D<T>& part = (*vParts)[i];
            std::vector<CPt2D<T>> hole = part.IRim(k);
            const CRect<T> r = BoundingRect(hole.data(), int(hole.size()));
            bool cut = false;
            for (T h : layerOffsets) {
                const double y1 = h - half + tolerance, y2 = h + half - tolerance;
                if ((r.top < y1 && y1 < r.bottom) || (r.top < y2 && y2 < r.bottom)) {
                    cut = true;
                    break;
                }
            }
            std::vector<CPt2D<T>> outer = part.ORim();
            if (!cut || hole.size() < 2 || outer.size() < 2) {
                ++k;
                continue;
            }
            const int hs = int(hole.size()), os = int(outer.size());
            int top = 0, bottom = 0;
            for (int v = 1; v < hs; ++v) {
                if (hole[size_t(v)].y > hole[size_t(top)].y) top = v;
                if (hole[size_t(v)].y < hole[size_t(bottom)].y) bottom = v;
            }
            // Each bridge ends at the nearest outline vertex that lies beyond the window's own
            // extreme: above its highest vertex for the top bridge, below its lowest for the
            // other.
            int topBridge = 0, bottomBridge = 0;
            double bestTop = -1, bestBottom = -1;
            for (int v = 0; v < os; ++v) {
                const CPt2D<T>& q = outer[size_t(v)];
                if (q.y > hole[size_t(top)].y) {
                    const double d2 = Dist2(q, hole[size_t(top)]);
                    if (bestTop < 0 || d2 < bestTop) bestTop = d2, topBridge = v;
                }
                if (q.y < hole[size_t(bottom)].y) {
                    const double d2 = Dist2(q, hole[size_t(bottom)]);
                    if (bestBottom < 0 || d2 < bestBottom) bestBottom = d2, bottomBridge = v;
                }
            }
            // The two halves are joined from stretches of both rims, which gives one continuous
            // loop only if the window runs against the outline. Reversing moves vertex v to hs - 1
            // - v, so the two marked vertices are renumbered too.
            if (Area2(outer.data(), os) * Area2(hole.data(), hs) > 0) {
                std::reverse(hole.begin(), hole.end());
                top = hs - 1 - top;
                bottom = hs - 1 - bottom;
            }
            std::rotate(hole.begin(), hole.begin() + top, hole.end());
            std::rotate(outer.begin(), outer.begin() + topBridge, outer.end());
            // Steps from the upper bridge to the lower one along each rim, counted past the end
            // where needed. With 8 outline vertices, the top bridge at 6 and the bottom one at 2,
            // dO is 4: A takes 5 outline vertices and B takes 5, as both bridge ends belong to
            // both halves.
            const int dH = ((bottom - top) % hs + hs) % hs, dO = ((bottomBridge - topBridge) % os + os) % os;
            std::vector<CPt2D<T>> A(outer.begin(), outer.begin() + dO + 1);
            A.insert(A.end(), hole.begin() + dH, hole.end());
            A.push_back(hole[0]);
            std::vector<CPt2D<T>> B(hole.begin(), hole.begin() + dH + 1);
            B.insert(B.end(), outer.begin() + dO, outer.end());
            B.push_back(outer[0]);

            part.RemoveIRim(k);
            CRing2D<T> other;
            other.SetORim(&B);
            // The remaining windows go to the half that contains them, judged by their first
            // vertex. The loop runs backwards because removing one shifts those behind it, and
            // rest is copied into other before its source is removed.
            for (int m = part.CountIRim() - 1; m >= 0; --m) {
                const std::vector<CPt2D<T>>& rest = part.IRim(m);
                if (!rest.empty() && PointInPolygon(rest[0], A.data(), int(A.size())) == 0) {
                    other.AddIRim(rest);
                    part.RemoveIRim(m);
                }
            }
            part.SetORim(&A);
            AppendVertical(&other, int(i));   // may move the parts: part is not used below
            // The window list has changed, so the search starts over. It ends because each cut
            // uses up one window, and the new half is reached later, as the outer loop reads the
            // current number of parts.
            k = 0;
        }
    }
}

// ---- Slots ----------------------------------------------------------------------------------

template <class T>
void CMeshHash<T>::PairIntsec(const CRing2D<T>& part, std::vector<SIntsec<T>>* A, std::vector<SIntsec<T>>* B,
                              std::vector<SIntsec<T>>* C)
{
    // Finds for each intersection the nearest one in the other list, counted in edges along the
    // rim in the shorter direction. On a rim of 10 edges, edges 9 and 1 are 2 apart. Partners need
    // the same rim and the same parity: in a sorted list, even entries are where the line enters
    // the part and odd ones where it leaves.
    auto nearest = [&](std::vector<SIntsec<T>>* from, const std::vector<SIntsec<T>>& to) {
        for (size_t i = 0; i < from->size(); ++i) {
            SIntsec<T>& a = (*from)[i];
            a.ring = -1;
            const std::vector<CPt2D<T>>* rim = RimOf(part, a.rim);
            const int m = rim ? int(rim->size()) : 0;
            if (m == 0) continue;
            int best = m;
            for (size_t j = 0; j < to.size(); ++j) {
                const SIntsec<T>& b = to[j];
                if (j % 2 != i % 2 || b.rim != a.rim) continue;
                const int d = ((a.edge - b.edge) % m + m) % m;
                const int dist = d <= m / 2 ? d : m - d;
                if (dist <= best) {
                    a.ring = int(j);
                    best = dist;
                }
            }
        }
    };
    nearest(A, *B);
    nearest(B, *A);
    // Only mutual choices survive. Two intersections may pick the same partner, but that partner
    // picks one of them; the other is cleared. Both lists therefore end with the same length.
    // Rejected entries of A are collected in C, those of B are dropped.
    for (size_t i = 0; i < A->size(); ++i) {
        SIntsec<T>& a = (*A)[i];
        if (a.ring >= 0 && (*B)[size_t(a.ring)].ring != int(i)) a.ring = -1;
    }
    for (size_t j = 0; j < B->size(); ++j) {
        SIntsec<T>& b = (*B)[j];
        if (b.ring >= 0 && (*A)[size_t(b.ring)].ring != int(j)) b.ring = -1;
    }
    std::vector<SIntsec<T>> keptA;
    for (const SIntsec<T>& a : *A)
        (a.ring < 0 ? *C : keptA).push_back(a);
    A->swap(keptA);
    B->erase(std::remove_if(B->begin(), B->end(), [](const SIntsec<T>& b) { return b.ring < 0; }), B->end());
}

// Matches the two edges of a slot band, A and B, with its middle line M. Matching B can remove
// entries of M that A was paired with, so the pass repeats. Equal lengths of A and B mean that the
// second matching took nothing from M, and the three lists correspond; otherwise it stops once a
// pass removes nothing.
template <class T>
void CMeshHash<T>::PairBand(const CRing2D<T>& part, std::vector<SIntsec<T>>* A, std::vector<SIntsec<T>>* B,
                            std::vector<SIntsec<T>>* M, std::vector<SIntsec<T>>* C)
{
    for (;;) {
        const size_t before = A->size() + B->size() + M->size();
        PairIntsec(part, A, M, C);
        PairIntsec(part, B, M, C);
        if (A->size() == B->size() || A->size() + B->size() + M->size() == before) break;
    }
}

// Index of the recorded surface crossing at p, or -1 when the nearest one is a hundredth of the
// sheet depth away or more. The tree is built on the first query, so crossPts has to be complete
// by then and must not change until ClearTree.
template <class T>
int CMeshHash<T>::FindSurfIntsec(const CPt3D<T>& p)
{
    if (crossPts.empty()) return -1;
    if (!crossTree) crossTree = ConstructKDTree(crossPts.data(), int(crossPts.size()));
    if (!crossTree) return -1;
    const T q[3] = {p.x, p.y, p.z};
    const CKDNode<T, 3>* node = crossTree->ClosestNode(q);
    if (!node) return -1;
    const double dx = double(node->pt[0]) - p.x, dy = double(node->pt[1]) - p.y, dz = double(node->pt[2]) - p.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz) < 0.01 * sheet.depth ? node->id : -1;
}

// Gives the outlines one direction of travel and starts them at their highest vertex. The rim then
// descends on the side of smaller x and rises on the other, so a slot band on either side does not
// run across the rim's first vertex. VSlot_Z depends on this when it orders the edges.
template <class T>
void CMeshHash<T>::VSlot_ORim()
{
    for (CRing2D<T>& part : *vParts) {
        std::vector<CPt2D<T>>& o = part.ORim();
        if (Area2(o.data(), int(o.size())) > 0) std::reverse(o.begin(), o.end());
        StartAtLargest(&o, false);
    }
}

// Cuts the slots of the upright parts, layer by layer. A, M and B are the lines at the top, middle
// and bottom of the slot; with a depth of 3 and a tolerance of 0.1 they are 1.4 apart, for a slot
// 2.8 high. crossDepths starts at 0, which the layer slots take as "no slot here".
template <class T>
void CMeshHash<T>::VSlot()
{
    VSlot_ORim();
    crossDepths.assign(crossPts.size(), 0);
    const T w = T(0.5 * sheet.depth - tolerance);
    std::vector<SIntsec<T>> A, B, M, C;
    for (size_t i = 0; i < vParts->size(); ++i) {
        CRing2D<T>& part = (*vParts)[i];
        const CRect<T> r = part.BoundingRect();
        const T d = (*vOffsets)[i];
        double c = 1, s = 0;
        if (radial && vAngles) {
            c = std::cos((*vAngles)[i]);
            s = std::sin((*vAngles)[i]);
        }
        C.clear();
        for (T h : layerOffsets) {
            if (!(r.top <= h && h <= r.bottom)) continue;
            IntsecLnRg(part, &A, 0, 1, double(h + w));
            IntsecLnRg(part, &M, 0, 1, double(h));
            IntsecLnRg(part, &B, 0, 1, double(h - w));
            for (auto* list : {&A, &B, &M})
                std::stable_sort(list->begin(), list->end(), typename SIntsec<T>::CmpX());
            PairBand(part, &A, &B, &M, &C);
            for (SIntsec<T>& m : M) {
                const CPt3D<T> p = radial ? CPt3D<T>(T(c * d - s * m.point.x), T(s * d + c * m.point.x), h)
                                          : CPt3D<T>(d, m.point.x, h);
                // The partner index from PairBand is no longer needed, and ring now says which
                // surface crossing this point is. The point is computed with the same formula as
                // in VerticalRegions, so a crossing on the original outline is found again.
                m.ring = FindSurfIntsec(p);
            }
            VSlot_Z(i < midU.size() ? midU[i] : T(0), &A, &B, &M, &part);
        }
    }
}

template <class T>
void CMeshHash<T>::VSlot_Z(T uc, std::vector<SIntsec<T>>* A, std::vector<SIntsec<T>>* B,
                           std::vector<SIntsec<T>>* M, CRing2D<T>* part)
{
    const size_t n = A->size();
    if (n == 0 || B->size() != n || M->size() != n || n < 2) return;
    std::vector<CPt2D<T>>& rim = part->ORim();
    // Entries k and k + 1 bound one stretch of material along the layer's middle line, at u0 and
    // u1. The slot in the upright part covers half of that stretch and the layer's slot the other
    // half, so the two sheets can be pushed together.
    for (size_t k = 0; k + 1 < n; k += 2) {
        const SIntsec<T>& m0 = (*M)[k];
        const SIntsec<T>& m1 = (*M)[k + 1];
        if (m0.rim != -1) continue;
        const int c0 = m0.ring, c1 = m1.ring;
        const T u0 = m0.point.x, u1 = m1.point.x;
        int s;
        if (c0 < 0 && c1 < 0) continue;
        // The slot opens on the side that is not on the model's surface, that is, the inside of a
        // wall. When both ends lie on the surface, the end nearer the middle of the section is
        // taken, and the larger x on a tie. other is then a known crossing in each case.
        if (c0 < 0) s = 0;
        else if (c1 < 0) s = 1;
        else s = std::fabs(u1 - uc) <= std::fabs(u0 - uc) ? 1 : 0;
        const SIntsec<T>& a = (*A)[k + size_t(s)];
        const SIntsec<T>& b = (*B)[k + size_t(s)];
        if (a.edge < 0 || b.edge < 0 || a.rim != -1 || b.rim != -1) continue;
        const T mid = (u0 + u1) / 2;
        const int other = s == 0 ? c1 : c0;
        CPt2D<T> pts[4] = {a.point, {mid, a.point.y}, {mid, b.point.y}, b.point};
        int e1 = a.edge, e2 = b.edge;
        // On the side of larger x the rim runs upwards and meets the bottom line first, so points
        // and edges change their order.
        if (s == 1) {
            std::reverse(pts, pts + 4);
            std::swap(e1, e2);
        }
        const int delta = InsertSlot(&rim, e1, e2, pts);
        if (delta == INT_MIN) continue;
        // Signed distance from the surface to the middle of the stretch, which is how far the
        // layer has to be slotted there. For a wall from 10 on the surface to 16 inside, the
        // upright part is slotted from 16 to 13, and 13 - 10 = 3 is stored for the crossing at 10.
        crossDepths[size_t(other)] = mid - (s == 0 ? u1 : u0);
        for (auto* list : {A, B, M})
            ShiftEdges(list, k + 2, -1, e1, delta);
    }
}

// Does for the layers what VSlot_ORim does for the upright parts, with the largest x as the start,
// since the slot bands here run along y. Inner rims are included, because layer slots may open on
// them.
template <class T>
void CMeshHash<T>::HSlotOrtho_ORim()
{
    for (CRing2D<T>& part : *hParts) {
        auto norm = [](std::vector<CPt2D<T>>* rim) {
            if (Area2(rim->data(), int(rim->size())) > 0) std::reverse(rim->begin(), rim->end());
            StartAtLargest(rim, true);
        };
        norm(&part.ORim());
        for (int k = 0; k < part.CountIRim(); ++k) norm(&part.IRim(k));
    }
}

// Cuts the layers' slots for parallel sheets. It has to run after VSlot, which filled crossDepths.
// The lines x = d + w, d and d - w are the band of one sheet, and the query point has the form (d,
// y, layer offset) in which VerticalRegions stored the crossings.
template <class T>
void CMeshHash<T>::HSlotOrtho()
{
    HSlotOrtho_ORim();
    const T w = T(0.5 * sheet.depth - tolerance);
    std::vector<SIntsec<T>> A, B, M, C;
    for (size_t j = 0; j < hParts->size(); ++j) {
        CRing2D<T>& part = (*hParts)[j];
        const CRect<T> r = part.BoundingRect();
        for (T d : planeOffsets) {
            if (!(r.left <= d && d <= r.right)) continue;
            IntsecLnRg(part, &A, 1, 0, double(d + w));
            IntsecLnRg(part, &M, 1, 0, double(d));
            IntsecLnRg(part, &B, 1, 0, double(d - w));
            for (auto* list : {&A, &B, &M})
                std::stable_sort(list->begin(), list->end(), typename SIntsec<T>::CmpY());
            C.clear();
            PairBand(part, &A, &B, &M, &C);
            for (SIntsec<T>& m : M)
                m.ring = FindSurfIntsec(CPt3D<T>(d, m.point.y, (*hOffsets)[j]));
            HSlotOrtho_X(&A, &B, &M, &part);
        }
    }
}

template <class T>
void CMeshHash<T>::HSlotOrtho_X(std::vector<SIntsec<T>>* A, std::vector<SIntsec<T>>* B,
                                std::vector<SIntsec<T>>* M, CRing2D<T>* part)
{
    const size_t n = A->size();
    if (n == 0 || B->size() != n || M->size() != n) return;
    for (size_t k = 0; k < n; ++k) {
        const SIntsec<T>& m = (*M)[k];
        const SIntsec<T>& a = (*A)[k];
        const SIntsec<T>& b = (*B)[k];
        const int c = m.ring;
        // A depth of 0 means that no upright slot was cut at this crossing. Slotting the layer
        // alone would weaken it without making room for a joint, so it is passed over.
        if (c < 0 || c >= int(crossDepths.size()) || crossDepths[size_t(c)] == 0 || a.edge < 0 || b.edge < 0) continue;
        if (a.rim != m.rim || b.rim != m.rim) continue;
        std::vector<CPt2D<T>>* rim = RimOf(part, m.rim);
        if (!rim || a.edge >= int(rim->size())) continue;
        const T y = m.point.y + crossDepths[size_t(c)];
        CPt2D<T> pts[4] = {a.point, {a.point.x, y}, {b.point.x, y}, b.point};
        int e1 = a.edge, e2 = b.edge;
        const CPt2D<T> v = (*rim)[size_t(a.edge)];
        // The slot points have to follow the rim's direction. On two different edges the lower
        // number comes first; on the same edge it is the point nearer to the edge's start v. With
        // v.x = 20, a at 11.5 and b at 8.5, a is nearer and the order stays.
        if (b.edge < a.edge || (a.edge == b.edge && std::fabs(b.point.x - v.x) < std::fabs(a.point.x - v.x))) {
            std::reverse(pts, pts + 4);
            std::swap(e1, e2);
        }
        const int delta = InsertSlot(rim, e1, e2, pts);
        if (delta == INT_MIN) continue;
        for (auto* list : {A, B, M})
            ShiftEdges(list, k + 1, m.rim, e1, delta);
    }
}

// Cuts the layers' slots for spokes, each band lying along the line at the spoke's angle. The rims
// are not given a new start here, so a slot may run across the first vertex, which HSlotRadial_A
// handles.
template <class T>
void CMeshHash<T>::HSlotRadial()
{
    const T w = T(0.5 * sheet.depth - tolerance);
    std::vector<SIntsec<T>> A, B, M, C;
    for (size_t j = 0; j < hParts->size(); ++j) {
        CRing2D<T>& part = (*hParts)[j];
        for (size_t i = 0; i < planeOffsets.size() && i < planeAngles.size(); ++i) {
            const double th = planeAngles[i], ct = std::cos(th), st = std::sin(th);
            const double d = planeOffsets[i];
            IntsecLnRg(part, &A, ct, st, d + w);
            IntsecLnRg(part, &M, ct, st, d);
            IntsecLnRg(part, &B, ct, st, d - w);
            // Intersections are sorted along the coordinate in which the spoke extends further:
            // its direction is (-sin th, cos th), so y below 45 and above 135 degrees, x in
            // between. Sorting by the other one could leave points nearly tied and the three lists
            // in different orders.
            const bool byY = th < M_PI / 4 || th > 3 * M_PI / 4;
            for (auto* list : {&A, &B, &M}) {
                if (byY) std::stable_sort(list->begin(), list->end(), typename SIntsec<T>::CmpY());
                else std::stable_sort(list->begin(), list->end(), typename SIntsec<T>::CmpX());
            }
            C.clear();
            PairBand(part, &A, &B, &M, &C);
            for (SIntsec<T>& m : M)
                m.ring = FindSurfIntsec(CPt3D<T>(m.point.x, m.point.y, (*hOffsets)[j]));
            HSlotRadial_A(&A, &B, &M, &part, th);
        }
    }
}

template <class T>
void CMeshHash<T>::HSlotRadial_A(std::vector<SIntsec<T>>* A, std::vector<SIntsec<T>>* B,
                                 std::vector<SIntsec<T>>* M, CRing2D<T>* part, double angle)
{
    const size_t n = A->size();
    if (n == 0 || B->size() != n || M->size() != n) return;
    const T w = T(0.5 * sheet.depth - tolerance);
    const CPt2D<T> dir(T(-std::sin(angle)), T(std::cos(angle)));
    const CPt2D<T> cxy(T(centre.x), T(centre.y));
    for (size_t k = 0; k < n; ++k) {
        const SIntsec<T>& m = (*M)[k];
        const SIntsec<T>& a = (*A)[k];
        const SIntsec<T>& b = (*B)[k];
        const int c = m.ring;
        if (c < 0 || c >= int(crossDepths.size()) || crossDepths[size_t(c)] == 0 || a.edge < 0 || b.edge < 0) continue;
        if (a.rim != m.rim || b.rim != m.rim) continue;
        std::vector<CPt2D<T>>* rim = RimOf(part, m.rim);
        if (!rim) continue;
        const int mv = int(rim->size());
        if (a.edge >= mv || b.edge >= mv) continue;
        // Q is the middle of the slot's closed end: the stored depth, measured from the surface
        // along the direction in which the upright part's horizontal coordinate grows. The two
        // corners lie w to either side of it, one on the line of A and one on that of B.
        const CPt2D<T> Q = m.point + crossDepths[size_t(c)] * dir;
        CPt2D<T> inner = Q + w * dir;
        inner.Rotate(-M_PI / 2, Q);                   // Q - w e
        const CPt2D<T> outer = Q + (Q - inner);       // Q + w e
        CPt2D<T> pts[4] = {a.point, outer, inner, b.point};
        const int eA = a.edge, eB = b.edge;
        // Edges more than half the rim apart are taken as neighbours across its end. The slot then
        // replaces the vertices after eL and those up to eS, and the rim is rebuilt from what lies
        // between them.
        if (std::abs(eA - eB) > mv / 2) {
            // The slot spans the rim's first vertex.
            if (eB > eA) std::reverse(pts, pts + 4);
            const int eL = std::max(eA, eB), eS = std::min(eA, eB);
            // q slot points go to the end of the new rim and the others to its front, so that the
            // kept edges keep their numbers for eS below 3. With 20 vertices and edges 18 and 1, q
            // is 2: two slot points take places 0 and 1, and vertex 2 stays at 2. For a larger eS,
            // q is 0 and the numbers fall by eS - 3.
            const int q = std::max(0, 3 - eS);
            std::vector<CPt2D<T>> next(pts + q, pts + 4);
            next.insert(next.end(), rim->begin() + eS + 1, rim->begin() + eL + 1);
            next.insert(next.end(), pts, pts + q);
            rim->swap(next);
            for (auto* list : {A, B, M})
                ShiftEdges(list, k + 1, m.rim, eS, 3 - eS - q);
            continue;
        }
        int e1 = eA, e2 = eB;
        const CPt2D<T> v = (*rim)[size_t(eA)];
        // On a shared edge the order follows from the angles taken with the centre and the edge's
        // start v; the point with the smaller one comes first.
        if (eB < eA ||
            (eA == eB && std::fabs(Angle(b.point, cxy, v)) < std::fabs(Angle(a.point, cxy, v)))) {
            std::reverse(pts, pts + 4);
            std::swap(e1, e2);
        }
        const int delta = InsertSlot(rim, e1, e2, pts);
        if (delta == INT_MIN) continue;
        for (auto* list : {A, B, M})
            ShiftEdges(list, k + 1, m.rim, e1, delta);
    }
}

// ---- Hollowing and breaking -----------------------------------------------------------------

template <class T>
void CMeshHash<T>::HIRim()
{
    // Gives a window to layers that have no inner rim yet. The wall is generated on a temporary
    // ring whose outline has extra vertices, at a spacing of half the sheet depth, so those do not
    // end up in the part: only the inner rims are taken over, thinned out again and dropped below
    // 3 vertices.
    if (!hollow) return;
    for (CRing2D<T>& part : *hParts) {
        if (part.CountIRim() > 0) continue;
        std::vector<CPt2D<T>> dense;
        DensifyVertex(part.ORim().data(), int(part.ORim().size()), true, 0.5 * sheet.depth, &dense);
        CRing2D<T> temp;
        temp.SetRing(&dense);
        temp.GenIRim(T(0.75 * wallWidth), true, nullptr);
        for (int k = 0; k < temp.CountIRim(); ++k) {
            std::vector<CPt2D<T>> rim = temp.IRim(k);
            ReduceVertex(&rim, true, 0.0017453292519943296);
            if (rim.size() >= 3) part.AddIRim(&rim);
        }
    }
}

// Divides parts that do not fit the sheet in either orientation, then sorts them by place and
// numbers the pieces. Pieces go to the end of the lists and are measured there in turn, so large
// parts are cut repeatedly. Parts, places, offsets and, for spokes, angles are changed together
// throughout.
template <class T>
void CMeshHash<T>::BreakParts(bool vertical)
{
    std::vector<CRing2D<T>>& parts = vertical ? *vParts : *hParts;
    std::vector<CPt3D<int>>& place = vertical ? *vPlace : *hPlace;
    std::vector<T>& offsets = vertical ? *vOffsets : *hOffsets;
    std::vector<double>* angles = vertical && radial ? vAngles : nullptr;
    const std::vector<T>& planes = vertical ? planeOffsets : layerOffsets;
    const double W = sheet.width, H = sheet.height, s = std::min(W, H);
    // Every cut shrinks a piece's box along its longer side, so the count stays finite; the bound
    // only guards against a splitter that keeps returning its input.
    const size_t limit = parts.size() * 64 + 4096;
    std::vector<CRing2D<T>> pieces;
    for (size_t i = 0; i < parts.size() && parts.size() < limit;) {
        const CRect<T> r = parts[i].BoundingRect();
        // The plane's index is found by exact comparison, which works because the offsets of the
        // parts are copies of the plane values.
        const int k = int(std::find(planes.begin(), planes.end(), offsets[i]) - planes.begin());
        const double bw = double(r.right) - r.left, bh = double(r.bottom) - r.top;
        if ((bw <= W && bh <= H) || (bw <= H && bh <= W)) {
            ++i;
            continue;
        }
        const bool vLine = bw > bh;
        const double m = vLine ? (double(r.left) + r.right) / 2 : (double(r.top) + r.bottom) / 2;
        // Cuts lie on a grid of half the shorter sheet side, shifted by half a step for odd k, so
        // that seams of neighbouring planes do not line up. For s = 100 and a middle of 130, even
        // k cuts at 150 and odd k at 125. The line is at most s / 4 from the middle, and a part
        // that does not fit is longer than s, so the cut falls inside its box.
        double t = 2 * m / s;
        t = k % 2 == 0 ? std::round(t) : std::round(t - 0.5) + 0.5;
        const double c = t * s / 2;
        parts[i].Split(vLine ? 1 : 0, vLine ? 0 : 1, c, &pieces);
        for (CRing2D<T>& p : pieces) {
            const CPt3D<int> pl = place[i];
            const T off = offsets[i];
            parts.push_back(std::move(p));
            place.push_back(pl);
            offsets.push_back(off);
            if (angles) angles->push_back(double((*angles)[i]));
        }
        // An empty outline means that the part went into the pieces completely. Its entry is
        // removed, and index i then holds the next part.
        if (parts[i].ORim().empty()) {
            parts.erase(parts.begin() + long(i));
            place.erase(place.begin() + long(i));
            offsets.erase(offsets.begin() + long(i));
            if (angles) angles->erase(angles->begin() + long(i));
        } else {
            ++i;
        }
    }
    auto less = [&](size_t a, size_t b) {
        return place[a].x != place[b].x ? place[a].x < place[b].x : place[a].y < place[b].y;
    };
    for (size_t i = 0; i < parts.size(); ++i)
        for (size_t j = i + 1; j < parts.size(); ++j)
            if (less(j, i)) {
                parts[i].Swap(parts[j]);
                std::swap(place[i], place[j]);
                std::swap(offsets[i], offsets[j]);
                if (angles) std::swap((*angles)[i], (*angles)[j]);
            }
    // Parts with the same plane and region number are now adjacent. A group of several gets 0, 1,
    // 2 and so on in z, while a part that stayed whole keeps -1: places (2,0), (2,0), (2,1) get 0,
    // 1 and -1.
    for (size_t i = 0; i < place.size();) {
        size_t j = i + 1;
        while (j < place.size() && place[j].x == place[i].x && place[j].y == place[i].y) ++j;
        if (j - i > 1)
            for (size_t q = i; q < j; ++q) place[q].z = int(q - i);
        i = j;
    }
}

template <class T>
void CMeshHash<T>::BreakHConto()
{
    BreakParts(false);
}

template <class T>
void CMeshHash<T>::BreakVConto()
{
    BreakParts(true);
}

// ---- Wireframe sections -----------------------------------------------------------------------

template <class T>
int CMeshHash<T>::ContourOrtho(int nX, int nY, int nZ, double a, std::vector<std::vector<CPt3D<T>>>* contours) const
{
    // Collects the raw contours of three families of planes for a wireframe, in the mesh's own
    // units and without the stored settings. The tilt a applies to the x and z families; the y
    // planes stay upright and divide the box evenly, so 3 of them over 0 to 100 lie at 25, 50 and
    // 75. Negative counts are taken as 0.
    contours->clear();
    nX = std::max(nX, 0);
    nY = std::max(nY, 0);
    nZ = std::max(nZ, 0);
    const double ca = std::cos(a), sa = std::sin(a);
    std::vector<std::vector<CPt3D<T>>> found;
    auto add = [&](const CPt3D<T>& normal, const CPt3D<T>& point) {
        this->IntsecPlane(normal, point, &found, nullptr, nullptr);
        contours->insert(contours->end(), found.begin(), found.end());
    };
    for (int i = 0; i < nX; ++i)
        add(CPt3D<T>(T(ca), 0, T(sa)), CPt3D<T>(T(VerticalPosition(i, nX, a)), 0, 0));
    const CCube<T>& b = this->box;
    for (int i = 0; i < nY; ++i)
        add(CPt3D<T>(0, 1, 0), CPt3D<T>(0, T(b.y0 + (i + 1) * (double(b.y1) - b.y0) / (nY + 1)), 0));
    for (int k = 0; k < nZ; ++k)
        add(CPt3D<T>(T(-sa), 0, T(ca)), CPt3D<T>(0, 0, T(HorizontalLevel(k, nZ, a))));
    return int(contours->size());
}

// Like ContourOrtho, with tilted levels and nR planes through the centre of the box, which is not
// the centre member used by GenRadial. The planes share the tilted axis, as their normals are at
// right angles to it, and cover half a turn in equal steps.
template <class T>
int CMeshHash<T>::ContourRadial(int nZ, int nR, double a, std::vector<std::vector<CPt3D<T>>>* contours) const
{
    contours->clear();
    nZ = std::max(nZ, 0);
    nR = std::max(nR, 0);
    const double ca = std::cos(a), sa = std::sin(a);
    std::vector<std::vector<CPt3D<T>>> found;
    auto add = [&](const CPt3D<T>& normal, const CPt3D<T>& point) {
        this->IntsecPlane(normal, point, &found, nullptr, nullptr);
        contours->insert(contours->end(), found.begin(), found.end());
    };
    for (int k = 0; k < nZ; ++k)
        add(CPt3D<T>(T(-sa), 0, T(ca)), CPt3D<T>(0, 0, T(HorizontalLevel(k, nZ, a))));
    const CCube<T>& b = this->box;
    const CPt3D<T> c(T((double(b.x0) + b.x1) / 2), T((double(b.y0) + b.y1) / 2), T((double(b.z0) + b.z1) / 2));
    for (int i = 0; i < nR; ++i) {
        const double th = i * M_PI / nR;
        add(CPt3D<T>(T(ca * std::cos(th)), T(std::sin(th)), T(sa * std::cos(th))), c);
    }
    return int(contours->size());
}

// The member templates are defined in this source file, so other sources can link only against the
// types instantiated here.
template class CMeshHash<float>;

}  // namespace QOR
