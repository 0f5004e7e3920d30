/*
 * Reduces the voxels of a clipped box to a maximum, a range, a mean, a variance or a combined set
 * of statistics. Each public function clips the box, yields zeros if nothing is left, and
 * otherwise hands ForEachVoxel a lambda that gathers extremes or sums in locals. The results are
 * formed from those locals after the walk, which leaves the volume unchanged.
 */
#include "Volume/VolumeStatistics.h"

#include "Image/PixelCast.h"
#include "Image/Region.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace QOR {

namespace {

// Calls f(voxel) for every voxel of the clipped, non-empty box in memory order.
template <class T, class F>
void ForEachVoxel(const T* vol, int w, int h, const CCube<int>& r, F&& f)
{
    // Widened before multiplying, since the offset can pass the int range: 2048 x 2048 x 1024
    // voxels are 2^32.
    const ptrdiff_t slice = ptrdiff_t(w) * h;
    for (int z = r.z0; z < r.z1; ++z)
        for (int y = r.y0; y < r.y1; ++y) {
            const T* row = vol + z * slice + ptrdiff_t(y) * w;
            for (int x = r.x0; x < r.x1; ++x)
                f(row[x]);
        }
}

int64_t VoxelCount(const CCube<int>& r)
{
    return int64_t(r.Width()) * r.Height() * r.Depth();
}

template <class T>
const T& FirstVoxel(const T* vol, int w, int h, const CCube<int>& r)
{
    // The box must not be empty here. Starting from a real voxel instead of 0 matters for signed
    // data: voxels -5 and -3 would otherwise give a maximum of 0.
    return vol[ptrdiff_t(r.z0) * w * h + ptrdiff_t(r.y0) * w + r.x0];
}

// Sample variance from the sums, clamped at 0.
double SampleVariance(double sum, double sumSq, int64_t n)
{
    if (n < 2)
        return 0.0;
    // Voxels 1, 2, 3, 4 give sum 10 and sumSq 30, so r = 30 - 100 / 4 = 5 and the variance is 5 /
    // 3. Rounding can push r below 0, and the square root in ImgStatistics3D would then give NaN.
    const double r = sumSq - sum * sum / double(n);
    return r > 0 ? r / double(n - 1) : 0.0;
}

// The square of an integer voxel, exact in 64 bits.
template <class T>
double Square(T c)
{
    return double(int64_t(c) * int64_t(c));
}

}  // namespace

template <class T>
T ImgMax3D(const T* vol, int w, int h, int d, const CCube<int>& region)
{
    // ImgWatershed3D asks for the 3 x 3 x 3 box around a voxel, which sticks out at the volume's
    // border; this clipping keeps those reads inside.
    const CCube<int> r = ClipToVolume(w, h, d, region);
    if (r.IsEmpty())
        return T(0);
    T best = FirstVoxel(vol, w, h, r);
    ForEachVoxel(vol, w, h, r, [&](T c) {
        if (c > best)
            best = c;
    });
    return best;
}

template <class T>
void ImgMinMax3D(const T* vol, int w, int h, int d, const CCube<int>& region, T* minimum, T* maximum)
{
    const CCube<int> r = ClipToVolume(w, h, d, region);
    if (r.IsEmpty()) {
        *minimum = T(0);
        *maximum = T(0);
        return;
    }
    T lo = FirstVoxel(vol, w, h, r), hi = lo;
    ForEachVoxel(vol, w, h, r, [&](T c) {
        if (c < lo)
            lo = c;
        if (c > hi)
            hi = c;
    });
    *minimum = lo;
    *maximum = hi;
}

template <class T>
T ImgMean3D(const T* vol, int w, int h, int d, const CCube<int>& region)
{
    const CCube<int> r = ClipToVolume(w, h, d, region);
    if (r.IsEmpty())
        return T(0);
    double sum = 0;
    ForEachVoxel(vol, w, h, r, [&](T c) { sum += double(c); });
    return StorePixel<T>(sum / double(VoxelCount(r)));
}

template <class T>
double ImgVariance3D(const T* vol, int w, int h, int d, const CCube<int>& region)
{
    const CCube<int> r = ClipToVolume(w, h, d, region);
    if (r.IsEmpty())
        return 0.0;
    double sum = 0, sumSq = 0;
    ForEachVoxel(vol, w, h, r, [&](T c) {
        sum += double(c);
        sumSq += Square(c);
    });
    return SampleVariance(sum, sumSq, VoxelCount(r));
}

template <class T>
void ImgStatistics3D(const T* vol, int w, int h, int d, const CCube<int>& region, T* minimum, T* maximum, T* mean,
                     double* stdDev)
{
    const CCube<int> r = ClipToVolume(w, h, d, region);
    if (r.IsEmpty()) {
        *minimum = *maximum = *mean = T(0);
        *stdDev = 0.0;
        return;
    }
    T lo = FirstVoxel(vol, w, h, r), hi = lo;
    double sum = 0, sumSq = 0;
    ForEachVoxel(vol, w, h, r, [&](T c) {
        if (c < lo)
            lo = c;
        if (c > hi)
            hi = c;
        sum += double(c);
        sumSq += Square(c);
    });
    // The deviation comes from the sums, not from the truncated mean: voxels 1 and 2 store mean 1
    // but have variance 5 - 9 / 2 = 0.5.
    const int64_t n = VoxelCount(r);
    *minimum = lo;
    *maximum = hi;
    *mean = StorePixel<T>(sum / double(n));
    *stdDev = std::sqrt(SampleVariance(sum, sumSq, n));
}

template unsigned short ImgMax3D<unsigned short>(const unsigned short*, int, int, int, const CCube<int>&);
template long ImgMax3D<long>(const long*, int, int, int, const CCube<int>&);
template void ImgMinMax3D<unsigned char>(const unsigned char*, int, int, int, const CCube<int>&, unsigned char*,
                                         unsigned char*);
template void ImgMinMax3D<long>(const long*, int, int, int, const CCube<int>&, long*, long*);
template unsigned char ImgMean3D<unsigned char>(const unsigned char*, int, int, int, const CCube<int>&);
template long ImgMean3D<long>(const long*, int, int, int, const CCube<int>&);
// Squares are summed for bytes only, at most 65025 each, so sumSq stays exact in double up to
// about 1.38e11 voxels. Another voxel type links only once it is instantiated here.
template double ImgVariance3D<unsigned char>(const unsigned char*, int, int, int, const CCube<int>&);
template void ImgStatistics3D<unsigned char>(const unsigned char*, int, int, int, const CCube<int>&, unsigned char*,
                                             unsigned char*, unsigned char*, double*);

}  // namespace QOR
