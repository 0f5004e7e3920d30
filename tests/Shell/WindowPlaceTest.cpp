// The NEB and VY windows open inside the screen's work area and stay inside it when they size
// themselves to a picture or to a figure file made on a larger screen.
#include <vector>

#include <gtest/gtest.h>
#include <wx/image.h>

#include "Foundation/TempFiles.h"
#include "Mesh/Cube.h"
#include "Neb/NEBFrame.h"
#include "ShellFixture.h"
#include "VY/VYFrame.h"
#include "WindowPlace.h"

TEST(WindowPlace, ARectangleIsMovedAndShrunkIntoTheArea)
{
    const wxRect area(0, 30, 1280, 770);  // 1280 x 800 less a panel of 30 at the top
    struct Case { wxRect window; wxRect inside; };
    const Case cases[] = {
        {{100, 100, 600, 550}, {100, 100, 600, 550}},    // inside stays
        {{100, 400, 600, 550}, {100, 250, 600, 550}},    // below: up by what lies below
        {{900, 40, 600, 300}, {680, 40, 600, 300}},      // beyond the right edge
        {{-20, 0, 300, 200}, {0, 30, 300, 200}},         // above and left of the area
        {{50, 60, 1400, 900}, {0, 30, 1280, 770}},       // larger: shrunk to the area
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.window.x << "," << c.window.y << " " << c.window.width << "x"
                                        << c.window.height);
        const wxRect inside = RectInsideArea(c.window, area);
        EXPECT_EQ(inside, c.inside);
    }
}

class ShellWindowPlace : public CShellTest {
protected:
    void SetUp() override
    {
        CShellTest::SetUp();
        InstallPictureReaders();
    }
    static void ExpectInside(wxTopLevelWindow* window)
    {
        const wxRect area = WorkAreaOf(window);
        const wxRect rect = window->GetRect();
        EXPECT_TRUE(area.Contains(rect)) << rect.x << "," << rect.y << " " << rect.width << "x" << rect.height
                                         << " outside " << area.width << "x" << area.height;
    }
    QOR::Test::TempFolder m_Folder{"wexlo_window_place"};
};

TEST_F(ShellWindowPlace, WindowsOpenAndStayInsideTheScreen)
{
    const wxRect area = WorkAreaOf(nullptr);
    // The first windows of both kinds, and two more of each.
    for (int k = 0; k < 3; ++k) {
        CNEBFrame* neb = Neb().CreateFrame();
        CVYFrame* vy = VY().CreateFrame(wxEmptyString, 0, 0, 0);
        ASSERT_TRUE(neb && vy);
        Pump();
        ExpectInside(neb);
        ExpectInside(vy);
    }
    CloseAll();

    // A window manager that places a new window where it likes (under the pointer, partly below
    // the screen) has it brought back inside once it is placed.
    for (int k = 0; k < 2; ++k) {
        wxTopLevelWindow* made = k == 0 ? static_cast<wxTopLevelWindow*>(Neb().CreateFrame())
                                        : static_cast<wxTopLevelWindow*>(VY().CreateFrame(wxEmptyString, 0, 0, 0));
        ASSERT_TRUE(made);
        Pump();
        made->Move(area.x + area.width / 2, area.y + area.height - made->GetSize().y / 3);
        Pump();
        ExpectInside(made);
    }
    CloseAll();

    // A VY window low on the screen opens a large picture: it grows from where it lies, and moves
    // up so that its status bar stays in sight.
    CVYFrame* vy = VY().CreateFrame(wxEmptyString, 0, 0, 0);
    ASSERT_TRUE(vy);
    vy->Move(area.x + area.width / 2, area.y + area.height * 3 / 4);
    Pump();
    wxImage large(area.width * 5 / 6, area.height * 5 / 6);
    const wxString picture = wxString::FromUTF8(m_Folder.Path("large.png").string());
    ASSERT_TRUE(large.SaveFile(picture, wxBITMAP_TYPE_PNG));
    ASSERT_TRUE(vy->OpenInto(picture));
    Pump();
    EXPECT_GT(vy->GetClientSize().y, area.height / 2);
    ExpectInside(vy);

    // A figure file kept from a window larger than this screen.
    const wxString figure = wxString::FromUTF8(m_Folder.Path("big.nbs").string());
    CNEBFrame* neb = Neb().CreateFrame();
    ASSERT_TRUE(neb);
    std::vector<float> tri(108);
    QOR::CCube<float>(0, 0, 0, 10, 10, 10).GetTri(tri.data());
    ASSERT_TRUE(neb->m_NebFile.ReadTri(tri.data(), int(tri.size()), nullptr));
    neb->m_NebFile.GetSharedInfo().winSize = {area.width + 400, area.height + 300};
    ASSERT_TRUE(neb->m_NebFile.Save(figure.ToStdWstring().c_str()));
    CloseAll();
    CNEBFrame* reader = Neb().CreateFrame();
    ASSERT_TRUE(reader && reader->ReadFile(figure, false));
    Pump();
    ExpectInside(reader);
}
