#pragma once
#include <vector>

#include <wx/frame.h>
#include <wx/string.h>

#include "Figure/NebFile.h"
#include "Scene/Axis.h"
#include "Shape/DispMgr.h"

class CXAApp;
class CNEBApp;
class CNEBView;
class Dlg_Volume;
class wxMenu;
class wxSlider;
class wxSplitterWindow;
class wxStaticText;

// Command ids of the NEB window that the shell itself handles or refers to; every other item of
// the menu table carries its fixed id from 6003 to 6223 (see NebMenus.cpp).
enum ENebCommand {
    ID_NEB_SLIDER_OBJECT = 6002,
    ID_NEB_FILE_2D3D = 6005,
    ID_NEB_FILE_SET_DATA_REC = 6006,
    ID_NEB_FILE_EXIT_ALL = 6034,
    ID_NEB_BATCH_LOAD = 6035,
    ID_NEB_BATCH_FIRST_UPDATE = 6037,  // first id of the Batch items that the update rule covers
    ID_NEB_BATCH_GOTO_FIRST = 6060,
    ID_NEB_BATCH_GOTO_LAST = 6061,
    ID_NEB_BATCH_PAGE_UP = 6062,
    ID_NEB_BATCH_PAGE_DOWN = 6063,
    ID_NEB_BATCH_PREVIOUS = 6064,
    ID_NEB_BATCH_NEXT = 6065,
    ID_NEB_VIEW_LOG = 6138,
    ID_NEB_HELP_LANGUAGE = 6221,
    ID_NEB_HELP_ABOUT = 6222,
};

// The top-level window of the NEB application. It is built by CNEBApp::CreateFrame only, which
// also registers it. The window holds its menus, toolbar, status bar, a splitter with the GL
// canvas and the batch list; the figure document, scene root and overlay join it with their
// subsystems.
class CNEBFrame : public wxFrame {
public:
    CNEBFrame();
    ~CNEBFrame() override;

    CXAApp* m_pApp = nullptr;
    CNEBApp* m_pNebApp = nullptr;
    wxSplitterWindow* m_pSplitter = nullptr;
    CNEBView* m_pView = nullptr;
    Dlg_Volume* m_pDlgVolume = nullptr;  // the modeless volume colour-map dialog while it is open
    wxMenu* m_pShapeMenu = nullptr;  // pop-up menu of the selected overlay shapes; owned
    wxSlider* m_pSliderObject = nullptr;
    wxStaticText* m_pObjectName = nullptr;
    QOR::CNebFile m_NebFile;         // the figure document
    QOR::CAxis m_Axis;               // the scene built from m_NebFile
    QOR::CDispMgr m_DispMgr;         // the 2D overlay shapes drawn over the scene
    int m_nBatchIdx = -1;          // current batch entry, -1 none
    std::vector<wxString> m_vBatch;  // full paths of the batch files
    bool m_bRemoveInputShape = true;
    int m_nInputShape = -1;        // overlay shape of a pending two-pass input, -1 none

    // Builds or rebuilds the menu bar and the shape pop-up menu from the current NEB texts.
    void SetupMenu();
    // Builds or rebuilds the toolbar; keeps the object slider's state and the label's text.
    void SetupToolBar();
    // Shows the receiver state on tool 6006: icon and both help texts.
    void SetReceiverTool(bool receiver);
    // Refreshes the window after a change of its content.
    void UpdateDisp(int mode);
    // True while the window holds no figure and no overlay shape; without a figure document
    // and an overlay the window can hold neither, so it is always empty.
    bool IsEmpty() const { return true; }

    // Two-pass selection of other NEB windows: false on the first call (the canvas then asks
    // the user to click the windows), true with the picks in pick order on the second call.
    bool SelectFrame(const wxString* prompts, int n, int commandId, std::vector<CNEBFrame*>* out);
    // Clears the canvas message; called on the requester when a selection ends.
    void EndFrameSelection();
    void SetMessage(const wxString& text);
    // Pops up the shape context menu at the mouse position (the canvas's right-button release).
    void PopupShapeMenu();
    // Destroys the volume colour-map dialog and forgets it; nothing when none is open.
    void CloseDlg_Volume();

    void OnClose(wxCloseEvent& event);
    void OnFileClose(wxCommandEvent& event);
    void OnFile2D3D(wxCommandEvent& event);
    void OnFileSetDataRec(wxCommandEvent& event);
    void OnUpdateFileSetDataRec(wxUpdateUIEvent& event);
    void OnFileExit(wxCommandEvent& event);
    void OnUpdateBatch(wxUpdateUIEvent& event);
    void OnViewLog(wxCommandEvent& event);
    void OnHelpLanguage(wxCommandEvent& event);
    void OnHelpAbout(wxCommandEvent& event);

private:
    // Shows the refused-close box while the window takes part in a frame selection.
    bool RefuseWhileSelected();
    wxDECLARE_EVENT_TABLE();
};
