#pragma once
// The fabrication panel without its controls: which rows each method shows, the unit change of
// the 22 model-unit lengths, the validation cascade of the typed values, the slider mappings and
// the names of the export folders. Panel_WO maps its controls to these.
#include <functional>
#include <string>
#include <vector>

#include "FabMethods/WOModel.h"
#include "FabMethods/WOModule.h"
#include "FabMethods/WORelief.h"
#include "FabMethods/WOSettings.h"
#include "FabMethods/WOSheetExport.h"
#include "FabMethods/WOWireframe.h"
#include "Image/Img2D.h"
#include "Shape/DispMgr.h"

namespace QOR {
class CNebFile;
}

// The window ids of the panel's controls (the fields and choices keep the numbers of the
// settings they edit; the two buttons have the toolkit's OK and Cancel ids).
enum EWOControlId : int {
    WOIdMethod = 0, WOIdUnit = 1, WOIdSizeX = 2, WOIdSizeY = 3, WOIdSizeZ = 4, WOIdLowPoly = 5,
    WOIdSheetW = 6, WOIdSheetH = 7, WOIdSheetT = 8, WOIdBed = 9, WOIdBedD = 10, WOIdPrintX = 11, WOIdPrintY = 12,
    WOIdPrintZ = 13, WOIdStackDirX = 14, WOIdFrame = 17, WOIdStackDowel = 18, WOIdSlotTol = 19, WOIdOrt = 20,
    WOIdRad = 21, WOIdCenterX = 22, WOIdCenterY = 23, WOIdRingW = 24, WOIdFingerW = 25, WOIdLayerX = 26,
    WOIdLayerY = 27, WOIdLayerZ = 28, WOIdTilt = 29, WOIdTextSize = 30, WOIdMold = 31, WOIdReliefDir = 32,
    WOIdSingle = 38, WOIdDouble = 39, WOIdPositive = 40, WOIdNegative = 41, WOIdReliefT = 42, WOIdBury = 43,
    WOIdBaseShape = 44, WOIdBaseT = 45, WOIdBorderS = 46, WOIdBorderT = 47, WOIdPlanar = 48, WOIdNatural = 49,
    WOIdPlug = 50, WOIdDowel = 51, WOIdTCP = 52, WOIdPlugShape = 55, WOIdPlugD = 56, WOIdModuleDowel = 57,
    WOIdPlugTol = 58, WOIdPartNo = 59, WOIdStartNo = 60, WOIdPrefix = 61, WOIdSpinShape = 62, WOIdRepeat = 63,
    WOIdSpinOri = 64, WOIdSphereAngle = 68, WOIdInnerD = 69, WOIdTopD = 70, WOIdBottomD = 71, WOIdKnotCount = 72,
    WOIdKnotText = 73, WOIdKnotSlider = 80, WOIdArcAngle = 87, WOIdSpinSep = 88, WOIdModelT = 89, WOIdCapLine = 90,
    WOIdCapT = 91, WOIdBaseLine = 92, WOIdSpinBaseT = 93, WOIdLayerW = 94, WOIdSpringT = 95, WOIdSpringSep = 96,
    WOIdOscillate = 97, WOIdSourceCount = 98, WOIdSourceActive = 99, WOIdSourceX = 100, WOIdSourceY = 101,
    WOIdSourceZ = 102, WOIdAmplitude = 103, WOIdAttenuation = 104, WOIdWavelength = 105, WOIdPhase = 106,
    WOId2D = 107, WOId3D = 108, WOIdClearance = 109, WOIdSocket = 110, WOIdSocketW = 111, WOIdSocketH = 112,
    WOIdWireT = 113, WOIdNesting = 114,
};

