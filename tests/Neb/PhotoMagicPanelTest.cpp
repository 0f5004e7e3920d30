// The photo-magic panel in a window: its slot, construction from the settings file, the handlers
// of its boxes and options, the photo handler and the export.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/spinctrl.h>
#include <wx/splitter.h>
#include <wx/textctrl.h>

#include "Figure/NebFile.h"
#include "Foundation/ExternalTools.h"
#include "Foundation/TempFiles.h"
#include "Neb/NEBApp.h"
#include "Neb/NEBFrame.h"
#include "Neb/NebCommandIds.h"
#include "Neb/PhotoMagic/Panel_PM.h"
#include "PictureLoader.h"
#include "SettingFile.h"
#include "Shell/ShellFixture.h"
#include "ShellDialogs.h"
#include "VY/DispToolkitWx.h"

using namespace QOR;

namespace {

// Another kind of side panel, open before the photo-magic panel.
class CPMStandInPanel : public wxPanel {
public:
    CPMStandInPanel(wxSplitterWindow* parent, CNEBFrame*) : wxPanel(parent) {}
};

class NebPhotoMagicPanel : public CShellTest {
protected:
    void SetUp() override
    {
        CShellTest::SetUp();
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxInitAllImageHandlers();
        InstallPictureLoader();
        InstallDispToolkit();   // the photo reader of the program
        ASSERT_TRUE(m_Folder.Ok());
    }
    void TearDown() override
    {
        SetShellFontChooser(FShellFontChooser());
        CShellTest::TearDown();
    }

    // A window with the panel opened on the stored settings (none: the file removed), before
    // its queued first preview.
    Panel_PM* Open(const SPMParams* stored)
    {
        std::filesystem::remove(std::filesystem::path(SettingFilePath()));
        if (stored) {
            EXPECT_TRUE(SavePMSetting(SettingFilePath(), *stored));
        }
        if (!m_pFrame) {
            m_pFrame = Neb().CreateFrame();
            Pump();
        }
        wxCommandEvent event(wxEVT_MENU, ENebCmd::FileCreatePhotomagic);
        m_pFrame->OnFileCreatePhotomagic(event);
        return m_pFrame->m_pPanelPM;
    }

    Panel_PM* Panel() { return m_pFrame->m_pPanelPM; }
    wxWindow* Control(int id) { return Panel()->FindWindow(id); }
    wxTextCtrl* Box(int id) { return dynamic_cast<wxTextCtrl*>(Control(id)); }

    void Enter(int id, const wxString& text)
    {
        Box(id)->ChangeValue(text);
        wxCommandEvent event(wxEVT_TEXT_ENTER, id);
        Panel()->OnTextEnter(event);
    }
    // Sets a radio button and reports it as the toolkit does.
    void Click(int id, void (Panel_PM::*handler)(wxCommandEvent&))
    {
        dynamic_cast<wxRadioButton*>(Control(id))->SetValue(true);
        wxCommandEvent event(wxEVT_RADIOBUTTON, id);
        (Panel()->*handler)(event);
    }
    void Choose(int id, int selection, void (Panel_PM::*handler)(wxCommandEvent&))
    {
        dynamic_cast<wxChoice*>(Control(id))->SetSelection(selection);
        wxCommandEvent event(wxEVT_CHOICE, id);
        (Panel()->*handler)(event);
    }
    void Spin(int id, int value, void (Panel_PM::*handler)(wxSpinEvent&))
    {
        dynamic_cast<wxSpinCtrl*>(Control(id))->SetValue(value);
        wxSpinEvent event(wxEVT_SPINCTRL, id);
        (Panel()->*handler)(event);
    }
    void Button(int id, void (Panel_PM::*handler)(wxCommandEvent&))
    {
        wxCommandEvent event(wxEVT_BUTTON, id);
        (Panel()->*handler)(event);
    }

