// The fabrication panel in a window: its slot, construction with the unit prompt, the
// method, unit and typed values, the handlers and rows, and the export of a folder.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/eventfilter.h>
#include <wx/progdlg.h>
#include <wx/radiobut.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/splitter.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>

#include "FabMethods/WOSettings.h"
#include "Figure/NebFile.h"
#include "Foundation/Report.h"
#include "Foundation/TempFiles.h"
#include "Neb/Fab/Panel_WO.h"
#include "Neb/NEBApp.h"
#include "Neb/NEBFrame.h"
#include "Neb/NEBView.h"
#include "Neb/NebCommandIds.h"
#include "Neb/Split/Panel_SP.h"
#include "SettingFile.h"
#include "ShellDialogs.h"
#include "Shell/ShellFixture.h"
#include "VY/VYApp.h"

using namespace QOR;

namespace {

class NebFabPanel : public CShellTest {
protected:
    // A window titled "part" holding the box (x0, y0, z0) .. (x1, y1, z1), not modified, with
    // the panel's settings stored as given.
    void Window(const SWOSettings& stored, const CCube<float>& box)
    {
        std::filesystem::remove(SettingFilePath());
        EXPECT_TRUE(SaveWOSettings(SettingFilePath(), stored));
        m_pFrame = Neb().CreateFrame();
        std::vector<float> tri(108);
        box.GetTri(tri.data());
        EXPECT_TRUE(m_pFrame->m_NebFile.ReadTri(tri.data(), int(tri.size()), nullptr));
        m_pFrame->SynScene();
        m_pFrame->SetTitle("part");
        m_pFrame->SetModified(false);
        Pump();
    }

    // Mesh > Wexlo with the unit answer; the queued first preview is drawn.
    Panel_WO* Open(int unitAnswer)
    {
        m_ChoiceAnswers.push_back(unitAnswer);
        wxCommandEvent event(wxEVT_MENU, ENebCmd::MeshWexlo);
        m_pFrame->OnMeshWexlo(event);
        Pump();
        return m_pFrame->m_pPanelWO;
    }

    template <class T>
    T* Ctrl(int id) { return dynamic_cast<T*>(m_pFrame->m_pPanelWO->Control(id)); }
    wxString Field(int id) { return Ctrl<wxTextCtrl>(id)->GetValue(); }

    void Enter(int id, const wxString& text)
    {
        Ctrl<wxTextCtrl>(id)->ChangeValue(text);
        wxCommandEvent event(wxEVT_TEXT_ENTER, id);
        m_pFrame->m_pPanelWO->OnTextEnter(event);
    }

    void Choose(int id, int selection)
    {
        Ctrl<wxChoice>(id)->SetSelection(selection);
        wxCommandEvent event(wxEVT_CHOICE, id);
        m_pFrame->m_pPanelWO->ProcessWindowEvent(event);
    }

    void Click(int id)
    {
        Ctrl<wxRadioButton>(id)->SetValue(true);
        wxCommandEvent event(wxEVT_RADIOBUTTON, id);
        m_pFrame->m_pPanelWO->ProcessWindowEvent(event);
    }

    void Spin(int id, int value)
    {
        Ctrl<wxSpinCtrl>(id)->SetValue(value);
        wxSpinEvent event(wxEVT_SPINCTRL, id);
        m_pFrame->m_pPanelWO->ProcessWindowEvent(event);
    }

    bool Shown(int id) { return m_pFrame->m_pPanelWO->Control(id)->IsShown(); }

    // The extents of the document's figures.
    CCube<float> Shown()
    {
        CMesh<float> mesh;
        EXPECT_TRUE(m_pFrame->m_Axis.GetMesh(&mesh));
        return mesh.BoundingCube();
    }

    CNEBFrame* m_pFrame = nullptr;
};

}  // namespace

