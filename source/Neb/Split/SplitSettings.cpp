#include "Neb/Split/SplitModel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Foundation/SettingLines.h"
#include "Foundation/Token.h"

using namespace QOR;

namespace {

const char* const kSplitUnitWords[] = {"meter", "dm", "cm", "mm"};

std::string SplitIntLine(const char* key, int v)
{
    return std::string(key) + " " + std::to_string(v);
}

std::string SplitRealLine(const char* key, double v)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.10g", v);
    return std::string(key) + " " + text;
}

int SplitClampInt(int v, int lo, int hi)
{
    return std::min(std::max(v, lo), hi);
}

}  // namespace

const std::vector<std::string>& SplitSettingKeys()
{
    static const std::vector<std::string> keys = {
        "SP_METHOD", "WO_UNIT", "SP_A",    "SP_B",    "SP_C",     "SP_D",      "SP_REG",    "SP_RR",
        "SP_RX",     "SP_RY",   "SP_RZ",   "SP_CCUT", "SP_SX",    "SP_SY",     "SP_SZ",     "SP_STAGGER",
        "SP_ADJD",   "SP_ADJP", "SP_RADD", "SP_RADN", "SP_STAA",  "SP_RCX",    "SP_RCY",    "WO_PLUG",
        "WO_TCP",    "WO_PLUG_S", "WO_PLUG_D", "WO_DOWEL", "WO_PLUG_T"};
    return keys;
}

void ClampSplitSettings(SSplitSettings* s)
{
    s->m_method = SplitClampInt(s->m_method, 0, 3);
    s->m_secX = SplitClampInt(s->m_secX, 1, 100);
    s->m_secY = SplitClampInt(s->m_secY, 1, 100);
    s->m_secZ = SplitClampInt(s->m_secZ, 1, 100);
    s->m_adjDir = SplitClampInt(s->m_adjDir, 0, 2);
    const int sections = s->m_adjDir == 0 ? s->m_secX : s->m_adjDir == 1 ? s->m_secY : s->m_secZ;
    s->m_adjPlane = SplitClampInt(s->m_adjPlane, 0, std::max(0, sections - 2));
    s->m_radDir = SplitClampInt(s->m_radDir, 0, 2);
    s->m_radN = SplitClampInt(s->m_radN, 1, 30);
    s->m_connType = SplitClampInt(s->m_connType, 0, 2);
    s->m_plugShape = SplitClampInt(s->m_plugShape, 0, 6);
}

bool ReadSplitSettings(const std::wstring& path, SSplitSettings* s)
{
    SSplitSettings r = *s;
    const bool read = ReadSettingLines(path, SplitSettingKeys(), [&r](const CToken& table, int row) {
        const std::string key = table.GetToken(row, 0);
        bool ok = false;
        auto asInt = [&]() {
            const int v = table.ToInt(row, 1, &ok);
            return ok ? v : 0;
        };
        auto asFloat = [&]() {
            const float v = table.ToFloat(row, 1, &ok);
            return ok ? v : 0.0f;
        };
        auto asDouble = [&]() {
            const double v = table.ToDouble(row, 1, &ok);
            return ok ? v : 0.0;
        };
        if (key == "SP_METHOD") r.m_method = asInt();
        else if (key == "WO_UNIT") {
            const std::string word = table.GetToken(row, 1);
            r.m_unit = 4;
            for (int u = 0; u < 4; ++u)
                if (word == kSplitUnitWords[u])
                    r.m_unit = u;
        }
        else if (key == "SP_A") r.m_a = asFloat();
        else if (key == "SP_B") r.m_b = asFloat();
        else if (key == "SP_C") r.m_c = asFloat();
        else if (key == "SP_D") r.m_d = asFloat();
        else if (key == "SP_REG") r.m_region = asInt() > 0;
        else if (key == "SP_RR") r.m_rr = asFloat();
        else if (key == "SP_RX") r.m_rx = asFloat();
        else if (key == "SP_RY") r.m_ry = asFloat();
        else if (key == "SP_RZ") r.m_rz = asFloat();
        else if (key == "SP_CCUT") r.m_closedCut = asInt() > 0;
        else if (key == "SP_SX") r.m_secX = asInt();
        else if (key == "SP_SY") r.m_secY = asInt();
        else if (key == "SP_SZ") r.m_secZ = asInt();
        else if (key == "SP_STAGGER") r.m_stagger = asInt() > 0;
        else if (key == "SP_ADJD") r.m_adjDir = asInt();
        else if (key == "SP_ADJP") r.m_adjPlane = asInt();
        else if (key == "SP_RADD") r.m_radDir = asInt();
        else if (key == "SP_RADN") r.m_radN = asInt();
        else if (key == "SP_STAA") r.m_startAngle = asDouble();
        else if (key == "SP_RCX") r.m_rcx = asDouble();
        else if (key == "SP_RCY") r.m_rcy = asDouble();
        else if (key == "WO_PLUG") r.m_plug = asInt() > 0;
        else if (key == "WO_TCP") r.m_connType = asInt();
        else if (key == "WO_PLUG_S") r.m_plugShape = asInt();
        else if (key == "WO_PLUG_D") r.m_plugDepth = asDouble();
        else if (key == "WO_DOWEL") r.m_dowelSize = asDouble();
        else if (key == "WO_PLUG_T") r.m_tolerance = asDouble();
    });
    if (!read)
        return false;
    ClampSplitSettings(&r);
    *s = r;
    return true;
}

