#pragma once
// Connected-component labeling of the pixels of a region that pass a test.
// Label images hold 0 for background and 1..n for objects, numbered in the scan order (rows top
// to bottom, left to right) of each object's first pixel. Connectivity c: c <= 0 joins
// 4-neighbours, c = 1 8-neighbours, c >= 2 every two object pixels with dx^2 + dy^2 <= c^2.
// Regions follow Image/Region.h: the clipped source region sets the extent, the clipped
// destination region gives only its top-left corner.
#include "Geom2D/Rect.h"
#include "Foundation/Binder.h"

#include <vector>

namespace QOR {

// Labels the object pixels (pred(p) true) of the source region into the destination; every
// background pixel of the block gets 0. With minSize > 0 or maxSize > 0 only objects of
// minSize <= count <= maxSize pixels survive (maxSize <= 0: no upper limit), renumbered 1..n
// in their previous order; the destination pixels of dropped objects keep their old values.
// rects and counts (may be null) receive one bounding rectangle (destination coordinates,
// exclusive right and bottom) and one pixel count per object, index label - 1.
// Returns n; 0, vectors emptied, for an empty region. Runs are found and labels written on row
// bands on threads; the result does not depend on the thread count. Source and destination are
// distinct buffers.
template <class T, class L, class P>
int ImgLabeling(const T* src, int w, int h, const CRect<int>& region, L* dst, int dw, int dh,
                const CRect<int>& dregion, P pred, int connectivity, int minSize, int maxSize,
                std::vector<CRect<int>>* rects, std::vector<int>* counts);

// Reduces the block to a 0/1 mask of its largest object (ties keep the lower label). rect (may
// be null) receives its bounding rectangle, (0, 0, 0, 0) when there is none. Returns its pixel
// count, 0 when there is no object.
template <class T, class L, class P>
int ImgBiggestObj(const T* src, int w, int h, const CRect<int>& region, L* dst, int dw, int dh,
                  const CRect<int>& dregion, P pred, int connectivity, CRect<int>* rect);

}  // namespace QOR
