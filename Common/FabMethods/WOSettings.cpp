/*
 * Converts the settings record to and from keyed text lines, holds every numeric member to its
 * rule and formats lengths for display. VisitWOKeys is the one list of keys behind both reading
 * and writing, while the table behind WOFields carries the labels, bounds, defaults and accessors
 * of the numeric members. Loading fills a copy line by line, passes it through ValidateWOSettings
 * and only then hands it to the caller. Validation settles single fields first and the rules
 * between fields afterwards, because the later rules rely on values that are already in range.
 */
#include "FabMethods/WOSettings.h"

#include "Foundation/Report.h"
#include "Foundation/SettingLines.h"
#include "Foundation/Token.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <type_traits>

namespace QOR {

namespace {

// Values that the file holds as words, as flags, as the rest of the line or as three columns.
struct SWOUnitRef { int& v; };
// Each wrapper is a type of its own so that overload resolution picks the text form: a bare int&
// would be written and read as a number. The wrappers refer into the visited record and must not
// outlive it.
struct SWONestingRef { int& v; };
struct SWOFlagRef { bool& v; };
struct SWOPrefixRef { std::string& v; };
// A reference to the whole array keeps its length of three in the type, where a pointer would lose
// it.
struct SWOSourceRef { float (&v)[3]; };

// Calls f(key, reference) for the 96 keys in file order.
template <class F>
void VisitWOKeys(SWOSettings& s, F&& f)
{
    // Names of the array members; position k here belongs to element k of the array, so a name and
    // its element must move together.
    static const char* const tkt[7] = {"WO_TKT1", "WO_TKT2", "WO_TKT3", "WO_TKT4", "WO_TKT5", "WO_TKT6", "WO_TKT7"};
    static const char* const amp[4] = {"WO_AMP1", "WO_AMP2", "WO_AMP3", "WO_AMP4"};
    static const char* const att[4] = {"WO_ATT1", "WO_ATT2", "WO_ATT3", "WO_ATT4"};
    static const char* const wl[4] = {"WO_WL1", "WO_WL2", "WO_WL3", "WO_WL4"};
    static const char* const ws[4] = {"WO_WS1", "WO_WS2", "WO_WS3", "WO_WS4"};
    // The order of these calls is the order of both WOSettingKeys and WOSettingLines. A new member
    // needs a call here to be saved and read at all, and WOValueText and WOReadValue must each
    // have an overload for the type passed.
    f("WO_METHOD", s.WO_METHOD);
    f("WO_UNIT", SWOUnitRef{s.WO_UNIT});
    f("WO_SHEET_W", s.WO_SHEET_W);
    f("WO_SHEET_H", s.WO_SHEET_H);
    f("WO_SHEET_T", s.WO_SHEET_T);
    f("WO_PRINTER_BEDS", s.WO_PRINTER_BEDS);
    f("WO_PRINTER_D", s.WO_PRINTER_D);
    f("WO_PRINTER_X", s.WO_PRINTER_X);
    f("WO_PRINTER_Y", s.WO_PRINTER_Y);
    f("WO_PRINTER_Z", s.WO_PRINTER_Z);
    f("WO_SDIR", s.WO_SDIR);
    f("WO_FRMSHAPE", s.WO_FRMSHAPE);
    f("WO_S_DOWEL", s.WO_S_DOWEL);
    f("WO_SLOT_T", s.WO_SLOT_T);
    f("WO_ORT", SWOFlagRef{s.WO_ORT});
    f("WO_RCX", s.WO_RCX);
    f("WO_RCY", s.WO_RCY);
    f("WO_CONTOUR_W", s.WO_CONTOUR_W);
    f("WO_FINGER_W", s.WO_FINGER_W);
    f("WO_X_LAYER", s.WO_X_LAYER);
    f("WO_Y_LAYER", s.WO_Y_LAYER);
    f("WO_Z_LAYER", s.WO_Z_LAYER);
    f("WO_TILT", s.WO_TILT);
    f("WO_TXTSIZE", s.WO_TXTSIZE);
    f("WO_MOLD", SWOFlagRef{s.WO_MOLD});
    f("WO_RDIR", s.WO_RDIR);
    f("WO_SGLS", SWOFlagRef{s.WO_SGLS});
    f("WO_POS", SWOFlagRef{s.WO_POS});
    f("WO_RELIEF_T", s.WO_RELIEF_T);
    f("WO_BURY", s.WO_BURY);
    f("WO_BASE_S", s.WO_BASE_S);
    f("WO_BASE_T", s.WO_BASE_T);
    f("WO_BORDER_S", s.WO_BORDER_S);
    f("WO_BORDER_T", s.WO_BORDER_T);
    f("WO_PLANE", SWOFlagRef{s.WO_PLANE});
    f("WO_PLUG", SWOFlagRef{s.WO_PLUG});
    f("WO_TCP", s.WO_TCP);
    f("WO_PLUG_S", s.WO_PLUG_S);
    f("WO_PLUG_D", s.WO_PLUG_D);
    f("WO_M_DOWEL", s.WO_M_DOWEL);
    f("WO_PLUG_T", s.WO_PLUG_T);
    f("WO_PARTNO", SWOFlagRef{s.WO_PARTNO});
    f("WO_STANO", s.WO_STANO);
    f("WO_PREFIX", SWOPrefixRef{s.WO_PREFIX});
    f("WO_SPS", s.WO_SPS);
    f("WO_RPT", s.WO_RPT);
    f("WO_ORI", s.WO_ORI);
    f("WO_SPH", s.WO_SPH);
    f("WO_MID", s.WO_MID);
    f("WO_CTD", s.WO_CTD);
    f("WO_CBD", s.WO_CBD);
    f("WO_KNOT", s.WO_KNOT);
    for (int k = 0; k < 7; ++k)
        f(tkt[k], s.WO_TKT[k]);
    f("WO_ARA", s.WO_ARA);
    f("WO_SEP", s.WO_SEP);
    f("WO_MT", s.WO_MT);
    f("WO_SC", s.WO_SC);
    f("WO_SCT", s.WO_SCT);
    f("WO_SB", s.WO_SB);
    f("WO_SBT", s.WO_SBT);
    f("WO_SGW", s.WO_SGW);
    f("WO_SGT", s.WO_SGT);
    f("WO_SGS", s.WO_SGS);
    f("WO_WOD", s.WO_WOD);
    f("WO_WSRC", s.WO_WSRC);
    f("WO_WSACT", s.WO_WSACT);
    for (int k = 0; k < 4; ++k)
        f(amp[k], s.WO_AMP[k]);
    for (int k = 0; k < 4; ++k)
        f(att[k], s.WO_ATT[k]);
    for (int k = 0; k < 4; ++k)
        f(wl[k], s.WO_WL[k]);
    f("WO_PHASE", s.WO_PHASE);
    // One key stands for a whole source with three columns, whereas the field table has three rows
    // under that same key.
    for (int k = 0; k < 4; ++k)
        f(ws[k], SWOSourceRef{s.WO_WS[k]});
    f("WO_WF2D", SWOFlagRef{s.WO_WF2D});
    f("WO_BCL", s.WO_BCL);
    f("WO_BASE", SWOFlagRef{s.WO_BASE});
    f("WO_BASEW", s.WO_BASEW);
    f("WO_BASEH", s.WO_BASEH);
    f("WO_WIRET", s.WO_WIRET);
    f("WO_NESTING", SWONestingRef{s.WO_NESTING});
}

// The format must consume exactly one double. Output beyond 63 characters would be cut by
// snprintf, which the short %g forms used here do not reach.
std::string WOFormat(const char* format, double v)
{
    char text[64];
    std::snprintf(text, sizeof text, format, v);
    return text;
}

std::string WOValueText(int v) { return std::to_string(v); }
// Ten significant digits bring a float back unchanged, since nine are enough for that, but may
// round a double. The float 0.1 is written as 0.1000000015, its nearest ten-digit value.
std::string WOValueText(double v) { return WOFormat("%.10g", v); }
std::string WOValueText(float v) { return WOFormat("%.10g", double(v)); }
std::string WOValueText(const SWOFlagRef& r) { return r.v ? "1" : "0"; }
std::string WOValueText(const SWOUnitRef& r)
{
    static const char* const words[4] = {"meter", "dm", "cm", "mm"};
    // Code 4 is inch, and a code outside 0 to 3 is written as inch too.
    return r.v >= 0 && r.v < 4 ? words[r.v] : "inch";
}
std::string WOValueText(const SWONestingRef& r) { return r.v == 0 ? "balanced" : r.v == 1 ? "compact" : "ordered"; }
// The prefix is cleaned on the way out as well as on the way in, so a character such as a line
// feed cannot split the saved line.
std::string WOValueText(const SWOPrefixRef& r) { return CleanWOPrefix(r.v); }
std::string WOValueText(const SWOSourceRef& r)
{
    return WOValueText(r.v[0]) + " " + WOValueText(r.v[1]) + " " + WOValueText(r.v[2]);
}

// The typed accessors of the table: a value that is no number, or a missing column, reads 0.
void WOReadValue(const CToken& t, int row, int& v) { v = t.ToInt(row, 1); }
void WOReadValue(const CToken& t, int row, double& v) { v = t.ToDouble(row, 1); }
void WOReadValue(const CToken& t, int row, float& v) { v = t.ToFloat(row, 1); }
// Only numbers above zero switch a flag on: 2 reads as true, 0 and -1 as false.
void WOReadValue(const CToken& t, int row, SWOFlagRef r) { r.v = t.ToInt(row, 1) > 0; }
// The wrapper is passed by value, yet the assignment goes through its reference into the record
// being read.
void WOReadValue(const CToken& t, int row, SWOUnitRef r)
{
    static const char* const words[4] = {"meter", "dm", "cm", "mm"};
    const std::string word = t.GetToken(row, 1);
    // Inch is the starting value and not in the word list, so "inch", an unknown word and a
    // missing one all give 4. The result is therefore always a code from 0 to 4. The comparison is
    // case-sensitive.
    r.v = 4;
    for (int k = 0; k < 4; ++k)
        if (word == words[k]) {
            r.v = k;
            break;
        }
}
void WOReadValue(const CToken& t, int row, SWONestingRef r)
{
    const std::string word = t.GetToken(row, 1);
    // A word that is neither of the two, including an empty one, selects 2, which is written back
    // as "ordered".
    r.v = word == "balanced" ? 0 : word == "compact" ? 1 : 2;
}
// A prefix may contain spaces, so it takes the tokens after the key column instead of column 1
// alone.
void WOReadValue(const CToken& t, int row, SWOPrefixRef r) { r.v = CleanWOPrefix(t.GetTokensAfter(row, 0)); }
void WOReadValue(const CToken& t, int row, SWOSourceRef r)
{
    for (int k = 0; k < 3; ++k)
        r.v[k] = t.ToFloat(row, 1 + k);
}

// The characters that CleanWOPrefix trims from both ends of a prefix; inside the prefix those that
// are not control characters stay.
bool IsWODelimiter(char c) { return c == ' ' || c == ',' || c == ';' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

// The list is built once, on first use, by visiting a default record and keeping just the key
// names. Deriving it from the visitor keeps it in step with the lines that are written.
const std::vector<std::string>& WOSettingKeys()
{
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> out;
        SWOSettings s;
        VisitWOKeys(s, [&out](const char* key, auto&&) { out.push_back(key); });
        return out;
    }();
    return keys;
}

// Gives one line per key, in the same order and number as WOSettingKeys.
std::vector<std::string> WOSettingLines(const SWOSettings& s)
{
    std::vector<std::string> lines;
    // The visitor hands out mutable references, so a const record has to be copied before it can
    // be visited.
    SWOSettings copy = s;
    VisitWOKeys(copy, [&lines](const char* key, auto&& ref) {
        const std::string value = WOValueText(ref);
        // An empty value leaves the key alone on its line, without a trailing space. Only the
        // prefix can be empty, as the other kinds of value always produce text.
        lines.push_back(value.empty() ? std::string(key) : std::string(key) + " " + value);
    });
    return lines;
}

// On failure *s keeps its old content, because all reading goes into a copy. The copy starts from
// *s, so a key for which no row is handled keeps the caller's value instead of falling back to the
// default.
bool ReadWOSettings(const std::wstring& path, SWOSettings* s)
{
    SWOSettings read = *s;
    const bool ok = ReadSettingLines(path, WOSettingKeys(), [&read](const CToken& table, int row) {
        const std::string first = table.GetToken(row, 0);
        // The member is chosen by the key text in column 0 and not by the row number, so the order
        // of the lines does not matter here. The generic lambda is compiled once per reference
        // type, which selects the fitting WOReadValue.
        VisitWOKeys(read, [&](const char* key, auto&& ref) {
            if (first == key)
                WOReadValue(table, row, ref);
        });
    });
    if (!ok)
        return false;
    // Values that break a rule do not fail the load: they are replaced, each replacement is
    // reported on its own line, and the function still returns true.
    std::vector<std::string> why;
    ValidateWOSettings(&read, &why);
    for (const std::string& line : why)
        ReportError("ReadWOSettings", line);
    *s = std::move(read);
    return true;
}

// Writes the record as it stands, without validating it; only the prefix is cleaned on the way.
bool SaveWOSettings(const std::wstring& path, const SWOSettings& s)
{
    return SaveSettingLines(path, WOSettingKeys(), WOSettingLines(s));
}

namespace {

// The accessors of one member (an array element too) as the table's plain function pointers.
#define QOR_WO_MEMBER(member)                                                                \
    [](const SWOSettings& s) { return double(s.member); },                                   \
        [](SWOSettings* s, double v) { WOStore(&s->member, v); }

// A value into a member of its type; a count saturates (NaN is 0) rather than overflow.
template <class T>
void WOStore(T* member, double v)
{
    // Converting a double outside the range of an integer type is undefined behaviour in C++, so
    // the limits are tested before the cast. For an int, 3.7 becomes 3, 1e300 becomes the largest
    // int and NaN becomes 0. A float or double member takes the plain conversion, which may round.
    if constexpr (std::is_integral_v<T>)
        *member = std::isnan(v) ? T(0) : v <= double(std::numeric_limits<T>::min()) ? std::numeric_limits<T>::min()
                                       : v >= double(std::numeric_limits<T>::max()) ? std::numeric_limits<T>::max()
                                                                                   : T(v);
    else
        *member = T(v);
}

constexpr double kWOInt = 2147483647.0;   // the largest count a field of int type holds

// Builds the rows in the order that ValidateWOSettings walks them. WO_UNIT has to stay ahead of
// the rows marked as millimetres, whose bounds are scaled by the unit. Flags and the prefix have
// no row, since a numeric rule does not fit them.
std::vector<SWOField> MakeWOFields()
{
    const char* const mu = "model unit";
    const char* const none = "";
    // Taking the fallbacks from a default record saves repeating them in the table. Rows marked as
    // millimetres spell out literal numbers instead, because WOUnitRule later divides the fallback
    // by the unit factor.
    const SWOSettings d;   // the defaults
    // Zero itself is refused here, while nonNegative below accepts it.
    auto positive = [](double fallback, const char* rule) { return FieldAbove(0, fallback, rule); };
    auto nonNegative = [](double fallback, const char* rule) { return FieldAtLeast(0, fallback, rule); };
    // For choices and slider ranges that have no message of their own: the rule text is null, so
    // code that shows a message must be ready for that.
    auto code = [](double lo, double hi, double fallback) { return FieldRange(lo, hi, fallback, nullptr); };
    // A float member is compared in double: its bounds are the floats the member can hold.
    auto fl = [](double v) { return double(float(v)); };
    // With both bounds set to None the two zeros are mere fillers and not limits.
    auto any = [](double fallback) { return FieldBetween(0, EFieldBound::None, 0, EFieldBound::None, fallback, nullptr); };
    // Each row gives key, label, unit text, rule, message for a value that is too high, the
    // millimetre flag and the two accessors. Bounds passed through fl matter because the float 0.1
    // is about 0.1000000015 as a double: against a plain 0.1 as upper bound, a text size of
    // exactly ten percent would be refused.
    std::vector<SWOField> f = {
        {"WO_METHOD", "Method", none, code(0, 10, d.WO_METHOD), nullptr, false, QOR_WO_MEMBER(WO_METHOD)},
        {"WO_UNIT", "Unit", none, code(0, 4, d.WO_UNIT), nullptr, false, QOR_WO_MEMBER(WO_UNIT)},
        // A sheet side is at most 10 m; the default and bounds in millimetres.
        {"WO_SHEET_W", "Sheet width", mu,
         FieldBetween(0, EFieldBound::Open, 10000, EFieldBound::Closed, 800, QOR_UI_TEXT("Sheet width must be > 0.")),
         QOR_UI_TEXT("Sheet width is too large."), true, QOR_WO_MEMBER(WO_SHEET_W)},
        {"WO_SHEET_H", "Sheet height", mu,
         FieldBetween(0, EFieldBound::Open, 10000, EFieldBound::Closed, 400, QOR_UI_TEXT("Sheet height must be > 0.")),
         QOR_UI_TEXT("Sheet height is too large."), true, QOR_WO_MEMBER(WO_SHEET_H)},
        {"WO_SHEET_T", "Sheet thickness", mu, positive(d.WO_SHEET_T, QOR_UI_TEXT("Sheet thickness must be > 0.")),
         nullptr, false, QOR_WO_MEMBER(WO_SHEET_T)},
        {"WO_PRINTER_BEDS", "Printer bed", none, code(0, 1, d.WO_PRINTER_BEDS), nullptr, false,
         QOR_WO_MEMBER(WO_PRINTER_BEDS)},
        {"WO_PRINTER_D", "Bed diameter", mu,
         positive(d.WO_PRINTER_D, QOR_UI_TEXT("Printer bed diameter must be > 0.")), nullptr, false,
         QOR_WO_MEMBER(WO_PRINTER_D)},
        {"WO_PRINTER_X", "Print X", mu, positive(d.WO_PRINTER_X, QOR_UI_TEXT("Printer X dimension must be > 0.")),
         nullptr, false, QOR_WO_MEMBER(WO_PRINTER_X)},
        {"WO_PRINTER_Y", "Print Y", mu, positive(d.WO_PRINTER_Y, QOR_UI_TEXT("Printer Y dimension must be > 0.")),
         nullptr, false, QOR_WO_MEMBER(WO_PRINTER_Y)},
        {"WO_PRINTER_Z", "Print Z", mu, positive(d.WO_PRINTER_Z, QOR_UI_TEXT("Printer Z dimension must be > 0.")),
         nullptr, false, QOR_WO_MEMBER(WO_PRINTER_Z)},
        {"WO_SDIR", "Stack direction", none, code(0, 2, d.WO_SDIR), nullptr, false, QOR_WO_MEMBER(WO_SDIR)},
        {"WO_FRMSHAPE", "Frame", none, code(0, 6, d.WO_FRMSHAPE), nullptr, false, QOR_WO_MEMBER(WO_FRMSHAPE)},
        {"WO_S_DOWEL", "Dowel size", mu, FieldAtLeast(1, 5, QOR_UI_TEXT("Dowel size must be > 1 mm.")), nullptr, true,
         QOR_WO_MEMBER(WO_S_DOWEL)},
        {"WO_SLOT_T", "Slot tolerance", mu, any(d.WO_SLOT_T), nullptr, false, QOR_WO_MEMBER(WO_SLOT_T)},
        {"WO_RCX", "Center X", "fraction", any(d.WO_RCX), nullptr, false, QOR_WO_MEMBER(WO_RCX)},
        {"WO_RCY", "Center Y", "fraction", any(d.WO_RCY), nullptr, false, QOR_WO_MEMBER(WO_RCY)},
        {"WO_CONTOUR_W", "Ring width", mu, positive(d.WO_CONTOUR_W, QOR_UI_TEXT("Ring width must be > 0.")), nullptr,
         false, QOR_WO_MEMBER(WO_CONTOUR_W)},
        {"WO_FINGER_W", "Finger width", mu, positive(d.WO_FINGER_W, kWOFingerWidthRule), nullptr, false,
         QOR_WO_MEMBER(WO_FINGER_W)},
        {"WO_X_LAYER", "X layer", none, code(0, 80, d.WO_X_LAYER), nullptr, false, QOR_WO_MEMBER(WO_X_LAYER)},
        {"WO_Y_LAYER", "Y layer", none, code(0, 80, d.WO_Y_LAYER), nullptr, false, QOR_WO_MEMBER(WO_Y_LAYER)},
        {"WO_Z_LAYER", "Z layer", none, code(0, 80, d.WO_Z_LAYER), nullptr, false, QOR_WO_MEMBER(WO_Z_LAYER)},
        {"WO_TILT", "Tilt", "degrees", code(-45, 45, d.WO_TILT), nullptr, false, QOR_WO_MEMBER(WO_TILT)},
        // The spin box gives 0 .. 10 percent.
        {"WO_TXTSIZE", "Text size", "fraction", code(0, fl(0.1), double(d.WO_TXTSIZE)), nullptr, false,
         QOR_WO_MEMBER(WO_TXTSIZE)},
        {"WO_RDIR", "Relief direction", none, code(0, 5, d.WO_RDIR), nullptr, false, QOR_WO_MEMBER(WO_RDIR)},
        {"WO_RELIEF_T", "Relief thickness", mu,
         positive(d.WO_RELIEF_T, QOR_UI_TEXT("Relief thickness must be > 0.")), nullptr, false,
         QOR_WO_MEMBER(WO_RELIEF_T)},
        {"WO_BURY", "Bury", none, code(0, 9, d.WO_BURY), nullptr, false, QOR_WO_MEMBER(WO_BURY)},
        {"WO_BASE_S", "Base", none, code(0, 6, d.WO_BASE_S), nullptr, false, QOR_WO_MEMBER(WO_BASE_S)},
        {"WO_BASE_T", "Base thickness", mu, nonNegative(d.WO_BASE_T, QOR_UI_TEXT("Base thickness must be >= 0.")),
         nullptr, false, QOR_WO_MEMBER(WO_BASE_T)},
        {"WO_BORDER_S", "Border size", mu, nonNegative(d.WO_BORDER_S, QOR_UI_TEXT("Border size must be >= 0.")),
         nullptr, false, QOR_WO_MEMBER(WO_BORDER_S)},
        {"WO_BORDER_T", "Border thickness", mu,
         nonNegative(d.WO_BORDER_T, QOR_UI_TEXT("Border thickness must be >= 0.")), nullptr, false,
         QOR_WO_MEMBER(WO_BORDER_T)},
        {"WO_TCP", "Connector", none, code(0, 2, d.WO_TCP), nullptr, false, QOR_WO_MEMBER(WO_TCP)},
        {"WO_PLUG_S", "Plug shape", none, code(0, 6, d.WO_PLUG_S), nullptr, false, QOR_WO_MEMBER(WO_PLUG_S)},
        // A negative depth/width ratio would turn the connectors inside out.
        {"WO_PLUG_D", "Plug depth/w", "ratio", nonNegative(d.WO_PLUG_D, nullptr), nullptr, false,
         QOR_WO_MEMBER(WO_PLUG_D)},
        {"WO_M_DOWEL", "Dowel size", mu, FieldAtLeast(1, 5, QOR_UI_TEXT("Dowel size must be > 1 mm.")), nullptr, true,
         QOR_WO_MEMBER(WO_M_DOWEL)},
        {"WO_PLUG_T", "Tolerance", mu, FieldRange(-2, 2, 0, QOR_UI_TEXT("Absolute tolerance must be <= 2 mm.")),
         nullptr, true, QOR_WO_MEMBER(WO_PLUG_T)},
        {"WO_STANO", "Start number", none, FieldRange(1, kWOInt, d.WO_STANO, QOR_UI_TEXT("Start number must be >= 1.")),
         nullptr, false, QOR_WO_MEMBER(WO_STANO)},
        {"WO_SPS", "Spin shape", none, code(0, 4, d.WO_SPS), nullptr, false, QOR_WO_MEMBER(WO_SPS)},
        {"WO_RPT", "Repeat", none, code(1, 36, d.WO_RPT), nullptr, false, QOR_WO_MEMBER(WO_RPT)},
        {"WO_ORI", "Orientation", none, code(0, 3, d.WO_ORI), nullptr, false, QOR_WO_MEMBER(WO_ORI)},
        {"WO_SPH", "Sphere angle", "degrees", FieldRange(10, 350, d.WO_SPH, QOR_UI_TEXT("Sphere angle must be >= 10.")),
         QOR_UI_TEXT("Sphere angle must be <= 350."), false, QOR_WO_MEMBER(WO_SPH)},
        {"WO_MID", "Inner diameter", mu, positive(d.WO_MID, QOR_UI_TEXT("Inner diameter must be > 0.")), nullptr,
         false, QOR_WO_MEMBER(WO_MID)},
        {"WO_CTD", "Top diameter", mu, positive(d.WO_CTD, QOR_UI_TEXT("Top diameter must be > 0.")), nullptr, false,
         QOR_WO_MEMBER(WO_CTD)},
        {"WO_CBD", "Bottom diameter", mu, positive(d.WO_CBD, QOR_UI_TEXT("Bottom diameter must be > 0.")), nullptr,
         false, QOR_WO_MEMBER(WO_CBD)},
        {"WO_KNOT", "Control points", none, code(3, 7, d.WO_KNOT), nullptr, false, QOR_WO_MEMBER(WO_KNOT)},
        {"WO_TKT1", "Control point", "fraction", FieldBetween(0, EFieldBound::Open, 1, EFieldBound::Closed, 1, QOR_UI_TEXT("Control point must be > 0.")),
         QOR_UI_TEXT("Control point must be <= 1."), false, QOR_WO_MEMBER(WO_TKT[0])},
        {"WO_TKT2", "Control point", "fraction", FieldBetween(0, EFieldBound::Open, 1, EFieldBound::Closed, 1, QOR_UI_TEXT("Control point must be > 0.")),
         QOR_UI_TEXT("Control point must be <= 1."), false, QOR_WO_MEMBER(WO_TKT[1])},
        {"WO_TKT3", "Control point", "fraction", FieldBetween(0, EFieldBound::Open, 1, EFieldBound::Closed, 1, QOR_UI_TEXT("Control point must be > 0.")),
         QOR_UI_TEXT("Control point must be <= 1."), false, QOR_WO_MEMBER(WO_TKT[2])},
        {"WO_TKT4", "Control point", "fraction", FieldBetween(0, EFieldBound::Open, 1, EFieldBound::Closed, 1, QOR_UI_TEXT("Control point must be > 0.")),
         QOR_UI_TEXT("Control point must be <= 1."), false, QOR_WO_MEMBER(WO_TKT[3])},
        {"WO_TKT5", "Control point", "fraction", FieldBetween(0, EFieldBound::Open, 1, EFieldBound::Closed, 1, QOR_UI_TEXT("Control point must be > 0.")),
         QOR_UI_TEXT("Control point must be <= 1."), false, QOR_WO_MEMBER(WO_TKT[4])},
        {"WO_TKT6", "Control point", "fraction", FieldBetween(0, EFieldBound::Open, 1, EFieldBound::Closed, 1, QOR_UI_TEXT("Control point must be > 0.")),
         QOR_UI_TEXT("Control point must be <= 1."), false, QOR_WO_MEMBER(WO_TKT[5])},
        {"WO_TKT7", "Control point", "fraction", FieldBetween(0, EFieldBound::Open, 1, EFieldBound::Closed, 1, QOR_UI_TEXT("Control point must be > 0.")),
         QOR_UI_TEXT("Control point must be <= 1."), false, QOR_WO_MEMBER(WO_TKT[6])},
        {"WO_ARA", "Arc angle", "degrees", any(d.WO_ARA), nullptr, false, QOR_WO_MEMBER(WO_ARA)},
        {"WO_SEP", "Separation", mu, positive(d.WO_SEP, QOR_UI_TEXT("Separation must be > 0.")), nullptr, false,
         QOR_WO_MEMBER(WO_SEP)},
        {"WO_MT", "Model thickness", mu, positive(d.WO_MT, QOR_UI_TEXT("Model thickness must be > 0.")), nullptr,
         false, QOR_WO_MEMBER(WO_MT)},
        {"WO_SC", "Cap line", none, code(0, 20, d.WO_SC), nullptr, false, QOR_WO_MEMBER(WO_SC)},
        {"WO_SCT", "Cap thickness", mu, positive(d.WO_SCT, QOR_UI_TEXT("Cap thickness must be > 0.")), nullptr,
         false, QOR_WO_MEMBER(WO_SCT)},
        {"WO_SB", "Base line", none, code(0, 20, d.WO_SB), nullptr, false, QOR_WO_MEMBER(WO_SB)},
        {"WO_SBT", "Base thickness", mu, positive(d.WO_SBT, QOR_UI_TEXT("Base thickness must be > 0.")), nullptr,
         false, QOR_WO_MEMBER(WO_SBT)},
        {"WO_SGW", "Layer width", mu, positive(d.WO_SGW, QOR_UI_TEXT("Layer width must be > 0.")), nullptr, false,
         QOR_WO_MEMBER(WO_SGW)},
        {"WO_SGT", "Layer thickness", mu, positive(d.WO_SGT, QOR_UI_TEXT("Layer thickness must be > 0.")), nullptr,
         false, QOR_WO_MEMBER(WO_SGT)},
        {"WO_SGS", "Layer separation", mu, positive(d.WO_SGS, QOR_UI_TEXT("Layer separation must be > 0.")),
         nullptr, false, QOR_WO_MEMBER(WO_SGS)},
        {"WO_WOD", "Oscillate", none, code(0, 3, d.WO_WOD), nullptr, false, QOR_WO_MEMBER(WO_WOD)},
        {"WO_WSRC", "Sources", none, code(1, 4, d.WO_WSRC), nullptr, false, QOR_WO_MEMBER(WO_WSRC)},
        {"WO_WSACT", "Active source", none, code(0, 3, d.WO_WSACT), nullptr, false, QOR_WO_MEMBER(WO_WSACT)},
        // The wave sliders: amplitude 0.1 .. 1, attenuation 0 .. 1, wavelength 0.05 .. 1, phase 0 .. 35/36
        // of a turn, source positions -1 .. 1.
        {"WO_AMP1", "Amplitude", "fraction", code(fl(0.1), 1, 0.5), nullptr, false, QOR_WO_MEMBER(WO_AMP[0])},
        {"WO_AMP2", "Amplitude", "fraction", code(fl(0.1), 1, 0.5), nullptr, false, QOR_WO_MEMBER(WO_AMP[1])},
        {"WO_AMP3", "Amplitude", "fraction", code(fl(0.1), 1, 0.5), nullptr, false, QOR_WO_MEMBER(WO_AMP[2])},
        {"WO_AMP4", "Amplitude", "fraction", code(fl(0.1), 1, 0.5), nullptr, false, QOR_WO_MEMBER(WO_AMP[3])},
        {"WO_ATT1", "Attenuation", "fraction", code(0, 1, 0), nullptr, false, QOR_WO_MEMBER(WO_ATT[0])},
        {"WO_ATT2", "Attenuation", "fraction", code(0, 1, 0), nullptr, false, QOR_WO_MEMBER(WO_ATT[1])},
        {"WO_ATT3", "Attenuation", "fraction", code(0, 1, 0), nullptr, false, QOR_WO_MEMBER(WO_ATT[2])},
        {"WO_ATT4", "Attenuation", "fraction", code(0, 1, 0), nullptr, false, QOR_WO_MEMBER(WO_ATT[3])},
        {"WO_WL1", "Wavelength", "fraction", code(fl(0.05), 1, 0.5), nullptr, false, QOR_WO_MEMBER(WO_WL[0])},
        {"WO_WL2", "Wavelength", "fraction", code(fl(0.05), 1, 0.5), nullptr, false, QOR_WO_MEMBER(WO_WL[1])},
        {"WO_WL3", "Wavelength", "fraction", code(fl(0.05), 1, 0.5), nullptr, false, QOR_WO_MEMBER(WO_WL[2])},
        {"WO_WL4", "Wavelength", "fraction", code(fl(0.05), 1, 0.5), nullptr, false, QOR_WO_MEMBER(WO_WL[3])},
        {"WO_PHASE", "Phase", "fraction", code(0, fl(35.0 / 36.0), 0), nullptr, false, QOR_WO_MEMBER(WO_PHASE)},
        {"WO_WS1", "X", "fraction", code(-1, 1, 0), nullptr, false, QOR_WO_MEMBER(WO_WS[0][0])},
        {"WO_WS1", "Y", "fraction", code(-1, 1, 0), nullptr, false, QOR_WO_MEMBER(WO_WS[0][1])},
        {"WO_WS1", "Z", "fraction", code(-1, 1, 0), nullptr, false, QOR_WO_MEMBER(WO_WS[0][2])},
        {"WO_WS2", "X", "fraction", code(-1, 1, 0), nullptr, false, QOR_WO_MEMBER(WO_WS[1][0])},
        {"WO_WS2", "Y", "fraction", code(-1, 1, 0), nullptr, false, QOR_WO_MEMBER(WO_WS[1][1])},
        {"WO_WS2", "Z", "fraction", code(-1, 1, 0), nullptr, false, QOR_WO_MEMBER(WO_WS[1][2])},
        {"WO_WS3", "X", "fraction", code(-1, 1, 0), nullptr, false, QOR_WO_MEMBER(WO_WS[2][0])},
        {"WO_WS3", "Y", "fraction", code(-1, 1, 0), nullptr, false, QOR_WO_MEMBER(WO_WS[2][1])},
        {"WO_WS3", "Z", "fraction", code(-1, 1, 0), nullptr, false, QOR_WO_MEMBER(WO_WS[2][2])},
        {"WO_WS4", "X", "fraction", code(-1, 1, 0), nullptr, false, QOR_WO_MEMBER(WO_WS[3][0])},
        {"WO_WS4", "Y", "fraction", code(-1, 1, 0), nullptr, false, QOR_WO_MEMBER(WO_WS[3][1])},
        {"WO_WS4", "Z", "fraction", code(-1, 1, 0), nullptr, false, QOR_WO_MEMBER(WO_WS[3][2])},
        {"WO_BCL", "Boundary clearance", mu, nonNegative(d.WO_BCL, QOR_UI_TEXT("Boundary clearance must be >= 0.")),
         nullptr, false, QOR_WO_MEMBER(WO_BCL)},
        {"WO_BASEW", "Socket width", mu, positive(d.WO_BASEW, QOR_UI_TEXT("Socket width must be > 0.")), nullptr,
         false, QOR_WO_MEMBER(WO_BASEW)},
        {"WO_BASEH", "Socket height", mu, positive(d.WO_BASEH, QOR_UI_TEXT("Socket height must be > 0.")), nullptr,
         false, QOR_WO_MEMBER(WO_BASEH)},
        {"WO_WIRET", "Wire thickness", none, code(1, 5, d.WO_WIRET), nullptr, false, QOR_WO_MEMBER(WO_WIRET)},
        {"WO_NESTING", "Nesting", none, code(0, 2, d.WO_NESTING), nullptr, false, QOR_WO_MEMBER(WO_NESTING)},
    };
    return f;
}

#undef QOR_WO_MEMBER

// The rule of a row in the model unit of unit: inMM bounds and default divided by its factor.
SFieldRule WOUnitRule(const SWOField& f, int unit)
{
    // Works on a copy, as the table is shared and has to stay in millimetres for the next call.
    SFieldRule r = f.rule;
    if (f.inMM) {
        // For the sheet width in centimetres the factor is 10, so the upper bound 10000 becomes
        // 1000 and the default 800 becomes 80. Rows without the flag keep the same numbers in
        // every unit.
        const double k = WOUnitFactor(unit);
        r.lo /= k;
        r.hi /= k;
        r.fallback /= k;
    }
    return r;
}

// Collects the changes of one validation run.
class CWOFix {
public:
    // The list is borrowed and may be null; it must outlive this object.
    explicit CWOFix(std::vector<std::string>* why) : m_why(why) {}
    bool Clean() const { return m_clean; }
    // Words a change made by a rule between two values. Changes to a single field arrive at Line
    // with their text already made by FieldHeldWithReason.
    void Note(const char* key, double was, double held, const char* rule)
    {
        Line(std::string(key) + ": " + FieldNumberText(was) + " breaks its rule (" + rule + "); " +
             FieldNumberText(held) + " is used");
    }
    void Line(const std::string& line)
    {
        // The flag is cleared before the list is tested, so a caller that passes no list still
        // learns that something was changed.
        m_clean = false;
        if (m_why)
            m_why->push_back(line);
    }

private:
    std::vector<std::string>* m_why;
    bool m_clean = true;
};

}  // namespace

// Built once and never altered afterwards, so references and pointers to its rows, such as those
// from WOFieldOf, stay valid while the program runs.
const std::vector<SWOField>& WOFields()
{
    static const std::vector<SWOField> fields = MakeWOFields();
    return fields;
}

// Returns the first row with the key. The source keys WO_WS1 to WO_WS4 own three rows each, so
// this finds only their X row; Y and Z have to be reached through WOFields. Flags, the prefix and
// unknown keys give null.
const SWOField* WOFieldOf(const std::string& key)
{
    for (const SWOField& f : WOFields())
        if (key == f.key)
            return &f;
    return nullptr;
}

// The value is taken in the model unit named by the unit code, not in millimetres, as for the two
// functions below.
bool WOFieldAccepts(const SWOField& f, int unit, double value)
{
    return FieldAccepts(WOUnitRule(f, unit), value);
}

// Picks the text for a value that has already been refused; it does not test the upper bound
// itself, so an accepted value would get a message as well. For a sheet width in millimetres,
// 20000 gives the "too large" text and 0 the "must be > 0" text. The result is null for rows
// without a rule text.
const char* WOFieldMessage(const SWOField& f, int unit, double value)
{
    const SFieldRule r = WOUnitRule(f, unit);
    // A value past the lower bound can only have failed at the upper one. NaN and infinity are
    // sent to the general rule text by the isfinite test below.
    const bool aboveLow = r.loBound == EFieldBound::None || (r.loBound == EFieldBound::Closed ? value >= r.lo : value > r.lo);
    return f.highRule && std::isfinite(value) && aboveLow ? f.highRule : f.rule.rule;
}

double WOFieldHeld(const SWOField& f, int unit, double value)
{
    return FieldHeld(WOUnitRule(f, unit), value);
}

// Both lengths must be in the same unit. The limit is strict and ignores the sign: with a sheet of
// 3, a tolerance of 1.49 or -1.49 holds and 1.5 does not. NaN fails.
bool WOSlotToleranceHolds(double tolerance, double sheetThickness)
{
    return std::fabs(tolerance) < 0.5 * sheetThickness;
}

// Equality is enough, which lets ValidateWOSettings repair a narrow finger by setting it to the
// sheet thickness.
bool WOFingerWidthHolds(double fingerWidth, double sheetThickness)
{
    return fingerWidth >= sheetThickness;
}

// Repairs the record in place and returns true only if nothing had to be changed. The list of
// reasons may be null; new lines are appended to what it already holds.
bool ValidateWOSettings(SWOSettings* s, std::vector<std::string>* why)
{
    CWOFix fix(why);
    // The unit first: the rows in millimetres are held in the unit the record ends with.
    for (const SWOField& f : WOFields()) {
        // The unit is read again for each row on purpose: once the WO_UNIT row has replaced a bad
        // code, the rows after it scale with the corrected unit. Fetching it once before the loop
        // would scale them by the old code.
        const SFieldRule rule = WOUnitRule(f, s->WO_UNIT);
        const double was = f.get(*s);
        std::string line;
        const double held = FieldHeldWithReason(rule, f.key, was, &line);
        // A NaN equals nothing, itself included, so it never takes this shortcut and goes on to be
        // replaced.
        if (held == was)
            continue;
        f.set(s, held);
        fix.Line(line);
    }
    // The loop has already held the number of sources to 1 to 4, so the index set here cannot
    // become negative. With 2 sources and active source 3, the index becomes 1, the last one in
    // use.
    if (s->WO_WSACT > s->WO_WSRC - 1) {
        const int was = s->WO_WSACT;
        s->WO_WSACT = s->WO_WSRC - 1;
        fix.Note("WO_WSACT", was, s->WO_WSACT, "below the number of sources");
    }
    // The rules between values bind the methods whose fields they check, as the panel applies
    // them; the tolerance comes below half the sheet as the method choice brings it.
    const bool slotted = s->WO_METHOD == WO_Hash || s->WO_METHOD == WO_Plate;
    // The sheet thickness was held above zero by the loop, so a tolerance that satisfies the rule
    // exists.
    if (slotted && !WOSlotToleranceHolds(s->WO_SLOT_T, s->WO_SHEET_T)) {
        const double was = s->WO_SLOT_T;
        // The factor 0.49 lands just inside the strict limit of one half: with a sheet of 3, a
        // tolerance of 2 becomes 1.47, below 1.5.
        s->WO_SLOT_T = 0.49 * s->WO_SHEET_T;
        fix.Note("WO_SLOT_T", was, s->WO_SLOT_T, kWOSlotToleranceRule);
    }
    if (s->WO_METHOD == WO_Plate && !WOFingerWidthHolds(s->WO_FINGER_W, s->WO_SHEET_T)) {
        const double was = s->WO_FINGER_W;
        s->WO_FINGER_W = s->WO_SHEET_T;
        // The member is read back for the message, so the text shows the number as it was stored.
        fix.Note("WO_FINGER_W", was, s->WO_FINGER_W, kWOFingerWidthRule);
    }
    // The prefix is text and has no row in the table, so it is handled on its own. Trimming alone
    // also counts as a change and makes the result false.
    const std::string prefix = CleanWOPrefix(s->WO_PREFIX);
    if (prefix != s->WO_PREFIX) {
        s->WO_PREFIX = prefix;
        fix.Line("WO_PREFIX: path separators and control characters dropped");
    }
    return fix.Clean();
}

// Cleaning a cleaned prefix changes nothing, which lets saving, reading and validating all apply
// it. Dropping comes before trimming because a dropped character can expose a blank: "/ ab" first
// becomes " ab" and then "ab". A delimiter inside, as in "a, b", is kept.
std::string CleanWOPrefix(const std::string& prefix)
{
    std::string out;
    out.reserve(prefix.size());
    for (char c : prefix) {
        // Where char is signed, bytes from 0x80 up are negative and would pass for control
        // characters; the unsigned value keeps them, and with them UTF-8 letters.
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || u < 0x20 || u == 0x7f)
            continue;
        out += c;
    }
    // The kept part is the half-open range from first to last. Both loops stop when the two meet,
    // so a prefix made only of delimiters, or an empty one, gives an empty string.
    size_t first = 0, last = out.size();
    while (first < last && IsWODelimiter(out[first]))
        ++first;
    while (last > first && IsWODelimiter(out[last - 1]))
        --last;
    return out.substr(first, last - first);
}

// Millimetres in one model unit, by the same codes as the unit words: 0 meter, 1 dm, 2 cm, 3 mm, 4
// inch. Code 3 has no case of its own and shares the factor 1 with unknown codes, so the result is
// never zero and can be divided by.
double WOUnitFactor(int unit)
{
    switch (unit) {
    case 0: return 1000;
    case 1: return 100;
    case 2: return 10;
    case 4: return 25.4;
    default: return 1;
    }
}

// For example, 2 in unit 4 gives 50.8.
double ToMM(int unit, double value) { return value * WOUnitFactor(unit); }

namespace {

// n = trunc(v + 0.5) when it fits an int; false for NaN and values out of range.
template <class T>
bool WORoundedInt(T v, int* n)
{
    const T r = v + T(0.5);
    // The negated test also catches NaN, for which both comparisons are false. As a float the
    // largest int rounds up to 2147483648, which no int can hold, so the upper comparison has to
    // be strict. On failure *n is left as it was.
    if (!(r > T(std::numeric_limits<int>::min()) - T(1) && r < T(std::numeric_limits<int>::max())))
        return false;
    *n = static_cast<int>(r);
    return true;
}

}  // namespace

// From 100.5 up, where the rounded value reaches 101, the text is a whole number; below that it
// has three significant digits. So 250.6 gives "251" and 12.345 gives "12.3". The whole-number
// path keeps 1000 from being shown as "1e+03". NaN and values too large for an int fall back to
// three digits.
std::string WOValToStr(double value)
{
    int n = 0;
    if (WORoundedInt(value, &n) && n >= 101)
        return std::to_string(n);
    return WOFormat("%.3g", value);
}

// Shows more digits than the double overload in the middle range: 250.6 gives "250.6" here but
// "251" there. The argument type thus changes the text, and a cast at the call is not neutral.
std::string WOValToStr(float value)
{
    int n = 0;
    if (!WORoundedInt(value, &n))
        return WOFormat("%.3g", double(value));
    // The highest range is tested first, since each later test would also accept these values.
    // Whole numbers are needed here because five significant digits would turn 123456 into
    // "1.2346e+05".
    if (n >= 10001)
        return std::to_string(n);
    if (n >= 101)
        return WOFormat("%.5g", double(value));
    return WOFormat("%.3g", double(value));
}

}  // namespace QOR
