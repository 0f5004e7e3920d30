/*
 * Decides which panel rows show, converts lengths between units, turns typed text into settings
 * and creates the export folder. WOTextEnter runs one CWOCascadePass over the fields of the
 * current method. The pass writes accepted values straight into the settings and panel numbers and
 * collects the texts to put back in an SWOCascade. It stops at the first refusal, and values
 * stored before that point stay stored. In the folder chain, a method without a tag yields an
 * empty name, and an empty name yields no folder.
 */
#include "Neb/Fab/WOPanelLogic.h"
#include "Foundation/SmallFunctions.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <system_error>

#include <wx/translation.h>

using namespace QOR;

// Derives the visible rows from the settings alone. The method numbers follow the order of the
// tags in WOMethodTag, from 1 for contour to 9 for wave, with 10 for wireframe. A new method or a
// changed number has to be carried through these conditions by hand.
SWOVisibility WOVisibleRows(const SWOSettings& s)
{
    const int m = s.WO_METHOD;
    auto in = [m](std::initializer_list<int> methods) {
        for (int k : methods)
            if (k == m)
                return true;
        return false;
    };
    const bool sheet = in({1, 2, 3, 4});
    const bool wf2D = m == 10 && s.WO_WF2D;
    const bool socketMethod = m == 1 || wf2D;
    SWOVisibility v;
    bool* r = v.row;
    r[WORowUnit] = m != 10;
    r[WORowSizeX] = r[WORowSizeY] = !in({7, 10});
    r[WORowSizeZ] = m != 10;
    r[WORowLowPoly] = m == 4;
    r[WORowSheet] = sheet;
    r[WORowPrinter] = m == 6;
    r[WORowStackDir] = in({1, 2});
    r[WORowFrame] = m == 1;
    r[WORowStackDowel] = m == 2;
    r[WORowSlotTol] = in({3, 4});
    r[WORowOrtRad] = in({3, 10});
    r[WORowCenterX] = r[WORowCenterY] = m == 3 && !s.WO_ORT;
    r[WORowRingW] = in({2, 3});
    r[WORowFingerW] = m == 4;
    r[WORowWF2D3D] = m == 10;
    r[WORowLayerX] = r[WORowLayerZ] = r[WORowTilt] = in({3, 10});
    r[WORowLayerY] = m == 10 && s.WO_ORT;
    r[WORowTextSize] = in({2, 3, 4});
    r[WORowMold] = m == 4;
    // This loop and the two like it below depend on the order of the row constants: a row inserted
    // between the two ends takes on the condition of that range.
    for (int row = WORowReliefDir; row <= WORowBorderT; ++row)
        r[row] = m == 5;
    for (int row = WORowPlanar; row <= WORowPartNo; ++row)
        r[row] = m == 6;
    r[WORowModuleDowel] = m == 6 && !s.WO_PLUG;
    r[WORowStartNo] = r[WORowPrefix] = m == 6 && s.WO_PARTNO;
    r[WORowSpinShape] = r[WORowSpinOri] = r[WORowSpinThick] = m == 7;
    r[WORowSphereAngle] = m == 7 && s.WO_SPS == 3;
    r[WORowInnerD] = m == 7 && (s.WO_SPS == 0 || s.WO_SPS == 2);
    r[WORowConeD] = m == 7 && s.WO_SPS == 1;
    r[WORowKnotCount] = r[WORowKnots] = m == 7 && s.WO_SPS == 2;
    r[WORowArcAngle] = m == 7 && s.WO_SPS != 4;
    r[WORowSpinSep] = m == 7 && s.WO_SPS == 4;
    r[WORowSpring] = m == 8;
    for (int row = WORowOscillate; row <= WORowWaveParams; ++row)
        r[row] = m == 9;
    r[WORowClearance] = in({1, 5}) || wf2D;
    r[WORowSocket] = socketMethod;
    r[WORowSocketW] = r[WORowSocketH] = s.WO_BASE && socketMethod;
    r[WORowWireT] = m == 10 && !s.WO_WF2D;
    r[WORowNesting] = sheet;
    r[WORowMeasure] = in({1, 2, 3, 4, 6});
    r[WORowReliefSize] = m == 5;
    v.setPrinterItems = m == 6;
    // Bed diameter and X/Y size exclude each other; a WO_PRINTER_BEDS value other than 0 or 1
    // shows neither.
    v.bedDiameter = s.WO_PRINTER_BEDS == 1;
    v.printXY = s.WO_PRINTER_BEDS == 0;
    // The count is clamped to 0 to 7, the same range Spin uses when it reads the knot fields, and
    // is 0 while the knot row is hidden.
    v.knotRows = r[WORowKnots] ? std::min(std::max(s.WO_KNOT, 0), 7) : 0;
    v.plugLabels = s.WO_PLUG;
    // This is only the starting state by method. WODrawPreview gives a finer answer for module and
    // wireframe after drawing.
    v.exportEnabled = m != 0;
    return v;
}

