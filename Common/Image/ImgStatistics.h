#pragma once
// Statistics of the pixels of a region, clipped to the image first. Sums are accumulated in
// double one pixel at a time in row order. Minimum and maximum start from the region's first
// pixel and are replaced only by strictly smaller or larger values, so NaN is passed over
// unless it comes first. A region without pixels after clipping reads nothing: the results
// (returned or written) are 0.
#include <vector>

#include "Geom2D/Rect.h"

namespace QOR {

template <class T>
void ImgMinMax(const T* img, int w, int h, const CRect<int>& roi, T* minimum, T* maximum);

// Minimum and maximum of a whole array, read as an image of one row.
void ArrayMinMax(const std::vector<float>& v, float* minimum, float* maximum);

template <class T>
T ImgMin(const T* img, int w, int h, const CRect<int>& roi);

template <class T>
T ImgMax(const T* img, int w, int h, const CRect<int>& roi);

// The mean rounded to T.
template <class T>
T ImgMean(const T* img, int w, int h, const CRect<int>& roi);

// The value an ascending sort would put at index n/2: for an even count the upper of the two
// middle values. NaN pixels sort after every number.
template <class T>
T ImgMedian(const T* img, int w, int h, const CRect<int>& roi);

// Sample standard deviation (n - 1 in the divisor; 0 for fewer than two pixels). float pixels
// are squared in single precision before the square is added in double.
template <class T>
double ImgStdDev(const T* img, int w, int h, const CRect<int>& roi);

// Minimum, maximum, mean and standard deviation in one pass, as the single functions give them.
template <class T>
void ImgStatistics(const T* img, int w, int h, const CRect<int>& roi, T* minimum, T* maximum, T* mean,
                   double* stdDev);

// Mean of the region's one-pixel frame: the top and bottom rows, and between them the left
// and right columns, each part added once (a one-row region counts its row twice). Integer
// types truncate the mean toward zero.
template <class T>
T ImgBoundaryMean(const T* img, int w, int h, const CRect<int>& roi);

}  // namespace QOR