TEST_F(NebFabPanel, OpensInItsSlotOnTheModelWithTheUnitPromptAndGivesTheModelBack)
{
    // Inch with a sheet 31.5 wide, and codes out of range that reading brings in.
    SWOSettings stored;
    stored.WO_UNIT = 4;
    stored.WO_SHEET_W = 31.5;
    stored.WO_SDIR = 7;
    stored.WO_WSRC = 9;
    stored.WO_WSACT = 6;
    stored.WO_KNOT = 1;
    Window(stored, CCube<float>(10, 20, 30, 110, 70, 40));

    // Another panel closes first.
    m_ChoiceAnswers.push_back(-1);
    wxCommandEvent split(wxEVT_MENU, ENebCmd::MeshSplit);
    m_pFrame->OnMeshSplit(split);
    Pump();
    ASSERT_NE(m_pFrame->m_pPanelSP, nullptr);
    m_Choices.clear();

    Panel_WO* panel = Open(3);   // millimetres
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(m_pFrame->m_pPanelSP, nullptr);
    EXPECT_EQ(m_pFrame->GetSidePanel(), panel);
    EXPECT_EQ(m_pFrame->m_pSplitter->GetWindow1(), panel);
    ASSERT_EQ(m_Choices.size(), 1u);
    EXPECT_EQ(m_Choices[0].first, "Press Cancel to apply the last used unit.");
    EXPECT_EQ(m_Choices[0].second, 4);   // inch preselected
    EXPECT_EQ(panel->Settings().WO_UNIT, 3);
    EXPECT_NEAR(panel->Settings().WO_SHEET_W, 800.1, 1e-9);
    EXPECT_EQ(panel->Settings().WO_SDIR, 2);
    EXPECT_EQ(panel->Settings().WO_WSRC, 4);
    EXPECT_EQ(panel->Settings().WO_WSACT, 3);
    EXPECT_EQ(panel->Model().mesh.BoundingCube(), CCube<float>(0, 0, 0, 100, 50, 10));
    EXPECT_EQ(panel->ModelSize(), 100);
    EXPECT_EQ(Field(2), "100");
    EXPECT_EQ(Field(3), "50");
    EXPECT_EQ(Field(4), "10");
    EXPECT_EQ(Field(6), "800");
    EXPECT_EQ(Ctrl<wxChoice>(0)->GetSelection(), 0);
    EXPECT_EQ(panel->DrawCount(), 1);   // the queued first preview
    EXPECT_FALSE(m_pFrame->IsModified());
    // Null shows only the unit and sizes, and no export.
    EXPECT_TRUE(Shown(1));
    EXPECT_TRUE(Shown(2));
    EXPECT_FALSE(Shown(6));
    EXPECT_FALSE(Shown(24));
    EXPECT_FALSE(m_pFrame->m_pPanelWO->FindWindow(wxID_OK)->IsEnabled());

    // Already open: nothing, no second prompt.
    wxCommandEvent again(wxEVT_MENU, ENebCmd::MeshWexlo);
    m_pFrame->OnMeshWexlo(again);
    EXPECT_EQ(m_Choices.size(), 1u);

    // A size of 200 doubles the model; the host's close (as Read and File > Close do) shows it
    // at scale 1 again.
    Enter(2, "200");
    EXPECT_DOUBLE_EQ(panel->Model().modelScale, 2);
    EXPECT_EQ(Field(3), "100");
    EXPECT_EQ(Shown().x1 - Shown().x0, 200.0f);
    m_pFrame->CloseSidePanel();
    Pump();
    EXPECT_EQ(m_pFrame->m_pPanelWO, nullptr);
    EXPECT_FALSE(m_pFrame->m_pSplitter->IsSplit());
    EXPECT_EQ(Shown(), CCube<float>(0, 0, 0, 100, 50, 10));
    EXPECT_FALSE(m_pFrame->IsModified());

    // Cancel keeps the unit and values of the file exactly (the last panel saved millimetres).
    SWOSettings inch;
    inch.WO_UNIT = 4;
    inch.WO_SHEET_W = 31.5;
    ASSERT_TRUE(SaveWOSettings(SettingFilePath(), inch));
    panel = Open(-1);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Settings().WO_UNIT, 4);
    EXPECT_EQ(panel->Settings().WO_SHEET_W, 31.5);
    EXPECT_EQ(Field(6), "31.5");

    // "&Close" restores the display and empties the slot; File > Close after another opening.
    wxCommandEvent close(wxEVT_BUTTON, wxID_CANCEL);
    panel->OnCancel(close);
    Pump();
    EXPECT_EQ(m_pFrame->m_pPanelWO, nullptr);
    EXPECT_EQ(m_pFrame->GetSidePanel(), nullptr);
    ASSERT_NE(Open(-1), nullptr);
    wxCommandEvent fileClose(wxEVT_MENU, wxID_CLOSE);
    m_pFrame->OnFileClose(fileClose);
    Pump();
    EXPECT_EQ(m_pFrame->m_pPanelWO, nullptr);

    // An empty window has no mesh: the message, no panel.
    m_Boxes.clear();
    m_ChoiceAnswers.clear();
    wxCommandEvent open(wxEVT_MENU, ENebCmd::MeshWexlo);
    m_pFrame->OnMeshWexlo(open);
    Pump();
    EXPECT_EQ(m_pFrame->m_pPanelWO, nullptr);
    EXPECT_FALSE(m_Boxes.empty());
    EXPECT_FALSE(m_pFrame->m_pSplitter->IsSplit());
}

