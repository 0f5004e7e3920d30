// Tool > Color and Tool > Convert: colour planes split, merged, copied and weighed; images traced
// into shapes and shapes rendered into images. The colour commands read the display picture, so
// they follow what the window shows.
#include <cmath>
#include <cstring>
#include <vector>

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/intl.h>

#include "Display/DispToolkit.h"
#include "Filter/Convolution.h"
#include "Filter/PathTrace.h"
#include "Geom2D/Poly2D.h"
#include "Image/ImgStatistics.h"
#include "Segment/BoundaryTrace.h"
#include "Segment/EdgeDetect.h"
#include "Shape/DispMgr.h"
#include "Shape/ShapeBase.h"
#include "ShellDialogs.h"
#include "VY/VYApp.h"
#include "VY/VYCommandIds.h"
#include "VY/VYFrame.h"
#include "VY/VYPrompts.h"
#include "VY/VYTool.h"

// Handlers that make a new window check their input first and call ToolResultFrame afterwards, so
// a cancelled prompt or unequal sizes leave no empty window behind. Separating and weighing read
// the bytes that VYColorPicture hands out; merging goes the other way and uses VYMergeByte to
// bring floats to bytes. Copying and removing true colour change existing windows in place. Float
// results are written through Data(), then announced with FloatDataChanged and shown with
// UpdateDisp, in that order.
unsigned char VYMergeByte(float v)
{
    // NaN needs its own test: it fails both range comparisons and would reach the integer cast,
    // which is undefined for it.
    if (std::isnan(v) || v < 0)
        return 0;
    if (v > 255)
        return 255;
    // Adding 0.5 before truncation rounds to nearest: 99.4 gives 99, 99.5 gives 100, and 255
    // becomes 255.5 and still gives 255.
    return static_cast<unsigned char>(static_cast<int>(v + 0.5f));
}

namespace {

// The display picture of an image when it has the image's size; null otherwise.
const QOR::SDispPicture* VYColorPicture(QOR::CFltImg& image)
{
    const QOR::SDispPicture* p = image.GetwxImage();
    // The byte count is compared as well as the sides, because callers index or copy W * H * 3
    // bytes with no further check.
    if (!p || p->width != image.Width() || p->height != image.Height() ||
        p->rgb.size() != size_t(image.Width()) * size_t(image.Height()) * 3)
        return nullptr;
    return p;
}

}  // namespace

void CVYFrame::OnToolColorSepRGB(wxCommandEvent&)
{
    const int W = m_FltImg.Width(), H = m_FltImg.Height();
    if (W < 1 || H < 1)
        return;
    const wxString titles[3] = {wxGetTranslation("Red"), wxGetTranslation("Green"), wxGetTranslation("Blue")};
    for (int k = 0; k < 3; ++k) {
        const QOR::SDispPicture* picture = VYColorPicture(m_FltImg);
        if (!picture)
            return;
        // The bytes are copied before the new window is made, so the loop below does not depend on
        // the picture pointer; the next plane asks for the picture afresh.
        const std::vector<unsigned char> rgb = picture->rgb;
        CVYFrame* result = ToolResultFrame(titles[k], W, H, 0);
        if (!result)
            return;
        float* out = result->m_FltImg.Data();
        const size_t n = size_t(W) * size_t(H);
        // Bytes lie interleaved, so plane k takes every third byte from offset k: green (k = 1)
        // reads 1, 4, 7 and so on.
        for (size_t i = 0; i < n; ++i)
            out[i] = rgb[i * 3 + size_t(k)];
        result->m_FltImg.FloatDataChanged();
        result->m_FltImg.SetColorTable(k + 1);
        result->UpdateDisp(true, 1);
    }
}

void CVYFrame::OnToolColorMergeRGB(wxCommandEvent& event)
{
    const wxString prompts[3] = {wxGetTranslation("Red"), wxGetTranslation("Green"), wxGetTranslation("Blue")};
    std::vector<CVYFrame*> picked;
    if (!SelectFrame(prompts, 3, true, event.GetId(), &picked) || picked.size() < 3)
        return;
    const int W = picked[0]->m_FltImg.Width(), H = picked[0]->m_FltImg.Height();
    // The three sizes must agree, since one index i runs over the planes and the picture alike.
    for (CVYFrame* f : picked)
        if (f->m_FltImg.Width() != W || f->m_FltImg.Height() != H)
            return;
    QOR::SDispPicture picture(W, H);
    CVYFrame* result = ToolResultFrame("RGB", W, H, 0);
    if (!result)
        return;
    const size_t n = size_t(W) * size_t(H);
    // The order of picking decides the channel: picked[0] fills byte 0 of each pixel, picked[1]
    // byte 1, picked[2] byte 2.
    for (int k = 0; k < 3; ++k) {
        const float* v = picked[size_t(k)]->m_FltImg.Data();
        for (size_t i = 0; i < n; ++i)
            picture.rgb[i * 3 + size_t(k)] = VYMergeByte(v[i]);
    }
    QOR::CFltImg& out = result->m_FltImg;
    out.SetDisplayMode(QOR::CFltImg::FixedLimits);
    out.SetDisplayLimit(0, 255);
    out.SetwxImage(picture, false);
    result->UpdateDisp(true, 0);
}

