#include "XAApp.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <langinfo.h>
#include <string>
#include <vector>

#include <wx/choicdlg.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/stdpaths.h>
#include <wx/textctrl.h>
#include <wx/translation.h>

#include "Filter/FftwPlanner.h"
#include "Foundation/ColorTable.h"
#include "Foundation/Report.h"
#include "Neb/NEBFrame.h"
#include "PictureLoader.h"
#include "VY/DispToolkitWx.h"
#include "DialogFolders.h"
#include "SettingFile.h"
#include "ShellDialogs.h"
#include "ToolkitTexts.h"
#include "VY/VYFrame.h"

namespace {

constexpr int kVYTextProgramOutput = 211;

// The toolkit language of each suite language, in ELanguage order, by its canonical locale name.
const char* const kToolkitLanguageNames[QOR::kLanguageCount] = {
    "zh_CN", "zh_TW", "cs_CZ", "da_DK", "nl_NL", "en_GB", "fr_FR", "de_DE", "el_GR", "he_IL", "it_IT",
    "ja_JP", "lt_LT", "ms_MY", "pl_PL", "pt_PT", "pt_BR", "ru_RU", "sk_SK", "sl_SI", "es_ES",
};

// The names of the language choice, in ELanguage order; shown translated.
const char* const kLanguageNames[QOR::kLanguageCount] = {
    wxTRANSLATE("Chinese (Simplified)"), wxTRANSLATE("Chinese (Traditional)"), wxTRANSLATE("Czech"),
    wxTRANSLATE("Danish"), wxTRANSLATE("Dutch"), wxTRANSLATE("English"), wxTRANSLATE("French"),
    wxTRANSLATE("German"), wxTRANSLATE("Greek"), wxTRANSLATE("Hebrew"), wxTRANSLATE("Italian"),
    wxTRANSLATE("Japanese"), wxTRANSLATE("Lithuanian"), wxTRANSLATE("Malay"), wxTRANSLATE("Polish"),
    wxTRANSLATE("Portuguese"), wxTRANSLATE("Portuguese (Brazilian)"), wxTRANSLATE("Russian"),
    wxTRANSLATE("Slovak"), wxTRANSLATE("Slovenian"), wxTRANSLATE("Spanish"),
};

// The catalogues built with the program lie in "locale" beside the executable; the toolkit's own
// places (the installation's share/locale among them) are searched after it. Added once.
void AddExecutableCatalogFolder()
{
    static bool added = false;
    if (added)
        return;
    added = true;
    const wxFileName exe(wxStandardPaths::Get().GetExecutablePath());
    wxFileTranslationsLoader::AddCatalogLookupPathPrefix(exe.GetPath() + "/locale");
}

bool IsUtf8CharacterType()
{
    const char* codeset = nl_langinfo(CODESET);
    return codeset && std::strcmp(codeset, "UTF-8") == 0;
}

// Every category of the C library's locale returns to "C", so numbers are written and parsed
// with a point in every language, except two: messages follow the language (GTK's own dialog
// texts), and the character type keeps the language's UTF-8 locale, because under "C" the C
// library converts only ASCII and the toolkit's conversions would drop every file name or answer
// holding another letter. Without a UTF-8 locale for the language, "C.UTF-8" serves.
void KeepOnlyTextCategories()
{
    const char* ctype = std::setlocale(LC_CTYPE, nullptr);
    const std::string ctypeName = ctype ? ctype : "C";
    const char* messages = std::setlocale(LC_MESSAGES, nullptr);
    const std::string messagesName = messages ? messages : "C";
    std::setlocale(LC_ALL, "C");
    std::setlocale(LC_MESSAGES, messagesName.c_str());
    if (!std::setlocale(LC_CTYPE, ctypeName.c_str()) || !IsUtf8CharacterType())
        std::setlocale(LC_CTYPE, "C.UTF-8");
}

// Gives a window, its menu bar and every window under it the layout direction and lays them out
// again; a window that has it already is left alone.
void FollowLayoutDirection(wxWindow* window, wxLayoutDirection direction)
{
    if (window->GetLayoutDirection() == direction)
        return;
    std::function<void(wxWindow*)> turn = [&turn, direction](wxWindow* w) {
        w->SetLayoutDirection(direction);
        for (wxWindow* child : w->GetChildren())
            turn(child);
    };
    turn(window);
    if (auto* frame = dynamic_cast<wxFrame*>(window)) {
        if (wxMenuBar* menus = frame->GetMenuBar())
            turn(menus);
        frame->SendSizeEvent();
    }
    std::function<void(wxWindow*)> layout = [&layout](wxWindow* w) {
        if (w->GetSizer())
            w->Layout();
        for (wxWindow* child : w->GetChildren())
            layout(child);
    };
    layout(window);
    window->Refresh();
}

}  // namespace

CXAApp& wxGetApp()
{
    return *static_cast<CXAApp*>(wxApp::GetInstance());
}

