/*
 * Writes the parts of a sheet model to disk: STL solids, nested cutting sheets as DXF, SHP and
 * SVG, and assembly drawings for the Stack method. ExportSheetMethod chooses the steps by method,
 * and WONestAndWrite does the common work: it scales the parts to millimetres in place, nests
 * them, draws each as one group and passes the sheets to SaveSheet. STL files are made from parts
 * still in the model unit, so they must be written before that scaling or from an unscaled copy. A
 * file that cannot be written does not stop the export; its path is collected in the
 * SWOExportResult that the functions share.
 */
#include "FabMethods/WOSheetExport.h"

#include "FabMethods/WOPreview.h"
#include "Foundation/Report.h"
#include "Foundation/SmallFunctions.h"
#include "Geom2D/Crossing.h"
#include "Geom2D/Nearest.h"
#include "Geom2D/SimpleOutlines.h"
#include "Mesh/RingStl.h"
#include "Pack/PackPy.h"
#include "Segment/LabelPlace.h"
#include "Shape/PolyDisp.h"
#include "Shape/RingDisp.h"
#include "Shape/ShapeFileHeader.h"
#include "Shape/TextDisp.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

namespace QOR {

namespace {

// Black draws the text and the holes of Contour frames, red the outlines and cut regions, and grey
// fills them.
const SColor kWOBlack(0, 0, 0);
const SColor kWORed(255, 0, 0);
const SColor kWOGrey(220, 220, 220);

std::wstring WOJoin(const std::wstring& folder, const std::string& name)
{
    return WideFromPath(PathFromWide(folder) / std::filesystem::path(name));
}

void WONoteFailure(SWOExportResult* result, const std::wstring& path) { result->failed.push_back(WideToUtf8(path)); }


SFontInfo WOLabelFont(int size) { return SFontInfo(size, 70, 90, 400, "Times New Roman"); }

// Returns a bare new object that the caller must hand to a group with Add. The text is centred on
// pos both ways, so pos is the middle of the label and not its corner; layer 2 is TEXT in the
// table of PrepareLayer.
CTextDisp* WOText(const std::string& text, const CPt2D<double>& pos, double angle, const SFontInfo& font)
{
    CTextDisp* t = new CTextDisp(wxString::FromUTF8(text.c_str()), pos, angle, HorAlignCenter, VerAlignMiddle, font,
                                 kWOBlack, true);
    t->SetLayer(2);
    return t;
}

// Scales every rim about the origin, not about the part's centre, so parts that share a frame keep
// their places relative to each other. SaveAsmStack depends on this.
void WOScaleRing(CRing2D<float>* r, double f)
{
    for (CPt2D<float>& p : r->ORim())
        p = CPt2D<float>(float(p.x * f), float(p.y * f));
    for (int k = 0; k < r->CountIRim(); ++k)
        for (CPt2D<float>& p : r->IRim(k))
            p = CPt2D<float>(float(p.x * f), float(p.y * f));
}

// The box of a part turned by angle about the origin, every rim included: the nester places the
// box of the whole ring, whose holes reach beyond its outline where its rims cross.
CRect<double> WOTurnedBox(const CRing2D<float>& part, double angle)
{
    CRing2D<double> ring;
    for (const CPt2D<float>& p : part.ORim())
        ring.ORim().emplace_back(p.x, p.y);
    for (int k = 0; k < part.CountIRim(); ++k) {
        std::vector<CPt2D<double>> hole;
        for (const CPt2D<float>& p : part.IRim(k))
            hole.emplace_back(p.x, p.y);
        ring.AddIRim(hole);
    }
    // The turn is about the origin, like the turn of the drawn group in WONestAndWrite. With
    // another pivot the box would no longer tell where the drawing lies.
    if (angle != 0)
        ring.Rotate(angle, CPt2D<double>(0, 0));
    return ring.BoundingRect();
}

// Spikes narrower than this (mm, or a thousandth of the part) are no cut a laser can follow: it
// would pass the same line twice.
constexpr double kWOLeastWidth = 0.01;

// The sheets whose free room later parts may take.
constexpr int kWOOpenSheets = 8;

// The part must already be in millimetres. A part 200 long gives 0.2, and one of 10 or less gives
// the floor of 0.01.
double WOSpikeWidth(const CRing2D<float>& part)
{
    const CRect<float> box = part.BoundingRect();
    return std::max(kWOLeastWidth, 1e-3 * std::max(double(box.right) - box.left, double(box.bottom) - box.top));
}

// A stretch of the export's progress: the steps of one stage shown from offset on, out of total
// (0: the stage's own count, as the nesting alone reports). False once the user cancelled.
struct SWOSpan {
    const SWOProgress* progress = nullptr;
    int offset = 0;
    int total = 0;
    bool Update(int value, int count) const
    {
        // Without a callback the work just goes on. With offset 10 and total 40, step 3 of a stage
        // is shown as 13 of 40; with total 0 it is shown as 3 of the stage's own count.
        return !progress || !progress->update || progress->update(offset + value, total > 0 ? total : count);
    }
};

// Parts per progress step: ten for more than 30 parts, else one.
int WOProgressStep(size_t n) { return n > 30 ? 10 : 1; }

// The note of an export cancelled in its progress dialog.
void WONoteCancelled(SWOExportResult* result)
{
    result->cancelled = true;
    result->notes.push_back(QOR_UI_TEXT("The export was cancelled: the files written so far are kept."));
}

// The nesting and drawing of SaveSheet_Z and SaveSheet_XZ.
void WONestAndWrite(const SWOSettings& s, SWOModel* model, const std::wstring& folder, const std::string& title,
                    std::vector<CRing2D<float>>* parts, const std::vector<std::string>& labels, bool mirror,
                    std::vector<CPt2D<double>>* labelPos, const SWOSpan& nesting, const SWOSpan* drawing,
                    SWOExportResult* result)
{
    SLayer layers[4];
    PrepareLayer(layers);
    const int n = int(parts->size());
    const int step = WOProgressStep(size_t(n));
    // One more than the whole steps, so the last value shown stays below the maximum: 95 parts
    // give steps of 10, values 0 to 9 and a maximum of 10.
    const int maximum = n / step + 1;
    const double f = WOUnitFactor(s.WO_UNIT);
    for (CRing2D<float>& p : *parts)
        WOScaleRing(&p, f);
    // The sheet parts are nested and drawn as a laser cuts them; a part that falls apart into
    // several regions keeps its outline's frame and takes on the sheet the room of the regions
    // drawn (where its outline crosses itself they fill what the outline's rule leaves empty),
    // one of no material left (its slots take all of it, its solid is not written either) keeps
    // only its label.
    std::vector<std::vector<CRing2D<float>>> cut(s.WO_METHOD == WO_Contour ? 0 : size_t(n));
    // A single region replaces the part, so nesting, label and box all follow the rim that is cut.
    // With no region or several, the part keeps its own outline and only cut[i] tells what is
    // drawn. For Contour cut is empty and this loop does nothing.
    for (size_t i = 0; i < cut.size(); ++i) {
        cut[i] = WOCutRegions((*parts)[i]);
        if (cut[i].size() == 1)
            (*parts)[i] = cut[i][0];
    }
    // Fractions of a millimetre are dropped, so the nester never gets more room than the sheet
    // has: 31.5 inches are 800.1 mm and become 800.
    const int W = int(ToMM(s.WO_UNIT, s.WO_SHEET_W)), H = int(ToMM(s.WO_UNIT, s.WO_SHEET_H));

    const EPackSequence sequence = s.WO_NESTING == 0 ? ePackInput : s.WO_NESTING == 1 ? ePackArea : ePackInputClose;
    std::vector<CDispMgr> sheets;
    labelPos->assign(size_t(n), CPt2D<double>());
    bool refused = n == 0 || W < 1 || H < 1;
    for (const CRing2D<float>& p : *parts)
        refused = refused || p.ORim().empty();
    if (refused) {
        // An export without parts is no error and stays silent. In both cases SaveSheet runs with
        // no sheets, which makes the output folders but writes no file.
        if (n > 0)
            ReportError("SaveSheet", "The sheet is too small or a part has no outline.");
        SaveSheet(folder, title, W, H, &sheets, result);
        return;
    }
    CPackPy<float> nester;
    // Parts fill the room of the last few sheets: a part's placement takes no longer once
    // thousands of sheets are full.
    nester.SetOpenBins(kWOOpenSheets);
    // The nester is given bare pointers into parts and cut, and neither vector is changed from
    // here on. Contour passes null for the regions, as its frames are not split.
    nester.SetPackingInfo(sequence, W, H, 8, 0, 0, parts->data(), n, nullptr, cut.empty() ? nullptr : cut.data());
    bool aborted = false;
    // Packing goes in portions of step parts so that the user can cancel between two portions; a
    // cancel is noticed before a portion starts, never within one.
    for (int done = 0; done < n; done += step) {
        if (!nesting.Update(done / step, maximum)) {
            aborted = true;
            break;
        }
        nester.Pack(step);
    }
    // Without a drawing span a cancelled nesting is still drawn and saved: the parts it did not
    // reach get a sheet of their own below and are not listed as oversize.
    if (aborted && drawing) {
        // Cancelled: no sheets of some of the parts.
        WONoteCancelled(result);
        return;
    }
    std::vector<CPt2D<int>> binOf, positions;
    std::vector<double> angles;
    // The three arrays run in parallel, one entry per placed part: x of binOf is the part's index
    // and y its sheet, positions is the corner of its turned box and angles its turn. Their order
    // need not be that of parts, hence the lookups through index.
    nester.GetPackedInfo(&binOf, &positions, &angles);
    // Parts the nester never reached (after an abort) come last, without a sheet.
    std::vector<char> seen(size_t(n), 0);
    for (const CPt2D<int>& b : binOf)
        if (b.x >= 0 && b.x < n)
            seen[size_t(b.x)] = 1;
    for (int i = 0; i < n; ++i)
        if (!seen[size_t(i)]) {
            binOf.emplace_back(i, -1);
            positions.emplace_back(0, 0);
            angles.push_back(0);
        }

    // Also called while the parts are drawn, which can move the elements of sheets. The drawing
    // loop therefore reaches a sheet by its index and holds no reference across the call.
    auto newSheet = [&sheets, &layers, W, H]() {
        sheets.emplace_back();
        sheets.back().SetCanvSize(W, H);
        sheets.back().SetCanvColor(255, 255, 255);
        sheets.back().SetLayerTable(layers, 4);
    };
    for (int k = 0; k < nester.GetNumBin(); ++k)
        newSheet();

    for (size_t e = 0; e < binOf.size(); ++e) {
        // Sheets are written only after the whole loop, so a cancel here leaves no cutting sheet
        // at all.
        if (drawing && e % size_t(step) == 0 && !drawing->Update(int(e) / step, maximum)) {
            WONoteCancelled(result);
            return;
        }
        const int index = binOf[e].x;
        if (index < 0 || index >= n)
            continue;
        const CRing2D<float>& part = (*parts)[size_t(index)];
        int fontSize = WOLabelFontSize(part.Area());
        CGroupDisp* group = new CGroupDisp();
        group->SetColor(kWOBlack);
        group->EnableDrag(true);
        // Contour draws the outline and each hole as separate polygons, the holes further below;
        // the other methods draw each cut region as one ring with its holes.
        if (s.WO_METHOD == WO_Contour) {
            std::vector<CPt2D<double>> rim;
            for (const CPt2D<float>& p : part.ORim())
                rim.emplace_back(p.x, p.y);
            CShape* outline = new CPolyDisp(rim, true, kWORed, true);
            outline->SetBKColor(kWOGrey);
            outline->SetLayer(1);
            group->Add(outline);
        } else {
            for (const CRing2D<float>& region : cut[size_t(index)]) {
                CShape* outline = new CRingDisp(region, kWORed, true);
                outline->SetSolidBK(true);
                outline->SetBKColor(kWOGrey);
                outline->SetLayer(1);
                group->Add(outline);
            }
        }
        if (!mirror) {
            group->SetLineWidth(0);
            group->EnableResize(false);
        }
        const std::string& label = labels[size_t(index)];
        bool vertical = false;
        // The size from the part's area is only a first value: the call gets size and direction by
        // pointer and may change both, so the font is made after it.
        const CPt2D<double> pos = GetBestTextPos<float>(part, int(label.size()), &fontSize, &vertical);
        (*labelPos)[size_t(index)] = pos;
        group->Add(WOText(label, pos, vertical ? M_PI / 2 : 0.0, WOLabelFont(fontSize)));
        if (s.WO_METHOD == WO_Plate) {
            // The neighbour numbers must join the group before it is turned and moved, since they
            // are placed in the part's own frame.
            SaveNeiFidx(s, *model, index, WOLabelFont(fontSize), part, group);
        } else if (s.WO_METHOD == WO_Contour) {
            for (int h = 0; h < part.CountIRim(); ++h) {
                std::vector<CPt2D<float>> rim = part.IRim(h);
                // A hole that is nothing but a fold back on itself ends up empty and is not drawn.
                DropFoldsBack(&rim, kWOLeastWidth);
                if (rim.empty())
                    continue;
                std::vector<CPt2D<double>> hole;
                for (const CPt2D<float>& p : rim)
                    hole.emplace_back(p.x, p.y);
                CPolyDisp* poly = new CPolyDisp(hole, true, kWOBlack, true);
                poly->SetLayer(1);
                group->Add(poly);
            }
        }
        if (angles[e] != 0)
            group->Rotate(angles[e], CPt2D<double>(0, 0));
        const CRect<double> box = WOTurnedBox(part, angles[e]);
        // Brings the corner of the turned box to the nester's position: a box starting at x = -12
        // that belongs at 30 moves by 42. Turn, move and mirroring must stay in this order, since
        // the box is taken after the turn and the mirror line is that of the sheet.
        group->Offset(CPt2D<double>(positions[e].x - box.left, positions[e].y - box.top));
        if (mirror) {
            // y becomes H - y: the nester's cells [0, H) hold the part, so it stays on the sheet.
            group->Rescale(1, -1, CPt2D<double>(0, H * 0.5));
            group->SetLineWidth(0);
            group->EnableResize(false);
        }
        int bin = binOf[e].y;
        // A part without a sheet gets a new one to itself, so it is still drawn even when it is
        // larger than the sheet. It is listed as oversize unless the nesting was cancelled, when
        // it may merely not have been reached.
        if (bin < 0 || bin >= int(sheets.size())) {
            if (!aborted)
                result->oversize.push_back(label);
            newSheet();
            bin = int(sheets.size()) - 1;
        }
        sheets[size_t(bin)].Add(group);
    }
    SaveSheet(folder, title, W, H, &sheets, result);
}

}  // namespace

// Works in two passes: folds narrower than the spike width are dropped from each rim, then the
// cleaned ring is split into the regions to cut. The result is empty when the outline itself folds
// away; a hole that folds away is just left out. The part must be in millimetres, because the
// width has a floor in that unit.
std::vector<CRing2D<float>> WOCutRegions(const CRing2D<float>& part)
{
    const double width = WOSpikeWidth(part);
    std::vector<CPt2D<float>> rim = part.ORim();
    DropFoldsBack(&rim, width);
    CRing2D<float> folded(rim);
    for (int h = 0; h < part.CountIRim(); ++h) {
        std::vector<CPt2D<float>> hole = part.IRim(h);
        DropFoldsBack(&hole, width);
        if (!hole.empty())
            folded.AddIRim(&hole);
    }
    if (folded.ORim().empty())
        return {};
    std::vector<CRing2D<float>> regions = RingCutRegions(folded, width);
    // Where a neck pinches, a piece narrower than the spikes on average (twice its area over its
    // rims' length) is no part a laser leaves, only a slit beside the rest.
    auto slit = [width](const CRing2D<float>& r) { return !(2 * r.Area() >= width * r.Perimeter()); };
    // For a long strip twice the area over the perimeter is about its width: 20 by 0.1 gives 4 /
    // 40.2, about 0.1, and is a slit when width is 0.2. A lone region stays however thin it is,
    // and if all are slits all stay, so this step never empties the result.
    if (regions.size() > 1 && !std::all_of(regions.begin(), regions.end(), slit))
        regions.erase(std::remove_if(regions.begin(), regions.end(), slit), regions.end());
    return regions;
}

// Replaces byte by byte what would split a path or break a file name; bytes from 0x80 up pass
// unchanged, so UTF-8 letters survive. The names "." and ".." would mean a folder and become "-".
// An empty title stays empty.
std::string WOSafeName(const std::string& title)
{
    std::string out;
    for (char c : title) {
        const unsigned char u = static_cast<unsigned char>(c);
        out += (c == '/' || c == '\\' || c == ':' || u < 0x20 || u == 0x7f) ? '-' : c;
    }
    if (out == "." || out == "..")
        out = "-";
    return out;
}

// layers must have room for four entries. Shapes refer to them by index, SetLayer(1) for PART and
// SetLayer(2) for TEXT, so the order here has to match those calls.
void PrepareLayer(SLayer* layers)
{
    layers[0].Set(255, "0");
    layers[1].Set(3, "PART");
    layers[2].Set(2, "TEXT");
    layers[3].Set(4, "PLATE");
}

// An existing folder counts as success, so exporting again writes into the same place. Only the
// last level is created, so the parent must exist. Errors come back through ec and end up in the
// failed list.
bool MakeWOFolder(const std::wstring& path, SWOExportResult* result)
{
    std::error_code ec;
    if (std::filesystem::is_directory(PathFromWide(path), ec))
        return true;
    if (std::filesystem::create_directory(PathFromWide(path), ec) && !ec)
        return true;
    ReportError("MakeWOFolder", "Failed to create the folder " + WideToUtf8(path));
    WONoteFailure(result, path);
    return false;
}

// The number i + 1, padded with zeros to the width of count so that files sort by name. The
// leading 1 of base holds the zeros and is then cut off: i = 0 of 12 gives 101 and "01", while i =
// 0 of 9 gives 11 and "1".
std::string WONumberText(int i, int count)
{
    long long base = 10;
    while (count >= base)
        base *= 10;
    return std::to_string(base + 1 + i).substr(1);
}

// A fifth of the side of a square of the same area, at least 1: an area of 10000 gives 20, an area
// of 16 gives 1. A negative area counts as 0, which keeps the root defined.
int WOLabelFontSize(double area)
{
    const int P = int(std::sqrt(std::max(area, 0.0)));
    return P < 5 ? 1 : P / 5;
}

namespace {

// SaveRingSTL, its steps shown on span (may be null); false, noted, when the user cancelled.
bool WOWriteRingSTL(const SWOSettings& s, const SWOModel& model, const std::wstring& folder, const std::string& title,
                    int kind, const std::vector<CRing2D<float>>& parts, const std::string& prefix,
                    SWOExportResult* result, const SWOSpan* span)
{
    const std::wstring dir = WOJoin(folder, WOSafeName(title) + "_STL");
    // True although nothing was written: false is kept for a cancel, and a folder that failed is
    // already noted, so the caller goes on with the sheets.
    if (!MakeWOFolder(dir, result))
        return true;
    // Kind 0 takes the labels of the X parts and kind 1 those of the other sheet parts. Any other
    // kind, or a part beyond the end of the ids, is numbered from 1.
    const std::vector<CPt3D<int>>* ids = kind == 0 ? &model.m_xSheetPartIds : kind == 1 ? &model.m_sheetPartIds : nullptr;
    const int step = WOProgressStep(parts.size()), count = int(parts.size()) / step + 1;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (span && i % size_t(step) == 0 && !span->Update(int(i) / step, count)) {
            WONoteCancelled(result);
            return false;
        }
        const std::string label = ids && i < ids->size() ? SheetPartLabel((*ids)[i]) : std::to_string(i + 1);
        const std::wstring path = WOJoin(dir, WOSafeName(prefix + label) + ".stl");
        int slabs = 0;
        // The parts and WO_SHEET_T are both in the model unit here. A part written as more than
        // one slab is listed in pieces under its file label.
        if (!QOR::SaveRingSTL<float>(path.c_str(), &parts[i], 1, float(s.WO_SHEET_T), false, &slabs))
            WONoteFailure(result, path);
        else if (slabs > 1)
            result->pieces.push_back(prefix + label);
    }
    return true;
}

}  // namespace

