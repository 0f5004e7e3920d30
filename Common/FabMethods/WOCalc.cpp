#include "FabMethods/WOCalc.h"

#include "Fabricate/MeshSeparate.h"
#include "Fabricate/PlaneSplit.h"
#include "Fabricate/ShellUnion.h"
#include "Filter/MeanFilter.h"
#include "Foundation/Binder.h"
#include "Image/ImgAssign.h"
#include "Image/ImgStatistics.h"
#include "Segment/BoundingShape.h"
#include "Segment/MeshDepth.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

namespace QOR {

double SWOModel::TakeMesh(CMesh<float>* source)
{
    mesh.Swap(*source);
    const CCube<float> box = mesh.BoundingCube();
    mesh.Offset(CPt3D<float>(-box.x0, -box.y0, -box.z0));
    // A part mirrored in the model without turning its faces would come out of every method
    // wound inward (a spin copy, a wave, a cut's caps); a cavity's wall stays as it is.
    TurnInsideOutShells(&mesh);
    modelScale = 1.0;
    const CCube<float> moved = mesh.BoundingCube();
    return double(std::max({moved.x1 - moved.x0, moved.y1 - moved.y0, moved.z1 - moved.z0}));
}

namespace {

// Builds a mesh from a simplified soup and exports its planar faces; the ratio of kept faces.
bool WOExportSimplified(SWOModel* model, int target)
{
    std::vector<float> soup;
    if (model->mesh.Simplify(target, &soup, nullptr) <= 0)
        return false;
    CMesh<float> simple;
    if (!simple.SetMesh(soup.data(), int(soup.size()), nullptr))
        return false;
    simple.ExportPolyFace(&model->plateFaces, 0);
    model->lowPolyRatio = double(simple.FaceCount()) / double(std::max(model->mesh.FaceCount(), 1));
    return true;
}

}  // namespace

bool CalcPlateMesh(SWOModel* model, bool reset, const SWOReport& report)
{
    model->plateFaces.clear();
    bool ok = true;
    if (reset) {
        model->lowPolyRatio = 1;
        if (model->mesh.ExportPolyFace(&model->plateFaces, 1000) >= 1000) {
            model->plateFaces.clear();
            ok = WOExportSimplified(model, 100);
        }
    } else if (model->lowPolyRatio < 1) {
        ok = WOExportSimplified(model, int(model->lowPolyRatio * double(model->mesh.FaceCount())));
    } else {
        model->mesh.ExportPolyFace(&model->plateFaces, 0);
    }
    if (!ok) {
        model->plateFaces.clear();
        report.Box(QOR_UI_TEXT("Failed to simplify the mesh."));
    }
    return ok;
}

int ReliefResolution(int faceCount)
{
    const int m = int(std::sqrt(double(std::max(faceCount, 0)) / 2.0));
    return std::clamp(m, 400, 2000);
}

bool ReliefMapSize(int faceCount, float width, float height, int* mapWidth, int* mapHeight)
{
    // A map taller than ten times the widest resolution would only come from a sliver of a model.
    constexpr float kMaxRows = 20000;
    const int m = ReliefResolution(faceCount);
    if (!(width > 0) || !(height >= 0) || !std::isfinite(width) || !std::isfinite(height))
        return false;
    const float aspect = width / height;
    const float rows = float(m) / aspect + 0.5f;
    if (!(rows <= kMaxRows))
        return false;
    *mapWidth = m + 6;
    *mapHeight = int(rows) + 6;
    return true;
}

namespace {

// The view's width and height for a direction code, from the model's box.
void WOViewExtent(const CCube<float>& box, int direction, float* width, float* height)
{
    if (direction <= 1) {
        *width = box.y1 - box.y0;
        *height = box.z1 - box.z0;
    } else if (direction <= 3) {
        *width = box.x1 - box.x0;
        *height = box.z1 - box.z0;
    } else {
        *width = box.x1 - box.x0;
        *height = box.y1 - box.y0;
    }
}

bool WODoubleSided(const SWOSettings& s) { return !s.WO_SGLS; }

}  // namespace

bool CalcReliefODmap(const SWOSettings& s, SWOModel* model, const SWOReport& report)
{
    for (int i = 0; i < 2; ++i) {
        model->reliefDepth[i].Free();
        model->reliefRect[i] = CRect<int>(0, 0, 0, 0);
    }
    const int direction = std::clamp(s.WO_RDIR, 0, 5);
    float width = 0, height = 0;
    WOViewExtent(model->mesh.BoundingCube(), direction, &width, &height);
    int w = 0, h = 0;
    if (!ReliefMapSize(model->mesh.FaceCount(), width, height, &w, &h)) {
        report.Box(QOR_UI_TEXT("The model has no extent across the relief direction."));
        return false;
    }
    int codes[2] = {direction, -1};
    if (WODoubleSided(s)) {
        codes[0] = direction & ~1;
        codes[1] = codes[0] + 1;
    }
    try {
        std::vector<float> triangles;
        model->mesh.GetCoord(&triangles, nullptr);
        const CRect<int> region(3, 3, w - 3, h - 3);
        for (int i = 0; i < 2 && codes[i] >= 0; ++i) {
            CImg2D<float>& map = model->reliefDepth[i];
            map.Alloc(w, h, 0.0f);
            ImgMeshToDepth(map.Ptr(), w, h, region, triangles.data(), int(triangles.size()), codes[i]);
            ImgAssignBorder(map.Ptr(), w, h, CRect<int>(0, 0, w, h), 0.0f, 3, 3, 3, 3);
        }
    } catch (const std::bad_alloc&) {
        report.Box(QOR_UI_TEXT("Insufficient memory."));
        return false;
    }
    return true;
}

namespace {

// The outline pixels of a height map (2 pixels in from every edge): those whose 5 x 5 window
// holds both relief (> 0) and background, counted with a summed-area table.
void WOSmoothOutline(CImg2D<float>* map, const std::vector<float>& mean)
{
    const int n = map->Width(), h = map->Height();
    if (n < 5 || h < 5)
        return;
    float* p = map->Ptr();
    std::vector<int> sum(size_t(n + 1) * size_t(h + 1), 0);
    auto at = [&sum, n](int x, int y) -> int& { return sum[size_t(y) * size_t(n + 1) + size_t(x)]; };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < n; ++x)
            at(x + 1, y + 1) = at(x, y + 1) + at(x + 1, y) - at(x, y) + (p[size_t(y) * size_t(n) + size_t(x)] > 0 ? 1 : 0);
    std::vector<size_t> outline;
    for (int y = 2; y <= h - 3; ++y)
        for (int x = 2; x <= n - 3; ++x) {
            const int count = at(x + 3, y + 3) - at(x - 2, y + 3) - at(x + 3, y - 2) + at(x - 2, y - 2);
            if (count > 0 && count < 25)
                outline.push_back(size_t(y) * size_t(n) + size_t(x));
        }
    for (size_t i : outline)
        p[i] = mean[i];
}

// The bounding rectangle of the relief pixels grown by one pixel and kept inside the map; the
// empty rectangle when the map holds no relief.
CRect<int> WOReliefRect(const CImg2D<float>& map)
{
    const int w = map.Width(), h = map.Height();
    CRect<int> r = ImgBoundingRect(map.Ptr(), w, h, CRect<int>(0, 0, w, h),
                                   binder2nd<std::greater<float>>(std::greater<float>(), 0.0f));
    if (r.IsEmpty())
        return CRect<int>(0, 0, 0, 0);
    return CRect<int>(std::max(r.left - 1, 0), std::max(r.top - 1, 0), std::min(r.right + 1, w),
                      std::min(r.bottom + 1, h));
}

void WOInvertMap(CImg2D<float>* map)
{
    if (map->IsEmpty())
        return;
    const int w = map->Width(), h = map->Height();
    const float top = ImgMax(map->Ptr(), w, h, CRect<int>(0, 0, w, h));
    float* p = map->Ptr();
    for (int i = 0; i < w * h; ++i)
        p[i] = top - p[i];
}

}  // namespace

