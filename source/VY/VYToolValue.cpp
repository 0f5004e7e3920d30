// Tool > Data, the value maps: invert, clamp, linear transform, clamp extremes, equalize, add
// noise and find local extrema.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include <wx/intl.h>
#include <wx/stopwatch.h>

#include "Filter/LocalExtrema.h"
#include "Filter/Noise.h"
#include "Foundation/FieldRule.h"
#include "Foundation/NR.h"
#include "Image/ImgHistogram.h"
#include "Image/ImgStatistics.h"
#include "Image/PixelArith.h"
#include "ShellDialogs.h"
#include "Volume/VolumeStatistics.h"
#include "VY/VYApp.h"
#include "VY/VYFrame.h"
#include "VY/VYTool.h"

// Shared by the menu handler, which asks before it makes a result window, and by VYNoiseAmplitude,
// which asks again for its other callers. It tests only whether the numbers can be represented:
// zero or negative values are left to VYNoiseAmplitude.
bool VYNoiseNumbersUsable(double amplitude, double density)
{
    // Half the amplitude is added at most: beyond the largest float every pixel would become
    // infinite or no number.
    constexpr double kLargest = std::numeric_limits<float>::max();
    // The range is symmetric, so a negative amplitude passes here. One of 1e39 does not, as the
    // largest float is about 3.4e38.
    static constexpr QOR::SFieldRule kAmplitude = QOR::FieldRange(-kLargest, kLargest, 0, nullptr);
    return QOR::FieldAccepts(kAmplitude, amplitude) && std::isfinite(density);
}

// Adds evenly spread noise centred on zero: amplitude 12.7 changes a pixel by at most 6.35 either
// way. seed is advanced by the caller's reference, and a false return means that neither the image
// nor the seed was touched.
bool VYNoiseAmplitude(float* img, size_t n, double amplitude, double density, int& seed)
{
    // Written as !(x > 0) so that NaN is refused along with zero and negative numbers.
    if (!(amplitude > 0) || !(density > 0) || !VYNoiseNumbersUsable(amplitude, density))
        return false;
    for (size_t i = 0; i < n; ++i) {
        // Below density 1 a first random number decides whether the pixel is hit, so 0.3 reaches
        // about 30% of them. From 1 upwards this draw is skipped and each pixel uses up one random
        // number, which makes the sequence differ between the two cases.
        if (density < 1 && QOR::NR::ran1(seed) > density)
            continue;
        // ran1 gives numbers between 0 and 1; taking off 0.5 centres them, so the mean brightness
        // stays about the same.
        img[i] += static_cast<float>((QOR::NR::ran1(seed) - 0.5) * amplitude);
    }
    return true;
}

// Picks a marker size from how densely the extrema lie, so that many close markers do not cover
// each other and a few do not grow without limit.
float VYExtremaMarkerSize(int width, int height, int count)
{
    // Without extrema there is no spacing to measure, and the division below would be by zero; the
    // upper limit is returned instead.
    if (count <= 0)
        return 20;
    // The root of the area per extremum is their average spacing, and a marker gets a twentieth of
    // it: 64 extrema on 512 x 512 are 64 pixels apart and give 3.2. The product is taken in double
    // because width times height could overflow an int.
    const float m = std::sqrt(static_cast<float>(double(width) * double(height) / count)) / 20;
    return std::clamp(m, 0.5f, 20.0f);
}

// Changes the data in place. A frame that holds a volume has the volume inverted, and its float
// image is then left alone.
void CVYFrame::OnToolDataInvert(wxCommandEvent&)
{
    if (!m_Img3D.IsEmpty()) {
        const QOR::CCube<int> cube(0, 0, 0, m_Img3D.Width(), m_Img3D.Height(), m_Img3D.Depth());
        unsigned char lo = 0, hi = 0;
        QOR::ImgMinMax3D(m_Img3D.Ptr(), m_Img3D.Width(), m_Img3D.Height(), m_Img3D.Depth(), cube, &lo, &hi);
        unsigned char* v = m_Img3D.Ptr();
        const size_t n = size_t(m_Img3D.Width()) * size_t(m_Img3D.Height()) * size_t(m_Img3D.Depth());
        // Mirrors each value inside the range found: with lo 10 and hi 200, 10 becomes 200 and 50
        // becomes 160. The sum is worked out as int, and since v lies between lo and hi the result
        // does too, so the cast back to a byte loses nothing. Running the command twice restores
        // the data.
        for (size_t i = 0; i < n; ++i)
            v[i] = static_cast<unsigned char>(lo + hi - v[i]);
        UpdateDisp(true, 3);
        return;
    }
    if (m_FltImg.IsEmpty())
        return;
    const int W = m_FltImg.Width(), H = m_FltImg.Height();
    float lo = 0, hi = 0;
    QOR::ImgMinMax(m_FltImg.Data(), W, H, QOR::CRect<int>(0, 0, W, H), &lo, &hi);
    // The same mirroring for floats: data from -1 to 3 has the sum 2, so 3 becomes -1. The range
    // has to be taken before the loop, because the loop overwrites the pixels it was measured on.
    const float sum = lo + hi;
    float* p = m_FltImg.Data();
    for (size_t i = 0, n = size_t(W) * size_t(H); i < n; ++i)
        p[i] = sum - p[i];
    m_FltImg.FloatDataChanged();
    UpdateDisp(false, 1);
}