// Lists the lengths stored in the panel's unit, each tied to its control id. ChangeWOUnit rescales
// exactly these members, so a length left out would keep its number and thereby change its real
// size. The table is built on the first call and shared afterwards.
const std::vector<SWOLength>& WOUnitLengths()
{
    static const std::vector<SWOLength> lengths = {
        {WOIdSheetW, &SWOSettings::WO_SHEET_W},     {WOIdSheetH, &SWOSettings::WO_SHEET_H},
        {WOIdSheetT, &SWOSettings::WO_SHEET_T},     {WOIdBedD, &SWOSettings::WO_PRINTER_D},
        {WOIdPrintX, &SWOSettings::WO_PRINTER_X},   {WOIdPrintY, &SWOSettings::WO_PRINTER_Y},
        {WOIdPrintZ, &SWOSettings::WO_PRINTER_Z},   {WOIdStackDowel, &SWOSettings::WO_S_DOWEL},
        {WOIdSlotTol, &SWOSettings::WO_SLOT_T},     {WOIdRingW, &SWOSettings::WO_CONTOUR_W},
        {WOIdFingerW, &SWOSettings::WO_FINGER_W},   {WOIdPlugTol, &SWOSettings::WO_PLUG_T},
        {WOIdModuleDowel, &SWOSettings::WO_M_DOWEL}, {WOIdInnerD, &SWOSettings::WO_MID},
        {WOIdTopD, &SWOSettings::WO_CTD},           {WOIdBottomD, &SWOSettings::WO_CBD},
        {WOIdModelT, &SWOSettings::WO_MT},          {WOIdCapT, &SWOSettings::WO_SCT},
        {WOIdSpinBaseT, &SWOSettings::WO_SBT},      {WOIdClearance, &SWOSettings::WO_BCL},
        {WOIdSocketW, &SWOSettings::WO_BASEW},      {WOIdSocketH, &SWOSettings::WO_BASEH},
    };
    return lengths;
}

double WOChoiceFactor(int choice)
{
    return choice >= 0 && choice <= 3 ? WOUnitFactor(choice) : 25.4;
}

// Switches the unit while keeping real sizes. The old factor must be read before WO_UNIT is
// overwritten. Going from a factor of 25.4 to a factor of 1 gives d = 25.4, so a stored 2 becomes
// 50.8. A choice outside 0 to 3 is stored as 4, and an invalid old unit counts as factor 1. The
// ratio is returned so that the caller can apply it too.
double ChangeWOUnit(SWOSettings* s, int choice)
{
    const double oldFactor = s->WO_UNIT >= 0 && s->WO_UNIT <= 4 ? WOUnitFactor(s->WO_UNIT) : 1.0;
    const double d = oldFactor / WOChoiceFactor(choice);
    s->WO_UNIT = choice >= 0 && choice <= 3 ? choice : 4;
    if (d != 1.0)
        for (const SWOLength& length : WOUnitLengths())
            s->*length.member *= d;
    return d;
}

