// Depth to 3D surface: a depth image seen by calibrated camera record 1 becomes quad strips in
// the NEB receiver window.
#include <wx/intl.h>
#include <wx/log.h>
#include "ShellDialogs.h"
#include "VY/VYApp.h"
#include "VY/VYFrame.h"
#include "VY/VYMetro3DLogic.h"
#include "VY/VYTool.h"
#include "XAApp.h"

namespace {
constexpr int kVYMetroTextOneView = 459;
}  // namespace

void CVYFrame::OnMetroDTo3D1V(wxCommandEvent& event)
{
    const int id = event.GetId();
    const wxString caption = m_pVYApp->m_Text[kVYMetroTextOneView];
    if (!VYCameraCalibrated(m_pVYApp->m_CamInfo1.dCamMat)) {
        ShellMessageBox(wxGetTranslation("Camera calibration required."), caption, wxOK | wxICON_INFORMATION, this);
        return;
    }
    QOR::CRect<int> rect;
    if (!CreateRect(id, m_pVYApp->m_Text[kVYToolTextInputRect] + " [" + caption + "]", &rect, false))
        return;
    EndCreateShape();
    SVYMetroFigure fig;
    if (!VYDepthTo3DOneView(m_FltImg.Data(), m_FltImg.Width(), m_FltImg.Height(), rect,
                            m_pVYApp->m_CamInfo1.dCamMat, &fig))
        return;
    if (fig.vertices.empty()) {
        // A rectangle of one row gives no strip: nothing is sent.
        wxLogMessage("%s: %s", caption, wxGetTranslation("The surface has no quads; no figure was sent."));
        return;
    }
    m_pApp->ShowNeb(QOR::NebBasicShape, fig.vertices.data(), int(fig.vertices.size()), fig.starts.data(),
                    int(fig.starts.size()), fig.codes.data(), int(fig.codes.size()),
                    static_cast<const QOR::SColor*>(nullptr), 0, true);
    m_pApp->CmdNeb("FixedAspect 1", true);
}
