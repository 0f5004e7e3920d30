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
    v.bedDiameter = s.WO_PRINTER_BEDS == 1;
    v.printXY = s.WO_PRINTER_BEDS == 0;
    v.knotRows = r[WORowKnots] ? std::min(std::max(s.WO_KNOT, 0), 7) : 0;
    v.plugLabels = s.WO_PLUG;
    v.exportEnabled = m != 0;
    return v;
}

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

int WONearest(float v)
{
    const float r = v > 0 ? v + 0.5f : v - 0.5f;
    if (!(std::fabs(r) < 2e9f))
        return 0;
    return int(r);
}

int WOKnotSlider(double factor)
{
    const double r = factor * 100 + 0.5;
    return std::isfinite(r) && std::fabs(r) < 2e9 ? int(r) : 0;
}

int WOSourceSlider(float coordinate) { return 100 + WONearest(100.0f * coordinate); }
float WOSourceValue(int position) { return float(position - 100) / 100.0f; }

namespace {

constexpr float kWOWaveScale[4] = {10.0f, 10.0f, 20.0f, 36.0f};

}  // namespace

int WOWaveSlider(int k, float value) { return WONearest(kWOWaveScale[k & 3] * value); }
float WOWaveValue(int k, int position) { return float(position) / kWOWaveScale[k & 3]; }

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
    n.ok = *end == '\0' && !(errno == ERANGE && std::fabs(v) > 1.0);
    return n;
}

namespace {

// One pass of the cascade over the fields.
class CWOCascadePass {
public:
    CWOCascadePass(SWOSettings* s, SWOPanelNumbers* n, const std::function<std::string(int)>& text,
                   SWOCascade* out)
        : m_s(*s), m_n(*n), m_text(text), m_out(*out)
    {
    }

    // A refusal: the message (the first when the leading number is at most 0 or missing,
    // else the second) and the field showing shown.
    bool Refuse(int id, const char* message, const std::string& shown)
    {
        m_out.rejected = id;
        m_out.message = message;
        m_out.writes.push_back({id, shown});
        return false;
    }

    // A length field: accepted when ok(value); the message by the leading number.
    // lowBelow: a refused leading number below it shows the first message (else from 0 down).
    template <class FOk>
    bool Take(int id, double* member, FOk ok, const char* lowMessage, const char* highMessage = nullptr,
              double lowBelow = std::nan(""))
    {
        const SWONumber n = WOReadNumber(m_text(id));
        if (n.ok && ok(n.value)) {
            *member = n.value;
            return true;
        }
        const bool lowValue = std::isnan(lowBelow) ? n.value <= 0 : n.value < lowBelow;
        const bool low = !n.hasLead || lowValue || !highMessage;
        return Refuse(id, low ? lowMessage : highMessage, WOValToStr(*member));
    }

    // A field that refuses nothing: a number is stored, anything else shows the value in force.
    void TakeAny(int id, double* member, bool leadingNumber = false, bool nonNegative = false)
    {
        const SWONumber n = WOReadNumber(m_text(id));
        const bool has = leadingNumber ? n.hasLead : n.ok;
        if (has && (!nonNegative || n.value >= 0)) {
            *member = n.value;
            return;
        }
        m_out.writes.push_back({id, WOValToStr(*member)});
    }

    double MM(double v) const { return ToMM(m_s.WO_UNIT, v); }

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
        if (m_s.WO_METHOD != WO_Module && n.value * m_n.modelSize / e > 5000 * m_s.WO_SHEET_T)
            return Refuse(eventId, kHigh[a], shown);
        const float scale = float(n.value) / float(e);
        m_n.modelScale = double(scale);
        for (int k = 0; k < 3; ++k)
            if (k != a)
                m_out.writes.push_back({WOIdSizeX + k, WOValToStr(m_n.extent[k] * scale)});
        return true;
    }

