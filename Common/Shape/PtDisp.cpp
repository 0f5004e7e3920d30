/*
 * Draws and writes a marker at one canvas point, its style choosing a cross, a circle or an
 * outline from a table of unit offsets multiplied by the size. OpenGL and EPS output share one
 * decision on filling and outlining, whereas the device context paints with the pen and brush it
 * already has. Window drawing scales the size with the zoom, and the writers use it in canvas
 * units. Creation and dragging both move the point through one routine that also collects the area
 * to repaint.
 */
#include "Shape/PtDisp.h"

#include "Shape/ShapeOutput.h"

#include <wx/dc.h>
#include <wx/pen.h>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <fstream>

namespace QOR {

namespace {

// Offsets for size 1 with y growing downwards, so -1 is the top. The square is one size wide in
// all, whereas the other outlines reach about one size from the centre: at size 4 the square has
// side 4 and the tall diamond height 8.
const CPt2D<double> kSquare[4] = {{-0.5, -0.5}, {0.5, -0.5}, {0.5, 0.5}, {-0.5, 0.5}};
const CPt2D<double> kTallDiamond[4] = {{0, -1}, {0.7, 0}, {0, 1}, {-0.7, 0}};
const CPt2D<double> kWideDiamond[4] = {{-1, 0}, {0, -0.7}, {1, 0}, {0, 0.7}};
// The corners lie on the unit circle, 0.866 being the cosine of 30 degrees, so the triangle is
// equilateral.
const CPt2D<double> kUpTriangle[3] = {{0, -1}, {0.866, 0.5}, {-0.866, 0.5}};
const CPt2D<double> kDownTriangle[3] = {{0, 1}, {0.866, -0.5}, {-0.866, -0.5}};
// Tips at radius 1 alternate with inner corners at radius 0.382, starting at the top.
const CPt2D<double> kStar[10] = {{0, -1},         {0.225, -0.309}, {0.951, -0.309}, {0.363, 0.118},
                                 {0.588, 0.809},  {0, 0.382},      {-0.588, 0.809}, {-0.363, 0.118},
                                 {-0.951, -0.309}, {-0.225, -0.309}};
// The device-context triangles sit an eighth of the size lower (up) or higher (down).
const CPt2D<double> kDcUpTriangle[3] = {{0, -0.875}, {0.866, 0.625}, {-0.866, 0.625}};
const CPt2D<double> kDcDownTriangle[3] = {{0, 0.875}, {0.866, -0.625}, {-0.866, -0.625}};
// The wide diamond of the SVG output turns the other way round.
const CPt2D<double> kSvgWideDiamond[4] = {{-1, 0}, {0, 0.7}, {1, 0}, {0, -0.7}};

// About the square root of one half, which gives the diagonal arms on screen the same length as
// the upright ones. The writers use 1 instead, so their diagonal cross reaches the corners of the
// bounding box.
constexpr double kDiag = 0.707;

}  // namespace

CPtDisp::CPtDisp() : m_nStyle(1), m_fSize(4.f), m_Pt(0, 0)
{
    // Set in the body because a base class member cannot appear in this initializer list.
    m_bSolidBK = true;
}

CPtDisp::CPtDisp(wxWindow* notify, int cmdId, const SColor& colour)
    : CShape(notify, cmdId, colour), m_nStyle(1), m_fSize(4.f), m_Pt(0, 0)
{
    m_bSolidBK = true;
}

CPtDisp::CPtDisp(const CPt2D<double>& p, int style, float size, const SColor& colour, bool editable)
    : CShape(colour, editable), m_nStyle(style), m_fSize(4.f), m_Pt(p)
{
    m_bSolidBK = true;
    // The size starts at 4 and SetSize may refuse the argument, so a size of 0 or less leaves a
    // marker of size 4.
    SetSize(size);
}

void CPtDisp::GetPoint(CPt2D<int>* out) const
{
    out->SetPoint(RoundPixel(m_Pt.x), RoundPixel(m_Pt.y));
}

void CPtDisp::SetSize(float size)
{
    // Zero, negative values and NaN all fail this test and keep the old size.
    if (size > 0)
        m_fSize = size;
}

const CPt2D<double>* CPtDisp::Outline(int style, int* count)
{
    // Styles 1 to 3 are built from lines or a circle and have no table, so callers must handle
    // them before they index the result. Any style not listed, 0 included, is a square.
    switch (style) {
    case 1: case 2: case 3: *count = 0; return nullptr;
    case 4: *count = 4; return kTallDiamond;
    case 5: *count = 4; return kWideDiamond;
    case 6: *count = 3; return kUpTriangle;
    case 7: *count = 3; return kDownTriangle;
    case 8: *count = 10; return kStar;
    default: *count = 4; return kSquare;
    }
}

void CPtDisp::Passes(bool* fill, bool* outline) const
{
    // The crosses have no area to fill, and with equal colours an outline would not show against
    // the fill. At least one of the two flags is set in every case.
    if (!m_bSolidBK || m_nStyle == 1 || m_nStyle == 2) {
        *fill = false;
        *outline = true;
    } else if (m_Color == m_BKColor) {
        *fill = true;
        *outline = false;
    } else {
        *fill = *outline = true;
    }
}

CRect<double> CPtDisp::BoundingRect() const
{
    // One size on each side encloses every style, with room to spare for the square. The pen width
    // is not included.
    return CRect<double>(m_Pt.x - m_fSize, m_Pt.y - m_fSize, m_Pt.x + m_fSize, m_Pt.y + m_fSize);
}

void CPtDisp::Rescale(double sx, double sy, CPt2D<double> centre)
{
    m_Pt = CPt2D<double>(centre.x + sx * (m_Pt.x - centre.x), centre.y + sy * (m_Pt.y - centre.y));
    // The mean of the absolute factors keeps the size positive under a mirror: factors 2 and -4
    // turn size 4 into 12.
    m_fSize = m_fSize * static_cast<float>((std::fabs(sx) + std::fabs(sy)) * 0.5);
}

void CPtDisp::ToPolygon(std::vector<CPt2D<double>>* out)
{
    out->assign(1, m_Pt);
}

void CPtDisp::glDraw(CPt2D<int> origin, double sx, double sy)
{
    CShape::glDraw(origin, sx, sy);
    bool passes[2];
    Passes(&passes[0], &passes[1]);
    const CPt2D<double> P = CanvasToWindow(m_Pt, origin, sx, sy);
    // The smaller scale keeps the figure undistorted when sx and sy differ, and the lower limit of
    // one pixel keeps it visible. Size 4 at scales 0.1 and 0.5 gives 0.4, raised to 1.
    const float c = std::max(1.f, m_fSize * static_cast<float>(std::min(sx, sy)));
    auto vertex = [&](double dx, double dy) {
        glVertex2d(P.x + static_cast<float>(dx) * c, P.y + static_cast<float>(dy) * c);
    };
    // The fill comes first in the background colour, then the outline over it in the foreground
    // colour.
    for (int pass = 0; pass < 2; ++pass) {
        if (!passes[pass])
            continue;
        const SColor& col = pass == 0 ? m_BKColor : m_Color;
        glColor3f(col.r / 255.f, col.g / 255.f, col.b / 255.f);
        glPolygonMode(GL_FRONT_AND_BACK, pass == 0 ? GL_FILL : GL_LINE);
        switch (m_nStyle) {
        case 1:
            glBegin(GL_LINES);
            vertex(-kDiag, -kDiag);
            vertex(kDiag, kDiag);
            vertex(-kDiag, kDiag);
            vertex(kDiag, -kDiag);
            glEnd();
            break;
        case 2:
            glBegin(GL_LINES);
            vertex(0, -1);
            vertex(0, 1);
            vertex(-1, 0);
            vertex(1, 0);
            glEnd();
            break;
        case 3:
            // The canvas size scaled per axis: not held to a pixel, an ellipse when sx != sy.
            glBegin(GL_POLYGON);
            // Twelve corners, 30 degrees apart, stand for the circle.
            for (int k = 0; k < 12; ++k) {
                const double t = k * kTwoPi / 12;
                glVertex2d((m_Pt.x + m_fSize * std::cos(t)) * sx + origin.x, (m_Pt.y + m_fSize * std::sin(t)) * sy + origin.y);
            }
            glEnd();
            break;
        case 8:
            // The star is concave and an OpenGL polygon must be convex, so the fill is a fan
            // around the centre, from which every edge is visible.
            glBegin(pass == 0 ? GL_TRIANGLE_FAN : GL_LINE_LOOP);
            if (pass == 0)
                glVertex2d(P.x, P.y);
            // The eleventh step returns to the first corner, without which the fan would lack its
            // last triangle. In the line loop it merely repeats the start.
            for (int k = 0; k <= 10; ++k)
                vertex(kStar[k % 10].x, kStar[k % 10].y);
            glEnd();
            break;
        default: {
            int n = 0;
            const CPt2D<double>* outline = Outline(m_nStyle, &n);
            // The polygon mode set above makes the same vertices a filled area or a closed line.
            glBegin(GL_POLYGON);
            for (int k = 0; k < n; ++k)
                vertex(outline[k].x, outline[k].y);
            glEnd();
            break;
        }
        }
    }
}

bool CPtDisp::Draw(wxDC* dc, CPt2D<int> origin, double sx, double sy)
{
    const int w = dc->GetPen().GetWidth();
    // wxDC leaves out the last pixel of a line, so thin pens get one pixel more at the far end.
    const int m = w < 2 ? 1 : 0;
    const int f = static_cast<int>(m_fSize * std::min(sx, sy));
    // Half the pen width is taken off so that the stroke stays within the size. Size 4 at scale 2
    // with a pen of 3 gives 8 - 1 = 7. The result is held to at least one pixel.
    int g = f - w / 2;
    if (g <= 0)
        g = 1;
    const double h = g;
    const CPt2D<double> P = CanvasToWindow(m_Pt, origin, sx, sy);
    auto R = [](double v) { return RoundPixel(v); };
    auto polygon = [&](const CPt2D<double>* unit, int n) {
        // Ten entries suffice for the star, the longest table; a longer outline would need a
        // larger array.
        wxPoint points[10];
        for (int k = 0; k < n; ++k)
            points[k] = wxPoint(R(P.x + unit[k].x * h), R(P.y + unit[k].y * h));
        dc->DrawPolygon(n, points, 0, 0, wxODDEVEN_RULE);
    };
    switch (m_nStyle) {
    case 1:
        dc->DrawLine(R(P.x - kDiag * h), R(P.y - kDiag * h), R(P.x + kDiag * h) + m, R(P.y + kDiag * h) + m);
        // This line runs upwards, so the extra pixel is subtracted from y.
        dc->DrawLine(R(P.x - kDiag * h), R(P.y + kDiag * h), R(P.x + kDiag * h) + m, R(P.y - kDiag * h) - m);
        break;
    case 2:
        dc->DrawLine(R(P.x), R(P.y - h), R(P.x), R(P.y + h) + m);
        dc->DrawLine(R(P.x - h), R(P.y), R(P.x + h) + m, R(P.y));
        break;
    case 3:
        // The radius is g in both directions, so this stays a circle where the OpenGL one becomes
        // an ellipse.
        dc->DrawEllipse(R(P.x) - g, R(P.y) - g, 2 * g, 2 * g);
        break;
    case 4: polygon(kTallDiamond, 4); break;
    case 5: polygon(kWideDiamond, 4); break;
    case 6: polygon(kDcUpTriangle, 3); break;
    case 7: polygon(kDcDownTriangle, 3); break;
    case 8: polygon(kStar, 10); break;
    default:
        // Only the corner is rounded and the side is exactly g, so the square keeps its size
        // wherever it lies. Handles of style 0 are drawn here.
        dc->DrawRectangle(R(P.x - 0.5 * h), R(P.y - 0.5 * h), g, g);
        break;
    }
    return false;
}

void CPtDisp::WriteDXF(std::ofstream& out, double height, int colour, const std::vector<SLayer>& layers)
{
    const std::string layer = LayerName(layers);
    const double x = m_Pt.x, y = m_Pt.y, s = m_fSize;
    // A cross becomes two separate lines, a circle one entity, and the rest a closed polyline. The
    // background colour and the solid flag play no part here.
    if (m_nStyle == 1) {
        WriteDxfLine(out, layer, CPt2D<double>(x - s, y - s), CPt2D<double>(x + s, y + s), height, colour);
        WriteDxfLine(out, layer, CPt2D<double>(x - s, y + s), CPt2D<double>(x + s, y - s), height, colour);
    } else if (m_nStyle == 2) {
        WriteDxfLine(out, layer, CPt2D<double>(x, y - s), CPt2D<double>(x, y + s), height, colour);
        WriteDxfLine(out, layer, CPt2D<double>(x - s, y), CPt2D<double>(x + s, y), height, colour);
    } else if (m_nStyle == 3) {
        WriteDxfCircle(out, layer, m_Pt, s, height, colour);
    } else {
        int n = 0;
        const CPt2D<double>* outline = Outline(m_nStyle, &n);
        Write_POLYLINE_header(out, layer, true, false, colour);
        // Canvas offsets: the y flip mirrors the outline, so the up triangle still points up.
        for (int k = 0; k < n; ++k)
            WriteDxfVertex(out, layer, CPt2D<double>(x + outline[k].x * s, y + outline[k].y * s), height);
        WriteDxfSeqEnd(out);
    }
}

bool CPtDisp::WriteEPS(std::ofstream& out)
{
    bool passes[2];
    Passes(&passes[0], &passes[1]);
    // Colours are written only when fill and outline both occur and therefore differ. A single
    // pass uses whatever colour is current.
    const bool colours = passes[0] && passes[1];
    const double x = m_Pt.x, y = m_Pt.y, s = m_fSize;
    // Writes a scaled coordinate pair and returns the stream, so that the operator can follow in
    // the same statement.
    auto at = [&](double dx, double dy) -> std::ostream& { return out << x + dx * s << ' ' << y + dy * s; };
    for (int pass = 0; pass < 2; ++pass) {
        if (!passes[pass])
            continue;
        if (colours)
            WriteEpsColor(out, pass == 0 ? m_BKColor : m_Color);
        switch (m_nStyle) {
        case 1:
            at(-1, -1) << " mt ";
            at(1, 1) << " lt st ";
            at(-1, 1) << " mt ";
            at(1, -1) << " lt st\n";
            break;
        case 2:
            at(0, -1) << " mt ";
            at(0, 1) << " lt st ";
            at(-1, 0) << " mt ";
            at(1, 0) << " lt st\n";
            break;
        case 3:
            // Moving to the point at angle 0 first matters because the arc operator joins the
            // current point to the start of the arc with a line; here that line has no length.
            at(1, 0) << " mt " << x << ' ' << y << ' ' << m_fSize << " 0 360 arc";
            break;
        case 4: case 5: case 6: case 7: case 8: {
            int n = 0;
            const CPt2D<double>* outline = Outline(m_nStyle, &n);
            // A triangle yields one mt, one lt and a final lt followed by cp. The star gets a line
            // break after its fifth corner.
            for (int k = 0; k < n; ++k) {
                at(outline[k].x, outline[k].y);
                if (k == 0)
                    out << " mt ";
                else if (k == n - 1)
                    out << " lt cp";
                else if (n == 10 && k == 4)
                    out << " lt\n";
                else
                    out << " lt ";
            }
            break;
        }
        default:
            // The operands are the upper left corner on the canvas, then width and height. This
            // operator paints by itself.
            at(-0.5, -0.5) << ' ' << m_fSize << ' ' << m_fSize << (pass == 0 ? " rf\n" : " rs\n");
            break;
        }
        // The crosses and the square have been painted already, so only styles 3 to 8 still have
        // an open path to fill or stroke.
        if (m_nStyle >= 3 && m_nStyle <= 8)
            out << (pass == 0 ? " fi\n" : " st\n");
    }
    return false;
}

bool CPtDisp::WriteSHP(std::ofstream& out)
{
    // One line with the position, style and size, after which the base class adds its own part.
    out << "PT " << m_Pt.x << ' ' << m_Pt.y << ' ' << m_nStyle << ' ' << m_fSize << '\n';
    return CShape::WriteSHP(out);
}

void CPtDisp::WriteSVG(std::ofstream& out)
{
    const double x = m_Pt.x, y = m_Pt.y, s = m_fSize;
    // Each call writes a complete element with its own properties, so a cross consists of two
    // independent lines.
    auto line = [&](double dx0, double dy0, double dx1, double dy1) {
        out << "<line x1=\"" << x + dx0 * s << "\" y1=\"" << y + dy0 * s << "\" x2=\"" << x + dx1 * s << "\" y2=\""
            << y + dy1 * s << "\" ";
        WriteSVG_Property(out, false);
    };
    auto polygon = [&](const CPt2D<double>* unit, int n) {
        out << "<polygon points=\"";
        for (int k = 0; k < n; ++k)
            out << (k ? " " : "") << x + unit[k].x * s << ',' << y + unit[k].y * s;
        out << "\" ";
        WriteSVG_Property(out, true);
    };
    switch (m_nStyle) {
    case 1:
        line(-1, -1, 1, 1);
        line(-1, 1, 1, -1);
        break;
    case 2:
        line(0, -1, 0, 1);
        line(-1, 0, 1, 0);
        break;
    case 3:
        out << "<circle cx=\"" << x << "\" cy=\"" << y << "\" r=\"" << m_fSize << "\" ";
        WriteSVG_Property(out, true);
        break;
    case 5: polygon(kSvgWideDiamond, 4); break;
    case 4: case 6: case 7: case 8: {
        int n = 0;
        const CPt2D<double>* outline = Outline(m_nStyle, &n);
        polygon(outline, n);
        break;
    }
    default:
        // The same proportions as the unit square: the corner lies half a size from the centre and
        // the side is one size.
        out << "<rect x=\"" << x - 0.5 * s << "\" y=\"" << y - 0.5 * s << "\" width=\"" << m_fSize << "\" height=\""
            << m_fSize << "\" ";
        WriteSVG_Property(out, true);
        break;
    }
    out << '\n';
}

CShape::EMSMode CPtDisp::HitTest(const CPt2D<double>& p, double tolerance)
{
    // Only the distance to the centre counts, not the size. With a tolerance of 3, a marker of
    // size 20 is hit 3 units from its centre but not 4.
    return Distance(m_Pt, p) <= tolerance ? MsMove : MsIdle;
}

double CPtDisp::SnapPoint(const CPt2D<double>& p, CPt2D<double>* snapped)
{
    *snapped = m_Pt;
    return Distance(p, m_Pt);
}

void CPtDisp::MoveTo(const CPt2D<double>& p, CRect<double>* dirty)
{
    if (dirty) {
        // The area must be taken before m_Pt changes, as it covers both the old and the new
        // marker. Moving size 4 from (10,10) to (4,20) gives corners (4,10) and (10,20) once
        // regularized, then (0,6) and (14,24) once inflated.
        CRect<double> area(m_Pt, p);
        area.Regularize();
        area.Inflate(m_fSize, m_fSize);
        *dirty |= area;
    }
    m_Pt = p;
}

void CPtDisp::OnMouseCreate(const CPt2D<double>& p, CRect<double>* dirty)
{
    MoveTo(p, dirty);
}

void CPtDisp::OnMouseDrag(const CPt2D<double>& p, const CPt2D<double>&, EMSMode* mode, CRect<double>* dirty)
{
    // The point goes to p itself rather than by the mouse step, so its centre jumps to the mouse
    // on the first move. Other modes change nothing.
    if (*mode == MsMove)
        MoveTo(p, dirty);
}

}  // namespace QOR
