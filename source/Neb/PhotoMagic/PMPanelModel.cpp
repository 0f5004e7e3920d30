/*
 * Keeps the parameters, texts and computed objects behind the photo-magic panel and takes them
 * from typed box to saved folder. PMTextEnter picks a reader by the current method; it checks the
 * boxes through SPMEnterIO, stores what passes and requests a calculation through io.calc. Calc
 * fills the object of one method, Preview draws that object into the document and rebuilds the
 * scene, and SaveFolder writes from the scene, the document and the stored objects. A save
 * therefore relies on an earlier Preview, and Preview on an earlier Calc for the methods that
 * HasResult checks.
 */
#include "Neb/PhotoMagic/PMPanelModel.h"

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <locale.h>
#include <new>
#include <stdexcept>
#include <system_error>

#include <wx/translation.h>

#include "Figure/NebFile.h"
#include "Foundation/Report.h"
#include "Foundation/SmallFunctions.h"
#include "Scene/Axis.h"

using namespace QOR;

namespace {

// strtod in the C locale, whatever locale the program runs in.
double PMStrtodC(const char* text, char** end)
{
    // Created at the first call and kept for the life of the program. Under a locale with a
    // decimal comma, plain strtod would stop at the point and read "1.5" as 1.
    static const locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", locale_t(0));
    return strtod_l(text, end, cLocale);
}

// Gives the index of the first character that is neither a space nor a tab, or the text's size
// when there is none.
size_t PMSkipBlanks(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    return i;
}

enum class EPMRule { Positive, NonNegative, NonPositive };

bool PMRuleHolds(EPMRule rule, double v)
{
    switch (rule) {
    case EPMRule::Positive: return v > 0;
    case EPMRule::NonNegative: return v >= 0;
    case EPMRule::NonPositive: return v <= 0;
    }
    return false;
}

// Reads one box of a pass: a number that keeps the rule is stored; otherwise the message box,
// the box shows the value in force and the pass ends (false).
bool PMTake(const SPMEnterIO& io, int id, double* field, EPMRule rule, const char* message)
{
    double v = 0;
    if (PMParseNumber(io.text(id), &v) && PMRuleHolds(rule, v)) {
        *field = v;
        return true;
    }
    io.refuse(message);
    // After the message the box goes back to the stored number: typing -3 over a valid 2 shows 2
    // again.
    io.show(id, *field);
    return false;
}

// A box read without a rule: a number is stored, any other text shows the value in force again.
void PMTakeAny(const SPMEnterIO& io, int id, double* field)
{
    double v = 0;
    if (PMParseNumber(io.text(id), &v))
        *field = v;
    else
        io.show(id, *field);
}

// A box compared with another value: valid when the number keeps the rule and the order; the
// message is picked by the number the text starts with (a text without one gets the first).
bool PMTakeOrdered(const SPMEnterIO& io, int id, double* field, bool valid, double v, bool leading,
                   bool firstWhenLeading, const char* first, const char* second)
{
    // The caller has already worked out valid, and v is used only when it is true, so a value left
    // over from an earlier parse cannot be stored.
    if (valid) {
        *field = v;
        return true;
    }
    // Typing 5 as the minimum while the maximum is 4 has a positive leading number and gets the
    // second message; "abc" has no number and gets the first.
    io.refuse(!leading || firstWhenLeading ? first : second);
    io.show(id, *field);
    return false;
}

bool PMEnterBalloon(SPMParams* p, int id, const SPMEnterIO& io)
{
    if (id == PMIdBalMX) {
        if (!PMTake(io, id, &p->m_balMX, EPMRule::Positive, wxTRANSLATE("Model size X must be > 0.")))
            return false;
        const SPMExtent e = io.extent();
        // Keeps the proportions of the computed object: with an extent of 200 by 100, a size X of
        // 80 sets size Z to 40. Without an object the other size stays as it is.
        if (e.known && e.x > 0) {
            p->m_balMZ = p->m_balMX * e.y / e.x;
            io.show(PMIdBalMZ, p->m_balMZ);
        }
    }
    else if (id == PMIdBalMZ) {
        if (!PMTake(io, id, &p->m_balMZ, EPMRule::Positive, wxTRANSLATE("Model size Z must be > 0.")))
            return false;
        const SPMExtent e = io.extent();
        if (e.known && e.y > 0) {
            p->m_balMX = p->m_balMZ * e.x / e.y;
            io.show(PMIdBalMX, p->m_balMX);
        }
    }
    else if (id == PMIdBalEX) {
        if (!PMTake(io, id, &p->m_balEX, EPMRule::Positive, wxTRANSLATE("Expansion must be > 0.")))
            return false;
    }
    // The resolution is read on every entry, whichever box was entered, and before the calculation
    // is requested. A refused resolution therefore also prevents the recalculation after a new
    // size.
    if (!PMTake(io, PMIdReso, &p->m_reso, EPMRule::Positive, wxTRANSLATE("Resolution must be > 0.")))
        return false;
    // The expansion is not in this list, so entering it stores the number and leaves the computed
    // balloon as it is.
    if (id == PMIdBalMX || id == PMIdBalMZ || id == PMIdReso)
        io.calc(EPMCalc::Balloon);
    return true;
}

bool PMEnterCutter(SPMParams* p, int id, const SPMEnterIO& io)
{
    // The outline follows the new text before the number boxes are looked at, so a refused number
    // does not hold it back.
    if (id == PMIdCutText)
        io.calc(EPMCalc::Cutter);
    // The walls are saved before the loop because PMTake writes each accepted number into its
    // field at once, and the order of the three can be tested only after all of them are read.
    const double walls[3] = {p->m_cutBL, p->m_cutWT, p->m_cutBW};
    struct SBox { int id; double* field; const char* message; };
    const SBox boxes[] = {
        {PMIdCutW, &p->m_cutW, wxTRANSLATE("Width in X must be > 0.")},
        {PMIdCutD, &p->m_cutD, wxTRANSLATE("Depth in Z must be > 0.")},
        {PMIdCutID, &p->m_cutID, wxTRANSLATE("Inner depth must be > 0.")},
        {PMIdCutIC, &p->m_cutIC, wxTRANSLATE("Inner clearance must be > 0.")},
        {PMIdCutBL, &p->m_cutBL, wxTRANSLATE("Blade wall must be > 0.")},
        {PMIdCutWT, &p->m_cutWT, wxTRANSLATE("Cutter wall must be > 0.")},
        {PMIdCutBW, &p->m_cutBW, wxTRANSLATE("Base wall must be > 0.")},
        {PMIdCutBT, &p->m_cutBT, wxTRANSLATE("Base thickness must be > 0.")},
    };
    for (const SBox& b : boxes)
        if (!PMTake(io, b.id, b.field, EPMRule::Positive, b.message))
            return false;
    // The order is strict, blade < cutter < base, and the first broken pair gives the message: 1,
    // 1, 2 fails on blade against cutter.
    const char* order = p->m_cutBL >= p->m_cutWT   ? wxTRANSLATE("Blade wall must be < Cutter wall.")
                        : p->m_cutWT >= p->m_cutBW ? wxTRANSLATE("Cutter wall must be < Base wall.")
                                                   : nullptr;
    if (!order)
        return true;
    // The walls that do not nest never stay in the model: a later redraw would build them.
    io.refuse(order);
    // All three return together: with 1, 2, 3 in force, a blade wall of 4 fails 4 < 2 and the
    // boxes show 1, 2, 3 again.
    p->m_cutBL = walls[0];
    p->m_cutWT = walls[1];
    p->m_cutBW = walls[2];
    io.show(PMIdCutBL, p->m_cutBL);
    io.show(PMIdCutWT, p->m_cutWT);
    io.show(PMIdCutBW, p->m_cutBW);
    return false;
}

bool PMEnterExtrusion(SPMParams* p, int id, const SPMEnterIO& io)
{
    // Unlike the cutter, only the entered box is read here, and after it the keychain hole. The
    // sizes, the elevation and the expansion request no calculation; the drawing stage receives
    // them with the parameters.
    switch (id) {
    case PMIdExtText:
        io.calc(EPMCalc::ExtrusionRetrace);
        break;
    case PMIdExtMX: {
        if (!PMTake(io, id, &p->m_extMX, EPMRule::Positive, wxTRANSLATE("Model size X must be > 0.")))
            return false;
        const SPMExtent e = io.extent();
        if (e.known && e.x > 0) {
            p->m_extMY = p->m_extMX * e.y / e.x;
            io.show(PMIdExtMY, p->m_extMY);
        }
        break;
    }
    case PMIdExtMY: {
        if (!PMTake(io, id, &p->m_extMY, EPMRule::Positive, wxTRANSLATE("Model size Y must be > 0.")))
            return false;
        const SPMExtent e = io.extent();
        if (e.known && e.y > 0) {
            p->m_extMX = p->m_extMY * e.x / e.y;
            io.show(PMIdExtMX, p->m_extMX);
        }
        break;
    }
    case PMIdExtMZ:
        if (!PMTake(io, id, &p->m_extMZ, EPMRule::Positive, wxTRANSLATE("Model size Z must be > 0.")))
            return false;
        break;
    case PMIdExtEL:
        if (!PMTake(io, id, &p->m_extEL, EPMRule::NonNegative, wxTRANSLATE("Elevation must be >= 0.")))
            return false;
        break;
    case PMIdExtEX:
        if (!PMTake(io, id, &p->m_extEX, EPMRule::Positive, wxTRANSLATE("Expansion must be > 0.")))
            return false;
        break;
    case PMIdExtBT:
        if (!PMTake(io, id, &p->m_extBT, EPMRule::NonNegative, wxTRANSLATE("Base thickness must be >= 0.")))
            return false;
        // A new base thickness needs only a rebuild, which starts from the outlines already
        // traced, so the photo or text is not traced again.
        io.calc(EPMCalc::ExtrusionRebuild);
        break;
    default:
        break;
    }
    // Read after every entry, including a text change, so a bad hole size is reported whichever
    // box was entered.
    return PMTake(io, PMIdExtKH, &p->m_extKH, EPMRule::NonNegative, wxTRANSLATE("Keychain hole must be >= 0."));
}

bool PMEnterMorphing(SPMParams* p, int id, const SPMEnterIO& io)
{
    double* size[3] = {&p->m_morMX, &p->m_morMY, &p->m_morMZ};
    const char* messages[3] = {wxTRANSLATE("Model size X must be > 0."), wxTRANSLATE("Model size Y must be > 0."),
                               wxTRANSLATE("Model size Z must be > 0.")};
    if (id == PMIdMorText1 || id == PMIdMorText2) {
        io.calc(EPMCalc::Morphing);
    }
    else if (id >= PMIdMorMX && id <= PMIdMorMZ) {
        // The id difference is the axis index, so the ids of the X, Y and Z sizes must stay
        // consecutive in that order, also for the show call below.
        const int a = id - PMIdMorMX;
        if (!PMTake(io, id, size[a], EPMRule::Positive, messages[a]))
            return false;
        const SPMExtent e = io.extent();
        const double ext[3] = {e.x, e.y, e.z};
        // The other two sizes follow in proportion: with extents 100, 50, 25 a size Y of 20 gives
        // X = 40 and Z = 10. An extent of 0 on the entered axis would divide by zero and is
        // skipped.
        if (e.known && ext[a] > 0)
            for (int b = 0; b < 3; ++b)
                if (b != a) {
                    *size[b] = *size[a] * ext[b] / ext[a];
                    io.show(PMIdMorMX + b, *size[b]);
                }
    }
    else if (id == PMIdMorBT) {
        if (!PMTake(io, id, &p->m_morBT, EPMRule::NonNegative, wxTRANSLATE("Base thickness must be >= 0.")))
            return false;
    }
    return true;
}

bool PMEnterPainting(SPMParams* p, int id, const SPMEnterIO& io)
{
    struct SBox { int id; double* field; const char* message; };
    const SBox boxes[] = {
        {PMIdPatMX, &p->m_patMX, wxTRANSLATE("Model size X must be > 0.")},
        {PMIdPatMY, &p->m_patMY, wxTRANSLATE("Model size Y must be > 0.")},
        {PMIdPatPS, &p->m_patPS, wxTRANSLATE("Pixel size must be > 0.")},
        {PMIdPatCL, &p->m_patCL, wxTRANSLATE("Color layer must be > 0.")},
        {PMIdPatBT, &p->m_patBT, wxTRANSLATE("Base thickness must be > 0.")},
        {PMIdPatBS, &p->m_patBS, wxTRANSLATE("Border size must be > 0.")},
    };
    for (const SBox& b : boxes) {
        // Only the box that was entered is read; unlike in the cutter, the others keep their
        // stored numbers until their own turn.
        if (b.id != id)
            continue;
        if (!PMTake(io, id, b.field, EPMRule::Positive, b.message))
            return false;
        const SPMExtent e = io.extent();
        if (id == PMIdPatMX && e.known && e.x > 0) {
            p->m_patMY = p->m_patMX * e.y / e.x;
            io.show(PMIdPatMY, p->m_patMY);
        }
        else if (id == PMIdPatMY && e.known && e.y > 0) {
            p->m_patMX = p->m_patMY * e.x / e.y;
            io.show(PMIdPatMX, p->m_patMX);
        }
    }
    // Zero or a negative number is accepted here and read on every entry, while the pillar and the
    // puzzle take the tolerance without a sign rule.
    if (!PMTake(io, PMIdTol, &p->m_tol, EPMRule::NonPositive, wxTRANSLATE("Tolerance must be <= 0.")))
        return false;
    // Only the model sizes and the pixel size change the computed painting. Layer, base and border
    // values are stored without a new calculation.
    if (id == PMIdPatMX || id == PMIdPatMY || id == PMIdPatPS)
        io.calc(EPMCalc::Painting);
    return true;
}

bool PMEnterPillar(SPMParams* p, const SPMEnterIO& io)
{
    struct SBox { int id; double* field; EPMRule rule; const char* message; };
    const SBox boxes[] = {
        {PMIdPilW, &p->m_pilW, EPMRule::Positive, wxTRANSLATE("Width in X must be > 0.")},
        {PMIdPilH, &p->m_pilH, EPMRule::Positive, wxTRANSLATE("Height in Z must be > 0.")},
        {PMIdPilT, &p->m_pilT, EPMRule::Positive, wxTRANSLATE("Thickness must be > 0.")},
        {PMIdPilD, &p->m_pilD, EPMRule::Positive, wxTRANSLATE("Depth must be > 0.")},
        {PMIdPilCH, &p->m_pilCH, EPMRule::NonNegative, wxTRANSLATE("Cap height must be >= 0.")},
        {PMIdPilBH, &p->m_pilBH, EPMRule::NonNegative, wxTRANSLATE("Base height must be >= 0.")},
    };
    // The entered id is not passed in, so every box is read in table order, and the first refusal
    // ends the pass. No calculation is requested, because the pillar is made from the photo at
    // drawing time.
    for (const SBox& b : boxes)
        if (!PMTake(io, b.id, b.field, b.rule, b.message))
            return false;
    // Text that is no number shows the stored tolerance again without a message, and the pass
    // still succeeds.
    PMTakeAny(io, PMIdTol, &p->m_tol);
    return true;
}

bool PMEnterPuzzle(SPMParams* p, int id, const SPMEnterIO& io)
{
    if (id == PMIdPuzMX || id == PMIdPuzMY) {
        const bool isX = id == PMIdPuzMX;
        if (!PMTake(io, id, isX ? &p->m_puzMX : &p->m_puzMY, EPMRule::Positive,
                    isX ? wxTRANSLATE("Model size X must be > 0.") : wxTRANSLATE("Model size Y must be > 0.")))
            return false;
        const SPMExtent e = io.extent();
        // Both extents must be positive, since either one may be the divisor, depending on which
        // box was entered.
        if (e.known && e.x > 0 && e.y > 0) {
            if (isX) {
                p->m_puzMY = p->m_puzMX * e.y / e.x;
                io.show(PMIdPuzMY, p->m_puzMY);
            }
            else {
                p->m_puzMX = p->m_puzMY * e.x / e.y;
                io.show(PMIdPuzMX, p->m_puzMX);
            }
        }
    }
    double v = 0, lead = 0;
    std::string text = io.text(PMIdPuzT1);
    bool ok = PMParseNumber(text, &v), leading = PMLeadingNumber(text, &lead);
    // The minimum is compared with the stored maximum, because the maximum box is read only after
    // it. With 2 and 4 in force, a minimum of 3 passes and one of 4 does not.
    if (!PMTakeOrdered(io, PMIdPuzT1, &p->m_puzT1, ok && v > 0 && v < p->m_puzT2, v, leading, lead <= 0,
                       wxTRANSLATE("Min thickness must be > 0."),
                       wxTRANSLATE("Min thickness must be < Max thickness.")))
        return false;
    text = io.text(PMIdPuzT2);
    ok = PMParseNumber(text, &v);
    leading = PMLeadingNumber(text, &lead);
    // Compared with the minimum just stored above, so the two are in order once both have passed.
    if (!PMTakeOrdered(io, PMIdPuzT2, &p->m_puzT2, ok && v > 0 && v > p->m_puzT1, v, leading, lead <= 0,
                       wxTRANSLATE("Max thickness must be > 0."),
                       wxTRANSLATE("Max thickness must be > Min thickness.")))
        return false;
    text = io.text(PMIdPuzCH);
    ok = PMParseNumber(text, &v);
    leading = PMLeadingNumber(text, &lead);
    // The chamfer may be 0 but must stay below the minimum thickness accepted in this same pass,
    // which is why it is read third.
    if (!PMTakeOrdered(io, PMIdPuzCH, &p->m_puzCH, ok && v >= 0 && v < p->m_puzT1, v, leading, lead < 0,
                       wxTRANSLATE("Base chamfer must be >= 0."), wxTRANSLATE("Base chamfer must be < Min thickness.")))
        return false;
    if (!PMTake(io, PMIdReso, &p->m_reso, EPMRule::Positive, wxTRANSLATE("Resolution must be > 0.")))
        return false;
    PMTakeAny(io, PMIdTol, &p->m_tol);
    // Resolution and tolerance shape the pieces and ask for a new puzzle, as the sizes do.
    // Thickness and chamfer are only stored.
    if (id == PMIdPuzMX || id == PMIdPuzMY || id == PMIdReso || id == PMIdTol)
        io.calc(EPMCalc::Puzzle);
    return true;
}

}  // namespace