    // The settings file's lines of the panel's keys.
    static std::vector<std::string> PMLines()
    {
        std::vector<std::string> lines;
        std::ifstream in{std::filesystem::path(SettingFilePath())};
        for (std::string line; std::getline(in, line);)
            if (line.rfind("PM_", 0) == 0)
                lines.push_back(line);
        return lines;
    }

    std::vector<wxString> Messages() const
    {
        std::vector<wxString> out;
        for (const SShownBox& box : m_Boxes)
            out.push_back(box.message);
        return out;
    }

    CNEBFrame* m_pFrame = nullptr;
    CPMStandInPanel* m_pOther = nullptr;
    QOR::Test::TempFolder m_Folder{"wexlo-pm-panel"};
};

// A w x h picture of a bright disc on black, as a PNG file.
std::string PMWriteDisc(const QOR::Test::TempFolder& folder, const std::string& name, int w, int h)
{
    wxImage img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool in = (x - w / 2) * (x - w / 2) + (y - h / 2) * (y - h / 2) < (h / 3) * (h / 3);
            const unsigned char v = in ? 230 : 10;
            img.SetRGB(x, y, v, v, v);
        }
    const std::string path = folder.Path(name).string();
    EXPECT_TRUE(img.SaveFile(path, wxBITMAP_TYPE_PNG));
    return path;
}

void PMExpectClosedSTL(const std::filesystem::path& stl)
{
    ASSERT_TRUE(std::filesystem::exists(stl)) << stl;
    if (QOR::Test::HaveTool(QOR::Test::kAdmeshProbe)) {
        EXPECT_TRUE(QOR::Test::CheckSTL(stl).Closed()) << stl;
    }
}

}  // namespace

