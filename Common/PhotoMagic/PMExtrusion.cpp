/*
 * Turns traced contours into a relief solid in two stages. CalcExtrusion works in pattern units:
 * it builds the base's outline, moves outline and contours to their final place and groups them
 * into regions, all kept in SPMExtrusion. DrawExtrusion then derives the scale from the wanted
 * width and draws hole, base, face and support from that state. The mesh parts share the SExtGeom
 * formulas, so that walls, arcs and caps meet along common rims. CalcExtrusion has to succeed
 * first, and PMStoreSolid runs last, over the finished set of figures.
 */
#include "PhotoMagic/PMExtrusion.h"

#include "Display/FltImg.h"
#include "Geom2D/Crossing.h"
#include "Geom2D/Hull.h"
#include "Geom2D/Line2D.h"
#include "Geom2D/Polygon.h"
#include "Geom2D/SimpleOutlines.h"
#include "Geom2D/Triangulate.h"
#include "PhotoMagic/PMGeometry.h"
#include "PhotoMagic/PMTracer.h"

#include <algorithm>
#include <cmath>

namespace QOR {

namespace {

double ExtRad(double degrees) { return degrees * M_PI / 180; }

// The relief's geometry at scale s: the top and bottom faces, the support's profiles and the
// footprints, all as buffer vertices (x, height, depth).
struct SExtGeom {
    double s, theta, H, E, L, cx, cy, yc, e, d0, kb, f;
    int angle;

