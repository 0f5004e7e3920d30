// GLEW must come before any other OpenGL header.
#include <GL/glew.h>

#include "Neb/NEBFrame.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>

#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/slider.h>
#include <wx/splitter.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>
#include <wx/utils.h>

#include "AboutDlg.h"
#include "Display/FltImg.h"
#include "Foundation/FileReplace.h"
#include "Foundation/Report.h"
#include "Foundation/SmallFunctions.h"
#include "Filter/Rotate.h"
#include "Image/Img3D.h"
#include "MenuTable.h"
#include "Mesh/Mesh.h"
#include "Neb/Dlg_Volume.h"
#include "Neb/Fab/Panel_WO.h"
#include "Neb/Litho/Panel_LP.h"
#include "Neb/NEBApp.h"
#include "Neb/NEBView.h"
#include "Neb/NebCommandIds.h"
#include "Neb/NebFingerprint.h"
#include "Neb/NebIcons.h"
#include "Neb/NebJob.h"
#include "Neb/NebMenus.h"
#include "Neb/NebSetting.h"
#include "Neb/NebTextIds.h"
#include "Neb/PhotoMagic/Panel_PM.h"
#include "Neb/Split/Panel_SP.h"
#include "ReadReport.h"
#include "SettingFile.h"
#include "Shape/DlgShape.h"
#include "Shape/GroupDisp.h"
#include "Shape/ImgDisp.h"
#include "ShellDialogs.h"
#include "ToolkitTexts.h"
#include "WindowPlace.h"
#include "StatusNumbers.h"
#include "XAApp.h"

using namespace QOR;

