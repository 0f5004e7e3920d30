/*
 * Recovers the phase of a fringe pattern from a stack of frames, pixel by pixel, and on request
 * the background and modulation too. The public functions pack their output images into SOut
 * records and pass them to a solver: NStep for known shifts, Carre for four frames or FiveFrame
 * for five frames with an unknown constant step. Each solver hands a per-pixel function to Walk,
 * which finds the area that source and outputs share and stores the results.
 */
#include "Segment/PhaseShift.h"

#include "Image/Region.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace QOR {

namespace {

// One output image; a null pixel pointer stands for an output that is not asked for.
template <class TD>
struct SOut {
    // Null also takes this image's size and region out of the planning of the walk.
    TD* pixels = nullptr;
    int w = 0;
    int h = 0;
    CRect<int> region;
};

// The walk over the source region: frame k of pixel (x, y) lies at base + k * plane, and output j
// receives it at its own corner plus the offset from the source region's corner.
template <class TD>
struct SWalk {
    CRect<int> src;
    int cols = 0, rows = 0;
    int ox[3] = {0, 0, 0}, oy[3] = {0, 0, 0};
};

// Shrinks the walk to the room right of and below each requested output's corner; the output
// region's own right and bottom are not used. 100 source columns into an output 80 wide with its
// corner at 10 leave 70. An empty clipped region, in the source or in a requested output, returns
// false and nothing is written.
template <class TS, class TD>
bool PlanWalk(int w, int h, const CRect<int>& region, const SOut<TD>* outs, int count, SWalk<TD>* walk)
{
    walk->src = ClipToImage(w, h, region);
    if (walk->src.IsEmpty())
        return false;
    walk->cols = walk->src.Width();
    walk->rows = walk->src.Height();
    for (int j = 0; j < count; ++j) {
        // With no output requested the source extent stays, so the per-pixel function still runs
        // and a mean step is still gathered.
        if (!outs[j].pixels)
            continue;
        const CRect<int> d = ClipToImage(outs[j].w, outs[j].h, outs[j].region);
        if (d.IsEmpty())
            return false;
        walk->ox[j] = d.left;
        walk->oy[j] = d.top;
        walk->cols = std::min(walk->cols, outs[j].w - d.left);
        walk->rows = std::min(walk->rows, outs[j].h - d.top);
    }
    return true;
}

// Calls f(frames, values) for every pixel, where frames points at the pixel in frame 0 (frame k
// at frames[k * plane]) and values receives up to three results for the outputs.
template <class TS, class TD, class F>
void Walk(const TS* src, int w, int h, const CRect<int>& region, const SOut<TD>* outs, int count, F f)
{
    SWalk<TD> walk;
    if (!PlanWalk<TS, TD>(w, h, region, outs, count, &walk))
        return;
    for (int y = 0; y < walk.rows; ++y) {
        const TS* s = src + size_t(walk.src.top + y) * size_t(w) + size_t(walk.src.left);
        TD* rows[3] = {nullptr, nullptr, nullptr};
        for (int j = 0; j < count; ++j)
            if (outs[j].pixels)
                rows[j] = outs[j].pixels + size_t(walk.oy[j] + y) * size_t(outs[j].w) + size_t(walk.ox[j]);
        for (int x = 0; x < walk.cols; ++x) {
            float values[3] = {0, 0, 0};
            f(s + x, values);
            for (int j = 0; j < count; ++j)
                if (rows[j])
                    rows[j][x] = static_cast<TD>(values[j]);
        }
    }
}

// The frames are stacked whole, so plane is w * h and not the pixel count of the region.
template <class TS>
inline float Frame(const TS* p, size_t plane, int k)
{
    return static_cast<float>(p[plane * size_t(k)]);
}

// Least-squares fit of I_k = A + C cos(s_k) + D sin(s_k), with the shifts s_k in radians. A + M
// cos(phi + s) has C = M cos(phi) and D = -M sin(phi), so the phase is atan2(-D, C). False means
// the shifts were unusable and nothing was written; true says they were usable, even if the region
// was empty.
template <class TS, class TD>
bool NStep(const TS* src, int w, int h, const CRect<int>& region, const SOut<TD>* outs, bool extended,
           const float* shifts, int n)
{
    if (n <= 2 || !shifts)
        return false;
    double sc = 0, ss = 0, scc = 0, sss = 0, scs = 0;
    for (int k = 0; k < n; ++k) {
        const double c = std::cos(double(shifts[k])), s = std::sin(double(shifts[k]));
        sc += c;
        ss += s;
        scc += c * c;
        sss += s * s;
        scs += c * s;
    }
    // Eliminating A from the normal equations leaves b C + a1 D = u and a1 C + a0 D = v. Shifts of
    // 0, 90, 180 and 270 degrees give a0 = b = 8, a1 = 0 and det = 64, up to rounding.
    const double a0 = n * sss - ss * ss, a1 = n * scs - sc * ss, b = n * scc - sc * sc;
    const double det = b * a0 - a1 * a1;
    // Three shifts of 0 give b = 3 * 3 - 3 * 3 = 0 and det = 0: no unique fit exists.
    if (det == 0)
        return false;
    std::vector<double> cs(static_cast<size_t>(n)), sn(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) {
        cs[size_t(k)] = std::cos(double(shifts[k]));
        sn[size_t(k)] = std::sin(double(shifts[k]));
    }
    const size_t plane = size_t(w) * size_t(h);
    Walk(src, w, h, region, outs, extended ? 3 : 1, [&](const TS* p, float* out) {
        double t = 0, tc = 0, ts = 0;
        for (int k = 0; k < n; ++k) {
            const double v = Frame(p, plane, k);
            t += v;
            tc += v * cs[size_t(k)];
            ts += v * sn[size_t(k)];
        }
        // Frames 150, 100, 50, 100 at the shifts 0, 90, 180 and 270 degrees: t = 400, tc = 100, ts
        // = 0, so u = 400, v = 0, c = 8 * 400 / 64 = 50 and d = 0. That is phase 0, background
        // 100, modulation 50.
        const double u = n * tc - sc * t, v = n * ts - ss * t;
        const float c = static_cast<float>((a0 * u - a1 * v) / det);
        const float d = static_cast<float>((b * v - a1 * u) / det);
        if (!extended) {
            out[0] = static_cast<float>(std::atan2(-double(d), double(c)));
            return;
        }
        out[0] = std::atan2(-d, c);
        out[1] = static_cast<float>((t - c * sc - d * ss) / n);
        out[2] = std::sqrt(c * c + d * d);
    });
    return true;
}

// Solves four frames taken at phi - 1.5a, phi - 0.5a, phi + 0.5a and phi + 1.5a, where the step a
// is unknown and may differ between pixels. src must hold four planes. Returns the mean step in
// radians over the walked pixels, or 0 when there were none.
template <class TS, class TD>
float Carre(const TS* src, int w, int h, const CRect<int>& region, const SOut<TD>* outs, bool extended)
{
    const size_t plane = size_t(w) * size_t(h);
    double stepSum = 0;
    long long count = 0;
    Walk(src, w, h, region, outs, extended ? 3 : 1, [&](const TS* p, float* out) {
        const float i1 = Frame(p, plane, 0), i2 = Frame(p, plane, 1), i3 = Frame(p, plane, 2),
                    i4 = Frame(p, plane, 3);
        // d23 = 2 m sin(phi) sin(a/2) and d14 = 2 m sin(phi) sin(3a/2), which makes (3 d23 - d14)
        // / (d14 + d23) equal to tan^2(a/2).
        const float d23 = i2 - i3, d14 = i1 - i4, x = (i2 + i3) - (i1 + i4);
        const double pp = std::sqrt(double(std::fabs(3 * d23 - d14)));
        const double qq = std::sqrt(double(std::fabs(d14 + d23)));
        // Frames 150, 150, 50, 50: d23 = d14 = 100 and x = 0, so pp = qq = sqrt(200), the step is
        // pi/2 and phi = atan2(200, 0) = pi/2.
        const double step = (pp == 0 && qq == 0) ? 0.0 : 2 * std::atan2(pp, qq);
        double phi = (pp * qq == 0 && x == 0) ? 0.0 : std::atan2(pp * qq, double(x));
        // pp * qq is never negative, so atan2 covers 0 .. pi; the sign of d23, which follows
        // sin(phi) for steps between 0 and pi, supplies the other half.
        if (d23 < 0)
            phi = -phi;
        const float fphi = static_cast<float>(phi), alpha = static_cast<float>(step);
        out[0] = fphi;
        // Flat pixels count too, with a step of 0, and so lower the mean.
        stepSum += alpha;
        ++count;
        if (!extended)
            return;
        // With x = alpha/2: I1 - I4 + I2 - I3 = 8 m sin(phi) sin(alpha) cos(x)/2 and
        // (I2 + I3) - (I1 + I4) = 4 m cos(phi) sin(alpha) sin(x); both are defined at 90 degrees.
        const double a = alpha, sa = std::sin(a);
        float m = 0.0f;
        // Near a step of 0 or pi the divisors vanish, so m stays 0 and the background becomes the
        // plain mean of the four frames.
        if (std::fabs(sa) > 1e-6) {
            const double mSin = double(d14 + d23) / (4 * sa * std::cos(a / 2));
            const double mCos = double(x) / (4 * sa * std::sin(a / 2));
            m = static_cast<float>(std::sqrt(mSin * mSin + mCos * mCos));
        }
        const double ph = fphi;
        const double sumCos = std::cos(ph - 1.5 * a) + std::cos(ph - 0.5 * a) + std::cos(ph + 0.5 * a) +
                              std::cos(ph + 1.5 * a);
        // The frames add up to 4 times the background plus m * sumCos. For 150, 150, 50, 50 sumCos
        // is 0, which gives 400 / 4 = 100.
        out[1] = static_cast<float>((double(i1) + i2 + i3 + i4 - double(m) * sumCos) / 4);
        out[2] = m;
    });
    return count ? static_cast<float>(stepSum / double(count)) : 0.0f;
}

// Solves five frames taken from phi - 2a to phi + 2a in steps of an unknown a; src must hold five
// planes. The return value is formed as in Carre.
template <class TS, class TD>
float FiveFrame(const TS* src, int w, int h, const CRect<int>& region, const SOut<TD>* outs, bool extended)
{
    const size_t plane = size_t(w) * size_t(h);
    double stepSum = 0;
    long long count = 0;
    Walk(src, w, h, region, outs, extended ? 3 : 1, [&](const TS* p, float* out) {
        const float i1 = Frame(p, plane, 0), i2 = Frame(p, plane, 1), i3 = Frame(p, plane, 2),
                    i4 = Frame(p, plane, 3), i5 = Frame(p, plane, 4);
        const float d24 = i2 - i4, d15 = i1 - i5;
        // With d24 = 2 m sin(phi) sin(a), e is 16 m^2 sin^2(phi) sin^4(a) and x is 4 m cos(phi)
        // sin^2(a), so sqrt(e) / x is |sin(phi)| / cos(phi).
        const double e = 4.0 * double(d24) * double(d24) - double(d15) * double(d15);
        const double x = 2.0 * double(i3) - (double(i1) + double(i5));
        double cosStep = 1.0;
        double step = 0.0;
        if (d24 != 0) {
            // d15 / (2 d24) is cos(a). Noise can push it beyond 1, where acos would return NaN,
            // hence the clamp. When d24 is 0 this is skipped and the pixel enters the mean with a
            // step of 0.
            cosStep = std::clamp(double(d15) * 0.5 / double(d24), -1.0, 1.0);
            step = std::acos(cosStep);
        }
        // Frames 100, 150, 100, 50, 100: d24 = 100, d15 = 0, e = 40000 and x = 0 give step pi/2
        // and phi = atan2(200, 0) = pi/2.
        double phi = (e == 0 && x == 0) ? 0.0 : std::atan2(std::sqrt(std::fabs(e)), x);
        if (d24 < 0)
            phi = -phi;
        out[0] = static_cast<float>(phi);
        stepSum += static_cast<float>(step);
        ++count;
        if (!extended)
            return;
        // The background divides by 2 cos(step) - 2: undetermined for a vanishing step.
        out[1] = (1.0 - cosStep < 1e-6) ? 1.0f
                                         : static_cast<float>((2.0 * i3 * cosStep - (double(i2) + i4)) /
                                                              (2.0 * cosStep - 2.0));
        // For the frames 100, 150, 100, 50, 100 this is 200 * 100 * 100 / 40000 = 50. A negative
        // e, where |d15| exceeds 2 |d24|, makes m zero or negative, and 0 is stored.
        const double m = e == 0 ? 0.0 : std::sqrt(std::fabs(e) + x * x) * double(d24) * double(d24) / e;
        out[2] = static_cast<float>(std::max(m, 0.0));
    });
    return count ? static_cast<float>(stepSum / double(count)) : 0.0f;
}

template <class TD>
void PhaseOut(SOut<TD>* outs, TD* phase, int pw, int ph, const CRect<int>& pregion)
{
    outs[0] = SOut<TD>{phase, pw, ph, pregion};
}

// The slot order must match out[0], out[1] and out[2] in the solvers. A null background or
// modulation is passed on and skipped by the walk.
template <class TD>
void ExtendedOuts(SOut<TD>* outs, TD* phase, int pw, int ph, const CRect<int>& pregion, TD* background, int bw,
                  int bh, const CRect<int>& bregion, TD* modulation, int mw, int mh, const CRect<int>& mregion)
{
    outs[0] = SOut<TD>{phase, pw, ph, pregion};
    outs[1] = SOut<TD>{background, bw, bh, bregion};
    outs[2] = SOut<TD>{modulation, mw, mh, mregion};
}

}  // namespace

