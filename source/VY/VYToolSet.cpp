// Tool > Data: gamma, manual set, masks and replace; Tool > Filter > Wiener; View > Window
// transparency.
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include <wx/intl.h>

#include "Foundation/Binder.h"
#include "Geom2D/Raster.h"
#include "Image/PixelArith.h"
#include "MenuTable.h"
#include "Segment/Mask.h"
#include "VY/Dlg_Gamma.h"
#include "VY/Dlg_Transpa.h"
#include "VY/Dlg_Wiener.h"
#include "VY/VYAdjust.h"
#include "VY/VYApp.h"
#include "VY/VYCommandIds.h"
#include "VY/VYFrame.h"
#include "VY/VYTool.h"

namespace {

// These are indexes into the application's m_Text table and must stay in step with its order.
constexpr int kSetTextInputLine = 7;
constexpr int kSetTextInputCircle = 10;
constexpr int kSetTextInputPolygon = 12;
constexpr int kSetTextInputFreeform = 13;
constexpr int kSetTextData = 313;  // "&Data" of the Tool menu

// A private copy of the window's display picture for a colour form to paint into; false when
// the image shows nothing.
bool SetCopyPicture(QOR::CFltImg& image, QOR::SDispPicture* copy)
{
    const QOR::SDispPicture* shown = image.GetwxImage();
    if (!shown || !shown->IsOk())
        return false;
    *copy = *shown;
    // Dropping alpha and mask leaves only the rgb bytes to describe the copy. The shown picture
    // itself is not changed.
    copy->alpha.clear();
    copy->hasMask = false;
    return true;
}

// There is no range check: x and y must lie inside the picture. With width 100, pixel (5, 2)
// starts at byte (2 * 100 + 5) * 3 = 615.
void SetPaint(QOR::SDispPicture& picture, int x, int y, const QOR::SColor& c)
{
    unsigned char* p = picture.rgb.data() + (size_t(y) * size_t(picture.width) + size_t(x)) * 3;
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
}

// The colour of tokens first .. first + 2: each read as an int and cut to its low 8 bits.
QOR::SColor SetTokenColor(const QOR::CToken& t, int first)
{
    // The cast wraps instead of clamping: 300 becomes 44 and -1 becomes 255.
    return QOR::SColor(static_cast<unsigned char>(t.ToInt(0, first)), static_cast<unsigned char>(t.ToInt(0, first + 1)),
                       static_cast<unsigned char>(t.ToInt(0, first + 2)));
}

}  // namespace

void CVYFrame::OnToolDataGamma(wxCommandEvent&)
{
    if (m_FltImg.IsEmpty())
        return;
    Dlg_Gamma dialog(this);
    dialog.ShowModal();
}

void CVYFrame::OnToolFilterWiener(wxCommandEvent&)
{
    if (m_FltImg.IsEmpty())
        return;
    Dlg_Wiener dialog(this);
    dialog.ShowModal();
}

void CVYFrame::OnViewTransparency(wxCommandEvent&)
{
    // The same condition drives the menu state in OnUpdateViewTransparency; testing it again
    // covers a command that arrives by another way than the enabled menu item.
    if (!CanSetTransparent())
        return;
    Dlg_Transpa dialog(this);
    dialog.ShowModal();
}

void CVYFrame::OnUpdateViewTransparency(wxUpdateUIEvent& event)
{
    event.Enable(CanSetTransparent());
}

void CVYFrame::OnToolDataPixel(wxCommandEvent& event)
{
    if (m_FltImg.IsEmpty())
        return;
    const wxString caption = Caption(event.GetId());
    const wxString answer = ToolAsk(
        wxGetTranslation("Enter pixel coordinate and value.\n\n"
                         "If the value is a RGB color, all float\ndata are set to the displayed intensities.\n\n"
                         "Example 1: 20 34 2.3 (x: 20, y: 34, value: 2.3)\n\n"
                         "Example 2: 0 0 35  28 100 (x: 0, y: 0, RGB: 35, 28, 100)\n"),
        caption, "0 0 0");
    // An empty answer, as after a cancelled prompt, ends the command with the image unchanged.
    if (answer.empty())
        return;
    const QOR::CToken t = VYAnswerTokens(answer);
    const int W = m_FltImg.Width(), H = m_FltImg.Height();
    const int x = t.ToInt(0, 0), y = t.ToInt(0, 1);
    // Both branches below write at (x, y) without another check, so a position outside the image
    // has to be refused here.
    if (x < 0 || x >= W || y < 0 || y >= H) {
        ToolWrongParameters(caption);
        return;
    }
    // Exactly five tokens mean x, y and three colour parts; with any other number the third token
    // is read as a float value.
    if (t.TokenCount(0) == 5) {
        QOR::SDispPicture picture;
        if (!SetCopyPicture(m_FltImg, &picture))
            return;
        SetPaint(picture, x, y, SetTokenColor(t, 2));
        // A colour goes through the display picture, which then replaces the float data of the
        // whole image as the prompt announces. The plain value below changes a single float
        // instead.
        VYTakePicture(&m_FltImg, picture);
        UpdateDisp(false, 0);
        return;
    }
    m_FltImg.Data()[size_t(y) * size_t(W) + size_t(x)] = t.ToFloat(0, 2);
    UpdateDisp(false, 1);
}

