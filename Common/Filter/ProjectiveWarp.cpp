/*
 * Warps an image through a 3 x 3 projective matrix, stored row by row, that maps destination
 * pixels to source positions. Walking the destination gives each of its region's pixels one value,
 * without holes. Coordinates are those of the whole images, not relative to the regions. The
 * source is read while the destination is written, so they must not share pixels.
 */
#include "Filter/ProjectiveWarp.h"

#include "Image/Region.h"

#include <cmath>
#include <cstddef>

namespace QOR {

namespace {

// The unused pointer selects the overload by pixel type; ImgProjDefm passes a null one.
inline float StoreProjected(double v, float*)
{
    return static_cast<float>(v);
}
inline unsigned char StoreProjected(double v, unsigned char*)
{
    // Going through int cuts off the fraction, so 99.9 is stored as 99.
    return static_cast<unsigned char>(static_cast<int>(v));
}

}  // namespace

template <class T>
void ImgProjDefm(const T* src, int w, int h, const CRect<int>& roi, T* dst, int dw, int dh, const CRect<int>& droi,
                 const double* H, bool linear)
{
    const CRect<int> Rs = ClipToImage(w, h, roi);
    const CRect<int> Rd = ClipToImage(dw, dh, droi);
    for (int y = Rd.top; y < Rd.bottom; ++y) {
        T* out = dst + size_t(y) * size_t(dw);
        for (int x = Rd.left; x < Rd.right; ++x) {
            // Written first, so the early exits below leave the pixel at 0.
            out[x] = T(0);
            const double q = H[6] * x + H[7] * y + H[8];
            // Such a pixel maps to infinity and has no source position.
            if (q == 0)
                continue;
            const double sx = (H[0] * x + H[1] * y + H[2]) / q;
            const double sy = (H[3] * x + H[4] * y + H[5]) / q;
            if (!linear) {
                // Kept in double until the bounds are checked, since a far-off position might not
                // fit an integer.
                const double ix = std::floor(sx + 0.5), iy = std::floor(sy + 0.5);
                if (ix >= Rs.left && ix < Rs.right && iy >= Rs.top && iy < Rs.bottom)
                    out[x] = src[size_t(iy) * size_t(w) + size_t(ix)];
                continue;
            }
            // Inside from the first to the last pixel centre: a sample on the last column or
            // row gives its neighbour beyond the weight 0 and reads no further.
            if (!(sx >= Rs.left && sx <= Rs.right - 1 && sy >= Rs.top && sy <= Rs.bottom - 1))
                continue;
            // The check above is negated as a whole, so NaN positions have been turned away before
            // this conversion.
            const int ix = int(std::floor(sx)), iy = int(std::floor(sy));
            const size_t right = ix + 1 < Rs.right ? 1 : 0, below = iy + 1 < Rs.bottom ? size_t(w) : 0;
            const T* s0 = src + size_t(iy) * size_t(w) + size_t(ix);
            const T* s1 = s0 + below;
            // The weights are products of the distances to the opposite neighbours. At sx = 2.25,
            // sy = 3.5 they are 0.375, 0.125, 0.375 and 0.125, which add up to 1.
            const double v = double(s0[0]) * (ix + 1 - sx) * (iy + 1 - sy) + double(s0[right]) * (sx - ix) * (iy + 1 - sy) +
                             double(s1[0]) * (ix + 1 - sx) * (sy - iy) + double(s1[right]) * (sx - ix) * (sy - iy);
            out[x] = StoreProjected(v, static_cast<T*>(nullptr));
        }
    }
}

template void ImgProjDefm<unsigned char>(const unsigned char*, int, int, const CRect<int>&, unsigned char*, int, int,
                                         const CRect<int>&, const double*, bool);
template void ImgProjDefm<float>(const float*, int, int, const CRect<int>&, float*, int, int, const CRect<int>&,
                                 const double*, bool);

}  // namespace QOR
