#pragma once
// Detection of printed calibration targets: black squares or circles on a white background.
// Regions follow the image functions' convention: clipped to the image first, exclusive right
// and bottom; coordinates are image coordinates (x to the right, y downward).
#include "Geom2D/Line2D.h"
#include "Geom2D/Rect.h"

#include <vector>

namespace QOR {

// Dark square blobs with sides from minSize (at least 6) to maxSize, found by box-sum tests on
// the integral image of the region (resized and filled into *integral, left to the caller):
// sizes shrink by 0.85 from the largest, candidates step by a tenth of the size, and a square
// whose centre falls inside one already found replaces it only with a strictly higher score.
// Each square is exactly s x s (exclusive right and bottom). Returns their number.
// T, D = float, float and unsigned char, float.
template <class T, class D>
int ImgBlackSquare(const T* src, int w, int h, const CRect<int>& region, T contrast, int minSize, int maxSize,
                   std::vector<D>* integral, std::vector<CRect<int>>* squares);

// A rectangular grid of black circles: *cols circles per row, *rows per column, and one centre
// per circle, row by row from the top-left. A grid of one row or one column keeps the order of
// its border line. False when the blobs do not form a full grid. T, D = float, float.
template <class T, class D>
bool ImgBlackCircleGrid(const T* src, int w, int h, const CRect<int>& region, T contrast, std::vector<D>* integral,
                        std::vector<CPt2D<double>>* centres, int* cols, int* rows);

// A rectangular grid of separate black squares: *cols vertical and *rows horizontal edge lines
// (twice the squares per row and per column) and their cols x rows crossings row-major. Without
// debug the corners are refined by line fits to the squares' sides; edgePoints and lines (may be
// null) then receive the side points and the four sides of every square. With debug the corners
// stay the raw crossings and edgePoints and lines receive the profile edges and the edge lines.
// squares (may be null) receives the detected squares. T, D = float, float and unsigned char, float.
template <class T, class D>
bool ImgBlackSquareGrid(const T* src, int w, int h, const CRect<int>& region, T contrast, std::vector<D>* integral,
                        std::vector<CPt2D<double>>* points, int* cols, int* rows, std::vector<CRect<int>>* squares,
                        std::vector<CPt2D<int>>* edgePoints, std::vector<CLine2D<int>>* lines, bool debug);

}  // namespace QOR
