// Depth to 3D surface: a depth image seen by calibrated camera record 1 becomes quad strips in
// the NEB receiver window; two depth images of cameras 1 and 2 merge into one surface on a grid,
// shown in "Surface" and "Quality" windows and sent as quads.
#include <vector>

#include <wx/intl.h>
#include <wx/log.h>
#include "MenuTable.h"
#include "Segment/Deflectometry.h"
#include "ShellDialogs.h"
#include "VY/VYApp.h"
#include "VY/VYFrame.h"
#include "VY/VYMetro3DLogic.h"
#include "VY/VYPrompts.h"
#include "VY/VYTool.h"
#include "XAApp.h"

namespace {
constexpr int kVYMetroTextOneView = 459;
constexpr int kVYMetroTextTwoView = 460;

// Sends the figure to the NEB receiver window with a fixed aspect; a figure without vertices
// sends nothing and says so in the log.
void VYMetroSendFigure(CXAApp* app, const SVYMetroFigure& fig, const wxString& caption)
{
    // Vertices decide alone, since a figure may carry starts and codes although no quad was kept.
    if (fig.vertices.empty()) {
        wxLogMessage("%s: %s", caption, wxGetTranslation("The surface has no quads; no figure was sent."));
        return;
    }
    app->ShowNeb(QOR::NebBasicShape, fig.vertices.data(), int(fig.vertices.size()), fig.starts.data(),
                 int(fig.starts.size()), fig.codes.data(), int(fig.codes.size()),
                 static_cast<const QOR::SColor*>(nullptr), 0, true);
    app->CmdNeb("FixedAspect 1", true);
}
}  // namespace

void CVYFrame::OnMetroDTo3D1V(wxCommandEvent& event)
{
    const int id = event.GetId();
    const wxString caption = MenuTextPlain(m_pVYApp->m_Text[kVYMetroTextOneView]);
    // Checked ahead of the rectangle input, so the user is not asked to draw for a command that
    // cannot run.
    if (!VYCameraCalibrated(m_pVYApp->m_CamInfo1.dCamMat)) {
        ShellMessageBox(wxGetTranslation("Camera calibration required."), caption, wxOK | wxICON_INFORMATION, this);
        return;
    }
    QOR::CRect<int> rect;
    // False on the first run, which only starts the rectangle; the finished shape posts the same
    // id and this handler runs again from the top. Code below this point therefore belongs to the
    // second run.
    if (!CreateRect(id, m_pVYApp->m_Text[kVYToolTextInputRect] + " [" + caption + "]", &rect, false))
        return;
    // The rectangle has been copied into rect by now, so the input can end before the surface is
    // computed.
    EndCreateShape();
    SVYMetroFigure fig;
    if (!VYDepthTo3DOneView(m_FltImg.Data(), m_FltImg.Width(), m_FltImg.Height(), rect,
                            m_pVYApp->m_CamInfo1.dCamMat, &fig))
        return;
    VYMetroSendFigure(m_pApp, fig, caption);
}

void CVYFrame::OnMetroDTo3D2V(wxCommandEvent& event)
{
    const wxString caption = MenuTextPlain(m_pVYApp->m_Text[kVYMetroTextTwoView]);
    if (!VYCameraCalibrated(m_pVYApp->m_CamInfo1.dCamMat) || !VYCameraCalibrated(m_pVYApp->m_CamInfo2.dCamMat)) {
        ShellMessageBox(wxGetTranslation("Two-camera calibration required."), caption, wxOK | wxICON_INFORMATION,
                        this);
        return;
    }
    // The order of the prompts fixes the meaning of picked: 0 and 1 are depth and quality of
    // camera 1, 2 and 3 those of camera 2. The merge call below relies on it.
    const wxString prompts[4] = {wxGetTranslation("Depth image 1"), wxGetTranslation("Quality of depth 1"),
                                 wxGetTranslation("Depth image 2"), wxGetTranslation("Quality of depth 2")};
    std::vector<CVYFrame*> picked;
    if (!SelectFrame(prompts, 4, true, event.GetId(), &picked) || picked.size() < 4)
        return;
    const int w0 = picked[0]->m_FltImg.Width(), h0 = picked[0]->m_FltImg.Height();
    // All four images must match the first in size, because the merge gets a single w0 x h0 and
    // one region for both views.
    for (const CVYFrame* frame : picked)
        if (frame->m_FltImg.IsEmpty() || frame->m_FltImg.Width() != w0 || frame->m_FltImg.Height() != h0)
            return;
    const wxString answer = VYGetText(wxGetTranslation("Enter surface image width and height,\nand quality threshold.\n"),
                                      caption, wxString(VYDepthTo3DDefaultGrid(w0, h0)), this);
    int wg = 0, hg = 0;
    float t = 0;
    if (!VYDepthTo3DParseGrid(answer.ToStdWstring(), &wg, &hg, &t)) {
        ShellMessageBox(m_pVYApp->m_Text[kVYToolTextWrongParameters], caption, wxOK | wxICON_ERROR, this);
        return;
    }
    CVYFrame* surface = m_pVYApp->CreateFrame("Surface", wg, hg, 0);
    if (!surface)
        return;
    // The frame may exist while its image does not have the requested size. The merge writes
    // through raw pointers for wg x hg values, so both sizes are verified before it runs.
    if (surface->m_FltImg.Width() != wg || surface->m_FltImg.Height() != hg) {
        ToolDiscard(surface);
        ToolNoMemory();
        return;
    }
    CVYFrame* quality = m_pVYApp->CreateFrame("Quality", wg, hg, 0);
    if (!quality || quality->m_FltImg.Width() != wg || quality->m_FltImg.Height() != hg) {
        // Either both result windows stay or neither does; the surface window already made is
        // discarded too.
        if (quality)
            ToolDiscard(quality);
        ToolDiscard(surface);
        ToolNoMemory();
        return;
    }
    const QOR::CRect<int> whole(0, 0, w0, h0);
    QOR::CRect<double> bounds;
    // Besides filling the two images, the merge sets bounds, which the quad step below needs
    // together with the grid. The same threshold t is handed to both steps.
    QOR::ImgMergeTwoViewSurf(picked[0]->m_FltImg.Data(), picked[1]->m_FltImg.Data(), w0, h0, whole,
                             picked[2]->m_FltImg.Data(), picked[3]->m_FltImg.Data(), w0, h0, whole,
                             surface->m_FltImg.Data(), quality->m_FltImg.Data(), wg, hg, &bounds,
                             m_pVYApp->m_CamInfo1.dCamMat, m_pVYApp->m_CamInfo2.dCamMat, t);
    // The pixels were written directly through Data(), so each image is told of the change before
    // its window refreshes the display.
    surface->m_FltImg.FloatDataChanged();
    quality->m_FltImg.FloatDataChanged();
    surface->UpdateDisp(true, 0);
    quality->UpdateDisp(true, 0);
    SVYMetroFigure fig;
    // If this fails, the two result windows stay open and only the figure is not sent.
    if (!VYDepthTo3DTwoViewQuads(surface->m_FltImg.Data(), quality->m_FltImg.Data(), wg, hg, bounds, t, &fig))
        return;
    VYMetroSendFigure(m_pApp, fig, caption);
}