// Works on this frame's own pixels, without a result window.
void CVYFrame::OnToolDataClamp(wxCommandEvent& event)
{
    if (m_FltImg.IsEmpty())
        return;
    const wxString caption = Caption(event.GetId());
    const wxString answer = ToolAsk(
        wxGetTranslation("Enter clamp limit.\n\nExample: 0 255\n(Pixels < 0 are set to 0, > 255 are set to 255.)\n"),
        caption, "0 255");
    if (answer.empty())
        return;
    const QOR::CToken t = VYAnswerTokens(answer);
    const float lo = t.ToFloat(0, 0), hi = t.ToFloat(0, 1);
    // Equal limits are let through, which pulls the whole image to that one value.
    if (hi < lo) {
        ToolWrongParameters(caption);
        return;
    }
    const int W = m_FltImg.Width(), H = m_FltImg.Height();
    QOR::ImgClamp(m_FltImg.Data(), W, H, QOR::CRect<int>(0, 0, W, H), lo, hi);
    m_FltImg.FloatDataChanged();
    UpdateDisp(false, 1);
}

// Stretches the image's own range onto the range typed in, overwriting the pixels of this frame.
void CVYFrame::OnToolDataLinear(wxCommandEvent& event)
{
    if (m_FltImg.IsEmpty())
        return;
    const wxString answer =
        ToolAsk(wxGetTranslation("Enter linear translation limit.\n\nExample: 0 1 (Translate image data to [0, 1])\n"),
                Caption(event.GetId()), "0 1");
    if (answer.empty())
        return;
    const int W = m_FltImg.Width(), H = m_FltImg.Height();
    const QOR::CRect<int> whole(0, 0, W, H);
    float lo = 0, hi = 0;
    // The present range is measured first, because the mapping below has the same buffer as source
    // and destination.
    QOR::ImgMinMax(m_FltImg.Data(), W, H, whole, &lo, &hi);
    const QOR::CToken t = VYAnswerTokens(answer);
    const float a = t.ToFloat(0, 0), b = t.ToFloat(0, 1);
    // The two numbers are put in order, so "1 0" acts like "0 1" and the command cannot turn the
    // image into its negative.
    QOR::ImgLinear(m_FltImg.Data(), W, H, whole, m_FltImg.Data(), W, H, whole, lo, hi, std::min(a, b), std::max(a, b));
    m_FltImg.FloatDataChanged();
    UpdateDisp(false, 1);
}

// Unlike the plain clamp, this leaves the frame as it is and works on a copy in a new window.
void CVYFrame::OnToolDataClampExt(wxCommandEvent& event)
{
    if (m_FltImg.IsEmpty())
        return;
    const wxString answer = ToolAsk(
        // xgettext:no-c-format
        wxGetTranslation("Enter percentage of extrema.\n\nExample: 0.5 0.2 (Clamp 0.5% min and 0.2% max)\n"),
        Caption(event.GetId()), "0.5 0.5");
    if (answer.empty())
        return;
    const QOR::CToken t = VYAnswerTokens(answer);
    const double pl = t.ToDouble(0, 0), pu = t.ToDouble(0, 1);
    CVYFrame* result = ToolCopyResult(wxGetTranslation("ClampExt"), 0, 0);
    if (!result)
        return;
    QOR::CFltImg& out = result->m_FltImg;
    const int W = m_FltImg.Width(), H = m_FltImg.Height();
    // The user types percentages and the function gets fractions: 0.5 becomes 0.005. The first
    // limits the low end, the second the high end.
    QOR::ImgClampExtreme<float>(out.Data(), W, H, QOR::CRect<int>(0, 0, W, H), pl / 100, pu / 100, nullptr, nullptr);
    out.FloatDataChanged();
    result->UpdateDisp(true, 1);
}

// The rectangle comes first, and the command ends here as long as ToolDrawnRect does not supply
// one. The result starts as a copy, so pixels outside the rectangle keep their values.
void CVYFrame::OnToolDataEqualize(wxCommandEvent& event)
{
    const int id = event.GetId();
    const wxString caption = Caption(id);
    QOR::CRect<int> rect;
    if (!ToolDrawnRect(id, caption, true, &rect))
        return;
    if (m_FltImg.IsEmpty())
        return;
    CVYFrame* result = ToolCopyResult(wxGetTranslation("Equalize"), 0, 0);
    if (!result)
        return;
    QOR::CFltImg& out = result->m_FltImg;
    const int W = m_FltImg.Width(), H = m_FltImg.Height();
    float lo = 0, hi = 0;
    // The value range is that of the whole image, although only the rectangle is equalized.
    QOR::ImgMinMax(m_FltImg.Data(), W, H, QOR::CRect<int>(0, 0, W, H), &lo, &hi);
    QOR::ImgHistoEqu(out.Data(), W, H, rect, lo, hi, 256);
    out.FloatDataChanged();
    result->UpdateDisp(true, 1);
}