namespace {

constexpr int kFrameWidth = 600;
constexpr int kFrameHeight = 550;

// Object slider state of a new window: value 50 in 0 .. 100, disabled.
constexpr int kSliderValue = 50;
constexpr int kSliderMin = 0;
constexpr int kSliderMax = 100;
// Shared by the object slider and the name label beside it.
constexpr int kToolControlWidth = 150;

// The colour of a shape drawn for a command's two-pass input.
const SColor kInputShapeColor(50, 250, 50);

// One tool of the toolbar: id, fixed label, picture, kind and help text. The help text is NEB
// text `help`, or NEB texts `help` and `help2` joined by a blank.
struct SNebTool {
    int id;
    const char* label;
    ENebTool picture;
    wxItemKind kind;
    int help;
    // -1 when the help text is a single NEB text.
    int help2;
};

// The order of the rows is the order on the toolbar. SetupToolBar leaves out a tool whose menu
// command has no handler, so a new tool also needs its row in the command table and its handler in
// kNebHandlers.
const SNebTool kNebTools[] = {
    {ENebCmd::FileOpen, "Open", ENebTool::Open, wxITEM_NORMAL, 27, -1},
    {ENebCmd::FileSave, "Save", ENebTool::Save, wxITEM_NORMAL, 30, -1},
    {ENebCmd::FileSetDataRec, "Receiver", ENebTool::PlainReceiver, wxITEM_NORMAL, kNebTextSetAsReceiver, -1},
    {ENebCmd::EditAxisSH, "Axis", ENebTool::Axis, wxITEM_NORMAL, 108, 107},
    {ENebCmd::EditLightEnableOrDisable, "Lighting", ENebTool::Lighting, wxITEM_NORMAL, 119, 118},
    {ENebCmd::EditPointShowOrHide, "Point", ENebTool::Point, wxITEM_NORMAL, 122, 121},
    {ENebCmd::EditEdgeShowOrHide, "Edge", ENebTool::Edge, wxITEM_NORMAL, 143, 142},
    {ENebCmd::EditSurfShowOrHide, "Surface", ENebTool::Surface, wxITEM_NORMAL, 160, 159},
    {ENebCmd::EditColorSchemeDefault, "Default", ENebTool::SchemeDefault, wxITEM_NORMAL, 179, -1},
    {ENebCmd::EditColorSchemeGray, "Gray", ENebTool::SchemeGray, wxITEM_NORMAL, 180, -1},
    {ENebCmd::EditSample, "Sampling", ENebTool::Sampling, wxITEM_NORMAL, 184, -1},
    {ENebCmd::ViewViewingAngleNormal, "Normal", ENebTool::Normal, wxITEM_NORMAL, 206, -1},
    {ENebCmd::ViewViewingAngleX, "X", ENebTool::ViewX, wxITEM_NORMAL, 207, -1},
    {ENebCmd::ViewViewingAngleY, "Y", ENebTool::ViewY, wxITEM_NORMAL, 208, -1},
    {ENebCmd::ViewViewingAngleZ, "Z", ENebTool::ViewZ, wxITEM_NORMAL, 209, -1},
    {ENebCmd::ViewMouseCodeShift, "Shift", ENebTool::Shift, wxITEM_CHECK, 213, -1},
    {ENebCmd::ViewMouseCodeRotate, "Rotate", ENebTool::Rotate, wxITEM_CHECK, 214, -1},
    {ENebCmd::ViewMouseCodeClip, "Clip", ENebTool::Clip, wxITEM_CHECK, 215, -1},
    {ENebCmd::ViewMouseCodeMoveLight, "Move light", ENebTool::MoveLight, wxITEM_CHECK, 216, -1},
};

// The handlers the window has, by the names of the command table. A row of the table whose
// handler is missing here is not bound, and its menu items and tools are not shown.
struct SNebHandler {
    const char* name;
    // A row sets exactly one of the four pointers, and it has to be the one that fits the event
    // type of the command row. BindCommands picks the pointer by that type.
    void (CNEBFrame::*menu)(wxCommandEvent&);
    void (CNEBFrame::*update)(wxUpdateUIEvent&);
    void (CNEBFrame::*scroll)(wxScrollEvent&);
    void (CNEBFrame::*close)(wxCloseEvent&);
};

// The names are the link to the command table and are compared character by character. A handler
// whose name is spelled differently in the two tables stays unbound without any message.
const SNebHandler kNebHandlers[] = {
    {"OnClose", nullptr, nullptr, nullptr, &CNEBFrame::OnClose},
    {"OnSliderObject", nullptr, nullptr, &CNEBFrame::OnSliderObject, nullptr},
    {"OnFileNew", &CNEBFrame::OnFileNew, nullptr, nullptr, nullptr},
    {"OnFileOpen", &CNEBFrame::OnFileOpen, nullptr, nullptr, nullptr},
    {"OnFileMerge", &CNEBFrame::OnFileMerge, nullptr, nullptr, nullptr},
    {"OnFileSetPassword", &CNEBFrame::OnFileSetPassword, nullptr, nullptr, nullptr},
    {"OnUpdateFileSetPassword", nullptr, &CNEBFrame::OnUpdateFileSetPassword, nullptr, nullptr},
    {"OnFileSave", &CNEBFrame::OnFileSave, nullptr, nullptr, nullptr},
    {"OnUpdateFileSave", nullptr, &CNEBFrame::OnUpdateFileSave, nullptr, nullptr},
    {"OnFileClose", &CNEBFrame::OnFileClose, nullptr, nullptr, nullptr},
    {"OnUpdateFileClose", nullptr, &CNEBFrame::OnUpdateFileClose, nullptr, nullptr},
    {"OnFile2D3D", &CNEBFrame::OnFile2D3D, nullptr, nullptr, nullptr},
    {"OnFileSetDataRec", &CNEBFrame::OnFileSetDataRec, nullptr, nullptr, nullptr},
    {"OnUpdateFileSetDataRec", nullptr, &CNEBFrame::OnUpdateFileSetDataRec, nullptr, nullptr},
    {"OnFileExit", &CNEBFrame::OnFileExit, nullptr, nullptr, nullptr},
    {"OnFileCreate", &CNEBFrame::OnFileCreate, nullptr, nullptr, nullptr},
    {"OnFileCreateImgTo3D", &CNEBFrame::OnFileCreateImgTo3D, nullptr, nullptr, nullptr},
    {"OnFileCreatePhotomagic", &CNEBFrame::OnFileCreatePhotomagic, nullptr, nullptr, nullptr},
    {"OnFileImport", &CNEBFrame::OnFileImport, nullptr, nullptr, nullptr},
    {"OnFileImportSTL", &CNEBFrame::OnFileImportSTL, nullptr, nullptr, nullptr},
    {"OnFileExport", &CNEBFrame::OnFileExport, nullptr, nullptr, nullptr},
    {"OnFileExportPtc", &CNEBFrame::OnFileExportPtc, nullptr, nullptr, nullptr},
    {"OnUpdateFileExportPtc", nullptr, &CNEBFrame::OnUpdateFileExportPtc, nullptr, nullptr},
    {"OnFileExportRegPtc", &CNEBFrame::OnFileExportRegPtc, nullptr, nullptr, nullptr},
    {"OnUpdateFileExportRegPtc", nullptr, &CNEBFrame::OnUpdateFileExportRegPtc, nullptr, nullptr},
    {"OnFileMultiview", &CNEBFrame::OnFileMultiview, nullptr, nullptr, nullptr},
    {"OnUpdateFileMultiview", nullptr, &CNEBFrame::OnUpdateFileMultiview, nullptr, nullptr},
    {"OnBatchLoad", &CNEBFrame::OnBatchLoad, nullptr, nullptr, nullptr},
    {"OnBatchLoadFolder", &CNEBFrame::OnBatchLoadFolder, nullptr, nullptr, nullptr},
    {"OnBatchMerge", &CNEBFrame::OnBatchMerge, nullptr, nullptr, nullptr},
    {"OnBatchExport", &CNEBFrame::OnBatchExport, nullptr, nullptr, nullptr},
    {"OnBatchExportPtc", &CNEBFrame::OnBatchExportPtc, nullptr, nullptr, nullptr},
    {"OnBatchMeshSimp", &CNEBFrame::OnBatchMeshSimp, nullptr, nullptr, nullptr},
    {"OnBatchMeshStat", &CNEBFrame::OnBatchMeshStat, nullptr, nullptr, nullptr},
    {"OnBatchMeshZeroZ", &CNEBFrame::OnBatchMeshZeroZ, nullptr, nullptr, nullptr},
    {"OnBatchMeshMinSupt", &CNEBFrame::OnBatchMeshMinSupt, nullptr, nullptr, nullptr},
    {"OnBatchObject", &CNEBFrame::OnBatchObject, nullptr, nullptr, nullptr},
    {"OnBatchFileList", &CNEBFrame::OnBatchFileList, nullptr, nullptr, nullptr},
    {"OnBatchFileRename", &CNEBFrame::OnBatchFileRename, nullptr, nullptr, nullptr},
    {"OnBatchFileDelete", &CNEBFrame::OnBatchFileDelete, nullptr, nullptr, nullptr},
    {"OnBatchGoto", &CNEBFrame::OnBatchGoto, nullptr, nullptr, nullptr},
    {"OnUpdateBatch", nullptr, &CNEBFrame::OnUpdateBatch, nullptr, nullptr},
    {"OnViewLog", &CNEBFrame::OnViewLog, nullptr, nullptr, nullptr},
    {"OnViewZoom", &CNEBFrame::OnViewZoom, nullptr, nullptr, nullptr},
    {"OnUpdateViewZoom", nullptr, &CNEBFrame::OnUpdateViewZoom, nullptr, nullptr},
    {"OnViewMouseCode", &CNEBFrame::OnViewMouseCode, nullptr, nullptr, nullptr},
    {"OnUpdateViewMouseCode", nullptr, &CNEBFrame::OnUpdateViewMouseCode, nullptr, nullptr},
    {"OnHelpLanguage", &CNEBFrame::OnHelpLanguage, nullptr, nullptr, nullptr},
    {"OnHelpAbout", &CNEBFrame::OnHelpAbout, nullptr, nullptr, nullptr},
    {"OnMeshProc", &CNEBFrame::OnMeshProc, nullptr, nullptr, nullptr},
    {"OnMeshNesting", &CNEBFrame::OnMeshNesting, nullptr, nullptr, nullptr},
    {"OnMeshSeparate", &CNEBFrame::OnMeshSeparate, nullptr, nullptr, nullptr},
    {"OnMeshStat", &CNEBFrame::OnMeshStat, nullptr, nullptr, nullptr},
    {"OnMeshZeroZ", &CNEBFrame::OnMeshZeroZ, nullptr, nullptr, nullptr},
    {"OnMeshBaseRelief", &CNEBFrame::OnMeshBaseRelief, nullptr, nullptr, nullptr},
    {"OnMeshMinSupt", &CNEBFrame::OnMeshMinSupt, nullptr, nullptr, nullptr},
    {"OnUpdateMesh", nullptr, &CNEBFrame::OnUpdateMesh, nullptr, nullptr},
    {"OnMeshSplit", &CNEBFrame::OnMeshSplit, nullptr, nullptr, nullptr},
    {"OnMeshWexlo", &CNEBFrame::OnMeshWexlo, nullptr, nullptr, nullptr},
    {"OnFileCreateLithophane", &CNEBFrame::OnFileCreateLithophane, nullptr, nullptr, nullptr},

    {"OnEditEnv", &CNEBFrame::OnEditEnv, nullptr, nullptr, nullptr},
    {"OnEditBackground", &CNEBFrame::OnEditBackground, nullptr, nullptr, nullptr},
    {"OnEditAxisSH", &CNEBFrame::OnEditAxisSH, nullptr, nullptr, nullptr},
    {"OnEditAxisColor", &CNEBFrame::OnEditAxisColor, nullptr, nullptr, nullptr},
    {"OnEditAxisTickFont", &CNEBFrame::OnEditAxisTickFont, nullptr, nullptr, nullptr},
    {"OnEditAxisProperty", &CNEBFrame::OnEditAxisProperty, nullptr, nullptr, nullptr},
    {"OnEditColorbar", &CNEBFrame::OnEditColorbar, nullptr, nullptr, nullptr},
    {"OnEditLegend", &CNEBFrame::OnEditLegend, nullptr, nullptr, nullptr},
    {"OnEditLight", &CNEBFrame::OnEditLight, nullptr, nullptr, nullptr},
    {"OnEditPoint", &CNEBFrame::OnEditPoint, nullptr, nullptr, nullptr},
    {"OnEditEdge", &CNEBFrame::OnEditEdge, nullptr, nullptr, nullptr},
    {"OnEditSurf", &CNEBFrame::OnEditSurf, nullptr, nullptr, nullptr},
    {"OnEditTex", &CNEBFrame::OnEditTex, nullptr, nullptr, nullptr},
    {"OnEditVolume", &CNEBFrame::OnEditVolume, nullptr, nullptr, nullptr},
    {"OnEditColorScheme", &CNEBFrame::OnEditColorScheme, nullptr, nullptr, nullptr},
    {"OnEdit3DTextSize", &CNEBFrame::OnEdit3DTextSize, nullptr, nullptr, nullptr},
    {"OnEditBarwidth", &CNEBFrame::OnEditBarwidth, nullptr, nullptr, nullptr},
    {"OnEditName", &CNEBFrame::OnEditName, nullptr, nullptr, nullptr},
    {"OnEditSample", &CNEBFrame::OnEditSample, nullptr, nullptr, nullptr},
    {"OnEditTransparency", &CNEBFrame::OnEditTransparency, nullptr, nullptr, nullptr},
    {"OnUpdateEditAxis", nullptr, &CNEBFrame::OnUpdateEditAxis, nullptr, nullptr},
    {"OnUpdateEditColorbar", nullptr, &CNEBFrame::OnUpdateEditColorbar, nullptr, nullptr},
    {"OnUpdateEditLegend", nullptr, &CNEBFrame::OnUpdateEditLegend, nullptr, nullptr},
    {"OnUpdateEditLight", nullptr, &CNEBFrame::OnUpdateEditLight, nullptr, nullptr},
    {"OnUpdateEditPoint", nullptr, &CNEBFrame::OnUpdateEditPoint, nullptr, nullptr},
    {"OnUpdateEditEdge", nullptr, &CNEBFrame::OnUpdateEditEdge, nullptr, nullptr},
    {"OnUpdateEditSurf", nullptr, &CNEBFrame::OnUpdateEditSurf, nullptr, nullptr},
    {"OnUpdateEditTex", nullptr, &CNEBFrame::OnUpdateEditTex, nullptr, nullptr},
    {"OnUpdateEditVolume", nullptr, &CNEBFrame::OnUpdateEditVolume, nullptr, nullptr},
    {"OnUpdateEdit3DTextSize", nullptr, &CNEBFrame::OnUpdateEdit3DTextSize, nullptr, nullptr},
    {"OnUpdateEditBarwidth", nullptr, &CNEBFrame::OnUpdateEditBarwidth, nullptr, nullptr},
    {"OnUpdateEditOthers", nullptr, &CNEBFrame::OnUpdateEditOthers, nullptr, nullptr},
    {"OnViewMaximize", &CNEBFrame::OnViewMaximize, nullptr, nullptr, nullptr},
    {"OnViewFullScreen", &CNEBFrame::OnViewFullScreen, nullptr, nullptr, nullptr},
    {"OnViewSize", &CNEBFrame::OnViewSize, nullptr, nullptr, nullptr},
    {"OnViewViewport", &CNEBFrame::OnViewViewport, nullptr, nullptr, nullptr},
    {"OnViewViewingAngle", &CNEBFrame::OnViewViewingAngle, nullptr, nullptr, nullptr},
    {"OnViewLightingAngle", &CNEBFrame::OnViewLightingAngle, nullptr, nullptr, nullptr},
    {"OnViewResetCoord", &CNEBFrame::OnViewResetCoord, nullptr, nullptr, nullptr},
    {"OnViewCopy", &CNEBFrame::OnViewCopy, nullptr, nullptr, nullptr},
    {"OnViewPaste", &CNEBFrame::OnViewPaste, nullptr, nullptr, nullptr},
    {"OnUpdateViewMaximize", nullptr, &CNEBFrame::OnUpdateViewMaximize, nullptr, nullptr},
    {"OnUpdateViewFullScreen", nullptr, &CNEBFrame::OnUpdateViewFullScreen, nullptr, nullptr},
    {"OnUpdateViewViewingAngle", nullptr, &CNEBFrame::OnUpdateViewViewingAngle, nullptr, nullptr},
    {"OnUpdateViewLightingAngle", nullptr, &CNEBFrame::OnUpdateViewLightingAngle, nullptr, nullptr},
    {"OnUpdateViewResetCoord", nullptr, &CNEBFrame::OnUpdateViewResetCoord, nullptr, nullptr},
    {"OnUpdateViewPaste", nullptr, &CNEBFrame::OnUpdateViewPaste, nullptr, nullptr},
    {"OnObjectSelect", &CNEBFrame::OnObjectSelect, nullptr, nullptr, nullptr},
    {"OnObjectDelete", &CNEBFrame::OnObjectDelete, nullptr, nullptr, nullptr},
    {"OnObjectExplode", &CNEBFrame::OnObjectExplode, nullptr, nullptr, nullptr},
    {"OnObjectMirror", &CNEBFrame::OnObjectMirror, nullptr, nullptr, nullptr},
    {"OnObjectRescale", &CNEBFrame::OnObjectRescale, nullptr, nullptr, nullptr},
    {"OnObjectRotate", &CNEBFrame::OnObjectRotate, nullptr, nullptr, nullptr},
    {"OnObjectTranslate", &CNEBFrame::OnObjectTranslate, nullptr, nullptr, nullptr},
    {"OnObjectAlign", &CNEBFrame::OnObjectAlign, nullptr, nullptr, nullptr},
    {"OnUpdateObjectSelect", nullptr, &CNEBFrame::OnUpdateObjectSelect, nullptr, nullptr},
    {"OnUpdateObjectDelete", nullptr, &CNEBFrame::OnUpdateObjectDelete, nullptr, nullptr},
    {"OnUpdateObjectExplode", nullptr, &CNEBFrame::OnUpdateObjectExplode, nullptr, nullptr},
    {"OnUpdateObject", nullptr, &CNEBFrame::OnUpdateObject, nullptr, nullptr},
    {"OnUpdateObjectAlign", nullptr, &CNEBFrame::OnUpdateObjectAlign, nullptr, nullptr},
    {"OnHelpMask", &CNEBFrame::OnHelpMask, nullptr, nullptr, nullptr},
    {"OnDevTime", &CNEBFrame::OnDevTime, nullptr, nullptr, nullptr},
    {"OnDevPackCb", &CNEBFrame::OnDevPackCb, nullptr, nullptr, nullptr},
    {"OnDevPtcDist", &CNEBFrame::OnDevPtcDist, nullptr, nullptr, nullptr},
    {"OnDevPatRan", &CNEBFrame::OnDevPatRan, nullptr, nullptr, nullptr},
    {"OnDevCombine", &CNEBFrame::OnDevCombine, nullptr, nullptr, nullptr},
    {"OnDevXML", &CNEBFrame::OnDevXML, nullptr, nullptr, nullptr},
    {"OnDevSphere", &CNEBFrame::OnDevSphere, nullptr, nullptr, nullptr},
    {"OnDrawCreate", &CNEBFrame::OnDrawCreate, nullptr, nullptr, nullptr},
    {"OnDrawImage", &CNEBFrame::OnDrawImage, nullptr, nullptr, nullptr},
    {"OnDrawGrid", &CNEBFrame::OnDrawGrid, nullptr, nullptr, nullptr},
    {"OnDrawGroup", &CNEBFrame::OnDrawGroup, nullptr, nullptr, nullptr},
    {"OnDrawUngroup", &CNEBFrame::OnDrawUngroup, nullptr, nullptr, nullptr},
    {"OnDrawDelAll", &CNEBFrame::OnDrawDelAll, nullptr, nullptr, nullptr},
    {"OnDrawSel", &CNEBFrame::OnDrawSel, nullptr, nullptr, nullptr},
    {"OnDrawSelCopyto", &CNEBFrame::OnDrawSelCopyto, nullptr, nullptr, nullptr},
    {"OnDrawSelRescale", &CNEBFrame::OnDrawSelRescale, nullptr, nullptr, nullptr},
    {"OnDrawSelRotate", &CNEBFrame::OnDrawSelRotate, nullptr, nullptr, nullptr},
    {"OnDrawSelProp", &CNEBFrame::OnDrawSelProp, nullptr, nullptr, nullptr},
    {"OnUpdateDrawCreate", nullptr, &CNEBFrame::OnUpdateDrawCreate, nullptr, nullptr},
    {"OnUpdateDrawGroup", nullptr, &CNEBFrame::OnUpdateDrawGroup, nullptr, nullptr},
    {"OnUpdateDrawUngroup", nullptr, &CNEBFrame::OnUpdateDrawUngroup, nullptr, nullptr},
    {"OnUpdateDrawDelAll", nullptr, &CNEBFrame::OnUpdateDrawDelAll, nullptr, nullptr},
    {"OnUpdateDrawSel", nullptr, &CNEBFrame::OnUpdateDrawSel, nullptr, nullptr},
};

// A linear search with a case-sensitive comparison. The null for an unknown name is what makes the
// callers leave the command, its menu item or its tool out.
const SNebHandler* FindHandler(const char* name)
{
    for (const SNebHandler& handler : kNebHandlers)
        if (std::strcmp(handler.name, name) == 0)
            return &handler;
    return nullptr;
}

// Joins the two tables: the id leads to its row of type Menu in the command table, and the handler
// name of that row must be found in kNebHandlers. An id without a menu row counts as unbound too.
bool MenuCommandBound(int id)
{
    const SNebCommand* row = FindNebCommand(ENebEvent::Menu, id);
    return row && FindHandler(row->handler);
}

// Translates the event types of the command table into those of the toolkit. There is no default
// label, so a compiler can warn about an enumerator left out; such a value ends as wxEVT_NULL.
// BindCommands uses the result for the scroll events, while the other three kinds are bound by
// their own toolkit tags.
wxEventType ToolkitEventType(ENebEvent type)
{
    switch (type) {
    case ENebEvent::Close: return wxEVT_CLOSE_WINDOW;
    case ENebEvent::ScrollTop: return wxEVT_SCROLL_TOP;
    case ENebEvent::ScrollBottom: return wxEVT_SCROLL_BOTTOM;
    case ENebEvent::ScrollLineUp: return wxEVT_SCROLL_LINEUP;
    case ENebEvent::ScrollLineDown: return wxEVT_SCROLL_LINEDOWN;
    case ENebEvent::ScrollPageUp: return wxEVT_SCROLL_PAGEUP;
    case ENebEvent::ScrollPageDown: return wxEVT_SCROLL_PAGEDOWN;
    case ENebEvent::ScrollThumbTrack: return wxEVT_SCROLL_THUMBTRACK;
    case ENebEvent::ScrollThumbRelease: return wxEVT_SCROLL_THUMBRELEASE;
    case ENebEvent::ScrollChanged: return wxEVT_SCROLL_CHANGED;
    case ENebEvent::Menu: return wxEVT_MENU;
    case ENebEvent::UpdateUI: return wxEVT_UPDATE_UI;
    }
    return wxEVT_NULL;
}

// A document colour (0..1) as a shape colour.
SColor ShapeColor(const float* rgb)
{
    // Adding 0.5 before the cast rounds to the nearest step: 0.5 gives 127.5 + 0.5 = 128, and 1
    // gives 255. The channel must lie in 0 .. 1.
    auto channel = [](float c) { return static_cast<unsigned char>(static_cast<int>(255 * c + 0.5f)); };
    return SColor(channel(rgb[0]), channel(rgb[1]), channel(rgb[2]));
}

// The figure types drawn as areas: listed in the legend with a filled box.
bool IsAreaFigure(int type)
{
    return type == NebBar2D || type == NebHeightMap || type == NebPolarMap || type == NebBar3D ||
           type == NebPlate || type == NebText3D;
}

// The extension comes without its dot and in lower case, so "PART.STL" and "part.stl" take the
// same branch in the comparisons below, which know lower case only.
wxString LowerExtension(const wxString& path)
{
    return wxFileName(path).GetExt().Lower();
}

bool IsPictureExtension(const wxString& ext)
{
    // The extensions that ReadDocument opens through CFltImg and turns into a height map. The
    // argument must already be in lower case.
    static const char* const kPictures[] = {"bmp", "cur", "gif", "ico", "jpg", "jpeg", "pcx", "png", "tif", "tiff",
                                            "xbm", "xpm", "u8",  "s8",  "u16", "s16",  "u32", "s32", "flt", "dbl"};
    for (const char* known : kPictures)
        if (ext == known)
            return true;
    return false;
}

bool IsMeshExtension(const wxString& ext)
{
    return ext == "obj" || ext == "ply" || ext == "stl" || ext == "wrl";
}

// Reads a file of a known kind into a fresh document; false for a failed read and for an
// unknown kind (*known then tells which).
bool ReadDocument(const wxString& path, const wxString& ext, CNebFile* doc, bool* known)
{
    // *known is set before the branches, so each known kind can simply return the result of its
    // reader. Only the fall-through at the end clears it, and ReadFile chooses its failure text by
    // it.
    const std::wstring wide = path.ToStdWstring();
    *known = true;
    if (ext == "nbs" || ext == "nbd")
        return doc->Open(wide.c_str());
    // A picture becomes a height map of its pixel values with the width and height of the image.
    // The picture itself is local and goes when the function returns.
    if (IsPictureExtension(ext)) {
        CFltImg image;
        if (!image.Open(wide.c_str()))
            return false;
        return doc->ReadHMap(image.Data(), image.Width(), image.Height());
    }
    if (ext == "im3") {
        CImg3D<unsigned char> volume;
        if (!volume.Open(wide.c_str()))
            return false;
        return doc->ReadVolume(volume.Ptr(), volume.Width(), volume.Height(), volume.Depth(),
                               static_cast<float>(volume.XSpacing()), static_cast<float>(volume.YSpacing()),
                               static_cast<float>(volume.ZSpacing()));
    }
    if (ext == "obj")
        return doc->ReadOBJ(wide.c_str());
    if (ext == "ply")
        return doc->ReadPLY(wide.c_str());
    if (ext == "stl")
        return doc->ReadSTL(wide.c_str());
    if (ext == "wrl")
        return doc->ReadVRML(wide.c_str());
    *known = false;
    return false;
}

}  // namespace

