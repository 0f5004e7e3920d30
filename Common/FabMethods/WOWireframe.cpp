#include "FabMethods/WOWireframe.h"

#include "FabMethods/WOInfo.h"
#include "Figure/NebFile.h"
#include "Filter/PathTrace.h"
#include "Foundation/Binder.h"
#include "Foundation/Parallel.h"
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

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <thread>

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

namespace {

// The box of a layer's voxels that may hold values other than 0: columns [x0, x1) of rows
// [y0, y1); empty when x0 >= x1 or y0 >= y1.
struct SLayerBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;

    bool Empty() const { return x0 >= x1 || y0 >= y1; }
    void Unite(const SLayerBox& b)
    {
        if (b.Empty()) return;
        if (Empty()) {
            *this = b;
            return;
        }
        x0 = std::min(x0, b.x0), y0 = std::min(y0, b.y0), x1 = std::max(x1, b.x1), y1 = std::max(y1, b.y1);
    }
};

// Ten means are taken of the drawn wires; each keeps the three layers of the one before that its
// next layer needs, and where a layer holds nothing but zeros (away from the wires) nothing is
// summed. The sums are exact integers, so the truncated quotients are those of the volume filter.
class CWireField {
public:
    static constexpr int kPasses = 10;

    CWireField(const std::vector<std::vector<CPt3D<float>>>& wires, float scale, int w, int h, int d)
        : m_w(w), m_h(h), m_d(d), m_plane(size_t(w) * size_t(h))
    {
        const CCube<int> region(0, 0, 0, w, h, d);
        std::vector<CPt3D<int>> voxels;
        for (const std::vector<CPt3D<float>>& wire : wires)
            for (size_t k = 0; k + 1 < wire.size(); ++k) {
                const CPt3D<float> p(wire[k].x * scale + 10, wire[k].y * scale + 10, wire[k].z * scale + 10);
                const CPt3D<float> q(wire[k + 1].x * scale + 10, wire[k + 1].y * scale + 10, wire[k + 1].z * scale + 10);
                CLine3D<float> seg(p, q);
                Line3DVoxels(w, h, d, region, &seg, &voxels);
            }
        std::sort(voxels.begin(), voxels.end());   // by z, then y, then x
        voxels.erase(std::unique(voxels.begin(), voxels.end()), voxels.end());
        m_drawn.swap(voxels);
        for (SLevel& level : m_levels)
            for (std::vector<unsigned short>& slot : level.slot)
                slot.assign(m_plane, 0);
        m_sums.assign(m_plane, 0);
    }

    // The next layer of the field (w x h values, row by row), valid until the call after the
    // next, and the box outside which it holds zeros; null after the last layer.
    const unsigned short* Next(SLayerBox* box)
    {
        if (m_next >= m_d) return nullptr;
        Make(kPasses, m_next);
        const SLevel& top = m_levels[kPasses];
        const int slot = m_next % 3;
        if (box) *box = top.box[slot];
        ++m_next;
        return top.slot[slot].data();
    }

private:
    struct SLevel {
        std::vector<unsigned short> slot[3];   // layer z in slot z % 3
        SLayerBox box[3];
        int made = 0;                          // layers made so far
    };

    // Level p up to layer z.
    void Make(int p, int z)
    {
        SLevel& level = m_levels[p];
        while (level.made <= z) {
            const int layer = level.made;
            if (p == 0)
                Draw(layer);
            else
                Mean(p, layer);
            ++level.made;
        }
    }

    void Clear(SLevel* level, int slot)
    {
        const SLayerBox& b = level->box[slot];
        for (int y = b.y0; y < b.y1; ++y)
            std::fill_n(level->slot[slot].data() + size_t(y) * size_t(m_w) + size_t(b.x0), b.x1 - b.x0, 0);
        level->box[slot] = SLayerBox();
    }

