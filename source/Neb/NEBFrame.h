#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <wx/dnd.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/string.h>

#include "Figure/NebFile.h"
#include "Foundation/Records.h"
#include "Geom2D/Circle.h"
#include "Geom2D/Line2D.h"
#include "Geom2D/NCSpl.h"
#include "Geom2D/Poly2D.h"
#include "Geom2D/Pt2D.h"
#include "Geom2D/Rect.h"
#include "Image/Img2D.h"
#include "Scene/Axis.h"
#include "Shape/DispMgr.h"
#include "Shape/PolyDisp.h"

class CXAApp;
class CNEBApp;
class CSaveReport;
class CNEBView;
class CNEBFrame;
class CNebJob;
class Dlg_Volume;
class Panel_LP;
class Panel_PM;
class Panel_SP;
class Panel_WO;
class wxMenu;
class wxScrollEvent;
class wxSlider;
class wxScrolledWindow;
class wxSizer;
class wxSplitterWindow;
class wxStaticText;

namespace QOR {
class CColorbar;
class CLegend;
class Dlg_Shape;
template <class T> class CMesh;
}  // namespace QOR


// The window's file drop target: every dropped regular file goes to a batch list.
class CNebDropTarget : public wxFileDropTarget {
public:
    explicit CNebDropTarget(CNEBFrame* frame) : m_pFrame(frame) {}
    bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& names) override;

private:
    CNEBFrame* m_pFrame;  // not owned
};

// The top-level window of the NEB application. It is built by CNEBApp::CreateFrame only, which
// also registers it. The window owns its figure document, the overlay of 2D shapes drawn over
// the scene and its batch list; its menus, toolbar, status bar and a splitter with the GL canvas
// belong to the toolkit's window tree. Commands reach it through the command table of
// NebMenus.h, bound to the handlers the window has.
class CNEBFrame : public wxFrame {
public:
    CNEBFrame();
    ~CNEBFrame() override;

    CXAApp* m_pApp = nullptr;
    CNEBApp* m_pNebApp = nullptr;
    wxSplitterWindow* m_pSplitter = nullptr;
    CNEBView* m_pView = nullptr;
    Dlg_Volume* m_pDlgVolume = nullptr;  // the modeless volume colour-map dialog while it is open
    Panel_SP* m_pPanelSP = nullptr;      // the mesh split panel while it is open
    QOR::Dlg_Shape* m_pDlgShape = nullptr;  // the shape property dialog once used; a child window
    Panel_WO* m_pPanelWO = nullptr;      // the fabrication panel while it is open
    Panel_LP* m_pPanelLP = nullptr;      // the lithophane panel while it is open
    Panel_PM* m_pPanelPM = nullptr;      // the photo-magic panel while it is open
    wxMenu* m_pShapeMenu = nullptr;  // pop-up menu of the selected overlay shapes; owned
    wxSlider* m_pSliderObject = nullptr;
    wxStaticText* m_pObjectName = nullptr;
    QOR::CNebFile m_NebFile;
    QOR::CAxis m_Axis;  // the scene built from m_NebFile
    QOR::CDispMgr m_DispMgr;
    int m_nBatchIdx = -1;            // current batch entry, -1 none
    std::vector<wxString> m_vBatch;  // full paths of the batch files
    bool m_bRemoveInputShape = true;
    int m_nInputShape = -1;  // overlay shape of a pending two-pass input, -1 none
    // Background and axis colours of the document while object highlighting is on.
    float m_fBKColorSave[3] = {0, 0, 0};
    float m_fAxisColorSave[3] = {0, 0, 0};
    // The document holds changes that no file has, whatever their fingerprint says: set by the
    // data hand-over and the commands that make figures, cleared by a file read or a successful
    // save (SetModified(false)).
    bool m_bModified = false;
    // The folder of the file the window shows, where its Save and Export dialogs start; empty for
    // figures the program made.
    wxString m_strFileFolder;

    // Whether the window has a handler of that name (the command table's handler column).
    static bool HasHandler(const char* name);

