// The lithophane panel in a window: its slot, the controls mapped to the record, refused values,
// photos, the backlight, the colour chooser and "Save model".
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/splitter.h>
#include <wx/textctrl.h>

#include "Display/FltImg.h"
#include "Figure/NebFile.h"
#include "Foundation/Report.h"
#include "Foundation/TempFiles.h"
#include "Mesh/StlFile.h"
#include "Neb/Litho/Panel_LP.h"
#include "Neb/NEBApp.h"
#include "Neb/NEBFrame.h"
#include "Neb/NEBView.h"
#include "Neb/NebCommandIds.h"
#include "Neb/NebJob.h"
#include "Scene/MeshCheck.h"
#include "SettingFile.h"
#include "ShellDialogs.h"
#include "Shell/ShellFixture.h"

using namespace QOR;

namespace {

class NebLithoPanel : public CShellTest {
protected:
    void SetUp() override
    {
        CShellTest::SetUp();
        // Every step of a long job is answered by the progress handler, however quick the job.
        CNebJob::SetShowDelay(0);
        m_Kept = SetShellColourChooser([this](wxWindow*, const wxColour& initial, const wxString& caption) {
            m_ColourCaptions.push_back(caption);
            m_ColourInitial.push_back(initial);
            if (m_ColourAnswers.empty())
                return wxColour();
            const wxColour answer = m_ColourAnswers.front();
            m_ColourAnswers.erase(m_ColourAnswers.begin());
            return answer;
        });
    }
    void TearDown() override
    {
        SetShellColourChooser(m_Kept);
        CNebJob::SetShowDelay(0.5);
        CShellTest::TearDown();
    }
    // The figure's vertex floats.
    std::vector<float> Vertices(int i) const
    {
        const CNebFile& doc = m_pFrame->m_NebFile;
        const float* v = reinterpret_cast<const float*>(doc.XPtr(i));
        return std::vector<float>(v, v + size_t(doc.XByteSize(i)) / sizeof(float));
    }
    // The export folders of the flat shape in the test's folder, and the files of a folder.
    std::vector<std::filesystem::path> ExportFolders() const
    {
        std::vector<std::filesystem::path> folders;
        for (const auto& entry : std::filesystem::directory_iterator(m_Folder.path))
            if (entry.is_directory() && entry.path().filename().string().find("_LP_Flat_") != std::string::npos)
                folders.push_back(entry.path());
        return folders;
    }
    std::vector<std::string> FilesIn(const std::filesystem::path& folder) const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Sizes that draw quickly; the rest as given.
    static SLithoParams Fast()
    {
        SLithoParams p;
        p.m_resolution = 0.5;
        p.m_modelX = p.m_modelY = p.m_modelZ = 24;
        p.m_modelDiameter = 30;
        p.m_topDiameter = 20;
        p.m_bottomDiameter = 28;
        p.m_baseLength = 8;
        p.m_baseThick = 3;
        p.m_socketDiameter = 8;
        p.m_socketHeight = 5;
        p.m_extraSpace = 0.5;
        p.m_arcAngle = 120;
        return p;
    }

    Panel_LP* Open(CNEBFrame* frame)
    {
        wxCommandEvent event(wxEVT_MENU, ENebCmd::FileCreateLithophane);
        frame->OnFileCreateLithophane(event);
        Pump();
        return frame->m_pPanelLP;
    }

