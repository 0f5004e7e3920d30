/*
 * Shows a frame's picture and shapes on a canvas and turns key, mouse, size and paint events into
 * zooming, panning, a magnifier, shape editing and status text. The free functions hold the
 * geometry: they work on an SVYView, with its scale, best-fit flag and picture rectangle in canvas
 * pixels, and on an SVYViewContext of sizes, without touching a window. CVYView fills the context,
 * lets them change m_View, then resizes the frame and repaints. Drawing and mouse handling rely on
 * m_View.rcImage, so a new scale has to be followed by resizing and placing that rectangle.
 */
#include "VY/VYCommandIds.h"
#include "VY/VYView.h"

#include <cmath>

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/settings.h>
#include <wx/splitter.h>

#include "ShellDialogs.h"
#include "WindowPlace.h"
#include "StatusNumbers.h"
#include "VY/VYApp.h"
#include "VY/VYFrame.h"
#include "VY/VYLogic.h"
#include "XAApp.h"

using QOR::CPt2D;
using QOR::CRect;

namespace {

// Three steps come to about a doubling: 1.26 cubed is 2.0004.
constexpr double kVYViewZoomStep = 1.26;
// Largest displayed size of a picture with image pixels and of a drawing canvas alone: the
// display update keeps the picture within the first pair, a zoom step within the second.
constexpr int kDisplayLimitImage = 4096;
constexpr int kDisplayLimitCanvas = 65536;
// One below the display limits above, so a size that a zoom step allows is not stepped down again
// by the next display update.
constexpr int kZoomLimitImage = 4095;
constexpr int kZoomLimitCanvas = 65535;

// The message line: 24-point Times New Roman in (250, 50, 100), its top-left corner at (5, 5).
constexpr int kMessageLeft = 5;
constexpr int kMessageTop = 5;

// Indexes into the application's m_Text table: the title and the text of the message shown when
// Escape ends a window selection.
constexpr int kVYViewTextImageSelection = 1;
constexpr int kVYViewTextSelectionCancelled = 4;

// The displayed length of n picture pixels at a scale.
int Displayed(double scale, int n)
{
    // Adding 0.5 before the cast rounds to the nearest pixel for the non-negative sizes used here:
    // 5 pixels at scale 0.5 show as 3.
    return static_cast<int>(scale * n + 0.5);
}

// Guards the functions below, which would otherwise divide by a zero width or height.
bool HasExtent(const SVYViewContext& ctx)
{
    return ctx.nWidth > 0 && ctx.nHeight > 0;
}

// Shift along one axis that centres a picture smaller than the canvas, or closes a gap at the
// near edge, or else at the far edge.
int AxisCorrection(int low, int high, int size)
{
    const int displayed = high - low;
    // A picture from 10 to 110 on a canvas of 300 is 100 long; its near edge belongs at 100, so
    // the shift is 90.
    if (size > displayed)
        return (size - displayed) / 2 - low;
    // From here on the picture is at least as long as the canvas. An edge at 20 would leave a
    // strip of background, so it moves back by 20.
    if (low > 0)
        return -low;
    // From -300 to 200 on a canvas of 300 the far edge is 100 short, so the shift is 100. This
    // cannot open a gap at the near edge, because the picture is no shorter than the canvas.
    if (high < size)
        return size - high;
    return 0;
}

void OffsetRect(CRect<int>* rc, int dx, int dy)
{
    rc->left += dx;
    rc->right += dx;
    rc->top += dy;
    rc->bottom += dy;
}

// The rectangle's far edges for the current scale, its near edges kept.
void SizeImageRect(SVYView* view, const SVYViewContext& ctx)
{
    // Only the size is settled here. Callers still have to place the rectangle, because the new
    // far edges may leave a gap or spoil the centring.
    view->rcImage.right = view->rcImage.left + Displayed(view->fScale, ctx.nWidth);
    view->rcImage.bottom = view->rcImage.top + Displayed(view->fScale, ctx.nHeight);
}

// Used both to measure the message and to draw it; with two different fonts the repainted area
// would no longer match the text.
wxFont MessageFont()
{
    return wxFont(24, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, "Times New Roman");
}

}  // namespace

// Returns true when the rectangle moved. The canvas size comes as separate arguments, so that a
// caller can pass a size other than the one in the context, such as that of a size event.
bool VYCorrectImageRect(SVYView* view, const SVYViewContext& ctx, int width, int height)
{
    if (!HasExtent(ctx))
        return false;
    const int dx = AxisCorrection(view->rcImage.left, view->rcImage.right, width);
    const int dy = AxisCorrection(view->rcImage.top, view->rcImage.bottom, height);
    OffsetRect(&view->rcImage, dx, dy);
    return dx != 0 || dy != 0;
}

