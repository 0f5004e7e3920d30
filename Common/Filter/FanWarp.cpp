/*
 * Warps images between a rectangular and a fan-shaped layout, and applies a radial distortion
 * about a centre. The three warps work backwards: they walk the destination, compute the source
 * position of each pixel and sample there, so src and dst must be separate buffers. Degenerate
 * sizes and unusable parameters return before anything is written. ImgFan and ImgUnfan leave
 * destination pixels without a source position untouched, so the caller must prepare the
 * background; ImgRadial sets them to 0.
 */
#include "Filter/FanWarp.h"

#include "Foundation/SmallFunctions.h"
#include "Image/Region.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace QOR {

namespace {

constexpr double kFullTurn = 6.283185307179586;
// Radii and centres farther than this from the regions have no sensible meaning; refusing them
// keeps every coordinate within int and the radius table small.
constexpr double kMaxRadius = 1 << 20;

// Brings an angle into (0, full turn]. fmod keeps the sign, so -90 degrees becomes 270, and both 0
// and a full turn become a full turn, which keeps later divisions by the angle away from zero. NaN
// and infinity come out as NaN for the callers to reject.
double ReduceFanAngle(double angle)
{
    double a = std::fmod(angle, kFullTurn);
    if (a <= 0)
        a += kFullTurn;
    return a;
}

// The sampled indices of one axis and their weights (see ImgFan): two neighbours when the
// footprint is at most one pixel, else every index the footprint covers, cut to [first, last];
// its end indices weigh their covered fraction, the others 1.
struct SFootprint {
    int first = 0, count = 0;
    bool wide = false;
    double frac = 0;       // two neighbours
    int c0 = 0, c1 = 0;    // wide: the uncut end indices
    double lo = 0, hi = 0; // wide: the footprint's ends
    // Relies on c0 and c1 being the uncut ends: where the region cuts the footprint, the first
    // index kept is an inner one and weighs 1.
    double Weight(int n) const
    {
        if (!wide)
            return n == 0 ? 1 - frac : frac;
        const int idx = first + n;
        if (idx == c0)
            return c0 + 1 - lo;
        return idx == c1 ? hi - c1 : 1.0;
    }
};

// Expects s within [first, last], as the caller has checked; the cast to int then acts as floor.
SFootprint Footprint(double s, double L, int first, int last)
{
    SFootprint f;
    if (L <= 1) {
        const int c = int(s);
        f.first = c;
        f.frac = s - c;
        // A neighbour beyond the region only ever has weight 0 and is not read.
        f.count = c + 1 <= last ? 2 : 1;
        return f;
    }
    f.wide = true;
    // Pixel c covers c - 0.5 to c + 0.5; adding 0.5 moves that to c to c + 1, so a cast finds the
    // index. For s = 10 and L = 2 the ends are 9.5 and 11.5, and indices 9, 10, 11 weigh 0.5, 1,
    // 0.5.
    f.lo = s - L / 2 + 0.5;
    f.hi = s + L / 2 + 0.5;
    f.c0 = int(f.lo);
    f.c1 = int(f.hi);
    const int a = std::max(f.c0, first), b = std::min(f.c1, last);
    f.first = a;
    f.count = b >= a ? b - a + 1 : 0;
    return f;
}

// Reads the 2 x 2 block starting at (ix, iy) without checks; callers must make sure that the next
// column and row exist.
template <class TS>
double SampleBilinear(const TS* src, int sw, int ix, int iy, double fx, double fy)
{
    const TS* r0 = src + size_t(iy) * size_t(sw) + size_t(ix);
    const TS* r1 = r0 + size_t(sw);
    return double(r0[0]) * (1 - fx) * (1 - fy) + double(r0[1]) * fx * (1 - fy) + double(r1[0]) * (1 - fx) * fy +
           double(r1[1]) * fx * fy;
}

// The general template has no body, so a destination type without a specialization fails to link.
// The byte version drops the fraction.
template <class TD>
TD StoreSample(double v);
template <>
float StoreSample<float>(double v)
{
    return static_cast<float>(v);
}
template <>
unsigned char StoreSample<unsigned char>(double v)
{
    return static_cast<unsigned char>(static_cast<int>(v));
}

}  // namespace