    bool Run(int eventId)
    {
        const int m = m_s.WO_METHOD;
        if (eventId >= WOIdSizeX && eventId <= WOIdSizeZ && !ModelSize(eventId))
            return false;
        auto positive = [](double v) { return v > 0; };
        auto nonNegative = [](double v) { return v >= 0; };
        const bool sheet = m >= WO_Contour && m <= WO_Plate;
        if (sheet) {
            auto sheetSide = [this](double v) { return v > 0 && MM(v) <= 10000; };
            if (!Take(WOIdSheetW, &m_s.WO_SHEET_W, sheetSide, wxTRANSLATE("Sheet width must be > 0."),
                      wxTRANSLATE("Sheet width is too large.")) ||
                !Take(WOIdSheetH, &m_s.WO_SHEET_H, sheetSide, wxTRANSLATE("Sheet height must be > 0."),
                      wxTRANSLATE("Sheet height is too large.")) ||
                !Take(WOIdSheetT, &m_s.WO_SHEET_T, positive, wxTRANSLATE("Sheet thickness must be > 0.")))
                return false;
        }
        if (m == WO_Module) {
            if (!Take(WOIdBedD, &m_s.WO_PRINTER_D, positive, wxTRANSLATE("Printer bed diameter must be > 0.")) ||
                !Take(WOIdPrintX, &m_s.WO_PRINTER_X, positive, wxTRANSLATE("Printer X dimension must be > 0.")) ||
                !Take(WOIdPrintY, &m_s.WO_PRINTER_Y, positive, wxTRANSLATE("Printer Y dimension must be > 0.")) ||
                !Take(WOIdPrintZ, &m_s.WO_PRINTER_Z, positive, wxTRANSLATE("Printer Z dimension must be > 0.")))
                return false;
        }
        auto dowel = [this](double v) { return MM(v) >= 1; };
        if (m == WO_Stack && eventId == WOIdStackDowel &&
            !Take(WOIdStackDowel, &m_s.WO_S_DOWEL, dowel, wxTRANSLATE("Dowel size must be > 1 mm.")))
            return false;
        if (m == WO_Hash || m == WO_Plate) {
            const double t = m_s.WO_SHEET_T;
            if (!Take(WOIdSlotTol, &m_s.WO_SLOT_T, [t](double v) { return std::fabs(v) < 0.5 * t; },
                      wxTRANSLATE("Tolerance must be less than\nhalf of the sheet thickness.")))
                return false;
            if (m == WO_Hash && !m_s.WO_ORT) {
                TakeAny(WOIdCenterX, &m_s.WO_RCX);
                TakeAny(WOIdCenterY, &m_s.WO_RCY);
            }
        }
        if ((m == WO_Stack || m == WO_Hash) &&
            !Take(WOIdRingW, &m_s.WO_CONTOUR_W, positive, wxTRANSLATE("Ring width must be > 0.")))
            return false;
        if (m == WO_Plate) {
            if (eventId == WOIdLowPoly) {
                if (!Take(WOIdLowPoly, &m_n.lowPoly, [](double v) { return v > 0 && v <= 1; },
                          wxTRANSLATE("Low poly must be in between (0, 1].")))
                    return false;
                m_out.plateMesh = true;
            }
            const double t = m_s.WO_SHEET_T;
            if (!Take(WOIdFingerW, &m_s.WO_FINGER_W, [t](double v) { return v >= t; },
                      wxTRANSLATE("Finger width must be >= sheet thickness.")))
                return false;
        }
        if (m == WO_Relief) {
            if (!Take(WOIdReliefT, &m_s.WO_RELIEF_T, positive, wxTRANSLATE("Relief thickness must be > 0.")) ||
                !Take(WOIdBaseT, &m_s.WO_BASE_T, nonNegative, wxTRANSLATE("Base thickness must be >= 0.")))
                return false;
            m_out.reliefEnable = true;
            if (m_s.WO_POS && m_s.WO_BASE_T > 0 &&
                (!Take(WOIdBorderS, &m_s.WO_BORDER_S, nonNegative, wxTRANSLATE("Border size must be >= 0.")) ||
                 !Take(WOIdBorderT, &m_s.WO_BORDER_T, nonNegative, wxTRANSLATE("Border thickness must be >= 0."))))
                return false;
        }
        if (m == WO_Module && !Module(eventId, dowel))
            return false;
        if (m == WO_Spin && !Spin(eventId, positive))
            return false;
        if (m == WO_Spring &&
            (!Take(WOIdLayerW, &m_s.WO_SGW, positive, wxTRANSLATE("Layer width must be > 0.")) ||
             !Take(WOIdSpringT, &m_s.WO_SGT, positive, wxTRANSLATE("Layer thickness must be > 0.")) ||
             !Take(WOIdSpringSep, &m_s.WO_SGS, positive, wxTRANSLATE("Layer separation must be > 0."))))
            return false;
        if ((m == WO_Contour || m == WO_Relief || m == WO_Wireframe) &&
            !Take(WOIdClearance, &m_s.WO_BCL, nonNegative, wxTRANSLATE("Boundary clearance must be >= 0.")))
            return false;
        if ((m == WO_Contour || m == WO_Wireframe) &&
            (!Take(WOIdSocketW, &m_s.WO_BASEW, positive, wxTRANSLATE("Socket width must be > 0.")) ||
             !Take(WOIdSocketH, &m_s.WO_BASEH, positive, wxTRANSLATE("Socket height must be > 0."))))
            return false;
        return true;
    }

