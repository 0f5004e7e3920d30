/*
 * Turns the lithophane panel's typed texts and choices into a checked parameter record, builds the
 * model from it and writes the export files. LithoTextEnter reads box texts, checks them one after
 * another against the record and reports which boxes, sliders and messages the panel must update.
 * The build runs in two halves that share one SLithoBuilt: BuildLithoModel fills it without
 * touching the shown document, then ShowLithoModel swaps it in, backs up the colours, applies the
 * backlight intensity and updates the scene. Later intensity changes start again from that colour
 * backup. The export helpers name and create a folder, and WriteLithoExport then writes one STL
 * per object, a joint one, the figure file and the settings text.
 */
#include "Neb/Litho/LithoPanelModel.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <new>
#include <numbers>
#include <sstream>

#include <wx/translation.h>

#include "Figure/NebFile.h"
#include "Foundation/FileReplace.h"
#include "Foundation/Report.h"
#include "Foundation/SmallFunctions.h"
#include "Scene/Axis.h"
#include "Scene/GLShape.h"

using namespace QOR;

namespace {

// These two range tests rely on the order of the shape values: the prisms must stay next to each
// other, and so must the revolved shapes.
bool LPIsPrism(int s) { return s >= LPRectangle && s <= LPDodecagon; }
bool LPIsRevolved(int s) { return s >= LPCylinder && s <= LPVase; }

std::string LPTrim(const std::string& text)
{
    const size_t a = text.find_first_not_of(" \t\r\n");
    if (a == std::string::npos)
        return std::string();
    const size_t b = text.find_last_not_of(" \t\r\n");
    return text.substr(a, b - a + 1);
}

// Two-message boxes choose by the number the text starts with when it is not all a number:
// below the lower bound the lower message, otherwise the upper one.

// One box of the checks that run for every event, in their order.
struct SLPCheck {
    // The box's id; LithoFieldOf must know it, because LithoTextEnter stores through the pointer
    // it returns.
    int id;
    // Always is read on each run, even when another box was entered. Entered is read only when
    // LithoTextEnter counts the box as typed. Vase stands for the whole group of control-point
    // boxes and is passed over for other shapes.
    enum { Always, Entered, Vase } when;
};

// The order decides which values meet. The minimum is compared with the maximum in force before
// the run, the maximum with the minimum just taken, and the border with the maximum just taken.
// With 1 and 3 in force, a minimum of 4 is refused until the maximum has been raised.
const SLPCheck kLPChecks[] = {
    {LPIdMinThick, SLPCheck::Always},     {LPIdMaxThick, SLPCheck::Always},
    {LPIdResolution, SLPCheck::Always},   {LPIdExpansion, SLPCheck::Entered},
    {LPIdExtraSpace, SLPCheck::Entered},  {LPIdTolerance, SLPCheck::Always},
    {LPIdBorderSize, SLPCheck::Always},   {LPIdBorderThick, SLPCheck::Entered},
    {LPIdKnotText, SLPCheck::Vase},       {LPIdBaseLength, SLPCheck::Always},
    {LPIdSocketHeight, SLPCheck::Entered}, {LPIdSocketDiameter, SLPCheck::Entered},
    {LPIdBaseThick, SLPCheck::Entered},
};

// The words of the lithophane fields' rules (LithoFields), which LPRefusal gives the boxes,
// marked here for the catalogue.
[[maybe_unused]] const char* const kLPRuleWords[] = {
    wxTRANSLATE("Arc angle must be > 0."),
    wxTRANSLATE("Arc angle must be <= 360."),
    wxTRANSLATE("Sphere angle must be >= 10."),
    wxTRANSLATE("Sphere angle must be <= 350."),
    wxTRANSLATE("Model diameter must be > 0."),
    wxTRANSLATE("Top diameter must be > 0."),
    wxTRANSLATE("Bottom diameter must be > 0."),
    wxTRANSLATE("Model size X must be > 0."),
    wxTRANSLATE("Model size Y must be > 0."),
    wxTRANSLATE("Model size Z must be > 0."),
    wxTRANSLATE("Min thickness must be > 0."),
    wxTRANSLATE("Min thickness must be < Max thickness."),
    wxTRANSLATE("Max thickness must be > 0."),
    wxTRANSLATE("Max thickness must be > Min thickness."),
    wxTRANSLATE("Resolution must be > 0."),
    wxTRANSLATE("Expansion must be > 0."),
    wxTRANSLATE("Extra space must be >= 0."),
    wxTRANSLATE("Border size must be >= 0."),
    // xgettext:no-c-format
    wxTRANSLATE("Border thickness must be 5% larger than Max thickness."),
    wxTRANSLATE("Base length must be >= 0."),
    wxTRANSLATE("Socket height must be > 0."),
    wxTRANSLATE("Socket diameter must be >= 0."),
    wxTRANSLATE("Base thickness must be > 0."),
    wxTRANSLATE("Control point must be > 0."),
    wxTRANSLATE("Control point must be <= 1."),
};

// The settings key of a number box, whose row of the lithophane fields gives its rule and words.
const char* LPKeyOf(int id)
{
    // A box without a key here gets no rule from LPRefusal, so any value would be taken for it.
    switch (id) {
    case LPIdArcAngle: return "LP_ARCA";
    case LPIdSphereAngle: return "LP_SPHA";
    case LPIdModelDiameter: return "LP_MODEL_D";
    case LPIdTopDiameter: return "LP_CONE_TD";
    case LPIdBottomDiameter: return "LP_CONE_BD";
    case LPIdModelX: return "LP_MODEL_X";
    case LPIdModelY: return "LP_MODEL_Y";
    case LPIdModelZ: return "LP_MODEL_Z";
    case LPIdMinThick: return "LP_MIN_T";
    case LPIdMaxThick: return "LP_MAX_T";
    case LPIdResolution: return "LP_RESO";
    case LPIdExpansion: return "LP_BAEX";
    case LPIdExtraSpace: return "LP_BAES";
    case LPIdTolerance: return "LP_TOL";
    case LPIdBorderSize: return "LP_BORDER_S";
    case LPIdBorderThick: return "LP_BORDER_T";
    case LPIdBaseLength: return "LP_BASE_L";
    case LPIdBaseThick: return "LP_BASE_T";
    case LPIdSocketDiameter: return "LP_LSD";
    case LPIdSocketHeight: return "LP_LSH";
    default: break;
    }
    // Control-point boxes have consecutive ids, so the offset from the first one picks the key; an
    // id outside those seven gives null.
    static const char* const knots[7] = {"LP_TKT1", "LP_TKT2", "LP_TKT3", "LP_TKT4", "LP_TKT5", "LP_TKT6", "LP_TKT7"};
    return id >= LPIdKnotText && id < LPIdKnotText + 7 ? knots[id - LPIdKnotText] : nullptr;
}

// The message for a value v of box id that is refused, or empty when v is taken; read tells
// whether the box's text was a number at all. p holds the values taken so far. The range and its
// words are the field's row of LithoFields; the rules between values follow here.
std::string LPRefusal(const SLithoParams& p, int id, double v, bool read)
{
    // A text that is no number still arrives with its leading number in v, or 0 when there is
    // none, and that number picks the message. For example, "12 mm" comes in as v = 12 with read
    // false.
    const char* key = LPKeyOf(id);
    const SLithoField* field = key ? LithoFieldOfKey(key) : nullptr;
    // A box without a row, or whose row has no message for its lower bound, takes whatever was
    // typed.
    if (!field || !field->below)
        return "";
    switch (id) {
    case LPIdMinThick:
        // The field's own range is tested before the comparison with the other thickness, so a
        // value outside it gets the range message even if it would also break the comparison.
        if (!FieldAccepts(field->rule, v))
            return field->below;
        // Equal thicknesses are refused here and in the maximum's case. Text with an acceptable
        // leading number but trailing characters also ends at this message, since read is false.
        return read && v < p.m_maxThick ? "" : wxTRANSLATE("Min thickness must be < Max thickness.");
    case LPIdMaxThick:
        if (!FieldAccepts(field->rule, v))
            return field->below;
        return read && v > p.m_minThick ? "" : wxTRANSLATE("Max thickness must be > Min thickness.");
    case LPIdBorderThick:
        // The kernels' own check of a dark border, so that a value taken here is drawn.
        return read && !LithoBorderTooThin(v, p.m_maxThick) ? "" : field->below;
    default:
        break;
    }
    return read && FieldAccepts(field->rule, v) ? "" : field->Refusal(v);
}

}  // namespace

