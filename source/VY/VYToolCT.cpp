// Tool > CT: the Radon transform and the filtered back projection, of the float image and slice
// by slice of the window's 8-bit volume.
#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <vector>

#include <wx/busyinfo.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/stopwatch.h>

#include "Display/FFTRecon.h"
#include "Filter/Projection.h"
#include "ShellDialogs.h"
#include "VY/VYApp.h"
#include "VY/VYFrame.h"
#include "VY/VYPrompts.h"
#include "VY/VYTool.h"
#include "VY/VYToolGeom.h"
#include "Volume/VolumeCopy.h"
#include "XAApp.h"

namespace {

// Projects images over half a turn and reconstructs images from such projections. The helpers ask
// for and check the angular step, read the filter type and build the angle list; the four handlers
// apply them to one float image or to a volume. A sinogram has one row per angle. The volume
// transform stores slice z as row z with the angle along the depth, and the volume reconstruction
// reads that same layout and saves one file per row. Busy and progress displays live in inner
// blocks, so they end before the result is shown.
const double kVYCTPi = 3.141592653589793;

const char* const kVYCTStepPrompt = wxTRANSLATE("Enter the angular step increase.\n\nExample: 1 (1 degree/step)");
const char* const kVYCTFBPPrompt = wxTRANSLATE(
    "Enter start angle and filter type.\n0: no filter,\n1: cropped Ram-Lak or ramp filter,\n2: Shepp-Logan "
    "(Ram-Lak * sinc function),\n3: Hamming (Ram-Lak * Hamming window),\n4: Hann (Ram-Lak * Hann window).\nFrom 1 "
    "to 4, the smoothing effect increases.\n\nExample: 0 1 (start from 0 degree, Ram-Lak filter)\n");

// The filter type: the integer part of token 1 read as a float (0 when missing).
int VYCTFilterType(const QOR::CToken& answer)
{
    // Casting NaN, an infinity or a value beyond the int range to int is undefined, so such
    // numbers become 0, no filter. The cast drops the fraction: 2.9 gives 2.
    const double f = answer.ToFloat(0, 1);
    return std::isfinite(f) && std::fabs(f) < 1e9 ? static_cast<int>(f) : 0;
}

// The step and angle count of a Radon transform; false when cancelled or refused (with its box).
bool VYCTAskStep(CVYFrame* frame, const wxString& message, const wxString& caption, double* step, int* count)
{
    const wxString answer = frame->ToolAsk(message, caption, " 1");
    if (answer.empty())
        return false;
    *step = VYAnswerTokens(answer).ToDouble(0, 0);
    // The step is already written when the count is refused, so callers may use it only after
    // true.
    if (!VYCTAngleCount(*step, count)) {
        frame->ToolWrongParameters(caption);
        return false;
    }
    return true;
}

// True when the window holds a volume, else the box that says the command needs one.
bool VYCTHasVolume(CVYFrame* frame, const wxString& caption)
{
    if (!frame->m_Img3D.IsEmpty())
        return true;
    ShellMessageBox(wxGetTranslation("This function works on 3D image only."), caption, wxOK | wxICON_EXCLAMATION,
                    frame);
    return false;
}

}  // namespace

bool VYCTAngleCount(double stepDegrees, int* count)
{
    // The comparisons are negated so that NaN is refused too.
    if (!(stepDegrees > 0) || !(stepDegrees <= 180))
        return false;
    // Rounds to the nearest count: 1 degree gives 180 angles, 7 degrees gives 25.7 and thus 26.
    // The limit is tested on the double, because a tiny step gives a number too large for int.
    const double n = std::floor(180 / stepDegrees + 0.5);
    if (!(n >= 1 && n <= kVYCTMaxAngles))
        return false;
    *count = static_cast<int>(n);
    return true;
}

std::vector<double> VYCTAngles(int n, double startDegrees)
{
    // A count of 0 or less gives an empty list; a negative n cast to size_t would ask for a huge
    // one.
    std::vector<double> angles(size_t(n > 0 ? n : 0));
    // The angles divide half a turn evenly, its end not included. With n = 4 and a start of 90
    // degrees they are 90, 135, 180 and 225 degrees, stored in radians.
    for (int i = 0; i < n; ++i)
        angles[size_t(i)] = i * kVYCTPi / n + startDegrees * kVYCTPi / 180;
    return angles;
}

