#pragma once
// The natural seam of a cut: instead of the plane itself, a closed chain of points on mesh edges
// that follows low vertex quality (CMesh::CalcVertexQuality) within a band of about a tenth of
// the model's extent around the plane, and the side of every vertex against such seams.
//
// A seam is a list of points and a list of faces: face k holds the step from point k to point
// k + 1; a closed seam repeats its first point at the end (one point more than faces).
#include <vector>

#include "Mesh/TriMesh.h"

namespace QOR {

// The seam near the plane contour (points on the edges listed in edges) of the cut with the
// given normal. False, outputs empty, when the contour has fewer than 3 points, no cross-section
// can be used or the seam cannot be laid on mesh edges.
template <class T>
bool GetMinPath(const CMesh<T>& mesh, const CPt3D<T>& normal, const std::vector<double>& quality,
                const std::vector<CPt3D<T>>& contour, const std::vector<int>& edges,
                std::vector<CPt3D<T>>* seam, std::vector<int>* faces);

// Smooths a column per row (n rows) by n / 30 + 1 passes of a 3-wide mean; a cyclic path pulls
// its two ends towards each other after every pass.
void SmoothPath(const std::vector<int>& path, int n, bool cyclic, std::vector<double>* smoothed);

// Which of the two faces holds the point, tested along each face's normal: f1 or f2 when only
// that one does, -1 when both or neither do.
template <class T>
int WhichFace(const CMesh<T>& mesh, CPt3D<T> point, int f1, int f2);

// Removes short detours between jumps (steps longer than three times the mean step, lists of at
// least 10 points), merges runs of one face into their mean point and joins equal end faces.
template <class T>
void FilterPath(std::vector<CPt3D<T>>* points, std::vector<int>* faces);

// Lays the path on mesh edges: each step is traced across the faces between its two faces in the
// plane through the step nearest to the cut plane, and the chain is closed. False when a step or
// the closing cannot be traced or loops remain.
template <class T>
bool PathToEdge(const CMesh<T>& mesh, const CPt3D<T>& normal, std::vector<CPt3D<T>>* points,
                std::vector<int>* faces);

// Traces the plane through start (normal planeNormal) from fromFace across the mesh until one of
// its branches (one per crossed side of fromFace) enters toFace; appends that branch's crossing
// points, each with the face left through it. False when no branch arrives, or, with close, when
// a branch runs onto an open side. end is not used.
template <class T>
bool IntsecSegment(const CMesh<T>& mesh, const CPt3D<T>& planeNormal, const CPt3D<T>& start,
                   const CPt3D<T>& end, int fromFace, int toFace, bool close, std::vector<CPt3D<T>>* points,
                   std::vector<int>* faces);

// Removes back-and-forth visits and loops of a closed seam: where the chain passes a face twice,
// the shorter of the two cycles through that face is cut off there. True when no face repeats
// and at least three steps remain.
template <class T>
bool RemoveRedundantFace(const CMesh<T>& mesh, const CPt3D<T>& normal, std::vector<CPt3D<T>>* points,
                         std::vector<int>* faces);

// Sides of the vertices against the seams: +1 on the side the normal points to, -1 on the other,
// 0 on a seam, grown from the seams' faces through the mesh. Parts of the mesh that no seam
// reaches take the side of their centroid against the plane through point (-1 on the plane).
// False, with a message, when memory runs out.
template <class T>
bool SplitVtx_QG(const CMesh<T>& mesh, const CPt3D<T>& normal, const CPt3D<T>& point,
                 const std::vector<std::vector<CPt3D<T>>>& seams, const std::vector<std::vector<int>>& seamFaces,
                 std::vector<char>* sides);

// Writes a seam as figure command text to the standard output, for inspection.
template <class T>
void PrintPath(const CMesh<T>& mesh, const std::vector<CPt3D<T>>& points, const std::vector<int>& faces);

// The point at a signed height along a polyline of n points, heights measured along direction
// from point 0, walking forward for heights >= 0 and backward (from the closing step) below 0.
// Returns the index of the segment holding it, -1 when the height is never reached.
template <class T>
int PointAlongSection(double height, const CPt3D<T>* points, int n, const CPt3D<T>& direction,
                      CPt3D<T>* point);

}  // namespace QOR
