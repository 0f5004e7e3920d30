/*
 * Fills boxes and borders of a volume, copies flat sections between volumes and images, and maps a
 * window of voxel values linearly to another type. Voxels lie with x fastest, then y, then z, so a
 * step in y is one width and a step in z is width times height; the section copies differ mainly
 * in which of these strides they pass to a shared row copier. Regions are clipped or paired before
 * any voxel is touched, and an empty result leaves the target unchanged.
 */
#include "Volume/VolumeCopy.h"

#include "Image/ImgCopy.h"
#include "Image/PixelCast.h"
#include "Image/Region.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace QOR {

template <class T>
void ImgAssign3D(T* vol, int w, int h, int d, const CCube<int>& region, T value)
{
    const CCube<int> r = ClipToVolume(w, h, d, region);
    if (r.IsEmpty())
        return;
    // Offsets are computed in ptrdiff_t because w * h * z can exceed int in a large volume.
    const ptrdiff_t slice = ptrdiff_t(w) * h;
    for (int z = r.z0; z < r.z1; ++z)
        for (int y = r.y0; y < r.y1; ++y) {
            T* row = vol + z * slice + ptrdiff_t(y) * w;
            std::fill(row + r.x0, row + r.x1, value);
        }
}

// Splits the border into six boxes and fills each through ImgAssign3D. Widths are measured inward
// from the clipped region, not from the one passed in, and negative widths count as 0.
template <class T>
void ImgAssignBorder3D(T* vol, int w, int h, int d, const CCube<int>& region, T value, int xLow, int yLow,
                       int zLow, int xHigh, int yHigh, int zHigh)
{
    const CCube<int> r = ClipToVolume(w, h, d, region);
    if (r.IsEmpty())
        return;
    // Widths beyond the extent act as the whole extent; clamping also keeps the sums in int.
    const auto band = [](int v, int extent) { return std::clamp(v, 0, extent); };
    xLow = band(xLow, r.Width());
    xHigh = band(xHigh, r.Width());
    yLow = band(yLow, r.Height());
    yHigh = band(yHigh, r.Height());
    zLow = band(zLow, r.Depth());
    zHigh = band(zHigh, r.Depth());
    // The z slabs take the full cross-section, the y slabs only the depth between them, the x
    // slabs only what both leave, so no voxel is written twice unless opposite bands meet. For a
    // 10 x 10 x 10 region with all widths 1 that is 2 * 100 + 2 * 80 + 2 * 64 = 488 voxels, or
    // 1000 less the 8 x 8 x 8 core.
    const CCube<int> boxes[6] = {
        {r.x0, r.y0, r.z0, r.x1, r.y1, r.z0 + zLow},
        {r.x0, r.y0, r.z1 - zHigh, r.x1, r.y1, r.z1},
        {r.x0, r.y0, r.z0 + zLow, r.x1, r.y0 + yLow, r.z1 - zHigh},
        {r.x0, r.y1 - yHigh, r.z0 + zLow, r.x1, r.y1, r.z1 - zHigh},
        {r.x0, r.y0 + yLow, r.z0 + zLow, r.x0 + xLow, r.y1 - yHigh, r.z1 - zHigh},
        {r.x1 - xHigh, r.y0 + yLow, r.z0 + zLow, r.x1, r.y1 - yHigh, r.z1 - zHigh},
    };
    // Opposite bands that overlap turn the boxes between them inside out: with depth 4 and both z
    // widths 3 the middle would run from 3 to 1. Such boxes hold nothing, and the z slabs have
    // already covered the region.
    for (const CCube<int>& b : boxes) {
        const CCube<int> part = b & r;
        if (!part.IsEmpty())
            ImgAssign3D(vol, w, h, d, part, value);
    }
}

namespace {

// Copies rows of a section: for k < rows, the run of cols elements from src + k * srcRow,
// each step srcStep apart, to dst + k * dstRow, each step dstStep apart.
template <class S, class D>
void CopyPlaneRows(const S* src, ptrdiff_t srcStep, ptrdiff_t srcRow, D* dst, ptrdiff_t dstStep, ptrdiff_t dstRow,
                   int cols, int rows)
{
    for (int k = 0; k < rows; ++k, src += srcRow, dst += dstRow) {
        // Only when both sides are contiguous can a row go through as one run; a section along y
        // has a stride of one row and needs the element loop.
        if (srcStep == 1 && dstStep == 1) {
            ConvertRun(src, dst, cols);
        } else {
            for (int i = 0; i < cols; ++i)
                dst[i * dstStep] = ConvertPixel<S, D>(src[i * srcStep]);
        }
    }
}

}  // namespace