// Runs in a fixed order: the user draws the shape, then enters the value, then the shape is turned
// into a pixel list, and finally one loop paints or writes those pixels. The polygon and freeform
// commands share everything except the drawing mode.
void CVYFrame::OnToolDataManual(wxCommandEvent& event)
{
    const int id = event.GetId();
    const wxString* text = m_pVYApp->m_Text;
    const wxString where = " [" + MenuTextPlain(text[kSetTextData]) + "]";
    QOR::CLine2D<double> line;
    QOR::CRect<int> rect;
    QOR::CCircle<double> circle;
    QOR::CPoly2D<double> polygon;
    bool ready = false;
    switch (id) {
    case EVYCmd::ToolDataManualSetLine:
        ready = CreateLine(id, text[kSetTextInputLine] + where, &line, true);
        break;
    case EVYCmd::ToolDataManualSetRectangle:
        ready = CreateRect(id, text[kVYToolTextInputRect] + where, &rect, true);
        break;
    case EVYCmd::ToolDataManualSetCircle:
        ready = CreateCircle(id, text[kSetTextInputCircle] + where, &circle, true);
        break;
    case EVYCmd::ToolDataManualSetPolygon:
        ready = CreatePolygon(id, text[kSetTextInputPolygon] + where, &polygon, true, true, QOR::CPolyDisp::eByVertex);
        break;
    case EVYCmd::ToolDataManualSetFreeForm:
        ready = CreatePolygon(id, text[kSetTextInputFreeform] + where, &polygon, true, true, QOR::CPolyDisp::eFreeHand);
        break;
    default:
        return;
    }
    if (!ready)
        return;
    // Drawing is ended before the image test and the prompt, so the steps that leave early from
    // here on do not leave it open.
    EndCreateShape();
    if (m_FltImg.IsEmpty())
        return;
    const wxString answer = ToolAsk(
        wxGetTranslation("Enter mask value.\n\n"
                         "If the value is a RGB color, all float\ndata are set to the displayed intensities.\n\n"
                         "Example 1: 2.3 (value: 2.3)\n\nExample 2: 35 28 100 (RGB: 35, 28, 100)\n"),
        MenuTextPlain(text[kSetTextData]), "0");
    if (answer.empty())
        return;
    const QOR::CToken t = VYAnswerTokens(answer);
    // Three tokens select a colour; otherwise the first token alone is the new value.
    const bool colour = t.TokenCount(0) == 3;
    const int W = m_FltImg.Width(), H = m_FltImg.Height();
    const QOR::CRect<int> whole(0, 0, W, H);

    // The pixels to set, as a list, or as a polygon mask for the polygon forms.
    std::vector<QOR::CPt2D<int>> pixels;
    std::vector<char> mask;
    if (id == EVYCmd::ToolDataManualSetLine) {
        // The loops at the end write without a range check, so each form must deliver only pixels
        // inside the image; that is why the image rectangle or its size goes into every branch.
        QOR::LinePoints(line, whole, &pixels);
    } else if (id == EVYCmd::ToolDataManualSetRectangle) {
        // Right and bottom are exclusive. A rectangle from -5 to 10 is cut to 0 to 10 and sets
        // columns 0 to 9.
        rect = rect & whole;
        for (int y = rect.top; y < rect.bottom; ++y)
            for (int x = rect.left; x < rect.right; ++x)
                pixels.push_back(QOR::CPt2D<int>(x, y));
    } else if (id == EVYCmd::ToolDataManualSetCircle) {
        VYCirclePixels(circle, W, H, &pixels);
    } else {
        std::vector<QOR::CPt2D<int>> vertices;
        // Rounded half away from zero; far-off vertices are held within the int range.
        auto rounded = [](double v) { return static_cast<int>(std::clamp(std::round(v), -1e9, 1e9)); };
        // Vertices with a NaN or infinite coordinate are skipped, because they have no integer
        // position; the polygon is formed from the remaining ones.
        for (const QOR::CPt2D<double>& p : polygon.VtxVec())
            if (std::isfinite(p.x) && std::isfinite(p.y))
                vertices.push_back(QOR::CPt2D<int>(rounded(p.x), rounded(p.y)));
        // The mask has one byte for each image pixel and starts at 0. If no vertex is left it
        // stays so, the pixel list is empty and no value changes.
        mask.assign(size_t(W) * size_t(H), 0);
        if (!vertices.empty())
            QOR::ImgMaskPolygon(mask.data(), W, H, whole, vertices.data(), static_cast<int>(vertices.size()));
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                if (mask[size_t(y) * size_t(W) + size_t(x)] != 0)
                    pixels.push_back(QOR::CPt2D<int>(x, y));
    }

    if (colour) {
        QOR::SDispPicture picture;
        if (!SetCopyPicture(m_FltImg, &picture))
            return;
        // The colour is painted into the private copy first, and the image takes it over only once
        // all listed pixels are done.
        const QOR::SColor c = SetTokenColor(t, 0);
        for (const QOR::CPt2D<int>& p : pixels)
            SetPaint(picture, p.x, p.y, c);
        VYTakePicture(&m_FltImg, picture);
        UpdateDisp(false, 0);
        return;
    }
    const float value = t.ToFloat(0, 0);
    float* data = m_FltImg.Data();
    for (const QOR::CPt2D<int>& p : pixels)
        data[size_t(p.y) * size_t(W) + size_t(p.x)] = value;
    // The handlers here that edit in place pass 0 as the second argument after taking a picture
    // and 1 after writing float values; keep the two apart when adding a branch.
    UpdateDisp(false, 1);
}

