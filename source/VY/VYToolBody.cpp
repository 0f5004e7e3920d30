// Tool > Body: crop, insert and blend, resize, quarter turns, fan and unfan, radial and
// projective deformation, flips, and the two-image commands join, align and all-in-focus.
#include <cmath>
#include <memory>

#include <wx/busyinfo.h>
#include <wx/intl.h>
#include <wx/stopwatch.h>

#include "Filter/FanWarp.h"
#include "Shape/DispMgr.h"
#include "Shape/LineDisp.h"
#include "ShellDialogs.h"
#include "VY/Dlg_Rotate.h"
#include "VY/VYApp.h"
#include "VY/VYCommandIds.h"
#include "VY/VYFrame.h"
#include "VY/VYTool.h"

// These handlers change the geometry of the window's image. Typically they ask for numbers, check
// them, open a result window and let the image class or a warp function fill it; quarter turns and
// flips instead change the window's own image. Sizes calculated from the answer are checked as
// 64-bit values before they are narrowed to int. Crop, insert and resize also carry drawn shapes
// over to the new window, moved or scaled in step with the pixels.
void CVYFrame::OnToolBodyCrop(wxCommandEvent& event)
{
    const int id = event.GetId();
    const wxString caption = Caption(id);
    QOR::CRect<int> drawn;
    if (!ToolDrawnRect(id, caption, false, &drawn))
        return;
    // The drawn rectangle is only the proposed answer; the typed numbers decide the region.
    const wxString answer = ToolAsk(
        wxGetTranslation("Enter crop region: left top right bottom.\n\nExample: 26 11 400 300\nCrop region: x: [26, "
                         "400), y: [11, 300)\nNote: x = 400, y = 300 are not included."),
        caption, wxString::Format("%d %d %d %d", drawn.left, drawn.top, drawn.right, drawn.bottom));
    if (answer.empty())
        return;
    const QOR::CToken t = VYAnswerTokens(answer);
    // Intersecting with the image keeps the crop inside it. On a 320 x 240 image the answer 26 11
    // 400 300 becomes x 26 to 320 and y 11 to 240, a result of 294 x 229. A region wholly outside
    // becomes empty and is refused.
    const QOR::CRect<int> region =
        QOR::CRect<int>(t.ToInt(0, 0), t.ToInt(0, 1), t.ToInt(0, 2), t.ToInt(0, 3)) &
        QOR::CRect<int>(0, 0, m_FltImg.Width(), m_FltImg.Height());
    if (region.IsEmpty()) {
        ToolWrongParameters(caption);
        return;
    }
    CVYFrame* result = ToolResultFrame(GetTitle(), 0, 0, 0);
    if (!result)
        return;
    if (!m_FltImg.Crop(&result->m_FltImg, region)) {
        ToolOutOfMemory(result);
        return;
    }
    // The window was opened with size 0 x 0 and Crop is handed only its image, so the canvas size
    // has to be set here.
    result->m_DispMgr.SetCanvSize(region.Width(), region.Height());
    // Shapes are tested against the typed region, which may differ from the drawn one.
    VYCropShapes(m_DispMgr, region, &result->m_DispMgr);
    result->UpdateDisp(true, 0);
}

