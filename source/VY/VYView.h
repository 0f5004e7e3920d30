#pragma once
#include <wx/string.h>
#include <wx/window.h>

#include "Display/FltImg.h"
#include "Geom2D/Rect.h"
#include "Shape/DispMgr.h"

class wxBitmap;

class CXAApp;
class CVYApp;
class CVYFrame;
class wxSplitterWindow;

// Scale and placement of the picture on an image canvas, as plain state and functions so that
// the rules can be checked without a window. The picture's extent (W, H) is the larger of the
// image and the overlay's drawing canvas in each direction; it has no extent when W or H <= 0.
// The picture rectangle is in canvas pixels, right and bottom exclusive, and may reach beyond
// the canvas. Zoom steps are 1.26.
struct SVYView {
    QOR::CRect<int> rcImage;  // where the picture lies
    float fScale = 1.0f;      // canvas pixels per picture pixel
    bool bBestFit = false;    // the scale follows the canvas size
};

// What the rules read of the window: the extent, whether the image has pixels (the displayed
// size is bounded to 4096 pixels with an image, 65536 for a drawing canvas alone), the canvas's
// client size, the screen size and whether the window keeps its size (full screen, maximised,
// iconised).
struct SVYViewContext {
    int nWidth = 0;
    int nHeight = 0;
    bool bHasPixels = false;
    int nClientWidth = 0;
    int nClientHeight = 0;
    int nScreenWidth = 0;
    int nScreenHeight = 0;
    bool bKeepsSize = false;
};

// Centres the picture on a canvas of width x height when it is smaller, else closes a gap at
// the left or top edge, else at the right or bottom edge. True when the rectangle moved.
bool VYCorrectImageRect(SVYView* view, const SVYViewContext& ctx, int width, int height);
// The picture point at the canvas centre; (0, 0) without extent.
QOR::CPt2D<int> VYPointAtViewCenter(const SVYView& view, const SVYViewContext& ctx);
// Moves the picture so that the picture point lies at the canvas centre.
void VYSetPointToViewCenter(SVYView* view, const SVYViewContext& ctx, const QOR::CPt2D<int>& point);
// Recomputes scale and rectangle (best fit, reset view or the current scale within the display
// limit). Returns true and the canvas size the window should take when it should be resized.
bool VYUpdateView(SVYView* view, const SVYViewContext& ctx, bool resetView, int* clientWidth, int* clientHeight);
// A zoom step: > 0 in, < 0 out, 0 back to scale 1; an anchor keeps the picture point under it.
// False when refused. Returns in the client size the canvas size the window should take when it
// differs from the current one (resize true).
bool VYChangeScale(SVYView* view, const SVYViewContext& ctx, int step, const QOR::CPt2D<int>* anchor,
                   bool* resize, int* clientWidth, int* clientHeight);
bool VYIsMinScale(const SVYView& view, const SVYViewContext& ctx);
bool VYIsMaxScale(const SVYView& view, const SVYViewContext& ctx);
bool VYIsNormalScale(const SVYView& view, const SVYViewContext& ctx);
// Switches best fit; switched off, the scale snaps to a power of 1.26 at or below it.
void VYSetBestFit(SVYView* view, bool bestFit);

// The image canvas of a VY window: paints the background colour of the VY application around
// the picture, the image through its colour mapping, the overlay shapes and a one-line message at
// its top-left corner; keeps the scale; hands mouse and keys to the shapes, pans, zooms with the
// wheel, shows a magnifier and reads the pixel under the pointer into the status bar. While a
// frame selection runs a left press picks its window and ESC cancels.
class CVYView : public wxWindow {
public:
    CVYView(wxSplitterWindow* parent, CVYFrame* frame, QOR::CFltImg* image, QOR::CDispMgr* shapes);
    ~CVYView() override;

    // The picture is never mirrored, so the canvas keeps left-to-right positions in a
    // right-to-left language too; only the controls around it turn.
    void SetLayoutDirection(wxLayoutDirection) override { wxWindow::SetLayoutDirection(wxLayout_LeftToRight); }

    CXAApp* m_pApp = nullptr;
    CVYApp* m_pVYApp = nullptr;
    CVYFrame* m_pFrame = nullptr;
    QOR::CFltImg* m_pImg = nullptr;
    QOR::CDispMgr* m_pMgr = nullptr;
    SVYView m_View;
    bool m_bMagnifier = false;
    bool m_bSnapshotting = false;
    int m_nScreenWidth = 0;
    int m_nScreenHeight = 0;
    QOR::CPt2D<int> m_ptPress;
    QOR::CPt2D<int> m_ptCenterAtPress;
    QOR::CRect<int> m_rcMagnifier;
    wxBitmap* m_pSnapshot = nullptr;  // owned
    wxString m_strMessage;

    void UpdateDisp(bool resetView);
    void ChangeScale(int step, const QOR::CPt2D<int>* anchor);
    bool IsMinScale() const { return VYIsMinScale(m_View, Context()); }
    bool IsMaxScale() const { return VYIsMaxScale(m_View, Context()); }
    bool IsNormalScale() const { return VYIsNormalScale(m_View, Context()); }
    void EnableBestFit(bool enable);
    void EnableMagnifier(bool enable);
    QOR::CPt2D<int> GetPointAtViewCenter() const { return VYPointAtViewCenter(m_View, Context()); }
    void SetPointToViewCenter(const QOR::CPt2D<int>& point) { VYSetPointToViewCenter(&m_View, Context(), point); }
    bool CorrectImageRect(const wxSize& size);
    void SetMessage(const wxString& text);

    void OnEraseBackground(wxEraseEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnMouseLBDown(wxMouseEvent& event);
    void OnMouseLBUp(wxMouseEvent& event);
    void OnMouseLBDClick(wxMouseEvent& event);
    void OnMouseRBDown(wxMouseEvent& event);
    void OnMouseRBUp(wxMouseEvent& event);
    void OnMouseMove(wxMouseEvent& event);
    void OnMouseWheel(wxMouseEvent& event);
    void OnMouseMove_ShiftImage(const QOR::CPt2D<int>& p);
    void OnMouseMove_Magnifier(const QOR::CPt2D<int>& p);
    void OnMouseMove_Statusbar(const QOR::CPt2D<int>& p);

private:
    SVYViewContext Context() const;
    wxRect MessageRect(const wxString& text);
    // Refreshes and repaints a non-empty window rectangle of the shapes.
    void RefreshShapes(const QOR::CRect<int>& rect);
    void PostToFrame(int id);

    wxDECLARE_EVENT_TABLE();
};
