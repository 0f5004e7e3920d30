// The mesh split panel in a window: its slot, construction with the unit prompt, the handlers'
// validation and the export into a new window.
#include <filesystem>
#include <fstream>
#include <vector>

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/spinctrl.h>
#include <wx/splitter.h>
#include <wx/textctrl.h>

#include "Figure/NebFile.h"
#include "Foundation/ExternalTools.h"
#include "Foundation/Report.h"
#include "Foundation/TempFiles.h"
#include "Neb/NEBApp.h"
#include "Neb/NEBFrame.h"
#include "Neb/NebCommandIds.h"
#include "Neb/Split/Panel_SP.h"
#include "SettingFile.h"
#include "Shell/ShellFixture.h"
#include "ShellDialogs.h"

using namespace QOR;

namespace {

class NebSplitPanel : public CShellTest {
protected:
    // A window titled "part" holding a box from (10, -5, 3) to (40, 15, 8), with the panel's
    // settings stored as given (and moreLines after them), and the panel opened with the unit
    // answer.
    Panel_SP* Open(const SSplitSettings& stored, int unitAnswer, const char* moreLines = "")
    {
        EXPECT_TRUE(SaveSplitSettings(SettingFilePath(), stored));
        std::ofstream(std::filesystem::path(SettingFilePath()), std::ios::app) << moreLines;
        m_pFrame = Neb().CreateFrame();
        std::vector<float> tri(108);
        CCube<float>(10, -5, 3, 40, 15, 8).GetTri(tri.data());
        EXPECT_TRUE(m_pFrame->m_NebFile.ReadTri(tri.data(), int(tri.size()), nullptr));
        m_pFrame->SynScene();
        m_pFrame->SetTitle("part");
        m_pFrame->SetModified(false);
        Pump();
        m_ChoiceAnswers.push_back(unitAnswer);
        wxCommandEvent event(wxEVT_MENU, ENebCmd::MeshSplit);
        m_pFrame->OnMeshSplit(event);
        Pump();
        return m_pFrame->m_pPanelSP;
    }

    wxTextCtrl* Box(int id) { return dynamic_cast<wxTextCtrl*>(m_pFrame->m_pPanelSP->FindWindow(id)); }

    void Enter(int id)
    {
        wxCommandEvent event(wxEVT_TEXT_ENTER, id);
        m_pFrame->m_pPanelSP->OnTextEnter(event);
    }

    bool HasPreview() const
    {
        const CNebFile& doc = m_pFrame->m_NebFile;
        return doc.NebCount() == 2 && doc.GetNebType(1) == NebPlate;
    }

    CNEBFrame* m_pFrame = nullptr;
};

}  // namespace

TEST_F(NebSplitPanel, OpensInItsSlotShowsThePreviewAndRestoresOnClose)
{
    SSplitSettings stored;
    stored.m_dowelSize = 5;
    Panel_SP* panel = Open(stored, 2);  // centimetres
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(m_Choices.size(), 1u);
    EXPECT_EQ(m_Choices[0].second, 3);  // millimetres preselected
    EXPECT_DOUBLE_EQ(panel->Settings().m_dowelSize, 0.5);
    EXPECT_EQ(panel->Settings().m_unit, 2);
    const CCube<float> box = panel->Mesh().BoundingCube();
    EXPECT_EQ(box, CCube<float>(0, 0, 0, 30, 20, 5));
    EXPECT_EQ(Box(2)->GetValue(), "30");
    EXPECT_EQ(Box(3)->GetValue(), "20");
    EXPECT_EQ(Box(4)->GetValue(), "5");
    EXPECT_EQ(Box(46)->GetValue(), "0.5");
    EXPECT_EQ(m_pFrame->GetSidePanel(), panel);
    EXPECT_EQ(m_pFrame->m_pSplitter->GetWindow1(), panel);
    EXPECT_TRUE(HasPreview());
    EXPECT_FALSE(m_pFrame->IsModified());
    EXPECT_EQ(m_pFrame->m_NebFile.GetSurfColorTable(), 11);

    // Already open: nothing, no second prompt.
    wxCommandEvent again(wxEVT_MENU, ENebCmd::MeshSplit);
    m_pFrame->OnMeshSplit(again);
    EXPECT_EQ(m_Choices.size(), 1u);

    // The host closes the panel before another opens, and on Read and File > Close.
    m_pFrame->CloseSidePanel();
    Pump();
    EXPECT_EQ(m_pFrame->m_pPanelSP, nullptr);
    EXPECT_EQ(m_pFrame->m_NebFile.NebCount(), 1);
    for (int a = 0; a < 3; ++a)
        EXPECT_TRUE(m_pFrame->m_NebFile.IsAutoLimitEnabled(a));

    // Opened again on the model left in the window, then File > Close empties the slot.
    m_ChoiceAnswers.push_back(-1);
    m_pFrame->OnMeshSplit(again);
    Pump();
    ASSERT_NE(m_pFrame->m_pPanelSP, nullptr);
    EXPECT_TRUE(HasPreview());
    wxCommandEvent close(wxEVT_MENU, wxID_CLOSE);
    m_pFrame->OnFileClose(close);
    Pump();
    EXPECT_EQ(m_pFrame->m_pPanelSP, nullptr);
    EXPECT_EQ(m_pFrame->GetSidePanel(), nullptr);
    EXPECT_FALSE(m_pFrame->m_pSplitter->IsSplit());
}