TEST_F(NebFabPanel, MethodUnitAndTypedValues)
{
    // 4000 long against sheets of 3.2: Stack asks to downsize; Yes goes back to Null.
    SWOSettings stored;
    stored.WO_SLOT_T = 2;
    Window(stored, CCube<float>(0, 0, 0, 4000, 100, 100));
    Panel_WO* panel = Open(3);
    ASSERT_NE(panel, nullptr);
    m_Answers.push_back(wxYES);
    Choose(0, WO_Stack);
    ASSERT_EQ(m_Boxes.size(), 1u);
    EXPECT_EQ(m_Boxes[0].caption, "Wexlo");
    EXPECT_NE(m_Boxes[0].message.Find("Would you like to downsize it?"), wxNOT_FOUND);
    Pump();
    EXPECT_EQ(panel->Settings().WO_METHOD, WO_Null);
    EXPECT_EQ(Ctrl<wxChoice>(0)->GetSelection(), 0);
    EXPECT_EQ(m_pFrame->m_NebFile.NebCount(), 1);

    // A smaller model: Stack without a question; its rows show.
    m_Boxes.clear();
    Enter(2, "200");
    EXPECT_TRUE(m_Boxes.empty());
    Choose(0, WO_Stack);
    EXPECT_TRUE(m_Boxes.empty());
    EXPECT_EQ(panel->Settings().WO_METHOD, WO_Stack);
    EXPECT_TRUE(Shown(6));
    EXPECT_TRUE(Shown(18));
    EXPECT_FALSE(Shown(19));
    EXPECT_TRUE(m_pFrame->m_pPanelWO->FindWindow(wxID_OK)->IsEnabled());
    EXPECT_FALSE(m_pFrame->IsModified());

    // A refused sheet width: its message, the width in force, no preview.
    const int draws = panel->DrawCount();
    Enter(6, "0");
    ASSERT_EQ(m_Boxes.size(), 1u);
    EXPECT_EQ(m_Boxes[0].message, "Sheet width must be > 0.");
    EXPECT_EQ(Field(6), "800");
    EXPECT_EQ(panel->DrawCount(), draws);

    // Millimetres to centimetres and back: the sheet 80, then 800 exactly; the model keeps its
    // size (200 mm is 20 cm).
    Choose(1, 2);
    EXPECT_EQ(Field(6), "80");
    EXPECT_EQ(Field(2), "20");
    EXPECT_DOUBLE_EQ(panel->Settings().WO_RELIEF_T, 10);
    Choose(1, 3);
    EXPECT_EQ(panel->Settings().WO_SHEET_W, 800);
    EXPECT_EQ(Field(2), "200");

    // Hash pulls a tolerance of 2 below half the sheet; Wireframe lets the layers go to 0.
    EXPECT_EQ(Field(19), "2");
    Choose(0, WO_Hash);
    EXPECT_NEAR(panel->Settings().WO_SLOT_T, 1.568, 1e-12);
    EXPECT_EQ(Field(19), "1.57");
    Choose(0, WO_Wireframe);
    Spin(26, 0);
    EXPECT_EQ(panel->Settings().WO_X_LAYER, 0);
    EXPECT_EQ(Ctrl<wxSpinCtrl>(26)->GetMin(), 0);
    Choose(0, WO_Hash);
    EXPECT_EQ(panel->Settings().WO_X_LAYER, 1);

    // Built straight on a mesh: the caller's mesh is emptied; an empty mesh has size 0. Destroyed
    // without the window's close, the panel leaves the document as the last preview left it.
    m_pFrame->ClosePanel_WO();
    Pump();
    const int figures = m_pFrame->m_NebFile.NebCount();
    for (bool empty : {false, true}) {
        std::vector<float> tri(108);
        CCube<float>(1, 2, 3, 4, 6, 8).GetTri(tri.data());
        CMesh<float> mesh;
        if (!empty) {
            ASSERT_TRUE(mesh.SetMesh(tri.data(), int(tri.size()), nullptr));
        }
        m_ChoiceAnswers.push_back(-1);
        auto* direct = new Panel_WO(m_pFrame->m_pSplitter, m_pFrame, "direct", &mesh);
        EXPECT_TRUE(mesh.IsEmpty());
        EXPECT_EQ(direct->ModelSize(), empty ? 0.0 : 5.0);
        EXPECT_EQ(direct->Model().mesh.BoundingCube(), empty ? CCube<float>() : CCube<float>(0, 0, 0, 3, 4, 5));
        direct->Destroy();
        Pump();
        EXPECT_EQ(m_pFrame->m_NebFile.NebCount(), figures);
    }
}

