// Metrology > Phase wrapping and unwrapping of this window's phase map, each into a new window.
#include <chrono>
#include <new>
#include <vector>

#include <wx/intl.h>

#include "Geom2D/Rect.h"
#include "Segment/PhaseUnwrap.h"
#include "VY/VYApp.h"
#include "VY/VYFrame.h"
#include "VY/VYMetroLogic.h"
#include "VY/VYTool.h"

namespace {

enum class EMetroUnwrapKind { Wrap, LToR, GradVarGuided, GradVarMap };

}  // namespace

// The shared road of 6351 to 6354: a result window of this image's size, the routine and, for
// the timed ones, the time text. A window without an image does nothing.
static void MetroUnwrapRun(CVYFrame* frame, EMetroUnwrapKind kind)
{
    const QOR::CFltImg& src = frame->m_FltImg;
    const int w = src.Width(), h = src.Height();
    if (src.IsEmpty() || w < 1 || h < 1)
        return;
    const char* titles[4] = {"Wrapped phase", "L-to-R unwrapping", "PGV-guided unwrapping", "PGV"};
    CVYFrame* result = frame->ToolResultFrame(wxGetTranslation(titles[int(kind)]), w, h, 0);
    if (!result || result->m_FltImg.Width() != w || result->m_FltImg.Height() != h)
        return;
    const QOR::CRect<int> region(0, 0, w, h);
    float* dst = result->m_FltImg.Data();
    const auto start = std::chrono::steady_clock::now();
    switch (kind) {
    case EMetroUnwrapKind::Wrap:
        VYWrapPhase(src.Data(), dst, size_t(w) * size_t(h));
        break;
    case EMetroUnwrapKind::LToR:
        QOR::ImgPhaseUnwrapping_LToR(src.Data(), w, h, region, dst, w, h, region);
        break;
    case EMetroUnwrapKind::GradVarGuided: {
        std::vector<float> quality;
        try {
            quality.assign(size_t(w) * size_t(h), 0.0f);
        } catch (const std::bad_alloc&) {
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

void CVYFrame::OnMetroQualUnwGradVarMap(wxCommandEvent&)
{
    MetroUnwrapRun(this, EMetroUnwrapKind::GradVarMap);
}
