#pragma once
// Masks from a second image, from polygons and from regions with holes. Polygon and ring masks
// are signed 8-bit (or float) images holding 2 on the rasterised outline, 1 inside and 0
// elsewhere in the region; users test for non-zero (outline and inside) or for 1 (inside only).
#include "Geom2D/Ring2D.h"
#include "Foundation/Binder.h"

namespace QOR {

// Sets the destination pixel to value wherever the mask pixel at the same offset passes the
// test; other destination pixels stay. Regions follow Image/Region.h.
template <class M, class D, class P>
void ImgMask(const M* mask, int w, int h, const CRect<int>& region, D* dst, int dw, int dh,
             const CRect<int>& dregion, P test, D value);

// Clears the region, draws the closed polygon of n >= 1 vertices (the last joins the first)
// as raster lines of 2, then fills with 1 every 4-connected area beside the outline whose seed
// pixel lies inside the polygon or on its edge. The work is confined to the polygon's bounding
// box widened by one pixel to the right and below; nothing outside the region is written.
template <class T, class V>
void ImgMaskPolygon(T* mask, int w, int h, const CRect<int>& region, const CPt2D<V>* vertices, int n);

// The same for a region with holes: every rim is drawn, and areas are filled whose seed lies
// strictly inside the region (so the holes stay 0 inside their outlines).
template <class T, class V>
void ImgMaskRing(T* mask, int w, int h, const CRect<int>& region, const CRing2D<V>& ring);

}  // namespace QOR