bool CalcReliefPDmap(const SWOSettings& s, SWOModel* model, const SWOReport& report)
{
    model->reliefHeight[0].Free();
    model->reliefHeight[1].Free();
    const int maps = WODoubleSided(s) ? 2 : 1;
    for (int i = 0; i < maps; ++i) {
        const CImg2D<float>& depth = model->reliefDepth[i];
        const int n = depth.Width(), h = depth.Height();
        if (n <= 0 || h <= 0 || depth.IsEmpty())
            return false;
        CImg2D<float>& height = model->reliefHeight[i];
        std::vector<float> mean;
        try {
            height.Alloc(n, h, 0.0f);
            mean.assign(size_t(n) * size_t(h), 0.0f);
        } catch (const std::bad_alloc&) {
            height.Free();
            report.Box(QOR_UI_TEXT("Insufficient memory."));
            return false;
        }
        const CRect<int> whole(0, 0, n, h);
        const float d = ImgMax(depth.Ptr(), n, h, whole);
        const float bury = float(double(std::clamp(s.WO_BURY, 0, 9)) * (double(d) * 0.1));
        const float* src = depth.Ptr();
        float* dst = height.Ptr();
        for (size_t k = 0; k < size_t(n) * size_t(h); ++k)
            dst[k] = src[k] > bury ? src[k] - bury : 0.0f;
        ImgFltMean(dst, n, h, whole, mean.data(), n, h, whole, 5, 5);
        WOSmoothOutline(&height, mean);
        model->reliefRect[i] = WOReliefRect(height);
    }
    if (maps == 2) {
        CRect<int> both = model->reliefRect[0];
        both |= model->reliefRect[1];
        model->reliefRect[0] = model->reliefRect[1] = both;
    }
    if (!s.WO_POS)
        InvertReliefPDmap(s, model);
    return true;
}

