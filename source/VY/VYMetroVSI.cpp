// Metrology > White-light vertical scan: the batch's images of this window's size stacked into
// the peak position (height in slices) and the intensity swing of every pixel.
#include <new>
#include <vector>

#include <wx/intl.h>
#include <wx/log.h>

#include "Geom2D/Rect.h"
#include "MenuTable.h"
#include "Segment/Deflectometry.h"
#include "ShellDialogs.h"
#include "VY/VYApp.h"
#include "VY/VYFrame.h"
#include "VY/VYMetroFieldLogic.h"

namespace {

// The VY text of the label "&White-light vertical scan".
constexpr int kMetroVSITextLabel = 438;

}  // namespace

// Stacks the batch as floats, narrows the stack to shorts and has both result planes written
// straight into two new windows. The windows are made last, so a failure in the earlier steps
// leaves none behind.
void CVYFrame::OnMetroVSI(wxCommandEvent&)
{
    const wxString caption = MenuTextPlain(m_pVYApp->m_Text[kMetroVSITextLabel]);
    if (WarnEmptyBatch(caption))
        return;
    int w = m_FltImg.Width(), h = m_FltImg.Height();
    if (m_FltImg.IsEmpty() || w < 1 || h < 1) {
        wxLogMessage("%s", wxGetTranslation("White-light scan: this window shows no image."));
        return;
    }
    QOR::CImg3D<float> stack;
    bool noMemory = false;
    const int count = VYStackBatch(&m_ImgBatch, -1, &w, &h, &stack, &noMemory);
    if (noMemory) {
        ToolNoMemory();
        return;
    }
    if (count < 1) {
        wxLogMessage("%s", wxGetTranslation("White-light scan: no batch image has this window's size."));
        return;
    }
    // The product is taken in size_t because it can pass the int range: 2048 x 2048 x 600 slices
    // is 2,516,582,400 samples.
    std::vector<short> frames;
    try {
        frames.resize(size_t(w) * size_t(h) * size_t(count));
    } catch (const std::bad_alloc&) {
        ToolNoMemory();
        return;
    }
    VYToShortSlice(stack.Ptr(), frames.size(), frames.data());
    // The floats take twice the memory of the shorts, so they are dropped before the result
    // windows are made.
    stack = QOR::CImg3D<float>();
    CVYFrame* height = ToolResultFrame(wxGetTranslation("VSI"), w, h, 0);
    if (!height)
        return;
    CVYFrame* contrast = ToolResultFrame(wxGetTranslation("Contrast"), w, h, 0);
    // The scan writes w x h floats through bare pointers, so both planes must have just that size.
    // height is known to exist here, contrast may be null.
    if (!contrast || height->m_FltImg.Width() != w || height->m_FltImg.Height() != h ||
        contrast->m_FltImg.Width() != w || contrast->m_FltImg.Height() != h) {
        ToolDiscard(height);
        if (contrast)
            ToolDiscard(contrast);
        return;
    }
    const QOR::CRect<int> region(0, 0, w, h);
    QOR::ImgWhiteLightVSI(frames.data(), w, h, region, height->m_FltImg.Data(), w, h, region,
                          contrast->m_FltImg.Data(), w, h, region, count, true);
    for (CVYFrame* result : {height, contrast}) {
        // The pixels were written through Data(), so the image has to be told before it is shown.
        result->m_FltImg.FloatDataChanged();
        result->UpdateDisp(true, 1);
    }
}
