#pragma once
// Displacement and strain maps from the digital image correlation of two pictures.
#include <vector>

namespace QOR {

// Correlates image 2 with image 1 (one size, w x h) over the mask's bounding area widened by the
// step d, on a grid of one node per d x d pixels, and writes five maps of (w / d) x (h / d):
// the x and y displacements (pixels), the normal strains exx and eyy and the shear strain gxy
// (thousandths), smoothed with weights from the match scores and the mask; pixels outside the
// mask (widened by one node) are 0. minima and maxima receive the display range of each map
// (strains narrowed by 0.7; a flat map gets maximum = minimum + 1). False when the mask has no
// positive pixel, d < 1 or the correlation fails. Instance: float.
// The displacement leads from image 2 back to image 1: the content of image 2 at p lies at
// p + (dispX, dispY) in image 1. Image 2 moved 3 pixels to the right of image 1 therefore reads
// dispX = -3, and image 2 stretched by 1 % along x reads exx of about -10.
template <class T>
bool ImgDICStrain(const T* img1, const T* img2, const T* mask, int w, int h, int s, int d, int passes,
                  std::vector<float>* maps, float* minima, float* maxima);

}  // namespace QOR
