#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include <wx/accel.h>
#include <wx/dnd.h>
#include <wx/frame.h>
#include <wx/string.h>
#include <wx/thread.h>

#include "Display/FltImg.h"
#include "Geom2D/Circle.h"
#include "Geom2D/Line2D.h"
#include "Geom2D/NCSpl.h"
#include "Geom2D/Poly2D.h"
#include "Geom2D/Pt2D.h"
#include "Image/Img3D.h"
#include "Shape/DispMgr.h"
#include "Shape/ImgBatch.h"
#include "VY/VYBatchLogic.h"
#include "VY/VYLogic.h"

class CXAApp;
class CVYApp;
class CVYView;
class CCamThread;
class Dlg_Thre;
class wxMenu;
class wxSplitterWindow;
class wxBusyInfo;
class Panel_CL;
namespace QOR {
class CColorbar;
class Dlg_Shape;
}


class CVYFrame;

// The file drop target of a VY window: the dropped names go to the window.
class CImgDropTarget : public wxFileDropTarget {
public:
    explicit CImgDropTarget(CVYFrame* frame) : m_pFrame(frame) {}
    bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& names) override;

private:
    CVYFrame* m_pFrame;
};

// The top-level window of the VY application, built by CVYApp::CreateFrame only, which also
// registers it. It owns one document: the displayed float image, the overlay shapes, an image
// batch and an 8-bit volume with its current slice, and shows it on the image canvas in a
// splitter, with a menu bar, a toolbar and a status bar of four fields. Every command id goes
// through the window's command table (VYCommands.h).
class CVYFrame : public wxFrame {
public:
    CVYFrame(const wxString& title, int width, int height, int depth);
    ~CVYFrame() override;

    CXAApp* m_pApp = nullptr;
    CVYApp* m_pVYApp = nullptr;
    wxSplitterWindow* m_pSplitter = nullptr;
    CVYView* m_pView = nullptr;
    QOR::Dlg_Shape* m_pDlgShape = nullptr;  // the shape property dialog, a child window
    Dlg_Thre* m_pDlgThre = nullptr;  // the open threshold dialog, a child window
    wxMenu* m_pShapeMenu = nullptr;  // pop-up menu "Current selection"; owned
    QOR::CFltImg m_FltImg;
    QOR::CDispMgr m_DispMgr;
    QOR::CImgBatch m_ImgBatch;
    QOR::CImg3D<unsigned char> m_Img3D;
    CVYShapeInput m_Input;  // the pending two-pass shape input
    Panel_CL* m_pPanelCL = nullptr;  // the collage panel in the splitter, a child window
    int m_nSlice = 0;       // current volume slice
    bool m_bSliceTitle = false;  // the title ends with the slice number the display update added
    // The folder of the file the window shows, where its Save and Export dialogs start; empty for
    // an image the program made.
    wxString m_strFileFolder;
    // The title the last batch entry shown gave the window: its file name with extension.
    wxString m_strEntryTitle;
    // The last Mandelbrot rendering of this window: its iteration value and the complex-plane
    // rectangle it shows.
    int m_nMandeIter = 0;
    double m_dMandeLeft = 0;
    double m_dMandeTop = 0;
    double m_dMandeRight = 0;
    double m_dMandeBottom = 0;
    // Flags the camera thread polls through pointers.
    std::atomic<bool> m_bCamStop {false};
    std::atomic<bool> m_bCamPause {false};
    // The current series of single camera frames: count, folder, base name and extension.
    int m_nSingleCount = 0;
    wxString m_strSingleDir;
    wxString m_strSingleName;
    wxString m_strSingleExt;
    // The running camera thread, cleared by the thread itself under the lock when it ends.
    CCamThread* m_pCamThread = nullptr;
    // Guards the camera thread's pointer and its hand-over of frames and flags.
    wxCriticalSection m_CamLock;
    // The single-key accelerators of the current menus (letters and digits without Ctrl or Alt),
    // which the canvas hands to the window: the toolkit does not fire them while it has the focus.
    std::vector<wxAcceleratorEntry> m_vKeyAccel;

    // The document.
    QOR::CFltImg& GetImage() { return m_FltImg; }

