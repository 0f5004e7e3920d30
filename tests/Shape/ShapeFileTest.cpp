// Shape-file records and body: the round trip of every shape kind, the grammar's edge cases and
// malformed or cut files.
#include "Foundation/ColorTable.h"
#include "Foundation/TempFiles.h"
#include "Shape/Shape.h"
#include "OutputCapture.h"
#include "ShapeTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <sys/stat.h>
#include <typeinfo>

using namespace QOR;
using QOR::Test::ReadBytes;
using QOR::Test::TempFolder;
using QOR::Test::WriteBytes;

namespace {


// The shapes of a body text; the list owns them.
struct SReadList {
    std::vector<CShape*> shapes;
    int count = 0;
    ~SReadList()
    {
        for (CShape* s : shapes)
            delete s;
    }
};

std::unique_ptr<SReadList> Read(const std::string& body, int infoSize = 5)
{
    auto list = std::make_unique<SReadList>();
    std::istringstream in(body);
    list->count = CShape::ReadSHP(in, &list->shapes, infoSize);
    return list;
}

std::string Body(const CDispMgr& mgr)
{
    return shape_test::Capture([&](std::ofstream& o) { mgr.WriteSHP(o); });
}

template <class T>
T* As(CShape* s)
{
    return dynamic_cast<T*>(s);
}

}  // namespace

TEST(ShapeFile, EveryKindRoundTrips)
{
    NEED_TOOLKIT();
    SColorTable::Initialize();
    TempFolder one("wexlo-shpfile"), two("wexlo-shpfile");
    ASSERT_TRUE(one.Ok() && two.Ok());
    CDispMgr mgr;
    shape_test::FillEveryKind(&mgr);
    ASSERT_TRUE(SaveSHP(one.WPath("d.shp").c_str(), &mgr));

    CDispMgr back;
    back.AddText(wxString("old"));
    ASSERT_TRUE(OpenSHP(one.WPath("d.shp").c_str(), &back));
    ASSERT_EQ(back.GetCount(), mgr.GetCount());
    EXPECT_EQ(back.GetCanvWidth(), 200);
    EXPECT_EQ(back.GetCanvHeight(), 100);
    EXPECT_EQ(back.GetCanvColor(), SColor(10, 20, 30));
    ASSERT_EQ(back.GetLayerTable().size(), 3u);
    EXPECT_FALSE(back.GetLayerTable()[1].bVisible);
    EXPECT_EQ(back.GetLayerTable()[1].strName, "cut lines");
    EXPECT_EQ(back.GetLayerTable()[2].strName, wxString(L"Gr\u00fc\u00dfe 3mm").utf8_string());
    EXPECT_EQ(back.GetLayerTable()[2].nThickness, 3);

    // Every class, property and number comes back: written again (to a file of the same name,
    // so the pictures get the same names) the body is the same text.
    ASSERT_TRUE(SaveSHP(two.WPath("d.shp").c_str(), &back));
    EXPECT_EQ(ReadBytes(two.WPath("d.shp")), ReadBytes(one.WPath("d.shp")));
    for (int i = 0; i < mgr.GetCount(); ++i) {
        const CShape& read = *back.GetPtr(i);
        const CShape& written = *mgr.GetPtr(i);
        EXPECT_EQ(typeid(read), typeid(written)) << i;
    }

    // A few values checked directly.
    const CLineDisp* line = As<CLineDisp>(back.GetPtr(1));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->m_Line, CLine2D<double>(10, 10, 60.125, 20));
    EXPECT_TRUE(line->m_bStartArrow);
    EXPECT_FALSE(line->m_bEndArrow);
    EXPECT_EQ(line->GetLineWidth(), 3);
    EXPECT_EQ(line->GetLayer(), 1);
    EXPECT_TRUE(line->IsSolidBK());
    EXPECT_EQ(line->GetInfo(), wxString(L"Stra\u00dfe 12"));
    const CTextDisp* text = As<CTextDisp>(back.GetPtr(16));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetText(), wxString(L"Gr\u00fc\u00dfe, \u03b1\u03b2\u03b3\nzweite  Zeile"));
    EXPECT_EQ(text->GetFontInfo().nPointSize, 14);
    EXPECT_TRUE(text->GetFontInfo().bUnderline);
    EXPECT_STREQ(text->GetFontInfo().szFace, "DejaVu Sans");
    EXPECT_EQ(text->GetHorAlign(), HorAlignRight);
    EXPECT_NEAR(text->GetAngle(), 0.5, 1e-6);
    CImgDisp* img = As<CImgDisp>(back.GetPtr(4));
    ASSERT_NE(img, nullptr);
    EXPECT_TRUE(img->HasFrame());
    const CGroupDisp* group = As<CGroupDisp>(back.GetPtr(17));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetCount(), 2);
    EXPECT_EQ(group->GetInfo(), wxString("a group"));
    EXPECT_TRUE(back.GetPtr(back.GetCount() - 1)->IsMoveEnabled());
}

