/*
 * Estimates the translation and brightness difference between two overlapping images, then blends
 * the shifted smaller region into a canvas holding the larger one. ImgStitching gets both values
 * from ImgRigidAlign, which matches nine patches with ImgMatch and refines each hit through
 * ImgMatchSubpixel; that in turn scores fractional shifts on copies made by ImgCopySubpixel.
 * ImgStitching uses the same copier for its final resampling. The functions share no state and
 * pass results through pointer arguments.
 */
#include "Filter/Stitch.h"

#include "Filter/TemplateMatch.h"
#include "Foundation/Report.h"
#include "Image/ImgCopy.h"
#include "Image/Region.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <new>

namespace QOR {

// Splits the offset into a whole part, which moves the read position, and a fraction, which sets
// the bilinear weights.
template <class T>
bool ImgCopySubpixel(const T* src, int w, int h, const CRect<int>& rc, T* dst, int dw, int dh, const CRect<int>& droi,
                     const CPt2D<float>* offset)
{
    const float ox = offset->x, oy = offset->y;
    // NaN would pass the bounds test below, since each of its comparisons would be false, and
    // converting it to int is undefined.
    if (!std::isfinite(ox) || !std::isfinite(oy))
        return false;
    // right and bottom are exclusive, so this also covers the extra neighbour a fraction reads:
    // with right 10 and ox 0.25 the last pair is columns 9 and 10, and w must be at least 11.
    if (float(rc.left) + ox < 0 || float(rc.right) + ox > float(w) || float(rc.top) + oy < 0 ||
        float(rc.bottom) + oy > float(h))
        return false;
    const int fx0 = int(std::floor(ox)), fy0 = int(std::floor(oy));
    // Weights of the left and upper neighbours. floor keeps them within 0 to 1 for negative
    // offsets too: ox = -0.75 gives fx0 = -1 and a = 0.75.
    const float a = 1 - ox + float(fx0), b = 1 - oy + float(fy0);
    if (a == 1 && b == 1) {
        CRect<int> moved = rc;
        moved.Offset(fx0, fy0);
        ImgCopy(src, w, h, moved, dst, dw, dh, droi);
        return true;
    }
    const CRect<int> d = ClipToImage(dw, dh, droi);
    const int cols = std::min(rc.Width(), d.Width()), rows = std::min(rc.Height(), d.Height());
    const float ab = a * b, a1b = (1 - a) * b, ab1 = a * (1 - b), a1b1 = (1 - a) * (1 - b);
    for (int j = 0; j < rows; ++j) {
        const int sy = rc.top + j + fy0;
        const T* s0 = src + size_t(sy) * size_t(w);
        // With a whole vertical offset the row below may lie past the image's end, so it is not
        // addressed.
        const T* s1 = b == 1 ? s0 : s0 + size_t(w);
        T* out = dst + size_t(d.top + j) * size_t(dw) + size_t(d.left);
        for (int i = 0; i < cols; ++i) {
            const int sx = rc.left + i + fx0;
            if (b == 1)
                out[i] = s0[sx] * a + s0[sx + 1] * (1 - a);
            else if (a == 1)
                out[i] = s0[sx] * b + s1[sx] * (1 - b);
            else
                out[i] = s0[sx] * ab + s0[sx + 1] * a1b + s1[sx] * ab1 + s1[sx + 1] * a1b1;
        }
    }
    return true;
}

template <class T>
void ImgMatchSubpixel(const T* mother, int w, int h, const CRect<int>& roi, const T* child, int cw, int ch,
                      const CRect<int>& croi, int iterations, CPt2D<float>* d, float* score)
{
    const CRect<int> M = ClipToImage(w, h, roi);
    const CRect<int> C = ClipToImage(cw, ch, croi);
    // A displacement that is not finite, or beyond any image, has no placement.
    if (C.IsEmpty() || !(std::fabs(d->x) < 1e9f) || !(std::fabs(d->y) < 1e9f))
        return;
    // The search area is exactly the child's size, so ImgMatch has a single candidate and returns
    // the coefficient of that placement.
    CRect<int> candidate = C;
    candidate.Offset(int(d->x), int(d->y));
    candidate &= M;
    if (candidate.Width() != C.Width() || candidate.Height() != C.Height())
        return;
    CPt2D<int> pos;
    float best = 0;
    if (!ImgMatch(mother, w, h, candidate, child, cw, ch, C, 1, 1, &pos, &best))
        return;
    std::vector<T> buffer(size_t(C.Width()) * size_t(C.Height()));
    const CRect<int> bufferRect(0, 0, C.Width(), C.Height());
    CPt2D<float> bestD = *d;
    float step = 0.5f;
    for (int r = 0; r < iterations; ++r, step *= 0.5f) {
        const float px = bestD.x, py = bestD.y;
        const CPt2D<float> tries[4] = {{px - step, py - step}, {px + step, py - step}, {px - step, py + step},
                                       {px + step, py + step}};
        for (const CPt2D<float>& t : tries) {
            // A trial that leaves the mother image is skipped and the others still run; the limit
            // here is the whole image, not M.
            if (!ImgCopySubpixel(mother, w, h, C, buffer.data(), C.Width(), C.Height(), bufferRect, &t))
                continue;
            float s = 0;
            if (ImgMatch(buffer.data(), C.Width(), C.Height(), bufferRect, child, cw, ch, C, 1, 1, &pos, &s) && s > best) {
                best = s;
                bestD = t;
            }
        }
    }
    *d = bestD;
    *score = best;
}

namespace {

// Averages the part of roi inside the image; an empty part returns false before the division by
// its area.
template <class T>
bool RegionMean(const T* img, int w, int h, const CRect<int>& roi, float* mean)
{
    const CRect<int> r = ClipToImage(w, h, roi);
    if (r.IsEmpty())
        return false;
    double sum = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            sum += double(img[size_t(y) * size_t(w) + size_t(x)]);
    *mean = static_cast<float>(sum / (double(r.Width()) * double(r.Height())));
    return true;
}

}  // namespace

// The patch with the highest refined score alone decides the translation; on ties the earlier one
// in row order stays.
template <class T>
bool ImgRigidAlign(const T* img1, int w1, int h1, const CRect<int>& roi1, const T* img2, int w2, int h2,
                   const CRect<int>& roi2, double* dx, double* dy, double* offset)
{
    const CRect<int> R1 = ClipToImage(w1, h1, roi1);
    const CRect<int> R2 = ClipToImage(w2, h2, roi2);
    const int cw = R2.Width() / 10, ch = R2.Height() / 10;
    const int Wc = R2.Width() - cw, Hc = R2.Height() - ch;
    if (Wc <= 2 || Hc <= 2 || cw < 1 || ch < 1)
        return false;
    const int m = std::min(cw, ch);
    // Coarse sampling step for ImgMatch: a shorter side of 100 gives 5, and 180 or more gives 9.
    // Below 20 the division would yield 0.
    const int gap = m < 20 ? 1 : std::min(m / 20, 9);
    // Lies below the -1 from which ImgMatch starts its own score, so it still means no match after
    // the loops.
    float bestScore = -2;
    CPt2D<float> bestD;
    CRect<int> bestPatch;
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            // Start, middle and end positions: a region 200 wide has cw = 20 and Wc = 180, giving
            // offsets 0, 90 and 180, so the last patch ends at the region's edge.
            const int left = R2.left + int(float(i) * float(Wc) * 0.5f + 0.5f);
            const int top = R2.top + int(float(j) * float(Hc) * 0.5f + 0.5f);
            const CRect<int> patch(left, top, left + cw, top + ch);
            CPt2D<int> pos;
            float score = 0;
            if (!ImgMatch(img1, w1, h1, R1, img2, w2, h2, patch, gap, gap, &pos, &score))
                continue;
            CPt2D<float> d(float(pos.x - left), float(pos.y - top));
            ImgMatchSubpixel(img1, w1, h1, R1, img2, w2, h2, patch, 8, &d, &score);
            if (score > bestScore) {
                bestScore = score;
                bestD = d;
                bestPatch = patch;
            }
        }
    }
    if (bestScore == -2)
        return false;  // no patch fits into image 1's region
    // RegionMean does not interpolate, so the patch is compared with its match at the nearest
    // whole pixel.
    float mean2 = 0, mean1 = 0;
    CRect<int> moved = bestPatch;
    moved.Offset(int(std::lround(double(bestD.x))), int(std::lround(double(bestD.y))));
    if (!RegionMean(img2, w2, h2, bestPatch, &mean2) || !RegionMean(img1, w1, h1, moved, &mean1))
        return false;
    *dx = double(bestD.x);
    *dy = double(bestD.y);
    *offset = double(mean1 - mean2);
    return true;
}

