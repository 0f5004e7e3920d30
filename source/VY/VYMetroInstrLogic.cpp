/*
 * Does the computing behind the instrument and visual-hull commands without opening windows.
 * Answers are parsed into parameter records, and plain buffers are then projected, back projected,
 * carved or scaled with them. The two phase series get their maps through a callback, unwrap the
 * difference from a reference, save it, and return the paths written and failed and how the run
 * ended. The RMS series returns values and log lines instead. The parsers and VYHullRows have to
 * come first, because the functions that use the parameters do not check them again.
 */
#include "VY/VYCommandIds.h"
#include "VY/VYMetroInstrLogic.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include <wx/filename.h>
#include <wx/intl.h>

#include "Display/FltImg.h"
#include "Filter/VisualHull.h"
#include "Foundation/Binder.h"
#include "Foundation/FieldRule.h"
#include "Foundation/Token.h"
#include "Geom2D/Rect.h"
#include "Image/ImgStatistics.h"
#include "Image/PixelArith.h"
#include "Shape/DispMgr.h"
#include "VY/VYAcquisition.h"
#include "VY/VYMetroFieldLogic.h"
#include "VY/VYTool.h"
#include "VY/VYToolGeom.h"

namespace {

const double kVYInstrPi = 3.141592653589793;

wxString VYSeriesName(const wxString& folder, const char* stem, int k)
{
    // Stem "UWP" and k = 3 give UWP_3.flt in the folder.
    return wxFileName(folder, wxString::Format("%s_%d", stem, k), "flt").GetFullPath();
}

void VYSeriesSave(const QOR::CImg2D<float>& img, const wxString& path, SVYSeriesRun* run)
{
    // A failed save is noted and the series goes on, so the caller can list the missing files at
    // the end.
    if (img.Save(path.wc_str()))
        run->written.push_back(path);
    else
        run->failed.push_back(path);
}

bool VYSeriesMap(const FVYSeriesPhase& phase, QOR::CImgBatch* batch, int first, int w, int h,
                 QOR::CImg2D<float>* map)
{
    // The size is part of success: the callers loop over w times h pixels without looking at the
    // map's own size.
    return phase(batch, first, map) && map->Width() == w && map->Height() == h;
}

}  // namespace

// Takes the reference from the map, then filters and unwraps the difference. Returns false for an
// empty map or a reference of another size, and leaves the output alone then.
bool VYSeriesPhaseDifference(const QOR::CImg2D<float>& ref, const QOR::CImg2D<float>& map,
                             QOR::CImg2D<float>* unwrapped)
{
    const int w = map.Width(), h = map.Height();
    if (map.IsEmpty() || ref.Width() != w || ref.Height() != h)
        return false;
    const QOR::CRect<int> region(0, 0, w, h);
    // The blend writes into its second image, so it works on a copy and the caller's map stays
    // intact. VYSubtractPhaseMaps relies on this when it keeps the map as its next reference.
    QOR::CImg2D<float> d(map), wrapped;
    QOR::ImgBlend(ref.Ptr(), w, h, region, d.Ptr(), w, h, region, -1.0, 1.0);
    VYFilteredPhaseDifference(&d, &wrapped, unwrapped);
    return true;
}