    // ---- construction, settings and refresh ----
    // The window's three keys of the settings file; see NebSetting.h.
    bool ReadSetting();
    void SaveSetting();
    // Builds or rebuilds the menu bar and the shape pop-up menu from the current NEB texts.
    void SetupMenu();
    // Builds or rebuilds the toolbar; keeps the object slider's state and the label's text.
    void SetupToolBar();
    // After a language switch, once the menus are rebuilt: the side panel and the shape dialog are
    // made anew in the new language, the volume dialog takes it in place, each keeping its values
    // (the window's layout direction follows in CXAApp).
    void OnLanguageChanged();
    // The title, and the translated placeholder in the title bar while it is empty.
    void SetTitle(const wxString& title) override;
    // The status bar's view angles, " Viewing angle: x, y, z" in the current language.
    wxString ViewAngleStatus();
    // Shows the receiver state on tool FileSetDataRec: icon and both help texts.
    void SetReceiverTool(bool receiver);
    // Refreshes the window after a change of its content: status text, highlight check, scene,
    // mouse mode, repaint. Mode 1 first re-opens the current batch entry.
    void UpdateDisp(int mode);
    // A repaint of the window asked for by the program may follow a change of the scene: the 3D
    // view renders it anew instead of painting its kept frame.
    void Refresh(bool eraseBackground = true, const wxRect* rect = nullptr) override;
    // True while the window holds no figure and no overlay shape.
    bool IsEmpty() const { return m_NebFile.NebCount() == 0 && m_DispMgr.GetCount() == 0; }
    // The window holds figures and either was marked modified or differs from what it held at
    // its last read, save or SetModified(false) in anything its figure file keeps (figures,
    // styles, settings, 2D shapes; see NebFingerprint.h). A window of 2D shapes alone has no
    // figure file to keep them in.
    bool IsModified() const;
    // true marks the window modified; false takes what it holds now as saved.
    void SetModified(bool modified);

    // ---- document input and output ----
    // Figures from headers and raw blocks, or figure 0 from typed arrays (the hand-over).
    bool Read(QOR::SNebHeader* headers, void** data, int n, bool update);
    template <class X, class Y, class Z>
    bool Read(QOR::ENebType type, const X* x, int nx, const Y* y, int ny, const Z* z, int nz,
              const QOR::SColor* colors, int nc, bool update);
    // A text in the figure command language; with apply the window takes the view it sets.
    bool ReadCmd(const std::string& text, bool apply);
    // Opens a file by its extension into this window, or into a new window when newWindow is set
    // and this window is not empty. A file that cannot be read, or whose kind is unknown, is
    // logged and leaves every window as it was.
    bool ReadFile(const wxString& path, bool newWindow);
    // Opens batch entry i; entries that fail are removed and the neighbour tried. The index
    // opened, or -1 when the list ran empty.
    int ReadBatchFile(int i, bool newWindow);
    // The dropped names go to a batch list (this window's when empty, else a new window's).
    bool OnDropFiles(const wxArrayString& names);
    // Writes the figure text file (extension "nbs") and appends the overlay shapes. A failure
    // is said in *failure (the file and the writers' reasons, one a line) when it is given, else
    // in the log window, which is shown. SaveFile is the same with the result.
    void Save(const wxString& path);
    bool SaveFile(const wxString& path, wxString* failure = nullptr);
    // SaveFile within a save the user can cancel: a failure goes to the log window, which is
    // shown, unless the job was cancelled (the file under way was stopped, not refused).
    bool SaveFile(const wxString& path, const CNebJob& job);
    // The save the user asked for (File > Save, the question before a close): a failure is shown
    // in an error box that names the file and the reason, and the window stays unsaved.
    bool SaveFigureFile(const wxString& path);
    // The points of every figure as a point-cloud text file; a failure as for SaveFile.
    bool SavePtc(const wxString& path, wxString* failure = nullptr);
    // The canvas as a DXF drawing.
    void SaveDXF(const wxString& path);
    // The writers of File > Export, shared with Batch > Export: the canvas as a picture (bmp,
    // jpg with quality 0 .. 100 or -1 for the default, png, tif), a DXF or EPS drawing, or the
    // scene as an OBJ or binary STL file, at path as given. A failure as for SaveFile, except a
    // scene without triangles for STL, which sets *noSTL. False when nothing was written.
    bool WriteExport(const wxString& format, const wxString& path, long quality, bool* noSTL,
                     wxString* failure = nullptr);
    // The error box of a save the user asked for: the failure text under the caption.
    void ShowSaveFailure(const wxString& failure, const wxString& caption);
    // The canvas drawn once more, read from the back buffer right after rendering: as an RGB
    // picture (top row first), or its depth buffer as 16-bit values.
    void CopyColorBuffer(wxImage* picture);
    void CopyDepthBuffer(QOR::CImg2D<unsigned short>* image);
    // Every figure merged into one triangle mesh; a message box and false when there is none.
    bool GetMesh(QOR::CMesh<float>* mesh);
    // True when every overlay shape is a colour bar or a legend, and when there is none.
    bool OnlyHasSpecialShapes() const;
    // Asks for the 4-character edit lock of the document's figures; true for the right one.
    bool EnterPassword(const wxString& prompt);
    // Asks whether the unsaved changes are saved first: Save (a file chooser, then the save),
    // Discard, or Cancel when canCancel. True when the window may go on and drop its content.
    bool ConfirmDiscard(bool canCancel);

