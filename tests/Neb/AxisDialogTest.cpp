/*
 * Exercises the axis dialog on two levels. The plain tests load an axis of a document into a field
 * record, change it and apply it back, so the rules for limits and ticks run without a window. The
 * fixture tests build the dialog on a real frame, set its controls, call its handlers and then
 * look at the document behind the frame. Message boxes are collected in m_Boxes, and a modal run
 * needs its clicks queued before it starts.
 */
#include <string>

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/font.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include "Figure/NebFile.h"
#include "Neb/Dlg_Axis.h"
#include "Neb/NEBApp.h"
#include "Neb/NEBFrame.h"
#include "Shell/ShellFixture.h"

using QOR::CNebFile;

// The toolkit's fonts need the toolkit running.
class AxisDialog : public CShellTest {};

TEST(AxisFields, LimitsAreCheckedOnlyWhenManual)
{
    struct Case {
        bool autoLimit;
        const char* min;
        const char* max;
        bool accepted;
        float lo, hi;  // stored limits afterwards
    };
    const Case cases[] = {
        {false, "1", "1", false, -1, 1},          // equal limits refused
        {false, "1", "1.0001", true, 1, 1.0001f},
        {false, "abc", "xyz", false, -1, 1},      // both read as 0
        {false, "2 7", "5;9", true, 2, 5},        // the first token counts
        {false, "3", "-2", false, -1, 1},
        {true, "3", "-2", true, -1, 1},           // automatic limits never look at the texts
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.min) + " / " + c.max);
        CNebFile doc;
        // Known limits of -1 and 1 go in first, so a refused case shows up as these values left
        // unchanged.
        doc.SetLimits(0, -1, 1);
        SAxisFields f = LoadAxisFields(doc, 0);
        f.bAutoLimit = c.autoLimit;
        f.min = c.min;
        f.max = c.max;
        f.title = "Depth";
        // The return value speaks for the limits alone: a false result still leaves the title and
        // the switch written.
        EXPECT_EQ(ApplyAxisFields(&doc, 0, f), c.accepted);
        float lo = 0, hi = 0;
        doc.GetLimits(0, &lo, &hi);
        EXPECT_FLOAT_EQ(lo, c.lo);
        EXPECT_FLOAT_EQ(hi, c.hi);
        // switches and title are stored even when the limits are refused
        EXPECT_EQ(doc.GetTitle(0), "Depth");
        EXPECT_EQ(doc.IsAutoLimitEnabled(0), c.autoLimit);
    }
}

TEST(AxisFields, TicksAreStoredOnlyWhenManual)
{
    CNebFile doc;
    doc.SetTicks(1, "a;b");
    SAxisFields f = LoadAxisFields(doc, 1);
    // Ticks come back with a separator at both ends, so "a;b" reads as ";a;b;" even before
    // anything is applied.
    EXPECT_EQ(f.ticks, ";a;b;");
    f.ticks = "x;y;z";
    // With automatic ticks on, the text is ignored yet the call succeeds; the same text is stored
    // once the switch is off.
    f.bAutoTick = true;
    ASSERT_TRUE(ApplyAxisFields(&doc, 1, f));
    EXPECT_EQ(doc.GetTicks(1), ";a;b;");
    f.bAutoTick = false;
    ASSERT_TRUE(ApplyAxisFields(&doc, 1, f));
    EXPECT_EQ(doc.GetTicks(1), ";x;y;z;");
    // a limit shows with four significant digits
    doc.SetLimits(2, 0.123456f, 98765.4f);
    EXPECT_EQ(LoadAxisFields(doc, 2).min, "0.1235");
    // 98765.4 needs five digits before the point, more than the four allowed, so the text turns to
    // exponent form.
    EXPECT_EQ(LoadAxisFields(doc, 2).max, "9.877e+04");
}

TEST_F(AxisDialog, FontFaceIsCutToThirtyOneCharacters)
{
    const wxFont font(12, wxFONTFAMILY_SWISS, wxFONTSTYLE_ITALIC, wxFONTWEIGHT_BOLD, true,
                      wxString(40, 'F'));
    const QOR::SFontInfo info = AxisFontFromToolkit(font);
    EXPECT_EQ(std::string(info.szFace), std::string(31, 'F'));
    EXPECT_EQ(info.nPointSize, 12);
    EXPECT_EQ(info.nStyle, wxFONTSTYLE_ITALIC);
    EXPECT_EQ(info.nWeight, wxFONTWEIGHT_BOLD);
    EXPECT_TRUE(info.bUnderline);
    // A face of wide characters is cut at a character boundary, never in the middle of one.
    const QOR::SFontInfo wide = AxisFontFromToolkit(
        wxFont(10, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, wxString(20, wxUniChar(0xE9))));
    // Each of the 20 characters takes two bytes in UTF-8. A cut at 31 bytes would split the
    // sixteenth, so 15 whole characters, 30 bytes, remain.
    EXPECT_EQ(std::string(wide.szFace).size(), 30u);
    EXPECT_TRUE(wxString::FromUTF8(wide.szFace).length() == 15);
}

