#pragma once
// Shared checks and small solids of the mesh-cutting tests.
#include <vector>

#include "Mesh/MeshFixtures.h"
#include "Mesh/TriMesh.h"

namespace CutFixtures {

using QOR::CMesh;

// Every side of every face has a twin: the mesh is closed.
inline bool Closed(const CMesh<float>& m)
{
    if (m.faces.empty()) return false;
    for (const auto& e : m.edges)
        if (!e.adjFace) return false;
    return true;
}

inline CMesh<float> MeshOf(const std::vector<float>& soup)
{
    CMesh<float> m;
    m.SetMesh(soup.data(), int(soup.size()), nullptr);
    return m;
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

}  // namespace CutFixtures
