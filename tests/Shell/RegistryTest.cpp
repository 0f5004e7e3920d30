#include <new>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/log.h>
#include <wx/toolbar.h>

#include "Neb/NEBFrame.h"
#include "Neb/NebCommandIds.h"
#include "ShellFixture.h"
#include "VY/VYCommandIds.h"
#include "VY/VYFrame.h"

namespace {

wxString ReceiverHelp(CNEBFrame* frame)
{
    return frame->GetToolBar()->GetToolShortHelp(ENebCmd::FileSetDataRec);
}

// The label and tick that the update handler gives the "Set as receiver" item.
std::pair<wxString, bool> ReceiverItem(CNEBFrame* frame)
{
    wxUpdateUIEvent update(ENebCmd::FileSetDataRec);
    update.SetEventObject(frame);
    frame->GetEventHandler()->ProcessEvent(update);
    return {update.GetText(), update.GetChecked()};
}

}  // namespace

class Registry : public CShellTest {};

TEST_F(Registry, DataReceiverRules)
{
    // GetFrame(-1) with no window open makes one, which becomes the receiver.
    CNEBFrame* first = Neb().GetFrame(-1);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(Neb().IsRecFrame(first));
    EXPECT_EQ(ReceiverHelp(first), "Data receiver");
    EXPECT_EQ(first->GetToolBar()->GetToolLongHelp(ENebCmd::FileSetDataRec), "Data receiver");
    EXPECT_EQ(ReceiverItem(first), std::make_pair(wxString("Data receiver"), true));
    EXPECT_EQ(Neb().GetFrame(-1), first);

    // An index at the count opens a window there; the same index reaches it again.
    CNEBFrame* second = Neb().GetFrame(1);
    EXPECT_EQ(Neb().GetFrame(1), second);
    EXPECT_EQ(Neb().GetFramePtr(1), second);
    EXPECT_FALSE(Neb().IsRecFrame(second));
    EXPECT_EQ(ReceiverHelp(second), "Set as receiver");
    EXPECT_EQ(ReceiverItem(second), std::make_pair(wxString("Set as receiver"), false));
    EXPECT_EQ(Neb().GetFramePtr(-1), nullptr);
    EXPECT_EQ(Neb().GetFramePtr(2), nullptr);
    EXPECT_EQ(Neb().GetFrameCount(), 2);
    CNEBFrame* third = Neb().GetFrame(7);
    EXPECT_EQ(Neb().GetFramePtr(2), third);

    // "Set as receiver" moves the role and both tools follow.
    wxCommandEvent setReceiver(wxEVT_MENU, ENebCmd::FileSetDataRec);
    third->GetEventHandler()->ProcessEvent(setReceiver);
    EXPECT_TRUE(Neb().IsRecFrame(third));
    EXPECT_EQ(ReceiverHelp(third), "Data receiver");
    EXPECT_EQ(ReceiverHelp(first), "Set as receiver");
    EXPECT_EQ(Neb().GetFrame(-1), third);
    // A toolbar rebuilt later keeps the state.
    third->SetupToolBar();
    first->SetupToolBar();
    EXPECT_EQ(ReceiverHelp(third), "Data receiver");
    EXPECT_EQ(ReceiverHelp(first), "Set as receiver");

    // Closing a window that is not the receiver leaves the role alone; closing the receiver
    // hands it to the oldest remaining window.
    second->Close(true);
    Pump();
    EXPECT_TRUE(Neb().IsRecFrame(third));
    third->Close(true);
    Pump();
    EXPECT_TRUE(Neb().IsRecFrame(first));
    EXPECT_EQ(ReceiverHelp(first), "Data receiver");

    // The last NEB window closes while a VY window stays: no receiver, the program goes on.
    App().CreateLogWindow();
    VY().CreateFrame(wxEmptyString, 0, 0, 0);
    first->Close(true);
    Pump();
    EXPECT_EQ(Neb().GetFrameCount(), 0);
    EXPECT_EQ(Neb().m_pRecFrame, nullptr);
    EXPECT_NE(App().m_pLogWindow, nullptr);
    // A window not in the registry changes nothing but still ends the program when none is left.
    Neb().RemoveFrameFromList(first);
    EXPECT_NE(App().m_pLogWindow, nullptr);
    CloseAll();
    EXPECT_EQ(App().m_pLogWindow, nullptr);
}

