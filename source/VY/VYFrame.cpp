/*
 * Runs one image window: it builds the menus, toolbar, status bar and canvas, and keeps an image,
 * a drawing, an image batch and a 3D volume in step with what is shown. Commands enter through
 * OnCommand and enable queries through OnUpdateCommand, which look the id up in tables of
 * handlers. Loaded content passes through UpdateDisp, whose mode says what to fetch before
 * redrawing. Shape commands run in two passes around InputReady. Unsaved work is found by
 * comparing fingerprints with those MarkSaved took, so these must be renewed after loading.
 * Closing asks first, then stops acquisition and camera before the window goes.
 */
#include "VY/VYCommandIds.h"
#include "VY/VYFrame.h"

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/splitter.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>
#include <wx/utils.h>

#include <chrono>
#include <thread>

#include "AboutDlg.h"
#include "MenuTable.h"
#include "ReadReport.h"
#include "VY/CamThread.h"
#include "Shape/DlgShape.h"
#include "Shape/GroupDisp.h"
#include "Shape/MeasureTool.h"
#include "ShellDialogs.h"
#include "ToolkitTexts.h"
#include "WindowPlace.h"
#include "VY/Dlg_Thre.h"
#include "VY/Panel_CL.h"
#include "VY/VYApp.h"
#include "VY/VYCommands.h"
#include "VY/VYIcons.h"
#include "VY/VYMenus.h"
#include "VY/VYPreview.h"
#include "VY/VYPrompts.h"
#include "VY/VYTextIds.h"
#include "VY/VYView.h"
#include "XAApp.h"

namespace {

// File > Save, whose label captions the save a close asks for.
constexpr int kVYSaveCommand = EVYCmd::FileSave;

// One tool of the toolbar: id, fixed label, picture and help text (a VY text).
struct SVYTool {
    // The same id as the menu command, so tool and menu item share one handler and one enable
    // rule.
    int id;
    const char* label;
    EVYTool picture;
    // An index into m_pVYApp->m_Text, so the tooltip follows the language when SetupToolBar runs
    // again.
    int help;
};

// The Record and Subtract tools show their start state: their stop pictures and texts belong
// to a running camera thread.
const SVYTool kVYTools[] = {
    {EVYCmd::FileOpen, "Open", EVYTool::Open, 36},
    {EVYCmd::FileSave, "Save", EVYTool::Save, 37},
    {EVYCmd::FileCameraRecord, "Record", EVYTool::Record, 85},
    {EVYCmd::FileCameraSubtraction, "Subtract", EVYTool::Subtract, 87},
    {EVYCmd::ToolBodyCrop, "Crop", EVYTool::Crop, 277},
    {EVYCmd::ToolBodyResize, "Resize", EVYTool::Resize, 280},
    {EVYCmd::ToolBodyRotateAnticlockwise, "Rotate anticlockwise", EVYTool::RotateAnticlockwise, 281},
    {EVYCmd::ToolBodyRotateClockwise, "Rotate clockwise", EVYTool::RotateClockwise, 282},
    {EVYCmd::ToolDataInvert, "Invert", EVYTool::Invert, 314},
    {EVYCmd::ToolDataClamp, "Clamp", EVYTool::Clamp, 315},
    {EVYCmd::ToolDataLinear, "Linear", EVYTool::Linear, 316},
    {EVYCmd::ToolDataManualSetRectangle, "Rect", EVYTool::Rect, 324},
    {EVYCmd::ToolDataManualSetPolygon, "Poly", EVYTool::Polygon, 326},
    {EVYCmd::ToolDataManualSetFreeForm, "Freeform", EVYTool::Freeform, 327},
    {EVYCmd::ToolGeomLabeling, "Labeling", EVYTool::Labeling, 361},
    {EVYCmd::ToolGeomOthersSmallestBoundingBox, "BoundingBox", EVYTool::BoundingBox, 369},
    {EVYCmd::ToolGeomOthersSmallestBoundingCircle, "BoundingCir", EVYTool::BoundingCircle, 370},
    {EVYCmd::ToolReportHisto, "Histogram", EVYTool::Histogram, 390},
    {EVYCmd::ToolReportCS, "CroSec", EVYTool::CrossSection, 392},
    {EVYCmd::ToolReportHMap, "Height map", EVYTool::HeightMap, 395},
    {EVYCmd::ThreeDReportVolume, "Volume", EVYTool::Volume, 498},
};

// Status fields: menu help, then the canvas readout of position, displayed colour and value.
constexpr int kStatusWidths[4] = {-1, 100, 160, 120};

// How long a close waits for a camera thread to clear its slot.
constexpr auto kCamStopTimeout = std::chrono::seconds(5);

}  // namespace

bool CImgDropTarget::OnDropFiles(wxCoord, wxCoord, const wxArrayString& names)
{
    return m_pFrame->OnDropFiles(names);
}

