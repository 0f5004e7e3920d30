/*
 * Turns split settings into preview plates across the model's box, cuts the mesh along the same
 * planes, then saves the parts and loads them back as one assembly. Previews work in display
 * coordinates (mesh times scale) and append to the caller's SSplitPreview. The plane, region and
 * radial previews also hand back the cutting point, and the region preview its ring; CutSplitMesh
 * divides both by the scale, so the preview must run with the same settings first. WriteSplitParts
 * then rescales the parts in place and lists the saved ones in SSplitWritten, which
 * ReadSplitAssembly follows while it empties those parts.
 */
#include "Neb/Split/SplitModel.h"
#include "Foundation/SmallFunctions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "Fabricate/GridCut.h"
#include "Fabricate/MeshSeparate.h"
#include "Fabricate/PlaneSplit.h"
#include "Figure/NebFile.h"
#include "Foundation/ColorTable.h"
#include "Foundation/SettingLines.h"
#include "Foundation/Token.h"
#include "Mesh/Geom3D.h"
#include "Mesh/StlFile.h"

using namespace QOR;

namespace {

// One plate: thickness, one outline of the points, in figure order (x, z, y).
void AppendSplitPlate(float thickness, const std::vector<CPt3D<float>>& pts, SSplitPreview* out)
{
    // Each plate adds exactly three entries to y, while x grows by three per point, so a quad adds
    // 3 and 12. The count stored here is what tells where the next plate's points start in x.
    out->y.push_back(thickness);
    out->y.push_back(IndexToFloat(1));
    out->y.push_back(IndexToFloat(int(pts.size())));
    for (const CPt3D<float>& p : pts) {
        out->x.push_back(p.x);
        out->x.push_back(p.z);
        out->x.push_back(p.y);
    }
}

// Adds one colour entry per corner, so quad must hold exactly four points or colours and points
// drift apart.
void AppendSplitQuad(float thickness, const std::vector<CPt3D<float>>& quad, SColor colour, SSplitPreview* out)
{
    AppendSplitPlate(thickness, quad, out);
    out->colours.insert(out->colours.end(), 4, colour);
}

// Scales with the smallest extent: a box of 50 x 80 x 100 gives plates 0.05 thick, and a box flat
// in one direction gives 0.
float SplitThickness(const CCube<float>& box)
{
    return box.MinDim() / 1000.0f;
}

// The dominant coefficient: 0 A, 1 B, 2 C (ties go to A before B, B before C); -1 when every
// magnitude is below 0.001.
int SplitDominantAxis(float a, float b, float c)
{
    const float fa = std::fabs(a), fb = std::fabs(b), fc = std::fabs(c);
    // The strict comparisons settle ties: (0.5, -0.5, 0.2) stays with axis 0, since 0.5 is not
    // greater than 0.5.
    int axis = fb > fa ? 1 : 0;
    float m = axis == 1 ? fb : fa;
    if (fc > m) {
        axis = 2;
        m = fc;
    }
    return m < 0.001f ? -1 : axis;
}

}  // namespace

// Hundredths, rounded half away from zero: 0.256 gives 26 and -0.256 gives -26. The cast truncates
// toward zero, so the half has to be taken off for negative values.
int SplitNearest(float v)
{
    const float x = v * 100.0f;
    return int(x > 0 ? x + 0.5f : x - 0.5f);
}

CCube<float> SplitDisplayBox(const CCube<float>& meshBox, float scale)
{
    return CCube<float>(meshBox.x0 * scale, meshBox.y0 * scale, meshBox.z0 * scale, meshBox.x1 * scale,
                        meshBox.y1 * scale, meshBox.z1 * scale);
}

// Range of a*x + b*y + c*z over the box, found without visiting all eight corners: each term is
// smallest at one face and largest at the opposite one, depending on the coefficient's sign. For a
// box of 0..10 on each axis and (1, -1, 0) the range is -10..10.
void SplitMinMaxD(const CCube<float>& box, float a, float b, float c, float* lo, float* hi)
{
    const float n[3] = {a, b, c};
    const float mins[3] = {box.x0, box.y0, box.z0};
    const float maxs[3] = {box.x1, box.y1, box.z1};
    float l = 0, h = 0;
    for (int i = 0; i < 3; ++i) {
        l += n[i] * (n[i] > 0 ? mins[i] : maxs[i]);
        h += n[i] * (n[i] > 0 ? maxs[i] : mins[i]);
    }
    *lo = l;
    *hi = h;
}

