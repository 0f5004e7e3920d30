// The phase-map rules of the metrology commands without a window.
#include "VY/VYCommandIds.h"
#include "VY/VYMetroMaps.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include <fftw3.h>
#include <wx/filename.h>
#include <wx/intl.h>

#include "Display/FFTRecon.h"
#include "Display/FltImg.h"
#include "Foundation/Token.h"
#include "Geom2D/Rect.h"
#include "Image/Img2D.h"
#include "Image/Img3D.h"
#include "Image/ImgHistogram.h"
#include "Image/ImgStatistics.h"
#include "Segment/Deflectometry.h"
#include "Segment/PhaseUnwrap.h"
#include "Segment/SurfaceFit.h"
#include "Shape/DispMgr.h"
#include "VY/VYMetroLogic.h"

// Collects every batch image of exactly w x h, in batch order, and unwraps them together into dst.
// Returns the number of maps used; on 0 dst has not been written. Entries that fail to load or
// differ in size are passed over, so the caller can compare the result with the count it expected.
int VYMultiFrequencyUnwrap(QOR::CImgBatch* batch, int w, int h, double amplification, float* dst)
{
    if (!batch || !dst || w < 1 || h < 1)
        return 0;
    const int selected = batch->GetSel();
    std::vector<QOR::CImg2D<float>> levels;
    QOR::CFltImg scratch;
    bool noMemory = false;
    for (int i = 0; i < batch->GetCount(); ++i) {
        QOR::CDispMgr shapes;
        batch->SetSel(i);
        if (batch->GetFltImg(&scratch, &shapes, nullptr) != 1 || scratch.IsEmpty() || scratch.Width() != w ||
            scratch.Height() != h)
            continue;
        try {
            // The scratch image is loaded again for the next entry, so each level needs its own
            // copy of the pixels.
            QOR::CImg2D<float> level;
            level.Alloc(w, h, 0.0f);
            const float* from = scratch.Data();
            float* to = level.Ptr();
            for (size_t k = 0, n = size_t(w) * size_t(h); k < n; ++k)
                to[k] = from[k];
            levels.push_back(std::move(level));
        } catch (const std::bad_alloc&) {
            noMemory = true;
            break;
        }
    }
    // The loop moved the selection; it is put back before the early return for lack of memory or
    // maps.
    batch->SetSel(selected);
    if (noMemory || levels.empty())
        return 0;
    // The pointers are gathered only once levels is complete, since a growing vector relocates its
    // images. They are valid as long as levels is left alone.
    std::vector<const float*> pointers;
    for (const QOR::CImg2D<float>& level : levels)
        pointers.push_back(level.Ptr());
    const QOR::CRect<int> region(0, 0, w, h);
    QOR::ImgPhaseUnwrapping_MF(pointers.data(), w, h, region, dst, w, h, region, int(pointers.size()),
                               amplification);
    return int(pointers.size());
}

namespace {

// The fitted coefficients in the order 1, x, y, x^2, xy, y^2, looked up by their exponents.
bool MetroMapsQuadric(const std::vector<double>& c, const std::vector<int>& xe, const std::vector<int>& ye,
                      double out[6])
{
    // Searching by exponent pair makes the result independent of the order in which the fit lists
    // its terms: slot 3, for x^2, takes the coefficient whose exponents are (2, 0). A missing term
    // fails the whole lookup, and out may then be partly filled.
    const int wanted[6][2] = {{0, 0}, {1, 0}, {0, 1}, {2, 0}, {1, 1}, {0, 2}};
    for (int t = 0; t < 6; ++t) {
        bool found = false;
        for (size_t k = 0; k < c.size() && k < xe.size() && k < ye.size(); ++k)
            if (xe[k] == wanted[t][0] && ye[k] == wanted[t][1]) {
                out[t] = c[k];
                found = true;
                break;
            }
        if (!found)
            return false;
    }
    return true;
}

}  // namespace

