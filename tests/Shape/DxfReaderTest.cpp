#include "Foundation/ColorTable.h"
#include "Foundation/Report.h"
#include "Foundation/TempFiles.h"
#include "Shape/ArcDisp.h"
#include "Shape/DispMgr.h"
#include "Shape/Dxf.h"
#include "Shape/GroupDisp.h"
#include "Shape/LineDisp.h"
#include "Shape/PolyDisp.h"
#include "Shape/RingDisp.h"
#include "Shape/TextDisp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace QOR;

namespace {

using Pairs = std::vector<std::pair<int, std::string>>;

// A DXF text from group pairs, with the given line end.
std::string Text(const Pairs& pairs, const char* eol = "\n")
{
    std::string out;
    for (const auto& [code, value] : pairs)
        out += std::to_string(code) + eol + value + eol;
    return out;
}

// An ENTITIES section around the pairs, optionally after a BLOCKS section.
Pairs Drawing(const Pairs& entities, const Pairs& blocks = {})
{
    Pairs p;
    if (!blocks.empty()) {
        p.insert(p.end(), {{0, "SECTION"}, {2, "BLOCKS"}});
        p.insert(p.end(), blocks.begin(), blocks.end());
        p.push_back({0, "ENDSEC"});
    }
    p.insert(p.end(), {{0, "SECTION"}, {2, "ENTITIES"}});
    p.insert(p.end(), entities.begin(), entities.end());
    p.insert(p.end(), {{0, "ENDSEC"}, {0, "EOF"}});
    return p;
}

Pairs Line(double x0, double y0, double x1, double y1)
{
    return {{0, "LINE"}, {8, "0"}, {10, std::to_string(x0)}, {20, std::to_string(y0)},
            {11, std::to_string(x1)}, {21, std::to_string(y1)}};
}

Pairs Join(std::initializer_list<Pairs> parts)
{
    Pairs out;
    for (const Pairs& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A read drawing; the shapes are owned by it.
struct SRead {
    CDxf dxf;
    std::vector<CShape*> shapes;
    bool ok = false;
    ~SRead()
    {
        for (CShape* s : shapes)
            delete s;
    }
};

class DxfReader : public ::testing::Test {
protected:
    static void SetUpTestSuite() { SColorTable::Initialize(); }

    void Read(const std::string& text, SRead* r, bool flags = false)
    {
        std::ofstream(folder.Path("in.dxf"), std::ios::binary) << text;
        r->ok = r->dxf.Read(folder.WPath("in.dxf").c_str(), flags, flags, flags, flags, &r->shapes);
    }

    template <class T>
    static std::vector<T*> OfClass(const SRead& r)
    {
        std::vector<T*> out;
        for (CShape* s : r.shapes)
            if (auto* t = dynamic_cast<T*>(s))
                out.push_back(t);
        return out;
    }

    QOR::Test::TempFolder folder{"dxfread"};
};

}  // namespace

TEST_F(DxfReader, EntitiesReadBackWithTheirGeometry)
{
    const Pairs entities = Join({
        Line(0, 0, 10, 5),
        {{0, "CIRCLE"}, {8, "0"}, {62, "1"}, {10, "5"}, {20, "5"}, {40, "2"}},
        {{0, "ARC"}, {10, "1"}, {20, "2"}, {40, "3"}, {50, "0"}, {51, "90"}},
        {{0, "ELLIPSE"}, {10, "0"}, {20, "0"}, {11, "4"}, {21, "0"}, {40, "0.5"}, {41, "0"}, {42, "6.2831853"}},
        {{0, "ELLIPSE"}, {10, "0"}, {20, "0"}, {11, "4"}, {21, "0"}, {40, "0.5"}, {41, "0"}, {42, "3.14159265"}},
        {{0, "LWPOLYLINE"}, {90, "2"}, {70, "0"}, {10, "0"}, {20, "0"}, {42, "1"}, {10, "10"}, {20, "0"}},
        {{0, "TEXT"}, {10, "3"}, {20, "4"}, {40, "2.5"}, {1, "%%Uabc"}},
    });
    SRead r;
    Read(Text(Drawing(entities)), &r);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.shapes.size(), 7u);

    auto* line = dynamic_cast<CLineDisp*>(r.shapes[0]);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->m_Line.start, CPt2D<double>(0, 0));
    EXPECT_EQ(line->m_Line.end, CPt2D<double>(10, -5));   // y negated
    EXPECT_EQ(line->GetLineWidth(), 0);
    EXPECT_FALSE(line->IsResizeEnabled());

    auto* circle = dynamic_cast<CCircleDisp*>(r.shapes[1]);
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(circle->GetCircle().centre, CPt2D<double>(5, -5));
    EXPECT_EQ(circle->GetCircle().radius, 2);
    EXPECT_EQ(circle->GetColor(), SColorTable::ppCT[12][1]);
    // Without colour the layer "0" (added with colour number 255) decides.
    EXPECT_EQ(line->GetColor(), SColorTable::ppCT[12][255]);

    auto* arc = dynamic_cast<CArcDisp*>(r.shapes[2]);
    ASSERT_NE(arc, nullptr);
    EXPECT_EQ(arc->GetArc().centre, CPt2D<double>(1, -2));
    EXPECT_NEAR(arc->GetArc().endAngle, kPi / 2, 1e-12);

    auto* ellipse = dynamic_cast<CEllipseDisp*>(r.shapes[3]);
    ASSERT_NE(ellipse, nullptr);
    EXPECT_NEAR(ellipse->GetEllipse().width, 8, 1e-12);
    EXPECT_NEAR(ellipse->GetEllipse().height, 4, 1e-12);

    auto* half = dynamic_cast<CPolyDisp*>(r.shapes[4]);
    ASSERT_NE(half, nullptr);
    EXPECT_FALSE(half->IsClosed());
    ASSERT_GE(half->GetPolygon().Count(), 3);
    for (const CPt2D<double>& p : half->GetPolygon().VtxVec())
        EXPECT_NEAR(std::hypot(p.x / 4, p.y / 2), 1, 1e-9);

    auto* bulged = dynamic_cast<CPolyDisp*>(r.shapes[5]);
    ASSERT_NE(bulged, nullptr);
    EXPECT_FALSE(bulged->IsClosed());
    ASSERT_EQ(bulged->GetBulges().size(), 2u);
    EXPECT_EQ(bulged->GetBulges()[0], 1);
    EXPECT_EQ(bulged->GetBulges()[1], 0);   // the last bulge of an open polyline
    ASSERT_GT(bulged->GetPolygon().Count(), 2);
    for (const CPt2D<double>& p : bulged->GetPolygon().VtxVec())
        EXPECT_NEAR(Distance(p, CPt2D<double>(5, 0)), 5, 1e-9);   // a half circle over the chord

    auto* text = dynamic_cast<CTextDisp*>(r.shapes[6]);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetText(), wxString("abc"));
    EXPECT_EQ(text->GetFontInfo().nPointSize, 2);
    EXPECT_TRUE(text->GetFontInfo().bUnderline);
    EXPECT_EQ(text->GetRefPos(), CPt2D<double>(3, -5));   // insertion point moved up by half the size
}

TEST_F(DxfReader, LineEndsLayersAndColours)
{
    const Pairs tables = {{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LAYER"},
                          {0, "LAYER"}, {2, "Cut 3.5 mm"}, {62, "3"}, {0, "LAYER"}, {2, "off"}, {62, "-7"},
                          {0, "ENDTAB"}, {0, "ENDSEC"}};
    Pairs all = tables;
    const auto line = [](const char* layer) {
        Pairs p = {{0, "LINE"}};
        if (layer)
            p.push_back({8, layer});
        p.insert(p.end(), {{10, "0"}, {20, "0"}, {11, "1"}, {21, "1"}});
        return p;
    };
    const Pairs body = Drawing(Join({line("0"), line("Cut 3.5 mm"), line("off"), line(nullptr)}));
    all.insert(all.end(), body.begin(), body.end());
    for (const char* eol : {"\n", "\r\n"}) {
        SCOPED_TRACE(eol[0] == '\r' ? "CRLF" : "LF");
        SRead r;
        Read(Text(all, eol), &r);
        ASSERT_TRUE(r.ok);
        ASSERT_EQ(r.shapes.size(), 4u);
        ASSERT_EQ(r.dxf.Layers().size(), 2u);
        EXPECT_EQ(r.dxf.Layers()[0].strName, "Cut_3-5_mm");
        const int layer[4] = {0, 0, 1, 1};   // "0" is not in the table; no code 8: the layer before
        const SColor green = SColorTable::ppCT[12][3], white(255, 255, 255);   // -7: a layer switched off
        const SColor colour[4] = {green, green, white, white};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(r.shapes[i]->GetLayer(), layer[i]) << i;
            EXPECT_EQ(r.shapes[i]->GetColor(), colour[i]) << i;
        }
    }
}

