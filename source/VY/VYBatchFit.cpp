// Batch > Fitting: a plane fitted to every entry of the batch, inside or outside a drawn
// rectangle, weighted by another window's image (or its batch, entry by entry) or through clicked
// points, then removed from the entry or written in its place.
#include <vector>

#include <wx/filename.h>
#include <wx/intl.h>

#include "MenuTable.h"
#include "Mesh/Fit3D.h"
#include "Segment/SurfaceFit.h"
#include "ShellDialogs.h"
#include "VY/VYApp.h"
#include "VY/VYCommandIds.h"
#include "VY/VYFrame.h"
#include "VY/VYPrompts.h"
#include "VY/VYTool.h"

namespace {

// Both constants are positions in m_pVYApp->m_Text, so a change in the order of that table has to
// be matched here.
inline constexpr int kBatchFitTextFitting = 353;      // "Fitti&ng"
inline constexpr int kBatchFitTextInputPolygon = 12;  // "Input polygon"

}  // namespace

// Picks the samples by fit.source, fits, then hands the three coefficients to ImgRemovePlane. An
// empty image or a failed fit returns false before a pixel is written, so the caller can report
// the entry with its data unchanged. The weight matters for the Weight source alone and must then
// hold w * h floats; null makes that fit fail.
bool VYBatchFitPlaneImage(QOR::CFltImg& image, const SVYBatchPlaneFit& fit, const float* weight)
{
    const int w = image.Width(), h = image.Height();
    if (w <= 0 || h <= 0)
        return false;
    const QOR::CRect<int> all(0, 0, w, h);
    const float* f = image.Data();
    double a = 0, b = 0, c = 0;
    bool ok = false;
    std::vector<QOR::CPt3D<float>> points;
    switch (fit.source) {
    case EVYBatchFitSource::Inner: {
        // The rectangle is drawn once but entries can differ in size, so it is clipped to each
        // image first. Drawn from x 50 to 200 and applied to an entry 100 wide, it covers 50 to
        // 100; with no overlap left, the fit fails.
        QOR::CRect<int> region = fit.rect;
        region &= all;
        ok = !region.IsEmpty() && QOR::ImgFitPlane<float>(f, w, h, region, 1, &a, &b, &c);
        break;
    }
    case EVYBatchFitSource::Outer: {
        QOR::CRect<int> region = fit.rect;
        region &= all;
        // The pixels around a rectangle do not form a rectangle themselves, so they are collected
        // one by one as (x, y, value). If the rectangle covers the entire entry, the list stays
        // empty and FitPlane's answer to a count of 0 decides.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (!region.PtIn(x, y))
                    points.emplace_back(float(x), float(y), f[size_t(y) * size_t(w) + size_t(x)]);
        ok = QOR::FitPlane(points.data(), int(points.size()), &a, &b, &c);
        break;
    }
    case EVYBatchFitSource::Weight:
        ok = weight && QOR::ImgFitPlane<float, float>(f, w, h, all, weight, w, h, all, 1, &a, &b, &c);
        break;
    case EVYBatchFitSource::Points:
        for (const QOR::CPt2D<double>& v : fit.vertices) {
            // The pixel under the vertex: +0.5 and cut toward zero.
            const double fx = v.x + 0.5, fy = v.y + 0.5;
            // Tested before the cast, because converting a double that does not fit an int is
            // undefined. The negated form also drops NaN. With w = 100, v.x = 99.4 gives fx = 99.9
            // and pixel 99, 99.6 gives 100.1 and is skipped, and -1.2 gives -0.7, which is cut to
            // pixel 0.
            if (!(fx > -1.0 && fx < double(w) && fy > -1.0 && fy < double(h)))
                continue;
            const int x = static_cast<int>(fx), y = static_cast<int>(fy);
            points.emplace_back(float(x), float(y), f[size_t(y) * size_t(w) + size_t(x)]);
        }
        // Vertices outside a smaller entry were dropped above, so fewer than the three the command
        // asks for can arrive here.
        ok = QOR::FitPlane(points.data(), int(points.size()), &a, &b, &c);
        break;
    }
    if (!ok)
        return false;
    // The whole image changes, whatever part the plane was fitted on.
    QOR::ImgRemovePlane<float>(image.Data(), w, h, all, a, b, c, fit.remove ? 1 : 0);
    // The pixels were changed through the raw pointer, so the image object has to be told.
    image.FloatDataChanged();
    return true;
}