void UsePermanentScrollbars()
{
    setenv("GTK_OVERLAY_SCROLLING", "0", 0);
}

int ToolkitLanguage(int language)
{
    if (language < 0 || language >= QOR::kLanguageCount)
        return wxLANGUAGE_DEFAULT;
    const wxLanguageInfo* info = wxLocale::FindLanguageInfo(kToolkitLanguageNames[language]);
    return info ? info->Language : wxLANGUAGE_DEFAULT;
}

CXAApp::~CXAApp()
{
    delete m_pLocale;
}

bool CXAApp::OnInit()
{
    m_pLocale = nullptr;
    m_pLogWindow = nullptr;
    m_Language = QOR::LangEnglish;
    UsePermanentScrollbars();
    ReadSetting();
    // Fills both text tables before any window exists, and writes the settings file.
    SetLanguage(m_Language);

    CreateLogWindow();
    wxInitAllImageHandlers();
    InstallPictureLoader();
    InstallDispToolkit();
    QOR::SColorTable::Initialize();
    // The program's transforms keep what FFTW measured in the user's cache folder.
    QOR::FftwfKeepWisdom(true);
    m_NebApp.OnInit();
    m_VYApp.OnInit();
    m_NebApp.CreateFrame();
    return true;
}

int CXAApp::OnExit()
{
    m_NebApp.OnExit();
    m_VYApp.OnExit();
    QOR::SColorTable::Clear();
    delete m_pLocale;
    m_pLocale = nullptr;
    return wxApp::OnExit();
}

void CXAApp::OnAssertFailure(const wxChar* file, int line, const wxChar* func, const wxChar* cond,
                             const wxChar* msg)
{
    const wxString text = wxString::Format("%s(%d): \"%s\" failed in %s(): %s", file ? file : L"", line,
                                           cond ? cond : L"", func ? func : L"", msg ? msg : L"");
    std::fprintf(stderr, "[wxWidgets] %s\n", text.utf8_str().data());
    std::fflush(stderr);
}

bool CXAApp::ReadSetting()
{
    const std::wstring path = SettingFilePath();
    // The folders the file dialogs start in are the suite's keys too.
    ReadDialogFolders(path);
    return ReadLanguageSetting(path, &m_Language);
}

void CXAApp::SaveSetting()
{
    SaveLanguageSetting(SettingFilePath(), m_Language);
}

void CXAApp::SetLanguage(const QOR::ELanguage& language)
{
    delete m_pLocale;
    m_pLocale = nullptr;
    const int toolkitLanguage = ToolkitLanguage(language);
    {
        // The toolkit reports a missing system locale with a warning that would become a modal
        // box before the log window exists; the missing locale is reported below instead.
        wxLogNull quiet;
        AddExecutableCatalogFolder();
        m_pLocale = new wxLocale;
        m_pLocale->Init(toolkitLanguage, wxLOCALE_LOAD_DEFAULT);
        m_pLocale->AddCatalog("XA");
    }
    if (toolkitLanguage != wxLANGUAGE_DEFAULT && !wxLocale::IsAvailable(toolkitLanguage)) {
        const wxString name = wxLocale::GetLanguageCanonicalName(toolkitLanguage);
        const std::string message = "The system has no locale " + name.ToStdString() + "; the texts stay English.";
        QOR::ReportError("CXAApp::SetLanguage", message);
        if (m_pLogWindow)
            wxLogWarning("%s", message);
    }
    KeepOnlyTextCategories();
    FollowToolkitKeyNames();

    m_NebApp.SetLanguage(language);
    m_VYApp.SetLanguage(language);
    RebuildLogWindow();
    // Windows made from now on take the language's direction from the toolkit; those open
    // already, with their panels and dialogs, are turned here.
    const wxLayoutDirection direction = GetLayoutDirection();
    for (wxWindow* window : wxTopLevelWindows)
        FollowLayoutDirection(window, direction);
    m_Language = language;
    SaveSetting();
}

void CXAApp::CreateLogWindow()
{
    m_pLogWindow = new wxLogWindow(nullptr, m_VYApp.m_Text[kVYTextProgramOutput], false, false);
    wxLog::SetActiveTarget(m_pLogWindow);
    // Log lines carry no time. The toolkit's debug and trace lines (focus bookkeeping and the
    // like) are for its developers, not for the user's window: only information and above pass.
    wxLog::SetTimestamp(wxEmptyString);
    wxLog::SetLogLevel(wxLOG_Info);
}

