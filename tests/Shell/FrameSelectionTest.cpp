#include <vector>

#include <gtest/gtest.h>
#include <wx/msgdlg.h>

#include "FrameSelection.h"
#include "Neb/NEBFrame.h"
#include "Neb/NEBView.h"
#include "Neb/NebCommandIds.h"
#include "ShellDialogs.h"
#include "ShellFixture.h"
#include "VY/VYCommandIds.h"
#include "VY/VYFrame.h"
#include "VY/VYView.h"

using QOR::CSize2D;

namespace {

// A window as the selection record sees it: a title, an event handler that receives the posted
// second pass, and a count of cleared canvas messages.
struct SFakeFrame {
    wxString title;
    wxEvtHandler handler;
    std::vector<int> received;  // command ids of the second passes delivered
    int messagesCleared = 0;

    explicit SFakeFrame(const char* t) : title(t)
    {
        handler.Bind(wxEVT_MENU, [this](wxCommandEvent& e) { received.push_back(e.GetId()); });
    }
    wxString GetTitle() const { return title; }
    wxEvtHandler* GetEventHandler() { return &handler; }
    void EndFrameSelection() { ++messagesCleared; }
};

const auto kAcceptAll = [](SFakeFrame*) { return false; };

}  // namespace

// The record queues the second pass through the toolkit, so these tests run inside the suite
// object too, without windows.
class FrameSelectionRecord : public CShellTest {};

TEST_F(FrameSelectionRecord, RequestStateTable)
{
    SFakeFrame requester("R"), other("O");
    CFrameSelection<SFakeFrame> sel;
    const wxString prompts[2] = {"Figure 1", "Figure 2"};

    EXPECT_FALSE(sel.Request(prompts, -1, 7, &requester));  // n < 0: nothing changes
    EXPECT_FALSE(sel.IsPending());
    EXPECT_FALSE(sel.IsSelected(&requester));

    EXPECT_FALSE(sel.Request(prompts, 2, 7, &requester));  // Idle -> Pending
    EXPECT_TRUE(sel.IsPending());
    EXPECT_TRUE(sel.IsSelected(&requester));
    EXPECT_FALSE(sel.IsSelected(&other));
    EXPECT_FALSE(sel.Request(prompts, 1, 9, &other));  // a second request is ignored
    EXPECT_EQ(sel.m_nSelectCmd, 7);
    EXPECT_EQ(sel.m_pSelectReq, &requester);
    EXPECT_FALSE(sel.Request(prompts, -1, 9, &other));

    std::vector<SFakeFrame*> picks = {&other};
    sel.GetSelected(&picks);
    EXPECT_TRUE(picks.empty()) << "no picks while Pending";

    m_Answers = {wxYES, wxNO, wxYES};
    sel.Select(&other, "Figure selection", kAcceptAll);
    sel.Select(&requester, "Figure selection", kAcceptAll);  // No: not counted, same prompt again
    EXPECT_TRUE(sel.IsPending());
    sel.Select(&other, "Figure selection", kAcceptAll);  // the same window twice
    ASSERT_EQ(m_Boxes.size(), 3u);
    EXPECT_EQ(m_Boxes[0].message, "Figure 1: O");
    EXPECT_EQ(m_Boxes[1].message, "Figure 2: R");
    EXPECT_EQ(m_Boxes[2].message, "Figure 2: O");
    EXPECT_EQ(m_Boxes[0].caption, "Figure selection");
    EXPECT_EQ(m_Boxes[0].style, wxYES_NO | wxICON_QUESTION);
    EXPECT_TRUE(sel.IsComplete());
    EXPECT_TRUE(sel.IsSelected(&other));

    // The second pass is posted, not called.
    EXPECT_TRUE(requester.received.empty());
    requester.handler.ProcessPendingEvents();
    EXPECT_EQ(requester.received, std::vector<int>{7});

    sel.Select(&requester, "Figure selection", kAcceptAll);  // clicks do nothing while Complete
    EXPECT_EQ(m_Boxes.size(), 3u);
    EXPECT_TRUE(sel.Request(nullptr, 5, 1, &other));  // Complete answers true whatever the arguments
    sel.GetSelected(&picks);
    EXPECT_EQ(picks, (std::vector<SFakeFrame*>{&other, &other}));

    sel.End();
    EXPECT_EQ(requester.messagesCleared, 1);
    EXPECT_FALSE(sel.IsPending());
    EXPECT_FALSE(sel.IsComplete());
    EXPECT_FALSE(sel.IsSelected(&requester));
    EXPECT_EQ(sel.m_nSelect, 0);
    EXPECT_TRUE(sel.m_vstrSelect.empty());
    EXPECT_TRUE(sel.m_vpSelected.empty());
}

