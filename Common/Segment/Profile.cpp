/*
 * Reads pixel values along a line, finds the cheapest top-to-bottom path through a cost image, and
 * draws escape-time counts of z^2 + c. The three jobs are independent and share only the clipping
 * of the region to the image. The path search first turns the costs into running totals in place
 * and then walks back up through them, using the same Predecessor rule both times so that the path
 * matches the totals.
 */
#include "Segment/Profile.h"

#include "Geom2D/Raster.h"
#include "Image/Region.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>

namespace QOR {

template <class T>
int ImgLineData(const T* src, int w, int h, const CRect<int>& region, const CPt2D<int>& p1, const CPt2D<int>& p2,
                std::vector<T>* values, std::vector<CPt2D<int>>* points)
{
    const CRect<int> r = ClipToImage(w, h, region);
    std::vector<CPt2D<int>> pts;
    // LinePoints is not called for an empty region; values is then emptied and 0 returned. The
    // points are used as whole-image coordinates in the lookup below.
    const int n = r.IsEmpty() ? 0 : LinePoints(p1, p2, r, &pts);
    values->resize(size_t(n));
    for (int k = 0; k < n; ++k)
        (*values)[size_t(k)] = src[size_t(pts[size_t(k)].y) * size_t(w) + size_t(pts[size_t(k)].x)];
    if (points)
        points->swap(pts);
    return n;
}

namespace {

// The column of row r chosen as predecessor of column x: x, unless a side neighbour is strictly
// cheaper (the left one first, so the left wins a tie between the sides).
template <class T>
inline int Predecessor(const T* row, int x, int left, int right)
{
    // The second test compares with the current choice, not with column x, so the right side has
    // to beat the left one too: values 2, 5, 2 pick the left.
    int choice = x;
    if (x > left && row[x - 1] < row[choice])
        choice = x - 1;
    if (x < right - 1 && row[x + 1] < row[choice])
        choice = x + 1;
    return choice;
}

// Needs accumulated totals and the bottom entry of the path already set; the entries above it are
// filled from the bottom up. Entries are image columns, not offsets into the region.
template <class T>
void TraceBack(const T* cost, int w, const CRect<int>& r, std::vector<int>* path)
{
    std::vector<int>& p = *path;
    for (int y = r.bottom - 1; y > r.top; --y)
        p[size_t(y - 1 - r.top)] =
            Predecessor(cost + size_t(y - 1) * size_t(w), p[size_t(y - r.top)], r.left, r.right);
}

}  // namespace

template <class T>
void ImgMinPathY(T* cost, int w, int h, const CRect<int>& region, bool closed, std::vector<int>* path)
{
    const CRect<int> r = ClipToImage(w, h, region);
    if (r.IsEmpty()) {
        path->clear();
        return;
    }
    const int rows = r.Height();
    // With one column there is nothing to choose, and the costs stay as they were; otherwise they
    // are overwritten with totals.
    if (r.Width() == 1) {
        path->assign(size_t(rows), r.left);
        return;
    }
    path->resize(size_t(rows));
    // The top row keeps its costs. After its turn, each pixel holds the cheapest total from the
    // top row down to it: a cost of 2 below totals 4, 1, 6 in the last column becomes 3.
    for (int y = r.top + 1; y < r.bottom; ++y) {
        const T* above = cost + size_t(y - 1) * size_t(w);
        T* row = cost + size_t(y) * size_t(w);
        for (int x = r.left; x < r.right; ++x)
            row[x] += above[Predecessor(above, x, r.left, r.right)];
    }
    const T* last = cost + size_t(r.bottom - 1) * size_t(w);
    int end = r.left;
    for (int x = r.left + 1; x < r.right; ++x)
        if (last[x] < last[end])
            end = x;
    std::vector<int>& p = *path;
    p[size_t(rows - 1)] = end;
    TraceBack(cost, w, r, path);
    if (!closed || std::abs(p.front() - p.back()) < 2)
        return;
    // Second attempt: start at the bottom from the column where the first path met the top, and
    // trace again through the same totals.
    p.back() = p.front();
    TraceBack(cost, w, r, path);
    if (std::abs(p.front() - p.back()) < 2)
        return;
    // Still open: keep the path within i columns of its last column in row i from the top.
    // Clamping to a band that widens by one column per row keeps every step at most one column.
    const int e = p.back();
    // Row 0 is forced to e, which equals the last entry, so the path closes. With e = 10, row 3 is
    // limited to 7 .. 13. Clamping moves a column only towards e, so it stays inside the region.
    for (int i = 0; i < rows; ++i)
        p[size_t(i)] = std::clamp(p[size_t(i)], e - i, e + i);
}

template <class T>
int ImgMandelbrot(T* img, int w, int h, const CRect<int>& region, double reMin, double imMin, double reMax,
                  double imMax, int limit)
{
    const CRect<int> r = ClipToImage(w, h, region);
    // Written as a negation so that a NaN upper bound is replaced too.
    if (!(reMax > reMin))
        reMax = reMin + 1;
    if (!(imMax > imMin))
        imMax = imMin + 1;
    const int cols = r.Width(), rows = r.Height();
    // Stays at limit when the region holds no pixel.
    int smallest = limit;
    for (int j = 0; j < rows; ++j) {
        T* row = img + size_t(r.top + j) * size_t(w) + size_t(r.left);
        const double ci = (imMax - imMin) * j / rows + imMin;
        for (int i = 0; i < cols; ++i) {
            // Samples start at reMin and stop one step short of reMax: four columns over -2 .. 2
            // give -2, -1, 0, 1.
            const double cr = (reMax - reMin) * i / cols + reMin;
            int k = 0;
            if (limit > 0) {
                // Starting at z = c, k counts the iterates with squared magnitude below 4: c = 2
                // gives 0, c = 1 gives 1, and c = 0 runs to limit.
                double zr = cr, zi = ci;
                while (zr * zr + zi * zi < 4) {
                    ++k;
                    if (k >= limit)
                        break;
                    // The new real part waits in t because the next line still needs the old one.
                    const double t = zr * zr - zi * zi + cr;
                    zi = 2 * zr * zi + ci;
                    zr = t;
                }
            }
            row[i] = static_cast<T>(k);
            smallest = std::min(smallest, k);
        }
    }
    return smallest;
}

template int ImgLineData<float>(const float*, int, int, const CRect<int>&, const CPt2D<int>&, const CPt2D<int>&,
                                std::vector<float>*, std::vector<CPt2D<int>>*);
template int ImgLineData<unsigned char>(const unsigned char*, int, int, const CRect<int>&, const CPt2D<int>&,
                                        const CPt2D<int>&, std::vector<unsigned char>*, std::vector<CPt2D<int>>*);
template void ImgMinPathY<float>(float*, int, int, const CRect<int>&, bool, std::vector<int>*);
template void ImgMinPathY<double>(double*, int, int, const CRect<int>&, bool, std::vector<int>*);
template int ImgMandelbrot<float>(float*, int, int, const CRect<int>&, double, double, double, double, int);

}  // namespace QOR