// Sums the unwrapped differences between the maps of the second batch and one reference map from
// the first, in groups of ten, and saves each full group. Ten steps of 4 images, starting at
// entries 0 to 36, make Group_1. Groups saved before a stop or a failure stay listed in the
// result.
SVYSeriesRun VYAveragePhaseMaps(QOR::CImgBatch* before, QOR::CImgBatch* after, int w, int h, int steps,
                                const wxString& folder, const FVYSeriesPhase& phase,
                                const FVYSeriesProgress& progress)
{
    SVYSeriesRun run;
    QOR::CImg2D<float> ref, map, diff, group;
    // A step count below 1 is refused first, because the loop below would never advance with it.
    // The reference comes from entry 0 of the first batch.
    if (steps < 1 || !VYSeriesMap(phase, before, 0, w, h, &ref)) {
        run.end = EVYSeriesEnd::PhaseFailed;
        return run;
    }
    for (int m = 0; m < after->GetCount(); m += steps) {
        // The callback gets the index of the image in the batch, not the number of the map.
        if (!progress(m)) {
            run.end = EVYSeriesEnd::Aborted;
            break;
        }
        if (!VYSeriesMap(phase, after, m, w, h, &map) || !VYSeriesPhaseDifference(ref, map, &diff)) {
            run.end = EVYSeriesEnd::PhaseFailed;
            break;
        }
        // k numbers the maps from 0. The sum starts again at k = 0, 10, 20 and is saved at k = 9,
        // 19, 29, so a last group of fewer than ten maps writes no file.
        const int k = m / steps;
        if (k % 10 == 0)
            group.Alloc(w, h, 0.0f);
        const size_t n = size_t(w) * size_t(h);
        for (size_t i = 0; i < n; ++i)
            group.Ptr()[i] += diff.Ptr()[i];
        if ((k + 1) % 10 == 0) {
            // The sum of ten is not divided by ten beforehand; this factor is the only scaling it
            // gets.
            VYScaleFloats(group.Ptr(), n, kVYNmPerRadianOfTen);
            VYSeriesSave(group, VYSeriesName(folder, "Group", (k + 1) / 10), &run);
        }
    }
    return run;
}

// Saves the change between neighbouring maps, not the change since the first one. With 4 steps, 12
// images give three maps and two files: UWP_1 from maps 0 and 1, UWP_2 from maps 1 and 2.
SVYSeriesRun VYSubtractPhaseMaps(QOR::CImgBatch* batch, int w, int h, int steps, const wxString& folder,
                                 const FVYSeriesPhase& phase, const FVYSeriesProgress& progress)
{
    SVYSeriesRun run;
    if (steps < 1) {
        run.end = EVYSeriesEnd::PhaseFailed;
        return run;
    }
    QOR::CImg2D<float> ref, map, diff;
    for (int m = 0; m < batch->GetCount(); m += steps) {
        if (!progress(m)) {
            run.end = EVYSeriesEnd::Aborted;
            break;
        }
        if (!VYSeriesMap(phase, batch, m, w, h, &map)) {
            run.end = EVYSeriesEnd::PhaseFailed;
            break;
        }
        // The first map has nothing before it, so it only becomes the reference and no file
        // numbered 0 is written.
        if (m == 0) {
            ref.Swap(map);
            continue;
        }
        // VYSeriesMap has already checked both maps against w and h, so their sizes agree here.
        VYSeriesPhaseDifference(ref, map, &diff);
        // The current map becomes the next reference without a copy, and the old reference's
        // buffer is left to be filled again. This has to follow the difference, which still needs
        // the old reference.
        ref.Swap(map);
        VYScaleFloats(diff.Ptr(), size_t(w) * size_t(h), kVYNmPerRadian);
        VYSeriesSave(diff, VYSeriesName(folder, "UWP", m / steps), &run);
    }
    return run;
}

size_t VYMaskCount(const float* mask, size_t n)
{
    size_t count = 0;
    for (size_t i = 0; i < n; ++i)
        if (mask[i] > 0)
            ++count;
    return count;
}

// Spread of the masked pixels about their own mean, not about zero: the values 1 and 3 have mean 2
// and give 1. The count must come from VYMaskCount on the same mask and length; with a count of 0
// it returns false and leaves rms unset.
bool VYMaskRMS(const float* img, const float* mask, size_t n, size_t count, float* rms)
{
    if (count == 0)
        return false;
    float sum = 0;
    for (size_t i = 0; i < n; ++i)
        if (mask[i] > 0)
            sum += img[i];
    const float mean = sum / float(count);
    float sq = 0;
    for (size_t i = 0; i < n; ++i)
        if (mask[i] > 0) {
            const float d = img[i] - mean;
            sq += d * d;
        }
    *rms = std::sqrt(sq / float(count));
    return true;
}