// Turns the middle of the canvas back into a picture pixel. With a canvas 400 wide, a left edge at
// -300 and scale 2 it is (200 + 300) / 2 = 250. Along an axis where the picture fits the canvas,
// the middle of the picture is taken.
CPt2D<int> VYPointAtViewCenter(const SVYView& view, const SVYViewContext& ctx)
{
    if (!HasExtent(ctx))
        return CPt2D<int>(0, 0);
    const CRect<int>& rc = view.rcImage;
    const int x = rc.Width() > ctx.nClientWidth
                      ? static_cast<int>((ctx.nClientWidth / 2 - rc.left) / view.fScale)
                      : ctx.nWidth / 2;
    const int y = rc.Height() > ctx.nClientHeight
                      ? static_cast<int>((ctx.nClientHeight / 2 - rc.top) / view.fScale)
                      : ctx.nHeight / 2;
    return CPt2D<int>(x, y);
}

// Moves the rectangle so that the given picture pixel lies in the middle of the canvas, then
// corrects it. Near an edge the correction wins, so the pixel may end up away from the middle.
void VYSetPointToViewCenter(SVYView* view, const SVYViewContext& ctx, const CPt2D<int>& point)
{
    CRect<int>& rc = view->rcImage;
    if (rc.IsEmpty())
        return;
    const int left = ctx.nClientWidth / 2 - static_cast<int>(point.x * view->fScale);
    const int top = ctx.nClientHeight / 2 - static_cast<int>(point.y * view->fScale);
    OffsetRect(&rc, left - rc.left, top - rc.top);
    VYCorrectImageRect(view, ctx, ctx.nClientWidth, ctx.nClientHeight);
}

