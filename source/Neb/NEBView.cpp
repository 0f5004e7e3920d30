// GLEW must come before any other OpenGL header.
#include <GL/glew.h>

#include "Neb/NEBView.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <wx/dcclient.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/splitter.h>

#include "Figure/NebFile.h"
#include "Filter/Rotate.h"
#include "Neb/NEBApp.h"
#include "Neb/NEBFrame.h"
#include "Neb/NebCommandIds.h"
#include "Neb/NebDev.h"
#include "Neb/NebViewState.h"
#include "Scene/Axis.h"
#include "Scene/GLState.h"
#include "Shape/DispMgr.h"
#include "Shape/GroupDisp.h"
#include "Shape/TextDisp.h"
#include "ShellDialogs.h"
#include "XAApp.h"

using QOR::CPt2D;
using QOR::CPt3D;
using QOR::CRect;
using QOR::CSize2D;

namespace {

// Each id goes to its own handler in the event table, so the spin timer and the click timer can
// run side by side on one canvas.
enum ECanvasTimer { kTimerFloat = 6000, kTimerClick = 6001 };

// Commands the canvas posts to its window.
enum ECanvasCommand {
    // These alias the frame's own menu ids, so a key or wheel turn posted through PostCommand
    // takes the same path as the menu item.
    kCmdZoomIn = ENebCmd::ViewZoomIn,
    kCmdZoomOut = ENebCmd::ViewZoomOut,
    kCmdBatchPrevious = ENebCmd::BatchGotoPreviousUpOrLeft,
    kCmdBatchNext = ENebCmd::BatchGotoNextDownOrRight,
    kCmdFullScreen = ENebCmd::ViewFullScreen,
};

// NEB texts of the frame selection.
constexpr int kNebViewTextFigureSelection = 5;
// Both constants are indexes into the m_Text table of m_pNebApp. OnKeyDown uses them as the
// message and the title of one box.
constexpr int kNebViewTextSelectionCancelled = 8;

// The period is in milliseconds, the radius in canvas pixels.
constexpr int kClickPeriod = 1000;
constexpr double kClickRadius = 10;

// Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
int Round(double v)
{
    return static_cast<int>(std::lround(v));
}

// Right and bottom are exclusive, so a rectangle with zero width or height is empty, and so is an
// inverted one. The mouse and key handlers use this to tell whether the overlay asked for a
// redraw.
bool IsEmpty(const CRect<int>& r)
{
    return !(r.left < r.right && r.top < r.bottom);
}

// The largest viewport the GL implementation takes; the context must be current.
CSize2D<int> MaxViewport()
{
    // The zeros remain if the query writes nothing, so the result is never uninitialised.
    GLint dims[2] = {0, 0};
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, dims);
    return CSize2D<int>(dims[0], dims[1]);
}

// Copies a kept frame (RGBA rows from the bottom, as glReadPixels gave them) into the back buffer,
// pixel for pixel, whatever state the scene's drawing left behind.
void DrawKeptFrame(const unsigned char* rgba, int width, int height)
{
    // The pushes are popped at the end in reverse order, so the overlay drawn next finds the state
    // it would have found without this copy.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    GLint program = 0, unpackBuffer = 0;
    // GLEW entry points are pointers that stay null where the driver lacks the function, hence the
    // test before the call. The current program is not part of the pushed attributes and is saved
    // by hand.
    if (glUseProgram) {
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        glUseProgram(0);
    }
    // With a buffer bound here, glDrawPixels would read its pointer argument as an offset into
    // that buffer instead of as client memory.
    if (glBindBuffer) {
        glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &unpackBuffer);
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    }
    // Fragments made by glDrawPixels pass through texturing, fog, the tests and blending like any
    // others. One of these left on could tint or drop pixels of the kept frame.
    for (GLenum cap : {GL_DEPTH_TEST, GL_STENCIL_TEST, GL_SCISSOR_TEST, GL_ALPHA_TEST, GL_BLEND, GL_FOG, GL_LIGHTING,
                       GL_TEXTURE_1D, GL_TEXTURE_2D, GL_TEXTURE_3D, GL_COLOR_LOGIC_OP, GL_DITHER})
        glDisable(cap);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // Pixel transfer also applies to glDrawPixels. Mapping off, scale 1 and bias 0 let the bytes
    // through unchanged.
    glPixelTransferi(GL_MAP_COLOR, GL_FALSE);
    for (GLenum scale : {GL_RED_SCALE, GL_GREEN_SCALE, GL_BLUE_SCALE, GL_ALPHA_SCALE})
        glPixelTransferf(scale, 1.0f);
    for (GLenum bias : {GL_RED_BIAS, GL_GREEN_BIAS, GL_BLUE_BIAS, GL_ALPHA_BIAS})
        glPixelTransferf(bias, 0.0f);
    glPixelZoom(1.0f, 1.0f);
    // An RGBA row is always a multiple of 4 bytes (3 pixels take 12), so alignment 4 adds no
    // padding and matches how ReadBackBuffer packed the rows.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glDrawBuffer(GL_BACK);
    // This sets the raster position directly in window coordinates. glRasterPos would go through
    // the current matrices and could be clipped, and then nothing would be drawn.
    glWindowPos2i(0, 0);
    glDrawPixels(width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    if (glBindBuffer)
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, static_cast<GLuint>(unpackBuffer));
    if (glUseProgram)
        glUseProgram(static_cast<GLuint>(program));
    glPopClientAttrib();
    glPopAttrib();
}

