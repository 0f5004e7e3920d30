// The Edit menu: the enable tables of the scene-style and figure-style items, the typed answers,
// and the commands through the window's handlers with their choosers answered.
#include <cstdio>
#include <deque>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/colour.h>
#include <wx/font.h>

#include "Figure/NebFile.h"
#include "Foundation/Report.h"
#include "Foundation/TempFiles.h"
#include "Foundation/Token.h"
#include "Neb/NEBApp.h"
#include "Neb/NEBFrame.h"
#include "Neb/NebCommandIds.h"
#include "Neb/NebEdit.h"
#include "SettingFile.h"
#include "Shell/ShellFixture.h"
#include "ShellDialogs.h"

using namespace QOR;

namespace {

// A document of one figure of the type (selected), with the given true-colour count.
CNebFile EditTestDoc(int type, int colours = 0)
{
    CNebFile doc;
    // Type 0 adds no figure, so the table rows with type 0 test the rules on an empty document.
    if (type > 0) {
        SNebHeader h;
        h.nNebType = type;
        h.nYCount = 1;
        h.nColorCount = colours;
        doc.AddNeb(h);
        doc.SetSel(0);
    }
    return doc;
}

// The answer parsers take a CToken, so the typed text goes in as its one line, just as a prompt
// would deliver it.
CToken EditTestAnswer(const std::string& text)
{
    CToken t;
    t.AddLine(text);
    return t;
}

// Reads bytes unchanged, so line ends compare exactly. A file that cannot be opened gives an empty
// string; the background colour test relies on this to tell that there was no settings file
// before.
std::string EditTestRead(const std::wstring& path)
{
    std::ifstream in(WideToUtf8(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces the whole content. The stream is a temporary that is closed at the end of the
// statement, so the text is on disk before the next line reads it.
void EditTestWrite(const std::wstring& path, const std::string& text)
{
    std::ofstream(WideToUtf8(path), std::ios::binary) << text;
}

}  // namespace

TEST(NebEditRules, SceneStyleEnableTable)
{
    struct Case {
        int type;
        int id;
        bool enable;
    };
    // EditColorbarShowOrHide and EditColorbarSize need a figure that is none of Volume, Plate and Text3D;
    // EditLegendShowOrHide any figure; EditLightEnableOrDisable a 3-D figure (VectorMap2D is not one).
    const Case cases[] = {
        {0, ENebCmd::EditColorbarShowOrHide, false},
        {0, ENebCmd::EditColorbarSize, false},
        {NebBasicShape, ENebCmd::EditColorbarSize, true},
        {NebCurve, ENebCmd::EditColorbarShowOrHide, true},
        {NebVolume, ENebCmd::EditColorbarSize, false},
        {NebPlate, ENebCmd::EditColorbarSize, false},
        {NebText3D, ENebCmd::EditColorbarShowOrHide, false},
        {0, ENebCmd::EditLegendShowOrHide, false},
        {NebCurve, ENebCmd::EditLegendShowOrHide, true},
        {0, ENebCmd::EditLightEnableOrDisable, false},
        {NebCurve, ENebCmd::EditLightEnableOrDisable, false},
        {NebVectorMap2D, ENebCmd::EditLightEnableOrDisable, false},
        {NebHeightMap, ENebCmd::EditLightEnableOrDisable, true},
        {NebText3D, ENebCmd::EditLightEnableOrDisable, true},
        {0, ENebCmd::EditAxisSH, true},
        {0, ENebCmd::EditEnvOrthogonalOrPerspectiveProjection, true},
        {0, ENebCmd::EditAxisTickFont, true},
    };
    // A new document is built for each row, so no flag carries over. The third argument of
    // EditItemState says whether the colour-map dialog is open; it is false here because none of
    // these items is "Color map".
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " id " << c.id);
        EXPECT_EQ(EditItemState(c.id, EditTestDoc(c.type), false).enable, c.enable);
    }
    // Labels follow the flags; EditAxisColor, EditLegendFont and EditLightAmbientLight follow axes, legend
    // and lighting.
    CNebFile doc = EditTestDoc(NebHeightMap);
    // This is a reference into the document, so each flag set below is seen by the next
    // EditItemState call. A copy would leave the document, and with it the labels, unchanged.
    CSharedInfo& shared = doc.GetSharedInfo();
    shared.bAxis = true;
    shared.bColorbar = false;
    shared.bLegend = true;
    shared.bLighting = false;
    // The label names what a click will do, not the present state: shown axes give 4, "Hide", and
    // a hidden colour bar gives 3, "Show". Lighting uses the pair 1 and 2 in the same way.
    EXPECT_EQ(EditItemState(ENebCmd::EditAxisSH, doc, false).label, 4);   // "Hide"
    EXPECT_EQ(EditItemState(ENebCmd::EditColorbarShowOrHide, doc, false).label, 3);   // "Show"
    EXPECT_EQ(EditItemState(ENebCmd::EditLegendShowOrHide, doc, false).label, 4);
    EXPECT_EQ(EditItemState(ENebCmd::EditLightEnableOrDisable, doc, false).label, 1);   // "Enable"
    EXPECT_TRUE(EditItemState(ENebCmd::EditAxisColor, doc, false).enable);
    EXPECT_TRUE(EditItemState(ENebCmd::EditLegendFont, doc, false).enable);
    EXPECT_FALSE(EditItemState(ENebCmd::EditLightAmbientLight, doc, false).enable);
    // The three flags are now turned round and the dependent items asked again, so a rule that
    // ignored its flag and gave a fixed answer would fail in one of the two halves.
    shared.bAxis = false;
    shared.bLegend = false;
    shared.bLighting = true;
    EXPECT_EQ(EditItemState(ENebCmd::EditAxisSH, doc, false).label, 3);
    EXPECT_EQ(EditItemState(ENebCmd::EditLightEnableOrDisable, doc, false).label, 2);   // "Disable"
    EXPECT_FALSE(EditItemState(ENebCmd::EditAxisColor, doc, false).enable);
    EXPECT_FALSE(EditItemState(ENebCmd::EditLegendFont, doc, false).enable);
    EXPECT_TRUE(EditItemState(ENebCmd::EditLightAmbientLight, doc, false).enable);
}

TEST(NebEditRules, FigureStyleEnableTable)
{
    // Rows: figure type, then the points, edges and surface shown, true colours, and the
    // expected enable of each item of the columns below.
    const int ids[] = {ENebCmd::EditPointShowOrHide, ENebCmd::EditPointTrueColor, ENebCmd::EditPointGray,
                       ENebCmd::EditPointDot, ENebCmd::EditPointSize, ENebCmd::EditEdgeShowOrHide,
                       ENebCmd::EditEdgeTrueColor, ENebCmd::EditEdgeGray, ENebCmd::EditEdgeSolidLine,
                       ENebCmd::EditEdgeLineWidth, ENebCmd::EditSurfShowOrHide, ENebCmd::EditSurfTrueColor,
                       ENebCmd::EditSurfGray, ENebCmd::EditTexShowOrHide, ENebCmd::EditTexOpenImage,
                       ENebCmd::EditVolumeColorMap, ENebCmd::EditVolumeFull, ENebCmd::Edit3DTextSize,
                       ENebCmd::EditBarwidth, ENebCmd::EditName};
    // Character k of the string belongs to ids[k]. The loop below reads one character for each id,
    // so a new id needs a new character at the same position in each row; a shorter string would
    // be read past its end.
    struct Row {
        int type;
        bool shown;
        int colours;
        const char* enabled;  // one character per id: 1 enabled, 0 disabled
    };
    // Example: a curve with 0 colours has 0 at positions 1 and 6, the two true-colour items, and 5
    // colours turn both to 1. With points and edges hidden, just positions 0, 5 and 19 stay 1: the
    // two Show / Hide items and the name. A HeightMap gains position 11, the surface's true
    // colour, as well when it has colours. Position 13 stays 0 throughout because no row has a
    // texture.
    const Row rows[] = {
        {0, true, 0, "00000000000000000000"},
        {NebCurve, true, 0, "10111101110000000001"},
        {NebCurve, true, 5, "11111111110000000001"},
        {NebCurve, false, 5, "10000100000000000001"},
        {NebHeightMap, true, 0, "10101101011010100001"},
        {NebHeightMap, true, 7, "11101111011110100001"},
        {NebVolume, true, 0, "00000000001010011001"},
        {NebBar2D, true, 0, "00000101011010000011"},
        {NebBar3D, true, 0, "00000101011010000011"},
        {NebText3D, true, 0, "00000101011010000101"},
        {NebVectorMap2D, true, 0, "00000101010000000001"},
    };
    for (const Row& r : rows) {
        CNebFile doc = EditTestDoc(r.type, r.colours);
        doc.EnablePoint(r.shown);
        doc.EnableEdge(r.shown);
        doc.EnableSurf(r.shown);
        // Table -1 means one solid colour. The curve rows expect EditEdgeSolidLine at position 8
        // to be enabled, and that holds only with a solid edge colour, so the table is set here
        // and not left to the default.
        doc.SetEdgeColorTable(-1);
        for (size_t k = 0; k < std::size(ids); ++k) {
            SCOPED_TRACE(testing::Message() << "type " << r.type << " shown " << r.shown << " id " << ids[k]);
            EXPECT_EQ(EditItemState(ids[k], doc, false).enable, r.enabled[k] == '1');
        }
    }
    // Line styles need a solid edge colour; "Line width" does not.
    CNebFile curve = EditTestDoc(NebCurve);
    curve.EnableEdge(true);
    curve.SetEdgeColorTable(11);
    EXPECT_FALSE(EditItemState(ENebCmd::EditEdgeSolidLine, curve, false).enable);
    EXPECT_TRUE(EditItemState(ENebCmd::EditEdgeLineWidth, curve, false).enable);
    EXPECT_EQ(EditItemState(ENebCmd::EditEdgeRGB, curve, false).check, 1);  // "RGB" is table 11
    EXPECT_EQ(EditItemState(ENebCmd::EditEdgeHighContrast, curve, false).check, 0);
    // A texture enables Show / Hide and Remove; an open colour-map dialog disables "Color map".
    CNebFile volume = EditTestDoc(NebVolume);
    // The Volume row above expects the same item enabled with false as the third argument; true,
    // for an open dialog, turns it off.
    EXPECT_FALSE(EditItemState(ENebCmd::EditVolumeColorMap, volume, true).enable);
    // The check marks of the rendering modes exclude each other: choosing VRTriplane checks its
    // item and clears the one for EditVolumeFull.
    volume.SetVolumeRenderingMode(VRTriplane);
    EXPECT_EQ(EditItemState(ENebCmd::EditVolumeFull, volume, false).check, 0);
    EXPECT_EQ(EditItemState(ENebCmd::EditVolumeTriplane, volume, false).check, 1);
}

TEST(NebEditRules, ProjectionColorbarLightingAndAmbient)
{
    // For a curve the call returns false and the projection is orthogonal afterwards. An empty
    // document may change to perspective, and the call returns true. A curve found in perspective
    // is brought back to orthogonal, which counts as a change and returns true again.
    CNebFile curve = EditTestDoc(NebCurve);
    EXPECT_FALSE(ToggleProjection(&curve));
    EXPECT_TRUE(curve.GetSharedInfo().bOrthoProj);
    CNebFile empty;
    EXPECT_TRUE(ToggleProjection(&empty));
    EXPECT_FALSE(empty.GetSharedInfo().bOrthoProj);
    curve.GetSharedInfo().bOrthoProj = false;
    EXPECT_TRUE(ToggleProjection(&curve));
    EXPECT_TRUE(curve.GetSharedInfo().bOrthoProj);

    struct Size {
        const char* answer;
        bool ok;
        int w, h;
    };
    // Both numbers must lie in 0 to 1000, ends included. A number that is missing or unreadable
    // counts as 0, so "15" gives 15 and 0 and "abc 20" gives 0 and 20. "abc 1500" is refused
    // because of the 1500, not because of the letters. A comma separates as well as a blank.
    const Size sizes[] = {{"15 200", true, 15, 200}, {"15", true, 15, 0},     {"0 0", true, 0, 0},
                          {"1001 10", false, 7, 7},  {"-1 200", false, 7, 7}, {"abc 1500", false, 7, 7},
                          {"abc 20", true, 0, 20},   {"1000,1000", true, 1000, 1000}};
    for (const Size& s : sizes) {
        SCOPED_TRACE(s.answer);
        // 7 is in no accepted answer. Finding it afterwards proves that a refused answer left both
        // outputs untouched.
        int w = 7, h = 7;
        EXPECT_EQ(ParseColorbarSize(EditTestAnswer(s.answer), &w, &h), s.ok);
        EXPECT_EQ(w, s.w);
        EXPECT_EQ(h, s.h);
    }

    // Lighting on a solid black HeightMap: edges off, surface on, table 11; on a Bar2D the edges stay.
    CNebFile map = EditTestDoc(NebHeightMap);
    const float black[3] = {0, 0, 0};
    map.EnableEdge(true);
    map.EnableSurf(false);
    // Table -1 with the colour (0, 0, 0) makes the surface solid black, the case in which
    // switching the light on must also change the colour table to 11.
    map.SetSurfColorTable(-1);
    map.SetSurfColor(black);
    map.GetSharedInfo().bLighting = false;
    ToggleLighting(&map);
    EXPECT_TRUE(map.GetSharedInfo().bLighting);
    EXPECT_FALSE(map.IsEdgeEnabled());
    EXPECT_TRUE(map.IsSurfEnabled());
    EXPECT_EQ(map.GetSurfColorTable(), 11);
    // The second toggle is not an undo: it clears the lighting flag, but the surface that the
    // first one switched on stays shown.
    ToggleLighting(&map);
    EXPECT_FALSE(map.GetSharedInfo().bLighting);
    EXPECT_TRUE(map.IsSurfEnabled());
    CNebFile bars = EditTestDoc(NebBar2D);
    bars.EnableEdge(true);
    bars.EnableSurf(false);
    bars.GetSharedInfo().bLighting = false;
    ToggleLighting(&bars);
    EXPECT_TRUE(bars.IsEdgeEnabled());
    EXPECT_TRUE(bars.IsSurfEnabled());

    // Ambient 0.1 prompts 10; 0 clears red, green and blue and keeps alpha.
    const float ambient[4] = {0.1f, 0.2f, 0.3f, 0.6f};
    // The three colour parts differ on purpose. The prompt shows 10, from 0.1; their mean of 0.2
    // would have given 20. The alpha of 0.6 differs from them too, so a write that reached it
    // would be noticed.
    map.SetAmbientLight(ambient);
    EXPECT_EQ(AmbientPercent(map), 10);
    SetAmbientPercent(&map, 0);
    float after[4];
    map.GetAmbientLight(after);
    EXPECT_EQ(after[0], 0.0f);
    EXPECT_EQ(after[1], 0.0f);
    EXPECT_EQ(after[2], 0.0f);
    EXPECT_EQ(after[3], 0.6f);
}

TEST(NebEditRules, ColorSchemes)
{
    float c[3];
    CNebFile map = EditTestDoc(NebHeightMap);
    // Lighting and axes start opposite to what the scheme sets, so the checks after the call
    // cannot pass on values that were there already.
    map.GetSharedInfo().bLighting = true;
    map.GetSharedInfo().bAxis = false;
    ApplyColorScheme(&map, false);
    EXPECT_FALSE(map.GetSharedInfo().bLighting);
    EXPECT_TRUE(map.GetSharedInfo().bAxis);
    map.GetBKColor(c);
    // Each part lies in 0 to 1, so a sum of 0 means black and a sum of 3 means white. The checks
    // below use the same shortcut.
    EXPECT_EQ(c[0] + c[1] + c[2], 0.0f);
    map.GetAxisColor(c);
    EXPECT_EQ(c[0] + c[1] + c[2], 3.0f);
    EXPECT_TRUE(map.IsEdgeEnabled());
    EXPECT_EQ(map.GetEdgeColorTable(), 11);
    EXPECT_EQ(map.GetSurfColorTable(), -1);
    map.GetSurfColor(c);
    EXPECT_EQ(c[0] + c[1] + c[2], 0.0f);

    CNebFile bars = EditTestDoc(NebBar3D);
    // With true the background is white instead of black. What the figure gets depends on its
    // type: bars have a surface with 0.8 green and black edges, while a basic shape gets a white
    // surface.
    ApplyColorScheme(&bars, true);
    bars.GetSurfColor(c);
    EXPECT_FLOAT_EQ(c[1], 0.8f);
    bars.GetEdgeColor(c);
    EXPECT_EQ(c[0] + c[1] + c[2], 0.0f);
    bars.GetBKColor(c);
    EXPECT_EQ(c[0] + c[1] + c[2], 3.0f);
    CNebFile shape = EditTestDoc(NebBasicShape);
    ApplyColorScheme(&shape, true);
    shape.GetSurfColor(c);
    EXPECT_EQ(c[0] + c[1] + c[2], 3.0f);

    // A volume does not get the black background that the HeightMap got with the same argument,
    // but one with 0.5 green and 0.4 blue.
    CNebFile volume = EditTestDoc(NebVolume);
    ApplyColorScheme(&volume, false);
    volume.GetBKColor(c);
    EXPECT_FLOAT_EQ(c[1], 0.5f);
    EXPECT_FLOAT_EQ(c[2], 0.4f);

    // Percent and alpha run in opposite directions: alpha is 1 - percent / 100, so an opaque
    // figure shows 0 and 25 percent gives 0.75.
    EXPECT_EQ(TransparencyPercent(1.0f), 0);
    EXPECT_FLOAT_EQ(TransparencyAlpha(25), 0.75f);
}

// Replaces the colour and font choosers by functions that take their answers from queues. A test
// fills a queue, runs a handler through Run, then looks at the window's document and at what the
// chooser was asked.
class NebEditCommands : public CShellTest {
protected:
    void SetUp() override
    {
        CShellTest::SetUp();
        // The setter hands back the chooser that was in place, and TearDown needs it. The new one
        // captures this fixture, so it must not stay installed after the test has ended.
        m_KeptColour = SetShellColourChooser([this](wxWindow*, const wxColour& start, const wxString& caption) {
            m_ColourStarts.push_back(start);
            m_ColourCaptions.push_back(caption);
            // With no answer queued the chooser returns an invalid colour, which the handler takes
            // as a cancel. The start colour and the caption are recorded before this, so cancelled
            // calls are counted too.
            if (m_ColourAnswers.empty())
                return wxColour();
            const wxColour answer = m_ColourAnswers.front();
            m_ColourAnswers.pop_front();
            return answer;
        });
        m_KeptFont = SetShellFontChooser([this](wxWindow*, const wxFont&, const wxString&) {
            if (m_FontAnswers.empty())
                return wxFont();
            const wxFont answer = m_FontAnswers.front();
            m_FontAnswers.pop_front();
            return answer;
        });
    }
    void TearDown() override
    {
        SetShellColourChooser(m_KeptColour);
        SetShellFontChooser(m_KeptFont);
        CShellTest::TearDown();
    }