// Fits a quadric to each of the two reference maps and stores six coefficients for ref1, then six
// for ref2. Both fits must succeed before anything is copied, so a false result leaves
// coefficients unchanged.
bool VYReferenceCoefficients(const float* ref1, const float* ref2, int w, int h, double coefficients[12])
{
    if (!ref1 || !ref2 || w < 1 || h < 1)
        return false;
    const QOR::CRect<int> region(0, 0, w, h);
    std::vector<double> fitted;
    std::vector<int> xe, ye;
    double c[6] = {}, e[6] = {};
    if (!QOR::ImgFitPolynomialSurf(ref1, w, h, region, 2, 1, &fitted, &xe, &ye) || !MetroMapsQuadric(fitted, xe, ye, c))
        return false;
    fitted.clear();
    if (!QOR::ImgFitPolynomialSurf(ref2, w, h, region, 2, 1, &fitted, &xe, &ye) || !MetroMapsQuadric(fitted, xe, ye, e))
        return false;
    // MetroMapsQuadric delivers 1, x, y, x^2, xy, y^2, while this array runs x^2, y^2, xy, x, y, 1
    // for each reference. VYPhaseToHeight passes it on by position, so a change of order here must
    // be matched in MetroMapsMapping.
    const double order[12] = {c[3], c[5], c[4], c[1], c[2], c[0], e[3], e[5], e[4], e[1], e[2], e[0]};
    for (int k = 0; k < 12; ++k)
        coefficients[k] = order[k];
    return true;
}

namespace {

// Expects p to hold 12 values in the order VYReferenceCoefficients writes them, and object and dst
// to hold w x h floats each.
void MetroMapsMapping(const float* object, int w, int h, const double* p, float* dst)
{
    const QOR::CRect<int> region(0, 0, w, h);
    QOR::ImgPhaseMapping(object, w, h, region, dst, w, h, region, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7],
                         p[8], p[9], p[10], p[11]);
}

}  // namespace

// Fits the references anew on each call. VYBatchMappingWork instead takes finished coefficients,
// so a batch can share one fit among its entries.
bool VYPhaseToHeight(const float* ref1, const float* ref2, const float* object, int w, int h, float* dst)
{
    double coefficients[12];
    if (!object || !dst || !VYReferenceCoefficients(ref1, ref2, w, h, coefficients))
        return false;
    MetroMapsMapping(object, w, h, coefficients, dst);
    return true;
}

namespace {

QOR::CToken MetroMapsTokens(const wxString& answer)
{
    QOR::CToken token;
    token.SetString(answer.ToStdString());
    return token;
}

}  // namespace

// Reads pixel, wavelength, first distance, second distance and frame count from the first row of
// tokens. Everything goes into a local record first, so a refused answer leaves *params as it was.
bool VYHoloParamsFromText(const wxString& answer, SVYHoloParams* params)
{
    const QOR::CToken token = MetroMapsTokens(answer);
    SVYHoloParams p;
    p.fPixel = token.ToFloat(0, 0);
    p.fWavelength = token.ToFloat(0, 1);
    // Distances are kept at 1000 times the number typed: 25 is stored as 25000. The second
    // distance may be 0, but the first may not, as VYHoloSingle reconstructs at it.
    p.fDistance1 = token.ToFloat(0, 2) * 1000;
    p.fDistance2 = token.ToFloat(0, 3) * 1000;
    // The frame count is not tested here; VYHoloSeriesDistances answers a count below 2 with an
    // empty list.
    p.nFrames = token.ToInt(0, 4);
    // Not-a-number fails every comparison: refused like 0.
    if (!(p.fPixel > 0) || !(p.fWavelength > 0) || !(p.fDistance1 != 0) || !std::isfinite(p.fPixel) ||
        !std::isfinite(p.fWavelength) || !std::isfinite(p.fDistance1) || !std::isfinite(p.fDistance2))
        return false;
    *params = p;
    return true;
}