std::string VYCTSliceName(int H, int y)
{
    // p becomes the smallest power of ten above H, at least 10. As y + 1 is at most H, p + y + 1
    // begins with a 1 that substr(1) cuts off, which leaves the leading zeros. For H = 120 and y =
    // 4, p is 1000 and 1005 becomes 005, so the names sort in slice order.
    long long p = 10;
    while (p <= H)
        p *= 10;
    return "FBP_" + std::to_string(p + y + 1).substr(1) + ".flt";
}

void CVYFrame::OnToolCTRadon(wxCommandEvent& event)
{
    if (m_FltImg.IsEmpty())
        return;
    const wxString caption = Caption(event.GetId());
    double step = 0;
    int n = 0;
    if (!VYCTAskStep(this, wxGetTranslation(kVYCTStepPrompt) + "\n", caption, &step, &n))
        return;
    // Each projection is as long as the larger side and takes one row: 512 x 400 with a step of 1
    // degree gives a result of 512 x 180.
    const int W = m_FltImg.Width(), H = m_FltImg.Height(), L = std::max(W, H);
    CVYFrame* result = ToolSizedResult(wxGetTranslation("Radon"), L, n, 0);
    if (!result)
        return;
    {
        const auto busy = ToolBusy();
        // The typed step is used, not 180 / n: with 7 degrees the 26 rows run from 0 to 175
        // degrees.
        QOR::ImgRadon<float, float>(m_FltImg.Data(), W, H, QOR::CRect<int>(0, 0, W, H), result->m_FltImg.Data(), L,
                                    n, QOR::CRect<int>(0, 0, L, n), 0.0, step * kVYCTPi / 180);
        result->m_FltImg.FloatDataChanged();
    }
    result->m_DispMgr.AddText(wxGetTranslation(
        "Each line stores the\nprojection at an angle.\nThe angle is in [0, PI) from\nthe top line to the bottom."));
    result->UpdateDisp(true, 1);
}

void CVYFrame::OnToolCTFBP(wxCommandEvent& event)
{
    if (m_FltImg.IsEmpty())
        return;
    const wxString caption = Caption(event.GetId());
    const wxString answer = ToolAsk(wxGetTranslation(kVYCTFBPPrompt), caption, "0 1");
    if (answer.empty())
        return;
    const QOR::CToken tokens = VYAnswerTokens(answer);
    // The image is read as a sinogram with W positions across and one angle per row. The step is
    // not asked for; it follows from the row count as 180 / n degrees.
    const int W = m_FltImg.Width(), n = m_FltImg.Height();
    CVYFrame* result = ToolSizedResult(wxGetTranslation("FBP"), W, W, 0);
    if (!result)
        return;
    const std::vector<double> angles = VYCTAngles(n, tokens.ToDouble(0, 0));
    wxStopWatch watch;
    QOR::ImgFBP<float, float>(m_FltImg.Data(), W, n, QOR::CRect<int>(0, 0, W, n), result->m_FltImg.Data(), W, W,
                              QOR::CRect<int>(0, 0, W, W), angles.data(), VYCTFilterType(tokens));
    result->m_FltImg.FloatDataChanged();
    result->ToolTimeText(watch.TimeInMicro().GetValue());
    result->UpdateDisp(true, 1);
}