// The number of tokens picks the mode: a single number is a signal-to-noise ratio, two or more are
// amplitude and density.
void CVYFrame::OnToolDataNoise(wxCommandEvent& event)
{
    if (m_FltImg.IsEmpty())
        return;
    const wxString caption = Caption(event.GetId());
    const wxString answer = ToolAsk(
        // xgettext:no-c-format
        wxGetTranslation("Enter noise amplitude and density; or\nenter expected signal-to-noise ratio (SNR).\n\n"
                         "Example 1: 12.7 0.3 (Max noise amplitude: 12.7.\nNoise is added to 30% pixels)\n\n"
                         "Example 2: 10 (SNR: 10 dB. Noise is addedd to all pixels.)\n"),
        caption, "100 0.3");
    if (answer.empty())
        return;
    // A negative seed restarts the ran1 sequence of Numerical Recipes, and it is the same on each
    // run, so repeating an answer on the same image repeats the noise.
    int seed = -10;
    const QOR::CToken t = VYAnswerTokens(answer);
    // Only the two-number form is tested here, before a window is made; a ratio is judged by
    // ImgNoise itself.
    if (t.TokenCount(0) >= 2 && !VYNoiseNumbersUsable(t.ToDouble(0, 0), t.ToDouble(0, 1))) {
        ToolWrongParameters(caption);
        return;
    }
    CVYFrame* result = ToolCopyResult(GetTitle(), 0, 0);
    if (!result)
        return;
    QOR::CFltImg& out = result->m_FltImg;
    const int W = m_FltImg.Width(), H = m_FltImg.Height();
    if (t.TokenCount(0) < 2) {
        if (!QOR::ImgNoise(out.Data(), W, H, QOR::CRect<int>(0, 0, W, H), t.ToDouble(0, 0), seed)) {
            // The copy was already made when the ratio turned out to be out of reach, so it is
            // thrown away before the message appears.
            ToolDiscard(result);
            ShellMessageBox(wxGetTranslation("Specified SNR is not achievable."), caption, wxOK | wxICON_INFORMATION, this);
            return;
        }
    } else if (!VYNoiseAmplitude(out.Data(), size_t(W) * size_t(H), t.ToDouble(0, 0), t.ToDouble(0, 1), seed)) {
        return;
    }
    out.FloatDataChanged();
    result->UpdateDisp(true, 1);
}

// Marks the extrema on this frame and changes no pixel. Two numbers search with one size, three
// with a width and a height.
void CVYFrame::OnToolDataFindExtrema(wxCommandEvent& event)
{
    if (m_FltImg.IsEmpty())
        return;
    const wxString caption = Caption(event.GetId());
    const wxString answer = ToolAsk(
        wxGetTranslation("Enter extrema type (0: minima, 1: maxima)\nand local region size. (The smallest or largest\n"
                         "pixels in local regions are extrema.)\n\nExample 1: 0 13 15 (find minima, region w: 13, h: "
                         "15)\n\nExample 2: 1 23 (find maxima, circular region radius: 23)\n"),
        caption, "1 30");
    if (answer.empty())
        return;
    const QOR::CToken t = VYAnswerTokens(answer);
    const int count = t.TokenCount(0);
    const int type = t.ToInt(0, 0), s1 = t.ToInt(0, 1), s2 = t.ToInt(0, 2);
    // The second size is checked only when it was typed: "1 23" has two tokens and is accepted
    // although s2 has no value of its own.
    if (s1 <= 0 || (count >= 3 && s2 <= 0)) {
        ToolWrongParameters(caption);
        return;
    }
    const int W = m_FltImg.Width(), H = m_FltImg.Height();
    const QOR::CRect<int> whole(0, 0, W, H);
    // One byte per pixel in row order, zeroed beforehand; after the search, a 1 marks an extremum.
    std::vector<char> map(size_t(W) * size_t(H), 0);
    // Has to come before the text and the points are added below, or it could take them away
    // again.
    m_DispMgr.Clear(-1);
    EndCreateShape();
    wxStopWatch watch;
    // Zero and negative types mean minima, and anything above zero means maxima.
    const bool minima = type <= 0;
    const int n = count >= 3 ? QOR::ImgLocalExtrema(m_FltImg.Data(), W, H, whole, map.data(), W, H, whole, s1, s2, minima)
                             : QOR::ImgLocalExtrema(m_FltImg.Data(), W, H, whole, map.data(), W, H, whole, s1, minima);
    // The stopwatch counts microseconds; the division cuts down to whole milliseconds, so 1999
    // shows as 1. The time covers the search and not the drawing of markers.
    m_DispMgr.AddText(wxString::Format(wxGetTranslation("%d extrema\nTime: %dms"), n,
                                       static_cast<int>(watch.TimeInMicro().GetValue() / 1000)));
    const float m = VYExtremaMarkerSize(W, H, n);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if (map[size_t(y) * size_t(W) + size_t(x)] == 1)
                m_DispMgr.AddPoint(QOR::CPt2D<double>(x, y), 1, m, QOR::SColor(250, 50, 0), false);
    UpdateDisp(false, 0);
}
