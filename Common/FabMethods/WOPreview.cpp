/*
 * Builds the sheet methods' previews and the cut length their info block is made from. DrawFrmCtr,
 * DrawStack, DrawHash and DrawPlate each run a generator held in the model, and only when it
 * succeeds do they clear the document, add the parts and put the kept view settings back. A failed
 * generation thus leaves the old drawing standing, with a message and a blank info block. The part
 * drawers return the summed perimeter; a refused figure gives -1, or 0 from DrawCtr. Figures store
 * a point as x, height, y, so model coordinates change places on the way in.
 */
#include "FabMethods/WOPreview.h"

#include "FabMethods/WOInfo.h"
#include "Figure/NebFile.h"
#include "Foundation/ColorTable.h"
#include "Foundation/Report.h"
#include "Geom2D/Polygon.h"
#include "Mesh/Geom3D.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace QOR {

// Identifiers count from 0 and labels from 1: (0, 2, -1) with prefix "X" gives "X1.3", and (0, 2,
// 1) gives "X1.3.2".
std::string SheetPartLabel(const CPt3D<int>& id, const char* prefix)
{
    char text[64];
    if (id.z != -1)
        std::snprintf(text, sizeof text, "%s%d.%d.%d", prefix, id.x + 1, id.y + 1, id.z + 1);
    else
        std::snprintf(text, sizeof text, "%s%d.%d", prefix, id.x + 1, id.y + 1);
    return text;
}

CSize3D<double> WOSheetSize(const SWOSettings& s, double thickness)
{
    // The margin comes off the width and height alone. The thickness passes through with its sign,
    // which DrawPlate uses to tell the generator the side.
    const double margin = 1.1 / WOUnitFactor(s.WO_UNIT);
    return CSize3D<double>(s.WO_SHEET_W - margin, s.WO_SHEET_H - margin, thickness);
}

