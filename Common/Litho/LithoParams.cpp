#include "Litho/LithoParams.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <type_traits>

#include "Foundation/Report.h"
#include "Foundation/SettingLines.h"
#include "Foundation/Token.h"

namespace QOR {

namespace {

// Calls visit(key, field) for every settings key in the order of the settings lines; the field
// is an int, bool, double or SColor reference.
template <class P, class F>
void VisitLithoFields(P& p, F&& visit)
{
    visit("LP_SHAPE", p.m_shape);
    visit("LP_POS", p.m_positive);
    visit("LP_URT", p.m_upright);
    visit("LP_EXT", p.m_exterior);
    visit("LP_FIX", p.m_fixedAspect);
    visit("LP_ALIGN", p.m_align);
    visit("LP_TOFF", p.m_topOffset);
    visit("LP_BOFF", p.m_bottomOffset);
    visit("LP_ARCA", p.m_arcAngle);
    visit("LP_SPHA", p.m_sphereAngle);
    visit("LP_MODEL_D", p.m_modelDiameter);
    visit("LP_CONE_TD", p.m_topDiameter);
    visit("LP_CONE_BD", p.m_bottomDiameter);
    visit("LP_MODEL_X", p.m_modelX);
    visit("LP_MODEL_Y", p.m_modelY);
    visit("LP_MODEL_Z", p.m_modelZ);
    visit("LP_MIN_T", p.m_minThick);
    visit("LP_MAX_T", p.m_maxThick);
    visit("LP_RESO", p.m_resolution);
    visit("LP_SLANT", p.m_slant);
    visit("LP_BAEX", p.m_expansion);
    visit("LP_BAES", p.m_extraSpace);
    visit("LP_ONEBODY", p.m_oneBody);
    visit("LP_PILLAR", p.m_pillar);
    visit("LP_TOL", p.m_tolerance);
    visit("LP_KNOT", p.m_knotCount);
    static const char* const knots[7] = {"LP_TKT1", "LP_TKT2", "LP_TKT3", "LP_TKT4", "LP_TKT5", "LP_TKT6", "LP_TKT7"};
    for (int i = 0; i < 7; ++i)
        visit(knots[i], p.m_knotScale[i]);
    visit("LP_BRIGHT", p.m_brightBorder);
    visit("LP_BORDER_S", p.m_borderSize);
    visit("LP_BORDER_T", p.m_borderThick);
    visit("LP_BASE_L", p.m_baseLength);
    visit("LP_BASE_T", p.m_baseThick);
    visit("LP_SLDB", p.m_solidBase);
    visit("LP_LST", p.m_socketType);
    visit("LP_LSD", p.m_socketDiameter);
    visit("LP_LSH", p.m_socketHeight);
    visit("LP_HANGER", p.m_hanger);
    visit("LP_SUPPORT", p.m_support);
    visit("LP_BACKL", p.m_backlight);
    visit("LP_BLI", p.m_backlightIntensity);
    visit("LP_BLC", p.m_backlightColor);
    static const char* const fcs[12] = {"LP_FC1", "LP_FC2", "LP_FC3", "LP_FC4",  "LP_FC5",  "LP_FC6",
                                        "LP_FC7", "LP_FC8", "LP_FC9", "LP_FC10", "LP_FC11", "LP_FC12"};
    for (int i = 0; i < 12; ++i)
        visit(fcs[i], p.m_filamentColor[i]);
}

std::string FormatLithoValue(int v)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d", v);
    return text;
}

std::string FormatLithoValue(bool v) { return v ? "1" : "0"; }

std::string FormatLithoValue(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", v);
    return text;
}

std::string FormatLithoValue(const SColor& c)
{
    return FormatLithoValue(int(c.r)) + " " + FormatLithoValue(int(c.g)) + " " + FormatLithoValue(int(c.b));
}

// Collects the changes of one validation run.
class CLithoFix {
public:
    explicit CLithoFix(std::vector<std::string>* changed) : m_changed(changed) {}
    bool Clean() const { return m_clean; }

