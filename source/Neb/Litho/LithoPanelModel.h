#pragma once
// What the lithophane panel decides without a window: the rows its shape and options show, the
// validation of its typed values, the preview pipeline over the kernels of Common/Litho (kernel,
// figure, view settings, colour backup, backlight intensity, slant, file size), and the export's
// folder, file names and settings report. Panel_LP maps its controls to these functions.
#include <functional>
#include <string>
#include <vector>

#include "Display/FltImg.h"
#include "Figure/NebFile.h"
#include "Geom2D/Rect.h"
#include "Litho/Litho.h"

namespace QOR {
class CAxis;
}  // namespace QOR

// ---- control ids ----
enum ELPControl : int {
    LPIdShape = 0,
    LPIdTemplate = 1,
    LPIdPhoto = 2,
    LPIdPositive = 3,
    LPIdNegative = 4,
    LPIdUpright = 5,
    LPIdInverted = 6,
    LPIdExterior = 7,
    LPIdInterior = 8,
    LPIdFixed = 9,
    LPIdStretch = 10,
    LPIdAlignTop = 11,      // 11, 12, 13
    LPIdTopOffset = 14,
    LPIdBottomOffset = 15,
    LPIdArcAngle = 16,
    LPIdSphereAngle = 17,
    LPIdModelDiameter = 18,
    LPIdTopDiameter = 19,
    LPIdBottomDiameter = 20,
    LPIdModelX = 21,
    LPIdModelY = 22,
    LPIdModelZ = 23,
    LPIdMinThick = 25,
    LPIdMaxThick = 26,
    LPIdResolution = 27,
    LPIdSlant = 28,
    LPIdExpansion = 29,
    LPIdExtraSpace = 30,
    LPIdOneBody = 32,
    LPIdAssembly = 33,
    LPIdPillarYes = 34,
    LPIdPillarNo = 35,
    LPIdTolerance = 36,
    LPIdKnotCount = 37,
    LPIdKnotText = 38,      // 38 .. 44
    LPIdKnotSlider = 45,    // 45 .. 51
    LPIdBright = 52,
    LPIdDark = 53,
    LPIdBorderSize = 54,
    LPIdBorderThick = 55,
    LPIdSolid = 56,
    LPIdHollow = 57,
    LPIdBaseLength = 58,
    LPIdBaseThick = 59,
    LPIdSocketType = 60,
    LPIdSocketDiameter = 61,
    LPIdSocketHeight = 62,
    LPIdHangerYes = 63,
    LPIdHangerNo = 64,
    LPIdSupportYes = 65,
    LPIdSupportNo = 66,
    LPIdBacklightOn = 67,
    LPIdBacklightOff = 68,
    LPIdIntensity = 69,
    LPIdBacklightColour = 70,
    LPIdFilament = 71,      // 71 .. 82
    LPIdOk = 5100,
    LPIdCancel = 5101,
};

// The ids of the 27 number boxes, ascending.
const std::vector<int>& LithoTextIds();
// The record's member a number box edits; null for any other id.
double* LithoFieldOf(QOR::SLithoParams* p, int id);

// The text a box shows for a value: with n = x + 0.5 truncated, "%.3g" while n < 101, else n.
std::string LithoPanelValToStr(double x);

// ---- rows and enabled states ----
// The rows the panel shows or hides as a whole; the others are always shown.
enum ELPRow : int {
    LPRowTemplate,
    LPRowUpright,
    LPRowExterior,
    LPRowFixed,
    LPRowAlignBox,
    LPRowTopOffset,       // inside the alignment box
    LPRowArcAngle,
    LPRowSphereAngle,
    LPRowModelDiameter,
    LPRowOpeningDiameter,
    LPRowTopDiameter,
    LPRowBottomDiameter,
    LPRowModelX,
    LPRowModelY,
    LPRowModelZ,
    LPRowArcLength,
    LPRowSlant,
    LPRowExpansion,
    LPRowExtraSpace,
    LPRowOneBody,
    LPRowPillar,
    LPRowTolerance,
    LPRowControlPoints,   // the count and the knot grid
    LPRowBorder,
    LPRowBorderSize,
    LPRowBorderThick,
    LPRowBase,
    LPRowBaseLength,
    LPRowBaseThick,
    LPRowSocketType,
    LPRowSocketDiameter,
    LPRowSocketHeight,
    LPRowHanger,
    LPRowSupport,
    LPRowIntensity,       // the intensity row and the filament box
    LPRowCount
};