// Evaluates the batch entries under one mask and adds the standard deviation of the results when
// there are at least two. The batch selection moves during the run and is put back at the end,
// after a stop too.
SVYRMSRun VYSeriesRMS(QOR::CImgBatch* batch, const float* mask, int mw, int mh,
                      const std::function<bool(int index, const wxString& name)>& progress)
{
    SVYRMSRun run;
    // Negative dimensions count as 0, so they lead to an empty mask and the early return instead
    // of a huge size_t.
    const size_t n = size_t(std::max(mw, 0)) * size_t(std::max(mh, 0));
    const size_t count = mask ? VYMaskCount(mask, n) : 0;
    if (count == 0) {
        // The mean would divide by zero: nothing is evaluated.
        run.log.push_back({true, wxString(wxGetTranslation("RMS error")) + ": " +
                                     wxGetTranslation("no pixel in the mask")});
        return run;
    }
    const int selected = batch->GetSel();
    QOR::CFltImg scratch;
    for (int i = 0; i < batch->GetCount(); ++i) {
        batch->SetSel(i);
        if (!progress(i, wxFileName(batch->GetFullPath()).GetFullName())) {
            run.aborted = true;
            break;
        }
        QOR::CDispMgr shapes;
        if (batch->GetFltImg(&scratch, &shapes, nullptr) != 1)
            continue;
        // The mask is indexed pixel by pixel along with the image, so both must have the same
        // size.
        if (scratch.Width() != mw || scratch.Height() != mh) {
            run.log.push_back({true, wxGetTranslation("Different-sized image skipped.")});
            continue;
        }
        float rms = 0;
        VYMaskRMS(scratch.Data(), mask, n, count, &rms);
        // The values are packed without gaps while the log line carries the batch index: if entry
        // 1 is skipped, entry 2 is logged as RMS 2 but stored as the second value.
        run.values.push_back(rms);
        run.log.push_back({false, wxString::Format("RMS %d: %g", i, double(rms))});
    }
    batch->SetSel(selected);
    if (run.values.size() >= 2) {
        const int m = int(run.values.size());
        // The values are passed as an image one row high and m wide.
        const double sd = QOR::ImgStdDev(run.values.data(), m, 1, QOR::CRect<int>(0, 0, m, 1));
        run.log.push_back({false, wxString::Format("StdDev: %g", sd)});
    }
    return run;
}

int VYOvrinForwardId(int id)
{
    switch (id) {
    case EVYCmd::OvrinForward1:
    case EVYCmd::OvrinForward2:
    case EVYCmd::OvrinForward3:
        return EVYCmd::MetroAcqPiezoBJ;
    case EVYCmd::OvrinForward4:
        return EVYCmd::MetroDIC;
    default:
        return 0;
    }
}

// Finds the factor that turns phase into deformation. Only the result Ok writes k, so after
// Cancelled or WrongRange the caller's value is unchanged.
EVYPtoD VYPhaseToDeformationFactor(int id, const std::wstring& answer, float* k)
{
    if (id == EVYCmd::OvrinPtoD2) {
        *k = kVYNmPerRadian;
        return EVYPtoD::Ok;
    }
    if (wxString(answer).Trim().Trim(false).empty())
        return EVYPtoD::Cancelled;
    const QOR::CToken t = VYAnswerTokens(wxString(answer));
    // The angle between the beams lies strictly between 0 and 180 degrees (at either end the
    // factor is infinite); the distance is a finite length above 0. The factor made of them must
    // be a finite number other than 0, or the map would be filled with nothing useful.
    static constexpr QOR::SFieldRule kAngle =
        QOR::FieldBetween(0, QOR::EFieldBound::Open, 180, QOR::EFieldBound::Open, 90, nullptr);
    static constexpr QOR::SFieldRule kDistance = QOR::FieldAbove(0, 1, nullptr);
    double numbers[2] = {0, 0};
    float factor = 0;
    if (id == EVYCmd::OvrinPtoD1) {
        if (!QOR::ReadRuledNumbers(t, 0, {kAngle}, numbers))
            return EVYPtoD::WrongRange;
        const float radians = float(numbers[0] * kVYInstrPi / 180);
        // An angle of 30 degrees has a sine of 0.5 and doubles the factor; 90 degrees leaves it at
        // kVYNmPerRadian.
        factor = kVYNmPerRadian / std::sin(radians);
    } else {
        if (!QOR::ReadRuledNumbers(t, 0, {kAngle, kDistance}, numbers))
            return EVYPtoD::WrongRange;
        const double cosine = std::cos(numbers[0] * kVYInstrPi / 180);
        // For the answer 10 10 the cosine is about 0.985, the first quotient about 0.0000427, and
        // the factor about 0.00000427 after the division by the distance.
        factor = float(0.000532 / ((1 + cosine) * 2 * kVYInstrPi)) / float(numbers[1]);
    }
    if (!std::isfinite(factor) || factor == 0)
        return EVYPtoD::WrongRange;
    *k = factor;
    return EVYPtoD::Ok;
}

