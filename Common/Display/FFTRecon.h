#pragma once
// Reconstructions through the discrete Fourier transform (FFTW, single precision): filtered back
// projection of sinograms, digital holography, the centred 2D transform pair and the row-wise
// analytic signal. FFTW's transforms are unnormalised and its forward direction has the exponent
// sign -1; the scale factors named below are applied here. The transforms of each size are
// planned once (measured, up to two seconds at the first call of a size, unless the wisdom kept
// from an earlier session knows the size: Filter/FftwPlanner.h) and kept for the life of the
// process, so later calls run at FFTW's full speed; the planning is locked, and any thread may
// call these. The last bits of the results depend on the algorithm the measuring
// picked (within float rounding of the exact transform). Large transforms (a million samples
// and more) run on up to MaxThreads() threads.
//
// Centred layout (FFT2D output, IFFT2D input): frequency (u, v) is stored at column
// (u + w/2) mod w and row (v + h/2) mod h, so the zero frequency is at (w/2, h/2). Everything else
// is in natural layout, frequency (u, v) at column u, row v.
#include "Geom2D/Pt2D.h"
#include "Geom2D/Rect.h"

#include <fftw3.h>

#include <vector>

namespace QOR {

// Filtered back projection. Each row of the clipped source region is one projection (N detector
// bins, P projections, angles[i] in radians for row i, spread over 180 degrees); the slice goes
// into the clipped destination region (its other pixels and those farther than N/2 from its
// centre become 0). Filters: 1 ramp, 2 Shepp-Logan, 3 Hamming, 4 Hann, any other none (the bins
// weighted by pi / (N P), bin 0 always by 1 / (N P)). Instances: <unsigned char, float>,
// <float, float>.
template <class TS, class TD>
void ImgFBP(const TS* src, int sw, int sh, const CRect<int>& sroi, TD* dst, int dw, int dh, const CRect<int>& droi,
            const double* angles, int filter);

// Far-field (Fresnel) reconstruction of a w x h hologram into the w x h complex field out: the
// hologram without its mean times the chirp exp(i pi r^2 dx^2 / (lambda z)) (r in pixels from the
// centre), transformed backward; unnormalised, natural layout. Pixel size dx, wavelength lambda
// and distance z share one unit; a zero product leaves out untouched.
template <class T>
void DH_FarField(const T* holo, fftwf_complex* out, int w, int h, float dx, float lambda, float z);

// Angular-spectrum reconstruction: the hologram's spectrum propagated back over the distance z
// (paraxial transfer function exp(-i 2 pi z / lambda (1 - lambda^2 (fx^2 + fy^2) / 2)), spatial
// frequencies fx = u / (w dx)), transformed backward: w * h times the field, natural layout.
template <class T>
void DH_NearField(const T* holo, fftwf_complex* out, int w, int h, float dx, float lambda, float z);

// Centred unitary 2D transform of an image into a real and an imaginary plane (w * h each); the
// image is real, so only half its spectrum is computed and the other half mirrored.
void FFT2D(const float* img, int w, int h, float* re, float* im);
// Its inverse: centred planes in, the image's real and imaginary planes out.
void IFFT2D(const float* re, const float* im, int w, int h, float* outRe, float* outIm);
// The inverse of the spectrum of a real image (conjugate-symmetric, as FFT2D gives and as
// pointwise products of such spectra stay): its real plane only, from half the spectrum, at
// about half the cost of IFFT2D. The result matches IFFT2D's real plane to float rounding.
void IFFT2DReal(const float* re, const float* im, int w, int h, float* out);
// Analytic signal of every row: the row without its mean, its Hilbert transform and the envelope.
void HilbertX(const float* img, int w, int h, float* re, float* im, float* mag);

// Drops the kept plans and forgets FFTW's wisdom, as at the start of a session: the next call of
// each size plans again. For tests and benchmarks.
void FFTForgetPlans();

}  // namespace QOR