template <class TS, class TD>
bool ImgPhaseShifting(const TS* src, int w, int h, const CRect<int>& region, TD* phase, int pw, int ph,
                      const CRect<int>& pregion, const float* shifts, int n)
{
    SOut<TD> outs[3];
    PhaseOut(outs, phase, pw, ph, pregion);
    return NStep(src, w, h, region, outs, false, shifts, n);
}

template <class TS, class TD>
bool ImgPhaseShifting(const TS* src, int w, int h, const CRect<int>& region, TD* phase, int pw, int ph,
                      const CRect<int>& pregion, TD* background, int bw, int bh, const CRect<int>& bregion,
                      TD* modulation, int mw, int mh, const CRect<int>& mregion, const float* shifts, int n)
{
    SOut<TD> outs[3];
    ExtendedOuts(outs, phase, pw, ph, pregion, background, bw, bh, bregion, modulation, mw, mh, mregion);
    return NStep(src, w, h, region, outs, true, shifts, n);
}

// The meaning of the result depends on useShifts: with it, 1 or 0 for success or failure of NStep;
// without it, the mean step. In the second case shifts is not read and n just picks the solver; a
// count other than 4 or 5 returns 0 and leaves the output untouched.
template <class TS, class TD>
float ImgPhaseShifting(const TS* src, int w, int h, const CRect<int>& region, TD* phase, int pw, int ph,
                       const CRect<int>& pregion, bool useShifts, const float* shifts, int n)
{
    SOut<TD> outs[3];
    PhaseOut(outs, phase, pw, ph, pregion);
    if (useShifts)
        return NStep(src, w, h, region, outs, false, shifts, n) ? 1.0f : 0.0f;
    if (n == 5)
        return FiveFrame(src, w, h, region, outs, false);
    if (n == 4)
        return Carre(src, w, h, region, outs, false);
    return 0.0f;
}

