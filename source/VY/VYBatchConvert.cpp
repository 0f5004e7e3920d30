// Batch > Convert: every entry traced into a shape file of its outlines (a threshold or the edges
// of a photograph), or every shape file drawn into a picture.
#include <cmath>
#include <cstring>
#include <vector>

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/intl.h>

#include "Filter/Convolution.h"
#include "Filter/PathTrace.h"
#include "Image/ImgStatistics.h"
#include "MenuTable.h"
#include "Segment/BoundaryTrace.h"
#include "Segment/EdgeDetect.h"
#include "Shape/MeasureTool.h"
#include "Shape/ShapeFileHeader.h"
#include "VY/VYApp.h"
#include "VY/VYCommandIds.h"
#include "VY/VYFrame.h"
#include "VY/VYLogic.h"
#include "VY/VYPrompts.h"
#include "VY/VYTool.h"

// Turns pictures into outlines and outlines into pictures for a whole batch. VYBatchTraceImage
// fills a shape layer from one image, and VYBatchDrawShapes paints a shape layer into one image.
// The two handlers ask for settings and an export folder, then give RunBatch a callback that calls
// one of these functions for an entry and saves the result. Tracing clears the layer before it
// checks its input, so a return of 0 goes with an empty layer.
int VYBatchTraceImage(int id, const QOR::CFltImg& image, float threshold, int level, QOR::CDispMgr& mgr)
{
    mgr.Clear(-1);
    const int w = image.Width(), h = image.Height();
    if (w <= 0 || h <= 0 || (id != EVYCmd::BatchConvertBmpVecBitmapBinaryImageVector && id != EVYCmd::BatchConvertBmpVecBitmapNaturalImageVector))
        return 0;
    const QOR::CRect<int> all(0, 0, w, h);
    std::vector<std::vector<QOR::CPt2D<double>>> lines;
    std::vector<bool> closed;
    if (id == EVYCmd::BatchConvertBmpVecBitmapBinaryImageVector) {
        QOR::ImgTraceBoundary<float, double>(image.Data(), w, h, all, threshold, 5, &lines);
        // The boundary tracer reports no open or closed flags, so its lines are all marked closed
        // here; the path tracer below fills in the flags itself.
        closed.assign(lines.size(), true);
    } else {
        // The edge thresholds follow the mean and spread of the gradient magnitude: the lower
        // the level of detail, the more of the spread the strong edges must clear.
        static const float kConvertGradient[9] = {0, -1, 0, -1, 0, 1, 0, 1, 0};
        std::vector<float> edges(size_t(w) * size_t(h), 0.0f);
        // The kernel sets the upper and left neighbours against the lower and right ones and its
        // weights sum to 0, so flat areas give 0. The sign only tells which way the slope runs,
        // hence the absolute value before the statistics.
        QOR::ImgConv<float, float>(image.Data(), w, h, all, edges.data(), w, h, all, kConvertGradient, 3, 3);
        for (float& g : edges)
            g = std::fabs(g);
        float lo = 0, hi = 0, mean = 0;
        double sd = 0;
        QOR::ImgStatistics(edges.data(), w, h, all, &lo, &hi, &mean, &sd);
        // Level 5 gives k = 0 and level 1 gives k = 2. With a mean of 10 and a spread of 8, level
        // 3 (k = 1) puts high at 18 and low at 5.94, while level 1 puts high at 26.
        const double k = (5 - level) * 0.5;
        const float high = static_cast<float>(sd * k) + mean;
        const float low = high * 0.33f;
        // The gradient was needed just for the two thresholds. The buffer is refilled with the
        // pixels because the edge detector works in place and the source image must stay
        // unchanged.
        std::memcpy(edges.data(), image.Data(), edges.size() * sizeof(float));
        QOR::ImgCannyEdge(edges.data(), w, h, all, low, high, 5);
        QOR::ImgTracePath<float, double>(edges.data(), w, h, all, 1.0f, 5, &lines, &closed);
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        const int shape = mgr.AddPolygon(QOR::CPoly2D<double>(lines[i]), i < closed.size() && closed[i],
                                         QOR::SColor(0, 0, 0), false);
        if (QOR::CShape* s = mgr.GetPtr(shape))
            s->SetLineWidth(0);
    }
    // The canvas takes the image's size, so outlines in pixel coordinates fit it one to one.
    mgr.SetCanvColor(255, 255, 255);
    mgr.SetCanvSize(w, h);
    return static_cast<int>(lines.size());
}

