// The fabrication panel's rules without a window: the rows of each method, the unit change,
// the checks of typed values, the method choice's tolerances and the slider mappings.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <string>

#include "Foundation/TempFiles.h"
#include "Neb/Fab/WOPanelLogic.h"

using namespace QOR;

namespace {

// Turns the flag array into a set of row numbers, so that a comparison fails on a row too many as
// well as on a row too few.
std::set<int> WOShownRows(const SWOSettings& s)
{
    const SWOVisibility v = WOVisibleRows(s);
    std::set<int> shown;
    for (int r = 0; r < WORowCount; ++r)
        if (v.row[r])
            shown.insert(r);
    return shown;
}

// The typed texts of the fields: the record's values as the panel shows them, then the edits.
struct SWOFields {
    std::map<int, std::string> text;
    // The function holds a pointer to this object, so the object must live as long as the reader
    // is used. It looks the text up at each call and therefore sees later edits. An id without an
    // entry reads as "1", a value meant to pass the checks of fields a test does not care about.
    std::function<std::string(int)> Reader()
    {
        return [this](int id) {
            const auto it = text.find(id);
            return it == text.end() ? std::string("1") : it->second;
        };
    }
};

// Starts every field from the record's own value, so that an edit made afterwards is the only
// difference between the texts and the settings.
SWOFields WOFieldsOf(const SWOSettings& s)
{
    SWOFields f;
    // The unit-dependent lengths come from the panel's own table through member pointers; the
    // fields that do not follow the unit have to be listed by hand below.
    for (const SWOLength& length : WOUnitLengths())
        f.text[length.id] = WOValToStr(s.*length.member);
    f.text[WOIdReliefT] = WOValToStr(s.WO_RELIEF_T);
    f.text[WOIdBaseT] = WOValToStr(s.WO_BASE_T);
    f.text[WOIdBorderS] = WOValToStr(s.WO_BORDER_S);
    f.text[WOIdBorderT] = WOValToStr(s.WO_BORDER_T);
    f.text[WOIdPlugD] = WOValToStr(s.WO_PLUG_D);
    f.text[WOIdStartNo] = std::to_string(s.WO_STANO);
    f.text[WOIdPrefix] = s.WO_PREFIX;
    f.text[WOIdSphereAngle] = WOValToStr(s.WO_SPH);
    f.text[WOIdArcAngle] = WOValToStr(s.WO_ARA);
    f.text[WOIdSpinSep] = WOValToStr(s.WO_SEP);
    f.text[WOIdLayerW] = WOValToStr(s.WO_SGW);
    f.text[WOIdSpringT] = WOValToStr(s.WO_SGT);
    f.text[WOIdSpringSep] = WOValToStr(s.WO_SGS);
    f.text[WOIdCenterX] = WOValToStr(s.WO_RCX);
    f.text[WOIdCenterY] = WOValToStr(s.WO_RCY);
    // The low poly ratio is given as text directly, with 1 the upper end of its range, instead of
    // being taken from the settings record.
    f.text[WOIdLowPoly] = "1";
    // The seven knot fields have consecutive ids starting at WOIdKnotText, which lets the tests
    // address a knot as WOIdKnotText + k.
    for (int k = 0; k < 7; ++k)
        f.text[WOIdKnotText + k] = WOValToStr(s.WO_TKT[k]);
    return f;
}

// A model 100 x 50 x 10 at scale 1.
SWOPanelNumbers WOBoxNumbers()
{
    SWOPanelNumbers n;
    n.modelSize = 100;
    n.extent[0] = 100;
    n.extent[1] = 50;
    n.extent[2] = 10;
    return n;
}

}  // namespace