void VYScaleFloats(float* values, size_t n, float k)
{
    for (size_t i = 0; i < n; ++i)
        values[i] *= k;
}

// Reads steps, start voltage, increment, repeats and lag in that order. The output is written only
// when they all pass, so a refused answer leaves it as it was.
bool VYConRecordParse(const std::wstring& answer, SVYConRecord* out)
{
    const QOR::CToken t = VYAnswerTokens(wxString(answer));
    SVYConRecord p;
    p.steps = t.ToInt(0, 0);
    p.start = t.ToFloat(0, 1);
    p.increment = t.ToFloat(0, 2);
    p.repeats = t.ToInt(0, 3);
    p.lagSeconds = t.ToFloat(0, 4);
    // The comparison is written as a negation because NaN fails every comparison and so is refused
    // too. Infinity passes it and is caught by isfinite.
    if (p.repeats <= 0 || p.steps < 2 || !(p.start >= 0) || !std::isfinite(p.start))
        return false;
    if (!(p.lagSeconds >= 0 && p.lagSeconds <= kVYConRecordMaxLag) || !std::isfinite(p.increment))
        return false;
    // Every step's voltage goes to the piezo driver or its companion program.
    if (!VYStepsFit(kVYQuillVolts, p.start, p.increment, p.steps))
        return false;
    *out = p;
    return true;
}

// Copies a record accepted by VYConRecordParse into the acquisition settings and splits the chosen
// path into folder, group name and extension. A lag of 1.5 s is stored as 1500 ms, and a name
// without an extension gets bmp.
void VYConRecordFill(const SVYConRecord& p, const wxString& path, CVYFrame* frame, SAcqInfo* info)
{
    const wxFileName name(path);
    info->nCycles = p.repeats;
    info->nTimeLag = int(p.lagSeconds * 1000);
    info->nSteps = p.steps;
    info->strFolder = name.GetPath();
    info->strGroup = name.GetName();
    info->strExt = name.GetExt().empty() ? wxString("bmp") : name.GetExt();
    info->pCamFrame = frame;
    info->fStart = p.start;
    info->fIncrement = p.increment;
    info->nKind = 5;
}

bool VYHullRows(double stepDegrees, int* rows)
{
    if (!(stepDegrees > 0))
        return false;
    // Rounds to the nearest whole row: a step of 16 degrees gives 11.25 and so 11 rows, at 0 to
    // 160 degrees. Rounding up never reaches 180: a step of 7 gives 26 rows and ends at 175.
    const double n = std::floor(180 / stepDegrees + 0.5);
    // Tested while still a double, because a tiny step gives a number too large for int. A step
    // above 360 degrees rounds to 0 rows and is refused.
    if (!(n >= 1 && n <= kVYHullMaxRows))
        return false;
    *rows = int(n);
    return true;
}

