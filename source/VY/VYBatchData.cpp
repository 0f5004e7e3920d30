// Batch > Data: invert, add noise, fill or set the pixels a mask marks, and threshold every entry
// of the batch, each result written to a file.
#include <functional>
#include <vector>

#include <wx/intl.h>

#include "Display/DispToolkit.h"
#include "Filter/Noise.h"
#include "Foundation/Binder.h"
#include "Foundation/NR.h"
#include "Image/ImgStatistics.h"
#include "MenuTable.h"
#include "Segment/Mask.h"
#include "ShellDialogs.h"
#include "VY/VYApp.h"
#include "VY/VYCommandIds.h"
#include "VY/VYFrame.h"
#include "VY/VYPrompts.h"
#include "VY/VYTool.h"

namespace {

// Changes pixel values across a batch, with the arithmetic kept apart from the dialogs. The
// VYParse functions turn a typed answer into settings, the VYBatch functions apply them to one
// image or picture, and OnBatchData connects the two through RunBatch. The image functions return
// false for an image without pixels, and after writing to the float plane they call
// FloatDataChanged so that the image knows its data is new. Mask commands additionally borrow
// another window's image or batch, whose selection is put back after the run.
const char* const kBatchDataSizeSkipped = wxTRANSLATE("Different-sized image skipped.");

}  // namespace

// The number of tokens picks the mode: "10" is a signal-to-noise ratio, "12.7 0.3" is an amplitude
// and a density. The result is stored only on success, so a refused answer leaves noise unchanged.
bool VYParseNoiseAnswer(const wxString& answer, SVYBatchNoise* noise)
{
    const QOR::CToken t = VYAnswerTokens(answer);
    SVYBatchNoise n;
    n.ratioMode = t.TokenCount(0) < 2;
    if (n.ratioMode) {
        n.ratio = t.ToDouble(0, 0);
    } else {
        n.amplitude = t.ToDouble(0, 0);
        n.density = t.ToDouble(0, 1);
        // Written as a negated comparison, the test refuses NaN along with zero and negative
        // numbers.
        if (!(n.amplitude > 0) || !(n.density > 0))
            return false;
    }
    *noise = n;
    return true;
}

// Exactly two tokens make a band: "78 125" gives t1 = 78 and t2 = 125. With any other count the
// first token is the single threshold and t2 is 0.
void VYParseThresholdAnswer(const wxString& answer, float* t1, float* t2, bool* band)
{
    const QOR::CToken t = VYAnswerTokens(answer);
    *t1 = t.ToFloat(0, 0);
    *band = t.TokenCount(0) == 2;
    *t2 = *band ? t.ToFloat(0, 1) : 0.0f;
}

// Exactly three tokens make a colour, as in "0 200 100". With any other count the first token is
// the plain value and the rest is ignored.
void VYParseMaskValueAnswer(const wxString& answer, SVYBatchMaskValue* value)
{
    const QOR::CToken t = VYAnswerTokens(answer);
    SVYBatchMaskValue v;
    v.colour = t.TokenCount(0) == 3;
    if (v.colour) {
        v.r = t.ToInt(0, 0);
        v.g = t.ToInt(0, 1);
        v.b = t.ToInt(0, 2);
    } else {
        v.value = t.ToFloat(0, 0);
    }
    *value = v;
}

// Mirrors the values within their own range, so minimum and maximum change places and the range
// stays the same. With a range of 10 to 200 the sum is 210, and a pixel of 50 becomes 160.
bool VYBatchInvert(QOR::CFltImg& image)
{
    const int w = image.Width(), h = image.Height();
    if (w <= 0 || h <= 0)
        return false;
    float lo = 0, hi = 0;
    QOR::ImgMinMax(image.Data(), w, h, QOR::CRect<int>(0, 0, w, h), &lo, &hi);
    const float sum = lo + hi;
    float* f = image.Data();
    for (size_t i = 0, n = size_t(w) * size_t(h); i < n; ++i)
        f[i] = sum - f[i];
    image.FloatDataChanged();
    return true;
}

bool VYBatchAddNoise(QOR::CFltImg& image, double amplitude, double density, int& seed)
{
    const int w = image.Width(), h = image.Height();
    if (w <= 0 || h <= 0)
        return false;
    float* f = image.Data();
    for (size_t i = 0, n = size_t(w) * size_t(h); i < n; ++i) {
        // The first draw decides whether the pixel is changed, the second one below sets the
        // amount. At a density of 1 or more the first draw is skipped, so the random sequence is
        // used up differently.
        if (density < 1 && QOR::NR::ran1(seed) > density)
            continue;
        f[i] += static_cast<float>((QOR::NR::ran1(seed) - 0.5) * amplitude);
    }
    image.FloatDataChanged();
    return true;
}

