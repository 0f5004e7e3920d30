#pragma once
#include <functional>
#include <memory>
#include <vector>

#include <wx/glcanvas.h>
#include <wx/string.h>
#include <wx/timer.h>

#include "Geom2D/Pt2D.h"
#include "Geom2D/Rect.h"
#include "Mesh/Pt3D.h"
#include "Neb/NebFrameCache.h"

namespace QOR {
class CAxis;
class CDispMgr;
class CNebFile;
class CTextDisp;
}  // namespace QOR

class CXAApp;
class CNEBApp;
class CNEBFrame;
class wxSplitterWindow;

// The OpenGL canvas of a NEB window. It paints the window's scene, then the overlay shapes and a
// one-line message over it; it keeps no view state of its own: zoom, angles, clip box and light
// live in the window's figure document (see NebViewState.h for the changes mouse and keys make).
// The last frame of a scene slow to draw is kept to repaint it while nothing changed
// (NebFrameCache.h).
// All NEB canvases share one GL context, made by the first paint of any canvas and deleted by
// the NEB application at exit.
class CNEBView : public wxGLCanvas {
public:
    // The mouse modes of the View menu; picking the active one again returns to none.
    enum EMSCode { MSNone = 0, MSShift = 1, MSFloat = 2, MSRotate = 3, MSClip = 4, MSMoveLight = 5 };

    CNEBView(wxSplitterWindow* parent, CNEBFrame* frame, const wxGLAttributes& attrs, QOR::CNebFile* file,
             QOR::CAxis* axis, QOR::CDispMgr* dispMgr);
    ~CNEBView() override;

    // The canvas keeps left-to-right coordinates in every language, since the toolkit mirrors the
    // mouse positions of a right-to-left window; only the windows around it turn.
    void SetLayoutDirection(wxLayoutDirection) override { wxGLCanvas::SetLayoutDirection(wxLayout_LeftToRight); }

    static wxGLContext* s_pGLContext;
    // GLEW is initialised once, the first time the shared context is current. When no context
    // can be made (no GLX), the log window shows the error once and the canvas stays undrawn.
    static bool s_bGlewDone;
    static bool s_bGLFailureShown;

    CXAApp* m_pApp = nullptr;
    CNEBApp* m_pNebApp = nullptr;
    CNEBFrame* m_pFrame = nullptr;
    QOR::CNebFile* m_pNebFile = nullptr;
    QOR::CAxis* m_pAxis = nullptr;
    QOR::CDispMgr* m_pDispMgr = nullptr;
    wxTimer* m_pTimerFloat = nullptr;
    EMSCode m_MouseCode = MSRotate;
    QOR::CPt2D<int> m_ptLast;
    QOR::CPt2D<int> m_ptFloat;
    std::unique_ptr<QOR::CTextDisp> m_Message;
    wxTimer* m_pTimerClick = nullptr;
    bool m_bClicked = false;
    int m_nClick = 0;
    QOR::CPt2D<int> m_ptTarget, m_ptTargetPrev;

    // Makes the shared context current on this canvas, creating it (and initialising GLEW) on
    // first use; false when there is no usable context or the canvas has no surface yet.
    bool MakeCurrent();
    // The canvas is on screen with a window of its own to draw into.
    bool HasSurface() const;

    void OnEraseBackground(wxEraseEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    // Every repaint the program asks for may follow a change of the scene: the kept frame goes.
    void Refresh(bool eraseBackground = true, const wxRect* rect = nullptr) override;
    // The scene may have changed although no repaint was asked for yet.
    void DropKeptFrame() { m_FrameCache.Drop(); }
    bool HasKeptFrame() const { return m_FrameCache.Kept(); }
    // Renders slower than this many milliseconds keep their frame (tests lower it; negative:
    // never kept).
    static double s_dKeepFrameMs;
    // Paints that rendered the scene, and paints served from the kept frame.
    int m_nRenders = 0;
    int m_nKeptPaints = 0;
    // Called by a paint right before its swap, while the back buffer holds what the swap shows
    // (tests read it there, whatever covers the window on the display).
    std::function<void()> m_fnBeforeSwap;

    // Zoom: step > 0 in, < 0 out, 0 back to 1 : 1; the caller redraws.
    void ChangeScale(int step);
    bool IsMaxScale() const;
    bool IsMinScale() const;
    bool IsNormalScale() const;
    // Moves one viewport edge (codes 1-8) and redraws.
    void ChangeROI(int code);
    // Renders scene and overlay once into the back buffer without swapping: a caller reads the
    // back buffer right after (never the front buffer, whose content the window system owns).
    void FlushFrameBuffer();
    // Reads the back buffer after FlushFrameBuffer: RGB rows from the top, pack alignment 1.
    bool ReadColorBuffer(std::vector<unsigned char>* rgb, int* width, int* height);
    void SetMessage(const wxString& text);
    const wxString& GetMessage() const;

    void StartTimerClick();
    void StopTimerClick();
    void StopTimerFloat();
    void OnTimerFloat(wxTimerEvent& event);
    void OnTimerClick(wxTimerEvent& event);
    QOR::CPt2D<float> GetColorbarPos() const;
    QOR::CPt2D<float> GetLegendPos() const;

    // Mouse modes and keys.
    void SetMouseCode(EMSCode code);
    void OnKeyDown(wxKeyEvent& event);
    void OnMouseLBDown(wxMouseEvent& event);
    void OnMouseLBUp(wxMouseEvent& event);
    void OnMouseLBDClick(wxMouseEvent& event);
    void OnMouseRBDown(wxMouseEvent& event);
    void OnMouseRBUp(wxMouseEvent& event);
    void OnMouseMove(wxMouseEvent& event);
    void OnMouseWheel(wxMouseEvent& event);
    void OnMouse_Shift(wxMouseEvent& event);
    void OnMouse_Float(wxMouseEvent& event);
    void OnMouse_Rotate(wxMouseEvent& event);
    void OnMouse_Clip(wxMouseEvent& event);
    void OnMouse_MoveLight(wxMouseEvent& event);
    void MoveOnePlane(float s, const QOR::CPt3D<float>& v);
    void MoveTwoPlane(float s, const QOR::CPt3D<float>& v);

    // The canvas DXF drawing (R12 text) and EPS page of what it shows; false on a failure, which
    // is said in *failure (the file and the reasons) when it is given, else logged and the log
    // window shown.
    bool SaveDXF(const wxString& path, wxString* failure = nullptr);
    bool SaveEPS(const wxString& path, wxString* failure = nullptr);

private:
    // The overlay's view rectangle: (0, 0) to its canvas size rounded.
    QOR::CRect<int> OverlayView() const;
    // Posts a menu command to the window, to run after the current handler.
    void PostCommand(int id);
    // Single-key accelerators (letters and digits without Ctrl or Alt) of the window's menus,
    // which the toolkit does not fire while the canvas has the focus; true when one was posted.
    bool ForwardAccelerator(const wxKeyEvent& event);
    // Stores the colour bar and legend positions into the document after an overlay edit.
    void StoreOverlayPositions();
    void RefreshIf(const QOR::CRect<int>& redraw);
    void RecordClick(const QOR::CPt2D<int>& point);
    void DrawOverlay(int width, int height, bool message);
    // Clears and renders the 3D scene into the back buffer; keeps the frame when that was slow.
    void RenderScene(const SNebFrameKey& key);
    CNebFrameCache m_FrameCache;

    wxDECLARE_EVENT_TABLE();
};