TEST(WOPanelRows, EachMethodShowsItsRowsAndTheChoicesInsideThem)
{
    using R = std::set<int>;
    const R sizes = {WORowUnit, WORowSizeX, WORowSizeY, WORowSizeZ};
    // The base set is taken by value, so sizes itself stays unchanged for the next case.
    auto with = [](R base, R more) {
        base.insert(more.begin(), more.end());
        return base;
    };
    // The setup is a plain function pointer, so the lambdas in the table may capture nothing. Each
    // one changes a fresh default record, and what it leaves alone counts as the default state.
    struct Case {
        const char* name;
        void (*setup)(SWOSettings*);
        R rows;
    };
    // Neighbouring cases differ by one choice: the radial Hash adds the two centre rows, and a
    // socket switched on adds its width and height. The last case keeps the socket switched on,
    // yet the 3D wireframe shows neither clearance nor socket rows and has the wire thickness
    // instead.
    const Case cases[] = {
        {"Null", [](SWOSettings* s) { s->WO_METHOD = 0; }, sizes},
        {"Contour", [](SWOSettings* s) { s->WO_METHOD = 1; },
         with(sizes, {WORowSheet, WORowStackDir, WORowFrame, WORowClearance, WORowSocket, WORowNesting,
                      WORowMeasure})},
        {"Contour with socket", [](SWOSettings* s) { s->WO_METHOD = 1; s->WO_BASE = true; },
         with(sizes, {WORowSheet, WORowStackDir, WORowFrame, WORowClearance, WORowSocket, WORowSocketW,
                      WORowSocketH, WORowNesting, WORowMeasure})},
        {"Stack", [](SWOSettings* s) { s->WO_METHOD = 2; },
         with(sizes, {WORowSheet, WORowStackDir, WORowStackDowel, WORowRingW, WORowTextSize, WORowNesting,
                      WORowMeasure})},
        {"Hash", [](SWOSettings* s) { s->WO_METHOD = 3; },
         with(sizes, {WORowSheet, WORowSlotTol, WORowOrtRad, WORowRingW, WORowLayerX, WORowLayerZ, WORowTilt,
                      WORowTextSize, WORowNesting, WORowMeasure})},
        {"Hash radial", [](SWOSettings* s) { s->WO_METHOD = 3; s->WO_ORT = false; },
         with(sizes, {WORowSheet, WORowSlotTol, WORowOrtRad, WORowCenterX, WORowCenterY, WORowRingW, WORowLayerX,
                      WORowLayerZ, WORowTilt, WORowTextSize, WORowNesting, WORowMeasure})},
        {"Plate", [](SWOSettings* s) { s->WO_METHOD = 4; },
         with(sizes, {WORowLowPoly, WORowSheet, WORowSlotTol, WORowFingerW, WORowTextSize, WORowMold, WORowNesting,
                      WORowMeasure})},
        {"Relief", [](SWOSettings* s) { s->WO_METHOD = 5; },
         with(sizes, {WORowReliefDir, WORowSglDbl, WORowPosNeg, WORowReliefT, WORowBury, WORowBaseShape, WORowBaseT,
                      WORowBorderS, WORowBorderT, WORowClearance, WORowReliefSize})},
        {"Module", [](SWOSettings* s) { s->WO_METHOD = 6; },
         with(sizes, {WORowPrinter, WORowPlanar, WORowPlugDowel, WORowTCP, WORowPlugShape, WORowPlugD,
                      WORowPlugTol, WORowPartNo, WORowStartNo, WORowPrefix, WORowMeasure})},
        {"Module dowel without numbers",
         [](SWOSettings* s) { s->WO_METHOD = 6; s->WO_PLUG = false; s->WO_PARTNO = false; },
         with(sizes, {WORowPrinter, WORowPlanar, WORowPlugDowel, WORowTCP, WORowPlugShape, WORowPlugD,
                      WORowModuleDowel, WORowPlugTol, WORowPartNo, WORowMeasure})},
        {"Spin cylinder", [](SWOSettings* s) { s->WO_METHOD = 7; },
         {WORowUnit, WORowSizeZ, WORowSpinShape, WORowSpinOri, WORowInnerD, WORowArcAngle, WORowSpinThick}},
        {"Spin cone", [](SWOSettings* s) { s->WO_METHOD = 7; s->WO_SPS = 1; },
         {WORowUnit, WORowSizeZ, WORowSpinShape, WORowSpinOri, WORowConeD, WORowArcAngle, WORowSpinThick}},
        {"Spin vase", [](SWOSettings* s) { s->WO_METHOD = 7; s->WO_SPS = 2; },
         {WORowUnit, WORowSizeZ, WORowSpinShape, WORowSpinOri, WORowInnerD, WORowKnotCount, WORowKnots,
          WORowArcAngle, WORowSpinThick}},
        {"Spin sphere", [](SWOSettings* s) { s->WO_METHOD = 7; s->WO_SPS = 3; },
         {WORowUnit, WORowSizeZ, WORowSpinShape, WORowSpinOri, WORowSphereAngle, WORowArcAngle, WORowSpinThick}},
        {"Spin spiral", [](SWOSettings* s) { s->WO_METHOD = 7; s->WO_SPS = 4; },
         {WORowUnit, WORowSizeZ, WORowSpinShape, WORowSpinOri, WORowSpinSep, WORowSpinThick}},
        {"Spring", [](SWOSettings* s) { s->WO_METHOD = 8; }, with(sizes, {WORowSpring})},
        {"Wave", [](SWOSettings* s) { s->WO_METHOD = 9; },
         with(sizes, {WORowOscillate, WORowSourceCount, WORowSourceActive, WORowSourcePos, WORowWaveParams})},
        {"Wireframe 2D", [](SWOSettings* s) { s->WO_METHOD = 10; },
         {WORowOrtRad, WORowWF2D3D, WORowLayerX, WORowLayerY, WORowLayerZ, WORowTilt, WORowClearance, WORowSocket}},
        {"Wireframe radial", [](SWOSettings* s) { s->WO_METHOD = 10; s->WO_ORT = false; },
         {WORowOrtRad, WORowWF2D3D, WORowLayerX, WORowLayerZ, WORowTilt, WORowClearance, WORowSocket}},
        {"Wireframe 3D with socket set", [](SWOSettings* s) { s->WO_METHOD = 10; s->WO_WF2D = false; s->WO_BASE = true; },
         {WORowOrtRad, WORowWF2D3D, WORowLayerX, WORowLayerY, WORowLayerZ, WORowTilt, WORowWireT}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SWOSettings s;
        c.setup(&s);
        EXPECT_EQ(WOShownRows(s), c.rows);
        // Null is the only method without an export, so the flag follows from the method number
        // alone.
        EXPECT_EQ(WOVisibleRows(s).exportEnabled, s.WO_METHOD != 0);
    }

    // Inside the rows: the printer items of a circular bed, the dowel labels, the vase's knots.
    SWOSettings s;
    s.WO_METHOD = 6;
    // Value 1 is the circular bed: it is described by a diameter, so the X and Y fields give way.
    s.WO_PRINTER_BEDS = 1;
    s.WO_PLUG = false;
    SWOVisibility v = WOVisibleRows(s);
    EXPECT_TRUE(v.setPrinterItems);
    EXPECT_TRUE(v.bedDiameter);
    EXPECT_FALSE(v.printXY);
    EXPECT_FALSE(v.plugLabels);
    s.WO_METHOD = 7;
    s.WO_SPS = 2;
    for (int knots : {3, 7}) {
        s.WO_KNOT = knots;
        EXPECT_EQ(WOVisibleRows(s).knotRows, knots);
    }
    s.WO_SPS = 0;
    // WO_KNOT still holds 7 from the loop, so the 0 shows that the count matters only while the
    // vase shape is chosen. The printer items likewise belong to method 6 alone.
    EXPECT_EQ(WOVisibleRows(s).knotRows, 0);
    EXPECT_FALSE(WOVisibleRows(s).setPrinterItems);
}

TEST(WOPanelUnit, TheTwentyTwoLengthsFollowTheUnitAndNothingElse)
{
    SWOSettings s;
    SWOSettings before = s;
    // Unit 3 is millimetres, 2 centimetres and 4 inches. The returned number is the factor applied
    // to each length, here 0.1.
    const double d = ChangeWOUnit(&s, 2);   // mm -> cm
    EXPECT_DOUBLE_EQ(d, 0.1);
    EXPECT_EQ(s.WO_UNIT, 2);
    EXPECT_EQ(WOUnitLengths().size(), 22u);
    // The table's member pointers are applied to both records, so each length is checked against
    // its own earlier value.
    for (const SWOLength& length : WOUnitLengths())
        EXPECT_DOUBLE_EQ(s.*length.member, before.*length.member * 0.1) << length.id;
    EXPECT_DOUBLE_EQ(s.WO_SHEET_W, 80);
    // Not model-unit lengths: untouched.
    EXPECT_EQ(s.WO_RELIEF_T, before.WO_RELIEF_T);
    EXPECT_EQ(s.WO_BASE_T, before.WO_BASE_T);
    EXPECT_EQ(s.WO_SEP, before.WO_SEP);
    EXPECT_EQ(s.WO_SGW, before.WO_SGW);
    EXPECT_EQ(s.WO_PLUG_D, before.WO_PLUG_D);
    EXPECT_EQ(s.WO_RCX, before.WO_RCX);

    ChangeWOUnit(&s, 3);   // and back: 800 exactly, the rest to the last bits
    EXPECT_EQ(s.WO_SHEET_W, 800);
    for (const SWOLength& length : WOUnitLengths())
        EXPECT_NEAR(s.*length.member, before.*length.member, 1e-12) << length.id;

    // The same unit again changes nothing; a choice beyond the list is inch.
    EXPECT_EQ(ChangeWOUnit(&s, 3), 1.0);
    EXPECT_EQ(s.WO_SHEET_W, 800);
    SWOSettings inch;
    inch.WO_UNIT = 4;
    inch.WO_SHEET_W = 31.5;
    ChangeWOUnit(&inch, 3);
    // 31.5 * 25.4 = 800.1. The way back with the out-of-range choice 9 must give 31.5 again and
    // store unit 4, not 9.
    EXPECT_NEAR(inch.WO_SHEET_W, 800.1, 1e-9);
    EXPECT_EQ(inch.WO_UNIT, 3);
    ChangeWOUnit(&inch, 9);
    EXPECT_EQ(inch.WO_UNIT, 4);
    EXPECT_NEAR(inch.WO_SHEET_W, 31.5, 1e-12);
}

TEST(WOPanelCascade, EveryRefusalShowsItsMessageRestoresItsFieldAndStopsThePass)
{
    // One refused entry: the field is typed into while the given method and unit are in force, and
    // shown is the text the panel must put back.
    struct Case {
        int method;
        int unit;
        int field;
        const char* typed;
        const char* message;
        const char* shown;
    };
    // Many entries sit just beyond a limit. 1000.1 cm is 10001 mm, above the 10000 mm allowed for
    // a sheet; 1.6 is exactly half of the 3.2 sheet and so not less than it; 0.1 inch is 2.54 mm.
    // The pass also reads fields whose row is hidden: the spin separation is refused although the
    // default shape does not show it.
    const Case cases[] = {
        {1, 3, WOIdSheetW, "0", "Sheet width must be > 0.", "800"},
        {1, 3, WOIdSheetW, "10000.5", "Sheet width is too large.", "800"},
        {2, 2, WOIdSheetW, "1000.1", "Sheet width is too large.", "80"},
        {3, 3, WOIdSheetH, "abc", "Sheet height must be > 0.", "400"},
        {4, 3, WOIdSheetT, "-1", "Sheet thickness must be > 0.", "3.2"},
        {6, 3, WOIdBedD, "0", "Printer bed diameter must be > 0.", "340"},
        {6, 3, WOIdPrintX, "x", "Printer X dimension must be > 0.", "200"},
        {6, 3, WOIdPrintY, "-2", "Printer Y dimension must be > 0.", "150"},
        {6, 3, WOIdPrintZ, "0", "Printer Z dimension must be > 0.", "140"},
        {2, 3, WOIdStackDowel, "0.99", "Dowel size must be > 1 mm.", "5"},
        {3, 3, WOIdSlotTol, "1.6", "Tolerance must be less than\nhalf of the sheet thickness.", "0"},
        {2, 3, WOIdRingW, "0", "Ring width must be > 0.", "15"},
        {4, 3, WOIdLowPoly, "0", "Low poly must be in between (0, 1].", "1"},
        {4, 3, WOIdLowPoly, "1.01", "Low poly must be in between (0, 1].", "1"},
        {4, 3, WOIdFingerW, "3.1", "Finger width must be >= sheet thickness.", "15"},
        {5, 3, WOIdReliefT, "0", "Relief thickness must be > 0.", "10"},
        {5, 3, WOIdBaseT, "-0.1", "Base thickness must be >= 0.", "5"},
        {5, 3, WOIdBorderS, "-1", "Border size must be >= 0.", "5"},
        {5, 3, WOIdBorderT, "-1", "Border thickness must be >= 0.", "10"},
        {6, 3, WOIdModuleDowel, "0.5", "Dowel size must be > 1 mm.", "5"},
        {6, 4, WOIdPlugTol, "0.1", "Absolute tolerance must be <= 2 mm.", "0"},
        {6, 3, WOIdStartNo, "12a", "Start number must be >= 1.", "1"},
        {6, 3, WOIdStartNo, "0", "Start number must be >= 1.", "1"},
        {6, 3, WOIdPrefix, "a/b", "The prefix must not hold a path separator or a control character.", ""},
        {7, 3, WOIdSphereAngle, "9.9", "Sphere angle must be >= 10.", "270"},
        {7, 3, WOIdSphereAngle, "350.1", "Sphere angle must be <= 350.", "270"},
        {7, 3, WOIdInnerD, "0", "Inner diameter must be > 0.", "50"},
        {7, 3, WOIdTopD, "0", "Top diameter must be > 0.", "40"},
        {7, 3, WOIdBottomD, "0", "Bottom diameter must be > 0.", "60"},
        {7, 3, WOIdKnotText + 1, "0", "Control point must be > 0.", "1"},
        {7, 3, WOIdKnotText + 2, "1.5", "Control point must be <= 1.", "1"},
        {7, 3, WOIdSpinSep, "0", "Separation must be > 0.", "10"},
        {7, 3, WOIdModelT, "0", "Model thickness must be > 0.", "20"},
        {7, 3, WOIdCapT, "0", "Cap thickness must be > 0.", "5"},
        {7, 3, WOIdSpinBaseT, "0", "Base thickness must be > 0.", "5"},
        {8, 3, WOIdLayerW, "0", "Layer width must be > 0.", "10"},
        {8, 3, WOIdSpringT, "0", "Layer thickness must be > 0.", "5"},
        {8, 3, WOIdSpringSep, "0", "Layer separation must be > 0.", "0.4"},
        {1, 3, WOIdClearance, "-1", "Boundary clearance must be >= 0.", "3"},
        {10, 3, WOIdSocketW, "0", "Socket width must be > 0.", "200"},
        {10, 3, WOIdSocketH, "0", "Socket height must be > 0.", "50"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.method) + " " + std::to_string(c.field) + " " + c.typed);
        SWOSettings s;
        s.WO_METHOD = c.method;
        // The unit is changed before the texts are made, so the fields show the case's unit and
        // the restored text is in that unit too: 800 mm comes back as "80" in centimetres.
        ChangeWOUnit(&s, c.unit);
        SWOFields fields = WOFieldsOf(s);
        fields.text[c.field] = c.typed;
        const SWOSettings held = s;
        SWOPanelNumbers n = WOBoxNumbers();
        const SWOCascade pass = WOTextEnter(&s, &n, c.field, fields.Reader());
        // A refusal asks for no redraw, names the field and ends its list of writes with the old
        // text. Other fields may be written earlier in the pass, so only the last entry is
        // compared.
        EXPECT_FALSE(pass.draw);
        EXPECT_EQ(pass.rejected, c.field);
        EXPECT_EQ(pass.message, c.message);
        ASSERT_FALSE(pass.writes.empty());
        EXPECT_EQ(pass.writes.back().id, c.field);
        EXPECT_EQ(pass.writes.back().text, c.shown);
        // Nothing of the refused field stored (in inches the fields before it held rounded texts).
        if (c.unit != 4) {
            // Comparing the complete settings text shows that no other setting moved either, since
            // the untouched fields carried the values already in the record.
            EXPECT_EQ(WOSettingLines(s), WOSettingLines(held));
        }
    }
}