    void Clamp(const char* key, int* v, int lo, int hi)
    {
        const int fixed = *v < lo ? lo : (*v > hi ? hi : *v);
        Set(key, v, fixed);
    }
    void Clamp(const char* key, double* v, double lo, double hi, double fallback)
    {
        double fixed = *v;
        if (!std::isfinite(fixed))
            fixed = fallback;
        else if (fixed < lo)
            fixed = lo;
        else if (fixed > hi)
            fixed = hi;
        Set(key, v, fixed);
    }
    // Values that must be greater than 0 (and finite) take their default otherwise.
    void Positive(const char* key, double* v, double fallback)
    {
        if (!(*v > 0) || !std::isfinite(*v))
            Set(key, v, fallback);
    }
    void Finite(const char* key, double* v, double fallback)
    {
        if (!std::isfinite(*v))
            Set(key, v, fallback);
    }
    template <class T>
    void Set(const char* key, T* v, T fixed)
    {
        if (*v == fixed)
            return;
        *v = fixed;
        m_clean = false;
        if (m_changed)
            m_changed->push_back(key);
    }

private:
    std::vector<std::string>* m_changed;
    bool m_clean = true;
};

}  // namespace

bool ValidateLithoParams(SLithoParams* p, std::vector<std::string>* changed)
{
    const SLithoParams d;   // the defaults
    CLithoFix fix(changed);
    fix.Clamp("LP_SHAPE", &p->m_shape, 0, 11);
    fix.Clamp("LP_ALIGN", &p->m_align, 0, 2);
    fix.Clamp("LP_TOFF", &p->m_topOffset, 0, 5);
    fix.Clamp("LP_BOFF", &p->m_bottomOffset, 0, 5);
    fix.Positive("LP_ARCA", &p->m_arcAngle, d.m_arcAngle);
    fix.Clamp("LP_ARCA", &p->m_arcAngle, 0, 360, d.m_arcAngle);
    fix.Clamp("LP_SPHA", &p->m_sphereAngle, 10, 350, d.m_sphereAngle);
    fix.Positive("LP_MODEL_D", &p->m_modelDiameter, d.m_modelDiameter);
    fix.Positive("LP_CONE_TD", &p->m_topDiameter, d.m_topDiameter);
    fix.Positive("LP_CONE_BD", &p->m_bottomDiameter, d.m_bottomDiameter);
    fix.Positive("LP_MODEL_X", &p->m_modelX, d.m_modelX);
    fix.Positive("LP_MODEL_Y", &p->m_modelY, d.m_modelY);
    fix.Positive("LP_MODEL_Z", &p->m_modelZ, d.m_modelZ);
    fix.Positive("LP_MIN_T", &p->m_minThick, d.m_minThick);
    fix.Positive("LP_MAX_T", &p->m_maxThick, d.m_maxThick);
    fix.Positive("LP_RESO", &p->m_resolution, d.m_resolution);
    fix.Clamp("LP_SLANT", &p->m_slant, 0, 30);
    fix.Positive("LP_BAEX", &p->m_expansion, d.m_expansion);
    fix.Clamp("LP_BAES", &p->m_extraSpace, 0, HUGE_VAL, d.m_extraSpace);
    fix.Finite("LP_TOL", &p->m_tolerance, d.m_tolerance);
    fix.Clamp("LP_KNOT", &p->m_knotCount, 3, 7);
    static const char* const knots[7] = {"LP_TKT1", "LP_TKT2", "LP_TKT3", "LP_TKT4", "LP_TKT5", "LP_TKT6", "LP_TKT7"};
    for (int i = 0; i < 7; ++i) {
        fix.Positive(knots[i], &p->m_knotScale[i], d.m_knotScale[i]);
        fix.Clamp(knots[i], &p->m_knotScale[i], 0, 1, d.m_knotScale[i]);
    }
    fix.Clamp("LP_BORDER_S", &p->m_borderSize, 0, HUGE_VAL, d.m_borderSize);
    fix.Positive("LP_BORDER_T", &p->m_borderThick, d.m_borderThick);
    fix.Clamp("LP_BASE_L", &p->m_baseLength, 0, HUGE_VAL, d.m_baseLength);
    fix.Positive("LP_BASE_T", &p->m_baseThick, d.m_baseThick);
    fix.Clamp("LP_LST", &p->m_socketType, 0, 1);
    fix.Clamp("LP_LSD", &p->m_socketDiameter, 0, HUGE_VAL, d.m_socketDiameter);
    fix.Positive("LP_LSH", &p->m_socketHeight, d.m_socketHeight);
    fix.Clamp("LP_BLI", &p->m_backlightIntensity, 1, 9);

    // The relations; a reset can break an earlier one again, so they run until they hold.
    for (int pass = 0; pass < 3; ++pass) {
        if (!(p->m_minThick < p->m_maxThick)) {
            fix.Set("LP_MIN_T", &p->m_minThick, d.m_minThick);
            fix.Set("LP_MAX_T", &p->m_maxThick, d.m_maxThick);
        }
        if (p->DarkBorder() && LithoBorderTooThin(p->m_borderThick, p->m_maxThick)) {
            fix.Set("LP_BORDER_T", &p->m_borderThick, d.m_borderThick);
            fix.Set("LP_MAX_T", &p->m_maxThick, d.m_maxThick);
        }
        if (!(p->m_baseThick < p->m_modelZ)) {
            fix.Set("LP_BASE_T", &p->m_baseThick, d.m_baseThick);
            fix.Set("LP_MODEL_Z", &p->m_modelZ, d.m_modelZ);
        }
    }
    return fix.Clean();
}

