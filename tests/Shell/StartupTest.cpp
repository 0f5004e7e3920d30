#include <algorithm>
#include <clocale>
#include <filesystem>
#include <functional>
#include <fstream>
#include <langinfo.h>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/toolbar.h>
#include <wx/utils.h>

#include "Foundation/ColorTable.h"
#include "Neb/NEBFrame.h"
#include "Neb/NebMenus.h"
#include "SettingFile.h"
#include "Mesh/Picture.h"
#include "ShellFixture.h"
#include "TestProcess.h"
#include "VY/VYCommandIds.h"
#include "VY/VYCommands.h"
#include "VY/VYFrame.h"

namespace {

std::string ReadText(const std::wstring& path)
{
    std::ifstream in(wxString(path).fn_str(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteText(const std::wstring& path, const std::string& text)
{
    std::ofstream(wxString(path).fn_str(), std::ios::binary) << text;
}

// Numbers keep the point of the "C" locale; texts convert as UTF-8.
void ExpectPointNumbersAndUtf8Text()
{
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    EXPECT_STREQ(std::setlocale(LC_COLLATE, nullptr), "C");
    EXPECT_STREQ(std::setlocale(LC_TIME, nullptr), "C");
    EXPECT_STREQ(std::setlocale(LC_MONETARY, nullptr), "C");
    EXPECT_STREQ(nl_langinfo(CODESET), "UTF-8");
}

}  // namespace

TEST(ShellLanguages, ToolkitLanguagesHaveSystemLocales)
{
    const char* const canonical[QOR::kLanguageCount] = {
        "zh_CN", "zh_TW", "cs_CZ", "da_DK", "nl_NL", "en_GB", "fr_FR", "de_DE", "el_GR", "he_IL", "it_IT",
        "ja_JP", "lt_LT", "ms_MY", "pl_PL", "pt_PT", "pt_BR", "ru_RU", "sk_SK", "sl_SI", "es_ES",
    };
    for (int k = 0; k < QOR::kLanguageCount; ++k) {
        SCOPED_TRACE(canonical[k]);
        EXPECT_EQ(wxLocale::GetLanguageCanonicalName(ToolkitLanguage(k)), canonical[k]);
        // scripts/install-deps.sh generates these; without one the language keeps English texts.
        EXPECT_TRUE(wxLocale::IsAvailable(ToolkitLanguage(k)));
    }
    EXPECT_EQ(ToolkitLanguage(-1), wxLANGUAGE_DEFAULT);
    EXPECT_EQ(ToolkitLanguage(21), wxLANGUAGE_DEFAULT);
}

class ShellStartup : public CShellTest {};

// The only test that runs the whole start-up: it owns the settings file beside the test program.
TEST_F(ShellStartup, StartsSwitchesAndRemembersTheLanguage)
{
    const std::wstring path = SettingFilePath();
    wxRemoveFile(wxString(path));

    // A first start: English, one NEB window that is the receiver, a hidden log window.
    ASSERT_TRUE(App().OnInit());
    EXPECT_EQ(App().m_Language, QOR::LangEnglish);
    EXPECT_EQ(ReadText(path), "XA_LANGUAGE English\n");
    ASSERT_EQ(Neb().GetFrameCount(), 1);
    EXPECT_EQ(VY().GetFrameCount(), 0);
    CNEBFrame* neb = Neb().GetFramePtr(0);
    EXPECT_TRUE(Neb().IsRecFrame(neb));
    EXPECT_TRUE(neb->IsShown());
    EXPECT_EQ(neb->GetTitle(), "");
    ASSERT_NE(App().m_pLogWindow, nullptr);
    EXPECT_EQ(wxLog::GetActiveTarget(), App().m_pLogWindow);
    EXPECT_FALSE(App().m_pLogWindow->GetFrame()->IsShown());
    EXPECT_EQ(App().m_pLogWindow->GetFrame()->GetTitle(), "Program output");
    EXPECT_NE(QOR::SColorTable::ppCT[0], nullptr);
    EXPECT_NE(QOR::GetPictureLoader(), nullptr);  // OBJ textures decode through the toolkit
    EXPECT_EQ(Neb().m_Text[26], "&New\tCtrl+N");
    ASSERT_NE(App().m_pLocale, nullptr);
    EXPECT_EQ(App().m_pLocale->GetCanonicalName(), "en_GB");
    ExpectPointNumbersAndUtf8Text();

    // A switch rebuilds the menus and toolbars of every window of both applications.
    CVYFrame* vy = VY().CreateFrame(wxEmptyString, 0, 0, 0);
    neb->GetMenuBar()->SetMenuLabel(0, "stale");
    vy->GetMenuBar()->SetMenuLabel(0, "stale");
    neb->GetToolBar()->SetToolShortHelp(wxID_OPEN, "stale");
    vy->GetToolBar()->SetToolShortHelp(wxID_OPEN, "stale");
    // Help > Language: cancelling or choosing the current language changes nothing.
    wxCommandEvent language(wxEVT_MENU, EVYCmd::HelpLanguage);
    const wxLocale* english = App().m_pLocale;
    vy->GetEventHandler()->ProcessEvent(language);
    m_ChoiceAnswers = {QOR::LangEnglish};
    vy->GetEventHandler()->ProcessEvent(language);
    EXPECT_EQ(App().m_pLocale, english);
    ASSERT_EQ(m_Choices.size(), 2u);
    EXPECT_EQ(m_Choices[0], std::make_pair(wxString("Select a language"), int(QOR::LangEnglish)));
    m_ChoiceAnswers = {QOR::LangGerman};
    vy->GetEventHandler()->ProcessEvent(language);
    EXPECT_EQ(App().m_Language, QOR::LangGerman);
    EXPECT_EQ(App().m_pLocale->GetCanonicalName(), "de_DE");
    ExpectPointNumbersAndUtf8Text();
    EXPECT_EQ(ReadText(path), "XA_LANGUAGE German\n");
    size_t nebMenus = 0;
    for (const SMenuRow& row : NebMenuRowsShown([](const char* name) { return CNEBFrame::HasHandler(name); }))
        nebMenus += row.kind == EMenuRow::Top;
    EXPECT_EQ(neb->GetMenuBar()->GetMenuCount(), nebMenus);
    // The labels come from the tests' German catalogue beside the test program.
    EXPECT_EQ(neb->GetMenuBar()->GetMenuLabel(0), "&Datei");
    const std::vector<SMenuRow> vyRows = VYBuiltMenuRows();
    EXPECT_EQ(vy->GetMenuBar()->GetMenuCount(),
              size_t(std::count_if(vyRows.begin(), vyRows.end(), [](const SMenuRow& r) { return r.kind == EMenuRow::Top; })));
    EXPECT_EQ(vy->GetMenuBar()->GetMenuLabel(0), "&Datei");
    EXPECT_EQ(neb->GetToolBar()->GetToolShortHelp(wxID_OPEN), wxString::FromUTF8("\xc3\x96" "ffnen"));
    EXPECT_EQ(vy->GetToolBar()->GetToolShortHelp(wxID_OPEN), wxString::FromUTF8("\xc3\x96" "ffnen"));
    EXPECT_EQ(App().m_pLogWindow->GetFrame()->GetTitle(), "Programmausgabe");

    // Japanese is remembered under its own name and comes back at the next start.
    App().SetLanguage(QOR::LangJapanese);
    EXPECT_EQ(App().m_pLocale->GetCanonicalName(), "ja_JP");
    EXPECT_EQ(App().m_Language, QOR::LangJapanese);
    EXPECT_EQ(ReadText(path), "XA_LANGUAGE Japanese\n");
    App().m_Language = QOR::LangEnglish;
    EXPECT_TRUE(App().ReadSetting());
    EXPECT_EQ(App().m_Language, QOR::LangJapanese);

    // Closing the last window of both applications deletes the log window.
    CloseAll();
    EXPECT_EQ(App().m_pLogWindow, nullptr);
    EXPECT_TRUE(m_Boxes.empty());

    // Every language switches without a box; a missing locale would only be reported as a line.
    testing::internal::CaptureStderr();
    for (int k = 0; k < QOR::kLanguageCount; ++k)
        App().SetLanguage(static_cast<QOR::ELanguage>(k));
    const std::string reports = testing::internal::GetCapturedStderr();
    EXPECT_EQ(reports.find("has no locale"), std::string::npos) << reports;
    EXPECT_TRUE(m_Boxes.empty());
    App().OnExit();
    EXPECT_EQ(QOR::SColorTable::ppCT[0], nullptr);
    EXPECT_EQ(App().m_pLocale, nullptr);

    // The last of two lines wins; the other owners' lines stay, the suite's line moves last.
    WriteText(path, "XA_LANGUAGE French\nWO_SHEET_W 3\nXA_LANGUAGE German\n");
    ASSERT_TRUE(App().OnInit());
    EXPECT_EQ(App().m_Language, QOR::LangGerman);
    EXPECT_EQ(App().m_pLocale->GetCanonicalName(), "de_DE");
    EXPECT_EQ(ReadText(path), "WO_SHEET_W 3\nXA_LANGUAGE German\n");
    CloseAll();
    App().OnExit();
    wxRemoveFile(wxString(path));
}

TEST_F(ShellStartup, ExitAllClosesEveryWindowAndEndsTheLoop)
{
    App().CreateLogWindow();
    std::vector<wxWindow*> order;
    auto record = [&order](wxWindow* window) {
        window->Bind(wxEVT_MENU, [&order, window](wxCommandEvent& event) {
            order.push_back(window);
            event.Skip();
        }, wxID_EXIT);
    };
    std::vector<wxWindow*> expected;
    for (int i = 0; i < 3; ++i) {
        CNEBFrame* frame = Neb().CreateFrame();
        record(frame);
        expected.push_back(frame);
    }
    for (int i = 0; i < 2; ++i) {
        CVYFrame* frame = VY().CreateFrame(wxEmptyString, 0, 0, 0);
        record(frame);
        expected.insert(expected.begin() + i, frame);
    }

    App().ExitAll();
    EXPECT_TRUE(order.empty()) << "posted, not sent";
    EXPECT_EQ(Neb().GetFrameCount() + VY().GetFrameCount(), 5);

    // The loop must end by itself once the last window is gone; the timer only guards the test.
    bool timedOut = false;
    wxTimer guard;
    guard.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        timedOut = true;
        wxTheApp->ExitMainLoop();
    });
    guard.StartOnce(10000);
    wxTheApp->OnRun();
    guard.Stop();
    EXPECT_FALSE(timedOut);
    EXPECT_EQ(order, expected);
    EXPECT_EQ(Neb().GetFrameCount() + VY().GetFrameCount(), 0);
    EXPECT_EQ(Neb().m_pRecFrame, nullptr);
    EXPECT_EQ(App().m_pLogWindow, nullptr);
}

// The user's log window shows what the program reports, not the toolkit's debug lines (the
// figure canvas's focus bookkeeping printed above every real error) nor its trace lines.
TEST_F(ShellStartup, LogWindowShowsNoDebugOrTraceLines)
{
    App().CreateLogWindow();
    wxLog::AddTraceMask("focus");
    wxLogGeneric(wxLOG_Debug, "window wxGLCanvas@0x1 lost focus even though it didn't have it");
    wxLogTrace("focus", "focus moved");
    wxLogError("%s", "Failed to open: a.stl");
    wxLog::RemoveTraceMask("focus");
    wxTextCtrl* text = nullptr;
    for (wxWindow* child : App().m_pLogWindow->GetFrame()->GetChildren())
        if ((text = dynamic_cast<wxTextCtrl*>(child)))
            break;
    ASSERT_TRUE(text);
    const wxString shown = text->GetValue();
    EXPECT_TRUE(shown.Contains("Failed to open: a.stl")) << shown;
    EXPECT_FALSE(shown.Contains("lost focus")) << shown;
    EXPECT_FALSE(shown.Contains("focus moved")) << shown;
    App().DeleteLogWindow();
}

namespace {

// Runs the event loop until the window holds the keyboard focus of the display, at most 5 s.
bool BecomesActive(wxTopLevelWindow* window, const std::function<void()>& pump)
{
    for (int k = 0; k < 500 && !window->IsActive(); ++k) {
        pump();
        wxMilliSleep(10);
    }
    return window->IsActive();
}

// Brings the window to the front as the user's click would: a window the display has not mapped
// yet refuses the focus, so it is asked again until it holds it, for at most 5 s.
bool Activate(wxTopLevelWindow* window, const std::function<void()>& pump)
{
    for (int k = 0; k < 250 && !window->IsActive(); ++k) {
        window->Raise();
        pump();
        wxMilliSleep(20);
    }
    return window->IsActive();
}

}  // namespace

// The log window open already behind the window the user works in comes to the front when a
// failed open is written to it, in both kinds of window, so a failure is never left out of sight.
TEST_F(ShellStartup, AFailureBringsTheLogWindowOpenBehindTheFrameToTheFront)
{
    const std::filesystem::path folder = QOR::Test::TestProcessFolder() / "log_front";
    std::filesystem::create_directories(folder);
    const wxString cutPng = wxString((folder / "cut.png").native());
    const wxString cutStl = wxString((folder / "cut.stl").native());
    WriteText(cutPng.ToStdWstring(), std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16));
    WriteText(cutStl.ToStdWstring(), "solid cut\n facet normal 0 0 1\n  outer loop\n   vertex 0 0");
    App().CreateLogWindow();
    wxFrame* log = App().m_pLogWindow->GetFrame();
    auto pump = [this] { Pump(); };
    struct Case { const char* name; bool neb; wxString path; };
    const Case cases[] = {{"VY", false, cutPng}, {"NEB", true, cutStl}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The display is shared with other test processes, whose windows may take its focus at
        // any moment: a try after which neither of this process's windows holds it says nothing
        // and is made again, at most three times. A log window left behind the active frame is
        // the fault and fails at once.
        for (int attempt = 0; attempt < 3; ++attempt) {
            wxFrame* frame = nullptr;
            CVYFrame* vy = nullptr;
            CNEBFrame* neb = nullptr;
            if (c.neb)
                frame = neb = Neb().CreateFrame();
            else
                frame = vy = VY().CreateFrame(wxEmptyString, 0, 0, 0);
            ASSERT_TRUE(frame);
            // The log window is open, then the user goes back to the frame.
            log->Show();
            ASSERT_TRUE(Activate(log, pump));
            ASSERT_TRUE(Activate(frame, pump));
            ASSERT_FALSE(log->IsActive());
            if (neb)
                EXPECT_FALSE(neb->ReadFile(c.path, false));
            else
                EXPECT_TRUE(vy->OpenInto(c.path));
            const bool front = BecomesActive(log, pump);
            const bool decided = front || frame->IsActive() || attempt == 2;
            if (decided) {
                EXPECT_TRUE(front);
                EXPECT_TRUE(log->IsShown());
                EXPECT_TRUE(LogWindowText().Contains(wxFileName(c.path).GetFullName()));
            }
            CloseAll();
            App().CreateLogWindow();
            log = App().m_pLogWindow->GetFrame();
            if (decided)
                break;
        }
    }
    App().DeleteLogWindow();
    std::filesystem::remove_all(folder);
}

// A failed check of the toolkit never ends the program: it is one line on standard error and the
// program goes on (the toolkit's box offered to stop it, and Escape on that box did).
TEST_F(ShellStartup, AFailedToolkitCheckIsOneLineAndTheProgramGoesOn)
{
    testing::internal::CaptureStderr();
    bool goneOn = false;
    [&goneOn] {
        wxFAIL_MSG("a check that fails");
        goneOn = true;
    }();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(goneOn);
    EXPECT_EQ(said.rfind("[wxWidgets] ", 0), 0u) << said;
    EXPECT_NE(said.find("a check that fails"), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
}