void CVYFrame::OnToolBodyInsert(wxCommandEvent& event)
{
    const int id = event.GetId();
    if (id != EVYCmd::ToolBodyInsert && id != EVYCmd::ToolBodyInsertBlend)
        return;
    CVYFrame* picked[2] = {};
    if (!ToolPickTwo(id, false, m_pVYApp->m_Text[kVYToolTextImageToInsert],
                     m_pVYApp->m_Text[kVYToolTextDestinationImage], picked))
        return;
    const wxString caption = Caption(id);
    const wxString answer =
        id == EVYCmd::ToolBodyInsert ? ToolAsk(wxGetTranslation("Enter insert position (left-top corner),\nwhich can be outside the image."),
                             caption, "0 0")
                   : ToolAsk(wxGetTranslation("Enter insert position (left-top corner) and\nblending coefficients.\n\n"
                                              "Blending equation: c1 * img1 + c2 * img2.\n\nExample: 20 90 0.5 1 (insert "
                                              "position x: 20, y: 90,\nblending coefficient c1: 0.5, c2: 1)\n"),
                             caption, "0 0 0.5 1");
    if (answer.empty())
        return;
    const QOR::CToken t = VYAnswerTokens(answer);
    // Negative positions are allowed, so the source may hang over any edge of the destination.
    const int x = t.ToInt(0, 0), y = t.ToInt(0, 1);
    CVYFrame* source = picked[0];
    CVYFrame* dest = picked[1];
    CVYFrame* result = ToolResultFrame(Caption(id), 0, 0, 0);
    if (!result)
        return;
    // The result starts as a copy of the destination, pixels and shapes, and the source is written
    // into that copy. The two picked windows are only read.
    result->m_FltImg = dest->m_FltImg;
    result->m_DispMgr = dest->m_DispMgr;
    // The blending weights come from tokens 2 and 3, and a missing one reads 0: typing only 20 90
    // for a blend makes both weights 0.
    const bool done = id == EVYCmd::ToolBodyInsert ? result->m_FltImg.Insert(source->m_FltImg, x, y)
                                 : result->m_FltImg.Blend(source->m_FltImg, x, y, t.ToDouble(0, 2), t.ToDouble(0, 3));
    const QOR::CRect<int> placed(x, y, x + source->m_FltImg.Width(), y + source->m_FltImg.Height());
    // The overlap is tested as well as the return value. A source 100 wide at x = -100 covers x
    // from -100 to 0, right edge not included, and misses the image; at x = -99 one column remains
    // and the insertion counts.
    if (!done || (placed & QOR::CRect<int>(0, 0, dest->m_FltImg.Width(), dest->m_FltImg.Height())).IsEmpty()) {
        ToolDiscard(result);
        ShellMessageBox(wxGetTranslation("The insertion region is completely outside\nthe image region. Nothing is done."),
                        caption, wxOK | wxICON_INFORMATION, this);
        return;
    }
    // Only this copy is moved by (x, y), so the source window's shapes stay where they are. They
    // are appended to the shapes the result took from the destination.
    QOR::CDispMgr moved(source->m_DispMgr);
    moved.Offset(QOR::CPt2D<double>(x, y));
    result->m_DispMgr.Append(moved);
    result->UpdateDisp(true, 0);
}

void CVYFrame::OnToolBodyResize(wxCommandEvent& event)
{
    const int id = event.GetId();
    const wxString caption = Caption(id);
    const int W = m_FltImg.Width(), H = m_FltImg.Height();
    const wxString answer = ToolAsk(
        wxGetTranslation("Enter new image size and resize algorithm.\n0: nearest neighbour algorithm,\n1: linear "
                         "interpolation,\n2: cubic B-spline interpolation,\n3: Catmull-Rom spline interpolation,\n4: "
                         "natural cubic spline interploation.\n\nExample: 400 300 1 (w: 400, h: 300, linear "
                         "interpolation)\n\nNote: as unsigned char is used to store color data,\nalgorithm 3 and 4 wrap "
                         "data < 0 or > 255 onto [0, 255].\n"),
        caption, wxString::Format("%d %d 1", W, H));
    if (answer.empty())
        return;
    const QOR::CToken t = VYAnswerTokens(answer);
    const int width = t.ToInt(0, 0), height = t.ToInt(0, 1), method = t.ToInt(0, 2);
    // A missing third number reads 0, so 400 300 alone means nearest neighbour. The tests on W and
    // H refuse an empty image and keep the scale factors further down finite.
    if (!VYResultSizeAllowed(width, height) || method < 0 || method > 4 || W < 1 || H < 1) {
        ToolWrongParameters(caption);
        return;
    }
    CVYFrame* result = ToolResultFrame(GetTitle(), width, height, 0);
    if (!result)
        return;
    wxStopWatch watch;
    watch.Start(0);
    if (!m_FltImg.Resize(&result->m_FltImg, width, height, method)) {
        ToolNoMemory();
        return;
    }
    // The canvas size is set after the assignment, so that the assignment cannot put the old
    // window's size back.
    result->m_DispMgr = m_DispMgr;
    result->m_DispMgr.SetCanvSize(width, height);
    // The shapes follow the pixels: from 800 x 600 to 400 x 300 both factors are 0.5. Without the
    // casts to double the integer division would give 0.
    result->m_DispMgr.Rescale(double(width) / W, double(height) / H);
    result->ToolTimeText(watch.TimeInMicro().GetValue());
    result->UpdateDisp(true, 0);
}

void CVYFrame::OnToolBodyRotate(wxCommandEvent& event)
{
    const int id = event.GetId();
    if (id == EVYCmd::ToolBodyRotate) {
        if (m_FltImg.IsEmpty())
            return;
        // ShowModal returns when the dialog is closed, so the dialog can live on the stack. This
        // entry leaves the turning to the dialog; the code below handles only quarter turns.
        Dlg_Rotate dialog(this);
        dialog.ShowModal();
        return;
    }
    if (id != EVYCmd::ToolBodyRotateAnticlockwise && id != EVYCmd::ToolBodyRotateClockwise)
        return;
    QOR::CFltImg turned;
    try {
        // A quarter turn exchanges width and height, so a 640 x 480 image needs a 480 x 640
        // target.
        turned.Alloc(m_FltImg.Height(), m_FltImg.Width(), 0.0f);
    } catch (const std::bad_alloc&) {
        ToolNoMemory();
        return;
    }
    // The clockwise turn is requested as three anticlockwise quarters: 27000 = 3 x 9000. The
    // result goes to a separate image, so on failure the window keeps the one it had.
    if (!m_FltImg.Rotate(&turned, id == EVYCmd::ToolBodyRotateAnticlockwise ? 9000 : 27000, false))
        return;
    // Swapping hands over the pixels without another copy. The old ones end up in turned and are
    // released when the method returns.
    m_FltImg.Swap(turned);
    UpdateDisp(true, 0);
}