namespace {

// Which side of its face a plate lies on for a positive generator thickness, along the Newell
// normal of the plate's outline.
constexpr double kPlateSide = 1.0;

// A 2D point of a slice part at slice value v as the stored triple, by slicing direction.
void WOPlaceSlicePoint(int direction, const CPt2D<float>& p, float v, std::vector<float>* x)
{
    // The part's two axes are the model axes left over by the slicing direction. In direction 2
    // the slice value is the height, so point (3, 4) at 10 is stored as (3, 10, 4).
    if (direction == 0)
        x->insert(x->end(), {v, p.y, p.x});
    else if (direction == 1)
        x->insert(x->end(), {p.x, p.y, v});
    else
        x->insert(x->end(), {p.x, v, p.y});
}

// Entry 1 + (k mod 255) of colour table 13 as floats; (0, 1, 1) before the tables are built.
void WOTableColour(int k, float* rgb)
{
    const SColor* table = SColorTable::ppCT[13];
    if (!table) {
        rgb[0] = 0, rgb[1] = 1, rgb[2] = 1;
        return;
    }
    const SColor& c = table[1 + k % 255];
    rgb[0] = float(c.r / 255.0);
    rgb[1] = float(c.g / 255.0);
    rgb[2] = float(c.b / 255.0);
}

// One plate figure from its stored vertices (rims in order), rim sizes, signed thickness and
// label; selected, named, surface shown in rgb. False when the document refuses it.
bool WOAddPlateFigure(CNebFile* doc, std::vector<float>& x, const std::vector<int>& rimSizes, float thickness,
                      const std::string& label, const float* rgb, bool edges, const float* edgeRgb)
{
    std::vector<float> y;
    y.reserve(rimSizes.size() + 2);
    // The figure's second array holds the thickness, the number of rims and then the size of each
    // rim, the counts carried as floats by IndexToFloat. The sizes must follow the order in which
    // the rims' points stand in x.
    y.push_back(thickness);
    y.push_back(IndexToFloat(int(rimSizes.size())));
    for (int n : rimSizes)
        y.push_back(IndexToFloat(n));
    std::vector<float> z;
    z.reserve(label.size() + 1);
    // Read as unsigned so that the bytes of a non-ASCII label do not turn negative; a zero ends
    // the text.
    for (unsigned char c : label)
        z.push_back(float(c));
    z.push_back(0);
    // Leaving before the styling calls matters, since without a new figure they would have nothing
    // of this plate to act on.
    if (!doc->AppendFloatFigure(NebPlate, x, y, z, {}, label))
        return false;
    doc->EnableEdge(edges);
    if (edges) {
        doc->SetEdgeColorTable(-1);
        doc->SetEdgeColor(edgeRgb);
    }
    doc->EnableSurf(true);
    doc->SetSurfColorTable(-1);
    doc->SetSurfColor(rgb);
    return true;
}

// The Newell normal of stored vertices [first, first + n) of x.
CPt3D<float> WOStoredNormal(const std::vector<float>& x, size_t first, size_t n)
{
    std::vector<CPt3D<float>> pts(n);
    for (size_t k = 0; k < n; ++k)
        pts[k] = CPt3D<float>(x[3 * (first + k)], x[3 * (first + k) + 1], x[3 * (first + k) + 2]);
    return NormalVector(pts.data(), int(n));
}

double WODot(const CPt3D<float>& a, const CPt3D<float>& b)
{
    return double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z;
}

// The thickness that extrudes a stored outline (its first n vertices) by |t| toward dir.
float WOThicknessToward(const std::vector<float>& x, size_t n, const CPt3D<float>& dir, double t)
{
    // A plate grows along its outline's normal for a positive thickness and against it for a
    // negative one. With normal (0, 1, 0), dir (0, -1, 0) and t = 3 the result is -3, so the
    // caller need not know which way the outline runs.
    const double side = WODot(WOStoredNormal(x, 0, n), dir);
    return float(side < 0 ? -std::fabs(t) : std::fabs(t));
}

// Leaves the outer rim with a signed area that is not positive when whenPositive is set, and not
// negative otherwise. The part is changed in place and its inner rims keep their direction.
void WOReverseOuter(CRing2D<float>* part, bool whenPositive)
{
    std::vector<CPt2D<float>>& rim = part->ORim();
    const double a = Area2(rim.data(), int(rim.size()));
    if ((whenPositive && a > 0) || (!whenPositive && a < 0))
        std::reverse(rim.begin(), rim.end());
}

// The outer rim comes first and the inner rims follow in order, just as the callers append the
// points.
std::vector<int> WORimSizes(const CRing2D<float>& part)
{
    std::vector<int> sizes{int(part.ORim().size())};
    for (int k = 0; k < part.CountIRim(); ++k)
        sizes.push_back(int(part.IRim(k).size()));
    return sizes;
}

// Figures need at least 3 points a rim.
bool WODrawable(const std::vector<int>& sizes)
{
    // One rim that is too short keeps the whole part from being drawn, not just that rim.
    for (int n : sizes)
        if (n < 3)
            return false;
    return !sizes.empty();
}

// Starts the preview protocol: the view settings kept aside, the document cleared.
void WOClearKeepingView(CNebFile* doc, CNebFile* scratch)
{
    // The copy has to be taken before Clear; the caller gives it back with CopySetting once its
    // figures are in.
    scratch->CopySetting(*doc);
    doc->Clear(true);
}

void WOFailed(const SWOSettings& s, SWOModel* model, const SWOReport& report, const char* message)
{
    // An empty message clears the canvas line, which suits a caller that has already used the
    // message box.
    report.Canvas(message);
    model->info = UpdateInfo(s.WO_UNIT, -1, -1, -1);
}

}  // namespace

// Puts the rims of all parts into one figure of open outlines without surface, which costs far
// less than a figure for each part.
double DrawCtr(const SWOSettings& s, const SWOModel& model, const std::vector<float>& values, CNebFile* doc)
{
    std::vector<float> x, starts, codes;
    double length = 0;
    for (size_t i = 0; i < model.m_sheetParts.size(); ++i) {
        const CRing2D<float>& part = model.m_sheetParts[i];
        const float v = i < values.size() ? values[i] : 0.0f;
        // Round -1 stands for the outer rim and the rounds from 0 for the inner ones.
        for (int r = -1; r < part.CountIRim(); ++r) {
            const std::vector<CPt2D<float>>& rim = r < 0 ? part.ORim() : part.IRim(r);
            if (rim.empty())
                continue;
            // A start is an index into the floats, not into the points: after a first rim of 5
            // points the next one starts at 15.
            starts.push_back(IndexToFloat(int(x.size())));
            codes.push_back(4.0f);
            for (const CPt2D<float>& p : rim)
                WOPlaceSlicePoint(s.WO_SDIR, p, v, &x);
        }
        length += part.Perimeter();
    }
    if (!doc->AppendFloatFigure(NebBasicShape, x, starts, codes, {}, "Contour"))
        return 0;
    const float cyan[3] = {0, 1, 1};
    doc->EnableEdge(true);
    doc->EnableSurf(false);
    doc->SetEdgeColorTable(-1);
    doc->SetEdgeColor(cyan);
    return length;
}