// The reference stays valid for the whole run of the program, as the list is a static built on the
// first call.
const std::vector<int>& LithoTextIds()
{
    static const std::vector<int> ids = {16, 17, 18, 19, 20, 21, 22, 23, 25, 26, 27, 29, 30, 36,
                                         38, 39, 40, 41, 42, 43, 44, 54, 55, 58, 59, 61, 62};
    return ids;
}

// Returns a pointer into the caller's record, so it lives only as long as that record, and null
// for an id that is no number box. LithoTextEnter dereferences it unchecked: an id added to
// kLPChecks, to the range of its first loop or to the boxes LithoBoxShown can report needs a case
// here.
double* LithoFieldOf(SLithoParams* p, int id)
{
    switch (id) {
    case LPIdArcAngle: return &p->m_arcAngle;
    case LPIdSphereAngle: return &p->m_sphereAngle;
    case LPIdModelDiameter: return &p->m_modelDiameter;
    case LPIdTopDiameter: return &p->m_topDiameter;
    case LPIdBottomDiameter: return &p->m_bottomDiameter;
    case LPIdModelX: return &p->m_modelX;
    case LPIdModelY: return &p->m_modelY;
    case LPIdModelZ: return &p->m_modelZ;
    case LPIdMinThick: return &p->m_minThick;
    case LPIdMaxThick: return &p->m_maxThick;
    case LPIdResolution: return &p->m_resolution;
    case LPIdExpansion: return &p->m_expansion;
    case LPIdExtraSpace: return &p->m_extraSpace;
    case LPIdTolerance: return &p->m_tolerance;
    case LPIdBorderSize: return &p->m_borderSize;
    case LPIdBorderThick: return &p->m_borderThick;
    case LPIdBaseLength: return &p->m_baseLength;
    case LPIdBaseThick: return &p->m_baseThick;
    case LPIdSocketDiameter: return &p->m_socketDiameter;
    case LPIdSocketHeight: return &p->m_socketHeight;
    default:
        if (id >= LPIdKnotText && id < LPIdKnotText + 7)
            return &p->m_knotScale[id - LPIdKnotText];
        return nullptr;
    }
}

std::string LithoPanelValToStr(double x)
{
    char text[64];
    // Values beyond the whole numbers of an int are written whole without the cast.
    if (!std::isfinite(x) || std::fabs(x) >= 2e9)
        std::snprintf(text, sizeof text, "%.0f", x);
    else if (static_cast<int>(x + 0.5) < 101)
        std::snprintf(text, sizeof text, "%.3g", x);
    else
        std::snprintf(text, sizeof text, "%d", static_cast<int>(x + 0.5));
    return text;
}

