// The C library's locale under a user-interface language: numbers keep a decimal point, while
// non-ASCII file names and answers survive the program's text conversions in both windows.
#include <clocale>
#include <deque>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/toolbar.h>

#include "AboutDlg.h"
#include "Display/FltImg.h"
#include "Figure/NebFile.h"
#include "Foundation/TempFiles.h"
#include "Foundation/Token.h"
#include "Litho/LithoParams.h"
#include "Neb/Litho/LithoPanelModel.h"
#include "Neb/Litho/Panel_LP.h"
#include "Neb/NEBApp.h"
#include "Neb/NEBFrame.h"
#include "Neb/NEBView.h"
#include "Neb/NebCommandIds.h"
#include "PictureLoader.h"
#include "VY/DispToolkitWx.h"
#include "SettingFile.h"
#include "ShellFixture.h"
#include "VY/VYCommandIds.h"
#include "VY/VYFrame.h"
#include "VY/VYPrompts.h"

namespace {

class ShellLocale : public CShellTest {
protected:
    void TearDown() override
    {
        App().SetLanguage(QOR::LangEnglish);
        wxRemoveFile(wxString(SettingFilePath()));
        CShellTest::TearDown();
    }

    QOR::Test::TempFolder m_Folder{"wexlo_locale_\xc3\xa9t\xc3\xa9"};
};

wxArrayString LocaleAnswer(const std::wstring& path)
{
    wxArrayString answer;
    answer.Add(wxString(path));
    return answer;
}

}  // namespace

