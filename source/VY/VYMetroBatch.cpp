// Batch > Metrology: phase shifting of every group of N entries through the phase-shifting
// dialog into WP_, BK_ and MD_ float files; phase wrapping, unwrapping and phase mapping of
// every entry; deflectometry of sets of 2N entries; image correlation of every entry with the
// first or the previous one.
#include <memory>
#include <vector>

#include <wx/choicdlg.h>
#include <wx/intl.h>
#include <wx/log.h>

#include "MenuTable.h"
#include "ShellDialogs.h"
#include "VY/Dlg_PS.h"
#include "VY/VYApp.h"
#include "VY/VYCommandIds.h"
#include "VY/VYFrame.h"
#include "VY/VYMetroFieldLogic.h"
#include "VY/VYMetroLogic.h"
#include "VY/VYMetroMaps.h"
#include "VY/VYPrompts.h"
#include "XAApp.h"

namespace {

// The VY text of the label "&Phase shifting".
constexpr int kMetroBatchTextPS = 187;
// The VY texts of the group label "&Metrology" and of "&Multi-frequency unwrapping" and
// "Phase &mapping" in it.
constexpr int kMetroBatchTextMetrology = 186;
constexpr int kMetroBatchTextDeflect = 188;
constexpr int kMetroBatchTextDIC = 189;
constexpr int kMetroBatchTextMF = 193;
constexpr int kMetroBatchTextPM = 194;

}  // namespace

void CVYFrame::OnBatchMetroPS(wxCommandEvent&)
{
    const wxString caption = MenuTextPlain(m_pVYApp->m_Text[kMetroBatchTextPS]);
    if (WarnEmptyBatch(caption))
        return;
    Dlg_PS dialog(this, &m_ImgBatch, true, true);
    if (dialog.ShowModal() == wxID_CANCEL)
        return;
    wxString folder;
    if (!SelectExportFolder(caption, &folder))
        return;
    const int remembered = m_ImgBatch.GetSel();
    {
        CShellProgress progress(caption, wxGetTranslation("Progress"), m_ImgBatch.GetCount(), this);
        const wxString working = wxGetTranslation("Working on: ");
        for (int s : VYPhaseGroupStarts(m_ImgBatch.GetCount(), dialog.m_nSteps)) {
            m_ImgBatch.SetSel(s);
            if (!progress.Update(s, working + m_ImgBatch.GetFullName()))
                break;
            wxString names[3];
            VYPhaseOutputNames(m_ImgBatch.GetFullPath(), folder, names);
            QOR::CImg2D<float> out[3];
            if (!dialog.Compute(s, out))
                continue;
            for (int k = 0; k < 3; ++k)
                if (!out[k].IsEmpty() && !out[k].Save(names[k].ToStdWstring().c_str()))
                    wxLogError("%s", wxGetTranslation("Failed to save: ") + names[k]);
        }
    }
    m_ImgBatch.SetSel(remembered);
    FinishBatchRun();
}

// Batch > Metrology > Phase wrapping, Left-to-right and Quality-guided unwrapping (BatchMetroPWUnw0 ..
// BatchMetroPWUnw2): every entry as a batch run into a float file.
void CVYFrame::OnBatchMetroPWUnw(wxCommandEvent& event)
{
    const int id = event.GetId();
    if (id < EVYCmd::BatchMetroPWUnw0 || id > EVYCmd::BatchMetroPWUnw2)
        return;
    const wxString caption = MenuTextPlain(m_pVYApp->m_Text[kMetroBatchTextMetrology]);
    if (WarnEmptyBatch(caption))
        return;
    wxString folder;
    if (!SelectExportFolder(caption, &folder))
        return;
    RunBatch(caption, folder, false, [id](SVYBatchEntry& e) { return VYBatchPhaseWork(id, e); });
    FinishBatchRun();
}

