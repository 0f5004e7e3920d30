#include "VY/VYFrame.h"

#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/splitter.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>

#include "AboutDlg.h"
#include "ShellDialogs.h"
#include "VY/VYApp.h"
#include "VY/VYIcons.h"
#include "VY/VYMenus.h"
#include "VY/VYView.h"
#include "XAApp.h"

namespace {

// VY texts used by the window itself.
enum EVYText {
    kTextImageSelection = 1,
    kTextSelectImages = 2,
    kTextSelectedClose = 3,
};

// One tool of the toolbar: id, fixed label, picture and help text (a VY text).
struct SVYTool {
    int id;
    const char* label;
    EVYTool picture;
    int help;
};

// The Record and Subtract tools show their start state: their stop pictures and texts belong
// to a running camera thread.
const SVYTool kVYTools[] = {
    {5000, "Open", EVYTool::Open, 36},
    {5003, "Save", EVYTool::Save, 37},
    {ID_VY_FILE_CAMERA_RECORD, "Record", EVYTool::Record, 85},
    {ID_VY_FILE_CAMERA_SUBTRACTION, "Subtract", EVYTool::Subtract, 87},
    {6202, "Crop", EVYTool::Crop, 277},
    {6205, "Resize", EVYTool::Resize, 280},
    {6206, "Rotate anticlockwise", EVYTool::RotateAnticlockwise, 281},
    {6207, "Rotate clockwise", EVYTool::RotateClockwise, 282},
    {6235, "Invert", EVYTool::Invert, 314},
    {6236, "Clamp", EVYTool::Clamp, 315},
    {6237, "Linear", EVYTool::Linear, 316},
    {6245, "Rect", EVYTool::Rect, 324},
    {6247, "Poly", EVYTool::Polygon, 326},
    {6248, "Freeform", EVYTool::Freeform, 327},
    {6278, "Labeling", EVYTool::Labeling, 361},
    {6286, "BoundingBox", EVYTool::BoundingBox, 369},
    {6287, "BoundingCir", EVYTool::BoundingCircle, 370},
    {6305, "Histogram", EVYTool::Histogram, 390},
    {6307, "CroSec", EVYTool::CrossSection, 392},
    {6310, "Height map", EVYTool::HeightMap, 395},
    {6399, "Volume", EVYTool::Volume, 498},
};

// Status fields: menu help, then the canvas readout of position, displayed colour and value.
constexpr int kStatusWidths[4] = {-1, 100, 160, 120};

}  // namespace

wxBEGIN_EVENT_TABLE(CVYFrame, wxFrame)
    EVT_CLOSE(CVYFrame::OnClose)
    EVT_MENU(wxID_CLOSE, CVYFrame::OnFileClose)
    EVT_MENU(ID_VY_FILE_2D3D, CVYFrame::OnFile2D3D)
    EVT_MENU(wxID_EXIT, CVYFrame::OnFileExit)
    EVT_MENU(ID_VY_FILE_EXIT_ALL, CVYFrame::OnFileExit)
    EVT_MENU(ID_VY_VIEW_LOG, CVYFrame::OnViewLog)
    EVT_MENU(ID_VY_HELP_LANGUAGE, CVYFrame::OnHelpLanguage)
    EVT_MENU(ID_VY_HELP_ABOUT, CVYFrame::OnHelpAbout)
wxEND_EVENT_TABLE()

// The sizes give the window a zero float image (and a zero volume with a depth) once the image
// and volume classes take their place in the window; until then every window starts empty.
CVYFrame::CVYFrame(const wxString& title, [[maybe_unused]] int width, [[maybe_unused]] int height,
                   [[maybe_unused]] int depth)
    : wxFrame(nullptr, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_FRAME_STYLE, "frame"),
      m_pApp(&wxGetApp()), m_pVYApp(&wxGetApp().m_VYApp)
{
    SetIcons(VYIconBundle());
    SetupMenu();
    SetupToolBar();
    wxStatusBar* status = CreateStatusBar(4, wxSTB_DEFAULT_STYLE, 0, "status_line");
    status->SetStatusWidths(4, kStatusWidths);

    m_pSplitter = new wxSplitterWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "splitter");
    m_pView = new CVYView(m_pSplitter, this);
    m_pSplitter->Initialize(m_pView);
    m_pSplitter->SetClientSize(GetClientSize());
    Show();
}

CVYFrame::~CVYFrame()
{
    delete m_pShapeMenu;
}