    // ---- batch list ----
    void AddToBatch(const wxString& path);
    void InsertToBatch(int position, const wxString& path);
    void ClearBatch();
    bool WarnEmptyBatch(const wxString& caption);
    bool SelectExportFolder(const wxString& caption, wxString* folder);

    // ---- object highlighting ----
    void BeginHighlight();
    void HighlightObject(bool on);
    void EndHighlight();
    bool IsHighlighting() const;

    // ---- colour bar and legend among the overlay shapes ----
    void EnableColorbar(bool on);
    void EnableLegend(bool on);
    void UpdateColorbar();
    void UpdateLegend();
    void SetColorbarPos(const QOR::CPt2D<float>& position);
    void SetLegendPos(const QOR::CPt2D<float>& position);
    QOR::CColorbar* GetColorbarPtr(int* index);
    QOR::CLegend* GetLegendPtr(int* index);

    // ---- two-pass shape input: false on the first call, true with the drawn geometry ----
    bool CreatePoint(int commandId, const wxString& prompt, QOR::CPt2D<double>* point, bool remove);
    bool CreateLine(int commandId, const wxString& prompt, QOR::CLine2D<double>* line, bool remove);
    bool CreateRect(int commandId, const wxString& prompt, QOR::CRect<double>* rect, bool remove);
    bool CreateFan(int commandId, const wxString& prompt, QOR::CFan<double>* fan, bool remove);
    bool CreateCircle(int commandId, const wxString& prompt, QOR::CCircle<double>* circle, bool remove);
    bool CreatePolygon(int commandId, const wxString& prompt, QOR::CPoly2D<double>* polygon, bool remove,
                       bool closed, QOR::CPolyDisp::ECreateMode mode);
    bool CreateNCSpl(int commandId, const wxString& prompt, QOR::CNCSpl<double>* spline, bool remove);
    void EndCreateShape();
    // Escape on the canvas: the shape still being drawn for a command goes with its prompt, the
    // command not run. False when no input waits for its drawing.
    bool CancelShapeInput();
    void PopupShapeMenu();

    // Two-pass selection of other NEB windows: false on the first call (the canvas then asks
    // the user to click the windows), true with the picks in pick order on the second call.
    bool SelectFrame(const wxString* prompts, int n, int commandId, std::vector<CNEBFrame*>* out);
    // Clears the canvas message; called on the requester when a selection ends.
    void EndFrameSelection();
    void SetMessage(const wxString& text);
    // A canvas message that follows a language switch: source makes its text, now and again
    // after every switch, until another message replaces it.
    void SetMessageSource(std::function<wxString()> source);
    // Takes the overlay grid spacing of the oldest NEB window.
    void UnifyGridSpacing();
    // Destroys the volume colour-map dialog and forgets it; nothing when none is open.
    void CloseDlg_Volume();
    // Rebuilds the scene from the document after a change of its figure list; the canvas's GL
    // context is made current first. Panels rebuild their previews through it.
    void SynScene();

