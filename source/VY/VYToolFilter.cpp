// Tool > Filter: mean (plain and weighted), median, variance, Gauss, Sobel, sharpen, ISEF, mosaic
// and the sin/cos smoothing of phase images. A filter that fails closes its result window.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include <wx/busyinfo.h>
#include <wx/intl.h>
#include <wx/stopwatch.h>

#include "Filter/Convolution.h"
#include "Filter/MeanFilter.h"
#include "Filter/Mosaic.h"
#include "Filter/VarianceFilter.h"
#include "Image/ImgAssign.h"
#include "Image/ImgStatistics.h"
#include "Image/PixelArith.h"
#include "VY/VYApp.h"
#include "VY/VYCommandIds.h"
#include "VY/VYFrame.h"
#include "VY/VYPrompts.h"
#include "VY/VYTool.h"

namespace {

// Applies smoothing, edge and sharpening filters to a copy of the image and shows the outcome in a
// new window. Handlers ask for their parameters first, and VYFilterSizes turns typed sizes into
// checked numbers for the mean and sized filters. Mean and the general handler carry an ok flag
// from the image copy through the filter, and a false value sends the result window to
// ToolOutOfMemory. Sin/cos smoothing instead reserves its buffers before a window exists, so a
// failure there has nothing to close.
const float kVYSobelX[9] = {-1, 0, 1, -2, 0, 2, -1, 0, 1};
// The transpose of the x kernel. The weights of each sum to 0, so flat areas give no response.
const float kVYSobelY[9] = {-1, -2, -1, 0, 0, 0, 1, 2, 1};
// The weights sum to 3.8 - 4 * 0.5 - 4 * 0.2 = 1, so flat areas keep their value while differences
// from the neighbours are enlarged.
const float kVYSharpen[9] = {-0.2f, -0.5f, -0.2f, -0.5f, 3.8f, -0.5f, -0.2f, -0.5f, -0.2f};

// wxTRANSLATE only marks the text for the catalogue; the translation happens at the
// wxGetTranslation call where the prompt is shown.
const char* const kVYMeanPrompt = wxTRANSLATE(
    "Enter filter size (1 ~ 31) and iterations (1 ~ 100).\n\nExample 1: 3 3 (3 by 3 filter, 1 iteration)\nExample 2: "
    "1 7 (no filtering in x, 7-pixel filter in y, 1 iteration)\nExample 3: 3 6 7 (3-pixel in x, 6-pixel in y, 7 "
    "iterations)\n");
const char* const kVYSizePrompt = wxTRANSLATE(
    "Enter filter size (1 ~ 31).\n\nExample 1: 3 (3-pixel filter in x and y)\nExample 2: 1 7 (no filtering in x, "
    "7-pixel filter in y)\nExample 3: 3 6 (3-pixel in x and 6-pixel in y)\n");

}  // namespace

// With mean false, a single number serves both directions and the iterations stay 1: "5" gives 5,
// 5, 1 and "1 7" gives 1, 7, 1. With mean true the second number is always read, and "3 6 7" gives
// 3, 6, 7. The outputs are written even when the result is false, so they may be used only after
// true.
bool VYFilterSizes(const QOR::CToken& answer, bool mean, int* nx, int* ny, int* iterations)
{
    const int count = answer.TokenCount(0);
    *nx = answer.ToInt(0, 0);
    *ny = mean || count >= 2 ? answer.ToInt(0, 1) : *nx;
    *iterations = mean && count >= 3 ? answer.ToInt(0, 2) : 1;
    return *nx >= 1 && *nx <= 31 && *ny >= 1 && *ny <= 31 && *iterations >= 1 && *iterations <= 100;
}

