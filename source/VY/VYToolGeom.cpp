// Tool > Geometry, first group: labeling, filling, thinning and boundaries of the objects above a
// threshold.
#include <algorithm>
#include <chrono>
#include <functional>
#include <new>
#include <vector>

#include <wx/busyinfo.h>
#include <wx/intl.h>
#include <wx/stopwatch.h>

#include "Foundation/Binder.h"
#include "Segment/Boundary.h"
#include "Segment/Filling.h"
#include "Segment/Labeling.h"
#include "VY/VYApp.h"
#include "VY/VYCommandIds.h"
#include "VY/VYFrame.h"
#include "VY/VYPrompts.h"
#include "VY/VYTool.h"
#include "VY/VYToolGeom.h"

namespace {

// Separates the pixels above a threshold into objects and writes label maps, skeletons or outlines
// to a result frame; filling instead grows from a clicked seed. The free functions work on w x h
// buffers owned by the caller, while the frame handlers ask for the numbers, create the frame, run
// the function and refresh the display. Result frames are created after the answer, so a cancelled
// prompt leaves none behind. Labels start at 1 and the rectangle lists at 0, so label k goes with
// entry k - 1.
inline constexpr int kVYGeomTextInputPoint = 6;
inline constexpr int kVYGeomLabelColorTable = 13;

// The cast truncates: 1999 ns gives 1. The handlers truncate again when they divide by 1000 for
// the display.
long long VYGeomMicroseconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration_cast<std::chrono::microseconds>(d).count();
}

}  // namespace

// The comparison is strict: at threshold 127 a pixel of 127 is background and 128 belongs to an
// object. Label numbers are written as floats, which lets Thinning select an object by equality.
int VYGeomLabel(const float* img, int w, int h, float threshold, int connectivity, int minSize, int maxSize,
                float* labels, SVYObjects* objects)
{
    const QOR::CRect<int> whole(0, 0, w, h);
    objects->n = QOR::ImgLabeling(img, w, h, whole, labels, w, h, whole,
                                  QOR::binder2nd(std::greater<float>(), threshold), connectivity, minSize, maxSize,
                                  &objects->rects, &objects->counts);
    return objects->n;
}

void VYGeomFill(float* img, int w, int h, float value, double type, const QOR::CPt2D<int>& seed, int connectivity)
{
    const QOR::CRect<int> whole(0, 0, w, h);
    // The three comparison objects have different types, so a conditional expression could not
    // choose between them. The sign of type decides, not its size: 0.5 and 3 both stop the fill at
    // pixels >= value.
    if (type > 0)
        QOR::ImgFilling(img, w, h, whole, value, std::greater_equal<float>(), seed, connectivity);
    else if (type < 0)
        QOR::ImgFilling(img, w, h, whole, value, std::less_equal<float>(), seed, connectivity);
    else
        QOR::ImgFilling(img, w, h, whole, value, std::equal_to<float>(), seed, connectivity);
}

// out is first the label map and is then thinned in place, so the skeleton of object k keeps the
// value k.
int VYGeomThin(const float* img, int w, int h, float threshold, float* out, long long* microseconds)
{
    SVYObjects objects;
    // Connectivity code 1 joins eight neighbours; the two zeros switch off the size limits.
    const int n = VYGeomLabel(img, w, h, threshold, 1, 0, 0, out, &objects);
    const auto start = std::chrono::steady_clock::now();
    // Bounding rectangles of neighbouring objects can overlap. The test for the value k keeps the
    // work on one object within its rectangle.
    for (int k = 1; k <= n; ++k)
        QOR::ImgThinning(out, w, h, objects.rects[size_t(k) - 1],
                         QOR::binder2nd(std::equal_to<float>(), static_cast<float>(k)), 0.0f);
    *microseconds = VYGeomMicroseconds(std::chrono::steady_clock::now() - start);
    return n;
}

