#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/radiobut.h>

#include "Figure/NebFile.h"
#include "Foundation/ColorTable.h"
#include "Foundation/Token.h"
#include "Neb/Dlg_Fmt2D.h"
#include "Neb/NEBApp.h"
#include "Neb/NEBFrame.h"
#include "Shell/ShellFixture.h"

using QOR::CNebFile;
using QOR::CToken;

namespace {

CToken Table(const char* text)
{
    CToken t;
    t.SetString(text);
    return t;
}

struct SCurve {
    int n;
    bool hasX, hasZ;
    std::vector<float> y;
};

SCurve Curve(const CNebFile& doc, int i)
{
    SCurve c;
    const QOR::SNebHeader& h = doc.GetHeader(i);
    c.n = h.nYCount;
    c.hasX = h.nXCount > 0;
    c.hasZ = h.nZCount > 0;
    doc.OutputData(i, 1, &c.y);
    return c;
}

class Fmt2D : public testing::Test {
protected:
    void SetUp() override
    {
        if (!QOR::SColorTable::ppCT[13])
            QOR::SColorTable::Initialize();
    }
};

}  // namespace

TEST_F(Fmt2D, ColumnLayoutsMakeTheirCurves)
{
    struct Case {
        const char* text;
        EFmt2DLayout layout;
        int result;
        std::vector<int> points;  // per curve
        bool hasX, hasZ;
    };
    const Case cases[] = {
        // four full lines and one short one: two curves of four points, the short line left out
        {"0 1 2\n1 2 3\n2 3 4\n3 4 5\n9 9\n", EFmt2DLayout::XY, kFmt2DPartial, {4, 4}, true, false},
        // one column is too few for triples
        {"1\n2\n3\n", EFmt2DLayout::XYZTriples, kFmt2DNoData, {}, false, false},
        // five columns of Y/Z pairs: column 4 makes no curve
        {"1 2 3 4 5\n6 7 8 9 10\n", EFmt2DLayout::YZPairs, kFmt2DComplete, {2, 2}, false, true},
        {"1 2 3\n4 5 6\n", EFmt2DLayout::Y, kFmt2DComplete, {2, 2, 2}, false, false},
        {"1 2 3 4 5\n6 7 8 9 10\n", EFmt2DLayout::XYPairs, kFmt2DComplete, {2, 2}, true, false},
        {"1 2 3 4 5\n6 7 8 9 10\n", EFmt2DLayout::XYZ, kFmt2DComplete, {2, 2}, true, true},
        {"1 2 3 4 5 6 7\n", EFmt2DLayout::XYZTriples, kFmt2DComplete, {1, 1}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CNebFile doc;
        wxString error;
        EXPECT_EQ(Read2Ddata(Table(c.text), &doc, {true, c.layout}, &error), c.result);
        ASSERT_EQ(doc.NebCount(), static_cast<int>(c.points.size()));
        for (int i = 0; i < doc.NebCount(); ++i) {
            const SCurve curve = Curve(doc, i);
            EXPECT_EQ(doc.GetNebType(i), QOR::NebCurve);
            EXPECT_EQ(curve.n, c.points[size_t(i)]);
            EXPECT_EQ(curve.hasX, c.hasX);
            EXPECT_EQ(curve.hasZ, c.hasZ);
            EXPECT_EQ(doc.GetNebName(i), "Data column " + std::to_string(i + 1));
        }
    }
}

TEST_F(Fmt2D, ColumnValuesComeFromTheirColumns)
{
    CNebFile doc;
    ASSERT_EQ(Read2Ddata(Table("0 10 20\n1 11 21\n"), &doc, {true, EFmt2DLayout::XY}, nullptr), kFmt2DComplete);
    ASSERT_EQ(doc.NebCount(), 2);
    EXPECT_EQ(Curve(doc, 0).y, (std::vector<float>{10, 11}));
    EXPECT_EQ(Curve(doc, 1).y, (std::vector<float>{20, 21}));
    std::vector<float> x;
    doc.OutputData(1, 0, &x);
    EXPECT_EQ(x, (std::vector<float>{0, 1}));
    // legend on, X and Y titled, Z hidden
    EXPECT_TRUE(doc.GetSharedInfo().bLegend);
    EXPECT_EQ(doc.GetTitle(0), "X");
    EXPECT_EQ(doc.GetTitle(1), "Y");
    EXPECT_EQ(doc.GetTitle(2), "");
    EXPECT_EQ(doc.GetEdgeColorTable(), -1);
}

TEST_F(Fmt2D, RowLayoutsPairTheirLines)
{
    struct Case {
        const char* text;
        EFmt2DLayout layout;
        int result;
        std::vector<int> points;
    };
    const Case cases[] = {
        // X line shared by both: the second curve is one value short
        {"0 1 2 3 4\n5 6 7 8 9\n1 2 3 4\n", EFmt2DLayout::XY, kFmt2DPartial, {5, 4}},
        // the third line waits for a partner that never comes
        {"0 1\n2 3\n4 5\n", EFmt2DLayout::XYPairs, kFmt2DComplete, {2}},
        // blank lines change nothing
        {"0 1\n\n\n2 3\n\n4 5\n", EFmt2DLayout::XYPairs, kFmt2DComplete, {2}},
        {"1 2\n3 4 5\n", EFmt2DLayout::Y, kFmt2DComplete, {2, 3}},
        {"1 2\n3 4\n5 6\n7 8\n", EFmt2DLayout::YZPairs, kFmt2DComplete, {2, 2}},
        {"0 1\n2 3\n4 5\n6 7\n8 9\n", EFmt2DLayout::XYZ, kFmt2DComplete, {2, 2}},
        {"0 1\n2 3\n4 5\n6 7\n8 9\n", EFmt2DLayout::XYZTriples, kFmt2DComplete, {2}},
        // one X line alone makes no curve
        {"0 1 2\n", EFmt2DLayout::XY, kFmt2DNoData, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CNebFile doc;
        EXPECT_EQ(Read2Ddata(Table(c.text), &doc, {false, c.layout}, nullptr), c.result);
        ASSERT_EQ(doc.NebCount(), static_cast<int>(c.points.size()));
        for (int i = 0; i < doc.NebCount(); ++i) {
            EXPECT_EQ(Curve(doc, i).n, c.points[size_t(i)]);
            EXPECT_EQ(doc.GetNebName(i), "Data row " + std::to_string(i + 1));
        }
    }
}

// Every token is checked, not a sample: the first one that is not a whole number names its line
// and column, and the document keeps what it held.
TEST_F(Fmt2D, TokenThatIsNoNumberIsReportedWithItsPlace)
{
    const char* texts[] = {"1 2\n3 4\n5 6x\n", "1 2\nabc 4\n", "1 2\n3 4\n5 6\n7 8\n9 1e\n"};
    const char* places[] = {"Line 3, column 2", "Line 2, column 1", "Line 5, column 2"};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(texts[k]);
        CNebFile doc;
        ASSERT_EQ(Read2Ddata(Table("1 2\n3 4\n"), &doc, {true, EFmt2DLayout::XY}, nullptr), kFmt2DComplete);
        wxString error;
        EXPECT_EQ(Read2Ddata(Table(texts[k]), &doc, {true, EFmt2DLayout::XY}, &error), kFmt2DNotNumber);
        EXPECT_TRUE(error.StartsWith(places[k])) << error;
        EXPECT_EQ(doc.NebCount(), 1);
    }
    CNebFile doc;
    EXPECT_EQ(Read2Ddata(CToken(), &doc, {}, nullptr), kFmt2DNoData);
    // Signs, exponents and decimals are numbers.
    EXPECT_EQ(Read2Ddata(Table("-1.5 +2e3\n.5 7.\n"), &doc, {true, EFmt2DLayout::XY}, nullptr), kFmt2DComplete);
}

TEST_F(Fmt2D, CurveColoursCycleThroughTheTable)
{
    // 256 columns of Y values: curve k takes entry k mod 255 + 1 of table 13.
    std::string line;
    for (int j = 0; j < 256; ++j)
        line += std::to_string(j) + " ";
    CNebFile doc;
    ASSERT_EQ(Read2Ddata(Table(line.c_str()), &doc, {true, EFmt2DLayout::Y}, nullptr), kFmt2DComplete);
    ASSERT_EQ(doc.NebCount(), 256);
    const QOR::SColor* table = QOR::SColorTable::ppCT[13];
    auto edge = [&](int i) {
        return std::vector<float>(doc.GetInfo(i).edgeRGB, doc.GetInfo(i).edgeRGB + 3);
    };
    auto entry = [&](int e) {
        return std::vector<float>{table[e].r / 255.0f, table[e].g / 255.0f, table[e].b / 255.0f};
    };
    EXPECT_EQ(edge(0), entry(2));
    EXPECT_EQ(edge(254), entry(1));
    EXPECT_EQ(edge(255), entry(2));
}

class Fmt2DDialog : public CShellTest {};

TEST_F(Fmt2DDialog, RadioButtonsGiveTheFormatAndErrorsAreLogged)
{
    if (!QOR::SColorTable::ppCT[13])
        QOR::SColorTable::Initialize();
    CNEBFrame* frame = Neb().CreateFrame();
    Dlg_Fmt2D dialog(frame);
    EXPECT_EQ(dialog.GetTitle(), "Data format");
    const SFmt2D start = dialog.GetFormat();
    EXPECT_TRUE(start.bColumn);
    EXPECT_EQ(start.layout, EFmt2DLayout::Y);
    EXPECT_EQ(dialog.m_pRadioLayout[4]->GetLabel(), "X, Y1, Z1, Y2, Z2, Y3, Z3, ...");

    dialog.SetFormat({false, EFmt2DLayout::XYPairs});
    EXPECT_FALSE(dialog.GetFormat().bColumn);
    EXPECT_EQ(dialog.GetFormat().layout, EFmt2DLayout::XYPairs);
    CNebFile doc;
    EXPECT_EQ(dialog.Read2Ddata(Table("0 1 2\n3 4 5\n"), &doc), kFmt2DComplete);
    EXPECT_EQ(doc.NebCount(), 1);
    EXPECT_EQ(dialog.Read2Ddata(Table("0 1 2\n3 four 5\n"), &doc), kFmt2DNotNumber);
    EXPECT_TRUE(m_pLog->Has(wxLOG_Error, "Line 2, column 2"));
    EXPECT_EQ(doc.NebCount(), 1);
}