// Chooses a scale by one of four routes (nothing to show, best fit, reset, keep) and then sizes
// and places the rectangle. A true return asks the caller to resize the window; clientWidth and
// clientHeight are written only in that case.
bool VYUpdateView(SVYView* view, const SVYViewContext& ctx, bool resetView, int* clientWidth, int* clientHeight)
{
    bool resize = false;
    // Holds the canvas size that will apply once the caller has resized the window. The final
    // placement needs that size, not the present one.
    SVYViewContext placed = ctx;
    const int w = ctx.nWidth, h = ctx.nHeight;
    if (!HasExtent(ctx)) {
        view->fScale = 1.0f;
        view->rcImage = CRect<int>(0, 0, 0, 0);
    } else if (view->bBestFit) {
        // Compares the two possible scales by cross-multiplying, in 64 bits so that large sizes do
        // not overflow. A 400 x 200 picture on 800 x 600 gives 160000 against 240000, so the width
        // decides: scale 2, shown as 800 x 400.
        const long long byWidth = static_cast<long long>(ctx.nClientWidth) * h;
        const long long byHeight = static_cast<long long>(ctx.nClientHeight) * w;
        view->fScale = byWidth > byHeight ? static_cast<float>(ctx.nClientHeight) / h
                                          : static_cast<float>(ctx.nClientWidth) / w;
    } else if (resetView) {
        // Start from scale 1 and step down until the picture fits three quarters of the screen.
        view->fScale = 1.0f;
        int dw = w, dh = h;
        // On a 1920 x 1080 screen the limits are 1440 and 810, so a 2000 x 1000 picture goes
        // through 1587 x 794 to 1260 x 630. The first two tests stop before a side would shrink
        // below 2 pixels, so a very thin picture may stay larger than the limits.
        while (Displayed(view->fScale / kVYViewZoomStep, w) >= 2 && Displayed(view->fScale / kVYViewZoomStep, h) >= 2 &&
               (dw > ctx.nScreenWidth * 3 / 4 || dh > ctx.nScreenHeight * 3 / 4)) {
            view->fScale = static_cast<float>(view->fScale / kVYViewZoomStep);
            dw = Displayed(view->fScale, w);
            dh = Displayed(view->fScale, h);
        }
        // A full-screen, maximized or iconized frame keeps its size, so the picture is placed on
        // the canvas as it is instead of the window being fitted to it.
        if (ctx.bKeepsSize) {
            CRect<int>& rc = view->rcImage;
            rc.right = rc.left + dw;
            rc.bottom = rc.top + dh;
            VYSetPointToViewCenter(view, ctx, CPt2D<int>((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2));
        } else {
            resize = true;
            *clientWidth = dw;
            *clientHeight = dh;
            placed.nClientWidth = dw;
            placed.nClientHeight = dh;
        }
    } else {
        // Keeps the user's scale and steps down only when a side is past the limit, again without
        // letting a side fall below 2 pixels.
        const int limit = ctx.bHasPixels ? kDisplayLimitImage : kDisplayLimitCanvas;
        while ((Displayed(view->fScale, w) > limit || Displayed(view->fScale, h) > limit) &&
               Displayed(view->fScale / kVYViewZoomStep, w) >= 2 && Displayed(view->fScale / kVYViewZoomStep, h) >= 2)
            view->fScale = static_cast<float>(view->fScale / kVYViewZoomStep);
    }
    // The branches above settle mainly the scale, so size and position are brought in line with it
    // here, once for all of them.
    SizeImageRect(view, ctx);
    VYCorrectImageRect(view, placed, placed.nClientWidth, placed.nClientHeight);
    return resize;
}

bool VYIsMinScale(const SVYView& view, const SVYViewContext& ctx)
{
    if (!HasExtent(ctx))
        return true;
    return Displayed(view.fScale / kVYViewZoomStep, ctx.nWidth) < 2 || Displayed(view.fScale / kVYViewZoomStep, ctx.nHeight) < 2;
}

// Tests the size after one more step in: an image 1000 pixels wide can still grow from scale 3.2,
// to 4032, but not from 3.3, which would give 4158. A canvas without pixels has the larger limit.
bool VYIsMaxScale(const SVYView& view, const SVYViewContext& ctx)
{
    if (!HasExtent(ctx))
        return true;
    const int limit = ctx.bHasPixels ? kZoomLimitImage : kZoomLimitCanvas;
    return Displayed(kVYViewZoomStep * view.fScale, ctx.nWidth) > limit ||
           Displayed(kVYViewZoomStep * view.fScale, ctx.nHeight) > limit;
}

// The exact comparison works because VYChangeScale sets a scale close to 1 to exactly 1.
bool VYIsNormalScale(const SVYView& view, const SVYViewContext& ctx)
{
    return !HasExtent(ctx) || view.fScale == 1.0f;
}

// A positive step zooms in, a negative one zooms out and zero goes to scale 1. The pixel under the
// anchor, or else the one at the canvas centre, is held in place as far as the edges allow. False
// means that the view was not changed.
bool VYChangeScale(SVYView* view, const SVYViewContext& ctx, int step, const CPt2D<int>* anchor, bool* resize,
                   int* clientWidth, int* clientHeight)
{
    *resize = false;
    if (!HasExtent(ctx))
        return false;
    if ((step > 0 && VYIsMaxScale(*view, ctx)) || (step == 0 && view->fScale == 1.0f) ||
        (step < 0 && VYIsMinScale(*view, ctx)))
        return false;

    // The centre and the anchored pixel are both worked out before the scale changes, since they
    // need the old scale and the old rectangle.
    const CPt2D<int> center = VYPointAtViewCenter(*view, ctx);
    CRect<int>& rc = view->rcImage;
    CPt2D<int> anchored;
    if (anchor) {
        anchored.x = static_cast<int>(std::lround((anchor->x - rc.left) / view->fScale));
        anchored.y = static_cast<int>(std::lround((anchor->y - rc.top) / view->fScale));
    }
    // A manual zoom ends best fit; otherwise the next display update would compute the fitted
    // scale again and undo the step.
    view->bBestFit = false;
    double scale = step > 0 ? view->fScale * kVYViewZoomStep : step < 0 ? view->fScale / kVYViewZoomStep : 1.0;
    // Lands on exactly 1 when a step comes near it, so a fitted scale of 0.85 goes to 1 and not to
    // 1.071. The neighbouring steps, 0.794 and 1.26, are more than 0.1 away, so zooming never
    // sticks at 1.
    if (std::fabs(scale - 1.0) < 0.1)
        scale = 1.0;
    view->fScale = static_cast<float>(scale);
    SizeImageRect(view, ctx);

    // The window follows the picture while it stays between a quarter and three quarters of
    // the screen, and grows with a zoom-in beyond the canvas.
    int targetWidth = ctx.nClientWidth, targetHeight = ctx.nClientHeight;
    // Each axis is decided by itself. On a screen 1920 wide, a picture 700 wide sets the window to
    // 700, while one 1500 wide leaves it alone. One 400 wide is under the quarter of 480 and
    // counts only when zooming in past a narrower canvas.
    if (!ctx.bKeepsSize) {
        const int dw = rc.Width(), dh = rc.Height();
        if (dw <= ctx.nScreenWidth * 3 / 4 && (dw >= ctx.nScreenWidth / 4 || (step > 0 && dw > ctx.nClientWidth)))
            targetWidth = dw;
        if (dh <= ctx.nScreenHeight * 3 / 4 && (dh >= ctx.nScreenHeight / 4 || (step > 0 && dh > ctx.nClientHeight)))
            targetHeight = dh;
        if (targetWidth != ctx.nClientWidth || targetHeight != ctx.nClientHeight) {
            *resize = true;
            *clientWidth = targetWidth;
            *clientHeight = targetHeight;
        }
    }
    SVYViewContext placed = ctx;
    placed.nClientWidth = targetWidth;
    placed.nClientHeight = targetHeight;
    // Puts the remembered pixel back under the anchor. With the anchor at 300, the left edge at
    // 100 and scale 1 it is pixel 200; at 1.26 the left edge becomes 300 - 252 = 48.
    if (anchor) {
        const int left = static_cast<int>(std::lround(anchor->x - anchored.x * view->fScale));
        const int top = static_cast<int>(std::lround(anchor->y - anchored.y * view->fScale));
        OffsetRect(&rc, left - rc.left, top - rc.top);
        // Uses the size the window is about to get. The correction may still move the pixel away
        // from the anchor, for instance when the picture is smaller than the canvas and is
        // centred.
        VYCorrectImageRect(view, placed, targetWidth, targetHeight);
    } else {
        VYSetPointToViewCenter(view, placed, center);
    }
    return true;
}

// Switching on only sets the flag, and the scale follows in the next VYUpdateView. Switching off
// takes the fitted scale down to a power of the zoom step, so that later steps can meet scale 1
// again: 0.7 becomes 0.63 and 2 becomes about 1.59.
void VYSetBestFit(SVYView* view, bool bestFit)
{
    view->bBestFit = bestFit;
    if (bestFit)
        return;
    double c = 1.0;
    while (c > view->fScale)
        c /= kVYViewZoomStep;
    while (c * kVYViewZoomStep < view->fScale)
        c *= kVYViewZoomStep;
    view->fScale = static_cast<float>(c);
}

wxBEGIN_EVENT_TABLE(CVYView, wxWindow)
    EVT_ERASE_BACKGROUND(CVYView::OnEraseBackground)
    EVT_PAINT(CVYView::OnPaint)
    EVT_SIZE(CVYView::OnSize)
    EVT_KEY_DOWN(CVYView::OnKeyDown)
    EVT_LEFT_DOWN(CVYView::OnMouseLBDown)
    EVT_LEFT_UP(CVYView::OnMouseLBUp)
    EVT_LEFT_DCLICK(CVYView::OnMouseLBDClick)
    EVT_RIGHT_DOWN(CVYView::OnMouseRBDown)
    EVT_RIGHT_UP(CVYView::OnMouseRBUp)
    EVT_MOTION(CVYView::OnMouseMove)
    EVT_MOUSEWHEEL(CVYView::OnMouseWheel)
wxEND_EVENT_TABLE()

CVYView::CVYView(wxSplitterWindow* parent, CVYFrame* frame, QOR::CFltImg* image, QOR::CDispMgr* shapes)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS, "panel"),
      m_pApp(&wxGetApp()), m_pVYApp(&wxGetApp().m_VYApp), m_pFrame(frame), m_pImg(image), m_pMgr(shapes),
      m_nScreenWidth(wxSystemSettings::GetMetric(wxSYS_SCREEN_X)),
      m_nScreenHeight(wxSystemSettings::GetMetric(wxSYS_SCREEN_Y))
{
    // Keeps x counting from the left under a right-to-left language too; mirrored coordinates
    // would not fit the picture rectangle and the mouse positions.
    SetLayoutDirection(wxLayout_LeftToRight);
}

