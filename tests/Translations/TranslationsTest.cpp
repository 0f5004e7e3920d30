// Both windows in every language with the project's own catalogues: each language's words come
// back from the catalogue beside the program, German reaches every visible place, Hebrew lays
// the windows out right to left, English restores every text, menu texts shown plain keep no
// Chinese or Japanese mnemonic, and the side panels and dialogs show their texts whole.
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/regex.h>
#include <wx/spinctrl.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>

#include "AboutDlg.h"
#include "Foundation/Report.h"
#include "Neb/Dlg_Nest3D.h"
#include "Neb/NEBFrame.h"
#include "ReadReport.h"
#include "SettingFile.h"
#include "ShellFixture.h"
#include "VY/Dlg_Nest.h"
#include "VY/Panel_CL.h"
#include "VY/VYFrame.h"

namespace {

// What the catalogues make of the File menu and of the log window's title.
struct SLanguageTexts {
    QOR::ELanguage language;
    const char* canonical;
    const char* file;           // "&File"
    const char* programOutput;  // "Program output"
};

constexpr int kProgramOutputRow = 211;  // the VY text table's row for the log window's title
constexpr int kMorphologyOpenRow = 383;  // Tool > Morphology > Open

const SLanguageTexts kLanguageTexts[] = {
    {QOR::LangChineseS, "zh_CN", "\xe6\x96\x87\xe4\xbb\xb6(&F)",
     "\xe7\xa8\x8b\xe5\xba\x8f\xe8\xbe\x93\xe5\x87\xba"},
    {QOR::LangChineseT, "zh_TW", "\xe6\xaa\x94\xe6\xa1\x88(&F)",
     "\xe7\xa8\x8b\xe5\xbc\x8f\xe8\xbc\xb8\xe5\x87\xba"},
    {QOR::LangCzech, "cs_CZ", "&Soubor", "V\xc3\xbdstup programu"},
    {QOR::LangDanish, "da_DK", "&Filer", "Programoutput"},
    {QOR::LangDutch, "nl_NL", "&Bestand", "Programma-uitvoer"},
    {QOR::LangFrench, "fr_FR", "&Fichier", "Sortie du programme"},
    {QOR::LangGerman, "de_DE", "&Datei", "Programmausgabe"},
    {QOR::LangGreek, "el_GR", "&\xce\x91\xcf\x81\xcf\x87\xce\xb5\xce\xaf\xce\xbf",
     "\xce\x88\xce\xbe\xce\xbf\xce\xb4\xce\xbf\xcf\x82 \xcf\x80\xcf\x81\xce\xbf\xce\xb3\xcf\x81\xce"
     "\xac\xce\xbc\xce\xbc\xce\xb1\xcf\x84\xce\xbf\xcf\x82"},
    {QOR::LangHebrew, "he_IL", "&\xd7\xa7\xd7\x95\xd7\x91\xd7\xa5",
     "\xd7\xa4\xd7\x9c\xd7\x98 \xd7\x94\xd7\xaa\xd7\x95\xd7\x9b\xd7\xa0\xd7\x99\xd7\xaa"},
    {QOR::LangItalian, "it_IT", "&File", "Output del programma"},
    {QOR::LangJapanese, "ja_JP", "\xe3\x83\x95\xe3\x82\xa1\xe3\x82\xa4\xe3\x83\xab(&F)",
     "\xe3\x83\x97\xe3\x83\xad\xe3\x82\xb0\xe3\x83\xa9\xe3\x83\xa0\xe3\x81\xae\xe5\x87\xba\xe5\x8a\x9b"},
    {QOR::LangLithuanian, "lt_LT", "&Failas", "Programos i\xc5\xa1vestis"},
    {QOR::LangMalay, "ms_MY", "&Fail", "Output program"},
    {QOR::LangPolish, "pl_PL", "&Plik", "Wyj\xc5\x9b" "cie programu"},
    {QOR::LangPortuguese, "pt_PT", "&Ficheiro", "Sa\xc3\xad" "da do programa"},
    {QOR::LangPortugueseBr, "pt_BR", "&Arquivo", "Sa\xc3\xad" "da do programa"},
    {QOR::LangRussian, "ru_RU", "&\xd0\xa4\xd0\xb0\xd0\xb9\xd0\xbb",
     "\xd0\x92\xd1\x8b\xd0\xb2\xd0\xbe\xd0\xb4 \xd0\xbf\xd1\x80\xd0\xbe\xd0\xb3\xd1\x80\xd0\xb0\xd0"
     "\xbc\xd0\xbc\xd1\x8b"},
    {QOR::LangSlovak, "sk_SK", "&S\xc3\xba" "bor", "V\xc3\xbdstup programu"},
    {QOR::LangSlovenian, "sl_SI", "&Datoteka", "Izhod programa"},
    {QOR::LangSpanish, "es_ES", "&Archivo", "Salida del programa"},
};

class Translations : public CShellTest {
protected:
    void TearDown() override
    {
        App().SetLanguage(QOR::LangEnglish);
        wxRemoveFile(wxString(SettingFilePath()));
        CShellTest::TearDown();
    }