TEST_F(FrameSelectionRecord, RefusedPickIsNotCountedAndBusyIgnoresClicks)
{
    SFakeFrame requester("R"), empty("E"), full("F");
    CFrameSelection<SFakeFrame> sel;
    const wxString prompt = "Figure 1";
    sel.Request(&prompt, 1, 3, &requester);

    int refusals = 0;
    sel.Select(&empty, "Figure selection", [&](SFakeFrame* w) { return w == &empty && ++refusals > 0; });
    EXPECT_EQ(refusals, 1);
    EXPECT_TRUE(sel.IsPending());
    EXPECT_TRUE(sel.m_vpSelected.empty());

    // A click that arrives while the question box is open does nothing.
    int questions = 0;
    const FShellMessageBox previous = SetShellMessageBox([&](const wxString&, const wxString&, long, wxWindow*) {
        ++questions;
        sel.Select(&empty, "Figure selection", kAcceptAll);
        return wxYES;
    });
    sel.Select(&full, "Figure selection", kAcceptAll);
    SetShellMessageBox(previous);
    EXPECT_EQ(questions, 1);
    std::vector<SFakeFrame*> picks;
    sel.GetSelected(&picks);
    EXPECT_EQ(picks, std::vector<SFakeFrame*>{&full});
}

TEST_F(FrameSelectionRecord, RequestForNoWindowCompletesAtOnce)
{
    SFakeFrame requester("R");
    CFrameSelection<SFakeFrame> sel;
    EXPECT_FALSE(sel.Request(nullptr, 0, 11, &requester));
    EXPECT_TRUE(sel.IsComplete());
    requester.handler.ProcessPendingEvents();
    EXPECT_EQ(requester.received, std::vector<int>{11});
    std::vector<SFakeFrame*> picks;
    EXPECT_TRUE(sel.Request(nullptr, 0, 11, &requester));
    sel.GetSelected(&picks);
    EXPECT_TRUE(picks.empty());
}

TEST(FrameSelection, VYDataTests)
{
    struct Case {
        bool any, same, first;
        CSize2D<int> size, reference;
        EVYPick expected;
        CSize2D<int> referenceAfter;
    };
    const Case cases[] = {
        {true, true, false, {0, 0}, {640, 480}, EVYPick::Accept, {640, 480}},       // accept-any: no test
        {false, false, true, {0, 0}, {0, 0}, EVYPick::NoData, {0, 0}},              // no image data
        {false, false, true, {0, 5}, {0, 0}, EVYPick::Accept, {0, 0}},              // only (0, 0) is empty
        {false, true, true, {640, 480}, {9, 9}, EVYPick::Accept, {640, 480}},       // first pick sets it
        {false, true, false, {480, 640}, {640, 480}, EVYPick::OtherSize, {640, 480}},
        {false, true, false, {640, 480}, {640, 480}, EVYPick::Accept, {640, 480}},
        {false, false, false, {480, 640}, {640, 480}, EVYPick::Accept, {640, 480}},  // no same-size rule
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.any << c.same << c.first << " " << c.size.width << "x" << c.size.height);
        CSize2D<int> reference = c.reference;
        EXPECT_EQ(CheckVYPick(c.any, c.same, c.size, c.first, &reference), c.expected);
        EXPECT_EQ(reference, c.referenceAfter);
    }
}

