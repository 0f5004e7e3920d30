// Drawing export of the shape manager: DXF R12 read back by our own reader, SVG parsed as XML,
// STL of the closed outlines, and the manager left as it was.
#include "Foundation/ColorTable.h"
#include "Foundation/ExternalTools.h"
#include "Foundation/TempFiles.h"
#include "Shape/Shape.h"
#include "ShapeTestSupport.h"

#include <gtest/gtest.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>

#include <filesystem>
#include <set>
#include <cctype>
#include <cstdint>
#include <cstring>

using namespace QOR;
using QOR::Test::ReadBytes;
using QOR::Test::TempFolder;
using shape_test::DxfPairs;
using shape_test::DxfValues;

namespace {


// A copy of the three layer fields the export could disturb. The defaulted comparison goes field
// by field, so two snapshots can be compared as whole vectors.
struct SLayerState {
    bool visible;
    int colour;
    std::string name;
    bool operator==(const SLayerState&) const = default;
};

// Copies the table by value and in order, so a later change to the manager's layers cannot reach
// the snapshot, and a reordered table counts as a change too.
std::vector<SLayerState> LayerState(const CDispMgr& mgr)
{
    std::vector<SLayerState> out;
    for (const SLayer& l : mgr.GetLayerTable())
        out.push_back({l.bVisible, l.nColor, l.strName});
    return out;
}

}  // namespace

