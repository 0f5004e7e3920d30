// The lithophane settings: lines, reading rules, other owners' lines and the validation.
#include <gtest/gtest.h>

#include <cmath>

#include "Foundation/TempFiles.h"
#include "Litho/LithoParams.h"

using namespace QOR;

namespace {

// Splits the file's bytes at line feeds, drops blank lines and cuts a trailing carriage return, so
// "LP_RESO 0.3\r" compares equal to "LP_RESO 0.3" and the size of the result counts lines with
// content.
std::vector<std::string> FileLines(const std::wstring& path)
{
    std::vector<std::string> lines;
    std::istringstream in(QOR::Test::ReadBytes(path));
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line != "\r")
            lines.push_back(line.back() == '\r' ? line.substr(0, line.size() - 1) : line);
    return lines;
}

}  // namespace

// The fixed indices pin the order of the keys: a key inserted before LP_TOL moves it from 24 to 25
// and fails here. A new setting has to change the lines, the key list and both counts together.
TEST(LithoSettings, DefaultsWriteFiftyNineLinesInKeyOrder)
{
    const std::vector<std::string> lines = LithoSettingLines(SLithoParams());
    ASSERT_EQ(lines.size(), 59u);
    ASSERT_EQ(LithoSettingKeys().size(), 59u);
    EXPECT_EQ(lines.front(), "LP_SHAPE 0");
    EXPECT_EQ(lines[16], "LP_MIN_T 0.8");
    EXPECT_EQ(lines[24], "LP_TOL -0.3");
    EXPECT_EQ(lines[25], "LP_KNOT 3");
    EXPECT_EQ(lines[26], "LP_TKT1 1");
    EXPECT_EQ(lines[46], "LP_BLC 255 255 255");
    EXPECT_EQ(lines.back(), "LP_FC12 255 255 255");
}

// The two records are compared through their lines because numbers are written with ten
// significant digits. 66.66666666666667 comes back as 66.66666667, a different double that prints
// the same text.
TEST(LithoSettings, RoundTripKeepsEveryValue)
{
    QOR::Test::TempFolder folder("litho");
    const std::wstring path = folder.WPath("XA_Setting.txt");
    SLithoParams p;
    p.m_shape = LPOctagon;
    p.m_positive = false;
    p.m_upright = false;
    p.m_align = 2;
    p.m_topOffset = 3;
    p.m_arcAngle = 123.456;
    p.m_modelX = 66.66666666666667;
    p.m_minThick = 0.6;
    p.m_resolution = 0.05;
    p.m_tolerance = -0.25;
    p.m_knotCount = 5;
    p.m_knotScale[6] = 0.42;
    p.m_brightBorder = true;
    p.m_socketType = 1;
    p.m_backlightIntensity = 9;
    p.m_backlightColor = SColor{1, 128, 255};
    p.m_filamentColor[11] = SColor{255, 0, 7};
    // Nothing was written to this path before, so saving also has to work without an existing
    // file.
    ASSERT_TRUE(SaveLithoSetting(path, p));
    SLithoParams back;
    ASSERT_TRUE(ReadLithoSetting(path, &back));
    EXPECT_EQ(LithoSettingLines(back), LithoSettingLines(p));
    EXPECT_EQ(back.m_filamentColor[11], (SColor{255, 0, 7}));
    EXPECT_DOUBLE_EQ(back.m_modelX, 66.66666667);   // "%.10g"
    EXPECT_FALSE(back.m_positive);
}