    // Builds or rebuilds the menu bar and the shape pop-up menu from the current VY texts.
    void SetupMenu();
    // Builds or rebuilds the toolbar.
    void SetupToolBar();
    // After a language switch, once the menus are rebuilt: the collage panel and the shape dialog
    // are made anew in the new language, the threshold dialog takes it in place, each keeping its
    // values, and the multi-image previews repaint (the layout direction follows in CXAApp).
    void OnLanguageChanged();
    // The title, and the translated placeholder in the title bar while it is empty.
    void SetTitle(const wxString& title) override;
    // The display update every command ends with: mode 0 repaint, 1 the floats changed, 2 show
    // the batch's selected entry, 3 show the volume's current slice, 4 a camera frame arrived.
    void UpdateDisp(bool resetView, int mode);
    // True while the image has no pixels, the shape list is empty and the batch has no entry.
    bool IsEmpty() const;
    QOR::CSize2D<int> GetImageSize() const { return QOR::CSize2D<int>(m_FltImg.Width(), m_FltImg.Height()); }
    double GetCanvasWidth() const { return m_DispMgr.GetCanvWidth(); }
    double GetCanvasHeight() const { return m_DispMgr.GetCanvHeight(); }
    // The state the enable rules read.
    SVYUpdateState UpdateState() const;
    // Whether the item id is enabled now, by the window's update handlers.
    bool IsCommandEnabled(int id);
    // Hands a key the canvas does not use to the single-key accelerators; true when one took it.
    bool ProcessKeyAccelerator(const wxKeyEvent& event);

    void GotoThisImage(int index);
    bool OnDropFiles(const wxArrayString& names);
    bool SelectExportFolder(const wxString& caption, wxString* folder);
    bool PopupShapeMenu();
    // Destroys the threshold dialog, when there is one, and forgets it.
    void CloseDlg_Thre();
    // Takes the collage panel out of the splitter and destroys it; nothing without one.
    void ClosePanel_CL();
    void SetNormalizedDisplay(float low, float high);
    QOR::CColorbar* GetColorbarPtr(int* index);
    void EnableColorbar(bool enable);
    void UpdateColorbar();

    // Camera thread (VYCamera.cpp). StartCamThread starts a thread on capture device `device`
    // and stores it in the thread slot; false when it could not be started.
    bool IsCamThreadAlive();
    bool WarnStartCamera();
    bool StartCamThread(int device, int);
    void StopCamThread();
    // File > Camera and the camera event.
    void OnCamera(wxCommandEvent& event);
    void OnFileCameraOnoff(wxCommandEvent& event);
    void OnFileCameraSingle(wxCommandEvent& event);
    void OnFileCameraMultiple(wxCommandEvent& event);
    void OnFileCameraRecord(wxCommandEvent& event);
    void OnFileCameraSubtraction(wxCommandEvent& event);
    void OnFileCameraExpoTime(wxCommandEvent& event);
    void OnFileCameraFramerate(wxCommandEvent& event);
    void OnFileCameraFlip(wxCommandEvent& event);
    void OnFileCameraSquare(wxCommandEvent& event);
    void OnFileCameraFace(wxCommandEvent& event);
    void OnUpdateFileCameraOnoff(wxUpdateUIEvent& event);
    void OnUpdateFileCamera(wxUpdateUIEvent& event);
    // The record and subtract tools in their start or stop look.
    void SetCameraTool(int id, bool stop);
    // Acquisition commands MetroAcqProjector to MetroAcqTimeAve (VYAcqCommands.cpp).
    void OnMetroAcqProjector(wxCommandEvent& event);
    void OnMetroAcqLinearZL(wxCommandEvent& event);
    void OnMetroAcqRotaryNM(wxCommandEvent& event);
    void OnMetroAcqPiezoBJ(wxCommandEvent& event);
    void OnMetroAcqPiezoPJ(wxCommandEvent& event);
    void OnMetroAcqPiezoTL(wxCommandEvent& event);
    void OnMetroAcqAOTF(wxCommandEvent& event);
    void OnMetroAcqProjTraZL(wxCommandEvent& event);
    void OnMetroAcqProjRotNM(wxCommandEvent& event);
    void OnMetroAcqTimeAve(wxCommandEvent& event);