unsigned PMGroupsShown(int method)
{
    // The groups are bits joined into one mask. An unknown method gives 0, so no group is shown
    // for it.
    switch (method) {
    case 0: return PMGroupBal | PMGroupReso;
    case 1: return PMGroupCutFlip | PMGroupCutInner | PMGroupCutPhTx | PMGroupCut | PMGroupCutBaseH;
    case 2: return PMGroupExtPosNeg | PMGroupExtPhTx | PMGroupExt;
    case 3: return PMGroupMorPosNeg | PMGroupMorPhTx | PMGroupMor;
    case 4: return PMGroupPat | PMGroupTol;
    case 5: return PMGroupPilBriDar | PMGroupPilPat | PMGroupPil | PMGroupTol | PMGroupTxtSize;
    case 6: return PMGroupPuz | PMGroupReso | PMGroupTol;
    default: return 0;
    }
}

std::vector<SPMEnabled> PMEnableRules(const SPMParams& p)
{
    // The font and text boxes serve the text mode only, so each is enabled when its method's photo
    // switch is off. Some rules need a second condition: PMIdMorTB also wants a base thickness
    // above 0, and PMIdPilD depends on patterns 3 to 5 instead.
    const bool cutText = !p.m_cutPH, extText = !p.m_extPH, morText = !p.m_morPH;
    return {
        {PMIdCutFont, cutText},
        {PMIdCutText, cutText},
        {PMIdCutID, p.m_cutIN},
        {PMIdCutIC, p.m_cutIN},
        {PMIdCutBaseHYes, p.m_cutIN},
        {PMIdCutBaseHNo, p.m_cutIN},
        {PMIdExtFont, extText},
        {PMIdExtText, extText},
        {PMIdExtBC, !p.m_extPOS || p.m_extBT > 0},
        {PMIdMorFont, morText},
        {PMIdMorText1, morText},
        {PMIdMorText2, morText},
        {PMIdMorBT, morText},
        {PMIdMorTB, morText && p.m_morBT > 0},
        {PMIdPilD, p.m_pilPAT >= 3 && p.m_pilPAT <= 5},
    };
}

