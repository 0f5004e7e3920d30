#pragma once
// The torus the mesh benchmarks cut: tube radius 10 about a circle of radius 30 in the xy plane,
// nu steps around and nv around the tube, 2 nu nv facets wound outward, about (cx, cy, cz).
#include <cmath>
#include <vector>

#include "Mesh/TriMesh.h"

inline QOR::CMesh<float> BenchTorus(int nu, int nv, double cx = 0, double cy = 0, double cz = 0)
{
    auto at = [&](int i, int j) {
        const double u = 2 * M_PI * (i % nu) / nu, v = 2 * M_PI * (j % nv) / nv;
        return QOR::CPt3D<float>(float(cx + (30 + 10 * std::cos(v)) * std::cos(u)),
                                 float(cy + (30 + 10 * std::cos(v)) * std::sin(u)), float(cz + 10 * std::sin(v)));
    };
    std::vector<float> tri;
    tri.reserve(size_t(nu) * size_t(nv) * 18);
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) {
            const QOR::CPt3D<float> q[6] = {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j), at(i + 1, j + 1), at(i, j + 1)};
            for (const QOR::CPt3D<float>& p : q) tri.insert(tri.end(), {p.x, p.y, p.z});
        }
    QOR::CMesh<float> m;
    m.SetMesh(tri.data(), int(tri.size()), nullptr);
    return m;
}