// A width and height above zero give a blank image of that size; a positive depth adds a volume of
// the same width and height. With (640, 480, 0) the window starts with an image only, with (0, 0,
// 0) it starts empty. Depth is ignored unless both other sizes are positive.
CVYFrame::CVYFrame(const wxString& title, int width, int height, int depth)
    : wxFrame(nullptr, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_FRAME_STYLE, "frame"),
      m_pApp(&wxGetApp()), m_pVYApp(&wxGetApp().m_VYApp)
{
    SetIcons(VYIconBundle());
    SetupMenu();
    SetupToolBar();
    wxStatusBar* status = CreateStatusBar(4, wxSTB_DEFAULT_STYLE, 0, "status_line");
    status->SetStatusWidths(4, kStatusWidths);
    // wxWidgets takes ownership of the drop target, so it isn't deleted here or in the destructor.
    // The call below is needed because the title went straight to the wxFrame constructor, past
    // this class's SetTitle.
    SetDropTarget(new CImgDropTarget(this));
    ShowWindowName(this);

    if (width > 0 && height > 0) {
        m_FltImg.Alloc(width, height, 0.0f);
        m_DispMgr.SetCanvSize(width, height);
        if (depth > 0) {
            m_Img3D.Alloc(width, height, depth, 0);
            SetNormalizedDisplay(0, 255);
        }
    }

    m_pSplitter = new wxSplitterWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "splitter");
    // The view keeps working on the addresses of the window's own image and drawing. New content
    // is therefore swapped, assigned or read into these two members.
    m_pView = new CVYView(m_pSplitter, this, &m_FltImg, &m_DispMgr);
    m_pSplitter->Initialize(m_pView);
    m_pSplitter->SetClientSize(GetClientSize());
    // A new window takes over the grid size of the first window in the list; the very first one
    // keeps its default.
    if (!m_pVYApp->m_lpFrame.empty())
        m_DispMgr.SetGridSize(m_pVYApp->m_lpFrame.front()->m_DispMgr.GetGridSize());

    // Two range bindings stand in for one binding per command: a new command inside the range
    // needs a table entry, not another Bind.
    Bind(wxEVT_MENU, &CVYFrame::OnCommand, this, kVYFirstId, kVYLastId);
    Bind(wxEVT_UPDATE_UI, &CVYFrame::OnUpdateCommand, this, kVYFirstId, kVYLastId);
    Bind(wxEVT_CLOSE_WINDOW, &CVYFrame::OnClose, this);
    Bind(ID_CAMERA_EVENT, &CVYFrame::OnCamera, this);
    // A new window's blank image is nothing to save; what a command writes into it is.
    MarkSaved();
    // The windows of both applications are counted together: with two in one list and one in the
    // other, the placement gets 3.
    PlaceNewWindow(this, int(m_pVYApp->m_lpFrame.size() + m_pApp->m_NebApp.m_lpFrame.size()));
    Show();
}

CVYFrame::~CVYFrame()
{
    // The popup menu never joins the menu bar, so no window deletes it along with its own menus.
    delete m_pShapeMenu;
}

// Menus, toolbar and the command dispatch.

void CVYFrame::SetupMenu()
{
    // Can run again on a finished window, since menu bar, popup menu and key list are each
    // replaced and not added to. The popup menu is filled from the same rows as the menu bar's
    // shape submenu, so the two can't drift apart.
    const wxString* texts = m_pVYApp->m_Text;
    const std::vector<SMenuRow> rows = VYBuiltMenuRows();
    RebuildMenuBar(this, rows.data(), rows.size(), texts);
    delete m_pShapeMenu;
    m_pShapeMenu = new wxMenu;
    FillMenuFromSubmenu(m_pShapeMenu, rows.data(), rows.size(), kVYShapeSubmenuText, texts);

    m_vKeyAccel.clear();
    for (const SMenuRow& row : rows) {
        if (row.kind != EMenuRow::Item && row.kind != EMenuRow::Check)
            continue;
        // The key is taken from the part of the menu text after the tab. A text such as "Fit\tF"
        // yields a plain F and is kept for ProcessKeyAccelerator, while "Open\tCtrl+O" is left
        // out. Because the texts are the source, a changed text changes the key as well.
        wxAcceleratorEntry entry;
        if (!texts[row.text].Contains("\t") || !entry.FromString(texts[row.text]))
            continue;
        // Keys without Ctrl and Alt; Shift is part of the character.
        if (entry.GetFlags() & (wxACCEL_CTRL | wxACCEL_ALT | wxACCEL_RAW_CTRL))
            continue;
        m_vKeyAccel.emplace_back(entry.GetFlags(), entry.GetKeyCode(), row.id);
    }
}

void CVYFrame::SetupToolBar()
{
    // The toolbar is created once. Later calls empty it and fill it again, which brings in the
    // current texts.
    wxToolBar* toolbar = GetToolBar();
    if (!toolbar)
        toolbar = CreateToolBar(wxTB_FLAT, wxID_ANY, "toolbar");
    if (!toolbar)
        return;
    toolbar->ClearTools();
    const wxString* texts = m_pVYApp->m_Text;
    // A tool whose command has no handler yet is disabled by the update dispatch. Tooltips show
    // menu texts without their mnemonics and accelerators.
    for (const SVYTool& tool : kVYTools) {
        const wxString help = MenuTextPlain(texts[tool.help]);
        toolbar->AddTool(tool.id, tool.label, VYToolBitmap(tool.picture), wxNullBitmap, wxITEM_NORMAL, help, help);
    }
    // Tools added to a toolbar take effect only with Realize, so the best size is read after it.
    toolbar->Realize();
    // The Record and Subtract tools show the state of a running camera thread.
    bool recording = false, subtracting = false;
    {
        // The lock keeps the thread from leaving its slot between the null test and the reads.
        // Only two flags are copied out, and the lock is released before the toolbar is changed. A
        // record count of 0 already means recording, with nothing counted yet; a negative count
        // means none.
        wxCriticalSectionLocker lock(m_CamLock);
        if (m_pCamThread) {
            recording = m_pCamThread->m_nRecCount >= 0;
            subtracting = m_pCamThread->m_bSubtracting;
        }
    }
    if (recording)
        SetCameraTool(EVYCmd::FileCameraRecord, true);
    if (subtracting)
        SetCameraTool(EVYCmd::FileCameraSubtraction, true);
    // A window narrower than its toolbar makes GTK clip to an invalid region whenever a menu
    // opens: the window is at least as wide as all its tools.
    const int toolsWidth = toolbar->GetBestSize().x;
    // Only the width gets a minimum; wxDefaultCoord leaves the height free. A window that is
    // already too narrow is widened below, keeping its height.
    SetMinSize(wxSize(toolsWidth, wxDefaultCoord));
    if (GetSize().x < toolsWidth)
        SetSize(toolsWidth, GetSize().y);
}

