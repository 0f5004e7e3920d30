#pragma once
// Small meshes made by the tests themselves, as triangle lists of nine floats per triangle.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Foundation/TempFiles.h"
#include "Mesh/Cube.h"
#include "Mesh/Pt3D.h"
#include "Mesh/TriMesh.h"

namespace MeshFixtures {

// Two meshes alike bit for bit: vertices (positions and colours), faces, edge records, the
// vertices' face lists, box and flags.
template <class T>
bool IdenticalMeshes(const QOR::CMesh<T>& a, const QOR::CMesh<T>& b)
{
    auto same = [](const auto& x, const auto& y) {
        return x.size() == y.size() && (x.empty() || std::memcmp(x.data(), y.data(), x.size() * sizeof(x[0])) == 0);
    };
    if (a.vertices.size() != b.vertices.size()) return false;
    for (size_t i = 0; i < a.vertices.size(); ++i)
        if (std::memcmp(&a.vertices[i].pos, &b.vertices[i].pos, sizeof(a.vertices[i].pos)) != 0 ||
            !(a.vertices[i].color == b.vertices[i].color))
            return false;
    return same(a.faces, b.faces) && same(a.edges, b.edges) && same(a.vertexFaceStart, b.vertexFaceStart) &&
           same(a.vertexFaces, b.vertexFaces) && std::memcmp(&a.box, &b.box, sizeof(a.box)) == 0 &&
           a.normalOutward == b.normalOutward && a.hasColor == b.hasColor && a.connType == b.connType;
}

// The point R p + T, R a 3 x 3 matrix stored row by row: a known motion for the cloud tests.
inline QOR::CPt3D<float> Move(const float* R, const float* T, const QOR::CPt3D<float>& p)
{
    return QOR::CPt3D<float>(R[0] * p.x + R[1] * p.y + R[2] * p.z + T[0], R[3] * p.x + R[4] * p.y + R[5] * p.z + T[1],
                             R[6] * p.x + R[7] * p.y + R[8] * p.z + T[2]);
}

// The 12 triangles of the box surface, wound outward.
inline std::vector<float> Box(float x0, float y0, float z0, float x1, float y1, float z1)
{
    std::vector<float> t(108);
    QOR::CCube<float>(x0, y0, z0, x1, y1, z1).GetTri(t.data());
    return t;
}

inline std::vector<float> Tetrahedron()
{
    const float p[4][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const int f[4][3] = {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}};
    std::vector<float> t;
    for (const auto& tri : f)
        for (int k : tri) t.insert(t.end(), p[k], p[k] + 3);
    return t;
}

// A closed torus about the z axis, nu x nv quads split into outward triangles.
inline std::vector<float> Torus(int nu, int nv, double R = 3, double r = 1)
{
    auto point = [&](int i, int j) {
        const double u = 2 * M_PI * (i % nu) / nu, v = 2 * M_PI * (j % nv) / nv;
        return std::vector<float>{float((R + r * std::cos(v)) * std::cos(u)), float((R + r * std::cos(v)) * std::sin(u)),
                                  float(r * std::sin(v))};
    };
    std::vector<float> t;
    auto add = [&](const std::vector<float>& a, const std::vector<float>& b, const std::vector<float>& c) {
        t.insert(t.end(), a.begin(), a.end());
        t.insert(t.end(), b.begin(), b.end());
        t.insert(t.end(), c.begin(), c.end());
    };
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) {
            add(point(i, j), point(i + 1, j), point(i + 1, j + 1));
            add(point(i, j), point(i + 1, j + 1), point(i, j + 1));
        }
    return t;
}

// A closed UV sphere of radius r about the origin, wound outward: nu meridians and nv - 1 rings
// of quads between the poles, 2 nu (nv - 1) triangles.
inline std::vector<float> Sphere(int nu, int nv, double r = 1)
{
    auto point = [&](int i, int j) {
        const double u = 2 * M_PI * (i % nu) / nu, v = M_PI * j / nv;
        if (j == 0) return std::vector<float>{0.0f, 0.0f, float(-r)};
        if (j == nv) return std::vector<float>{0.0f, 0.0f, float(r)};
        return std::vector<float>{float(r * std::sin(v) * std::cos(u)), float(r * std::sin(v) * std::sin(u)),
                                  float(-r * std::cos(v))};
    };
    std::vector<float> t;
    auto add = [&](const std::vector<float>& a, const std::vector<float>& b, const std::vector<float>& c) {
        t.insert(t.end(), a.begin(), a.end());
        t.insert(t.end(), b.begin(), b.end());
        t.insert(t.end(), c.begin(), c.end());
    };
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) {
            if (j > 0) add(point(i, j), point(i + 1, j), point(i + 1, j + 1));
            if (j + 1 < nv) add(point(i, j), point(i + 1, j + 1), point(i, j + 1));
        }
    return t;
}

// An open n x n grid of unit squares in the plane z = 0 (normals up), or y = 0 when vertical.
inline std::vector<float> Sheet(int n, bool vertical = false)
{
    std::vector<float> t;
    auto put = [&](float a, float b) {
        if (vertical) t.insert(t.end(), {a, 0.0f, b});
        else t.insert(t.end(), {a, b, 0.0f});
    };
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const float a = float(i), b = float(j);
            put(a, b); put(a + 1, b); put(a + 1, b + 1);
            put(a, b); put(a + 1, b + 1); put(a, b + 1);
        }
    return t;
}

inline std::vector<float> Reversed(std::vector<float> t)
{
    for (size_t i = 0; i + 8 < t.size(); i += 9)
        for (int k = 0; k < 3; ++k) std::swap(t[i + k], t[i + 6 + k]);
    return t;
}

// Every face twice, as game models hold their plates.
inline std::vector<float> Twice(std::vector<float> t)
{
    const std::vector<float> copy = t;
    t.insert(t.end(), copy.begin(), copy.end());
    return t;
}

// A box and a fin beside it of one triangle drawn on both sides, a shell of no volume as Repair
// closes a loose sheet: the box alone, the fin alone and the two together.
struct SBoxAndFin {
    std::vector<float> box = Box(0, 0, 0, 20, 60, 100);
    std::vector<float> fin = {30, 0, 10, 30, 60, 10, 30, 0, 90, 30, 0, 10, 30, 0, 90, 30, 60, 10};
    std::vector<float> both = Joined(box, fin);

    static std::vector<float> Joined(std::vector<float> a, const std::vector<float>& b)
    {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }
};

// The test program's own scratch folder, removed when the program ends; files in it carry the
// prefix "wexlo_mesh_" that the OBJ fixtures name in their mtllib and map lines.
inline const QOR::Test::TempFolder& Scratch()
{
    static const QOR::Test::TempFolder folder("wexlo-mesh");
    return folder;
}

// The folder with a trailing separator.
inline std::wstring TempFolder() { return Scratch().Wide(L""); }

inline std::wstring TempPath(const char* name) { return Scratch().WPath(std::string("wexlo_mesh_") + name); }

}  // namespace MeshFixtures