// Depends on nothing but its two arguments, so it can be called again after any change of the
// record. The template flag affects only whether photos can be chosen.
SLithoRowState LithoRows(const SLithoParams& p, bool templateLoaded)
{
    SLithoRowState r;
    const int s = p.m_shape;
    const bool flatArc = s == LPFlat || s == LPArc;
    const bool prism = LPIsPrism(s), revo = LPIsRevolved(s);
    const bool socket = p.m_socketDiameter > 0;
    bool* shown = r.shown;
    shown[LPRowTemplate] = s == LPBalloon;
    shown[LPRowUpright] = prism || revo;
    shown[LPRowExterior] = s == LPArc || revo || s == LPSphere || s == LPBalloon;
    shown[LPRowFixed] = revo;
    shown[LPRowAlignBox] = s == LPSphere;
    // With alignment 1, centred, the offset has no edge to start from, so its row goes.
    shown[LPRowTopOffset] = s == LPSphere && p.m_align != 1;
    shown[LPRowArcAngle] = s == LPArc;
    shown[LPRowSphereAngle] = s == LPSphere;
    shown[LPRowModelDiameter] = s == LPCylinder || s == LPVase || s == LPSphere || s == LPSpiral;
    // The opening and the socket exclude each other on a sphere: a socket diameter above 0
    // replaces the opening row.
    shown[LPRowOpeningDiameter] = s == LPSphere && p.m_socketDiameter <= 0;
    shown[LPRowTopDiameter] = shown[LPRowBottomDiameter] = s == LPCone;
    shown[LPRowModelX] = s == LPFlat || prism || s == LPBalloon;
    shown[LPRowModelY] = s == LPRectangle;
    shown[LPRowModelZ] = s != LPSphere;
    shown[LPRowArcLength] = s == LPSpiral;
    shown[LPRowSlant] = s == LPFlat;
    shown[LPRowExpansion] = shown[LPRowExtraSpace] = s == LPBalloon;
    shown[LPRowOneBody] = prism;
    // The pillar and the tolerance belong to a prism assembled from separate faces; a one-body
    // prism has neither.
    shown[LPRowPillar] = shown[LPRowTolerance] = prism && !p.m_oneBody;
    shown[LPRowControlPoints] = s == LPVase;
    shown[LPRowBorder] = s != LPBalloon && p.m_borderSize > 0;
    shown[LPRowBorderSize] = s != LPBalloon;
    shown[LPRowBorderThick] = s != LPBalloon && p.m_borderSize > 0 && !p.m_brightBorder;
    shown[LPRowBase] = revo;
    shown[LPRowBaseLength] = flatArc;
    // The thickness shows only where there is a base to give it to: flat and arc need a base
    // length, prisms and the sphere a socket, revolved shapes either a solid base or a socket. A
    // hollow cylinder with socket diameter 0 hides it.
    shown[LPRowBaseThick] = (flatArc && p.m_baseLength > 0) || ((prism || s == LPSphere) && socket) ||
                            (revo && (p.m_solidBase || socket));
    shown[LPRowSocketType] = flatArc && p.m_baseLength > 0 && socket;
    shown[LPRowSocketDiameter] = flatArc || prism || s == LPSphere || (revo && !p.m_solidBase);
    // On flat and arc shapes the height counts only for socket type 0, which the report calls "O".
    shown[LPRowSocketHeight] = (flatArc && p.m_baseLength > 0 && p.m_socketType == 0 && socket) ||
                               (revo && !p.m_solidBase && socket) || (s == LPSphere && socket);
    shown[LPRowHanger] = s == LPFlat || s == LPArc || s == LPCylinder || s == LPVase || (prism && p.m_oneBody) ||
                         (s == LPSphere && p.m_socketDiameter == 0);
    shown[LPRowSupport] = flatArc;
    shown[LPRowIntensity] = p.m_backlight;

    r.photoEnabled = !(s == LPBalloon && !templateLoaded);
    // For flat and arc the box stays visible but is disabled until there is a base length, since
    // the socket sits in the base. LithoBoxShown treats the disabled box as not shown.
    r.socketDiameterEnabled = flatArc ? p.m_baseLength > 0 : true;
    // An arc can have a support up to and including 150 degrees.
    r.supportEnabled = s == LPFlat || (s == LPArc && p.m_arcAngle <= 150);
    // Clamped to the seven boxes and scale values there are, whatever count a loaded record holds.
    r.knotRows = s == LPVase ? std::clamp(p.m_knotCount, 0, 7) : 0;
    if (p.m_backlight) {
        // Face counts of the rectangle, hexagon, octagon and dodecagon, indexed by distance from
        // LPRectangle, so the order must follow the shape values. An assembled hexagon gets 6
        // buttons; a one-body prism or any other shape gets 1.
        static const int faces[4] = {4, 6, 8, 12};
        r.filamentButtons = prism && !p.m_oneBody ? faces[s - LPRectangle] : 1;
    }
    return r;
}

// Returns true only when the whole trimmed text is a finite number, but stores a leading number
// even when it returns false, for LPRefusal's choice of message. The decimal sign is a point in
// any locale: "1,5" stores 1 and returns false.
bool LithoReadNumber(const std::string& typed, double* value)
{
    std::string text = LPTrim(typed);
    const char* first = text.c_str();
    const char* last = first + text.size();
    // std::from_chars does not accept a leading plus sign, so "+5" would otherwise be refused.
    if (first != last && *first == '+')
        ++first;
    double v = 0;
    const std::from_chars_result r = std::from_chars(first, last, v);
    // Catches empty text, text without a leading number, values too large for a double such as
    // "1e999", and the words "inf" and "nan", which from_chars itself accepts.
    if (r.ec != std::errc() || !std::isfinite(v)) {
        *value = 0;
        return false;
    }
    *value = v;
    return r.ptr == last;
}

