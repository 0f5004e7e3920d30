/*
 * Offsets a closed triangle soup by measuring it on a voxel grid: checks and grid sizing come
 * first, then mask, distance map, smoothing, iso-surface and the way back to mesh units. One
 * uniform scale and the box's low corner link the two coordinate systems, so the mapping in and
 * the mapping out must stay exact inverses. Results build up in local vectors and reach the
 * caller's array and result only in the last lines, which is why an early return needs no undoing.
 */
#include "Volume/MeshInflate.h"

#include "Foundation/Binder.h"
#include "Foundation/Report.h"
#include "Mesh/TriMesh.h"
#include "Volume/IsoSurface.h"
#include "Volume/VolumeDistance.h"
#include "Volume/VolumeFilter.h"
#include "Volume/VolumeStatistics.h"
#include "Volume/Voxelise.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <new>

namespace QOR {

namespace {

// Scratch volumes follow the volume rule: fewer than 2^31 voxels.
constexpr double kMaxVoxels = 2147483648.0;
// Deflating by more than this many hundredths of a voxel already leaves nothing; the level is
// held here so that it stays a valid 64-bit integer.
constexpr double kMaxLevel = 1e15;

}  // namespace

template <class T>
int InflateMesh(T* triangles, int n, T distance, int resolution, std::vector<T>* result)
{
    result->clear();
    if (n < 3 || !triangles) {
        ReportError("InflateMesh", "The entire mesh is a point.");
        return 0;
    }
    const int corners = n / 3;
    T lo[3], hi[3];
    // The box starts from the first corner, so it needs no sentinel values and n >= 3 must already
    // hold.
    for (int a = 0; a < 3; ++a) lo[a] = hi[a] = triangles[a];
    for (int i = 0; i < corners; ++i)
        for (int a = 0; a < 3; ++a) {
            const T v = triangles[3 * i + a];
            if (!std::isfinite(v)) {
                ReportError("InflateMesh", "The mesh has a coordinate that is not a number or infinite.");
                return 0;
            }
            lo[a] = std::min(lo[a], v);
            hi[a] = std::max(hi[a], v);
        }
    if (std::max(hi[0] - lo[0], std::max(hi[1] - lo[1], hi[2] - lo[2])) == 0) {
        ReportError("InflateMesh", "The entire mesh is a point.");
        return 0;
    }
    // NaN would pass through the clamp below and reach the cast to long, which is undefined for
    // it.
    if (!std::isfinite(distance)) {
        ReportError("InflateMesh", "The resolution is too low.");
        return 0;
    }
    // Growing the box before the grid is sized makes room for the offset surface; lo moves too, so
    // both mappings below use the grown corner.
    if (distance > 0)
        for (int a = 0; a < 3; ++a) lo[a] -= distance, hi[a] += distance;
    T ext[3];
    for (int a = 0; a < 3; ++a) ext[a] = hi[a] - lo[a];
    const T emax = std::max(ext[0], std::max(ext[1], ext[2]));
    const float r = float(resolution);
    // Grid sizes stay in double until they are known to fit the volume rule.
    double size[3];
    // Rounds to the nearest voxel count. Extents 10, 5, 5 at resolution 103 give 103, 52, 52 (51.5
    // rounds up).
    size[0] = std::trunc(double(float(ext[0] * r) / emax) + 0.5);
    size[1] = std::trunc(double(float(ext[1] * r) / emax) + 0.5);
    size[2] = std::trunc(double(float(r * ext[2]) / emax) + 0.5);
    double scale = 0;
    bool first = true;
    for (int a = 0; a < 3; ++a)
        if (ext[a] > 0) {
            // The smallest scale wins so that the mesh fits along every axis: 100 / 10 = 10 and 49
            // / 5 = 9.8 give 9.8. Flat axes are skipped to avoid dividing by zero.
            const double g = double(float(float(size[a] - 3) / ext[a]));
            if (first || g < scale) scale = g;
            first = false;
        }
    // Written as negated comparisons so that NaN fails too. An axis of exactly 3 voxels gives
    // scale 0 and is also refused.
    if (!(size[0] >= 3 && size[1] >= 3 && size[2] >= 3) || !(scale > 0) || !std::isfinite(scale)) {
        ReportError("InflateMesh", "The resolution is too low.");
        return 0;
    }
    // The level is in hundredths of a voxel and negative for growth, since values at or above it
    // count as inside: distance 0.5 at scale 9.8 gives -490.
    const double levelProduct = -100.0 * scale * double(distance);
    const double levelRounded = std::trunc(levelProduct > 0 ? levelProduct + 0.5 : levelProduct - 0.5);
    const long level = long(std::clamp(levelRounded, -kMaxLevel, kMaxLevel));
    if (level == 0) {
        ReportError("InflateMesh", "The resolution is too low.");
        return 0;
    }
    T margin = 0;
    if (distance > 0) {
        // Padding comes after the scale is fixed, so it adds empty voxels around the mesh without
        // changing its size in voxels.
        for (double& s : size) s += 7;
        margin = T(3.0);
    }
    // Tested in double, before the casts to int and the allocations.
    if (!(size[0] * size[1] * size[2] < kMaxVoxels)) {
        ReportError("InflateMesh", "Insufficient memory.");
        return 0;
    }
    const int nx = int(size[0]), ny = int(size[1]), nz = int(size[2]);
    const size_t voxels = size_t(nx) * size_t(ny) * size_t(nz);
    const CCube<int> whole(0, 0, 0, nx, ny, nz);

    // The soup is brought into grid coordinates in a copy: the caller's array changes only on
    // success, so a failure leaves the caller's mesh as it was.
    std::vector<T> grid;
    std::vector<T> surface;
    try {
        std::vector<unsigned char> mask(voxels, 0);
        std::vector<long> dist(voxels, 0), smooth(voxels, 0);
        grid.assign(triangles, triangles + size_t(n));
        for (int i = 0; i < corners; ++i)
            for (int a = 0; a < 3; ++a) {
                T& v = grid[size_t(3 * i + a)];
                v = T(T(double(T(v - lo[a])) * scale) + margin);
            }
        ImgMaskMesh(mask.data(), nx, ny, nz, whole, grid.data(), n, true);
        if (!ImgDistTrans3D(mask.data(), nx, ny, nz, whole, dist.data(), nx, ny, nz, whole,
                            binder2nd<std::greater_equal<unsigned char>>(std::greater_equal<unsigned char>(), 1), 1.0))
            return 0;
        // Swapping with an empty vector really frees the memory, which clear() would not; the mask
        // is no longer needed.
        std::vector<unsigned char>().swap(mask);
        if (!ImgFltMean3D(dist.data(), nx, ny, nz, whole, smooth.data(), nx, ny, nz, whole, 5, 5, 5))
            return 0;
        const long smoothMean = ImgMean3D(smooth.data(), nx, ny, nz, whole);
        const long plainMean = ImgMean3D(dist.data(), nx, ny, nz, whole);
        std::vector<long>().swap(dist);
        // Smoothing can shift the map's mean, so the level moves by the same amount: means of -210
        // smoothed and -200 plain turn -490 into -500.
        const long isoLevel = smoothMean + level - plainMean;
        std::vector<float> iso;
        // Zero covers both an empty surface and a failure inside the call; result is still empty
        // either way.
        if (ImgIsoSurface(smooth.data(), nx, ny, nz, whole, isoLevel, &iso) == 0)
            return 0;
        std::vector<long>().swap(smooth);
        surface.resize(iso.size());
        for (size_t i = 0; i + 2 < iso.size(); i += 3)
            for (size_t a = 0; a < 3; ++a)
                surface[i + a] = T(T(double(T(iso[i + a] - margin)) / scale) + lo[a]);
    } catch (const std::bad_alloc&) {
        ReportError("InflateMesh", "Insufficient memory.");
        return 0;
    }

    // Welding and reducing are a refinement: when either step fails, the dense surface stays.
    try {
        CMesh<T> mesh;
        if (mesh.SetMesh(surface.data(), int(surface.size()), nullptr)) {
            std::vector<T> reduced;
            // The face target is truncated: 12345 faces ask for 123.
            if (mesh.Simplify(int(mesh.FaceCount() * 0.01), &reduced, nullptr) > 0)
                surface.swap(reduced);
        }
    } catch (const std::bad_alloc&) {
    }
    // Nothing from here on allocates, so the input cannot be overwritten by a call that then
    // fails.
    std::copy(grid.begin(), grid.end(), triangles);
    result->swap(surface);
    return int(result->size());
}

template int InflateMesh<float>(float*, int, float, int, std::vector<float>*);

}  // namespace QOR