// Image columns follow x and image rows follow z, so region's y range is a z range and p.sy is a
// slice number. With w = 10, h = 5, n = 2, p.sx = 3 and p.sy = 1 the copy starts at 50 + 20 + 3 =
// 73, and the next row at 123.
template <class S, class D>
void ImgCopyXZ_2D(const S* vol, int w, int h, int d, const CRect<int>& region, int n, D* img, int dw, int dh,
                  const CRect<int>& imgRegion)
{
    SRegionPair p;
    if (n < 0 || n >= h || !PairRegions(w, d, region, dw, dh, imgRegion, &p))
        return;
    const ptrdiff_t slice = ptrdiff_t(w) * h;
    CopyPlaneRows(vol + p.sy * slice + ptrdiff_t(n) * w + p.sx, 1, slice, img + ptrdiff_t(p.dy) * dw + p.dx, 1, dw,
                  p.cols, p.rows);
}

// Image columns follow y, so neighbouring pixels are w voxels apart. With w = 10, h = 5, n = 4,
// p.sx = 2 and p.sy = 1 the copy reads voxels 74, 84, 94 and so on, and the next row starts at
// 124.
template <class S, class D>
void ImgCopyYZ_2D(const S* vol, int w, int h, int d, const CRect<int>& region, int n, D* img, int dw, int dh,
                  const CRect<int>& imgRegion)
{
    SRegionPair p;
    if (n < 0 || n >= w || !PairRegions(h, d, region, dw, dh, imgRegion, &p))
        return;
    const ptrdiff_t slice = ptrdiff_t(w) * h;
    CopyPlaneRows(vol + p.sy * slice + ptrdiff_t(p.sx) * w + n, w, slice, img + ptrdiff_t(p.dy) * dw + p.dx, 1, dw,
                  p.cols, p.rows);
}

template <class S, class D>
void ImgCopy2D_XY(const S* img, int w, int h, const CRect<int>& imgRegion, D* vol, int dw, int dh, int dd,
                  const CRect<int>& region, int n)
{
    // ImgCopy is handed a single slice and cannot see the depth, so n must be checked before the
    // pointer is moved.
    if (n < 0 || n >= dd || dw <= 0 || dh <= 0)
        return;
    ImgCopy(img, w, h, imgRegion, vol + ptrdiff_t(dw) * dh * n, dw, dh, region);
}

// Mirror of ImgCopyXZ_2D: the volume is now the target, so p.dx is an x position and p.dy a slice
// number.
template <class S, class D>
void ImgCopy2D_XZ(const S* img, int w, int h, const CRect<int>& imgRegion, D* vol, int dw, int dh, int dd,
                  const CRect<int>& region, int n)
{
    SRegionPair p;
    if (n < 0 || n >= dh || !PairRegions(w, h, imgRegion, dw, dd, region, &p))
        return;
    const ptrdiff_t slice = ptrdiff_t(dw) * dh;
    CopyPlaneRows(img + ptrdiff_t(p.sy) * w + p.sx, 1, w, vol + p.dy * slice + ptrdiff_t(n) * dw + p.dx, 1, slice,
                  p.cols, p.rows);
}

// Mirror of ImgCopyYZ_2D: p.dx counts rows of the volume, and consecutive image pixels land dw
// voxels apart at x = n.
template <class S, class D>
void ImgCopy2D_YZ(const S* img, int w, int h, const CRect<int>& imgRegion, D* vol, int dw, int dh, int dd,
                  const CRect<int>& region, int n)
{
    SRegionPair p;
    if (n < 0 || n >= dw || !PairRegions(w, h, imgRegion, dh, dd, region, &p))
        return;
    const ptrdiff_t slice = ptrdiff_t(dw) * dh;
    CopyPlaneRows(img + ptrdiff_t(p.sy) * w + p.sx, 1, w, vol + p.dy * slice + ptrdiff_t(p.dx) * dw + n, dw, slice,
                  p.cols, p.rows);
}