// Finds the handler by id and calls it through a member-function pointer. An id without an entry
// is skipped, so the event goes on to other handlers and isn't swallowed by the range binding.
void CVYFrame::OnCommand(wxCommandEvent& event)
{
    const SVYCommand* entry = FindVYCommand(event.GetId());
    if (!entry) {
        event.Skip();
        return;
    }
    (this->*(entry->handler))(event);
}

bool CVYFrame::IsCommandSurface(const wxObject* origin) const
{
    // A query without an origin, or one the window makes itself (IsCommandEnabled).
    if (!origin || origin == this)
        return true;
    // A menu that reports no window is accepted as this window's. Otherwise its owner's top-level
    // window decides, so a menu inside a panel hosted here counts, but a menu of another window
    // doesn't.
    if (const auto* menu = dynamic_cast<const wxMenu*>(origin)) {
        const wxWindow* owner = menu->GetWindow();
        return !owner || wxGetTopLevelParent(const_cast<wxWindow*>(owner)) == this;
    }
    return origin == GetToolBar();
}

// There are three outcomes for the window's own items. A command without a handler is disabled, a
// command with a handler but no rule is skipped and keeps its state, and a command with a rule is
// decided by that rule.
void CVYFrame::OnUpdateCommand(wxUpdateUIEvent& event)
{
    // The update queries of the controls of a hosted panel or window rise to this window too, and
    // their ids (wxID_OK, wxID_CANCEL, wxID_CLOSE ...) lie among the command ids: only the menus
    // and tools are the window's to enable.
    if (!IsCommandSurface(event.GetEventObject())) {
        event.Skip();
        return;
    }
    if (!FindVYCommand(event.GetId())) {
        event.Enable(false);
        return;
    }
    const SVYUpdate* entry = FindVYUpdate(event.GetId());
    if (!entry) {
        event.Skip();
        return;
    }
    (this->*(entry->handler))(event);
}

// Gathers what the enable rules need into plain values, so VYUpdateRule can decide without access
// to the window.
SVYUpdateState CVYFrame::UpdateState() const
{
    SVYUpdateState s;
    s.bImage = !m_FltImg.IsEmpty();
    s.bTrueColor = m_FltImg.HasTrueColor();
    s.nColorTable = m_FltImg.GetColorTable();
    s.nDisplayMode = static_cast<int>(m_FltImg.GetDisplayMode());
    s.nShapes = m_DispMgr.GetCount();
    // A selection index at or beyond the number of shapes is reported as none: index 5 with three
    // shapes gives -1.
    s.nSel = m_DispMgr.GetSel() < m_DispMgr.GetCount() ? m_DispMgr.GetSel() : -1;
    s.nBatch = m_ImgBatch.GetCount();
    s.nBatchSel = m_ImgBatch.GetSel();
    s.nDepth = m_Img3D.IsEmpty() ? 0 : m_Img3D.Depth();
    s.nSlice = m_nSlice;
    s.bInput = m_Input.IsPending();
    s.bPicked = m_pVYApp->IsFrameSelected(this);
    s.dCanvasWidth = m_DispMgr.GetCanvWidth();
    s.dCanvasHeight = m_DispMgr.GetCanvHeight();
    // With no shape selected, the cast of the null pointer is null too, and the answer is false.
    s.bSelectedGroup = dynamic_cast<const QOR::CGroupDisp*>(m_DispMgr.GetSelPtr()) != nullptr;
    s.bAcquiring = !m_pVYApp->m_AcqInfo.strGroup.empty();   // the acquisition name of the record
    return s;
}

void CVYFrame::OnUpdateRule(wxUpdateUIEvent& event)
{
    const SVYItemState state = VYUpdateRule(event.GetId(), UpdateState());
    event.Enable(state.enable);
    // A negative value means that the rule has no say about a check mark, and Check isn't called.
    // Zero clears the mark, anything above sets it.
    if (state.check >= 0)
        event.Check(state.check != 0);
}

// Puts the same query to the window that wxWidgets would send for a menu, so keys and menus follow
// one set of rules. The window names itself as the origin to pass IsCommandSurface. If nobody
// answers, or the answer sets no enabled state, the command counts as enabled.
bool CVYFrame::IsCommandEnabled(int id)
{
    wxUpdateUIEvent query(id);
    query.SetEventObject(this);
    if (!ProcessWindowEventLocally(query))
        return true;
    return !query.GetSetEnabled() || query.GetEnabled();
}

// Handles the keys collected by SetupMenu. True means that the key belongs to a command and is
// used up, even when nothing was started; false leaves it to the caller.
bool CVYFrame::ProcessKeyAccelerator(const wxKeyEvent& event)
{
    if (event.ControlDown() || event.AltDown() || event.RawControlDown())
        return false;
    int key = event.GetKeyCode();
    // Letters are compared in upper case on both sides: 'a' (97) minus 32 gives 'A' (65). Shift is
    // compared separately and must match exactly.
    if (key >= 'a' && key <= 'z')
        key -= 'a' - 'A';
    for (const wxAcceleratorEntry& entry : m_vKeyAccel) {
        int accelKey = entry.GetKeyCode();
        if (accelKey >= 'a' && accelKey <= 'z')
            accelKey -= 'a' - 'A';
        const bool shift = (entry.GetFlags() & wxACCEL_SHIFT) != 0;
        if (accelKey != key || shift != event.ShiftDown())
            continue;
        // The key of a disabled command is still used up, so it can't trigger something else.
        if (!IsCommandEnabled(entry.GetCommand()))
            return true;
        // Queued and not called directly, so the command starts after the key event has been dealt
        // with. It arrives as a menu event and takes the usual way through OnCommand. wxQueueEvent
        // takes ownership of the new event.
        wxQueueEvent(GetEventHandler(), new wxCommandEvent(wxEVT_MENU, entry.GetCommand()));
        return true;
    }
    return false;
}

// The document.