TEST(ShapeFile, PicturesAreOpenedOnlyAsRegularFilesBesideTheShapeFile)
{
    TempFolder folder("wexlo-shpfile");
    ASSERT_TRUE(folder.Ok());
    ASSERT_TRUE(CFltImg(4, 3, 2.0f).Save(folder.WPath("my pic.flt").c_str()));
    std::filesystem::create_directory(folder.Path("sub"));
    ASSERT_TRUE(CFltImg(5, 5, 2.0f).Save(folder.WPath("sub/deep.flt").c_str()));
    ASSERT_EQ(mkfifo(folder.Path("pipe.flt").c_str(), 0600), 0);
    CImgDisp::ResetShpFileName(wxString(folder.WPath("sub/x.shp")));
    // Names resolve in the shape file's folder, with any folder part dropped.
    auto l = Read("IMG 4 3 0 0 1 1 ../my pic.flt\nIMG 0 0 1 1 0 0 deep.flt\nIMG 0 0 1 1 0 0 ../pipe.flt\n");
    ASSERT_EQ(l->count, 3);
    EXPECT_TRUE(As<CImgDisp>(l->shapes[0])->Image().IsEmpty());
    EXPECT_EQ(As<CImgDisp>(l->shapes[1])->Image().Width(), 5);
    EXPECT_TRUE(As<CImgDisp>(l->shapes[1])->HasFrame() == false);
    CImgDisp::ResetShpFileName(wxString(folder.WPath("x.shp")));
    l = Read("IMG 4 3 0 0 1 1 my pic.flt\nIMG 0 0 1 1 0 0 pipe.flt\n");
    ASSERT_EQ(l->count, 2);
    EXPECT_EQ(As<CImgDisp>(l->shapes[0])->Image().Width(), 4);
    EXPECT_TRUE(As<CImgDisp>(l->shapes[0])->HasFrame());
    EXPECT_EQ(l->shapes[0]->BoundingRect().right, 4);
    EXPECT_TRUE(As<CImgDisp>(l->shapes[1])->Image().IsEmpty());
}

TEST(ShapeFile, StickyPropertyLines)
{
    CDispMgr mgr;
    mgr.SetCanvSize(10, 10);
    CLineDisp* a = new CLineDisp(CLine2D<double>(0, 0, 1, 1), SColor(255, 0, 0), true);
    a->SetLineWidth(2);
    a->EnableResize(false);
    mgr.Add(a);
    CLineDisp* b = static_cast<CLineDisp*>(a->Clone());
    b->SetLineWidth(3);
    mgr.Add(b);
    EXPECT_EQ(Body(mgr), "CANVASRGB 255 255 255\nRGB 255 0 0\nBK_RGB 255 0 0\nBK_SOLID 1\nLINE_WIDTH 2\n"
                         "LINE_STYLE 0\nDRAG 1\nRESIZE 0\nLAYER 0\nLN 0 0 1 1 0 0 30\nLINE_WIDTH 3\n"
                         "LN 0 0 1 1 0 0 30\n");
}

