#pragma once
// Histograms of a region and what is built on them: equalisation, clamping of the extreme
// values and two automatic thresholds. Regions are clipped to the image first. A histogram
// of n bins between lo and hi has n equal intervals starting at lo; values below lo count in
// bin 0 and values at or above hi in bin n - 1. NaN counts in bin 0.
#include "Geom2D/Rect.h"

namespace QOR {

// Clears the n bins and counts every pixel of the region. Does nothing at all (the bins are
// not even cleared) when hi <= lo or n < 1. The bin index is (v - lo) * (n / (hi - lo))
// truncated; bytes form the differences in int, float in float, then all goes on in double.
template <class T>
void ImgHistogram(const T* img, int w, int h, const CRect<int>& roi, T lo, T hi, int* bins, int n);

// Equalises the region in place over n bins between lo and hi: a pixel goes to the cumulative
// fraction of its lookup bin trunc((n - 1) (v - lo) / (hi - lo)) scaled back onto [lo, hi].
// Nothing happens when hi <= lo or n < 1. NaN pixels stay as they are.
template <class T>
void ImgHistoEqu(T* img, int w, int h, const CRect<int>& roi, T lo, T hi, int n);

// Clamps the darkest lowFraction and the brightest highFraction of the region's pixels to the
// grey values at those fractions of its 256-bin histogram, and writes the limits used to the
// pointers given (either may be null). A constant region is left as it is and reports its value
// as both limits.
template <class T>
void ImgClampExtreme(T* img, int w, int h, const CRect<int>& roi, double lowFraction, double highFraction,
                     T* lower, T* upper);

// Automatic threshold by the two highest peaks of the 256-bin histogram between the region's
// minimum and maximum: the midpoint of the lower edges of the highest bin e and of the bin that
// maximises (i - e)^2 * count. A constant region gives its value; an empty one 0.
template <class T>
T ImgThre_TwoPeak(const T* img, int w, int h, const CRect<int>& roi);

// Automatic threshold by iterative selection: the midpoint of the mean grey values below and
// above the threshold's bin, repeated until it moves by no more than one bin width, repeats an
// earlier value, or 1000 rounds have passed. A constant region gives its value; an empty one 0.
template <class T>
T ImgThre_IterSel(const T* img, int w, int h, const CRect<int>& roi);

}  // namespace QOR