    // Image acquisition (the record is CVYApp::m_AcqInfo). StopAcquisition ends any acquisition,
    // resets the record and closes its port and controller. ImageAcquisition takes the frame now
    // in the window's image: averages, saves under the numbered name, advances the counters and
    // ends the acquisition after its last frame. RunAcquisitionStep runs the step of the running
    // kind when one is due, before the camera frame is taken.
    void StopAcquisition();
    void ImageAcquisition();
    void RunAcquisitionStep();
    void Projector();
    void Proj_Motion();
    // Instrument steps: each moves its instrument to the setting of step nStep.
    void LinearStageZL();
    void RotaryStageNM();
    void PiezoStagePJ();
    void ApplyVoltageTL();
    void ApplyVoltageBJ();
    void AOTF();
    // Sends one voltage to the companion program Quill on the loopback address; false (with a
    // line on standard output) when no connection is made within 1 s.
    static bool SendVoltageTL(float voltage);
    // Device-control commands MetroDCLinearZL to MetroDCAOTF.
    void OnMetroDCLinearZL(wxCommandEvent& event);
    void OnMetroDCRotaryNM(wxCommandEvent& event);
    void OnMetroDCPiezoBJ(wxCommandEvent& event);
    void OnMetroDCPiezoPJ(wxCommandEvent& event);
    void OnMetroDCPiezoTL(wxCommandEvent& event);
    void OnMetroDCFianium(wxCommandEvent& event);
    void OnMetroDCAOTF(wxCommandEvent& event);
    // Metrology commands without a menu (VYMetro*.cpp).
    void OnMetroPS(wxCommandEvent& event);
    void OnBatchMetroPS(wxCommandEvent& event);
    void OnMetroPW(wxCommandEvent& event);
    void OnMetroLToRUnw(wxCommandEvent& event);
    void OnMetroQualUnwGradVar(wxCommandEvent& event);
    void OnMetroQualUnwGradVarMap(wxCommandEvent& event);
    void OnMetroQualUnwArbQual(wxCommandEvent& event);
    void OnMetroMFUnw(wxCommandEvent& event);
    void OnMetroPM(wxCommandEvent& event);
    void OnMetroDigitalHolo(wxCommandEvent& event);
    void OnBatchMetroPWUnw(wxCommandEvent& event);
    void OnBatchMetroMFUnw(wxCommandEvent& event);
    void OnBatchMetroPM(wxCommandEvent& event);
    void OnBatchMetroDeflect(wxCommandEvent& event);
    void OnBatchMetroDIC(wxCommandEvent& event);
    void OnMetroSpeckle(wxCommandEvent& event);
    void OnMetroDeflect(wxCommandEvent& event);
    void OnMetroLineScan(wxCommandEvent& event);
    void OnMetroVSI(wxCommandEvent& event);
    void OnMetroDIC(wxCommandEvent& event);
    // Correlates img2 with img1 inside mask into five maps written to folder (names + suffix);
    // the shape files become target's batch. False when nothing was produced.
    bool DIC(QOR::CFltImg& img1, QOR::CFltImg& img2, QOR::CFltImg& mask, const wxString& folder,
             const wxString& suffix, CVYFrame* target);
    // Two-pass selection of other VY windows. The first form accepts any window, the second only
    // windows with image data, with the same-size rule when asked.
    bool SelectFrame(const wxString* prompts, int n, int commandId, std::vector<CVYFrame*>* out);
    bool SelectFrame(const wxString* prompts, int n, bool sameSize, int commandId, std::vector<CVYFrame*>* out);
    void EndFrameSelection();

    // Two-pass shape input: false on the first run (the input starts), true on the second run of
    // the same command with the drawn geometry.
    bool CreatePoint(int id, const wxString& prompt, QOR::CPt2D<int>* out, bool remove);
    bool CreatePoint(int id, const wxString& prompt, QOR::CPt2D<double>* out, bool remove);
    bool CreateLine(int id, const wxString& prompt, QOR::CLine2D<double>* out, bool remove);
    bool CreateRect(int id, const wxString& prompt, QOR::CRect<int>* out, bool remove);
    bool CreateRect(int id, const wxString& prompt, QOR::CRect<double>* out, bool remove);
    bool CreateFan(int id, const wxString& prompt, QOR::CFan<double>* out, bool remove);
    bool CreateCircle(int id, const wxString& prompt, QOR::CCircle<double>* out, bool remove);
    bool CreatePolygon(int id, const wxString& prompt, QOR::CPoly2D<double>* out, bool remove, bool closed,
                       QOR::CPolyDisp::ECreateMode mode);
    bool CreateNCSpl(int id, const wxString& prompt, QOR::CNCSpl<double>* out, bool remove);
    void EndCreateShape();
    // Escape on the canvas: the pending shape input ends, its command not run, the window as it
    // was before the command (prompt gone, input shape deleted). False when nothing was pending.
    bool CancelShapeInput();

