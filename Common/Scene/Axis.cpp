/*
 * Keeps the three coordinate axes of a scene, with their limits, tick labels and titles, and the
 * child objects that show the document's figures. Update takes the settings from the document and
 * then derives automatic limits from the children's bounding cubes. Layout is a later step that
 * relies on current m_fMV, m_fPj and m_fVP: GetTitleTickInfo projects anchor points into the
 * window and LayoutTitleTick shifts them by pixels. ExportAutoLimitsTicks finally writes the
 * automatic results back. Child i stands for figure i, which is why a figure that cannot be shown
 * still gets a placeholder.
 */
#include "Scene/Axis.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Figure/NebFile.h"
#include "Foundation/Report.h"
#include "Scene/GLState.h"
#include "Scene/SceneFactory.h"

namespace QOR {

namespace {

constexpr float kPiF = 3.14159265f;

// One hook serves every axis object; while it is null, MeasureText uses the text's own bounding
// rectangle.
SceneTextMeasure s_textMeasure = nullptr;

// Expects components from 0 to 1. The cast cuts the fraction, so 0.5 gives 127.
SColor ToColor(const float* rgb)
{
    return SColor{static_cast<unsigned char>(rgb[0] * 255), static_cast<unsigned char>(rgb[1] * 255),
                  static_cast<unsigned char>(rgb[2] * 255)};
}

// The nice step for m: 1, 2 or 5 times a power of ten, the smallest not below m.
double NiceStep(double m)
{
    // Zero, negative and non-finite input gives 0, which GetTitleTickInfo takes as "no ticks on
    // this axis".
    if (!(m > 0) || !std::isfinite(m))
        return 0;
    // The loops find the power of ten that leaves m / s between 1 and 10. For m = 37, s is 10 and
    // the result 50; for m = 0.03, s is 0.01 and the result 0.05.
    double s = 1;
    if (m > 10)
        while (m / s > 10)
            s *= 10;
    while (m / s < 1)
        s *= 0.1;
    if (m <= s)
        return s;
    if (m <= 2 * s)
        return 2 * s;
    if (m <= 5 * s)
        return 5 * s;
    return 10 * s;
}

// Rounds half away from zero.
double RoundHalfAway(double v)
{
    // 2.5 gives 3 and -2.5 gives -3; floor(v + 0.5) alone would turn -2.5 into -2.
    return v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5);
}

// No axis gets more tick labels than this, whatever its limits and step.
constexpr int kMaxTicks = 1000;

// The bounding box of a text as drawn.
void MeasureText(const CTextDisp& text, double* width, double* height)
{
    // The hook can decline a text by returning false, and the bounding rectangle is used then.
    if (s_textMeasure && s_textMeasure(text, width, height))
        return;
    const CRect<double> r = text.BoundingRect();
    *width = r.right - r.left;
    *height = r.bottom - r.top;
}

}  // namespace

void SetSceneTextMeasure(SceneTextMeasure measure)
{
    s_textMeasure = measure;
}

CAxis::CAxis()
{
    const SColor black{0, 0, 0};
    // The x title hangs centred below its anchor, the y title is given a quarter turn, and the z
    // title starts as a copy of the x title.
    m_Title[0] = CTextDisp(wxString(), CPt2D<double>(0, 0), 0, HorAlignCenter, VerAlignTop, m_TickFont, black, false);
    m_Title[1] =
        CTextDisp(wxString(), CPt2D<double>(0, 0), kPiF / 2, HorAlignCenter, VerAlignMiddle, m_TickFont, black, false);
    m_Title[2] = m_Title[0];
}

// The base is default-constructed and CopySettings leaves m_vChild out, so the copy takes over
// none of the other object's figures.
CAxis::CAxis(const CAxis& o) : CGLObject()
{
    CopySettings(o);
}

// The children of this object stay as they are; only settings change.
CAxis& CAxis::operator=(const CAxis& o)
{
    if (this != &o)
        CopySettings(o);
    return *this;
}

CAxis::~CAxis()
{
    RemoveAllChildren();
}