// Packs exactly four ASCII letters or digits into one number, the first character in the lowest
// byte: "ab12" has the bytes 61 62 31 32 (hex) and becomes 0x32316261. The loop runs from the last
// character to the first to get that order. On any other answer the result is false and *packed is
// left as it was.
bool PackFigureLock(const std::string& answer, unsigned* packed)
{
    if (answer.size() != 4)
        return false;
    unsigned value = 0;
    for (int k = 3; k >= 0; --k) {
        const unsigned char c = static_cast<unsigned char>(answer[static_cast<size_t>(k)]);
        // The length and this test count bytes, not characters. isalnum depends on the C locale
        // and might accept bytes from 128 up, so these are turned away first.
        if (c >= 128 || !std::isalnum(c))
            return false;
        value = (value << 8) | c;
    }
    *packed = value;
    return true;
}

int ViewAngleDegrees(float radians)
{
    const float scaled = radians * 180.0f;
    return static_cast<int>(std::lround(static_cast<double>(scaled) / M_PI));
}

// The opacity of the figures that are not selected during a highlight; it falls as their number n
// grows but stays above 0.1. One figure gives 1.0, three give 0.4 and nine give 0.2. Zero or less
// gives 1, which also keeps the division away from zero.
float HighlightAlpha(int n)
{
    return n > 0 ? 0.9f / static_cast<float>(n) + 0.1f : 1.0f;
}

bool CNebDropTarget::OnDropFiles(wxCoord, wxCoord, const wxArrayString& names)
{
    return m_pFrame->OnDropFiles(names);
}

// Lets code outside this source file ask for a handler by name, since the table and FindHandler
// have no linkage beyond it. SetupMenu filters the menu rows with it.
bool CNEBFrame::HasHandler(const char* name)
{
    return FindHandler(name) != nullptr;
}

// Builds the window from the outside in: settings, command bindings, menu, toolbar and status bar
// first, the splitter and the canvas last. The canvas is made after Show, so code that can run
// before then has to test m_pView. The settings go into m_NebFile before the canvas gets a pointer
// to it.
CNEBFrame::CNEBFrame()
    : wxFrame(nullptr, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(kFrameWidth, kFrameHeight),
              wxDEFAULT_FRAME_STYLE, "frame"),
      m_pApp(&wxGetApp()), m_pNebApp(&wxGetApp().m_NebApp)
{
    SetIcons(NebIconBundle());
    // EndList has to close the attribute list. CopyDepthBuffer reads the depth asked for here back
    // as 16-bit values.
    wxGLAttributes attrs;
    attrs.PlatformDefaults().DoubleBuffer().Depth(16).EndList();

    ReadSetting();
    BindCommands();
    SetupMenu();
    SetupToolBar();
    wxStatusBar* status = CreateStatusBar(2, wxSTB_DEFAULT_STYLE, 0, "status_line");
    const int widths[2] = {-1, -1};
    status->SetStatusWidths(2, widths);
    // The window owns its drop target from here on and deletes it.
    SetDropTarget(new CNebDropTarget(this));
    ShowWindowName(this);
    // CreateFrame adds the window to the registry only after this constructor, so the sum counts
    // the windows opened earlier: 0 for the very first one.
    PlaceNewWindow(this, int(m_pApp->m_NebApp.m_lpFrame.size() + m_pApp->m_VYApp.m_lpFrame.size()));
    Show();

    m_pSplitter = new wxSplitterWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "splitter");
    m_pView = new CNEBView(m_pSplitter, this, attrs, &m_NebFile, &m_Axis, &m_DispMgr);
    m_pSplitter->Initialize(m_pView);
    m_pSplitter->SetClientSize(GetClientSize());
    // The display is brought up to date before SetModified takes the fingerprint, so that changes
    // UpdateDisp makes to the document do not count as unsaved work.
    UpdateDisp(0);
    SetModified(false);
}

CNEBFrame::~CNEBFrame()
{
    // The scene releases its textures and programs in the shared context.
    if (m_pView)
        m_pView->MakeCurrent();
    // The popup menu is not attached to the menu bar, so the toolkit does not delete it with the
    // window.
    delete m_pShapeMenu;
    m_pShapeMenu = nullptr;
    m_DispMgr.AttachDlg(nullptr);
}

// Connects the command table to the handlers when the window is made. A row is skipped when its
// handler is missing from kNebHandlers, and the order of the rows does not change what one row
// binds.
void CNEBFrame::BindCommands()
{
    for (size_t i = 0; i < kNebCommandCount; ++i) {
        const SNebCommand& row = kNebCommands[i];
        const SNebHandler* handler = FindHandler(row.handler);
        if (!handler)
            continue;
        // An id of -1 in the table stands for any id, and then lastId is not looked at. Otherwise
        // the row covers the whole range from id to lastId, so one row can serve a group of menu
        // items.
        const int first = row.id == -1 ? wxID_ANY : row.id;
        const int last = row.id == -1 ? wxID_ANY : row.lastId;
        const wxEventType type = ToolkitEventType(row.type);
        // Each branch tests the type and the matching pointer, since Bind needs a handler that
        // takes the event class of the tag. The scroll types arrive as plain numbers; wrapping one
        // in wxEventTypeTag<wxScrollEvent> gives Bind the event class back.
        if (row.type == ENebEvent::Menu && handler->menu)
            Bind(wxEVT_MENU, handler->menu, this, first, last);
        else if (row.type == ENebEvent::UpdateUI && handler->update)
            Bind(wxEVT_UPDATE_UI, handler->update, this, first, last);
        else if (row.type == ENebEvent::Close && handler->close)
            Bind(wxEVT_CLOSE_WINDOW, handler->close, this, first, last);
        else if (handler->scroll)
            Bind(wxEventTypeTag<wxScrollEvent>(type), handler->scroll, this, first, last);
    }
}

bool CNEBFrame::ReadSetting()
{
    return ReadNebSetting(SettingFilePath(), &m_NebFile);
}

void CNEBFrame::SaveSetting()
{
    SaveNebSetting(SettingFilePath(), m_NebFile);
}

// Builds the menu bar and the popup menu of shapes from the same filtered rows, so the two offer
// the same shape commands. It runs once in the constructor and again after each language switch,
// when the texts in m_Text have changed.
void CNEBFrame::SetupMenu()
{
    const wxString* texts = m_pNebApp->m_Text;
    const std::vector<SMenuRow> rows = NebMenuRowsShown([](const char* name) { return HasHandler(name); });
    RebuildMenuBar(this, rows.data(), rows.size(), texts);
    // The popup belongs to this window, so the one made by an earlier call has to be deleted
    // before its pointer is replaced.
    delete m_pShapeMenu;
    m_pShapeMenu = new wxMenu;
    FillMenuFromSubmenu(m_pShapeMenu, rows.data(), rows.size(), kNebShapeSubmenuText, texts);
}

// Fills the toolbar anew, in the constructor and after a language switch. The toolbar itself is
// kept and only its tools are replaced, with the state of the object slider and the name label
// carried over. Without a toolbar the method ends early and leaves both pointers as they were.
void CNEBFrame::SetupToolBar()
{
    wxToolBar* toolbar = GetToolBar();
    if (!toolbar)
        toolbar = CreateToolBar(wxTB_FLAT | wxTB_HORIZONTAL, wxID_ANY, "toolbar");
    if (!toolbar)
        return;

    // A new window has no slider yet and starts from these defaults. Later calls read the state of
    // the old slider, which has to happen before ClearTools.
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
    // Both pointers would dangle after ClearTools. Other methods test them for null, so they must
    // not keep the old addresses.
    m_pSliderObject = nullptr;
    m_pObjectName = nullptr;

    const wxString* texts = m_pNebApp->m_Text;
    const bool receiver = m_pNebApp->IsRecFrame(this);
    for (const SNebTool& tool : kNebTools) {
        if (!MenuCommandBound(tool.id))
            continue;
        // Tooltips show menu texts without their mnemonics and accelerators.
        wxString help = MenuTextPlain(texts[tool.help]);
        if (tool.help2 >= 0)
            help += " " + MenuTextPlain(texts[tool.help2]);
        // The picture and text of the receiver tool depend on the window's present role, so a
        // rebuilt toolbar has to ask for it; SetReceiverTool makes later changes.
        ENebTool picture = tool.picture;
        if (tool.id == ENebCmd::FileSetDataRec && receiver) {
            picture = ENebTool::Receiver;
            help = MenuTextPlain(texts[kNebTextDataReceiver]);
        }
        toolbar->AddTool(tool.id, tool.label, NebToolBitmap(picture), wxNullBitmap, tool.kind, help, help);
    }

    m_pSliderObject = new wxSlider(toolbar, ENebCmd::SliderObject, value, minimum, maximum, wxDefaultPosition,
                                   wxSize(kToolControlWidth, -1), wxSL_HORIZONTAL, wxDefaultValidator, "slider");
    m_pObjectName = new wxStaticText(toolbar, wxID_ANY, label, wxDefaultPosition, wxSize(kToolControlWidth, -1), 0,
                                     "staticText");
    wxFont font = m_pObjectName->GetFont();
    font.SetPointSize(font.GetPointSize() + 2);
    font.SetWeight(wxFONTWEIGHT_BOLD);
    m_pObjectName->SetFont(font);
    toolbar->AddControl(m_pSliderObject, wxEmptyString);
    toolbar->AddControl(m_pObjectName, wxEmptyString);
    // IsHighlighting reads the enabled state of the slider, so putting it back lets a running
    // highlight survive the rebuild.
    m_pSliderObject->Enable(sliderEnabled);
    // Tools and controls added to a toolbar take effect only once Realize has run, so it comes
    // last.
    toolbar->Realize();
}