// Batch > Metrology > Multi-frequency unwrapping (BatchMetroMFUnw): groups of n consecutive wrapped phases.
void CVYFrame::OnBatchMetroMFUnw(wxCommandEvent&)
{
    const wxString caption = MenuTextPlain(m_pVYApp->m_Text[kMetroBatchTextMF]);
    if (WarnEmptyBatch(caption))
        return;
    const wxString answer =
        ToolAsk(wxGetTranslation("Enter the number of wrapped phase images\nper group and frequency amplification.\n\n"
                                 "Example: 8 2 (8 images per group, double frequency)\n"),
                caption, "8 2");
    if (answer.empty())
        return;
    SVYMultiFrequencyRun run;
    if (!VYMultiFrequencyParams(answer, &run.n, &run.m)) {
        ToolWrongParameters(caption);
        return;
    }
    wxString folder;
    if (!SelectExportFolder(caption, &folder))
        return;
    RunBatch(caption, folder, true, [&run](SVYBatchEntry& e) { return run.Work(e); });
    FinishBatchRun();
}

// Batch > Metrology > Phase mapping (BatchMetroPM): every entry between the phases of two reference
// planes chosen from other windows.
void CVYFrame::OnBatchMetroPM(wxCommandEvent& event)
{
    const wxString caption = MenuTextPlain(m_pVYApp->m_Text[kMetroBatchTextPM]);
    if (WarnEmptyBatch(caption))
        return;
    const wxString prompts[2] = {wxGetTranslation("Phase of reference plane 1"),
                                 wxGetTranslation("Phase of reference plane 2")};
    std::vector<CVYFrame*> picked;
    if (!SelectFrame(prompts, 2, true, event.GetId(), &picked) || picked.size() < 2)
        return;
    const QOR::CFltImg& ref1 = picked[0]->m_FltImg;
    const QOR::CFltImg& ref2 = picked[1]->m_FltImg;
    const int w = ref1.Width(), h = ref1.Height();
    if (ref1.IsEmpty() || ref2.Width() != w || ref2.Height() != h)
        return;
    wxString folder;
    if (!SelectExportFolder(caption, &folder))
        return;
    double coefficients[12];
    if (!VYReferenceCoefficients(ref1.Data(), ref2.Data(), w, h, coefficients)) {
        wxLogError("%s", wxGetTranslation("Failed to fit a surface to the reference phases."));
        m_pApp->ShowLogWindow();
        return;
    }
    RunBatch(caption, folder, false,
             [&](SVYBatchEntry& e) { return VYBatchMappingWork(coefficients, w, h, e); });
    FinishBatchRun();
}

// Batch > Metrology > Deflectometry (BatchMetroDeflect): sets of 2N entries (N fringe frames per direction)
// into the chosen curvature images, named after the set number, in the chosen folder.
void CVYFrame::OnBatchMetroDeflect(wxCommandEvent&)
{
    const wxString caption = MenuTextPlain(m_pVYApp->m_Text[kMetroBatchTextDeflect]);
    if (WarnEmptyBatch(caption))
        return;
    Dlg_PS dialog(this, &m_ImgBatch, false, false);
    if (dialog.ShowModal() == wxID_CANCEL)
        return;
    wxArrayString types;
    for (const char* type : {wxTRANSLATE("X curvature"), wxTRANSLATE("Y curvature"), wxTRANSLATE("Min curvature"),
                             wxTRANSLATE("Max curvature"), wxTRANSLATE("Gauss curvature")})
        types.Add(wxGetTranslation(type));
    wxArrayInt chosen;
    chosen.Add(2);
    chosen.Add(3);
    // Cancel ends the command (the toolkit would hand back the preset choice).
    if (wxGetSelectedChoices(chosen, wxGetTranslation("Select curvature types"), caption, types, this, -1, -1, true,
                             200, 150) < 0 ||
        chosen.IsEmpty())
        return;
    const wxString folder = VYGetFolder(wxGetTranslation("Select an exporting folder"), this);
    if (folder.empty())
        return;
    const int remembered = m_ImgBatch.GetSel();
    {
        CShellProgress progress(caption, wxGetTranslation("Progress"), m_ImgBatch.GetCount(), this);
        const int n = dialog.m_nSteps;
        for (int s : VYDeflectSetStarts(m_ImgBatch.GetCount(), n)) {
            const int k = s / (2 * n) + 1;
            if (!progress.Update(s, wxString::Format(wxGetTranslation("Working on set %d"), k)))
                break;
            QOR::CImg2D<float> out[5];
            const EVYDeflectSet result =
                VYDeflectometrySet(&m_ImgBatch, s, n, dialog.m_bKnownShift, dialog.m_fPhaseStep, out);
            if (result == EVYDeflectSet::NoMemory) {
                wxLogError("%s", wxGetTranslation("Insufficient memory."));
                m_pApp->ShowLogWindow();
            }
            if (result != EVYDeflectSet::Ok)
                continue;
            for (int type : chosen) {
                const wxString name = VYDeflectOutputName(folder, type, k);
                if (!out[type].Save(name.wc_str())) {
                    wxLogError("%s", wxGetTranslation("Failed to save: ") + name);
                    m_pApp->ShowLogWindow();
                }
            }
        }
    }
    m_ImgBatch.SetSel(remembered);
    FinishBatchRun();
}