TEST_F(DxfReader, PolylineClosedOnlyByItsOwnFlags)
{
    // Vertex flags (0, 32) say nothing about closing; the header's bit 1 and an LWPOLYLINE's
    // bit 1 do.
    struct Case { const char* kind; const char* header; const char* vertex; bool closed; };
    const Case cases[] = {
        {"POLYLINE", "1", "0", true}, {"POLYLINE", "0", "32", false}, {"POLYLINE", "1", "32", true},
        {"POLYLINE", "8", "32", false}, {"POLYLINE", "9", "0", true}, {"LWPOLYLINE", "1", nullptr, true},
        {"LWPOLYLINE", "0", nullptr, false}, {"LWPOLYLINE", "128", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.header + " " + (c.vertex ? c.vertex : "-"));
        Pairs e = {{0, c.kind}, {8, "0"}, {70, c.header}};
        const double xy[3][2] = {{0, 0}, {10, 0}, {10, 10}};
        for (const auto& v : xy) {
            if (c.vertex)
                e.insert(e.end(), {{0, "VERTEX"}, {8, "0"}, {70, c.vertex}});
            e.insert(e.end(), {{10, std::to_string(v[0])}, {20, std::to_string(v[1])}});
        }
        if (c.vertex)
            e.push_back({0, "SEQEND"});
        SRead r;
        Read(Text(Drawing(e)), &r);
        ASSERT_EQ(r.shapes.size(), 1u);
        auto* poly = dynamic_cast<CPolyDisp*>(r.shapes[0]);
        ASSERT_NE(poly, nullptr);
        EXPECT_EQ(poly->IsClosed(), c.closed);
        EXPECT_EQ(poly->GetPolygon().Count(), 3);
    }
}

TEST_F(DxfReader, NestedInsertsPlaceBlocks)
{
    // Block A: a line from (6, 5) to (7, 5) with base point (5, 5). Block B: A inserted at
    // (10, 0) scaled by 2. The drawing: B at (100, 0), rotated by 90 degrees.
    const Pairs blocks = Join({
        {{0, "BLOCK"}, {8, "0"}, {2, "A"}, {10, "5"}, {20, "5"}},
        Line(6, 5, 7, 5),
        {{0, "ENDBLK"}},
        {{0, "BLOCK"}, {2, "B"}, {10, "0"}, {20, "0"}},
        {{0, "INSERT"}, {2, "A"}, {10, "10"}, {20, "0"}, {41, "2"}, {42, "2"}},
        {{0, "ENDBLK"}},
    });
    const Pairs entities = Join({
        {{0, "INSERT"}, {2, "A"}, {10, "10"}, {20, "0"}, {41, "2"}, {42, "2"}},
        {{0, "INSERT"}, {2, "B"}, {10, "100"}, {20, "0"}, {50, "90"}},
        {{0, "INSERT"}, {2, "missing"}, {10, "1"}, {20, "1"}},
    });
    SRead r;
    Read(Text(Drawing(entities, blocks)), &r);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.shapes.size(), 2u);
    auto* a = dynamic_cast<CLineDisp*>(r.shapes[0]);
    auto* b = dynamic_cast<CLineDisp*>(r.shapes[1]);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->m_Line.start, CPt2D<double>(12, 0));
    EXPECT_EQ(a->m_Line.end, CPt2D<double>(14, 0));
    // Counter-clockwise on the y-down canvas: (12, 0) turns to (0, -12).
    EXPECT_NEAR(b->m_Line.start.x, 100, 1e-9);
    EXPECT_NEAR(b->m_Line.start.y, -12, 1e-9);
    EXPECT_NEAR(b->m_Line.end.y, -14, 1e-9);
    EXPECT_EQ(r.dxf.Blocks().size(), 2u);
}

namespace {

// Blocks <prefix>0 to <prefix><levels>: a line, then each block inserting the one before ten
// times, side by side (10^levels lines at the top if expanded fully).
Pairs TenfoldBlocks(const std::string& prefix, int levels)
{
    Pairs blocks = Join({{{0, "BLOCK"}, {2, prefix + "0"}}, Line(0, 0, 1, 0), {{0, "ENDBLK"}}});
    for (int k = 1; k <= levels; ++k) {
        blocks.insert(blocks.end(), {{0, "BLOCK"}, {2, prefix + std::to_string(k)}});
        for (int i = 0; i < 10; ++i)
            blocks.insert(blocks.end(), {{0, "INSERT"}, {2, prefix + std::to_string(k - 1)}, {10, std::to_string(i)}});
        blocks.push_back({0, "ENDBLK"});
    }
    return blocks;
}

}  // namespace

TEST_F(DxfReader, ExponentialBlocksStayBounded)
{
    // Each block inserts the one before ten times: 10^12 lines if expanded fully.
    const Pairs blocks = TenfoldBlocks("B", 12);
    const std::string text = Text(Drawing({{0, "INSERT"}, {2, "B12"}}, blocks));
    const auto t0 = std::chrono::steady_clock::now();
    SRead r;
    Read(text, &r);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const long long limit = std::max<long long>(CDxf::kMinShapeWeight, CDxf::kWeightPerByte * text.size());
    EXPECT_LE(static_cast<long long>(r.shapes.size()), limit);
    // A full expansion would take days; the bound stays far above any healthy run on a busy
    // machine.
    EXPECT_LT(seconds, 60.0);
    // It expands past the entity limit: refused whole.
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.shapes.empty());
    EXPECT_TRUE(r.dxf.TooManyEntities());

    // Twelve blocks that each insert all the others, a line in each: an expansion for every
    // order of blocks along a path (twelve factorial), each counted like an entity: refused
    // whole before it expands.
    Pairs dense;
    for (int k = 0; k < 12; ++k) {
        dense.insert(dense.end(), {{0, "BLOCK"}, {2, "C" + std::to_string(k)}});
        dense = Join({dense, Line(0, 0, 1, 0)});
        for (int j = 0; j < 12; ++j)
            if (j != k)
                dense.insert(dense.end(), {{0, "INSERT"}, {2, "C" + std::to_string(j)}, {10, std::to_string(j)}});
        dense.push_back({0, "ENDBLK"});
    }
    const std::string denseText = Text(Drawing({{0, "INSERT"}, {2, "C0"}}, dense));
    const auto d0 = std::chrono::steady_clock::now();
    SRead tangled;
    Read(denseText, &tangled);
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - d0).count(), 60.0);
    EXPECT_FALSE(tangled.ok);
    EXPECT_TRUE(tangled.dxf.TooManyEntities());

    // A chain deeper than the depth limit: the insertions beyond it are left out.
    Pairs deep = Join({{{0, "BLOCK"}, {2, "D0"}}, Line(0, 0, 1, 0), {{0, "ENDBLK"}}});
    for (int k = 1; k <= CDxf::kMaxBlockDepth + 5; ++k)
        deep.insert(deep.end(), {{0, "BLOCK"}, {2, "D" + std::to_string(k)}, {0, "INSERT"},
                                 {2, "D" + std::to_string(k - 1)}, {0, "ENDBLK"}});
    SRead d;
    Read(Text(Drawing(Join({{{0, "INSERT"}, {2, "D" + std::to_string(CDxf::kMaxBlockDepth)}},
                            {{0, "INSERT"}, {2, "D" + std::to_string(CDxf::kMaxBlockDepth + 5)}}}),
                      deep)),
         &d);
    EXPECT_EQ(d.shapes.size(), 1u);
}

TEST_F(DxfReader, BlocksTheDrawingNeverInsertsCostNothing)
{
    // A library of blocks, each inserting the one before ten times (a million lines at its
    // top), of which the drawing inserts only the second: the unused ones are not expanded, so
    // they neither take the drawing's budget nor its time.
    const Pairs blocks = TenfoldBlocks("L", 6);
    CReportCapture said;
    SRead r;
    Read(Text(Drawing(Join({Line(0, 5, 9, 5), {{0, "INSERT"}, {2, "L2"}, {20, "1"}}}), blocks)), &r);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(OfClass<CLineDisp>(r).size(), 101u);
    EXPECT_TRUE(said.Lines().empty());
    // The unused ones hold no shape of their own, so none is kept.
    ASSERT_EQ(r.dxf.Blocks().size(), 3u);
    EXPECT_EQ(r.dxf.Blocks()[2].name, "L2");
    EXPECT_EQ(r.dxf.Blocks()[2].group->GetCount(), 100);
}

