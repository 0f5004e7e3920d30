/*
 * Ties the split settings record to its text lines through two tables: the key list, which gives
 * the order of the lines, and the field table, which gives each numeric key its rule and the
 * accessors of its member. Reading fills a copy of the record from the file, sends it through
 * validation and only then hands it to the caller. Saving goes the other way, turning the record
 * as it stands into lines. Both tables are built on first use and stay constant afterwards. The
 * number text and unit conversions at the end depend on neither table.
 */
#include "Neb/Split/SplitModel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <type_traits>

#include "Foundation/Report.h"
#include "Foundation/SettingLines.h"
#include "Foundation/Token.h"

using namespace QOR;

namespace {

// The index is the m_unit code, so the order must stay as it is. Inch (4) has no entry: reading
// and writing both treat it as the fallback.
const char* const kSplitUnitWords[] = {"meter", "dm", "cm", "mm"};

std::string SplitIntLine(const char* key, int v)
{
    return std::string(key) + " " + std::to_string(v);
}

std::string SplitRealLine(const char* key, double v)
{
    char text[64];
    // Ten significant digits are enough to tell any two floats apart, so the float members read
    // back unchanged: 0.01f is written as 0.009999999776. A double keeps only its first ten
    // digits.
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
    // SplitSettingLines lists its lines in this same order. A new key needs an entry here, a line
    // there and a branch in ReadSplitSettings, or its value is not carried through the file.
    static const std::vector<std::string> keys = {
        "SP_METHOD", "WO_UNIT", "SP_A",    "SP_B",    "SP_C",     "SP_D",      "SP_REG",    "SP_RR",
        "SP_RX",     "SP_RY",   "SP_RZ",   "SP_CCUT", "SP_SX",    "SP_SY",     "SP_SZ",     "SP_STAGGER",
        "SP_ADJD",   "SP_ADJP", "SP_RADD", "SP_RADN", "SP_STAA",  "SP_RCX",    "SP_RCY",    "WO_PLUG",
        "WO_TCP",    "WO_PLUG_S", "WO_PLUG_D", "WO_DOWEL", "WO_PLUG_T"};
    return keys;
}

namespace {

// Expands to two arguments, the getter and the setter of one table row. The lambdas capture
// nothing, so they convert to the plain function pointers of SSplitField.
#define QOR_SPLIT_MEMBER(member)                                                              \
    [](const SSplitSettings& s) { return double(s.member); },                                 \
        [](SSplitSettings* s, double v) { SplitStore(&s->member, v); }

// A value into a member of its type; a count saturates (NaN is 0) rather than overflow.
template <class T>
void SplitStore(T* member, double v)
{
    // The bounds are compared before the cast because converting a double outside the range of an
    // int is undefined. A fraction within range is cut toward zero, so 2.7 becomes 2.
    if constexpr (std::is_integral_v<T>)
        *member = std::isnan(v) ? T(0) : v <= double(std::numeric_limits<T>::min()) ? std::numeric_limits<T>::min()
                                       : v >= double(std::numeric_limits<T>::max()) ? std::numeric_limits<T>::max()
                                                                                   : T(v);
    else
        *member = T(v);
}

// Gives 25 of the 29 keys a row. The four switches (SP_REG, SP_CCUT, SP_STAGGER, WO_PLUG) have
// none, as a bool cannot leave its range.
std::vector<SSplitField> MakeSplitFields()
{
    // Fallbacks are taken from a fresh record, so a default changed in the header reaches the
    // rules by itself.
    const SSplitSettings d;   // the defaults
    const char* const none = "";
    auto code = [](double lo, double hi, double fallback) { return FieldRange(lo, hi, fallback, nullptr); };
    // With both bounds None the two zeros are mere placeholders, and only a value that is not
    // finite is replaced.
    auto any = [](double fallback) { return FieldBetween(0, EFieldBound::None, 0, EFieldBound::None, fallback, nullptr); };
    auto coef = [](double fallback, const char* rule) { return FieldRange(-1, 1, fallback, rule); };
    // The lower bound of SP_RR is the float 0.01f widened to double. It lies slightly below 0.01,
    // so against a bound of plain 0.01 a member holding 0.01f would fail at each validation and
    // store the same float again. SP_ADJP ends at 98 because 100 sections have 99 inner planes,
    // numbered from 0.
    return {
        {"SP_METHOD", "Method", none, code(0, 3, d.m_method), QOR_SPLIT_MEMBER(m_method)},
        {"WO_UNIT", "Unit", none, code(0, 4, d.m_unit), QOR_SPLIT_MEMBER(m_unit)},
        {"SP_A", "A", none, coef(d.m_a, QOR_UI_TEXT("A must be between -1 and 1.")), QOR_SPLIT_MEMBER(m_a)},
        {"SP_B", "B", none, coef(d.m_b, QOR_UI_TEXT("B must be between -1 and 1.")), QOR_SPLIT_MEMBER(m_b)},
        {"SP_C", "C", none, coef(d.m_c, QOR_UI_TEXT("C must be between -1 and 1.")), QOR_SPLIT_MEMBER(m_c)},
        {"SP_D", "D", none, coef(d.m_d, QOR_UI_TEXT("D must be between -1 and 1.")), QOR_SPLIT_MEMBER(m_d)},
        {"SP_RR", "R", "fraction", FieldRange(double(0.01f), 1, d.m_rr, QOR_UI_TEXT("R must be between 0.01 and 1.")),
         QOR_SPLIT_MEMBER(m_rr)},
        {"SP_RX", "X", "fraction", FieldRange(0, 1, d.m_rx, QOR_UI_TEXT("X must be between 0 and 1.")),
         QOR_SPLIT_MEMBER(m_rx)},
        {"SP_RY", "Y", "fraction", FieldRange(0, 1, d.m_ry, QOR_UI_TEXT("Y must be between 0 and 1.")),
         QOR_SPLIT_MEMBER(m_ry)},
        {"SP_RZ", "Z", "fraction", FieldRange(0, 1, d.m_rz, QOR_UI_TEXT("Z must be between 0 and 1.")),
         QOR_SPLIT_MEMBER(m_rz)},
        {"SP_SX", "X sections", none, code(1, 100, d.m_secX), QOR_SPLIT_MEMBER(m_secX)},
        {"SP_SY", "Y sections", none, code(1, 100, d.m_secY), QOR_SPLIT_MEMBER(m_secY)},
        {"SP_SZ", "Z sections", none, code(1, 100, d.m_secZ), QOR_SPLIT_MEMBER(m_secZ)},
        {"SP_ADJD", "Adjust direction", none, code(0, 2, d.m_adjDir), QOR_SPLIT_MEMBER(m_adjDir)},
        {"SP_ADJP", "Adjust plane", none, code(0, 98, d.m_adjPlane), QOR_SPLIT_MEMBER(m_adjPlane)},
        {"SP_RADD", "Radial direction", none, code(0, 2, d.m_radDir), QOR_SPLIT_MEMBER(m_radDir)},
        {"SP_RADN", "Radial cuts", none, code(1, 30, d.m_radN), QOR_SPLIT_MEMBER(m_radN)},
        {"SP_STAA", "Start angle", "degrees", any(d.m_startAngle), QOR_SPLIT_MEMBER(m_startAngle)},
        {"SP_RCX", "Center 1", "model unit", any(d.m_rcx), QOR_SPLIT_MEMBER(m_rcx)},
        {"SP_RCY", "Center 2", "model unit", any(d.m_rcy), QOR_SPLIT_MEMBER(m_rcy)},
        {"WO_TCP", "Connector", none, code(0, 2, d.m_connType), QOR_SPLIT_MEMBER(m_connType)},
        {"WO_PLUG_S", "Plug shape", none, code(0, 6, d.m_plugShape), QOR_SPLIT_MEMBER(m_plugShape)},
        // A negative or non-finite depth/width ratio would make connectors inside out or open.
        {"WO_PLUG_D", "Plug depth/w", "ratio", FieldAtLeast(0, d.m_plugDepth, nullptr), QOR_SPLIT_MEMBER(m_plugDepth)},
        {"WO_DOWEL", "Dowel size", "model unit", FieldAbove(0, d.m_dowelSize, QOR_UI_TEXT("Dowel size must be > 0.")),
         QOR_SPLIT_MEMBER(m_dowelSize)},
        {"WO_PLUG_T", "Tolerance", "model unit", any(d.m_tolerance), QOR_SPLIT_MEMBER(m_tolerance)},
    };
}

#undef QOR_SPLIT_MEMBER

}  // namespace

const std::vector<SSplitField>& SplitFields()
{
    // The vector is never changed after it is built, so the row pointers given out by SplitFieldOf
    // stay valid.
    static const std::vector<SSplitField> fields = MakeSplitFields();
    return fields;
}

const SSplitField* SplitFieldOf(const std::string& key)
{
    // Compares the text of the keys, not their addresses. A switch such as "SP_REG" is a known key
    // but has no row, so it gives null.
    for (const SSplitField& f : SplitFields())
        if (key == f.key)
            return &f;
    return nullptr;
}

bool ValidateSplitSettings(SSplitSettings* s, std::vector<std::string>* why)
{
    bool same = true;
    // Runs before the plane check below, which needs an axis and section counts already within
    // their rules.
    for (const SSplitField& f : SplitFields()) {
        const double was = f.get(*s);
        std::string line;
        const double held = FieldHeldWithReason(f.rule, f.key, was, &line);
        // NaN equals nothing, itself included, so a NaN member always goes on to be replaced and
        // reported.
        if (held == was)
            continue;
        f.set(s, held);
        same = false;
        if (why)
            why->push_back(line);
    }
    // The plane chosen for adjustment lies among the inner planes of its axis.
    const int sections = s->m_adjDir == 0 ? s->m_secX : s->m_adjDir == 1 ? s->m_secY : s->m_secZ;
    // An axis of n sections has n - 1 inner planes, numbered 0 to n - 2. A single section has
    // none, and the inner max then holds the plane at 0 instead of -1. With 4 sections a stored
    // 200 is first brought to 98 by the table and then to 2 here, which gives two lines for the
    // same key.
    const int plane = SplitClampInt(s->m_adjPlane, 0, std::max(0, sections - 2));
    if (plane != s->m_adjPlane) {
        same = false;
        if (why)
            why->push_back("SP_ADJP: " + FieldNumberText(s->m_adjPlane) + " breaks its rule (an inner plane of its axis); " +
                           FieldNumberText(plane) + " is used");
        s->m_adjPlane = plane;
    }
    return same;
}

void ClampSplitSettings(SSplitSettings* s)
{
    ValidateSplitSettings(s, nullptr);
}

bool ReadSplitSettings(const std::wstring& path, SSplitSettings* s)
{
    // Starting from the caller's values lets a key absent from the file keep its present setting.
    // Working on a copy leaves the caller's record untouched if the read fails.
    SSplitSettings r = *s;
    const bool read = ReadSettingLines(path, SplitSettingKeys(), [&r](const CToken& table, int row) {
        const std::string key = table.GetToken(row, 0);
        bool ok = false;
        // The 0 for unreadable text is not final, since validation follows: a section count of 0
        // becomes 1, and a dowel size of 0, which must be above 0, becomes its default 5.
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
            // Set first and overwritten only by a matching word, so "cm" gives 2 while "inch" or
            // an unknown word stays 4.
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
    std::vector<std::string> why;
    // Must come after the whole file is read, because the limit of SP_ADJP depends on SP_ADJD and
    // the section counts, whatever the order of their lines.
    ValidateSplitSettings(&r, &why);
    for (const std::string& line : why)
        ReportError("ReadSplitSettings", line);
    *s = r;
    return true;
}

std::vector<std::string> SplitSettingLines(const SSplitSettings& s)
{
    // The range test also guards the array index; a code outside 0 to 3 is written as "inch".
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

// Writes the record without validating it; values out of their rules are corrected when they are
// next read.
bool SaveSplitSettings(const std::wstring& path, const SSplitSettings& s)
{
    return SaveSettingLines(path, SplitSettingKeys(), SplitSettingLines(s));
}

std::string SplitValToStr(double x)
{
    const double rounded = std::trunc(x + 0.5);
    char text[64];
    // Without this branch %.3g would turn 1234.6 into 1.23e+03 instead of 1235. The limit is 101
    // after rounding, so 100.5 prints as 101 while 100.4 takes the other branch and prints as 100.
    // The upper bound keeps the cast to int defined, and NaN fails the comparison and is left to
    // %.3g.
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
    // Differs from SplitUnitFactor only outside 0 to 4, where it gives 25.4 and not 1.
    return choice >= 0 && choice <= 3 ? SplitUnitFactor(choice) : 25.4;
}

double ChangeSplitUnit(SSplitSettings* s, int choice)
{
    // Has to be computed before m_unit is overwritten, as it needs the old unit. From centimeter
    // to millimeter it is 10 / 1 = 10, so a dowel of 5 becomes 50; from millimeter to inch it is 1
    // / 25.4, and 5 becomes about 0.197. Choosing the current unit again gives 1 and leaves the
    // lengths as they are.
    const double q = SplitUnitFactor(s->m_unit) / SplitChoiceFactor(choice);
    s->m_unit = choice;
    s->m_dowelSize *= q;
    s->m_tolerance *= q;
    return q;
}