void SaveRingSTL(const SWOSettings& s, const SWOModel& model, const std::wstring& folder, const std::string& title,
                 int kind, const std::vector<CRing2D<float>>& parts, const std::string& prefix,
                 SWOExportResult* result)
{
    WOWriteRingSTL(s, model, folder, title, kind, parts, prefix, result, nullptr);
}

// Scales parts in place and may replace them by their cut regions, so the caller passes a copy of
// the model's list. Afterwards parts and labelPos are in millimetres in the same frame, as
// SaveAsmStack expects.
void SaveSheet_Z(const SWOSettings& s, SWOModel* model, const std::wstring& folder, const std::string& title,
                 std::vector<CRing2D<float>>* parts, std::vector<CPt2D<double>>* labelPos,
                 const SWOProgress& progress, SWOExportResult* result)
{
    std::vector<std::string> labels(parts->size());
    for (size_t i = 0; i < parts->size(); ++i)
        labels[i] = s.WO_METHOD == WO_Stack && i < model->m_sheetPartIds.size() ? SheetPartLabel(model->m_sheetPartIds[i])
                                                                                 : std::to_string(i + 1);
    WONestAndWrite(s, model, folder, title, parts, labels, true, labelPos, SWOSpan{&progress}, nullptr, result);
}

// Whatever parts held is replaced by the Z parts followed by the X parts. The labels are built in
// the same order, which must stay so because both are read by one index. A part without an id gets
// one made from its position in its own list.
void SaveSheet_XZ(const SWOSettings& s, SWOModel* model, const std::wstring& folder, const std::string& title,
                  std::vector<CRing2D<float>>* parts, std::vector<CPt2D<double>>* labelPos,
                  const SWOProgress& progress, SWOExportResult* result)
{
    *parts = model->m_sheetParts;
    parts->insert(parts->end(), model->m_xSheetParts.begin(), model->m_xSheetParts.end());
    std::vector<std::string> labels;
    for (size_t i = 0; i < model->m_sheetParts.size(); ++i)
        labels.push_back(SheetPartLabel(i < model->m_sheetPartIds.size() ? model->m_sheetPartIds[i]
                                                                         : CPt3D<int>(0, int(i), -1), "Z"));
    for (size_t i = 0; i < model->m_xSheetParts.size(); ++i)
        labels.push_back(SheetPartLabel(i < model->m_xSheetPartIds.size() ? model->m_xSheetPartIds[i]
                                                                          : CPt3D<int>(0, int(i), -1), "X"));
    WONestAndWrite(s, model, folder, title, parts, labels, false, labelPos, SWOSpan{&progress}, nullptr, result);
}

