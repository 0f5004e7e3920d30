// Tool > Threshold and Tool > Transform: manual, band and automatic thresholds, dot and line
// halftones, the centred Fourier transform and its inverse, the row-wise Hilbert transform and
// the pass and block masks of a spectrum.
#include <algorithm>
#include <cmath>
#include <vector>

#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/stopwatch.h>

#include "Display/FFTRecon.h"
#include "Filter/HalftoneAngled.h"
#include "Image/Halftone.h"
#include "Image/ImgAssign.h"
#include "Image/ImgHistogram.h"
#include "ShellDialogs.h"
#include "VY/Dlg_Thre.h"
#include "VY/VYApp.h"
#include "VY/VYCommandIds.h"
#include "VY/VYFrame.h"
#include "VY/VYTool.h"
#include "VY/VYToolThre.h"

namespace {

// Indexes into the application's m_Text table. Both spectrum commands pass the two entries to
// ToolPickTwo in this order, so picked[0] is read as the real plane and picked[1] as the imaginary
// one.
constexpr int kThreTextRealPart = 28;
constexpr int kThreTextImaginaryPart = 29;

}  // namespace

// With bounds 10 and 20, the values 10 and 20 both give 255 and 20.5 gives 0. Bounds in the wrong
// order would match no pixel, so the menu handler refuses them before it calls this.
void VYThreBetween(const float* src, size_t n, float lo, float hi, float* dst)
{
    for (size_t i = 0; i < n; ++i)
        dst[i] = lo <= src[i] && src[i] <= hi ? 255.0f : 0.0f;
}

// The comparison is strict: at level 100 a pixel of 100 gives 0 and one of 100.5 gives 255. A NaN
// pixel compares false and gives 0.
void VYThreAbove(const float* src, size_t n, float level, float* dst)
{
    for (size_t i = 0; i < n; ++i)
        dst[i] = src[i] > level ? 255.0f : 0.0f;
}

// Reads the first four tokens of the answer's first line into a local and copies it to out only
// once it has passed the check, so a refused answer leaves the caller's structure as it was. "1 5
// 2 30" becomes a white base, width 5, gap 2 and about 0.524 radians.
bool VYHalftoneLineAnswer(const QOR::CToken& answer, SVYHalftoneLine* out)
{
    SVYHalftoneLine line;
    line.blackBase = answer.ToInt(0, 0) == 0;
    line.width = answer.ToInt(0, 1);
    line.gap = answer.ToInt(0, 2);
    // The user types degrees, while the field holds radians: 30 becomes 30 * pi / 180, about
    // 0.524.
    line.angle = answer.ToDouble(0, 3) * 3.141592653589793 / 180;
    if (line.width < 1 || line.gap < 1)
        return false;
    *out = line;
    return true;
}

// The logarithm squeezes the wide range of a spectrum into one that can be displayed. Adding 1
// first keeps its argument at 1 or more, so a zero coefficient gives 0 and not minus infinity; re
// 3 and im 4 give ln(6), about 1.79.
void VYSpectrumPower(const float* re, const float* im, size_t n, float* power)
{
    for (size_t i = 0; i < n; ++i)
        power[i] = std::log(std::sqrt(re[i] * re[i] + im[i] * im[i]) + 1.0f);
}

// atan2 uses the signs of both parts, so the result covers the full circle from -pi to pi and a
// zero real part needs no special case: re -1 with im 0 gives pi, where a plain im / re would lose
// the half-turn.
void VYSpectrumPhase(const float* re, const float* im, size_t n, float* phase)
{
    for (size_t i = 0; i < n; ++i)
        phase[i] = std::atan2(im[i], re[i]);
}