int VYGeomBoundary(const float* img, int w, int h, float threshold, bool ordered, float* out,
                   long long* microseconds)
{
    const size_t count = size_t(w) * size_t(h);
    // Just the boundary pixels are written later, so the rest has to be cleared here. This also
    // gives a valid result when no object is found.
    std::fill(out, out + count, 0.0f);
    *microseconds = 0;
    // Labels get their own integer map because out receives the marks. A mark of 255 can therefore
    // not be mistaken for object number 255 while later objects are traced. The allocation can
    // throw std::bad_alloc, which the handler catches.
    std::vector<int> labels(count, 0);
    std::vector<QOR::CRect<int>> rects;
    const QOR::CRect<int> whole(0, 0, w, h);
    // The cast gives the null argument the type of a pointer to the count list; the areas are not
    // needed here.
    const int n = QOR::ImgLabeling(img, w, h, whole, labels.data(), w, h, whole,
                                   QOR::binder2nd(std::greater<float>(), threshold), 1, 0, 0, &rects,
                                   static_cast<std::vector<int>*>(nullptr));
    std::vector<QOR::CPt2D<int>> points;
    std::vector<std::vector<QOR::CPt2D<int>>> chains;
    std::chrono::steady_clock::duration spent{};
    for (int k = 1; k <= n; ++k) {
        const auto is = QOR::binder2nd(std::equal_to<int>(), k);
        const auto start = std::chrono::steady_clock::now();
        if (ordered)
            QOR::ImgAllBoundaryOrdered(labels.data(), w, h, rects[size_t(k) - 1], is, &chains);
        else
            QOR::ImgBoundaryUnordered(labels.data(), w, h, rects[size_t(k) - 1], is, &points);
        // The clock is stopped before the marks are drawn, so the reported time sums the tracing
        // calls without labelling or marking.
        spent += std::chrono::steady_clock::now() - start;
        // The points are in image coordinates, not relative to the object's rectangle, hence the
        // index p.y * w + p.x. Writing 255 twice does no harm if a pixel occurs in more than one
        // chain.
        auto mark = [&](const std::vector<QOR::CPt2D<int>>& list) {
            for (const QOR::CPt2D<int>& p : list)
                out[size_t(p.y) * size_t(w) + size_t(p.x)] = 255;
        };
        if (ordered)
            for (const auto& chain : chains)
                mark(chain);
        else
            mark(points);
    }
    *microseconds = VYGeomMicroseconds(spent);
    return n;
}

void CVYFrame::OnToolGeomLabeling(wxCommandEvent& event)
{
    if (m_FltImg.IsEmpty())
        return;
    const wxString caption = Caption(event.GetId());
    const wxString answer = ToolAsk(wxGetTranslation(kVYLabelingPrompt), caption, "127 1");
    if (answer.empty())
        return;
    const QOR::CToken tokens = VYAnswerTokens(answer);
    const int W = m_FltImg.Width(), H = m_FltImg.Height();
    CVYFrame* result = ToolResultFrame(wxGetTranslation("Labeling"), W, H, 0);
    if (!result)
        return;
    wxStopWatch watch;
    SVYObjects objects;
    // The answer is read by position: threshold, connectivity, minimum size, maximum size.
    const int n = VYGeomLabel(m_FltImg.Data(), W, H, tokens.ToFloat(0, 0), tokens.ToInt(0, 1), tokens.ToInt(0, 2),
                              tokens.ToInt(0, 3), result->m_FltImg.Data(), &objects);
    const long long us = watch.TimeInMicro().GetValue();
    result->m_FltImg.FloatDataChanged();
    result->m_DispMgr.AddText(
        wxString::Format(wxGetTranslation("Time: %dms, %d objects"), static_cast<int>(us / 1000), n));
    result->m_FltImg.SetColorTable(kVYGeomLabelColorTable);
    result->UpdateDisp(true, 1);

    // The label image goes to the result frame, but the rectangles are drawn on this source
    // window, so its earlier shapes are removed first.
    m_DispMgr.Clear(-1);
    EndCreateShape();
    // k counts from 0 here, so entry k describes label k + 1. The right and bottom edges are
    // exclusive: left 10 and right 15 make a width of 5.
    for (int k = 0; k < n; ++k) {
        const QOR::CRect<int>& r = objects.rects[size_t(k)];
        const int index = m_DispMgr.AddRect(r, QOR::SColor(0, 200, 255), false);
        m_DispMgr.SetInfo(index, wxString::Format("L, T: %d, %d\nW, H: %d, %d\nArea: %d", r.left, r.top,
                                                  r.right - r.left, r.bottom - r.top, objects.counts[size_t(k)]));
    }
    UpdateDisp(false, 0);
}