// Renders the shapes at the image's size when there is one, otherwise at the rounded canvas size.
// The result is stored in the last step, so a return of false comes before image is given a new
// picture.
bool VYBatchDrawShapes(QOR::CFltImg& image, QOR::CDispMgr& mgr)
{
    const bool hasImage = !image.IsEmpty();
    const int w = hasImage ? image.Width() : VYRounded(mgr.GetCanvWidth());
    const int h = hasImage ? image.Height() : VYRounded(mgr.GetCanvHeight());
    if (w < 1 || h < 1 || !VYResultSizeAllowed(w, h))
        return false;
    wxImage base(w, h, true);
    if (hasImage) {
        const QOR::SDispPicture* picture = image.GetwxImage();
        // There are three bytes per pixel, as in wxImage; this size test keeps the copy below
        // within both buffers.
        if (!picture || picture->width != w || picture->height != h || picture->rgb.size() != size_t(w) * size_t(h) * 3)
            return false;
        std::memcpy(base.GetData(), picture->rgb.data(), picture->rgb.size());
    }
    wxBitmap bitmap(base);
    if (!bitmap.IsOk())
        return false;
    {
        wxMemoryDC dc(bitmap);
        // Over the canvas colour when there is no picture; the canvas maps onto the whole bitmap.
        mgr.Draw(&dc, QOR::CRect<int>(0, 0, w, h), !hasImage);
        // The bitmap has to leave the device context before it is read back, so this happens ahead
        // of ConvertToImage.
        dc.SelectObject(wxNullBitmap);
    }
    const wxImage drawn = bitmap.ConvertToImage();
    // The copy below takes its length from the new picture, so the converted image must have
    // exactly that size.
    if (!drawn.IsOk() || drawn.GetWidth() != w || drawn.GetHeight() != h)
        return false;
    QOR::SDispPicture picture(w, h);
    std::memcpy(picture.rgb.data(), drawn.GetData(), picture.rgb.size());
    image.SetwxImage(picture, false);
    return true;
}

void CVYFrame::OnBatchConvertBmpVec(wxCommandEvent& event)
{
    const int id = event.GetId();
    if (id != EVYCmd::BatchConvertBmpVecBitmapBinaryImageVector && id != EVYCmd::BatchConvertBmpVecBitmapNaturalImageVector)
        return;
    const wxString caption = id == EVYCmd::BatchConvertBmpVecBitmapBinaryImageVector ? wxGetTranslation("Bitmap (binary image) -> Vector")
                                        : wxGetTranslation("Bitmap (natural image) -> Vector");
    float threshold = 0;
    long level = 3;
    if (id == EVYCmd::BatchConvertBmpVecBitmapBinaryImageVector) {
        const wxString answer =
            VYGetText(wxGetTranslation("Enter threshold.\n\nExample: 127 (Pixels > 127 are object.)\n"), caption,
                      "127", this);
        if (answer.empty())
            return;
        threshold = VYAnswerTokens(answer).ToFloat(0, 0);
    } else {
        level = VYGetNumber(wxGetTranslation("Enter level of detail (1 ~ 5)."), wxGetTranslation("Level of detail"),
                            caption, 3, 1, 5, this);
        // The prompt's range starts at 1, so a smaller number is taken as a cancelled prompt.
        if (level < 1)
            return;
    }
    wxString folder;
    if (!SelectExportFolder(MenuTextPlain(wxGetTranslation("&Export")), &folder))
        return;
    // The callback refers to this handler's locals (id, threshold, level) and is valid only until
    // the handler returns.
    RunBatch(caption, folder, false, [&](SVYBatchEntry& e) {
        // No outline: the layer stays empty and no file is written.
        if (VYBatchTraceImage(id, *e.image, threshold, int(level), *e.mgr) == 0)
            return true;
        const wxString out = e.OutPath(wxEmptyString, wxEmptyString, "shp", true);
        e.Wrote(QOR::SaveSHP(out.wc_str(), e.mgr), out);
        return true;
    });
    FinishBatchRun();
}

void CVYFrame::OnBatchConvertVecBmp(wxCommandEvent&)
{
    const wxString caption = wxGetTranslation("Vector -> Bitmap");
    wxString folder;
    if (!SelectExportFolder(MenuTextPlain(wxGetTranslation("&Export")), &folder))
        return;
    RunBatch(caption, folder, true, [&](SVYBatchEntry& e) {
        // Only shape files are drawn: a plain picture brings no shapes of its own (the run's
        // copies of the window's measuring tools do not count).
        bool own = false;
        for (int k = 0; k < e.mgr->GetCount() && !own; ++k)
            own = !QOR::HoldsImageBound(e.mgr->GetPtr(k));
        if (!own)
            return true;
        // For any other value of loaded the image is emptied, so that VYBatchDrawShapes takes its
        // size from the canvas and paints the canvas colour behind the shapes.
        if (e.loaded != 1)
            e.image->Free();
        if (!VYBatchDrawShapes(*e.image, *e.mgr))
            return true;
        const wxString out = e.OutPath(wxEmptyString, wxEmptyString, "png", true);
        e.Wrote(e.image->Save(out.wc_str()), out);
        return true;
    });
    FinishBatchRun();
}
