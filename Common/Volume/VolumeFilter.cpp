#include "Volume/VolumeFilter.h"

#include "Filter/FilterSupport.h"
#include "Foundation/Parallel.h"
#include "Foundation/Report.h"
#include "Image/PixelCast.h"
#include "Image/Region.h"
#include "Volume/VolumeCopy.h"
#include "Volume/VolumeSupport.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <type_traits>
#include <vector>

namespace QOR {

namespace {

// The reach of a window of size n (already cut to the extent) below and above its voxel.
struct SReach {
    int low, high;
    explicit SReach(int n) : low((n - 1) / 2), high(n / 2) {}
    // The number of samples of the window of position k on an axis of the given extent.
    int Count(int k, int extent) const { return std::min(k + high, extent - 1) - std::max(k - low, 0) + 1; }
};

// The K running sums of the box window over the clipped, non-empty region r: K = 1 sums the
// values, K = 2 also their squares (formed in integers). emit(i, j, k, sums, count) receives
// each output voxel relative to the region's corner, in memory order.
template <int K, class T, class Emit>
void BoxWindowSums(const T* src, int w, int h, const CCube<int>& r, int wx, int wy, int wz, Emit&& emit)
{
    const int nx = r.Width(), ny = r.Height(), nz = r.Depth();
    const SReach rx(std::min(wx, nx)), ry(std::min(wy, ny)), rz(std::min(wz, nz));
    const size_t planeSize = size_t(nx) * size_t(ny);
    std::vector<double> plane[K], row[K];
    for (int s = 0; s < K; ++s) {
        plane[s].assign(planeSize, 0.0);
        row[s].assign(size_t(nx), 0.0);
    }
    const auto term = [](T c, int s) { return s == 0 ? double(c) : double(int64_t(c) * int64_t(c)); };
    // sign +1 adds slice k (relative) into the plane, -1 takes it out.
    const auto addSlice = [&](int k, double sign) {
        for (int j = 0; j < ny; ++j) {
            const T* line = src + VoxelOffset(w, h, r.x0, r.y0 + j, r.z0 + k);
            for (int s = 0; s < K; ++s) {
                double* p = plane[s].data() + size_t(j) * nx;
                for (int i = 0; i < nx; ++i)
                    p[i] += sign * term(line[i], s);
            }
        }
    };
    const auto addPlaneRow = [&](int j, double sign) {
        for (int s = 0; s < K; ++s) {
            const double* p = plane[s].data() + size_t(j) * nx;
            double* q = row[s].data();
            for (int i = 0; i < nx; ++i)
                q[i] += sign * p[i];
        }
    };
    for (int k = 0; k < rz.high; ++k)
        addSlice(k, 1.0);
    double sums[K];
    for (int k = 0; k < nz; ++k) {
        if (k + rz.high < nz)
            addSlice(k + rz.high, 1.0);
        if (k - rz.low - 1 >= 0)
            addSlice(k - rz.low - 1, -1.0);
        const int64_t cz = rz.Count(k, nz);
        for (int s = 0; s < K; ++s)
            std::fill(row[s].begin(), row[s].end(), 0.0);
        for (int j = 0; j < ry.high; ++j)
            addPlaneRow(j, 1.0);
        for (int j = 0; j < ny; ++j) {
            if (j + ry.high < ny)
                addPlaneRow(j + ry.high, 1.0);
            if (j - ry.low - 1 >= 0)
                addPlaneRow(j - ry.low - 1, -1.0);
            const int64_t cyz = cz * ry.Count(j, ny);
            for (int s = 0; s < K; ++s) {
                sums[s] = 0.0;
                for (int i = 0; i < rx.high; ++i)
                    sums[s] += row[s][size_t(i)];
            }
            for (int i = 0; i < nx; ++i) {
                for (int s = 0; s < K; ++s) {
                    if (i + rx.high < nx)
                        sums[s] += row[s][size_t(i + rx.high)];
                    if (i - rx.low - 1 >= 0)
                        sums[s] -= row[s][size_t(i - rx.low - 1)];
                }
                emit(i, j, k, sums, cyz * rx.Count(i, nx));
            }
        }
    }
}

// The box mean of 8- and 16-bit voxels, slices [k0, k1) of the clipped region r: the same three
// running sums as BoxWindowSums, in integers of S (unsigned, so the sums wrap but come out exact
// while the window's largest sum fits). The sums of such voxels are exact in either form, so a
// band gives the same voxels as one pass over the whole region, and the bands can run on several
// threads. A row's window sums are differences of its prefix sums.
template <class T, class S>
void MeanSliceBand(const T* src, int w, int h, const CCube<int>& r, int wx, int wy, int wz, T* dst, int dw, int dh,
                   const SBoxPair& p, int k0, int k1)
{
    using Signed = std::make_signed_t<S>;
    const int nx = r.Width(), ny = r.Height(), nz = r.Depth();
    const SReach rx(std::min(wx, nx)), ry(std::min(wy, ny)), rz(std::min(wz, nz));
    std::vector<S> plane(size_t(nx) * size_t(ny), 0), row(size_t(nx), 0), prefix(size_t(nx) + 1, 0);
    const size_t columns = size_t(nx);
    std::vector<int> low(columns), high(columns), countX(columns);
    for (int i = 0; i < nx; ++i) {
        low[size_t(i)] = std::max(i - rx.low, 0);
        high[size_t(i)] = std::min(i + rx.high, nx - 1) + 1;
        countX[size_t(i)] = rx.Count(i, nx);
    }
    const auto line = [&](int j, int k) { return src + VoxelOffset(w, h, r.x0, r.y0 + j, r.z0 + k); };
    // The plane as the step before k0 leaves it: slices k0 - 1 - low .. k0 - 1 + high.
    for (int k = std::max(k0 - 1 - rz.low, 0); k < std::min(k0 + rz.high, nz); ++k)
        for (int j = 0; j < ny; ++j) {
            const T* in = line(j, k);
            S* q = plane.data() + size_t(j) * nx;
            for (int i = 0; i < nx; ++i)
                q[i] += S(in[i]);
        }
    const int rows = std::min(ny, p.rows), cols = std::min(nx, p.cols);
    for (int k = k0; k < k1; ++k) {
        const bool slideIn = k + rz.high < nz, slideOut = k - rz.low - 1 >= 0;
        for (int j = 0; j < ny && (slideIn || slideOut); ++j) {
            S* q = plane.data() + size_t(j) * nx;
            const T* in = slideIn ? line(j, k + rz.high) : nullptr;
            const T* out = slideOut ? line(j, k - rz.low - 1) : nullptr;
            if (in && out)
                for (int i = 0; i < nx; ++i)
                    q[i] += S(in[i]) - S(out[i]);
            else if (in)
                for (int i = 0; i < nx; ++i)
                    q[i] += S(in[i]);
            else
                for (int i = 0; i < nx; ++i)
                    q[i] -= S(out[i]);
        }
        const int64_t cz = rz.Count(k, nz);
        std::fill(row.begin(), row.end(), S(0));
        for (int j = 0; j < std::min(ry.high, ny); ++j) {
            const S* q = plane.data() + size_t(j) * nx;
            for (int i = 0; i < nx; ++i)
                row[size_t(i)] += q[i];
        }
        for (int j = 0; j < rows; ++j) {
            const S* in = j + ry.high < ny ? plane.data() + size_t(j + ry.high) * nx : nullptr;
            const S* out = j - ry.low - 1 >= 0 ? plane.data() + size_t(j - ry.low - 1) * nx : nullptr;
            S* q = row.data();
            if (in && out)
                for (int i = 0; i < nx; ++i)
                    q[i] += in[i] - out[i];
            else if (in)
                for (int i = 0; i < nx; ++i)
                    q[i] += in[i];
            else if (out)
                for (int i = 0; i < nx; ++i)
                    q[i] -= out[i];
            for (int i = 0; i < nx; ++i)
                prefix[size_t(i) + 1] = prefix[size_t(i)] + q[i];
            const int64_t cyz = cz * ry.Count(j, ny);
            T* dstLine = dst + VoxelOffset(dw, dh, p.dx, p.dy + j, p.dz + k);
            for (int i = 0; i < cols; ++i) {
                const Signed sum = Signed(prefix[size_t(high[size_t(i)])] - prefix[size_t(low[size_t(i)])]);
                // A mean of non-negative voxels lies within T's range: the cast truncates as
                // StorePixel does.
                dstLine[i] = T(int(double(sum) / double(cyz * countX[size_t(i)])));
            }
        }
    }
}

// The box mean of 8- and 16-bit voxels on the worker threads, in 32-bit sums when the window's
// largest sum fits in 31 bits.
template <class T>
void MeanInSliceBands(const T* src, int w, int h, const CCube<int>& r, int wx, int wy, int wz, T* dst, int dw,
                      int dh, const SBoxPair& p)
{
    const int64_t window =
        int64_t(std::min(wx, r.Width())) * std::min(wy, r.Height()) * std::min(wz, r.Depth());
    const bool narrow = window <= int64_t(std::numeric_limits<int32_t>::max()) / std::numeric_limits<T>::max();
    ForEachRowBand(std::min(r.Depth(), p.slices), 16, [&](int k0, int k1) {
        if (narrow)
            MeanSliceBand<T, uint32_t>(src, w, h, r, wx, wy, wz, dst, dw, dh, p, k0, k1);
        else
            MeanSliceBand<T, uint64_t>(src, w, h, r, wx, wy, wz, dst, dw, dh, p, k0, k1);
    });
}

// The clipped regions of a filter call; false when there is nothing to do or the call is refused.
template <class S, class D>
bool FilterRegions(const char* function, const S* src, int w, int h, int d, const CCube<int>& region, const D* dst,
                   int dw, int dh, int dd, const CCube<int>& dregion, SBoxPair* pair)
{
    if (!PairBoxes(w, h, d, region, dw, dh, dd, dregion, pair))
        return false;
    const CCube<int> t(pair->dx, pair->dy, pair->dz, pair->dx + pair->cols, pair->dy + pair->rows,
                       pair->dz + pair->slices);
    if (VoxelsOverlap(src, w, h, ClipToVolume(w, h, d, region), dst, dw, dh, t)) {
        ReportOverlap(function);
        return false;
    }
    return true;
}

}  // namespace

template <class T>
bool ImgFltMean3D(const T* src, int w, int h, int d, const CCube<int>& region, T* dst, int dw, int dh, int dd,
                  const CCube<int>& dregion, int wx, int wy, int wz)
{
    if (wx < 1 || wy < 1 || wz < 1)
        return false;
    const CCube<int> r = ClipToVolume(w, h, d, region);
    SBoxPair p;
    if (r.IsEmpty() || ClipToVolume(dw, dh, dd, dregion).IsEmpty())
        return true;
    if (!FilterRegions("ImgFltMean3D", src, w, h, d, region, dst, dw, dh, dd, dregion, &p))
        return false;
    try {
        if constexpr (std::is_same_v<T, unsigned char> || std::is_same_v<T, unsigned short>) {
            // Only the slices that reach the destination are formed.
            MeanInSliceBands(src, w, h, r, wx, wy, wz, dst, dw, dh, p);
            return true;
        }
        // The sums run over the whole clipped source region; voxels of the block that would fall
        // outside the destination are dropped.
        BoxWindowSums<1>(src, w, h, r, wx, wy, wz, [&](int i, int j, int k, const double* sums, int64_t count) {
            if (i < p.cols && j < p.rows && k < p.slices)
                dst[VoxelOffset(dw, dh, p.dx + i, p.dy + j, p.dz + k)] = StorePixel<T>(sums[0] / double(count));
        });
    } catch (const std::bad_alloc&) {
        ReportError("ImgFltMean3D", "Insufficient memory.");
        return false;
    }
    return true;
}

bool ImgFltVariance3D(const unsigned char* src, int w, int h, int d, const CCube<int>& region, unsigned short* dst,
                      int dw, int dh, int dd, const CCube<int>& dregion, int wx, int wy, int wz)
{
    if (wx < 1 || wy < 1 || wz < 1)
        return false;
    const CCube<int> r = ClipToVolume(w, h, d, region);
    SBoxPair p;
    if (r.IsEmpty() || ClipToVolume(dw, dh, dd, dregion).IsEmpty())
        return true;
    if (!FilterRegions("ImgFltVariance3D", src, w, h, d, region, dst, dw, dh, dd, dregion, &p))
        return false;
    if (int64_t(std::min(wx, r.Width())) * std::min(wy, r.Height()) * std::min(wz, r.Depth()) == 1)
        ImgAssign3D(dst, dw, dh, dd, dregion, (unsigned short)0);
    try {
        BoxWindowSums<2>(src, w, h, r, wx, wy, wz, [&](int i, int j, int k, const double* sums, int64_t count) {
            if (i >= p.cols || j >= p.rows || k >= p.slices)
                return;
            const double n = double(count);
            const double variance = count > 1 ? (sums[1] - sums[0] * sums[0] / n) / (n - 1) : 0.0;
            dst[VoxelOffset(dw, dh, p.dx + i, p.dy + j, p.dz + k)] = StorePixel<unsigned short>(variance);
        });
    } catch (const std::bad_alloc&) {
        ReportError("ImgFltVariance3D", "Insufficient memory.");
        return false;
    }
    return true;
}

bool ImgConvZ(unsigned char* vol, int w, int h, int d, const CCube<int>& region, const float* kernel, int n)
{
    const CCube<int> r = ClipToVolume(w, h, d, region);
    if (n < 1 || int64_t(r.Depth()) < int64_t(n) + (n - 1) / 2) {
        ReportError("ImgConvZ", "Mask array size error.");
        return false;
    }
    if (r.IsEmpty())
        return true;
    const int delay = (n - 1) / 2;
    const int nx = r.Width(), ny = r.Height();
    const size_t planeSize = size_t(nx) * size_t(ny);
    std::vector<unsigned char> ring;
    try {
        ring.resize(planeSize * size_t(delay));
    } catch (const std::bad_alloc&) {
        ReportError("ImgConvZ", "Insufficient memory.");
        return false;
    }
    std::vector<double> taps(kernel, kernel + n);
    const ptrdiff_t slice = ptrdiff_t(w) * h;
    const int last = r.z1 - n;  // the last start slice
    // Step s reads slices s .. s + n - 1 unfiltered and owns the result of slice s + delay. Slice s
    // is read by no later step, so it takes the result held back `delay` steps ago (or, without a
    // delay, this step's own).
    for (int s = r.z0; s <= last; ++s) {
        unsigned char* held = delay > 0 ? ring.data() + size_t((s - r.z0) % delay) * planeSize : nullptr;
        for (int j = 0; j < ny; ++j) {
            unsigned char* base = vol + VoxelOffset(w, h, r.x0, r.y0 + j, s);
            for (int i = 0; i < nx; ++i) {
                const unsigned char* c = base + i;
                double sum = 0.0;
                for (int t = 0; t < n; ++t)
                    sum += taps[size_t(t)] * double(c[t * slice]);
                const unsigned char value = StorePixel<unsigned char>(sum);
                if (delay == 0) {
                    base[i] = value;
                } else {
                    unsigned char& slot = held[size_t(j) * nx + i];
                    if (s - r.z0 >= delay)
                        base[i] = slot;
                    slot = value;
                }
            }
        }
    }
    // The results still held belong to the slices after the last start slice.
    for (int s = last + 1; s <= last + delay; ++s) {
        const unsigned char* held = ring.data() + size_t((s - delay - r.z0) % delay) * planeSize;
        for (int j = 0; j < ny; ++j)
            std::copy(held + size_t(j) * nx, held + size_t(j + 1) * nx, vol + VoxelOffset(w, h, r.x0, r.y0 + j, s));
    }
    return true;
}

template bool ImgFltMean3D<unsigned char>(const unsigned char*, int, int, int, const CCube<int>&, unsigned char*, int,
                                          int, int, const CCube<int>&, int, int, int);
template bool ImgFltMean3D<unsigned short>(const unsigned short*, int, int, int, const CCube<int>&, unsigned short*,
                                           int, int, int, const CCube<int>&, int, int, int);
template bool ImgFltMean3D<long>(const long*, int, int, int, const CCube<int>&, long*, int, int, int,
                                 const CCube<int>&, int, int, int);

}  // namespace QOR