// Rounds to the nearest integer with halves going away from zero: 2.5 gives 3 and -2.5 gives -3.
int WONearest(float v)
{
    const float r = v > 0 ? v + 0.5f : v - 0.5f;
    // Written as a negated comparison so that NaN also ends up here. The bound lies below the int
    // maximum, which keeps the conversion defined; larger values give 0.
    if (!(std::fabs(r) < 2e9f))
        return 0;
    return int(r);
}

// Slider positions are hundredths of the factor: 1.25 becomes 125.5 and is cut to 125. Infinite,
// NaN or huge factors give 0.
int WOKnotSlider(double factor)
{
    const double r = factor * 100 + 0.5;
    return std::isfinite(r) && std::fabs(r) < 2e9 ? int(r) : 0;
}

// Position 100 stands for coordinate 0, so -0.5 maps to 50 and WOSourceValue(50) returns -0.5. The
// two functions must keep the same offset and scale.
int WOSourceSlider(float coordinate) { return 100 + WONearest(100.0f * coordinate); }
float WOSourceValue(int position) { return float(position - 100) / 100.0f; }

namespace {

// Slider steps per unit of each wave parameter. Both directions read this table: for k = 3 a value
// of 2.5 becomes position 90, and 90 / 36 gives 2.5 again. The mask k & 3 keeps the index within
// the four entries.
constexpr float kWOWaveScale[4] = {10.0f, 10.0f, 20.0f, 36.0f};

}  // namespace

int WOWaveSlider(int k, float value) { return WONearest(kWOWaveScale[k & 3] * value); }
float WOWaveValue(int k, int position) { return float(position) / kWOWaveScale[k & 3]; }

// Separates text that is a number from text that merely begins with one. "12" sets both hasLead
// and ok, "12mm" sets hasLead with value 12 but not ok, and "abc" sets neither. Callers use
// hasLead to choose the message and ok to accept the value. A trailing blank also prevents ok.
SWONumber WOReadNumber(const std::string& text)
{
    SWONumber n;
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(begin, &end);
    if (end == begin || !std::isfinite(v))
        return n;   // no leading number (also "inf" and "nan", which are no numbers here)
    n.hasLead = true;
    n.value = v;
    // ERANGE is also set when a number is too small to represent. Such a result lies near zero and
    // is still accepted.
    n.ok = *end == '\0' && !(errno == ERANGE && std::fabs(v) > 1.0);
    return n;
}

namespace {

// One pass of the cascade over the fields.
class CWOCascadePass {
public:
    // The pass keeps references only, so the settings, numbers, text function and result must
    // outlive it. WOTextEnter ensures this by using the pass within a single call.
    CWOCascadePass(SWOSettings* s, SWOPanelNumbers* n, const std::function<std::string(int)>& text,
                   SWOCascade* out)
        : m_s(*s), m_n(*n), m_text(text), m_out(*out)
    {
    }

    // A refusal: the message (the first when the leading number is at most 0 or missing,
    // else the second) and the field showing shown.
    bool Refuse(int id, const char* message, const std::string& shown)
    {
        // Returning false lets callers write "return Refuse(...)" and so end the whole pass. The
        // field gets back the value in force instead of the rejected text.
        m_out.rejected = id;
        m_out.message = message;
        m_out.writes.push_back({id, shown});
        return false;
    }