template <class TS, class TD>
float ImgPhaseShifting(const TS* src, int w, int h, const CRect<int>& region, TD* phase, int pw, int ph,
                       const CRect<int>& pregion, TD* background, int bw, int bh, const CRect<int>& bregion,
                       TD* modulation, int mw, int mh, const CRect<int>& mregion, bool useShifts,
                       const float* shifts, int n)
{
    SOut<TD> outs[3];
    ExtendedOuts(outs, phase, pw, ph, pregion, background, bw, bh, bregion, modulation, mw, mh, mregion);
    if (useShifts)
        return NStep(src, w, h, region, outs, true, shifts, n) ? 1.0f : 0.0f;
    if (n == 5)
        return FiveFrame(src, w, h, region, outs, true);
    if (n == 4)
        return Carre(src, w, h, region, outs, true);
    return 0.0f;
}

template <class TS, class TD>
float ImgPhaseShifting_Carre(const TS* src, int w, int h, const CRect<int>& region, TD* phase, int pw, int ph,
                             const CRect<int>& pregion)
{
    SOut<TD> outs[3];
    PhaseOut(outs, phase, pw, ph, pregion);
    return Carre(src, w, h, region, outs, false);
}

template <class TS, class TD>
float ImgPhaseShifting_Carre(const TS* src, int w, int h, const CRect<int>& region, TD* phase, int pw, int ph,
                             const CRect<int>& pregion, TD* background, int bw, int bh, const CRect<int>& bregion,
                             TD* modulation, int mw, int mh, const CRect<int>& mregion)
{
    SOut<TD> outs[3];
    ExtendedOuts(outs, phase, pw, ph, pregion, background, bw, bh, bregion, modulation, mw, mh, mregion);
    return Carre(src, w, h, region, outs, true);
}

