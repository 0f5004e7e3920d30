/*
 * Turns height maps into a relief solid, shows it in the document and saves it as STL. Each map is
 * first wrapped in a grid that converts pixels into a frame (u, v, w), with u and v across the
 * picture and w its depth; one function then turns frame points into model points for the chosen
 * direction. DrawRelief picks between a bare relief, cut from a height field mesh, and a relief on
 * a base, assembled from figure primitives. It records success or failure in the model's openSolid
 * text, which SaveRelief reads before it writes, so drawing has to come first.
 */
#include "FabMethods/WORelief.h"

#include "FabMethods/WOInfo.h"
#include "FabMethods/WOSpring.h"
#include "Fabricate/CutCap.h"
#include "Fabricate/PlaneSplit.h"
#include "Figure/NebFile.h"
#include "Foundation/Records.h"
#include "Foundation/Report.h"
#include "Foundation/SmallFunctions.h"
#include "Geom2D/Polygon.h"
#include "Geom2D/Triangulate.h"
#include "Image/ImgStatistics.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>

namespace QOR {

namespace {

// A map, its region and the frame it is placed in.
struct SWOReliefGrid {
    // Points into the map of the model, so the grid must not outlive it or see it resized.
    const float* data = nullptr;
    int W = 0, H = 0;
    // Pixel region, with x1 and y1 exclusive: the last column used is x1 - 1.
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // Largest value inside the region; it is the divisor in w(), hence the check that it is
    // positive.
    float M = 0;
    float U = 0, V = 0;
    double T = 0;
    int dir = 0;

    // Column 0 lies at 0 and column W - 1 at U: with W = 101 and U = 50, column 20 gives 10. W and
    // H must be at least 2 or the division is by zero.
    float u(int j) const { return float(j) * U / float(W - 1); }
    // Rows count downwards in the map but v grows upwards: with H = 101 and V = 50, row 20 gives
    // 40.
    float v(int r) const { return float(H - 1 - r) * V / float(H - 1); }
    float w(int j, int r) const
    {
        // Scales the region's maximum to the full thickness: a pixel of 0.5 with M = 2 and T = 8
        // gives 2. The 64-bit row product keeps large maps from overflowing int.
        return float(double(data[int64_t(r) * W + j]) * T / double(M));
    }
};

// Directions 2 and 3 exchange two axes in WOReliefModel, which turns a right-handed frame into a
// left-handed one. Every winding has to be reversed there to keep facing the same way.
bool WOReliefMirrored(int dir) { return dir == 2 || dir == 3; }

// The model point of a frame point.
CPt3D<float> WOReliefModel(int dir, float u, float v, float w)
{
    // A cyclic shift of the axes, which keeps the handedness; the swap in the next case does not.
    if (dir <= 1)
        return CPt3D<float>(w, u, v);
    if (dir <= 3)
        return CPt3D<float>(u, w, v);
    return CPt3D<float>(u, v, w);
}

// Checks map i and its region and fills the grid; false when no relief can be made from it.
bool WOReliefGridOf(const SWOSettings& s, const SWOModel& model, int i, SWOReliefGrid* g)
{
    const CImg2D<float>& map = model.reliefHeight[i];
    const CRect<int>& r = model.reliefRect[i];
    g->W = map.Width(), g->H = map.Height();
    g->data = map.Ptr();
    g->x0 = r.left, g->y0 = r.top, g->x1 = r.right, g->y1 = r.bottom;
    // Two pixels each way are the least that span a cell, and the region must lie inside the map
    // because w() reads without a bounds check.
    if (!g->data || g->W < 2 || g->H < 2 || g->x0 < 0 || g->y0 < 0 || g->x1 > g->W || g->y1 > g->H ||
        g->x1 - g->x0 < 2 || g->y1 - g->y0 < 2)
        return false;
    // Written as a negated comparison so that NaN is refused too.
    if (!(s.WO_RELIEF_T > 0) || !std::isfinite(s.WO_RELIEF_T))
        return false;
    // Taken over the region rather than the whole map, so the chosen part reaches the full
    // thickness even if a higher peak lies outside it.
    g->M = ImgMax(g->data, g->W, g->H, r);
    if (!(g->M > 0) || !std::isfinite(g->M))
        return false;   // no positive pixel
    const CCube<float> box = model.mesh.BoundingCube();
    const float EX = float(double(box.x1 - box.x0) * model.modelScale);
    const float EY = float(double(box.y1 - box.y0) * model.modelScale);
    const float EZ = float(double(box.z1 - box.z0) * model.modelScale);
    g->dir = std::clamp(s.WO_RDIR, 0, 5);
    // The frame spans the two box sides across the view: Y and Z for directions 0 and 1, X and Z
    // for 2 and 3, X and Y for 4 and 5.
    g->U = g->dir <= 1 ? EY : EX;
    g->V = g->dir <= 3 ? EZ : EY;
    g->T = s.WO_RELIEF_T;
    return true;
}

void WOReliefSizeOf(const CCube<float>& b, SWOReliefSize* size)
{
    // Callers that do not need the read-outs may pass null.
    if (!size)
        return;
    size->text[0] = WOValToStr(b.x1 - b.x0);
    size->text[1] = WOValToStr(b.y1 - b.y0);
    size->text[2] = WOValToStr(b.z1 - b.z0);
}

// The figure buffers of the relief with base.
struct SWOReliefFigure {
    // Three floats per point in x, and one entry in starts and codes per primitive. A start counts
    // floats, not points: after two points the next primitive starts at 6.
    std::vector<float> x, starts, codes;
    int dir = 0;

