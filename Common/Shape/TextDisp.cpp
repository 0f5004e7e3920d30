/*
 * Measures a text with a toolkit font, keeps the result as a rotated box, and uses that box to
 * draw the text, pick it and write it to export formats. CalcTextROI is the centre: it derives the
 * box from the text, font, scale, alignments and reference point, and reads the angle from the box
 * itself. The box is held in unscaled units, although the measuring is done at the zoomed font
 * size. Drawing and rastering store a new scale and measure again when the zoom changes, while the
 * text exporters first return to scale 1 through PrepareOutput. Setters called without
 * recalculation leave the box stale until the next measurement.
 */
#include "Shape/TextDisp.h"

#include "Foundation/Token.h"
#include "Shape/RectDisp.h"

#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/dcmemory.h>
#include <wx/font.h>
#include <wx/image.h>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

namespace QOR {

namespace {

constexpr double kTextDegPerRad = 180.0 / 3.14159265358979323846;

// The cast truncates toward zero, so the half is added away from zero: 2.5 gives 3, -2.5 gives -3
// and -2.4 gives -2.
int TextRoundHalfAway(double v) { return static_cast<int>(v < 0 ? v - 0.5 : v + 0.5); }

// Only the upper end is held here: a size below 1 keeps its meaning of a text too small to show.
int BoundFontSize(int size) { return std::min(size, kMaxTextSize); }

wxFontFamily FamilyOf(int code)
{
    // The range test keeps the cast within the toolkit's enumerators, since the code may be any
    // integer.
    return code >= wxFONTFAMILY_DEFAULT && code <= wxFONTFAMILY_TELETYPE ? wxFontFamily(code)
                                                                        : wxFONTFAMILY_DEFAULT;
}

wxFontStyle StyleOf(int code)
{
    return code == wxFONTSTYLE_ITALIC || code == wxFONTSTYLE_SLANT ? wxFontStyle(code) : wxFONTSTYLE_NORMAL;
}

// Weights are the toolkit's numeric ones (400 normal, 700 bold); the old codes 90 to 92 are
// understood too, anything else is normal.
int WeightOf(int code)
{
    // The old codes also lie inside 1 to 1000, so they must be handled before the range test;
    // otherwise 92 would be taken as an extremely thin numeric weight. 0 and 1200 both end as
    // normal.
    if (code == 92) return wxFONTWEIGHT_BOLD;
    if (code == 91) return wxFONTWEIGHT_LIGHT;
    if (code >= 1 && code <= 1000 && code != 90) return code;
    return wxFONTWEIGHT_NORMAL;
}

// The toolkit font of the record at the given point size. "Arial" and "Times New Roman" reach
// their metric-compatible faces through the system's font configuration.
wxFont MakeFont(const SFontInfo& f, int pointSize)
{
    wxFontInfo info(std::clamp(pointSize, 1, CTextDisp::kMaxScaledFontSize));
    info.Family(FamilyOf(f.nFamily))
        .Style(StyleOf(f.nStyle))
        .Weight(WeightOf(f.nWeight))
        .Underlined(f.bUnderline)
        .FaceName(wxString::FromUTF8(f.szFace))
        .Encoding(wxFONTENCODING_DEFAULT);
    return wxFont(info);
}

// Fonts and memory contexts need the toolkit started (on X11 a display connection); without it
// nothing is measured or rendered.
bool ToolkitReady() { return wxTheApp != nullptr; }

// Rounds to whole points: 12 at scale 0.3 is 3.6 and becomes 4. Because of this rounding, text
// size is not exactly proportional to zoom, which is why a changed scale calls for a new
// measurement.
int ScaledPointSize(const SFontInfo& f, double scale) { return static_cast<int>(f.nPointSize * scale + 0.5); }

// The unrotated top-left corner of the extent turned about its centre.
CPt2D<double> TopLeft(const CRectRot<double>& e)
{
    CPt2D<double> p(e.centre.x - e.width / 2, e.centre.y - e.height / 2);
    p.Rotate(e.angle, e.centre);
    return p;
}

// True unless the angle is at, or less than 0.1 degree past, a multiple of 90: 30 gives true, 0,
// 180 and 90.05 give false. fmod keeps the sign of the angle, hence the outer fabs.
bool NeedsDescentShift(double angle) { return std::fabs(std::fmod(angle * kTextDegPerRad, 90.0)) >= 0.1; }


}  // namespace

CTextDisp::CTextDisp()
{
    m_Font = SFontInfo(12, 70, 90, 400, "Times New Roman");
}

CTextDisp::CTextDisp(const wxString& text, const CPt2D<double>& ref, double angle, EHorAlign h, EVerAlign v,
                     const SFontInfo& font, const SColor& colour, bool drag)
    : CShape(colour, drag), m_strText(text), m_ptRef(ref), m_eHorAlign(h), m_eVerAlign(v), m_Font(font)
{
    m_Font.nPointSize = BoundFontSize(m_Font.nPointSize);
    // The angle has to be in the extent before CalcTextROI runs, because that is where it is read
    // from.
    m_rcExtent.angle = angle;
    CalcTextROI();
}

CTextDisp::CTextDisp(const CTextDisp& t) = default;

// Members are copied one by one, so a member added to the class must be added here as well; the
// defaulted copy constructor picks it up by itself.
CTextDisp& CTextDisp::operator=(const CTextDisp& t)
{
    if (this == &t)
        return *this;
    CShape::operator=(t);
    m_strText = t.m_strText;
    m_ptRef = t.m_ptRef;
    m_eHorAlign = t.m_eHorAlign;
    m_eVerAlign = t.m_eVerAlign;
    m_Font = t.m_Font;
    m_rcExtent = t.m_rcExtent;
    m_dScale = t.m_dScale;
    m_dHalfDescent = t.m_dHalfDescent;
    return *this;
}

CTextDisp::~CTextDisp() = default;

// Passing recalc as false lets a caller change several properties and pay for one measurement at
// the end. The reference point stays where it is; the recalculation moves the box around it.
void CTextDisp::SetAlignment(EHorAlign h, EVerAlign v, bool recalc)
{
    m_eHorAlign = h;
    m_eVerAlign = v;
    if (recalc) CalcTextROI();
}

void CTextDisp::SetHorAlign(EHorAlign h, bool recalc)
{
    m_eHorAlign = h;
    if (recalc) CalcTextROI();
}

void CTextDisp::SetVerAlign(EVerAlign v, bool recalc)
{
    m_eVerAlign = v;
    if (recalc) CalcTextROI();
}

void CTextDisp::SetFontSize(int size, bool recalc)
{
    // A size of zero or less is ignored altogether, including the recalculation. SetText differs:
    // there such a size means keep the current one, and the text is still measured.
    if (size <= 0)
        return;
    m_Font.nPointSize = BoundFontSize(size);
    if (recalc) CalcTextROI();
}

void CTextDisp::SetFontInfo(const SFontInfo& font, bool recalc)
{
    m_Font = font;
    m_Font.nPointSize = BoundFontSize(m_Font.nPointSize);
    if (recalc) CalcTextROI();
}

// With recalc the text turns about its reference point. Without it only the stored angle changes
// and the box keeps its centre.
void CTextDisp::SetAngle(double radians, bool recalc)
{
    m_rcExtent.angle = radians;
    if (recalc) CalcTextROI();
}

void CTextDisp::SetScale(double scale)
{
    if (scale == m_dScale)
        return;
    m_dScale = scale;
    CalcTextROI();
}

void CTextDisp::SetText(const wxString& text, int size, bool recalc)
{
    // GetText returns a reference to this member, so a caller may pass the shape's own text back
    // in just to change the size.
    if (&text != &m_strText)
        m_strText = text;
    if (size > 0)
        m_Font.nPointSize = BoundFontSize(size);
    if (recalc) CalcTextROI();
}

void CTextDisp::SetRefPos(const CPt2D<double>& p)
{
    // The shift must be worked out from the old reference point before that is overwritten. Moving
    // does not alter the size, so nothing is measured.
    m_rcExtent.Offset(p - m_ptRef);
    m_ptRef = p;
}

void CTextDisp::CalcTextROI()
{
    const double angle = m_rcExtent.angle;
    // Text that cannot show collapses to an empty box on the reference point and keeps its angle,
    // so a later recalculation can restore it. This also keeps a zero scale away from the
    // divisions below.
    if (m_strText.empty() || m_dScale <= 0 || m_Font.nPointSize * m_dScale < 1) {
        m_rcExtent = CRectRot<double>(m_ptRef, 0.0, 0.0, angle);
        return;
    }
    // Without a toolkit, or if the bitmap or context fails, the previous extent is left as it was.
    if (!ToolkitReady())
        return;
    // One pixel is enough: the context only needs a valid surface for measuring, and nothing is
    // drawn.
    wxBitmap bitmap(1, 1);
    if (!bitmap.IsOk())
        return;
    wxMemoryDC dc(bitmap);
    if (!dc.IsOk())
        return;
    dc.SetFont(MakeFont(m_Font, ScaledPointSize(m_Font, m_dScale)));
    wxCoord W = 0, H = 0, w = 0, h = 0, D = 0;
    dc.GetMultiLineTextExtent(m_strText, &W, &H);
    dc.GetTextExtent(m_strText, &w, &h, &D);
    dc.SelectObject(wxNullBitmap);

    // Dividing by the scale brings pixels back to unscaled units: a width of 100 measured at scale
    // 2 is stored as 50.
    m_dHalfDescent = D * 0.5 / m_dScale;
    double width = W / m_dScale;
    if (std::fabs(angle * kTextDegPerRad) >= 0.1)
        width += m_dHalfDescent;
    const double height = H / m_dScale;
    // Finds the centre as if the text were level, then turns it about the reference point. With
    // the reference at x 10, width 50 and left alignment, the centre starts at x 35. Y grows
    // downward, so top alignment adds half the height.
    CPt2D<double> c = m_ptRef;
    if (m_eHorAlign == HorAlignLeft) c.x += width / 2;
    else if (m_eHorAlign == HorAlignRight) c.x -= width / 2;
    if (m_eVerAlign == VerAlignTop) c.y += height / 2;
    else if (m_eVerAlign == VerAlignBottom) c.y -= height / 2;
    c.Rotate(angle, m_ptRef);
    m_rcExtent = CRectRot<double>(c, width, height, angle);
}

CRectRotDisp CTextDisp::BackgroundBox() const
{
    CRectRotDisp box(m_rcExtent, m_BKColor, false);
    box.SetSolidBK(true);
    return box;
}

bool CTextDisp::RasterText(double sx, double sy, wxImage* out)
{
    // Taken before a possible new measurement. glDraw reads the same earlier box, so the bitmap
    // size and the place where it is drawn agree.
    const CRect<double> r = m_rcExtent.BoundingRect();
    const double s = std::min(sx, sy);
    if (s != m_dScale) {
        m_dScale = s;
        CalcTextROI();
    }
    if (m_strText.empty() || m_Font.nPointSize * m_dScale < 1)
        return false;
    // The size is checked as double before the casts, so a huge value cannot overflow an int. The
    // negated comparison also rejects NaN, which would pass a plain test for less than 1.
    const double bwD = (r.right - r.left) * m_dScale + 0.5, bhD = (r.bottom - r.top) * m_dScale + 0.5;
    // A size from a crafted file or an extreme zoom must not become a huge bitmap.
    if (!(bwD >= 1 && bhD >= 1) || bwD * bhD > double(kMaxRasterPixels))
        return false;
    if (!ToolkitReady())
        return false;
    const int bw = static_cast<int>(bwD), bh = static_cast<int>(bhD);
    wxBitmap bitmap(bw, bh);
    if (!bitmap.IsOk())
        return false;
    wxMemoryDC dc(bitmap);
    if (!dc.IsOk())
        return false;
    dc.SetBackground(*wxBLACK_BRUSH);
    dc.Clear();
    dc.SetFont(MakeFont(m_Font, ScaledPointSize(m_Font, m_dScale)));
    dc.SetTextForeground(*wxWHITE);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);