// Direct entry to the five-frame solver, without the frame count by which the general overload
// chooses it.
template <class TS, class TD>
float ImgPhaseShifting_5Frame(const TS* src, int w, int h, const CRect<int>& region, TD* phase, int pw, int ph,
                              const CRect<int>& pregion)
{
    SOut<TD> outs[3];
    PhaseOut(outs, phase, pw, ph, pregion);
    return FiveFrame(src, w, h, region, outs, false);
}

template <class TS, class TD>
float ImgPhaseShifting_5Frame(const TS* src, int w, int h, const CRect<int>& region, TD* phase, int pw, int ph,
                              const CRect<int>& pregion, TD* background, int bw, int bh, const CRect<int>& bregion,
                              TD* modulation, int mw, int mh, const CRect<int>& mregion)
{
    SOut<TD> outs[3];
    ExtendedOuts(outs, phase, pw, ph, pregion, background, bw, bh, bregion, modulation, mw, mh, mregion);
    return FiveFrame(src, w, h, region, outs, true);
}

// Emits the eight public entry points for one type pair. The definitions live here, so a pair that
// is not listed cannot be linked from other units.
#define QOR_PHASE_SHIFTING(TS, TD)                                                                                \
    template bool ImgPhaseShifting<TS, TD>(const TS*, int, int, const CRect<int>&, TD*, int, int,                 \
                                           const CRect<int>&, const float*, int);                                 \
    template bool ImgPhaseShifting<TS, TD>(const TS*, int, int, const CRect<int>&, TD*, int, int,                 \
                                           const CRect<int>&, TD*, int, int, const CRect<int>&, TD*, int, int,    \
                                           const CRect<int>&, const float*, int);                                 \
    template float ImgPhaseShifting<TS, TD>(const TS*, int, int, const CRect<int>&, TD*, int, int,                \
                                            const CRect<int>&, bool, const float*, int);                          \
    template float ImgPhaseShifting<TS, TD>(const TS*, int, int, const CRect<int>&, TD*, int, int,                \
                                            const CRect<int>&, TD*, int, int, const CRect<int>&, TD*, int, int,   \
                                            const CRect<int>&, bool, const float*, int);                          \
    template float ImgPhaseShifting_Carre<TS, TD>(const TS*, int, int, const CRect<int>&, TD*, int, int,          \
                                                  const CRect<int>&);                                             \
    template float ImgPhaseShifting_Carre<TS, TD>(const TS*, int, int, const CRect<int>&, TD*, int, int,          \
                                                  const CRect<int>&, TD*, int, int, const CRect<int>&, TD*, int,  \
                                                  int, const CRect<int>&);                                        \
    template float ImgPhaseShifting_5Frame<TS, TD>(const TS*, int, int, const CRect<int>&, TD*, int, int,         \
                                                   const CRect<int>&);                                            \
    template float ImgPhaseShifting_5Frame<TS, TD>(const TS*, int, int, const CRect<int>&, TD*, int, int,         \
                                                   const CRect<int>&, TD*, int, int, const CRect<int>&, TD*, int, \
                                                   int, const CRect<int>&);
QOR_PHASE_SHIFTING(float, float)

}  // namespace QOR