// The back buffer as RGBA rows from the bottom.
std::vector<unsigned char> ReadBackBuffer(int width, int height)
{
    // The factors are widened before multiplying, so the product is not computed in int. A 1920 by
    // 1080 frame takes 8,294,400 bytes.
    std::vector<unsigned char> rgba(size_t(width) * size_t(height) * 4);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    GLint packBuffer = 0;
    if (glBindBuffer) {
        glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &packBuffer);
        // As with drawing, a bound pack buffer would turn the destination pointer into an offset
        // into that buffer.
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    }
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    // The read buffer is server state, which the client attribute pop below does not restore; it
    // stays GL_BACK afterwards.
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    if (glBindBuffer)
        glBindBuffer(GL_PIXEL_PACK_BUFFER, static_cast<GLuint>(packBuffer));
    glPopClientAttrib();
    return rgba;
}

}  // namespace

// One context serves all views. The first view with a surface creates it, and the others only make
// it current on their own canvas.
wxGLContext* CNEBView::s_pGLContext = nullptr;
// Render time in milliseconds used to judge whether a frame is worth keeping. A negative value
// turns keeping off, see RenderScene.
double CNEBView::s_dKeepFrameMs = CNebFrameCache::kDefaultMinRenderMs;
// Both flags are static, so GLEW is initialised once and a context failure is reported once per
// process, not once per view.
bool CNEBView::s_bGlewDone = false;
bool CNEBView::s_bGLFailureShown = false;

wxBEGIN_EVENT_TABLE(CNEBView, wxGLCanvas)
    EVT_ERASE_BACKGROUND(CNEBView::OnEraseBackground)
    EVT_PAINT(CNEBView::OnPaint)
    EVT_SIZE(CNEBView::OnSize)
    EVT_KEY_DOWN(CNEBView::OnKeyDown)
    EVT_LEFT_DOWN(CNEBView::OnMouseLBDown)
    EVT_LEFT_UP(CNEBView::OnMouseLBUp)
    EVT_LEFT_DCLICK(CNEBView::OnMouseLBDClick)
    EVT_RIGHT_DOWN(CNEBView::OnMouseRBDown)
    EVT_RIGHT_UP(CNEBView::OnMouseRBUp)
    EVT_MOTION(CNEBView::OnMouseMove)
    EVT_MOUSEWHEEL(CNEBView::OnMouseWheel)
    EVT_TIMER(kTimerFloat, CNEBView::OnTimerFloat)
    EVT_TIMER(kTimerClick, CNEBView::OnTimerClick)
wxEND_EVENT_TABLE()

CNEBView::CNEBView(wxSplitterWindow* parent, CNEBFrame* frame, const wxGLAttributes& attrs, QOR::CNebFile* file,
                   QOR::CAxis* axis, QOR::CDispMgr* dispMgr)
    : wxGLCanvas(parent, attrs, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS, "GLCanvas"),
      m_pApp(&wxGetApp()), m_pNebApp(&wxGetApp().m_NebApp), m_pFrame(frame), m_pNebFile(file), m_pAxis(axis),
      m_pDispMgr(dispMgr)
{
    // The text starts empty, and DrawOverlay skips an empty message, so nothing shows until
    // SetMessage is called.
    m_Message = std::make_unique<QOR::CTextDisp>(wxString(), QOR::CPt2D<double>(5, 5), 0.0, QOR::HorAlignLeft,
                                                 QOR::VerAlignTop,
                                                 QOR::SFontInfo(24, 70, 90, 400, "Times New Roman"),
                                                 QOR::SColor(250, 50, 100), false);
    // A canvas made in a right-to-left language would start mirrored.
    SetLayoutDirection(wxLayout_LeftToRight);
    // Key events go to the focused window, so without this OnKeyDown would not run until the
    // canvas was clicked.
    SetFocus();
}

// Only the timers are deleted here. Either may be null, which delete accepts, and deleting a
// running wxTimer stops it. The file, axis and display manager are not owned by the view.
CNEBView::~CNEBView()
{
    delete m_pTimerFloat;
    delete m_pTimerClick;
}

// ---------------------------------------------------------------- painting