// Tells "Save model" which boxes may be read. A hidden box keeps its old text, and reading it
// could refuse a save over a value the user cannot see.
bool LithoBoxShown(const SLithoRowState& rows, int id)
{
    switch (id) {
    case LPIdArcAngle: return rows.shown[LPRowArcAngle];
    case LPIdSphereAngle: return rows.shown[LPRowSphereAngle];
    case LPIdModelDiameter: return rows.shown[LPRowModelDiameter];
    case LPIdTopDiameter: return rows.shown[LPRowTopDiameter];
    case LPIdBottomDiameter: return rows.shown[LPRowBottomDiameter];
    case LPIdModelX: return rows.shown[LPRowModelX];
    case LPIdModelY: return rows.shown[LPRowModelY];
    case LPIdModelZ: return rows.shown[LPRowModelZ];
    case LPIdMinThick:
    case LPIdMaxThick:
    case LPIdResolution: return true;
    case LPIdExpansion: return rows.shown[LPRowExpansion];
    case LPIdExtraSpace: return rows.shown[LPRowExtraSpace];
    case LPIdTolerance: return rows.shown[LPRowTolerance];
    case LPIdBorderSize: return rows.shown[LPRowBorderSize];
    case LPIdBorderThick: return rows.shown[LPRowBorderThick];
    case LPIdBaseLength: return rows.shown[LPRowBaseLength];
    case LPIdBaseThick: return rows.shown[LPRowBaseThick];
    case LPIdSocketDiameter: return rows.shown[LPRowSocketDiameter] && rows.socketDiameterEnabled;
    case LPIdSocketHeight: return rows.shown[LPRowSocketHeight];
    default:
        // Control-point boxes past the current count are hidden, so with a count of 4 only the
        // first four can be reported.
        if (id >= LPIdKnotText && id < LPIdKnotText + 7)
            return rows.shown[LPRowControlPoints] && id - LPIdKnotText < rows.knotRows;
        return false;
    }
}

// Works directly on the caller's record. A refusal in either step leaves the values accepted
// before it in place, whereas a broken rule between values at the end puts the whole record back.
// The show list holds the boxes whose texts the panel must rewrite from the record.
SLithoEntry LithoTextEnter(SLithoParams* p, int id, const std::function<std::string(int)>& text, int photoW,
                           int photoH, const CRect<int>& templateRect)
{
    // The record before the run, kept for three uses: finding the edited boxes, undoing the run,
    // and telling whether the model size changed.
    const SLithoParams before = *p;
    const bool saving = id == LPIdOk;
    // The template flag can be a constant true because LithoBoxShown does not look at the photo
    // state it controls.
    const SLithoRowState rows = LithoRows(before, true);
    // An Enter reads its own box; "Save model" reads every shown box that no longer shows the
    // value in force, as if Enter had been pressed there: it saves what the panel shows.
    auto typed = [&](int box) {
        if (!saving)
            return box == id;
        // The comparison is with the record before the run, not with *p. When an edited X has just
        // changed Z, the Z box still shows the old text; compared with *p it would look edited and
        // would undo the derived Z. The visibility test comes first because LithoFieldOf gives
        // null for ids that are no number boxes.
        SLithoParams shown = before;
        return LithoBoxShown(rows, box) && text(box) != LithoPanelValToStr(*LithoFieldOf(&shown, box));
    };
    SLithoEntry entry;
    // The refused box joins the show list too, so that it returns to the value in force.
    auto refuse = [&](int box, const std::string& message) {
        entry.accepted = false;
        entry.refusedId = box;
        entry.message = message;
        entry.show.push_back(box);
        return entry;
    };

    // Step 1: the entered boxes among the ranged sizes.
    for (int box = LPIdArcAngle; box <= LPIdModelZ; ++box) {
        if (!typed(box))
            continue;
        double v = 0;
        const bool read = LithoReadNumber(text(box), &v);
        const std::string message = LPRefusal(*p, box, v, read);
        if (!message.empty())
            return refuse(box, message);
        *LithoFieldOf(p, box) = v;
        entry.show.push_back(box);
        // For these two shapes the width and height are tied together, so entering one rewrites
        // the other.
        if ((box == LPIdModelX || box == LPIdModelZ) && (p->m_shape == LPFlat || p->m_shape == LPBalloon)) {
            double w = 0, h = 0;
            if (p->m_shape == LPFlat) {
                w = photoW;
                h = photoH;
            } else {
                w = templateRect.right - templateRect.left;
                h = templateRect.bottom - templateRect.top;
            }
            const bool aspect = w > 0 && h > 0;
            if (box == LPIdModelX) {
                // Keeps the proportions of the photo or template: with a photo of 400 by 300, an X
                // of 100 gives Z = 100 * 300 / 400 = 75. Without a usable size the model becomes
                // square.
                p->m_modelZ = aspect ? v * h / w : v;
                entry.show.push_back(LPIdModelZ);
            } else {
                // Z is the last box of the loop, so when a save finds both X and Z edited, the
                // typed Z wins and X is derived again from it.
                p->m_modelX = aspect ? v * w / h : v;
                entry.show.push_back(LPIdModelX);
            }
        }
    }

    // Step 2: the boxes checked for every event, in order.
    for (const SLPCheck& check : kLPChecks) {
        if (check.when == SLPCheck::Entered && !typed(check.id))
            continue;
        if (check.when == SLPCheck::Vase) {
            if (p->m_shape != LPVase)
                continue;
            // All shown control points are read on each run for a vase, not only the entered one;
            // a count of 0 or less reads none.
            for (int k = 0; k < std::min(p->m_knotCount, 7); ++k) {
                const int box = LPIdKnotText + k;
                double v = 0;
                const bool read = LithoReadNumber(text(box), &v);
                const std::string message = LPRefusal(*p, box, v, read);
                if (!message.empty())
                    return refuse(box, message);
                p->m_knotScale[k] = v;
                // The slider of each accepted point has to follow the text, so its index is handed
                // back.
                entry.sliders.push_back(k);
                entry.show.push_back(box);
            }
            continue;
        }
        double v = 0;
        const bool read = LithoReadNumber(text(check.id), &v);
        // The tolerance is taken without asking LPRefusal, so no text in this box can stop the
        // run.
        if (check.id == LPIdTolerance) {
            // Any number is taken; other text shows the value in force again.
            if (read)
                p->m_tolerance = v;
            entry.show.push_back(check.id);
            continue;
        }
        const std::string message = LPRefusal(*p, check.id, v, read);
        if (!message.empty())
            return refuse(check.id, message);
        *LithoFieldOf(p, check.id) = v;
        entry.show.push_back(check.id);
    }

    // Values that hold one by one may break a rule between them (a dark border no longer 5%
    // thicker than a new maximum thickness, a base as thick as the model): the kernels would
    // refuse that record, so nothing of this run is taken and its boxes show the values in force.
    if (IsValidLithoParams(before) && !IsValidLithoParams(*p)) {
        entry.accepted = false;
        // After a save several boxes may have changed together, so no single one is named and -1
        // is returned.
        entry.refusedId = saving ? -1 : id;
        entry.message = LithoBrokenRule(*p);
        *p = before;
        return entry;
    }
    // A save has no entered box to go by, so the values themselves are compared. An Enter in one
    // of the three size boxes asks for the balloon's recalculation even when the number stayed the
    // same.
    const bool sized = p->m_modelX != before.m_modelX || p->m_modelZ != before.m_modelZ ||
                       p->m_resolution != before.m_resolution;
    entry.recalcBalloon = p->m_shape == LPBalloon &&
                          (id == LPIdModelX || id == LPIdModelZ || id == LPIdResolution || (saving && sized));
    return entry;
}

