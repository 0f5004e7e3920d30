/*
 * Maps the settings record to and from lines of key and value, and forces its values into their
 * permitted ranges. One table of keys with member pointers drives the reading, the writing, the
 * key list and the check of the double values, so these cannot disagree about a key. Integers have
 * a second table with their bounds. The key table and the key list are built on first use and stay
 * constant afterwards.
 */
#include "PhotoMagic/PMSettings.h"

#include "Foundation/SettingLines.h"
#include "Foundation/Token.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace QOR {

namespace {

// Tells which member pointer of an SPMKey is in use, and so how its value is parsed and printed.
enum class EPMKind { Int, Flag, Double, Float };

// One persisted value: its key, its kind and the field holding it. For lengths, rule says
// what the value's text field accepts: '+' above 0, '0' 0 or more, '-' 0 or less, ' ' anything.
struct SPMKey {
    const char* key;
    EPMKind kind;
    // Just one of the four member pointers is set, the one that matches kind; the others are null
    // and must not be followed.
    int SPMParams::*i = nullptr;
    bool SPMParams::*b = nullptr;
    double SPMParams::*d = nullptr;
    float SPMParams::*f = nullptr;
    // Consulted by ValidatePMParams for Double entries only.
    char rule = ' ';
};

// These builders set kind and pointer together, so that a row cannot name one kind and point to a
// field of another.
SPMKey KeyI(const char* k, int SPMParams::*m) { return {k, EPMKind::Int, m, nullptr, nullptr, nullptr, ' '}; }
SPMKey KeyB(const char* k, bool SPMParams::*m) { return {k, EPMKind::Flag, nullptr, m, nullptr, nullptr, ' '}; }
SPMKey KeyD(const char* k, double SPMParams::*m, char rule) { return {k, EPMKind::Double, nullptr, nullptr, m, nullptr, rule}; }

// The row order fixes the order of both PMSettingKeys and PMSettingLines, so key n belongs to line
// n.
const std::vector<SPMKey>& PMKeyTable()
{
    static const std::vector<SPMKey> table = {
        KeyI("PM_METHOD", &SPMParams::m_method),
        KeyD("PM_BAL_MX", &SPMParams::m_balMX, '+'),
        KeyD("PM_BAL_MZ", &SPMParams::m_balMZ, '+'),
        KeyD("PM_BAL_EX", &SPMParams::m_balEX, '+'),
        KeyB("PM_CUT_FL", &SPMParams::m_cutFL),
        KeyB("PM_CUT_IN", &SPMParams::m_cutIN),
        KeyB("PM_CUT_PH", &SPMParams::m_cutPH),
        KeyD("PM_CUT_W", &SPMParams::m_cutW, '+'),
        KeyD("PM_CUT_D", &SPMParams::m_cutD, '+'),
        KeyD("PM_CUT_ID", &SPMParams::m_cutID, '+'),
        KeyD("PM_CUT_IC", &SPMParams::m_cutIC, '+'),
        KeyD("PM_CUT_BL", &SPMParams::m_cutBL, '+'),
        KeyD("PM_CUT_WT", &SPMParams::m_cutWT, '+'),
        KeyD("PM_CUT_BW", &SPMParams::m_cutBW, '+'),
        KeyD("PM_CUT_BT", &SPMParams::m_cutBT, '+'),
        KeyB("PM_CUT_BH", &SPMParams::m_cutBH),
        KeyB("PM_EXT_POS", &SPMParams::m_extPOS),
        KeyB("PM_EXT_PH", &SPMParams::m_extPH),
        KeyD("PM_EXT_MX", &SPMParams::m_extMX, '+'),
        KeyD("PM_EXT_MY", &SPMParams::m_extMY, '+'),
        KeyD("PM_EXT_MZ", &SPMParams::m_extMZ, '+'),
        KeyD("PM_EXT_EL", &SPMParams::m_extEL, '0'),
        KeyI("PM_EXT_EA", &SPMParams::m_extEA),
        KeyD("PM_EXT_EX", &SPMParams::m_extEX, '+'),
        KeyI("PM_EXT_BC", &SPMParams::m_extBC),
        KeyI("PM_EXT_SU", &SPMParams::m_extSU),
        KeyI("PM_EXT_BS", &SPMParams::m_extBS),
        KeyD("PM_EXT_BT", &SPMParams::m_extBT, '0'),
        KeyD("PM_EXT_KH", &SPMParams::m_extKH, '0'),
        KeyB("PM_MOR_POS", &SPMParams::m_morPOS),
        KeyB("PM_MOR_PH", &SPMParams::m_morPH),
        KeyD("PM_MOR_MX", &SPMParams::m_morMX, '+'),
        KeyD("PM_MOR_MY", &SPMParams::m_morMY, '+'),
        KeyD("PM_MOR_MZ", &SPMParams::m_morMZ, '+'),
        KeyI("PM_MOR_TB", &SPMParams::m_morTB),
        KeyD("PM_MOR_BT", &SPMParams::m_morBT, '0'),
        KeyD("PM_PAT_MX", &SPMParams::m_patMX, '+'),
        KeyD("PM_PAT_MY", &SPMParams::m_patMY, '+'),
        KeyD("PM_PAT_PS", &SPMParams::m_patPS, '+'),
        KeyD("PM_PAT_CL", &SPMParams::m_patCL, '+'),
        KeyD("PM_PAT_BT", &SPMParams::m_patBT, '+'),
        KeyD("PM_PAT_BS", &SPMParams::m_patBS, '+'),
        KeyB("PM_PIL_BRI", &SPMParams::m_pilBRI),
        KeyI("PM_PIL_PAT", &SPMParams::m_pilPAT),
        KeyD("PM_PIL_W", &SPMParams::m_pilW, '+'),
        KeyD("PM_PIL_H", &SPMParams::m_pilH, '+'),
        KeyD("PM_PIL_T", &SPMParams::m_pilT, '+'),
        KeyD("PM_PIL_D", &SPMParams::m_pilD, '+'),
        KeyD("PM_PIL_CH", &SPMParams::m_pilCH, '0'),
        KeyD("PM_PIL_BH", &SPMParams::m_pilBH, '0'),
        KeyD("PM_PUZ_MX", &SPMParams::m_puzMX, '+'),
        KeyD("PM_PUZ_MY", &SPMParams::m_puzMY, '+'),
        KeyD("PM_PUZ_T1", &SPMParams::m_puzT1, '+'),
        KeyD("PM_PUZ_T2", &SPMParams::m_puzT2, '+'),
        KeyI("PM_PUZ_XS", &SPMParams::m_puzXS),
        KeyI("PM_PUZ_YS", &SPMParams::m_puzYS),
        KeyD("PM_PUZ_CH", &SPMParams::m_puzCH, '0'),
        KeyD("PM_RESO", &SPMParams::m_reso, '+'),
        KeyD("PM_TOL", &SPMParams::m_tol, '-'),
        {"PM_TXTSIZE", EPMKind::Float, nullptr, nullptr, nullptr, &SPMParams::m_txtSize, ' '},
    };
    return table;
}

// The ranges of the choices and spin controls.
struct SPMIntRange {
    // Both bounds are permitted values.
    int SPMParams::*field;
    int low, high;
};
// Every Int key of PMKeyTable has a row here; an integer added there without one would pass
// ValidatePMParams unchecked.
const SPMIntRange kPMIntRanges[] = {
    {&SPMParams::m_method, 0, 6}, {&SPMParams::m_extEA, 0, 90}, {&SPMParams::m_extBC, 0, 10},
    {&SPMParams::m_extSU, 0, 4},  {&SPMParams::m_extBS, 0, 7},  {&SPMParams::m_morTB, 1, 20},
    {&SPMParams::m_pilPAT, 0, 5}, {&SPMParams::m_puzXS, 2, 100}, {&SPMParams::m_puzYS, 2, 100},
};

// The format must take exactly one double.
std::string FormatPM(const char* format, double v)
{
    char text[64];
    std::snprintf(text, sizeof text, format, v);
    return text;
}

}  // namespace

