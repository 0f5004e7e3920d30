#include "Segment/EdgeDetect.h"

#include "Filter/Convolution.h"
#include "Filter/Isef.h"
#include "Foundation/Binder.h"
#include "Foundation/Parallel.h"
#include "Foundation/SmallFunctions.h"
#include "Image/ImgAssign.h"
#include "Image/ImgCopy.h"
#include "Image/Region.h"
#include "Segment/EdgeDetectReference.h"
#include "Segment/Filling.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace QOR {

namespace {

// Sizes beyond twice the region's longer side act alike (the passes refuse them and the frame
// covers the region); bounding them keeps the kernels small.
int FilterSize(int size, const CRect<int>& r)
{
    size = std::min(size, 2 * std::max(r.Width(), r.Height()) + 3);
    if (size < 3)
        return 3;
    return size % 2 == 0 ? size - 1 : size;
}

// A W x H working grid, element (x, y) at y * W + x.
struct SGrid {
    int W, H;
    std::vector<float> v;
    SGrid(int w, int h) : W(w), H(h), v(size_t(w) * size_t(h), 0.0f) {}
    float& operator()(int x, int y) { return v[size_t(y) * size_t(W) + size_t(x)]; }
    float operator()(int x, int y) const { return v[size_t(y) * size_t(W) + size_t(x)]; }
};

// Labels the region from the gradients: 3 strong, 2 weak maxima across the gradient direction, 0
// otherwise; the region's one-pixel frame becomes 0.
void CannyNonMaxSuppression(float* img, int w, int h, const CRect<int>& r, const SGrid& gx, const SGrid& gy,
                            const SGrid& M, float tL, float tH)
{
    const int W = r.Width(), H = r.Height();
    for (int y = 1; y <= H - 2; ++y) {
        float* row = img + size_t(r.top + y) * size_t(w) + size_t(r.left);
        for (int x = 1; x <= W - 2; ++x) {
            const float m = M(x, y);
            if (m < tL) {
                row[x] = 0;
                continue;
            }
            const float ax = std::fabs(gx(x, y)), ay = std::fabs(gy(x, y));
            const bool same = gx(x, y) * gy(x, y) > 0;
            float first, second;
            if (ay > ax) {
                const float wgt = ax / ay;
                first = M(x, y - 1) * (1 - wgt) + (same ? M(x - 1, y - 1) : M(x + 1, y - 1)) * wgt;
                second = M(x, y + 1) * (1 - wgt) + (same ? M(x + 1, y + 1) : M(x - 1, y + 1)) * wgt;
            } else {
                const float wgt = ay / ax;
                first = M(x + 1, y) * (1 - wgt) + (same ? M(x + 1, y + 1) : M(x + 1, y - 1)) * wgt;
                second = M(x - 1, y) * (1 - wgt) + (same ? M(x - 1, y - 1) : M(x - 1, y + 1)) * wgt;
            }
            const float E = m - first, F = m - second;
            const bool maximum = (E > 0 && F >= 0) || (E >= 0 && F > 0);
            row[x] = maximum ? (m > tH ? 3.0f : 2.0f) : 0.0f;
        }
    }
    ImgAssignBorder(img, w, h, r, 0.0f, 1, 1, 1, 1);
}

// The strength map of the zero crossings of the sign image B (1 where the smoothed value is below
// the pixel), then the labels of the region.
void ShenCastanZeroCrossing(float* img, int w, const CRect<int>& r, const SGrid& S, int n, float v, float low,
                            float high, SGrid* L)
{
    const int W = r.Width(), H = r.Height(), rad = n / 2;
    auto B = [&](int x, int y) { return img[size_t(r.top + y) * size_t(w) + size_t(r.left + x)]; };
    for (int y = rad; y <= H - 1 - rad; ++y) {
        for (int x = rad; x <= W - 1 - rad; ++x) {
            auto falls = [&](int xa, int ya, int xb, int yb) {
                // From the side marked 1 (a) to the side marked 0 (b) the smoothed value falls.
                return S(xa, ya) > S(x, y) && S(x, y) > S(xb, yb);
            };
            bool crossing = false;
            if (B(x - 1, y) == 1 && B(x + 1, y) == 0)
                crossing = falls(x - 1, y, x + 1, y);
            else if (B(x - 1, y) == 0 && B(x + 1, y) == 1)
                crossing = falls(x + 1, y, x - 1, y);
            if (!crossing) {
                if (B(x, y - 1) == 1 && B(x, y + 1) == 0)
                    crossing = falls(x, y - 1, x, y + 1);
                else if (B(x, y - 1) == 0 && B(x, y + 1) == 1)
                    crossing = falls(x, y + 1, x, y - 1);
            }
            if (!crossing)
                continue;
            double sum1 = 0, sum0 = 0;
            int n1 = 0, n0 = 0;
            for (int j = y - rad; j <= y + rad; ++j) {
                for (int i = x - rad; i <= x + rad; ++i) {
                    if (B(i, j) == 1) {
                        sum1 += S(i, j);
                        ++n1;
                    } else {
                        sum0 += S(i, j);
                        ++n0;
                    }
                }
            }
            (*L)(x, y) = float((n1 ? sum1 / n1 : 0.0) - (n0 ? sum0 / n0 : 0.0));
        }
    }
    const float lowBound = v * low, highBound = v * high;
    for (int y = 0; y < H; ++y) {
        float* row = img + size_t(r.top + y) * size_t(w) + size_t(r.left);
        for (int x = 0; x < W; ++x) {
            const float s = (*L)(x, y);
            row[x] = s < lowBound ? 0.0f : (s >= highBound ? 3.0f : 2.0f);
        }
    }
}

}  // namespace

