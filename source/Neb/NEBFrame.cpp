#include "Neb/NEBFrame.h"

#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/slider.h>
#include <wx/splitter.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>

#include "AboutDlg.h"
#include "Neb/Dlg_Volume.h"
#include "Neb/NEBApp.h"
#include "Neb/NEBView.h"
#include "Neb/NebIcons.h"
#include "Neb/NebMenus.h"
#include "ShellDialogs.h"
#include "XAApp.h"

namespace {

constexpr int kFrameWidth = 600;
constexpr int kFrameHeight = 550;

// Object slider state of a new window: value 50 in 0 .. 100, disabled.
constexpr int kSliderValue = 50;
constexpr int kSliderMin = 0;
constexpr int kSliderMax = 100;
constexpr int kToolControlWidth = 150;

// NEB texts used by the window itself.
enum ENebText {
    kTextDataReceiver = 0,
    kTextFigureSelection = 5,
    kTextSelectFigures = 6,
    kTextSelectedClose = 7,
    kTextSetAsReceiver = 33,
};

// One tool of the toolbar: id, fixed label, picture, kind and help text. The help text is NEB
// text `help`, or NEB texts `help` and `help2` joined by a blank.
struct SNebTool {
    int id;
    const char* label;
    ENebTool picture;
    wxItemKind kind;
    int help;
    int help2;
};

const SNebTool kNebTools[] = {
    {5000, "Open", ENebTool::Open, wxITEM_NORMAL, 27, -1},
    {5003, "Save", ENebTool::Save, wxITEM_NORMAL, 30, -1},
    {ID_NEB_FILE_SET_DATA_REC, "Receiver", ENebTool::PlainReceiver, wxITEM_NORMAL, kTextSetAsReceiver, -1},
    {6069, "Axis", ENebTool::Axis, wxITEM_NORMAL, 108, 107},
    {6077, "Lighting", ENebTool::Lighting, wxITEM_NORMAL, 119, 118},
    {6079, "Point", ENebTool::Point, wxITEM_NORMAL, 122, 121},
    {6099, "Edge", ENebTool::Edge, wxITEM_NORMAL, 143, 142},
    {6115, "Surface", ENebTool::Surface, wxITEM_NORMAL, 160, 159},
    {6131, "Default", ENebTool::SchemeDefault, wxITEM_NORMAL, 179, -1},
    {6132, "Gray", ENebTool::SchemeGray, wxITEM_NORMAL, 180, -1},
    {6136, "Sampling", ENebTool::Sampling, wxITEM_NORMAL, 184, -1},
    {6151, "Normal", ENebTool::Normal, wxITEM_NORMAL, 206, -1},
    {6152, "X", ENebTool::ViewX, wxITEM_NORMAL, 207, -1},
    {6153, "Y", ENebTool::ViewY, wxITEM_NORMAL, 208, -1},
    {6154, "Z", ENebTool::ViewZ, wxITEM_NORMAL, 209, -1},
    {6158, "Shift", ENebTool::Shift, wxITEM_CHECK, 213, -1},
    {6159, "Rotate", ENebTool::Rotate, wxITEM_CHECK, 214, -1},
    {6160, "Clip", ENebTool::Clip, wxITEM_CHECK, 215, -1},
    {6161, "Move light", ENebTool::MoveLight, wxITEM_CHECK, 216, -1},
};

}  // namespace

wxBEGIN_EVENT_TABLE(CNEBFrame, wxFrame)
    EVT_CLOSE(CNEBFrame::OnClose)
    EVT_MENU(wxID_CLOSE, CNEBFrame::OnFileClose)
    EVT_MENU(ID_NEB_FILE_2D3D, CNEBFrame::OnFile2D3D)
    EVT_MENU(ID_NEB_FILE_SET_DATA_REC, CNEBFrame::OnFileSetDataRec)
    EVT_UPDATE_UI(ID_NEB_FILE_SET_DATA_REC, CNEBFrame::OnUpdateFileSetDataRec)
    EVT_MENU(wxID_EXIT, CNEBFrame::OnFileExit)
    EVT_MENU(ID_NEB_FILE_EXIT_ALL, CNEBFrame::OnFileExit)
    EVT_UPDATE_UI_RANGE(ID_NEB_BATCH_FIRST_UPDATE, ID_NEB_BATCH_NEXT, CNEBFrame::OnUpdateBatch)
    EVT_MENU(ID_NEB_VIEW_LOG, CNEBFrame::OnViewLog)
    EVT_MENU(ID_NEB_HELP_LANGUAGE, CNEBFrame::OnHelpLanguage)
    EVT_MENU(ID_NEB_HELP_ABOUT, CNEBFrame::OnHelpAbout)
wxEND_EVENT_TABLE()