    // Event entry points of the command table.
    void OnCommand(wxCommandEvent& event);
    void OnUpdateCommand(wxUpdateUIEvent& event);
    // Whether an update query comes from this window's menus, popup menu or toolbar (or from the
    // window itself), not from a control of a panel or window it hosts.
    bool IsCommandSurface(const wxObject* origin) const;

    // The window new data goes to: this one while it holds nothing (a volume counts), else a new
    // empty window; null when none can be made.
    CVYFrame* ReceivingFrame();
    // Opens one file into the receiving window; false only when no window could be made.
    bool OpenInto(const wxString& path);
    // Reads a volume file of extension ext ("im3" or "sw", any case) into volume; false for any
    // other extension and for a file that cannot be read.
    bool ReadVolumeFile(const wxString& path, const wxString& ext, QOR::CImg3D<unsigned char>* volume);
    // The menu label of a command id in the current language.
    wxString Label(int id) const;
    // The same label without mnemonic and accelerator: the caption of the command's boxes,
    // prompts and dialogs.
    wxString Caption(int id) const;

    // Whether the image or the drawing changed since the window last matched its files (opened,
    // saved, emptied or showing a batch entry; a volume slice shown counts as its volume's).
    bool IsModified() const;
    // Takes the current image and drawing as saved.
    void MarkSaved();
    // Asks whether a changed image or drawing is saved before the window closes or is emptied:
    // Save, Discard, and Cancel when the close may be refused. True when the window may go on;
    // a cancelled or failed save keeps the window unless the close cannot wait.
    bool ConfirmDiscard(bool canCancel);
    // File > Save: asks for the file and writes the image and the drawing; true when written.
    bool SaveDocument(const wxString& caption);
    // File > Export's writing of the kind id to path; false when a file could not be written.
    bool ExportAs(int id, const wxString& path, double thickness);

    void OnClose(wxCloseEvent& event);
    void OnFileNew(wxCommandEvent& event);
    void OnFileOpen(wxCommandEvent& event);
    void OnFileSave(wxCommandEvent& event);
    void OnFileExport(wxCommandEvent& event);
    void OnFileClose(wxCommandEvent& event);
    void OnFile2D3D(wxCommandEvent& event);
    void OnFileExit(wxCommandEvent& event);
    void OnViewLog(wxCommandEvent& event);
    void OnViewMaximize(wxCommandEvent& event);
    void OnUpdateViewMaximize(wxUpdateUIEvent& event);
    void OnViewFullScreen(wxCommandEvent& event);
    void OnUpdateViewFullScreen(wxUpdateUIEvent& event);
    void OnViewBKColor(wxCommandEvent& event);
    void OnViewTransparency(wxCommandEvent& event);
    void OnUpdateViewTransparency(wxUpdateUIEvent& event);
    void OnViewDispMode(wxCommandEvent& event);
    void OnViewDispModeAll(wxCommandEvent& event);
    void OnViewZoom100InOut(wxCommandEvent& event);
    void OnUpdateViewZoom100InOut(wxUpdateUIEvent& event);
    void OnViewZoom(wxCommandEvent& event);
    void OnUpdateViewZoom(wxUpdateUIEvent& event);
    void OnViewColor(wxCommandEvent& event);
    void OnViewCopy(wxCommandEvent& event);
    void OnViewPaste(wxCommandEvent& event);
    void OnUpdateViewPaste(wxUpdateUIEvent& event);
    void OnViewGoto(wxCommandEvent& event);
    // View > Multiple-image preview (VYPreview.cpp).
    void OnViewMultiImg(wxCommandEvent& event);
    void OnHelpLanguage(wxCommandEvent& event);
    void OnHelpAbout(wxCommandEvent& event);

    // File > Import and File > Create (VYImport.cpp, VYCreate.cpp).
    void OnFileImportASC(wxCommandEvent& event);
    void OnFileImportDICOM(wxCommandEvent& event);
    void OnFileImportDXF(wxCommandEvent& event);
    void OnFileImportRAW(wxCommandEvent& event);
    void OnFileImportSTL(wxCommandEvent& event);
    void OnFileCreateCos(wxCommandEvent& event);
    void OnFileCreateMFCos(wxCommandEvent& event);
    void OnFileCreateWindowFunction(wxCommandEvent& event);
    void OnFileCreateMande(wxCommandEvent& event);
    void OnFileCreateZoominMande(wxCommandEvent& event);
    void OnUpdateFileCreateZoominMande(wxUpdateUIEvent& event);
    void OnFileCreateSphere(wxCommandEvent& event);

