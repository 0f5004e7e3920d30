#pragma once
// Sections of a mesh by a series of planes normal to one axis, as CMesh::IntsecPlane gives them,
// without looking at every edge for every plane: a sweep along the axis keeps the edges whose
// extent holds the current position (a plane normal to the axis crosses or touches no other),
// and each section walks only those. The contours are exactly those of IntsecPlane.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numeric>
#include <vector>

#include "Mesh/TriMesh.h"

namespace QOR {

template <class T>
class CAxisSlicer {
public:
    // The mesh must stay unchanged while the slicer is used. axis: 0 x, 1 y, 2 z.
    CAxisSlicer(const CMesh<T>& mesh, int axis) : m_mesh(mesh), m_axis(axis)
    {
        const size_t m = mesh.edges.size();
        m_lo.resize(m);
        m_hi.resize(m);
        m_visited.assign(m, 0);
        for (size_t k = 0; k < m; ++k) {
            const CPt3D<T>& a = mesh.vertices[mesh.edges[k].From(mesh.faces)].pos;
            const CPt3D<T>& b = mesh.vertices[mesh.edges[k].To(mesh.faces)].pos;
            if (!Finite(a) || !Finite(b)) {
                // Such an edge goes to every plane, as IntsecPlane sees it.
                m_always.push_back(int(k));
                continue;
            }
            m_lo[k] = std::min(Coord(a), Coord(b));
            m_hi[k] = std::max(Coord(a), Coord(b));
            m_byLow.push_back(int(k));
        }
        // The order among equal low ends does not matter: the active list is kept by index.
        std::sort(m_byLow.begin(), m_byLow.end(), [this](int i, int j) { return m_lo[size_t(i)] < m_lo[size_t(j)]; });
    }

    // The section at position p along the axis (IntsecPlane with that normal and point). The
    // sweep is fastest for ascending positions; a smaller one than the last starts it again.
    // byFaces: every contour turned as its faces wind it (TurnSectionByFaces about +axis) instead
    // of all as the first, the closed ones to which the faces give no way left out.
    int Section(T p, std::vector<std::vector<CPt3D<T>>>* contours, bool byFaces = false)
    {
        if (m_started && !(p >= m_last)) {
            m_next = 0;
            m_active.clear();
        }
        m_started = true;
        m_last = p;
        // Edges lying wholly before p leave; those starting at or before p join, in index order.
        m_active.erase(std::remove_if(m_active.begin(), m_active.end(),
                                      [this, p](int k) { return !(m_hi[size_t(k)] >= p); }),
                       m_active.end());
        const size_t old = m_active.size();
        for (; m_next < m_byLow.size() && m_lo[size_t(m_byLow[m_next])] <= p; ++m_next)
            if (m_hi[size_t(m_byLow[m_next])] >= p)
                m_active.push_back(m_byLow[m_next]);
        std::sort(m_active.begin() + std::ptrdiff_t(old), m_active.end());
        std::inplace_merge(m_active.begin(), m_active.begin() + std::ptrdiff_t(old), m_active.end());
        const std::vector<int>* list = &m_active;
        if (!m_always.empty()) {
            m_candidates.clear();
            std::merge(m_active.begin(), m_active.end(), m_always.begin(), m_always.end(),
                       std::back_inserter(m_candidates));
            list = &m_candidates;
        }
        CPt3D<T> normal(0, 0, 0), point(0, 0, 0);
        (m_axis == 0 ? normal.x : (m_axis == 1 ? normal.y : normal.z)) = 1;
        (m_axis == 0 ? point.x : (m_axis == 1 ? point.y : point.z)) = p;
        if (!byFaces)
            return m_mesh.IntsecPlane(normal, point, *list, &m_visited, contours, nullptr, nullptr);
        m_mesh.IntsecPlane(normal, point, *list, &m_visited, contours, nullptr, &m_faceIds);
        m_mesh.TurnSectionByFaces(normal, contours, &m_faceIds);
        contours->erase(std::remove_if(contours->begin(), contours->end(),
                                       [](const std::vector<CPt3D<T>>& c) { return c.empty(); }),
                        contours->end());
        return int(contours->size());
    }

private:
    static bool Finite(const CPt3D<T>& v)
    {
        return std::isfinite(double(v.x)) && std::isfinite(double(v.y)) && std::isfinite(double(v.z));
    }
    T Coord(const CPt3D<T>& v) const { return m_axis == 0 ? v.x : (m_axis == 1 ? v.y : v.z); }

    const CMesh<T>& m_mesh;
    int m_axis;
    std::vector<T> m_lo, m_hi;
    std::vector<int> m_byLow;       // finite edges by their low end along the axis
    std::vector<int> m_always;      // edges with a coordinate that is not finite, ascending
    std::vector<int> m_active;      // edges whose extent holds the last position, ascending
    std::vector<int> m_candidates;  // m_active with m_always
    std::vector<char> m_visited;
    std::vector<std::vector<int>> m_faceIds;
    size_t m_next = 0;
    bool m_started = false;
    T m_last = 0;
};

}  // namespace QOR