    // The wires' voxels of layer z, 65535 each.
    void Draw(int z)
    {
        SLevel& level = m_levels[0];
        const int slot = z % 3;
        Clear(&level, slot);
        unsigned short* out = level.slot[slot].data();
        SLayerBox& box = level.box[slot];
        const auto first = std::lower_bound(m_drawn.begin(), m_drawn.end(), z,
                                            [](const CPt3D<int>& v, int layer) { return v.z < layer; });
        for (auto it = first; it != m_drawn.end() && it->z == z; ++it) {
            out[size_t(it->y) * size_t(m_w) + size_t(it->x)] = 65535;
            box.Unite(SLayerBox{it->x, it->y, it->x + 1, it->y + 1});
        }
    }

    // Layer z of level p: the mean over the 3 x 3 x 3 window of level p - 1 within the volume,
    // summed over the layers, then along rows, then down columns, in bands of rows.
    void Mean(int p, int z)
    {
        const int zLo = std::max(z - 1, 0), zHi = std::min(z + 1, m_d - 1);
        Make(p - 1, zHi);
        SLevel& below = m_levels[p - 1];
        SLevel& level = m_levels[p];
        const int slot = z % 3;
        Clear(&level, slot);
        SLayerBox from;
        for (int k = zLo; k <= zHi; ++k) from.Unite(below.box[k % 3]);
        if (from.Empty()) return;
        const SLayerBox to{std::max(from.x0 - 1, 0), std::max(from.y0 - 1, 0), std::min(from.x1 + 1, m_w),
                           std::min(from.y1 + 1, m_h)};
        const unsigned short* in[3] = {nullptr, nullptr, nullptr};
        int layers = 0;
        for (int k = zLo; k <= zHi; ++k) in[layers++] = below.slot[k % 3].data();
        const size_t w = size_t(m_w);
        // Row sums of the layer sums over [x - 1, x + 1] for the rows the columns read.
        const int ry0 = std::max(to.y0 - 1, 0), ry1 = std::min(to.y1 + 1, m_h);
        const int x0 = to.x0, x1 = to.x1;
        // Layer sums of columns x0 - 1 .. x1 at [x - x0 + 1] (columns outside the volume 0).
        const int lx0 = std::max(x0 - 1, 0), lx1 = std::min(x1 + 1, m_w);
        ForEachRowBand(ry1 - ry0, 16, [&](int first, int last) {
            std::vector<int32_t> layerSum(size_t(x1 - x0) + 2, 0);
            int32_t* sum = layerSum.data() + (lx0 - x0 + 1);
            const int n = lx1 - lx0;
            for (int y = ry0 + first; y < ry0 + last; ++y) {
                const size_t at = size_t(y) * w + size_t(lx0);
                const unsigned short* p0 = in[0] + at;
                const unsigned short* p1 = in[1] + at;
                if (layers == 3) {
                    const unsigned short* p2 = in[2] + at;
                    for (int i = 0; i < n; ++i) sum[i] = int32_t(p0[i]) + int32_t(p1[i]) + int32_t(p2[i]);
                } else {
                    for (int i = 0; i < n; ++i) sum[i] = int32_t(p0[i]) + int32_t(p1[i]);
                }
                const int32_t* s = layerSum.data();
                int32_t* out = m_sums.data() + size_t(y) * w + size_t(x0);
                for (int i = 0; i < x1 - x0; ++i) out[i] = s[i] + s[i + 1] + s[i + 2];
            }
        });
        unsigned short* result = level.slot[slot].data();
        ForEachRowBand(to.y1 - to.y0, 16, [&](int first, int last) {
            for (int y = to.y0 + first; y < to.y0 + last; ++y) {
                const int yLo = std::max(y - 1, 0), yHi = std::min(y + 1, m_h - 1);
                const int rows = layers * (yHi - yLo + 1);
                const int32_t* a = m_sums.data() + size_t(yLo) * w;
                const int32_t* b = m_sums.data() + size_t(y) * w;
                const int32_t* c = m_sums.data() + size_t(yHi) * w;
                unsigned short* out = result + size_t(y) * w;
                const bool three = yHi - yLo == 2;
                auto total = [&](int x) { return three ? a[x] + b[x] + c[x] : a[x] + c[x]; };
                // The window holds 3 columns but at the volume's first and last column.
                int x = x0;
                for (; x < x1 && x == 0; ++x) out[x] = (unsigned short)(total(x) / (2 * rows));
                const int inner = std::min(x1, m_w - 1);
                switch (3 * rows) {
                case 27: for (; x < inner; ++x) out[x] = (unsigned short)(total(x) / 27); break;
                case 18: for (; x < inner; ++x) out[x] = (unsigned short)(total(x) / 18); break;
                case 12: for (; x < inner; ++x) out[x] = (unsigned short)(total(x) / 12); break;
                default: for (; x < inner; ++x) out[x] = (unsigned short)(total(x) / (3 * rows)); break;
                }
                for (; x < x1; ++x) out[x] = (unsigned short)(total(x) / (2 * rows));
            }
        });
        level.box[slot] = to;
    }