// German as the example: a language whose numbers would take a decimal comma and whose words
// are not ASCII.
TEST_F(ShellLocale, GermanKeepsPointNumbersAndNonAsciiNames)
{
    App().SetLanguage(QOR::LangGerman);
    ASSERT_EQ(App().m_pLocale->GetCanonicalName(), "de_DE");

    // Numbers: written and parsed with a point.
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    EXPECT_EQ(std::strtod("2.5", nullptr), 2.5);
    EXPECT_EQ(wxString::Format("%.1f", 2.5), "2.5");
    double parsed = 0;
    EXPECT_TRUE(wxString("2.5").ToDouble(&parsed));
    EXPECT_EQ(parsed, 2.5);

    // Texts: the C library converts UTF-8, so toolkit strings keep their non-ASCII letters.
    const std::string umlaut = "Messung_\xc3\xa4";
    EXPECT_EQ(wxString(umlaut.c_str()), wxString::FromUTF8(umlaut));
    EXPECT_EQ(wxString::FromUTF8(umlaut).ToStdString(), umlaut);

    // A picture with a non-ASCII name opens and saves in a VY window.
    const std::wstring picture = m_Folder.Wide(L"Messung_\u00e4.png");
    wxImage image(5, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            image.SetRGB(x, y, 40 * x, 50 * y, 60);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxInitAllImageHandlers();
    InstallPictureLoader();
    InstallDispToolkit();
    ASSERT_TRUE(image.SaveFile(wxString(picture), wxBITMAP_TYPE_PNG));
    CVYFrame* vy = VY().CreateFrame(wxEmptyString, 0, 0, 0);
    ASSERT_NE(vy, nullptr);
    std::deque<std::wstring> vyFiles = {picture, m_Folder.Wide(L"Messung_\u00e4_2.flt")};
    SVYPromptHandlers prompts;
    prompts.file = [&vyFiles](const wxString&, const wxString&, const wxString&, long) {
        wxString answer;
        if (!vyFiles.empty()) {
            answer = wxString(vyFiles.front());
            vyFiles.pop_front();
        }
        return answer;
    };
    const SVYPromptHandlers previous = SetVYPromptHandlers(prompts);
    wxCommandEvent open(wxEVT_MENU, wxID_OPEN);
    vy->GetEventHandler()->ProcessEvent(open);
    EXPECT_FALSE(vy->m_FltImg.IsEmpty());
    EXPECT_EQ(vy->GetTitle(), wxString::FromUTF8(umlaut));
    wxCommandEvent save(wxEVT_MENU, EVYCmd::FileSave);
    vy->GetEventHandler()->ProcessEvent(save);
    SetVYPromptHandlers(previous);
    EXPECT_TRUE(wxFileName::FileExists(wxString(m_Folder.Wide(L"Messung_\u00e4_2.flt"))));
    EXPECT_EQ(vy->GetTitle(), wxString::FromUTF8(umlaut + "_2"));

    // ... and in a NEB window, as a height map saved as a figure file that reads back.
    CNEBFrame* neb = Neb().CreateFrame();
    ASSERT_TRUE(neb->ReadFile(wxString(picture), false));
    EXPECT_EQ(neb->GetTitle(), wxString::FromUTF8(umlaut));
    m_FileAnswers = {LocaleAnswer(m_Folder.Wide(L"Messung_\u00e4.nbs"))};
    neb->GetEventHandler()->ProcessEvent(save);
    QOR::CNebFile reread;
    EXPECT_TRUE(reread.Open(m_Folder.Wide(L"Messung_\u00e4.nbs").c_str()));
    EXPECT_EQ(reread.NebCount(), neb->m_NebFile.NebCount());

    // Typed answers: a non-ASCII name is kept, a number typed with a point reads as such.
    m_TextAnswers = {wxString::FromUTF8("Gr\xc3\xb6\xc3\x9f" "e")};
    wxCommandEvent name(wxEVT_MENU, ENebCmd::EditName);
    neb->GetEventHandler()->ProcessEvent(name);
    EXPECT_EQ(neb->m_NebFile.GetNebName(), "Gr\xc3\xb6\xc3\x9f" "e");
    m_TextAnswers = {"0.5"};
    wxCommandEvent barWidth(wxEVT_MENU, ENebCmd::EditBarwidth);
    neb->GetEventHandler()->ProcessEvent(barWidth);
    EXPECT_EQ(neb->m_NebFile.GetBarWidth(), 0.5f);
}

// The catalogue is found in "locale" beside the executable (the tests build a small German
// one there); a language without a catalogue keeps the English texts, silently.
TEST_F(ShellLocale, CatalogueBesideTheProgramAndMissingCatalogues)
{
    CVYFrame* vy = VY().CreateFrame(wxEmptyString, 0, 0, 0);
    CNEBFrame* neb = Neb().CreateFrame();
    ASSERT_TRUE(vy && neb);
    struct Case { QOR::ELanguage language; const char* file; const char* open; const char* about; };
    const Case cases[] = {
        {QOR::LangGerman, "&Datei", "\xc3\x96" "ffnen", "\xc3\x9c" "ber"},
        {QOR::LangEnglish, "&File", "Open", "About"},
        // No catalogue of ours: the toolkit's own catalogue still names its stock labels.
        {QOR::LangCzech, nullptr, "Open", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        m_pLog->records.clear();
        App().SetLanguage(c.language);
        if (c.file) {
            EXPECT_EQ(vy->GetMenuBar()->GetMenuLabel(0), c.file);
            EXPECT_EQ(neb->GetMenuBar()->GetMenuLabel(0), c.file);
        }
        EXPECT_EQ(vy->GetToolBar()->GetToolShortHelp(wxID_OPEN), wxString::FromUTF8(c.open));
        EXPECT_EQ(neb->GetToolBar()->GetToolShortHelp(wxID_OPEN), wxString::FromUTF8(c.open));
        if (c.about) {
            Dlg_About about(vy, wxBitmap(), App().AppName());
            EXPECT_EQ(about.GetTitle(), wxString::FromUTF8(c.about));
        }
        EXPECT_FALSE(m_pLog->Has(wxLOG_Error, "")) << c.language;
        EXPECT_FALSE(m_pLog->Has(wxLOG_Warning, "")) << c.language;
    }
    EXPECT_TRUE(m_Boxes.empty());
}

// A message on the canvas follows a language switch: the lithophane panel's advice after a tilted
// plate is saved, and the frame selection's prompt.
TEST_F(ShellLocale, CanvasMessagesFollowALanguageSwitch)
{
    QOR::SLithoParams stored;
    stored.m_resolution = 0.5;
    stored.m_modelX = stored.m_modelY = stored.m_modelZ = 24;
    ASSERT_TRUE(QOR::SaveLithoSetting(SettingFilePath(), stored));
    ASSERT_GT(stored.m_slant, 0);
    CNEBFrame* frame = Neb().CreateFrame();
    wxCommandEvent open(wxEVT_MENU, ENebCmd::FileCreateLithophane);
    frame->OnFileCreateLithophane(open);
    Pump();
    Panel_LP* panel = frame->m_pPanelLP;
    ASSERT_NE(panel, nullptr);
    QOR::CFltImg photo(20, 15);
    for (int k = 0; k < 20 * 15; ++k)
        photo.Data()[k] = float(k % 40);
    const QOR::Test::TempFolder folder{"wexlo_canvas_message"};
    const std::wstring photoPath = folder.WPath("cat.flt");
    ASSERT_TRUE(photo.Save(photoPath.c_str()));
    auto click = [panel](int id) {
        wxCommandEvent event(wxEVT_BUTTON, id);
        panel->GetEventHandler()->ProcessEvent(event);
    };
    m_FileAnswers.push_back(wxArrayString(1, wxString(photoPath)));
    click(LPIdPhoto);
    m_DirAnswers.push_back(wxString(folder.WPath("")));
    click(LPIdOk);
    const wxString advice = "Print lithophane vertically for best quality.";
    ASSERT_EQ(frame->m_pView->GetMessage(), advice);

    App().SetLanguage(QOR::LangGerman);
    ASSERT_NE(wxGetTranslation(advice), advice) << "the test catalogue has the advice";
    EXPECT_EQ(frame->m_pView->GetMessage(), wxGetTranslation(advice));
    App().SetLanguage(QOR::LangEnglish);
    EXPECT_EQ(frame->m_pView->GetMessage(), advice);

    // The prompt of a frame selection, started in English and shown in German after the switch.
    std::vector<CNEBFrame*> picked;
    const wxString prompts[2] = {"Figure 1", "Figure 2"};
    EXPECT_FALSE(frame->SelectFrame(prompts, 2, ENebCmd::FileMerge, &picked));
    const wxString prompt = "Select figures (Press ESC to cancel)";
    EXPECT_EQ(frame->m_pView->GetMessage(), prompt);
    App().SetLanguage(QOR::LangGerman);
    EXPECT_EQ(frame->m_pView->GetMessage(), wxGetTranslation(prompt));
    EXPECT_NE(wxGetTranslation(prompt), prompt);
}
