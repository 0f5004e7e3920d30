#pragma once
// Crossings of segments and lines with vertex arrays and regions, crossings of two arrays,
// and containment of segments, polylines and rectangles in polygons and regions.
//
// A vertex array is a pointer and a count with a closed flag: edge k runs from vertex k to
// k + 1; a closed array also has edge n - 1 back to vertex 0 (a closed array of one vertex has
// no edge). Reported edge indices are these k.
//
// The vertex rule: a contact exactly at vertex V_k (the start of edge k) counts only when the
// array passes from one side of the crossing line to the other there: the nearest earlier
// vertex off the line and the end vertex of edge k lie strictly on opposite sides. So a vertex
// that only touches the line is no crossing, a run along the line counts once where the array
// leaves it to the other side, and the end vertices of an open array are never recorded.
// Crossings of a segment at its own end points do not count either.
#include "Geom2D/Intersection.h"
#include "Geom2D/Ring2D.h"

#include <type_traits>
#include <vector>

namespace QOR {

// The vertex rule at vertex k of the array against the line a x + b y = c (side value
// a x + b y - c) or against the line through s0 -> s1 (side value (W - s0) x (s1 - s0)).
template <class T>
bool VertexCrossesLine(const CPt2D<T>* pts, int n, bool closed, int k, double a, double b, double c);
template <class T>
bool VertexCrossesSeg(const CPt2D<T>* pts, int n, bool closed, int k, const CPt2D<T>& s0, const CPt2D<T>& s1);

// The segment-pair code of the crossing tests, with the contact point in p for positive codes:
// Intersect for double, IntsecSegSeg for float.
template <class T>
int SegContact(const CLine2D<T>& s1, const CLine2D<T>& s2, CPt2D<T>* p)
{
    if constexpr (std::is_same_v<T, double>)
        return Intersect(s1, s2, p);
    else
        return IntsecSegSeg(s1, s2, p);
}

// Edge i of A against edge j of B by the rules of IntsecPyPy: true, with the point in q, when the
// edges cross, or when they meet at a vertex and both arrays pass through each other there.
// T = float, double.
template <class T>
bool EdgesCross(const CPt2D<T>* A, int nA, bool closedA, int i, const CPt2D<T>* B, int nB, bool closedB, int j,
                CPt2D<T>* q);

// Crossings of the segment (or line) with the array in edge order; out and edges are cleared
// first, edges may be null. Returns their number. T = float, double.
template <class T>
int IntsecLnPy(const CLine2D<T>& s, const CPt2D<T>* pts, int n, bool closed, std::vector<CPt2D<T>>* out,
               std::vector<int>* edges);
template <class T>
int IntsecLnPy(double a, double b, double c, const CPt2D<T>* pts, int n, bool closed,
               std::vector<CPt2D<T>>* out, std::vector<int>* edges);

// The k-th crossing: k > 0 counted from edge 0, k < 0 from the last edge backwards. False,
// p and edge unchanged, for k = 0 or fewer crossings; edge may be null. Allocation-free.
// Segment form T = float, double; line form T = double.
template <class T>
bool IntsecLnPy(const CLine2D<T>& s, const CPt2D<T>* pts, int n, bool closed, int k, CPt2D<T>* p, int* edge);
template <class T>
bool IntsecLnPy(double a, double b, double c, const CPt2D<T>* pts, int n, bool closed, int k, CPt2D<T>* p,
                int* edge);

// Crossings of a segment or a line with every rim of a region: the outer rim first, then each
// non-empty hole; rim-and-edge pairs (x = rim, -1 for the outer rim and k for hole k; y = edge)
// run parallel to the points. An empty outer rim gives no crossings at all. Outputs are cleared
// first and may be null. Not sorted along the line. T = float (segment), float and double (line).
template <class T>
int IntsecLnRg(const CLine2D<T>& s, const CRing2D<T>& region, std::vector<CPt2D<T>>* out,
               std::vector<CPt2D<int>>* rimEdge);
template <class T>
int IntsecLnRg(double a, double b, double c, const CRing2D<T>& region, std::vector<CPt2D<T>>* out,
               std::vector<CPt2D<int>>* rimEdge);
// The same as crossing records (ring 0).
template <class T>
int IntsecLnRg(const CRing2D<T>& region, std::vector<SIntsec<T>>* out, double a, double b, double c);

// Every crossing of polyline A with polyline B, in the order of A's edges and then B's, with
// the edge indices on both; each output is optional. A contact at a vertex counts when both
// arrays pass through each other there. T = float, double.
template <class T>
int IntsecPyPy(const CPt2D<T>* A, int nA, bool closedA, const CPt2D<T>* B, int nB, bool closedB,
               std::vector<CPt2D<T>>* out, std::vector<int>* edgesA, std::vector<int>* edgesB);

// Segment in polygon: 0 outside, 1 inside, 2 it crosses the outline or joins inside and
// outside, 3 both ends on the outline without a crossing. T = float, double.
template <class T>
int LineInPolygon(const CLine2D<T>& s, const CPt2D<T>* poly, int n);

// Polyline in polygon: 1 when some edge lies inside and none outside or crossing, 2 when an
// edge crosses or edges lie on both sides, 0 otherwise. T = float, double.
template <class T>
int PolyInPolygon(const CPt2D<T>* pts, int n, bool closed, const CPt2D<T>* poly, int m);

// Rectangle (closed, edges as stored) in polygon: 0 disjoint, 1 inside, 2 overlapping,
// 3 the polygon lies inside the rectangle. T = float, double.
template <class T>
int RectInPolygon(const CRect<T>& r, const CPt2D<T>* poly, int n);

// The codes of LineInPolygon and RectInPolygon against all rims of a region; RectInRing also
// answers 4: inside the region but holding a whole hole. T = float.
template <class T>
int LineInRing(const CLine2D<T>& s, const CRing2D<T>& region);
template <class T>
int RectInRing(const CRect<T>& r, const CRing2D<T>& region);

}  // namespace QOR
