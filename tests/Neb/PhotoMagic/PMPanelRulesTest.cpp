// The photo-magic panel's rules without a window: which groups and controls each state shows
// and enables, the number rule of the boxes, an Enter in every method, the file-size label and
// the export folder's name.
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Foundation/TempFiles.h"
#include "Neb/PhotoMagic/PMPanelModel.h"

using namespace QOR;

namespace {

// The boxes an Enter pass reads, and what it did: messages, boxes rewritten, calculations.
struct SPMFakeBoxes {
    // The typed content by control id. The callbacks of IO() only read it: a corrected value goes
    // to shown, so a test can tell a box that was rewritten from one that was merely filled.
    std::map<int, std::string> text;
    std::vector<std::string> messages;
    // The last text written to each rewritten box. A box the pass leaves alone has no entry, so
    // comparing the whole map also catches needless rewrites.
    std::map<int, std::string> shown;
    std::vector<EPMCalc> calcs;
    // Sizes the proportion rules work from. A row of the Enter test sets it before the pass, and
    // it is handed out as it stands when the callback runs.
    SPMExtent extent;

    // The callbacks capture this object by pointer, so it must outlive the returned record and
    // must not be moved or copied in its place while they are in use.
    SPMEnterIO IO()
    {
        SPMEnterIO io;
        // An id without an entry reads as an empty box. The count check keeps the lookup from
        // inserting a blank entry into the map.
        io.text = [this](int id) { return text.count(id) ? text[id] : std::string(); };
        // Stored in display form, so expectations are written as box text, such as "25" for 25.0.
        io.show = [this](int id, double v) { shown[id] = PMValToStr(v); };
        io.refuse = [this](const std::string& m) { messages.push_back(m); };
        // A calculation is only recorded, in call order; nothing is computed, so the model's
        // results play no part in these tests.
        io.calc = [this](EPMCalc c) { calcs.push_back(c); };
        io.extent = [this]() { return extent; };
        return io;
    }
};

// The boxes as the panel shows the record p.
SPMFakeBoxes PMBoxesOf(const SPMParams& p)
{
    SPMFakeBoxes b;
    // A pass may read more boxes than the one typed into, so the numeric boxes all need a valid
    // start value. One left out would read as empty and could be refused in a row that tests
    // something else.
    const std::pair<int, double> values[] = {
        {PMIdBalMX, p.m_balMX}, {PMIdBalMZ, p.m_balMZ}, {PMIdBalEX, p.m_balEX}, {PMIdCutW, p.m_cutW},
        {PMIdCutD, p.m_cutD}, {PMIdCutID, p.m_cutID}, {PMIdCutIC, p.m_cutIC}, {PMIdCutBL, p.m_cutBL},
        {PMIdCutWT, p.m_cutWT}, {PMIdCutBW, p.m_cutBW}, {PMIdCutBT, p.m_cutBT}, {PMIdExtMX, p.m_extMX},
        {PMIdExtMY, p.m_extMY}, {PMIdExtMZ, p.m_extMZ}, {PMIdExtEL, p.m_extEL}, {PMIdExtEX, p.m_extEX},
        {PMIdExtBT, p.m_extBT}, {PMIdExtKH, p.m_extKH}, {PMIdMorMX, p.m_morMX}, {PMIdMorMY, p.m_morMY},
        {PMIdMorMZ, p.m_morMZ}, {PMIdMorBT, p.m_morBT}, {PMIdPatMX, p.m_patMX}, {PMIdPatMY, p.m_patMY},
        {PMIdPatPS, p.m_patPS}, {PMIdPatCL, p.m_patCL}, {PMIdPatBT, p.m_patBT}, {PMIdPatBS, p.m_patBS},
        {PMIdPilW, p.m_pilW}, {PMIdPilH, p.m_pilH}, {PMIdPilT, p.m_pilT}, {PMIdPilD, p.m_pilD},
        {PMIdPilCH, p.m_pilCH}, {PMIdPilBH, p.m_pilBH}, {PMIdPuzMX, p.m_puzMX}, {PMIdPuzMY, p.m_puzMY},
        {PMIdPuzT1, p.m_puzT1}, {PMIdPuzT2, p.m_puzT2}, {PMIdPuzCH, p.m_puzCH}, {PMIdReso, p.m_reso},
        {PMIdTol, p.m_tol},
    };
    // The same conversion that io.show uses, so a default put back by a refusal has the same text
    // as the box had at the start.
    for (const auto& [id, v] : values)
        b.text[id] = PMValToStr(v);
    return b;
}

}  // namespace

