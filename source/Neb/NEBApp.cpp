/*
 * Keeps the list of open figure windows, hands each incoming block of figures or command text to
 * the window its index addresses, and passes the receiver role on as windows come and go. The
 * hand-overs go through GetFrame, which may open a window on the way, and return what that
 * window's own Read or ReadCmd returned. The list holds plain pointers, so a closing window has to
 * take itself out before it is destroyed.
 */
#include "Neb/NEBApp.h"

#include <algorithm>

#include <wx/event.h>
#include <wx/glcanvas.h>

#include "Neb/NEBFrame.h"
#include "Neb/NEBView.h"
#include "Neb/NebIcons.h"
#include "FrameRegistry.h"
#include "Neb/NebTextIds.h"
#include "Scene/GLText.h"
#include "Shape/GluTess.h"
#include "ShellDialogs.h"
#include "XAApp.h"

wxBitmap NebReceiverBitmap(bool receiver)
{
    return NebToolBitmap(receiver ? ENebTool::Receiver : ENebTool::PlainReceiver);
}

void CNEBApp::OnInit()
{
    m_pRecFrame = nullptr;
    m_Select.Reset();
}

void CNEBApp::OnExit()
{
    QOR::CglText::Uninitialize();
    QOR::CgluTess::Uninitialize();
    delete CNEBView::s_pGLContext;
    // Nulled so that a repeated exit deletes a null pointer, which does nothing.
    CNEBView::s_pGLContext = nullptr;
}

CNEBFrame* CNEBApp::CreateFrame()
{
    auto* frame = new CNEBFrame;
    // The constructor has already built the toolbar with the plain icon, since the new window is
    // not the receiver yet; SetRecFrame switches the icon afterwards.
    if (m_lpFrame.empty())
        SetRecFrame(frame);
    m_lpFrame.push_back(frame);
    frame->UnifyGridSpacing();
    return frame;
}

void CNEBApp::SetRecFrame(CNEBFrame* w)
{
    if (w)
        w->SetReceiverTool(true);
    // Naming the present receiver again must not clear the mark just set on it, hence the second
    // test.
    if (m_pRecFrame && m_pRecFrame != w)
        m_pRecFrame->SetReceiverTool(false);
    m_pRecFrame = w;
}

CNEBFrame* CNEBApp::GetFramePtr(int i) const
{
    return FrameAt(m_lpFrame, i);
}

CNEBFrame* CNEBApp::GetFrame(int i)
{
    // With two windows open, -1 gives the receiver, 1 the second window, and both 2 and 7 a new
    // third one.
    if (i < 0) {
        if (m_pRecFrame)
            return m_pRecFrame;
        return CreateFrame();
    }
    if (i < GetFrameCount())
        return GetFramePtr(i);
    return CreateFrame();
}

void CNEBApp::RemoveFrameFromList(CNEBFrame* w)
{
    const auto it = std::find(m_lpFrame.begin(), m_lpFrame.end(), w);
    if (it != m_lpFrame.end())
        m_lpFrame.erase(it);
    CXAApp& app = wxGetApp();
    if (app.IsFrameListEmpty()) {
        m_pRecFrame = nullptr;
        app.DeleteLogWindow();
        return;
    }
    // m_pRecFrame still points at w here, so SetRecFrame also switches the tool of the closing
    // window. That window must therefore still exist, which is why OnClose calls this before
    // Destroy.
    if (m_lpFrame.empty())
        m_pRecFrame = nullptr;
    else if (w == m_pRecFrame)
        SetRecFrame(m_lpFrame.front());
}

bool CNEBApp::ShowNeb(QOR::SNebHeader* headers, void** data, int n, bool update, int i)
{
    return GetFrame(i)->Read(headers, data, n, update);
}

template <class X, class Y, class Z>
bool CNEBApp::ShowNeb(QOR::ENebType type, const X* x, int nx, const Y* y, int ny, const Z* z, int nz,
                      const QOR::SColor* colors, int nc, bool update, int i)
{
    return GetFrame(i)->Read(type, x, nx, y, ny, z, nz, colors, nc, update);
}

// The template body lives in this source file, so other sources link only with the type triples
// instantiated here. A new triple needs a line here and the matching one for CNEBFrame::Read.
template bool CNEBApp::ShowNeb<int, float, int>(QOR::ENebType, const int*, int, const float*, int, const int*, int,
                                                const QOR::SColor*, int, bool, int);
template bool CNEBApp::ShowNeb<int, float, unsigned char>(QOR::ENebType, const int*, int, const float*, int,
                                                          const unsigned char*, int, const QOR::SColor*, int, bool,
                                                          int);
template bool CNEBApp::ShowNeb<float, float, int>(QOR::ENebType, const float*, int, const float*, int, const int*,
                                                  int, const QOR::SColor*, int, bool, int);
template bool CNEBApp::ShowNeb<float, float, float>(QOR::ENebType, const float*, int, const float*, int,
                                                    const float*, int, const QOR::SColor*, int, bool, int);
template bool CNEBApp::ShowNeb<double, double, double>(QOR::ENebType, const double*, int, const double*, int,
                                                       const double*, int, const QOR::SColor*, int, bool, int);

bool CNEBApp::CmdNeb(const std::string& text, bool update, int i)
{
    return GetFrame(i)->ReadCmd(text, update);
}

void CNEBApp::SendMessageToAll(int id)
{
    PostToAll(m_lpFrame, id);
}

void CNEBApp::RaiseLatestFrame()
{
    if (!m_lpFrame.empty())
        m_lpFrame.back()->Raise();
}

bool CNEBApp::RequestFrameSelection(const wxString* prompts, int n, int commandId, CNEBFrame* requester)
{
    return m_Select.Request(prompts, n, commandId, requester);
}

void CNEBApp::SelectFrame(CNEBFrame* w)
{
    m_Select.Select(w, m_Text[kNebTextFigureSelection], [this](CNEBFrame* frame) {
        if (!frame->IsEmpty())
            return false;
        ShellMessageBox(m_Text[kNebTextNoFigureData], m_Text[kNebTextFigureSelection], wxOK | wxICON_ERROR, nullptr);
        return true;
    });
}

void CNEBApp::EndFrameSelection()
{
    m_Select.End();
}

void CNEBApp::SetLanguage(const QOR::ELanguage&)
{
    // The menus, toolbars and messages rebuilt below read m_Text, so the table has to be
    // translated first.
    TranslateNebTexts(m_Text);
    // The count is read again before each window.
    for (int i = 0; i < GetFrameCount(); ++i) {
        GetFramePtr(i)->SetupMenu();
        GetFramePtr(i)->SetupToolBar();
        GetFramePtr(i)->OnLanguageChanged();
    }
}