    // A field of the table (WOFields): accepted when its row's rule takes the value and, when
    // given, the rule between values holds (whose sentence a refusal then shows); else the
    // row's sentence by the leading number.
    bool Field(int id, const char* key, const std::function<bool(double)>& relation = nullptr,
               const char* relationRule = nullptr)
    {
        // The lookup is dereferenced without a test, so key must name a row of the field table.
        const SWOField& f = *WOFieldOf(key);
        const SWONumber n = WOReadNumber(m_text(id));
        // Taken before anything is stored, so a refusal shows the old value.
        const std::string shown = WOValToStr(f.get(m_s));
        if (n.ok && WOFieldAccepts(f, m_s.WO_UNIT, n.value)) {
            if (relation && !relation(n.value))
                return Refuse(id, relationRule, shown);
            f.set(&m_s, n.value);
            return true;
        }
        // Without a leading number the general rule of the row is shown. If no message comes back,
        // the relation's sentence is used, and failing that an empty text.
        const char* message = n.hasLead ? WOFieldMessage(f, m_s.WO_UNIT, n.value) : f.rule.rule;
        return Refuse(id, message ? message : relationRule ? relationRule : "", shown);
    }

    // A field of the table that refuses nothing: a number its rule takes is stored, anything
    // else shows the value in force (leadingNumber: the leading number of the text is taken).
    void FieldAny(int id, const char* key, bool leadingNumber = false)
    {
        const SWOField& f = *WOFieldOf(key);
        const SWONumber n = WOReadNumber(m_text(id));
        // With leadingNumber set, "90deg" counts as 90; otherwise that text is replaced by the
        // stored value. In neither case does the pass stop.
        const bool has = leadingNumber ? n.hasLead : n.ok;
        if (has && WOFieldAccepts(f, m_s.WO_UNIT, n.value)) {
            f.set(&m_s, n.value);
            return;
        }
        m_out.writes.push_back({id, WOValToStr(f.get(m_s))});
    }


    // Scales the whole model so that the edited axis gets the typed size, then rewrites the other
    // two size fields. With extents 2, 4 and 1, typing 10 for X gives scale 5 and writes 20 for Y
    // and 5 for Z. The ids of the three size fields must be consecutive, since their difference
    // picks the axis.
    bool ModelSize(int eventId)
    {
        const int a = eventId - WOIdSizeX;
        static const char* const kLow[3] = {wxTRANSLATE("Model size X must be > 0."),
                                            wxTRANSLATE("Model size Y must be > 0."),
                                            wxTRANSLATE("Model size Z must be > 0.")};
        static const char* const kHigh[3] = {wxTRANSLATE("Model size X is too large."),
                                             wxTRANSLATE("Model size Y is too large."),
                                             wxTRANSLATE("Model size Z is too large.")};
        static const char* const kFlat[3] = {wxTRANSLATE("The model has no extent along X."),
                                             wxTRANSLATE("The model has no extent along Y."),
                                             wxTRANSLATE("The model has no extent along Z.")};
        const double e = m_n.extent[a];
        const std::string shown = WOValToStr(e * m_n.modelScale);
        const SWONumber n = WOReadNumber(m_text(eventId));
        if (!n.ok || n.value <= 0)
            return Refuse(eventId, (!n.hasLead || n.value <= 0) ? kLow[a] : kHigh[a], shown);
        // No size can be set along an axis the model does not extend on.
        if (!(e > 0))
            return Refuse(eventId, kFlat[a], shown);
        // n.value / e is the new scale, so this limits the scaled model size to 5000 sheet
        // thicknesses, or 15000 for a thickness of 3. It uses the stored thickness, because Run
        // reads the sheet fields only after this. Modules are exempt.
        if (m_s.WO_METHOD != WO_Module && n.value * m_n.modelSize / e > 5000 * m_s.WO_SHEET_T)
            return Refuse(eventId, kHigh[a], shown);
        const float scale = float(n.value) / float(e);
        m_n.modelScale = double(scale);
        for (int k = 0; k < 3; ++k)
            if (k != a)
                m_out.writes.push_back({WOIdSizeX + k, WOValToStr(m_n.extent[k] * scale)});
        return true;
    }