TEST(PMPanelRules, EachMethodShowsItsGroups)
{
    // The cutter has the longest mask, five groups; it is named here to keep the table below to
    // one line per group set.
    const unsigned cut = PMGroupCutFlip | PMGroupCutInner | PMGroupCutPhTx | PMGroupCut | PMGroupCutBaseH;
    // Indexed by method number, 0 to 6. The masks are compared whole, so a group too many fails as
    // well as one missing. Some groups are shared: the resolution by methods 0 and 6, the
    // tolerance by 4, 5 and 6.
    const unsigned shown[7] = {
        PMGroupBal | PMGroupReso,
        cut,
        PMGroupExtPosNeg | PMGroupExtPhTx | PMGroupExt,
        PMGroupMorPosNeg | PMGroupMorPhTx | PMGroupMor,
        PMGroupPat | PMGroupTol,
        PMGroupPilBriDar | PMGroupPilPat | PMGroupPil | PMGroupTol | PMGroupTxtSize,
        PMGroupPuz | PMGroupReso | PMGroupTol,
    };
    // Collects the union over the methods. A group bit added to PMGroupAll but given to no method
    // would leave its controls hidden in each of them, and the comparison after the loop catches
    // that.
    unsigned all = 0;
    for (int m = 0; m < 7; ++m) {
        SCOPED_TRACE(m);
        EXPECT_EQ(PMGroupsShown(m), shown[m]);
        all |= PMGroupsShown(m);
    }
    EXPECT_EQ(all, unsigned(PMGroupAll));  // every group belongs to some method
    // One past the last method yields an empty mask.
    EXPECT_EQ(PMGroupsShown(7), 0u);
}

