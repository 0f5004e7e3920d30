#pragma once
// Shared checks and small solids of the mesh-cutting tests.
#include <algorithm>
#include <utility>
#include <vector>

#include "Mesh/MeshFixtures.h"
#include "Mesh/TriMesh.h"

namespace CutFixtures {

using QOR::CMesh;

// Every side of every face has a twin: the mesh is closed.
template <class T>
bool Closed(const CMesh<T>& m)
{
    if (m.faces.empty()) return false;
    for (const auto& e : m.edges)
        if (e.IsOpen()) return false;
    return true;
}

// The exact audit of a solid: every directed side of every face occurs once, and so does its
// reverse. A gap, a T-junction, a doubled face or a fin fails it, even where the build paired
// the records (Closed only asks that every record found a partner).
template <class T>
bool ExactlyClosed(const CMesh<T>& m)
{
    if (m.faces.empty()) return false;
    std::vector<std::pair<uint32_t, uint32_t>> sides;
    for (const auto& f : m.faces)
        for (int k = 0; k < 3; ++k) sides.emplace_back(f.vtx[k], f.vtx[(k + 1) % 3]);
    std::sort(sides.begin(), sides.end());
    for (size_t i = 0; i < sides.size(); ++i) {
        if (i + 1 < sides.size() && sides[i + 1] == sides[i]) return false;
        if (!std::binary_search(sides.begin(), sides.end(), std::make_pair(sides[i].second, sides[i].first)))
            return false;
    }
    return true;
}

// The mesh of a float soup, in float or in double coordinates (the same values).
template <class T = float>
CMesh<T> MeshOf(const std::vector<float>& soup)
{
    const std::vector<T> values(soup.begin(), soup.end());
    CMesh<T> m;
    m.SetMesh(values.data(), int(values.size()), nullptr);
    return m;
}

// The enclosed volume with its sign: positive for a closed mesh wound outward.
template <class T>
double SignedVolume(const CMesh<T>& m)
{
    double v = 0;
    for (const auto& f : m.faces) v += QOR::Volume(QOR::CPt3D<T>(), m.Corner(f, 0), m.Corner(f, 1), m.Corner(f, 2));
    return v;
}

template <class T>
double VolumeSum(const std::vector<CMesh<T>>& pieces)
{
    double v = 0;
    for (const auto& p : pieces) v += p.Volume();
    return v;
}

inline std::vector<float> Shifted(std::vector<float> t, float dx, float dy, float dz)
{
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
        t[i] += dx;
        t[i + 1] += dy;
        t[i + 2] += dz;
    }
    return t;
}

inline std::vector<float> Joined(std::vector<float> a, const std::vector<float>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The same mesh with its vertices in reverse order, as a mesh moved or scaled after its build
// may hold them (out of the build's z, y, x order), with its flag and connector settings.
template <class T>
CMesh<T> ReversedVertexOrder(const CMesh<T>& m)
{
    const size_t n = m.vertices.size();
    std::vector<QOR::CPt3D<T>> pts(n);
    for (size_t i = 0; i < n; ++i) pts[n - 1 - i] = m.vertices[i].pos;
    std::vector<QOR::CPt3D<int>> tri;
    for (const auto& f : m.faces)
        tri.emplace_back(int(n - 1 - f.vtx[0]), int(n - 1 - f.vtx[1]), int(n - 1 - f.vtx[2]));
    CMesh<T> r;
    r.SetMesh(pts.data(), int(n), tri.data(), int(tri.size()));
    r.SetNormalOutward(m.normalOutward);
    r.SetConnector(m.connType, m.connShape, m.connSize, m.connParam, m.connLength, m.connGap, m.connCount);
    return r;
}

}  // namespace CutFixtures

#include <cmath>

#include "Geom2D/Triangulate.h"

namespace CutFixtures {

// The polygon (x, z) extruded along y from 0 to depth, wound outward.
inline std::vector<float> Extruded(const std::vector<QOR::CPt2D<float>>& outline, float depth)
{
    std::vector<float> t;
    auto put = [&](float x, float y, float z) { t.insert(t.end(), {x, y, z}); };
    std::vector<int> tris;
    QOR::TriangulatePolygon(outline.data(), int(outline.size()), &tris);
    for (size_t i = 0; i + 2 < tris.size(); i += 3)
        for (int k = 0; k < 3; ++k) {
            const auto& p = outline[size_t(tris[i + size_t(k)])];
            put(p.x, 0, p.y);
        }
    for (size_t i = 0; i + 2 < tris.size(); i += 3)
        for (int k = 2; k >= 0; --k) {
            const auto& p = outline[size_t(tris[i + size_t(k)])];
            put(p.x, depth, p.y);
        }
    for (size_t i = 0; i < outline.size(); ++i) {
        const auto& a = outline[i];
        const auto& b = outline[(i + 1) % outline.size()];
        put(a.x, 0, a.y); put(b.x, depth, b.y); put(b.x, 0, b.y);
        put(a.x, 0, a.y); put(a.x, depth, a.y); put(b.x, depth, b.y);
    }
    // Wind outward whatever the outline's direction.
    double v = 0;
    for (size_t i = 0; i + 8 < t.size(); i += 9)
        v += t[i] * (t[i + 4] * t[i + 8] - t[i + 5] * t[i + 7]) - t[i + 1] * (t[i + 3] * t[i + 8] - t[i + 5] * t[i + 6]) +
             t[i + 2] * (t[i + 3] * t[i + 7] - t[i + 4] * t[i + 6]);
    return v < 0 ? MeshFixtures::Reversed(t) : t;
}

// A U of two arms 1 x 1 wide standing on a bar: the left arm reaches z = 3, the right one
// z = rightTop.
inline std::vector<float> UShape(float rightTop = 3)
{
    return Extruded({{0, 0}, {3, 0}, {3, rightTop}, {2, rightTop}, {2, 1}, {1, 1}, {1, 3}, {0, 3}}, 1);
}

}  // namespace CutFixtures