bool CVYFrame::IsEmpty() const
{
    // A volume isn't considered here; callers for whom it matters test m_Img3D as well.
    return m_FltImg.IsEmpty() && m_DispMgr.GetCount() == 0 && m_ImgBatch.GetCount() == 0;
}

bool CVYFrame::HasCanvas() const
{
    // Uses the rounded size, as the bounds in CreatePoint and CreateRect do, so a canvas that
    // rounds to zero accepts no input.
    return VYRounded(m_DispMgr.GetCanvWidth()) >= 1 && VYRounded(m_DispMgr.GetCanvHeight()) >= 1;
}

// Loads the selected entry into the image and drawing. An entry that can't be read is reported,
// taken out of the batch and followed by another try, so the loop ends with a readable entry or an
// empty batch.
void CVYFrame::ShowBatchEntry()
{
    while (m_ImgBatch.GetCount() > 0) {
        CReadReport report;
        const bool read = m_ImgBatch.GetFltImg(&m_FltImg, &m_DispMgr, nullptr) != 0;
        if (report.Log(read, m_pVYApp->m_Text[kVYTextFailedOpen], m_ImgBatch.GetFullName()))
            m_pApp->ShowLogWindow();
        if (read) {
            SetTitle(m_ImgBatch.GetFullName());
            m_bSliceTitle = false;
            // Remembered as the window reports it, because DocumentName later compares it with
            // GetTitle to recognise a title that includes a file extension.
            m_strEntryTitle = GetTitle();
            m_strFileFolder = wxFileName(m_ImgBatch.GetFullPath()).GetPath();
            MarkSaved();
            return;
        }
        m_ImgBatch.Clear(m_ImgBatch.GetSel());
    }
}

void CVYFrame::ShowSlice()
{
    // Expects a volume, which UpdateDisp has checked. The slice is limited at the top first and
    // then at the bottom: with depth 5, slice 7 becomes 4 and slice -1 becomes 0.
    const int depth = m_Img3D.Depth();
    if (m_nSlice >= depth)
        m_nSlice = depth - 1;
    if (m_nSlice < 0)
        m_nSlice = 0;
    // The flag travels by pointer and belongs to the title: code that sets a plain title clears
    // it, so that the next slice title starts from the bare name.
    SetTitle(VYSliceTitle(GetTitle(), m_nSlice, &m_bSliceTitle));
    m_FltImg.CopyXYSliceIn3D(m_Img3D, m_nSlice);
    // Only the image fingerprint is renewed. Browsing slices replaces the image and must not count
    // as a change, whereas shapes drawn on the window are still unsaved.
    m_nSavedImage = VYImageFingerprint(m_FltImg);
}

// Brings the window up to date after a change. Mode 0 only redraws, 1 says that pixel values were
// edited, 2 loads the selected batch entry, and 3 loads the current slice. The loading comes
// first, because canvas size, view and statistics all depend on the image it leaves.
void CVYFrame::UpdateDisp(bool resetView, int mode)
{
    // A new image (batch entry, volume slice, camera frame) closes the threshold dialog untouched.
    if (mode >= 2)
        CloseDlg_Thre();
    if (mode == 1)
        m_FltImg.FloatDataChanged();
    else if (mode == 2 && m_ImgBatch.GetCount() > 0)
        ShowBatchEntry();
    else if (mode == 3 && !m_Img3D.IsEmpty())
        ShowSlice();

    if (!m_FltImg.IsEmpty()) {
        m_DispMgr.SetCanvSize(m_FltImg.Width(), m_FltImg.Height());
    } else if (m_DispMgr.GetCount() == 0 && m_ImgBatch.GetCount() == 0) {
        // A window emptied down to its canvas size loses its title. One that still has a canvas
        // keeps its title, and only the readout fields 1 to 3 are cleared; field 0 belongs to the
        // menu help.
        if (VYRounded(m_DispMgr.GetCanvWidth()) == 0) {
            SetTitle(wxEmptyString);
            m_bSliceTitle = false;
        }
        for (int field = 1; field < 4; ++field)
            SetStatusText(wxEmptyString, field);
    }
    if (m_pView)
        m_pView->UpdateDisp(resetView);

    // New pixel values make the numbers of a measuring line or rectangle stale, so they are
    // computed again. Only the first such shape found is served. Mode 0 leaves the pixels alone
    // and needs none of this.
    if (mode > 0) {
        for (int i = 0; i < m_DispMgr.GetCount(); ++i) {
            QOR::CShape* shape = m_DispMgr.GetPtr(i);
            if (auto* line = dynamic_cast<QOR::CLineStat*>(shape)) {
                line->GetLineStatistics(nullptr);
                break;
            }
            if (auto* rect = dynamic_cast<QOR::CRectStat*>(shape)) {
                rect->GetRectStatistics(nullptr);
                break;
            }
        }
    }
}

// The batch comes first: an index that fits it selects an entry even if a volume is loaded.
// Otherwise the index is taken as a slice, and ShowSlice brings it into range.
void CVYFrame::GotoThisImage(int index)
{
    if (index >= 0 && index < m_ImgBatch.GetCount()) {
        m_ImgBatch.SetSel(index);
        UpdateDisp(false, 2);
    } else if (!m_Img3D.IsEmpty()) {
        m_nSlice = index;
        UpdateDisp(false, 3);
    }
}