    const double angle = m_rcExtent.angle;
    // The text's top-left corner relative to its centre, turned about the origin and then moved to
    // the middle of the bitmap. For a level 50 by 20 text at scale 1 it is (-25, -10), which lands
    // at (0, 0).
    CPt2D<double> o(-sx * m_rcExtent.width / 2, -sy * m_rcExtent.height / 2);
    if (NeedsDescentShift(angle))
        o.y -= sy * m_dHalfDescent;
    o.Rotate(angle, CPt2D<double>(0, 0));
    o += CPt2D<double>(bw * 0.5, bh * 0.5);
    dc.DrawRotatedText(m_strText, TextRoundHalfAway(o.x), TextRoundHalfAway(o.y), angle * kTextDegPerRad);
    // The bitmap has to be released from the context before it is converted to an image.
    dc.SelectObject(wxNullBitmap);
    *out = bitmap.ConvertToImage();
    return out->IsOk();
}

// Rastering at 1 stores that scale in the shape, so the next draw at another zoom measures again.
// On failure the caller's image is untouched.
bool CTextDisp::GetTextImage(CImg2D<char>* out)
{
    wxImage raster;
    if (!RasterText(1, 1, &raster))
        return false;
    const int w = raster.GetWidth(), h = raster.GetHeight();
    CImg2D<char> mask(w, h);
    const unsigned char* rgb = raster.GetData();
    char* dst = mask.Ptr();
    // White on black has equal channels, so red alone decides. Partly covered edge pixels count as
    // glyph too.
    for (size_t i = 0, n = size_t(w) * size_t(h); i < n; ++i)
        dst[i] = rgb[3 * i] != 0 ? char(127) : char(0);
    out->Swap(mask);
    return true;
}