// Changes the icon and help of the receiver tool without rebuilding the toolbar.
// CNEBApp::SetRecFrame calls it for the new and the former receiver. When the tool was left out of
// the toolbar, there is nothing to change and the role moves all the same.
void CNEBFrame::SetReceiverTool(bool receiver)
{
    wxToolBar* toolbar = GetToolBar();
    if (!toolbar || !toolbar->FindById(ENebCmd::FileSetDataRec))
        return;
    const wxString help = MenuTextPlain(m_pNebApp->m_Text[receiver ? kNebTextDataReceiver : kNebTextSetAsReceiver]);
    toolbar->SetToolNormalBitmap(ENebCmd::FileSetDataRec, NebReceiverBitmap(receiver));
    toolbar->SetToolShortHelp(ENebCmd::FileSetDataRec, help);
    toolbar->SetToolLongHelp(ENebCmd::FileSetDataRec, help);
}

// Brings the scene in line with the document after its figures were replaced or cleared. The
// canvas first drops the frame it kept, which shows the earlier figures, and its GL context is
// made current because the scene holds GL objects. UpdateColorbar reads the scene's children, so
// this must run before it.
void CNEBFrame::SynScene()
{
    if (m_pView) {
        m_pView->DropKeptFrame();
        m_pView->MakeCurrent();
    }
    m_Axis.SynNebFile(&m_NebFile);
}

// The counterpart of SynScene for a redraw: it updates the scene for the selected figure and the
// document's present values. UpdateDisp calls it each time it runs, after the highlight has been
// settled and before the repaint.
void CNEBFrame::UpdateScene()
{
    if (m_pView) {
        m_pView->DropKeptFrame();
        m_pView->MakeCurrent();
    }
    m_Axis.Update(m_NebFile.GetSel(), m_NebFile);
}

// A repaint asked for through the window must not reuse the frame kept by the canvas, so that
// frame is dropped before the toolkit marks the window.
void CNEBFrame::Refresh(bool eraseBackground, const wxRect* rect)
{
    if (m_pView)
        m_pView->DropKeptFrame();
    wxFrame::Refresh(eraseBackground, rect);
}

// Makes the text for the second field of the status bar. The document keeps the angles in radians
// and the status shows whole degrees: 0, pi/2 and 0 end as ": 0, 90, 0". OnLanguageChanged calls
// it again because the words in front are translated.
wxString CNEBFrame::ViewAngleStatus()
{
    const float* angles = m_NebFile.GetSharedInfo().viewAngle;
    return StatusNumbers(" " + MenuTextPlain(m_pNebApp->m_Text[kNebTextViewingAngle]) +
                         wxString::Format(": %d, %d, %d", ViewAngleDegrees(angles[0]), ViewAngleDegrees(angles[1]),
                                          ViewAngleDegrees(angles[2])));
}

// Brings the whole window up to date with the document: highlight, status, scene, title and mouse
// mode, then the repaint. Mode 1 first reads the current batch file again; the other modes work on
// the figures as they are. Without a canvas it does nothing.
void CNEBFrame::UpdateDisp(int mode)
{
    if (!m_pView)
        return;
    if (mode == 1) {
        // ReadBatchFile may drop unreadable files and settle on another one, so the index and the
        // title follow what it returns. The ReadFile inside it calls UpdateDisp with mode 0, so
        // mode 1 does not call itself again.
        const int index = ReadBatchFile(m_nBatchIdx, false);
        if (index != -1) {
            m_nBatchIdx = index;
            SetTitle(wxFileName(m_vBatch[static_cast<size_t>(index)]).GetName());
        }
    }

    // A highlight whose figures changed under it has gone stale: end it, keeping each figure's
    // transparency and the selection.
    if (IsHighlighting()) {
        const int count = m_NebFile.NebCount();
        // BeginHighlight gave the slider the range 0 .. count-1 and the label the name of the
        // selected figure. With four figures the maximum is 3, so 4 == 3 + 1 holds; an added or
        // removed figure, or another name, breaks the match.
        const bool current = count == m_pSliderObject->GetMax() + 1 &&
                             m_pObjectName->GetLabel() == wxString::FromUTF8(m_NebFile.GetNebName());
        if (!current) {
            const int selected = m_NebFile.GetSel();
            std::vector<float> alphas;
            for (int i = 0; i < count; ++i) {
                m_NebFile.SetSel(i);
                alphas.push_back(m_NebFile.GetAlpha());
            }
            // EndHighlight sets the alpha of all figures to 1 and calls UpdateDisp itself. The
            // slider is disabled by then, so the nested call skips this block. The alphas
            // collected above have to be written back afterwards.
            EndHighlight();
            for (int i = 0; i < count; ++i) {
                m_NebFile.SetSel(i);
                m_NebFile.SetAlpha(alphas[static_cast<size_t>(i)]);
            }
            m_NebFile.SetSel(selected);
        }
    }

    SetStatusText(ViewAngleStatus(), 1);
    UpdateScene();

    // 2D figures are neither lit nor rotated; Move light needs the light switched on.
    CSharedInfo& shared = m_NebFile.GetSharedInfo();
    if (m_NebFile.NebCount() == 0) {
        SetTitle(wxEmptyString);
    } else if (!m_NebFile.Has3DNeb()) {
        // In a window with 2D figures only, Shift is the one mouse mode that stays; the others
        // fall back to none.
        shared.bLighting = false;
        if (m_pView->m_MouseCode != CNEBView::MSShift)
            m_pView->SetMouseCode(CNEBView::MSNone);
    } else if (!shared.bLighting && m_pView->m_MouseCode == CNEBView::MSMoveLight) {
        m_pView->SetMouseCode(CNEBView::MSRotate);
    }
    // Refresh only marks the window for painting; Update paints it before this method returns.
    Refresh(true);
    Update();
}

// ---- document input and output ----

void CNEBFrame::LogFailure(const wxString& text, const wxString& path)
{
    // The text goes through "%s" because a path may contain a percent sign, which must not be read
    // as a format.
    wxLogError("%s", text + path);
    m_pApp->ShowLogWindow();
}


// Gives the window the size or the maximised state recorded in the document. Maximize(false) comes
// first for a normal window, so that the size is then set on a restored one. For a maximised
// window the recorded size is left alone.
void CNEBFrame::ApplyWindowState()
{
    const CSharedInfo& shared = m_NebFile.GetSharedInfo();
    Maximize(shared.bMaximized);
    if (shared.bMaximized)
        return;
    // The recorded size is that of the client area, without frame and title bar. An equal size is
    // not set again.
    const wxSize client = GetClientSize();
    if (client.x != shared.winSize.width || client.y != shared.winSize.height)
        SetClientSize(shared.winSize.width, shared.winSize.height);
    // A figure made on a larger screen would put the status bar below this one.
    KeepInsideScreen(this);
}

// The common end of the two Read methods. With update false the scene still follows the document,
// but the colour bar, the legend and the picture wait for a later call. The scene comes first
// because the colour bar takes its limits from it.
void CNEBFrame::AfterRead(bool update)
{
    SynScene();
    if (update) {
        UpdateColorbar();
        UpdateLegend();
        UpdateDisp(0);
    }
}

// Takes figures handed over by the program into the window. The volume dialog, the side panel and
// the highlight are ended before the document is touched, and they stay ended even when the read
// then fails. A panel that hands figures to its own window can set m_bSidePanelKeptOnRead to
// remain open. On success the window counts as modified.
bool CNEBFrame::Read(SNebHeader* headers, void** data, int n, bool update)
{
    CloseDlg_Volume();
    if (!m_bSidePanelKeptOnRead)
        CloseSidePanel();
    // EndHighlight writes the saved colours and the opacity into the document, so after the read
    // it would change the new figures.
    EndHighlight();
    if (!m_NebFile.ReadBuffer(headers, data, n))
        return false;
    m_bModified = true;
    AfterRead(update);
    return true;
}

// The same steps for figure data in typed arrays instead of headers and raw blocks.
template <class X, class Y, class Z>
bool CNEBFrame::Read(ENebType type, const X* x, int nx, const Y* y, int ny, const Z* z, int nz, const SColor* colors,
                     int nc, bool update)
{
    CloseDlg_Volume();
    if (!m_bSidePanelKeptOnRead)
        CloseSidePanel();
    EndHighlight();
    if (!m_NebFile.ReadBuffer(type, x, nx, y, ny, z, nz, colors, nc))
        return false;
    m_bModified = true;
    AfterRead(update);
    return true;
}

// These are the same five type triples as those of CNEBApp::ShowNeb, which calls this template;
// the two lists have to change together.
template bool CNEBFrame::Read<int, float, int>(ENebType, const int*, int, const float*, int, const int*, int,
                                               const SColor*, int, bool);
template bool CNEBFrame::Read<int, float, unsigned char>(ENebType, const int*, int, const float*, int,
                                                         const unsigned char*, int, const SColor*, int, bool);
template bool CNEBFrame::Read<float, float, int>(ENebType, const float*, int, const float*, int, const int*, int,
                                                 const SColor*, int, bool);
template bool CNEBFrame::Read<float, float, float>(ENebType, const float*, int, const float*, int, const float*, int,
                                                   const SColor*, int, bool);
template bool CNEBFrame::Read<double, double, double>(ENebType, const double*, int, const double*, int,
                                                      const double*, int, const SColor*, int, bool);

// The document takes the command text first. With apply false the method stops there and the
// window still shows its old state; otherwise the size, colour bar, legend and picture are made to
// follow the shared settings the text may have changed.
bool CNEBFrame::ReadCmd(const std::string& text, bool apply)
{
    if (!m_NebFile.ReadCmd(text))
        return false;
    if (!apply)
        return true;
    ApplyWindowState();
    // The flag is handed over as the wish of the command text. UpdateColorbar then rewrites it to
    // say whether a bar is really there, so it ends false in a window without figures.
    EnableColorbar(m_NebFile.GetSharedInfo().bColorbar);
    EnableLegend(m_NebFile.GetSharedInfo().bLegend);
    UpdateDisp(0);
    return true;
}

