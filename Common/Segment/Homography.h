#pragma once
// Projective geometry of planes and cameras: homographies, fundamental matrices, back-projection
// onto a plane, triangulation from calibrated views and the axis of a known rotation.
// Conventions:
// - A homography is 9 doubles, a row-major 3x3 H with (x1, y1, 1) ~ H (x2, y2, 1): it maps a
//   point of the second array onto the first. It is returned without final scaling.
// - A camera matrix is 12 values, a row-major 3x4 P with (u, v, 1) ~ P (X, Y, Z, 1), pixels.
// - Nothing is printed; outputs are written only on success unless stated.
#include "Foundation/NR.h"
#include "Geom2D/Pt2D.h"
#include "Mesh/Pt3D.h"

namespace QOR {

// H from n >= 4 pairs by the normalised direct linear transformation. The int instance
// normalises about the truncated integer mean. False for fewer than 4 pairs, points that all
// coincide, or a failed decomposition. T = int, double.
template <class T1, class T2>
bool CalcHomography(const CPt2D<T1>* pts1, const CPt2D<T2>* pts2, int n, double* H);

// F with x2^T F x1 = 0 for an image point x1 of camera P1 and x2 of camera P2. False when the
// centre of P1 or its pseudo-inverse cannot be found (a rank-deficient P1). T = double.
template <class T>
bool CalcFundamentalMat(const T* P1, const T* P2, T* F);

// F of rank 2 with (x1, y1, 1) F (x2, y2, 1)^T = 0 by the normalised eight-point method;
// false for fewer than 8 pairs. Note the order is the opposite of the camera-matrix variant.
template <class T1, class T2>
bool CalcFundamentalMat(const CPt2D<T1>* pts1, const CPt2D<T2>* pts2, int n, double* F);

// The point (X, Y, z) of the plane Z = z seen at the image point; false, X and Y untouched,
// when the ray is parallel to the plane. The float instance solves in double. T = float, double.
template <class T>
bool CalcXY3D(const T* P, const CPt2D<T>& pt, T z, T* X, T* Y);

// The 3D point seen at p1 by camera P1 and at p2 by camera P2 (linear triangulation), and, when
// err is given, the mean squared reprojection distance (pixels squared). False, outputs
// untouched, when the decomposition fails, the views do not fix one point (coincident centres,
// a single ray), the point is at infinity, or it lies on a camera's principal plane.
template <class T>
bool Calc3DFrom2D(const T* P1, const T* P2, const CPt2D<T>& p1, const CPt2D<T>& p2, CPt3D<T>* pt,
                  double* err = nullptr);

// The same from n >= 2 views: n consecutive camera matrices and n image points.
template <class T>
bool Calc3DFrom2D(const T* P, const CPt2D<T>* pts, int n, CPt3D<T>* pt, double* err = nullptr);

// Axis of a rotation by angle (radians, right-hand rule) taking before[i] to after[i], for an
// axis close to the y axis: its unit direction and its point on the plane y = 0. False when
// either linear system is singular; when only the second is, the direction is already written.
template <class T1, class T2>
bool CalcRevoAxis(const CPt3D<T1>* before, const CPt3D<T1>* after, int n, double angle, CPt3D<T2>* dir,
                  CPt3D<T2>* pt);

// ---- Building blocks shared by the camera classes ----

// Normalises n points into out: centre = their mean, scale = (sum of |p - centre|) / (n sqrt 2),
// out[i] = (p[i] - centre) / scale, so the mean distance from the origin is sqrt 2. For n <= 0
// nothing is written to out and the scale is 0 / (n sqrt 2).
void NormalizePts(const CPt2D<double>* pts, CPt2D<double>* out, int n, CPt2D<double>* centre, double* scale);

// The homography solver on normalised pairs (q1 from the first array, q2 from the second) with
// their centroids and scales; H maps second onto first in the original coordinates.
// TC = int (the integer homography), double.
template <class TC>
bool CalcHomographyNorm(const CPt2D<double>* q1, const CPt2D<double>* q2, int n, const CPt2D<TC>& c1,
                        const CPt2D<TC>& c2, double* H, double s1, double s2);

// The eight-point solver on normalised pairs: (x1, y1, 1) F (x2, y2, 1)^T = 0 in the original
// coordinates; false for n < 8.
bool CalcFundamentalMatNorm(const CPt2D<double>* q1, const CPt2D<double>* q2, int n, const CPt2D<double>& c1,
                            const CPt2D<double>& c2, double* F, double s1, double s2);

// Homogeneous camera centre C (4 values, unit length) with P C = 0; false when the decomposition
// fails.
bool CalcCameraCenter(const double* P, double* C);

// Unit null vector of a (rows x cols): the right singular vector of the smallest singular value,
// the lowest index on ties; a with fewer rows than columns is padded with zero rows. a is
// overwritten. With w2 given, it receives the second smallest singular value over the largest
// (0 when the null space has more than one dimension). False when the decomposition throws.
bool NullVector(NRMat<double>& a, double* v, double* w2 = nullptr);

}  // namespace QOR
