#pragma once
// The volume work of 3D > Filter and 3D > Geometry as plain functions tests call without a
// display. Every function reads a w x h x d source of 8-bit voxels (x fastest) and writes a
// destination of the same size; thresholds typed as integers act through their low 8 bits.
#include <cstdint>
#include <vector>

#include "Image/Img3D.h"

// The byte an integer threshold acts as: 300 acts as 44, -12 as 244.
unsigned char VY3DThresholdByte(int t);

// The byte a label is shown as: 0 stays background, labels 1, 2, ... cycle through 1 .. 255, so
// no object is drawn as background.
unsigned char VY3DLabelByte(unsigned int label);

// The n weights of the Gauss filter: Gauss(i - (n - 1) / 2, n^2 / 18.4) in float, divided by
// their float sum.
std::vector<float> VY3DGaussKernel(int n);

// The z weight of the distance map: z spacing over x spacing, the x spacing counting as 1 when
// it is not positive.
double VY3DDistanceRatio(double xSpacing, double zSpacing);

// The results of the filters and maps. false: a work volume could not be allocated (nothing
// useful written).
enum class EVY3DResult { Done, NoMemory };

// Box mean over n x n x n.
EVY3DResult VY3DMean(const QOR::CImg3D<unsigned char>& src, int n, QOR::CImg3D<unsigned char>* dst);
// Sample variance over n x n x n, mapped so that half the largest variance and above give 255.
EVY3DResult VY3DVariance(const QOR::CImg3D<unsigned char>& src, int n, QOR::CImg3D<unsigned char>* dst);
// Separable Gauss: x and y per slice, then z over the volume (an axis too short stays as it is).
void VY3DGauss(const QOR::CImg3D<unsigned char>& src, int n, QOR::CImg3D<unsigned char>* dst);

// Labels voxels above the threshold byte of t with connectivity c and the size limits; dst shows
// the labels by VY3DLabelByte. Returns the object count, -1 when the labels ran out (more than
// 65535 objects: nothing written) or memory ran out (*memory set false).
int VY3DLabel(const QOR::CImg3D<unsigned char>& src, int t, int connectivity, int minSize, int maxSize,
              QOR::CImg3D<unsigned char>* dst, bool* memory);

// Fills vol from the seed with the low byte of f. The walls: voxel >= f when boundary > 0,
// voxel <= f when boundary < 0, voxel == f when boundary is 0.
void VY3DFill(QOR::CImg3D<unsigned char>* vol, int f, double boundary, int connectivity, int x, int y, int z);

// 255 on the object voxels (above the threshold byte of t) that touch the background or the
// edge across a face; dst is zeroed first.
void VY3DBoundary(const QOR::CImg3D<unsigned char>& src, int t, QOR::CImg3D<unsigned char>* dst);

// The signed distance map of the voxels above the threshold byte of t (z weighted by ratio)
// scaled from its minimum .. maximum to 0 .. 255.
EVY3DResult VY3DDistance(const QOR::CImg3D<unsigned char>& src, int t, double ratio, QOR::CImg3D<unsigned char>* dst);

// The watershed of that distance map with seed connectivity 3 and the minimum basin volume;
// dst shows the labels by VY3DLabelByte. Returns the basin count as VY3DLabel does.
int VY3DWatershed(const QOR::CImg3D<unsigned char>& src, int t, double ratio, int minVolume,
                  QOR::CImg3D<unsigned char>* dst, bool* memory);
