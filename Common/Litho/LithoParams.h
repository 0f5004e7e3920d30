#pragma once
// The lithophane parameters: one plain record read by every lithophane kernel, its settings
// lines in the shared settings file and the one validation that every value passes before a
// kernel sees it.
#include <string>
#include <vector>

#include "Foundation/FieldRule.h"
#include "Foundation/Records.h"

namespace QOR {

// The twelve lithophane shapes; the value of the LP_SHAPE key and the order of the shape choice.
enum ELPShape : int {
    LPFlat = 0,
    LPArc = 1,
    LPRectangle = 2,
    LPHexagon = 3,
    LPOctagon = 4,
    LPDodecagon = 5,
    LPCylinder = 6,
    LPCone = 7,
    LPVase = 8,
    LPSphere = 9,
    LPSpiral = 10,
    LPBalloon = 11,
};

// Lengths in millimetres, angles in degrees; the defaults are those of a new panel.
struct SLithoParams {
    int m_shape = LPFlat;
    bool m_positive = true;       // dark pixels thick
    bool m_upright = true;
    bool m_exterior = true;
    bool m_fixedAspect = true;
    int m_align = 1;              // 0 top, 1 centre, 2 bottom
    int m_topOffset = 0;          // 0..5
    int m_bottomOffset = 0;       // 0..5
    double m_arcAngle = 30;
    double m_sphereAngle = 180;
    double m_modelDiameter = 50;
    double m_topDiameter = 40;
    double m_bottomDiameter = 60;
    double m_modelX = 50;
    double m_modelY = 50;
    double m_modelZ = 50;
    double m_minThick = 0.8;
    double m_maxThick = 3.2;
    double m_resolution = 0.1;
    int m_slant = 10;
    double m_expansion = 1;
    double m_extraSpace = 0;
    bool m_oneBody = true;
    bool m_pillar = true;
    double m_tolerance = -0.3;
    int m_knotCount = 3;
    double m_knotScale[7] = {1, 1, 1, 1, 1, 1, 1};
    bool m_brightBorder = false;
    double m_borderSize = 2;
    double m_borderThick = 4;
    double m_baseLength = 10;
    double m_baseThick = 4;
    bool m_solidBase = true;
    int m_socketType = 0;         // 0 "O", 1 "U"
    double m_socketDiameter = 20;
    double m_socketHeight = 10;
    bool m_hanger = false;
    bool m_support = false;
    bool m_backlight = true;
    int m_backlightIntensity = 4;
    SColor m_backlightColor{255, 255, 255};
    SColor m_filamentColor[12] = {{255, 255, 255}, {255, 255, 255}, {255, 255, 255}, {255, 255, 255},
                                  {255, 255, 255}, {255, 255, 255}, {255, 255, 255}, {255, 255, 255},
                                  {255, 255, 255}, {255, 255, 255}, {255, 255, 255}, {255, 255, 255}};

    // A border of width > 0 that is not bright: it stands at the full border thickness.
    bool DarkBorder() const { return m_borderSize > 0 && !m_brightBorder; }

    bool operator==(const SLithoParams&) const = default;
};

// A dark border must stand at least 1.05 times the maximum thickness; the product is compared
// with a relative allowance of 1e-12, so that a typed 3.36 passes over 3.2 as written.
inline bool LithoBorderTooThin(double borderThick, double maxThick)
{
    return borderThick < 1.05 * maxThick * (1 - 1e-12);
}

// One field of the lithophane panel that holds to a range of its own: its settings key, the
// record's member (a double, or an int for the choices and spin controls), the label and unit of
// its control, its rule and the panel's words for a value below the rule's low side and above its
// high side (the same sentence when the rule has one side). The panel's typed check, the
// settings reader's log and ValidateLithoParams all read this one table; the rules between
// values (min below max thickness, a dark border 5% above the maximum, a base thinner than the
// model) are code beside it.
struct SLithoField {
    const char* key;
    double* (*real)(SLithoParams*);   // null for an int field
    int* (*whole)(SLithoParams*);     // null for a double field
    // English texts of the catalogue: the control's label, the words for a value below and above.
    const char* label;
    const char* unit;                 // "mm", "deg" or ""
    SFieldRule rule;
    const char* below;                // "Arc angle must be > 0."
    const char* above;                // "Arc angle must be <= 360."

    double Get(SLithoParams* p) const { return real ? *real(p) : double(*whole(p)); }
    // The words for a value the rule refuses: below for one that breaks the low side, else above.
    const char* Refusal(double v) const;
};

// The fields in the order ValidateLithoParams brings them into range.
const std::vector<SLithoField>& LithoFields();
// The field of a settings key, or null.
const SLithoField* LithoFieldOfKey(const std::string& key);

// Brings every value into the range its panel control enforces: bounded values to the nearest
// bound, values that must be greater than 0 (or a non-finite value) to their default, and broken
// relations (minimum thickness not below the maximum, a dark border thinner than 1.05 times the
// maximum, a base not thinner than the model height) to the defaults of both. True when nothing
// had to change; otherwise the names of the changed fields are appended to changed (may be null).
bool ValidateLithoParams(SLithoParams* p, std::vector<std::string>* changed = nullptr);

// True when the record needs no change by ValidateLithoParams; why then stays as it is, else it
// names the first field at fault.
bool IsValidLithoParams(const SLithoParams& p, std::string* why = nullptr);

// The rule the record breaks, in words: for the first field ValidateLithoParams would change, the
// range or relation it leaves ("Min thickness must be > 0.", "Border thickness must be 5% larger
// than Max thickness."), as an English text of the catalogue, marked for translation; the key of
// a field that has no words (a choice or spin value the panel's controls keep in range); empty
// when the record holds.
std::string LithoBrokenRule(const SLithoParams& p);

// ValidateLithoParams for a record read from the settings file: appends to lines (may be null) one
// line per value brought back, "KEY: value breaks its rule (rule); held is used" for a field
// (FieldHeldWithReason), and for a broken rule between values the keys reset and that rule:
// "LP_MIN_T: Min thickness must be < Max thickness.; defaults are used".
// True when nothing had to change.
bool HoldLithoSetting(SLithoParams* p, std::vector<std::string>* lines);

// The 59 keys of the lithophane settings, in the order their lines are written.
const std::vector<std::string>& LithoSettingKeys();

// The settings lines of the record, one per key in key order ("LP_MIN_T 0.8", "LP_BLC 255 255 255").
std::vector<std::string> LithoSettingLines(const SLithoParams& p);

// Reads the lithophane keys of the settings file at path into p by the reading rules of the
// settings (LP_SHAPE clamped to 0..11, LP_KNOT above 6 read as 7, booleans true above 0, colour
// channels their low eight bits, the last of repeated keys wins; on the flat shape a LP_MODEL_X
// line after the last LP_MODEL_Z line sets m_modelZ to it, as typing the width does before a
// photo is loaded). Applies no other range: run
// ValidateLithoParams before the record reaches a kernel. False, p unchanged, when no file exists
// at path or it cannot be opened.
bool ReadLithoSetting(const std::wstring& path, SLithoParams* p);

// Replaces the lithophane lines of the settings file at path by those of p, appended at its
// end; every other line keeps its place. False when nothing was saved.
bool SaveLithoSetting(const std::wstring& path, const SLithoParams& p);

}  // namespace QOR
