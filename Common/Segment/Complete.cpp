#include "Segment/Complete.h"

#include "Foundation/Parallel.h"
#include "Foundation/Simd.h"
#include "Image/Region.h"
#include "Segment/Labeling.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

namespace QOR {

namespace {

struct SRimPixel {
    int x, y;  // block coordinates
    double value;
};

// The smallest length >= n whose only prime factors are 2, 3, 5 and 7.
int FastFftLength(int n)
{
    for (int m = std::max(n, 1);; ++m) {
        int r = m;
        for (int p : {2, 3, 5, 7})
            while (r % p == 0)
                r /= p;
        if (r == 1)
            return m;
    }
}

struct SFftwFree {
    void operator()(double* p) const { fftw_free(p); }
};
using FftwBuffer = std::unique_ptr<double[], SFftwFree>;

FftwBuffer AllocFftw(size_t count)
{
    FftwBuffer b(static_cast<double*>(fftw_malloc(count * sizeof(double))));
    if (!b)
        throw std::bad_alloc();
    return b;
}

// Weighted sums of the rim over a bw x bh box for every box pixel, as the two linear
// convolutions of the rim values and of the rim indicator with 1 / (dx^2 + dy^2), the kernel's
// centre set to 0. Returns num / den per box pixel (only hole pixels are read).
std::vector<double> ConvolvedMeans(const std::vector<SRimPixel>& rim, int bw, int bh)
{
    const int px = FastFftLength(2 * bw - 1), py = FastFftLength(2 * bh - 1);
    const int cx = px / 2 + 1;  // complex columns of the half spectrum
    const size_t stride = 2 * size_t(cx);  // doubles per row of the in-place buffer
    const size_t bufferSize = size_t(py) * stride;
    FftwBuffer buffer = AllocFftw(bufferSize);
    FftwBuffer kernel = AllocFftw(size_t(py) * size_t(cx));
    double* buf = buffer.get();
    fftw_complex* spec = reinterpret_cast<fftw_complex*>(buf);
    struct SPlanFree {
        void operator()(fftw_plan p) const { fftw_destroy_plan(p); }
    };
    std::unique_ptr<std::remove_pointer_t<fftw_plan>, SPlanFree> forward(
        fftw_plan_dft_r2c_2d(py, px, buf, spec, FFTW_ESTIMATE));
    std::unique_ptr<std::remove_pointer_t<fftw_plan>, SPlanFree> backward(
        fftw_plan_dft_c2r_2d(py, px, spec, buf, FFTW_ESTIMATE));
    if (!forward || !backward)
        throw std::bad_alloc();

    // The kernel wraps around: offset -d sits at index p - d. It is even in both axes, so its
    // spectrum is real.
    auto offset = [](int i, int p, int b, int* d) {
        if (i < b)
            *d = i;
        else if (i > p - b)
            *d = i - p;
        else
            return false;
        return true;
    };
    std::fill(buf, buf + bufferSize, 0.0);
    for (int y = 0; y < py; ++y) {
        int dy;
        if (!offset(y, py, bh, &dy))
            continue;
        for (int x = 0; x < px; ++x) {
            int dx;
            if (!offset(x, px, bw, &dx))
                continue;
            const double d2 = double(dx) * dx + double(dy) * dy;
            buf[size_t(y) * stride + size_t(x)] = d2 > 0 ? 1.0 / d2 : 0.0;
        }
    }
    fftw_execute(forward.get());
    for (size_t i = 0; i < size_t(py) * size_t(cx); ++i)
        kernel[i] = spec[i][0];

    auto convolve = [&](bool values, std::vector<double>* out) {
        std::fill(buf, buf + bufferSize, 0.0);
        for (const SRimPixel& r : rim)
            buf[size_t(r.y) * stride + size_t(r.x)] = values ? r.value : 1.0;
        fftw_execute(forward.get());
        for (size_t i = 0; i < size_t(py) * size_t(cx); ++i) {
            spec[i][0] *= kernel[i];
            spec[i][1] *= kernel[i];
        }
        fftw_execute(backward.get());
        out->resize(size_t(bw) * size_t(bh));
        for (int y = 0; y < bh; ++y)
            for (int x = 0; x < bw; ++x)
                (*out)[size_t(y) * size_t(bw) + size_t(x)] = buf[size_t(y) * stride + size_t(x)];
    };
    std::vector<double> num, den;
    convolve(true, &num);
    convolve(false, &den);
    for (size_t i = 0; i < num.size(); ++i)
        num[i] = den[i] != 0 ? num[i] / den[i] : 0.0;
    return num;
}

// The rim as three arrays: block coordinates (as doubles) and values.
struct SRimArrays {
    std::vector<double> x, y, value;
};

using CompleteLanes = double __attribute__((vector_size(32)));

// The weighted means of the hole pixels [first, last) of the list: four pixels at a time in
// vector lanes, each pixel's two sums running over the rim in the rim's order, exactly as one
// pixel at a time (the coordinates are whole numbers, so their differences are exact).
inline void CompleteMeans(const SRimArrays& rim, const int* hx, const int* hy, size_t first, size_t last, double* mean)
{
    const size_t n = rim.x.size();
    const double* rx = rim.x.data();
    const double* ry = rim.y.data();
    const double* rv = rim.value.data();
    size_t i = first;
    for (; i + 4 <= last; i += 4) {
        const CompleteLanes x = {double(hx[i]), double(hx[i + 1]), double(hx[i + 2]), double(hx[i + 3])};
        const CompleteLanes y = {double(hy[i]), double(hy[i + 1]), double(hy[i + 2]), double(hy[i + 3])};
        CompleteLanes num = {0, 0, 0, 0}, den = {0, 0, 0, 0};
        for (size_t k = 0; k < n; ++k) {
            const CompleteLanes dx = x - rx[k], dy = y - ry[k];
            const CompleteLanes d2 = dx * dx + dy * dy;
            num += rv[k] / d2;
            den += 1.0 / d2;
        }
        for (int l = 0; l < 4; ++l)
            mean[i + size_t(l)] = num[l] / den[l];
    }
    for (; i < last; ++i) {
        double num = 0, den = 0;
        for (size_t k = 0; k < n; ++k) {
            const double dx = double(hx[i]) - rx[k], dy = double(hy[i]) - ry[k];
            const double d2 = dx * dx + dy * dy;
            num += rv[k] / d2;
            den += 1.0 / d2;
        }
        mean[i] = num / den;
    }
}

QOR_TARGET_AVX2 void CompleteMeansAvx2(const SRimArrays& rim, const int* hx, const int* hy, size_t first, size_t last,
                                       double* mean)
{
    CompleteMeans(rim, hx, hy, first, last, mean);
}

void CompleteMeansBaseline(const SRimArrays& rim, const int* hx, const int* hy, size_t first, size_t last, double* mean)
{
    CompleteMeans(rim, hx, hy, first, last, mean);
}

// 8-bit data keep the integer part of the weighted mean. The two sums carry rounding residues
// (parts in 1e12), which must not turn a mean of whole numbers such as a rim all 10 into 9.
template <class D>
D StoreValue(double v)
{
    if constexpr (std::is_integral_v<D>)
        return static_cast<D>(std::clamp(v + 1e-6, 0.0, 255.0));
    else
        return static_cast<D>(v);
}

}  // namespace

template <class D, class M>
void ImgComplete(D* data, const M* mask, int w, int h, const CRect<int>& region)
{
    const CRect<int> r = ClipToImage(w, h, region);
    if (r.IsEmpty())
        return;
    const int W = r.Width(), H = r.Height();
    std::vector<unsigned int> labels(size_t(W) * size_t(H));
    std::vector<CRect<int>> rects;
    const CRect<int> block(0, 0, W, H);
    const int holes = ImgLabeling(mask, w, h, r, labels.data(), W, H, block, bind2nd(std::less_equal<M>(), M(0)), 0,
                                  0, 0, &rects, nullptr);
    auto index = [&](int x, int y) { return size_t(y) * size_t(W) + size_t(x); };
    auto image = [&](int x, int y) { return size_t(r.top + y) * size_t(w) + size_t(r.left + x); };

    std::vector<SRimPixel> rim;
    for (int k = 1; k <= holes; ++k) {
        const CRect<int>& hole = rects[size_t(k - 1)];
        CRect<int> box = hole;
        box.Inflate(1, 1);
        box &= block;

        // The rim: known pixels of the box with a pixel of this hole among their neighbours.
        rim.clear();
        int64_t holePixels = 0;
        for (int y = box.top; y < box.bottom; ++y) {
            for (int x = box.left; x < box.right; ++x) {
                if (labels[index(x, y)] == unsigned(k))
                    ++holePixels;
                if (!ComparePixels(std::greater<M>(), mask[image(x, y)], M(0)))
                    continue;
                bool touches = false;
                for (int j = std::max(y - 1, box.top); j <= std::min(y + 1, box.bottom - 1) && !touches; ++j)
                    for (int i = std::max(x - 1, box.left); i <= std::min(x + 1, box.right - 1); ++i)
                        if (labels[index(i, j)] == unsigned(k)) {
                            touches = true;
                            break;
                        }
                if (touches)
                    rim.push_back({x, y, double(data[image(x, y)])});
            }
        }
        if (rim.empty())
            continue;

        // Every hole pixel meets every rim pixel: above a few tens of millions of such pairs the
        // two sums are taken as convolutions over the box instead.
        const double pairs = double(holePixels) * double(rim.size());
        const double boxFft = double(FastFftLength(2 * box.Width() - 1)) * double(FastFftLength(2 * box.Height() - 1));
        if (pairs > 3.0e7 && pairs > 12.0 * boxFft * std::log2(boxFft)) {
            std::vector<SRimPixel> local = rim;
            for (SRimPixel& p : local) {
                p.x -= box.left;
                p.y -= box.top;
            }
            const std::vector<double> mean = ConvolvedMeans(local, box.Width(), box.Height());
            for (int y = hole.top; y < hole.bottom; ++y)
                for (int x = hole.left; x < hole.right; ++x)
                    if (labels[index(x, y)] == unsigned(k))
                        data[image(x, y)] =
                            StoreValue<D>(mean[size_t(y - box.top) * size_t(box.Width()) + size_t(x - box.left)]);
            continue;
        }
        // Every hole pixel's mean on its own, in bands of pixels on threads.
        std::vector<int> hx, hy;
        hx.reserve(size_t(holePixels));
        hy.reserve(size_t(holePixels));
        for (int y = hole.top; y < hole.bottom; ++y)
            for (int x = hole.left; x < hole.right; ++x)
                if (labels[index(x, y)] == unsigned(k)) {
                    hx.push_back(x);
                    hy.push_back(y);
                }
        SRimArrays arrays;
        arrays.x.reserve(rim.size());
        arrays.y.reserve(rim.size());
        arrays.value.reserve(rim.size());
        for (const SRimPixel& p : rim) {
            arrays.x.push_back(double(p.x));
            arrays.y.push_back(double(p.y));
            arrays.value.push_back(p.value);
        }
        std::vector<double> means(hx.size());
        constexpr size_t kChunk = 64;
        const int chunks = static_cast<int>((hx.size() + kChunk - 1) / kChunk);
        const bool avx2 = UseAvx2();
        const int minChunks = std::max(1, static_cast<int>(2.0e6 / (double(kChunk) * double(rim.size()))));
        ForEachRowBand(chunks, minChunks, [&](int firstChunk, int lastChunk) {
            const size_t first = size_t(firstChunk) * kChunk;
            const size_t last = std::min(hx.size(), size_t(lastChunk) * kChunk);
            if (avx2)
                CompleteMeansAvx2(arrays, hx.data(), hy.data(), first, last, means.data());
            else
                CompleteMeansBaseline(arrays, hx.data(), hy.data(), first, last, means.data());
        });
        for (size_t i = 0; i < hx.size(); ++i)
            data[image(hx[i], hy[i])] = StoreValue<D>(means[i]);
    }
}

template void ImgComplete<unsigned char, float>(unsigned char*, const float*, int, int, const CRect<int>&);
template void ImgComplete<float, char>(float*, const char*, int, int, const CRect<int>&);
template void ImgComplete<float, signed char>(float*, const signed char*, int, int, const CRect<int>&);
template void ImgComplete<float, float>(float*, const float*, int, int, const CRect<int>&);

}  // namespace QOR