CVYView::~CVYView()
{
    // A snapshot for the magnifier lives until the next paint, so one may still be held when the
    // window goes.
    delete m_pSnapshot;
}

// Built anew for each use, because the image, the canvas and the window can change between calls.
SVYViewContext CVYView::Context() const
{
    SVYViewContext ctx;
    const int canvasWidth = VYRounded(m_pMgr->GetCanvWidth());
    const int canvasHeight = VYRounded(m_pMgr->GetCanvHeight());
    // The extent is the larger of image and drawing canvas, so a frame with shapes but no pixels
    // still has a size; bHasPixels tells the two apart.
    ctx.nWidth = std::max(m_pImg->Width(), canvasWidth);
    ctx.nHeight = std::max(m_pImg->Height(), canvasHeight);
    ctx.bHasPixels = !m_pImg->IsEmpty();
    GetClientSize(&ctx.nClientWidth, &ctx.nClientHeight);
    ctx.nScreenWidth = m_nScreenWidth;
    ctx.nScreenHeight = m_nScreenHeight;
    ctx.bKeepsSize = m_pFrame->IsFullScreen() || m_pFrame->IsMaximized() || m_pFrame->IsIconized();
    return ctx;
}

// m_View is complete before the frame is resized, so a size event raised by SetClientSize already
// works with the new scale and rectangle. Update() then paints at once instead of waiting for the
// event loop.
void CVYView::UpdateDisp(bool resetView)
{
    int width = 0, height = 0;
    if (VYUpdateView(&m_View, Context(), resetView, &width, &height)) {
        m_pFrame->SetClientSize(width, height);
        // The window grows with its picture from where it lies: it stays on the screen.
        KeepInsideScreen(m_pFrame);
    }
    Refresh(true);
    Update();
}