// Works in place. The rectangle may reach past the image, since it is clipped before a pixel is
// touched.
void VYSpectrumWindow(float* img, int w, int h, const QOR::CRect<int>& rect, bool pass)
{
    const QOR::CRect<int> whole(0, 0, w, h);
    // A rectangle (10, 20, 150, 60) on a 100 x 80 image is cut to (10, 20, 100, 60).
    const QOR::CRect<int> r = rect & whole;
    if (pass) {
        // A pass window that misses the image keeps nothing, so the whole image is cleared. This
        // case is split off because the border widths below only make sense for a rectangle that
        // lies inside the image.
        if (r.IsEmpty()) {
            QOR::ImgAssign<float>(img, w, h, whole, 0.0f);
            return;
        }
        // The last four arguments are the widths of the left, top, right and bottom borders to
        // clear. For the clipped rectangle (10, 20, 100, 60) on 100 x 80 they are 10, 20, 0 and
        // 20.
        QOR::ImgAssignBorder<float>(img, w, h, whole, 0.0f, r.left, r.top, w - r.right, h - r.bottom);
    } else {
        QOR::ImgAssign<float>(img, w, h, r, 0.0f);
    }
}

// The window's side.

void CVYFrame::OnToolThreManual(wxCommandEvent&)
{
    if (m_FltImg.IsEmpty())
        return;
    Dlg_Thre::Open(this);
}

// The answer is asked for and checked before the result window is made, so a cancelled or refused
// answer leaves no empty window behind. The source image is only read.
void CVYFrame::OnToolThreBetween(wxCommandEvent& event)
{
    if (m_FltImg.IsEmpty())
        return;
    const wxString caption = Caption(event.GetId());
    const wxString answer =
        ToolAsk(wxGetTranslation("Enter min and max bounds.\n\nPixels in between [min, max] are set to 255, or to 0."),
                caption, "0 255");
    if (answer.empty())
        return;
    const QOR::CToken t = VYAnswerTokens(answer);
    const float lo = t.ToFloat(0, 0), hi = t.ToFloat(0, 1);
    // Equal bounds are accepted and select just the pixels of that one value.
    if (lo > hi) {
        ToolWrongParameters(caption);
        return;
    }
    const int W = m_FltImg.Width(), H = m_FltImg.Height();
    CVYFrame* result = ToolSizedResult(GetTitle(), W, H, 0);
    if (!result)
        return;
    VYThreBetween(m_FltImg.Data(), size_t(W) * size_t(H), lo, hi, result->m_FltImg.Data());
    // The pixels were written straight through Data(), so the image is told of the change before
    // the display is updated. The other handlers here keep the same order.
    result->m_FltImg.FloatDataChanged();
    result->UpdateDisp(true, 1);
}

// Serves both automatic methods, which differ only in how they find the level. Another command id
// is turned away first, because the choice below would otherwise take it for iterative selection.
void CVYFrame::OnToolThreAuto(wxCommandEvent& event)
{
    const int id = event.GetId();
    if ((id != EVYCmd::ToolThreAutoTwoPeakMethod && id != EVYCmd::ToolThreAutoIterativeSelection) || m_FltImg.IsEmpty())
        return;
    const int W = m_FltImg.Width(), H = m_FltImg.Height();
    CVYFrame* result = ToolSizedResult(Caption(id), W, H, 0);
    if (!result)
        return;
    const QOR::CRect<int> whole(0, 0, W, H);
    const float level = id == EVYCmd::ToolThreAutoTwoPeakMethod ? QOR::ImgThre_TwoPeak<float>(m_FltImg.Data(), W, H, whole)
                                   : QOR::ImgThre_IterSel<float>(m_FltImg.Data(), W, H, whole);
    VYThreAbove(m_FltImg.Data(), size_t(W) * size_t(H), level, result->m_FltImg.Data());
    result->m_FltImg.FloatDataChanged();
    // The text shows three significant digits, so a level of 127.46 reads 127, while the pixels
    // were compared with the unrounded level. It is added before the update so that the first
    // display already carries it.
    result->m_DispMgr.AddText(wxString::Format(wxGetTranslation("Threshold: %.3g"), double(level)));
    result->UpdateDisp(true, 1);
}

