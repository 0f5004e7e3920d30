/*
 * Cuts the part of a rectangle outside another into possibly overlapping strips.
 */
#include "Geom2D/Rect.h"

#include <algorithm>

namespace QOR {

template <class T>
int CRect<T>::Partition(const CRect& other, std::vector<CRect>* out) const
{
    // An empty rectangle on either side also ends in the -1 below.
    out->clear();
    // Rectangles that only touch along an edge do not overlap.
    if (std::max(left, other.left) >= std::min(right, other.right) ||
        std::max(top, other.top) >= std::min(bottom, other.bottom))
        return -1;
    if (left >= other.left && top >= other.top && right <= other.right && bottom <= other.bottom)
        return 0;
    // Strict tests keep empty strips out: (0, 0, 10, 10) against (3, 4, 6, 20) yields (0, 0, 3,
    // 10), (6, 0, 10, 10) and (0, 0, 10, 4), with no bottom strip.
    if (left < other.left && other.left < right)
        out->push_back(CRect(left, top, other.left, bottom));
    if (left < other.right && other.right < right)
        out->push_back(CRect(other.right, top, right, bottom));
    if (top < other.top && other.top < bottom)
        out->push_back(CRect(left, top, right, other.top));
    if (top < other.bottom && other.bottom < bottom)
        out->push_back(CRect(left, other.bottom, right, bottom));
    return static_cast<int>(out->size());
}

template class CRect<int>;
template class CRect<float>;
template class CRect<double>;

}  // namespace QOR