TEST_F(Registry, BroadcastsArePostedToEveryWindowInOrder)
{
    constexpr int kCommand = wxID_HIGHEST + 17;
    std::vector<wxWindow*> handled;
    std::vector<wxWindow*> nebs, vys;
    for (int i = 0; i < 2; ++i) {
        nebs.push_back(Neb().CreateFrame());
        vys.push_back(VY().CreateFrame(wxString::Format("V%d", i), 0, 0, 0));
    }
    for (wxWindow* window : {nebs[0], nebs[1], vys[0], vys[1]})
        window->Bind(wxEVT_MENU, [&handled, window](wxCommandEvent&) { handled.push_back(window); }, kCommand);

    Neb().SendMessageToAll(kCommand);
    VY().SendMessageToAll(kCommand);
    EXPECT_TRUE(handled.empty());
    Pump();
    EXPECT_EQ(handled, (std::vector<wxWindow*>{nebs[0], nebs[1], vys[0], vys[1]}));

    EXPECT_EQ(VY().GetFramePtr(0), vys[0]);
    EXPECT_EQ(VY().GetFramePtr(1), vys[1]);
    EXPECT_EQ(VY().GetFramePtr(2), nullptr);
    EXPECT_EQ(VY().GetFramePtr(-1), nullptr);

    CloseAll();
    handled.clear();
    Neb().SendMessageToAll(kCommand);
    VY().SendMessageToAll(kCommand);
    Pump();
    EXPECT_TRUE(handled.empty());
}

TEST_F(Registry, ToggleOpensAnEmptyWindowOfTheOtherApplication)
{
    App().Toggle(false);
    ASSERT_EQ(VY().GetFrameCount(), 1);
    CVYFrame* vy = VY().GetFramePtr(0);
    EXPECT_EQ(vy->GetTitle(), "");
    EXPECT_TRUE(vy->IsEmpty());
    EXPECT_EQ(Neb().GetFrameCount(), 0);

    App().Toggle(true);
    ASSERT_EQ(Neb().GetFrameCount(), 1);
    EXPECT_TRUE(Neb().IsRecFrame(Neb().GetFramePtr(0)));

    // "Invoke 3D window" from an empty VY window opens a NEB window and closes itself.
    wxCommandEvent invoke3D(wxEVT_MENU, EVYCmd::File2D3D);
    vy->GetEventHandler()->ProcessEvent(invoke3D);
    Pump();
    EXPECT_EQ(Neb().GetFrameCount(), 2);
    EXPECT_EQ(VY().GetFrameCount(), 0);

    // "Invoke 2D window" from an empty NEB window the other way round.
    wxCommandEvent invoke2D(wxEVT_MENU, ENebCmd::File2D3D);
    Neb().GetFramePtr(1)->GetEventHandler()->ProcessEvent(invoke2D);
    Pump();
    EXPECT_EQ(Neb().GetFrameCount(), 1);
    EXPECT_EQ(VY().GetFrameCount(), 1);
}

TEST_F(Registry, AFailedWindowIsReportedAsInsufficientMemory)
{
    App().CreateLogWindow();
    CVYFrame* frame = CreateOrReport([]() -> CVYFrame* { throw std::bad_alloc(); });
    EXPECT_EQ(frame, nullptr);
    EXPECT_TRUE(App().m_pLogWindow->GetFrame()->IsShown());
    const wxString shown = LogWindowText();
    EXPECT_TRUE(shown.Contains("Insufficient memory.")) << shown;
    App().m_pLogWindow->GetFrame()->Hide();
}

