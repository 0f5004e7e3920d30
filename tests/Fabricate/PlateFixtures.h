#pragma once
// Small polygon fixtures and checks shared by the plate generator tests.
#include <vector>

#include "Fabricate/PolyMesh.h"
#include "Geom2D/Intersection.h"
#include "Mesh/Hull3D.h"

namespace PlateFixtures {

using Pt = QOR::CPt3D<float>;
using Ring = QOR::CRing3D<float>;

// Six squares of an axis-aligned cube from the origin to (s, s, s), each counter-clockwise
// seen from outside (outward Newell normals).
inline std::vector<Ring> Cube(float s)
{
    const std::vector<std::vector<Pt>> faces = {
        {{0, 0, 0}, {0, s, 0}, {s, s, 0}, {s, 0, 0}},   // -z
        {{0, 0, s}, {s, 0, s}, {s, s, s}, {0, s, s}},   // +z
        {{0, 0, 0}, {s, 0, 0}, {s, 0, s}, {0, 0, s}},   // -y
        {{0, s, 0}, {0, s, s}, {s, s, s}, {s, s, 0}},   // +y
        {{0, 0, 0}, {0, 0, s}, {0, s, s}, {0, s, 0}},   // -x
        {{s, 0, 0}, {s, s, 0}, {s, s, s}, {s, 0, s}},   // +x
    };
    std::vector<Ring> rings;
    for (const auto& f : faces) rings.emplace_back(f);
    return rings;
}

// A rim is a closed simple polygon: more than two corners, no zero-length side, and no two
// sides that are not neighbours touch.
inline bool ClosedAndSimple(const std::vector<Pt>& rim)
{
    const int n = int(rim.size());
    if (n < 3) return false;
    for (int i = 0; i < n; ++i)
        if (rim[size_t(i)] == rim[size_t((i + 1) % n)]) return false;
    std::vector<QOR::CPt2D<float>> q;
    QOR::ProjectToPlane(rim.data(), n, &q);
    for (int i = 0; i < n; ++i)
        for (int j = i + 2; j < n; ++j) {
            if (i == 0 && j == n - 1) continue;
            const QOR::CLine2D<float> a(q[size_t(i)], q[size_t((i + 1) % n)]), b(q[size_t(j)], q[size_t((j + 1) % n)]);
            if (QOR::ClassifySegSeg(a, b) != 0) return false;
        }
    return true;
}

}  // namespace PlateFixtures
