#include <cctype>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <memory>
#include <map>
#include <vector>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/glcanvas.h>
#include <wx/menu.h>
#include <wx/splitter.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include "Figure/NebFile.h"
#include "Foundation/TempFiles.h"
#include "Neb/NEBApp.h"
#include "Neb/NEBFrame.h"
#include "Image/Img2D.h"
#include "Neb/NEBView.h"
#include "Neb/NebCommandIds.h"
#include "Neb/NebViewState.h"
#include "Scene/Axis.h"
#include "Scene/GLState.h"
#include "Scene/HeightMap.h"
#include "Scene/SceneFactory.h"
#include "Shell/ShellFixture.h"
#include "Shape/DispMgr.h"

using QOR::CNebFile;
using QOR::CPt2D;
using QOR::CPt3D;

namespace {

struct SButtons {
    bool left = false, middle = false, right = false, shift = false, control = false;
};

void Mouse(CNEBView* view, wxEventType type, int x, int y, SButtons b = {}, int wheel = 0)
{
    wxMouseEvent e(type);
    e.m_x = x;
    e.m_y = y;
    e.m_leftDown = b.left;
    e.m_middleDown = b.middle;
    e.m_rightDown = b.right;
    e.m_shiftDown = b.shift;
    e.m_controlDown = b.control;
    e.m_wheelRotation = wheel;
    e.m_wheelDelta = 120;
    e.SetEventObject(view);
    view->ProcessWindowEvent(e);
}

// True when the canvas left the key to the toolkit.
bool Key(CNEBView* view, int code, int modifiers = wxMOD_NONE)
{
    wxKeyEvent e(wxEVT_KEY_DOWN);
    e.m_keyCode = code;
    e.m_controlDown = (modifiers & wxMOD_CONTROL) != 0;
    e.m_altDown = (modifiers & wxMOD_ALT) != 0;
    e.m_shiftDown = (modifiers & wxMOD_SHIFT) != 0;
    e.SetEventObject(view);
    return !view->ProcessWindowEvent(e) || e.GetSkipped();
}

// The first menu item of the window whose accelerator is a plain letter: its key and id.
bool PlainAccelerator(wxMenu* menu, int* key, int* id)
{
    for (wxMenuItem* item : menu->GetMenuItems()) {
        if (item->IsSubMenu()) {
            if (PlainAccelerator(item->GetSubMenu(), key, id))
                return true;
            continue;
        }
        std::unique_ptr<wxAcceleratorEntry> accel(item->GetAccel());
        if (accel && accel->GetFlags() == wxACCEL_NORMAL && std::isalpha(accel->GetKeyCode())) {
            *key = std::toupper(accel->GetKeyCode());
            *id = item->GetId();
            return true;
        }
    }
    return false;
}

bool PlainAccelerator(wxFrame* frame, int* key, int* id)
{
    wxMenuBar* bar = frame->GetMenuBar();
    for (size_t i = 0; bar && i < bar->GetMenuCount(); ++i)
        if (PlainAccelerator(bar->GetMenu(i), key, id))
            return true;
    return false;
}

class Canvas : public CShellTest {
protected:
    void SetUp() override
    {
        CShellTest::SetUp();
        QOR::RegisterSceneClass(QOR::NebHeightMap, &QOR::MakeSceneObject<QOR::CHeightMap>,
                                &QOR::IsSceneObject<QOR::CHeightMap>, nullptr);
    }

    // A window holding a 3 x 3 height map, its scene built and drawn once.
    CNEBFrame* HeightMapWindow()
    {
        CNEBFrame* frame = Neb().CreateFrame();
        const float heights[9] = {0, 1, 0, 1, 2, 1, 0, 1, 0};
        EXPECT_TRUE(frame->m_NebFile.ReadHMap(heights, 3, 3));
        frame->m_NebFile.SetSel(0);
        frame->m_Axis.SynNebFile(&frame->m_NebFile);
        frame->m_Axis.Update(0, frame->m_NebFile);
        Pump();
        return frame;
    }

    // Counts the menu commands posted to the frame, by id.
    void CountCommands(CNEBFrame* frame, std::initializer_list<int> ids)
    {
        for (int id : ids)
            frame->Bind(wxEVT_MENU, [this, id](wxCommandEvent&) { ++m_Posted[id]; }, id);
    }

