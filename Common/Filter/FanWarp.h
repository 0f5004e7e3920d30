#pragma once
// Warps through polar coordinates: fan, unfan and radial distortion. Each destination pixel
// computes the source position it samples (warps work backwards). Angles are radians; a fan
// angle is reduced into (0, 2 pi], so 0 means a full circle. Source and destination are
// distinct buffers; regions are clipped to their images first.
#include "Geom2D/Pt2D.h"
#include "Geom2D/Rect.h"

namespace QOR {

// Bends the source region into a fan (annular sector) opening downwards in the destination
// region: source columns become directions (the middle column straight down), source rows
// distances from the apex, the top row on the inner arc of radius topRadius (at least 0) and the
// bottom row on the outer arc of radius bottomRadius (at least 1, and above topRadius, else
// topRadius + 1). The apex lies on the middle column, bottomRadius above the region's bottom.
// Linear sampling averages the source footprint of a destination pixel where it spans more than
// one source pixel. Destination pixels outside the fan are left untouched; an angle that is not
// finite or a bottom radius of a million pixels or more writes nothing. Instance: float.
template <class TS, class TD>
void ImgFan(const TS* src, int sw, int sh, const CRect<int>& sroi, TD* dst, int dw, int dh, const CRect<int>& droi,
            double angle, double topRadius, double bottomRadius, bool linear);

// Unrolls the fan of the given angle around the centre (source coordinates) into the destination
// region: destination rows are radii, columns directions across the fan. A centre in or above the
// upper half of the region opens the fan downwards, otherwise upwards; the output keeps the
// source's up and down. Pixels without a source position inside the region are left untouched,
// as is a destination one pixel high or wide (and all of it for an angle that is not finite or a
// centre a million pixels or more away). Instance: float.
template <class TS, class TD>
void ImgUnfan(const TS* src, int sw, int sh, const CRect<int>& sroi, TD* dst, int dw, int dh, const CRect<int>& droi,
              const CPt2D<double>& centre, double angle, bool linear);

// Radial (barrel k < 0, pincushion k > 0) distortion about the centre: a source point at radius
// x * Rs (Rs the largest distance from the centre to a corner of the source region) moves to
// x * (1 + k x^2) * Rs from the centre's image in the destination, which keeps the centre's
// relative place in a destination of another size. Every destination pixel is written; those
// without a source position get 0. Regions narrower or lower than 2 pixels, a k that is not
// finite and a centre a million pixels or more from the region write nothing.
// Instances: unsigned char (truncating), float.
template <class TS, class TD>
void ImgRadial(const TS* src, int sw, int sh, const CRect<int>& sroi, TD* dst, int dw, int dh, const CRect<int>& droi,
               const CPt2D<double>& centre, double k);

}  // namespace QOR
