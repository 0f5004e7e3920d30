#pragma once
// A closed polygon (a vertex array whose closing edge is implied) prepared for many containment
// and crossing queries: each query looks only at the edges near it, and answers as the plain
// tests of Polygon.h and Crossing.h answer over every edge.
#include "Geom2D/Line2D.h"
#include "Geom2D/Rect.h"

#include <cstdint>
#include <vector>

namespace QOR {

template <class T>
class CPolygonIndex {
public:
    // The polygon stays the caller's and must outlive the index. Building looks at every edge
    // a few times and keeps a few integers per edge.
    CPolygonIndex(const CPt2D<T>* pts, int n);

    // PointInPolygon(p, pts, n): only the edges that meet p's row of the polygon's box, and the
    // vertices in it, are looked at.
    int PtIn(const CPt2D<T>& p) const;
    // Whether IntsecLnPy(s, pts, n, true, 1, ...) finds a crossing: only the edges in the cells
    // of the polygon's box that the segment's box meets are tested, with that test's own rules.
    // An edge whose box lies apart from the segment's cannot cross it; only rounding in the
    // signs of nearly collinear edges far apart could make the plain test say otherwise.
    bool Crosses(const CLine2D<T>& s) const;
    // LineInPolygon and RectInPolygon through the two above.
    int LineIn(const CLine2D<T>& s) const;
    int RectIn(const CRect<T>& r) const;

    // Edges and vertices looked at since the last call (the work the queries cost), building
    // included.
    double TakeWork() const;

private:
    // The rows hold edge k as PointInPolygon walks it, from vertex k - 1 (the last one for
    // k = 0) to vertex k; the cells as IntsecLnPy does, from vertex k to vertex k + 1 (the
    // first one for the last k).
    const CPt2D<T>* m_pts;
    int m_n;
    CRect<T> m_box;
    // Rows of the box in y: the edges that are not level, registered in each row they span
    // (those spanning many, or not finite, are always looked at), and the vertices by row.
    double m_y0 = 0, m_sy = 0;
    int m_rows = 1;
    std::vector<int> m_rowFirst, m_rowEdges, m_rowVertexFirst, m_rowVertices, m_rowAlways;
    // Cells of the box: every edge, registered in the cells its box covers.
    double m_x0 = 0, m_cy0 = 0, m_cx = 0, m_cyScale = 0;
    int m_nx = 1, m_ny = 1;
    std::vector<int> m_cellFirst, m_cellEdges, m_cellAlways;
    // The query that last looked at each edge, so a segment over many cells tests it once.
    mutable std::vector<uint32_t> m_seen;
    mutable uint32_t m_query = 0;
    mutable double m_work = 0;
};

}  // namespace QOR