CNEBFrame::CNEBFrame()
    : wxFrame(nullptr, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(kFrameWidth, kFrameHeight),
              wxDEFAULT_FRAME_STYLE, "frame"),
      m_pApp(&wxGetApp()), m_pNebApp(&wxGetApp().m_NebApp)
{
    SetIcons(NebIconBundle());
    wxGLAttributes attrs;
    attrs.PlatformDefaults().DoubleBuffer().Depth(16).EndList();

    SetupMenu();
    SetupToolBar();
    wxStatusBar* status = CreateStatusBar(2, wxSTB_DEFAULT_STYLE, 0, "status_line");
    const int widths[2] = {-1, -1};
    status->SetStatusWidths(2, widths);
    Show();

    m_pSplitter = new wxSplitterWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "splitter");
    m_pView = new CNEBView(m_pSplitter, this, attrs, &m_NebFile, &m_Axis, &m_DispMgr);
    m_pSplitter->Initialize(m_pView);
    m_pSplitter->SetClientSize(GetClientSize());
    UpdateDisp(0);
}

CNEBFrame::~CNEBFrame()
{
    // The scene releases its textures and programs in the shared context.
    if (m_pView)
        m_pView->MakeCurrent();
    delete m_pShapeMenu;
}

void CNEBFrame::SetupMenu()
{
    const wxString* texts = m_pNebApp->m_Text;
    RebuildMenuBar(this, kNebMenuRows, kNebMenuRowCount, texts);
    delete m_pShapeMenu;
    m_pShapeMenu = new wxMenu;
    FillMenuFromSubmenu(m_pShapeMenu, kNebMenuRows, kNebMenuRowCount, kNebShapeSubmenuText, texts);
}

void CNEBFrame::SetupToolBar()
{
    wxToolBar* toolbar = GetToolBar();
    if (!toolbar)
        toolbar = CreateToolBar(wxTB_FLAT | wxTB_HORIZONTAL, wxID_ANY, "toolbar");
    if (!toolbar)
        return;

    bool sliderEnabled = false;
    int value = kSliderValue, minimum = kSliderMin, maximum = kSliderMax;
    if (m_pSliderObject) {
        sliderEnabled = m_pSliderObject->IsEnabled();
        value = m_pSliderObject->GetValue();
        minimum = m_pSliderObject->GetMin();
        maximum = m_pSliderObject->GetMax();
    }
    const wxString label = m_pObjectName ? m_pObjectName->GetLabel() : wxString();

    // Clearing the toolbar destroys the old slider and label with their tools.
    toolbar->ClearTools();
    m_pSliderObject = nullptr;
    m_pObjectName = nullptr;

    const wxString* texts = m_pNebApp->m_Text;
    const bool receiver = m_pNebApp->IsRecFrame(this);
    for (const SNebTool& tool : kNebTools) {
        wxString help = texts[tool.help];
        if (tool.help2 >= 0)
            help += " " + texts[tool.help2];
        ENebTool picture = tool.picture;
        if (tool.id == ID_NEB_FILE_SET_DATA_REC && receiver) {
            picture = ENebTool::Receiver;
            help = texts[kTextDataReceiver];
        }
        toolbar->AddTool(tool.id, tool.label, NebToolBitmap(picture), wxNullBitmap, tool.kind, help, help);
    }

    m_pSliderObject = new wxSlider(toolbar, ID_NEB_SLIDER_OBJECT, value, minimum, maximum, wxDefaultPosition,
                                   wxSize(kToolControlWidth, -1), wxSL_HORIZONTAL, wxDefaultValidator, "slider");
    m_pObjectName = new wxStaticText(toolbar, wxID_ANY, label, wxDefaultPosition, wxSize(kToolControlWidth, -1), 0,
                                     "staticText");
    wxFont font = m_pObjectName->GetFont();
    font.SetPointSize(font.GetPointSize() + 2);
    font.SetWeight(wxFONTWEIGHT_BOLD);
    m_pObjectName->SetFont(font);
    toolbar->AddControl(m_pSliderObject, wxEmptyString);
    toolbar->AddControl(m_pObjectName, wxEmptyString);
    m_pSliderObject->Enable(sliderEnabled);
    toolbar->Realize();
}

void CNEBFrame::SetReceiverTool(bool receiver)
{
    wxToolBar* toolbar = GetToolBar();
    if (!toolbar)
        return;
    const wxString& help = m_pNebApp->m_Text[receiver ? kTextDataReceiver : kTextSetAsReceiver];
    toolbar->SetToolNormalBitmap(ID_NEB_FILE_SET_DATA_REC, NebReceiverBitmap(receiver));
    toolbar->SetToolShortHelp(ID_NEB_FILE_SET_DATA_REC, help);
    toolbar->SetToolLongHelp(ID_NEB_FILE_SET_DATA_REC, help);
}