bool PMParseNumber(const std::string& text, double* value)
{
    const size_t start = PMSkipBlanks(text);
    // Text that is empty or blank is no number and is refused before the conversion.
    if (start == text.size())
        return false;
    const char* begin = text.c_str() + start;
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it, so an old ERANGE would otherwise
    // refuse a good number.
    errno = 0;
    const double v = PMStrtodC(begin, &end);
    // The whole text must be used up: " 12" passes, but "12 " and "12mm" do not. "1e999" fails on
    // the range, and "inf" and "nan" fail because they are not finite. The output is left alone on
    // each refusal.
    if (end == begin || errno == ERANGE || !std::isfinite(v) || size_t(end - text.c_str()) != text.size())
        return false;
    *value = v;
    return true;
}

bool PMLeadingNumber(const std::string& text, double* value)
{
    // Takes what PMParseNumber refuses: "12mm" gives 12. The result only chooses between two
    // messages and is not stored as a parameter.
    const char* begin = text.c_str() + PMSkipBlanks(text);
    char* end = nullptr;
    const double v = PMStrtodC(begin, &end);
    if (end == begin)
        return false;
    *value = v;
    return true;
}

bool PMTextEnter(SPMParams* p, int id, const SPMEnterIO& io)
{
    // The method number selects the reader, and only that method's boxes are looked at. An unknown
    // method reads nothing and returns false.
    switch (p->m_method) {
    case 0: return PMEnterBalloon(p, id, io);
    case 1: return PMEnterCutter(p, id, io);
    case 2: return PMEnterExtrusion(p, id, io);
    case 3: return PMEnterMorphing(p, id, io);
    case 4: return PMEnterPainting(p, id, io);
    case 5: return PMEnterPillar(p, io);
    case 6: return PMEnterPuzzle(p, id, io);
    default: return false;
    }
}

