#include "Shape/Dxf.h"

#include "Foundation/ColorTable.h"
#include "Foundation/Report.h"
#include "Foundation/SmallFunctions.h"
#include "Foundation/Token.h"
#include "Geom2D/Polygon.h"
#include "Geom2D/Raster.h"
#include "Geom2D/RingOffset.h"
#include "Geom2D/Triangulate.h"
#include "Shape/ArcDisp.h"
#include "Shape/GroupDisp.h"
#include "Shape/LineDisp.h"
#include "Shape/PolyDisp.h"
#include "Shape/RectDisp.h"
#include "Shape/RingDisp.h"
#include "Shape/TextDisp.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <functional>
#include <fstream>
#include <istream>
#include <iterator>
#include <memory>
#include <new>
#include <set>
#include <unordered_map>
#include <utility>

namespace QOR {

namespace {

constexpr double kRadPerDeg = 3.14159265358979323846 / 180.0;

// The leading integer of a value (blanks and a sign allowed, the rest ignored). False, v
// unchanged, when there is no number or it does not fit an int.
bool ParseInt(const std::string& text, int* v)
{
    const char* s = text.c_str();
    char* end = nullptr;
    errno = 0;
    const long x = std::strtol(s, &end, 10);
    if (end == s || errno == ERANGE || x < INT_MIN || x > INT_MAX)
        return false;
    *v = static_cast<int>(x);
    return true;
}

// The leading number of a value. False, v unchanged, when there is none or it is not finite.
bool ParseDouble(const std::string& text, double* v)
{
    const char* s = text.c_str();
    char* end = nullptr;
    const double x = std::strtod(s, &end);
    if (end == s || !std::isfinite(x))
        return false;
    *v = x;
    return true;
}


// Text from a drawing: UTF-8 when it is valid UTF-8, else the C library's conversion, else
// Latin-1, so that no text is lost.
wxString DxfTextToString(const std::string& text)
{
    wxString s = wxString::FromUTF8(text.c_str(), text.size());
    if (s.empty() && !text.empty())
        s = wxString(text.c_str(), wxConvLibc);
    if (s.empty() && !text.empty())
        s = wxString(text.c_str(), wxConvISO8859_1);
    return s;
}

bool IsJoinable(const CShape* s)
{
    if (!s)
        return false;
    if (dynamic_cast<const CLineDisp*>(s) || dynamic_cast<const CArcDisp*>(s))
        return true;
    const auto* p = dynamic_cast<const CPolyDisp*>(s);
    return p && !p->IsClosed();
}

// The outline-forming classes of the part steps; closedClass tells whether the outline is closed.
bool IsOutlineShape(const CShape* s, bool* closedClass)
{
    *closedClass = false;
    if (!s)
        return false;
    if (dynamic_cast<const CLineDisp*>(s) || dynamic_cast<const CArcDisp*>(s))
        return true;
    if (const auto* p = dynamic_cast<const CPolyDisp*>(s)) {
        *closedClass = p->IsClosed();
        return true;
    }
    if (dynamic_cast<const CRectDisp*>(s) || dynamic_cast<const CRectRotDisp*>(s) ||
        dynamic_cast<const CFanDisp*>(s) || dynamic_cast<const CCircleDisp*>(s) ||
        dynamic_cast<const CEllipseDisp*>(s)) {
        *closedClass = true;
        return true;
    }
    return false;
}

bool IsPlainGroup(const CShape* s)
{
    return dynamic_cast<const CGroupDisp*>(s) && !dynamic_cast<const CPart*>(s);
}

// Whether the layer numbers carrying a thickness and a group exist, and which they are.
std::vector<bool> QualifyingLayers(const std::vector<SLayer>& layers, bool* any)
{
    std::vector<bool> q(layers.size(), false);
    *any = false;
    for (size_t i = 0; i < layers.size(); ++i) {
        q[i] = layers[i].nThickness > 0 && !layers[i].strGroup.empty();
        *any = *any || q[i];
    }
    return q;
}

bool LayerQualifies(const std::vector<bool>& q, bool any, int layer)
{
    if (!any)
        return true;
    return layer >= 0 && layer < static_cast<int>(q.size()) && q[layer];
}

}  // namespace

long long CDxf::ShapeWeight(const CShape* s)
{
    if (const auto* p = dynamic_cast<const CPolyDisp*>(s))
        return 1 + p->GetPolygon().Count();
    if (const auto* a = dynamic_cast<const CArcDisp*>(s))
        return 1 + ArcSegmentCount(a->GetArc().ArcAngle(), a->GetArc().radius);
    if (const auto* c = dynamic_cast<const CCircleDisp*>(s))
        return 1 + ArcSegmentCount(2 * kPi, c->GetCircle().radius);
    if (const auto* e = dynamic_cast<const CEllipseDisp*>(s))
        return 1 + ArcSegmentCount(2 * kPi, std::max(e->GetEllipse().width, e->GetEllipse().height) / 2);
    if (const auto* g = dynamic_cast<const CGroupDisp*>(s)) {
        long long w = 1;
        for (const CShape* m : g->Members())
            w += ShapeWeight(m);
        return w;
    }
    return 1;
}

long long CDxf::BulgeWeight(const std::vector<CPt2D<double>>& pts, const std::vector<double>& bulges)
{
    long long w = 0;
    const size_t n = std::min(pts.size(), bulges.size());
    for (size_t i = 0; i < n; ++i) {
        const double b = bulges[i];
        if (b == 0 || !std::isfinite(b))
            continue;
        const double angle = 4 * std::atan(std::fabs(b));
        const double chord = Distance(pts[i], pts[(i + 1) % pts.size()]);
        const double s = std::sin(angle / 2);
        const double radius = s > 0 ? chord / (2 * s) : 0;
        w += ArcSegmentCount(angle, std::isfinite(radius) ? radius : 1e300);
    }
    return w;
}

long long CDxf::WeightLimit(long long bytes)
{
    const long long limit = std::clamp(bytes, 0LL, kMaxShapeWeight / kWeightPerByte) * kWeightPerByte;
    return std::clamp(limit, kMinShapeWeight, kMaxShapeWeight);
}

long long CDxf::DrawingWeightLimit(long long bytes)
{
    return std::max(WeightLimit(bytes), kMinDrawingWeight);
}


// ---- Block records ----

CDxf::SBlock::SBlock() : group(new CGroupDisp) {}

CDxf::SBlock::SBlock(const SBlock& b)
    : name(b.name), base(b.base), group(b.group ? static_cast<CGroupDisp*>(b.group->Clone()) : nullptr),
      depth(b.depth), weight(b.weight), entities(b.entities)
{
}

CDxf::SBlock& CDxf::SBlock::operator=(const SBlock& b)
{
    if (this == &b)
        return *this;
    CGroupDisp* g = b.group ? static_cast<CGroupDisp*>(b.group->Clone()) : nullptr;
    delete group;
    group = g;
    name = b.name;
    base = b.base;
    depth = b.depth;
    weight = b.weight;
    entities = b.entities;
    return *this;
}

CDxf::SBlock::SBlock(SBlock&& b) noexcept
    : name(std::move(b.name)), base(b.base), group(b.group), depth(b.depth), weight(b.weight),
      entities(b.entities)
{
    b.group = nullptr;
}

CDxf::SBlock& CDxf::SBlock::operator=(SBlock&& b) noexcept
{
    if (this == &b)
        return *this;
    delete group;
    group = b.group;
    b.group = nullptr;
    name = std::move(b.name);
    base = b.base;
    depth = b.depth;
    weight = b.weight;
    entities = b.entities;
    return *this;
}

CDxf::SBlock::~SBlock() { delete group; }

// ---- Reader ----

CDxf::CDxf()
{
    m_Font = SFontInfo(12, 70, 90, 400, "Arial");
}

CDxf::~CDxf()
{
    for (CShape* s : m_vOpenBlock)
        delete s;
}

int CDxf::Find_LAYER(const std::string& name)
{
    if (m_vLayers.empty())
        m_vLayers.emplace_back(true, 255, "0");
    for (size_t i = 0; i < m_vLayers.size(); ++i)
        if (m_vLayers[i].strName == name)
            return static_cast<int>(i);
    return 0;
}

int CDxf::Find_BLOCK(const std::string& name) const
{
    for (size_t i = 0; i < m_vBlocks.size(); ++i)
        if (m_vBlocks[i].name == name)
            return static_cast<int>(i);
    return static_cast<int>(m_vBlocks.size());
}

SColor CDxf::LookupColor() const
{
    const SColor white(255, 255, 255);
    const SColor* table = SColorTable::ppCT[12];
    if (!table)
        return white;
    if (m_nColor >= 1 && m_nColor <= 255)
        return table[m_nColor];
    if (m_nLayer >= 0 && m_nLayer < static_cast<int>(m_vLayers.size())) {
        const int m = m_vLayers[m_nLayer].nColor;
        if (m >= 0 && m <= 255)
            return table[m];
    }
    return white;
}

bool CDxf::Admit(long long weight, long long entities)
{
    if (entities > kMaxEntities - m_nEntities) {
        m_bTooManyEntities = true;
        return false;
    }
    if (weight <= m_nWeightLimit - m_nWeight && entities <= m_nShapeLimit - m_nEntities) {
        m_nWeight += weight;
        m_nEntities += entities;
        if (m_bInBlock && m_pOut == &m_vOpenBlock) {
            m_nOpenWeight += weight;
            m_nOpenEntities += entities;
        }
        return true;
    }
    if (!m_bBudgetReported)
        ReportError("CDxf::Read", QOR_UI_TEXT("The drawing is too large; the shapes beyond the limit are left out."));
    m_bBudgetReported = true;
    return false;
}

void CDxf::Emit(CShape* s, std::vector<CShape*>* out)
{
    if (!Admit(ShapeWeight(s))) {
        delete s;
        return;
    }
    out->push_back(s);
    s->SetLayer(m_nLayer);
}

void CDxf::Read_ARC(std::vector<CShape*>* out)
{
    double v = 0;
    switch (m_nCode) {
    case 10: ParseDouble(m_strValue, &m_pt.x); break;
    case 20: if (ParseDouble(m_strValue, &v)) m_pt.y = -v; break;
    case 40: ParseDouble(m_strValue, &m_dRadius); break;
    case 50: if (ParseDouble(m_strValue, &v)) m_dStart = v * kRadPerDeg; break;
    case 51: if (ParseDouble(m_strValue, &v)) m_dEnd = v * kRadPerDeg; break;
    case 0:
        if (out && m_dRadius > 0)
            Emit(new CArcDisp(CArc<double>(m_pt, m_dRadius, m_dStart, m_dEnd), LookupColor(), true), out);
        m_nState = 0;
        break;
    default: break;
    }
}

void CDxf::Read_CIRCLE(std::vector<CShape*>* out)
{
    double v = 0;
    switch (m_nCode) {
    case 10: ParseDouble(m_strValue, &m_pt.x); break;
    case 20: if (ParseDouble(m_strValue, &v)) m_pt.y = -v; break;
    case 40: ParseDouble(m_strValue, &m_dRadius); break;
    case 0:
        if (out && m_dRadius > 0)
            Emit(new CCircleDisp(CCircle<double>(m_pt, m_dRadius), LookupColor(), true), out);
        m_nState = 0;
        break;
    default: break;
    }
}

void CDxf::Read_ELLIPSE(std::vector<CShape*>* out)
{
    double v = 0;
    switch (m_nCode) {
    case 10:
    case 11: ParseDouble(m_strValue, &m_pt.x); break;
    case 20:
        if (ParseDouble(m_strValue, &v)) m_pt.y = -v;
        m_seg.start = m_pt;
        break;
    case 21:
        if (ParseDouble(m_strValue, &v)) m_pt.y = -v;
        m_seg.end = m_pt;
        break;
    case 40: ParseDouble(m_strValue, &m_dRatio); break;
    case 41: ParseDouble(m_strValue, &m_dStart); break;
    case 42: ParseDouble(m_strValue, &m_dEnd); break;
    case 0:
        m_nState = 0;
        if (!out || !(m_dRatio > 0))
            break;
        if (m_dStart == 0 && std::fabs(m_dEnd - 2 * kPi) < 1e-6) {
            Emit(new CEllipseDisp(CEllipse<double>(m_seg.start, m_seg.end, m_dRatio), LookupColor(), true), out);
        } else {
            const double major = std::hypot(m_seg.end.x, m_seg.end.y);
            if (!Admit(ArcSegmentCount(2 * kPi, std::isfinite(major) ? major : 1e300)))
                break;
            std::vector<CPt2D<double>> pts;
            EllipseArc(m_seg.start, m_seg.end, m_dRatio, m_dStart, m_dEnd, &pts);
            auto* poly = new CPolyDisp(pts, false, LookupColor(), true);
            out->push_back(poly);
            poly->SetLayer(m_nLayer);
        }
        break;
    default: break;
    }
}

void CDxf::Read_INSERT(std::vector<CShape*>* out)
{
    double v = 0;
    switch (m_nCode) {
    case 2: m_strBlock = m_strValue; break;
    case 10: ParseDouble(m_strValue, &m_pt.x); break;
    case 20: if (ParseDouble(m_strValue, &v)) m_pt.y = -v; break;
    case 41: ParseDouble(m_strValue, &m_dScaleX); break;
    case 42: ParseDouble(m_strValue, &m_dScaleY); break;
    case 50: if (ParseDouble(m_strValue, &v)) m_dRotation = v * kRadPerDeg; break;
    case 0: {
        m_nState = 0;
        if (!out || m_strBlock.empty())
            break;
        const int b = Find_BLOCK(m_strBlock);
        if (b >= static_cast<int>(m_vBlocks.size()) || !m_vBlocks[b].group || m_vBlocks[b].group->GetCount() == 0)
            break;
        const SBlock& block = m_vBlocks[b];
        const bool intoBlock = m_bInBlock && out == &m_vOpenBlock;
        if (intoBlock && block.depth + 1 > kMaxBlockDepth) {
            ReportError("CDxf::Read", "Blocks nested too deep; an insertion of \"" + block.name + "\" is left out.");
            break;
        }
        if (!Admit(block.weight, block.entities))
            break;
        CGroupDisp* clone = static_cast<CGroupDisp*>(block.group->Clone());
        if (m_dScaleX != 1 || m_dScaleY != 1)
            clone->Rescale(m_dScaleX, m_dScaleY, CPt2D<double>(0, 0));
        if (m_dRotation != 0)
            clone->Rotate(m_dRotation, CPt2D<double>(0, 0));
        if (m_pt.x != 0 || m_pt.y != 0)
            clone->Offset(m_pt);
        for (CShape* s : clone->Members())
            out->push_back(s);
        clone->Detach();
        delete clone;
        if (intoBlock)
            m_nOpenDepth = std::max(m_nOpenDepth, block.depth + 1);
        break;
    }
    default: break;
    }
}

void CDxf::Read_LINE(std::vector<CShape*>* out)
{
    double v = 0;
    switch (m_nCode) {
    case 10:
    case 11: ParseDouble(m_strValue, &m_pt.x); break;
    case 20:
        if (ParseDouble(m_strValue, &v)) m_pt.y = -v;
        m_seg.start = m_pt;
        break;
    case 21:
        if (ParseDouble(m_strValue, &v)) m_pt.y = -v;
        m_seg.end = m_pt;
        break;
    case 0:
        if (out)
            Emit(new CLineDisp(m_seg, LookupColor(), true), out);
        m_nState = 0;
        break;
    default: break;
    }
}

void CDxf::Read_LWPOLYLINE(std::vector<CShape*>* out)
{
    double v = 0;
    int flags = 0;
    switch (m_nCode) {
    case 10:
        if (m_bVertexMode) ParseDouble(m_strValue, &m_pt.x);
        break;
    case 20:
        if (m_bVertexMode) {
            if (ParseDouble(m_strValue, &v)) m_pt.y = -v;
            m_vPts.push_back(m_pt);
        }
        break;
    case 42:
        if (m_bVertexMode && m_vPts.size() > m_vBulge.size()) {
            m_vBulge.resize(m_vPts.size(), 0.0);
            double b = 0;
            ParseDouble(m_strValue, &b);
            m_vBulge.back() = b;
        }
        break;
    case 70:
        // Inside a VERTEX the flags are the vertex's own (CAD programs write 0 or 32 there);
        // only the polyline's own flags say whether it is closed (bit 1).
        if (m_nState == 10 && m_bVertexMode)
            break;
        if (ParseInt(m_strValue, &flags))
            m_bClosed = (flags & 1) != 0;
        break;
    case 90: ParseInt(m_strValue, &m_nVertexCount); break;
    case 0:
        if (m_nState == 10 && m_strValue == "VERTEX") {
            m_bVertexMode = true;
            m_pt = CPt2D<double>(0, 0);
            break;
        }
        m_bVertexMode = false;
        m_nState = 0;
        if (!out || m_vPts.size() < 2)
            break;
        if (m_vPts.front() == m_vPts.back()) {
            m_vPts.pop_back();
            m_bClosed = true;
        }
        if (m_vBulge.empty()) {
            if (Admit(1 + static_cast<long long>(m_vPts.size()))) {
                auto* poly = new CPolyDisp(m_vPts, m_bClosed, LookupColor(), true);
                out->push_back(poly);
                poly->SetLayer(m_nLayer);
            }
        } else {
            m_vBulge.resize(m_vPts.size(), 0.0);
            if (!m_bClosed)
                m_vBulge.back() = 0;
            if (Admit(1 + static_cast<long long>(m_vPts.size()) + BulgeWeight(m_vPts, m_vBulge))) {
                auto* poly = new CPolyDisp(m_vPts, m_vBulge, m_bClosed, LookupColor(), true);
                out->push_back(poly);
                poly->SetLayer(m_nLayer);
            }
        }
        break;
    default: break;
    }
}

void CDxf::Read_TEXT(std::vector<CShape*>* out)
{
    double v = 0;
    int size = 0;
    switch (m_nCode) {
    case 1: m_strText = m_strValue; break;
    case 10: ParseDouble(m_strValue, &m_pt.x); break;
    case 20: if (ParseDouble(m_strValue, &v)) m_pt.y = -v; break;
    case 40: if (ParseInt(m_strValue, &size)) m_Font.nPointSize = size; break;
    case 41:
        if (ParseDouble(m_strValue, &v)) {
            const double scaled = v * m_Font.nPointSize;
            if (scaled > INT_MIN && scaled < INT_MAX)
                m_Font.nPointSize = static_cast<int>(scaled);
        }
        break;
    case 50: if (ParseDouble(m_strValue, &v)) m_dRotation = v * kRadPerDeg; break;
    case 0: {
        m_nState = 0;
        if (!out || m_strText.empty())
            break;
        std::string text = m_strText;
        FindReplace(&text, "%%%", "%");
        int removed = FindReplace(&text, "%%U", "");
        if (removed == 0)
            removed = FindReplace(&text, "%%u", "");
        if (removed > 0)
            m_Font.bUnderline = true;
        CPt2D<double> ref(0, -m_Font.nPointSize / 2.0);
        ref.Rotate(m_dRotation, CPt2D<double>(0, 0));
        ref = CPt2D<double>(m_pt.x + ref.x, m_pt.y + ref.y);
        SFontInfo font = m_Font;
        font.nFamily = 70;
        font.nStyle = 90;
        font.nWeight = 400;
        font.SetFace("Arial");
        Emit(new CTextDisp(DxfTextToString(text), ref, m_dRotation, HorAlignLeft, VerAlignMiddle, font,
                           LookupColor(), true),
             out);
        break;
    }
    default: break;
    }
}

void CDxf::Read_LAYER()
{
    switch (m_nCode) {
    case 62: ParseInt(m_strValue, &m_nColor); break;
    case 2: m_strLayer = m_strValue; break;
    case 0:
        if (!m_strLayer.empty())
            m_vLayers.emplace_back(true, m_nColor, m_strLayer);
        m_nState = 0;
        break;
    default: break;
    }
}

void CDxf::Read_BLOCK(bool connect, bool close)
{
    if (m_vBlocks.empty()) {
        m_bInBlock = false;
        return;
    }
    SBlock& block = m_vBlocks.back();
    double v = 0;
    if (m_nState == 0) {
        switch (m_nCode) {
        case 2:
        case 3: block.name = m_strValue; break;
        case 10: ParseDouble(m_strValue, &block.base.x); break;
        case 20: if (ParseDouble(m_strValue, &v)) block.base.y = -v; break;
        default: break;
        }
    }
    if (m_nCode != 0 || m_strValue != "ENDBLK")
        return;
    if (!block.name.empty() && !m_vOpenBlock.empty()) {
        if (connect)
            ConnectSegment(&m_vOpenBlock);
        if (close)
            ClosePolyline(&m_vOpenBlock);
        for (CShape* s : m_vOpenBlock)
            block.group->Add(s);
        m_vOpenBlock.clear();
        if (block.base.x != 0 || block.base.y != 0)
            block.group->Offset(CPt2D<double>(-block.base.x, -block.base.y));
        block.depth = m_nOpenDepth;
        block.weight = m_nOpenWeight;
        block.entities = m_nOpenEntities;
    } else {
        for (CShape* s : m_vOpenBlock)
            delete s;
        m_vOpenBlock.clear();
        m_vBlocks.pop_back();
    }
    m_bInBlock = false;
}

void CDxf::Read_Unsupport()
{
    if (m_nCode == 0)
        m_nState = 0;
}

void CDxf::ReleaseOpenBlock()
{
    if (!m_bInBlock)
        return;
    m_bInBlock = false;
    if (m_vBlocks.empty())
        return;
    if (m_nBlockSection == 5 && m_pDrawing) {
        // A definition inside the drawing that never ends: its shapes belong to the drawing.
        for (CShape* s : m_vOpenBlock)
            m_pDrawing->push_back(s);
        m_vBlocks.pop_back();
    } else {
        SBlock& block = m_vBlocks.back();
        for (CShape* s : m_vOpenBlock)
            block.group->Add(s);
        block.depth = m_nOpenDepth;
        block.weight = m_nOpenWeight;
        block.entities = m_nOpenEntities;
    }
    m_vOpenBlock.clear();
}

void CDxf::SectionRule()
{
    if (m_nCode == 0 && m_strValue == "SECTION") {
        m_nState = 1;
    } else if (m_nCode == 0 && m_strValue == "ENDSEC") {
        ReleaseOpenBlock();
        m_nSection = 0;
        m_nState = 0;
        m_pOut = nullptr;
    } else if (m_nCode == 2 && m_nState == 1) {
        ReleaseOpenBlock();
        static const char* const names[] = {"HEADER", "CLASSES", "TABLES", "BLOCKS", "ENTITIES", "OBJECTS"};
        m_nSection = 0;
        for (int i = 0; i < 6; ++i)
            if (m_strValue == names[i])
                m_nSection = i + 1;
        m_pOut = m_nSection == 5 ? m_pDrawing : nullptr;
        m_bInBlock = false;
        m_nState = 0;
    }
}

void CDxf::StartEntity()
{
    static const char* const skipped[] = {
        "3DFACE", "3DSOLID", "ACAD_PROXY_ENTITY", "ATTDEF", "BODY", "DIMENSION", "HATCH", "HELIX",
        "IMAGE", "LEADER", "LIGHT", "MESH", "MLINE", "MLEADERSTYLE", "MLEADER", "MTEXT", "OLEFRAME",
        "OLE2FRAME", "RAY", "REGION", "SHAPE", "SOLID", "SPLINE", "SUN", "TABLE", "TOLERANCE", "TRACE",
        "UNDERLAY", "VIEWPORT", "WIPEOUT", "XLINE"};
    const std::string& v = m_strValue;
    if (v == "BLOCK") {
        ReleaseOpenBlock();
        m_vBlocks.emplace_back();
        m_bInBlock = true;
        m_nBlockSection = m_nSection;
        m_nOpenDepth = 0;
        m_nOpenWeight = 0;
        m_nOpenEntities = 0;
        m_pOut = &m_vOpenBlock;
    } else if (v == "ARC") {
        m_dRadius = 0;
        m_dStart = m_dEnd = 0;
        m_pt = CPt2D<double>(0, 0);
        m_nState = 3;
    } else if (v == "CIRCLE") {
        m_dRadius = 0;
        m_pt = CPt2D<double>(0, 0);
        m_nState = 4;
    } else if (v == "ELLIPSE") {
        m_dRatio = 0;
        m_dStart = m_dEnd = 0;
        m_pt = CPt2D<double>(0, 0);
        m_seg = CLine2D<double>();
        m_nState = 5;
    } else if (v == "INSERT") {
        m_dRotation = 0;
        m_dScaleX = m_dScaleY = 1;
        m_strBlock.clear();
        m_pt = CPt2D<double>(0, 0);
        m_nState = 6;
    } else if (v == "LINE") {
        m_pt = CPt2D<double>(0, 0);
        m_seg = CLine2D<double>();
        m_nState = 7;
    } else if (v == "LWPOLYLINE" || v == "POLYLINE") {
        m_bClosed = false;
        m_nVertexCount = 0;
        m_vPts.clear();
        m_vBulge.clear();
        m_bVertexMode = v == "LWPOLYLINE";
        m_nState = m_bVertexMode ? 8 : 10;
    } else if (v == "ATTRIB" || v == "TEXT") {
        m_dRotation = 0;
        m_strText.clear();
        m_pt = CPt2D<double>(0, 0);
        m_Font.nPointSize = 12;
        m_Font.bUnderline = false;
        m_nState = 11;
    } else {
        for (const char* name : skipped)
            if (v == name) {
                m_nState = 12;
                break;
            }
    }
}

long long CDxf::CountEntities(std::istream& in, long long limit)
{
    static const char* const made[] = {"ARC", "CIRCLE", "ELLIPSE", "LINE", "LWPOLYLINE", "POLYLINE", "TEXT", "ATTRIB"};
    std::unordered_map<std::string, long long> blocks;   // the first ended definition of each name
    int section = 0;
    bool sectionName = false, inBlock = false, blockHeader = false, inInsert = false;
    std::string blockName, insertName;
    long long blockCount = 0, total = 0;
    auto add = [limit](long long* to, long long n) { *to = std::min(limit + 1, *to + std::min(n, limit + 1)); };
    // Where the current entity's shapes go: the open block, the drawing, or nowhere.
    auto addHere = [&](long long n) {
        if (inBlock)
            add(&blockCount, n);
        else if (section == 5)
            add(&total, n);
    };
    // Ends the open block: a definition begun in the drawing that never ends gives its shapes to
    // the drawing.
    auto endBlock = [&](bool ended) {
        if (!inBlock)
            return;
        inBlock = false;
        if (!ended && section == 5)
            add(&total, blockCount);
        else if (!blockName.empty() && blockCount > 0)
            blocks.emplace(blockName, blockCount);
    };
    std::string codeLine, valueLine;
    while (CToken::GetLine(in, &codeLine)) {
        CToken::GetLine(in, &valueLine);
        int code = 0;
        if (codeLine.empty() || valueLine.empty() || !ParseInt(codeLine, &code))
            continue;
        if (code == 0) {
            if (inInsert) {
                const auto it = blocks.find(insertName);
                if (it != blocks.end())
                    addHere(it->second);
                inInsert = false;
            }
            blockHeader = false;
            sectionName = valueLine == "SECTION";
            if (sectionName || valueLine == "ENDSEC") {
                endBlock(false);
                section = 0;
                continue;
            }
            if (section != 4 && section != 5)
                continue;
            if (valueLine == "BLOCK") {
                endBlock(false);
                inBlock = blockHeader = true;
                blockName.clear();
                blockCount = 0;
            } else if (valueLine == "ENDBLK") {
                endBlock(true);
            } else if (valueLine == "INSERT") {
                inInsert = true;
                insertName.clear();
            } else if (std::find_if(std::begin(made), std::end(made), [&](const char* m) { return valueLine == m; }) !=
                       std::end(made)) {
                addHere(1);
            }
            if (total > limit)
                break;
        } else if (code == 2 && sectionName) {
            static const char* const names[] = {"HEADER", "CLASSES", "TABLES", "BLOCKS", "ENTITIES", "OBJECTS"};
            endBlock(false);
            section = 0;
            for (int i = 0; i < 6; ++i)
                if (valueLine == names[i])
                    section = i + 1;
            sectionName = false;
        } else if (code == 2 && inInsert) {
            insertName = valueLine;
        } else if ((code == 2 || code == 3) && blockHeader) {
            blockName = valueLine;
        }
    }
    endBlock(false);
    return total;
}

bool CDxf::Read(const wchar_t* path, bool connect, bool close, bool parts, bool groupText,
                std::vector<CShape*>* shapes)
{
    if (!shapes)
        return false;
    std::ifstream in;
    if (!OpenFileStream(in, path, std::ios::in | std::ios::binary) || !in.is_open()) {
        ReportError("CDxf::Read", "Failed to open: " + PathText(path));
        return false;
    }
    std::vector<CShape*> drawing;
    try {
        m_vLayers.clear();
        m_vBlocks.clear();
        for (CShape* s : m_vOpenBlock)
            delete s;
        m_vOpenBlock.clear();
        m_nSection = 0;
        m_nState = 0;
        m_bInBlock = false;
        m_nWeight = 0;
        m_nEntities = 0;
        m_bTooManyEntities = false;
        m_bBudgetReported = false;
        in.seekg(0, std::ios::end);
        const long long bytes = in.good() ? static_cast<long long>(in.tellg()) : 0;
        in.seekg(0, std::ios::beg);
        // Counted first, so a drawing that expands too far costs no shapes.
        if (CountEntities(in, kMaxEntities) > kMaxEntities) {
            m_bTooManyEntities = true;
            return false;
        }
        in.clear();
        in.seekg(0, std::ios::beg);
        m_nWeightLimit = DrawingWeightLimit(bytes);
        m_nShapeLimit = WeightLimit(bytes);
        m_pDrawing = &drawing;
        m_pOut = nullptr;

        std::string codeLine, valueLine;
        while (!m_bTooManyEntities && CToken::GetLine(in, &codeLine)) {
            CToken::GetLine(in, &valueLine);
            if (codeLine.empty() || valueLine.empty())
                continue;
            int code = 0;
            if (!ParseInt(codeLine, &code))
                continue;
            m_nCode = code;
            m_strValue.swap(valueLine);

            if (m_nSection == 3) {
                if (m_nState == 2)
                    Read_LAYER();
                if (code == 0 && m_strValue == "LAYER") {
                    m_strLayer.clear();
                    m_nColor = 0;
                    m_nState = 2;
                }
                SectionRule();
                continue;
            }
            if (m_nSection != 4 && m_nSection != 5) {
                SectionRule();
                continue;
            }
            // A SECTION pair inside the drawing (a section left without ENDSEC): its name
            // selects the next section; any other entity start goes on as usual.
            if (m_nState == 1) {
                if (code == 2) {
                    SectionRule();
                    continue;
                }
                if (code != 0)
                    continue;
                m_nState = 0;
            }
            if (m_nState != 0) {
                if (code == 62)
                    ParseInt(m_strValue, &m_nColor);
                else if (code == 8)
                    m_strLayer = m_strValue;
                if (code == 0)
                    m_nLayer = Find_LAYER(m_strLayer);
                switch (m_nState) {
                case 3: Read_ARC(m_pOut); break;
                case 4: Read_CIRCLE(m_pOut); break;
                case 5: Read_ELLIPSE(m_pOut); break;
                case 6: Read_INSERT(m_pOut); break;
                case 7: Read_LINE(m_pOut); break;
                case 8:
                case 10: Read_LWPOLYLINE(m_pOut); break;
                case 11: Read_TEXT(m_pOut); break;
                case 12: Read_Unsupport(); break;
                default: m_nState = code == 0 ? 0 : m_nState; break;
                }
            }
            if (m_bInBlock) {
                Read_BLOCK(connect, close);
                if (!m_bInBlock)
                    m_pOut = m_nSection == 5 ? m_pDrawing : nullptr;
            }
            if (code == 0 && m_nState == 0) {
                m_nColor = 0;
                m_nLayer = 0;
                StartEntity();
                SectionRule();
            }
        }
        ReleaseOpenBlock();
        m_pOut = nullptr;
        m_pDrawing = nullptr;
        if (m_bTooManyEntities) {
            for (CShape* s : drawing)
                delete s;
            m_vBlocks.clear();
            return false;
        }

        if (connect)
            ConnectSegment(&drawing);
        if (close)
            ClosePolyline(&drawing);
        double budget = kPartWorkPerWeight * double(std::max(WeightLimit(bytes), m_nWeight));
        if (parts) {
            GenPartAllLayer(&drawing, m_vLayers, &budget);
            if (groupText)
                GroupPartText(&drawing, &budget);
        } else if (groupText) {
            ConvertToPart(&drawing, m_vLayers);
            GroupPartText(&drawing, &budget);
        }
        SetLineWidth(&drawing);
        ProcessLayer(&m_vLayers);
        shapes->insert(shapes->end(), drawing.begin(), drawing.end());
    } catch (const std::bad_alloc&) {
        for (CShape* s : drawing)
            delete s;
        for (CShape* s : m_vOpenBlock)
            delete s;
        m_vOpenBlock.clear();
        m_pOut = nullptr;
        m_pDrawing = nullptr;
        ReportError("CDxf::Read", "Insufficient memory.");
        return false;
    }
    return !shapes->empty();
}

// ---- Layer names ----

void CDxf::EnforceR12LayerName(std::string* name)
{
    std::string out;
    out.reserve(name->size());
    for (const char ch : *name) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c >= 128)
            out += ch;
        else if (c == '.')
            out += '-';
        else if (c == ' ')
            out += '_';
        else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '$' ||
                 c == '-' || c == '_')
            out += ch;
    }
    if (out.size() >= 32) {
        // Cut at 31 bytes, backing up to the first byte of a character (continuation bytes are
        // 10xxxxxx) so that no character is split.
        size_t cut = 31;
        while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80)
            --cut;
        out.resize(cut);
    }
    name->swap(out);
}

