#include "Shape/Dxf.h"

#include "Foundation/ColorTable.h"
#include "Foundation/Report.h"
#include "Foundation/SmallFunctions.h"
#include "Foundation/Token.h"
#include "Geom2D/Ellipse.h"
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
#include "Shape/Ruler.h"
#include "Shape/TextDisp.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <functional>
#include <fstream>
#include <iconv.h>
#include <istream>
#include <iterator>
#include <memory>
#include <new>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <string_view>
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
    // A scale weighs its line or frame and every tick, grid line and label it makes.
    if (const auto* r = dynamic_cast<const CRuler*>(s))
        return 1 + r->MarkCount();
    if (const auto* g = dynamic_cast<const CGridRuler*>(s))
        return 1 + g->MarkCount();
    if (const auto* p = dynamic_cast<const CProtractor*>(s))
        return 1 + p->MarkCount();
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
      depth(b.depth), weight(b.weight), entities(b.entities), waiting(b.waiting)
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
    waiting = b.waiting;
    return *this;
}

CDxf::SBlock::SBlock(SBlock&& b) noexcept
    : name(std::move(b.name)), base(b.base), group(b.group), depth(b.depth), weight(b.weight),
      entities(b.entities), waiting(b.waiting)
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
    waiting = b.waiting;
    return *this;
}

CDxf::SBlock::~SBlock() { delete group; }

// ---- Reader ----

// The drawing's code page, converted to UTF-8 by the C library.
struct CDxf::SCodePage {
    iconv_t cd = reinterpret_cast<iconv_t>(-1);
    SCodePage() = default;
    SCodePage(const SCodePage&) = delete;
    SCodePage& operator=(const SCodePage&) = delete;
    ~SCodePage()
    {
        if (cd != reinterpret_cast<iconv_t>(-1))
            iconv_close(cd);
    }
};

