/*
 * Keeps the lithophane record in step with its settings file and within its ranges. One visitor
 * pairs each settings key with a member, and the key list, the writer and the reader all run
 * through it, so they cannot disagree on names or order. A second table holds the numeric fields
 * with their rules and words, and validation walks it first, then applies the rules between
 * values. The explaining functions run that same validation on a copy and look at the first key it
 * changed. Reading applies almost no ranges, so a record from a file has to pass HoldLithoSetting
 * or ValidateLithoParams before use.
 */
#include "Litho/LithoParams.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <string>
#include <type_traits>
#include <vector>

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
    // A key added here is at once written, read and listed, since those three paths have no list
    // of their own. P may be const, as when the lines are written, and the visitor then gets const
    // references.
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
    // The names are spelled out because the callback may keep the pointer; static literals outlive
    // the call.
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

// The overload is picked by the member's type in LithoSettingLines. The longest int, -2147483648,
// takes 12 characters with its terminator, so 16 are enough.
std::string FormatLithoValue(int v)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d", v);
    return text;
}

std::string FormatLithoValue(bool v) { return v ? "1" : "0"; }

// Ten significant digits write 0.1 as "0.1" and -0.3 as "-0.3", without the binary tail of the
// double. A value with more digits comes back from the file rounded to ten.
std::string FormatLithoValue(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", v);
    return text;
}

// Three numbers parted by blanks make tokens 1 to 3 of the line, where ReadLithoSetting looks for
// red, green and blue. The casts choose the int overload, so a channel is written as a number and
// not as a character.
std::string FormatLithoValue(const SColor& c)
{
    return FormatLithoValue(int(c.r)) + " " + FormatLithoValue(int(c.g)) + " " + FormatLithoValue(int(c.b));
}


// The double and int members, as the table reaches them.
#define LP_REAL(member) [](SLithoParams* p) { return &p->member; }, nullptr
// Each of the two macros fills two arguments, real and whole, so a row has exactly one accessor
// and the other is null. SLithoField::Get and HoldLithoFields choose by that null. The lambdas
// capture nothing, which lets them turn into plain function pointers.
#define LP_WHOLE(member) nullptr, [](SLithoParams* p) { return &p->member; }

