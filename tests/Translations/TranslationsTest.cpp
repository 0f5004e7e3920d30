// Both windows in every language with the project's own catalogues: each language's words come
// back from the catalogue beside the program and give every entry of a menu its own mnemonic,
// German reaches every visible place, Hebrew lays the windows out right to left, English restores
// every text, menu texts shown plain keep no Chinese or Japanese mnemonic, an English word of two
// senses takes the translation of its sense, and the side panels and dialogs show their texts whole.
#include <functional>
#include <locale>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/radiobut.h>
#include <wx/regex.h>
#include <wx/scrolbar.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/stockitem.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>

#include "AboutDlg.h"
#include "Display/FltImg.h"
#include "Foundation/ColorTable.h"
#include "Foundation/Report.h"
#include "MenuTable.h"
#include "Mesh/Cube.h"
#include "Neb/Dlg_Nest3D.h"
#include "Neb/Dlg_Volume.h"
#include "Neb/Litho/LithoPanelModel.h"
#include "Neb/NEBFrame.h"
#include "Neb/NebCommandIds.h"
#include "Foundation/TempFiles.h"
#include "ReadReport.h"
#include "SettingFile.h"
#include "ShellFixture.h"
#include "ToolkitTexts.h"
#include "Shape/DlgShape.h"
#include "Shape/DispMgr.h"
#include "VY/Dlg_Nest.h"
#include "VY/Dlg_Thre.h"
#include "VY/Panel_CL.h"
#include "VY/VYCommandIds.h"
#include "VY/VYPreview.h"
#include "Shape/MeasureTool.h"
#include "VY/VYFrame.h"

#include <gtk/gtk.h>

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

// The key a menu label's mnemonic puts on, folded to lower case as the toolkit matches keys (the
// program's C locale folds only ASCII); 0 for a label without one ("&&" shows an ampersand).
wchar_t MnemonicKey(const wxString& label)
{
    static const std::locale unicode("C.UTF-8");
    for (size_t i = 0; i + 1 < label.length(); ++i) {
        if (label[i] != '&')
            continue;
        if (label[i + 1] == '&') {
            ++i;
            continue;
        }
        return std::use_facet<std::ctype<wchar_t>>(unicode).tolower(wchar_t(label[i + 1].GetValue()));
    }
    return 0;
}

// The pairs of entries that share a mnemonic in one menu of the bar (its titles count as one
// menu), in every menu and submenu.
void CollectMnemonicClashes(wxMenu* menu, const wxString& where, std::vector<wxString>* clashes)
{
    std::map<wchar_t, wxString> taken;
    for (wxMenuItem* item : menu->GetMenuItems()) {
        if (item->IsSeparator())
            continue;
        const wxString label = item->GetItemLabel();
        if (const wchar_t key = MnemonicKey(label); key && !taken.emplace(key, label).second)
            clashes->push_back(where + ": " + taken[key] + " / " + label);
        if (item->GetSubMenu())
            CollectMnemonicClashes(item->GetSubMenu(), where + " > " + label, clashes);
    }
}

void CollectMnemonicClashes(wxMenuBar* bar, const wxString& where, std::vector<wxString>* clashes)
{
    std::map<wchar_t, wxString> taken;
    for (size_t i = 0; i < bar->GetMenuCount(); ++i) {
        const wxString title = bar->GetMenuLabel(i);
        if (const wchar_t key = MnemonicKey(title); key && !taken.emplace(key, title).second)
            clashes->push_back(where + ": " + taken[key] + " / " + title);
        CollectMnemonicClashes(bar->GetMenu(i), where + " " + title, clashes);
    }
}

}  // namespace

// Every language, English too, gives each entry of a menu a letter of its own.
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
        std::vector<wxString> clashes;
        CollectMnemonicClashes(vy->GetMenuBar(), "VY", &clashes);
        CollectMnemonicClashes(neb->GetMenuBar(), "NEB", &clashes);
        for (const wxString& c : clashes)
            ADD_FAILURE() << c.utf8_string();
        EXPECT_FALSE(m_pLog->Has(wxLOG_Error, ""));
        EXPECT_FALSE(m_pLog->Has(wxLOG_Warning, ""));
    }
    App().SetLanguage(QOR::LangEnglish);
    EXPECT_EQ(vy->GetMenuBar()->GetMenuLabel(0), "&File");
    EXPECT_EQ(neb->GetMenuBar()->GetMenuLabel(0), "&File");
    std::vector<wxString> clashes;
    CollectMnemonicClashes(vy->GetMenuBar(), "VY", &clashes);
    CollectMnemonicClashes(neb->GetMenuBar(), "NEB", &clashes);
    for (const wxString& c : clashes)
        ADD_FAILURE() << "English: " << c.utf8_string();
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