TEST(WOPanelCascade, AcceptedValuesAreStoredUpToTheRefusalAndTheLimitsHold)
{
    // Accepted at the limits: sheet 10000 mm, dowel exactly 1 mm, finger = sheet thickness,
    // sphere angle 10 and 350, tolerance just under half the sheet.
    struct Case {
        int method;
        int field;
        const char* typed;
    };
    // The slot tolerance is limited by its size, not its sign: -1.5 stays below half of 3.2, which
    // is 1.6. An empty prefix is allowed, and so is a dowel of exactly 1 although the refusal text
    // says "> 1 mm".
    const Case accepted[] = {
        {1, WOIdSheetW, "10000"}, {2, WOIdStackDowel, "1"}, {4, WOIdFingerW, "3.2"}, {7, WOIdSphereAngle, "10"},
        {7, WOIdSphereAngle, "350"}, {3, WOIdSlotTol, "-1.5"}, {4, WOIdLowPoly, "1"}, {6, WOIdPrefix, ""},
    };
    for (const Case& c : accepted) {
        SCOPED_TRACE(std::to_string(c.field) + " " + c.typed);
        SWOSettings s;
        s.WO_METHOD = c.method;
        SWOFields fields = WOFieldsOf(s);
        fields.text[c.field] = c.typed;
        SWOPanelNumbers n = WOBoxNumbers();
        const SWOCascade pass = WOTextEnter(&s, &n, c.field, fields.Reader());
        EXPECT_TRUE(pass.draw);
        // -1 is the mark for a pass in which no field was refused.
        EXPECT_EQ(pass.rejected, -1);
    }

    // Relief: the thickness before the refused border is kept, the relief rule is applied.
    SWOSettings s;
    s.WO_METHOD = 5;
    SWOFields fields = WOFieldsOf(s);
    fields.text[WOIdReliefT] = "7";
    fields.text[WOIdBaseT] = "2";
    fields.text[WOIdBorderS] = "-3";
    SWOPanelNumbers n = WOBoxNumbers();
    // The edited field is the relief thickness, yet the pass reads all the method's fields in
    // order. It stores 7 and 2 and then stops at the border size, so the refused field need not be
    // the one that was edited.
    SWOCascade pass = WOTextEnter(&s, &n, WOIdReliefT, fields.Reader());
    EXPECT_EQ(s.WO_RELIEF_T, 7);
    EXPECT_EQ(s.WO_BASE_T, 2);
    EXPECT_TRUE(pass.reliefEnable);
    EXPECT_EQ(pass.rejected, WOIdBorderS);

    // A negative relief skips the border fields.
    s.WO_POS = false;
    // The text "-3" is still in the border field; the pass succeeds only because it no longer
    // reads that field.
    pass = WOTextEnter(&s, &n, WOIdReliefT, fields.Reader());
    EXPECT_TRUE(pass.draw);

    // With three control points a bad fourth knot is never read; the accepted ones move their
    // sliders.
    s = SWOSettings();
    s.WO_METHOD = 7;
    fields = WOFieldsOf(s);
    // The default record uses three knots, so three slider moves are expected. The pair is the
    // knot's index and its position in hundredths: 0.37 gives (0, 37).
    fields.text[WOIdKnotText] = "0.37";
    fields.text[WOIdKnotText + 3] = "bad";
    pass = WOTextEnter(&s, &n, WOIdKnotText, fields.Reader());
    EXPECT_TRUE(pass.draw);
    EXPECT_DOUBLE_EQ(s.WO_TKT[0], 0.37);
    ASSERT_EQ(pass.knotSliders.size(), 3u);
    EXPECT_EQ(pass.knotSliders[0], std::make_pair(0, 37));

    // The fields that refuse nothing: the arc angle takes a leading number, a radial centre
    // keeps its value for text, a negative plug ratio is left out; each shows the value in force.
    s = SWOSettings();
    s.WO_METHOD = 7;
    fields = WOFieldsOf(s);
    fields.text[WOIdArcAngle] = "45deg";
    pass = WOTextEnter(&s, &n, WOIdArcAngle, fields.Reader());
    EXPECT_EQ(s.WO_ARA, 45);
    // The field texts from the spin record are used again; only the texts edited here differ from
    // it.
    s.WO_METHOD = 3;
    s.WO_ORT = false;
    fields.text[WOIdCenterX] = "0.5";
    fields.text[WOIdCenterY] = "left";
    pass = WOTextEnter(&s, &n, WOIdCenterX, fields.Reader());
    EXPECT_EQ(s.WO_RCX, 0.5);
    // "left" has no leading number, so the centre keeps its earlier 0 and the pass still ends
    // without a refusal.
    EXPECT_EQ(s.WO_RCY, 0);
    EXPECT_TRUE(pass.draw);
    s.WO_METHOD = 6;
    // The negative ratio leaves the default 1.5 in force, while the 0 typed next is stored. The
    // limit therefore lies below zero, not at it.
    fields.text[WOIdPlugD] = "-2";
    pass = WOTextEnter(&s, &n, WOIdPlugD, fields.Reader());
    EXPECT_EQ(s.WO_PLUG_D, 1.5);
    EXPECT_TRUE(pass.draw);
    fields.text[WOIdPlugD] = "0";
    pass = WOTextEnter(&s, &n, WOIdPlugD, fields.Reader());
    EXPECT_EQ(s.WO_PLUG_D, 0);
    fields.text[WOIdStartNo] = "12";
    // The trailing blank must be kept, as the prefix is taken as text and not trimmed.
    fields.text[WOIdPrefix] = "Part ";
    pass = WOTextEnter(&s, &n, WOIdStartNo, fields.Reader());
    EXPECT_EQ(s.WO_STANO, 12);
    EXPECT_EQ(s.WO_PREFIX, "Part ");
    // The prefix accepted before must survive each refusal, so the loop shows that a refused text
    // overwrites nothing.
    for (const char* bad : {"a\\b", "a\nb", "a\tb"}) {
        fields.text[WOIdPrefix] = bad;
        pass = WOTextEnter(&s, &n, WOIdPrefix, fields.Reader());
        EXPECT_EQ(pass.rejected, WOIdPrefix);
        EXPECT_EQ(s.WO_PREFIX, "Part ");
    }
}