CShape* CTextDisp::Clone() const { return new CTextDisp(*this); }

CPt2D<double> CTextDisp::Center() const { return m_rcExtent.centre; }

CRect<double> CTextDisp::BoundingRect() const { return m_rcExtent.BoundingRect(); }

void CTextDisp::Offset(const CPt2D<double>& d)
{
    m_ptRef += d;
    m_rcExtent.Offset(d);
}

void CTextDisp::Rescale(double sx, double sy, CPt2D<double> c)
{
    m_ptRef = CPt2D<double>(c.x + sx * (m_ptRef.x - c.x), c.y + sy * (m_ptRef.y - c.y));
    if (sx < 0) {
        if (m_eHorAlign == HorAlignLeft) m_eHorAlign = HorAlignRight;
        else if (m_eHorAlign == HorAlignRight) m_eHorAlign = HorAlignLeft;
        m_rcExtent.angle = kPi - m_rcExtent.angle;
    }
    if (sy < 0) {
        if (m_eVerAlign == VerAlignTop) m_eVerAlign = VerAlignBottom;
        else if (m_eVerAlign == VerAlignBottom) m_eVerAlign = VerAlignTop;
        m_rcExtent.angle = -m_rcExtent.angle;
    }
    // The font follows the mean of both factors: 12 points scaled by 2 and 1 becomes 18. A result
    // below 1 truncates to 0, which empties the box, and later rescaling cannot bring the size
    // back. The limit is tested before the cast to avoid overflow.
    const double size = (std::fabs(sx) + std::fabs(sy)) * 0.5 * m_Font.nPointSize + 0.5;
    m_Font.nPointSize = size >= kMaxTextSize ? kMaxTextSize : static_cast<int>(size);
    CalcTextROI();
}