    // Checks the fields of the current method in a fixed order and returns true only if none
    // refuses. Sheet thickness comes before slot tolerance and finger width because both are
    // compared with it, and the new thickness must already be stored by then.
    bool Run(int eventId)
    {
        const int m = m_s.WO_METHOD;
        if (eventId >= WOIdSizeX && eventId <= WOIdSizeZ && !ModelSize(eventId))
            return false;
        const bool sheet = m >= WO_Contour && m <= WO_Plate;
        if (sheet && (!Field(WOIdSheetW, "WO_SHEET_W") || !Field(WOIdSheetH, "WO_SHEET_H") ||
                      !Field(WOIdSheetT, "WO_SHEET_T")))
            return false;
        if (m == WO_Module && (!Field(WOIdBedD, "WO_PRINTER_D") || !Field(WOIdPrintX, "WO_PRINTER_X") ||
                               !Field(WOIdPrintY, "WO_PRINTER_Y") || !Field(WOIdPrintZ, "WO_PRINTER_Z")))
            return false;
        // The dowel is checked only when its own field was edited, so its text cannot stop a pass
        // started from another field.
        if (m == WO_Stack && eventId == WOIdStackDowel && !Field(WOIdStackDowel, "WO_S_DOWEL"))
            return false;
        if (m == WO_Hash || m == WO_Plate) {
            const double t = m_s.WO_SHEET_T;
            if (!Field(WOIdSlotTol, "WO_SLOT_T", [t](double v) { return WOSlotToleranceHolds(v, t); },
                       kWOSlotToleranceRule))
                return false;
            if (m == WO_Hash && !m_s.WO_ORT) {
                FieldAny(WOIdCenterX, "WO_RCX");
                FieldAny(WOIdCenterY, "WO_RCY");
            }
        }
        if ((m == WO_Stack || m == WO_Hash) && !Field(WOIdRingW, "WO_CONTOUR_W"))
            return false;
        if (m == WO_Plate) {
            // Only an edit of the ratio itself sets plateMesh. The flag stays set even if the
            // finger width is refused afterwards, as the new ratio is already stored.
            if (eventId == WOIdLowPoly) {
                if (!TakeLowPoly())
                    return false;
                m_out.plateMesh = true;
            }
            const double t = m_s.WO_SHEET_T;
            if (!Field(WOIdFingerW, "WO_FINGER_W", [t](double v) { return WOFingerWidthHolds(v, t); },
                       kWOFingerWidthRule))
                return false;
        }
        if (m == WO_Relief) {
            if (!Field(WOIdReliefT, "WO_RELIEF_T") || !Field(WOIdBaseT, "WO_BASE_T"))
                return false;
            m_out.reliefEnable = true;
            // WO_BASE_T was stored just above, so the test sees the newly typed thickness. With no
            // base, the border fields are not read.
            if (m_s.WO_POS && m_s.WO_BASE_T > 0 &&
                (!Field(WOIdBorderS, "WO_BORDER_S") || !Field(WOIdBorderT, "WO_BORDER_T")))
                return false;
        }
        if (m == WO_Module && !Module(eventId))
            return false;
        if (m == WO_Spin && !Spin(eventId))
            return false;
        if (m == WO_Spring &&
            (!Field(WOIdLayerW, "WO_SGW") || !Field(WOIdSpringT, "WO_SGT") || !Field(WOIdSpringSep, "WO_SGS")))
            return false;
        if ((m == WO_Contour || m == WO_Relief || m == WO_Wireframe) && !Field(WOIdClearance, "WO_BCL"))
            return false;
        if ((m == WO_Contour || m == WO_Wireframe) &&
            (!Field(WOIdSocketW, "WO_BASEW") || !Field(WOIdSocketH, "WO_BASEH")))
            return false;
        return true;
    }

    // The low-poly ratio belongs to the model, not to the settings: (0, 1].
    bool TakeLowPoly()
    {
        const SWONumber n = WOReadNumber(m_text(WOIdLowPoly));
        if (n.ok && n.value > 0 && n.value <= 1) {
            m_n.lowPoly = n.value;
            return true;
        }
        return Refuse(WOIdLowPoly, wxTRANSLATE("Low poly must be in between (0, 1]."), WOValToStr(m_n.lowPoly));
    }