// GCC 12 warns, in optimised builds only, that the sizes below may dangle once the scale
// function is inlined; they are plain locals read right after the call.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdangling-pointer"
#endif
// Only marks the window for repainting, unlike UpdateDisp, so several quick wheel steps can share
// one paint.
void CVYView::ChangeScale(int step, const CPt2D<int>* anchor)
{
    bool resize = false;
    int width = 0, height = 0;
    if (!VYChangeScale(&m_View, Context(), step, anchor, &resize, &width, &height))
        return;
    if (resize) {
        m_pFrame->SetClientSize(width, height);
        KeepInsideScreen(m_pFrame);
    }
    Refresh(true);
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// Passing false keeps the scale that VYSetBestFit has just chosen when best fit is switched off; a
// reset would replace it.
void CVYView::EnableBestFit(bool enable)
{
    VYSetBestFit(&m_View, enable);
    UpdateDisp(false);
}

// Switching off repaints because the magnified square was drawn straight onto the window, and the
// paint also drops the snapshot. Switching on needs no work, as the next mouse move takes a
// snapshot.
void CVYView::EnableMagnifier(bool enable)
{
    m_bMagnifier = enable;
    if (!enable)
        Refresh(true);
}

bool CVYView::CorrectImageRect(const wxSize& size)
{
    return VYCorrectImageRect(&m_View, Context(), size.x, size.y);
}

wxRect CVYView::MessageRect(const wxString& text)
{
    if (text.empty())
        return wxRect();
    wxClientDC dc(this);
    dc.SetFont(MessageFont());
    wxCoord width = 0, height = 0;
    dc.GetMultiLineTextExtent(text, &width, &height);
    return wxRect(kMessageLeft, kMessageTop, width, height);
}

// Repaints the area of the old and the new text together, so a shorter message leaves no remains
// of a longer one. Both rectangles are measured around the assignment, since the old text is gone
// after it.
void CVYView::SetMessage(const wxString& text)
{
    const wxRect before = MessageRect(m_strMessage);
    m_strMessage = text;
    const wxRect after = MessageRect(m_strMessage);
    wxRect area = before.IsEmpty() ? after : after.IsEmpty() ? before : before.Union(after);
    if (area.IsEmpty())
        return;
    RefreshRect(area, true);
    Update();
}

void CVYView::RefreshShapes(const CRect<int>& rect)
{
    if (rect.IsEmpty())
        return;
    RefreshRect(wxRect(rect.left, rect.top, rect.Width(), rect.Height()), true);
}

// The queue takes ownership of the event, so it is not deleted here. The command runs later, after
// the present handler has returned.
void CVYView::PostToFrame(int id)
{
    wxQueueEvent(m_pFrame->GetEventHandler(), new wxCommandEvent(wxEVT_MENU, id));
}

// Leaving this empty and not skipping the event keeps the default erase from running, which would
// make the canvas flicker.
void CVYView::OnEraseBackground(wxEraseEvent&)
{
    // The paint handler covers every pixel.
}

// Draws from back to front: background, grey frame, picture, shapes, message. Everything follows
// m_View.rcImage, which has to be up to date by now.
void CVYView::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    int canvasWidth = 0, canvasHeight = 0;
    GetClientSize(&canvasWidth, &canvasHeight);
    const wxColour& background = m_pVYApp->m_BKColor;
    dc.SetPen(wxPen(background, 1));
    dc.SetBrush(wxBrush(background, wxBRUSHSTYLE_SOLID));

    const CRect<int>& rc = m_View.rcImage;
    if (!rc.IsEmpty()) {
        // Background around the picture and a grey frame just outside it.
        const CRect<int> g(rc.left - 1, rc.top - 1, rc.right + 1, rc.bottom + 1);
        // Fills only the strips beside the picture, so its own area is not painted twice. On a
        // canvas 300 wide with the picture from 100 to 200, g runs from 99 to 201 and the strips
        // are 0 to 99 and 201 to 300.
        if (g.Width() < canvasWidth) {
            dc.DrawRectangle(0, g.top, g.left, g.Height());
            dc.DrawRectangle(g.right, g.top, canvasWidth - g.right, g.Height());
        }
        if (g.Height() < canvasHeight) {
            dc.DrawRectangle(0, 0, canvasWidth, g.top);
            dc.DrawRectangle(0, g.bottom, canvasWidth, canvasHeight - g.bottom);
        }
        dc.SetPen(*wxGREY_PEN);
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.DrawRectangle(g.left, g.top, g.Width(), g.Height());
        if (!m_pImg->IsEmpty())
            m_pImg->Draw(&dc, rc);
        m_pMgr->Draw(&dc, rc, m_pImg->IsEmpty());
    } else {
        dc.DrawRectangle(0, 0, canvasWidth, canvasHeight);
    }

    if (!m_strMessage.empty()) {
        dc.SetFont(MessageFont());
        dc.SetTextForeground(wxColour(250, 50, 100));
        dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
        dc.DrawText(m_strMessage, kMessageLeft, kMessageTop);
    }
    // After a paint the magnifier's snapshot no longer matches the canvas, so it is dropped
    // together with its square, and the next move takes a new one. The flag protects the bitmap
    // while it is being filled.
    if (m_pSnapshot && !m_bSnapshotting) {
        delete m_pSnapshot;
        m_pSnapshot = nullptr;
        m_rcMagnifier = CRect<int>(0, 0, 0, 0);
    }
}