void CXAApp::RebuildLogWindow()
{
    wxLogWindow* old = m_pLogWindow;
    if (!old)
        return;
    old->Flush();
    wxFrame* oldFrame = old->GetFrame();
    const bool shown = oldFrame->IsShown();
    const wxRect place = oldFrame->GetRect();
    wxString text;
    for (wxWindow* child : oldFrame->GetChildren())
        if (auto* lines = dynamic_cast<wxTextCtrl*>(child))
            text += lines->GetValue();
    // The old window hands the toolkit's logging back to the target before it, which the new
    // window then passes nothing on to either.
    wxLog* previous = old->GetOldLog();
    old->DetachOldLog();
    m_pLogWindow = nullptr;
    delete old;
    wxLog::SetActiveTarget(previous);
    CreateLogWindow();
    wxFrame* frame = m_pLogWindow->GetFrame();
    for (wxWindow* child : frame->GetChildren())
        if (auto* lines = dynamic_cast<wxTextCtrl*>(child))
            lines->ChangeValue(text);
    frame->SetSize(place);
    if (shown)
        m_pLogWindow->Show(true);
}

void CXAApp::DeleteLogWindow()
{
    wxLogWindow* window = m_pLogWindow;
    if (!window)
        return;
    m_pLogWindow = nullptr;
    // The log window hands the toolkit's logging back to its previous target when deleted;
    // detached, the active target becomes null. The previous target goes with it.
    wxLog* previous = window->GetOldLog();
    window->DetachOldLog();
    delete window;
    wxLog::SetActiveTarget(nullptr);
    delete previous;
}

void CXAApp::ShowLogWindow()
{
    if (!m_pLogWindow)
        return;
    m_pLogWindow->Show(true);
    // A log window open already behind the frame would keep the failure out of sight.
    m_pLogWindow->GetFrame()->Raise();
}

bool CXAApp::IsFrameListEmpty() const
{
    return m_NebApp.m_lpFrame.empty() && m_VYApp.m_lpFrame.empty();
}

void CXAApp::ExitAll()
{
    std::vector<wxWindow*> windows(m_VYApp.m_lpFrame.begin(), m_VYApp.m_lpFrame.end());
    windows.insert(windows.end(), m_NebApp.m_lpFrame.begin(), m_NebApp.m_lpFrame.end());
    // Each window takes its exit command in turn, once the command that asked has returned; a
    // window that stays open (its question cancelled, its save failed, a pending selection) ends
    // the round, and the windows after it stay open too.
    CallAfter([this, windows] {
        for (wxWindow* window : windows) {
            if (!IsOpenFrame(window))
                continue;  // closed meanwhile
            wxCommandEvent exit(wxEVT_MENU, wxID_EXIT);
            exit.SetEventObject(window);
            window->GetEventHandler()->ProcessEvent(exit);
            if (IsOpenFrame(window))
                return;
        }
    });
}

bool CXAApp::IsOpenFrame(const wxWindow* window) const
{
    for (const CVYFrame* frame : m_VYApp.m_lpFrame)
        if (frame == window)
            return true;
    for (const CNEBFrame* frame : m_NebApp.m_lpFrame)
        if (frame == window)
            return true;
    return false;
}

void CXAApp::Toggle(bool neb)
{
    if (neb)
        CreateOrReport([this] { return m_NebApp.CreateFrame(); });
    else
        m_VYApp.CreateFrame(wxEmptyString, 0, 0, 0);
}

bool CXAApp::ShowNeb(QOR::SNebHeader* headers, void** data, int n, bool update)
{
    return m_NebApp.ShowNeb(headers, data, n, update, -1);
}

bool CXAApp::CmdNeb(const std::string& text, bool update)
{
    return m_NebApp.CmdNeb(text, update, -1);
}

void CXAApp::CreateVYFrame(QOR::CImg2D<float>* image)
{
    CVYFrame* frame = m_VYApp.CreateFrame(wxEmptyString, 0, 0, 0);
    if (!frame)
        return;
    frame->m_FltImg.Swap(*image);
    frame->UpdateDisp(true, 0);
}

void CXAApp::CreateVYFrame(QOR::CDispMgr* shapes)
{
    CVYFrame* frame = m_VYApp.CreateFrame(wxEmptyString, 0, 0, 0);
    if (!frame)
        return;
    frame->m_DispMgr.Swap(*shapes);
    frame->UpdateDisp(true, 0);
}

void CXAApp::CreateVYFrame(QOR::CImgBatch* batch)
{
    CVYFrame* frame = m_VYApp.CreateFrame(wxEmptyString, 0, 0, 0);
    if (!frame)
        return;
    frame->m_ImgBatch.Swap(*batch);
    frame->UpdateDisp(true, 2);
}

bool CXAApp::ChooseLanguage(wxWindow* parent)
{
    wxArrayString names;
    for (const char* name : kLanguageNames)
        names.Add(wxGetTranslation(name));
    const int chosen = ShellChoice(wxGetTranslation("Select a language"), wxGetTranslation("Language setting"), names,
                                   m_Language, parent);
    if (chosen < 0 || chosen >= QOR::kLanguageCount || chosen == m_Language)
        return false;
    SetLanguage(static_cast<QOR::ELanguage>(chosen));
    return true;
}
