#pragma once
// The photo-magic settings: the record of the panel's 60 persisted values, their lines in the
// shared settings file, the check that brings every value into the range of its control, and the
// way a value is shown in a text field.
#include <string>
#include <vector>

namespace QOR {

// Lengths are in the units of the written model files. Fields are named after their keys
// (PM_CUT_BL is m_cutBL). Defaults are the panel's.
struct SPMParams {
    int m_method = 1;   // 0 Balloon, 1 Cutter, 2 Extrusion, 3 Morphing, 4 Painting, 5 Pillar, 6 Puzzle
    double m_balMX = 100;
    double m_balMZ = 100;
    double m_balEX = 1;
    bool m_cutFL = true;
    bool m_cutIN = false;
    bool m_cutPH = true;
    double m_cutW = 40;
    double m_cutD = 10;
    double m_cutID = 7;
    double m_cutIC = 5;
    double m_cutBL = 0.5;
    double m_cutWT = 2;
    double m_cutBW = 4;
    double m_cutBT = 4;
    bool m_cutBH = false;
    bool m_extPOS = true;
    bool m_extPH = true;
    double m_extMX = 100;
    double m_extMY = 100;
    double m_extMZ = 10;
    double m_extEL = 10;
    int m_extEA = 0;    // degrees, 0 to 90
    double m_extEX = 1;
    int m_extBC = 1;    // 0 to 10
    int m_extSU = 0;    // 0 Concave Arc, 1 Convex Arc, 2 Triangle, 3 Vertical, 4 Void
    int m_extBS = 0;    // 0 Rectangle, 1 Rounded Rect, 2 Pentagon, 3 Hexagon, 4 Octagon, 5 Circle, 6 Original, 7 Photo size
    double m_extBT = 5;
    double m_extKH = 0;
    bool m_morPOS = true;
    bool m_morPH = true;
    double m_morMX = 100;
    double m_morMY = 100;
    double m_morMZ = 100;
    int m_morTB = 4;    // 1 to 20
    double m_morBT = 5;
    double m_patMX = 100;
    double m_patMY = 100;
    double m_patPS = 1;
    double m_patCL = 0.2;
    double m_patBT = 3;
    double m_patBS = 2;
    bool m_pilBRI = true;
    int m_pilPAT = 0;   // 0 Line, 1 Circle, 2 Semicircle, 3 Sawtooth, 4 Sine, 5 Random
    double m_pilW = 5;
    double m_pilH = 100;
    double m_pilT = 5;
    double m_pilD = 50;
    double m_pilCH = 10;
    double m_pilBH = 20;
    double m_puzMX = 100;
    double m_puzMY = 100;
    double m_puzT1 = 2;
    double m_puzT2 = 5;
    int m_puzXS = 4;    // 2 to 100
    int m_puzYS = 4;    // 2 to 100
    double m_puzCH = 0.2;
    double m_reso = 0.1;
    double m_tol = 0;
    float m_txtSize = 0.05f;   // 0 to 0.1 (the spin control shows it times 100)
};

// The 60 keys in the order the file's lines are written.
const std::vector<std::string>& PMSettingKeys();

// Reads the lines of the panel's keys (first token, exact match; the last of repeated lines
// wins); a value that does not parse reads as 0, a flag is set by a value above 0, and the
// method, support and pillar pattern are clamped to their lists. Other values are taken as read:
// ValidatePMParams brings them into range. False, defaults untouched, without a readable file.
bool ReadPMSetting(const std::wstring& path, SPMParams* p);

// Replaces the panel's lines of the file by the 60 lines of p (key, one blank, value: integers
// and flags "%d", lengths and the text size "%.10g"); other owners' lines stay. False when the
// file was not saved (the reason is on standard error).
bool SavePMSetting(const std::wstring& path, const SPMParams& p);

// The 60 lines SavePMSetting appends, in order.
std::vector<std::string> PMSettingLines(const SPMParams& p);

// Brings every value into the range its control or text field accepts: choices and spin values
// are clamped into their lists and ranges, a length that breaks its field's rule (or is not a
// finite number) takes its default, and the cutter's walls and the puzzle's thicknesses that do
// not nest take their defaults. True when nothing had to change.
bool ValidatePMParams(SPMParams* p);

// The text a text field shows for a value: "%d" of trunc(v + 0.5) when that is 101 or more,
// else "%.3g" of v.
std::string PMValToStr(double v);

}  // namespace QOR
