// The 3D menu: arithmetic and body commands on the window's 8-bit volume.
#include <algorithm>
#include <memory>
#include <new>

#include <wx/busyinfo.h>
#include <wx/intl.h>
#include <wx/stopwatch.h>

#include "Image/ImgCopy.h"
#include "MenuTable.h"
#include "Mesh/Cube.h"
#include "ShellDialogs.h"
#include "VY/VYApp.h"
#include "VY/VYCommandIds.h"
#include "VY/VYFrame.h"
#include "VY/VYPrompts.h"
#include "VY/VYTool.h"
#include "XAApp.h"
#include "Volume/VolumeRegistration.h"
#include "Volume/VolumeResize.h"
#include "Volume/VolumeRotate.h"

namespace {

QOR::CCube<int> VY3DWholeBox(const QOR::CImg3D<unsigned char>& v)
{
    return QOR::CCube<int>(0, 0, 0, v.Width(), v.Height(), v.Depth());
}

}  // namespace

void CVYFrame::On3dArithTwoImages(wxCommandEvent& event)
{
    const int id = event.GetId();
    if (id != EVYCmd::ThreeDArithTwoImagesMinImg1Img2 && id != EVYCmd::ThreeDArithTwoImagesMaxImg1Img2)
        return;
    CVYFrame* picked[2] = {};
    if (!ToolPickTwo(id, true, wxGetTranslation("Image 1"), wxGetTranslation("Image 2"), picked))
        return;
    const QOR::CImg3D<unsigned char>& a = picked[0]->m_Img3D;
    const QOR::CImg3D<unsigned char>& b = picked[1]->m_Img3D;
    const wxString caption = Caption(id);
    if (a.IsEmpty() || b.IsEmpty() || a.Size() != b.Size()) {
        ShellMessageBox(wxGetTranslation("The size of the 3D images must be the same."), caption, wxOK | wxICON_ERROR,
                        this);
        return;
    }
    CVYFrame* result = ToolSizedResult(Caption(id), a.Width(), a.Height(), a.Depth());
    if (!result)
        return;
    QOR::CImg3D<unsigned char>& out = result->m_Img3D;
    const size_t n = size_t(a.Volume());
    for (size_t i = 0; i < n; ++i)
        out[int(i)] = id == EVYCmd::ThreeDArithTwoImagesMinImg1Img2 ? std::min(a[int(i)], b[int(i)]) : std::max(a[int(i)], b[int(i)]);
    result->UpdateDisp(true, 3);
}

void CVYFrame::On3dArithOneImage(wxCommandEvent& event)
{
    const int id = event.GetId();
    if ((id != EVYCmd::ThreeDArithOneImageImgPlusValue && id != EVYCmd::ThreeDArithOneImageImgTimesValue) || m_Img3D.IsEmpty())
        return;
    const wxString answer = ToolAsk(wxGetTranslation("Enter a value."), Caption(id), "1.0");
    if (answer.empty())
        return;
    const double v = VYAnswerTokens(answer).ToDouble(0, 0);
    const int n = m_Img3D.Volume();
    for (int i = 0; i < n; ++i)
        m_Img3D[i] = id == EVYCmd::ThreeDArithOneImageImgPlusValue ? VYVoxelAdd(m_Img3D[i], v) : VYVoxelMul(m_Img3D[i], v);
    UpdateDisp(false, 3);
}

void CVYFrame::On3dBodyCrop(wxCommandEvent& event)
{
    const int id = event.GetId();
    const wxString caption = Caption(id);
    QOR::CRect<int> drawn;
    if (!ToolDrawnRect(id, caption, false, &drawn))
        return;
    if (m_Img3D.IsEmpty())
        return;
    const wxString answer = ToolAsk(
        wxGetTranslation("Enter the crop box: left, top, front, right, bottom and back.\n\nThe right, bottom and back "
                         "planes are not included.\n"),
        caption, wxString::Format("%d %d 0 %d %d %d", drawn.left, drawn.top, drawn.right, drawn.bottom, m_Img3D.Depth()));
    if (answer.empty())
        return;
    const QOR::CToken t = VYAnswerTokens(answer);
    const QOR::CCube<int> box =
        QOR::CCube<int>(t.ToInt(0, 0), t.ToInt(0, 1), t.ToInt(0, 2), t.ToInt(0, 3), t.ToInt(0, 4), t.ToInt(0, 5)) &
        VY3DWholeBox(m_Img3D);
    if (box.IsEmpty()) {
        ToolWrongParameters(caption);
        return;
    }
    const int w = box.x1 - box.x0, h = box.y1 - box.y0, d = box.z1 - box.z0;
    CVYFrame* result = ToolSizedResult(GetTitle(), w, h, d);
    if (!result)
        return;
    QOR::CImg3D<unsigned char>& out = result->m_Img3D;
    QOR::ImgCopy3D(m_Img3D.Ptr(), m_Img3D.Width(), m_Img3D.Height(), m_Img3D.Depth(), box, out.Ptr(), w, h, d,
                   QOR::CCube<int>(0, 0, 0, w, h, d));
    out.SetXSpacing(m_Img3D.XSpacing());
    out.SetYSpacing(m_Img3D.YSpacing());
    out.SetZSpacing(m_Img3D.ZSpacing());
    result->UpdateDisp(true, 3);
}