TEST_F(NebFabPanel, HandlersKeepTheirValuesRowsAndPreviewsInStep)
{
    SWOSettings stored;
    stored.WO_METHOD = WO_Relief;
    stored.WO_BASE_T = 0;
    stored.WO_WSRC = 4;
    stored.WO_WSACT = 3;
    stored.WO_AMP[1] = 0.25f;
    stored.WO_WS[1][0] = -0.125f;
    Window(stored, CCube<float>(0, 0, 0, 60, 40, 20));
    Panel_WO* panel = Open(3);
    ASSERT_NE(panel, nullptr);

    // Relief: double sided disables the negative directions and computes both maps.
    Click(39);
    for (int id : {35, 36, 37})
        EXPECT_FALSE(m_pFrame->m_pPanelWO->Control(id)->IsEnabled()) << id;
    ASSERT_GT(panel->Model().reliefHeight[1].Width(), 0);
    // Negative and back: every value ends as itself less the map's former minimum.
    const CImg2D<float> before = panel->Model().reliefHeight[0];
    float low = before.Ptr()[0];
    for (int64_t i = 0; i < int64_t(before.Width()) * before.Height(); ++i)
        low = std::min(low, before.Ptr()[i]);
    Click(41);
    EXPECT_TRUE(m_pFrame->m_pPanelWO->Control(44)->IsEnabled());
    EXPECT_TRUE(m_pFrame->m_pPanelWO->Control(109)->IsEnabled());
    EXPECT_FALSE(m_pFrame->m_pPanelWO->Control(46)->IsEnabled());
    Click(40);
    EXPECT_FALSE(m_pFrame->m_pPanelWO->Control(44)->IsEnabled());
    EXPECT_FALSE(m_pFrame->m_pPanelWO->Control(109)->IsEnabled());
    const CImg2D<float>& after = panel->Model().reliefHeight[0];
    ASSERT_EQ(after.Width(), before.Width());
    for (int64_t i = 0; i < int64_t(before.Width()) * before.Height(); i += 97)
        EXPECT_FLOAT_EQ(after.Ptr()[i], before.Ptr()[i] - low);

    // Module: the dowel relabels the connector rows and shows the dowel size.
    Choose(0, WO_Module);
    Click(51);
    EXPECT_TRUE(Shown(57));
    EXPECT_NE(wxWindow::FindWindowByLabel("Dowel depth/w", panel), nullptr);
    EXPECT_NE(wxWindow::FindWindowByLabel("Dowel shape", panel), nullptr);
    EXPECT_EQ(wxWindow::FindWindowByLabel("Plug shape", panel), nullptr);

    // Wave: four sources with the fourth active; two sources make the second active and load it.
    Choose(0, WO_Wave);
    EXPECT_EQ(Ctrl<wxSpinCtrl>(99)->GetValue(), 4);
    auto* phase = Ctrl<wxSlider>(106);
    phase->SetValue(9);
    wxScrollEvent phaseEvent(wxEVT_SCROLL_CHANGED, 106, 9);
    panel->OnPhase(phaseEvent);
    EXPECT_FLOAT_EQ(panel->Settings().WO_PHASE, 0.25f);
    Spin(98, 2);
    EXPECT_EQ(panel->Settings().WO_WSACT, 1);
    EXPECT_EQ(Ctrl<wxSpinCtrl>(99)->GetValue(), 2);
    EXPECT_EQ(Ctrl<wxSlider>(103)->GetValue(), 3);    // amplitude 0.25
    EXPECT_EQ(Ctrl<wxSlider>(100)->GetValue(), 87);   // x -0.125
    EXPECT_EQ(phase->GetValue(), 9);                   // one phase for all sources
    Spin(98, 3);
    EXPECT_EQ(Ctrl<wxSpinCtrl>(99)->GetMax(), 3);
    EXPECT_EQ(panel->Settings().WO_WSACT, 1);

    // A drag of 50 thumb steps: every value stored, fewer previews, the last one drawn.
    auto* amplitude = Ctrl<wxSlider>(103);
    const int draws = panel->DrawCount();
    for (int step = 0; step < 50; ++step) {
        const int position = 1 + step % 10;
        amplitude->SetValue(position);
        wxScrollEvent* event = new wxScrollEvent(wxEVT_SCROLL_THUMBTRACK, 103, position);
        event->SetEventObject(amplitude);
        wxQueueEvent(panel, event);
    }
    amplitude->SetValue(7);
    wxScrollEvent* last = new wxScrollEvent(wxEVT_SCROLL_THUMBTRACK, 103, 7);
    wxQueueEvent(panel, last);
    Pump();
    EXPECT_FLOAT_EQ(panel->Settings().WO_AMP[1], 0.7f);
    EXPECT_GE(panel->DrawCount(), draws + 1);
    EXPECT_LT(panel->DrawCount(), draws + 51);
    const int drawn = panel->DrawCount();
    SWOSettings saved;
    ASSERT_TRUE(ReadWOSettings(SettingFilePath(), &saved));
    EXPECT_FLOAT_EQ(saved.WO_AMP[1], 0.7f);   // the last preview saved the last value

    // Text size changes the figures and saves without a preview; wire thickness and nesting
    // draw nothing.
    Spin(30, 8);
    EXPECT_EQ(panel->DrawCount(), drawn);
    m_pFrame->m_NebFile.SetSel(0);
    EXPECT_FLOAT_EQ(m_pFrame->m_NebFile.Get3DTextSize(), 0.08f);
    ASSERT_TRUE(ReadWOSettings(SettingFilePath(), &saved));
    EXPECT_FLOAT_EQ(saved.WO_TXTSIZE, 0.08f);
    Spin(113, 5);
    Choose(114, 0);
    EXPECT_EQ(panel->DrawCount(), drawn);
    ASSERT_TRUE(ReadWOSettings(SettingFilePath(), &saved));
    EXPECT_EQ(saved.WO_NESTING, 0);
    EXPECT_EQ(saved.WO_WIRET, 5);   // saved with the nesting
}