// Returns false when the coefficients are all near zero or the plane yields no outline. In the
// second case regCenter has already been changed.
bool SplitPlanePreview(const CCube<float>& box, const SSplitSettings& s, CPt3D<float>* regCenter,
                       SSplitPreview* out)
{
    const int axis = SplitDominantAxis(s.m_a, s.m_b, s.m_c);
    if (axis < 0)
        return false;
    float lo = 0, hi = 0;
    SplitMinMaxD(box, s.m_a, s.m_b, s.m_c, &lo, &hi);
    // m_d runs over the box's own range: -1 gives lo, 0 the middle, 1 gives hi. With x in 0..10
    // and coefficients (2, 0, 0), lo is 0 and hi is 20, so m_d = 0 gives e = 10 and the point x =
    // 5. Dividing by the dominant coefficient, at least 0.001 in size, avoids a division by zero.
    const float e = lo + (hi - lo) * (s.m_d + 1) / 2;
    if (axis == 0)
        *regCenter = CPt3D<float>(e / s.m_a, 0, 0);
    else if (axis == 1)
        *regCenter = CPt3D<float>(0, e / s.m_b, 0);
    else
        *regCenter = CPt3D<float>(0, 0, e / s.m_c);
    std::vector<CPt3D<float>> outline;
    if (!IntsecCubePl(box, CPt3D<float>(s.m_a, s.m_b, s.m_c), *regCenter, &outline) || outline.empty())
        return false;
    AppendSplitPlate(SplitThickness(box), outline, out);
    return true;
}

// Draws a disc instead of the whole plane section. Its centre lies at fractions of the box extents
// (m_rx = 0.25 in 0..100 gives 25) and fixes the plane together with the normal, so m_d is not
// read here.
bool SplitRegionPreview(const CCube<float>& box, const SSplitSettings& s, CPt3D<float>* regCenter,
                        std::vector<CPt3D<float>>* regionPts, SSplitPreview* out)
{
    if (SplitDominantAxis(s.m_a, s.m_b, s.m_c) < 0)
        return false;
    CPt3D<float> n(s.m_a, s.m_b, s.m_c);
    n.Normalize();
    const CPt3D<float> centre(box.x0 + (box.x1 - box.x0) * s.m_rx, box.y0 + (box.y1 - box.y0) * s.m_ry,
                              box.z0 + (box.z1 - box.z0) * s.m_rz);
    *regCenter = centre;
    // m_rr is relative to the largest extent: 1 makes the diameter equal to it.
    const float r = s.m_rr * 0.5f * box.MaxDim();
    CPt3D<float> p(centre.x + r * n.x, centre.y + r * n.y, centre.z + r * n.z);
    // The cross product of n and (1, 1, 1), hence perpendicular to n. It vanishes when the two are
    // parallel, which the test below catches.
    CPt3D<float> w(n.y - n.z, n.z - n.x, n.x - n.y);
    if (w.Norm() < 1e-6) {
        // n lies along (1, 1, 1): any perpendicular of n serves as the turning axis.
        w = CPt3D<float>(n.y, -n.x, 0);
    }
    w.Normalize();
    // p starts on the normal, a radius away from the centre. A quarter turn about w brings it into
    // the cutting plane, where turning about n keeps it.
    p.Rotate(1.5707963267948966, w, centre);
    regionPts->assign(1, p);
    // Steps of 10 degrees, each from the previous point. The ring ends at 350 degrees and does not
    // repeat its first point.
    for (int i = 1; i < 36; ++i) {
        p.Rotate(0.17453292519943295, n, centre);
        regionPts->push_back(p);
    }
    AppendSplitPlate(SplitThickness(box), *regionPts, out);
    return true;
}

