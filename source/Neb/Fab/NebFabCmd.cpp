// Mesh > Wexlo: the window's slot of the fabrication panel.
#include "Neb/Fab/Panel_WO.h"
#include "Neb/NEBFrame.h"

void CNEBFrame::ClosePanel_WO()
{
    ClosePanel(&m_pPanelWO);
}

// The panel shows its previews in place of the document, so unsaved figures are offered first.
void CNEBFrame::OnMeshWexlo(wxCommandEvent&)
{
    if (m_pPanelWO || !ConfirmDiscard(true))
        return;
    OpenMeshPanel(&m_pPanelWO);
}