void InvertReliefPDmap(const SWOSettings& s, SWOModel* model)
{
    WOInvertMap(&model->reliefHeight[0]);
    if (WODoubleSided(s))
        WOInvertMap(&model->reliefHeight[1]);
}

namespace {

// One horizontal cut at height z: above and below go to the two soups; false when not cut. The
// points that the cut's rounding leaves a few last bits off the plane are put on it, so that
// the plate laid at z meets the body's cut edge exactly.
bool WOSpinCut(const CMesh<float>& mesh, float z, std::vector<float>* above, std::vector<float>* below,
               std::vector<std::vector<CPt3D<float>>>* contours)
{
    if (!Split(mesh, CPt3D<float>(0, 0, 1), CPt3D<float>(0, 0, z), false, true, nullptr, 0, above, below, contours))
        return false;
    const CCube<float> box = mesh.BoundingCube();
    const double near = std::ldexp(std::max({std::fabs(double(box.z0)), std::fabs(double(box.z1)), std::fabs(double(z))}), -20);
    auto onPlane = [&](float* v) {
        if (std::fabs(double(*v) - double(z)) <= near)
            *v = z;
    };
    for (std::vector<float>* soup : {above, below})
        for (size_t i = 2; i < soup->size(); i += 3)
            onPlane(&(*soup)[i]);
    for (std::vector<CPt3D<float>>& c : *contours)
        for (CPt3D<float>& p : c)
            onPlane(&p.z);
    return true;
}

// A cut a rounding error away from a height where the model has vertices (a face lying in the
// plane, as a slot's floor) would leave slivers a rounding error high, whose corners the
// document's float precision then merges: the cut is taken at the vertices' height.
float WOSpinCutHeight(const CMesh<float>& mesh, float z)
{
    const CCube<float> box = mesh.BoundingCube();
    const double near = 1e-4 * (double(box.z1) - double(box.z0));
    float best = z;
    double bestGap = near;
    for (const auto& v : mesh.vertices) {
        const double gap = std::fabs(double(v.pos.z) - double(z));
        if (gap <= bestGap && v.pos.z != z) {
            bestGap = gap;
            best = v.pos.z;
        }
    }
    return best;
}

// True when the mesh's faces fall into more than one group joined at their corners, or when a
// side holds more than two faces (blocks sharing a side): the cheap test before a union of its
// shells is looked for. The side records come ordered by their vertices.
bool WOSpinSeveralPieces(const CMesh<float>& mesh)
{
    auto sideOf = [&mesh](size_t i) {
        const uint32_t corner = mesh.edges[i].corner, k = corner % 3;
        const auto& f = mesh.faces[corner / 3];
        const uint32_t a = f.vtx[k], b = f.vtx[k == 2 ? 0 : k + 1];
        return std::make_pair(std::min(a, b), std::max(a, b));
    };
    for (size_t i = 2; i < mesh.edges.size(); ++i)
        if (mesh.edges[i].corner / 3 < mesh.faces.size() && mesh.edges[i - 1].corner / 3 < mesh.faces.size() &&
            mesh.edges[i - 2].corner / 3 < mesh.faces.size() && sideOf(i) == sideOf(i - 1) && sideOf(i - 1) == sideOf(i - 2))
            return true;
    std::vector<uint32_t> root(mesh.vertices.size());
    for (uint32_t v = 0; v < root.size(); ++v)
        root[v] = v;
    auto find = [&root](uint32_t x) {
        while (root[x] != x)
            x = root[x] = root[root[x]];
        return x;
    };
    for (const auto& f : mesh.faces)
        for (int k = 1; k < 3; ++k)
            if (f.vtx[0] < root.size() && f.vtx[k] < root.size())
                root[find(f.vtx[k])] = find(f.vtx[0]);
    size_t groups = 0;
    for (uint32_t v = 0; v < root.size(); ++v)
        groups += root[v] == v ? 1 : 0;
    return groups > 1;
}

}  // namespace