TEST_F(DxfReader, MalformedInputLeavesFieldsOrIsPassedOver)
{
    // Bad numbers leave the field as it was: the line keeps x = 0 and y = 5 from the good pairs.
    // A text height keeps the leading integer of its value ("1e999" gives 1).
    struct Case { const char* value; int size; };
    const Case cases[] = {{"abc", 12}, {"1e999", 1}, {"nan", 12}, {"-inf", 12}, {"  ", 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const Pairs e = {{0, "LINE"}, {62, c.value}, {10, c.value}, {20, "5"}, {11, "1"}, {21, c.value},
                         {0, "TEXT"}, {1, "t"}, {40, c.value}, {41, c.value}, {10, "0"}, {20, "0"},
                         {0, "CIRCLE"}, {40, c.value}};
        SRead r;
        Read(Text(Drawing(e)) + std::string(c.value) + "\nLINE\n", &r);
        ASSERT_EQ(r.shapes.size(), 2u);   // the circle without radius makes nothing
        auto* line = dynamic_cast<CLineDisp*>(r.shapes[0]);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->m_Line.start, CPt2D<double>(0, -5));
        EXPECT_EQ(line->m_Line.end, CPt2D<double>(1, -5));
        EXPECT_EQ(dynamic_cast<CTextDisp*>(r.shapes[1])->GetFontInfo().nPointSize, c.size);
    }

    // Every prefix of a drawing (a file cut anywhere) reads without fault.
    const std::string full = Text(Drawing(Join({Line(0, 0, 1, 1),
                                                {{0, "LWPOLYLINE"}, {10, "0"}, {20, "0"}, {42, "0.5"},
                                                 {10, "1"}, {20, "0"}},
                                                {{0, "POLYLINE"}, {70, "1"}, {0, "VERTEX"}, {10, "2"},
                                                 {20, "2"}, {0, "SEQEND"}}}),
                                          Join({{{0, "BLOCK"}, {2, "X"}}, Line(0, 0, 2, 2), {{0, "ENDBLK"}}})));
    for (size_t n = 0; n <= full.size(); n += 3) {
        SRead r;
        Read(full.substr(0, n), &r);
        EXPECT_LE(r.shapes.size(), 3u);
    }

    SRead missing;
    EXPECT_FALSE(missing.dxf.Read(folder.WPath("none.dxf").c_str(), true, true, true, true, &missing.shapes));
    EXPECT_TRUE(missing.shapes.empty());
}

TEST_F(DxfReader, StraySectionAndBlockDoNotDropTheDrawing)
{
    struct Case { const char* name; Pairs entities; size_t lines; };
    const Case cases[] = {
        {"section without name", Join({Line(0, 0, 1, 0), {{0, "SECTION"}}, Line(0, 0, 2, 0)}), 2},
        {"section named again", Join({Line(0, 0, 1, 0), {{0, "SECTION"}, {2, "ENTITIES"}}, Line(0, 0, 2, 0)}), 2},
        {"block never ended", Join({Line(0, 0, 1, 0), {{0, "BLOCK"}, {2, "X"}}, Line(0, 0, 2, 0), Line(0, 0, 3, 0)}),
         3},
        {"block ended and inserted",
         Join({{{0, "BLOCK"}, {2, "X"}}, Line(0, 0, 2, 0), {{0, "ENDBLK"}}, Line(0, 0, 3, 0),
               {{0, "INSERT"}, {2, "X"}, {10, "5"}, {20, "0"}}}),
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SRead r;
        Read(Text(Drawing(c.entities)), &r);
        EXPECT_EQ(OfClass<CLineDisp>(r).size(), c.lines);
        EXPECT_EQ(r.shapes.size(), c.lines);
    }
}

TEST(DxfLayerName, MadeValidForR12)
{
    struct Case { std::string in, out; };
    const Case cases[] = {
        {"Cut 3.5 mm", "Cut_3-5_mm"},
        {"a/b*c", "abc"},
        {std::string(40, 'x'), std::string(31, 'x')},
        {std::string(30, 'x') + "\xC3\xA9", std::string(30, 'x')},             // é would be split
        {std::string(29, 'x') + "\xE2\x82\xAC", std::string(29, 'x')},         // so would €
        {std::string(28, 'x') + "\xE2\x82\xAC" + "y", std::string(28, 'x') + "\xE2\x82\xAC"},
        {"GR1 3mm", "GR1_3mm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        std::string name = c.in;
        CDxf::EnforceR12LayerName(&name);
        EXPECT_EQ(name, c.out);
    }
    std::vector<SLayer> layers = {SLayer(false, 3, "GR1 3mm")};
    CDxf::ProcessLayer(&layers);
    EXPECT_TRUE(layers[0].bVisible);
    EXPECT_EQ(layers[0].strName, "GR1_3mm");
    EXPECT_EQ(layers[0].strGroup, "1");
    EXPECT_EQ(layers[0].nThickness, 3);
}

TEST_F(DxfReader, OwnEntitiesReadBack)
{
    // What the shapes write (y as height - y, angles in degrees, six digits) reads back as the
    // same geometry, moved by minus the height.
    const double H = 100;
    std::vector<CShape*> out;
    out.push_back(new CLineDisp(CLine2D<double>(1, 2, 3, 4), SColor(255, 0, 0), true));
    out.push_back(new CCircleDisp(CCircle<double>(5, 6, 2), SColor(0, 255, 0), true));
    out.push_back(new CArcDisp(CArc<double>(CPt2D<double>(1, 1), 3, 0.25, 1.5), SColor(0, 0, 255), true));
    const std::vector<CPt2D<double>> square = {{10, 10}, {20, 10}, {20, 20}, {10, 20}};
    out.push_back(new CPolyDisp(square, {0, 0.5, 0, 0}, true, SColor(0, 0, 0), true));
    out.push_back(new CPolyDisp(square, false, SColor(0, 0, 0), true));
    const std::vector<SLayer> layers = {SLayer(7, "0")};
    {
        std::ofstream f(folder.Path("own.dxf"));
        f << "0\nSECTION\n2\nENTITIES\n";
        CShape::WriteDXF(f, out, layers, H);
        f << "0\nENDSEC\n0\nEOF\n";
    }
    SRead r;
    r.ok = r.dxf.Read(folder.WPath("own.dxf").c_str(), false, false, false, false, &r.shapes);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.shapes.size(), out.size());
    for (CShape* s : r.shapes)
        s->Offset(CPt2D<double>(0, H));

    auto* line = dynamic_cast<CLineDisp*>(r.shapes[0]);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->m_Line, CLine2D<double>(1, 2, 3, 4));
    EXPECT_EQ(line->GetColor(), SColorTable::ppCT[12][SColorTable::ClosestColor(12, SColor(255, 0, 0))]);
    auto* circle = dynamic_cast<CCircleDisp*>(r.shapes[1]);
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(circle->GetCircle().centre, CPt2D<double>(5, 6));
    EXPECT_EQ(circle->GetCircle().radius, 2);
    auto* arc = dynamic_cast<CArcDisp*>(r.shapes[2]);
    ASSERT_NE(arc, nullptr);
    EXPECT_NEAR(arc->GetArc().startAngle, 0.25, 1e-5);
    EXPECT_NEAR(arc->GetArc().endAngle, 1.5, 1e-5);
    auto* closed = dynamic_cast<CPolyDisp*>(r.shapes[3]);
    ASSERT_NE(closed, nullptr);
    EXPECT_TRUE(closed->IsClosed());
    ASSERT_EQ(closed->GetBulges().size(), 4u);
    EXPECT_EQ(closed->GetBulges()[1], 0.5);
    const std::vector<CPt2D<double>>& drawn = static_cast<CPolyDisp*>(out[3])->GetPolygon().VtxVec();
    ASSERT_EQ(closed->GetPolygon().VtxVec().size(), drawn.size());
    for (size_t i = 0; i < drawn.size(); ++i)
        EXPECT_NEAR(Distance(closed->GetPolygon().VtxVec()[i], drawn[i]), 0, 1e-9) << i;
    auto* open = dynamic_cast<CPolyDisp*>(r.shapes[4]);
    ASSERT_NE(open, nullptr);
    EXPECT_FALSE(open->IsClosed());
    EXPECT_EQ(open->GetPolygon().VtxVec(), square);
    for (CShape* s : out)
        delete s;
}

TEST(DxfBlock, CopiesCloneTheGroupAndMovesHandItOver)
{
    CDxf::SBlock a;
    a.name = "A";
    a.base = CPt2D<double>(1, 2);
    a.group->Add(new CLineDisp(CLine2D<double>(0, 0, 1, 1), SColor(1, 2, 3), true));
    CDxf::SBlock copy(a);
    ASSERT_NE(copy.group, a.group);
    EXPECT_EQ(copy.group->GetCount(), 1);
    EXPECT_EQ(copy.name, "A");
    CDxf::SBlock assigned;
    assigned = a;
    EXPECT_EQ(assigned.group->GetCount(), 1);
    EXPECT_NE(assigned.group, a.group);
    CGroupDisp* held = a.group;
    CDxf::SBlock moved(std::move(a));
    EXPECT_EQ(moved.group, held);
    EXPECT_EQ(a.group, nullptr);
    EXPECT_EQ(moved.base, CPt2D<double>(1, 2));
}

namespace {

// The process's peak resident memory so far, in bytes (0 where the system does not say).
long long PeakResidentBytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stoll(line.substr(6)) * 1024;
    return 0;
}