bool CNEBView::MakeCurrent()
{
    // A canvas that is not on screen yet (a window whose showing the window manager still holds
    // back) has no surface: it draws once it is shown, and the scene is built meanwhile in the
    // shared context, current where it was.
    if (!HasSurface())
        return false;
    // Creation waits until here because the canvas must have a surface first. A false result from
    // this method means that no GL call may follow.
    if (!s_pGLContext)
        s_pGLContext = new wxGLContext(this);
    if (!s_pGLContext->IsOK()) {
        if (!s_bGLFailureShown) {
            s_bGLFailureShown = true;
            wxLogError("[CNEBView::Initialize] No OpenGL context can be made for the figure canvas.");
            m_pApp->ShowLogWindow();
        }
        return false;
    }
    if (!s_pGLContext->SetCurrent(*this))
        return false;
    // glewInit needs a current context, so it comes after SetCurrent. The flag is set before the
    // attempt, so a failure is logged once and not retried. The method still returns true then,
    // and later code tests the optional entry points it uses.
    if (!s_bGlewDone) {
        s_bGlewDone = true;
        if (glewInit() != GLEW_OK) {
            wxLogError("[CNEBView::Initialize] Failed to initialize glew library.");
            m_pApp->ShowLogWindow();
        }
    }
    return true;
}

bool CNEBView::HasSurface() const
{
#if wxUSE_GLCANVAS_EGL
    return IsShownOnScreen();
#else
    // The toolkit refuses, with an assertion, to make a context current on a canvas that has no
    // X window yet.
    return IsShownOnScreen() && GetXWindow() != 0;
#endif
}

void CNEBView::OnEraseBackground(wxEraseEvent&)
{
    // The GL surface covers the whole canvas; letting the toolkit erase it only flickers.
}

// The rectangle comes from the size stored in the display manager, which OnSize sets to the client
// size. Drawing and mouse handling both use it, so shapes are hit where they are drawn.
CRect<int> CNEBView::OverlayView() const
{
    return CRect<int>(0, 0, Round(m_pDispMgr->GetCanvWidth()), Round(m_pDispMgr->GetCanvHeight()));
}

// FlushFrameBuffer passes false for message, which keeps the on-screen message out of the image it
// prepares.
void CNEBView::DrawOverlay(int width, int height, bool message)
{
    const bool hasMessage = message && !m_Message->GetText().empty();
    if (m_pDispMgr->GetCount() == 0 && !hasMessage)
        return;
    // RestoreGLWorld must follow on the same path, so the early return stands before this call.
    QOR::CShape::PrepareGLWorld(CSize2D<int>(width, height));
    m_pDispMgr->glDraw(OverlayView());
    if (hasMessage)
        m_Message->glDraw(CPt2D<int>(0, 0), 1, 1);
    QOR::CShape::RestoreGLWorld();
}

// A paint either copies back the kept frame or renders the scene, then draws the overlay on top
// and swaps. The overlay comes after RenderScene has stored its copy, so a kept frame never
// contains shapes or the message.
void CNEBView::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);  // required in a paint handler; nothing is drawn through it
    const wxSize size = GetClientSize();
    if (!MakeCurrent())
        return;
    // The overlay and the message are drawn anew over the scene, kept or rendered.
    const SNebFrameKey key{size.x, size.y, NebViewFingerprint(*m_pNebFile, *m_pAxis)};
    if (m_FrameCache.Serves(key)) {
        ++m_nKeptPaints;
        DrawKeptFrame(m_FrameCache.Pixels().data(), size.x, size.y);
    } else {
        RenderScene(key);
    }
    DrawOverlay(size.x, size.y, true);
    // The optional hook runs while the finished frame is still in the back buffer, since its
    // content is undefined after the swap.
    if (m_fnBeforeSwap)
        m_fnBeforeSwap();
    SwapBuffers();
}