    std::map<int, int> m_Posted;
};

}  // namespace

TEST_F(Canvas, DragsRotateAndPanTheDocumentView)
{
    CNEBFrame* frame = HeightMapWindow();
    CNEBView* view = frame->m_pView;
    CNebFile& doc = frame->m_NebFile;
    const float* angle = doc.GetSharedInfo().viewAngle;
    doc.SetXAngle(0);
    doc.SetYAngle(0);
    doc.SetZAngle(0);
    ASSERT_EQ(view->m_MouseCode, CNEBView::MSRotate);

    SButtons left;
    left.left = true;
    Mouse(view, wxEVT_LEFT_DOWN, 100, 100, left);
    Mouse(view, wxEVT_MOTION, 118, 64, left);
    EXPECT_FLOAT_EQ(angle[0], -0.2f);
    EXPECT_FLOAT_EQ(angle[1], 0.1f);
    Mouse(view, wxEVT_LEFT_UP, 118, 64);

    SButtons right;
    right.right = true;
    Mouse(view, wxEVT_RIGHT_DOWN, 100, 100, right);
    Mouse(view, wxEVT_MOTION, 190, 120, right);
    EXPECT_FLOAT_EQ(angle[2], 0.5f);
    EXPECT_FLOAT_EQ(angle[0], -0.2f);
    Mouse(view, wxEVT_RIGHT_UP, 190, 120);

    // The middle button pans in every mode.
    const wxSize client = view->GetClientSize();
    SButtons middle;
    middle.middle = true;
    Mouse(view, wxEVT_MOTION, 190 + client.x / 10, 120, middle);
    EXPECT_NEAR(doc.GetSharedInfo().viewport.left, 0.1f, 0.002f);
    EXPECT_FLOAT_EQ(angle[1], 0.1f);

    // Shift mode pans with the left button, up the screen moving the viewport up.
    view->SetMouseCode(CNEBView::MSShift);
    Mouse(view, wxEVT_LEFT_DOWN, 50, 100, left);
    Mouse(view, wxEVT_MOTION, 50, 100 - client.y / 5, left);
    EXPECT_NEAR(doc.GetSharedInfo().viewport.top, 0.2f, 0.002f);
    Mouse(view, wxEVT_LEFT_UP, 50, 100 - client.y / 5);

    // Light mode turns the light about Y for a mostly horizontal drag.
    view->SetMouseCode(CNEBView::MSMoveLight);
    const float lightY = doc.GetSharedInfo().lightAngle[1];
    Mouse(view, wxEVT_LEFT_DOWN, 50, 50, left);
    Mouse(view, wxEVT_MOTION, 60, 52, left);
    EXPECT_NEAR(doc.GetSharedInfo().lightAngle[1], lightY + 4 * M_PI / 180, 1e-5);
    Mouse(view, wxEVT_LEFT_UP, 60, 52);

    // Mode none rotates only with shift over a 3D figure.
    view->SetMouseCode(CNEBView::MSNone);
    const float y0 = angle[1];
    Mouse(view, wxEVT_LEFT_DOWN, 50, 50, left);
    Mouse(view, wxEVT_MOTION, 68, 50, left);
    EXPECT_FLOAT_EQ(angle[1], y0);
    SButtons shifted = left;
    shifted.shift = true;
    Mouse(view, wxEVT_MOTION, 86, 50, shifted);
    EXPECT_FLOAT_EQ(angle[1], y0 + 0.1f);
}