void CVYFrame::OnToolBodyFan(wxCommandEvent& event)
{
    const int id = event.GetId();
    const wxString caption = Caption(id);
    const wxString answer =
        ToolAsk(wxGetTranslation("Enter fan angle, top and bottom radii, and interpolation\nalgorithm (0: nearest "
                                 "neighbour, 1: linear interpolation).\n\nExample: 45 150 500 1 (angle: 45 degree, top "
                                 "radius: 150,\nbottom radius: 500, linear interpolation)\n"),
                caption, "45 150 500 1");
    if (answer.empty())
        return;
    const QOR::CToken t = VYAnswerTokens(answer);
    double angle = 0;
    int64_t width = 0, height = 0;
    // Tokens 1 and 2 are the top and bottom radius. An answer such as 45 500 150 fails here,
    // because the bottom radius must be the larger one.
    if (!VYFanSize(t.ToDouble(0, 0), t.ToDouble(0, 1), t.ToDouble(0, 2), &angle, &width, &height)) {
        ShellMessageBox(wxGetTranslation("Both radius should be > 0 and\nthe bottom radius should be > the top radius."),
                        caption, wxOK | wxICON_ERROR, this);
        return;
    }
    // The size follows from the angle and radii and not from the image, so even a small image can
    // ask for too large a result. Only after this test do width and height surely fit an int.
    if (!VYResultSizeAllowed(width, height)) {
        ToolWrongParameters(caption);
        return;
    }
    CVYFrame* result = ToolResultFrame(wxGetTranslation("Fan"), int(width), int(height), 0);
    if (!result)
        return;
    const int W = m_FltImg.Width(), H = m_FltImg.Height();
    wxStopWatch watch;
    watch.Start(0);
    // The angle passed on is the one in radians from VYFanSize, not the typed degrees. A fourth
    // number above 0 selects linear interpolation; 0 or a missing one selects nearest neighbour.
    QOR::ImgFan(m_FltImg.Data(), W, H, QOR::CRect<int>(0, 0, W, H), result->m_FltImg.Data(), int(width), int(height),
                QOR::CRect<int>(0, 0, int(width), int(height)), angle, t.ToDouble(0, 1), t.ToDouble(0, 2),
                t.ToDouble(0, 3) > 0);
    result->ToolTimeText(watch.TimeInMicro().GetValue());
    result->m_FltImg.FloatDataChanged();
    result->UpdateDisp(true, 0);
}

void CVYFrame::OnToolBodyUnfan(wxCommandEvent& event)
{
    const wxString caption = Caption(event.GetId());
    QOR::CLine2D<double> a, b;
    // Only the first two shapes count, and both must be line shapes. The chain has to keep this
    // order: the count guards GetPtr, and GetLine fills a and b before IsValid looks at them.
    const bool lines = m_DispMgr.GetCount() >= 2 && dynamic_cast<const QOR::CLineDisp*>(m_DispMgr.GetPtr(0)) &&
                       dynamic_cast<const QOR::CLineDisp*>(m_DispMgr.GetPtr(1)) && m_DispMgr.GetLine(0, &a) &&
                       m_DispMgr.GetLine(1, &b) && a.IsValid() && b.IsValid();
    if (!lines) {
        ShellMessageBox(wxGetTranslation("Draw two lines on the edge of the fan.\n\nUse Draw -> Create -> Line."), caption,
                        wxOK | wxICON_INFORMATION, this);
        return;
    }
    const int W = m_FltImg.Width(), H = m_FltImg.Height();
    QOR::CPt2D<double> centre;
    double angle = 0;
    int64_t width = 0, height = 0;
    // The centre of the fan is the point where the two lines meet, so parallel lines give code 1.
    // Both failure codes are handled before width and height are used.
    const int code = VYUnfanGeometry(a, b, H, &centre, &angle, &width, &height);
    if (code == 1) {
        ShellMessageBox(wxGetTranslation("Failed to get the center of the fan."), caption, wxOK | wxICON_ERROR, this);
        return;
    }
    if (code == 2) {
        ShellMessageBox(wxGetTranslation("Image size is zero."), caption, wxOK | wxICON_ERROR, this);
        return;
    }
    if (!VYResultSizeAllowed(width, height)) {
        ToolWrongParameters(caption);
        return;
    }
    CVYFrame* result = ToolResultFrame(wxGetTranslation("Unfan"), int(width), int(height), 0);
    if (!result)
        return;
    QOR::ImgUnfan(m_FltImg.Data(), W, H, QOR::CRect<int>(0, 0, W, H), result->m_FltImg.Data(), int(width), int(height),
                  QOR::CRect<int>(0, 0, int(width), int(height)), centre, angle, true);
    result->m_FltImg.FloatDataChanged();
    result->UpdateDisp(true, 0);
}

