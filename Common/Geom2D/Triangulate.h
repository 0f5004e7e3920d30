#pragma once
// Ear clipping of simple polygons, triangle bands between two polylines, and the grouping of
// closed loops into regions with holes by nesting depth.
#include "Geom2D/Ring2D.h"

#include <map>
#include <vector>

namespace QOR {

// Ear clipping of one polygon (an outline with holes joined by bridges that run twice is fine).
// Triangles are index triples (previous, ear, next) in the polygon's own turning direction;
// short-sided ears go first, slivers (an apex within 2^-14 of the largest coordinate's size of
// the ear's longest side) last, the fattest of them first; then the diagonals of slivers and of
// needles (a smallest angle below 2^-14, as a fan from a corner beside a straight run of the rim
// gives) are turned where that makes them fatter. Duplicate vertices are dropped and zero-width
// spikes skipped. A simple polygon of n vertices gives n - 2 triangles; a
// self-touching one may stop early.
// 0 for fewer than 3 vertices or zero area. T = float, double.
template <class T>
int TriangulatePolygon(const CPt2D<T>* pts, int n, std::vector<int>* tris);
// The same with the triangles' points, three per triangle.
template <class T>
int TriangulatePolygon(const CPt2D<T>* pts, int n, std::vector<CPt2D<T>>* tris);

// The previous live vertex before i (live = non-zero flag), walking backwards cyclically;
// false when the walk comes back to i.
bool FindPreNeighbour(const char* live, int n, int i, int* prev);
// The previous and next live vertices of i; true when they differ.
bool FindNeighbour(const char* live, int n, int i, int* prev, int* next);
// Removes the first entry, in key order, whose value is i.
void RemovePos(std::multimap<double, int>* queue, int i);

// Triangles between polyline A (indices 0 .. nA - 1) and polyline B (nA .. nA + nB - 1), both
// running the same way: each vertex of A is matched to its nearest vertex of B, and every edge
// of A is fanned to the B vertices between its ends' matches. T = float, double.
template <class T>
int TriangulateBand(const CPt2D<T>* A, int nA, const CPt2D<T>* B, int nB, bool closed, std::vector<int>* tris);

// Groups closed loops into regions by nesting depth: even depths are outer rims, odd depths the
// holes of the first region one level up that contains them; an island in a hole is a region
// of its own. Only loops whose flag is true can contain others. Taken loops are left empty.
// loopLists (may be null) receives the loop indices of every region. Mismatched sizes give no
// regions. With a budget, the nesting tests spend it, counted in candidate pairs and in the
// edges and vertices of the outer loop looked at: an outer loop of m vertices costs 12 m for a
// pair's box test, and m to locate each vertex of the inner loop and to test each of its edges
// for a crossing; from 16 vertices on, an index of its edges (CPolygonIndex) is built once and
// each test looks only at the edges near it. Copies of a loop (vertex for vertex, with the same
// flag) are tested once. When the budget would run out, nothing is formed, the loops are left
// as they were and the result is false. T = float, double.
template <class T>
bool GenerateRing(std::vector<std::vector<CPt2D<T>>>* loops, const std::vector<bool>& flags,
                  std::vector<CRing2D<T>>* regions, std::vector<std::vector<int>>* loopLists,
                  double* budget = nullptr);

}  // namespace QOR
