// Tool > Report: statistics, pixel values, isohypses, the measuring tools, projections and the
// polar, gradient and vector maps handed to NEB, and the minimum-intensity path.
#include <algorithm>
#include <iostream>
#include <limits>
#include <new>
#include <sstream>

#include <wx/intl.h>
#include <wx/stopwatch.h>

#include "Filter/Projection.h"
#include "Filter/Rotate.h"
#include "Geom2D/Poly2D.h"
#include "Image/ImgCopy.h"
#include "Image/ImgStatistics.h"
#include "Segment/Isohypse.h"
#include "Segment/Profile.h"
#include "Segment/SurfaceFit.h"
#include "Shape/MeasureTool.h"
#include "ShellDialogs.h"
#include "VY/VYApp.h"
#include "VY/VYCommandIds.h"
#include "VY/VYFrame.h"
#include "VY/VYPrompts.h"
#include "VY/VYTool.h"
#include "VY/VYToolReport.h"
#include "VY/VYView.h"
#include "Volume/VolumeStatistics.h"
#include "XAApp.h"

namespace {

// Index into m_pVYApp->m_Text of the prompt shown while a line is drawn.
constexpr int kReportTextInputLine = 7;
// Shared by the rectangle and line statistics tools, so both kinds of measuring shape look alike.
const QOR::SColor kReportToolColour(250, 150, 0);

}  // namespace

// Real numbers are shown with three significant digits, so a maximum of 1234.5 reads 1.23e+03.
wxString VYStatText(int w, int h, float minimum, float maximum, float mean, double stdDev)
{
    return wxString::Format(wxGetTranslation("W * H = %d * %d\nRange = [%.3g, %.3g]\nMean = %.3g\nStd Dev = %.3g"), w, h,
                            double(minimum), double(maximum), double(mean), stdDev);
}

// Range and mean are whole numbers here because the volume holds 8-bit voxels and its statistics
// come back in the same type.
wxString VYStatText3D(int w, int h, int d, int minimum, int maximum, int mean, double stdDev)
{
    return wxString::Format(
        wxGetTranslation("Statistics of 3D data\nW * H * D = %d * %d * %d\nRange = [%d, %d]\nMean = %d\nStd Dev = %.3g"),
        w, h, d, minimum, maximum, mean, stdDev);
}

// Thirty digits are enough to show what the float really stores in ordinary ranges: 0.1f prints as
// 0.100000001490116119384765625. Trailing zeros are not printed, so 0.5 stays 0.5.
std::string VYPixelValueLine(int x, int y, float value)
{
    std::ostringstream line;
    line.precision(30);
    line << "(" << x << ", " << y << ") = " << value << "\n";
    return line.str();
}

// Spreads cw angles evenly from 0 to the full angle, both ends included, in radians. For 360
// degrees and cw = 5 these are 0, pi/2, pi, 3pi/2 and 2pi. With fewer than two columns the divisor
// cw - 1 would not be positive, so it returns false and leaves angles unchanged.
bool VYPolarAngles(int cw, float degrees, std::vector<float>* angles)
{
    if (cw < 2)
        return false;
    const float a = static_cast<float>(degrees * 3.141592653589793 / 180);
    angles->resize(size_t(cw));
    for (int i = 0; i < cw; ++i)
        (*angles)[size_t(i)] = static_cast<float>(i) * a / static_cast<float>(cw - 1);
    return true;
}

// Lays square cells of side d over the picture and centres them by splitting the leftover pixels.
// For distance 9 on 100 x 50: 11 by 5 cells, leftovers 1 and 5, so x0 = 0 and y0 = 2.
SVYGradientGrid VYGradientGridOf(int distance, int w, int h)
{
    SVYGradientGrid g;
    // A distance larger than the picture shrinks to its shorter side, which leaves at least one
    // cell in each direction.
    g.d = std::min({distance, w, h});
    // An empty picture or a distance below 1 ends here, before d is used as a divisor.
    if (g.d < 1)
        return SVYGradientGrid();
    g.nx = w / g.d;
    g.ny = h / g.d;
    g.x0 = (w % g.d) / 2;
    g.y0 = (h % g.d) / 2;
    return g;
}