    SExtGeom(const SPMParams& p, const SPMExtrusion& ext, double scale)
    {
        s = scale;
        angle = p.m_extEA;
        theta = ExtRad(angle);
        H = p.m_extMZ;
        E = p.m_extEL;
        L = p.m_extEX;
        cx = ext.centre.x;
        cy = ext.centre.y;
        // yc is the y that stays put while the relief grows by L. With growth it slides towards 0
        // as the tilt rises: cy = 60 gives 60 at 0 degrees, 40 at 30 and 0 at 90.
        yc = L <= 1 ? float(cy) : float((90 - angle) * float(cy) / 90);
        // e is the angle in degrees that an arc of length H spans at radius cy * s. The thickness
        // thus counts as further tilt, and growth is spread over e + angle degrees.
        e = H * 180 / (cy * s * M_PI);
        // The bottom's growth factor, written as the support's profiles reach it at the full angle.
        d0 = (L - 1) / (e + angle);
        // With L = 1.2, e = 10 and angle = 30, d0 is 0.005 and kb is 1.15; the last 0.05 falls to
        // the thickness. Angle 0 is taken apart so that kb is 1 even where H is 0 too and d0 is
        // not finite.
        kb = angle == 0 ? 1 : d0 * angle + 1;
        // Support 3 shortens the footprint's depth by the cosine of the tilt, so without growth a
        // foot point lies straight below its point on the bottom face.
        f = p.m_extSU == 3 ? std::cos(theta) : 1;
    }
    void Top(const CPt2D<float>& pt, SPMFigure* fig) const
    {
        // The point at depth l and height H is turned by theta about the line at depth 0, then
        // raised by E. At 0 degrees this gives height H + E and depth l, at 90 degrees height l +
        // E and depth -H.
        const double X = (cx + (pt.x - cx) * L) * s, l = ((pt.y - yc) * L + yc) * s;
        fig->Vtx(X, std::cos(theta) * H + std::sin(theta) * l + E, std::cos(theta) * l - std::sin(theta) * H);
    }
    // The relief's bottom at growth k and tilt a (radians): k = kb, a = theta is the bottom face.
    void Profile(const CPt2D<float>& pt, double k, double a, SPMFigure* fig) const
    {
        const double X = (cx + (pt.x - cx) * k) * s, t = ((pt.y - yc) * k + yc) * s;
        fig->Vtx(X, std::sin(a) * t + E, std::cos(a) * t);
    }
    void Bottom(const CPt2D<float>& pt, SPMFigure* fig) const { Profile(pt, kb, theta, fig); }
    // The concave arc's profile.
    void Concave(const CPt2D<float>& pt, double k, double a, SPMFigure* fig) const
    {
        // a = 0 with k = kb gives the bottom face, a = theta with k = 1 the footprint at height E,
        // so the arc is walked from the relief down.
        const double X = (cx + (pt.x - cx) * k) * s, l = ((pt.y - yc) * k + yc) * s;
        fig->Vtx(X, (std::sin(theta) - std::sin(a)) * l + E, (std::cos(theta) + 1 - std::cos(a)) * l);
    }
    // The footprint at height h.
    void Foot(const CPt2D<float>& pt, double h, SPMFigure* fig) const { fig->Vtx(pt.x * s, h, pt.y * s * f); }
};

// True for the region whose outer rim is the outline itself (the relief plate of Negative mode).
bool IsOutlineRim(const std::vector<CPt2D<float>>& outline, const std::vector<CPt2D<float>>& rim)
{
    // Areas are compared, not points, with a tolerance of 0.1 percent: an outline of area 1000
    // accepts a rim of 999.5 but not one of 998.
    const double A = std::abs(Area2(outline.data(), int(outline.size())));
    const double a = std::abs(Area2(rim.data(), int(rim.size())));
    return A - a <= 0.001 * A;
}

bool ExtPlateFace(const SPMParams& p)
{
    // These cases are drawn as NebPlate figures instead of a mesh. DrawExtSupt and DrawExtBase
    // test the same limits on their own, so a change here has to be made there too.
    return (p.m_extSU == 4 && (p.m_extEA > 0 || p.m_extEL > 0)) || (p.m_extSU == 3 && p.m_extEA > 80);
}

// One quad primitive along a closed rim: a(i), b(i), b(i + 1), a(i + 1).
template <class A, class B>
void ExtRimQuads(const std::vector<CPt2D<float>>& rim, SPMFigure* fig, A a, B b)
{
    if (rim.empty())
        return;
    // a and b append their vertex themselves, so they must write to the figure passed as fig. A
    // rim of n points gives n quads, the last one closing back to point 0. Swapping a and b turns
    // the quads to face the other way.
    fig->Begin(PMQuads);
    const size_t n = rim.size();
    for (size_t i = 0; i < n; ++i) {
        const CPt2D<float>& p0 = rim[i];
        const CPt2D<float>& p1 = rim[(i + 1) % n];
        a(p0);
        b(p0);
        b(p1);
        a(p1);
    }
}

}  // namespace

bool CalcExtrusion(const SPMParams& p, const SPMSource& source, bool retrace, SPMExtrusion* ext,
                   const SPMReport& report)
{
    ext->bounds = CRect<float>(0, 0, 0, 0);
    ext->outline.clear();
    ext->regions.clear();
    if (retrace)
        CalcBoundary(source.photo, p.m_extPH, source.text, source.font, source.raster, &ext->contours, report);
    if (ext->contours.empty()) {
        if (!retrace)
            report.Say(QOR_UI_TEXT(L"Nothing was traced to extrude."));
        return false;
    }
    // The flip and shift below work on a copy, because ext->contours must stay in image
    // coordinates for the next call without retrace.
    std::vector<std::vector<CPt2D<float>>> copy = ext->contours;
    CRect<float> R;
    for (const auto& c : copy)
        R |= BoundingRect(c.data(), int(c.size()));
    // The added 0.1 keeps a margin at m_extBC = 0: a box of 200 by 100 then gets 0.5, and m_extBC
    // = 2 gives 10.5.
    auto marginOf = [&p](float w, float h) { return (float(p.m_extBC) + 0.1f) * std::min(w, h) / 20; };
    float m = marginOf(R.Width(), R.Height());

    std::vector<CPt2D<float>>& outline = ext->outline;
    CPt2D<double> circleCentre;
    const int shape = p.m_extBS;
    if (shape == 0) {
        const CRect<float> g(R.left - m, R.top - m, R.right + m, R.bottom + m);
        outline = {CPt2D<float>(g.left, g.top), CPt2D<float>(g.right, g.top), CPt2D<float>(g.right, g.bottom),
                   CPt2D<float>(g.left, g.bottom)};
    } else if (shape >= 2 && shape <= 5) {
        std::vector<CPt2D<float>> all;
        for (const auto& c : copy)
            all.insert(all.end(), c.begin(), c.end());
        double r = 0;
        if (!MinBoundingCircle(all.data(), int(all.size()), &circleCentre, &r)) {
            report.Say(QOR_UI_TEXT(L"No circle encloses the outline."));
            return false;
        }
        // Shapes 2 to 5 index both tables as shape - 2. With y down, a start of -90 degrees puts a
        // corner at the top, while the hexagon's -60 and the octagon's -67.5 put a flat side
        // there.
        const int counts[4] = {5, 6, 8, 72};
        const double starts[4] = {-M_PI / 2, -M_PI / 3, -3 * M_PI / 8, -M_PI / 2};
        const int n = counts[shape - 2];
        // Dividing by cos(pi / n) makes the polygon's sides, not just its corners, clear the
        // circle: for a hexagon about r = 100 the corners lie at 115.5 plus the margin.
        const double radius = r / std::cos(M_PI / n) + m;
        for (int k = 0; k < n; ++k) {
            const double a = starts[shape - 2] + k * 2 * M_PI / n;
            outline.emplace_back(float(circleCentre.x + radius * std::cos(a)), float(circleCentre.y + radius * std::sin(a)));
        }
    } else if (shape == 6) {
        CRing2D<float> around;
        for (const auto& c : copy)
            around.AddIRim(c);
        // A failure here leaves the outline empty, and the rounded rectangle below takes its
        // place, as it does for shapes 1 and 7.
        if (around.GenORim(m)) {
            outline = around.ORim();
            // Grown about a narrow gap, the outline can keep a tail that runs back across a
            // contour: the base's face and walls would then cross the relief's. What cannot be
            // cleared counts as an Original that failed.
            for (const auto& c : copy)
                if (!PMClearGrownRim(&outline, c)) {
                    outline.clear();
                    break;
                }
        }
    }
    if (outline.empty()) {
        // Shape 7 frames the whole photo instead of the contours, so R and the margin are taken
        // again. A photo of 101 by 201 pixels spans 100 by 200; with m_extBC = 1 the margin is 5.5
        // and d is 11.5.
        if (p.m_extPH && shape == 7 && source.photo && source.photo->Width() > 1 && source.photo->Height() > 1) {
            R = CRect<float>(0, 0, float(source.photo->Width() - 1), float(source.photo->Height() - 1));
            m = marginOf(R.Width(), R.Height());
        }
        const float d = 0.06f * std::min(R.Width(), R.Height()) + m;
        const CRect<double> g(R.left - d, R.top - d, R.right + d, R.bottom + d);
        outline = PMRoundedRect(g, 0.2 * std::min(g.right - g.left, g.bottom - g.top));
    }
    // The loops take their final place (y up, the bounds' left 0 and top the lift) before they
    // are cleaned and grouped: moving rounds the points, which can make two of them one, and the
    // walls and caps are built on the points as they are after the move.
    for (auto& c : copy)
        for (CPt2D<float>& pt : c)
            pt.y = -pt.y;
    for (CPt2D<float>& pt : outline)
        pt.y = -pt.y;
    CRect<float> b;
    // With a base the outline alone sets the bounds. Without one the contours do, joined by the
    // outline in Negative mode.
    if (p.m_extBT > 0 || !p.m_extPOS)
        b = BoundingRect(outline.data(), int(outline.size()));
    if (p.m_extBT <= 0)
        for (const auto& c : copy)
            b |= BoundingRect(c.data(), int(c.size()));
    // The pattern starts 5 percent of its height above y = 0, the line the relief tilts about.
    // With b.top = -90 and b.bottom = 10 the lift is 5 and the y shift 95, so the points run from
    // 5 to 105.
    const float lift = 0.05f * (b.bottom - b.top);
    // The outline moves by the contours' offset, rounded alike: in Negative mode it is also the
    // relief plate's outer rim, and the base's walls meet the plate's there exactly.
    const CPt2D<float> shift(-b.left, lift - b.top);
    for (CPt2D<float>& pt : outline)
        pt += shift;
    for (auto& c : copy)
        for (CPt2D<float>& pt : c)
            pt += shift;
    // Simple contours that do not meet: a rim passing through a point twice, or two rims through
    // one point, would stand four wall faces on one edge, and the base's top could not be capped.
    SimplifyOutlines(&copy);
    PartTouchingOutlines(&copy);
    // The outline joins after the clean-up, so its points stay the same as in ext->outline, on
    // which the base's walls stand. As the enclosing contour it turns the outermost traced
    // contours into openings of the plate.
    if (!p.m_extPOS)
        copy.insert(copy.begin(), outline);
    GenerateRing(&copy, std::vector<bool>(copy.size(), true), &ext->regions, nullptr);
    for (CRing2D<float>& region : ext->regions)
        PMOrientRegion(&region);
    // The wall quads take their facing from the rim's direction, which negating y has reversed.
    PMOrient(&outline, kPMRimSign);
    // A regular polygon keeps its circle's centre, since its box need not be centred there: a
    // pentagon of radius 100 reaches 100 to one side and 80.9 to the other.
    if (shape >= 2 && shape <= 5)
        ext->centre = CPt2D<float>(float(circleCentre.x), float(-circleCentre.y));
    else
        ext->centre = CPt2D<float>((b.left + b.right) * 0.5f, (b.top + b.bottom) * 0.5f);
    ext->centre = CPt2D<float>(ext->centre.x + shift.x, ext->centre.y + shift.y);
    ext->bounds = CRect<float>(0, lift, b.right - b.left, b.bottom - b.top + lift);
    if (ext->regions.empty()) {
        report.Say(QOR_UI_TEXT(L"The outline gives no region to extrude."));
        return false;
    }
    return true;
}

bool DrawExtrusion(SPMParams* p, const SPMExtrusion& ext, std::vector<SPMFigure>* figures, const SPMReport& report)
{
    const CRect<float>& b = ext.bounds;
    if (b.left >= b.right || b.top >= b.bottom || ext.regions.empty())
        return false;
    // The width fixes one scale for both directions. A pattern of 200 by 100 at m_extMX = 50 gives
    // s = 0.25 and m_extMY = 25.
    const double s = p->m_extMX / (b.right - b.left);
    p->m_extMY = (b.bottom - b.top) * s;
    std::vector<CPt2D<float>> hole;
    DrawExtKeyH(*p, ext, s, &hole, report);
    // A base that cannot be built leaves the relief standing on faces of its own at the ground,
    // as with no base asked for, rather than open where the base would meet it.
    std::vector<SPMFigure> base;
    // The base is tried before the face, because its failure changes what the face must draw:
    // m_extBT = 0 in this copy makes DrawExtFace close the relief at height 0. The caller's
    // setting stays, and the base is still appended last.
    SPMParams drawn = *p;
    if (!DrawExtBase(*p, ext, s, hole, &base, report))
        drawn.m_extBT = 0;
    const size_t first = figures->size();
    DrawExtFace(drawn, ext, s, hole, figures, report);
    DrawExtSupt(drawn, ext, s, figures);
    figures->insert(figures->end(), std::make_move_iterator(base.begin()), std::make_move_iterator(base.end()));
    // The face, the support and the base meet edge for edge in the coordinates the document keeps.
    PMStoreSolid(figures, first);
    return true;
}

void DrawExtKeyH(const SPMParams& p, const SPMExtrusion& ext, double s, std::vector<CPt2D<float>>* hole,
                 const SPMReport& report)
{
    hole->clear();
    // These settings leave the hole empty without a report: no diameter, an Original outline with
    // m_extBC = 0, or a Negative plate that is tilted or lifted.
    if (p.m_extKH <= 0 || (p.m_extBS == 6 && p.m_extBC == 0) ||
        (!p.m_extPOS && (p.m_extEA > 0 || p.m_extEL > 0)))
        return;
    // The diameter is in model units, the search in pattern units: m_extKH = 4 at s = 0.25 gives r
    // = 8.
    const double r = p.m_extKH * 0.5 / s;
    std::vector<CPt2D<float>> candidates;
    const CRect<float>& b = ext.bounds;
    if (p.m_extBS == 0 || p.m_extBS == 1 || p.m_extBS == 7) {
        const float d = p.m_extBS == 0 ? float(2 * r) : float(1.5 * r) + 0.0586f * std::min(b.Width(), b.Height());
        const CRect<float> in(b.left + d, b.top + d, b.right - d, b.bottom - d);
        candidates = {CPt2D<float>(in.right, in.bottom), CPt2D<float>(in.left, in.bottom),
                      CPt2D<float>(in.left, in.top), CPt2D<float>(in.right, in.top)};
    } else {
        for (const CPt2D<float>& v : ext.outline) {
            CPt2D<float> c;
            if (CLine2D<float>(v, ext.centre).GetPointAt(2.5 * r, &c))
                candidates.push_back(c);
        }
    }
    std::vector<const std::vector<CPt2D<float>>*> obstacles;
    for (const CRing2D<float>& region : ext.regions) {
        for (int k = 0; k < region.CountIRim(); ++k)
            obstacles.push_back(&region.IRim(k));
        if (p.m_extPOS || !IsOutlineRim(ext.outline, region.ORim()))
            obstacles.push_back(&region.ORim());
    }
    for (const CPt2D<float>& c : candidates) {
        std::vector<CPt2D<float>> circle = PMCircle36(c.x, c.y, r);
        // The hole pierces the base (or the relief plate), so it lies inside the outline; a
        // hole too wide for the base has its candidates outside or around it. It stays clear
        // of the relief: no rim crossed, none inside the hole.
        if (PolyInPolygon(circle.data(), 36, true, ext.outline.data(), int(ext.outline.size())) != 1)
            continue;
        // Both directions are needed: the first test finds a hole that lies in or crosses a rim,
        // the second a small rim wholly inside the hole. A place within an opening of the relief
        // is therefore refused too.
        const bool blocked = std::any_of(obstacles.begin(), obstacles.end(), [&](const std::vector<CPt2D<float>>* o) {
            return PolyInPolygon(circle.data(), 36, true, o->data(), int(o->size())) != 0 ||
                   PolyInPolygon(o->data(), int(o->size()), true, circle.data(), 36) != 0;
        });
        if (!blocked) {
            hole->swap(circle);
            return;
        }
    }
    report.Say(QOR_UI_TEXT(L"No space for the key-ring hole."));
}

void DrawExtFace(const SPMParams& p, const SPMExtrusion& ext, double s, const std::vector<CPt2D<float>>& hole,
                 std::vector<SPMFigure>* figures, const SPMReport& report)
{
    const SExtGeom g(p, ext, s);
    SPMFigure face;
    face.name = "Face";
    face.hasSurfColor = true;
    face.surfColor[0] = 1.0f;
    face.surfColor[1] = 0.6f;
    face.surfColor[2] = 0.6f;
    if (ExtPlateFace(p)) {
        face.type = NebPlate;
        const double sn = std::sin(g.theta), cs = std::cos(g.theta);
        for (const CRing2D<float>& region : ext.regions) {
            // A region adds a block to y: thickness, number of rims, then the rim sizes, outer
            // first. An outer rim of 40 points with one opening of 12 gives H, 2, 40, 12. The
            // points must be put in the same order.
            face.y.push_back(float(g.H));
            face.y.push_back(IndexToFloat(1 + region.CountIRim()));
            face.y.push_back(IndexToFloat(int(region.ORim().size())));
            for (int k = 0; k < region.CountIRim(); ++k)
                face.y.push_back(IndexToFloat(int(region.IRim(k).size())));
            auto put = [&](const std::vector<CPt2D<float>>& rim) {
                for (const CPt2D<float>& pt : rim)
                    face.Vtx(pt.x * s, pt.y * s * sn + g.E, pt.y * s * cs);
            };
            put(region.ORim());
            for (int k = 0; k < region.CountIRim(); ++k)
                put(region.IRim(k));
        }
        figures->push_back(std::move(face));
        return;
    }
    std::vector<CPt2D<float>> poly;
    std::vector<int> tris;
    int failed = 0;
    for (const CRing2D<float>& region : ext.regions) {
        bool ok;
        // The hole cuts the relief only in Negative mode, and DrawExtKeyH grants one there only
        // without tilt and lift, so the strip can run straight down to height 0. Its index goes
        // one past the end to close it: 36 points give 37 pairs.
        if (!p.m_extPOS && !hole.empty() && IsOutlineRim(ext.outline, region.ORim())) {
            CRing2D<float> withHole = region;
            withHole.AddIRim(hole);
            face.Begin(PMQuadStrip);
            for (size_t i = 0; i <= hole.size(); ++i) {
                const CPt2D<float>& pt = hole[i % hole.size()];
                g.Top(pt, &face);
                face.Vtx(pt.x * s, 0, pt.y * s);
            }
            ok = PMTriangulateRegion(withHole, &poly, &tris);
        } else {
            ok = PMTriangulateRegion(region, &poly, &tris);
        }
        if (!ok) {
            ++failed;
            continue;
        }
        face.Begin(PMTriangles);
        for (int t : tris)
            g.Top(poly[size_t(t)], &face);
        if (p.m_extBT == 0) {
            // Reversing the whole list reverses the triangles too: 0 1 2 3 4 5 becomes 5 4 3 2 1
            // 0, so the ground face looks down.
            std::reverse(tris.begin(), tris.end());
            face.Begin(PMTriangles);
            for (int t : tris)
                g.Foot(poly[size_t(t)], 0, &face);
        }
        // Outer and inner rims turn the same way after PMOrientRegion, so the openings swap top
        // and bottom to make their walls face into the opening.
        ExtRimQuads(region.ORim(), &face, [&](const CPt2D<float>& q) { g.Top(q, &face); },
                    [&](const CPt2D<float>& q) { g.Bottom(q, &face); });
        for (int k = 0; k < region.CountIRim(); ++k)
            ExtRimQuads(region.IRim(k), &face, [&](const CPt2D<float>& q) { g.Bottom(q, &face); },
                        [&](const CPt2D<float>& q) { g.Top(q, &face); });
    }
    if (failed > 0)
        report.Say(QOR_UI_TEXT(L"A region of the relief could not be triangulated; the solid is open there."));
    if (!face.Empty())
        figures->push_back(std::move(face));
}

void DrawExtSupt(const SPMParams& p, const SPMExtrusion& ext, double s, std::vector<SPMFigure>* figures)
{
    if ((p.m_extEA == 0 && p.m_extEL == 0) || p.m_extSU == 4 || (p.m_extSU == 3 && p.m_extEA > 80))
        return;
    const SExtGeom g(p, ext, s);
    SPMFigure sup;
    sup.name = "Support";
    sup.hasSurfColor = true;
    sup.surfColor[0] = 0.6f;
    sup.surfColor[1] = 0.6f;
    sup.surfColor[2] = 1.0f;
    // Walls between two profiles: the outer rim from upper to lower, holes the other way.
    auto band = [&](const CRing2D<float>& region, auto upper, auto lower) {
        ExtRimQuads(region.ORim(), &sup, upper, lower);
        for (int k = 0; k < region.CountIRim(); ++k)
            ExtRimQuads(region.IRim(k), &sup, lower, upper);
    };
    const double E = g.E;
    if (p.m_extEA != 0) {
        for (const CRing2D<float>& region : ext.regions) {
            if (p.m_extSU == 2 || p.m_extSU == 3) {
                band(region, [&](const CPt2D<float>& q) { g.Bottom(q, &sup); },
                     [&](const CPt2D<float>& q) { g.Foot(q, E, &sup); });
            } else if (p.m_extSU == 1) {
                for (int step = 0; step < g.angle; ++step) {
                    // Growth and tilt rise together by one degree a step: at d0 = 0.005, step 10
                    // runs from growth 1.05 to 1.055. The last step takes kb and theta themselves,
                    // so that its vertices equal Bottom's exactly.
                    const double f0 = step == 0 ? 1 : step * g.d0 + 1, f1 = step + 1 == g.angle ? g.kb : (step + 1) * g.d0 + 1;
                    const double a0 = ExtRad(step), a1 = step + 1 == g.angle ? g.theta : ExtRad(step + 1);
                    band(region, [&](const CPt2D<float>& q) { g.Profile(q, f1, a1, &sup); },
                         [&](const CPt2D<float>& q) {
                             // Foot gives the very coordinates of the wall or base below, where
                             // Profile could round differently.
                             if (step == 0)
                                 g.Foot(q, E, &sup);
                             else
                                 g.Profile(q, f0, a0, &sup);
                         });
                }
            } else {
                for (int step = 0; step < g.angle; ++step) {
                    // Growth falls from kb at the relief to 1 at the foot: with angle = 30 and d0
                    // = 0.005, step 0 goes from 1.15 to 1.145. The two ends use Bottom and Foot to
                    // join their neighbours exactly.
                    const double fA = (g.angle - step) * g.d0 + 1, fB = (g.angle - step - 1) * g.d0 + 1;
                    const double a0 = ExtRad(step), a1 = ExtRad(step + 1);
                    band(region,
                         [&](const CPt2D<float>& q) {
                             if (step == 0)
                                 g.Bottom(q, &sup);
                             else
                                 g.Concave(q, fA, a0, &sup);
                         },
                         [&](const CPt2D<float>& q) {
                             if (step + 1 == g.angle)
                                 g.Foot(q, E, &sup);
                             else
                                 g.Concave(q, fB, a1, &sup);
                         });
                }
            }
        }
    }
    // The lift adds a straight wall down to the ground, also without tilt, when the relief's
    // bottom itself lies at E.
    if (p.m_extEL > 0)
        for (const CRing2D<float>& region : ext.regions)
            band(region, [&](const CPt2D<float>& q) { g.Foot(q, E, &sup); },
                 [&](const CPt2D<float>& q) { g.Foot(q, 0, &sup); });
    if (!sup.Empty())
        figures->push_back(std::move(sup));
}

bool DrawExtBase(const SPMParams& p, const SPMExtrusion& ext, double s, const std::vector<CPt2D<float>>& hole,
                 std::vector<SPMFigure>* figures, const SPMReport& report)
{
    const double BT = p.m_extBT;
    // True also covers the cases where no base is made; false is kept for a failure, on which
    // DrawExtrusion closes the relief itself.
    if (BT == 0 || (p.m_extSU == 3 && p.m_extEA > 80) || ext.outline.empty())
        return true;
    SPMFigure base;
    base.name = "Base";
    if (p.m_extSU == 4 && (p.m_extEA > 0 || p.m_extEL > 0)) {
        base.type = NebPlate;
        base.y = {float(BT), IndexToFloat(1), IndexToFloat(int(ext.outline.size()))};
        for (const CPt2D<float>& pt : ext.outline)
            base.Vtx(pt.x * s, 0, pt.y * s);
        figures->push_back(std::move(base));
        return true;
    }
    const SExtGeom g(p, ext, s);
    ExtRimQuads(ext.outline, &base, [&](const CPt2D<float>& q) { g.Foot(q, 0, &base); },
                [&](const CPt2D<float>& q) { g.Foot(q, -BT, &base); });
    // top collects the rims of the base's exposed top. In Positive mode that is the outline less
    // the relief's footprint. In Negative mode the relief covers the border, so the outline is
    // left out and the plate's openings get the faces.
    std::vector<std::vector<CPt2D<float>>> top;
    if (p.m_extPOS)
        top.push_back(ext.outline);
    for (const CRing2D<float>& region : ext.regions) {
        if (p.m_extPOS || !IsOutlineRim(ext.outline, region.ORim()))
            top.push_back(region.ORim());
        for (int k = 0; k < region.CountIRim(); ++k)
            top.push_back(region.IRim(k));
    }
    if (!hole.empty()) {
        base.Begin(PMQuadStrip);
        for (size_t i = 0; i <= hole.size(); ++i) {
            const CPt2D<float>& pt = hole[i % hole.size()];
            g.Foot(pt, 0, &base);
            g.Foot(pt, -BT, &base);
        }
        // In Negative mode the relief's own strip brings the hole down to height 0, and the base
        // has no top face under the plate to cut.
        if (p.m_extPOS)
            top.push_back(hole);
    }
    // Faces of nested contours, every region turned up (or down) before it is clipped into ears.
    auto faces = [&](std::vector<std::vector<CPt2D<float>>>* contours, double h, bool down) {
        std::vector<CRing2D<float>> regions;
        GenerateRing(contours, std::vector<bool>(contours->size(), true), &regions, nullptr);
        std::vector<CPt2D<float>> poly;
        std::vector<int> tris;
        for (CRing2D<float>& region : regions) {
            PMOrientRegion(&region);
            // Faces added before a failure do no harm: base is local and is appended only once all
            // of them are built.
            if (!PMTriangulateRegion(region, &poly, &tris))
                return false;
            if (down)
                std::reverse(tris.begin(), tris.end());
            base.Begin(PMTriangles);
            for (int t : tris)
                g.Foot(poly[size_t(t)], h, &base);
        }
        return true;
    };
    bool ok = faces(&top, 0, false);
    if (ok && hole.empty()) {
        // Without a hole one polygon is enough, walked backwards so that it faces down.
        base.Begin(PMPolygon);
        for (size_t i = ext.outline.size(); i-- > 0;)
            g.Foot(ext.outline[i], -BT, &base);
    } else if (ok) {
        // A pierced bottom has two rims, so it is grouped and triangulated like the top.
        std::vector<std::vector<CPt2D<float>>> bottom = {ext.outline, hole};
        ok = faces(&bottom, -BT, true);
    }
    if (!ok) {
        report.Say(QOR_UI_TEXT(L"The base could not be triangulated and is left out."));
        return false;
    }
    figures->push_back(std::move(base));
    return true;
}

std::vector<std::wstring> SaveExtrusion(const CGLObject& scene, const std::wstring& folder, const std::wstring& stem)
{
    return PMSaveScene(scene, folder, {stem + L"_Extrusion.stl", stem + L"_Extrusion.obj"});
}

}  // namespace QOR