std::string PMFileSizeLabel(long long bytes)
{
    char text[48];
    // Values are rounded to the nearest whole unit: 1536 bytes are 1.5 KB and show as "2 KB". The
    // limits are tested on the byte count, so 1048575 still shows as "1024 KB" and one byte more
    // as "1 MB".
    if (bytes <= 1023)
        std::snprintf(text, sizeof text, "%lld B", bytes);
    else if (bytes <= 1048575)
        std::snprintf(text, sizeof text, "%d KB", int(double(bytes) / 1024.0 + 0.5));
    else
        std::snprintf(text, sizeof text, "%d MB", int(double(bytes) / 1048576.0 + 0.5));
    return text;
}

std::wstring PMExportFolderName(const SPMParams& p, const std::wstring& photoName, int hour, int minute, int second)
{
    static const wchar_t* const tags[7] = {L"_PM_Balloon_", L"_PM_Cutter_", L"_PM_Extru_", L"_PM_Morph_",
                                           L"_PM_Painting_", L"_PM_Pillar_", L"_PM_Puzzle_"};
    // A method outside 0 to 6 is taken as 0, so the index into the seven tags stays in range.
    const int method = p.m_method >= 0 && p.m_method <= 6 ? p.m_method : 0;
    // Extrusion and morphing in text mode have no photo to name the folder after and use "Text".
    // At 9:05:07 a text extrusion gives "Text_PM_Extru_09-05-07".
    const bool text = (method == 2 && !p.m_extPH) || (method == 3 && !p.m_morPH);
    wchar_t time[16];
    std::swprintf(time, 16, L"%02d-%02d-%02d", hour, minute, second);
    std::wstring name = (text ? std::wstring(L"Text") : photoName) + tags[method] + time;
    for (wchar_t& c : name)
        if (c == L':')
            c = L'-';
    return name;
}