void CDxf::ProcessLayer(std::vector<SLayer>* layers)
{
    for (SLayer& layer : *layers) {
        const std::string group = layer.strGroup;
        const int thickness = layer.nThickness;
        layer.bVisible = true;
        EnforceR12LayerName(&layer.strName);
        layer.strGroup = group;
        layer.nThickness = thickness;
    }
}

// ---- Preparation ----

namespace {

// End points of the pieces of a run, indexed by grid cells of the join tolerance, so that the
// earliest free piece with an end near a point is found without scanning all pieces.
class CEndIndex {
public:
    explicit CEndIndex(double tol) : m_tol(tol)
    {
        m_cell = (tol > 0 && std::isfinite(tol)) ? tol : (tol == 0 ? 1.0 : 0.0);
    }

    void Add(int piece, const CPt2D<double>& p) { m_cells[Key(p)].insert(piece); }
    void Remove(int piece, const CPt2D<double>& p)
    {
        auto it = m_cells.find(Key(p));
        if (it != m_cells.end())
            it->second.erase(piece);
    }

    // The smallest piece index above after whose first or last point lies within tol of p;
    // INT_MAX when none.
    int Nearest(const CPt2D<double>& p, int after, const std::vector<CPt2D<double>>& first,
                const std::vector<CPt2D<double>>& last) const
    {
        int best = INT_MAX;
        const auto [cx, cy] = Cell(p);
        const int reach = m_cell > 0 ? 1 : 0;
        for (int dy = -reach; dy <= reach; ++dy)
            for (int dx = -reach; dx <= reach; ++dx) {
                auto it = m_cells.find(Combine(cx + dx, cy + dy));
                if (it == m_cells.end())
                    continue;
                for (auto k = it->second.upper_bound(after); k != it->second.end() && *k < best; ++k)
                    if (Distance(p, first[*k]) <= m_tol || Distance(p, last[*k]) <= m_tol) {
                        best = *k;
                        break;
                    }
            }
        return best;
    }

private:
    std::pair<int64_t, int64_t> Cell(const CPt2D<double>& p) const
    {
        if (m_cell <= 0)
            return {0, 0};   // an unbounded tolerance: every end is near every other
        auto index = [this](double v) {
            const double c = std::floor(v / m_cell);
            const double lim = 4.0e18;
            if (std::isnan(c))
                return int64_t(0);   // such an end is near nothing; any cell will do
            return static_cast<int64_t>(c < -lim ? -lim : (c > lim ? lim : c));
        };
        return {index(p.x), index(p.y)};
    }
    static uint64_t Combine(int64_t x, int64_t y)
    {
        return static_cast<uint64_t>(x) * 0x9E3779B97F4A7C15ULL ^ (static_cast<uint64_t>(y) + 0x632BE59BD9B4E019ULL);
    }
    uint64_t Key(const CPt2D<double>& p) const
    {
        const auto [x, y] = Cell(p);
        return Combine(x, y);
    }

