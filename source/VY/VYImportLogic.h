#pragma once
// The toolkit-free part of File > Import > Rasterize STL mesh: the volume size and scale of a
// mesh for a longest side of N voxels, and the rasterisation itself.
#include <cstdint>
#include <vector>

#include "Image/Img3D.h"

// The volume a mesh is rasterised into: W x H x D voxels and the scale in voxels per mesh
// unit; x0, y0 and z1 are the box corners the mesh is moved from.
struct SStlRaster {
    int w = 0, h = 0, d = 0;
    float scale = 0;
    float x0 = 0, y0 = 0, z1 = 0;
};

enum class EStlRaster { Ok, WrongParameters, Point, NoMemory };

// The volume for the longest side n (at least 1): each side int(extent * n / longest + 0.5),
// at least 1; the scale is the smallest (side - 1) / extent over the axes of positive extent.
// Point when every vertex is the same point; NoMemory when the working volume (two voxels
// larger on every axis) would exceed 2^31 voxels.
EStlRaster StlRasterSize(const std::vector<float>& triangles, int n, SStlRaster* out);

// Rasterises the mesh into volume (resized to the size): 250 on the surface, with fill 125
// inside, 0 elsewhere; slice 0 holds the top of the mesh. NoMemory when a volume cannot be
// allocated (volume then unchanged).
EStlRaster RasterizeStl(const std::vector<float>& triangles, const SStlRaster& size, bool fill,
                        QOR::CImg3D<unsigned char>* volume);