    // Draw menu.
    void OnDrawCanvas(wxCommandEvent& event);
    void OnDrawCanvasGrid(wxCommandEvent& event);
    void OnDrawCreate(wxCommandEvent& event);
    void OnDrawCreateImage(wxCommandEvent& event);
    void OnDrawSel(wxCommandEvent& event);
    void OnDrawSelAlign(wxCommandEvent& event);
    void OnDrawSelCopyto(wxCommandEvent& event);
    void OnDrawSelRescale(wxCommandEvent& event);
    void OnDrawSelRotate(wxCommandEvent& event);
    void OnDrawGroup(wxCommandEvent& event);
    void OnDrawUngroup(wxCommandEvent& event);
    void OnDrawDelAll(wxCommandEvent& event);
    void OnDrawDelText(wxCommandEvent& event);
    void OnDrawShapeData(wxCommandEvent& event);
    void OnDrawSelProp(wxCommandEvent& event);
    void OnDrawPartition(wxCommandEvent& event);
    // Draw > Nesting and Draw > Toolpath, File > Create > Collage (VYNestCmd.cpp).
    void OnDrawNesting(wxCommandEvent& event);
    void OnDrawToolpath(wxCommandEvent& event);
    void OnFileCreateCollage(wxCommandEvent& event);

    // Developer commands, reachable by id only.
    void OnDevPacking(wxCommandEvent& event);
    void OnDevTriPoly(wxCommandEvent& event);
    void OnDevOpenRing(wxCommandEvent& event);
    void OnDevSaveRing(wxCommandEvent& event);
    void OnDevMerge(wxCommandEvent& event);

    // Update handlers of the items the window builds.
    void OnUpdateRule(wxUpdateUIEvent& event);
    void OnUpdateImageMenu(wxUpdateUIEvent& event);
    void OnUpdate3D(wxUpdateUIEvent& event);

    // Tool menu.
    void OnToolArithTwoImages(wxCommandEvent& event);
    void OnToolArithOneImage(wxCommandEvent& event);
    void OnToolBodyCrop(wxCommandEvent& event);
    void OnToolBodyInsert(wxCommandEvent& event);
    void OnToolBodyResize(wxCommandEvent& event);
    void OnToolBodyRotate(wxCommandEvent& event);
    void OnToolBodyFan(wxCommandEvent& event);
    void OnToolBodyUnfan(wxCommandEvent& event);
    void OnToolBodyRadial(wxCommandEvent& event);
    void OnToolBodyProjDefm(wxCommandEvent& event);
    void OnToolBodyFlip(wxCommandEvent& event);
    void OnToolBodyJoin(wxCommandEvent& event);
    void OnToolBodyStitch(wxCommandEvent& event);
    void OnToolBodyMatch(wxCommandEvent& event);
    void OnToolBodyMotion(wxCommandEvent& event);
    void OnToolBodyAlign(wxCommandEvent& event);
    void OnToolBodyAllfocus(wxCommandEvent& event);
    void OnToolColorSepRGB(wxCommandEvent& event);
    void OnToolColorMergeRGB(wxCommandEvent& event);
    void OnToolColorCopyTrue(wxCommandEvent& event);
    void OnToolColorRemoveTrue(wxCommandEvent& event);
    void OnToolColorRGBToInt(wxCommandEvent& event);
    void OnToolConvertBmpVec(wxCommandEvent& event);
    void OnToolConvertVecBmp(wxCommandEvent& event);
    void OnToolCTRadon(wxCommandEvent& event);
    void OnToolCTFBP(wxCommandEvent& event);
    void OnToolCTRadon3D(wxCommandEvent& event);
    void OnToolCTFBP3D(wxCommandEvent& event);
    void OnToolDataInvert(wxCommandEvent& event);
    void OnToolDataClamp(wxCommandEvent& event);
    void OnToolDataLinear(wxCommandEvent& event);
    void OnToolDataClampExt(wxCommandEvent& event);
    void OnToolDataEqualize(wxCommandEvent& event);
    void OnToolDataNoise(wxCommandEvent& event);
    void OnToolDataFindExtrema(wxCommandEvent& event);
    void OnToolDataGamma(wxCommandEvent& event);
    void OnToolDataPixel(wxCommandEvent& event);
    void OnToolDataManual(wxCommandEvent& event);
    void OnToolDataFillMask(wxCommandEvent& event);
    void OnToolDataSetMask(wxCommandEvent& event);
    void OnToolDataReplace(wxCommandEvent& event);
    void OnToolFeatFaceDetect(wxCommandEvent& event);
    void OnToolFeatFaceLandmark(wxCommandEvent& event);
    void OnToolFeatFaceRecog(wxCommandEvent& event);
    void OnToolFilterWiener(wxCommandEvent& event);
    void OnToolFeatHarris(wxCommandEvent& event);
    void OnToolFeatEdge1D(wxCommandEvent& event);
    void OnToolFeatCurvature(wxCommandEvent& event);
    void OnToolFeatEdge2D(wxCommandEvent& event);
    void OnToolFilterMean(wxCommandEvent& event);
    void OnToolFilter(wxCommandEvent& event);
    void OnToolFilterMosaic(wxCommandEvent& event);
    void OnToolFilterSinCos(wxCommandEvent& event);
    void OnToolFitPlane(wxCommandEvent& event);
    void OnToolFitPolynomial(wxCommandEvent& event);
    void OnToolGeomLabeling(wxCommandEvent& event);
    void OnToolGeomFilling(wxCommandEvent& event);
    void OnToolGeomThinning(wxCommandEvent& event);
    void OnToolGeomBoundary(wxCommandEvent& event);
    void OnToolGeomOthers(wxCommandEvent& event);
    void OnToolGeomDistance(wxCommandEvent& event);
    void OnToolGeomWatershed(wxCommandEvent& event);
    void OnToolGeomLineDet(wxCommandEvent& event);
    void OnToolGeomCircleDet(wxCommandEvent& event);
    void OnToolGeomEllipseDet(wxCommandEvent& event);
    void OnToolGeomDetPara(wxCommandEvent& event);
    void OnToolMorphology(wxCommandEvent& event);