struct SLithoRowState {
    bool shown[LPRowCount] = {};
    bool photoEnabled = true;
    bool socketDiameterEnabled = true;
    bool supportEnabled = true;
    int knotRows = 0;         // knot grid rows shown (Vase)
    int filamentButtons = 0;  // filament buttons shown, "1" first (0 without backlight)
};

// The rows and enabled states of the record's shape and options; templateLoaded: the balloon
// template holds pixels.
SLithoRowState LithoRows(const QOR::SLithoParams& p, bool templateLoaded);

// Whether number box id is shown by the rows (and, for the socket diameter, enabled).
bool LithoBoxShown(const SLithoRowState& rows, int id);

// ---- typed values ----
// A box's text as a number: true only when all of it (blanks around aside) is a finite number
// with "." as the decimal point; *value is then that number, otherwise the number its leading
// part reads as (0 when none), which chooses between two messages.
bool LithoReadNumber(const std::string& text, double* value);

// The outcome of one Enter in a box (or of "Save model", with its id).
struct SLithoEntry {
    bool accepted = true;
    int refusedId = -1;         // the box refused, whose text shows the value in force again
    std::string message;        // its message, untranslated
    std::vector<int> show;      // boxes to fill from the record again (refused, coupled, not taken)
    std::vector<int> sliders;   // knot sliders (index 0..6) to move to their value
    bool recalcBalloon = false; // the balloon profile depends on the value taken
};

// The validation of the panel's boxes: the entered box of the ranged sizes first (for the model
// size X or Z on the flat shape with a photo of w x h, or on the balloon with its template
// rectangle, the other size follows the aspect), then the boxes checked for every event, in
// their fixed order. For "Save model" (LPIdOk) every shown box whose text differs from the value
// in force counts as entered. text gives a box's current text. The first refused value ends the
// run: the values taken before it stay in p, later boxes are neither read nor taken. Values that
// each hold but together break a rule of the record (IsValidLithoParams) refuse the whole run
// with that rule's words (LithoBrokenRule): p stays as it was.
SLithoEntry LithoTextEnter(QOR::SLithoParams* p, int id, const std::function<std::string(int)>& text, int photoW,
                           int photoH, const QOR::CRect<int>& templateRect);

// ---- preview ----
// The STL file-size label: "%d B" up to 1023 bytes, "%d KB" up to 1048575, else "%d MB".
std::string LithoFileSizeLabel(long long bytes);

// The colour factor of a backlight intensity 1..9: 1 + 0.1 (intensity - 4).
double LithoIntensityFactor(int intensity);

// Recolours every figure whose colour count equals its backup's from the backup: intensity 4
// copies it, any other scales each channel by the factor (double, truncated, at most 255).
// Figures whose count differs keep their colours. The indices of the recoloured figures.
std::vector<int> ApplyLithoIntensity(QOR::CNebFile* doc, const std::vector<std::vector<QOR::SColor>>& backup,
                                     int intensity);

// Copies the document's colours into the scene's basic-shape objects of the same index, where
// the counts agree, without rebuilding their geometry; false when an object could not take them
// (the caller rebuilds the scene then).
bool RecolourLithoScene(QOR::CAxis* axis, const QOR::CNebFile& doc, const std::vector<int>& figures);

// The panel's working data that the kernels read besides the record.
struct SLithoInput {
    std::vector<QOR::CFltImg> photos;
    QOR::SLithoBalloon balloon;
    QOR::SLithoSphereState sphere;
};

// What a preview run did.
struct SLithoDrawn {
    bool memoryFailure = false;   // a kernel ran out of memory
    std::string failure;          // another exception's text
    bool added = false;           // the object "LP_Model" entered the document
    bool stopped = false;         // it could not be added: the pipeline stopped there
    bool cancelled = false;       // the model was not finished: the document and scene are as they were
    bool slanted = false;         // the scene was turned by the slant
    std::string arcLength;        // the spiral's read-out, when it drew
    long long stlBytes = 0;
};

// Runs the kernel of p->m_shape into out (cleared first). Exceptions reach the caller.
void RunLithoKernel(QOR::SLithoParams* p, SLithoInput* in, QOR::CNebFile* doc, QOR::SLithoBuffers* out,
                    const QOR::SLithoReport& report, std::string* arcLength);

// A model built away from the window: its own document with the figures of the kernel and
// "LP_Model" last, and what went wrong.
struct SLithoBuilt {
    QOR::CNebFile doc;
    bool memoryFailure = false;
    std::string failure;
    bool added = false;
    bool stopped = false;     // "LP_Model" could not be added
    bool cancelled = false;   // a watch of the building thread stopped the kernel (SLithoStopped)
    std::string arcLength;
};

