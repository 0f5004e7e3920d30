/*
 * Fills rectangles, borders, rounded corners, circles and ellipses with one value, directly in the
 * caller's pixel buffer. Each public function first clips its region to the image, and the helpers
 * rely on that, as they do no bounds checks against the image. The circle and ellipse fills also
 * derive a scan box from the shape: inside mode tests only the pixels of that box, while outside
 * mode has to visit the whole region. Pixel coordinates are image coordinates throughout, with
 * right and bottom exclusive.
 */
#include "Image/ImgAssign.h"

#include "Image/Region.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace QOR {

namespace {

template <class T>
void FillRect(T* img, int w, const CRect<int>& r, T value)
{
    // An inverted rectangle would give a negative n, and the fill would run from row to an end
    // lying before it.
    if (r.IsEmpty())
        return;
    T* row = img + ptrdiff_t(r.top) * w + r.left;
    const int n = r.Width();
    for (int y = r.top; y < r.bottom; ++y, row += w)
        std::fill(row, row + n, value);
}

// Sets the pixels of r for which the test holds.
template <class T, class Test>
void FillWhere(T* img, int w, const CRect<int>& r, T value, Test test)
{
    // An empty or inverted rectangle runs no iterations, so callers may pass an empty scan box as
    // it is.
    for (int y = r.top; y < r.bottom; ++y) {
        T* row = img + ptrdiff_t(y) * w;
        for (int x = r.left; x < r.right; ++x)
            if (test(x, y))
                row[x] = value;
    }
}

// The outside mode of the shape fills: when the shape's scan box misses the region, the whole
// region is outside and is filled without tests.
template <class T, class Test>
void FillOutside(T* img, int w, const CRect<int>& region, const CRect<int>& box, T value, Test test)
{
    if (box.IsEmpty())
        FillRect(img, w, region, value);
    else
        FillWhere(img, w, region, value, test);
}

// A coordinate truncated toward zero and held within [lo, hi]; NaN gives lo. Scan boxes are
// intersected with the region afterwards, so clamping just outside it changes nothing.
int TruncWithin(double v, int lo, int hi)
{
    // Both comparisons are negated so that NaN, which fails every comparison, leaves here. What
    // reaches the cast lies strictly between lo and hi, so the conversion to int is defined.
    if (!(v > lo))
        return lo;
    if (!(v < hi))
        return hi;
    return static_cast<int>(v);
}

// Gives the part of r a shape can touch, from its real-valued bounds. Callers add 1 to right and
// bottom to make them exclusive: centre 10 with radius 3.5 gives 6.5 and 14.5, so columns 6 to 13
// are scanned. Truncation may let in a column too many, here 6, which the exact pixel test then
// rejects.
CRect<int> ScanBox(double left, double top, double right, double bottom, const CRect<int>& r)
{
    CRect<int> box(TruncWithin(left, r.left - 1, r.right + 1), TruncWithin(top, r.top - 1, r.bottom + 1),
                   TruncWithin(right, r.left - 1, r.right + 1), TruncWithin(bottom, r.top - 1, r.bottom + 1));
    box &= r;
    return box;
}

}  // namespace

template <class T>
void ImgAssign(T* img, int w, int h, const CRect<int>& roi, T value)
{
    FillRect(img, w, ClipToImage(w, h, roi), value);
}

template <class T>
void ImgAssignBorder(T* img, int w, int h, const CRect<int>& roi, T value, int left, int top, int right,
                     int bottom)
{
    const CRect<int> r = ClipToImage(w, h, roi);
    // Leaving early also guarantees a positive width and height, so the clamps below have valid
    // limits.
    if (r.IsEmpty())
        return;
    // Widths beyond the region are held to its size, which covers it just as well and keeps
    // the band edges free of overflow.
    left = std::clamp(left, 0, r.Width());
    right = std::clamp(right, 0, r.Width());
    top = std::clamp(top, 0, r.Height());
    bottom = std::clamp(bottom, 0, r.Height());
    // Top and bottom bands run the full width, and the side bands fill only the rows between them.
    // In a region of 10 rows with top 3 and bottom 2, the side bands cover rows 3 to 7. If top and
    // bottom together exceed the height, they already cover everything and the side bands come out
    // empty.
    const CRect<int> bands[4] = {
        CRect<int>(r.left, r.top, r.right, r.top + top) & r,
        CRect<int>(r.left, r.bottom - bottom, r.right, r.bottom) & r,
        CRect<int>(r.left, r.top + top, r.left + left, r.bottom - bottom) & r,
        CRect<int>(r.right - right, r.top + top, r.right, r.bottom - bottom) & r,
    };
    for (const CRect<int>& band : bands)
        FillRect(img, w, band, value);
}