bool VYBatchThreshold(QOR::CFltImg& image, float t1, float t2, bool band)
{
    const int w = image.Width(), h = image.Height();
    if (w <= 0 || h <= 0)
        return false;
    float* f = image.Data();
    for (size_t i = 0, n = size_t(w) * size_t(h); i < n; ++i) {
        const bool off = band ? (f[i] < t1 || f[i] > t2) : f[i] < t1;
        f[i] = off ? 0.0f : 255.0f;
    }
    // The colour planes still hold the picture from before the threshold, so they are dropped in
    // favour of the new black and white values.
    image.RemoveTrueColor();
    image.FloatDataChanged();
    // Fixed limits keep 0 black and 255 white even when the result holds just one of the two
    // values.
    image.SetDisplayMode(QOR::CFltImg::FixedLimits);
    image.SetDisplayLimit(0, 255);
    return true;
}

// Writes value wherever the mask is 0 or less and keeps the other pixels. The mask must have the
// image's width and height, which the caller checks, since only a pointer is passed.
bool VYBatchMaskValue(QOR::CFltImg& image, const float* mask, float value)
{
    const int w = image.Width(), h = image.Height();
    if (w <= 0 || h <= 0 || !mask)
        return false;
    const QOR::CRect<int> all(0, 0, w, h);
    QOR::ImgMask(mask, w, h, all, image.Data(), w, h, all,
                 QOR::binder2nd<std::less_equal<float>>(std::less_equal<float>(), 0.0f), value);
    image.FloatDataChanged();
    return true;
}

// Does for a displayed picture what VYBatchMaskValue does for float data, with the same rule that
// a mask value of 0 or less marks a pixel. Components outside 0 to 255 wrap, so 300 is written as
// 44. The mask needs one value per pixel of the picture.
bool VYBatchMaskColour(QOR::SDispPicture& picture, const float* mask, int r, int g, int b)
{
    const size_t n = size_t(picture.width) * size_t(picture.height);
    if (!picture.IsOk() || !mask)
        return false;
    for (size_t i = 0; i < n; ++i) {
        if (!(mask[i] <= 0))
            continue;
        // Each component is written as its low 8 bits.
        picture.rgb[i * 3] = static_cast<unsigned char>(r & 0xff);
        picture.rgb[i * 3 + 1] = static_cast<unsigned char>(g & 0xff);
        picture.rgb[i * 3 + 2] = static_cast<unsigned char>(b & 0xff);
    }
    return true;
}

