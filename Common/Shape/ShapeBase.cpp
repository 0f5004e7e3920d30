/*
 * Implements the behaviour that overlay shapes share: property copying, the mouse state machine,
 * the info text that pops up, OpenGL state handling and the style settings for pens, SVG and EPS.
 * Mouse events run through m_nMSMode, which decides whether a press, move or release goes to the
 * creation hooks, to the drag hook or nowhere. Those hooks do nothing here except OnLBUpCreate,
 * which ends a creation and queues the command. The info text is owned by its shape and drawn only
 * while m_bInfoShown is set. PrepareGLWorld and RestoreGLWorld work as a pair through static
 * fields.
 */
#include "Shape/ShapeBase.h"

#include "Shape/ShapeOutput.h"
#include "Shape/TextDisp.h"

#include <wx/dc.h>
#include <wx/event.h>
#include <wx/window.h>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <fstream>

namespace QOR {

// One set of saved values serves the whole class, so a second PrepareGLWorld before the matching
// restore would overwrite the first caller's state.
float CShape::s_pfVP[4] = {0, 0, 0, 0};
int CShape::s_nDepthTest = 0;
int CShape::s_nLineStipple = 0;
float CShape::s_fLineWidth = 1;

namespace {

// Pens, stipples, SVG and EPS dash settings of the line styles 1 to 4.
const signed char kPenDashes[4][4] = {{1, 7, 1, 7}, {6, 5, 6, 5}, {2, 4, 2, 4}, {5, 5, 1, 5}};
// OpenGL reads a pattern from its lowest bit, so 0x03FF draws ten pixels and skips six, while
// 0x0FC3 draws two, skips four, draws six and skips four.
const unsigned short kStipples[4] = {0x0303, 0x03FF, 0x0F0F, 0x0FC3};
const char* const kSvgDash[4] = {"1,7", "8,6", "4,4", "5,5,1,5"};
const char* const kEpsDash[4] = {"[2 6] 0 setdash", "[8 4] 0 setdash", "[4 4] 0 setdash", "[8 4 2 4] 0 setdash"};

// Guards every table lookup at style - 1; 0, negative styles and styles above 4 count as solid.
bool DashedStyle(int style) { return style >= 1 && style <= 4; }

void SvgColor(std::ostream& out, const SColor& c)
{
    out << "rgb(" << int(c.r) << ',' << int(c.g) << ',' << int(c.b) << ')';
}

}  // namespace

CShape::CShape()
    : m_Color(0, 0, 0), m_BKColor(0, 0, 0), m_bSolidBK(false), m_nLineWidth(1), m_nLineStyle(0), m_bDrag(false),
      m_bMove(false), m_bResize(false), m_bRotate(false), m_nLayer(0), m_nMSMode(MsIdle), m_pNotify(nullptr),
      m_nCmdId(0), m_bInfoShown(false), m_pInfo(nullptr), m_LastPt(0, 0)
{
}

// The interaction switches stay off, yet creation works, because the mouse handlers test for
// MsCreate before they look at m_bDrag.
CShape::CShape(wxWindow* notify, int cmdId, const SColor& c) : CShape()
{
    m_Color = c;
    m_BKColor = c;
    m_nLineStyle = 3;
    m_nMSMode = MsCreate;
    m_pNotify = notify;
    m_nCmdId = cmdId;
}

CShape::CShape(const SColor& c, bool editable) : CShape()
{
    m_Color = c;
    m_BKColor = c;
    m_bDrag = m_bMove = m_bResize = m_bRotate = editable;
}

// The info text is cloned because each destructor deletes its own; the notify window is not owned,
// so its pointer is shared.
CShape::CShape(const CShape& other)
    : m_Color(other.m_Color), m_BKColor(other.m_BKColor), m_bSolidBK(other.m_bSolidBK),
      m_nLineWidth(other.m_nLineWidth), m_nLineStyle(other.m_nLineStyle), m_bDrag(other.m_bDrag),
      m_bMove(other.m_bMove), m_bResize(other.m_bResize), m_bRotate(other.m_bRotate), m_nLayer(other.m_nLayer),
      m_nMSMode(other.m_nMSMode), m_pNotify(other.m_pNotify), m_nCmdId(other.m_nCmdId),
      m_bInfoShown(other.m_bInfoShown), m_pInfo(other.m_pInfo ? new CTextDisp(*other.m_pInfo) : nullptr),
      m_LastPt(other.m_LastPt)
{
}

CShape& CShape::operator=(const CShape& other)
{
    if (this == &other)
        return *this;
    // The copy is made first, so a failing allocation leaves this shape as it was.
    CTextDisp* info = other.m_pInfo ? new CTextDisp(*other.m_pInfo) : nullptr;
    CopyProperty(other);
    m_nMSMode = other.m_nMSMode;
    m_pNotify = other.m_pNotify;
    m_nCmdId = other.m_nCmdId;
    m_bInfoShown = other.m_bInfoShown;
    m_LastPt = other.m_LastPt;
    delete m_pInfo;
    m_pInfo = info;
    return *this;
}

CShape::~CShape()
{
    delete m_pInfo;
}

void CShape::glDraw(CPt2D<int>, double sx, double sy)
{
    glColor3f(m_Color.r / 255.f, m_Color.g / 255.f, m_Color.b / 255.f);
    glLineWidth(GLLineWidth(m_nLineWidth, sx, sy));
    const unsigned short stipple = GLStipple(m_nLineStyle);
    if (stipple) {
        glLineStipple(1, stipple);
        glEnable(GL_LINE_STIPPLE);
    } else {
        // A dashed shape drawn earlier leaves stippling enabled, so a solid one has to turn it
        // off.
        glDisable(GL_LINE_STIPPLE);
    }
}

bool CShape::WriteSHP(std::ofstream& out)
{
    if (m_pInfo && !m_pInfo->GetText().empty())
        out << "INFO { " << ToUtf8(m_pInfo->GetText()) << " }\n";
    return false;
}

// The snapped point is left untouched, so a caller has to judge the distance before using it.
double CShape::SnapPoint(const CPt2D<double>&, CPt2D<double>*)
{
    return 100.0;
}

void CShape::OnKeyDown(CRect<double>*) {}
void CShape::OnLBDClick(const CPt2D<double>&) {}
void CShape::OnLBDownCreate(const CPt2D<double>&) {}
void CShape::OnMouseCreate(const CPt2D<double>&, CRect<double>*) {}
void CShape::OnMouseDrag(const CPt2D<double>&, const CPt2D<double>&, EMSMode*, CRect<double>*) {}

void CShape::OnLBUpCreate(const CPt2D<double>&)
{
    m_nMSMode = MsIdle;
    if (m_pNotify && m_nCmdId > 0) {
        // Queued, never processed here: the command runs its second pass from the event loop.
        wxQueueEvent(m_pNotify->GetEventHandler(), new wxCommandEvent(wxEVT_MENU, m_nCmdId));
    }
}

void CShape::OnLBDown(const CPt2D<double>& p, double tolerance)
{
    if (m_nMSMode == MsCreate) {
        OnLBDownCreate(p);
        return;
    }
    // An idle mode here means that the preceding hit test missed, so the press is ignored.
    if (m_nMSMode == MsIdle || !m_bDrag)
        return;
    OnLBDownDrag(p, tolerance);
}

void CShape::OnLBDownDrag(const CPt2D<double>& p, double)
{
    if (m_nMSMode == MsIdle)
        return;
    // A press whose switch is off is cancelled: mode 6 without m_bResize becomes idle, and the
    // moves that follow drag nothing.
    if ((m_nMSMode == MsMove && !m_bMove) || (m_nMSMode == MsRotate && !m_bRotate) ||
        (m_nMSMode >= MsHandle && !m_bResize)) {
        m_nMSMode = MsIdle;
        return;
    }
    // The first drag step measures its movement from this point.
    m_LastPt = p;
}

void CShape::OnLBUp(const CPt2D<double>& p)
{
    if (m_nMSMode == MsCreate)
        OnLBUpCreate(p);
    else if (m_bDrag)
        m_nMSMode = MsIdle;
}

void CShape::OnLBUpDrag()
{
    m_nMSMode = MsIdle;
}

void CShape::OnMouseMove(const CPt2D<double>& p, bool rotateModifier, CRect<double>* dirty)
{
    // The copy keeps the point steady should p refer to a point inside the shape that the drag
    // handler changes.
    const CPt2D<double> q = p;
    if (m_nMSMode == MsCreate) {
        OnMouseCreate(q, dirty);
    } else if (m_nMSMode != MsIdle && m_bDrag && q != m_LastPt) {
        // Rotation lasts for one event: the mode returns to MsMove after the drag call, so
        // releasing the modifier makes the next event move the shape again.
        if (m_nMSMode == MsMove && m_bRotate && rotateModifier)
            m_nMSMode = MsRotate;
        OnMouseDrag(q, m_LastPt, &m_nMSMode, dirty);
        if (m_nMSMode == MsRotate)
            m_nMSMode = MsMove;
        m_LastPt = q;
    }
    // The stroke reaches half its width beyond the geometry, 1.5 units for width 3. An empty area
    // is not inflated, as that would cause a repaint where nothing changed.
    if (dirty && dirty->left < dirty->right && dirty->top < dirty->bottom) {
        const double half = 0.5 * m_nLineWidth;
        dirty->Inflate(half, half);
    }
}

void CShape::OnMouseShowInfo(const CPt2D<double>& p, CRect<double>* dirty)
{
    if (!m_pInfo)
        return;
    auto addInfoArea = [&]() {
        if (dirty)
            *dirty |= m_pInfo->BoundingRect();
    };
    // The interior of a closed shape counts as a hit.
    const bool solid = m_bSolidBK;
    m_bSolidBK = true;
    const bool hit = HitTest(p, 1) != MsIdle;
    m_bSolidBK = solid;

    if (m_nMSMode != MsIdle) {
        m_bInfoShown = true;
        // The area is added before and after the move, so that the text is erased at its old place
        // and painted at the new one.
        addInfoArea();
        m_pInfo->SetRefPos(p);
        addInfoArea();
    } else if (hit) {
        if (m_bInfoShown)
            return;
        m_pInfo->SetRefPos(p);
        m_bInfoShown = true;
        addInfoArea();
    } else if (m_bInfoShown) {
        m_bInfoShown = false;
        addInfoArea();
    }
}

CRect<double> CShape::SetInfo(const wxString& text, int size)
{
    if (m_pInfo) {
        // Measured before SetText, since the new text can cover a different area.
        const CRect<double> old = m_pInfo->BoundingRect();
        m_pInfo->SetText(text, size, true);
        return old;
    }
    const SFontInfo font(size, 70, 90, 400, "Times New Roman");
    m_pInfo = new CTextDisp(text, CPt2D<double>(0, 0), 0, HorAlignRight, VerAlignBottom, font, m_Color, true);
    m_pInfo->SetSolidBK(false);
    return CRect<double>();
}

wxString CShape::GetInfo() const
{
    return m_pInfo ? m_pInfo->GetText() : wxString();
}

void CShape::DeleteInfo()
{
    delete m_pInfo;
    m_pInfo = nullptr;
}

void CShape::DrawInfo(wxDC* dc, const CPt2D<int>& origin, double sx, double sy)
{
    if (!m_pInfo || !m_bInfoShown || !dc)
        return;
    // Yellow (255, 255, 0) gives about 226 and gets a black background; blue (0, 0, 255) gives
    // about 29 and gets a white one.
    const double luminance = 0.299 * m_Color.r + 0.587 * m_Color.g + 0.114 * m_Color.b;
    dc->SetTextBackground(luminance > 127 ? *wxBLACK : *wxWHITE);
    dc->SetTextForeground(wxColour(m_Color.r, m_Color.g, m_Color.b, wxALPHA_OPAQUE));
    m_pInfo->Draw(dc, origin, sx, sy);
}

// Leaves the mouse mode, notify window, command id and info text alone; the assignment operator
// handles those itself.
void CShape::CopyProperty(const CShape& s)
{
    m_Color = s.m_Color;
    m_BKColor = s.m_BKColor;
    m_bSolidBK = s.m_bSolidBK;
    m_nLineWidth = s.m_nLineWidth;
    m_nLineStyle = s.m_nLineStyle;
    m_bDrag = s.m_bDrag;
    m_bMove = s.m_bMove;
    m_bResize = s.m_bResize;
    m_bRotate = s.m_bRotate;
    m_nLayer = s.m_nLayer;
}

void CShape::SetProperty(SColor fg, SColor bk, bool solid, int width, int style, bool resize, int layer)
{
    m_Color = fg;
    m_BKColor = bk;
    m_bSolidBK = solid;
    m_nLineWidth = width;
    m_nLineStyle = style;
    m_bResize = resize;
    m_nLayer = layer;
}

void CShape::WriteSVG_Property(std::ofstream& out, bool fillable) const
{
    if (fillable) {
        out << "fill=\"";
        if (m_bSolidBK)
            SvgColor(out, m_BKColor);
        else
            out << "none";
        out << "\" ";
    }
    // SVG's default stroke width is 1, so it needs no attribute.
    if (m_nLineWidth > 1)
        out << "stroke-width=\"" << m_nLineWidth << "\" ";
    if (const char* dash = SVGDashArray(m_nLineStyle))
        out << "stroke-dasharray=\"" << dash << "\" ";
    out << "stroke=\"";
    SvgColor(out, m_Color);
    out << "\" />\n";
}

bool CShape::DependOnImage(const CShape* shape)
{
    return shape && shape->IsImageBound();
}

std::string CShape::GetLayerName(const std::vector<SLayer>& layers, int index)
{
    // Layer "0" is the one that every DXF drawing has. The size is cast so that the comparison
    // stays signed.
    if (index < 0 || index >= static_cast<int>(layers.size()))
        return "0";
    return layers[index].strName;
}

void CShape::PrepareGLWorld(CSize2D<int> size)
{
    const int w = size.width;
    const int h = size.height;
    // The viewport has to be read before glViewport below replaces it.
    glGetFloatv(GL_VIEWPORT, s_pfVP);
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // Projection and viewport span the same w + 900 by h + 900, so one unit is one pixel. The
    // translation and flip below turn y into h - y: point (0, 0) lands at height h, the view's top
    // edge, and y = 10 lies ten pixels below it.
    glOrtho(-900, w, 0, h + 900, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glTranslated(0, h, 0);
    glScaled(1, -1, 1);
    glViewport(-900, 0, w + 900, h + 900);
    s_nDepthTest = glIsEnabled(GL_DEPTH_TEST) ? 1 : 0;
    s_nLineStipple = glIsEnabled(GL_LINE_STIPPLE) ? 1 : 0;
    glGetFloatv(GL_LINE_WIDTH, &s_fLineWidth);
    if (s_nDepthTest)
        glDisable(GL_DEPTH_TEST);
}

void CShape::RestoreGLWorld()
{
    if (s_nDepthTest)
        glEnable(GL_DEPTH_TEST);
    if (s_nLineStipple)
        glEnable(GL_LINE_STIPPLE);
    else
        glDisable(GL_LINE_STIPPLE);
    glLineWidth(s_fLineWidth);
    glViewport(static_cast<int>(s_pfVP[0]), static_cast<int>(s_pfVP[1]), static_cast<int>(s_pfVP[2]),
               static_cast<int>(s_pfVP[3]));
    // Each matrix stack is popped under its own mode, matching the pushes in PrepareGLWorld.
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    // Comes last, as it also brings back the matrix mode that was current before PrepareGLWorld.
    glPopAttrib();
}

int CShape::RoundPixel(double v)
{
    // Written as a negation so that NaN, which fails every comparison, also ends here instead of
    // reaching lround. Within the limits the result fits an int: 2.5 gives 3 and -2.5 gives -3.
    if (!(v > -1e9))
        return -1000000000;
    if (v > 1e9)
        return 1000000000;
    return static_cast<int>(std::lround(v));
}

float CShape::GLLineWidth(int width, double sx, double sy)
{
    // At scale 0.5 a width of 3 becomes 1.5, while a width of 1 would become 0.5 and is raised to
    // 1.
    return std::max(1.f, static_cast<float>(std::min(sx, sy) * width));
}

unsigned short CShape::GLStipple(int style)
{
    return DashedStyle(style) ? kStipples[style - 1] : 0;
}

const signed char* CShape::PenDashes(int style)
{
    return DashedStyle(style) ? kPenDashes[style - 1] : nullptr;
}

const char* CShape::SVGDashArray(int style)
{
    return DashedStyle(style) ? kSvgDash[style - 1] : nullptr;
}

const char* CShape::EPSDash(int style)
{
    // A PostScript dash stays in force until it is replaced, so solid needs an explicit setting,
    // unlike SVG, where null simply omits the attribute.
    return DashedStyle(style) ? kEpsDash[style - 1] : "[] 0 setdash";
}

}  // namespace QOR