bool IsValidLithoParams(const SLithoParams& p, std::string* why)
{
    SLithoParams copy = p;
    std::vector<std::string> changed;
    if (ValidateLithoParams(&copy, &changed))
        return true;
    if (why)
        *why = changed.front();
    return false;
}

std::string LithoBrokenRule(const SLithoParams& p)
{
    SLithoParams fixed = p;
    std::vector<std::string> changed;
    if (ValidateLithoParams(&fixed, &changed) || changed.empty())
        return std::string();
    const std::string& key = changed.front();
    const bool borderTooThin = p.DarkBorder() && LithoBorderTooThin(p.m_borderThick, p.m_maxThick);
    // The words are those the lithophane panel gives its boxes (marked for the catalogue there),
    // but for the rule that only the record as a whole can break.
    const char* border = "Border thickness must be 5% larger than Max thickness.";
    const char* base = QOR_UI_TEXT("Base thickness must be < Model size Z.");
    auto positive = [](double v) { return v > 0 && std::isfinite(v); };
    if (key == "LP_ARCA")
        return positive(p.m_arcAngle) ? "Arc angle must be <= 360." : "Arc angle must be > 0.";
    if (key == "LP_SPHA")
        return p.m_sphereAngle >= 10 ? "Sphere angle must be <= 350." : "Sphere angle must be >= 10.";
    if (key == "LP_MODEL_D")
        return "Model diameter must be > 0.";
    if (key == "LP_CONE_TD")
        return "Top diameter must be > 0.";
    if (key == "LP_CONE_BD")
        return "Bottom diameter must be > 0.";
    if (key == "LP_MODEL_X")
        return "Model size X must be > 0.";
    if (key == "LP_MODEL_Y")
        return "Model size Y must be > 0.";
    if (key == "LP_MODEL_Z")
        return positive(p.m_modelZ) ? base : "Model size Z must be > 0.";
    if (key == "LP_MIN_T")
        return positive(p.m_minThick) ? "Min thickness must be < Max thickness."
                                      : "Min thickness must be > 0.";
    if (key == "LP_MAX_T") {
        if (!positive(p.m_maxThick))
            return "Max thickness must be > 0.";
        return borderTooThin && p.m_minThick < p.m_maxThick ? border
                                                            : "Max thickness must be > Min thickness.";
    }
    if (key == "LP_RESO")
        return "Resolution must be > 0.";
    if (key == "LP_BAEX")
        return "Expansion must be > 0.";
    if (key == "LP_BAES")
        return "Extra space must be >= 0.";
    if (key.rfind("LP_TKT", 0) == 0) {
        const double v = p.m_knotScale[std::clamp(key.back() - '1', 0, 6)];
        return positive(v) ? "Control point must be <= 1." : "Control point must be > 0.";
    }
    if (key == "LP_BORDER_S")
        return "Border size must be >= 0.";
    if (key == "LP_BORDER_T")
        return border;
    if (key == "LP_BASE_L")
        return "Base length must be >= 0.";
    if (key == "LP_BASE_T")
        return positive(p.m_baseThick) ? base : "Base thickness must be > 0.";
    if (key == "LP_LSD")
        return "Socket diameter must be >= 0.";
    if (key == "LP_LSH")
        return "Socket height must be > 0.";
    return key;
}