    // Sends a control's event through the panel's event table.
    void Send(wxEvent& event)
    {
        Panel()->GetEventHandler()->ProcessEvent(event);
    }
    void Choose(int id, int selection)
    {
        dynamic_cast<wxChoice*>(Panel()->FindWindow(id))->SetSelection(selection);
        wxCommandEvent event(wxEVT_CHOICE, id);
        Send(event);
    }
    void Radio(int id)
    {
        dynamic_cast<wxRadioButton*>(Panel()->FindWindow(id))->SetValue(true);
        wxCommandEvent event(wxEVT_RADIOBUTTON, id);
        Send(event);
    }
    void Type(int id, const char* text)
    {
        Box(id)->ChangeValue(text);
        wxCommandEvent event(wxEVT_TEXT_ENTER, id);
        Send(event);
    }
    void Button(int id)
    {
        wxCommandEvent event(wxEVT_BUTTON, id);
        Send(event);
    }
    void Slide(int id, int value)
    {
        dynamic_cast<wxSlider*>(Panel()->FindWindow(id))->SetValue(value);
        wxScrollEvent event(wxEVT_SCROLL_CHANGED, id, value);
        Send(event);
    }
    wxTextCtrl* Box(int id) { return dynamic_cast<wxTextCtrl*>(Panel()->FindWindow(id)); }
    Panel_LP* Panel() { return m_pFrame->m_pPanelLP; }
    int Figure(const std::string& name) const
    {
        for (int i = 0; i < m_pFrame->m_NebFile.NebCount(); ++i)
            if (m_pFrame->m_NebFile.GetNebName(i) == name)
                return i;
        return -1;
    }
    // The highest vertex height of figure i.
    float Top(int i) const
    {
        const CNebFile& doc = m_pFrame->m_NebFile;
        const float* v = reinterpret_cast<const float*>(doc.XPtr(i));
        float top = -1e30f;
        for (size_t k = 1; k < size_t(doc.XByteSize(i)) / sizeof(float); k += 3)
            top = std::max(top, v[k]);
        return top;
    }
    wxString Photo(const char* name, int w, int h)
    {
        CFltImg img(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                img.Data()[y * w + x] = float((x * 7 + y * 3) % 40);
        const std::wstring path = m_Folder.WPath(name);
        EXPECT_TRUE(img.Save(path.c_str()));
        return wxString(path);
    }

    QOR::Test::TempFolder m_Folder{"lithopanel"};
    CNEBFrame* m_pFrame = nullptr;
    FShellColourChooser m_Kept;
    std::vector<wxColour> m_ColourAnswers;
    std::vector<wxString> m_ColourCaptions;
    std::vector<wxColour> m_ColourInitial;
};

}  // namespace

TEST_F(NebLithoPanel, SlotOpensOnceClosesAndAsksFirst)
{
    ASSERT_TRUE(SaveLithoSetting(SettingFilePath(), Fast()));
    m_pFrame = Neb().CreateFrame();
    std::vector<float> tri(108);
    CCube<float>(0, 0, 0, 10, 10, 10).GetTri(tri.data());
    ASSERT_TRUE(m_pFrame->m_NebFile.ReadTri(tri.data(), int(tri.size()), nullptr));
    m_pFrame->SynScene();
    m_pFrame->SetModified(true);
    m_pFrame->AddToBatch("a.nbs");
    m_pFrame->AddToBatch("b.nbs");
    Pump();

    // Unsaved figures: the question comes first; Cancel keeps everything.
    m_Answers.push_back(wxCANCEL);
    EXPECT_EQ(Open(m_pFrame), nullptr);
    ASSERT_EQ(m_Boxes.size(), 1u);
    EXPECT_EQ(m_pFrame->m_vBatch.size(), 2u);
    EXPECT_EQ(m_pFrame->m_NebFile.NebCount(), 1);
    // No: the panel opens, the batch empties and the first preview replaces the figures.
    m_Answers.push_back(wxNO);
    Panel_LP* panel = Open(m_pFrame);
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(m_pFrame->m_vBatch.empty());
    EXPECT_EQ(m_pFrame->m_nBatchIdx, -1);
    EXPECT_EQ(m_pFrame->GetSidePanel(), panel);
    EXPECT_EQ(m_pFrame->m_pSplitter->GetWindow1(), panel);
    ASSERT_EQ(m_pFrame->m_NebFile.NebCount(), 1);
    EXPECT_EQ(Figure("LP_Model"), 0);
    // Again while open: nothing.
    const size_t boxes = m_Boxes.size();
    EXPECT_EQ(Open(m_pFrame), panel);
    EXPECT_EQ(m_Boxes.size(), boxes);

    // File > Close removes it; the window is empty afterwards.
    m_pFrame->SetModified(false);
    wxCommandEvent close(wxEVT_MENU, wxID_CLOSE);
    m_pFrame->OnFileClose(close);
    Pump();
    EXPECT_EQ(m_pFrame->m_pPanelLP, nullptr);
    EXPECT_EQ(m_pFrame->GetSidePanel(), nullptr);
    EXPECT_FALSE(m_pFrame->m_pSplitter->IsSplit());

    // Opened on the empty window without a question; data handed over (Read) remove it.
    ASSERT_NE(Open(m_pFrame), nullptr);
    EXPECT_EQ(m_Boxes.size(), boxes);
    const float y[3] = {1, 2, 3};
    ASSERT_TRUE(m_pFrame->Read(NebCurve, y, 3, y, 3, static_cast<const int*>(nullptr), 0, nullptr, 0, true));
    Pump();
    EXPECT_EQ(m_pFrame->m_pPanelLP, nullptr);
    EXPECT_FALSE(m_pFrame->m_pSplitter->IsSplit());

    // Another panel kind is closed first.
    m_pFrame->m_NebFile.Clear(true);
    m_pFrame->SetModified(false);
    ASSERT_TRUE(m_pFrame->m_NebFile.ReadTri(tri.data(), int(tri.size()), nullptr));
    m_pFrame->SynScene();
    m_pFrame->SetModified(false);
    m_ChoiceAnswers.push_back(-1);
    wxCommandEvent split(wxEVT_MENU, ENebCmd::MeshSplit);
    m_pFrame->OnMeshSplit(split);
    Pump();
    ASSERT_NE(m_pFrame->m_pPanelSP, nullptr);
    ASSERT_NE(Open(m_pFrame), nullptr);
    EXPECT_EQ(m_pFrame->m_pPanelSP, nullptr);
    EXPECT_EQ(m_pFrame->m_pSplitter->GetWindow1(), m_pFrame->m_pPanelLP);

    // "&Close" gives the canvas back and keeps the preview.
    Button(LPIdCancel);
    Pump();
    EXPECT_EQ(m_pFrame->m_pPanelLP, nullptr);
    EXPECT_GE(Figure("LP_Model"), 0);
}

TEST_F(NebLithoPanel, ControlsValidationPhotosAndBacklight)
{
    // Out-of-range stored values open validated; the first preview writes them back.
    SLithoParams stored = Fast();
    stored.m_minThick = 5;
    stored.m_backlightIntensity = 12;
    stored.m_topOffset = 9;
    stored.m_knotCount = 1;
    ASSERT_TRUE(SaveLithoSetting(SettingFilePath(), stored));
    m_pFrame = Neb().CreateFrame();
    Panel_LP* panel = Open(m_pFrame);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Params().m_minThick, 0.8);
    EXPECT_EQ(panel->Params().m_backlightIntensity, 9);
    EXPECT_EQ(panel->Params().m_topOffset, 5);
    EXPECT_EQ(panel->Params().m_knotCount, 3);
    EXPECT_EQ(Box(LPIdMinThick)->GetValue(), "0.8");
    EXPECT_GE(Figure("LP_Model"), 0);
    SLithoParams written;
    ASSERT_TRUE(ReadLithoSetting(SettingFilePath(), &written));
    EXPECT_EQ(written.m_minThick, 0.8);
    EXPECT_EQ(written.m_backlightIntensity, 9);

