/*
 * Gathers, measures and flattens planar 3D regions, working rim by rim on plain point arrays. The
 * member functions pass each rim to the free functions further down, so a region's box and
 * perimeter are built from per-rim results. Flattening takes one rotation from the outer rim and
 * applies it to the holes as well. The flattening, the vertex list and the k-d tree are what
 * CRing3D::Partition builds on.
 */
#include "Mesh/Ring3D.h"

#include <cmath>

#include "Mesh/Geom3D.h"

namespace QOR {

template <class T>
void CRing3D<T>::GetVertices(std::vector<CPt3D<T>>* out) const
{
    out->assign(oRim.begin(), oRim.end());
    for (const auto& rim : iRims) out->insert(out->end(), rim.begin(), rim.end());
}

template <class T>
CCube<T> CRing3D<T>::BoundingCube() const
{
    CCube<T> box;
    // The QOR:: prefix is needed because the member of the same name hides the free function. That
    // function reads its first point unconditionally, so empty rims are kept away from it.
    if (!oRim.empty()) box = QOR::BoundingCube(oRim.data(), int(oRim.size()));
    for (const auto& rim : iRims) {
        if (rim.empty()) continue;
        const CCube<T> b = QOR::BoundingCube(rim.data(), int(rim.size()));
        if (box == CCube<T>()) {
            box = b;
            continue;
        }
        box.x0 = std::min(box.x0, b.x0);
        box.y0 = std::min(box.y0, b.y0);
        box.z0 = std::min(box.z0, b.z0);
        box.x1 = std::max(box.x1, b.x1);
        box.y1 = std::max(box.y1, b.y1);
        box.z1 = std::max(box.z1, b.z1);
    }
    return box;
}

template <class T>
double CRing3D<T>::Perimeter() const
{
    double sum = Length(oRim.data(), int(oRim.size()), true);
    for (const auto& rim : iRims) sum += Length(rim.data(), int(rim.size()), true);
    return sum;
}

template <class T>
void RotateToXY(const CRing3D<T>& ring, CRing2D<T>* out, T* mat, T* z)
{
    out->Clear();
    if (ring.oRim.empty()) return;
    // The matrix goes into a local array because the holes need it even when the caller passes a
    // null mat.
    T m[9];
    std::vector<CPt2D<T>> flat;
    RotateToXY(ring.oRim.data(), int(ring.oRim.size()), &flat, m, z);
    out->SetRing(&flat);
    // Holes use the outer rim's matrix, not one of their own, so they keep their position relative
    // to it. Their rotated height is not computed.
    for (const auto& rim : ring.iRims) {
        std::vector<CPt2D<T>> hole(rim.size());
        for (size_t i = 0; i < rim.size(); ++i) {
            const CPt3D<T>& p = rim[i];
            hole[i] = CPt2D<T>(T(T(m[0] * p.x + m[1] * p.y) + m[2] * p.z), T(T(m[3] * p.x + m[4] * p.y) + m[5] * p.z));
        }
        out->AddIRim(&hole);
    }
    if (mat)
        for (int i = 0; i < 9; ++i) mat[i] = m[i];
}

template <class T>
CCube<T> BoundingCube(const CPt3D<T>* pts, int n)
{
    CCube<T> b(pts[0], pts[0]);
    for (int i = 1; i < n; ++i) {
        const CPt3D<T>& p = pts[i];
        if (p.x < b.x0) b.x0 = p.x;
        if (p.y < b.y0) b.y0 = p.y;
        if (p.z < b.z0) b.z0 = p.z;
        if (p.x > b.x1) b.x1 = p.x;
        if (p.y > b.y1) b.y1 = p.y;
        if (p.z > b.z1) b.z1 = p.z;
    }
    return b;
}

template <class T>
double Length(const CPt3D<T>* pts, int n, bool closed)
{
    // This also keeps pts[0] from being read when there are no points. Two points closed count
    // their segment twice: (0,0,0) and (3,4,0) give 5 open and 10 closed.
    if (n < 2) return 0;
    double sum = 0;
    for (int i = 1; i < n; ++i) sum += Distance(pts[i - 1], pts[i]);
    if (closed) sum += Distance(pts[n - 1], pts[0]);
    return sum;
}

template <class T>
CKDNode<T, 3>* ConstructKDTree(const CPt3D<T>* pts, int n)
{
    std::vector<SIdPt<T, 3>> records(static_cast<size_t>(n));
    // Must come before the build, whose last index is inclusive and would be -1 here.
    if (n == 0) return nullptr;
    for (int i = 0; i < n; ++i) {
        records[size_t(i)].id = i;
        pts[i].GetCoord(records[size_t(i)].pt);
    }
    return CKDNode<T, 3>::ConstructKDTree(nullptr, records, 0, n - 1, 0);
}

// Partition is defined in another source file, so these lines do not instantiate it; it has its
// own instantiations there.
template class CRing3D<float>;
template class CRing3D<double>;
template void RotateToXY<float>(const CRing3D<float>&, CRing2D<float>*, float*, float*);
template void RotateToXY<double>(const CRing3D<double>&, CRing2D<double>*, double*, double*);
template CCube<float> BoundingCube<float>(const CPt3D<float>*, int);
template CCube<double> BoundingCube<double>(const CPt3D<double>*, int);
template double Length<float>(const CPt3D<float>*, int, bool);
template double Length<double>(const CPt3D<double>*, int, bool);
template CKDNode<float, 3>* ConstructKDTree<float>(const CPt3D<float>*, int);
template CKDNode<double, 3>* ConstructKDTree<double>(const CPt3D<double>*, int);

}  // namespace QOR