    // Has to be called before the points of its primitive, since the start is the current length
    // of x.
    void Begin(float code)
    {
        starts.push_back(IndexToFloat(int(x.size())));
        codes.push_back(code);
    }
    void Put(float u, float v, float w)
    {
        const CPt3D<float> p = WOReliefModel(dir, u, v, w);
        // Height goes second, so the depth w ends up at index 0 for directions 0 and 1, 2 for 2
        // and 3, and 1 for 4 and 5. DepthSlot must agree with this line and with WOReliefModel.
        x.insert(x.end(), {p.x, p.z, p.y});
    }
    void Put(const CPt2D<float>& p, float w) { Put(p.x, p.y, w); }
    // The stored index of the depth coordinate.
    int DepthSlot() const { return dir <= 1 ? 0 : dir <= 3 ? 2 : 1; }
};

// Appends a primitive's points in order, or in reverse for the mirrored frame.
template <class F>
void WOReliefOrdered(SWOReliefFigure* f, bool reverse, int n, F point)
{
    // The callback is asked for original indices, so three points in reverse are fetched as 2, 1,
    // 0.
    for (int k = 0; k < n; ++k) {
        const int at = reverse ? n - 1 - k : k;
        const std::pair<CPt2D<float>, float> p = point(at);
        f->Put(p.first, p.second);
    }
}

}  // namespace

// Meshes the region as an open height field, cuts it slightly above zero, caps the cut and keeps
// the upper part. Low pixels thereby fall away and the relief gets a flat back.
bool DrawRelief_NoBase(const SWOSettings& s, const SWOModel& model, CNebFile* doc, SWOReliefSize* size)
{
    SWOReliefGrid g;
    if (!WOReliefGridOf(s, model, 0, &g))
        return false;
    const int64_t w = g.x1 - g.x0, h = g.y1 - g.y0;
    // Vertex numbers are int and there are nearly two triangles per pixel, so a quarter of the int
    // range leaves room for both counts.
    if (w * h > std::numeric_limits<int>::max() / 4)
        return false;
    std::vector<CPt3D<float>> pts;
    std::vector<CPt3D<int>> tri;
    // The reserved sizes are exact, so the loops below append without allocating again.
    try {
        pts.reserve(size_t(w * h));
        tri.reserve(size_t(2 * (w - 1) * (h - 1)));
    } catch (const std::bad_alloc&) {
        ReportError("DrawRelief_NoBase", "Insufficient memory.");
        return false;
    }
    for (int r = g.y0; r < g.y1; ++r)
        for (int j = g.x0; j < g.x1; ++j)
            pts.push_back(WOReliefModel(g.dir, g.u(j), g.v(r), g.w(j, r)));
    const bool mirrored = WOReliefMirrored(g.dir);
    for (int64_t a = 0; a + 1 < h; ++a)
        for (int64_t b = 0; b + 1 < w; ++b) {
            // Corners of one cell: p, its right neighbour q, and sI and t in the row below. With w
            // = 3 the first cell is 0, 1, 3, 4.
            const int p = int(a * w + b), q = p + 1, sI = p + int(w), t = sI + 1;
            if (mirrored) {
                tri.emplace_back(p, q, sI);
                tri.emplace_back(q, t, sI);
            } else {
                tri.emplace_back(p, sI, q);
                tri.emplace_back(q, sI, t);
            }
        }
    CMesh<float> mesh;
    if (!mesh.SetMesh(pts.data(), int(pts.size()), tri.data(), int(tri.size())))
        return false;
    // Swapping with an empty vector gives the memory back at once, which clear() would not do; the
    // cut still needs room for its own buffers.
    std::vector<CPt3D<float>>().swap(pts);
    std::vector<CPt3D<int>>().swap(tri);
    mesh.SetNormalOutward(true);
    // The cut lies at one percent of the thickness, 0.05 for T = 5. The point (c, c, c) is on that
    // plane whichever axis the normal takes.
    const float c = float(0.01 * g.T);
    CPt3D<float> normal(0, 0, 0);
    (g.dir <= 1 ? normal.x : g.dir <= 3 ? normal.y : normal.z) = 1;
    // The cut and its cap as soups: only the part above the cut level becomes a mesh, built once
    // the field's mesh and the part below are given back.
    std::vector<float> a, b;
    CContourSet<float> contours;
    if (!Split(mesh, normal, CPt3D<float>(c, c, c), false, true, nullptr, 0, &a, &b, &contours) ||
        !CloseCutPlane(mesh, false, normal, contours, &a, &b, nullptr))
        return false;
    std::vector<float>().swap(b);
    CContourSet<float>().swap(contours);
    mesh.Clear();
    CMesh<float> above;
    if (!above.SetMesh(a.data(), int(a.size()), nullptr))
        return false;
    std::vector<float>().swap(a);
    above.SetNormalOutward(true);
    // Measured on the kept part, so the depth starts at the cut level: 4.95 for a thickness of 5.
    WOReliefSizeOf(above.BoundingCube(), size);
    return doc->ReadMesh(above, 1.0f, false, false);
}

bool DrawRelief_Base(const SWOSettings& s, const SWOModel& model, CNebFile* doc, SWOReliefSize* size)
{
    const bool twoSided = !s.WO_SGLS;
    const bool positive = s.WO_POS;
    const float T = float(s.WO_RELIEF_T), Tb = float(s.WO_BASE_T), Tr = float(s.WO_BORDER_T);
    const float Sb = float(s.WO_BORDER_S);
    if (!std::isfinite(Tb) || !std::isfinite(Tr) || !std::isfinite(Sb) || !std::isfinite(s.WO_BCL))
        return false;
    // A border is made only around a positive relief; a negative one ignores the border settings.
    const bool border = positive && s.WO_BORDER_S > 0 && s.WO_BORDER_T > 0;
    // Level of the ring around the relief. A positive relief rises from 0; a negative one is sunk,
    // its ring at T and its highest pixels level with it.
    const float h = positive ? 0.0f : T;
    const float Lt = border ? Tr : h;
    // Lower end of the outer wall. With two sides it is Lt mirrored to the back, -Tb - Lt: with Tb
    // = 3 and a border of Tr = 2 the wall runs from -5 to 2.
    const float Lb = !twoSided ? -Tb : !positive ? -Tb - T : border ? -Tb - Tr : -Tb;

    SWOReliefGrid grids[2];
    for (int i = 0; i < (twoSided ? 2 : 1); ++i)
        if (!WOReliefGridOf(s, model, i, &grids[i]))
            return false;
    // Pixel positions depend on W and H, so the same pixel lies at the same place on both sides
    // only if the maps agree in size.
    if (twoSided && (grids[1].W != grids[0].W || grids[1].H != grids[0].H))
        return false;

    SWOReliefFigure f;
    f.dir = grids[0].dir;
    const bool mirrored = WOReliefMirrored(f.dir);
    std::vector<CPt2D<float>> outer;   // O, the outline the wall and bottom follow
    try {
        for (int i = 0; i < (twoSided ? 2 : 1); ++i) {
            const SWOReliefGrid& g = grids[i];
            // Marks where the points of this side begin, so that the flip in step 11 leaves the
            // front alone.
            const size_t firstFloat = f.x.size();
            // 1, 2. Relief strips.
            const bool swapPair = mirrored != (i == 1);
            // One strip per pair of neighbouring rows. The back is flipped in depth later, which
            // reverses its winding once more, so a mirrored direction and the back side cancel out
            // and need no swap together.
            for (int r = g.y0; r + 1 < g.y1; ++r) {
                f.Begin(9);
                for (int j = g.x0; j < g.x1; ++j) {
                    const int ra = swapPair ? r : r + 1, rb = swapPair ? r + 1 : r;
                    f.Put(g.u(j), g.v(ra), g.w(j, ra));
                    f.Put(g.u(j), g.v(rb), g.w(j, rb));
                }
            }
            // 3 - 5. Region frame, clearance, base outline.
            const float L = float(g.x0) * g.U / float(g.W - 1), B = float(g.H - g.y1) * g.V / float(g.H - 1);
            // The outermost grid point is x1 - 1, not x1. These four values equal u() and v() at
            // the region's edges.
            const float R = float(g.x1 - 1) * g.U / float(g.W - 1);
            const float Tp = float(g.H - 1 - g.y0) * g.V / float(g.H - 1);
            const CPt2D<float> C((L + R) * 0.5f, (B + Tp) * 0.5f);
            // Half the diagonal of the region: 50 for a region of 60 by 80.
            const double d = std::hypot(double(L) - C.x, double(B) - C.y);
            // A setting of 0 stands for one percent of d, here 0.5, so that the base outline keeps
            // a gap to the hole.
            const double c = s.WO_BCL != 0 ? s.WO_BCL : d * 0.01;
            const int shape = s.WO_BASE_S;
            const bool rect = shape == 1;
            const int N = shape == 0 ? 3 : shape == 1 || shape == 2 ? 4 : shape == 3 ? 5 : shape == 4 ? 6
                        : shape == 5 ? 8 : 72;
            // Odd shapes get a corner at the top. Squares and octagons start half a step round,
            // which puts sides parallel to the axes.
            const double th0 = N % 2 == 1 ? M_PI / 2 : (N == 4 || N == 8) ? M_PI / N : 0.0;
            // The corner radius for which the middle of each side is d + c from the centre, so the
            // region's corners stay inside. For a square and d + c = 50.5 it is about 71.4.
            const double Rc = (d + c) / std::cos(M_PI / N);
            // Returns the outline counter-clockwise, with the same number and order of points for
            // any grow; the border pairs points of different outlines by index. Regular shapes
            // grow along the corner radius, so their sides move out by less than grow.
            auto polygon = [&](double grow) {
                std::vector<CPt2D<float>> out;
                if (rect) {
                    const float e = float(c), gr = float(grow);
                    out = {{L - e - gr, B - e - gr}, {R + e + gr, B - e - gr}, {R + e + gr, Tp + e + gr},
                           {L - e - gr, Tp + e + gr}};
                    return out;
                }
                double a = th0;
                for (int k = 0; k < N; ++k, a += 2 * M_PI / N)
                    out.emplace_back(C.x + float((Rc + grow) * std::cos(a)), C.y + float((Rc + grow) * std::sin(a)));
                return out;
            };
            std::vector<CPt2D<float>> base = polygon(0);
            // 6. The hole through the region's outermost grid points, clockwise.
            std::vector<CPt2D<float>> hole;
            // Uses the same u() and v() as the strips, so the hole meets their edge points
            // exactly. The walk goes along the top, down the right, back along the bottom and up
            // the left.
            for (int j = g.x0; j < g.x1; ++j)
                hole.emplace_back(g.u(j), g.v(g.y0));
            for (int r = g.y0; r < g.y1; ++r)
                hole.emplace_back(g.u(g.x1 - 1), g.v(r));
            for (int j = g.x1 - 1; j >= g.x0; --j)
                hole.emplace_back(g.u(j), g.v(g.y1 - 1));
            for (int r = g.y1 - 1; r >= g.y0; --r)
                hole.emplace_back(g.u(g.x0), g.v(r));
            // 7, 8. The ring at the base top; it must be triangulated whole to close the solid.
            CRing2D<float> ring;
            // The ring gets a copy, because base is still needed for the area check and the
            // border.
            std::vector<CPt2D<float>> rim = base;
            ring.SetRing(&rim);
            ring.AddIRim(hole);
            std::vector<CPt2D<float>> joined;
            std::vector<CPt2D<int>> index;
            ring.CombineRim(&joined, &index);
            std::vector<CPt2D<float>> tris;
            TriangulatePolygon(joined.data(), int(joined.size()), &tris);
            // The triangle areas must add up to base less hole. For 8000 less 3000 the sum may
            // miss 5000 by 0.5; a larger gap means missing or overlapping triangles, and the
            // relief is refused.
            double covered = 0;
            for (size_t k = 0; k + 2 < tris.size(); k += 3)
                covered += std::fabs(Area2(&tris[k], 3));
            const double want = std::fabs(Area2(base.data(), int(base.size()))) -
                                std::fabs(Area2(hole.data(), int(hole.size())));
            if (tris.empty() || std::fabs(covered - want) > 1e-4 * std::max(1.0, want))
                return false;
            f.Begin(5);
            // The opposite of the condition used for the strips; it depends on the winding in
            // which TriangulatePolygon delivers its triangles.
            const bool reverseTri = mirrored == (i == 1);
            for (size_t k = 0; k + 2 < tris.size(); k += 3)
                WOReliefOrdered(&f, reverseTri, 3, [&](int a) { return std::make_pair(tris[k + size_t(a)], h); });
            // 9. Border.
            std::vector<CPt2D<float>> O = base;
            if (border) {
                // E is the upper edge of a slope that rises by Tr while the outline grows by Tr; P
                // lies a further Sb out. For a rectangle with Tr = 2 and Sb = 5 they are 2 and 7
                // outside the base.
                const std::vector<CPt2D<float>> E = polygon(Tr), P = polygon(double(Tr) + Sb);
                const int n = int(base.size());
                f.Begin(8);
                for (int k = 0; k < n; ++k) {
                    const int k1 = (k + 1) % n;
                    const std::pair<CPt2D<float>, float> q[4] = {
                        {E[size_t(k)], Tr}, {base[size_t(k)], 0.0f}, {base[size_t(k1)], 0.0f}, {E[size_t(k1)], Tr}};
                    // the mirrored order (Bk, Ek, Ek+1, Bk+1) is the same quad started one corner later
                    const bool rev = mirrored != (i == 1);
                    if (rev) {
                        const int order[4] = {1, 0, 3, 2};
                        for (int a : order)
                            f.Put(q[a].first, q[a].second);
                    } else {
                        for (const auto& p : q)
                            f.Put(p.first, p.second);
                    }
                }
                f.Begin(9);
                // Runs to n inclusive, and the modulo repeats the first pair to close the strip.
                for (int k = 0; k <= n; ++k) {
                    const int km = k % n;
                    if (mirrored != (i == 1)) {
                        f.Put(E[size_t(km)], Tr);
                        f.Put(P[size_t(km)], Tr);
                    } else {
                        f.Put(P[size_t(km)], Tr);
                        f.Put(E[size_t(km)], Tr);
                    }
                }
                // With a border the wall has to follow its outer edge instead of the base.
                O = P;
            }
            // 10. The outer wall, once.
            if (i == 0) {
                // The front pass builds the wall at its full height for both sides, and being
                // emitted there it escapes the flip of the back.
                outer = O;
                const int n = int(O.size());
                f.Begin(8);
                for (int k = 0; k < n; ++k) {
                    const int k1 = (k + 1) % n;
                    const std::pair<CPt2D<float>, float> q[4] = {
                        {O[size_t(k)], Lb}, {O[size_t(k)], Lt}, {O[size_t(k1)], Lt}, {O[size_t(k1)], Lb}};
                    WOReliefOrdered(&f, mirrored, 4, [&](int a) { return q[a]; });
                }
            }
            // 11. The back hangs mirrored under the base.
            if (i == 1) {
                const int slot = f.DepthSlot();
                // Depth 0 goes to -Tb and depth 2, with Tb = 3, to -5, which is where the wall
                // ends.
                for (size_t k = firstFloat + size_t(slot); k < f.x.size(); k += 3)
                    f.x[k] = -Tb - f.x[k];
            }
        }
        // 12. The bottom of a single-sided relief.
        if (!twoSided) {
            // A two-sided relief has its back in this place and gets no bottom polygon.
            f.Begin(10);
            WOReliefOrdered(&f, mirrored, int(outer.size()),
                            [&](int a) { return std::make_pair(outer[size_t(a)], -Tb); });
        }
    } catch (const std::bad_alloc&) {
        ReportError("DrawRelief_Base", "Insufficient memory.");
        return false;
    }
    // 13. Read-outs from the stored points (x, z, y).
    CCube<float> b(std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                   std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
                   -std::numeric_limits<float>::max(), -std::numeric_limits<float>::max());
    // Points are stored height second, so index k + 1 feeds z and k + 2 feeds y.
    for (size_t k = 0; k + 2 < f.x.size(); k += 3) {
        b.x0 = std::min(b.x0, f.x[k]), b.x1 = std::max(b.x1, f.x[k]);
        b.y0 = std::min(b.y0, f.x[k + 2]), b.y1 = std::max(b.y1, f.x[k + 2]);
        b.z0 = std::min(b.z0, f.x[k + 1]), b.z1 = std::max(b.z1, f.x[k + 1]);
    }
    WOReliefSizeOf(b, size);
    return doc->AppendFloatFigure(NebBasicShape, f.x, f.starts, f.codes, {}, "");
}

bool DrawRelief(const SWOSettings& s, SWOModel* model, CNebFile* doc, SWOReliefSize* size, const SWOReport& report)
{
    model->info = UpdateInfo(s.WO_UNIT, -1, -1, -1);
    auto empty = [](const CRect<int>& r) { return !(r.left < r.right && r.top < r.bottom); };
    // The second region matters only for a two-sided relief; a single-sided one is drawn even if
    // it is empty.
    if (empty(model->reliefRect[0]) || (!s.WO_SGLS && empty(model->reliefRect[1]))) {
        // The document still shows what it showed before, which is no relief: the export must
        // not write it as one.
        model->openSolid = QOR_UI_TEXT("Failed to generate relief.");
        report.Canvas(QOR_UI_TEXT("Failed to generate relief."));
        return false;
    }
    report.Canvas("");
    // Holds the document's settings while it is cleared and redrawn; they are copied back after
    // the colours are set.
    CNebFile scratch;
    scratch.CopySetting(*doc);
    doc->Clear(true);
    // The bare variant needs a single side, a positive relief and a base thickness of exactly 0;
    // any other combination goes through the base variant.
    const bool noBase = s.WO_SGLS && s.WO_POS && s.WO_BASE_T == 0.0;
    const bool ok = noBase ? DrawRelief_NoBase(s, *model, doc, size) : DrawRelief_Base(s, *model, doc, size);
    if (!ok) {
        // Removes whatever a failed variant may have left in the document.
        doc->Clear(true);
        model->openSolid = QOR_UI_TEXT("Failed to generate relief.");
        report.Canvas(QOR_UI_TEXT("Failed to generate relief."));
        return false;
    }
    // An empty text marks the scene as a relief that SaveRelief may write.
    model->openSolid.clear();
    doc->EnableEdge(false);
    doc->EnableSurf(true);
    doc->SetSurfColorTable(-1);
    const float colour[3] = {1.0f, 0.857f, 0.667f};
    doc->SetSurfColor(colour);
    doc->CopySetting(scratch);
    return true;
}

bool SaveRelief(const SWOModel& model, CNebFile* doc, const std::wstring& folder, SWOExportResult* result)
{
    // A relief that was not generated is reported as a note, while a file that could not be
    // written goes to the failed list. Both return false.
    if (!model.openSolid.empty()) {
        result->notes.push_back(QOR_UI_TEXT("No relief file was written: the relief could not be generated."));
        return false;
    }
    const std::wstring path = WideFromPath(PathFromWide(folder) / "Relief.stl");
    // Saves the scene held by the document, not the height maps, so the document must still show
    // the relief.
    if (SaveSceneSTL(doc, path))
        return true;
    result->failed.push_back(WideToUtf8(path));
    return false;
}

}  // namespace QOR
