/*
 * Checks how settings travel between the record, its text lines and the settings file, and how
 * values out of range are corrected on the way in. Most tests write a few lines to a temporary
 * file, read them into a default record and look at the members. Reading, validation and the field
 * table must agree: what the reader returns has to pass validation unchanged, and a refused number
 * has to be named in the log. Lines belonging to other owners of the same file must survive a
 * save.
 */
#include "FabMethods/WOSettings.h"
#include "Foundation/Report.h"
#include "Foundation/TempFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>

using namespace QOR;

namespace {

// getline drops the newline and yields no extra entry after a final one, so the line counts in the
// tests are exact.
std::vector<std::string> FileLines(const std::wstring& path)
{
    std::istringstream in(QOR::Test::ReadBytes(path));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Each call starts from a default record and its own folder, so nothing carries over between
// cases. EXPECT is used because ASSERT cannot stand in a function that returns a value.
SWOSettings ReadText(const std::string& text)
{
    QOR::Test::TempFolder folder("wexlo-wo");
    const std::wstring path = folder.WPath("XA_Setting.txt");
    QOR::Test::WriteBytes(path, text);
    SWOSettings s;
    EXPECT_TRUE(ReadWOSettings(path, &s));
    return s;
}

}  // namespace

// Positions matter here: the lines and WOSettingKeys() run in the same order, which the loop at
// the end confirms for each key.
TEST(WOSettings, DefaultLinesInTheirWrittenForms)
{
    const std::vector<std::string> lines = WOSettingLines(SWOSettings());
    ASSERT_EQ(lines.size(), 96u);
    ASSERT_EQ(WOSettingKeys().size(), 96u);
    EXPECT_EQ(lines[0], "WO_METHOD 0");
    EXPECT_EQ(lines[1], "WO_UNIT mm");
    EXPECT_EQ(lines[4], "WO_SHEET_T 3.2");
    EXPECT_EQ(lines[14], "WO_ORT 1");
    // The member is a float written with ten significant digits, so 0.05 shows its rounding error.
    // The digits are enough to get the same float back.
    EXPECT_EQ(lines[23], "WO_TXTSIZE 0.05000000075");
    // An empty prefix is written as the bare key, with no trailing blank.
    EXPECT_EQ(lines[43], "WO_PREFIX");
    EXPECT_EQ(lines[85], "WO_WS1 -0.5 -0.5 0");
    EXPECT_EQ(lines[95], "WO_NESTING compact");
    for (size_t k = 0; k < lines.size(); ++k)
        EXPECT_EQ(lines[k].rfind(WOSettingKeys()[k], 0), 0u) << lines[k];
}

TEST(WOSettings, EveryKeyRoundTrips)
{
    // Values are chosen away from the defaults, so that a key that is not written or not read
    // shows up as a difference.
    SWOSettings s;
    s.WO_METHOD = 7; s.WO_UNIT = 4; s.WO_SHEET_W = 31.5; s.WO_SHEET_H = 150; s.WO_SHEET_T = 0.1; s.WO_PRINTER_BEDS = 1;
    s.WO_SDIR = 1; s.WO_FRMSHAPE = 6; s.WO_ORT = false; s.WO_RCX = -0.25; s.WO_X_LAYER = 80; s.WO_TILT = -45;
    s.WO_TXTSIZE = 0.1f; s.WO_MOLD = true; s.WO_RDIR = 5; s.WO_SGLS = false; s.WO_POS = false; s.WO_BURY = 9;
    s.WO_PLANE = false; s.WO_PLUG = false; s.WO_TCP = 2; s.WO_PLUG_S = 6; s.WO_PARTNO = false; s.WO_STANO = 3;
    s.WO_PREFIX = "A, B;C"; s.WO_SPS = 4; s.WO_RPT = 36; s.WO_KNOT = 7; s.WO_TKT[6] = 0.37; s.WO_SC = 20;
    s.WO_WOD = 0; s.WO_WSRC = 4; s.WO_WSACT = 3; s.WO_AMP[3] = 0.1f; s.WO_ATT[2] = 0.7f; s.WO_WL[1] = 0.9f;
    s.WO_PHASE = 0.35f; s.WO_WS[2][2] = -0.333f; s.WO_WF2D = false; s.WO_BASE = true; s.WO_WIRET = 5;
    s.WO_NESTING = 2; s.WO_BASEH = 1e-7;
    QOR::Test::TempFolder folder("wexlo-wo");
    const std::wstring path = folder.WPath("XA_Setting.txt");
    ASSERT_TRUE(SaveWOSettings(path, s));
    const std::vector<std::string> lines = FileLines(path);
    EXPECT_EQ(lines[1], "WO_UNIT inch");
    EXPECT_EQ(lines[23], "WO_TXTSIZE 0.1000000015");
    EXPECT_EQ(lines[43], "WO_PREFIX A, B;C");
    EXPECT_EQ(lines[95], "WO_NESTING ordered");
    SWOSettings back;
    ASSERT_TRUE(ReadWOSettings(path, &back));
    // Comparing the written lines covers all keys at once but only to the printed precision; the
    // checks after it compare some members exactly.
    EXPECT_EQ(WOSettingLines(back), WOSettingLines(s));
    EXPECT_EQ(back.WO_TXTSIZE, 0.1f);
    EXPECT_EQ(back.WO_WS[2][2], -0.333f);
    EXPECT_EQ(back.WO_BASEH, 1e-7);
    EXPECT_EQ(back.WO_PREFIX, "A, B;C");
}

TEST(WOSettings, ReadingRulesAndRanges)
{
    struct Case {
        const char* line;
        const char* field;
        int expected;
    };
    // Numbers are cut, not rounded, and then limited: 3.9 gives 3 and 15 gives 10. Words are
    // matched with their case, and an unknown one becomes the last choice, so MM reads as inch.
    // The active source stays below the number of sources, which is why 4 alone ends at 0.
    const Case cases[] = {
        {"WO_METHOD 15", "method", 10},  {"WO_METHOD -2", "method", 0},   {"WO_METHOD 3.9", "method", 3},
        {"WO_METHOD word", "method", 0}, {"WO_KNOT 9", "knot", 7},        {"WO_KNOT 0", "knot", 3},
        {"WO_WSRC 6", "wsrc", 4},        {"WO_WSRC -1", "wsrc", 1},       {"WO_WSACT 4", "wsact", 0},
        {"WO_WSACT -1", "wsact", 0},     {"WO_UNIT meter", "unit", 0},    {"WO_UNIT dm", "unit", 1},
        {"WO_UNIT cm", "unit", 2},       {"WO_UNIT mm", "unit", 3},       {"WO_UNIT Inch", "unit", 4},
        {"WO_UNIT MM", "unit", 4},       {"WO_NESTING Balanced", "nest", 2}, {"WO_NESTING balanced", "nest", 0},
        {"WO_ORT 2", "ort", 1},          {"WO_ORT -1", "ort", 0},         {"WO_ORT 0.9", "ort", 0},
        {"WO_RDIR 17", "rdir", 5},       {"WO_SDIR -4", "sdir", 0},       {"WO_X_LAYER 500", "xl", 80},
        {"WO_FRMSHAPE 9", "frame", 6},   {"WO_SB 21", "sb", 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The case line follows WO_ORT 1 and so wins when it sets the same key.
        const SWOSettings s = ReadText(std::string("WO_ORT 1\n") + c.line + "\n");
        const std::string f = c.field;
        // The chain ends in WO_SB, so a misspelt field name in the table would silently test that
        // member.
        const int got = f == "method" ? s.WO_METHOD : f == "knot" ? s.WO_KNOT : f == "wsrc" ? s.WO_WSRC
                      : f == "wsact" ? s.WO_WSACT : f == "unit" ? s.WO_UNIT : f == "nest" ? s.WO_NESTING
                      : f == "ort" ? int(s.WO_ORT) : f == "rdir" ? s.WO_RDIR : f == "sdir" ? s.WO_SDIR
                      : f == "xl" ? s.WO_X_LAYER : f == "frame" ? s.WO_FRMSHAPE : s.WO_SB;
        EXPECT_EQ(got, c.expected);
    }
    // With four sources the active one may be the fourth; a count read after it still bounds it.
    EXPECT_EQ(ReadText("WO_WSRC 4\nWO_WSACT 4\n").WO_WSACT, 3);
    EXPECT_EQ(ReadText("WO_WSACT 3\nWO_WSRC 2\n").WO_WSACT, 1);
    // The last of two lines wins; a source line of two values zeroes the third coordinate.
    EXPECT_EQ(ReadText("WO_METHOD 2\nWO_METHOD 4\n").WO_METHOD, 4);
    const SWOSettings src = ReadText("WO_WS3 0.25 -1\n");
    EXPECT_EQ(src.WO_WS[2][0], 0.25f);
    EXPECT_EQ(src.WO_WS[2][1], -1.0f);
    EXPECT_EQ(src.WO_WS[2][2], 0.0f);
    // A key alone or joined by a non-delimiter leaves the default.
    const SWOSettings alone = ReadText("WO_PREFIX\nWO_SHEET_W=5\n");
    EXPECT_EQ(alone.WO_PREFIX, "");
    EXPECT_EQ(alone.WO_SHEET_W, 800);
}

// Slashes, backslashes and control characters are removed, while dots, inner blanks and the bytes
// of UTF-8 letters stay.
TEST(WOSettings, PrefixIsCleaned)
{
    EXPECT_EQ(ReadText("WO_PREFIX ../../etc/x\n").WO_PREFIX, "....etcx");
    EXPECT_EQ(ReadText("WO_PREFIX A B\n").WO_PREFIX, "A B");
    // The literal is split because a hex escape takes all hex digits that follow; joined, the c
    // would become part of it.
    EXPECT_EQ(ReadText("WO_PREFIX a\\b\x01" "c\r\n").WO_PREFIX, "abc");
    EXPECT_EQ(ReadText("WO_PREFIX Ünï\n").WO_PREFIX, "Ünï");
    SWOSettings s;
    s.WO_PREFIX = "x\ny/z";
    // The return value says whether the record was already in order. The first call corrects the
    // prefix and returns false, the second finds nothing to change.
    EXPECT_FALSE(ValidateWOSettings(&s));
    EXPECT_EQ(s.WO_PREFIX, "xyz");
    EXPECT_TRUE(ValidateWOSettings(&s));
}

// Saving drops the file's own old lines, keeps the foreign ones in their order and puts the 96
// settings after them. A key counts only as the first word of a line, so PM_X WO_SCALE 1 stays,
// and WO_DOWEL stays because it is not a known key despite its beginning.
TEST(WOSettings, OtherOwnersLinesKeptInOrder)
{
    QOR::Test::TempFolder folder("wexlo-wo");
    const std::wstring path = folder.WPath("XA_Setting.txt");
    QOR::Test::WriteBytes(path, "XA_LANGUAGE 3\nWO_METHOD 2\nPM_X WO_SCALE 1\nWO_DOWEL 4\nWO_METHOD 5\nZZ 1\n");
    SWOSettings s;
    ASSERT_TRUE(ReadWOSettings(path, &s));
    EXPECT_EQ(s.WO_METHOD, 5);
    ASSERT_TRUE(SaveWOSettings(path, s));
    const std::vector<std::string> lines = FileLines(path);
    ASSERT_EQ(lines.size(), 4u + 96u);
    EXPECT_EQ(lines[0], "XA_LANGUAGE 3");
    EXPECT_EQ(lines[1], "PM_X WO_SCALE 1");
    EXPECT_EQ(lines[2], "WO_DOWEL 4");
    EXPECT_EQ(lines[3], "ZZ 1");
    EXPECT_EQ(lines[4], "WO_METHOD 5");
}

TEST(WOSettings, MissingFileKeepsTheRecord)
{
    QOR::Test::TempFolder folder("wexlo-wo");
    SWOSettings s;
    // Differs from the default of 0, so a reset to the defaults would be noticed as well.
    s.WO_METHOD = 4;
    EXPECT_FALSE(ReadWOSettings(folder.WPath("none.txt"), &s));
    EXPECT_EQ(s.WO_METHOD, 4);
}

TEST(WOSettings, ToMMAndValToStr)
{
    EXPECT_DOUBLE_EQ(ToMM(0, 2), 2000);
    EXPECT_DOUBLE_EQ(ToMM(4, 2), 50.8);
    EXPECT_DOUBLE_EQ(ToMM(3, 2), 2);
    // An unknown unit number is taken as millimetres.
    EXPECT_DOUBLE_EQ(ToMM(9, 2), 2);
    struct Case {
        double v;
        const char* d;
        const char* f;
    };
    // The columns are the double and the float overload: 123.456 gives 123 for the first and
    // 123.46 for the second. The extra digits for large numbers apply to positive values only, so
    // -1234 falls back to exponent form in both.
    const Case cases[] = {
        {0.00001, "1e-05", "1e-05"}, {0.05, "0.05", "0.05"},       {3.2, "3.2", "3.2"},
        {12.345, "12.3", "12.3"},    {99.96, "100", "100"},        {100.4, "100", "100"},
        {100.5, "101", "100.5"},     {123.456, "123", "123.46"},   {1234.5, "1235", "1234.5"},
        {9999.94, "10000", "9999.9"}, {10000.5, "10001", "10001"}, {-0.5, "-0.5", "-0.5"},
        {-250, "-250", "-250"},      {-1234, "-1.23e+03", "-1.23e+03"}, {1e12, "1e+12", "1e+12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.v);
        EXPECT_EQ(WOValToStr(c.v), c.d);
        EXPECT_EQ(WOValToStr(float(c.v)), c.f);
    }
}

// Puts each hostile text through each row of the field table. The value held afterwards must
// satisfy the row's rule, and a second validation must find nothing left to correct.
TEST(WOSettings, EveryFieldOfTheFileIsHeldToItsRuleAndTheLogSaysWhy)
{
    // The defaults keep to the table; every row's default keeps to its own rule.
    SWOSettings fresh;
    std::vector<std::string> why;
    EXPECT_TRUE(ValidateWOSettings(&fresh, &why));
    EXPECT_TRUE(why.empty());
    const char* const hostile[] = {"nan", "-inf", "1e999", "-1e9", "1e9", "-5", "0", "-0.000001", "100"};
    for (const SWOField& f : WOFields()) {
        for (const char* value : hostile) {
            SCOPED_TRACE(std::string(f.key) + " " + value);
            // A source line of one value sets its first coordinate; the others stay in range.
            CReportCapture capture;
            const SWOSettings s = ReadText(std::string(f.key) + " " + value + "\n");
            const double held = f.get(s);
            EXPECT_TRUE(WOFieldAccepts(f, s.WO_UNIT, held)) << held;
            SWOSettings again = s;
            EXPECT_TRUE(ValidateWOSettings(&again)) << "a record the reader gave is out of range";
            // A finite number the row refuses, in the member's own type, must be named in the log
            // (a count reads only integer texts as written; the unit is a word).
            const double number = std::strtod(value, nullptr);
            SWOSettings typed;
            // Setting the number through the row applies the member's own type first, so a number
            // that becomes acceptable by truncation or float rounding is not expected in the log.
            f.set(&typed, number);
            SWOSettings half;
            f.set(&half, 0.5);
            // An integer or boolean member turns 0.5 into 0, which tells it apart from a floating
            // one without a type in the table.
            const bool count = f.get(half) == 0;
            // Finds a decimal point, an exponent, or the n in nan and inf.
            const bool integerText = std::strpbrk(value, ".en") == nullptr;
            const bool word = std::string(f.key) == "WO_UNIT" || std::string(f.key) == "WO_NESTING";
            // Only finite numbers demand a log line; 1e999 overflows to infinity in strtod and is
            // left out here. The check runs one way, so an additional log line is no failure.
            const bool changed =
                std::isfinite(number) && !WOFieldAccepts(f, s.WO_UNIT, f.get(typed)) && !word && (!count || integerText);
            bool logged = false;
            for (const SReportLine& line : capture.Lines())
                logged |= line.function == "ReadWOSettings" && line.message.rfind(std::string(f.key) + ": ", 0) == 0;
            if (changed) {
                EXPECT_TRUE(logged) << "changed to " << held << " without a word";
            }
        }
    }
}

// Covers both kinds of correction. A value beyond an inclusive limit moves to that limit, as 20000
// goes to 10000, while one that breaks a "> 0" rule, or is not a number, gets the default back, as
// a sheet width of 0 becomes 800. WO_AMP1 expects double(0.1f) because the member is a float.
TEST(WOSettings, HostileLinesOfTheIssueComeBackWithTheirRule)
{
    struct Case {
        const char* line;
        const char* key;
        double held;
        const char* rule;   // in the log line
    };
    const Case cases[] = {
        {"WO_BASE_T -5", "WO_BASE_T", 0, "Base thickness must be >= 0."},
        {"WO_MT -1", "WO_MT", 20, "Model thickness must be > 0."},
        {"WO_MT 0", "WO_MT", 20, "Model thickness must be > 0."},
        {"WO_AMP1 100", "WO_AMP1", 1, "<= 1"},
        {"WO_AMP1 1e6", "WO_AMP1", 1, "<= 1"},
        {"WO_AMP1 -3", "WO_AMP1", double(0.1f), ">= 0.1"},
        {"WO_SHEET_W 0", "WO_SHEET_W", 800, "Sheet width must be > 0."},
        {"WO_SHEET_W -800", "WO_SHEET_W", 800, "Sheet width must be > 0."},
        {"WO_SHEET_W nan", "WO_SHEET_W", 800, "Sheet width must be > 0."},
        {"WO_SHEET_W 20000", "WO_SHEET_W", 10000, "Sheet width must be > 0."},
        {"WO_PLUG_D nan", "WO_PLUG_D", 1.5, ">= 0"},
        {"WO_PLUG_D -2", "WO_PLUG_D", 0, ">= 0"},
        {"WO_SPH 400", "WO_SPH", 350, "Sphere angle must be >= 10."},
        {"WO_S_DOWEL 0.5", "WO_S_DOWEL", 1, "Dowel size must be > 1 mm."},
        {"WO_PLUG_T 3", "WO_PLUG_T", 2, "Absolute tolerance must be <= 2 mm."},
        {"WO_TKT3 0", "WO_TKT3", 1, "Control point must be > 0."},
        {"WO_SGT -1e-6", "WO_SGT", 5, "Layer thickness must be > 0."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        CReportCapture capture;
        const SWOSettings s = ReadText(std::string(c.line) + "\n");
        EXPECT_DOUBLE_EQ(WOFieldOf(c.key)->get(s), c.held);
        // Exactly one line per correction; it starts with the key so the setting can be found in
        // the file.
        ASSERT_EQ(capture.Lines().size(), 1u);
        const std::string& line = capture.Lines()[0].message;
        EXPECT_EQ(line.rfind(std::string(c.key) + ": ", 0), 0u) << line;
        EXPECT_NE(line.find(c.rule), std::string::npos) << line;
    }
    // Millimetre rules follow the unit: a 0.5 cm dowel is 5 mm, a 0.05 cm one is refused.
    EXPECT_EQ(ReadText("WO_UNIT cm\nWO_S_DOWEL 0.5\n").WO_S_DOWEL, 0.5);
    // The limit is 1 mm, which is 0.1 in centimetres.
    EXPECT_DOUBLE_EQ(ReadText("WO_UNIT cm\nWO_S_DOWEL 0.05\n").WO_S_DOWEL, 0.1);
    // Defaults are converted too: 800 mm is 0.8 m.
    EXPECT_DOUBLE_EQ(ReadText("WO_UNIT meter\nWO_SHEET_W nan\n").WO_SHEET_W, 0.8);
    // 400 inches are 10160 mm, above the limit of 10000 mm, so the limit comes back in inches,
    // about 393.7.
    EXPECT_DOUBLE_EQ(ReadText("WO_UNIT inch\nWO_SHEET_H 400\n").WO_SHEET_H, 10000 / 25.4);
}

TEST(WOSettings, RulesBetweenValuesHoldOnTheFilePath)
{
    // Plate: slot tolerance below half the sheet thickness, finger width at least the thickness.
    const SWOSettings tol = ReadText("WO_METHOD 4\nWO_SHEET_T 3\nWO_SLOT_T 1.5\nWO_FINGER_W 2\n");
    // 1.5 is exactly half of 3 and already too much; the replacement is 0.49 of the thickness. The
    // finger width of 2 is raised to the thickness.
    EXPECT_DOUBLE_EQ(tol.WO_SLOT_T, 1.47);
    EXPECT_EQ(tol.WO_FINGER_W, 3);
    // Hash checks the tolerance only; another method neither.
    const SWOSettings hash = ReadText("WO_METHOD 3\nWO_SHEET_T 3\nWO_SLOT_T -2\nWO_FINGER_W 2\n");
    // The tolerance is judged by its size without the sign, and the corrected value is positive.
    EXPECT_DOUBLE_EQ(hash.WO_SLOT_T, 1.47);
    EXPECT_EQ(hash.WO_FINGER_W, 2);
    // Stack uses neither rule, so both values come back as written, even though Plate would change
    // them.
    const SWOSettings stack = ReadText("WO_METHOD 2\nWO_SHEET_T 3\nWO_SLOT_T -2\nWO_FINGER_W 2\n");
    EXPECT_EQ(stack.WO_SLOT_T, -2);
    EXPECT_EQ(stack.WO_FINGER_W, 2);
    const SWOSettings fine = ReadText("WO_METHOD 4\nWO_SHEET_T 3\nWO_SLOT_T -1.4\nWO_FINGER_W 3\n");
    // A negative tolerance is legal as long as its size stays below half the thickness: 1.4
    // against 1.5.
    EXPECT_EQ(fine.WO_SLOT_T, -1.4);
    EXPECT_EQ(fine.WO_FINGER_W, 3);
    EXPECT_TRUE(WOSlotToleranceHolds(-1.4, 3));
    EXPECT_FALSE(WOSlotToleranceHolds(1.5, 3));
    EXPECT_FALSE(WOFingerWidthHolds(2.9, 3));
}