    bool Module(int eventId)
    {
        // A negative depth/width ratio would turn the connectors inside out: left out like text.
        FieldAny(WOIdPlugD, "WO_PLUG_D");
        if (eventId == WOIdModuleDowel && !Field(WOIdModuleDowel, "WO_M_DOWEL"))
            return false;
        if (!Field(WOIdPlugTol, "WO_PLUG_T"))
            return false;
        // Start number and prefix matter only while part numbering is on; otherwise their texts
        // are ignored.
        if (!m_s.WO_PARTNO)
            return true;
        const std::string start = m_text(WOIdStartNo);
        const char* begin = start.c_str();
        char* end = nullptr;
        errno = 0;
        const long number = std::strtol(begin, &end, 10);
        // Empty text, trailing characters and numbers beyond the range of long are refused, so
        // "12a" fails while "007" gives 7.
        if (end == begin || *end != '\0' || errno == ERANGE ||
            !WOFieldAccepts(*WOFieldOf("WO_STANO"), m_s.WO_UNIT, double(number)))
            return Refuse(WOIdStartNo, WOFieldOf("WO_STANO")->rule.rule, std::to_string(m_s.WO_STANO));
        // Stored before the prefix is examined, so a refused prefix does not take the new start
        // number back.
        m_s.WO_STANO = int(number);
        // The prefix becomes part of file names and of figure command text.
        const std::string prefix = m_text(WOIdPrefix);
        bool clean = true;
        for (char c : prefix) {
            // The unsigned cast matters: where char is signed, the bytes of non-ASCII letters
            // would be negative and pass for control characters.
            const unsigned char u = static_cast<unsigned char>(c);
            if (c == '/' || c == '\\' || u < 0x20 || u == 0x7f)
                clean = false;
        }
        if (!clean)
            return Refuse(WOIdPrefix, wxTRANSLATE("The prefix must not hold a path separator or a control character."),
                          m_s.WO_PREFIX);
        m_s.WO_PREFIX = prefix;
        return true;
    }

    bool Spin(int eventId)
    {
        if (eventId == WOIdSphereAngle && !Field(WOIdSphereAngle, "WO_SPH"))
            return false;
        if (!Field(WOIdInnerD, "WO_MID") || !Field(WOIdTopD, "WO_CTD") || !Field(WOIdBottomD, "WO_CBD"))
            return false;
        static const char* const knotKeys[7] = {"WO_TKT1", "WO_TKT2", "WO_TKT3", "WO_TKT4",
                                                "WO_TKT5", "WO_TKT6", "WO_TKT7"};
        // The clamp keeps k within the seven keys. Each accepted factor also queues its slider
        // position, so a refusal at the third knot leaves the first two sliders queued.
        const int knots = std::min(std::max(m_s.WO_KNOT, 0), 7);
        for (int k = 0; k < knots; ++k) {
            if (!Field(WOIdKnotText + k, knotKeys[k]))
                return false;
            m_out.knotSliders.push_back({k, WOKnotSlider(m_s.WO_TKT[k])});
        }
        FieldAny(WOIdArcAngle, "WO_ARA", true);
        // The checks run left to right and stop at the first refusal, so later fields are neither
        // read nor stored.
        return Field(WOIdSpinSep, "WO_SEP") && Field(WOIdModelT, "WO_MT") && Field(WOIdCapT, "WO_SCT") &&
               Field(WOIdSpinBaseT, "WO_SBT");
    }

private:
    SWOSettings& m_s;
    SWOPanelNumbers& m_n;
    const std::function<std::string(int)>& m_text;
    SWOCascade& m_out;
};

}  // namespace