TEST_F(Canvas, FloatSpinStartsOnReleaseAndStopsWithTheMode)
{
    CNEBFrame* frame = HeightMapWindow();
    CNEBView* view = frame->m_pView;
    CNebFile& doc = frame->m_NebFile;
    view->SetMouseCode(CNEBView::MSFloat);
    doc.SetXAngle(0);
    doc.SetYAngle(0);
    SButtons left;
    left.left = true;
    Mouse(view, wxEVT_LEFT_DOWN, 100, 100, left);
    Mouse(view, wxEVT_MOTION, 106, 100, left);
    EXPECT_EQ(view->m_ptFloat, CPt2D<int>(6, 0));
    Mouse(view, wxEVT_LEFT_UP, 106, 100);
    ASSERT_NE(view->m_pTimerFloat, nullptr);
    EXPECT_TRUE(view->m_pTimerFloat->IsRunning());
    EXPECT_EQ(view->m_pTimerFloat->GetInterval(), 66);
    EXPECT_EQ(view->m_ptFloat, CPt2D<int>(10, 0));

    const float before = doc.GetSharedInfo().viewAngle[1];
    wxTimerEvent tick(*view->m_pTimerFloat);
    view->ProcessWindowEvent(tick);
    EXPECT_FLOAT_EQ(doc.GetSharedInfo().viewAngle[1], before + 10 / 700.0f);

    // A press stops the spin without deleting the timer; a small flick does not restart it.
    Mouse(view, wxEVT_LEFT_DOWN, 100, 100, left);
    ASSERT_NE(view->m_pTimerFloat, nullptr);
    EXPECT_FALSE(view->m_pTimerFloat->IsRunning());
    Mouse(view, wxEVT_MOTION, 103, 102, left);
    Mouse(view, wxEVT_LEFT_UP, 103, 102);
    EXPECT_FALSE(view->m_pTimerFloat->IsRunning());

    view->SetMouseCode(CNEBView::MSRotate);
    EXPECT_EQ(view->m_pTimerFloat, nullptr);
}

TEST_F(Canvas, WheelArrowsEscapeAndSingleKeysPostWindowCommands)
{
    CNEBFrame* frame = HeightMapWindow();
    CNEBView* view = frame->m_pView;
    CountCommands(frame, {ENebCmd::ViewZoomIn, ENebCmd::ViewZoomOut, ENebCmd::BatchGotoPreviousUpOrLeft,
                          ENebCmd::BatchGotoNextDownOrRight, ENebCmd::ViewFullScreen});

    Mouse(view, wxEVT_MOUSEWHEEL, 10, 10, {}, 120);
    Mouse(view, wxEVT_MOUSEWHEEL, 10, 10, {}, -240);
    Mouse(view, wxEVT_MOUSEWHEEL, 10, 10, {}, 0);
    EXPECT_FALSE(Key(view, WXK_LEFT));
    EXPECT_FALSE(Key(view, WXK_UP));
    EXPECT_FALSE(Key(view, WXK_RIGHT));
    EXPECT_FALSE(Key(view, WXK_DOWN));
    Pump();
    EXPECT_EQ(m_Posted[ENebCmd::ViewZoomIn], 2);
    EXPECT_EQ(m_Posted[ENebCmd::ViewZoomOut], 1);
    EXPECT_EQ(m_Posted[ENebCmd::BatchGotoPreviousUpOrLeft], 2);
    EXPECT_EQ(m_Posted[ENebCmd::BatchGotoNextDownOrRight], 2);

    // A single-key accelerator of the menus reaches the window from the canvas; keys with Ctrl
    // and keys of no accelerator go on to the toolkit.
    int key = 0, id = 0;
    ASSERT_TRUE(PlainAccelerator(frame, &key, &id));
    CountCommands(frame, {id});
    EXPECT_FALSE(Key(view, key));
    EXPECT_TRUE(Key(view, key, wxMOD_CONTROL));
    EXPECT_TRUE(Key(view, WXK_F2));
    Pump();
    EXPECT_EQ(m_Posted[id], 1);

    // With a selected overlay shape the arrows move the shape and never page the batch.
    frame->m_DispMgr.SetCanvSize(view->GetClientSize().x, view->GetClientSize().y);
    frame->m_DispMgr.AddRect(QOR::CRect<double>(20, 20, 60, 50), QOR::SColor(255, 0, 0), true);
    frame->m_DispMgr.SetSel(0);
    const CPt2D<double> centre = frame->m_DispMgr.GetPtr(0)->Center();
    EXPECT_FALSE(Key(view, WXK_RIGHT));
    EXPECT_FALSE(Key(view, WXK_LEFT));
    EXPECT_FALSE(Key(view, WXK_LEFT));
    Pump();
    EXPECT_EQ(m_Posted[ENebCmd::BatchGotoPreviousUpOrLeft], 2);
    EXPECT_EQ(m_Posted[ENebCmd::BatchGotoNextDownOrRight], 2);
    EXPECT_LT(frame->m_DispMgr.GetPtr(0)->Center().x, centre.x);

    // ESC: in full screen it posts the full-screen command, otherwise it goes on.
    EXPECT_TRUE(Key(view, WXK_ESCAPE));
    frame->ShowFullScreen(true);
    ASSERT_TRUE(frame->IsFullScreen());
    EXPECT_FALSE(Key(view, WXK_ESCAPE));
    Pump();
    EXPECT_EQ(m_Posted[ENebCmd::ViewFullScreen], 1);
    // During a frame selection ESC cancels it and leaves full screen alone.
    const wxString prompt = "Figure 1";
    std::vector<CNEBFrame*> picks;
    frame->SelectFrame(&prompt, 1, ENebCmd::FileMerge, &picks);
    EXPECT_FALSE(Key(view, WXK_ESCAPE));
    Pump();
    EXPECT_EQ(m_Posted[ENebCmd::ViewFullScreen], 1);
    ASSERT_FALSE(m_Boxes.empty());
    EXPECT_EQ(m_Boxes.back().message, "Figure selection cancelled.");
    frame->ShowFullScreen(false);
}