    double m_tol;
    double m_cell;
    std::unordered_map<uint64_t, std::set<int>> m_cells;
};

}  // namespace

void CDxf::ConnectSegment(std::vector<CShape*>* shapes)
{
    std::vector<CShape*>& list = *shapes;
    const size_t n = list.size();
    std::vector<char> remove(n, 0);
    std::vector<CShape*> made;

    size_t a = 0;
    while (a < n) {
        if (!IsJoinable(list[a])) {
            ++a;
            continue;
        }
        size_t b = a;
        while (b < n && IsJoinable(list[b]))
            ++b;
        const int m = static_cast<int>(b - a);

        CRect<double> box;
        std::vector<std::vector<CPt2D<double>>> pts(static_cast<size_t>(m));
        for (int i = 0; i < m; ++i) {
            CShape* s = list[a + i];
            box |= s->BoundingRect();
            if (const auto* p = dynamic_cast<const CPolyDisp*>(s))
                pts[i] = p->GetPolygon().VtxVec();
            else
                s->ToPolygon(&pts[i]);
        }
        const double tol = 0.001 * std::sqrt(box.Width() * box.Height());

        std::vector<char> isFree(static_cast<size_t>(m), 0);
        std::vector<CPt2D<double>> first(static_cast<size_t>(m)), last(static_cast<size_t>(m));
        CEndIndex index(tol);
        for (int i = 0; i < m; ++i) {
            if (pts[i].empty())
                continue;   // nothing to join: stays as it is
            isFree[i] = 1;
            first[i] = pts[i].front();
            last[i] = pts[i].back();
            index.Add(i, first[i]);
            index.Add(i, last[i]);
        }
        auto take = [&](int i) {
            isFree[i] = 0;
            index.Remove(i, first[i]);
            index.Remove(i, last[i]);
        };

        // A pass scans forward from its start; the piece it joins next is the earliest later free
        // piece with an end within tol of either end of the chain, which the index finds directly.
        int p = 0;
        while (!std::isnan(tol)) {
            while (p < m && !isFree[p])
                ++p;
            if (p >= m)
                break;
            const int start = p;
            std::deque<CPt2D<double>> chain(pts[start].begin(), pts[start].end());
            std::vector<int> members{start};
            take(start);
            int cur = start;
            for (;;) {
                const CPt2D<double> F = chain.front(), L = chain.back();
                const int j = std::min(index.Nearest(F, cur, first, last), index.Nearest(L, cur, first, last));
                if (j == INT_MAX)
                    break;
                const double d[4] = {Distance(F, first[j]), Distance(F, last[j]), Distance(L, first[j]),
                                     Distance(L, last[j])};
                int k = 0;
                for (int t = 1; t < 4; ++t)
                    if (d[t] < d[k])
                        k = t;
                std::vector<CPt2D<double>> piece = pts[j];
                if (k == 0 || k == 3)
                    std::reverse(piece.begin(), piece.end());
                if (k <= 1)
                    chain.insert(chain.begin(), piece.begin(), piece.end() - 1);
                else
                    chain.insert(chain.end(), piece.begin() + 1, piece.end());
                take(j);
                members.push_back(j);
                cur = j;
            }
            p = start + 1;
            if (members.size() < 2)
                continue;
            bool closed = false;
            if (Distance(chain.front(), chain.back()) <= tol) {
                chain.pop_back();
                closed = true;
            }
            if (chain.size() < 2)
                continue;
            const CShape* head = list[a + start];
            auto* poly = new CPolyDisp(std::vector<CPt2D<double>>(chain.begin(), chain.end()), closed,
                                       head->GetColor(), head->IsDragEnabled());
            poly->SetLayer(head->GetLayer());
            made.push_back(poly);
            for (int i : members)
                remove[a + i] = 1;
        }
        a = b;
    }

    size_t w = 0;
    for (size_t i = 0; i < n; ++i) {
        if (remove[i])
            delete list[i];
        else
            list[w++] = list[i];
    }
    list.resize(w);
    list.insert(list.end(), made.begin(), made.end());
}