// Changes the sheets it is given: after the single files are written, all sheets are moved into
// the first one for the combined drawing. A folder that could not be made skips only its own
// format.
void SaveSheet(const std::wstring& folder, const std::string& title, int W, int H, std::vector<CDispMgr>* sheets,
               SWOExportResult* result)
{
    const std::string base = WOSafeName(title);
    const std::wstring dirs[3] = {WOJoin(folder, base + "_Cut_DXF"), WOJoin(folder, base + "_Cut_SHP"),
                                  WOJoin(folder, base + "_Cut_SVG")};
    bool ok[3];
    for (int k = 0; k < 3; ++k)
        ok[k] = MakeWOFolder(dirs[k], result);
    const int n = int(sheets->size());
    auto write = [&](CDispMgr* mgr, const std::string& name, bool front) {
        if (ok[0]) {
            const std::wstring path = WOJoin(dirs[0], name + ".dxf");
            if (!mgr->SaveDXF(path.c_str()))
                WONoteFailure(result, path);
        }
        if (ok[1]) {
            const std::wstring path = WOJoin(dirs[1], name + ".shp");
            // Only SHP files that were written enter the batch list, the combined drawing at its
            // front and the single sheets after it in order.
            if (!SaveSHP(path.c_str(), mgr))
                WONoteFailure(result, path);
            else if (front)
                result->batch.Insert(0, wxString(path.c_str()));
            else
                result->batch.Add(wxString(path.c_str()));
        }
        if (ok[2]) {
            const std::wstring path = WOJoin(dirs[2], name + ".svg");
            if (!mgr->SaveSVG(path.c_str()))
                WONoteFailure(result, path);
        }
    };
    for (int i = 0; i < n; ++i) {
        (*sheets)[size_t(i)].SetCanvSize(W, H);
        // The single files must be written before the merge below, which shifts the sheets and
        // moves their shapes into the first.
        write(&(*sheets)[size_t(i)], "Sheet_" + WONumberText(i, n), false);
    }
    if (n <= 1)
        return;
    // A grid as near to square as possible with a tenth of a sheet between cells: 5 sheets give 3
    // columns and 2 rows. For sheets of 800 by 400, sheet k = 4 moves by 880 and 440, and the
    // canvas becomes 2560 by 840.
    const int c = int(std::ceil(std::sqrt(double(n))));
    const int rows = (n + c - 1) / c;
    CDispMgr& first = (*sheets)[0];
    for (int k = 1; k < n; ++k) {
        CDispMgr& sheet = (*sheets)[size_t(k)];
        sheet.Offset(CPt2D<double>((k % c) * 1.1 * W, (k / c) * 1.1 * H));
        first.Transfer(&sheet);
    }
    first.SetCanvSize(c * W + 0.1 * (c - 1) * W, rows * H + 0.1 * (rows - 1) * H);
    write(&first, "AllInOne", true);
}

