#pragma once
// Helpers of the VY window tests: small fixture files and synthetic input events.
#include <string>

#include <gtest/gtest.h>

#include <wx/event.h>
#include <wx/image.h>
#include <wx/string.h>
#include <wx/window.h>

#include "Foundation/ColorTable.h"
#include "Foundation/TempFiles.h"
#include "PictureLoader.h"
#include "VY/DispToolkitWx.h"
#include "Shape/DispMgr.h"
#include "Shape/PtDisp.h"
#include "Shape/RectDisp.h"

// The start-up steps the window tests need: the toolkit's image handlers and the display
// toolkit of the float image.
inline void PrepareVYTest()
{
    // The suite's exit releases the colour tables after every test.
    QOR::SColorTable::Initialize();
    static bool done = false;
    if (done)
        return;
    done = true;
    wxInitAllImageHandlers();
    InstallPictureLoader();
    InstallDispToolkit();
}

// A w x h RGB picture with a horizontal ramp, saved by the toolkit; returns its path.
inline wxString WritePicture(const QOR::Test::TempFolder& folder, const std::string& name, int w, int h)
{
    wxImage image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.SetRGB(x, y, static_cast<unsigned char>(x * 10), static_cast<unsigned char>(y * 10), 50);
    const wxString path(folder.Path(name).string());
    image.SaveFile(path);
    return path;
}

// Moves a point shape to p.
inline void SetPoint(QOR::CDispMgr& mgr, int index, const QOR::CPt2D<double>& p)
{
    QOR::CPt2D<double> now;
    ASSERT_TRUE(mgr.GetPoint(index, &now));
    mgr.GetPtr(index)->Offset(QOR::CPt2D<double>(p.x - now.x, p.y - now.y));
}

// Gives a rectangle shape the rectangle r.
inline void SetRect(QOR::CDispMgr& mgr, int index, const QOR::CRect<double>& r)
{
    ASSERT_NE(dynamic_cast<QOR::CRectDisp*>(mgr.GetPtr(index)), nullptr);
    mgr.Replace(index, new QOR::CRectDisp(r, QOR::SColor(50, 250, 50), false));
}

inline void SendMouse(wxWindow* w, wxEventType type, const wxPoint& p, bool left = false)
{
    wxMouseEvent event(type);
    event.m_x = p.x;
    event.m_y = p.y;
    event.m_leftDown = left;
    event.SetEventObject(w);
    w->GetEventHandler()->ProcessEvent(event);
}

inline void MouseMove(wxWindow* w, const wxPoint& p)
{
    SendMouse(w, wxEVT_MOTION, p);
}

// Press at a, move in steps to b with the button held, release at b.
inline void MouseDrag(wxWindow* w, const wxPoint& a, const wxPoint& b)
{
    SendMouse(w, wxEVT_LEFT_DOWN, a, true);
    for (int i = 1; i <= 4; ++i)
        SendMouse(w, wxEVT_MOTION, wxPoint(a.x + (b.x - a.x) * i / 4, a.y + (b.y - a.y) * i / 4), true);
    SendMouse(w, wxEVT_LEFT_UP, b);
}

inline void Click(wxWindow* w, const wxPoint& p)
{
    SendMouse(w, wxEVT_LEFT_DOWN, p, true);
    SendMouse(w, wxEVT_LEFT_UP, p);
}

inline void Wheel(wxWindow* w, const wxPoint& p, int rotation)
{
    wxMouseEvent event(wxEVT_MOUSEWHEEL);
    event.m_x = p.x;
    event.m_y = p.y;
    event.m_wheelRotation = rotation;
    event.m_wheelDelta = 120;
    event.SetEventObject(w);
    w->GetEventHandler()->ProcessEvent(event);
}

// A menu command of window w, as its menu bar sends it.
inline void MenuCommand(wxWindow* w, int id)
{
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(w);
    w->GetEventHandler()->ProcessEvent(event);
}

inline void PressKey(wxWindow* w, int key, int modifiers)
{
    wxKeyEvent event(wxEVT_KEY_DOWN);
    event.m_keyCode = key;
    event.m_controlDown = (modifiers & wxMOD_CONTROL) != 0;
    event.m_shiftDown = (modifiers & wxMOD_SHIFT) != 0;
    event.m_altDown = (modifiers & wxMOD_ALT) != 0;
    event.SetEventObject(w);
    w->GetEventHandler()->ProcessEvent(event);
}