    // Rows: the flat shape's, then a dodecagon in assembly with its twelve filament buttons.
    EXPECT_TRUE(panel->RowShown(LPRowSlant));
    EXPECT_FALSE(panel->RowShown(LPRowArcAngle));
    Choose(LPIdShape, LPDodecagon);
    Radio(LPIdAssembly);
    EXPECT_FALSE(panel->Params().m_oneBody);
    EXPECT_TRUE(panel->RowShown(LPRowTolerance));
    EXPECT_FALSE(panel->RowShown(LPRowSlant));
    EXPECT_TRUE(panel->FindWindow(LPIdFilament + 11)->IsShown());
    EXPECT_GE(Figure("Face_12"), 0);
    Pump();
    EXPECT_EQ(m_pFrame->m_pSplitter->GetSashPosition(), m_pFrame->m_pSplitter->GetMinimumPaneSize());
    Choose(LPIdShape, LPFlat);
    EXPECT_TRUE(panel->FindWindow(LPIdFilament)->IsShown());
    EXPECT_FALSE(panel->FindWindow(LPIdFilament + 1)->IsShown());

    // A refused value: its message, the value in force again, no redraw (no settings written).
    std::filesystem::remove(SettingFilePath());
    m_Boxes.clear();
    Type(LPIdArcAngle, "400");
    Type(LPIdMaxThick, "0.5");
    ASSERT_EQ(m_Boxes.size(), 2u);
    EXPECT_EQ(m_Boxes[0].message, "Arc angle must be <= 360.");
    EXPECT_EQ(m_Boxes[0].caption, "Lithophane");
    EXPECT_EQ(m_Boxes[1].message, "Max thickness must be > Min thickness.");
    EXPECT_EQ(Box(LPIdArcAngle)->GetValue(), "120");
    EXPECT_EQ(Box(LPIdMaxThick)->GetValue(), "3.2");
    EXPECT_FALSE(std::filesystem::exists(SettingFilePath()));
    // Taken: Z 30 on the flat shape without a photo makes X 30 too, and redraws.
    Type(LPIdModelZ, "30");
    EXPECT_EQ(panel->Params().m_modelX, 30);
    EXPECT_EQ(Box(LPIdModelX)->GetValue(), "30");
    EXPECT_TRUE(std::filesystem::exists(SettingFilePath()));