// The one list of what a copy carries, used by the copy constructor and the assignment: a setting
// missing here would be lost in both.
void CAxis::CopySettings(const CAxis& o)
{
    m_bOrthoProj = o.m_bOrthoProj;
    m_bFixedAspect = o.m_bFixedAspect;
    m_bShowAxis = o.m_bShowAxis;
    m_bLighting = o.m_bLighting;
    std::copy(o.m_bGrid, o.m_bGrid + 3, m_bGrid);
    std::copy(o.m_bAutoTick, o.m_bAutoTick + 3, m_bAutoTick);
    std::copy(o.m_bAutoLim, o.m_bAutoLim + 3, m_bAutoLim);
    std::copy(o.m_fBKRGB, o.m_fBKRGB + 3, m_fBKRGB);
    std::copy(o.m_fAxisRGB, o.m_fAxisRGB + 3, m_fAxisRGB);
    std::copy(o.m_fViewAngle, o.m_fViewAngle + 3, m_fViewAngle);
    std::copy(o.m_fLightAngle, o.m_fLightAngle + 2, m_fLightAngle);
    std::copy(o.m_fLightPos, o.m_fLightPos + 4, m_fLightPos);
    std::copy(o.m_fAmbient, o.m_fAmbient + 4, m_fAmbient);
    std::copy(o.m_fLim, o.m_fLim + 6, m_fLim);
    m_rcView = o.m_rcView;
    m_TickFont = o.m_TickFont;
    for (int k = 0; k < 3; ++k) {
        m_Title[k] = o.m_Title[k];
        m_vTickLabel[k] = o.m_vTickLabel[k];
        m_vTickText[k] = o.m_vTickText[k];
    }
}

// Expects six numbers, low and high for x, then y, then z. An axis with automatic limits gets new
// ones at the next CalcAxisLimits.
void CAxis::SetLimits(const float* lim)
{
    std::copy(lim, lim + 6, m_fLim);
}

float CAxis::Range(int axis) const
{
    return m_fLim[2 * axis + 1] - m_fLim[2 * axis];
}

// ---------------------------------------------------------------- document binding

bool CAxis::Update(int, const CNebFile& doc)
{
    const CSharedInfo& shared = doc.GetSharedInfo();
    m_bOrthoProj = shared.bOrthoProj;
    m_bFixedAspect = shared.bFixedAspect;
    m_bShowAxis = shared.bAxis;
    m_bLighting = shared.bLighting;
    std::copy(shared.viewAngle, shared.viewAngle + 3, m_fViewAngle);
    std::copy(shared.lightAngle, shared.lightAngle + 2, m_fLightAngle);
    m_rcView = shared.viewport;
    // The tick font of the first axis serves all three.
    m_TickFont = doc.GetAxis(0).tickFont;

    for (int k = 0; k < 3; ++k) {
        const SAxisInfo& axis = doc.GetAxis(k);
        m_bGrid[k] = axis.bGrid;
        m_bAutoTick[k] = axis.bAutoTick;
        m_bAutoLim[k] = axis.bAutoLim;
        m_fBKRGB[k] = shared.bkRGB[k];
        m_fAxisRGB[k] = shared.axisRGB[k];
        m_Title[k].SetText(wxString::FromUTF8(axis.title), m_Title[k].GetFontInfo().nPointSize, false);
        m_Title[k].SetFontInfo(axis.titleFont, true);
        // Automatic labels are not taken from the document, because GetTitleTickInfo generates
        // them.
        if (!m_bAutoTick[k])
            m_vTickLabel[k] = axis.ticks;
    }
    for (CTextDisp& title : m_Title)
        title.SetColor(ToColor(m_fAxisRGB));

    std::copy(shared.ambient, shared.ambient + 4, m_fAmbient);
    // The two angles become a unit vector: the first is measured from the y axis, the second turns
    // around it from z towards x. Both 0 give (0, 1, 0); a quarter turn and 0 give (0, 0, 1). The
    // fourth component is left alone.
    const float a1 = m_fLightAngle[0], a2 = m_fLightAngle[1];
    m_fLightPos[0] = std::sin(a1) * std::sin(a2);
    m_fLightPos[1] = std::cos(a1);
    m_fLightPos[2] = std::sin(a1) * std::cos(a2);

    for (int k = 0; k < 3; ++k)
        if (!m_bAutoLim[k])
            doc.GetLimits(k, &m_fLim[2 * k], &m_fLim[2 * k + 1]);

    // CalcAxisLimits reads the children's bounding cubes, so it has to come after the base update.
    CGLObject::Update(0, doc);
    CalcAxisLimits();
    return true;
}