// Checks nothing itself. The meaning of value depends on the command: the projections take it as
// the angular step, the back projections as the start angle, both in degrees.
SVYHullParams VYHullParse(const std::wstring& answer)
{
    const QOR::CToken t = VYAnswerTokens(wxString(answer));
    SVYHullParams p;
    p.threshold = t.ToFloat(0, 0);
    p.direction = t.ToInt(0, 1);
    p.value = t.ToDouble(0, 2);
    return p;
}

void VYHullProject(const float* img, int w, int h, const SVYHullParams& p, int rows, QOR::CImg2D<float>* out)
{
    const int wp = std::max(w, h);
    out->Alloc(wp, rows, 0.0f);
    const QOR::CRect<int> src(0, 0, w, h), dst(0, 0, wp, rows);
    const double step = p.value * kVYInstrPi / 180;
    // The comparisons are strict, so with threshold 127 a pixel of 127 is no object in either
    // direction. Any direction below 1 takes the second branch, which is why the handlers refuse 0
    // beforehand.
    if (p.direction >= 1)
        QOR::ImgRadonVH(img, w, h, src, out->Ptr(), wp, rows, dst,
                        QOR::bind2nd(std::greater<float>(), p.threshold), 0.0, step, 255.0f);
    else
        QOR::ImgRadonVH(img, w, h, src, out->Ptr(), wp, rows, dst,
                        QOR::bind2nd(std::less<float>(), p.threshold), 0.0, step, 255.0f);
}

void VYHullBackproject(const float* proj, int w, int n, const SVYHullParams& p, QOR::CImg2D<float>* out)
{
    out->Alloc(w, w, 0.0f);
    // One angle per projection row, beginning at the start angle in value. The vector has to stay
    // alive until the back projection below returns, as only its pointer is passed.
    const std::vector<double> angles = VYCTAngles(n, p.value);
    const QOR::CRect<int> src(0, 0, w, n), dst(0, 0, w, w);
    if (p.direction >= 1)
        QOR::ImgBackprojVH(proj, w, n, src, out->Ptr(), w, w, dst,
                           QOR::bind2nd(std::greater<float>(), p.threshold), angles.data(), 255.0f);
    else
        QOR::ImgBackprojVH(proj, w, n, src, out->Ptr(), w, w, dst,
                           QOR::bind2nd(std::less<float>(), p.threshold), angles.data(), 255.0f);
}

// The low 8 bits of the threshold read as an int; a value beyond the int range reads as 0.
static unsigned char VYHullByte(float threshold)
{
    // Both limits are excluded because 2147483647 rounds up to 2147483648 as a float, which no
    // longer fits an int. NaN fails the test as well and gives 0.
    if (!(threshold > -2147483648.0f && threshold < 2147483647.0f))
        return 0;
    // The fraction is cut off first, so 127.9 gives 127. Values outside 0 to 255 wrap: 300 gives
    // 44 and -1 gives 255.
    return static_cast<unsigned char>(static_cast<int>(threshold) & 0xff);
}

// Byte version of VYHullProject for one slice of a volume. It allocates nothing: the caller
// provides out with wp times rows bytes, and wp must be the longer side of the slice as there.
void VYHullProject8(const unsigned char* slice, int w, int h, const SVYHullParams& p, int rows, unsigned char* out,
                    int wp)
{
    const unsigned char t = VYHullByte(p.threshold);
    const QOR::CRect<int> src(0, 0, w, h), dst(0, 0, wp, rows);
    const double step = p.value * kVYInstrPi / 180;
    const unsigned char value = 200;
    if (p.direction >= 1)
        QOR::ImgRadonVH(slice, w, h, src, out, wp, rows, dst, QOR::bind2nd(std::greater<unsigned char>(), t), 0.0,
                        step, value);
    else
        QOR::ImgRadonVH(slice, w, h, src, out, wp, rows, dst, QOR::bind2nd(std::less<unsigned char>(), t), 0.0,
                        step, value);
}