// Rounds to the nearest unit of 1024: 1536 bytes give "2 KB". The unit is chosen before rounding,
// so 1048575 bytes still read "1024 KB".
std::string LithoFileSizeLabel(long long n)
{
    char text[64];
    if (n <= 1023)
        std::snprintf(text, sizeof text, "%lld B", n);
    else if (n <= 1048575)
        std::snprintf(text, sizeof text, "%d KB", static_cast<int>(double(n) * 0.0009765625 + 0.5));
    else
        std::snprintf(text, sizeof text, "%lld MB", static_cast<long long>(double(n) * (1.0 / 1048576.0) + 0.5));
    return text;
}

// Intensity 4 is neutral and each step changes the brightness by a tenth: 0 gives 0.6 and 8 gives
// 1.4.
double LithoIntensityFactor(int intensity)
{
    return 1 + 0.1 * (intensity - 4);
}

// Scales from the backup, never from the colours now in the document, so repeated changes do not
// add up and colours cut off at 255 come back when the intensity is lowered. Returns the figures
// it wrote, which RecolourLithoScene takes as its list.
std::vector<int> ApplyLithoIntensity(CNebFile* doc, const std::vector<std::vector<SColor>>& backup, int intensity)
{
    std::vector<int> changed;
    const double factor = LithoIntensityFactor(intensity);
    auto scale = [factor](unsigned char c) {
        // The product is cut to a whole number and held at 255, or it would wrap round in the
        // byte: 200 at a factor of 1.4 is 280 and becomes 255.
        return static_cast<unsigned char>(std::min(static_cast<int>(c * factor), 255));
    };
    const int count = std::min(doc->NebCount(), static_cast<int>(backup.size()));
    for (int i = 0; i < count; ++i) {
        const std::vector<SColor>& from = backup[size_t(i)];
        const int64_t bytes = doc->CByteSize(i);
        // Skips a figure without a backup or whose colour block is not exactly three bytes per
        // saved colour; writing to it would run past its block or leave part of it unscaled.
        if (from.empty() || bytes != static_cast<int64_t>(from.size()) * 3)
            continue;
        SColor* to = reinterpret_cast<SColor*>(doc->CPtr(i));
        // At the neutral setting the factor is exactly 1, so a plain copy gives the same result as
        // the loop.
        if (intensity == 4) {
            std::memcpy(to, from.data(), from.size() * sizeof(SColor));
        } else {
            for (size_t k = 0; k < from.size(); ++k)
                to[k] = SColor{scale(from[k].r), scale(from[k].g), scale(from[k].b)};
        }
        changed.push_back(i);
    }
    return changed;
}

// Refreshes the colours of existing shapes without rebuilding the scene. It relies on child i of
// the axis showing figure i. On false the shapes earlier in the list may already have their new
// colours, so the caller must not take the scene for unchanged.
bool RecolourLithoScene(CAxis* axis, const CNebFile& doc, const std::vector<int>& figures)
{
    if (axis->GetChildCount() != doc.NebCount())
        return false;
    for (int i : figures) {
        auto* shape = dynamic_cast<CglShape*>(axis->GetChild(i));
        if (!shape || !shape->ReadColors(i, doc))
            return false;
    }
    return true;
}

// Chooses the drawing routine by shape. Some routines also receive the document, while the
// revolved, sphere, spiral and balloon ones work through the buffers alone; only the spiral
// reports an arc length. An unknown shape leaves the buffers as cleared.
void RunLithoKernel(SLithoParams* p, SLithoInput* in, CNebFile* doc, SLithoBuffers* out, const SLithoReport& report,
                    std::string* arcLength)
{
    out->Clear();
    switch (p->m_shape) {
    case LPFlat: DrawFlat(p, in->photos, doc, out, report); break;
    case LPArc: DrawArc(*p, in->photos, doc, out, report); break;
    case LPRectangle: DrawRect(*p, in->photos, doc, out, report); break;
    case LPHexagon: DrawPoly(*p, 6, in->photos, doc, out, report); break;
    case LPOctagon: DrawPoly(*p, 8, in->photos, doc, out, report); break;
    case LPDodecagon: DrawPoly(*p, 12, in->photos, doc, out, report); break;
    case LPCylinder:
    case LPCone:
    case LPVase: DrawRevo(*p, in->photos, out, report); break;
    case LPSphere: DrawSphere(*p, in->photos, &in->sphere, out, report); break;
    case LPSpiral: DrawSpiral(*p, in->photos, arcLength, out, report); break;
    case LPBalloon:
        // Without a profile there is nothing to draw yet: no template, or none computed.
        if (!in->balloon.m_blnTriangles.empty())
            DrawBln(*p, in->balloon, out, report);
        break;
    default: break;
    }
}