// Writes along each edge of plate a the number of the plate that meets it there. outline is
// already in millimetres while the stored edges are in the model unit, so the edges are scaled
// here. m_plateEdges2D has to be set up first, as ExportSheetMethod does; without entries for this
// plate nothing is drawn.
void SaveNeiFidx(const SWOSettings& s, const SWOModel& model, int a, SFontInfo font, const CRing2D<float>& outline,
                 CGroupDisp* group)
{
    if (a < 0 || size_t(a) >= model.m_plateEdges2D.size() || size_t(a) >= model.m_plateNeighbours.size())
        return;
    const std::vector<CLine2D<float>>& edges = model.m_plateEdges2D[size_t(a)];
    if (edges.empty())
        return;
    const double f = WOUnitFactor(s.WO_UNIT);
    const double d = s.WO_SHEET_T * f;
    const int h = int(font.nPointSize * 0.5 + 0.5);
    const std::vector<int>& neighbours = model.m_plateNeighbours[size_t(a)];
    for (size_t k = 0; k < edges.size() && k < neighbours.size(); ++k) {
        CLine2D<float> E(CPt2D<float>(float(edges[k].start.x * f), float(edges[k].start.y * f)),
                         CPt2D<float>(float(edges[k].end.x * f), float(edges[k].end.y * f)));
        // Counted from 1, to agree with the plate labels on the sheets and the names of the STL
        // files.
        const std::string text = std::to_string(neighbours[k] + 1);
        const int chars = int(text.size());
        int size = h;
        // Keeps the number from running past a short edge: two digits at size 10 on an edge of 30
        // need 20, more than half the edge, so the size becomes 30 / 4 = 7. The floor of 1 below
        // covers very short edges.
        if (chars * h > 0.5 * E.Length())
            size = int(E.Length() / (2 * chars));
        size = std::max(size, 1);
        // Q crosses the edge at its centre at a right angle, and its two ends are the candidate
        // places for the number.
        CLine2D<float> Q = E;
        Q.Rotate(M_PI / 2, Q.Center());
        Q.SetLength(d, 1);
        const CPt2D<float> Q1 = Q.start, Q2 = Q.end;
        // Centres a copy of the edge on a point and counts where it meets the rims, which shows
        // how the outline lies on that side.
        auto crossings = [&](const CPt2D<float>& at) {
            CLine2D<float> moved = E;
            moved.SetCenter(at);
            std::vector<CPt2D<float>> hits;
            return IntsecLnRg(moved, outline, &hits, nullptr);
        };
        const int k1 = crossings(Q1), k2 = crossings(Q2);
        Q.SetLength(size + 2 * d, 1);
        // The distance to the nearest rim, negative where PtIn gives 0, so the larger of two
        // values marks the side lying deeper in the part.
        auto signedDistance = [&](const CPt2D<float>& p) {
            CPt2D<float> foot;
            double dist = 0;
            ClosestEdgePoint(outline, p, &foot, &dist);
            return outline.PtIn(p) == 0 ? -dist : dist;
        };
        const double s1 = signedDistance(Q1), s2 = signedDistance(Q2);
        // When the deeper side meets the rims at least as often as the other, Q is made longer by
        // two sheet thicknesses, which puts the number further from the edge. With size 7 and a
        // thickness of 3.2 that is 15.4 against 9.
        if ((k1 >= k2 && s1 > s2) || (k1 <= k2 && s2 > s1))
            Q.SetLength(size + 2 * d + 2, 1);
        else
            Q.SetLength(size + 2, 1);
        const CPt2D<float> at = s1 > s2 ? Q.start : Q.end;
        SFontInfo small = font;
        small.nPointSize = size;
        group->Add(WOText(text, CPt2D<double>(at.x, at.y), E.Angle(), small));
    }
}