    // Batch menu (VYBatch*.cpp). RunBatch walks the batch as a batch run over a scratch image
    // and overlay (VYBatchLogic.h) under a progress dialog titled caption, logs what the work
    // recorded (bringing the log window up for errors) and ends with FinishBatchRun.
    void OnBatchLoad(wxCommandEvent& event);
    void OnBatchLoadFolder(wxCommandEvent& event);
    void OnUpdateBatch(wxUpdateUIEvent& event);
    bool WarnEmptyBatch(const wxString& caption);
    // Gives a loaded batch to this window when it is empty, else to a new one, and shows it.
    void TakeBatch(QOR::CImgBatch& batch);
    SVYBatchRun RunBatch(const wxString& caption, const wxString& folder, bool shapesToo, const FVYBatchWork& work);
    // Logs a run's lines; the log window comes up when it holds errors.
    void LogBatchRun(const SVYBatchRun& run);
    // Logs the entries a walk over the batch could not read, with the readers' reasons, and
    // brings up the log window when there are any.
    void LogUnread(const std::vector<QOR::SBatchUnread>& unread);
    // The end of every run: the selection back on the remembered entry and the window redrawn.
    // Without unsaved work the entry is reloaded (an entry that no longer reads is dropped);
    // with it the window keeps its image and only a vanished entry leaves the batch.
    void FinishBatchRun();
    void OnBatchFileList(wxCommandEvent& event);
    void OnBatchFileRename(wxCommandEvent& event);
    void OnBatchFileDelete(wxCommandEvent& event);
    void OnBatchExport(wxCommandEvent& event);
    void OnBatchCreateI3D(wxCommandEvent& event);
    void OnBatchCreateAVI(wxCommandEvent& event);
    void OnFileImportAVI(wxCommandEvent& event);
    void OnBatchArithTwoBatches(wxCommandEvent& event);
    void OnBatchArithBatchImage(wxCommandEvent& event);
    void OnBatchArithOneBatch(wxCommandEvent& event);
    void OnBatchArithAveMinMax(wxCommandEvent& event);
    void OnBatchBody(wxCommandEvent& event);
    void OnBatchBodyJoin(wxCommandEvent& event);
    void OnBatchColorSepRGB(wxCommandEvent& event);
    void OnBatchColorRGBToInt(wxCommandEvent& event);
    void OnToolReportStat(wxCommandEvent& event);
    void OnToolReportStatAll(wxCommandEvent& event);
    void OnToolReportPixVal(wxCommandEvent& event);
    void OnToolReportIsohypse(wxCommandEvent& event);
    void OnToolReportHisto(wxCommandEvent& event);
    void OnToolReportRGBHisto(wxCommandEvent& event);
    void OnToolReportCS(wxCommandEvent& event);
    void OnToolReportProj(wxCommandEvent& event);
    void OnToolReportHMap(wxCommandEvent& event);
    void OnToolReportPMap(wxCommandEvent& event);
    void OnToolReportGMap(wxCommandEvent& event);
    void OnToolReportVMap2D(wxCommandEvent& event);
    void OnToolReportMinPath(wxCommandEvent& event);
    // Histogram, RGB histogram and height map: a drawn rectangle becomes the measuring tool.
    void ToolReportRectTool(int id);
    void OnToolThreManual(wxCommandEvent& event);
    void OnToolThreBetween(wxCommandEvent& event);
    void OnToolThreAuto(wxCommandEvent& event);
    void OnToolThreHalftone(wxCommandEvent& event);
    void OnToolTransformFFT(wxCommandEvent& event);
    void OnToolTransformIFFT(wxCommandEvent& event);
    void OnToolTransformHilbertX(wxCommandEvent& event);
    void OnToolTransformWindow(wxCommandEvent& event);
    // Three new windows of width x height titled by titles, made in order; false when one cannot
    // be made (those made before stay open).
    bool ToolThreeFrames(const char* const titles[3], int width, int height, CVYFrame* out[3]);
    void OnBatchReportStat(wxCommandEvent& event);
    void OnBatchFilter(wxCommandEvent& event);
    void OnBatchFilterMeanWei(wxCommandEvent& event);
    void OnBatchFilterSinCos(wxCommandEvent& event);
    void OnBatchMorphology(wxCommandEvent& event);
    void OnBatchThreHalftone(wxCommandEvent& event);
    void OnBatchTransformFFT(wxCommandEvent& event);
    void OnBatchTransformIFFT(wxCommandEvent& event);
    void OnBatchConvertBmpVec(wxCommandEvent& event);
    void OnBatchConvertVecBmp(wxCommandEvent& event);
    void OnBatchData(wxCommandEvent& event);
    void OnBatchFitPlane(wxCommandEvent& event);
    void OnBatchReportZCS(wxCommandEvent& event);
    void OnBatchReportDBCS(wxCommandEvent& event);

