#pragma once
// The photo-magic panel without the toolkit: its control ids, which groups and controls each
// state shows and enables, the checks of an Enter in a number box, the working results of the
// seven methods with their calculations, the preview that fills the window's document and the
// export names. Panel_PM maps its controls to these; tests and the benchmark call them directly.
#include <functional>
#include <string>
#include <vector>

#include "Display/FltImg.h"
#include "Foundation/Records.h"
#include "PhotoMagic/PhotoMagic.h"

namespace QOR {
class CAxis;
class CDispMgr;
class CNebFile;
}  // namespace QOR

// The window ids of the panel's controls (a radio pair: the first button's id, its partner's next).
enum EPMControlId : int {
    PMIdMethod = 0,
    PMIdBrowse = 1,
    PMIdBalMX = 2, PMIdBalMZ = 3, PMIdBalEX = 4,
    PMIdCutFlipYes = 5, PMIdCutFlipNo = 6, PMIdCutInnerYes = 7, PMIdCutInnerNo = 8,
    PMIdCutPhoto = 9, PMIdCutTextMode = 10, PMIdCutFont = 11, PMIdCutText = 12,
    PMIdCutW = 13, PMIdCutD = 14, PMIdCutID = 15, PMIdCutIC = 16, PMIdCutBL = 17, PMIdCutWT = 18,
    PMIdCutBW = 19, PMIdCutBT = 20, PMIdCutBaseHYes = 21, PMIdCutBaseHNo = 22,
    PMIdExtPos = 23, PMIdExtNeg = 24, PMIdExtPhoto = 25, PMIdExtTextMode = 26, PMIdExtFont = 27,
    PMIdExtText = 28, PMIdExtMX = 29, PMIdExtMY = 30, PMIdExtMZ = 31, PMIdExtEL = 32, PMIdExtEA = 33,
    PMIdExtEX = 34, PMIdExtBC = 35, PMIdExtSU = 36, PMIdExtBS = 37, PMIdExtBT = 38, PMIdExtKH = 39,
    PMIdMorPos = 40, PMIdMorNeg = 41, PMIdMorPhoto = 42, PMIdMorTextMode = 43, PMIdMorFont = 44,
    PMIdMorText1 = 45, PMIdMorText2 = 46, PMIdMorMX = 47, PMIdMorMY = 48, PMIdMorMZ = 49, PMIdMorTB = 50,
    PMIdMorBT = 51,
    PMIdPatMX = 52, PMIdPatMY = 53, PMIdPatPS = 54, PMIdPatCL = 55, PMIdPatBT = 56, PMIdPatBS = 57,
    PMIdPilBright = 58, PMIdPilDark = 59, PMIdPilPat = 60,
    PMIdPilW = 61, PMIdPilH = 62, PMIdPilT = 63, PMIdPilD = 64, PMIdPilCH = 65, PMIdPilBH = 66,
    PMIdPuzMX = 67, PMIdPuzMY = 68, PMIdPuzT1 = 69, PMIdPuzT2 = 70, PMIdPuzXS = 71, PMIdPuzYS = 72,
    PMIdPuzCH = 73, PMIdReso = 74, PMIdTol = 75, PMIdTxtSize = 76,
};

// The option groups of the panel, one bit each.
enum EPMGroup : unsigned {
    PMGroupBal = 1u << 0,
    PMGroupCutFlip = 1u << 1, PMGroupCutInner = 1u << 2, PMGroupCutPhTx = 1u << 3, PMGroupCut = 1u << 4,
    PMGroupCutBaseH = 1u << 5,
    PMGroupExtPosNeg = 1u << 6, PMGroupExtPhTx = 1u << 7, PMGroupExt = 1u << 8,
    PMGroupMorPosNeg = 1u << 9, PMGroupMorPhTx = 1u << 10, PMGroupMor = 1u << 11,
    PMGroupPat = 1u << 12,
    PMGroupPilBriDar = 1u << 13, PMGroupPilPat = 1u << 14, PMGroupPil = 1u << 15,
    PMGroupPuz = 1u << 16,
    PMGroupReso = 1u << 17, PMGroupTol = 1u << 18, PMGroupTxtSize = 1u << 19,
    PMGroupAll = (1u << 20) - 1,
};

// The groups the method shows; every other group is hidden (a method outside 0..6 shows none).
unsigned PMGroupsShown(int method);

// The controls whose enabling follows the settings, each with its state under p; every other
// control is always enabled.
struct SPMEnabled {
    int id;
    bool enabled;
};
std::vector<SPMEnabled> PMEnableRules(const QOR::SPMParams& p);

// A number box's text: blanks before the number are allowed, nothing may follow it, an empty
// text, a number out of the double's range or one that is not finite is refused; C locale.
bool PMParseNumber(const std::string& text, double* value);
// The number a text starts with (after leading blanks), whatever follows; false when it starts
// with none.
bool PMLeadingNumber(const std::string& text, double* value);

// The calculations an Enter or an option can ask for.
enum class EPMCalc { Balloon, Cutter, ExtrusionRetrace, ExtrusionRebuild, Morphing, Painting, Puzzle };