// Each case reads a tiny file into a default record, so a check against a default, such as 0.8 for
// LP_MIN_T, shows that the line was passed over. Reading does not enforce the ranges in general:
// LP_ALIGN 9 and a thickness of 0 come through and are left to validation.
TEST(LithoSettings, ReadingRules)
{
    struct Case {
        const char* text;
        std::function<bool(const SLithoParams&)> check;
    };
    // Colour parts keep their low eight bits: 300 becomes 300 - 256 = 44 and -1 becomes 255; parts
    // not given are 0. A flag is true for 5 and false for -1. A key without a value changes
    // nothing, while text that is no number reads as 0. Of repeated keys the last wins, and a key
    // must match whole and in case. LP_KNOT is cut to 7 at the top, yet 1 is kept.
    const Case cases[] = {
        {"LP_SHAPE 15\n", [](const SLithoParams& p) { return p.m_shape == LPBalloon; }},
        {"LP_SHAPE -2\n", [](const SLithoParams& p) { return p.m_shape == LPFlat; }},
        {"LP_KNOT 9\n", [](const SLithoParams& p) { return p.m_knotCount == 7; }},
        {"LP_KNOT 1\n", [](const SLithoParams& p) { return p.m_knotCount == 1; }},
        {"LP_POS 0\n", [](const SLithoParams& p) { return !p.m_positive; }},
        {"LP_POS 5\nLP_BACKL -1\n", [](const SLithoParams& p) { return p.m_positive && !p.m_backlight; }},
        {"LP_BLC 300 -1 128\n", [](const SLithoParams& p) { return p.m_backlightColor == SColor{44, 255, 128}; }},
        {"LP_FC3 7\n", [](const SLithoParams& p) { return p.m_filamentColor[2] == SColor{7, 0, 0}; }},
        {"LP_MIN_T\n", [](const SLithoParams& p) { return p.m_minThick == 0.8; }},
        {"LP_MIN_T abc\n", [](const SLithoParams& p) { return p.m_minThick == 0; }},
        {"LP_RESO 0.2\nLP_RESO 0.2\nLP_RESO 0.3\n", [](const SLithoParams& p) { return p.m_resolution == 0.3; }},
        {"lp_reso 0.3\nLP_RESOX 0.3\n", [](const SLithoParams& p) { return p.m_resolution == 0.1; }},
        {"LP_TOL -0.3 x\nLP_ALIGN 9\n", [](const SLithoParams& p) { return p.m_tolerance == -0.3 && p.m_align == 9; }},
        // The flat plate's width given after its height leads, as typed; other shapes keep both.
        {"LP_MODEL_Z 40\nLP_MODEL_X 100\n", [](const SLithoParams& p) { return p.m_modelX == 100 && p.m_modelZ == 100; }},
        {"LP_MODEL_X 100\nLP_MODEL_Z 40\n", [](const SLithoParams& p) { return p.m_modelX == 100 && p.m_modelZ == 40; }},
        {"LP_SHAPE 2\nLP_MODEL_Z 40\nLP_MODEL_X 100\n",
         [](const SLithoParams& p) { return p.m_modelX == 100 && p.m_modelZ == 40; }},
    };
    QOR::Test::TempFolder folder("litho");
    const std::wstring path = folder.WPath("XA_Setting.txt");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QOR::Test::WriteBytes(path, c.text);
        // A fresh record for each case, so nothing read by an earlier case can satisfy a later
        // check.
        SLithoParams p;
        ASSERT_TRUE(ReadLithoSetting(path, &p));
        EXPECT_TRUE(c.check(p));
    }
    SLithoParams p;
    // Differs from the default shape 0, so the last check can tell a record left alone from one
    // reset to defaults.
    p.m_shape = 4;
    EXPECT_FALSE(ReadLithoSetting(folder.WPath("missing.txt"), &p));
    EXPECT_EQ(p.m_shape, 4);
}

