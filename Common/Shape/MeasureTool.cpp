/*
 * Provides shapes that measure the image under them: a point, a line and a rectangle that report
 * statistics, and a line and a circle detector. Each measures again on construction, on a key
 * press and during a drag, after the base class or the tool itself has taken the new position. The
 * statistics tools set an info text and may hand a curve to the one plotter shared through
 * SetNebPlotter; if that fails they switch their plotting off. The detectors empty and refill a
 * group of result shapes, which the drawing and writing methods here put out after the tool's own
 * outline.
 */
#include "Shape/MeasureTool.h"

#include "Geom2D/Fit.h"
#include "Geom2D/Intersection.h"
#include "Image/ImgHistogram.h"
#include "Image/ImgStatistics.h"
#include "Segment/EdgeSearch.h"
#include "Segment/Profile.h"

#include <wx/dc.h>
#include <wx/intl.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <fstream>

namespace QOR {

namespace {

// Shared by all tools and null until SetNebPlotter is called, so each use checks it first.
CNebPlotter* g_plotter = nullptr;

// The cast cuts towards zero, so negative values need 0.5 subtracted: 2.5 gives 3 and -2.5 gives
// -3.
int MeasureRoundHalfAway(double v) { return static_cast<int>(v < 0 ? v - 0.5 : v + 0.5); }

// Statistics of a list of values as the image statistics give them.
void ValueStatistics(const std::vector<float>& v, float* mn, float* mx, float* mean, double* sd)
{
    // The list is passed as an image one row high. Callers make sure that it holds at least one
    // value.
    ImgStatistics<float>(v.data(), int(v.size()), 1, CRect<int>(0, 0, int(v.size()), 1), mn, mx, mean, sd);
}

void SetToolInfo(CShape* s, const wxString& text, int imageHeight, CRect<double>* redraw)
{
    // The rectangle returned by SetInfo goes into the redraw area. A null redraw means that nobody
    // collects it, as when a constructor measures.
    const CRect<double> old = s->SetInfo(text, ToolInfoSize(imageHeight));
    if (redraw) *redraw |= old;
}

bool PlotCurve(ENebType type, const float* x, int nx, const float* y, int ny)
{
    // A missing plotter gives false just like a refused curve, so callers handle both in one way.
    return g_plotter && g_plotter->ShowNeb(type, x, nx, y, ny, static_cast<const int*>(nullptr), 0, nullptr, 0, true);
}

// A result shape of a detector: the colour as foreground and background, width 1, solid line,
// no interaction.
template <class S>
S* Result(S* s, const SColor& colour)
{
    // Settings that differ from these, such as another line style or no solid background, must be
    // made after this call, which would overwrite the style. The same pointer is returned so that
    // the call can be nested in Add.
    s->SetColor(colour);
    s->SetBKColor(colour);
    s->SetLineWidth(1);
    s->SetLineStyle(0);
    s->EnableDrag(false);
    s->EnableMove(false);
    s->EnableResize(false);
    s->EnableRotate(false);
    return s;
}

const SColor kBlue(0, 0, 255), kRed(255, 0, 0), kGreen(0, 255, 0);

void AddEdgePoints(CGroupDisp* results, const std::vector<CPt2D<double>>& pts, int imageHeight)
{
    // Markers grow with the image but do not go below 4: a height of 1200 gives 8, and heights up
    // to 600 give 4.
    const float size = std::max(float(imageHeight) / 150.0f, 4.0f);
    for (const CPt2D<double>& p : pts)
        results->Add(Result(new CPtDisp(p, 1, size, kRed, false), kRed));
}

void UniteResults(const CGroupDisp& results, CRect<double>* redraw)
{
    // Detectors call this before clearing the old results and again after adding the new ones, so
    // that both areas are repainted.
    if (!redraw) return;
    for (const CShape* s : results.Members())
        *redraw |= s->BoundingRect();
}

void ClampPara(int scanLength, int gap, float threshold, int* s, int* g, float* t)
{
    // Values out of range leave the current setting alone. Setting the lowest bit makes the scan
    // length odd, so 10 becomes 11. A gap of 0 or less is refused because the detectors divide by
    // it.
    if (scanLength > 2) *s = scanLength | 1;
    if (gap > 0) *g = gap;
    if (threshold > 0) *t = threshold;
}

}  // namespace

void SetNebPlotter(CNebPlotter* plotter) { g_plotter = plotter; }
CNebPlotter* GetNebPlotter() { return g_plotter; }

bool HoldsImageBound(const CShape* s)
{
    if (CShape::DependOnImage(s))
        return true;
    // Groups may hold groups, so the search goes down through the members and stops at the first
    // hit.
    if (const CGroupDisp* g = dynamic_cast<const CGroupDisp*>(s))
        for (const CShape* m : g->Members())
            if (HoldsImageBound(m))
                return true;
    return false;
}

// A height of 239 gives 5, 240 gives 6 and 480 gives 12.
int ToolInfoSize(int imageHeight) { return imageHeight < 240 ? 5 : imageHeight / 40; }

// ---------------------------------------------------------------------------------------------
// CPtLnStat

namespace {

void PtToolDefaults(CPtDisp* p)
{
    p->SetLineWidth(1);
    p->SetLineStyle(0);
    p->EnableDrag(true);
    p->EnableMove(true);
    p->EnableResize(true);
    p->EnableRotate(true);
    p->SetSolidBK(true);
}

}  // namespace

CPtLnStat::CPtLnStat(const CImg3D<unsigned char>* volume, const CPt2D<int>& pixel, const SColor& colour)
    : CPtDisp(CPt2D<double>(pixel.x, pixel.y), 1, 4, colour, true), m_pVolume(volume)
{
    PtToolDefaults(this);
    // Has to follow PtToolDefaults, which turns the solid background on.
    SetSolidBK(false);
    // The marker radius is a hundredth of the height, but at least 4: height 1000 gives 10, height
    // 300 gives 4.
    if (volume && !volume->IsEmpty())
        SetSize(std::max(4.0f, float(volume->Height()) / 100.0f));
    GetPtLnStatistics(nullptr);
}

CPtLnStat::CPtLnStat(CImg3D<float>* volume, const CPt2D<int>& pixel, const SColor& colour)
    : CPtDisp(CPt2D<double>(pixel.x, pixel.y), 1, 4, colour, true)
{
    PtToolDefaults(this);
    if (!volume || volume->IsEmpty())
        return;
    SetSolidBK(false);
    SetSize(std::max(4.0f, float(volume->Height()) / 100.0f));
    // Swapping takes over the voxels without copying them; the caller's volume gets what m_Main
    // held. A null or empty volume returns earlier and is not touched.
    m_Main.Swap(*volume);
    GetPtLnStatistics(nullptr);
}

CPtLnStat::CPtLnStat(CImg3D<float>* first, CImg3D<float>* second, const CPt2D<int>& pixel, const SColor& colour)
    : CPtDisp(CPt2D<double>(pixel.x, pixel.y), 1, 4, colour, true)
{
    PtToolDefaults(this);
    // The second volume needs no empty test of its own, as its three sizes must equal those of the
    // first. On a mismatch the caller keeps both volumes and the tool has nothing to measure.
    if (!first || !second || first->IsEmpty() || first->Width() != second->Width() ||
        first->Height() != second->Height() || first->Depth() != second->Depth())
        return;
    SetSolidBK(false);
    SetSize(std::max(4.0f, float(first->Height()) / 100.0f));
    // The first volume supplies the x values of the curve, the second the profile that is measured
    // and plotted.
    m_Second.Swap(*first);
    m_Main.Swap(*second);
    GetPtLnStatistics(nullptr);
}

// m_Second is not copied, so the curve of a copy is handed over without x values.
CPtLnStat::CPtLnStat(const CPtLnStat& s) : CPtDisp(s), m_pVolume(s.m_pVolume), m_Main(s.m_Main), m_bPlot(s.m_bPlot) {}

CPtLnStat& CPtLnStat::operator=(const CPtLnStat& s)
{
    if (this == &s)
        return *this;
    CPtDisp::operator=(s);
    m_pVolume = s.m_pVolume;
    // Emptied to match the copy constructor; x values of the former content would otherwise be
    // paired with the new m_Main.
    m_Second = CImg3D<float>();
    m_Main = s.m_Main;
    m_bPlot = s.m_bPlot;
    return *this;
}

void CPtLnStat::GetPtLnStatistics(CRect<double>* redraw)
{
    // A byte volume takes precedence over m_Main, and all sizes below come from the one chosen.
    const bool bytes = m_pVolume && !m_pVolume->IsEmpty();
    if (!bytes && m_Main.IsEmpty())
        return;
    const int x = MeasureRoundHalfAway(GetPoint().x), y = MeasureRoundHalfAway(GetPoint().y);
    const int w = bytes ? m_pVolume->Width() : m_Main.Width();
    const int h = bytes ? m_pVolume->Height() : m_Main.Height();
    const int depth = bytes ? m_pVolume->Depth() : m_Main.Depth();
    // Outside the volume the tool keeps its last text and curve. The depth test also guarantees a
    // non-empty profile for the statistics.
    if (x < 0 || x >= w || y < 0 || y >= h || depth <= 0)
        return;
    // Voxels are stored plane by plane and row by row. In a 100 * 50 volume, (3, 2) is at 203 in
    // its plane, and at 5203 for z = 1. The products are formed in size_t so that large volumes do
    // not overflow an int.
    const size_t plane = size_t(w) * size_t(h), at = size_t(y) * size_t(w) + size_t(x);
    std::vector<float> profile(static_cast<size_t>(depth)), xs;
    if (bytes) {
        for (int z = 0; z < depth; ++z)
            profile[size_t(z)] = float(m_pVolume->Ptr()[size_t(z) * plane + at]);
    } else {
        for (int z = 0; z < depth; ++z)
            profile[size_t(z)] = m_Main.Ptr()[size_t(z) * plane + at];
        // The x values are used only when the second volume has the same sizes, because it is read
        // with the same index. Otherwise xs stays empty and the plotter gets a null pointer.
        if (m_Second.Width() == w && m_Second.Height() == h && m_Second.Depth() == depth && !m_Second.IsEmpty()) {
            xs.resize(size_t(depth));
            for (int z = 0; z < depth; ++z)
                xs[size_t(z)] = m_Second.Ptr()[size_t(z) * plane + at];
        }
    }
    float mn, mx, mean;
    double sd;
    ValueStatistics(profile, &mn, &mx, &mean, &sd);
    SetToolInfo(this,
                wxString::Format(wxGetTranslation("(%d, %d)\nRange = [%.3g, %.3g]\nMean = %.3g\nStd Dev = %.3g"), x, y,
                                 double(mn), double(mx), double(mean), sd),
                h, redraw);
    // A failed hand-over clears the switch, so that the drags that follow do not try again at
    // every mouse move.
    if (m_bPlot && !PlotCurve(NebCurve, xs.empty() ? nullptr : xs.data(), int(xs.size()), profile.data(), depth))
        m_bPlot = false;
}

void CPtLnStat::RetranslateInfo()
{
    const bool plot = m_bPlot;
    // Plotting is off while the text is built again in the current language, so no new curve
    // appears; the switch is then put back.
    m_bPlot = false;
    GetPtLnStatistics(nullptr);
    m_bPlot = plot;
}

CShape* CPtLnStat::Clone() const { return new CPtLnStat(*this); }

bool CPtLnStat::Draw(wxDC* dc, CPt2D<int> origin, double sx, double sy)
{
    const int x = MeasureRoundHalfAway(GetPoint().x), y = MeasureRoundHalfAway(GetPoint().y);
    // The circle takes the larger of the two scales so that it stays round: size 4 at scales 1 and
    // 2 gives a radius of 8 pixels.
    const int half = static_cast<int>(std::max(sx, sy) * GetSize() + 0.5);
    // Centred on the rounded position, which is the voxel that GetPtLnStatistics reads, rather
    // than on the exact point.
    const int cx = MeasureRoundHalfAway(x * sx + origin.x), cy = MeasureRoundHalfAway(y * sy + origin.y);
    dc->DrawEllipse(cx - half, cy - half, 2 * half, 2 * half);
    CPtDisp::Draw(dc, origin, sx, sy);
    return false;
}

void CPtLnStat::OnKeyDown(CRect<double>* redraw) { GetPtLnStatistics(redraw); }

void CPtLnStat::OnMouseDrag(const CPt2D<double>& p, const CPt2D<double>&, EMSMode* mode, CRect<double>* redraw)
{
    if (redraw) *redraw |= BoundingRect();
    // Mode 2 is the move mode; in other modes the point stays and is just measured again.
    if (*mode == 2) {
        const CPt2D<double> old = GetPoint();
        const double s = GetSize();
        // Covers the old marker, the new one and the space between: from (10, 10) to (14, 8) with
        // size 4 the box runs from (6, 4) to (18, 14).
        if (redraw)
            *redraw |= CRect<double>(std::min(old.x, p.x) - s, std::min(old.y, p.y) - s, std::max(old.x, p.x) + s,
                                     std::max(old.y, p.y) + s);
        SetPoint(p);
    }
    GetPtLnStatistics(redraw);
    // Added again at the end because both the position and the info text may have changed.
    if (redraw) *redraw |= BoundingRect();
}

// ---------------------------------------------------------------------------------------------
// CLineStat

CLineStat::CLineStat(const CFltImg* image, const CLine2D<double>& line, const SColor& colour)
    : CLineDisp(line, colour, true), m_pImage(image)
{
    GetLineStatistics(nullptr);
}

void CLineStat::GetLineStatistics(CRect<double>* redraw)
{
    if (!m_pImage || m_pImage->IsEmpty())
        return;
    const int w = m_pImage->Width(), h = m_pImage->Height();
    const CLine2D<double>& seg = m_Line;
    // Sampling and the text use whole pixels, while m_Line keeps its fractions, so repeated small
    // drags do not add up rounding errors.
    const CPt2D<int> a(MeasureRoundHalfAway(seg.start.x), MeasureRoundHalfAway(seg.start.y));
    const CPt2D<int> b(MeasureRoundHalfAway(seg.end.x), MeasureRoundHalfAway(seg.end.y));
    std::vector<float> profile;
    // With no pixel to read, the previous text stays and the statistics are not asked for an empty
    // list.
    if (ImgLineData<float>(m_pImage->Data(), w, h, CRect<int>(0, 0, w, h), a, b, &profile, nullptr) == 0)
        return;
    float mn, mx, mean;
    double sd;
    ValueStatistics(profile, &mn, &mx, &mean, &sd);
    SetToolInfo(this,
                wxString::Format(
                    wxGetTranslation("Start = %d, %d\nEnd = %d, %d\nRange = [%.3g, %.3g]\nMean = %.3g\nStd Dev = %.3g"),
                    a.x, a.y, b.x, b.y, double(mn), double(mx), double(mean), sd),
                h, redraw);
    // No x values are given for the profile. As in the point tool, a missing plotter or a refusal
    // clears the switch.
    if (m_bPlot && !(g_plotter && g_plotter->ShowNeb(NebCurve, static_cast<const int*>(nullptr), 0, profile.data(),
                                                      int(profile.size()), static_cast<const int*>(nullptr), 0,
                                                      nullptr, 0, true)))
        m_bPlot = false;
}

void CLineStat::RetranslateInfo()
{
    const bool plot = m_bPlot;
    m_bPlot = false;
    GetLineStatistics(nullptr);
    m_bPlot = plot;
}

CShape* CLineStat::Clone() const { return new CLineStat(*this); }

void CLineStat::OnKeyDown(CRect<double>* redraw) { GetLineStatistics(redraw); }

void CLineStat::OnMouseDrag(const CPt2D<double>& p, const CPt2D<double>& prev, EMSMode* mode, CRect<double>* redraw)
{
    // The base class moves the segment first; measuring before that would report the previous
    // position.
    CLineDisp::OnMouseDrag(p, prev, mode, redraw);
    GetLineStatistics(redraw);
}

// ---------------------------------------------------------------------------------------------
// CRectStat

CRectStat::CRectStat(CFltImg* image, const CRect<int>& rect, const SColor& colour, ERectStatMode mode)
    : CRectDisp(CRect<double>(rect.left, rect.top, rect.right, rect.bottom), colour, true),
      m_pImage(image),
      m_eMode(mode)
{
    SetSolidBK(false);
    // The mode is already set by the initialiser list, so this first measurement can also plot.
    GetRectStatistics(nullptr);
}

void CRectStat::GetRectStatistics(CRect<double>* redraw)
{
    if (!m_pImage || m_pImage->IsEmpty())
        return;
    const int w = m_pImage->Width(), h = m_pImage->Height();
    const CRect<double>& r = m_Rect;
    CRect<int> region(MeasureRoundHalfAway(r.left), MeasureRoundHalfAway(r.top), MeasureRoundHalfAway(r.right), MeasureRoundHalfAway(r.bottom));
    // Right and bottom are exclusive, as the loops below show, so clipping to (0, 0, w, h) keeps
    // all pixel reads inside the image. A rectangle wholly outside keeps its last text, and the
    // pixel count that the histograms divide by cannot be 0.
    region &= CRect<int>(0, 0, w, h);
    if (region.IsEmpty())
        return;
    float mn, mx, mean;
    double sd;
    ImgStatistics<float>(m_pImage->Data(), w, h, region, &mn, &mx, &mean, &sd);
    SetToolInfo(this,
                wxString::Format(wxGetTranslation("Left, Top = %d, %d\nW * H = %d * %d\nRange = [%.3g, %.3g]\n"
                                                  "Mean = %.3g\nStd Dev = %.3g"),
                                 region.left, region.top, region.Width(), region.Height(), double(mn), double(mx),
                                 double(mean), sd),
                h, redraw);
    // The clipped region is passed on, so text and plot describe the same pixels. StatOnly matches
    // none of the cases and plots nothing.
    if (m_eMode == StatHeiMap) GetHeiMap(region);
    else if (m_eMode == StatRGBHisto) GetRGBHisto(region);
    else if (m_eMode == StatHisto) GetHisto(region, mn, mx);
}

void CRectStat::GetHisto(const CRect<int>& region, float minimum, float maximum)
{
    if (!m_pImage || m_pImage->IsEmpty())
        return;
    // A flat region would give bins of width 0, so the range is widened to 1: a constant 7 is
    // counted over 6.5 to 7.5.
    if (minimum == maximum) {
        minimum -= 0.5f;
        maximum += 0.5f;
    }
    std::vector<int> counts(256, 0);
    ImgHistogram<float>(m_pImage->Data(), m_pImage->Width(), m_pImage->Height(), region, minimum, maximum,
                        counts.data(), 256);
    std::vector<float> x(256), y(256);
    const double n = double(region.Width()) * double(region.Height());
    for (int i = 0; i < 256; ++i) {
        // x is the middle of the bin: for a range of 0 to 256 the first bar stands at 0.5 and the
        // last at 255.5.
        x[size_t(i)] = float(minimum + (i + 0.5) * (double(maximum) - minimum) / 256);
        // Bars are percentages of the region, so 50 of 200 pixels give 25, and regions of
        // different size can be compared.
        y[size_t(i)] = float(counts[size_t(i)] * 100.0 / n);
    }
    if (!PlotCurve(NebBar2D, x.data(), 256, y.data(), 256))
        m_eMode = StatOnly;
}

void CRectStat::GetRGBHisto(const CRect<int>& region)
{
    // The region was clipped to the measured data, not to this picture, so it is checked against
    // the picture's own size before rgb is indexed.
    const SDispPicture* pic = m_pImage ? m_pImage->GetwxImage() : nullptr;
    // Without a display picture there is nothing to count: treated as a failed hand-over.
    if (!pic || !pic->IsOk() || region.left < 0 || region.top < 0 || region.right > pic->width ||
        region.bottom > pic->height) {
        m_eMode = StatOnly;
        return;
    }
    const int rw = region.Width(), rh = region.Height();
    const size_t n = size_t(rw) * size_t(rh);
    std::vector<unsigned char> channel[3];
    for (auto& c : channel) c.resize(n);
    size_t k = 0;
    for (int y = region.top; y < region.bottom; ++y)
        for (int x = region.left; x < region.right; ++x, ++k) {
            // The picture holds three bytes per pixel: at width 100, pixel (2, 1) starts at byte
            // 306. k counts region pixels in the same order, which leaves each channel as a
            // compact rw * rh image.
            const unsigned char* px = &pic->rgb[(size_t(y) * size_t(pic->width) + size_t(x)) * 3];
            for (int c = 0; c < 3; ++c) channel[c][k] = px[c];
        }
    std::vector<float> percent[3];
    SNebHeader headers[3];
    void* data[3];
    for (int c = 0; c < 3; ++c) {
        std::vector<int> counts(256, 0);
        ImgHistogram<unsigned char>(channel[c].data(), rw, rh, CRect<int>(0, 0, rw, rh), 0, 255, counts.data(), 256);
        percent[c].resize(256);
        for (int i = 0; i < 256; ++i)
            percent[c][size_t(i)] = float(counts[size_t(i)] * 100.0 / double(n));
        // 256 floats of 4 bytes make 1024 bytes.
        headers[c].nDataBytes = 1024;
        headers[c].nNebType = NebCurve;
        headers[c].nYCount = 256;
        // Taken after the resize, which may move the buffer. percent has to outlive the ShowNeb
        // call that reads through these pointers.
        data[c] = percent[c].data();
    }
    // The commands address the curves by number in the order red, green, blue of the channel loop,
    // so they are sent only once ShowNeb has accepted the three curves.
    if (g_plotter && g_plotter->ShowNeb(headers, data, 3, false))
        g_plotter->CmdNeb("NebType 0\nEdgeColorTable -1\nEdgeRGB 255 0 0\nName Red\nNebType 1\nEdgeColorTable -1\n"
                          "EdgeRGB 0 255 0\nName Green\nNebType 2\nEdgeColorTable -1\nEdgeRGB 50 50 255\nName Blue\n",
                          true);
    else
        m_eMode = StatOnly;
}

void CRectStat::GetHeiMap(const CRect<int>& region)
{
    if (!m_pImage || m_pImage->IsEmpty())
        return;
    const int w = region.Width(), h = region.Height(), iw = m_pImage->Width();
    std::vector<int> xs(static_cast<size_t>(w)), zs(static_cast<size_t>(h));
    // The axes carry image coordinates, not offsets into the region: a 3 * 2 region at (10, 20)
    // has xs 10, 11, 12 and zs 20, 21, with six heights in ys row by row.
    for (int i = 0; i < w; ++i) xs[size_t(i)] = region.left + i;
    for (int j = 0; j < h; ++j) zs[size_t(j)] = region.top + j;
    std::vector<float> ys(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int j = 0; j < h; ++j)
        std::copy_n(m_pImage->Data() + size_t(region.top + j) * size_t(iw) + size_t(region.left), size_t(w),
                    ys.begin() + std::ptrdiff_t(size_t(j) * size_t(w)));
    std::vector<SColor> colours;
    if (m_pImage->HasTrueColor()) {
        const SDispPicture* pic = m_pImage->GetwxImage();
        // Colours are optional: if the picture is missing or does not cover the region, the
        // heights go out alone. Left and top need no test because the region is already clipped at
        // 0.
        if (pic && pic->IsOk() && region.right <= pic->width && region.bottom <= pic->height) {
            // One colour per height, in the same row order as ys.
            colours.reserve(ys.size());
            for (int y = region.top; y < region.bottom; ++y)
                for (int x = region.left; x < region.right; ++x) {
                    const unsigned char* px = &pic->rgb[(size_t(y) * size_t(pic->width) + size_t(x)) * 3];
                    colours.emplace_back(px[0], px[1], px[2]);
                }
        }
    }
    if (!(g_plotter && g_plotter->ShowNeb(NebHeightMap, xs.data(), w, ys.data(), int(ys.size()), zs.data(), h,
                                          colours.empty() ? nullptr : colours.data(), int(colours.size()), true)))
        m_eMode = StatOnly;
}

void CRectStat::RetranslateInfo()
{
    const ERectStatMode mode = m_eMode;
    // StatOnly limits the new measurement to the text, so a change of language does not plot
    // again; the mode is then restored.
    m_eMode = StatOnly;
    GetRectStatistics(nullptr);
    m_eMode = mode;
}

CShape* CRectStat::Clone() const { return new CRectStat(*this); }

void CRectStat::OnKeyDown(CRect<double>* redraw) { GetRectStatistics(redraw); }

void CRectStat::OnMouseDrag(const CPt2D<double>& p, const CPt2D<double>& prev, EMSMode* mode, CRect<double>* redraw)
{
    // The rectangle must have its new position before the region is taken from it.
    CRectDisp::OnMouseDrag(p, prev, mode, redraw);
    GetRectStatistics(redraw);
}

// ---------------------------------------------------------------------------------------------
// CLineDet

CLineDet::CLineDet(const CFltImg* image, const CRect<int>& rect, const SColor& colour)
    : CRectRotDisp(CRectRot<double>((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2,
                                    rect.right - rect.left, rect.bottom - rect.top, 0),
                   colour, true),
      m_pImage(image)
{
    // The search box gets a style other than the solid 0 of the results, which sets it apart from
    // them.
    SetLineStyle(1);
    DetectLine(nullptr);
}

void CLineDet::GetDisplayPara(bool* showPoints, bool* showLines) const
{
    *showPoints = m_bShowPoints;
    *showLines = m_bShowLines;
}

void CLineDet::SetDisplayPara(bool showPoints, bool showLines)
{
    // Does not detect again, so the choice shows from the next DetectLine on.
    m_bShowPoints = showPoints;
    m_bShowLines = showLines;
}

void CLineDet::GetDetectionPara(int* scanLength, int* gap, float* threshold) const
{
    *scanLength = m_nScanLength;
    *gap = m_nGap;
    *threshold = m_fThreshold;
}

void CLineDet::SetDetectionPara(int scanLength, int gap, float threshold)
{
    ClampPara(scanLength, gap, threshold, &m_nScanLength, &m_nGap, &m_fThreshold);
    // No redraw area is collected here, so the caller has to repaint by itself.
    DetectLine(nullptr);
}

void CLineDet::DetectLine(CRect<double>* redraw)
{
    // Must come before Clear, while the old results can still tell where they are. The area is
    // collected even when there is no image to search.
    UniteResults(m_Results, redraw);
    m_Results.Clear();
    if (!m_pImage || m_pImage->IsEmpty())
        return;
    const int w = m_pImage->Width(), h = m_pImage->Height();
    const CRectRot<double>& rr = m_RectRot;
    CPt2D<double> c[4];
    rr.Corner(c);
    // The centre line joins the middles of two opposite sides of the rotated box. Adding 0.5 and
    // cutting puts its ends on whole pixels.
    const CPt2D<double> m0 = MidPoint(c[0], c[1]), m1 = MidPoint(c[2], c[3]);
    const CLine2D<double> centre(std::trunc(m0.x + 0.5), std::trunc(m0.y + 0.5), std::trunc(m1.x + 0.5),
                                 std::trunc(m1.y + 0.5));
    std::vector<CPt2D<double>> edges;
    std::vector<CLine2D<double>> scans;
    // The last argument before the outputs is the rounded height over gap plus one, so that both
    // ends count: height 100 and gap 10 give 11.
    ScanLineEdges<float>(m_pImage->Data(), w, h, CRect<int>(0, 0, w, h), centre, 0, m_fThreshold, m_nScanLength / 2,
                         static_cast<int>(rr.width + 0.5), static_cast<int>(rr.height / m_nGap + 1.5), &edges,
                         &scans);
    if (m_bShowLines)
        for (const CLine2D<double>& s : scans)
            m_Results.Add(Result(new CLineDisp(s, kBlue, false), kBlue));
    if (m_bShowPoints && !edges.empty())
        AddEdgePoints(&m_Results, edges, h);
    if (!edges.empty()) {
        // The image diagonal bounds the distance between two pixels, and the search range for rho
        // is built from it. A 300 * 400 image has d = 500, a range of 0 to 1000 and 300 steps; max
        // keeps at least one step for tiny images. The angle covers 270 degrees in 135 steps of 2
        // degrees.
        const double d = std::sqrt(double(w) * w + double(h) * h);
        double theta = 0, rho = 0;
        if (HoughLine<double>(edges.data(), int(edges.size()), -kHalfPi, kPi, 135, 0, 2 * d,
                              std::max(1, static_cast<int>(0.3 * 2 * d)), &theta, &rho) > 0) {
            CLine2D<double> clipped;
            // The line is given by its normal direction and distance, so it has no ends; it is cut
            // to the upright box around the search area and dropped if it misses that box.
            if (IntsecLnRc<double>(std::cos(theta), std::sin(theta), rho, rr.BoundingRect(), &clipped))
                m_Results.Add(Result(new CLineDisp(clipped, kGreen, false), kGreen));
        }
    }
    UniteResults(m_Results, redraw);
}

CShape* CLineDet::Clone() const { return new CLineDet(*this); }

bool CLineDet::Draw(wxDC* dc, CPt2D<int> origin, double sx, double sy)
{
    CRectRotDisp::Draw(dc, origin, sx, sy);
    // Drawn after the outline, so the results lie on top of it.
    CShape::Draw(m_Results.Members(), m_Results.GetLayerTable(), dc, origin, sx, sy);
    return true;
}

void CLineDet::WriteDXF(std::ofstream& out, double height, int colour, const std::vector<SLayer>& layers)
{
    CRectRotDisp::WriteDXF(out, height, colour, layers);
    CShape::WriteDXF(out, m_Results.Members(), layers, height);
}

bool CLineDet::WriteEPS(std::ofstream& out)
{
    CRectRotDisp::WriteEPS(out);
    CShape::WriteEPS(out, m_Results.Members());
    return true;
}

bool CLineDet::WriteSHP(std::ofstream& out)
{
    CRectRotDisp::WriteSHP(out);
    // The results follow the outline as a group of their own between the two markers.
    out << "BEGIN_GROUP\n";
    CShape::WriteSHP(out, m_Results.Members());
    out << "END_GROUP\n";
    // The qualified call bypasses the group's own WriteSHP and writes just its CShape part, as the
    // members have already been written above.
    m_Results.CShape::WriteSHP(out);
    return true;
}

void CLineDet::WriteSVG(std::ofstream& out)
{
    CRectRotDisp::WriteSVG(out);
    for (CShape* s : m_Results.Members()) s->WriteSVG(out);
}

void CLineDet::OnKeyDown(CRect<double>* redraw) { DetectLine(redraw); }

void CLineDet::OnMouseDrag(const CPt2D<double>& p, const CPt2D<double>& prev, EMSMode* mode, CRect<double>* redraw)
{
    // The box is moved first, then searched, so the results belong to the new position.
    CRectRotDisp::OnMouseDrag(p, prev, mode, redraw);
    DetectLine(redraw);
}

// ---------------------------------------------------------------------------------------------
// CCircleDet

CCircleDet::CCircleDet(const CFltImg* image, const CCircle<double>& circle, const SColor& colour)
    : CCircleDisp(circle, colour, true), m_pImage(image)
{
    SetSolidBK(false);
    // Other than the solid results, like the box of the line detector.
    SetLineStyle(1);
    Detect(nullptr);
}

void CCircleDet::GetDisplayPara(bool* showPoints, bool* showLines) const
{
    *showPoints = m_bShowPoints;
    *showLines = m_bShowLines;
}

void CCircleDet::SetDisplayPara(bool showPoints, bool showLines)
{
    // Takes effect at the next Detect, since nothing is rebuilt here.
    m_bShowPoints = showPoints;
    m_bShowLines = showLines;
}

void CCircleDet::GetDetectionPara(int* scanLength, int* gap, float* threshold) const
{
    *scanLength = m_nScanLength;
    *gap = m_nGap;
    *threshold = m_fThreshold;
}

void CCircleDet::SetDetectionPara(int scanLength, int gap, float threshold)
{
    ClampPara(scanLength, gap, threshold, &m_nScanLength, &m_nGap, &m_fThreshold);
    Detect(nullptr);
}

// Scans outwards along rays between 0.4 of the radius and the circle itself, gathers the edge
// points of all rays, and fits an ellipse if asked for, or else a circle. The shown rays and
// points are by-products: hiding them does not change the fit.
void CCircleDet::Detect(CRect<double>* redraw)
{
    UniteResults(m_Results, redraw);
    m_Results.Clear();
    if (!m_pImage || m_pImage->IsEmpty())
        return;
    const int w = m_pImage->Width(), h = m_pImage->Height();
    const CCircle<double>& circle = GetCircle();
    const CPt2D<double> c = circle.centre;
    const double r = circle.radius, s = m_nScanLength;

    // Shows the inner limit of the search. It belongs to the results, so it is replaced on each
    // run and follows the circle when that is dragged or resized.
    CCircleDisp* inner = Result(new CCircleDisp(CCircle<double>(c, 0.4 * r), GetColor(), false), GetColor());
    inner->SetSolidBK(false);
    inner->SetLineStyle(1);
    m_Results.Add(inner);

    // The ray reaches half a scan length past both limits: radius 100 and scan length 11 give 34.5
    // to 105.5 from the centre.
    CLine2D<double> scan(c.x + 0.4 * r - s / 2, c.y, c.x + r + s / 2, c.y);
    // 1.4 * pi * r is the circumference at 0.7 of the radius, halfway between the limits, so
    // neighbouring rays are about one gap apart there. Radius 100 and gap 10 give 43 rays; small
    // circles still get 3.
    const int n = std::max(3, static_cast<int>(1.4f * float(kPi) * float(r) / float(m_nGap)));
    std::vector<CPt2D<int>> all, found;
    for (int i = 0; i < n; ++i) {
        // Turned in place before use, so the last of the n steps brings the ray back to its
        // starting direction.
        scan.Rotate(kTwoPi / n, c);
        if (m_bShowLines)
            m_Results.Add(Result(new CLineDisp(scan, kBlue, false), kBlue));
        // Rounded for the search only; scan keeps its exact ends, as rounding errors would
        // otherwise build up over the turns.
        const CLine2D<int> ends(MeasureRoundHalfAway(scan.start.x), MeasureRoundHalfAway(scan.start.y), MeasureRoundHalfAway(scan.end.x),
                                MeasureRoundHalfAway(scan.end.y));
        if (FindProfileEdges<float>(m_pImage->Data(), w, h, CRect<int>(0, 0, w, h), ends, 0, m_fThreshold,
                                    m_nScanLength / 2, &found) > 0)
            all.insert(all.end(), found.begin(), found.end());
    }
    if (m_bShowPoints && !all.empty()) {
        std::vector<CPt2D<double>> pts;
        for (const CPt2D<int>& p : all) pts.emplace_back(p.x, p.y);
        AddEdgePoints(&m_Results, pts, h);
    }
    bool fitted = false;
    if (m_bEllipse && !all.empty()) {
        double k[5];
        CEllipse<double> e;
        // Both the fit and the conversion of its coefficients can fail. fitted then stays false
        // and the circle search below takes over.
        if (FitEllipse<int>(all.data(), int(all.size()), k) && e.SetEqu(k)) {
            CEllipseDisp* shape = Result(new CEllipseDisp(e, kGreen, false), kGreen);
            shape->SetSolidBK(false);
            m_Results.Add(shape);
            fitted = true;
        }
    }
    if (!fitted && !all.empty()) {
        // The centre window is 0.6 r wide in x and y, and the radius range from 0.4 r to r is as
        // long, so one step count gives cells of about 2 pixels in all three: radius 100 gives 30
        // steps over 60 pixels.
        const int steps = static_cast<int>(0.6 * r) / 2;
        CPt2D<double> centre;
        double radius = 0;
        if (HoughCircle<int>(all.data(), int(all.size()), c.x - 0.3 * r, c.x + 0.3 * r, steps, c.y - 0.3 * r,
                             c.y + 0.3 * r, steps, 0.4 * r, r, steps, &centre, &radius) > 0) {
            CCircleDisp* shape = Result(new CCircleDisp(CCircle<double>(centre, radius), kGreen, false), kGreen);
            // Result has set a solid background, which would hide the image inside the circle.
            shape->SetSolidBK(false);
            m_Results.Add(shape);
        }
    }
    // Second call of the pair, now for the new results, including the inner circle when nothing
    // was found.
    UniteResults(m_Results, redraw);
}

CShape* CCircleDet::Clone() const { return new CCircleDet(*this); }

bool CCircleDet::Draw(wxDC* dc, CPt2D<int> origin, double sx, double sy)
{
    CCircleDisp::Draw(dc, origin, sx, sy);
    CShape::Draw(m_Results.Members(), m_Results.GetLayerTable(), dc, origin, sx, sy);
    return true;
}

void CCircleDet::WriteDXF(std::ofstream& out, double height, int colour, const std::vector<SLayer>& layers)
{
    CCircleDisp::WriteDXF(out, height, colour, layers);
    CShape::WriteDXF(out, m_Results.Members(), layers, height);
}

bool CCircleDet::WriteEPS(std::ofstream& out)
{
    CCircleDisp::WriteEPS(out);
    CShape::WriteEPS(out, m_Results.Members());
    return true;
}

bool CCircleDet::WriteSHP(std::ofstream& out)
{
    CCircleDisp::WriteSHP(out);
    out << "BEGIN_GROUP\n";
    CShape::WriteSHP(out, m_Results.Members());
    out << "END_GROUP\n";
    // As in the line detector, just the CShape part of the group is written after its members.
    m_Results.CShape::WriteSHP(out);
    return true;
}

void CCircleDet::WriteSVG(std::ofstream& out)
{
    CCircleDisp::WriteSVG(out);
    for (CShape* s : m_Results.Members()) s->WriteSVG(out);
}

void CCircleDet::OnKeyDown(CRect<double>* redraw) { Detect(redraw); }

void CCircleDet::OnMouseDrag(const CPt2D<double>& p, const CPt2D<double>& prev, EMSMode* mode, CRect<double>* redraw)
{
    // The circle is changed first, because Detect reads its centre and radius afresh.
    CCircleDisp::OnMouseDrag(p, prev, mode, redraw);
    Detect(redraw);
}

}  // namespace QOR