// Opens a file of any known kind in this window or, with newWindow, in a new one when this window
// already has content. The result is false, with the failure in the log window, when the kind is
// unknown or the reader refuses the file.
bool CNEBFrame::ReadFile(const wxString& path, bool newWindow)
{
    const wxString ext = LowerExtension(path);
    // The file is read into a document of its own, so that a failed read leaves the window's
    // figures, highlight and dialogs untouched.
    CNebFile doc;
    bool known = false;
    CReadReport report;
    const bool read = ReadDocument(path, ext, &doc, &known);
    const wxString failure =
        known ? m_pNebApp->m_Text[kNebTextFailedToOpen] : wxGetTranslation("Unknown file type, not opened: ");
    if (!read) {
        report.Log(false, failure, path);
        m_pApp->ShowLogWindow();
        return false;
    }
    const bool figureFile = ext == "nbs" || ext == "nbd";
    // Figure files bring their own settings. Pictures, volumes and meshes have none, so they take
    // over those of the window the command was given in, even when a new window will show them.
    if (!figureFile)
        doc.CopySetting(m_NebFile);

    CNEBFrame* target = this;
    // An empty window is filled before another one is opened, so the first of several files opened
    // from a new window lands in that window.
    if (newWindow && !IsEmpty())
        target = m_pNebApp->CreateFrame();
    target->CloseDlg_Volume();
    // Ended before the swap, since it writes the saved background and axis colours into the
    // document that is about to leave.
    target->EndHighlight();
    if (target->m_pView)
        target->m_pView->ChangeScale(0);
    // After the swap doc holds the former figures and frees them when this method returns. ext,
    // path and report still describe the new file.
    target->m_NebFile.Swap(doc);
    CNebFile& opened = target->m_NebFile;
    CSharedInfo& shared = opened.GetSharedInfo();

    if (ext == "nbs") {
        // The 2D shapes that Save appended follow the figure text.
        std::ifstream in;
        if (OpenFileStream(in, path.ToStdWstring().c_str(), std::ios::in)) {
            // The shapes go into a list of their own first, so that a figure file without readable
            // shapes leaves the window's list as it is. They are read for the window size recorded
            // in the file.
            CDispMgr shapes;
            if (shapes.ReadSHP(in, shared.winSize.width, shared.winSize.height))
                target->m_DispMgr.Swap(shapes);
        }
    } else if (IsMeshExtension(ext)) {
        // Meshes start with equal scales on the axes, lit and without edges. The surface colour
        // table depends on whether the file brought colours of its own.
        shared.bFixedAspect = true;
        shared.bLighting = true;
        opened.EnableEdge(false);
        opened.SetSurfColorTable(opened.HasTrueColor() ? -2 : 11);
    }
    // What the readers left out of a file read in part.
    if (report.Log(true, failure, path))
        m_pApp->ShowLogWindow();
    target->SynScene();
    target->ApplyWindowState();
    // A bar already in the window keeps its centre when UpdateColorbar rebuilds it. The position
    // from the file is therefore copied before the bar is enabled and applied afterwards. The
    // legend below is treated the same way.
    if (shared.bColorbar) {
        const CPt2D<float> position = shared.colorbarPos;
        target->EnableColorbar(true);
        target->SetColorbarPos(position);
    }
    if (shared.bLegend) {
        const CPt2D<float> position = shared.legendPos;
        target->EnableLegend(true);
        target->SetLegendPos(position);
    }
    target->SetTitle(wxFileName(path).GetName());
    target->m_strFileFolder = wxFileName(path).GetPath();
    target->UpdateDisp(0);
    // Comes after UpdateDisp, which may switch the lighting off for 2D figures. The fingerprint
    // taken here then matches what the window shows, and a file just opened does not count as
    // modified.
    target->SetModified(false);
    return true;
}

// Reads batch entry i and returns the index of the file that was really read, or -1. An index
// outside the list gives -1 and changes nothing. The caller stores the result in m_nBatchIdx.
int CNEBFrame::ReadBatchFile(int i, bool newWindow)
{
    if (i < 0 || i >= static_cast<int>(m_vBatch.size()))
        return -1;
    while (!m_vBatch.empty()) {
        if (ReadFile(m_vBatch[static_cast<size_t>(i)], newWindow))
            return i;
        // An unreadable file leaves the list, and the next one moves into its place. With A, B, C
        // and i = 1, a bad B is erased and C, now at 1, is tried; if C fails too, i drops to 0 and
        // A is tried. Each failure shortens the list, so the loop ends.
        m_vBatch.erase(m_vBatch.begin() + i);
        if (i >= static_cast<int>(m_vBatch.size()))
            i = static_cast<int>(m_vBatch.size()) - 1;
        if (i < 0)
            break;
    }
    // Reached when no file of the batch could be read: the list is empty now, so there is no
    // current entry either.
    if (m_nBatchIdx >= 0)
        m_nBatchIdx = -1;
    m_pApp->ShowLogWindow();
    return -1;
}

bool CNEBFrame::OnDropFiles(const wxArrayString& names)
{
    // Folders, devices and links to nowhere are no figures: each is reported and left out.
    wxArrayString files;
    for (const wxString& name : names) {
        // With the error code the check does not throw for a path that cannot be examined; it just
        // gives false, and the name is reported like the others.
        std::error_code error;
        if (std::filesystem::is_regular_file(QOR::PathFromWide(name.ToStdWstring()), error))
            files.Add(name);
        else
            LogFailure(m_pNebApp->m_Text[kNebTextFailedToOpen], name);
    }
    if (files.empty())
        return true;
    // All dropped files go to one window: this one when it is empty, otherwise a new one.
    CNEBFrame* target = IsEmpty() ? this : m_pNebApp->CreateFrame();
    for (const wxString& name : files)
        target->AddToBatch(name);
    // Only the first readable file is opened now; the others wait in the batch list for the Goto
    // commands. The target is empty, so asking for a new window opens the file in the target
    // itself.
    target->m_nBatchIdx = target->ReadBatchFile(0, true);
    return true;
}

// Delivers a save failure in one of two ways: as text to a caller that passed failure and will
// show it itself, or straight to the log window when failure is null.
void CNEBFrame::ReportSaveFailure(CSaveReport* report, const wxString& path, wxString* failure)
{
    if (failure) {
        *failure = report->Text(wxGetTranslation("Failed to save: "), path);
        return;
    }
    report->Log(wxGetTranslation("Failed to save: "), path);
    m_pApp->ShowLogWindow();
}

// Writes the figures and, when there are any, the user's 2D shapes into one figure file. On
// success the window counts as saved. On failure the text goes where ReportSaveFailure sends it
// and the modified state stays.
bool CNEBFrame::SaveFile(const wxString& path, wxString* failure)
{
    // The extension is forced, whatever the user typed: "part" and "part.stl" both become
    // "part.nbs".
    wxFileName name(path);
    name.SetExt("nbs");
    const wxString full = name.GetFullPath();
    // The 2D shapes follow the figure text in the same file, and the pictures of image shapes
    // beside it belong to the document: all replace their old files together with the figures.
    const bool withShapes = m_DispMgr.GetCount() > 0 && !OnlyHasSpecialShapes();
    // Made only when shapes are saved, before WriteSHP runs. It has to outlive the call to Save,
    // which receives pointers to its parts through the function below.
    std::optional<CShapePictures> pictures;
    if (withShapes)
        pictures.emplace(path);
    // Save calls this with the open text stream: the shapes are written behind the figures, and
    // the picture files join the list of files to be replaced. A picture that failed makes the
    // function return false. It captures by reference, so it must not be used after this method
    // returns.
    const CNebFile::TextAppendix shapes = [&](std::ofstream& out, std::vector<CFileReplace*>* parts) {
        m_DispMgr.WriteSHP(out);
        if (pictures->Failed())
            return false;
        for (CFileReplace* picture : pictures->Parts())
            parts->push_back(picture);
        return true;
    };
    CSaveReport report;
    if (!m_NebFile.Save(full.ToStdWstring().c_str(), withShapes ? shapes : nullptr)) {
        // The window stays unsaved, so closing it still asks.
        ReportSaveFailure(&report, full, failure);
        return false;
    }
    SetModified(false);
    return true;
}

// The save of a long job. The failure text is fetched rather than logged at once, because a
// cancelled job ends in a failed save too, and the user who cancelled it needs no error message.
bool CNEBFrame::SaveFile(const wxString& path, const CNebJob& job)
{
    wxString failure;
    if (SaveFile(path, &failure))
        return true;
    if (!job.Cancelled() && !failure.empty()) {
        wxLogError("%s", failure);
        m_pApp->ShowLogWindow();
    }
    return false;
}

// The save for direct user commands: a failure appears in a message box over this window instead
// of the log. OnFileSave and ConfirmDiscard use it and act on the result.
bool CNEBFrame::SaveFigureFile(const wxString& path)
{
    wxString failure;
    if (SaveFile(path, &failure))
        return true;
    ShowSaveFailure(failure, MenuTextPlain(m_pNebApp->m_Text[kNebTextSave]));
    return false;
}

void CNEBFrame::ShowSaveFailure(const wxString& failure, const wxString& caption)
{
    ShellMessageBox(failure, caption, wxOK | wxICON_ERROR, this);
}

// For callers that need no result; a failure still reaches the log window.
void CNEBFrame::Save(const wxString& path)
{
    SaveFile(path);
}

// The file counts as saved only when Commit succeeds, since writing to the stream may fail after
// Begin went well. Both a failed Begin and a failed Commit fall through to the same report.
bool CNEBFrame::SavePtc(const wxString& path, wxString* failure)
{
    CSaveReport report;
    QOR::CFileReplace file;
    if (file.Begin(path.ToStdWstring().c_str(), "CNEBFrame::SavePtc")) {
        m_Axis.WritePtc(file.Stream());
        if (file.Commit())
            return true;
    }
    ReportSaveFailure(&report, path, failure);
    return false;
}

void CNEBFrame::SaveDXF(const wxString& path)
{
    if (m_pView)
        m_pView->SaveDXF(path);
}

// Copies the rendered picture of the canvas. Without a canvas, or when the read fails, the image
// is left as it was, so a caller can tell by an image that is still invalid.
void CNEBFrame::CopyColorBuffer(wxImage* picture)
{
    if (!m_pView)
        return;
    m_pView->FlushFrameBuffer();
    std::vector<unsigned char> rgb;
    int width = 0, height = 0;
    if (!m_pView->ReadColorBuffer(&rgb, &width, &height))
        return;
    // The memory is not cleared first because the copy below fills all of it; rgb holds three
    // bytes for each pixel, as wxImage does.
    picture->Create(width, height, false);
    std::copy(rgb.begin(), rgb.end(), picture->GetData());
}

// Copies the depth values of the canvas as 16-bit numbers, top row first. With no canvas, no area
// or no GL context the image is not touched. The frame buffer is flushed before it is read.
void CNEBFrame::CopyDepthBuffer(CImg2D<unsigned short>* image)
{
    if (!m_pView)
        return;
    const wxSize size = m_pView->GetClientSize();
    m_pView->FlushFrameBuffer();
    if (size.x <= 0 || size.y <= 0 || !m_pView->MakeCurrent())
        return;
    image->Alloc(size.x, size.y);
    if (!image->Ptr())
        return;
    glReadBuffer(GL_BACK);
    // By default GL pads each row to a multiple of 4 bytes. A row of 5 pixels has 10 bytes here
    // and would be written as 12, running past the tightly packed image.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, size.x, size.y, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, image->Ptr());
    // GL rows run bottom-up.
    ImgFlip<unsigned short>(image->Ptr(), size.x, size.y, CRect<int>(0, 0, size.x, size.y), false);
}

// Tells the user about the failure here, so that a command only has to stop when the result is
// false.
bool CNEBFrame::GetMesh(CMesh<float>* mesh)
{
    if (m_Axis.GetMesh(mesh))
        return true;
    ShellMessageBox(wxGetTranslation("Failed to get mesh data."), MenuTextPlain(m_pNebApp->m_Text[kNebTextMesh]),
                    wxOK | wxICON_INFORMATION, this);
    return false;
}

// True when the display list holds nothing but colour bars and legends, and also when it is empty.
// These two are not saved as shapes: the shared settings record whether they are shown and where,
// and ReadFile makes them again from that.
bool CNEBFrame::OnlyHasSpecialShapes() const
{
    for (int i = 0; i < m_DispMgr.GetCount(); ++i) {
        const CShape* shape = m_DispMgr.GetPtr(i);
        if (!dynamic_cast<const CColorbar*>(shape) && !dynamic_cast<const CLegend*>(shape))
            return false;
    }
    return true;
}

// Asks for the lock of the document and compares the packed form of the answer with the one kept
// there.
bool CNEBFrame::EnterPassword(const wxString& prompt)
{
    const wxString caption = wxGetTranslation("Password");
    const wxString answer = ShellTextEntry(prompt, caption, wxEmptyString, this);
    // An empty answer ends without the message about a wrong password.
    if (answer.empty())
        return false;
    unsigned packed = 0;
    // An answer that cannot be packed, such as one of three characters, is wrong in the same way
    // as a lock that differs.
    if (PackFigureLock(answer.utf8_string(), &packed) && packed == m_NebFile.GetPassword())
        return true;
    ShellMessageBox(wxGetTranslation("Wrong password."), caption, wxOK | wxICON_ERROR, this);
    return false;
}

// Modified means either that m_bModified was set or that the document and shapes no longer match
// the fingerprint of the last saved state. The fingerprint catches edits made by dialogs and menus
// that do not set the flag. An empty window has nothing to save and is not modified.
bool CNEBFrame::IsModified() const
{
    if (m_NebFile.NebCount() == 0)
        return false;
    return m_bModified || NebDocumentFingerprint(m_NebFile, m_DispMgr, m_nInputShape) != m_nSavedFingerprint;
}

