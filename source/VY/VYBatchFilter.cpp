// Batch > Filter: box mean, weighted mean, median, local variance and phase smoothing through
// sine and cosine over every entry of the batch, each result written to a file.
#include <cmath>
#include <vector>

#include <wx/intl.h>

#include "Filter/MeanFilter.h"
#include "Filter/MedianFilter.h"
#include "Filter/VarianceFilter.h"
#include "MenuTable.h"
#include "ShellDialogs.h"
#include "VY/VYApp.h"
#include "VY/VYCommandIds.h"
#include "VY/VYFrame.h"
#include "VY/VYPrompts.h"
#include "VY/VYTool.h"

namespace {

// Smooths or measures the neighbourhood of each pixel over a batch. The parsers check the typed
// sizes, the VYBatchFilter functions work on one image in memory, and the handlers join them
// through RunBatch and save what comes back. Filters that cannot read and write the same plane get
// a copy or a second buffer. A weighted mean may also step through another window's batch, whose
// selection is restored at the end.
constexpr int kBatchFilterTextCaption = 176;  // "F&ilter"
const char* const kBatchFilterMeanWeiCaption = wxTRANSLATE("Mean with weight");
const char* const kBatchFilterSize = wxTRANSLATE("Different-sized image skipped.");

bool BatchFilterSizeOk(int n)
{
    return n >= 1 && n <= 31;
}

}  // namespace

// A single number gives a square filter, so "3" means 3 by 3 and "1 7" filters in y only. nx and
// ny are written even when the answer is refused, so they may be used only after a return of true.
bool VYParseFilterSize(const wxString& answer, int* nx, int* ny)
{
    const QOR::CToken t = VYAnswerTokens(answer);
    *nx = t.ToInt(0, 0);
    *ny = t.TokenCount(0) >= 2 ? t.ToInt(0, 1) : *nx;
    return BatchFilterSizeOk(*nx) && BatchFilterSizeOk(*ny);
}

// A third number sets the passes and its absence means one: "3 6 7" is 3 by 6 with 7 passes. The
// outputs are written before the check, as in VYParseFilterSize.
bool VYParseMeanWeiAnswer(const wxString& answer, int* nx, int* ny, int* iterations)
{
    const QOR::CToken t = VYAnswerTokens(answer);
    *nx = t.ToInt(0, 0);
    *ny = t.ToInt(0, 1);
    *iterations = t.TokenCount(0) >= 3 ? t.ToInt(0, 2) : 1;
    return BatchFilterSizeOk(*nx) && BatchFilterSizeOk(*ny) && *iterations >= 1 && *iterations <= 100;
}

bool VYBatchFilterImage(int id, QOR::CFltImg& image, int nx, int ny)
{
    const int w = image.Width(), h = image.Height();
    if (w <= 0 || h <= 0)
        return false;
    if (id != EVYCmd::BatchFilterMean && id != EVYCmd::BatchFilterMedian && id != EVYCmd::BatchFilterVariance)
        return false;
    // The result goes into the image's own plane, its colour planes untouched. The median reads
    // the plane before it writes it (a picture's plane as bytes); the others read a copy.
    if (id == EVYCmd::BatchFilterMedian) {
        QOR::ImgFltMedianInPlace(image.Data(), w, h, nx, ny);
    } else {
        const QOR::CRect<int> all(0, 0, w, h);
        // The mean and the variance of a pixel need the unfiltered neighbours, which would already
        // be overwritten if the plane were both source and target.
        const std::vector<float> source(image.Data(), image.Data() + size_t(w) * size_t(h));
        if (id == EVYCmd::BatchFilterMean)
            QOR::ImgFltMean<float, float>(source.data(), w, h, all, image.Data(), w, h, all, nx, ny);
        else
            QOR::ImgFltVariance<float, float>(source.data(), w, h, all, image.Data(), w, h, all, nx, ny);
    }
    image.FloatDataChanged();
    return true;
}