void CAxis::InsertNeb(int i, CNebFile* doc)
{
    // An index equal to the child count appends; a larger one would leave a gap and break the
    // match between children and figures.
    if (!doc || i < 0 || i >= doc->NebCount() || i > GetChildCount())
        return;
    const int type = doc->GetNebType(i);
    CGLObject* object = CreateSceneObject(type);
    if (!object) {
        ReportError("CAxis::InsertNeb",
                    "Figure " + std::to_string(i + 1) + " of type " + std::to_string(type) + " cannot be shown.");
        // The placeholder takes the slot, so later figures keep their index.
        InsertChild(i, new CSkippedFigure);
        return;
    }
    // The object enters the tree before it is read, so a failed read has to take it out again
    // before the placeholder goes in.
    InsertChild(i, object);
    if (object->Read(i, *doc)) {
        m_dExplode[0] = m_dExplode[1] = m_dExplode[2] = 1;
        return;
    }
    // The figure stays in the document; its place in the tree shows nothing.
    ReportError("CAxis::InsertNeb", "Figure " + std::to_string(i + 1) + " cannot be read; it is not shown.");
    RemoveChild(i);
    InsertChild(i, new CSkippedFigure);
}

// Assumes that the new figure is the document's last. Limits are not recomputed here; that is left
// to Update.
void CAxis::AddNeb(CNebFile* doc)
{
    if (doc && doc->NebCount() > 0)
        InsertNeb(doc->NebCount() - 1, doc);
}

void CAxis::ReplaceNeb(int i, CNebFile* doc)
{
    if (!doc || i < 0 || i >= doc->NebCount() || i >= GetChildCount())
        return;
    // The object already in place reads the new data; none of another class is created for it.
    if (m_vChild[i]->Read(i, *doc))
        return;
    ReportError("CAxis::ReplaceNeb", "Figure " + std::to_string(i + 1) + " cannot be read; it is not shown.");
    RemoveChild(i);
    InsertChild(i, new CSkippedFigure);
}

void CAxis::SynNebFile(CNebFile* doc)
{
    // The old children go first, so a null document leaves an empty tree.
    RemoveAllChildren();
    if (!doc)
        return;
    for (int i = 0; i < doc->NebCount(); ++i)
        InsertNeb(i, doc);
    // Follows the loop so that the automatic limits span all figures.
    Update(0, *doc);
    m_dExplode[0] = m_dExplode[1] = m_dExplode[2] = 1;
}

// The first child of a listed type settles the answer; an empty tree gives false.
bool CAxis::Has3DNeb() const
{
    for (const CGLObject* child : m_vChild) {
        switch (SceneObjectType(child)) {
        case NebHeightMap:
        case NebPolarMap:
        case NebBasicShape:
        case NebVolume:
        case NebBar3D:
        case NebPlate:
        case NebText3D:
            return true;
        default:
            break;
        }
    }
    return false;
}

// ---------------------------------------------------------------- limits and ticks

void CAxis::CalcAxisLimits()
{
    // With three fixed limits the bounding cubes are not needed.
    if (!m_bAutoLim[0] && !m_bAutoLim[1] && !m_bAutoLim[2])
        return;
    // The box covers all children in full, even where another axis has fixed limits that cut some
    // of them off.
    CCube<float> box;
    for (const CGLObject* child : m_vChild)
        box |= child->BoundingCube();
    // Without any extent the axes run from -1 to 1.
    if (box.IsEmpty())
        box = CCube<float>(-1, -1, -1, 1, 1, 1);
    const float lo[3] = {box.x0, box.y0, box.z0}, hi[3] = {box.x1, box.y1, box.z1};
    for (int k = 0; k < 3; ++k)
        if (m_bAutoLim[k])
            CalcAutoLimits(lo[k], hi[k], &m_fLim[2 * k], &m_fLim[2 * k + 1]);
}