// Dot screens need no parameters and go straight to the result window; the line screen asks for
// its four numbers first.
void CVYFrame::OnToolThreHalftone(wxCommandEvent& event)
{
    const int id = event.GetId();
    if ((id != EVYCmd::ToolThreHalftoneDot && id != EVYCmd::ToolThreHalftoneLine) || m_FltImg.IsEmpty())
        return;
    // The default width and gap of 0 are never used for drawing: the dot branch does not read
    // them, and the line branch gets here only with values of at least 1.
    SVYHalftoneLine line;
    if (id == EVYCmd::ToolThreHalftoneLine) {
        const wxString caption = Caption(id);
        const wxString answer = ToolAsk(
            wxGetTranslation("Enter (1) black or white base line, (2) line width,\n(3) gap between lines, and (4) line "
                             "angle.\n\nExample 1: 0 3 7 0 (Black base line,\nwidth: 3, gap: 7 pixels, angle: "
                             "0-deg)\n\nExample 2: 1 5 2 30 (White base line,\nwidth: 5, gap: 2 pixels, angle: 30-deg)\n"),
            caption, "0 5 7 0");
        if (answer.empty())
            return;
        // A line or gap narrower than a pixel draws no screen: refused before a window opens.
        if (!VYHalftoneLineAnswer(VYAnswerTokens(answer), &line)) {
            ToolWrongParameters(caption);
            return;
        }
    }
    const int W = m_FltImg.Width(), H = m_FltImg.Height();
    CVYFrame* result = ToolSizedResult(wxGetTranslation("Halftone"), W, H, 0);
    if (!result)
        return;
    const QOR::CRect<int> whole(0, 0, W, H);
    if (id == EVYCmd::ToolThreHalftoneDot)
        QOR::ImgHalftoneDot<float>(m_FltImg.Data(), W, H, whole, result->m_FltImg.Data(), W, H, whole);
    else
        QOR::ImgHalftoneLine<float>(m_FltImg.Data(), W, H, whole, result->m_FltImg.Data(), W, H, whole, line.blackBase,
                                    line.width, line.gap, line.angle);
    result->m_FltImg.FloatDataChanged();
    result->UpdateDisp(true, 1);
}

// Returns true only when all three windows exist, so callers can use out without testing the
// pointers. The titles arrive untranslated and are translated here.
bool CVYFrame::ToolThreeFrames(const char* const titles[3], int w, int h, CVYFrame* out[3])
{
    for (int i = 0; i < 3; ++i) {
        out[i] = ToolSizedResult(wxGetTranslation(titles[i]), w, h, 0);
        if (!out[i])
            return false;
    }
    return true;
}

// Writes the real and imaginary planes into the first two windows and derives the third from them,
// so the power step has to follow the transform.
void CVYFrame::OnToolTransformFFT(wxCommandEvent&)
{
    if (m_FltImg.IsEmpty())
        return;
    const int W = m_FltImg.Width(), H = m_FltImg.Height();
    // wxTRANSLATE only marks the strings for the message catalogue; the lookup happens in
    // ToolThreeFrames, when the windows are made.
    const char* const titles[3] = {wxTRANSLATE("FFT_real"), wxTRANSLATE("FFT_imaginary"), wxTRANSLATE("FFT_power")};
    CVYFrame* out[3] = {};
    if (!ToolThreeFrames(titles, W, H, out))
        return;
    // Started after the windows exist and read right after the transform, so the time shown leaves
    // out window creation and the power plane.
    wxStopWatch watch;
    QOR::FFT2D(m_FltImg.Data(), W, H, out[0]->m_FltImg.Data(), out[1]->m_FltImg.Data());
    out[2]->ToolTimeText(watch.TimeInMicro().GetValue());
    VYSpectrumPower(out[0]->m_FltImg.Data(), out[1]->m_FltImg.Data(), size_t(W) * size_t(H), out[2]->m_FltImg.Data());
    for (CVYFrame* f : out) {
        f->m_FltImg.FloatDataChanged();
        f->UpdateDisp(true, 1);
    }
}

