#pragma once
#include <functional>
#include <memory>
#include <vector>

#include <wx/arrstr.h>
#include <wx/colour.h>
#include <wx/font.h>
#include <wx/string.h>

#include "DialogFolders.h"

class wxWindow;
struct _GdkWindow;

// Every modal message box, choice list, file or folder chooser and text prompt of the shell and
// the two window classes goes through these calls, so tests can answer them without a display.
// Without a handler they show the toolkit's own dialogs.

// A message box; style and result are those of wxMessageBox (wxYES, wxNO, wxOK, wxCANCEL).
int ShellMessageBox(const wxString& message, const wxString& caption, long style, wxWindow* parent);

// A single-choice list; returns the chosen index or -1 when cancelled (wxGetSingleChoiceIndex).
int ShellChoice(const wxString& message, const wxString& caption, const wxArrayString& choices,
                int initialSelection, wxWindow* parent);

// A file dialog (wxFileDialog): the chosen full paths, several only with wxFD_MULTIPLE in style;
// empty when cancelled. It starts in folder when that exists (the folder of the window's own file),
// else in the folder last used for the wildcard's kind of file, which the answer then updates
// (DialogFolders.h). A save dialog's answer loses an extension typed twice (see
// WithoutRepeatedExtension).
wxArrayString ShellFileDialog(const wxString& message, const wxString& defaultFile, const wxString& wildcard,
                              long style, wxWindow* parent, const wxString& folder = wxEmptyString);
// The toolkit's save dialog offers the window's name with the extension of its file type and
// selects only the name, so a whole name typed with its extension came back with the extension
// twice ("part.stl.stl"): path without the repeats of its extension when wildcard offers it.
wxString WithoutRepeatedExtension(const wxString& path, const wxString& wildcard);
// The toolkit's own file dialog behind ShellFileDialog, shown whatever handler is installed, opened
// on folder.
wxArrayString ToolkitFileDialog(const wxString& message, const wxString& defaultFile, const wxString& wildcard,
                                long style, wxWindow* parent, const wxString& folder);

// A folder chooser (wxDirSelector); empty when cancelled. It opens on the folder last chosen for
// the kind (output folders, or the folder of pictures a batch reads), never on the toolkit's
// list of recent files, so that its Open button takes the folder shown; the answer updates it.
wxString ShellDirSelector(const wxString& message, wxWindow* parent, EFileKind kind = EFileKind::Output);
// The toolkit's folder chooser behind ShellDirSelector, shown whatever handler is installed: open
// on folder with nothing in it selected, so that a plain Open takes the folder its path bar shows;
// empty when cancelled.
wxString ToolkitDirSelector(const wxString& message, const wxString& folder, wxWindow* parent);

// What ShellFileDialog and ShellDirSelector do around their question, for a question answered
// by ask (given the folder it starts in): the start folder noted (ShellDialogFolder), a save
// answer without a repeated extension, the answer's folder kept.
wxArrayString ShellAskFiles(const wxString& wildcard, long style, const wxString& folder,
                            const std::function<wxArrayString(const wxString& start)>& ask);
wxString ShellAskFolder(EFileKind kind, const std::function<wxString(const wxString& start)>& ask);

// The folder the latest file dialog or folder chooser started in, whether the toolkit's dialog
// or a handler answered it.
wxString ShellDialogFolder();

// A one-line text prompt (wxGetTextFromUser, centred); empty when cancelled.
wxString ShellTextEntry(const wxString& message, const wxString& caption, const wxString& defaultValue,
                        wxWindow* parent);

using FShellMessageBox = std::function<int(const wxString& message, const wxString& caption, long style,
                                           wxWindow* parent)>;
using FShellChoice = std::function<int(const wxString& message, const wxString& caption,
                                       const wxArrayString& choices, int initialSelection, wxWindow* parent)>;

using FShellFileDialog = std::function<wxArrayString(const wxString& message, const wxString& defaultFile,
                                                     const wxString& wildcard, long style, wxWindow* parent)>;
using FShellDirSelector = std::function<wxString(const wxString& message, wxWindow* parent)>;
using FShellTextEntry = std::function<wxString(const wxString& message, const wxString& caption,
                                               const wxString& defaultValue, wxWindow* parent)>;