// "Solid" is a filled lithophane base and a line style, "Dot" a point style and a dotted line,
// "&Point" the figure's points in the Edit menu and one point drawn in the Draw menu: each sense has
// its own catalogue entry, so a language that words them apart shows each in its place.
TEST_F(Translations, WordsOfTwoSensesShowTheSenseOfTheirPlace)
{
    struct Expected {
        QOR::ELanguage language;
        const char* solidBase;
        const char* solidLine;
        const char* dotLine;
        const char* dotPoint;
        const char* editPoint;
        const char* drawPoint;
    };
    const Expected steps[] = {
        {QOR::LangGerman, "Massiv", "Durchgezogen", "Gepunktet", "Punkt", "P&unkt", "P&unkt"},
        {QOR::LangChineseS, "\xe5\xae\x9e\xe5\xbf\x83", "\xe5\xae\x9e\xe7\xba\xbf",        // 实心, 实线
         "\xe7\x82\xb9\xe7\xba\xbf", "\xe7\x82\xb9", "\xe7\x82\xb9(&P)", "\xe7\x82\xb9(&P)"},  // 点线, 点
        {QOR::LangSpanish, "Macizo", "S\xc3\xb3lido", "Punteado", "Punto", "&Puntos", "&Punto"},
        {QOR::LangEnglish, "Solid", "Solid", "Dot", "Dot", "&Point", "&Point"},
    };
    constexpr int kEditPointRow = 121, kDrawPointRow = 252;  // NEB text table
    for (const Expected& e : steps) {
        SCOPED_TRACE(e.language);
        App().SetLanguage(e.language);
        EXPECT_EQ(Neb().m_Text[kEditPointRow], wxString::FromUTF8(e.editPoint));
        EXPECT_EQ(Neb().m_Text[kDrawPointRow], wxString::FromUTF8(e.drawPoint));
        wxScrolledWindow* panel = OpenSidePanel(2, wxSize(1200, 900));
        ASSERT_TRUE(panel);
        auto* solid = dynamic_cast<wxRadioButton*>(panel->FindWindow(LPIdSolid));
        ASSERT_TRUE(solid);
        EXPECT_EQ(solid->GetLabel(), wxString::FromUTF8(e.solidBase));
        {
            QOR::Dlg_Shape dialog(panel);
            auto* line = dynamic_cast<wxChoice*>(dialog.FindWindow(QOR::ShapeDlgLineStyle));
            auto* point = dynamic_cast<wxChoice*>(dialog.FindWindow(QOR::ShapeDlgPointStyle));
            ASSERT_TRUE(line && point);
            EXPECT_EQ(line->GetString(0), wxString::FromUTF8(e.solidLine));
            EXPECT_EQ(line->GetString(1), wxString::FromUTF8(e.dotLine));
            EXPECT_EQ(point->GetString(0), wxString::FromUTF8(e.dotPoint));
        }
        CloseAll();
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

// Every label of a menu bar (menu titles, submenus and items) as the bar shows it.
void CollectMenuLabels(const wxMenu* menu, std::vector<wxString>* labels)
{
    for (const wxMenuItem* item : menu->GetMenuItems()) {
        if (item->IsSeparator())
            continue;
        labels->push_back(item->GetItemLabel());
        if (item->IsSubMenu())
            CollectMenuLabels(item->GetSubMenu(), labels);
    }
}

std::vector<wxString> MenuLabels(const wxMenuBar* bar)
{
    std::vector<wxString> labels;
    for (size_t i = 0; i < bar->GetMenuCount(); ++i) {
        labels.push_back(bar->GetMenuLabel(i));
        CollectMenuLabels(bar->GetMenu(i), &labels);
    }
    return labels;
}

// Titles, captions and names made from menu labels show the labels plain in every language: no
// label of either menu bar keeps a mnemonic, a "(V)" or an accelerator in its plain form, and the
// threshold dialog (two labels) and a Mesh command's result window show none.
TEST_F(Translations, TextsMadeFromMenuLabelsShowNoMnemonic)
{
    CVYFrame* vy = VY().CreateFrame("scan", 6, 4, 0);
    CNEBFrame* neb = Neb().CreateFrame();
    ASSERT_TRUE(vy && neb);
    std::vector<float> tri(108);
    QOR::CCube<float>(0, 0, 0, 10, 10, 10).GetTri(tri.data());
    ASSERT_TRUE(neb->m_NebFile.ReadTri(tri.data(), int(tri.size()), nullptr));
    neb->SynScene();
    neb->SetTitle("box");
    neb->SetModified(false);
    const wxRegEx remnant("\\([A-Za-z0-9]\\)|\t");
    ASSERT_TRUE(remnant.IsValid());
    struct Expected { QOR::ELanguage language; const char* threshold; const char* reversed; };
    const Expected steps[] = {
        {QOR::LangEnglish, "Threshold (Manual)", "box_Reverse"},
        {QOR::LangChineseS, "\xe9\x98\x88\xe5\x80\xbc (\xe6\x89\x8b\xe5\x8a\xa8)",   // 阈值 (手动)
         "box_\xe5\x8f\x8d\xe8\xbd\xac\xe6\xb3\x95\xe5\x90\x91"},                   // 反转法向
        {QOR::LangGerman, "Schwellenwert (Manuell)", "box_Umkehren"},
    };
    for (const Expected& e : steps) {
        SCOPED_TRACE(e.language);
        App().SetLanguage(e.language);
        size_t checked = 0;
        for (wxFrame* frame : {static_cast<wxFrame*>(vy), static_cast<wxFrame*>(neb)})
            for (const wxString& label : MenuLabels(frame->GetMenuBar())) {
                const wxString plain = MenuTextPlain(label);
                EXPECT_FALSE(remnant.Matches(plain)) << label.utf8_string();
                EXPECT_EQ(plain.Contains("&"), label.Contains("&&")) << label.utf8_string();
                EXPECT_FALSE(plain.empty()) << label.utf8_string();
                ++checked;
            }
        EXPECT_GT(checked, 500u);

        wxCommandEvent manual(wxEVT_MENU, EVYCmd::ToolThreManual);  // Tool > Threshold > Manual
        vy->ProcessWindowEvent(manual);
        ASSERT_TRUE(vy->m_pDlgThre);
        EXPECT_EQ(vy->m_pDlgThre->GetTitle(), wxString::FromUTF8(e.threshold));
        vy->CloseDlg_Thre();
        wxCommandEvent reverse(wxEVT_MENU, ENebCmd::MeshProcReverse);  // Mesh > Reverse, into a new window
        neb->ProcessWindowEvent(reverse);
        ASSERT_EQ(Neb().GetFrameCount(), 2);
        CNEBFrame* result = Neb().GetFramePtr(1);
        EXPECT_EQ(result->GetTitle(), wxString::FromUTF8(e.reversed));
        result->SetModified(false);
        result->Close(true);
        Pump();
    }
    EXPECT_TRUE(m_Boxes.empty());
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
        wxCommandEvent collage(wxEVT_MENU, EVYCmd::FileCreateCollage);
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

namespace {

// The labels of the shown controls under a window (buttons, texts, radio buttons, check boxes).
std::set<wxString> ShownLabels(wxWindow* root)
{
    std::set<wxString> labels;
    for (wxWindow* child : root->GetChildren()) {
        if (!child->IsShown())
            continue;
        if (!dynamic_cast<wxTextCtrl*>(child) && !child->GetLabel().empty())
            labels.insert(child->GetLabel());
        const std::set<wxString> below = ShownLabels(child);
        labels.insert(below.begin(), below.end());
    }
    return labels;
}

// The items of the log window's menu (the toolkit's: Save As, Clear, Close).
std::vector<wxString> LogWindowMenuItems()
{
    std::vector<wxString> items;
    for (const wxMenuItem* item : wxGetApp().m_pLogWindow->GetFrame()->GetMenuBar()->GetMenu(0)->GetMenuItems())
        if (!item->IsSeparator())
            items.push_back(item->GetItemLabel());
    return items;
}

void ExpectLayoutDirection(wxWindow* root, wxLayoutDirection direction, const char* what)
{
    EXPECT_EQ(root->GetLayoutDirection(), direction) << what;
    for (wxWindow* child : root->GetChildren())
        if (child->GetLayoutDirection() != direction) {
            ADD_FAILURE() << what << ": " << child->GetClassInfo()->GetClassName() << " '" << child->GetLabel()
                          << "' keeps the old direction";
            return;
        }
}

}  // namespace

// Help > Language with panels open: the four side panels of NEB windows and the collage panel of
// a VY window make their texts anew in the new language and keep what the user typed, the open
// shape, threshold and colour-map dialogs speak it keeping their values and Cancel, the log
// window takes the new language for its title and the toolkit's menu and keeps its lines, and a
// right-to-left language turns the open windows at once, its status-bar numbers kept in order.
TEST_F(Translations, ALanguageSwitchReachesOpenPanelsAndTheLogWindow)
{
    // One window per panel: mesh split, fabrication, lithophane, photo-magic.
    std::vector<wxScrolledWindow*> panels;
    for (int kind = 0; kind < 4; ++kind) {
        panels.push_back(OpenSidePanel(kind, wxSize(1200, 900)));
        ASSERT_TRUE(panels.back()) << kind;
    }
    wxScrolledWindow* litho = panels[2];
    auto* neb = dynamic_cast<CNEBFrame*>(wxGetTopLevelParent(litho));
    ASSERT_TRUE(neb);
    CVYFrame* vy = VY().CreateFrame("collage", 0, 0, 0);
    ASSERT_TRUE(vy);
    wxCommandEvent collage(wxEVT_MENU, EVYCmd::FileCreateCollage);
    vy->ProcessWindowEvent(collage);
    ASSERT_TRUE(vy->m_pPanelCL);
    Pump();
    // The shape dialog of a window, open on a selected rectangle.
    neb->m_DispMgr.AddRect(QOR::CRect<double>(10, 10, 50, 40), QOR::SColor(1, 2, 3), true);
    neb->m_DispMgr.SetSel(neb->m_DispMgr.GetCount() - 1);
    wxCommandEvent properties(wxEVT_MENU);
    neb->OnDrawSelProp(properties);
    ASSERT_TRUE(neb->m_pDlgShape);
    // The threshold dialog of an image window with its threshold moved and a box ticked, over
    // colour table 5, which Cancel puts back.
    QOR::SColorTable::Initialize();  // the suite's exit after each test releases them
    CVYFrame* image = VY().CreateFrame("image", 16, 8, 0);
    ASSERT_TRUE(image);
    image->m_FltImg.SetColorTable(5);
    Dlg_Thre* threshold = Dlg_Thre::Open(image);
    threshold->m_pSlider->SetValue(77);
    threshold->m_pPreserveHigh->SetValue(true);
    threshold->UpdateThresholdedColorTable();
    threshold->Move(40, 50);
    // A multi-image preview of three slices, all drawn.
    image->m_Img3D.Alloc(40, 30, 3);
    auto* preview = new CPreviewFrame(image, &image->m_FltImg, &image->m_ImgBatch, &image->m_Img3D, 50, 50);
    preview->SetClientSize(200, 100);
    for (int round = 0; round < 10 && !preview->GetView()->IsAllLoaded(); ++round)
        Pump();
    ASSERT_TRUE(preview->GetView()->IsAllLoaded());
    int previewPaints = 0;
    preview->GetView()->Bind(wxEVT_PAINT, [&previewPaints](wxPaintEvent& event) {
        ++previewPaints;
        event.Skip();
    });
    Pump();
    previewPaints = 0;
    // The colour-map dialog of a volume with its red bar moved.
    CNEBFrame* volume = Neb().CreateFrame();
    ASSERT_TRUE(volume);
    const unsigned char voxels[8] = {0, 50, 100, 150, 200, 250, 30, 60};
    ASSERT_TRUE(volume->m_NebFile.ReadVolume(voxels, 2, 2, 2, 1, 1, 1));
    volume->m_NebFile.SetSel(0);
    const std::vector<int32_t> volumeMap = volume->m_NebFile.GetInfo(0).volRGBPos;
    wxCommandEvent colorMap(wxEVT_MENU, ENebCmd::EditVolumeColorMap);  // Edit > Volume > Color map
    volume->ProcessWindowEvent(colorMap);
    ASSERT_TRUE(volume->m_pDlgVolume);
    Dlg_Volume* volumeDialog = volume->m_pDlgVolume;
    volumeDialog->m_pScroll[0]->SetThumbPosition(128);
    volumeDialog->ChangeBar(0, 128);
    volumeDialog->m_pScroll[3]->SetThumbPosition(40);
    volumeDialog->ChangeBar(3, 40);
    EXPECT_NE(volume->m_NebFile.GetInfo(0).volRGBPos, volumeMap);
    App().CreateLogWindow();
    wxLogMessage("kept line");
    App().m_pLogWindow->Show(true);
    // A value typed without Enter yet.
    auto* minThick = dynamic_cast<wxTextCtrl*>(litho->FindWindow(LPIdMinThick));
    ASSERT_TRUE(minThick);
    minThick->ChangeValue("1.25");

    const wxString english[] = {"Save model", "Min thickness", "Shape", "Next layout", "Photo frame"};
    std::set<wxString> before = ShownLabels(litho);
    const std::set<wxString> collageBefore = ShownLabels(vy->m_pPanelCL);
    before.insert(collageBefore.begin(), collageBefore.end());
    for (const wxString& text : english)
        EXPECT_EQ(before.count(text), 1u) << text;
    // The toolkit's own menu of the log window (Save As, Clear, Close), from its catalogue.
    const std::vector<wxString> logEnglish = LogWindowMenuItems();
    ASSERT_FALSE(logEnglish.empty());

    App().SetLanguage(QOR::LangGerman);
    Pump();
    std::set<wxString> after = ShownLabels(litho);
    const std::set<wxString> collageAfter = ShownLabels(vy->m_pPanelCL);
    after.insert(collageAfter.begin(), collageAfter.end());
    for (const wxString& text : english) {
        EXPECT_NE(wxGetTranslation(text), text) << "no German catalogue entry for " << text;
        EXPECT_EQ(after.count(wxGetTranslation(text)), 1u) << text;
        EXPECT_EQ(after.count(text), 0u) << text;
    }
    minThick = dynamic_cast<wxTextCtrl*>(litho->FindWindow(LPIdMinThick));
    ASSERT_TRUE(minThick);
    EXPECT_EQ(minThick->GetValue(), "1.25");
    // The shape dialog is made anew in German, still open on the rectangle.
    ASSERT_TRUE(neb->m_pDlgShape);
    EXPECT_TRUE(neb->m_pDlgShape->IsShown());
    EXPECT_EQ(neb->m_DispMgr.GetDlg(), neb->m_pDlgShape);
    EXPECT_EQ(neb->m_pDlgShape->GetShape(), neb->m_DispMgr.GetSelPtr());
    EXPECT_EQ(ShownLabels(neb->m_pDlgShape).count(wxGetTranslation("Line width")), 1u);
    EXPECT_NE(wxGetTranslation("Line width"), "Line width");
    // The threshold and colour-map dialogs speak German in place, keep their values and place, and
    // Cancel still restores what they found.
    const wxString dialogTexts[] = {"Preserve low", "Preserve high", "&Cancel", "Red", "Green"};
    ASSERT_EQ(image->m_pDlgThre, threshold);
    ASSERT_EQ(volume->m_pDlgVolume, volumeDialog);
    std::set<wxString> dialogLabels = ShownLabels(threshold);
    const std::set<wxString> volumeLabels = ShownLabels(volumeDialog);
    dialogLabels.insert(volumeLabels.begin(), volumeLabels.end());
    for (const wxString& text : dialogTexts) {
        EXPECT_NE(wxGetTranslation(text), text) << "no German catalogue entry for " << text;
        EXPECT_EQ(dialogLabels.count(wxGetTranslation(text)), 1u) << text;
        EXPECT_EQ(dialogLabels.count(text), 0u) << text;
    }
    EXPECT_EQ(threshold->GetTitle(), "Schwellenwert (Manuell)");
    EXPECT_EQ(volumeDialog->GetTitle(), MenuTextPlain(Neb().m_Text[175]));
    EXPECT_NE(volumeDialog->GetTitle(), "Color map");
    for (wxDialog* dialog : {static_cast<wxDialog*>(threshold), static_cast<wxDialog*>(volumeDialog)}) {
        EXPECT_TRUE(dialog->IsShown());
        EXPECT_GE(dialog->GetClientSize().x, dialog->GetSizer()->GetMinSize().x);  // the longer words fit
    }
    EXPECT_EQ(threshold->GetPosition(), wxPoint(40, 50));
    EXPECT_EQ(threshold->m_pSlider->GetValue(), 77);
    EXPECT_TRUE(threshold->m_pPreserveHigh->GetValue());
    EXPECT_FALSE(threshold->m_pPreserveLow->GetValue());
    EXPECT_EQ(image->m_FltImg.CustomTable()[200], QOR::SColor(200, 200, 200));
    EXPECT_EQ(volumeDialog->m_pScroll[0]->GetThumbPosition(), 128);
    EXPECT_EQ(volumeDialog->m_pValue[0]->GetLabel(), "128");
    EXPECT_EQ(volumeDialog->m_pValue[3]->GetLabel(), "40");
    wxCommandEvent cancel(wxEVT_BUTTON, wxID_CANCEL);
    threshold->ProcessWindowEvent(cancel);
    EXPECT_EQ(image->m_pDlgThre, nullptr);
    EXPECT_EQ(image->m_FltImg.GetColorTable(), 5);
    volumeDialog->ProcessWindowEvent(cancel);
    EXPECT_EQ(volume->m_pDlgVolume, nullptr);
    EXPECT_EQ(volume->m_NebFile.GetInfo(0).volRGBPos, volumeMap);
    // The preview draws its cells again, "Loading..." in the new language.
    EXPECT_GT(previewPaints, 0);
    // Every panel says Close in German, and its rebuilt controls take a change of method.
    for (wxScrolledWindow* panel : panels) {
        const std::set<wxString> labels = ShownLabels(panel);
        EXPECT_EQ(labels.count(wxGetTranslation("&Close")), 1u);
        EXPECT_EQ(labels.count("&Close"), 0u);
        EXPECT_TRUE(ChooseSidePanelMethod(panel, 1));
    }
    ASSERT_TRUE(App().m_pLogWindow);
    wxFrame* log = App().m_pLogWindow->GetFrame();
    EXPECT_EQ(log->GetTitle(), "Programmausgabe");
    const std::vector<wxString> logGerman = LogWindowMenuItems();
    ASSERT_EQ(logGerman.size(), logEnglish.size());
    for (size_t k = 0; k < logGerman.size(); ++k)
        EXPECT_EQ(logGerman[k], wxGetTranslation(logEnglish[k]));
    EXPECT_NE(logGerman, logEnglish);
    EXPECT_TRUE(log->IsShown());
    EXPECT_TRUE(LogWindowText().Contains("kept line"));

    // Hebrew turns every open window, its panel and its menu bar; English turns them back.
    App().SetLanguage(QOR::LangHebrew);
    Pump();
    for (wxWindow* w : std::vector<wxWindow*>{neb, vy, App().m_pLogWindow->GetFrame()})
        ExpectLayoutDirection(w, wxLayout_RightToLeft, "Hebrew");
    ExpectLayoutDirection(neb->GetMenuBar(), wxLayout_RightToLeft, "Hebrew menu bar");
    ExpectLayoutDirection(litho, wxLayout_RightToLeft, "Hebrew panel");
    // The view angle (30, -15, 0) keeps its minus sign in front.
    EXPECT_TRUE(neb->GetStatusBar()->GetStatusText(1).Contains(wxString(L"\u2066-15\u2069")))
        << neb->GetStatusBar()->GetStatusText(1);
    App().SetLanguage(QOR::LangEnglish);
    Pump();
    ExpectLayoutDirection(neb, wxLayout_LeftToRight, "English");
    ExpectLayoutDirection(vy->m_pPanelCL, wxLayout_LeftToRight, "English collage");
    EXPECT_FALSE(neb->GetStatusBar()->GetStatusText(1).Contains(wxString(L"\u2066")));
    EXPECT_EQ(ShownLabels(litho).count("Save model"), 1u);
    App().DeleteLogWindow();
    delete wxLog::SetActiveTarget(m_pLog = new CLogRecorder);
}

// The toolkit ships no catalogue of its own for these languages: its stock buttons, the log
// window's menu and the progress dialog's lines come from the program's catalogue.
TEST_F(Translations, ToolkitTextsSpeakTheLanguagesTheToolkitHasNoCatalogueFor)
{
    App().CreateLogWindow();
    const std::vector<wxString> english = LogWindowMenuItems();
    ASSERT_EQ(english.size(), 3u);  // Save As, Clear, Close
    const QOR::ELanguage languages[] = {QOR::LangHebrew, QOR::LangLithuanian, QOR::LangMalay,
                                        QOR::LangPortuguese, QOR::LangPortugueseBr, QOR::LangSlovak};
    for (QOR::ELanguage language : languages) {
        App().SetLanguage(language);
        SCOPED_TRACE(App().m_pLocale->GetCanonicalName().utf8_string());
        EXPECT_NE(wxGetStockLabel(wxID_YES), "&Yes");
        EXPECT_NE(wxGetStockLabel(wxID_NO), "&No");
        EXPECT_NE(wxGetStockLabel(wxID_CANCEL), "&Cancel");
        const std::vector<wxString> items = LogWindowMenuItems();
        ASSERT_EQ(items.size(), english.size());
        for (size_t k = 0; k < items.size(); ++k)
            EXPECT_NE(items[k], english[k]);
        for (const char* text : {"Elapsed time:", "Estimated time:", "Remaining time:"})
            EXPECT_NE(wxGetTranslation(text), text);
    }
    // Hebrew has a word of its own for each of them.
    App().SetLanguage(QOR::LangHebrew);
    for (size_t i = 0; i < kToolkitTextCount; ++i)
        EXPECT_NE(wxGetTranslation(kToolkitTexts[i]), kToolkitTexts[i]) << kToolkitTexts[i];
    EXPECT_EQ(wxGetStockLabel(wxID_OK), wxGetTranslation("&OK"));
    App().SetLanguage(QOR::LangEnglish);
    App().DeleteLogWindow();
    delete wxLog::SetActiveTarget(m_pLog = new CLogRecorder);
}

// A switch to Japanese with the shape and threshold dialogs open: the dialog made anew and the
// one relabelled in place give "Cancel" and the choices the width their Japanese texts need.
TEST_F(Translations, DialogsOpenAcrossASwitchShowTheirTextsWhole)
{
    QOR::SColorTable::Initialize();
    CVYFrame* vy = VY().CreateFrame("image", 16, 8, 0);
    ASSERT_TRUE(vy);
    vy->m_DispMgr.AddRect(QOR::CRect<double>(1, 1, 10, 6), QOR::SColor(1, 2, 3), true);
    vy->m_DispMgr.SetSel(0);
    wxCommandEvent properties(wxEVT_MENU, EVYCmd::DrawSelProp);
    vy->ProcessWindowEvent(properties);
    ASSERT_TRUE(vy->m_pDlgShape);
    Dlg_Thre::Open(vy);
    Pump();
    App().SetLanguage(QOR::LangJapanese);
    Pump();
    ASSERT_TRUE(vy->m_pDlgShape && vy->m_pDlgThre);
    std::set<wxString> cut;
    CollectCutControls(vy->m_pDlgShape, "shape dialog", &cut);
    CollectCutControls(vy->m_pDlgThre, "threshold dialog", &cut);
    EXPECT_EQ(vy->m_pDlgThre->FindWindow(wxID_CANCEL)->GetLabel(), wxGetTranslation("&Cancel"));
    for (const wxString& c : cut)
        ADD_FAILURE() << c.utf8_string();
}

// Texts that stayed English in every language: the shape dialog's check boxes and button, VY's
// TIFF export filter, the STL export dialog's title, the rectangle measuring tool's label, and the
// names of the modifier keys GTK writes beside the menu items, which kept the language of the
// first menu made (a switch to German showed "Ctrl+N" where a German start shows "Strg+N").
TEST_F(Translations, TextsOnceLeftInEnglishSpeakTheLanguageSwitchedTo)
{
    struct Expected {
        QOR::ELanguage language;
        const char* solid;
        const char* movable;
        const char* ok;
        const char* tiffFilter;
        const char* stlTitle;
        const char* rectInfo;
        const char* ctrlN;
        const char* shiftCtrlQ;
    };
    const Expected steps[] = {
        {QOR::LangGerman, "Gef\xc3\xbcllt", "Verschiebbar", "&OK", "TIFF-Bild (*.tiff)|*.tiff", "STL-Datei exportieren",
         "Links, oben = 1, 1\nB * H = 3 * 2\nBereich = [2, 2]\nMittelwert = 2\nStandardabw. = 0", "Strg+N",
         "Umschalt+Strg+Q"},
        {QOR::LangFrench, "Rempli", "D\xc3\xa9pla\xc3\xa7" "able", "&OK", "Image TIFF (*.tiff)|*.tiff",
         "Exporter un fichier STL",
         "Gauche, haut = 1, 1\nL * H = 3 * 2\nPlage = [2, 2]\nMoyenne = 2\n\xc3\x89" "cart type = 0", "Ctrl+N",
         "Maj+Ctrl+Q"},
        {QOR::LangEnglish, "Solid", "Movable", "&Ok", "TIFF image (*.tiff)|*.tiff", "Export STL file",
         "Left, Top = 1, 1\nW * H = 3 * 2\nRange = [2, 2]\nMean = 2\nStd Dev = 0", "Ctrl+N", "Shift+Ctrl+Q"},
    };
    // The windows and their menus are made in English first, as at an English start.
    CVYFrame* vy = VY().CreateFrame("picture", 5, 4, 0);
    CNEBFrame* neb = Neb().CreateFrame();
    ASSERT_TRUE(vy && neb);
    std::vector<float> tri(108);
    QOR::CCube<float>(0, 0, 0, 10, 10, 10).GetTri(tri.data());
    ASSERT_TRUE(neb->m_NebFile.ReadTri(tri.data(), int(tri.size()), nullptr));
    neb->SynScene();
    Pump();
    ASSERT_TRUE(neb->GetMenuBar()->FindItem(wxID_NEW)->GetItemLabel().EndsWith("\tCtrl+N"));
    // What the file dialogs were shown with.
    std::vector<std::pair<wxString, wxString>> dialogs;
    SetShellFileDialog([&dialogs](const wxString& message, const wxString&, const wxString& wildcard, long, wxWindow*) {
        dialogs.emplace_back(message, wildcard);
        return wxArrayString();
    });
    QOR::CFltImg image(5, 4, 2.0f);
    for (const Expected& e : steps) {
        SCOPED_TRACE(e.language);
        App().SetLanguage(e.language);
        {
            QOR::Dlg_Shape dialog(vy);
            auto* solid = dynamic_cast<wxCheckBox*>(dialog.FindWindow(QOR::ShapeDlgSolid));
            auto* movable = dynamic_cast<wxCheckBox*>(dialog.FindWindow(QOR::ShapeDlgMovable));
            ASSERT_TRUE(solid && movable && dialog.FindWindow(wxID_OK));
            EXPECT_EQ(solid->GetLabel(), wxString::FromUTF8(e.solid));
            EXPECT_EQ(movable->GetLabel(), wxString::FromUTF8(e.movable));
            EXPECT_EQ(dialog.FindWindow(wxID_OK)->GetLabel(), wxString::FromUTF8(e.ok));
        }
        dialogs.clear();
        wxCommandEvent tiff(wxEVT_MENU, EVYCmd::FileExportTIFFGray16Bit);  // VY File > Export > TIFF (*.tiff)
        vy->ProcessWindowEvent(tiff);
        wxCommandEvent stl(wxEVT_MENU, ENebCmd::FileExportSTL);  // NEB File > Export > STL
        neb->OnFileExport(stl);
        ASSERT_EQ(dialogs.size(), 2u);
        EXPECT_TRUE(dialogs[0].second.StartsWith(wxString::FromUTF8(e.tiffFilter))) << dialogs[0].second;
        EXPECT_EQ(dialogs[1].first, wxString::FromUTF8(e.stlTitle));
        const QOR::CRectStat rect(&image, QOR::CRect<int>(1, 1, 4, 3), QOR::SColor(0, 255, 0), QOR::CRectStat::StatOnly);
        EXPECT_EQ(rect.GetInfo(), wxString::FromUTF8(e.rectInfo));
        gchar* ctrlN = gtk_accelerator_get_label(GDK_KEY_n, GDK_CONTROL_MASK);
        gchar* shiftCtrlQ = gtk_accelerator_get_label(GDK_KEY_q, GdkModifierType(GDK_CONTROL_MASK | GDK_SHIFT_MASK));
        EXPECT_STREQ(ctrlN, e.ctrlN);
        EXPECT_STREQ(shiftCtrlQ, e.shiftCtrlQ);
        g_free(ctrlN);
        g_free(shiftCtrlQ);
    }
}

// The readers' reasons for refusing a file reach the log of both kinds of window in the user's
// language, after the file's name; standard error keeps the English line with the path.
TEST_F(Translations, ReadersReasonsOfRealFilesReachTheLogInTheUsersLanguage)
{
    QOR::Test::TempFolder folder("wexlo_reasons");
    InstallPictureReaders();
    struct Case {
        const char* name;
        std::string bytes;
        bool neb;
        const char* english;  // on standard error
        const char* german;   // in the log
    };
    const Case cases[] = {
        {"points.ply", "ply\nformat ascii 1.0\nelement vertex 1\nproperty float x\nproperty float y\n"
                       "property float z\nend_header\n0 0 0\n",
         true, "The file holds no faces (point clouds are not read): /", "points.ply: Die Datei enth\xc3\xa4lt keine Fl\xc3\xa4" "chen (Punktwolken werden nicht gelesen)"},
        {"bad.ply", "ply\nformat ascii 1.0\nelement vertex 1\nproperty float x\nproperty float y\n"
                    "property float z\nelement face 1\nproperty list uchar int vertex_indices\nend_header\n0 0 0\n",
         true, "The file ends before record 1 of 1 of element 'face': /", "bad.ply: Die Datei endet vor Datensatz 1 von 1 des Elements 'face'"},
        {"cut.stl", std::string(84, '\0').replace(80, 1, "\x05"), true, "[ReadBinarySTL] File length error.",
         "cut.stl: Fehler in der Dateil\xc3\xa4nge."},
        {"cut.pgm", "P5\n4 4\n255\nab", false, "The PNM file is cut short: /", "cut.pgm: Die PNM-Datei ist abgeschnitten"},
        {"cut.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16), false, "Damaged PNG file (",
         "cut.png: Besch\xc3\xa4" "digte PNG-Datei ("},
    };
    App().SetLanguage(QOR::LangGerman);
    CVYFrame* vy = VY().CreateFrame(wxEmptyString, 0, 0, 0);
    CNEBFrame* neb = Neb().CreateFrame();
    ASSERT_TRUE(vy && neb);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const wxString path = wxString::FromUTF8(folder.Path(c.name).string());
        QOR::Test::WriteBytes(folder.WPath(c.name), c.bytes);
        m_pLog->records.clear();
        testing::internal::CaptureStderr();
        if (c.neb)
            EXPECT_FALSE(neb->ReadFile(path, false));
        else
            EXPECT_TRUE(vy->OpenInto(path));
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(c.english), std::string::npos) << said;
        bool shown = false;
        for (const auto& [level, text] : m_pLog->records)
            shown = shown || (level == wxLOG_Error && text.Contains(wxString::FromUTF8(c.german)));
        EXPECT_TRUE(shown) << (m_pLog->records.empty() ? std::string() : m_pLog->records.back().second.utf8_string());
    }
}

// A language switch re-words what is already drawn: the measuring tools' texts on an image, and
// the title bar of a window without a title, which shows the translated placeholder instead of
// the window manager's English one while the window's own title stays empty.
TEST_F(Translations, DrawnMeasuringTextsAndUntitledWindowsFollowASwitch)
{
    CVYFrame* vy = VY().CreateFrame(wxEmptyString, 8, 6, 0);
    CNEBFrame* neb = Neb().CreateFrame();
    ASSERT_TRUE(vy && neb);
    vy->m_DispMgr.Add(new QOR::CRectStat(&vy->m_FltImg, QOR::CRect<int>(1, 1, 5, 4), QOR::SColor(255, 0, 0),
                                         QOR::CRectStat::StatOnly));
    vy->m_DispMgr.Add(new QOR::CLineStat(&vy->m_FltImg, QOR::CLine2D<double>(QOR::CPt2D<double>(0, 0),
                                                                              QOR::CPt2D<double>(6, 4)),
                                         QOR::SColor(0, 255, 0)));
    ASSERT_EQ(vy->m_DispMgr.GetCount(), 2);
    ASSERT_TRUE(vy->m_DispMgr.GetPtr(0)->GetInfo().Contains("W * H = 4 * 3"));
    auto barTitle = [](wxFrame* frame) { return wxString::FromUTF8(gtk_window_get_title(GTK_WINDOW(frame->GetHandle()))); };

    struct Case {
        QOR::ELanguage language;
        const char* size;     // the rectangle's size line
        int englishLine;      // the line's text: 1 English, -1 not English, 0 either
        const char* unnamed;  // the title bar of an untitled window
    };
    const Case cases[] = {
        {QOR::LangHebrew, "\xd7\xa8 * \xd7\x92 = 4 * 3", -1,
         "\xd7\x97\xd7\x9c\xd7\x95\xd7\x9f \xd7\x9c\xd7\x9c\xd7\x90 \xd7\xa9\xd7\x9d"},  // חלון ללא שם
        {QOR::LangGerman, "B * H = 4 * 3", 0, "Unbenanntes Fenster"},
        {QOR::LangEnglish, "W * H = 4 * 3", 1, "Unnamed window"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        App().SetLanguage(c.language);
        const wxString rect = vy->m_DispMgr.GetPtr(0)->GetInfo();
        EXPECT_TRUE(rect.Contains(wxString::FromUTF8(c.size))) << rect.utf8_string();
        if (c.englishLine != 0) {
            EXPECT_EQ(vy->m_DispMgr.GetPtr(1)->GetInfo().StartsWith("Start = 0, 0\n"), c.englishLine > 0);
        }
        for (wxFrame* frame : {static_cast<wxFrame*>(vy), static_cast<wxFrame*>(neb)}) {
            EXPECT_TRUE(frame->GetTitle().empty());
            EXPECT_EQ(barTitle(frame), wxString::FromUTF8(c.unnamed));
        }
    }
    // A title of its own shows as it is, and the placeholder comes back without it.
    vy->SetTitle("scan");
    EXPECT_EQ(barTitle(vy), "scan");
    vy->SetTitle(wxEmptyString);
    EXPECT_EQ(barTitle(vy), "Unnamed window");
    EXPECT_TRUE(vy->GetTitle().empty());
}

namespace {

// The pairs of shown controls under window that share a mnemonic: buttons, check boxes, radio
// buttons and labels (a label's letter moves the focus to the control after it).
void CollectControlClashes(wxWindow* window, const wxString& where, std::vector<wxString>* clashes)
{
    std::map<wchar_t, wxString> taken;
    std::function<void(wxWindow*)> walk = [&](wxWindow* parent) {
        for (wxWindow* w : parent->GetChildren()) {
            if (!w->IsShown() || w->IsTopLevel())
                continue;
            walk(w);
            if (!dynamic_cast<wxButton*>(w) && !dynamic_cast<wxCheckBox*>(w) && !dynamic_cast<wxRadioButton*>(w) &&
                !dynamic_cast<wxStaticText*>(w))
                continue;
            const wxString label = w->GetLabel();
            if (const wchar_t key = MnemonicKey(label); key && !taken.emplace(key, label).second)
                clashes->push_back(where + ": " + taken[key] + " / " + label);
        }
    };
    walk(window);
}

}  // namespace

// In every language, English too, the controls of one side panel, nesting, shape or threshold dialog
// or collage panel never share a mnemonic. The rows of every method of the panels are walked in four languages of
// three scripts (each method draws its preview); the other languages check the method shown.
TEST_F(Translations, PanelsAndDialogsGiveEachControlALetterOfItsOwn)
{
    // The panels stay open across the switches, which remake their controls in place.
    std::vector<wxScrolledWindow*> panels;
    for (int kind = 0; kind < 4; ++kind) {
        panels.push_back(OpenSidePanel(kind, wxSize(1200, 900)));
        ASSERT_TRUE(panels.back());
    }
    CVYFrame* vy = VY().CreateFrame("f", 100, 80, 0);
    ASSERT_TRUE(vy);
    wxCommandEvent collage(wxEVT_MENU, EVYCmd::FileCreateCollage);
    vy->ProcessWindowEvent(collage);
    Pump();
    Panel_CL* collagePanel = nullptr;
    for (CVYFrame* frame : VY().m_lpFrame)
        if (frame->m_pPanelCL)
            collagePanel = frame->m_pPanelCL;
    ASSERT_TRUE(collagePanel);
    // The shape dialog on a selected rectangle and the threshold dialog of an image window, which
    // a switch remakes or relabels in place.
    QOR::SColorTable::Initialize();
    CVYFrame* image = VY().CreateFrame("image", 16, 8, 0);
    ASSERT_TRUE(image);
    image->m_DispMgr.AddRect(QOR::CRect<double>(1, 1, 10, 6), QOR::SColor(1, 2, 3), true);
    image->m_DispMgr.SetSel(0);
    wxCommandEvent properties(wxEVT_MENU, EVYCmd::DrawSelProp);
    image->ProcessWindowEvent(properties);
    Dlg_Thre::Open(image);
    Pump();

    std::vector<QOR::ELanguage> languages = {QOR::LangEnglish};
    for (const SLanguageTexts& t : kLanguageTexts)
        languages.push_back(t.language);
    std::set<wxString> clashes;
    for (QOR::ELanguage language : languages) {
        App().SetLanguage(language);
        Pump();
        const wxString name = App().m_pLocale->GetCanonicalName();
        std::vector<wxString> found;
        const bool everyMethod = language == QOR::LangEnglish || language == QOR::LangGerman ||
                                 language == QOR::LangJapanese || language == QOR::LangHebrew;
        for (size_t kind = 0; kind < panels.size(); ++kind) {
            const wxString where = wxString::Format("%s panel %d", name, int(kind));
            if (!everyMethod)
                CollectControlClashes(panels[kind], where, &found);
            for (int method = 0; everyMethod && ChooseSidePanelMethod(panels[kind], method); ++method)
                CollectControlClashes(panels[kind], where + wxString::Format(" method %d", method), &found);
        }
        {
            Dlg_Nest nest(vy);
            nest.Show();
            CollectControlClashes(&nest, name + " nesting", &found);
        }
        {
            Dlg_Nest3D nest(Neb().GetFramePtr(0), {});
            nest.Show();
            CollectControlClashes(&nest, name + " 3D nesting", &found);
        }
        CollectControlClashes(collagePanel, name + " collage", &found);
        EXPECT_TRUE(image->m_pDlgShape && image->m_pDlgThre) << name;
        if (image->m_pDlgShape)
            CollectControlClashes(image->m_pDlgShape, name + " shape dialog", &found);
        if (image->m_pDlgThre)
            CollectControlClashes(image->m_pDlgThre, name + " threshold dialog", &found);
        clashes.insert(found.begin(), found.end());
    }
    App().SetLanguage(QOR::LangEnglish);
    for (const wxString& c : clashes)
        ADD_FAILURE() << c.utf8_string();
}
