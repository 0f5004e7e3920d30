/*
 * Does the numerical work behind several metrology commands on plain image buffers, without
 * opening windows itself. Phase differences are smoothed as sine and cosine and then unwrapped,
 * batches are stacked into a volume, line-scan columns are collected and transposed, and image
 * correlation writes its maps to disk. Batch correlation reaches its caller's window only through
 * hooks. Functions that walk a batch move its selection to read the entries and put it back at the
 * end. Results mostly leave by swapping buffers into the caller's images, after the size checks
 * have passed.
 */
#include "VY/VYMetroFieldLogic.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>
#include <sstream>

#include <wx/filename.h>
#include <wx/intl.h>

#include "Display/FltImg.h"
#include "Filter/EdgeSearch.h"
#include "Filter/MeanFilter.h"
#include "Filter/Resize.h"
#include "Foundation/Report.h"
#include "Geom2D/Rect.h"
#include "Image/PixelArith.h"
#include "Segment/CorrelationStrain.h"
#include "Segment/Deflectometry.h"
#include "Segment/PhaseUnwrap.h"
#include "Shape/DispMgr.h"
#include "Shape/ShapeFileHeader.h"

// One 3 x 3 mean pass of img into spare, then the two swap.
static void FieldSmooth(QOR::CImg2D<float>* img, QOR::CImg2D<float>* spare)
{
    // The filter cannot be seen in img until the swap, which leaves the smoothed data in img and
    // the previous data in spare. Both must have the same size, because img's width and height
    // describe both buffers.
    const int w = img->Width(), h = img->Height();
    const QOR::CRect<int> region(0, 0, w, h);
    QOR::ImgFltMean(img->Ptr(), w, h, region, spare->Ptr(), w, h, region, 3, 3);
    img->Swap(*spare);
}

void VYFilteredPhaseDifference(QOR::CImg2D<float>* diff, QOR::CImg2D<float>* wrapped,
                               QOR::CImg2D<float>* unwrapped)
{
    const int w = diff->Width(), h = diff->Height();
    const size_t n = size_t(w) * size_t(h);
    const QOR::CRect<int> region(0, 0, w, h);
    QOR::CImg2D<float> s(w, h, 0.0f), c(w, h, 0.0f);
    // A plain mean fails across a phase jump: 3.1 and -3.1 average to 0, although both lie near
    // pi. Their sines cancel while their cosines stay near -1, so the angle comes out near pi.
    // This also folds differences beyond pi, so 5.0 returns as about -1.28.
    for (size_t i = 0; i < n; ++i) {
        s.Ptr()[i] = std::sin(diff->Ptr()[i]);
        c.Ptr()[i] = std::cos(diff->Ptr()[i]);
    }
    // From here on diff's values are no longer needed, so its buffer can take part in the swaps.
    // The caller must not read diff as a difference afterwards.
    for (int pass = 0; pass < 3; ++pass) {
        FieldSmooth(&s, diff);
        FieldSmooth(&c, diff);
    }
    QOR::CImg2D<float> phase(w, h, 0.0f);
    for (size_t i = 0; i < n; ++i)
        phase.Ptr()[i] = std::atan2(s.Ptr()[i], c.Ptr()[i]);
    // The quality map and the unwrapped phase reuse the sine and cosine buffers (both are
    // written whole).
    QOR::ImgPhaseGradVar(phase.Ptr(), w, h, region, s.Ptr(), w, h, region);
    QOR::ImgPhaseUnwrapping_QG(phase.Ptr(), w, h, region, s.Ptr(), w, h, region, c.Ptr(), w, h, region);
    wrapped->Swap(phase);
    unwrapped->Swap(c);
}

bool VYSpeckleDifference(const QOR::CImg2D<float>& before, const QOR::CImg2D<float>& after,
                         QOR::CImg2D<float>* wrapped, QOR::CImg2D<float>* unwrapped)
{
    const int w = before.Width(), h = before.Height();
    if (before.IsEmpty() || after.IsEmpty() || after.Width() != w || after.Height() != h)
        return false;
    const size_t n = size_t(w) * size_t(h);
    const QOR::CRect<int> region(0, 0, w, h);
    QOR::CImg2D<float> diff(w, h, 0.0f), w1, c;
    // The two blends build the difference in place: first 1 * after + 0 * diff, then -1 * before +
    // 1 * diff. With after 0.5 and before 2.0, diff holds -1.5.
    QOR::ImgBlend(after.Ptr(), w, h, region, diff.Ptr(), w, h, region, 1.0, 0.0);
    QOR::ImgBlend(before.Ptr(), w, h, region, diff.Ptr(), w, h, region, -1.0, 1.0);
    VYFilteredPhaseDifference(&diff, &w1, &c);
    // The unwrapped phase has no 2 pi jumps to protect, so it is averaged directly. diff is only
    // the spare buffer here.
    for (int pass = 0; pass < 50; ++pass)
        FieldSmooth(&c, &diff);
    // The earlier wrapped map is overwritten so that it matches the heavily smoothed phase. An
    // unwrapped 7.0 becomes about 0.717, which is 7.0 minus 2 pi.
    for (size_t i = 0; i < n; ++i)
        w1.Ptr()[i] = std::atan2(std::sin(c.Ptr()[i]), std::cos(c.Ptr()[i]));
    wrapped->Swap(w1);
    unwrapped->Swap(c);
    return true;
}

