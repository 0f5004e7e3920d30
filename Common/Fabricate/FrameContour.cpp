#include "Fabricate/FrameContour.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Fabricate/AxisSlicer.h"
#include "Geom2D/Hull.h"
#include "Geom2D/Polygon.h"

namespace QOR {

template <class T>
CMeshFrmCtr<T>& CMeshFrmCtr<T>::operator=(const CMesh<T>& mesh)
{
    if (&mesh != static_cast<CMesh<T>*>(this))
        this->SetMesh(mesh);
    return *this;
}

template <class T>
bool CMeshFrmCtr<T>::Gen(int axis, double scale, double pitch, int shape, double clearance, double socketWidth,
                         double socketHeight, std::vector<CRing2D<T>>* parts, std::vector<T>* heights) const
{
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
    for (int k = 0; k <= N; ++k, p = p + T(step)) {
        slicer.Section(p, &contours);
        parts->emplace_back(outline);
        heights->push_back(T(double(p) * scale));
        for (const std::vector<CPt3D<T>>& c : contours) {
            std::vector<CPt2D<T>> hole(c.size());
            for (size_t i = 0; i < c.size(); ++i)
                hole[i] = map(c[i]);
            parts->back().AddIRim(&hole);
        }
    }
    return !parts->empty();
}

template class CMeshFrmCtr<float>;

}  // namespace QOR