    wxString OpenLabel(wxFrame* frame) { return frame->GetMenuBar()->FindItem(wxID_OPEN)->GetItemLabel(); }
};

// The shown choices, spin controls and text buttons under parent that are narrower than their
// text needs (a choice's longest entry, a label, a spin control's digits and buttons), with the
// texts they hold.
void CollectCutControls(wxWindow* parent, const wxString& where, std::set<wxString>* cut)
{
    for (wxWindow* w : parent->GetChildren()) {
        if (!w->IsShown())
            continue;
        CollectCutControls(w, where, cut);
        wxString text;
        if (auto* choice = dynamic_cast<wxChoice*>(w)) {
            for (unsigned i = 0; i < choice->GetCount(); ++i)
                text += choice->GetString(i) + "|";
        } else if (auto* button = dynamic_cast<wxButton*>(w)) {
            if (button->GetBitmap().IsOk())
                continue;  // a colour swatch
            text = button->GetLabel();
        } else if (!dynamic_cast<wxSpinCtrl*>(w)) {
            continue;
        }
        if (w->GetSize().GetWidth() < w->GetBestSize().GetWidth())
            cut->insert(where + ": " + text + wxString::Format(" %d < %d", w->GetSize().GetWidth(),
                                                                w->GetBestSize().GetWidth()));
    }
}

}  // namespace

TEST_F(Translations, EveryLanguageFindsItsCatalogueBesideTheProgram)
{
    CVYFrame* vy = VY().CreateFrame(wxEmptyString, 0, 0, 0);
    CNEBFrame* neb = Neb().CreateFrame();
    ASSERT_TRUE(vy && neb);
    for (const SLanguageTexts& t : kLanguageTexts) {
        SCOPED_TRACE(t.canonical);
        m_pLog->records.clear();
        App().SetLanguage(t.language);
        ASSERT_TRUE(App().m_pLocale);
        EXPECT_EQ(App().m_pLocale->GetCanonicalName(), t.canonical);
        EXPECT_EQ(vy->GetMenuBar()->GetMenuLabel(0), wxString::FromUTF8(t.file));
        EXPECT_EQ(neb->GetMenuBar()->GetMenuLabel(0), wxString::FromUTF8(t.file));
        EXPECT_EQ(VY().m_Text[kProgramOutputRow], wxString::FromUTF8(t.programOutput));
        EXPECT_FALSE(m_pLog->Has(wxLOG_Error, ""));
        EXPECT_FALSE(m_pLog->Has(wxLOG_Warning, ""));
    }
    App().SetLanguage(QOR::LangEnglish);
    EXPECT_EQ(vy->GetMenuBar()->GetMenuLabel(0), "&File");
    EXPECT_EQ(neb->GetMenuBar()->GetMenuLabel(0), "&File");
    EXPECT_TRUE(m_Boxes.empty());
}

TEST_F(Translations, GermanReachesEveryVisiblePlaceAndEnglishComesBack)
{
    CVYFrame* vy = VY().CreateFrame(wxEmptyString, 0, 0, 0);
    CNEBFrame* neb = Neb().CreateFrame();
    ASSERT_TRUE(vy && neb);
    struct Expected { QOR::ELanguage language; const char* open; const char* openHelp; const char* about;
                      const char* log; const char* morphologyOpen; };
    const Expected steps[] = {
        {QOR::LangGerman, "\xc3\x96&ffnen\tCtrl+O", "\xc3\x96" "ffnen", "\xc3\x9c" "ber", "Programmausgabe",
         "\xc3\x96" "ffnung"},
        {QOR::LangEnglish, "&Open\tCtrl+O", "Open", "About", "Program output", "Open"},
    };
    for (const Expected& e : steps) {
        SCOPED_TRACE(e.language);
        App().SetLanguage(e.language);
        EXPECT_EQ(OpenLabel(vy), wxString::FromUTF8(e.open));
        EXPECT_EQ(OpenLabel(neb), wxString::FromUTF8(e.open));
        EXPECT_EQ(vy->GetToolBar()->GetToolShortHelp(wxID_OPEN), wxString::FromUTF8(e.openHelp));
        EXPECT_EQ(neb->GetToolBar()->GetToolShortHelp(wxID_OPEN), wxString::FromUTF8(e.openHelp));
        // Morphology's "Open" is the operation, kept apart from the file command of the same word.
        EXPECT_EQ(VY().m_Text[kMorphologyOpenRow], wxString::FromUTF8(e.morphologyOpen));
        {
            Dlg_About about(vy, wxBitmap(), App().AppName());
            EXPECT_EQ(about.GetTitle(), wxString::FromUTF8(e.about));
        }
        // The log window takes the title of the language it was made in and follows a switch.
        App().CreateLogWindow();
        ASSERT_TRUE(App().m_pLogWindow);
        EXPECT_EQ(App().m_pLogWindow->GetFrame()->GetTitle(), wxString::FromUTF8(e.log));
        App().SetLanguage(e.language == QOR::LangGerman ? QOR::LangEnglish : QOR::LangGerman);
        EXPECT_NE(App().m_pLogWindow->GetFrame()->GetTitle(), wxString::FromUTF8(e.log));
        App().SetLanguage(e.language);
        EXPECT_EQ(App().m_pLogWindow->GetFrame()->GetTitle(), wxString::FromUTF8(e.log));
        App().DeleteLogWindow();
        delete wxLog::SetActiveTarget(m_pLog = new CLogRecorder);
    }
}