// Writes its outcome into built and leaves the shown document and the scene alone, so a cancelled
// build costs nothing that is on screen. Exceptions derived from std::exception become flags or
// text for ShowLithoModel to pass on.
void BuildLithoModel(SLithoParams* p, SLithoInput* in, const SLithoReport& report, SLithoBuilt* built)
{
    SLithoBuffers buffers;
    try {
        RunLithoKernel(p, in, &built->doc, &buffers, report, &built->arcLength);
    } catch (const SLithoStopped&) {
        built->cancelled = true;
        // Leaves before AddObject, so a half-made model is not added.
        return;
    } catch (const std::bad_alloc&) {
        // Must stand before the std::exception handler, which would otherwise catch it as well and
        // report it as a general failure.
        built->memoryFailure = true;
        // Replacing the buffers drops the partial geometry, which the test below would otherwise
        // add as a model.
        buffers = SLithoBuffers();
    } catch (const std::exception& e) {
        built->failure = e.what();
        buffers = SLithoBuffers();
    }
    // Empty buffers are no error: a balloon without a computed profile ends here with added left
    // as it was.
    if (!buffers.Empty()) {
        if (!AddObject(&built->doc, &buffers, "LP_Model", p->m_backlight)) {
            built->stopped = true;
            return;
        }
        built->added = true;
    }
}

// The order matters: settings, colour backup, intensity, scene, slant and then the size. Both
// synScene and step may be empty; without synScene the axis is updated directly.
SLithoDrawn ShowLithoModel(const SLithoParams& p, SLithoBuilt* built, CNebFile* doc, CAxis* axis,
                           std::vector<std::vector<SColor>>* backup, const std::function<void()>& synScene,
                           const std::function<void(double)>& step)
{
    auto stage = [&](double done) {
        if (step)
            step(done);
    };
    SLithoDrawn drawn;
    drawn.memoryFailure = built->memoryFailure;
    drawn.failure = built->failure;
    drawn.arcLength = built->arcLength;
    // Returns before the swap, so the old figures, colours and view stay as they are after a
    // cancelled build.
    if (built->cancelled) {
        drawn.cancelled = true;
        return drawn;
    }
    // The new figures come in with the view settings of the old ones (a document without
    // figures takes only those), which go.
    CNebFile kept;
    // The settings must be copied before the swap, while doc still holds the old figures.
    kept.CopySetting(*doc);
    doc->Swap(built->doc);
    // After the swap this holds the old figures, which are released here.
    built->doc.Clear(true);
    if (built->stopped) {
        drawn.stopped = true;
        return drawn;
    }
    drawn.added = built->added;
    doc->CopySetting(kept);
    CSharedInfo& shared = doc->GetSharedInfo();
    // Set after the old settings have been copied back, so these values win over whatever the copy
    // brought.
    shared.bOrthoProj = false;
    shared.bFixedAspect = true;
    shared.bLighting = true;
    for (int a = 0; a < 3; ++a)
        doc->EnableAutoLimit(a, true);

    // The backup has to be taken while the colours are still unscaled. Taken after the next line,
    // it would hold scaled colours and each later intensity change would multiply them again.
    BackupColor(doc, backup);
    ApplyLithoIntensity(doc, *backup, p.m_backlightIntensity);
    stage(0.1);
    // The scene is updated only after the colours are scaled, so it picks up the brightness in
    // force.
    if (synScene)
        synScene();
    else
        axis->SynNebFile(doc);
    stage(0.6);

    if (p.m_shape == LPFlat && p.m_slant > 0) {
        // The slant is held in degrees and the rotation is given in radians with the sign turned:
        // 90 becomes -pi/2. It comes after the scene update because it acts on the axis that has
        // just been filled.
        axis->Rotate(-p.m_slant * std::numbers::pi / 180, 0, 0, CPt3D<float>(0, 0, 0), doc, 0);
        drawn.slanted = true;
    }
    stage(1);
    // Measured last, when the axis holds the new shapes; any earlier it would describe the
    // previous model.
    drawn.stlBytes = axis->GetSTLFileSize();
    return drawn;
}

SLithoDrawn DrawLithoPreview(SLithoParams* p, SLithoInput* in, CNebFile* doc, CAxis* axis,
                             const std::wstring& settingPath, std::vector<std::vector<SColor>>* backup,
                             const std::function<void()>& synScene, const SLithoReport& report)
{
    // The settings are saved before the build, so they are kept even when the build fails or is
    // cancelled. An empty path skips the saving.
    if (!settingPath.empty())
        SaveLithoSetting(settingPath, *p);
    SLithoBuilt built;
    BuildLithoModel(p, in, report, &built);
    return ShowLithoModel(*p, &built, doc, axis, backup, synScene, nullptr);
}

// Estimates the vertices from surface area and resolution without building anything. A rectangle
// with X, Y and Z of 100 has an area of 2 * 200 * 100 = 40000; at resolution 0.5 that is 160000
// cells. A photo of 400 by 300 limits them to 120000, so the result is 240000.
double LithoVertexEstimate(const SLithoParams& p, const std::vector<CFltImg>& photos)
{
    double pixels = 0, aspect = 1;
    for (const CFltImg& photo : photos)
        if (photo.Width() > 0 && photo.Height() > 0) {
            // The first photo with a size sets the aspect, while the pixels of all photos are
            // added up.
            if (pixels == 0)
                aspect = double(photo.Width()) / photo.Height();
            pixels += double(photo.Width()) * photo.Height();
        }
    const double pi = std::numbers::pi, Z = p.m_modelZ, X = p.m_modelX, D = p.m_modelDiameter;
    double area = Z * Z * aspect;   // flat, arc, spiral: the photo's aspect at the model's height
    switch (p.m_shape) {
    case LPRectangle: area = 2 * (X + p.m_modelY) * Z; break;
    case LPHexagon: area = 6 * X * Z; break;
    case LPOctagon: area = 8 * X * Z; break;
    case LPDodecagon: area = 12 * X * Z; break;
    case LPCylinder:
    case LPVase: area = pi * D * Z; break;
    // The mean of the two diameters gives the average circumference, and the model height stands
    // in for the slanted side.
    case LPCone: area = pi * (p.m_topDiameter + p.m_bottomDiameter) / 2 * Z; break;
    case LPSphere: area = pi * D * D / 2; break;
    case LPBalloon: area = pi * X * Z; break;
    default: break;
    }
    // One cell covers a square with the resolution as its side; a resolution of 0 or less counts
    // as no cells instead of dividing by zero.
    const double grid = p.m_resolution > 0 ? area / (p.m_resolution * p.m_resolution) : 0;
    // A relief has no more cells than its photos have pixels; a quad strip sends two vertices a cell.
    const double cells = pixels > 0 ? std::min(grid, pixels) : std::min(grid, 1e4);
    // The result is at least 1, so a caller can divide by it.
    return std::max(2 * cells, 1.0);
}

