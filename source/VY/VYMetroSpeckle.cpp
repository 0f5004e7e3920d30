// Metrology > Speckle processing (two batches before and after a deformation into the filtered
// phase difference) and Deflectometry (two fringe sets of one batch into curvature maps).
#include <memory>
#include <vector>

#include <wx/busyinfo.h>
#include <wx/choicdlg.h>
#include <wx/intl.h>
#include <wx/log.h>

#include "MenuTable.h"
#include "ShellDialogs.h"
#include "VY/Dlg_PS.h"
#include "VY/VYApp.h"
#include "VY/VYFrame.h"
#include "VY/VYMetroFieldLogic.h"

namespace {

// The VY texts of the labels "&Speckle processing" and "&Deflectometry".
constexpr int kMetroSpeckleTextLabel = 435;
constexpr int kMetroDeflectTextLabel = 436;

}  // namespace

// Moves img into a new window titled title, redrawn with the view fitted; false when no window
// could be made.
static bool MetroSpeckleShow(CVYFrame* frame, const wxString& title, QOR::CImg2D<float>* img)
{
    // A size of 0 by 0 is enough here, because the image arrives ready-made through the swap
    // below.
    CVYFrame* result = frame->ToolResultFrame(title, 0, 0, 0);
    if (!result)
        return false;
    // The swap leaves the new window's former image in img, so a caller must not use img as the
    // map after a successful call.
    result->m_FltImg.Swap(*img);
    // The change is announced and the canvas sized only after the swap, since Width() and Height()
    // must already be those of the new image when the view is fitted.
    result->m_FltImg.FloatDataChanged();
    result->m_DispMgr.SetCanvSize(result->m_FltImg.Width(), result->m_FltImg.Height());
    result->UpdateDisp(true, 0);
    return true;
}

// One dialog serves both batches: its settings are chosen once, then Compute runs on the first
// batch and, with m_pBatch redirected, on the second. Both wrapped phases therefore come from the
// same settings, which their difference relies on.
void CVYFrame::OnMetroSpeckle(wxCommandEvent& event)
{
    const wxString caption = MenuTextPlain(m_pVYApp->m_Text[kMetroSpeckleTextLabel]);
    const wxString prompts[2] = {wxGetTranslation("Speckle patterns before deformation"),
                                 wxGetTranslation("Speckle patterns after deformation")};
    std::vector<CVYFrame*> picked;
    if (!SelectFrame(prompts, 2, true, event.GetId(), &picked) || picked.size() < 2)
        return;
    // Both picked windows need a batch entry of their own; an image in the window alone does not
    // count.
    if (picked[0]->m_ImgBatch.GetCount() < 1 || picked[1]->m_ImgBatch.GetCount() < 1) {
        ShellMessageBox(wxGetTranslation("Please load speckle patterns before and after\ndeformation into a batch "
                                         "respectively.\n\nThen, select the two batches."),
                        caption, wxOK | wxICON_INFORMATION, this);
        return;
    }
    Dlg_PS dialog(this, &picked[0]->m_ImgBatch, false, false);
    if (dialog.ShowModal() == wxID_CANCEL)
        return;
    QOR::CImg2D<float> wrapped, unwrapped;
    {
        // The inner scope closes the progress window before the result windows open, and on each
        // early return as well. The count goes from 1 to 3 because VYSpeckleDifference fills both
        // maps in one call.
        CShellProgress progress(caption, wxGetTranslation("Progress"), 4, nullptr);
        progress.Update(0, wxGetTranslation("Wrapped phase extraction ..."));
        // Compute fills three maps, but only the first, the wrapped phase, is used from each
        // state.
        QOR::CImg2D<float> before[3], after[3];
        if (!dialog.Compute(0, before))
            return;
        // Without this switch the second Compute would read the first batch again and the state
        // before would be compared with itself.
        dialog.m_pBatch = &picked[1]->m_ImgBatch;
        if (!dialog.Compute(0, after))
            return;
        progress.Update(1, wxGetTranslation("Wrapped phase filtering ..."));
        // The two batches may hold images of different sizes: nothing is read past either.
        if (!VYSpeckleDifference(before[0], after[0], &wrapped, &unwrapped)) {
            ShellMessageBox(wxGetTranslation("Not enough identical-sized images."), caption, wxOK | wxICON_ERROR,
                            this);
            return;
        }
        progress.Update(3, wxGetTranslation("Unwrapped phase filtering ..."));
    }
    // The unwrapped map gets its window only if the one for the wrapped map could be made.
    if (MetroSpeckleShow(this, wxGetTranslation("Wrapped phase"), &wrapped))
        MetroSpeckleShow(this, wxGetTranslation("Unwrapped phase"), &unwrapped);
}

