#pragma once
// Iso-surfaces of volumes (conventions in Volume/VolumeCopy.h): triangles separating the voxels
// at or above a level (inside) from those below it, by marching tetrahedra over the lattice of
// the voxels and the centres of their 2 x 2 x 2 blocks (a block's value is the mean of its
// voxels, truncated to the voxel type).
//
// - The largest value of the voxel type marks a missing sample: it is left out of block means,
//   and a tetrahedron with such a corner yields nothing (a hole in the surface).
// - The region is surrounded by two layers of voxels of the type's lowest value, so objects
//   touching the region's border are closed there too: the surface is closed wherever no sample
//   is missing.
// - Triangles are wound counter-clockwise seen from outside (normals point from the inside to
//   the outside). Neighbouring tetrahedra compute a shared crossing from the same end of its
//   edge, so their corners are equal bit for bit and welding exact duplicates closes the mesh.
// - Output: nine floats per triangle (x, y, z of three corners), emptied first, left empty on
//   failure; the count returned is the number of floats, counted in 64 bits. The eight least
//   significant mantissa bits of every float are cleared.
// - The triangles are counted before their list is allocated: a surface whose list would take
//   more than IsoSurfaceMemoryLimit() bytes is refused ("[ImgIsoSurface] Insufficient memory for
//   N triangles (M MB).") and nothing is allocated for it.
#include "Mesh/Cube.h"
#include "Mesh/Pt3D.h"

#include <cstdint>
#include <vector>

namespace QOR {

// The bytes a triangle list may take: the machine's physical memory, or what
// SetIsoSurfaceMemoryLimit set (0 returns to the physical memory).
uint64_t IsoSurfaceMemoryLimit();
void SetIsoSurfaceMemoryLimit(uint64_t bytes);

// Level form: coordinates in voxel index units (absolute). Instances: unsigned char, unsigned
// short, char (signed 8-bit) and long. "[ImgIsoSurface] Insufficient memory." and 0 when the
// working planes or the triangles cannot be held.
template <class T>
int64_t ImgIsoSurface(const T* src, int w, int h, int d, const CCube<int>& region, T level, std::vector<float>* triangles);

// The level form's triangles of the z cells cellZ0 .. cellZ1 - 1 alone, in the order and to the
// bit the whole call gives them (cells are numbered by the voxel layer they start at, from two
// below the region to one above its last layer), from the voxel layers firstLayer ... held at
// layers (layer z at layers + (z - firstLayer) * w * h): those of cellZ0 - 1 ... cellZ1 within the
// region must be there. A volume too large to hold is so taken a few layers at a time. Returns
// the number of floats (0 when no triangle crosses those cells), -1 with the level form's
// message when its working memory or the triangles cannot be held. Instances as the level form.
template <class T>
int64_t ImgIsoSurfaceLayers(const T* layers, int firstLayer, int w, int h, int d, const CCube<int>& region, T level,
                            int cellZ0, int cellZ1, std::vector<float>* triangles);

// Spacing form (unsigned char and unsigned short): the region is resampled linearly to near-cubic
// cells of the finest spacing times the gap (raised to 1), box-filtered with a window^3 mean when
// window >= 2, run through the level form and scaled to the physical units of the spacings,
// measured from the region's corner. "[ImgIsoSurface] Sampling gap too big." when a working
// extent rounds to 0; "[ImgIsoSurface] Insufficient memory." when a working volume cannot be held
// (also when it would count 2^31 voxels or more). Spacings must be positive.
template <class T>
int64_t ImgIsoSurface(const T* src, int w, int h, int d, const CCube<int>& region, double spacingX, double spacingY,
                  double spacingZ, T level, int gap, int window, std::vector<float>* triangles);

// The spacing form in two steps, for callers that resample the region themselves. The working
// grid of a region of sw x sh x sd voxels: nx x ny x nz near-cubic cells over the region's
// physical extents lx, ly, lz. False, with the spacing form's message, when an extent rounds to
// 0 or the grid would count 2^31 voxels or more.
struct SIsoGrid {
    int nx = 0, ny = 0, nz = 0;
    double lx = 0, ly = 0, lz = 0;
};
bool IsoSurfaceGrid(int sw, int sh, int sd, double spacingX, double spacingY, double spacingZ, int gap,
                    SIsoGrid* grid);
// Then the spacing form from the region resampled to the grid on (samples: nx x ny x nz voxels,
// as ImgResize3DLinear makes them; released on the way): the box filter, the level form and the
// scaling. unsigned char and unsigned short.
template <class T>
int64_t ImgIsoSurfaceOfGrid(std::vector<T>* samples, const SIsoGrid& grid, T level, int window,
                            std::vector<float>* triangles);

// Appends the zero, one or two triangles of the level's crossing through the tetrahedron of the
// four corners with their values, wound as above. Nothing for a corner holding the missing value.
// The crossing on an edge lies at the linear position of the level, kept 1 % to 99 % along it.
// False only when appending failed ("[TriInTetra] Insufficient memory.").
template <class T>
bool TriInTetra(const CPt3D<float>* corners, const T* values, T level, std::vector<float>* triangles);

}  // namespace QOR