int VYStackBatch(QOR::CImgBatch* batch, int limit, int* w, int* h, QOR::CImg3D<float>* stack, bool* noMemory)
{
    *noMemory = false;
    // The loop selects each entry in order to read it, so the user's selection is remembered
    // first.
    const int selected = batch->GetSel();
    QOR::CFltImg scratch;
    int count = 0;
    // The limit counts stacked images, not visited entries: with limit 4 and one unreadable entry,
    // the loop goes on to a fifth entry.
    for (int i = 0; i < batch->GetCount() && (limit < 0 || count < limit); ++i) {
        QOR::CDispMgr shapes;
        batch->SetSel(i);
        if (batch->GetFltImg(&scratch, &shapes, nullptr) != 1 || scratch.IsEmpty())
            continue;
        // A zero or negative width or height means the size is still open. It is written back
        // through the pointers, so the caller learns it too.
        if (*w <= 0 || *h <= 0) {
            *w = scratch.Width();
            *h = scratch.Height();
        } else if (scratch.Width() != *w || scratch.Height() != *h) {
            continue;
        }
        try {
            stack->AddXYImg(scratch.Data(), *w, *h);
        } catch (const std::bad_alloc&) {
            *noMemory = true;
            // Leaving the loop rather than returning lets the selection be restored, and count
            // still covers the images stacked before memory ran out.
            break;
        }
        ++count;
    }
    batch->SetSel(selected);
    return count;
}

std::vector<float> VYDeflectShifts(int n, float step)
{
    // A negative n gives an empty list. With n = 3 and step 0.5 the shifts are 0, 0.5 and 1.0.
    std::vector<float> shifts(size_t(n < 0 ? 0 : n));
    for (int i = 0; i < n; ++i)
        shifts[size_t(i)] = static_cast<float>(i) * step;
    return shifts;
}

bool VYDeflectometry(const QOR::CImg3D<float>& stack, int w, int h, int n, float step,
                     QOR::CImg2D<float> maps[kVYCurvCount])
{
    // Two fringe sets of n frames each are needed, so n = 4 requires a depth of at least 8.
    if (n < 1 || w < 1 || h < 1 || stack.Depth() < 2 * n || stack.Width() != w || stack.Height() != h)
        return false;
    float* outputs[kVYCurvCount];
    for (int k = 0; k < kVYCurvCount; ++k) {
        // Each map gets a fresh zeroed buffer whatever size it had before. The output pointer must
        // be taken after the swap, since the swap replaces the buffer.
        QOR::CImg2D<float> zero(w, h, 0.0f);
        maps[k].Swap(zero);
        outputs[k] = maps[k].Ptr();
    }
    const std::vector<float> shifts = VYDeflectShifts(n, step);
    const QOR::CRect<int> region(0, 0, w, h);
    QOR::ImgDeflectometry(stack.Ptr(), w, h, region, outputs, w, h, region, true, shifts.data(), n, 4, true);
    return true;
}

SVYLineScanParams VYLineScanParse(const std::string& answer)
{
    // Missing tokens stay empty strings and convert to 0. The answer "12.5 0 3" gives contrast
    // 12.5, type 1, half-length 3 and index 0.
    std::istringstream in(answer);
    std::string tokens[4];
    for (auto& t : tokens)
        in >> t;
    SVYLineScanParams p;
    const double contrast = std::strtod(tokens[0].c_str(), nullptr);
    // strtod also accepts "inf" and "nan", and both are turned into 0 here.
    p.fContrast = std::isfinite(contrast) ? static_cast<float>(contrast) : 0.0f;
    auto readInt = [](const std::string& t) {
        // The value is limited to one million either way before it is narrowed from long to int.
        // Parsing stops at the first non-digit, so "3.7" reads as 3.
        const long v = std::strtol(t.c_str(), nullptr, 10);
        return static_cast<int>(v < -1000000 ? -1000000 : v > 1000000 ? 1000000 : v);
    };
    p.nType = readInt(tokens[1]);
    if (p.nType == 0)
        p.nType = 1;
    p.nHalfLength = readInt(tokens[2]);
    p.nIndex = readInt(tokens[3]);
    return p;
}