// Installs a handler and returns the previous one; an empty handler restores the toolkit's box.
FShellMessageBox SetShellMessageBox(FShellMessageBox handler);
FShellChoice SetShellChoice(FShellChoice handler);
FShellFileDialog SetShellFileDialog(FShellFileDialog handler);
FShellDirSelector SetShellDirSelector(FShellDirSelector handler);
FShellTextEntry SetShellTextEntry(FShellTextEntry handler);

// A whole-number prompt (wxGetNumberFromUser): the value typed within minimum .. maximum, -1
// when cancelled.
long ShellNumberEntry(const wxString& message, const wxString& prompt, const wxString& caption, long value,
                      long minimum, long maximum, wxWindow* parent);

using FShellNumberEntry = std::function<long(const wxString& message, const wxString& prompt,
                                             const wxString& caption, long value, long minimum, long maximum,
                                             wxWindow* parent)>;
FShellNumberEntry SetShellNumberEntry(FShellNumberEntry handler);

// While it lives, a window (parent's top-level window) and its children hold their painting until
// a dialog over it is on the display (shown() true) and has had a moment to draw, a second at
// most: the window, disabled or presented anew by the dialog, would otherwise be painted again
// as a whole first (seconds under a large 3D scene) while the dialog stands empty.
class CShellPaintHold {
public:
    CShellPaintHold(wxWindow* parent, std::function<bool()> shown);
    ~CShellPaintHold();
    CShellPaintHold(const CShellPaintHold&) = delete;
    CShellPaintHold& operator=(const CShellPaintHold&) = delete;

private:
    static constexpr unsigned kTickMs = 10;
    static constexpr long long kMostUs = 1000000;
    static int Tick(void* data);
    void Hold(struct _GdkWindow* window);
    void Release();

    std::function<bool()> m_shown;
    std::vector<struct _GdkWindow*> m_windows;
    unsigned m_timer = 0;
    long long m_start = 0;
    bool m_dialogSeen = false;
};

// The progress dialog of long loops: abortable, application-modal, hidden at the end, showing
// the elapsed time (wxGenericProgressDialog). With a handler installed no dialog is shown and
// the handler answers every update instead.
class wxGenericProgressDialog;
class CShellProgress {
public:
    CShellProgress(const wxString& title, const wxString& message, int maximum, wxWindow* parent);
    ~CShellProgress();
    CShellProgress(const CShellProgress&) = delete;
    CShellProgress& operator=(const CShellProgress&) = delete;

    // Moves the bar to value with a new message; false once the user has aborted. Only Escape
    // and the Cancel button abort: a stray Enter or space does not.
    bool Update(int value, const wxString& message);
    // The value of the update the user aborted at, -1 while not aborted.
    int AbortedAt() const { return m_nAbortedAt; }

private:
    wxString m_Title;
    int m_nMaximum;
    bool m_bAborted = false;
    int m_nAbortedAt = -1;
    wxGenericProgressDialog* m_pDialog = nullptr;  // owned; null while a handler answers
    std::unique_ptr<CShellPaintHold> m_pHold;      // the window under the dialog waits for it
};

// Lets the windows paint what waits (a progress dialog just shown or just gone, the window under
// it) before the caller, or what follows it (its closing message), keeps this thread busy.
void PaintWaitingWindows();

// The log line, in the log window brought to the front, of a loop over count files that the
// user stopped at its progress value done (the files before it are done).
void ShellLogStopped(int done, int count);

// Answers an update of a progress dialog: its title, value, maximum and message; false aborts.
using FShellProgress = std::function<bool(const wxString& title, int value, int maximum, const wxString& message)>;
FShellProgress SetShellProgress(FShellProgress handler);

// The colour chooser (wxGetColourFromUser): the chosen colour, or an invalid colour (IsOk()
// false) when cancelled.
wxColour ShellColourChooser(wxWindow* parent, const wxColour& initial, const wxString& caption);
using FShellColourChooser = std::function<wxColour(wxWindow* parent, const wxColour& initial, const wxString& caption)>;
FShellColourChooser SetShellColourChooser(FShellColourChooser handler);

// The font chooser (wxGetFontFromUser): the chosen font, or an invalid font when cancelled.
wxFont ShellFontChooser(wxWindow* parent, const wxFont& initial, const wxString& caption);
using FShellFontChooser = std::function<wxFont(wxWindow* parent, const wxFont& initial, const wxString& caption)>;
FShellFontChooser SetShellFontChooser(FShellFontChooser handler);