// Best fit needs a new scale for the new size; otherwise the scale stays and only the position is
// corrected, with the size the event brings.
void CVYView::OnSize(wxSizeEvent& event)
{
    if (m_View.bBestFit)
        UpdateDisp(false);
    else
        CorrectImageRect(event.GetSize());
    Refresh(true);
}

void CVYView::OnKeyDown(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    // Escape ends one thing at a time: first a window selection, then a shape input, then full
    // screen. If none of them is active, the key is passed on.
    if (key == WXK_ESCAPE) {
        if (m_pVYApp->IsSelecting()) {
            ShellMessageBox(m_pVYApp->m_Text[kVYViewTextSelectionCancelled], m_pVYApp->m_Text[kVYViewTextImageSelection],
                            wxOK | wxICON_INFORMATION, nullptr);
            // A command that drew its shape before it asked for windows ends with the selection.
            CVYFrame* requester = m_pVYApp->m_Select.m_pSelectReq;
            // The requester was read beforehand, because ending the selection may clear
            // m_pSelectReq.
            m_pVYApp->EndFrameSelection();
            if (requester)
                requester->CancelShapeInput();
            return;
        }
        // A shape input waiting for its drawing ends before full screen does.
        if (m_pFrame->CancelShapeInput())
            return;
        if (m_pFrame->IsFullScreen())
            PostToFrame(EVYCmd::ViewFullScreen);
        else
            event.Skip();
        return;
    }
    // Tested before the plain arrows, whose branch would otherwise take these keys and move a
    // shape or change the window.
    if (event.ControlDown() && (key == WXK_RIGHT || key == WXK_LEFT)) {
        m_pImg->SetColorTable(
            VYStepColorTable(m_pImg->GetColorTable(), m_pImg->HasTrueColor(), key == WXK_RIGHT ? 1 : -1));
        m_pFrame->UpdateDisp(false, 0);
        return;
    }
    // With a shape selected the arrows belong to it, even when it reports no change; without one
    // they go to the next or previous item.
    if (key == WXK_LEFT || key == WXK_UP || key == WXK_RIGHT || key == WXK_DOWN) {
        if (m_pMgr->GetSelPtr()) {
            CRect<int> redraw(0, 0, 0, 0);
            if (m_pMgr->OnKeyDown(key, m_View.rcImage, &redraw) && !redraw.IsEmpty()) {
                RefreshShapes(redraw);
                Update();
            }
        } else {
            PostToFrame(key == WXK_RIGHT || key == WXK_DOWN ? EVYCmd::ViewGotoNextDownOrRight : EVYCmd::ViewGotoPreviousUpOrLeft);
        }
        return;
    }
    // Single-key menu accelerators do not fire by themselves while the canvas has the focus.
    if (m_pFrame->ProcessKeyAccelerator(event))
        return;
    event.Skip();
}

