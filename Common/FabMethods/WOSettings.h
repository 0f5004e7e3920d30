#pragma once
// The settings record of the fabrication panel: its 96 lines of the shared settings file, the
// ranges of its controls, the unit rule and the number format of its text fields.
//
// Fields are named by their settings keys. Lengths marked "model unit" are in the unit that
// WO_UNIT names (codes 0 meter, 1 decimeter, 2 centimeter, 3 millimeter, 4 inch); they are
// stored as held and never converted on their way to or from the file.
#include <string>
#include <vector>

#include "Foundation/FieldRule.h"
#include "Foundation/Report.h"

namespace QOR {

enum EWOMethod : int {
    WO_Null = 0, WO_Contour = 1, WO_Stack = 2, WO_Hash = 3, WO_Plate = 4, WO_Relief = 5,
    WO_Module = 6, WO_Spin = 7, WO_Spring = 8, WO_Wave = 9, WO_Wireframe = 10,
};

struct SWOSettings {
    int WO_METHOD = 0;              // EWOMethod
    int WO_UNIT = 3;                // 0 meter, 1 dm, 2 cm, 3 mm, 4 inch
    double WO_SHEET_W = 800;        // model unit
    double WO_SHEET_H = 400;        // model unit
    double WO_SHEET_T = 3.2;        // model unit
    int WO_PRINTER_BEDS = 0;        // 0 rectangle, 1 circle
    double WO_PRINTER_D = 340;      // model unit
    double WO_PRINTER_X = 200;      // model unit
    double WO_PRINTER_Y = 150;      // model unit
    double WO_PRINTER_Z = 140;      // model unit
    int WO_SDIR = 2;                // 0 X, 1 Y, 2 Z
    int WO_FRMSHAPE = 0;            // 0 triangle .. 6 circle
    double WO_S_DOWEL = 5;          // model unit
    double WO_SLOT_T = 0;           // model unit
    bool WO_ORT = true;             // orthogonal, else radial layers
    double WO_RCX = 0;              // -1 .. 1 across the model
    double WO_RCY = 0;
    double WO_CONTOUR_W = 15;       // model unit
    double WO_FINGER_W = 15;        // model unit
    int WO_X_LAYER = 6;
    int WO_Y_LAYER = 6;
    int WO_Z_LAYER = 6;
    int WO_TILT = 0;                // degrees
    float WO_TXTSIZE = 0.05f;       // fraction
    bool WO_MOLD = false;
    int WO_RDIR = 0;                // 0 +X, 1 -X, 2 +Y, 3 -Y, 4 +Z, 5 -Z
    bool WO_SGLS = true;            // single sided
    bool WO_POS = true;             // positive relief
    double WO_RELIEF_T = 10;
    int WO_BURY = 0;                // 0 .. 9: 0 % .. 90 %
    int WO_BASE_S = 0;              // the frame shapes
    double WO_BASE_T = 5;
    double WO_BORDER_S = 5;
    double WO_BORDER_T = 10;
    bool WO_PLANE = true;           // planar cut, else natural
    bool WO_PLUG = true;            // plug, else dowel
    int WO_TCP = 0;                 // 0 terrace, 1 claw, 2 pyramid
    int WO_PLUG_S = 1;              // 0 triangle .. 6 D-shape
    double WO_PLUG_D = 1.5;         // ratio
    double WO_M_DOWEL = 5;          // model unit
    double WO_PLUG_T = 0;           // model unit
    bool WO_PARTNO = true;
    int WO_STANO = 1;
    std::string WO_PREFIX;          // UTF-8, no path separators, control characters or line breaks
    int WO_SPS = 0;                 // 0 cylinder, 1 cone, 2 vase, 3 sphere, 4 spiral
    int WO_RPT = 2;
    int WO_ORI = 0;                 // 0 +X, 1 -X, 2 +Y, 3 -Y
    double WO_SPH = 270;            // degrees
    double WO_MID = 50;             // model unit
    double WO_CTD = 40;             // model unit
    double WO_CBD = 60;             // model unit
    int WO_KNOT = 3;
    double WO_TKT[7] = {1, 1, 1, 1, 1, 1, 1};   // WO_TKT1 .. WO_TKT7
    double WO_ARA = 60;             // degrees
    double WO_SEP = 10;
    double WO_MT = 20;              // model unit
    int WO_SC = 0;                  // cap line, percent of the height
    double WO_SCT = 5;              // model unit
    int WO_SB = 2;                  // base line, percent of the height
    double WO_SBT = 5;              // model unit
    double WO_SGW = 10;
    double WO_SGT = 5;
    double WO_SGS = 0.4;
    int WO_WOD = 3;                 // 0 X, 1 Y, 2 Z, 3 source
    int WO_WSRC = 1;                // 1 .. 4
    int WO_WSACT = 0;               // 0 .. WO_WSRC - 1
    float WO_AMP[4] = {0.5f, 0.5f, 0.5f, 0.5f};    // WO_AMP1 .. WO_AMP4
    float WO_ATT[4] = {0, 0, 0, 0};                // WO_ATT1 .. WO_ATT4
    float WO_WL[4] = {0.5f, 0.5f, 0.5f, 0.5f};     // WO_WL1 .. WO_WL4
    float WO_PHASE = 0;             // fraction of a turn
    float WO_WS[4][3] = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};   // WO_WS1 .. 4
    bool WO_WF2D = true;
    double WO_BCL = 3;              // model unit
    bool WO_BASE = false;
    double WO_BASEW = 200;          // model unit
    double WO_BASEH = 50;           // model unit
    int WO_WIRET = 3;
    int WO_NESTING = 1;             // 0 balanced, 1 compact, 2 ordered
};