void CVYFrame::OnToolFilterMean(wxCommandEvent& event)
{
    const int id = event.GetId();
    if (id != EVYCmd::ToolFilterMean && id != EVYCmd::ToolFilterMeanWithWeight)
        return;
    const wxString caption = Caption(id);
    CVYFrame* source = this;
    const float* weight = nullptr;
    if (id == EVYCmd::ToolFilterMeanWithWeight) {
        CVYFrame* picked[2] = {};
        if (!ToolPickTwo(id, true, m_pVYApp->m_Text[kVYToolTextSourceImage],
                         m_pVYApp->m_Text[kVYToolTextWeightImage], picked))
            return;
        source = picked[0];
        // The weights travel on as a bare pointer without a size, so equal dimensions must be
        // confirmed here.
        if (picked[1]->m_FltImg.Width() != source->m_FltImg.Width() ||
            picked[1]->m_FltImg.Height() != source->m_FltImg.Height())
            return;
        weight = picked[1]->m_FltImg.Data();
    }
    if (source->m_FltImg.IsEmpty())
        return;
    const int W = source->m_FltImg.Width(), H = source->m_FltImg.Height();
    const wxString answer = ToolAsk(wxGetTranslation(kVYMeanPrompt), caption, "3 3");
    if (answer.empty())
        return;
    int nx = 0, ny = 0, iterations = 0;
    if (!VYFilterSizes(VYAnswerTokens(answer), true, &nx, &ny, &iterations)) {
        ToolWrongParameters(caption);
        return;
    }
    CVYFrame* result = ToolResultFrame(GetTitle() + caption, W, H, 0);
    if (!result)
        return;
    const auto busy = ToolBusy();
    QOR::CFltImg& out = result->m_FltImg;
    out = source->m_FltImg;
    // A copy that did not take place shows up as a wrong size, which skips the loop and goes to
    // the failure branch.
    bool ok = out.Width() == W && out.Height() == H;
    wxStopWatch watch;
    QOR::CFltImg scratch;
    for (int i = 0; ok && i < iterations; ++i) {
        // The swap makes the last output the next input. For two passes, scratch holds the source
        // and then the first mean, and out ends with the second mean. The weights are the same in
        // each pass.
        out.Swap(scratch);
        ok = scratch.FltMean(&out, weight, nx, ny);
    }
    if (!ok) {
        ToolOutOfMemory(result);
        return;
    }
    result->ToolTimeText(watch.TimeInMicro().GetValue());
    result->UpdateDisp(true, 1);
}

void CVYFrame::OnToolFilter(wxCommandEvent& event)
{
    const int id = event.GetId();
    // Relies on the command ids from median to ISEF being consecutive. The test against Gauss
    // below also depends on their order: ids up to it ask for a size, ISEF asks for a strength,
    // the others ask nothing.
    if (id < EVYCmd::ToolFilterMedian || id > EVYCmd::ToolFilterISEF || m_FltImg.IsEmpty())
        return;
    const wxString caption = Caption(id);
    const int W = m_FltImg.Width(), H = m_FltImg.Height();
    int nx = 3, ny = 3, iterations = 1;
    long strength = 0;
    if (id <= EVYCmd::ToolFilterGauss) {
        const wxString answer = ToolAsk(wxGetTranslation(kVYSizePrompt), caption, "3 3");
        if (answer.empty())
            return;
        if (!VYFilterSizes(VYAnswerTokens(answer), false, &nx, &ny, &iterations)) {
            ToolWrongParameters(caption);
            return;
        }
    } else if (id == EVYCmd::ToolFilterISEF) {
        strength = VYGetNumber(wxGetTranslation("Enter ISEF filter strength (0 ~ 99)."),
                               wxGetTranslation("Filter strength"), caption, 50, 0, 99, this);
        // Strength 0 is a valid answer, so only -1 counts as cancelled.
        if (strength == -1)
            return;
    }
    CVYFrame* result = ToolResultFrame(GetTitle() + caption, W, H, 0);
    if (!result)
        return;
    const auto busy = ToolBusy();
    QOR::CFltImg& out = result->m_FltImg;
    out = m_FltImg;
    bool ok = out.Width() == W && out.Height() == H;
    const QOR::CRect<int> whole(0, 0, W, H);
    wxStopWatch watch;
    if (ok) {
        switch (id) {
        case EVYCmd::ToolFilterMedian:
            ok = m_FltImg.FltMedian(&out, nx, ny);
            break;
        case EVYCmd::ToolFilterVariance:
            QOR::ImgFltVariance(m_FltImg.Data(), W, H, whole, out.Data(), W, H, whole, nx, ny);
            out.SetDisplayMode(QOR::CFltImg::Linear);
            // The result began as a copy of the source, so any true colour it carried is removed
            // now that the values are variances.
            out.RemoveTrueColor();
            break;
        case EVYCmd::ToolFilterGauss:
            ok = out.FltGauss(nx, ny);
            break;
        case EVYCmd::ToolFilterSobel: {
            // The second direction needs its own buffer because out already holds the first, and
            // both must be there for the comparison.
            std::vector<float> dy(size_t(W) * size_t(H), 0.0f);
            QOR::ImgConv(m_FltImg.Data(), W, H, whole, out.Data(), W, H, whole, kVYSobelX, 3, 3);
            QOR::ImgConv(m_FltImg.Data(), W, H, whole, dy.data(), W, H, whole, kVYSobelY, 3, 3);
            float* p = out.Data();
            // Takes the larger magnitude of the two directions, not their root sum: -30 and 40
            // give 40.
            for (size_t i = 0; i < dy.size(); ++i)
                p[i] = std::max(std::fabs(p[i]), std::fabs(dy[i]));
            // Pixels on the outer rim lack a full 3 x 3 neighbourhood, so a border of one pixel is
            // set to 0.
            QOR::ImgAssignBorder(p, W, H, whole, 0.0f, 1, 1, 1, 1);
            out.RemoveTrueColor();
            break;
        }
        case EVYCmd::ToolFilterSharpen: {
            float lo = 0, hi = 0;
            // The range is measured on the source before sharpening, and overshoot is cut back to
            // it: in an image from 10 to 200, a sharpened 230 becomes 200.
            QOR::ImgMinMax(m_FltImg.Data(), W, H, whole, &lo, &hi);
            QOR::ImgConv(m_FltImg.Data(), W, H, whole, out.Data(), W, H, whole, kVYSharpen, 3, 3);
            QOR::ImgClamp(out.Data(), W, H, whole, lo, hi);
            break;
        }
        default:
            // Maps the whole number to a fraction: 50 becomes 0.5, and the largest answer, 99,
            // gives 0.99.
            ok = out.FltISEF(strength / 100.0);
            break;
        }
    }
    if (!ok) {
        ToolOutOfMemory(result);
        return;
    }
    out.FloatDataChanged();
    result->ToolTimeText(watch.TimeInMicro().GetValue());
    result->UpdateDisp(true, 1);
}