std::vector<float> VYHoloSeriesDistances(const SVYHoloParams& params)
{
    std::vector<float> distances;
    if (params.nFrames < 2)
        return distances;
    // Both ends are included, hence the division by one less than the count: 10000 to 20000 in 5
    // frames steps by 2500. The early return above keeps the divisor from being 0.
    const float step = (params.fDistance2 - params.fDistance1) / float(params.nFrames - 1);
    for (int i = 0; i < params.nFrames; ++i)
        distances.push_back(params.fDistance1 + float(i) * step);
    return distances;
}

namespace {

// The complex working buffer: FFTW's complex type is two floats.
bool MetroHoloReconstruct(const float* holo, int w, int h, const SVYHoloParams& params, bool farField, float distance,
                          std::vector<fftwf_complex>* buffer)
{
    const size_t n = size_t(w) * size_t(h);
    try {
        // A buffer of the right size is kept, so a series allocates once for all its distances.
        // Otherwise a new vector is swapped in, and if its allocation fails the old buffer is
        // still intact.
        if (buffer->size() != n) {
            std::vector<fftwf_complex> fresh(n);
            buffer->swap(fresh);
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    // A reused buffer still holds the previous distance's values, so it is cleared before each
    // reconstruction.
    for (fftwf_complex& c : *buffer)
        c[0] = c[1] = 0.0f;
    if (farField)
        QOR::DH_FarField(holo, buffer->data(), w, h, params.fPixel, params.fWavelength, distance);
    else
        QOR::DH_NearField(holo, buffer->data(), w, h, params.fPixel, params.fWavelength, distance);
    return true;
}

// The far-field output position of buffer pixel (x, y): quadrants swapped.
size_t MetroHoloSwapped(int x, int y, int w, int h)
{
    // Moves each index on by half the size, rounded up, and wraps round: for w = 4 columns 0, 1,
    // 2, 3 go to 2, 3, 0, 1, and for w = 5 column 0 goes to 3. The mapping is one to one, so each
    // output pixel is written exactly once.
    const int sx = (x + w - w / 2) % w, sy = (y + h - h / 2) % h;
    return size_t(sy) * size_t(w) + size_t(sx);
}

}  // namespace

// Reconstructs at the first distance only and splits the complex result into magnitude and angle.
// Both outputs must hold w x h floats; they are not written when the arguments are refused or
// memory runs out.
bool VYHoloSingle(const float* holo, int w, int h, const SVYHoloParams& params, bool farField, float* intensity,
                  float* phase)
{
    if (!holo || !intensity || !phase || w < 1 || h < 1)
        return false;
    std::vector<fftwf_complex> buffer;
    if (!MetroHoloReconstruct(holo, w, h, params, farField, params.fDistance1, &buffer))
        return false;
    const double count = double(w) * double(h);
    // The factor depends on the pixel count: for 1024 x 1024 the far field is divided by 1024 and
    // the near field by 1048576. VYHoloSeries uses the same factors, so its values agree with
    // these before they become bytes.
    const float scale = float(farField ? std::sqrt(1.0 / count) : 1.0 / count);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const fftwf_complex& c = buffer[size_t(y) * size_t(w) + size_t(x)];
            const size_t at = farField ? MetroHoloSwapped(x, y, w, h) : size_t(y) * size_t(w) + size_t(x);
            intensity[at] = std::hypot(c[0], c[1]) * scale;
            // The angle lies within -pi .. pi and needs no scale, since a positive factor does not
            // change it.
            phase[at] = std::atan2(c[1], c[0]);
        }
    // Only the far-field intensity is clamped; the phase stays as computed.
    if (farField)
        QOR::ImgClampExtreme(intensity, w, h, QOR::CRect<int>(0, 0, w, h), 0.0, 0.01, static_cast<float*>(nullptr),
                             static_cast<float*>(nullptr));
    return true;
}

// Writes one 8-bit slice of w x h per distance, so volume must hold as many slices as
// VYHoloSeriesDistances returns. With fewer than two frames there is nothing to do and the result
// is true. After an abort or a failed allocation the slices finished so far remain in volume.
bool VYHoloSeries(const float* holo, int w, int h, const SVYHoloParams& params, bool farField,
                  unsigned char* volume, const std::function<bool(int)>& progress)
{
    if (!holo || !volume || w < 1 || h < 1)
        return false;
    const size_t n = size_t(w) * size_t(h);
    float minimum = 0, maximum = 0;
    QOR::ImgMinMax(holo, w, h, QOR::CRect<int>(0, 0, w, h), &minimum, &maximum);
    // The grey scale comes from the hologram's own range, not from each reconstruction, so
    // brightness can be compared between slices.
    const float range = (maximum - minimum) * (farField ? 0.5f : 0.9f);
    const double count = double(w) * double(h);
    const float scale = float(farField ? std::sqrt(1.0 / count) : 1.0 / count);
    const std::vector<float> distances = VYHoloSeriesDistances(params);
    std::vector<fftwf_complex> buffer;
    for (size_t i = 0; i < distances.size(); ++i) {
        if (progress && !progress(int(i)))
            return false;
        // A series may cross 0: -10000 to 10000 in 5 frames has 0 in the middle. That slice is not
        // written and keeps what the caller put there, while later slices keep their positions.
        if (distances[i] == 0)
            continue;
        if (!MetroHoloReconstruct(holo, w, h, params, farField, distances[i], &buffer))
            return false;
        unsigned char* slice = volume + i * n;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const fftwf_complex& c = buffer[size_t(y) * size_t(w) + size_t(x)];
                const float v = std::hypot(c[0], c[1]) * scale;
                // A flat hologram has no range: every value is then at or beyond it.
                double level = 0;
                // With a hologram of 0 .. 200 the far-field range is 100, so a value of 50 gives
                // 127.5 + 0.5 = level 128 and anything above 100 gives 255.
                if (farField)
                    level = v > range ? 255.0 : (range > 0 ? std::trunc(v * 255.0 / range + 0.5) : 0.0);
                else if (v <= minimum)
                    level = 0;
                else
                    level = v >= range || !(range > 0) ? 255.0 : std::trunc((v - minimum) * 255.0 / range + 0.5);
                // Converting a floating-point value outside the byte's range is undefined in C++,
                // so the level is limited first.
                const unsigned char byte = static_cast<unsigned char>(std::clamp(level, 0.0, 255.0));
                slice[farField ? MetroHoloSwapped(x, y, w, h) : size_t(y) * size_t(w) + size_t(x)] = byte;
            }
    }
    return true;
}