// Setting false also takes a new fingerprint, so it has to be the last step after all changes to
// the document. Setting true leaves the old fingerprint alone, since the flag alone is enough.
void CNEBFrame::SetModified(bool modified)
{
    m_bModified = modified;
    if (!modified)
        m_nSavedFingerprint = NebDocumentFingerprint(m_NebFile, m_DispMgr, m_nInputShape);
}

// Returns whether the caller may drop the figures. No gives true, Cancel gives false, and Yes
// gives true once the figures are written. With canCancel false there is no Cancel button and the
// result is true in all cases, because such a close cannot be held back.
bool CNEBFrame::ConfirmDiscard(bool canCancel)
{
    if (!IsModified())
        return true;
    long style = wxYES_NO | wxICON_QUESTION;
    if (canCancel)
        style |= wxCANCEL;
    // An empty or untitled window shows the name of the application as the caption.
    const wxString title = GetTitle().empty() ? m_pApp->AppName() : GetTitle();
    const int answer = ShellMessageBox(
        wxGetTranslation("The figures of this window have not been saved.\n\nSave them before they are closed?"),
        title, style, this);
    if (answer == wxCANCEL)
        return false;
    if (answer == wxNO)
        return true;
    const wxArrayString paths =
        ShellFileDialog(wxGetTranslation("Save figure file"), GetTitle(),
                        wxGetTranslation("Figure file (*.nbs)|*.nbs|All files (*)|*"), wxFD_SAVE | wxFD_OVERWRITE_PROMPT,
                        this, m_strFileFolder);
    // Without a file, or with a failed save, the figures stay unless the close cannot wait.
    if (paths.empty() || !SaveFigureFile(paths[0]))
        return !canCancel;
    return true;
}

// ---- batch list ----

void CNEBFrame::AddToBatch(const wxString& path)
{
    // The file is only listed, not read. The first entry makes index 0 current; later ones leave
    // the current index where it is.
    m_vBatch.push_back(path);
    if (m_nBatchIdx == -1)
        m_nBatchIdx = 0;
}

// A position outside the list is moved to its nearer end: with three entries, 9 becomes 3 and
// appends, and -2 becomes 0. The index is set only when no entry was current.
void CNEBFrame::InsertToBatch(int position, const wxString& path)
{
    const int count = static_cast<int>(m_vBatch.size());
    position = std::clamp(position, 0, count);
    m_vBatch.insert(m_vBatch.begin() + position, path);
    if (m_nBatchIdx == -1)
        m_nBatchIdx = position;
}

void CNEBFrame::ClearBatch()
{
    m_vBatch.clear();
    m_nBatchIdx = -1;
}

// Returns true when the batch is empty, after telling the user, so a batch command can stop on
// true.
bool CNEBFrame::WarnEmptyBatch(const wxString& caption)
{
    if (!m_vBatch.empty())
        return false;
    ShellMessageBox(wxGetTranslation("Please load source figures into a batch."), caption, wxOK | wxICON_INFORMATION,
                    this);
    return true;
}

// Asks where a batch command writes its results. Yes leads to the folder dialog, and leaving that
// without a folder gives false. No leads to the question about overwriting, and agreeing there
// gives true with an empty *folder. Callers must therefore tell an empty folder with true from a
// refusal.
bool CNEBFrame::SelectExportFolder(const wxString& caption, wxString* folder)
{
    folder->clear();
    const wxString* texts = m_pNebApp->m_Text;
    if (ShellMessageBox(texts[kNebTextExportFolderQuestion], caption, wxYES_NO | wxICON_QUESTION, this) == wxYES) {
        *folder = ShellDirSelector(texts[kNebTextSelectExportFolder], this);
        return !folder->empty();
    }
    return ShellMessageBox(texts[kNebTextOverwriteQuestion], caption, wxYES_NO | wxICON_EXCLAMATION, this) != wxNO;
}

// ---- object highlighting ----

bool CNEBFrame::IsHighlighting() const
{
    // The enabled state of the slider is the only record of a running highlight; there is no
    // separate flag. Code that enables or disables the slider thereby starts or ends the highlight
    // for the other methods.
    return m_pSliderObject && m_pSliderObject->IsEnabled();
}

// Starts the mode in which one figure stands out. The background and axis colours are saved before
// white and black replace them, and EndHighlight puts them back. The opacity the figures had is
// not saved here.
void CNEBFrame::BeginHighlight()
{
    m_NebFile.GetBKColor(m_fBKColorSave);
    m_NebFile.GetAxisColor(m_fAxisColorSave);
    const float white[3] = {1, 1, 1}, black[3] = {0, 0, 0};
    m_NebFile.SetBKColor(white);
    m_NebFile.SetAxisColor(black);
    if (m_pSliderObject) {
        m_pSliderObject->Enable(true);
        // The range comes before the value, since a slider limits its value to the present range.
        // The lower bound of 0 keeps the range and the value valid without figures or without a
        // selection.
        m_pSliderObject->SetRange(0, std::max(0, m_NebFile.NebCount() - 1));
        m_pSliderObject->SetValue(std::max(0, m_NebFile.GetSel()));
    }
    if (m_pObjectName)
        m_pObjectName->SetLabel(wxString::FromUTF8(m_NebFile.GetNebName()));
    HighlightObject(true);
}

// Sets the opacity of all figures: with on, the selected one gets 1 and the others the value of
// HighlightAlpha, for example 0.4 with three figures. With on false they all get 1, whatever they
// had before the highlight. Figures are addressed through the selection, so it is put back after
// the loop.
void CNEBFrame::HighlightObject(bool on)
{
    const int count = m_NebFile.NebCount();
    const int selected = m_NebFile.GetSel();
    if (count > 0) {
        const float alpha = on ? HighlightAlpha(count) : 1.0f;
        for (int i = 0; i < count; ++i) {
            m_NebFile.SetSel(i);
            m_NebFile.SetAlpha(alpha);
        }
        m_NebFile.SetSel(selected);
        if (on)
            m_NebFile.SetAlpha(1.0f);
    }
    UpdateDisp(0);
}

// Does nothing without a running highlight, so the methods that replace the document can call it
// in any state.
void CNEBFrame::EndHighlight()
{
    if (!IsHighlighting())
        return;
    // The slider is disabled first because HighlightObject calls UpdateDisp, which would otherwise
    // still see a running highlight and examine it as a stale one.
    m_pSliderObject->Enable(false);
    if (m_pObjectName)
        m_pObjectName->SetLabel(wxEmptyString);
    m_NebFile.SetBKColor(m_fBKColorSave);
    m_NebFile.SetAxisColor(m_fAxisColorSave);
    HighlightObject(false);
}

void CNEBFrame::OnSliderObject(wxScrollEvent&)
{
    if (!m_pSliderObject)
        return;
    const int position = m_pSliderObject->GetValue();
    // One drag of the slider sends several kinds of scroll events for the same position; only a
    // real change is worth a redraw.
    if (position == m_NebFile.GetSel())
        return;
    m_NebFile.SetSel(position);
    // The label must name the new figure before HighlightObject runs. UpdateDisp compares it with
    // the name of the selected figure and would end the highlight as stale if it still showed the
    // old one.
    if (m_pObjectName)
        m_pObjectName->SetLabel(wxString::FromUTF8(m_NebFile.GetNebName()));
    HighlightObject(true);
}

// ---- colour bar and legend ----

CColorbar* CNEBFrame::GetColorbarPtr(int* index)
{
    // Returns the first colour bar of the display list. *index is written only when one is found,
    // so callers that need it start it at -1.
    for (int i = 0; i < m_DispMgr.GetCount(); ++i)
        if (auto* bar = dynamic_cast<CColorbar*>(m_DispMgr.GetPtr(i))) {
            if (index)
                *index = i;
            return bar;
        }
    return nullptr;
}

CLegend* CNEBFrame::GetLegendPtr(int* index)
{
    for (int i = 0; i < m_DispMgr.GetCount(); ++i)
        if (auto* legend = dynamic_cast<CLegend*>(m_DispMgr.GetPtr(i))) {
            if (index)
                *index = i;
            return legend;
        }
    return nullptr;
}

// Adds or removes the colour bar so that it exists only when wanted and when there are figures.
// Asking for it in an empty window removes a bar that is still there. Asking for it twice adds no
// second one.
void CNEBFrame::EnableColorbar(bool on)
{
    int index = -1;
    CColorbar* bar = GetColorbarPtr(&index);
    const bool figures = m_NebFile.NebCount() > 0;
    if (on && !bar && figures) {
        auto* added = new CColorbar;
        added->EnableRotate(false);
        m_DispMgr.Add(added);
    } else if (bar && (!figures || !on)) {
        m_DispMgr.Clear(index);
        Refresh(true);
    }
    // Called after a removal too, because it is UpdateColorbar that records in the shared settings
    // whether a bar exists.
    UpdateColorbar();
}

// Follows the same rule as EnableColorbar, but the legend may also be dragged, resized and rotated
// by the user.
void CNEBFrame::EnableLegend(bool on)
{
    int index = -1;
    CLegend* legend = GetLegendPtr(&index);
    const bool figures = m_NebFile.NebCount() > 0;
    if (on && !legend && figures) {
        auto* added = new CLegend;
        added->SetColor(SColor(0, 0, 0));
        added->SetBKColor(SColor(0, 0, 0));
        added->EnableDrag(true);
        added->EnableMove(true);
        added->EnableResize(true);
        added->EnableRotate(true);
        m_DispMgr.Add(added);
    } else if (legend && (!figures || !on)) {
        m_DispMgr.Clear(index);
        Refresh(true);
    }
    UpdateLegend();
}

// Rebuilds the colour bar from the colours, font, colour table and value range in force, while its
// centre stays where it was. The shared flag is set from the presence of the bar, even when there
// is none to rebuild.
void CNEBFrame::UpdateColorbar()
{
    const wxSize client = GetClientSize();
    CSharedInfo& shared = m_NebFile.GetSharedInfo();
    CColorbar* bar = GetColorbarPtr(nullptr);
    shared.bColorbar = bar != nullptr;
    if (!bar)
        return;
    // A bar that was already built keeps its centre, wherever the user moved it. A new one takes
    // the stored position, a fraction of the client area: (0.9, 0.5) in a window of 600 x 400
    // gives (540, 200).
    const CPt2D<double> anchor =
        bar->GetCount() > 0 ? bar->Center()
                            : CPt2D<double>(static_cast<float>(client.x) * shared.colorbarPos.x,
                                            static_cast<float>(client.y) * shared.colorbarPos.y);
    // Comes after the centre was read, since the parts that define it are removed here.
    bar->Clear();
    float axis[3], bk[3];
    m_NebFile.GetAxisColor(axis);
    m_NebFile.GetBKColor(bk);
    bar->SetColor(ShapeColor(axis));
    bar->SetBKColor(ShapeColor(bk));
    // The edges decide when they are shown and have a colour table; then the surface is asked.
    // Figures in plain colours leave -1.
    int table = -1;
    if (m_NebFile.IsEdgeEnabled() && m_NebFile.GetEdgeColorTable() >= 0)
        table = m_NebFile.GetEdgeColorTable();
    else if (m_NebFile.IsSurfEnabled() && m_NebFile.GetSurfColorTable() >= 0)
        table = m_NebFile.GetSurfColorTable();
    bar->SetColorTable(table);
    bar->SetFont(m_NebFile.GetTickFontInfo(0));
    // The children of the scene stand in the order of the figures. The test against their count
    // covers a scene that has not followed the document yet; the bar then keeps the limits it has.
    const int selected = m_NebFile.GetSel();
    if (selected >= 0 && selected < m_Axis.GetChildCount()) {
        float minimum = 0, maximum = 1;
        m_Axis.GetChild(selected)->GetMinMax(&minimum, &maximum);
        bar->SetLimit(minimum, maximum);
    }
    bar->SetSize(shared.colorbarSize);
    bar->PrepareComponents();
    // The rebuilt parts lie somewhere else, so the whole bar is shifted by the difference: from a
    // centre of (20, 100) to an anchor of (540, 200) the offset is (520, 100).
    const CPt2D<double> centre = bar->Center();
    bar->Offset(CPt2D<double>(anchor.x - centre.x, anchor.y - centre.y));
    Refresh(true);
}