    // ---- the side panel left of the canvas (at most one, of one kind) ----
    // Opens a panel of type TPanel (built as TPanel(splitter, window)) in its slot: nothing when
    // the slot holds one already or the user keeps unsaved figures (the panel's first preview
    // replaces the document); otherwise the hosted panel of another kind is closed, the batch
    // emptied, and the new panel split in left of the canvas with the sash at 150 pixels, the
    // window maximised. keepOnRead: the hand-over (Read) leaves this kind open. The panel, or
    // null when none was opened.
    template <class TPanel>
    TPanel* OpenSidePanel(TPanel** slot, bool keepOnRead = false);
    // Closes the panel of a slot when it is open: its RestoreDisplay where it has one, then it
    // is unsplit and destroyed, the canvas gets the focus and the slot is emptied.
    template <class TPanel>
    void ClosePanel(TPanel** slot);
    // Closes the hosted panel, whatever its kind; nothing when none is open.
    void CloseSidePanel();
    // Opens a mesh panel of type TPanel (built as TPanel(splitter, window, title, mesh)) in its
    // slot: nothing when the slot holds one already; otherwise the panel of another kind is
    // closed, the window's mesh taken (a failure stops here, the other panel stays closed), the
    // batch emptied and the panel split in left of the canvas at 150 pixels, the window
    // maximised. The panel, or null when none was opened.
    template <class TPanel>
    TPanel* OpenMeshPanel(TPanel** slot);
    wxWindow* GetSidePanel() const { return m_pSidePanel; }
    // Makes the window a side panel's controls live on: the scrolled panel's only child, filling
    // it. Rows come and go as choices change; a scroll then moves this one shown window rather
    // than every control, because wxGTK moves hidden children too and GTK answers each of them
    // with a critical message.
    static wxWindow* SidePanelBody(wxScrolledWindow* panel);
    // Lays a side panel out again after its rows (sizer, on the panel's body) were shown or hidden
    // and moves the sash to its new width.
    static void FitSidePanel(wxScrolledWindow* panel, wxSizer* sizer, wxSplitterWindow* splitter);
    // The sliders, spin controls and choices of a side panel (made by then) take the wheel only
    // when they have the focus; over any other the wheel scrolls the panel, as over its labels,
    // so that scrolling through the panel changes no value unnoticed.
    static void KeepWheelForFocus(wxScrolledWindow* panel);
    // Closes the mesh split panel: its display restored, then unsplit and destroyed.
    void ClosePanel_SP();
    void ClosePanel_WO();
    // Closes the lithophane panel: unsplit and destroyed; its preview stays in the document.
    void ClosePanel_LP();
    // Closes the photo-magic panel: unsplit and destroyed, the canvas gets the focus.
    void ClosePanel_PM();