TEST_F(NebFabPanel, ExportWritesNewFoldersAndRaisesTheSheets)
{
    QOR::Test::TempFolder dir("wexlo_fabpanel");
    ASSERT_TRUE(dir.Ok());
    SWOSettings stored;
    stored.WO_METHOD = WO_Stack;
    stored.WO_SHEET_W = 200;
    stored.WO_SHEET_H = 150;
    Window(stored, CCube<float>(0, 0, 0, 60, 40, 20));
    m_pFrame->SetTitle("pa:rt");
    Panel_WO* panel = Open(3);
    ASSERT_NE(panel, nullptr);
    const int vyWindows = VY().GetFrameCount();

    // A width typed and not committed: OK refuses it and exports with the one in force.
    Ctrl<wxTextCtrl>(6)->ChangeValue("0");
    m_DirAnswers.push_back(wxString(dir.path.wstring()));
    m_DirAnswers.push_back(wxString(dir.path.wstring()));
    wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
    panel->OnOk(ok);
    panel->OnOk(ok);
    Pump();
    ASSERT_GE(m_Boxes.size(), 2u);
    EXPECT_EQ(m_Boxes[0].message, "Sheet width must be > 0.");
    EXPECT_EQ(Field(6), "200");
    std::vector<std::filesystem::path> folders;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path))
        folders.push_back(entry.path());
    ASSERT_EQ(folders.size(), 2u);   // a second export never writes into the first
    for (const auto& folder : folders) {
        EXPECT_EQ(folder.filename().string().rfind("pa-rt_Stack_", 0), 0u) << folder;
        EXPECT_TRUE(std::filesystem::exists(folder / "pa-rt_Asm3D.nbs"));
        EXPECT_TRUE(std::filesystem::exists(folder / "pa-rt_Readme.txt"));
        EXPECT_TRUE(std::filesystem::exists(folder / "pa-rt_STL"));
        CNebFile reopened;
        EXPECT_TRUE(reopened.Open((folder / "pa-rt_Asm3D.nbs").wstring().c_str()));
    }
    EXPECT_EQ(VY().GetFrameCount(), vyWindows + 2);   // the sheets of each export
    EXPECT_NE(m_Boxes.back().message.Find("pa-rt_Readme.txt"), wxNOT_FOUND);
    EXPECT_EQ(m_pFrame->m_pPanelWO, panel);   // the panel stays

    // A parent that cannot hold a folder: said, nothing written.
    m_Boxes.clear();
    std::ofstream(dir.Path("file")) << "x";
    m_DirAnswers.push_back(wxString(dir.WPath("file")));
    panel->OnOk(ok);
    ASSERT_EQ(m_Boxes.size(), 1u);
    EXPECT_NE(m_Boxes[0].message.Find("Failed to create the export folder"), wxNOT_FOUND);

    // Cancelled folder chooser: nothing.
    m_Boxes.clear();
    panel->OnOk(ok);
    EXPECT_TRUE(m_Boxes.empty());
}