std::wstring PMMakeExportFolder(const std::wstring& parent, const std::wstring& name)
{
    std::string narrowParent, narrowName;
    // Both names are converted before anything is created, so a name that cannot be converted
    // leaves nothing on disk.
    if (!WidePathToNarrow(parent.c_str(), &narrowParent) || !WidePathToNarrow(name.c_str(), &narrowName)) {
        ReportError("PMMakeExportFolder", "Failed to create a folder whose name cannot be converted.");
        return {};
    }
    const std::filesystem::path base(narrowParent);
    // The plain name is tried first, then "_2", "_3" and so on up to "_9999".
    for (int n = 1; n < 10000; ++n) {
        const std::string leaf = n == 1 ? narrowName : narrowName + "_" + std::to_string(n);
        std::error_code ec;
        // create_directory returns false without an error when the folder already exists, and the
        // loop goes on to the next number. It makes one level only, so the parent must be there.
        // The returned path is built from the wide names, not converted back.
        if (std::filesystem::create_directory(base / leaf, ec))
            return parent + L"/" + (n == 1 ? name : name + L"_" + std::to_wstring(n));
        // A real error, such as a parent that cannot be written to, would meet every further
        // number too, so the search ends at once.
        if (ec) {
            ReportError("PMMakeExportFolder", "Failed to create: " + (base / leaf).string() + " (" + ec.message() + ")");
            return {};
        }
    }
    ReportError("PMMakeExportFolder", "Failed to create: " + (base / narrowName).string());
    return {};
}