// Writes one wrapped or unwrapped map per entry, chosen by the command id. Every path returns
// true: an entry without an image is passed over silently, and lack of memory is recorded on the
// entry instead of in the result.
bool VYBatchPhaseWork(int id, SVYBatchEntry& entry)
{
    if (entry.loaded != 1 || !entry.image || entry.image->IsEmpty())
        return true;
    const QOR::CFltImg& src = *entry.image;
    const int w = src.Width(), h = src.Height();
    const QOR::CRect<int> region(0, 0, w, h);
    QOR::CImg2D<float> out, quality;
    try {
        out.Alloc(w, h, 0.0f);
        quality.Alloc(w, h, 0.0f);
    } catch (const std::bad_alloc&) {
        entry.Error(wxGetTranslation("Insufficient memory."));
        return true;
    }
    switch (id) {
    case EVYCmd::BatchMetroPWUnw0:
        VYWrapPhase(src.Data(), out.Ptr(), size_t(w) * size_t(h));
        break;
    case EVYCmd::BatchMetroPWUnw1:
        QOR::ImgPhaseUnwrapping_LToR(src.Data(), w, h, region, out.Ptr(), w, h, region);
        break;
    case EVYCmd::BatchMetroPWUnw2:
        // The quality-guided unwrapping reads the map computed here, so this call has to come
        // first. The other two commands leave quality unused.
        QOR::ImgPhaseGradVar(src.Data(), w, h, region, quality.Ptr(), w, h, region);
        QOR::ImgPhaseUnwrapping_QG(src.Data(), w, h, region, quality.Ptr(), w, h, region, out.Ptr(), w, h, region);
        break;
    default:
        // An id outside the three commands leaves before the save, so no file of zeros is written.
        return true;
    }
    const wxString path = entry.OutPath(wxEmptyString, wxEmptyString, "flt", false);
    entry.Wrote(out.Save(path.wc_str()), path);
    return true;
}

