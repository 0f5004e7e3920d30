/*
 * Runs long work under a progress dialog that opens late, and turns a refused dialog update into a
 * cancel that stays set. Progress reaches the dialog through CNebJob::Show, whether it comes from
 * Step, from the polling loop of RunAside or from the bytes CNebJobWrites counts, and the answer
 * travels back the same way as a bool. RunAside gives the worker thread nothing but the work
 * itself; the dialog stays with the calling thread. The remaining functions close a save: list its
 * folder, remove it if a cancel left it empty, and word the message.
 */
#include "Neb/NebJob.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>

#include <wx/intl.h>

#include "Foundation/Parallel.h"
#include "Foundation/SmallFunctions.h"
#include "ShellDialogs.h"

namespace {

double g_nebJobShowDelay = 0.5;

int64_t NebJobNow()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The bar's range: a thousand steps.
constexpr int kNebJobSteps = 1000;

}  // namespace

// The global delay is also a ceiling: with 0.5 set, a showAfter of 2 becomes 0.5 and 0 stays 0,
// and with 0 set the dialog opens at the first step.
CNebJob::CNebJob(const wxString& title, wxWindow* parent, double showAfter)
    : m_title(title), m_parent(parent), m_start(NebJobNow()),
      m_showAfter(showAfter < 0 ? g_nebJobShowDelay : std::min(showAfter, g_nebJobShowDelay))
{
}

CNebJob::~CNebJob()
{
    // The dialog goes before whatever follows the job (its closing message) is shown, and what it
    // covered is painted at once.
    if (m_dialog) {
        m_dialog.reset();
        PaintWaitingWindows();
    }
}

void CNebJob::SetShowDelay(double seconds)
{
    g_nebJobShowDelay = std::max(0.0, seconds);
}

bool CNebJob::Step(double fraction, const wxString& message)
{
    return Show(fraction, message, false);
}

bool CNebJob::Show(double fraction, const wxString& message, bool force)
{
    if (m_cancelled) {
        // While a cancelled job winds down, its dialog and the windows keep painting.
        if (m_dialog)
            PaintWaitingWindows();
        return false;
    }
    const int64_t now = NebJobNow();
    if (!m_dialog) {
        // Steps before the delay report "go on" and their message is dropped.
        if (double(now - m_start) < m_showAfter * 1000)
            return true;
        m_dialog = std::make_unique<CShellProgress>(m_title, message, kNebJobSteps, m_parent);
        // The first update must get past the throttle below.
        force = true;
    }
    // m_lastShown is negative until the first update, so this holds only for the call that created
    // the dialog.
    const bool opened = force && m_lastShown < 0;
    // Without a delay (the window tests) every step is shown.
    if (!force && g_nebJobShowDelay > 0 && m_lastShown >= 0 && now - m_lastShown < 100)
        return true;
    m_lastShown = now;
    // The bar stops short of its end, where the dialog would hide itself.
    const int value = std::clamp(int(fraction * kNebJobSteps), 0, kNebJobSteps - 1);
    if (!m_dialog->Update(value, message))
        m_cancelled = true;
    // A new dialog is drawn only once the display has mapped it: let it draw before the job goes
    // on, which may not step again for a moment.
    if (opened)
        PaintWaitingWindows();
    return !m_cancelled;
}

void CNebJob::RunAside(const std::function<void()>& work, const std::function<double()>& done,
                       const std::function<void()>& stop, double from, double to, const wxString& message)
{
    // These locals are shared with the worker by reference, so the thread has to be joined before
    // this function returns.
    std::exception_ptr failure;
    std::mutex lock;
    std::condition_variable ended;
    bool finished = false;
    auto body = [&] {
        // An exception leaving a thread's function would end the program, so it is kept and
        // rethrown on the calling thread.
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        // Setting the flag under the lock keeps the waiting side from missing the wake-up between
        // its check and its sleep.
        std::lock_guard<std::mutex> hold(lock);
        finished = true;
        ended.notify_one();
    };
    Show(from, message, false);
    std::thread worker;
    if (!QOR::TryStartThread(&worker, body)) {
        body();
    } else {
        // The Show above may already have met a cancel; the loop calls stop only on a change, so
        // that case is handled here.
        bool stopped = m_cancelled;
        if (stopped && stop)
            stop();
        for (;;) {
            {
                // The lock is released before Step, so the worker can finish while the dialog is
                // busy.
                std::unique_lock<std::mutex> hold(lock);
                if (ended.wait_for(hold, std::chrono::milliseconds(50), [&] { return finished; }))
                    break;
            }
            const double part = done ? std::clamp(done(), 0.0, 1.0) : 0.0;
            // After a cancel the loop still waits for work to return. With from 0.2, to 0.8 and
            // done() at 0.5, the bar stands at 0.5.
            if (!Step(from + (to - from) * part, message) && !stopped) {
                stopped = true;
                if (stop)
                    stop();
            }
        }
        worker.join();
    }
    if (failure)
        std::rethrow_exception(failure);
}