// Source columns become angles and source rows radii: the top row lands on the arc of topRadius,
// the bottom row on that of bottomRadius, and the left and right columns on the two straight
// sides.
template <class TS, class TD>
void ImgFan(const TS* src, int sw, int sh, const CRect<int>& sroi, TD* dst, int dw, int dh, const CRect<int>& droi,
            double angle, double topRadius, double bottomRadius, bool linear)
{
    const CRect<int> S = ClipToImage(sw, sh, sroi);
    const CRect<int> D = ClipToImage(dw, dh, droi);
    const int Sw = S.Width(), Sh = S.Height(), Dw = D.Width(), Dh = D.Height();
    if (Dh <= 0 || Dw <= 0 || S.IsEmpty())
        return;
    const double alpha = ReduceFanAngle(angle);
    const double r0 = std::max(0.0, topRadius);
    double R = std::max(1.0, bottomRadius);
    // R must exceed r0 because the row mapping divides by R - r0. It also means that the single
    // limit on R below bounds both radii.
    if (R <= r0)
        R = r0 + 1;
    if (!std::isfinite(alpha) || !(R < kMaxRadius))
        return;
    const double px = (Dw - 1) / 2.0;
    // The apex row, relative to the region and often above it: Dh = 200 with R = 300 puts it at
    // -100, so the bottom arc touches the region's lower edge.
    const int ya = int(Dh - R);
    const int half = Dw / 2;
    const double tanHalf = std::tan(alpha / 2);
    for (int b = 0; b < Dh; ++b) {
        const double F = b - ya;
        const double radial = R * R - F * F;
        // E is half the number of columns worth visiting in this row. It only saves work; the test
        // on sx and sy decides which pixels belong to the fan.
        int E;
        // Below half a turn the straight sides bound the row at |F| * tan(alpha / 2). From half a
        // turn on that tangent no longer describes a width, so the chord of the outer circle is
        // used instead.
        if (alpha < kFullTurn / 2) {
            const double edge = std::fabs(tanHalf * F) + 0.5;
            // Compared as a double because the tangent can be too large for an int; such a wide
            // row falls back to the circle.
            if (edge >= half + 1) {  // the truncated edge lies beyond the half width
                if (radial < 0)
                    continue;
                E = int(std::sqrt(radial) + 0.5);
            } else {
                E = int(edge);
            }
        } else {
            if (radial < 0)
                continue;
            E = int(std::sqrt(radial) + 0.5);
        }
        const int i0 = std::max(0, half - E), i1 = std::min(half + E, Dw - 1);
        TD* row = dst + size_t(D.top + b) * size_t(dw) + size_t(D.left);
        for (int i = i0; i <= i1; ++i) {
            const double ux = i - px, uy = b - ya;
            const double d = std::sqrt(ux * ux + uy * uy);
            // The arguments are swapped from the usual order, so the angle is 0 straight down and
            // grows to the right; -alpha / 2 maps to the first source column and +alpha / 2 to the
            // last.
            const double phi = std::atan2(ux, uy);
            const double sx = (phi / alpha + 0.5) * (Sw - 1) + S.left;
            const double sy = (d - r0) / (R - r0) * (Sh - 1) + S.top;
            // Written as a negated conjunction so that NaN is rejected too. It also keeps the
            // rounded indices of the nearest branch inside the region.
            if (!(sx >= S.left && sx <= S.right - 1 && sy >= S.top && sy <= S.bottom - 1))
                continue;
            if (!linear) {
                row[i] = StoreSample<TD>(double(src[size_t(int(sy + 0.5)) * size_t(sw) + size_t(int(sx + 0.5))]));
                continue;
            }
            // Source columns covered by one destination pixel: the arc at distance d is alpha * d
            // pixels long, so Sw = 600, alpha = 1 and d = 100 give 6. The apex has no arc and
            // takes the full width.
            const double Lx = d == 0 ? double(Sw) : Sw / (alpha * d);
            const double Ly = Sh / (R - r0);
            const SFootprint fx = Footprint(sx, Lx, S.left, S.right - 1);
            const SFootprint fy = Footprint(sy, Ly, S.top, S.bottom - 1);
            double sum = 0, weights = 0;
            for (int n = 0; n < fy.count; ++n) {
                const double wy = fy.Weight(n);
                const TS* srow = src + size_t(fy.first + n) * size_t(sw);
                for (int m = 0; m < fx.count; ++m) {
                    const double wxy = fx.Weight(m) * wy;
                    sum += wxy * double(srow[fx.first + m]);
                    weights += wxy;
                }
            }
            // Dividing by the weights actually used keeps the brightness where the region cuts a
            // footprint.
            if (weights != 0)
                row[i] = StoreSample<TD>(sum / weights);
        }
    }
}