const std::vector<std::string>& PMSettingKeys()
{
    // The lambda runs once, at the first call, and copies the names in table order.
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> k;
        for (const SPMKey& e : PMKeyTable())
            k.emplace_back(e.key);
        return k;
    }();
    return keys;
}

bool ReadPMSetting(const std::wstring& path, SPMParams* p)
{
    const std::vector<SPMKey>& table = PMKeyTable();
    // Work goes on in a copy that starts with the caller's values: a key that is absent from the
    // file keeps what the caller had, and a failed read changes nothing.
    SPMParams read = *p;
    const bool found = ReadSettingLines(path, PMSettingKeys(), [&](const CToken& t, int row) {
        const std::string first = t.GetToken(row, 0);
        for (const SPMKey& e : table) {
            // Compares the characters, not the addresses, so case counts and PM_CUT_B does not
            // match PM_CUT_BL.
            if (first != e.key)
                continue;
            switch (e.kind) {
            case EPMKind::Int: read.*e.i = t.ToInt(row, 1); break;
            case EPMKind::Flag: read.*e.b = t.ToInt(row, 1) > 0; break;
            case EPMKind::Double: read.*e.d = t.ToDouble(row, 1); break;
            case EPMKind::Float: read.*e.f = t.ToFloat(row, 1); break;
            }
            // Leaves the callback for this row only; keys are unique in the table, so no later
            // entry could match.
            return;
        }
    });
    if (!found)
        return false;
    // A stored method of 9 becomes 6 and one of -1 becomes 0.
    read.m_method = std::clamp(read.m_method, 0, 6);
    read.m_extSU = std::clamp(read.m_extSU, 0, 4);
    read.m_pilPAT = std::clamp(read.m_pilPAT, 0, 5);
    *p = read;
    return true;
}

