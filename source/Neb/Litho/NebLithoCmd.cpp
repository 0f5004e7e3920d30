// File > Create > Lithophane: the window's slot of the lithophane panel.
#include "Neb/Litho/Panel_LP.h"
#include "Neb/NEBFrame.h"

void CNEBFrame::ClosePanel_LP()
{
    ClosePanel(&m_pPanelLP);
}

// The panel's first preview replaces the document: the host asks about unsaved figures first.
void CNEBFrame::OnFileCreateLithophane(wxCommandEvent&)
{
    OpenSidePanel(&m_pPanelLP);
}
