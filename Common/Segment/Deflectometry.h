#pragma once
// Measuring pipelines on top of the surface fits and the phase functions: the merge of two
// calibrated depth views, deflectometry from two sets of phase-shifted fringes, and white-light
// vertical scanning. Frames follow Segment/PhaseShift.h (frame k starts k w h pixels in).
// Regions are clipped to their images first; outputs with a region are written from its corner
// over the source region's size.
#include "Geom2D/Rect.h"

namespace QOR {

// Resamples the depth maps of two views onto one ow x oh grid on the plane Z = 0 and merges them
// by quality. world receives the bounding rectangle of the eight corner pixels of both regions
// projected onto Z = 0 (camera matrices as 12 doubles, Segment/Homography.h); cell (m, n) has its
// centre at (left + (m + 0.5) cw, top + (n + 0.5) ch). Pixels whose quality is below t are left
// out; each remaining pixel is projected at its image position and its depth and splatted
// bilinearly; cells reached with a total weight below 0.01 hold 0 depth and 0 quality. Per cell:
// view 2 stands where view 1's quality is below t, view 1 replaces it where view 2's is below t
// or view 1's is more than twice view 2's, otherwise both are averaged weighted by quality.
// When a corner cannot be projected (a view ray parallel to the plane) or the rectangle has no
// extent, the outputs are set to 0 and a message is written; world is then untouched.
template <class T>
void ImgMergeTwoViewSurf(const T* depth1, const T* quality1, int w1, int h1, const CRect<int>& region1,
                         const T* depth2, const T* quality2, int w2, int h2, const CRect<int>& region2, T* outDepth,
                         T* outQuality, int ow, int oh, CRect<double>* world, const double* camera1,
                         const double* camera2, float t);

// Deflectometry: frames 0 .. n-1 carry fringes for the x slope, n .. 2n-1 those for the y slope
// (selection as in ImgPhaseShifting: useShifts with the shifts, otherwise five or four frames).
// The five outputs share one size and region. Afterwards outputs 0 and 1 hold the x and y
// derivatives of the unwrapped, tilt-free phases (span s), 2 and 3 the smaller and larger
// eigenvalue of [[d0, dxy], [dyx, d1]] and 4 their product; with useMask, outputs 0 .. 3 are 0
// outside the largest bright object of the x set's modulation. A shift set or frame count the
// phase shifting cannot use writes a message and nothing else.
template <class TS, class TD>
void ImgDeflectometry(const TS* frames, int w, int h, const CRect<int>& region, TD** outputs, int ow, int oh,
                      const CRect<int>& oregion, bool useShifts, const float* shifts, int n, int span,
                      bool useMask);

// White-light vertical scan of n frames: per pixel the first frame of peak intensity (the height,
// in frames) and the peak minus the lowest intensity (the contrast). With refine, a peak that is
// not the first or last frame moves to the vertex of the parabola through it and its two
// neighbours when that lies within one frame. Nothing for n < 1. T = unsigned char,
// unsigned short, short.
template <class T, class TH, class TC>
void ImgWhiteLightVSI(const T* frames, int w, int h, const CRect<int>& region, TH* height, int hw, int hh,
                      const CRect<int>& hregion, TC* contrast, int cw, int ch, const CRect<int>& cregion, int n,
                      bool refine);

}  // namespace QOR
