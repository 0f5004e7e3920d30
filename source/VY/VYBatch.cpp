// Batch menu: Load, Load folder, the enabling rule, the empty-batch warning and the batch run
// every entry-by-entry command goes through.
#include <filesystem>
#include "Foundation/SmallFunctions.h"
#include <memory>
#include <system_error>

#include <wx/busyinfo.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>

#include "ShellDialogs.h"
#include "VY/VYApp.h"
#include "VY/VYFrame.h"
#include "VY/VYPrompts.h"
#include "XAApp.h"

namespace {

// File dialog filter made of description and pattern pairs split by bars. The patterns name both
// cases because some platforms match file names case-sensitively. wxTRANSLATE only marks the text;
// the lookup happens when OnBatchLoad passes it to wxGetTranslation.
const char* const kBatchLoadFilter = wxTRANSLATE(
    "All supported format|*.bmp;*.BMP;*.cur;*.CUR;*.flt;*.FLT;*.gif;*.GIF;*.ico;*.ICO;*.jpeg;*.JPEG;*.jpg;*.JPG;"
    "*.pcx;*.PCX;*.png;*.PNG;*.pbm;*.PBM;*.pgm;*.PGM;*.ppm;*.PPM;*.pnm;*.PNM;*.shp;*.SHP;*.sw;*.SW;*.tiff;*.TIFF;"
    "*.tif;*.TIF;*.xbm;*.XBM;*.xpm;*.XPM;*.u8;*.U8;*.s8;*.S8;*.u16;*.U16;*.s16;*.S16;*.u32;*.U32;*.s32;*.S32;"
    "*.dbl;*.DBL|Float image (*.flt)|*.flt;*.FLT|BMP image|*.bmp;*.BMP|JPEG image|*.jpeg;*.JPEG;*.jpg;*.JPG|"
    "PNG image|*.png;*.PNG|Image with shapes (*.shp)|*.shp;*.SHP|1-byte pixel image (*.u8)|*.u8|"
    "2-byte pixel image (*.u16)|*.u16|All files (*)|*");

}  // namespace

void CVYFrame::OnBatchLoad(wxCommandEvent&)
{
    const wxArrayString paths = VYGetFiles(wxGetTranslation("Load image"), wxEmptyString,
                                           wxGetTranslation(kBatchLoadFilter), wxFD_OPEN | wxFD_MULTIPLE, this);
    // A cancelled dialog gives an empty list, and the present batch stays as it is.
    if (paths.empty())
        return;
    QOR::CImgBatch batch;
    for (const wxString& path : paths)
        batch.Add(path);
    TakeBatch(batch);
}

void CVYFrame::OnBatchLoadFolder(wxCommandEvent& event)
{
    const wxString folder = VYGetFolder(wxGetTranslation("Select an importing folder"), this, EFileKind::Image);
    if (folder.empty())
        return;
    wxArrayString choices;
    // Choice 0 and those from kVYLoadFolderFirstTranslated on are translated, the ones between are
    // shown as they stand. The order must stay that of kVYLoadFolderChoices, since the chosen
    // index goes straight to VYListFolder.
    for (int i = 0; i < kVYLoadFolderChoiceCount; ++i)
        choices.Add(i == 0 || i >= kVYLoadFolderFirstTranslated ? wxGetTranslation(kVYLoadFolderChoices[i])
                                                                : wxString(kVYLoadFolderChoices[i]));
    const int choice =
        ShellChoice(wxGetTranslation("Select image format"), Caption(event.GetId()), choices, 0, this);
    if (choice < 0)
        return;
    // Held until the method returns, so it covers both the folder listing and the first display in
    // TakeBatch.
    std::unique_ptr<wxBusyInfo> busy = ToolBusy();
    QOR::CImgBatch batch;
    for (const wxString& path : VYListFolder(folder, choice))
        batch.Add(path);
    TakeBatch(batch);
}

// Common end of both loaders. The new batch replaces the old one, and it goes to the window
// ReceivingFrame picks, which need not be this one, so all later steps work on frame. An empty
// batch changes no window.
void CVYFrame::TakeBatch(QOR::CImgBatch& batch)
{
    if (batch.GetCount() == 0)
        return;
    CVYFrame* frame = ReceivingFrame();
    if (!frame)
        return;
    frame->m_ImgBatch = batch;
    frame->m_ImgBatch.SetSel(0);
    frame->UpdateDisp(true, 2);
}

void CVYFrame::OnUpdateBatch(wxUpdateUIEvent& event)
{
    event.Enable(!m_pVYApp->IsFrameSelected(this) && !m_Input.IsPending() && m_ImgBatch.GetCount() > 0);
}

// Returns true when there is nothing to work on, after telling the user, so a caller can leave at
// once.
bool CVYFrame::WarnEmptyBatch(const wxString& caption)
{
    if (m_ImgBatch.GetCount() > 0)
        return false;
    ShellMessageBox(wxGetTranslation("Please load source images into a batch."), caption, wxOK | wxICON_INFORMATION,
                    this);
    return true;
}

// Lends VYRunBatch a progress dialog and the caller's work, then logs the outcome. Callers must
// not log the run again, but they still have to call FinishBatchRun themselves.
SVYBatchRun CVYFrame::RunBatch(const wxString& caption, const wxString& folder, bool shapesToo,
                               const FVYBatchWork& work)
{
    CShellProgress progress(caption, wxGetTranslation("Progress"), m_ImgBatch.GetCount(), this);
    const wxString working = wxGetTranslation("Working on: ");
    SVYBatchRun run = VYRunBatch(
        &m_ImgBatch, m_DispMgr, folder, shapesToo,
        [&](int i, const wxString& name) { return progress.Update(i, working + name); }, work);
    LogBatchRun(run);
    if (run.aborted)
        ShellLogStopped(progress.AbortedAt(), m_ImgBatch.GetCount());
    return run;
}

void CVYFrame::LogBatchRun(const SVYBatchRun& run)
{
    // The lines go through "%s" because a file name in them may hold a percent sign.
    for (const wxString& line : run.messages)
        wxLogMessage("%s", line);
    for (const wxString& line : run.errors)
        wxLogError("%s", line);
    if (!run.errors.empty())
        m_pApp->ShowLogWindow();
}

void CVYFrame::LogUnread(const std::vector<QOR::SBatchUnread>& unread)
{
    SVYBatchRun run;
    VYUnreadLines(unread, &run.errors);
    LogBatchRun(run);
}

// Brings the window in line with the disk after a run. An unmodified window is updated with mode
// 2, as after loading; a modified one gets mode 0.
void CVYFrame::FinishBatchRun()
{
    if (m_ImgBatch.GetCount() == 0) {
        UpdateDisp(false, 0);
        return;
    }
    if (!IsModified()) {
        UpdateDisp(false, 2);
        return;
    }
    // The window holds work of its own: it stays; only an entry whose file is gone leaves.
    std::error_code ec;
    // The overload with ec reports a file system error there instead of throwing out of the menu
    // handler.
    if (!std::filesystem::exists(QOR::PathFromWide(m_ImgBatch.GetFullPath().ToStdWstring()), ec))
        m_ImgBatch.Clear(m_ImgBatch.GetSel());
    UpdateDisp(false, 0);
}
