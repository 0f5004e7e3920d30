#pragma once
#include <wx/glcanvas.h>
#include <wx/string.h>

class CXAApp;
class CNEBApp;
class CNEBFrame;
class wxSplitterWindow;

// The OpenGL canvas of a NEB window. All NEB canvases share one GL context, made by the first
// paint of any canvas and deleted by the NEB application at exit. The canvas paints the scene's
// background and a one-line message over it, and takes part in the frame selection: a left
// press picks its window, ESC cancels.
class CNEBView : public wxGLCanvas {
public:
    CNEBView(wxSplitterWindow* parent, CNEBFrame* frame, const wxGLAttributes& attrs);
    ~CNEBView() override = default;

    static wxGLContext* s_pGLContext;

    CXAApp* m_pApp = nullptr;
    CNEBApp* m_pNebApp = nullptr;
    CNEBFrame* m_pFrame = nullptr;
    wxString m_strMessage;  // drawn at the top-left corner over the scene

    void SetMessage(const wxString& text);

    void OnEraseBackground(wxEraseEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnMouseLBDown(wxMouseEvent& event);

private:
    void DrawMessage(int width, int height);

    wxDECLARE_EVENT_TABLE();
};
