// Metrology > Digital holography: the window's hologram reconstructed in the far field (MetroDigitalHolo0) or
// the near field (MetroDigitalHolo1), at one distance or over a series of distances.
#include <memory>

#include <wx/intl.h>

#include "MenuTable.h"
#include "ShellDialogs.h"
#include "VY/VYApp.h"
#include "VY/VYCommandIds.h"
#include "VY/VYFrame.h"
#include "VY/VYMetroMaps.h"

namespace {

// The VY texts of the label "Digital &holography" and of "Processing... please wait...".
constexpr int kMetroHoloTextLabel = 439;
constexpr int kMetroHoloTextProcessing = 15;

}  // namespace

void CVYFrame::OnMetroDigitalHolo(wxCommandEvent& event)
{
    // Both commands share this handler; the id alone picks the far or the near field, and
    // everything else below is the same for the two.
    const bool farField = event.GetId() == EVYCmd::MetroDigitalHolo0;
    const wxString caption = MenuTextPlain(m_pVYApp->m_Text[kMetroHoloTextLabel]);
    // A reference, so the reconstruction reads the window's own pixels while the results go into
    // new windows.
    const QOR::CFltImg& holo = m_FltImg;
    const int w = holo.Width(), h = holo.Height();
    if (holo.IsEmpty() || w < 1 || h < 1)
        return;
    const wxString answer = ToolAsk(
        wxGetTranslation("Enter recontruction parameters:\n(1) CCD pixel size (micrometer),\n(2) laser wave length "
                         "(micrometer),\n(3) distance from the object to CCD (mm).\n\nIf you are not sure about (3), "
                         "you may input:\n(3) minimum possible distance (mm),\n(4) maximum possible distance (mm),\n(5) "
                         "number of frames to generate in between.\n\nExample 1: 4.65, 0.6328, 570 (distance: "
                         "570mm)\nExample 2: 4.65, 0.6328, -570, 570, 30\n(30 frames will be generated from -570 to "
                         "570mm.)\n"),
        caption, "4.65 0.6328 570");
    if (answer.empty())
        return;
    SVYHoloParams params;
    if (!VYHoloParamsFromText(answer, &params)) {
        ToolWrongParameters(caption);
        return;
    }
    // A frame count of 30 asks for a result volume of 30 slices; a count of 0 or less asks for an
    // image without a volume.
    const int depth = params.nFrames > 0 ? params.nFrames : 0;
    CVYFrame* intensity = ToolResultFrame(wxGetTranslation("Intensity"), w, h, depth);
    if (!intensity)
        return;
    // The reconstruction writes through raw pointers at w by h, so a window that came back with
    // another image size or volume depth is discarded before a pixel is written.
    if (intensity->m_FltImg.Width() != w || intensity->m_FltImg.Height() != h ||
        (depth > 0 && intensity->m_Img3D.Depth() != depth)) {
        ToolDiscard(intensity);
        ToolNoMemory();
        return;
    }
    if (params.IsSeries()) {
        // A result of false can mean a stop by the user or a failure. The callback sets aborted,
        // which tells them apart, so that only a failure gets the memory notice.
        bool finished = false, aborted = false;
        {
            CShellProgress progress(caption, wxGetTranslation("Progress"), params.nFrames, intensity);
            const wxString text = m_pVYApp->m_Text[kMetroHoloTextProcessing];
            finished = VYHoloSeries(holo.Data(), w, h, params, farField, intensity->m_Img3D.Ptr(), [&](int i) {
                aborted = !progress.Update(i, text);
                return !aborted;
            });
        }
        // An abort keeps the slices made so far, without a refresh.
        if (finished)
            intensity->UpdateDisp(true, 3);
        else if (!aborted)
            ToolNoMemory();
        return;
    }
    CVYFrame* phase = ToolResultFrame(wxGetTranslation("Phase"), w, h, 0);
    if (!phase)
        return;
    // The size test stands first, so VYHoloSingle, which fills both images in one call, never gets
    // a phase buffer of another size.
    if (phase->m_FltImg.Width() != w || phase->m_FltImg.Height() != h ||
        !VYHoloSingle(holo.Data(), w, h, params, farField, intensity->m_FltImg.Data(), phase->m_FltImg.Data())) {
        ToolDiscard(phase);
        ToolNoMemory();
        return;
    }
    // The pixels were written through raw pointers, so both images are told of the change before
    // the windows are redrawn.
    intensity->m_FltImg.FloatDataChanged();
    phase->m_FltImg.FloatDataChanged();
    intensity->UpdateDisp(true, 1);
    phase->UpdateDisp(true, 1);
}
