#pragma once
// The relief side of one flat lithophane plate, and the ledge that forces a thickness map's
// edge to the maximum thickness.
#include "Foundation/Records.h"
#include "Litho/LithoBuffers.h"
#include "Litho/LithoParams.h"

namespace QOR {

// Appends the relief side of a plate width x height mm in the plate frame: x across from 0 to
// width, y up from 0 to height, the flat face plane z = 0 (built by the caller) and the relief at
// z = -thickness. The photo (row 0 at the top, may be null) is cropped about its centre to the
// grid's aspect, shrunk by area averaging to the grid pitch when it has more columns than the
// grid (never enlarged) and normalised by its own extremes. A border band of m_borderSize
// surrounds the relief; a dark border stands at m_borderThick with a 45-degree chamfer and a
// ledge. The border level (-m_borderThick with a dark border, else -0.9 x m_minThick) is written
// to *depthOut first, on every path. Without a usable photo (null, smaller than 2 x 2, or a grid
// below 2 x 2) a plain plate is appended; when the crop is under 2 pixels wide or high nothing
// is. The record and the photo's values are the caller's to check (finite, validated).
void DrawFlatExt(const SLithoParams& p, float width, float height, float* depthOut, const float* photo, int w, int h,
                 SColor filament, SLithoBuffers* out);

// Sets the map's outer frame (top and bottom rows, and unless wrap the first and last columns) to
// the value of the maximum thickness (lo for a positive image, hi for a negative one) and, when
// 2n + 2 is below both sizes, fills the n + 1 outer rows and columns inside that frame from the
// kept pixels around them (inverse-square distance weighting): a ledge n pixels wide.
void EdgeToLedge(const SLithoParams& p, float* map, int w, int h, float lo, float hi, int n, bool wrap);

// Preview colour of a relief vertex of light share q (0..1): per channel
// trunc((filament x 0.5 / 255 + 0.5) x (light x q) + 0.5), light x q in float, clamped to 0..255.
SColor LithoReliefColour(const SColor& light, const SColor& filament, float q);

}  // namespace QOR