void CNEBView::RenderScene(const SNebFrameKey& key)
{
    ++m_nRenders;
    // Dropping first means that the early return below, or a render not worth keeping, leaves no
    // older frame behind.
    m_FrameCache.Drop();
    const auto start = std::chrono::steady_clock::now();
    const int width = key.width, height = key.height;
    float bk[3];
    m_pNebFile->GetBKColor(bk);
    glClearColor(bk[0], bk[1], bk[2], 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    m_pAxis->Draw(CSize2D<int>(width, height));
    // A negative threshold skips both the glFinish wait and the copy. An empty canvas has no
    // pixels to keep.
    if (s_dKeepFrameMs < 0 || width <= 0 || height <= 0)
        return;
    // The GL may draw lazily: the render's time is known once it has finished.
    glFinish();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // The back buffer's content after a swap is undefined: the frame is copied out before. Its
    // way back in places pixels by window coordinates, which an old GL lacks.
    if (CNebFrameCache::Worth(ms, s_dKeepFrameMs) && glWindowPos2i)
        m_FrameCache.Keep(key, ReadBackBuffer(width, height));
}

// An explicit refresh discards the kept frame, so the next paint renders even if the key is
// unchanged. Paints that the window system requests by itself do not pass through here and may
// reuse the frame.
void CNEBView::Refresh(bool eraseBackground, const wxRect* rect)
{
    m_FrameCache.Drop();
    wxGLCanvas::Refresh(eraseBackground, rect);
}

// Renders the scene and overlay into the back buffer without swapping, so ReadColorBuffer can read
// the result. It neither uses nor changes the kept frame.
void CNEBView::FlushFrameBuffer()
{
    if (!MakeCurrent())
        return;
    const wxSize size = GetClientSize();
    float bk[3];
    m_pNebFile->GetBKColor(bk);
    glDrawBuffer(GL_BACK);
    glClearColor(bk[0], bk[1], bk[2], 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    m_pAxis->Draw(CSize2D<int>(size.x, size.y));
    DrawOverlay(size.x, size.y, false);
    glFlush();
}

// Returns tightly packed RGB rows, top row first, of whatever the back buffer holds. The caller
// must have drawn a frame since the last swap. On false, the output arguments are left untouched.
bool CNEBView::ReadColorBuffer(std::vector<unsigned char>* rgb, int* width, int* height)
{
    const wxSize size = GetClientSize();
    if (size.x <= 0 || size.y <= 0 || !MakeCurrent())
        return false;
    rgb->resize(static_cast<size_t>(size.x) * 3 * static_cast<size_t>(size.y));
    glReadBuffer(GL_BACK);
    // RGB rows need not be multiples of 4 bytes. At width 5 a row takes 15 bytes; with the default
    // alignment of 4, GL would step 16 per row and write past the end of the vector.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, size.x, size.y, GL_RGB, GL_UNSIGNED_BYTE, rgb->data());
    // GL rows run bottom-up; a row of bytes flips like a row of pixels.
    QOR::ImgFlip<unsigned char>(rgb->data(), size.x * 3, size.y, CRect<int>(0, 0, size.x * 3, size.y), false);
    *width = size.x;
    *height = size.y;
    return true;
}

void CNEBView::OnSize(wxSizeEvent&)
{
    const wxSize size = GetClientSize();
    const int cw = Round(m_pDispMgr->GetCanvWidth()), ch = Round(m_pDispMgr->GetCanvHeight());
    // Shapes keep their relative place in the canvas; they are moved, not rescaled.
    if (cw > 0 && ch > 0 && m_pDispMgr->GetCount() > 0) {
        // The centre is scaled by new size over old size and the shape shifted by the difference.
        // For a width going from 400 to 600, a centre at x = 100 gets 100 * 600 / 400 - 100 = 50
        // and lands at 150. The division is done in double.
        for (int i = 0; i < m_pDispMgr->GetCount(); ++i) {
            QOR::CShape* shape = m_pDispMgr->GetPtr(i);
            const CPt2D<double> c = shape->Center();
            shape->Offset(CPt2D<double>(c.x * size.x / cw - c.x, c.y * size.y / ch - c.y));
        }
    }
    // The new size is stored only after the shapes have moved, because the shift is computed from
    // the old one.
    m_pDispMgr->SetCanvSize(size.x, size.y);
    QOR::CSharedInfo& shared = m_pNebFile->GetSharedInfo();
    shared.bMaximized = m_pFrame->IsMaximized();
    shared.winSize = CSize2D<int>(size.x, size.y);
    m_pFrame->UpdateDisp(0);
}

// This calls the base class Refresh on purpose: the override in this class would drop the kept
// frame and force a full render for a change of text.
void CNEBView::SetMessage(const wxString& text)
{
    m_Message->SetText(text, 0, true);
    // The message is drawn over the scene at every paint: the kept frame still holds.
    wxGLCanvas::Refresh(true);
}

const wxString& CNEBView::GetMessage() const
{
    return m_Message->GetText();
}

// ---------------------------------------------------------------- zoom

void CNEBView::ChangeScale(int step)
{
    // The context must be current because MaxViewport queries GL. Only the stored viewport changes
    // here; no repaint is requested.
    if (!MakeCurrent())
        return;
    const wxSize size = GetClientSize();
    ::ChangeScale(&m_pNebFile->GetSharedInfo().viewport, step, CSize2D<int>(size.x, size.y), MaxViewport());
}

bool CNEBView::IsMaxScale() const
{
    // Without a context the limit cannot be read, and the view reports that it is already at the
    // maximum. The cast is needed because MakeCurrent is not const.
    if (!const_cast<CNEBView*>(this)->MakeCurrent())
        return true;
    const wxSize size = GetClientSize();
    return ::IsMaxScale(m_pNebFile->GetSharedInfo().viewport, CSize2D<int>(size.x, size.y), MaxViewport());
}

bool CNEBView::IsMinScale() const
{
    return ::IsMinScale(m_pNebFile->GetSharedInfo().viewport);
}

bool CNEBView::IsNormalScale() const
{
    return ::IsNormalScale(m_pNebFile->GetSharedInfo().viewport);
}

void CNEBView::ChangeROI(int code)
{
    if (!MakeCurrent())
        return;
    const wxSize size = GetClientSize();
    // The display is updated only when the free function returns true.
    if (::ChangeROI(&m_pNebFile->GetSharedInfo().viewport, code, CSize2D<int>(size.x, size.y), MaxViewport()))
        m_pFrame->UpdateDisp(0);
}

// ---------------------------------------------------------------- timers

void CNEBView::StopTimerFloat()
{
    delete m_pTimerFloat;
    m_pTimerFloat = nullptr;
}

void CNEBView::OnTimerFloat(wxTimerEvent&)
{
    // Each tick replays the step that the last drag left in m_ptFloat, which is what keeps the
    // figure turning after the button is released.
    FloatTick(m_pNebFile, &m_ptFloat);
    m_pFrame->UpdateDisp(0);
}

void CNEBView::StartTimerClick()
{
    // A second call while the timer runs changes nothing, so the header is not printed again in
    // the middle of the data.
    if (m_pTimerClick)
        return;
    m_pTimerClick = new wxTimer(this, kTimerClick);
    m_pTimerClick->Start(kClickPeriod);
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    // The column names match the order of the values that RecordClick prints, so the two must be
    // changed together.
    std::printf("idx\tcen.x\tcen.y\tshf.x\tshf.y\tabsshf.x\tabsshf.y\tdif.x\tdif.y\tabsdif.x\tabsdif.y\n");
    std::fflush(stdout);
}

void CNEBView::StopTimerClick()
{
    delete m_pTimerClick;
    m_pTimerClick = nullptr;
}

// The next target lies halfway between the last one and a random point inset by 10 pixels.
void CNEBView::OnTimerClick(wxTimerEvent&)
{
    const wxSize size = GetClientSize();
    // A new tick re-arms recording; RecordClick sets the flag, so at most one click counts between
    // two ticks.
    m_bClicked = false;
    // The old target is copied first because NextClickTarget receives m_ptTarget itself to write
    // the new one into.
    const QOR::CPt2D<int> previous = m_ptTarget;
    if (!NextClickTarget(size.x, size.y, [] { return std::rand(); }, &m_ptTarget))
        return;
    m_ptTargetPrev = previous;
    if (m_pDispMgr->GetCount() > 1)
        m_pDispMgr->Remove(m_pDispMgr->GetCount() - 1);
    m_pDispMgr->AddCircle(QOR::CCircle<double>(m_ptTarget.x, m_ptTarget.y, kClickRadius), QOR::SColor(255, 100, 100),
                          false);
    m_pDispMgr->GetPtr(m_pDispMgr->GetCount() - 1)->SetSolidBK(true);
    Refresh(true);
}

// Prints the target, its shift from the previous target and the click's miss. With targets (100,
// 100) then (140, 80) and a click at (143, 78), the shift is 40, -20 and the miss 3, -2, each
// followed by absolute values.
void CNEBView::RecordClick(const CPt2D<int>& p)
{
    ++m_nClick;
    const int sx = m_ptTarget.x - m_ptTargetPrev.x, sy = m_ptTarget.y - m_ptTargetPrev.y;
    const int dx = p.x - m_ptTarget.x, dy = p.y - m_ptTarget.y;
    std::printf("%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\n", m_nClick, m_ptTarget.x, m_ptTarget.y, sx, sy,
                std::abs(sx), std::abs(sy), dx, dy, std::abs(dx), std::abs(dy));
    // Flushing each row makes it visible at once even when the output goes to a pipe or a file.
    std::fflush(stdout);
    m_bClicked = true;
}

// The position is the centre of the first colorbar as a fraction of the client size: x = 300 in a
// canvas 600 wide gives 0.5. It is (0, 0) if there is no colorbar.
CPt2D<float> CNEBView::GetColorbarPos() const
{
    const wxSize size = GetClientSize();
    for (int i = 0; i < m_pDispMgr->GetCount(); ++i)
        if (const auto* bar = dynamic_cast<const QOR::CColorbar*>(m_pDispMgr->GetPtr(i))) {
            const CPt2D<double> c = bar->Center();
            return CPt2D<float>(float(c.x / size.x), float(c.y / size.y));
        }
    return CPt2D<float>(0, 0);
}

// Works like GetColorbarPos, for the first legend in the list.
CPt2D<float> CNEBView::GetLegendPos() const
{
    const wxSize size = GetClientSize();
    for (int i = 0; i < m_pDispMgr->GetCount(); ++i)
        if (const auto* legend = dynamic_cast<const QOR::CLegend*>(m_pDispMgr->GetPtr(i))) {
            const CPt2D<double> c = legend->Center();
            return CPt2D<float>(float(c.x / size.x), float(c.y / size.y));
        }
    return CPt2D<float>(0, 0);
}

// ---------------------------------------------------------------- mouse modes and keys

void CNEBView::SetMouseCode(EMSCode code)
{
    // Leaving the float mode deletes the timer, so a spin does not go on under another mode.
    m_MouseCode = code;
    if (code != MSFloat)
        StopTimerFloat();
}

// QueueEvent takes ownership of the event and delivers it later from the event loop, so the
// calling key or wheel handler finishes before the command runs.
void CNEBView::PostCommand(int id)
{
    wxCommandEvent* command = new wxCommandEvent(wxEVT_MENU, id);
    command->SetEventObject(m_pFrame);
    m_pFrame->GetEventHandler()->QueueEvent(command);
}

void CNEBView::StoreOverlayPositions()
{
    // The flags guard the stored positions: without them, a missing colorbar or legend would
    // overwrite its position with (0, 0).
    QOR::CSharedInfo& shared = m_pNebFile->GetSharedInfo();
    if (shared.bColorbar)
        shared.colorbarPos = GetColorbarPos();
    if (shared.bLegend)
        shared.legendPos = GetLegendPos();
}

void CNEBView::RefreshIf(const CRect<int>& redraw)
{
    if (!IsEmpty(redraw))
        Refresh(true);
}

namespace {

// The item of the menu (submenus included) whose accelerator is exactly this plain key.
wxMenuItem* FindPlainAccelerator(wxMenu* menu, int key)
{
    // The search is depth first, and the first match in menu order wins.
    for (wxMenuItem* item : menu->GetMenuItems()) {
        if (item->IsSubMenu()) {
            if (wxMenuItem* found = FindPlainAccelerator(item->GetSubMenu(), key))
                return found;
            continue;
        }
        // GetAccel returns a new entry that the caller must delete, or null if the item has none.
        std::unique_ptr<wxAcceleratorEntry> accel(item->GetAccel());
        if (accel && accel->GetFlags() == wxACCEL_NORMAL && std::toupper(accel->GetKeyCode()) == key)
            return item;
    }
    return nullptr;
}

}  // namespace

// Returns true when a menu item owns the key, whether or not its command was posted; the caller
// then stops handling the key.
bool CNEBView::ForwardAccelerator(const wxKeyEvent& event)
{
    if (event.GetModifiers() != wxMOD_NONE)
        return false;
    const int key = event.GetKeyCode();
    // Key-down events report letters in upper case, which is why the search compares with toupper
    // of the accelerator.
    if (!((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')))
        return false;
    wxMenuBar* bar = m_pFrame->GetMenuBar();
    if (!bar)
        return false;
    for (size_t i = 0; i < bar->GetMenuCount(); ++i) {
        wxMenuItem* item = FindPlainAccelerator(bar->GetMenu(i), key);
        if (!item)
            continue;
        // The command's own update rule decides, as it does for the menu.
        wxUpdateUIEvent update(item->GetId());
        // The update event is processed at once, not queued, because its answer is needed on the
        // next line. If no handler sets the enabled state, the item's current state counts.
        update.SetEventObject(m_pFrame);
        m_pFrame->ProcessWindowEvent(update);
        const bool enabled = update.GetSetEnabled() ? update.GetEnabled() : item->IsEnabled();
        // A disabled command still consumes its key, so the key does not travel on to default
        // handling.
        if (!enabled)
            return true;
        wxCommandEvent* command = new wxCommandEvent(wxEVT_MENU, item->GetId());
        command->SetEventObject(m_pFrame);
        // No menu click toggles the item here, so the event carries the state it is about to take:
        // 1 for an unchecked item, 0 for a checked one.
        if (item->IsCheckable())
            command->SetInt(!item->IsChecked());
        m_pFrame->GetEventHandler()->QueueEvent(command);
        return true;
    }
    return false;
}

// Escape is offered in a fixed order: the click timer, frame selection, shape input, then full
// screen. Stopping the click timer does not end the handling, while each of the other steps
// returns once it applies.
void CNEBView::OnKeyDown(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    if (key == WXK_ESCAPE) {
        if (m_pTimerClick) {
            StopTimerClick();
            m_pDispMgr->Clear(-1);
            m_pNebFile->GetSharedInfo().bAxis = true;
            m_pFrame->UpdateDisp(0);
        }
        if (m_pNebApp->IsSelecting()) {
            ShellMessageBox(m_pNebApp->m_Text[kNebViewTextSelectionCancelled], m_pNebApp->m_Text[kNebViewTextFigureSelection],
                            wxOK | wxICON_INFORMATION, nullptr);
            m_pNebApp->EndFrameSelection();
            return;
        }
        if (m_pFrame->CancelShapeInput())
            return;
    } else if (key == WXK_LEFT || key == WXK_UP || key == WXK_RIGHT || key == WXK_DOWN) {
        // With a selected shape the arrows belong to the overlay, even when it declines them.
        const int sel = m_pDispMgr->GetSel();
        // The range check guards against a selection index that no longer matches the list.
        if (sel >= 0 && sel < m_pDispMgr->GetCount()) {
            CRect<int> redraw;
            if (m_pDispMgr->OnKeyDown(key, OverlayView(), &redraw) && !IsEmpty(redraw)) {
                StoreOverlayPositions();
                Refresh(true);
            }
            return;
        }
        // With no shape selected, left and up go to the previous batch item, right and down to the
        // next.
        PostCommand(key == WXK_LEFT || key == WXK_UP ? kCmdBatchPrevious : kCmdBatchNext);
        return;
    }
    // Reached with Escape only if no frame selection was active and there was no shape input to
    // cancel, so one press does not do both.
    if (key == WXK_ESCAPE && m_pFrame->IsFullScreen()) {
        PostCommand(kCmdFullScreen);
        return;
    }
    if (ForwardAccelerator(event))
        return;
    // Skip passes an unused key on to the toolkit's further handling.
    event.Skip();
}

void CNEBView::OnMouseLBDown(wxMouseEvent& event)
{
    if (event.RightIsDown())
        return;
    const CPt2D<int> point(event.GetX(), event.GetY());
    // The click is recorded before the frame selection check, so it counts even if it also selects
    // this frame.
    if (m_pTimerClick && !m_bClicked)
        RecordClick(point);
    // During a frame selection the click only chooses the frame; the shapes do not see it.
    if (m_pNebApp->IsSelecting()) {
        m_pNebApp->SelectFrame(m_pFrame);
        return;
    }
    m_ptLast = point;
    CRect<int> redraw;
    const bool taken = m_pDispMgr->OnLBDown(point, OverlayView(), &redraw);
    // The spin pauses but the timer object stays, so the release in OnMouseLBUp can start it
    // again.
    if (!taken && m_MouseCode == MSFloat && m_pTimerFloat)
        m_pTimerFloat->Stop();
    Refresh(true);
    SetFocus();
}

void CNEBView::OnMouseLBUp(wxMouseEvent& event)
{
    if (event.RightIsDown())
        return;
    m_ptLast = CPt2D<int>(event.GetX(), event.GetY());
    CRect<int> redraw;
    const bool taken = m_pDispMgr->OnLBUp(m_ptLast, OverlayView(), &redraw);
    if (!taken && m_MouseCode == MSFloat) {
        if (!m_pTimerFloat)
            m_pTimerFloat = new wxTimer(this, kTimerFloat);
        // The period is worked out from the last drag step. Zero or less means no spin, and the
        // timer is then left unstarted.
        const int period = FloatSpinPeriod(&m_ptFloat);
        if (period > 0)
            m_pTimerFloat->Start(period);
    }
    Refresh(true);
}

void CNEBView::OnMouseLBDClick(wxMouseEvent& event)
{
    m_ptLast = CPt2D<int>(event.GetX(), event.GetY());
    m_pDispMgr->OnLBDClick(m_ptLast, OverlayView());
}

void CNEBView::OnMouseRBDown(wxMouseEvent& event)
{
    if (event.LeftIsDown())
        return;
    m_ptLast = CPt2D<int>(event.GetX(), event.GetY());
    CRect<int> redraw;
    m_pDispMgr->OnRBDown(m_ptLast, OverlayView(), &redraw);
    Refresh(true);
}

void CNEBView::OnMouseRBUp(wxMouseEvent& event)
{
    // The menu needs a selected shape; the press has already gone to the display manager through
    // OnMouseRBDown.
    if (event.LeftIsDown() || m_pDispMgr->GetSel() < 0)
        return;
    m_pFrame->PopupShapeMenu();
}

void CNEBView::OnMouseWheel(wxMouseEvent& event)
{
    // Only the sign of the rotation counts: each wheel event posts one zoom step, and a rotation
    // of zero zooms in.
    PostCommand(event.GetWheelRotation() >= 0 ? kCmdZoomIn : kCmdZoomOut);
}

// The overlay gets the movement first, and the view reacts only if the overlay declines it. The
// middle button then pans in every mode. Shift rotates a 3D figure only after the rotate, float
// and shift modes are ruled out, but takes precedence over the light and clip modes.
void CNEBView::OnMouseMove(wxMouseEvent& event)
{
    const CPt2D<int> point(event.GetX(), event.GetY());
    CRect<int> redraw;
    const bool taken = m_pDispMgr->OnMouseMove(point, event.ShiftDown(), OverlayView(), &redraw);
    if (!taken) {
        if (event.MiddleIsDown())
            OnMouse_Shift(event);
        else if (m_MouseCode == MSRotate)
            OnMouse_Rotate(event);
        else if (m_MouseCode == MSFloat)
            OnMouse_Float(event);
        else if (m_MouseCode == MSShift)
            OnMouse_Shift(event);
        else if (event.ShiftDown() && m_pNebFile->Has3DNeb())
            OnMouse_Rotate(event);
        else if (m_MouseCode == MSMoveLight)
            OnMouse_MoveLight(event);
        else if (m_MouseCode == MSClip)
            OnMouse_Clip(event);
    }
    if (!IsEmpty(redraw)) {
        // The overlay may have moved the colorbar or legend, so their positions are stored before
        // the redraw.
        StoreOverlayPositions();
        Refresh(true);
    }
    // This must come last: the mode handlers take the mouse step as the difference from m_ptLast,
    // which would be zero if it were updated earlier.
    m_ptLast = point;
}

void CNEBView::OnMouse_Shift(wxMouseEvent& event)
{
    if (!event.LeftIsDown() && !event.MiddleIsDown())
        return;
    const wxSize size = GetClientSize();
    PanView(m_pNebFile, event.GetX() - m_ptLast.x, event.GetY() - m_ptLast.y, CSize2D<int>(size.x, size.y));
    m_pFrame->UpdateDisp(0);
}

void CNEBView::OnMouse_Float(wxMouseEvent& event)
{
    if (!event.LeftIsDown())
        return;
    // The step is kept as well as applied, because OnMouseLBUp and the float timer use it to carry
    // on the motion.
    m_ptFloat = CPt2D<int>(event.GetX() - m_ptLast.x, event.GetY() - m_ptLast.y);
    RotateView(m_pNebFile, m_ptFloat.x, m_ptFloat.y, true, false);
    m_pFrame->UpdateDisp(0);
}

void CNEBView::OnMouse_Rotate(wxMouseEvent& event)
{
    if (!event.LeftIsDown() && !event.RightIsDown())
        return;
    // The two button states are passed on separately, so RotateView can tell a left drag from a
    // right drag.
    RotateView(m_pNebFile, event.GetX() - m_ptLast.x, event.GetY() - m_ptLast.y, event.LeftIsDown(),
               event.RightIsDown());
    m_pFrame->UpdateDisp(0);
}

void CNEBView::OnMouse_MoveLight(wxMouseEvent& event)
{
    if (!event.LeftIsDown())
        return;
    MoveLight(m_pNebFile, event.GetX() - m_ptLast.x, event.GetY() - m_ptLast.y);
    m_pFrame->UpdateDisp(0);
}

// Without the left button, movement picks the clip face under the pointer; with it, movement drags
// the face picked before. Both end by updating the axis from the file and then the display.
void CNEBView::OnMouse_Clip(wxMouseEvent& event)
{
    QOR::CNebFile* doc = m_pNebFile;
    if (doc->NebCount() == 0)
        return;
    const int d0 = doc->GetClipDir();
    const bool dragging = event.LeftIsDown();
    // A drag needs a direction from 0 to 2; any other value means that no face was picked.
    if (dragging && (d0 < 0 || d0 > 2))
        return;
    const QOR::CGLObject* object = m_pAxis->GetChild(doc->GetSel());
    if (!object)
        return;
    const wxSize size = GetClientSize();
    // Mouse y runs down from the top while GL window y runs up from the bottom. In a canvas 600
    // high, mouse y = 150 becomes 450, comparable with the projected corners.
    const CPt2D<int> m(event.GetX(), size.y - event.GetY());
    float mv[16], pj[16], vp[4];
    m_pAxis->GetEnv(mv, pj, vp);
    CPt3D<float> v;
    if (!QOR::GetViewingVector(mv, &v))
        return;
    const QOR::CCube<float> clip(doc->GetClipXmin(), doc->GetClipYmin(), doc->GetClipZmin(), doc->GetClipXmax(),
                                 doc->GetClipYmax(), doc->GetClipZmax());
    CPt3D<float> corners[7];
    ClipCorners(object->BoundingCube(), clip, v, corners);

    if (!dragging) {
        CPt2D<int> w[7];
        for (int k = 0; k < 7; ++k)
            w[k] = QOR::GetWinPos(corners[k], mv, pj, vp);
        doc->SetClipDir(-1);
        doc->SetClipDir(ClipFaceAt(w, m));
        // If the pointer is still over the same face, nothing has changed and the redraw is saved
        // on each small movement.
        if (doc->GetClipDir() == d0)
            return;
    } else {
        const CPt2D<int> visible = QOR::GetWinPos(corners[0], mv, pj, vp);
        // Corner 0 is shared by all directions, and direction d0 pairs it with corner d0 + 1, so
        // directions 0 to 2 use corners 1 to 3. The check on d0 above keeps the index in range.
        const CPt2D<int> hidden = QOR::GetWinPos(corners[d0 + 1], mv, pj, vp);
        const float s = ClipDragAmount(visible, hidden, event.GetX() - m_ptLast.x, event.GetY() - m_ptLast.y);
        // Control is read on every movement, so pressing or releasing it switches between one and
        // two planes in mid-drag.
        if (event.ControlDown())
            MoveTwoPlane(s, v);
        else
            MoveOnePlane(s, v);
    }
    // The axis takes the changed clip data from the file before the display is updated.
    m_pAxis->Update(0, *doc);
    m_pFrame->UpdateDisp(0);
}

void CNEBView::MoveOnePlane(float s, const CPt3D<float>& v)
{
    ::MoveOnePlane(m_pNebFile, s, v);
}

void CNEBView::MoveTwoPlane(float s, const CPt3D<float>& v)
{
    ::MoveTwoPlane(m_pNebFile, s, v);
}