bool DrawFrmCtr(const SWOSettings& s, SWOModel* model, CNebFile* doc, const SWOReport& report)
{
    if (model->frmCtr.IsEmpty())
        return false;
    std::vector<float> values;
    const bool socket = s.WO_BASE;
    int leftOut = 0;
    // Cleared before the generator runs, so that a failure does not leave the text of an earlier
    // preview for the export to pass on.
    model->openSolid.clear();
    // With the socket off both of its sizes go in as 0.
    if (!model->frmCtr.Gen(s.WO_SDIR, model->modelScale, s.WO_SHEET_T, s.WO_FRMSHAPE, s.WO_BCL,
                           socket ? s.WO_BASEW : 0.0, socket ? s.WO_BASEH : 0.0, &model->m_sheetParts, &values,
                           &leftOut)) {
        WOFailed(s, model, report, QOR_UI_TEXT("Failed to generate contour."));
        return false;
    }
    // Sections of surfaces without thickness have no room for a hole: said, as the export does.
    if (leftOut > 0)
        model->openSolid =
            FillIn(report.Tr(QOR_UI_TEXT("%s section(s) of no width left out of the frames: the model is open or has no "
                                         "thickness there.")),
                   {std::to_string(leftOut)});
    // When no section was left out the text is empty, and this wipes the line.
    report.Canvas(model->openSolid);
    CNebFile scratch;
    WOClearKeepingView(doc, &scratch);
    const double length = model->m_sheetParts.empty() ? 0 : DrawCtr(s, *model, values, doc);
    if (length == 0)
        return false;
    doc->CopySetting(scratch);
    // The length is the sum of all perimeters, so the machine time counts each rim as cut once.
    model->info = UpdateInfo(s.WO_UNIT, length, -1, int(model->m_sheetParts.size()));
    return true;
}

double DrawStackParts(const SWOSettings& s, SWOModel* model, const std::vector<float>& values, CNebFile* doc)
{
    std::vector<CRing2D<float>>& parts = model->m_sheetParts;
    // Above 1000 parts the sheets are drawn as bare outlines in a single figure. DrawCtr reports
    // failure as 0, which is turned into the -1 used here.
    if (parts.size() > 1000) {
        const double length = DrawCtr(s, *model, values, doc);
        return length == 0 ? -1 : length;
    }
    // Sheets are shown at 0.7 of their thickness, so layers 10 apart are 7 thick and a gap of 3
    // tells them apart. The minus sign belongs to the outlines' direction set below.
    const float thickness = float(-0.7 * s.WO_SHEET_T);
    const float cyan[3] = {0, 1, 1};
    double length = 0;
    for (size_t i = 0; i < parts.size(); ++i) {
        CRing2D<float>& part = parts[i];
        const std::vector<int> sizes = WORimSizes(part);
        if (!WODrawable(sizes))
            continue;
        // This turns the rim in the model's own part list, so whoever reads m_sheetParts after the
        // preview finds it turned.
        WOReverseOuter(&part, true);
        const float v = i < values.size() ? values[i] : 0.0f;
        std::vector<float> x;
        for (const CPt2D<float>& p : part.ORim())
            WOPlaceSlicePoint(s.WO_SDIR, p, v, &x);
        for (int k = 0; k < part.CountIRim(); ++k)
            for (const CPt2D<float>& p : part.IRim(k))
                WOPlaceSlicePoint(s.WO_SDIR, p, v, &x);
        // A part without an identifier is labelled as part i of the first layer.
        const CPt3D<int> id = i < model->m_sheetPartIds.size() ? model->m_sheetPartIds[i] : CPt3D<int>(0, int(i), -1);
        // Every reversed outline runs clockwise in its part frame, so all sheets of a direction
        // are extruded to the same side of their planes.
        if (!WOAddPlateFigure(doc, x, sizes, thickness, SheetPartLabel(id), cyan, false, cyan))
            return -1;
        length += part.Perimeter();
    }
    return length;
}