// Batch > Metrology > Image correlation (BatchMetroDIC): every entry after the first correlated under a
// mask from another window with the first entry or with the entry before it; the maps' shape
// files become the batch of a new window.
void CVYFrame::OnBatchMetroDIC(wxCommandEvent& event)
{
    const wxString caption = MenuTextPlain(m_pVYApp->m_Text[kMetroBatchTextDIC]);
    if (WarnEmptyBatch(caption))
        return;
    const wxString prompt = wxGetTranslation("Mask image");
    std::vector<CVYFrame*> picked;
    if (!SelectFrame(&prompt, 1, false, event.GetId(), &picked) || picked.empty())
        return;
    // A copy: the run yields to the toolkit, and the mask's window may close meanwhile.
    QOR::CFltImg mask = picked[0]->m_FltImg;
    wxArrayString sequences;
    sequences.Add(wxGetTranslation("Correlate with the first image"));
    sequences.Add(wxGetTranslation("Correlate each pair of images"));
    const int sequence = ShellChoice(wxGetTranslation("Select a correlation sequence"), wxGetTranslation("Sequence"),
                                     sequences, 0, this);
    if (sequence < 0)
        return;
    const wxString folder = VYGetFolder(wxGetTranslation("Select an exporting folder"), this);
    if (folder.empty())
        return;
    CVYFrame* result = nullptr;
    std::unique_ptr<CShellProgress> progress;
    SVYDICBatchHooks hooks;
    hooks.open = [&]() {
        result = ToolResultFrame(wxString(), 0, 0, 0);
        if (!result)
            return false;
        progress = std::make_unique<CShellProgress>(caption, wxGetTranslation("Progress"), m_ImgBatch.GetCount(),
                                                    result);
        return true;
    };
    const wxString working = wxGetTranslation("Working on: ");
    hooks.progress = [&](int i, const wxString& name) { return progress->Update(i, working + name); };
    hooks.correlate = [&](QOR::CFltImg& reference, QOR::CFltImg& current, const wxString& suffix) {
        return DIC(reference, current, mask, folder, suffix, result);
    };
    hooks.skipped = [this](int) {
        wxLogMessage("%s", wxGetTranslation("Different-sized image skipped."));
        m_pApp->ShowLogWindow();
    };
    const EVYDICBatch done = VYDICBatch(&m_ImgBatch, mask.Width(), mask.Height(), sequence == 1, hooks);
    progress.reset();
    if (done == EVYDICBatch::ReferenceMismatch) {
        ShellMessageBox(wxGetTranslation("Image size different from the mask image."), caption, wxOK | wxICON_ERROR,
                        this);
        return;
    }
    if (!result)
        return;
    if (result->m_ImgBatch.GetCount() < 1)
        ToolDiscard(result);
    else
        result->UpdateDisp(true, 2);
}