void CVYFrame::OnToolGeomFilling(wxCommandEvent& event)
{
    const int id = event.GetId();
    const wxString caption = Caption(id);
    QOR::CPt2D<int> seed;
    if (!CreatePoint(id, m_pVYApp->m_Text[kVYGeomTextInputPoint] + " [" + caption + "]", &seed, false))
        return;
    EndCreateShape();
    if (m_FltImg.IsEmpty())
        return;
    const wxString answer = ToolAsk(wxGetTranslation(kVYFillingPrompt), caption, "127 1 1");
    if (answer.empty())
        return;
    const QOR::CToken tokens = VYAnswerTokens(answer);
    const int W = m_FltImg.Width(), H = m_FltImg.Height();
    // VYGeomFill edits its buffer in place and needs the source pixels to find boundaries, so it
    // is given a copy and not an empty frame.
    CVYFrame* result = ToolCopyResult(wxGetTranslation("Filling"), W, H);
    if (!result)
        return;
    QOR::CFltImg& out = result->m_FltImg;
    wxStopWatch watch;
    // The default answer "127 1 1" writes 127, stops at pixels >= 127 and uses connectivity code
    // 1. The first number is both the written value and the boundary limit.
    VYGeomFill(out.Data(), W, H, tokens.ToFloat(0, 0), tokens.ToDouble(0, 1), seed, tokens.ToInt(0, 2));
    out.FloatDataChanged();
    result->ToolTimeText(watch.TimeInMicro().GetValue());
    result->UpdateDisp(true, 1);
}

void CVYFrame::OnToolGeomThinning(wxCommandEvent& event)
{
    if (m_FltImg.IsEmpty())
        return;
    const wxString caption = Caption(event.GetId());
    const wxString answer = ToolAsk(wxGetTranslation(kVYThresholdPrompt), caption, "127");
    if (answer.empty())
        return;
    const float threshold = VYAnswerTokens(answer).ToFloat(0, 0);
    const int W = m_FltImg.Width(), H = m_FltImg.Height();
    CVYFrame* result = ToolResultFrame(wxGetTranslation("Thinning"), W, H, 0);
    if (!result)
        return;
    ToolBusy();  // shown and taken down at once, as a sign the command runs
    long long us = 0;
    const int n = VYGeomThin(m_FltImg.Data(), W, H, threshold, result->m_FltImg.Data(), &us);
    result->m_FltImg.FloatDataChanged();
    result->m_DispMgr.AddText(
        wxString::Format(wxGetTranslation("Time: %dms, %d objects"), static_cast<int>(us / 1000), n));
    // Skeleton pixels still hold label numbers, so they use the same colour table as Labeling.
    // Boundary sets no table, as its output is just 0 and 255.
    result->m_FltImg.SetColorTable(kVYGeomLabelColorTable);
    result->UpdateDisp(true, 1);
}

void CVYFrame::OnToolGeomBoundary(wxCommandEvent& event)
{
    const int id = event.GetId();
    // One handler serves two commands. Other ids are refused here because the id alone later
    // decides between ordered and unordered tracing.
    if ((id != EVYCmd::ToolGeomBoundaryOrdered && id != EVYCmd::ToolGeomBoundaryUnordered) || m_FltImg.IsEmpty())
        return;
    const wxString caption = Caption(id);
    const wxString answer = ToolAsk(wxGetTranslation(kVYThresholdPrompt), caption, "127");
    if (answer.empty())
        return;
    const float threshold = VYAnswerTokens(answer).ToFloat(0, 0);
    const int W = m_FltImg.Width(), H = m_FltImg.Height();
    CVYFrame* result = ToolResultFrame(caption, W, H, 0);
    if (!result)
        return;
    long long us = 0;
    int n = 0;
    try {
        n = VYGeomBoundary(m_FltImg.Data(), W, H, threshold, id == EVYCmd::ToolGeomBoundaryOrdered, result->m_FltImg.Data(), &us);
    } catch (const std::bad_alloc&) {
        // The result frame already exists when VYGeomBoundary runs out of memory, so it is handed
        // over with the error.
        ToolOutOfMemory(result);
        return;
    }
    result->m_FltImg.FloatDataChanged();
    result->m_DispMgr.AddText(
        wxString::Format(wxGetTranslation("Time: %dms, %d objects"), static_cast<int>(us / 1000), n));
    result->UpdateDisp(true, 1);
}