// Saving replaces the lines of its own keys and appends them as one block after the lines of other
// owners, which keep their text and order.
TEST(LithoSettings, SavingKeepsOtherOwnersInOrder)
{
    QOR::Test::TempFolder folder("litho");
    const std::wstring path = folder.WPath("XA_Setting.txt");
    // LP_TOL stands inside a foreign line, which must survive: a line belongs to the key it starts
    // with, not to a key found somewhere in it. The three LP_RESO lines must shrink to one.
    QOR::Test::WriteBytes(path, "XA_LANGUAGE 1\nLP_RESO 0.2\nVY_NOTE keeps LP_TOL inside\nLP_RESO 0.2\nLP_RESO 0.3\n"
                           "NEB_3D 1 2 3\n");
    SLithoParams p;
    ASSERT_TRUE(ReadLithoSetting(path, &p));
    EXPECT_EQ(p.m_resolution, 0.3);
    ASSERT_TRUE(SaveLithoSetting(path, p));
    const std::vector<std::string> lines = FileLines(path);
    // Three foreign lines and the full block make 62; a leftover duplicate would make it more.
    ASSERT_EQ(lines.size(), 3u + 59u);
    EXPECT_EQ(lines[0], "XA_LANGUAGE 1");
    EXPECT_EQ(lines[1], "VY_NOTE keeps LP_TOL inside");
    EXPECT_EQ(lines[2], "NEB_3D 1 2 3");
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 3, lines.end()), LithoSettingLines(p));
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "LP_RESO 0.3"), 1);
}