// Each volume gets a window at once, while all other files are collected into one batch for a
// single window. Dropping a.im3, b.png and c.png on an empty window puts the volume here and opens
// a second window with a batch of two.
bool CVYFrame::OnDropFiles(const wxArrayString& names)
{
    QOR::CImgBatch batch;
    // Evaluated anew at each use, because a volume loaded a moment ago makes this window
    // unavailable for the next one.
    auto target = [this]() -> CVYFrame* {
        if (IsEmpty() && m_Img3D.IsEmpty())
            return this;
        return m_pVYApp->CreateFrame(wxEmptyString, 0, 0, 0);
    };
    for (const wxString& path : names) {
        const wxFileName file(path);
        const wxString ext = file.GetExt();
        QOR::CImg3D<unsigned char> volume;
        if (!ext.IsSameAs("im3", false) && !ext.IsSameAs("sw", false)) {
            batch.Add(path);
            continue;
        }
        CReadReport report;
        const bool read = ReadVolumeFile(path, ext, &volume);
        if (report.Log(read, m_pVYApp->m_Text[kVYTextFailedOpen], path))
            m_pApp->ShowLogWindow();
        if (!read)
            continue;
        CVYFrame* frame = target();
        if (!frame)
            return false;
        frame->m_Img3D.Swap(volume);
        frame->SetNormalizedDisplay(0, 255);
        frame->m_nSlice = 0;
        // Flag, title and folder are set before UpdateDisp, since ShowSlice builds the slice title
        // from the title it finds.
        frame->m_bSliceTitle = false;
        frame->SetTitle(file.GetName());
        frame->m_strFileFolder = file.GetPath();
        frame->UpdateDisp(true, 3);
    }
    if (batch.GetCount() > 0) {
        CVYFrame* frame = target();
        if (!frame)
            return false;
        // Mode 2 loads the selected entry through ShowBatchEntry, which also sets the title and
        // folder and calls MarkSaved.
        frame->m_ImgBatch = batch;
        frame->UpdateDisp(true, 2);
    }
    return true;
}

// There are two ways to succeed. A true result with a folder means that the results go there; a
// true result with an empty folder means that the user agreed to overwrite. False means that the
// user backed out, so callers must test the result before the folder.
bool CVYFrame::SelectExportFolder(const wxString& caption, wxString* folder)
{
    folder->clear();
    const wxString* texts = m_pVYApp->m_Text;
    if (ShellMessageBox(texts[kVYTextExportSeparate], caption, wxYES_NO | wxICON_QUESTION, this) == wxYES) {
        *folder = VYGetFolder(texts[kVYTextExportFolder], this);
        return !folder->empty();
    }
    if (ShellMessageBox(texts[kVYTextExportOverwrite], caption, wxYES_NO | wxICON_WARNING, this) != wxYES)
        return false;
    // Runs from the last shape to the first, because removing one moves the later ones down and
    // would make a forward loop skip a neighbour. The pending input is told before each removal,
    // while the index still names the shape that goes.
    for (int i = m_DispMgr.GetCount() - 1; i >= 0; --i)
        if (dynamic_cast<QOR::CPtLnStat*>(m_DispMgr.GetPtr(i))) {
            m_Input.OnShapeRemoved(i);
            m_DispMgr.Clear(i);
        }
    return true;
}

bool CVYFrame::PopupShapeMenu()
{
    return m_pShapeMenu && PopupMenu(m_pShapeMenu);
}

void CVYFrame::SetNormalizedDisplay(float low, float high)
{
    m_FltImg.SetDisplayMode(QOR::CFltImg::FixedLimits);
    m_FltImg.SetDisplayLimit(low, high);
}

// Returns the first colour bar of the drawing. The index is written only when one is found, so a
// caller that reads it afterwards presets it.
QOR::CColorbar* CVYFrame::GetColorbarPtr(int* index)
{
    for (int i = 0; i < m_DispMgr.GetCount(); ++i)
        if (auto* bar = dynamic_cast<QOR::CColorbar*>(m_DispMgr.GetPtr(i))) {
            if (index)
                *index = i;
            return bar;
        }
    return nullptr;
}

// Acts only when something has to change: asking for a bar that is already there returns without a
// redraw. Without an image an existing bar is removed even if the call asks to enable it.
void CVYFrame::EnableColorbar(bool enable)
{
    int index = -1;
    QOR::CColorbar* bar = GetColorbarPtr(&index);
    if (enable && !bar && !m_FltImg.IsEmpty()) {
        auto* created = new QOR::CColorbar;
        created->SetColor(QOR::SColor(0, 0, 0));
        created->SetBKColor(QOR::SColor(255, 255, 255));
        created->EnableRotate(false);
        m_DispMgr.Add(created);
    } else if (bar && (!enable || m_FltImg.IsEmpty())) {
        m_Input.OnShapeRemoved(index);
        m_DispMgr.Clear(index);
    } else {
        return;
    }
    // A new bar gets its size, limits and place here. After a removal the call finds no bar and
    // returns at once.
    UpdateColorbar();
    Refresh();
}

void CVYFrame::UpdateColorbar()
{
    const int w = m_FltImg.Width(), h = m_FltImg.Height();
    QOR::CColorbar* bar = GetColorbarPtr(nullptr);
    if (!bar)
        return;
    if (m_FltImg.IsEmpty()) {
        // This removes the bar and enters UpdateColorbar again, which stops because no bar is
        // left. The local pointer must not be used after this call, hence the return.
        EnableColorbar(false);
        return;
    }
    // Sizes follow the image height: 600 rows give a font size of 20 and 180 give 6, while
    // anything lower gets 5.
    const int fontSize = h >= 180 ? h / 30 : 5;
    // The centre is noted before Clear discards the components, so a bar that has been moved stays
    // where it is. A new bar in a 640 x 480 image is centred at (576, 240).
    const QOR::CPt2D<double> centre =
        bar->GetCount() > 0 ? bar->Center() : QOR::CPt2D<double>(0.9 * w, 0.5 * h);
    bar->Clear();
    bar->SetColorTable(m_FltImg.GetColorTable());
    bar->SetFontSize(fontSize);
    float low = 0, high = 0;
    // If the image gives no display limits, the smallest and largest pixel values serve instead.
    // Starting from data[0] relies on the image not being empty, which was tested above.
    if (!m_FltImg.GetDisplayLimit(&low, &high)) {
        const float* data = m_FltImg.Data();
        const size_t n = size_t(w) * size_t(h);
        low = high = data[0];
        for (size_t i = 1; i < n; ++i) {
            low = std::min(low, data[i]);
            high = std::max(high, data[i]);
        }
    }
    bar->SetLimit(low, high);
    // Width and height are whole divisions: 480 rows give a bar of 16 by 240. Below 30 rows the
    // width would come out as 0, so a fixed 1 by 15 is used.
    bar->SetSize(h < 30 ? QOR::CSize2D<int>(1, 15) : QOR::CSize2D<int>(h / 30, h / 2));
    bar->PrepareComponents();
    // The rebuilt bar has a centre of its own, known only after PrepareComponents. Moving it by
    // the difference puts it back on the noted centre.
    const QOR::CPt2D<double> now = bar->Center();
    bar->Offset(QOR::CPt2D<double>(centre.x - now.x, centre.y - now.y));
}