// While a command waits for a window, a click anywhere on the canvas picks this frame and does not
// reach the shapes.
void CVYView::OnMouseLBDown(wxMouseEvent& event)
{
    if (m_pVYApp->IsSelecting()) {
        m_pVYApp->SelectFrame(m_pFrame);
        return;
    }
    const CPt2D<int> p(event.GetX(), event.GetY());
    CRect<int> redraw(0, 0, 0, 0);
    m_pMgr->OnLBDown(p, m_View.rcImage, &redraw);
    RefreshShapes(redraw);
    // The press point and the centre at that moment form the fixed base of a pan. Moves are
    // measured from them and not from the previous move, so rounding does not add up.
    m_ptPress = p;
    m_ptCenterAtPress = GetPointAtViewCenter();
    SetFocus();
}

void CVYView::OnMouseLBUp(wxMouseEvent& event)
{
    CRect<int> redraw(0, 0, 0, 0);
    m_pMgr->OnLBUp(CPt2D<int>(event.GetX(), event.GetY()), m_View.rcImage, &redraw);
    RefreshShapes(redraw);
}

// OnLBDClick hands back no redraw rectangle, so the whole canvas is repainted.
void CVYView::OnMouseLBDClick(wxMouseEvent& event)
{
    m_pMgr->OnLBDClick(CPt2D<int>(event.GetX(), event.GetY()), m_View.rcImage);
    Refresh(true);
}

void CVYView::OnMouseRBDown(wxMouseEvent& event)
{
    CRect<int> redraw(0, 0, 0, 0);
    m_pMgr->OnRBDown(CPt2D<int>(event.GetX(), event.GetY()), m_View.rcImage, &redraw);
    RefreshShapes(redraw);
}

// The press before it has already gone to the shape manager, so the menu opens for whatever is
// selected by then; a negative index means no shape.
void CVYView::OnMouseRBUp(wxMouseEvent&)
{
    if (m_pMgr->GetSel() >= 0)
        m_pFrame->PopupShapeMenu();
}

// Only the direction of the rotation counts: one event is one zoom step, with the point under the
// mouse held in place.
void CVYView::OnMouseWheel(wxMouseEvent& event)
{
    const int rotation = event.GetWheelRotation();
    if (rotation == 0)
        return;
    const CPt2D<int> anchor(event.GetX(), event.GetY());
    ChangeScale(rotation > 0 ? 1 : -1, &anchor);
}

void CVYView::OnMouseMove(wxMouseEvent& event)
{
    if (m_View.rcImage.IsEmpty())
        return;
    const CPt2D<int> p(event.GetX(), event.GetY());
    int cw = 0, ch = 0;
    GetClientSize(&cw, &ch);
    CRect<int> redraw(0, 0, 0, 0);
    // The shape manager comes first. If it does not use the move, a drag with the left button pans
    // a picture larger than the canvas, then the magnifier has its turn, and last the status bar.
    if (!m_pMgr->OnMouseMove(p, event.ShiftDown(), m_View.rcImage, &redraw)) {
        if (event.LeftIsDown() && (m_View.rcImage.Width() > cw || m_View.rcImage.Height() > ch))
            OnMouseMove_ShiftImage(p);
        else if (m_bMagnifier)
            OnMouseMove_Magnifier(p);
        else
            OnMouseMove_Statusbar(p);
    }
    // Covers moves that changed a shape: the area is repainted at once so the shape keeps up with
    // the mouse, and the status bar still follows.
    if (!redraw.IsEmpty()) {
        RefreshShapes(redraw);
        OnMouseMove_Statusbar(p);
        Update();
    }
}

void CVYView::OnMouseMove_ShiftImage(const CPt2D<int>& p)
{
    // Kept for comparison: when the pan is held at an edge the centre stays the same, and the
    // repaint is left out.
    const CPt2D<int> before = GetPointAtViewCenter();
    SetPointToViewCenter(VYPanTarget(m_ptCenterAtPress, m_ptPress, p, m_View.fScale));
    if (!(GetPointAtViewCenter() == before))
        Refresh(true);
}