void CalcSpin(const SWOSettings& s, SWOModel* model)
{
    model->spinBody.clear();
    model->spinTop.clear();
    model->spinBottom.clear();
    // Shells of no volume (a sheet closed by Repair) would be spun into solids of no volume:
    // they are left out (ShellsForCut). The rest keeps the whole model's box, which the heights
    // of the cuts and the wrap are taken from.
    CMesh<float> ready;
    const SCutShells shells = ShellsForCut(model->mesh, &ready);
    model->spinFlatShells = shells.flat;
    if (!ready.IsEmpty())
        ready.box = model->mesh.box;
    const CMesh<float>* from = shells.changed ? &ready : &model->mesh;
    if (from->IsEmpty())
        return;
    // Shells overlapping face to face in a plane (blocks on one floor) would keep both faces
    // there, joined where the bend splits them alike: they are spun as their union.
    CMesh<float> united;
    if (WOSpinSeveralPieces(*from)) {
        std::vector<float> soup, joined;
        from->GetCoord(&soup, nullptr);
        if (UniteShellsSharingPlanes(soup, &joined) && united.SetMesh(joined.data(), int(joined.size()), nullptr)) {
            united.box = model->mesh.box;
            united.SetNormalOutward(from->normalOutward);
            from = &united;
        }
    }
    const CMesh<float>& mesh = *from;
    const CCube<float> box = mesh.BoundingCube();
    const float H = box.z1 - box.z0;
    const float capZ = WOSpinCutHeight(mesh, box.z1 - 0.01f * float(s.WO_SC) * H);
    const float baseZ = WOSpinCutHeight(mesh, box.z0 + 0.01f * float(s.WO_SB) * H);
    std::vector<float> scratch;
    auto baseCut = [&](const CMesh<float>& from) {
        if (s.WO_SB > 0) {
            std::vector<float> above;
            if (WOSpinCut(from, baseZ, &above, &scratch, &model->spinBottom))
                model->spinBody.swap(above);
            else
                model->spinBottom.clear();
        } else {
            from.GetCoord(&model->spinBody, nullptr);
        }
    };
    if (s.WO_SC > 0) {
        std::vector<float> below;
        if (WOSpinCut(mesh, capZ, &scratch, &below, &model->spinTop)) {
            model->spinBody.swap(below);
            if (s.WO_SB > 0) {
                CMesh<float> body;
                if (body.SetMesh(model->spinBody.data(), int(model->spinBody.size()), nullptr)) {
                    std::vector<float> above;
                    if (WOSpinCut(body, baseZ, &above, &scratch, &model->spinBottom))
                        model->spinBody.swap(above);
                    else
                        model->spinBottom.clear();
                }
            }
            return;
        }
        model->spinTop.clear();
        baseCut(mesh);
        return;
    }
    baseCut(mesh);
}

}  // namespace QOR