// The rows the panel shows or hides, in panel order.
enum EWORow : int {
    WORowUnit, WORowSizeX, WORowSizeY, WORowSizeZ, WORowLowPoly, WORowSheet, WORowPrinter, WORowStackDir,
    WORowFrame, WORowStackDowel, WORowSlotTol, WORowOrtRad, WORowCenterX, WORowCenterY, WORowRingW, WORowFingerW,
    WORowWF2D3D, WORowLayerX, WORowLayerY, WORowLayerZ, WORowTilt, WORowTextSize, WORowMold, WORowReliefDir,
    WORowSglDbl, WORowPosNeg, WORowReliefT, WORowBury, WORowBaseShape, WORowBaseT, WORowBorderS, WORowBorderT,
    WORowPlanar, WORowPlugDowel, WORowTCP, WORowPlugShape, WORowPlugD, WORowModuleDowel, WORowPlugTol,
    WORowPartNo, WORowStartNo, WORowPrefix, WORowSpinShape, WORowSpinOri, WORowSphereAngle, WORowInnerD,
    WORowConeD, WORowKnotCount, WORowKnots, WORowArcAngle, WORowSpinSep, WORowSpinThick, WORowSpring,
    WORowOscillate, WORowSourceCount, WORowSourceActive, WORowSourcePos, WORowWaveParams, WORowClearance,
    WORowSocket, WORowSocketW, WORowSocketH, WORowWireT, WORowNesting, WORowMeasure, WORowReliefSize,
    WORowCount
};

// What UpdateGUI applies: the rows, the items of the printer box (Module only), the number of
// control-point rows, the connector labels and the export button.
struct SWOVisibility {
    bool row[WORowCount] = {};
    bool setPrinterItems = false;   // the printer items below are applied (Module)
    bool bedDiameter = false;
    bool printXY = false;
    int knotRows = 0;               // rows 1 .. knotRows of the control-point grid (Vase)
    bool plugLabels = true;         // "Plug shape"/"Plug depth/w", else the dowel labels
    bool exportEnabled = false;
};
SWOVisibility WOVisibleRows(const QOR::SWOSettings& s);

// The 22 lengths held in the model unit with the ids of their fields, in the order the unit
// change rewrites them.
struct SWOLength {
    int id;
    double QOR::SWOSettings::*member;
};
const std::vector<SWOLength>& WOUnitLengths();
// The factor of a unit choice: 1000, 100, 10, 1 for 0 .. 3, any other choice inch (25.4).
double WOChoiceFactor(int choice);
// Takes the unit of a choice and multiplies the 22 lengths by old factor / new factor, which
// it returns (the model scale follows it). The same unit again changes nothing.
double ChangeWOUnit(QOR::SWOSettings* s, int choice);

// Whole numbers of the sliders: v rounded half away from zero in single precision.
int WONearest(float v);
int WOKnotSlider(double factor);                      // factor x 100 + 0.5, truncated
int WOSourceSlider(float coordinate);                 // 100 + N(100 c)
float WOSourceValue(int position);                    // (position - 100) / 100
// The Amplitude, Attenuation, Wavelength and Phase sliders (k 0 .. 3): position of a value
// and value of a position (x 10, x 10, x 20, x 36).
int WOWaveSlider(int k, float value);
float WOWaveValue(int k, int position);

// A field's text as a number: ok when the whole text (leading blanks allowed) is a finite
// number; lead is the leading number, which still decides which message a refusal shows.
struct SWONumber {
    bool ok = false;
    bool hasLead = false;
    double value = 0;
};
SWONumber WOReadNumber(const std::string& text);

// The numbers the cascade reads and changes besides the record.
struct SWOPanelNumbers {
    double modelScale = 1.0;
    double modelSize = 0;       // the largest extent of the mesh
    float extent[3] = {0, 0, 0};
    double lowPoly = 1.0;
};

// The outcome of one pass of the cascade: the texts to put into fields (in order), the field
// that refused its value (-1 when none) with its untranslated message, and what the panel runs
// next.
struct SWOCascade {
    struct SWrite {
        int id;
        std::string text;
    };
    std::vector<SWrite> writes;
    int rejected = -1;
    std::string message;
    bool draw = false;          // everything accepted: the preview is drawn
    bool plateMesh = false;     // the low-poly ratio was accepted: the plate faces are rebuilt
    bool reliefEnable = false;  // the base thickness was accepted: the relief base rule applies
    std::vector<std::pair<int, int>> knotSliders;   // knot index, slider position
};

// The Enter handler's pass over the current method's fields (text gives a field's text by
// id). The model size of the edited axis first (eventId 2 .. 4), then every field of the
// method in a fixed order; the first refusal stops the pass with the field showing the value
// in force. Values accepted before it stay stored.
SWOCascade WOTextEnter(QOR::SWOSettings* s, SWOPanelNumbers* n, int eventId,
                       const std::function<std::string(int id)>& text);

