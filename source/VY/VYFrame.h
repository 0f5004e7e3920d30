#pragma once
#include <vector>

#include <wx/frame.h>
#include <wx/string.h>
#include <wx/thread.h>

#include "Geom2D/Pt2D.h"

class CXAApp;
class CVYApp;
class CVYView;
class wxMenu;
class wxSplitterWindow;

// Command ids of the VY window that the shell itself handles; every other item of the menu table
// carries its fixed id from 6001 to 6460 (see VYMenus.cpp).
enum EVYCommand {
    ID_VY_FILE_2D3D = 6001,
    ID_VY_FILE_CAMERA_RECORD = 6042,
    ID_VY_FILE_CAMERA_SUBTRACTION = 6043,
    ID_VY_FILE_EXIT_ALL = 6050,
    ID_VY_VIEW_LOG = 6146,
    ID_VY_HELP_LANGUAGE = 6459,
    ID_VY_HELP_ABOUT = 6460,
};

// The top-level window of the VY application, built by CVYApp::CreateFrame only, which also
// registers it. The window holds its menus, toolbar, a status bar of four fields and a splitter
// with the image canvas; the float image, shape overlay, image batch and volume join it with
// their subsystems.
class CVYFrame : public wxFrame {
public:
    CVYFrame(const wxString& title, int width, int height, int depth);
    ~CVYFrame() override;

    CXAApp* m_pApp = nullptr;
    CVYApp* m_pVYApp = nullptr;
    wxSplitterWindow* m_pSplitter = nullptr;
    CVYView* m_pView = nullptr;
    wxMenu* m_pShapeMenu = nullptr;  // pop-up menu "Current selection"; owned
    bool m_bRemoveInputShape = true;
    int m_nInputShape = -1;  // shape of a pending two-pass input, -1 none
    int m_nSlice = 0;        // current volume slice
    // The last Mandelbrot rendering of this window: its iteration value and the complex-plane
    // rectangle it shows.
    int m_nMandeIter = 0;
    double m_dMandeLeft = 0;
    double m_dMandeTop = 0;
    double m_dMandeRight = 0;
    double m_dMandeBottom = 0;
    // Flags the camera thread polls through pointers.
    bool m_bCamStop = false;
    bool m_bCamPause = false;
    // The current series of single camera frames: count, folder, base name and extension.
    int m_nSingleCount = 0;
    wxString m_strSingleDir;
    wxString m_strSingleName;
    wxString m_strSingleExt;
    // Guards the camera thread's hand-over of frames and flags.
    wxCriticalSection m_CamLock;

    // Builds or rebuilds the menu bar and the shape pop-up menu from the current VY texts.
    void SetupMenu();
    // Builds or rebuilds the 21 tools of the toolbar.
    void SetupToolBar();
    // The display update every command ends with; resetView lets the canvas fit a new picture.
    void UpdateDisp(bool resetView, int mode);
    // True while the window holds no image, no shape and no batch; without those the window can
    // hold none of them, so it is always empty.
    bool IsEmpty() const { return true; }
    // Width and height of the displayed float image; (0, 0) while it has no pixels.
    QOR::CSize2D<int> GetImageSize() const { return QOR::CSize2D<int>(0, 0); }
    // Width and height of the overlay's drawing canvas (the image's size once it has one).
    double GetCanvasWidth() const { return 0; }
    double GetCanvasHeight() const { return 0; }

    // Two-pass selection of other VY windows. The first form accepts any window, the second only
    // windows with image data, with the same-size rule when asked.
    bool SelectFrame(const wxString* prompts, int n, int commandId, std::vector<CVYFrame*>* out);
    bool SelectFrame(const wxString* prompts, int n, bool sameSize, int commandId, std::vector<CVYFrame*>* out);
    void EndFrameSelection();
    bool PopupShapeMenu();

    void OnClose(wxCloseEvent& event);
    void OnFileClose(wxCommandEvent& event);
    void OnFile2D3D(wxCommandEvent& event);
    void OnFileExit(wxCommandEvent& event);
    void OnViewLog(wxCommandEvent& event);
    void OnHelpLanguage(wxCommandEvent& event);
    void OnHelpAbout(wxCommandEvent& event);

private:
    // Shows the refused-close box while the window takes part in a frame selection.
    bool RefuseWhileSelected();
    bool SelectFrames(const wxString* prompts, int n, bool selectAny, bool sameSize, int commandId,
                      std::vector<CVYFrame*>* out);

    wxDECLARE_EVENT_TABLE();
};
