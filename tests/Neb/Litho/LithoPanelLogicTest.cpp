// The lithophane panel's decisions without a window: the rows of each shape and option, the
// validation of the typed values, the text of a value and the file-size label.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Foundation/TempFiles.h"
#include "Neb/Litho/LithoPanelModel.h"

using namespace QOR;

TEST(LithoRows, EachShapeShowsItsRows)
{
    // Defaults otherwise: dark border 2 wide, base 10 long, socket "O" of 20, solid base, one body.
    const std::vector<int> border = {LPRowBorder, LPRowBorderSize, LPRowBorderThick};
    const std::vector<int> base = {LPRowBaseLength, LPRowBaseThick, LPRowSocketType, LPRowSocketDiameter,
                                   LPRowSocketHeight};
    struct Case { int shape; std::vector<int> rows; int knots; };
    auto with = [](std::vector<int> a, const std::vector<int>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const Case cases[] = {
        {LPFlat, with(with({LPRowModelX, LPRowModelZ, LPRowSlant, LPRowHanger, LPRowSupport}, border), base), 0},
        {LPArc, with(with({LPRowExterior, LPRowArcAngle, LPRowModelZ, LPRowHanger, LPRowSupport}, border), base), 0},
        {LPRectangle, with({LPRowUpright, LPRowModelX, LPRowModelY, LPRowModelZ, LPRowOneBody, LPRowBaseThick,
                            LPRowSocketDiameter, LPRowHanger}, border), 0},
        {LPHexagon, with({LPRowUpright, LPRowModelX, LPRowModelZ, LPRowOneBody, LPRowBaseThick, LPRowSocketDiameter,
                          LPRowHanger}, border), 0},
        {LPCylinder, with({LPRowUpright, LPRowExterior, LPRowFixed, LPRowModelDiameter, LPRowModelZ, LPRowBase,
                           LPRowBaseThick, LPRowHanger}, border), 0},
        {LPCone, with({LPRowUpright, LPRowExterior, LPRowFixed, LPRowTopDiameter, LPRowBottomDiameter, LPRowModelZ,
                       LPRowBase, LPRowBaseThick}, border), 0},
        {LPVase, with({LPRowUpright, LPRowExterior, LPRowFixed, LPRowModelDiameter, LPRowModelZ, LPRowBase,
                       LPRowBaseThick, LPRowHanger, LPRowControlPoints}, border), 3},
        {LPSphere, with({LPRowExterior, LPRowAlignBox, LPRowSphereAngle, LPRowModelDiameter, LPRowBaseThick,
                         LPRowSocketDiameter, LPRowSocketHeight}, border), 0},
        {LPSpiral, with({LPRowModelDiameter, LPRowModelZ, LPRowArcLength}, border), 0},
        {LPBalloon, {LPRowTemplate, LPRowExterior, LPRowModelX, LPRowModelZ, LPRowExpansion, LPRowExtraSpace}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        SLithoParams p;
        p.m_shape = c.shape;
        const SLithoRowState r = LithoRows(p, false);
        for (int row = 0; row < LPRowCount; ++row) {
            const bool expected = row == LPRowIntensity ||
                                  std::find(c.rows.begin(), c.rows.end(), row) != c.rows.end();
            EXPECT_EQ(r.shown[row], expected) << "row " << row;
        }
        EXPECT_EQ(r.filamentButtons, 1);
        EXPECT_EQ(r.knotRows, c.knots);
        EXPECT_EQ(r.photoEnabled, c.shape != LPBalloon);
        EXPECT_EQ(r.supportEnabled, c.shape == LPFlat || c.shape == LPArc);
    }
}

TEST(LithoRows, OptionsChangeRowsAndStates)
{
    auto rows = [](void (*set)(SLithoParams*), bool templateLoaded = false) {
        SLithoParams p;
        set(&p);
        return LithoRows(p, templateLoaded);
    };
    // Dodecagon in assembly: twelve filament buttons, pillar and tolerance; one body: one.
    SLithoRowState r = rows([](SLithoParams* p) { p->m_shape = LPDodecagon; p->m_oneBody = false; });
    EXPECT_EQ(r.filamentButtons, 12);
    EXPECT_TRUE(r.shown[LPRowPillar] && r.shown[LPRowTolerance]);
    EXPECT_FALSE(r.shown[LPRowHanger]);
    EXPECT_EQ(rows([](SLithoParams* p) { p->m_shape = LPRectangle; p->m_oneBody = false; }).filamentButtons, 4);
    EXPECT_EQ(rows([](SLithoParams* p) { p->m_shape = LPOctagon; p->m_oneBody = false; }).filamentButtons, 8);
    // Backlight off: no intensity row, no filament buttons.
    r = rows([](SLithoParams* p) { p->m_shape = LPDodecagon; p->m_oneBody = false; p->m_backlight = false; });
    EXPECT_EQ(r.filamentButtons, 0);
    EXPECT_FALSE(r.shown[LPRowIntensity]);
    // Sphere: alignment centre hides the top offset; top shows it. Socket 0: opening and hanger.
    r = rows([](SLithoParams* p) { p->m_shape = LPSphere; p->m_align = 0; p->m_socketDiameter = 0; });
    EXPECT_TRUE(r.shown[LPRowTopOffset]);
    EXPECT_TRUE(r.shown[LPRowOpeningDiameter] && r.shown[LPRowHanger]);
    EXPECT_FALSE(r.shown[LPRowBaseThick] || r.shown[LPRowSocketHeight]);
    // Flat without a base: no base thickness, socket type or height; socket diameter disabled.
    r = rows([](SLithoParams* p) { p->m_baseLength = 0; });
    EXPECT_FALSE(r.shown[LPRowBaseThick] || r.shown[LPRowSocketType] || r.shown[LPRowSocketHeight]);
    EXPECT_TRUE(r.shown[LPRowSocketDiameter]);
    EXPECT_FALSE(r.socketDiameterEnabled);
    // Socket "U": no height.
    EXPECT_FALSE(rows([](SLithoParams* p) { p->m_socketType = 1; }).shown[LPRowSocketHeight]);
    // Arc support enabled up to 150 degrees.
    EXPECT_TRUE(rows([](SLithoParams* p) { p->m_shape = LPArc; p->m_arcAngle = 150; }).supportEnabled);
    r = rows([](SLithoParams* p) { p->m_shape = LPArc; p->m_arcAngle = 151; });
    EXPECT_FALSE(r.supportEnabled);
    EXPECT_TRUE(r.shown[LPRowSupport]);
    // Bright border hides its thickness; border 0 hides both, keeps the size.
    EXPECT_FALSE(rows([](SLithoParams* p) { p->m_brightBorder = true; }).shown[LPRowBorderThick]);
    r = rows([](SLithoParams* p) { p->m_borderSize = 0; });
    EXPECT_FALSE(r.shown[LPRowBorder] || r.shown[LPRowBorderThick]);
    EXPECT_TRUE(r.shown[LPRowBorderSize]);
    // Vase knot rows follow the count; a count below 1 shows none.
    EXPECT_EQ(rows([](SLithoParams* p) { p->m_shape = LPVase; p->m_knotCount = 5; }).knotRows, 5);
    EXPECT_EQ(rows([](SLithoParams* p) { p->m_shape = LPVase; p->m_knotCount = 7; }).knotRows, 7);
    EXPECT_EQ(rows([](SLithoParams* p) { p->m_shape = LPVase; p->m_knotCount = -2; }).knotRows, 0);
    // Hollow revolved base: socket diameter and, with a socket, its height.
    r = rows([](SLithoParams* p) { p->m_shape = LPCylinder; p->m_solidBase = false; });
    EXPECT_TRUE(r.shown[LPRowSocketDiameter] && r.shown[LPRowSocketHeight] && r.shown[LPRowBaseThick]);
    r = rows([](SLithoParams* p) { p->m_shape = LPCylinder; p->m_solidBase = false; p->m_socketDiameter = 0; });
    EXPECT_FALSE(r.shown[LPRowSocketHeight] || r.shown[LPRowBaseThick]);
    // Balloon: the photo button waits for a template.
    EXPECT_TRUE(rows([](SLithoParams* p) { p->m_shape = LPBalloon; }, true).photoEnabled);
}

TEST(LithoEntry, RefusalsKeepTheValueInForce)
{
    struct Case { int id; const char* typed; const char* message; };
    const Case cases[] = {
        {LPIdArcAngle, "400", "Arc angle must be <= 360."},
        {LPIdArcAngle, "abc", "Arc angle must be > 0."},
        {LPIdArcAngle, "0", "Arc angle must be > 0."},
        {LPIdSphereAngle, "5", "Sphere angle must be >= 10."},
        {LPIdSphereAngle, "355", "Sphere angle must be <= 350."},
        {LPIdModelDiameter, "-1", "Model diameter must be > 0."},
        {LPIdTopDiameter, "0", "Top diameter must be > 0."},
        {LPIdBottomDiameter, "x", "Bottom diameter must be > 0."},
        {LPIdModelX, "0", "Model size X must be > 0."},
        {LPIdModelY, "", "Model size Y must be > 0."},
        {LPIdModelZ, "12mm", "Model size Z must be > 0."},
        {LPIdMinThick, "3.2", "Min thickness must be < Max thickness."},
        {LPIdMinThick, "0", "Min thickness must be > 0."},
        {LPIdMaxThick, "0.5", "Max thickness must be > Min thickness."},
        {LPIdMaxThick, "-2", "Max thickness must be > 0."},
        {LPIdResolution, "0", "Resolution must be > 0."},
        {LPIdExpansion, "0", "Expansion must be > 0."},
        {LPIdExtraSpace, "-0.1", "Extra space must be >= 0."},
        {LPIdBorderSize, "-1", "Border size must be >= 0."},
        {LPIdBorderThick, "3.35", "Border thickness must be 5% larger than Max thickness."},
        {LPIdBaseLength, "-1", "Base length must be >= 0."},
        {LPIdSocketHeight, "0", "Socket height must be > 0."},
        {LPIdSocketDiameter, "-3", "Socket diameter must be >= 0."},
        {LPIdBaseThick, "0", "Base thickness must be > 0."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " " + c.typed);
        SLithoParams p;
        const SLithoParams before = p;
        std::map<int, std::string> boxes;
        for (int id : LithoTextIds())
            boxes[id] = LithoPanelValToStr(*LithoFieldOf(&p, id));
        boxes[c.id] = c.typed;
        const SLithoEntry e = LithoTextEnter(&p, c.id, [&](int id) { return boxes[id]; }, 0, 0, CRect<int>());
        EXPECT_FALSE(e.accepted);
        EXPECT_EQ(e.message, c.message);
        EXPECT_EQ(e.refusedId, c.id);
        EXPECT_NE(std::find(e.show.begin(), e.show.end(), c.id), e.show.end());
        EXPECT_EQ(*LithoFieldOf(&p, c.id), *LithoFieldOf(const_cast<SLithoParams*>(&before), c.id));
    }
}

TEST(LithoEntry, OrderCouplingAndAcceptedValues)
{
    SLithoParams p;
    std::map<int, std::string> boxes;
    for (int id : LithoTextIds())
        boxes[id] = LithoPanelValToStr(*LithoFieldOf(&p, id));
    auto enter = [&](int id) { return LithoTextEnter(&p, id, [&](int box) { return boxes[box]; }, 400, 300, CRect<int>()); };

    // A refused min thickness ends the run: the base length after it is not taken.
    boxes[LPIdMinThick] = "5";
    boxes[LPIdBaseLength] = "20";
    SLithoEntry e = enter(LPIdMinThick);
    EXPECT_FALSE(e.accepted);
    EXPECT_EQ(p.m_baseLength, 10);
    // Values before the refusal stay: a good min with a refused resolution.
    boxes[LPIdMinThick] = "1";
    boxes[LPIdResolution] = "0";
    e = enter(LPIdMinThick);
    EXPECT_EQ(e.refusedId, LPIdResolution);
    EXPECT_EQ(p.m_minThick, 1);
    EXPECT_EQ(p.m_baseLength, 10);
    boxes[LPIdResolution] = "0.2";

    // Flat with a 400 x 300 photo: X 80 gives Z 60, Z 30 gives X 40.
    boxes[LPIdModelX] = "80";
    e = enter(LPIdModelX);
    ASSERT_TRUE(e.accepted);
    EXPECT_EQ(p.m_modelZ, 60);
    EXPECT_EQ(p.m_baseLength, 20);
    EXPECT_NE(std::find(e.show.begin(), e.show.end(), LPIdModelZ), e.show.end());
    boxes[LPIdModelZ] = "30";
    enter(LPIdModelZ);
    EXPECT_EQ(p.m_modelX, 40);
    // Without a photo X 70 gives Z 70; other shapes change only the size entered.
    boxes[LPIdModelX] = "70";
    LithoTextEnter(&p, LPIdModelX, [&](int box) { return boxes[box]; }, 0, 0, CRect<int>());
    EXPECT_EQ(p.m_modelZ, 70);
    p.m_shape = LPRectangle;
    boxes[LPIdModelX] = "33";
    enter(LPIdModelX);
    EXPECT_EQ(p.m_modelZ, 70);
    // Balloon with a 200 x 100 template rectangle: X 50 gives Z 25 and a new profile.
    p.m_shape = LPBalloon;
    boxes[LPIdModelX] = "50";
    e = LithoTextEnter(&p, LPIdModelX, [&](int box) { return boxes[box]; }, 400, 300, CRect<int>(10, 10, 210, 110));
    EXPECT_EQ(p.m_modelZ, 25);
    EXPECT_TRUE(e.recalcBalloon);

    // Border thickness 3.36 over max 3.2 is taken; a tolerance that is no number shows the value.
    p.m_shape = LPFlat;
    boxes[LPIdBorderThick] = "3.36";
    boxes[LPIdTolerance] = "loose";
    e = enter(LPIdBorderThick);
    EXPECT_TRUE(e.accepted);
    EXPECT_EQ(p.m_borderThick, 3.36);
    EXPECT_EQ(p.m_tolerance, -0.3);
    EXPECT_NE(std::find(e.show.begin(), e.show.end(), LPIdTolerance), e.show.end());
    boxes[LPIdTolerance] = " -0.25 ";
    enter(LPIdOk);
    EXPECT_EQ(p.m_tolerance, -0.25);
    // Fields checked only when entered are not read by an Enter elsewhere; "Save model" reads
    // every shown box that no longer shows the value in force.
    boxes[LPIdSocketHeight] = "-5";
    EXPECT_TRUE(enter(LPIdTolerance).accepted);
    EXPECT_EQ(p.m_socketHeight, 10);
    e = enter(LPIdOk);
    EXPECT_FALSE(e.accepted);
    EXPECT_EQ(e.message, "Socket height must be > 0.");
    EXPECT_EQ(p.m_socketHeight, 10);
    boxes[LPIdSocketHeight] = "12";
    EXPECT_TRUE(enter(LPIdOk).accepted);
    EXPECT_EQ(p.m_socketHeight, 12);
    // A box of a hidden row is not read, whatever it holds.
    boxes[LPIdArcAngle] = "400";
    EXPECT_TRUE(enter(LPIdOk).accepted);
    EXPECT_EQ(p.m_arcAngle, 30);
    boxes[LPIdArcAngle] = "30";

    // Vase control points: 0 and 1.2 refused; 0.456 taken with its slider.
    p.m_shape = LPVase;
    boxes[LPIdKnotText + 1] = "0";
    EXPECT_EQ(enter(LPIdOk).message, "Control point must be > 0.");
    boxes[LPIdKnotText + 1] = "1.2";
    EXPECT_EQ(enter(LPIdOk).message, "Control point must be <= 1.");
    boxes[LPIdKnotText + 1] = "0.456";
    e = enter(LPIdKnotText + 1);
    ASSERT_TRUE(e.accepted);
    EXPECT_EQ(p.m_knotScale[1], 0.456);
    EXPECT_EQ(int(p.m_knotScale[1] * 100 + 0.5), 46);
    EXPECT_NE(std::find(e.sliders.begin(), e.sliders.end(), 1), e.sliders.end());
    // A knot beyond the count is not checked.
    boxes[LPIdKnotText + 5] = "9";
    EXPECT_TRUE(enter(LPIdOk).accepted);
    // Every accepted record is one the kernels draw.
    EXPECT_TRUE(IsValidLithoParams(p));
}

// Values that hold one by one but break a rule of the record together are refused with that
// rule's words, whichever box brought them: the record stays as it was, so the kernels never get
// a record they refuse.
TEST(LithoEntry, RulesBetweenValuesRefuseTheWholeRun)
{
    struct Case {
        const char* what;
        int id;                               // the box entered, or LPIdOk for "Save model"
        std::vector<std::pair<int, const char*>> typed;
        bool bright;
        const char* message;                  // empty: taken
    };
    const Case cases[] = {
        {"max over a dark border", LPIdMaxThick, {{LPIdMaxThick, "4.5"}}, false,
         "Border thickness must be 5% larger than Max thickness."},
        {"max typed, then Save model", LPIdOk, {{LPIdMaxThick, "4.5"}}, false,
         "Border thickness must be 5% larger than Max thickness."},
        {"max over a bright border", LPIdMaxThick, {{LPIdMaxThick, "4.5"}}, true, ""},
        {"max with a thicker border", LPIdOk, {{LPIdMaxThick, "4.5"}, {LPIdBorderThick, "5"}}, false, ""},
        {"base as thick as the model", LPIdBaseThick, {{LPIdBaseThick, "50"}}, false,
         "Base thickness must be < Model size Z."},
        {"model below the base", LPIdModelZ, {{LPIdModelZ, "3"}}, false, "Base thickness must be < Model size Z."},
        {"a good value typed with a breaking one", LPIdOk, {{LPIdResolution, "0.2"}, {LPIdMaxThick, "4.5"}}, false,
         "Border thickness must be 5% larger than Max thickness."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SLithoParams p;
        p.m_brightBorder = c.bright;
        const SLithoParams before = p;
        std::map<int, std::string> boxes;
        for (int id : LithoTextIds())
            boxes[id] = LithoPanelValToStr(*LithoFieldOf(&p, id));
        for (const auto& [id, text] : c.typed)
            boxes[id] = text;
        const SLithoEntry e = LithoTextEnter(&p, c.id, [&](int id) { return boxes[id]; }, 0, 0, CRect<int>());
        EXPECT_EQ(e.accepted, std::string(c.message).empty());
        EXPECT_EQ(e.message, c.message);
        if (e.accepted) {
            EXPECT_TRUE(IsValidLithoParams(p));
            EXPECT_FALSE(p == before);
        } else {
            EXPECT_TRUE(p == before);
            for (const auto& [id, text] : c.typed)   // each box read shows the value in force again
                EXPECT_NE(std::find(e.show.begin(), e.show.end(), id), e.show.end()) << id;
        }
    }
}

TEST(LithoEntry, NumbersAndTexts)
{
    struct Case { const char* text; bool ok; double value; };
    const Case cases[] = {
        {"2.5", true, 2.5}, {" 7 ", true, 7}, {"+3", true, 3}, {"-0.3", true, -0.3}, {"1e2", true, 100},
        {"12mm", false, 12}, {"abc", false, 0}, {"", false, 0}, {"nan", false, 0}, {"inf", false, 0},
        {"1,5", false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        double v = -99;
        EXPECT_EQ(LithoReadNumber(c.text, &v), c.ok);
        EXPECT_EQ(v, c.value);
    }
    struct Text { double v; const char* shown; };
    const Text texts[] = {{0.8, "0.8"}, {-0.3, "-0.3"}, {12.345, "12.3"}, {100.4, "100"}, {100.6, "101"},
                          {1234.4, "1234"}, {300, "300"}, {0.05, "0.05"}, {1e12, "1000000000000"}};
    for (const Text& t : texts)
        EXPECT_EQ(LithoPanelValToStr(t.v), t.shown) << t.v;
    struct Size { long long n; const char* label; };
    const Size sizes[] = {{80, "80 B"}, {1023, "1023 B"}, {1024, "1 KB"}, {1048575, "1024 KB"}, {1048576, "1 MB"},
                          {5000000000LL, "4768 MB"}};
    for (const Size& s : sizes)
        EXPECT_EQ(LithoFileSizeLabel(s.n), s.label) << s.n;
}

TEST(LithoSizes, FileWidthAndTypedWidthMakeTheSamePlate)
{
    // A width typed into "Model size X" before a photo, and the same width as the settings file's
    // last LP_MODEL_X line, give one record and one plate from the camera's square photo; a file
    // as the panel writes it (X before Z) keeps its height.
    QOR::Test::TempFolder folder("lithosizes");
    const std::wstring path = folder.WPath("XA_Setting.txt");
    const std::vector<CFltImg> photos{[] {
        CFltImg img(64, 64);
        for (int i = 0; i < 64 * 64; ++i)
            img.Data()[i] = float(i % 97);
        return img;
    }()};
    auto width = [&](SLithoParams p) {
        p.m_resolution = 1;
        p.m_baseLength = 0;   // the plate's own width, without the foot's socket
        SLithoBuffers out;
        EXPECT_TRUE(DrawFlat(&p, photos, nullptr, &out, SLithoReport()));
        float x1 = 0;
        for (size_t i = 0; i < out.vertices.size(); i += 3)
            x1 = std::max(x1, out.vertices[i]);
        return x1;
    };
    for (const char* value : {"100", "30.5", "7"}) {
        SCOPED_TRACE(value);
        SLithoParams typed;
        // The boxes show the values in force; the width is typed.
        std::map<int, std::string> boxes;
        for (int id : LithoTextIds())
            boxes[id] = LithoPanelValToStr(*LithoFieldOf(&typed, id));
        boxes[LPIdModelX] = value;
        ASSERT_TRUE(LithoTextEnter(&typed, LPIdModelX, [&](int id) { return boxes[id]; }, 0, 0, CRect<int>()).accepted);
        QOR::Test::WriteBytes(path, std::string("LP_SHAPE 0\nLP_MODEL_X 50\nLP_MODEL_Z 50\nLP_MODEL_X ") + value + "\n");
        SLithoParams read;
        ASSERT_TRUE(ReadLithoSetting(path, &read));
        EXPECT_EQ(read.m_modelX, typed.m_modelX);
        EXPECT_EQ(read.m_modelZ, typed.m_modelZ);
        EXPECT_FLOAT_EQ(width(read), float(std::stod(value)));
        EXPECT_FLOAT_EQ(width(typed), float(std::stod(value)));
    }
    SLithoParams stored;
    stored.m_modelX = 66.5;
    stored.m_modelZ = 50;
    ASSERT_TRUE(SaveLithoSetting(path, stored));
    SLithoParams read;
    ASSERT_TRUE(ReadLithoSetting(path, &read));
    EXPECT_EQ(read.m_modelX, 66.5);
    EXPECT_EQ(read.m_modelZ, 50);
}

TEST(LithoSizes, TypedAndFileValuesGetTheSameVerdict)
{
    // Every number box with a rule of its own, typed (Enter in the box) and as the settings
    // file's last line: the box refuses exactly the values the file's reading brings back, and
    // both keep the same value otherwise. The other values are the defaults; the control points
    // are typed on the vase, where their boxes count.
    QOR::Test::TempFolder folder("lithoverdict");
    const std::wstring path = folder.WPath("XA_Setting.txt");
    const char* const values[] = {"-1", "0", "0.5", "3", "5", "60", "400", "1e9", "nan"};
    int refusals = 0, cases = 0;
    for (int id : LithoTextIds()) {
        if (id == LPIdTolerance)
            continue;   // any number is taken
        if (id >= LPIdKnotText + 3 && id < LPIdKnotText + 7)
            continue;   // the vase shows three control points by default
        for (const char* value : values) {
            SCOPED_TRACE(std::to_string(id) + " " + value);
            SLithoParams typed;
            if (id >= LPIdKnotText && id < LPIdKnotText + 7)
                typed.m_shape = LPVase;
            std::map<int, std::string> boxes;
            for (int box : LithoTextIds())
                boxes[box] = LithoPanelValToStr(*LithoFieldOf(&typed, box));
            boxes[id] = value;
            const bool taken = LithoTextEnter(&typed, id, [&](int box) { return boxes[box]; }, 0, 0, CRect<int>()).accepted;

            SLithoParams start;
            start.m_shape = typed.m_shape;
            std::string text;
            for (const std::string& line : LithoSettingLines(start))
                text += line + "\n";
            // The key of the box: the settings line that names the same member.
            SLithoParams probe;
            const double* member = LithoFieldOf(&probe, id);
            std::string key;
            for (const SLithoField& f : LithoFields())
                if (f.real && f.real(&probe) == member)
                    key = f.key;
            ASSERT_FALSE(key.empty());
            QOR::Test::WriteBytes(path, text + key + " " + value + "\n");
            SLithoParams read;
            ASSERT_TRUE(ReadLithoSetting(path, &read));
            std::vector<std::string> lines;
            const bool held = HoldLithoSetting(&read, &lines);
            EXPECT_EQ(taken, held);
            EXPECT_EQ(lines.empty(), held);
            if (taken && held) {
                EXPECT_EQ(*LithoFieldOf(&read, id), *LithoFieldOf(&typed, id));
            }
            refusals += taken ? 0 : 1;
            ++cases;
        }
    }
    EXPECT_GT(refusals, cases / 4);
}