void CVYFrame::OnMetroDeflect(wxCommandEvent&)
{
    const wxString caption = MenuTextPlain(m_pVYApp->m_Text[kMetroDeflectTextLabel]);
    if (WarnEmptyBatch(caption))
        return;
    Dlg_PS dialog(this, &m_ImgBatch, false, false);
    if (dialog.ShowModal() == wxID_CANCEL)
        return;
    // The names stand in the order of the maps filled by VYDeflectometry: one index k serves the
    // list of choices, the ticks and the maps. wxTRANSLATE only marks the strings; the translation
    // happens when choices is filled.
    const char* names[kVYCurvCount] = {wxTRANSLATE("X curvature"), wxTRANSLATE("Y curvature"),
                                       wxTRANSLATE("Min curvature"), wxTRANSLATE("Max curvature"),
                                       wxTRANSLATE("Gauss curvature")};
    wxArrayString choices;
    for (const char* name : names)
        choices.Add(wxGetTranslation(name));
    wxMultiChoiceDialog choose(this, wxGetTranslation("Select curvature types"), caption, choices);
    wxArrayInt ticked;
    ticked.Add(kVYCurvMin);
    ticked.Add(kVYCurvMax);
    choose.SetSelections(ticked);
    // Cancel ends the command rather than running it with the preselected maps.
    if (choose.ShowModal() != wxID_OK)
        return;
    ticked = choose.GetSelections();
    if (ticked.IsEmpty())
        return;
    // Held by pointer so that it can be taken down before the message box on failure; otherwise it
    // lasts until the last window is open.
    std::unique_ptr<wxBusyInfo> busy = ToolBusy();
    const int n = dialog.m_nSteps;
    int w = 0, h = 0;
    bool noMemory = false;
    QOR::CImg3D<float> stack;
    // Two sets of n steps are needed: with n = 4 the stack must hold 8 images. The size in w and h
    // comes back from this call.
    const int count = VYStackBatch(&m_ImgBatch, 2 * n, &w, &h, &stack, &noMemory);
    if (noMemory)
        wxLogError("%s", wxGetTranslation("Insufficient memory."));
    QOR::CImg2D<float> maps[kVYCurvCount];
    // The count is tested first, so VYDeflectometry never sees a stack with fewer than 2n images.
    if (count < 2 * n || !VYDeflectometry(stack, w, h, n, dialog.m_fPhaseStep, maps)) {
        busy.reset();
        ShellMessageBox(wxGetTranslation("Not enough images in the batch."), caption, wxOK | wxICON_ERROR, this);
        return;
    }
    // Flags per map make the windows open in map order, whatever the order of the ticks: Max
    // ticked before X still shows X first.
    std::vector<bool> wanted(kVYCurvCount, false);
    for (int index : ticked)
        if (index >= 0 && index < kVYCurvCount)
            wanted[size_t(index)] = true;
    for (int k = 0; k < kVYCurvCount; ++k)
        if (wanted[size_t(k)])
            MetroSpeckleShow(this, choices[size_t(k)], &maps[k]);
}
