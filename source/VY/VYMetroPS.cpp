// Metrology > Phase shifting: the window's batch through the phase-shifting dialog into the
// wrapped phase and, when asked, the background and modulation maps, each in a new window.
#include <cmath>
#include <memory>

#include <wx/busyinfo.h>
#include <wx/intl.h>

#include "MenuTable.h"
#include "VY/Dlg_PS.h"
#include "VY/VYApp.h"
#include "VY/VYFrame.h"
#include "VY/VYTool.h"

namespace {

// The VY text of the label "&Phase shifting".
constexpr int kMetroPSTextLabel = 187;

}  // namespace

void CVYFrame::OnMetroPS(wxCommandEvent&)
{
    const wxString caption = MenuTextPlain(m_pVYApp->m_Text[kMetroPSTextLabel]);
    if (WarnEmptyBatch(caption))
        return;
    Dlg_PS dialog(this, &m_ImgBatch, true, true);
    if (dialog.ShowModal() == wxID_CANCEL)
        return;
    std::unique_ptr<wxBusyInfo> busy = ToolBusy();
    QOR::CImg2D<float> out[3];
    if (!dialog.Compute(0, out))
        return;
    const char* titles[3] = {wxTRANSLATE("Wrapped phase"), wxTRANSLATE("Background"), wxTRANSLATE("Modulation")};
    for (int k = 0; k < 3; ++k) {
        if (out[k].IsEmpty())
            continue;
        CVYFrame* result = ToolResultFrame(wxGetTranslation(titles[k]), 0, 0, 0);
        if (!result)
            break;
        result->m_FltImg.Swap(out[k]);
        result->m_FltImg.FloatDataChanged();
        result->m_DispMgr.SetCanvSize(result->m_FltImg.Width(), result->m_FltImg.Height());
        if (k == 0) {
            wxString text = VYTimeText(static_cast<long long>(dialog.m_nElapsedTime) * 1000);
            if (!dialog.m_bKnownShift)
                text += wxString::Format(wxGetTranslation("\nPhase shift: %.1f degree"),
                                         dialog.m_fPhaseStep * 180 / std::acos(-1.0));
            result->m_DispMgr.AddText(text);
        }
        result->UpdateDisp(true, 0);
    }
}
