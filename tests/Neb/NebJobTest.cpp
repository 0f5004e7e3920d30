// A panel job's real progress dialog over a NEB window: once the job ends, and while a cancelled
// job winds down, the window is painted before the job (or its closing message) goes on.
#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>
#include <wx/progdlg.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include "Neb/NEBApp.h"
#include "Neb/NEBFrame.h"
#include "Neb/NEBView.h"
#include "Neb/NebJob.h"
#include "ShellDialogs.h"
#include "Shell/ShellFixture.h"

namespace {

class NebJobWindow : public CShellTest {
protected:
    void SetUp() override
    {
        CShellTest::SetUp();
        // The toolkit's own progress dialog, not the fixture's handler.
        m_KeptProgress = SetShellProgress(nullptr);
        m_pFrame = Neb().CreateFrame();
        ASSERT_NE(m_pFrame, nullptr);
        ASSERT_NE(m_pFrame->m_pView, nullptr);
        Pump();
        m_pFrame->m_pView->Bind(wxEVT_PAINT, [this](wxPaintEvent& event) {
            ++m_Paints;
            event.Skip();
        });
    }
    void TearDown() override
    {
        SetShellProgress(m_KeptProgress);
        CShellTest::TearDown();
    }
    static wxGenericProgressDialog* ShownDialog()
    {
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* dialog = dynamic_cast<wxGenericProgressDialog*>(window); dialog && dialog->IsShown())
                return dialog;
        return nullptr;
    }

    FShellProgress m_KeptProgress;
    CNEBFrame* m_pFrame = nullptr;
    int m_Paints = 0;  // paint events of the window's 3D view
};

// The dialog disables the window while it is up; at the job's end the window, enabled again
// with the dialog gone, is painted before the closing message shows (which would otherwise wait
// behind the window's paint, or show over stale pixels).
TEST_F(NebJobWindow, TheWindowIsPaintedBeforeTheClosingMessage)
{
    // Test processes share one display without a window manager: another one's window may lie
    // over this one's, and a covered view gets nothing to paint. Such a run is tried again, at
    // most three times; without the paint at the job's end every try fails.
    for (int attempt = 0; attempt < 3; ++attempt) {
        m_pFrame->Raise();
        Pump();
        {
            CNebJob job("Saving", m_pFrame, 0);
            job.Step(0.5, "Progress");
            ASSERT_TRUE(job.Shown());
            ASSERT_NE(ShownDialog(), nullptr);
            // The job works a while after the dialog was drawn.
            wxMilliSleep(100);
            m_Paints = 0;
        }
        // The moment the closing message would show.
        ASSERT_EQ(ShownDialog(), nullptr);
        if (m_Paints > 0)
            break;
    }
    EXPECT_GT(m_Paints, 0);
}

// Cancel pressed: the job still runs until its work has stopped. Meanwhile what the display asks
// to be drawn again (here the 3D view) is painted, as while the job ran.
TEST_F(NebJobWindow, ACancelledJobKeepsPaintingWhileItWindsDown)
{
    CNebJob job("Working", m_pFrame, 0);
    std::atomic<bool> release{false};
    bool stopped = false;
    int polls = 0;
    int refreshedAt = -1;      // the poll that asked the view to be drawn again
    int paintsAfterCancel = -1;
    job.RunAside(
        [&] {
            while (!release.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        },
        [&] {
            ++polls;
            if (polls == 1) {
                wxGenericProgressDialog* dialog = ShownDialog();
                EXPECT_NE(dialog, nullptr);
                if (dialog) {
                    wxCommandEvent cancel(wxEVT_BUTTON, wxID_CANCEL);
                    cancel.SetEventObject(dialog);
                    dialog->GetEventHandler()->ProcessEvent(cancel);
                }
            } else if (job.Cancelled() && refreshedAt < 0) {
                m_Paints = 0;
                m_pFrame->m_pView->Refresh();
                refreshedAt = polls;
            } else if (refreshedAt > 0 && polls >= refreshedAt + 3) {
                paintsAfterCancel = m_Paints;
                release = true;
            }
            // However it goes, the work is let go after about five seconds.
            if (polls > 100)
                release = true;
            return 0.5;
        },
        [&] { stopped = true; }, 0, 1, "Progress");
    EXPECT_TRUE(job.Cancelled());
    EXPECT_TRUE(stopped);
    EXPECT_GT(refreshedAt, 0);
    EXPECT_GT(paintsAfterCancel, 0);
}

}  // namespace
