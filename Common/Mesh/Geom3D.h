#pragma once
// Free 3D routines: normals, distances, planes, intersection tests of segments, triangles,
// polygons and boxes, and the inside test of a point against a closed triangle soup.
// Every comparison is exact; no routine has a tolerance.
#include <vector>

#include "Geom2D/Pt2D.h"
#include "Mesh/Line3D.h"

namespace QOR {

// Rotation matrix m = Rx(a) Ry(b) Rz(c) (radians, row-major, applied to column vectors);
// factors whose angle is exactly 0 are left out.
template <class T>
void RotationMat(double a, double b, double c, T* m);

// Signed volume of the tetrahedron a, b, c, d: positive when b - a, c - a, d - a are right-handed.
template <class T>
double Volume(const CPt3D<T>& a, const CPt3D<T>& b, const CPt3D<T>& c, const CPt3D<T>& d);

// Euclidean distance; differences in T, the rest in double.
template <class T>
double Distance(const CPt3D<T>& a, const CPt3D<T>& b);

// Segment-plane test of the segment seg[0]-seg[1] against the plane through p with normal n:
// -2 degenerate, -1 in the plane, 0 no crossing, 1 crossing inside (x written),
// 3 the start on the plane (x = start), 5 the end on the plane (x = end).
template <class T>
int IntsecSegPl(const CPt3D<T>* seg, const CPt3D<T>& n, const CPt3D<T>& p, CPt3D<T>* x);

// Line linePt + t dir against a plane: -2 zero direction or normal, -1 line in the plane,
// 0 parallel, 1 crossing written to out.
template <class T>
int IntsecLnPl(const CPt3D<T>& dir, const CPt3D<T>& linePt, const CPt3D<T>& normal, const CPt3D<T>& planePt,
               CPt3D<T>* out);

// Points at equal arc length along a polyline: the first point and one every step after it;
// a single mean point when step reaches the length; none for a step that is not positive or a
// length that is not finite.
template <class T>
int ResamplePolyline(const CPt3D<T>* pts, int n, bool closed, double step, std::vector<CPt3D<T>>* out);

// Newell's sums over the closed polygon (the first pair is last, first): products in T, sums in
// double; not normalised.
template <class T>
CPt3D<double> NewellNormal(const CPt3D<T>* pts, int n);

// The angle between two vectors, atan2(|a x b|, a . b) in double: 0 .. pi radians, 0 when
// either vector is zero.
template <class T>
double Angle(const CPt3D<T>& a, const CPt3D<T>& b);

// Mean of n >= 1 points, sums in double.
template <class T>
CPt3D<T> Centroid(const CPt3D<T>* pts, int n);

// (b - a) x (c - a), not normalised, products in T.
template <class T>
CPt3D<T> NormalVector(const CPt3D<T>& a, const CPt3D<T>& b, const CPt3D<T>& c);

// Newell's normal of the closed polygon (sums in double) divided by its length; zero when the
// length is 0 or n < 1.
template <class T>
CPt3D<T> NormalVector(const CPt3D<T>* pts, int n);

// True when (b - a) x (c - a) is the zero vector (integer products).
bool Collinear(const CPt3D<int>& a, const CPt3D<int>& b, const CPt3D<int>& c);
// The same for float points, decided exactly in double (coincident points are collinear); false
// when a coordinate difference is not representable in double, which coordinates of comparable
// size never give.
bool Collinear(const CPt3D<float>& a, const CPt3D<float>& b, const CPt3D<float>& c);

// True when the facet a b c (in the order a file holds its corners) reads as one of (next to) no
// area: twice its area as a reader of an STL file computes its normal, (b - a) x (c - a) with
// differences and products in float, is below least. A nearly straight triple whose float cross
// product cancels gets a normal of zero length, and a tool that fixes normals turns its
// neighbours over.
bool FloatAreaBelow(const CPt3D<float>& a, const CPt3D<float>& b, const CPt3D<float>& c, double least);
// True when twice the area of the facet is below least, exactly (float differences and products in
// double) or as a reader's float cross product gives it (FloatAreaBelow).
bool FacetAreaBelow(const CPt3D<float>& a, const CPt3D<float>& b, const CPt3D<float>& c, double least);

// The plane a x + b y + c z = d of the points equidistant from p and q: (a, b, c) = p - q,
// d = ((p + q) . (p - q)) / 2. False, outputs untouched, when p equals q.
bool BisectingPlane(const CPt3D<double>& p, const CPt3D<double>& q, double* a, double* b, double* c, double* d);

// Distance from p to the segment; the nearest point (the foot, or the nearer end when the foot
// falls outside, judged on the segment's dominant axis) goes to *nearest when given.
double DistPtSeg(const CPt3D<float>& p, const CLine3D<float>& seg, CPt3D<float>* nearest = nullptr);
double DistPtSeg(const CPt3D<double>& p, const CPt3D<double>& start, const CPt3D<double>& end,
                 CPt3D<double>* nearest = nullptr);

// Distance from p to the planar polygon, its interior included: to the foot of the
// perpendicular when that lies in the polygon, otherwise to the nearest side; -1 for n < 1.
// T = float, double.
template <class T>
double DistPtPy(const CPt3D<T>& p, const CPt3D<T>* poly, int n);

// The line p + t dir against the plane of the polygon (Newell normal through its first
// corner): the plane code of IntsecLnPl when it is not 1 (-2 zero direction, zero normal or
// n < 1; -1 line in the plane; 0 parallel); otherwise out holds the meeting point and the result
// is its place in the polygon, seen along the dominant normal axis: 0 outside, 1 inside, 2 on a
// side, 3 on a corner. T = float, double.
template <class T>
int IntsecLnPy3D(const CPt3D<T>& dir, const CPt3D<T>& p, const CPt3D<T>* poly, int n, CPt3D<T>* out);

// Ritter's sphere (one growth pass) around the points of a coordinate array of n values.
template <class T>
void BoundingSphere(const T* values, int n, CPt3D<double>* centre, double* radius);

// Clips the segment to the voxel box (inclusive bounds x0 .. x1 - 1 and so on); false when it
// misses. Ends inside stay.
bool IntsecLnCube(const CCube<int>& box, CLine3D<float>* seg);

// The section of a triangle (three double corners) by a plane as a float segment; false when
// the plane misses the triangle or holds it.
bool IntsecTriPl(const CPt3D<double>* tri, const CPt3D<double>& normal, const CPt3D<double>& point,
                 CLine3D<float>* section);

// Segment against a planar polygon: 0 or the negative plane code when it misses the plane, 0
// when the crossing lies outside; else 1/4/7 (crossing inside, on an edge, on a corner),
// 2/5/8 with the start on the plane and 3/6/9 with the end on the plane. *point holds the
// plane point whenever the plane is met.
// Instances: float and double.
template <class T>
int IntsecSegPy3D(const CPt3D<T>& start, const CPt3D<T>& end, const CPt3D<T>* poly, int count, CPt3D<T>* point);

// Inside test of an integer point against a closed triangle soup of n floats with its box
// (minimum inclusive, maximum exclusive): 0 outside, 1 inside, 2 on a face, 3 on an edge,
// 4 on a vertex, -1 when every one of the 24 test rays was ambiguous.
int PointInMesh(const float* values, int n, const CCube<float>& box, const CPt3D<int>& point);

// The end of test ray k (0 .. 23) of PointInMesh from the point: one unit beyond one face of
// the box, shifted one unit sideways. Instances: float and double.
template <class T>
CLine3D<T> RayEnd(int k, const CCube<T>& box, const CPt3D<T>& point);

// The rotation that turns the Newell normal of the points onto +z (row-major, to mat when
// given), the rotated x and y of every point (out resized to n) and their mean rotated z (to
// *z when given, n >= 1). A normal along -z gives a half turn about x.
template <class T>
void RotateToXY(const CPt3D<T>* pts, int n, std::vector<CPt2D<T>>* out, T* mat, T* z);

}  // namespace QOR

namespace QOR {

// The polygon in which the plane through point with the normal cuts the box: the convex hull
// of the edge crossings in the plane's dominant projection. False, polygon empty, when the
// plane misses the box.
bool IntsecCubePl(const CCube<float>& box, const CPt3D<float>& normal, const CPt3D<float>& point,
                  std::vector<CPt3D<float>>* polygon);

// The 3D arc about centre from start to end through `through` (start excluded, end included)
// in the plane of the four points. Returns the number of vertices written to the emptied arc.
int GenArcVertex(const CPt3D<double>& centre, const CPt3D<double>& start, const CPt3D<double>& through,
                 const CPt3D<double>& end, std::vector<CPt3D<double>>* arc);

}  // namespace QOR