template <class T>
void EdgeHysteresis(T* img, int w, int h, const CRect<int>& roi)
{
    const CRect<int> r = ClipToImage(w, h, roi);
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (img[size_t(y) * size_t(w) + size_t(x)] >= T(3))
                ImgFilling(img, w, h, r, T(1), std::less_equal<T>(), CPt2D<int>(x, y), 1);
    for (int y = r.top; y < r.bottom; ++y) {
        T* row = img + size_t(y) * size_t(w);
        for (int x = r.left; x < r.right; ++x)
            if (row[x] == T(2))
                row[x] = T(0);
    }
}

namespace {

// The last step of both edge detectors: with high > low the marked pixels go through the
// hysteresis; otherwise every marked (non-zero) pixel of r takes strength(x, y), x and y
// relative to r.
template <class T, class Strength>
void FinishEdges(T* img, int w, int h, const CRect<int>& r, float low, float high, Strength strength)
{
    if (high > low) {
        EdgeHysteresis(img, w, h, r);
        return;
    }
    for (int y = 0; y < r.Height(); ++y) {
        T* row = img + size_t(r.top + y) * size_t(w) + size_t(r.left);
        for (int x = 0; x < r.Width(); ++x)
            if (row[x] != 0)
                row[x] = strength(x, y);
    }
}

}  // namespace

template <class T>
void ImgCannyEdgeReference(T* img, int w, int h, const CRect<int>& roi, float low, float high, int size)
{
    const CRect<int> r = ClipToImage(w, h, roi);
    if (r.IsEmpty())
        return;
    const int W = r.Width(), H = r.Height();
    const CRect<int> grid(0, 0, W, H);
    SGrid gx(W, H), gy(W, H), M(W, H);
    const int n = FilterSize(size, r), rad = n / 2;
    const double variance = double(n) * double(n) / 18.4;
    std::vector<float> G(static_cast<size_t>(n)), D(static_cast<size_t>(n));
    float sG = 0;
    for (int k = -rad; k <= rad; ++k) {
        G[size_t(k + rad)] = static_cast<float>(Gauss(k, variance));
        D[size_t(k + rad)] = static_cast<float>(GaussDx(k, variance));
        sG += G[size_t(k + rad)];
    }
    ImgCopy(img, w, h, r, gx.v.data(), W, H, grid);
    ImgConvX(gx.v.data(), W, H, grid, G.data(), n);
    ImgConvY(gx.v.data(), W, H, grid, G.data(), n);
    gy.v = gx.v;
    ImgConvX(gx.v.data(), W, H, grid, D.data(), n);
    ImgConvY(gy.v.data(), W, H, grid, D.data(), n);
    const float norm = sG * sG * 0.6f;
    const float tL = (norm * low) * (norm * low), tH = (norm * high) * (norm * high);
    for (size_t i = 0; i < M.v.size(); ++i)
        M.v[i] = gx.v[i] * gx.v[i] + gy.v[i] * gy.v[i];
    CannyNonMaxSuppression(img, w, h, r, gx, gy, M, tL, tH);
    ImgAssignBorder(img, w, h, r, 0.0f, rad + 1, rad + 1, rad + 1, rad + 1);
    FinishEdges(img, w, h, r, low, high, [&](int x, int y) { return std::sqrt(M(x, y)) / norm; });
}