// paths must have room for three entries, in the order DXF, SHP, SVG. All three are filled even
// when a folder could not be made.
void CreateAsmFolder(const std::wstring& folder, const std::string& title, std::wstring* paths,
                     SWOExportResult* result)
{
    const char* suffix[3] = {"_Asm_DXF", "_Asm_SHP", "_Asm_SVG"};
    for (int k = 0; k < 3; ++k) {
        paths[k] = WOJoin(folder, WOSafeName(title) + suffix[k]);
        MakeWOFolder(paths[k], result);
    }
}

// Draws each layer of the stack as one drawing with its parts where they lie in the model, not
// nested. Expects parts and labelPos as SaveSheet_Z leaves them, in millimetres, and the parts of
// a layer next to each other, as a file is closed whenever the layer changes.
void SaveAsmStack(const SWOSettings& s, const SWOModel& model, const std::wstring& folder, const std::string& title,
                  const std::vector<CRing2D<float>>& parts, const std::vector<CPt2D<double>>& labelPos,
                  SWOExportResult* result)
{
    std::wstring dirs[3];
    CreateAsmFolder(folder, title, dirs, result);
    if (parts.empty())
        return;
    // Takes mesh coordinates to millimetres, the unit the parts are in by now.
    const double m = model.modelScale * WOUnitFactor(s.WO_UNIT);
    const CCube<float> box = model.mesh.BoundingCube();
    const int dir = std::clamp(s.WO_SDIR, 0, 2);
    const double lo[3] = {box.x0, box.y0, box.z0}, hi[3] = {box.x1, box.y1, box.z1};
    // The two axes of the drawing are those the stacking direction leaves: Y and Z for X, X and Z
    // for Y, X and Y for Z.
    const int ia = dir == 0 ? 1 : 0, ib = dir == 2 ? 1 : 2;
    const CPt2D<double> A(lo[ia] * m, lo[ib] * m), B(hi[ia] * m, hi[ib] * m);
    SLayer layers[4];
    PrepareLayer(layers);
    CDispMgr mgr;
    mgr.SetCanvSize(int(B.x - A.x) + 1, int(B.y - A.y) + 1);
    mgr.SetLayerTable(layers, 4);
    // A third of the contour width in millimetres, at least 1, so one size serves all layers: a
    // width of 15 gives 5.
    const int P = int(s.WO_CONTOUR_W * WOUnitFactor(s.WO_UNIT) + 0.5);
    const SFontInfo font = WOLabelFont(P < 3 ? 1 : P / 3);
    auto layerOf = [&model](size_t t) { return t < model.m_sheetPartIds.size() ? model.m_sheetPartIds[t].x : 0; };
    // Taken from the last part, so the ids must rise with the layers. It only sets the padding of
    // the file numbers.
    const int layerCount = layerOf(parts.size() - 1) + 1;
    int current = layerOf(0);
    for (size_t t = 0; t < parts.size(); ++t) {
        CGroupDisp* group = new CGroupDisp();
        group->SetColor(kWOBlack);
        group->EnableDrag(true);
        CRingDisp* ring = new CRingDisp(parts[t], kWORed, true);
        ring->SetSolidBK(true);
        ring->SetBKColor(kWOGrey);
        ring->SetLayer(1);
        group->Add(ring);
        group->EnableResize(false);
        group->SetLineWidth(0);
        const CPt3D<int> id = t < model.m_sheetPartIds.size() ? model.m_sheetPartIds[t] : CPt3D<int>(0, int(t), -1);
        const CPt2D<float> centre = parts[t].Center();
        const CPt2D<double> pos = t < labelPos.size() ? labelPos[t] : CPt2D<double>(centre.x, centre.y);
        group->Add(WOText(SheetPartLabel(id), pos, 0, font));
        // Turns y into A.y + B.y - y within the model's box, so after the shift by -A the top of
        // the box lies at 0. The label is already in the group and moves along.
        if (dir == 0 || dir == 1)
            group->Rescale(1, -1, CPt2D<double>((A.x + B.x) / 2, (A.y + B.y) / 2));
        group->Offset(CPt2D<double>(-A.x, -A.y));
        mgr.Add(group);
        if (t + 1 == parts.size() || layerOf(t + 1) != current) {
            // Named by the layer's own number, so a layer without parts leaves a gap in the
            // sequence and the later names do not shift.
            const std::string name = "Z_" + WONumberText(current, layerCount);
            const std::wstring paths[3] = {WOJoin(dirs[0], name + ".dxf"), WOJoin(dirs[1], name + ".shp"),
                                           WOJoin(dirs[2], name + ".svg")};
            if (!mgr.SaveDXF(paths[0].c_str()))
                WONoteFailure(result, paths[0]);
            if (!SaveSHP(paths[1].c_str(), &mgr))
                WONoteFailure(result, paths[1]);
            if (!mgr.SaveSVG(paths[2].c_str()))
                WONoteFailure(result, paths[2]);
            // One manager serves all layers; without clearing it the next file would also hold the
            // parts of this one.
            mgr.Clear(-2);
            if (t + 1 < parts.size())
                current = layerOf(t + 1);
        }
    }
}