// Fits a plane to each grid cell and stores its a and negated b coefficients as one vector, row by
// row. The grid must come from VYGradientGridOf for the same w and h, which keeps every cell
// inside the picture.
void VYGradientVectors(const float* img, int w, int h, const SVYGradientGrid& grid, std::vector<float>* u,
                       std::vector<float>* v)
{
    // Zeroed first, because a cell whose fit fails is skipped in the loop and keeps the vector (0,
    // 0).
    u->assign(size_t(grid.nx) * size_t(grid.ny), 0.0f);
    v->assign(u->size(), 0.0f);
    for (int j = 0; j < grid.ny; ++j)
        for (int i = 0; i < grid.nx; ++i) {
            const int left = grid.x0 + i * grid.d, top = grid.y0 + j * grid.d;
            double a = 0, b = 0, c = 0;
            if (!QOR::ImgFitPlane<float>(img, w, h, QOR::CRect<int>(left, top, left + grid.d, top + grid.d), 1, &a, &b,
                                         &c))
                continue;
            (*u)[size_t(j) * size_t(grid.nx) + size_t(i)] = static_cast<float>(a);
            (*v)[size_t(j) * size_t(grid.nx) + size_t(i)] = static_cast<float>(-b);
        }
}

// Reflects each value within its own range, so the smallest and largest change places and the
// range stays the same. With mn = -3 and mx = 5, -3 becomes 5, 5 becomes -3 and 0 becomes 2.
void VYMirroredComponent(const float* img, size_t n, float mn, float mx, std::vector<float>* out)
{
    out->resize(n);
    for (size_t i = 0; i < n; ++i)
        (*out)[i] = mn + mx - img[i];
}

// The window's side.

void CVYFrame::OnToolReportStat(wxCommandEvent&)
{
    if (m_FltImg.IsEmpty())
        return;
    wxString text;
    // A window that holds a volume reports on the whole volume instead of the picture on display.
    if (m_Img3D.IsEmpty()) {
        const int W = m_FltImg.Width(), H = m_FltImg.Height();
        float mn = 0, mx = 0, mean = 0;
        double sd = 0;
        QOR::ImgStatistics<float>(m_FltImg.Data(), W, H, QOR::CRect<int>(0, 0, W, H), &mn, &mx, &mean, &sd);
        text = VYStatText(W, H, mn, mx, mean, sd);
    } else {
        const int w = m_Img3D.Width(), h = m_Img3D.Height(), d = m_Img3D.Depth();
        // The results must have the voxel type of the template call; they widen to int when passed
        // to VYStatText3D.
        unsigned char mn = 0, mx = 0, mean = 0;
        double sd = 0;
        QOR::ImgStatistics3D<unsigned char>(m_Img3D.Ptr(), w, h, d, QOR::CCube<int>(0, 0, 0, w, h, d), &mn, &mx, &mean,
                                            &sd);
        text = VYStatText3D(w, h, d, mn, mx, mean, sd);
    }
    m_DispMgr.AddText(text);
    UpdateDisp(false, 0);
}

void CVYFrame::OnToolReportStatAll(wxCommandEvent&)
{
    // Sends the id of the single-window command, so the statistics are still worked out in
    // OnToolReportStat alone.
    m_pVYApp->SendMessageToAll(EVYCmd::ToolReportStat);
}

