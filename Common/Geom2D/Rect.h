#pragma once
#include "Geom2D/Pt2D.h"

#include <vector>

namespace QOR {

// Axis-aligned rectangle, half-open for every instance: (x, y) belongs to it when
// left <= x < right and top <= y < bottom. Empty when left >= right or top >= bottom.
// Edges are stored as given and never reordered implicitly (only Regularize and Rescale swap).
// An image function clips its region as CRect<int>(0, 0, w, h) & region, then loops
// top <= y < bottom, left <= x < right; a reversed result simply does nothing.
template <class T>
class CRect {
public:
    T left = 0;
    T top = 0;
    T right = 0;
    T bottom = 0;

    constexpr CRect() = default;
    constexpr CRect(T l, T t, T r, T b) : left(l), top(t), right(r), bottom(b) {}
    CRect(const CPt2D<T>& leftTop, const CSize2D<T>& size)
        : left(leftTop.x), top(leftTop.y), right(leftTop.x + size.width), bottom(leftTop.y + size.height) {}
    CRect(const CPt2D<T>& leftTop, const CPt2D<T>& rightBottom)
        : left(leftTop.x), top(leftTop.y), right(rightBottom.x), bottom(rightBottom.y) {}

    void SetRect(T l, T t, T r, T b) { left = l; top = t; right = r; bottom = b; }
    void SetRect(const CPt2D<T>& leftTop, const CPt2D<T>& rightBottom)
    {
        SetRect(leftTop.x, leftTop.y, rightBottom.x, rightBottom.y);
    }

    // Intersection: a plain four-way max/min, no emptiness test and no reordering.
    CRect& operator&=(const CRect& r)
    {
        if (r.left > left) left = r.left;
        if (r.top > top) top = r.top;
        if (r.right < right) right = r.right;
        if (r.bottom < bottom) bottom = r.bottom;
        return *this;
    }
    CRect operator&(const CRect& r) const { CRect out(*this); out &= r; return out; }

    // Union in which an empty rectangle is neutral: an empty argument changes nothing,
    // an empty left side takes the argument, so (0, 0, 0, 0) starts a bounding box.
    CRect& operator|=(const CRect& r)
    {
        if (r.IsEmpty())
            return *this;
        if (IsEmpty()) {
            *this = r;
            return *this;
        }
        if (r.left < left) left = r.left;
        if (r.top < top) top = r.top;
        if (r.right > right) right = r.right;
        if (r.bottom > bottom) bottom = r.bottom;
        return *this;
    }
    CRect operator|(const CRect& r) const { CRect out(*this); out |= r; return out; }

    bool operator==(const CRect& r) const
    {
        return left == r.left && top == r.top && right == r.right && bottom == r.bottom;
    }
    bool operator!=(const CRect& r) const { return !(*this == r); }

    bool IsEmpty() const { return left >= right || top >= bottom; }
    T Width() const { return right - left; }
    T Height() const { return bottom - top; }
    T MinDim() const { return Width() < Height() ? Width() : Height(); }
    T MaxDim() const { return Width() > Height() ? Width() : Height(); }
    T Area() const { return Width() * Height(); }
    CSize2D<T> Size() const { return CSize2D<T>(Width(), Height()); }
    // int halves the integer sum toward zero: (-3, 0, 0, 1) has the centre (-1, 0).
    CPt2D<T> Center() const { return MidPoint(CPt2D<T>(left, top), CPt2D<T>(right, bottom)); }
    CPt2D<T> LeftTop() const { return CPt2D<T>(left, top); }
    CPt2D<T> RightTop() const { return CPt2D<T>(right, top); }
    CPt2D<T> LeftBottom() const { return CPt2D<T>(left, bottom); }
    CPt2D<T> RightBottom() const { return CPt2D<T>(right, bottom); }

    void Inflate(T l, T t, T r, T b) { left -= l; top -= t; right += r; bottom += b; }
    void Deflate(T l, T t, T r, T b) { left += l; top += t; right -= r; bottom -= b; }
    // Each side moves by the full value, so the width changes by 2 * dx.
    void Inflate(T dx, T dy) { Inflate(dx, dy, dx, dy); }
    void Deflate(T dx, T dy) { Deflate(dx, dy, dx, dy); }
    void Offset(T dx, T dy) { left += dx; right += dx; top += dy; bottom += dy; }
    void Offset(const CPt2D<T>& d) { Offset(d.x, d.y); }

    // Scales the edges about centre, then reorders them, so a negative factor mirrors.
    void Rescale(double sx, double sy, const CPt2D<T>& centre)
    {
        left = ScaleEdge(left, centre.x, sx);
        right = ScaleEdge(right, centre.x, sx);
        top = ScaleEdge(top, centre.y, sy);
        bottom = ScaleEdge(bottom, centre.y, sy);
        Regularize();
    }
    void Regularize()
    {
        if (right < left) { T t = left; left = right; right = t; }
        if (bottom < top) { T t = top; top = bottom; bottom = t; }
    }

    bool PtIn(T x, T y) const { return left <= x && x < right && top <= y && y < bottom; }
    bool PtIn(const CPt2D<T>& p) const { return PtIn(p.x, p.y); }
    // Edges may coincide: a rectangle holds itself.
    bool RectIn(const CRect& r) const
    {
        return r.left >= left && r.right <= right && r.top >= top && r.bottom <= bottom;
    }

    // The free strips of this rectangle outside other, for the rectangle packer: -1 (out
    // empty) when the two do not overlap, 0 when other covers this rectangle, else the count
    // of strips appended in the order left, right, top, bottom. Left and right strips span the
    // full height, top and bottom ones the full width, so strips overlap at the corners.
    int Partition(const CRect& other, std::vector<CRect>* out) const;

private:
    static T ScaleEdge(T edge, T centre, double s)
    {
        return static_cast<T>(double(edge - centre) * s + double(centre));
    }
};

}  // namespace QOR