// The clip box of the selected figure: hovering picks the face under the mouse, dragging moves
// its planes, and the control key moves both.
TEST_F(Canvas, ClipModeHoverPicksAFaceAndDragMovesItsPlane)
{
    CNEBFrame* frame = HeightMapWindow();
    CNEBView* view = frame->m_pView;
    CNebFile& doc = frame->m_NebFile;
    doc.SetXAngle(0.5f);
    doc.SetYAngle(0.6f);
    frame->m_Axis.Update(0, doc);
    view->FlushFrameBuffer();
    view->SetMouseCode(CNEBView::MSClip);

    // Where the faces are on screen, from the drawing's own matrices.
    float mv[16], pj[16], vp[4];
    frame->m_Axis.GetEnv(mv, pj, vp);
    CPt3D<float> v;
    ASSERT_TRUE(QOR::GetViewingVector(mv, &v));
    CPt3D<float> corners[7];
    const QOR::CCube<float> clip(doc.GetClipXmin(), doc.GetClipYmin(), doc.GetClipZmin(), doc.GetClipXmax(),
                                 doc.GetClipYmax(), doc.GetClipZmax());
    ClipCorners(frame->m_Axis.GetChild(0)->BoundingCube(), clip, v, corners);
    CPt2D<int> w[7];
    for (int k = 0; k < 7; ++k)
        w[k] = QOR::GetWinPos(corners[k], mv, pj, vp);
    const int height = view->GetClientSize().y;
    const int faces[3][4] = {{0, 2, 5, 3}, {0, 1, 6, 3}, {0, 1, 4, 2}};
    int hits = 0;
    for (int d = 0; d < 3; ++d) {
        // The face's centre, in window pixels with y downward.
        int cx = 0, cy = 0;
        for (int k : faces[d]) {
            cx += w[k].x;
            cy += w[k].y;
        }
        cx /= 4;
        cy = height - cy / 4;
        const int expected = ClipFaceAt(w, CPt2D<int>(cx, height - cy));
        if (expected < 0)
            continue;  // a face seen edge-on
        Mouse(view, wxEVT_MOTION, cx, cy);
        EXPECT_EQ(doc.GetClipDir(), expected) << "face " << d;
        ++hits;
    }
    EXPECT_GE(hits, 2);
    Mouse(view, wxEVT_MOTION, 1, 1);
    EXPECT_EQ(doc.GetClipDir(), -1);

    // Drag the Z face along its edge: one plane moves, with control both.
    int cx = 0, cy = 0;
    for (int k : faces[2]) {
        cx += w[k].x;
        cy += w[k].y;
    }
    cx /= 4;
    cy = height - cy / 4;
    Mouse(view, wxEVT_MOTION, cx, cy);
    ASSERT_EQ(doc.GetClipDir(), ClipFaceAt(w, CPt2D<int>(cx, height - cy)));
    const int dir = doc.GetClipDir();
    if (dir != 2)
        GTEST_SKIP() << "the Z face is not under its own centre in this view";
    SButtons left;
    left.left = true;
    const float zmin = doc.GetClipZmin(), zmax = doc.GetClipZmax();
    Mouse(view, wxEVT_LEFT_DOWN, cx, cy, left);
    // Move 100 pixels away from the visible bound along the edge: the visible plane moves in.
    const CPt2D<int> edge(w[0].x - w[3].x, w[0].y - w[3].y);
    const double length = std::hypot(edge.x, edge.y);
    const int mx = cx - static_cast<int>(std::lround(100 * edge.x / length));
    const int my = cy + static_cast<int>(std::lround(100 * edge.y / length));
    Mouse(view, wxEVT_MOTION, mx, my, left);
    EXPECT_EQ(doc.GetClipDir(), 2);
    const float moved = (zmax - doc.GetClipZmax()) + (doc.GetClipZmin() - zmin);
    EXPECT_GT(moved, 0.05f);
    EXPECT_TRUE(doc.GetClipZmin() == zmin || doc.GetClipZmax() == zmax) << "one plane only";
    SButtons both = left;
    both.control = true;
    const float width = doc.GetClipZmax() - doc.GetClipZmin();
    // Back toward the visible bound, so that neither plane meets the cube's side.
    Mouse(view, wxEVT_MOTION, mx + (cx - mx) / 4, my + (cy - my) / 4, both);
    EXPECT_GT(doc.GetClipZmax() - zmax + doc.GetClipZmin() - zmin, -moved) << "both planes moved back";
    EXPECT_NEAR(doc.GetClipZmax() - doc.GetClipZmin(), width, 1e-5f);
    Mouse(view, wxEVT_LEFT_UP, mx, my);

    // Shift over a 3D figure rotates instead of clipping.
    const float yAngle = doc.GetSharedInfo().viewAngle[1];
    SButtons shifted = left;
    shifted.shift = true;
    Mouse(view, wxEVT_LEFT_DOWN, 100, 100, left);
    Mouse(view, wxEVT_MOTION, 118, 100, shifted);
    EXPECT_FLOAT_EQ(doc.GetSharedInfo().viewAngle[1], yAngle + 0.1f);
}