// A block "B" of n lines, inserted count times into the drawing beside `plain` lines of its own.
std::string BlockDrawing(int n, int count, int plain = 0)
{
    std::string blocks = "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nB\n10\n0\n20\n0\n";
    auto line = [](int x, int y) {
        return "0\nLINE\n10\n" + std::to_string(x) + "\n20\n" + std::to_string(y) + "\n11\n" + std::to_string(x) +
               "\n21\n" + std::to_string(y + 1) + "\n";
    };
    for (int i = 0; i < n; ++i)
        blocks += line(i, 0);
    std::string out = blocks + "0\nENDBLK\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
    for (int i = 0; i < count; ++i)
        out += "0\nINSERT\n2\nB\n10\n0\n20\n" + std::to_string(2 * i) + "\n";
    for (int i = 0; i < plain; ++i)
        out += line(-i, -1);
    return out + "0\nENDSEC\n0\nEOF\n";
}

// A sheet of small shapes drawn through nested blocks: block B0 holds `base` (a row of shapes
// along x, 2 apart); each further block puts ten of the one before side by side, along y and
// along x in turn, and the drawing inserts the last block `top` times the same way, after a
// frame around the sheet when asked.
std::string SheetDrawing(const std::string& base, int row, int levels, int top, bool frame)
{
    std::string out = "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nB0\n" + base + "0\nENDBLK\n";
    double across = 2.0 * row, down = 2.0;
    auto inserts = [&](int level, int count) {
        const bool alongY = level % 2 == 1;
        std::string text;
        for (int i = 0; i < count; ++i)
            text += "0\nINSERT\n2\nB" + std::to_string(level - 1) + "\n10\n" +
                    std::to_string(alongY ? 0.0 : i * across) + "\n20\n" + std::to_string(alongY ? i * down : 0.0) + "\n";
        (alongY ? down : across) *= count;
        return text;
    };
    for (int k = 1; k <= levels; ++k)
        out += "0\nBLOCK\n2\nB" + std::to_string(k) + "\n" + inserts(k, 10) + "0\nENDBLK\n";
    out += "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
    const std::string sheet = inserts(levels + 1, top);
    if (frame)
        out += "0\nLWPOLYLINE\n8\n0\n70\n1\n10\n-2\n20\n-2\n10\n" + std::to_string(across) + "\n20\n-2\n10\n" +
               std::to_string(across) + "\n20\n" + std::to_string(down) + "\n10\n-2\n20\n" + std::to_string(down) + "\n";
    return out + sheet + "0\nENDSEC\n0\nEOF\n";
}

// A row of n circles of radius 0.5, 2 apart.
std::string CircleRow(int n)
{
    std::string row;
    for (int i = 0; i < n; ++i)
        row += "0\nCIRCLE\n8\n0\n10\n" + std::to_string(2 * i) + "\n20\n0\n40\n0.5\n";
    return row;
}

}  // namespace

TEST_F(DxfReader, SheetOfTenThousandHolesThroughNestedBlocksComesInWhole)
{
    // Ten circles in a block, inserted through nested blocks into 10,000: three levels of
    // blocks and ten insertions, or four levels and one insertion; a file of under 2 KB.
    struct Case { int levels, top; };
    for (const Case& c : {Case{2, 10}, Case{3, 1}}) {
        SCOPED_TRACE(c.levels);
        for (const bool frame : {false, true}) {
            const std::string text = SheetDrawing(CircleRow(10), 10, c.levels, c.top, frame);
            EXPECT_LT(text.size(), 2000u);
            SRead r;
            CReportCapture said;
            Read(text, &r, frame);
            EXPECT_TRUE(said.Lines().empty());
            if (!frame) {
                EXPECT_EQ(OfClass<CCircleDisp>(r).size(), 10000u);
                continue;
            }
            // Prepared in a frame: one part whose region has the 10,000 holes.
            const std::vector<CPart*> parts = OfClass<CPart>(r);
            ASSERT_EQ(parts.size(), 1u);
            ASSERT_EQ(r.shapes.size(), 1u);
            const auto* ring = dynamic_cast<const CRingDisp*>(parts[0]->GetPtr(0));
            ASSERT_NE(ring, nullptr);
            EXPECT_EQ(ring->GetRing().CountIRim(), 10000);
        }
    }
}

TEST_F(DxfReader, DrawingBeyondItsBudgetComesInPartWithOneMessage)
{
    // 100,000 circles through four levels of blocks and ten insertions: the blocks and one
    // insertion fit the budget of a small file.
    SRead circles;
    CReportCapture said;
    Read(SheetDrawing(CircleRow(10), 10, 3, 10, false), &circles);
    EXPECT_TRUE(circles.ok);
    EXPECT_EQ(OfClass<CCircleDisp>(circles).size(), 10000u);
    ASSERT_EQ(said.Lines().size(), 1u);
    EXPECT_EQ(said.Lines()[0].function, "CDxf::Read");
    EXPECT_EQ(said.Lines()[0].message, "The drawing is too large; the shapes beyond the limit are left out.");

    // Lines cost few vertices, but a small file makes only as many shapes as its file's weight
    // limit: of 300,000 lines, the blocks' 111,110 and one insertion of 100,000 come in.
    std::string row;
    for (int i = 0; i < 10; ++i)
        row += "0\nLINE\n8\n0\n10\n" + std::to_string(2 * i) + "\n20\n0\n11\n" + std::to_string(2 * i + 1) + "\n21\n0\n";
    const std::string text = SheetDrawing(row, 10, 4, 3, false);
    ASSERT_LT(static_cast<long long>(text.size()) * CDxf::kWeightPerByte, CDxf::kMinShapeWeight);
    SRead lines;
    said.Take();
    Read(text, &lines);
    EXPECT_TRUE(lines.ok);
    EXPECT_EQ(lines.shapes.size(), 100000u);
    EXPECT_EQ(said.Lines().size(), 1u);
}

TEST_F(DxfReader, InsertBombIsRefusedBeforeItExpands)
{
    // A block of 3000 lines inserted 3000 times: a file of 200 KB that would make 9 million shapes.
    const std::string bomb = BlockDrawing(3000, 3000);
    ASSERT_LT(bomb.size(), 200000u);
    std::ofstream(folder.Path("bomb.dxf"), std::ios::binary) << bomb;
    std::ofstream(folder.Path("in.dxf"), std::ios::binary) << Text(Drawing(Join({Line(10, 20, 30, 50)})));
    CDispMgr mgr;
    ASSERT_TRUE(mgr.OpenDXF(folder.WPath("in.dxf").c_str(), false, false, false, false));
    const long long peak = PeakResidentBytes();
    const auto t0 = std::chrono::steady_clock::now();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(mgr.OpenDXF(folder.WPath("bomb.dxf").c_str(), false, false, false, false));
    const std::string said = testing::internal::GetCapturedStderr();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_EQ(said, "[OpenDXF] The drawing expands to more than 1000000 entities through its blocks and is not opened: " +
                        folder.Path("bomb.dxf").string() + "\n");
    // Refused before it expands: the memory shows it (nine million shapes would take gigabytes),
    // and the counting below; the time bound only catches an expansion that runs on.
    EXPECT_LT(seconds, 30.0);
    EXPECT_LT(PeakResidentBytes() - peak, 200LL << 20);
    // Nothing changed.
    EXPECT_EQ(mgr.GetCount(), 1);
    EXPECT_EQ(mgr.GetCanvWidth(), 21);

    // The count the refusal rests on: insertions count their block's entities, at most limit + 1.
    struct Case { int n, count, plain; long long limit, expected; };
    for (const Case& c : {Case{1000, 1000, 0, CDxf::kMaxEntities, 1000000}, Case{1000, 1000, 1, CDxf::kMaxEntities, 1000001},
                          Case{3000, 3000, 0, CDxf::kMaxEntities, 1000001}, Case{3, 2, 4, 100, 10}, Case{3, 40, 0, 100, 101}}) {
        SCOPED_TRACE(testing::Message() << c.n << " x " << c.count << " + " << c.plain);
        std::istringstream in(BlockDrawing(c.n, c.count, c.plain));
        EXPECT_EQ(CDxf::CountEntities(in, c.limit), c.expected);
    }
    // Nested blocks count their insertions' blocks; an undefined block counts nothing.
    Pairs blocks = Join({{{0, "BLOCK"}, {2, "B0"}}, Line(0, 0, 1, 0), Line(0, 0, 0, 1), {{0, "ENDBLK"}}});
    blocks.insert(blocks.end(), {{0, "BLOCK"}, {2, "B1"}, {0, "INSERT"}, {2, "B0"}, {0, "INSERT"}, {2, "B0"},
                                 {0, "INSERT"}, {2, "none"}, {0, "ENDBLK"}});
    std::istringstream nested(Text(Drawing({{0, "INSERT"}, {2, "B1"}, {0, "INSERT"}, {2, "B0"}}, blocks)));
    EXPECT_EQ(CDxf::CountEntities(nested, 100), 6);
}

