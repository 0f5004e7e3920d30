#pragma once
// A solid whose silhouette along y is the object of a first image and along x the object of a
// second image: both objects are extruded through one block and intersected.
//
// The object of an image region: with m the mid level (minimum + maximum) / 2 of the clipped
// region (float: in single precision; char: the integer sum halved toward zero) and B the mean
// of the region's outline, s = sign(B - m), negated when differ is false; a pixel p is
// background when (p - m) s > 0, object otherwise. So with differ true the object is what
// differs from the border. Each region then shrinks to the bounding rectangle of the object's
// pixels strictly beyond m, and the taller rectangle is resampled (linear, area average) to the
// height of the other, its width scaled alike.
#include "Geom2D/Rect.h"

#include <vector>

namespace QOR {

// Volume form: volume becomes nx x ny x nz voxels (x along the first rectangle's columns, y
// along the second's, z down their common rows, z = 0 the top row), 127 where both pixels
// (x, z) of the first and (y, z) of the second are object, else 0. False without an object in
// either image or when a resampled width is 0; "[ImgMorphing] Insufficient memory." and false
// when the volume cannot be held (or would count 2^31 voxels or more). T = float or char.
template <class T, class V>
bool ImgMorphing(const T* image1, int w1, int h1, const CRect<int>& region1, const T* image2, int w2, int h2,
                 const CRect<int>& region2, bool differ, std::vector<V>* volume, int* nx, int* ny, int* nz);

// Mesh form: the volume padded by gap + window voxels (each raised to 1) on every side, its
// iso-surface at level 64 with unit spacings, the gap and the smoothing window, mirrored in z so
// that the images' top rows lie at the top (largest z), wound with normals pointing out. Nine
// floats per triangle into the emptied triangles. The block is carved straight into the padded
// volume (one volume in memory). False with "[ImgMorphing] No object in an image." when an image
// has no object (or a resampled width is 0), with "[ImgMorphing] Insufficient memory." when the
// padded volume cannot be held (or would count 2^31 voxels or more); false without a message for
// an empty surface.
template <class T>
bool ImgMorphing(const T* image1, int w1, int h1, const CRect<int>& region1, const T* image2, int w2, int h2,
                 const CRect<int>& region2, bool differ, int gap, int window, std::vector<float>* triangles);

}  // namespace QOR