// draw is true only if the whole pass succeeded. On false, rejected and message describe the
// refusal, while writes may hold corrections from earlier fields as well.
SWOCascade WOTextEnter(SWOSettings* s, SWOPanelNumbers* n, int eventId, const std::function<std::string(int)>& text)
{
    SWOCascade out;
    CWOCascadePass pass(s, n, text, &out);
    out.draw = pass.Run(eventId);
    return out;
}

// Brings the tolerance into range and returns the id of its control, or -1 if there is nothing to
// update. With a sheet thickness of 3, a slot tolerance of 1.6 reaches the limit of 1.5 and
// becomes 1.47. For modules the id is returned even when the value stays.
int WOMethodTolerance(SWOSettings* s)
{
    if (s->WO_METHOD == WO_Hash || s->WO_METHOD == WO_Plate) {
        if (std::fabs(s->WO_SLOT_T) >= 0.5 * s->WO_SHEET_T) {
            s->WO_SLOT_T = 0.49 * s->WO_SHEET_T;
            return WOIdSlotTol;
        }
        return -1;
    }
    if (s->WO_METHOD == WO_Module) {
        // The limit of 2 either way is in millimetres, so the stored value is converted first. A
        // value outside it is reset to 0.
        const double mm = ToMM(s->WO_UNIT, s->WO_PLUG_T);
        if (mm < -2 || mm > 2)
            s->WO_PLUG_T = 0;
        return WOIdPlugTol;
    }
    return -1;
}

bool WOAsksDownsizing(const SWOSettings& s, double modelScale, double modelSize)
{
    const int m = s.WO_METHOD;
    // This threshold of 1000 thicknesses lies below the 5000 at which ModelSize refuses a size:
    // for a thickness of 3, above 3000 against above 15000.
    return (m == WO_Stack || m == WO_Hash || m == WO_Plate) && modelScale * modelSize > 1000 * s.WO_SHEET_T;
}

std::string WOMethodTag(int method, bool wireframe2D)
{
    static const char* const kTags[11] = {"",        "_Contour_", "_Stack_", "_Hash_",   "_Plate_",
                                          "_Relief_", "_Module_", "_Spin_",  "_Spring_", "_Wave_", ""};
    // Wireframe is handled before the table because its tag depends on the 2D flag as well.
    if (method == WO_Wireframe)
        return wireframe2D ? "_Wireframe2D_" : "_Wireframe3D_";
    return method >= 0 && method < 10 ? kTags[method] : "";
}

// Joins title, method tag and time, then replaces characters that would split the path or are
// unsuitable in a name. "Vase" with the stack method at 9:05:07 becomes "Vase_Stack_09-05-07".
std::string WOExportFolderName(const std::string& title, int method, bool wireframe2D, int hour, int minute,
                               int second)
{
    const std::string tag = WOMethodTag(method, wireframe2D);
    if (tag.empty())
        return {};
    char time[32];
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", hour, minute, second);
    std::string name = title + tag + time;
    for (char& c : name) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == ':' || c == '/' || c == '\\' || u < 0x20 || u == 0x7f)
            c = '-';
    }
    return name;
}

// Creates a new folder inside parent and returns its path, or an empty string on failure. Only one
// level is created, so parent must already exist.
std::wstring MakeWOExportFolder(const std::wstring& parent, const std::string& name)
{
    namespace fs = std::filesystem;
    if (name.empty())
        return {};
    const fs::path base = QOR::PathFromWide(parent) / fs::u8path(name);
    // The first try uses the plain name, later ones add _2, _3 and so on up to _9999, so an
    // existing folder is not reused.
    for (int k = 1; k < 10000; ++k) {
        fs::path path = base;
        if (k > 1)
            path += "_" + std::to_string(k);
        std::error_code ec;
        if (fs::create_directory(path, ec))
            return QOR::WideFromPath(path);
        // create_directory returns false without an error when the folder already exists, and only
        // then is the next number worth trying. A real error, such as a missing parent, would
        // repeat for each name, so the search ends here.
        if (ec || !fs::exists(path, ec))
            return {};
    }
    return {};
}