TEST(ShapeFile, GrammarEdgeCases)
{
    NEED_TOOLKIT();
    {
        // No LINE_WIDTH line: width 0; ARW is a line with only the end arrow; RC is normalised.
        auto l = Read("ARW 0 0 10 0 8\nRC 10 10 0 0 2\n");
        ASSERT_EQ(l->count, 2);
        CLineDisp* arw = As<CLineDisp>(l->shapes[0]);
        ASSERT_NE(arw, nullptr);
        EXPECT_FALSE(arw->m_bStartArrow);
        EXPECT_TRUE(arw->m_bEndArrow);
        EXPECT_EQ(arw->m_dArrowSize, 8);
        EXPECT_EQ(arw->GetLineWidth(), 0);
        EXPECT_TRUE(arw->IsDragEnabled());
        EXPECT_EQ(l->shapes[1]->BoundingRect().left, 0);
        EXPECT_EQ(l->shapes[1]->BoundingRect().right, 10);
        EXPECT_EQ(shape_test::Capture([&](std::ofstream& o) { arw->WriteSHP(o); }), "LN 0 0 10 0 0 1 8\n");
    }
    {
        // Units not above 0 read as 1; the ruler's own width 0 is replaced by the sticky width.
        auto l = Read("LINE_WIDTH 4\nRULER 0 0 10 0 1 0\nGRIDRULER 5 5 4 4 0 1 -2\n");
        ASSERT_EQ(l->count, 2);
        EXPECT_EQ(As<CRuler>(l->shapes[0])->GetUnit(), 1);
        EXPECT_EQ(As<CRuler>(l->shapes[0])->GetLineWidth(), 4);
        EXPECT_EQ(As<CGridRuler>(l->shapes[1])->GetUnit(), 1);
    }
    {
        // Groups: an INFO before any member is ignored, BEGIN_PART is closed by END_GROUP, a
        // stray END line is ignored.
        auto l = Read("END_GROUP\nBEGIN_PART\nINFO { lost }\nCIR 1 1 1\nEND_GROUP\nCIR 2 2 2\nINFO { two }\n");
        ASSERT_EQ(l->count, 2);
        const CPart* part = As<CPart>(l->shapes[0]);
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(part->GetCount(), 1);
        EXPECT_FALSE(part->HasInfo());
        EXPECT_FALSE(part->GetPtr(0)->HasInfo());
        EXPECT_EQ(l->shapes[1]->GetInfo(), wxString("two"));
    }
    {
        // Bulges: PLG decides on its first vertex line, RING switches at its first line of three.
        auto l = Read("PLG 3 1\n0 0 0.5\n10 0\n10 10 0.25\nPLG 3 0\n0 0\n10 0 1\n10 10\n"
                      "RING 4\n0 0\n10 0\n10 10 0.5\n0 10\n");
        ASSERT_EQ(l->count, 3);
        EXPECT_EQ(As<CPolyDisp>(l->shapes[0])->GetBulges(), (std::vector<double>{0.5, 0, 0.25}));
        EXPECT_TRUE(As<CPolyDisp>(l->shapes[0])->IsClosed());
        EXPECT_TRUE(As<CPolyDisp>(l->shapes[1])->GetBulges().empty());
        const CRingDisp* ring = As<CRingDisp>(l->shapes[2]);
        ASSERT_NE(ring, nullptr);
        ASSERT_EQ(ring->GetBulges().size(), 1u);
        EXPECT_EQ(ring->GetBulges()[0], (std::vector<double>{0, 0, 0.5, 0}));
    }
    {
        // Texts: blanks at the ends of lines go, inner runs and commas stay; an empty text makes
        // nothing and its further lines are skipped as unknown records.
        auto l = Read("TXT {   two  blanks, here\n  next   line  \nlast }\n1 2 0 0 0\n12 70 90 90 0 Sans\n"
                      "TXT { }\n1 2 0 0 0\n12 70 90 90 0 Sans\nNCSPL 3 0 1 4\n0 0\n5\n10 0\n",
                      12);
        ASSERT_EQ(l->count, 2);
        EXPECT_EQ(As<CTextDisp>(l->shapes[0])->GetText(), wxString("two  blanks, here\nnext   line\nlast"));
        const CNCSplDisp* spl = As<CNCSplDisp>(l->shapes[1]);
        ASSERT_NE(spl, nullptr);
        EXPECT_EQ(spl->GetSpline().Count(), 2);
        EXPECT_TRUE(spl->HasEndArrow());
    }
}

