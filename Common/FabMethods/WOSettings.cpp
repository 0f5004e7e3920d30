#include "FabMethods/WOSettings.h"

#include "Foundation/SettingLines.h"
#include "Foundation/Token.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace QOR {

namespace {

// Values that the file holds as words, as flags, as the rest of the line or as three columns.
struct SWOUnitRef { int& v; };
struct SWONestingRef { int& v; };
struct SWOFlagRef { bool& v; };
struct SWOPrefixRef { std::string& v; };
struct SWOSourceRef { float (&v)[3]; };

// Calls f(key, reference) for the 96 keys in file order.
template <class F>
void VisitWOKeys(SWOSettings& s, F&& f)
{
    static const char* const tkt[7] = {"WO_TKT1", "WO_TKT2", "WO_TKT3", "WO_TKT4", "WO_TKT5", "WO_TKT6", "WO_TKT7"};
    static const char* const amp[4] = {"WO_AMP1", "WO_AMP2", "WO_AMP3", "WO_AMP4"};
    static const char* const att[4] = {"WO_ATT1", "WO_ATT2", "WO_ATT3", "WO_ATT4"};
    static const char* const wl[4] = {"WO_WL1", "WO_WL2", "WO_WL3", "WO_WL4"};
    static const char* const ws[4] = {"WO_WS1", "WO_WS2", "WO_WS3", "WO_WS4"};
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

std::string WOFormat(const char* format, double v)
{
    char text[64];
    std::snprintf(text, sizeof text, format, v);
    return text;
}

std::string WOValueText(int v) { return std::to_string(v); }
std::string WOValueText(double v) { return WOFormat("%.10g", v); }
std::string WOValueText(float v) { return WOFormat("%.10g", double(v)); }
std::string WOValueText(const SWOFlagRef& r) { return r.v ? "1" : "0"; }
std::string WOValueText(const SWOUnitRef& r)
{
    static const char* const words[4] = {"meter", "dm", "cm", "mm"};
    return r.v >= 0 && r.v < 4 ? words[r.v] : "inch";
}
std::string WOValueText(const SWONestingRef& r) { return r.v == 0 ? "balanced" : r.v == 1 ? "compact" : "ordered"; }
std::string WOValueText(const SWOPrefixRef& r) { return CleanWOPrefix(r.v); }
std::string WOValueText(const SWOSourceRef& r)
{
    return WOValueText(r.v[0]) + " " + WOValueText(r.v[1]) + " " + WOValueText(r.v[2]);
}

// The typed accessors of the table: a value that is no number, or a missing column, reads 0.
void WOReadValue(const CToken& t, int row, int& v) { v = t.ToInt(row, 1); }
void WOReadValue(const CToken& t, int row, double& v) { v = t.ToDouble(row, 1); }
void WOReadValue(const CToken& t, int row, float& v) { v = t.ToFloat(row, 1); }
void WOReadValue(const CToken& t, int row, SWOFlagRef r) { r.v = t.ToInt(row, 1) > 0; }
void WOReadValue(const CToken& t, int row, SWOUnitRef r)
{
    static const char* const words[4] = {"meter", "dm", "cm", "mm"};
    const std::string word = t.GetToken(row, 1);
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
    r.v = word == "balanced" ? 0 : word == "compact" ? 1 : 2;
}
void WOReadValue(const CToken& t, int row, SWOPrefixRef r) { r.v = CleanWOPrefix(t.GetTokensAfter(row, 0)); }
void WOReadValue(const CToken& t, int row, SWOSourceRef r)
{
    for (int k = 0; k < 3; ++k)
        r.v[k] = t.ToFloat(row, 1 + k);
}

bool WOClamp(int* v, int low, int high)
{
    const int c = std::clamp(*v, low, high);
    const bool same = c == *v;
    *v = c;
    return same;
}

bool IsWODelimiter(char c) { return c == ' ' || c == ',' || c == ';' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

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

std::vector<std::string> WOSettingLines(const SWOSettings& s)
{
    std::vector<std::string> lines;
    SWOSettings copy = s;
    VisitWOKeys(copy, [&lines](const char* key, auto&& ref) {
        const std::string value = WOValueText(ref);
        lines.push_back(value.empty() ? std::string(key) : std::string(key) + " " + value);
    });
    return lines;
}

bool ReadWOSettings(const std::wstring& path, SWOSettings* s)
{
    SWOSettings read = *s;
    const bool ok = ReadSettingLines(path, WOSettingKeys(), [&read](const CToken& table, int row) {
        const std::string first = table.GetToken(row, 0);
        VisitWOKeys(read, [&](const char* key, auto&& ref) {
            if (first == key)
                WOReadValue(table, row, ref);
        });
    });
    if (!ok)
        return false;
    ValidateWOSettings(&read);
    *s = std::move(read);
    return true;
}

bool SaveWOSettings(const std::wstring& path, const SWOSettings& s)
{
    return SaveSettingLines(path, WOSettingKeys(), WOSettingLines(s));
}

bool ValidateWOSettings(SWOSettings* s)
{
    bool same = true;
    same &= WOClamp(&s->WO_METHOD, 0, 10);
    same &= WOClamp(&s->WO_UNIT, 0, 4);
    same &= WOClamp(&s->WO_PRINTER_BEDS, 0, 1);
    same &= WOClamp(&s->WO_SDIR, 0, 2);
    same &= WOClamp(&s->WO_FRMSHAPE, 0, 6);
    same &= WOClamp(&s->WO_X_LAYER, 0, 80);
    same &= WOClamp(&s->WO_Y_LAYER, 0, 80);
    same &= WOClamp(&s->WO_Z_LAYER, 0, 80);
    same &= WOClamp(&s->WO_TILT, -45, 45);
    same &= WOClamp(&s->WO_RDIR, 0, 5);
    same &= WOClamp(&s->WO_BURY, 0, 9);
    same &= WOClamp(&s->WO_BASE_S, 0, 6);
    same &= WOClamp(&s->WO_TCP, 0, 2);
    same &= WOClamp(&s->WO_PLUG_S, 0, 6);
    same &= WOClamp(&s->WO_SPS, 0, 4);
    same &= WOClamp(&s->WO_RPT, 1, 36);
    same &= WOClamp(&s->WO_ORI, 0, 3);
    same &= WOClamp(&s->WO_KNOT, 3, 7);
    same &= WOClamp(&s->WO_SC, 0, 20);
    same &= WOClamp(&s->WO_SB, 0, 20);
    same &= WOClamp(&s->WO_WOD, 0, 3);
    same &= WOClamp(&s->WO_WSRC, 1, 4);
    same &= WOClamp(&s->WO_WSACT, 0, s->WO_WSRC - 1);
    same &= WOClamp(&s->WO_WIRET, 1, 5);
    // The wave sliders: wavelength from 0.05, attenuation 0 .. 1 (a decay base of 0.5 .. 1),
    // finite amplitudes, phase and source positions.
    auto clampFloat = [&same](float* v, float low, float high) {
        const float c = std::isfinite(*v) ? std::clamp(*v, low, high) : low;
        same &= c == *v;
        *v = c;
    };
    for (int k = 0; k < 4; ++k) {
        clampFloat(&s->WO_WL[k], 0.05f, 1e6f);
        clampFloat(&s->WO_ATT[k], 0.0f, 1.0f);
        clampFloat(&s->WO_AMP[k], -1e6f, 1e6f);
        for (float& v : s->WO_WS[k])
            clampFloat(&v, -1e6f, 1e6f);
    }
    clampFloat(&s->WO_PHASE, -1e6f, 1e6f);
    same &= WOClamp(&s->WO_NESTING, 0, 2);
    const std::string prefix = CleanWOPrefix(s->WO_PREFIX);
    same &= prefix == s->WO_PREFIX;
    s->WO_PREFIX = prefix;
    return same;
}

std::string CleanWOPrefix(const std::string& prefix)
{
    std::string out;
    out.reserve(prefix.size());
    for (char c : prefix) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || u < 0x20 || u == 0x7f)
            continue;
        out += c;
    }
    size_t first = 0, last = out.size();
    while (first < last && IsWODelimiter(out[first]))
        ++first;
    while (last > first && IsWODelimiter(out[last - 1]))
        --last;
    return out.substr(first, last - first);
}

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

double ToMM(int unit, double value) { return value * WOUnitFactor(unit); }

namespace {

// n = trunc(v + 0.5) when it fits an int; false for NaN and values out of range.
template <class T>
bool WORoundedInt(T v, int* n)
{
    const T r = v + T(0.5);
    if (!(r > T(std::numeric_limits<int>::min()) - T(1) && r < T(std::numeric_limits<int>::max())))
        return false;
    *n = static_cast<int>(r);
    return true;
}

}  // namespace

std::string WOValToStr(double value)
{
    int n = 0;
    if (WORoundedInt(value, &n) && n >= 101)
        return std::to_string(n);
    return WOFormat("%.3g", value);
}

std::string WOValToStr(float value)
{
    int n = 0;
    if (!WORoundedInt(value, &n))
        return WOFormat("%.3g", double(value));
    if (n >= 10001)
        return std::to_string(n);
    if (n >= 101)
        return WOFormat("%.5g", double(value));
    return WOFormat("%.3g", double(value));
}

}  // namespace QOR