// Rebuilds the legend with one entry for each figure and keeps its centre in the same way as
// UpdateColorbar. Entries take the name, colours and styles the figures have now, so it has to run
// again after these change.
void CNEBFrame::UpdateLegend()
{
    const wxSize client = GetClientSize();
    const int selected = m_NebFile.GetSel();
    CSharedInfo& shared = m_NebFile.GetSharedInfo();
    CLegend* legend = GetLegendPtr(nullptr);
    shared.bLegend = legend != nullptr;
    if (!legend)
        return;
    const CPt2D<double> anchor =
        legend->GetCount() > 0 ? legend->Center()
                               : CPt2D<double>(static_cast<float>(client.x) * shared.legendPos.x,
                                               static_cast<float>(client.y) * shared.legendPos.y);
    legend->Clear();
    float bk[3], axis[3];
    m_NebFile.GetBKColor(bk);
    m_NebFile.GetAxisColor(axis);
    legend->SetBKColor(ShapeColor(bk));
    // The properties of a figure can be read only while it is selected, so the loop moves the
    // selection through the document.
    for (int i = 0; i < m_NebFile.NebCount(); ++i) {
        m_NebFile.SetSel(i);
        const bool area = IsAreaFigure(m_NebFile.GetNebType());
        float point[3], edge[3], surface[3];
        m_NebFile.GetPointColor(point);
        m_NebFile.GetEdgeColor(edge);
        m_NebFile.GetSurfColor(surface);
        const bool edges = m_NebFile.IsEdgeEnabled();
        // Area figures get a box and neither point nor line. The outline of the box takes the edge
        // colour when edges are shown and the surface colour otherwise, so that it does not stand
        // out.
        legend->AddItem(m_NebFile.GetNebName(), ShapeColor(axis), m_NebFile.GetLegendFontInfo(),
                        !area && m_NebFile.IsPointEnabled(), ShapeColor(point), m_NebFile.GetPointStyle(),
                        m_NebFile.GetPointSize(), !area && edges, ShapeColor(edge), m_NebFile.GetLineStyle(),
                        m_NebFile.GetLineWidth(), area, ShapeColor(edges ? edge : surface), m_NebFile.IsSurfEnabled(),
                        ShapeColor(surface));
    }
    // Puts back the selection that the loop moved; without it the last figure would stay selected.
    m_NebFile.SetSel(selected);
    const CPt2D<double> centre = legend->Center();
    legend->Offset(CPt2D<double>(anchor.x - centre.x, anchor.y - centre.y));
    Refresh(true);
}

// Moves the centre of the colour bar to a position given as a fraction of the client area. It does
// not repaint: ReadFile calls UpdateDisp afterwards. The window must have its final size by then,
// or the fraction refers to the wrong area.
void CNEBFrame::SetColorbarPos(const CPt2D<float>& position)
{
    CColorbar* bar = GetColorbarPtr(nullptr);
    if (!bar)
        return;
    const wxSize client = GetClientSize();
    const CPt2D<double> target(static_cast<float>(client.x) * position.x, static_cast<float>(client.y) * position.y);
    const CPt2D<double> centre = bar->Center();
    bar->Offset(CPt2D<double>(target.x - centre.x, target.y - centre.y));
}

// The same for the legend.
void CNEBFrame::SetLegendPos(const CPt2D<float>& position)
{
    CLegend* legend = GetLegendPtr(nullptr);
    if (!legend)
        return;
    const wxSize client = GetClientSize();
    const CPt2D<double> target(static_cast<float>(client.x) * position.x, static_cast<float>(client.y) * position.y);
    const CPt2D<double> centre = legend->Center();
    legend->Offset(CPt2D<double>(target.x - centre.x, target.y - centre.y));
}

// ---- two-pass shape input ----

void CNEBFrame::BeginInput(const wxString& prompt, bool remove)
{
    SetMessage(prompt);
    // Kept until EndCreateShape, which runs in the second pass of the command and decides by it
    // whether the drawn shape stays.
    m_bRemoveInputShape = remove;
    // The canvas takes the keys, so that Escape reaches it.
    if (m_pView)
        m_pView->SetFocus();
}

// Ends a shape input that still waits for the user and tells whether it did so. False means that
// no input was pending, or that the shape is finished and already on its way to its command.
bool CNEBFrame::CancelShapeInput()
{
    if (m_nInputShape < 0)
        return false;
    // A shape just finished has sent its command, whose second run takes it.
    if (!m_DispMgr.CancelCreate(m_nInputShape) && m_nInputShape < m_DispMgr.GetCount())
        return false;
    // Also reached when the index no longer names a shape in the list. Resetting it matters
    // because the batch commands stay off while it is not -1.
    m_nInputShape = -1;
    SetMessage(wxEmptyString);
    Refresh(true);
    return true;
}

// Serves a command that needs a point drawn by the user and therefore runs twice. The first run
// finds no finished shape, starts the drawing and returns false, and the command has to stop
// there. When the point is finished the command is sent again with commandId; this time *point is
// filled and the result is true. The command then calls EndCreateShape. The other Create methods
// work in the same way for their shapes.
bool CNEBFrame::CreatePoint(int commandId, const wxString& prompt, CPt2D<double>* point, bool remove)
{
    if (m_nInputShape >= 0 && m_DispMgr.GetPoint(m_nInputShape, point))
        return true;
    BeginInput(prompt, remove);
    m_nInputShape = m_DispMgr.CreatePoint(this, commandId, kInputShapeColor);
    return false;
}

bool CNEBFrame::CreateLine(int commandId, const wxString& prompt, CLine2D<double>* line, bool remove)
{
    if (m_nInputShape >= 0 && m_DispMgr.GetLine(m_nInputShape, line))
        return true;
    BeginInput(prompt, remove);
    m_nInputShape = m_DispMgr.CreateLine(this, commandId, kInputShapeColor);
    return false;
}

bool CNEBFrame::CreateRect(int commandId, const wxString& prompt, CRect<double>* rect, bool remove)
{
    if (m_nInputShape >= 0 && m_DispMgr.GetRect(m_nInputShape, rect))
        return true;
    BeginInput(prompt, remove);
    m_nInputShape = m_DispMgr.CreateRect(this, commandId, kInputShapeColor);
    return false;
}

bool CNEBFrame::CreateFan(int commandId, const wxString& prompt, CFan<double>* fan, bool remove)
{
    if (m_nInputShape >= 0 && m_DispMgr.GetFan(m_nInputShape, fan))
        return true;
    BeginInput(prompt, remove);
    m_nInputShape = m_DispMgr.CreateFan(this, commandId, kInputShapeColor);
    return false;
}

bool CNEBFrame::CreateCircle(int commandId, const wxString& prompt, CCircle<double>* circle, bool remove)
{
    if (m_nInputShape >= 0 && m_DispMgr.GetCircle(m_nInputShape, circle))
        return true;
    BeginInput(prompt, remove);
    m_nInputShape = m_DispMgr.CreateCircle(this, commandId, kInputShapeColor);
    return false;
}

// Besides the two runs of CreatePoint, this passes on whether the outline is closed and how its
// corners are entered.
bool CNEBFrame::CreatePolygon(int commandId, const wxString& prompt, CPoly2D<double>* polygon, bool remove,
                              bool closed, CPolyDisp::ECreateMode mode)
{
    if (m_nInputShape >= 0 && m_DispMgr.GetPolygon(m_nInputShape, polygon))
        return true;
    BeginInput(prompt, remove);
    m_nInputShape = m_DispMgr.CreatePolygon(this, commandId, kInputShapeColor, closed, mode);
    return false;
}

bool CNEBFrame::CreateNCSpl(int commandId, const wxString& prompt, CNCSpl<double>* spline, bool remove)
{
    if (m_nInputShape >= 0 && m_DispMgr.GetNCSpl(m_nInputShape, spline))
        return true;
    BeginInput(prompt, remove);
    m_nInputShape = m_DispMgr.CreateNCSpl(this, commandId, kInputShapeColor);
    return false;
}

// Ends the second pass of a command: the prompt goes, and the drawn shape too if the command asked
// for that in its first run. Without this call the next command would find the old index and take
// the old shape.
void CNEBFrame::EndCreateShape()
{
    SetMessage(wxEmptyString);
    // The index is checked against the list because the shapes may be gone already: OnFileClose
    // clears them all before it calls this.
    if (m_bRemoveInputShape && m_nInputShape >= 0 && m_nInputShape < m_DispMgr.GetCount()) {
        m_DispMgr.SetSel(-1);
        m_DispMgr.Clear(m_nInputShape);
        Refresh(true);
    }
    m_nInputShape = -1;
}

void CNEBFrame::PopupShapeMenu()
{
    if (m_pShapeMenu && m_pShapeMenu->GetMenuItemCount() > 0)
        PopupMenu(m_pShapeMenu);
}

// ---- frame selection, message and grid ----

bool CNEBFrame::SelectFrame(const wxString* prompts, int n, int commandId, std::vector<CNEBFrame*>* out)
{
    // One selection at a time: a command that comes while another one still waits for its windows
    // gets false and changes nothing.
    if (m_pNebApp->IsSelecting())
        return false;
    // Like the shape input this takes two runs. The first registers the request and returns false;
    // the later run, sent when the windows are chosen, gets true and goes on to collect them.
    if (!m_pNebApp->RequestFrameSelection(prompts, n, commandId, this)) {
        // A function is handed over rather than a text, so that OnLanguageChanged can say the same
        // message in the new language.
        SetMessageSource([this] { return m_pNebApp->m_Text[kNebTextSelectFigures]; });
        return false;
    }
    // The chosen windows have to be fetched before the selection is ended.
    m_pNebApp->GetSelectedFrames(out);
    m_pNebApp->EndFrameSelection();
    SetMessage(wxEmptyString);
    return true;
}

void CNEBFrame::EndFrameSelection()
{
    SetMessage(wxEmptyString);
}

// Shows a fixed text on the canvas, or none when it is empty. The source of an earlier message is
// forgotten, so that a language switch does not bring that message back.
void CNEBFrame::SetMessage(const wxString& text)
{
    m_fnMessage = nullptr;
    if (m_pView)
        m_pView->SetMessage(text);
}

// The source is stored after the call to SetMessage, which clears m_fnMessage. In the other order
// the message would be shown once and lost at the next language switch.
void CNEBFrame::SetMessageSource(std::function<wxString()> source)
{
    SetMessage(source ? source() : wxString());
    m_fnMessage = std::move(source);
}

// Takes the grid size of the oldest window, so that a new window starts with the same one. The
// first window of all is already in the list and copies its own value.
void CNEBFrame::UnifyGridSpacing()
{
    if (const CNEBFrame* first = m_pNebApp->GetFramePtr(0))
        m_DispMgr.SetGridSize(first->m_DispMgr.GetGridSize());
}

// The toolkit may delay the deletion of a dialog until pending events are handled, so the pointer
// is nulled at once and a second call does nothing.
void CNEBFrame::CloseDlg_Volume()
{
    if (!m_pDlgVolume)
        return;
    m_pDlgVolume->Destroy();
    m_pDlgVolume = nullptr;
}

// ---- commands ----

// A window that takes part in a pending frame selection may neither close nor be emptied.
bool CNEBFrame::RefuseWhileSelected()
{
    if (!m_pNebApp->IsFrameSelected(this))
        return false;
    ShellMessageBox(m_pNebApp->m_Text[kNebTextSelectedClose], m_pNebApp->m_Text[kNebTextFigureSelection],
                    wxOK | wxICON_WARNING, this);
    return true;
}

// A window that takes part in a pending selection stays open, even when the close is forced;
// unsaved figures are offered for saving first. A close that may be refused is vetoed when the
// window stays, so that Exit all stops there; a forced one cannot be, and goes on.
void CNEBFrame::OnClose(wxCloseEvent& event)
{
    if (RefuseWhileSelected()) {
        if (event.CanVeto())
            event.Veto();
        return;
    }
    if (!ConfirmDiscard(event.CanVeto()) && event.CanVeto()) {
        event.Veto();
        return;
    }
    // The window leaves the registry first, while it and its toolbar still exist, since handing on
    // the receiver role changes its tool. Destroy deletes the window later, when no event for it
    // is left.
    m_pNebApp->RemoveFrameFromList(this);
    Destroy();
}

