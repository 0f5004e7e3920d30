#pragma once
#include <wx/app.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/string.h>

#include <string>

#include "Foundation/Records.h"
#include "Neb/NEBApp.h"
#include "VY/VYApp.h"

class wxLogWindow;
class wxWindow;

namespace QOR {
template <class T> class CImg2D;
class CDispMgr;
class CImgBatch;
}  // namespace QOR

// The suite application object: the toolkit application of the one process. It owns the two
// application objects (VY image windows, NEB figure windows), the hidden log window that
// collects program output, the toolkit locale and the user-interface language. It starts and
// ends the program, switches the language and offers the hand-over between the applications.
class CXAApp : public wxApp {
public:
    CXAApp() = default;
    ~CXAApp() override;

    CVYApp m_VYApp;
    CNEBApp m_NebApp;
    wxLocale* m_pLocale = nullptr;        // owned; replaced at every language switch
    wxLogWindow* m_pLogWindow = nullptr;  // owned; null before start-up and after DeleteLogWindow
    QOR::ELanguage m_Language = QOR::LangEnglish;

    // The edition name: caption of the shell's message boxes and key of the about dialog.
    wxString AppName() const { return "Wexlo"; }

    // Start-up: settings, language, log window, image handlers, colour tables, both
    // applications and the first NEB window.
    bool OnInit() override;
    // Shut-down after the event loop has ended.
    int OnExit() override;
    // A failed check of the toolkit is one line on standard error, "[wxWidgets] " followed by
    // where and what; the program goes on. The toolkit's own box would offer to stop the program,
    // and Escape on it did.
    void OnAssertFailure(const wxChar* file, int line, const wxChar* func, const wxChar* cond,
                         const wxChar* msg) override;

    // The suite's keys in the settings file: the user-interface language (saved by SaveSetting)
    // and the folders the file dialogs start in (DialogFolders.h, saved when a dialog is answered).
    // The result is that of the language.
    bool ReadSetting();
    void SaveSetting();
    // Switches locale, catalogue and every text of both applications, then saves the language.
    // A language the system has no locale for is logged; its texts stay English.
    void SetLanguage(const QOR::ELanguage& language);

    // The hidden log window, titled "Program output", becomes the toolkit's log target; it does
    // not pass messages on, and debug and trace messages never reach it.
    void CreateLogWindow();
    // Detaches the log window from the toolkit's logging and deletes it. Called when the last
    // window of both applications has gone: with it goes the last top-level window.
    void DeleteLogWindow();
    // A language switch: the log window is made anew, so that its title and the toolkit's menu
    // of it speak the new language; the lines it holds, its place and whether it is shown stay.
    void RebuildLogWindow();
    // Shows the log window and brings it to the front: a failure it names is never left behind
    // the window the user works in.
    void ShowLogWindow();
    bool IsFrameListEmpty() const;
    // True while window is one of the open VY or NEB windows.
    bool IsOpenFrame(const wxWindow* window) const;
    // Exit all: once the current command has returned, every VY window and then every NEB window
    // takes the exit command in turn; the first that stays open ends the round.
    void ExitAll();
    // Opens an empty window of the other application: true a NEB window, false a VY window.
    void Toggle(bool neb);

    // The hand-over to the NEB data receiver (a new NEB window when none is open): figures from
    // headers and raw blocks, figure 0 from typed arrays (X, Y, Z of int, float, int; int,
    // float, byte; float, float, int; float, float, float), or a figure command text.
    bool ShowNeb(QOR::SNebHeader* headers, void** data, int n, bool update);
    template <class X, class Y, class Z>
    bool ShowNeb(QOR::ENebType type, const X* x, int nx, const Y* y, int ny, const Z* z, int nz,
                 const QOR::SColor* colors, int nc, bool update)
    {
        return m_NebApp.ShowNeb(type, x, nx, y, ny, z, nz, colors, nc, update, -1);
    }
    bool CmdNeb(const std::string& text, bool update);

    // Opens a new, empty VY window and swaps the caller's image, shape manager or image batch
    // into it; the caller keeps the window's former, empty object. A window that cannot be made
    // is reported in the log window and the caller's object stays as it was.
    void CreateVYFrame(QOR::CImg2D<float>* image);
    void CreateVYFrame(QOR::CDispMgr* shapes);
    void CreateVYFrame(QOR::CImgBatch* batch);

    // The Help > Language command of both window kinds: asks for a language and switches to
    // it; false when the user cancels or keeps the current language.
    bool ChooseLanguage(wxWindow* parent);
};

// The running suite object.
CXAApp& wxGetApp();

// GTK draws scroll bars as overlay indicators that show only while the pointer scrolls, so a side
// panel taller than its window gave no sign of its hidden rows: scrolled windows made after this
// call show permanent scroll bars, unless the user's environment sets GTK_OVERLAY_SCROLLING.
void UsePermanentScrollbars();

// The toolkit language of a suite language: the 21 languages of the table, any other value the
// system's default language.
int ToolkitLanguage(int language);

// Runs make(), which creates a window. A failure (memory exhaustion above all) is logged as
// "Insufficient memory.", the log window is shown and the result is null, so the failure never
// leaves the event handler that asked for the window.
template <class FMake>
auto CreateOrReport(FMake&& make) -> decltype(make())
{
    try {
        return make();
    } catch (...) {
        wxLogError("%s", wxGetTranslation("Insufficient memory."));
        wxGetApp().ShowLogWindow();
        return nullptr;
    }
}