    // Photos: an unreadable one is logged and skipped, the next gives the name and the aspect.
    m_FileAnswers.push_back(wxArrayString());
    m_FileAnswers.back().Add(wxString(m_Folder.WPath("missing.flt")));
    m_FileAnswers.back().Add(Photo("cat.flt", 40, 30));
    Button(LPIdPhoto);
    EXPECT_TRUE(m_pLog->Has(wxLOG_Error, "Failed to open: "));
    ASSERT_EQ(panel->Photos().size(), 1u);
    EXPECT_EQ(panel->PhotoName(), "cat");
    EXPECT_EQ(Box(LPIdModelX)->GetValue(), "40");
    m_FileAnswers.push_back(wxArrayString(1, wxString(m_Folder.WPath("gone.flt"))));
    Button(LPIdPhoto);
    EXPECT_EQ(panel->Photos().size(), 1u);
    EXPECT_EQ(panel->PhotoName(), "cat");

    // Backlight intensity 9 -> 4: the colours as built, in place; the label follows.
    const int model = Figure("LP_Model");
    ASSERT_GE(model, 0);
    Slide(LPIdIntensity, 4);
    const std::vector<SColor>& built = panel->ColorBackup()[size_t(model)];
    const SColor* now = reinterpret_cast<const SColor*>(m_pFrame->m_NebFile.CPtr(model));
    EXPECT_TRUE(std::equal(built.begin(), built.end(), now));
    EXPECT_EQ(panel->Params().m_backlightIntensity, 4);
    // Backlight off: solid colour, the intensity row goes.
    Radio(LPIdBacklightOff);
    EXPECT_EQ(m_pFrame->m_NebFile.GetInfo(model).nSurfColorTable, -1);
    EXPECT_FALSE(panel->RowShown(LPRowIntensity));
    Radio(LPIdBacklightOn);

    // The colour chooser: a colour is taken and drawn; Cancel changes nothing.
    m_ColourAnswers.push_back(wxColour(10, 20, 30));
    Button(LPIdFilament);
    EXPECT_EQ(panel->Params().m_filamentColor[0], SColor(10, 20, 30));
    ASSERT_EQ(m_ColourCaptions.size(), 1u);
    EXPECT_EQ(m_ColourCaptions[0], "Select color");
    std::filesystem::remove(SettingFilePath());
    Button(LPIdBacklightColour);
    EXPECT_EQ(panel->Params().m_backlightColor, SColor(255, 255, 255));
    EXPECT_FALSE(std::filesystem::exists(SettingFilePath()));