TEST_F(NebPhotoMagicPanel, OpensInItsSlotFromTheSettingsAndClosesWithTheWindowsCommands)
{
    m_pFrame = Neb().CreateFrame();
    Pump();
    ASSERT_NE(m_pFrame->OpenSidePanel(&m_pOther), nullptr);
    Panel_PM* panel = Open(nullptr);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(m_pOther, nullptr) << "the other kind closes first";
    EXPECT_EQ(m_pFrame->GetSidePanel(), panel);
    EXPECT_EQ(m_pFrame->m_pSplitter->GetWindow1(), panel);

    // Before the queued method event: the defaults, every group, the enabling of the settings.
    struct Shown { int id; const char* text; };
    const Shown shown[] = {
        {PMIdBalMX, "100"}, {PMIdBalMZ, "100"}, {PMIdBalEX, "1"}, {PMIdCutW, "40"}, {PMIdCutD, "10"},
        {PMIdCutID, "7"}, {PMIdCutIC, "5"}, {PMIdCutBL, "0.5"}, {PMIdCutWT, "2"}, {PMIdCutBW, "4"},
        {PMIdCutBT, "4"}, {PMIdPatCL, "0.2"}, {PMIdPuzCH, "0.2"}, {PMIdReso, "0.1"}, {PMIdTol, "0"},
        {PMIdCutText, ""},
    };
    for (const Shown& s : shown)
        EXPECT_EQ(Box(s.id)->GetValue(), s.text) << s.id;
    EXPECT_EQ(dynamic_cast<wxSpinCtrl*>(Control(PMIdTxtSize))->GetValue(), 5);
    EXPECT_EQ(dynamic_cast<wxChoice*>(Control(PMIdMethod))->GetStringSelection(), "Cutter");
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(panel->FaceText(k), "Arial");
    EXPECT_EQ(panel->FileSizeText(), "0");
    EXPECT_EQ(panel->GroupsShown(), unsigned(PMGroupAll));
    for (const SPMEnabled& rule : PMEnableRules(SPMParams()))
        EXPECT_EQ(Control(rule.id)->IsEnabled(), rule.enabled) << rule.id;

    // The first preview: only the Cutter's groups; no photo, so an empty scene and no message.
    Pump();
    EXPECT_EQ(panel->GroupsShown(), PMGroupsShown(1));
    EXPECT_EQ(panel->FileSizeText(), "80 B");
    EXPECT_FALSE(Control(wxID_OK)->IsEnabled());
    EXPECT_TRUE(m_Boxes.empty());
    EXPECT_EQ(PMLines().size(), 60u);

    // Opening again does nothing; a figure read into the window leaves the panel open.
    wxCommandEvent again(wxEVT_MENU, ENebCmd::FileCreatePhotomagic);
    m_pFrame->OnFileCreatePhotomagic(again);
    EXPECT_EQ(Panel(), panel);
    const float y[3] = {0, 1, 0};
    ASSERT_TRUE(m_pFrame->Read(NebCurve, y, 3, y, 3, y, 0, nullptr, 0, true));
    EXPECT_EQ(Panel(), panel);
    m_pFrame->SetModified(false);
    wxCommandEvent close(wxEVT_MENU, wxID_CLOSE);
    m_pFrame->OnFileClose(close);
    Pump();
    EXPECT_EQ(Panel(), nullptr);
    EXPECT_FALSE(m_pFrame->m_pSplitter->IsSplit());

    // Stored values: a method beyond the list, values shown by the panel's rule, the text size.
    SPMParams stored;
    stored.m_method = 9;
    stored.m_balMX = 150.4;
    stored.m_balMZ = 12.345;
    stored.m_balEX = 100.4;
    stored.m_txtSize = 0.07f;
    stored.m_cutPH = false;
    stored.m_extBT = 0;
    panel = Open(&stored);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(dynamic_cast<wxChoice*>(Control(PMIdMethod))->GetStringSelection(), "Puzzle");
    EXPECT_EQ(Box(PMIdBalMX)->GetValue(), "150");
    EXPECT_EQ(Box(PMIdBalMZ)->GetValue(), "12.3");
    EXPECT_EQ(Box(PMIdBalEX)->GetValue(), "100");
    EXPECT_EQ(dynamic_cast<wxSpinCtrl*>(Control(PMIdTxtSize))->GetValue(), 7);
    EXPECT_TRUE(dynamic_cast<wxRadioButton*>(Control(PMIdCutTextMode))->GetValue());
    EXPECT_TRUE(Control(PMIdCutFont)->IsEnabled());
    EXPECT_FALSE(Control(PMIdExtBC)->IsEnabled());
    Pump();
    EXPECT_EQ(panel->GroupsShown(), PMGroupsShown(6));

    // "&Close" clears the canvas message and the panel goes.
    m_pFrame->SetMessage("a message");
    Button(wxID_CANCEL, &Panel_PM::OnCancel);
    Pump();
    EXPECT_EQ(Panel(), nullptr);
    stored.m_method = -2;
    ASSERT_NE(Open(&stored), nullptr);
    EXPECT_EQ(dynamic_cast<wxChoice*>(Control(PMIdMethod))->GetStringSelection(), "Balloon");
}