void CVYFrame::On3dBodyResize(wxCommandEvent& event)
{
    const wxString caption = Caption(event.GetId());
    if (m_Img3D.IsEmpty())
        return;
    const int w = m_Img3D.Width(), h = m_Img3D.Height(), d = m_Img3D.Depth();
    const wxString answer = ToolAsk(
        wxGetTranslation("Enter the new width, height and depth and the resize algorithm.\n0: nearest neighbour "
                         "algorithm,\n1: linear interpolation,\n2: cubic B-spline interpolation,\n3: Catmull-Rom "
                         "spline interpolation,\n4: natural cubic spline interpolation.\n\nNote: as unsigned char is "
                         "used to store the voxels,\nalgorithm 3 and 4 wrap data < 0 or > 255 onto [0, 255].\n"),
        caption, wxString::Format("%d %d %d 1", w, h, d));
    if (answer.empty())
        return;
    const QOR::CToken t = VYAnswerTokens(answer);
    const int W = t.ToInt(0, 0), H = t.ToInt(0, 1), D = t.ToInt(0, 2), method = t.ToInt(0, 3);
    if (!VYResultSizeAllowed(W, H) || D < 1 || D > kVYMaxResultSide || int64_t(W) * H * D > INT32_MAX || method < 0 ||
        method > 4) {
        ToolWrongParameters(caption);
        return;
    }
    CVYFrame* result = ToolSizedResult(Caption(event.GetId()), W, H, D);
    if (!result)
        return;
    QOR::CImg3D<unsigned char>& out = result->m_Img3D;
    long long elapsed = 0;
    try {
        std::unique_ptr<wxBusyInfo> busy = result->ToolBusy();
        wxStopWatch watch;
        watch.Start(0);
        QOR::ImgResize3D(m_Img3D.Ptr(), w, h, d, VY3DWholeBox(m_Img3D), out.Ptr(), W, H, D,
                         QOR::CCube<int>(0, 0, 0, W, H, D), method);
        elapsed = watch.TimeInMicro().GetValue();
    } catch (const std::bad_alloc&) {
        ToolOutOfMemory(result);
        return;
    }
    result->ToolTimeText(elapsed);
    out.SetXSpacing(w * m_Img3D.XSpacing() / W);
    out.SetYSpacing(h * m_Img3D.YSpacing() / H);
    out.SetZSpacing(d * m_Img3D.ZSpacing() / D);
    result->UpdateDisp(true, 3);
}

void CVYFrame::On3dBodyRotate(wxCommandEvent& event)
{
    const wxString caption = Caption(event.GetId());
    if (m_Img3D.IsEmpty())
        return;
    const wxString answer = ToolAsk(wxGetTranslation("Enter the axis and angle of rotation.\n\nAxis of rotation 0: X "
                                                     "axis, 1: Y axis, 2: Z axis.\n\nThe angle must be multiples of "
                                                     "90-degree.\n"),
                                    caption, "0 90");
    if (answer.empty())
        return;
    const QOR::CToken t = VYAnswerTokens(answer);
    const int axis = t.ToInt(0, 0);
    int angle = t.ToInt(0, 1);
    int size[3] = {m_Img3D.Width(), m_Img3D.Height(), m_Img3D.Depth()};
    double spacing[3] = {m_Img3D.XSpacing(), m_Img3D.YSpacing(), m_Img3D.ZSpacing()};
    if (!VYRotate3DSize(axis, &angle, size, spacing)) {
        ToolWrongParameters(caption);
        return;
    }
    CVYFrame* result = ToolSizedResult(caption, size[0], size[1], size[2]);
    if (!result)
        return;
    QOR::CImg3D<unsigned char>& out = result->m_Img3D;
    long long elapsed = 0;
    {
        std::unique_ptr<wxBusyInfo> busy = result->ToolBusy();
        wxStopWatch watch;
        watch.Start(0);
        QOR::ImgRotate3D(m_Img3D.Ptr(), m_Img3D.Width(), m_Img3D.Height(), m_Img3D.Depth(), VY3DWholeBox(m_Img3D),
                         out.Ptr(), size[0], size[1], size[2], VY3DWholeBox(out), axis, angle);
        elapsed = watch.TimeInMicro().GetValue();
    }
    result->ToolTimeText(elapsed);
    out.SetXSpacing(spacing[0]);
    out.SetYSpacing(spacing[1]);
    out.SetZSpacing(spacing[2]);
    result->UpdateDisp(true, 3);
}