TEST_F(DxfReader, DrawingOf200000EntitiesOpens)
{
    // 100 insertions of a block of 1000 lines and 100000 lines of the drawing's own.
    std::ofstream(folder.Path("big.dxf"), std::ios::binary) << BlockDrawing(1000, 100, 100000);
    CDispMgr mgr;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(mgr.OpenDXF(folder.WPath("big.dxf").c_str(), false, false, false, false));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(mgr.GetCount(), 200000);
}

TEST_F(DxfReader, ManagerTakesTheDrawingMovedToTheOriginOnABlackCanvas)
{
    std::ofstream(folder.Path("in.dxf"), std::ios::binary)
        << Text(Drawing(Join({Line(10, 20, 30, 50), Line(12.5, 25, 40.75, 22)})));
    CDispMgr mgr;
    mgr.SetCanvColor(255, 255, 255);
    ASSERT_TRUE(mgr.OpenDXF(folder.WPath("in.dxf").c_str(), false, false, false, false));
    ASSERT_EQ(mgr.GetCount(), 2);
    CRect<double> extent(0, 0, 0, 0);
    for (int i = 0; i < mgr.GetCount(); ++i)
        extent |= mgr.GetPtr(i)->BoundingRect();
    EXPECT_DOUBLE_EQ(extent.left, 0.0);
    EXPECT_DOUBLE_EQ(extent.top, 0.0);
    // Extent 30.75 x 30: whole units cut towards zero, plus one.
    EXPECT_EQ(mgr.GetCanvWidth(), 31);
    EXPECT_EQ(mgr.GetCanvHeight(), 31);
    EXPECT_EQ(mgr.GetCanvColor(), SColor(0, 0, 0));
    EXPECT_FALSE(mgr.GetLayerTable().empty());

    // A file that cannot be read leaves the drawing as it was.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(mgr.OpenDXF(folder.WPath("missing.dxf").c_str(), false, false, false, false));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(mgr.GetCount(), 2);
    EXPECT_EQ(mgr.GetCanvWidth(), 31);
}

namespace {

Pairs Block(const std::string& name, const Pairs& entities, double bx = 0, double by = 0)
{
    Pairs p = {{0, "BLOCK"}, {8, "0"}, {2, name}, {70, "0"}, {10, std::to_string(bx)}, {20, std::to_string(by)},
               {3, name}};
    p.insert(p.end(), entities.begin(), entities.end());
    p.push_back({0, "ENDBLK"});
    return p;
}

Pairs Insert(const std::string& name, double x, double y, const Pairs& codes = {})
{
    Pairs p = {{0, "INSERT"}, {8, "0"}, {2, name}, {10, std::to_string(x)}, {20, std::to_string(y)}};
    p.insert(p.end(), codes.begin(), codes.end());
    return p;
}

const Pairs kMirror = {{210, "0"}, {220, "0"}, {230, "-1"}};

// What a DXF library draws for one shape: its kind and the box of its outline (canvas units,
// y downwards, so a drawing's y comes in negated).
struct SDrawn {
    const char* kind;   // line, arc, circle, ellipse, open, closed, text
    double left, top, right, bottom;
};

const char* KindOf(const CShape* s)
{
    if (dynamic_cast<const CLineDisp*>(s)) return "line";
    if (dynamic_cast<const CArcDisp*>(s)) return "arc";
    if (dynamic_cast<const CCircleDisp*>(s)) return "circle";
    if (dynamic_cast<const CEllipseDisp*>(s)) return "ellipse";
    if (const auto* p = dynamic_cast<const CPolyDisp*>(s)) return p->IsClosed() ? "closed" : "open";
    if (dynamic_cast<const CTextDisp*>(s)) return "text";
    return "other";
}

// The box of a shape's outline: the points of lines, arcs and polygons, the bounds of curves.
CRect<double> OutlineBox(CShape* s)
{
    if (!dynamic_cast<CLineDisp*>(s) && !dynamic_cast<CArcDisp*>(s) && !dynamic_cast<CPolyDisp*>(s))
        return s->BoundingRect();
    std::vector<CPt2D<double>> pts;
    s->ToPolygon(&pts);
    CRect<double> box(pts.at(0).x, pts.at(0).y, pts.at(0).x, pts.at(0).y);
    for (const CPt2D<double>& p : pts)
        box = CRect<double>(std::min(box.left, p.x), std::min(box.top, p.y), std::max(box.right, p.x),
                            std::max(box.bottom, p.y));
    return box;
}

// A drawing with a HEADER of the given version and code page and one text.
std::string CodePageText(const char* version, const char* page, const std::string& bytes)
{
    Pairs p = {{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, version}};
    if (page)
        p.insert(p.end(), {{9, "$DWGCODEPAGE"}, {3, page}});
    p.push_back({0, "ENDSEC"});
    const Pairs body = Drawing({{0, "TEXT"}, {8, "0"}, {10, "0"}, {20, "0"}, {40, "2"}, {1, bytes}});
    p.insert(p.end(), body.begin(), body.end());
    return Text(p);
}

}  // namespace

