#pragma once
// The arithmetic of the VY adjustment dialogs (gamma, Wiener, threshold) and of the manual set,
// mask and face commands, as plain functions tests call without a display.
#include <cstddef>
#include <functional>
#include <vector>

#include "Foundation/Records.h"
#include "Geom2D/Circle.h"
#include "Geom2D/Pt2D.h"
#include "Geom2D/Rect.h"

namespace QOR {
class CFltImg;
struct SDispPicture;
}

// Gamma slider position to gamma: 0.2 v + 0.8 for v >= 2, exactly 1 at 1, 0.0381 v + 0.962 for
// v <= 0 (0.2 at -20, 4.8 at 20).
double VYMapGamma(int v);
// The grey preview table of a gamma: entry i is int(255 (i / 255)^gamma + 0.5) in all three parts.
void VYGammaTable(double gamma, QOR::SColor table[256]);
// Point k (0 .. 50) of the gamma curve in a square of side s: (k s / 50, (1 - (k / 50)^g) s),
// y growing downwards.
QOR::CPt2D<double> VYGammaCurvePoint(double gamma, double s, int k);

// Wiener NSR slider position p to the noise-to-signal ratio: (41 - p) 0.01 for p <= 40, else
// (50 - p) 0.001 (0.5 at -9, 0.001 at 49).
float VYWienerNSR(int position);
// The alpha slider position to the Gaussian width: position x 0.0002.
float VYWienerAlpha(int position);
// The W x H Gaussian point-spread function of peak 1 at pixel (0, 0), wrapped around the edges:
// exp(-0.5 ((dx / (W alpha))^2 + (dy / (H alpha))^2)) with dx, dy the distances to (0, 0) across
// the nearer edge.
void VYWienerPSF(float alpha, int W, int H, float* psf);
// Scales a centred PSF spectrum (FFT2D layout) so that its zero-frequency value is 1: the
// transforms are unitary, so the spectrum of a peak-1 PSF carries the factor sum / sqrt(W H),
// which the deconvolution would otherwise put on every restored value. False (nothing scaled)
// when that value is not a positive number.
bool VYWienerNormalise(float* re, float* im, int W, int H);
// The Wiener filter (1 + nsr) conj(Hs) Gs / (|Hs|^2 + nsr) over n elements of the PSF spectrum
// (hr, hi) and the image spectrum (gr, gi) into (rr, ri). With Hs normalised to 1 at the zero
// frequency the filter's own zero-frequency gain is 1, so a constant image stays that constant.
void VYWienerFilter(const float* hr, const float* hi, const float* gr, const float* gi, float nsr, size_t n,
                    float* rr, float* ri);

// The threshold dialog's table of threshold t: levels below t grey (i, i, i) when preserveLow,
// else dark blue (0, 0, 100) in the preview and black in the final table; levels at and above t
// grey when preserveHigh, else orange (255, 150, 0) in the preview and white in the final table.
void VYThresholdTable(int t, bool preserveLow, bool preserveHigh, bool final, QOR::SColor table[256]);

// Manual set: the pixels of a circle on a W x H image: the rounded centre (ix, iy), the box
// (cx - r, cy - r) .. (cx + r + 1, cy + r + 1) rounded half away from zero and clipped, and in it
// the pixels with float((x - ix)^2 + (y - iy)^2) <= float(r r).
void VYCirclePixels(const QOR::CCircle<double>& circle, int W, int H, std::vector<QOR::CPt2D<int>>* pixels);
// Replace value: every value equal to old (NaN never equal, -0 equal to 0) becomes value; the
// count replaced.
size_t VYReplaceValue(float* data, size_t n, float old, float value);
// The RGB write-back of the colour forms: the float plane becomes the luminance of the picture,
// the image shows the picture with fixed limits 0 .. 255 and in true colour when it has colour.
void VYTakePicture(QOR::CFltImg* image, const QOR::SDispPicture& picture);

// The nine outlines of the 68 face landmarks: first and last point, closed or open.
struct SVYFaceOutline {
    int first, last;
    bool closed;
};
extern const SVYFaceOutline kVYFaceOutlines[9];
// Face recognition's numbering: faces whose descriptors have one length and lie closer than 0.5
// join (transitively); persons are numbered 0, 1, ... in the order of their first face.
std::vector<int> VYNumberPersons(const std::vector<std::vector<float>>& descriptors);

// The face detector the face commands call: ImgFaceDetection of the library (its arguments and
// result). Tests put a detector of their own in its place; SetVYFaceDetector returns the old one,
// and an empty function restores the library's.
using FVYFaceDetector = std::function<int(const float* img, int w, int h, const QOR::CRect<int>& roi,
                                          std::vector<QOR::CRect<int>>* faces, const char* landmarkModel,
                                          const char* recognitionModel,
                                          std::vector<std::vector<QOR::CPt2D<int>>>* landmarks,
                                          std::vector<std::vector<float>>* descriptors)>;
FVYFaceDetector SetVYFaceDetector(FVYFaceDetector detector);