void CVYFrame::OnToolColorCopyTrue(wxCommandEvent& event)
{
    CVYFrame* picked[2] = {};
    if (!ToolPickTwo(event.GetId(), true, m_pVYApp->m_Text[kVYToolTextSourceImage],
                     m_pVYApp->m_Text[kVYToolTextDestinationImage], picked))
        return;
    // picked[0] is the source and picked[1] the destination, matching the two labels above.
    if (!picked[1]->m_FltImg.CopyTrueColor(picked[0]->m_FltImg)) {
        ShellMessageBox(wxGetTranslation("Source image dose not have true color."), Caption(event.GetId()),
                        wxOK | wxICON_ERROR, this);
        return;
    }
    picked[1]->UpdateDisp(false, 0);
}

void CVYFrame::OnToolColorRemoveTrue(wxCommandEvent&)
{
    m_FltImg.RemoveTrueColor();
    UpdateDisp(false, 0);
}

void CVYFrame::OnToolColorRGBToInt(wxCommandEvent& event)
{
    const wxString answer =
        ToolAsk(wxGetTranslation("Enter coefficients of RGB components.\n\nExample 1: 0.299 0.587 0.114 "
                                 "(standard\ncolor to gray scale conversion coefficient)\n\nExample 2: -1 1 0 (Intensity "
                                 "is green minus red component.)\n"),
                Caption(event.GetId()), "0.299 0.587 0.114");
    if (answer.empty())
        return;
    const QOR::SDispPicture* picture = VYColorPicture(m_FltImg);
    if (!picture)
        return;
    const std::vector<unsigned char> rgb = picture->rgb;
    const int W = m_FltImg.Width(), H = m_FltImg.Height();
    CVYFrame* result = ToolResultFrame(wxGetTranslation("Intensity"), W, H, 0);
    if (!result)
        return;
    // The three numbers weigh red, green and blue. With -1 1 0 a pixel of (100, 150, 50) gives 50;
    // with the default weights it gives 29.9 + 88.05 + 5.7 = 123.65.
    const QOR::CToken t = VYAnswerTokens(answer);
    const float a = t.ToFloat(0, 0), b = t.ToFloat(0, 1), c = t.ToFloat(0, 2);
    float* out = result->m_FltImg.Data();
    const size_t n = size_t(W) * size_t(H);
    for (size_t i = 0; i < n; ++i) {
        const float rg = float(rgb[i * 3]) * a + float(rgb[i * 3 + 1]) * b;
        // The sum stays a float, neither rounded nor clamped, so results below 0 or above 255 are
        // kept.
        out[i] = rg + float(rgb[i * 3 + 2]) * c;
    }
    result->m_FltImg.FloatDataChanged();
    result->UpdateDisp(true, 1);
}