// Repeats the weighted mean with the same weights in every pass. weight must hold one value per
// pixel of the image, which the caller ensures.
bool VYBatchFilterMeanWeighted(QOR::CFltImg& image, const float* weight, int nx, int ny, int iterations)
{
    const int w = image.Width(), h = image.Height();
    if (w <= 0 || h <= 0 || !weight)
        return false;
    const QOR::CRect<int> all(0, 0, w, h);
    const size_t n = size_t(w) * size_t(h);
    // Two buffers exchanged pass by pass: every pass filters the previous pass's result.
    std::vector<float> result(image.Data(), image.Data() + n);
    std::vector<float> source(n);
    for (int k = 0; k < iterations; ++k) {
        // The swap makes the latest result the new source, and the older buffer is overwritten.
        // Before the first pass result holds the image itself, so the loop needs no special start.
        result.swap(source);
        QOR::ImgFltMean<float, float, float>(source.data(), w, h, all, weight, w, h, all, result.data(), w, h, all,
                                             nx, ny);
    }
    image.Swap(result, w, h);
    image.FloatDataChanged();
    return true;
}

// Smooths angles in radians without breaking at the jump between -pi and pi. Averaging 3.1 and
// -3.1 directly gives 0, the opposite direction; averaging their sines (0.04 and -0.04) and
// cosines (both about -1) leads back to an angle of size pi.
bool VYBatchFilterSinCos(QOR::CFltImg& image, int iterations)
{
    const int w = image.Width(), h = image.Height();
    if (w <= 0 || h <= 0)
        return false;
    const QOR::CRect<int> all(0, 0, w, h);
    const size_t n = size_t(w) * size_t(h);
    std::vector<float> s(n), c(n), out(n);
    for (size_t i = 0; i < n; ++i) {
        s[i] = std::sin(image.Data()[i]);
        c[i] = std::cos(image.Data()[i]);
    }
    for (int k = 0; k < iterations; ++k) {
        QOR::ImgFltMean<float, float>(s.data(), w, h, all, out.data(), w, h, all, 3, 3);
        // out serves both filters as the target: after each swap it holds the old plane, which the
        // next filter may overwrite.
        out.swap(s);
        QOR::ImgFltMean<float, float>(c.data(), w, h, all, out.data(), w, h, all, 3, 3);
        out.swap(c);
    }
    // atan2 needs only the ratio and signs of the two means, so they are not rescaled to unit
    // length. The result lies between -pi and pi, and an input of 4 comes back near -2.28 if its
    // surroundings are equal.
    for (size_t i = 0; i < n; ++i)
        out[i] = std::atan2(s[i], c[i]);
    image.Swap(out, w, h);
    image.FloatDataChanged();
    return true;
}

void CVYFrame::OnBatchFilter(wxCommandEvent& event)
{
    const int id = event.GetId();
    const wxString caption = MenuTextPlain(m_pVYApp->m_Text[kBatchFilterTextCaption]);
    const wxString answer = VYGetText(
        wxGetTranslation("Enter filter size (1 ~ 31).\n\nExample 1: 3 (3-pixel filter in x and y)\nExample 2: 1 7 (no "
                         "filtering in x, 7-pixel filter in y)\nExample 3: 3 6 (3-pixel in x and 6-pixel in y)\n"),
        caption, "3 3", this);
    if (answer.empty())
        return;
    int nx = 0, ny = 0;
    if (!VYParseFilterSize(answer, &nx, &ny)) {
        ShellMessageBox(wxGetTranslation("Wrong parameters"), caption, wxOK | wxICON_ERROR, this);
        return;
    }
    wxString folder;
    if (!SelectExportFolder(caption, &folder))
        return;
    RunBatch(caption, folder, false, [&](SVYBatchEntry& e) {
        if (!VYBatchFilterImage(id, *e.image, nx, ny))
            return true;
        // Variance is in squared units and soon leaves the byte range: a window half 0 and half
        // 255 gives about 16256. It is therefore written to a float file, while the other filters
        // pass no extension of their own.
        const wxString out = e.OutPath(wxEmptyString, wxEmptyString, id == EVYCmd::BatchFilterVariance ? "flt" : "", false);
        e.Wrote(e.image->Save(out.wc_str()), out);
        return true;
    });
    FinishBatchRun();
}