void CVYFrame::OnToolDataFillMask(wxCommandEvent& event)
{
    const wxString prompts[2] = {m_pVYApp->m_Text[kVYToolTextSourceImage], m_pVYApp->m_Text[kVYToolTextMaskImage]};
    std::vector<CVYFrame*> picked;
    // The frames come back in the order of the prompts: source first, mask second. They need not
    // include the window that received the command.
    if (!SelectFrame(prompts, 2, true, event.GetId(), &picked) || picked.size() < 2)
        return;
    CVYFrame* source = picked[0];
    CVYFrame* mask = picked[1];
    // The sizes are compared again although SelectFrame was asked for equal ones, because the work
    // below relies on two images of the same extent.
    if (source->m_FltImg.IsEmpty() || mask->m_FltImg.Width() != source->m_FltImg.Width() ||
        mask->m_FltImg.Height() != source->m_FltImg.Height())
        return;
    // The window is opened with size 0 because its image arrives by the assignment below. The
    // title comes from the commanding window, not from the picked source.
    CVYFrame* result = ToolResultFrame(GetTitle(), 0, 0, 0);
    if (!result)
        return;
    result->m_FltImg = source->m_FltImg;
    // A size that differs after the assignment means the copy failed; the half-made window is then
    // closed and the user told.
    if (result->m_FltImg.Width() != source->m_FltImg.Width() ||
        result->m_FltImg.Height() != source->m_FltImg.Height()) {
        ToolOutOfMemory(result);
        return;
    }
    // Complete runs on the copy in the new window, so the picked source keeps its pixels.
    result->m_FltImg.Complete(mask->m_FltImg);
    result->UpdateDisp(true, 0);
}