    void OnClose(wxCloseEvent& event);
    void OnSliderObject(wxScrollEvent& event);
    void OnFileNew(wxCommandEvent& event);
    void OnFileOpen(wxCommandEvent& event);
    void OnFileMerge(wxCommandEvent& event);
    void OnFileSetPassword(wxCommandEvent& event);
    void OnUpdateFileSetPassword(wxUpdateUIEvent& event);
    void OnFileSave(wxCommandEvent& event);
    void OnUpdateFileSave(wxUpdateUIEvent& event);
    void OnFileClose(wxCommandEvent& event);
    void OnUpdateFileClose(wxUpdateUIEvent& event);
    void OnFile2D3D(wxCommandEvent& event);
    void OnFileSetDataRec(wxCommandEvent& event);
    void OnUpdateFileSetDataRec(wxUpdateUIEvent& event);
    void OnFileExit(wxCommandEvent& event);
    void OnFileCreate(wxCommandEvent& event);
    void OnFileCreateImgTo3D(wxCommandEvent& event);
    void OnFileCreatePhotomagic(wxCommandEvent& event);
    void OnFileImport(wxCommandEvent& event);
    void OnFileImportSTL(wxCommandEvent& event);
    void OnFileExport(wxCommandEvent& event);
    void OnFileExportPtc(wxCommandEvent& event);
    void OnUpdateFileExportPtc(wxUpdateUIEvent& event);
    void OnFileExportRegPtc(wxCommandEvent& event);
    void OnUpdateFileExportRegPtc(wxUpdateUIEvent& event);
    void OnFileMultiview(wxCommandEvent& event);
    void OnUpdateFileMultiview(wxUpdateUIEvent& event);
    void OnBatchLoad(wxCommandEvent& event);
    void OnBatchLoadFolder(wxCommandEvent& event);
    void OnBatchMerge(wxCommandEvent& event);
    void OnBatchExport(wxCommandEvent& event);
    void OnBatchExportPtc(wxCommandEvent& event);
    void OnBatchMeshSimp(wxCommandEvent& event);
    void OnBatchMeshStat(wxCommandEvent& event);
    void OnBatchMeshZeroZ(wxCommandEvent& event);
    void OnBatchMeshMinSupt(wxCommandEvent& event);
    void OnBatchObject(wxCommandEvent& event);
    void OnBatchFileList(wxCommandEvent& event);
    void OnBatchFileRename(wxCommandEvent& event);
    void OnBatchFileDelete(wxCommandEvent& event);
    void OnBatchGoto(wxCommandEvent& event);
    void OnUpdateBatch(wxUpdateUIEvent& event);
    void OnViewLog(wxCommandEvent& event);
    void OnViewZoom(wxCommandEvent& event);
    void OnUpdateViewZoom(wxUpdateUIEvent& event);
    void OnViewMouseCode(wxCommandEvent& event);
    void OnUpdateViewMouseCode(wxUpdateUIEvent& event);
    void OnHelpLanguage(wxCommandEvent& event);
    void OnHelpAbout(wxCommandEvent& event);
    void OnMeshProc(wxCommandEvent& event);
    void OnMeshNesting(wxCommandEvent& event);
    void OnMeshSeparate(wxCommandEvent& event);
    void OnMeshStat(wxCommandEvent& event);
    void OnMeshZeroZ(wxCommandEvent& event);
    void OnMeshBaseRelief(wxCommandEvent& event);
    void OnMeshMinSupt(wxCommandEvent& event);
    void OnUpdateMesh(wxUpdateUIEvent& event);
    void OnMeshSplit(wxCommandEvent& event);
    void OnMeshWexlo(wxCommandEvent& event);
    void OnFileCreateLithophane(wxCommandEvent& event);

