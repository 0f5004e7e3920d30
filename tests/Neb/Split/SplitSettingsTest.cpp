// The split panel's settings record, its lines of the settings file, box text and units.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "Foundation/TempFiles.h"
#include "Neb/Split/SplitModel.h"

using namespace QOR;

namespace {

// The stream is a temporary, so the file is written and closed before the read starts. Keys
// missing from text keep their defaults. A failed read is reported with EXPECT_TRUE because
// ASSERT_TRUE cannot be used in a function that returns a value.
SSplitSettings ReadSplitFrom(const QOR::Test::TempFolder& dir, const std::string& text)
{
    std::ofstream(dir.Path("XA_Setting.txt")) << text;
    SSplitSettings s;
    EXPECT_TRUE(ReadSplitSettings(dir.WPath("XA_Setting.txt"), &s));
    return s;
}

}  // namespace

TEST(SplitSettings, ValueTextRoundsLikeTheBoxes)
{
    struct Case { double x; const char* text; };
    // 100.5 must give 101, so a half is not rounded to the even neighbour; 5 / 25.4 = 0.19685 is
    // cut to three decimals.
    const Case cases[] = {{123.4, "123"}, {100.5, "101"}, {100.4, "100"}, {0.123456, "0.123"},
                          {-250.7, "-251"}, {30, "30"}, {5, "5"}, {0.5, "0.5"}, {5 / 25.4, "0.197"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(SplitValToStr(c.x), c.text);
    }
}

TEST(SplitSettings, MissingFileKeepsDefaults)
{
    QOR::Test::TempFolder dir;
    SSplitSettings s;
    // 7 differs from the default of 2, so a failed read that reset the record would show.
    s.m_secX = 7;
    EXPECT_FALSE(ReadSplitSettings(dir.WPath("none.txt"), &s));
    EXPECT_EQ(s.m_secX, 7);
}

TEST(SplitSettings, ReadsWordsFlagsAndClamps)
{
    QOR::Test::TempFolder dir;
    ASSERT_TRUE(dir.Ok());
    // A flag is on for 2 and off for -1. Unit words are matched by case: MM is not known and gives
    // 4, inches, rather than the default 3, millimetres.
    SSplitSettings s = ReadSplitFrom(dir, "SP_METHOD 7\nSP_REG 2\nSP_CCUT -1\nWO_UNIT MM\nSP_A\nSP_B 0.25\n"
                                          "SP_SX 3\nSP_SY 1\nSP_SZ 4\nSP_C x\nOTHER 5\n");
    EXPECT_EQ(s.m_method, 3);
    EXPECT_TRUE(s.m_region);
    EXPECT_FALSE(s.m_closedCut);
    EXPECT_EQ(s.m_unit, 4);
    EXPECT_EQ(s.m_a, 0.0f);  // a key alone is ignored
    EXPECT_EQ(s.m_b, 0.25f);
    EXPECT_EQ(s.m_c, 0.0f);  // a word reads as 0
    EXPECT_EQ(s.m_secX, 3);
    EXPECT_EQ(s.m_secY, 1);
    EXPECT_EQ(s.m_secZ, 4);

    struct Case { const char* text; int method, unit; };
    // When a key comes twice the last line wins, so cm followed by dm gives 1.
    const Case words[] = {{"SP_METHOD -2\nWO_UNIT foot\n", 0, 4}, {"WO_UNIT cm\nWO_UNIT dm\n", 0, 1},
                          {"WO_UNIT meter\n", 0, 0}, {"WO_UNIT inch\n", 0, 4}};
    for (const Case& c : words) {
        SCOPED_TRACE(c.text);
        const SSplitSettings r = ReadSplitFrom(dir, c.text);
        EXPECT_EQ(r.m_method, c.method);
        EXPECT_EQ(r.m_unit, c.unit);
    }
}

TEST(SplitSettings, StoredIntegersComeIntoTheirRanges)
{
    QOR::Test::TempFolder dir;
    struct Case { const char* text; int secX, secY, adjDir, adjPlane, radDir, radN, connType, plugShape; };
    // Each case starts from the defaults, so columns its text does not touch show those. The
    // adjusted plane counts from 0 and depends on the sections: 4 sections have 3 planes, so 9
    // comes down to 2, and a single section has none, which gives 0.
    const Case cases[] = {
        {"SP_SX 0\nSP_SY 500\n", 1, 100, 0, 0, 2, 2, 0, 1},
        {"SP_ADJD 5\nSP_RADD -3\n", 2, 2, 2, 0, 0, 2, 0, 1},
        {"SP_SX 4\nSP_ADJP 9\n", 4, 2, 0, 2, 2, 2, 0, 1},
        {"SP_SX 1\nSP_ADJP 3\n", 1, 2, 0, 0, 2, 2, 0, 1},
        {"SP_RADN 0\nWO_TCP 9\nWO_PLUG_S -1\n", 2, 2, 0, 0, 2, 1, 2, 0},
        {"SP_RADN 31\nWO_PLUG_S 7\n", 2, 2, 0, 0, 2, 30, 0, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const SSplitSettings s = ReadSplitFrom(dir, c.text);
        EXPECT_EQ(s.m_secX, c.secX);
        EXPECT_EQ(s.m_secY, c.secY);
        EXPECT_EQ(s.m_adjDir, c.adjDir);
        EXPECT_EQ(s.m_adjPlane, c.adjPlane);
        EXPECT_EQ(s.m_radDir, c.radDir);
        EXPECT_EQ(s.m_radN, c.radN);
        EXPECT_EQ(s.m_connType, c.connType);
        EXPECT_EQ(s.m_plugShape, c.plugShape);
    }
}

TEST(SplitSettings, SavingTwiceLeavesOneLinePerKeyAfterOtherOwners)
{
    QOR::Test::TempFolder dir;
    const std::wstring path = dir.WPath("XA_Setting.txt");
    // The old SP_A and SP_SX lines must go wherever they stand, while MY_SP_A must stay: keys are
    // matched whole, not as part of a word.
    std::ofstream(dir.Path("XA_Setting.txt")) << "SP_A 0.7\nXA_LANGUAGE English\nMY_SP_A 3\nSP_SX 9\n";
    SSplitSettings s;
    s.m_b = 0.1f;
    s.m_unit = 2;
    ASSERT_TRUE(SaveSplitSettings(path, s));
    ASSERT_TRUE(SaveSplitSettings(path, s));
    const std::string text = QOR::Test::ReadBytes(path);
    std::string expected = "XA_LANGUAGE English\nMY_SP_A 3\n";
    for (const std::string& line : SplitSettingLines(s))
        expected += line + "\n";
    EXPECT_EQ(text, expected);
    // Ten digits are enough to bring a float back exactly, which the equality with 0.1f after the
    // reread relies on. The leading line break makes sure the key starts its line.
    EXPECT_NE(text.find("\nSP_B 0.1000000015\n"), std::string::npos);
    EXPECT_NE(text.find("\nWO_UNIT cm\n"), std::string::npos);
    EXPECT_EQ(SplitSettingLines(s).size(), 29u);

    SSplitSettings back;
    back.m_b = 0;
    ASSERT_TRUE(ReadSplitSettings(path, &back));
    EXPECT_EQ(back.m_b, 0.1f);
    EXPECT_EQ(back.m_unit, 2);
    EXPECT_EQ(SplitSettingLines(back), SplitSettingLines(s));
}

TEST(SplitSettings, UnitChoiceKeepsConnectorsPhysical)
{
    struct Case { int choice; double dowel; const char* shown; };
    // The lengths are multiplied by the factor that is also returned: for centimetres 0.1, so the
    // dowel goes from 5 to 0.5 and the tolerance from 0.2 to 0.02.
    const Case cases[] = {{2, 0.5, "0.5"}, {4, 5 / 25.4, "0.197"}, {3, 5, "5"}, {0, 0.005, "0.005"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        SSplitSettings s;  // millimetres, dowel 5
        s.m_tolerance = 0.2;
        const double q = ChangeSplitUnit(&s, c.choice);
        EXPECT_EQ(s.m_unit, c.choice);
        EXPECT_DOUBLE_EQ(s.m_dowelSize, c.dowel);
        EXPECT_DOUBLE_EQ(s.m_tolerance, 0.2 * c.dowel / 5);
        EXPECT_DOUBLE_EQ(q, c.dowel / 5);
        EXPECT_EQ(SplitValToStr(s.m_dowelSize), c.shown);
    }
    EXPECT_DOUBLE_EQ(SplitToMM(4, 2), 50.8);
    // A unit outside the list is taken as millimetres, so the value passes unchanged.
    EXPECT_DOUBLE_EQ(SplitToMM(9, 2), 2);
    EXPECT_DOUBLE_EQ(SplitToMM(0, 2), 2000);
}

TEST(SplitSettings, SliderPositionsRoundHalfAwayFromZero)
{
    // The value is scaled by 100, and adding 100 moves -1..1 onto slider positions 0 to 200: -0.25
    // becomes -25 and then 75.
    EXPECT_EQ(SplitNearest(0.25f) + 100, 125);
    EXPECT_EQ(SplitNearest(-0.25f) + 100, 75);
    EXPECT_EQ(SplitNearest(0.3f), 30);
    EXPECT_EQ(SplitNearest(0.0f), 0);
}