    // Type 0 opens a window without a figure. Otherwise the figure goes straight into the window's
    // document, past the commands, so SynScene has to follow to bring the scene up to date.
    CNEBFrame* Window(int type)
    {
        CNEBFrame* frame = Neb().CreateFrame();
        if (type > 0) {
            SNebHeader h;
            h.nNebType = type;
            h.nYCount = 1;
            frame->m_NebFile.AddNeb(h);
            frame->m_NebFile.SetSel(0);
            frame->SynScene();
        }
        Pump();
        return frame;
    }

    // Calls the handler directly, so its result can be checked on the next line. The enable rules
    // are not asked: a command runs even where its menu item would be grey, as Edit3DTextSize does
    // below on a Bar2D window.
    static void Run(CNEBFrame* frame, void (CNEBFrame::*handler)(wxCommandEvent&), int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        (frame->*handler)(event);
    }

    std::deque<wxColour> m_ColourAnswers;
    // One entry for each call of the colour chooser, answered or cancelled. Together with the
    // captions it shows how often a colour was asked for.
    std::vector<wxColour> m_ColourStarts;
    std::vector<wxString> m_ColourCaptions;
    std::deque<wxFont> m_FontAnswers;
    FShellColourChooser m_KeptColour;
    FShellFontChooser m_KeptFont;
};

// A chosen background colour reaches the settings file and a new window; a cancel writes nothing.
TEST_F(NebEditCommands, BackgroundColourCarriesOverToANewWindow)
{
    const std::wstring path = SettingFilePath();
    // The test works on the settings file the program itself uses, so the old content is kept here
    // and put back at the end.
    const std::string kept = EditTestRead(path);
    EditTestWrite(path, "XA_LANGUAGE English\n");
    CNEBFrame* frame = Window(0);
    Run(frame, &CNEBFrame::OnEditBackground, ENebCmd::EditBackground);  // cancelled
    EXPECT_EQ(EditTestRead(path), "XA_LANGUAGE English\n");
    m_ColourAnswers = {wxColour(10, 200, 77)};
    Run(frame, &CNEBFrame::OnEditBackground, ENebCmd::EditBackground);
    // The cancelled call was recorded as well, so the answered one is the second entry, at index
    // 1.
    ASSERT_EQ(m_ColourCaptions.size(), 2u);
    EXPECT_EQ(m_ColourCaptions[1], "Background color");
    // Choosing the background writes the axis entries along with it, although neither of them was
    // changed here.
    const std::string text = EditTestRead(path);
    EXPECT_NE(text.find("XA_3D_BK_COLOR 10 200 77\n"), std::string::npos);
    EXPECT_NE(text.find("XA_3D_AXIS_SHOW "), std::string::npos);
    EXPECT_NE(text.find("XA_3D_AXIS_COLOR "), std::string::npos);
    CNEBFrame* other = Window(0);
    float bk[3];
    other->m_NebFile.GetBKColor(bk);
    // int() cuts off the fraction, so 10 is found only if the stored part times 255 lies from 10
    // up to, but not including, 11. A colour that came back slightly too small would show as 9.
    EXPECT_EQ(int(bk[0] * 255.0f), 10);
    EXPECT_EQ(int(bk[1] * 255.0f), 200);
    EXPECT_EQ(int(bk[2] * 255.0f), 77);
    // The chooser starts from the current colour.
    m_ColourAnswers.clear();
    // The queue is empty, so this call is a cancel; it serves just to record the colour the
    // chooser was opened with.
    Run(other, &CNEBFrame::OnEditBackground, ENebCmd::EditBackground);
    EXPECT_EQ(m_ColourStarts.back(), wxColour(10, 200, 77));
    // Empty text means there was no file, or an empty one. It is then removed, so that no file
    // made by this test stays behind.
    if (kept.empty())
        std::remove(WideToUtf8(path).c_str());
    else
        EditTestWrite(path, kept);
}

TEST_F(NebEditCommands, TickFontNameSizesAndTransparency)
{
    CNEBFrame* frame = Window(NebBar2D);
    // Axis 1 starts with another size and face than the font chosen below. The loop then proves
    // that one choice reaches the tick fonts of the three axes.
    frame->m_NebFile.SetTickFontInfo(1, SFontInfo(20, 70, 90, 700, "Other"));
    wxFont chosen(wxFontInfo(13).Family(wxFONTFAMILY_ROMAN).FaceName("Liberation Serif"));
    m_FontAnswers = {chosen};
    Run(frame, &CNEBFrame::OnEditAxisTickFont, ENebCmd::EditAxisTickFont);
    // The faces are compared with that of axis 0 and not with the name asked for, so the check
    // also holds where that font is not installed and another takes its place.
    for (int n = 0; n < 3; ++n) {
        EXPECT_EQ(frame->m_NebFile.GetTickFontInfo(n).nPointSize, 13);
        EXPECT_STREQ(frame->m_NebFile.GetTickFontInfo(n).szFace, frame->m_NebFile.GetTickFontInfo(0).szFace);
    }

    // Answers out of range are moved to the nearest limit without a message: a bar width of 0.05
    // becomes 0.1, a text size of 2 becomes 1 and one of -1 becomes 0.
    m_TextAnswers = {"0.05"};
    Run(frame, &CNEBFrame::OnEditBarwidth, ENebCmd::EditBarwidth);
    EXPECT_FLOAT_EQ(frame->m_NebFile.GetBarWidth(), 0.1f);
    m_TextAnswers = {"2"};
    Run(frame, &CNEBFrame::OnEdit3DTextSize, ENebCmd::Edit3DTextSize);
    EXPECT_FLOAT_EQ(frame->m_NebFile.Get3DTextSize(), 1.0f);
    m_TextAnswers = {"-1"};
    Run(frame, &CNEBFrame::OnEdit3DTextSize, ENebCmd::Edit3DTextSize);
    EXPECT_FLOAT_EQ(frame->m_NebFile.Get3DTextSize(), 0.0f);

    // Transparency: an opaque figure prompts 0; 25 gives alpha 0.75.
    m_NumberAnswers = {25};
    Run(frame, &CNEBFrame::OnEditTransparency, ENebCmd::EditTransparency);
    EXPECT_FLOAT_EQ(frame->m_NebFile.GetAlpha(), 0.75f);

    // Colour-bar size: refused sizes show "Wrong parameters" and keep the old size.
    m_TextAnswers = {"15 200", "1001 10"};
    Run(frame, &CNEBFrame::OnEditColorbar, ENebCmd::EditColorbarSize);
    Run(frame, &CNEBFrame::OnEditColorbar, ENebCmd::EditColorbarSize);
    EXPECT_EQ(frame->m_NebFile.GetSharedInfo().colorbarSize.width, 15);
    EXPECT_EQ(frame->m_NebFile.GetSharedInfo().colorbarSize.height, 200);
    ASSERT_FALSE(m_Boxes.empty());
    EXPECT_EQ(m_Boxes.back().message, "Wrong parameters");
    EXPECT_EQ(m_Boxes.back().caption, "Size");

    // Renaming the only figure retitles the window; with two figures only the name changes.
    m_TextAnswers = {"Sales"};
    Run(frame, &CNEBFrame::OnEditName, ENebCmd::EditName);
    EXPECT_EQ(frame->m_NebFile.GetNebName(), "Sales");
    EXPECT_EQ(frame->GetTitle(), "Sales");
    SNebHeader h;
    h.nNebType = NebCurve;
    h.nYCount = 1;
    frame->m_NebFile.AddNeb(h);
    m_TextAnswers = {"Costs"};
    Run(frame, &CNEBFrame::OnEditName, ENebCmd::EditName);
    EXPECT_EQ(frame->GetTitle(), "Sales");
}

// Point colour through the chooser; an unchanged point size and an unreadable texture change nothing.
TEST_F(NebEditCommands, PointColourSizeAndTexture)
{
    CNEBFrame* frame = Window(NebHeightMap);
    frame->m_NebFile.EnablePoint(true);
    m_ColourAnswers = {wxColour(255, 0, 0)};
    Run(frame, &CNEBFrame::OnEditPoint, ENebCmd::EditPointSolidColor);
    float c[3];
    frame->m_NebFile.GetPointColor(c);
    EXPECT_EQ(c[0], 1.0f);
    EXPECT_EQ(frame->m_NebFile.GetPointColorTable(), -1);
    EXPECT_EQ(m_ColourCaptions.back(), "Point color");
    const float size = frame->m_NebFile.GetPointSize();
    // This is the whole number nearest to the present size. Giving it back must keep the exact
    // value: a size of 2.5 would be offered as 3, and storing that 3 would change the figure
    // although the user changed nothing.
    m_NumberAnswers = {long(size + 0.5f)};
    Run(frame, &CNEBFrame::OnEditPoint, ENebCmd::EditPointSize);
    EXPECT_EQ(frame->m_NebFile.GetPointSize(), size);
    m_NumberAnswers = {12};
    Run(frame, &CNEBFrame::OnEditPoint, ENebCmd::EditPointSize);
    EXPECT_EQ(frame->m_NebFile.GetPointSize(), 12.0f);

    QOR::Test::TempFolder folder("wexlo-neb-edit");
    ASSERT_TRUE(folder.Ok());
    const std::string bad = folder.Path("bad.png").string();
    std::ofstream(bad) << "not a picture";
    // Edges shown and surface table 7 act as markers: if the command altered the figure's display
    // before it knew that the picture could be read, one of them would differ below.
    frame->m_NebFile.EnableEdge(true);
    frame->m_NebFile.SetSurfColorTable(7);
    m_FileAnswers.push_back(wxArrayString());
    m_FileAnswers.back().Add(wxString::FromUTF8(bad));
    Run(frame, &CNEBFrame::OnEditTex, ENebCmd::EditTexOpenImage);
    EXPECT_FALSE(frame->m_NebFile.HasTexture());
    EXPECT_TRUE(frame->m_NebFile.IsEdgeEnabled());
    EXPECT_EQ(frame->m_NebFile.GetSurfColorTable(), 7);

    // "Solid color" on a Volume posts "Color map" and asks for no colour.
    CNEBFrame* volume = Window(NebVolume);
    int posted = 0;
    // A handler bound at run time is asked before the window's event table. It does not skip the
    // event, so the event ends here and is merely counted.
    volume->Bind(wxEVT_MENU, [&posted](wxCommandEvent&) { ++posted; }, ENebCmd::EditVolumeColorMap);
    const size_t asked = m_ColourCaptions.size();
    Run(volume, &CNEBFrame::OnEditSurf, ENebCmd::EditSurfSolidColor);
    // The command is posted, not called, so the counter can still be 0 until the waiting events
    // have been handled.
    Pump();
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(m_ColourCaptions.size(), asked);
    EXPECT_EQ(volume->m_NebFile.GetSurfColorTable(), -1);
}

// The update handlers reach the menu: labels and enable state of a window's items.
TEST_F(NebEditCommands, UpdateHandlersSetLabelsAndState)
{
    CNEBFrame* frame = Window(NebCurve);
    frame->m_NebFile.EnableEdge(true);
    frame->m_NebFile.GetSharedInfo().bAxis = true;
    // Here the event goes through the window's own event handling, unlike in Run, so the link from
    // the id to its update handler is tested as well.
    wxUpdateUIEvent axis(ENebCmd::EditAxisSH);
    axis.SetEventObject(frame);
    frame->ProcessWindowEvent(axis);
    EXPECT_EQ(axis.GetText(), "Hide");
    wxUpdateUIEvent light(ENebCmd::EditLightEnableOrDisable);
    frame->ProcessWindowEvent(light);
    // Label and enable state are set independently: a curve cannot be lit, so the item is grey,
    // yet it still reads "Enable" because the lighting is off.
    EXPECT_FALSE(light.GetEnabled());
    EXPECT_EQ(light.GetText(), "Enable");
}
