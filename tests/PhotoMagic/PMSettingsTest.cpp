/*
 * Checks that photo-magic settings survive the trip to and from a text file shared with other
 * owners, that out-of-range values are mended, and that the per-method report has exact text and
 * file names. Reading and validation are tested apart because they treat values differently:
 * reading lets some unusable values through, and ValidatePMParams then corrects them and returns
 * false to tell that it did. The file tests work inside their own temporary folder, and the
 * table-driven ones start each case from fresh defaults, so no case depends on an earlier one.
 */
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Foundation/TempFiles.h"
#include "Foundation/Token.h"
#include "PhotoMagic/PMReport.h"
#include "PhotoMagic/PMSettings.h"

using namespace QOR;

namespace {

// Returns the file's lines as whole strings. A file that can't be opened gives an empty vector,
// just as an empty file would, so callers check the size before they index.
std::vector<std::string> FileLines(const std::wstring& path)
{
    CToken t;
    std::vector<std::string> lines;
    if (t.Open(path.c_str()))
        for (int i = 0; i < t.LineCount(); ++i)
            lines.push_back(t.GetTokens(i));
    return lines;
}

}  // namespace

// Saves into a file that already holds foreign lines, then saves altered settings over it twice
// and reads them back.
TEST(PMSettings, DefaultsRoundTripAsSixtyLines)
{
    QOR::Test::TempFolder folder;
    const std::wstring path = folder.WPath("XA_Setting.txt");
    // Three lines that must survive the save. The second carries the PM_ prefix, so the prefix
    // alone can't decide which lines are replaced.
    QOR::Test::WriteBytes(path, "XA_LANGUAGE 3\nPM_TOLERANT 5 other owner\nLP_MIN_T 0.8\n");
    const SPMParams defaults;
    ASSERT_TRUE(SavePMSetting(path, defaults));
    const std::vector<std::string> lines = FileLines(path);
    // 3 foreign lines plus 60 settings make 63. This is an ASSERT because the checks below index
    // into the vector and call back().
    ASSERT_EQ(lines.size(), 63u);
    // Other owners' lines stay first, in their order: a line only mentioning a key is not ours.
    EXPECT_EQ(lines[0], "XA_LANGUAGE 3");
    EXPECT_EQ(lines[1], "PM_TOLERANT 5 other owner");
    EXPECT_EQ(lines[2], "LP_MIN_T 0.8");
    EXPECT_EQ(lines[3], "PM_METHOD 1");
    // The text size is a float. The float nearest to 0.05 is about 0.0500000007451, which at ten
    // significant digits is written as 0.05000000075.
    EXPECT_EQ(lines.back(), "PM_TXTSIZE 0.05000000075");
    // Looks for complete lines anywhere in the file, so these settings are pinned by key and value
    // but not by position.
    for (const char* expected : {"PM_BAL_EX 1", "PM_CUT_BL 0.5", "PM_PAT_CL 0.2", "PM_CUT_FL 1", "PM_EXT_BS 0"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << expected;
    EXPECT_EQ(PMSettingKeys().size(), 60u);

    // The altered fields include whole numbers, a fraction, a switch and a float, so each kind
    // goes through writing and reading.
    SPMParams changed;
    changed.m_method = 4;
    changed.m_cutW = 12.25;
    changed.m_extKH = 3;
    changed.m_pilBRI = false;
    changed.m_txtSize = 0.07f;
    ASSERT_TRUE(SavePMSetting(path, changed));
    ASSERT_TRUE(SavePMSetting(path, changed));   // a second save leaves one line per key
    EXPECT_EQ(FileLines(path).size(), 63u);
    SPMParams read;
    ASSERT_TRUE(ReadPMSetting(path, &read));
    // Comparing the generated lines covers the settings without naming each field, and compares
    // numbers at the precision with which they are saved.
    EXPECT_EQ(PMSettingLines(read), PMSettingLines(changed));
}

// Each case writes a tiny settings file and reads it into fresh defaults, so a key that is absent
// or unusable shows up as an unchanged default.
TEST(PMSettings, ReadingRules)
{
    struct Case {
        const char* text;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        bool (*check)(const SPMParams&);
    };
    // Some numbers are limited on reading (method 9 becomes 6, -3 becomes 0), while base shape 12
    // passes through unchanged. Text that isn't a number reads as 0, not as the default. Switches
    // are on only above zero: 2 is true, 0 and -1 are false. A key without a value or in lower
    // case leaves the default 100. Only the first value on a line counts, and with a repeated key
    // the last line wins. PM_CUT_WT must not disturb m_cutW, whose name differs by one letter.
    const Case cases[] = {
        {"PM_METHOD 9\n", [](const SPMParams& p) { return p.m_method == 6; }},
        {"PM_METHOD -3\n", [](const SPMParams& p) { return p.m_method == 0; }},
        {"PM_METHOD abc\n", [](const SPMParams& p) { return p.m_method == 0; }},
        {"PM_PIL_PAT 7\n", [](const SPMParams& p) { return p.m_pilPAT == 5; }},
        {"PM_EXT_SU -1\n", [](const SPMParams& p) { return p.m_extSU == 0; }},
        {"PM_EXT_BS 12\n", [](const SPMParams& p) { return p.m_extBS == 12; }},
        {"PM_CUT_FL 2\n", [](const SPMParams& p) { return p.m_cutFL; }},
        {"PM_CUT_FL 0\n", [](const SPMParams& p) { return !p.m_cutFL; }},
        {"PM_CUT_FL -1\n", [](const SPMParams& p) { return !p.m_cutFL; }},
        {"PM_BAL_MX\n", [](const SPMParams& p) { return p.m_balMX == 100; }},
        {"pm_bal_mx 50\n", [](const SPMParams& p) { return p.m_balMX == 100; }},
        {"PM_BAL_MX 50 60\n", [](const SPMParams& p) { return p.m_balMX == 50; }},
        {"PM_BAL_MX 50\nPM_BAL_MX 70\n", [](const SPMParams& p) { return p.m_balMX == 70; }},
        {"PM_CUT_WT 3\n", [](const SPMParams& p) { return p.m_cutWT == 3 && p.m_cutW == 40; }},
        {"PM_TXTSIZE 0.08\n", [](const SPMParams& p) { return p.m_txtSize == 0.08f; }},
        {"PM_PUZ_XS 0\n", [](const SPMParams& p) { return p.m_puzXS == 0; }},   // validation mends it
    };
    QOR::Test::TempFolder folder;
    const std::wstring path = folder.WPath("XA_Setting.txt");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QOR::Test::WriteBytes(path, c.text);
        SPMParams p;
        ASSERT_TRUE(ReadPMSetting(path, &p));
        EXPECT_TRUE(c.check(p));
    }
    // 11 differs from the default 40, so a failed read that reset the settings would be noticed as
    // well as one that altered them.
    SPMParams p;
    p.m_cutW = 11;
    EXPECT_FALSE(ReadPMSetting(folder.WPath("missing.txt"), &p));
    EXPECT_EQ(p.m_cutW, 11);
}

TEST(PMSettings, ValToStr)
{
    const std::pair<double, const char*> cases[] = {
        {100, "100"},     {100.4, "100"},   {100.5, "101"}, {1234.5, "1235"},        {12.345, "12.3"},
        {0.05, "0.05"},   {1e-05, "1e-05"}, {-5, "-5"},     {-1234.5, "-1.23e+03"}, {250.4, "250"},
        {0.12345, "0.123"}, {1e12, "1000000000000"},
    };
    for (const auto& [v, text] : cases)
        EXPECT_EQ(PMValToStr(v), text) << v;
}

TEST(PMSettings, ValidationBringsValuesIntoRange)
{
    // The set function spoils one setting or a related pair in otherwise default parameters, and
    // check looks at the result.
    struct Case {
        const char* what;
        void (*set)(SPMParams*);
        bool (*check)(const SPMParams&);
    };
    // Some values move to the nearest limit (angle 120 becomes 90), others return to their default
    // (size -5 becomes 100, a NaN resolution 0.1). Related values are mended together: blade <
    // wall < base wall must hold strictly, so a blade of 2 against the wall of 2 restores all
    // three to 0.5, 2 and 4. Likewise a minimum thickness of 6 above the maximum of 5 restores 2
    // and 5.
    const Case cases[] = {
        {"base shape 12", [](SPMParams* p) { p->m_extBS = 12; }, [](const SPMParams& p) { return p.m_extBS == 7; }},
        {"base shape -2", [](SPMParams* p) { p->m_extBS = -2; }, [](const SPMParams& p) { return p.m_extBS == 0; }},
        {"angle 120", [](SPMParams* p) { p->m_extEA = 120; }, [](const SPMParams& p) { return p.m_extEA == 90; }},
        {"clearance -4", [](SPMParams* p) { p->m_extBC = -4; }, [](const SPMParams& p) { return p.m_extBC == 0; }},
        {"clearance 11", [](SPMParams* p) { p->m_extBC = 11; }, [](const SPMParams& p) { return p.m_extBC == 10; }},
        {"baseline 0", [](SPMParams* p) { p->m_morTB = 0; }, [](const SPMParams& p) { return p.m_morTB == 1; }},
        {"baseline 30", [](SPMParams* p) { p->m_morTB = 30; }, [](const SPMParams& p) { return p.m_morTB == 20; }},
        {"sections 0", [](SPMParams* p) { p->m_puzXS = 0; }, [](const SPMParams& p) { return p.m_puzXS == 2; }},
        {"sections 1000", [](SPMParams* p) { p->m_puzYS = 1000; }, [](const SPMParams& p) { return p.m_puzYS == 100; }},
        {"method 9", [](SPMParams* p) { p->m_method = 9; }, [](const SPMParams& p) { return p.m_method == 6; }},
        {"pixel size 0", [](SPMParams* p) { p->m_patPS = 0; }, [](const SPMParams& p) { return p.m_patPS == 1; }},
        {"size X -5", [](SPMParams* p) { p->m_extMX = -5; }, [](const SPMParams& p) { return p.m_extMX == 100; }},
        {"resolution NaN", [](SPMParams* p) { p->m_reso = std::nan(""); }, [](const SPMParams& p) { return p.m_reso == 0.1; }},
        {"elevation 0 kept", [](SPMParams* p) { p->m_extEL = 0; }, [](const SPMParams& p) { return p.m_extEL == 0; }},
        {"elevation -1", [](SPMParams* p) { p->m_extEL = -1; }, [](const SPMParams& p) { return p.m_extEL == 10; }},
        {"hole infinite", [](SPMParams* p) { p->m_extKH = INFINITY; }, [](const SPMParams& p) { return p.m_extKH == 0; }},
        {"text size 0.5", [](SPMParams* p) { p->m_txtSize = 0.5f; }, [](const SPMParams& p) { return p.m_txtSize == 0.1f; }},
        {"blade = wall", [](SPMParams* p) { p->m_cutBL = 2; },
         [](const SPMParams& p) { return p.m_cutBL == 0.5 && p.m_cutWT == 2 && p.m_cutBW == 4; }},
        {"wall = base wall", [](SPMParams* p) { p->m_cutWT = 3; p->m_cutBW = 3; },
         [](const SPMParams& p) { return p.m_cutBL == 0.5 && p.m_cutWT == 2 && p.m_cutBW == 4; }},
        {"min > max thickness", [](SPMParams* p) { p->m_puzT1 = 6; },
         [](const SPMParams& p) { return p.m_puzT1 == 2 && p.m_puzT2 == 5; }},
        {"chamfer = min", [](SPMParams* p) { p->m_puzCH = 2; }, [](const SPMParams& p) { return p.m_puzCH == 0.2; }},
        // The tolerance field takes only values <= 0 (holes larger than what they hold).
        {"tolerance 0.5", [](SPMParams* p) { p->m_tol = 0.5; }, [](const SPMParams& p) { return p.m_tol == 0; }},
        {"tolerance -0.3 kept", [](SPMParams* p) { p->m_tol = -0.3; }, [](const SPMParams& p) { return p.m_tol == -0.3; }},
    };
    SPMParams defaults;
    // The defaults must pass untouched, otherwise the cases below would report a change that their
    // own setting didn't cause.
    EXPECT_TRUE(ValidatePMParams(&defaults));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SPMParams p;
        c.set(&p);
        const bool changed = !ValidatePMParams(&p);
        EXPECT_TRUE(c.check(p));
        // The label doubles as the expected result: a case whose value should survive must have
        // "kept" in its text, and no other case may contain that word.
        EXPECT_EQ(changed, std::string(c.what).find("kept") == std::string::npos);
        EXPECT_TRUE(ValidatePMParams(&p));   // once valid, stays so
    }
}

