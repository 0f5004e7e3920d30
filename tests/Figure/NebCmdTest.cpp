#include "Figure/NebFile.h"

#include <gtest/gtest.h>

namespace QOR {
namespace {

void AddFigure(CNebFile* doc, int type, int colors = 0)
{
    SNebHeader h;
    h.nNebType = type;
    h.nXCount = h.nYCount = h.nZCount = 1;
    h.nColorCount = colors;
    ASSERT_GE(doc->AddNeb(h), 0);
}

TEST(NebCmd, CommandTextRestylesChosenFigures)
{
    CNebFile doc;
    AddFigure(&doc, NebHeightMap);
    AddFigure(&doc, NebHeightMap, 1);
    EXPECT_TRUE(doc.ReadCmd(""));
    EXPECT_TRUE(doc.ReadCmd("Name early\nBKRGB 255 0 51\nColorbar 1 0.9 0.9 5 5\nWinSize 0 999999999\n"
                            "NebType 1\nName second one\nEdgeColorTable 20\nSurfColorTable -3\nSample -2\n"
                            "NebType 2\nName nobody\nNebType -1\nAlpha 0.5\n"
                            "NebType\nPointColorTable 20\nXTitleFont 30 70 90 400 0 Symbol\nTexFile x.png\n"
                            "RGBPos 1 2\nXTitle  length  [mm]\nViewingAngle 90 0 0\n"));
    EXPECT_EQ(doc.GetNebName(0), "HeightMap");
    EXPECT_EQ(doc.GetNebName(1), "second one");
    EXPECT_EQ(doc.GetInfo(1).nEdgeColorTable, 13);
    EXPECT_EQ(doc.GetInfo(1).nSurfColorTable, -2);
    EXPECT_EQ(doc.GetInfo(1).nSample, 1);
    EXPECT_EQ(doc.GetInfo(1).fAlpha, 1.0f);
    EXPECT_EQ(doc.GetInfo(0).nPointColorTable, 13);
    EXPECT_EQ(doc.GetInfo(0).volRGBPos.size(), 4u);
    EXPECT_EQ(doc.GetTitleFontInfo(0).nPointSize, 18);
    EXPECT_EQ(doc.GetTitle(0), "length  [mm]");
    EXPECT_FLOAT_EQ(doc.GetSharedInfo().viewAngle[0], 1.5707964f);
    EXPECT_FLOAT_EQ(doc.GetSharedInfo().bkRGB[2], 0.2f);
    EXPECT_TRUE(doc.GetSharedInfo().bColorbar);
    EXPECT_EQ(doc.GetSharedInfo().colorbarPos.x, 0.5f);
    EXPECT_EQ(doc.GetSharedInfo().winSize.width, kNebMinWinSize);
    EXPECT_EQ(doc.GetSharedInfo().winSize.height, kNebMaxWinSize);
    EXPECT_EQ(doc.GetSel(), 0);
    EXPECT_EQ(doc.NebCount(), 2);
}

}  // namespace
}  // namespace QOR