// Estimates the generator's output from the bounding box alone, so that the limits can be tested
// before any slicing is done.
SWOStackBound WOStackBound(const SWOSettings& s, const CMesh<float>& mesh, double modelScale)
{
    SWOStackBound b;
    const CCube<float> box = mesh.BoundingCube();
    const double lo[3] = {box.x0, box.y0, box.z0}, hi[3] = {box.x1, box.y1, box.z1};
    const int axis = std::clamp(s.WO_SDIR, 0, 2);
    // The two axes that lie in the layer: y and z when slicing along x, x and z along y, x and y
    // along z.
    const int a = axis == 0 ? 1 : 0, c = axis == 2 ? 1 : 2;
    const CSize3D<double> sheet = WOSheetSize(s, s.WO_SHEET_T);
    auto extent = [&](int k) { return (hi[k] - lo[k]) * modelScale; };
    // Every layer's regions are broken to the sheet: at most as many pieces as sheets cover the
    // layer's box, at least one.
    auto across = [](double e, double side) { return std::max(1.0, std::ceil(e / side)); };
    // A height of 95 with sheets of 3 gives 31 layers.
    b.layers = std::floor(extent(axis) / s.WO_SHEET_T);
    // A layer of 250 by 400 on a usable sheet of 100 by 100 counts 3 times 4 pieces, so 31 layers
    // give 372 parts. The counts stay doubles, so an extreme ratio cannot overflow.
    b.parts = b.layers * across(extent(a), sheet.width) * across(extent(c), sheet.height);
    return b;
}

// Returns an empty text when the stack may be generated. The layers are tested first, so a stack
// over both limits is refused for its layers.
std::string WOStackRefusal(const SWOStackBound& b, const SWOReport& report)
{
    auto count = [](double n) {
        char text[32];
        std::snprintf(text, sizeof text, "%.0f", n);
        return std::string(text);
    };
    // The comparison is negated so that a count of NaN is refused as well.
    if (!(b.layers <= kWOMaxStackLayers))
        return FillIn(report.Tr(kWOTooManyLayers), {count(b.layers), count(kWOMaxStackLayers)});
    if (!(b.parts <= kWOMaxStackParts))
        return FillIn(report.Tr(kWOTooManyParts), {count(b.parts), count(kWOMaxStackParts)});
    return {};
}

bool DrawStack(const SWOSettings& s, SWOModel* model, CNebFile* doc, const SWOReport& report)
{
    CMeshStack<float>& gen = model->stack;
    if (gen.IsEmpty())
        return false;
    // Asked before Gen, because the refusal is meant to spare the work and memory of a huge stack.
    const std::string refusal = WOStackRefusal(WOStackBound(s, gen, model->modelScale), report);
    if (!refusal.empty()) {
        report.Box(refusal);
        WOFailed(s, model, report, "");
        return false;
    }
    // The stack is hollowed only when the side of a cube of the model's volume exceeds the contour
    // width: a volume of 8000 at scale 1 has side 20. The absolute value is taken because an
    // inward wound mesh has a negative volume.
    const bool hollow = model->modelScale * std::cbrt(std::fabs(gen.Volume())) > s.WO_CONTOUR_W;
    std::vector<float> values;
    if (!gen.Gen(s.WO_SDIR, hollow, model->modelScale, s.WO_CONTOUR_W, s.WO_S_DOWEL, WOSheetSize(s, s.WO_SHEET_T),
                 &model->m_sheetParts, &model->m_sheetPartIds, &values)) {
        WOFailed(s, model, report, QOR_UI_TEXT("Failed to generate stack."));
        return false;
    }
    report.Canvas("");
    CNebFile scratch;
    WOClearKeepingView(doc, &scratch);
    if (model->m_sheetParts.empty())
        return false;
    const double length = DrawStackParts(s, model, values, doc);
    // Both a refused figure (-1) and a stack without a drawable part (0) end here.
    if (length <= 0)
        return false;
    doc->CopySetting(scratch);
    model->info = UpdateInfo(s.WO_UNIT, length, -1, int(model->m_sheetParts.size()));
    return true;
}

