// Metrology > Phase wrapping and unwrapping of this window's phase map, each into a new window.
#include <chrono>
#include <new>
#include <vector>

#include <wx/intl.h>
#include <wx/log.h>

#include "Geom2D/Rect.h"
#include "MenuTable.h"
#include "Segment/PhaseUnwrap.h"
#include "VY/VYApp.h"
#include "VY/VYFrame.h"
#include "VY/VYMetroLogic.h"
#include "VY/VYMetroMaps.h"
#include "VY/VYPrompts.h"
#include "VY/VYTool.h"
#include "XAApp.h"

namespace {

// The values index the titles in MetroUnwrapRun, so a new kind needs its title at the same
// position there, as well as a case in the switch.
enum class EMetroUnwrapKind { Wrap, LToR, GradVarGuided, GradVarMap };

// The VY text of the label "&Multi-frequency unwrapping".
constexpr int kMetroUnwrapTextMF = 448;

}  // namespace

// The shared road of MetroPW to MetroQualUnwGradVarMap: a result window of this image's size, the routine and, for
// the timed ones, the time text. A window without an image does nothing.
static void MetroUnwrapRun(CVYFrame* frame, EMetroUnwrapKind kind)
{
    const QOR::CFltImg& src = frame->m_FltImg;
    const int w = src.Width(), h = src.Height();
    if (src.IsEmpty() || w < 1 || h < 1)
        return;
    const char* titles[4] = {wxTRANSLATE("Wrapped phase"), wxTRANSLATE("L-to-R unwrapping"),
                             wxTRANSLATE("PGV-guided unwrapping"), wxTRANSLATE("PGV")};
    // The routines write w x h floats straight into the result's buffer, so the size of the new
    // window's image is checked before dst is taken from it.
    CVYFrame* result = frame->ToolResultFrame(wxGetTranslation(titles[int(kind)]), w, h, 0);
    if (!result || result->m_FltImg.Width() != w || result->m_FltImg.Height() != h)
        return;
    // The whole image; source, quality map and result share this one region, which is why they
    // must agree in size.
    const QOR::CRect<int> region(0, 0, w, h);
    float* dst = result->m_FltImg.Data();
    const auto start = std::chrono::steady_clock::now();
    switch (kind) {
    case EMetroUnwrapKind::Wrap:
        // The factors are widened before multiplying: 50000 x 50000 pixels are 2.5 billion, more
        // than a 32-bit int can hold.
        VYWrapPhase(src.Data(), dst, size_t(w) * size_t(h));
        break;
    case EMetroUnwrapKind::LToR:
        QOR::ImgPhaseUnwrapping_LToR(src.Data(), w, h, region, dst, w, h, region);
        break;
    // Two passes: the quality map is computed from the wrapped phase first, then steers the
    // unwrapping. The time shown covers both, including the allocation of the map.
    case EMetroUnwrapKind::GradVarGuided: {
        std::vector<float> quality;
        try {
            quality.assign(size_t(w) * size_t(h), 0.0f);
        } catch (const std::bad_alloc&) {
            // The result window already exists at this point, so it is closed before the shortage
            // is reported; otherwise an unfilled image would stay on screen.
            frame->ToolDiscard(result);
            frame->ToolNoMemory();
            return;
        }
        QOR::ImgPhaseGradVar(src.Data(), w, h, region, quality.data(), w, h, region);
        QOR::ImgPhaseUnwrapping_QG(src.Data(), w, h, region, quality.data(), w, h, region, dst, w, h, region);
        break;
    }
    case EMetroUnwrapKind::GradVarMap:
        QOR::ImgPhaseGradVar(src.Data(), w, h, region, dst, w, h, region);
        break;
    }
    if (kind != EMetroUnwrapKind::Wrap)
        result->ToolTimeText(
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count());
    // The pixels were written through a raw pointer, which the image cannot notice, so the change
    // has to be announced before the redraw.
    result->m_FltImg.FloatDataChanged();
    result->UpdateDisp(true, 1);
}

void CVYFrame::OnMetroPW(wxCommandEvent&)
{
    MetroUnwrapRun(this, EMetroUnwrapKind::Wrap);
}

