// The speckle phase-map series of the instrument commands: group averages of ten maps against a
// reference state, the differences of consecutive states and the scatter inside a mask.
#include <vector>

#include <wx/intl.h>
#include <wx/log.h>

#include "MenuTable.h"
#include "ShellDialogs.h"
#include "VY/Dlg_PS.h"
#include "VY/VYApp.h"
#include "VY/VYFrame.h"
#include "VY/VYMetroInstrLogic.h"
#include "VY/VYPrompts.h"
#include "VY/VYTool.h"
#include "XAApp.h"

namespace {

// VY texts: "Select an exporting folder" and the labels of the three commands.
constexpr int kVYSeriesTextExportFolder = 23;
constexpr int kVYSeriesTextAverage = 561;
constexpr int kVYSeriesTextSubtract = 562;
constexpr int kVYSeriesTextRMS = 563;

// The phase of a set through a dialog that is never shown (its defaults apply).
FVYSeriesPhase VYSeriesDialogPhase(Dlg_PS* dialog)
{
    return [dialog](QOR::CImgBatch* batch, int first, QOR::CImg2D<float>* phase) {
        dialog->m_pBatch = batch;
        QOR::CImg2D<float> maps[3];
        if (!dialog->Compute(first, maps))
            return false;
        phase->Swap(maps[0]);
        return true;
    };
}

}  // namespace

// The failures of a run: the phase box, and files that could not be written in the log window.
static void VYSeriesReport(CVYFrame* frame, const SVYSeriesRun& run, const wxString& caption)
{
    for (const wxString& path : run.failed)
        wxLogError("%s%s", wxGetTranslation("Failed to save: "), path);
    if (!run.failed.empty())
        frame->m_pApp->ShowLogWindow();
    if (run.end == EVYSeriesEnd::PhaseFailed)
        ShellMessageBox(wxGetTranslation("Phase shifting failed."), caption, wxOK | wxICON_ERROR, frame);
}

void CVYFrame::OnOvrinAveragePhaseMaps(wxCommandEvent& event)
{
    const wxString caption = MenuTextPlain(m_pVYApp->m_Text[kVYSeriesTextAverage]);
    const wxString prompts[2] = {wxGetTranslation("Speckle patterns before deformation"),
                                 wxGetTranslation("Speckle patterns after deformation")};
    std::vector<CVYFrame*> picked;
    if (!SelectFrame(prompts, 2, true, event.GetId(), &picked) || picked.size() < 2)
        return;
    CVYFrame* before = picked[0];
    CVYFrame* after = picked[1];
    const int w = before->m_FltImg.Width(), h = before->m_FltImg.Height();
    const wxString folder = VYGetFolder(m_pVYApp->m_Text[kVYSeriesTextExportFolder], this);
    if (folder.empty())
        return;
    Dlg_PS dialog(this, &before->m_ImgBatch, false, false);
    SVYSeriesRun run;
    {
        CShellProgress progress(caption, wxGetTranslation("Progress"), after->m_ImgBatch.GetCount(), this);
        const wxString working = m_pVYApp->m_Text[kVYToolTextProcessing];
        run = VYAveragePhaseMaps(&before->m_ImgBatch, &after->m_ImgBatch, w, h, dialog.m_nSteps, folder,
                                 VYSeriesDialogPhase(&dialog), [&](int m) { return progress.Update(m, working); });
    }
    VYSeriesReport(this, run, caption);
}

void CVYFrame::OnOvrinSubtractPhaseMaps(wxCommandEvent&)
{
    const wxString caption = MenuTextPlain(m_pVYApp->m_Text[kVYSeriesTextSubtract]);
    if (WarnEmptyBatch(caption))
        return;
    const int w = m_FltImg.Width(), h = m_FltImg.Height();
    const wxString folder = VYGetFolder(m_pVYApp->m_Text[kVYSeriesTextExportFolder], this);
    if (folder.empty())
        return;
    Dlg_PS dialog(this, &m_ImgBatch, false, false);
    SVYSeriesRun run;
    {
        CShellProgress progress(caption, wxGetTranslation("Progress"), m_ImgBatch.GetCount(), this);
        const wxString working = m_pVYApp->m_Text[kVYToolTextProcessing];
        run = VYSubtractPhaseMaps(&m_ImgBatch, w, h, dialog.m_nSteps, folder, VYSeriesDialogPhase(&dialog),
                                  [&](int m) { return progress.Update(m, working); });
    }
    VYSeriesReport(this, run, caption);
    if (run.end == EVYSeriesEnd::PhaseFailed)
        return;
    // The batch clamps the selection to its last entry.
    m_ImgBatch.SetSel(m_ImgBatch.GetCount());
    FinishBatchRun();
}

void CVYFrame::OnOvrinRMS(wxCommandEvent& event)
{
    const wxString caption = MenuTextPlain(m_pVYApp->m_Text[kVYSeriesTextRMS]);
    const wxString prompt = m_pVYApp->m_Text[kVYToolTextMaskImage];
    std::vector<CVYFrame*> picked;
    if (!SelectFrame(&prompt, 1, false, event.GetId(), &picked) || picked.empty())
        return;
    // The mask is copied: the batch walk below may reach the mask's own window.
    const QOR::CFltImg mask = picked[0]->m_FltImg;
    SVYRMSRun run;
    {
        CShellProgress progress(caption, wxGetTranslation("Progress"), m_ImgBatch.GetCount(), this);
        const wxString working = wxGetTranslation("Working on: ");
        run = VYSeriesRMS(&m_ImgBatch, mask.Data(), mask.Width(), mask.Height(),
                          [&](int i, const wxString& name) { return progress.Update(i, working + name); });
    }
    for (const SVYLogLine& line : run.log) {
        if (line.error)
            wxLogError("%s", line.text);
        else
            wxLogMessage("%s", line.text);
    }
    FinishBatchRun();
    m_pApp->ShowLogWindow();
}