    template <class FDowel>
    bool Module(int eventId, FDowel dowel)
    {
        // A negative depth/width ratio would turn the connectors inside out: left out like text.
        TakeAny(WOIdPlugD, &m_s.WO_PLUG_D, false, true);
        if (eventId == WOIdModuleDowel &&
            !Take(WOIdModuleDowel, &m_s.WO_M_DOWEL, dowel, wxTRANSLATE("Dowel size must be > 1 mm.")))
            return false;
        if (!Take(WOIdPlugTol, &m_s.WO_PLUG_T, [this](double v) { return std::fabs(MM(v)) <= 2; },
                  wxTRANSLATE("Absolute tolerance must be <= 2 mm.")))
            return false;
        if (!m_s.WO_PARTNO)
            return true;
        const std::string start = m_text(WOIdStartNo);
        const char* begin = start.c_str();
        char* end = nullptr;
        errno = 0;
        const long number = std::strtol(begin, &end, 10);
        if (end == begin || *end != '\0' || errno == ERANGE || number <= 0 ||
            number > std::numeric_limits<int>::max())
            return Refuse(WOIdStartNo, wxTRANSLATE("Start number must be >= 1."), std::to_string(m_s.WO_STANO));
        m_s.WO_STANO = int(number);
        // The prefix becomes part of file names and of figure command text.
        const std::string prefix = m_text(WOIdPrefix);
        bool clean = true;
        for (char c : prefix) {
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

    template <class FPositive>
    bool Spin(int eventId, FPositive positive)
    {
        if (eventId == WOIdSphereAngle &&
            !Take(WOIdSphereAngle, &m_s.WO_SPH, [](double v) { return v >= 10 && v <= 350; },
                  wxTRANSLATE("Sphere angle must be >= 10."), wxTRANSLATE("Sphere angle must be <= 350."), 10.0))
            return false;
        if (!Take(WOIdInnerD, &m_s.WO_MID, positive, wxTRANSLATE("Inner diameter must be > 0.")) ||
            !Take(WOIdTopD, &m_s.WO_CTD, positive, wxTRANSLATE("Top diameter must be > 0.")) ||
            !Take(WOIdBottomD, &m_s.WO_CBD, positive, wxTRANSLATE("Bottom diameter must be > 0.")))
            return false;
        const int knots = std::min(std::max(m_s.WO_KNOT, 0), 7);
        for (int k = 0; k < knots; ++k) {
            if (!Take(WOIdKnotText + k, &m_s.WO_TKT[k], [](double v) { return v > 0 && v <= 1; },
                      wxTRANSLATE("Control point must be > 0."), wxTRANSLATE("Control point must be <= 1.")))
                return false;
            m_out.knotSliders.push_back({k, WOKnotSlider(m_s.WO_TKT[k])});
        }
        TakeAny(WOIdArcAngle, &m_s.WO_ARA, true);
        return Take(WOIdSpinSep, &m_s.WO_SEP, positive, wxTRANSLATE("Separation must be > 0.")) &&
               Take(WOIdModelT, &m_s.WO_MT, positive, wxTRANSLATE("Model thickness must be > 0.")) &&
               Take(WOIdCapT, &m_s.WO_SCT, positive, wxTRANSLATE("Cap thickness must be > 0.")) &&
               Take(WOIdSpinBaseT, &m_s.WO_SBT, positive, wxTRANSLATE("Base thickness must be > 0."));
    }

private:
    SWOSettings& m_s;
    SWOPanelNumbers& m_n;
    const std::function<std::string(int)>& m_text;
    SWOCascade& m_out;
};

}  // namespace

SWOCascade WOTextEnter(SWOSettings* s, SWOPanelNumbers* n, int eventId, const std::function<std::string(int)>& text)
{
    SWOCascade out;
    CWOCascadePass pass(s, n, text, &out);
    out.draw = pass.Run(eventId);
    return out;
}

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
    return (m == WO_Stack || m == WO_Hash || m == WO_Plate) && modelScale * modelSize > 1000 * s.WO_SHEET_T;
}

std::string WOMethodTag(int method, bool wireframe2D)
{
    static const char* const kTags[11] = {"",        "_Contour_", "_Stack_", "_Hash_",   "_Plate_",
                                          "_Relief_", "_Module_", "_Spin_",  "_Spring_", "_Wave_", ""};
    if (method == WO_Wireframe)
        return wireframe2D ? "_Wireframe2D_" : "_Wireframe3D_";
    return method >= 0 && method < 10 ? kTags[method] : "";
}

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

std::wstring MakeWOExportFolder(const std::wstring& parent, const std::string& name)
{
    namespace fs = std::filesystem;
    if (name.empty())
        return {};
    const fs::path base = QOR::PathFromWide(parent) / fs::u8path(name);
    for (int k = 1; k < 10000; ++k) {
        fs::path path = base;
        if (k > 1)
            path += "_" + std::to_string(k);
        std::error_code ec;
        if (fs::create_directory(path, ec))
            return QOR::WideFromPath(path);
        if (ec || !fs::exists(path, ec))
            return {};
    }
    return {};
}