// Each case breaks a default record, and validation must return false, name what it changed and
// leave a valid record.
TEST(LithoSettings, ValidationBringsValuesIntoRange)
{
    struct Case {
        const char* what;
        std::function<void(SLithoParams*)> set;
        std::function<bool(const SLithoParams&)> check;
    };
    const double nan = std::nan("");
    // A value past a closed bound goes to that bound (arc angle 400 to 360). At an open bound, or
    // when not finite, it takes the default (arc angle 0 to 30). When two values contradict each
    // other, defaults replace them: 2 and 2 become 0.8 and 3.2. A dark border must be 5% thicker
    // than the maximum: 3.9 x 1.05 = 4.095 exceeds 4, so the maximum falls to 3.2. In the last
    // case that reset leaves a minimum of 3.5 above it, so the minimum must be tested again
    // afterwards.
    const Case cases[] = {
        {"shape", [](SLithoParams* p) { p->m_shape = 15; }, [](const SLithoParams& p) { return p.m_shape == 11; }},
        {"offsets", [](SLithoParams* p) { p->m_topOffset = 9; p->m_bottomOffset = -1; p->m_align = 5; },
         [](const SLithoParams& p) { return p.m_topOffset == 5 && p.m_bottomOffset == 0 && p.m_align == 2; }},
        {"knots", [](SLithoParams* p) { p->m_knotCount = 1; p->m_knotScale[0] = 0; p->m_knotScale[1] = 1.5; },
         [](const SLithoParams& p) { return p.m_knotCount == 3 && p.m_knotScale[0] == 1 && p.m_knotScale[1] == 1; }},
        {"zero resolution", [](SLithoParams* p) { p->m_resolution = 0; }, [](const SLithoParams& p) { return p.m_resolution == 0.1; }},
        {"NaN size", [nan](SLithoParams* p) { p->m_modelZ = nan; }, [](const SLithoParams& p) { return p.m_modelZ == 50; }},
        {"infinite tolerance", [](SLithoParams* p) { p->m_tolerance = HUGE_VAL; },
         [](const SLithoParams& p) { return p.m_tolerance == -0.3; }},
        {"arc angle", [](SLithoParams* p) { p->m_arcAngle = 400; }, [](const SLithoParams& p) { return p.m_arcAngle == 360; }},
        {"arc angle 0", [](SLithoParams* p) { p->m_arcAngle = 0; }, [](const SLithoParams& p) { return p.m_arcAngle == 30; }},
        {"sphere angle", [](SLithoParams* p) { p->m_sphereAngle = 5; }, [](const SLithoParams& p) { return p.m_sphereAngle == 10; }},
        {"slant", [](SLithoParams* p) { p->m_slant = 90; }, [](const SLithoParams& p) { return p.m_slant == 30; }},
        {"negative lengths", [](SLithoParams* p) { p->m_borderSize = -1; p->m_baseLength = -2; p->m_socketDiameter = -3; p->m_extraSpace = -1; },
         [](const SLithoParams& p) { return p.m_borderSize == 0 && p.m_baseLength == 0 && p.m_socketDiameter == 0 && p.m_extraSpace == 0; }},
        {"intensity and socket", [](SLithoParams* p) { p->m_backlightIntensity = 0; p->m_socketType = 3; },
         [](const SLithoParams& p) { return p.m_backlightIntensity == 1 && p.m_socketType == 1; }},
        {"min not below max", [](SLithoParams* p) { p->m_minThick = 2; p->m_maxThick = 2; },
         [](const SLithoParams& p) { return p.m_minThick == 0.8 && p.m_maxThick == 3.2; }},
        {"dark border too thin", [](SLithoParams* p) { p->m_maxThick = 3.9; },
         [](const SLithoParams& p) { return p.m_maxThick == 3.2 && p.m_borderThick == 4; }},
        {"base as thick as the model", [](SLithoParams* p) { p->m_baseThick = 20; p->m_modelZ = 20; },
         [](const SLithoParams& p) { return p.m_baseThick == 4 && p.m_modelZ == 50; }},
        {"reset max breaks min", [](SLithoParams* p) { p->m_minThick = 3.5; p->m_maxThick = 3.9; },
         [](const SLithoParams& p) { return p.m_minThick == 0.8 && p.m_maxThick == 3.2; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SLithoParams p;
        c.set(&p);
        std::vector<std::string> changed;
        EXPECT_FALSE(ValidateLithoParams(&p, &changed));
        EXPECT_FALSE(changed.empty());
        EXPECT_TRUE(c.check(p));
        EXPECT_TRUE(IsValidLithoParams(p));
        // A second run must find nothing to change. This catches a correction that satisfies one
        // rule by breaking another.
        EXPECT_TRUE(ValidateLithoParams(&p));
    }
    SLithoParams defaults;
    EXPECT_TRUE(ValidateLithoParams(&defaults));
    SLithoParams bright;   // a bright border may be thinner than the relief
    bright.m_maxThick = 3.9;
    bright.m_brightBorder = true;
    EXPECT_TRUE(ValidateLithoParams(&bright));
    std::string why;
    SLithoParams bad;
    bad.m_resolution = -1;
    EXPECT_FALSE(IsValidLithoParams(bad, &why));
    // The check names the broken field by its settings key; LithoBrokenRule gives the wording for
    // the panel instead.
    EXPECT_EQ(why, "LP_RESO");
}

// The rule a record breaks, in the words of the panel's messages (never a settings key for a
// value a box takes): the first field validation would change says which.
TEST(LithoParams, BrokenRuleIsSaidInWords)
{
    struct Case {
        const char* what;
        // A plain function pointer is enough because these lambdas capture nothing.
        void (*set)(SLithoParams*);
        const char* rule;
    };
    // The field that a reset would change picks the wording. A minimum of 3.2 goes back to 0.8
    // while the maximum already has its default, so the text speaks of Min; a maximum of 0.5 is
    // itself the one reset, so it speaks of Max. A maximum of 0 also lies below the minimum, but
    // its own bound is reported first. The border and base rules have one wording, whichever of
    // their two values is off.
    const Case cases[] = {
        {"valid", [](SLithoParams*) {}, ""},
        {"max over a dark border", [](SLithoParams* p) { p->m_maxThick = 4.5; },
         "Border thickness must be 5% larger than Max thickness."},
        {"border too thin", [](SLithoParams* p) { p->m_borderThick = 3; },
         "Border thickness must be 5% larger than Max thickness."},
        {"min not below max", [](SLithoParams* p) { p->m_minThick = 3.2; }, "Min thickness must be < Max thickness."},
        {"max below min", [](SLithoParams* p) { p->m_maxThick = 0.5; }, "Max thickness must be > Min thickness."},
        {"no max", [](SLithoParams* p) { p->m_maxThick = 0; }, "Max thickness must be > 0."},
        {"base as thick as the model", [](SLithoParams* p) { p->m_baseThick = 50; },
         "Base thickness must be < Model size Z."},
        {"model below the base", [](SLithoParams* p) { p->m_modelZ = 3; }, "Base thickness must be < Model size Z."},
        {"resolution", [](SLithoParams* p) { p->m_resolution = 0; }, "Resolution must be > 0."},
        {"arc angle", [](SLithoParams* p) { p->m_arcAngle = 400; }, "Arc angle must be <= 360."},
        {"sphere angle", [](SLithoParams* p) { p->m_sphereAngle = 5; }, "Sphere angle must be >= 10."},
        {"control point", [](SLithoParams* p) { p->m_knotScale[4] = 1.5; }, "Control point must be <= 1."},
        {"socket height", [](SLithoParams* p) { p->m_socketHeight = 0; }, "Socket height must be > 0."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SLithoParams p;
        c.set(&p);
        EXPECT_EQ(LithoBrokenRule(p), c.rule);
        // Ties the two functions together: a record is valid exactly when no rule text is expected
        // for it.
        EXPECT_EQ(IsValidLithoParams(p), std::string(c.rule).empty());
    }
}

// Covers the path of a stored file: ReadLithoSetting takes the value as written, then
// HoldLithoSetting corrects it and reports each correction as a line for the log.
TEST(LithoSettings, HostileFileValuesAreHeldWithTheirLogLine)
{
    // One hostile line per case, last in a file of the defaults: the value the rule lets through
    // (the nearest closed bound, else the default) and the log line that names the key and why.
    struct Case { const char* line; const char* key; double held; const char* why; };
    // -5 for the arc angle has no closed bound below it, so the default 30 is used, while 400
    // stops at 360. NaN is near no bound and always takes the default. In the last two cases 5 is
    // a valid minimum by itself but not below the maximum of 3.2, and 60 is a valid base but not
    // below the height of 50; their lines name no single replacement value.
    const Case cases[] = {
        {"LP_ARCA -5", "LP_ARCA", 30, "LP_ARCA: -5 breaks its rule (Arc angle must be > 0.); 30 is used"},
        {"LP_ARCA 400", "LP_ARCA", 360, "LP_ARCA: 400 breaks its rule (Arc angle must be <= 360.); 360 is used"},
        {"LP_SPHA 5", "LP_SPHA", 10, "LP_SPHA: 5 breaks its rule (Sphere angle must be >= 10.); 10 is used"},
        {"LP_SPHA nan", "LP_SPHA", 180, "LP_SPHA: nan breaks its rule (Sphere angle must be >= 10.); 180 is used"},
        {"LP_MODEL_D 0", "LP_MODEL_D", 50, "LP_MODEL_D: 0 breaks its rule (Model diameter must be > 0.); 50 is used"},
        {"LP_MODEL_X -100", "LP_MODEL_X", 50, "LP_MODEL_X: -100 breaks its rule (Model size X must be > 0.); 50 is used"},
        {"LP_MODEL_Y inf", "LP_MODEL_Y", 50, "LP_MODEL_Y: inf breaks its rule (Model size Y must be > 0.); 50 is used"},
        {"LP_MIN_T -1", "LP_MIN_T", 0.8, "LP_MIN_T: -1 breaks its rule (Min thickness must be > 0.); 0.8 is used"},
        {"LP_RESO 0", "LP_RESO", 0.1, "LP_RESO: 0 breaks its rule (Resolution must be > 0.); 0.1 is used"},
        {"LP_SLANT 45", "LP_SLANT", 30, "LP_SLANT: 45 breaks its rule (0 to 30); 30 is used"},
        {"LP_SLANT -3", "LP_SLANT", 0, "LP_SLANT: -3 breaks its rule (0 to 30); 0 is used"},
        {"LP_BAEX -2", "LP_BAEX", 1, "LP_BAEX: -2 breaks its rule (Expansion must be > 0.); 1 is used"},
        {"LP_BAES -1", "LP_BAES", 0, "LP_BAES: -1 breaks its rule (Extra space must be >= 0.); 0 is used"},
        {"LP_TOL nan", "LP_TOL", -0.3, "LP_TOL: nan breaks its rule (a number); -0.3 is used"},
        {"LP_TKT3 1.5", "LP_TKT3", 1, "LP_TKT3: 1.5 breaks its rule (Control point must be <= 1.); 1 is used"},
        {"LP_TKT7 0", "LP_TKT7", 1, "LP_TKT7: 0 breaks its rule (Control point must be > 0.); 1 is used"},
        {"LP_BORDER_S -2", "LP_BORDER_S", 0, "LP_BORDER_S: -2 breaks its rule (Border size must be >= 0.); 0 is used"},
        {"LP_BASE_L -10", "LP_BASE_L", 0, "LP_BASE_L: -10 breaks its rule (Base length must be >= 0.); 0 is used"},
        {"LP_BASE_T 0", "LP_BASE_T", 4, "LP_BASE_T: 0 breaks its rule (Base thickness must be > 0.); 4 is used"},
        {"LP_LSD -20", "LP_LSD", 0, "LP_LSD: -20 breaks its rule (Socket diameter must be >= 0.); 0 is used"},
        {"LP_LSH -1", "LP_LSH", 10, "LP_LSH: -1 breaks its rule (Socket height must be > 0.); 10 is used"},
        {"LP_BLI 12", "LP_BLI", 9, "LP_BLI: 12 breaks its rule (1 to 9); 9 is used"},
        {"LP_ALIGN 9", "LP_ALIGN", 2, "LP_ALIGN: 9 breaks its rule (0 to 2); 2 is used"},
        {"LP_KNOT 1", "LP_KNOT", 3, "LP_KNOT: 1 breaks its rule (3 to 7); 3 is used"},
        // Values that hold alone but break a rule between values: both reset, the rule said.
        {"LP_MIN_T 5", "LP_MIN_T", 0.8, "LP_MIN_T: Min thickness must be < Max thickness.; defaults are used"},
        {"LP_BASE_T 60", "LP_BASE_T", 4, "LP_BASE_T: Base thickness must be < Model size Z.; defaults are used"},
    };
    QOR::Test::TempFolder folder("litho");
    const std::wstring path = folder.WPath("XA_Setting.txt");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::string text;
        for (const std::string& line : LithoSettingLines(SLithoParams()))
            text += line + "\n";
        // The case's line has to come last: its key already stands among the defaults, and the
        // last occurrence wins.
        QOR::Test::WriteBytes(path, text + c.line + "\n");
        SLithoParams p;
        ASSERT_TRUE(ReadLithoSetting(path, &p));
        std::vector<std::string> lines;
        EXPECT_FALSE(HoldLithoSetting(&p, &lines));
        // Exactly one line: the defaults around the bad value must stay silent, and a rule between
        // two values is reported once, not for each of them.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], c.why);
        // Looked up by key, so one comparison with a double serves whole-number fields such as
        // LP_KNOT as well as lengths and angles.
        const SLithoField* field = LithoFieldOfKey(c.key);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->Get(&p), c.held);
        EXPECT_TRUE(IsValidLithoParams(p));
    }
    // The panel's own file of valid values reads as written, without a line.
    SLithoParams stored;
    // 30 and 360 are the upper bounds themselves, which must pass without being corrected or
    // logged.
    stored.m_slant = 30;
    stored.m_arcAngle = 360;
    // The file still ends with the last case's LP_BASE_T 60. Saving has to replace that line; if
    // it stayed behind the new block, it would win on reading and be logged.
    ASSERT_TRUE(SaveLithoSetting(path, stored));
    SLithoParams p;
    ASSERT_TRUE(ReadLithoSetting(path, &p));
    std::vector<std::string> lines;
    EXPECT_TRUE(HoldLithoSetting(&p, &lines));
    EXPECT_TRUE(lines.empty());
    // Whole records can be compared here, unlike in the round trip above, because these values
    // survive being written with ten digits.
    EXPECT_EQ(p, stored);
}
