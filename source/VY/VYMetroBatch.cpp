// Batch > Metrology > Phase shifting: every group of N entries through the phase-shifting
// dialog into WP_, BK_ and MD_ float files.
#include <wx/intl.h>
#include <wx/log.h>

#include "ShellDialogs.h"
#include "VY/Dlg_PS.h"
#include "VY/VYApp.h"
#include "VY/VYFrame.h"
#include "VY/VYMetroLogic.h"

namespace {

// The VY text of the label "&Phase shifting".
constexpr int kMetroBatchTextPS = 187;

}  // namespace

void CVYFrame::OnBatchMetroPS(wxCommandEvent&)
{
    const wxString caption = m_pVYApp->m_Text[kMetroBatchTextPS];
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
