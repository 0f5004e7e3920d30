#pragma once
// A long job of a NEB window's panel (a lithophane model or its save, a photo-magic or split
// save) under the progress dialog of long loops (CShellProgress): the dialog opens once the job
// has run for half a second, so that quick runs flash nothing, offers Cancel and lets the windows
// repaint while the job runs. The job moves the bar itself (Step, on this thread), through the
// files it writes (CNebJobWrites) or while its work runs on a thread of its own (RunAside).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/string.h>

#include "Foundation/FileReplace.h"

class CShellProgress;
class wxWindow;

class CNebJob {
public:
    // showAfter: the seconds the job runs before its dialog opens, the show delay by default (a
    // save, which is long by nature, shows it at once with 0).
    CNebJob(const wxString& title, wxWindow* parent, double showAfter = -1);
    ~CNebJob();
    CNebJob(const CNebJob&) = delete;
    CNebJob& operator=(const CNebJob&) = delete;

    // Shows the part done (0..1) and the message; false once the user has cancelled. The dialog
    // is updated, and the windows repainted, at most every tenth of a second.
    bool Step(double fraction, const wxString& message);
    bool Cancelled() const { return m_cancelled; }
    // The dialog has opened (the job has run for a while).
    bool Shown() const { return m_dialog != nullptr; }

    // Runs work on a thread of its own while this one keeps the dialog and the windows going: the
    // bar shows from + (to - from) * done() (done() read on this thread, 0..1), and once the user
    // cancels, stop() is called (once). Returns when work has returned and rethrows what it threw.
    // Where no thread can be started the work runs here, its dialog still.
    void RunAside(const std::function<void()>& work, const std::function<double()>& done,
                  const std::function<void()>& stop, double from, double to, const wxString& message);

    // The time a job runs before its dialog opens, 0.5 s; the window tests set 0, so that every
    // step, however quick, is answered by their progress handler.
    static void SetShowDelay(double seconds);

private:
    bool Show(double fraction, const wxString& message, bool force);

    wxString m_title;
    wxWindow* m_parent;
    int64_t m_start;          // steady clock, in milliseconds
    double m_showAfter;       // seconds
    int64_t m_lastShown = -1;
    bool m_cancelled = false;
    std::unique_ptr<CShellProgress> m_dialog;
};

// While it lives, the files this thread writes through the one way of writing files move the
// job's bar from `from` to `to` by their bytes against expected; a cancel stops the writes: the
// file under way is removed and later ones fail at once.
class CNebJobWrites {
public:
    CNebJobWrites(CNebJob* job, long long expected, double from, double to);
    // Shows the message ("Working on: " and the file about to be written) from now on; false once
    // the job is cancelled.
    bool Next(const wxString& message);
    bool Cancelled() const { return m_job->Cancelled(); }

private:
    bool Show();

    CNebJob* m_job;
    double m_expected, m_from, m_to;
    wxString m_message;
    long long m_written = 0;
    QOR::CWriteWatch m_watch;
};

// What a save wrote, for its closing message: the folder, the files complete in it, those that
// could not be written, and whether the user cancelled it.
struct SNebSaved {
    std::wstring folder;
    std::vector<std::wstring> written;
    std::vector<std::wstring> failed;
    bool cancelled = false;
};

// The closing message of a save: where it went and the names of the files written (at most
// twelve, then their number), or that the save was cancelled and what it had written by then, or
// that nothing was written; then the files that could not be written. In the user's language.
wxString NebSavedMessage(const SNebSaved& saved);

// The regular files of a folder, by name, except the temporaries of saves under way; names
// sorted. Empty for a folder that cannot be read.
std::vector<std::wstring> NebFolderFiles(const std::wstring& folder);

// Removes a folder a save made when it holds nothing (after a cancel); true when it is gone.
bool NebRemoveEmptyFolder(const std::wstring& folder);

// The end of a save into a folder of its own: what the folder holds is what was written (the
// figure file's data files too); a folder a cancel left empty, with nothing failed, is removed.
// A save that made no folder lists nothing. The closing message (NebSavedMessage).
wxString NebFinishSave(SNebSaved* saved);