namespace {

void Click(wxWindow* canvas)
{
    wxMouseEvent press(wxEVT_LEFT_DOWN);
    press.SetEventObject(canvas);
    canvas->GetEventHandler()->ProcessEvent(press);
}

void PressEscape(wxWindow* canvas)
{
    wxKeyEvent key(wxEVT_KEY_DOWN);
    key.m_keyCode = WXK_ESCAPE;
    key.SetEventObject(canvas);
    canvas->GetEventHandler()->ProcessEvent(key);
}

}  // namespace

class FrameSelectionWindows : public CShellTest {};

// Two VY windows picked for a command that accepts any window: the second pass runs from the
// event loop and receives the picks in order; the requester's message line shows the prompt
// while the user picks.
TEST_F(FrameSelectionWindows, VYSelectionRunsTheSecondPass)
{
    CVYFrame* a = VY().CreateFrame("A", 0, 0, 0);
    CVYFrame* b = VY().CreateFrame("B", 0, 0, 0);
    ASSERT_TRUE(a && b);
    constexpr int kCommand = EVYCmd::DrawSelCopyto;
    std::vector<std::vector<CVYFrame*>> secondPasses;
    const wxString prompts[2] = {"Image 1", "Image 2"};
    a->Bind(wxEVT_MENU, [&](wxCommandEvent&) {
        std::vector<CVYFrame*> picks;
        if (a->SelectFrame(prompts, 2, kCommand, &picks))
            secondPasses.push_back(picks);
    }, kCommand);

    std::vector<CVYFrame*> picks;
    EXPECT_FALSE(a->SelectFrame(prompts, 2, kCommand, &picks));
    EXPECT_EQ(a->m_pView->m_strMessage, "Select images (Press ESC to cancel)");
    EXPECT_FALSE(b->SelectFrame(prompts, 1, kCommand, &picks)) << "a second command does nothing";
    EXPECT_TRUE(b->m_pView->m_strMessage.empty());

    Click(b->m_pView);
    Click(a->m_pView);
    ASSERT_EQ(m_Boxes.size(), 2u);
    EXPECT_EQ(m_Boxes[0].message, "Image 1: B");
    EXPECT_EQ(m_Boxes[1].message, "Image 2: A");
    EXPECT_EQ(m_Boxes[0].caption, "Image selection");
    EXPECT_EQ(m_Boxes[0].style, wxYES_NO | wxICON_QUESTION);
    EXPECT_EQ(m_Boxes[0].parent, nullptr);
    EXPECT_TRUE(secondPasses.empty()) << "posted, not called";
    EXPECT_TRUE(VY().IsFrameSelected(b));

    Pump();
    ASSERT_EQ(secondPasses.size(), 1u);
    EXPECT_EQ(secondPasses[0], (std::vector<CVYFrame*>{b, a}));
    EXPECT_TRUE(a->m_pView->m_strMessage.empty());
    EXPECT_FALSE(VY().IsSelecting());
    EXPECT_FALSE(VY().IsFrameSelected(b));
}

