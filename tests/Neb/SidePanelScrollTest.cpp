// The side panels of a NEB window scrolled while rows are hidden: the toolkit stays silent.
#include <string>

#include <gtest/gtest.h>
#include <wx/scrolwin.h>

#include "Shell/ShellFixture.h"

namespace {

class NebSidePanels : public CShellTest {};

}  // namespace

// Each panel, in a window low enough for it to scroll, is scrolled to its end and back; the
// lithophane's shapes are changed while it is scrolled, hiding and showing rows. GTK refuses to
// move a hidden widget with a "Gtk-CRITICAL" line; none may be printed.
TEST_F(NebSidePanels, ScrollingAndShapeChangesPrintNoToolkitCriticals)
{
    for (int kind = 0; kind < 4; ++kind) {
        SCOPED_TRACE(kind);
        testing::internal::CaptureStderr();
        wxScrolledWindow* panel = OpenSidePanel(kind, wxSize(900, 400));
        int scrolled = 0;
        if (panel) {
            panel->Scroll(0, 1000);
            Pump();
            scrolled = panel->GetViewStart().y;
            // Every lithophane shape, each showing and hiding rows, while the panel is scrolled.
            int shape = 0;
            while (kind == 2 && ChooseSidePanelMethod(panel, shape))
                ++shape;
            panel->Scroll(0, 0);
            Pump();
        }
        const std::string said = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(panel);
        EXPECT_GT(scrolled, 0) << "the panel did not scroll";
        EXPECT_EQ(said.find("Gtk-CRITICAL"), std::string::npos) << said.substr(0, 400);
        CloseAll();
    }
}
