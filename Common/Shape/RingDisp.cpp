/*
 * Holds a planar region as an outer rim and its holes, and draws, hit-tests, edits, cuts and
 * writes it. Each rim has drawn vertices in m_ring, used for display, picking, EPS and SVG; a rim
 * with bulges also keeps the base vertices and bulges it came from, used for DXF and SHP. Moving,
 * scaling or turning the shape changes both forms alike, while dragging one vertex discards the
 * second. HitTest numbers the vertices through all rims from 11 up and OnMouseDrag decodes that
 * number, so both walk the rims in the same order.
 */
#include "Shape/RingDisp.h"

#include <GL/gl.h>
#include <wx/dc.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>

#include "Geom2D/Bridge.h"
#include "Geom2D/Raster.h"
#include "Shape/GluTess.h"
#include "Shape/OutlineDraw.h"
#include "Shape/ShapeOutput.h"
#include "Shape/PolyDisp.h"

namespace QOR {

namespace {

// The runs of the point list: rim k takes the next sizes[k] points, cut short at the end of the
// list so that a size beyond the points passed never reads past them.
std::vector<std::pair<size_t, size_t>> RimRuns(size_t total, const int* sizes, int count)
{
    // One run is made per size even when no points are left, so callers may index up to count - 1.
    // With 7 points and sizes 4, 5, 2 the runs are (0, 4), (4, 3) and (7, 0).
    std::vector<std::pair<size_t, size_t>> runs;
    size_t at = 0;
    for (int k = 0; k < count; ++k) {
        // A negative size counts as 0; cast straight to size_t it would become huge and swallow
        // all the remaining points.
        const size_t want = sizes[k] > 0 ? static_cast<size_t>(sizes[k]) : 0;
        // at never passes total, since each n is held to what is left, so the unsigned subtraction
        // cannot wrap.
        const size_t n = std::min(want, total - at);
        runs.emplace_back(at, n);
        at += n;
    }
    return runs;
}

}  // namespace

CRingDisp::CRingDisp(const std::vector<CPt2D<double>>& pts, const int* sizes, int count, const SColor& colour,
                     bool flag)
    : CShape(colour, flag)
{
    // Without sizes the outer rim stays empty. The check also guarantees that runs[0] exists
    // below.
    if (count <= 0 || !sizes)
        return;
    const auto runs = RimRuns(pts.size(), sizes, count);
    m_ring.SetORim(pts.data() + runs[0].first, static_cast<int>(runs[0].second));
    for (int k = 1; k < count; ++k)
        m_ring.AddIRim(pts.data() + runs[k].first, static_cast<int>(runs[k].second));
}

CRingDisp::CRingDisp(const std::vector<CPt2D<double>>& pts, const std::vector<double>& bulges, const int* sizes,
                     int count, const SColor& colour, bool flag)
    : CShape(colour, flag)
{
    if (count <= 0 || !sizes)
        return;
    const auto runs = RimRuns(pts.size(), sizes, count);
    for (int k = 0; k < count; ++k) {
        const size_t from = runs[k].first;
        const size_t n = runs[k].second;
        std::vector<CPt2D<double>> run(pts.begin() + from, pts.begin() + from + n);
        std::vector<double> runBulges;
        // If the bulge list ends before this run does, the whole rim is taken as plain; a partly
        // covered rim gets no bulges at all.
        if (bulges.size() >= from + n)
            runBulges.assign(bulges.begin() + from, bulges.begin() + from + n);
        // A NaN counts as a bulge: it is not 0.
        const bool anyBulge = std::any_of(runBulges.begin(), runBulges.end(), [](double b) { return !(b == 0); });
        std::vector<CPt2D<double>> drawn;
        if (anyBulge) {
            // Grown only as far as the last rim with bulges, so both vectors may be shorter than
            // the rim count. Bulges on rim 2 alone give three entries, the first two empty.
            m_vvBulge.resize(k + 1);
            m_vvBase.resize(k + 1);
            m_vvBulge[k] = runBulges;
            m_vvBase[k] = run;
            // A result of 0 makes the rim fall back to the straight outline through its own
            // points. The stored pair is cleared with it, so that RimHasBulges denies the rim and
            // the writers use the drawn vertices.
            if (GenBulgeVertex(run, runBulges, &drawn) == 0) {
                m_vvBulge[k].clear();
                m_vvBase[k].clear();
                drawn = run;
            }
        } else {
            drawn = run;
        }
        if (k == 0)
            m_ring.SetORim(&drawn);
        else
            m_ring.AddIRim(&drawn);
    }
}

CRingDisp::CRingDisp(const CRing2D<float>& ring, const SColor& colour, bool flag) : CShape(colour, flag)
{
    // Only the coordinates are widened to double. A shape made from a ready ring has no bulges, so
    // its vertices are also what the DXF and SHP writers put out.
    auto widen = [](const std::vector<CPt2D<float>>& rim) {
        std::vector<CPt2D<double>> out;
        out.reserve(rim.size());
        for (const CPt2D<float>& p : rim)
            out.emplace_back(p.x, p.y);
        return out;
    };
    m_ring.SetORim(widen(ring.ORim()));
    for (int k = 0; k < ring.CountIRim(); ++k)
        m_ring.AddIRim(widen(ring.IRim(k)));
}

CRingDisp::CRingDisp(const CRing2D<double>& ring, const SColor& colour, bool flag)
    : CShape(colour, flag), m_ring(ring)
{
}

bool CRingDisp::RimHasBulges(int rim) const
{
    // The bounds tests are needed because the two vectors are sized on demand: a rim past their
    // end is simply a plain one.
    return rim >= 0 && rim < static_cast<int>(m_vvBulge.size()) && !m_vvBulge[rim].empty() &&
           rim < static_cast<int>(m_vvBase.size());
}

void CRingDisp::DropBulges(int rim)
{
    // The entry is emptied, not erased, so that the bulges of later rims keep their index. A rim
    // past the end of the vectors has nothing to drop.
    if (rim < static_cast<int>(m_vvBulge.size()))
        m_vvBulge[rim].clear();
    if (rim < static_cast<int>(m_vvBase.size()))
        m_vvBase[rim].clear();
}

CShape* CRingDisp::Clone() const { return new CRingDisp(*this); }
CPt2D<double> CRingDisp::Center() const { return m_ring.Center(); }

CRect<double> CRingDisp::BoundingRect() const
{
    // The min/max box of every vertex of every rim (the region's own box treats an all-zero
    // box as unset, which a rim through the origin would confuse).
    CRect<double> box;
    // Marks that no vertex has been seen yet, so the box starts at a real vertex and not at the
    // default one. A region without vertices returns the default box.
    bool first = true;
    for (int k = 0; k < RimCount(); ++k)
        for (const CPt2D<double>& p : Rim(k)) {
            if (first) {
                box = CRect<double>(p.x, p.y, p.x, p.y);
                first = false;
            } else {
                box.left = std::min(box.left, p.x);
                box.top = std::min(box.top, p.y);
                box.right = std::max(box.right, p.x);
                box.bottom = std::max(box.bottom, p.y);
            }
        }
    return box;
}

void CRingDisp::Offset(const CPt2D<double>& v)
{
    // The base vertices move with the drawn ones, or DXF and SHP output would leave the bulged
    // rims at their old place. Bulges describe the shape of an arc, not its position, and stay as
    // they are.
    m_ring.Offset(v);
    for (auto& base : m_vvBase)
        for (CPt2D<double>& p : base)
            p += v;
}

void CRingDisp::Rescale(double sx, double sy, CPt2D<double> c)
{
    m_ring.Rescale(sx, sy, c);
    for (auto& base : m_vvBase)
        RescaleVertices(base.data(), base.size(), sx, sy, c);
    // A mirroring reverses the sense in which each arc bends, and the sign of a bulge holds that
    // sense. Factors -1 and 1 turn a bulge of 0.5 into -0.5; factors -1 and -1 amount to a half
    // turn, their product is positive and the bulge stays.
    if (sx * sy < 0)
        for (auto& bulges : m_vvBulge)
            for (double& b : bulges)
                b = -b;
}

void CRingDisp::Rotate(double angle, CPt2D<double> c)
{
    m_ring.Rotate(angle, c);
    // Turning leaves the bulges valid, so only the points they belong to have to follow.
    for (auto& base : m_vvBase)
        RotateVertices(base.data(), base.size(), angle, c);
}

void CRingDisp::ToPolygon(std::vector<CPt2D<double>>* /*out*/) {}

void CRingDisp::glDraw(CPt2D<int> origin, double sx, double sy)
{
    CShape::glDraw(origin, sx, sy);
    // The fill comes first so that the outlines, and then the handles, lie on top of it.
    if (IsSolidBK()) {
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        GLColour(GetBKColor());
        const int total = m_ring.CountVtx();
        // One buffer for all rims, reserved before the first contour is handed over: appending
        // a later rim never moves the coordinates the tessellator already holds.
        std::vector<double> xyz;
        xyz.reserve(3 * static_cast<size_t>(total));
        CgluTess::BeginPolygon(3 * total);
        for (int k = 0; k < RimCount(); ++k) {
            const size_t start = xyz.size();
            for (const CPt2D<double>& p : Rim(k))
                xyz.insert(xyz.end(), {p.x * sx + origin.x, p.y * sy + origin.y, 0.0});
            // The contour is passed as a pointer into xyz, which has to stay alive and in place
            // until EndPolygon has run.
            CgluTess::DrawContour(xyz.data() + start, static_cast<int>(Rim(k).size()));
        }
        CgluTess::EndPolygon();
    }
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    GLColour(GetColor());
    for (int k = 0; k < RimCount(); ++k) {
        glBegin(GL_LINE_LOOP);
        for (const CPt2D<double>& p : Rim(k))
            glVertex2d(p.x * sx + origin.x, p.y * sy + origin.y);
        glEnd();
    }
    if (IsResizeEnabled())
        for (int k = 0; k < RimCount(); ++k)
            for (const CPt2D<double>& p : Rim(k))
                glDrawHandle(*this, p, origin, sx, sy);
}

bool CRingDisp::Draw(wxDC* dc, CPt2D<int> origin, double sx, double sy)
{
    // Guarantees that the outer rim enters counts, so counts[0] exists in the DrawPolygon branch
    // even if every hole is skipped.
    if (m_ring.ORim().size() < 3)
        return false;
    std::vector<wxPoint> w;
    std::vector<int> counts;
    for (int k = 0; k < RimCount(); ++k) {
        const auto& rim = Rim(k);
        // A hole with fewer than three points encloses no area and is left out of the polygons;
        // its handles are still drawn below.
        if (rim.size() < 3)
            continue;
        for (const CPt2D<double>& p : rim)
            w.emplace_back(RoundAway(p.x * sx + origin.x), RoundAway(p.y * sy + origin.y));
        counts.push_back(static_cast<int>(rim.size()));
    }
    // All rims go into one call because the odd-even rule only leaves the holes open when they are
    // filled together with the outer rim.
    if (counts.size() > 1)
        dc->DrawPolyPolygon(static_cast<int>(counts.size()), counts.data(), w.data(), 0, 0, wxODDEVEN_RULE);
    else
        dc->DrawPolygon(counts[0], w.data(), 0, 0, wxODDEVEN_RULE);
    if (!IsResizeEnabled())
        return false;
    const bool penChanged = SetSolidPenForHandles(dc, GetLineStyle());
    for (int k = 0; k < RimCount(); ++k)
        for (const CPt2D<double>& p : Rim(k))
            DrawHandle(dc, *this, p, origin, sx, sy);
    return penChanged;
}

CShape::EMSMode CRingDisp::HitTest(const CPt2D<double>& p, double tol)
{
    // Counts vertices across all rims. With 4 outer vertices and a hole of 3, the hole's second
    // vertex is handle 5 and gives mode 16. Handles are tested first, so a vertex wins over the
    // area or edge it lies on.
    int handle = 0;
    for (int k = 0; k < RimCount(); ++k)
        for (const CPt2D<double>& v : Rim(k)) {
            if (Distance(p, v) < tol)
                return EMSMode(11 + handle);
            ++handle;
        }
    // A filled region is hit anywhere PtIn accepts the point; an unfilled one only near an edge,
    // with each rim tested as a closed outline.
    if (IsSolidBK())
        return m_ring.PtIn(p) != 0 ? EMSMode(2) : EMSMode(0);
    for (int k = 0; k < RimCount(); ++k)
        if (EdgeHit(Rim(k).data(), static_cast<int>(Rim(k).size()), true, p, tol))
            return EMSMode(2);
    return EMSMode(0);
}

double CRingDisp::SnapPoint(const CPt2D<double>& p, CPt2D<double>* out)
{
    double best = std::numeric_limits<double>::max();
    bool found = false;
    CPt2D<double> bestPoint;
    for (int k = 0; k < RimCount(); ++k)
        for (const CPt2D<double>& v : Rim(k)) {
            const double d = Distance(p, v);
            // The first vertex is taken whatever its distance, so that even an infinite one still
            // yields a point. If there is no vertex, out is left untouched and the largest double
            // is returned.
            if (!found || d < best) {
                best = d;
                bestPoint = v;
                found = true;
            }
        }
    if (found)
        *out = bestPoint;
    return best;
}

void CRingDisp::OnMouseDrag(const CPt2D<double>& p, const CPt2D<double>& prev, EMSMode* mode,
                            CRect<double>* redraw)
{
    const int m = *mode;
    const int total = m_ring.CountVtx();
    // Accepts moving (2), turning (3) and the vertex handles 11 to 10 + total. For other modes
    // neither the shape nor the redraw box changes.
    if (m != 2 && m != 3 && (m < 11 || m > 10 + total))
        return;
    *redraw |= BoundingRect();
    if (m == 3) {
        // The centre is taken once, before the turn, so that the drag angle and the rotation refer
        // to the same point.
        const CPt2D<double> c = m_ring.Center();
        Rotate(DragAngle(c, p, prev), c);
    } else if (m == 2) {
        Offset(p - prev);
    } else {
        // Undoes the numbering of HitTest: mode 16 gives g = 5, the 4 vertices of the outer rim
        // are taken off, and vertex 1 of the first hole remains.
        int g = m - 11;
        for (int k = 0; k < RimCount(); ++k) {
            const int n = static_cast<int>(Rim(k).size());
            if (g < n) {
                // The dragged vertex may be an arc vertex: the rim becomes the plain outline it
                // shows, so that the writers keep writing what the user sees.
                DropBulges(k);
                Rim(k)[g] = p;
                break;
            }
            g -= n;
        }
    }
    *redraw |= BoundingRect();
    // The box already covers the shape before and after the change; the margin makes room for
    // handles that stick out over the outline.
    if (IsResizeEnabled())
        redraw->Inflate(2, 2);
}

int CRingDisp::BreakEdge_LeadIO(double tabLength, double tabSpacing, double leadIn, double leadOut,
                                std::vector<CPolyDisp*>* out) const
{
    // Only the pointers are dropped here; shapes from an earlier call remain the caller's to
    // delete.
    out->clear();
    auto breakRim = [&](int k, bool outer) {
        const auto& rim = Rim(k);
        std::vector<std::vector<CPt2D<double>>> paths;
        // The paths are cut from the drawn rim, arc vertices included, so opened pieces are
        // straight-edged and carry no bulges.
        const int n = OpenPolygon(rim.data(), static_cast<int>(rim.size()), tabLength, tabSpacing, outer, leadIn,
                                  leadOut, &paths);
        if (n > 0) {
            for (const auto& path : paths)
                out->push_back(new CPolyDisp(path, false, GetColor(), false));
            return;
        }
        // With no bridges the rim stays whole, so its arcs can be handed on exactly as base
        // vertices and bulges before the lead points are generated.
        CPolyDisp* poly = RimHasBulges(k) ? new CPolyDisp(m_vvBase[k], m_vvBulge[k], true, GetColor(), false)
                                          : new CPolyDisp(rim, true, GetColor(), false);
        poly->GenLeadIO(outer, leadIn, leadOut);
        out->push_back(poly);
    };
    // Holes come before the outer rim, so that the part is still held by the surrounding sheet
    // while its holes are cut.
    for (int k = 1; k < RimCount(); ++k)
        if (!Rim(k).empty())
            breakRim(k, false);
    breakRim(0, true);
    for (CPolyDisp* poly : *out) {
        poly->CopyProperty(*this);
    }
    return static_cast<int>(out->size());
}

void CRingDisp::WriteDXF(std::ofstream& out, double height, int colour, const std::vector<SLayer>& layers)
{
    const std::string layer = LayerName(layers);
    auto writeRim = [&](int k) {
        if (Rim(k).empty())
            return;
        Write_POLYLINE_header(out, layer, true, false, colour);
        // A bulged rim is written from its few base vertices, so its arcs stay arcs in the file
        // instead of becoming many short edges.
        if (RimHasBulges(k))
            WriteDxfVertices(out, layer, m_vvBase[k], &m_vvBulge[k], height);
        else
            WriteDxfVertices(out, layer, Rim(k), nullptr, height);
        WriteDxfSeqEnd(out);
    };
    for (int k = 1; k < RimCount(); ++k)
        writeRim(k);
    writeRim(0);
}

bool CRingDisp::WriteEPS(std::ofstream& out)
{
    const bool solid = IsSolidBK();
    const bool differ = GetColor() != GetBKColor();
    for (int pass = 0; pass < 2; ++pass) {
        // Pass 0 fills and pass 1 strokes. An unfilled shape is only stroked, a filled one with
        // equal colours only filled, and one with two colours gets both passes, each with its own
        // colour.
        if ((pass == 0 && !solid) || (pass == 1 && solid && !differ))
            continue;
        if (solid && differ)
            WriteEpsColor(out, pass == 0 ? GetBKColor() : GetColor());
        bool firstRim = true;
        for (int k = 0; k < RimCount(); ++k) {
            if (Rim(k).empty())
                continue;
            if (!firstRim)
                out << "\n";
            WriteEPSPath(out, Rim(k));
            out << " cp";
            firstRim = false;
        }
        // The operator follows the last rim, so all rims form one path and the even-odd fill
        // leaves the holes open.
        out << (pass == 0 ? " eofill\n" : " st\n");
    }
    return false;
}

bool CRingDisp::WriteSHP(std::ofstream& out)
{
    out << "RING";
    // The counts must match the rows below: a bulged rim counts its base vertices and has rows of
    // x, y and bulge, a plain one its drawn vertices with x and y.
    for (int k = 0; k < RimCount(); ++k)
        out << " " << (RimHasBulges(k) ? m_vvBase[k].size() : Rim(k).size());
    out << "\n";
    for (int k = 0; k < RimCount(); ++k) {
        if (RimHasBulges(k)) {
            for (size_t i = 0; i < m_vvBase[k].size(); ++i)
                out << m_vvBase[k][i].x << " " << m_vvBase[k][i].y << " " << m_vvBulge[k][i] << "\n";
        } else {
            for (const CPt2D<double>& p : Rim(k))
                out << p.x << " " << p.y << "\n";
        }
    }
    CShape::WriteSHP(out);
    return false;
}

void CRingDisp::WriteSVG(std::ofstream& out)
{
    out << "<path d=\"";
    auto writeRim = [&](int k) {
        const auto& rim = Rim(k);
        if (rim.empty())
            return;
        out << "M " << rim[0].x << " " << rim[0].y;
        for (const CPt2D<double>& p : rim)
            out << " L " << p.x << " " << p.y;
        out << "Z ";
    };
    // All rims become subpaths of one path element; with the evenodd rule their order does not
    // affect the fill.
    for (int k = 1; k < RimCount(); ++k)
        writeRim(k);
    writeRim(0);
    out << "\" fill-rule=\"evenodd\" ";
    WriteSVG_Property(out, true);
    out << "\n";
}

}  // namespace QOR