// Takes its input from the two picked windows, not from this frame's own image, which may be empty
// or of another size.
void CVYFrame::OnToolTransformIFFT(wxCommandEvent& event)
{
    const wxString* text = m_pVYApp->m_Text;
    CVYFrame* picked[2] = {};
    if (!ToolPickTwo(event.GetId(), true, text[kThreTextRealPart], text[kThreTextImaginaryPart], picked))
        return;
    const QOR::CFltImg& re = picked[0]->m_FltImg;
    const QOR::CFltImg& im = picked[1]->m_FltImg;
    const int W = re.Width(), H = re.Height();
    // Only the real plane is tested for emptiness; the equal width and height then carry that over
    // to the imaginary plane.
    if (re.IsEmpty() || im.Width() != W || im.Height() != H)
        return;
    const char* const titles[3] = {wxTRANSLATE("IFFT_real"), wxTRANSLATE("IFFT_imaginary"), wxTRANSLATE("IFFT_phase")};
    CVYFrame* out[3] = {};
    if (!ToolThreeFrames(titles, W, H, out))
        return;
    wxStopWatch watch;
    QOR::IFFT2D(re.Data(), im.Data(), W, H, out[0]->m_FltImg.Data(), out[1]->m_FltImg.Data());
    out[2]->ToolTimeText(watch.TimeInMicro().GetValue());
    // The third window shows the phase here, not the power as after the forward transform. It
    // reads the two planes the inverse has just filled.
    VYSpectrumPhase(out[0]->m_FltImg.Data(), out[1]->m_FltImg.Data(), size_t(W) * size_t(H), out[2]->m_FltImg.Data());
    for (CVYFrame* f : out) {
        f->m_FltImg.FloatDataChanged();
        f->UpdateDisp(true, 1);
    }
}

// HilbertX fills all three planes itself, so no separate power step follows.
void CVYFrame::OnToolTransformHilbertX(wxCommandEvent&)
{
    if (m_FltImg.IsEmpty())
        return;
    const int W = m_FltImg.Width(), H = m_FltImg.Height();
    const char* const titles[3] = {wxTRANSLATE("Hilbert_real"), wxTRANSLATE("Hilbert_imaginary"),
                                   wxTRANSLATE("Hilbert_power")};
    CVYFrame* out[3] = {};
    if (!ToolThreeFrames(titles, W, H, out))
        return;
    QOR::HilbertX(m_FltImg.Data(), W, H, out[0]->m_FltImg.Data(), out[1]->m_FltImg.Data(), out[2]->m_FltImg.Data());
    for (CVYFrame* f : out) {
        f->m_FltImg.FloatDataChanged();
        f->UpdateDisp(true, 1);
    }
}

// Masks three windows in place: the picked real and imaginary planes and this frame, which stands
// for the power plane. The rectangle has to be there before the windows are picked, and both steps
// may end the call early.
void CVYFrame::OnToolTransformWindow(wxCommandEvent& event)
{
    const int id = event.GetId();
    if (id != EVYCmd::ToolTransformWindowPassWindow && id != EVYCmd::ToolTransformWindowBlockWindow)
        return;
    const wxString* text = m_pVYApp->m_Text;
    QOR::CRect<int> rect;
    if (!CreateRect(id, text[kVYToolTextInputRect] + " [" + Caption(id) + "]", &rect, false))
        return;
    CVYFrame* picked[2] = {};
    if (!ToolPickTwo(id, true, text[kThreTextRealPart], text[kThreTextImaginaryPart], picked))
        return;
    // Done only once both windows are known, since the rectangle is then held in the local rect
    // and the drawing is no longer needed.
    EndCreateShape();
    const int W = m_FltImg.Width(), H = m_FltImg.Height();
    CVYFrame* frames[3] = {picked[0], picked[1], this};
    // All three frames are checked before the first one is changed, so a size mismatch leaves
    // every plane as it was.
    for (CVYFrame* f : frames)
        if (f->m_FltImg.Width() != W || f->m_FltImg.Height() != H || f->m_FltImg.IsEmpty()) {
            ShellMessageBox(wxGetTranslation("Power, real and imaginary must be the same size"),
                            wxGetTranslation(wxMessageBoxCaptionStr),
                            wxOK | wxCENTRE, nullptr);
            return;
        }
    // The same mask goes over all three, so the power plane shown goes on matching the real and
    // imaginary planes that an inverse transform would read.
    for (CVYFrame* f : frames) {
        VYSpectrumWindow(f->m_FltImg.Data(), W, H, rect, id == EVYCmd::ToolTransformWindowPassWindow);
        f->m_FltImg.FloatDataChanged();
        f->UpdateDisp(false, 1);
    }
}