void CDxf::ClosePolyline(std::vector<CShape*>* shapes)
{
    for (CShape* s : *shapes) {
        auto* poly = dynamic_cast<CPolyDisp*>(s);
        if (!poly || poly->IsClosed() || poly->GetPolygon().Count() < 1)
            continue;
        const std::vector<CPt2D<double>>& v = poly->GetPolygon().VtxVec();
        const double d = Distance(v.front(), v.back());
        const CRect<double> R = poly->BoundingRect();
        if (d < 0.01 * std::sqrt((R.right - R.left) * (R.bottom - R.top))) {
            std::vector<CPt2D<double>> outline = v;
            RemoveIntsec(&outline, true);
            poly->SetOutline(outline, true);
        }
    }
}

void CDxf::GenPartAllLayer(std::vector<CShape*>* shapes, const std::vector<SLayer>& layers, double* budget)
{
    bool any = false;
    const std::vector<bool> q = QualifyingLayers(layers, &any);
    int markLayer = -1;
    for (size_t i = 0; i < layers.size(); ++i)
        if (layers[i].strName == "MARK") {
            markLayer = static_cast<int>(i);
            break;
        }
    std::vector<int> order;
    std::set<int> seen;
    for (const CShape* s : *shapes)
        if (s && seen.insert(s->GetLayer()).second)
            order.push_back(s->GetLayer());
    for (int layer : order)
        if (LayerQualifies(q, any, layer))
            GenPartOneLayer(shapes, layer, markLayer, budget);
}