// Destination rows become radii and columns angles about the centre. Both steps divide by size -
// 1, hence the minimum of two rows and two columns.
template <class TS, class TD>
void ImgUnfan(const TS* src, int sw, int sh, const CRect<int>& sroi, TD* dst, int dw, int dh, const CRect<int>& droi,
              const CPt2D<double>& centre, double angle, bool linear)
{
    const CRect<int> S = ClipToImage(sw, sh, sroi);
    const CRect<int> D = ClipToImage(dw, dh, droi);
    const int Dw = D.Width(), Dh = D.Height();
    if (Dh <= 1 || Dw <= 1 || S.IsEmpty())
        return;
    const double alpha = ReduceFanAngle(angle);
    const double cx = centre.x, cy = centre.y;
    if (!std::isfinite(alpha) || !(std::fabs(cx) < kMaxRadius) || !(std::fabs(cy) < kMaxRadius))
        return;
    const int mid = (S.top + S.bottom) / 2;
    // Rays run down from a centre in the upper half or above, and up from one in the lower half or
    // below.
    const double o = cy <= mid ? 1.0 : -1.0;
    // Radii of the first and last destination rows, chosen so that the image is not flipped. For
    // S.top = 0 and S.bottom = 100: cy = -20 gives 20 to 119, cy = 30 gives 0 to 69, cy = 80 gives
    // 80 to 0 and cy = 120 gives 120 to 21.
    const double rho0 = (cy < S.top || cy > mid) ? std::fabs(cy - S.top) : 0.0;
    const double rho1 = (cy <= mid || cy >= S.bottom) ? std::fabs(S.bottom - 1 - cy) : 0.0;
    for (int v = 0; v < Dh; ++v) {
        const double rho = rho0 + (rho1 - rho0) * v / (Dh - 1);
        TD* row = dst + size_t(D.top + v) * size_t(dw) + size_t(D.left);
        for (int a = 0; a < Dw; ++a) {
            const double theta = (a - Dw / 2.0) * alpha / (Dw - 1);
            const double sx = cx + rho * std::sin(theta);
            const double sy = cy + o * rho * std::cos(theta);
            if (linear) {
                // Negative positions must go before the cast, which would pull -0.4 to column 0.
                // The next test then demands a complete 2 x 2 block within the region.
                if (!(sx >= 0 && sy >= 0 && sx < S.right && sy < S.bottom))
                    continue;
                const int ix = int(sx), iy = int(sy);
                if (ix < S.left || ix + 1 >= S.right || iy < S.top || iy + 1 >= S.bottom)
                    continue;
                row[a] = StoreSample<TD>(SampleBilinear(src, sw, ix, iy, sx - ix, sy - iy));
            } else {
                if (!(sx + 0.5 > -1 && sy + 0.5 > -1 && sx + 0.5 < S.right && sy + 0.5 < S.bottom))
                    continue;
                const int ix = int(sx + 0.5), iy = int(sy + 0.5);
                if (S.PtIn(ix, iy))
                    row[a] = StoreSample<TD>(double(src[size_t(iy) * size_t(sw) + size_t(ix)]));
            }
        }
    }
}

