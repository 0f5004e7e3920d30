// 3D > Filter and 3D > Geometry: mean, variance and Gauss filters of the window's volume, its
// labels, a filling from a clicked point, the boundary, the distance map and the watershed.
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <new>

#include <wx/busyinfo.h>
#include <wx/intl.h>
#include <wx/stopwatch.h>

#include "Filter/Convolution.h"
#include "Foundation/Binder.h"
#include "Foundation/SmallFunctions.h"
#include "Mesh/Cube.h"
#include "ShellDialogs.h"
#include "VY/VY3DFilter.h"
#include "VY/VYApp.h"
#include "VY/VYCommandIds.h"
#include "VY/VYFrame.h"
#include "VY/VYPrompts.h"
#include "VY/VYTool.h"
#include "Volume/VolumeCopy.h"
#include "Volume/VolumeDistance.h"
#include "Volume/VolumeFilter.h"
#include "Volume/VolumeLabeling.h"
#include "Volume/VolumeStatistics.h"
#include "Volume/VolumeWatershed.h"
#include "XAApp.h"

namespace {

// The box starts at the origin and its upper ends are exclusive, so a 4 x 3 x 2 volume gives x 0
// .. 3, y 0 .. 2 and z 0 .. 1. The functions below pass it for source and destination alike, which
// holds because both have the same size.
QOR::CCube<int> VY3DFilterBox(const QOR::CImg3D<unsigned char>& v)
{
    return QOR::CCube<int>(0, 0, 0, v.Width(), v.Height(), v.Depth());
}

// Each extent is widened before the product is taken, since the product can pass the range of int:
// 2048 x 2048 x 1024 is already 4294967296 voxels.
size_t VY3DFilterCount(const QOR::CImg3D<unsigned char>& v)
{
    return size_t(v.Width()) * size_t(v.Height()) * size_t(v.Depth());
}

// Shows 16-bit labels on the destination's bytes.
void VY3DFilterShowLabels(const std::vector<unsigned short>& labels, QOR::CImg3D<unsigned char>* dst)
{
    // The label count drives the loop, so dst must hold at least as many voxels as labels has
    // entries.
    unsigned char* out = dst->Ptr();
    for (size_t i = 0; i < labels.size(); ++i)
        out[i] = VY3DLabelByte(labels[i]);
}

// The signed distance map of src into dist (sized here).
bool VY3DFilterDistanceMap(const QOR::CImg3D<unsigned char>& src, int t, double ratio, std::vector<long>* dist)
{
    // An allocation that throws becomes a plain false, the same answer a failed transform gives,
    // so callers have one failure to handle.
    try {
        dist->assign(VY3DFilterCount(src), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    const QOR::CCube<int> box = VY3DFilterBox(src);
    const int w = src.Width(), h = src.Height(), d = src.Depth();
    // The bound predicate is "voxel > threshold byte": with t = 127 a voxel of 127 is background
    // and 128 is object.
    return QOR::ImgDistTrans3D(src.Ptr(), w, h, d, box, dist->data(), w, h, d, box,
                               QOR::binder2nd(std::greater<unsigned char>(), VY3DThresholdByte(t)), ratio);
}

}  // namespace

unsigned char VY3DThresholdByte(int t)
{
    // Conversion to unsigned is defined for negative values too: -12 wraps to 0xFFFFFFF4 and the
    // mask leaves 0xF4, which is 244.
    return static_cast<unsigned char>(static_cast<unsigned int>(t) & 0xffu);
}

unsigned char VY3DLabelByte(unsigned int label)
{
    // Taking 1 off before the remainder and adding it back keeps 0 out of the cycle: label 255
    // gives 254 % 255 + 1 = 255 and label 256 gives 255 % 255 + 1 = 1. Label 0 needs its own case,
    // because the unsigned 0 - 1 would wrap and come out as 1.
    return label == 0 ? 0 : static_cast<unsigned char>((label - 1) % 255 + 1);
}

std::vector<float> VY3DGaussKernel(int n)
{
    // A negative n gives an empty kernel; both loops then do nothing and no division takes place.
    std::vector<float> k(size_t(std::max(n, 0)));
    float sum = 0;
    for (int i = 0; i < n; ++i) {
        // The centre (n - 1) / 2 is an integer division. For n = 3 the offsets are -1, 0, 1; for n
        // = 4 they are -1, 0, 1, 2, so an even kernel reaches one step further on its high side.
        k[size_t(i)] = static_cast<float>(QOR::Gauss(i - (n - 1) / 2, double(n) * n / 18.4));
        sum += k[size_t(i)];
    }
    // Dividing by the sum makes the weights add up to 1 within float rounding, so an even region
    // keeps its brightness.
    for (float& v : k)
        v /= sum;
    return k;
}

double VY3DDistanceRatio(double xSpacing, double zSpacing)
{
    // The test guards the division: x 0.5 and z 2 give 4, while x 0 and z 2.8 give 2.8. Only the x
    // spacing is replaced.
    return zSpacing / (xSpacing > 0 ? xSpacing : 1.0);
}

// The same w, h, d and box describe both volumes, so dst must already have the size of src. A
// false from the library is passed on as NoMemory.
EVY3DResult VY3DMean(const QOR::CImg3D<unsigned char>& src, int n, QOR::CImg3D<unsigned char>* dst)
{
    const QOR::CCube<int> box = VY3DFilterBox(src);
    const int w = src.Width(), h = src.Height(), d = src.Depth();
    return QOR::ImgFltMean3D(src.Ptr(), w, h, d, box, dst->Ptr(), w, h, d, box, n, n, n) ? EVY3DResult::Done
                                                                                          : EVY3DResult::NoMemory;
}

// Works in two passes: the variances go into a 16-bit work volume first, because the scaling to
// bytes needs the largest of them before it can write the first voxel.
EVY3DResult VY3DVariance(const QOR::CImg3D<unsigned char>& src, int n, QOR::CImg3D<unsigned char>* dst)
{
    std::vector<unsigned short> var;
    try {
        var.assign(VY3DFilterCount(src), 0);
    } catch (const std::bad_alloc&) {
        return EVY3DResult::NoMemory;
    }
    const QOR::CCube<int> box = VY3DFilterBox(src);
    const int w = src.Width(), h = src.Height(), d = src.Depth();
    if (!QOR::ImgFltVariance3D(src.Ptr(), w, h, d, box, var.data(), w, h, d, box, n, n, n))
        return EVY3DResult::NoMemory;
    const unsigned short top = QOR::ImgMax3D(var.data(), w, h, d, box);
    // The lower limit of 1 keeps the range 0 .. half from being empty. A flat volume has top 0, so
    // half becomes 1 and the whole result is 0; with top 1000 half is 500, and a variance of 250
    // comes out near the middle of the byte range.
    const unsigned short half = std::max<unsigned short>(static_cast<unsigned short>(top / 2), 1);
    QOR::ImgLinear3D<unsigned short, unsigned char>(var.data(), w, h, d, box, dst->Ptr(), w, h, d, box, 0, half, 0, 255);
    return EVY3DResult::Done;
}

void VY3DGauss(const QOR::CImg3D<unsigned char>& src, int n, QOR::CImg3D<unsigned char>* dst)
{
    const std::vector<float> k = VY3DGaussKernel(n);
    const int w = src.Width(), h = src.Height(), d = src.Depth();
    // The convolutions below work in place, so they run on a copy and src stays unchanged for the
    // caller.
    std::copy(src.Ptr(), src.Ptr() + VY3DFilterCount(src), dst->Ptr());
    const QOR::CRect<int> slice(0, 0, w, h);
    // Within a slice the x and y passes need no other slice, so each slice is finished on its own;
    // the offset is computed in size_t for large volumes.
    for (int z = 0; z < d; ++z) {
        unsigned char* p = dst->Ptr() + size_t(z) * size_t(w) * size_t(h);
        QOR::ImgConvX<unsigned char, float>(p, w, h, slice, k.data(), n);
        QOR::ImgConvY<unsigned char, float>(p, w, h, slice, k.data(), n);
    }
    // The z pass reads across slices, so it comes after the loop, when all of them have been
    // smoothed in x and y. It starts from the bytes the earlier passes stored.
    QOR::ImgConvZ(dst->Ptr(), w, h, d, VY3DFilterBox(src), k.data(), n);
}

// A return of -1 has two meanings, told apart by *memory: false when the label volume could not be
// allocated, true when the labelling itself gave up. VY3DFilterLabels relies on this to choose its
// message.
int VY3DLabel(const QOR::CImg3D<unsigned char>& src, int t, int connectivity, int minSize, int maxSize,
              QOR::CImg3D<unsigned char>* dst, bool* memory)
{
    *memory = true;
    std::vector<unsigned short> labels;
    try {
        labels.assign(VY3DFilterCount(src), 0);
    } catch (const std::bad_alloc&) {
        *memory = false;
        return -1;
    }
    const QOR::CCube<int> box = VY3DFilterBox(src);
    const int w = src.Width(), h = src.Height(), d = src.Depth();
    const int n = QOR::ImgLabeling3D(src.Ptr(), w, h, d, box, labels.data(), w, h, d, box,
                                     QOR::binder2nd(std::greater<unsigned char>(), VY3DThresholdByte(t)), connectivity,
                                     minSize, maxSize, nullptr, nullptr);
    // dst is written only after a successful count, so on either failure it keeps what it held.
    if (n >= 0)
        VY3DFilterShowLabels(labels, dst);
    return n;
}

// Works in place on vol. The low byte of f serves both as the value written and as the value the
// walls are compared with, so f = 300 fills with 44 and compares with 44.
void VY3DFill(QOR::CImg3D<unsigned char>* vol, int f, double boundary, int connectivity, int x, int y, int z)
{
    const QOR::CCube<int> box = VY3DFilterBox(*vol);
    const int w = vol->Width(), h = vol->Height(), d = vol->Depth();
    const unsigned char value = VY3DThresholdByte(f);
    const QOR::CPt3D<int> seed(x, y, z);
    // Only the sign of boundary matters; it picks the comparison. The fill value itself passes all
    // three (44 >= 44, 44 <= 44, 44 == 44), so a voxel that has been filled tests as a wall from
    // then on.
    if (boundary > 0)
        QOR::ImgFilling3D(vol->Ptr(), w, h, d, box, value, std::greater_equal<unsigned char>(), seed, connectivity);
    else if (boundary < 0)
        QOR::ImgFilling3D(vol->Ptr(), w, h, d, box, value, std::less_equal<unsigned char>(), seed, connectivity);
    else
        QOR::ImgFilling3D(vol->Ptr(), w, h, d, box, value, std::equal_to<unsigned char>(), seed, connectivity);
}

void VY3DBoundary(const QOR::CImg3D<unsigned char>& src, int t, QOR::CImg3D<unsigned char>* dst)
{
    const int w = src.Width(), h = src.Height(), d = src.Depth();
    // Only the listed points are written below, so the rest of dst has to be cleared first.
    std::fill(dst->Ptr(), dst->Ptr() + VY3DFilterCount(src), 0);
    std::vector<QOR::CPt3D<int>> points;
    QOR::ImgBoundaryUnordered3D(src.Ptr(), w, h, d, VY3DFilterBox(src),
                                QOR::binder2nd(std::greater<unsigned char>(), VY3DThresholdByte(t)), &points);
    // The order of the points doesn't matter, as each one gets the same value. The index runs x
    // fastest: in a volume 10 wide and 5 high the point (3, 2, 1) lands at 3 + 10 * (2 + 5 * 1) =
    // 73.
    for (const QOR::CPt3D<int>& p : points)
        dst->Ptr()[size_t(p.x) + size_t(w) * (size_t(p.y) + size_t(h) * size_t(p.z))] = 255;
}

EVY3DResult VY3DDistance(const QOR::CImg3D<unsigned char>& src, int t, double ratio, QOR::CImg3D<unsigned char>* dst)
{
    std::vector<long> dist;
    if (!VY3DFilterDistanceMap(src, t, ratio, &dist))
        return EVY3DResult::NoMemory;
    const QOR::CCube<int> box = VY3DFilterBox(src);
    const int w = src.Width(), h = src.Height(), d = src.Depth();
    long lo = 0, hi = 0;
    // The scale comes from this volume's own extremes, so grey levels can't be compared between
    // results. With lo = -100 and hi = 300 a distance of 0 lands at about a quarter of the byte
    // range; with other extremes it moves.
    QOR::ImgMinMax3D(dist.data(), w, h, d, box, &lo, &hi);
    QOR::ImgLinear3D<long, unsigned char>(dist.data(), w, h, d, box, dst->Ptr(), w, h, d, box, lo, hi, 0, 255);
    return EVY3DResult::Done;
}

int VY3DWatershed(const QOR::CImg3D<unsigned char>& src, int t, double ratio, int minVolume,
                  QOR::CImg3D<unsigned char>* dst, bool* memory)
{
    *memory = true;
    std::vector<long> dist;
    std::vector<unsigned short> labels;
    try {
        // Both work volumes are obtained before the watershed starts, and a failure of either sets
        // *memory to false and returns with dst untouched.
        labels.assign(VY3DFilterCount(src), 0);
    } catch (const std::bad_alloc&) {
        *memory = false;
        return -1;
    }
    if (!VY3DFilterDistanceMap(src, t, ratio, &dist)) {
        *memory = false;
        return -1;
    }
    const QOR::CCube<int> box = VY3DFilterBox(src);
    const int w = src.Width(), h = src.Height(), d = src.Depth();
    // Basins grow on the signed long distances rather than on the byte picture VY3DDistance makes,
    // so no depth is lost to scaling.
    const int n = QOR::ImgWatershed3D(dist.data(), w, h, d, box, labels.data(), w, h, d, box, 3, minVolume);
    if (n >= 0)
        VY3DFilterShowLabels(labels, dst);
    return n;
}

// The window's side.

namespace {

// Index in m_Text of the text that On3dGeomFilling gives to CreatePoint, followed by the command's
// caption in brackets.
constexpr int kVY3DFilterTextInputPoint = 6;

// The spacing of src handed down to dst.
void VY3DFilterHandDown(const QOR::CImg3D<unsigned char>& src, QOR::CImg3D<unsigned char>* dst)
{
    // The distance map, the watershed and the reports read the spacing from the window's volume,
    // so a result has to carry its source's values to be measured on the same scale.
    dst->SetXSpacing(src.XSpacing());
    dst->SetYSpacing(src.YSpacing());
    dst->SetZSpacing(src.ZSpacing());
}

// A finished result of src: the time text, the spacing of src and the display.
void VY3DFilterShow(const QOR::CImg3D<unsigned char>& src, CVYFrame* result, long long elapsed)
{
    // elapsed is in microseconds. The spacing is set before the display is updated.
    result->ToolTimeText(elapsed);
    VY3DFilterHandDown(src, &result->m_Img3D);
    result->UpdateDisp(true, 3);
}

// The threshold of Boundary and Distance map; false when the prompt was cancelled.
bool VY3DFilterAskThreshold(CVYFrame* frame, int id, int* threshold)
{
    // An empty answer counts as cancelled and leaves *threshold as it was. No range is checked
    // here, since the volume functions take the low byte of whatever was typed.
    const wxString answer = frame->ToolAsk(wxGetTranslation(kVYThresholdPrompt), frame->Caption(id), "127");
    if (answer.empty())
        return false;
    *threshold = VYAnswerTokens(answer).ToInt(0, 0);
    return true;
}

// Labeling and watershed into result: run(&memory) makes the labels under the busy notice and
// returns their count; then the labels are shown, or the memory box when memory ran out.
template <class Run>
void VY3DFilterLabels(CVYFrame* frame, CVYFrame* result, Run run)
{
    bool memory = true;
    int count = 0;
    long long elapsed = 0;
    {
        // The inner block limits the life of the busy notice, so it is gone before a message box
        // or the result comes up. The stopwatch ends with the block as well, so its time is read
        // inside.
        const auto busy = result->ToolBusy();
        wxStopWatch watch;
        count = run(&memory);
        elapsed = watch.TimeInMicro().GetValue();
    }
    // memory has to be tested before count: running out of memory also returns -1, which
    // Tool3DShowLabels would report as too many objects.
    if (!memory) {
        frame->ToolOutOfMemory(result);
        return;
    }
    frame->Tool3DShowLabels(result, count, elapsed);
}

}  // namespace

CVYFrame* CVYFrame::Tool3DResult(const wxString& title)
{
    // The result window gets the extents of this window's volume, as the functions above require.
    // The handlers stop when it comes back null.
    return ToolSizedResult(title, m_Img3D.Width(), m_Img3D.Height(), m_Img3D.Depth());
}

void CVYFrame::On3dFilter(wxCommandEvent& event)
{
    const int id = event.GetId();
    // One handler serves the mean, variance and Gauss commands. The range test relies on their ids
    // lying in a row with mean first and Gauss last; an id added between them would end up in the
    // Gauss branch below.
    if (id < EVYCmd::ThreeDFilterMean || id > EVYCmd::ThreeDFilterGauss || m_Img3D.IsEmpty())
        return;
    const wxString caption = Caption(id);
    const long n = VYGetNumber(wxGetTranslation("Enter filter size (2 ~ 31)."), wxGetTranslation("Filter size"), caption,
                               3, 2, 31, this);
    // -1 means cancelled and can't be mistaken for a size, as sizes run from 2 to 31. The result
    // window is made only after this, so cancelling leaves none behind.
    if (n == -1)
        return;
    CVYFrame* result = Tool3DResult(GetTitle() + caption);
    if (!result)
        return;
    QOR::CImg3D<unsigned char>& out = result->m_Img3D;
    long long elapsed = 0;
    {
        const auto busy = result->ToolBusy();
        wxStopWatch watch;
        // VY3DGauss returns no status, so its branch keeps this initial Done.
        EVY3DResult done = EVY3DResult::Done;
        if (id == EVYCmd::ThreeDFilterMean)
            done = VY3DMean(m_Img3D, int(n), &out);
        else if (id == EVYCmd::ThreeDFilterVariance)
            done = VY3DVariance(m_Img3D, int(n), &out);
        else
            VY3DGauss(m_Img3D, int(n), &out);
        elapsed = watch.TimeInMicro().GetValue();
        if (done == EVY3DResult::NoMemory) {
            ToolOutOfMemory(result);
            return;
        }
    }
    VY3DFilterShow(m_Img3D, result, elapsed);
}

// Labeling and watershed: the count text, the high-contrast colours, the spacing and the display.
void CVYFrame::Tool3DShowLabels(CVYFrame* result, int count, long long elapsed)
{
    if (count < 0) {
        // More labels than 16 bits hold: the library has said so on the error stream.
        ToolDiscard(result);
        ShellMessageBox(wxGetTranslation("Too many objects."), m_pApp->AppName(), wxOK | wxICON_ERROR, this);
        return;
    }
    // The stopwatch value is in microseconds and the text in milliseconds, cut off rather than
    // rounded: 2345678 shows as 2345ms.
    result->m_DispMgr.AddText(
        wxString::Format(wxGetTranslation("Time: %dms, %d objects"), static_cast<int>(elapsed / 1000), count));
    // The colour table and the spacing are set before UpdateDisp, so the first drawing already
    // uses them.
    result->m_FltImg.SetColorTable(13);
    VY3DFilterHandDown(m_Img3D, &result->m_Img3D);
    result->UpdateDisp(true, 3);
}

void CVYFrame::On3dGeomLabeling(wxCommandEvent& event)
{
    if (m_Img3D.IsEmpty())
        return;
    const wxString answer = ToolAsk(wxGetTranslation(kVYLabelingPrompt), Caption(event.GetId()), "127 1");
    if (answer.empty())
        return;
    const QOR::CToken t = VYAnswerTokens(answer);
    CVYFrame* result = Tool3DResult(wxGetTranslation("Labeling"));
    if (!result)
        return;
    // The answer's numbers are, in order, threshold, connectivity, smallest and largest size.
    // Capturing by reference is fine here because the run ends before VY3DFilterLabels returns.
    VY3DFilterLabels(this, result, [&](bool* memory) {
        return VY3DLabel(m_Img3D, t.ToInt(0, 0), t.ToInt(0, 1), t.ToInt(0, 2), t.ToInt(0, 3), &result->m_Img3D, memory);
    });
}

void CVYFrame::On3dGeomFilling(wxCommandEvent& event)
{
    const int id = event.GetId();
    const wxString caption = Caption(id);
    QOR::CPt2D<int> seed;
    // The seed is used only after CreatePoint returns true; until then the handler ends here
    // without a prompt.
    if (!CreatePoint(id, m_pVYApp->m_Text[kVY3DFilterTextInputPoint] + " [" + caption + "]", &seed, false))
        return;
    EndCreateShape();
    if (m_Img3D.IsEmpty())
        return;
    const wxString answer = ToolAsk(wxGetTranslation(kVYFillingPrompt), caption, "127 1 1");
    if (answer.empty())
        return;
    const QOR::CToken t = VYAnswerTokens(answer);
    CVYFrame* result = Tool3DResult(wxGetTranslation("Filling"));
    if (!result)
        return;
    // The filling works in place, so it gets a copy and the window's own volume stays as it is.
    result->m_Img3D = m_Img3D;
    // A copy whose size differs from the source is taken as one that found no memory.
    if (result->m_Img3D.Size() != m_Img3D.Size()) {
        ToolOutOfMemory(result);
        return;
    }
    // The click gives only x and y; z is the slice on display, held inside the volume: slice 12 of
    // a 10-slice volume becomes 9. The emptiness test above keeps the upper limit from falling
    // below 0.
    const int z = std::clamp(m_nSlice, 0, m_Img3D.Depth() - 1);
    wxStopWatch watch;
    VY3DFill(&result->m_Img3D, t.ToInt(0, 0), t.ToDouble(0, 1), t.ToInt(0, 2), seed.x, seed.y, z);
    result->ToolTimeText(watch.TimeInMicro().GetValue());
    result->UpdateDisp(true, 3);
}

void CVYFrame::On3dGeomBoundary(wxCommandEvent& event)
{
    if (m_Img3D.IsEmpty())
        return;
    int threshold = 0;
    if (!VY3DFilterAskThreshold(this, event.GetId(), &threshold))
        return;
    CVYFrame* result = Tool3DResult(wxGetTranslation("Boundary"));
    if (!result)
        return;
    wxStopWatch watch;
    VY3DBoundary(m_Img3D, threshold, &result->m_Img3D);
    // The time is read as an argument, before VY3DFilterShow runs, so drawing the result isn't
    // counted.
    VY3DFilterShow(m_Img3D, result, watch.TimeInMicro().GetValue());
}

void CVYFrame::On3dGeomDistance(wxCommandEvent& event)
{
    if (m_Img3D.IsEmpty())
        return;
    int threshold = 0;
    if (!VY3DFilterAskThreshold(this, event.GetId(), &threshold))
        return;
    CVYFrame* result = Tool3DResult(wxGetTranslation("Distance map"));
    if (!result)
        return;
    EVY3DResult done = EVY3DResult::Done;
    long long elapsed = 0;
    {
        const auto busy = result->ToolBusy();
        wxStopWatch watch;
        // The z weight comes from this window's spacing, so slices set twice as far apart as the
        // pixels count double in the distances.
        done = VY3DDistance(m_Img3D, threshold, VY3DDistanceRatio(m_Img3D.XSpacing(), m_Img3D.ZSpacing()),
                            &result->m_Img3D);
        elapsed = watch.TimeInMicro().GetValue();
    }
    if (done == EVY3DResult::NoMemory) {
        ToolOutOfMemory(result);
        return;
    }
    VY3DFilterShow(m_Img3D, result, elapsed);
}

void CVYFrame::On3dGeomWatershed(wxCommandEvent& event)
{
    if (m_Img3D.IsEmpty())
        return;
    const wxString answer = ToolAsk(
        wxGetTranslation("Enter threshold and minimum volume.\n\nSegmented objects are guaranteed >= min "
                         "volume.\n\nExample: 127 900 (Pixels > 127 are object. min volume: 900)\n"),
        Caption(event.GetId()), "127 9000");
    if (answer.empty())
        return;
    const QOR::CToken t = VYAnswerTokens(answer);
    CVYFrame* result = Tool3DResult(wxGetTranslation("Watershed"));
    if (!result)
        return;
    // The second number is the minimum volume. The ratio is formed as in On3dGeomDistance, so both
    // commands work on the same distances for the same threshold.
    VY3DFilterLabels(this, result, [&](bool* memory) {
        return VY3DWatershed(m_Img3D, t.ToInt(0, 0), VY3DDistanceRatio(m_Img3D.XSpacing(), m_Img3D.ZSpacing()),
                             t.ToInt(0, 1), &result->m_Img3D, memory);
    });
}