const std::vector<std::string>& LithoSettingKeys()
{
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> k;
        SLithoParams p;
        VisitLithoFields(p, [&](const char* key, auto&) { k.push_back(key); });
        return k;
    }();
    return keys;
}

std::vector<std::string> LithoSettingLines(const SLithoParams& p)
{
    std::vector<std::string> lines;
    VisitLithoFields(p, [&](const char* key, const auto& v) { lines.push_back(std::string(key) + " " + FormatLithoValue(v)); });
    return lines;
}

bool ReadLithoSetting(const std::wstring& path, SLithoParams* p)
{
    SLithoParams read = *p;
    int rowX = -1, rowZ = -1;   // the rows of the last LP_MODEL_X and LP_MODEL_Z lines
    const bool ok = ReadSettingLines(path, LithoSettingKeys(), [&](const CToken& t, int row) {
        const std::string key = t.GetToken(row, 0);
        if (key == "LP_MODEL_X")
            rowX = row;
        else if (key == "LP_MODEL_Z")
            rowZ = row;
        VisitLithoFields(read, [&](const char* name, auto& v) {
            if (key != name)
                return;
            using T = std::remove_reference_t<decltype(v)>;
            if constexpr (std::is_same_v<T, bool>) {
                v = t.ToInt(row, 1) > 0;
            } else if constexpr (std::is_same_v<T, int>) {
                const int n = t.ToInt(row, 1);
                if (key == "LP_SHAPE")
                    v = n < 0 ? 0 : (n > 11 ? 11 : n);
                else if (key == "LP_KNOT")
                    v = n > 6 ? 7 : n;
                else
                    v = n;
            } else if constexpr (std::is_same_v<T, double>) {
                v = t.ToDouble(row, 1);
            } else {
                v.r = static_cast<unsigned char>(t.ToInt(row, 1) & 0xFF);
                v.g = static_cast<unsigned char>(t.ToInt(row, 2) & 0xFF);
                v.b = static_cast<unsigned char>(t.ToInt(row, 3) & 0xFF);
            }
        });
    });
    // The lines are taken as if typed in their order: on the flat plate, whose width follows its
    // height and the photo, a width given after the height sets the height as a typed width does
    // with no photo yet (Z = X). The panel writes X before Z, so its own files read as written.
    if (ok && read.m_shape == LPFlat && rowX > rowZ)
        read.m_modelZ = read.m_modelX;
    if (ok)
        *p = read;
    return ok;
}

bool SaveLithoSetting(const std::wstring& path, const SLithoParams& p)
{
    return SaveSettingLines(path, LithoSettingKeys(), LithoSettingLines(p));
}

}  // namespace QOR