// A mesh with colours is written as OBJ, any other as STL, whatever extension the path came with:
// what follows the last dot of the name is replaced. Returns the path written, or an empty string
// on failure.
std::wstring SaveOBJSTL(const CMesh<float>& mesh, const std::wstring& path)
{
    std::filesystem::path p = PathFromWide(path);
    if (mesh.HasColor()) {
        p.replace_extension(".obj");
        return mesh.SaveOBJ(WideFromPath(p).c_str()) ? WideFromPath(p) : std::wstring();
    }
    p.replace_extension(".stl");
    return mesh.SaveSTL(WideFromPath(p).c_str()) ? WideFromPath(p) : std::wstring();
}

// Methods other than Contour, Stack, Hash and Plate write nothing here.
void ExportSheetMethod(const SWOSettings& s, SWOModel* model, const std::wstring& folder, const std::string& title,
                       const SWOProgress& progress, SWOExportResult* result)
{
    std::vector<CPt2D<double>> labelPos;
    switch (s.WO_METHOD) {
    case WO_Contour: {
        // A copy, because the sheet export scales its parts in place and the model must stay in
        // its own unit.
        std::vector<CRing2D<float>> parts = model->m_sheetParts;
        SaveSheet_Z(s, model, folder, title, &parts, &labelPos, progress, result);
        if (!model->openSolid.empty())
            result->notes.push_back(model->openSolid);   // the sections the frames leave out
        break;
    }
    case WO_Stack: {
        SaveRingSTL(s, *model, folder, title, 1, model->m_sheetParts, "", result);
        std::vector<CRing2D<float>> parts = model->m_sheetParts;
        SaveSheet_Z(s, model, folder, title, &parts, &labelPos, progress, result);
        // Needs the scaled parts and the label positions that SaveSheet_Z has just filled, so it
        // cannot run before it.
        SaveAsmStack(s, *model, folder, title, parts, labelPos, result);
        break;
    }
    case WO_Hash: {
        SaveRingSTL(s, *model, folder, title, 0, model->m_xSheetParts, "X", result);
        SaveRingSTL(s, *model, folder, title, 1, model->m_sheetParts, "Z", result);
        std::vector<CRing2D<float>> parts;
        SaveSheet_XZ(s, model, folder, title, &parts, &labelPos, progress, result);
        break;
    }
    case WO_Plate: {
        // Models of many plates take minutes: every stage steps the one progress bar, whose
        // Cancel stops the export where it is.
        const size_t n = model->m_plates.size();
        // Four stages of equal length: 95 plates give steps of 10, a count of 10 and a total of
        // 40, with the stages starting at 0, 10, 20 and 30. WONestAndWrite and WOWriteRingSTL
        // derive the same count from the number of plates, which keeps the bar running evenly.
        const int count = int(n) / WOProgressStep(n) + 1, total = 4 * count;
        const SWOSpan flattening{&progress, 0, total}, writing{&progress, count, total};
        const SWOSpan nesting{&progress, 2 * count, total}, drawing{&progress, 3 * count, total};
        model->m_plateEdges2D.assign(model->m_plateEdges.size(), {});
        std::vector<CRing2D<float>> flat(n);
        for (size_t i = 0; i < n; ++i) {
            if (i % size_t(WOProgressStep(n)) == 0 && !flattening.Update(int(i) / WOProgressStep(n), count)) {
                WONoteCancelled(result);
                return;
            }
            float R[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
            // The same R that lays the plate flat goes to CalcLn2E, so that edges and outline
            // share one frame; SaveNeiFidx measures one against the other.
            RotateToXY(model->m_plates[i], &flat[i], R, static_cast<float*>(nullptr));
            CalcLn2E(model, int(i), R);
        }
        // Runs while flat is still in the model unit; the nesting afterwards scales it. False
        // means cancelled and already noted, so the rest is skipped.
        if (!WOWriteRingSTL(s, *model, folder, title, 2, flat, "", result, &writing))
            return;
        std::vector<std::string> labels(n);
        for (size_t i = 0; i < n; ++i)
            labels[i] = std::to_string(i + 1);
        WONestAndWrite(s, model, folder, title, &flat, labels, true, &labelPos, nesting, &drawing, result);
        break;
    }
    default:
        break;
    }
}

}  // namespace QOR