// Values up to the lower input bound become the lower output, values from the upper bound on
// become the upper output, and those between follow a line. Both pairs are sorted separately, so
// swapping in1 and in2 or out1 and out2 changes nothing and the mapping never falls.
template <class S, class D>
void ImgLinear3D(const S* src, int w, int h, int d, const CCube<int>& region, D* dst, int dw, int dh, int dd,
                 const CCube<int>& dregion, S in1, S in2, D out1, D out2)
{
    SBoxPair p;
    if (!PairBoxes(w, h, d, region, dw, dh, dd, dregion, &p))
        return;
    const D lo = std::min(out1, out2), hi = std::max(out1, out2);
    S u = std::min(in1, in2), v = std::max(in1, in2);
    // Equal bounds would divide by zero, so the window is widened by one and acts as a threshold:
    // with both at 100, values up to 100 give lo and the rest hi. At the type's maximum it widens
    // downward, because u + 1 would not fit.
    if (u == v) {
        if (v < std::numeric_limits<S>::max())
            v = S(u + 1);
        else
            u = S(v - 1);
    }
    // The differences are exact in 64-bit unsigned arithmetic also across the whole long range.
    const double inSpan = double(uint64_t(v) - uint64_t(u));
    const double s = double(int64_t(hi) - int64_t(lo)) / inSpan;
    // The line is anchored at v mapping to hi. For inputs 100 and 200 and outputs 0 and 255, s =
    // 2.55 and b = -255, so 120 maps to 51.
    const double b = double(hi) - double(v) * s;
    const ptrdiff_t sSlice = ptrdiff_t(w) * h, dSlice = ptrdiff_t(dw) * dh;
    for (int k = 0; k < p.slices; ++k)
        for (int j = 0; j < p.rows; ++j) {
            const S* sp = src + (p.sz + k) * sSlice + ptrdiff_t(p.sy + j) * w + p.sx;
            D* dp = dst + (p.dz + k) * dSlice + ptrdiff_t(p.dy + j) * dw + p.dx;
            for (int i = 0; i < p.cols; ++i) {
                const S c = sp[i];
                // Testing the bounds first returns lo and hi exactly, free of rounding in s and b;
                // only values strictly inside the window are computed.
                dp[i] = c <= u ? lo : c >= v ? hi : StorePixel<D>(double(c) * s + b);
            }
        }
}

// The template bodies live in this source file, so other sources can link only against the type
// combinations instantiated from here on. A new pixel type needs its own line.
#define QOR_ASSIGN3D(T)                                                                                    \
    template void ImgAssign3D<T>(T*, int, int, int, const CCube<int>&, T);                                 \
    template void ImgAssignBorder3D<T>(T*, int, int, int, const CCube<int>&, T, int, int, int, int, int, int);
QOR_ASSIGN3D(unsigned char)
QOR_ASSIGN3D(unsigned short)
QOR_ASSIGN3D(long)
QOR_ASSIGN3D(float)
#undef QOR_ASSIGN3D

#define QOR_SECTION_OUT(S, D)                                                                                   \
    template void ImgCopyXZ_2D<S, D>(const S*, int, int, int, const CRect<int>&, int, D*, int, int, const CRect<int>&); \
    template void ImgCopyYZ_2D<S, D>(const S*, int, int, int, const CRect<int>&, int, D*, int, int, const CRect<int>&);
QOR_SECTION_OUT(unsigned char, unsigned char)
QOR_SECTION_OUT(unsigned char, float)
#undef QOR_SECTION_OUT

#define QOR_SECTION_IN(S, D)                                                                                    \
    template void ImgCopy2D_XY<S, D>(const S*, int, int, const CRect<int>&, D*, int, int, int, const CRect<int>&, int); \
    template void ImgCopy2D_XZ<S, D>(const S*, int, int, const CRect<int>&, D*, int, int, int, const CRect<int>&, int); \
    template void ImgCopy2D_YZ<S, D>(const S*, int, int, const CRect<int>&, D*, int, int, int, const CRect<int>&, int);
QOR_SECTION_IN(unsigned char, unsigned char)
#undef QOR_SECTION_IN

template void ImgLinear3D<unsigned short, unsigned char>(const unsigned short*, int, int, int, const CCube<int>&,
                                                         unsigned char*, int, int, int, const CCube<int>&,
                                                         unsigned short, unsigned short, unsigned char, unsigned char);
template void ImgLinear3D<long, unsigned char>(const long*, int, int, int, const CCube<int>&, unsigned char*, int, int,
                                               int, const CCube<int>&, long, long, unsigned char, unsigned char);

}  // namespace QOR