// Needs section counts of at least 1, as they divide the extents. A grid of 1 x 1 x 1 has no inner
// planes and returns false if out came in empty.
bool SplitGridPreview(const CCube<float>& box, const SSplitSettings& s, const std::vector<float> (&offsets)[3],
                      SSplitPreview* out)
{
    const float x0 = box.x0, y0 = box.y0, z0 = box.z0, x1 = box.x1, y1 = box.y1, z1 = box.z1;
    const float cx = (x1 - x0) / float(s.m_secX), cy = (y1 - y0) / float(s.m_secY), cz = (z1 - z0) / float(s.m_secZ);
    const float t = SplitThickness(box);
    const SColor cyan(0, 255, 255), red(255, 50, 50);
    // Offsets are fractions of a cell, and a plane without an entry in the list stays at its even
    // position. With z in 0..100 and four sections, plane 2 with offset 0.2 lies at 2.2 * 25 = 55.
    auto offsetOf = [&](int axis, int k) {
        return k >= 0 && k < int(offsets[axis].size()) ? offsets[axis][size_t(k)] : 0.0f;
    };
    // k counts from 0 here, while the loops count planes from 1, hence the k - 1 in the calls.
    auto colourOf = [&](int axis, int k) { return s.m_adjDir == axis && k == s.m_adjPlane ? red : cyan; };
    auto zPlanes = [&](bool shifted) {
        for (int k = 1; k < s.m_secZ; ++k) {
            const float z = z0 + (float(k) + (shifted ? offsetOf(2, k - 1) : 0.0f)) * cz;
            AppendSplitQuad(t, {{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}}, colourOf(2, k - 1), out);
        }
    };
    if (!s.m_stagger) {
        for (int i = 1; i < s.m_secX; ++i) {
            const float x = x0 + (float(i) + offsetOf(0, i - 1)) * cx;
            AppendSplitQuad(t, {{x, y0, z0}, {x, y0, z1}, {x, y1, z1}, {x, y1, z0}}, colourOf(0, i - 1), out);
        }
        for (int j = 1; j < s.m_secY; ++j) {
            const float y = y0 + (float(j) + offsetOf(1, j - 1)) * cy;
            AppendSplitQuad(t, {{x0, y, z0}, {x1, y, z0}, {x1, y, z1}, {x0, y, z1}}, colourOf(1, j - 1), out);
        }
        zPlanes(true);
        return !out->x.empty();
    }
    // Brick layout: odd layers move their rows by half a cell in y and get one more row, and rows
    // with odd k + m move their x cuts by half a cell. The per-plane offsets are not used in this
    // layout.
    for (int m = 0; m < s.m_secZ; ++m) {
        const int o = m % 2;
        const float half = float(o) / 2;
        const float zlo = z0 + float(m) * cz, zhi = z0 + float(m + 1) * cz;
        for (int k = 0; k < s.m_secY + o; ++k) {
            // The first and last rows of a shifted layer are cut off at the box. With two y
            // sections the rows of an odd layer span 0..0.5, 0.5..1.5 and 1.5..2 cells.
            const float ylo = float(k) - half < 0 ? y0 : y0 + (float(k) - half) * cy;
            const float yhi = float(k + 1) - half > float(s.m_secY) ? y1 : y0 + (float(k + 1) - half) * cy;
            const int u = (k + m) % 2;
            // An unshifted row has m_secX - 1 cuts at whole cells, a shifted one m_secX cuts at
            // half cells: for two sections, 1 against 0.5 and 1.5.
            for (int i = 1; i < s.m_secX + u; ++i) {
                const float x = x0 + (float(i) - float(u) / 2) * cx;
                AppendSplitQuad(t, {{x, ylo, zlo}, {x, ylo, zhi}, {x, yhi, zhi}, {x, yhi, zlo}}, cyan, out);
            }
        }
    }
    // The y walls run the full width in x, so they need one quad per layer and wall, not one per
    // brick.
    for (int m = 0; m < s.m_secZ; ++m) {
        const int o = m % 2;
        const float zlo = z0 + float(m) * cz, zhi = z0 + float(m + 1) * cz;
        for (int j = 1; j < s.m_secY + o; ++j) {
            const float y = y0 + (float(j) - float(o) / 2) * cy;
            AppendSplitQuad(t, {{x0, y, zlo}, {x1, y, zlo}, {x1, y, zhi}, {x0, y, zhi}}, cyan, out);
        }
    }
    zPlanes(false);
    return !out->x.empty();
}