std::vector<std::string> PMSettingLines(const SPMParams& p)
{
    std::vector<std::string> lines;
    for (const SPMKey& e : PMKeyTable()) {
        // One formatted line per key (assigning short literals to a string trips a false alarm
        // of gcc 12's optimised overlap check).
        char line[96];
        switch (e.kind) {
        case EPMKind::Int: std::snprintf(line, sizeof line, "%s %d", e.key, p.*e.i); break;
        case EPMKind::Flag: std::snprintf(line, sizeof line, "%s %d", e.key, p.*e.b ? 1 : 0); break;
        case EPMKind::Double: std::snprintf(line, sizeof line, "%s %.10g", e.key, p.*e.d); break;
        // The float is widened for printing, so 0.05f is written as 0.05000000075, which reads
        // back as the same float.
        case EPMKind::Float: std::snprintf(line, sizeof line, "%s %.10g", e.key, double(p.*e.f)); break;
        }
        lines.emplace_back(line);
    }
    return lines;
}

// Values are written as they are, without a check of their ranges.
bool SavePMSetting(const std::wstring& path, const SPMParams& p)
{
    return SaveSettingLines(path, PMSettingKeys(), PMSettingLines(p));
}

// Single values are repaired first and the relations between them afterwards, because the relation
// tests count on finite values of the right sign. The fallback works because the defaults satisfy
// every relation: 0.5 < 2 < 4 for the cutter, 2 < 5 and 0.2 < 2 for the puzzle.
bool ValidatePMParams(SPMParams* p)
{
    const SPMParams defaults;
    bool unchanged = true;
    // Compares before it writes, so that unchanged turns false only for a real change. A NaN
    // differs from every number and is therefore replaced too.
    auto reset = [&](auto SPMParams::*field) {
        if (p->*field != defaults.*field) {
            p->*field = defaults.*field;
            unchanged = false;
        }
    };
    for (const SPMIntRange& r : kPMIntRanges) {
        // An m_puzXS of 1 becomes 2 and one of 250 becomes 100.
        const int v = std::clamp(p->*r.field, r.low, r.high);
        if (v != p->*r.field) {
            p->*r.field = v;
            unchanged = false;
        }
    }
    for (const SPMKey& e : PMKeyTable()) {
        // Integers were handled above, a flag has no range, and the one Float entry follows below.
        if (e.kind != EPMKind::Double)
            continue;
        const double v = p->*e.d;
        // A value that is not finite (NaN too) takes the default like a value out of range.
        const bool ok = std::isfinite(v) && (e.rule == '+'   ? v > 0
                                             : e.rule == '0' ? v >= 0
                                             : e.rule == '-' ? v <= 0
                                                             : true);
        if (!ok)
            reset(e.d);
    }
    // The negated test also catches NaN, which fails both comparisons. NaN needs its own branch
    // because clamping cannot bring it into a range; 0.3 simply becomes 0.1.
    if (!(p->m_txtSize >= 0 && p->m_txtSize <= 0.1f)) {
        p->m_txtSize = std::isnan(p->m_txtSize) ? defaults.m_txtSize : std::clamp(p->m_txtSize, 0.0f, 0.1f);
        unchanged = false;
    }
    // All three go back together, since resetting one alone might still not nest. A blade of 3
    // with walls 2 and 4 gives 0.5, 2 and 4.
    if (!(p->m_cutBL < p->m_cutWT && p->m_cutWT < p->m_cutBW)) {
        reset(&SPMParams::m_cutBL);
        reset(&SPMParams::m_cutWT);
        reset(&SPMParams::m_cutBW);
    }
    // Equal thicknesses fail as well: 5 and 5 become 2 and 5.
    if (!(p->m_puzT1 < p->m_puzT2)) {
        reset(&SPMParams::m_puzT1);
        reset(&SPMParams::m_puzT2);
    }
    // Comes after the thickness test, so m_puzT1 is settled. A chamfer of 3 on a thickness of 2
    // falls back to 0.2. With a thickness of 0.1 even 0.2 is too much, and then both thicknesses
    // take their defaults.
    if (!(p->m_puzCH < p->m_puzT1)) {
        reset(&SPMParams::m_puzCH);
        if (!(p->m_puzCH < p->m_puzT1)) {
            reset(&SPMParams::m_puzT1);
            reset(&SPMParams::m_puzT2);
        }
    }
    return unchanged;
}

std::string PMValToStr(double v)
{
    // 250.6 shows as 251 and 12.345 as 12.3. 100.4 gives r = 100, which is below the limit, and
    // shows as 100 through "%.3g". Negative values and NaN take that second way too.
    const double r = std::trunc(v + 0.5);
    if (r >= 101)
        return r <= 2147483647.0 ? std::to_string(static_cast<long long>(r)) : FormatPM("%.0f", r);
    return FormatPM("%.3g", v);
}

}  // namespace QOR