TEST(PMPanelRules, EnablingFollowsTheSources)
{
    // Each row starts from default parameters, changes them through set and names the controls
    // that must then be on or off. Controls in neither list are not checked in that row.
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas of the table must not capture anything.
        void (*set)(SPMParams*);
        std::vector<int> on, off;
    };
    // The first row names all 15 controls under a rule; the later ones only those their change
    // concerns. The extrusion's clearance is on with a base or when negative, hence off only for
    // positive with base 0. The morph's text mode enables its fonts, texts and base box, while
    // PMIdMorTB also needs a base above 0. The pillar depth is on for patterns 3, 4 and 5 and off
    // for 1 and 2.
    const Case cases[] = {
        {"defaults", [](SPMParams*) {},
         {PMIdExtBC},  // positive with a base of 5
         {PMIdCutFont, PMIdCutText, PMIdCutID, PMIdCutIC, PMIdCutBaseHYes, PMIdCutBaseHNo, PMIdExtFont, PMIdExtText,
          PMIdMorFont, PMIdMorText1, PMIdMorText2, PMIdMorBT, PMIdMorTB, PMIdPilD}},
        {"cutter text and inner pattern", [](SPMParams* p) { p->m_cutPH = false; p->m_cutIN = true; },
         {PMIdCutFont, PMIdCutText, PMIdCutID, PMIdCutIC, PMIdCutBaseHYes, PMIdCutBaseHNo}, {}},
        {"positive without base", [](SPMParams* p) { p->m_extBT = 0; }, {}, {PMIdExtBC}},
        {"negative without base", [](SPMParams* p) { p->m_extBT = 0; p->m_extPOS = false; }, {PMIdExtBC}, {}},
        {"extrusion text", [](SPMParams* p) { p->m_extPH = false; }, {PMIdExtFont, PMIdExtText}, {}},
        {"morph text without base", [](SPMParams* p) { p->m_morPH = false; p->m_morBT = 0; },
         {PMIdMorFont, PMIdMorText1, PMIdMorText2, PMIdMorBT}, {PMIdMorTB}},
        {"morph text with base", [](SPMParams* p) { p->m_morPH = false; }, {PMIdMorTB}, {}},
        {"pattern Circle", [](SPMParams* p) { p->m_pilPAT = 1; }, {}, {PMIdPilD}},
        {"pattern Semicircle", [](SPMParams* p) { p->m_pilPAT = 2; }, {}, {PMIdPilD}},
        {"pattern Sawtooth", [](SPMParams* p) { p->m_pilPAT = 3; }, {PMIdPilD}, {}},
        {"pattern Sine", [](SPMParams* p) { p->m_pilPAT = 4; }, {PMIdPilD}, {}},
        {"pattern Random", [](SPMParams* p) { p->m_pilPAT = 5; }, {PMIdPilD}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SPMParams p;
        c.set(&p);
        // Keyed by id, so a control listed twice by PMEnableRules would collapse into one entry
        // and the count of 15 would miss by one if it replaced another.
        std::map<int, bool> state;
        for (const SPMEnabled& e : PMEnableRules(p))
            state[e.id] = e.enabled;
        EXPECT_EQ(state.size(), 15u);
        for (int id : c.on)
            EXPECT_TRUE(state.count(id) && state[id]) << id;
        // The count check matters most here: the index operator would create a missing id as
        // false, and a control without any rule would pass as disabled.
        for (int id : c.off)
            EXPECT_TRUE(state.count(id) && !state[id]) << id;
    }
}

TEST(PMPanelRules, NumbersConvertCompletelyOrNotAtAll)
{
    struct Case { const char* text; bool ok; double value; };
    // Blanks are accepted before the number but not after it, and a comma is no decimal point.
    // "1e999" overflows a double and is refused, as are the words for infinity and not-a-number,
    // so an accepted value is finite.
    const Case cases[] = {
        {"12", true, 12}, {"  12.5", true, 12.5}, {"\t-5", true, -5}, {"1e2", true, 100}, {".5", true, 0.5},
        {"12 ", false, 0}, {"12abc", false, 0}, {"", false, 0}, {"   ", false, 0}, {"abc", false, 0},
        {"1,5", false, 0}, {"1e999", false, 0}, {"inf", false, 0}, {"nan", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A marker that no accepted row yields; finding it again after a refusal proves that the
        // output was left untouched.
        double v = -1;
        EXPECT_EQ(PMParseNumber(c.text, &v), c.ok);
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.value);
        }
        else {
            EXPECT_EQ(v, -1);
        }
    }
    // The lenient reading takes the number at the start and ignores what follows, but still fails
    // when the text does not begin with one. The puzzle's thickness rows below show messages that
    // depend on it.
    double lead = 0;
    EXPECT_TRUE(PMLeadingNumber(" 6x", &lead));
    EXPECT_EQ(lead, 6);
    EXPECT_FALSE(PMLeadingNumber("x6", &lead));
}