void CNEBFrame::UpdateDisp(int /*mode*/)
{
    if (!m_pView)
        return;
    // An empty figure document leaves the window without a title.
    if (IsEmpty())
        SetTitle(wxEmptyString);
    Refresh(true);
    Update();
}

bool CNEBFrame::SelectFrame(const wxString* prompts, int n, int commandId, std::vector<CNEBFrame*>* out)
{
    if (m_pNebApp->IsSelecting())
        return false;
    if (!m_pNebApp->RequestFrameSelection(prompts, n, commandId, this)) {
        SetMessage(m_pNebApp->m_Text[kTextSelectFigures]);
        return false;
    }
    m_pNebApp->GetSelectedFrames(out);
    m_pNebApp->EndFrameSelection();
    SetMessage(wxEmptyString);
    return true;
}

void CNEBFrame::EndFrameSelection()
{
    SetMessage(wxEmptyString);
}

void CNEBFrame::SetMessage(const wxString& text)
{
    if (m_pView)
        m_pView->SetMessage(text);
}

void CNEBFrame::PopupShapeMenu()
{
    if (m_pShapeMenu)
        PopupMenu(m_pShapeMenu);
}

void CNEBFrame::CloseDlg_Volume()
{
    if (!m_pDlgVolume)
        return;
    m_pDlgVolume->Destroy();
    m_pDlgVolume = nullptr;
}

// A window that takes part in a pending frame selection may neither close nor be emptied.
bool CNEBFrame::RefuseWhileSelected()
{
    if (!m_pNebApp->IsFrameSelected(this))
        return false;
    ShellMessageBox(m_pNebApp->m_Text[kTextSelectedClose], m_pNebApp->m_Text[kTextFigureSelection], wxOK | wxICON_WARNING, this);
    return true;
}

// A window that takes part in a pending selection stays open, even when the close is forced.
void CNEBFrame::OnClose(wxCloseEvent&)
{
    if (RefuseWhileSelected())
        return;
    m_pNebApp->RemoveFrameFromList(this);
    Destroy();
}

// Empties the window; the window stays open.
void CNEBFrame::OnFileClose(wxCommandEvent&)
{
    if (RefuseWhileSelected())
        return;
    m_vBatch.clear();
    m_nBatchIdx = -1;
    UpdateDisp(0);
}

void CNEBFrame::OnFile2D3D(wxCommandEvent&)
{
    m_pApp->Toggle(false);
    if (IsEmpty())
        Close(true);
}

void CNEBFrame::OnFileSetDataRec(wxCommandEvent&)
{
    if (!m_pNebApp->IsRecFrame(this))
        m_pNebApp->SetRecFrame(this);
}

void CNEBFrame::OnUpdateFileSetDataRec(wxUpdateUIEvent& event)
{
    const bool receiver = m_pNebApp->IsRecFrame(this);
    event.SetText(m_pNebApp->m_Text[receiver ? kTextDataReceiver : kTextSetAsReceiver]);
    // The toolbar asks too; its tool is a plain button whose icon shows the state.
    if (event.IsCheckable())
        event.Check(receiver);
}

void CNEBFrame::OnFileExit(wxCommandEvent& event)
{
    if (event.GetId() == ID_NEB_FILE_EXIT_ALL)
        m_pApp->ExitAll();
    else
        Close(true);
}

// Load and Load folder stay enabled; the rest of the Batch menu needs a batch and is off while
// the window takes part in a selection or waits for a drawn shape.
void CNEBFrame::OnUpdateBatch(wxUpdateUIEvent& event)
{
    if (m_pNebApp->IsFrameSelected(this) || m_nInputShape != -1 || m_vBatch.empty()) {
        event.Enable(false);
        return;
    }
    const int last = static_cast<int>(m_vBatch.size()) - 1;
    switch (event.GetId()) {
    case ID_NEB_BATCH_GOTO_FIRST:
    case ID_NEB_BATCH_PAGE_UP:
    case ID_NEB_BATCH_PREVIOUS:
        event.Enable(m_nBatchIdx > 0);
        break;
    case ID_NEB_BATCH_GOTO_LAST:
    case ID_NEB_BATCH_PAGE_DOWN:
    case ID_NEB_BATCH_NEXT:
        event.Enable(m_nBatchIdx < last);
        break;
    default:
        event.Enable(true);
        break;
    }
}

void CNEBFrame::OnViewLog(wxCommandEvent&)
{
    m_pApp->ShowLogWindow();
}

void CNEBFrame::OnHelpLanguage(wxCommandEvent&)
{
    if (!m_pApp->ChooseLanguage(this))
        return;
    UpdateDisp(0);
}

void CNEBFrame::OnHelpAbout(wxCommandEvent&)
{
    Dlg_About dialog(this, NebLogoBitmap(), m_pApp->AppName());
    dialog.ShowModal();
}