TEST(DrawingExport, DxfKeepsTheDrawingAndReadsBack)
{
    SColorTable::Initialize();
    TempFolder folder("wexlo-export");
    ASSERT_TRUE(folder.Ok());
    CDispMgr mgr;
    // The height of 100 matters below: the export writes y as 100 - y, and the same 100 is added
    // back after reading.
    mgr.SetCanvSize(200, 100);
    // A hidden layer, two names that become one R12 name, a name with nothing valid, colour 0.
    const SLayer layers[] = {SLayer(true, 7, "0"), SLayer(false, 1, "cut lines"), SLayer(true, 0, "cut_lines"),
                             SLayer(true, 300, "\xc3\xa4\xc3\xb6")};
    mgr.SetLayerTable(layers, 4);
    mgr.AddLine(CLine2D<double>(1, 2, 30, 4), SColor(255, 0, 0), true);
    mgr.GetPtr(0)->SetLayer(1);
    mgr.AddCircle(CCircle<double>(50, 60, 7.5), SColor(0, 0, 0), true);
    mgr.GetPtr(1)->SetLayer(2);
    mgr.Add(new CArcDisp(CArc<double>(CPt2D<double>(120, 30), 10, 0.25, 2), SColor(0, 255, 0), true));
    mgr.GetPtr(2)->SetLayer(3);
    const std::vector<CPt2D<double>> square = {{10, 10}, {20, 10}, {20, 20}, {10, 20}};
    // One bulge per vertex, for the edge that starts there: the 0.5 at index 1 curves the edge
    // from (20, 10) to (20, 20) through 4 * atan(0.5), about 106 degrees.
    mgr.Add(new CPolyDisp(square, {0, 0.5, 0, 0}, true, SColor(0, 0, 255), true));
    // Taken after the last change to the layers and before the save, so a difference afterwards
    // can only come from the export.
    const std::vector<SLayerState> before = LayerState(mgr);

    mgr.SaveDXF(folder.WPath("d.dxf").c_str());
    EXPECT_EQ(LayerState(mgr), before);
    const std::string text = ReadBytes(folder.WPath("d.dxf"));
    const auto pairs = DxfPairs(text);
    ASSERT_GE(pairs.size(), 10u);
    EXPECT_EQ(pairs[0], std::make_pair(999, std::string("Creator: QOR++")));
    EXPECT_EQ(pairs.back(), std::make_pair(0, std::string("EOF")));
    EXPECT_NE(text.find("9\n$ACADVER\n1\nAC1009\n"), std::string::npos);
    // The audit runs only where the external tool is found; elsewhere the checks on the text and
    // the read-back stand alone.
    if (QOR::Test::HaveTool(QOR::Test::kAuditProbe)) {
        EXPECT_EQ(QOR::Test::AuditDXF(folder.Path("d.dxf")), 0) << "the DXF library's audit found errors";
    }
    EXPECT_NE(text.find("9\n$EXTMAX\n10\n200\n20\n100\n"), std::string::npos);

    // The layer table: unique valid names, colours a layer can have.
    std::vector<std::string> names;
    std::vector<std::string> colours;
    for (size_t i = 0; i + 1 < pairs.size(); ++i) {
        // The code 0 tells a layer record from the table's own name, which is the pair 2, LAYER.
        if (pairs[i] == std::make_pair(0, std::string("LAYER")) && pairs[i + 1].first == 2) {
            names.push_back(pairs[i + 1].second);
            // Relies on the order of a layer record: 0, 2 (name), 70 (flags), 62 (colour), so the
            // colour stands two pairs after the name.
            colours.push_back(pairs[i + 3].second);
        }
    }
    ASSERT_EQ(names.size(), 4u);
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 4u);
    // "cut lines" comes first and takes the plain R12 name; the layer already called "cut_lines"
    // has to give way to another one, kept in names[2].
    EXPECT_EQ(names[1], "cut_lines");
    for (const std::string& n : names) {
        EXPECT_FALSE(n.empty());
        // The cast is needed because isalnum is undefined for negative values, which bytes of a
        // UTF-8 name become where char is signed.
        for (char c : n)
            EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '$' || c == '-' || c == '_' ||
                        static_cast<unsigned char>(c) >= 0x80)
                << n;
    }
    // The hidden layer is written with a plain 1, not the negative number that marks a layer as
    // off in DXF; 0 and 300 both become 7.
    EXPECT_EQ(colours, (std::vector<std::string>{"7", "1", "7", "7"}));

    // Our reader finds the same geometry (y flipped about the canvas height) on the same layers.
    CDxf dxf;
    std::vector<CShape*> read;
    // With all four flags false the reader does none of its preparation, so the shapes come back
    // one for one and in the order they were added.
    ASSERT_TRUE(dxf.Read(folder.WPath("d.dxf").c_str(), false, false, false, false, &read));
    ASSERT_EQ(read.size(), 4u);
    // The reader negates y: the line's y of 2 is written as 98, read as -98, and is 2 again after
    // adding 100.
    for (CShape* s : read)
        s->Offset(CPt2D<double>(0, 100));
    auto* line = dynamic_cast<CLineDisp*>(read[0]);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->m_Line, CLine2D<double>(1, 2, 30, 4));
    // A read shape's layer is an index into the reader's own table, not the manager's, so layers
    // are compared by name.
    EXPECT_EQ(dxf.Layers()[size_t(line->GetLayer())].strName, "cut_lines");
    auto* circle = dynamic_cast<CCircleDisp*>(read[1]);
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(circle->GetCircle().centre, CPt2D<double>(50, 60));
    EXPECT_EQ(circle->GetCircle().radius, 7.5);
    EXPECT_EQ(dxf.Layers()[size_t(circle->GetLayer())].strName, names[2]);
    auto* arc = dynamic_cast<CArcDisp*>(read[2]);
    ASSERT_NE(arc, nullptr);
    EXPECT_NEAR(Distance(arc->GetArc().centre, CPt2D<double>(120, 30)), 0, 1e-9);
    EXPECT_NEAR(arc->GetArc().startAngle, 0.25, 1e-5);
    // Angles are written in degrees with six digits: 2 radians, 114.591559 degrees, becomes
    // 114.592, about 8e-6 radians off. A tighter tolerance would fail.
    EXPECT_NEAR(arc->GetArc().endAngle, 2, 1e-5);
    auto* poly = dynamic_cast<CPolyDisp*>(read[3]);
    ASSERT_NE(poly, nullptr);
    EXPECT_TRUE(poly->IsClosed());
    EXPECT_EQ(poly->GetBulges(), (std::vector<double>{0, 0.5, 0, 0}));
    for (CShape* s : read)
        delete s;

    // Without layers the file gets layer "0" in colour 255; the manager still has none.
    CDispMgr bare;
    bare.SetCanvSize(10, 10);
    bare.AddLine(CLine2D<double>(0, 0, 1, 1), SColor(0, 0, 0), true);
    bare.SaveDXF(folder.WPath("e.dxf").c_str());
    EXPECT_TRUE(bare.GetLayerTable().empty());
    EXPECT_NE(ReadBytes(folder.WPath("e.dxf")).find("0\nLAYER\n2\n0\n70\n0\n62\n255\n6\nCONTINUOUS\n"), std::string::npos);
}