    int m_w, m_h, m_d;
    size_t m_plane;
    std::vector<CPt3D<int>> m_drawn;   // the wires' voxels, ascending (z, y, x), once each
    SLevel m_levels[kPasses + 1];      // level 0 the drawn wires
    std::vector<int32_t> m_sums;
    int m_next = 0;
};

}  // namespace

bool WF3DField(const std::vector<std::vector<CPt3D<float>>>& wires, float scale, const int64_t size[3],
               const std::function<void(int, const unsigned short*)>& layer)
{
    if (size[0] < 3 || size[1] < 3 || size[2] < 3 || size[0] * size[1] > std::numeric_limits<int>::max() ||
        size[2] > std::numeric_limits<int>::max())
        return false;
    try {
        CWireField field(wires, scale, int(size[0]), int(size[1]), int(size[2]));
        int z = 0;
        while (const unsigned short* values = field.Next(nullptr))
            layer(z++, values);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

namespace {

// The iso-surface is formed a layer of cells at a time and simplified in pieces of about this
// many new triangles, so the whole surface is never held; the simplified band of this many voxel
// layers along a piece's top goes on with the next piece.
constexpr size_t kWirePieceTriangles = size_t(1) << 18;
constexpr float kWireCarriedLayers = 8;

}  // namespace

bool WF3DSolid(const std::vector<std::vector<CPt3D<float>>>& wires, float scale, const int64_t size[3],
               int thickness, std::vector<float>* triangles, std::string* message, size_t pieceTriangles)
{
    if (pieceTriangles == 0)
        pieceTriangles = kWirePieceTriangles;
    triangles->clear();
    const int64_t voxels = size[0] * size[1] * size[2];
    // The volume routines count voxels in ints.
    if (size[0] < 3 || size[1] < 3 || size[2] < 3 || voxels > std::numeric_limits<int>::max()) {
        *message = QOR_UI_TEXT("Insufficient memory.");
        return false;
    }
    const int w = int(size[0]), h = int(size[1]), d = int(size[2]);
    const size_t plane = size_t(w) * size_t(h);
    try {
        // The level from the mean of the field's non-zero voxels, then the field again for the
        // surface: a second pass costs less than holding the volume.
        double sum = 0;
        int64_t count = 0;
        {
            CWireField field(wires, scale, w, h, d);
            SLayerBox box;
            while (const unsigned short* values = field.Next(&box))
                for (int y = box.y0; y < box.y1; ++y)
                    for (int x = box.x0; x < box.x1; ++x)
                        if (const unsigned short v = values[size_t(y) * size_t(w) + size_t(x)])
                            sum += v, ++count;
        }
        const unsigned short level = (unsigned short)WF3DLevel(count ? sum / double(count) : 256, thickness);

        CWireField field(wires, scale, w, h, d);
        const CCube<int> region(0, 0, 0, w, h, d);
        // Voxel layers first .. first + held - 1: those one layer of cells reads.
        std::vector<unsigned short> layers(3 * plane);
        int first = 0, held = 0;
        // The new triangles of the cells since the last piece; the piece the worker simplifies
        // (those triangles and, after them, the simplified band carried over from the pieces
        // before, along the top they were cut at).
        std::vector<float> fresh, piece, carried, cells, reduced;
        fresh.reserve(9 * pieceTriangles + 9 * pieceTriangles / 2);
        // What is done, in the pieces' order; put together at the end.
        std::vector<std::vector<float>> done;
        size_t doneFloats = 0;
        bool any = false, failed = false;
        // Simplifies the piece, the carried triangles kept about as many as they are and the
        // new ones to a tenth; the edges along its ends (the cut through the cells it stops at,
        // and the edge of the band carried in) stay where they are. What lies below topZ less
        // a margin is done; the band above is carried on, so that each cut lies in the part of
        // the surface already simplified when the next piece works on it.
        auto finishPiece = [&](float topZ, bool last) {
            const size_t added = piece.size();
            piece.insert(piece.end(), carried.begin(), carried.end());
            if (piece.empty()) return true;
            any = true;
            const double keep = 0.1 * double(added) + double(carried.size());
            carried.clear();
            const int left = SimplifySoupKeepingBorder(piece, keep / double(piece.size()), &reduced);
            if (left < 0) return false;
            const std::vector<float>& kept = left > 0 ? reduced : piece;
            const float below = topZ - kWireCarriedLayers;
            done.emplace_back();
            std::vector<float>& out = done.back();
            for (size_t t = 0; t + 9 <= kept.size(); t += 9) {
                std::vector<float>& to =
                    last || std::max({kept[t + 2], kept[t + 5], kept[t + 8]}) < below ? out : carried;
                to.insert(to.end(), kept.begin() + std::ptrdiff_t(t), kept.begin() + std::ptrdiff_t(t + 9));
            }
            out.shrink_to_fit();
            doneFloats += out.size();
            piece.clear();
            return true;
        };
        // One piece is simplified on a thread of its own while the cells of the next are formed.
        std::thread worker;
        auto await = [&]() {
            if (worker.joinable())
                worker.join();
            return !failed;
        };
        auto handOver = [&](float topZ, bool last) {
            if (!await())
                return false;
            piece.swap(fresh);
            fresh.clear();
            auto job = [&finishPiece, &failed, topZ, last]() {
                try {
                    if (!finishPiece(topZ, last))
                        failed = true;
                } catch (const std::bad_alloc&) {
                    failed = true;
                }
            };
            if (last || !TryStartThread(&worker, job)) {
                job();
                return !failed;
            }
            return true;   // the worker's outcome is read when it is awaited
        };
        bool ok = true;
        // Cells e = -2 ... d (two below the first layer to one above the last), each between
        // layers e and e + 1 and reaching layer e - 1.
        for (int e = -2; e <= d && ok; ++e) {
            const int keepFrom = std::max(e - 1, 0);
            if (keepFrom > first) {
                const int drop = std::min(keepFrom - first, held);
                std::copy(layers.begin() + std::ptrdiff_t(size_t(drop) * plane),
                          layers.begin() + std::ptrdiff_t(size_t(held) * plane), layers.begin());
                first += drop;
                held -= drop;
            }
            while (first + held <= std::min(e + 1, d - 1)) {
                const unsigned short* values = field.Next(nullptr);
                std::copy(values, values + plane, layers.begin() + std::ptrdiff_t(size_t(held) * plane));
                ++held;
            }
            if (ImgIsoSurfaceLayers(layers.data(), first, w, h, d, region, level, e, e + 1, &cells) < 0) {
                ok = false;
                break;
            }
            fresh.insert(fresh.end(), cells.begin(), cells.end());
            const bool last = e == d;
            // The cells of e reach up to layer e + 1.
            if (last || fresh.size() / 9 >= pieceTriangles)
                ok = handOver(float(e + 1), last);
        }
        ok = await() && ok;
        if (!ok) {
            *message = QOR_UI_TEXT("Insufficient memory.");
            triangles->clear();
            return false;
        }
        if (!any) {
            *message = QOR_UI_TEXT("Failed to generate 3D wireframe.");
            return false;
        }
        std::vector<float>().swap(piece);
        std::vector<float>().swap(fresh);
        std::vector<float>().swap(reduced);
        triangles->reserve(doneFloats);
        for (std::vector<float>& part : done) {
            triangles->insert(triangles->end(), part.begin(), part.end());
            std::vector<float>().swap(part);
        }
    } catch (const std::bad_alloc&) {
        std::vector<float>().swap(*triangles);
        *message = QOR_UI_TEXT("Insufficient memory.");
        return false;
    }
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
        display->swap(tri);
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