    // ---- Edit menu (NebEditCmd.cpp) ----
    void OnEditEnv(wxCommandEvent& event);
    void OnEditBackground(wxCommandEvent& event);
    void OnEditAxisSH(wxCommandEvent& event);
    void OnEditAxisColor(wxCommandEvent& event);
    void OnEditAxisTickFont(wxCommandEvent& event);
    void OnEditAxisProperty(wxCommandEvent& event);
    void OnEditColorbar(wxCommandEvent& event);
    void OnEditLegend(wxCommandEvent& event);
    void OnEditLight(wxCommandEvent& event);
    void OnEditPoint(wxCommandEvent& event);
    void OnEditEdge(wxCommandEvent& event);
    void OnEditSurf(wxCommandEvent& event);
    void OnEditTex(wxCommandEvent& event);
    void OnEditVolume(wxCommandEvent& event);
    void OnEditColorScheme(wxCommandEvent& event);
    void OnEdit3DTextSize(wxCommandEvent& event);
    void OnEditBarwidth(wxCommandEvent& event);
    void OnEditName(wxCommandEvent& event);
    void OnEditSample(wxCommandEvent& event);
    void OnEditTransparency(wxCommandEvent& event);
    void OnUpdateEditAxis(wxUpdateUIEvent& event);
    void OnUpdateEditColorbar(wxUpdateUIEvent& event);
    void OnUpdateEditLegend(wxUpdateUIEvent& event);
    void OnUpdateEditLight(wxUpdateUIEvent& event);
    void OnUpdateEditPoint(wxUpdateUIEvent& event);
    void OnUpdateEditEdge(wxUpdateUIEvent& event);
    void OnUpdateEditSurf(wxUpdateUIEvent& event);
    void OnUpdateEditTex(wxUpdateUIEvent& event);
    void OnUpdateEditVolume(wxUpdateUIEvent& event);
    void OnUpdateEdit3DTextSize(wxUpdateUIEvent& event);
    void OnUpdateEditBarwidth(wxUpdateUIEvent& event);
    void OnUpdateEditOthers(wxUpdateUIEvent& event);
    // ---- View menu (NebViewCmd.cpp) ----
    void OnViewMaximize(wxCommandEvent& event);
    void OnViewFullScreen(wxCommandEvent& event);
    void OnViewSize(wxCommandEvent& event);
    void OnViewViewport(wxCommandEvent& event);
    void OnViewViewingAngle(wxCommandEvent& event);
    void OnViewLightingAngle(wxCommandEvent& event);
    void OnViewResetCoord(wxCommandEvent& event);
    void OnViewCopy(wxCommandEvent& event);
    void OnViewPaste(wxCommandEvent& event);
    void OnUpdateViewMaximize(wxUpdateUIEvent& event);
    void OnUpdateViewFullScreen(wxUpdateUIEvent& event);
    void OnUpdateViewViewingAngle(wxUpdateUIEvent& event);
    void OnUpdateViewLightingAngle(wxUpdateUIEvent& event);
    void OnUpdateViewResetCoord(wxUpdateUIEvent& event);
    void OnUpdateViewPaste(wxUpdateUIEvent& event);
    // The two kinds of pasted content: file names fill a batch list, a numeric text becomes
    // curves through the data-format dialog; both go to a new window when this one is not empty.
    void PasteFileNames(const wxArrayString& names);
    void PasteText(const wxString& text);
    // ---- Object menu (NebObjectCmd.cpp) ----
    void OnObjectSelect(wxCommandEvent& event);
    void OnObjectDelete(wxCommandEvent& event);
    void OnObjectExplode(wxCommandEvent& event);
    void OnObjectMirror(wxCommandEvent& event);
    void OnObjectRescale(wxCommandEvent& event);
    void OnObjectRotate(wxCommandEvent& event);
    void OnObjectTranslate(wxCommandEvent& event);
    void OnObjectAlign(wxCommandEvent& event);
    void OnUpdateObjectSelect(wxUpdateUIEvent& event);
    void OnUpdateObjectDelete(wxUpdateUIEvent& event);
    void OnUpdateObjectExplode(wxUpdateUIEvent& event);
    void OnUpdateObject(wxUpdateUIEvent& event);
    void OnUpdateObjectAlign(wxUpdateUIEvent& event);
    // ---- Help menu (NebHelpCmd.cpp) ----
    void OnHelpMask(wxCommandEvent& event);
    // ---- development tools (NebDevCmd.cpp) ----
    void OnDevTime(wxCommandEvent& event);
    void OnDevPackCb(wxCommandEvent& event);
    void OnDevPtcDist(wxCommandEvent& event);
    void OnDevPatRan(wxCommandEvent& event);
    void OnDevCombine(wxCommandEvent& event);
    void OnDevXML(wxCommandEvent& event);
    void OnDevSphere(wxCommandEvent& event);
    // ---- Draw menu (NebDrawCmd.cpp) ----
    void OnDrawCreate(wxCommandEvent& event);
    void OnDrawImage(wxCommandEvent& event);
    void OnDrawGrid(wxCommandEvent& event);
    void OnDrawGroup(wxCommandEvent& event);
    void OnDrawUngroup(wxCommandEvent& event);
    void OnDrawDelAll(wxCommandEvent& event);
    void OnDrawSel(wxCommandEvent& event);
    void OnDrawSelCopyto(wxCommandEvent& event);
    void OnDrawSelRescale(wxCommandEvent& event);
    void OnDrawSelRotate(wxCommandEvent& event);
    void OnDrawSelProp(wxCommandEvent& event);
    void OnUpdateDrawCreate(wxUpdateUIEvent& event);
    void OnUpdateDrawGroup(wxUpdateUIEvent& event);
    void OnUpdateDrawUngroup(wxUpdateUIEvent& event);
    void OnUpdateDrawDelAll(wxUpdateUIEvent& event);
    void OnUpdateDrawSel(wxUpdateUIEvent& event);

private:
    // The first run of a shape input: the prompt, the remove flag and the keyboard focus.
    void BeginInput(const wxString& prompt, bool remove);
    // The non-template steps of OpenMeshPanel: create builds the panel from the mesh and stores
    // it in its slot, close is the routine that closes it again.
    wxWindow* OpenMeshPanelWith(const std::function<wxWindow*(QOR::CMesh<float>*)>& create,
                                std::function<void()> close);
    // The side-panel host behind OpenSidePanel and ClosePanel.
    bool BeginSidePanel();
    void HostSidePanel(wxWindow* panel, std::function<void()> close, bool keepOnRead);
    void UnhostSidePanel(wxWindow* panel);
    // The window that receives a new document: this one when empty, else a new window.
    CNEBFrame* ReceivingFrame();
    // Gives this window a copy of another's document and overlay, then its stored view state.
    void TakeCopyOf(const CNEBFrame& source);
    // The document's maximised flag, stored size, colour bar and legend applied to the window.
    void RestoreViewState(const QOR::CSize2D<int>& storedSize);