TEST(WOPanelCascade, ATypedModelSizeSetsTheScaleWithinItsLimits)
{
    // 100 x 50 x 10, sheet 3.2: 16000 on X is accepted, 16001 too large, 0 must be > 0.
    struct Case {
        // One typed size and the scale it must lead to. The scale is the typed size divided by the
        // extent along that axis, so 16000 / 100 = 160, and a refused entry leaves it at 1.
        int method;
        int field;
        const char* typed;
        const char* message;   // empty: accepted
        double scale;
    };
    // 16000 equals 5000 thicknesses of a 3.2 sheet and is the last size taken here; for method 6
    // even 16001 is accepted. "5 mm" is not a number as a whole, but its leading 5 is above zero,
    // so it gets the "too large" message and not the "> 0" one.
    const Case cases[] = {
        {0, WOIdSizeX, "16000", "", 160},
        {0, WOIdSizeX, "16001", "Model size X is too large.", 1},
        {6, WOIdSizeX, "16001", "", 160.01},
        {0, WOIdSizeX, "0", "Model size X must be > 0.", 1},
        {0, WOIdSizeY, "-4", "Model size Y must be > 0.", 1},
        {0, WOIdSizeZ, "5", "", 0.5},
        {0, WOIdSizeZ, "5 mm", "Model size Z is too large.", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " " + std::to_string(c.field));
        SWOSettings s;
        s.WO_METHOD = c.method;
        SWOFields fields = WOFieldsOf(s);
        fields.text[c.field] = c.typed;
        SWOPanelNumbers n = WOBoxNumbers();
        const SWOCascade pass = WOTextEnter(&s, &n, c.field, fields.Reader());
        EXPECT_EQ(pass.message, c.message);
        EXPECT_NEAR(n.modelScale, c.scale, 1e-4);
        if (*c.message) {
            EXPECT_EQ(pass.writes.back().id, c.field);
            // The text put back is the extent at the unchanged scale of 1: 100, 50 or 10.
            EXPECT_EQ(pass.writes.back().text, c.field == WOIdSizeX ? "100" : c.field == WOIdSizeY ? "50" : "10");
        } else {
            // The other two axes show their sizes at the new scale; the edited field keeps its text.
            EXPECT_EQ(pass.writes.size(), 2u);
            EXPECT_TRUE(pass.draw);
        }
    }
    // Z at 5: X 50 and Y 25.
    SWOSettings s;
    SWOFields fields = WOFieldsOf(s);
    fields.text[WOIdSizeZ] = "5";
    SWOPanelNumbers n = WOBoxNumbers();
    // 5 / 10 gives a scale of 0.5, so X becomes 100 * 0.5 = 50 and Y 50 * 0.5 = 25. The writes
    // come in axis order and leave out the edited Z.
    const SWOCascade pass = WOTextEnter(&s, &n, WOIdSizeZ, fields.Reader());
    ASSERT_EQ(pass.writes.size(), 2u);
    EXPECT_EQ(pass.writes[0].id, WOIdSizeX);
    EXPECT_EQ(pass.writes[0].text, "50");
    EXPECT_EQ(pass.writes[1].text, "25");

    // A flat model: no size can be set along Z, the scale stays and the field shows 0 again.
    n = WOBoxNumbers();
    // The scale would be the typed size divided by this extent, so an extent of 0 has to be
    // refused before the division. The text "5" from above is still in the field.
    n.extent[2] = 0;
    n.modelScale = 2;
    const SWOCascade flat = WOTextEnter(&s, &n, WOIdSizeZ, fields.Reader());
    EXPECT_EQ(flat.rejected, WOIdSizeZ);
    EXPECT_EQ(flat.message, "The model has no extent along Z.");
    EXPECT_EQ(n.modelScale, 2);
    EXPECT_EQ(flat.writes.back().text, "0");
}