namespace {

// ---- The fast Canny -----------------------------------------------------------------------
//
// The same arithmetic as ImgCannyEdgeReference, with two gradient images instead of three
// working grids (the magnitudes are formed row by row where the suppression needs them, by the
// same expression), the suppression in row bands on threads, and the hysteresis as one search
// per strong component.

// A working image without the zero fill (every element is written before it is read).
struct SCannyBuffer {
    std::unique_ptr<float[]> v;
    explicit SCannyBuffer(size_t n) : v(new float[n]) {}
    float* data() { return v.get(); }
};

inline void CannyMagnitudeRow(const float* gx, const float* gy, int W, float* M)
{
    for (int x = 0; x < W; ++x)
        M[x] = gx[x] * gx[x] + gy[x] * gy[x];
}

// Rows [y0, y1) (1 <= y0, y1 <= H - 1) of the suppression into the region's rows of img.
void CannySuppressRows(float* img, int w, const CRect<int>& r, const float* gxAll, const float* gyAll, int y0, int y1,
                       float tL, float tH)
{
    const int W = r.Width();
    std::vector<float> ring(3 * size_t(W));
    float* above = ring.data();
    float* here = above + W;
    float* below = here + W;
    CannyMagnitudeRow(gxAll + size_t(y0 - 1) * size_t(W), gyAll + size_t(y0 - 1) * size_t(W), W, above);
    CannyMagnitudeRow(gxAll + size_t(y0) * size_t(W), gyAll + size_t(y0) * size_t(W), W, here);
    for (int y = y0; y < y1; ++y) {
        CannyMagnitudeRow(gxAll + size_t(y + 1) * size_t(W), gyAll + size_t(y + 1) * size_t(W), W, below);
        const float* gx = gxAll + size_t(y) * size_t(W);
        const float* gy = gyAll + size_t(y) * size_t(W);
        float* row = img + size_t(r.top + y) * size_t(w) + size_t(r.left);
        for (int x = 1; x <= W - 2; ++x) {
            const float m = here[x];
            if (m < tL) {
                row[x] = 0;
                continue;
            }
            const float ax = std::fabs(gx[x]), ay = std::fabs(gy[x]);
            const bool same = gx[x] * gy[x] > 0;
            float first, second;
            if (ay > ax) {
                const float wgt = ax / ay;
                first = above[x] * (1 - wgt) + (same ? above[x - 1] : above[x + 1]) * wgt;
                second = below[x] * (1 - wgt) + (same ? below[x + 1] : below[x - 1]) * wgt;
            } else {
                const float wgt = ay / ax;
                first = here[x + 1] * (1 - wgt) + (same ? below[x + 1] : above[x + 1]) * wgt;
                second = here[x - 1] * (1 - wgt) + (same ? above[x - 1] : below[x - 1]) * wgt;
            }
            const float E = m - first, F = m - second;
            const bool maximum = (E > 0 && F >= 0) || (E >= 0 && F > 0);
            row[x] = maximum ? (m > tH ? 3.0f : 2.0f) : 0.0f;
        }
        float* recycled = above;
        above = here;
        here = below;
        below = recycled;
    }
}

// EdgeHysteresis by one depth-first search per strong component: a fill from each strong pixel
// sets its 8-connected component of fillable pixels (those not at or below 1), which is what the
// seeded fills do in any order.
template <class T>
void CannyHysteresis(T* img, int w, int h, const CRect<int>& roi)
{
    const CRect<int> r = ClipToImage(w, h, roi);
    const auto fillable = [](T v) { return !ComparePixels(std::less_equal<T>(), v, T(1)); };
    std::vector<CPt2D<int>> stack;
    for (int y = r.top; y < r.bottom; ++y) {
        T* row = img + size_t(y) * size_t(w);
        for (int x = r.left; x < r.right; ++x) {
            if (!(row[x] >= T(3)))
                continue;
            row[x] = T(1);
            stack.emplace_back(x, y);
            while (!stack.empty()) {
                const CPt2D<int> p = stack.back();
                stack.pop_back();
                for (int ny = std::max(p.y - 1, r.top); ny <= std::min(p.y + 1, r.bottom - 1); ++ny) {
                    T* nrow = img + size_t(ny) * size_t(w);
                    for (int nx = std::max(p.x - 1, r.left); nx <= std::min(p.x + 1, r.right - 1); ++nx)
                        if (fillable(nrow[nx])) {
                            nrow[nx] = T(1);
                            stack.emplace_back(nx, ny);
                        }
                }
            }
        }
    }
    for (int y = r.top; y < r.bottom; ++y) {
        T* row = img + size_t(y) * size_t(w);
        for (int x = r.left; x < r.right; ++x)
            if (row[x] == T(2))
                row[x] = T(0);
    }
}

}  // namespace