// Compares whole reports, so wording, line order and padding are all fixed. Values line up one
// blank after the longest padded label: "Blade thickness:" puts them in column 18 for the cutter,
// "Model size X:" in column 15 for the balloon.
TEST(PMReport, GoldenTextPerMethod)
{
    // One object serves all seven methods, so a field changed for one report stays changed for
    // those after it.
    SPMParams p;
    p.m_method = 0;
    EXPECT_EQ(PMReportText(p, "Arial", "Arial"),
              ">>>>>> Photo magic settings <<<<<<\n"
              "Method:       Balloon\n"
              "Model size X: 100\n"
              "Model size Z: 100\n"
              "Expansion:    1\n");
    p.m_method = 1;
    EXPECT_EQ(PMReportText(p, "Arial", "Arial"),
              ">>>>>> Photo magic settings <<<<<<\n"
              "Method:          Cutter\n"
              "Flip photo:      Yes\n"
              "Inner pattern:   No\n"
              "Photo\n"
              "Width in X:      40\n"
              "Depth in Z:      10\n"
              "Inner depth:     7\n"
              "Blade thickness: 0.5\n"
              "Wall thickness:  2\n"
              "Base thickness:  4\n"
              "Base hole:       No\n");
    p.m_method = 2;
    // Switches the extrusion report from Photo to Text. The morphing report below still says
    // Photo, so it doesn't depend on this field.
    p.m_extPH = false;
    EXPECT_EQ(PMReportText(p, "Arial", "Arial"),
              ">>>>>> Photo magic settings <<<<<<\n"
              "Method: Extrusion\n"
              "Positive\n"
              "Text\n"
              "Font:            Arial\n"
              "Model size X:    100\n"
              "Model size Y:    100\n"
              "Extrusion:       10\n"
              "Elevation:       10\n"
              "Elevation angle: 0\n"
              "Expansion:       1\n"
              "Clearance:       1\n"
              "Support:         1\n"
              "Base shape:      1\n"
              "Base thickness:  5\n"
              "Keychain hole:   0\n");
    p.m_method = 3;
    // The two font names differ here to show that morphing prints the second one.
    EXPECT_EQ(PMReportText(p, "Arial", "Times"),
              ">>>>>> Photo magic settings <<<<<<\nMethod: Morphing\nPositive\nPhoto\n"
              "Font:           Times\nModel size X:   100\nModel size Y:   100\nModel size Z:   100\n"
              "Text baseline:  4\nBase thickness: 5\n");
    // The fonts are empty from here on because the reports of methods 4 to 6 have no font line.
    p.m_method = 4;
    EXPECT_EQ(PMReportText(p, "", ""),
              ">>>>>> Photo magic settings <<<<<<\nMethod:         Painting\nModel size X:   100\n"
              "Model size Y:   100\nPixel size:     1\nColor layer:    0.2\nBase thickness: 3\n"
              "Border size:    2\nTolerance:      0\n");
    // The text size prints as 0.05 here, though the settings file shows 0.05000000075: at six
    // significant digits the float's rounding error disappears.
    p.m_method = 5;
    EXPECT_EQ(PMReportText(p, "", ""),
              ">>>>>> Photo magic settings <<<<<<\nMethod:        Pillar\nBright\nPattern:       1\n"
              "Width in X:    5\nHeight in Z:   100\nThickness:     5\nDepth in Y:    50\nCap height:    10\n"
              "Base height:   20\nTolerance:     0\nText size:     0.05\n");
    p.m_method = 6;
    // A seven-digit size shows that report numbers keep six significant digits, giving
    // 1.23457e+06, unlike PMValToStr, which writes large positive values out in full.
    p.m_puzMX = 1234567;
    EXPECT_EQ(PMReportText(p, "", ""),
              ">>>>>> Photo magic settings <<<<<<\nMethod:        Puzzle\nModel size X:  1.23457e+06\n"
              "Model size Y:  100\nMin thickness: 2\nMax thickness: 5\nX section:     4\nY section:     4\n"
              "Base chamfer:  0.2\nResolution:    0.1\nTolerance:     0\nText size:     0.05\n");
}