TEST_F(NebSplitPanel, RefusedValuesShowTheirMessageAndTheValueInForce)
{
    SSplitSettings stored;
    stored.m_secX = 3;
    stored.m_secY = 1;
    stored.m_secZ = 4;
    Panel_SP* panel = Open(stored, -1);  // Cancel: the stored unit
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Offsets(0).size(), 2u);
    EXPECT_EQ(panel->Offsets(1).size(), 0u);
    EXPECT_EQ(panel->Offsets(2).size(), 3u);

    struct Case { int id; const char* typed; const char* message; const char* shown; };
    const Case cases[] = {
        {2, "0", "Model size X must be > 0.", "30"},
        {3, "word", "Model size Y must be > 0.", "20"},
        {6, "1.5", "B must be between -1 and 1.", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        m_Boxes.clear();
        Box(5)->ChangeValue("0.5");
        Box(c.id)->ChangeValue(c.typed);
        Enter(c.id);
        ASSERT_EQ(m_Boxes.size(), 1u);
        EXPECT_EQ(m_Boxes[0].message, c.message);
        EXPECT_EQ(m_Boxes[0].caption, "Split");
        EXPECT_EQ(Box(c.id)->GetValue(), c.shown);
    }
    EXPECT_FLOAT_EQ(panel->Settings().m_a, 0.5f);  // read before B stopped the pass
    EXPECT_FLOAT_EQ(panel->Settings().m_b, 0.0f);

    // Sections 3 -> 5 -> 2 along X keep the first offsets.
    auto* spin = dynamic_cast<wxSpinCtrl*>(panel->FindWindow(22));
    ASSERT_NE(spin, nullptr);
    for (int n : {5, 2}) {
        spin->SetValue(n);
        wxSpinEvent event(wxEVT_SPINCTRL, 22);
        panel->OnSecX(event);
        EXPECT_EQ(panel->Offsets(0).size(), size_t(n - 1));
    }

    // Millimetres to centimetres: the numbers shrink, the model keeps its size.
    auto* unit = dynamic_cast<wxChoice*>(panel->FindWindow(1));
    unit->SetSelection(2);
    wxCommandEvent unitEvent(wxEVT_CHOICE, 1);
    panel->OnUnit(unitEvent);
    EXPECT_DOUBLE_EQ(panel->Scale(), 0.1);
    EXPECT_EQ(Box(2)->GetValue(), "3");
    EXPECT_EQ(Box(4)->GetValue(), "0.5");
    EXPECT_TRUE(HasPreview());
}

