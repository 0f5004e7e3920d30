// Tool > Arithmetic: two images combined pixel by pixel, one image changed by a value or a
// function.
#include <cmath>
#include <cstring>

#include <wx/intl.h>

#include "Image/PixelArith.h"
#include "ShellDialogs.h"
#include "VY/VYApp.h"
#include "VY/VYCommandIds.h"
#include "VY/VYFrame.h"
#include "VY/VYPrompts.h"
#include "VY/VYTool.h"

// Two menu handlers do pixel arithmetic on float images. The two-image handler copies image 2 into
// a new window and combines image 1 into that copy, so neither picked image is written. The
// one-image handler changes the window's own pixels for add, multiply and absolute value, and
// opens a result window for the other functions. Pixels that make a division or logarithm invalid
// are looked for before a window opens. Results are written through raw pixel pointers, so
// FloatDataChanged is called before UpdateDisp.
void CVYFrame::OnToolArithTwoImages(wxCommandEvent& event)
{
    const int id = event.GetId();
    if (id < EVYCmd::ToolArithTwoImagesImg1PlusImg2 || id > EVYCmd::ToolArithTwoImagesMaxImg1Img2)
        return;
    CVYFrame* picked[2] = {};
    if (!ToolPickTwo(id, true, wxGetTranslation("Image 1"), wxGetTranslation("Image 2"), picked))
        return;
    QOR::CFltImg& img1 = picked[0]->m_FltImg;
    QOR::CFltImg& img2 = picked[1]->m_FltImg;
    const int W = img2.Width(), H = img2.Height();
    // The loops below index both images with one i, so the sizes must match exactly. Testing only
    // image 1 for emptiness is enough once the sizes are equal.
    if (img1.Width() != W || img1.Height() != H || img1.IsEmpty())
        return;
    const wxString caption = Caption(id);
    const size_t n = size_t(W) * size_t(H);
    if (id == EVYCmd::ToolArithTwoImagesImg1OverImg2) {
        // Every denominator is tested before a window opens.
        const float* b = img2.Data();
        for (size_t i = 0; i < n; ++i)
            if (b[i] == 0) {
                ShellMessageBox(wxGetTranslation("The denominator image has pixel value = 0.\n\nImage division is not valid."),
                                caption, wxOK | wxICON_INFORMATION, this);
                return;
            }
    }
    CVYFrame* result = ToolResultFrame(caption, 0, 0, 0);
    if (!result)
        return;
    QOR::CFltImg& out = result->m_FltImg;
    // From here out holds image 2 and b points into it: the operations read b[i] as image 2 and
    // overwrite it with the result. A copy that failed is recognised by its size.
    out = img2;
    if (out.Width() != W || out.Height() != H) {
        ToolOutOfMemory(result);
        return;
    }
    result->m_DispMgr.SetCanvSize(W, H);
    const QOR::CRect<int> whole(0, 0, W, H);
    const float* a = img1.Data();
    float* b = out.Data();
    switch (id) {
    case EVYCmd::ToolArithTwoImagesImg1PlusImg2:
    case EVYCmd::ToolArithTwoImagesImg1MinusImg2:
        // Both operations are the weighted sum 1 x a + w x b, with w = 1 for plus and -1 for
        // minus: 5 and 3 give 8 or 2.
        QOR::ImgBlend(a, W, H, whole, b, W, H, whole, 1.0, id == EVYCmd::ToolArithTwoImagesImg1PlusImg2 ? 1.0 : -1.0);
        break;
    case EVYCmd::ToolArithTwoImagesMinImg1Img2:
    case EVYCmd::ToolArithTwoImagesMaxImg1Img2: {
        const bool trueColor = img1.HasTrueColor() || img2.HasTrueColor();
        const QOR::SDispPicture* p1 = img1.GetwxImage();
        const QOR::SDispPicture* pr = out.GetwxImage();
        std::vector<unsigned char> rgb;
        // The colours start as image 2's, like the floats, and are taken only when the picture has
        // three bytes for each of the n pixels. Otherwise rgb stays empty and colours below
        // becomes false.
        if (pr && pr->width == W && pr->height == H && pr->rgb.size() == n * 3)
            rgb = pr->rgb;
        const bool colours = p1 && p1->width == W && p1->height == H && p1->rgb.size() == n * 3 && rgb.size() == n * 3;
        for (size_t i = 0; i < n; ++i)
            if (VYArithTakesFirst(id, a[i], b[i])) {
                // Only pixels won by image 1 need writing, since b already holds image 2. For Min
                // with a = 3 and b = 5 the pixel becomes 3 and its colour moves along, bytes 3i to
                // 3i + 2.
                b[i] = a[i];
                if (colours)
                    std::memcpy(&rgb[i * 3], &p1->rgb[i * 3], 3);
            }
        if (trueColor && colours)
            out.SetTrueColor(rgb.data(), rgb.size());
        break;
    }
    default:
        for (size_t i = 0; i < n; ++i)
            b[i] = VYArithPixel(id, a[i], b[i]);
        break;
    }
    out.FloatDataChanged();
    result->UpdateDisp(true, 1);
}

