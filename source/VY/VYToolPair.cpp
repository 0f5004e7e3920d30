// Tool > Body, the two-image commands: join, stitching, image match, image motion, projective and
// elastic alignment, all in focus.
#include <algorithm>
#include <memory>
#include <vector>

#include <wx/busyinfo.h>
#include <wx/intl.h>
#include <wx/stopwatch.h>

#include "Filter/Stitch.h"
#include "Filter/TemplateMatch.h"
#include "Shape/DispMgr.h"
#include "ShellDialogs.h"
#include "VY/VYApp.h"
#include "VY/VYCommandIds.h"
#include "VY/VYFrame.h"
#include "VY/VYPrompts.h"
#include "VY/VYTool.h"
#include "XAApp.h"

namespace {

// The operand of a join, resampled to width x height with its shapes scaled; false when the
// resampling failed.
bool VYPairResampled(CVYFrame* frame, int width, int height, QOR::CFltImg* image, QOR::CDispMgr* shapes)
{
    // The frame's size before resampling, needed below for the scale factors of the shapes.
    const int W = frame->m_FltImg.Width(), H = frame->m_FltImg.Height();
    // The size is tested first, so Resize is not even tried for a picture beyond the limit. On
    // false the shapes are left alone.
    if (!VYResultSizeAllowed(width, height) || !frame->m_FltImg.Resize(image, width, height, 1))
        return false;
    *shapes = frame->m_DispMgr;
    shapes->SetCanvSize(width, height);
    // The shapes follow the pixels with one factor per axis: going from 400 x 200 to 200 x 100
    // scales both by 0.5.
    shapes->Rescale(double(width) / W, double(height) / H);
    return true;
}

}  // namespace

// Puts two pictures side by side or one above the other. The edge they share must have one length,
// so the picture with the longer edge is shrunk to the other, with its proportions kept up to
// rounding. Shapes of both windows are carried over.
void CVYFrame::OnToolBodyJoin(wxCommandEvent& event)
{
    const int id = event.GetId();
    if (id != EVYCmd::ToolBodyJoinLeftRight && id != EVYCmd::ToolBodyJoinTopBottom)
        return;
    CVYFrame* picked[2] = {};
    if (!ToolPickTwo(id, false, wxGetTranslation("Image 1"), wxGetTranslation("Image 2"), picked))
        return;
    const bool side = id == EVYCmd::ToolBodyJoinLeftRight;
    CVYFrame* f1 = picked[0];
    CVYFrame* f2 = picked[1];
    // 64-bit on purpose: the products below, such as H1 * W2, can exceed a 32-bit int before the
    // division brings them back to a picture size.
    const int64_t W1 = f1->m_FltImg.Width(), H1 = f1->m_FltImg.Height();
    const int64_t W2 = f2->m_FltImg.Width(), H2 = f2->m_FltImg.Height();
    // Working copies of pictures and shapes. A resampled version replaces at most one pair, and
    // the picked windows keep their own content.
    QOR::CFltImg a = f1->m_FltImg, b = f2->m_FltImg;
    QOR::CDispMgr sa = f1->m_DispMgr, sb = f2->m_DispMgr;
    bool ok = true;
    // Side by side, the smaller height wins. For 400 x 300 and 800 x 600, the second becomes 300 *
    // 800 / 600 = 400 wide and 300 high, and the join is 800 x 300. The division drops any
    // fraction.
    if (side && H1 != H2) {
        if (H1 < H2)
            ok = VYPairResampled(f2, int(H1 * W2 / H2), int(H1), &b, &sb);
        else
            ok = VYPairResampled(f1, int(H2 * W1 / H1), int(H2), &a, &sa);
    } else if (!side && W1 != W2) {
        // Stacked, the smaller width wins. For 640 x 480 above 320 x 200, the first becomes 320
        // wide and 480 * 320 / 640 = 240 high, and the join is 320 x 440.
        if (W1 < W2)
            ok = VYPairResampled(f2, int(W1), int(H2 * W1 / W2), &b, &sb);
        else
            ok = VYPairResampled(f1, int(W2), int(H1 * W2 / W1), &a, &sa);
    }
    // One operand is widened before the addition, so the sum cannot overflow and the limit is
    // tested on the true size.
    const int64_t joinedW = side ? int64_t(a.Width()) + b.Width() : a.Width();
    const int64_t joinedH = side ? a.Height() : int64_t(a.Height()) + b.Height();
    // Tested before a window is opened. A failed resampling skips this test, since its sizes mean
    // nothing, and is reported further down.
    if (ok && !VYResultSizeAllowed(joinedW, joinedH)) {
        ToolWrongParameters(Caption(id));
        return;
    }
    // Opened with size 0 x 0 because Join gives the image its size.
    CVYFrame* result = ToolResultFrame(wxGetTranslation("Join"), 0, 0, 0);
    if (!result)
        return;
    // When the resampling failed, Join is not called and the new window goes to ToolOutOfMemory.
    if (!ok || !result->m_FltImg.Join(a, b, side)) {
        ToolOutOfMemory(result);
        return;
    }
    result->m_DispMgr = sa;
    result->m_DispMgr.SetCanvSize(int(joinedW), int(joinedH));
    // The second set of shapes must be moved before it is appended, or it would lie over the first
    // picture. With a first picture 400 wide, x = 10 becomes 410.
    sb.Offset(side ? QOR::CPt2D<double>(a.Width(), 0) : QOR::CPt2D<double>(0, a.Height()));
    result->m_DispMgr.Append(sb);
    result->UpdateDisp(true, 0);
}