// The 96 keys in the order the lines are written.
const std::vector<std::string>& WOSettingKeys();

// The 96 lines of the record, in key order: integers "%d", flags 0 or 1, doubles and widened
// floats "%.10g", the unit and nesting as words, the prefix as the rest of the line (an empty
// prefix leaves the key alone).
std::vector<std::string> WOSettingLines(const SWOSettings& s);

// Applies every line of the file whose first token is a key (the last of repeated keys wins),
// then brings the record into range (ValidateWOSettings), each changed value logged as
// "[ReadWOSettings] KEY: ..." on the error stream. False, record unchanged, when the file does
// not exist or cannot be read.
bool ReadWOSettings(const std::wstring& path, SWOSettings* s);
// Replaces the panel's lines of the file (only lines whose first token is a key) and keeps
// everybody else's in order. False when nothing was saved.
bool SaveWOSettings(const std::wstring& path, const SWOSettings& s);

// One numeric field of the panel: its settings key, the label of its control, its unit and its
// rule, with the accessors of its member. The rule's sentence is the one a typed refusal shows
// below and at the lower bound; above the upper bound highRule shows when there is one. Rows
// marked inMM hold their bounds and default in millimetres while the value is in the model
// unit. A row without a sentence belongs to a control that cannot be given a value outside its
// range (a slider, a spin box) or that refuses nothing but text.
struct SWOField {
    const char* key;
    const char* label;
    const char* unit;            // "model unit", "degrees", "ratio", "fraction", "" (a count or code)
    SFieldRule rule;
    const char* highRule = nullptr;
    bool inMM = false;
    double (*get)(const SWOSettings&) = nullptr;
    void (*set)(SWOSettings*, double) = nullptr;
};
// Every numeric field of the record in key order (the wave source positions as three rows of
// one key). The defaults are those of a fresh record.
const std::vector<SWOField>& WOFields();
// The row of a key (the first of the key's rows); null for a key that is no numeric field.
const SWOField* WOFieldOf(const std::string& key);
// Whether the field takes value, a value in the model unit of unit.
bool WOFieldAccepts(const SWOField& f, int unit, double value);
// The sentence that refuses value: highRule for a finite value above the range, else the rule's
// sentence (null when the row has none).
const char* WOFieldMessage(const SWOField& f, int unit, double value);
// The value the field lets through (FieldHeld in the field's unit).
double WOFieldHeld(const SWOField& f, int unit, double value);

// The rules between values that the table cannot hold, applied by the typed check and by
// ValidateWOSettings alike: the slot tolerance below half the sheet thickness (Hash, Plate),
// the finger width at least the sheet thickness (Plate).
bool WOSlotToleranceHolds(double tolerance, double sheetThickness);
bool WOFingerWidthHolds(double fingerWidth, double sheetThickness);
inline constexpr const char* kWOSlotToleranceRule =
    QOR_UI_TEXT("Tolerance must be less than\nhalf of the sheet thickness.");
inline constexpr const char* kWOFingerWidthRule = QOR_UI_TEXT("Finger width must be >= sheet thickness.");

// Brings every field into its rule (WOFields; a finite value beyond a closed bound to that bound,
// anything else to its default), the rules between values of the stored method (Hash and Plate:
// a slot tolerance of half the sheet thickness or more to 0.49 of it, as the method choice
// brings it; Plate: a finger width below the sheet thickness to it; the active wave source below
// the source count) and cleans the prefix; true when nothing had to change. why (may be
// null) receives one line per changed value, "KEY: value breaks its rule (sentence); held is
// used", in the order of the table.
bool ValidateWOSettings(SWOSettings* s, std::vector<std::string>* why = nullptr);

// A prefix that can stand in file names and figure command text: path separators, control
// characters and line breaks dropped, leading and trailing blanks and delimiters trimmed.
std::string CleanWOPrefix(const std::string& prefix);

// Millimetres per model unit: 1000, 100, 10, 1, 25.4; 1 for any other code.
double WOUnitFactor(int unit);
// A length in the model unit in millimetres.
double ToMM(int unit, double value);

// The text of a value in a text field or label: whole numbers from 100.5 up (double) or from
// 10000.5 up (float), else "%.3g" (double and small floats) or "%.5g" (floats from 100.5).
std::string WOValToStr(double value);
std::string WOValToStr(float value);

}  // namespace QOR