long long PMExportBytes(const CNebFile& doc, const CAxis& scene)
{
    // The estimate adds the data size of every figure in the document to the STL size of the
    // scene, so both must already hold the current preview.
    long long bytes = scene.GetSTLFileSize();
    for (int i = 0; i < doc.NebCount(); ++i)
        bytes += doc.DataByteSize(i);
    return bytes;
}

// The generator is seeded once per model and then shared by the puzzle calculation and the pillar
// drawing. Each call moves it on, so repeating one may give a different result.
CPMPanelModel::CPMPanelModel()
    : fontCut(12, 70, 90, 700, "Arial"), fontExt(12, 70, 90, 700, "Arial"), fontMor(12, 70, 90, 700, "Arial"),
      rng(std::random_device{}())
{
}

bool CPMPanelModel::HasResult(int method) const
{
    switch (method) {
    case 0: return !bal.rims.empty();
    case 1: return !cutBound.empty();
    case 2: return !ext.regions.empty();
    case 3: return !mor.soup.empty();
    case 4: return !paint.Empty();
    case 6: return !puz.rims.empty();
    // The pillar has no object computed beforehand, so it always counts as ready, and so does an
    // unknown method.
    default: return true;
    }
}

bool CPMPanelModel::MissingCalc(int method, EPMCalc* calc) const
{
    if (HasResult(method))
        return false;
    // Indexed by method without a range check: numbers outside 0 to 6 returned above, because
    // HasResult is true for them. The entry for method 5 is unused for the same reason and only
    // keeps the positions aligned.
    static const EPMCalc calcs[7] = {EPMCalc::Balloon, EPMCalc::Cutter, EPMCalc::ExtrusionRetrace, EPMCalc::Morphing,
                                     EPMCalc::Painting, EPMCalc::Balloon, EPMCalc::Puzzle};
    *calc = calcs[method];
    return true;
}

void CPMPanelModel::Calc(EPMCalc which, const SPMReport& report, const SPMProgress& progress)
{
    // Null when no photo is loaded, which is normal in text mode; the first switch below decides
    // whether the method can do without it.
    const CFltImg* photo = Photo(0);
    // Without its photo or text a method's object is simply empty: nothing to tell the user.
    auto blank = [](const std::wstring& text) { return text.find_first_not_of(L" \t") == std::wstring::npos; };
    // Two switches in turn: this one empties the object and leaves when its source is missing, so
    // an old result does not outlive its photo or text. The second one calculates.
    switch (which) {
    case EPMCalc::Cutter:
        if (p.m_cutPH ? !photo : blank(texts.cut)) {
            cutBound.clear();
            return;
        }
        break;
    case EPMCalc::ExtrusionRetrace:
        if (p.m_extPH ? !photo : blank(texts.ext)) {
            ext = SPMExtrusion();
            return;
        }
        break;
    case EPMCalc::Morphing:
        // Morphing needs two of its source: two photos, or two texts that both hold more than
        // blanks.
        if (p.m_morPH ? photos.size() < 2 : blank(texts.mor1) || blank(texts.mor2)) {
            mor = SPMMorph();
            return;
        }
        break;
    case EPMCalc::Painting:
        if (!photo) {
            paint = SPMPainting();
            return;
        }
        break;
    case EPMCalc::Puzzle:
        if (!photo) {
            puz.Clear();
            return;
        }
        break;
    default:
        break;
    }
    switch (which) {
    case EPMCalc::Balloon:
        // The old balloon is dropped before the photo test, so without a photo the result is an
        // empty one.
        bal = SPMBalloon();
        if (photo)
            CalcBalloon(&p, photo, &bal, report);
        break;
    case EPMCalc::Cutter: {
        SPMSource source{photo, texts.cut, fontCut, raster};
        cutBound.clear();
        CalcCutter(p, source, &cutBound, report);
        break;
    }
    case EPMCalc::ExtrusionRetrace:
    case EPMCalc::ExtrusionRebuild: {
        SPMSource source{photo, texts.ext, fontExt, raster};
        // Retrace and rebuild share one call, and this flag tells CalcExtrusion whether to trace
        // the source again or to use the stored contours.
        const bool retrace = which == EPMCalc::ExtrusionRetrace;
        // Without outlines there is nothing to rebuild from: the regions stay empty.
        if (!retrace && ext.contours.empty()) {
            ext = SPMExtrusion();
            break;
        }
        CalcExtrusion(p, source, retrace, &ext, report);
        break;
    }
    case EPMCalc::Morphing:
        CalcMorphing(&p, photo, Photo(1), texts.mor1, texts.mor2, fontMor, raster, &mor, progress, report);
        break;
    case EPMCalc::Painting:
        CalcPainting(&p, photo, &paint, report);
        break;
    case EPMCalc::Puzzle:
        CalcPuzzle(&p, photo, &rng, &puz, report);
        break;
    }
}