void CVYFrame::On3dBodyFlip(wxCommandEvent& event)
{
    const int id = event.GetId();
    if (id < EVYCmd::ThreeDBodyFlipLeftRight || id > EVYCmd::ThreeDBodyFlipFrontBack || m_Img3D.IsEmpty())
        return;
    QOR::ImgFlip3D(m_Img3D.Ptr(), m_Img3D.Width(), m_Img3D.Height(), m_Img3D.Depth(), VY3DWholeBox(m_Img3D),
                   id - EVYCmd::ThreeDBodyFlipLeftRight);
    UpdateDisp(true, 3);
}

void CVYFrame::On3dBodyJoin(wxCommandEvent& event)
{
    const int id = event.GetId();
    if (id < EVYCmd::ThreeDBodyJoinLeftRight || id > EVYCmd::ThreeDBodyJoinFrontBack)
        return;
    CVYFrame* picked[2] = {};
    if (!ToolPickTwo(id, false, wxGetTranslation("Image 1"), wxGetTranslation("Image 2"), picked))
        return;
    const QOR::CImg3D<unsigned char>& a = picked[0]->m_Img3D;
    const QOR::CImg3D<unsigned char>& b = picked[1]->m_Img3D;
    const int axis = id - EVYCmd::ThreeDBodyJoinLeftRight;
    const bool fits = axis == 0   ? a.Height() == b.Height() && a.Depth() == b.Depth()
                      : axis == 1 ? a.Width() == b.Width() && a.Depth() == b.Depth()
                                  : a.Width() == b.Width() && a.Height() == b.Height();
    if (!fits) {
        // The caption is the Body submenu's label, shown plain.
        ShellMessageBox(wxGetTranslation("Image size error.\n\nFor left-right join, h1==h2 and d1==d2.\n\nFor top-bottom "
                                         "join, w1==w2 and d1==d2.\n\nFor front-back join, w1==w2 and h1==h2."),
                        MenuTextPlain(m_pVYApp->m_Text[kVYToolText3DBody]), wxOK | wxICON_ERROR, this);
        return;
    }
    CVYFrame* result = ToolResultFrame(wxGetTranslation("Join"), 0, 0, 0);
    if (!result)
        return;
    if (!result->m_Img3D.Join(a, b, axis)) {
        ToolOutOfMemory(result);
        return;
    }
    result->SetNormalizedDisplay(0, 255);
    result->UpdateDisp(true, 3);
}

void CVYFrame::On3dBodyMatch(wxCommandEvent& event)
{
    const int id = event.GetId();
    CVYFrame* picked[2] = {};
    if (!ToolPickTwo(id, false, m_pVYApp->m_Text[kVYToolTextChildImage],
                     m_pVYApp->m_Text[kVYToolTextMotherImage], picked))
        return;
    const wxString caption = Caption(id);
    const QOR::CImg3D<unsigned char>& child = picked[0]->m_Img3D;
    const QOR::CImg3D<unsigned char>& mother = picked[1]->m_Img3D;
    if (child.IsEmpty() || mother.IsEmpty() || mother.Width() < child.Width() || mother.Height() < child.Height() ||
        mother.Depth() < child.Depth()) {
        ShellMessageBox(wxGetTranslation("Mother image size must >= child image size."), caption, wxOK | wxICON_ERROR,
                        this);
        return;
    }
    const long gap = VYGetNumber(wxGetTranslation("Enter downsampling gap (1 ~ 100)."), wxGetTranslation("Gap"), caption,
                                 5, 1, 100, this);
    if (gap == -1)
        return;
    QOR::CPt3D<int> position(0, 0, 0);
    float score = 0;
    wxStopWatch watch;
    watch.Start(0);
    QOR::ImgMatch3D(mother.Ptr(), mother.Width(), mother.Height(), mother.Depth(), VY3DWholeBox(mother), child.Ptr(),
                    child.Width(), child.Height(), child.Depth(), VY3DWholeBox(child), int(gap), int(gap), int(gap),
                    &position, &score);
    CVYFrame* target = picked[1];
    target->ToolTimeText(watch.TimeInMicro().GetValue());
    const int rect = target->m_DispMgr.AddRect(
        QOR::CRect<int>(position.x, position.y, position.x + child.Width(), position.y + child.Height()),
        QOR::SColor(250, 50, 250), false);
    target->m_DispMgr.SetInfo(
        rect, wxString::Format("L-T-F: (%d, %d, %d)\nCoe: %.3f", position.x, position.y, position.z, double(score)));
    target->UpdateDisp(false, 0);
}