// Draws the X sheets and then the Z sheets, and returns the length of both together. Each point is
// placed on its sheet's plane and then turned by the tilt in the plane of x and height, so both
// sets lean alike and their slots still meet.
double DrawHashParts(const SWOSettings& s, SWOModel* model, const std::vector<float>& xValues,
                     const std::vector<double>& xAngles, const std::vector<float>& zValues, CNebFile* doc)
{
    const double tilt = s.WO_TILT * M_PI / 180;
    const float ct = float(std::cos(tilt)), st = float(std::sin(tilt));
    const double T = s.WO_SHEET_T;
    const float white[3] = {1, 1, 1};
    double length = 0;
    // Each sheet is centred on its plane: its outline lies half a thickness before the plane
    // and is extruded one thickness toward the growing plane value (dir, stored frame).
    for (size_t i = 0; i < model->m_xSheetParts.size(); ++i) {
        CRing2D<float>& part = model->m_xSheetParts[i];
        const std::vector<int> sizes = WORimSizes(part);
        if (!WODrawable(sizes))
            continue;
        // The X sheets are turned the opposite way from the Z sheets below. Either direction
        // extrudes correctly, since WOThicknessToward takes the sign from the outline as stored.
        WOReverseOuter(&part, false);
        const float v = i < xValues.size() ? xValues[i] : 0.0f;
        // With a plane value of 10 and a thickness of 3 the outline lies at 8.5 and the sheet
        // reaches 11.5.
        const float L = float(v - 0.5 * T);
        float ca = 1, sa = 0;
        // Only radial sheets have an angle of their own; the others keep cosine 1 and sine 0,
        // which also makes dir below right for them.
        if (!s.WO_ORT && i < xAngles.size()) {
            ca = float(std::cos(xAngles[i]));
            sa = float(std::sin(xAngles[i]));
        }
        std::vector<float> x;
        auto put = [&](const CPt2D<float>& pt) {
            const float p = pt.x, q = pt.y;
            if (s.WO_ORT) {
                x.insert(x.end(), {L * ct - q * st, L * st + q * ct, p});
            } else {
                // The sheet's own turn about the vertical comes first and the tilt after it, and
                // swapping them would place it elsewhere. At an angle of 90 degrees u is -p and w
                // is L, so the sheet runs along x.
                const float u = L * ca - p * sa, w = p * ca + L * sa;
                x.insert(x.end(), {u * ct - q * st, u * st + q * ct, w});
            }
        };
        for (const CPt2D<float>& p : part.ORim())
            put(p);
        for (int k = 0; k < part.CountIRim(); ++k)
            for (const CPt2D<float>& p : part.IRim(k))
                put(p);
        // The direction of a growing plane value: n_v = (ca ct, ca st, sa) stored.
        const CPt3D<float> dir(ca * ct, ca * st, s.WO_ORT ? 0.0f : sa);
        // The outer rim alone decides the normal, so the direction of the inner rims has no
        // influence on the side.
        const float thickness = WOThicknessToward(x, size_t(sizes[0]), dir, T);
        float rgb[3];
        WOTableColour(int(i), rgb);
        const CPt3D<int> id = i < model->m_xSheetPartIds.size() ? model->m_xSheetPartIds[i] : CPt3D<int>(0, int(i), -1);
        if (!WOAddPlateFigure(doc, x, sizes, thickness, SheetPartLabel(id, "X"), rgb, false, white))
            return -1;
        length += part.Perimeter();
    }
    // The Z sheets start again at the first colour, and their prefix keeps their labels apart from
    // those of the X sheets.
    for (size_t j = 0; j < model->m_sheetParts.size(); ++j) {
        CRing2D<float>& part = model->m_sheetParts[j];
        const std::vector<int> sizes = WORimSizes(part);
        if (!WODrawable(sizes))
            continue;
        WOReverseOuter(&part, true);
        const float v = j < zValues.size() ? zValues[j] : 0.0f;
        const float L = float(v - 0.5 * T);
        std::vector<float> x;
        // The plane value is the height here and the part's own axes are x and y. Without tilt the
        // point (3, 4) at L = 10 is stored as (3, 10, 4).
        auto put = [&](const CPt2D<float>& pt) { x.insert(x.end(), {pt.x * ct - L * st, pt.x * st + L * ct, pt.y}); };
        for (const CPt2D<float>& p : part.ORim())
            put(p);
        for (int k = 0; k < part.CountIRim(); ++k)
            for (const CPt2D<float>& p : part.IRim(k))
                put(p);
        // n_h = (-st, ct, 0) stored.
        const float thickness = WOThicknessToward(x, size_t(sizes[0]), CPt3D<float>(-st, ct, 0), T);
        float rgb[3];
        WOTableColour(int(j), rgb);
        const CPt3D<int> id = j < model->m_sheetPartIds.size() ? model->m_sheetPartIds[j] : CPt3D<int>(0, int(j), -1);
        if (!WOAddPlateFigure(doc, x, sizes, thickness, SheetPartLabel(id, "Z"), rgb, false, white))
            return -1;
        length += part.Perimeter();
    }
    return length;
}