TEST_F(FrameSelectionWindows, WindowsWithoutDataAreRefused)
{
    // VY commands that need image data; every window here is empty.
    CVYFrame* vy = VY().CreateFrame("V", 0, 0, 0);
    const wxString prompt = "Source image";
    std::vector<CVYFrame*> picks;
    EXPECT_FALSE(vy->SelectFrame(&prompt, 1, true, EVYCmd::ToolArithTwoImagesImg1PlusImg2, &picks));
    Click(vy->m_pView);
    ASSERT_EQ(m_Boxes.size(), 1u);
    EXPECT_EQ(m_Boxes[0].message, VY().m_Text[5]);
    EXPECT_EQ(m_Boxes[0].caption, "Image selection");
    EXPECT_EQ(m_Boxes[0].style, wxOK | wxICON_ERROR);
    EXPECT_TRUE(VY().IsSelecting()) << "the selection goes on";

    // A NEB window without figures or shapes.
    CNEBFrame* neb = Neb().CreateFrame();
    const wxString figure = "Figure 1";
    std::vector<CNEBFrame*> nebPicks;
    EXPECT_FALSE(neb->SelectFrame(&figure, 1, ENebCmd::FileMerge, &nebPicks));
    EXPECT_EQ(neb->m_pView->GetMessage(), "Select figures (Press ESC to cancel)");
    Click(neb->m_pView);
    ASSERT_EQ(m_Boxes.size(), 2u);
    EXPECT_TRUE(m_Boxes[1].message.StartsWith("Invalid selection. No figure data available."));
    EXPECT_EQ(m_Boxes[1].caption, "Figure selection");
    EXPECT_TRUE(Neb().IsSelecting());
    EXPECT_TRUE(VY().IsSelecting()) << "the two applications select independently";
}

TEST_F(FrameSelectionWindows, EscapeCancelsAndSelectedWindowsStayOpen)
{
    CNEBFrame* requester = Neb().CreateFrame();
    CNEBFrame* other = Neb().CreateFrame();
    const wxString prompts[2] = {"Figure 1", "Figure 2"};
    std::vector<CNEBFrame*> picks;
    EXPECT_FALSE(requester->SelectFrame(prompts, 2, ENebCmd::ObjectAlign, &picks));

    // Closing the requester is refused, even when forced; another window closes.
    requester->Close(true);
    Pump();
    ASSERT_EQ(m_Boxes.size(), 1u);
    EXPECT_EQ(m_Boxes[0].message, Neb().m_Text[7]);
    EXPECT_EQ(m_Boxes[0].caption, "Figure selection");
    EXPECT_EQ(m_Boxes[0].style, wxOK | wxICON_WARNING);
    EXPECT_EQ(m_Boxes[0].parent, requester);
    wxCommandEvent fileClose(wxEVT_MENU, wxID_CLOSE);
    requester->GetEventHandler()->ProcessEvent(fileClose);
    EXPECT_EQ(m_Boxes.size(), 2u);
    EXPECT_EQ(Neb().GetFrameCount(), 2);
    other->Close(true);
    Pump();
    EXPECT_EQ(Neb().GetFrameCount(), 1);

    // ESC in a canvas cancels: information box, message line cleared, nothing posted.
    int secondPasses = 0;
    requester->Bind(wxEVT_MENU, [&](wxCommandEvent&) { ++secondPasses; }, ENebCmd::ObjectAlign);
    PressEscape(requester->m_pView);
    ASSERT_EQ(m_Boxes.size(), 3u);
    EXPECT_EQ(m_Boxes[2].message, "Figure selection cancelled.");
    EXPECT_EQ(m_Boxes[2].style, wxOK | wxICON_INFORMATION);
    EXPECT_EQ(m_Boxes[2].parent, nullptr);
    EXPECT_FALSE(Neb().IsSelecting());
    EXPECT_TRUE(requester->m_pView->GetMessage().empty());
    Pump();
    EXPECT_EQ(secondPasses, 0);

    // ESC while Idle shows nothing.
    PressEscape(requester->m_pView);
    EXPECT_EQ(m_Boxes.size(), 3u);

    // The VY canvas cancels its own application's selection the same way.
    CVYFrame* vy = VY().CreateFrame("V", 0, 0, 0);
    std::vector<CVYFrame*> vyPicks;
    vy->SelectFrame(prompts, 1, EVYCmd::DrawSelCopyto, &vyPicks);
    vy->Close(false);
    EXPECT_EQ(VY().GetFrameCount(), 1);
    EXPECT_EQ(m_Boxes.back().message, VY().m_Text[3]);
    PressEscape(vy->m_pView);
    EXPECT_EQ(m_Boxes.back().message, "Image selection cancelled.");
    EXPECT_FALSE(VY().IsSelecting());
}
