// Batch > Create: the batch stacked into a 3D image or written as an AVI video; and File >
// Import > AVI video file, which turns a video back into a batch of frame files.
#include <wx/busyinfo.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/intl.h>

#include <vector>

#include "Foundation/Token.h"
#include "MenuTable.h"
#include "ReadReport.h"
#include "ShellDialogs.h"
#include "VY/VYApp.h"
#include "VY/VYBatchLogic.h"
#include "VY/VYFrame.h"
#include "VY/VYPrompts.h"
#include "VY/VYTextIds.h"
#include "XAApp.h"

namespace {

// Moves a batch of images into a single volume or video and back. The two create handlers let
// m_ImgBatch do the work, log the entries it could not read whether or not the whole succeeded,
// and end with FinishBatchRun once the batch has been run. The import works the other way: it
// fills a separate batch from a video and hands it to a window only after it has frames to show.
constexpr int kBatchCreateTextAvi = 142;  // "AVI video file" of the Batch menu
constexpr int kBatchCreateTextFolder = 23;  // "Select an exporting folder"
constexpr int kBatchCreateTextFailedOpen = 17;
const char* const kBatchAviFilter = wxTRANSLATE("AVI video (*.avi)|*.avi|All files (*)|*");

}  // namespace

// Stacks the batch into a byte volume, scaled by one pair of limits for all slices, and shows it
// in a new window.
void CVYFrame::OnBatchCreateI3D(wxCommandEvent& event)
{
    float low = 0, high = 255;
    if (m_FltImg.GetDisplayMode() == QOR::CFltImg::FixedLimits) {
        float l = 0, h = 0;
        // Fixed limits are used only when they are up to date and can be read; otherwise 0 and 255
        // stay in force, here without the message of the other branch.
        if (!m_FltImg.IsLimitStale() && m_FltImg.GetDisplayLimit(&l, &h)) {
            low = l;
            high = h;
        }
    } else {
        ShellMessageBox(wxGetTranslation("When display is not in normalized mode,\n3D image is normalized by [0, 255]."),
                        Caption(event.GetId()), wxOK | wxICON_INFORMATION, this);
    }
    QOR::CImg3D<unsigned char> volume;
    bool outOfMemory = false;
    std::vector<QOR::SBatchUnread> unread;
    const bool made = m_ImgBatch.Create3DImg(low, high, &volume, &outOfMemory, &unread);
    LogUnread(unread);
    if (!made) {
        if (outOfMemory) {
            ShellMessageBox(wxGetTranslation("Insufficient memory."), m_pApp->AppName(), wxOK | wxICON_INFORMATION,
                            this);
        } else {
            // The batch may be empty, so the first name is looked up only when there is one; the
            // message then ends after its fixed text.
            const wxString first = m_ImgBatch.GetCount() > 0 ? wxFileName(m_ImgBatch.GetAt(0)).GetFullName() : wxString();
            ShellMessageBox(m_pVYApp->m_Text[kBatchCreateTextFailedOpen] + first, m_pApp->AppName(),
                            wxOK | wxICON_INFORMATION, this);
        }
        FinishBatchRun();
        return;
    }
    FinishBatchRun();
    CVYFrame* frame = m_pVYApp->CreateFrame(wxGetTranslation("3D"), 0, 0, 0);
    if (!frame)
        return;
    // Swapping hands the voxels to the new window without copying them, and leaves volume with
    // whatever the window held before.
    frame->m_Img3D.Swap(volume);
    // The voxels were already scaled to bytes, so the new window shows them over the full range
    // from 0 to 255.
    frame->SetNormalizedDisplay(0, 255);
    frame->m_nSlice = 0;
    frame->UpdateDisp(true, 3);
}

void CVYFrame::OnBatchCreateAVI(wxCommandEvent&)
{
    const wxArrayString chosen = VYGetFiles(wxGetTranslation("Create AVI video"), wxEmptyString,
                                            wxGetTranslation(kBatchAviFilter), wxFD_SAVE | wxFD_OVERWRITE_PROMPT, this);
    if (chosen.empty() || chosen[0].empty())
        return;
    const wxString caption = MenuTextPlain(m_pVYApp->m_Text[kBatchCreateTextAvi]);
    const wxString answer = VYGetText(
        wxGetTranslation("Enter frame rate and whether to compress the file.\n\nExample 1: 10 0 (10 frames/second, no "
                         "compress)\nExample 2: 0.2 1 (1 frame / 5 seconds, compress)\n"),
        caption, "10 0", this);
    if (answer.empty())
        return;
    QOR::CToken t;
    t.SetString(std::string(answer.utf8_str()));
    // The answer "0.2 1" gives 0.2 frames per second, one frame every 5 seconds, with compression;
    // "10 0" gives 10 frames per second without it.
    const double fps = t.ToDouble(0, 0);
    const bool compress = t.ToDouble(0, 1) > 0;
    bool made = false;
    std::vector<QOR::SBatchUnread> unread;
    {
        // The inner block ends the busy notice before any message box opens below.
        std::unique_ptr<wxBusyInfo> busy = ToolBusy();
        // The frames load into a scratch image: the window keeps its own.
        QOR::CFltImg scratch;
        made = m_ImgBatch.CreateAVI(
            chosen[0].wc_str(), &scratch, fps, compress,
            [this](const wxArrayString& labels) {
                // This runs from inside CreateAVI, which supplies the encoder names; the answer is
                // an index into that list.
                return ShellChoice(wxGetTranslation("Select a video encoder"), wxGetTranslation("Compress AVI video"),
                                   labels, 0, this);
            },
            &unread);
    }
    LogUnread(unread);
    if (!made) {
        ShellMessageBox(wxGetTranslation("Failed to create AVI video file."), caption, wxOK | wxICON_ERROR, this);
        m_pApp->ShowLogWindow();
    }
    FinishBatchRun();
}

void CVYFrame::OnFileImportAVI(wxCommandEvent&)
{
    const wxArrayString chosen = VYGetFiles(wxGetTranslation("Import AVI video"), wxEmptyString,
                                            wxGetTranslation(kBatchAviFilter), wxFD_OPEN, this);
    if (chosen.empty() || chosen[0].empty())
        return;
    const wxString folder = VYGetFolder(m_pVYApp->m_Text[kBatchCreateTextFolder], this);
    if (folder.empty())
        return;
    // The video is read into a local batch, so a failed import leaves the batches of the open
    // windows as they are.
    QOR::CImgBatch batch;
    bool imported = false;
    // A video refused (its frames would pass the import's budget or the folder's free space) or
    // cut short says why in the log window.
    CReadReport report;
    {
        std::unique_ptr<wxBusyInfo> busy = ToolBusy();
        imported = batch.ImportAVI(chosen[0], folder);
    }
    // The report is evaluated for success as well as failure, since a video that was cut short can
    // still deliver frames.
    if (report.Log(imported, m_pVYApp->m_Text[kVYTextFailedOpen], chosen[0]))
        m_pApp->ShowLogWindow();
    // An import that succeeds but yields no frames also stops here, so no window receives an empty
    // batch.
    if (!imported || batch.GetCount() == 0)
        return;
    CVYFrame* frame = ReceivingFrame();
    if (!frame)
        return;
    frame->m_ImgBatch = batch;
    // The first frame has to be selected before UpdateDisp, which then has an entry to show.
    frame->m_ImgBatch.SetSel(0);
    frame->UpdateDisp(true, 2);
}