TEST_F(Registry, VYSharedRecords)
{
    EXPECT_TRUE(VY().m_AcqInfo.bRemindQuill);
    ASSERT_NE(VY().m_AcqInfo.pComPort, nullptr);
    EXPECT_FALSE(VY().m_AcqInfo.pComPort->IsOpen());
    EXPECT_EQ(VY().m_BKColor, wxColour(0, 0, 0, 255));
    EXPECT_EQ(VY().GetLastUsedCOM(), "1");
    EXPECT_EQ(VY().m_AcqInfo.nChannels, 8);
    EXPECT_EQ(VY().m_AcqInfo.nStartWL, 1000);
    EXPECT_EQ(VY().m_AcqInfo.nStepWL, 50);
    EXPECT_EQ(VY().m_AcqInfo.nAveNum, 1);
    EXPECT_EQ(VY().m_AcqInfo.nCycles, 1);
    EXPECT_EQ(VY().m_AcqInfo.nSteps, 0);
    EXPECT_EQ(VY().m_AcqInfo.nKind, 0);
    EXPECT_EQ(VY().m_AcqInfo.pAotf, nullptr);

    // The camera models start uncalibrated and keep what a calibration stored in them.
    EXPECT_EQ(VY().m_CamInfo1.dCamMat[11], 0.0);
    EXPECT_EQ(VY().m_CamInfo2.dCamMat[11], 0.0);
    VY().m_CamInfo1.dCamMat[11] = 1.0;
    VY().m_CamInfo2.dRadDist = 0.25;
    VY().OnInit();
    EXPECT_EQ(VY().m_CamInfo1.dCamMat[11], 1.0);
    EXPECT_EQ(VY().m_CamInfo2.dRadDist, 0.25);
    VY().m_CamInfo1 = QOR::SCameraInfo();
    VY().m_CamInfo2 = QOR::SCameraInfo();

    // This platform lists no capture device.
    std::vector<wxString> names = {"stale"};
    EXPECT_EQ(VY().EnumerateCaptureDevices(&names), 0);
    EXPECT_TRUE(names.empty());
    EXPECT_FALSE(VY().IsCameraReady(0));
    VY().HoldCamera(0);  // outside the hold set: nothing happens
    VY().UnholdCamera(-1);

    VY().SetBKColor(wxColour(10, 20, 30));
    EXPECT_EQ(VY().m_BKColor, wxColour(10, 20, 30));
}

TEST(CaptureDevices, HeldDevicesAreMarkedWhenTheListKeepsItsLength)
{
    std::vector<bool> hold;
    std::vector<wxString> names;
    const wxString used = " (being used)";
    EXPECT_EQ(ListCaptureDevices({"cam A", "cam B"}, &hold, &names, used), 2);
    EXPECT_EQ(hold, (std::vector<bool>{true, true}));
    EXPECT_EQ(names, (std::vector<wxString>{"cam A", "cam B"}));

    hold[1] = false;  // a camera thread holds device 1
    ListCaptureDevices({"cam A", "cam B"}, &hold, &names, used);
    EXPECT_EQ(names, (std::vector<wxString>{"cam A", "cam B (being used)"}));

    // A third device: the set grows by a free bit and no name is marked in this call.
    ListCaptureDevices({"cam A", "cam B", "cam C"}, &hold, &names, used);
    EXPECT_EQ(hold, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(names, (std::vector<wxString>{"cam A", "cam B", "cam C"}));
    ListCaptureDevices({"cam A", "cam B", "cam C"}, &hold, &names, used);
    EXPECT_EQ(names[1], "cam B (being used)");

    EXPECT_EQ(ListCaptureDevices({}, &hold, &names, used), 0);
    EXPECT_TRUE(hold.empty());
    EXPECT_TRUE(names.empty());
}