TEST_F(Canvas, ZoomViewportAndSharedContext)
{
    CNEBFrame* frame = HeightMapWindow();
    CNEBView* view = frame->m_pView;
    ASSERT_NE(CNEBView::s_pGLContext, nullptr) << "the first paint makes the shared context";
    const wxGLContext* context = CNEBView::s_pGLContext;
    for (int k = 0; k < 4; ++k)
        view->ChangeScale(1);
    EXPECT_FALSE(view->IsNormalScale());
    for (int k = 0; k < 4; ++k)
        view->ChangeScale(-1);
    EXPECT_TRUE(view->IsNormalScale());
    EXPECT_FALSE(view->IsMaxScale());
    EXPECT_FALSE(view->IsMinScale());
    view->ChangeROI(4);
    EXPECT_FLOAT_EQ(frame->m_NebFile.GetSharedInfo().viewport.right, 0.99f);
    view->ChangeScale(0);
    EXPECT_TRUE(view->IsNormalScale());

    // A second window paints with the same context.
    CNEBFrame* second = HeightMapWindow();
    second->m_pView->Refresh();
    Pump();
    EXPECT_EQ(CNEBView::s_pGLContext, context);
}

TEST_F(Canvas, ResizeKeepsOverlayShapesAtTheirPlace)
{
    CNEBFrame* frame = HeightMapWindow();
    CNEBView* view = frame->m_pView;
    QOR::CDispMgr& overlay = frame->m_DispMgr;
    overlay.Clear(-1);
    overlay.SetCanvSize(200, 100);
    overlay.AddCircle(QOR::CCircle<double>(100, 50, 5), QOR::SColor(0, 255, 0), false);
    wxSizeEvent size(view->GetSize());
    view->ProcessWindowEvent(size);
    const wxSize client = view->GetClientSize();
    const CPt2D<double> c = overlay.GetPtr(0)->Center();
    EXPECT_NEAR(c.x, client.x / 2.0, 1e-6);
    EXPECT_NEAR(c.y, client.y / 2.0, 1e-6);
    EXPECT_EQ(overlay.GetCanvWidth(), client.x);
    EXPECT_EQ(frame->m_NebFile.GetSharedInfo().winSize, QOR::CSize2D<int>(client.x, client.y));

    // A canvas of zero size moves nothing.
    overlay.SetCanvSize(0, 0);
    view->ProcessWindowEvent(size);
    EXPECT_EQ(overlay.GetPtr(0)->Center(), c);
}