template <class TS, class TD>
void ImgRadial(const TS* src, int sw, int sh, const CRect<int>& sroi, TD* dst, int dw, int dh, const CRect<int>& droi,
               const CPt2D<double>& centre, double k)
{
    const CRect<int> S = ClipToImage(sw, sh, sroi);
    const CRect<int> D = ClipToImage(dw, dh, droi);
    const int Sw = S.Width(), Sh = S.Height(), Dw = D.Width(), Dh = D.Height();
    if (Sw < 2 || Sh < 2 || Dw < 2 || Dh < 2)
        return;
    const double cx = centre.x, cy = centre.y;
    if (!std::isfinite(k) || !(std::fabs(cx - S.left) < kMaxRadius) || !(std::fabs(cy - S.top) < kMaxRadius))
        return;
    // The centre keeps its relative place, so the region corners correspond: a centre on the
    // source's left edge lands on the destination's left edge.
    const double dcx = D.left + (cx - S.left) * (Dw - 1) / (Sw - 1);
    const double dcy = D.top + (cy - S.top) * (Dh - 1) / (Sh - 1);
    double Rs = 0, Rd2 = 0;
    // Bit 0 of corner picks right over left, bit 1 bottom over top. The farthest corner sets the
    // unit radius Rs for the source and the table length for the destination.
    for (int corner = 0; corner < 4; ++corner) {
        const double sx = corner & 1 ? S.right - 1 : S.left, sy = corner & 2 ? S.bottom - 1 : S.top;
        Rs = std::max(Rs, std::hypot(sx - cx, sy - cy));
        const double tx = corner & 1 ? D.right - 1 : D.left, ty = corner & 2 ? D.bottom - 1 : D.top;
        Rd2 = std::max(Rd2, (tx - dcx) * (tx - dcx) + (ty - dcy) * (ty - dcy));
    }
    const int t = int(std::sqrt(Rd2) + 1);
    // scale[i] is the factor from destination to source distance at radius i; -1 marks a radius
    // without a source position. Tabulating it avoids solving a cubic for each pixel.
    std::vector<double> scale(size_t(t) + 1, -1.0);
    // Handled apart because the coefficients below divide by k.
    if (k == 0) {
        std::fill(scale.begin(), scale.end(), 1.0);
    } else {
        scale[0] = 1;
        std::vector<double> roots;
        for (int i = 1; i <= t; ++i) {
            // With x as source radius over Rs, this solves k * x^3 + x = i / Rs. For k = 1, Rs =
            // 200 and i = 125 the root is 0.5, a source radius of 100, so the factor is 0.8.
            RootsCubicEqu(0, 1 / k, -i / (k * Rs), &roots);
            double best = -1;
            // A negative k can give two positive roots; the smallest continues the mapping
            // outwards from the centre. For k = -1 and i / Rs = 0.375 they are 0.5 and about 0.65,
            // and 0.5 is taken. Farther out no positive root remains and the entry stays -1.
            for (double x : roots)
                if (x > 0 && (best < 0 || x < best))
                    best = x;
            if (best > 0)
                scale[size_t(i)] = Rs * best / i;
        }
    }
    for (int y = D.top; y < D.bottom; ++y) {
        TD* row = dst + size_t(y) * size_t(dw);
        for (int x = D.left; x < D.right; ++x) {
            const double r = std::hypot(x - dcx, y - dcy);
            const int n = int(r);
            row[x] = TD(0);
            // Interpolation needs both neighbouring entries, so one missing neighbour leaves the
            // pixel 0.
            if (n + 1 > t || scale[size_t(n)] < 0 || scale[size_t(n) + 1] < 0)
                continue;
            const double m = (r - n) * scale[size_t(n) + 1] + (n + 1 - r) * scale[size_t(n)];
            const double sx = (x - dcx) * m + cx, sy = (y - dcy) * m + cy;
            if (!(sx >= S.left && sx <= S.right - 1 && sy >= S.top && sy <= S.bottom - 1))
                continue;
            const int ix = int(sx), iy = int(sy);
            const double fx = sx - ix, fy = sy - iy;
            const TS* s0 = src + size_t(iy) * size_t(sw);
            double v;
            // The last column and row are valid positions here. There the fraction is 0 and the
            // next pixel would lie outside the region, so the mix shrinks to the pixels that
            // exist.
            if (ix == S.right - 1 && iy == S.bottom - 1)
                v = double(s0[ix]);
            else if (ix == S.right - 1)
                v = double(s0[ix]) * (1 - fy) + double(s0[size_t(sw) + size_t(ix)]) * fy;
            else if (iy == S.bottom - 1)
                v = double(s0[ix]) * (1 - fx) + double(s0[ix + 1]) * fx;
            else
                v = SampleBilinear(src, sw, ix, iy, fx, fy);
            row[x] = StoreSample<TD>(v);
        }
    }
}

template void ImgFan<float, float>(const float*, int, int, const CRect<int>&, float*, int, int, const CRect<int>&, double,
                                   double, double, bool);
template void ImgUnfan<float, float>(const float*, int, int, const CRect<int>&, float*, int, int, const CRect<int>&,
                                     const CPt2D<double>&, double, bool);
template void ImgRadial<unsigned char, unsigned char>(const unsigned char*, int, int, const CRect<int>&, unsigned char*,
                                                      int, int, const CRect<int>&, const CPt2D<double>&, double);
template void ImgRadial<float, float>(const float*, int, int, const CRect<int>&, float*, int, int, const CRect<int>&,
                                      const CPt2D<double>&, double);

}  // namespace QOR
