#include "Solids/RepairedShapes.h"

#include <cmath>

#include "Fabricate/MeshSeparate.h"
#include "Mesh/TriMesh.h"

namespace solids {

namespace {

void RPut(std::vector<float>* t, const float* a, const float* b, const float* c)
{
    t->insert(t->end(), {a[0], a[1], a[2], b[0], b[1], b[2], c[0], c[1], c[2]});
}

// A box x0..x1 by y0..y1 by z0..z1 wound outward (or inward), each face k x k quads, every corner
// moved by a hair that depends on its place: the tiny coordinates a converted model keeps near
// the origin where its values should be 0 or equal.
std::vector<float> RCellBox(const float* lo, const float* hi, int k, bool inward)
{
    std::vector<float> t;
    // The hair by which a coordinate (dimension d) of the corner at grid place g moves.
    auto jitter = [](float v, const int* g, int d) {
        const unsigned h = unsigned(g[0]) * 73856093u ^ unsigned(g[1]) * 19349663u ^ unsigned(g[2]) * 83492791u ^
                           unsigned(d) * 2654435761u;
        return v + float(int(h % 5u) - 2) * 3e-8f;
    };
    for (int axis = 0; axis < 3; ++axis)
        for (int side = 0; side < 2; ++side) {
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            for (int i = 0; i < k; ++i)
                for (int j = 0; j < k; ++j) {
                    float q[4][3];
                    const int di[4] = {0, 1, 1, 0}, dj[4] = {0, 0, 1, 1};
                    for (int c = 0; c < 4; ++c) {
                        int g[3];
                        g[axis] = side * k;
                        g[u] = i + di[c];
                        g[v] = j + dj[c];
                        for (int d = 0; d < 3; ++d)
                            q[c][d] = jitter(lo[d] + (hi[d] - lo[d]) * float(g[d]) / float(k), g, d);
                    }
                    // u x v points along +axis: the far side keeps the order, the near one turns it.
                    const bool out = (side == 1) != inward;
                    if (out) {
                        RPut(&t, q[0], q[1], q[2]);
                        RPut(&t, q[0], q[2], q[3]);
                    } else {
                        RPut(&t, q[0], q[2], q[1]);
                        RPut(&t, q[0], q[3], q[2]);
                    }
                }
        }
    return t;
}

// Two triangles back to back over the quad a b c d: a sheet closed by Repair.
void RFin(std::vector<float>* t, const float* a, const float* b, const float* c, const float* d)
{
    RPut(t, a, b, c);
    RPut(t, a, c, d);
    RPut(t, a, c, b);
    RPut(t, a, d, c);
}

// The model as a maker repairs it: Mesh > Repair when it is not closed, turned outward when its
// volume came out negative.
std::vector<float> RRepaired(const std::vector<float>& soup)
{
    QOR::CMesh<float> mesh;
    if (!mesh.SetMesh(soup.data(), int(soup.size()), nullptr))
        return {};
    if (!QOR::SurfaceClosed(mesh))
        QOR::Repair(&mesh);
    if (mesh.Volume() < 0)
        mesh.Reverse();
    std::vector<float> out;
    mesh.GetCoord(&out, nullptr);
    return out;
}

}  // namespace

std::vector<float> HeightFieldSurface(int n, float cell, float rim, float amplitude, bool wave)
{
    const double pi = 3.141592653589793;
    auto height = [&](int i, int j) {
        if (i == 0 || j == 0 || i == n || j == n)
            return rim;
        const double u = double(i) / n, v = double(j) / n;
        if (wave)
            return float(rim + amplitude * std::sin(2 * pi * u) * std::sin(pi * v));
        const unsigned h = unsigned(i) * 73856093u ^ unsigned(j) * 19349663u;
        const double grain = 0.1 * double((h ^ (h >> 13)) % 97u) / 97.0;
        return float(rim + amplitude * (0.2 + 16 * u * (1 - u) * v * (1 - v) + grain));
    };
    std::vector<float> t;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const float p[4][3] = {{cell * float(i), cell * float(j), height(i, j)},
                                   {cell * float(i + 1), cell * float(j), height(i + 1, j)},
                                   {cell * float(i + 1), cell * float(j + 1), height(i + 1, j + 1)},
                                   {cell * float(i), cell * float(j + 1), height(i, j + 1)}};
            RPut(&t, p[0], p[1], p[2]);
            RPut(&t, p[0], p[2], p[3]);
        }
    return t;
}

std::vector<float> PlaneOfShells()
{
    std::vector<float> t;
    auto add = [&t](const std::vector<float>& more) { t.insert(t.end(), more.begin(), more.end()); };
    const float fuselage[2][3] = {{-40, -5, -5}, {40, 5, 5}};
    const float wing[2][3] = {{-10, -50, -1}, {10, 50, 1}};
    const float tailLeft[2][3] = {{30, -20, 4}, {38, -6, 5.5f}};
    const float tailRight[2][3] = {{30, 6, 4}, {38, 20, 5.5f}};
    add(RCellBox(fuselage[0], fuselage[1], 4, false));
    add(RCellBox(wing[0], wing[1], 3, false));
    add(RCellBox(tailLeft[0], tailLeft[1], 1, false));
    // The other tailplane mirrored without turning its faces: wound inward.
    add(RCellBox(tailRight[0], tailRight[1], 1, true));
    // A fin standing in the fuselage's top and two standing apart.
    const float f0[4][3] = {{28, 0, 3}, {38, 0, 3}, {38, 0, 14}, {33, 0, 14}};
    const float f1[4][3] = {{-30, 30, -3}, {-20, 30, -3}, {-20, 30, 3}, {-30, 30, 3}};
    const float f2[4][3] = {{-30, -30, 0}, {-20, -30, 0}, {-20, -22, 0}, {-30, -22, 0}};
    RFin(&t, f0[0], f0[1], f0[2], f0[3]);
    RFin(&t, f1[0], f1[1], f1[2], f1[3]);
    RFin(&t, f2[0], f2[1], f2[2], f2[3]);
    return t;
}

const std::vector<SRealShape>& RepairedShapes()
{
    static const std::vector<SRealShape> shapes = {
        {"repaired wavy terrain", RRepaired(HeightFieldSurface(20, 3, 10, 6, true)), EInput::Open},
        {"repaired dome terrain", RRepaired(HeightFieldSurface(20, 3, 4, 20, false)), EInput::Closed},
        {"plane of shells", RRepaired(PlaneOfShells()), EInput::Watertight},
    };
    return shapes;
}

}  // namespace solids