TEST_F(Canvas, ClickTestEndsWithEscape)
{
    CNEBFrame* frame = HeightMapWindow();
    CNEBView* view = frame->m_pView;
    // As the command sets it up: the axis hidden and the stop text as the first shape.
    frame->m_NebFile.GetSharedInfo().bAxis = false;
    frame->m_DispMgr.AddText("Press ESC to stop.");
    view->StartTimerClick();
    ASSERT_NE(view->m_pTimerClick, nullptr);
    wxTimerEvent tick(*view->m_pTimerClick);
    view->ProcessWindowEvent(tick);
    view->ProcessWindowEvent(tick);
    EXPECT_EQ(frame->m_DispMgr.GetCount(), 2) << "the previous target goes";
    SButtons left;
    left.left = true;
    Mouse(view, wxEVT_LEFT_DOWN, 5, 5, left);
    Mouse(view, wxEVT_LEFT_DOWN, 6, 6, left);
    EXPECT_EQ(view->m_nClick, 1) << "one recorded click per target";
    EXPECT_TRUE(Key(view, WXK_ESCAPE));
    EXPECT_EQ(view->m_pTimerClick, nullptr);
    EXPECT_EQ(frame->m_DispMgr.GetCount(), 0);
    EXPECT_TRUE(frame->m_NebFile.GetSharedInfo().bAxis);

    view->SetMessage("Hello");
    EXPECT_EQ(view->GetMessage(), "Hello");
}

namespace {

// A binary STL of one tetrahedron.
void WriteTetrahedron(const std::filesystem::path& path)
{
    const float p[4][3] = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {0, 0, 10}};
    const int faces[4][3] = {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}};
    std::ofstream out(path, std::ios::binary);
    const std::string header(80, ' ');
    out.write(header.data(), 80);
    const uint32_t count = 4;
    out.write(reinterpret_cast<const char*>(&count), 4);
    for (const auto& f : faces) {
        const float normal[3] = {0, 0, 0};
        out.write(reinterpret_cast<const char*>(normal), 12);
        for (int k : f)
            out.write(reinterpret_cast<const char*>(p[k]), 12);
        const uint16_t attribute = 0;
        out.write(reinterpret_cast<const char*>(&attribute), 2);
    }
}

}  // namespace

// A mesh file opened into the window turns with the mouse; 2D figures leave the rotating modes.
TEST_F(Canvas, OpenedMeshRotatesAndTwoDimensionalFiguresStopTheRotation)
{
    QOR::Test::TempFolder folder("wexlo-neb");
    ASSERT_TRUE(folder.Ok());
    WriteTetrahedron(folder.Path("tetra.stl"));
    CNEBFrame* frame = Neb().CreateFrame();
    Pump();
    ASSERT_TRUE(frame->ReadFile(wxString(folder.Path("tetra.stl").wstring()), false));
    Pump();
    CNebFile& doc = frame->m_NebFile;
    ASSERT_EQ(doc.NebCount(), 1);
    EXPECT_EQ(frame->m_Axis.GetChildCount(), 1) << "one scene object per figure";
    CNEBView* view = frame->m_pView;
    EXPECT_EQ(view->m_MouseCode, CNEBView::MSRotate);
    const float x0 = doc.GetSharedInfo().viewAngle[0], y0 = doc.GetSharedInfo().viewAngle[1];
    SButtons left;
    left.left = true;
    Mouse(view, wxEVT_LEFT_DOWN, 200, 200, left);
    Mouse(view, wxEVT_MOTION, 236, 218, left);
    Mouse(view, wxEVT_LEFT_UP, 236, 218);
    EXPECT_NEAR(doc.GetSharedInfo().viewAngle[0], x0 + 0.1f, 1e-6f);
    EXPECT_NEAR(doc.GetSharedInfo().viewAngle[1], y0 + 0.2f, 1e-6f);

    // Move light falls back to Rotate while lighting is off.
    view->SetMouseCode(CNEBView::MSMoveLight);
    doc.GetSharedInfo().bLighting = false;
    frame->UpdateDisp(0);
    EXPECT_EQ(view->m_MouseCode, CNEBView::MSRotate);

    // A curve alone: no rotation, no lighting; Shift mode stays.
    const float y[3] = {1, 3, 2};
    ASSERT_TRUE(doc.ReadCurve(nullptr, y, nullptr, 3, false));
    frame->m_Axis.SynNebFile(&doc);
    doc.GetSharedInfo().bLighting = true;
    frame->UpdateDisp(0);
    EXPECT_EQ(view->m_MouseCode, CNEBView::MSNone);
    EXPECT_FALSE(doc.GetSharedInfo().bLighting);
    view->SetMouseCode(CNEBView::MSShift);
    frame->UpdateDisp(0);
    EXPECT_EQ(view->m_MouseCode, CNEBView::MSShift);
}

