// Stereo 3D shape: a region of interest on each of two camera images, matched by correlation,
// triangulated with camera records 1 and 2 and sent to the NEB receiver window as quads.
#include <vector>

#include <wx/busyinfo.h>
#include <wx/intl.h>
#include <wx/log.h>

#include "MenuTable.h"
#include "ShellDialogs.h"
#include "VY/VYApp.h"
#include "VY/VYFrame.h"
#include "VY/VYMetro3DCalib.h"
#include "XAApp.h"

namespace {

constexpr int kVYStereoTextLabel = 457;

}  // namespace

// Checks come before work: both calibrations, two images of one size, then two usable regions.
// Only then does VYStereoSurface build the figure that goes to the receiver window.
void CVYFrame::OnMetroCVStereo(wxCommandEvent& event)
{
    const wxString caption = MenuTextPlain(m_pVYApp->m_Text[kVYStereoTextLabel]);
    if (!VYCameraCalibrated(m_pVYApp->m_CamInfo1.dCamMat) || !VYCameraCalibrated(m_pVYApp->m_CamInfo2.dCamMat)) {
        ShellMessageBox(wxGetTranslation("Two-camera calibration required."), caption, wxOK | wxICON_INFORMATION,
                        this);
        return;
    }
    const wxString prompts[2] = {wxGetTranslation("Image of camera 1"), wxGetTranslation("Image of camera 2")};
    std::vector<CVYFrame*> picked;
    if (!SelectFrame(prompts, 2, true, event.GetId(), &picked) || picked.size() < 2)
        return;
    const int w = picked[0]->m_FltImg.Width(), h = picked[0]->m_FltImg.Height();
    // One w and h describe both images in the calls below, so a pair of different sizes ends the
    // command without a message.
    if (picked[1]->m_FltImg.Width() != w || picked[1]->m_FltImg.Height() != h)
        return;
    QOR::CRect<int> r1 = VYStereoRegion(picked[0]->m_DispMgr, w, h), r2 = VYStereoRegion(picked[1]->m_DispMgr, w, h);
    // Both regions are passed by pointer, so the matching below works with them as this call
    // leaves them.
    if (!VYStereoEqualise(&r1, &r2)) {
        ShellMessageBox(
            wxGetTranslation("Label on both images an ROI by a rectangle.\n\nDimension of the ROI should be > 20 pixels."),
            caption, wxOK | wxICON_INFORMATION, this);
        return;
    }
    // Declared outside the scope of the busy box: the box is gone before the figure is sent or the
    // log written, while the arrays live on.
    SVYMetroFigure fig;
    {
        const auto busy = ToolBusy();
        if (!VYStereoSurface(picked[0]->m_FltImg.Data(), picked[1]->m_FltImg.Data(), w, h, r1, r2,
                             m_pVYApp->m_CamInfo1, m_pVYApp->m_CamInfo2, &fig))
            return;
    }
    if (fig.vertices.empty()) {
        wxLogMessage("%s: %s", caption, wxGetTranslation("The surface has no quads; no figure was sent."));
        return;
    }
    // The vertices, starts and codes travel as plain pointers with counts, and fig keeps owning
    // them, so it must outlive this call. The null pointer with count 0 means that no colours are
    // sent.
    m_pApp->ShowNeb(QOR::NebBasicShape, fig.vertices.data(), int(fig.vertices.size()), fig.starts.data(),
                    int(fig.starts.size()), fig.codes.data(), int(fig.codes.size()),
                    static_cast<const QOR::SColor*>(nullptr), 0, true);
    m_pApp->CmdNeb("FixedAspect 1", true);
}