// The file name ends in _Extrusion.txt whatever the method; the part before it is the given name,
// or Text for an extrusion made from text.
TEST(PMReport, FileNamesAndReplacement)
{
    QOR::Test::TempFolder folder;
    SPMParams p;
    p.m_method = 0;
    ASSERT_TRUE(SavePara(folder.path.wstring(), p, "cat", "Arial", "Arial"));
    const std::string cat = QOR::Test::ReadBytes(folder.WPath("cat_Extrusion.txt"));
    EXPECT_NE(cat.find("\nModel size X: 100\n"), std::string::npos);
    // Values start in the 15th character.
    const size_t line = cat.find("Expansion:");
    // "Expansion:" is 10 characters and 4 blanks follow, so the value sits at offset 14. Including
    // the line end proves that nothing trails it.
    EXPECT_EQ(cat.substr(line + 14, 2), "1\n");

    p.m_method = 2;
    p.m_extPH = false;
    ASSERT_TRUE(SavePara(folder.path.wstring(), p, "cat", "Arial", "Arial"));
    EXPECT_TRUE(std::filesystem::exists(folder.Path("Text_Extrusion.txt")));
    p.m_method = 1;
    // For the cutter, turning its photo field off doesn't bring in the Text prefix: an empty name
    // leaves just _Extrusion.txt, and "cat" is still used below.
    p.m_cutPH = false;
    ASSERT_TRUE(SavePara(folder.path.wstring(), p, "", "Arial", "Arial"));
    EXPECT_TRUE(std::filesystem::exists(folder.Path("_Extrusion.txt")));
    ASSERT_TRUE(SavePara(folder.path.wstring(), p, "cat", "Arial", "Arial"));
    EXPECT_NE(QOR::Test::ReadBytes(folder.WPath("cat_Extrusion.txt")).find("Cutter"), std::string::npos);
    // A second report of the same name replaces the first.
    p.m_method = 0;
    ASSERT_TRUE(SavePara(folder.path.wstring(), p, "cat", "Arial", "Arial"));
    // The balloon report is shorter than the cutter report it replaces, so equality with the first
    // bytes also proves that no tail of the longer text remains.
    EXPECT_EQ(QOR::Test::ReadBytes(folder.WPath("cat_Extrusion.txt")), cat);
    // Missing folders are not created on the way; the save reports failure instead.
    EXPECT_FALSE(SavePara((folder.path / "missing" / "deeper").wstring(), p, "cat", "Arial", "Arial"));
}