bool SplitRadialPreview(const CCube<float>& box, const SSplitSettings& s, CPt3D<float>* regCenter,
                        SSplitPreview* out)
{
    const CPt3D<float> c = box.Center();
    const double ex = box.x1 - box.x0, ey = box.y1 - box.y0, ez = box.z1 - box.z0;
    // m_rcx and m_rcy shift the axis from the box centre by fractions of the two extents across
    // it. The coordinate along the axis can stay 0 because the normals below have no component
    // there.
    if (s.m_radDir == 0)
        *regCenter = CPt3D<float>(0, float(c.y + s.m_rcx * ey), float(c.z + s.m_rcy * ez));
    else if (s.m_radDir == 1)
        *regCenter = CPt3D<float>(float(c.x + s.m_rcx * ex), 0, float(c.z + s.m_rcy * ez));
    else
        *regCenter = CPt3D<float>(float(c.x + s.m_rcx * ex), float(c.y + s.m_rcy * ey), 0);
    const double pi = 3.141592653589793;
    const float t = SplitThickness(box);
    for (int i = 0; i < s.m_radN; ++i) {
        // Each plane passes right through the axis, so m_radN planes share half a turn and make
        // twice as many wedges. For m_radN = 3 and a start angle of 30 degrees the normals stand
        // at 30, 90 and 150 degrees.
        const double a = s.m_startAngle * pi / 180 + i * pi / s.m_radN;
        const float ca = float(std::cos(a)), sa = float(std::sin(a));
        const CPt3D<float> normal = s.m_radDir == 0 ? CPt3D<float>(0, ca, sa)
                                    : s.m_radDir == 1 ? CPt3D<float>(ca, 0, sa)
                                                      : CPt3D<float>(ca, sa, 0);
        std::vector<CPt3D<float>> outline;
        if (IntsecCubePl(box, normal, *regCenter, &outline) && !outline.empty())
            AppendSplitPlate(t, outline, out);
    }
    return !out->x.empty();
}

// The result is cast to EConnectorType, so these numbers must agree with that enum. A connType
// other than 0 or 1 counts as the third kind.
int SplitConnectorCode(int connType, bool plug)
{
    if (connType == 0)
        return plug ? 1 : 2;
    if (connType == 1)
        return plug ? 4 : 5;
    return plug ? 7 : 8;
}

std::wstring SplitFolderName(const std::wstring& title, int hour, int minute, int second)
{
    wchar_t time[32];
    std::swprintf(time, 32, L"%02d:%02d:%02d", hour, minute, second);
    std::wstring name = title + L"_Split_" + time;
    // Runs over the whole name, so separators in the title are replaced too and cannot lead into
    // another folder. A title "a/b" at 9:05:07 gives "a-b_Split_09-05-07".
    for (wchar_t& ch : name)
        if (ch == L':' || ch == L'/' || ch == L'\\')
            ch = L'-';
    return name;
}

// Tries base, base_2 and so on up to base_999, and never reuses an existing folder. An empty
// result means that creation failed or every name was taken.
std::wstring MakeSplitFolder(const std::wstring& parent, const std::wstring& base)
{
    namespace fs = std::filesystem;
    for (int n = 1; n < 1000; ++n) {
        const std::wstring name = n == 1 ? base : base + L"_" + std::to_wstring(n);
        const fs::path folder = QOR::PathFromWide(parent) / QOR::PathFromWide(name);
        std::error_code ec;
        if (fs::exists(folder, ec))
            continue;
        // False without an error code means a directory of that name appeared after the test
        // above, so the loop goes on to the next number.
        if (fs::create_directory(folder, ec))
            return QOR::WideFromPath(folder);
        if (ec)
            return std::wstring();
    }
    return std::wstring();
}

std::wstring SplitPartName(bool grid, int i, const CPt3D<int>& cell)
{
    // Cells count from 0 and names from 1: cell (0, 1, 2) becomes Mesh_Z3_Y2_X1. The names hold
    // plain ASCII only, which SplitAssemblyCommand relies on when it narrows them.
    if (grid)
        return L"Mesh_Z" + std::to_wstring(cell.z + 1) + L"_Y" + std::to_wstring(cell.y + 1) + L"_X" +
               std::to_wstring(cell.x + 1);
    return L"Mesh_" + std::to_wstring(i + 1);
}