namespace {

// The C library's name of a $DWGCODEPAGE value: ANSI_1252 is CP1252, DOS850 CP850, ISO8859-2
// ISO-8859-2; empty for any other value, which is never passed on.
std::string DxfIconvName(const std::string& value)
{
    std::string v;
    for (const char ch : value)
        if (ch != ' ' && ch != '\t')
            v += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    const auto number = [&v](size_t from) {
        const std::string n = v.substr(std::min(from, v.size()));
        const bool ok = !n.empty() && n.size() <= 5 &&
                        std::all_of(n.begin(), n.end(), [](char c) { return c >= '0' && c <= '9'; });
        return ok ? n : std::string();
    };
    if (v.rfind("ANSI_", 0) == 0 && !number(5).empty() && number(5) != "1200")
        return "CP" + number(5);
    if (v.rfind("DOS", 0) == 0 && !number(3).empty())
        return "CP" + number(3);
    if (v.rfind("ISO8859-", 0) == 0 && !number(8).empty())
        return "ISO-8859-" + number(8);
    if (v == "MACINTOSH")
        return v;
    return std::string();
}

// Bytes in a code page as UTF-8; a byte the code page does not hold becomes U+FFFD.
std::string DxfIconvToUtf8(iconv_t cd, const std::string& bytes)
{
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::vector<char> buf(2 * bytes.size() + 16);
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    size_t used = 0;
    while (inLeft > 0) {
        char* out = buf.data() + used;
        size_t outLeft = buf.size() - used;
        const size_t r = iconv(cd, &in, &inLeft, &out, &outLeft);
        const int error = errno;
        used = static_cast<size_t>(out - buf.data());
        if (r != static_cast<size_t>(-1))
            break;
        if (error != E2BIG && outLeft >= 3) {
            std::copy_n("\xEF\xBF\xBD", 3, buf.data() + used);
            used += 3;
            ++in;
            --inLeft;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        } else if (error == E2BIG || outLeft < 3) {
            buf.resize(buf.size() * 2);
        }
    }
    return std::string(buf.data(), used);
}

void DxfAppendUtf8(unsigned cp, std::string* out)
{
    if (cp < 0x80) {
        *out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        *out += static_cast<char>(0xC0 | (cp >> 6));
        *out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        *out += static_cast<char>(0xE0 | (cp >> 12));
        *out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The special characters of a text: %%d degree, %%p plus-minus, %%c diameter (Ø, the sign the
// fonts have), and \U+XXXX the character of that code point. UTF-8 in and out.
std::string DxfSpecialChars(const std::string& t)
{
    std::string out;
    out.reserve(t.size());
    const auto hex = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    for (size_t i = 0; i < t.size();) {
        if (t[i] == '%' && i + 2 < t.size() && t[i + 1] == '%') {
            const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(t[i + 2])));
            const char* sign = c == 'd' ? "\xC2\xB0" : c == 'p' ? "\xC2\xB1" : c == 'c' ? "\xC3\x98" : nullptr;
            if (sign) {
                out += sign;
                i += 3;
                continue;
            }
        }
        if (t[i] == '\\' && i + 7 <= t.size() && t[i + 1] == 'U' && t[i + 2] == '+') {
            unsigned cp = 0;
            bool ok = true;
            for (size_t k = 3; k < 7; ++k) {
                const int d = hex(t[i + k]);
                ok = ok && d >= 0;
                cp = cp * 16 + static_cast<unsigned>(std::max(d, 0));
            }
            if (ok && cp != 0 && (cp < 0xD800 || cp > 0xDFFF)) {
                DxfAppendUtf8(cp, &out);
                i += 7;
                continue;
            }
        }
        out += t[i++];
    }
    return out;
}

// An arc or ellipse parameter span that goes round a whole number of times (not none), to the
// precision drawings are written with.
bool DxfFullTurn(double start, double end)
{
    const double d = end - start;
    const double turns = std::nearbyint(d / kTwoPi);
    return turns != 0 && std::fabs(d - turns * kTwoPi) < 1e-6;
}

// Grid copies of an insertion: a count below 1 counts 1, and without spacing the copies of a
// row or column coincide, so one stands for them.
long long DxfGridCopies(int count, double spacing) { return spacing != 0 ? std::max(count, 1) : 1; }

// Gives every shape of the list to the group, which owns them from then on; a shape the group
// could not take is deleted with the rest, so none is lost track of.
void AdoptAll(CGroupDisp* group, std::vector<CShape*>* shapes)
{
    size_t i = 0;
    try {
        for (; i < shapes->size(); ++i)
            group->Add((*shapes)[i]);
    } catch (...) {
        for (; i < shapes->size(); ++i)
            delete (*shapes)[i];
        shapes->clear();
        throw;
    }
    shapes->clear();
}

constexpr const char* kDxfBinarySentinel = "AutoCAD Binary DXF\r\n\x1a";

}  // namespace

CDxf::CDxf()
{
    m_Font = SFontInfo(12, 70, 90, 400, "Arial");
}

CDxf::~CDxf()
{
    for (CShape* s : m_vOpenBlock)
        delete s;
    for (SWaiting& w : m_vWaiting)
        for (CShape* s : w.shapes)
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
        if (m_pAccWeight) {
            *m_pAccWeight += weight;
            *m_pAccEntities += entities;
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
    s = ToDrawing(s);
    if (!s)
        return;
    if (!Admit(ShapeWeight(s))) {
        delete s;
        return;
    }
    out->push_back(s);
    s->SetLayer(m_nLayer);
}

SDxfAffine CDxf::ObjectFrame() const { return DxfObjectToDrawing(m_Extrusion, m_dElevation); }

CShape* CDxf::ToDrawing(CShape* s)
{
    const SDxfAffine frame = ObjectFrame();
    if (frame.IsIdentity())
        return s;
    // Only looked at here: the placed shape is admitted as a whole afterwards.
    return DxfPlaceShape(s, frame, [this](long long grown) { return grown <= m_nWeightLimit - m_nWeight; });
}

void CDxf::Read_ARC(std::vector<CShape*>* out)
{
    double v = 0;
    switch (m_nCode) {
    case 10: ParseDouble(m_strValue, &m_pt.x); break;
    case 20: if (ParseDouble(m_strValue, &v)) m_pt.y = -v; break;
    case 30: ParseDouble(m_strValue, &m_dElevation); break;
    case 40: ParseDouble(m_strValue, &m_dRadius); break;
    case 50: if (ParseDouble(m_strValue, &v)) m_dStart = v * kRadPerDeg; break;
    case 51: if (ParseDouble(m_strValue, &v)) m_dEnd = v * kRadPerDeg; break;
    case 210: ParseDouble(m_strValue, &m_Extrusion.x); break;
    case 220: ParseDouble(m_strValue, &m_Extrusion.y); break;
    case 230: ParseDouble(m_strValue, &m_Extrusion.z); break;
    case 0:
        if (out && m_dRadius > 0) {
            // An arc that goes round once is the whole circle, not an empty arc.
            if (DxfFullTurn(m_dStart, m_dEnd))
                Emit(new CCircleDisp(CCircle<double>(m_pt, m_dRadius), LookupColor(), true), out);
            else
                Emit(new CArcDisp(CArc<double>(m_pt, m_dRadius, m_dStart, m_dEnd), LookupColor(), true), out);
        }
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
    case 30: ParseDouble(m_strValue, &m_dElevation); break;
    case 40: ParseDouble(m_strValue, &m_dRadius); break;
    case 210: ParseDouble(m_strValue, &m_Extrusion.x); break;
    case 220: ParseDouble(m_strValue, &m_Extrusion.y); break;
    case 230: ParseDouble(m_strValue, &m_Extrusion.z); break;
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
    case 31: ParseDouble(m_strValue, &m_dAxisZ); break;
    case 40: ParseDouble(m_strValue, &m_dRatio); break;
    case 41: ParseDouble(m_strValue, &m_dStart); break;
    case 42: ParseDouble(m_strValue, &m_dEnd); break;
    case 210: ParseDouble(m_strValue, &m_Extrusion.x); break;
    case 220: ParseDouble(m_strValue, &m_Extrusion.y); break;
    case 230: ParseDouble(m_strValue, &m_Extrusion.z); break;
    case 0: {
        m_nState = 0;
        if (!out || !(m_dRatio > 0))
            break;
        // Centre and major axis are world points; the extrusion direction N gives the minor
        // axis, ratio * N x major, and with it the sense in which the parameter runs.
        CPt2D<double> axis = m_seg.end;
        double ratio = m_dRatio, start = m_dStart, end = m_dEnd, shift = 0;
        int dir = 1;
        const SDxfExtrusion n = m_Extrusion.Unit();
        if (n.x == 0 && n.y == 0 && n.z < 0) {
            dir = -1;   // mirrored: the same ellipse, its parameter running the other way
        } else if (!n.IsDefault()) {
            const double mx = m_seg.end.x, my = -m_seg.end.y, mz = m_dAxisZ;
            const CPt2D<double> u(mx, -my);
            const CPt2D<double> w(ratio * (n.y * mz - n.z * my), -ratio * (n.z * mx - n.x * mz));
            if (!EllipseFromConjugate(u, w, &axis, &ratio, &shift, &dir))
                break;
        }
        m_Extrusion = SDxfExtrusion();   // taken into the axes above
        if (DxfFullTurn(start, end)) {
            Emit(new CEllipseDisp(CEllipse<double>(m_seg.start, axis, ratio), LookupColor(), true), out);
            break;
        }
        const double major = axis.Norm();
        if (!Admit(ArcSegmentCount(2 * kPi, std::isfinite(major) ? major : 1e300)))
            break;
        std::vector<CPt2D<double>> pts;
        if (dir > 0)
            EllipseArc(m_seg.start, axis, ratio, start + shift, end + shift, &pts);
        else
            EllipseArc(m_seg.start, axis, ratio, shift - end, shift - start, &pts);
        if (dir < 0)
            std::reverse(pts.begin(), pts.end());
        auto* poly = new CPolyDisp(pts, false, LookupColor(), true);
        out->push_back(poly);
        poly->SetLayer(m_nLayer);
        break;
    }
    default: break;
    }
}

void CDxf::PlaceInsert(const SBlock& block, const SInsert& ins, std::vector<CShape*>* out)
{
    if (!block.group || block.group->GetCount() == 0)
        return;
    const bool intoBlock = m_pAccDepth != nullptr;
    if (intoBlock && block.depth + 1 > kMaxBlockDepth) {
        ReportError("CDxf::Read", "Blocks nested too deep; an insertion of \"" + block.name + "\" is left out.");
        return;
    }
    const long long columns = DxfGridCopies(ins.columns, ins.columnSpacing);
    const long long rows = DxfGridCopies(ins.rows, ins.rowSpacing);
    const SDxfExtrusion n = ins.extrusion.Unit();
    // A turn and a uniform scale in the drawing's own plane move the shapes as they always did;
    // any other map places them as it makes them (ellipses of circles, mirrored arcs).
    const bool similar = n.IsDefault() && ins.scaleX == ins.scaleY && !(ins.scaleX < 0);
    double sn = 0, cs = 1;
    RotationSinCos(ins.rotation, &sn, &cs);
    SDxfAffine local;   // block to object coordinates, drawing y upwards
    local.xx = cs * ins.scaleX;
    local.xy = -sn * ins.scaleY;
    local.yx = sn * ins.scaleX;
    local.yy = cs * ins.scaleY;
    const SDxfAffine object = DxfObjectToDrawing(ins.extrusion, ins.elevation);
    for (long long row = 0; row < rows; ++row)
        for (long long column = 0; column < columns; ++column) {
            if (!Admit(block.weight, block.entities))
                return;
            // The grid runs in the insertion's turned frame and is not scaled.
            const double gx = double(column) * ins.columnSpacing, gy = double(row) * ins.rowSpacing;
            std::unique_ptr<CGroupDisp> clone(static_cast<CGroupDisp*>(block.group->Clone()));
            if (similar) {
                CPt2D<double> at = ins.point;
                if (gx != 0 || gy != 0) {
                    CPt2D<double> step(gx, -gy);
                    step.Rotate(ins.rotation, CPt2D<double>(0, 0));
                    at += step;
                }
                if (ins.scaleX != 1)
                    clone->Rescale(ins.scaleX, ins.scaleY, CPt2D<double>(0, 0));
                if (ins.rotation != 0)
                    clone->Rotate(ins.rotation, CPt2D<double>(0, 0));
                if (at.x != 0 || at.y != 0)
                    clone->Offset(at);
                // One insertion at the end: the list grows geometrically, and when it cannot grow
                // it is left as it was, with the clone still owning every member.
                const std::vector<CShape*>& members = clone->Members();
                out->insert(out->end(), members.begin(), members.end());
                clone->Detach();
            } else {
                SDxfAffine m = local;
                m.tx = ins.point.x + cs * gx - sn * gy;
                m.ty = -ins.point.y + sn * gx + cs * gy;
                m = object.After(m);
                const std::vector<CShape*> members = clone->Members();
                clone->Detach();
                size_t i = 0;
                try {
                    for (; i < members.size(); ++i)
                        if (CShape* placed = DxfPlaceShape(members[i], m, [this](long long grown) { return Admit(grown, 0); }))
                            out->push_back(placed);
                } catch (...) {
                    for (++i; i < members.size(); ++i)
                        delete members[i];
                    throw;
                }
            }
            if (m_bTooManyEntities)
                return;
        }
    if (intoBlock)
        *m_pAccDepth = std::max(*m_pAccDepth, block.depth + 1);
}

void CDxf::Read_INSERT(std::vector<CShape*>* out)
{
    double v = 0;
    switch (m_nCode) {
    case 2: m_strBlock = m_strValue; break;
    case 10: ParseDouble(m_strValue, &m_pt.x); break;
    case 20: if (ParseDouble(m_strValue, &v)) m_pt.y = -v; break;
    case 30: ParseDouble(m_strValue, &m_dElevation); break;
    case 41: ParseDouble(m_strValue, &m_dScaleX); break;
    case 42: ParseDouble(m_strValue, &m_dScaleY); break;
    case 44: ParseDouble(m_strValue, &m_dColumnSpacing); break;
    case 45: ParseDouble(m_strValue, &m_dRowSpacing); break;
    case 50: if (ParseDouble(m_strValue, &v)) m_dRotation = v * kRadPerDeg; break;
    case 70: ParseInt(m_strValue, &m_nColumns); break;
    case 71: ParseInt(m_strValue, &m_nRows); break;
    case 210: ParseDouble(m_strValue, &m_Extrusion.x); break;
    case 220: ParseDouble(m_strValue, &m_Extrusion.y); break;
    case 230: ParseDouble(m_strValue, &m_Extrusion.z); break;
    case 0: {
        m_nState = 0;
        if (!out || m_strBlock.empty())
            break;
        SInsert ins;
        ins.block = m_strBlock;
        ins.point = m_pt;
        ins.elevation = m_dElevation;
        ins.rotation = m_dRotation;
        ins.scaleX = m_dScaleX;
        ins.scaleY = m_dScaleY;
        ins.columns = m_nColumns;
        ins.rows = m_nRows;
        ins.columnSpacing = m_dColumnSpacing;
        ins.rowSpacing = m_dRowSpacing;
        ins.extrusion = m_Extrusion;
        const int b = Find_BLOCK(m_strBlock);
        const bool found = b < static_cast<int>(m_vBlocks.size());
        // The block being defined inserts itself: the cycle closes here, and the block's own
        // shapes come in once.
        if (found && m_bInBlock && b == static_cast<int>(m_vBlocks.size()) - 1) {
            ReportCycle(m_strBlock);
            break;
        }
        if (found && !m_vBlocks[b].waiting) {
            if (PlacesInserts())
                PlaceInsert(m_vBlocks[b], ins, out);
            break;
        }
        const auto left = m_DefinitionsLeft.find(m_strBlock);
        if (!found && (left == m_DefinitionsLeft.end() || left->second <= 0))
            break;
        // Its block comes later in the file or waits itself: placed once it is complete.
        out->push_back(nullptr);
        (out == &m_vOpenBlock ? m_vOpenInserts : m_vDrawingInserts).push_back(std::move(ins));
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
        // World coordinates: the extrusion of a line only gives the direction of its thickness.
        if (out)
            Emit(new CLineDisp(m_seg, LookupColor(), true), out);
        m_nState = 0;
        break;
    default: break;
    }
}

void CDxf::EmitPolyline(std::vector<CPt2D<double>>* pts, bool closed, std::vector<CShape*>* out)
{
    if (pts->size() < 2 || !Admit(1 + static_cast<long long>(pts->size())))
        return;
    auto* poly = new CPolyDisp(*pts, closed, LookupColor(), true);
    out->push_back(poly);
    poly->SetLayer(m_nLayer);
}

void CDxf::ReadVertexRecord()
{
    if (!m_bVertexOpen)
        return;
    m_bVertexOpen = false;
    // Polyface records: positions carry the flags 128 and 64, faces 128 alone and the indices
    // of their corners (from 1, negative where the edge from that corner is not drawn).
    if ((m_nPolyFlags & 64) && (m_nVertexFlags & 128) && !(m_nVertexFlags & 64))
        m_vFaces.push_back(m_aFace);
    else
        m_vPts.push_back(m_pt);
}

void CDxf::EmitMeshes(std::vector<CShape*>* out)
{
    const long long count = static_cast<long long>(m_vPts.size());
    std::vector<CPt2D<double>> pts;
    if (m_nPolyFlags & 64) {
        // Each face as its visible edges: closed when all show, else each run of visible edges.
        for (const std::array<int, 4>& face : m_vFaces) {
            std::vector<int> corners;
            bool valid = true;
            for (const int index : face) {
                if (index == 0)
                    break;
                const long long k = index < 0 ? -static_cast<long long>(index) : index;
                valid = valid && k <= count;
                corners.push_back(index);
            }
            const size_t k = corners.size();
            if (!valid || k < 2)
                continue;
            const auto at = [&](size_t i) { return m_vPts[static_cast<size_t>(std::abs(corners[i % k])) - 1]; };
            const auto shown = [&](size_t i) { return corners[i % k] > 0; };
            size_t hidden = 0;
            while (hidden < k && shown(hidden))
                ++hidden;
            if (hidden == k) {
                pts.clear();
                for (size_t i = 0; i < k; ++i)
                    pts.push_back(at(i));
                EmitPolyline(&pts, k > 2, out);
                continue;
            }
            // Runs start after a hidden edge; edge i runs from corner i to corner i + 1.
            for (size_t s = 1; s <= k; ++s) {
                const size_t first = hidden + s;
                if (!shown(first) || shown(first - 1))
                    continue;
                pts.assign(1, at(first));
                for (size_t i = first; shown(i) && pts.size() <= k; ++i)
                    pts.push_back(at(i + 1));
                EmitPolyline(&pts, false, out);
            }
        }
        return;
    }
    // A polygon mesh of M x N vertices, row by row: the rows and the columns as polylines,
    // closed in N by flag 32 and in M by flag 1.
    const long long n = m_nMeshN;
    if (m_nMeshM < 1 || n < 1)
        return;
    const long long m = std::min<long long>(m_nMeshM, count / n);
    for (long long row = 0; row < m && n >= 2; ++row) {
        pts.assign(m_vPts.begin() + row * n, m_vPts.begin() + (row + 1) * n);
        EmitPolyline(&pts, (m_nPolyFlags & 32) != 0, out);
    }
    for (long long column = 0; column < n && m >= 2; ++column) {
        pts.clear();
        for (long long row = 0; row < m; ++row)
            pts.push_back(m_vPts[static_cast<size_t>(row * n + column)]);
        EmitPolyline(&pts, (m_nPolyFlags & 1) != 0, out);
    }
}

void CDxf::Read_LWPOLYLINE(std::vector<CShape*>* out)
{
    double v = 0;
    int flags = 0;
    // Polyfaces and polygon meshes hold their vertices in world coordinates, as records.
    const bool polyline = m_nState == 10;
    const bool mesh = polyline && (m_nPolyFlags & (16 | 64));
    const bool header = polyline && !m_bVertexMode;
    switch (m_nCode) {
    case 10:
        if (m_bVertexMode) ParseDouble(m_strValue, &m_pt.x);
        break;
    case 20:
        if (m_bVertexMode) {
            if (ParseDouble(m_strValue, &v)) m_pt.y = -v;
            if (!mesh)
                m_vPts.push_back(m_pt);
        }
        break;
    case 30:
        if (header) ParseDouble(m_strValue, &m_dElevation);
        break;
    case 38:
        if (m_nState == 8) ParseDouble(m_strValue, &m_dElevation);
        break;
    case 42:
        if (m_bVertexMode && !mesh && m_vPts.size() > m_vBulge.size()) {
            m_vBulge.resize(m_vPts.size(), 0.0);
            double b = 0;
            ParseDouble(m_strValue, &b);
            m_vBulge.back() = b;
        }
        break;
    case 70:
        // Inside a VERTEX the flags are the vertex's own (CAD programs write 0 or 32 there);
        // only the polyline's own flags say whether it is closed (bit 1).
        if (m_nState == 10 && m_bVertexMode) {
            ParseInt(m_strValue, &m_nVertexFlags);
            break;
        }
        if (ParseInt(m_strValue, &flags)) {
            m_bClosed = (flags & 1) != 0;
            if (header)
                m_nPolyFlags = flags;
        }
        break;
    case 71:
    case 72:
    case 73:
    case 74:
        if (m_nState == 10 && m_bVertexMode)
            ParseInt(m_strValue, &m_aFace[static_cast<size_t>(m_nCode - 71)]);
        else if (header && m_nCode == 71)
            ParseInt(m_strValue, &m_nMeshM);
        else if (header && m_nCode == 72)
            ParseInt(m_strValue, &m_nMeshN);
        break;
    case 90: ParseInt(m_strValue, &m_nVertexCount); break;
    case 210:
    case 220:
    case 230:
        if (m_nState == 8 || header)
            ParseDouble(m_strValue, m_nCode == 210 ? &m_Extrusion.x : m_nCode == 220 ? &m_Extrusion.y : &m_Extrusion.z);
        break;
    case 0:
        if (mesh)
            ReadVertexRecord();
        if (m_nState == 10 && m_strValue == "VERTEX") {
            m_bVertexMode = true;
            m_pt = CPt2D<double>(0, 0);
            m_nVertexFlags = 0;
            m_aFace = {};
            m_bVertexOpen = mesh;
            break;
        }
        m_bVertexMode = false;
        m_nState = 0;
        if (!out)
            break;
        if (mesh) {
            EmitMeshes(out);
            break;
        }
        if (m_vPts.size() < 2)
            break;
        if (m_vPts.front() == m_vPts.back()) {
            m_vPts.pop_back();
            m_bClosed = true;
        }
        // A 3D polyline (flag 8) holds world coordinates.
        if (polyline && (m_nPolyFlags & 8))
            m_Extrusion = SDxfExtrusion();
        if (m_vBulge.empty()) {
            if (Admit(1 + static_cast<long long>(m_vPts.size()))) {
                CShape* poly = ToDrawing(new CPolyDisp(m_vPts, m_bClosed, LookupColor(), true));
                if (poly) {
                    out->push_back(poly);
                    poly->SetLayer(m_nLayer);
                }
            }
        } else {
            m_vBulge.resize(m_vPts.size(), 0.0);
            if (!m_bClosed)
                m_vBulge.back() = 0;
            if (Admit(1 + static_cast<long long>(m_vPts.size()) + BulgeWeight(m_vPts, m_vBulge))) {
                CShape* poly = ToDrawing(new CPolyDisp(m_vPts, m_vBulge, m_bClosed, LookupColor(), true));
                if (poly) {
                    out->push_back(poly);
                    poly->SetLayer(m_nLayer);
                }
            }
        }
        break;
    default: break;
    }
}

std::string CDxf::DecodeText(const std::string& bytes) const
{
    // UTF-8 when the text is UTF-8 (so is every text from R2007 on), else the drawing's code
    // page, else the C library's conversion, else Latin-1, so that no text is lost.
    std::string text;
    if (bytes.empty() || !wxString::FromUTF8(bytes.c_str(), bytes.size()).empty()) {
        text = bytes;
    } else if (m_pCodePage && !m_bUnicodeTexts) {
        text = DxfIconvToUtf8(m_pCodePage->cd, bytes);
    } else {
        wxString s(bytes.c_str(), wxConvLibc);
        if (s.empty())
            s = wxString(bytes.c_str(), wxConvISO8859_1);
        text = s.utf8_str().data();
    }
    return text;
}

void CDxf::Read_TEXT(std::vector<CShape*>* out)
{
    double v = 0;
    int size = 0;
    switch (m_nCode) {
    case 1: m_strText = m_strValue; break;
    case 10: ParseDouble(m_strValue, &m_pt.x); break;
    case 20: if (ParseDouble(m_strValue, &v)) m_pt.y = -v; break;
    case 30: ParseDouble(m_strValue, &m_dElevation); break;
    case 40: if (ParseInt(m_strValue, &size)) m_Font.nPointSize = size; break;
    case 41:
        if (ParseDouble(m_strValue, &v)) {
            const double scaled = v * m_Font.nPointSize;
            if (scaled > INT_MIN && scaled < INT_MAX)
                m_Font.nPointSize = static_cast<int>(scaled);
        }
        break;
    case 50: if (ParseDouble(m_strValue, &v)) m_dRotation = v * kRadPerDeg; break;
    case 210: ParseDouble(m_strValue, &m_Extrusion.x); break;
    case 220: ParseDouble(m_strValue, &m_Extrusion.y); break;
    case 230: ParseDouble(m_strValue, &m_Extrusion.z); break;
    case 0: {
        m_nState = 0;
        if (!out || m_strText.empty())
            break;
        std::string text = DecodeText(m_strText);
        FindReplace(&text, "%%%", "%");
        int removed = FindReplace(&text, "%%U", "");
        if (removed == 0)
            removed = FindReplace(&text, "%%u", "");
        if (removed > 0)
            m_Font.bUnderline = true;
        text = DxfSpecialChars(text);
        CPt2D<double> ref(0, -m_Font.nPointSize / 2.0);
        ref.Rotate(m_dRotation, CPt2D<double>(0, 0));
        ref = CPt2D<double>(m_pt.x + ref.x, m_pt.y + ref.y);
        SFontInfo font = m_Font;
        font.nFamily = 70;
        font.nStyle = 90;
        font.nWeight = 400;
        font.SetFace("Arial");
        Emit(new CTextDisp(wxString::FromUTF8(text.c_str(), text.size()), ref, m_dRotation, HorAlignLeft,
                           VerAlignMiddle, font, LookupColor(), true),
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

bool CDxf::Settled(const std::string& name) const
{
    const int b = Find_BLOCK(name);
    if (b < static_cast<int>(m_vBlocks.size()))
        return !m_vBlocks[b].waiting && !(m_bInBlock && b == static_cast<int>(m_vBlocks.size()) - 1);
    const auto it = m_DefinitionsLeft.find(name);
    return it == m_DefinitionsLeft.end() || it->second <= 0;
}

void CDxf::DefinitionEnded(const std::string& name)
{
    if (name.empty())
        return;
    auto it = m_DefinitionsLeft.find(name);
    if (it != m_DefinitionsLeft.end() && it->second > 0)
        --it->second;
    if (Settled(name))
        Settle(name);
}

void CDxf::Settle(const std::string& first)
{
    std::vector<std::string> names = {first};
    while (!names.empty()) {
        const std::string name = std::move(names.back());
        names.pop_back();
        const auto it = m_Waiters.find(name);
        if (it == m_Waiters.end())
            continue;
        const std::vector<size_t> waiters = std::move(it->second);
        m_Waiters.erase(it);
        for (const size_t w : waiters) {
            if (m_vWaiting[w].done || --m_vWaiting[w].unsettled > 0)
                continue;
            CompleteWaiting(w);
            const std::string& completed = m_vBlocks[m_vWaiting[w].block].name;
            if (Settled(completed))
                names.push_back(completed);
        }
    }
}

void CDxf::CompleteWaiting(size_t w)
{
    SWaiting& waiting = m_vWaiting[w];
    waiting.done = true;
    SBlock& block = m_vBlocks[waiting.block];
    m_pAccDepth = &block.depth;
    m_pAccWeight = &block.weight;
    m_pAccEntities = &block.entities;
    std::vector<CShape*> shapes;
    std::vector<CShape*> parked;
    parked.swap(waiting.shapes);
    size_t next = 0;
    try {
        for (size_t i = 0; i < parked.size(); ++i) {
            if (parked[i]) {
                shapes.push_back(parked[i]);
                parked[i] = nullptr;
                continue;
            }
            const SInsert& ins = waiting.inserts[next++];
            if (m_bTooManyEntities || !waiting.place)
                continue;
            if (const SBlock* complete = CompleteBlock(Find_BLOCK(ins.block)))
                PlaceInsert(*complete, ins, &shapes);
        }
    } catch (...) {
        for (CShape* s : shapes)
            delete s;
        for (CShape* s : parked)
            delete s;
        throw;
    }
    m_pAccDepth = nullptr;
    m_pAccWeight = nullptr;
    m_pAccEntities = nullptr;
    waiting.inserts.clear();
    FillBlock(&block, &shapes, waiting.prepare && m_bConnectBlocks, waiting.prepare && m_bCloseBlocks, waiting.prepare);
    block.waiting = false;
}

void CDxf::FillBlock(SBlock* block, std::vector<CShape*>* shapes, bool connect, bool close, bool move)
{
    if (connect)
        ConnectSegment(shapes);
    if (close)
        ClosePolyline(shapes);
    AdoptAll(block->group, shapes);
    if (move && (block->base.x != 0 || block->base.y != 0))
        block->group->Offset(CPt2D<double>(-block->base.x, -block->base.y));
}

bool CDxf::PlacesInserts() const
{
    return !m_bInBlock || m_nBlockSection != 4 || m_vBlocks.empty() || m_Reachable.count(m_vBlocks.back().name) > 0;
}

void CDxf::Wait(size_t b, std::vector<CShape*>* shapes, std::vector<SInsert>* inserts, bool prepare, bool place)
{
    m_vBlocks[b].waiting = true;
    const size_t w = m_vWaiting.size();
    m_vWaiting.emplace_back();
    SWaiting& waiting = m_vWaiting.back();
    waiting.block = b;
    waiting.shapes.swap(*shapes);
    waiting.inserts.swap(*inserts);
    waiting.prepare = prepare;
    waiting.place = place;
    waiting.ownDepth = m_vBlocks[b].depth;
    waiting.ownWeight = m_vBlocks[b].weight;
    waiting.ownEntities = m_vBlocks[b].entities;
    std::unordered_set<std::string> names;
    for (const SInsert& ins : waiting.inserts)
        if (!names.count(ins.block) && !Settled(ins.block)) {
            names.insert(ins.block);
            m_Waiters[ins.block].push_back(w);
        }
    waiting.unsettled = static_cast<int>(names.size());
    if (waiting.unsettled == 0)
        CompleteWaiting(w);
}

void CDxf::ReportCycle(const std::string& name)
{
    if (m_CycleReported.insert(name).second)
        ReportError("CDxf::Read", "The block \"" + name + "\" inserts itself; the insertion that closes the cycle "
                                  "is left out.");
}

bool CDxf::AdmitStep()
{
    if (m_nEntities >= kMaxEntities) {
        m_bTooManyEntities = true;
        return false;
    }
    if (m_nEntities < m_nShapeLimit) {
        ++m_nEntities;
        return true;
    }
    if (!m_bBudgetReported)
        ReportError("CDxf::Read", QOR_UI_TEXT("The drawing is too large; the shapes beyond the limit are left out."));
    m_bBudgetReported = true;
    return false;
}

void CDxf::ResolveWaiting()
{
    // The waiting definitions and the waiting ones each inserts (by the first definition of the
    // name, as every insertion finds its block).
    std::vector<size_t> nodes;
    std::unordered_map<size_t, size_t> nodeOfBlock;
    m_WaitingOfBlock.clear();
    m_vCycles.clear();
    for (size_t w = 0; w < m_vWaiting.size(); ++w)
        if (!m_vWaiting[w].done) {
            nodeOfBlock[m_vWaiting[w].block] = nodes.size();
            m_WaitingOfBlock[m_vWaiting[w].block] = w;
            nodes.push_back(w);
        }
    if (nodes.empty())
        return;
    std::vector<std::vector<size_t>> next(nodes.size());
    for (size_t v = 0; v < nodes.size(); ++v)
        for (const SInsert& ins : m_vWaiting[nodes[v]].inserts) {
            const int t = Find_BLOCK(ins.block);
            const auto it = t < static_cast<int>(m_vBlocks.size()) ? nodeOfBlock.find(size_t(t)) : nodeOfBlock.end();
            if (it != nodeOfBlock.end())
                next[v].push_back(it->second);
        }
    // Tarjan's strongly connected parts, without recursion: each part is found after every part
    // it reaches, so a definition completed in that order finds what it inserts complete, or
    // in a cycle that is expanded when first inserted.
    const size_t none = SIZE_MAX;
    std::vector<size_t> index(nodes.size(), none), low(nodes.size(), 0);
    std::vector<char> onStack(nodes.size(), 0);
    std::vector<size_t> stack;
    std::vector<std::pair<size_t, size_t>> calls;   // node, next edge
    size_t counter = 0;
    for (size_t root = 0; root < nodes.size() && !m_bTooManyEntities; ++root) {
        if (index[root] != none)
            continue;
        calls.push_back({root, 0});
        while (!calls.empty() && !m_bTooManyEntities) {
            auto& [v, e] = calls.back();
            if (e == 0 && index[v] == none) {
                index[v] = low[v] = counter++;
                stack.push_back(v);
                onStack[v] = 1;
            }
            if (e < next[v].size()) {
                const size_t u = next[v][e++];
                if (index[u] == none)
                    calls.push_back({u, 0});
                else if (onStack[u])
                    low[v] = std::min(low[v], index[u]);
                continue;
            }
            const size_t done = v;
            calls.pop_back();
            if (!calls.empty())
                low[calls.back().first] = std::min(low[calls.back().first], low[done]);
            if (low[done] != index[done])
                continue;
            std::vector<size_t> part;
            size_t u = none;
            do {
                u = stack.back();
                stack.pop_back();
                onStack[u] = 0;
                part.push_back(nodes[u]);
            } while (u != done);
            const bool cycle = part.size() > 1 ||
                               std::find(next[done].begin(), next[done].end(), done) != next[done].end();
            if (cycle) {
                SCycle c;
                c.first = *std::min_element(part.begin(), part.end());
                for (const size_t w : part)
                    m_vWaiting[w].cycle = static_cast<int>(m_vCycles.size());
                m_vCycles.push_back(c);
            } else if (!m_vWaiting[part[0]].done) {
                CompleteWaiting(part[0]);
            }
        }
    }
}

const CDxf::SBlock* CDxf::CompleteBlock(int b)
{
    if (b < 0 || b >= static_cast<int>(m_vBlocks.size()))
        return nullptr;
    if (m_vBlocks[b].waiting) {
        const auto found = m_WaitingOfBlock.find(size_t(b));
        if (found == m_WaitingOfBlock.end() || m_vWaiting[found->second].cycle < 0)
            return nullptr;
        ResolveRoot(found->second);
    }
    return m_vBlocks[b].waiting ? nullptr : &m_vBlocks[b];
}

void CDxf::ResolveRoot(size_t w)
{
    SWaiting& waiting = m_vWaiting[w];
    SBlock& block = m_vBlocks[waiting.block];
    int* const outerDepth = m_pAccDepth;
    long long* const outerWeight = m_pAccWeight;
    long long* const outerEntities = m_pAccEntities;
    m_pAccDepth = &block.depth;
    m_pAccWeight = &block.weight;
    m_pAccEntities = &block.entities;
    m_strCycleClosed.clear();
    std::vector<size_t> path = {w};
    std::vector<CShape*> shapes;
    try {
        shapes = ExpandInCycle(w, &path, true);
    } catch (...) {
        m_pAccDepth = outerDepth;
        m_pAccWeight = outerWeight;
        m_pAccEntities = outerEntities;
        throw;
    }
    m_pAccDepth = outerDepth;
    m_pAccWeight = outerWeight;
    m_pAccEntities = outerEntities;
    SCycle& cycle = m_vCycles[static_cast<size_t>(waiting.cycle)];
    if (!cycle.reported)
        ReportCycle(m_strCycleClosed.empty() ? block.name : m_strCycleClosed);
    cycle.reported = true;
    // Joined and closed by the expansion already. The definition as read stays for the
    // expansions of the other blocks of its cycle.
    FillBlock(&block, &shapes, false, false, waiting.prepare);
    block.waiting = false;
}

void CDxf::FinishCycles()
{
    // A block of a cycle that nothing outside it inserts keeps the shapes of its own definition.
    for (SWaiting& waiting : m_vWaiting) {
        if (waiting.cycle < 0 || waiting.done)
            continue;
        waiting.done = true;
        SBlock& block = m_vBlocks[waiting.block];
        SCycle& cycle = m_vCycles[static_cast<size_t>(waiting.cycle)];
        if (!cycle.reported)
            ReportCycle(m_vBlocks[m_vWaiting[cycle.first].block].name);
        cycle.reported = true;
        std::vector<CShape*> own;
        own.reserve(waiting.shapes.size());
        for (CShape*& s : waiting.shapes)
            if (s) {
                own.push_back(s);
                s = nullptr;
            }
        waiting.shapes.clear();
        waiting.inserts.clear();
        if (block.waiting) {
            FillBlock(&block, &own, waiting.prepare && m_bConnectBlocks, waiting.prepare && m_bCloseBlocks,
                      waiting.prepare);
            block.waiting = false;
        } else {
            for (CShape* s : own)
                delete s;
        }
    }
}

std::vector<CShape*> CDxf::ExpandInCycle(size_t w, std::vector<size_t>* path, bool root)
{
    std::vector<CShape*> out;
    try {
        size_t next = 0;
        const size_t count = m_vWaiting[w].shapes.size();
        const int cycle = m_vWaiting[w].cycle;
        for (size_t i = 0; i < count && !m_bTooManyEntities; ++i) {
            if (const CShape* own = m_vWaiting[w].shapes[i]) {
                std::unique_ptr<CShape> copy(own->Clone());
                // The shapes read were counted when read; a copy where a cycle brings the block
                // in again is counted as any inserted shape.
                if (root || Admit(ShapeWeight(copy.get()))) {
                    out.push_back(copy.get());
                    copy.release();
                }
                continue;
            }
            const SInsert& ins = m_vWaiting[w].inserts[next++];
            const int t = Find_BLOCK(ins.block);
            const auto found = t < static_cast<int>(m_vBlocks.size()) ? m_WaitingOfBlock.find(size_t(t))
                                                                       : m_WaitingOfBlock.end();
            if (found == m_WaitingOfBlock.end() || m_vWaiting[found->second].cycle != cycle) {
                if (const SBlock* complete = CompleteBlock(t))
                    PlaceInsert(*complete, ins, &out);
                continue;
            }
            // A block of the same cycle: as this path brings it in.
            const size_t target = found->second;
            if (std::find(path->begin(), path->end(), target) != path->end()) {
                if (m_strCycleClosed.empty())
                    m_strCycleClosed = m_vBlocks[t].name;
                continue;
            }
            if (path->size() >= size_t(kMaxBlockDepth)) {
                ReportError("CDxf::Read", "Blocks nested too deep; an insertion of \"" + m_vBlocks[t].name + "\" is left out.");
                continue;
            }
            if (!AdmitStep())
                break;
            SBlock inner;
            inner.name = m_vBlocks[t].name;
            inner.base = m_vBlocks[t].base;
            inner.depth = m_vWaiting[target].ownDepth;
            int* const outerDepth = m_pAccDepth;
            long long* const outerWeight = m_pAccWeight;
            long long* const outerEntities = m_pAccEntities;
            m_pAccDepth = &inner.depth;
            m_pAccWeight = &inner.weight;
            m_pAccEntities = &inner.entities;
            path->push_back(target);
            std::vector<CShape*> shapes;
            try {
                shapes = ExpandInCycle(target, path, false);
            } catch (...) {
                path->pop_back();
                m_pAccDepth = outerDepth;
                m_pAccWeight = outerWeight;
                m_pAccEntities = outerEntities;
                throw;
            }
            path->pop_back();
            m_pAccDepth = outerDepth;
            m_pAccWeight = outerWeight;
            m_pAccEntities = outerEntities;
            FillBlock(&inner, &shapes, false, false, m_vWaiting[target].prepare);
            PlaceInsert(inner, ins, &out);
        }
        if (m_vWaiting[w].prepare) {
            if (m_bConnectBlocks)
                ConnectSegment(&out);
            if (m_bCloseBlocks)
                ClosePolyline(&out);
        }
    } catch (...) {
        for (CShape* s : out)
            delete s;
        throw;
    }
    return out;
}

void CDxf::Read_BLOCK(bool connect, bool close)
{
    if (m_vBlocks.empty()) {
        m_bInBlock = false;
        return;
    }
    SBlock& block = m_vBlocks.back();
    double v = 0;
    // Only the block's own pairs, before its first entity, name it and give its base point.
    if (m_nState == 0 && m_bBlockHeader) {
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
    const bool place = PlacesInserts();
    m_bInBlock = false;
    m_pAccDepth = nullptr;
    m_pAccWeight = nullptr;
    m_pAccEntities = nullptr;
    const std::string name = block.name;
    if (!block.name.empty() && !m_vOpenBlock.empty()) {
        block.depth = m_nOpenDepth;
        block.weight = m_nOpenWeight;
        block.entities = m_nOpenEntities;
        if (!m_vOpenInserts.empty())
            Wait(m_vBlocks.size() - 1, &m_vOpenBlock, &m_vOpenInserts, true, place);
        else
            FillBlock(&block, &m_vOpenBlock, connect, close, true);
        m_vOpenBlock.clear();
    } else {
        for (CShape* s : m_vOpenBlock)
            delete s;
        m_vOpenBlock.clear();
        m_vOpenInserts.clear();
        m_vBlocks.pop_back();
    }
    DefinitionEnded(name);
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
    const bool place = PlacesInserts();
    m_bInBlock = false;
    m_pAccDepth = nullptr;
    m_pAccWeight = nullptr;
    m_pAccEntities = nullptr;
    if (m_vBlocks.empty())
        return;
    if (m_nBlockSection == 5 && m_pDrawing) {
        // A definition inside the drawing that never ends: its shapes belong to the drawing.
        for (CShape* s : m_vOpenBlock)
            m_pDrawing->push_back(s);
        for (SInsert& ins : m_vOpenInserts)
            m_vDrawingInserts.push_back(std::move(ins));
        m_vBlocks.pop_back();
    } else {
        SBlock& block = m_vBlocks.back();
        block.depth = m_nOpenDepth;
        block.weight = m_nOpenWeight;
        block.entities = m_nOpenEntities;
        const std::string name = block.name;
        if (!m_vOpenInserts.empty())
            Wait(m_vBlocks.size() - 1, &m_vOpenBlock, &m_vOpenInserts, false, place);
        else
            FillBlock(&block, &m_vOpenBlock, false, false, false);
        DefinitionEnded(name);
    }
    m_vOpenBlock.clear();
    m_vOpenInserts.clear();
}

void CDxf::SectionRule()
{
    if (m_nSection == 1) {
        // Header variables: a code 9 names one, its value follows.
        if (m_nCode == 9) {
            m_strHeaderVar = m_strValue;
        } else if (m_nCode == 3 && m_strHeaderVar == "$DWGCODEPAGE") {
            const std::string name = DxfIconvName(m_strValue);
            m_pCodePage.reset();
            if (!name.empty()) {
                auto page = std::make_unique<SCodePage>();
                page->cd = iconv_open("UTF-8", name.c_str());
                if (page->cd != reinterpret_cast<iconv_t>(-1))
                    m_pCodePage = std::move(page);
            }
        } else if (m_nCode == 1 && m_strHeaderVar == "$ACADVER") {
            // AC1021 (R2007) and later.
            const std::string& v = m_strValue;
            m_bUnicodeTexts = v.size() >= 6 && v.compare(0, 2, "AC") == 0 && std::atoi(v.c_str() + 2) >= 1021;
        }
    }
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
        m_strHeaderVar.clear();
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
    m_bBlockHeader = false;
    m_Extrusion = SDxfExtrusion();
    m_dElevation = 0;
    if (v == "BLOCK") {
        ReleaseOpenBlock();
        m_vBlocks.emplace_back();
        m_bInBlock = true;
        m_bBlockHeader = true;
        m_nBlockSection = m_nSection;
        m_nOpenDepth = 0;
        m_nOpenWeight = 0;
        m_nOpenEntities = 0;
        m_pAccDepth = &m_nOpenDepth;
        m_pAccWeight = &m_nOpenWeight;
        m_pAccEntities = &m_nOpenEntities;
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
        m_dAxisZ = 0;
        m_pt = CPt2D<double>(0, 0);
        m_seg = CLine2D<double>();
        m_nState = 5;
    } else if (v == "INSERT") {
        m_dRotation = 0;
        m_dScaleX = m_dScaleY = 1;
        m_nColumns = m_nRows = 1;
        m_dColumnSpacing = m_dRowSpacing = 0;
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
        m_vFaces.clear();
        m_nPolyFlags = 0;
        m_nMeshM = m_nMeshN = 0;
        m_bVertexOpen = false;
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
        m_nState = 13;
        for (const char* name : skipped)
            if (v == name) {
                m_nState = 12;
                break;
            }
    }
}

long long CDxf::CountEntities(std::istream& in, long long limit, std::unordered_map<std::string, int>* definitions,
                              std::unordered_set<std::string>* reachable)
{
    static const char* const made[] = {"ARC", "CIRCLE", "ELLIPSE", "LINE", "LWPOLYLINE", "TEXT", "ATTRIB"};
    const long long cap = limit + 1;
    const auto add = [cap](long long a, long long b) { return std::min(cap, a + std::min(b, cap)); };
    const auto times = [cap](long long a, long long b) {
        return a == 0 || b == 0 ? 0 : (a > cap / b ? cap : std::min(cap, a * b));
    };
    // A definition: its own entities and the blocks it inserts, with their copies.
    struct SCount {
        long long own = 0;
        std::vector<std::pair<std::string, long long>> inserts;
    };
    std::unordered_map<std::string, SCount> blocks;   // the first ended definition of each name
    std::unordered_map<std::string, std::vector<std::string>> insertsOf;   // names every definition inserts
    SCount drawing, open;
    int section = 0;
    bool sectionName = false, inBlock = false, blockHeader = false, inInsert = false;
    std::string blockName;
    SInsert insert;
    // The polyline being counted: a polyface counts at most two runs of edges per face, a
    // polygon mesh a polyline per row and per column, any other one polyline.
    bool inPolyline = false, inVertex = false;
    int polyFlags = 0, vertexFlags = 0, meshM = 0, meshN = 0;
    long long vertices = 0, faces = 0;
    // Where the current entity's shapes go: the open block, the drawing, or nowhere.
    const auto here = [&]() -> SCount* { return inBlock ? &open : (section == 5 ? &drawing : nullptr); };
    const auto addHere = [&](long long n) {
        if (SCount* c = here())
            c->own = add(c->own, n);
    };
    const auto endVertex = [&]() {
        if (inVertex && (polyFlags & 64) && (vertexFlags & 128) && !(vertexFlags & 64))
            ++faces;
        else if (inVertex)
            ++vertices;
        inVertex = false;
    };
    const auto endPolyline = [&]() {
        endVertex();
        if (!inPolyline)
            return;
        inPolyline = false;
        if (polyFlags & 64)
            addHere(times(2, faces));
        else if (polyFlags & 16)
            addHere(std::min<long long>(std::max(meshM, 0), vertices) + std::min<long long>(std::max(meshN, 0), vertices));
        else
            addHere(1);
    };
    // Ends the open block: a definition begun in the drawing that never ends gives its shapes to
    // the drawing.
    const auto endBlock = [&](bool ended) {
        if (!inBlock)
            return;
        inBlock = false;
        if (!ended && section == 5) {
            drawing.own = add(drawing.own, open.own);
            drawing.inserts.insert(drawing.inserts.end(), open.inserts.begin(), open.inserts.end());
        } else if (!blockName.empty()) {
            if (definitions)
                ++(*definitions)[blockName];
            if (reachable)
                for (const auto& [name, copies] : open.inserts)
                    insertsOf[blockName].push_back(name);
            if (open.own > 0 || !open.inserts.empty())
                blocks.emplace(blockName, std::move(open));
        }
        open = SCount();
    };
    const auto endInsert = [&]() {
        if (!inInsert)
            return;
        inInsert = false;
        SCount* c = here();
        if (!c || insert.block.empty())
            return;
        const long long copies = times(DxfGridCopies(insert.columns, insert.columnSpacing),
                                       DxfGridCopies(insert.rows, insert.rowSpacing));
        if (!c->inserts.empty() && c->inserts.back().first == insert.block)
            c->inserts.back().second = add(c->inserts.back().second, copies);
        else
            c->inserts.emplace_back(insert.block, copies);
    };
    std::string codeLine, valueLine;
    while (CToken::GetLine(in, &codeLine)) {
        CToken::GetLine(in, &valueLine);
        int code = 0;
        if (codeLine.empty() || valueLine.empty() || !ParseInt(codeLine, &code))
            continue;
        if (code == 0) {
            endInsert();
            if (inPolyline && valueLine == "VERTEX") {
                endVertex();
                inVertex = true;
                vertexFlags = 0;
                continue;
            }
            endPolyline();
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
            } else if (valueLine == "ENDBLK") {
                endBlock(true);
            } else if (valueLine == "INSERT") {
                inInsert = true;
                insert = SInsert();
            } else if (valueLine == "POLYLINE") {
                inPolyline = true;
                polyFlags = meshM = meshN = 0;
                vertices = faces = 0;
            } else if (std::find_if(std::begin(made), std::end(made), [&](const char* m) { return valueLine == m; }) !=
                       std::end(made)) {
                addHere(1);
            }
            if (drawing.own > limit)
                break;
        } else if (code == 2 && sectionName) {
            static const char* const names[] = {"HEADER", "CLASSES", "TABLES", "BLOCKS", "ENTITIES", "OBJECTS"};
            endBlock(false);
            section = 0;
            for (int i = 0; i < 6; ++i)
                if (valueLine == names[i])
                    section = i + 1;
            sectionName = false;
        } else if (inInsert) {
            if (code == 2)
                insert.block = valueLine;
            else if (code == 70)
                ParseInt(valueLine, &insert.columns);
            else if (code == 71)
                ParseInt(valueLine, &insert.rows);
            else if (code == 44)
                ParseDouble(valueLine, &insert.columnSpacing);
            else if (code == 45)
                ParseDouble(valueLine, &insert.rowSpacing);
        } else if (inPolyline) {
            if (inVertex && code == 70)
                ParseInt(valueLine, &vertexFlags);
            else if (!inVertex && code == 70)
                ParseInt(valueLine, &polyFlags);
            else if (!inVertex && code == 71)
                ParseInt(valueLine, &meshM);
            else if (!inVertex && code == 72)
                ParseInt(valueLine, &meshN);
        } else if ((code == 2 || code == 3) && blockHeader) {
            blockName = valueLine;
        }
    }
    endInsert();
    endPolyline();
    endBlock(false);

    // Each block's count as an insertion from outside its cycle brings it in, in the order of
    // Tarjan's strongly connected parts (found after every part they reach, without recursion):
    // a block outside every cycle counts its own entities and those of the blocks it inserts; a
    // block of a cycle is expanded as the reader expands it. Blocks that insert each other so
    // many ways that their expansions (one per insertion within a cycle) reach the limit count
    // as beyond it, whatever they hold.
    std::vector<const std::string*> names;
    std::vector<const SCount*> defs;
    std::unordered_map<std::string_view, size_t> idOf;
    for (const auto& [name, def] : blocks) {
        idOf.emplace(name, names.size());
        names.push_back(&name);
        defs.push_back(&def);
    }
    const size_t n = names.size();
    const size_t none = SIZE_MAX;
    std::vector<std::vector<std::pair<size_t, long long>>> next(n);   // block, copies
    for (size_t v = 0; v < n; ++v)
        for (const auto& [name, copies] : defs[v]->inserts) {
            const auto it = idOf.find(name);
            if (it != idOf.end())
                next[v].push_back({it->second, copies});
        }
    std::vector<long long> counted(n, 0);
    std::vector<size_t> index(n, none), low(n, 0), part(n, none);
    std::vector<char> onStack(n, 0);
    std::vector<size_t> stack;
    std::vector<std::pair<size_t, size_t>> calls;
    size_t counter = 0, parts = 0;
    long long work = 0;
    // A block of a cycle where the path (the blocks being expanded, v last) brings it in.
    const std::function<long long(size_t, std::vector<size_t>*)> inCycle = [&](size_t v, std::vector<size_t>* path) {
        long long sum = defs[v]->own;
        for (const auto& [u, copies] : next[v]) {
            if (sum >= cap || work >= cap)
                return cap;
            if (part[u] != part[v]) {
                sum = add(sum, times(copies, counted[u]));
            } else if (std::find(path->begin(), path->end(), u) == path->end() &&
                       path->size() < size_t(kMaxBlockDepth)) {
                ++work;
                path->push_back(u);
                const long long inner = inCycle(u, path);
                path->pop_back();
                sum = add(sum, times(copies, inner));
            }
        }
        return sum;
    };
    for (size_t root = 0; root < n; ++root) {
        if (index[root] != none)
            continue;
        calls.push_back({root, 0});
        while (!calls.empty()) {
            auto& [v, e] = calls.back();
            if (e == 0 && index[v] == none) {
                index[v] = low[v] = counter++;
                stack.push_back(v);
                onStack[v] = 1;
            }
            if (e < next[v].size()) {
                const size_t u = next[v][e++].first;
                if (index[u] == none)
                    calls.push_back({u, 0});
                else if (onStack[u])
                    low[v] = std::min(low[v], index[u]);
                continue;
            }
            const size_t done = v;
            calls.pop_back();
            if (!calls.empty())
                low[calls.back().first] = std::min(low[calls.back().first], low[done]);
            if (low[done] != index[done])
                continue;
            std::vector<size_t> members;
            size_t u = none;
            do {
                u = stack.back();
                stack.pop_back();
                onStack[u] = 0;
                part[u] = parts;
                members.push_back(u);
            } while (u != done);
            ++parts;
            for (const size_t m : members) {
                std::vector<size_t> path = {m};
                counted[m] = inCycle(m, &path);
            }
        }
    }
    const auto countOf = [&](const std::string& name) -> long long {
        const auto it = idOf.find(name);
        return it == idOf.end() ? 0 : counted[it->second];
    };
    long long total = drawing.own;
    for (const auto& [name, copies] : drawing.inserts)
        total = add(total, times(copies, countOf(name)));
    if (reachable) {
        reachable->clear();
        std::vector<std::string> todo;
        for (const auto& [name, copies] : drawing.inserts)
            if (reachable->insert(name).second)
                todo.push_back(name);
        while (!todo.empty()) {
            const std::string name = std::move(todo.back());
            todo.pop_back();
            const auto it = insertsOf.find(name);
            if (it != insertsOf.end())
                for (const std::string& inner : it->second)
                    if (reachable->insert(inner).second)
                        todo.push_back(inner);
        }
    }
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
    {
        char head[22] = {};
        in.read(head, sizeof(head));
        if (in.gcount() == static_cast<std::streamsize>(sizeof(head)) &&
            std::equal(head, head + sizeof(head), kDxfBinarySentinel)) {
            ReportError("CDxf::Read", QOR_UI_TEXT("This is a binary DXF file; only ASCII DXF drawings are read."));
            return false;
        }
        in.clear();
    }
    std::vector<CShape*> drawing;
    const auto dropAll = [&]() {
        for (CShape* s : drawing)
            delete s;
        drawing.clear();
        for (CShape* s : m_vOpenBlock)
            delete s;
        m_vOpenBlock.clear();
        for (SWaiting& w : m_vWaiting)
            for (CShape* s : w.shapes)
                delete s;
        m_vWaiting.clear();
        m_vOpenInserts.clear();
        m_vDrawingInserts.clear();
        m_Waiters.clear();
        m_WaitingOfBlock.clear();
        m_vCycles.clear();
        m_pAccDepth = nullptr;
        m_pAccWeight = nullptr;
        m_pAccEntities = nullptr;
        m_pOut = nullptr;
        m_pDrawing = nullptr;
    };
    try {
        m_vLayers.clear();
        m_vBlocks.clear();
        dropAll();
        m_DefinitionsLeft.clear();
        m_Reachable.clear();
        m_CycleReported.clear();
        m_pCodePage.reset();
        m_bUnicodeTexts = false;
        m_bConnectBlocks = connect;
        m_bCloseBlocks = close;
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
        // Counted first, so a drawing that expands too far costs no shapes; the count also
        // tells which blocks are still to come when an insertion names one.
        if (CountEntities(in, kMaxEntities, &m_DefinitionsLeft, &m_Reachable) > kMaxEntities) {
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
            // An entity the reader does not know is passed over whole, its codes with it.
            if (m_nState == 13 && code == 0)
                m_nState = 0;
            if (m_nState != 0 && m_nState != 13) {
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
        ResolveWaiting();
        // The drawing's insertions of blocks defined after them.
        if (!m_vDrawingInserts.empty() && !m_bTooManyEntities) {
            std::vector<CShape*> placed;
            placed.reserve(drawing.size());
            size_t next = 0;
            try {
                for (size_t i = 0; i < drawing.size(); ++i) {
                    if (drawing[i]) {
                        placed.push_back(drawing[i]);
                        drawing[i] = nullptr;
                        continue;
                    }
                    const SInsert& ins = m_vDrawingInserts[next++];
                    if (m_bTooManyEntities)
                        continue;
                    if (const SBlock* complete = CompleteBlock(Find_BLOCK(ins.block)))
                        PlaceInsert(*complete, ins, &placed);
                }
            } catch (...) {
                for (CShape* s : placed)
                    delete s;
                throw;
            }
            drawing.swap(placed);
            m_vDrawingInserts.clear();
        }
        FinishCycles();
        drawing.erase(std::remove(drawing.begin(), drawing.end(), nullptr), drawing.end());
        m_pOut = nullptr;
        m_pDrawing = nullptr;
        if (m_bTooManyEntities) {
            dropAll();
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
        drawing.clear();
        dropAll();
    } catch (const std::bad_alloc&) {
        dropAll();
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
        // Only closed outlines of the layer stay holes: the region is made again from them, in
        // one pass however many open pieces lie inside.
        CRing2D<double> kept;
        kept.SetORim(&regions[r].ORim());
        for (size_t k = 1; k < group.size(); ++k)
            if (flags[group[k]])
                kept.AddIRim(&regions[r].IRim(static_cast<int>(k) - 1));
        regions[r].Swap(kept);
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