    // Every shape draws from the photo; the balloon once its template is loaded.
    m_Boxes.clear();
    for (int shape = 0; shape < 11; ++shape) {
        SCOPED_TRACE(shape);
        Choose(LPIdShape, shape);
        // The prisms are still built as assemblies: faces, base and cap.
        EXPECT_GE(Figure(shape >= LPRectangle && shape <= LPDodecagon ? "Base" : "LP_Model"), 0);
    }
    Choose(LPIdShape, LPBalloon);
    EXPECT_FALSE(panel->FindWindow(LPIdPhoto)->IsEnabled());
    EXPECT_EQ(Figure("LP_Model"), -1);
    CFltImg tmpl(60, 40);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
            tmpl.Data()[y * 60 + x] = (x - 30) * (x - 30) * 4 + (y - 20) * (y - 20) * 9 <= 3000 ? 255.0f : 0.0f;
    ASSERT_TRUE(tmpl.Save(m_Folder.WPath("heart.flt").c_str()));
    m_FileAnswers.push_back(wxArrayString(1, wxString(m_Folder.WPath("heart.flt"))));
    Button(LPIdTemplate);
    EXPECT_TRUE(panel->FindWindow(LPIdPhoto)->IsEnabled());
    EXPECT_FALSE(panel->TemplateRect().IsEmpty());
    EXPECT_GE(Figure("LP_Model"), 0);
    EXPECT_TRUE(m_Boxes.empty()) << m_Boxes.front().message;

    // Closing does not write the settings.
    std::filesystem::remove(SettingFilePath());
    m_pFrame->ClosePanel_LP();
    Pump();
    EXPECT_FALSE(std::filesystem::exists(SettingFilePath()));
}

TEST_F(NebLithoPanel, HostileFileValuesOpenHeldAndLogged)
{
    // A settings file of the panel's own lines with hostile lines last (the last of a key wins):
    // the panel opens with the values the fields' rules let through, its boxes show them, the
    // log names each key and why, and the first preview writes them back.
    ASSERT_TRUE(SaveLithoSetting(SettingFilePath(), Fast()));
    {
        std::ofstream file(std::filesystem::path(SettingFilePath()), std::ios::app);
        file << "LP_RESO -1\nLP_SLANT 45\nLP_MODEL_Y nan\n";
    }
    CReportCapture capture;
    m_pFrame = Neb().CreateFrame();
    Panel_LP* panel = Open(m_pFrame);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Params().m_resolution, 0.1);
    EXPECT_EQ(panel->Params().m_slant, 30);
    EXPECT_EQ(panel->Params().m_modelY, 50);
    EXPECT_EQ(Box(LPIdResolution)->GetValue(), "0.1");
    EXPECT_EQ(dynamic_cast<wxSpinCtrl*>(panel->FindWindow(LPIdSlant))->GetValue(), 30);
    std::vector<std::string> logged;
    for (const SReportLine& line : capture.Lines())
        if (line.function == "Panel_LP::ReadSetting")
            logged.push_back(line.message);
    const std::vector<std::string> expected = {
        "LP_MODEL_Y: nan breaks its rule (Model size Y must be > 0.); 50 is used",
        "LP_RESO: -1 breaks its rule (Resolution must be > 0.); 0.1 is used",
        "LP_SLANT: 45 breaks its rule (0 to 30); 30 is used",
    };
    EXPECT_EQ(logged, expected);
    SLithoParams written;
    ASSERT_TRUE(ReadLithoSetting(SettingFilePath(), &written));
    EXPECT_EQ(written.m_resolution, 0.1);
    EXPECT_EQ(written.m_slant, 30);
}