void CTextDisp::Rotate(double angle, CPt2D<double> c)
{
    // Box and reference point turn together about the same point, so their relation holds without
    // measuring.
    m_rcExtent.Rotate(angle, c);
    m_ptRef.Rotate(angle, c);
}

void CTextDisp::ToPolygon(std::vector<CPt2D<double>>*) {}

void CTextDisp::glDraw(CPt2D<int> origin, double sx, double sy)
{
    // Must be read before RasterText, which may replace the extent when the scale changes.
    const CRect<double> box = m_rcExtent.BoundingRect();
    wxImage raster;
    if (!RasterText(sx, sy, &raster))
        return;
    const int w = raster.GetWidth(), h = raster.GetHeight();
    // Starts fully transparent; only glyph pixels get the text colour and full opacity, so
    // blending leaves the rest of the scene visible.
    std::vector<unsigned char> rgba(size_t(w) * size_t(h) * 4, 0);
    if (m_bSolidBK)
        BackgroundBox().glDraw(origin, sx, sy);
    const unsigned char* src = raster.GetData();
    for (size_t i = 0, n = size_t(w) * size_t(h); i < n; ++i) {
        if (src[3 * i] != 0) {
            rgba[4 * i] = m_Color.r;
            rgba[4 * i + 1] = m_Color.g;
            rgba[4 * i + 2] = m_Color.b;
            rgba[4 * i + 3] = 255;
        }
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Image rows run from the top down, while OpenGL draws pixel rows upward. The negative zoom
    // makes them run down from the raster position, which is therefore the top-left corner.
    glPixelZoom(1, -1);
    glRasterPos2i(TextRoundHalfAway(origin.x + box.left * sx), TextRoundHalfAway(origin.y + box.top * sy));
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    glDrawPixels(w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glDisable(GL_BLEND);
}

bool CTextDisp::Draw(wxDC* dc, CPt2D<int> origin, double sx, double sy)
{
    if (m_strText.empty())
        return false;
    const double s = std::min(sx, sy);
    if (s != m_dScale) {
        m_dScale = s;
        CalcTextROI();
    }
    if (m_Font.nPointSize * m_dScale < 1)
        return false;
    if (m_bSolidBK) {
        // A copy, because SetPen replaces the context's pen. The background box is drawn without
        // an outline and the caller's pen is then restored.
        const wxPen pen = dc->GetPen();
        dc->SetPen(*wxTRANSPARENT_PEN);
        BackgroundBox().Draw(dc, origin, sx, sy);
        dc->SetPen(pen);
    }
    dc->SetFont(MakeFont(m_Font, ScaledPointSize(m_Font, m_dScale)));
    const double angle = m_rcExtent.angle;
    CPt2D<double> p(m_rcExtent.centre.x - m_rcExtent.width / 2, m_rcExtent.centre.y - m_rcExtent.height / 2);
    if (NeedsDescentShift(angle))
        p.y -= m_dHalfDescent;
    p.Rotate(angle, m_rcExtent.centre);
    dc->DrawRotatedText(m_strText, TextRoundHalfAway(origin.x + p.x * m_dScale), TextRoundHalfAway(origin.y + p.y * m_dScale),
                        angle * kTextDegPerRad);
    return false;
}

std::vector<std::string> CTextDisp::OutputLines() const
{
    // UTF-8 whatever the C library's locale: non-ASCII text survives every export.
    CToken token;
    token.AddString(ToUtf8(m_strText));
    std::vector<std::string> lines;
    for (int i = 0; i < token.LineCount(); ++i)
        lines.push_back(token.GetTokens(i));
    return lines;
}

bool CTextDisp::PrepareOutput(std::vector<std::string>* lines, std::vector<CPt2D<double>>* anchors)
{
    *lines = OutputLines();
    anchors->clear();
    if (lines->empty())
        return false;
    // Exports must not depend on the current zoom, so the text is measured at scale 1. That scale
    // stays stored afterwards.
    if (m_dScale != 1) {
        m_dScale = 1;
        CalcTextROI();
    }
    // A text too small to reach one pixel, or one that measured empty, writes nothing.
    if (m_rcExtent.width <= 0 && m_rcExtent.height <= 0)
        return false;
    const double angle = m_rcExtent.angle;
    const double lineHeight = m_rcExtent.height / double(lines->size());
    const CPt2D<double> p0 = TopLeft(m_rcExtent);
    for (size_t n = 0; n < lines->size(); ++n) {
        // Each baseline lies 0.77 of a line height below the top of its line. Two lines in a level
        // box 40 high, with its top at 0, get 15.4 and 35.4. The corner p0 is already rotated, so
        // the offset is turned about p0 and not about the centre.
        CPt2D<double> a(p0.x, p0.y + (double(n) + 0.77) * lineHeight);
        a.Rotate(angle, p0);
        anchors->push_back(a);
    }
    return true;
}

void CTextDisp::WriteDXF(std::ofstream& out, double height, int colour, const std::vector<SLayer>& layers)
{
    std::vector<std::string> lines;
    std::vector<CPt2D<double>> anchors;
    if (!PrepareOutput(&lines, &anchors))
        return;
    const std::string layer = LayerName(layers);
    for (size_t n = 0; n < lines.size(); ++n)
        WriteDxfText(out, layer, anchors[n], m_Font.nPointSize, DxfText(lines[n], m_Font.bUnderline),
                     m_rcExtent.angle, height, colour);
}

bool CTextDisp::WriteEPS(std::ofstream& out)
{
    std::vector<std::string> lines;
    std::vector<CPt2D<double>> anchors;
    if (!PrepareOutput(&lines, &anchors))
        return false;
    // Filling the box changes the current colour, so the text colour is written again afterwards.
    // Without a background the text uses whatever colour is already current. The short operators
    // mt, lt, cp and fi must be defined earlier in the output.
    if (m_bSolidBK) {
        WriteEpsColor(out, m_BKColor);
        CPt2D<double> c[4];
        m_rcExtent.Corner(c);
        out << c[0].x << " " << c[0].y << " mt " << c[1].x << " " << c[1].y << " lt " << c[2].x << " " << c[2].y
            << " lt " << c[3].x << " " << c[3].y << " lt cp fi\n";
        WriteEpsColor(out, m_Color);
    }
    const std::string face = m_Font.szFace;
    // Only safe characters reach the name literal: a face from a file cannot inject PostScript.
    std::string name = EpsFontName(face);
    if (face != "Symbol") {
        if (m_Font.nStyle == 93) name += "-Oblique";
        if (m_Font.nWeight == 700) name += "-Bold";
    }
    const double theta = m_rcExtent.angle;
    const double size = m_Font.nPointSize * 1.3;
    const double shear = (face == "Symbol" && m_Font.nStyle == 93) ? 0.3420201433256687 * size : 0.0;
    const double cs = std::cos(theta), sn = std::sin(theta);
    // The font matrix combines size, rotation and slant. A level 10 point text has size 13 and
    // gives [13 0 0 -13 0 0]; the negative entry keeps glyphs upright on a page whose y runs
    // downward. For the slanted Symbol face the third entry becomes about 4.45.
    out << "/" << name << " [" << size * cs << " " << -size * sn << " " << shear * cs - size * sn << " "
        << -size * cs - shear * sn << " 0 0] selectfont\n";
    for (size_t n = 0; n < lines.size(); ++n)
        out << anchors[n].x << " " << anchors[n].y << " mt (" << EpsString(lines[n]) << ") show\n";
    return false;
}

void CTextDisp::WriteSVG(std::ofstream& out)
{
    std::vector<std::string> lines;
    std::vector<CPt2D<double>> anchors;
    if (!PrepareOutput(&lines, &anchors))
        return;
    if (m_bSolidBK)
        BackgroundBox().WriteSVG(out);
    std::ostringstream style;
    // The CSS font shorthand requires style and weight before the size, and the face last.
    style << "font:";
    if (m_Font.nStyle == 93) style << "italic ";
    if (m_Font.nWeight == 700) style << "bold ";
    style << m_Font.nPointSize << "pt " << m_Font.szFace;
    const double degrees = m_rcExtent.angle * kTextDegPerRad;
    for (size_t n = 0; n < lines.size(); ++n) {
        const CPt2D<double>& a = anchors[n];
        out << "<text x=\"" << a.x << "\" y=\"" << a.y << "\" fill=\"rgb(" << int(m_Color.r) << "," << int(m_Color.g)
            << "," << int(m_Color.b) << ")\" style=\"" << XmlEscape(style.str()) << "\"";
        // Positive SVG angles turn clockwise on screen, the opposite of the stored angle, hence
        // the minus sign: 30 degrees is written as rotate(-30 ...). Each line turns about its own
        // anchor, which is already in its rotated place.
        if (m_rcExtent.angle != 0)
            out << " transform=\"rotate(" << -degrees << " " << a.x << "," << a.y << ")\"";
        out << ">" << XmlEscape(lines[n]) << "</text>\n";
    }
    out << "\n";
}

bool CTextDisp::WriteSHP(std::ofstream& out)
{
    out << "TXT { " << ToUtf8(m_strText) << " }\n";
    // The angle is written in degrees though held in radians. Alignments go out as their enum
    // numbers, so renumbering the enums would change the meaning of stored files.
    out << m_ptRef.x << " " << m_ptRef.y << " " << m_rcExtent.angle * kTextDegPerRad << " " << int(m_eHorAlign) << " "
        << int(m_eVerAlign) << "\n";
    out << m_Font << "\n";
    return CShape::WriteSHP(out);
}

CShape::EMSMode CTextDisp::HitTest(const CPt2D<double>& p, double)
{
    return m_rcExtent.PtIn(p) != 0 ? MsMove : MsIdle;
}

// The centre is the only snap point, whatever the distance; the caller has to judge whether it is
// near enough.
double CTextDisp::SnapPoint(const CPt2D<double>& p, CPt2D<double>* out)
{
    *out = m_rcExtent.centre;
    return Distance(p, m_rcExtent.centre);
}

void CTextDisp::OnMouseDrag(const CPt2D<double>& p, const CPt2D<double>& prev, EMSMode* mode, CRect<double>* redraw)
{
    if (*mode != 2 && *mode != 3)
        return;
    // The box is added both before and after the change, so the redraw area covers the old and the
    // new position.
    if (redraw) *redraw |= BoundingRect();
    if (*mode == 3) {
        const CPt2D<double> c = m_rcExtent.centre;
        // Y is negated so that counterclockwise on screen is positive. With the centre at (0, 0),
        // dragging from (1, 0) to (0, -1) gives plus 90 degrees. Crossing the left side may add a
        // full turn, which leaves the direction the same.
        const double delta = std::atan2(c.y - p.y, p.x - c.x) - std::atan2(c.y - prev.y, prev.x - c.x);
        Rotate(delta, c);
    } else {
        Offset(p - prev);
    }
    if (redraw) *redraw |= BoundingRect();
}

}  // namespace QOR