void CVYFrame::OnToolReportPixVal(wxCommandEvent& event)
{
    if (m_FltImg.IsEmpty())
        return;
    const wxString caption = Caption(event.GetId());
    const wxString answer = ToolAsk(wxGetTranslation("Enter pixel x and y coordinates."), caption, "0 0");
    if (answer.empty())
        return;
    const QOR::CToken t = VYAnswerTokens(answer);
    const int x = t.ToInt(0, 0), y = t.ToInt(0, 1);
    // Coordinates count from 0, so a picture 640 wide accepts x up to 639.
    if (x < 0 || y < 0 || x >= m_FltImg.Width() || y >= m_FltImg.Height()) {
        ToolWrongParameters(caption);
        return;
    }
    float value = 0;
    unsigned char r = 0, g = 0, b = 0;
    // A picture not mapped since it was read or changed is mapped first, as the view does.
    if (!m_FltImg.GetPixelInfo(x, y, &value, &r, &g, &b) &&
        !(m_FltImg.GetwxImage() && m_FltImg.GetPixelInfo(x, y, &value, &r, &g, &b)))
        value = 0;
    // The line goes through a string of its own, so the stream's precision stays as it was.
    std::cout << VYPixelValueLine(x, y, value) << std::flush;
    // Opened after the flush above, when the line has already left the stream's buffer.
    m_pApp->ShowLogWindow();
}

void CVYFrame::OnToolReportIsohypse(wxCommandEvent& event)
{
    if (m_FltImg.IsEmpty())
        return;
    const wxString answer = ToolAsk(wxGetTranslation(kVYThresholdPrompt), Caption(event.GetId()), "127");
    if (answer.empty())
        return;
    const float level = VYAnswerTokens(answer).ToFloat(0, 0);
    const int W = m_FltImg.Width(), H = m_FltImg.Height();
    std::vector<float> segments;
    QOR::ImgIsohypse<float>(m_FltImg.Data(), W, H, QOR::CRect<int>(0, 0, W, H), level, 3, &segments);
    // The old shapes are removed only once the new contour has been computed, so a cancelled
    // dialog leaves them in place.
    m_DispMgr.Clear(-1);
    EndCreateShape();
    // Each segment is four floats, x and y of the start and then of the end. Writing the limit as
    // i + 3 < size() copes with an empty vector, where size() - 3 would wrap around, and ignores
    // an incomplete last group.
    for (size_t i = 0; i + 3 < segments.size(); i += 4)
        m_DispMgr.AddLine(QOR::CLine2D<double>(QOR::CPt2D<double>(segments[i], segments[i + 1]),
                                               QOR::CPt2D<double>(segments[i + 2], segments[i + 3])),
                          QOR::SColor(250, 50, 50), false);
    UpdateDisp(false, 0);
}

void CVYFrame::OnToolReportHisto(wxCommandEvent& event)
{
    ToolReportRectTool(event.GetId());
}

void CVYFrame::OnToolReportRGBHisto(wxCommandEvent& event)
{
    ToolReportRectTool(event.GetId());
}

void CVYFrame::OnToolReportHMap(wxCommandEvent& event)
{
    ToolReportRectTool(event.GetId());
}

// Common body of the three handlers above, which differ only in the event id. The id selects the
// mode, and one outside the three ends the call before anything is drawn.
void CVYFrame::ToolReportRectTool(int id)
{
    QOR::CRectStat::ERectStatMode mode = QOR::CRectStat::StatHisto;
    if (id == EVYCmd::ToolReportRGBHisto)
        mode = QOR::CRectStat::StatRGBHisto;
    else if (id == EVYCmd::ToolReportHMap)
        mode = QOR::CRectStat::StatHeiMap;
    else if (id != EVYCmd::ToolReportHisto)
        return;
    QOR::CRect<int> rect;
    if (!ToolDrawnRect(id, Caption(id), true, &rect))
        return;
    if (m_FltImg.IsEmpty())
        return;
    // The tool receives a pointer to this window's image, and the new object passes to m_DispMgr.
    m_DispMgr.Add(new QOR::CRectStat(&m_FltImg, rect, kReportToolColour, mode));
    UpdateDisp(false, 0);
}

void CVYFrame::OnToolReportCS(wxCommandEvent& event)
{
    const int id = event.GetId();
    QOR::CLine2D<double> line;
    if (!CreateLine(id, m_pVYApp->m_Text[kReportTextInputLine] + " [" + Caption(id) + "]", &line, true))
        return;
    // Comes before the test for an empty image, so drawing mode is left on both paths.
    EndCreateShape();
    if (m_FltImg.IsEmpty())
        return;
    m_DispMgr.Add(new QOR::CLineStat(&m_FltImg, line, kReportToolColour));
    UpdateDisp(false, 0);
}