TEST(WOPanelMethod, TolerancesAndTheDownsizingQuestion)
{
    SWOSettings s;
    s.WO_METHOD = WO_Hash;
    s.WO_SLOT_T = 2;
    // The return value names the field whose text must be shown anew. A tolerance of 2 exceeds
    // half of the 3.2 sheet and is brought down to 1.568, which is 0.49 * 3.2; the field shows it
    // rounded.
    EXPECT_EQ(WOMethodTolerance(&s), WOIdSlotTol);
    EXPECT_NEAR(s.WO_SLOT_T, 1.568, 1e-12);
    EXPECT_EQ(WOValToStr(s.WO_SLOT_T), "1.57");
    s.WO_SLOT_T = -1.5;
    // A tolerance within the limit is left as it is, and -1 says that no field needs a new text.
    EXPECT_EQ(WOMethodTolerance(&s), -1);
    EXPECT_EQ(s.WO_SLOT_T, -1.5);

    s.WO_METHOD = WO_Module;
    s.WO_UNIT = 4;
    s.WO_PLUG_T = 0.1;   // 2.54 mm
    // Above 2 mm the module tolerance is set to 0 and not to the limit. Unlike Hash, the field is
    // named even when the value is kept, as the 1.778 mm case shows.
    EXPECT_EQ(WOMethodTolerance(&s), WOIdPlugTol);
    EXPECT_EQ(s.WO_PLUG_T, 0);
    s.WO_PLUG_T = 0.07;  // 1.778 mm
    EXPECT_EQ(WOMethodTolerance(&s), WOIdPlugTol);
    EXPECT_EQ(s.WO_PLUG_T, 0.07);

    s = SWOSettings();
    for (int method : {WO_Stack, WO_Hash, WO_Plate, WO_Contour}) {
        s.WO_METHOD = method;
        s.WO_SHEET_T = 3.2;
        // 4000 / 3.2 is 1250 sheet thicknesses and brings up the question; 4000 / 4 is exactly
        // 1000 and does not. Contour does not ask at either thickness.
        EXPECT_EQ(WOAsksDownsizing(s, 1, 4000), method != WO_Contour) << method;
        s.WO_SHEET_T = 4;
        EXPECT_FALSE(WOAsksDownsizing(s, 1, 4000)) << method;
    }
}