// The first half of the preview: runs the kernel into built's document (a memory failure or
// another exception empties the buffers and is noted) and adds "LP_Model". Touches no window, so
// it may run on a thread of its own while the window keeps the last preview.
void BuildLithoModel(QOR::SLithoParams* p, SLithoInput* in, const QOR::SLithoReport& report, SLithoBuilt* built);

// The second half: the built figures replace the document's (keeping its view settings; the old
// figures go), the view is set up (perspective, fixed aspect, lighting, automatic limits), the
// colours are backed up into backup and shaded by the intensity, the scene is rebuilt through
// synScene, a slanted flat plate is turned about X by -slant and the STL is measured. A cancelled
// build changes nothing. step (may be null) hears the part done (0..1) between the stages, when
// document and scene agree.
SLithoDrawn ShowLithoModel(const QOR::SLithoParams& p, SLithoBuilt* built, QOR::CNebFile* doc, QOR::CAxis* axis,
                           std::vector<std::vector<QOR::SColor>>* backup, const std::function<void()>& synScene,
                           const std::function<void(double)>& step);

// The whole preview pipeline: saves the settings to settingPath (none when empty), then builds
// and shows the model.
SLithoDrawn DrawLithoPreview(QOR::SLithoParams* p, SLithoInput* in, QOR::CNebFile* doc, QOR::CAxis* axis,
                             const std::wstring& settingPath, std::vector<std::vector<QOR::SColor>>* backup,
                             const std::function<void()>& synScene, const QOR::SLithoReport& report);

// About how many vertices the kernel of p's shape appends for these photos, for the progress of
// a build (the relief's grid, at most one cell per photo pixel).
double LithoVertexEstimate(const QOR::SLithoParams& p, const std::vector<QOR::CFltImg>& photos);

// ---- export ----
// The shape's tag of the folder name: "_LP_Flat_", "_LP_Arc_", ... "_LP_Balloon_".
std::wstring LithoShapeTag(int shape);
// A name made from a photo name with every path separator and ":" replaced by "-".
std::wstring LithoSafeName(const std::wstring& name);
// The export folder's name: photo name, shape tag, time "HH-MM-SS".
std::wstring LithoFolderName(const std::wstring& photoName, int shape, int hour, int minute, int second);
// Creates a new folder in parent named base, or base "_2", "_3", ... when taken (default mode);
// the path, or empty when none could be created.
std::wstring MakeLithoFolder(const std::wstring& parent, const std::wstring& base);
// "<photo>_<object>.stl", or "<object>.stl" without a photo name.
std::wstring LithoObjectFileName(const std::wstring& photoName, const std::string& objectName);
// "<photo>_AllInOne.stl", or "AllInOne.stl".
std::wstring LithoAllInOneName(const std::wstring& photoName);
// "<photo>_Setting.txt".
std::wstring LithoReportName(const std::wstring& photoName);
// The 41 lines of the settings report, each ended by "\n".
std::string LithoReport(const QOR::SLithoParams& p);
// Writes the report into folder; false when the file could not be written.
bool SaveLithoReport(const std::wstring& folder, const std::wstring& photoName, const QOR::SLithoParams& p);

// The bytes an export of the document and its scene writes, about: the STL files, the figure
// data and a little for the texts. For the progress of the export.
long long LithoExportBytes(const QOR::CNebFile& doc, const QOR::CAxis& axis);

struct SLithoExportHooks {
    std::function<bool(const std::wstring& path)> saveFigure;   // writes "Wexlo_Model.nbs"
    std::function<void(const std::wstring& path)> starting;     // a file is about to be written
    std::function<bool()> cancelled;                            // the user stopped the export
};

// What an export wrote: the files complete, those that could not be written, and whether it was
// stopped (the file under way then is not kept, and no later one is written).
struct SLithoWritten {
    std::vector<std::wstring> written;
    std::vector<std::wstring> failed;
    bool stopped = false;
};

// Writes the export into folder: one binary STL per scene object (figure i selected first), the
// all-in-one STL for two or more objects, the figure file through hooks.saveFigure and the report.
SLithoWritten WriteLithoExport(QOR::CNebFile* doc, QOR::CAxis* axis, const QOR::SLithoParams& p,
                               const std::wstring& photoName, const std::wstring& folder,
                               const SLithoExportHooks& hooks);