std::vector<std::string> SplitSettingLines(const SSplitSettings& s)
{
    const std::string unit = s.m_unit >= 0 && s.m_unit < 4 ? kSplitUnitWords[s.m_unit] : "inch";
    return {
        SplitIntLine("SP_METHOD", s.m_method),
        std::string("WO_UNIT ") + unit,
        SplitRealLine("SP_A", double(s.m_a)),
        SplitRealLine("SP_B", double(s.m_b)),
        SplitRealLine("SP_C", double(s.m_c)),
        SplitRealLine("SP_D", double(s.m_d)),
        SplitIntLine("SP_REG", s.m_region ? 1 : 0),
        SplitRealLine("SP_RR", double(s.m_rr)),
        SplitRealLine("SP_RX", double(s.m_rx)),
        SplitRealLine("SP_RY", double(s.m_ry)),
        SplitRealLine("SP_RZ", double(s.m_rz)),
        SplitIntLine("SP_CCUT", s.m_closedCut ? 1 : 0),
        SplitIntLine("SP_SX", s.m_secX),
        SplitIntLine("SP_SY", s.m_secY),
        SplitIntLine("SP_SZ", s.m_secZ),
        SplitIntLine("SP_STAGGER", s.m_stagger ? 1 : 0),
        SplitIntLine("SP_ADJD", s.m_adjDir),
        SplitIntLine("SP_ADJP", s.m_adjPlane),
        SplitIntLine("SP_RADD", s.m_radDir),
        SplitIntLine("SP_RADN", s.m_radN),
        SplitRealLine("SP_STAA", s.m_startAngle),
        SplitRealLine("SP_RCX", s.m_rcx),
        SplitRealLine("SP_RCY", s.m_rcy),
        SplitIntLine("WO_PLUG", s.m_plug ? 1 : 0),
        SplitIntLine("WO_TCP", s.m_connType),
        SplitIntLine("WO_PLUG_S", s.m_plugShape),
        SplitRealLine("WO_PLUG_D", s.m_plugDepth),
        SplitRealLine("WO_DOWEL", s.m_dowelSize),
        SplitRealLine("WO_PLUG_T", s.m_tolerance),
    };
}

bool SaveSplitSettings(const std::wstring& path, const SSplitSettings& s)
{
    return SaveSettingLines(path, SplitSettingKeys(), SplitSettingLines(s));
}

std::string SplitValToStr(double x)
{
    const double rounded = std::trunc(x + 0.5);
    char text[64];
    if (rounded >= 101 && rounded < 2147483647.0)
        std::snprintf(text, sizeof text, "%d", int(rounded));
    else
        std::snprintf(text, sizeof text, "%.3g", x);
    return text;
}

double SplitUnitFactor(int unit)
{
    switch (unit) {
    case 0: return 1000;
    case 1: return 100;
    case 2: return 10;
    case 3: return 1;
    case 4: return 25.4;
    default: return 1;
    }
}

double SplitChoiceFactor(int choice)
{
    return choice >= 0 && choice <= 3 ? SplitUnitFactor(choice) : 25.4;
}

double ChangeSplitUnit(SSplitSettings* s, int choice)
{
    const double q = SplitUnitFactor(s->m_unit) / SplitChoiceFactor(choice);
    s->m_unit = choice;
    s->m_dowelSize *= q;
    s->m_tolerance *= q;
    return q;
}