// Works from a snapshot of the canvas without the square. Each move draws the enlarged square into
// the snapshot, copies the changed area to the window and then restores the snapshot, so the
// canvas itself is not repainted.
void CVYView::OnMouseMove_Magnifier(const CPt2D<int>& p)
{
    int cw = 0, ch = 0;
    GetClientSize(&cw, &ch);
    CRect<int> old(0, 0, 0, 0);
    if (!m_pSnapshot) {
        if (cw <= 0 || ch <= 0)
            return;
        m_pSnapshot = new wxBitmap(cw, ch);
        // Set while the window is being copied, so that a paint arriving meanwhile does not delete
        // the bitmap in use.
        m_bSnapshotting = true;
        wxClientDC window(this);
        wxMemoryDC memory(*m_pSnapshot);
        memory.Blit(0, 0, cw, ch, &window, 0, 0);
        m_bSnapshotting = false;
    } else {
        old = m_rcMagnifier;
    }
    // Taken from the bitmap, because the square has to lie inside the snapshot it is drawn into.
    const int sw = m_pSnapshot->GetWidth(), sh = m_pSnapshot->GetHeight();
    CRect<int> source, square;
    const bool show = VYMagnifierRects(p, m_View.rcImage, m_View.fScale, m_pImg->Width(), m_pImg->Height(), sw, sh,
                                       &source, &square);
    const QOR::SDispPicture* picture = show ? m_pImg->GetwxImage() : nullptr;
    // The pixels under the square, kept to put back afterwards.
    const wxBitmap saved = show && picture ? m_pSnapshot->GetSubBitmap(
                                                 wxRect(square.left, square.top, square.Width(), square.Height()))
                                           : wxBitmap();
    wxClientDC window(this);
    wxMemoryDC memory(*m_pSnapshot);
    if (show && picture) {
        // Covers the old and the new square, so a single copy to the window removes one and shows
        // the other without flicker.
        CRect<int> area = square;
        if (!old.IsEmpty())
            area |= old;
        wxImage part(source.Width(), source.Height(), false);
        // Rows are copied one by one because the source is a cut-out of a wider picture with 3
        // bytes per pixel: in a picture 100 wide, row 2 and column 5 start at (2 * 100 + 5) * 3 =
        // 615.
        for (int y = 0; y < source.Height(); ++y) {
            const unsigned char* row =
                picture->rgb.data() + (size_t(source.top + y) * size_t(picture->width) + size_t(source.left)) * 3;
            std::copy(row, row + size_t(source.Width()) * 3, part.GetData() + size_t(y) * size_t(source.Width()) * 3);
        }
        part.Rescale(square.Width(), square.Height(), wxIMAGE_QUALITY_NORMAL);
        memory.DrawBitmap(wxBitmap(part), square.left, square.top, false);
        memory.SetPen(wxPen(*wxBLUE, 1, wxPENSTYLE_DOT));
        memory.SetBrush(*wxTRANSPARENT_BRUSH);
        memory.DrawRectangle(square.left, square.top, square.Width(), square.Height());
        window.Blit(area.left, area.top, area.Width(), area.Height(), &memory, area.left, area.top);
        // Puts the covered pixels back once the window has its copy. Otherwise the next move would
        // start from a snapshot that still holds this square.
        memory.DrawBitmap(saved, square.left, square.top, false);
        m_rcMagnifier = square;
        return;
    }
    // Nothing to magnify at this point: the last square is forgotten and, if there was one, its
    // area is restored from the snapshot.
    m_rcMagnifier = CRect<int>(0, 0, 0, 0);
    if (!old.IsEmpty())
        window.Blit(old.left, old.top, old.Width(), old.Height(), &memory, old.left, old.top);
}

void CVYView::OnMouseMove_Statusbar(const CPt2D<int>& p)
{
    if (m_pImg->IsEmpty() && m_pMgr->GetCount() == 0)
        return;
    const CPt2D<int> pixel = VYPicturePoint(p, m_View.rcImage, m_View.fScale);
    // The position is checked against the drawing canvas, not the image, so it is shown for shapes
    // without pixels too. Outside the canvas the earlier text stays.
    if (pixel.x >= 0 && pixel.x < VYRounded(m_pMgr->GetCanvWidth()) && pixel.y >= 0 &&
        pixel.y < VYRounded(m_pMgr->GetCanvHeight()))
        m_pFrame->SetStatusText(StatusNumbers(wxString::Format(" %d, %d", pixel.x, pixel.y)), 1);
    float value = 0;
    unsigned char r = 0, g = 0, b = 0;
    // The colour is the displayed one: a picture not mapped since the last change is mapped first.
    bool known = m_pImg->GetPixelInfo(pixel.x, pixel.y, &value, &r, &g, &b);
    // Asks a second time only for a pixel inside the image, after GetwxImage has supplied the
    // displayed picture from which the colour is read.
    if (!known && pixel.x >= 0 && pixel.y >= 0 && pixel.x < m_pImg->Width() && pixel.y < m_pImg->Height() &&
        m_pImg->GetwxImage())
        known = m_pImg->GetPixelInfo(pixel.x, pixel.y, &value, &r, &g, &b);
    // When the pixel stays unknown, the colour and value fields keep their last text.
    if (known) {
        m_pFrame->SetStatusText(StatusNumbers(wxString::Format(" RGB (%d, %d, %d)", r, g, b)), 2);
        m_pFrame->SetStatusText(StatusNumbers(VYPixelValueText(value)), 3);
    }
}