// Unlike OnToolDataFillMask, this changes the picked source window in place and opens no new one,
// so the display update at the end goes to source and not to this window.
void CVYFrame::OnToolDataSetMask(wxCommandEvent& event)
{
    const wxString prompts[2] = {m_pVYApp->m_Text[kVYToolTextSourceImage], m_pVYApp->m_Text[kVYToolTextMaskImage]};
    std::vector<CVYFrame*> picked;
    if (!SelectFrame(prompts, 2, true, event.GetId(), &picked) || picked.size() < 2)
        return;
    CVYFrame* source = picked[0];
    CVYFrame* mask = picked[1];
    const int W = source->m_FltImg.Width(), H = source->m_FltImg.Height();
    // The size test must come before the loops, which use one index, built from the source's
    // width, for both images.
    if (source->m_FltImg.IsEmpty() || mask->m_FltImg.Width() != W || mask->m_FltImg.Height() != H)
        return;
    const wxString answer = ToolAsk(
        wxGetTranslation("Enter mask value.\n\nPixels of the source image are set to the mask value,\n"
                         "if corresponding pixels in the mask image are <= 0.\n\n"
                         "If the value is a RGB color, all float\ndata are set to the displayed intensities.\n\n"
                         "Example 1: 27.7 (mask value: 27.7)\n\nExample 2: 0 200 100 (RGB mask: 0 200 100)\n"),
        Caption(event.GetId()), "0");
    if (answer.empty())
        return;
    const QOR::CToken t = VYAnswerTokens(answer);
    const float* m = mask->m_FltImg.Data();
    if (t.TokenCount(0) == 3) {
        QOR::SDispPicture picture;
        if (!SetCopyPicture(source->m_FltImg, &picture))
            return;
        const QOR::SColor c = SetTokenColor(t, 0);
        // Pixels are painted where the mask is 0 or below: -1 and 0 take the colour, 0.5 does not,
        // and neither does a NaN, since its comparison is false. Painting goes into a copy, so the
        // mask values stay as they were during the loop.
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                if (m[size_t(y) * size_t(W) + size_t(x)] <= 0)
                    SetPaint(picture, x, y, c);
        VYTakePicture(&source->m_FltImg, picture);
        source->UpdateDisp(false, 0);
        return;
    }
    const QOR::CRect<int> whole(0, 0, W, H);
    // The bound less_equal tests mask value <= 0, the same rule as in the colour branch, so both
    // kinds of answer select the same pixels. Here the source's floats are written directly.
    QOR::ImgMask(m, W, H, whole, source->m_FltImg.Data(), W, H, whole,
                 QOR::binder2nd<std::less_equal<float>>(std::less_equal<float>(), 0.0f), t.ToFloat(0, 0));
    source->UpdateDisp(false, 1);
}

void CVYFrame::OnToolDataReplace(wxCommandEvent& event)
{
    if (m_FltImg.IsEmpty())
        return;
    const wxString answer = ToolAsk(
        wxGetTranslation("Enter old and new values.\n\n"
                         "Pixels of the old value are set to the new value.\n\n"
                         "If the value is a RGB color, all float\ndata are set to the displayed intensities.\n\n"
                         "Example 1: 30 0 (Pixels = 30 are set to 0.)\n\nExample 2: 0 20 10 0 0 0\n"
                         "(Pixels RGB = 0, 20, 10 are set to 0, 0, 0.)\n"),
        Caption(event.GetId()), "100 0");
    if (answer.empty())
        return;
    const QOR::CToken t = VYAnswerTokens(answer);
    const int W = m_FltImg.Width(), H = m_FltImg.Height();
    // Six tokens are two colours, old then new; any other count is read as an old and a new float
    // value.
    if (t.TokenCount(0) == 6) {
        QOR::SDispPicture picture;
        if (!SetCopyPicture(m_FltImg, &picture))
            return;
        const QOR::SColor from = SetTokenColor(t, 0), to = SetTokenColor(t, 3);
        unsigned char* p = picture.rgb.data();
        // Walks the rgb bytes in step with the pixel count, so the picture must have the image's
        // size. A pixel changes only if all three parts match exactly: with old colour 0 20 10, a
        // pixel 0 20 11 stays.
        for (size_t i = 0, n = size_t(W) * size_t(H); i < n; ++i, p += 3)
            if (p[0] == from.r && p[1] == from.g && p[2] == from.b) {
                p[0] = to.r;
                p[1] = to.g;
                p[2] = to.b;
            }
        // The picture is taken over even if no pixel matched, so a colour answer can alter the
        // float data of the image without a single replacement.
        VYTakePicture(&m_FltImg, picture);
        UpdateDisp(false, 0);
        return;
    }
    VYReplaceValue(m_FltImg.Data(), size_t(W) * size_t(H), t.ToFloat(0, 0), t.ToFloat(0, 1));
    UpdateDisp(false, 1);
}