TEST_F(NebSplitPanel, GridSplitExportsPartsIntoANewWindowsBatch)
{
    QOR::Test::TempFolder dir;
    ASSERT_TRUE(dir.Ok());
    SSplitSettings stored;
    stored.m_method = 2;
    stored.m_secX = stored.m_secY = stored.m_secZ = 2;
    stored.m_plugDepth = 0;
    Panel_SP* panel = Open(stored, 3);
    ASSERT_NE(panel, nullptr);
    const int windows = Neb().GetFrameCount();
    m_DirAnswers.push_back(wxString(dir.path.wstring()));
    wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
    panel->OnOk(ok);
    Pump();
    ASSERT_EQ(Neb().GetFrameCount(), windows + 1);
    CNEBFrame* assembly = Neb().GetFramePtr(Neb().GetFrameCount() - 1);
    ASSERT_EQ(assembly->m_vBatch.size(), 9u);
    EXPECT_EQ(std::filesystem::path(assembly->m_vBatch[0].ToStdWstring()).filename(), "AllInOne.nbs");
    EXPECT_EQ(assembly->m_NebFile.NebCount(), 8);
    for (size_t k = 1; k < assembly->m_vBatch.size(); ++k) {
        const std::filesystem::path part = assembly->m_vBatch[k].ToStdWstring();
        EXPECT_TRUE(std::filesystem::exists(part));
        EXPECT_EQ(part.extension(), ".stl");
        if (QOR::Test::HaveTool(QOR::Test::kAdmeshProbe)) {
            EXPECT_TRUE(QOR::Test::CheckSTL(part).Closed());
        }
    }
    EXPECT_TRUE(HasPreview());  // the panel stays as it was
    CNebFile reopened;
    ASSERT_TRUE(reopened.Open(assembly->m_vBatch[0].ToStdWstring().c_str()));
    EXPECT_EQ(reopened.NebCount(), 8);
    EXPECT_EQ(assembly->m_nBatchIdx, 0);
    // The closing message names the folder and its files.
    ASSERT_FALSE(m_Boxes.empty());
    const std::filesystem::path folder = std::filesystem::path(assembly->m_vBatch[0].ToStdWstring()).parent_path();
    EXPECT_TRUE(m_Boxes.back().message.StartsWith("Saved to " + wxString(folder.wstring()) + ":\nAllInOne.nbd\nAllInOne.nbs\n"))
        << m_Boxes.back().message;

    // Cancelled at once: the cut is made, then nothing is written and no window opens.
    m_Boxes.clear();
    m_nProgressAbortAt = int(m_ProgressSteps.size());
    m_DirAnswers.push_back(wxString(dir.path.wstring()));
    panel->OnOk(ok);
    m_nProgressAbortAt = -1;
    Pump();
    EXPECT_EQ(Neb().GetFrameCount(), windows + 1);
    ASSERT_EQ(m_Boxes.size(), 1u);
    EXPECT_EQ(m_Boxes[0].message, "Saving was cancelled. Nothing was written.");
    int folders = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path))
        folders += entry.is_directory();
    EXPECT_EQ(folders, 1);

    // A grid of one cell cannot be cut: the message, nothing written.
    auto* spin = dynamic_cast<wxSpinCtrl*>(panel->FindWindow(22));
    for (int id : {22, 23, 24}) {
        spin = dynamic_cast<wxSpinCtrl*>(panel->FindWindow(id));
        spin->SetValue(1);
        wxSpinEvent event(wxEVT_SPINCTRL, id);
        if (id == 22) panel->OnSecX(event);
        else if (id == 23) panel->OnSecY(event);
        else panel->OnSecZ(event);
    }
    m_Boxes.clear();
    m_DirAnswers.push_back(wxString(dir.path.wstring()));
    panel->OnOk(ok);
    ASSERT_EQ(m_Boxes.size(), 1u);
    EXPECT_EQ(m_Boxes[0].message, "Failed to split the mesh object.");
    EXPECT_EQ(Neb().GetFrameCount(), windows + 1);
}