TEST(WOPanelSliders, PositionsAndValuesOfEverySlider)
{
    struct Case {
        float value;
        int position;
    };
    // The offset from the middle is rounded before 100 is added: -0.125 gives -12.5, rounded away
    // from zero to -13, hence 87. Rounding the sum 87.5 would give 88. On the other side 12.5
    // becomes 13, hence 113.
    for (const Case& c : {Case{1.0f, 200}, Case{-1.0f, 0}, Case{-0.333f, 67}, Case{-0.125f, 87}, Case{0.125f, 113},
                          Case{0.0f, 100}})
        EXPECT_EQ(WOSourceSlider(c.value), c.position) << c.value;
    EXPECT_EQ(WOSourceValue(0), -1.0f);
    EXPECT_EQ(WOSourceValue(100), 0.0f);
    EXPECT_EQ(WOSourceValue(200), 1.0f);
    // 0.005 is half a step and goes up to 1; the other two are plain hundredths.
    EXPECT_EQ(WOKnotSlider(0.005), 1);
    EXPECT_EQ(WOKnotSlider(1.0), 100);
    EXPECT_EQ(WOKnotSlider(0.37), 37);
    // Amplitude 0.5 -> 5 and back, 0.25 -> 3; wavelength 0.5 -> 10; phase 35/36.
    EXPECT_EQ(WOWaveSlider(0, 0.5f), 5);
    // The first argument chooses the parameter and with it the steps per unit. Parameter 0 has 10,
    // so 0.25 gives 2.5 and goes up to 3; parameter 2 has 20, and parameter 3 has 36.
    EXPECT_EQ(WOWaveSlider(0, 0.25f), 3);
    EXPECT_EQ(WOWaveSlider(2, 0.5f), 10);
    EXPECT_EQ(WOWaveSlider(3, 0.0f), 0);
    EXPECT_FLOAT_EQ(WOWaveValue(0, 5), 0.5f);
    EXPECT_FLOAT_EQ(WOWaveValue(1, 10), 1.0f);
    EXPECT_FLOAT_EQ(WOWaveValue(2, 10), 0.5f);
    EXPECT_FLOAT_EQ(WOWaveValue(3, 35), 35.0f / 36.0f);
    // Halves go away from zero on both sides. The slider positions above depend on this for
    // negative values.
    EXPECT_EQ(WONearest(-2.5f), -3);
    EXPECT_EQ(WONearest(2.5f), 3);
}

