// Metrology > Phase mapping: the unwrapped phase of an object turned into height between two
// reference planes, into a new window.
#include <chrono>
#include <vector>

#include <wx/intl.h>
#include <wx/log.h>

#include "VY/VYApp.h"
#include "VY/VYFrame.h"
#include "VY/VYMetroMaps.h"
#include "XAApp.h"

void CVYFrame::OnMetroPM(wxCommandEvent& event)
{
    const wxString prompts[3] = {wxGetTranslation("Phase of reference plane 1"),
                                 wxGetTranslation("Phase of reference plane 2"), wxGetTranslation("Phase of object")};
    std::vector<CVYFrame*> picked;
    if (!SelectFrame(prompts, 3, true, event.GetId(), &picked) || picked.size() < 3)
        return;
    // The first image sets the size, and the loop holds all three to it, because VYPhaseToHeight
    // receives a single width and height for every buffer.
    const int w = picked[0]->m_FltImg.Width(), h = picked[0]->m_FltImg.Height();
    for (const CVYFrame* frame : picked)
        if (frame->m_FltImg.IsEmpty() || frame->m_FltImg.Width() != w || frame->m_FltImg.Height() != h)
            return;
    CVYFrame* result = ToolResultFrame(wxGetTranslation("Height"), w, h, 0);
    // The result's size is checked as well, since the heights are written straight into its data.
    if (!result || result->m_FltImg.Width() != w || result->m_FltImg.Height() != h)
        return;
    // A steady clock is unaffected by changes to the system time. The measured span covers the
    // height calculation, not the dialogs.
    const auto start = std::chrono::steady_clock::now();
    if (!VYPhaseToHeight(picked[0]->m_FltImg.Data(), picked[1]->m_FltImg.Data(), picked[2]->m_FltImg.Data(), w, h,
                         result->m_FltImg.Data())) {
        // The new window is discarded before the error is logged, so a failed fit leaves no empty
        // height map.
        ToolDiscard(result);
        wxLogError("%s", wxGetTranslation("Failed to fit a surface to the reference phases."));
        m_pApp->ShowLogWindow();
        return;
    }
    result->ToolTimeText(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count());
    // The heights were written through the raw pointer, so the image is notified before the
    // display is refreshed.
    result->m_FltImg.FloatDataChanged();
    result->UpdateDisp(true, 0);
}