// Binary images are traced along boundaries at one threshold, natural ones along Canny edges. Both
// ways fill lines, which become polygons in a new window.
void CVYFrame::OnToolConvertBmpVec(wxCommandEvent& event)
{
    const int id = event.GetId();
    if ((id != EVYCmd::ToolConvertBmpVecBitmapBinaryImageVector && id != EVYCmd::ToolConvertBmpVecBitmapNaturalImageVector) || m_FltImg.IsEmpty())
        return;
    const wxString caption = Caption(id);
    const int W = m_FltImg.Width(), H = m_FltImg.Height();
    const QOR::CRect<int> whole(0, 0, W, H);
    std::vector<std::vector<QOR::CPt2D<double>>> lines;
    std::vector<bool> closed;
    if (id == EVYCmd::ToolConvertBmpVecBitmapBinaryImageVector) {
        const wxString answer = ToolAsk(wxGetTranslation(kVYThresholdPrompt), caption, "127");
        if (answer.empty())
            return;
        QOR::ImgTraceBoundary<float, double>(m_FltImg.Data(), W, H, whole, VYAnswerTokens(answer).ToFloat(0, 0), 5,
                                             &lines);
        // Boundary tracing hands back no open or closed flags, so each outline is taken as closed.
        closed.assign(lines.size(), true);
    } else {
        const long level = VYGetNumber(wxGetTranslation("Enter level of detail (1 ~ 5)."),
                                       wxGetTranslation("Level of detail"), caption, 3, 1, 5, this);
        if (level == -1)
            return;
        std::vector<float> edges(size_t(W) * size_t(H), 0.0f);
        // Right and lower neighbours minus left and upper ones. The weights sum to 0, so flat
        // areas give 0, and fabs then drops the direction of the step.
        static const float mask[9] = {0, -1, 0, -1, 0, 1, 0, 1, 0};
        QOR::ImgConv<float, float>(m_FltImg.Data(), W, H, whole, edges.data(), W, H, whole, mask, 3, 3);
        for (float& e : edges)
            e = std::fabs(e);
        float lo = 0, hi = 0, mean = 0;
        double sd = 0;
        QOR::ImgStatistics(edges.data(), W, H, whole, &lo, &hi, &mean, &sd);
        // More detail lowers the threshold: mean + 2 sd at level 1, mean + sd at level 3, the mean
        // alone at level 5. With mean 4 and sd 6, level 3 gives high = 10 and low = 3.3.
        const float high = static_cast<float>((5 - level) * 0.5 * sd) + mean;
        // Only the statistics of the gradient were needed, so its buffer is refilled with the
        // pixels. ImgCannyEdge works in place, and the copy keeps the window's own image
        // unchanged.
        std::memcpy(edges.data(), m_FltImg.Data(), edges.size() * sizeof(float));
        QOR::ImgCannyEdge(edges.data(), W, H, whole, 0.33f * high, high, 5);
        QOR::ImgTracePath<float, double>(edges.data(), W, H, whole, 1.0f, 5, &lines, &closed);
    }
    CVYFrame* result = ToolResultFrame(wxGetTranslation("Vector"), 0, 0, 0);
    if (!result)
        return;
    for (size_t i = 0; i < lines.size(); ++i) {
        const int shape = result->m_DispMgr.AddPolygon(QOR::CPoly2D<double>(lines[i]), i < closed.size() && closed[i],
                                                       QOR::SColor(0, 0, 0), false);
        if (QOR::CShape* s = result->m_DispMgr.GetPtr(shape))
            s->SetLineWidth(0);
    }
    result->m_DispMgr.SetCanvColor(255, 255, 255);
    // The canvas takes the image's size, so the traced pixel coordinates fit it although the
    // window holds no image.
    result->m_DispMgr.SetCanvSize(W, H);
    result->UpdateDisp(true, 0);
}

void CVYFrame::OnToolConvertVecBmp(wxCommandEvent&)
{
    if (m_DispMgr.GetCount() < 1)
        return;
    const bool image = !m_FltImg.IsEmpty();
    // An image sets the output size when there is one; otherwise the canvas does, rounded to whole
    // pixels.
    const int W = image ? m_FltImg.Width() : VYRounded(m_DispMgr.GetCanvWidth());
    const int H = image ? m_FltImg.Height() : VYRounded(m_DispMgr.GetCanvHeight());
    if (!VYResultSizeAllowed(W, H))
        return;
    wxImage base(W, H, true);
    if (image) {
        const QOR::SDispPicture* picture = VYColorPicture(m_FltImg);
        if (!picture)
            return;
        // wxImage stores packed RGB bytes as the picture does, and VYColorPicture has confirmed
        // the length, so one block copy is enough.
        std::memcpy(base.GetData(), picture->rgb.data(), picture->rgb.size());
    }
    CVYFrame* result = ToolResultFrame(wxGetTranslation("Bitmap"), 0, 0, 0);
    if (!result)
        return;
    wxBitmap bitmap(base);
    {
        // The inner scope and the deselection release the bitmap from the DC before ConvertToImage
        // reads it.
        wxMemoryDC dc(bitmap);
        m_DispMgr.Draw(&dc, QOR::CRect<int>(0, 0, W, H), !image);
        dc.SelectObject(wxNullBitmap);
    }
    const wxImage drawn = bitmap.ConvertToImage();
    QOR::SDispPicture picture(W, H);
    // The copy length comes from the destination, so the drawn image must have exactly W by H
    // pixels.
    if (drawn.IsOk() && drawn.GetWidth() == W && drawn.GetHeight() == H)
        std::memcpy(picture.rgb.data(), drawn.GetData(), picture.rgb.size());
    result->m_FltImg.SetwxImage(picture, false);
    result->UpdateDisp(true, 0);
}
