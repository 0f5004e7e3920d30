#pragma once
// The plain forms of the volume kernels that have vectorised and threaded fast paths: the
// definition of their results, kept for the tests that compare the two bit for bit. Internal to
// the volume library and its tests; not part of the umbrella header.
#include "Geom2D/Rect.h"
#include "Mesh/Cube.h"

#include <cstdint>
#include <vector>

namespace QOR {

// ImgIsoSurface (level form) one cell at a time in z, y, x order on the calling thread, block
// means in double.
template <class T>
int64_t ImgIsoSurfaceReference(const T* src, int w, int h, int d, const CCube<int>& region, T level,
                               std::vector<float>* triangles);

// ImgLabeling3D by runs and slice sets (2D components joined slice to slice), evaluating the
// predicate voxel by voxel as it scans the rows. Instances:
// unsigned char with greater, long with greater_equal.
template <class S, class P>
int ImgLabeling3DReference(const S* src, int w, int h, int d, const CCube<int>& region, unsigned short* dst, int dw,
                           int dh, int dd, const CCube<int>& dregion, P pred, int connectivity, int minSize,
                           int maxSize, std::vector<CCube<int>>* cubes, std::vector<int>* counts);

// ImgMorphing (mesh form) carving the whole padded block and running the spacing form of
// ImgIsoSurface over it. float and char.
template <class T>
bool ImgMorphingReference(const T* image1, int w1, int h1, const CRect<int>& region1, const T* image2, int w2, int h2,
                          const CRect<int>& region2, bool differ, int gap, int window, std::vector<float>* triangles);

}  // namespace QOR