TEST(DrawingExport, SvgIsXmlInMillimetres)
{
    NEED_TOOLKIT();
    SColorTable::Initialize();
    TempFolder folder("wexlo-export");
    ASSERT_TRUE(folder.Ok());
    CDispMgr mgr;
    // The test sets no canvas size of its own; the 200 x 100 expected below is the size in force
    // after this call.
    shape_test::FillEveryKind(&mgr);
    // Holds the characters XML reserves and one outside ASCII. A bare < or & would already make
    // the parse below fail.
    mgr.AddText(wxString(L"<&> \"\u00e4\""), CPt2D<double>(5, 5), 0, HorAlignLeft, VerAlignTop, SColor(0, 0, 0), true);
    EXPECT_TRUE(mgr.SaveSVG(folder.WPath("d.svg").c_str()));
    const std::string text = ReadBytes(folder.WPath("d.svg"));
    EXPECT_EQ(text.substr(text.size() - 6), "</svg>");
    // The stream reads straight from the string's buffer, so text has to outlive it.
    wxMemoryInputStream stream(text.data(), text.size());
    wxXmlDocument xml;
    ASSERT_TRUE(xml.Load(stream)) << text;
    const wxXmlNode* root = xml.GetRoot();
    EXPECT_EQ(root->GetName(), "svg");
    EXPECT_EQ(root->GetAttribute("width"), "200mm");
    EXPECT_EQ(root->GetAttribute("height"), "100mm");
    // The same numbers as the width and height in millimetres, which makes one user unit one
    // millimetre.
    EXPECT_EQ(root->GetAttribute("viewBox"), "0 0 200 100");
    EXPECT_EQ(root->GetAttribute("xmlns"), "http://www.w3.org/2000/svg");
    int elements = 0;
    bool escapedText = false;
    for (const wxXmlNode* n = root->GetChildren(); n; n = n->GetNext()) {
        if (n->GetType() != wxXML_ELEMENT_NODE)
            continue;
        ++elements;
        // The parser has resolved the entities by now, so the content must equal the original
        // characters, not their escaped form.
        if (n->GetName() == "text" && n->GetNodeContent().Contains(wxString(L"<&> \"\u00e4\"")))
            escapedText = true;
    }
    EXPECT_GT(elements, mgr.GetCount());
    EXPECT_TRUE(escapedText);

    CDispMgr empty;
    // With nothing to draw, both exports must fail before they create a file, as the existence
    // checks confirm.
    EXPECT_FALSE(empty.SaveSVG(folder.WPath("none.svg").c_str()));
    EXPECT_FALSE(empty.SaveDXF(folder.WPath("none.dxf").c_str()));
    EXPECT_FALSE(std::filesystem::exists(folder.Path("none.svg")));
    EXPECT_FALSE(std::filesystem::exists(folder.Path("none.dxf")));
    testing::internal::CaptureStderr();
    // The folder no/such does not exist, so opening the file fails. The SVG save goes first
    // because its message is expected at the very start of the captured output.
    EXPECT_FALSE(mgr.SaveSVG(folder.WPath("no/such/d.svg").c_str()));
    EXPECT_FALSE(mgr.SaveDXF(folder.WPath("no/such/d.dxf").c_str()));
    EXPECT_FALSE(mgr.SaveSTL(folder.WPath("no/such/d.stl").c_str(), 3));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind("[CDispMgr::SaveSVG] Failed to save: ", 0), 0u) << err;
    EXPECT_NE(err.find("\n[CDispMgr::SaveDXF] Failed to save: "), std::string::npos) << err;
}