// The words and labels are English texts of the catalogue, marked for it where the panel shows
// them (Panel_LP, LithoPanelModel).
std::vector<SLithoField> MakeLithoFields()
{
    // The reset values come from a default record, so a changed default in SLithoParams reaches
    // the table by itself.
    const SLithoParams d;
    const char* arcLow = "Arc angle must be > 0.";
    const char* arcHigh = "Arc angle must be <= 360.";
    const char* knotLow = "Control point must be > 0.";
    const char* knotHigh = "Control point must be <= 1.";
    const char* border = "Border thickness must be 5% larger than Max thickness.";
    // For fields with a single sentence, or none: the same words serve the rule, the low side and
    // the high side.
    auto one = [](const char* key, double* (*real)(SLithoParams*), int* (*whole)(SLithoParams*), const char* label,
                  const char* unit, SFieldRule rule, const char* words) {
        rule.rule = words;
        return SLithoField{key, real, whole, label, unit, rule, words, words};
    };
    // For fields whose two sides have different sentences. No words go into the rule here;
    // HoldLithoFields asks Refusal for the side that was broken.
    auto two = [](const char* key, double* (*real)(SLithoParams*), int* (*whole)(SLithoParams*), const char* label,
                  const char* unit, SFieldRule rule, const char* below, const char* above) {
        return SLithoField{key, real, whole, label, unit, rule, below, above};
    };
    // The choices and spin controls keep their values in range themselves: no words of their own.
    std::vector<SLithoField> f = {
        one("LP_SHAPE", LP_WHOLE(m_shape), "Shape", "", FieldRange(0, 11, d.m_shape, nullptr), nullptr),
        one("LP_ALIGN", LP_WHOLE(m_align), "Photo alignment", "", FieldRange(0, 2, d.m_align, nullptr), nullptr),
        one("LP_TOFF", LP_WHOLE(m_topOffset), "Top offset", "", FieldRange(0, 5, d.m_topOffset, nullptr), nullptr),
        one("LP_BOFF", LP_WHOLE(m_bottomOffset), "Bottom offset", "", FieldRange(0, 5, d.m_bottomOffset, nullptr), nullptr),
        two("LP_ARCA", LP_REAL(m_arcAngle), "Arc angle (deg)", "deg",
            FieldBetween(0, EFieldBound::Open, 360, EFieldBound::Closed, d.m_arcAngle, nullptr), arcLow, arcHigh),
        two("LP_SPHA", LP_REAL(m_sphereAngle), "Sphere angle (deg)", "deg",
            FieldRange(10, 350, d.m_sphereAngle, nullptr), "Sphere angle must be >= 10.",
            "Sphere angle must be <= 350."),
        one("LP_MODEL_D", LP_REAL(m_modelDiameter), "Model diameter", "mm", FieldAbove(0, d.m_modelDiameter, nullptr),
            "Model diameter must be > 0."),
        one("LP_CONE_TD", LP_REAL(m_topDiameter), "Top diameter", "mm", FieldAbove(0, d.m_topDiameter, nullptr),
            "Top diameter must be > 0."),
        one("LP_CONE_BD", LP_REAL(m_bottomDiameter), "Bottom diameter", "mm",
            FieldAbove(0, d.m_bottomDiameter, nullptr), "Bottom diameter must be > 0."),
        one("LP_MODEL_X", LP_REAL(m_modelX), "Model size X", "mm", FieldAbove(0, d.m_modelX, nullptr),
            "Model size X must be > 0."),
        one("LP_MODEL_Y", LP_REAL(m_modelY), "Model size Y", "mm", FieldAbove(0, d.m_modelY, nullptr),
            "Model size Y must be > 0."),
        one("LP_MODEL_Z", LP_REAL(m_modelZ), "Model size Z", "mm", FieldAbove(0, d.m_modelZ, nullptr),
            "Model size Z must be > 0."),
        one("LP_MIN_T", LP_REAL(m_minThick), "Min thickness", "mm", FieldAbove(0, d.m_minThick, nullptr),
            "Min thickness must be > 0."),
        one("LP_MAX_T", LP_REAL(m_maxThick), "Max thickness", "mm", FieldAbove(0, d.m_maxThick, nullptr),
            "Max thickness must be > 0."),
        one("LP_RESO", LP_REAL(m_resolution), "Resolution", "mm", FieldAbove(0, d.m_resolution, nullptr),
            "Resolution must be > 0."),
        one("LP_SLANT", LP_WHOLE(m_slant), "Slant (deg)", "deg", FieldRange(0, 30, d.m_slant, nullptr), nullptr),
        one("LP_BAEX", LP_REAL(m_expansion), "Expansion", "", FieldAbove(0, d.m_expansion, nullptr),
            "Expansion must be > 0."),
        one("LP_BAES", LP_REAL(m_extraSpace), "Extra space", "mm", FieldAtLeast(0, d.m_extraSpace, nullptr),
            "Extra space must be >= 0."),
        // Any finite tolerance is taken.
        one("LP_TOL", LP_REAL(m_tolerance), "Tolerance", "mm",
            FieldBetween(0, EFieldBound::None, 0, EFieldBound::None, d.m_tolerance, nullptr), nullptr),
        one("LP_KNOT", LP_WHOLE(m_knotCount), "Control points", "", FieldRange(3, 7, d.m_knotCount, nullptr), nullptr),
    };
    // These keys must run in the same order as knotAt below, since the loop pairs them by index.
    static const char* const knots[7] = {"LP_TKT1", "LP_TKT2", "LP_TKT3", "LP_TKT4", "LP_TKT5", "LP_TKT6", "LP_TKT7"};
    // A function pointer cannot carry an index, so there is one accessor for each control point.
    static double* (*const knotAt[7])(SLithoParams*) = {
        [](SLithoParams* p) { return &p->m_knotScale[0]; }, [](SLithoParams* p) { return &p->m_knotScale[1]; },
        [](SLithoParams* p) { return &p->m_knotScale[2]; }, [](SLithoParams* p) { return &p->m_knotScale[3]; },
        [](SLithoParams* p) { return &p->m_knotScale[4]; }, [](SLithoParams* p) { return &p->m_knotScale[5]; },
        [](SLithoParams* p) { return &p->m_knotScale[6]; }};
    // All seven control points are in the table, so one beyond m_knotCount is held to its range as
    // well.
    for (int k = 0; k < 7; ++k)
        f.push_back(two(knots[k], knotAt[k], nullptr, "Control points", "",
                        FieldBetween(0, EFieldBound::Open, 1, EFieldBound::Closed, d.m_knotScale[k], nullptr), knotLow,
                        knotHigh));
    // LP_BORDER_T has a rule of its own (above 0) but carries the words of its relation to the
    // maximum thickness. LithoBrokenRule relies on that and takes the relation's sentence from
    // this row.
    const SLithoField rest[] = {
        one("LP_BORDER_S", LP_REAL(m_borderSize), "Border size", "mm", FieldAtLeast(0, d.m_borderSize, nullptr),
            "Border size must be >= 0."),
        one("LP_BORDER_T", LP_REAL(m_borderThick), "Border thickness", "mm",
            FieldAbove(0, d.m_borderThick, nullptr), border),
        one("LP_BASE_L", LP_REAL(m_baseLength), "Base length", "mm", FieldAtLeast(0, d.m_baseLength, nullptr),
            "Base length must be >= 0."),
        one("LP_BASE_T", LP_REAL(m_baseThick), "Base thickness", "mm", FieldAbove(0, d.m_baseThick, nullptr),
            "Base thickness must be > 0."),
        one("LP_LST", LP_WHOLE(m_socketType), "Socket type", "", FieldRange(0, 1, d.m_socketType, nullptr), nullptr),
        one("LP_LSD", LP_REAL(m_socketDiameter), "Socket diameter", "mm",
            FieldAtLeast(0, d.m_socketDiameter, nullptr), "Socket diameter must be >= 0."),
        one("LP_LSH", LP_REAL(m_socketHeight), "Socket height", "mm", FieldAbove(0, d.m_socketHeight, nullptr),
            "Socket height must be > 0."),
        one("LP_BLI", LP_WHOLE(m_backlightIntensity), "Backlight", "", FieldRange(1, 9, d.m_backlightIntensity, nullptr),
            nullptr),
    };
    f.insert(f.end(), std::begin(rest), std::end(rest));
    return f;
}