// Chinese and Japanese catalogues put the mnemonic after the word, "(&V)"; where a menu text is
// shown as plain text (status bar, tooltips) nothing of it may remain, neither "(V)" nor "&".
TEST_F(Translations, PlainMenuTextsKeepNoMnemonicInChineseOrJapanese)
{
    CVYFrame* vy = VY().CreateFrame(wxEmptyString, 0, 0, 0);
    CNEBFrame* neb = Neb().CreateFrame();
    ASSERT_TRUE(vy && neb);
    const wxRegEx remnant("\\([A-Za-z0-9]\\)|&");
    ASSERT_TRUE(remnant.IsValid());
    struct Expected { QOR::ELanguage language; const char* viewingAngle; };
    const Expected steps[] = {
        {QOR::LangJapanese, " \xe8\xa6\x96\xe7\x82\xb9\xe3\x81\xae\xe8\xa7\x92\xe5\xba\xa6: "},  // 視点の角度
        {QOR::LangChineseS, " \xe8\xa7\x86\xe8\xa7\x92: "},                                      // 视角
        {QOR::LangChineseT, " \xe8\xa6\x96\xe8\xa7\x92: "},                                      // 視角
    };
    for (const Expected& e : steps) {
        SCOPED_TRACE(e.language);
        App().SetLanguage(e.language);
        neb->UpdateDisp(0);
        const wxString status = neb->GetStatusBar()->GetStatusText(1);
        EXPECT_TRUE(status.StartsWith(wxString::FromUTF8(e.viewingAngle))) << status.utf8_str();
        for (wxFrame* frame : {static_cast<wxFrame*>(neb), static_cast<wxFrame*>(vy)}) {
            wxToolBar* tools = frame->GetToolBar();
            ASSERT_TRUE(tools);
            for (size_t i = 0; i < tools->GetToolsCount(); ++i) {
                const wxString help = tools->GetToolByPos(int(i))->GetShortHelp();
                EXPECT_FALSE(remnant.Matches(help)) << help.utf8_str();
            }
        }
    }
}

// Every choice shows its entries, every button its label and every spin control its buttons whole,
// in English, German and Japanese, on the four side panels of a NEB window (the rows of each of
// their methods) and in the nesting dialogs and the collage panel.
TEST_F(Translations, PanelsAndDialogsShowTheirTextsWhole)
{
    std::set<wxString> cut;
    for (QOR::ELanguage language : {QOR::LangEnglish, QOR::LangGerman, QOR::LangJapanese}) {
        App().SetLanguage(language);
        const wxString name = App().m_pLocale->GetCanonicalName();
        for (int kind = 0; kind < 4; ++kind) {
            wxScrolledWindow* panel = OpenSidePanel(kind, wxSize(1200, 900));
            ASSERT_TRUE(panel);
            int methods = 0;
            for (; ChooseSidePanelMethod(panel, methods); ++methods)
                CollectCutControls(panel, name, &cut);
            EXPECT_GT(methods, 1);
            CloseAll();
        }
        CVYFrame* vy = VY().CreateFrame("f", 100, 80, 0);
        ASSERT_TRUE(vy);
        {
            Dlg_Nest nest(vy);
            nest.Show();
            CollectCutControls(&nest, name + " nesting", &cut);
        }
        {
            CNEBFrame* neb = Neb().CreateFrame();
            Dlg_Nest3D nest(neb, {});
            nest.Show();
            CollectCutControls(&nest, name + " 3D nesting", &cut);
        }
        wxCommandEvent collage(wxEVT_MENU, 6010);
        vy->ProcessWindowEvent(collage);
        Pump();
        for (CVYFrame* frame : VY().m_lpFrame)
            if (frame->m_pPanelCL)
                CollectCutControls(frame->m_pPanelCL, name + " collage", &cut);
        CloseAll();
    }
    for (const wxString& c : cut)
        ADD_FAILURE() << c.utf8_string();
}