// Lays both rectangles out in base coordinates, then shifts them so that their union starts at (0,
// 0). The outputs are set only at the end, after the last possible failure.
template <class T>
bool ImgStitching(const T* img1, int w1, int h1, const CRect<int>& roi1, const T* img2, int w2, int h2,
                  const CRect<int>& roi2, std::vector<float>* out, int* ow, int* oh)
{
    const CRect<int> R1 = ClipToImage(w1, h1, roi1);
    const CRect<int> R2 = ClipToImage(w2, h2, roi2);
    // 64-bit, because a region of 50000 x 50000 pixels already exceeds the range of a 32-bit int.
    auto area = [](const CRect<int>& r) { return r.IsEmpty() ? int64_t(0) : int64_t(r.Width()) * int64_t(r.Height()); };
    const bool firstIsBase = area(R1) >= area(R2);
    const T* base = firstIsBase ? img1 : img2;
    const int bw = firstIsBase ? w1 : w2, bh = firstIsBase ? h1 : h2;
    CRect<int> RB = firstIsBase ? R1 : R2;
    const T* insert = firstIsBase ? img2 : img1;
    const int sw = firstIsBase ? w2 : w1, sh = firstIsBase ? h2 : h1;
    CRect<int> RSsrc = firstIsBase ? R2 : R1;
    if (RSsrc.Width() < 3 || RSsrc.Height() < 3)
        return false;
    double dx = 0, dy = 0, offset = 0;
    if (!ImgRigidAlign(base, bw, bh, RB, insert, sw, sh, RSsrc, &dx, &dy, &offset))
        return false;
    // The resampling below shifts by less than one pixel either way, so this margin keeps its
    // reads inside the insert image.
    RSsrc.Deflate(1, 1);
    CRect<int> RS = RSsrc;
    RS.Offset(int(dx), int(dy));
    const CRect<int> U = RB | RS;
    RB.Offset(-U.left, -U.top);
    RS.Offset(-U.left, -U.top);
    const int width = U.Width(), height = U.Height();

    std::vector<float> result, shifted;
    std::vector<uint8_t> covered;
    try {
        result.assign(size_t(width) * size_t(height), 0.0f);
        covered.assign(result.size(), 0);
        shifted.resize(size_t(RSsrc.Width()) * size_t(RSsrc.Height()));
    } catch (const std::bad_alloc&) {
        ReportError("ImgStitching", "Insufficient memory.");
        return false;
    }
    // RB now holds canvas coordinates, so the source region comes from R1 or R2 again.
    ImgCopy(base, bw, bh, firstIsBase ? R1 : R2, result.data(), width, height, RB);
    for (int y = RB.top; y < RB.bottom; ++y)
        std::fill_n(covered.begin() + std::ptrdiff_t(size_t(y) * size_t(width) + size_t(RB.left)), RB.Width(), uint8_t(1));
    // RS took the truncated translation; the rest is applied with opposite sign because it moves
    // the read position. For dx = 3.75, insert column 10 lands at 13.75, so canvas column 13
    // (before the shift by U) reads insert position 9.25.
    const CPt2D<float> fraction(float(double(int(dx)) - dx), float(double(int(dy)) - dy));
    if (!ImgCopySubpixel(insert, sw, sh, RSsrc, shifted.data(), RSsrc.Width(), RSsrc.Height(),
                         CRect<int>(0, 0, RSsrc.Width(), RSsrc.Height()), &fraction))
        return false;
    // Coverage, not the value 0, tells where the base lies: base zeros are averaged like any value.
    for (int j = 0; j < RS.Height(); ++j) {
        const float* s = shifted.data() + size_t(j) * size_t(RS.Width());
        const size_t row = size_t(RS.top + j) * size_t(width) + size_t(RS.left);
        for (int i = 0; i < RS.Width(); ++i) {
            // offset is base minus insert, so adding it brings the insert to the base's
            // brightness: insert 90 with offset 12 gives 102, and over a base value of 100 the
            // result is 101.
            const double v = double(s[i]) + offset;
            float& o = result[row + size_t(i)];
            o = covered[row + size_t(i)] ? static_cast<float>((v + double(o)) / 2) : static_cast<float>(v);
        }
    }
    out->swap(result);
    *ow = width;
    *oh = height;
    return true;
}

// The template bodies live in this source file, so other sources can link only against the
// instances listed here.
template bool ImgCopySubpixel<float>(const float*, int, int, const CRect<int>&, float*, int, int, const CRect<int>&,
                                     const CPt2D<float>*);
template void ImgMatchSubpixel<float>(const float*, int, int, const CRect<int>&, const float*, int, int,
                                      const CRect<int>&, int, CPt2D<float>*, float*);
template bool ImgRigidAlign<float>(const float*, int, int, const CRect<int>&, const float*, int, int, const CRect<int>&,
                                   double*, double*, double*);
template bool ImgStitching<float>(const float*, int, int, const CRect<int>&, const float*, int, int, const CRect<int>&,
                                  std::vector<float>*, int*, int*);

}  // namespace QOR