#undef LP_REAL
#undef LP_WHOLE

// Brings every field of the table into its rule; the keys changed are appended to changed.
bool HoldLithoFields(SLithoParams* p, std::vector<std::string>* changed, std::vector<std::string>* lines)
{
    // Int members pass through the check as doubles, which hold any 32-bit int exactly, so the
    // comparison of held and v below is exact for them too.
    bool clean = true;
    for (const SLithoField& f : LithoFields()) {
        const double v = f.Get(p);
        // A copy, because the words depend on the value and the table is shared and constant.
        SFieldRule rule = f.rule;
        rule.rule = f.Refusal(v);
        // A choice or spin value has no words of its own: the log gives its range.
        const std::string range = rule.hiBound == EFieldBound::Closed
                                      ? std::to_string(int(rule.lo)) + " to " + std::to_string(int(rule.hi))
                                      : "a number";
        if (!rule.rule)
            rule.rule = range.c_str();
        std::string why;
        // The reason is asked for only when somebody collects lines. A NaN compares unequal even
        // to itself, so it does not take the early continue and is overwritten.
        const double held = FieldHeldWithReason(rule, f.key, v, lines ? &why : nullptr);
        if (held == v)
            continue;
        if (f.real)
            *f.real(p) = held;
        else
            *f.whole(p) = static_cast<int>(held);
        clean = false;
        if (changed)
            changed->push_back(f.key);
        if (lines)
            lines->push_back(why);
    }
    return clean;
}

// The rules between values; a reset can break an earlier one again, so they run until they hold.
bool HoldLithoRelations(SLithoParams* p, std::vector<std::string>* changed)
{
    // The defaults have to satisfy all three rules themselves: 0.8 < 3.2, 4 is not below 3.36, and
    // 4 < 50. That is why resetting both sides of a broken rule mends it.
    const SLithoParams d;
    bool clean = true;
    // Records a key only when its value really moves. Of a broken pair, the member already at its
    // default stays out of changed, so the first key can be the second member of the pair.
    auto set = [&](const char* key, double* v, double fixed) {
        if (*v == fixed)
            return;
        *v = fixed;
        clean = false;
        if (changed)
            changed->push_back(key);
    };
    // Example: min 3.5, max 5 and a dark border of 4. The first pass finds min below max, then 4
    // under 5.25 and sets max to 3.2; the second finds 3.5 over 3.2 and sets min to 0.8; the third
    // changes nothing. A value only moves to its default, so the passes cannot swing back and
    // forth.
    for (int pass = 0; pass < 3; ++pass) {
        // Written as a negation so that equal values count as broken, and a NaN would too.
        if (!(p->m_minThick < p->m_maxThick)) {
            set("LP_MIN_T", &p->m_minThick, d.m_minThick);
            set("LP_MAX_T", &p->m_maxThick, d.m_maxThick);
        }
        // A bright border or one of size 0 is not compared with the maximum thickness. Resetting
        // the maximum here can put it below the minimum, which the next pass catches.
        if (p->DarkBorder() && LithoBorderTooThin(p->m_borderThick, p->m_maxThick)) {
            set("LP_BORDER_T", &p->m_borderThick, d.m_borderThick);
            set("LP_MAX_T", &p->m_maxThick, d.m_maxThick);
        }
        // Checked whether or not the base is solid, since both thickness and height are plain
        // members of the record.
        if (!(p->m_baseThick < p->m_modelZ)) {
            set("LP_BASE_T", &p->m_baseThick, d.m_baseThick);
            set("LP_MODEL_Z", &p->m_modelZ, d.m_modelZ);
        }
    }
    return clean;
}

}  // namespace