TEST_F(NebLithoPanel, SaveModelWritesAnUprightPlateIntoANewFolder)
{
    SLithoParams stored = Fast();
    stored.m_support = true;
    ASSERT_TRUE(SaveLithoSetting(SettingFilePath(), stored));
    m_pFrame = Neb().CreateFrame();
    Panel_LP* panel = Open(m_pFrame);
    ASSERT_NE(panel, nullptr);
    m_FileAnswers.push_back(wxArrayString(1, Photo("cat.flt", 40, 30)));
    Button(LPIdPhoto);
    const int model = Figure("LP_Model");
    ASSERT_GE(model, 0);
    EXPECT_GT(std::fabs(Top(model) - 24), 0.1);   // the preview stands tilted by the slant

    m_DirAnswers.push_back(wxString(m_Folder.path.wstring()));
    Button(LPIdOk);
    const std::filesystem::path first = panel->LastExportFolder().ToStdWstring();
    EXPECT_EQ(first.parent_path(), m_Folder.path);
    EXPECT_EQ(first.filename().string().rfind("cat_LP_Flat_", 0), 0u);
    EXPECT_EQ(m_pFrame->m_pView->GetMessage(), "Print lithophane vertically for best quality.");
    EXPECT_NEAR(Top(Figure("LP_Model")), 24, 1e-3);
    for (const char* name : {"cat_Support.stl", "cat_LP_Model.stl", "cat_AllInOne.stl", "Wexlo_Model.nbs",
                             "cat_Setting.txt"})
        EXPECT_TRUE(std::filesystem::exists(first / name)) << name;
    std::vector<float> tri;
    ASSERT_TRUE(ReadSTL((first / "cat_LP_Model.stl").wstring().c_str(), &tri));
    EXPECT_TRUE(scene_test::EdgesSharedTwice(tri));

    // The closing message names the folder and what it holds.
    ASSERT_FALSE(m_Boxes.empty());
    EXPECT_EQ(m_Boxes.back().message, "Saved to " + wxString(first.wstring()) +
                                          ":\nWexlo_Model.nbd\nWexlo_Model.nbs\ncat_AllInOne.stl\ncat_LP_Model.stl"
                                          "\ncat_Setting.txt\ncat_Support.stl");

    // A refused value is said before a folder is asked for: nothing is written, and the preview,
    // already upright, is not turned twice. A second export never reuses the folder.
    Box(LPIdMinThick)->ChangeValue("0");
    m_Boxes.clear();
    m_Prompts.clear();
    Button(LPIdOk);
    ASSERT_EQ(m_Boxes.size(), 1u);
    EXPECT_EQ(m_Boxes[0].message, "Min thickness must be > 0.");
    EXPECT_TRUE(m_Prompts.empty());
    EXPECT_EQ(Box(LPIdMinThick)->GetValue(), "0.8");
    m_DirAnswers.push_back(wxString(m_Folder.path.wstring()));
    Button(LPIdOk);
    EXPECT_NE(panel->LastExportFolder().ToStdWstring(), first.wstring());
    EXPECT_NEAR(Top(Figure("LP_Model")), 24, 1e-3);
    m_Boxes.clear();
    m_DirAnswers.push_back(wxString((m_Folder.path / "gone").wstring()));
    Button(LPIdOk);
    ASSERT_EQ(m_Boxes.size(), 1u);
    EXPECT_EQ(m_Boxes[0].message.BeforeFirst('\n'), "Failed to create the export folder.");
    // The message names the folder it could not make, inside the chosen one.
    EXPECT_TRUE(m_Boxes[0].message.AfterFirst('\n').StartsWith(wxString((m_Folder.path / "gone").wstring()) + "/"))
        << m_Boxes[0].message;
    // Slant 0: the message line is cleared.
    wxSpinEvent spin(wxEVT_SPINCTRL, LPIdSlant);
    dynamic_cast<wxSpinCtrl*>(panel->FindWindow(LPIdSlant))->SetValue(0);
    Send(spin);
    m_DirAnswers.push_back(wxString(m_Folder.path.wstring()));
    Button(LPIdOk);
    EXPECT_EQ(m_pFrame->m_pView->GetMessage(), "");
}