void CDxf::GenPartOneLayer(std::vector<CShape*>* shapes, int layer, int markLayer, double* budget)
{
    std::vector<CShape*>& list = *shapes;
    std::vector<int> cand;
    std::vector<bool> flags;
    std::vector<std::vector<CPt2D<double>>> loops;
    for (size_t i = 0; i < list.size(); ++i) {
        CShape* s = list[i];
        bool closedClass = false;
        if (!s || (s->GetLayer() != layer && s->GetLayer() != markLayer) || !IsOutlineShape(s, &closedClass))
            continue;
        cand.push_back(static_cast<int>(i));
        flags.push_back(closedClass && s->GetLayer() == layer && layer != markLayer);
        loops.emplace_back();
        s->ToPolygon(&loops.back());
    }
    if (cand.empty())
        return;
    std::vector<CRing2D<double>> regions;
    std::vector<std::vector<int>> groups;
    if (!GenerateRing(&loops, flags, &regions, &groups, budget)) {
        ReportError("CDxf::GenPartOneLayer", QOR_UI_TEXT("The outlines of a layer lie over each other too often to be "
                                                         "formed into parts; they are left as outlines."));
        return;
    }

    std::vector<char> taken(list.size(), 0);
    std::vector<CShape*> parts;
    for (size_t r = 0; r < regions.size(); ++r) {
        const std::vector<int>& group = groups[r];
        if (group.empty() || !flags[group[0]])
            continue;
        CShape* outer = list[cand[group[0]]];
        if (outer->GetLayer() == markLayer)
            continue;
        for (int k = static_cast<int>(group.size()) - 1; k >= 1; --k)
            if (!flags[group[k]])
                regions[r].RemoveIRim(k - 1);
        auto* part = new CPart;
        part->CopyProperty(*outer);
        part->Add(new CRingDisp(regions[r], outer->GetColor(), outer->IsDragEnabled()));
        for (int c : group) {
            CShape* s = list[cand[c]];
            const int at = part->Add(s);
            if (s->GetLayer() == markLayer)
                part->SetMark(at);
            taken[cand[c]] = 1;
        }
        parts.push_back(part);
    }
    size_t w = 0;
    for (size_t i = 0; i < list.size(); ++i)
        if (!taken[i])
            list[w++] = list[i];
    list.resize(w);
    list.insert(list.end(), parts.begin(), parts.end());
}