    // Enables, ticks and labels an Edit item by EditItemState (NebEdit.h).
    void ApplyEditItemState(wxUpdateUIEvent& event);

    uint64_t m_nSavedFingerprint = 0;  // NebDocumentFingerprint at the last SetModified(false)
    std::function<wxString()> m_fnMessage;  // makes the canvas message in the current language
    wxWindow* m_pSidePanel = nullptr;           // the hosted panel, whatever its kind
    std::function<void()> m_fnCloseSidePanel;   // closes it as its kind needs
    bool m_bSidePanelKeptOnRead = false;

    // Binds every row of the command table whose handler the window has.
    void BindCommands();
    // Shows the refused-close box while the window takes part in a frame selection.
    bool RefuseWhileSelected();
    // The parts of a read that follow a successful change of the document.
    void AfterRead(bool update);
    // Maximises or sizes the window as its document says.
    void ApplyWindowState();
    // Shows the log window with an error line: text followed by the path.
    void LogFailure(const wxString& text, const wxString& path);
    // A failed save of path: the writers' lines into *failure when it is given, else logged and
    // the log window shown.
    void ReportSaveFailure(CSaveReport* report, const wxString& path, wxString* failure);
    // Refreshes the scene's style from the document (after a change other than the figure list).
    void UpdateScene();
};

template <class TPanel>
TPanel* CNEBFrame::OpenSidePanel(TPanel** slot, bool keepOnRead)
{
    if (*slot || !BeginSidePanel())
        return nullptr;
    TPanel* panel = new TPanel(m_pSplitter, this);
    *slot = panel;
    HostSidePanel(panel, [this, slot]() { ClosePanel(slot); }, keepOnRead);
    return panel;
}

template <class TPanel>
TPanel* CNEBFrame::OpenMeshPanel(TPanel** slot)
{
    if (*slot)
        return nullptr;
    TPanel* made = nullptr;
    OpenMeshPanelWith(
        [this, slot, &made](QOR::CMesh<float>* mesh) -> wxWindow* {
            made = new TPanel(m_pSplitter, this, GetTitle(), mesh);
            *slot = made;
            return made;
        },
        [this, slot]() { ClosePanel(slot); });
    return made;
}

template <class TPanel>
void CNEBFrame::ClosePanel(TPanel** slot)
{
    TPanel* panel = *slot;
    if (!panel)
        return;
    if constexpr (requires(TPanel* p) { p->RestoreDisplay(); })
        panel->RestoreDisplay();
    *slot = nullptr;
    UnhostSidePanel(panel);
}

// The packed 4-character edit lock of an answer: four ASCII letters or digits, the first in the
// lowest byte; false for any other answer.
bool PackFigureLock(const std::string& answer, unsigned* packed);
// The rounded whole degrees of a viewing angle, as the status line shows it.
int ViewAngleDegrees(float radians);
// The alpha of every figure but the highlighted one among n figures.
float HighlightAlpha(int n);
// The file types of the open dialogs of File > Open and Batch > Load.
extern const char kNebOpenWildcard[];