void CVYFrame::OnToolBodyStitch(wxCommandEvent& event)
{
    const int id = event.GetId();
    CVYFrame* picked[2] = {};
    if (!ToolPickTwo(id, false, wxGetTranslation("Image 1"), wxGetTranslation("Image 2"), picked))
        return;
    // References only: the stitching reads both pictures in place and writes to a buffer of its
    // own.
    const QOR::CFltImg& a = picked[0]->m_FltImg;
    const QOR::CFltImg& b = picked[1]->m_FltImg;
    std::vector<float> buffer;
    int width = 0, height = 0;
    // The regions leave out a border of 10 pixels in the first picture and 20 in the second. For
    // 640 x 480 these are (10,10) to (630,470) and (20,20) to (620,460).
    const bool done =
        QOR::ImgStitching(a.Data(), a.Width(), a.Height(), QOR::CRect<int>(10, 10, a.Width() - 10, a.Height() - 10),
                          b.Data(), b.Width(), b.Height(), QOR::CRect<int>(20, 20, b.Width() - 20, b.Height() - 20),
                          &buffer, &width, &height);
    // The buffer and the two sizes come back separately, so they are checked against each other
    // before the image takes them over. A failure is reported on this window, and no result window
    // has been opened yet.
    if (!done || buffer.size() != size_t(width) * size_t(height) || width < 1 || height < 1) {
        ShellMessageBox(wxGetTranslation("Failed to stitch the images."), Caption(id), wxOK | wxICON_WARNING, this);
        return;
    }
    CVYFrame* result = ToolResultFrame(wxGetTranslation("Stitch"), 0, 0, 0);
    if (!result)
        return;
    result->m_FltImg.Swap(buffer, width, height);
    result->UpdateDisp(true, 0);
}

// Looks for the first picked picture inside the second and marks the best position there. No new
// window is opened: time, rectangle and score all go to the mother window.
void CVYFrame::OnToolBodyMatch(wxCommandEvent& event)
{
    const int id = event.GetId();
    CVYFrame* picked[2] = {};
    if (!ToolPickTwo(id, false, m_pVYApp->m_Text[kVYToolTextChildImage],
                     m_pVYApp->m_Text[kVYToolTextMotherImage], picked))
        return;
    const wxString caption = Caption(id);
    const QOR::CFltImg& child = picked[0]->m_FltImg;
    CVYFrame* mother = picked[1];
    const QOR::CFltImg& m = mother->m_FltImg;
    // The child has to fit in both directions; equal sizes pass.
    if (m.Width() < child.Width() || m.Height() < child.Height()) {
        ShellMessageBox(wxGetTranslation("Mother image size must >= child image size."), caption, wxOK | wxICON_ERROR,
                        this);
        return;
    }
    const long gap = VYGetNumber(wxGetTranslation("Enter downsampling gap (1 ~ 100)."), wxGetTranslation("Gap"), caption,
                                 5, 1, 100, this);
    // -1 is the answer of a cancelled dialog; valid gaps start at 1.
    if (gap == -1)
        return;
    QOR::CPt2D<int> position(0, 0);
    float score = 0;
    wxStopWatch watch;
    // Restarts the watch from zero directly before the search, so that only the search is timed.
    watch.Start(0);
    QOR::ImgMatch(m.Data(), m.Width(), m.Height(), QOR::CRect<int>(0, 0, m.Width(), m.Height()), child.Data(),
                  child.Width(), child.Height(), QOR::CRect<int>(0, 0, child.Width(), child.Height()), int(gap), int(gap),
                  &position, &score);
    mother->ToolTimeText(watch.TimeInMicro().GetValue());
    // The match is given by its top left corner, and the child's size supplies the rest: a 100 x
    // 80 child found at (30,40) gives the rectangle (30,40) to (130,120). The returned index ties
    // the info text to this shape.
    const int rect = mother->m_DispMgr.AddRect(
        QOR::CRect<int>(position.x, position.y, position.x + child.Width(), position.y + child.Height()),
        QOR::SColor(250, 50, 250), false);
    mother->m_DispMgr.SetInfo(rect, wxString::Format("Left-Top: (%d, %d)\nCorr coe: %.3f", position.x, position.y,
                                                     double(score)));
    mother->UpdateDisp(false, 0);
}