// A refused value says which rule it breaks and shows the value in force again; "Save model"
// takes what the boxes show and refuses before it asks for a folder or writes anything.
TEST_F(NebLithoPanel, RefusedValueSaysItsRuleAndSaveModelRefusesFirst)
{
    ASSERT_TRUE(SaveLithoSetting(SettingFilePath(), Fast()));   // a dark border 4 thick over 3.2
    m_pFrame = Neb().CreateFrame();
    Panel_LP* panel = Open(m_pFrame);
    ASSERT_NE(panel, nullptr);
    const int model = Figure("LP_Model");
    ASSERT_GE(model, 0);
    const std::vector<float> preview = Vertices(model);

    m_Boxes.clear();
    Type(LPIdMaxThick, "4.5");
    ASSERT_EQ(m_Boxes.size(), 1u);
    EXPECT_EQ(m_Boxes[0].message, "Border thickness must be 5% larger than Max thickness.");
    EXPECT_EQ(m_Boxes[0].caption, "Lithophane");
    EXPECT_EQ(Box(LPIdMaxThick)->GetValue(), "3.2");
    EXPECT_EQ(panel->Params().m_maxThick, 3.2);
    ASSERT_EQ(Figure("LP_Model"), model);
    EXPECT_EQ(Vertices(model), preview);   // the preview stays

    // Typed without Enter, in a box checked for every event and in one read only when entered.
    for (const auto& [id, typed] : {std::pair<int, const char*>{LPIdMaxThick, "4.5"}, {LPIdBaseThick, "30"}}) {
        SCOPED_TRACE(typed);
        Box(id)->ChangeValue(typed);
        m_Boxes.clear();
        m_Prompts.clear();
        Button(LPIdOk);
        ASSERT_EQ(m_Boxes.size(), 1u);
        EXPECT_EQ(m_Boxes[0].message, id == LPIdMaxThick ? "Border thickness must be 5% larger than Max thickness."
                                                        : "Base thickness must be < Model size Z.");
        EXPECT_TRUE(m_Prompts.empty());
        EXPECT_TRUE(ExportFolders().empty());
        EXPECT_EQ(Box(id)->GetValue(), id == LPIdMaxThick ? "3.2" : "3");
    }
    // A value typed without Enter that holds is what is written.
    Box(LPIdBorderThick)->ChangeValue("5");
    m_DirAnswers.push_back(wxString(m_Folder.path.wstring()));
    Button(LPIdOk);
    ASSERT_EQ(ExportFolders().size(), 1u);
    EXPECT_EQ(panel->Params().m_borderThick, 5);
    std::ifstream report(ExportFolders()[0] / "_Setting.txt");
    std::string line;
    bool found = false;
    while (std::getline(report, line))
        found = found || line == "Border thickness: 5";
    EXPECT_TRUE(found);
}