TEST(ShapeFile, CutAndMalformedInput)
{
    NEED_TOOLKIT();
    struct Case { const char* body; int count; bool message; };
    const Case cases[] = {
        // Cut inside a record: the shapes before it stay, reading stops.
        {"CIR 1 1 1\nPLG 5 0\n0 0\n1 1\n2 2\n", 1, true},
        {"CIR 1 1 1\nRING 2 2\n0 0\n", 1, true},
        {"CIR 1 1 1\nNCSPL 4 0 0 1\n0 0\n", 1, true},
        {"CIR 1 1 1\nTXT { open\nnever closed\n", 1, true},
        {"CIR 1 1 1\nTXT { closed }\n1 2 0 0 0\n", 1, true},
        {"CIR 1 1 1\nINFO { open\n", 1, true},
        // Counts far beyond the input end reading before anything is allocated.
        {"CIR 1 1 1\nPLG 2000000000 0\n0 0\n", 1, true},
        {"CIR 1 1 1\nRING 2000000000 2000000000 2000000000\n0 0\n", 1, true},
        {"NCSPL 999999999 0 0 1\n", 0, true},
        // Arcs of bulges or curves beyond what the file's size allows end reading before they
        // are made.
        {"CIR 1 1 1\nPLG 2 1\n0 0 1\n3e7 0 1\n", 1, true},
        {"CIR 1 1 1\nRING 2\n0 0\n3e7 0 -1\n", 1, true},
        // Arcs of a million segments or more lie beyond any drawing: their edges are straight.
        {"CIR 1 1 1\nPLG 2 1\n0 0 1\n1e9 0 1\n", 2, false},
        {"CIR 1 1 1\nRING 2\n0 0\n1e9 0 -1\n", 2, false},
        {"CIR 1 1 1\nCIR 0 0 1e300\nCIR 2 2 2\n", 1, true},
        // Negative counts skip their record only.
        {"PLG -3 0\nCIR 1 1 1\n", 1, true},
        {"RING 4 -1\nCIR 1 1 1\n", 1, true},
        {"RING 0\nCIR 1 1 1\n", 1, false},
        // Garbage numbers read as 0, unknown lines are skipped.
        {"CIR x y z\nWHAT 1 2\n\n\t\r\nPT 1e999 nan 300 -1\n", 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        testing::internal::CaptureStderr();
        auto l = Read(c.body);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(l->count, c.count);
        EXPECT_EQ(int(l->shapes.size()), c.count);
        EXPECT_EQ(err.rfind("[CShape::ReadSHP] ", 0) == 0, c.message) << err;
    }

    // Groups nested deeper than the limit go into the deepest one; their END lines still match.
    std::string deep;
    for (int i = 0; i < 100000; ++i)
        deep += "BEGIN_GROUP\n";
    deep += "CIR 1 1 1\n";
    for (int i = 0; i < 100000; ++i)
        deep += "END_GROUP\n";
    deep += "CIR 2 2 2\n";
    testing::internal::CaptureStderr();
    auto l = Read(deep);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("nested too deep"), std::string::npos);
    ASSERT_EQ(l->count, 2);
    int depth = 0;
    for (CShape* s = l->shapes[0]; As<CGroupDisp>(s); s = As<CGroupDisp>(s)->GetPtr(0))
        ++depth;
    EXPECT_EQ(depth, CShape::kMaxNesting);
}