void CAxis::CalcAutoLimits(float a, float b, float* lo, float* hi)
{
    if (std::isnan(a) || std::isnan(b)) {
        *lo = -1;
        *hi = 1;
        return;
    }
    // Equal ends get one unit of room: 5 and 5 become 5 and 6. At 1e8 a float cannot hold the
    // added 1, the range stays 0, and the next test widens it.
    if (!(b > a))
        b = a + 1;
    const double m = std::max(std::fabs(double(a)), std::fabs(double(b)));
    const double range = double(b) - double(a);
    // Less than a millionth of the largest magnitude is about the limit of float precision, so
    // neighbouring ticks could coincide. Limits are moved out by 1e-4 of that magnitude instead.
    if (1e-6 * m > range) {
        *lo = static_cast<float>(a - 1e-4 * m);
        *hi = static_cast<float>(b + 1e-4 * m);
        ReportError("CAxis::CalcAutoLimits", "Data range too small.");
        return;
    }
    if (range > 1.7014117e38) {
        *lo = -3.4028235e37f;
        *hi = 3.4028235e37f;
        ReportError("CAxis::CalcAutoLimits", "Data range too large.");
        return;
    }
    // Finds the power of ten f with range / f between 1 and 10, then refines it and rounds the
    // limits outwards to multiples of it. Data from 0.3 to 12.7 has range 12.4 and f = 10; as 12.4
    // is below 30, f becomes 2 and the limits 0 and 14.
    double f = 1;
    if (range > 10)
        while (range / f > 10)
            f *= 10;
    while (range / f < 1)
        f *= 0.1;
    if (range < 3 * f)
        f /= 5;
    else if (range < 5 * f)
        f *= 0.5;
    *lo = static_cast<float>(std::floor(a / f) * f);
    *hi = static_cast<float>(std::ceil(b / f) * f);
}

float CAxis::CalcGridStep(float range, int n) const
{
    if (range == 0)
        return 0;
    // A range of 100 in 7 pieces asks for about 14.3 and gets 20. A count below 1 is taken as 1,
    // which avoids a division by zero.
    return static_cast<float>(NiceStep(double(range) / std::max(n, 1)));
}

float CAxis::GetGridStep(int axis) const
{
    const int k = axis == 0 ? 0 : axis == 1 ? 1 : 2;
    const float range = Range(k);
    if (!m_bAutoTick[k]) {
        // Given labels are spread evenly from end to end: 5 labels over a range of 8 stand 2
        // apart. With fewer than two, the step is the whole range.
        const size_t n = m_vTickLabel[k].size();
        return n >= 2 ? range / static_cast<float>(n - 1) : range;
    }
    // Both points start at the low corner and differ only along axis k, so their distance is the
    // projected length of that axis.
    float end[3] = {m_fLim[0], m_fLim[2], m_fLim[4]};
    end[k] = m_fLim[2 * k + 1];
    const CPt3D<float> p0 = GetWinCoord(m_fLim[0], m_fLim[2], m_fLim[4], m_fMV, m_fPj, m_fVP);
    const CPt3D<float> p1 = GetWinCoord(end[0], end[1], end[2], m_fMV, m_fPj, m_fVP);
    const double dx = p1.x - p0.x, dy = p1.y - p0.y, dz = p1.z - p0.z;
    // Allows one piece per 50 window units: a length of 420 gives 8.4, cut to 8.
    const double pieces = std::sqrt(dx * dx + dy * dy + dz * dz) / 50;
    // The cap is applied before the cast, so the number fits an int; a projection that gives no
    // finite length counts as 0 pieces.
    const int n = std::isfinite(pieces) ? static_cast<int>(std::min(pieces, 50.0)) : 0;
    return CalcGridStep(range, n);
}

