// Mesh > Split: the window's slot of the mesh split panel.
#include "Neb/NEBFrame.h"
#include "Neb/Split/Panel_SP.h"

void CNEBFrame::ClosePanel_SP()
{
    ClosePanel(&m_pPanelSP);
}

// The panel shows the model in place of the document, so unsaved figures are offered first.
void CNEBFrame::OnMeshSplit(wxCommandEvent&)
{
    if (m_pPanelSP || !ConfirmDiscard(true))
        return;
    OpenMeshPanel(&m_pPanelSP);
}
