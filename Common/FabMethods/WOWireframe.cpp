#include "FabMethods/WOWireframe.h"

#include "FabMethods/WOInfo.h"
#include "Figure/NebFile.h"
#include "Filter/PathTrace.h"
#include "Foundation/Binder.h"
#include "Foundation/Records.h"
#include "Foundation/Report.h"
#include "Foundation/SmallFunctions.h"
#include "Geom2D/Hull.h"
#include "Geom2D/PolyEdit.h"
#include "Image/PixelArith.h"
#include "Mesh/MeshSimplify.h"
#include "Mesh/StlFile.h"
#include "Scene/GLState.h"
#include "Segment/Boundary.h"
#include "Segment/DistTrans.h"
#include "Shape/ShapeFileHeader.h"
#include "Volume/IsoSurface.h"
#include "Volume/VolumeFilter.h"
#include "Volume/Voxelise.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>

namespace QOR {

bool DrawWireframe(const SWOSettings& s, SWOModel* model, CNebFile* doc, const SWOReport& report)
{
    if (model->hash.VertexCount() == 0)
        return false;
    model->info = UpdateInfo(s.WO_UNIT, -1, -1, -1);
    if (doc->ReadMesh(model->mesh, float(model->modelScale), false, false)) {
        doc->EnableEdge(false);
        doc->EnableSurf(true);
        if (model->mesh.HasColor()) {
            doc->SetSurfColorTable(-2);
        } else {
            doc->SetSurfColorTable(-1);
            const float white[3] = {1, 1, 1};
            doc->SetSurfColor(white);
        }
        if (s.WO_WF2D) {
            doc->SetSurfColorTable(-1);
            const float black[3] = {0, 0, 0};
            doc->SetSurfColor(black);
        } else {
            doc->EnableSurf(false);
        }
    }
    const double tilt = s.WO_TILT * 3.141592653589793 / 180;
    model->wires.clear();
    const int made = s.WO_ORT ? model->hash.ContourOrtho(s.WO_X_LAYER, s.WO_Y_LAYER, s.WO_Z_LAYER, tilt, &model->wires)
                              : model->hash.ContourRadial(s.WO_Z_LAYER, s.WO_X_LAYER, tilt, &model->wires);
    if (made <= 0 || model->wires.empty()) {
        model->wires.clear();
        report.Canvas(s.WO_ORT ? QOR_UI_TEXT("Failed to generate hash wireframe.") : QOR_UI_TEXT("Failed to generate radial wireframe."));
        return false;
    }
    report.Canvas("");
    const float scale = float(model->modelScale);
    std::vector<float> x, starts, codes;
    for (std::vector<CPt3D<float>>& wire : model->wires) {
        if (wire.empty())
            continue;
        starts.push_back(IndexToFloat(int(x.size())));
        codes.push_back(3);
        for (CPt3D<float>& p : wire) {
            p = CPt3D<float>(p.x * scale, p.y * scale, p.z * scale);
            x.insert(x.end(), {p.x, p.z, p.y});
        }
    }
    if (!x.empty() && doc->AppendFloatFigure(NebBasicShape, x, starts, codes, {}, "")) {
        doc->EnableEdge(true);
        doc->SetEdgeColorTable(-1);
        const float white[3] = {1, 1, 1};
        doc->SetEdgeColor(white);
    }
    return true;
}

namespace {

void WOAddRun(std::vector<CPt2D<double>>* run, CDispMgr* shapes, int* added)
{
    if (run->size() >= 2) {
        ReduceVertex(run, false, 0.03490658503988659);
        const int i = shapes->AddPolygon(CPoly2D<double>(*run), false, SColor(0, 0, 0), false);
        if (CShape* p = shapes->GetPtr(i))
            p->SetLineWidth(0);
        ++*added;
    }
    run->clear();
}

}  // namespace

int WF3Dto2D(const std::vector<CPt3D<float>>& wire, const CImg2D<unsigned short>& depth, const SWOView& view,
             CDispMgr* shapes)
{
    const int w = depth.Width(), h = depth.Height();
    const float k = 1.0f - 4 * 0.005f;
    std::vector<CPt2D<double>> run;
    int added = 0;
    for (const CPt3D<float>& p : wire) {
        const CPt3D<float> win = GetWinCoord(p.x, p.z, p.y, view.mv, view.pj, view.vp);
        const double sx = win.x, sy = double(h - 1) - win.y;
        unsigned short v = 0;
        const bool sampled = depth.Ptr() && std::isfinite(sx) && std::isfinite(sy) &&
                             ImgGetSubpixel(depth.Ptr(), w, h, CRect<int>(0, 0, w, h), sx, sy, &v);
        if (sampled && std::isfinite(win.z) && double(win.z * k * 65535.0f) <= double(v))
            run.emplace_back(sx, sy);
        else
            WOAddRun(&run, shapes, &added);
    }
    WOAddRun(&run, shapes, &added);
    return added;
}

int WF2DOutlineLevel(double clearance)
{
    const double v = -100 * clearance;
    return int(std::trunc(v + (v < 0 ? -0.5 : 0.5)));
}

void SaveWF2D(const SWOSettings& s, const SWOModel& model, const CImg2D<unsigned short>& depth, const SWOView& view,
              const std::wstring& folder, const std::string& title, CDispMgr* shapes, SWOExportResult* result)
{
    namespace fs = std::filesystem;
    for (const std::vector<CPt3D<float>>& wire : model.wires)
        WF3Dto2D(wire, depth, view, shapes);
    const int w = depth.Width(), h = depth.Height();
    const CRect<int> all(0, 0, w, h);
    std::vector<int64_t> dist;
    if (w > 0 && h > 0 && depth.Ptr()) {
        dist.assign(size_t(w) * size_t(h), 0);
        ImgDistTrans(depth.Ptr(), w, h, all, dist.data(), w, h, all,
                     binder2nd<std::less<unsigned short>>(std::less<unsigned short>(), (unsigned short)65535));
    }
    const int passes = (s.WO_BASE || s.WO_BCL > 1) ? 2 : 1;
    CRect<double> R;
    bool haveR = false;
    auto unite = [&R, &haveR](const CRect<double>& r) {
        if (!haveR) {
            R = r, haveR = true;
            return;
        }
        R.left = std::min(R.left, r.left), R.top = std::min(R.top, r.top);
        R.right = std::max(R.right, r.right), R.bottom = std::max(R.bottom, r.bottom);
    };
    for (int pass = 0; pass < passes && !dist.empty(); ++pass) {
        const int64_t level = pass == 0 ? WF2DOutlineLevel(s.WO_BCL) : 0;
        const SColor colour = pass == 0 ? SColor(255, 0, 0) : SColor(0, 0, 0);
        std::vector<CPt2D<int>> boundary;
        static_assert(std::is_same_v<int64_t, long>, "distance maps are long on this platform");
        ImgBoundaryUnordered(dist.data(), w, h, all,
                             binder2nd<std::greater_equal<long>>(std::greater_equal<long>(), long(level)), &boundary);
        CImg2D<unsigned short> mark(w, h);
        for (const CPt2D<int>& p : boundary)
            mark.Ptr()[size_t(p.y) * size_t(w) + size_t(p.x)] = 255;
        std::vector<std::vector<CPt2D<double>>> lines;
        std::vector<bool> closed;
        ImgTracePath(mark.Ptr(), w, h, all, (unsigned short)255, 10, &lines, &closed);
        if (pass == 0 && s.WO_BASE) {
            std::vector<CPt2D<double>> pts;
            for (const auto& l : lines)
                pts.insert(pts.end(), l.begin(), l.end());
            if (pts.empty())
                continue;
            CRect<double> r(pts[0].x, pts[0].y, pts[0].x, pts[0].y);
            for (const CPt2D<double>& p : pts)
                r.left = std::min(r.left, p.x), r.right = std::max(r.right, p.x), r.top = std::min(r.top, p.y),
                r.bottom = std::max(r.bottom, p.y);
            const double c = (r.left + r.right) / 2, y = r.bottom + s.WO_BASEH / 10;
            const CPt2D<double> a(c - s.WO_BASEW / 2, y), b(c + s.WO_BASEW / 2, y);
            pts.push_back(a);
            pts.push_back(b);
            CRing2D<double> hull;
            ConvexHullRing(pts.data(), int(pts.size()), &hull);
            std::vector<CPt2D<double>>& rim = hull.ORim();
            const auto ia = std::find(rim.begin(), rim.end(), a), ib = std::find(rim.begin(), rim.end(), b);
            if (ia == rim.end() || ib == rim.end() || std::abs(int(ia - rim.begin()) - int(ib - rim.begin())) != 1)
                continue;
            r.left = std::min(r.left, a.x), r.right = std::max(r.right, b.x);
            r.bottom += s.WO_BASEH / 10 + s.WO_BASEH;
            const size_t first = size_t(std::min(ia - rim.begin(), ib - rim.begin()));
            const CPt2D<double> p0 = rim[first], p1 = rim[first + 1];
            rim.insert(rim.begin() + std::ptrdiff_t(first) + 1,
                       {CPt2D<double>(p0.x, p0.y + s.WO_BASEH), CPt2D<double>(p1.x, p1.y + s.WO_BASEH)});
            const int i = shapes->AddPolygon(CPoly2D<double>(rim), true, colour, false);
            if (CShape* p = shapes->GetPtr(i))
                p->SetLineWidth(0);
            unite(r);
            continue;
        }
        for (size_t k = 0; k < lines.size(); ++k) {
            if (lines[k].empty())
                continue;
            const int i = shapes->AddPolygon(CPoly2D<double>(lines[k]), closed[k], colour, false);
            if (CShape* p = shapes->GetPtr(i))
                p->SetLineWidth(0);
            CRect<double> r(lines[k][0].x, lines[k][0].y, lines[k][0].x, lines[k][0].y);
            for (const CPt2D<double>& p : lines[k])
                r.left = std::min(r.left, p.x), r.right = std::max(r.right, p.x), r.top = std::min(r.top, p.y),
                r.bottom = std::max(r.bottom, p.y);
            unite(r);
        }
    }
    shapes->SetCanvColor(255, 255, 255);
    shapes->SetCanvSize(R.right - R.left, R.bottom - R.top);
    shapes->Offset(CPt2D<double>(-R.left, -R.top));
    const fs::path dir = PathFromWide(folder);
    const fs::path dxf = dir / (title + "_WF2D.dxf"), shp = dir / (title + "_WF2D.shp"), svg = dir / (title + "_WF2D.svg");
    if (!shapes->SaveDXF(WideFromPath(dxf).c_str()))
        result->failed.push_back(dxf.string());
    if (!SaveSHP(WideFromPath(shp).c_str(), shapes))
        result->failed.push_back(shp.string());
    if (!shapes->SaveSVG(WideFromPath(svg).c_str()))
        result->failed.push_back(svg.string());
}

int WF3DResolution(const SWOSettings& s)
{
    const float layers = float(s.WO_X_LAYER + s.WO_Y_LAYER + s.WO_Z_LAYER);
    return 384 + int(1152.0f * layers / 240.0f);
}

int WF3DLevel(double mean, int thickness)
{
    const double t = std::trunc(mean);
    const double level = t + std::trunc(t * ((3 - thickness) * 0.45));
    return int(std::clamp(level, 1.0, 65535.0));
}

bool WF3DSolid(const std::vector<std::vector<CPt3D<float>>>& wires, float scale, const int64_t size[3],
               int thickness, std::vector<float>* triangles, std::string* message)
{
    triangles->clear();
    const int64_t voxels = size[0] * size[1] * size[2];
    // Both volumes must fit in memory (and their counts in the volume routines' ints).
    const int64_t pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGE_SIZE);
    const double physical = pages > 0 && pageSize > 0 ? double(pages) * double(pageSize) : 0;
    if (size[0] < 1 || size[1] < 1 || size[2] < 1 || voxels > std::numeric_limits<int>::max() ||
        (physical > 0 && 4.0 * double(voxels) > 0.75 * physical)) {
        *message = QOR_UI_TEXT("Insufficient memory.");
        return false;
    }
    std::vector<unsigned short> a, b;
    try {
        a.assign(size_t(voxels), 0);
        b.assign(size_t(voxels), 0);
    } catch (const std::bad_alloc&) {
        *message = QOR_UI_TEXT("Insufficient memory.");
        return false;
    }
    const int w = int(size[0]), h = int(size[1]), d = int(size[2]);
    const CCube<int> region(0, 0, 0, w, h, d);
    for (const std::vector<CPt3D<float>>& wire : wires)
        for (size_t k = 0; k + 1 < wire.size(); ++k) {
            const CPt3D<float> p(wire[k].x * scale + 10, wire[k].y * scale + 10, wire[k].z * scale + 10);
            const CPt3D<float> q(wire[k + 1].x * scale + 10, wire[k + 1].y * scale + 10, wire[k + 1].z * scale + 10);
            CLine3D<float> seg(p, q);
            ImgMaskLine3D(a.data(), w, h, d, region, &seg, (unsigned short)65535);
        }
    for (int pass = 0; pass < 10; ++pass) {
        if (!ImgFltMean3D(a.data(), w, h, d, region, b.data(), w, h, d, region, 3, 3, 3)) {
            *message = QOR_UI_TEXT("Insufficient memory.");
            return false;
        }
        a.swap(b);
    }
    b.clear();
    b.shrink_to_fit();
    double sum = 0;
    int64_t count = 0;
    for (unsigned short v : a)
        if (v)
            sum += v, ++count;
    const int level = WF3DLevel(count ? sum / double(count) : 256, thickness);
    std::vector<float> iso;
    if (ImgIsoSurface(a.data(), w, h, d, region, (unsigned short)level, &iso) <= 0 || iso.empty()) {
        *message = QOR_UI_TEXT("Failed to generate 3D wireframe.");
        return false;
    }
    a.clear();
    a.shrink_to_fit();
    // Straight from the iso-surface's triangles: a mesh's records of several million triangles
    // would more than double the memory.
    if (SimplifySoup(&iso, 0.1) <= 0 || iso.empty()) {
        triangles->clear();
        *message = QOR_UI_TEXT("Insufficient memory.");
        return false;
    }
    triangles->swap(iso);
    for (float& v : *triangles)
        v /= scale;
    return true;
}