void CVYFrame::On3dBodyMotion(wxCommandEvent& event)
{
    const int id = event.GetId();
    CVYFrame* picked[2] = {};
    if (!ToolPickTwo(id, true, wxGetTranslation("Image 1"), wxGetTranslation("Image 2"), picked))
        return;
    const wxString caption = Caption(id);
    CVYFrame* f1 = picked[0];
    CVYFrame* f2 = picked[1];
    const QOR::CImg3D<unsigned char>& a = f1->m_Img3D;
    const QOR::CImg3D<unsigned char>& b = f2->m_Img3D;
    // Both volumes are read with the first one's size: all three extents must agree.
    if (a.IsEmpty() || b.IsEmpty() || a.Size() != b.Size()) {
        ShellMessageBox(wxGetTranslation("The size of the 3D images must be the same."), caption, wxOK | wxICON_ERROR,
                        this);
        return;
    }
    const wxString answer = f2->ToolAsk(
        wxGetTranslation(
            "Enter search parameters (1 ~ 6 in pixels)\n(1) gross search window size,\n(2) gross search distance,\n(3) "
            "gross search downsampling gap,\n(4) local search window size,\n(5) local search distance,\n(6) local "
            "search downsampling gap,\n(7) number of windows in x direction,\n(8) number of windows in y "
            "direction.\n(9) number of windows in z direction.\n\nExample: 51, 30, 5, 31, 3, 2, 10, 10, 5\n(1) gross "
            "search window size: 51,\n(2) gross search distance: 30,\n(3) gross search downsampling gap: 5,\n(4) local "
            "search window size: 31,\n(5) local search distance: 3,\n(6) local search downsampling gap: 2,\n(7) number "
            "of windows in x direction: 10,\n(8) number of windows in y direction: 10.\n(9) number of windows in z "
            "direction: 5.\n"),
        caption, "51, 30, 5, 31, 3, 2, 10, 10, 5");
    if (answer.empty())
        return;
    const QOR::CToken t = VYAnswerTokens(answer);
    int p[9];
    for (int i = 0; i < 9; ++i)
        p[i] = t.ToInt(0, i);
    const int w = a.Width(), h = a.Height(), d = a.Depth();
    std::vector<QOR::CPt3D<int>> centres, motions;
    std::vector<float> scores;
    long long elapsed = 0;
    {
        std::unique_ptr<wxBusyInfo> busy = f2->ToolBusy();
        wxStopWatch watch;
        watch.Start(0);
        QOR::ImgMotion3D(a.Ptr(), w, h, d, VY3DWholeBox(a), b.Ptr(), w, h, d, VY3DWholeBox(b), p[0], p[0], p[0], p[1],
                         p[1], p[1], p[2], p[2], p[2], p[3], p[3], p[3], p[4], p[4], p[4], p[5], p[5], p[5], p[6], p[7],
                         p[8], &centres, &motions, &scores);
        elapsed = watch.TimeInMicro().GetValue();
    }
    f2->ToolTimeText(elapsed);
    const double sx = a.XSpacing(), sy = a.YSpacing(), sz = a.ZSpacing();
    std::vector<float> vertices;
    const size_t n = std::min(centres.size(), motions.size());
    vertices.reserve(n * 6);
    for (size_t i = 0; i < n; ++i) {
        const QOR::CPt3D<int>& c = centres[i];
        const QOR::CPt3D<int>& m = motions[i];
        vertices.push_back(float(c.x * sx));
        vertices.push_back(float((h - c.y) * sy));
        vertices.push_back(float(c.z * sz));
        vertices.push_back(float((c.x + m.x) * sx));
        vertices.push_back(float((h - c.y - m.y) * sy));
        vertices.push_back(float((c.z + m.z) * sz));
    }
    const float start = QOR::IndexToFloat(0);
    const float code = 2.0f;
    m_pApp->ShowNeb(QOR::NebBasicShape, vertices.data(), int(vertices.size()), &start, 1, &code, 1,
                    static_cast<const QOR::SColor*>(nullptr), 0, true);
    f2->UpdateDisp(false, 0);
}
