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

// Drops the corners where a closed rim turns back along itself (a spike narrower than width at
// its foot: turned back within 10 degrees, its way back within width of its way out), stepping
// back after each, so that the whole spike goes.
template <class T>
void DropFoldsBack(std::vector<CPt2D<T>>* rim, double width)
{
    std::vector<CPt2D<T>>& r = *rim;
    const double kFoldBack = std::cos(M_PI / 18);
    // Distance from p to the segment a-b.
    auto apart = [](const CPt2D<T>& p, const CPt2D<T>& a, const CPt2D<T>& b) {
        const double ex = double(b.x) - a.x, ey = double(b.y) - a.y, px = double(p.x) - a.x, py = double(p.y) - a.y;
        const double ee = ex * ex + ey * ey;
        const double t = ee > 0 ? std::clamp((px * ex + py * ey) / ee, 0.0, 1.0) : 0.0;
        return std::hypot(px - t * ex, py - t * ey);
    };
    size_t i = 0, unchanged = 0;
    while (r.size() >= 3 && unchanged < r.size()) {
        const size_t n = r.size();
        const CPt2D<T>& a = r[(i + n - 1) % n];
        const CPt2D<T>& b = r[i % n];
        const CPt2D<T>& c = r[(i + 1) % n];
        const double ux = double(b.x) - a.x, uy = double(b.y) - a.y, vx = double(c.x) - b.x, vy = double(c.y) - b.y;
        const bool back = ux * vx + uy * vy < -kFoldBack * std::hypot(ux, uy) * std::hypot(vx, vy);
        if (b == a || b == c || (back && (apart(c, a, b) < width || apart(a, b, c) < width))) {
            r.erase(r.begin() + std::ptrdiff_t(i % n));
            i = (i % r.size() + r.size() - 1) % r.size();
            unchanged = 0;
        } else {
            i = (i + 1) % n;
            ++unchanged;
        }
    }
    if (r.size() < 3) r.clear();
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
    std::vector<std::vector<CPt2D<T>>> loops;
    int dropped = 0;
    for (int k = 0; k <= N; ++k, p = p + T(step)) {
        slicer.Section(p, &contours);
        parts->emplace_back(outline);
        heights->push_back(T(double(p) * scale));
        // The holes are what a laser cutting them takes away: each section a simple loop with
        // room inside. A section that runs back along itself, crosses itself or is open (an
        // open or doubled surface of the model) would cut along the frame where nothing goes;
        // it is cut at its crossings and at points it passes twice into the loops a cut along it
        // takes away, closed across its ends, and its parts of no width are left out.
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
                parts->back().AddIRim(&hole);
        }
    }
    if (leftOut) *leftOut = dropped;
    return !parts->empty();
}

template class CMeshFrmCtr<float>;

}  // namespace QOR