void VYLineScanColumn(const float* img, int w, int h, const SVYLineScanParams& p, std::vector<float>* values)
{
    std::vector<QOR::CPt2D<double>> points;
    QOR::ImgEdgeXSubpixel(img, w, h, QOR::CRect<int>(0, 0, w, h), p.fContrast, p.nType, p.nHalfLength, p.nIndex, 1,
                          &points);
    // The walk needs the points in ascending row order with at most one per row, because next
    // advances only when its point matches row j. A point at y = 3.6 belongs to row 4. Each row
    // adds exactly one value, which keeps every column h long for VYLineScanImage.
    size_t next = 0;
    for (int j = 0; j < h; ++j) {
        if (next < points.size() && static_cast<long long>(points[next].y + 0.5) == j) {
            values->push_back(static_cast<float>(points[next].x));
            ++next;
        } else {
            values->push_back(0.0f);
        }
    }
}

bool VYLineScanImage(const std::vector<float>& values, int h, QOR::CImg2D<float>* out)
{
    if (h < 1)
        return false;
    // The division drops an incomplete last column: 25 values with h = 10 give m = 2, and the last
    // five are ignored.
    const size_t m = values.size() / size_t(h);
    if (m < 1 || m > size_t(std::numeric_limits<int>::max()))
        return false;
    QOR::CImg2D<float> img(static_cast<int>(m), h, 0.0f);
    // Values lie column after column, while pixels lie row after row. With h = 10 and m = 2,
    // column 1 at row 3 reads values[13] and writes pixel index 7.
    for (size_t k = 0; k < m; ++k)
        for (size_t j = 0; j < size_t(h); ++j)
            img.Ptr()[j * m + k] = values[k * size_t(h) + j];
    out->Swap(img);
    return true;
}

void VYToShortSlice(const float* src, size_t n, short* dst)
{
    for (size_t i = 0; i < n; ++i) {
        const float v = src[i];
        // NaN is the only value unequal to itself and becomes 0. The limits are tested before the
        // cast because converting an out-of-range float to short is undefined. -3.7 becomes -3.
        dst[i] = !(v == v) ? short(0) : v >= 32767.0f ? short(32767) : v <= -32768.0f ? short(-32768)
                                                                                      : static_cast<short>(v);
    }
}

int VYDICSubsetSize(int w, int h)
{
    // Multiplying as double avoids integer overflow on large images. A 2000 x 2000 image gives 20,
    // while 640 x 480 gives 5 and is raised to 7.
    const int s = static_cast<int>(std::sqrt(double(w) * double(h)) / 100.0);
    return s < 7 ? 7 : s;
}

// The order must match the maps, low and high arrays in VYDICRun, where indices 0 and 1 are
// labelled in pixels and the rest in milli-strain.
const char* const kVYDICMapNames[5] = {"DispX", "DispY", "Dxx", "Dyy", "Shear"};