bool CutSplitMesh(CMesh<float>* mesh, const SSplitSettings& s, double scale, const CPt3D<float>& regCenter,
                  const std::vector<CPt3D<float>>& regionPts, const std::vector<float> (&offsets)[3],
                  SSplitCut* out)
{
    *out = SSplitCut();
    // Written this way to refuse NaN as well as zero and negative values, since the lengths below
    // are divided by scale.
    if (!(scale > 0))
        return false;
    const int code = SplitConnectorCode(s.m_connType, s.m_plug);
    // A plug is sized from the mesh itself, a tenth of its largest extent. The dowel size and the
    // tolerance are in display units and must be divided: a dowel of 6 at scale 2 is 3 in mesh
    // units. SetConnector then changes the caller's mesh, even if the cut fails later.
    const float size = s.m_plug ? mesh->BoundingCube().MaxDim() * 0.1f : float(s.m_dowelSize / scale);
    mesh->SetConnector(EConnectorType(code), EConnectorShape(s.m_plugShape), size, s.m_plugDepth,
                       float(s.m_tolerance / scale), float(0.2 / SplitToMM(s.m_unit, scale)), 1);
    // Shells of no volume are left out, shells turned inside out turned round (ShellsForCut). The
    // changed model keeps the whole model's box, which placed the previewed grid planes.
    CMesh<float> ready;
    const SCutShells shells = ShellsForCut(*mesh, &ready);
    if (shells.changed)
        ready.box = mesh->box;
    const CMesh<float>& model = shells.changed ? ready : *mesh;
    // A failed cut still says which shells it left out.
    auto failed = [&]() {
        *out = SSplitCut();
        out->flatShells = shells.flat;
        return false;
    };
    out->flatShells = shells.flat;
    const float inv = float(scale);
    // Back from the preview's display coordinates to those of the mesh: at scale 2, a coordinate
    // of 30 becomes 15.
    const CPt3D<float> point(regCenter.x / inv, regCenter.y / inv, regCenter.z / inv);
    if (s.m_method == 2) {
        // GridCut takes one flat list, the X offsets first, then Y, then Z. An entry's position
        // alone tells its plane, so a list of the wrong length would shift the ones after it.
        std::vector<float> all;
        for (const std::vector<float>& list : offsets)
            all.insert(all.end(), list.begin(), list.end());
        if (GridCut(model, s.m_secX, s.m_secY, s.m_secZ, s.m_stagger, s.m_closedCut, all, &out->parts, &out->cells,
                    &out->dowels) <= 0) {
            return failed();
        }
        return true;
    }
    if (s.m_method == 3) {
        // The same conversion to radians as in SplitRadialPreview, so the cut follows the planes
        // shown.
        if (RadialCut(model, s.m_radDir, s.m_radN, s.m_startAngle * 3.141592653589793 / 180, point, s.m_closedCut,
                      &out->parts, &out->dowels) <= 0) {
            return failed();
        }
        return true;
    }
    // Stays empty unless the region is switched on, and Split then gets a null pointer and a count
    // of 0.
    std::vector<CPt3D<float>> region;
    if (s.m_region)
        for (const CPt3D<float>& p : regionPts)
            region.emplace_back(p.x / inv, p.y / inv, p.z / inv);
    // Both parts must exist before their addresses are passed to Split.
    out->parts.resize(2);
    const bool cut = Split(model, CPt3D<float>(s.m_a, s.m_b, s.m_c), point, s.m_method == 1, true, s.m_closedCut,
                           s.m_plugDepth != 0, region.empty() ? nullptr : region.data(), int(region.size()),
                           &out->parts[0], &out->parts[1], &out->dowels);
    if (!cut) {
        return failed();
    }
    // The cut still counts as done. The flag says that dowels were asked for with a depth other
    // than zero and none came out.
    out->noDowel = !s.m_plug && s.m_plugDepth != 0 && out->dowels.empty();
    return true;
}