// The progress of the cut and the parts stands while they are made and is gone before any
// message about them (a note that stood there came up beside the message's OK).
TEST_F(NebSplitPanel, TheProgressGoesBeforeAnyMessage)
{
    QOR::Test::TempFolder dir;
    ASSERT_TRUE(dir.Ok());
    SSplitSettings stored;
    stored.m_method = 2;
    stored.m_secX = stored.m_secY = stored.m_secZ = 1;  // one cell: nothing to cut
    Panel_SP* panel = Open(stored, 3);
    ASSERT_NE(panel, nullptr);
    // Every other window shown when a message box comes up.
    std::vector<wxString> alsoShown;
    FShellMessageBox answer = SetShellMessageBox(nullptr);
    SetShellMessageBox([&](const wxString& message, const wxString& caption, long style, wxWindow* parent) {
        for (wxWindow* window : wxTopLevelWindows)
            if (window->IsShown() && !dynamic_cast<CNEBFrame*>(window) &&
                !(App().m_pLogWindow && window == App().m_pLogWindow->GetFrame()))
                alsoShown.push_back(window->GetClassInfo()->GetClassName());
        return answer(message, caption, style, parent);
    });
    const std::filesystem::path file = dir.path / "a file";
    QOR::Test::WriteBytes(file.wstring(), "not a folder");
    struct Case {
        const char* parent;
        int cells;
        const char* message;
    };
    const Case cases[] = {
        {"", 1, "Failed to split the mesh object."},
        {"a file", 2, "Failed to create the export folder."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        for (int id : {22, 23, 24}) {
            dynamic_cast<wxSpinCtrl*>(panel->FindWindow(id))->SetValue(c.cells);
            wxSpinEvent event(wxEVT_SPINCTRL, id);
            if (id == 22) panel->OnSecX(event);
            else if (id == 23) panel->OnSecY(event);
            else panel->OnSecZ(event);
        }
        m_Boxes.clear();
        alsoShown.clear();
        m_DirAnswers.push_back(wxString((dir.path / c.parent).wstring()));
        wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
        panel->OnOk(ok);
        ASSERT_EQ(m_Boxes.size(), 1u);
        EXPECT_EQ(m_Boxes[0].message.BeforeFirst('\n'), c.message);
        // A folder that cannot be made is named, inside the chosen one.
        if (c.cells == 2) {
            EXPECT_TRUE(m_Boxes[0].message.AfterFirst('\n').StartsWith(wxString((dir.path / c.parent).wstring()) + "/"))
                << m_Boxes[0].message;
        } else {
            EXPECT_FALSE(m_Boxes[0].message.Contains("\n"));
        }
        EXPECT_TRUE(alsoShown.empty()) << alsoShown.front();
    }
}

TEST_F(NebSplitPanel, ThumbTrackStepsAreMergedIntoOnePreviewOfTheLast)
{
    SSplitSettings stored;  // plane z = D
    Panel_SP* panel = Open(stored, 3);
    ASSERT_NE(panel, nullptr);
    for (int position : {150, 180, 200}) {
        wxScrollEvent event(wxEVT_SCROLL_THUMBTRACK, 12, position);
        panel->OnScroll(event);
    }
    EXPECT_FLOAT_EQ(panel->Settings().m_d, 1.0f);
    EXPECT_EQ(Box(8)->GetValue(), "1");
    Pump();
    ASSERT_TRUE(HasPreview());
    // The plate lies at the top of the box: z 5, stored second of each point (figure order).
    const CNebFile& doc = m_pFrame->m_NebFile;
    const float* x = reinterpret_cast<const float*>(doc.XPtr(1));
    EXPECT_FLOAT_EQ(x[1], 5.0f);

    // "&Close": the preview goes, the axes take automatic limits, the slot is emptied.
    wxCommandEvent close(wxEVT_BUTTON, wxID_CANCEL);
    panel->OnCancel(close);
    Pump();
    EXPECT_EQ(m_pFrame->m_pPanelSP, nullptr);
    EXPECT_EQ(m_pFrame->GetSidePanel(), nullptr);
    EXPECT_EQ(m_pFrame->m_NebFile.NebCount(), 1);
    for (int a = 0; a < 3; ++a)
        EXPECT_TRUE(m_pFrame->m_NebFile.IsAutoLimitEnabled(a));
}

TEST_F(NebSplitPanel, ControlsFollowTheMethodRegionStaggerAndCutKind)
{
    SSplitSettings stored;
    stored.m_region = true;
    stored.m_closedCut = false;
    stored.m_radDir = 0;
    Panel_SP* panel = Open(stored, 3);
    ASSERT_NE(panel, nullptr);
    auto window = [panel](int id) { return panel->FindWindow(id); };
    // Region on: D disabled, the region rows shown; open cut: connectors disabled.
    EXPECT_FALSE(window(8)->IsEnabled());
    EXPECT_FALSE(window(12)->IsEnabled());
    EXPECT_TRUE(window(14)->IsShown());
    for (int id : {39, 40, 41, 42, 43, 44, 45, 46, 47})
        EXPECT_FALSE(window(id)->IsEnabled()) << id;
    EXPECT_EQ(m_pFrame->m_NebFile.GetNebType(1), NebPlate);

    auto* region = dynamic_cast<wxCheckBox*>(window(13));
    region->SetValue(false);
    wxCommandEvent regionEvent(wxEVT_CHECKBOX, 13);
    panel->OnRegion(regionEvent);
    EXPECT_TRUE(window(8)->IsEnabled());
    EXPECT_FALSE(window(14)->IsShown());

    auto* closed = dynamic_cast<wxRadioButton*>(window(38));
    closed->SetValue(true);
    wxCommandEvent cutEvent(wxEVT_RADIOBUTTON, 38);
    panel->OnOCCut(cutEvent);
    for (int id : {39, 40, 41, 42, 43, 44, 45, 46, 47})
        EXPECT_TRUE(window(id)->IsEnabled()) << id;

    // Grid: one section along the adjusted axis disables the plane adjustment; stagger hides it.
    auto* method = dynamic_cast<wxChoice*>(window(0));
    method->SetSelection(2);
    wxCommandEvent methodEvent(wxEVT_CHOICE, 0);
    panel->OnMethod(methodEvent);
    EXPECT_TRUE(window(22)->IsShown());
    EXPECT_FALSE(window(5)->IsShown());
    auto* adjDir = dynamic_cast<wxChoice*>(window(26));
    adjDir->SetSelection(2);  // Z has one section
    wxCommandEvent adjEvent(wxEVT_CHOICE, 26);
    panel->OnAdjDir(adjEvent);
    EXPECT_FALSE(window(27)->IsEnabled());
    EXPECT_FALSE(window(28)->IsEnabled());
    EXPECT_FALSE(window(29)->IsEnabled());
    auto* stagger = dynamic_cast<wxCheckBox*>(window(25));
    stagger->SetValue(true);
    wxCommandEvent staggerEvent(wxEVT_CHECKBOX, 25);
    panel->OnStagger(staggerEvent);
    EXPECT_FALSE(window(27)->IsShown());
    stagger->SetValue(false);
    panel->OnStagger(staggerEvent);
    EXPECT_TRUE(window(27)->IsShown());

    // Radial: the centre labels name the two other axes; centres outside -1..1 are taken.
    method->SetSelection(3);
    panel->OnMethod(methodEvent);
    Box(35)->ChangeValue("1.5");
    Box(36)->ChangeValue("-2");
    Box(34)->ChangeValue("ten");
    Enter(35);
    EXPECT_DOUBLE_EQ(panel->Settings().m_rcx, 1.5);
    EXPECT_DOUBLE_EQ(panel->Settings().m_rcy, -2);
    EXPECT_EQ(Box(34)->GetValue(), "0");  // a word shows the value in force again
    EXPECT_TRUE(m_Boxes.empty());
    auto* axisZ = dynamic_cast<wxRadioButton*>(window(32));
    axisZ->SetValue(true);
    wxCommandEvent radEvent(wxEVT_RADIOBUTTON, 32);
    panel->OnRadDir(radEvent);
    EXPECT_EQ(panel->Settings().m_radDir, 2);
}

// A settings file with a dowel size the panel refuses typed: the panel opens with the size held to
// its rule (the log names the key), and the same size typed is refused with the rule's message.
TEST_F(NebSplitPanel, AHostileDowelSizeOfTheFileIsHeldAndRefusedTyped)
{
    SSplitSettings stored;
    stored.m_plug = false;
    CReportCapture capture;
    Panel_SP* panel = Open(stored, -1, "WO_DOWEL 0\n");
    ASSERT_NE(panel, nullptr);
    bool logged = false;
    for (const SReportLine& line : capture.Lines())
        logged |= line.function == "ReadSplitSettings" && line.message.rfind("WO_DOWEL: 0 breaks its rule", 0) == 0;
    EXPECT_TRUE(logged);
    EXPECT_EQ(panel->Settings().m_dowelSize, 5);
    EXPECT_EQ(Box(46)->GetValue(), "5");
    m_Boxes.clear();
    Box(46)->ChangeValue("0");
    Enter(46);
    ASSERT_EQ(m_Boxes.size(), 1u);
    EXPECT_EQ(m_Boxes[0].message, "Dowel size must be > 0.");
    EXPECT_EQ(Box(46)->GetValue(), "5");
    EXPECT_EQ(panel->Settings().m_dowelSize, 5);
}
