#include "Image/ImgIntegral.h"

#include "Image/Region.h"

#include <algorithm>
#include <cstddef>

namespace QOR {

namespace {

// One running sum per row added to the row above; squares is null when not asked for.
template <class S, class D>
void Integrate(const S* src, int w, const SRegionPair& pair, D* dst, int dw, D* squares, int sw, int sx, int sy)
{
    for (int j = 0; j < pair.rows; ++j) {
        const S* s = src + size_t(pair.sy + j) * size_t(w) + size_t(pair.sx);
        D* out = dst + size_t(pair.dy + j) * size_t(dw) + size_t(pair.dx);
        const D* above = j > 0 ? out - size_t(dw) : nullptr;
        D* sq = squares ? squares + size_t(sy + j) * size_t(sw) + size_t(sx) : nullptr;
        const D* sqAbove = sq && j > 0 ? sq - size_t(sw) : nullptr;
        float rowSum = 0, rowSquares = 0;
        for (int i = 0; i < pair.cols; ++i) {
            const float v = static_cast<float>(s[i]);
            rowSum += v;
            out[i] = static_cast<D>(above ? rowSum + static_cast<float>(above[i]) : rowSum);
            if (sq) {
                rowSquares += v * v;
                sq[i] = static_cast<D>(sqAbove ? rowSquares + static_cast<float>(sqAbove[i]) : rowSquares);
            }
        }
    }
}

}  // namespace

template <class S, class D>
void ImgIntegral(const S* src, int w, int h, const CRect<int>& region, D* dst, int dw, int dh,
                 const CRect<int>& dregion)
{
    SRegionPair pair;
    if (!PairRegions(w, h, region, dw, dh, dregion, &pair))
        return;
    Integrate(src, w, pair, dst, dw, static_cast<D*>(nullptr), 0, 0, 0);
}

template <class S, class D>
void ImgIntegral(const S* src, int w, int h, const CRect<int>& region, D* dst, int dw, int dh,
                 const CRect<int>& dregion, D* squares, int sw, int sh, const CRect<int>& sregion)
{
    SRegionPair pair, second;
    if (!PairRegions(w, h, region, dw, dh, dregion, &pair) || !PairRegions(w, h, region, sw, sh, sregion, &second))
        return;
    // Both tables cover the part that fits into each of them.
    pair.cols = std::min(pair.cols, second.cols);
    pair.rows = std::min(pair.rows, second.rows);
    Integrate(src, w, pair, dst, dw, squares, sw, second.dx, second.dy);
}

template void ImgIntegral<float, float>(const float*, int, int, const CRect<int>&, float*, int, int,
                                        const CRect<int>&);
template void ImgIntegral<float, float>(const float*, int, int, const CRect<int>&, float*, int, int,
                                        const CRect<int>&, float*, int, int, const CRect<int>&);
template void ImgIntegral<unsigned char, float>(const unsigned char*, int, int, const CRect<int>&, float*, int, int,
                                                const CRect<int>&);

}  // namespace QOR