// Splits the pictures into nx by ny windows and estimates one displacement for each. The results
// are drawn as shapes on the second window and also opened as three small maps with one pixel per
// window.
void CVYFrame::OnToolBodyMotion(wxCommandEvent& event)
{
    const int id = event.GetId();
    CVYFrame* picked[2] = {};
    if (!ToolPickTwo(id, true, wxGetTranslation("Image 1"), wxGetTranslation("Image 2"), picked))
        return;
    const wxString answer = ToolAsk(
        wxGetTranslation(
            "Enter search parameters (1 ~ 6 in pixels)\n(1) gross search window size,\n(2) gross search distance,\n(3) "
            "gross search downsampling gap,\n(4) local search window size,\n(5) local search distance,\n(6) local "
            "search downsampling gap,\n(7) number of windows in x direction,\n(8) number of windows in y "
            "direction.\n\nExample: 51, 30, 5, 31, 3, 2, 30, 20\n(1) gross search window size: 51,\n(2) gross search "
            "distance: 30,\n(3) gross search downsampling gap: 5,\n(4) local search window size: 31,\n(5) local search "
            "distance: 3,\n(6) local search downsampling gap: 2,\n(7) number of windows in x direction: 30,\n(8) number "
            "of windows in y direction: 20.\n"),
        Caption(id), "51, 30, 5, 31, 3, 2, 30, 20");
    if (answer.empty())
        return;
    const QOR::CToken t = VYAnswerTokens(answer);
    int p[8];
    // Follows the numbering of the prompt less one: p[0] to p[2] are the gross search, p[3] to
    // p[5] the local search, p[6] and p[7] the window counts.
    for (int i = 0; i < 8; ++i)
        p[i] = t.ToInt(0, i);
    // Missing, zero or negative counts become 1, so the maps below have at least one pixel.
    const int nx = std::max(p[6], 1), ny = std::max(p[7], 1);
    CVYFrame* f1 = picked[0];
    CVYFrame* f2 = picked[1];
    const QOR::CFltImg& a = f1->m_FltImg;
    const QOR::CFltImg& b = f2->m_FltImg;
    // The size of the first picture is used for the second as well, so both must be equally large.
    const int W = a.Width(), H = a.Height();
    const QOR::CRect<int> whole(0, 0, W, H);
    std::vector<QOR::CPt2D<int>> positions, motions;
    std::vector<float> scores;
    wxStopWatch watch;
    watch.Start(0);
    // Each of the six search values fills two neighbouring arguments, while the window counts are
    // given separately.
    const bool done = QOR::ImgMotion(a.Data(), W, H, whole, b.Data(), W, H, whole, p[0], p[0], p[1], p[1], p[2], p[2],
                                     p[3], p[3], p[4], p[4], p[5], p[5], nx, ny, &positions, &motions, &scores);
    f1->ToolTimeText(watch.TimeInMicro().GetValue());
    const size_t n = size_t(nx) * size_t(ny);
    // The loops below index all three vectors up to n without further checks, so each must hold
    // exactly n entries; the example counts 30 and 20 give 600.
    if (!done || positions.size() != n || motions.size() != n || scores.size() != n) {
        // The routine wrote its reason to the log; show it.
        wxGetApp().ShowLogWindow();
        // Needed on failure too, because the time text has already been added to this window.
        f1->UpdateDisp(false, 0);
        return;
    }
    for (size_t i = 0; i < n; ++i) {
        const QOR::CPt2D<int>& at = positions[i];
        const QOR::CPt2D<int>& d = motions[i];
        // A zero displacement would be an arrow without length, so it is drawn as a point.
        // Otherwise the arrow starts at the window position: (100,80) with displacement (3,-2)
        // ends at (103,78).
        const int shape =
            d.x == 0 && d.y == 0
                ? f2->m_DispMgr.AddPoint(at, 1, 4.0f, QOR::SColor(250, 100, 0), false)
                : f2->m_DispMgr.AddArrow(QOR::CLine2D<int>(at, QOR::CPt2D<int>(at.x + d.x, at.y + d.y)),
                                         QOR::SColor(250, 100, 0), false);
        f2->m_DispMgr.SetInfo(shape, wxString::Format("Disp: (%d, %d)\nCorr: %.3g", d.x, d.y, double(scores[i])));
    }
    // A window that could not be made, or whose map could not be allocated, ends the command
    // without leaving the others open and blank.
    CVYFrame* dx = ToolSizedResult(wxGetTranslation("DispX"), nx, ny, 0);
    // Each window is tried only when the one before it exists, so a null at any stage leaves the
    // later ones null as well.
    CVYFrame* dy = dx ? ToolSizedResult(wxGetTranslation("DispY"), nx, ny, 0) : nullptr;
    CVYFrame* corr = dy ? ToolResultFrame(wxGetTranslation("Corr"), 0, 0, 0) : nullptr;
    // corr is last in the chain and therefore null whenever this branch is taken; only dx and dy
    // may need discarding. The picked windows are still refreshed, as they already carry the time
    // and the arrows.
    if (!dx || !dy || !corr) {
        if (dy)
            ToolDiscard(dy);
        if (dx)
            ToolDiscard(dx);
        f1->UpdateDisp(false, 0);
        f2->UpdateDisp(false, 0);
        return;
    }
    for (size_t i = 0; i < n; ++i) {
        dx->m_FltImg.Data()[i] = float(motions[i].x);
        dy->m_FltImg.Data()[i] = float(motions[i].y);
    }
    // Gives the score vector away, so it has to come after the loop that prints scores[i].
    corr->m_FltImg.Swap(scores, nx, ny);
    f1->UpdateDisp(false, 0);
    f2->UpdateDisp(false, 0);
    dx->UpdateDisp(true, 0);
    dy->UpdateDisp(true, 0);
    corr->UpdateDisp(true, 0);
}