// Changes cut: parts and dowels are multiplied by scale in place, so a second call on the same cut
// would scale them twice. On a stop, out keeps what was written until then.
void WriteSplitParts(SSplitCut* cut, bool grid, bool coloured, float scale, const std::wstring& folder,
                     SSplitWritten* out, const std::function<bool(const std::wstring& name)>& next)
{
    *out = SSplitWritten();
    // False once the writing is to end: the file just failed was cancelled, not refused.
    auto go = [&](const std::wstring& name) {
        // next is asked before each file and again after a failed write. A refusal at the second
        // call marks the failure as a cancel, and the file is not listed as failed.
        if (next && !next(name))
            out->stopped = true;
        return !out->stopped;
    };
    for (size_t i = 0; i < cut->parts.size(); ++i) {
        CMesh<float>& part = cut->parts[i];
        // Cuts other than the grid fill no cells; the default cell is not used in their names.
        const CPt3D<int> cell = i < cut->cells.size() ? cut->cells[i] : CPt3D<int>();
        const std::wstring name = SplitPartName(grid, int(i), cell);
        const std::wstring file = name + (coloured ? L".obj" : L".stl");
        if (!go(file))
            return;
        const std::wstring path = folder + L"/" + file;
        part.Rescale(scale);
        // The scale can bring a corner onto the line of two others.
        FoldFlatFaces(&part, true);
        FoldTinyFaces(&part);
        TurnInsideOutShells(&part);
        const bool written = coloured ? part.SaveOBJ(path.c_str()) : part.SaveSTL(path.c_str());
        if (!written) {
            if (!go(file))
                return;
            out->failed.push_back(path);
            continue;
        }
        // An open surface is only reported: the part is saved and listed like the others.
        if (!SurfaceClosed(part))
            out->open.push_back(name);
        // parts, names and paths grow together, so entry k describes one file in all three. If
        // part 1 of three fails, parts holds 0 and 2.
        out->parts.push_back(int(i));
        out->names.push_back(name);
        out->paths.push_back(path);
    }
    // All dowels go into a single STL file, also when the parts are saved as OBJ.
    if (!cut->dowels.empty()) {
        if (!go(L"Dowel.stl"))
            return;
        for (float& v : cut->dowels)
            v *= scale;
        const std::wstring path = folder + L"/Dowel.stl";
        if (SaveSTL(path.c_str(), cut->dowels.data(), int(cut->dowels.size())))
            out->dowelPath = path;
        else if (go(L"Dowel.stl"))
            out->failed.push_back(path);
    }
}

std::string SplitAssemblyCommand(const SSplitWritten& written)
{
    std::string text;
    for (size_t k = 0; k < written.parts.size(); ++k) {
        const int i = written.parts[k];
        SColor c(0, 255, 255);
        // The colour follows the part's index in the cut, not its place among the saved ones, so a
        // failed part does not change the others' colours. The index wraps over entries 1 to 255:
        // part 254 takes 255 and part 255 takes 1 again.
        if (SColorTable::ppCT[13])
            c = SColorTable::ppCT[13][i % 255 + 1];
        char block[512];
        // NebType is the place k among the saved parts, the same order in which ReadSplitAssembly
        // reads the meshes.
        std::snprintf(block, sizeof block, "NebType %d\nName %s\nShowEdge 0\nShowSurf 1\nSurfColorTable -1\nSurfRGB %d %d %d\n",
                      int(k), std::string(written.names[k].begin(), written.names[k].end()).c_str(), c.r, c.g, c.b);
        text += block;
    }
    return text + "FixedAspect 1\nLighting 1";
}

// Expects parts already scaled by WriteSplitParts, hence the factor 1.0f. The saved parts in cut
// are empty afterwards.
bool ReadSplitAssembly(SSplitCut* cut, const SSplitWritten& written, CNebFile* doc)
{
    bool ok = true;
    for (size_t k = 0; k < written.parts.size(); ++k) {
        CMesh<float>& part = cut->parts[size_t(written.parts[k])];
        // The call stands before "&& ok" so that a failure does not skip the remaining parts,
        // whose numbers the command text counts on.
        ok = doc->ReadMesh(part, 1.0f, k > 0, false) && ok;
        // The part is not needed again: its memory goes back before the assembly is saved,
        // read again and drawn.
        CMesh<float>().Swap(part);
    }
    // Runs after the meshes, as its blocks refer to them by number, and even if one of them failed
    // to load.
    return doc->ReadCmd(SplitAssemblyCommand(written)) && ok;
}
