#pragma once
// Phase-shifting fringe analysis. The source holds n frames one after the other, each a complete
// w x h image (frame k starts k w h pixels in); the region selects the same pixels in every
// frame. With I_k = a + m cos(phi + delta_k) every pixel of the region receives the wrapped
// phase phi in [-pi, pi] and, in the extended forms, the background a and the modulation m.
// Outputs are written from their regions' top-left corners over the source region's size (an
// output too small for it receives the part that fits). There are no thresholds.
#include "Geom2D/Rect.h"

namespace QOR {

// N-step least squares for the known shifts delta_k (radians) of n frames. False, nothing
// written, for n <= 2 or shifts that do not determine the phase.
template <class TS, class TD>
bool ImgPhaseShifting(const TS* src, int w, int h, const CRect<int>& region, TD* phase, int pw, int ph,
                      const CRect<int>& pregion, const float* shifts, int n);
template <class TS, class TD>
bool ImgPhaseShifting(const TS* src, int w, int h, const CRect<int>& region, TD* phase, int pw, int ph,
                      const CRect<int>& pregion, TD* background, int bw, int bh, const CRect<int>& bregion,
                      TD* modulation, int mw, int mh, const CRect<int>& mregion, const float* shifts, int n);

// Selection: with useShifts the N-step form, returning 1 on success and 0 on failure; otherwise
// the five-frame algorithm for n = 5 and Carre's for n = 4, returning their mean step, and 0
// with nothing written for any other n.
template <class TS, class TD>
float ImgPhaseShifting(const TS* src, int w, int h, const CRect<int>& region, TD* phase, int pw, int ph,
                       const CRect<int>& pregion, bool useShifts, const float* shifts, int n);
template <class TS, class TD>
float ImgPhaseShifting(const TS* src, int w, int h, const CRect<int>& region, TD* phase, int pw, int ph,
                       const CRect<int>& pregion, TD* background, int bw, int bh, const CRect<int>& bregion,
                       TD* modulation, int mw, int mh, const CRect<int>& mregion, bool useShifts,
                       const float* shifts, int n);

// Carre: four frames at equal unknown steps, shifts -3a/2, -a/2, a/2, 3a/2. Returns the mean
// step a over the region. Where the frames do not vary the phase and step are 0. The
// modulation is taken from the sine and cosine parts of the phase at the pixel's own step,
// defined for every step strictly between 0 and pi (0 where the step is 0 or pi).
template <class TS, class TD>
float ImgPhaseShifting_Carre(const TS* src, int w, int h, const CRect<int>& region, TD* phase, int pw, int ph,
                             const CRect<int>& pregion);
template <class TS, class TD>
float ImgPhaseShifting_Carre(const TS* src, int w, int h, const CRect<int>& region, TD* phase, int pw, int ph,
                             const CRect<int>& pregion, TD* background, int bw, int bh, const CRect<int>& bregion,
                             TD* modulation, int mw, int mh, const CRect<int>& mregion);

// Five frames at equal unknown steps, shifts -2a, -a, 0, a, 2a. Returns the mean step a over
// the region; a pixel with I2 = I4 gets step 0. The background needs cos a < 1: where the step
// is 0 (or so small that 1 - cos a < 1e-6 leaves the background undetermined) it is 1.
template <class TS, class TD>
float ImgPhaseShifting_5Frame(const TS* src, int w, int h, const CRect<int>& region, TD* phase, int pw, int ph,
                              const CRect<int>& pregion);
template <class TS, class TD>
float ImgPhaseShifting_5Frame(const TS* src, int w, int h, const CRect<int>& region, TD* phase, int pw, int ph,
                              const CRect<int>& pregion, TD* background, int bw, int bh, const CRect<int>& bregion,
                              TD* modulation, int mw, int mh, const CRect<int>& mregion);

}  // namespace QOR
