// GLEW must come before any other OpenGL header.
#include <GL/glew.h>

#include "Neb/NEBView.h"

#include <algorithm>
#include <vector>

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/splitter.h>

#include "Neb/NEBApp.h"
#include "Neb/NEBFrame.h"
#include "ShellDialogs.h"
#include "XAApp.h"

namespace {

// An empty figure document draws on black.
constexpr float kEmptySceneBackground[3] = {0.0f, 0.0f, 0.0f};

// The message line: 24-point Times New Roman in (250, 50, 100), its top-left corner at (5, 5).
constexpr int kMessageLeft = 5;
constexpr int kMessageTop = 5;
constexpr unsigned char kMessageColor[3] = {250, 50, 100};

}  // namespace

wxGLContext* CNEBView::s_pGLContext = nullptr;

wxBEGIN_EVENT_TABLE(CNEBView, wxGLCanvas)
    EVT_ERASE_BACKGROUND(CNEBView::OnEraseBackground)
    EVT_PAINT(CNEBView::OnPaint)
    EVT_SIZE(CNEBView::OnSize)
    EVT_KEY_DOWN(CNEBView::OnKeyDown)
    EVT_LEFT_DOWN(CNEBView::OnMouseLBDown)
wxEND_EVENT_TABLE()

CNEBView::CNEBView(wxSplitterWindow* parent, CNEBFrame* frame, const wxGLAttributes& attrs)
    : wxGLCanvas(parent, attrs, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS, "GLCanvas"),
      m_pApp(&wxGetApp()), m_pNebApp(&wxGetApp().m_NebApp), m_pFrame(frame)
{
    SetFocus();
}

void CNEBView::SetMessage(const wxString& text)
{
    m_strMessage = text;
    Refresh(true);
}

void CNEBView::OnEraseBackground(wxEraseEvent&)
{
    // The GL surface covers the whole canvas; letting the toolkit erase it only flickers.
}

void CNEBView::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);  // required in a paint handler; nothing is drawn through it
    const wxSize size = GetClientSize();
    // The shared context is made by the first paint of any canvas, with GLEW initialised once.
    const bool created = s_pGLContext == nullptr;
    if (created)
        s_pGLContext = new wxGLContext(this);
    if (!s_pGLContext->SetCurrent(*this))
        return;
    if (created) {
        if (glewInit() != GLEW_OK) {
            wxLogError("[CNEBView::Initialize] Failed to initialize glew library.");
            m_pApp->ShowLogWindow();
        }
    }
    glViewport(0, 0, size.x, size.y);
    glClearColor(kEmptySceneBackground[0], kEmptySceneBackground[1], kEmptySceneBackground[2], 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    DrawMessage(size.x, size.y);
    SwapBuffers();
}

// Renders the message with the toolkit's text drawing and puts it over the scene as pixels,
// the text's coverage becoming its alpha.
void CNEBView::DrawMessage(int width, int height)
{
    if (m_strMessage.empty() || width <= 0 || height <= 0)
        return;
    const wxFont font(24, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, "Times New Roman");
    wxBitmap probe(1, 1);
    wxMemoryDC dc(probe);
    dc.SetFont(font);
    wxCoord textWidth = 0, textHeight = 0;
    dc.GetMultiLineTextExtent(m_strMessage, &textWidth, &textHeight);
    dc.SelectObject(wxNullBitmap);
    if (textWidth <= 0 || textHeight <= 0)
        return;

    wxBitmap bitmap(textWidth, textHeight, 24);
    dc.SelectObject(bitmap);
    dc.SetFont(font);
    dc.SetBackground(*wxBLACK_BRUSH);
    dc.Clear();
    dc.SetTextForeground(*wxWHITE);
    dc.DrawText(m_strMessage, 0, 0);
    dc.SelectObject(wxNullBitmap);
    const wxImage coverage = bitmap.ConvertToImage();

    // GL rows run bottom-up; only the rows above the canvas's bottom edge are drawn.
    const int bottom = height - kMessageTop - textHeight;
    const int skipRows = bottom < 0 ? -bottom : 0;
    const int rows = textHeight - skipRows;
    if (rows <= 0)
        return;
    std::vector<unsigned char> rgba(static_cast<size_t>(textWidth) * rows * 4);
    for (int y = 0; y < rows; ++y) {
        const int sourceRow = textHeight - 1 - (y + skipRows);
        for (int x = 0; x < textWidth; ++x) {
            unsigned char* pixel = &rgba[(static_cast<size_t>(y) * textWidth + x) * 4];
            pixel[0] = kMessageColor[0];
            pixel[1] = kMessageColor[1];
            pixel[2] = kMessageColor[2];
            pixel[3] = coverage.GetRed(x, sourceRow);
        }
    }

    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT | GL_PIXEL_MODE_BIT);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, width, 0, height, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glRasterPos2i(std::min(kMessageLeft, width - 1), std::max(bottom, 0));
    glDrawPixels(textWidth, rows, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopAttrib();
}

void CNEBView::OnSize(wxSizeEvent&)
{
    // Not passed on: the window redraws itself for the new size.
    m_pFrame->UpdateDisp(0);
}

void CNEBView::OnKeyDown(wxKeyEvent& event)
{
    if (event.GetKeyCode() == WXK_ESCAPE && m_pNebApp->IsSelecting()) {
        ShellMessageBox(m_pNebApp->m_Text[8], m_pNebApp->m_Text[5], wxOK | wxICON_INFORMATION, nullptr);
        m_pNebApp->EndFrameSelection();
        return;
    }
    event.Skip();
}

void CNEBView::OnMouseLBDown(wxMouseEvent& event)
{
    if (m_pNebApp->IsSelecting()) {
        m_pNebApp->SelectFrame(m_pFrame);
        return;
    }
    SetFocus();
    event.Skip();
}
