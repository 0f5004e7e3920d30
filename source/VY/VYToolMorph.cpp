// Tool > Geometry, third group, and Tool > Morphology: distance maps, the watershed, the line,
// circle and ellipse detection tools with their parameters, and grey dilation, erosion, opening
// and closing by the five-point cross.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <new>
#include <vector>

#include <wx/intl.h>
#include <wx/stopwatch.h>

#include "Filter/Morphology.h"
#include "Foundation/Binder.h"
#include "Segment/DistTrans.h"
#include "Segment/Watershed.h"
#include "Shape/MeasureTool.h"
#include "ShellDialogs.h"
#include "VY/VYApp.h"
#include "VY/VYCommandIds.h"
#include "VY/VYFrame.h"
#include "VY/VYPrompts.h"
#include "VY/VYTool.h"
#include "VY/VYToolGeom.h"

namespace {

// Index into m_pVYApp->m_Text of the prompt shown while the user draws the circle for the circle
// and ellipse tools.
inline constexpr int kVYMorphTextInputCircle = 10;
// Index handed to SetColorTable for the watershed result only; the other results here keep the
// table they start with.
inline constexpr int kVYMorphLabelColorTable = 13;

// The signed distance map of the objects above the threshold, 64-bit.
bool VYMorphDistanceMap(const float* img, int w, int h, float threshold, std::vector<int64_t>* map)
{
    // The map takes eight bytes per pixel, so a large picture can exhaust memory. The exception is
    // turned into false here, which lets the callers report the failure through a return value.
    try {
        // Both factors are widened before the product: 50000 * 50000 is 2,500,000,000, which does
        // not fit a 32-bit int.
        map->assign(size_t(w) * size_t(h), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    const QOR::CRect<int> whole(0, 0, w, h);
    // The bound predicate is "pixel > threshold", a strict test. With threshold 127 a pixel of 127
    // is background and one of 128 belongs to an object.
    QOR::ImgDistTrans(img, w, h, whole, map->data(), w, h, whole, QOR::binder2nd(std::greater<float>(), threshold));
    return true;
}

}  // namespace

// Needs room for w * h floats in out. On false nothing has been written there, because the map is
// allocated before the first pixel is stored.
bool VYGeomDistance(const float* img, int w, int h, float threshold, float* out)
{
    std::vector<int64_t> map;
    if (!VYMorphDistanceMap(img, w, h, threshold, &map))
        return false;
    // Distances are whole numbers, and a float holds those exactly up to 16,777,216; larger ones
    // are rounded to the nearest float.
    for (size_t i = 0; i < map.size(); ++i)
        out[i] = static_cast<float>(map[i]);
    return true;
}

// Returns -1 when the distance map could not be allocated, otherwise the value of ImgWatershed,
// which the handler shows as the number of objects. The watershed runs on the distance map and not
// on the grey values, so img matters only through the threshold.
int VYGeomWatershed(const float* img, int w, int h, float threshold, int minArea, float* out)
{
    std::vector<int64_t> map;
    if (!VYMorphDistanceMap(img, w, h, threshold, &map))
        return -1;
    const QOR::CRect<int> whole(0, 0, w, h);
    // int64_t may be long or long long depending on the platform, hence the cast below. Where long
    // has 32 bits the build stops here instead of reading each map entry as two values.
    static_assert(sizeof(long) == sizeof(int64_t), "the watershed reads the 64-bit map as long");
    return QOR::ImgWatershed(reinterpret_cast<const long*>(map.data()), w, h, whole, out, w, h, whole, 3, minArea);
}

// Gives the centre and the four points exactly d away on the axes; the pixels between them are not
// part of the cross. For d = 3 that is (3,0), (-3,0), (0,3), (0,-3) and (0,0). The count 5 passed
// in VYMorphology has to follow any change to this list.
std::vector<QOR::CPt2D<int>> VYMorphCross(int d)
{
    return {{d, 0}, {-d, 0}, {0, d}, {0, -d}, {0, 0}};
}

// Returns false for an id outside the four commands or when the intermediate picture cannot be
// allocated, and leaves out untouched in both cases. The range test relies on the command ids from
// Dilation to Close being consecutive.
bool VYMorphology(int id, const float* src, int w, int h, int d, float* out)
{
    if (id < EVYCmd::ToolMorphologyDilation || id > EVYCmd::ToolMorphologyClose)
        return false;
    const std::vector<QOR::CPt2D<int>> cross = VYMorphCross(d);
    const QOR::CRect<int> whole(0, 0, w, h);
    // Names the first step for all four commands. Closing is dilation then erosion, opening is
    // erosion then dilation, and a single operation is just its own first step.
    const bool dilateFirst = id == EVYCmd::ToolMorphologyDilation || id == EVYCmd::ToolMorphologyClose;
    auto step = [&](bool dilate, const float* from, float* to) {
        if (dilate)
            QOR::ImgDilation(from, w, h, whole, to, w, h, whole, cross.data(), 5);
        else
            QOR::ImgErosion(from, w, h, whole, to, w, h, whole, cross.data(), 5);
    };
    // One pass can go straight from src to out, so the plain operations need no extra memory.
    if (id == EVYCmd::ToolMorphologyDilation || id == EVYCmd::ToolMorphologyErosion) {
        step(dilateFirst, src, out);
        return true;
    }
    // Opening and closing need a third buffer: src is the window's own picture and must not
    // change, and the second pass has to read the finished result of the first at neighbouring
    // pixels.
    std::vector<float> work;
    try {
        work.resize(size_t(w) * size_t(h));
    } catch (const std::bad_alloc&) {
        return false;
    }
    step(dilateFirst, src, work.data());
    // The second step is the opposite of the first: for opening dilateFirst is false, so the
    // erosion above is followed by a dilation here.
    step(!dilateFirst, work.data(), out);
    return true;
}

// Reads the five values in the order of the prompt and of VYDetectionParaText, so the three must
// change together. Values are gathered in a local copy, and *para is written only when they pass
// the check.
bool VYReadDetectionPara(const QOR::CToken& answer, SVYDetectionPara* para)
{
    SVYDetectionPara p;
    p.threshold = answer.ToFloat(0, 0);
    p.scanLength = answer.ToInt(0, 1);
    p.gap = answer.ToInt(0, 2);
    // Any positive number switches the display on; zero and negative numbers switch it off.
    p.bPoints = answer.ToInt(0, 3) > 0;
    p.bLines = answer.ToInt(0, 4) > 0;
    // The threshold test is written as a negated >= so that NaN, for which every comparison is
    // false, is rejected along with negative values.
    if (p.scanLength < 3 || p.gap <= 0 || !(p.threshold >= 0))
        return false;
    *para = p;
    return true;
}

// Produces the text offered as preset in the parameter dialog, for example "50 7 20 1 0". The
// threshold is given to three significant digits, so 12.345 appears as 12.3.
std::string VYDetectionParaText(const SVYDetectionPara& para)
{
    char text[96];
    std::snprintf(text, sizeof text, "%.3g %d %d %d %d", double(para.threshold), para.scanLength, para.gap,
                  para.bPoints ? 1 : 0, para.bLines ? 1 : 0);
    return text;
}

void CVYFrame::OnToolGeomDistance(wxCommandEvent& event)
{
    if (m_FltImg.IsEmpty())
        return;
    const wxString answer = ToolAsk(wxGetTranslation(kVYThresholdPrompt), Caption(event.GetId()), "127");
    if (answer.empty())
        return;
    const float threshold = VYAnswerTokens(answer).ToFloat(0, 0);
    const int W = m_FltImg.Width(), H = m_FltImg.Height();
    CVYFrame* result = ToolResultFrame(wxGetTranslation("Distance map"), W, H, 0);
    if (!result)
        return;
    wxStopWatch watch;
    // The map is written directly into the pixels of the result window, which is why the window is
    // made first and has to be handed to ToolOutOfMemory when the computation fails.
    if (!VYGeomDistance(m_FltImg.Data(), W, H, threshold, result->m_FltImg.Data())) {
        ToolOutOfMemory(result);
        return;
    }
    result->ToolTimeText(watch.TimeInMicro().GetValue());
    // The pixels were filled through a raw pointer, so the image is notified before the display is
    // refreshed.
    result->m_FltImg.FloatDataChanged();
    result->UpdateDisp(true, 0);
}

void CVYFrame::OnToolGeomWatershed(wxCommandEvent& event)
{
    if (m_FltImg.IsEmpty())
        return;
    const wxString answer =
        ToolAsk(wxGetTranslation("Enter threshold and minimum area.\n\nSegmented objects are guaranteed >= min "
                                 "area.\n\nExample: 127 300 (Pixels > 127 are object. min area: 300)\n"),
                Caption(event.GetId()), "127 300");
    if (answer.empty())
        return;
    const QOR::CToken tokens = VYAnswerTokens(answer);
    const int W = m_FltImg.Width(), H = m_FltImg.Height();
    CVYFrame* result = ToolResultFrame(wxGetTranslation("Watershed"), W, H, 0);
    if (!result)
        return;
    wxStopWatch watch;
    const int n = VYGeomWatershed(m_FltImg.Data(), W, H, tokens.ToFloat(0, 0), tokens.ToInt(0, 1),
                                  result->m_FltImg.Data());
    // Zero objects is a valid outcome and still shows the result; only a negative count is treated
    // as failure.
    if (n < 0) {
        ToolOutOfMemory(result);
        return;
    }
    const long long us = watch.TimeInMicro().GetValue();
    // Microseconds are cut to whole milliseconds, so 12,900 is shown as 12ms. The cast matches the
    // %d in the format.
    result->m_DispMgr.AddText(
        wxString::Format(wxGetTranslation("Time: %dms, %d objects"), static_cast<int>(us / 1000), n));
    result->m_FltImg.FloatDataChanged();
    result->m_FltImg.SetColorTable(kVYMorphLabelColorTable);
    result->UpdateDisp(true, 0);
}

void CVYFrame::OnToolGeomLineDet(wxCommandEvent& event)
{
    const int id = event.GetId();
    QOR::CRect<int> rect;
    if (!ToolDrawnRect(id, Caption(id), true, &rect))
        return;
    if (m_FltImg.IsEmpty())
        return;
    // The tool keeps working on this window's image through the pointer, and the new object is
    // handed over to m_DispMgr; nothing here deletes it.
    m_DispMgr.Add(new QOR::CLineDet(&m_FltImg, rect, QOR::SColor(250, 150, 0)));
    UpdateDisp(false, 0);
}

void CVYFrame::OnToolGeomCircleDet(wxCommandEvent& event)
{
    const int id = event.GetId();
    QOR::CCircle<double> circle;
    if (!CreateCircle(id, m_pVYApp->m_Text[kVYMorphTextInputCircle] + " [" + Caption(id) + "]", &circle, true))
        return;
    // Drawing mode ends before the test for an empty image, so it is left on both paths.
    EndCreateShape();
    if (m_FltImg.IsEmpty())
        return;
    auto* tool = new QOR::CCircleDet(&m_FltImg, circle, QOR::SColor(250, 150, 0));
    if (id == EVYCmd::ToolGeomEllipseDet) {
        // An ellipse tool fits an ellipse from its first detection on.
        tool->m_bEllipse = true;
        // The flag has to be set before this call, and the detection runs before the tool joins
        // the display list.
        tool->Detect(nullptr);
    }
    m_DispMgr.Add(tool);
    UpdateDisp(false, 0);
}

// Both commands share one handler, which tells them apart by the event id.
void CVYFrame::OnToolGeomEllipseDet(wxCommandEvent& event)
{
    OnToolGeomCircleDet(event);
}

void CVYFrame::OnToolGeomDetPara(wxCommandEvent& event)
{
    const wxString caption = Caption(event.GetId());
    SVYDetectionPara para;
    para.bLines = false;
    std::string preset = "50 7 20 1 0";
    // Takes the preset from the first line, circle or ellipse tool in the list and stops there.
    // Other shapes are skipped, and without any such tool the default text stays.
    for (int i = 0; i < m_DispMgr.GetCount(); ++i) {
        QOR::CShape* shape = m_DispMgr.GetPtr(i);
        SVYDetectionPara p;
        if (auto* line = dynamic_cast<QOR::CLineDet*>(shape)) {
            line->GetDetectionPara(&p.scanLength, &p.gap, &p.threshold);
            line->GetDisplayPara(&p.bPoints, &p.bLines);
        } else if (auto* circle = dynamic_cast<QOR::CCircleDet*>(shape)) {
            circle->GetDetectionPara(&p.scanLength, &p.gap, &p.threshold);
            circle->GetDisplayPara(&p.bPoints, &p.bLines);
        } else {
            continue;
        }
        preset = VYDetectionParaText(p);
        break;
    }
    const wxString answer = ToolAsk(
        wxGetTranslation("Enter detection parameters:\n(1) threshold of edge contrast,\n(2) scan length of an edge "
                         "point,\n(3) gap between scan lines,\n(4) show or hide edge points,\n(5) show or hide scan "
                         "lines.\n\nExample: 50 7 20 1 0 (threshold: 50, scan length: 7 pixels,\ngap: 20 pixels, "
                         "show edge points, hide scan lines.)\n"),
        caption, wxString(preset));
    if (answer.empty())
        return;
    // Checked before the loop below, so a rejected answer leaves every tool as it was.
    if (!VYReadDetectionPara(VYAnswerTokens(answer), &para)) {
        ToolWrongParameters(caption);
        return;
    }
    // Unlike the search for the preset, this pass has no break: the new values go to all detection
    // tools. Ellipse tools are CCircleDet objects too and take the second branch.
    for (int i = 0; i < m_DispMgr.GetCount(); ++i) {
        QOR::CShape* shape = m_DispMgr.GetPtr(i);
        if (auto* line = dynamic_cast<QOR::CLineDet*>(shape)) {
            line->SetDisplayPara(para.bPoints, para.bLines);
            line->SetDetectionPara(para.scanLength, para.gap, para.threshold);
        } else if (auto* circle = dynamic_cast<QOR::CCircleDet*>(shape)) {
            circle->SetDisplayPara(para.bPoints, para.bLines);
            circle->SetDetectionPara(para.scanLength, para.gap, para.threshold);
        }
    }
    UpdateDisp(false, 0);
}

void CVYFrame::OnToolMorphology(wxCommandEvent& event)
{
    const int id = event.GetId();
    if (id < EVYCmd::ToolMorphologyDilation || id > EVYCmd::ToolMorphologyClose || m_FltImg.IsEmpty())
        return;
    const wxString title = Caption(id);
    const long d = VYGetNumber(wxGetTranslation("Enter morphology distance  (1 ~ 30)."),
                               wxGetTranslation("Morphology distance"), title, 1, 1, 30, this);
    // Covers a cancelled dialog as well, for which VYGetNumber gives -1.
    if (d < 1 || d > 30)
        return;
    const int W = m_FltImg.Width(), H = m_FltImg.Height();
    CVYFrame* result = ToolResultFrame(title, W, H, 0);
    if (!result)
        return;
    wxStopWatch watch;
    // The id was checked on entry, so false can only mean that the intermediate picture of an
    // opening or closing could not be allocated.
    if (!VYMorphology(id, m_FltImg.Data(), W, H, static_cast<int>(d), result->m_FltImg.Data())) {
        ToolOutOfMemory(result);
        return;
    }
    result->ToolTimeText(watch.TimeInMicro().GetValue());
    result->m_FltImg.FloatDataChanged();
    result->UpdateDisp(true, 1);
}