// The low side counts as broken when the comparison with it fails, so a NaN gets the low words
// wherever a low bound exists. The value is not tested against the high side: one that holds also
// gets an answer, and callers must know beforehand that it was refused. The result is null for a
// field without words.
const char* SLithoField::Refusal(double v) const
{
    const bool low = rule.loBound != EFieldBound::None &&
                     !(rule.loBound == EFieldBound::Closed ? v >= rule.lo : v > rule.lo);
    return low || !above ? below : above;
}

const std::vector<SLithoField>& LithoFields()
{
    // Built on the first call and unchanged afterwards, so pointers from LithoFieldOfKey stay good
    // for the rest of the run.
    static const std::vector<SLithoField> fields = MakeLithoFields();
    return fields;
}

const SLithoField* LithoFieldOfKey(const std::string& key)
{
    // Null is a normal answer for a valid settings key: the switches and colours have no range and
    // no row in the table.
    for (const SLithoField& f : LithoFields())
        if (key == f.key)
            return &f;
    return nullptr;
}

// The fields go first because the relations compare and reset values that should already be finite
// and in range. Both results are stored before they are joined; a direct && would skip the
// relations as soon as one field had changed. A key can be appended twice, once by each stage.
bool ValidateLithoParams(SLithoParams* p, std::vector<std::string>* changed)
{
    const bool fields = HoldLithoFields(p, changed, nullptr);
    const bool relations = HoldLithoRelations(p, changed);
    return fields && relations;
}

bool HoldLithoSetting(SLithoParams* p, std::vector<std::string>* lines)
{
    // Field changes are logged line by line inside the call; only the relations need a line built
    // here.
    const bool fields = HoldLithoFields(p, nullptr, lines);
    // Taken after the fields are in range and before the relations reset anything. LithoBrokenRule
    // then finds the broken relation as its first change and not a field that has already been
    // logged.
    const SLithoParams before = *p;
    std::vector<std::string> changed;
    if (HoldLithoRelations(p, &changed))
        return fields;
    if (lines) {
        // Example: min 5 and max 3 give "LP_MIN_T, LP_MAX_T: Min thickness must be < Max
        // thickness.; defaults are used". When several relations broke, all their keys are listed
        // but the sentence is that of the first.
        std::string keys;
        for (const std::string& key : changed)
            if (keys.find(key) == std::string::npos)
                keys += (keys.empty() ? "" : ", ") + key;
        lines->push_back(keys + ": " + LithoBrokenRule(before) + "; defaults are used");
    }
    return false;
}