namespace {

// Notes a count (the window's paints) at the moment a progress dialog is destroyed.
class CProgressGone : public wxEventFilter {
public:
    explicit CProgressGone(const int* count) : m_count(count) { wxEvtHandler::AddFilter(this); }
    ~CProgressGone() override { wxEvtHandler::RemoveFilter(this); }
    int FilterEvent(wxEvent& event) override
    {
        // The destroy event comes from the window's base destructor, where the dialog is known
        // only by its address.
        wxObject* object = event.GetEventObject();
        if (dynamic_cast<wxGenericProgressDialog*>(object))
            m_dialog = object;
        else if (event.GetEventType() == wxEVT_DESTROY && object && object == m_dialog)
            m_atGone = *m_count;
        return Event_Skip;
    }
    int m_atGone = -1;

private:
    const int* m_count;
    wxObject* m_dialog = nullptr;
};

}  // namespace

// The export's real progress dialog goes before its summary shows, and the window it covered is
// painted by then: the summary neither waits behind that paint nor shows over stale pixels.
TEST_F(NebFabPanel, TheExportsProgressGoesAndTheWindowIsPaintedBeforeItsSummary)
{
    QOR::Test::TempFolder dir("wexlo_fabpanel");
    ASSERT_TRUE(dir.Ok());
    SWOSettings stored;
    stored.WO_METHOD = WO_Stack;
    stored.WO_SHEET_W = 200;
    stored.WO_SHEET_H = 150;
    Window(stored, CCube<float>(0, 0, 0, 60, 40, 20));
    Panel_WO* panel = Open(3);
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(m_pFrame->m_pView, nullptr);
    // The window outlives this body: its paint handler keeps the count alive.
    const auto paints = std::make_shared<int>(0);
    m_pFrame->m_pView->Bind(wxEVT_PAINT, [paints](wxPaintEvent& event) {
        ++*paints;
        event.Skip();
    });
    int paintsAtSummary = -1;
    bool progressAtSummary = false;
    const FShellProgress keptProgress = SetShellProgress(nullptr);
    const FShellMessageBox keptBox = SetShellMessageBox([&](const wxString&, const wxString&, long, wxWindow*) {
        paintsAtSummary = *paints;
        for (wxWindow* window : wxTopLevelWindows)
            if (dynamic_cast<wxGenericProgressDialog*>(window) && window->IsShown())
                progressAtSummary = true;
        return wxOK;
    });
    {
        CProgressGone gone(paints.get());
        m_DirAnswers.push_back(wxString(dir.path.wstring()));
        wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
        panel->OnOk(ok);
        SetShellMessageBox(keptBox);
        SetShellProgress(keptProgress);
        ASSERT_GE(gone.m_atGone, 0);   // the dialog was shown and went
        EXPECT_FALSE(progressAtSummary);
        EXPECT_GT(paintsAtSummary, gone.m_atGone);
    }
}

