/*
 * Splits a 3D region by doing the cutting in 2D: the region is rotated into a horizontal plane,
 * partitioned there, and each piece is rotated back with the inverse matrix at the common height.
 * Rounding in the two rotations would shift the original corners, so a k-d tree over them is used
 * to restore their exact coordinates.
 */
#include <algorithm>
#include <cmath>
#include <memory>

#include "Foundation/MatrixStat.h"
#include "Mesh/Ring3D.h"

namespace QOR {

template <class T>
void CRing3D<T>::Partition(const CSize2D<T>& size, std::vector<CRing3D>* out) const
{
    out->clear();
    CRing2D<T> flat;
    T m[9];
    T height = 0;
    RotateToXY(*this, &flat, m, &height);
    std::vector<CRing2D<T>> pieces;
    flat.Partition(size, &pieces);
    if (pieces.size() < 2) return;
    T inverse[9];
    MatInverse(m, inverse, 3);
    std::vector<CPt3D<T>> corners;
    GetVertices(&corners);
    // The ids in the tree index corners, so that vector must stay unchanged while the tree is in
    // use.
    const std::unique_ptr<CKDNode<T, 3>> tree(ConstructKDTree(corners.data(), int(corners.size())));
    // A piece corner that lies on a corner of the region takes its exact coordinates back.
    auto backToSpace = [&](const std::vector<CPt2D<T>>& rim, T tolerance) {
        std::vector<CPt3D<T>> rim3D(rim.size());
        for (size_t i = 0; i < rim.size(); ++i) {
            const CPt2D<T>& q = rim[i];
            // The 2D point is given the outer rim's mean height as its third coordinate before the
            // inverse is applied.
            const CPt3D<T> p(T(T(inverse[0] * q.x + inverse[1] * q.y) + inverse[2] * height),
                             T(T(inverse[3] * q.x + inverse[4] * q.y) + inverse[5] * height),
                             T(T(inverse[6] * q.x + inverse[7] * q.y) + inverse[8] * height));
            rim3D[i] = p;
            if (!tree) continue;
            T coords[3];
            p.GetCoord(coords);
            const CKDNode<T, 3>* nearest = tree->ClosestNode(coords);
            const CPt3D<T>& c = corners[size_t(nearest->id)];
            // Each axis is compared separately and strictly, so a tolerance of zero restores
            // nothing.
            if (std::fabs(double(p.x) - c.x) < tolerance && std::fabs(double(p.y) - c.y) < tolerance &&
                std::fabs(double(p.z) - c.z) < tolerance)
                rim3D[i] = c;
        }
        return rim3D;
    };
    for (const CRing2D<T>& piece : pieces) {
        const CRect<T> r = piece.BoundingRect();
        // The tolerance scales with the piece, not the whole region: a piece 200 by 50 allows
        // 0.0002 per axis.
        const T tolerance = T(1e-6 * double(std::max(r.Width(), r.Height())));
        std::vector<CPt3D<T>> outer = backToSpace(piece.ORim(), tolerance);
        out->emplace_back();
        out->back().SetRing(&outer);
        for (int h = 0; h < piece.CountIRim(); ++h) {
            std::vector<CPt3D<T>> hole = backToSpace(piece.IRim(h), tolerance);
            out->back().AddIRim(&hole);
        }
    }
}

template void CRing3D<float>::Partition(const CSize2D<float>&, std::vector<CRing3D<float>>*) const;
template void CRing3D<double>::Partition(const CSize2D<double>&, std::vector<CRing3D<double>>*) const;

}  // namespace QOR