TEST_F(AxisDialog, SwitchingAxisDropsEditsAndOkWritesTheShownAxis)
{
    CNEBFrame* frame = Neb().CreateFrame();
    CNebFile& doc = frame->m_NebFile;
    doc.SetTitle(0, "Time");
    doc.SetTitle(1, "Level");
    doc.SetLimits(1, 0, 10);
    Dlg_Axis dialog(frame);
    EXPECT_EQ(dialog.m_pTextTitle->GetValue(), "Time");

    dialog.m_pTextTitle->SetValue("Edited");
    dialog.m_pRadioY->SetValue(true);
    // One event object serves both directions. Its id stays 1 while the shown axis changes, so the
    // radio buttons decide which axis is loaded.
    wxCommandEvent pick(wxEVT_RADIOBUTTON, 1);
    dialog.OnAxis(pick);
    EXPECT_EQ(dialog.m_nAxis, 1);
    EXPECT_EQ(dialog.m_pTextTitle->GetValue(), "Level");
    dialog.m_pRadioX->SetValue(true);
    dialog.OnAxis(pick);
    EXPECT_EQ(dialog.m_pTextTitle->GetValue(), "Time");
    EXPECT_EQ(doc.GetTitle(0), "Time");

    // Wrong limits on Y: the message, the dialog stays, the title already stored.
    dialog.m_pRadioY->SetValue(true);
    dialog.OnAxis(pick);
    dialog.m_pCheckAutoLimit->SetValue(false);
    dialog.m_pTextTitle->SetValue("Pressure");
    dialog.m_pTextMin->SetValue("5");
    dialog.m_pTextMax->SetValue("5");
    int result = -1;
    // ShowModal blocks, so the clicks are queued first and run inside its loop. The first OK meets
    // 5 and 5 and is refused; after the maximum becomes 6 the second OK ends the loop.
    dialog.CallAfter([&] {
        wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
        dialog.ProcessWindowEvent(ok);
        EXPECT_TRUE(dialog.IsModal());
        dialog.m_pTextMax->SetValue("6");
        dialog.ProcessWindowEvent(ok);
    });
    result = dialog.ShowModal();
    EXPECT_EQ(result, wxID_OK);
    // A single box proves that the second OK passed without a message.
    ASSERT_EQ(m_Boxes.size(), 1u);
    EXPECT_EQ(m_Boxes[0].message, "Wrong axis limits.");
    EXPECT_EQ(m_Boxes[0].caption, "Axis");  // the menu text without its mnemonic
    EXPECT_EQ(doc.GetTitle(1), "Pressure");
    float lo = 0, hi = 0;
    doc.GetLimits(1, &lo, &hi);
    EXPECT_FLOAT_EQ(lo, 5);
    EXPECT_FLOAT_EQ(hi, 6);
    EXPECT_FALSE(doc.IsAutoLimitEnabled(1));
}

TEST_F(AxisDialog, TickAndLimitTextsFollowTheirSwitches)
{
    CNEBFrame* frame = Neb().CreateFrame();
    Dlg_Axis dialog(frame);
    // Asks the update handler about one control id and returns the state it chose. Id 4 follows
    // the tick switch, ids 5 and 6 the limit switch.
    auto enabled = [&](int id) {
        wxUpdateUIEvent update(id);
        update.SetEventObject(&dialog);
        dialog.OnUpdateUI(update);
        return update.GetEnabled();
    };
    dialog.m_pCheckAutoTick->SetValue(true);
    dialog.m_pCheckAutoLimit->SetValue(false);
    EXPECT_FALSE(enabled(4));
    EXPECT_TRUE(enabled(5));
    EXPECT_TRUE(enabled(6));
    dialog.m_pCheckAutoTick->SetValue(false);
    dialog.m_pCheckAutoLimit->SetValue(true);
    EXPECT_TRUE(enabled(4));
    EXPECT_FALSE(enabled(5));

    // A chosen title font is stored at once.
    dialog.ApplyTitleFont(wxFont(18, wxFONTFAMILY_ROMAN, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD, false, "Serif"));
    // No OK is sent here, so the size can have reached axis 0 only through ApplyTitleFont itself.
    EXPECT_EQ(frame->m_NebFile.GetTitleFontInfo(0).nPointSize, 18);
    EXPECT_STREQ(frame->m_NebFile.GetTitleFontInfo(0).szFace, "Serif");
}