void CDxf::ConvertToPart(std::vector<CShape*>* shapes, const std::vector<SLayer>& layers)
{
    bool any = false;
    const std::vector<bool> q = QualifyingLayers(layers, &any);
    std::vector<CShape*>& list = *shapes;
    for (size_t i = 0; i < list.size(); ++i) {
        CShape* s = list[i];
        if (!s || !LayerQualifies(q, any, s->GetLayer()))
            continue;
        if (IsPlainGroup(s)) {
            auto* g = static_cast<CGroupDisp*>(s);
            const std::vector<CShape*> members = g->Members();
            g->Detach();
            list.insert(list.end(), members.begin(), members.end());
            continue;
        }
        if (dynamic_cast<CPart*>(s))
            continue;
        if (auto* ring = dynamic_cast<CRingDisp*>(s)) {
            auto* part = new CPart;
            part->CopyProperty(*ring);
            part->Add(ring);
            list[i] = part;
            continue;
        }
        const auto* poly = dynamic_cast<const CPolyDisp*>(s);
        const bool closedOutline = (poly && poly->IsClosed()) || dynamic_cast<CRectRotDisp*>(s) ||
                                   dynamic_cast<CFanDisp*>(s) || dynamic_cast<CCircleDisp*>(s) ||
                                   dynamic_cast<CEllipseDisp*>(s);
        if (!closedOutline)
            continue;
        std::vector<CPt2D<double>> pts;
        s->ToPolygon(&pts);
        const int size = static_cast<int>(pts.size());
        auto* part = new CPart;
        part->CopyProperty(*s);
        part->Add(new CRingDisp(pts, &size, 1, s->GetColor(), s->IsDragEnabled()));
        part->Add(s);
        list[i] = part;
    }
    size_t w = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        CShape* s = list[i];
        const auto* g = dynamic_cast<const CGroupDisp*>(s);
        if (g && g->GetCount() == 0) {
            delete s;
            continue;
        }
        list[w++] = s;
    }
    list.resize(w);
}

