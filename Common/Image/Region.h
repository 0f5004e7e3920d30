#pragma once
// The region rules of the image functions:
// 1. Each region is clipped to its own image: CRect<int>(0, 0, w, h) & region (a box likewise
//    against the volume). The result is not reordered.
// 2. A clipped region with left >= right or top >= bottom has no pixels: nothing is read or
//    written, and nothing is reported.
// 3. Element-by-element work visits rows from the top down, each row from left to right.
// 4. In a source-to-destination operation the clipped source region sets the extent and the
//    clipped destination region gives only its top-left corner. Callers pass equal clipped
//    sizes; where they do not, the part that would fall outside the destination image is
//    dropped, so nothing outside either buffer is touched.
#include "Geom2D/Rect.h"
#include "Mesh/Cube.h"

#include <algorithm>

namespace QOR {

inline CRect<int> ClipToImage(int w, int h, const CRect<int>& region)
{
    return CRect<int>(0, 0, w, h) & region;
}

inline CCube<int> ClipToVolume(int w, int h, int d, const CCube<int>& box)
{
    return CCube<int>(0, 0, 0, w, h, d) & box;
}

// The pairing of rule 4: source pixel (sx + i, sy + k) goes to destination pixel
// (dx + i, dy + k) for 0 <= i < cols and 0 <= k < rows.
struct SRegionPair {
    int sx = 0, sy = 0;
    int dx = 0, dy = 0;
    int cols = 0, rows = 0;
};

// False when either clipped region is empty (then nothing is to be done).
inline bool PairRegions(int w, int h, const CRect<int>& region, int dw, int dh, const CRect<int>& dregion,
                        SRegionPair* pair)
{
    const CRect<int> r = ClipToImage(w, h, region);
    const CRect<int> d = ClipToImage(dw, dh, dregion);
    if (r.IsEmpty() || d.IsEmpty())
        return false;
    pair->sx = r.left;
    pair->sy = r.top;
    pair->dx = d.left;
    pair->dy = d.top;
    pair->cols = std::min(r.Width(), dw - d.left);
    pair->rows = std::min(r.Height(), dh - d.top);
    return true;
}

// Rule 4 for volume boxes: source voxel (sx + i, sy + j, sz + k) goes to destination voxel
// (dx + i, dy + j, dz + k).
struct SBoxPair {
    int sx = 0, sy = 0, sz = 0;
    int dx = 0, dy = 0, dz = 0;
    int cols = 0, rows = 0, slices = 0;
};

inline bool PairBoxes(int w, int h, int d, const CCube<int>& box, int dw, int dh, int dd,
                      const CCube<int>& dbox, SBoxPair* pair)
{
    const CCube<int> s = ClipToVolume(w, h, d, box);
    const CCube<int> t = ClipToVolume(dw, dh, dd, dbox);
    if (s.IsEmpty() || t.IsEmpty())
        return false;
    pair->sx = s.x0;
    pair->sy = s.y0;
    pair->sz = s.z0;
    pair->dx = t.x0;
    pair->dy = t.y0;
    pair->dz = t.z0;
    pair->cols = std::min(s.x1 - s.x0, dw - t.x0);
    pair->rows = std::min(s.y1 - s.y0, dh - t.y0);
    pair->slices = std::min(s.z1 - s.z0, dd - t.z0);
    return true;
}

}  // namespace QOR