bool DrawHash(const SWOSettings& s, SWOModel* model, CNebFile* doc, const SWOReport& report)
{
    CMeshHash<float>& gen = model->hash;
    if (gen.IsEmpty())
        return false;
    const double tilt = s.WO_TILT * M_PI / 180;
    const CCube<float> box = gen.BoundingCube();
    const double boxVolume = double(box.x1 - box.x0) * double(box.y1 - box.y0) * double(box.z1 - box.z0);
    // Here the bounding box's volume decides about hollowing, where DrawStack takes the volume of
    // the mesh itself.
    const bool hollow = model->modelScale * std::cbrt(boxVolume) > s.WO_CONTOUR_W;
    const CSize3D<double> sheet = WOSheetSize(s, s.WO_SHEET_T);
    std::vector<float> xValues, zValues;
    std::vector<double> xAngles;
    bool ok;
    if (s.WO_ORT) {
        ok = gen.GenOrtho(hollow, s.WO_Z_LAYER, s.WO_X_LAYER, tilt, model->modelScale, s.WO_CONTOUR_W, s.WO_SLOT_T,
                          sheet, &model->m_xSheetParts, &model->m_xSheetPartIds, &xValues, &model->m_sheetParts,
                          &model->m_sheetPartIds, &zValues);
    } else {
        // WO_RCX and WO_RCY move the centre from the middle of the box by a fraction of its size.
        // For a box from 0 to 200 at scale 1, a WO_RCX of 0.25 puts it at 150.
        const CPt2D<double> centre(
            ((box.x0 + box.x1) * 0.5 + s.WO_RCX * (box.x1 - box.x0)) * model->modelScale,
            ((box.y0 + box.y1) * 0.5 + s.WO_RCY * (box.y1 - box.y0)) * model->modelScale);
        ok = gen.GenRadial(hollow, s.WO_Z_LAYER, s.WO_X_LAYER, tilt, model->modelScale, s.WO_CONTOUR_W, s.WO_SLOT_T,
                           sheet, centre, &model->m_xSheetParts, &model->m_xSheetPartIds, &xValues, &xAngles,
                           &model->m_sheetParts, &model->m_sheetPartIds, &zValues);
    }
    if (!ok) {
        WOFailed(s, model, report, s.WO_ORT ? QOR_UI_TEXT("Failed to generate hash contours.") : QOR_UI_TEXT("Failed to generate radial contours."));
        return false;
    }
    report.Canvas("");
    CNebFile scratch;
    WOClearKeepingView(doc, &scratch);
    const double length = DrawHashParts(s, model, xValues, xAngles, zValues, doc);
    if (length < 0)
        return false;
    doc->CopySetting(scratch);
    // The count covers the parts of both directions.
    model->info = UpdateInfo(s.WO_UNIT, length, -1, int(model->m_xSheetParts.size() + model->m_sheetParts.size()));
    return true;
}