void CVYFrame::SetupMenu()
{
    const wxString* texts = m_pVYApp->m_Text;
    RebuildMenuBar(this, kVYMenuRows, kVYMenuRowCount, texts);
    delete m_pShapeMenu;
    m_pShapeMenu = new wxMenu;
    FillMenuFromSubmenu(m_pShapeMenu, kVYMenuRows, kVYMenuRowCount, kVYShapeSubmenuText, texts);
}

void CVYFrame::SetupToolBar()
{
    wxToolBar* toolbar = GetToolBar();
    if (!toolbar)
        toolbar = CreateToolBar(wxTB_FLAT, wxID_ANY, "toolbar");
    if (!toolbar)
        return;
    toolbar->ClearTools();
    const wxString* texts = m_pVYApp->m_Text;
    for (const SVYTool& tool : kVYTools)
        toolbar->AddTool(tool.id, tool.label, VYToolBitmap(tool.picture), wxNullBitmap, wxITEM_NORMAL,
                         texts[tool.help], texts[tool.help]);
    toolbar->Realize();
}

void CVYFrame::UpdateDisp(bool resetView, int /*mode*/)
{
    // A window without image, shapes and batch clears the readout fields, and its title too
    // when its drawing canvas is 0 wide.
    if (IsEmpty()) {
        if (static_cast<int>(GetCanvasWidth() + 0.5) == 0)
            SetTitle(wxEmptyString);
        for (int field = 1; field < 4; ++field)
            SetStatusText(wxEmptyString, field);
    }
    if (m_pView)
        m_pView->UpdateDisp(resetView);
}

bool CVYFrame::SelectFrames(const wxString* prompts, int n, bool selectAny, bool sameSize, int commandId,
                            std::vector<CVYFrame*>* out)
{
    if (m_pVYApp->IsSelecting())
        return false;
    if (!m_pVYApp->RequestFrameSelection(prompts, n, selectAny, sameSize, commandId, this)) {
        m_pView->SetMessage(m_pVYApp->m_Text[kTextSelectImages]);
        return false;
    }
    m_pVYApp->GetSelectedFrames(out);
    m_pVYApp->EndFrameSelection();
    m_pView->SetMessage(wxEmptyString);
    return true;
}

bool CVYFrame::SelectFrame(const wxString* prompts, int n, int commandId, std::vector<CVYFrame*>* out)
{
    return SelectFrames(prompts, n, true, false, commandId, out);
}

bool CVYFrame::SelectFrame(const wxString* prompts, int n, bool sameSize, int commandId, std::vector<CVYFrame*>* out)
{
    return SelectFrames(prompts, n, false, sameSize, commandId, out);
}

void CVYFrame::EndFrameSelection()
{
    if (m_pView)
        m_pView->SetMessage(wxEmptyString);
}

bool CVYFrame::PopupShapeMenu()
{
    return m_pShapeMenu && PopupMenu(m_pShapeMenu);
}

// A window that takes part in a pending frame selection may neither close nor be emptied.
bool CVYFrame::RefuseWhileSelected()
{
    if (!m_pVYApp->IsFrameSelected(this))
        return false;
    ShellMessageBox(m_pVYApp->m_Text[kTextSelectedClose], m_pVYApp->m_Text[kTextImageSelection], wxOK | wxICON_WARNING, this);
    return true;
}

// A window that takes part in a pending selection stays open, even when the close is forced.
void CVYFrame::OnClose(wxCloseEvent&)
{
    if (RefuseWhileSelected())
        return;
    m_pVYApp->RemoveFrameFromList(this);
    Destroy();
}

// Empties the window; the window stays open.
void CVYFrame::OnFileClose(wxCommandEvent&)
{
    if (RefuseWhileSelected())
        return;
    m_pView->SetMessage(wxEmptyString);
    m_nInputShape = -1;
    m_nSlice = 0;
    m_dMandeLeft = m_dMandeTop = m_dMandeRight = m_dMandeBottom = 0;
    UpdateDisp(false, 0);
}

void CVYFrame::OnFile2D3D(wxCommandEvent&)
{
    m_pApp->Toggle(true);
    if (IsEmpty())
        Close(true);
}

void CVYFrame::OnFileExit(wxCommandEvent& event)
{
    if (event.GetId() == ID_VY_FILE_EXIT_ALL)
        m_pApp->ExitAll();
    else if (event.GetId() == wxID_EXIT)
        Close(true);
}

void CVYFrame::OnViewLog(wxCommandEvent&)
{
    m_pApp->ShowLogWindow();
}

void CVYFrame::OnHelpLanguage(wxCommandEvent&)
{
    m_pApp->ChooseLanguage(this);
}

void CVYFrame::OnHelpAbout(wxCommandEvent&)
{
    Dlg_About dialog(this, VYLogoBitmap(), m_pApp->AppName());
    dialog.ShowModal();
}