bool IsValidLithoParams(const SLithoParams& p, std::string* why)
{
    // Validity is defined as "validation changes nothing", tried on a copy, so the check cannot
    // drift from the repair. A false result has always appended a key, which makes front() below
    // valid.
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
    // Only the first key matters. Fields are held before relations, so if that first field accepts
    // its original value, no field was out of range and a relation did the reset.
    SLithoParams fixed = p;
    std::vector<std::string> changed;
    if (ValidateLithoParams(&fixed, &changed) || changed.empty())
        return std::string();
    const std::string& key = changed.front();
    const SLithoField* field = LithoFieldOfKey(key);
    // Get takes a non-const pointer, so the original values are read through a copy.
    SLithoParams copy = p;
    const bool holds = field && FieldAccepts(field->rule, field->Get(&copy));
    // A field that holds on its own was reset by a rule between values: the words of that rule
    // (marked for the catalogue where the panel gives them).
    if (holds) {
        // The maximum takes part in two relations. With min 0.8, max 5 and the default border of
        // 4, the border is already at its default, so LP_MAX_T is the first key changed, and as
        // min is below max the border's sentence is the right one. With max 0.5 the same key comes
        // first, but then the minimum is at odds with it.
        const bool borderTooThin = p.DarkBorder() && LithoBorderTooThin(p.m_borderThick, p.m_maxThick);
        const char* border = field->below;   // LP_BORDER_T's words are the relation's
        const char* base = QOR_UI_TEXT("Base thickness must be < Model size Z.");
        if (key == "LP_MODEL_Z" || key == "LP_BASE_T")
            return base;
        if (key == "LP_MIN_T")
            return "Min thickness must be < Max thickness.";
        if (key == "LP_MAX_T")
            return borderTooThin && p.m_minThick < p.m_maxThick ? LithoFieldOfKey("LP_BORDER_T")->below
                                                                : "Max thickness must be > Min thickness.";
        if (key == "LP_BORDER_T")
            return border;
    }
    // Reached when the field's own range was broken. A row without words, such as LP_SHAPE, gives
    // its key instead.
    if (field && field->below)
        return field->Refusal(field->Get(&copy));
    return key;
}

const std::vector<std::string>& LithoSettingKeys()
{
    // Visits a default record for the names alone; its values are not looked at. The list is built
    // once and shared by reading and saving.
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
    // Runs in the same visiting order as LithoSettingKeys, so line i belongs to key i.
    VisitLithoFields(p, [&](const char* key, const auto& v) { lines.push_back(std::string(key) + " " + FormatLithoValue(v)); });
    return lines;
}

bool ReadLithoSetting(const std::wstring& path, SLithoParams* p)
{
    // Starts from the caller's values, so keys the file lacks keep them. Work on the copy also
    // leaves p untouched when reading fails.
    SLithoParams read = *p;
    // With -1 for "no such line", a file with only a width still counts as width after height (0 >
    // -1), while a file with neither does not (-1 > -1 is false).
    int rowX = -1, rowZ = -1;   // the rows of the last LP_MODEL_X and LP_MODEL_Z lines
    const bool ok = ReadSettingLines(path, LithoSettingKeys(), [&](const CToken& t, int row) {
        const std::string key = t.GetToken(row, 0);
        if (key == "LP_MODEL_X")
            rowX = row;
        else if (key == "LP_MODEL_Z")
            rowZ = row;
        // Runs through all the fields for one line and acts on the matching name, because only the
        // visit knows the member's type. A repeated key simply overwrites its earlier value.
        VisitLithoFields(read, [&](const char* name, auto& v) {
            if (key != name)
                return;
            using T = std::remove_reference_t<decltype(v)>;
            // The branches must be constexpr: the body is compiled once for each member type, and
            // a colour has no conversion from an int, nor a double any channels.
            if constexpr (std::is_same_v<T, bool>) {
                v = t.ToInt(row, 1) > 0;
            } else if constexpr (std::is_same_v<T, int>) {
                // Only the shape is held on both sides here. A knot count of 9 becomes 7, but 1
                // stays 1 until validation raises it to 3; the other ints are taken as they stand.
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
                // The mask wraps and does not clamp: 256 becomes 0 and -1 becomes 255.
                v.r = static_cast<unsigned char>(t.ToInt(row, 1) & 0xFF);
                v.g = static_cast<unsigned char>(t.ToInt(row, 2) & 0xFF);
                v.b = static_cast<unsigned char>(t.ToInt(row, 3) & 0xFF);
            }
        });
    });
    // The lines are taken as if typed in their order: on the flat plate, whose width follows its
    // height and the photo, a width given after the height sets the height as a typed width does
    // with no photo yet (Z = X). The panel writes X before Z, so its own files read as written.
    // A width the box would refuse changes nothing there, and so nothing here.
    if (ok && read.m_shape == LPFlat && rowX > rowZ && FieldAccepts(LithoFieldOfKey("LP_MODEL_X")->rule, read.m_modelX))
        read.m_modelZ = read.m_modelX;
    if (ok)
        *p = read;
    return ok;
}

bool SaveLithoSetting(const std::wstring& path, const SLithoParams& p)
{
    // The record is written as it is, without validation. The keys tell which old lines give way
    // to the new ones.
    return SaveSettingLines(path, LithoSettingKeys(), LithoSettingLines(p));
}

}  // namespace QOR