TEST_F(DxfReader, DrawingsOfOtherProgramsComeInAsTheyDrawThem)
{
    // Each drawing with the shapes a DXF library draws for it (ezdxf's drawing of the same
    // text, y negated), in the order they come.
    const Pairs arc90 = {{0, "ARC"}, {8, "0"}, {10, "0"}, {20, "0"}, {40, "1"}, {50, "0"}, {51, "90"}};
    Pairs polyface = {{0, "POLYLINE"}, {8, "0"}, {66, "1"}, {70, "64"}, {71, "4"}, {72, "2"}};
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {10, 0}, {10, 10}, {0, 10}})
        polyface = Join({polyface, {{0, "VERTEX"}, {8, "0"}, {10, std::to_string(x)}, {20, std::to_string(y)},
                                    {70, "192"}}});
    // Two triangles of a square whose shared diagonal is not drawn (the negative indices).
    polyface = Join({polyface, {{0, "VERTEX"}, {70, "128"}, {71, "1"}, {72, "2"}, {73, "-3"}},
                     {{0, "VERTEX"}, {70, "128"}, {71, "-1"}, {72, "3"}, {73, "4"}}, {{0, "SEQEND"}}});
    Pairs mesh = {{0, "POLYLINE"}, {8, "0"}, {66, "1"}, {70, "16"}, {71, "3"}, {72, "2"}};
    for (const int x : {0, 5, 10})
        for (const int y : {0, 3})
            mesh = Join({mesh, {{0, "VERTEX"}, {10, std::to_string(x)}, {20, std::to_string(y)}, {70, "64"}}});
    mesh.push_back({0, "SEQEND"});

    struct Case {
        const char* name;
        std::string text;
        std::vector<SDrawn> drawn;
    };
    const Case cases[] = {
        {"a point in a block leaves its base point alone",
         Text(Drawing(Insert("B", 0, 0), Block("B", Join({Line(0, 0, 10, 0), {{0, "POINT"}, {8, "0"}, {10, "5"}, {20, "5"}}})))),
         {{"line", 0, 0, 10, 0}}},
        {"an unknown entity in a block neither renames nor moves it",
         Text(Drawing(Insert("B", 0, 0), Block("B", Join({{{0, "ACME_MARK"}, {2, "X"}, {3, "Y"}, {10, "5"}, {20, "5"}},
                                                           Line(0, 0, 10, 0)})))),
         {{"line", 0, 0, 10, 0}}},
        {"mirrored entities (extrusion 0, 0, -1)",
         Text(Drawing(Join({
             {{0, "ARC"}, {8, "0"}, {10, "10"}, {20, "5"}, {40, "2"}, {50, "0"}, {51, "90"}}, kMirror,
             {{0, "CIRCLE"}, {8, "0"}, {10, "3"}, {20, "4"}, {40, "1"}}, kMirror,
             {{0, "LWPOLYLINE"}, {8, "0"}, {90, "2"}, {70, "0"}, {10, "0"}, {20, "0"}, {42, "1"}, {10, "10"}, {20, "0"}},
             kMirror,
             {{0, "POLYLINE"}, {8, "0"}, {66, "1"}, {70, "0"}}, kMirror,
             {{0, "VERTEX"}, {10, "0"}, {20, "0"}, {42, "-1"}, {0, "VERTEX"}, {10, "0"}, {20, "10"}, {0, "SEQEND"}},
             {{0, "ELLIPSE"}, {8, "0"}, {10, "20"}, {20, "0"}, {11, "4"}, {21, "0"}, {40, "0.5"}, {41, "0"},
              {42, "1.5707963267948966"}},
             kMirror,
         }))),
         {{"arc", -12, -7, -10, -5}, {"circle", -4, -5, -2, -3}, {"open", -10, 0, 0, 5}, {"open", 0, -10, 5, 0},
          {"open", 20, 0, 24, 2}}},
        {"a tilted extrusion draws a circle as the ellipse it projects to",
         Text(Drawing({{0, "CIRCLE"}, {8, "0"}, {10, "0"}, {20, "0"}, {40, "2"}, {210, "0"}, {220, "0.6"}, {230, "0.8"}})),
         {{"ellipse", -2, -1.6, 2, 1.6}}},
        {"a mirrored insertion",
         Text(Drawing(Insert("A", 10, 0, kMirror),
                      Block("A", Join({{{0, "ARC"}, {8, "0"}, {10, "2"}, {20, "0"}, {40, "1"}, {50, "0"}, {51, "90"}},
                                       Line(0, 0, 1, 1)})))),
         {{"arc", -13, -1, -12, 0}, {"line", -11, -1, -10, 0}}},
        {"unequal and negative insert scales",
         Text(Drawing(Join({Insert("C", 10, 0, {{41, "2"}, {42, "1"}}), Insert("C", 0, 10, {{41, "-1"}, {42, "1"}})}),
                      Block("C", Join({{{0, "CIRCLE"}, {8, "0"}, {10, "0"}, {20, "0"}, {40, "1"}}, arc90})))),
         {{"ellipse", 8, -1, 12, 1}, {"open", 10, -1, 12, 0}, {"circle", -1, -11, 1, -9}, {"arc", -1, -11, 0, -10}}},
        {"a MINSERT grid in the insertion's turned frame, its spacing not scaled",
         Text(Drawing(Insert("M", 10, 0, {{41, "2"}, {42, "2"}, {50, "90"}, {70, "3"}, {71, "2"}, {44, "5"}, {45, "2"}}),
                      Block("M", Line(0, 0, 0.5, 0)))),
         {{"line", 10, -1, 10, 0}, {"line", 10, -6, 10, -5}, {"line", 10, -11, 10, -10},
          {"line", 8, -1, 8, 0}, {"line", 8, -6, 8, -5}, {"line", 8, -11, 8, -10}}},
        {"a MINSERT without spacing is one copy",
         Text(Drawing(Insert("M", 0, 0, {{70, "4"}, {71, "3"}}), Block("M", Line(0, 0, 1, 0)))),
         {{"line", 0, 0, 1, 0}}},
        {"a block inserted in another before its definition",
         Text(Drawing(Insert("A", 0, 0), Join({Block("A", Insert("B", 1, 0)), Block("B", Line(0, 0, 2, 0))}))),
         {{"line", 1, 0, 3, 0}}},
        {"the drawing before its blocks",
         Text(Join({{{0, "SECTION"}, {2, "ENTITIES"}}, Insert("A", 5, 0), {{0, "ENDSEC"}, {0, "SECTION"}, {2, "BLOCKS"}},
                    Block("A", Line(0, 0, 1, 0), 1, 0), {{0, "ENDSEC"}, {0, "EOF"}}})),
         {{"line", 4, 0, 5, 0}}},
        {"a polyface mesh as its visible edges", Text(Drawing(polyface)),
         {{"open", 0, -10, 10, 0}, {"open", 0, -10, 10, 0}}},
        {"a polygon mesh as its rows and columns", Text(Drawing(mesh)),
         {{"open", 0, -3, 0, 0}, {"open", 5, -3, 5, 0}, {"open", 10, -3, 10, 0}, {"open", 0, 0, 10, 0},
          {"open", 0, -3, 10, -3}}},
        {"full ellipses written with rounded or shifted parameters",
         Text(Drawing(Join({{{0, "ELLIPSE"}, {8, "0"}, {10, "0"}, {20, "0"}, {11, "4"}, {21, "0"}, {40, "0.5"},
                             {41, "6.59e-17"}, {42, "6.28318530718"}},
                            {{0, "ELLIPSE"}, {8, "0"}, {10, "20"}, {20, "0"}, {11, "0"}, {21, "3"}, {40, "0.5"},
                             {41, "1.5707963267948966"}, {42, "7.853981633974483"}}}))),
         {{"ellipse", -4, -2, 4, 2}, {"ellipse", 18.5, -3, 21.5, 3}}},
        {"an arc from 0 to 360 degrees",
         Text(Drawing({{0, "ARC"}, {8, "0"}, {10, "0"}, {20, "0"}, {40, "2"}, {50, "0"}, {51, "360"}})),
         {{"circle", -2, -2, 2, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SRead r;
        Read(c.text, &r);
        ASSERT_EQ(r.shapes.size(), c.drawn.size());
        for (size_t i = 0; i < c.drawn.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_STREQ(KindOf(r.shapes[i]), c.drawn[i].kind);
            const CRect<double> box = OutlineBox(r.shapes[i]);
            EXPECT_NEAR(box.left, c.drawn[i].left, 1e-6);
            EXPECT_NEAR(box.top, c.drawn[i].top, 1e-6);
            EXPECT_NEAR(box.right, c.drawn[i].right, 1e-6);
            EXPECT_NEAR(box.bottom, c.drawn[i].bottom, 1e-6);
        }
    }
}

TEST_F(DxfReader, TextsComeInByTheirCodePage)
{
    const std::string euro = "\xE2\x82\xAC 5 \xE2\x80\x93 \xC2\xBD";   // "€ 5 – ½"
    struct Case {
        const char* version;
        const char* page;
        std::string bytes;
        std::string text;   // UTF-8
    };
    const Case cases[] = {
        {"AC1009", "ANSI_1252", "\x80 5 \x96 \xBD", euro},
        {"AC1015", "ANSI_1251", "\xCF\xF0\xE8\xE2\xE5\xF2", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},
        {"AC1015", "ANSI_932", "\x93\xFA\x96{", "\xE6\x97\xA5\xE6\x9C\xAC"},
        {"AC1015", "dos850", "\x82t\x82", "\xC3\xA9t\xC3\xA9"},
        // From R2007 on texts are UTF-8, whatever the code page says.
        {"AC1021", "ANSI_1252", euro, euro},
        // A text that is UTF-8 stays so (as these drawings always came in).
        {"AC1015", "ANSI_1252", euro, euro},
        // Without a code page, or with one the reader does not know: Latin-1.
        {"AC1009", nullptr, "\xE9t\xE9", "\xC3\xA9t\xC3\xA9"},
        {"AC1009", "ANSI_99999", "\xE9t\xE9", "\xC3\xA9t\xC3\xA9"},
        // Special characters and code points.
        {"AC1015", "ANSI_1252", "45%%d %%P0.1 %%c8 caf\\U+00E9 \\U+00zz 100%%%",
         "45\xC2\xB0 \xC2\xB1" "0.1 \xC3\x98" "8 caf\xC3\xA9 \\U+00zz 100%"},
        // A byte the code page does not hold.
        {"AC1015", "ANSI_1253", "a\xAA", "a\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.page ? c.page : "-") + " " + c.bytes);
        SRead r;
        Read(CodePageText(c.version, c.page, c.bytes), &r);
        ASSERT_EQ(r.shapes.size(), 1u);
        auto* text = dynamic_cast<CTextDisp*>(r.shapes[0]);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->GetText().utf8_string(), c.text);
    }
}

TEST_F(DxfReader, MirroredTextReadsForwardsOverItsPlace)
{
    // Mirrored, the text lies left of its insertion point: it ends there instead of starting.
    SRead r;
    Read(Text(Drawing(Join({{{0, "TEXT"}, {8, "0"}, {10, "5"}, {20, "20"}, {40, "2"}, {1, "abc"}}, kMirror,
                            {{0, "TEXT"}, {8, "0"}, {10, "5"}, {20, "20"}, {40, "2"}, {1, "abc"}, {50, "90"}}}))),
         &r);
    ASSERT_EQ(r.shapes.size(), 2u);
    auto* mirrored = dynamic_cast<CTextDisp*>(r.shapes[0]);
    auto* plain = dynamic_cast<CTextDisp*>(r.shapes[1]);
    ASSERT_TRUE(mirrored && plain);
    EXPECT_EQ(mirrored->GetRefPos(), CPt2D<double>(-5, -21));
    EXPECT_EQ(mirrored->GetHorAlign(), HorAlignRight);
    EXPECT_NEAR(std::remainder(mirrored->GetAngle(), kTwoPi), 0, 1e-12);
    EXPECT_EQ(mirrored->GetFontInfo().nPointSize, 2);
    EXPECT_LE(mirrored->BoundingRect().right, -5 + 1e-9);
    EXPECT_EQ(plain->GetHorAlign(), HorAlignLeft);
    EXPECT_NEAR(plain->GetRefPos().x, 4, 1e-12);
    EXPECT_NEAR(plain->GetRefPos().y, -20, 1e-12);
}

TEST_F(DxfReader, StackedOutlinesFormPartsWithinTheirBudget)
{
    const auto circle = [](double r) {
        return Pairs{{0, "CIRCLE"}, {8, "0"}, {10, "50"}, {20, "50"}, {40, std::to_string(r)}};
    };
    const std::string stderrOfBudget =
        "[CDxf::GenPartOneLayer] The outlines of a layer lie over each other too often to be formed into parts; "
        "they are left as outlines.\n";
    // Rings of 30 sizes around one centre: every ring holds the smaller ones, 15 parts with a hole.
    Pairs rings;
    for (int k = 1; k <= 30; ++k)
        rings = Join({rings, circle(10 * k)});
    SRead ordinary;
    testing::internal::CaptureStderr();
    Read(Text(Drawing(rings)), &ordinary, true);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(OfClass<CPart>(ordinary).size(), 15u);

    // 100 circles whose radii differ by a hundredth: each lies in every bigger one, too close to
    // it for the box test, so each pair is compared vertex by vertex, through an index of the
    // bigger one's edges: 50 parts with a hole.
    Pairs stack;
    for (int k = 0; k < 100; ++k)
        stack = Join({stack, circle(10 + 0.01 * k)});
    SRead close;
    testing::internal::CaptureStderr();
    Read(Text(Drawing(stack)), &close, true);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(OfClass<CPart>(close).size(), 50u);

    // A square of four lines stacked 100 times in a block, inserted over a sheet: the lines join
    // into stacked copies of one outline, each a part of its own, tested once for all (a drawing
    // of this kind, 96,000 lines from 13 KB, took seconds and then stayed outlines).
    Pairs square = Join({Line(0, 0, 10, 0), Line(10, 0, 10, 10), Line(10, 10, 0, 10), Line(0, 10, 0, 0)});
    Pairs hundred;
    for (int k = 0; k < 100; ++k)
        hundred = Join({hundred, Insert("SQ", 0, 0)});
    Pairs sheet;
    for (int k = 0; k < 24; ++k)
        sheet = Join({sheet, Insert("STACK", 20 * (k % 6), 20 * (k / 6))});
    SRead stacked;
    testing::internal::CaptureStderr();
    Read(Text(Drawing(sheet, Join({Block("SQ", square), Block("STACK", hundred)}))), &stacked, true);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_EQ(OfClass<CPart>(stacked).size(), 2400u);
    EXPECT_EQ(stacked.shapes.size(), 2400u);

    // The same circles with a budget for a tenth of that work: kept as they are, with a message.
    SRead plain;
    Read(Text(Drawing(stack)), &plain);
    double budget = 1e5;
    testing::internal::CaptureStderr();
    CDxf::GenPartAllLayer(&plain.shapes, plain.dxf.Layers(), &budget);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), stderrOfBudget);
    EXPECT_EQ(OfClass<CCircleDisp>(plain).size(), 100u);
    EXPECT_TRUE(OfClass<CPart>(plain).empty());
}