// The window's copies read the back buffer right after the flush: the background where nothing
// is drawn, the figure in between, depths below the far plane only there.
TEST_F(Canvas, FlushedFrameIsReadFromTheBackBuffer)
{
    CNEBFrame* frame = HeightMapWindow();
    CNEBView* view = frame->m_pView;
    const float background[3] = {0.5f, 0.25f, 1.0f};
    frame->m_NebFile.SetBKColor(background);
    frame->m_NebFile.GetSharedInfo().bAxis = false;
    frame->m_Axis.Update(0, frame->m_NebFile);
    view->FlushFrameBuffer();
    std::vector<unsigned char> rgb;
    int w = 0, h = 0;
    ASSERT_TRUE(view->ReadColorBuffer(&rgb, &w, &h));
    QOR::CImg2D<unsigned short> depth;
    frame->CopyDepthBuffer(&depth);
    ASSERT_EQ(depth.Width(), w);
    ASSERT_EQ(depth.Height(), h);
    ASSERT_GT(w, 20);
    ASSERT_GT(h, 20);
    EXPECT_EQ(rgb[0], 128);
    EXPECT_EQ(rgb[1], 64);
    EXPECT_EQ(rgb[2], 255);
    EXPECT_EQ(depth.Ptr()[0], 65535);
    size_t figure = 0, nearer = 0;
    for (size_t k = 0; k < size_t(w) * size_t(h); ++k) {
        const unsigned char* p = &rgb[k * 3];
        figure += p[0] != 128 || p[1] != 64 || p[2] != 255;
        nearer += depth.Ptr()[k] < 65535;
    }
    EXPECT_GT(figure, 0u);
    EXPECT_GT(nearer, 0u);
    // Rows come top first: the figure's first row is the same in both copies.
    auto firstRow = [&](auto covered) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (covered(size_t(y) * size_t(w) + size_t(x)))
                    return y;
        return -1;
    };
    const int colourTop = firstRow([&](size_t k) { return rgb[k * 3] != 128 || rgb[k * 3 + 1] != 64 || rgb[k * 3 + 2] != 255; });
    const int depthTop = firstRow([&](size_t k) { return depth.Ptr()[k] < 65535; });
    EXPECT_NEAR(colourTop, depthTop, 1);
}

