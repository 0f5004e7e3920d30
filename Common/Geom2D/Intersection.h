#pragma once
// Distances from lines and segments, segment and line crossings, and clips to rectangles.
// A line is (a, b, c) for a x + b y = c; the line value of P is a P.x + b P.y - c in double,
// and its sign gives the side. No test uses a tolerance.
//
// Segment-pair codes (ClassifySegSeg, Intersect, IntsecSegSeg) for s1 = A->B and s2 = C->D:
//   -2 a segment has two equal end points; -1 collinear contact (an end of s2 within the
//   closed span of s1); 0 no contact; positive: 1 plus flags, +2 A lies on the line of s2,
//   else +4 B does; +8 C lies on the line of s1, else +16 D does. 1 is a proper crossing;
//   9 means s2 starts on s1 strictly between its ends.
// Line codes (IntsecSegLn) for P0->P1 and a line: -2 P0 = P1 or a = b = 0; -1 the segment lies
//   on the line; 0 no crossing; 1 a crossing between the ends; 3 P0 on the line; 5 P1 on it.
// Integer members form their products in 64 bits.
#include "Geom2D/Line2D.h"

namespace QOR {

// |a x + b y - c| / sqrt(a^2 + b^2); 0 when a = b = 0. T = int, double.
template <class T>
double DistPtLn(const CPt2D<T>& p, double a, double b, double c);

// Foot of the perpendicular from p on the line; (0, 0) when a = b = 0.
CPt2D<double> PerpendicularFoot(const CPt2D<double>& p, double a, double b, double c);

// Distance from p to the segment; nearest, when given, receives the nearest point of s
// (the end point beyond which the foot falls, judged along the segment's longer axis).
// T = float, double.
template <class T>
double DistPtSeg(const CPt2D<T>& p, const CLine2D<T>& s, std::type_identity_t<CPt2D<T>>* nearest);

// Segment-pair code of s1 against s2. T = int, float, double.
template <class T>
int ClassifySegSeg(const CLine2D<T>& s1, const CLine2D<T>& s2);

// Segment-pair code with the contact point written to p for positive codes: the end point
// named by the lowest flag, or the crossing (int truncated). Other codes leave p unchanged.
int Intersect(const CLine2D<double>& s1, const CLine2D<double>& s2, CPt2D<double>* p);
// The same for int and float segments.
template <class T>
int IntsecSegSeg(const CLine2D<T>& s1, const CLine2D<T>& s2, CPt2D<T>* p);

// Two lines: -2 when a line has a = b = 0, -1 the same line, 0 parallel, 1 with the crossing.
int Intersect(double a1, double b1, double c1, double a2, double b2, double c2, CPt2D<double>* p);

// Line code of the segment against the line, the point written for codes 1, 3 and 5.
// A crossing that rounding puts beyond an end is replaced by the nearer end point; int rounds
// the crossing half away from zero. T = int, float, double.
template <class T>
int IntsecSegLn(const CLine2D<T>& s, CPt2D<T>* p, double a, double b, double c);

// The four edges of r as stored, in the order every rectangle test visits them: top
// (left, top)-(right, top), bottom, left (left, top)-(left, bottom), right.
template <class T>
void RectEdges(const CRect<T>& r, CLine2D<T>* edges);

// Contacts of the segment with the four edges of r (right and bottom as stored): 0, 1 or 2;
// p1 is the one nearer the segment's start (a corner touch gives 2 with p1 = p2).
// T = int, float, double.
template <class T>
int IntsecLnRc(const CLine2D<T>& s, const CRect<T>& r, CPt2D<T>* p1, CPt2D<T>* p2);

// The part of the line inside r (edges as stored) as a segment; false, out unchanged, when
// the line misses r or only passes through a corner. T = int, double.
template <class T>
bool IntsecLnRc(double a, double b, double c, const CRect<T>& r, CLine2D<T>* out);

// Clips the segment in place to the pixels of r, the closed box [left, right - 1] x
// [top, bottom - 1]: ends inside stay, ends outside move to the box edge. False when the
// segment misses the box or only touches it from outside (s is then not to be used).
// T = int (contacts truncated), double.
template <class T>
bool IntsecLnRc(const CRect<int>& r, CLine2D<T>* s);

// The same clip against a closed box given by its inclusive corners; the int and float
// members serve the raster lines. T = int, float, double.
template <class T>
bool ClipSegToBox(const CRect<T>& box, CLine2D<T>* s);

}  // namespace QOR