bool SaveWF3D(const SWOSettings& s, const SWOModel& model, const std::wstring& folder, const std::string& title,
              std::vector<float>* display, const SWOReport& report, SWOExportResult* result)
{
    const CCube<float> box = model.mesh.BoundingCube();
    const double ext[3] = {box.x1 - box.x0, box.y1 - box.y0, box.z1 - box.z0};
    const double largest = std::max({ext[0], ext[1], ext[2]}) * model.modelScale;
    const int N = WF3DResolution(s);
    if (!(largest > 0) || model.wires.empty()) {
        report.Box(QOR_UI_TEXT("Failed to generate 3D wireframe."));
        result->notes.push_back(QOR_UI_TEXT("Failed to generate 3D wireframe."));
        return false;
    }
    const float scale = float(N / largest);
    int64_t size[3];
    for (int k = 0; k < 3; ++k)
        size[k] = int64_t(ext[k] * scale * model.modelScale) + 21;
    std::vector<float> tri;
    std::string message;
    if (!WF3DSolid(model.wires, scale, size, s.WO_WIRET, &tri, &message)) {
        report.Box(message);
        result->notes.push_back(message);
        return false;
    }
    const std::filesystem::path path = PathFromWide(folder) / (title + "_WF3D.stl");
    if (!SaveSTL(WideFromPath(path).c_str(), tri.data(), int(tri.size())))
        result->failed.push_back(path.string());
    if (display) {
        *display = tri;
        for (size_t t = 0; t + 8 < display->size(); t += 9) {
            float* c = display->data() + t;
            for (int k = 0; k < 3; ++k)
                std::swap(c[k], c[6 + k]);
            for (int k = 0; k < 3; ++k)
                std::swap(c[3 * k + 1], c[3 * k + 2]);
        }
    }
    return true;
}

}  // namespace QOR