void CVYFrame::OnToolReportProj(wxCommandEvent& event)
{
    const int id = event.GetId();
    if (id != EVYCmd::ToolReportProjProjectionX && id != EVYCmd::ToolReportProjProjectionY)
        return;
    QOR::CRect<int> rect;
    if (!ToolDrawnRect(id, Caption(id), false, &rect))
        return;
    if (m_FltImg.IsEmpty())
        return;
    std::vector<float> profile;
    if (id == EVYCmd::ToolReportProjProjectionX)
        QOR::ImgProjX<float>(m_FltImg.Data(), m_FltImg.Width(), m_FltImg.Height(), rect, &profile);
    else
        QOR::ImgProjY<float>(m_FltImg.Data(), m_FltImg.Width(), m_FltImg.Height(), rect, &profile);
    // Only the projected values are given; the x values and colours are typed nulls with count 0.
    // The profile is a local vector, so its pointer is valid only until this handler returns.
    m_pApp->ShowNeb(QOR::NebCurve, static_cast<const int*>(nullptr), 0, profile.data(), int(profile.size()),
                    static_cast<const int*>(nullptr), 0, static_cast<const QOR::SColor*>(nullptr), 0, true);
}

void CVYFrame::OnToolReportPMap(wxCommandEvent& event)
{
    const int id = event.GetId();
    const wxString caption = Caption(id);
    QOR::CRect<int> rect;
    if (!ToolDrawnRect(id, caption, false, &rect))
        return;
    if (m_FltImg.IsEmpty())
        return;
    const wxString answer = ToolAsk(wxGetTranslation("Enter wrapping angle."), caption, "360");
    if (answer.empty())
        return;
    // One column of the rectangle becomes one angle and one row becomes one radius.
    const int cw = rect.Width(), ch = rect.Height();
    std::vector<float> x;
    // A rectangle one pixel wide has no angle step.
    if (!VYPolarAngles(cw, VYAnswerTokens(answer).ToFloat(0, 0), &x)) {
        ToolWrongParameters(caption);
        return;
    }
    std::vector<float> y(static_cast<size_t>(ch));
    // The radius is simply the row number, 0 to ch - 1, without scaling.
    for (int j = 0; j < ch; ++j)
        y[size_t(j)] = float(j);
    const int W = m_FltImg.Width(), H = m_FltImg.Height();
    std::vector<float> values(size_t(cw) * size_t(ch));
    const QOR::CRect<int> plane(0, 0, cw, ch);
    QOR::ImgCopy<float, float>(m_FltImg.Data(), W, H, rect, values.data(), cw, ch, plane);
    // Turns the copied rows upside down, so the bottom row of the rectangle gets radius 0.
    QOR::ImgFlip<float>(values.data(), cw, ch, plane, false);
    std::vector<QOR::SColor> colours;
    if (m_FltImg.HasTrueColor()) {
        // The colours are used only when the display picture exists and matches the image size,
        // since the index below is computed with W. Otherwise the vector stays empty and a null
        // pointer is passed.
        const QOR::SDispPicture* picture = m_FltImg.GetwxImage();
        if (picture && picture->width == W && picture->height == H) {
            colours.reserve(values.size());
            // Runs from the bottom row up to match the flipped values; both lists must keep the
            // same order for each colour to meet its value. rect.bottom itself is outside the
            // rectangle.
            for (int j = rect.bottom - 1; j >= rect.top; --j)
                for (int i = rect.left; i < rect.right; ++i) {
                    // Three bytes per pixel, row by row: with W = 640 the pixel (2,1) starts at
                    // (640 + 2) * 3 = 1926.
                    const unsigned char* p = picture->rgb.data() + (size_t(j) * size_t(W) + size_t(i)) * 3;
                    colours.emplace_back(p[0], p[1], p[2]);
                }
        }
    }
    m_pApp->ShowNeb(QOR::NebPolarMap, x.data(), cw, y.data(), ch, values.data(), int(values.size()),
                    colours.empty() ? nullptr : colours.data(), int(colours.size()), true);
}