// A long job runs under the progress dialog; Cancel keeps the last preview, or stops a save so
// that no file is left half written (a folder left empty goes), and the closing message names
// what was written.
TEST_F(NebLithoPanel, CancelledJobsLeaveNoPartialFile)
{
    ASSERT_TRUE(SaveLithoSetting(SettingFilePath(), Fast()));
    m_pFrame = Neb().CreateFrame();
    Panel_LP* panel = Open(m_pFrame);
    ASSERT_NE(panel, nullptr);
    const int model = Figure("LP_Model");
    ASSERT_GE(model, 0);
    const std::vector<float> plain = Vertices(model);

    // Cancelled while the model is built from a new photo: the last preview stays, and says so.
    m_FileAnswers.push_back(wxArrayString(1, Photo("cat.flt", 40, 30)));
    m_nProgressAbortAt = int(m_ProgressSteps.size()) + 1;   // the photo is read, the model is not built
    Button(LPIdPhoto);
    m_nProgressAbortAt = -1;
    EXPECT_EQ(panel->Photos().size(), 1u);
    ASSERT_EQ(Figure("LP_Model"), model);
    EXPECT_EQ(Vertices(model), plain);
    EXPECT_FALSE(panel->PreviewCurrent());
    EXPECT_EQ(m_pFrame->m_pView->GetMessage(), "The preview was cancelled.");
    ASSERT_FALSE(m_ProgressSteps.empty());
    EXPECT_EQ(m_ProgressSteps.back().title, "Lithophane");

    // A save stopped while its STL file is written, or when the figure file is to follow it.
    struct Case {
        const char* stopAt;    // the progress message at whose second update the user cancels
        std::vector<std::string> left;
        const char* message;
    };
    const Case cases[] = {
        {"Working on: cat_LP_Model.stl", {}, "Saving was cancelled. Nothing was written."},
        {"Working on: Wexlo_Model.nbs", {"cat_LP_Model.stl"},
         "Saving was cancelled. These files were written to %s:\ncat_LP_Model.stl"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stopAt);
        int seen = 0;
        const FShellProgress kept = SetShellProgress([&](const wxString&, int, int, const wxString& message) {
            return !(message == c.stopAt && ++seen == 2);
        });
        m_Boxes.clear();
        m_DirAnswers.push_back(wxString(m_Folder.path.wstring()));
        Button(LPIdOk);
        SetShellProgress(kept);
        EXPECT_EQ(seen, 2);
        ASSERT_FALSE(m_Boxes.empty());
        const std::vector<std::filesystem::path> folders = ExportFolders();
        if (c.left.empty()) {
            EXPECT_TRUE(folders.empty());
            EXPECT_EQ(m_Boxes.back().message, c.message);
        } else {
            ASSERT_EQ(folders.size(), 1u);
            EXPECT_EQ(FilesIn(folders[0]), c.left);
            EXPECT_EQ(m_Boxes.back().message, wxString::Format(c.message, wxString(folders[0].wstring())));
            std::filesystem::remove_all(folders[0]);
        }
    }
    // The model drawn once the save began is current now: a save draws nothing again.
    EXPECT_TRUE(panel->PreviewCurrent());
    EXPECT_NE(Vertices(Figure("LP_Model")), plain);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(m_Folder.path))
        EXPECT_NE(entry.path().filename().string().rfind(".~wx", 0), 0u) << entry.path();
}

// A preview cancelled before its model is built leaves the scene as it was: the window shows the
// last preview and the message from the kept frame, without rendering the scene again (which
// takes seconds for a large one).
TEST_F(NebLithoPanel, ACancelledPreviewRendersTheUnchangedSceneNoMore)
{
    ASSERT_TRUE(SaveLithoSetting(SettingFilePath(), Fast()));
    struct SKeepEveryFrame {
        double kept = CNEBView::s_dKeepFrameMs;
        SKeepEveryFrame() { CNEBView::s_dKeepFrameMs = 0; }
        ~SKeepEveryFrame() { CNEBView::s_dKeepFrameMs = kept; }
    } keepEveryFrame;
    m_pFrame = Neb().CreateFrame();
    Panel_LP* panel = Open(m_pFrame);
    ASSERT_NE(panel, nullptr);
    CNEBView* view = m_pFrame->m_pView;
    Pump();
    view->Update();
    ASSERT_TRUE(view->HasKeptFrame());
    const int renders = view->m_nRenders, keptPaints = view->m_nKeptPaints;

    m_FileAnswers.push_back(wxArrayString(1, Photo("cat.flt", 40, 30)));
    m_nProgressAbortAt = int(m_ProgressSteps.size()) + 1;
    Button(LPIdPhoto);
    m_nProgressAbortAt = -1;
    Pump();
    view->Update();
    EXPECT_EQ(view->GetMessage(), "The preview was cancelled.");
    EXPECT_EQ(view->m_nRenders, renders);
    EXPECT_GT(view->m_nKeptPaints, keptPaints);

    // A preview that is built changes the scene: it is rendered.
    m_FileAnswers.push_back(wxArrayString(1, Photo("dog.flt", 40, 30)));
    Button(LPIdPhoto);
    Pump();
    view->Update();
    EXPECT_GT(view->m_nRenders, renders);
}