void CVYFrame::OnToolArithOneImage(wxCommandEvent& event)
{
    const int id = event.GetId();
    if (id < EVYCmd::ToolArithOneImageImgPlusValue || id > EVYCmd::ToolArithOneImageYDirectionGradient || m_FltImg.IsEmpty())
        return;
    const wxString caption = Caption(id);
    const int W = m_FltImg.Width(), H = m_FltImg.Height();
    const size_t n = size_t(W) * size_t(H);
    float* src = m_FltImg.Data();
    float value = 0;
    int distance = 1;
    switch (id) {
    case EVYCmd::ToolArithOneImageImgPlusValue:
    case EVYCmd::ToolArithOneImageImgTimesValue:
    case EVYCmd::ToolArithOneImagePowImgX: {
        const wxString answer =
            ToolAsk(id == EVYCmd::ToolArithOneImagePowImgX ? wxGetTranslation("Enter the power.") : wxGetTranslation("Enter a value."), caption, "1.0");
        if (answer.empty())
            return;
        // Text that is no number reads 0 and is not refused: the power then turns all pixels into
        // 1, as std::pow(x, 0) is 1 even for NaN.
        value = VYAnswerTokens(answer).ToFloat(0, 0);
        break;
    }
    case EVYCmd::ToolArithOneImageXDirectionGradient:
    case EVYCmd::ToolArithOneImageYDirectionGradient: {
        const long answer = VYGetNumber(wxGetTranslation("Enter gradient distance (1 ~ 100 pixels)."),
                                        wxGetTranslation("Gradient distance"), caption, 1, 1, 100, this);
        // -1 can stand for a cancelled prompt because it lies outside the allowed 1 to 100.
        if (answer == -1)
            return;
        distance = static_cast<int>(answer);
        break;
    }
    default:
        break;
    }
    // This test relies on the add, multiply and absolute ids lying before the cosine id. These
    // three overwrite the window's own pixels, so the old values are gone afterwards.
    if (id <= EVYCmd::ToolArithOneImageAbsolute) {
        for (size_t i = 0; i < n; ++i)
            src[i] = id == EVYCmd::ToolArithOneImageImgPlusValue ? src[i] + value : id == EVYCmd::ToolArithOneImageImgTimesValue ? src[i] * value : std::fabs(src[i]);
        m_FltImg.FloatDataChanged();
        UpdateDisp(false, 1);
        return;
    }
    // NaN pixels are let through and their logarithm is NaN again; a single 0 or negative pixel
    // stops the command.
    if (id == EVYCmd::ToolArithOneImageLnImg) {
        // Every pixel is tested before a window opens.
        for (size_t i = 0; i < n; ++i)
            if (!(src[i] > 0) && !std::isnan(src[i])) {
                ShellMessageBox(wxGetTranslation("The denominator image has pixel value <= 0.\n\nImage logarithm is not valid."),
                                caption, wxOK | wxICON_INFORMATION, this);
                return;
            }
    }
    static const char* const suffixes[] = {"_Cos", "_Ln", "_Sqrt", "_Pow", "_Dx", "_Dy"};
    // The index needs the six ids from cosine to y gradient to be consecutive and in the order of
    // the suffixes. Power is the fourth, index 3, so a window titled A gives A_Pow.
    CVYFrame* result = ToolResultFrame(GetTitle() + suffixes[id - EVYCmd::ToolArithOneImageCosImg], W, H, 0);
    if (!result)
        return;
    QOR::CFltImg& out = result->m_FltImg;
    if (id >= EVYCmd::ToolArithOneImageLnImg && id <= EVYCmd::ToolArithOneImagePowImgX)
        out = m_FltImg;
    // Covers both ways the pixels came about, the copy just made and the image the new window was
    // created with. The loops below write n values without a further check.
    if (out.Width() != W || out.Height() != H) {
        ToolOutOfMemory(result);
        return;
    }
    float* dst = out.Data();
    const QOR::CRect<int> whole(0, 0, W, H);
    switch (id) {
    case EVYCmd::ToolArithOneImageCosImg:
        for (size_t i = 0; i < n; ++i)
            dst[i] = std::cos(src[i]);
        break;
    case EVYCmd::ToolArithOneImageLnImg:
        for (size_t i = 0; i < n; ++i)
            dst[i] = std::log(src[i]);
        break;
    case EVYCmd::ToolArithOneImageSqrtImg:
        // Negative pixels keep their sign instead of becoming NaN: 9 gives 3 and -9 gives -3.
        for (size_t i = 0; i < n; ++i)
            dst[i] = VYSignedSqrt(src[i]);
        break;
    case EVYCmd::ToolArithOneImagePowImgX:
        // A negative pixel with a fractional power gives NaN, such as -4 with 0.5, while -4 with 2
        // gives 16.
        for (size_t i = 0; i < n; ++i)
            dst[i] = std::pow(src[i], value);
        break;
    case EVYCmd::ToolArithOneImageXDirectionGradient:
        QOR::ImgGradientX(src, W, H, whole, dst, W, H, whole, distance);
        break;
    default:
        QOR::ImgGradientY(src, W, H, whole, dst, W, H, whole, distance);
        break;
    }
    out.FloatDataChanged();
    result->UpdateDisp(true, 1);
}