// ---- export ----

std::wstring LithoShapeTag(int shape)
{
    // The order must match the shape values, as must the names in LithoReport; the clamp keeps a
    // value outside 0 to 11 within the table.
    static const wchar_t* const tags[12] = {L"_LP_Flat_", L"_LP_Arc_",  L"_LP_Rect_",   L"_LP_Hex_",
                                            L"_LP_Oct_",  L"_LP_Dodec_", L"_LP_Cyl_",   L"_LP_Cone_",
                                            L"_LP_Vase_", L"_LP_Sphere_", L"_LP_Spiral_", L"_LP_Balloon_"};
    return tags[std::clamp(shape, 0, 11)];
}

// Without this a photo name containing a separator would be read as a path and lead to another
// folder. Other characters pass unchanged.
std::wstring LithoSafeName(const std::wstring& name)
{
    std::wstring safe = name;
    for (wchar_t& c : safe)
        if (c == L'/' || c == L'\\' || c == L':')
            c = L'-';
    return safe;
}

// A photo named "a:b", shape 0 and the time 9:05:07 give "a-b_LP_Flat_09-05-07". Hyphens part the
// time because Windows does not allow colons in file names.
std::wstring LithoFolderName(const std::wstring& photoName, int shape, int hour, int minute, int second)
{
    wchar_t time[16];
    std::swprintf(time, 16, L"%02d-%02d-%02d", hour, minute, second);
    return LithoSafeName(photoName) + LithoShapeTag(shape) + time;
}

// Tries base, then base_2 up to base_999, and returns the path of the folder it created itself,
// never one that was already there. An empty result means that creation failed or all names were
// taken.
std::wstring MakeLithoFolder(const std::wstring& parent, const std::wstring& base)
{
    namespace fs = std::filesystem;
    for (int n = 1; n < 1000; ++n) {
        const std::wstring name = n == 1 ? base : base + L"_" + std::to_wstring(n);
        const fs::path folder = PathFromWide(parent) / PathFromWide(name);
        std::error_code ec;
        // symlink_status looks at a link itself, so a link whose target is gone still counts as a
        // taken name.
        if (fs::exists(fs::symlink_status(folder, ec)))
            continue;
        // create_directory reports false without an error when the name was taken meanwhile.
        if (fs::create_directory(folder, ec))
            return WideFromPath(folder);
        // A real error ends the search, since another number would not help: create_directory does
        // not make a missing parent, for example.
        if (ec)
            return std::wstring();
    }
    return std::wstring();
}

// The photo "cat" and the object "LP_Model" give "cat_LP_Model.stl"; without a photo name the
// object's name stands alone.
std::wstring LithoObjectFileName(const std::wstring& photoName, const std::string& objectName)
{
    const std::wstring object = LithoSafeName(Utf8ToWide(objectName));
    return (photoName.empty() ? object : LithoSafeName(photoName) + L"_" + object) + L".stl";
}

std::wstring LithoAllInOneName(const std::wstring& photoName)
{
    return photoName.empty() ? std::wstring(L"AllInOne.stl") : LithoSafeName(photoName) + L"_AllInOne.stl";
}

std::wstring LithoReportName(const std::wstring& photoName)
{
    return LithoSafeName(photoName) + L"_Setting.txt";
}