void CPMPanelModel::DiscardPhotoResults()
{
    // The balloon, the painting and the puzzle come from the photo in every case and are dropped.
    // The cutter, the extrusion and the morph are dropped only in photo mode, so objects made from
    // text survive a change of photo.
    bal = SPMBalloon();
    if (p.m_cutPH)
        cutBound.clear();
    if (p.m_extPH)
        ext = SPMExtrusion();
    if (p.m_morPH)
        mor = SPMMorph();
    paint = SPMPainting();
    puz.Clear();
}

SPMExtent CPMPanelModel::Extent() const
{
    SPMExtent e;
    // Methods without a case here, the cutter and the pillar, leave the extent as constructed, and
    // so does a method whose object is still empty.
    switch (p.m_method) {
    case 0:
        if (!bal.rims.empty())
            e = {true, bal.box.x1 - bal.box.x0, bal.box.y1 - bal.box.y0, bal.box.z1 - bal.box.z0};
        break;
    case 2:
        if (!ext.regions.empty())
            e = {true, ext.bounds.Width(), ext.bounds.Height(), 0};
        break;
    case 3:
        if (!mor.soup.empty())
            e = {true, mor.box.x1 - mor.box.x0, mor.box.y1 - mor.box.y0, mor.box.z1 - mor.box.z0};
        break;
    case 4:
    case 6:
        // The photo's pixel size stands in for the object, so the proportions are known before any
        // calculation: with a 400 by 300 photo, a size X of 80 gives a size Y of 60.
        if (const CFltImg* photo = Photo(0); photo && !photo->IsEmpty())
            e = {true, double(photo->Width()), double(photo->Height()), 0};
        break;
    default:
        break;
    }
    return e;
}

