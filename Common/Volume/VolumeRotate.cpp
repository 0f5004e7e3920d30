/*
 * Turns a box of voxels by quarter turns and mirrors one in place, leaving the pixel work to the
 * 2D image functions. ImgRotate3D clips both boxes and checks angle and extents before writing,
 * then copies, turns z slices straight into the destination, or carries x and y sections through
 * scratch images. ImgFlip3D mirrors inside each slice for x and y and swaps rows between slices
 * for z.
 */
#include "Volume/VolumeRotate.h"

#include "Filter/Rotate.h"
#include "Foundation/Report.h"
#include "Image/ImgCopy.h"
#include "Image/Region.h"
#include "Volume/VolumeCopy.h"
#include "Volume/VolumeSupport.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace QOR {

template <class T>
void ImgRotate3D(const T* src, int w, int h, int d, const CCube<int>& region, T* dst, int dw, int dh, int dd,
                 const CCube<int>& dregion, int axis, int angle)
{
    const CCube<int> s = ClipToVolume(w, h, d, region), t = ClipToVolume(dw, dh, dd, dregion);
    // The remainder keeps the sign of the dividend, so 360 is added back: -90 becomes 270, and 450
    // becomes 90.
    const int g = ((angle % 360) + 360) % 360;
    if (g % 90 != 0) {
        ReportError("ImgRotate3D", "Angle not supported.");
        return;
    }
    if (s.IsEmpty() || t.IsEmpty())
        return;
    const CSize3D<int> S = s.Size(), D = t.Size();
    // Other axis codes skip the extents check: with angle 0 they still reach the copy, with a turn
    // they return further down.
    if (axis >= 0 && axis <= 2) {
        bool fits = S.width == D.width && S.height == D.height && S.depth == D.depth;
        // A quarter turn swaps the two extents across the axis: a 4 x 5 x 3 box about y needs a 3
        // x 5 x 4 destination.
        if (g == 90 || g == 270) {
            if (axis == 0)
                fits = S.width == D.width && S.height == D.depth && S.depth == D.height;
            else if (axis == 1)
                fits = S.width == D.depth && S.height == D.height && S.depth == D.width;
            else
                fits = S.width == D.height && S.height == D.width && S.depth == D.depth;
        }
        if (!fits) {
            ReportError("ImgRotate3D", "Improper image size.");
            return;
        }
    }
    if (g == 0) {
        ImgCopy3D(src, w, h, d, s, dst, dw, dh, dd, t);
        return;
    }
    // Slices turn by +g, sections (columns x or y, rows z) by -g.
    const int sliceTurn = g * 100, sectionTurn = (36000 - g * 100) % 36000;
    if (axis == 2) {
        const CRect<int> from(s.x0, s.y0, s.x1, s.y1), to(t.x0, t.y0, t.x1, t.y1);
        for (int k = 0; k < S.depth; ++k)
            ImgRotate(src + VoxelOffset(w, h, 0, 0, s.z0 + k), w, h, from, dst + VoxelOffset(dw, dh, 0, 0, t.z0 + k),
                      dw, dh, to, sliceTurn, false);
        return;
    }
    if (axis != 0 && axis != 1)
        return;
    // One section at a time through two scratch images: cols x rows, then turned.
    const int cols = axis == 1 ? S.width : S.height, rows = S.depth;
    const int turnedCols = g == 180 ? cols : rows, turnedRows = g == 180 ? rows : cols;
    // A turn keeps the pixel count, so both images are sized once and reused for each section. If
    // an allocation throws, the destination has not been written yet.
    std::vector<T> section(size_t(cols) * size_t(rows)), turned(section.size());
    const CRect<int> whole(0, 0, cols, rows), turnedWhole(0, 0, turnedCols, turnedRows);
    if (axis == 1) {
        for (int y = s.y0; y < s.y1; ++y) {
            ImgCopyXZ_2D(src, w, h, d, CRect<int>(s.x0, s.z0, s.x1, s.z1), y, section.data(), cols, rows, whole);
            // Columns are x and rows z, so 90 degrees is passed as 27000: turned pixel (X, Z)
            // takes section pixel (Z, rows - 1 - X).
            ImgRotate(section.data(), cols, rows, whole, turned.data(), turnedCols, turnedRows, turnedWhole,
                      sectionTurn, false);
            ImgCopy2D_XZ(turned.data(), turnedCols, turnedRows, turnedWhole, dst, dw, dh, dd,
                         CRect<int>(t.x0, t.z0, t.x1, t.z1), t.y0 + (y - s.y0));
        }
    } else {
        for (int x = s.x0; x < s.x1; ++x) {
            ImgCopyYZ_2D(src, w, h, d, CRect<int>(s.y0, s.z0, s.y1, s.z1), x, section.data(), cols, rows, whole);
            ImgRotate(section.data(), cols, rows, whole, turned.data(), turnedCols, turnedRows, turnedWhole,
                      sectionTurn, false);
            ImgCopy2D_YZ(turned.data(), turnedCols, turnedRows, turnedWhole, dst, dw, dh, dd,
                         CRect<int>(t.y0, t.z0, t.y1, t.z1), t.x0 + (x - s.x0));
        }
    }
}

template <class T>
void ImgFlip3D(T* vol, int w, int h, int d, const CCube<int>& region, int axis)
{
    const CCube<int> r = ClipToVolume(w, h, d, region);
    if (r.IsEmpty())
        return;
    const CRect<int> rect(r.x0, r.y0, r.x1, r.y1);
    if (axis <= 1) {
        for (int z = r.z0; z < r.z1; ++z)
            ImgFlip(vol + VoxelOffset(w, h, 0, 0, z), w, h, rect, axis < 1);
        return;
    }
    // Slices swap in pairs from the outside in: with depth 5, slices 0 and 4, then 1 and 3, while
    // slice 2 stays. Running k over the full depth would swap everything back.
    for (int k = 0; k < r.Depth() / 2; ++k)
        for (int y = r.y0; y < r.y1; ++y) {
            T* a = vol + VoxelOffset(w, h, r.x0, y, r.z0 + k);
            std::swap_ranges(a, a + r.Width(), vol + VoxelOffset(w, h, r.x0, y, r.z1 - 1 - k));
        }
}

template void ImgRotate3D<unsigned char>(const unsigned char*, int, int, int, const CCube<int>&, unsigned char*, int,
                                         int, int, const CCube<int>&, int, int);
template void ImgFlip3D<unsigned char>(unsigned char*, int, int, int, const CCube<int>&, int);

}  // namespace QOR