void CVYFrame::OnBatchData(wxCommandEvent& event)
{
    const int id = event.GetId();
    // The range test relies on the command ids of this menu being consecutive, with Invert first
    // and Threshold last.
    if (id < EVYCmd::BatchDataInvert || id > EVYCmd::BatchDataThreshold)
        return;
    const wxString caption = MenuTextPlain(wxGetTranslation("&Data"));
    SVYBatchNoise noise;
    float t1 = 0, t2 = 0;
    bool band = false;
    SVYBatchMaskValue maskValue;
    CVYFrame* maskFrame = nullptr;
    bool perEntry = false;
    int maskW = 0, maskH = 0;
    if (id == EVYCmd::BatchDataAddNoise) {
        const wxString answer = VYGetText(
            // xgettext:no-c-format
            wxGetTranslation("Enter noise amplitude and density; or\nenter expected signal-to-noise ratio "
                             "(SNR).\n\nExample 1: 12.7 0.3 (Max noise amplitude: 12.7.\nNoise is added to 30% "
                             "pixels)\n\nExample 2: 10 (SNR: 10 dB. Noise is addedd to all pixels.)\n"),
            wxGetTranslation("Add noise"), "100 0.3", this);
        if (answer.empty() || !VYParseNoiseAnswer(answer, &noise))
            return;
    } else if (id == EVYCmd::BatchDataThreshold) {
        const wxString answer = VYGetText(
            wxGetTranslation("Enter one threshold or double thresholds.\n\nExample 1: 127 (Pixels < 127 are set to 0, "
                             "others 255.)\n\nExample 2: 78 125 (Pixels in [78, 125] are set to 255, others 0.)\n"),
            wxGetTranslation("Threshold"), "127", this);
        if (answer.empty())
            return;
        VYParseThresholdAnswer(answer, &t1, &t2, &band);
    } else if (id == EVYCmd::BatchDataFillMask || id == EVYCmd::BatchDataSetMaskValue) {
        const wxString prompt = wxGetTranslation("Mask image");
        std::vector<CVYFrame*> picked;
        if (!SelectFrame(&prompt, 1, false, id, &picked) || picked.empty())
            return;
        maskFrame = picked[0];
        const wxString maskCaption = id == EVYCmd::BatchDataFillMask ? wxGetTranslation("Fill mask") : wxGetTranslation("Set mask value");
        // Masks are matched to entries by index, so one mask per entry is offered only when both
        // batches have the same number of entries.
        if (maskFrame->m_ImgBatch.GetCount() == m_ImgBatch.GetCount())
            perEntry = ShellMessageBox(wxGetTranslation("Apply different mask images in the batch?"), maskCaption,
                                       wxYES_NO | wxICON_QUESTION, this) == wxYES;
        // The size is taken together with the choice of the window, as a picture of what is copied
        // into oneMask below.
        maskW = maskFrame->m_FltImg.Width();
        maskH = maskFrame->m_FltImg.Height();
        if (id == EVYCmd::BatchDataSetMaskValue) {
            const wxString answer = VYGetText(
                wxGetTranslation("Enter mask value.\n\nPixels of the source image are set to the mask value,\nif "
                                 "corresponding pixels in the mask image are <= 0.\n\nIf the value is a RGB color, "
                                 "all float\ndata are set to the displayed intensities.\n\nExample 1: 27.7 (mask "
                                 "value: 27.7)\n\nExample 2: 0 200 100 (RGB mask: 0 200 100)\n"),
                maskCaption, "0", this);
            if (answer.empty())
                return;
            VYParseMaskValueAnswer(answer, &maskValue);
        }
    }
    wxString folder;
    if (!SelectExportFolder(caption, &folder))
        return;
    // One mask: a copy of the mask window's image as it was picked. Per-entry masks load into a
    // scratch image of their own; the mask window's image and tools stay as they are.
    QOR::CFltImg oneMask;
    if (maskFrame && !perEntry)
        oneMask = maskFrame->m_FltImg;
    // Per-entry masks move the mask window's selection, so the old one is kept here and restored
    // after the run.
    const int maskSel = maskFrame ? maskFrame->m_ImgBatch.GetSel() : -1;
    QOR::CFltImg entryMask;
    QOR::CDispMgr entryMaskShapes;
    int seed = -10;  // carried from entry to entry: the same run on the same batch repeats its noise
    RunBatch(caption, folder, false, [&](SVYBatchEntry& e) {
        QOR::CFltImg& f = *e.image;
        wxString out = e.OutPath(wxEmptyString, wxEmptyString, wxEmptyString, false);
        switch (id) {
        case EVYCmd::BatchDataInvert:
            VYBatchInvert(f);
            break;
        case EVYCmd::BatchDataAddNoise:
            if (noise.ratioMode) {
                // When the ratio cannot be reached the entry is reported and left without an
                // output file.
                if (!QOR::ImgNoise(f.Data(), f.Width(), f.Height(), QOR::CRect<int>(0, 0, f.Width(), f.Height()),
                                   noise.ratio, seed)) {
                    e.Error(wxGetTranslation("Specified SNR is not achievable."));
                    return true;
                }
                f.FloatDataChanged();
            } else {
                VYBatchAddNoise(f, noise.amplitude, noise.density, seed);
            }
            break;
        case EVYCmd::BatchDataThreshold:
            VYBatchThreshold(f, t1, t2, band);
            break;
        default: {
            const float* mask = nullptr;
            if (perEntry) {
                // Loading goes through the mask batch's selection, so it is moved to the entry's
                // index first. A mask that fails to load or differs in size leaves the pointer
                // null, which the test below reports.
                maskFrame->m_ImgBatch.SetSel(e.index);
                if (maskFrame->m_ImgBatch.GetFltImg(&entryMask, &entryMaskShapes, nullptr) == 1 &&
                    entryMask.Width() == f.Width() && entryMask.Height() == f.Height())
                    mask = entryMask.Data();
            } else if (maskW == f.Width() && maskH == f.Height() && !oneMask.IsEmpty()) {
                mask = oneMask.Data();
            }
            if (!mask) {
                e.Error(wxGetTranslation(kBatchDataSizeSkipped));
                return true;
            }
            if (id == EVYCmd::BatchDataFillMask) {
                // Complete needs the mask as an image, not just its plane, so the object that mask
                // points into is picked again.
                QOR::CFltImg& maskImage = perEntry ? entryMask : oneMask;
                f.Complete(maskImage);
            } else if (!maskValue.colour) {
                VYBatchMaskValue(f, mask, maskValue.value);
                // A mask value may be fractional or negative, so the result goes to a float file
                // rather than to the entry's usual format.
                out = e.OutPath(wxEmptyString, wxEmptyString, "flt", false);
            } else {
                const QOR::SDispPicture* shown = f.GetwxImage();
                if (!shown || shown->width != f.Width() || shown->height != f.Height())
                    return true;
                // The colour is painted into a copy of the displayed picture; the entry's float
                // data stays as it was. This case writes its own .png file and returns, passing by
                // the common save below.
                QOR::SDispPicture picture = *shown;
                VYBatchMaskColour(picture, mask, maskValue.r, maskValue.g, maskValue.b);
                out = e.OutPath(wxEmptyString, wxEmptyString, "png", false);
                QOR::CDispToolkit* toolkit = QOR::GetDispToolkit();
                e.Wrote(toolkit && toolkit->SavePicture(out.wc_str(), picture), out);
                return true;
            }
            break;
        }
        }
        e.Wrote(f.Save(out.wc_str()), out);
        return true;
    });
    // With a single mask the selection was never moved, so there is nothing to restore.
    if (perEntry) {
        maskFrame->m_ImgBatch.SetSel(maskSel);
        if (maskFrame != this)
            maskFrame->UpdateDisp(false, 0);
    }
    FinishBatchRun();
}