// Takes the number of maps per group and the amplification, in that order: "3 8" gives n = 3 and m
// = 8. Both outputs stay untouched when either value is refused.
bool VYMultiFrequencyParams(const wxString& answer, int* n, int* m)
{
    const QOR::CToken token = MetroMapsTokens(answer);
    const int count = token.ToInt(0, 0), amplification = token.ToInt(0, 1);
    if (count < 1 || amplification < 2)
        return false;
    *n = count;
    *m = amplification;
    return true;
}

// Called once per entry in batch order, it gathers copies in group until there are n, then unwraps
// them into one file. True means the entry was taken into the group, or completed it and its
// output was attempted; false means it could not be used.
bool SVYMultiFrequencyRun::Work(SVYBatchEntry& entry)
{
    // The run passes over entries that do not load: a gap in the indices is such an entry.
    const bool gap = entry.index != lastIndex + 1;
    // Updated before any return, so one missing index counts as a gap once: after 0, 1, 3 the
    // entry 3 is refused, while 4 follows on normally.
    lastIndex = entry.index;
    if (gap || entry.loaded != 1 || !entry.image || entry.image->IsEmpty())
        return false;
    QOR::CFltImg& img = *entry.image;
    const int w = img.Width(), h = img.Height();
    // The first map of a group fixes the size the others must have; an empty group accepts any
    // size.
    if (!group.empty() && (group.front().Width() != w || group.front().Height() != h)) {
        entry.Error(wxGetTranslation("Different-sized image skipped."));
        return false;
    }
    try {
        QOR::CImg2D<float> level;
        level.Alloc(w, h, 0.0f);
        std::copy(img.Data(), img.Data() + size_t(w) * size_t(h), level.Ptr());
        group.push_back(std::move(level));
    } catch (const std::bad_alloc&) {
        entry.Error(wxGetTranslation("Insufficient memory."));
        return false;
    }
    if (int(group.size()) < n)
        return true;
    std::vector<const float*> levels;
    for (const QOR::CImg2D<float>& level : group)
        levels.push_back(level.Ptr());
    QOR::CImg2D<float> out;
    try {
        out.Alloc(w, h, 0.0f);
    } catch (const std::bad_alloc&) {
        entry.Error(wxGetTranslation("Insufficient memory."));
        return false;
    }
    const QOR::CRect<int> region(0, 0, w, h);
    QOR::ImgPhaseUnwrapping_MF(levels.data(), w, h, region, out.Ptr(), w, h, region, int(levels.size()), double(m));
    // Emptied so that the next entry starts a new group. The levels pointers refer to these images
    // and must not be used after this.
    group.clear();
    // The path comes from the entry that completed the group: with n = 3, entries 0, 1 and 2 yield
    // one file named through entry 2.
    const wxString path = entry.OutPath(wxEmptyString, wxEmptyString, "flt", false);
    entry.Wrote(out.Save(path.wc_str()), path);
    return true;
}

// Applies one set of coefficients to each entry of size w x h. Other sizes are passed over without
// an error line or a file, and the result is true in every case.
bool VYBatchMappingWork(const double coefficients[12], int w, int h, SVYBatchEntry& entry)
{
    if (entry.loaded != 1 || !entry.image || entry.image->Width() != w || entry.image->Height() != h)
        return true;
    QOR::CImg2D<float> out;
    try {
        out.Alloc(w, h, 0.0f);
    } catch (const std::bad_alloc&) {
        entry.Error(wxGetTranslation("Insufficient memory."));
        return true;
    }
    MetroMapsMapping(entry.image->Data(), w, h, coefficients, out.Ptr());
    const wxString path = entry.OutPath(wxEmptyString, wxEmptyString, "flt", false);
    entry.Wrote(out.Save(path.wc_str()), path);
    return true;
}

