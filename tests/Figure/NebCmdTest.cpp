/*
 * Runs command text through ReadCmd and checks which figures it restyles and how it holds values
 * to their ranges. A NebType line chooses the figure that the following figure keys change, while
 * keys such as BKRGB and WinSize change settings shared by the document. Values out of range are
 * adjusted and keys without a valid target are passed over, so the call still succeeds.
 */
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
    // "Name early" comes before any NebType and changes no figure, as do the keys after the
    // out-of-range numbers 2 and -1. NebType without a number chooses figure 0, which is why
    // PointColorTable 20 lands there, held to 13.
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
    // Angles are given in degrees and kept in radians, so 90 becomes half of pi.
    EXPECT_FLOAT_EQ(doc.GetSharedInfo().viewAngle[0], 1.5707964f);
    EXPECT_FLOAT_EQ(doc.GetSharedInfo().bkRGB[2], 0.2f);
    EXPECT_TRUE(doc.GetSharedInfo().bColorbar);
    EXPECT_EQ(doc.GetSharedInfo().colorbarPos.x, 0.5f);
    EXPECT_EQ(doc.GetSharedInfo().winSize.width, kNebMinWinSize);
    EXPECT_EQ(doc.GetSharedInfo().winSize.height, kNebMaxWinSize);
    // Choosing a figure with NebType directs the keys but does not move the document's selection.
    EXPECT_EQ(doc.GetSel(), 0);
    EXPECT_EQ(doc.NebCount(), 2);
}

// The clip box is normalised: command text (and a figure file, read by the same rule) holds every
// value to 0..1, a value that is no number to the whole axis.
TEST(NebCmd, ClipBoxIsHeldToTheNormalisedBox)
{
    struct Case { const char* text; CCube<float> box; };
    // The text gives both ends of each axis in turn, x0 x1 y0 y1 z0 z1, but the box lists the
    // three lower ends first. Infinities count as no number and open the whole axis, while 1e30
    // and -1e30 are clamped to 1 and 0. The ends are not sorted, so z0 can end up above z1.
    const Case cases[] = {
        {"ClipBox 0.1 0.9 0.2 0.8 0.3 0.7", {0.1f, 0.2f, 0.3f, 0.9f, 0.8f, 0.7f}},
        {"ClipBox -5 7 -0.5 1.5 0 1", {0, 0, 0, 1, 1, 1}},
        {"ClipBox nan nan inf -inf 1e30 -1e30", {0, 0, 1, 1, 1, 0}},
        {"ClipBox 0.25", {0.25f, 0, 0, 0, 0, 0}},  // missing values read as 0, as before
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CNebFile doc;
        AddFigure(&doc, NebHeightMap);
        ASSERT_TRUE(doc.ReadCmd("NebType 0\n" + std::string(c.text) + "\n"));
        const CCube<float>& box = doc.GetInfo(0).clipBox;
        EXPECT_EQ(box.x0, c.box.x0);
        EXPECT_EQ(box.y0, c.box.y0);
        EXPECT_EQ(box.z0, c.box.z0);
        EXPECT_EQ(box.x1, c.box.x1);
        EXPECT_EQ(box.y1, c.box.y1);
        EXPECT_EQ(box.z1, c.box.z1);
    }
}

}  // namespace
}  // namespace QOR