// A canvas whose window is not on screen yet (the window manager still holds back its showing, as
// it does for a new window after the log window has been closed) has no surface: it draws nothing
// and fails no check of the toolkit, which stopped the program, and it draws once it is shown.
TEST_F(Canvas, ACanvasNotYetOnScreenDrawsOnceShown)
{
    CNEBFrame* frame = HeightMapWindow();
    ASSERT_NE(CNEBView::s_pGLContext, nullptr);
    CNebFile doc;
    QOR::CAxis axis;
    QOR::CDispMgr shapes;
    const float heights[4] = {0, 1, 1, 2};
    ASSERT_TRUE(doc.ReadHMap(heights, 2, 2));
    CAssertRecorder asserts;
    auto* hidden = new wxFrame(nullptr, wxID_ANY, "not shown yet");
    auto* splitter = new wxSplitterWindow(hidden, wxID_ANY);
    wxGLAttributes attrs;
    attrs.PlatformDefaults().DoubleBuffer().Depth(16).EndList();
    auto* view = new CNEBView(splitter, frame, attrs, &doc, &axis, &shapes);
    splitter->Initialize(view);
    EXPECT_FALSE(view->HasSurface());
    EXPECT_FALSE(view->MakeCurrent());
    view->FlushFrameBuffer();
    std::vector<unsigned char> rgb;
    int width = 0, height = 0;
    EXPECT_FALSE(view->ReadColorBuffer(&rgb, &width, &height));
    // The scene is built meanwhile, in the shared context.
    axis.SynNebFile(&doc);
    EXPECT_EQ(axis.GetChildCount(), 1);
    EXPECT_TRUE(asserts.Failures().empty()) << asserts.Failures().front();

    hidden->SetClientSize(200, 150);
    hidden->Show();
    splitter->SetClientSize(hidden->GetClientSize());
    Pump();
    EXPECT_TRUE(view->HasSurface());
    EXPECT_TRUE(view->MakeCurrent());
    view->FlushFrameBuffer();
    EXPECT_TRUE(view->ReadColorBuffer(&rgb, &width, &height));
    EXPECT_GT(width, 0);
    EXPECT_TRUE(asserts.Failures().empty()) << asserts.Failures().front();
    hidden->Destroy();
    Pump();
}

// In a right-to-left language the windows around the canvas turn, but the canvas keeps its
// coordinates: the pointer moved right by the real input device moves right on the canvas, both in
// a window open at the switch and in one made after it.
TEST_F(Canvas, PointerPositionsStayLeftToRightInARightToLeftLanguage)
{
    CNEBFrame* before = HeightMapWindow();
    App().SetLanguage(QOR::LangHebrew);
    if (wxTheApp->GetLayoutDirection() != wxLayout_RightToLeft) {
        App().SetLanguage(QOR::LangEnglish);
        GTEST_SKIP() << "no right-to-left layout for Hebrew here";
    }
    CNEBFrame* after = HeightMapWindow();
    before->Move(0, 0);
    after->Move(640, 0);
    Pump();
    for (CNEBFrame* frame : {before, after}) {
        SCOPED_TRACE(frame == before ? "open at the switch" : "made after it");
        CNEBView* view = frame->m_pView;
        EXPECT_EQ(frame->GetLayoutDirection(), wxLayout_RightToLeft);
        EXPECT_EQ(view->GetLayoutDirection(), wxLayout_LeftToRight);
        std::vector<wxPoint> seen;
        view->Bind(wxEVT_MOTION, [&seen](wxMouseEvent& event) {
            seen.push_back(event.GetPosition());
            event.Skip();
        });
        // The middle of the canvas is the same point whichever way it is laid out.
        const wxPoint middle = view->ClientToScreen(wxPoint(view->GetClientSize().x / 2, view->GetClientSize().y / 2));
        wxUIActionSimulator pointer;
        // Where the canvas saw the pointer once it came to rest at a point of the screen; false when
        // no motion reached the canvas (a window of another test process lies over it).
        auto restAt = [&](wxPoint at, wxPoint* seenAt) {
            for (int attempt = 0; attempt < 3; ++attempt) {
                frame->Raise();
                if (attempt > 0)
                    pointer.MouseMove(at + wxPoint(0, 5));  // the move below must be one
                Pump();
                seen.clear();
                pointer.MouseMove(at);
                for (int wait = 0; wait < 200 && seen.empty(); ++wait) {
                    wxMilliSleep(5);
                    Pump();
                }
                if (seen.empty())
                    continue;
                for (int settle = 0; settle < 4; ++settle) {
                    wxMilliSleep(5);
                    Pump();
                }
                *seenAt = seen.back();
                return true;
            }
            return false;
        };
        wxPoint left, right;
        if (!restAt(middle - wxPoint(40, 0), &left) || !restAt(middle + wxPoint(40, 0), &right)) {
            App().SetLanguage(QOR::LangEnglish);
            GTEST_SKIP() << "the pointer does not reach the canvas on this display";
        }
        EXPECT_EQ(right.x - left.x, 80);
        EXPECT_EQ(right.y, left.y);
    }
    App().SetLanguage(QOR::LangEnglish);
}