// A set takes 2 * n entries, and only complete sets are listed: a count of 20 with n = 4 gives 0
// and 8, as a set at 16 would need 24 entries. The 64-bit arithmetic keeps 2 * n and the running
// start from overflowing.
std::vector<int> VYDeflectSetStarts(int count, int n)
{
    std::vector<int> starts;
    if (n < 1)
        return starts;
    const long long set = 2LL * n;
    for (long long s = 0; s + set <= count; s += set)
        starts.push_back(int(s));
    return starts;
}

// The type has the same range as the five outputs of VYDeflectometrySet: type 1 with k = 3 gives
// "Y_3.flt" in folder. A type outside 0 .. 4 gives an empty string rather than reading past the
// prefixes.
wxString VYDeflectOutputName(const wxString& folder, int type, int k)
{
    static const char* const prefixes[5] = {"X_", "Y_", "Min_", "Max_", "Gau_"};
    if (type < 0 || type > 4)
        return wxString();
    wxFileName name(folder, wxString::Format("%s%d.flt", prefixes[type], k));
    return name.GetFullPath();
}

// Loads 2 * n consecutive entries into one stack and computes five maps from it. The out array is
// changed only when the result is Ok.
EVYDeflectSet VYDeflectometrySet(QOR::CImgBatch* batch, int first, int n, bool known, float step,
                                 QOR::CImg2D<float> out[5])
{
    if (!batch || n < 1 || first < 0)
        return EVYDeflectSet::Short;
    const int selected = batch->GetSel();
    QOR::CImg3D<float> stack;
    QOR::CFltImg scratch;
    int w = 0, h = 0, count = 0;
    bool noMemory = false;
    for (int i = first; i < first + 2 * n && i < batch->GetCount(); ++i) {
        QOR::CDispMgr shapes;
        batch->SetSel(i);
        // Unlike VYComputePhase, this stops at the first unusable or odd-sized entry. An image's
        // place in the stack decides its role, so skipping one would move all later images; the
        // set is reported as Short instead.
        if (batch->GetFltImg(&scratch, &shapes, nullptr) != 1 || scratch.IsEmpty())
            break;
        if (count == 0) {
            w = scratch.Width();
            h = scratch.Height();
        } else if (scratch.Width() != w || scratch.Height() != h) {
            break;
        }
        try {
            stack.AddXYImg(scratch.Data(), w, h);
        } catch (const std::bad_alloc&) {
            noMemory = true;
            break;
        }
        ++count;
    }
    batch->SetSel(selected);
    if (noMemory)
        return EVYDeflectSet::NoMemory;
    if (count < 2 * n)
        return EVYDeflectSet::Short;
    QOR::CImg2D<float> result[5];
    std::vector<float> shifts(static_cast<size_t>(n), 0.0f);
    try {
        for (QOR::CImg2D<float>& r : result)
            r.Alloc(w, h, 0.0f);
    } catch (const std::bad_alloc&) {
        return EVYDeflectSet::NoMemory;
    }
    // Only n shifts are made for the 2 * n images: step, 2 * step and so on after an initial 0.
    for (int i = 0; i < n; ++i)
        shifts[size_t(i)] = float(i) * step;
    float* outputs[5];
    for (int k = 0; k < 5; ++k)
        outputs[k] = result[k].Ptr();
    const QOR::CRect<int> region(0, 0, w, h);
    QOR::ImgDeflectometry(stack.Ptr(), w, h, region, outputs, w, h, region, known, shifts.data(), n, 4, true);
    for (int k = 0; k < 5; ++k)
        out[k] = std::move(result[k]);
    return EVYDeflectSet::Ok;
}
