// Mesh files (OBJ, PLY, VRML, STL) shown as one BasicShape figure, and STL meshes shown as
// voxels.
#include <algorithm>
#include <cstring>
#include <new>

#include "Figure/NebFile.h"
#include "Figure/Vrml.h"
#include "Foundation/Report.h"
#include "Mesh/ObjFile.h"
#include "Mesh/Planar.h"
#include "Mesh/PlyFile.h"
#include "Mesh/StlFile.h"
#include "Volume/Voxelise.h"

namespace QOR {

namespace {

// Exchanging y and z mirrors the geometry, so code that stores faces through this must also
// reverse their corner order.
void PushPointXZY(std::vector<float>* v, const CPt3D<float>& p)
{
    v->push_back(p.x);
    v->push_back(p.z);
    v->push_back(p.y);
}

// Voxel grids above this many voxels are refused before anything is allocated.
constexpr int64_t kMaxRasterVoxels = int64_t(1) << 30;

}  // namespace

// Packs everything into one figure: one primitive for the points, one for the triangles and one
// per polygon. If colors is given, it must hold one entry per vertex in that same order; it is
// rearranged in place, so the caller's array is altered.
bool CNebFile::ReadPtTriPly(const std::vector<CPt3D<float>>& pts, const std::vector<CTri3D<float>>& tris,
                            const std::vector<CPoly3D<float>>& polys, SColor* colors)
{
    std::vector<float> x, offsets, codes;
    try {
        if (!pts.empty()) {
            offsets.push_back(IndexToFloat(0));
            codes.push_back(1.0f);
            for (const CPt3D<float>& p : pts)
                PushPointXZY(&x, p);
        }
        if (!tris.empty()) {
            offsets.push_back(IndexToFloat(int(std::min(x.size(), size_t(INT32_MAX)))));
            codes.push_back(5.0f);
            // Corners go in from last to first, which undoes the reversal of winding caused by
            // exchanging y and z. The polygons below are walked backwards for the same reason.
            for (const CTri3D<float>& t : tris)
                for (int c = 2; c >= 0; --c)
                    PushPointXZY(&x, t.Vertex(c));
        }
        for (const CPoly3D<float>& poly : polys) {
            offsets.push_back(IndexToFloat(int(std::min(x.size(), size_t(INT32_MAX)))));
            codes.push_back(10.0f);
            // The decrement sits inside the test because k is unsigned: the body sees size - 1
            // down to 0, and the loop ends without a negative index.
            for (size_t k = poly.vertices.size(); k-- > 0;)
                PushPointXZY(&x, poly.vertices[k]);
        }
    } catch (const std::bad_alloc&) {
        ReportError("CNebFile::ReadPtTriPly", "Insufficient memory.");
        return false;
    }
    if (x.empty() || x.size() > size_t(INT32_MAX))
        return false;
    const size_t vertices = x.size() / 3;
    if (colors) {
        // Points keep their order, so their colours are skipped. For three corners, swapping the
        // first and last is the full reversal; polygon colours are reversed over their whole
        // length. The pointer must advance by exactly the vertices stored above, or later colours
        // land on the wrong faces.
        SColor* c = colors + pts.size();
        for (size_t t = 0; t < tris.size(); ++t, c += 3)
            std::swap(c[0], c[2]);
        for (const CPoly3D<float>& poly : polys) {
            std::reverse(c, c + poly.vertices.size());
            c += poly.vertices.size();
        }
    }
    return ReadBasicShape(x, offsets, codes, colors, colors ? int(vertices) : 0);
}

bool CNebFile::ReadOBJ(const wchar_t* path)
{
    CObj obj;
    if (!obj.Open(path))
        return false;
    std::vector<CPt3D<float>> pts;
    std::vector<CTri3D<float>> tris;
    std::vector<CPoly3D<float>> polys;
    std::vector<SColor> colors;
    obj.Export(&pts, &tris, &polys, &colors);
    size_t vertices = pts.size() + 3 * tris.size();
    for (const CPoly3D<float>& p : polys)
        vertices += p.vertices.size();
    // ReadPtTriPly walks the colours without knowing their number, so they are passed on only when
    // there is one per vertex. For 10 points, 2 triangles and one quad that means 10 + 6 + 4 = 20
    // entries; otherwise the mesh is shown uncoloured.
    return ReadPtTriPly(pts, tris, polys, colors.size() == vertices && vertices > 0 ? colors.data() : nullptr);
}

bool CNebFile::ReadPLY(const wchar_t* path)
{
    CPly ply;
    if (!ply.Open(path))
        return false;
    std::vector<CPt3D<float>> pts;
    std::vector<CTri3D<float>> tris;
    std::vector<CPoly3D<float>> polys;
    std::vector<SColor> colors;
    ply.Export(&pts, &tris, &polys, &colors);
    size_t vertices = pts.size() + 3 * tris.size();
    for (const CPoly3D<float>& p : polys)
        vertices += p.vertices.size();
    // The same count check as in ReadOBJ guards the unsized colour pointer.
    return ReadPtTriPly(pts, tris, polys, colors.size() == vertices && vertices > 0 ? colors.data() : nullptr);
}

bool CNebFile::ReadVRML(const wchar_t* path)
{
    CVrml vrml;
    if (!vrml.Open(path))
        return false;
    std::vector<CTri3D<float>> tris;
    std::vector<CPoly3D<float>> polys;
    vrml.Export(&tris, &polys);
    return ReadPtTriPly({}, tris, polys, nullptr);
}

bool CNebFile::ReadSTL(const wchar_t* path)
{
    std::vector<float> xyz;
    // The qualified name selects the free function; plain ReadSTL would find this member instead.
    if (!::QOR::ReadSTL(path, &xyz))
        return false;
    const size_t triangles = xyz.size() / 9;
    if (triangles == 0 || xyz.size() > size_t(INT32_MAX)) {
        ReportError("CNebFile::ReadSTL", QOR_UI_TEXT("No triangles to show: %s"), {PathText(path)});
        return false;
    }
    xyz.resize(triangles * 9);
    for (size_t t = 0; t < triangles; ++t) {
        float* tri = &xyz[9 * t];
        // Exchanges y and z, then the first two corners to restore the winding that the exchange
        // reversed.
        for (int k = 0; k < 3; ++k)
            std::swap(tri[3 * k + 1], tri[3 * k + 2]);
        for (int k = 0; k < 3; ++k)
            std::swap(tri[k], tri[3 + k]);
    }
    if (!ReadBasicShape(xyz, {IndexToFloat(0)}, {5.0f}, nullptr, 0))
        return false;
    // These follow ReadBasicShape because it clears the document and resets the shared axes first.
    m_shared.bFixedAspect = true;
    m_shared.bLighting = true;
    EnableEdge(false);
    return true;
}

// Scales the mesh onto a voxel grid with size voxels along its longest side, marks the voxels it
// covers in a mask, and turns each marked voxel into a point, cube or cylinder. The document is
// replaced only at the end, so the earlier error returns leave it as it was.
bool CNebFile::RasterizeSTL(const wchar_t* path, int size, bool fill, int voxelShape)
{
    std::vector<float> xyz;
    if (!::QOR::ReadSTL(path, &xyz))
        return false;
    xyz.resize(xyz.size() / 9 * 9);
    if (xyz.empty() || xyz.size() > size_t(INT32_MAX)) {
        ReportError("CNebFile::RasterizeSTL", QOR_UI_TEXT("No triangles to rasterise: %s"), {PathText(path)});
        return false;
    }
    const CCube<float> box = BoundingCube<float>(xyz.data(), int(xyz.size()));
    const float ext[3] = {box.x1 - box.x0, box.y1 - box.y0, box.z1 - box.z0};
    const float longest = std::max({ext[0], ext[1], ext[2]});
    // Written with negations so that NaN extents are refused as well as zero and infinite ones.
    if (!(longest > 0) || !(longest <= 3.4028235e38f)) {
        ReportError("CNebFile::RasterizeSTL", QOR_UI_TEXT("The entire mesh is a point."));
        return false;
    }
    if (size < 1 || size > 65536) {
        ReportError("CNebFile::RasterizeSTL",
                    QOR_UI_TEXT("The voxel count of the longest side must lie in 1 to 65536."));
        return false;
    }
    int n[3];
    // Shorter sides get voxels in proportion, rounded, with at least one: extents 10, 5 and 0 with
    // size 100 give 100, 50 and 1.
    for (int a = 0; a < 3; ++a)
        n[a] = std::max(1, int(ext[a] * float(size) / longest + 0.5f));
    // Axes that keep a single voxel take no part in the scale and map onto that voxel.
    float scale = 3.4028235e38f;
    // One scale for all axes keeps the proportions, and taking the smallest keeps the mesh inside
    // the grid. For extents 10 and 5 on 100 and 50 voxels the candidates are 9.9 and 9.8; with 9.8
    // the far ends fall at 98 and 49.
    for (int a = 0; a < 3; ++a)
        if (ext[a] > 0 && n[a] > 1)
            scale = std::min(scale, float(n[a] - 1) / ext[a]);
    // Still at its starting value, the scale means that no axis has more than one voxel.
    if (scale == 3.4028235e38f)
        scale = 0;
    const int64_t voxels = int64_t(n[0]) * n[1] * n[2];
    std::vector<unsigned char> mask;
    try {
        // Joins the handler for a failed allocation, so both cases report the same error.
        if (voxels > kMaxRasterVoxels)
            throw std::bad_alloc();
        mask.assign(size_t(voxels), 0);
    } catch (const std::bad_alloc&) {
        ReportError("CNebFile::RasterizeSTL", "Insufficient memory.");
        return false;
    }
    for (size_t k = 0; k < xyz.size(); k += 3) {
        xyz[k] = n[0] > 1 ? (xyz[k] - box.x0) * scale : 0;
        xyz[k + 1] = n[1] > 1 ? (xyz[k + 1] - box.y0) * scale : 0;
        // Height is flipped, so the top of the mesh lies in slice 0; fh below turns it back.
        xyz[k + 2] = n[2] > 1 ? (box.z1 - xyz[k + 2]) * scale : 0;
    }
    ImgMaskMesh<unsigned char>(mask.data(), n[0], n[1], n[2], CCube<int>(0, 0, 0, n[0], n[1], n[2]), xyz.data(),
                               int(xyz.size()), fill);
    const int64_t occupied = int64_t(mask.size()) - std::count(mask.begin(), mask.end(), 0);
    // Floats per voxel: 3 for a point, 6 for a cube's two opposite corners, 9 for a cylinder. This
    // must agree with the inserts in the loop and with the code chosen at the end.
    const int perVoxel = voxelShape <= 0 ? 3 : voxelShape == 1 ? 6 : 9;
    if (occupied == 0 || occupied * perVoxel > INT32_MAX) {
        ReportError("CNebFile::RasterizeSTL", QOR_UI_TEXT("The voxels cannot be shown."));
        return false;
    }
    std::vector<float> x;
    try {
        x.reserve(size_t(occupied * perVoxel));
    } catch (const std::bad_alloc&) {
        ReportError("CNebFile::RasterizeSTL", "Insufficient memory.");
        return false;
    }
    size_t at = 0;
    // Half a side: cubes are 0.9 wide on a grid of step 1, which leaves a gap of 0.1 between
    // neighbours.
    const float r = 0.45f;
    // The index at advances with k fastest, then j, then i, matching the n[0], n[1], n[2] order of
    // the mask. It is incremented in the loop header so that skipped voxels count too.
    for (int i = 0; i < n[2]; ++i)
        for (int j = 0; j < n[1]; ++j)
            for (int k = 0; k < n[0]; ++k, ++at) {
                if (!mask[at])
                    continue;
                // With 50 slices, slice 0 gets height 49. The height goes second in the stored
                // triple, as the vertical y.
                const float fk = float(k), fh = float(n[2] - 1 - i), fj = float(j);
                if (voxelShape <= 0) {
                    x.insert(x.end(), {fk, fh, fj});
                } else if (voxelShape == 1) {
                    x.insert(x.end(), {fk - r, fh - r, fj - r, fk + r, fh + r, fj + r});
                } else {
                    // The cylinder is given by its two end points and its radius, with two zeros
                    // filling the last triple.
                    x.insert(x.end(), {fk, fh - r, fj, fk, fh + r, fj, r, 0.0f, 0.0f});
                }
            }
    const float code = voxelShape <= 0 ? 1.0f : voxelShape == 1 ? 11.0f : 12.0f;
    return ReadBasicShape(x, {IndexToFloat(0)}, {code}, nullptr, 0);
}

}  // namespace QOR