void CVYFrame::OnBatchFilterMeanWei(wxCommandEvent& event)
{
    const int id = event.GetId();
    const wxString caption = wxGetTranslation(kBatchFilterMeanWeiCaption);
    const wxString prompt = wxGetTranslation("Weight image");
    std::vector<CVYFrame*> picked;
    if (!SelectFrame(&prompt, 1, false, id, &picked) || picked.empty())
        return;
    CVYFrame* weightFrame = picked[0];
    const int weightW = weightFrame->m_FltImg.Width(), weightH = weightFrame->m_FltImg.Height();
    bool perEntry = false;
    // Weights are paired with entries by index, so the choice is offered only when both batches
    // are equally long.
    if (weightFrame->m_ImgBatch.GetCount() == m_ImgBatch.GetCount())
        perEntry = ShellMessageBox(wxGetTranslation("Apply different weighting images in the batch?"), caption,
                                   wxYES_NO | wxICON_QUESTION, this) == wxYES;
    const wxString answer = VYGetText(
        wxGetTranslation("Enter filter size (1 ~ 31) and iterations (1 ~ 100).\n\nExample 1: 3 3 (3 by 3 filter, 1 "
                         "iteration)\nExample 2: 1 7 (no filtering in x, 7-pixel filter in y, 1 iteration)\nExample 3: "
                         "3 6 7 (3-pixel in x, 6-pixel in y, 7 iterations)\n"),
        caption, "3 3", this);
    if (answer.empty())
        return;
    int nx = 0, ny = 0, iterations = 1;
    if (!VYParseMeanWeiAnswer(answer, &nx, &ny, &iterations)) {
        ShellMessageBox(wxGetTranslation("Wrong parameters"), caption, wxOK | wxICON_ERROR, this);
        return;
    }
    wxString folder;
    if (!SelectExportFolder(caption, &folder))
        return;
    // One weight: a copy of the weight window's image as it was picked. Per-entry weights load
    // into a scratch image of their own; the weight window's image and tools stay as they are.
    const QOR::CFltImg oneWeight = weightFrame->m_FltImg;
    // Per-entry weights move the weight window's selection; this value brings it back after the
    // run.
    const int weightSel = weightFrame->m_ImgBatch.GetSel();
    QOR::CFltImg entryWeight;
    QOR::CDispMgr entryWeightShapes;
    RunBatch(caption, folder, false, [&](SVYBatchEntry& e) {
        QOR::CFltImg& f = *e.image;
        const float* weight = nullptr;
        if (perEntry) {
            // The entry's own weight is loaded through the weight batch's selection. Unless it
            // loads and matches the entry's size, weight stays null and the entry is reported
            // instead of filtered.
            weightFrame->m_ImgBatch.SetSel(e.index);
            if (weightFrame->m_ImgBatch.GetFltImg(&entryWeight, &entryWeightShapes, nullptr) == 1 &&
                entryWeight.Width() == f.Width() && entryWeight.Height() == f.Height())
                weight = entryWeight.Data();
        } else if (weightW == f.Width() && weightH == f.Height()) {
            // The single weight is compared with each entry anew, because the sizes within a batch
            // can differ.
            weight = oneWeight.Data();
        }
        if (!weight) {
            e.Error(wxGetTranslation(kBatchFilterSize));
            return true;
        }
        if (!VYBatchFilterMeanWeighted(f, weight, nx, ny, iterations))
            return true;
        const wxString out = e.OutPath(wxEmptyString, wxEmptyString, wxEmptyString, false);
        e.Wrote(f.Save(out.wc_str()), out);
        return true;
    });
    if (perEntry) {
        weightFrame->m_ImgBatch.SetSel(weightSel);
        // The redraw here is for a separate weight window, so that it follows the restored
        // selection.
        if (weightFrame != this)
            weightFrame->UpdateDisp(false, 0);
    }
    FinishBatchRun();
}

// Takes just the number of passes, as the neighbourhood is fixed at 3 by 3 in VYBatchFilterSinCos.
// The pixel values are read as angles in radians.
void CVYFrame::OnBatchFilterSinCos(wxCommandEvent&)
{
    const wxString caption = MenuTextPlain(m_pVYApp->m_Text[kBatchFilterTextCaption]);
    const long iterations = VYGetNumber(wxGetTranslation("Enter the number of iterations (1 ~ 100)."),
                                        wxGetTranslation("Iterations"), wxGetTranslation("sin/cos"), 3, 1, 100, this);
    if (iterations < 1)
        return;
    wxString folder;
    if (!SelectExportFolder(caption, &folder))
        return;
    RunBatch(caption, folder, false, [&](SVYBatchEntry& e) {
        if (!VYBatchFilterSinCos(*e.image, int(iterations)))
            return true;
        const wxString out = e.OutPath(wxEmptyString, wxEmptyString, wxEmptyString, false);
        e.Wrote(e.image->Save(out.wc_str()), out);
        return true;
    });
    FinishBatchRun();
}