SPMPreview CPMPanelModel::Preview(CNebFile* doc, const CAxis& scene, const std::function<void()>& synScene,
                                  const SPMReport& report)
{
    SPMPreview out;
    CNebFile saved;
    // The settings are set aside before Clear and given back after the scene is built, so a new
    // preview keeps the user's settings.
    saved.CopySetting(*doc);
    doc->Clear(true);

    const int method = p.m_method;
    const CFltImg* photo = Photo(0);
    SPMFigure model;
    std::vector<SPMFigure> figures;
    try {
        bool drawn = false;
        // A method without its object (no photo, no text yet) draws nothing and says nothing.
        if (!HasResult(method)) {
        }
        else if (!photo) {
            // Without a photo only the cutter, the extrusion and the morph can be drawn, and only
            // in text mode; any other method leaves drawn false.
            if (method == 1 && !p.m_cutPH)
                drawn = DrawCutter(p, cutBound, &model, report);
            else if (method == 2 && !p.m_extPH)
                drawn = DrawExtrusion(&p, ext, &figures, report);
            else if (method == 3 && !p.m_morPH)
                drawn = DrawMorphing(p, mor, &figures);
        }
        else {
            // With a photo loaded, methods 1 to 3 are drawn here in text mode as well, since their
            // stored object no longer depends on where it came from.
            switch (method) {
            case 0: drawn = DrawBalloon(p, bal, &model); break;
            case 1: drawn = DrawCutter(p, cutBound, &model, report); break;
            case 2: drawn = DrawExtrusion(&p, ext, &figures, report); break;
            case 3: drawn = DrawMorphing(p, mor, &figures); break;
            case 4: drawn = DrawPainting(p, paint, &figures); break;
            case 5: drawn = DrawPillar(p, photo, &rng, &pil, &model, report); break;
            case 6: drawn = DrawPuzzle(p, puz, photo, &figures); break;
            default: break;
            }
        }
        // A generator that gave up leaves no half-built figures behind.
        if (!drawn) {
            model = SPMFigure();
            figures.clear();
        }
    }
    catch (const std::bad_alloc&) {
        // This handler must come before the general one: bad_alloc derives from std::exception and
        // would otherwise be reported as an ordinary failure.
        out.outOfMemory = true;
    }
    catch (const std::exception& e) {
        out.failure = e.what();
    }
    // An exception jumps over the clean-up inside the try block, so partly filled figures are
    // dropped here.
    if (out.outOfMemory || !out.failure.empty()) {
        model = SPMFigure();
        figures.clear();
    }

    const bool darkPillar = method == 5 && !p.m_pilBRI;
    // These three methods add their single model even when nothing was drawn; it is then an empty
    // figure named "PM_Model". The others add only the figures in the list, which may be none.
    if (method == 0 || method == 1 || method == 5) {
        if (model.name.empty())
            model.name = "PM_Model";
        if (method == 5)
            model.type = NebPlate;
        AddPMFigure(doc, model, darkPillar);
    }
    for (SPMFigure& f : figures)
        AddPMFigure(doc, f, darkPillar);

    // The scene is built from the new figures first, and the saved settings are put back
    // afterwards, so they also replace what the building changed.
    synScene();
    doc->CopySetting(saved);

    // The text size is set on one selected figure at a time, so the selection walks through all of
    // them and is then put back.
    const int selected = doc->GetSel();
    for (int i = 0; i < doc->NebCount(); ++i) {
        doc->SetSel(i);
        doc->Set3DTextSize(p.m_txtSize);
    }
    doc->SetSel(selected);

    // These values must be set after the saved settings are restored, or CopySetting would
    // overwrite them. Projection, lighting, colours and automatic limits therefore follow the
    // method and not the user's earlier choice.
    CSharedInfo& shared = doc->GetSharedInfo();
    shared.bOrthoProj = method == 3 || method == 5;
    shared.bFixedAspect = true;
    shared.bLighting = true;
    const float black[3] = {0, 0, 0}, white[3] = {1, 1, 1};
    doc->SetAxisColor(darkPillar ? black : white);
    doc->SetBKColor(darkPillar ? white : black);
    for (int a = 0; a < 3; ++a)
        doc->EnableAutoLimit(a, true);
    // Read at the end, when the scene already holds the new figures.
    out.stlBytes = scene.GetSTLFileSize();
    return out;
}

std::vector<std::wstring> CPMPanelModel::SaveModel(const std::wstring& folder, CAxis* scene, CNebFile* doc,
                                                   const PMLabelMaker& label, CDispMgr* layout)
{
    const CFltImg* photo = Photo(0);
    // Each writer returns the paths it could not write, and an unknown method returns an empty
    // list. The cutter, the balloon and the solids in text or photo mode are written from the
    // scene alone.
    switch (p.m_method) {
    case 0: return SaveBalloon(*scene, folder, photoName);
    case 1: return SaveCutter(*scene, folder, photoName);
    case 2: return SaveExtrusion(*scene, folder, p.m_extPH ? photoName : std::wstring(L"Text"));
    case 3: return SaveMorphing(*scene, folder, p.m_morPH ? photoName : std::wstring(L"Text"), !p.m_morPH);
    case 4: return SavePainting(p, scene, doc, folder, photoName);
    // The pillar is written from pil, which DrawPillar filled during the preview, and not from the
    // scene. The label maker and the layout are handed to this method only.
    case 5: return SavePillar(p, &pil, folder, photoName, label, layout);
    // The pointer is tested before HasTrueColor, so a missing photo counts as one without true
    // colour.
    case 6: return SavePuzzle(p, puz, photo && photo->HasTrueColor(), scene, doc, folder, photoName);
    default: return {};
    }
}

std::vector<std::wstring> CPMPanelModel::SaveFolder(const std::wstring& folder, CAxis* scene, CNebFile* doc,
                                                    const PMLabelMaker& label, CDispMgr* layout,
                                                    const std::function<void()>& synScene,
                                                    const std::function<bool(const std::wstring& path)>& saveFigure)
{
    std::vector<std::wstring> failed = SaveModel(folder, scene, doc, label, layout);
    // The writers that turn figures for printing turn them back: the scene follows the document.
    if ((p.m_method == 4 || p.m_method == 6) && synScene)
        synScene();
    // The figure file is written after the model writers and the scene update, so it holds the
    // figures in their normal position and not as turned for printing.
    const std::wstring model = folder + L"/Wexlo_Model.nbs";
    // An empty callback counts as a failed save, so the caller still learns that the figure file
    // is missing.
    if (!saveFigure || !saveFigure(model))
        failed.push_back(model);
    std::string narrowName;
    WidePathToNarrow(photoName.c_str(), &narrowName);
    // The parameter file comes last and is written even when earlier files failed. On failure its
    // path is put together here, since SavePara reports only success or failure.
    if (!SavePara(folder, p, narrowName, fontExt.szFace, fontMor.szFace))
        failed.push_back(folder + L"/" + Utf8ToWide(PMReportBase(p, narrowName)) + L"_Extrusion.txt");
    return failed;
}