// Expected is at least 1, so Show never divides by zero. The watch is declared last: its callback
// finds the other members ready, and it is destroyed before them.
CNebJobWrites::CNebJobWrites(CNebJob* job, long long expected, double from, double to)
    : m_job(job), m_expected(double(std::max(expected, 1LL))), m_from(from), m_to(to),
      m_watch([this](size_t bytes) {
          m_written += static_cast<long long>(bytes);
          return Show();
      })
{
}

bool CNebJobWrites::Next(const wxString& message)
{
    m_message = message;
    return Show();
}

bool CNebJobWrites::Show()
{
    // More bytes than expected hold the bar at m_to. From 0.1 to 0.9, 50 of 200 bytes give 0.3.
    const double part = std::min(1.0, double(m_written) / m_expected);
    return m_job->Step(m_from + (m_to - m_from) * part, m_message);
}

wxString NebSavedMessage(const SNebSaved& saved)
{
    const wxString folder(saved.folder);
    wxString text;
    auto names = [&] {
        // Fifteen files give twelve names and then "Files in all: 15".
        const size_t shown = std::min<size_t>(saved.written.size(), 12);
        for (size_t k = 0; k < shown; ++k)
            text += "\n" + wxString(saved.written[k]);
        if (saved.written.size() > shown)
            text += "\n" + wxString::Format(_("Files in all: %d"), int(saved.written.size()));
    };
    if (saved.cancelled && saved.written.empty()) {
        text = _("Saving was cancelled. Nothing was written.");
    } else if (saved.cancelled) {
        text = wxString::Format(_("Saving was cancelled. These files were written to %s:"), folder);
        names();
    } else if (!saved.written.empty()) {
        text = wxString::Format(_("Saved to %s:"), folder);
        names();
    }
    if (!saved.failed.empty()) {
        if (!text.empty())
            text += "\n\n";
        text += _("These files could not be written:");
        for (const std::wstring& path : saved.failed)
            text += "\n" + wxString(path);
    }
    return text;
}

std::vector<std::wstring> NebFolderFiles(const std::wstring& folder)
{
    namespace fs = std::filesystem;
    std::vector<std::wstring> files;
    std::error_code ec;
    const fs::path root = QOR::PathFromWide(folder);
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        // A separate error code lets an entry of unreadable type be skipped; an error in ec would
        // end the whole walk.
        std::error_code kind;
        if (!it->is_regular_file(kind))
            continue;
        // A save under way writes a hidden temporary ".~wx..." first.
        if (it->path().filename().string().rfind(".~wx", 0) == 0)
            continue;
        files.push_back(QOR::WideFromPath(it->path().lexically_relative(root)));
    }
    // Directory iteration has no specified order.
    std::sort(files.begin(), files.end());
    return files;
}

bool NebRemoveEmptyFolder(const std::wstring& folder)
{
    std::error_code ec;
    const std::filesystem::path path = QOR::PathFromWide(folder);
    // Remove does not descend into a folder, so a file that appears after the emptiness check
    // makes it fail instead of being deleted.
    return std::filesystem::is_empty(path, ec) && !ec && std::filesystem::remove(path, ec);
}

wxString NebFinishSave(SNebSaved* saved)
{
    if (!saved->folder.empty()) {
        saved->written = NebFolderFiles(saved->folder);
        if (saved->cancelled && saved->written.empty() && saved->failed.empty())
            NebRemoveEmptyFolder(saved->folder);
    }
    return NebSavedMessage(*saved);
}