TEST_F(NebPhotoMagicPanel, BoxesAndOptionsKeepModelAndControlsInStep)
{
    ASSERT_NE(Open(nullptr), nullptr);
    Pump();
    const SPMParams& p = Panel()->Model().p;

    // A refused number: its message in the panel's box, the box shows the value in force.
    Enter(PMIdCutW, "12abc");
    ASSERT_EQ(m_Boxes.size(), 1u);
    EXPECT_EQ(m_Boxes[0].message, "Width in X must be > 0.");
    EXPECT_EQ(m_Boxes[0].caption, "Photo magic");
    EXPECT_EQ(Box(PMIdCutW)->GetValue(), "40");
    // Walls that do not nest go back, boxes and model alike; the width accepted before stays.
    Box(PMIdCutW)->ChangeValue("30");
    Enter(PMIdCutBL, "2");
    EXPECT_EQ(Messages().back(), "Blade wall must be < Cutter wall.");
    EXPECT_EQ(Box(PMIdCutBL)->GetValue(), "0.5");
    EXPECT_EQ(p.m_cutBL, 0.5);
    EXPECT_EQ(p.m_cutW, 30);

    // A radio already set does nothing: no redraw, so no settings file.
    std::filesystem::remove(std::filesystem::path(SettingFilePath()));
    Click(PMIdCutFlipYes, &Panel_PM::OnCutFlip);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(SettingFilePath())));
    Click(PMIdCutFlipNo, &Panel_PM::OnCutFlip);
    EXPECT_FALSE(p.m_cutFL);
    EXPECT_EQ(PMLines().size(), 60u);

    // The inner pattern enables its four controls and disables them again.
    const int inner[4] = {PMIdCutID, PMIdCutIC, PMIdCutBaseHYes, PMIdCutBaseHNo};
    Click(PMIdCutInnerYes, &Panel_PM::OnCutInner);
    for (int id : inner)
        EXPECT_TRUE(Control(id)->IsEnabled()) << id;
    Click(PMIdCutInnerNo, &Panel_PM::OnCutInner);
    for (int id : inner)
        EXPECT_FALSE(Control(id)->IsEnabled()) << id;

    // The cutter from typed text through the toolkit's text: a previewed figure to save.
    Click(PMIdCutTextMode, &Panel_PM::OnCutPhTx);
    EXPECT_TRUE(Control(PMIdCutText)->IsEnabled());
    Enter(PMIdCutText, "Ob");
    EXPECT_EQ(m_pFrame->m_NebFile.NebCount(), 1);
    EXPECT_NE(Panel()->FileSizeText(), "80 B");
    EXPECT_TRUE(Control(wxID_OK)->IsEnabled());
    EXPECT_FALSE(m_pFrame->IsModified());

    // The font chooser: a cancel changes nothing; a long face is stored cut to 31 characters.
    wxFont answer;
    SetShellFontChooser([&answer](wxWindow*, const wxFont&, const wxString&) { return answer; });
    Button(PMIdCutFont, &Panel_PM::OnCutFont);
    EXPECT_STREQ(Panel()->Model().fontCut.szFace, "Arial");
    const std::string face40(40, 'F');
    answer = wxFont(wxFontInfo(14).FaceName(face40));
    Button(PMIdCutFont, &Panel_PM::OnCutFont);
    const std::string stored = Panel()->Model().fontCut.szFace;
    EXPECT_EQ(stored.size(), 31u);
    EXPECT_EQ(Panel()->FaceText(0), wxString(stored));

    // Extrusion from text: the face, support and base; text size 5 % reaches every figure and
    // the selection stays.
    Choose(PMIdMethod, 2, &Panel_PM::OnMethod);
    EXPECT_EQ(Panel()->GroupsShown(), PMGroupsShown(2));
    Click(PMIdExtTextMode, &Panel_PM::OnExtPhTx);
    Enter(PMIdExtText, "Key");
    CNebFile& doc = m_pFrame->m_NebFile;
    ASSERT_GE(doc.NebCount(), 2);
    doc.SetSel(0);
    Spin(PMIdTxtSize, 5, &Panel_PM::OnTextSize);
    EXPECT_EQ(doc.GetSel(), 0);
    for (int i = 0; i < doc.NebCount(); ++i) {
        doc.SetSel(i);
        EXPECT_FLOAT_EQ(doc.Get3DTextSize(), 0.05f);
    }
    EXPECT_EQ(PMLines().back(), "PM_TXTSIZE 0.05000000075");
    // Positive without base: no clearance; Negative enables it.
    Enter(PMIdExtBT, "0");
    EXPECT_FALSE(Control(PMIdExtBC)->IsEnabled());
    Click(PMIdExtNeg, &Panel_PM::OnExtPosNeg);
    EXPECT_TRUE(Control(PMIdExtBC)->IsEnabled());

    // Pillar patterns: Sine needs the depth, Circle does not; the views are orthographic.
    Choose(PMIdMethod, 5, &Panel_PM::OnMethod);
    Choose(PMIdPilPat, 4, &Panel_PM::OnPilPat);
    EXPECT_TRUE(Control(PMIdPilD)->IsEnabled());
    Choose(PMIdPilPat, 1, &Panel_PM::OnPilPat);
    EXPECT_FALSE(Control(PMIdPilD)->IsEnabled());
    EXPECT_TRUE(doc.GetSharedInfo().bOrthoProj);
    EXPECT_EQ(Messages().size(), 2u) << "no other box was shown";
}