void CVYFrame::OnToolBodyAlign(wxCommandEvent& event)
{
    const int id = event.GetId();
    if (id != EVYCmd::ToolBodyAlignProjectiveAlignment && id != EVYCmd::ToolBodyAlignElasticAlignment)
        return;
    CVYFrame* picked[2] = {};
    if (!ToolPickTwo(id, true, wxGetTranslation("Image 1"), wxGetTranslation("Image 2"), picked))
        return;
    CVYFrame* f1 = picked[0];
    CVYFrame* f2 = picked[1];
    // The result starts with the size of the first picture, and its title names both sources.
    CVYFrame* result = ToolResultFrame(f1->GetTitle() + "_to_" + f2->GetTitle(), f1->m_FltImg.Width(),
                                       f1->m_FltImg.Height(), 0);
    if (!result)
        return;
    bool done = false;
    long long elapsed = 0;
    {
        // Lives until the end of this block, so the busy notice is gone before the outcome is
        // added and the window redrawn.
        std::unique_ptr<wxBusyInfo> busy = result->ToolBusy();
        wxStopWatch watch;
        watch.Start(0);
        done = id == EVYCmd::ToolBodyAlignProjectiveAlignment ? result->m_FltImg.ProjAlign(f1->m_FltImg, f2->m_FltImg, true)
                          : result->m_FltImg.ElasAlign(f1->m_FltImg, f2->m_FltImg, true);
        // Read inside the block because the watch ends with it, while the text is added after it.
        elapsed = watch.TimeInMicro().GetValue();
    }
    if (done)
        result->ToolTimeText(elapsed);
    else
        result->m_DispMgr.AddText(wxGetTranslation("Alignment failed"));
    // Reached on failure too: the window then stays open and shows the message in place of the
    // time.
    result->UpdateDisp(true, 0);
}

void CVYFrame::OnToolBodyAllfocus(wxCommandEvent& event)
{
    const int id = event.GetId();
    CVYFrame* picked[2] = {};
    if (!ToolPickTwo(id, true, wxGetTranslation("Image 1"), wxGetTranslation("Image 2"), picked))
        return;
    // Opened with size 0 x 0; AllFocus is what fills the image from the two picked pictures.
    CVYFrame* result = ToolResultFrame(wxGetTranslation("All focus"), 0, 0, 0);
    if (!result)
        return;
    if (result->m_FltImg.AllFocus(picked[0]->m_FltImg, picked[1]->m_FltImg))
        result->UpdateDisp(true, 0);
}