// Module counts its parts and times only while it exports: after the export the Measure box shows
// the figures its readme writes.
TEST_F(NebFabPanel, ModuleExportFillsTheMeasureBoxWithTheReadmesFigures)
{
    QOR::Test::TempFolder dir("wexlo_fabpanel");
    ASSERT_TRUE(dir.Ok());
    SWOSettings stored;
    stored.WO_METHOD = WO_Module;
    stored.WO_PRINTER_D = 100;
    stored.WO_PRINTER_Z = 100;
    Window(stored, CCube<float>(0, 0, 0, 250, 150, 180));
    Panel_WO* panel = Open(3);   // millimetres
    ASSERT_NE(panel, nullptr);
    for (int k = 0; k < 4; ++k)
        EXPECT_TRUE(panel->MeasureText(k).empty()) << k;

    m_DirAnswers.push_back(wxString(dir.path.wstring()));
    wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
    panel->OnOk(ok);
    Pump();
    std::vector<std::filesystem::path> readmes;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path))
        if (entry.path().filename() == "part_Readme.txt")
            readmes.push_back(entry.path());
    ASSERT_EQ(readmes.size(), 1u);
    std::ifstream in(readmes[0]);
    std::map<std::string, std::string> figures;
    for (std::string line; std::getline(in, line);)
        for (const char* name : {"Parts:", "Machine time:", "Assembly time:", "Total time:"})
            if (line.rfind(name, 0) == 0) {
                const size_t value = line.find_first_not_of(' ', std::strlen(name));
                figures[name] = value == std::string::npos ? std::string() : line.substr(value);
            }
    ASSERT_EQ(figures.size(), 4u);
    EXPECT_GT(std::stoi(figures["Parts:"]), 1);
    EXPECT_FALSE(figures["Total time:"].empty());
    const char* names[4] = {"Parts:", "Machine time:", "Assembly time:", "Total time:"};
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(panel->MeasureText(k).utf8_string(), figures[names[k]]) << names[k];
}

// A settings file whose spin model thickness the panel would refuse typed: the panel opens with
// the field held to its rule (the log names the key), and the same value typed is refused with
// the rule's message, the held value kept.
TEST_F(NebFabPanel, AHostileSettingsLineIsHeldAndTheSameValueTypedIsRefused)
{
    SWOSettings stored;
    stored.WO_METHOD = WO_Spin;
    Window(stored, CCube<float>(0, 0, 0, 20, 60, 100));
    {
        std::ofstream(std::filesystem::path(SettingFilePath()), std::ios::app) << "WO_MT 0\n";
    }
    CReportCapture capture;
    Panel_WO* panel = Open(3);
    ASSERT_NE(panel, nullptr);
    bool logged = false;
    for (const SReportLine& line : capture.Lines())
        logged |= line.function == "ReadWOSettings" && line.message.rfind("WO_MT: 0 breaks its rule", 0) == 0;
    EXPECT_TRUE(logged);
    EXPECT_EQ(panel->Settings().WO_MT, 20);
    EXPECT_EQ(Field(89), "20");
    m_Boxes.clear();
    Enter(89, "0");
    ASSERT_EQ(m_Boxes.size(), 1u);
    EXPECT_EQ(m_Boxes[0].message, "Model thickness must be > 0.");
    EXPECT_EQ(Field(89), "20");
    EXPECT_EQ(panel->Settings().WO_MT, 20);
}