double DrawPlateParts(const SWOSettings& s, const SWOModel& model, CNebFile* doc)
{
    const float white[3] = {1, 1, 1};
    // The generator cuts the joints for a plate lying on the side of its face that the sign of
    // its thickness names (kPlateSide times the sign along the outline's model normal).
    const double tGen = s.WO_MOLD ? s.WO_SHEET_T : -s.WO_SHEET_T;
    double length = 0;
    // Thousands of plates: the document's bookkeeping for the other figures once, at the end.
    struct SRun {
        CNebFile* doc;
        // Closing the run in a destructor covers the early return on a refused figure as well as
        // the normal end.
        ~SRun() { doc->EndAppendRun(); }
    } run{doc};
    doc->BeginAppendRun();
    for (size_t i = 0; i < model.m_plates.size(); ++i) {
        const CRing3D<float>& plate = model.m_plates[i];
        std::vector<int> sizes{int(plate.ORim().size())};
        for (int k = 0; k < plate.CountIRim(); ++k)
            sizes.push_back(int(plate.IRim(k).size()));
        if (!WODrawable(sizes))
            continue;
        std::vector<float> x;
        // Exchanging y and z mirrors the outline, so its stored normal points against the mirrored
        // model normal.
        auto put = [&x](const CPt3D<float>& p) { x.insert(x.end(), {p.x, p.z, p.y}); };
        for (const CPt3D<float>& p : plate.ORim())
            put(p);
        for (int k = 0; k < plate.CountIRim(); ++k)
            for (const CPt3D<float>& p : plate.IRim(k))
                put(p);
        // The side is therefore found with the normal in model coordinates, exchanged in the same
        // way, and only then compared with the stored outline. With WO_MOLD on, dir is the
        // exchanged normal itself and the thickness comes out negative.
        const CPt3D<float> n = NormalVector(plate.ORim().data(), int(plate.ORim().size()));
        const double side = kPlateSide * (tGen < 0 ? -1.0 : 1.0);
        const CPt3D<float> dir(float(side * n.x), float(side * n.z), float(side * n.y));
        const float thickness = WOThicknessToward(x, size_t(sizes[0]), dir, s.WO_SHEET_T);
        float rgb[3];
        WOTableColour(int(i), rgb);
        // The label is the plate's place in m_plates plus one, so a plate that is skipped leaves a
        // gap and the others keep their numbers.
        if (!WOAddPlateFigure(doc, x, sizes, thickness, std::to_string(i + 1), rgb, true, white))
            return -1;
        length += plate.Perimeter();
    }
    return length;
}

bool DrawPlate(const SWOSettings& s, SWOModel* model, CNebFile* doc, const SWOReport& report)
{
    if (model->plateFaces.empty())
        return false;
    // The joints are cut into a copy. plateFaces stays as calculated, and a preview with other
    // settings starts again from uncut faces.
    model->m_plates = model->plateFaces;
    // The sign names the side of the face on which the plate lies, and DrawPlateParts has to use
    // the same rule or the drawn plates would not match their joints.
    const double tGen = s.WO_MOLD ? s.WO_SHEET_T : -s.WO_SHEET_T;
    if (!model->plateGen.GenJoint(&model->m_plates, model->modelScale, s.WO_FINGER_W, s.WO_SLOT_T,
                                  WOSheetSize(s, tGen))) {
        WOFailed(s, model, report, QOR_UI_TEXT("Failed to generate plates."));
        return false;
    }
    report.Canvas("");
    CNebFile scratch;
    WOClearKeepingView(doc, &scratch);
    // Fills the edge lists that CalcLn2E later flattens plate by plate.
    model->plateGen.GetNeiFidx(&model->m_plateNeighbours, &model->m_plateEdges);
    const double length = DrawPlateParts(s, *model, doc);
    if (length < 0)
        return false;
    doc->CopySetting(scratch);
    model->info = UpdateInfo(s.WO_UNIT, length, -1, int(model->m_plates.size()));
    return true;
}

void CalcLn2E(SWOModel* model, int i, const float* R)
{
    // An index outside either list does nothing, so the caller has to size m_plateEdges2D before
    // the first call.
    if (i < 0 || size_t(i) >= model->m_plateEdges.size() || size_t(i) >= model->m_plateEdges2D.size())
        return;
    const std::vector<CLine3D<float>>& edges = model->m_plateEdges[size_t(i)];
    std::vector<CLine2D<float>>& flat = model->m_plateEdges2D[size_t(i)];
    flat.resize(edges.size());
    // R holds a rotation row by row, of which the first two rows are read; the coordinate along
    // the plate's normal is dropped. With rows (1, 0, 0) and (0, 1, 0) the point (3, 4, 5) becomes
    // (3, 4).
    auto turn = [R](const CPt3D<float>& p) {
        return CPt2D<float>(R[0] * p.x + R[1] * p.y + R[2] * p.z, R[3] * p.x + R[4] * p.y + R[5] * p.z);
    };
    for (size_t k = 0; k < edges.size(); ++k)
        flat[k] = CLine2D<float>(turn(edges[k].start), turn(edges[k].end));
}

}  // namespace QOR