// The extents the proportional model sizes follow: the current method's object (balloon box,
// extrusion bounds, morph box), or for Painting and Puzzle the first photo's width and height;
// known is false while there is none.
struct SPMExtent {
    bool known = false;
    double x = 0, y = 0, z = 0;
};

// What an Enter pass reads and changes outside the record.
struct SPMEnterIO {
    std::function<std::string(int id)> text;                 // the box's text
    std::function<void(int id, double value)> show;          // shows a value in the box
    std::function<void(const std::string& message)> refuse;  // the message box of a refusal
    std::function<void(EPMCalc)> calc;                       // runs a calculation now
    std::function<SPMExtent()> extent;                       // asked after the calculations ran
};

// One Enter in the box id under the current method: reads the method's boxes in their order,
// stores every accepted number at once, keeps the proportional sizes in step and asks for the
// calculations the changed number needs. A refused number shows its message and its box the
// value in force, and ends the pass; values accepted before stay. When the cutter's walls do not
// nest, the three walls return to the values they had before the pass and their boxes show them.
// A tolerance text taken silently without a rule shows the value in force when it is no number.
// True when the pass ends in a redraw.
bool PMTextEnter(QOR::SPMParams* p, int id, const SPMEnterIO& io);

// The expected STL size as the panel shows it: "n B" up to 1023 bytes, "n KB" up to 1048575,
// else "n MB", rounded.
std::string PMFileSizeLabel(long long bytes);

// The export folder's name: the base (the photo name, "Text" for Extrusion and Morphing made
// from text), the method's tag and the time of day, ":" written as "-" (cat_PM_Balloon_14-05-09).
std::wstring PMExportFolderName(const QOR::SPMParams& p, const std::wstring& photoName, int hour, int minute,
                                int second);
// Creates parent/name (default mode), or when that name is taken parent/name_2, _3, ...; never
// an existing folder. The path made, or empty (with the reason on standard error) when none
// could be made.
std::wstring PMMakeExportFolder(const std::wstring& parent, const std::wstring& name);
// The bytes "Save model" writes, about: the scene as one STL file and the figure data. For the
// progress of the save.
long long PMExportBytes(const QOR::CNebFile& doc, const QOR::CAxis& scene);

// The three texts the panel's text boxes hold, copied in before a calculation.
struct SPMTexts {
    std::wstring cut, ext, mor1, mor2;
};

// How a preview ended.
struct SPMPreview {
    bool outOfMemory = false;   // memory ran out in the generator
    std::string failure;        // another failure's own text
    long long stlBytes = 0;     // the scene's STL size
};

// The panel's data: the settings, the three fonts, the photos and every method's working results.
class CPMPanelModel {
public:
    CPMPanelModel();

    QOR::SPMParams p;
    QOR::SFontInfo fontCut, fontExt, fontMor;
    SPMTexts texts;
    std::vector<QOR::CFltImg> photos;   // at most two
    std::wstring photoName;             // the name of the first photo that opened
    QOR::IPMTextRaster* raster = nullptr;

    QOR::SPMBalloon bal;
    std::vector<std::vector<QOR::CPt2D<float>>> cutBound;
    QOR::SPMExtrusion ext;
    QOR::SPMMorph mor;
    QOR::SPMPainting paint;
    QOR::SPMPillars pil;
    QOR::SPMPuzzle puz;
    QOR::PMRandom rng;

    // The first or second photo, null when not loaded.
    const QOR::CFltImg* Photo(size_t i) const { return i < photos.size() ? &photos[i] : nullptr; }
    // Whether the method's object has been computed (Pillar is built when drawing: always true).
    bool HasResult(int method) const;
    // The calculation the method needs when its object is missing, false when it needs none.
    bool MissingCalc(int method, EPMCalc* calc) const;
    // Runs a calculation; the generators say why they failed through the report.
    void Calc(EPMCalc which, const QOR::SPMReport& report, const QOR::SPMProgress& progress);
    // Throws away what was derived from the photos (outlines made from text survive).
    void DiscardPhotoResults();
    // The extents of the current method for PMTextEnter.
    SPMExtent Extent() const;

    // Rebuilds the document as the preview of the current method: the document's figures are
    // replaced (its view and axis settings kept), the method's figures added, the scene rebuilt
    // through synScene, the text size, view flags, colours and automatic limits set. A generator
    // that fails leaves an empty document.
    SPMPreview Preview(QOR::CNebFile* doc, const QOR::CAxis& scene, const std::function<void()>& synScene,
                       const QOR::SPMReport& report);

    // Writes the current method's model files into the folder; the files not written.
    std::vector<std::wstring> SaveModel(const std::wstring& folder, QOR::CAxis* scene, QOR::CNebFile* doc,
                                        const QOR::PMLabelMaker& label, QOR::CDispMgr* layout);
    // "Save model": the model files, then (the scene rebuilt through synScene where the writers
    // turned the figures) the figure file Wexlo_Model.nbs through saveFigure and the settings
    // report. The paths of every file that could not be written.
    std::vector<std::wstring> SaveFolder(const std::wstring& folder, QOR::CAxis* scene, QOR::CNebFile* doc,
                                         const QOR::PMLabelMaker& label, QOR::CDispMgr* layout,
                                         const std::function<void()>& synScene,
                                         const std::function<bool(const std::wstring& path)>& saveFigure);
};