TEST_F(NebPhotoMagicPanel, PhotosAreChosenAndModelsExportedIntoNewFolders)
{
    const std::string cat = PMWriteDisc(m_Folder, "cat.png", 60, 48);
    const std::string dog = PMWriteDisc(m_Folder, "dog.png", 40, 40);
    const std::string bad = m_Folder.Path("bad.png").string();
    { std::ofstream(bad) << "not a picture"; }
    ASSERT_NE(Open(nullptr), nullptr);
    Pump();
    const CPMPanelModel& model = Panel()->Model();

    // An unreadable first file is logged, the second opens and names the photos, a third is not
    // tried; the cutter switches to its photo.
    m_FileAnswers.push_back(wxArrayString());
    for (const std::string& path : {bad, cat, dog})
        m_FileAnswers.back().Add(path);
    Button(PMIdBrowse, &Panel_PM::OnPhoto);
    ASSERT_EQ(model.photos.size(), 1u);
    EXPECT_EQ(model.photoName, L"cat");
    ASSERT_NE(m_pLog, nullptr);
    EXPECT_TRUE(m_pLog->Has(wxLOG_Error, "Failed to open: " + bad));
    EXPECT_FALSE(model.cutBound.empty());
    EXPECT_GT(m_pFrame->m_NebFile.NebCount(), 0);
    // Cancelled: everything stays.
    Button(PMIdBrowse, &Panel_PM::OnPhoto);
    EXPECT_EQ(model.photoName, L"cat");
    EXPECT_FALSE(model.cutBound.empty());

    // The cookie cutter exports its STL, the document and the report into a folder of its own;
    // the second export within the same second gets a new folder.
    m_DirAnswers.push_back(m_Folder.path.string());
    m_DirAnswers.push_back(m_Folder.path.string());
    Button(wxID_OK, &Panel_PM::OnOk);
    Button(wxID_OK, &Panel_PM::OnOk);
    std::vector<std::filesystem::path> folders;
    for (const auto& entry : std::filesystem::directory_iterator(m_Folder.path))
        if (entry.is_directory() && entry.path().filename().string().rfind("cat_PM_Cutter_", 0) == 0)
            folders.push_back(entry.path());
    ASSERT_EQ(folders.size(), 2u);
    ASSERT_FALSE(m_Boxes.empty());
    EXPECT_TRUE(m_Boxes.back().message.StartsWith("Saved to ")) << m_Boxes.back().message;
    EXPECT_NE(m_Boxes.back().message.Find("\ncat_Cutter.stl"), wxNOT_FOUND);
    // Cancelled at once: no file, and the folder made for them goes.
    m_nProgressAbortAt = int(m_ProgressSteps.size());
    m_DirAnswers.push_back(m_Folder.path.string());
    Button(wxID_OK, &Panel_PM::OnOk);
    m_nProgressAbortAt = -1;
    EXPECT_EQ(m_Boxes.back().message, "Saving was cancelled. Nothing was written.");
    int made = 0;
    for (const auto& entry : std::filesystem::directory_iterator(m_Folder.path))
        made += entry.is_directory() && entry.path().filename().string().rfind("cat_PM_Cutter_", 0) == 0;
    EXPECT_EQ(made, 2);
    for (const auto& folder : folders) {
        PMExpectClosedSTL(folder / "cat_Cutter.stl");
        EXPECT_TRUE(std::filesystem::exists(folder / "cat_Cutter.obj"));
        EXPECT_TRUE(std::filesystem::exists(folder / "cat_Extrusion.txt"));
        CNebFile reopened;
        EXPECT_TRUE(reopened.Open((folder / "Wexlo_Model.nbs").wstring().c_str()));
        EXPECT_EQ(reopened.NebCount(), 1);
    }
    // A folder that cannot be made is said, nothing else is written.
    m_DirAnswers.push_back(m_Folder.Path("missing/deeper").string());
    Button(wxID_OK, &Panel_PM::OnOk);
    ASSERT_FALSE(m_Boxes.empty());
    EXPECT_EQ(m_Boxes.back().message.BeforeFirst('\n'), "Failed to create the export folder.");

    // A text outline of the cutter survives new photos chosen while the balloon is shown.
    Click(PMIdCutTextMode, &Panel_PM::OnCutPhTx);
    Enter(PMIdCutText, "I");
    const size_t outlines = model.cutBound.size();
    ASSERT_GT(outlines, 0u);
    Choose(PMIdMethod, 0, &Panel_PM::OnMethod);
    EXPECT_FALSE(model.bal.rims.empty());
    m_FileAnswers.push_back(wxArrayString());
    m_FileAnswers.back().Add(dog);
    Button(PMIdBrowse, &Panel_PM::OnPhoto);
    EXPECT_EQ(model.photoName, L"dog");
    EXPECT_FALSE(model.p.m_cutPH);
    EXPECT_EQ(model.cutBound.size(), outlines);
    EXPECT_FALSE(model.bal.rims.empty());

    // Morphing with one photo says it needs two; the text morph runs with its progress answered.
    Choose(PMIdMethod, 3, &Panel_PM::OnMethod);
    m_Boxes.clear();
    m_ProgressSteps.clear();   // the saves above went under their own
    m_FileAnswers.push_back(wxArrayString());
    m_FileAnswers.back().Add(cat);
    Button(PMIdBrowse, &Panel_PM::OnPhoto);
    EXPECT_EQ(Messages(), std::vector<wxString>({"Morphing requires two photos."}));
    EXPECT_TRUE(model.mor.soup.empty());
    Click(PMIdMorTextMode, &Panel_PM::OnMorPhTx);
    Box(PMIdMorText1)->ChangeValue("AB");
    Enter(PMIdMorText2, "CD");
    EXPECT_FALSE(model.mor.soup.empty());
    EXPECT_TRUE(m_pFrame->m_NebFile.GetSharedInfo().bOrthoProj);
    ASSERT_FALSE(m_ProgressSteps.empty());
    EXPECT_EQ(m_ProgressSteps[0].message, "Letter 1");

    // The key ring from typed text: a "Text" folder whose STL is closed.
    Choose(PMIdMethod, 2, &Panel_PM::OnMethod);
    Click(PMIdExtTextMode, &Panel_PM::OnExtPhTx);
    Enter(PMIdExtKH, "4");
    Enter(PMIdExtText, "Key");
    m_DirAnswers.push_back(m_Folder.path.string());
    Button(wxID_OK, &Panel_PM::OnOk);
    bool found = false;
    for (const auto& entry : std::filesystem::directory_iterator(m_Folder.path))
        if (entry.path().filename().string().rfind("Text_PM_Extru_", 0) == 0) {
            found = true;
            PMExpectClosedSTL(entry.path() / "Text_Extrusion.stl");
            EXPECT_TRUE(std::filesystem::exists(entry.path() / "Wexlo_Model.nbs"));
            EXPECT_TRUE(std::filesystem::exists(entry.path() / "Text_Extrusion.txt"));
        }
    EXPECT_TRUE(found);
}
