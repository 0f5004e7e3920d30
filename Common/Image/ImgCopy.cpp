#include "Image/ImgCopy.h"

#include "Image/PixelCast.h"
#include "Image/Region.h"

#include <cstddef>

namespace QOR {

template <class S, class D>
void ImgCopy(const S* src, int w, int h, const CRect<int>& roi, D* dst, int dw, int dh, const CRect<int>& droi)
{
    SRegionPair p;
    if (!PairRegions(w, h, roi, dw, dh, droi, &p))
        return;
    // Whole rows of equal-width images form one contiguous run.
    if (p.sx == 0 && p.dx == 0 && p.cols == w && p.cols == dw) {
        ConvertRun(src + ptrdiff_t(p.sy) * w, dst + ptrdiff_t(p.dy) * dw, ptrdiff_t(p.rows) * p.cols);
        return;
    }
    const S* s = src + ptrdiff_t(p.sy) * w + p.sx;
    D* t = dst + ptrdiff_t(p.dy) * dw + p.dx;
    for (int k = 0; k < p.rows; ++k, s += w, t += dw)
        ConvertRun(s, t, p.cols);
}

template <class S, class D>
void ImgCopy3D(const S* src, int w, int h, int d, const CCube<int>& box, D* dst, int dw, int dh, int dd,
               const CCube<int>& dbox)
{
    SBoxPair p;
    if (!PairBoxes(w, h, d, box, dw, dh, dd, dbox, &p))
        return;
    const ptrdiff_t sSlice = ptrdiff_t(w) * h;
    const ptrdiff_t dSlice = ptrdiff_t(dw) * dh;
    // Whole slices of volumes with equal slices form one contiguous run.
    if (p.sx == 0 && p.sy == 0 && p.dx == 0 && p.dy == 0 && p.cols == w && p.cols == dw && p.rows == h &&
        p.rows == dh) {
        ConvertRun(src + p.sz * sSlice, dst + p.dz * dSlice, ptrdiff_t(p.slices) * sSlice);
        return;
    }
    for (int k = 0; k < p.slices; ++k) {
        const S* s = src + (p.sz + k) * sSlice + ptrdiff_t(p.sy) * w + p.sx;
        D* t = dst + (p.dz + k) * dSlice + ptrdiff_t(p.dy) * dw + p.dx;
        for (int j = 0; j < p.rows; ++j, s += w, t += dw)
            ConvertRun(s, t, p.cols);
    }
}

template <class S, class D>
void ImgCopyXY_2D(const S* vol, int w, int h, int d, const CRect<int>& roi, int z, D* dst, int dw, int dh,
                  const CRect<int>& droi)
{
    if (z < 0 || z >= d || w <= 0 || h <= 0)
        return;
    ImgCopy(vol + ptrdiff_t(w) * h * z, w, h, roi, dst, dw, dh, droi);
}

#define QOR_IMGCOPY(S, D)                                                                              \
    template void ImgCopy<S, D>(const S*, int, int, const CRect<int>&, D*, int, int, const CRect<int>&);

// The conversions the image commands, the display image and the files use.
QOR_IMGCOPY(signed char, signed char)
QOR_IMGCOPY(unsigned char, unsigned char)
QOR_IMGCOPY(short, short)
QOR_IMGCOPY(unsigned short, unsigned short)
QOR_IMGCOPY(float, float)
QOR_IMGCOPY(signed char, float)
QOR_IMGCOPY(unsigned char, float)
QOR_IMGCOPY(short, float)
QOR_IMGCOPY(unsigned short, float)
QOR_IMGCOPY(int, float)
QOR_IMGCOPY(unsigned int, float)
QOR_IMGCOPY(long, float)
QOR_IMGCOPY(unsigned long, float)
QOR_IMGCOPY(double, float)
QOR_IMGCOPY(int, double)
QOR_IMGCOPY(float, double)
QOR_IMGCOPY(unsigned short, unsigned char)
QOR_IMGCOPY(float, unsigned char)
QOR_IMGCOPY(float, signed char)
QOR_IMGCOPY(float, unsigned short)
QOR_IMGCOPY(float, short)
QOR_IMGCOPY(float, int)
QOR_IMGCOPY(float, unsigned int)
// Plain char buffers of other libraries, read as signed 8-bit values.
QOR_IMGCOPY(char, char)
QOR_IMGCOPY(char, float)
QOR_IMGCOPY(float, char)
#undef QOR_IMGCOPY

#define QOR_IMGCOPY3D(S, D)                                                                            \
    template void ImgCopy3D<S, D>(const S*, int, int, int, const CCube<int>&, D*, int, int, int,         \
                                  const CCube<int>&);

QOR_IMGCOPY3D(signed char, unsigned char)
QOR_IMGCOPY3D(signed char, signed char)
QOR_IMGCOPY3D(unsigned char, unsigned char)
QOR_IMGCOPY3D(short, short)
QOR_IMGCOPY3D(unsigned short, unsigned short)
QOR_IMGCOPY3D(float, float)
QOR_IMGCOPY3D(char, unsigned char)
QOR_IMGCOPY3D(char, char)
#undef QOR_IMGCOPY3D

template void ImgCopyXY_2D<unsigned char, unsigned char>(const unsigned char*, int, int, int, const CRect<int>&,
                                                         int, unsigned char*, int, int, const CRect<int>&);
template void ImgCopyXY_2D<unsigned char, float>(const unsigned char*, int, int, int, const CRect<int>&, int,
                                                 float*, int, int, const CRect<int>&);

}  // namespace QOR