    // Depth to 3D surface (no menu).
    void OnMetroDTo3D1V(wxCommandEvent& event);
    void OnMetroDTo3D2V(wxCommandEvent& event);

    // Calibration commands and stereo shape (no menu).
    void OnMetroCVBlackCircle(wxCommandEvent& event);
    void OnMetroCVBlackSquare(wxCommandEvent& event);
    void OnMetroCV2VCali(wxCommandEvent& event);
    void OnMetroCV2V2CamCali(wxCommandEvent& event);
    void OnMetroCVMVCali(wxCommandEvent& event);
    void OnMetroCVMV2CamCali(wxCommandEvent& event);
    void OnMetroCVStereo(wxCommandEvent& event);

    // Visual hull (no menu, VYMetroHull.cpp).
    void OnMetroVHFP(wxCommandEvent& event);
    void OnMetroVHBP(wxCommandEvent& event);
    void OnMetroVHFP3D(wxCommandEvent& event);
    void OnMetroVHBP3D(wxCommandEvent& event);
    void OnMetroVHProjBP(wxCommandEvent& event);
    // Instrument menu (no menu, VYMetroInstr.cpp): OvrinForward1, OvrinForward2, OvrinForward3 and
    // OvrinForward4 hand over to acquisition or image correlation; OvrinPtoD1, OvrinPtoD2 and OvrinPtoD3 turn
    // phase into deformation.
    void OnOvrinForward(wxCommandEvent& event);
    void OnOvrinPtoD(wxCommandEvent& event);
    void OnOvrinFringeProjection(wxCommandEvent& event);
    void OnOvrinDSMOnoff(wxCommandEvent& event);
    void OnUpdateOvrinDSMOnoff(wxUpdateUIEvent& event);
    void OnOvrinDSMZero(wxCommandEvent& event);
    void OnUpdateOvrinDSMZero(wxUpdateUIEvent& event);
    void OnOvrinConRecord(wxCommandEvent& event);
    // Speckle phase-map series (VYMetroSeries.cpp).
    void OnOvrinAveragePhaseMaps(wxCommandEvent& event);
    void OnOvrinSubtractPhaseMaps(wxCommandEvent& event);
    void OnOvrinRMS(wxCommandEvent& event);

