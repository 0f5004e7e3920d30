#include "Fabricate/FrameContour.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Fabricate/AxisSlicer.h"
#include "Geom2D/Hull.h"
#include "Geom2D/Polygon.h"
#include "Geom2D/SimpleOutlines.h"

namespace QOR {

namespace {

// The loops of one plane made the holes a laser cuts: where the sections of shells that overlap
// cross or nest, the union of the areas they enclose (its outer rims; the loops inside another
// go, and so do the rims of what the union encloses without covering, which falls out with it).
void UniteHoles(std::vector<std::vector<CPt2D<float>>>* holes)
{
    if (holes->size() < 2)
        return;
    for (std::vector<CPt2D<float>>& h : *holes)
        if (Area2(h.data(), int(h.size())) < 0)
            std::reverse(h.begin(), h.end());
    if (!UniteRims(holes))
        return;
    holes->erase(std::remove_if(holes->begin(), holes->end(),
                                [](const std::vector<CPt2D<float>>& h) { return !(Area2(h.data(), int(h.size())) > 0); }),
                 holes->end());
}

}  // namespace

template <class T>
CMeshFrmCtr<T>& CMeshFrmCtr<T>::operator=(const CMesh<T>& mesh)
{
    if (&mesh != static_cast<CMesh<T>*>(this))
        this->SetMesh(mesh);
    return *this;
}

template <class T>
bool CMeshFrmCtr<T>::Gen(int axis, double scale, double pitch, int shape, double clearance, double socketWidth,
                         double socketHeight, std::vector<CRing2D<T>>* parts, std::vector<T>* heights,
                         int* leftOut) const
{
    if (leftOut) *leftOut = 0;
    parts->clear();
    heights->clear();
    if (!(clearance >= 0) || !(pitch > 0) || !(scale > 0) || this->IsEmpty())
        return false;
    axis = axis <= 0 ? 0 : (axis >= 2 ? 2 : axis);
    shape = shape <= 0 ? 0 : (shape >= 6 ? 6 : shape);
    const int ia = axis == 0 ? 1 : 0, ib = axis == 2 ? 1 : 2;
    auto coord = [](const CPt3D<T>& p, int k) { return k == 0 ? p.x : (k == 1 ? p.y : p.z); };
    auto map = [&](const CPt3D<T>& p) {
        return CPt2D<T>(T(double(coord(p, ia)) * scale), T(double(coord(p, ib)) * scale));
    };

    std::vector<CPt3D<T>> vtx;
    this->GetVtx(&vtx);
    std::vector<CPt2D<T>> flat(vtx.size());
    for (size_t i = 0; i < vtx.size(); ++i)
        flat[i] = map(vtx[i]);
    const CRect<T> r = BoundingRect(flat.data(), int(flat.size()));

    std::vector<CPt2D<T>> outline;
    if (shape == 1) {
        const T cl = T(clearance);
        outline = {{r.left - cl, r.top - cl}, {r.right + cl, r.top - cl}, {r.right + cl, r.bottom + cl},
                   {r.left - cl, r.bottom + cl}};
    } else {
        static const int kSides[7] = {3, 0, 4, 5, 6, 8, 72};
        const int n = kSides[shape];
        const CPt2D<T> c((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        double R = 0;
        for (const CPt2D<T>& p : flat)
            R = std::max(R, Distance(c, p));
        const double rc = (R + clearance) / std::cos(M_PI / n);
        const double a0 = n % 2 == 1 ? M_PI / 2 : (n == 4 || n == 8 ? M_PI / n : 0.0);
        for (int i = 0; i < n; ++i) {
            const double a = a0 + i * 2 * M_PI / n;
            outline.emplace_back(T(rc * std::cos(a)) + c.x, T(rc * std::sin(a)) + c.y);
        }
    }

    if (socketWidth > 0 && socketHeight > 0) {
        const CRect<T> fr = BoundingRect(outline.data(), int(outline.size()));
        const T cx = (fr.left + fr.right) / 2, ty = fr.top;
        const CPt2D<T> P(T(cx - socketWidth / 2), T(ty - socketHeight / 10));
        const CPt2D<T> Q(T(cx + socketWidth / 2), T(ty - socketHeight / 10));
        std::vector<CPt2D<T>> pts = outline;
        pts.push_back(P);
        pts.push_back(Q);
        std::vector<CPt2D<T>> hull;
        ConvexHull(pts.data(), int(pts.size()), &hull);
        const int ip = int(std::find(hull.begin(), hull.end(), P) - hull.begin());
        const int iq = int(std::find(hull.begin(), hull.end(), Q) - hull.begin());
        // Both base points on the hull, one after the other.
        const int nh = int(hull.size());
        if (ip < nh && iq < nh && std::abs(ip - iq) == 1) {
            const int ia0 = std::min(ip, iq);
            const CPt2D<T> A = hull[size_t(ia0)], B = hull[size_t(ia0 + 1)];
            const CPt2D<T> drop(0, T(socketHeight));
            hull.insert(hull.begin() + ia0 + 1, {A - drop, B - drop});
            outline.swap(hull);
        }
    }

    const CCube<T>& box = this->box;
    // Sections closing within a thousandth of the model count as closed (as the stacked slices
    // take them), and their loops no wider than that on average are of no width.
    const double closing = 1e-3 * std::max({double(box.x1) - box.x0, double(box.y1) - box.y0, double(box.z1) - box.z0});
    const T lo = axis == 0 ? box.x0 : (axis == 1 ? box.y0 : box.z0);
    const T hi = axis == 0 ? box.x1 : (axis == 1 ? box.y1 : box.z1);
    const double step = pitch / scale;
    const double e = double(hi) - lo;
    if (!(e / step < double(std::numeric_limits<int>::max())))
        return false;   // a pitch too fine to count the planes
    const int N = int(e / step);
    T p = T(lo + (e - N * step) / 2);
    CAxisSlicer<T> slicer(*this, axis);
    std::vector<std::vector<CPt3D<T>>> contours;
    std::vector<std::vector<CPt2D<T>>> loops, holes;
    int dropped = 0;
    for (int k = 0; k <= N; ++k, p = p + T(step)) {
        slicer.Section(p, &contours);
        parts->emplace_back(outline);
        heights->push_back(T(double(p) * scale));
        // The holes are what a laser cutting them takes away: each section a simple loop with
        // room inside. A section that runs back along itself, crosses itself or is open (an
        // open or doubled surface of the model) would cut along the frame where nothing goes;
        // it is cut at its crossings and at points it passes twice into the loops a cut along it
        // takes away, closed across its ends, and its parts of no width are left out. The
        // frame's holes are then the union of the plane's loops.
        holes.clear();
        for (const std::vector<CPt3D<T>>& c : contours) {
            if (c.empty()) continue;
            const bool isClosed = c.size() > 1 && Distance(c.front(), c.back()) < closing;
            std::vector<CPt2D<T>> rim(isClosed ? c.size() - 1 : c.size());
            for (size_t i = 0; i < rim.size(); ++i)
                rim[i] = map(c[i]);
            DropFoldsBack(&rim, closing * scale);
            loops.clear();
            if (rim.size() >= 3) UntwistRim(rim, &loops, true);
            DropSpecks(&loops);
            // No wider on average than the gap closed across: no room inside for a laser.
            loops.erase(std::remove_if(loops.begin(), loops.end(),
                                       [&](const std::vector<CPt2D<T>>& loop) {
                                           const CRect<T> r = BoundingRect(loop.data(), int(loop.size()));
                                           const double extent = std::max(double(r.right) - r.left, double(r.bottom) - r.top);
                                           return std::fabs(Area2(loop.data(), int(loop.size()))) <= 2 * closing * scale * extent;
                                       }),
                        loops.end());
            if (loops.empty()) ++dropped;
            for (std::vector<CPt2D<T>>& hole : loops)
                holes.push_back(std::move(hole));
        }
        UniteHoles(&holes);
        for (std::vector<CPt2D<T>>& hole : holes)
            parts->back().AddIRim(&hole);
    }
    if (leftOut) *leftOut = dropped;
    return !parts->empty();
}

template class CMeshFrmCtr<float>;

}  // namespace QOR