void CVYFrame::OnToolFilterMosaic(wxCommandEvent& event)
{
    const int id = event.GetId();
    const wxString caption = Caption(id);
    QOR::CRect<int> rect;
    if (!ToolDrawnRect(id, caption, false, &rect))
        return;
    if (m_FltImg.IsEmpty())
        return;
    const int W = m_FltImg.Width(), H = m_FltImg.Height();
    // Clipped to the image, since a drawn rectangle can reach past its edges and ImgMosaic gets it
    // as the area to change.
    rect = rect & QOR::CRect<int>(0, 0, W, H);
    const long n = VYGetNumber(wxGetTranslation("Enter filter size (2 ~ 31)."), wxGetTranslation("Filter size"), caption,
                               3, 2, 31, this);
    if (n == -1)
        return;
    CVYFrame* result = ToolCopyResult(GetTitle() + caption, 0, 0);
    if (!result)
        return;
    QOR::CFltImg& out = result->m_FltImg;
    QOR::ImgMosaic(out.Data(), W, H, rect, int(n), int(n));
    out.FloatDataChanged();
    result->UpdateDisp(true, 1);
}

// Averages angles through their sine and cosine, because a plain mean fails at the wrap: 3.1 and
// -3.1 average to 0, yet both lie next to pi. Their sines cancel and their cosines stay near -1,
// so atan2 gives about 3.14. Pixels are taken as radians, and the results lie between -pi and pi.
void CVYFrame::OnToolFilterSinCos(wxCommandEvent& event)
{
    if (m_FltImg.IsEmpty())
        return;
    const long iterations = VYGetNumber(wxGetTranslation("Enter the number of iterations (1 ~ 100)."),
                                        wxGetTranslation("Iterations"), Caption(event.GetId()), 3, 1, 100, this);
    if (iterations == -1)
        return;
    const int W = m_FltImg.Width(), H = m_FltImg.Height();
    const size_t n = size_t(W) * size_t(H);
    std::vector<float> t, s, c;
    try {
        t.assign(n, 0.0f);
        s.resize(n);
        c.resize(n);
    } catch (const std::bad_alloc&) {
        ToolNoMemory();
        return;
    }
    CVYFrame* result = ToolSizedResult(GetTitle() + "_SinCos", W, H, 0);
    if (!result)
        return;
    const float* src = m_FltImg.Data();
    for (size_t i = 0; i < n; ++i) {
        s[i] = std::sin(src[i]);
        c[i] = std::cos(src[i]);
    }
    const QOR::CRect<int> whole(0, 0, W, H);
    for (long k = 0; k < iterations; ++k) {
        QOR::ImgFltMean(s.data(), W, H, whole, t.data(), W, H, whole, 3, 3);
        // After the swap s holds the filtered plane and t the old one, which then serves as the
        // target for c. One spare buffer is enough for both planes.
        s.swap(t);
        QOR::ImgFltMean(c.data(), W, H, whole, t.data(), W, H, whole, 3, 3);
        c.swap(t);
    }
    float* dst = result->m_FltImg.Data();
    for (size_t i = 0; i < n; ++i)
        dst[i] = std::atan2(s[i], c[i]);
    result->m_FltImg.FloatDataChanged();
    result->UpdateDisp(true, 1);
}
