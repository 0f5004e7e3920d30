// File > Create > Photo magic: the window's slot of the photo-magic panel.
#include "Neb/NEBFrame.h"
#include "Neb/PhotoMagic/Panel_PM.h"

void CNEBFrame::ClosePanel_PM()
{
    ClosePanel(&m_pPanelPM);
}

// The panel's previews replace the document, so unsaved figures are offered first (the host's
// rule); a figure read into the window (Read) leaves the panel open.
void CNEBFrame::OnFileCreatePhotomagic(wxCommandEvent&)
{
    OpenSidePanel(&m_pPanelPM, true);
}