bool VYDICRun(const QOR::CFltImg& img1, QOR::CFltImg& img2, const QOR::CFltImg& mask, const wxString& folder,
              const wxString& suffix, QOR::CFltImg* target, QOR::CDispMgr* shapes,
              std::vector<wxString>* shapeFiles)
{
    const int w = img1.Width(), h = img1.Height();
    if (img1.IsEmpty() || img2.Width() != w || img2.Height() != h || mask.Width() != w || mask.Height() != h)
        return false;
    const int step = 10;
    std::vector<float> maps[5];
    float low[5] = {}, high[5] = {};
    if (!QOR::ImgDICStrain(img1.Data(), img2.Data(), mask.Data(), w, h, VYDICSubsetSize(w, h), step, 3, maps, low,
                           high))
        return false;
    // Integer division drops the remainder, so 645 x 480 gives a 64 x 48 grid. The size check
    // below keeps the resampling from reading past the map.
    const int gw = w / step, gh = h / step;
    if (maps[0].size() != size_t(gw) * size_t(gh) || gw < 1 || gh < 1)
        return false;
    // The picture of image 2 as its own display settings render it.
    const QOR::SDispPicture* under = img2.GetwxImage();
    // base stays empty if image 2 has no picture of the right size. The blending is then passed
    // over and the maps are saved without it.
    std::vector<unsigned char> base;
    if (under && under->IsOk() && under->width == w && under->height == h)
        base = under->rgb;
    // One image serves all five maps in turn, so its data, limits and picture are set again on
    // each pass.
    QOR::CFltImg out(w, h, 0.0f);
    const QOR::CRect<int> grid(0, 0, gw, gh), whole(0, 0, w, h);
    const size_t area = size_t(w) * size_t(h);
    for (int i = 0; i < 5; ++i) {
        if (maps[i].size() != size_t(gw) * size_t(gh))
            return false;
        QOR::ImgResize(maps[i].data(), gw, gh, grid, out.Data(), w, h, whole, 2);
        const wxString stem = folder + wxFILE_SEP_PATH + kVYDICMapNames[i] + suffix;
        if (!out.Save((stem + ".flt").ToStdWstring().c_str()))
            QOR::ReportError("VYDICRun", "Failed to save: " + (stem + ".flt").ToStdString());
        // The resampling wrote through the raw data pointer, so the image is told of the change
        // before its picture is requested.
        out.FloatDataChanged();
        out.SetColorTable(11);
        out.SetDisplayMode(QOR::CFltImg::FixedLimits);
        out.SetDisplayLimit(low[i], high[i]);
        const QOR::SDispPicture* shown = out.GetwxImage();
        if (shown && shown->IsOk() && base.size() == area * 3) {
            QOR::SDispPicture blended = *shown;
            for (size_t p = 0; p < area; ++p)
                for (size_t c = 0; c < 3; ++c) {
                    unsigned char& b = blended.rgb[p * 3 + c];
                    // Outside the mask the picture of image 2 shows through unchanged. Inside,
                    // base 100 and map colour 200 give 60 + 80 + 0.5, stored as 140. The largest
                    // result, 255.5, still truncates to 255.
                    b = mask.Data()[p] <= 0 ? base[p * 3 + c]
                                            : static_cast<unsigned char>(0.6 * base[p * 3 + c] + 0.4 * b + 0.5);
                }
            out.SetwxImage(blended, true);
        }
        // The overlay is rebuilt for every map, because the unit and the colour bar limits differ
        // between them.
        shapes->Clear(-2);
        shapes->SetCanvSize(w, h);
        shapes->AddText(wxGetTranslation(i < 2 ? wxTRANSLATE("Unit: pixel") : wxTRANSLATE("Unit: milli-strain")));
        shapes->SetColorbar(w, h, 11, low[i], high[i]);
        const wxString shp = stem + ".shp";
        // The picture is passed as a bare name, while the shape file has its full path. With
        // suffix "_1_3" the first is "DispX_1_3.jpg".
        const wxString jpg = wxString(kVYDICMapNames[i]) + suffix + ".jpg";
        if (QOR::SaveSHP(shp.ToStdWstring().c_str(), jpg.ToStdWstring().c_str(), &out, shapes))
            shapeFiles->push_back(shp);
        else
            QOR::ReportError("VYDICRun", "Failed to save: " + shp.ToStdString());
    }
    out.SetDisplayLimit(0, 255);
    target->Swap(out);
    return true;
}

wxString VYDICPairSuffix(bool eachPair, int i)
{
    // i counts from 0 but names count from 1, so i = 3 gives "_3_4" for neighbouring pairs and
    // "_1_4" against the first entry.
    return eachPair ? wxString::Format("_%d_%d", i, i + 1) : wxString::Format("_1_%d", i + 1);
}

// Loads entry i of batch into img (its shapes into a scratch overlay); true for an image of w x h.
static bool FieldDICLoad(QOR::CImgBatch* batch, int i, int w, int h, QOR::CFltImg* img)
{
    QOR::CDispMgr shapes;
    batch->SetSel(i);
    return batch->GetFltImg(img, &shapes, nullptr) == 1 && !img->IsEmpty() && img->Width() == w &&
           img->Height() == h;
}

EVYDICBatch VYDICBatch(QOR::CImgBatch* batch, int w, int h, bool eachPair, const SVYDICBatchHooks& hooks)
{
    if (!batch || batch->GetCount() < 1)
        return EVYDICBatch::ReferenceMismatch;
    const int selected = batch->GetSel();
    QOR::CFltImg reference, current;
    EVYDICBatch result = EVYDICBatch::Done;
    // The window hook runs only after the reference has loaded, so a bad first entry opens
    // nothing.
    if (w < 1 || h < 1 || !FieldDICLoad(batch, 0, w, h, &reference)) {
        result = EVYDICBatch::ReferenceMismatch;
    } else if (!hooks.open()) {
        result = EVYDICBatch::NoWindow;
    } else {
        for (int i = 1; i < batch->GetCount(); ++i) {
            // The entry is selected before progress is reported so that GetFullName names this
            // entry.
            batch->SetSel(i);
            if (!hooks.progress(i, batch->GetFullName())) {
                result = EVYDICBatch::Aborted;
                break;
            }
            // A skipped entry may have overwritten current, but reference is untouched and serves
            // the next entry.
            if (!FieldDICLoad(batch, i, w, h, &current)) {
                hooks.skipped(i);
                continue;
            }
            // The hook's result is not used, so a failed pair does not stop the batch.
            hooks.correlate(reference, current, VYDICPairSuffix(eachPair, i));
            if (eachPair)
                reference.Swap(current);
        }
    }
    // Abort, mismatch and a refused window all arrive here too, so the selection is restored on
    // those paths as well.
    batch->SetSel(selected);
    return result;
}