namespace {

// Containment in a region with many holes (a perforated sheet): the holes by the left side of
// their boxes, so that a test locates the point in the outer rim and then only in the holes
// whose box holds it. The answer is CRing2D::PtIn(p) != 0: a hole whose box does not hold the
// point neither holds it nor has it on its edge; holes whose box is not finite are always
// tested. The search starts twice the widest box left of the point, so rounding loses none.
class CRegionTest {
public:
    explicit CRegionTest(const CRing2D<double>& region) : m_region(region)
    {
        for (int i = 0; i < region.CountIRim(); ++i) {
            const auto& rim = region.IRim(i);
            if (rim.empty())
                continue;
            const CRect<double> box = BoundingRect(rim.data(), static_cast<int>(rim.size()));
            const double width = box.right - box.left;
            if (std::isfinite(width) && std::isfinite(box.top) && std::isfinite(box.bottom)) {
                m_holes.push_back({box, i});
                m_widest = std::max(m_widest, width);
            } else {
                m_always.push_back(i);
            }
        }
        std::sort(m_holes.begin(), m_holes.end(),
                  [](const SHole& a, const SHole& b) { return a.box.left < b.box.left; });
    }

    // Whether p lies in the region or on one of its rims; each vertex of a rim tested and each
    // hole looked at costs one unit of the budget, false once it would run out (*over set).
    bool Holds(const CPt2D<double>& p, const std::function<bool(double)>& spend, bool* over) const
    {
        bool inside = false;
        auto locate = [&](const std::vector<CPt2D<double>>& rim) {
            if (!spend(double(rim.size()))) {
                *over = true;
                return true;
            }
            const int code = PointInPolygon(p, rim.data(), static_cast<int>(rim.size()));
            inside = inside != (code == 1);
            return code >= 2;
        };
        if (!m_region.ORim().empty() && locate(m_region.ORim()))
            return !*over;
        for (int i : m_always)
            if (locate(m_region.IRim(i)))
                return !*over;
        auto h = std::lower_bound(m_holes.begin(), m_holes.end(), p.x - 2 * m_widest,
                                  [](const SHole& a, double x) { return a.box.left < x; });
        for (; h != m_holes.end() && h->box.left <= p.x; ++h) {
            if (!spend(1)) {
                *over = true;
                return false;
            }
            if (p.x <= h->box.right && p.y >= h->box.top && p.y <= h->box.bottom && locate(m_region.IRim(h->index)))
                return !*over;
        }
        return inside;
    }

private:
    struct SHole {
        CRect<double> box;
        int index;
    };
    const CRing2D<double>& m_region;
    std::vector<SHole> m_holes;
    std::vector<int> m_always;
    double m_widest = 0;
};

}  // namespace

