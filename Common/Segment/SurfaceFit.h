#pragma once
// Least-squares surfaces over the float values of an image region, and their removal.
// Coordinates are the image's own column x and row y (from the image's top-left pixel, not the
// region's). Samples lie on a grid of step s >= 1: x = left + s/2, left + s/2 + s, ... < right,
// y likewise from top (s/2 rounded down); step 1 takes every pixel.
// Weighted fits take the weight of the sample at (x, y) from the weight image pixel at the same
// offset from the clipped weight region's corner (outside that region a sample weighs 0); a
// weight multiplies every term of the sample, so 0 and 1 weights act as a mask.
// Polynomial surfaces of degree d have (d+1)(d+2)/2 terms x^p y^q, ordered by total degree
// n = 0..d and within one degree by falling p: 1, x, y, x^2, xy, y^2, x^3, ... Three parallel
// vectors (coefficients, x exponents, y exponents) carry them between fit, removal and callers.
// A fit whose normal equations are singular (to rounding level) returns false and leaves its
// outputs untouched.
#include "Geom2D/Rect.h"

#include <vector>

namespace QOR {

// Plane z = a x + b y + c. False for a step below 1 or a singular system (fewer than three
// samples, all samples on one row or one column, weights all 0).
template <class T>
bool ImgFitPlane(const T* src, int w, int h, const CRect<int>& region, int step, double* a, double* b, double* c);
template <class T, class W>
bool ImgFitPlane(const T* src, int w, int h, const CRect<int>& region, const W* weight, int ww, int wh,
                 const CRect<int>& wregion, int step, double* a, double* b, double* c);

// Polynomial surface of total degree max(degree, 0). The exponent vectors are filled (and the
// coefficient vector sized) even when the fit fails; the coefficients are written on success
// only. The coordinates are centred on the region and scaled to about -1..1 while the normal
// equations are formed and solved, and the coefficients are turned back into powers of the
// image coordinates, so high degrees stay solvable on large images.
// Degrees above kMaxSurfaceDegree are refused with a message before any output is touched (the
// normal matrix alone would need (d+1)^2 (d+2)^2 / 4 doubles).
inline constexpr int kMaxSurfaceDegree = 60;
template <class T>
bool ImgFitPolynomialSurf(const T* src, int w, int h, const CRect<int>& region, int degree, int step,
                          std::vector<double>* coefficients, std::vector<int>* xExponents,
                          std::vector<int>* yExponents);
template <class T, class W>
bool ImgFitPolynomialSurf(const T* src, int w, int h, const CRect<int>& region, const W* weight, int ww, int wh,
                          const CRect<int>& wregion, int degree, int step, std::vector<double>* coefficients,
                          std::vector<int>* xExponents, std::vector<int>* yExponents);

// Elliptical Gaussian peak A exp(-(x - x0)^2 / (2 sx) - (y - y0)^2 / (2 sy)) fitted through
// ln z over every pixel whose value z is at least the threshold (and above 0, since its
// logarithm is taken). params receives A, x0, sx, y0, sy (sx, sy are variances). False with a
// message when no pixel qualifies; false silently for a singular system or values that do not
// form a peak.
template <class T>
bool ImgFitGauss(const T* src, int w, int h, const CRect<int>& region, T threshold, double* params);

// Applies a surface S to every pixel v of the clipped region: mode > 0 gives v - S, mode 0 gives
// S, mode < 0 gives S - v (S rounded to float first).
template <class T>
void ImgRemovePlane(T* img, int w, int h, const CRect<int>& region, double a, double b, double c, int mode);
// Does nothing when the coefficient vector is empty, the three vectors differ in length or an
// exponent is negative.
template <class T>
void ImgRemovePolynomialSurf(T* img, int w, int h, const CRect<int>& region, const std::vector<double>& coefficients,
                             const std::vector<int>& xExponents, const std::vector<int>& yExponents, int mode);

}  // namespace QOR
