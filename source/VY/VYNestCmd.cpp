// Draw > Nesting, Draw > Toolpath and File > Create > Collage of the VY window.
#include <wx/splitter.h>

#include "VY/Dlg_Nest.h"
#include "VY/Dlg_Toolpath.h"
#include "VY/Panel_CL.h"
#include "VY/VYApp.h"
#include "VY/VYFrame.h"
#include "VY/VYView.h"

void CVYFrame::OnDrawNesting(wxCommandEvent&)
{
    Dlg_Nest dialog(this);
    dialog.ShowModal();
}

void CVYFrame::OnDrawToolpath(wxCommandEvent&)
{
    Dlg_Toolpath dialog(this);
    dialog.ShowModal();
}

// The panel rebuilds the overlay of its window, so it opens in a window that holds nothing
// (this one, or else a new one): no drawing, batch, image or volume of the user's is discarded.
void CVYFrame::OnFileCreateCollage(wxCommandEvent&)
{
    if (m_pPanelCL)
        return;
    CVYFrame* frame = ReceivingFrame();
    if (!frame || frame->m_pPanelCL)
        return;
    frame->m_DispMgr.Clear(-1);
    frame->m_ImgBatch.Clear(-1);
    frame->m_Img3D.Free();
    frame->m_pPanelCL = new Panel_CL(frame->m_pSplitter, frame);
    frame->Maximize();
}

void CVYFrame::ClosePanel_CL()
{
    if (!m_pPanelCL)
        return;
    if (m_pSplitter->IsSplit())
        m_pSplitter->Unsplit(m_pPanelCL);
    m_pPanelCL->Destroy();
    m_pPanelCL = nullptr;
    m_pView->SetFocus();
}