// Lists the settings whatever the shape, including those that do not affect it. Numbers go through
// the stream's default format of six significant digits, so the text is for reading and not an
// exact copy of the record.
std::string LithoReport(const SLithoParams& p)
{
    static const char* const shapes[12] = {"Flat",      "Arc",      "Rectangle", "Hexagon", "Octagon", "Dodecagon",
                                           "Cylinder",  "Cone",     "Vase",      "Sphere",  "Spiral",  "Balloon"};
    auto yes = [](bool b) { return b ? "Yes" : "No"; };
    std::ostringstream os;
    os << ">>>>>> Lithophane settings <<<<<<\n";
    os << "Shape: " << shapes[std::clamp(p.m_shape, 0, 11)] << "\n";
    os << (p.m_positive ? "Positive" : "Negative") << "\n";
    os << (p.m_upright ? "Upright" : "Inverted") << "\n";
    os << (p.m_exterior ? "Exterior" : "Interior") << "\n";
    os << (p.m_fixedAspect ? "Fixed aspect ratio" : "Stretch aspect ratio") << "\n";
    os << "Alignment:            " << (p.m_align == 0 ? "Top" : p.m_align == 1 ? "Center" : "Bottom") << "\n";
    os << "Top offset:           " << p.m_topOffset << "\n";
    os << "Bottom offset:        " << p.m_bottomOffset << "\n";
    os << "Arc angle:            " << p.m_arcAngle << "\n";
    os << "Sphere angle:         " << p.m_sphereAngle << "\n";
    os << "Model diameter:       " << p.m_modelDiameter << "\n";
    os << "Cone top    diameter: " << p.m_topDiameter << "\n";
    os << "Cone bottom diameter: " << p.m_bottomDiameter << "\n";
    os << "Model X size:         " << p.m_modelX << "\n";
    os << "Model Y size:         " << p.m_modelY << "\n";
    os << "Model Z size:         " << p.m_modelZ << "\n";
    os << "Minimum thickness:    " << p.m_minThick << "\n";
    os << "Maximum thickness:    " << p.m_maxThick << "\n";
    os << "Resolution:           " << p.m_resolution << "\n";
    os << "Slant angle:          " << p.m_slant << "\n";
    os << "Expansion:            " << p.m_expansion << "\n";
    os << "Extra space:          " << p.m_extraSpace << "\n";
    os << (p.m_oneBody ? "One body" : "Assembly") << "\n";
    os << "Pillar:           " << yes(p.m_pillar) << "\n";
    os << "Tolerance:        " << p.m_tolerance << "\n";
    os << "Control points:   " << p.m_knotCount << "\n";
    os << "Border:           " << (p.m_brightBorder ? "Bright" : "Dark") << "\n";
    os << "Border size:      " << p.m_borderSize << "\n";
    os << "Border thickness: " << p.m_borderThick << "\n";
    os << "Base length:      " << p.m_baseLength << "\n";
    os << "Base thickness:   " << p.m_baseThick << "\n";
    os << "Vase base:        " << (p.m_solidBase ? "Solid" : "Hollow") << "\n";
    os << "Socket Type:      " << (p.m_socketType == 0 ? "O" : "U") << "\n";
    os << "Socket diameter:  " << p.m_socketDiameter << "\n";
    os << "Socket height:    " << p.m_socketHeight << "\n";
    os << "Hanger:           " << yes(p.m_hanger) << "\n";
    os << "Support:          " << yes(p.m_support) << "\n";
    os << "Back light:       " << yes(p.m_backlight) << "\n";
    os << "Intensity:        " << p.m_backlightIntensity << "\n";
    // The casts make the stream print numbers; bytes of a character type would come out as
    // characters.
    os << "Color (RGB):      " << int(p.m_backlightColor.r) << " " << int(p.m_backlightColor.g) << " "
       << int(p.m_backlightColor.b) << "\n";
    return os.str();
}

bool SaveLithoReport(const std::wstring& folder, const std::wstring& photoName, const SLithoParams& p)
{
    const std::filesystem::path path = PathFromWide(folder) / PathFromWide(LithoReportName(photoName));
    // The whole text is composed before the file is opened, so the callback only has to write it.
    const std::string report = LithoReport(p);
    return ReplaceFile(WideFromPath(path).c_str(), "SaveLithoReport", [&report](std::ostream& out) {
        out << report;
        return true;
    });
}

// Estimates the space of the files WriteLithoExport writes, so a file added there should be
// counted here too.
long long LithoExportBytes(const CNebFile& doc, const CAxis& axis)
{
    long long bytes = 4096;   // the figure text and the report
    const int objects = axis.GetChildCount();
    // A triangle takes 50 bytes in a binary STL: 1000 triangles add 50080 bytes.
    for (int i = 0; i < objects; ++i)
        bytes += 80 + 50 * axis.GetChild(i)->GetNumTri();
    // The same limit of two objects as in WriteLithoExport, where a single object gets no joint
    // file.
    if (objects >= 2)
        bytes += axis.GetSTLFileSize();
    for (int i = 0; i < doc.NebCount(); ++i)
        bytes += 48 + doc.DataByteSize(i);
    return bytes;
}

// Writes the files in a fixed order and sorts their paths into written and failed. Cancelling ends
// the export at once, but the files already written stay and remain listed.
SLithoWritten WriteLithoExport(CNebFile* doc, CAxis* axis, const SLithoParams& p, const std::wstring& photoName,
                               const std::wstring& folder, const SLithoExportHooks& hooks)
{
    SLithoWritten out;
    // The hook is optional; without it the export cannot be cancelled.
    auto cancelled = [&] { return hooks.cancelled && hooks.cancelled(); };
    // Writes one file; false once the export is stopped (the file under way is not kept then).
    auto write = [&](const std::wstring& path, const std::function<bool()>& save) {
        if (cancelled()) {
            out.stopped = true;
            return false;
        }
        if (hooks.starting)
            hooks.starting(path);
        if (save()) {
            out.written.push_back(path);
        } else if (cancelled()) {
            out.stopped = true;   // the watch of the writes stopped it: nothing of it is left
            return false;
        } else {
            out.failed.push_back(path);
        }
        return true;
    };
    const int objects = axis->GetChildCount();
    for (int i = 0; i < objects; ++i) {
        // The document's selection follows the object being written and is not put back
        // afterwards.
        if (i < doc->NebCount())
            doc->SetSel(i);
        // An axis child beyond the document's figures has no name of its own and takes the general
        // one.
        const std::string name = i < doc->NebCount() ? doc->GetNebName(i) : std::string("LP_Model");
        const std::wstring path =
            WideFromPath(PathFromWide(folder) / PathFromWide(LithoObjectFileName(photoName, name)));
        if (!write(path, [&] { return axis->GetChild(i)->SaveSTL(path.c_str()); }))
            return out;
    }
    if (objects >= 2) {
        const std::wstring path = WideFromPath(PathFromWide(folder) / PathFromWide(LithoAllInOneName(photoName)));
        if (!write(path, [&] { return axis->SaveSTL(path.c_str()); }))
            return out;
    }
    const std::wstring figure = WideFromPath(PathFromWide(folder) / "Wexlo_Model.nbs");
    // Without a saveFigure hook the figure file is listed as failed instead of being passed over
    // silently.
    if (!write(figure, [&] { return hooks.saveFigure && hooks.saveFigure(figure); }))
        return out;
    const std::wstring report = WideFromPath(PathFromWide(folder) / PathFromWide(LithoReportName(photoName)));
    // The result can be ignored because nothing follows; a stop is already recorded in out.
    write(report, [&] { return SaveLithoReport(folder, photoName, p); });
    return out;
}