// The method choice's tolerance rules: Hash and Plate bring the slot tolerance below half the
// sheet thickness (0.49 of it), Module resets a plug tolerance beyond 2 mm to 0. The field
// to rewrite (-1 none).
int WOMethodTolerance(QOR::SWOSettings* s);
// The downsizing question is asked: Stack, Hash or Plate with the model's largest size above
// a thousand sheet thicknesses.
bool WOAsksDownsizing(const QOR::SWOSettings& s, double modelScale, double modelSize);

// The export folder's name: title, the method tag and the time of day "HH:MM:SS", every ":",
// path separator and control character of the whole name replaced by "-". Empty for Null.
std::string WOMethodTag(int method, bool wireframe2D);
std::string WOExportFolderName(const std::string& title, int method, bool wireframe2D, int hour, int minute,
                               int second);
// Creates a new folder name in parent, or name "_2", "_3", ... when taken (default mode);
// the full path, empty when none could be created.
std::wstring MakeWOExportFolder(const std::wstring& parent, const std::string& name);

// ---- the preview ----
// What the chosen method's preview needs: the generators loaded with the model mesh where
// they hold none, the plate faces when there are none, the relief maps and the spin body
// always.
void WOPrepareMethod(const QOR::SWOSettings& s, QOR::SWOModel* model, const QOR::SWOReport& report);
// What a preview leaves for the panel: whether it drew, the export button's state (the Module
// and Wireframe previews decide it) and the Relief read-outs.
struct SWODrawn {
    bool drawn = false;
    bool exportEnabled = true;
    bool hasReliefSize = false;
    QOR::SWOReliefSize reliefSize;
};
// The mesh at scale as the document's only figure: surface without edges, true colours for a
// coloured mesh, else one white colour.
void WOShowMesh(const QOR::CMesh<float>& mesh, float scale, QOR::CNebFile* doc);
// The current method's preview into the document (Null: the model at the model scale).
SWODrawn WODrawPreview(const QOR::SWOSettings& s, QOR::SWOModel* model, QOR::CNebFile* doc,
                       const QOR::SWOReport& report);
// After a preview: every figure's 3D text size, perspective with fixed aspect, axes but for
// Wireframe, lighting, and the axis limits (Wave: 0.8 of the scaled box's extents around its
// centre on each figure axis; figure axis 1 is the model's Z; the others automatic).
void WOFinishDocument(const QOR::SWOSettings& s, const QOR::SWOModel& model, QOR::CNebFile* doc);

// ---- the export ----
// What the export asks of the window: the figure document saved as a figure file, one fresh
// drawing of the canvas (depth image and view) for the 2D wireframe, the panel's redraw for
// the wave sequence, the chosen wave sequence (-1: cancelled, the wave is not written), the
// number raster of the modules, the nesting's progress and the calculations' messages.
struct SWOExportHooks {
    std::function<bool(const std::wstring& path)> saveAssembly;
    std::function<bool(QOR::CImg2D<unsigned short>* depth, QOR::SWOView* view)> render;
    std::function<void()> redraw;
    int waveSequence = 0;
    QOR::WOTextRaster raster;
    QOR::SWOProgress progress;
    QOR::SWOReport report;
};
// What the export gives back: the writers' result (the sheets' batch for a VY window), the 2D
// wireframe drawing for a VY window, the 3D wireframe's triangles for a NEB window, and the
// assembly file and readme written (empty when they could not be).
struct SWOExported {
    QOR::SWOExportResult result;
    bool hasDrawing = false;
    QOR::CDispMgr drawing;
    std::vector<float> wireSolid;
    std::wstring assembly;
    std::wstring readme;
    bool sheets = false;   // a sheet method: the VY window of the sheets comes to the front
    // Why the export made nothing (WONothingToMake, untranslated); nothing was written then.
    std::string refused;
};
// The method's writers into folder, then the assembly file (title + "_Asm3D.nbs") and the
// readme. Nothing for Null, and nothing but the reason in refused when the job has nothing to
// make (WONothingToMake).
void WOExportParts(QOR::SWOSettings* s, QOR::SWOModel* model, QOR::CNebFile* doc, const std::wstring& folder,
                   const std::string& title, const SWOExportHooks& hooks, SWOExported* out);
// The closing message of an export (untranslated lines): the folder, the assembly file and
// the readme, then what could not be written, the parts that fit no sheet and the notes; or
// only the reason the export made nothing.
std::string WOExportSummary(const std::wstring& folder, const SWOExported& exported);