TEST(DrawingExport, StlOfTheClosedOutlines)
{
    SColorTable::Initialize();
    TempFolder folder("wexlo-export");
    ASSERT_TRUE(folder.Ok());
    CDispMgr lines;
    lines.SetCanvSize(50, 50);
    lines.AddLine(CLine2D<double>(0, 0, 10, 10), SColor(0, 0, 0), true);
    // A single open line encloses nothing, so there is no outline to raise into a solid and no
    // file is left behind.
    EXPECT_FALSE(lines.SaveSTL(folder.WPath("l.stl").c_str(), 3));
    EXPECT_FALSE(std::filesystem::exists(folder.Path("l.stl")));

    CDispMgr mgr;
    mgr.SetCanvSize(50, 50);
    mgr.AddRect(CRect<double>(0, 0, 10, 10), SColor(0, 0, 0), true);
    mgr.AddCircle(CCircle<double>(30, 30, 5), SColor(0, 0, 0), true);
    EXPECT_TRUE(mgr.SaveSTL(folder.WPath("m.stl").c_str(), 3));
    // Outlines are formed for the export only: the manager must still hold its two shapes, the
    // first of them still a rectangle.
    EXPECT_EQ(mgr.GetCount(), 2);
    EXPECT_NE(dynamic_cast<CRectDisp*>(mgr.GetPtr(0)), nullptr);
    const std::string stl = ReadBytes(folder.WPath("m.stl"));
    // A binary STL starts with an 80-byte header and a 4-byte facet count; this guards the read at
    // offset 80.
    ASSERT_GT(stl.size(), 84u);
    uint32_t facets = 0;
    std::memcpy(&facets, stl.data() + 80, 4);
    EXPECT_GT(facets, 0u);
    // Each facet takes 50 bytes: twelve 4-byte floats and a 2-byte attribute. Twelve facets, for
    // example, give 84 + 600 = 684 bytes.
    EXPECT_EQ(stl.size(), 84u + 50u * facets);
}

TEST(DrawingExport, NestItems)
{
    CDispMgr mgr;
    const std::vector<CPt2D<double>> outer = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const std::vector<CPt2D<double>> inner = {{2, 2}, {4, 2}, {4, 4}};
    CGroupDisp* g = new CGroupDisp;
    // The loose line has no area; the item's ring must come from the two closed polygons alone.
    g->Add(new CLineDisp(CLine2D<double>(0, 0, 1, 1), SColor(0, 0, 0), true));
    g->Add(new CPolyDisp(outer, true, SColor(0, 0, 0), true));
    g->Add(new CPolyDisp(inner, true, SColor(0, 0, 0), true));
    mgr.Add(g);
    mgr.Add(new CPolyDisp(outer, false, SColor(0, 0, 0), true));
    mgr.AddCircle(CCircle<double>(5, 5, 2), SColor(0, 0, 0), true);
    CPart* part = new CPart;
    part->Add(new CRingDisp(CRing2D<double>(outer), SColor(0, 0, 0), true));
    mgr.Add(part);
    CRing2D<double> ring;
    // Items go by their index in the manager: 0 the group, 1 the open polygon, 2 the circle, 3 the
    // part.
    ASSERT_TRUE(mgr.GetNestItem(0, &ring));
    EXPECT_EQ(ring.ORim(), outer);
    ASSERT_EQ(ring.CountIRim(), 1);
    // Both rims come back vertex for vertex, so the hole keeps its direction although it runs the
    // same way round as the outer rim.
    EXPECT_EQ(ring.IRim(0), inner);
    EXPECT_FALSE(mgr.GetNestItem(1, &ring));
    // The ring still held the group's outline from the call before, so this shows that a failed
    // call empties it.
    EXPECT_TRUE(ring.ORim().empty());
    ASSERT_TRUE(mgr.GetNestItem(2, &ring));
    EXPECT_GT(ring.ORim().size(), 8u);
    ASSERT_TRUE(mgr.GetNestItem(3, &ring));
    EXPECT_EQ(ring.ORim(), outer);
    // The manager holds four items, so 4 is the first index past the end; it and -1 must be
    // refused.
    EXPECT_FALSE(mgr.GetNestItem(4, &ring));
    EXPECT_FALSE(mgr.GetNestItem(-1, &ring));
}