// Sets the pixels of four corner squares that lie outside a circle of the given radius, and leaves
// the rest of the region alone. A radius that is zero, negative or NaN changes nothing.
template <class T>
void ImgAssignRoundCorner(T* img, int w, int h, const CRect<int>& roi, T value, double radius)
{
    const CRect<int> r = ClipToImage(w, h, roi);
    if (r.IsEmpty() || !(radius > 0))
        return;
    // Capped at half the image's shorter side in whole pixels; for an image one pixel wide this
    // gives 0, and no pixel is set.
    const double rad = std::min(radius, double(std::min(w, h) / 2));
    const int n = 1 + static_cast<int>(rad);
    const double rad2 = rad * rad;
    // Circle centres relative to each square's origin, in the order top-left, top-right,
    // bottom-left, bottom-right; the right and bottom squares start n pixels before the edge.
    struct Corner { int x0, y0; double cx, cy; };
    const Corner corners[4] = {
        {r.left, r.top, rad, rad},
        {r.right - n, r.top, 0, rad},
        {r.left, r.bottom - n, rad, 0},
        {r.right - n, r.bottom - n, 0, 0},
    };
    for (const Corner& c : corners) {
        for (int i = 0; i < n; ++i) {
            const int y = c.y0 + i;
            // A region smaller than n pixels lets the squares reach past its edges, so rows and
            // columns outside it are skipped.
            if (y < r.top || y >= r.bottom)
                continue;
            const double dy = i - c.cy;
            T* row = img + ptrdiff_t(y) * w;
            for (int j = 0; j < n; ++j) {
                const int x = c.x0 + j;
                if (x < r.left || x >= r.right)
                    continue;
                const double dx = j - c.cx;
                // Pixels exactly on the circle are kept. With radius 3 the limit is 9: in the
                // top-left square, pixel (0, 0) has 9 + 9 = 18 and is set, (1, 1) has 4 + 4 = 8
                // and stays, and (0, 3) has exactly 9 and stays.
                if (dx * dx + dy * dy > rad2)
                    row[x] = value;
            }
        }
    }
}

template <class T>
void ImgAssignCircle(T* img, int w, int h, const CRect<int>& roi, T value, double cx, double cy, double r,
                     bool inside)
{
    const CRect<int> rc = ClipToImage(w, h, roi);
    if (rc.IsEmpty())
        return;
    // True for a negative or NaN radius. It must be caught before squaring, which would turn -3
    // into a valid 9. The empty box then makes inside mode set nothing and outside mode fill the
    // whole region.
    const bool noCircle = !(r >= 0);
    const CRect<int> box = noCircle ? CRect<int>() : ScanBox(cx - r, cy - r, cx + r + 1, cy + r + 1, rc);
    const double r2 = r * r;
    auto dist2 = [cx, cy](int x, int y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy); };
    // Both tests include equality, so pixels exactly on the circle are set in either mode; with
    // radius 0 on a pixel centre, that pixel is set both ways.
    if (inside)
        FillWhere(img, w, box, value, [&](int x, int y) { return dist2(x, y) <= r2; });
    else
        FillOutside(img, w, rc, box, value, [&](int x, int y) { return dist2(x, y) >= r2; });
}

template <class T>
void ImgAssignEllipse(T* img, int w, int h, const CRect<int>& roi, T value, const CEllipse<double>& ellipse,
                      bool inside)
{
    const CRect<int> rc = ClipToImage(w, h, roi);
    if (rc.IsEmpty())
        return;
    const CRect<double> b = ellipse.BoundingRect();
    const CRect<int> box = ScanBox(b.left, b.top, b.right + 1, b.bottom + 1, rc);
    // The two modes test against different results of PtIn, 0 and 1, so a pixel for which it
    // returns anything else is set in both.
    if (inside)
        FillWhere(img, w, box, value, [&](int x, int y) { return ellipse.PtIn(x, y) != 0; });
    else
        FillOutside(img, w, rc, box, value, [&](int x, int y) { return ellipse.PtIn(x, y) != 1; });
}

// The templates are defined in this source file, so other files can link only against the types
// listed here; a new pixel type needs its own line.
template void ImgAssign<unsigned char>(unsigned char*, int, int, const CRect<int>&, unsigned char);
template void ImgAssign<float>(float*, int, int, const CRect<int>&, float);

template void ImgAssignBorder<unsigned char>(unsigned char*, int, int, const CRect<int>&, unsigned char, int, int,
                                             int, int);
template void ImgAssignBorder<signed char>(signed char*, int, int, const CRect<int>&, signed char, int, int, int,
                                           int);
template void ImgAssignBorder<char>(char*, int, int, const CRect<int>&, char, int, int, int, int);
template void ImgAssignBorder<long>(long*, int, int, const CRect<int>&, long, int, int, int, int);
template void ImgAssignBorder<float>(float*, int, int, const CRect<int>&, float, int, int, int, int);

template void ImgAssignRoundCorner<unsigned char>(unsigned char*, int, int, const CRect<int>&, unsigned char,
                                                  double);
template void ImgAssignRoundCorner<float>(float*, int, int, const CRect<int>&, float, double);

template void ImgAssignCircle<unsigned char>(unsigned char*, int, int, const CRect<int>&, unsigned char, double,
                                             double, double, bool);
template void ImgAssignCircle<signed char>(signed char*, int, int, const CRect<int>&, signed char, double, double,
                                           double, bool);
// Plain char is a type distinct from signed char and unsigned char, hence its own instance.
template void ImgAssignCircle<char>(char*, int, int, const CRect<int>&, char, double, double, double, bool);
template void ImgAssignCircle<float>(float*, int, int, const CRect<int>&, float, double, double, double, bool);

template void ImgAssignEllipse<unsigned char>(unsigned char*, int, int, const CRect<int>&, unsigned char,
                                              const CEllipse<double>&, bool);
template void ImgAssignEllipse<float>(float*, int, int, const CRect<int>&, float, const CEllipse<double>&, bool);

}  // namespace QOR
