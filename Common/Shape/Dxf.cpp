// The DXF reader's reading loop: the sections and their rules, the start of every entity, the
// layer table and the colour rule, and the budgets of a drawing's shapes and vertices; the
// R12 layer names of the writers.
#include "Shape/Dxf.h"

#include "Foundation/ColorTable.h"
#include "Foundation/Report.h"
#include "Foundation/SmallFunctions.h"
#include "Foundation/Token.h"
#include "Geom2D/Polygon.h"
#include "Geom2D/Raster.h"
#include "Shape/ArcDisp.h"
#include "Shape/DxfEntities.h"
#include "Shape/DxfText.h"
#include "Shape/GroupDisp.h"
#include "Shape/LineDisp.h"
#include "Shape/PolyDisp.h"
#include "Shape/Ruler.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <new>
#include <string>
#include <vector>

namespace QOR {

namespace {

// Read compares 22 bytes with this: 18 letters and blanks, CR, LF, 0x1A and the terminating zero
// of the literal itself, which is part of the signature. Shortening the text without changing the
// head buffer would read past the literal.
constexpr const char* kDxfBinarySentinel = "AutoCAD Binary DXF\r\n\x1a";

}  // namespace

// Estimates what a shape costs to draw, in units of one vertex or segment, with 1 for the shape
// itself. A group adds up its members recursively: a group of two plain lines weighs 1 + 1 + 1 =
// 3. The casts match derived classes too, so a class derived from an earlier one must be told
// apart inside that branch, as the ruler is. A shape no branch knows weighs 1.
long long CDxf::ShapeWeight(const CShape* s)
{
    // Lines first, the commonest shape of drawings; a ruler, a line too, weighs its line and
    // every tick and label it makes, as the other scales below.
    if (dynamic_cast<const CLineDisp*>(s)) {
        const auto* r = dynamic_cast<const CRuler*>(s);
        return r ? 1 + r->MarkCount() : 1;
    }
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
    if (const auto* g = dynamic_cast<const CGridRuler*>(s))
        return 1 + g->MarkCount();
    if (const auto* p = dynamic_cast<const CProtractor*>(s))
        return 1 + p->MarkCount();
    return 1;
}

// Counts the segments that the arcs of a polyline's bulges add. A zero or non-finite bulge is a
// straight edge and adds nothing, and points without a matching bulge are not looked at.
long long CDxf::BulgeWeight(const std::vector<CPt2D<double>>& pts, const std::vector<double>& bulges)
{
    long long w = 0;
    const size_t n = std::min(pts.size(), bulges.size());
    for (size_t i = 0; i < n; ++i) {
        const double b = bulges[i];
        if (b == 0 || !std::isfinite(b))
            continue;
        // A bulge is the tangent of a quarter of the arc's angle, and its sign only gives the
        // direction. Bulge 1 gives 4 * atan(1) = pi, a half circle; with a chord of 10 the radius
        // below is 10 / (2 * sin(pi / 2)) = 5.
        const double angle = 4 * std::atan(std::fabs(b));
        // The modulo pairs the last point with the first, so the bulge of a closing edge is
        // counted as well.
        const double chord = Distance(pts[i], pts[(i + 1) % pts.size()]);
        const double s = std::sin(angle / 2);
        const double radius = s > 0 ? chord / (2 * s) : 0;
        // An arc of kMaxArcSegments or more is drawn straight (GenBulgeVertex).
        const int segments = ArcSegmentCount(angle, std::isfinite(radius) ? radius : 1e300);
        w += segments < kMaxArcSegments ? segments : 0;
    }
    return w;
}

// Turns a file size into a weight allowance. The size is clamped before the multiplication, so the
// product cannot overflow or exceed the maximum; a size of 0 or less ends at kMinShapeWeight.
long long CDxf::WeightLimit(long long bytes)
{
    const long long limit = std::clamp(bytes, 0LL, kMaxShapeWeight / kWeightPerByte) * kWeightPerByte;
    return std::clamp(limit, kMinShapeWeight, kMaxShapeWeight);
}

// The same allowance with a higher floor for the drawing as a whole. Read uses this one for the
// summed weight and the plain WeightLimit for the number of shapes.
long long CDxf::DrawingWeightLimit(long long bytes)
{
    return std::max(WeightLimit(bytes), kMinDrawingWeight);
}

CDxf::CDxf()
{
    m_Font = SFontInfo(12, 70, 90, 400, "Arial");
}

// Frees the shapes that no list outside the reader owns yet. Read empties both lists itself when
// it finishes or runs out of memory; this covers a Read left by another exception.
CDxf::~CDxf()
{
    for (CShape* s : m_vOpenBlock)
        delete s;
    for (SWaiting& w : m_vWaiting)
        for (CShape* s : w.shapes)
            delete s;
}

// Returns an index that is valid in every case: an empty table first gets a layer "0", an unknown
// name falls back to the first layer, and of two layers with the same name the earlier one is
// found.
int CDxf::Find_LAYER(const std::string& name)
{
    if (m_vLayers.empty())
        m_vLayers.emplace_back(true, 255, "0");
    for (size_t i = 0; i < m_vLayers.size(); ++i)
        if (m_vLayers[i].strName == name)
            return static_cast<int>(i);
    return 0;
}

// The entity's own colour wins when it is 1 to 255. Other values, such as the 0 that Read sets
// before each entity or 256 (by layer), take the layer's colour. A layer colour outside 0 to 255,
// a negative one for instance, gives white.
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

// Two limits with different results. Passing kMaxEntities sets the flag that ends Read's loop and
// makes the whole read fail; passing the weight or shape limit only leaves this shape out.
bool CDxf::AdmitToDrawing(long long weight, long long entities)
{
    // The limits are compared by subtraction, so that a huge count or weight cannot overflow a
    // sum.
    if (entities > kMaxEntities - m_nEntities) {
        m_bTooManyEntities = true;
        return false;
    }
    // A refusal leaves the counters as they were, so a smaller shape may still get in later: at
    // weight 90 of 100, a shape of 20 is refused and a following one of 10 is taken.
    if (weight <= m_nWeightLimit - m_nWeight && entities <= m_nShapeLimit - m_nEntities) {
        m_nWeight += weight;
        m_nEntities += entities;
        return true;
    }
    // Reported once per Read, however many shapes are left out.
    if (!m_bBudgetReported)
        ReportError("CDxf::Read", QOR_UI_TEXT("The drawing is too large; the shapes beyond the limit are left out."));
    m_bBudgetReported = true;
    return false;
}

bool CDxf::Admit(long long weight, long long entities)
{
    if (!AdmitToDrawing(weight, entities))
        return false;
    // While these pointers are set, by StartEntity at a BLOCK, the admitted amounts are also
    // summed for the open block. They are set and dropped together, so testing one is enough.
    if (m_pAccWeight) {
        *m_pAccWeight += weight;
        *m_pAccEntities += entities;
    }
    return true;
}

// Takes ownership of the shape: it ends up in out or is deleted here. It is weighed after
// ToDrawing, so the budget counts the shape that is really kept. The layer is the one Read looked
// up for the current entity.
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

// Collects one layer record, a pair at a time. The code 0 that starts the next record closes this
// one, so a layer is stored only then, and one without a name is dropped.
void CDxf::Read_LAYER()
{
    switch (m_nCode) {
    case 62: DxfParseInt(m_strValue, &m_nColor); break;
    case 2: m_strLayer = m_strValue; break;
    case 0:
        if (!m_strLayer.empty())
            m_vLayers.emplace_back(true, m_nColor, m_strLayer);
        m_nState = 0;
        break;
    default: break;
    }
}

void CDxf::Read_Unsupport()
{
    if (m_nCode == 0)
        m_nState = 0;
}

// Follows the section structure. State 1 means that SECTION was read and its name, a code 2, is
// awaited. Read calls this for every pair outside the entity sections, but inside them only where
// an entity may start or a section name is due.
void CDxf::SectionRule()
{
    if (m_nSection == 1) {
        // Header variables: a code 9 names one, its value follows.
        if (m_nCode == 9) {
            m_strHeaderVar = m_strValue;
        } else if (m_nCode == 3 && m_strHeaderVar == "$DWGCODEPAGE") {
            SetCodePage(m_strValue);
        } else if (m_nCode == 1 && m_strHeaderVar == "$ACADVER") {
            // AC1021 (R2007) and later.
            const std::string& v = m_strValue;
            // The number after "AC" is compared as an integer: AC1015 gives 1015 and stays false,
            // AC1027 gives 1027 and sets the flag.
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
        // The position in this list plus one is the section number that Read tests: TABLES is 3,
        // BLOCKS 4, ENTITIES 5. Reordering the names breaks those tests. An unknown name leaves 0,
        // a section whose contents are passed over.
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

// Resets the fields of the entity that starts and picks its reader through m_nState. The resets
// matter because a file may omit codes that have their default value, and the fields still hold
// those of the previous entity.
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
    // A BLOCK leaves the state at 0, since m_bInBlock makes Read pass its pairs to Read_BLOCK.
    // From here shapes go to m_vOpenBlock and their amounts to the open block's own counters.
    if (v == "BLOCK") {
        ReleaseOpenBlock();
        AddBlock();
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
        // An omitted scale means 1 and an omitted array means one column and one row; starting
        // from 0 would make the insertion vanish.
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
        // Both polyline kinds share one reader. An LWPOLYLINE carries its vertices in its own
        // codes, so vertex mode is on from the start; a POLYLINE has separate VERTEX entities.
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
        // Names that start no shape land here too, ENDSEC and SECTION among them. Read therefore
        // calls SectionRule after this function, which puts the state right for those two.
        m_nState = 13;
        for (const char* name : skipped)
            if (v == name) {
                m_nState = 12;
                break;
            }
    }
}

// Appends the drawing's shapes to the list, whose owner then owns them; a read that fails adds
// none. m_nState steers the loop: 0 between entities, 1 awaiting a section name, 2 in a layer
// record, 3 to 11 in an entity's reader, 12 and 13 passing over an entity.
bool CDxf::Read(const wchar_t* path, bool connect, bool close, bool parts, bool groupText,
                std::vector<CShape*>* shapes)
{
    if (!shapes)
        return false;
    std::ifstream in;
    if (!OpenFileStream(in, path, std::ios::in | std::ios::binary) || !in.is_open()) {
        ReportError("CDxf::Read", QOR_UI_TEXT("Failed to open: %s"), {PathText(path)});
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
        // A file shorter than the signature sets the stream's end and fail bits, and the seeks
        // below would fail without this.
        in.clear();
    }
    std::vector<CShape*> drawing;
    // Deletes every shape this read still owns and clears the pointers into its lists. It runs
    // before reading, after a failure and at the end, so nothing carries over to the next Read;
    // m_pDrawing and m_pOut must not outlive the local list.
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
        ClearBlocks();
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
        // Counting has run through the stream, so its state is cleared before the second pass.
        in.clear();
        in.seekg(0, std::ios::beg);
        m_nWeightLimit = DrawingWeightLimit(bytes);
        m_nShapeLimit = WeightLimit(bytes);
        m_pDrawing = &drawing;
        m_pOut = nullptr;

        std::string codeLine, valueLine;
        while (!m_bTooManyEntities && CToken::GetLine(in, &codeLine)) {
            CToken::GetLine(in, &valueLine);
            // Lines are taken two at a time before this test, so skipping a pair keeps codes and
            // values in step.
            if (codeLine.empty() || valueLine.empty())
                continue;
            int code = 0;
            if (!DxfParseInt(codeLine, &code))
                continue;
            m_nCode = code;
            m_strValue.swap(valueLine);

            if (m_nSection == 3) {
                // The open record is closed before the test for a new one: a code 0 with LAYER
                // first stores the previous layer, then starts the next. The other way round, the
                // name would be cleared before it was stored.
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
                    DxfParseInt(m_strValue, &m_nColor);
                else if (code == 8)
                    m_strLayer = m_strValue;
                // The layer is looked up before the switch, because the readers may finish their
                // shape on this code 0 and Emit stamps it with m_nLayer.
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
                // When the block has just ended, later shapes go to the drawing again, or nowhere
                // in the BLOCKS section.
                if (!m_bInBlock)
                    m_pOut = m_nSection == 5 ? m_pDrawing : nullptr;
            }
            // The state is tested again because a reader may keep it across a code 0; a new entity
            // starts only once the previous one has given it back. Colour 0 makes LookupColor fall
            // back to the layer until a code 62 comes.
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
            PlacePending(&drawing, m_vDrawingInserts, true);
            m_vDrawingInserts.clear();
        }
        FinishCycles();
        // Null entries are taken out before the steps below go through the shapes.
        drawing.erase(std::remove(drawing.begin(), drawing.end(), nullptr), drawing.end());
        m_pOut = nullptr;
        m_pDrawing = nullptr;
        if (m_bTooManyEntities) {
            dropAll();
            ClearBlocks();
            return false;
        }

        if (connect)
            ConnectSegment(&drawing);
        if (close)
            ClosePolyline(&drawing);
        // One work budget, passed by pointer, is shared by the part steps below, so what the first
        // uses up is gone for the second.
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
        // Renaming comes last, after the steps that were given the layer table. Shapes refer to
        // layers by index, so new names do not detach them.
        ProcessLayer(&m_vLayers);
        // If this insertion runs out of memory the target list is unchanged and the drawing still
        // owns its shapes, which the handler deletes. Once it succeeds, the list must be cleared
        // before dropAll, or the shapes just handed over would be deleted.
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
    // Builds the name anew, byte by byte: "Wall.1 A" becomes "Wall-1_A" and "a/b" becomes "ab".
    // Bytes from 128 up are kept, so letters outside ASCII survive whole.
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
        // out[cut] is the first byte to go. With a three-byte character at bytes 30 to 32, byte 31
        // is a continuation byte, so the cut moves to 30 and the whole character is dropped.
        while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80)
            --cut;
        out.resize(cut);
    }
    name->swap(out);
}

// Changes the layers in place and keeps their number and order, which the layer indices stored in
// the shapes depend on. Every layer comes out visible.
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

}  // namespace QOR