void CAxis::GetTitleTickInfo(const CSize2D<int>& canvas)
{
    const float x0 = m_fLim[0], x1 = m_fLim[1], y0 = m_fLim[2], y1 = m_fLim[3], z0 = m_fLim[4], z1 = m_fLim[5];
    // The view angles choose the box edges that carry the titles and ticks, with t expected above
    // -pi and up to pi. For t = 0 and a first angle of 0, the y axis stands at x0, z0, the x axis
    // runs along z0 and the z axis along x1.
    const float t = m_fViewAngle[1];
    const bool qNeg = m_fViewAngle[0] < 0;
    const bool tBackLeft = t > -kPiF && t <= -kPiF / 2;
    const bool tBackRight = t > kPiF / 2 && t <= kPiF;
    const bool tNeg = t > -kPiF && t <= 0;
    const bool tFront = t > -kPiF / 2 && t <= kPiF / 2;
    const float xY = tBackLeft || tBackRight ? x1 : x0;
    const float zY = tNeg ? z0 : z1;
    const float zX = tFront ? (qNeg ? z1 : z0) : (qNeg ? z0 : z1);
    const float xZ = tNeg ? (qNeg ? x0 : x1) : (qNeg ? x1 : x0);

    auto place = [&](float x, float y, float z) {
        const CPt3D<float> w = GetWinCoord(x, y, z, m_fMV, m_fPj, m_fVP);
        // Window y grows upwards and canvas y downwards: on a canvas 600 high, 150 becomes 450.
        return CPt2D<double>(w.x, canvas.height - double(w.y));
    };
    m_Title[0].SetRefPos(place((x0 + x1) / 2, y0, zX));
    m_Title[1].SetRefPos(place(xY, (y0 + y1) / 2, zY));
    m_Title[2].SetRefPos(place(xZ, y0, (z0 + z1) / 2));

    const CTextDisp tmpl(wxString(), CPt2D<double>(0, 0), 0, HorAlignCenter, VerAlignMiddle, m_TickFont,
                         ToColor(m_fAxisRGB), false);
    for (int k = 0; k < 3; ++k) {
        m_vTickText[k].clear();
        const float step = GetGridStep(k);
        // Written this way round so that NaN skips the axis as well; its tick texts are already
        // cleared.
        if (!(step > 0))
            continue;
        const float mn = m_fLim[2 * k], mx = m_fLim[2 * k + 1];
        auto tickPos = [&](double v) {
            const float fv = static_cast<float>(v);
            return k == 0 ? place(fv, y0, zX) : k == 1 ? place(xY, fv, zY) : place(xZ, y0, fv);
        };
        auto addText = [&](const std::string& label, double v) {
            CTextDisp text(tmpl);
            text.SetText(wxString::FromUTF8(label), text.GetFontInfo().nPointSize, true);
            text.SetRefPos(tickPos(v));
            m_vTickText[k].push_back(text);
        };
        if (m_bAutoTick[k]) {
            m_vTickLabel[k].clear();
            // A ten-thousandth of the range absorbs rounding, so that a tick lying on a limit is
            // not lost.
            const double eps = (double(mx) - mn) * 1e-4;
            // Ticks counted from a whole multiple of the step: a long run does not drift.
            double first = RoundHalfAway(mn / double(step));
            // Rounding can land below the low limit: for a limit of 0.3 and step 1 it gives 0, and
            // the first tick moves up to 1.
            if (first * step < mn - eps)
                first += 1;
            for (int j = 0; j < kMaxTicks; ++j) {
                double v = (first + j) * step;
                // The negated comparison also ends the loop when v is NaN.
                if (!(v <= mx + eps))
                    break;
                // Makes a tick that should be zero read "0" and not a tiny remainder.
                if (std::fabs(v) < eps)
                    v = 0;
                char label[64];
                // Four significant digits: 0.25 stays 0.25, while 123456 becomes 1.235e+05.
                std::snprintf(label, sizeof label, "%.4g", v);
                m_vTickLabel[k].push_back(label);
                addText(label, v);
            }
        } else {
            const size_t n = std::min<size_t>(m_vTickLabel[k].size(), kMaxTicks);
            // Label i stands at the low limit plus i steps, with the step that GetGridStep derived
            // from the number of labels.
            for (size_t i = 0; i < n; ++i)
                addText(m_vTickLabel[k][i], double(mn) + double(i) * step);
        }
    }
}