TEST(WOPanelNumber, WholeTextsAreNumbersLeadingNumbersOnlyPickTheMessage)
{
    // ok means that the text as a whole is a number, lead that it at least starts with one.
    struct Case {
        const char* text;
        bool ok;
        bool lead;
        double value;
    };
    // Blanks are accepted in front but not behind: "7 " is no whole number, though its 7 is still
    // reported as the lead. Infinity, NaN and the overflowing 1e999 count as no number at all, not
    // even a leading one.
    const Case cases[] = {
        {"12.5", true, true, 12.5}, {"  7", true, true, 7}, {"7 ", false, true, 7}, {"12a", false, true, 12},
        {"abc", false, false, 0},   {"", false, false, 0},  {"inf", false, false, 0}, {"nan", false, false, 0},
        {"1e999", false, false, 0}, {"-0.5", true, true, -0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const SWONumber n = WOReadNumber(c.text);
        EXPECT_EQ(n.ok, c.ok);
        EXPECT_EQ(n.hasLead, c.lead);
        // Without a leading number the value has no meaning, so it is not compared.
        if (c.lead) {
            EXPECT_EQ(n.value, c.value);
        }
    }
}

namespace {

// The settings file of a fresh record of the method with one line added, as the panel reads it.
SWOSettings WOReadWithLine(int method, const std::string& line)
{
    SWOSettings base;
    base.WO_METHOD = method;
    base.WO_ORT = false;   // the radial centre fields show for Hash
    // The folder is local, so the file is needed only until ReadWOSettings has filled the record
    // that is returned.
    QOR::Test::TempFolder folder("wexlo-wo-verdict");
    const std::wstring path = folder.WPath("XA_Setting.txt");
    std::string text;
    for (const std::string& l : WOSettingLines(base))
        text += l + "\n";
    // The added line comes after the complete record. If its key is already there, the later line
    // has to win for the tested value to have any effect.
    QOR::Test::WriteBytes(path, text + line + "\n");
    SWOSettings s;
    // ASSERT_TRUE cannot be used here, because it returns without a value and this function
    // returns a record. After a failed read the test goes on with whatever s holds.
    EXPECT_TRUE(ReadWOSettings(path, &s));
    return s;
}

}  // namespace

TEST(WOPanelCascade, TypedAndFileValuesMeetTheSameVerdict)
{
    // Ties a panel field to the settings key of the same value, under a method whose pass reads
    // that field.
    struct Row {
        int method;
        int id;
        const char* key;
    };
    const Row rows[] = {
        {WO_Contour, WOIdSheetW, "WO_SHEET_W"}, {WO_Contour, WOIdSheetH, "WO_SHEET_H"},
        {WO_Contour, WOIdSheetT, "WO_SHEET_T"}, {WO_Contour, WOIdClearance, "WO_BCL"},
        {WO_Contour, WOIdSocketW, "WO_BASEW"},  {WO_Contour, WOIdSocketH, "WO_BASEH"},
        {WO_Stack, WOIdStackDowel, "WO_S_DOWEL"}, {WO_Stack, WOIdRingW, "WO_CONTOUR_W"},
        {WO_Hash, WOIdSlotTol, "WO_SLOT_T"},    {WO_Hash, WOIdCenterX, "WO_RCX"},
        {WO_Plate, WOIdFingerW, "WO_FINGER_W"}, {WO_Relief, WOIdReliefT, "WO_RELIEF_T"},
        {WO_Relief, WOIdBaseT, "WO_BASE_T"},    {WO_Relief, WOIdBorderS, "WO_BORDER_S"},
        {WO_Relief, WOIdBorderT, "WO_BORDER_T"}, {WO_Module, WOIdBedD, "WO_PRINTER_D"},
        {WO_Module, WOIdPrintZ, "WO_PRINTER_Z"}, {WO_Module, WOIdPlugD, "WO_PLUG_D"},
        {WO_Module, WOIdModuleDowel, "WO_M_DOWEL"}, {WO_Module, WOIdPlugTol, "WO_PLUG_T"},
        {WO_Spin, WOIdSphereAngle, "WO_SPH"},   {WO_Spin, WOIdInnerD, "WO_MID"},
        {WO_Spin, WOIdTopD, "WO_CTD"},          {WO_Spin, WOIdKnotText, "WO_TKT1"},
        {WO_Spin, WOIdArcAngle, "WO_ARA"},      {WO_Spin, WOIdSpinSep, "WO_SEP"},
        {WO_Spin, WOIdModelT, "WO_MT"},         {WO_Spin, WOIdCapT, "WO_SCT"},
        {WO_Spin, WOIdSpinBaseT, "WO_SBT"},     {WO_Spring, WOIdLayerW, "WO_SGW"},
        {WO_Spring, WOIdSpringT, "WO_SGT"},     {WO_Spring, WOIdSpringSep, "WO_SGS"},
    };
    const char* const values[] = {"-5", "-1", "0", "1e-6", "0.5", "2", "100", "400", "20000", "1e6", "nan"};
    for (const Row& r : rows) {
        // Looks the field up by its file key; its getter then reads the same setting from the
        // typed record and from the file's record.
        const SWOField* f = WOFieldOf(r.key);
        ASSERT_NE(f, nullptr) << r.key;
        for (const char* value : values) {
            SCOPED_TRACE(std::string(r.key) + " " + value);
            // For "nan" this is NaN, which is unequal to everything, itself included. Both
            // comparisons below are then false, so the test agrees only because neither side can
            // count as having taken it.
            const double number = std::strtod(value, nullptr);
            // Typed: the method's pass over its fields with this one edited.
            SWOSettings typed;
            typed.WO_METHOD = r.method;
            typed.WO_ORT = false;
            SWOFields fields = WOFieldsOf(typed);
            fields.text[r.id] = value;
            SWOPanelNumbers n = WOBoxNumbers();
            const SWOCascade pass = WOTextEnter(&typed, &n, r.id, fields.Reader());
            // The other fields hold defaults that must pass. If one of them were refused first,
            // the pass would end early and say nothing about the field under test.
            ASSERT_TRUE(pass.rejected == -1 || pass.rejected == r.id) << "another field refused first";
            // The absence of a refusal is not enough. A negative plug ratio, for one, is passed
            // over silently and the old value kept, so the stored value must also equal the typed
            // number.
            const bool typedTakes = pass.rejected == -1 && f->get(typed) == number;
            // From the file: the value as read, or another one held in its place.
            const SWOSettings read = WOReadWithLine(r.method, std::string(r.key) + " " + value);
            const bool fileTakes = f->get(read) == number;
            EXPECT_EQ(typedTakes, fileTakes);
            // What the file leaves is a value the field takes when typed.
            SWOSettings retyped;
            retyped.WO_METHOD = r.method;
            retyped.WO_ORT = false;
            SWOFields again = WOFieldsOf(retyped);
            again.text[r.id] = WOValToStr(f->get(read));
            // Only a refusal of this very field counts. The file's value is typed into a fresh
            // record, so nothing from the first pass over the settings can make it acceptable.
            EXPECT_NE(WOTextEnter(&retyped, &n, r.id, again.Reader()).rejected, r.id) << again.text[r.id];
        }
    }
}