TEST(ShapeFile, ManagerBody)
{
    NEED_TOOLKIT();
    CDispMgr mgr;
    mgr.SetCanvSize(5, 5);
    mgr.AddText(wxString("keep"));
    // A first line that is not CANVASRGB is lost; layer names keep their blanks.
    std::istringstream in("\n\nRGB 1 2 3\nLAYER 0 5 a  b c\nLAYER 1 2 x\nCIR 1 1 1\nINFO { info }\n");
    ASSERT_TRUE(mgr.ReadSHP(in, 640, -3));
    EXPECT_EQ(mgr.GetCanvWidth(), 640);
    EXPECT_EQ(mgr.GetCanvHeight(), 0);
    EXPECT_EQ(mgr.GetCanvColor(), SColor(255, 255, 255));
    ASSERT_EQ(mgr.GetLayerTable().size(), 2u);
    EXPECT_EQ(mgr.GetLayerTable()[0].strName, "a  b c");
    EXPECT_FALSE(mgr.GetLayerTable()[0].bVisible);
    EXPECT_EQ(mgr.GetLayerTable()[0].nColor, 5);
    ASSERT_EQ(mgr.GetCount(), 1);
    EXPECT_EQ(mgr.GetPtr(0)->GetColor(), SColor(0, 0, 0));
    EXPECT_EQ(mgr.GetPtr(0)->GetInfoText()->GetFontInfo().nPointSize, 5);

    // The info size follows the canvas height: 480 gives 12.
    std::istringstream tall("CANVASRGB 1 2 3\nCIR 1 1 1\nINFO { info }\n");
    ASSERT_TRUE(mgr.ReadSHP(tall, 10, 480));
    EXPECT_EQ(mgr.GetCanvColor(), SColor(1, 2, 3));
    EXPECT_TRUE(mgr.GetLayerTable().empty());
    EXPECT_EQ(mgr.GetPtr(0)->GetInfoText()->GetFontInfo().nPointSize, 12);

    // A body without shapes, or cut before its first shape, leaves the drawing as it was.
    for (const char* body : {"CANVASRGB 0 0 0\nLAYER 1 1 z\n", "CANVASRGB 0 0 0\nPLG 9 0\n1 1\n", ""}) {
        std::istringstream bad(body);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(mgr.ReadSHP(bad, 1, 1));
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(mgr.GetCount(), 1);
        EXPECT_EQ(mgr.GetCanvHeight(), 480);
        EXPECT_EQ(mgr.GetCanvColor(), SColor(1, 2, 3));
    }
}

TEST(ShapeFile, BrokenFilesLeaveTheDrawingAlone)
{
    TempFolder folder("wexlo-shpfile");
    ASSERT_TRUE(folder.Ok());
    CDispMgr mgr;
    mgr.SetCanvSize(30, 20);
    mgr.AddCircle(CCircle<double>(5, 5, 2), SColor(1, 2, 3), true);
    ASSERT_TRUE(SaveSHP(folder.WPath("good.shp").c_str(), &mgr));
    const std::string good = ReadBytes(folder.WPath("good.shp"));
    // Every cut of a good file either reads or changes nothing (every byte of the head, then
    // every few bytes of the body).
    for (size_t n = 0; n < good.size(); n += n < 64 ? 1 : 3) {
        WriteBytes(folder.WPath("cut.shp"), good.substr(0, n));
        CDispMgr target;
        target.SetCanvSize(7, 7);
        target.AddLine(CLine2D<double>(0, 0, 1, 1), SColor(9, 9, 9), true);
        testing::internal::CaptureStderr();
        const bool ok = OpenSHP(folder.WPath("cut.shp").c_str(), &target);
        testing::internal::GetCapturedStderr();
        if (ok) {
            EXPECT_EQ(target.GetCount(), 1);
            EXPECT_NE(dynamic_cast<CCircleDisp*>(target.GetPtr(0)), nullptr);
        } else {
            EXPECT_NE(dynamic_cast<CLineDisp*>(target.GetPtr(0)), nullptr) << n;
            EXPECT_EQ(target.GetCanvWidth(), 7);
        }
    }
}