// Pairs of description and patterns, divided by bars; the patterns of a pair are divided by
// semicolons. Both cases are listed because some platforms match file names by case. A newly
// supported extension has to be added here and in ReadDocument.
const char kNebOpenWildcard[] =
    "All supported format|*.bmp;*.BMP;*.cur;*.CUR;*.nbs;*.NBS;*.nbd;*.NBD;*.flt;*.FLT;*.gif;*.GIF;*.ico;*.ICO;"
    "*.im3;*.IM3;*.jpeg;*.JPEG;*.jpg;*.JPG;*.obj;*.OBJ;*.pcx;*.PCX;*.ply;*.PLY;*.png;*.PNG;*.stl;*.STL;*.tif;"
    "*.TIF;*.tiff;*.TIFF;*.wrl;*.WRL;*.xbm;*.XBM;*.xpm;*.XPM;*.u8;*.U8;*.s8;*.S8;*.u16;*.U16;*.s16;*.S16;*.u32;"
    "*.U32;*.s32;*.S32;*.dbl;*.DBL|Figure text file (*.nbs)|*.nbs;*.NBS|Figure data file (*.nbd)|*.nbd;*.NBD|"
    "Float image|*.flt;*.FLT|BMP image|*.bmp;*.BMP|JPEG image|*.jpeg;*.JPEG;*.jpg;*.JPG|PNG image|*.png;*.PNG|"
    "Wavefront OBJ file|*.obj;*.OBJ|Polygon file (PLY)|*.ply;*.PLY|STL file|*.stl;*.STL|"
    "VRML file (*.wrl)|*.wrl;*.WRL|All files (*)|*";

// Each chosen file is opened by itself: the first that can be read fills this window if it is
// empty, and the others open new windows. A file that fails does not stop the rest.
void CNEBFrame::OnFileOpen(wxCommandEvent&)
{
    if (m_pView)
        m_pView->StopTimerFloat();
    const wxArrayString paths = ShellFileDialog(wxGetTranslation("Open image"), wxEmptyString, kNebOpenWildcard,
                                                wxFD_OPEN | wxFD_MULTIPLE | wxFD_FILE_MUST_EXIST, this);
    if (paths.empty())
        return;
    // Ten files are still opened and eleven are refused as a whole, since each may need a window
    // of its own.
    if (paths.size() > 10) {
        ShellMessageBox(wxGetTranslation("Too many images.\n\nUse Batch -> Load."),
                        MenuTextPlain(m_pNebApp->m_Text[kNebTextOpen]),
                        wxOK | wxICON_EXCLAMATION, this);
        return;
    }
    for (const wxString& path : paths)
        if (!ReadFile(path, true))
            m_pApp->ShowLogWindow();
}

void CNEBFrame::OnFileSave(wxCommandEvent&)
{
    if (m_pView)
        m_pView->StopTimerFloat();
    const wxArrayString paths =
        ShellFileDialog(wxGetTranslation("Save figure file"), GetTitle(),
                        wxGetTranslation("Figure file (*.nbs)|*.nbs|All files (*)|*"), wxFD_SAVE | wxFD_OVERWRITE_PROMPT,
                        this, m_strFileFolder);
    if (paths.empty())
        return;
    // The title names the file only when it was written.
    if (SaveFigureFile(paths[0])) {
        SetTitle(wxFileName(paths[0]).GetName());
        m_strFileFolder = wxFileName(paths[0]).GetPath();
    }
}

void CNEBFrame::OnUpdateFileSave(wxUpdateUIEvent& event)
{
    event.Enable(m_NebFile.NebCount() > 0);
}

// Empties the window; the window stays open.
void CNEBFrame::OnFileClose(wxCommandEvent&)
{
    if (RefuseWhileSelected() || !ConfirmDiscard(true))
        return;
    // The dialogs, the batch and the highlight go before the figures they refer to. After the
    // document is cleared, the scene, the shapes and a pending shape input follow, and SetModified
    // comes last, so that the empty state is the one recorded as saved.
    CloseDlg_Volume();
    CloseSidePanel();
    ClearBatch();
    EndHighlight();
    m_NebFile.Clear(true);
    SynScene();
    m_DispMgr.Clear(-1);
    EndCreateShape();
    if (m_pView) {
        m_pView->StopTimerFloat();
        m_pView->ChangeScale(0);
    }
    UpdateDisp(0);
    SetModified(false);
}

void CNEBFrame::OnUpdateFileClose(wxUpdateUIEvent& event)
{
    event.Enable(!IsEmpty());
}

void CNEBFrame::OnFile2D3D(wxCommandEvent&)
{
    // The toggle comes before the close, because closing the last window of all ends the program.
    // An empty window has nothing to ask about, so its close is forced.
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
    event.SetText(m_pNebApp->m_Text[receiver ? kNebTextDataReceiver : kNebTextSetAsReceiver]);
    // The toolbar asks too; its tool is a plain button whose icon shows the state.
    if (event.IsCheckable())
        event.Check(receiver);
}

// Both ask about unsaved figures with a Cancel: a cancelled or failed save keeps the window.
void CNEBFrame::OnFileExit(wxCommandEvent& event)
{
    if (event.GetId() == ENebCmd::FileExitAll)
        m_pApp->ExitAll();
    else
        Close(false);
}

// Moves through the batch list in this window. It does nothing while the window takes part in a
// selection or waits for a drawn shape, since reading a file would replace the figures that
// command works on.
void CNEBFrame::OnBatchGoto(wxCommandEvent& event)
{
    if (m_vBatch.empty() || m_nInputShape != -1 || m_pNebApp->IsFrameSelected(this))
        return;
    const int last = static_cast<int>(m_vBatch.size()) - 1;
    int index = m_nBatchIdx;
    switch (event.GetId()) {
    case ENebCmd::BatchGotoFirst: index = 0; break;
    case ENebCmd::BatchGotoLast: index = last; break;
    case ENebCmd::BatchGotoPageUp: index -= 5; break;
    case ENebCmd::BatchGotoPageDown: index += 5; break;
    case ENebCmd::BatchGotoPreviousUpOrLeft: index -= 1; break;
    case ENebCmd::BatchGotoNextDownOrRight: index += 1; break;
    default: return;
    }
    // Steps past an end stop at that end: with eight files and index 6, a page down gives 11 and
    // then 7. When the index does not change, the file is not read again. ReadBatchFile may still
    // settle on another file, or on -1 when none can be read.
    index = std::clamp(index, 0, last);
    if (index != m_nBatchIdx)
        m_nBatchIdx = ReadBatchFile(index, false);
}

// Load and Load folder stay enabled; the rest of the Batch menu needs a batch and is off while
// the window takes part in a selection or waits for a drawn shape.
void CNEBFrame::OnUpdateBatch(wxUpdateUIEvent& event)
{
    if (m_pNebApp->IsFrameSelected(this) || m_nInputShape != -1 || m_vBatch.empty()) {
        event.Enable(false);
        return;
    }
    // The backward commands need an entry before the current one and the forward commands one
    // after it, which matches the steps that OnBatchGoto would ignore.
    const int last = static_cast<int>(m_vBatch.size()) - 1;
    switch (event.GetId()) {
    case ENebCmd::BatchGotoFirst:
    case ENebCmd::BatchGotoPageUp:
    case ENebCmd::BatchGotoPreviousUpOrLeft:
        event.Enable(m_nBatchIdx > 0);
        break;
    case ENebCmd::BatchGotoLast:
    case ENebCmd::BatchGotoPageDown:
    case ENebCmd::BatchGotoNextDownOrRight:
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

void CNEBFrame::OnViewZoom(wxCommandEvent& event)
{
    if (!m_pView)
        return;
    switch (event.GetId()) {
    case wxID_ZOOM_100: m_pView->ChangeScale(0); break;
    case wxID_ZOOM_IN: m_pView->ChangeScale(1); break;
    case wxID_ZOOM_OUT: m_pView->ChangeScale(-1); break;
    default: return;
    }
    UpdateDisp(0);
}

void CNEBFrame::OnUpdateViewZoom(wxUpdateUIEvent& event)
{
    if (!m_pView)
        return;
    switch (event.GetId()) {
    case wxID_ZOOM_100: event.Enable(!m_pView->IsNormalScale()); break;
    case wxID_ZOOM_IN: event.Enable(!m_pView->IsMaxScale()); break;
    case wxID_ZOOM_OUT: event.Enable(!m_pView->IsMinScale()); break;
    default: break;
    }
}

namespace {

// The canvas mode of the View menu's mode items ViewMouseCodeFloat to ViewMouseCodeMoveLight.
CNEBView::EMSCode MouseCodeOf(int id)
{
    switch (id) {
    case ENebCmd::ViewMouseCodeFloat: return CNEBView::MSFloat;
    case ENebCmd::ViewMouseCodeShift: return CNEBView::MSShift;
    case ENebCmd::ViewMouseCodeRotate: return CNEBView::MSRotate;
    case ENebCmd::ViewMouseCodeClip: return CNEBView::MSClip;
    case ENebCmd::ViewMouseCodeMoveLight: return CNEBView::MSMoveLight;
    default: return CNEBView::MSNone;
    }
}

}  // namespace

void CNEBFrame::OnViewMouseCode(wxCommandEvent& event)
{
    if (!m_pView)
        return;
    const CNEBView::EMSCode code = MouseCodeOf(event.GetId());
    // Choosing the mode that is already on switches it off, so the menu items and tools work as
    // toggles.
    m_pView->SetMouseCode(m_pView->m_MouseCode == code ? CNEBView::MSNone : code);
    // A clip direction of -1 means no clipping. When the mouse leaves the Clip mode the clipping
    // goes with it, so that no figure stays cut without a way to move the cut.
    if (m_NebFile.NebCount() > 0 && m_NebFile.GetClipDir() != -1 && m_pView->m_MouseCode != CNEBView::MSClip) {
        m_NebFile.SetClipDir(-1);
        UpdateDisp(0);
    }
}

void CNEBFrame::OnUpdateViewMouseCode(wxUpdateUIEvent& event)
{
    if (!m_pView)
        return;
    const CNEBView::EMSCode code = MouseCodeOf(event.GetId());
    event.Check(m_pView->m_MouseCode == code);
    const bool threeD = m_NebFile.Has3DNeb();
    // Float and Rotate are offered for 3D figures and in an empty window, where they can be set
    // beforehand. Clip needs a 3D figure, and Move light needs the lighting on, as UpdateDisp also
    // demands. Shift is available in all cases.
    switch (code) {
    case CNEBView::MSFloat:
    case CNEBView::MSRotate: event.Enable(m_NebFile.NebCount() == 0 || threeD); break;
    case CNEBView::MSClip: event.Enable(threeD); break;
    case CNEBView::MSMoveLight: event.Enable(m_NebFile.GetSharedInfo().bLighting); break;
    default: event.Enable(true); break;
    }
}

void CNEBFrame::OnHelpLanguage(wxCommandEvent&)
{
    m_pApp->ChooseLanguage(this);
}

// Changes of the title go through here so that the shown window name follows at once;
// ShowWindowName reads the title and so comes second.
void CNEBFrame::SetTitle(const wxString& title)
{
    wxFrame::SetTitle(title);
    ShowWindowName(this);
}

// Translates what the menus and the toolbar do not cover: the window name, the open side panel and
// dialogs, the canvas message and the status line. CNEBApp::SetLanguage calls it after the text
// table and this window's menu and toolbar are new.
void CNEBFrame::OnLanguageChanged()
{
    ShowWindowName(this);
    if (m_pPanelLP)
        m_pPanelLP->Retranslate();
    if (m_pPanelPM)
        m_pPanelPM->Retranslate();
    if (m_pPanelWO)
        m_pPanelWO->Retranslate();
    if (m_pPanelSP)
        m_pPanelSP->Retranslate();
    // The shape dialog is made anew in the new language; the volume dialog takes it in place.
    if (m_pDlgShape) {
        // Remade gives back a new dialog, so the stored pointer has to be replaced before the
        // title is set.
        m_pDlgShape = m_pDlgShape->Remade();
        m_pDlgShape->SetTitle(MenuTextPlain(m_pNebApp->m_Text[281]));  // "Properties"
    }
    if (m_pDlgVolume)
        m_pDlgVolume->Retranslate();
    // Only messages set with a source can be said again; a fixed text stays in the language it was
    // made in.
    if (m_fnMessage && m_pView)
        m_pView->SetMessage(m_fnMessage());
    SetStatusText(ViewAngleStatus(), 1);
}

void CNEBFrame::OnHelpAbout(wxCommandEvent&)
{
    Dlg_About dialog(this, NebLogoBitmap(), m_pApp->AppName());
    dialog.ShowModal();
}