template <class T>
void ImgCannyEdge(T* img, int w, int h, const CRect<int>& roi, float low, float high, int size)
{
    const CRect<int> r = ClipToImage(w, h, roi);
    if (r.IsEmpty())
        return;
    const int W = r.Width(), H = r.Height();
    const CRect<int> grid(0, 0, W, H);
    const size_t count = size_t(W) * size_t(H);
    SCannyBuffer gx(count), gy(count);
    const int n = FilterSize(size, r), rad = n / 2;
    const double variance = double(n) * double(n) / 18.4;
    std::vector<float> G(static_cast<size_t>(n)), D(static_cast<size_t>(n));
    float sG = 0;
    for (int k = -rad; k <= rad; ++k) {
        G[size_t(k + rad)] = static_cast<float>(Gauss(k, variance));
        D[size_t(k + rad)] = static_cast<float>(GaussDx(k, variance));
        sG += G[size_t(k + rad)];
    }
    ImgCopy(img, w, h, r, gx.data(), W, H, grid);
    ImgConvX(gx.data(), W, H, grid, G.data(), n);
    ImgConvY(gx.data(), W, H, grid, G.data(), n);
    std::copy(gx.data(), gx.data() + count, gy.data());
    ImgConvX(gx.data(), W, H, grid, D.data(), n);
    ImgConvY(gy.data(), W, H, grid, D.data(), n);
    const float norm = sG * sG * 0.6f;
    const float tL = (norm * low) * (norm * low), tH = (norm * high) * (norm * high);
    if (H >= 3 && W >= 3)
        ForEachRowBand(H - 2, 16, [&](int first, int last) {
            CannySuppressRows(img, w, r, gx.data(), gy.data(), first + 1, last + 1, tL, tH);
        });
    ImgAssignBorder(img, w, h, r, 0.0f, 1, 1, 1, 1);
    ImgAssignBorder(img, w, h, r, 0.0f, rad + 1, rad + 1, rad + 1, rad + 1);
    if (high > low) {
        CannyHysteresis(img, w, h, r);
        return;
    }
    const float* gxv = gx.data();
    const float* gyv = gy.data();
    FinishEdges(img, w, h, r, low, high, [&](int x, int y) {
        const size_t i = size_t(y) * size_t(W) + size_t(x);
        return std::sqrt(gxv[i] * gxv[i] + gyv[i] * gyv[i]) / norm;
    });
}

template <class T>
void ImgShenCastanEdge(T* img, int w, int h, const CRect<int>& roi, float low, float high, double strength, int size)
{
    const CRect<int> r = ClipToImage(w, h, roi);
    if (r.IsEmpty())
        return;
    const int W = r.Width(), H = r.Height();
    const CRect<int> grid(0, 0, W, H);
    SGrid S(W, H), L(W, H);
    const int n = FilterSize(std::max(3, size), r);
    ImgCopy(img, w, h, r, S.v.data(), W, H, grid);
    const double b = std::min(0.9, std::max(0.0, strength));
    ImgFltISEF(S.v.data(), W, H, grid, b);
    const float v = 1 - float(b);
    for (int y = 0; y < H; ++y) {
        float* row = img + size_t(r.top + y) * size_t(w) + size_t(r.left);
        for (int x = 0; x < W; ++x)
            row[x] = S(x, y) < row[x] ? 1.0f : 0.0f;
    }
    ShenCastanZeroCrossing(img, w, r, S, n, v, low, high, &L);
    FinishEdges(img, w, h, r, low, high, [&](int x, int y) { return L(x, y) / v; });
}

template void ImgCannyEdge<float>(float*, int, int, const CRect<int>&, float, float, int);
template void ImgCannyEdgeReference<float>(float*, int, int, const CRect<int>&, float, float, int);
template void ImgShenCastanEdge<float>(float*, int, int, const CRect<int>&, float, float, double, int);
template void EdgeHysteresis<float>(float*, int, int, const CRect<int>&);

}  // namespace QOR