TEST_F(Translations, ReadersReasonsReachTheLogInTheUsersLanguage)
{
    App().SetLanguage(QOR::LangGerman);
    const wxString path = "/d/a.dxf";
    CReadReport report;
    testing::internal::CaptureStderr();
    QOR::ReportError("CDxf::Read", "The drawing is too large; the shapes beyond the limit are left out.");
    QOR::ReportError("OpenDXF", "The drawing expands to more than %s entities through its blocks and is not opened: %s",
                     {"1000000", "/d/a.dxf"});
    QOR::ReportError("CDxf::Read", "A line the catalogue does not hold.");
    // Standard error keeps the English line.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[CDxf::Read] The drawing is too large; the shapes beyond the limit are left out.\n"
              "[OpenDXF] The drawing expands to more than 1000000 entities through its blocks and is not opened: "
              "/d/a.dxf\n[CDxf::Read] A line the catalogue does not hold.\n");
    // A file read in part: warnings after the file's name, looked up before the values go in.
    EXPECT_TRUE(report.Log(true, wxGetTranslation("Failed to open: "), path));
    ASSERT_EQ(m_pLog->records.size(), 3u);
    const char* const warnings[] = {
        "a.dxf: Die Zeichnung ist zu gro\xc3\x9f; die Formen jenseits der Grenze werden ausgelassen.",
        "a.dxf: Die Zeichnung w\xc3\xa4\x63hst \xc3\xbc" "ber ihre Bl\xc3\xb6" "cke auf mehr als 1000000 Elemente an "
        "und wird nicht ge\xc3\xb6" "ffnet: /d/a.dxf",
        "a.dxf: A line the catalogue does not hold.",
    };
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(m_pLog->records[i].first, wxLOG_Warning);
        EXPECT_TRUE(m_pLog->records[i].second.EndsWith(wxString::FromUTF8(warnings[i]))) << m_pLog->records[i].second;
    }
    // A refused file: the window's line first, then each reason once, as errors; nothing more
    // to say is nothing logged.
    m_pLog->records.clear();
    EXPECT_FALSE(report.Log(true, wxGetTranslation("Failed to open: "), path));
    QOR::ReportError("CDxf::Read", "The drawing is too large; the shapes beyond the limit are left out.");
    QOR::ReportError("CDxf::Read", "The drawing is too large; the shapes beyond the limit are left out.");
    EXPECT_TRUE(report.Log(false, wxGetTranslation("Failed to open: "), path));
    ASSERT_EQ(m_pLog->records.size(), 2u);
    EXPECT_EQ(m_pLog->records[0].first, wxLOG_Error);
    EXPECT_TRUE(m_pLog->records[0].second.EndsWith(wxGetTranslation("Failed to open: ") + path));
    EXPECT_NE(wxGetTranslation("Failed to open: "), "Failed to open: ");
    EXPECT_EQ(m_pLog->records[1].first, wxLOG_Error);
    EXPECT_TRUE(m_pLog->records[1].second.EndsWith(wxString::FromUTF8(warnings[0])));
}

TEST_F(Translations, HebrewLaysTheWindowsOutRightToLeft)
{
    App().SetLanguage(QOR::LangHebrew);
    EXPECT_EQ(wxTheApp->GetLayoutDirection(), wxLayout_RightToLeft);
    CVYFrame* vy = VY().CreateFrame(wxEmptyString, 0, 0, 0);
    CNEBFrame* neb = Neb().CreateFrame();
    ASSERT_TRUE(vy && neb);
    EXPECT_EQ(vy->GetLayoutDirection(), wxLayout_RightToLeft);
    EXPECT_EQ(neb->GetLayoutDirection(), wxLayout_RightToLeft);
    App().SetLanguage(QOR::LangEnglish);
    EXPECT_EQ(wxTheApp->GetLayoutDirection(), wxLayout_LeftToRight);
    CVYFrame* later = VY().CreateFrame(wxEmptyString, 0, 0, 0);
    ASSERT_TRUE(later);
    EXPECT_EQ(later->GetLayoutDirection(), wxLayout_LeftToRight);
}
