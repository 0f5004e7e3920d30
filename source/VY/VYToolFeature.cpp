// Tool > Feature: Harris corners, sub-pixel edge points along rows or columns, curvature and the
// Canny and Shen-Castan edge maps.
#include <algorithm>
#include <cmath>
#include <vector>

#include <wx/busyinfo.h>
#include <wx/intl.h>
#include <wx/stopwatch.h>

#include "Filter/Curvature.h"
#include "Filter/EdgeSearch.h"
#include "Filter/HarrisCorner.h"
#include "Segment/EdgeDetect.h"
#include "VY/VYApp.h"
#include "VY/VYCommandIds.h"
#include "VY/VYFrame.h"
#include "VY/VYPrompts.h"
#include "VY/VYTool.h"

// Each handler asks for one line of numbers or a single value, runs a detector over the whole
// image and shows what it finds. Corners and edge points are drawn as shapes on the source window,
// replacing the shapes there, while strength, curvature and edge maps go to new windows from
// ToolSizedResult. The detectors write straight into the result's pixel buffer, so
// FloatDataChanged has to follow before the window is updated. An empty image or a cancelled
// prompt ends a command before anything changes.
void CVYFrame::OnToolFeatHarris(wxCommandEvent& event)
{
    if (m_FltImg.IsEmpty())
        return;
    const wxString answer =
        ToolAsk(wxGetTranslation("Enter filter size (3 ~ 31) and corner strength.\n"), Caption(event.GetId()),
                "9 10000");
    if (answer.empty())
        return;
    const QOR::CToken t = VYAnswerTokens(answer);
    const int size = t.ToInt(0, 0);
    const float threshold = t.ToFloat(0, 1);
    const int W = m_FltImg.Width(), H = m_FltImg.Height();
    CVYFrame* result = ToolSizedResult(wxGetTranslation("Corner strength"), W, H, 0);
    if (!result)
        return;
    // The old shapes go only once the result window exists, so a failure up to here leaves them in
    // place.
    m_DispMgr.Clear(-1);
    EndCreateShape();
    const QOR::CRect<int> whole(0, 0, W, H);
    QOR::ImgHarrisCornerStrength(m_FltImg.Data(), W, H, whole, result->m_FltImg.Data(), W, H, whole, size);
    result->m_FltImg.FloatDataChanged();
    std::vector<QOR::CPt2D<int>> corners;
    // Corners are picked from the strength map just computed, not from the image, so this call
    // must follow ImgHarrisCornerStrength and use the same size.
    const int n = QOR::ImgHarrisCorner(result->m_FltImg.Data(), W, H, whole, size, threshold, &corners);
    if (n > 0) {
        // Marker size follows the mean spacing of the corners: 100 corners in 1000 x 1000 pixels
        // are about 100 apart, which gives 5. The product is taken in double because W * H could
        // overflow an int, and n > 0 rules out a division by zero.
        const float s =
            std::clamp(std::sqrt(static_cast<float>(double(W) * double(H) / n)) / 20, 1.0f, 20.0f);
        for (const QOR::CPt2D<int>& c : corners)
            m_DispMgr.AddPoint(QOR::CPt2D<double>(c.x, c.y), 1, s, QOR::SColor(250, 50, 0), false);
    }
    // The corners belong to this window and the strength map to the other, so both are refreshed.
    UpdateDisp(false, 0);
    result->UpdateDisp(true, 0);
}

void CVYFrame::OnToolFeatEdge1D(wxCommandEvent& event)
{
    const int id = event.GetId();
    if ((id != EVYCmd::ToolFeatEdge1DXDirectionEdgePoints && id != EVYCmd::ToolFeatEdge1DYDirectionEdgePoints) || m_FltImg.IsEmpty())
        return;
    const wxString answer = ToolAsk(
        wxGetTranslation("Enter edge (1) contrast,\n(2) type (1: dark to bright, -1: bright to dark, 0: any),\n(3) half "
                         "filter length,\n(4) edge point index (0: all edge points),\n(5) sampling gap.\n\nExample 1: "
                         "127 1 5 1 5\ncontrast: 127,\ntype: dark to bright,\nhalf filter length: 5\nindex: the first "
                         "edge point on a line,\nsampling gap: 5 pixels.\n\nExample 2: 100 -1 3 -2 9\ncontrast: "
                         "200,\ntype: bright to dark,\nhalf filter length: 3\nindex: the second last edge "
                         "point,\nsampling gap: 9 pixels.\n"),
        Caption(id), "100 1 5 1 10");
    if (answer.empty())
        return;
    // The numbers are read by position: contrast, type, half filter length, point index, sampling
    // gap. Both searches take them in this order and differ only in direction.
    const QOR::CToken t = VYAnswerTokens(answer);
    const int W = m_FltImg.Width(), H = m_FltImg.Height();
    m_DispMgr.Clear(-1);
    EndCreateShape();
    // Started after the prompt and the clearing, so the time covers the search alone and not the
    // user's typing.
    wxStopWatch watch;
    std::vector<QOR::CPt2D<double>> points;
    const QOR::CRect<int> whole(0, 0, W, H);
    if (id == EVYCmd::ToolFeatEdge1DXDirectionEdgePoints)
        QOR::ImgEdgeXSubpixel(m_FltImg.Data(), W, H, whole, t.ToFloat(0, 0), t.ToInt(0, 1), t.ToInt(0, 2), t.ToInt(0, 3),
                              t.ToInt(0, 4), &points);
    else
        QOR::ImgEdgeYSubpixel(m_FltImg.Data(), W, H, whole, t.ToFloat(0, 0), t.ToInt(0, 1), t.ToInt(0, 2), t.ToInt(0, 3),
                              t.ToInt(0, 4), &points);
    ToolTimeText(watch.TimeInMicro().GetValue());
    // Markers grow with the image height but never fall below 4: 1200 rows give 8, while 480 rows
    // would give 3.2 and get 4.
    const float s = std::max(static_cast<float>(H) / 150, 4.0f);
    for (const QOR::CPt2D<double>& p : points)
        m_DispMgr.AddPoint(p, 1, s, QOR::SColor(250, 50, 0), false);
    UpdateDisp(false, 0);
}