// Each kind of fit collects its own input, then the shared questions about removal and folder
// follow. Leaving the shape, window or folder selection ends the command before the batch is run.
void CVYFrame::OnBatchFitPlane(wxCommandEvent& event)
{
    const int id = event.GetId();
    if (id < EVYCmd::BatchFitPlane || id > EVYCmd::BatchFitPlaneBasedOnPoints)
        return;
    const wxString fitting = MenuTextPlain(m_pVYApp->m_Text[kBatchFitTextFitting]);
    SVYBatchPlaneFit fit;
    CVYFrame* weightFrame = nullptr;
    bool perEntry = false;
    int weightW = 0, weightH = 0;
    if (id == EVYCmd::BatchFitPlane) {
        const wxString plane = wxGetTranslation("Plane");
        if (!CreateRect(id, m_pVYApp->m_Text[kVYToolTextInputRect] + " [" + plane + "]", &fit.rect, false))
            return;
        EndCreateShape();
        const int answer = ShellMessageBox(wxGetTranslation("Fit inner or outer region?\n\nYes: inner.  No: outer."),
                                           fitting + plane, wxYES_NO, this);
        fit.source = answer == wxNO ? EVYBatchFitSource::Outer : EVYBatchFitSource::Inner;
    } else if (id == EVYCmd::BatchFitPlaneWithWeight) {
        const wxString prompt = m_pVYApp->m_Text[kVYToolTextWeightImage];
        std::vector<CVYFrame*> picked;
        if (!SelectFrame(&prompt, 1, false, id, &picked) || picked.empty())
            return;
        weightFrame = picked[0];
        weightW = weightFrame->m_FltImg.Width();
        weightH = weightFrame->m_FltImg.Height();
        // Entries are paired by index, so separate weights are offered only when both batches have
        // the same count. Otherwise the one image of the picked window serves the whole run.
        if (weightFrame->m_ImgBatch.GetCount() == m_ImgBatch.GetCount())
            perEntry = ShellMessageBox(wxGetTranslation("Apply different weighting images in the batch?"),
                                       wxGetTranslation("Plane with weight"), wxYES_NO | wxICON_QUESTION,
                                       this) == wxYES;
        fit.source = EVYBatchFitSource::Weight;
    } else {
        const wxString caption = wxGetTranslation("Plane based on points");
        QOR::CPoly2D<double> polygon;
        if (!CreatePolygon(id, m_pVYApp->m_Text[kBatchFitTextInputPolygon] + " [" + caption + "]", &polygon, true,
                           true, QOR::CPolyDisp::eByVertex))
            return;
        EndCreateShape();
        fit.vertices = polygon.VtxVec();
        if (fit.vertices.size() < 3) {
            ShellMessageBox(wxGetTranslation("At least 3 points should be selected."), caption, wxOK | wxICON_ERROR,
                            this);
            return;
        }
        fit.source = EVYBatchFitSource::Points;
    }
    fit.remove =
        ShellMessageBox(wxGetTranslation("Remove the plane from the original image?\n\nYes: remove.   No: output the "
                                         "plane."),
                        wxGetTranslation("Plane"), wxYES_NO | wxICON_QUESTION, this) == wxYES;
    wxString folder;
    if (!SelectExportFolder(fitting, &folder))
        return;
    // One weight: a copy of the weight window's image as it was picked. Per-entry weights load
    // into a scratch image of their own; the weight window's image and tools stay as they are.
    QOR::CFltImg oneWeight;
    if (weightFrame && !perEntry)
        oneWeight = weightFrame->m_FltImg;
    const int weightSel = weightFrame ? weightFrame->m_ImgBatch.GetSel() : -1;
    QOR::CFltImg entryWeight;
    QOR::CDispMgr entryWeightShapes;
    // The work returns true after a failure too, so a bad entry is reported and does not stop the
    // run.
    RunBatch(fitting, folder, false, [&](SVYBatchEntry& e) {
        QOR::CFltImg& f = *e.image;
        const float* weight = nullptr;
        if (weightFrame) {
            if (perEntry) {
                // GetFltImg reads the selected entry, hence the selection moves first. The sizes
                // must agree because VYBatchFitPlaneImage describes the weight buffer with the
                // entry's own width and height; a smaller buffer would be read past its end.
                weightFrame->m_ImgBatch.SetSel(e.index);
                if (weightFrame->m_ImgBatch.GetFltImg(&entryWeight, &entryWeightShapes, nullptr) == 1 &&
                    entryWeight.Width() == f.Width() && entryWeight.Height() == f.Height())
                    weight = entryWeight.Data();
            } else if (weightW == f.Width() && weightH == f.Height() && !oneWeight.IsEmpty()) {
                weight = oneWeight.Data();
            }
            if (!weight) {
                e.Error(wxGetTranslation("Different-sized image skipped."));
                return true;
            }
        }
        if (!VYBatchFitPlaneImage(f, fit, weight)) {
            e.Error(wxGetTranslation("Plane fitting failed: ") + wxFileName(e.path).GetFullName());
            return true;
        }
        const wxString out = e.OutPath(wxEmptyString, wxEmptyString, wxEmptyString, false);
        e.Wrote(f.Save(out.wc_str()), out);
        return true;
    });
    // Per-entry weights moved the other window's selection, so the one noted before the run is put
    // back.
    if (perEntry) {
        weightFrame->m_ImgBatch.SetSel(weightSel);
        if (weightFrame != this)
            weightFrame->UpdateDisp(false, 0);
    }
    FinishBatchRun();
}