    // 3D menu.
    void On3dArithTwoImages(wxCommandEvent& event);
    void On3dArithOneImage(wxCommandEvent& event);
    void On3dBodyCrop(wxCommandEvent& event);
    void On3dBodyResize(wxCommandEvent& event);
    void On3dBodyRotate(wxCommandEvent& event);
    void On3dBodyFlip(wxCommandEvent& event);
    void On3dBodyJoin(wxCommandEvent& event);
    void On3dBodyMatch(wxCommandEvent& event);
    void On3dBodyMotion(wxCommandEvent& event);
    void On3dFilter(wxCommandEvent& event);
    void On3dGeomLabeling(wxCommandEvent& event);
    void On3dGeomFilling(wxCommandEvent& event);
    void On3dGeomBoundary(wxCommandEvent& event);
    void On3dGeomDistance(wxCommandEvent& event);
    void On3dGeomWatershed(wxCommandEvent& event);
    void On3dReportContour(wxCommandEvent& event);
    void On3dReportIsoSurf(wxCommandEvent& event);
    void On3dReportVolume(wxCommandEvent& event);
    void On3dReportPixSpa(wxCommandEvent& event);
    void On3dReportZCS(wxCommandEvent& event);
    // A new window for a volume the size of this window's (null, with the memory box when its
    // volume could not be made); the label display of labeling and watershed on it.
    CVYFrame* Tool3DResult(const wxString& title);
    void Tool3DShowLabels(CVYFrame* result, int count, long long elapsed);

    // The steps the Tool and 3D commands share: the parameter prompt (empty when cancelled), the
    // "Wrong parameters" and memory boxes, the time text on this window, a result window (null
    // when none could be made) and the busy notice over this window.
    wxString ToolAsk(const wxString& message, const wxString& caption, const wxString& value);
    void ToolWrongParameters(const wxString& caption);
    void ToolNoMemory();
    void ToolTimeText(long long microseconds);
    CVYFrame* ToolResultFrame(const wxString& title, int width, int height, int depth);
    // A result window whose image is width x height (its volume width x height x depth when depth
    // is positive); null when either could not be made (the memory box shown and the window
    // closed when the image failed).
    CVYFrame* ToolSizedResult(const wxString& title, int width, int height, int depth);
    // A result window holding a copy of this window's image; null when either could not be made
    // (the memory box shown and the window closed when the copy failed).
    CVYFrame* ToolCopyResult(const wxString& title, int width, int height);
    // Closes a result window of a failed command without the unsaved-changes question.
    void ToolDiscard(CVYFrame* result);
    // The same for a command that ran out of memory, followed by the memory box.
    void ToolOutOfMemory(CVYFrame* result);
    // Two other windows with image data picked in order (the same size when asked), prompted by
    // first and second; false while the selection runs or when it was given up.
    bool ToolPickTwo(int id, bool sameSize, const wxString& first, const wxString& second, CVYFrame* pair[2]);
    // The rectangle drawn for command id, prompted by the input-rectangle text with caption; the
    // input ends once it is drawn. False on the first run.
    bool ToolDrawnRect(int id, const wxString& caption, bool remove, QOR::CRect<int>* rect);
    std::unique_ptr<wxBusyInfo> ToolBusy();

private:
    // Shows the refused-close box while the window takes part in a frame selection.
    bool RefuseWhileSelected();
    bool SelectFrames(const wxString* prompts, int n, bool selectAny, bool sameSize, int commandId,
                      std::vector<CVYFrame*>* out);
    // The first and second run shared by the shape inputs; true when the input of kind for the
    // command is finished and may be read.
    bool InputReady(int id, const wxString& prompt, CVYShapeInput::EKind kind, bool remove, bool closed = true,
                    QOR::CPolyDisp::ECreateMode mode = QOR::CPolyDisp::eByVertex);
    bool HasCanvas() const;
    // The index of a pending input shape that its command removes, else -1.
    int TransientShape() const;
    // Fingerprints of the image and the drawing when they were last saved (VYLogic.h).
    uint64_t m_nSavedImage = 0;
    uint64_t m_nSavedDrawing = 0;
    // Loads the batch's selected entry, dropping entries that fail.
    void ShowBatchEntry();
    // The name Save and Export offer: the title, or the file name without extension of the batch
    // entry the window shows under its file's full name.
    wxString DocumentName() const;
    void ShowSlice();
};