void CVYFrame::OnToolCTRadon3D(wxCommandEvent& event)
{
    const wxString caption = Caption(event.GetId());
    if (!VYCTHasVolume(this, caption))
        return;
    double step = 0;
    int n = 0;
    if (!VYCTAskStep(this, wxGetTranslation(kVYCTStepPrompt), caption, &step, &n))
        return;
    const int W = m_Img3D.Width(), H = m_Img3D.Height(), D = m_Img3D.Depth(), L = std::max(W, H);
    // Holds the projections of one slice and is reused for each z. It is allocated before the
    // result window, so a failure leaves no window behind.
    std::vector<unsigned char> sinogram;
    try {
        sinogram.assign(size_t(L) * size_t(n), 0);
    } catch (const std::bad_alloc&) {
        ToolNoMemory();
        return;
    }
    CVYFrame* result = ToolSizedResult(wxGetTranslation("Radon3D"), L, D, n);
    if (!result)
        return;
    QOR::CImg3D<unsigned char>& out = result->m_Img3D;
    {
        CShellProgress progress(caption, wxGetTranslation("Progress"), D, result);
        const QOR::CRect<int> whole(0, 0, L, n);
        for (int z = 0; z < D; ++z) {
            // Stopping ends only the loop, so the slices done so far are still shown.
            if (!progress.Update(z, wxString::Format(wxGetTranslation("Working on frame %d"), z)))
                break;
            // Slice z starts z x W x H voxels into the volume. The size_t casts keep the product
            // from overflowing int, as 600 slices of 2048 x 2048 already would.
            QOR::ImgRadon<unsigned char, unsigned char>(m_Img3D.Ptr() + size_t(z) * size_t(W) * size_t(H), W, H,
                                                        QOR::CRect<int>(0, 0, W, H), sinogram.data(), L, n, whole, 0.0,
                                                        step * kVYCTPi / 180);
            QOR::ImgCopy2D_XZ(sinogram.data(), L, n, whole, out.Ptr(), L, D, n, whole, z);
        }
    }
    result->UpdateDisp(true, 3);
}

void CVYFrame::OnToolCTFBP3D(wxCommandEvent& event)
{
    const wxString caption = Caption(event.GetId());
    if (!VYCTHasVolume(this, caption))
        return;
    const wxString answer = ToolAsk(wxGetTranslation(kVYCTFBPPrompt), caption, "0 1");
    if (answer.empty())
        return;
    // Both questions come before any work, so cancelling either leaves nothing to undo.
    const wxString folder = VYGetFolder(wxGetTranslation("Select an exporting folder"), this);
    if (folder.empty())
        return;
    const QOR::CToken tokens = VYAnswerTokens(answer);
    const int W = m_Img3D.Width(), H = m_Img3D.Height(), D = m_Img3D.Depth();
    std::vector<unsigned char> sinogram;
    try {
        sinogram.assign(size_t(W) * size_t(D), 0);
    } catch (const std::bad_alloc&) {
        ToolNoMemory();
        return;
    }
    const std::vector<double> angles = VYCTAngles(D, tokens.ToDouble(0, 0));
    const int filter = VYCTFilterType(tokens);
    // One W x W image serves as the buffer for the slices. Each reconstruction overwrites it once
    // the previous one has been saved, so the window ends up with the last slice done.
    CVYFrame* result = ToolSizedResult(wxGetTranslation("FBP"), W, W, 0);
    if (!result)
        return;
    bool failed = false;
    {
        CShellProgress progress(caption, wxGetTranslation("Progress"), H, result);
        const QOR::CRect<int> whole(0, 0, W, D);
        for (int y = 0; y < H; ++y) {
            // After a stop, the files already saved stay in the folder and in the batch.
            if (!progress.Update(y, wxString::Format(wxGetTranslation("Working on frame %d"), y)))
                break;
            // Collects row y from the D depths into one sinogram, so the depth is the angle index
            // here.
            QOR::ImgCopyXZ_2D(m_Img3D.Ptr(), W, H, D, whole, y, sinogram.data(), W, D, whole);
            QOR::ImgFBP<unsigned char, float>(sinogram.data(), W, D, whole, result->m_FltImg.Data(), W, W,
                                              QOR::CRect<int>(0, 0, W, W), angles.data(), filter);
            const wxString path = wxFileName(folder, VYCTSliceName(H, y)).GetFullPath();
            // A slice that could not be written is no entry of the batch; the log names it.
            if (result->m_FltImg.Save(path.wc_str())) {
                result->m_ImgBatch.Add(path);
            } else {
                // A failed file does not end the loop; the log window is opened once, after the
                // last slice.
                wxLogError("%s", wxGetTranslation("Failed to save: ") + path);
                failed = true;
            }
        }
    }
    if (failed)
        m_pApp->ShowLogWindow();
    result->m_FltImg.FloatDataChanged();
    result->UpdateDisp(true, 2);
}