void CVYFrame::OnToolFeatCurvature(wxCommandEvent& event)
{
    if (m_FltImg.IsEmpty())
        return;
    const long distance = VYGetNumber(wxGetTranslation("Enter gradient distance (1 ~ 100 pixels)."),
                                      wxGetTranslation("Gradient distance"), Caption(event.GetId()), 2, 1, 100, this);
    // -1 stands for a cancelled prompt; it lies outside 1 to 100, so no valid distance can be
    // taken for it.
    if (distance == -1)
        return;
    const int W = m_FltImg.Width(), H = m_FltImg.Height();
    CVYFrame* lo = ToolSizedResult("Min curvature", W, H, 0);
    if (!lo)
        return;
    CVYFrame* hi = ToolSizedResult("Max curvature", W, H, 0);
    // The two maps are only useful as a pair, so the first window is discarded when the second
    // cannot be made.
    if (!hi) {
        ToolDiscard(lo);
        return;
    }
    const QOR::CRect<int> whole(0, 0, W, H);
    // One pass fills both maps, minimum into lo and maximum into hi, and each then needs its own
    // FloatDataChanged.
    QOR::ImgCurvature(m_FltImg.Data(), W, H, whole, lo->m_FltImg.Data(), W, H, whole, hi->m_FltImg.Data(), W, H, whole,
                      int(distance));
    lo->m_FltImg.FloatDataChanged();
    hi->m_FltImg.FloatDataChanged();
    lo->UpdateDisp(true, 1);
    hi->UpdateDisp(true, 1);
}

void CVYFrame::OnToolFeatEdge2D(wxCommandEvent& event)
{
    const int id = event.GetId();
    if ((id != EVYCmd::ToolFeatEdge2DCannyEdge && id != EVYCmd::ToolFeatEdge2DShenCastanEdge) || m_FltImg.IsEmpty())
        return;
    const wxString caption = Caption(id);
    const wxString answer =
        id == EVYCmd::ToolFeatEdge2DCannyEdge
            ? ToolAsk(wxGetTranslation("Enter low, high thresholds and filter size.\n\nIf input threshold low >= high, "
                                       "output edge magnitude.\n\nExample: 20 50 5 (threshold low: 20, high: "
                                       "50,\nsmoothing filter size: 5 pixels)\n"),
                      caption, "20 50 5")
            : ToolAsk(wxGetTranslation("Enter low, high thresholds and ISEF filter strength (0 ~ 0.9).\n\nIf input "
                                       "threshold low >= high, output edge magnitude.\n\nExample: 20 50 0.5 (threshold "
                                       "low: 20, high: 50,\nISEF filter strength: 0.5)\n"),
                      caption, "20 50 0.5");
    if (answer.empty())
        return;
    const QOR::CToken t = VYAnswerTokens(answer);
    const int W = m_FltImg.Width(), H = m_FltImg.Height();
    CVYFrame* result = ToolSizedResult(caption, W, H, 0);
    if (!result)
        return;
    // The returned object is held in a variable so that it lasts until the handler returns; as a
    // bare temporary it would end at once.
    const auto busy = ToolBusy();
    float* out = result->m_FltImg.Data();
    // Both edge functions work in place, so they get a copy and the source image keeps its pixels.
    std::copy(m_FltImg.Data(), m_FltImg.Data() + size_t(W) * size_t(H), out);
    wxStopWatch watch;
    const QOR::CRect<int> whole(0, 0, W, H);
    if (id == EVYCmd::ToolFeatEdge2DCannyEdge)
        QOR::ImgCannyEdge(out, W, H, whole, t.ToFloat(0, 0), t.ToFloat(0, 1), t.ToInt(0, 2));
    else
        QOR::ImgShenCastanEdge(out, W, H, whole, t.ToFloat(0, 0), t.ToFloat(0, 1), t.ToDouble(0, 2), 5);
    result->m_FltImg.FloatDataChanged();
    // The time is reported on the result window, unlike the edge point search, which reports on
    // its own.
    result->ToolTimeText(watch.TimeInMicro().GetValue());
    result->UpdateDisp(true, 1);
}