TEST_F(DxfReader, BlocksInAnyOrderStayBounded)
{
    // Blocks that insert each other, defined after their insertions: a cycle is cut where it
    // closes, a chain longer than the depth limit loses its
    // deepest insertions, and an insert bomb through later definitions is counted and refused
    // before it expands.
    SRead cycle;
    Read(Text(Drawing(Insert("A", 0, 0), Join({Block("A", Join({Line(0, 0, 1, 0), Insert("B", 0, 1)})),
                                                Block("B", Join({Line(0, 0, 2, 0), Insert("A", 0, 1)}))}))),
         &cycle);
    EXPECT_EQ(OfClass<CLineDisp>(cycle).size(), 2u);

    Pairs chain;
    const int deep = CDxf::kMaxBlockDepth + 5;
    for (int k = deep; k >= 1; --k)
        chain = Join({chain, Block("D" + std::to_string(k), Insert("D" + std::to_string(k - 1), 0, 0))});
    chain = Join({chain, Block("D0", Line(0, 0, 1, 0))});
    SRead chained;
    CReportCapture said;
    Read(Text(Drawing(Join({Insert("D" + std::to_string(CDxf::kMaxBlockDepth), 0, 0),
                            Insert("D" + std::to_string(deep), 0, 0)}),
                      chain)),
         &chained);
    EXPECT_EQ(chained.shapes.size(), 1u);
    EXPECT_FALSE(said.Lines().empty());

    // 3000 lines in a block, inserted 3000 times through a block defined before it.
    std::string bomb = "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nOUTER\n";
    for (int i = 0; i < 3000; ++i)
        bomb += "0\nINSERT\n2\nINNER\n";
    bomb += "0\nENDBLK\n0\nBLOCK\n2\nINNER\n";
    for (int i = 0; i < 3000; ++i)
        bomb += "0\nLINE\n10\n" + std::to_string(i) + "\n20\n0\n11\n0\n21\n1\n";
    bomb += "0\nENDBLK\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nINSERT\n2\nOUTER\n0\nENDSEC\n0\nEOF\n";
    SRead refused;
    Read(bomb, &refused);
    EXPECT_FALSE(refused.ok);
    EXPECT_TRUE(refused.dxf.TooManyEntities());

    // The count the refusal rests on: later definitions, grids, polyface and mesh faces.
    struct Case { const char* name; std::string text; long long expected; };
    const Case cases[] = {
        {"later definition", Text(Drawing(Insert("A", 0, 0), Join({Block("A", Join({Insert("B", 0, 0), Insert("B", 1, 0)})),
                                                                   Block("B", Join({Line(0, 0, 1, 0), Line(0, 0, 0, 1)}))}))),
         4},
        {"grid", Text(Drawing(Insert("B", 0, 0, {{70, "3"}, {71, "4"}, {44, "1"}, {45, "1"}}), Block("B", Line(0, 0, 1, 0)))), 12},
        {"grid without spacing", Text(Drawing(Insert("B", 0, 0, {{70, "3"}, {71, "4"}}), Block("B", Line(0, 0, 1, 0)))), 1},
        {"cycle", Text(Drawing(Insert("A", 0, 0), Join({Block("A", Join({Line(0, 0, 1, 0), Insert("B", 0, 0)})),
                                                        Block("B", Join({Line(0, 0, 1, 0), Insert("A", 0, 0)}))}))),
         2},
        {"polyface", Text(Drawing(Join({{{0, "POLYLINE"}, {70, "64"}}, {{0, "VERTEX"}, {70, "192"}}, {{0, "VERTEX"}, {70, "192"}},
                                        {{0, "VERTEX"}, {70, "128"}}, {{0, "VERTEX"}, {70, "128"}}, {{0, "SEQEND"}}}))),
         4},
        {"polygon mesh", Text(Drawing(Join({{{0, "POLYLINE"}, {70, "16"}, {71, "2"}, {72, "3"}}, {{0, "VERTEX"}},
                                            {{0, "VERTEX"}}, {{0, "VERTEX"}}, {{0, "VERTEX"}}, {{0, "VERTEX"}},
                                            {{0, "VERTEX"}}, {{0, "SEQEND"}}}))),
         5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::istringstream in(c.text);
        EXPECT_EQ(CDxf::CountEntities(in, 100), c.expected);
    }
}

namespace {

// The lengths of the lines of a list, sorted: the lines of each block below are told apart by
// their length.
std::vector<double> LineLengths(const std::vector<CShape*>& shapes)
{
    std::vector<double> lengths;
    for (const CShape* s : shapes)
        if (const auto* l = dynamic_cast<const CLineDisp*>(s))
            lengths.push_back(std::round(l->m_Line.Length() * 1e6) / 1e6);
    std::sort(lengths.begin(), lengths.end());
    return lengths;
}

}  // namespace

TEST_F(DxfReader, BlocksInsertingEachOtherComeInOnceUpToWhereTheCycleCloses)
{
    // Block A's own line is 1 long, B's 2, C's 3, D's 4, the drawing's own 5. Every block's own
    // shapes come in once wherever an expansion passes it; only the insertion that comes back to
    // a block being expanded is left out, and one log line names the block where it closed. A
    // block of a cycle is expanded where something outside the cycle inserts it; the others
    // keep the shapes of their own definition.
    const auto own = [](double length) { return Line(0, 0, length, 0); };
    const auto blocks = [](std::initializer_list<Pairs> parts) {
        return Text(Join({{{0, "SECTION"}, {2, "BLOCKS"}}, Join(parts), {{0, "ENDSEC"}}}));
    };
    const auto entities = [](const Pairs& p) {
        return Text(Join({{{0, "SECTION"}, {2, "ENTITIES"}}, p, {{0, "ENDSEC"}}}));
    };
    const Pairs ab = Join({Block("A", Join({own(1), Insert("B", 0, 5)})), Block("B", Join({own(2), Insert("A", 0, 5)}))});
    struct Case {
        const char* name;
        std::string text;
        std::vector<double> drawn;               // the drawing's lines
        std::vector<std::vector<double>> held;   // each block's group, in block order
        std::vector<std::string> named;          // the blocks the log names, in order
        std::vector<std::string> tooDeep = {};   // insertions left out as nested too deep, logged first
    };
    // Cycles inserting cycles (Ak and Bk insert each other, Bk inserts A(k+1)): each cycle is
    // expanded within the one before, down to the depth limit, where the insertion is left out;
    // the cycles below keep their own shapes, so the last one's line (2) never comes in.
    const int chained = CDxf::kMaxBlockDepth + 3;
    Pairs chainBlocks;
    std::vector<std::vector<double>> chainHeld;
    std::vector<std::string> chainNamed;
    for (int k = 0; k < chained; ++k) {
        const std::string a = "A" + std::to_string(k), b = "B" + std::to_string(k);
        const bool last = k + 1 == chained;
        chainBlocks = Join({chainBlocks, Block(a, Join({k == 0 ? own(1) : last ? own(2) : Pairs(), Insert(b, 0, 0)})),
                            Block(b, Join({Insert(a, 0, 0), last ? Pairs() : Insert("A" + std::to_string(k + 1), 0, 0)}))});
        chainHeld.push_back(k == 0 ? std::vector<double>{1} : last ? std::vector<double>{2} : std::vector<double>{});
        chainHeld.push_back({});
        if (k <= CDxf::kMaxBlockDepth)
            chainNamed.insert(chainNamed.begin(), a);
    }
    for (int k = CDxf::kMaxBlockDepth + 1; k < chained; ++k)
        chainNamed.push_back("A" + std::to_string(k));
    const Case cases[] = {
        {"A and B insert each other", blocks({ab}) + entities(Insert("A", 0, 0)), {1, 2}, {{1, 2}, {2}}, {"A"}},
        {"drawn before their definitions", entities(Insert("B", 0, 0)) + blocks({ab}), {1, 2}, {{1}, {1, 2}}, {"B"}},
        {"A, B, C round, the line in C",
         blocks({Block("A", Insert("B", 0, 0)), Block("B", Insert("C", 0, 0)),
                 Block("C", Join({own(3), Insert("A", 0, 0)}))}) + entities(Insert("A", 0, 0)),
         {3}, {{3}, {}, {3}}, {"A"}},
        {"A, B, C round, a line in each",
         blocks({Block("A", Join({own(1), Insert("B", 0, 1)})), Block("B", Join({own(2), Insert("C", 0, 1)})),
                 Block("C", Join({own(3), Insert("A", 0, 1)}))}) +
             entities(Join({Insert("A", 0, 0), Insert("C", 0, 9)})),
         {1, 1, 2, 2, 3, 3}, {{1, 2, 3}, {2}, {1, 2, 3}}, {"A"}},
        {"a block inserting itself", blocks({Block("A", Join({own(1), Insert("A", 3, 0)}))}) + entities(Insert("A", 0, 0)),
         {1}, {{1}}, {"A"}},
        {"a cycle the drawing does not reach", blocks({ab}) + entities(own(5)), {5}, {{1}, {2}}, {"A"}},
        {"a block inserting a cycle",
         blocks({Block("D", Join({own(4), Insert("A", 0, 0), Insert("B", 0, 0)})), ab}) + entities(Insert("D", 0, 0)),
         {1, 1, 2, 2, 4}, {{1, 1, 2, 2, 4}, {1, 2}, {1, 2}}, {"A"}},
        {"a cycle inserting another",
         blocks({Block("A", Join({own(1), Insert("B", 0, 1), Insert("C", 0, 2)})), Block("B", Join({own(2), Insert("A", 0, 1)})),
                 Block("C", Join({own(3), Insert("D", 0, 1)})), Block("D", Join({own(4), Insert("C", 0, 1)}))}) +
             entities(Insert("A", 0, 0)),
         {1, 2, 3, 4}, {{1, 2, 3, 4}, {2}, {3, 4}, {4}}, {"C", "A"}},
        {"cycles inserting cycles beyond the depth limit", blocks({chainBlocks}) + entities(Insert("A0", 0, 0)), {1},
         chainHeld, chainNamed, {"A" + std::to_string(CDxf::kMaxBlockDepth + 1)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CReportCapture said;
        SRead r;
        Read(c.text + "0\nEOF\n", &r);
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(LineLengths(r.shapes), c.drawn);
        ASSERT_EQ(r.dxf.Blocks().size(), c.held.size());
        for (size_t b = 0; b < c.held.size(); ++b)
            EXPECT_EQ(LineLengths(r.dxf.Blocks()[b].group->Members()), c.held[b]) << r.dxf.Blocks()[b].name;
        ASSERT_EQ(said.Lines().size(), c.tooDeep.size() + c.named.size());
        for (size_t i = 0; i < said.Lines().size(); ++i)
            EXPECT_EQ(said.Lines()[i].function, "CDxf::Read");
        for (size_t i = 0; i < c.tooDeep.size(); ++i)
            EXPECT_EQ(said.Lines()[i].message, "Blocks nested too deep; an insertion of \"" + c.tooDeep[i] + "\" is left out.");
        for (size_t i = 0; i < c.named.size(); ++i)
            EXPECT_EQ(said.Lines()[c.tooDeep.size() + i].message,
                      "The block \"" + c.named[i] + "\" inserts itself; the insertion that closes the cycle is left out.");
    }
}

TEST_F(DxfReader, BinaryDrawingIsRefusedWithAReason)
{
    CReportCapture said;
    SRead r;
    Read(std::string("AutoCAD Binary DXF\r\n\x1a\0", 22) + std::string("\x00\x00SECTION\0", 10), &r);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.shapes.empty());
    ASSERT_EQ(said.Lines().size(), 1u);
    EXPECT_EQ(said.Lines()[0].function, "CDxf::Read");
    EXPECT_EQ(said.Lines()[0].message, "This is a binary DXF file; only ASCII DXF drawings are read.");
}

TEST_F(DxfReader, ManyBlocksAreFoundByTheirNames)
{
    // 3000 blocks of one line each (block k's line is k + 1 long), a second definition of B7
    // that the first one shadows, a block without a name, and 500 insertions over them, one of
    // a block defined after the insertions: every insertion places its own block's line.
    const int blocks = 3000;
    const auto append = [](Pairs* to, const Pairs& p) { to->insert(to->end(), p.begin(), p.end()); };
    Pairs defs;
    for (int k = 0; k < blocks; ++k)
        append(&defs, Block("B" + std::to_string(k), Line(0, 0, k + 1, 0)));
    append(&defs, Block("B7", Line(0, 0, 100000, 0)));
    append(&defs, Block("", Line(0, 0, 7, 0)));
    Pairs inserts;
    std::vector<double> expected;
    for (int k = 0; k < 500; ++k) {
        const int b = (k * 7919) % blocks;
        append(&inserts, Insert("B" + std::to_string(b), k, 0));
        expected.push_back(b + 1);
    }
    append(&inserts, Insert("B7", 0, 5));
    append(&inserts, Insert("LATE", 0, 6));
    expected.push_back(8);
    expected.push_back(4321);
    Pairs text = Drawing(inserts, defs);
    text.insert(text.end() - 1, {{0, "SECTION"}, {2, "BLOCKS"}});
    const Pairs late = Block("LATE", Line(0, 0, 4321, 0));
    text.insert(text.end() - 1, late.begin(), late.end());
    text.insert(text.end() - 1, {0, "ENDSEC"});
    SRead r;
    Read(Text(text), &r);
    ASSERT_TRUE(r.ok);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(LineLengths(r.shapes), expected);
    EXPECT_EQ(r.dxf.Blocks().size(), size_t(blocks + 2));
}

TEST_F(DxfReader, BulgesBeyondAnyDrawingAreDrawnStraight)
{
    // An open polyline closed by the closing step, its first edge bulged: a bulge the arc of
    // which fits a drawing keeps its arc; one whose arc would need a million segments or more
    // (10^8 units of arc: a bulge of 10^12 on a chord of 10 asks for a radius of 2.5 * 10^12)
    // is a straight edge.
    struct Case { const char* bulge; size_t vertices; };
    const Case cases[] = {
        {"0", 3},
        {"1", 3 + 35},             // a half circle of radius 5: 36 segments of 5 degrees, 35 between
        {"1e5", 3 + 15707},        // radius 2.5 * 10^5: 15708 segments of 100 units
        {"1e12", 3},
        {"2e7", 3},                // radius 5 * 10^7, 3.1 * 10^8 units of arc
        {"inf", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bulge);
        const Pairs poly = {{0, "LWPOLYLINE"}, {8, "0"}, {90, "3"}, {70, "0"}, {10, "0"}, {20, "0"}, {42, c.bulge},
                            {10, "10"}, {20, "0"}, {10, "0"}, {20, "0.0001"}};
        std::ofstream(folder.Path("in.dxf"), std::ios::binary) << Text(Drawing(poly));
        SRead r;
        r.ok = r.dxf.Read(folder.WPath("in.dxf").c_str(), false, true, false, false, &r.shapes);
        ASSERT_TRUE(r.ok);
        const std::vector<CPolyDisp*> polys = OfClass<CPolyDisp>(r);
        ASSERT_EQ(polys.size(), 1u);
        EXPECT_TRUE(polys[0]->IsClosed());
        const std::vector<CPt2D<double>>& v = polys[0]->GetPolygon().VtxVec();
        EXPECT_EQ(v.size(), c.vertices);
        // Nothing lies beyond the arc a drawing can hold.
        for (const CPt2D<double>& p : v)
            ASSERT_LT(std::max(std::fabs(p.x), std::fabs(p.y)), 1e6);
    }
}
