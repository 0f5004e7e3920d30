/*
 * Turns the answers of the phase-shifting dialog into parameters, stacks equally sized batch
 * images and runs the phase computation on the stack. The dialog helpers work towards an
 * SVYPhaseParams whose step is in radians; VYComputePhase reads it and, for an unknown step, may
 * write its estimate back. For a whole batch, the group starts give the first index of each
 * computation and the output names its three files. Images are loaded by moving the batch's
 * selection, which is shared state and has to be put back afterwards.
 */
#include "VY/VYMetroLogic.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "Display/FltImg.h"
#include "Geom2D/Rect.h"
#include "Image/Img3D.h"
#include "Segment/PhaseShift.h"
#include "Shape/DispMgr.h"
#include "VY/VYBatchLogic.h"

SVYPhaseParams VYPhaseParamsFromDialog(const wxString& angleText, int steps, bool known, bool background,
                                       bool modulation)
{
    SVYPhaseParams p;
    const std::string text = angleText.ToStdString();
    // strtod also accepts "inf" and "nan", so the finite test below turns these into a step of 0.
    const double degrees = std::strtod(text.c_str(), nullptr);
    p.nSteps = steps <= 2 ? 3 : steps;
    p.bKnownShift = known;
    p.fPhaseStep = static_cast<float>(std::isfinite(degrees) ? degrees * std::acos(-1.0) / 180 : 0.0);
    p.bBackground = background;
    p.bModulation = modulation;
    return p;
}

// With a known step, 12 entries give 3 .. 12 and 2 entries still give 3 .. 3, so the range never
// inverts. The other limits are the two counts VYComputePhase accepts for an unknown step.
void VYPhaseStepsRange(bool known, int entries, int* minSteps, int* maxSteps)
{
    if (known) {
        *minSteps = 3;
        *maxSteps = entries < 3 ? 3 : entries;
    } else {
        *minSteps = 4;
        *maxSteps = 5;
    }
}

wxString VYPhaseAngleText(float step)
{
    // The cast truncates, so adding 0.5 rounds: 1.5707964 becomes about 90.5 and shows as 90.
    return wxString::Format("%d", static_cast<int>(step * 180 / std::acos(-1.0) + 0.5));
}

EVYPhaseResult VYComputePhase(QOR::CImgBatch* batch, int first, SVYPhaseParams* params,
                              QOR::CImg2D<float>* out, int* elapsedMs)
{
    const int n = params->nSteps;
    // The unknown step is estimated by the four- and five-frame algorithms only.
    if (n < 3 || (!params->bKnownShift && n != 4 && n != 5))
        return EVYPhaseResult::WrongParameters;
    const int selected = batch->GetSel();
    QOR::CFltImg scratch;
    QOR::CImg3D<float> stack;
    std::vector<float> shifts(size_t(n), 0.0f);
    int w = 0, h = 0, count = 0;
    bool noMemory = false;
    for (int i = first < 0 ? 0 : first; i < batch->GetCount() && count < n; ++i) {
        QOR::CDispMgr shapes;
        batch->SetSel(i);
        if (batch->GetFltImg(&scratch, &shapes, nullptr) != 1 || scratch.IsEmpty())
            continue;
        if (count == 0) {
            w = scratch.Width();
            h = scratch.Height();
        } else if (scratch.Width() != w || scratch.Height() != h) {
            continue;
        }
        try {
            stack.AddXYImg(scratch.Data(), w, h);
        } catch (const std::bad_alloc&) {
            noMemory = true;
            break;
        }
        // The shift follows the count of stacked images, not the batch index, so a skipped entry
        // leaves no hole: a step of pi / 2 gives 0, pi / 2, pi and so on.
        shifts[size_t(count)] = static_cast<float>(count) * params->fPhaseStep;
        ++count;
    }
    // Restored ahead of the returns below, so failures also leave the selection as it was.
    batch->SetSel(selected);
    if (noMemory)
        return EVYPhaseResult::NoMemory;
    if (count < n)
        return EVYPhaseResult::NotEnoughImages;

    const bool extra = params->bBackground || params->bModulation;
    QOR::CImg2D<float> result[3];
    try {
        result[0].Alloc(w, h, 0.0f);
        if (extra) {
            result[1].Alloc(w, h, 0.0f);
            result[2].Alloc(w, h, 0.0f);
        }
    } catch (const std::bad_alloc&) {
        return EVYPhaseResult::NoMemory;
    }
    const QOR::CRect<int> region(0, 0, w, h);
    const auto start = std::chrono::steady_clock::now();
    float value = 0;
    if (extra)
        value = QOR::ImgPhaseShifting(stack.Ptr(), w, h, region, result[0].Ptr(), w, h, region, result[1].Ptr(), w,
                                      h, region, result[2].Ptr(), w, h, region, params->bKnownShift,
                                      shifts.data(), n);
    else
        value = QOR::ImgPhaseShifting(stack.Ptr(), w, h, region, result[0].Ptr(), w, h, region,
                                      params->bKnownShift, shifts.data(), n);
    const auto micro =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
    if (elapsedMs)
        *elapsedMs = static_cast<int>(micro / 1000);
    // A known step that does not determine the phase leaves a map of zeros: no result.
    if (params->bKnownShift && value == 0)
        return EVYPhaseResult::WrongParameters;
    if (!params->bKnownShift && value != 0)
        params->fPhaseStep = value;
    // Handed over only after the last failure return. If just one of background and modulation was
    // asked for, the other is computed too and dropped here.
    out[0].Swap(result[0]);
    if (params->bBackground)
        out[1].Swap(result[1]);
    if (params->bModulation)
        out[2].Swap(result[2]);
    return EVYPhaseResult::Ok;
}

std::vector<int> VYPhaseGroupStarts(int count, int n)
{
    std::vector<int> starts;
    if (n < 1)
        return starts;
    // The wide counter keeps s += n from overflowing near the largest int. A count of 10 with n =
    // 4 gives 0, 4, 8.
    for (long long s = 0; s < count; s += n)
        starts.push_back(static_cast<int>(s));
    return starts;
}

void VYPhaseOutputNames(const wxString& entry, const wxString& folder, wxString names[3])
{
    const char* prefixes[3] = {"WP_", "BK_", "MD_"};
    for (int k = 0; k < 3; ++k)
        names[k] = VYBatchOutputPath(entry, folder, wxString(), prefixes[k], wxString(), "flt");
}

// Brings values into -pi .. pi: 4.0 becomes about -2.283. Each value is read before its place is
// written, so src and dst may be the same array.
void VYWrapPhase(const float* src, float* dst, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        dst[i] = std::atan2(std::sin(src[i]), std::cos(src[i]));
}