// Byte version of VYHullBackproject. The caller provides out with w times w bytes, and n is the
// number of projection rows.
void VYHullBackproject8(const unsigned char* proj, int w, int n, const SVYHullParams& p, unsigned char* out)
{
    const unsigned char t = VYHullByte(p.threshold);
    const std::vector<double> angles = VYCTAngles(n, p.value);
    const QOR::CRect<int> src(0, 0, w, n), dst(0, 0, w, w);
    const unsigned char value = 200;
    if (p.direction >= 1)
        QOR::ImgBackprojVH(proj, w, n, src, out, w, w, dst, QOR::bind2nd(std::greater<unsigned char>(), t),
                           angles.data(), value);
    else
        QOR::ImgBackprojVH(proj, w, n, src, out, w, w, dst, QOR::bind2nd(std::less<unsigned char>(), t),
                           angles.data(), value);
}

bool VYCarveParse(const std::wstring& answer, SVYCarveParams* out)
{
    const QOR::CToken t = VYAnswerTokens(wxString(answer));
    // The numbers are read by position, so one missing or extra number would shift the meaning of
    // those after it. The count must match exactly.
    if (t.TokenCount(0) != 14)
        return false;
    SVYCarveParams p;
    p.threshold = t.ToFloat(0, 0);
    p.direction = t.ToInt(0, 1);
    p.axis = QOR::CPt2D<double>(t.ToDouble(0, 2), t.ToDouble(0, 3));
    p.startDegrees = t.ToDouble(0, 4);
    p.box = QOR::CCube<double>(t.ToDouble(0, 5), t.ToDouble(0, 6), t.ToDouble(0, 7), t.ToDouble(0, 8),
                               t.ToDouble(0, 9), t.ToDouble(0, 10));
    p.W = t.ToInt(0, 11);
    p.H = t.ToInt(0, 12);
    p.D = t.ToInt(0, 13);
    // The dimensions are divisors in VYCarveSpacing and factors in VYCarveVoxels, so 0 and
    // negative values are refused here.
    if (p.W <= 0 || p.H <= 0 || p.D <= 0)
        return false;
    *out = p;
    return true;
}

int64_t VYCarveVoxels(const SVYCarveParams& p)
{
    // Each factor is widened before multiplying: 2000 by 2000 by 2000 gives 8000000000, which an
    // int cannot hold.
    return int64_t(p.W) * int64_t(p.D) * int64_t(p.H);
}

void VYCarve(const float* img, int w, int h, unsigned char* vol, const SVYCarveParams& p, const double* camera,
             int k, int n)
{
    // The n views are spread evenly over 180 degrees and shifted by the start angle: view 9 of 36
    // with a start of 10 degrees lies at 45 + 10 = 55 degrees. The lower limit of 1 keeps n = 0
    // from dividing by zero.
    const double angle = k * kVYInstrPi / std::max(n, 1) + p.startDegrees * kVYInstrPi / 180;
    if (p.direction >= 1)
        QOR::ImgBackprojVH3D(img, w, h, vol, p.W, p.D, p.H, p.box, camera,
                             QOR::bind2nd(std::greater<float>(), p.threshold), p.axis, angle, 200);
    else
        QOR::ImgBackprojVH3D(img, w, h, vol, p.W, p.D, p.H, p.box, camera,
                             QOR::bind2nd(std::less<float>(), p.threshold), p.axis, angle, 200);
}

// Spacing follows the axes of the volume, not those of the box: the volume's y runs along the
// box's z and its z along the box's y. A box 20 wide, 20 high and 15 deep with 600, 600 and 450
// voxels gives 200 / 600 and 150 / 450, about 0.333 on each axis.
void VYCarveSpacing(const SVYCarveParams& p, double* sx, double* sy, double* sz)
{
    *sx = (p.box.x1 - p.box.x0) * 10 / p.W;
    *sy = (p.box.z1 - p.box.z0) * 10 / p.D;
    *sz = (p.box.y1 - p.box.y0) * 10 / p.H;
}