void CVYFrame::OnMetroLToRUnw(wxCommandEvent&)
{
    MetroUnwrapRun(this, EMetroUnwrapKind::LToR);
}

void CVYFrame::OnMetroQualUnwGradVar(wxCommandEvent&)
{
    MetroUnwrapRun(this, EMetroUnwrapKind::GradVarGuided);
}

// Shows on its own the map that the guided unwrapping computes internally as its quality.
void CVYFrame::OnMetroQualUnwGradVarMap(wxCommandEvent&)
{
    MetroUnwrapRun(this, EMetroUnwrapKind::GradVarMap);
}

// MetroQualUnwArbQual: the first chosen window's wrapped phase unwrapped with the second one's image as quality.
void CVYFrame::OnMetroQualUnwArbQual(wxCommandEvent& event)
{
    // The order of the prompts is the order of picked: index 0 is the phase, index 1 the quality.
    const wxString prompts[2] = {wxGetTranslation("Wrapped phase"), wxGetTranslation("Quality image")};
    std::vector<CVYFrame*> picked;
    if (!SelectFrame(prompts, 2, true, event.GetId(), &picked) || picked.size() < 2)
        return;
    const QOR::CFltImg& src = picked[0]->m_FltImg;
    const QOR::CFltImg& quality = picked[1]->m_FltImg;
    const int w = src.Width(), h = src.Height();
    // The quality image is read with the same region as the phase, so a different size ends the
    // command before a result window is made.
    if (src.IsEmpty() || w < 1 || h < 1 || quality.Width() != w || quality.Height() != h)
        return;
    CVYFrame* result = ToolResultFrame(wxGetTranslation("Unwrapped phase"), w, h, 0);
    if (!result || result->m_FltImg.Width() != w || result->m_FltImg.Height() != h)
        return;
    const QOR::CRect<int> region(0, 0, w, h);
    const auto start = std::chrono::steady_clock::now();
    QOR::ImgPhaseUnwrapping_QG(src.Data(), w, h, region, quality.Data(), w, h, region, result->m_FltImg.Data(), w, h,
                               region);
    result->ToolTimeText(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count());
    result->m_FltImg.FloatDataChanged();
    result->UpdateDisp(true, 1);
}

// MetroMFUnw: the batch's wrapped maps at rising fringe frequencies into one unwrapped phase. With no
// usable batch image the result window is closed again and the log says why.
void CVYFrame::OnMetroMFUnw(wxCommandEvent&)
{
    const wxString caption = MenuTextPlain(m_pVYApp->m_Text[kMetroUnwrapTextMF]);
    if (WarnEmptyBatch(caption))
        return;
    // This window's image only sets the size of the result; the phase values come from the batch,
    // whose entries of another size are skipped.
    const int w = m_FltImg.Width(), h = m_FltImg.Height();
    if (m_FltImg.IsEmpty() || w < 1 || h < 1)
        return;
    // The box starts at 2 and accepts 2 to 10, so a negative number can only mean that no value
    // was given. An amplification of 4 expects batch entries with fringe frequencies in the ratio
    // 1, 4, 16 and so on, lowest first.
    const long amplification = VYGetNumber(wxGetTranslation("Enter frequency amplification (2 ~ 10)."),
                                           wxGetTranslation("Amplification"), caption, 2, 2, 10, this);
    if (amplification < 0)
        return;
    CVYFrame* result = ToolResultFrame(wxGetTranslation("Unwrapped phase"), w, h, 0);
    if (!result || result->m_FltImg.Width() != w || result->m_FltImg.Height() != h)
        return;
    // A return of 0 means that nothing was written to the result, be it for lack of a matching
    // image or of memory, so the window opened above is discarded instead of being shown.
    if (VYMultiFrequencyUnwrap(&m_ImgBatch, w, h, double(amplification), result->m_FltImg.Data()) == 0) {
        ToolDiscard(result);
        wxLogError("%s", wxGetTranslation("Multi-frequency unwrapping: no batch image of this window's size."));
        m_pApp->ShowLogWindow();
        return;
    }
    result->m_FltImg.FloatDataChanged();
    result->UpdateDisp(true, 0);
}
