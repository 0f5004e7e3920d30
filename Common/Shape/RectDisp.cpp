/*
 * Draws, exports, hit-tests, snaps and edits rectangles, either axis-parallel or turned by an
 * angle, with square or rounded corners. ToPolygon supplies the outline for OpenGL drawing and hit
 * testing in both classes, and for wxDC drawing of the rotated one; the file writers work from the
 * geometry itself, so that arcs stay arcs. HitTest returns a mode code that OnMouseDrag takes back
 * and may change, so the corner order in the two must agree. An axis-parallel rectangle can also
 * be made with the mouse: the first OnLBUpCreate places it, OnMouseCreate stretches it, and the
 * next OnLBUpCreate is passed to CShape.
 */
#include "Shape/RectDisp.h"

#include "Geom2D/Raster.h"
#include "Shape/OutlineDraw.h"
#include "Shape/ShapeOutput.h"

#include <wx/dc.h>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <fstream>

namespace QOR {

namespace {

constexpr double kDegPerRad = 180.0 / kPi;
// The DXF bulge of a quarter circle: tan(90° / 4) = 0.4142, rounded. The sign gives the direction
// of the arc, positive being counterclockwise.
constexpr double kQuarterBulge = 0.414;

// The fill pass (background colour) with a solid background; the outline pass (foreground)
// unless solid in one colour.
void OutlinePasses(bool solid, const SColor& fg, const SColor& bk, bool* fill, bool* outline)
{
    *fill = solid;
    *outline = !(solid && fg == bk);
}

// Fills first and outlines second, so that the outline lies on top of the fill. GL_POLYGON is only
// defined for convex outlines, which both plain and rounded rectangles are.
void GLPolygonPasses(const std::vector<CPt2D<double>>& pts, bool solid, const SColor& fg, const SColor& bk,
                     CPt2D<int> origin, double sx, double sy)
{
    bool passes[2];
    OutlinePasses(solid, fg, bk, &passes[0], &passes[1]);
    for (int pass = 0; pass < 2; ++pass) {
        if (!passes[pass])
            continue;
        glPolygonMode(GL_FRONT_AND_BACK, pass == 0 ? GL_FILL : GL_LINE);
        GLColour(pass == 0 ? bk : fg);
        glBegin(GL_POLYGON);
        for (const CPt2D<double>& p : pts) {
            const CPt2D<double> w = CShape::CanvasToWindow(p, origin, sx, sy);
            glVertex2d(w.x, w.y);
        }
        glEnd();
    }
}

// The corner-rounded outline of an unturned rectangle: four quarters of n + 1 points.
void RoundedOutline(const CRect<double>& r, double radius, std::vector<CPt2D<double>>* out)
{
    // The angles below are divided by n, so at least one segment per quarter is needed.
    const int n = ArcSegmentCount(kHalfPi, radius);
    const CPt2D<double> centres[4] = {{r.right - radius, r.bottom - radius},
                                      {r.left + radius, r.bottom - radius},
                                      {r.left + radius, r.top + radius},
                                      {r.right - radius, r.top + radius}};
    out->clear();
    out->reserve(4 * size_t(n + 1));
    for (int q = 0; q < 4; ++q)
        for (int k = 0; k <= n; ++k) {
            // Angles grow from +x towards +y, so quarter 0 belongs to the right-bottom corner. For
            // the rectangle (0, 0, 10, 6) with radius 2 it runs from (10, 4) to (8, 6), and
            // quarter 1 starts at (2, 6); the straight sides are simply the joins between one
            // quarter and the next.
            const double t = q * kHalfPi + k * kHalfPi / n;
            out->emplace_back(centres[q].x + radius * std::cos(t), centres[q].y + radius * std::sin(t));
        }
}

// The nearest candidate, a later one only when strictly nearer.
double NearestCandidate(const CPt2D<double>* candidates, int n, const CPt2D<double>& p, CPt2D<double>* snapped)
{
    // The first candidate is read unconditionally, so n must be at least 1.
    double best = Distance(p, candidates[0]);
    *snapped = candidates[0];
    for (int i = 1; i < n; ++i) {
        const double d = Distance(p, candidates[i]);
        if (d < best) {
            best = d;
            *snapped = candidates[i];
        }
    }
    return best;
}

void Unite(CRect<double>* dirty, const CRect<double>& r)
{
    // Callers may pass null when they do not collect a repaint area.
    if (dirty)
        *dirty |= r;
}

}  // namespace

CShape::EMSMode ClosedOutlineHit(const std::vector<CPt2D<double>>& pts, bool solid, const CPt2D<double>& p,
                                 double tolerance)
{
    if (pts.empty())
        return CShape::MsIdle;
    // Vertices come before the solid test because they also catch points just outside a filled
    // shape. For a solid square from 0 to 10 and a tolerance of 2, (11, 11) hits through the
    // corner, while (5, -1) misses; the same square without a background is hit at (5, -1) through
    // its edge.
    for (const CPt2D<double>& v : pts)
        if (Distance(p, v) < tolerance)
            return CShape::MsMove;
    const int n = static_cast<int>(pts.size());
    if (solid)
        return PointInPolygon(p, pts.data(), n) != 0 ? CShape::MsMove : CShape::MsIdle;
    return EdgeHit(pts.data(), n, true, p, tolerance) ? CShape::MsMove : CShape::MsIdle;
}

// ---- axis-parallel rectangle ----

CRectDisp::CRectDisp(wxWindow* notify, int cmdId, const SColor& colour)
    : CShape(notify, cmdId, colour), m_dRadius(0), m_bPlaced(false)
{
}

// The shape counts as placed from the start, so a click passed to OnLBUpCreate goes straight to
// the base class and does not reset the geometry.
CRectDisp::CRectDisp(const CRect<double>& rect, const SColor& colour, bool editable, double radius)
    : CShape(colour, editable), m_dRadius(radius), m_Rect(rect), m_bPlaced(true)
{
}

CRectDisp::CRectDisp(const CRect<int>& rect, const SColor& colour, bool editable, double radius)
    : CRectDisp(CRect<double>(rect.left, rect.top, rect.right, rect.bottom), colour, editable, radius)
{
}

void CRectDisp::GetRect(CRect<int>* out) const
{
    // The edges are rounded one by one, so the integer width can differ from the rounded width:
    // edges 0.4 and 2.6 become 0 and 3, a width of 3, although 2.2 would round to 2.
    out->SetRect(RoundPixel(m_Rect.left), RoundPixel(m_Rect.top), RoundPixel(m_Rect.right), RoundPixel(m_Rect.bottom));
}

double CRectDisp::LimitedRadius() const
{
    // A 10 by 6 rectangle with radius 5 gets 3. The result is 0 for a rectangle without width or
    // height and negative for reversed edges, which is why callers test for r > 0.
    return std::min({m_dRadius, (m_Rect.right - m_Rect.left) / 2, (m_Rect.bottom - m_Rect.top) / 2});
}

CPt2D<double> CRectDisp::Center() const
{
    return CPt2D<double>((m_Rect.left + m_Rect.right) / 2, (m_Rect.top + m_Rect.bottom) / 2);
}

void CRectDisp::Rescale(double sx, double sy, CPt2D<double> centre)
{
    m_Rect.Rescale(sx, sy, centre);
}

void CRectDisp::Rotate(double angle, CPt2D<double> centre)
{
    const CPt2D<double> before = Center();
    CPt2D<double> after = before;
    after.Rotate(angle, centre);
    // Only the centre is turned, and its displacement is applied to the whole rectangle. Turning
    // about the rectangle's own centre therefore leaves it where it is.
    m_Rect.Offset(after - before);
}

void CRectDisp::ToPolygon(std::vector<CPt2D<double>>* out)
{
    // A negative radius (only a hand-edited file gives one) counts as square corners, as in
    // every drawing and writer.
    const double r = LimitedRadius();
    // The second test covers a positive radius on a rectangle without extent, where the quarter
    // arcs would collapse into repeated points.
    if (m_dRadius <= 0 || !(r > 0)) {
        // These corners go round the outline, as a polygon needs; the order used for the mode
        // codes in HitTest is a different one.
        out->assign({m_Rect.LeftTop(), m_Rect.RightTop(), m_Rect.RightBottom(), m_Rect.LeftBottom()});
        return;
    }
    RoundedOutline(m_Rect, r, out);
}

void CRectDisp::glDraw(CPt2D<int> origin, double sx, double sy)
{
    CShape::glDraw(origin, sx, sy);
    std::vector<CPt2D<double>> pts;
    ToPolygon(&pts);
    GLPolygonPasses(pts, m_bSolidBK, m_Color, m_BKColor, origin, sx, sy);
}

bool CRectDisp::Draw(wxDC* dc, CPt2D<int> origin, double sx, double sy)
{
    const int x = RoundPixel(m_Rect.left * sx + origin.x);
    const int y = RoundPixel(m_Rect.top * sy + origin.y);
    // A wxDC rectangle of width w covers w pixels, so one is added to include the far edge: from
    // 10 to 20 at scale 1 the width is 11.
    const int w = RoundPixel((m_Rect.right - m_Rect.left) * sx + 1);
    const double r = LimitedRadius();
    // wxDC reads a negative radius as a proportion of the smaller side, so only a positive limited
    // radius takes the rounded branch. The radius is scaled by sx alone, which keeps the corners
    // circular when sx and sy differ.
    if (r > 0)
        dc->DrawRoundedRectangle(x, y, w, RoundPixel((m_Rect.bottom - m_Rect.top) * sy + 1), RoundPixel(r * sx));
    else
        dc->DrawRectangle(x, y, w, RoundPixel((m_Rect.bottom - m_Rect.top) * sy) + 1);
    return false;
}

void CRectDisp::WriteDXF(std::ofstream& out, double height, int colour, const std::vector<SLayer>& layers)
{
    const std::string layer = LayerName(layers);
    const CRect<double>& b = m_Rect;
    Write_POLYLINE_header(out, layer, true, false, colour);
    if (m_dRadius <= 0) {
        for (const CPt2D<double>& p : {b.LeftTop(), b.RightTop(), b.RightBottom(), b.LeftBottom()})
            WriteDxfVertex(out, layer, p, height);
    } else {
        const double r = LimitedRadius();
        // The eight points where sides and arcs meet, starting on the top side and going left,
        // then down, right and up. Seen with y pointing down this is counterclockwise.
        const CPt2D<double> v[8] = {{b.right - r, b.top},    {b.left + r, b.top},    {b.left, b.top + r},
                                    {b.left, b.bottom - r},  {b.left + r, b.bottom}, {b.right - r, b.bottom},
                                    {b.right, b.bottom - r}, {b.right, b.top + r}};
        // A bulge applies to the segment that starts at its vertex. The odd vertices start the
        // corner arcs, such as (left + r, top) to (left, top + r); the even ones start straight
        // sides. Vertex 7 starts the arc that closes the polyline at vertex 0.
        for (int i = 0; i < 8; ++i)
            WriteDxfVertex(out, layer, v[i], height, i % 2 ? kQuarterBulge : 0);
    }
    WriteDxfSeqEnd(out);
}

bool CRectDisp::WriteEPS(std::ofstream& out)
{
    bool passes[2];
    OutlinePasses(m_bSolidBK, m_Color, m_BKColor, &passes[0], &passes[1]);
    // With a single pass no colour is written, so the output must already be using m_Color: a
    // hollow shape needs just the foreground, and a solid one with one pass has both colours
    // equal.
    const bool colours = passes[0] && passes[1];
    const CRect<double>& b = m_Rect;
    const double r = LimitedRadius();
    for (int pass = 0; pass < 2; ++pass) {
        if (!passes[pass])
            continue;
        if (colours)
            WriteEpsColor(out, pass == 0 ? m_BKColor : m_Color);
        if (r > 0) {
            // PostScript's arc first draws a line from the current point to the start of the arc,
            // so the sides need no commands of their own. For (0, 0, 10, 6) and r = 2 the path
            // starts at (10, 2), and the first arc adds the line to (10, 4) before curving to (8,
            // 6).
            out << b.right << ' ' << b.top + r << " mt\n";
            out << b.right - r << ' ' << b.bottom - r << ' ' << r << " 0 90 arc\n";
            out << b.left + r << ' ' << b.bottom - r << ' ' << r << " 90 180 arc\n";
            out << b.left + r << ' ' << b.top + r << ' ' << r << " 180 270 arc\n";
            out << b.right - r << ' ' << b.top + r << ' ' << r << " 270 360 arc" << (pass == 0 ? " cp fi\n" : " cp st\n");
        } else {
            out << b.left << ' ' << b.top << ' ' << b.right - b.left << ' ' << b.bottom - b.top
                << (pass == 0 ? " rf\n" : " rs\n");
        }
    }
    return false;
}

bool CRectDisp::WriteSHP(std::ofstream& out)
{
    // The stored radius is written rather than the limited one, so the limit set by the present
    // size does not become permanent.
    out << "RC " << m_Rect.left << ' ' << m_Rect.top << ' ' << m_Rect.right << ' ' << m_Rect.bottom << ' ' << m_dRadius
        << '\n';
    return CShape::WriteSHP(out);
}

void CRectDisp::WriteSVG(std::ofstream& out)
{
    out << "<rect x=\"" << m_Rect.left << "\" y=\"" << m_Rect.top << "\" width=\"" << m_Rect.right - m_Rect.left
        << "\" height=\"" << m_Rect.bottom - m_Rect.top << "\" ";
    if (m_dRadius > 0)
        out << "rx=\"" << m_dRadius << "\" ry=\"" << m_dRadius << "\" ";
    WriteSVG_Property(out, true);
    out << '\n';
}

CShape::EMSMode CRectDisp::HitTest(const CPt2D<double>& p, double tolerance)
{
    // The index plus 6 is the mode code that the switch in OnMouseDrag decodes, so both must keep
    // this order. Corners go before the outline so that resizing wins over moving; if several are
    // within the tolerance, the first is taken.
    const CPt2D<double> corners[4] = {m_Rect.LeftTop(), m_Rect.RightTop(), m_Rect.LeftBottom(), m_Rect.RightBottom()};
    for (int i = 0; i < 4; ++i)
        if (Distance(p, corners[i]) < tolerance)
            return 6 + i;
    std::vector<CPt2D<double>> pts;
    ToPolygon(&pts);
    return ClosedOutlineHit(pts, m_bSolidBK, p, tolerance);
}

double CRectDisp::SnapPoint(const CPt2D<double>& p, CPt2D<double>* snapped)
{
    const CRect<double>& b = m_Rect;
    const double cx = (b.left + b.right) / 2, cy = (b.top + b.bottom) / 2;
    // Corners are listed first because ties go to the earlier entry: on a square from 0 to 4, the
    // point (1, 1) is equally far from the left-top corner and the centre, and snaps to the
    // corner.
    const CPt2D<double> candidates[9] = {b.LeftTop(), b.RightTop(), b.LeftBottom(), b.RightBottom(), {cx, cy},
                                         {cx, b.top}, {b.left, cy},  {b.right, cy},  {cx, b.bottom}};
    return NearestCandidate(candidates, 9, p, snapped);
}

void CRectDisp::OnLBUpCreate(const CPt2D<double>& p)
{
    if (!m_bPlaced) {
        // The first click is kept apart from m_Rect, whose corners get reordered while the mouse
        // moves.
        m_Anchor = p;
        m_Rect = CRect<double>(p, p);
        m_bPlaced = true;
        return;
    }
    CShape::OnLBUpCreate(p);
}

void CRectDisp::OnMouseCreate(const CPt2D<double>& p, CRect<double>* dirty)
{
    if (!m_bPlaced)
        return;
    Unite(dirty, m_Rect);
    // Rebuilt from the anchor on each move. With the anchor at (5, 5), the mouse at (2, 8) gives
    // left 2, top 5, right 5, bottom 8; left-top is then no longer the clicked corner.
    m_Rect = CRect<double>(m_Anchor, p);
    m_Rect.Regularize();
    Unite(dirty, m_Rect);
}

void CRectDisp::OnMouseDrag(const CPt2D<double>& p, const CPt2D<double>& last, EMSMode* mode, CRect<double>* dirty)
{
    if (*mode != MsMove && (*mode < 6 || *mode > 9))
        return;
    // The area before and after the change both go into dirty, so the old picture is erased as
    // well as the new one painted.
    Unite(dirty, m_Rect);
    switch (*mode) {
    case MsMove: m_Rect.Offset(p - last); break;
    case 6: m_Rect.left = p.x; m_Rect.top = p.y; break;
    case 7: m_Rect.right = p.x; m_Rect.top = p.y; break;
    case 8: m_Rect.left = p.x; m_Rect.bottom = p.y; break;
    default: m_Rect.right = p.x; m_Rect.bottom = p.y; break;
    }
    // The dragged corner reached or crossed an opposite edge. Dragging the right-bottom corner
    // (mode 9) of (0, 0, 10, 10) to (-3, 8) gives the ordered rectangle (-3, 0, 0, 8); the mouse
    // is now at its left-bottom corner, so the mode becomes 8. The exact comparison works because
    // the edges were set from p itself.
    if (m_Rect.left >= m_Rect.right || m_Rect.top >= m_Rect.bottom) {
        m_Rect.Regularize();
        const CPt2D<double> corners[4] = {m_Rect.LeftTop(), m_Rect.RightTop(), m_Rect.LeftBottom(),
                                          m_Rect.RightBottom()};
        for (int i = 0; i < 4; ++i)
            if (corners[i] == p) {
                *mode = 6 + i;
                break;
            }
    }
    Unite(dirty, m_Rect);
}

// ---- rotated rectangle ----

CRectRotDisp::CRectRotDisp(const CRectRot<double>& r, const SColor& colour, bool editable, double radius)
    : CShape(colour, editable), m_RectRot(r), m_dRadius(radius)
{
}

CRectRotDisp::CRectRotDisp(const CRectRot<int>& r, const SColor& colour, bool editable, double radius)
    : CRectRotDisp(CRectRot<double>(r.centre.x, r.centre.y, r.width, r.height, r.angle), colour, editable, radius)
{
}

double CRectRotDisp::LimitedRadius() const
{
    return std::min({m_dRadius, m_RectRot.width / 2, m_RectRot.height / 2});
}

void CRectRotDisp::Rescale(double sx, double sy, CPt2D<double> centre)
{
    CPt2D<double>& c = m_RectRot.centre;
    c = CPt2D<double>((c.x - centre.x) * sx + centre.x, (c.y - centre.y) * sy + centre.y);
    // Unequal scaling would turn a rotated rectangle into a parallelogram, so both sides get the
    // mean factor: sx = 2 and sy = 1 give 1.5. The centre does follow each axis separately.
    const double f = (std::fabs(sx) + std::fabs(sy)) / 2;
    m_RectRot.width *= f;
    m_RectRot.height *= f;
    // Two mirrors make a half turn. A mirror in x alone takes 30° to 150°, one in y alone takes it
    // to -30°.
    if (sx < 0 && sy < 0)
        m_RectRot.angle += kPi;
    else if (sx < 0)
        m_RectRot.angle = kPi - m_RectRot.angle;
    else if (sy < 0)
        m_RectRot.angle = -m_RectRot.angle;
}

void CRectRotDisp::ToPolygon(std::vector<CPt2D<double>>* out)
{
    const double r = LimitedRadius();
    if (m_dRadius <= 0 || !(r > 0)) {
        // Corner writes through the raw pointer, so the vector must have its four elements
        // beforehand.
        out->resize(4);
        m_RectRot.Corner(out->data());
        return;
    }
    const CPt2D<double>& c = m_RectRot.centre;
    const double hw = m_RectRot.width / 2, hh = m_RectRot.height / 2;
    // The outline is built unturned about the same centre and then rotated point by point, so the
    // rounding code is shared with CRectDisp.
    RoundedOutline(CRect<double>(c.x - hw, c.y - hh, c.x + hw, c.y + hh), r, out);
    double sn, cs;
    RotationSinCos(m_RectRot.angle, &sn, &cs);
    for (CPt2D<double>& p : *out)
        p.RotateSinCos(sn, cs, c);
}

void CRectRotDisp::glDraw(CPt2D<int> origin, double sx, double sy)
{
    CShape::glDraw(origin, sx, sy);
    std::vector<CPt2D<double>> pts;
    ToPolygon(&pts);
    GLPolygonPasses(pts, m_bSolidBK, m_Color, m_BKColor, origin, sx, sy);
}

bool CRectRotDisp::Draw(wxDC* dc, CPt2D<int> origin, double sx, double sy)
{
    // The rectangle calls of wxDC are axis-parallel, so the turned outline is drawn as a polygon,
    // each vertex rounded to a pixel by itself.
    std::vector<CPt2D<double>> pts;
    ToPolygon(&pts);
    std::vector<wxPoint> points;
    points.reserve(pts.size());
    for (const CPt2D<double>& p : pts)
        points.emplace_back(RoundPixel(p.x * sx + origin.x), RoundPixel(p.y * sy + origin.y));
    dc->DrawPolygon(static_cast<int>(points.size()), points.data(), 0, 0, wxODDEVEN_RULE);
    return false;
}

void CRectRotDisp::WriteDXF(std::ofstream& out, double height, int colour, const std::vector<SLayer>& layers)
{
    const std::string layer = LayerName(layers);
    CPt2D<double> k[4];
    m_RectRot.Corner(k);
    Write_POLYLINE_header(out, layer, true, false, colour);
    if (m_dRadius <= 0) {
        for (const CPt2D<double>& p : k)
            WriteDxfVertex(out, layer, p, height);
    } else {
        const double r = LimitedRadius();
        for (int i = 0; i < 4; ++i) {
            // Each side is shortened to leave r free at both ends; a side of 10 with r = 2 keeps
            // 6. The arc then runs from the end of this side to the start of the next, hence the
            // bulge on the end vertex only.
            CLine2D<double> side(k[i], k[(i + 1) % 4]);
            side.SetLength(side.Length() - 2 * r, 1);
            WriteDxfVertex(out, layer, side.start, height);
            WriteDxfVertex(out, layer, side.end, height, kQuarterBulge);
        }
    }
    WriteDxfSeqEnd(out);
}

bool CRectRotDisp::WriteEPS(std::ofstream& out)
{
    bool passes[2];
    OutlinePasses(m_bSolidBK, m_Color, m_BKColor, &passes[0], &passes[1]);
    const bool colours = passes[0] && passes[1];
    const double r = LimitedRadius();
    // Shape angles grow counterclockwise on screen, while the arc angles here grow towards +y,
    // hence the minus sign. At 30° the first arc runs from -30 to 60.
    const double f = -m_RectRot.angle * kDegPerRad;
    CPt2D<double> k[4];
    m_RectRot.Corner(k);
    CPt2D<double> inner[4];
    // The corners of the rectangle reduced by r on each side are the centres of the four arcs.
    CRectRot<double>(m_RectRot.centre, m_RectRot.width - 2 * r, m_RectRot.height - 2 * r, m_RectRot.angle).Corner(inner);
    // The path starts in the middle of a side, not at a corner, since the corners are cut off by
    // the arcs; closing the path completes that side.
    CPt2D<double> start(m_RectRot.centre.x + m_RectRot.width / 2, m_RectRot.centre.y);
    start.Rotate(m_RectRot.angle, m_RectRot.centre);
    for (int pass = 0; pass < 2; ++pass) {
        if (!passes[pass])
            continue;
        if (colours)
            WriteEpsColor(out, pass == 0 ? m_BKColor : m_Color);
        const char* end = pass == 0 ? " cp fi\n" : " cp st\n";
        if (r > 0) {
            out << start.x << ' ' << start.y << " mt\n";
            // The arcs follow one another with growing angle, which is opposite to the order of
            // the corners K0 to K3.
            const int order[4] = {3, 2, 1, 0};
            for (int i = 0; i < 4; ++i) {
                const CPt2D<double>& c = inner[order[i]];
                out << c.x << ' ' << c.y << ' ' << r << ' ' << 90 * i + f << ' ' << 90 * (i + 1) + f << " arc"
                    << (i == 3 ? end : "\n");
            }
        } else {
            out << k[0].x << ' ' << k[0].y << " mt " << k[1].x << ' ' << k[1].y << " lt " << k[2].x << ' ' << k[2].y
                << " lt " << k[3].x << ' ' << k[3].y << " lt" << end;
        }
    }
    return false;
}

bool CRectRotDisp::WriteSHP(std::ofstream& out)
{
    out << "RCR " << m_RectRot.centre.x << ' ' << m_RectRot.centre.y << ' ' << m_RectRot.width << ' '
        << m_RectRot.height << ' ' << m_RectRot.angle * kDegPerRad << ' ' << m_dRadius << '\n';
    return CShape::WriteSHP(out);
}

void CRectRotDisp::WriteSVG(std::ofstream& out)
{
    const CPt2D<double>& c = m_RectRot.centre;
    out << "<rect x=\"" << c.x - m_RectRot.width / 2 << "\" y=\"" << c.y - m_RectRot.height / 2 << "\" width=\""
        << m_RectRot.width << "\" height=\"" << m_RectRot.height << "\" ";
    if (m_dRadius > 0)
        out << "rx=\"" << m_dRadius << "\" ry=\"" << m_dRadius << "\" ";
    // The rectangle above is written unturned, and SVG turns it about its centre. Positive SVG
    // angles go clockwise on screen, so the sign is reversed.
    if (m_RectRot.angle != 0)
        out << "transform=\"rotate(" << -m_RectRot.angle * kDegPerRad << ' ' << c.x << ',' << c.y << ")\" ";
    WriteSVG_Property(out, true);
    out << '\n';
}

CShape::EMSMode CRectRotDisp::HitTest(const CPt2D<double>& p, double tolerance)
{
    // The code 6 + i is the corner index that OnMouseDrag recovers with *mode - 6. These indices
    // go round the outline, unlike the codes of CRectDisp.
    CPt2D<double> k[4];
    m_RectRot.Corner(k);
    for (int i = 0; i < 4; ++i)
        if (Distance(p, k[i]) < tolerance)
            return 6 + i;
    std::vector<CPt2D<double>> pts;
    ToPolygon(&pts);
    return ClosedOutlineHit(pts, m_bSolidBK, p, tolerance);
}

double CRectRotDisp::SnapPoint(const CPt2D<double>& p, CPt2D<double>* snapped)
{
    CPt2D<double> k[4];
    m_RectRot.Corner(k);
    const CPt2D<double> candidates[9] = {k[0], k[1], k[2], k[3], m_RectRot.centre, MidPoint(k[0], k[1]),
                                         MidPoint(k[1], k[2]), MidPoint(k[2], k[3]), MidPoint(k[3], k[0])};
    return NearestCandidate(candidates, 9, p, snapped);
}

void CRectRotDisp::OnMouseDrag(const CPt2D<double>& p, const CPt2D<double>& last, EMSMode* mode, CRect<double>* dirty)
{
    if (*mode != MsMove && *mode != MsRotate && (*mode < 6 || *mode > 9))
        return;
    Unite(dirty, BoundingRect());
    if (*mode == MsMove) {
        m_RectRot.Offset(p - last);
    } else if (*mode == MsRotate) {
        const CPt2D<double> c = m_RectRot.centre;
        // The turn is the difference between the directions of the two mouse positions from the
        // centre, with y negated so that counterclockwise is positive. From right of the centre to
        // straight above it gives +90°. A jump of atan2 at ±180° adds a full turn, which does not
        // change the position.
        m_RectRot.Rotate(std::atan2(c.y - p.y, p.x - c.x) - std::atan2(c.y - last.y, last.x - c.x), c);
    } else {
        // The diagonally opposite corner stays.
        CPt2D<double> k[4];
        m_RectRot.Corner(k);
        // Two steps round the outline lead to the opposite corner: mode 7 drags K1 and holds K3.
        const CPt2D<double> fixed = k[(*mode - 6 + 2) % 4];
        m_RectRot.centre = MidPoint(p, fixed);
        const double d = Distance(p, fixed);
        // The direction of the diagonal relative to the rectangle's own axes; its projections are
        // the new width and height. With angle 0, fixed at (0, 0) and p at (4, -3), d is 5 and the
        // sides become 4 and 3. The absolute values below allow p to cross the fixed corner, after
        // which the corner under the mouse may have another index and the mode is looked up again.
        const double phi = std::atan2(fixed.y - p.y, p.x - fixed.x) - m_RectRot.angle;
        m_RectRot.width = std::fabs(d * std::cos(phi));
        m_RectRot.height = std::fabs(d * std::sin(phi));
        *mode = HitTest(p, 1);
    }
    Unite(dirty, BoundingRect());
}

}  // namespace QOR