void CVYFrame::OnToolReportGMap(wxCommandEvent& event)
{
    if (m_FltImg.IsEmpty())
        return;
    const long distance = VYGetNumber(wxGetTranslation("Enter gradient distance (1 ~ 100 pixels)."),
                                      wxGetTranslation("Gradient distance"), Caption(event.GetId()), 9, 3, 100, this);
    if (distance == -1)
        return;
    const int W = m_FltImg.Width(), H = m_FltImg.Height();
    // The grid may use a smaller distance than the one entered when the picture is narrower or
    // lower than that.
    const SVYGradientGrid grid = VYGradientGridOf(int(distance), W, H);
    std::vector<float> u, v;
    VYGradientVectors(m_FltImg.Data(), W, H, grid, &u, &v);
    // The vectors are flat lists, so the number of columns and rows is passed along to give them
    // their shape.
    const int counts[2] = {grid.nx, grid.ny};
    m_pApp->ShowNeb(QOR::NebVectorMap2D, u.data(), int(u.size()), v.data(), int(v.size()), counts, 2,
                    static_cast<const QOR::SColor*>(nullptr), 0, true);
}

void CVYFrame::OnToolReportVMap2D(wxCommandEvent& event)
{
    CVYFrame* picked[2] = {};
    if (!ToolPickTwo(event.GetId(), true, wxGetTranslation("X component"), wxGetTranslation("Y component"), picked))
        return;
    const QOR::CFltImg& first = picked[0]->m_FltImg;
    const QOR::CFltImg& second = picked[1]->m_FltImg;
    const int W = first.Width(), H = first.Height();
    // Both pictures are read below as plain arrays of W * H floats, so a second picture of another
    // size must not get past this line.
    if (first.IsEmpty() || second.Width() != W || second.Height() != H)
        return;
    float mn = 0, mx = 0;
    // The range of the second picture is needed first, because the mirroring is done within it.
    QOR::ImgMinMax<float>(second.Data(), W, H, QOR::CRect<int>(0, 0, W, H), &mn, &mx);
    std::vector<float> v;
    VYMirroredComponent(second.Data(), size_t(W) * size_t(H), mn, mx, &v);
    const int counts[2] = {W, H};
    // The X component goes in unchanged from its own window; only the Y component is a mirrored
    // copy.
    m_pApp->ShowNeb(QOR::NebVectorMap2D, first.Data(), W * H, v.data(), int(v.size()), counts, 2,
                    static_cast<const QOR::SColor*>(nullptr), 0, true);
}

void CVYFrame::OnToolReportMinPath(wxCommandEvent&)
{
    if (m_FltImg.IsEmpty())
        return;
    const int W = m_FltImg.Width(), H = m_FltImg.Height();
    CVYFrame* result = ToolSizedResult(wxGetTranslation("Min path"), W, H, 0);
    if (!result)
        return;
    // The search is run on this copy in the result window, so the pixels of the current window
    // stay as they are.
    std::copy(m_FltImg.Data(), m_FltImg.Data() + size_t(W) * size_t(H), result->m_FltImg.Data());
    wxStopWatch watch;
    std::vector<int> path;
    QOR::ImgMinPathY<float>(result->m_FltImg.Data(), W, H, QOR::CRect<int>(0, 0, W, H), false, &path);
    const long long elapsed = watch.TimeInMicro().GetValue();
    result->m_FltImg.FloatDataChanged();
    QOR::CPoly2D<int> line;
    // path holds one x for each row, and the index is the row: {5, 6, 6} gives the vertices (5,0),
    // (6,1) and (6,2).
    for (size_t i = 0; i < path.size(); ++i)
        line.AddVertex(QOR::CPt2D<int>(path[i], int(i)));
    // The path is drawn on the source window, while the time goes to the result window, so both
    // need a refresh.
    m_DispMgr.AddPolygon(line, false, QOR::SColor(0, 255, 0), false);
    UpdateDisp(false, 0);
    result->ToolTimeText(elapsed);
    result->UpdateDisp(true, 0);
}