void CDxf::GroupPartText(std::vector<CShape*>* shapes, double* budget)
{
    std::vector<CShape*>& list = *shapes;
    // The texts by the x of their centre; each part looks only at those within its box's x range.
    struct SText {
        double x, y;
        size_t index;
    };
    std::vector<SText> texts;
    for (size_t i = 0; i < list.size(); ++i)
        if (dynamic_cast<CTextDisp*>(list[i])) {
            const CPt2D<double> c = list[i]->Center();
            texts.push_back({c.x, c.y, i});
        }
    if (texts.empty())
        return;
    // Centres that are not numbers lie in no part.
    texts.erase(std::remove_if(texts.begin(), texts.end(), [](const SText& t) { return std::isnan(t.x); }),
                texts.end());
    std::stable_sort(texts.begin(), texts.end(), [](const SText& a, const SText& b) { return a.x < b.x; });
    // The work is counted in texts and holes looked at and in the rim vertices tested.
    const std::function<bool(double)> spend = [budget](double cost) {
        if (!budget)
            return true;
        if (*budget < cost)
            return false;
        *budget -= cost;
        return true;
    };
    std::vector<char> taken(list.size(), 0);
    std::vector<size_t> hits;
    for (CShape* s : list) {
        auto* part = dynamic_cast<CPart*>(s);
        if (!part)
            continue;
        const auto* ring = dynamic_cast<const CRingDisp*>(part->GetPtr(0));
        if (!ring)
            continue;
        const CRing2D<double>& region = ring->GetRing();
        const CRect<double> box = region.BoundingRect();
        auto t = std::lower_bound(texts.begin(), texts.end(), box.left,
                                  [](const SText& a, double x) { return a.x < x; });
        hits.clear();
        std::unique_ptr<CRegionTest> test;
        for (; t != texts.end() && t->x <= box.right; ++t) {
            if (taken[t->index] || !(t->y >= box.top && t->y <= box.bottom))
                continue;
            if (!test)
                test = std::make_unique<CRegionTest>(region);
            bool over = !spend(1);
            const bool holds = !over && test->Holds(CPt2D<double>(t->x, t->y), spend, &over);
            if (over) {
                ReportError("CDxf::GroupPartText", "Grouping the texts into parts would take too long; they are left as texts.");
                return;
            }
            if (holds)
                hits.push_back(t->index);
        }
        // A part takes its texts in drawing order.
        std::sort(hits.begin(), hits.end());
        for (size_t i : hits) {
            part->Add(list[i]);
            list[i] = nullptr;
            taken[i] = 1;
        }
    }
    list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
}

void CDxf::SetLineWidth(std::vector<CShape*>* shapes)
{
    for (CShape* s : *shapes) {
        if (!s)
            continue;
        s->SetLineWidth(0);
        s->EnableResize(false);
    }
}

}  // namespace QOR