void CVYFrame::OnToolBodyRadial(wxCommandEvent& event)
{
    const wxString caption = Caption(event.GetId());
    const int W = m_FltImg.Width(), H = m_FltImg.Height();
    // The proposed centre lies midway between the first and last pixel: (W - 1) / 2.0 is 319.5 for
    // a width of 640. Dividing by 2.0 keeps the half that an integer division would drop.
    const wxString answer = ToolAsk(
        wxGetTranslation("Enter radial center, distortion coefficient and whether\nto expand the resultant image to "
                         "include all pixels.\n\nExample 1: 452 511 0.1 1 (center x: 452, y: 511,\ndistortion equation: "
                         "1 + 0.1R^2, expand image)\n\nExample 2: 98 -12 -0.3 0 (center x: 98, y: -12,\ndistortion "
                         "equation: 1 - 0.3R^2, no expansion)\n"),
        caption, wxString::Format("%.1f %.1f 0.1 1", (W - 1) / 2.0, (H - 1) / 2.0));
    if (answer.empty())
        return;
    const QOR::CToken t = VYAnswerTokens(answer);
    const double k = t.ToDouble(0, 2);
    const bool expand = t.ToInt(0, 3) > 0;
    int64_t width = 0, height = 0;
    // The size is computed here only to check it; Radial gets k and expand itself, and the window
    // is opened with size 0 x 0. With k = 0.1 and expand set, 1000 x 800 becomes 1100 x 880; with
    // k = -0.3 it stays 1000 x 800.
    VYRadialSize(W, H, k, expand, &width, &height);
    // Both centre coordinates and the coefficient must be typed. The expand number may be left out
    // and then means no expansion.
    if (t.TokenCount(0) < 3 || !VYResultSizeAllowed(width, height)) {
        ToolWrongParameters(caption);
        return;
    }
    CVYFrame* result = ToolResultFrame(wxGetTranslation("Radial distortion"), 0, 0, 0);
    if (!result)
        return;
    if (!m_FltImg.Radial(&result->m_FltImg, QOR::CPt2D<double>(t.ToDouble(0, 0), t.ToDouble(0, 1)), k, expand)) {
        ToolOutOfMemory(result);
        return;
    }
    result->UpdateDisp(true, 0);
}

void CVYFrame::OnToolBodyProjDefm(wxCommandEvent& event)
{
    const wxString caption = Caption(event.GetId());
    const wxString answer =
        ToolAsk(wxGetTranslation("Enter 3-by-3 projective transformation matrix."), caption, "1 0 0, 0 1 0, 0 0 1");
    if (answer.empty())
        return;
    const QOR::CToken t = VYAnswerTokens(answer);
    // The nine numbers are taken in typed order. The commas in the proposed answer only group the
    // rows for the reader, as they separate tokens just like blanks; entries left out read 0.
    double matrix[9];
    for (int i = 0; i < 9; ++i)
        matrix[i] = t.ToDouble(0, i);
    // The result keeps the size of the source, so whatever the matrix moves beyond that frame is
    // not in the new image.
    CVYFrame* result = ToolResultFrame(wxGetTranslation("Projective"), m_FltImg.Width(), m_FltImg.Height(), 0);
    if (!result)
        return;
    if (!m_FltImg.ProjDefm(&result->m_FltImg, matrix, true)) {
        ToolOutOfMemory(result);
        return;
    }
    result->UpdateDisp(true, 0);
}

void CVYFrame::OnToolBodyFlip(wxCommandEvent& event)
{
    const int id = event.GetId();
    if (id != EVYCmd::ToolBodyFlipLeftRight && id != EVYCmd::ToolBodyFlipTopBottom)
        return;
    // The id test above leaves two cases, so false here means top to bottom. The flip is done in
    // the window's own image, whose width and height stay the same.
    m_FltImg.Flip(id == EVYCmd::ToolBodyFlipLeftRight);
    UpdateDisp(false, 1);
}