// Camera thread (the commands are in VYCamera.cpp). The stop waits, with a time-out, for the
// thread to clear its slot; the thread answers a stop within about 10 ms.

bool CVYFrame::WarnStartCamera()
{
    // True means that no camera runs on this window and the user has been told, so the calling
    // command should give up.
    if (IsCamThreadAlive())
        return false;
    ShellMessageBox(wxGetTranslation("Camera must be started on this frame."),
                    MenuTextPlain(m_pVYApp->m_Text[kVYTextImageAcquisition]), wxOK | wxICON_INFORMATION, this);
    return true;
}

// Acquisition is stopped first when this window is its camera window, and then the thread. The
// single-shot settings at the end are reset whether or not a thread was running.
void CVYFrame::StopCamThread()
{
    if (m_pVYApp->m_AcqInfo.nKind != 0 && m_pVYApp->m_AcqInfo.pCamFrame == this)
        StopAcquisition();
    if (IsCamThreadAlive()) {
        m_bCamStop = true;
        const auto deadline = std::chrono::steady_clock::now() + kCamStopTimeout;
        // Polls once per millisecond and keeps the calling thread from handling events meanwhile,
        // for at most five seconds. The steady clock keeps a change of the system time from
        // stretching or cutting that wait.
        while (IsCamThreadAlive() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (IsCamThreadAlive())
            wxLogError("%s", wxGetTranslation("The camera thread did not stop in time."));
        // Cleared so that a camera started later doesn't find an old stop request.
        m_bCamStop = false;
    }
    m_nSingleCount = 0;
    m_strSingleDir.clear();
    m_strSingleName.clear();
    m_strSingleExt.clear();
}

// Frame selection.

bool CVYFrame::SelectFrames(const wxString* prompts, int n, bool selectAny, bool sameSize, int commandId,
                            std::vector<CVYFrame*>* out)
{
    // Only one selection can be pending at a time. If the frames aren't available yet, the canvas
    // shows a prompt and the command gets false. Once they are, the list is fetched before
    // EndFrameSelection closes the selection it comes from.
    if (m_pVYApp->IsSelecting())
        return false;
    if (!m_pVYApp->RequestFrameSelection(prompts, n, selectAny, sameSize, commandId, this)) {
        m_pView->SetMessage(m_pVYApp->m_Text[kVYTextSelectImages]);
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

// Only takes the prompt off this window's canvas; the selection itself is kept by m_pVYApp.
void CVYFrame::EndFrameSelection()
{
    if (m_pView)
        m_pView->SetMessage(wxEmptyString);
}

// Two-pass shape input.

bool CVYFrame::InputReady(int id, const wxString& prompt, CVYShapeInput::EKind kind, bool remove, bool closed,
                          QOR::CPolyDisp::ECreateMode mode)
{
    // On a command's first pass Collect finds no finished shape, so the input is started, the
    // prompt is shown and false sends the command away. When the command runs again with the same
    // id and kind, Collect succeeds and m_Input.Index() names the drawn shape.
    if (!HasCanvas())
        return false;
    if (m_Input.Collect(m_DispMgr, kind, id))
        return true;
    // An earlier input is ended before the new one starts. Whether that took a shape away is
    // remembered, so that the redraw can wait until the new input is in place.
    const bool removed = m_Input.End(&m_DispMgr);
    m_pView->SetMessage(prompt);
    m_Input.Start(&m_DispMgr, this, kind, id, remove, closed, mode);
    // The canvas takes the keys, so that Escape reaches it.
    m_pView->SetFocus();
    if (removed)
        UpdateDisp(false, 0);
    return false;
}

bool CVYFrame::CreatePoint(int id, const wxString& prompt, QOR::CPt2D<int>* out, bool remove)
{
    if (!InputReady(id, prompt, CVYShapeInput::Point, remove))
        return false;
    m_DispMgr.GetPoint(m_Input.Index(), out);
    // The upper bounds are exclusive: on a canvas 640 wide, x may run from 0 to 639. A point
    // outside ends the input, so running the command again starts a fresh one instead of
    // collecting the same point.
    if (out->x >= 0 && out->x < VYRounded(m_DispMgr.GetCanvWidth()) && out->y >= 0 &&
        out->y < VYRounded(m_DispMgr.GetCanvHeight()))
        return true;
    ShellMessageBox(wxGetTranslation("Point out of image region."), m_pVYApp->m_Text[kVYTextInputPoint],
                    wxOK | wxICON_ERROR, this);
    EndCreateShape();
    return false;
}

bool CVYFrame::CreatePoint(int id, const wxString& prompt, QOR::CPt2D<double>* out, bool remove)
{
    // The index is valid only after InputReady has returned true, and the && keeps that order; the
    // other one-line methods below depend on it too. Unlike the integer version, this one accepts
    // points outside the canvas.
    return InputReady(id, prompt, CVYShapeInput::Point, remove) && m_DispMgr.GetPoint(m_Input.Index(), out);
}

bool CVYFrame::CreateLine(int id, const wxString& prompt, QOR::CLine2D<double>* out, bool remove)
{
    return InputReady(id, prompt, CVYShapeInput::Line, remove) && m_DispMgr.GetLine(m_Input.Index(), out);
}

bool CVYFrame::CreateRect(int id, const wxString& prompt, QOR::CRect<int>* out, bool remove)
{
    if (!InputReady(id, prompt, CVYShapeInput::Rect, remove))
        return false;
    QOR::CRect<int> r;
    m_DispMgr.GetRect(m_Input.Index(), &r);
    // The rectangle is cut to the canvas: on a width of 640, the span -10 to 50 becomes 0 to 50.
    // One from 700 to 800 ends up with left 700 and right 640 and is rejected as empty. The
    // caller's rectangle is written only if something is left.
    r.left = std::max(r.left, 0);
    r.top = std::max(r.top, 0);
    r.right = std::min(r.right, VYRounded(m_DispMgr.GetCanvWidth()));
    r.bottom = std::min(r.bottom, VYRounded(m_DispMgr.GetCanvHeight()));
    if (r.left < r.right && r.top < r.bottom) {
        *out = r;
        return true;
    }
    ShellMessageBox(wxGetTranslation("Rect region is empty."), m_pVYApp->m_Text[kVYTextInputRect],
                    wxOK | wxICON_ERROR, this);
    EndCreateShape();
    return false;
}

bool CVYFrame::CreateRect(int id, const wxString& prompt, QOR::CRect<double>* out, bool remove)
{
    return InputReady(id, prompt, CVYShapeInput::Rect, remove) && m_DispMgr.GetRect(m_Input.Index(), out);
}

bool CVYFrame::CreateFan(int id, const wxString& prompt, QOR::CFan<double>* out, bool remove)
{
    return InputReady(id, prompt, CVYShapeInput::Fan, remove) && m_DispMgr.GetFan(m_Input.Index(), out);
}

bool CVYFrame::CreateCircle(int id, const wxString& prompt, QOR::CCircle<double>* out, bool remove)
{
    return InputReady(id, prompt, CVYShapeInput::Circle, remove) && m_DispMgr.GetCircle(m_Input.Index(), out);
}

bool CVYFrame::CreatePolygon(int id, const wxString& prompt, QOR::CPoly2D<double>* out, bool remove, bool closed,
                             QOR::CPolyDisp::ECreateMode mode)
{
    return InputReady(id, prompt, CVYShapeInput::Polygon, remove, closed, mode) &&
           m_DispMgr.GetPolygon(m_Input.Index(), out);
}

bool CVYFrame::CreateNCSpl(int id, const wxString& prompt, QOR::CNCSpl<double>* out, bool remove)
{
    return InputReady(id, prompt, CVYShapeInput::NCSpl, remove) && m_DispMgr.GetNCSpl(m_Input.Index(), out);
}

// Gives false and changes nothing when there was no input to cancel, so the caller can tell
// whether the request had an effect.
bool CVYFrame::CancelShapeInput()
{
    if (!m_Input.Cancel(&m_DispMgr))
        return false;
    if (m_pView)
        m_pView->SetMessage(wxEmptyString);
    UpdateDisp(false, 0);
    return true;
}

// Finishes an input after use or after a rejected shape. The prompt goes in any case; the redraw
// is needed only if End reports a removal.
void CVYFrame::EndCreateShape()
{
    if (m_pView)
        m_pView->SetMessage(wxEmptyString);
    if (m_Input.End(&m_DispMgr))
        UpdateDisp(false, 0);
}

// Lifetime.

int CVYFrame::TransientShape() const
{
    // Names the shape of a pending input that is flagged for removal, or -1 if there is none. Both
    // drawing fingerprints are taken with it, so such a helper shape is treated alike when marking
    // and when comparing.
    return m_Input.IsPending() && m_Input.RemoveFlag() ? m_Input.Index() : -1;
}

bool CVYFrame::IsModified() const
{
    // Without an image or shapes File > Save has nothing to write.
    if (m_FltImg.IsEmpty() && m_DispMgr.GetCount() == 0)
        return false;
    // Compares content and keeps no "changed" flag, so a window whose image and drawing return to
    // the saved state counts as unmodified again. The volume itself isn't compared, only the slice
    // held in the image.
    return VYImageFingerprint(m_FltImg) != m_nSavedImage ||
           VYDrawingFingerprint(m_DispMgr, TransientShape()) != m_nSavedDrawing;
}

// Makes the present content the reference for IsModified. Both fingerprints must be taken after
// the content is complete.
void CVYFrame::MarkSaved()
{
    m_nSavedImage = VYImageFingerprint(m_FltImg);
    m_nSavedDrawing = VYDrawingFingerprint(m_DispMgr, TransientShape());
}

// True means that the content may go: it was unchanged, was saved, or the user chose to drop it.
// When the close can't be stopped the question has no Cancel button.
bool CVYFrame::ConfirmDiscard(bool canCancel)
{
    if (!IsModified())
        return true;
    long style = wxYES_NO | wxICON_QUESTION;
    if (canCancel)
        style |= wxCANCEL;
    const wxString title = GetTitle().empty() ? m_pApp->AppName() : GetTitle();
    const int answer = ShellMessageBox(
        wxGetTranslation("The image or drawing of this window has not been saved.\n\nSave it before it is closed?"),
        title, style, this);
    if (answer == wxCANCEL)
        return false;
    if (answer == wxNO)
        return true;
    // Without a file, or with a failed save, the window stays unless the close cannot wait.
    return SaveDocument(Caption(kVYSaveCommand)) || !canCancel;
}

// A window that takes part in a pending frame selection may neither close nor be emptied.
bool CVYFrame::RefuseWhileSelected()
{
    if (!m_pVYApp->IsFrameSelected(this))
        return false;
    ShellMessageBox(m_pVYApp->m_Text[kVYTextSelectedClose], m_pVYApp->m_Text[kVYTextImageSelection],
                    wxOK | wxICON_WARNING, this);
    return true;
}

// A window in a pending selection refuses a close it may veto; a forced close (session end)
// cancels the selection and closes. A changed image or drawing is offered for saving first.
void CVYFrame::OnClose(wxCloseEvent& event)
{
    // Checked before the question about saving, so nobody is asked to save a window that then
    // refuses to close.
    if (m_pVYApp->IsFrameSelected(this)) {
        if (event.CanVeto()) {
            RefuseWhileSelected();
            event.Veto();
            return;
        }
        m_pVYApp->EndFrameSelection();
    }
    // A close that cannot be vetoed (session end) closes whatever the question was answered.
    if (!ConfirmDiscard(event.CanVeto()) && event.CanVeto()) {
        event.Veto();
        return;
    }
    // The acquisition record points to this window, as camera or projector frame, so acquisition
    // has to end while the window still exists. The same goes for the camera thread below. Only
    // then is the window taken off the list and destroyed; wxWidgets delays the deletion itself
    // until pending events are done.
    if (m_pVYApp->m_AcqInfo.pCamFrame == this || m_pVYApp->m_AcqInfo.pProjFrame == this)
        StopAcquisition();
    m_DispMgr.AttachDlg(nullptr);
    StopCamThread();
    m_pVYApp->RemoveFrameFromList(this);
    Destroy();
}

// Empties the window; the window stays open.
void CVYFrame::OnFileClose(wxCommandEvent&)
{
    // The selection is tested first, and the || then skips the question about saving.
    if (RefuseWhileSelected() || !ConfirmDiscard(true))
        return;
    if (m_pVYApp->m_AcqInfo.nKind != 0 &&
        (m_pVYApp->m_AcqInfo.pCamFrame == this || m_pVYApp->m_AcqInfo.pProjFrame == this))
        StopAcquisition();
    m_pView->SetMessage(wxEmptyString);
    // The dialog, the pending input and the panel go before the data they work with is freed.
    CloseDlg_Thre();
    m_Input.Reset();
    ClosePanel_CL();
    m_FltImg.Free();
    // A volume leaves fixed limits of 0 to 255 behind; without this the next image would be shown
    // with them.
    m_FltImg.SetDisplayMode(QOR::CFltImg::Linear);
    m_DispMgr.Clear(-1);
    m_ImgBatch.Clear(-1);
    m_Img3D.Free();
    m_nSlice = 0;
    m_bSliceTitle = false;
    m_dMandeLeft = m_dMandeTop = m_dMandeRight = m_dMandeBottom = 0;
    // The zero size also makes UpdateDisp clear the title, which it does only for an empty window
    // without a canvas.
    m_DispMgr.SetCanvSize(0, 0);
    m_DispMgr.SetCanvColor(255, 255, 255);
    // IsModified ignores an empty window, but whatever is put into it later is compared with this
    // state.
    MarkSaved();
    UpdateDisp(false, 0);
}

// An empty window isn't kept after the switch. The unforced Close leaves OnClose free to veto, for
// instance during a frame selection.
void CVYFrame::OnFile2D3D(wxCommandEvent&)
{
    m_pApp->Toggle(true);
    if (IsEmpty() && m_Img3D.IsEmpty())
        Close(false);
}

void CVYFrame::OnFileExit(wxCommandEvent& event)
{
    if (event.GetId() == EVYCmd::FileExitAll)
        m_pApp->ExitAll();
    else if (event.GetId() == wxID_EXIT)
        Close(false);  // a window in a pending selection refuses; a session end still closes it
}

void CVYFrame::OnViewLog(wxCommandEvent&)
{
    m_pApp->ShowLogWindow();
}

void CVYFrame::OnHelpLanguage(wxCommandEvent&)
{
    m_pApp->ChooseLanguage(this);
}

// Sets the title through the base class and then refreshes the shown name. Calling
// wxFrame::SetTitle directly would leave that name out of date.
void CVYFrame::SetTitle(const wxString& title)
{
    wxFrame::SetTitle(title);
    ShowWindowName(this);
}

void CVYFrame::OnLanguageChanged()
{
    ShowWindowName(this);
    if (m_pPanelCL)
        m_pPanelCL->Retranslate();
    // The shape dialog is made anew in the new language; the threshold dialog takes it in place.
    if (m_pDlgShape) {
        // Remade returns the dialog that takes the old one's place, so the pointer must be
        // replaced before the title is set.
        m_pDlgShape = m_pDlgShape->Remade();
        m_pDlgShape->SetTitle(Caption(EVYCmd::DrawSelProp));
    }
    if (m_pDlgThre)
        m_pDlgThre->Retranslate();
    // The measuring tools' texts drawn on the image are made anew in the new language.
    for (int i = 0; i < m_DispMgr.GetCount(); ++i) {
        QOR::CShape* shape = m_DispMgr.GetPtr(i);
        if (auto* point = dynamic_cast<QOR::CPtLnStat*>(shape))
            point->RetranslateInfo();
        else if (auto* line = dynamic_cast<QOR::CLineStat*>(shape))
            line->RetranslateInfo();
        else if (auto* rect = dynamic_cast<QOR::CRectStat*>(shape))
            rect->RetranslateInfo();
    }
    if (m_pView)
        m_pView->Refresh();
    // The previews' cells still loading say so in the new language (their titles name entries).
    for (wxWindow* child : GetChildren())
        if (auto* preview = dynamic_cast<CPreviewFrame*>(child); preview && !preview->IsBeingDeleted())
            preview->GetView()->Refresh();
}

// Can be called at any time, as UpdateDisp does for each new image: the pointer is cleared after
// Destroy, so a second call finds nothing to do.
void CVYFrame::CloseDlg_Thre()
{
    if (!m_pDlgThre)
        return;
    m_pDlgThre->Destroy();
    m_pDlgThre = nullptr;
}

void CVYFrame::OnHelpAbout(wxCommandEvent&)
{
    // The dialog can live on the stack because ShowModal returns only once it has been closed.
    Dlg_About dialog(this, VYLogoBitmap(), m_pApp->AppName());
    dialog.ShowModal();
}
