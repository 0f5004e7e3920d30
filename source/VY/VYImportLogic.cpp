/*
 * Turns a triangle mesh into a voxel volume in two steps joined by an SStlRaster record. The first
 * derives the sides, scale and corners from the bounding box; the second moves the vertices into a
 * working volume with a one-voxel border, marks the mesh there and copies the inside out. Use the
 * record for the second step only after the first returned Ok, and with the same triangles.
 */
#include "VY/VYImportLogic.h"

#include <algorithm>
#include <new>

#include "Image/ImgCopy.h"
#include "Mesh/Cube.h"
#include "Volume/Voxelise.h"

namespace {

// Extent 5 of a longest 10 with n = 256 gives 128.5, hence 128. The cap comes before the cast
// because converting a double beyond the int range is undefined; a flat axis still gets one voxel.
int StlSide(float extent, int n, float longest)
{
    const double side = double(extent) * n / longest + 0.5;
    return std::max(1, int(std::min(side, 2147483647.0)));
}

}  // namespace

EStlRaster StlRasterSize(const std::vector<float>& triangles, int n, SStlRaster* out)
{
    if (n < 1)
        return EStlRaster::WrongParameters;
    const size_t count = triangles.size() / 9 * 9;
    if (count == 0)
        return EStlRaster::Point;
    float lo[3] = {triangles[0], triangles[1], triangles[2]};
    float hi[3] = {lo[0], lo[1], lo[2]};
    for (size_t i = 0; i < count; i += 3)
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], triangles[i + k]);
            hi[k] = std::max(hi[k], triangles[i + k]);
        }
    float ext[3];
    for (int k = 0; k < 3; ++k)
        ext[k] = hi[k] - lo[k];
    const float longest = std::max({ext[0], ext[1], ext[2]});
    if (!(longest > 0))
        return EStlRaster::Point;
    SStlRaster r;
    int side[3];
    for (int k = 0; k < 3; ++k)
        side[k] = StlSide(ext[k], n, longest);
    r.w = side[0];
    r.h = side[1];
    r.d = side[2];
    bool first = true;
    for (int k = 0; k < 3; ++k)
        if (ext[k] > 0) {
            // A side of s voxels spans s - 1 steps. Extents 10 and 5 with n = 256 give 255 / 10 =
            // 25.5 and 127 / 5 = 25.4; the smaller keeps the mesh inside on both axes.
            const float s = float(side[k] - 1) / ext[k];
            r.scale = first ? s : std::min(r.scale, s);
            first = false;
        }
    r.x0 = lo[0];
    r.y0 = lo[1];
    r.z1 = hi[2];
    const double work = (double(r.w) + 2) * (double(r.h) + 2) * (double(r.d) + 2);
    *out = r;
    if (work >= 2147483648.0)
        return EStlRaster::NoMemory;
    return EStlRaster::Ok;
}

EStlRaster RasterizeStl(const std::vector<float>& triangles, const SStlRaster& size, bool fill,
                        QOR::CImg3D<unsigned char>* volume)
{
    const double work = (double(size.w) + 2) * (double(size.h) + 2) * (double(size.d) + 2);
    if (size.w < 1 || size.h < 1 || size.d < 1 || work >= 2147483648.0)
        return EStlRaster::NoMemory;
    const int ww = size.w + 2, wh = size.h + 2, wd = size.d + 2;
    QOR::CImg3D<unsigned char> result, working;
    std::vector<float> moved;
    try {
        result.Alloc(size.w, size.h, size.d, 0);
        working.Alloc(ww, wh, wd, 0);
        moved.resize(triangles.size() / 9 * 9);
    } catch (const std::bad_alloc&) {
        return EStlRaster::NoMemory;
    }
    for (size_t i = 0; i < moved.size(); i += 3) {
        moved[i] = (triangles[i] - size.x0) * size.scale + 1;
        moved[i + 1] = (triangles[i + 1] - size.y0) * size.scale + 1;
        // Z is measured down from the top, so the highest vertex lands in the first slice inside
        // the border.
        moved[i + 2] = (size.z1 - triangles[i + 2]) * size.scale + 1;
    }
    QOR::ImgMaskMesh<unsigned char>(working.Ptr(), ww, wh, wd, QOR::CCube<int>(0, 0, 0, ww, wh, wd), moved.data(),
                                    int(std::min<size_t>(moved.size(), 2147483647 / 9 * 9)), fill);
    QOR::ImgCopy3D<unsigned char, unsigned char>(working.Ptr(), ww, wh, wd,
                                                 QOR::CCube<int>(1, 1, 1, size.w + 1, size.h + 1, size.d + 1),
                                                 result.Ptr(), size.w, size.h, size.d,
                                                 QOR::CCube<int>(0, 0, 0, size.w, size.h, size.d));
    unsigned char* p = result.Ptr();
    const size_t n = size_t(size.w) * size_t(size.h) * size_t(size.d);
    // The mask values 0, 1 and 2 become 0, 125 and 250.
    for (size_t i = 0; i < n; ++i)
        p[i] = static_cast<unsigned char>(p[i] * 125);
    volume->Swap(result);
    return EStlRaster::Ok;
}
