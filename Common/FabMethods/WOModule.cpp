/*
 * Lays a grid of printer volumes over a model for the preview and exports the model cut into
 * parts. The partition functions centre the grid on the model and judge whether it fits, and
 * DrawModule shows the result. SaveModule does not use that grid: it hands the bed, converted to
 * mesh units, to Module and works through the parts it gets back. Each part is named, imprinted,
 * scaled to model units, checked and written in that order, and those that are not tiny also go
 * into the document, the volume sum and the info block.
 */
#include "FabMethods/WOModule.h"

#include "FabMethods/WOInfo.h"
#include "Fabricate/GridCut.h"
#include "Fabricate/MeshSeparate.h"
#include "Figure/NebFile.h"
#include "Foundation/ColorTable.h"
#include "Foundation/FileReplace.h"
#include "Foundation/Records.h"
#include "Foundation/Report.h"
#include "Foundation/SmallFunctions.h"
#include "Mesh/StlFile.h"
#include "MeshImage/Imprint.h"
#include "Shape/TextDisp.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unordered_map>

namespace QOR {

namespace {

constexpr double kWOMaxVolumes = 50000;

// The faults of a part's surface: directed sides run by more than one face and directed sides
// whose way back no face runs. 0 for a closed surface (SurfaceClosed).
size_t WOModuleSideFaults(const CMesh<float>& part)
{
    // The key holds the side's start vertex in the high 32 bits and its end vertex in the low
    // ones, so swapping the halves gives the way back. A lone triangle has three sides without a
    // way back and so three faults.
    std::unordered_map<uint64_t, int> runs;
    runs.reserve(part.faces.size() * 3);
    for (const CMesh<float>::SFace& f : part.faces)
        for (int k = 0; k < 3; ++k)
            ++runs[uint64_t(f.vtx[k]) << 32 | f.vtx[(k + 1) % 3]];
    size_t faults = 0;
    for (const auto& [side, count] : runs)
        faults += size_t(count - 1) + (runs.count((side & 0xffffffffu) << 32 | side >> 32) ? 0 : 1);
    return faults;
}

// Volumes along one extent: trunc(e / bed), one more when a remainder is left.
double WOModuleCount(double extent, double bed)
{
    // A bed of zero, below zero or NaN gives infinity, which the callers' volume limit then
    // refuses.
    if (!(bed > 0))
        return std::numeric_limits<double>::infinity();
    // An extent of 250 on a bed of 100 gives 3 volumes and one of 200 gives 2. An extent of 0
    // gives 0, which leaves the whole grid empty.
    const double q = std::trunc(extent / bed);
    return std::fmod(extent, bed) != 0 ? q + 1 : q;
}

CCube<double> WOScaledBox(const SWOModel& model)
{
    const CCube<float> b = model.mesh.BoundingCube();
    const double s = model.modelScale;
    return CCube<double>(b.x0 * s, b.y0 * s, b.z0 * s, b.x1 * s, b.y1 * s, b.z1 * s);
}

}  // namespace

int PartitionByCube(const SWOSettings& s, const SWOModel& model, std::vector<float>* x, std::vector<float>* starts,
                    std::vector<float>* codes)
{
    const CCube<double> b = WOScaledBox(model);
    const double w = b.x1 - b.x0, d = b.y1 - b.y0, h = b.z1 - b.z0;
    x->clear();
    *starts = {IndexToFloat(0)};
    *codes = {11.0f};
    const double nx = WOModuleCount(w, s.WO_PRINTER_X), ny = WOModuleCount(d, s.WO_PRINTER_Y),
                 nz = WOModuleCount(h, s.WO_PRINTER_Z);
    // The product is tested as a double before any cast to int, and the negated comparison refuses
    // NaN as well. The vertices are already cleared here, so the caller gets an empty grid.
    if (!(nx * ny * nz <= kWOMaxVolumes))
        return WOTooBig;
    const float bx = float(s.WO_PRINTER_X), by = float(s.WO_PRINTER_Y), bz = float(s.WO_PRINTER_Z);
    // The grid is centred on the model across the bed but starts at its lowest point in height. A
    // width of 250 from 0 on a bed of 100 takes 3 volumes, and the first starts at 125 - 150 =
    // -25.
    const float x0 = float((b.x0 + b.x1) / 2 - nx * s.WO_PRINTER_X / 2);
    const float y0 = float((b.y0 + b.y1) / 2 - ny * s.WO_PRINTER_Y / 2);
    float z = float(b.z0);
    x->reserve(size_t(nx * ny * nz) * 6);
    for (int k = 0; k < int(nz); ++k, z += bz) {
        float y = y0;
        for (int j = 0; j < int(ny); ++j, y += by) {
            float xx = x0;
            // Two opposite corners for each volume, with the height as the second coordinate.
            for (int i = 0; i < int(nx); ++i, xx += bx)
                x->insert(x->end(), {xx, z, y, xx + bx, z + bz, y + by});
        }
    }
    return (w > s.WO_PRINTER_X || d > s.WO_PRINTER_Y || h > s.WO_PRINTER_Z) ? WONeedsCut : WOFitsOne;
}

int PartitionByCylinder(const SWOSettings& s, const SWOModel& model, std::vector<float>* x,
                        std::vector<float>* starts, std::vector<float>* codes)
{
    const CCube<double> b = WOScaledBox(model);
    const double w = b.x1 - b.x0, d = b.y1 - b.y0, h = b.z1 - b.z0;
    x->clear();
    *starts = {IndexToFloat(0)};
    *codes = {12.0f};
    CPt2D<double> c(0, 0);
    double r = 0;
    // The circle is found on the unscaled mesh, so its centre and radius are brought to model
    // units afterwards.
    model.mesh.MinBoundingCircleXY(&c, &r);
    c.x *= model.modelScale, c.y *= model.modelScale, r *= model.modelScale;
    const double D = s.WO_PRINTER_D;
    const double nx = WOModuleCount(w, D), ny = WOModuleCount(d, D), nz = WOModuleCount(h, s.WO_PRINTER_Z);
    if (!(nx * ny * nz <= kWOMaxVolumes))
        return WOTooBig;
    // These are the axes of the first cylinder, not its edge: with 3 volumes of diameter 100 it
    // stands 100 before the circle's centre.
    const float x0 = float(c.x - (nx - 1) * D / 2), y0 = float(c.y - (ny - 1) * D / 2);
    const float step = float(D), bz = float(s.WO_PRINTER_Z);
    float z = float(b.z0);
    for (int k = 0; k < int(nz); ++k, z += bz) {
        float y = y0;
        for (int j = 0; j < int(ny); ++j, y += step) {
            float xx = x0;
            // The lower and upper ends of the axis come first, height second, and then the radius.
            for (int i = 0; i < int(nx); ++i, xx += step)
                x->insert(x->end(), {xx, z, y, xx, z + bz, y, float(D / 2), 72.0f, 0.0f});
        }
    }
    // The fit is judged by the bounding circle, not by the box that gave the counts. A square
    // block of side 90 needs a circle of about 127, so a bed of diameter 100 calls for a cut
    // although the grid has a single volume.
    return (h > s.WO_PRINTER_Z || 2 * r > D) ? WONeedsCut : WOFitsOne;
}

int DrawModule(const SWOSettings& s, SWOModel* model, CNebFile* doc, const SWOReport& report)
{
    // Non-positive values blank all four texts, so no estimate of an earlier preview stays on
    // show.
    model->info = UpdateInfo(s.WO_UNIT, -1, -1, -1);
    if (model->mesh.IsEmpty() || !doc->ReadMesh(model->mesh, float(model->modelScale), false, false))
        return WOFitsOne;
    doc->EnableEdge(false);
    doc->EnableSurf(true);
    if (model->mesh.HasColor()) {
        doc->SetSurfColorTable(-2);
    } else {
        doc->SetSurfColorTable(-1);
        const float white[3] = {1, 1, 1};
        doc->SetSurfColor(white);
    }
    std::vector<float> x, starts, codes;
    const int result = s.WO_PRINTER_BEDS != 0 ? PartitionByCylinder(s, *model, &x, &starts, &codes)
                                              : PartitionByCube(s, *model, &x, &starts, &codes);
    report.Canvas(result == WONeedsCut ? "" : result == WOTooBig ? QOR_UI_TEXT("The model is too big.") : QOR_UI_TEXT("Print in one body."));
    // A model that is too big, or flat along an axis, has no volumes; the document then shows the
    // model alone.
    if (x.empty())
        return result;
    // Kept so that the selection can go back to what it was once the volumes have been styled.
    const int previous = doc->GetSel();
    if (!doc->AppendFloatFigure(NebBasicShape, x, starts, codes, {}, ""))
        return result;
    doc->EnableEdge(false);
    doc->EnableSurf(true);
    doc->SetSurfColorTable(-1);
    const float green[3] = {0.3f, 1.0f, 0.3f};
    doc->SetSurfColor(green);
    doc->SetAlpha(0.5f);
    doc->SetSel(previous);
    return result;
}

bool WOModuleTextRaster(const std::string& text, CImg2D<char>* out)
{
    CTextDisp shape(wxString::FromUTF8(text.c_str()), CPt2D<double>(0, 0), 0, HorAlignLeft, VerAlignTop,
                    SFontInfo(12, 70, 90, 400, "Arial"), SColor{250, 50, 100}, false);
    return shape.GetTextImage(out);
}

int WOModuleDigits(int64_t count, int64_t start, bool numbers)
{
    // With numbers on, the last number is count + start - 1: 9 parts from 1 end at 9 and need one
    // digit. With numbers off, 10 parts end at 10 and need two, hence the different comparisons.
    const int64_t need = numbers ? count + std::max<int64_t>(start, 0) : count;
    int d = 1;
    int64_t p = 10;
    // The stop at 18 digits keeps the power of ten within 64 bits.
    while (d < 18 && (numbers ? p < need : p <= need))
        p *= 10, ++d;
    return d;
}

std::string WOModulePadded(int64_t m, int digits)
{
    // The sign is left out of the width: -5 at three digits becomes "-005".
    std::string text = std::to_string(m < 0 ? -m : m);
    if (int(text.size()) < digits)
        text.insert(0, size_t(digits) - text.size(), '0');
    return m < 0 ? "-" + text : text;
}

int SaveModule(const SWOSettings& s, SWOModel* model, CNebFile* doc, const std::wstring& folder,
               const std::string& title, const WOTextRaster& raster, SWOExportResult* result)
{
    namespace fs = std::filesystem;
    const double scale = model->modelScale;
    const bool cylinder = s.WO_PRINTER_BEDS == 1;
    // The mesh is cut in its own units, so the printer's sizes are divided by the scale. For a
    // cylinder the first entry is the diameter.
    const double bed[3] = {(cylinder ? s.WO_PRINTER_D : s.WO_PRINTER_X) / scale, s.WO_PRINTER_Y / scale,
                           s.WO_PRINTER_Z / scale};
    const EConnectorType types[2][3] = {{CONNECTOR_TERRACE_DOWEL, CONNECTOR_CLAW_DOWEL, CONNECTOR_PYRAMID_DOWEL},
                                        {CONNECTOR_TERRACE_PLUG, CONNECTOR_CLAW_PLUG, CONNECTOR_PYRAMID_PLUG}};
    // The row of the table is chosen by WO_PLUG and the column by WO_TCP, where any value but 0
    // and 1 means the pyramid.
    const int form = s.WO_TCP == 0 ? 0 : s.WO_TCP == 1 ? 1 : 2;
    // A plug measures a fifth of the largest bed entry, so a largest entry of 200 gives 40; a
    // dowel takes its set size.
    const double size = s.WO_PLUG ? 0.2 * std::max({bed[0], bed[1], bed[2]}) : s.WO_M_DOWEL / scale;
    model->mesh.SetConnector(types[s.WO_PLUG ? 1 : 0][form], EConnectorShape(std::clamp(s.WO_PLUG_S, 0, 6)),
                             float(size), s.WO_PLUG_D, float(s.WO_PLUG_T / scale),
                             float(0.2 / (scale * WOUnitFactor(s.WO_UNIT))), 1);
    // Shells of no volume are left out, shells turned inside out turned round (ShellsForCut).
    CMesh<float> ready;
    const SCutShells shells = ShellsForCut(model->mesh, &ready);
    if (shells.flat > 0)
        result->notes.push_back(kFlatShellsLeftOut);
    std::vector<CMesh<float>> parts;
    std::vector<float> dowels;
    std::vector<std::vector<int>> paths;
    // Indices into parts; the binary search below relies on their being in ascending order.
    std::vector<int> unfit;
    Module(shells.changed ? ready : model->mesh, !s.WO_PLANE, cylinder, CSize3D<float>(float(bed[0]), float(bed[1]), float(bed[2])),
           &parts, &dowels, &paths, &unfit);

    const fs::path dir = PathFromWide(folder);
    const fs::path seqPath = dir / (title + "_Sequence.txt");
    // The sequence file fills as the parts are written and replaces an old one at the end.
    CFileReplace sequence;
    // A sequence file that cannot be opened is reported, but the parts are still written.
    if (!sequence.Begin(WideFromPath(seqPath).c_str(), "SaveModule"))
        result->failed.push_back(seqPath.string());
    std::ostream& seq = sequence.Stream();
    const fs::path print = dir / (title + "_Print");
    std::error_code ec;
    fs::create_directory(print, ec);
    // The folder itself is tested because create_directory also returns false when the folder is
    // already there.
    if (!fs::is_directory(print))
        result->failed.push_back(print.string());

    const std::string prefix = CleanWOPrefix(s.WO_PREFIX);
    const int64_t start = std::clamp<int64_t>(s.WO_STANO, 0, 999999999);
    // The width comes from all parts, tiny ones included, so both series of names are padded
    // alike.
    const int digits = WOModuleDigits(int64_t(parts.size()), start, s.WO_PARTNO);
    const double bedVolume = bed[0] * bed[1] * bed[2];
    int64_t tiny = 0, counted = 0;
    double volumeSum = 0;
    std::string assembly;
    std::vector<std::string> unfitNames;
    for (size_t i = 0; i < parts.size(); ++i) {
        CMesh<float>& part = parts[i];
        // Tiny means less than a ten-thousandth of the bed's volume: under 800 for a bed of 200
        // cubed. Both volumes are in mesh units, so this has to come before Rescale.
        const bool isTiny = part.Volume() * 10000 < bedVolume;
        std::string name;
        int64_t number = 0;
        if (isTiny) {
            name = "Tiny_" + WOModulePadded(++tiny, digits);
        } else {
            // Tiny parts count in a series of their own and leave no gaps here. With a start of 5
            // the first part is 5, or 1 when numbers are off.
            number = s.WO_PARTNO ? start + counted : counted + 1;
            ++counted;
            name = (s.WO_PARTNO && !prefix.empty() ? prefix : std::string("Part_")) + WOModulePadded(number, digits);
            if (s.WO_PARTNO && raster) {
                CImg2D<char> mask;
                if (raster(prefix + std::to_string(number), &mask) && mask.Ptr()) {
                    // An imprint that leaves a closed part open, or a part of an open model
                    // with faces twice or more sides open, would spoil the print: such a part is
                    // written without it, and the closing message names it.
                    CMesh<float> plain(part);
                    // Imprint changes the part in place, so the copy is the way back. A part that
                    // had 6 faults keeps its imprint at 6 and loses it at 7.
                    if (Imprint(&part, mask.Ptr(), mask.Width(), mask.Height()) &&
                        WOModuleSideFaults(part) > WOModuleSideFaults(plain)) {
                        part.Swap(plain);
                        result->unimprinted.push_back(name);
                    }
                }
            }
        }
        // The part is in mesh units up to here and in model units from here on, which is why
        // ReadMesh below takes a scale of 1.
        part.Rescale(float(scale));
        // The scale can bring a corner onto the line of two others.
        FoldFlatFaces(&part, true);
        TurnInsideOutShells(&part);
        // Tested after the last change to the surface, so the verdict holds for the mesh that is
        // written.
        if (!SurfaceClosed(part))
            result->open.push_back(name);
        if (std::binary_search(unfit.begin(), unfit.end(), int(i)))
            unfitNames.push_back(name);
        if (SaveOBJSTL(part, WideFromPath(print / name)).empty())
            result->failed.push_back((print / name).string());
        if (seq) {
            seq << name << ": ";
            if (i < paths.size())
                for (int k : paths[i])
                    seq << k << ", ";
            seq << '\n';
        }
        // A tiny part has its file and its sequence line by now, but no share in the volume, the
        // count or the document.
        if (isTiny)
            continue;
        volumeSum += part.Volume();
        doc->ReadMesh(part, 1.0f, counted > 1, false);
        const SColor* table = SColorTable::ppCT[13];
        // Entry 0 of the table is passed over: part 255 takes entry 255 and part 256 starts again
        // at entry 1.
        const SColor c = table ? table[((counted - 1) % 255) + 1] : SColor{255, 255, 255};
        char block[512];
        std::snprintf(block, sizeof block,
                      "NebType %d\nName %s\nShowEdge 0\nShowSurf 1\nSurfColorTable -1\nSurfRGB %d %d %d\n",
                      int(counted - 1), name.c_str(), c.r, c.g, c.b);
        assembly += block;
    }
    if (!dowels.empty()) {
        // The dowels come back as plain floats in mesh units and are not reached by the parts'
        // Rescale.
        for (float& v : dowels)
            v = float(v * scale);
        const fs::path dowelPath = print / "Dowel.stl";
        if (!SaveSTL(WideFromPath(dowelPath).c_str(), dowels.data(), int(dowels.size())))
            result->failed.push_back(dowelPath.string());
    }
    if (!unfitNames.empty()) {
        result->notes.push_back(QOR_UI_TEXT("These parts could not be cut to fit the printer volume:"));
        result->notes.insert(result->notes.end(), unfitNames.begin(), unfitNames.end());
    }
    // When Begin failed the file is not open and has been reported already, so it is not named
    // twice.
    if (sequence.IsOpen() && !sequence.Commit())
        result->failed.push_back(seqPath.string());
    // No cut length is given, so the machine time follows from the printed volume.
    model->info = UpdateInfo(s.WO_UNIT, -1, volumeSum, int(counted));
    assembly += "FixedAspect 1\nLighting 1";
    doc->ReadCmd(assembly);
    return int(parts.size());
}

}  // namespace QOR
