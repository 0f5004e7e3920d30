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
bool GetMinPath(const CMesh<float>& mesh, const CPt3D<float>& normal, const std::vector<double>& quality,
                const std::vector<CPt3D<float>>& contour, const std::vector<int>& edges,
                std::vector<CPt3D<float>>* seam, std::vector<int>* faces);

// Smooths a column per row (n rows) by n / 30 + 1 passes of a 3-wide mean; a cyclic path pulls
// its two ends towards each other after every pass.
void SmoothPath(const std::vector<int>& path, int n, bool cyclic, std::vector<double>* smoothed);

// Which of the two faces holds the point, tested along each face's normal: f1 or f2 when only
// that one does, -1 when both or neither do.
int WhichFace(const CMesh<float>& mesh, CPt3D<float> point, int f1, int f2);

// Removes short detours between jumps (steps longer than three times the mean step, lists of at
// least 10 points), merges runs of one face into their mean point and joins equal end faces.
void FilterPath(std::vector<CPt3D<float>>* points, std::vector<int>* faces);

// Lays the path on mesh edges: each step is traced across the faces between its two faces in the
// plane through the step nearest to the cut plane, and the chain is closed. False when a step or
// the closing cannot be traced or loops remain.
bool PathToEdge(const CMesh<float>& mesh, const CPt3D<float>& normal, std::vector<CPt3D<float>>* points,
                std::vector<int>* faces);

// Traces the plane through start (normal planeNormal) from fromFace across the mesh until one of
// its branches (one per crossed side of fromFace) enters toFace; appends that branch's crossing
// points, each with the face left through it. False when no branch arrives, or, with close, when
// a branch runs onto an open side. end is not used.
bool IntsecSegment(const CMesh<float>& mesh, const CPt3D<float>& planeNormal, const CPt3D<float>& start,
                   const CPt3D<float>& end, int fromFace, int toFace, bool close, std::vector<CPt3D<float>>* points,
                   std::vector<int>* faces);

// Removes back-and-forth visits and loops of a closed seam: where the chain passes a face twice,
// the shorter of the two cycles through that face is cut off there. True when no face repeats
// and at least three steps remain.
bool RemoveRedundantFace(const CMesh<float>& mesh, const CPt3D<float>& normal, std::vector<CPt3D<float>>* points,
                         std::vector<int>* faces);

// Sides of the vertices against the seams: +1 on the side the normal points to, -1 on the other,
// 0 on a seam, grown from the seams' faces through the mesh. Parts of the mesh that no seam
// reaches take the side of their centroid against the plane through point (-1 on the plane).
// False, with a message, when memory runs out.
bool SplitVtx_QG(const CMesh<float>& mesh, const CPt3D<float>& normal, const CPt3D<float>& point,
                 const std::vector<std::vector<CPt3D<float>>>& seams, const std::vector<std::vector<int>>& seamFaces,
                 std::vector<char>* sides);

// Writes a seam as figure command text to the standard output, for inspection.
void PrintPath(const CMesh<float>& mesh, const std::vector<CPt3D<float>>& points, const std::vector<int>& faces);

// The point at a signed height along a polyline of n points, heights measured along direction
// from point 0, walking forward for heights >= 0 and backward (from the closing step) below 0.
// Returns the index of the segment holding it, -1 when the height is never reached.
int PointAlongSection(double height, const CPt3D<float>* points, int n, const CPt3D<float>& direction,
                      CPt3D<float>* point);

}  // namespace QOR