// One Enter per row: the box typed into, the method's outcome, the message, what the boxes
// show afterwards and the values the record keeps.
TEST(PMPanelRules, EnterChecksTheMethodsBoxes)
{
    // The typed texts replace the default ones, and id is the box the Enter came from, which need
    // not be among them. The result draw is false when the pass was refused. A null check means
    // that the other columns say enough.
    struct Case {
        const char* what;
        int method;
        std::map<int, std::string> typed;
        int id;
        SPMExtent extent;
        bool draw;
        const char* message;   // "" none
        std::map<int, std::string> shown;
        std::vector<EPMCalc> calcs;
        bool (*check)(const SPMParams&);
    };
    // No extent to take a proportion from: the other sizes keep their values, as in "balloon X
    // without rims", where X becomes 50 and Z stays 100.
    const SPMExtent none;
    // Twice as wide as high: typing 50 for X gives 50 * 100 / 200 = 25 for the other side. The
    // rows with their own extent work alike, for example 80 * 300 / 400 = 60 for the painting. A
    // zero height cannot serve as divisor, so "morph Z without height" leaves X and Y at 100.
    const SPMExtent wide{true, 200, 100, 0};
    // The cutter's walls must nest: blade 0.5 < wall 2 < base wall 4 by default. With blade 2 and
    // base wall 6 typed, 2 < 2 fails and all three go back together, even the base wall that broke
    // no rule, while the width 30 accepted earlier in the pass stays. A refusal does not undo a
    // calculation either: the cutter text is retraced before its base thickness is refused. The
    // tolerance rule differs by method: 0.1 is refused for the painting and accepted for the
    // pillars.
    const Case cases[] = {
        {"balloon empty X", 0, {{PMIdBalMX, ""}}, PMIdBalMX, none, false, "Model size X must be > 0.",
         {{PMIdBalMX, "100"}}, {}, [](const SPMParams& p) { return p.m_balMX == 100; }},
        {"balloon X keeps the box's proportion", 0, {{PMIdBalMX, "50"}}, PMIdBalMX, wide, true, "",
         {{PMIdBalMZ, "25"}}, {EPMCalc::Balloon}, [](const SPMParams& p) { return p.m_balMZ == 25; }},
        {"balloon X without rims", 0, {{PMIdBalMX, "50"}}, PMIdBalMX, none, true, "", {}, {EPMCalc::Balloon},
         [](const SPMParams& p) { return p.m_balMX == 50 && p.m_balMZ == 100; }},
        {"balloon expansion only redraws", 0, {{PMIdBalEX, "2"}}, PMIdBalEX, none, true, "", {}, {},
         [](const SPMParams& p) { return p.m_balEX == 2; }},
        {"balloon resolution", 0, {{PMIdReso, "0"}}, PMIdBalEX, none, false, "Resolution must be > 0.",
         {{PMIdReso, "0.1"}}, {}, [](const SPMParams& p) { return p.m_reso == 0.1; }},
        {"cutter 12abc", 1, {{PMIdCutW, "12abc"}}, PMIdCutW, none, false, "Width in X must be > 0.",
         {{PMIdCutW, "40"}}, {}, [](const SPMParams& p) { return p.m_cutW == 40; }},
        {"cutter trailing blank", 1, {{PMIdCutW, "25 "}}, PMIdCutW, none, false, "Width in X must be > 0.",
         {{PMIdCutW, "40"}}, {}, nullptr},
        {"cutter leading blanks", 1, {{PMIdCutW, "  25"}}, PMIdCutW, none, true, "", {}, {},
         [](const SPMParams& p) { return p.m_cutW == 25; }},
        {"cutter width stays when depth is refused", 1, {{PMIdCutW, "30"}, {PMIdCutD, "0"}}, PMIdCutD, none, false,
         "Depth in Z must be > 0.", {{PMIdCutD, "10"}}, {},
         [](const SPMParams& p) { return p.m_cutW == 30 && p.m_cutD == 10; }},
        {"cutter text retraces before a refusal", 1, {{PMIdCutBT, "-1"}}, PMIdCutText, none, false,
         "Base thickness must be > 0.", {{PMIdCutBT, "4"}}, {EPMCalc::Cutter}, nullptr},
        {"blade as wide as the wall", 1, {{PMIdCutW, "30"}, {PMIdCutBL, "2"}, {PMIdCutBW, "6"}}, PMIdCutBL, none,
         false, "Blade wall must be < Cutter wall.", {{PMIdCutBL, "0.5"}, {PMIdCutWT, "2"}, {PMIdCutBW, "4"}}, {},
         [](const SPMParams& p) { return p.m_cutW == 30 && p.m_cutBL == 0.5 && p.m_cutWT == 2 && p.m_cutBW == 4; }},
        {"wall as wide as the base wall", 1, {{PMIdCutWT, "4"}}, PMIdCutWT, none, false,
         "Cutter wall must be < Base wall.", {{PMIdCutBL, "0.5"}, {PMIdCutWT, "2"}, {PMIdCutBW, "4"}}, {},
         [](const SPMParams& p) { return p.m_cutWT == 2; }},
        {"extrusion X keeps the bounds' proportion", 2, {{PMIdExtMX, "50"}}, PMIdExtMX, wide, true, "",
         {{PMIdExtMY, "25"}}, {}, [](const SPMParams& p) { return p.m_extMY == 25; }},
        {"extrusion base rebuilds", 2, {{PMIdExtBT, "0"}}, PMIdExtBT, none, true, "", {},
         {EPMCalc::ExtrusionRebuild}, [](const SPMParams& p) { return p.m_extBT == 0; }},
        {"extrusion text retraces", 2, {}, PMIdExtText, none, true, "", {}, {EPMCalc::ExtrusionRetrace}, nullptr},
        {"keychain hole read on every Enter", 2, {{PMIdExtKH, "-1"}}, PMIdExtEX, none, false,
         "Keychain hole must be >= 0.", {{PMIdExtKH, "0"}}, {}, nullptr},
        {"elevation zero", 2, {{PMIdExtEL, "0"}}, PMIdExtEL, none, true, "", {}, {},
         [](const SPMParams& p) { return p.m_extEL == 0; }},
        {"morph X scales Y and Z", 3, {{PMIdMorMX, "50"}}, PMIdMorMX, {true, 10, 20, 40}, true, "",
         {{PMIdMorMY, "100"}, {PMIdMorMZ, "200"}}, {},
         [](const SPMParams& p) { return p.m_morMY == 100 && p.m_morMZ == 200; }},
        {"morph Z without height", 3, {{PMIdMorMZ, "50"}}, PMIdMorMZ, {true, 10, 20, 0}, true, "", {}, {},
         [](const SPMParams& p) { return p.m_morMX == 100 && p.m_morMY == 100; }},
        {"morph text recomputes", 3, {}, PMIdMorText2, none, true, "", {}, {EPMCalc::Morphing}, nullptr},
        {"painting with a 400 x 300 photo", 4, {{PMIdPatMX, "80"}}, PMIdPatMX, {true, 400, 300, 0}, true, "",
         {{PMIdPatMY, "60"}}, {EPMCalc::Painting}, [](const SPMParams& p) { return p.m_patMY == 60; }},
        {"painting without photo", 4, {{PMIdPatMY, "80"}}, PMIdPatMY, none, true, "", {}, {EPMCalc::Painting},
         [](const SPMParams& p) { return p.m_patMX == 100 && p.m_patMY == 80; }},
        {"painting tolerance above 0", 4, {{PMIdTol, "0.1"}}, PMIdPatCL, none, false, "Tolerance must be <= 0.",
         {{PMIdTol, "0"}}, {}, [](const SPMParams& p) { return p.m_tol == 0; }},
        {"pillar tolerance without rule", 5, {{PMIdTol, "0.1"}}, PMIdPilW, none, true, "", {}, {},
         [](const SPMParams& p) { return p.m_tol == 0.1; }},
        {"pillar tolerance not a number", 5, {{PMIdTol, "x"}}, PMIdPilW, none, true, "", {{PMIdTol, "0"}}, {},
         [](const SPMParams& p) { return p.m_tol == 0; }},
        {"pillar cap zero, depth zero", 5, {{PMIdPilCH, "0"}, {PMIdPilD, "0"}}, PMIdPilCH, none, false,
         "Depth must be > 0.", {{PMIdPilD, "50"}}, {}, nullptr},
        {"puzzle min above max", 6, {{PMIdPuzT1, "6"}}, PMIdPuzT1, none, false,
         "Min thickness must be < Max thickness.", {{PMIdPuzT1, "2"}}, {}, nullptr},
        {"puzzle min negative with trailing text", 6, {{PMIdPuzT1, "-1x"}}, PMIdPuzT1, none, false,
         "Min thickness must be > 0.", {{PMIdPuzT1, "2"}}, {}, nullptr},
        {"puzzle min not a number", 6, {{PMIdPuzT1, "x"}}, PMIdPuzT1, none, false, "Min thickness must be > 0.",
         {{PMIdPuzT1, "2"}}, {}, nullptr},
        {"puzzle min with trailing text", 6, {{PMIdPuzT1, "1x"}}, PMIdPuzT1, none, false,
         "Min thickness must be < Max thickness.", {{PMIdPuzT1, "2"}}, {}, nullptr},
        {"puzzle max below the new min", 6, {{PMIdPuzT1, "3"}, {PMIdPuzT2, "2.5"}}, PMIdPuzT2, none, false,
         "Max thickness must be > Min thickness.", {{PMIdPuzT2, "5"}}, {},
         [](const SPMParams& p) { return p.m_puzT1 == 3 && p.m_puzT2 == 5; }},
        {"puzzle chamfer equal to min", 6, {{PMIdPuzCH, "2"}}, PMIdPuzCH, none, false,
         "Base chamfer must be < Min thickness.", {{PMIdPuzCH, "0.2"}}, {}, nullptr},
        {"puzzle chamfer negative", 6, {{PMIdPuzCH, "-0.5"}}, PMIdPuzCH, none, false, "Base chamfer must be >= 0.",
         {{PMIdPuzCH, "0.2"}}, {}, nullptr},
        {"puzzle tolerance recomputes", 6, {{PMIdTol, "0.3"}}, PMIdTol, none, true, "", {}, {EPMCalc::Puzzle},
         [](const SPMParams& p) { return p.m_tol == 0.3; }},
        {"puzzle Y follows the photo", 6, {{PMIdPuzMY, "30"}}, PMIdPuzMY, {true, 400, 300, 0}, true, "",
         {{PMIdPuzMX, "40"}}, {EPMCalc::Puzzle}, [](const SPMParams& p) { return p.m_puzMX == 40; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SPMParams p;
        p.m_method = c.method;
        // Filled from the defaults first, so only the typed boxes differ from the record when the
        // pass starts.
        SPMFakeBoxes boxes = PMBoxesOf(p);
        for (const auto& [id, text] : c.typed)
            boxes.text[id] = text;
        boxes.extent = c.extent;
        // The temporary callbacks point into boxes, which lives to the end of this round and
        // collects what the checks below compare.
        EXPECT_EQ(PMTextEnter(&p, c.id, boxes.IO()), c.draw);
        if (*c.message) {
            // Exactly one message: the pass stops at its first refusal and does not go on to
            // complain about further boxes.
            EXPECT_EQ(boxes.messages, std::vector<std::string>({c.message}));
        }
        else {
            EXPECT_TRUE(boxes.messages.empty());
        }
        EXPECT_EQ(boxes.shown, c.shown);
        // Compared for refused rows too, since a calculation may precede the refusal.
        EXPECT_EQ(boxes.calcs, c.calcs);
        if (c.check) {
            EXPECT_TRUE(c.check(p));
        }
    }
}

TEST(PMPanelRules, FileSizeLabel)
{
    // 80 bytes of an empty scene and 50 a triangle.
    struct Case { long long bytes; const char* text; };
    // The unit is chosen before rounding. 1048530 bytes are just under 1024 * 1024, so they stay
    // in KB and round from 1023.96 to "1024 KB"; one triangle more gives 1048580 and "1 MB".
    // 1572930 bytes are slightly over 1.5 MB and round up to 2.
    const Case cases[] = {{80, "80 B"}, {980, "980 B"}, {1023, "1023 B"}, {1030, "1 KB"}, {1048530, "1024 KB"},
                          {1048580, "1 MB"}, {1572930, "2 MB"}};
    for (const Case& c : cases)
        EXPECT_EQ(PMFileSizeLabel(c.bytes), c.text) << c.bytes;
}

TEST(PMPanelRules, ExportFolderNamesAndCreation)
{
    // One record serves all the names below, so a source flag switched off earlier stays off
    // unless it is set again.
    SPMParams p;
    p.m_method = 0;
    // The hour, minute and second are padded to two digits.
    EXPECT_EQ(PMExportFolderName(p, L"cat", 14, 5, 9), L"cat_PM_Balloon_14-05-09");
    p.m_method = 1;
    // The cutter keeps the photo's name even when it works from text; with no photo name the
    // folder starts with the underscore.
    p.m_cutPH = false;
    EXPECT_EQ(PMExportFolderName(p, L"", 9, 0, 0), L"_PM_Cutter_09-00-00");
    p.m_method = 2;
    p.m_extPH = false;
    // Extrusion and, further down, morphing put "Text" in place of the photo's name when their own
    // source is text.
    EXPECT_EQ(PMExportFolderName(p, L"cat", 23, 59, 59), L"Text_PM_Extru_23-59-59");
    p.m_extPH = true;
    // A colon is not allowed in Windows file names, so it becomes a hyphen.
    EXPECT_EQ(PMExportFolderName(p, L"a:b", 1, 2, 3), L"a-b_PM_Extru_01-02-03");
    p.m_method = 3;
    p.m_morPH = false;
    EXPECT_EQ(PMExportFolderName(p, L"cat", 1, 2, 3), L"Text_PM_Morph_01-02-03");
    const wchar_t* tags[3] = {L"cat_PM_Painting_01-02-03", L"cat_PM_Pillar_01-02-03", L"cat_PM_Puzzle_01-02-03"};
    // The cutter and morph flags are still set to text here, and the names must nevertheless carry
    // the photo: these three methods have no text source.
    for (int m = 4; m <= 6; ++m) {
        p.m_method = m;
        EXPECT_EQ(PMExportFolderName(p, L"cat", 1, 2, 3), tags[m - 4]);
    }

    // A second export within the same second never lands in the first one's folder.
    QOR::Test::TempFolder parent("pmpanel");
    ASSERT_TRUE(parent.Ok());
    // The same name three times stands for exports within one second. The order matters: each call
    // must find the folders of the calls before it, which is what makes the suffix count from _2
    // to _3.
    const std::wstring first = PMMakeExportFolder(parent.path.wstring(), L"cat_PM_Balloon_14-05-09");
    const std::wstring second = PMMakeExportFolder(parent.path.wstring(), L"cat_PM_Balloon_14-05-09");
    const std::wstring third = PMMakeExportFolder(parent.path.wstring(), L"cat_PM_Balloon_14-05-09");
    EXPECT_EQ(first, parent.path.wstring() + L"/cat_PM_Balloon_14-05-09");
    EXPECT_EQ(second, first + L"_2");
    EXPECT_EQ(third, first + L"_3");
    // The returned path alone would not prove that the folder was made.
    EXPECT_TRUE(std::filesystem::is_directory(second));
    // A parent that is missing or is a file: nothing is made.
    EXPECT_EQ(PMMakeExportFolder(parent.WPath("missing/deeper"), L"x"), L"");
    { std::FILE* f = std::fopen(parent.Path("plain").c_str(), "w"); ASSERT_NE(f, nullptr); std::fclose(f); }
    // The empty string is the failure result, so a caller must test for it before writing files.
    EXPECT_EQ(PMMakeExportFolder(parent.WPath("plain"), L"x"), L"");
}