void CAxis::LayoutTitleTick(const CSize2D<int>& canvas)
{
    const CRect<int> px = ViewPixels(canvas, false);
    // Has to come first: it sets the title anchors anew and rebuilds the tick texts, so the
    // offsets below do not add up over repeated layouts.
    GetTitleTickInfo(canvas);

    // Only the y labels are measured. Their greatest width pushes the y title to the left, and
    // their greatest height is the room kept under the x and z axes.
    int maxW = 0, maxH = 0;
    for (const CTextDisp& text : m_vTickText[1]) {
        double w = 0, h = 0;
        MeasureText(text, &w, &h);
        maxW = std::max(maxW, static_cast<int>(w + 0.5));
        maxH = std::max(maxH, static_cast<int>(h + 0.5));
    }
    const float t = m_fViewAngle[1];
    const bool qPos = m_fViewAngle[0] >= 0;
    const int hy = (px.bottom - px.top) / 100;
    const int wv = px.right - px.left;
    // Part of the shift grows with the view: 1000 pixels of width give c = 20 and so P = 60 and N
    // = -60.
    const int c = wv / 50;
    const int P = c + 40, N = -40 - c;
    const bool tOdd = (t > -kPiF && t <= -kPiF / 2) || (t > 0 && t <= kPiF / 2);
    const int D = tOdd ? (qPos ? P : N) : (qPos ? N : P);
    // An axis that runs nearly across the view has its title and labels centred below it;
    // otherwise they move sideways. The x axis does so near 0 and a half turn, the z axis near a
    // quarter turn either way.
    const bool xCentred = std::fabs(t) <= 0.2617994f || std::fabs(t) >= 2.879793f;
    const bool zCentred = std::fabs(t - kPiF / 2) <= kPiF / 12 || std::fabs(t + kPiF / 2) <= kPiF / 12;

    // Canvas y grows downwards, so the positive offset puts the title below the tick labels.
    m_Title[0].Offset(CPt2D<double>(xCentred ? 0 : D, maxH + hy + 5));
    double titleW = 0, titleH = 0;
    MeasureText(m_Title[1], &titleW, &titleH);
    // The title is centred on its anchor, so half its width must be added to clear the labels.
    // With a view 1000 wide, labels 30 wide and hw = 8, the shift is -10 - 5 - 30 - 8 = -53.
    const int hw = static_cast<int>(titleW / 2 + 0.5);
    m_Title[1].Offset(CPt2D<double>(-wv / 100 - 5 - maxW - hw, 0));
    m_Title[2].Offset(CPt2D<double>(zCentred ? 0 : -D, maxH + hy + 5));

    // Has the same sign as D, so tick labels and title move to the same side of their axis.
    const int S = tOdd ? (qPos ? 5 : -5) : (qPos ? -5 : 5);
    const int xo = xCentred ? 0 : S;
    for (CTextDisp& text : m_vTickText[0]) {
        text.Offset(CPt2D<double>(xo, 5));
        // A label moved left ends at its anchor and one moved right begins there, so the text
        // extends away from the axis.
        text.SetAlignment(xo < 0 ? HorAlignRight : xo == 0 ? HorAlignCenter : HorAlignLeft, VerAlignTop, true);
    }
    for (CTextDisp& text : m_vTickText[1]) {
        text.Offset(CPt2D<double>(-5, 0));
        text.SetAlignment(HorAlignRight, VerAlignMiddle, true);
    }
    for (CTextDisp& text : m_vTickText[2]) {
        if (zCentred) {
            text.Offset(CPt2D<double>(0, 5));
            text.SetAlignment(HorAlignCenter, VerAlignTop, true);
        } else {
            // The z labels go to the side opposite to the x labels, hence the minus sign and the
            // reversed alignment.
            text.Offset(CPt2D<double>(-S, 5));
            text.SetAlignment(S > 0 ? HorAlignRight : HorAlignLeft, VerAlignTop, true);
        }
    }
}

// Expects a finished GetTitleTickInfo, which fills the automatic labels. Fixed limits and given
// labels are left untouched in the document.
void CAxis::ExportAutoLimitsTicks(CNebFile* doc) const
{
    if (!doc)
        return;
    for (int k = 0; k < 3; ++k) {
        if (m_bAutoLim[k])
            doc->SetLimits(k, m_fLim[2 * k], m_fLim[2 * k + 1]);
        if (m_bAutoTick[k]) {
            // Labels 0, 5 and 10 become ";0;5;10;", and an axis without labels gives a single ";".
            std::string text = ";";
            for (const std::string& label : m_vTickLabel[k])
                text += label + ";";
            doc->SetTicks(k, text);
        }
    }
}

}  // namespace QOR
